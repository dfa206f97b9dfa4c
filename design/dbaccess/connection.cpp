// Connection layer: connect, driver profile, DBMS table, transactions,
// profile look-up and the enumeration of data sources.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <map>

#include "design/common/number.h"
#include "design/dbaccess/login_form.h"
#include "design/dbaccess/odbc_lib.h"
#include "platform/base/files.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/app.h"

namespace design {

SQLHENV gVlHenv = SQL_NULL_HENV;
SQLHDBC gVlHdbc = SQL_NULL_HDBC;
bool gVbTxnCapable = false;
bool gVbReadCommitted = false;
bool gVbDescribeParams = false;
bool gVbExtendedFetch = false;
bool gVbNumParams = false;
bool gVbBindAsBytes = false;
bool gVbBindParams = false;
int gViMaxColNameLen = 0;
std::string gVsViewWord = "view";
std::string gVsDdlViews;
std::string gVsDdlAlter;
std::string gVsDdlCommitFirst;
std::string gVsIdentQuote;
std::string gVsDbmsName;
std::string gVsDbmsVersion;
std::string gVsServerName;
std::string gVsConnectRefusal;
std::array<TypeSlot, 26> gVsTypeInfo;
std::array<int, 14> gViTypeKind{};

namespace {

// The driver profile under its ODBC names.
struct Profile {
  std::map<std::string, long> functions;  // SQL_API_... -> 1/0
  std::map<std::string, long> numbers;
  std::map<std::string, std::string> texts;
};
LoginPrompt& ThePrompt() {
  static LoginPrompt prompt;
  return prompt;
}

// Handles of a connect that failed; released at the next connect, after the
// caller had the chance to read their errors.
SQLHENV g_failed_env = SQL_NULL_HENV;
SQLHDBC g_failed_dbc = SQL_NULL_HDBC;

bool Ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

struct FunctionItem {
  const char* name;
  SQLUSMALLINT id;
};
const FunctionItem kFunctions[] = {
    {"SQL_API_SQLSTATISTICS", SQL_API_SQLSTATISTICS},         {"SQL_API_SQLTABLES", SQL_API_SQLTABLES},
    {"SQL_API_SQLDESCRIBEPARAM", SQL_API_SQLDESCRIBEPARAM},   {"SQL_API_SQLEXTENDEDFETCH", SQL_API_SQLEXTENDEDFETCH},
    {"SQL_API_SQLNUMPARAMS", SQL_API_SQLNUMPARAMS},           {"SQL_API_SQLFOREIGNKEYS", SQL_API_SQLFOREIGNKEYS},
    {"SQL_API_SQLPRIMARYKEYS", SQL_API_SQLPRIMARYKEYS},
};

struct InfoItem {
  const char* name;
  SQLUSMALLINT id;
  int bytes;  // 2 or 4 for numbers, 0 for texts
};
const InfoItem kInfos[] = {
    {"SQL_MAX_COLUMN_NAME_LEN", SQL_MAX_COLUMN_NAME_LEN, 2},
    {"SQL_ODBC_API_CONFORMANCE", SQL_ODBC_API_CONFORMANCE, 2},
    {"SQL_ODBC_SQL_CONFORMANCE", SQL_ODBC_SQL_CONFORMANCE, 2},
    {"SQL_TIMEDATE_FUNCTIONS", SQL_TIMEDATE_FUNCTIONS, 4},
    {"SQL_TXN_ISOLATION_OPTION", SQL_TXN_ISOLATION_OPTION, 4},
    {"SQL_TXN_CAPABLE", SQL_TXN_CAPABLE, 2},
    {"SQL_DBMS_NAME", SQL_DBMS_NAME, 0},
    {"SQL_DATA_SOURCE_NAME", SQL_DATA_SOURCE_NAME, 0},
    {"SQL_DATABASE_NAME", SQL_DATABASE_NAME, 0},
    {"SQL_DBMS_VER", SQL_DBMS_VER, 0},
    {"SQL_DRIVER_NAME", SQL_DRIVER_NAME, 0},
    {"SQL_IDENTIFIER_QUOTE_CHAR", SQL_IDENTIFIER_QUOTE_CHAR, 0},
    {"SQL_ODBC_VER", SQL_ODBC_VER, 0},
    {"SQL_PROCEDURES", SQL_PROCEDURES, 0},
    {"SQL_SERVER_NAME", SQL_SERVER_NAME, 0},
    {"SQL_USER_NAME", SQL_USER_NAME, 0},
    {"SQL_OWNER_TERM", SQL_OWNER_TERM, 0},
};

// Each number and function value is 0 until a connect stores what the
// driver gives; a value the driver refuses keeps what was there before.
Profile& TheProfile() {
  static Profile p = [] {
    Profile fresh;
    for (const auto& f : kFunctions) fresh.functions[f.name] = 0;
    for (const auto& i : kInfos)
      if (i.bytes != 0) fresh.numbers[i.name] = 0;
    return fresh;
  }();
  return p;
}

const char* const kSlotNames[26] = {"",
                                    "SQL_CHAR",      "SQL_NUMERIC",   "SQL_DECIMAL",       "SQL_INTEGER",
                                    "SQL_SMALLINT",  "SQL_FLOAT",     "SQL_REAL",          "SQL_DOUBLE",
                                    "SQL_DATE",      "SQL_TIME",      "SQL_TIMESTAMP",     "SQL_VARCHAR",
                                    "SQL_LONGVARCHAR", "SQL_BINARY",  "SQL_VARBINARY",     "SQL_LONGVARBINARY",
                                    "SQL_BIGINT",    "SQL_TINYINT",   "SQL_BIT",           "SQL_NUMERIC",
                                    "SQL_NUMERIC",   "SQL_NUMERIC",   "SQL_DECIMAL",       "SQL_DECIMAL",
                                    "SQL_DECIMAL"};

const std::vector<int> kKindSlots[14] = {
    {},
    {1, 12},
    {12, 1},
    {7, 8, 6, 12, 1},
    {8, 6, 25, 22, 12, 1},
    {11, 12, 1},
    {5, 4, 17, 3, 2, 23, 20, 24, 21, 25, 22, 12, 1},
    {3, 2, 23, 20, 24, 21, 25, 22, 7, 8, 6, 12, 1},
    {4, 17, 23, 20, 24, 21, 25, 22, 12, 1},
    {23, 20, 24, 21, 25, 22, 8, 6, 12, 1},
    {17, 24, 21, 25, 22, 12, 1},
    {24, 21, 25, 22, 8, 6, 12, 1},
    {13, 1, 12},
    {13, 12, 1},
};

long ToLong(const std::string& s) { return static_cast<long>(WholeNumberOr(s)); }

// The type-kind index from the type table: per kind the first slot tried
// that has a driver type.
void IndexTypeKinds() {
  gViTypeKind.fill(0);
  for (int k = 1; k <= 13; ++k) {
    for (int slot : kKindSlots[k]) {
      if (!gVsTypeInfo[slot][kTiDataType].empty()) {
        gViTypeKind[k] = slot;
        break;
      }
    }
  }
}

// Type words of a driver profile that the driver's type list does not give:
// SQLite keeps any declared type, and only a declared REAL or NUMERIC(p,s)
// keeps a single float or the scale of an exact number in its catalog; PostgreSQL's widest timestamp is
// the one with time zone, which moves with the client's zone, so dates take
// its timestamp without one.
void ApplyProfileTypes(const std::string& dbms) {
  if (dbms == "SQLite") {
    TypeSlot& real = gVsTypeInfo[7];
    if (real[kTiDataType].empty()) {
      real[kTiTypeName] = real[kTiLocalTypeName] = "real";
      real[kTiDataType] = "7";
      real[kTiPrecision] = "7";
      real[kTiNullable] = "1";
      real[kTiSearchable] = "3";
      real[kTiAutoIncrement] = "0";
    }
    const std::pair<int, const char*> numeric[] = {{2, "5"}, {20, "10"}, {21, "19"}, {22, "38"}};
    for (const auto& [slot, precision] : numeric) {
      TypeSlot& t = gVsTypeInfo[slot];
      if (!t[kTiDataType].empty()) continue;
      t[kTiTypeName] = t[kTiLocalTypeName] = "numeric";
      t[kTiDataType] = "2";
      t[kTiPrecision] = precision;
      t[kTiCreateParams] = "precision,scale";
      t[kTiNullable] = "1";
      t[kTiSearchable] = "3";
      t[kTiAutoIncrement] = "0";
    }
  } else if (dbms == "PostgreSQL") {
    TypeSlot& t = gVsTypeInfo[11];
    if (platform::ToLowerAscii(platform::Trim(t[kTiTypeName])) == "timestamptz")
      t[kTiTypeName] = t[kTiLocalTypeName] = "timestamp";
  }
  IndexTypeKinds();
}

int SlotForType(long data_type, long precision) {
  switch (data_type) {
    case 2:
      return precision <= 5 ? 2 : precision <= 10 ? 20 : precision <= 19 ? 21 : 22;
    case 3:
      return precision <= 5 ? 3 : precision <= 10 ? 23 : precision <= 19 ? 24 : 25;
    case 1:
    case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12:
      return static_cast<int>(data_type);
    case -1: case -2: case -3: case -4: case -5: case -6: case -7:
      return static_cast<int>(12 - data_type);
    default:
      return 0;
  }
}

// A connect-string value; one holding characters that would end or open a
// value is put between braces so that it cannot add keys of its own.
std::string ConnValue(const std::string& v) {
  if (v.find_first_of(";{}=") == std::string::npos && (v.empty() || (v.front() != ' ' && v.back() != ' ')))
    return v;
  std::string out = "{";
  for (char c : v) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}

bool IsFilePath(const std::string& ds) {
  return ds.find('\\') != std::string::npos || ds.find('/') != std::string::npos;
}

// The value after key= up to the next ";" (only when a ";" follows).
std::optional<std::string> KeyValue(const std::string& s, const std::string& key, bool to_end) {
  std::string up = platform::ToUpperAscii(s);
  auto p = up.find(key);
  if (p == std::string::npos) return std::nullopt;
  p += key.size();
  auto e = s.find(';', p);
  if (e == std::string::npos) {
    if (!to_end) return std::nullopt;
    auto nul = s.find('\0', p);
    return s.substr(p, nul == std::string::npos ? std::string::npos : nul - p);
  }
  return s.substr(p, e - p);
}

void ReleaseFailedHandles() {
  if (g_failed_dbc != SQL_NULL_HDBC) SQLFreeConnect(g_failed_dbc);
  if (g_failed_env != SQL_NULL_HENV) SQLFreeEnv(g_failed_env);
  g_failed_dbc = SQL_NULL_HDBC;
  g_failed_env = SQL_NULL_HENV;
}

int Fail(int rc) {
  g_failed_env = gVlHenv;
  g_failed_dbc = gVlHdbc;
  return rc;
}

}  // namespace

void SetLoginPrompt(LoginPrompt prompt) { ThePrompt() = std::move(prompt); }

namespace {
PromptFor& Prompting() {
  static PromptFor what = PromptFor::kDesignDatabase;
  return what;
}
}  // namespace

PromptFor PromptingFor() { return Prompting(); }
PromptForScope::PromptForScope(PromptFor what) : before_(Prompting()) { Prompting() = what; }
PromptForScope::~PromptForScope() { Prompting() = before_; }

std::string DesignFileConnectString(const std::string& data_source) {
  std::string path = NativeDesignFile(data_source).string();
  return "Driver=SQLite3;Database=" + ConnValue(path) + ";NoCreat=1";
}

std::filesystem::path NativeDesignFile(const std::string& data_source) {
  std::filesystem::path path = platform::IsWindowsStylePath(data_source) ? platform::FromWindowsPath(data_source)
                                                                         : std::filesystem::path(data_source);
  return platform::ResolvePathNoCase(path);
}

std::string CreateDesignDatabaseFile(const std::filesystem::path& file) {
  int fd = platform::OpenRegularForWriting(file.c_str(), O_WRONLY | O_CREAT, 0644);
  if (fd < 0) return "Can not create " + file.string() + ": " + std::strerror(errno);
  ::close(fd);
  return "";
}

std::string ConnectRefusal(const std::string& data_source) {
  if (platform::Trim(data_source).empty()) return "No data source is given for the design database.";
  if (!IsFilePath(data_source)) return "";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(NativeDesignFile(data_source), ec))
    return "The design database file " + data_source + " does not exist.";
  return "";
}

