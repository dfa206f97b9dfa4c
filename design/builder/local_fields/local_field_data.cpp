// The data module of the local workspace field form: the rows of
// qvd_libdef_fields under the module's workspace table, the registration of
// that table, the where-used check and the reserved words.
#include <map>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/dict_domains/dict_forms.h"
#include "design/builder/local_fields/local_field_form.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "design/dbaccess/text_services.h"
#include "platform/base/text.h"
#include "platform/forms/msgbox.h"

namespace local_fields {

namespace {

using appservices::kIoSuccess;

appservices::DataModule& Module() {
  static appservices::DataModule module;
  return module;
}

std::string Data(const std::string& table, const std::string& column, int n) {
  return tlcma_ms_GetBufferValue("DATA", table, column, n);
}

std::string Table(int n) { return WorkspaceTable(Data("tmp", "CurrModule", n)); }

// The name of the view-key column on this connection.
std::string ViewKeyColumn() { return design::gVsViewWord + "_dbkey_ind"; }

// The stored column list as the statements name it.
std::vector<std::string> StoredColumns() {
  std::vector<std::string> out = FieldColumns();
  for (std::string& c : out)
    if (c == "view_dbkey_ind") c = ViewKeyColumn();
  return out;
}

// A stored value in the form in which the buffers hold it.
std::string BufferValue(const std::string& column, const std::string& value) {
  if (column == "mod_date") return appservices::ShownShortDate(value);
  if (column == "lov_code" && platform::Trim(value).empty()) return "N";
  if (column == "upcase" || column == "modify_code") return value == "Y" ? "-1" : value == "N" ? "0" : value;
  return value;
}

// The read of one field: the stored columns under their buffer names.
dict_domains::DictRead FieldRead(int n) {
  dict_domains::DictRead read;
  read.module = &Module();
  read.table = "qvd_libdef_fields";
  read.columns = StoredColumns();
  read.scope = "table_name = ?";
  read.scope_values = {Table(n)};
  read.key = "column_name";
  read.key_value = Data(kFields, "column_name", n);
  read.last = "zzzzzzzzzzzzzzz";
  read.set = [n](const std::string& buffer, const std::string& column, const std::string& value) {
    const std::string name = column == ViewKeyColumn() ? "view_dbkey_ind" : column;
    std::string v = value;
    if (name == "mod_date") v = appservices::ShownShortDate(value);
    if (name == "lov_code" && platform::Trim(value).empty()) {
      v = "N";
      if (buffer == "DATA") tlcma_ms_SetBufferValue("SAVE", kFields, "lov_code", n, "N");
    }
    tlcma_ms_SetBufferValue(buffer, kFields, name, n, v);
  };
  return read;
}

// 0 found, 100 not found, else the failed statement's code.
int LookUpList(int n) {
  design::ResultArray r;
  const int rc = Module().Exec("LOV_TABLE",
                               "SELECT description, lov_table_name FROM qvd_libdef_lov_table WHERE lov_table_name = ?",
                               {Data(kFields, "lov_table_name", n)}, r, 1);
  if (rc == 0) {
    tlcma_ms_SetBufferValue("DATA", kLists, "description", n, design::ResultColStr(r, "DESCRIPTION"));
    tlcma_ms_SetBufferValue("DATA", kLists, "lov_table_name", n, design::ResultColStr(r, "LOV_TABLE_NAME"));
  }
  return rc;
}

int LookUpDomain(int n) {
  static const char* const kColumns[] = {"description", "domain_name", "data_type",     "char_input", "decimals",
                                         "neg_pos",     "storage_type", "upcase",       "justification",
                                         "char_stored"};
  std::string select = "SELECT ";
  for (const char* c : kColumns) select += std::string(c == kColumns[0] ? "" : ", ") + c;
  select += " FROM qvd_libdef_gl_fields WHERE domain_name = ?";
  design::ResultArray r;
  const int rc = Module().Exec("DOMAIN", select, {Data(kFields, "domain_name", n)}, r, 1);
  if (rc == 0) {
    for (const char* c : kColumns)
      tlcma_ms_SetBufferValue("DATA", kDomains, c, n, design::ResultColStr(r, platform::ToUpperAscii(c)));
    // A field with a domain carries the domain's current format.
    for (const char* c : kColumns) {
      if (std::string(c) == "description" || std::string(c) == "domain_name") continue;
      tlcma_ms_SetBufferValue("DATA", kFields, c, n, Data(kDomains, c, n));
    }
  } else if (rc == 100) {
    tlcma_ms_SetBufferValue("DATA", kDomains, "description", n, "");
  }
  return rc;
}

// The bound form of a value of a field row: the column's type and length.
// latest_update is the time stamp of the connection's driver (a timestamp
// escape on Rdb, the text of the current date and time elsewhere).
using Typed = appservices::WriteValue;

Typed Chr(const std::string& value, int length) { return appservices::CharValue(value, length); }

Typed FieldParam(const std::string& column, const std::string& value) {
  static const std::map<std::string, int> kLengths = {
      {"table_name", 20},      {"column_name", 15},   {"comment_text", 25},    {"mod_date", 6},
      {"domain_name", 15},     {"data_type", 1},      {"neg_pos", 1},          {"storage_type", 1},
      {"access_test", 60},     {"validation", 60},    {"target_table", 20},    {"error_message", 40},
      {"deletion_test", 10},   {"status_codes", 10},  {"lov_table_name", 20},  {"screen_label", 25},
      {"start_pos_asc", 4},    {"col_name_long", 31}, {"def_value", 37}};
  if (column == "latest_update") return {design::LatestUpdateParameter(), "", false};
  if (column == "char_input" || column == "decimals" || column == "char_stored" || column == "start_pos" ||
      column == "view_dbkey_ind") {
    // A whole number goes as it is (one out of range fails as a statement);
    // anything else as 0. The lengths and positions are 4-byte integers,
    // the view-key indicator a 2-byte one.
    std::string v;
    if (!dict_domains::WholeNumber(value, v)) v = "0";
    return {v + "*|*SQL_INTEGER%|%" + (column == "view_dbkey_ind" ? "2" : "4"), "", false};
  }
  if (column.compare(0, 14, "handbook_text_") == 0) return Chr(value, 60);
  const auto it = kLengths.find(column);
  return Chr(value, it == kLengths.end() ? 1 : it->second);
}

// Runs a write on the kind's descriptor through the data modules' shared
// write, every value bound.
int Write(const std::string& kind, const std::string& sql, const std::vector<Typed>& values) {
  design::ResultArray r;
  return Module().ExecWrite(kind, sql, values, r);
}

std::string TodayYymmdd() { return appservices::TodayYymmdd(); }

// Renumbers the start positions of the workspace table in the open
// transaction. A statement of the renumbering that fails rolls the whole
// transaction back, the field's own write with it: the write has failed
// then, and is not committed as done.
bool Renumbered(const std::string& table) {
  if (design::dict_calcStartPositions(table)) return true;
  design::gVsIoStatus = "ODBC_UNEXPERROR";
  return false;
}

}  // namespace

int tlcma_mc_GetRecord(const std::string& read_mode, int n, const std::string& related) {
  design::gVsIoStatus = kIoSuccess;
  const bool into_curr = appservices::gVsReadIntoCurr == "Y";
  if (read_mode != "READ_RELATED") {
    dict_domains::DictRead read = FieldRead(n);
    read.commit = false;
    if (dict_domains::ReadDictRecord(read_mode, read) != 0) return -1;
  }
  if (!into_curr) {
    const std::string main_status = design::gVsIoStatus;
    const bool all = read_mode != "READ_RELATED";
    int rc = 0;
    std::string status = kIoSuccess;
    if (all || related == kLists) {
      rc = LookUpList(n);
      if (rc != 0 && rc != 100) return Module().Fail("LOV_TABLE");
      status = rc == 100 ? appservices::kIoNotFound : kIoSuccess;
    }
    if (all || related == kDomains) {
      rc = LookUpDomain(n);
      if (rc != 0 && rc != 100) return Module().Fail("DOMAIN");
      status = rc == 100 ? appservices::kIoNotFound : kIoSuccess;
    }
    design::gVsIoStatus = all ? main_status : status;
  }
  return Module().Commit(read_mode.empty() ? "READ_MATCH" : read_mode);
}

int tlcma_mc_InsertWorkspaceTable(int n) {
  const std::string table = Table(n);
  design::ResultArray r;
  design::StatementDescriptor& query = Module().Stmt("WKSP_QUERY");
  design::ODBC_stmtSetMaxRows(query, 1);
  int rc = design::ODBC_execSQLParams(query, "SELECT table_name FROM qvd_libdef_relations WHERE table_name = ?",
                                      {"", design::CharParameter(table, 20)}, r);
  if (rc != 0 && rc != 100) return Module().Fail("WKSP_QUERY");
  if (rc == 100) {
    std::string columns =
        "table_name, comment_text, description, version, cre_date, cre_sign, mod_date, mod_sign, delete_module";
    std::vector<Typed> values = {Chr(table, 20), Chr("", 25), Chr("", 60), Chr("", 5), Chr(TodayYymmdd(), 6),
                                 Chr("", 3),     Chr(TodayYymmdd(), 6), Chr("", 3), Chr("", 1)};
    for (int i = 1; i <= 10; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, ", child_table_%02d", i);
      columns += name;
      values.push_back(Chr("", 20));
    }
    for (int i = 1; i <= 10; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, ", delete_code_%02d", i);
      columns += name;
      values.push_back(Chr("", 1));
    }
    columns += ", table_name_long, database_name, table_type, latest_update";
    for (const Typed& v : {Chr("", 31), Chr("DBASE_NAME", 31), Chr("L", 1), FieldParam("latest_update", "")})
      values.push_back(v);
    std::string markers;
    for (std::size_t i = 0; i < values.size(); ++i) markers += i ? ", ?" : "?";
    rc = Write("WKSP_INSERT", "INSERT INTO qvd_libdef_relations (" + columns + ") VALUES (" + markers + ")", values);
    if (rc != 0) return Module().Fail("WKSP_INSERT");
    std::string message, status;
    design::dict_insertFkPaths(table, table, "", "S", message, status);
    if (status != "Y") {
      platform::forms::MsgBox(message, platform::forms::vbExclamation, design::gVsAppTitle);
      return -1;
    }
  }
  if (Module().Commit("WKSP_QUERY") != 0) return -1;
  design::gVsIoStatus = kIoSuccess;
  return 0;
}

