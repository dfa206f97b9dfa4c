// The ODBC access library: the one road from the design tools to the design
// database. One connection per process with the driver profile of its DBMS,
// a pool of statements named by StatementDescriptors, execution with bound
// parameters into ResultArrays, and one error text for every failure.
//
// Results are ODBC return codes: 0 success (SQL_SUCCESS_WITH_INFO folded into
// 0 where an operation finishes), 100 no data, negative codes of the driver
// manager, and the library's own -1 (refused slot or value), -31999 (result
// cut short for lack of text storage) and -32000 (internal fault).
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "design/dbaccess/result_array.h"
#include "design/dbaccess/session_state.h"

namespace design {

inline constexpr int kResultOverflow = -31999;
inline constexpr int kInternalFault = -32000;

// A one-dimensional text array numbered from 1; element 0 holds nothing. The
// array whose only element is element 0 counts as empty.
using TextArray = std::vector<std::string>;

// The caller's record of one connection.
struct ConnectionRecord {
  SQLHDBC hdbc = SQL_NULL_HDBC;
  std::string data_source;
  int max_col_name_len = 0;
  bool txn_capable = false;
  bool read_committed = false;
  bool describe_params = false;
  bool block_fetch = false;
  bool num_params = false;
  bool bind_as_bytes = false;
  bool bind_params = false;
};

// The caller's handle on a pooled statement, kept for the life of the process.
struct StatementDescriptor {
  std::int32_t slot = 0;
  std::int32_t max_rows = 0;
  std::int32_t skip_rows = 0;
  std::int32_t work = 0;
};

// --- connection state ----------------------------------------------------
extern SQLHENV gVlHenv;
extern SQLHDBC gVlHdbc;
extern bool gVbTxnCapable;
extern bool gVbReadCommitted;
extern bool gVbDescribeParams;
extern bool gVbExtendedFetch;
extern bool gVbNumParams;
extern bool gVbBindAsBytes;
extern bool gVbBindParams;
extern int gViMaxColNameLen;
extern std::string gVsViewWord;
extern std::string gVsDdlViews;
extern std::string gVsDdlAlter;
extern std::string gVsDdlCommitFirst;
extern std::string gVsIdentQuote;
extern std::string gVsDbmsName;
// The driver's DBMS version text (SQL_DBMS_VER), read with gVsDbmsName.
extern std::string gVsDbmsVersion;
extern std::string gVsServerName;
// Why the last ODBC_connect refused its data source before asking the driver
// (an empty data source, a design database file that does not exist); empty
// when the driver was asked. ODBC_describeError reports it.
extern std::string gVsConnectRefusal;
extern std::string gVsOdbcErrorText;

// Type table: slots 1..25, each with 14 texts (slot type name, then the
// SQLGetTypeInfo columns TYPE_NAME ... LOCAL_TYPE_NAME).
enum TypeInfoColumn {
  kTiSqlName = 0, kTiTypeName, kTiDataType, kTiPrecision, kTiLiteralPrefix, kTiLiteralSuffix,
  kTiCreateParams, kTiNullable, kTiCaseSensitive, kTiSearchable, kTiUnsigned, kTiMoney,
  kTiAutoIncrement, kTiLocalTypeName, kTiColumnCount
};
using TypeSlot = std::array<std::string, kTiColumnCount>;
extern std::array<TypeSlot, 26> gVsTypeInfo;

// Storage kinds of the dictionary, 1..13; gViTypeKind[kind] is a slot or 0.
enum StorageKind {
  WOLK_CHAR = 1, WOLK_VARYING, WOLK_REAL, WOLK_DOUBLE, WOLK_DATE, WOLK_WORD_NOSCALE, WOLK_WORD_SCALE,
  WOLK_INTEGER_NOSCALE, WOLK_INTEGER_SCALE, WOLK_QUAD_NOSCALE, WOLK_QUAD_SCALE, WOLK_LONGCHAR,
  WOLK_LONGVARYING
};
extern std::array<int, 14> gViTypeKind;

// --- connection and driver profile -------------------------------------
int ODBC_connect(ConnectionRecord& record, const std::string& data_source, std::string& user,
                 std::string& password);
int pODBC_getDriverInfo();
int ODBC_setCurrentConnection(const ConnectionRecord& record);
int ODBC_disconnect(ConnectionRecord& record);
int ODBC_commit();
int ODBC_rollback();
std::string ODBC_getInfo(const std::string& item, const std::string& type_name = "",
                         const std::string& column = "");
void ODBC_nextDataSource(int direction, std::string& name, std::string& description);

// The connect string for a data source (a file path connects to that SQLite
// file, a name without a path is a data source name); exposed for tests.
std::string BuildConnectString(const std::string& data_source, const std::string& user,
                               const std::string& password, bool prompted);
// The connect string for a design database file: the SQLite driver, told
// never to create the file.
std::string DesignFileConnectString(const std::string& data_source);
// A design database file named in Windows or native form, as a native path
// found without regard to case.
std::filesystem::path NativeDesignFile(const std::string& data_source);
// Creates an empty design database file (a new SQLite database) where none
// is; the connect never creates one. Returns "" or why it failed.
std::string CreateDesignDatabaseFile(const std::filesystem::path& file);
// Why a data source cannot be connected to without asking the driver, or "".
std::string ConnectRefusal(const std::string& data_source);
// Applies the DBMS table (DriverKind, ViewWord, DdlCapabilities, bind flags)
// for a DBMS name; exposed for tests.
void ApplyDbmsProfile(const std::string& dbms_name);
// Fills the type table and the type-kind index from SQLGetTypeInfo rows,
// each with the 13 columns TYPE_NAME ... LOCAL_TYPE_NAME; exposed for tests.
void FillTypeTable(const std::vector<std::array<std::string, 13>>& rows);

// The login prompt of a prompted connect ("AUTO"/"AUTO"): given the connect
// string so far, returns the completed connect string, or nothing when the
// user cancels. Without one, the login window (login_form.h) asks.
using LoginPrompt = std::function<std::optional<std::string>(const std::string& connect_string)>;
void SetLoginPrompt(LoginPrompt prompt);

// What the login window of a prompted connect asks for. The sign-in asks
// for the dataset's design database: a design database file given as the
// data source is offered. A window that moves the connection to some other
// database asks for that one: nothing is offered; and where that database
// may be a new one (a target that is to be filled), a database file that
// does not exist yet is made when the person says so.
enum class PromptFor { kDesignDatabase, kOtherDatabase, kNewOrOtherDatabase };
PromptFor PromptingFor();
// Sets what the prompts ask for while the object lives, and puts back what
// they asked for before.
class PromptForScope {
 public:
  explicit PromptForScope(PromptFor what);
  ~PromptForScope();
  PromptForScope(const PromptForScope&) = delete;
  PromptForScope& operator=(const PromptForScope&) = delete;

