// The session services round the design-database connection: log in and
// out through the middleware of the process, the error text that every
// failure message appends, dropping the pooled statements, and one query
// with commit or rollback. Results: 0 success, -1 failure (the error text is
// then ready for WOLK_SrvErrorText), unless said otherwise.
#pragma once

#include <cstdint>
#include <string>

#include "design/dbaccess/result_array.h"
#include "platform/forms/app.h"

namespace appservices {

// User and password both "AUTO" ask for the driver manager's prompted login;
// the values it returns are left in gVsDbUser and gVsDbPassword.
int WOLK_SrvLogin(const std::string& node, std::string& user, std::string& password);
int WOLK_SrvLogout();
// Logs out and shows "Call to WOLK_SrvLogout Failed" with the error text
// when that fails.
void WOLK_SrvLogoutMsg();
// Two line feeds and the ODBC error text, or "UNKNOWN MIDDLEWARE: " + name.
std::string WOLK_SrvErrorText();
int WOLK_SrvFreeStmts();
// 0 rows read, 3 no rows, 2 rows cut short (usable), -1 failure.
int WOLK_SrvExecSQL(const std::string& sql, std::int32_t max_rows, design::ResultArray& result);

int WOLK_OdbcLogin(const std::string& node, std::string& user, std::string& password);
int WOLK_OdbcLogout();
std::string WOLK_OdbcErrorText();

// The result of the last WOLK_SrvLogoutMsg.
int LastLogoutMsgResult();

// The hourglass pointer while a service works, the normal pointer again
// on every way out.
class Hourglass {
 public:
  Hourglass() { platform::forms::Screen().SetMousePointer(platform::forms::vbHourglass); }
  ~Hourglass() { Off(); }
  // The pointer back before the end of the scope (before a message is told).
  void Off() {
    if (on_) platform::forms::Screen().SetMousePointer(platform::forms::vbDefault);
    on_ = false;
  }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;

 private:
  bool on_ = true;
};

}  // namespace appservices
