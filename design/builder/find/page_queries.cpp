// The page queries of the finders: one SELECT per finder (two for Find
// Table and Find Receiving Columns) over the rows whose search column
// matches the selection, read one page at a time in the order of the key.
#include <algorithm>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/find/finder_traits.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"

namespace find {

namespace {

using appservices::kIoEndOfFile;
using appservices::kIoNotFound;
using appservices::kIoSuccess;


std::string RTrim(std::string_view v) {
  auto end = v.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(v.substr(0, end + 1));
}

// The first result column of a name (compared in capitals), or 0.
int ColumnOf(const design::ResultArray& r, const std::string& name) {
  for (int c = 1; c <= r.Cols(); ++c)
    if (platform::ToUpperAscii(std::string(r.Get(c, 0))) == name) return c;
  return 0;
}

// "k1 > ? OR (k1 = ? AND (k2 > ? OR (k2 = ? AND k3 >= ?)))": the rows from
// the cursor's key on.
std::string KeyCondition(const std::vector<std::string>& key, const std::vector<std::string>& values,
                            std::vector<std::string>& params, std::size_t i = 0) {
  if (i + 1 == key.size()) {
    params.push_back(values[i]);
    return key[i] + " >= ?";
  }
  params.push_back(values[i]);
  params.push_back(values[i]);
  return "(" + key[i] + " > ? OR (" + key[i] + " = ? AND " + KeyCondition(key, values, params, i + 1) + "))";
}

bool StartOfField(FinderModule& m) { return !m.window || m.window->Option_starting.Value(); }

}  // namespace

int RunPageQuery(FinderModule& m, const PageQuery& q, const std::vector<std::string>& fixed_values,
                 const std::string& mode, int rows, const std::string& selection, const std::vector<TextArray*>& outs) {
  return RunPageQuery(m, q, fixed_values, mode, rows, std::vector<std::string>{selection}, outs);
}

int RunPageQuery(FinderModule& m, const PageQuery& q, const std::vector<std::string>& fixed_values,
                 const std::string& mode, int rows, const std::vector<std::string>& selections,
                 const std::vector<TextArray*>& outs) {
  if (selections.size() != 1 + q.more_search.size()) return -1;
  FindFormState& state = m.state;
  int page;
  if (mode == "FPAGE") {
    page = 1;
    m.cursor.valid = false;
  } else if (mode == "NPAGE") {
    page = state.PageNr + 1;
  } else {
    return -1;
  }
  design::gVsIoStatus = kIoSuccess;
  if (rows < 1) rows = 1;
  std::vector<std::string> patterns;
  for (const std::string& selection : selections)
    patterns.push_back(StartOfField(m) ? selection + "%" : "%" + selection + "%");
  std::string base = "SELECT " + q.select + " FROM " + q.from + " WHERE ";
  if (!q.fixed.empty()) base += q.fixed + " AND ";
  base += q.search + " LIKE ?";
  for (const std::string& column : q.more_search) base += " AND " + column + " LIKE ?";
  std::vector<std::string> params = fixed_values;
  params.insert(params.end(), patterns.begin(), patterns.end());

  const bool by_key = page > 1 && m.cursor.valid;
  std::string sql = base;
  int skip = 0, limit = page * rows;
  if (by_key) {
    sql += " AND " + KeyCondition(q.key, m.cursor.last_key, params);
    skip = m.cursor.ties;
    limit = rows + m.cursor.ties;
  } else if (page > 1) {
    // No key to continue from (no first page read in this opening): the
    // earlier pages are read again and dropped.
    skip = (page - 1) * rows;
  }
  sql += " ORDER BY " + q.order;
  // One descriptor per statement text.
  const std::string kind = std::string(q.kind) + (by_key ? "_KEY" : "_FIRST");
  design::ResultArray r;
  int rc = m.data.Exec(kind, sql, params, r, limit);
  if (rc != 0 && rc != 100) return m.data.Fail(kind);
  const int fetched = rc == 0 ? r.UpperRow() : 0;
  if (fetched == 0 && by_key) {
    // Past the last row: an empty page while the selection still has rows,
    // the end of the file when it has none.
    std::vector<std::string> base_params = fixed_values;
    base_params.insert(base_params.end(), patterns.begin(), patterns.end());
    design::ResultArray any;
    rc = m.data.Exec(std::string(q.kind) + "_ANY", base, base_params, any, 1);
    if (rc != 0 && rc != 100) return m.data.Fail(std::string(q.kind) + "_ANY");
  }
  if (rc == 100) {
    design::gVsIoStatus = mode == "FPAGE" ? kIoNotFound : kIoEndOfFile;
  } else {
    state.PageNr = page;
    design::gViPageNr = page;
    design::gViRowsPerPage = rows;
    const int first = skip + 1;
    const int count = std::max(0, fetched - skip);
    for (std::size_t a = 0; a < outs.size() && a < q.out.size(); ++a) {
      TextArray& out = *outs[a];
      out.assign(1, "");
      const int col = ColumnOf(r, q.out[a]);
      if (col == 0) continue;
      for (int row = first; row < first + count; ++row) out.push_back(RTrim(r.Get(col, row)));
    }
    if (count > 0) {
      std::vector<std::string> last;
      for (int pos : q.key_pos) last.push_back(RTrim(r.Get(pos, fetched)));
      int ties = 0;
      for (int row = fetched; row >= first; --row) {
        bool same = true;
        for (std::size_t k = 0; k < q.key_pos.size() && same; ++k)
          same = RTrim(r.Get(q.key_pos[k], row)) == last[k];
        if (!same) break;
        ++ties;
      }
      if (ties == count && m.cursor.valid && page > 1 && m.cursor.last_key == last) ties += m.cursor.ties;
      m.cursor = PageCursor{true, last, ties};
    } else if (!by_key) {
      m.cursor.valid = false;
    }
  }
  return m.data.Commit(kind);
}

namespace {


const char* const kUsableBlocks = "('M_TAB', 'M_CHA', 'M_KEY', 'S_TAB')";

PageQuery Simple(const char* kind, const std::string& table, const std::string& key, const std::string& second,
                 const std::string& third = "") {
  PageQuery q;
  q.kind = kind;
  q.select = key + ", " + second + (third.empty() ? "" : ", " + third);
  q.from = table;
  q.search = key;
  q.order = key;
  q.key = {key};
  q.key_pos = {1};
  q.out = {platform::ToUpperAscii(key), platform::ToUpperAscii(second)};
  if (!third.empty()) q.out.push_back(platform::ToUpperAscii(third));
  return q;
}

std::string Data(FinderModule& m, const std::string& table, const std::string& column) {
  return m.GetBufferValue("DATA", table, column, 0);
}

}  // namespace

int tabfi_sd_GetPage(int, const std::string& mode, int rows, const std::string& selection, TextArray& table_name,
                     TextArray& comment_text) {
  PageQuery q = Simple("PAGE", "qvd_libdef_relations", "table_name", "comment_text");
  // Trimmed: a CHAR column may come padded with blanks.
  q.fixed = "RTRIM(table_name) NOT LIKE 'TLOC_%'";
  return RunPageQuery(*Finder("tabfi"), q, {}, mode, rows, selection, {&table_name, &comment_text});
}

int tabfi_sd_GetPageSource(int, const std::string& mode, int rows, const std::string& selection,
                           TextArray& source_table, TextArray& comment_text) {
  PageQuery q;
  q.kind = "PAGE_SOURCE";
  q.select = "qvd_libdef_unitykeys.source_table, qvd_libdef_unitykeys.target_table, qvd_libdef_relations.comment_text";
  q.from = "qvd_libdef_unitykeys, qvd_libdef_relations";
  q.fixed = "qvd_libdef_unitykeys.target_table = ? AND qvd_libdef_relations.table_name = "
            "qvd_libdef_unitykeys.source_table";
  q.search = "qvd_libdef_unitykeys.source_table";
  q.order = "qvd_libdef_unitykeys.source_table";
  q.key = {"qvd_libdef_unitykeys.source_table"};
  q.key_pos = {1};
  q.out = {"SOURCE_TABLE", "COMMENT_TEXT"};
  return RunPageQuery(*Finder("tabfi"), q, {appservices::gVsCurrTable}, mode, rows, selection, {&source_table, &comment_text});
}

int colfi_sd_GetPage(int, const std::string& mode, int rows, const std::string& selection, TextArray& column_name,
                     TextArray& comment_text) {
  FinderModule& m = *Finder("colfi");
  PageQuery q;
  q.kind = "PAGE";
  q.select = "table_name, column_name, comment_text";
  q.from = "qvd_libdef_fields";
  q.fixed = "table_name = ?";
  q.search = "column_name";
  q.order = "table_name, column_name";
  q.key = {"table_name", "column_name"};
  q.key_pos = {1, 2};
  q.out = {"COLUMN_NAME", "COMMENT_TEXT"};
  return RunPageQuery(m, q, {Data(m, "tsel", "table_name")}, mode, rows, selection, {&column_name, &comment_text});
}

int domfi_sd_GetPage(int, const std::string& mode, int rows, const std::string& selection, TextArray& domain_name,
                     TextArray& description) {
  return RunPageQuery(*Finder("domfi"), Simple("PAGE", "qvd_libdef_gl_fields", "domain_name", "description"), {}, mode, rows,
             selection, {&domain_name, &description});
}

int fmtfi_sd_GetPage(int, const std::string& mode, int rows, const std::string& selection, TextArray& format_code,
                     TextArray& description, TextArray& format_string) {
  return RunPageQuery(*Finder("fmtfi"), Simple("PAGE", "qvd_libdef_gl_format", "format_code", "description", "format_string"),
             {}, mode, rows, selection, {&format_code, &description, &format_string});
}

int lotfi_sd_GetPage(int, const std::string& mode, int rows, const std::string& selection, TextArray& lov_table_name,
                     TextArray& description) {
  return RunPageQuery(*Finder("lotfi"), Simple("PAGE", "qvd_libdef_lov_table", "lov_table_name", "description"), {}, mode,
             rows, selection, {&lov_table_name, &description});
}

int rswfi_sd_GetPage(int, const std::string& mode, int rows, const std::string& selection, TextArray& reserved_word,
                     TextArray& description) {
  return RunPageQuery(*Finder("rswfi"), Simple("PAGE", "qvd_system_res_words", "reserved_word", "description"), {}, mode,
             rows, selection, {&reserved_word, &description});
}

int cmdfi_sd_GetPage(int, const std::string& mode, int rows, const std::string& selection, TextArray& prog_func_nr,
                     TextArray& function_text, TextArray& module_or_panel, TextArray& description) {
  PageQuery q;
  q.kind = "PAGE";
  q.select = "module_name, prog_func_nr, description, function_text, module_or_panel";
  q.from = "qvd_screen_functions";
  q.fixed = "module_name = ?";
  q.search = "prog_func_nr";
  q.order = "module_name, prog_func_nr";
  q.key = {"module_name", "prog_func_nr"};
  q.key_pos = {1, 2};
  q.out = {"PROG_FUNC_NR", "FUNCTION_TEXT", "MODULE_OR_PANEL", "DESCRIPTION"};
  return RunPageQuery(*Finder("cmdfi"), q, {appservices::gVsCurrModule}, mode, rows, selection,
             {&prog_func_nr, &function_text, &module_or_panel, &description});
}

int confi_sd_GetPage(int, const std::string& mode, int rows, const std::string& selection, TextArray& module_to_call,
                     TextArray& comment_text) {
  FinderModule& m = *Finder("confi");
  PageQuery q;
  q.kind = "PAGE";
  q.select = "qvd_screen_extsub.module_name, qvd_screen_extsub.module_to_call, qvd_screen_extsub.comment_text";
  q.from = "qvd_screen_extsub, qvd_screen_general";
  q.fixed = std::string("qvd_screen_extsub.module_name = ? AND qvd_screen_extsub.module_to_call = "
                        "qvd_screen_general.module_name AND qvd_screen_general.build_block IN ") +
            kUsableBlocks;
  q.search = "qvd_screen_extsub.module_to_call";
  q.order = "qvd_screen_extsub.module_name, qvd_screen_extsub.module_to_call";
  q.key = {"qvd_screen_extsub.module_name", "qvd_screen_extsub.module_to_call"};
  q.key_pos = {1, 2};
  q.out = {"MODULE_TO_CALL", "COMMENT_TEXT"};
  return RunPageQuery(m, q, {Data(m, "tsel", "module_name")}, mode, rows, selection, {&module_to_call, &comment_text});
}

int prpfi_sd_GetPage(int, const std::string& mode, int rows, const std::string& selection, TextArray& module_name,
                     TextArray& description) {
  PageQuery q = Simple("PAGE", "qvd_screen_general", "module_name", "description");
  q.fixed = std::string("build_block IN ") + kUsableBlocks;
  return RunPageQuery(*Finder("prpfi"), q, {}, mode, rows, selection, {&module_name, &description});
}

namespace {

PageQuery FormFieldsQuery() {
  PageQuery q;
  q.kind = "PAGE";
  q.select = "qvd_screen_fldpan.module_name, qvd_screen_fldpan.panel_name, qvd_screen_fldpan.table_name, "
             "qvd_screen_fldpan.column_name, qvd_libdef_fields.comment_text, qvd_libdef_fields.table_name, "
             "qvd_libdef_fields.column_name";
  q.from = "qvd_screen_fldpan, qvd_libdef_fields";
  q.fixed = "qvd_screen_fldpan.table_name = qvd_libdef_fields.table_name AND qvd_screen_fldpan.column_name = "
            "qvd_libdef_fields.column_name AND qvd_screen_fldpan.module_name = ?";
  q.search = "qvd_screen_fldpan.column_name";
  q.order = "qvd_screen_fldpan.module_name, qvd_screen_fldpan.panel_name, qvd_screen_fldpan.table_name, "
            "qvd_screen_fldpan.column_name";
  q.key = {"qvd_screen_fldpan.module_name", "qvd_screen_fldpan.panel_name", "qvd_screen_fldpan.table_name",
           "qvd_screen_fldpan.column_name"};
  q.key_pos = {1, 2, 3, 4};
  q.out = {"PANEL_NAME", "TABLE_NAME", "COLUMN_NAME", "COMMENT_TEXT"};
  return q;
}

}  // namespace

int dtsfi_sd_GetPage(int, const std::string& mode, int rows, const std::string& module, const std::string& selection,
                     TextArray& panel_name, TextArray& table_name, TextArray& column_name, TextArray& comment_text) {
  return RunPageQuery(*Finder("dtsfi"), FormFieldsQuery(), {module}, mode, rows, selection,
             {&panel_name, &table_name, &column_name, &comment_text});
}

int dtrfi_sd_GetPage(int, const std::string& mode, int rows, const std::string& module, const std::string& selection,
                     TextArray& panel_name, TextArray& table_name, TextArray& column_name, TextArray& comment_text) {
  return RunPageQuery(*Finder("dtrfi"), FormFieldsQuery(), {module}, mode, rows, selection,
             {&panel_name, &table_name, &column_name, &comment_text});
}

int dtrfi_sd_GetPageSelect(int, const std::string& mode, int rows, const std::string& module,
                           const std::string& selection, TextArray&, TextArray& table_name, TextArray& column_name,
                           TextArray& comment_text) {
  PageQuery q;
  q.kind = "PAGE_SELECT";
  q.select = "qvd_common_select.table_name, qvd_common_select.column_name, qvd_libdef_fields.comment_text";
  q.from = "qvd_common_select, qvd_libdef_fields";
  q.fixed = "qvd_common_select.table_name = qvd_libdef_fields.table_name AND qvd_common_select.column_name = "
            "qvd_libdef_fields.column_name AND qvd_common_select.module_name = ?";
  q.search = "qvd_common_select.column_name";
  q.order = "qvd_common_select.module_name, qvd_common_select.table_name, qvd_common_select.column_name";
  // The module is fixed by the condition: the table and column order the rows.
  q.key = {"qvd_common_select.table_name", "qvd_common_select.column_name"};
  q.key_pos = {1, 2};
  q.out = {"TABLE_NAME", "COLUMN_NAME", "COMMENT_TEXT"};
  return RunPageQuery(*Finder("dtrfi"), q, {module}, mode, rows, selection, {&table_name, &column_name, &comment_text});
}

}  // namespace find
