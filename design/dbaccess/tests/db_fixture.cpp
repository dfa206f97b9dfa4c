#include "design/dbaccess/tests/db_fixture.h"

#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/base/text.h"

namespace design::testing {

namespace {

// Runs statements as the administrator of the PostgreSQL server.
bool AdminExec(const std::string& cs, const std::vector<std::string>& statements, std::string* error) {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLAllocEnv(&env);
  SQLAllocConnect(env, &dbc);
  SQLCHAR out[1024];
  SQLSMALLINT outlen = 0;
  bool ok = SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)cs.c_str(), SQL_NTS, out, sizeof out, &outlen,
                                           SQL_DRIVER_NOPROMPT));
  if (ok) {
    SQLHSTMT st = SQL_NULL_HSTMT;
    SQLAllocStmt(dbc, &st);
    for (const auto& s : statements) {
      SQLRETURN rc = SQLExecDirect(st, (SQLCHAR*)s.c_str(), SQL_NTS);
      if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        SQLCHAR state[6] = {0}, text[512] = {0};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        SQLError(env, dbc, st, state, &native, text, sizeof text, &len);
        if (error) *error = s + ": " + reinterpret_cast<char*>(text);
        ok = false;
        break;
      }
      SQLFreeStmt(st, SQL_CLOSE);
    }
    SQLFreeStmt(st, SQL_DROP);
    SQLDisconnect(dbc);
  } else if (error) {
    *error = "cannot connect to " + cs;
  }
  SQLFreeConnect(dbc);
  SQLFreeEnv(env);
  return ok;
}

std::vector<std::pair<std::string, std::string>> SplitConnectionString(const std::string& cs) {
  std::vector<std::pair<std::string, std::string>> kv;
  std::stringstream ss(cs);
  std::string part;
  while (std::getline(ss, part, ';')) {
    auto eq = part.find('=');
    if (eq == std::string::npos) continue;
    kv.emplace_back(part.substr(0, eq), part.substr(eq + 1));
  }
  return kv;
}

constexpr const char* kNoServer =
    "no PostgreSQL server given: set PRAVIK_PG_DSN to an ODBC connection string "
    "(scripts/postgres-test.sh start writes one to build/postgres/dsn)";

// Registers the server of the environment as the data source `name`, its
// database replaced by `database` unless that is empty; without the login.
void AddServerDataSource(platform::testing::OdbcTestEnv& env, const std::string& name, const std::string& database) {
  std::vector<std::pair<std::string, std::string>> keys;
  std::string driver;
  for (auto& [k, v] : SplitConnectionString(PostgresConnectionString().value_or(""))) {
    std::string up = platform::ToUpperAscii(k);
    if (up == "DRIVER") {
      driver = v;
    } else if (up == "DATABASE" && !database.empty()) {
      keys.emplace_back(k, database);
    } else if (up != "USERNAME" && up != "UID" && up != "PASSWORD" && up != "PWD") {
      keys.emplace_back(k, v);
    }
  }
  env.AddDataSource(name, driver, keys);
}

}  // namespace

std::string DbmsName(const ::testing::TestParamInfo<Dbms>& info) {
  return info.param == Dbms::kSqlite ? "SQLite" : "PostgreSQL";
}

std::optional<std::string> PostgresConnectionString() {
  if (const char* v = std::getenv("PRAVIK_PG_DSN"); v && *v) return std::string(v);
  if (const char* f = std::getenv("PRAVIK_PG_DSN_FILE"); f && *f) {
    std::ifstream in(f);
    std::string line;
    if (in && std::getline(in, line) && !platform::Trim(line).empty()) return platform::Trim(line);
  }
  return std::nullopt;
}

PostgresSchema::~PostgresSchema() {
  if (role.empty()) return;
  if (auto cs = PostgresConnectionString()) {
    std::string error;
    AdminExec(*cs, {"DROP SCHEMA " + role + " CASCADE", "DROP ROLE " + role}, &error);
  }
}

bool PostgresSchema::Create(std::string& error) {
  auto cs = PostgresConnectionString();
  if (!cs) {
    error = kNoServer;
    return false;
  }
  std::random_device rd;
  const std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(rd() % 1000000);
  if (!AdminExec(*cs, {"CREATE ROLE " + name + " LOGIN", "CREATE SCHEMA AUTHORIZATION " + name}, &error)) return false;
  role = name;
  return true;
}

void PostgresSchema::AddDataSource(platform::testing::OdbcTestEnv& env, const std::string& name) const {
  AddServerDataSource(env, name, "");
}

PostgresDatabase::~PostgresDatabase() {
  if (role.empty()) return;
  if (auto cs = PostgresConnectionString()) {
    std::string error;
    AdminExec(*cs, {"DROP DATABASE IF EXISTS " + database + " WITH (FORCE)", "DROP ROLE " + role}, &error);
  }
}

bool PostgresDatabase::Create(std::string& error) {
  auto cs = PostgresConnectionString();
  if (!cs) {
    error = kNoServer;
    return false;
  }
  std::random_device rd;
  const std::string name = "u" + std::to_string(getpid()) + "_" + std::to_string(rd() % 1000000);
  if (!AdminExec(*cs, {"CREATE ROLE " + name + " LOGIN"}, &error)) return false;
  role = name;
  // CREATE DATABASE runs outside a transaction: the driver's autocommit.
  if (!AdminExec(*cs, {"CREATE DATABASE " + name + "_db OWNER " + name + " ENCODING 'LATIN1' TEMPLATE template0"},
                 &error))
    return false;
  database = name + "_db";
  return true;
}