std::string BuildConnectString(const std::string& data_source, const std::string& user,
                               const std::string& password, bool prompted) {
  std::string cs;
  if (!IsFilePath(data_source)) {
    cs = "DSN=" + ConnValue(data_source);
  } else if (!prompted) {
    cs = DesignFileConnectString(data_source);
  }
  if (!user.empty()) cs += ";UID=" + ConnValue(user) + ";PWD=" + ConnValue(password);
  if (!gVsDbName.empty()) cs += ";DATABASE=" + ConnValue(gVsDbName);
  if (user.empty() && gVsDbName.empty()) cs += ";";
  return cs;
}

void ApplyDbmsProfile(const std::string& dbms) {
  gVbBindAsBytes = false;
  gVbBindParams = false;
  gVsDriverKind.clear();
  gVsViewWord = "view";
  struct Row {
    const char* dbms;
    const char* kind;
    const char* views;
    const char* alter;
    const char* commit_first;
    const char* view_word;
    bool bind_params;
    bool bind_bytes;
  };
  static const Row rows[] = {
      {"Rdb", "ODBCdrvVNX", "Y", "AMD", "N", "view", true, true},
      {"ACCESS", "ODBCdrvMSAccess020", "N", "AD", "N", "vie", false, false},
      {"Microsoft SQL Server", "ODBCdrvMSsqlServer", "Y", "A", "Y", "view", true, false},
      {"Oracle7", "ODBCdrvOracle", "Y", "A", "N", "view", true, false},
      // Both take ALTER TABLE ... ADD and DROP COLUMN but no change of a
      // column's type in the form used here, and views.
      {"SQLite", "ODBCdrvSQLite", "Y", "AD", "N", "view", false, false},
      {"PostgreSQL", "ODBCdrvPostgreSQL", "Y", "AD", "N", "view", false, false},
  };
  for (const Row& r : rows) {
    if (dbms != r.dbms) continue;
    gVsDriverKind = r.kind;
    gVsDdlViews = r.views;
    gVsDdlAlter = r.alter;
    gVsDdlCommitFirst = r.commit_first;
    gVsViewWord = r.view_word;
    gVbBindParams = r.bind_params;
    gVbBindAsBytes = r.bind_bytes;
    if (gVsDriverKind == "ODBCdrvMSsqlServer") {
      gVsIdentQuote.clear();
      gVbExtendedFetch = false;
    }
  }
  ApplyProfileTypes(dbms);
}

