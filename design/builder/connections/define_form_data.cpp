// The form field store (frmma_bd_..., frmma_bo_ChkColumn), the Related
// Tables window's reads (frmrt_bd_...), the attribute windows' data
// (frmam_uo_..., frmas_uo_...) and the Define Form's calling wrappers.
// Every value is a bound parameter; table and column names, operators and
// fixed values belong to the statement texts.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/connections/define_form.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace connections {

namespace forms = platform::forms;
using appservices::kIoNotFound;
using appservices::kIoSuccess;

FieldPanelRecord gVtFldPan;
ColumnDictValues gVtDictValues;
std::vector<DefineFormInstance> gVtFrmmaInst;
design::ResultArray gVsInclCols, gVsAvailCols;
TextList gVsFormTables;
TextList gVsFormTableList, gVsLockedTableList, gVsChosenTableList;
int gViFrmrtCaller = 0;

namespace {

constexpr const char* kPanelLike = "panel_name LIKE 'WOLK_PC_DBOX_%'";
const char* const kInclNames[] = {"TABLE_NAME",   "COLUMN_NAME",  "FIELD_TYPE", "DATA_TYPE",
                                  "CHAR_INPUT",   "COMMENT_TEXT", "KEY_PART_1"};
const char* const kAvailNames[] = {"TABLE_NAME", "COLUMN_NAME", "KEY_PART_1",
                                   "DATA_TYPE",  "CHAR_INPUT",  "COMMENT_TEXT"};

appservices::DataModule& Module() {
  static appservices::DataModule module;
  return module;
}

DefineFormInstance& Inst(int n) {
  if (n < 0) n = 0;
  if (gVtFrmmaInst.size() <= static_cast<std::size_t>(n)) gVtFrmmaInst.resize(static_cast<std::size_t>(n) + 1);
  return gVtFrmmaInst[static_cast<std::size_t>(n)];
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A read's outcome: 0 found, 100 NOT_FOUND, else the failure of `kind`.
int Outcome(const std::string& kind, int rc) {
  if (rc == 100) {
    design::gVsIoStatus = kIoNotFound;
    return 0;
  }
  return rc == 0 ? 0 : Module().Fail(kind);
}

std::string Col(const design::ResultArray& r, const char* name) { return TrimRight(design::ResultColStr(r, name)); }

std::int16_t Int16Of(const std::string& text) { return WholeNumber(text); }

// A stored number as the check-box text: "1" or "0".
std::string VisibleText(const std::string& stored) { return Int16Of(stored) == 1 ? "1" : "0"; }

// A typed statement (character values with the column's length, whole
// numbers as integers) on the kind's own descriptor, every value bound.
using Values = std::vector<appservices::WriteValue>;
int Run(const std::string& kind, const std::string& sql, const Values& values, design::ResultArray& r) {
  return Module().ExecWrite(kind, sql, values, r);
}
appservices::WriteValue Chr(const std::string& v, int len) { return appservices::CharValue(v, len); }
appservices::WriteValue Int(long v) { return appservices::TypedValue(design::IntegerParameter(v)); }
appservices::WriteValue Stamp() { return appservices::TypedValue(design::LatestUpdateParameter()); }

std::string RowColumn() { return design::gVsDriverKind == "ODBCdrvVNX" ? "row" : "vt_row"; }

// Rows of a two-dimensional list as vectors (data rows only).
std::vector<std::vector<std::string>> RowsOf(const design::ResultArray& a, int cols) {
  std::vector<std::vector<std::string>> rows;
  if (a.Cols() < cols) return rows;
  for (int i = 1; i <= a.UpperRow(); ++i) {
    std::vector<std::string> row;
    for (int c = 1; c <= cols; ++c) row.push_back(a.Str(c, i));
    rows.push_back(std::move(row));
  }
  return rows;
}

void SetRows(design::ResultArray& a, const char* const* names, int cols,
             const std::vector<std::vector<std::string>>& rows) {
  a.Reset(cols, static_cast<int>(rows.size()));
  for (int c = 1; c <= cols; ++c) a.Set(c, 0, names[c - 1]);
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (int c = 1; c <= cols; ++c)
      a.Set(c, static_cast<int>(i) + 1, rows[i][static_cast<std::size_t>(c - 1)]);
}

// The setting of the global settings file, empty when it is missing.
std::string GlobalSetting(const std::string& label) {
  const std::string file = appservices::SettingsFile();
  std::string value, result;
  project_files::WOLK_EditTextFile("N", file, file, file, "ONE", "GET_INFO_EOL", label, "", value, result);
  return result == "Y" ? value : "";
}

}  // namespace

// ---- the form field store ---------------------------------------------------------

std::int16_t WholeNumber(const std::string& text) {
  try {
    return static_cast<std::int16_t>(std::clamp(std::nearbyint(std::stod(platform::Trim(text))), -32768.0, 32767.0));
  } catch (...) {
    return 0;
  }
}

void SetNewFieldDefaults(FieldPanelRecord& f) {
  f.row = "01";
  f.column_position = "001";
  f.refresh_code = "N";
  f.module_to_call.clear();
  f.formula.clear();
  f.rounding = 0;
  f.return_value = "N";
  f.result_default = "0";
  f.module_def_val = "N";
  f.sum_pointer = "00";
  f.ext_before = "N";
  f.ext_after = "=";
  f.format_code_out.clear();
  f.select_type = "=";
  f.field_attribute.clear();
  f.function_text.clear();
  f.act_type = "S";
}

std::string FldpanInsertSql() {
  std::string marks;
  for (int i = 0; i < 39; ++i) marks += i ? ", ?" : "?";
  return "INSERT INTO qvd_screen_fldpan (module_name, panel_name, table_name, column_name, " + RowColumn() +
         ", column_position, field_type, screen_group, refresh_code, prog_func_1, prog_func_2, prog_func_3, "
         "prog_func_4, prog_func_5, prog_func_6, prog_func_7, prog_func_8, input_order, module_to_call, formula, "
         "rounding, char_input, decimals, return_value, handbook_head, result_default, module_def_val, sum_pointer, "
         "ext_before, ext_after, format_code_out, select_type, field_attribute, function_text, act_type, "
         "latest_update, pc_row_pos, pc_col_pos, pc_visible) VALUES (" +
         marks + ")";
}

namespace {

// The dictionary values of one column into ColumnDictValues, the defaults
// when the dictionary lacks it; `with_type` also reads the data type.
// 0 (outcome in gVsIoStatus) or -1.
int ReadDictValues(const std::string& kind, const std::string& table, const std::string& column, bool with_type) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const int rc = Module().Exec(kind,
                               std::string("SELECT comment_text, key_part_1, screen_label, char_input, decimals") +
                                   (with_type ? ", data_type" : "") +
                                   " FROM qvd_libdef_fields WHERE table_name = ? AND column_name = ?",
                               {table, column}, r, 1);
  if (Outcome(kind, rc) != 0) return -1;
  ColumnDictValues& v = gVtDictValues;
  const bool found = rc == 0;
  v.comment_text = found ? Col(r, "COMMENT_TEXT") : "Label1";
  v.key_part_1 = found ? Col(r, "KEY_PART_1") : "0";
  v.screen_label = found ? Col(r, "SCREEN_LABEL") : "";
  v.char_input = found ? Col(r, "CHAR_INPUT") : "0";
  v.decimals = found ? Col(r, "DECIMALS") : "0";
  if (with_type) v.data_type = found ? Col(r, "DATA_TYPE") : "";
  return 0;
}

}  // namespace

