// The data module of the command button form: qvd_screen_functions rows of
// the current design module, and the button flags of its form fields.
#include "design/builder/appservices/app_state.h"
#include "design/builder/module_parts/command_button.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/session_state.h"
#include "design/dbaccess/text_services.h"
#include "platform/base/text.h"

namespace module_parts {

namespace {

using appservices::kIoSuccess;

constexpr const char* kFunctions = "qvd_screen_functions";
constexpr const char* kSelectAll =
    "SELECT module_name, prog_func_nr, function_text, activate_code, validation_code, module_or_panel, "
    "description, function_type, latest_update FROM qvd_screen_functions";
const char* const kReadColumns[] = {"MODULE_NAME",   "PROG_FUNC_NR", "FUNCTION_TEXT",
                                    "ACTIVATE_CODE", "VALIDATION_CODE", "MODULE_OR_PANEL",
                                    "DESCRIPTION",   "FUNCTION_TYPE", "LATEST_UPDATE"};

appservices::DataModule& Module() {
  static appservices::DataModule module;
  return module;
}

std::string Data(const std::string& table, const std::string& column, int n) {
  return cmdma_ms_GetBufferValue("DATA", table, column, n);
}

std::string DateOf(const std::string& stamp) {
  std::string out = stamp;
  design::WOLK_ConvertDate(stamp, "yyyy-mm-dd hh:nn:ss.tt", out, "yyyy-mm-dd");
  return out;
}

// Reads the button of DATA's number: 0 found, 100 none, else a failure.
int ReadButton(const std::string& kind, const std::string& read_mode, int n, design::ResultArray& r) {
  appservices::ReadModeRule rule;
  appservices::ReadModeCondition(read_mode, rule);
  const std::string key = rule.fixed_value ? rule.value : Data(kFunctions, "prog_func_nr", n);
  const std::string order = rule.descending ? " DESC" : "";
  return Module().Exec(kind,
                       std::string(kSelectAll) + " WHERE module_name = ? AND prog_func_nr " + rule.op +
                           " ? ORDER BY module_name" + order + ", prog_func_nr" + order,
                       {appservices::gVsCurrModule, key}, r, 1);
}

// The stored row in the form in which the buffers hold it after a read:
// validation_code "-1" or "0", latest_update a date.
std::vector<std::string> BufferForm(const design::ResultArray& r) {
  std::vector<std::string> values;
  for (const char* c : kReadColumns) values.push_back(design::ResultColStr(r, c));
  values[8] = DateOf(values[8]);
  return values;
}

int LookUpBuildingBlock(int n) {
  design::ResultArray r;
  const int rc = Module().Exec("BUILD_BLOCK", "SELECT module_name, build_block FROM qvd_screen_general WHERE "
                               "module_name = ?",
                               {Data(kFunctions, "module_or_panel", n)}, r, 1);
  if (rc == 0) {
    cmdma_ms_SetBufferValue("DATA", "qvd_screen_general", "module_name", n, design::ResultColStr(r, "MODULE_NAME"));
    cmdma_ms_SetBufferValue("DATA", "qvd_screen_general", "build_block", n, design::ResultColStr(r, "BUILD_BLOCK"));
  } else if (rc == 100) {
    cmdma_ms_SetBufferValue("DATA", "qvd_screen_general", "build_block", n, "");
  }
  return rc;
}

int LookUpConnection(int n) {
  design::ResultArray r;
  const int rc = Module().Exec("CONNECTION", "SELECT module_to_call, comment_text FROM qvd_screen_extsub WHERE "
                               "module_name = ? AND module_to_call = ?",
                               {appservices::gVsCurrModule, Data(kFunctions, "module_or_panel", n)}, r, 1);
  if (rc == 0) {
    const std::string comment = design::ResultColStr(r, "COMMENT_TEXT");
    cmdma_ms_SetBufferValue("DATA", "qvd_screen_extsub", "comment_text", n, comment);
    const auto& states = cmdma_ms().mVtFormState;
    if (n >= 0 && n < static_cast<int>(states.size()) && states[static_cast<std::size_t>(n)].FormMode == "INSERT") {
      cmdma_ms_SetBufferValue("DATA", kFunctions, "description", n, comment);
      cmdma_ms_SetBufferValue("VALID", kFunctions, "description", n, "Y");
    }
  }
  return rc;
}

}  // namespace

int cmdma_mc_GetRecord(const std::string& read_mode, int n, const std::string& related) {
  design::gVsIoStatus = kIoSuccess;
  const bool into_curr = appservices::gVsReadIntoCurr == "Y";
  if (read_mode != "READ_RELATED") {
    appservices::ReadModeRule rule;
    if (!appservices::ReadModeCondition(read_mode, rule)) return 0;
    design::ResultArray r;
    const int rc = ReadButton(read_mode, read_mode, n, r);
    if (rc == 100) {
      design::gVsIoStatus = read_mode == "READ_MATCH" ? appservices::kIoNotFound : appservices::kIoEndOfFile;
    } else if (rc != 0) {
      return Module().Fail(read_mode);
    } else {
      const std::string buffer = into_curr ? "CURR" : "DATA";
      const std::vector<std::string> values = BufferForm(r);
      for (std::size_t i = 0; i < values.size(); ++i)
        cmdma_ms_SetBufferValue(buffer, kFunctions, platform::ToLowerAscii(kReadColumns[i]), n, values[i]);
    }
  }
  if (!into_curr) {
    if (read_mode == "READ_RELATED") {
      int rc = 0;
      if (related == "qvd_screen_general") {
        rc = LookUpBuildingBlock(n);
        if (rc != 0 && rc != 100) return Module().Fail("BUILD_BLOCK");
      } else if (related == "qvd_screen_extsub") {
        rc = LookUpConnection(n);
        if (rc != 0 && rc != 100) return Module().Fail("CONNECTION");
      }
      if (rc == 100) design::gVsIoStatus = appservices::kIoNotFound;
    } else {
      int rc = LookUpBuildingBlock(n);
      if (rc != 0 && rc != 100) return Module().Fail("BUILD_BLOCK");
      rc = LookUpConnection(n);
      if (rc != 0 && rc != 100) return Module().Fail("CONNECTION");
    }
  }
  return Module().Commit(read_mode.empty() ? "READ_MATCH" : read_mode);
}

int cmdma_mc_SaveRecord(const std::string& form_mode, int n) {
  const std::string module = appservices::gVsCurrModule;
  const std::string number = Data(kFunctions, "prog_func_nr", n);
  const std::string text = Data(kFunctions, "function_text", n);
  const std::string activate = Data(kFunctions, "activate_code", n);
  const std::string validation = Data(kFunctions, "validation_code", n);
  const std::string target = Data(kFunctions, "module_or_panel", n);
  const std::string description = Data(kFunctions, "description", n);
  const std::string type = Data(kFunctions, "function_type", n);
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  if (form_mode == "INSERT") {
    std::string now;
    design::dict_sqlNowLiteral(now, 1);
    const int rc = Module().Exec("INSERT",
                                 "INSERT INTO qvd_screen_functions (module_name, prog_func_nr, function_text, "
                                 "activate_code, validation_code, module_or_panel, description, function_type, "
                                 "latest_update) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                 {module, number, text, activate, validation, target, description, type, now}, r);
    if (rc != 0) return Module().Fail("INSERT");
    if (cmdma_mc_SetFldpanFuncFlag("INSERT", n) != 0) return -1;
  } else if (form_mode == "UPDATE") {
    // The row is taken for this transaction first, and written only when it
    // is still the row that was read when the attributes were entered.
    int rc = Module().Exec("LOCK",
                           "UPDATE qvd_screen_functions SET prog_func_nr = prog_func_nr WHERE module_name = ? AND "
                           "prog_func_nr = ?",
                           {module, number}, r);
    if (rc != 0 && rc != 100) return Module().Fail("LOCK");
    rc = ReadButton("RECHECK", "READ_MATCH", n, r);
    if (rc != 0 && rc != 100) return Module().Fail("RECHECK");
    bool same = rc == 0;
    if (same) {
      const std::vector<std::string> stored = BufferForm(r);
      for (std::size_t i = 0; i < stored.size() && same; ++i) {
        std::string column = platform::ToLowerAscii(kReadColumns[i]);
        std::string stored_value = stored[i];
        if (column == "validation_code") stored_value = stored_value == "Y" ? "-1" : "0";
        same = stored_value == cmdma_ms_GetBufferValue("SAVE", kFunctions, column, n);
      }
    }
    if (!same) {
      design::ODBC_rollback();
      design::gVsIoStatus = appservices::kIoChanged;
      return 0;
    }
    rc = Module().Exec("UPDATE",
                       "UPDATE qvd_screen_functions SET activate_code = ?, description = ?, function_text = ?, "
                       "module_or_panel = ?, validation_code = ? WHERE module_name = ? AND prog_func_nr = ?",
                       {activate, description, text, target, validation, module, number}, r);
    if (rc != 0 && rc != 100) return Module().Fail("UPDATE");
  }
  if (Module().Commit(form_mode) != 0) return -1;
  appservices::bldrMarkForCodeGen(module);
  return 0;
}

int cmdma_mc_DeleteRecord(int n) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const int rc = Module().Exec("DELETE", "DELETE FROM qvd_screen_functions WHERE module_name = ? AND prog_func_nr = ?",
                               {appservices::gVsCurrModule, Data(kFunctions, "prog_func_nr", n)}, r);
  if (rc != 0 && rc != 100) return Module().Fail("DELETE");
  if (cmdma_mc_SetFldpanFuncFlag("DELETE", n) != 0) return -1;
  return Module().Commit("DELETE");
}

int cmdma_mc_SetFldpanFuncFlag(const std::string& mode, int n) {
  design::gVsIoStatus = kIoSuccess;
  const std::string number = Data(kFunctions, "prog_func_nr", n);
  // Only the eight column names can enter the statement.
  if (number.size() != 1 || number[0] < '1' || number[0] > '8') return 0;
  design::ResultArray r;
  const std::string kind = "FLDPAN_FLAG_" + number;
  const int rc = Module().Exec(kind,
                               "UPDATE qvd_screen_fldpan SET prog_func_" + number +
                                   " = ? WHERE module_name = ? AND panel_name LIKE ?",
                               {mode == "INSERT" ? "Y" : "N", appservices::gVsCurrModule, "WOLK_PC_DBOX_%"}, r);
  if (rc != 0 && rc != 100) return Module().Fail(kind);
  return 0;
}

}  // namespace module_parts
