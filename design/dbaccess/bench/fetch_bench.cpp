// Fetching 100,000 rows of 10 text columns from SQLite: ODBC_execSQL into a
// ResultArray (block fetch) against a bare SQLFetch/SQLGetData loop on the
// same query, the floor that the driver sets. Prints both, their ratio
// (goal: at most 1.3) and the array's memory against its text size (goal:
// at most 2).
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <map>
#include <memory>

#include "design/dbaccess/odbc_lib.h"
#include "platform/testing/testing.h"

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
    if (ODBC_connect(record, (dir / "bench.db").string(), user, password) != 0) {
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

double g_memory_ratio = 0;

void BM_ExecSqlIntoResultArray(benchmark::State& state) {
  Db();
  StatementDescriptor d;
  for (auto _ : state) {
    ResultArray r;
    std::string sql = kQuery;
    if (ODBC_execSQL(d, sql, r) != 0 || r.UpperRow() != kRows) state.SkipWithError("query failed");
    g_memory_ratio = static_cast<double>(r.MemoryBytes()) / static_cast<double>(r.TextBytes());
    benchmark::DoNotOptimize(r);
  }
  state.counters["memory/text"] = g_memory_ratio;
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

BENCHMARK(BM_ExecSqlIntoResultArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFetchGetData)->Unit(benchmark::kMillisecond);

class Recorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  double ours = recorder.times["BM_ExecSqlIntoResultArray"], bare = recorder.times["BM_BareFetchGetData"];
  if (ours > 0 && bare > 0)
    std::printf("ODBC_execSQL into a ResultArray / bare SQLFetch+SQLGetData = %.2f (goal <= 1.3); "
                "array memory / text = %.2f (goal <= 2)\n",
                ours / bare, g_memory_ratio);
  benchmark::Shutdown();
  return 0;
}