int frmma_bd_ReadFields(const std::string& table, const std::string& column) {
  return ReadDictValues("READ_FIELDS", table, column, true);
}

int frmma_bd_ReadFldpan(int n, const std::string& table, const std::string& column) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const int rc = Module().Exec("READ_FLDPAN",
                               std::string("SELECT panel_name, pc_visible, char_input, field_type FROM "
                                           "qvd_screen_fldpan WHERE module_name = ? AND ") +
                                   kPanelLike + " AND table_name = ? AND column_name = ?",
                               {Inst(n).module_name, table, column}, r, 1);
  if (Outcome("READ_FLDPAN", rc) != 0) return -1;
  if (rc == 0) {
    gVtFldPan.panel_name = Col(r, "PANEL_NAME");
    gVtFldPan.pc_visible = VisibleText(Col(r, "PC_VISIBLE"));
    gVtFldPan.field_type = Col(r, "FIELD_TYPE");
    gVtFldPan.char_input = Int16Of(Col(r, "CHAR_INPUT"));
  } else {
    gVtFldPan.panel_name = "WOLK_PC_DBOX_BP";
    gVtFldPan.pc_visible = "1";
  }
  return 0;
}

int frmma_bd_ReadFldpanAttr(const std::string& mode) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const bool one = mode == "ONE";
  std::string sql = std::string("SELECT panel_name, table_name, column_name, field_type, handbook_head, pc_visible, "
                                "prog_func_1, prog_func_2, prog_func_3, prog_func_4, prog_func_5, prog_func_6, "
                                "prog_func_7, prog_func_8 FROM qvd_screen_fldpan WHERE module_name = ? AND ") +
                    kPanelLike;
  std::vector<std::string> values = {appservices::gVsCurrModule};
  if (one) {
    sql += " AND table_name = ? AND column_name = ?";
    values.push_back(gVtFldPan.table_name);
    values.push_back(gVtFldPan.column_name);
  }
  const std::string kind = one ? "READ_INCL_ONE" : "READ_INCL_MANY";
  const int rc = Module().Exec(kind, sql, values, r, 1);
  if (Outcome(kind, rc) != 0) return -1;
  if (rc == 0) {
    gVtFldPan.panel_name = Col(r, "PANEL_NAME");
    if (one) {
      gVtFldPan.table_name = Col(r, "TABLE_NAME");
      gVtFldPan.column_name = Col(r, "COLUMN_NAME");
      gVtFldPan.handbook_head = Col(r, "HANDBOOK_HEAD");
      gVtFldPan.pc_visible = VisibleText(Col(r, "PC_VISIBLE"));
      gVtFldPan.field_type = Col(r, "FIELD_TYPE");
      for (int i = 0; i < 8; ++i)
        gVtFldPan.prog_func[static_cast<std::size_t>(i)] = Col(r, ("PROG_FUNC_" + std::to_string(i + 1)).c_str());
    }
  }
  return Module().Commit(kind);
}

