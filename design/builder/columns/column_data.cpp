// The data module of the column form: rows of qvd_libdef_fields with the
// descriptions of their domain and combo box, the rows that follow a
// column (view columns, placed fields, positions), the column of the
// table's prototype table, and the where-used check before a delete.
#include <cctype>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/columns/column_form.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/session_state.h"
#include "design/dbaccess/text_services.h"
#include "design/dbaccess/views.h"
#include "platform/base/text.h"
#include "platform/forms/msgbox.h"

namespace columns {

namespace {

using appservices::kIoSuccess;
using appservices::TextParam;

// The statement descriptors of the data module, one per statement role.
appservices::DataModule& gVtColmaStmts() {
  static appservices::DataModule stmts;
  return stmts;
}

std::string D(const std::string& column, int n) { return colma_ms_GetBufferValue("DATA", kFields, column, n); }

// A renumbering of the start positions that failed has described its error
// and rolled the whole transaction back, the column's own write with it.
int RenumberingFailed() {
  design::gVsIoStatus = "ODBC_UNEXPERROR";
  return -1;
}
std::string S(const std::string& column, int n) { return colma_ms_GetBufferValue("SAVE", kFields, column, n); }

// The stored name of an entry of the column record.
std::string StoredColumn(const std::string& entry) {
  return entry == "view_dbkey_ind" ? design::gVsViewWord + "_dbkey_ind" : entry;
}

std::string SelectList() {
  std::string list;
  for (const std::string& c : ColumnRecord()) list += (list.empty() ? "" : ", ") + StoredColumn(c);
  return list;
}

bool IntegerEntry(const std::string& c) {
  return c == "char_input" || c == "decimals" || c == "char_stored" || c == "start_pos" || c == "view_dbkey_ind";
}

// A whole number held as text as an integer parameter. The field rules keep
// these numeric; anything else goes as 0.
std::string IntegerValue(const std::string& text) {
  const std::string t = platform::Trim(text);
  bool digits = !t.empty() && t.size() <= 9;
  for (char c : t) digits = digits && std::isdigit(static_cast<unsigned char>(c));
  return design::IntegerParameter(digits ? std::stol(t) : 0);
}

// A value of the save: its bound form, and its text where it is a text.
using Written = appservices::WriteValue;

Written Param(const std::string& entry, const std::string& value) {
  if (IntegerEntry(entry)) return {IntegerValue(value), "", false};
  return {TextParam(value), value, true};
}

// The date of the last change as it is stored, year, month, day: with the
// workstation's order year, month, day too only its first six characters.
std::string StoredModDate(const std::string& shown) {
  if (appservices::WOLK_ReadIniString("intl", "iDate", "WIN.INI") == "2") return shown.substr(0, 6);
  return appservices::StoredShortDate(shown);
}

// Runs a write of the save on the kind's descriptor (the data modules'
// shared write: a text holding "*|*" goes into the statement whole).
int ExecWrite(const std::string& kind, const std::string& sql, const std::vector<Written>& values) {
  design::ResultArray r;
  return appservices::ExecWriteOn(gVtColmaStmts().Stmt(kind), sql, values, r);
}

// The stored row in the form the buffers hold it after a read;
// `no_usage` tells that an empty combo-box usage was read as "N".
std::vector<std::string> BufferForm(const design::ResultArray& r, bool& no_usage) {
  no_usage = false;
  std::vector<std::string> values;
  for (const std::string& c : ColumnRecord()) {
    std::string v = design::ResultColStr(r, platform::ToUpperAscii(StoredColumn(c)));
    if (c == "latest_update") {
      std::string out = v;
      design::WOLK_ConvertDate(v, "yyyy-mm-dd hh:nn:ss.tt", out, "yyyy-mm-dd");
      v = out;
    } else if (c == "lov_code" && platform::Trim(v).empty()) {
      v = "N";
      no_usage = true;
    } else if (c == "mod_date") {
      v = appservices::ShownShortDate(v);
    }
    values.push_back(v);
  }
  return values;
}

// A stored row of a column with a domain as a read shows it: with the
// domain's type attributes over its own. The save's test for another
// user's change compares the record so, as the form kept it when it was
// read; the row's own attributes of a domain column are never shown.
bool OverlayDomain(std::vector<std::string>& values) {
  const std::vector<std::string>& entries = ColumnRecord();
  std::size_t domain_at = 0;
  while (domain_at < entries.size() && entries[domain_at] != "domain_name") ++domain_at;
  if (domain_at == entries.size() || platform::Trim(values[domain_at]).empty()) return true;
  std::string list;
  for (const std::string& c : DomainAttributes()) list += (list.empty() ? "" : ", ") + c;
  design::ResultArray r;
  const int rc = gVtColmaStmts().Exec("CURR_DOMAIN", "SELECT " + list + " FROM qvd_libdef_gl_fields WHERE domain_name = ?",
                               {values[domain_at]}, r, 1);
  if (rc == 100) return true;
  if (rc != 0) {
    gVtColmaStmts().Fail("CURR_DOMAIN");
    return false;
  }
  for (const std::string& c : DomainAttributes())
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i] == c) values[i] = design::ResultColStr(r, platform::ToUpperAscii(c));
  return true;
}

