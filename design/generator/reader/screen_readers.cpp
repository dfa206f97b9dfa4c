// Readers of a module's form layout: its screen fields (the grid columns of a
// select module) and its selection criteria.
#include "design/common/text_services.h"
#include "design/generator/reader/reader_db.h"
#include "design/generator/reader/readers.h"
#include "platform/base/utf8.h"

namespace generator::reader {

namespace {


// Every "_" of the name made "x".
std::string XName(std::string_view text) { return design::WOLK_ReplaceSymbol(text, "_", "x"); }

// The control name of a field of `table`.`column` (both lower case).
std::string ControlName(const std::string& version, const std::string& table, const std::string& column) {
  const bool local = table.size() >= 5 && Upper(table.substr(0, 5)) == "TLOC_";
  if (version == "VB432") return local ? "tloc_" + column : table + "_" + column;
  if (version == "VBS20") return local ? XName("TLOCx" + Upper(column)) : XName(Upper(table) + "x" + Upper(column));
  return "";
}

// The extended form (1..8) of a panel, or 0 for the main panel.
int ExtFormOfPanel(const std::string& panel) {
  if (panel.size() < 15 || panel.compare(0, 14, "WOLK_PC_DBOX_E") != 0) return 0;
  const char c = panel[14];
  return c >= '1' && c <= '8' ? c - '0' : 0;
}

void StoreFieldRow(DesignIndexes& d, FldPanRow row) {
  for (int c : {fldpan::MODULE_NAME, fldpan::TABLE_NAME, fldpan::COLUMN_NAME}) row[c] = Lower(row[c]);
  if (d.job.JobKind == "S_TAB") {
    GridColRow g;
    g.table = row[fldpan::TABLE_NAME];
    g.column = row[fldpan::COLUMN_NAME];
    g.col_pos = row[fldpan::PC_COL_POS];
    // The heading's length in characters: the grid column is as wide.
    g.heading_len = NumberText(static_cast<long long>(platform::Utf8Length(row[fldpan::HANDBOOK_HEAD])));
    g.heading_text = row[fldpan::HANDBOOK_HEAD];
    g.field_type = row[fldpan::FIELD_TYPE];
    d.GridColIndex.Append(g);
    d.AddRefTable(g.table);
    d.AddRefColumn(g.table, g.column);
    return;
  }
  const int n = d.FldPanIndex.Append(row);
  ScreenField f;
  f.table = row[fldpan::TABLE_NAME];
  f.column = row[fldpan::COLUMN_NAME];
  f.control_name = ControlName(d.settings.TemplateVersion, f.table, f.column);
  const int ext = ExtFormOfPanel(row[fldpan::PANEL_NAME]);
  f.ext_form = std::to_string(ext);
  if (ext > 0) d.ExtFormFlags(ext) = "Y";
  f.field_type = row[fldpan::FIELD_TYPE];
  f.visible = TrimText(row[fldpan::PC_VISIBLE]) == "1" ? "Y" : "N";
  f.editable = f.field_type == "V" ? "N" : "Y";
  f.input_length = row[fldpan::CHAR_INPUT];
  f.screen_row_link = n;
  d.ScreenFieldIndex.Append(f);
  if (f.field_type == "I" || f.field_type == "K")
    d.AddScreenTable(f.table);
  else
    d.AddRefTable(f.table);
}

}  // namespace

int qvd_screen_fldpan_GetRec(DesignIndexes& d, const std::string& module) {
  for (int n = 1; n <= 8; ++n) d.ExtFormFlags(n) = "N";
  return ReadInPages(stmt::kFldPan, stmt::kFldPanWork,
                     "SELECT * FROM qvd_screen_fldpan WHERE module_name = ? ORDER BY module_name ASC, "
                     "panel_name ASC, input_order ASC, table_name ASC, column_name ASC",
                     {CharParam(module, 15)}, [&d](const design::ResultArray& r) {
                       std::vector<FldPanRow> rows = AllRows(r, fldpan::kNames);
                       // The row column is named vt_row on every driver but Rdb's.
                       if (design::ResultColArr(r, "ROW").size() <= 1) {
                         design::TextArray vt_row = design::ResultColArr(r, "VT_ROW");
                         for (size_t j = 1; j < vt_row.size() && j <= rows.size(); ++j)
                           rows[j - 1][fldpan::ROW] = vt_row[j];
                       }
                       for (FldPanRow& row : rows) StoreFieldRow(d, std::move(row));
                     });
}

int qvd_common_select_GetRec(DesignIndexes& d, const std::string& module) {
  design::ResultArray r;
  int rc = RunReaderQuery(stmt::kCommonSelect,
                          "SELECT * FROM qvd_common_select WHERE module_name = ? ORDER BY module_name ASC, select_nr ASC",
                          {CharParam(module, 15)}, r);
  if (IsDbFailure(rc)) return FailStatement(stmt::kCommonSelect, stmt::kCommonSelectWork);
  if (rc == 100 || !HasRows(r)) return NothingFound();

  static constexpr std::array<std::pair<const char*, const char*>, 4> kLayout{
      {{"270", "90"}, {"270", "3990"}, {"660", "90"}, {"660", "3990"}}};
  const std::string& version = d.settings.TemplateVersion;
  const bool vb = version == "VB432" || version == "VBS20";
  int k = 0;
  for (auto& v : AllRows(r, selcrit::kNames)) {
    ++k;
    for (int c : {selcrit::MODULE_NAME, selcrit::TABLE_NAME, selcrit::COLUMN_NAME}) v[c] = Lower(v[c]);
    const int sel = d.SelectIndex.Append(SelectRow{v});

    FldPanRow p;
    p[fldpan::MODULE_NAME] = v[selcrit::MODULE_NAME];
    p[fldpan::PANEL_NAME] = "WOLK_PC_DBOX_BP";
    p[fldpan::TABLE_NAME] = v[selcrit::TABLE_NAME];
    p[fldpan::COLUMN_NAME] = v[selcrit::COLUMN_NAME];
    p[fldpan::ROW] = "01";
    p[fldpan::COLUMN_POSITION] = "001";
    p[fldpan::FIELD_TYPE] = "I";
    p[fldpan::SCREEN_GROUP] = "1";
    p[fldpan::REFRESH_CODE] = "N";
    for (int i = 0; i < 8; ++i) p[fldpan::PROG_FUNC_1 + i] = "N";
    p[fldpan::INPUT_ORDER] = v[selcrit::SELECT_NR];
    p[fldpan::ROUNDING] = p[fldpan::CHAR_INPUT] = p[fldpan::DECIMALS] = "0";
    p[fldpan::RETURN_VALUE] = "N";
    p[fldpan::RESULT_DEFAULT] = "0";
    p[fldpan::MODULE_DEF_VAL] = "N";
    p[fldpan::SUM_POINTER] = "00";
    p[fldpan::EXT_BEFORE] = p[fldpan::EXT_AFTER] = "N";
    p[fldpan::SELECT_TYPE] = "=";
    p[fldpan::ACT_TYPE] = "S";
    p[fldpan::PC_ROW_POS] = p[fldpan::PC_COL_POS] = "1";
    if (vb && k <= 4) {
      p[fldpan::PC_ROW_POS] = kLayout[static_cast<size_t>(k - 1)].first;
      p[fldpan::PC_COL_POS] = kLayout[static_cast<size_t>(k - 1)].second;
    }
    p[fldpan::PC_VISIBLE] = "1";
    p[fldpan::LATEST_UPDATE] = v[selcrit::LATEST_UPDATE];
    const int row = d.FldPanIndex.Append(p);

    const std::string& table = v[selcrit::TABLE_NAME];
    const std::string& column = v[selcrit::COLUMN_NAME];
    ScreenField f;
    f.table = table;
    f.column = column;
    f.field_type = "I";
    f.visible = "Y";
    f.protected_flag = "N";
    f.editable = "Y";
    f.input_length = "0";
    f.screen_row_link = row;
    f.select_link = sel;
    f.range_side = "FROM";
    if (version == "VB432") f.control_name = "F_" + table + "_" + column;
    if (version == "VBS20") f.control_name = XName("Fx" + Upper(table) + "x" + Upper(column));
    d.ScreenFieldIndex.Append(f);
    if (v[selcrit::RANGE_SELECTION] == "Y") {
      f.range_side = "TO";
      if (version == "VB432") f.control_name = "T_" + table + "_" + column;
      if (version == "VBS20") f.control_name = XName("Tx" + Upper(table) + "x" + Upper(column));
      d.ScreenFieldIndex.Append(f);
    }
  }
  return CommitRead(stmt::kCommonSelectWork);
}

}  // namespace generator::reader