void FillTypeTable(const std::vector<std::array<std::string, 13>>& rows) {
  for (int s = 1; s <= 25; ++s) {
    gVsTypeInfo[s].fill("");
    gVsTypeInfo[s][kTiSqlName] = kSlotNames[s];
    gVsTypeInfo[s][kTiPrecision] = "0";
  }
  for (const auto& r : rows) {
    const std::string& type_name = r[0];
    long data_type = ToLong(r[1]);
    if (platform::Trim(r[1]).empty()) continue;
    long precision = ToLong(r[2]);
    if (platform::Trim(r[11]) == "1" || platform::ToUpperAscii(platform::Trim(type_name)) == "SYSNAME") continue;
    int slot = SlotForType(data_type, precision);
    if (slot == 0) continue;
    TypeSlot& t = gVsTypeInfo[slot];
    bool take = t[kTiDataType].empty();
    if (slot == 11 && !take) take = precision > ToLong(t[kTiPrecision]);
    if (!take) continue;
    t[kTiTypeName] = r[0];
    t[kTiDataType] = r[1];
    t[kTiPrecision] = platform::Trim(r[2]);
    t[kTiLiteralPrefix] = r[3];
    t[kTiLiteralSuffix] = r[4];
    t[kTiCreateParams] = r[5];
    t[kTiNullable] = platform::Trim(r[6]);
    t[kTiCaseSensitive] = platform::Trim(r[7]);
    t[kTiSearchable] = platform::Trim(r[8]);
    t[kTiUnsigned] = platform::Trim(r[9]);
    t[kTiMoney] = platform::Trim(r[10]);
    t[kTiAutoIncrement] = platform::Trim(r[11]);
    t[kTiLocalTypeName] = r[12];
  }
  IndexTypeKinds();
}