// The check-box values of a stored row as the buffers hold them.
std::string CheckBoxState(const std::string& column, const std::string& v) {
  if (column != "upcase" && column != "modify_code" && column != "existing_record") return v;
  if (v == "Y") return "-1";
  if (v == "N") return "0";
  return v;
}

int ReadMatch(const std::string& kind, const std::string& table, const std::string& column,
              design::ResultArray& r) {
  return gVtColmaStmts().Exec(kind,
                       "SELECT " + SelectList() +
                           " FROM qvd_libdef_fields WHERE table_name = ? AND column_name = ? "
                           "ORDER BY table_name, column_name",
                       {table, column}, r, 1);
}

int ReadNavigation(const std::string& read_mode, int n, design::ResultArray& r) {
  const std::string table = colma_ms_GetBufferValue("DATA", "tmp", "CurrTable", n);
  if (read_mode == "READ_MATCH") return ReadMatch(read_mode, table, D("column_name", n), r);
  std::string op = ">=", value = "0000", order;
  if (read_mode == "READ_PREV") op = "<", value = D("start_pos_asc", n), order = " DESC";
  if (read_mode == "READ_NEXT") op = ">", value = D("start_pos_asc", n);
  if (read_mode == "READ_LAST") op = "<=", value = "9999", order = " DESC";
  return gVtColmaStmts().Exec(read_mode,
                       "SELECT " + SelectList() + " FROM qvd_libdef_fields WHERE table_name = ? AND start_pos_asc " +
                           op + " ? ORDER BY table_name" + order + ", start_pos_asc" + order,
                       {table, value}, r, 1);
}

// The combo box's and the domain's rows into DATA. False after a failed
// statement (already handled).
bool ReadRelated(bool lists, bool domains, int n) {
  design::ResultArray r;
  if (lists) {
    const int rc = gVtColmaStmts().Exec("READ_LOV", "SELECT description, lov_table_name FROM qvd_libdef_lov_table "
                                             "WHERE lov_table_name = ?",
                                 {D("lov_table_name", n)}, r, 1);
    if (rc == 0) {
      colma_ms_SetBufferValue("DATA", kLists, "description", n, design::ResultColStr(r, "DESCRIPTION"));
      colma_ms_SetBufferValue("DATA", kLists, "lov_table_name", n, design::ResultColStr(r, "LOV_TABLE_NAME"));
    } else if (rc == 100) {
      design::gVsIoStatus = appservices::kIoNotFound;
    } else {
      gVtColmaStmts().Fail("READ_LOV");
      return false;
    }
  }
  if (domains) {
    std::string list = "description, domain_name";
    for (const std::string& c : DomainAttributes()) list += ", " + c;
    const int rc = gVtColmaStmts().Exec("READ_DOMAIN",
                                 "SELECT " + list + " FROM qvd_libdef_gl_fields WHERE domain_name = ?",
                                 {D("domain_name", n)}, r, 1);
    if (rc == 0) {
      for (const char* c : {"description", "domain_name"})
        colma_ms_SetBufferValue("DATA", kDomains, c, n, design::ResultColStr(r, platform::ToUpperAscii(c)));
      for (const std::string& c : DomainAttributes())
        colma_ms_SetBufferValue("DATA", kDomains, c, n, design::ResultColStr(r, platform::ToUpperAscii(c)));
      for (const std::string& c : DomainAttributes())
        colma_ms_SetBufferValue("DATA", kFields, c, n, colma_ms_GetBufferValue("DATA", kDomains, c, n));
    } else if (rc == 100) {
      colma_ms_SetBufferValue("DATA", kDomains, "description", n, "");
      design::gVsIoStatus = appservices::kIoNotFound;
    } else {
      gVtColmaStmts().Fail("READ_DOMAIN");
      return false;
    }
  }
  return true;
}

