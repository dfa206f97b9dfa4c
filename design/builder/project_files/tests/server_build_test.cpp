// The server build files of the TP environments: a small project's build
// script, STDL group files, client declarations and task group definition,
// each with its regions emptied as a new project has them; design modules
// added (files compared byte for byte with reviewed golden files) and
// removed again (the files come back to what they were).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "design/builder/appservices/app_state.h"
#include "design/builder/project_files/client_project.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/server_build.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/testing/testing.h"

namespace project_files::testing {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) { return platform::ReadFileBytes(p).value_or("<missing>"); }

fs::path Source() {
  const char* source = std::getenv("PRAVIK_SOURCE_DIR");
  return fs::path(source && *source ? source : PRAVIK_SOURCE_DIR);
}
std::string Golden(const std::string& name) {
  return Read(Source() / "design" / "builder" / "project_files" / "tests" / "golden" / name);
}

// A file whose regions are empty: the head lines, then each region's begin
// and end marker lines (comment prefix `prefix`), then the tail lines.
std::string Regions(const std::string& prefix, const std::vector<std::string>& head,
                    const std::vector<std::string>& words, const std::vector<std::string>& tail,
                    const std::map<std::string, std::vector<std::string>>& inside = {}) {
  std::vector<std::string> lines = head;
  for (const std::string& w : words) {
    lines.push_back(prefix + "(* _Z" + w + ".._ *)");
    if (auto it = inside.find(w); it != inside.end()) lines.insert(lines.end(), it->second.begin(), it->second.end());
    lines.push_back(prefix + "(* _..Z" + w + "_ *)");
  }
  lines.insert(lines.end(), tail.begin(), tail.end());
  return platform::JoinCrlf(lines);
}

const std::vector<std::string> kComRegions = {"COMPILE_WKSP", "COMPILE_TASK", "COMPILE_3GL",
                                              "LINK_TASK",    "LINK_READ",    "LINK_WRITE"};
const std::vector<std::string> kMakRegions = {"MAKE_WKSP",     "COMPILE_WKSP",  "TASK0_GRP_WKSP", "TASK0_WKSP",
                                              "TASK_GRP_WKSP", "PROC_GRP_WKSP", "COMPILE_TASK",   "COMPILE_3GL",
                                              "LINK_TASK",     "LINK_READ",     "LINK_WRITE"};

class ServerBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(proj());
    fs::create_directories(server());
    ResetCurrentProject();
    gBuilderDirectories = [this] {
      BuilderDirectories d;
      d.project = platform::ToWindowsPath(proj());
      d.server = platform::ToWindowsPath(server());
      d.project_template = platform::ToWindowsPath(Source() / "design" / "templates");
      d.tp_long_names = long_names;
      return d;
    };
    appservices::gVsProject = "DEMO";
  }
  void TearDown() override {
    gBuilderDirectories = nullptr;
    appservices::gVsProject.clear();
    ResetCurrentProject();
  }
  fs::path proj() const { return tmp.path() / "PROJ"; }
  fs::path server() const { return tmp.path() / "SERVER"; }
  static void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

  // The four STDL group files and the client declarations, regions empty.
  void WriteStdlFiles(const fs::path& t0grp, const fs::path& t0def, const fs::path& tgrp, const fs::path& pgrp,
                      const fs::path& decl, const std::string& project) {
    Write(t0grp, Regions("! ", {}, {"INCLUDE_WKSP"}, {}) + Regions("! ", {"    tasks are"}, {"TASKS"}, {"    end tasks;"}));
    Write(t0def, Regions("! ", {}, {"INCLUDE_WKSP", "TASK_DEFINITIONS"}, {}));
    Write(tgrp, Regions("! ", {}, {"INCLUDE_WKSP"}, {}) + Regions("! ", {"    tasks are"}, {"TASKS"}, {"    end tasks;"}));
    Write(pgrp, Regions("! ", {}, {"INCLUDE_WKSP", "RPROC_PROCEDURES", "WPROC_PROCEDURES"}, {}));
    Write(decl, Regions("'", {"Attribute VB_Name = \"" + project + "D\""}, {"declare_dll"}, {}));
  }

  platform::testing::TempDir tmp;
  std::string long_names = "N";
};

using AddFn = void (*)(std::string&, std::string&, const std::string&, const std::string&);
using RemoveFn = void (*)(std::string&, std::string&, const std::string&);

