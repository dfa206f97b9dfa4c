// The data module of the domain window: rows of qvd_libdef_gl_fields, the
// descriptions of their formats, and the dictionary columns that take over
// a changed domain.
#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/session.h"
#include "design/builder/dict_domains/dict_forms.h"
#include "design/builder/dict_domains/domain_forms.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/msgbox.h"

namespace dict_domains {

namespace {

using appservices::kIoSuccess;

constexpr const char* kFields = "qvd_libdef_gl_fields";
constexpr const char* kFormat = "qvd_libdef_gl_format";
constexpr const char* kOut = "tloc_domma_m";

appservices::DataModule& Module() {
  static appservices::DataModule module;
  return module;
}

std::string Data(const std::string& column, int n, const std::string& table = kFields) {
  return domma_ms_GetBufferValue("DATA", table, column, n);
}

// The description and picture of a format into two DATA entries: 0, 100
// none (both empty), else a failure.
int LookUpFormat(const std::string& code, int n, const std::string& table) {
  design::ResultArray r;
  const int rc = Module().Exec("FORMAT", "SELECT description, format_string, format_code FROM qvd_libdef_gl_format "
                                         "WHERE format_code = ?",
                               {code}, r, 1);
  if (rc != 0 && rc != 100) return rc;
  domma_ms_SetBufferValue("DATA", table, "description", n, rc == 0 ? design::ResultColStr(r, "DESCRIPTION") : "");
  domma_ms_SetBufferValue("DATA", table, "format_string", n, rc == 0 ? design::ResultColStr(r, "FORMAT_STRING") : "");
  if (rc == 0 && table == kFormat)
    domma_ms_SetBufferValue("DATA", kFormat, "format_code", n, design::ResultColStr(r, "FORMAT_CODE"));
  return rc;
}

bool Numbers(int n, const std::vector<const char*>& columns, std::vector<std::string>& out) {
  out.clear();
  for (const char* c : columns) {
    std::string number;
    if (!WholeNumber(Data(c, n), number)) return false;
    out.push_back(number);
  }
  return true;
}

DictRead Reader(int n) {
  DictRead read;
  read.module = &Module();
  read.table = kFields;
  read.columns = {"domain_name",   "description",    "format_code",    "data_type",   "char_input",
                  "decimals",      "neg_pos",        "storage_type",   "upcase",      "justification",
                  "char_stored",   "format_code_out", "dom_name_long", "unit_stored", "char_set_info",
                  "char_set_decf", "unit_stor_decf", "byte_char",      "byte_char_decf", "latest_update"};
  read.key = "domain_name";
  read.key_value = Data("domain_name", n);
  read.last = "zzzzzzzzzzzzzzz";
  read.set = [n](const std::string& buffer, const std::string& column, const std::string& value) {
    domma_ms_SetBufferValue(buffer, kFields, column, n, value);
    if (buffer == "DATA" && column == "format_code")
      domma_ms_SetBufferValue("DATA", kOut, "chkbox_fld", n, value == "###" ? "-1" : "0");
  };
  return read;
}


std::string Saved(const std::string& column, int n) { return domma_ms_GetBufferValue("SAVE", kFields, column, n); }

// The domain's name in the database: its long name as stored, else the
// domain name in lower case.
std::string DatabaseName(int n) {
  const std::string long_name = Data("dom_name_long", n);
  return platform::Trim(long_name).empty() ? platform::ToLowerAscii(Data("domain_name", n)) : long_name;
}

std::string DomainType(int n) {
  return design::dict_sqlTypeName(Data("storage_type", n), Data("char_stored", n), Data("decimals", n));
}

}  // namespace

int domma_mc_ChkCheckBoxFormat(int /*n*/) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const int rc = Module().Exec("CHECKBOX_FORMAT",
                               "SELECT format_code FROM qvd_libdef_gl_format WHERE format_code = ? "
                               "ORDER BY format_code ASC",
                               {"###"}, r, 1);
  if (rc == 100) design::gVsIoStatus = appservices::kIoNotFound;
  else if (rc != 0) return Module().Fail("CHECKBOX_FORMAT");
  return 0;
}