int frmma_bo_ChkColumn(const std::string& table, const std::string& column, std::string& module, int& code) {
  design::gVsIoStatus = kIoSuccess;
  code = 0;
  design::ResultArray r;
  int rc = Module().Exec("CHK_DELI",
                         "SELECT called_module FROM qvd_screen_deli_data WHERE calling_module = ? AND sending_table = ? "
                         "AND sending_column = ?",
                         {appservices::gVsCurrModule, table, column}, r, 1);
  if (rc != 0 && rc != 100) return Module().Fail("CHK_DELI");
  if (rc == 0) {
    module = Col(r, "CALLED_MODULE");
    code = 1;
    return Module().Commit("CHK_DELI");
  }
  rc = Module().Exec("CHK_RETU",
                     "SELECT calling_module FROM qvd_screen_retu_data WHERE called_module = ? AND sending_table = ? "
                     "AND sending_column = ?",
                     {appservices::gVsCurrModule, table, column}, r, 1);
  if (Outcome("CHK_RETU", rc) != 0) return -1;
  if (rc == 0) {
    module = Col(r, "CALLING_MODULE");
    code = 4;
  }
  return Module().Commit("CHK_RETU");
}

int frmma_bd_get_page(int n, int max_rows, TextList& tables) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const bool stab = platform::Trim(Inst(n).build_block) == "S_TAB";
  const int rc = Module().Exec(
      "GET_PAGE",
      std::string("SELECT a.table_name, a.column_name, a.field_type, b.data_type, b.char_input, b.comment_text, "
                  "b.key_part_1 FROM qvd_screen_fldpan a, qvd_libdef_fields b WHERE a.module_name = ? AND a.") +
          kPanelLike + " AND a.table_name = b.table_name AND a.column_name = b.column_name ORDER BY " +
          (stab ? "a.panel_name, a.pc_col_pos" : "a.panel_name, a.screen_group, a.input_order"),
      {Inst(n).module_name}, r, max_rows);
  if (Outcome("GET_PAGE", rc) != 0) return -1;
  std::vector<std::vector<std::string>> rows;
  if (rc == 0) {
    for (int i = 1; i <= r.UpperRow(); ++i) {
      std::vector<std::string> row;
      for (int c = 1; c <= 7; ++c) row.push_back(TrimRight(r.Str(c, i)));
      tables.push_back(row[0]);
      rows.push_back(std::move(row));
    }
  }
  SetRows(gVsInclCols, kInclNames, 7, rows);
  return Module().Commit("GET_PAGE");
}