int pODBC_getDriverInfo() {
  Profile& prof = TheProfile();
  SQLUSMALLINT supported = 0;
  SQLRETURN rc = SQLGetFunctions(gVlHdbc, SQL_API_SQLGETTYPEINFO, &supported);
  if (!Ok(rc)) return rc;
  for (const auto& f : kFunctions) {
    supported = 0;
    if (SQLGetFunctions(gVlHdbc, f.id, &supported) == SQL_SUCCESS) prof.functions[f.name] = supported;
  }
  for (const auto& i : kInfos) {
    if (i.bytes == 2) {
      SQLUSMALLINT v = 0;
      if (SQLGetInfo(gVlHdbc, i.id, &v, sizeof v, nullptr) == SQL_SUCCESS) prof.numbers[i.name] = v;
    } else if (i.bytes == 4) {
      SQLUINTEGER v = 0;
      if (SQLGetInfo(gVlHdbc, i.id, &v, sizeof v, nullptr) == SQL_SUCCESS) prof.numbers[i.name] = static_cast<long>(v);
    } else {
      char buf[80] = {0};
      SQLSMALLINT len = 0;
      if (SQLGetInfo(gVlHdbc, i.id, buf, sizeof buf, &len) == SQL_SUCCESS)
        prof.texts[i.name] = std::string(buf, std::min<std::size_t>(len < 0 ? 0 : len, std::strlen(buf)));
    }
  }
  gViMaxColNameLen = static_cast<int>(prof.numbers["SQL_MAX_COLUMN_NAME_LEN"]);
  gVsDbmsName = prof.texts["SQL_DBMS_NAME"];
  gVsDbmsVersion = prof.texts["SQL_DBMS_VER"];
  gVsIdentQuote = prof.texts["SQL_IDENTIFIER_QUOTE_CHAR"];
  gVsServerName = prof.texts["SQL_SERVER_NAME"];

  // The type table.
  StatementDescriptor& d = gVtOdbcLibStmts.type_info;
  SQLHSTMT h = SQL_NULL_HSTMT;
  int r = pODBC_stmtHstmtOf(d, h, false);
  if (r != 0) return r;
  pODBC_stmtForgetPrepared(d);
  ResultArray result;
  SQLSMALLINT cols = 0;
  r = SQLGetTypeInfo(h, SQL_ALL_TYPES);
  if (Ok(r)) r = SQLNumResultCols(h, &cols);
  if (Ok(r)) r = pODBC_getResultFromCursorRowByRow(h, cols, 0, 0, result);
  if (!Ok(r)) {
    ODBC_describeError(d);
    ODBC_rollback();
    return -1;
  }
  // Columns by name; a driver that names the size column differently is
  // read by position (it is the third column of every type list).
  auto column = [&](const char* name, int position) {
    std::string n = name;
    TextArray v;
    ODBC_resultCol2arr(result, n, v);
    if (v.size() <= 1 && result.UpperRow() > 0) {
      v.assign(1, "");
      for (int row = 1; row <= result.UpperRow(); ++row) {
        std::string s(result.Get(position, row));
        while (!s.empty() && s.back() == ' ') s.pop_back();
        v.push_back(s);
      }
    }
    return v;
  };
  static const char* names[13] = {"TYPE_NAME", "DATA_TYPE", "PRECISION", "LITERAL_PREFIX", "LITERAL_SUFFIX",
                                  "CREATE_PARAMS", "NULLABLE", "CASE_SENSITIVE", "SEARCHABLE",
                                  "UNSIGNED_ATTRIBUTE", "MONEY", "AUTO_INCREMENT", "LOCAL_TYPE_NAME"};
  std::array<TextArray, 13> cols_v;
  for (int i = 0; i < 13; ++i) cols_v[i] = column(names[i], i + 1);
  std::vector<std::array<std::string, 13>> rows;
  for (int row = 1; row <= result.UpperRow(); ++row) {
    std::array<std::string, 13> a;
    for (int i = 0; i < 13; ++i) a[i] = row < static_cast<int>(cols_v[i].size()) ? cols_v[i][row] : "";
    rows.push_back(a);
  }
  FillTypeTable(rows);
  ODBC_rollback();
  return 0;
}