int domma_mc_InsertFormat(int /*n*/) {
  std::string now;
  design::dict_sqlNowLiteral(now, 1);
  design::ResultArray r;
  const int rc = Module().Exec(
      "INSERT_FORMAT",
      "INSERT INTO qvd_libdef_gl_format (format_code, description, format_string, def_value, error_message, "
      "char_format, format_dfm, text_field, line_wrap, nr_rows, latest_update) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, 0, ?)",
      {"###", "Format for CheckBoxes", "#", "N", "", "", "N", "N", now}, r);
  return rc == 0 ? 0 : Module().Fail("INSERT_FORMAT");
}

int domma_mc_ChkReservedWord(int /*n*/, const std::string& word, std::string& reserved) {
  reserved = "N";
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  // A failing look-up counts as "not reserved".
  if (Module().Exec("RESERVED_WORD", "SELECT reserved_word FROM qvd_system_res_words WHERE reserved_word = ?", {word},
                    r) == 0)
    reserved = "Y";
  return Module().Commit("RESERVED_WORD");
}

int domma_mc_UpdateColumns(int n) {
  design::gVsIoStatus = kIoSuccess;
  std::vector<std::string> numbers;
  if (!Numbers(n, {"char_input", "decimals", "char_stored"}, numbers)) {
    design::gVsIoStatus = "ODBC_UNEXPERROR";
    design::ODBC_rollback();
    return -1;
  }
  design::ResultArray r;
  int rc = Module().Exec("COLUMNS",
                         "UPDATE qvd_libdef_fields SET char_input = " + numbers[0] + ", data_type = ?, decimals = " +
                             numbers[1] + ", neg_pos = ?, storage_type = ?, char_stored = " + numbers[2] +
                             ", upcase = ?, justification = ? WHERE domain_name = ?",
                         {Data("data_type", n), Data("neg_pos", n), Data("storage_type", n), Data("upcase", n),
                          Data("justification", n), Data("domain_name", n)},
                         r);
  if (rc != 0 && rc != 100) return Module().Fail("COLUMNS");
  rc = Module().Exec("COLUMN_TABLES", "SELECT table_name FROM qvd_libdef_fields WHERE domain_name = ? ORDER BY table_name",
                     {Data("domain_name", n)}, r, 999);
  if (rc == 100) return Module().Commit("COLUMN_TABLES");
  if (rc != 0) return Module().Fail("COLUMN_TABLES");
  std::vector<std::string> tables;
  for (int row = 1; row <= r.UpperRow(); ++row) tables.push_back(platform::Trim(r.Str(1, row)));
  for (const std::string& t : tables) {
    // A renumbering that failed took the domain's column updates back.
    if (!design::dict_calcStartPositions(t)) {
      design::gVsIoStatus = "ODBC_UNEXPERROR";
      return -1;
    }
    dictionary_manager::dict_tviews().MarkOLEServerChanged(platform::ToUpperAscii(t));
  }
  return 0;
}

int domma_mc_AlterPrototypeColumns(int n) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  // Local work-field tables (type 'L') have no prototype table.
  int rc = Module().Exec("PROTOTYPE_COLUMNS",
                         "SELECT f.table_name, f.column_name, f.col_name_long FROM qvd_libdef_fields f "
                         "WHERE f.domain_name = ? AND EXISTS (SELECT 1 FROM qvd_libdef_relations t "
                         "WHERE t.table_name = f.table_name AND (t.table_type IS NULL OR t.table_type <> 'L')) "
                         "ORDER BY f.table_name",
                         {Data("domain_name", n)}, r, 999);
  if (rc == 100) return 0;
  if (rc != 0) return Module().Fail("PROTOTYPE_COLUMNS");
  struct Use {
    std::string table, column, long_name;
  };
  std::vector<Use> uses;
  for (int row = 1; row <= r.UpperRow(); ++row)
    uses.push_back({platform::Trim(r.Str(1, row)), platform::Trim(r.Str(2, row)), platform::Trim(r.Str(3, row))});
  const std::string type = DomainType(n);
  std::string previous, db_table;
  for (Use& u : uses) {
    if (u.table != previous) {
      design::ResultArray t;
      rc = Module().Exec("PROTOTYPE_TABLE", "SELECT table_name_long FROM qvd_libdef_relations WHERE table_name = ?",
                         {u.table}, t, 1);
      if (rc != 0 && rc != 100) return Module().Fail("PROTOTYPE_TABLE");
      const std::string table_long = rc == 0 ? platform::Trim(design::ResultColStr(t, "TABLE_NAME_LONG")) : "";
      db_table = table_long.empty() ? platform::ToLowerAscii(u.table) : table_long;
      previous = u.table;
    }
    const std::string db_column = u.long_name.empty() ? platform::ToLowerAscii(u.column) : u.long_name;
    if (design::dict_execTableDDL("ALTER", u.table, db_table, u.column, db_column, type, Module().Stmt("DDL")) != 0)
      return Module().Fail("DDL");
  }
  return 0;
}

