// A design database with the demo dataset KIVROD loaded by the system's own
// loader, on SQLite and, when a server is given, on PostgreSQL; and a
// second connection to it that stands for another user.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string>

#include "design/dbaccess/tests/db_fixture.h"

namespace module_parts::testing {

// Another user's own connection (autocommit).
class OtherUser {
 public:
  OtherUser(const std::string& data_source, const std::string& user, const std::string& password);
  ~OtherUser();
  // Runs one statement; true when it succeeded.
  bool Exec(const std::string& sql);

 private:
  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
};

class KivrodDb : public design::testing::DbTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Rows of a query as texts (right-trimmed), first column of each row.
  std::vector<std::string> Column(const std::string& sql);
  OtherUser Other() const { return OtherUser(data_source, user, password); }
};

}  // namespace module_parts::testing
