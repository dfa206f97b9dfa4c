// The statement pool: entries named by StatementDescriptors, allocated once
// per descriptor and kept for the life of the process.
#include <string>
#include <vector>

#include "design/dbaccess/odbc_lib.h"

namespace design {

OdbcLibStmts gVtOdbcLibStmts;

namespace {

struct PoolEntry {
  SQLHDBC hdbc = SQL_NULL_HDBC;
  SQLHSTMT hstmt = SQL_NULL_HSTMT;
  bool in_use = false;
  bool prepared = false;
  std::string text;  // the text prepared on hstmt, while `prepared`
  std::int64_t executes = 0;
  // Where a paged read stands: what it runs, its rows so far, and whether
  // its cursor is open (else the last page ran to the end of the rows).
  bool cursor_known = false;
  bool cursor_open = false;
  std::string cursor_key;
  std::int64_t cursor_fetched = 0;

  void Clear() {
    prepared = false;
    text.clear();
    executes = 0;
    cursor_known = false;
    cursor_open = false;
    cursor_key.clear();
    cursor_fetched = 0;
  }
};

// Entry i is pool[i]; element 0 is not used. Empty until the first allocation.
std::vector<PoolEntry>& Pool() {
  static std::vector<PoolEntry> pool;
  return pool;
}
std::int32_t g_count = 0;
std::int64_t g_prepares = 0;

std::int32_t UpperBound() { return Pool().empty() ? 0 : static_cast<std::int32_t>(Pool().size()) - 1; }

}  // namespace

std::int32_t StmtPoolCount() { return g_count; }
std::int32_t StmtPoolCapacity() { return UpperBound(); }
std::int64_t StmtPoolPrepareCount() { return g_prepares; }

int pODBC_stmtAllocHstmt(StatementDescriptor& d, SQLHSTMT& handle) {
  handle = SQL_NULL_HSTMT;
  if (d.slot == 0) {
    if (Pool().empty()) {
      Pool().resize(51);
    } else if (g_count == UpperBound()) {
      Pool().resize(static_cast<std::size_t>(g_count) + 101);
    }
    d.slot = ++g_count;
  }
  if (d.slot < 1 || d.slot > g_count) return -1;
  PoolEntry& e = Pool()[d.slot];
  // A statement still allocated for this descriptor is not replaced: the
  // callers allocate only after the look-up gave no handle.
  if (e.in_use) return -1;
  SQLHSTMT h = SQL_NULL_HSTMT;
  SQLRETURN rc = SQLAllocStmt(gVlHdbc, &h);
  if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) return rc;
  e.hstmt = h;
  e.in_use = true;
  e.Clear();
  e.hdbc = gVlHdbc;
  handle = h;
  return 0;
}

int pODBC_stmtGetHstmt(const StatementDescriptor& d, SQLHSTMT& handle) {
  handle = SQL_NULL_HSTMT;
  if (d.slot == 0) return 0;
  if (d.slot < 1 || d.slot > g_count || Pool().empty()) return -1;
  const PoolEntry& e = Pool()[d.slot];
  if (e.in_use) handle = e.hstmt;
  return 0;
}

int pODBC_stmtFreeHstmt(std::int32_t slot) {
  if (slot < 1 || slot > g_count) return -1;
  PoolEntry& e = Pool()[slot];
  if (!e.in_use) return 0;
  e.in_use = false;
  e.Clear();
  return SQLFreeStmt(e.hstmt, SQL_DROP);
}

int pODBC_stmtHstmtOf(StatementDescriptor& d, SQLHSTMT& handle, bool block_scroll, bool* fresh) {
  if (fresh) *fresh = false;
  int r = pODBC_stmtGetHstmt(d, handle);
  if (r != 0 || handle != SQL_NULL_HSTMT) return r;
  r = pODBC_stmtAllocHstmt(d, handle);
  if (r != 0) return r;
  if (fresh) *fresh = true;
  return block_scroll && gVbExtendedFetch ? SetBlockScrollOptions(handle) : 0;
}