int domma_mc_AlterDomain(const std::string& /*mode*/, int n) {
  design::gVsIoStatus = kIoSuccess;
  const std::string name = design::QuoteIdent(DatabaseName(n));
  design::ResultArray r;
  if (Module().Exec("DOMAIN_DDL", "ALTER DOMAIN " + name + " IS " + DomainType(n), {}, r) != 0) {
    // A database without domains, or without this one: the prototype
    // tables' columns follow a change of the storage instead.
    design::gVsIoStatus = kIoSuccess;
    if (Data("storage_type", n) != Saved("storage_type", n) || Data("char_stored", n) != Saved("char_stored", n))
      return domma_mc_AlterPrototypeColumns(n);
    return 0;
  }
  const std::string description = Data("description", n);
  if (!description.empty() &&
      Module().Exec("DOMAIN_COMMENT", "COMMENT ON DOMAIN " + name + " IS " + design::SqlLiteral(description), {}, r) != 0)
    return Module().Fail("DOMAIN_COMMENT");
  return 0;
}

int domma_mc_DropDomain(int n) {
  design::ResultArray r;
  if (Module().Exec("DOMAIN_DDL", "DROP DOMAIN " + design::QuoteIdent(DatabaseName(n)), {}, r) != 0)
    return Module().Fail("DOMAIN_DDL");
  return 0;
}

int domma_mc_GetRecord(const std::string& read_mode, int n, const std::string& related) {
  const bool into_curr = appservices::gVsReadIntoCurr == "Y";
  if (read_mode != "READ_RELATED") {
    if (ReadDictRecord(read_mode, Reader(n)) != 0) return -1;
  } else {
    design::gVsIoStatus = kIoSuccess;
  }
  if (into_curr) return 0;
  const std::string status = design::gVsIoStatus;
  const bool all = read_mode != "READ_RELATED";
  if (all || related == kFormat) {
    const int rc = LookUpFormat(Data("format_code", n), n, kFormat);
    if (rc != 0 && rc != 100) return Module().Fail("FORMAT");
    if (!all) design::gVsIoStatus = rc == 0 ? kIoSuccess : appservices::kIoNotFound;
  }
  if (all || related == "qvd_libdef_gl_format_out") {
    const int rc = LookUpFormat(Data("format_code_out", n), n, kOut);
    if (rc != 0 && rc != 100) return Module().Fail("FORMAT");
    if (!all) design::gVsIoStatus = rc == 0 ? kIoSuccess : appservices::kIoNotFound;
  }
  if (all) design::gVsIoStatus = status;
  return Module().Commit("FORMAT");
}