// Without the driver's identifier quotes (SQL Server) a name stands in a
// DDL statement as it is: there only a plain name, a letter or "_" followed
// by letters, digits and "_", may stand, so that no typed name changes the
// statement. Between quotes any name may (a quote inside it doubled).
bool MayStandInDdl(const std::string& name) {
  if (!platform::Trim(design::gVsIdentQuote).empty()) return true;
  auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
  if (name.empty() || !letter(name[0])) return false;
  for (char c : name)
    if (!letter(c) && !std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// A prototype step refused for a name that may not stand in its DDL.
int RefuseDdlName(const std::string& table, const std::string& column) {
  const std::string& name = MayStandInDdl(table) ? column : table;
  design::gVsRefusedValueText = "The name '" + name + "' may not stand in a statement without identifier quotes.";
  const int rc = gVtColmaStmts().Fail("DDL");
  design::gVsRefusedValueText.clear();
  return rc;
}

}  // namespace

int colma_mc_GetRecord(const std::string& read_mode, int n, const std::string& related) {
  design::gVsIoStatus = kIoSuccess;
  const bool into_curr = appservices::gVsReadIntoCurr == "Y";
  if (read_mode != "READ_RELATED") {
    design::ResultArray r;
    const int rc = ReadNavigation(read_mode, n, r);
    if (rc == 100) {
      design::gVsIoStatus = read_mode == "READ_MATCH" ? appservices::kIoNotFound : appservices::kIoEndOfFile;
    } else if (rc != 0) {
      return gVtColmaStmts().Fail(read_mode);
    } else {
      const std::string buffer = into_curr ? "CURR" : "DATA";
      bool no_usage = false;
      std::vector<std::string> values = BufferForm(r, no_usage);
      if (into_curr && !OverlayDomain(values)) return -1;
      const std::vector<std::string>& entries = ColumnRecord();
      for (std::size_t i = 0; i < values.size(); ++i) colma_ms_SetBufferValue(buffer, kFields, entries[i], n, values[i]);
      // The record as taken in has the usage "N" as well.
      if (!into_curr && no_usage) colma_ms_SetBufferValue("SAVE", kFields, "lov_code", n, "N");
    }
  }
  if (!into_curr) {
    const std::string status = design::gVsIoStatus;
    const bool all = read_mode != "READ_RELATED";
    if (!ReadRelated(all || related == kLists, all || related == kDomains, n)) return -1;
    if (all) design::gVsIoStatus = status;
  }
  return gVtColmaStmts().Commit(read_mode.empty() ? "READ_MATCH" : read_mode);
}

int colma_mc_SaveRecord(const std::string& mode, int n) {
  const std::string table = colma_ms_GetBufferValue("DATA", "tmp", "CurrTable", n);
  const std::string column = D("column_name", n);
  const std::vector<std::string>& entries = ColumnRecord();
  design::ResultArray r;
  design::gVsIoStatus = kIoSuccess;
  if (mode == "INSERT") {
    std::vector<Written> values;
    for (const std::string& c : entries) {
      std::string v = D(c, n);
      if (c == "table_name") v = table;
      if (c == "mod_date") v = StoredModDate(v);
      if (c == "start_pos") v = "9999";
      if (c == "start_pos_asc") v = "9999";
      values.push_back(c == "latest_update" ? appservices::TypedValue(design::LatestUpdateParameter()) : Param(c, v));
    }
    if (ExecWrite("INSERT",
                  "INSERT INTO qvd_libdef_fields (" + SelectList() + ") VALUES (" + design::Markers(entries.size()) +
                      ")",
                  values) != 0)
      return gVtColmaStmts().Fail("INSERT");
  } else {
    // The row is taken for this transaction and written only while it is
    // still the row that was read when the attributes were entered: a
    // change that another user made after the save's own check is not
    // overwritten.
    int rc = gVtColmaStmts().Exec("LOCK", "UPDATE qvd_libdef_fields SET column_name = column_name "
                                   "WHERE table_name = ? AND column_name = ?",
                           {table, column}, r);
    if (rc != 0 && rc != 100) return gVtColmaStmts().Fail("LOCK");
    rc = ReadMatch("RECHECK", table, column, r);
    if (rc != 0 && rc != 100) return gVtColmaStmts().Fail("RECHECK");
    bool same = rc == 0;
    if (same) {
      bool no_usage = false;
      std::vector<std::string> stored = BufferForm(r, no_usage);
      if (!OverlayDomain(stored)) return -1;
      for (std::size_t i = 0; i < stored.size() && same; ++i)
        same = CheckBoxState(entries[i], stored[i]) == S(entries[i], n);
    }
    if (!same) {
      design::ODBC_rollback();
      design::gVsIoStatus = appservices::kIoChanged;
      return 0;
    }
    static const char* const kUpdated[] = {
        "char_input",    "char_stored",  "col_name_long", "comment_text",  "data_type",      "decimals",
        "domain_name",   "justification", "mod_date",     "neg_pos",       "screen_label",   "storage_type",
        "upcase",        "access_test",  "def_value",     "deletion_test", "modify_code",    "error_message",
        "lov_code",      "lov_table_name", "target_table", "validation",   "handbook_text_1", "handbook_text_2",
        "handbook_text_3", "handbook_text_4", "handbook_text_5", "handbook_text_6", "handbook_text_7"};
    std::string set;
    std::vector<Written> values;
    for (const char* c : kUpdated) {
      set += (set.empty() ? "" : ", ") + std::string(c) + " = ?";
      const std::string v = D(c, n);
      values.push_back(Param(c, std::string(c) == "mod_date" ? StoredModDate(v) : v));
    }
    values.push_back(Param("table_name", table));
    values.push_back(Param("column_name", column));
    if (ExecWrite("UPDATE", "UPDATE qvd_libdef_fields SET " + set + " WHERE table_name = ? AND column_name = ?",
                  values) != 0)
      return gVtColmaStmts().Fail("UPDATE");
    std::string message, status = "Y";
    design::UpdateViewTabCol(table, column, "Y", message, status);
    if (status != "Y") {
      platform::forms::MsgBox(message, platform::forms::vbExclamation, design::gVsAppTitle);
      design::gVsIoStatus = appservices::kIoOdbcError;
      design::ODBC_rollback();
      return -1;
    }
  }
  bool prototype = true;
  if (mode != "INSERT" && S("char_input", n) != D("char_input", n)) prototype = colma_mc_UpdateFieldInput(n) == 0;
  if (prototype) colma_mc_AddColumn(mode, n);
  const std::string status = design::gVsIoStatus;
  // A renumbering that failed took the column's own write back with it.
  if (!design::dict_calcStartPositions(table)) return RenumberingFailed();
  if (gVtColmaStmts().Commit(mode) != 0) return -1;
  design::gVsIoStatus = status;
  dictionary_manager::dict_tviews().MarkOLEServerChanged(platform::ToUpperAscii(table));
  return 0;
}

int colma_mc_UpdateFieldInput(int n) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const int rc = design::ODBC_execSQLParams(
      gVtColmaStmts().Stmt("FIELD_INPUT"),
      "UPDATE qvd_screen_fldpan SET char_input = ? WHERE table_name = ? AND column_name = ?",
      {"", IntegerValue(D("char_input", n)), TextParam(D("table_name", n)), TextParam(D("column_name", n))}, r);
  if (rc != 0 && rc != 100) return gVtColmaStmts().Fail("FIELD_INPUT");
  return 0;
}

