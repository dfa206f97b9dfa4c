// Generates the demo module CUSTMAS and modules of 1,000 and 2,000 more
// fields (made from the demo's CUSTOMER table in a design database of their
// own) with the telmir program from the VB4 templates, NEW and then OLD over
// its own files, and measures the floor of each module in the same run and
// of the same kind: one process (cp) that writes the same bytes into the
// same number of files. It prints, for each module, the ratio of a whole NEW
// and of a whole OLD generation to that floor and of OLD to NEW, and a line
// per goal, ending in "met" or "missed":
// - from 1,000 to 2,000 fields the whole run grows at most 2.3 times, NEW
//   and OLD (a run that grows with the fields doubles, a quadratic one
//   quadruples);
// - CUSTMAS, NEW and OLD, takes at most 10 times its floor.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/structure_file.h"
#include "platform/base/text.h"
#include "platform/testing/testing.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Fixture {
  platform::testing::TempDir dir;
  platform::testing::ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path().string()};
  std::string error;
  // Seconds of the last generation of each module and its output files.
  std::map<std::string, double> seconds;
  std::map<std::string, std::map<std::string, std::string>> output;

  // Each module in a design database of its own, so that the columns of
  // the big modules are not read for CUSTMAS.
  fs::path Db(const std::string& module) const { return dir.path() / ("kivrod_" + module + ".db"); }

  Fixture() {
    platform::testing::OdbcTestEnv::ForThisProgram();
    // BIG1000, BIG2000: CUSTMAS on the same table with that many more input
    // fields on the main form, each on a column of its own.
    for (const int fields : {0, 1000, 2000}) {
      const std::string module = fields == 0 ? "CUSTMAS" : "BIG" + std::to_string(fields);
      design::ConnectionRecord record;
      std::string user, password;
      design::gVsDbName.clear();
      if (!design::CreateDesignDatabaseFile(Db(module)).empty() ||
          design::ODBC_connect(record, Db(module).string(), user, password) != 0) {
        error = "no design database: " + design::ODBC_getErrorText();
        return;
      }
      design::gVsStructFilePath = std::string(PRAVIK_SOURCE_DIR) + "/design/templates/DSETINFO/KIVROD";
      if (design::ODBC_loadTableStructureFile("DATA_TO_DBASE") != 0) error = "demo not loaded";
      if (fields > 0) AddBigModule(fields);
      design::ODBC_commit();
      design::ODBC_disconnect(record);
    }
  }

  void AddBigModule(int fields) {
    const std::string module = "BIG" + std::to_string(fields), n = std::to_string(fields);
    const char* tables[] = {"qvd_screen_general", "qvd_screen_fldpan", "qvd_screen_panels", "qvd_screen_functions"};
    for (const char* t : tables) {
      Exec(std::string("CREATE TEMP TABLE x AS SELECT * FROM ") + t + " WHERE module_name = 'CUSTMAS'");
      Exec("UPDATE x SET module_name = '" + module + "'");
      Exec(std::string("INSERT INTO ") + t + " SELECT * FROM x");
      Exec("DROP TABLE x");
    }
    Exec("UPDATE qvd_screen_general SET pc_shortname = '" + platform::ToLowerAscii(module) +
         "' WHERE module_name = '" + module + "'");
    Exec("CREATE TEMP TABLE n AS WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " + n +
         ") SELECT i FROM c");
    Exec("CREATE TEMP TABLE f AS SELECT n.i AS nn, qvd_libdef_fields.* FROM qvd_libdef_fields, n "
         "WHERE table_name = 'CUSTOMER' AND column_name = 'CU_NOTE'");
    Exec("UPDATE f SET column_name = 'B" + n + "X' || nn");
    Exec("ALTER TABLE f DROP COLUMN nn");
    Exec("INSERT INTO qvd_libdef_fields SELECT * FROM f");
    Exec("CREATE TEMP TABLE p AS SELECT n.i AS nn, qvd_screen_fldpan.* FROM qvd_screen_fldpan, n "
         "WHERE module_name = '" + module + "' AND column_name = 'CU_NOTE'");
    Exec("UPDATE p SET column_name = 'B" + n + "X' || nn, panel_name = 'WOLK_PC_DBOX_BP', input_order = 10 + nn, "
         "pc_row_pos = 2300 + 390 * nn");
    Exec("ALTER TABLE p DROP COLUMN nn");
    Exec("INSERT INTO qvd_screen_fldpan SELECT * FROM p");
    for (const char* t : {"n", "f", "p"}) Exec(std::string("DROP TABLE ") + t);
  }

  void Exec(const std::string& sql) {
    design::StatementDescriptor d;
    design::ResultArray result;
    std::string text = sql;
    if (design::ODBC_execSQL(d, text, result) < 0 && error.empty())
      error = sql + ": " + design::ODBC_getErrorText();
  }

  fs::path Folder(const std::string& module) const { return dir.path() / module; }

  // Runs `argv` with `stdin_text` on its standard input and its output
  // thrown away; false when it did not end with status 0.
  static bool RunProcess(std::vector<std::string> argv_text, const std::string& stdin_text) {
    int in[2];
    if (::pipe(in) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    if (rc != 0) {
      ::close(in[1]);
      return false;
    }
    (void)!::write(in[1], stdin_text.data(), stdin_text.size());
    ::close(in[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // Runs telmir for `module` in `mode`; false when it failed.
  bool Generate(const std::string& module, const std::string& mode) {
    const fs::path folder = Folder(module);
    fs::create_directories(folder);
    std::ofstream(folder / "BENCHC.GEN", std::ios::binary)
        << "#|#MODULE=" << module << "\r\n#|#DATASET=KIVROD\r\n#|#DATASOURCE=" << Db(module).string()
        << "\r\n#|#DATABASE=\r\n#|#USERNAME=admin\r\n#|#USERLANGUAGE=ENG\r\n#|#GENMODE=" << mode
        << "\r\n#|#TEMPLATEDIRECTORY=" << PRAVIK_SOURCE_DIR << "/design/templates/BBLOCK\r\n#|#SERVERSRC="
        << dir.path().string()
        << "\r\n#|#SERVERENV=\r\n#|#TEMPLATEVERSION=VB4\r\n#|#TGRPSUFFIX=T\r\n#|#PGRPSUFFIX=P\r\n#|#PROJECTTYPE=\r\n";
    return RunProcess({TELMIR_PATH, "BENCH,," + folder.string()}, "\r\n");
  }

  // The generated client files of `module` (not the log, the request or
  // the template working copies).
  std::map<std::string, std::string> Files(const std::string& module) const {
    std::map<std::string, std::string> files;
    const std::string prefix = platform::ToLowerAscii(module);
    for (const auto& e : fs::directory_iterator(Folder(module))) {
      const std::string name = e.path().filename().string();
      if (name.rfind(prefix, 0) == 0 && name.find(".LOG") == std::string::npos)
        files[name] = platform::ReadFileBytes(e.path()).value_or("");
    }
    return files;
  }
};

Fixture& TheFixture() {
  static Fixture f;
  return f;
}

const char* const kModules[] = {"CUSTMAS", "BIG1000", "BIG2000"};
const char* const kModes[] = {"NEW", "OLD"};

// A whole generation of one module in one mode, as the builder starts it.
void BM_Generate(benchmark::State& state) {
  Fixture& f = TheFixture();
  const std::string module = kModules[state.range(0)], mode = kModes[state.range(1)];
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  // OLD runs over the files of a NEW run.
  if (mode == "OLD" && f.output[module].empty() && !f.Generate(module, "NEW")) {
    state.SkipWithError(("telmir failed for " + module).c_str());
    return;
  }
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!f.Generate(module, mode)) {
      state.SkipWithError(("telmir failed for " + module + " " + mode).c_str());
      return;
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  f.seconds[module + " " + mode] = total / static_cast<double>(state.iterations());
  f.output[module] = f.Files(module);
  std::size_t bytes = 0;
  for (const auto& [name, text] : f.output[module]) bytes += text.size();
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["files"] = static_cast<double>(f.output[module].size());
}

// The floor of the same kind: one process that writes the same bytes into as
// many files (cp from a folder that holds them), started as telmir is.
void BM_Floor(benchmark::State& state) {
  Fixture& f = TheFixture();
  const std::string module = kModules[state.range(0)];
  if (f.output[module].empty()) {
    state.SkipWithError("the module was not generated");
    return;
  }
  const fs::path source = f.dir.path() / ("floor_" + module), target = f.dir.path() / ("floor_out_" + module);
  fs::create_directories(source);
  fs::create_directories(target);
  std::vector<std::string> argv = {"/bin/cp"};
  for (const auto& [name, text] : f.output[module]) {
    std::ofstream(source / name, std::ios::binary) << text;
    argv.push_back((source / name).string());
  }
  argv.push_back(target.string());
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!Fixture::RunProcess(argv, "")) {
      state.SkipWithError("cp failed");
      return;
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double floor = total / static_cast<double>(state.iterations());
  const double new_s = f.seconds[module + " NEW"], old_s = f.seconds[module + " OLD"];
  f.seconds[module + " floor"] = floor;
  state.counters["new_s"] = new_s;
  state.counters["old_s"] = old_s;
  state.counters["floor_s"] = floor;
  state.counters["new_ratio"] = floor > 0 ? new_s / floor : 0;
  state.counters["old_ratio"] = floor > 0 ? old_s / floor : 0;
  state.counters["old_vs_new"] = new_s > 0 ? old_s / new_s : 0;
}

// The goals, from the times measured above in this run.
void BM_Goals(benchmark::State& state) {
  Fixture& f = TheFixture();
  for (auto _ : state) benchmark::DoNotOptimize(f.seconds.size());
  auto line = [&](const std::string& goal, double value, double limit) {
    const bool measured = value > 0;
    std::printf("goal: %s: %.2f (at most %.1f) %s\n", goal.c_str(), value, limit,
                measured && value <= limit ? "met" : "missed");
    state.counters[goal.substr(0, goal.find(':'))] = value;
  };
  for (const char* mode : {"NEW", "OLD"}) {
    const double small = f.seconds[std::string("BIG1000 ") + mode], big = f.seconds[std::string("BIG2000 ") + mode];
    line(std::string(mode) + " growth from 1,000 to 2,000 fields", small > 0 ? big / small : 0, 2.3);
  }
  const double floor = f.seconds["CUSTMAS floor"];
  for (const char* mode : {"NEW", "OLD"})
    line(std::string("CUSTMAS ") + mode + " to the floor of cp writing the same files",
         floor > 0 ? f.seconds[std::string("CUSTMAS ") + mode] / floor : 0, 10.0);
  std::fflush(stdout);
}

BENCHMARK(BM_Generate)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"module", "old"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Floor)->Arg(0)->Arg(1)->Arg(2)->ArgName("module")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Goals)->Iterations(1);

}  // namespace