int tlcma_mc_UpdateFormFieldChars(int n) {
  design::gVsIoStatus = kIoSuccess;
  const int rc = Write("FLDPAN_CHARS",
                       "UPDATE qvd_screen_fldpan SET char_input = ? WHERE table_name = ? AND column_name = ?",
                       {FieldParam("char_input", Data(kFields, "char_input", n)),
                        FieldParam("table_name", Data(kFields, "table_name", n)),
                        FieldParam("column_name", Data(kFields, "column_name", n))});
  if (rc != 0 && rc != 100) return Module().Fail("FLDPAN_CHARS");
  return 0;
}

int tlcma_mc_SaveRecord(const std::string& form_mode, int n) {
  const std::string table = Table(n);
  const std::string date = appservices::StoredShortDate(Data(kFields, "mod_date", n));
  design::gVsIoStatus = kIoSuccess;
  if (form_mode == "INSERT") {
    if (tlcma_mc_InsertWorkspaceTable(n) != 0) return -1;
    std::vector<Typed> values;
    std::string markers;
    for (const std::string& c : FieldColumns()) {
      std::string v = Data(kFields, c, n);
      if (c == "table_name") v = table;
      if (c == "mod_date") v = date;
      if (c == "start_pos") v = "9999";
      if (c == "start_pos_asc") v = "9999";
      values.push_back(FieldParam(c, v));
      markers += markers.empty() ? "?" : ", ?";
    }
    std::string columns;
    for (const std::string& c : StoredColumns()) columns += (columns.empty() ? "" : ", ") + c;
    const int rc = Write("INSERT", "INSERT INTO qvd_libdef_fields (" + columns + ") VALUES (" + markers + ")", values);
    if (rc != 0) return Module().Fail("INSERT");
  } else if (form_mode == "UPDATE") {
    // The row is taken for this transaction and written only while it is
    // still the row that was read when the attributes were entered: another
    // user's change since then is never overwritten.
    dict_domains::DictRead read = FieldRead(n);
    const int same = dict_domains::StillAsRead(
        read, [n](const std::string& column) { return tlcma_ms_GetBufferValue("SAVE", kFields, column, n); },
        [](const std::string& column, const std::string& value) {
          return BufferValue(column == ViewKeyColumn() ? "view_dbkey_ind" : column, value);
        });
    if (same != 0) return same < 0 ? -1 : 0;
    static const char* const kSet[] = {"char_input",   "char_stored",   "comment_text", "data_type",
                                       "decimals",     "domain_name",   "justification", "mod_date",
                                       "neg_pos",      "screen_label",  "storage_type", "upcase",
                                       "access_test",  "modify_code",   "error_message", "lov_code",
                                       "lov_table_name", "validation"};
    std::vector<Typed> values;
    for (const char* c : kSet) values.push_back(FieldParam(c, std::string(c) == "mod_date" ? date : Data(kFields, c, n)));
    for (int i = 1; i <= 7; ++i) {
      const std::string c = "handbook_text_" + std::to_string(i);
      values.push_back(FieldParam(c, Data(kFields, c, n)));
    }
    values.push_back(FieldParam("table_name", table));
    values.push_back(FieldParam("column_name", Data(kFields, "column_name", n)));
    const int rc = Write(
        "UPDATE",
        "UPDATE qvd_libdef_fields SET char_input = ?, char_stored = ?, comment_text = ?, data_type = ?, decimals = ?, "
        "domain_name = ?, justification = ?, mod_date = ?, neg_pos = ?, screen_label = ?, storage_type = ?, "
        "upcase = ?, access_test = ?, modify_code = ?, error_message = ?, lov_code = ?, lov_table_name = ?, "
        "validation = ?, handbook_text_1 = ?, handbook_text_2 = ?, handbook_text_3 = ?, handbook_text_4 = ?, "
        "handbook_text_5 = ?, handbook_text_6 = ?, handbook_text_7 = ? WHERE table_name = ? AND column_name = ?",
        values);
    if (rc != 0 && rc != 100) return Module().Fail("UPDATE");
    if (Data(kFields, "char_input", n) != tlcma_ms_GetBufferValue("SAVE", kFields, "char_input", n) &&
        tlcma_mc_UpdateFormFieldChars(n) != 0)
      return -1;
  } else {
    return 0;
  }
  if (!Renumbered(table)) return -1;
  if (Module().Commit(form_mode) != 0) return -1;
  appservices::bldrMarkForCodeGen(Data("tmp", "CurrModule", n));
  return 0;
}

