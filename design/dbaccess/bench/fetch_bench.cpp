// Fetching 100,000 rows of 10 text columns from SQLite: ODBC_execSQL into a
// ResultArray (block fetch) against two floors on the same query: a bare
// SQLFetch/SQLGetData loop, and the true floor, a bare SQLBindCol and
// SQLExtendedFetch loop that stores the values. Prints both ratios (goal:
// at most 1.3 against the true floor) and the array's memory against its
// text size, after compaction and at its peak while rows arrive (goal: at
// most 2).
//
// Writing a table into a TableStructure File (DATA_TO_FILE) at a page size
// of 15: the cost of a row must not grow with the rows before it, so 20,000
// rows cost ten times 2,000. The ratios use processor time, which other
// work on a shared machine does not stretch.
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <new>

#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "design/dbaccess/structure_file.h"
#include "platform/testing/testing.h"

// Bytes held through operator new, now and at the highest since the last
// reset: the peak memory of a fetch.
std::atomic<long long> g_heap_now{0}, g_heap_peak{0};

void* CountedAlloc(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  long long now = g_heap_now += static_cast<long long>(malloc_usable_size(p));
  long long peak = g_heap_peak.load();
  while (now > peak && !g_heap_peak.compare_exchange_weak(peak, now)) {
  }
  return p;
}
void CountedFree(void* p) {
  if (!p) return;
  g_heap_now -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}

void* operator new(std::size_t n) { return CountedAlloc(n); }
void* operator new[](std::size_t n) { return CountedAlloc(n); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedFree(p); }

namespace {

using namespace design;

constexpr int kRows = 100000;
constexpr int kCols = 10;
const char* kQuery = "SELECT c1, c2, c3, c4, c5, c6, c7, c8, c9, c10 FROM bench";

struct Database {
  platform::testing::OdbcTestEnv env;
  platform::testing::TempDir dir;
  ConnectionRecord record;

  Database() {
    std::string user, password;
    if (!CreateDesignDatabaseFile(dir / "bench.db").empty() ||
        ODBC_connect(record, (dir / "bench.db").string(), user, password) != 0) {
      std::fprintf(stderr, "cannot connect\n");
      std::exit(1);
    }
    SQLHSTMT h;
    SQLAllocStmt(gVlHdbc, &h);
    std::string create = "CREATE TABLE bench (";
    for (int c = 1; c <= kCols; ++c) create += (c > 1 ? ", c" : "c") + std::to_string(c) + " VARCHAR(20)";
    create += ")";
    SQLExecDirect(h, (SQLCHAR*)create.c_str(), SQL_NTS);
    SQLPrepare(h, (SQLCHAR*)"INSERT INTO bench VALUES (?,?,?,?,?,?,?,?,?,?)", SQL_NTS);
    char values[kCols][24];
    SQLLEN lengths[kCols];
    for (int c = 0; c < kCols; ++c)
      SQLBindParameter(h, c + 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0, values[c], sizeof values[c],
                       &lengths[c]);
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) {
        std::snprintf(values[c], sizeof values[c], "value %06d/%02d", r, c);
        lengths[c] = SQL_NTS;
      }
      SQLExecute(h);
    }
    SQLFreeStmt(h, SQL_DROP);
    ODBC_commit();
  }
  ~Database() { ODBC_disconnect(record); }
};

Database& Db() {
  static Database db;
  return db;
}

double g_memory_ratio = 0, g_peak_ratio = 0;

void BM_ExecSqlIntoResultArray(benchmark::State& state) {
  Db();
  StatementDescriptor d;
  for (auto _ : state) {
    const long long base = g_heap_now.load();
    g_heap_peak = base;
    ResultArray r;
    std::string sql = kQuery;
    if (ODBC_execSQL(d, sql, r) != 0 || r.UpperRow() != kRows) state.SkipWithError("query failed");
    const double text = static_cast<double>(r.TextBytes());
    g_memory_ratio = static_cast<double>(r.MemoryBytes()) / text;
    g_peak_ratio = static_cast<double>(g_heap_peak.load() - base) / text;
    benchmark::DoNotOptimize(r);
  }
  state.counters["memory/text"] = g_memory_ratio;
  state.counters["peak/text"] = g_peak_ratio;
}