int colma_mc_AddColumn(const std::string& mode, int n) {
  const std::string table = appservices::gVsCurrTable;
  const std::string column = D("column_name", n);
  design::ResultArray r;
  int rc = gVtColmaStmts().Exec("PROTOTYPE", "SELECT table_name_long FROM qvd_libdef_relations WHERE table_name = ?",
                         {table}, r, 1);
  if (rc == 100) return gVtColmaStmts().Commit("PROTOTYPE");
  if (rc != 0) return gVtColmaStmts().Fail("PROTOTYPE");
  const design::TextArray longs = design::ResultColArr(r, "TABLE_NAME_LONG");
  const std::string table_long = longs.size() > 1 ? platform::Trim(longs[1]) : "";
  const std::string db_table = table_long.empty() ? platform::ToLowerAscii(table) : table_long;
  // A domain of blanks is none, as everywhere on the form.
  const std::string domain = D("domain_name", n);
  if (!platform::Trim(domain).empty()) {
    rc = gVtColmaStmts().Exec("PROTOTYPE", "SELECT domain_name FROM qvd_libdef_gl_fields WHERE domain_name = ?", {domain}, r,
                       1);
    if (rc == 100) return gVtColmaStmts().Commit("PROTOTYPE");
    if (rc != 0) return gVtColmaStmts().Fail("PROTOTYPE");
  }
  const std::string long_name = D("col_name_long", n);
  const std::string db_column = platform::Trim(long_name).empty() ? platform::ToLowerAscii(column) : long_name;
  const std::string type = design::dict_sqlTypeName(D("storage_type", n), D("char_stored", n), D("decimals", n));
  if (mode != "INSERT") {
    design::gVsIoStatus = kIoSuccess;
    if (D("storage_type", n) != S("storage_type", n) || D("char_stored", n) != S("char_stored", n)) {
      if (!MayStandInDdl(db_table) || !MayStandInDdl(db_column)) return RefuseDdlName(db_table, db_column);
      std::string name = column;
      if (design::dict_execTableDDL("ALTER", table, db_table, name, db_column, type, gVtColmaStmts().Stmt("DDL")) != 0)
        return gVtColmaStmts().Fail("DDL");
    }
    return 0;
  }
  if (!MayStandInDdl(db_table) || !MayStandInDdl(db_column)) return RefuseDdlName(db_table, db_column);
  if (design::gVsDdlCommitFirst == "Y" && gVtColmaStmts().Commit("DDL") != 0) return -1;
  design::gVsIoStatus = kIoSuccess;
  if (gVtColmaStmts().Exec("DDL",
                    "ALTER TABLE " + design::QuoteIdent(db_table) + " ADD " + design::QuoteIdent(db_column) + " " +
                        type,
                    {}, r) != 0)
    return gVtColmaStmts().Fail("DDL");
  return 0;
}

