// The data module of the connection form: qvd_screen_extsub rows of the
// current design module with the called module's building block and
// description, the comment update and the dependency check before a delete.
#include "design/builder/appservices/app_state.h"
#include "design/builder/connections/connection.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "design/dbaccess/text_services.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace connections {

namespace {

using appservices::kIoSuccess;

constexpr const char* kExtsub = "qvd_screen_extsub";
constexpr const char* kGeneral = "qvd_screen_general";
const char* const kReadColumns[] = {"MODULE_NAME", "MODULE_TO_CALL", "AFTER_UPDATE",
                                    "COMMENT_TEXT", "ACT_TYPE",       "LATEST_UPDATE"};

appservices::DataModule& Module() {
  static appservices::DataModule module;
  return module;
}

std::string Data(const std::string& table, const std::string& column, int n) {
  return conma_ms_GetBufferValue("DATA", table, column, n);
}

bool Failed(int rc) { return rc != 0 && rc != 100; }

}  // namespace

int conma_mc_GetRecord(const std::string& read_mode, int n, const std::string& /*related*/) {
  const bool into_curr = appservices::gVsReadIntoCurr == "Y";
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const int rc = Module().ReadPart(read_mode,
                                   "module_name, module_to_call, after_update, comment_text, act_type, latest_update",
                                   kExtsub, "module_to_call", appservices::gVsCurrModule,
                                   Data(kExtsub, "module_to_call", n), "zzzzzzzzzzzzzzz", r);
  if (rc == -2) return Module().Commit("READ_MATCH");
  if (rc == 100) {
    design::gVsIoStatus = read_mode == "READ_MATCH" ? appservices::kIoNotFound : appservices::kIoEndOfFile;
  } else if (rc != 0) {
    return Module().Fail(read_mode);
  } else {
    const std::string buffer = into_curr ? "CURR" : "DATA";
    for (const char* c : kReadColumns)
      conma_ms_SetBufferValue(buffer, kExtsub, platform::ToLowerAscii(c), n, design::ResultColStr(r, c));
    std::string date = design::ResultColStr(r, "LATEST_UPDATE"), out = date;
    design::WOLK_ConvertDate(date, "yyyy-mm-dd hh:nn:ss.tt", out, "yyyy-mm-dd");
    conma_ms_SetBufferValue(buffer, kExtsub, "latest_update", n, out);
  }
  if (!into_curr) {
    // The called module, whether or not the connection was found.
    design::ResultArray g;
    const int grc = Module().Exec("CALLED", "SELECT build_block, description, module_name FROM qvd_screen_general "
                                            "WHERE module_name = ?",
                                  {Data(kExtsub, "module_to_call", n)}, g, 1);
    if (Failed(grc)) return Module().Fail("CALLED");
    // A called module without a module record shows nothing of an earlier one.
    for (const char* c : {"BUILD_BLOCK", "DESCRIPTION", "MODULE_NAME"})
      conma_ms_SetBufferValue("DATA", kGeneral, platform::ToLowerAscii(c), n,
                              grc == 0 ? design::ResultColStr(g, c) : "");
  }
  return Module().Commit(read_mode);
}

int conma_mc_SaveRecord(const std::string& mode, int n) {
  design::gVsIoStatus = kIoSuccess;
  if (mode != "UPDATE") return 0;
  const std::string calling = Data("tmp", "module_name", n);
  const std::string called = Data(kExtsub, "module_to_call", n);
  design::ResultArray r;
  if (Failed(Module().Exec("UPDATE",
                           "UPDATE qvd_screen_extsub SET comment_text = ? WHERE module_name = ? AND module_to_call = ?",
                           {Data(kExtsub, "comment_text", n), calling, called}, r)))
    return Module().Fail("UPDATE");
  if (Module().Commit("UPDATE") != 0) return -1;
  appservices::bldrMarkForCodeGen(calling);
  appservices::bldrMarkForCodeGen(called);
  return 0;
}

int conma_mc_DeleteRecord(int n) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  if (Failed(Module().Exec("DELETE", "DELETE FROM qvd_screen_extsub WHERE module_name = ? AND module_to_call = ?",
                           {Data(kExtsub, "module_name", n), Data(kExtsub, "module_to_call", n)}, r)))
    return Module().Fail("DELETE");
  return Module().Commit("DELETE");
}

