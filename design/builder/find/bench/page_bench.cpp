// Reading page 1 and page 200 of a finder's list of 100,000 rows (the Find
// Table query on SQLite): page 200 continues after the key of page 199, so
// it should cost about what page 1 costs (goal: page 200 / page 1 below 2).
// For comparison, page 200 read the way that reads the 199 pages before it
// again and drops them.
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <map>

#include "design/builder/find/finders.h"
#include "design/dbaccess/odbc_lib.h"
#include "platform/testing/testing.h"

namespace {

using namespace design;

constexpr int kRows = 100000;

struct Database {
  platform::testing::OdbcTestEnv env;
  platform::testing::TempDir dir;
  ConnectionRecord record;

  Database() {
    std::string user, password;
    const auto file = dir / "bench.db";
    CreateDesignDatabaseFile(file);
    if (ODBC_connect(record, file.string(), user, password) != 0) {
      std::fprintf(stderr, "cannot connect\n");
      std::exit(1);
    }
    SQLHSTMT h;
    SQLAllocStmt(gVlHdbc, &h);
    SQLExecDirect(h, (SQLCHAR*)"CREATE TABLE qvd_libdef_relations (table_name CHAR(20), comment_text CHAR(25))",
                  SQL_NTS);
    SQLExecDirect(h, (SQLCHAR*)"CREATE UNIQUE INDEX relations_key ON qvd_libdef_relations (table_name)", SQL_NTS);
    SQLPrepare(h, (SQLCHAR*)"INSERT INTO qvd_libdef_relations VALUES (?, ?)", SQL_NTS);
    char name[24], comment[32];
    SQLLEN lengths[2] = {SQL_NTS, SQL_NTS};
    SQLBindParameter(h, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_CHAR, 20, 0, name, sizeof name, &lengths[0]);
    SQLBindParameter(h, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_CHAR, 25, 0, comment, sizeof comment, &lengths[1]);
    for (int r = 1; r <= kRows; ++r) {
      std::snprintf(name, sizeof name, "T%06d", r);
      std::snprintf(comment, sizeof comment, "Table %06d", r);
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

bool Read(const std::string& mode, const char* expect_first) {
  find::TextArray names, comments;
  if (find::tabfi_sd_GetPage(0, mode, 50, "T", names, comments) != 0) return false;
  return names.size() == 51 && names[1] == expect_first;
}

void BM_FirstPage(benchmark::State& state) {
  Db();
  for (auto _ : state)
    if (!Read("FPAGE", "T000001")) state.SkipWithError("page 1 failed");
}

// Page 200 after pages 1 to 199 were read.
void BM_Page200(benchmark::State& state) {
  Db();
  find::FinderModule& m = *find::Finder("tabfi");
  Read("FPAGE", "T000001");
  for (int p = 2; p <= 199; ++p) {
    find::TextArray names, comments;
    find::tabfi_sd_GetPage(0, "NPAGE", 50, "T", names, comments);
  }
  const find::FindFormState at199 = m.state;
  const find::PageCursor cursor199 = m.cursor;
  for (auto _ : state) {
    state.PauseTiming();
    m.state = at199;
    m.cursor = cursor199;
    state.ResumeTiming();
    if (!Read("NPAGE", "T009951")) state.SkipWithError("page 200 failed");
  }
}

// Page 200 with no key to continue from: the 199 pages before it are read
// again and dropped.
void BM_Page200ReadingEarlierPagesAgain(benchmark::State& state) {
  Db();
  find::FinderModule& m = *find::Finder("tabfi");
  for (auto _ : state) {
    state.PauseTiming();
    m.state.PageNr = 199;
    m.cursor = find::PageCursor{};
    state.ResumeTiming();
    if (!Read("NPAGE", "T009951")) state.SkipWithError("page 200 failed");
  }
}

BENCHMARK(BM_FirstPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Page200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Page200ReadingEarlierPagesAgain)->Unit(benchmark::kMicrosecond);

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
  const double first = recorder.times["BM_FirstPage"], page200 = recorder.times["BM_Page200"],
               again = recorder.times["BM_Page200ReadingEarlierPagesAgain"];
  if (first > 0 && page200 > 0)
    std::printf("page 200 / page 1 = %.2f (goal < 2); reading the earlier pages again / page 1 = %.2f\n",
                page200 / first, again / first);
  benchmark::Shutdown();
  return 0;
}