 private:
  PromptFor before_;
};

// --- statement pool ------------------------------------------------------
int pODBC_stmtAllocHstmt(StatementDescriptor& d, SQLHSTMT& handle);
int pODBC_stmtGetHstmt(const StatementDescriptor& d, SQLHSTMT& handle);
int pODBC_stmtFreeHstmt(std::int32_t slot);
// The descriptor's statement, allocated when it has none yet (`fresh` then
// set), with block scrolling where `block_scroll` and the driver fetches in
// blocks.
int pODBC_stmtHstmtOf(StatementDescriptor& d, SQLHSTMT& handle, bool block_scroll, bool* fresh = nullptr);
// Prepares `sql` on the descriptor's statement `handle` (its cursor closed
// and its parameters unbound first) and keeps the text with the pool entry,
// so that a later execute of the same text can go without a new prepare.
// The driver manager's code.
int pODBC_stmtPrepare(const StatementDescriptor& d, SQLHSTMT handle, const std::string& sql);
// Whether the descriptor's statement holds `sql` prepared.
bool pODBC_stmtIsPrepared(const StatementDescriptor& d, const std::string& sql);
// The descriptor's statement no longer holds a prepared text (a catalog
// call or a direct execute is to run on it).
void pODBC_stmtForgetPrepared(const StatementDescriptor& d);
int ODBC_freeAllStmts(const ConnectionRecord& record);
int ODBC_stmtSetMaxRows(StatementDescriptor& d, std::int32_t count);
int ODBC_stmtSetSkipRows(StatementDescriptor& d, std::int32_t count);
int pODBC_stmtGetMaxRows(const StatementDescriptor& d, std::int32_t& count);
int pODBC_stmtGetSkipRows(const StatementDescriptor& d, std::int32_t& count);
int ODBC_stmtReset(StatementDescriptor& d);
// Number of pool entries taken, and the array's size (for tests).
std::int32_t StmtPoolCount();
std::int32_t StmtPoolCapacity();
// Number of statement texts prepared on the pool's statements since the
// program started (for tests).
std::int64_t StmtPoolPrepareCount();
// Number of times a statement text was run on the descriptor's statement
// since it was allocated (for tests); pODBC_stmtCountExecute counts one.
std::int64_t StmtPoolExecuteCount(const StatementDescriptor& d);
void pODBC_stmtCountExecute(const StatementDescriptor& d);
// Where a paged read on the descriptor's statement stands: true, with the
// rows fetched so far and whether its cursor is still open (else its last
// page ran to the end of the rows), when it runs `key` (the text and its
// values). Keep records it; Forget closes the statement's cursor and forgets
// where the read stood.
bool pODBC_stmtPagedPlace(const StatementDescriptor& d, const std::string& key, std::int64_t& fetched, bool& open);
void pODBC_stmtKeepPagedPlace(const StatementDescriptor& d, const std::string& key, std::int64_t fetched, bool open);
void pODBC_stmtForgetCursor(const StatementDescriptor& d);

// The library's own statement sites.
struct OdbcLibStmts {
  std::int32_t exec_slot = 0;       // the shared slot of ODBC_execSQL
  StatementDescriptor type_info;    // the type-table read
  StatementDescriptor list_tables;  // ODBC_listTables
  StatementDescriptor catalog;      // the TableStructure File writer's catalog calls
  StatementDescriptor design_names; // the writer's look-ups of design names
  StatementDescriptor data_pages;   // the loader's pages of "DATA_TO_FILE"
  StatementDescriptor create_table; // the loader's CREATE TABLE statements
  StatementDescriptor create_index; // the loader's CREATE UNIQUE INDEX statements
};
extern OdbcLibStmts gVtOdbcLibStmts;

// --- execution, fetch, result arrays ------------------------------------
int ODBC_execSQL(StatementDescriptor& d, std::string& sql, ResultArray& result);
int pODBC_getResultFromCursor(SQLHSTMT hstmt, int cols, std::int32_t max_rows, std::int32_t skip_rows,
                              ResultArray& result);
// Row by row; with `left_open`, a fetch that stops at `max_rows` leaves the
// cursor open after its last row and says so there (every other end closes it).
int pODBC_getResultFromCursorRowByRow(SQLHSTMT hstmt, int cols, std::int32_t max_rows, std::int32_t skip_rows,
                                      ResultArray& result, bool* left_open = nullptr);
// In client-only and server-only projects a SELECT that names pc_shortname
// names module_name (the quoted name it is compared with, in upper case).
void RewriteModuleName(std::string& sql);
int pODBC_columnWidth(int sql_type, std::int64_t& precision, std::int64_t& width);
void ODBC_resultCol2str(const ResultArray& result, std::string& column, std::string& value);
void ODBC_resultCol2arr(const ResultArray& result, std::string& column, TextArray& values);
void ODBC_resultColPage2arr(const ResultArray& result, const std::string& column, TextArray& values);
void ODBC_describeError(const StatementDescriptor& d);
std::string ODBC_getErrorText();

// Convenience forms of the accessors for a column name given by value.
std::string ResultColStr(const ResultArray& result, std::string column);
TextArray ResultColArr(const ResultArray& result, std::string column);

// --- parameter binding ---------------------------------------------------
int pODBC_bindAndExecute(StatementDescriptor& d, const TextArray& values, ResultArray& result);
int ODBC_execSQLParams(StatementDescriptor& d, const std::string& sql, const TextArray& values,
                       ResultArray& result);
// A read in pages: runs `sql` with its values as ODBC_execSQLParams does, but
// always on a statement of the descriptor's own, and gives the descriptor's
// maximum rows after its rows to skip. A page that comes back full leaves its
// cursor open, and a later call with the same text and values whose rows to
// skip are not fewer than the rows fetched so far goes on from that cursor
// instead of running the statement again, so that a read of n rows in pages
// fetches each row once. A page that comes back short closes the cursor,
// and the call right after it for a later page of the same text and values
// finds no row without running the statement again. Any other call, and a
// call after a failure, runs the statement anew.
int ODBC_execSQLParamsPaged(StatementDescriptor& d, const std::string& sql, const TextArray& values,
                            ResultArray& result);
int pODBC_describeParams(SQLHSTMT hstmt, int count, const TextArray& values, ResultArray& result);

// A BindParameterText split into its parts.
struct BindParameter {
  std::string value;
  std::string type_word = "SQL_CHAR";
  long length = 0;
};
BindParameter SplitBindParameterText(const std::string& text);
// True when a text of `length` characters is of the kind WOLK_CHAR or
// WOLK_VARYING itself, whose columns hold no more than that; a longer length
// than the kind's type takes makes a column of the long text type, which
// holds a value whole.
bool TextKindHoldsAtMost(int kind, long long length);
// Writes the values into the statement text as literals (the path for
// drivers that take no bound parameters); a text longer than its length is
// cut to it where the column holds no more, as binding does. Returns false,
// with the reason in `why`, for a value that may not stand in the text.
// With `dates_as_given` a date or timestamp is written as it is given, between
// apostrophes, or alone for the Access driver kind when it is a date there;
// without it, an escape is left to the driver and Access gets its own form.
bool WriteLiteralsIntoSql(const std::string& sql, const TextArray& values, std::string& out,
                          std::string* why = nullptr, bool dates_as_given = false);
// The reason the last ODBC_execSQLParams refused a value (-1), empty when it
// refused none; ODBC_describeError puts it into the error text.
extern std::string gVsRefusedValueText;

// Identifier between the driver's quote characters (each quote inside the
// name doubled); the quote is the trimmed gVsIdentQuote.
std::string QuoteIdent(const std::string& name);
// A character literal with embedded apostrophes doubled.
std::string SqlLiteral(const std::string& value);

// Read-only, forward-only scrolling with a rowset of 50 rows for block fetch.
// A driver without SQLSetScrollOptions gets the rowset size as a statement
// option, which is what that call sets.
int SetBlockScrollOptions(SQLHSTMT h);

// Switches the connection's autocommit (only on transaction-capable drivers).
int SetAutocommit(bool on);

}  // namespace design