int conma_mc_ChkChilds(int n) {
  design::gVsIoStatus = appservices::kIoNotFound;
  const std::string calling = appservices::gVsCurrModule;
  const std::string called = Data(kExtsub, "module_to_call", n);
  struct Check {
    const char* sql;
    const char* reason;
  };
  const Check checks[] = {
      {"SELECT sending_column FROM qvd_screen_deli_data WHERE calling_module = ? AND called_module = ?",
       "Delivering Data is defined for the current Connection."},
      {"SELECT sending_column FROM qvd_screen_retu_data WHERE calling_module = ? AND called_module = ?",
       "Returning Data is defined for the current Connection."},
      {"SELECT prog_func_nr FROM qvd_screen_functions WHERE module_name = ? AND module_or_panel = ?",
       "Command Button is defined for the current Connection."},
  };
  for (const Check& c : checks) {
    design::ResultArray r;
    const int rc = Module().Exec("CHILDS", c.sql, {calling, called}, r, 1);
    if (Failed(rc)) return Module().Fail("CHILDS");
    if (rc == 100) continue;
    if (Module().Commit("CHILDS") != 0) return -1;
    design::gVsIoStatus = kIoSuccess;
    platform::forms::Beep();
    platform::forms::MsgBox(std::string("Delete not allowed.\n\n") + c.reason, platform::forms::vbExclamation,
                            design::gVsAppTitle);
    return 0;
  }
  return Module().Commit("CHILDS");
}

int conma_mo_ReadGeneral(int n) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const int rc = Module().Exec("GENERAL",
                               "SELECT pc_modal FROM qvd_screen_general WHERE module_name = ? ORDER BY module_name",
                               {appservices::gVsCurrModule}, r, 1);
  if (Failed(rc)) return Module().Fail("GENERAL");
  if (rc == 100) {
    design::gVsIoStatus = appservices::kIoNotFound;
  } else {
    conma_ms_SetBufferValue("DATA", kGeneral, "pc_modal", n, design::ResultColStr(r, "PC_MODAL"));
  }
  return Module().Commit("GENERAL");
}

int conma_mc_FindConnection(const std::string& from, const std::string& to) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const int rc = Module().Exec("FIND_CONN",
                               "SELECT module_name FROM qvd_screen_extsub WHERE module_name = ? AND module_to_call = ?",
                               {platform::ToUpperAscii(from), platform::ToUpperAscii(to)}, r, 1);
  if (Failed(rc)) return Module().Fail("FIND_CONN");
  design::ODBC_rollback();
  return rc == 0 && r.UpperRow() >= 1 ? 0 : 100;
}

int conma_mc_InsertConnection(const std::string& calling, const std::string& called) {
  design::gVsIoStatus = kIoSuccess;
  std::string now;
  design::dict_sqlNowLiteral(now, 1);
  design::ResultArray r;
  if (Failed(Module().Exec("INSERT_CONN",
                           "INSERT INTO qvd_screen_extsub (module_name, module_to_call, after_update, comment_text, "
                           "act_type, latest_update) VALUES (?, ?, '0', ' ', ' ', ?)",
                           {platform::ToUpperAscii(calling), platform::ToUpperAscii(called), now}, r)))
    return Module().Fail("INSERT_CONN");
  return Module().Commit("INSERT_CONN");
}

int conma_mc_InsertButton(const std::string& calling, const std::string& number, const std::string& caption,
                          const std::string& called, const std::string& scope, const std::vector<std::string>& flags) {
  design::gVsIoStatus = kIoSuccess;
  const int nr = number.size() == 1 && number[0] >= '1' && number[0] <= '8' ? number[0] - '0' : 0;
  if (nr == 0) return Module().Fail("INSERT_BUTTON");
  std::string now;
  design::dict_sqlNowLiteral(now, 1);
  const std::string module = platform::ToUpperAscii(calling);
  design::ResultArray r;
  if (Failed(Module().Exec("INSERT_BUTTON",
                           "INSERT INTO qvd_screen_functions (module_name, prog_func_nr, function_text, "
                           "activate_code, validation_code, module_or_panel, description, function_type, "
                           "latest_update) VALUES (?, ?, ?, ' ', 'N', ?, ' ', ' ', ?)",
                           {module, number, caption, platform::ToUpperAscii(called), now}, r)))
    return Module().Fail("INSERT_BUTTON");
  // The column is one of eight fixed names; every value is a parameter.
  std::string sql = "UPDATE qvd_screen_fldpan SET prog_func_" + std::to_string(nr) + " = 'Y' WHERE module_name = ?";
  std::vector<std::string> values{module};
  if (scope == "ALL") {
    sql += " AND panel_name LIKE 'WOLK_PC_DBOX_%'";
  } else if (scope == "KEY") {
    sql += " AND field_type = 'K' AND panel_name = 'WOLK_PC_DBOX_BP'";
  } else {
    sql += " AND field_type <> 'K'";
    std::string panels;
    for (std::size_t i = 0; i < flags.size() && i < 9; ++i) {
      if (flags[i] != "Y") continue;
      panels += std::string(panels.empty() ? "" : " OR ") + "panel_name = ?";
      values.push_back(i == 0 ? "WOLK_PC_DBOX_BP" : "WOLK_PC_DBOX_E" + std::to_string(i));
    }
    if (!panels.empty()) sql += " AND (" + panels + ")";
  }
  if (Failed(Module().Exec("BUTTON_FIELDS", sql, values, r))) return Module().Fail("BUTTON_FIELDS");
  return Module().Commit("BUTTON_FIELDS");
}

}  // namespace connections
