// The data module of the domain window: rows of qvd_libdef_gl_fields, the
// descriptions of their formats, and the dictionary columns that take over
// a changed domain.
#include "design/builder/appservices/data_module.h"
#include "design/builder/dict_domains/dict_forms.h"
#include "design/builder/dict_domains/domain_forms.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"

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

}  // namespace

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
  const std::string &input = numbers[0], &decimals = numbers[1], &stored = numbers[2];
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
        {Data("domain_name", n), Data("description", n), Data("format_code", n), Data("data_type", n),
         Data("neg_pos", n), Data("storage_type", n), Data("upcase", n), Data("justification", n),
         Data("format_code_out", n), Data("dom_name_long", n), Data("unit_stored", n), Data("char_set_info", n),
         Data("char_set_decf", n), Data("unit_stor_decf", n), now},
        r);
    if (rc != 0) return Module().Fail("INSERT");
  } else if (form_mode == "UPDATE") {
    // SAVE holds upcase as the window shows it, "-1" or "0".
    const int same = StillAsRead(
        Reader(n), [n](const std::string& c) { return domma_ms_GetBufferValue("SAVE", kFields, c, n); },
        [](const std::string& column, const std::string& stored) {
          if (column != "upcase" || (stored != "Y" && stored != "N")) return stored;
          return std::string(stored == "Y" ? "-1" : "0");
        });
    if (same != 0) return same < 0 ? -1 : 0;
    int rc = Module().Exec(
        "UPDATE",
        "UPDATE qvd_libdef_gl_fields SET char_input = " + input + ", char_stored = " + stored +
            ", data_type = ?, decimals = " + decimals +
            ", description = ?, dom_name_long = ?, justification = ?, neg_pos = ?, storage_type = ?, upcase = ?, "
            "format_code = ?, format_code_out = ? WHERE domain_name = ?",
        {Data("data_type", n), Data("description", n), Data("dom_name_long", n), Data("justification", n),
         Data("neg_pos", n), Data("storage_type", n), Data("upcase", n), Data("format_code", n),
         Data("format_code_out", n), Data("domain_name", n)},
        r);
    if (rc != 0 && rc != 100) return Module().Fail("UPDATE");
    // The dictionary columns of the domain take over its attributes.
    rc = Module().Exec("COLUMNS",
                       "UPDATE qvd_libdef_fields SET char_input = " + input + ", data_type = ?, decimals = " +
                           decimals + ", neg_pos = ?, storage_type = ?, char_stored = " + stored +
                           ", upcase = ?, justification = ? WHERE domain_name = ?",
                       {Data("data_type", n), Data("neg_pos", n), Data("storage_type", n), Data("upcase", n),
                        Data("justification", n), Data("domain_name", n)},
                       r);
    if (rc != 0 && rc != 100) return Module().Fail("COLUMNS");
    rc = Module().Exec("COLUMN_TABLES",
                       "SELECT DISTINCT table_name FROM qvd_libdef_fields WHERE domain_name = ? ORDER BY table_name",
                       {Data("domain_name", n)}, r, 999);
    if (rc != 0 && rc != 100) return Module().Fail("COLUMN_TABLES");
    std::vector<std::string> tables;
    if (rc == 0)
      for (int row = 1; row <= r.UpperRow(); ++row) tables.push_back(platform::Trim(r.Str(1, row)));
    for (const std::string& t : tables) design::dict_calcStartPositions(t);
  }
  return Module().Commit(form_mode.empty() ? "UPDATE" : form_mode);
}

int domma_mc_DeleteRecord(int n) {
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