// The true floor: columns bound once, 50 rows per SQLExtendedFetch, every
// value copied into one text store with its offset.
void BM_BareBindExtendedFetch(benchmark::State& state) {
  Db();
  constexpr int kBlock = 50, kWidth = 24;
  SQLHSTMT h;
  SQLAllocStmt(gVlHdbc, &h);
  SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(kBlock)), 0);
  std::vector<char> buffers(static_cast<std::size_t>(kCols) * kBlock * kWidth);
  std::vector<SQLLEN> ind(static_cast<std::size_t>(kCols) * kBlock);
  for (auto _ : state) {
    SQLExecDirect(h, (SQLCHAR*)kQuery, SQL_NTS);
    for (int c = 0; c < kCols; ++c)
      SQLBindCol(h, c + 1, SQL_C_CHAR, &buffers[static_cast<std::size_t>(c) * kBlock * kWidth], kWidth,
                 &ind[static_cast<std::size_t>(c) * kBlock]);
    std::string store;
    std::vector<std::uint32_t> offsets;
    SQLULEN got = 0;
    SQLUSMALLINT status[kBlock];
    long rows = 0;
    while (SQL_SUCCEEDED(SQLExtendedFetch(h, SQL_FETCH_NEXT, 0, &got, status))) {
      for (SQLULEN r = 0; r < got; ++r, ++rows)
        for (int c = 0; c < kCols; ++c) {
          const std::size_t cell = static_cast<std::size_t>(c) * kBlock + r;
          offsets.push_back(static_cast<std::uint32_t>(store.size()));
          if (ind[cell] > 0) store.append(&buffers[cell * kWidth], static_cast<std::size_t>(ind[cell]));
        }
    }
    SQLFreeStmt(h, SQL_CLOSE);
    SQLFreeStmt(h, SQL_UNBIND);
    if (rows != kRows) state.SkipWithError("fetch failed");
    benchmark::DoNotOptimize(store);
    benchmark::DoNotOptimize(offsets);
  }
  SQLFreeStmt(h, SQL_DROP);
  ODBC_rollback();
}

void BM_BareFetchGetData(benchmark::State& state) {
  Db();
  SQLHSTMT h;
  SQLAllocStmt(gVlHdbc, &h);
  for (auto _ : state) {
    SQLExecDirect(h, (SQLCHAR*)kQuery, SQL_NTS);
    long rows = 0, bytes = 0;
    char buf[24];
    SQLLEN ind;
    while (SQL_SUCCEEDED(SQLFetch(h))) {
      ++rows;
      for (int c = 1; c <= kCols; ++c) {
        SQLGetData(h, c, SQL_C_CHAR, buf, sizeof buf, &ind);
        bytes += ind;
      }
    }
    SQLFreeStmt(h, SQL_CLOSE);
    if (rows != kRows) state.SkipWithError("fetch failed");
    benchmark::DoNotOptimize(bytes);
  }
  SQLFreeStmt(h, SQL_DROP);
  ODBC_rollback();
}

// DATA_TO_FILE of the first `rows` rows (a table of its own per size).
void BM_DataToFile(benchmark::State& state) {
  Db();
  const int rows = static_cast<int>(state.range(0));
  const std::string table = "bench_" + std::to_string(rows);
  StatementDescriptor d;
  ResultArray r;
  std::string sql = "CREATE TABLE " + table + " AS SELECT * FROM bench LIMIT " + std::to_string(rows);
  if (ODBC_execSQL(d, sql, r) != 0 && ODBC_execSQL(d, sql = "SELECT 1", r) != 0) state.SkipWithError("no table");
  ODBC_commit();
  std::vector<std::string> head = {"#|#TABLE=" + table + "#|#SHORTNAME=#|#DESCR="};
  for (int c = 1; c <= kCols; ++c)
    head.push_back("#|#COLUMN=c" + std::to_string(c) + "#|#SHORTNAME=#|#DESCR=#|#DATATYPE=VARYING(20)#|#SCALE=0#|#PRIMKEY=0");
  const std::string base = (Db().dir / table).string();
  gViRowsPerPage = 15;
  for (auto _ : state) {
    state.PauseTiming();
    {
      std::ofstream out(base + ".IMP", std::ios::binary);
      for (const auto& l : head) out << l << "\r\n";
    }
    gVsStructFilePath = base;
    state.ResumeTiming();
    if (ODBC_loadTableStructureFile("DATA_TO_FILE") != 0) state.SkipWithError("DATA_TO_FILE failed");
  }
  state.counters["rows"] = rows;
}

BENCHMARK(BM_ExecSqlIntoResultArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFetchGetData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareBindExtendedFetch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataToFile)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

class Recorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) times[r.benchmark_name()] = r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  double ours = recorder.times["BM_ExecSqlIntoResultArray"], bare = recorder.times["BM_BareFetchGetData"],
         floor = recorder.times["BM_BareBindExtendedFetch"];
  if (ours > 0 && bare > 0 && floor > 0)
    std::printf("ODBC_execSQL into a ResultArray / bare SQLFetch+SQLGetData = %.2f; "
                "/ bare SQLBindCol+SQLExtendedFetch storing the values (true floor) = %.2f (goal <= 1.3); "
                "array memory / text = %.2f after compaction, %.2f at its peak (goal <= 2)\n",
                ours / bare, ours / floor, g_memory_ratio, g_peak_ratio);
  double small = recorder.times["BM_DataToFile/2000"], large = recorder.times["BM_DataToFile/20000"];
  if (small > 0 && large > 0)
    std::printf("DATA_TO_FILE at 15 rows a page: cost per row of 20,000 rows / of 2,000 rows = %.2f (goal: about 1)\n",
                (large / 20000) / (small / 2000));
  benchmark::Shutdown();
  return 0;
}
