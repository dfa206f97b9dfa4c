// The data module of the format window: rows of qvd_libdef_gl_format.
#include "design/builder/appservices/data_module.h"
#include "design/builder/dict_domains/dict_forms.h"
#include "design/builder/dict_domains/format_form.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/session_state.h"
#include "design/dbaccess/text_services.h"
#include "platform/base/text.h"

namespace dict_domains {

namespace {

using appservices::kIoSuccess;

constexpr const char* kFormat = "qvd_libdef_gl_format";
const char* const kColumns[] = {"format_code", "description", "format_string", "def_value",
                                "error_message", "char_format", "format_dfm", "text_field",
                                "line_wrap",     "nr_rows",     "latest_update"};

appservices::DataModule& Module() {
  static appservices::DataModule module;
  return module;
}

std::string Data(const std::string& column, int n) { return fmtma_ms_GetBufferValue("DATA", kFormat, column, n); }

}  // namespace

static DictRead Reader(int n) {
  DictRead read;
  read.module = &Module();
  read.table = kFormat;
  read.columns.assign(std::begin(kColumns), std::end(kColumns));
  read.key = "format_code";
  read.key_value = Data("format_code", n);
  read.last = "zzz";
  read.set = [n](const std::string& buffer, const std::string& column, const std::string& value) {
    fmtma_ms_SetBufferValue(buffer, kFormat, column, n, value);
  };
  return read;
}

int fmtma_mc_GetRecord(const std::string& read_mode, int n, const std::string& /*related*/) {
  return ReadDictRecord(read_mode, Reader(n));
}

int fmtma_mc_SaveRecord(const std::string& form_mode, int n) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  if (form_mode == "INSERT") {
    // The two numbers go into the statement as numbers: only whole numbers
    // get that far.
    std::string char_format, nr_rows;
    if (!WholeNumber(Data("char_format", n), char_format) || !WholeNumber(Data("nr_rows", n), nr_rows)) {
      design::gVsIoStatus = "ODBC_UNEXPERROR";
      return -1;
    }
    std::string now;
    design::dict_sqlNowLiteral(now, 1);
    const int rc = Module().Exec(
        "INSERT",
        "INSERT INTO qvd_libdef_gl_format (format_code, description, format_string, def_value, error_message, "
        "char_format, format_dfm, text_field, line_wrap, nr_rows, latest_update) VALUES (?, ?, ?, ?, ?, " +
            char_format + ", ?, ?, ?, " + nr_rows + ", ?)",
        {Data("format_code", n), Data("description", n), Data("format_string", n), Data("def_value", n),
         Data("error_message", n), Data("format_dfm", n), Data("text_field", n), Data("line_wrap", n), now},
        r);
    if (rc != 0) return Module().Fail("INSERT");
  } else if (form_mode == "UPDATE") {
    const int same = StillAsRead(Reader(n), [n](const std::string& c) {
      return fmtma_ms_GetBufferValue("SAVE", kFormat, c, n);
    });
    if (same != 0) return same < 0 ? -1 : 0;
    const int rc = Module().Exec("UPDATE",
                                 "UPDATE qvd_libdef_gl_format SET def_value = ?, description = ?, error_message = ?, "
                                 "format_string = ? WHERE format_code = ?",
                                 {Data("def_value", n), Data("description", n), Data("error_message", n),
                                  Data("format_string", n), Data("format_code", n)},
                                 r);
    if (rc != 0 && rc != 100) return Module().Fail("UPDATE");
  }
  return Module().Commit(form_mode.empty() ? "UPDATE" : form_mode);
}

int fmtma_mc_DeleteRecord(int n) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const int rc =
      Module().Exec("DELETE", "DELETE FROM qvd_libdef_gl_format WHERE format_code = ?", {Data("format_code", n)}, r);
  if (rc != 0 && rc != 100) return Module().Fail("DELETE");
  return Module().Commit("DELETE");
}

int fmtma_mc_ChkDel(int n, std::string& domain, std::string& allowed) {
  domain = " ";
  allowed = "Y";
  // A format that a domain uses as its input or its output format stays.
  const std::string code = Data("format_code", n);
  design::ResultArray r;
  const int rc = Module().Exec("WHERE_USED",
                               "SELECT domain_name FROM qvd_libdef_gl_fields WHERE format_code = ? OR "
                               "format_code_out = ? ORDER BY domain_name ASC",
                               {code, code}, r, 1);
  if (rc != 0 && rc != 100) return Module().Fail("WHERE_USED");
  if (rc == 0) {
    domain = platform::Trim(design::ResultColStr(r, "DOMAIN_NAME"));
    allowed = "N";
  }
  return Module().Commit("WHERE_USED");
}

}  // namespace dict_domains