struct EnvCase {
  const char* name;
  const char* environment;
  const char* project;
  const char* version;
  bool long_names;
  AddFn add;
  RemoveFn remove;
  // golden name -> file (relative to the temporary folder)
  std::vector<std::pair<std::string, std::string>> files;
};

// Each PELXxp environment: ORD (M_TAB) and CUS (S_TAB) go into every file;
// removing both gives the files back as they were.
TEST_F(ServerBuildTest, PelxxpModulesAreAddedToEveryServerFileAndRemovedAgain) {
  const std::vector<EnvCase> cases = {
      {"QYX01, non-composable, VB4",
       "OpenYLZ/PELXxp(NC)/VNX Cobol/Rdb",
       "DEMO",
       "VB4",
       false,
       bldrAddModuleQYX01,
       bldrRemoveModuleQYX01,
       {{"qyx01_DEMOB.COM", "PROJ/DEMOB.COM"},
        {"qyx01_DEMO0.STD", "SERVER/DEMO0.STD"},
        {"qyx01_DEMO1.STD", "SERVER/DEMO1.STD"},
        {"qyx01_DEMOT.STD", "SERVER/DEMOT.STD"},
        {"qyx01_DEMOP.STD", "SERVER/DEMOP.STD"},
        {"qyx01_DEMOD.BAS", "PROJ/DEMOD.BAS"}}},
      {"NTX12, composable, VB5, project stored as Demo",
       "WindowsNT/PELXxp/C/SQLServer",
       "Demo",
       "VB5",
       false,
       bldrAddModuleNTX12,
       bldrRemoveModuleNTX12,
       {{"ntx12_DEMOB.MAK", "SERVER/DEMOB.MAK"},
        {"ntx12_DEMO0.STD", "SERVER/DEMO0.STD"},
        {"ntx12_DEMO1.STD", "SERVER/DEMO1.STD"},
        {"ntx12_DEMOT.STD", "SERVER/DEMOT.STD"},
        {"ntx12_DEMOP.STD", "SERVER/DEMOP.STD"},
        {"ntx12_DemoD.BAS", "PROJ/DemoD.BAS"}}},
      {"TXX02, long names",
       "TarventUnix/PELXxp/VNX Cobol/Oracle",
       "Demo",
       "VB432",
       true,
       bldrAddModuleTXX02,
       bldrRemoveModuleTXX02,
       {{"txx02_demo_build_servers.mak", "SERVER/demo_build_servers.mak"}}},
  };
  for (const EnvCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(proj());
    fs::remove_all(server());
    fs::create_directories(proj());
    fs::create_directories(server());
    long_names = c.long_names ? "Y" : "N";
    appservices::gVsProject = c.project;
    gVsTpEnvironment = c.environment;
    CurrVBversion = c.version;
    const bool qyx = c.add == bldrAddModuleQYX01;
    const bool txx = c.add == bldrAddModuleTXX02;
    const fs::path build = qyx ? proj() / "DEMOB.COM" : txx ? server() / "demo_build_servers.mak" : server() / "DEMOB.MAK";
    const std::string build_text = qyx ? Regions("$! ", {"$! build servers of DEMO"}, kComRegions, {"$ EXIT"})
                                       : Regions("# ", {"# make file of Demo"}, kMakRegions, {"# end"});
    Write(build, build_text);
    std::vector<fs::path> stdl;
    if (txx) {
      stdl = {server() / "demo_task0_grp.std", server() / "demo_task0.std", server() / "demo_task_grp.std",
              server() / "demo_proc_grp.std", proj() / "demod.bas"};
    } else {
      stdl = {server() / "DEMO0.STD", server() / "DEMO1.STD", server() / "DEMOT.STD", server() / "DEMOP.STD",
              proj() / (std::string(c.project) + "D.BAS")};
    }
    WriteStdlFiles(stdl[0], stdl[1], stdl[2], stdl[3], stdl[4], c.project);
    std::map<fs::path, std::string> before;
    for (const fs::path& p : stdl) before[p] = Read(p);
    before[build] = build_text;

    std::string result, message;
    gVvProgressPercent = 0;
    gVvProgressStep = 5;
    c.add(result, message, "ORD", "M_TAB");
    ASSERT_EQ(result, "Y") << message;
    EXPECT_EQ(message, "");
    // The build script, four group files and the declarations: one step each.
    EXPECT_EQ(gVvProgressPercent, 35);
    c.add(result, message, "CUS", "S_TAB");
    ASSERT_EQ(result, "Y") << message;
    // A module already in the build script: nothing changes, no progress.
    const int progress = gVvProgressPercent;
    const std::string script = Read(build);
    c.add(result, message, "ORD", "M_TAB");
    EXPECT_EQ(result, "Y");
    EXPECT_EQ(gVvProgressPercent, progress);
    EXPECT_EQ(Read(build), script);

    for (const auto& [golden, file] : c.files) EXPECT_EQ(Read(tmp.path() / file), Golden(golden)) << golden;
    if (txx) {
      // Lower-case names in the entries, the upper-case name after the marks,
      // the declaration with the project as stored.
      EXPECT_NE(Read(stdl[0]).find("  TASK ordt0" + std::string(23, ' ') + "! ORDT0_taskstart*\r\n"), std::string::npos);
      EXPECT_NE(Read(stdl[1]).find("in group demo_task_group\r\n"), std::string::npos) << Read(stdl[1]);
      EXPECT_NE(Read(stdl[2]).find("  COMPOSABLE TASK cust" + std::string(8, ' ') + "! CUST_taskstart*\r\n"),
                std::string::npos);
      EXPECT_NE(Read(stdl[3]).find("  PROCEDURE ordw ARGUMENT IS orda;\r\n"), std::string::npos);
      EXPECT_EQ(Read(stdl[3]).find("PROCEDURE cusw"), std::string::npos);
      EXPECT_NE(Read(stdl[4]).find("Declare Sub cust0 Lib \"DemoD.dll\" (aVuErrInfo As gTuPELXXPErrInfoType, "
                                   "aVuWksp As gTucusAscWkspType)\r\n"),
                std::string::npos);
    }
    // No scratch file is left behind.
    for (const fs::path& dir : {proj(), server()})
      for (const auto& e : fs::directory_iterator(dir)) {
        const std::string ext = platform::ToUpperAscii(e.path().extension().string());
        EXPECT_TRUE(ext != ".TMP" && ext != ".TM1" && ext != ".TM2") << e.path();
      }

    c.remove(result, message, "ORD");
    ASSERT_EQ(result, "Y") << message;
    c.remove(result, message, "CUS");
    ASSERT_EQ(result, "Y") << message;
    for (const auto& [p, bytes] : before) EXPECT_EQ(Read(p), bytes) << p;
    // Removing a module that is not there changes nothing.
    c.remove(result, message, "ORD");
    EXPECT_EQ(result, "Y");
    for (const auto& [p, bytes] : before) EXPECT_EQ(Read(p), bytes) << p;
  }
}