int frmma_bd_get_available(int n, int max_rows, const std::string& table) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const int rc = Module().Exec("GET_AVAILABLE",
                               "SELECT table_name, column_name, key_part_1, data_type, char_input, comment_text FROM "
                               "qvd_libdef_fields WHERE table_name = ? ORDER BY column_name",
                               {table}, r, max_rows);
  if (Outcome("GET_AVAILABLE", rc) != 0) return -1;
  if (rc == 100) return Module().Commit("GET_AVAILABLE");
  DefineFormInstance& inst = Inst(n);
  const std::string block = platform::Trim(inst.build_block);
  const bool form_keys = (block == "M_TAB" || block == "M_CHA" || block == "M_KEY") &&
                         platform::Trim(table) == platform::Trim(inst.table_name);
  auto avail = RowsOf(gVsAvailCols, 6);
  auto incl = RowsOf(gVsInclCols, 7);
  bool started = false;
  for (int i = 1; i <= r.UpperRow(); ++i) {
    std::vector<std::string> row;
    for (int c = 1; c <= 6; ++c) row.push_back(TrimRight(r.Str(c, i)));
    const std::string key = platform::Trim(row[2]);
    if (form_keys && !key.empty() && key != "0") {
      // A key column that the form must carry.
      std::vector<std::string> included = {row[0], row[1], "K", row[3], row[4], row[5], row[2]};
      if (incl.empty()) {
        incl.push_back(included);
        started = true;
        inst.changed = -1;
      } else {
        const bool present = std::any_of(incl.begin(), incl.end(), [&](const std::vector<std::string>& x) {
          return platform::Trim(x[0]) == platform::Trim(row[0]) && platform::Trim(x[1]) == platform::Trim(row[1]);
        });
        if (!present) {
          if (started && row[2] < incl.back()[6]) {
            // In key order: after the last row whose key part sorts before.
            std::size_t at = 0;
            for (std::size_t j = incl.size(); j-- > 0;)
              if (incl[j][6] < row[2]) {
                at = j + 1;
                break;
              }
            incl.insert(incl.begin() + static_cast<std::ptrdiff_t>(at), included);
          } else {
            incl.push_back(included);
          }
          inst.changed = -1;
        }
      }
    }
    avail.push_back(std::move(row));
  }
  SetRows(gVsAvailCols, kAvailNames, 6, avail);
  SetRows(gVsInclCols, kInclNames, 7, incl);
  return Module().Commit("GET_AVAILABLE");
}