int colma_mc_ChkDel(int n, ColumnUse& use) {
  design::gVsIoStatus = appservices::kIoNotFound;
  use = ColumnUse{};
  const std::string table = D("table_name", n);
  const std::string column = D("column_name", n);
  design::ResultArray r;
  auto fail = [&] {
    use.allowed = "N";
    return gVtColmaStmts().Fail("CHKDEL");
  };
  int rc = gVtColmaStmts().Exec("CHKDEL", "SELECT table_type FROM qvd_libdef_relations WHERE table_name = ?", {table}, r, 1);
  if (rc == 100) {
    // A failed commit is a failed check: the answer is "N".
    if (gVtColmaStmts().Commit("CHKDEL") == 0) return 0;
    use.allowed = "N";
    return -1;
  }
  if (rc != 0) return fail();
  const std::string type = platform::Trim(design::ResultColStr(r, "TABLE_TYPE"));
  if (type == "V") {
    rc = gVtColmaStmts().Exec("CHKDEL", "SELECT key_part_1 FROM qvd_libdef_fields WHERE table_name = ? AND column_name = ?",
                       {table, column}, r, 1);
    if (rc != 0 && rc != 100) return fail();
    const std::string key = platform::Trim(design::ResultColStr(r, "KEY_PART_1"));
    if (rc == 0 && !key.empty() && key != "0") {
      use.allowed = "N";
      use.code = "QVD_LIBDEF_FIELDS";
    }
  }
  struct Check {
    std::string sql, code, module, panel, target;
    bool local;  // also for a local workspace table
    int values;  // how many times the column is bound after the table
  };
  std::string keys;
  for (int k = 1; k <= 9; ++k) keys += (k > 1 ? " OR key_column_" : "key_column_") + std::to_string(k) + " = ?";
  const Check checks[] = {
      {"SELECT module_name FROM qvd_screen_general WHERE table_name = ? AND select_column = ?", "QVD_SCREEN_GENERAL",
       "MODULE_NAME", "", "", false, 1},
      {"SELECT module_name FROM qvd_screen_fields WHERE table_name = ? AND column_name = ?", "QVD_SCREEN_FIELDS",
       "MODULE_NAME", "", "", true, 1},
      {"SELECT module_name, panel_name FROM qvd_screen_fldpan WHERE table_name = ? AND column_name = ?",
       "QVD_SCREEN_FLDPAN", "MODULE_NAME", "PANEL_NAME", "", true, 1},
      {"SELECT module_name FROM qvd_screen_formnames WHERE formula_table = ? AND formula_column = ?",
       "QVD_SCREEN_FORMNAMES", "MODULE_NAME", "", "", false, 1},
      {"SELECT s.module_name FROM qvd_screen_subparam s JOIN qvd_screen_general g ON g.module_name = s.module_name "
       "WHERE g.table_name = ? AND s.mod_field_name = ?",
       "QVD_SCREEN_SUBPARAM", "MODULE_NAME", "", "", false, 1},
      {"SELECT module_name FROM qvd_common_select WHERE table_name = ? AND column_name = ?", "QVD_COMMON_SELECT",
       "MODULE_NAME", "", "", false, 1},
      {"SELECT target_table FROM qvd_libdef_unitykeys WHERE source_table = ? AND (" + keys + ")",
       "QVD_LIBDEF_UNITYKEYS", "", "", "TARGET_TABLE", false, 9},
  };
  for (const Check& c : checks) {
    if (use.allowed != "Y") break;
    if (type == "L" && !c.local) continue;
    std::vector<std::string> args{table};
    for (int k = 0; k < c.values; ++k) args.push_back(column);
    rc = gVtColmaStmts().Exec("CHKDEL", c.sql + " ORDER BY 1", args, r, 1);
    if (rc == 100) continue;
    if (rc != 0) return fail();
    use.allowed = "N";
    use.code = c.code;
    if (!c.module.empty()) use.module = design::ResultColStr(r, c.module);
    if (!c.panel.empty()) use.panel = design::ResultColStr(r, c.panel);
    if (!c.target.empty()) use.target = design::ResultColStr(r, c.target);
  }
  if (use.allowed == "N" || type == "L") return 0;
  const std::string& w = design::gVsViewWord;
  rc = gVtColmaStmts().Exec("CHKDEL",
                     "SELECT " + w + "_name FROM qvd_libdef_" + w + "_cols WHERE table_name = ? AND column_name = ? "
                     "ORDER BY 1",
                     {table, column}, r, 1);
  if (rc == 100) return 0;
  if (rc != 0) return fail();
  use.allowed = "N";
  use.code = "QVD_LIBDEF_VIEW_COLS";
  use.target = design::ResultColStr(r, platform::ToUpperAscii(w) + "_NAME");
  return 0;
}

