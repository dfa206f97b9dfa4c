// The deletes of design-module parts from the design database: a message,
// a local workspace field, a command button, a connection and a selection
// criterion. Each checks first whether the part may go and then runs its
// statements in one transaction, ended by one commit or rollback.
#include "design/builder/appservices/app_state.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/project_manager/explorer_files.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"

namespace project_manager {

namespace forms = platform::forms;
using platform::Trim;

namespace {

// The current design module, quoted for SQL text.
std::string CurrentModule() { return SqlText(appservices::gVsCurrModule); }

bool Rows(int rc, const design::ResultArray& r) { return rc == 0 && r.UpperRow() >= 1; }
// A statement without result ran: 100 is a statement that found no row.
bool Ran(int rc) { return rc == 0 || rc == 100; }

}  // namespace

void DesignTviews::DeleteFailed(design::StatementDescriptor& d, const std::string& heading, std::string& result) {
  design::ODBC_describeError(d);
  design::ODBC_rollback();
  forms::Screen().SetMousePointer(forms::vbDefault);
  ShowDbError(heading);
  result = "N";
}

void DesignTviews::DeleteDMMessage(const std::string& number, std::string& result) {
  static const char kHeading[] = "Error while deleting message information.";
  design::StatementDescriptor& d = m_stmt.del_message;
  design::ResultArray r;
  result = "Y";
  const std::string M = CurrentModule(), N = SqlText(number);
  std::string sql = "SELECT * FROM qvd_screen_messages WHERE mess_nr = '" + N + "' AND module_name = '" + M + "'";
  // Only the module's own messages can go; a default message of its
  // building block is refused.
  if (!Rows(design::ODBC_execSQL(d, sql, r), r)) {
    result = "X";
    if (design::ODBC_rollback() != 0) DeleteFailed(d, kHeading, result);
    return;
  }
  sql = "DELETE FROM qvd_screen_messages WHERE module_name = '" + M + "' AND mess_nr = '" + N + "'";
  if (!Ran(design::ODBC_execSQL(d, sql, r)) || design::ODBC_commit() != 0) DeleteFailed(d, kHeading, result);
}

void DesignTviews::DeleteDMLocalField(const std::string& column, std::string& result) {
  static const char kHeading[] = "Error while deleting local field information.";
  design::StatementDescriptor& d = m_stmt.del_localfield;
  design::ResultArray r;
  result = "Y";
  const std::string M = CurrentModule(), F = SqlText(column);
  std::string sql = "SELECT module_name FROM qvd_screen_fldpan WHERE table_name = 'TLOC_" + M +
                    "' AND column_name = '" + F + "'";
  const int rc = design::ODBC_execSQL(d, sql, r);
  if (Rows(rc, r)) {
    result = "X";
    if (design::ODBC_rollback() != 0) DeleteFailed(d, kHeading, result);
    return;
  }
  if (rc != 0 && rc != 100) return DeleteFailed(d, kHeading, result);
  sql = "DELETE FROM qvd_libdef_fields WHERE table_name = 'TLOC_" + M + "' AND column_name = '" + F + "'";
  if (!Ran(design::ODBC_execSQL(d, sql, r)) || design::ODBC_commit() != 0) DeleteFailed(d, kHeading, result);
}

void DesignTviews::DeleteDMButton(const std::string& number, std::string& result) {
  static const char kHeading[] = "Error while deleting command button information.";
  design::StatementDescriptor& d = m_stmt.del_button;
  design::ResultArray r;
  result = "Y";
  const std::string M = CurrentModule(), B = Trim(number);
  std::string sql = "DELETE FROM qvd_screen_functions WHERE module_name = '" + M + "' AND prog_func_nr = '" +
                    SqlText(B) + "'";
  if (!Ran(design::ODBC_execSQL(d, sql, r))) return DeleteFailed(d, kHeading, result);
  // The button's flag on the module's form panels; a number that is no
  // button of a panel undoes the delete.
  if (B.size() != 1 || B[0] < '1' || B[0] > '8') return DeleteFailed(d, kHeading, result);
  sql = "UPDATE qvd_screen_fldpan SET prog_func_" + B + " = 'N' WHERE module_name = '" + M +
        "' AND panel_name LIKE 'WOLK_PC_DBOX_%'";
  const int rc = design::ODBC_execSQL(d, sql, r);
  if (!Ran(rc) || design::ODBC_commit() != 0) DeleteFailed(d, kHeading, result);
}

void DesignTviews::DeleteDMConnection(const std::string& calling, const std::string& called, std::string& result,
                                      std::string& button) {
  static const char kHeading[] = "Error while deleting module connection information.";
  design::StatementDescriptor& d = m_stmt.del_connection;
  design::ResultArray r;
  result = "Y";
  button.clear();
  const std::string K = SqlText(calling), D = SqlText(called);
  const std::pair<const char*, const char*> uses[] = {{"qvd_screen_deli_data", "X1"}, {"qvd_screen_retu_data", "X2"}};
  for (auto [table, refusal] : uses) {
    std::string sql = std::string("SELECT sending_column FROM ") + table + " WHERE CALLING_MODULE = '" + K +
                      "' AND CALLED_MODULE = '" + D + "'";
    const int rc = design::ODBC_execSQL(d, sql, r);
    if (Rows(rc, r)) {
      result = refusal;
      if (design::ODBC_rollback() != 0) DeleteFailed(d, kHeading, result);
      return;
    }
    if (rc != 0 && rc != 100) return DeleteFailed(d, kHeading, result);
  }
  std::string sql = "SELECT prog_func_nr FROM qvd_screen_functions WHERE module_name = '" + K +
                    "' AND module_or_panel = '" + D + "'";
  const int rc = design::ODBC_execSQL(d, sql, r);
  if (Rows(rc, r)) {
    std::string column = "PROG_FUNC_NR";
    design::ODBC_resultCol2str(r, column, button);
    button = Trim(button);
    result = "X3";
    if (design::ODBC_rollback() != 0) DeleteFailed(d, kHeading, result);
    return;
  }
  if (rc != 0 && rc != 100) return DeleteFailed(d, kHeading, result);
  sql = "DELETE FROM qvd_screen_extsub WHERE module_name = '" + K + "' AND module_to_call = '" + D + "'";
  if (!Ran(design::ODBC_execSQL(d, sql, r)) || design::ODBC_commit() != 0) DeleteFailed(d, kHeading, result);
}

void DesignTviews::DeleteDMSelection(const std::string& number, std::string& result) {
  static const char kHeading[] = "Error while deleting selection criteria information.";
  design::StatementDescriptor& d = m_stmt.del_selection;
  design::ResultArray r;
  result = "Y";
  const std::string M = CurrentModule(), S = Trim(number);
  // A select-table module keeps two parameters per criterion: S + 5 and
  // S + 14. A number that is no criterion undoes the delete.
  int s = 0;
  if (S.size() == 2 && S[0] == '0' && S[1] >= '1' && S[1] <= '9') s = S[1] - '0';
  std::string sql = "DELETE FROM qvd_common_select WHERE module_name = '" + M + "' AND select_nr = '" + SqlText(S) + "'";
  if (!Ran(design::ODBC_execSQL(d, sql, r)) || s == 0) return DeleteFailed(d, kHeading, result);
  auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
  const std::string P1 = two(s + 5), P2 = two(s + 14);
  if (s <= 5) {
    static const char* const kTexts[] = {"S-PAR, fixed keyvalue/select 1", "S-PAR, selection 2", "S-PAR, selection 3",
                                         "S-PAR, selection 4", "S-PAR, selection 5"};
    sql = std::string("UPDATE qvd_screen_subparam SET param_type = 'A',param_ret = 'N',param_length = 0,description = '") +
          kTexts[s - 1] + "' WHERE module_name = '" + M + "' AND param_nr = '" + P1 + "'";
  } else {
    sql = "DELETE FROM qvd_screen_subparam WHERE module_name = '" + M + "' AND param_nr = '" + P1 + "'";
  }
  if (!Ran(design::ODBC_execSQL(d, sql, r))) return DeleteFailed(d, kHeading, result);
  sql = "DELETE FROM qvd_screen_subparam WHERE module_name = '" + M + "' AND param_nr = '" + P2 + "'";
  const int rc = design::ODBC_execSQL(d, sql, r);
  if (!Ran(rc) || design::ODBC_commit() != 0) DeleteFailed(d, kHeading, result);
}

}  // namespace project_manager