int frmma_bd_SaveFldpan(const std::string& mode, int /*n*/) {
  design::gVsIoStatus = kIoSuccess;
  const FieldPanelRecord& f = gVtFldPan;
  design::ResultArray r;
  int rc = 0;
  if (mode == "INSERT") {
    Values v = {Chr(f.module_name, 15), Chr(f.panel_name, 15), Chr(f.table_name, 20),
                Chr(f.column_name, 15), Chr(f.row, 2),         Chr(f.column_position, 3),
                Chr(f.field_type, 1),   Int(f.screen_group),   Chr(f.refresh_code, 1)};
    for (const std::string& p : f.prog_func) v.push_back(Chr(p, 1));
    for (const appservices::WriteValue& x :
         {Int(f.input_order), Chr(f.module_to_call, 15), Chr(f.formula, 60), Int(f.rounding), Int(f.char_input),
          Int(f.decimals), Chr(f.return_value, 1), Chr(f.handbook_head, 15), Chr(f.result_default, 15),
          Chr(f.module_def_val, 1), Chr(f.sum_pointer, 2), Chr(f.ext_before, 1), Chr(f.ext_after, 1),
          Chr(f.format_code_out, 3), Chr(f.select_type, 2), Chr(f.field_attribute, 10), Chr(f.function_text, 18),
          Chr(f.act_type, 1), Stamp(), Int(f.pc_row_pos), Int(f.pc_col_pos),
          Int(Int16Of(f.pc_visible))})
      v.push_back(x);
    rc = Run("INSERT", FldpanInsertSql(),
             v, r);
    return rc == 0 ? 0 : Module().Fail("INSERT");
  }
  if (mode != "UPDATE") return Module().Fail("UPDATE");
  rc = Run("UPDATE",
           "UPDATE qvd_screen_fldpan SET input_order = ?, pc_row_pos = ?, pc_col_pos = ?, char_input = ?, decimals = ?, "
           "handbook_head = ?, field_type = ?, screen_group = ? WHERE module_name = ? AND panel_name = ? AND "
           "table_name = ? AND column_name = ?",
           {Int(f.input_order), Int(f.pc_row_pos), Int(f.pc_col_pos), Int(f.char_input), Int(f.decimals),
            Chr(f.handbook_head, 15), Chr(f.field_type, 1), Int(f.screen_group), Chr(f.module_name, 15),
            Chr(f.panel_name, 15), Chr(f.table_name, 20), Chr(f.column_name, 15)},
           r);
  return rc == 0 || rc == 100 ? 0 : Module().Fail("UPDATE");
}

int frmma_bd_DeleteFldpan(int n, const std::string& table, const std::string& column) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const int rc = Module().Exec(
      "DELETE_FLDPAN",
      std::string("DELETE FROM qvd_screen_fldpan WHERE module_name = ? AND ") + kPanelLike +
          " AND table_name = ? AND column_name = ?",
      {Inst(n).module_name, table, column}, r);
  return rc == 0 || rc == 100 ? 0 : Module().Fail("DELETE_FLDPAN");
}

int frmma_bd_ReadRelations(int n) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  DefineFormInstance& inst = Inst(n);
  const int rc = Module().Exec("READ_RELATIONS",
                               "SELECT table_name FROM qvd_libdef_relations WHERE table_name = ? ORDER BY table_name ASC",
                               {"TLOC_" + platform::Trim(inst.module_name)}, r, 1);
  if (Outcome("READ_RELATIONS", rc) != 0) return -1;
  inst.local_table = rc == 0 ? Col(r, "TABLE_NAME") : "";
  return Module().Commit("READ_RELATIONS");
}

int frmma_bd_ReadGeneral(int n) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  DefineFormInstance& inst = Inst(n);
  const int rc = Module().Exec("READ_GENERAL",
                               "SELECT table_name, build_block, pc_shortname FROM qvd_screen_general WHERE module_name "
                               "= ? ORDER BY module_name ASC",
                               {inst.module_name}, r, 1);
  if (Outcome("READ_GENERAL", rc) != 0) return -1;
  if (rc == 0) {
    inst.table_name = Col(r, "TABLE_NAME");
    inst.build_block = Col(r, "BUILD_BLOCK");
    inst.pc_shortname = Col(r, "PC_SHORTNAME");
  }
  return Module().Commit("READ_GENERAL");
}