// A short name that ends with another (AB and XAB) keeps its own blocks.
TEST_F(ServerBuildTest, AModuleWhoseNameEndsWithAnotherKeepsItsBlocks) {
  gVsTpEnvironment = "WindowsNT/PELXxp/C/SQLServer";
  CurrVBversion = "VB5";
  const fs::path build = server() / "DEMOB.MAK";
  const std::vector<fs::path> stdl = {server() / "DEMO0.STD", server() / "DEMO1.STD", server() / "DEMOT.STD",
                                      server() / "DEMOP.STD", proj() / "DEMOD.BAS"};
  auto fresh = [&] {
    Write(build, Regions("# ", {}, kMakRegions, {}));
    WriteStdlFiles(stdl[0], stdl[1], stdl[2], stdl[3], stdl[4], "DEMO");
  };
  std::string result, message;
  fresh();
  bldrAddModuleNTX12(result, message, "XAB", "M_TAB");
  ASSERT_EQ(result, "Y") << message;
  std::map<fs::path, std::string> only_xab;
  for (const fs::path& p : stdl) only_xab[p] = Read(p);
  only_xab[build] = Read(build);
  // AB is not taken for present because XAB is.
  bldrAddModuleNTX12(result, message, "AB", "M_TAB");
  ASSERT_EQ(result, "Y") << message;
  EXPECT_NE(Read(build).find("AB_tcompstart*\r\nabt.obj : abt.std \\\r\n"), std::string::npos);
  bldrRemoveModuleNTX12(result, message, "AB");
  ASSERT_EQ(result, "Y") << message;
  for (const auto& [p, bytes] : only_xab) EXPECT_EQ(Read(p), bytes) << p;

  // The same in the QYP01 build files.
  gVsTpEnvironment = "OpenYLZ/PELX/VNX Cobol/Rdb";
  Write(proj() / "DEMOB.COM", Regions("$! ", {}, {"COMPILE_WKSP", "COMPILE_TASK", "COMPILE_3GL", "LINK_READ", "LINK_WRITE"}, {}));
  Write(server() / "DEMOT.TDF", Regions("! ", {}, {"TASKS", "RPROC", "WPROC"}, {}));
  bldrAddModuleQYP01(result, message, "XAB", "M_TAB");
  ASSERT_EQ(result, "Y") << message;
  const std::string com = Read(proj() / "DEMOB.COM"), tdf = Read(server() / "DEMOT.TDF");
  bldrAddModuleQYP01(result, message, "AB", "M_TAB");
  ASSERT_EQ(result, "Y") << message;
  bldrRemoveModuleQYP01(result, message, "AB");
  ASSERT_EQ(result, "Y") << message;
  EXPECT_EQ(Read(proj() / "DEMOB.COM"), com);
  EXPECT_EQ(Read(server() / "DEMOT.TDF"), tdf);
}