int ODBC_connect(ConnectionRecord& record, const std::string& data_source, std::string& user,
                 std::string& password) {
  ReleaseFailedHandles();
  gVlHenv = SQL_NULL_HENV;
  gVlHdbc = SQL_NULL_HDBC;
  SQLRETURN rc = SQLAllocEnv(&gVlHenv);
  if (!Ok(rc)) return rc;
  rc = SQLAllocConnect(gVlHenv, &gVlHdbc);
  if (!Ok(rc)) return Fail(rc);
  record.hdbc = gVlHdbc;

  const std::string given_user = user, given_password = password;
  const bool prompted = given_user == "AUTO" && given_password == "AUTO";
  if (prompted) {
    user.clear();
    password.clear();
  }
  // A connect string is never a file name: an empty data source is refused
  // here, and a design database file must exist (the driver is told not to
  // create one).
  gVsConnectRefusal.clear();
  if (!prompted) gVsConnectRefusal = ConnectRefusal(data_source);
  if (!gVsConnectRefusal.empty()) {
    gVsConnectResult = "CONNERROR";
    return Fail(SQL_ERROR);
  }
  std::string cs = BuildConnectString(data_source, user, password, prompted);

  SQLCHAR out[256] = {0};
  SQLSMALLINT outlen = 0;
  if (!prompted) {
    rc = SQLDriverConnect(gVlHdbc, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), static_cast<SQLSMALLINT>(cs.size()),
                          out, sizeof out - 1, &outlen, SQL_DRIVER_NOPROMPT);
    if (!Ok(rc)) return Fail(rc);
  } else {
    // A design database file as the data source leaves the connect string
    // without one: at the sign-in the login window offers that file, so
    // that the person signs in to the dataset's own database unless another
    // is chosen; asked for another database it offers none, so that Enter
    // never reaches the open design database by mistake.
    const bool offer = IsFilePath(data_source) && PromptingFor() == PromptFor::kDesignDatabase;
    // The person is asked: no hourglass over the window.
    platform::forms::Screen().SetMousePointer(platform::forms::vbDefault);
    std::optional<std::string> completed =
        ThePrompt() ? ThePrompt()(cs) : LoginForm().Ask(cs, offer ? data_source : "");
    if (!completed) {
      gVsConnectResult = "QUIT";
      return Fail(SQL_NO_DATA_FOUND);
    }
    // The driver is told never to make a database file: one that is not
    // there is named in the error text rather than left to the driver's
    // "connect failed".
    if (auto f = KeyValue(*completed, "DATABASE=", false);
        f && !KeyValue(*completed, "DSN=", false) && (f->empty() || f->front() != '{' || f->back() == '}')) {
      std::string file = *f;
      if (!file.empty() && file.front() == '{') {
        file = file.substr(1, file.size() - 2);
        for (auto at = file.find("}}"); at != std::string::npos; at = file.find("}}", at + 1)) file.erase(at, 1);
      }
      gVsConnectRefusal = ConnectRefusal(file);
      if (!gVsConnectRefusal.empty()) {
        gVsConnectResult = "CONNERROR";
        return Fail(SQL_ERROR);
      }
    }
    rc = SQLDriverConnect(gVlHdbc, nullptr, reinterpret_cast<SQLCHAR*>(completed->data()),
                          static_cast<SQLSMALLINT>(completed->size()), out, sizeof out - 1, &outlen,
                          SQL_DRIVER_NOPROMPT);
    if (!Ok(rc)) {
      gVsConnectResult = rc == SQL_NO_DATA_FOUND ? "QUIT" : "CONNERROR";
      return Fail(rc);
    }
    std::string back(reinterpret_cast<char*>(out));
    if (auto v = KeyValue(back, "DSN=", false); v && !v->empty()) {
      gVsDataSourceText = gVsDataSource = *v;
    } else if (auto f = KeyValue(*completed, "DATABASE=", false); f && !f->empty() && !KeyValue(*completed, "DSN=", false)) {
      // A design database file chosen in the prompt: the file is the data
      // source of a later connect with the same login. Any other string
      // without a data source name leaves the data source as it was: a
      // database name is no data source.
      std::string file = *f;
      if (file.size() >= 2 && file.front() == '{' && file.back() == '}') file = file.substr(1, file.size() - 2);
      if (IsFilePath(file)) gVsDataSourceText = gVsDataSource = file;
    }
    if (auto v = KeyValue(back, "UID=", false); v && !v->empty()) gVsDbUser = *v;
    gVsDbPassword.clear();
    if (auto v = KeyValue(back, "PWD=", true)) gVsDbPassword = *v;
  }

  int r = pODBC_getDriverInfo();
  if (r != 0) return Fail(r);

  Profile& prof = TheProfile();
  gVbTxnCapable = prof.numbers["SQL_TXN_CAPABLE"] != 0;
  gVbExtendedFetch = prof.functions["SQL_API_SQLEXTENDEDFETCH"] != 0;
  gVbNumParams = prof.functions["SQL_API_SQLNUMPARAMS"] != 0;
  gVbReadCommitted = (prof.numbers["SQL_TXN_ISOLATION_OPTION"] & SQL_TXN_READ_COMMITTED) != 0;
  gVbDescribeParams = false;
  ApplyDbmsProfile(gVsDbmsName);

  record.max_col_name_len = gViMaxColNameLen;
  record.txn_capable = gVbTxnCapable;
  record.read_committed = gVbReadCommitted;
  record.describe_params = gVbDescribeParams;
  record.block_fetch = gVbExtendedFetch;
  record.num_params = gVbNumParams;
  record.bind_as_bytes = gVbBindAsBytes;
  record.bind_params = gVbBindParams;

  if (gVbTxnCapable) {
    rc = SQLSetConnectOption(gVlHdbc, SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF);
    if (!Ok(rc)) return Fail(rc);
    if (gVbReadCommitted) rc = SQLSetConnectOption(gVlHdbc, SQL_TXN_ISOLATION, SQL_TXN_READ_COMMITTED);
  } else {
    rc = SQLSetConnectOption(gVlHdbc, SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_ON);
  }
  return Ok(rc) ? 0 : Fail(rc);
}

