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

#include "design/generator/engine/tests/basic_blocks.h"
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

// The designer's path from a new project to generated code, as the
// Project Explorer takes it: the module made by the wizard is an item of the
// project's application menu, the generator started from the builder finds
// the demo's programs, and the files it writes are whole Visual Basic.
TEST_F(DemoFolderTest, TheWalkFromANewProjectToGeneratedCode) {
  const auto r = Ornave(Source() / "design" / "builder" / "app" / "walk.script");
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("ornave: ended"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Error while editing"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Error 53"), std::string::npos) << r.out;
  // The menu item and its Click procedure in the project's main form, in
  // the application menu before its End Application item.
  const std::string frm = Read(Dir("PROJ") / "WALKM.FRM");
  const auto item = frm.find("      Begin VB.Menu custwlk_item\r\n         Caption = \"custwlk\"\r\n      End\r\n");
  ASSERT_NE(item, std::string::npos) << frm;
  EXPECT_EQ(frm.find("      Begin VB.Menu WOLK_End_Application"), frm.find("      End\r\n", item) + 11) << frm;
  EXPECT_NE(frm.find("Private Sub custwlk_item_Click ()"), std::string::npos);
  EXPECT_EQ(generator::testing::BlockFault(frm), "") << frm;
  // The job's log and the client files it wrote, each of whole blocks.
  EXPECT_EQ(Read(Dir("MODULES") / "custwlkC.LOG").rfind("Code Generation ok.\r\n", 0), 0u)
      << Read(Dir("MODULES") / "custwlkC.LOG");
  for (const char* file : {"custwlkB.FRM", "custwlkC.BAS", "custwlkO.BAS", "custwlkD.CLS"}) {
    const fs::path p = Dir("MODULES") / file;
    ASSERT_TRUE(fs::exists(p)) << file;
    EXPECT_EQ(generator::testing::BlockFault(Read(p)), "") << file;
  }
  // The column added in Define Form is on the generated form.
  EXPECT_NE(Read(Dir("MODULES") / "custwlkB.FRM").find("cu_country"), std::string::npos);
  // The project file names the module's files.
  EXPECT_NE(Read(Dir("PROJ") / "WALKM.VBP").find("CUSTWLKB.FRM"), std::string::npos);
  EXPECT_FALSE(fs::exists(Dir("PROJ") / "WALKM.TMP"));
}

}  // namespace