int tlcma_mc_ChkDel(int n, std::string& kind, std::string& module, std::string& panel, std::string& allowed) {
  design::gVsIoStatus = appservices::kIoNotFound;
  kind = module = panel = " ";
  allowed = "Y";
  const std::vector<std::string> key = {Data(kFields, "table_name", n), Data(kFields, "column_name", n)};
  design::ResultArray r;
  int rc = Module().Exec("CHKDEL", "SELECT module_name FROM qvd_screen_fields WHERE table_name = ? AND column_name = ?",
                         key, r, 1);
  if (rc != 0 && rc != 100) return Module().Fail("CHKDEL");
  if (rc == 0) {
    allowed = "N";
    kind = "QVD_SCREEN_FIELDS";
    module = design::ResultColStr(r, "MODULE_NAME");
    return Module().Commit("CHKDEL");
  }
  rc = Module().Exec("CHKDEL_PANEL",
                     "SELECT module_name, panel_name FROM qvd_screen_fldpan WHERE table_name = ? AND column_name = ?",
                     key, r, 1);
  if (rc != 0 && rc != 100) return Module().Fail("CHKDEL_PANEL");
  if (rc == 0) {
    allowed = "N";
    kind = "QVD_SCREEN_FLDPAN";
    module = design::ResultColStr(r, "MODULE_NAME");
    panel = design::ResultColStr(r, "PANEL_NAME");
  }
  return Module().Commit("CHKDEL");
}

int tlcma_mc_DeleteRecord(int n) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const int rc = Module().Exec("DELETE", "DELETE FROM qvd_libdef_fields WHERE table_name = ? AND column_name = ?",
                               {Table(n), Data(kFields, "column_name", n)}, r);
  if (rc != 0 && rc != 100) return Module().Fail("DELETE");
  if (!Renumbered(Table(n))) return -1;
  return Module().Commit("DELETE");
}

int tlcma_mc_ChkReservedWord(int /*n*/, const std::string& name, std::string& reserved) {
  reserved = "N";
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const int rc = Module().Exec("RESERVED", "SELECT reserved_word FROM qvd_system_res_words WHERE reserved_word = ?",
                               {name}, r, 1);
  if (rc == 0) reserved = "Y";
  if (rc != 0 && rc != 100) design::ODBC_rollback();
  return Module().Commit("RESERVED");
}

}  // namespace local_fields