int domma_mc_SaveRecord(const std::string& form_mode, int n) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  // The whole-number columns go into the statement as numbers: only whole
  // numbers get that far.
  std::vector<std::string> numbers;
  if (!Numbers(n, {"char_input", "decimals", "char_stored", "byte_char", "byte_char_decf"}, numbers)) {
    design::gVsIoStatus = "ODBC_UNEXPERROR";
    return -1;
  }
  if (form_mode != "INSERT" && form_mode != "UPDATE") return Module().Commit("UPDATE");
  const std::string &input = numbers[0], &decimals = numbers[1], &stored = numbers[2];
  // A check-box domain has the check-box format as input and output
  // format, made when it is missing; one that stops being a check box
  // loses both.
  std::string format_code = Data("format_code", n), format_code_out = Data("format_code_out", n);
  const std::string check_box = Data("chkbox_fld", n, kOut);
  if (check_box == "-1") {
    format_code = format_code_out = "###";
    if (domma_mc_ChkCheckBoxFormat(n) == 0 && design::gVsIoStatus == appservices::kIoNotFound &&
        domma_mc_InsertFormat(n) != 0) {
      platform::forms::MsgBox("Call to InsertFormat failed\r\n" + appservices::WOLK_SrvErrorText(),
                              platform::forms::vbExclamation, design::gVsAppTitle);
      design::gVsIoStatus = "UNEXP_ERROR";
      return 0;
    }
  } else if (check_box == "0" && Saved("format_code", n) == "###") {
    format_code.clear();
    format_code_out.clear();
  }
  design::gVsIoStatus = kIoSuccess;
  if (form_mode == "INSERT") {
    std::string now;
    design::dict_sqlNowLiteral(now, 1);
    const int rc = Module().Exec(
        "INSERT",
        "INSERT INTO qvd_libdef_gl_fields (domain_name, description, format_code, data_type, char_input, decimals, "
        "neg_pos, storage_type, upcase, justification, char_stored, format_code_out, dom_name_long, unit_stored, "
        "char_set_info, char_set_decf, unit_stor_decf, byte_char, byte_char_decf, latest_update) VALUES (?, ?, ?, "
        "?, " + input + ", " + decimals + ", ?, ?, ?, ?, " + stored + ", ?, ?, ?, ?, ?, ?, " + numbers[3] + ", " +
            numbers[4] + ", ?)",
        {Data("domain_name", n), Data("description", n), format_code, Data("data_type", n), Data("neg_pos", n),
         Data("storage_type", n), Data("upcase", n), Data("justification", n), format_code_out,
         Data("dom_name_long", n), Data("unit_stored", n), Data("char_set_info", n), Data("char_set_decf", n),
         Data("unit_stor_decf", n), now},
        r);
    if (rc != 0) return Module().Fail("INSERT");
  } else {
    // SAVE holds upcase as the window shows it, "-1" or "0".
    const int same = StillAsRead(
        Reader(n), [n](const std::string& c) { return Saved(c, n); },
        [](const std::string& column, const std::string& stored_value) {
          if (column != "upcase" || (stored_value != "Y" && stored_value != "N")) return stored_value;
          return std::string(stored_value == "Y" ? "-1" : "0");
        });
    if (same != 0) return same < 0 ? -1 : 0;
    const int rc = Module().Exec(
        "UPDATE",
        "UPDATE qvd_libdef_gl_fields SET char_input = " + input + ", char_stored = " + stored +
            ", data_type = ?, decimals = " + decimals +
            ", description = ?, dom_name_long = ?, justification = ?, neg_pos = ?, storage_type = ?, upcase = ?, "
            "format_code = ?, format_code_out = ? WHERE domain_name = ?",
        {Data("data_type", n), Data("description", n), Data("dom_name_long", n), Data("justification", n),
         Data("neg_pos", n), Data("storage_type", n), Data("upcase", n), format_code, format_code_out,
         Data("domain_name", n)},
        r);
    if (rc != 0 && rc != 100) return Module().Fail("UPDATE");
    // The dictionary columns of the domain take over its attributes; the
    // database domain, or the prototype columns, its storage.
    if (domma_mc_UpdateColumns(n) != 0 || domma_mc_AlterDomain(form_mode, n) != 0) return -1;
  }
  return Module().Commit(form_mode);
}

int domma_mc_DeleteRecord(int n) {
  // Refused where the database has no domains, or not this one.
  domma_mc_DropDomain(n);
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const int rc = Module().Exec("DELETE", "DELETE FROM qvd_libdef_gl_fields WHERE domain_name = ?",
                               {Data("domain_name", n)}, r);
  if (rc != 0 && rc != 100) return Module().Fail("DELETE");
  return Module().Commit("DELETE");
}

int domma_mc_ChkDel(int n, std::string& table, std::string& table_name, std::string& column_name,
                    std::string& allowed) {
  design::gVsIoStatus = appservices::kIoNotFound;
  table = table_name = column_name = " ";
  allowed = "Y";
  design::ResultArray r;
  const int rc = Module().Exec("WHERE_USED",
                               "SELECT table_name, column_name FROM qvd_libdef_fields WHERE domain_name = ?",
                               {Data("domain_name", n)}, r, 1);
  if (rc != 0 && rc != 100) {
    allowed = "N";
    return Module().Fail("WHERE_USED");
  }
  if (rc == 0) {
    allowed = "N";
    table = "QVD_LIBDEF_FIELDS";
    table_name = platform::Trim(design::ResultColStr(r, "TABLE_NAME"));
    column_name = platform::Trim(design::ResultColStr(r, "COLUMN_NAME"));
  }
  return 0;
}

}  // namespace dict_domains
