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

#include "design/builder/app/tests/demo_walk.h"
#include "platform/base/text.h"
#include "platform/testing/processes.h"
#include "platform/testing/testing.h"

namespace {

namespace fs = std::filesystem;
using builder_app::testing::AnyHolds;
using builder_app::testing::DemoFolder;
using builder_app::testing::Query;
using platform::testing::ScopedEnv;

fs::path Source() { return builder_app::testing::SourceDir(); }

std::string Read(const fs::path& p) { return builder_app::testing::ReadText(p); }

class DemoFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::make_unique<DemoFolder>(tmp.path());
    ASSERT_TRUE(folder->ok());
    demo = folder->demo;
  }

  // ornave headless with the script `script`, its journal in the temporary
  // folder.
  platform::testing::ProgramResult Ornave(const fs::path& script, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {ORNAVE_PATH, "--script", script.string(), "--journal",
                                     (tmp / "journal.txt").string()};
    args.insert(args.end(), more.begin(), more.end());
    return platform::testing::RunProgram(args, tmp.path(), tmp.path());
  }
  fs::path Dir(const char* d) const { return folder->Dir(d); }
  std::vector<std::string> Started() const { return folder->Started(); }

  platform::testing::TempDir tmp;
  std::unique_ptr<DemoFolder> folder;
  fs::path demo;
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

// The designer's path from a new table to generated code: the dictionary
// objects made in their windows are in the design database, the module
// made by the wizard is an item of the project's application menu, the
// generator started from the Project Explorer is the demo's own, and the
// files it writes are whole Visual Basic.
TEST_F(DemoFolderTest, TheWalkFromANewTableToGeneratedCode) {
  const auto r = Ornave(Source() / "design" / "builder" / "app" / "walk.script");
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("ornave: ended"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Error while editing"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Error 53"), std::string::npos) << r.out;
  ExpectTheWalksWork(*folder, Read(tmp / "journal.txt"));
}

// A generator that cannot be started (its program named where there is
// none): the wizard's "Generate Design Module immediately" reports it and
// leaves no request file behind.
TEST_F(DemoFolderTest, AGeneratorThatCannotStartLeavesNoRequest) {
  ScopedEnv missing("PRAVIK_PROGRAM_TELMIR_EXE", (tmp / "nowhere" / "telmir").string());
  const fs::path script = tmp / "steps.txt";
  std::ofstream(script, std::ios::binary) <<
      "wait 8000\n"
      "click start_mini comOK\n"
      "click sel_project opt_new\n"
      "click sel_project com_ok\n"
      "fill new_project project_name WALK\n"
      "fill new_project proj_description Walk through project\n"
      "fill new_project proj_title KIVROD Walk\n"
      "click new_project opt_vb432\n"
      "click new_project opt_clientserver\n"
      "click new_project com_ok\n"
      "click enter_builder comOK\n"
      "menu newdm_m_item\n"
      "choose newmod_wizard base_table customer\n"
      "click newmod_wizard com_next_prop\n"
      "click newmod_wizard com_next_define_form\n"
      "fill newmod_wizard module_name GENFAIL\n"
      "click newmod_wizard opt_gen_novb\n"
      "click newmod_wizard com_finish\n"
      "answer ok The Design Module will now be generated.\n"
      "answer ok Error 53, \n"
      "menu exit_item\n"
      "answer yes Do you really want to exit PRAVIK, Builder?\n"
      // The module not generated is still asked for.
      "answer yes You have new/changed Design Modules set up for code generation.\n";
  const auto r = Ornave(script);
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("Error 53, No such file or directory. Error while activating the Generator"), std::string::npos)
      << r.out;
  for (const auto& e : fs::directory_iterator(Dir("MODULES")))
    EXPECT_NE(e.path().extension(), ".GEN") << e.path();
  EXPECT_TRUE(Started().empty()) << Read(tmp / "launches.log");
}