// QYP01: the build command procedure and the task group definition with
// the separator tokens of the two procedure lists, newest first.
TEST_F(ServerBuildTest, Qyp01ModulesKeepTheProcedureListsSeparated) {
  gVsTpEnvironment = "OpenYLZ/PELX/VNX Cobol/Rdb";
  const std::string com = Regions("$! ", {"$! build servers of DEMO"},
                                  {"COMPILE_WKSP", "COMPILE_TASK", "COMPILE_3GL", "LINK_READ", "LINK_WRITE"}, {"$ EXIT"});
  const std::string tdf = Regions("! ", {"! task group of DEMO"}, {"TASKS", "RPROC", "WPROC"}, {"END TASK GROUP."});
  Write(proj() / "DEMOB.COM", com);
  Write(server() / "DEMOT.TDF", tdf);
  std::string result, message;
  for (auto [s, block] : {std::pair{"A", "M_TAB"}, std::pair{"B", "S_TAB"}, std::pair{"C", "M_TAB"}}) {
    bldrAddServerModule(result, message, s, block);
    ASSERT_EQ(result, "Y") << message;
  }
  EXPECT_EQ(Read(proj() / "DEMOB.COM"), Golden("qyp01_DEMOB.COM"));
  EXPECT_EQ(Read(server() / "DEMOT.TDF"), Golden("qyp01_DEMOT.TDF"));
  // The newest entry goes: the next one becomes the first of its list.
  bldrRemoveServerModule(result, message, "C");
  ASSERT_EQ(result, "Y") << message;
  const std::string after_c = Read(server() / "DEMOT.TDF");
  EXPECT_NE(after_c.find("! B_rprocstart*\r\n        !#R,INACTIVE#!\r\n        BR\r\n"), std::string::npos) << after_c;
  EXPECT_NE(after_c.find("! A_wprocstart*\r\n        !#W,INACTIVE#!\r\n        AW\r\n"), std::string::npos) << after_c;
  EXPECT_NE(after_c.find("! A_rprocstart*\r\n        , !#R,ACTIVE#!\r\n"), std::string::npos) << after_c;
  bldrRemoveServerModule(result, message, "B");
  bldrRemoveServerModule(result, message, "A");
  ASSERT_EQ(result, "Y") << message;
  EXPECT_EQ(Read(proj() / "DEMOB.COM"), com);
  EXPECT_EQ(Read(server() / "DEMOT.TDF"), tdf);

  // With the long names the files are DEMO_BUILD_SERVERS.COM and
  // DEMO_TASK_GRP.TDF; a missing task group file fails the removal after
  // the build procedure was cleaned.
  long_names = "Y";
  Write(proj() / "DEMO_BUILD_SERVERS.COM", com);
  bldrRemoveModuleQYP01(result, message, "A");
  EXPECT_EQ(result, "N");
  EXPECT_EQ(message, "Can not open file " + platform::ToWindowsPath(server()) + "\\DEMO_TASK_GRP.TDF.");
}