std::string PostgresDatabase::ConnectionString() const {
  std::string cs;
  for (auto& [k, v] : SplitConnectionString(PostgresConnectionString().value_or(""))) {
    const std::string up = platform::ToUpperAscii(k);
    if (up == "USERNAME" || up == "UID" || up == "PASSWORD" || up == "PWD") continue;
    cs += k + "=" + (up == "DATABASE" ? database : v) + ";";
  }
  return cs + "Username=" + role + ";Password=;";
}

void PostgresDatabase::AddDataSource(platform::testing::OdbcTestEnv& env, const std::string& name) const {
  AddServerDataSource(env, name, database);
}

BoxAnswerer::BoxAnswerer() : previous_(platform::forms::CurrentUserAgent()) { platform::forms::SetUserAgent(this); }
BoxAnswerer::~BoxAnswerer() { platform::forms::SetUserAgent(previous_); }

int BoxAnswerer::AnswerBox(const platform::forms::BoxRecord& box) {
  boxes.push_back({box.prompt, box.buttons, box.title});
  if (!answers.empty()) {
    int a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  return platform::forms::DefaultButton(box.buttons);
}

std::optional<std::string> BoxAnswerer::AnswerInput(std::string_view prompt, std::string_view,
                                                    std::string_view default_text) {
  boxes.push_back({std::string(prompt), -1, ""});
  if (inputs.empty()) return std::string(default_text);
  std::string a = inputs.front();
  inputs.erase(inputs.begin());
  return a;
}

void BoxAnswerer::Idle(std::string_view what) {
  throw platform::forms::ScriptFailure("nothing to wait for: " + std::string(what));
}

void DbTest::SetUp() {
  env = std::make_unique<platform::testing::OdbcTestEnv>();
  if (GetParam() == Dbms::kSqlite) {
    data_source = (tmp / "design.db").string();
    EXPECT_EQ(CreateDesignDatabaseFile(tmp / "design.db"), "");
    user.clear();
    password.clear();
  } else {
    pg = std::make_unique<PostgresSchema>();
    std::string error;
    if (!pg->Create(error)) {
      if (!PostgresConnectionString()) GTEST_SKIP() << error;
      FAIL() << error;
    }
    pg->AddDataSource(*env, "PRAVIK_PG");
    data_source = "PRAVIK_PG";
    role = pg->role;
    user = role;
    password = "";
  }
  gVsDbName.clear();
  gVsProjectType.clear();
  gVsAppTitle = "PRAVIK, Builder";
}

void DbTest::TearDown() {
  Disconnect();
  pg.reset();
}

void DbTest::Connect() {
  std::string u = user, p = password;
  int rc = ODBC_connect(record, data_source, u, p);
  if (rc != 0) {
    StatementDescriptor none;
    ODBC_describeError(none);
  }
  ASSERT_EQ(rc, 0) << gVsOdbcErrorText;
  connected = true;
}

void DbTest::Disconnect() {
  if (!connected) return;
  ODBC_rollback();
  ODBC_disconnect(record);
  connected = false;
}

int DbTest::Exec(const std::string& sql, ResultArray* out) {
  ResultArray local;
  std::string text = sql;
  int rc = ODBC_execSQL(stmt, text, out ? *out : local);
  if (rc != 0 && rc != 100) ODBC_describeError(stmt);
  return rc;
}

void DbTest::ExecOk(const std::string& sql) {
  int rc = Exec(sql);
  ASSERT_TRUE(rc == 0 || rc == 100) << sql << gVsOdbcErrorText;
  ASSERT_EQ(ODBC_commit(), 0);
}

bool TraceCalls(const std::string& file) {
  std::string name = file;
  return SQL_SUCCEEDED(SQLSetConnectAttr(gVlHdbc, SQL_ATTR_TRACEFILE, name.data(), SQL_NTS)) &&
         SQL_SUCCEEDED(SQLSetConnectAttr(gVlHdbc, SQL_ATTR_TRACE, reinterpret_cast<SQLPOINTER>(SQL_OPT_TRACE_ON), 0));
}

void StopTracing() {
  SQLSetConnectAttr(gVlHdbc, SQL_ATTR_TRACE, reinterpret_cast<SQLPOINTER>(SQL_OPT_TRACE_OFF), 0);
}

std::vector<std::string> TracedBindings(const std::filesystem::path& trace) {
  std::ifstream in(trace);
  std::vector<std::string> out;
  std::string line, bound;
  bool in_bind = false;
  auto field = [&](const char* name) -> std::string {
    auto at = line.find(name);
    if (at == std::string::npos) return "";
    std::string v = line.substr(at + std::strlen(name));
    return v.substr(0, v.find(' '));
  };
  while (std::getline(in, line)) {
    if (line.find("SQLBindParameter") != std::string::npos) {
      in_bind = true;
      bound.clear();
      continue;
    }
    if (!in_bind) continue;
    for (const char* name : {"SQL Type = ", "Col Def = ", "Scale = "})
      if (std::string v = field(name); !v.empty()) bound += v + "/";
    if (std::string v = field("Value Max = "); !v.empty()) {
      out.push_back(bound + v);
      in_bind = false;
    }
  }
  return out;
}

}  // namespace design::testing
