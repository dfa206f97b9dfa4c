// ornave on a demo folder laid out as `make demo` lays it out (scripts/demo.sh
// --layout, with this build tree's programs), driven by the scripts that
// ship with it. Nothing is set beyond what the demo's own files set: its
// Windows directory and its ODBC files; each test has a runtime folder of
// its own, so that the generator's window lock of one test is not another's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/testing/processes.h"
#include "platform/testing/testing.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::ScopedEnv;

fs::path Source() {
  const char* source = std::getenv("PRAVIK_SOURCE_DIR");
  return fs::path(source && *source ? source : PRAVIK_SOURCE_DIR);
}

std::string Read(const fs::path& p) { return platform::ReadFileBytes(p).value_or(""); }

class DemoFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    demo = tmp / "demo";
    const auto layout = platform::testing::RunProgram(
        {"/bin/bash", (Source() / "scripts" / "demo.sh").string(), "--layout", demo.string(), PRAVIK_BUILD_DIR},
        tmp.path());
    ASSERT_EQ(layout.rc, 0) << layout.err << layout.out;
    fs::create_directories(tmp / "run");
    env.emplace_back(std::make_unique<ScopedEnv>("WINDIR", (demo / "WINDOWS").string()));
    env.emplace_back(std::make_unique<ScopedEnv>("ODBCSYSINI", (demo / "odbc").string()));
    env.emplace_back(std::make_unique<ScopedEnv>("ODBCINI", (demo / "odbc" / "odbc.ini").string()));
    env.emplace_back(std::make_unique<ScopedEnv>("PRAVIK_RUNTIME_DIR", (tmp / "run").string()));
    env.emplace_back(std::make_unique<ScopedEnv>("PRAVIK_LAUNCH_LOG", (tmp / "launches.log").string()));
  }

  // ornave headless with the script `script`, its journal in the temporary
  // folder.
  platform::testing::ProgramResult Ornave(const fs::path& script, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {ORNAVE_PATH, "--script", script.string(), "--journal",
                                     (tmp / "journal.txt").string()};
    args.insert(args.end(), more.begin(), more.end());
    return platform::testing::RunProgram(args, tmp.path(), tmp.path());
  }
  fs::path Dir(const char* d) const { return demo / "KIVROD" / d; }
  // The launch record's lines of programs started.
  std::vector<std::string> Started() const {
    std::vector<std::string> out;
    for (const std::string& line : platform::SplitLines(Read(tmp / "launches.log")))
      if (line.find("\tstarted\t") != std::string::npos) out.push_back(line);
    return out;
  }
  static bool AnyHolds(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  platform::testing::TempDir tmp;
  fs::path demo;
  std::vector<std::unique_ptr<ScopedEnv>> env;
};

// The guided tour finds the dictionary object the demo installs, and every
// activity runs to its end: the generator and Visual Basic are the demo's
// own programs, the server DLL and the client EXE are made, and the client
// started by the test run runs.
TEST_F(DemoFolderTest, TheTourRunsEveryActivityToItsEnd) {
  const auto r = Ornave(Source() / "design" / "builder" / "app" / "tour.script", {"--tour"});
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("ornave: ended"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Required DLL file"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(Dir("EXE") / "MYSERVERPROJ1M.DLL"));
  EXPECT_TRUE(fs::exists(Dir("EXE") / "MYCLIENTPROJ1M.EXE"));
  for (const char* log : {"srvmodule1C.LOG", "climodule1C.LOG"})
    EXPECT_EQ(Read(Dir("MODULES") / log).rfind("Code Generation ok.\r\n", 0), 0u) << log;
  // The client module is an item of the client's application menu.
  EXPECT_NE(Read(Dir("PROJ") / "MYCLIENTPROJ1M.FRM").find("      Begin VB.Menu climodule1_item\r\n"),
            std::string::npos);
  const auto started = Started();
  EXPECT_TRUE(AnyHolds(started, (demo / "BIN" / "telmir").string())) << Read(tmp / "launches.log");
  EXPECT_TRUE(AnyHolds(started, (demo / "VB" / "VB5.EXE").string())) << Read(tmp / "launches.log");
  EXPECT_TRUE(AnyHolds(started, (Dir("EXE") / "MYCLIENTPROJ1M.EXE").string())) << Read(tmp / "launches.log");
}

// Without the programs in the demo's folders the builder finds its own,
// beside it in the build tree.
TEST_F(DemoFolderTest, ABuiltTreeFindsItsOwnPrograms) {
  fs::remove(demo / "BIN" / "telmir");
  for (const char* vb : {"VB.EXE", "VB32.EXE", "VB5.EXE"}) fs::remove(demo / "VB" / vb);
  const auto r = Ornave(Source() / "design" / "builder" / "app" / "tour.script", {"--tour"});
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_TRUE(fs::exists(Dir("EXE") / "MYCLIENTPROJ1M.EXE"));
  const fs::path built = fs::path(ORNAVE_PATH).parent_path();
  const std::string map = Read(built / "PROGRAMS.INI");
  EXPECT_NE(map.find("TELMIR.EXE="), std::string::npos) << map;
  const auto started = Started();
  EXPECT_FALSE(AnyHolds(started, (demo / "BIN" / "telmir").string()));
  EXPECT_TRUE(AnyHolds(started, "/design/generator/app/telmir\t")) << Read(tmp / "launches.log");
  EXPECT_TRUE(AnyHolds(started, "/platform/shell/pravik-vb-standin\t")) << Read(tmp / "launches.log");
}

}  // namespace