int colma_mc_DeleteRecord(int n) {
  design::gVsIoStatus = kIoSuccess;
  const std::string table = colma_ms_GetBufferValue("DATA", "tmp", "CurrTable", n);
  design::ResultArray r;
  if (gVtColmaStmts().Exec("DELETE", "DELETE FROM qvd_libdef_fields WHERE table_name = ? AND column_name = ?",
                    {table, D("column_name", n)}, r) != 0)
    return gVtColmaStmts().Fail("DELETE");
  colma_mc_DropColumn(n);
  const std::string status = design::gVsIoStatus;
  if (!design::dict_calcStartPositions(D("table_name", n))) return RenumberingFailed();
  if (gVtColmaStmts().Commit("DELETE") != 0) return -1;
  design::gVsIoStatus = status;
  dictionary_manager::dict_tviews().MarkOLEServerChanged(platform::ToUpperAscii(table));
  return 0;
}

int colma_mc_DropColumn(int n) {
  const std::string table = appservices::gVsCurrTable;
  design::ResultArray r;
  const int rc = gVtColmaStmts().Exec("DROP_LOOKUP", "SELECT table_name_long FROM qvd_libdef_relations WHERE table_name = ?",
                               {table}, r, 1);
  if (rc == 100) return gVtColmaStmts().Commit("DROP_LOOKUP");
  if (rc != 0) return gVtColmaStmts().Fail("DROP_LOOKUP");
  const std::string table_long = platform::Trim(design::ResultColStr(r, "TABLE_NAME_LONG"));
  const std::string db_table = table_long.empty() ? platform::ToLowerAscii(table) : table_long;
  const std::string column = D("column_name", n);
  const std::string long_name = D("col_name_long", n);
  const std::string db_column = platform::Trim(long_name).empty() ? platform::ToLowerAscii(column) : long_name;
  design::gVsIoStatus = kIoSuccess;
  std::string name = column;
  if (design::dict_execTableDDL("DROP", table, db_table, name, db_column, "", gVtColmaStmts().Stmt("DDL")) != 0)
    return gVtColmaStmts().Fail("DDL");
  return 0;
}

int colma_mc_ChkResWord(int /*n*/, const std::string& word, std::string& found) {
  found = "N";
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  if (gVtColmaStmts().Exec("RES_WORD", "SELECT reserved_word FROM qvd_system_res_words WHERE reserved_word = ?", {word}, r,
                    1) == 0)
    found = "Y";
  return gVtColmaStmts().Commit("RES_WORD");
}

}  // namespace columns
