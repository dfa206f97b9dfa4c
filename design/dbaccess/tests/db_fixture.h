// A design database for one test: an SQLite file through the SQLite ODBC
// driver, or, when PRAVIK_PG_DSN (or the file named by PRAVIK_PG_DSN_FILE)
// gives a PostgreSQL connection string, a schema of its own on that server
// (a role and a schema of the same name, dropped afterwards), so that tests
// can run in parallel.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "design/dbaccess/msgbox.h"
#include "design/dbaccess/odbc_lib.h"
#include "platform/forms/runtime.h"
#include "platform/testing/testing.h"

namespace design::testing {

enum class Dbms { kSqlite, kPostgres };

std::string DbmsName(const ::testing::TestParamInfo<Dbms>& info);

// The PostgreSQL connection string of the environment, if any.
std::optional<std::string> PostgresConnectionString();

// A role and a schema of the same name on the PostgreSQL server of the
// environment, for one test; dropped again with the object.
class PostgresSchema {
 public:
  PostgresSchema() = default;
  PostgresSchema(const PostgresSchema&) = delete;
  PostgresSchema& operator=(const PostgresSchema&) = delete;
  ~PostgresSchema();
  // Creates them; false with the reason when no server is given or the
  // server refuses.
  bool Create(std::string& error);
  // Registers the server as the data source `name` in the ODBC folder.
  void AddDataSource(platform::testing::OdbcTestEnv& env, const std::string& name) const;

  std::string role;  // the user name that logs in (no password)
};

// A database as a user creates it on the PostgreSQL server of the
// environment: a new role owns a new database, and its tables go to the
// default schema "public"; dropped again with the object.
class PostgresDatabase {
 public:
  PostgresDatabase() = default;
  PostgresDatabase(const PostgresDatabase&) = delete;
  PostgresDatabase& operator=(const PostgresDatabase&) = delete;
  ~PostgresDatabase();
  // Creates them; false with the reason when no server is given or the
  // server refuses.
  bool Create(std::string& error);
  // Registers the database as the data source `name` in the ODBC folder.
  void AddDataSource(platform::testing::OdbcTestEnv& env, const std::string& name) const;
  // A connection string of the database and its role, for a connection of
  // the test's own (unixODBC keeps what it read of odbc.ini for the life of
  // the process, so a data source registered again is not seen again).
  std::string ConnectionString() const;

  std::string role;      // the user name that logs in (no password)
  std::string database;  // the database, owned by `role`
};

// One message box as shown, for the journal.
struct ShownBox {
  std::string prompt;
  int buttons;
  std::string title;
};

// Answers the boxes of the form run time while it lives: from a queue of
// answers, else with the box's default button; every box is recorded.
class BoxAnswerer : public platform::forms::UserAgent {
 public:
  BoxAnswerer();
  ~BoxAnswerer() override;
  std::vector<int> answers;
  std::vector<ShownBox> boxes;
  std::vector<std::string> inputs;  // answers of input boxes; empty: the default

  int AnswerBox(const platform::forms::BoxRecord& box) override;
  std::optional<std::string> AnswerInput(std::string_view prompt, std::string_view title,
                                         std::string_view default_text) override;
  bool AnswerFileDialog(platform::forms::FileDialogRequest&) override { return false; }
  bool AnswerColorDialog(platform::forms::ColorDialogRequest&) override { return false; }
  platform::forms::MenuItem* AnswerPopup(platform::forms::MenuItem&) override { return nullptr; }
  void Idle(std::string_view what) override;

 private:
  platform::forms::UserAgent* previous_;
};

// The values of the statements bound to prepared statements, as on the
// drivers that take bound parameters, or written into the statement texts,
// while the object lives; as before afterwards.
class BindParamsScope {
 public:
  explicit BindParamsScope(bool bind) : before_(gVbBindParams) { gVbBindParams = bind; }
  ~BindParamsScope() { gVbBindParams = before_; }
  BindParamsScope(const BindParamsScope&) = delete;
  BindParamsScope& operator=(const BindParamsScope&) = delete;

 private:
  bool before_;
};

class DbTest : public ::testing::TestWithParam<Dbms> {
 protected:
  void SetUp() override;
  void TearDown() override;

  bool IsPostgres() const { return GetParam() == Dbms::kPostgres; }
  // Connects through ODBC_connect; fails the test when that does not return 0.
  void Connect();
  void Disconnect();

  // Runs one statement on the test's own descriptor; commits when asked.
  int Exec(const std::string& sql, ResultArray* out = nullptr);
  void ExecOk(const std::string& sql);

  // Answers for the next message boxes (vbYes, vbNo, ...); an empty queue
  // answers with the box's default button.
  BoxAnswerer answerer;
  std::vector<int>& answers = answerer.answers;
  std::vector<ShownBox>& boxes = answerer.boxes;

  std::unique_ptr<platform::testing::OdbcTestEnv> env;
  platform::testing::TempDir tmp;
  std::string data_source;
  std::string user;
  std::string password;
  std::string role;  // PostgreSQL: the test's own role and schema
  std::unique_ptr<PostgresSchema> pg;
  ConnectionRecord record;
  StatementDescriptor stmt;
  bool connected = false;
};

// Turns the driver manager's trace of the current connection on, into
// `file`; false when the driver manager refuses.
bool TraceCalls(const std::string& file);
void StopTracing();
// The SQL type, column size and decimals each value is bound with, as the
// driver manager's trace shows its SQLBindParameter calls: "type/size/
// decimals/buffer length", in call order.
std::vector<std::string> TracedBindings(const std::filesystem::path& trace);

}  // namespace design::testing