// Failures: a missing marker stops the insertions there; a missing build
// script or template is reported; an unusable short name touches nothing.
TEST_F(ServerBuildTest, FailuresNameTheFileAndTheMarker) {
  gVsTpEnvironment = "OpenYLZ/PELXxp/VNX Cobol/Rdb";
  CurrVBversion = "VB5";
  const std::string pd = platform::ToWindowsPath(proj());
  const std::string sd = platform::ToWindowsPath(server());
  std::string result, message;

  // No build script: the add fails at the first section's marker, the
  // remove says the file cannot be opened.
  bldrAddModuleQYX01(result, message, "ORD", "M_TAB");
  EXPECT_EQ(result, "N");
  EXPECT_EQ(message, "Error while editing file " + pd + "\\DEMOB.COM.\r\nString '(* _..ZCOMPILE_TASK_ *)' not found.");
  bldrRemoveModuleQYX01(result, message, "ORD");
  EXPECT_EQ(result, "N");
  EXPECT_EQ(message, "Can not open file " + pd + "\\DEMOB.COM.");

  // A script without LINK_TASK: the sections before it stay inserted.
  std::vector<std::string> regions = kComRegions;
  regions.erase(std::find(regions.begin(), regions.end(), "LINK_TASK"));
  Write(proj() / "DEMOB.COM", Regions("$! ", {}, regions, {}));
  bldrAddModuleQYX01(result, message, "ORD", "M_TAB");
  EXPECT_EQ(result, "N");
  EXPECT_EQ(message, "Error while editing file " + pd + "\\DEMOB.COM.\r\nString '(* _..ZLINK_TASK_ *)' not found.");
  const std::string partial = Read(proj() / "DEMOB.COM");
  EXPECT_NE(partial.find("ORD_3glcompend%"), std::string::npos);
  EXPECT_EQ(partial.find("ORD_rlinkstart*"), std::string::npos);
  EXPECT_FALSE(fs::exists(server() / "DEMO0.STD"));

  // A full script but no task-0 template: the group files are not touched.
  Write(proj() / "DEMOB.COM", Regions("$! ", {}, kComRegions, {}));
  gBuilderDirectories = [this] {
    BuilderDirectories d;
    d.project = platform::ToWindowsPath(proj());
    d.server = platform::ToWindowsPath(server());
    d.project_template = platform::ToWindowsPath(tmp.path() / "NOTEMPLATES");
    return d;
  };
  WriteStdlFiles(server() / "DEMO0.STD", server() / "DEMO1.STD", server() / "DEMOT.STD", server() / "DEMOP.STD",
                 proj() / "DEMOD.BAS", "DEMO");
  const std::string group = Read(server() / "DEMO0.STD");
  bldrAddModuleQYX01(result, message, "ORD", "S_TAB");
  EXPECT_EQ(result, "N");
  EXPECT_EQ(message, "Template file " + platform::ToWindowsPath(tmp.path() / "NOTEMPLATES") +
                         "\\BBLOCK\\QYX01_0T.STD not found.");
  EXPECT_EQ(Read(server() / "DEMO0.STD"), group);
  EXPECT_NE(Read(proj() / "DEMOB.COM").find("ORD_tcompstart*"), std::string::npos);

  // A declaration file without its marker.
  SetUp();
  gVsTpEnvironment = "OpenYLZ/PELXxp/VNX Cobol/Rdb";
  Write(proj() / "DEMOB.COM", Regions("$! ", {}, kComRegions, {}));
  WriteStdlFiles(server() / "DEMO0.STD", server() / "DEMO1.STD", server() / "DEMOT.STD", server() / "DEMOP.STD",
                 proj() / "DEMOD.BAS", "DEMO");
  Write(proj() / "DEMOD.BAS", "Attribute VB_Name = \"DEMOD\"\r\n");
  bldrAddModuleQYX01(result, message, "ORD", "S_TAB");
  EXPECT_EQ(result, "N");
  EXPECT_EQ(message, "Error while editing file " + pd + "\\DEMOD.BAS.\r\nString '(* _..Zdeclare_dll_ *)' not found.");
  EXPECT_NE(Read(server() / "DEMOP.STD").find("  PROCEDURE ORDR ARGUMENT IS ORDa;"), std::string::npos);

  // Short names that would leave their line or their folder.
  const std::string script = Read(proj() / "DEMOB.COM");
  for (const std::string bad : {"", "A\r\nB", "..", "A\\B", "A/B", "A B"}) {
    bldrAddModuleQYX01(result, message, bad, "M_TAB");
    EXPECT_EQ(result, "N") << bad;
    bldrRemoveModuleQYX01(result, message, bad);
    EXPECT_EQ(result, "N") << bad;
  }
  EXPECT_EQ(Read(proj() / "DEMOB.COM"), script);
  (void)sd;
}

}  // namespace
}  // namespace project_files::testing