int ODBC_setCurrentConnection(const ConnectionRecord& record) {
  gVlHdbc = record.hdbc;
  gViMaxColNameLen = record.max_col_name_len;
  gVbTxnCapable = record.txn_capable;
  gVbReadCommitted = record.read_committed;
  gVbDescribeParams = record.describe_params;
  gVbExtendedFetch = record.block_fetch;
  gVbNumParams = record.num_params;
  gVbBindAsBytes = record.bind_as_bytes;
  gVbBindParams = record.bind_params;
  return 0;
}

int ODBC_disconnect(ConnectionRecord& record) {
  ODBC_freeAllStmts(record);
  int result = 0;
  SQLRETURN rc = SQLDisconnect(record.hdbc);
  if (!Ok(rc)) result = rc;
  // The windows get their pending events before the handles go.
  platform::forms::DoEvents();
  rc = SQLFreeConnect(record.hdbc);
  if (!Ok(rc) && result == 0) result = rc;
  rc = SQLFreeEnv(gVlHenv);
  if (!Ok(rc) && result == 0) result = rc;
  if (result == 0) {
    if (gVlHdbc == record.hdbc) gVlHdbc = SQL_NULL_HDBC;
    record.hdbc = SQL_NULL_HDBC;
    gVlHenv = SQL_NULL_HENV;
  }
  return result;
}