int frmma_bd_ReplaceSelectCrit(int n, const std::string& table, const std::string& column) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const std::string module = Inst(n).module_name;
  int rc = Run("REPLACE_DELETE", "DELETE FROM qvd_common_select WHERE module_name = ?", {Chr(module, 15)}, r);
  if (rc != 0 && rc != 100) return Module().Fail("REPLACE_DELETE");
  rc = Run("REPLACE_INSERT",
           "INSERT INTO qvd_common_select (module_name, select_nr, table_name, column_name, heading_text, "
           "select_value, select_type, range_selection, latest_update) VALUES (?, '01', ?, ?, ?, ' ', '= ', 'N', ?)",
           {Chr(module, 15), Chr(table, 20), Chr(column, 15), Chr(gVtDictValues.comment_text, 30),
            Stamp()},
           r);
  if (rc != 0) return Module().Fail("REPLACE_INSERT");
  return Module().Commit("REPLACE_INSERT");
}

int frmma_bd_Commit() {
  if (Module().Commit("COMMIT") != 0) return -1;
  appservices::bldrMarkForCodeGen(appservices::gVsCurrModule);
  return 0;
}

int frmma_bd_CallGenerator(int n) {
  design::gVsIoStatus = kIoSuccess;
  DefineFormInstance& inst = Inst(n);
  auto upper = [](const std::string& s) { return platform::ToUpperAscii(platform::Trim(s)); };
  const std::string queue = GlobalSetting("BATCHQUEUE=");
  const std::vector<std::string> args = {upper(appservices::gVsDatasetDataSource),
                                         upper(design::gVsDataSource),
                                         upper(queue.empty() ? "SYS$BATCH" : queue),
                                         upper(GlobalSetting("GEN_TYPE=")),
                                         inst.module_name,
                                         upper(design::gVsDataSource),
                                         "xxxxxx",
                                         inst.build_block,
                                         inst.table_name,
                                         "", "", "", "", "", ""};
  design::StatementDescriptor& d = Module().Stmt("CALL_GENERATOR");
  design::ResultArray r;
  design::TextArray params(1);
  for (const std::string& a : args) params.push_back(appservices::TextParam(a));
  params.push_back(appservices::TextParam(" "));
  // The server procedure lies outside the builder; a design database without
  // it fails the call, and a call that answers nothing fails too, each told
  // by the driver's text of this statement.
  if (design::ODBC_execSQLParams(d, "{call wolk_server(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)}", params,
                                 r) != 0 ||
      r.UpperRow() < 1 || r.Cols() < 1)
    return Module().Fail("CALL_GENERATOR");
  std::string answer = r.Str(1, 1);
  answer.erase(0, std::min(answer.find_first_not_of(' '), answer.size()));
  forms::MsgBox(!answer.empty() && answer[0] == '%' ? answer : "The job is submitted to a batch queue.",
                forms::vbOKOnly, design::gVsAppTitle);
  return Module().Commit("CALL_GENERATOR");
}

// ---- the Related Tables window ------------------------------------------------------

int frmrt_bd_GetRelated(int /*n*/, int max_rows, design::ResultArray& related) {
  return appservices::ReadRelatedTables(Module(), Inst(gViFrmrtCaller).table_name, max_rows, related);
}

int frmrt_bd_SetInclTab(const TextList& tables, design::ResultArray& rows) {
  return appservices::ReadTableComments(Module(), tables, rows);
}

int frmrt_bd_ReadFldpan(int /*n*/, const std::string& table, const std::string& column) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const int rc = Module().Exec("RT_READ_FLDPAN",
                               std::string("SELECT panel_name FROM qvd_screen_fldpan WHERE module_name = ? AND ") +
                                   kPanelLike + " AND table_name = ? AND column_name = ?",
                               {Inst(gViFrmrtCaller).module_name, table, column}, r, 1);
  if (Outcome("RT_READ_FLDPAN", rc) != 0) return -1;
  gVtFldPan.panel_name = rc == 0 ? Col(r, "PANEL_NAME") : "WOLK_PC_DBOX_BP";
  return Module().Commit("RT_READ_FLDPAN");
}

