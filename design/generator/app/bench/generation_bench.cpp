// Generates the demo module CUSTMAS and a module of 200 fields (made from the
// demo's CUSTOMER table in a design database of its own) with the telmir
// program, NEW from the VB4 templates, and writes the same output bytes with
// one buffered write per file. The write benchmark prints the ratio of the
// two times for each module; the goal is a ratio below 3.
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
  fs::path db = dir.path() / "kivrod.db";
  std::string error;
  // Seconds of the last generation of each module and its output files.
  std::map<std::string, double> seconds;
  std::map<std::string, std::map<std::string, std::string>> output;

  Fixture() {
    platform::testing::OdbcTestEnv::ForThisProgram();
    design::ConnectionRecord record;
    std::string user, password;
    design::gVsDbName.clear();
    if (!design::CreateDesignDatabaseFile(db).empty() ||
        design::ODBC_connect(record, db.string(), user, password) != 0) {
      error = "no design database: " + design::ODBC_getErrorText();
      return;
    }
    design::gVsStructFilePath = std::string(PRAVIK_SOURCE_DIR) + "/design/templates/DSETINFO/KIVROD";
    if (design::ODBC_loadTableStructureFile("DATA_TO_DBASE") != 0) error = "demo not loaded";
    // BIG200: CUSTMAS on the same table with 200 more input fields on the
    // main form, each on a column of its own.
    const char* tables[] = {"qvd_screen_general", "qvd_screen_fldpan", "qvd_screen_panels", "qvd_screen_functions"};
    for (const char* t : tables) {
      Exec(std::string("CREATE TEMP TABLE x AS SELECT * FROM ") + t + " WHERE module_name = 'CUSTMAS'");
      Exec("UPDATE x SET module_name = 'BIG200'");
      Exec(std::string("INSERT INTO ") + t + " SELECT * FROM x");
      Exec("DROP TABLE x");
    }
    Exec("UPDATE qvd_screen_general SET pc_shortname = 'big200' WHERE module_name = 'BIG200'");
    Exec("CREATE TEMP TABLE n AS WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 200) "
         "SELECT i FROM c");
    Exec("CREATE TEMP TABLE f AS SELECT n.i AS nn, qvd_libdef_fields.* FROM qvd_libdef_fields, n "
         "WHERE table_name = 'CUSTOMER' AND column_name = 'CU_NOTE'");
    Exec("UPDATE f SET column_name = 'BX' || nn");
    Exec("ALTER TABLE f DROP COLUMN nn");
    Exec("INSERT INTO qvd_libdef_fields SELECT * FROM f");
    Exec("CREATE TEMP TABLE p AS SELECT n.i AS nn, qvd_screen_fldpan.* FROM qvd_screen_fldpan, n "
         "WHERE module_name = 'BIG200' AND column_name = 'CU_NOTE'");
    Exec("UPDATE p SET column_name = 'BX' || nn, panel_name = 'WOLK_PC_DBOX_BP', input_order = 10 + nn, "
         "pc_row_pos = 2300 + 390 * nn");
    Exec("ALTER TABLE p DROP COLUMN nn");
    Exec("INSERT INTO qvd_screen_fldpan SELECT * FROM p");
    design::ODBC_commit();
    design::ODBC_disconnect(record);
  }

  void Exec(const std::string& sql) {
    design::StatementDescriptor d;
    design::ResultArray result;
    std::string text = sql;
    if (design::ODBC_execSQL(d, text, result) < 0 && error.empty())
      error = sql + ": " + design::ODBC_getErrorText();
  }

  fs::path Folder(const std::string& module) const { return dir.path() / module; }

  // Runs telmir for `module` in mode NEW; false when it failed.
  bool Generate(const std::string& module) {
    const fs::path folder = Folder(module);
    fs::create_directories(folder);
    std::ofstream(folder / "BENCHC.GEN", std::ios::binary)
        << "#|#MODULE=" << module << "\r\n#|#DATASET=KIVROD\r\n#|#DATASOURCE=" << db.string()
        << "\r\n#|#DATABASE=\r\n#|#USERNAME=admin\r\n#|#USERLANGUAGE=ENG\r\n#|#GENMODE=NEW\r\n#|#TEMPLATEDIRECTORY="
        << PRAVIK_SOURCE_DIR << "/design/templates/BBLOCK\r\n#|#SERVERSRC=" << dir.path().string()
        << "\r\n#|#SERVERENV=\r\n#|#TEMPLATEVERSION=VB4\r\n#|#TGRPSUFFIX=T\r\n#|#PGRPSUFFIX=P\r\n#|#PROJECTTYPE=\r\n";
    int in[2];
    if (::pipe(in) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::string program = TELMIR_PATH, line = "BENCH,," + folder.string();
    char* argv[] = {program.data(), line.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    if (rc != 0) {
      ::close(in[1]);
      return false;
    }
    (void)!::write(in[1], "\r\n", 2);
    ::close(in[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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

const char* Module(int i) { return i == 0 ? "CUSTMAS" : "BIG200"; }

void BM_GenerateModule(benchmark::State& state) {
  Fixture& f = TheFixture();
  const std::string module = Module(static_cast<int>(state.range(0)));
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!f.Generate(module)) {
      state.SkipWithError(("telmir failed for " + module).c_str());
      return;
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  f.seconds[module] = total / static_cast<double>(state.iterations());
  f.output[module] = f.Files(module);
  std::size_t bytes = 0;
  for (const auto& [name, text] : f.output[module]) bytes += text.size();
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["files"] = static_cast<double>(f.output[module].size());
}

// The floor: the same bytes written with one buffered write per file.
void BM_WriteSameBytes(benchmark::State& state) {
  Fixture& f = TheFixture();
  const std::string module = Module(static_cast<int>(state.range(0)));
  if (f.output[module].empty()) {
    state.SkipWithError("the module was not generated");
    return;
  }
  const fs::path folder = f.dir.path() / "floor";
  fs::create_directories(folder);
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const auto& [name, text] : f.output[module]) {
      std::FILE* out = std::fopen((folder / name).c_str(), "wb");
      std::fwrite(text.data(), 1, text.size(), out);
      std::fclose(out);
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double floor = total / static_cast<double>(state.iterations());
  state.counters["generate_s"] = f.seconds[module];
  state.counters["write_s"] = floor;
  state.counters["ratio"] = floor > 0 ? f.seconds[module] / floor : 0;
}

BENCHMARK(BM_GenerateModule)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteSameBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
