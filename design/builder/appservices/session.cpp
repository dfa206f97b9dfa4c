#include "design/builder/appservices/session.h"

#include "design/builder/appservices/app_state.h"
#include "design/dbaccess/odbc_lib.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace appservices {

namespace {

design::StatementDescriptor g_exec_stmt;
int g_last_logout_msg = 0;

}  // namespace

int WOLK_OdbcLogin(const std::string& node, std::string& user, std::string& password) {
  gVsSessionState = "ACTIVE";
  if (design::ODBC_connect(gVtConnection, design::gVsDataSource, user, password) != 0) {
    gVsSessionState = "INACTIVE";
    design::ODBC_describeError(design::StatementDescriptor{});
    return -1;
  }
  return 0;
}

int WOLK_OdbcLogout() {
  if (gVsSessionState != "ACTIVE") return 0;
  if (design::ODBC_disconnect(gVtConnection) != 0) {
    design::ODBC_describeError(design::StatementDescriptor{});
    return -1;
  }
  gVsSessionState = "INACTIVE";
  return 0;
}

std::string WOLK_OdbcErrorText() { return design::ODBC_getErrorText(); }

int WOLK_SrvLogin(const std::string& node, std::string& user, std::string& password) {
  Hourglass wait;
  if (gVsMiddleware == "ODBC") return WOLK_OdbcLogin(node, user, password);
  return -1;
}

int WOLK_SrvLogout() {
  Hourglass wait;
  if (gVsMiddleware == "ODBC") return WOLK_OdbcLogout();
  return -1;
}

void WOLK_SrvLogoutMsg() {
  g_last_logout_msg = WOLK_SrvLogout();
  if (g_last_logout_msg != 0)
    platform::forms::MsgBox("Call to WOLK_SrvLogout Failed\r\n" + WOLK_SrvErrorText(),
                            platform::forms::vbExclamation | platform::forms::vbOKOnly, design::gVsAppTitle);
}

int LastLogoutMsgResult() { return g_last_logout_msg; }

std::string WOLK_SrvErrorText() {
  if (gVsMiddleware == "ODBC") return design::gVsNewLine + design::gVsNewLine + WOLK_OdbcErrorText();
  return "UNKNOWN MIDDLEWARE: " + gVsMiddleware;
}

int WOLK_SrvFreeStmts() {
  if (design::ODBC_freeAllStmts(gVtConnection) != 0) {
    design::ODBC_describeError(design::StatementDescriptor{});
    return -1;
  }
  return 0;
}

int WOLK_SrvExecSQL(const std::string& sql, std::int32_t max_rows, design::ResultArray& result) {
  design::ODBC_stmtSetMaxRows(g_exec_stmt, max_rows);
  std::string text = sql;
  int rc = design::ODBC_execSQL(g_exec_stmt, text, result);
  if (rc == 0 || rc == 100 || rc == design::kResultOverflow) {
    if (design::ODBC_commit() == 0) return rc == 0 ? 0 : rc == 100 ? 3 : 2;
  }
  design::ODBC_describeError(g_exec_stmt);
  design::ODBC_rollback();
  return -1;
}

}  // namespace appservices