int ODBC_commit() {
  if (!gVbTxnCapable) return 0;
  return SQLTransact(gVlHenv, gVlHdbc, SQL_COMMIT);
}

int ODBC_rollback() {
  if (!gVbTxnCapable) return 0;
  return SQLTransact(gVlHenv, gVlHdbc, SQL_ROLLBACK);
}

int SetAutocommit(bool on) {
  if (!gVbTxnCapable) return 0;
  SQLRETURN rc = SQLSetConnectOption(gVlHdbc, SQL_AUTOCOMMIT, on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF);
  return Ok(rc) ? 0 : rc;
}

std::string ODBC_getInfo(const std::string& item, const std::string& type_name, const std::string& column) {
  Profile& prof = TheProfile();
  if (item.rfind("SQL_API_", 0) == 0) {
    if (item == "SQL_API_SQLNUMPARAMS") return "";
    auto it = prof.functions.find(item);
    return it == prof.functions.end() ? "" : std::to_string(it->second);
  }
  if (auto it = prof.numbers.find(item); it != prof.numbers.end()) return std::to_string(it->second);
  for (const auto& i : kInfos) {
    if (item == i.name && i.bytes == 0) {
      auto it = prof.texts.find(item);
      return it == prof.texts.end() ? "" : it->second;
    }
  }
  if (item == "DATA_TYPES") {
    static const char* cols[kTiColumnCount] = {"SQL_NAME", "TYPE_NAME", "DATA_TYPE", "PRECISION", "LITERAL_PREFIX",
                                               "LITERAL_SUFFIX", "CREATE_PARAMS", "NULLABLE", "CASE_SENSITIVE",
                                               "SEARCHABLE", "UNSIGNED_ATTRIBUTE", "MONEY", "AUTO_INCREMENT",
                                               "LOCAL_TYPE_NAME"};
    for (int s = 1; s <= 19; ++s) {
      if (type_name != kSlotNames[s]) continue;
      for (int c = 0; c < kTiColumnCount; ++c)
        if (column == cols[c]) return c == 0 ? std::string(kSlotNames[s]) : gVsTypeInfo[s][c];
      return "";
    }
  }
  return "";
}

void ODBC_nextDataSource(int direction, std::string& name, std::string& description) {
  name.clear();
  description.clear();
  SQLCHAR n[33] = {0}, d[255] = {0};
  SQLSMALLINT nl = 0, dl = 0;
  SQLRETURN rc = SQLDataSources(gVlHenv, static_cast<SQLUSMALLINT>(direction), n, sizeof n, &nl, d, sizeof d, &dl);
  if (!Ok(rc)) return;
  name.assign(reinterpret_cast<char*>(n), std::min<std::size_t>(nl, 32));
  description.assign(reinterpret_cast<char*>(d), std::min<std::size_t>(dl, 254));
}

std::string QuoteIdent(const std::string& name) {
  std::string q = platform::Trim(gVsIdentQuote);
  if (q.empty()) return name;
  std::string out = q;
  for (char c : name) {
    out += c;
    if (std::string(1, c) == q) out += c;
  }
  return out + q;
}

std::string SqlLiteral(const std::string& value) {
  std::string out = "'";
  for (char c : value) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

}  // namespace design