namespace {

PoolEntry* EntryOf(const StatementDescriptor& d) {
  if (d.slot < 1 || d.slot > g_count || Pool().empty()) return nullptr;
  PoolEntry& e = Pool()[d.slot];
  return e.in_use ? &e : nullptr;
}

}  // namespace

int pODBC_stmtPrepare(const StatementDescriptor& d, SQLHSTMT handle, const std::string& sql) {
  PoolEntry* e = EntryOf(d);
  if (e) {
    e->prepared = false;
    e->cursor_known = e->cursor_open = false;
  }
  SQLFreeStmt(handle, SQL_CLOSE);
  SQLFreeStmt(handle, SQL_RESET_PARAMS);
  std::string text = sql;
  ++g_prepares;
  SQLRETURN rc = SQLPrepare(handle, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
  if (!SQL_SUCCEEDED(rc)) return rc;
  if (e && e->hstmt == handle) {
    e->prepared = true;
    e->text = sql;
  }
  return rc;
}

bool pODBC_stmtIsPrepared(const StatementDescriptor& d, const std::string& sql) {
  const PoolEntry* e = EntryOf(d);
  return e && e->prepared && e->text == sql;
}

void pODBC_stmtForgetPrepared(const StatementDescriptor& d) {
  if (PoolEntry* e = EntryOf(d)) e->prepared = false;
}

std::int64_t StmtPoolExecuteCount(const StatementDescriptor& d) {
  const PoolEntry* e = EntryOf(d);
  return e ? e->executes : 0;
}

void pODBC_stmtCountExecute(const StatementDescriptor& d) {
  if (PoolEntry* e = EntryOf(d)) ++e->executes;
}

bool pODBC_stmtPagedPlace(const StatementDescriptor& d, const std::string& key, std::int64_t& fetched, bool& open) {
  const PoolEntry* e = EntryOf(d);
  if (!e || !e->cursor_known || e->cursor_key != key) return false;
  fetched = e->cursor_fetched;
  open = e->cursor_open;
  return true;
}

void pODBC_stmtKeepPagedPlace(const StatementDescriptor& d, const std::string& key, std::int64_t fetched, bool open) {
  if (PoolEntry* e = EntryOf(d)) {
    e->cursor_known = true;
    e->cursor_open = open;
    e->cursor_key = key;
    e->cursor_fetched = fetched;
  }
}

void pODBC_stmtForgetCursor(const StatementDescriptor& d) {
  PoolEntry* e = EntryOf(d);
  if (!e) return;
  e->cursor_known = e->cursor_open = false;
  e->cursor_key.clear();
  SQLFreeStmt(e->hstmt, SQL_CLOSE);
}

int ODBC_freeAllStmts(const ConnectionRecord& record) {
  int result = 0;
  for (std::int32_t i = 1; i <= g_count; ++i) {
    const PoolEntry& e = Pool()[i];
    if (e.hdbc != record.hdbc || !e.in_use) continue;
    result = pODBC_stmtFreeHstmt(i);
    if (result != SQL_SUCCESS && result != SQL_SUCCESS_WITH_INFO) break;
  }
  return result;
}

int ODBC_stmtSetMaxRows(StatementDescriptor& d, std::int32_t count) {
  d.max_rows = count;
  return 0;
}
int ODBC_stmtSetSkipRows(StatementDescriptor& d, std::int32_t count) {
  d.skip_rows = count;
  return 0;
}
int pODBC_stmtGetMaxRows(const StatementDescriptor& d, std::int32_t& count) {
  count = d.max_rows;
  return 0;
}
int pODBC_stmtGetSkipRows(const StatementDescriptor& d, std::int32_t& count) {
  count = d.skip_rows;
  return 0;
}
int ODBC_stmtReset(StatementDescriptor& d) {
  d.max_rows = 0;
  d.skip_rows = 0;
  d.work = 0;
  return 0;
}

}  // namespace design