int frmrt_bd_ReadFields(const std::string& table, const std::string& column) {
  // The data type is neither read nor reset here.
  if (ReadDictValues("RT_READ_FIELDS", table, column, false) != 0) return -1;
  return Module().Commit("RT_READ_FIELDS");
}

// ---- the calling wrappers -------------------------------------------------------------

namespace {

// Through the middleware switch; a failure box; "UNEXP_ERROR" after a call
// that returned 0 gives its own box; `also_ok` are further statuses that
// need no word.
void Wrap(const std::string& name, bool hourglass, const std::function<int()>& call,
          const std::vector<std::string>& quiet = {}) {
  // Without an hourglass of its own the call leaves the pointer to its
  // caller (a save shows one over all its calls).
  appservices::DataCallRule rule;
  rule.hourglass = hourglass;
  const int rc = appservices::CallDataProcedure(name, call, "", rule);
  if (rc != 0) return;
  const std::string& s = design::gVsIoStatus;
  const bool unexpected = quiet.empty() ? s == "UNEXP_ERROR"
                                        : std::find(quiet.begin(), quiet.end(), s) == quiet.end();
  if (unexpected) {
    forms::Beep();
    forms::MsgBox("Unexpected error: " + s, forms::vbOKOnly | forms::vbExclamation, design::gVsAppTitle);
  }
}

}  // namespace

void frmma_bs_CallReadFields(int /*n*/, const std::string& table, const std::string& column) {
  Wrap("frmma_bd_ReadFields", false, [&] { return frmma_bd_ReadFields(table, column); });
}
void frmma_bs_CallReadFldpan(int n, const std::string& table, const std::string& column) {
  Wrap("frmma_bd_ReadFldpan", false, [&] { return frmma_bd_ReadFldpan(n, table, column); });
}
void frmma_bs_CallSaveFldpan(const std::string& mode, int n) {
  Wrap("frmma_bd_SaveFldpan", false, [&] { return frmma_bd_SaveFldpan(mode, n); });
}
void frmma_bs_CallDeleteFldpan(int n, const std::string& table, const std::string& column) {
  Wrap("frmma_bd_DeleteFldpan", false, [&] { return frmma_bd_DeleteFldpan(n, table, column); });
}
void frmma_bs_CallReadRelations(int n) {
  Wrap("frmma_bd_ReadRelations", true, [&] { return frmma_bd_ReadRelations(n); });
}
void frmma_bs_CallGetAvailable(int n, const std::string& table) {
  Wrap("frmma_bd_get_available", true, [&] { return frmma_bd_get_available(n, 5000, table); },
       {kIoNotFound, kIoSuccess, "END_OF_FILE    "});
}
void frmma_bs_CallGenerator(int n) {
  Wrap("frmma_bd_CallGenerator", true, [&] { return frmma_bd_CallGenerator(n); });
}
void frmma_bs_CallReadGeneral(int n) {
  forms::Screen().SetMousePointer(forms::vbHourglass);
  const int rc = appservices::CallDataProcedure("frmma_bd_ReadGeneral", [&] { return frmma_bd_ReadGeneral(n); });
  forms::Screen().SetMousePointer(forms::vbDefault);
  if (rc != 0) return;
  if (design::gVsIoStatus == kIoNotFound) {
    forms::Beep();
    forms::MsgBox("Can not find current module in the database.\nCheck that module " + appservices::gVsCurrModule +
                      " is defined as a design module.",
                  forms::vbOKOnly | forms::vbExclamation, design::gVsAppTitle);
  } else if (design::gVsIoStatus == "UNEXP_ERROR") {
    forms::Beep();
    forms::MsgBox("Unexpected error: " + design::gVsIoStatus, forms::vbOKOnly | forms::vbExclamation,
                  design::gVsAppTitle);
  }
}

}  // namespace connections