// A text that becomes the caption of a generated form or control is
// refused by the window that saves it while it holds a line break (here one
// that came into the design database from elsewhere), naming the field;
// once the field is mended the save goes through.
struct CaptionTextCase {
  const char* name;
  std::string line_break;  // puts a line break into the design database
  std::string open;        // opens the record, ready to save
  std::string save;        // the step that saves
  std::string message;     // the refusal
  std::string mend;        // mends the field, before the same save again
  std::string stored;      // reads the mended text back
  std::string mended;
  std::string at_exit;  // answers to the questions the change brings at the exit
  std::string close = {};  // closes a dialog that the saving window is, before the exit
};

class DemoCaptionTexts : public DemoFolderTest, public ::testing::WithParamInterface<CaptionTextCase> {};

TEST_P(DemoCaptionTexts, ALineBreakIsRefusedNamingTheField) {
  const CaptionTextCase& c = GetParam();
  const fs::path db = Dir("DBASE") / "KIVROD.MDB";
  Query(db, c.line_break);
  const fs::path script = tmp / "steps.txt";
  std::ofstream(script, std::ios::binary) << "wait 8000\n"
                                             "click start_mini comOK\n"
                                             "click sel_project opt_new\n"
                                             "click sel_project com_ok\n"
                                             "fill new_project project_name CAPT\n"
                                             "fill new_project proj_description Caption texts\n"
                                             "fill new_project proj_title Caption texts\n"
                                             "click new_project opt_vb432\n"
                                             "click new_project opt_clientserver\n"
                                             "click new_project com_ok\n"
                                             "click enter_builder comOK\n" +
                                                 c.open + c.save + "answer ok " + c.message + "\n" + c.mend +
                                                 c.save + c.close +
                                                 "menu exit_item\n"
                                                 "answer yes Do you really want to exit PRAVIK, Builder?\n" +
                                                 c.at_exit;
  const auto r = Ornave(script);
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  EXPECT_EQ(Query(db, c.stored), std::vector<std::string>{c.mended});
}

INSTANTIATE_TEST_SUITE_P(
    Fields, DemoCaptionTexts,
    ::testing::Values(CaptionTextCase{
        "list_value",
        "UPDATE qvd_libdef_lov_value SET lov_descr = 'Andor' || char(13) || char(10) || 'ra' WHERE lov_table_name "
        "= 'COUNTRY' AND lov_code = 'AND'",
        "menu dictionary_menu\n"
        "menu dict_new_submenu\n"
        "menu locma_m_item\n"
        "type COUNTRY\n"
        "key TAB\n"
        "click lotma_mB com_func_1_alt\n"
        "type AND\n"
        "key TAB\n",
        "click locma_mB com_save\n",
        "The field 'Description' holds a line break, which the caption of a form or control cannot hold.",
        "fill locma_mB bas__lov_descr Andorra\n",
        "SELECT lov_descr FROM qvd_libdef_lov_value WHERE lov_table_name = 'COUNTRY' AND lov_code = 'AND'",
        "Andorra",
        "answer yes It is indicated that the Dictionary OLE Server needs to be code generated.\n"
        "answer yes It is indicated that the Dictionary OLE Server needs to be code generated.\n",
        "click locma_mB com_close\n"},
        CaptionTextCase{
            "screen_label",
            "UPDATE qvd_libdef_fields SET screen_label = 'Com' || char(13) || char(10) || 'ment' WHERE table_name = "
            "'CUSTOMER' AND column_name = 'CU_NOTE'",
            "expand dict_tviews tree_dictman Table#\n"
            "select dict_tviews tree_dictman Table#CUSTOMER\n"
            "expand dict_tviews tree_twdetails Table#CUSTOMER#Columns\n"
            "select dict_tviews tree_twdetails Table#CUSTOMER#Columns#CU_NOTE\n"
            "menu dictedit_item_m\n"
            "fill colma_mB bas__comment_text Note on the customer\n",
            "click colma_mB com_save\n",
            "The field 'Screen Label' holds a line break, which the caption of a form or control cannot hold.",
            "fill colma_mB bas__screen_label Comment\n",
            "SELECT screen_label FROM qvd_libdef_fields WHERE table_name = 'CUSTOMER' AND column_name = 'CU_NOTE'",
            "Comment"}),
    [](const ::testing::TestParamInfo<CaptionTextCase>& info) { return std::string(info.param.name); });

}  // namespace
