// ornave run as a process on the demo dataset, headless with a script.
#include <gtest/gtest.h>

#include <fstream>

#include "design/builder/appservices/tests/fixture.h"
#include "design/utility/shell/demo_dataset.h"
#include "platform/base/text.h"
#include "platform/testing/headless_options.h"
#include "platform/testing/no_display.h"
#include "platform/testing/processes.h"

namespace {

namespace fs = std::filesystem;

struct ProcessResult {
  int rc = -1;
  std::string out, err;
};

fs::path Templates() {
  const char* source = std::getenv("PRAVIK_SOURCE_DIR");
  return fs::path(source && *source ? source : PRAVIK_SOURCE_DIR) / "design" / "templates";
}

class OrnaveProcessTest : public appservices::testing::BuilderTest {
 protected:
  void SetUp() override {
    BuilderTest::SetUp();
    utility::DemoDatasetResult r = utility::CreateDemoDataset(
        Templates(), tmp / "demo",
        [this](const fs::path&, const fs::path& database, const std::string&, const std::string&) -> std::string {
          fs::copy_file(MakeDesignDatabase(), database, fs::copy_options::overwrite_existing);
          return "";
        });
    ASSERT_TRUE(r.ok) << r.message;
  }

  // Runs ornave with the script in the folder `cwd` (the test's temporary
  // folder when empty); the environment (WINDIR, ODBC files) is the test's.
  ProcessResult Run(const std::string& script, const fs::path& cwd = {}, const std::vector<std::string>& more = {}) {
    const fs::path script_file = tmp / "steps.txt";
    std::ofstream(script_file, std::ios::binary) << script;
    const std::string journal = (tmp / "journal.txt").string();
    std::vector<std::string> args = {ORNAVE_PATH, "--script", script_file.string(), "--journal", journal};
    args.insert(args.end(), more.begin(), more.end());
    const auto r = platform::testing::RunProgram(args, tmp.path(), cwd.empty() ? tmp.path() : cwd);
    return {r.rc, r.out, r.err};
  }
};

TEST(OrnaveProgram, ScriptsAndJournalsThatCannotBeUsedAreRefused) {
  platform::testing::ExpectBadScriptsAndJournalsRefused(ORNAVE_PATH, "ornave");
}

TEST(OrnaveProgram, AScriptLineThatCannotBeReadIsShownEscaped) {
  platform::testing::ExpectScriptSyntaxErrorsEscaped(ORNAVE_PATH, "ornave");
}

TEST(OrnaveProgram, WindowsWithoutADisplayAreRefusedWithTheReason) {
  platform::testing::ExpectNoDisplayTold(ORNAVE_PATH, "ornave");
}

TEST_F(OrnaveProcessTest, StartsOnTheDemoDatasetAndEndsOnAScriptedClose) {
  const ProcessResult r =
      Run("# the builder on the demo dataset\n"
          "wait 8000\n"
          "click start_mini comOK\n"
          "answer ok\n"  // the dataset check's warning: no help file
          "answer yes Do you want to proceed\n"
          "click sel_project com_cancel\n"
          "click enter_builder comOK\n"
          "menu view_menu\n"
          "menu exit_item\n"
          "answer yes Do you really want to exit PRAVIK, Builder?\n");
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("window: MAINMENU.Load"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("window: start_mini.Load"), std::string::npos);
  EXPECT_NE(r.out.find("Do you really want to exit PRAVIK, Builder?"), std::string::npos);
  EXPECT_NE(r.out.find("ornave: ended"), std::string::npos);
  EXPECT_TRUE(fs::exists(tmp / "journal.txt"));
}

// With --tour the builder starts with the guided tour after the start-up
// and ends when the tour's window goes.
TEST_F(OrnaveProcessTest, TheTourRunStartsWithTheGuidedTourAndEndsWithIt) {
  const ProcessResult r = Run(
      "wait 8000\n"
      "click start_mini comOK\n"
      "answer ok\n"
      "answer yes Do you want to proceed\n"
      "click sel_project com_cancel\n"
      "click enter_builder comOK\n"
      "answer ok Required DLL file\n"
      "click guided_tour com_welcome_exit\n"
      "click guided_tour com_exit\n",
      {}, {"--tour"});
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("window: design_tviews.Load"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("window: guided_tour.Load"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ornave: ended"), std::string::npos) << r.out;
}

TEST_F(OrnaveProcessTest, ScreenshotWritesEveryWindowAfterEachStep) {
#ifndef ORNAVE_WINDOWS
  GTEST_SKIP() << "ornave was built without Qt 6: no windows, no screenshots";
#else
  // The font configuration that Qt loads keeps its caches to the end; the
  // leak checker of the test build is told so (the test programs' own
  // suppressions are not compiled into ornave).
  std::ofstream(tmp / "lsan.supp") << "leak:libfontconfig.so\n";
  const char* old_lsan = std::getenv("LSAN_OPTIONS");
  const std::string saved = old_lsan ? old_lsan : "";
  setenv("LSAN_OPTIONS", ("suppressions=" + (tmp / "lsan.supp").string()).c_str(), 1);
  // "wait 1" steps act while the modal windows are open.
  const fs::path shots = tmp / "shots";
  const ProcessResult r = Run(
      "wait 8000\n"
      "wait 1\n"
      "click start_mini comOK\n"
      "answer ok\n"
      "answer yes Do you want to proceed\n"
      "click sel_project com_cancel\n"
      "click enter_builder comOK\n"
      "menu exit_item\n"
      "answer yes Do you really want to exit PRAVIK, Builder?\n",
      {}, {"--screenshot", shots.string()});
  if (old_lsan) setenv("LSAN_OPTIONS", saved.c_str(), 1);
  else unsetenv("LSAN_OPTIONS");
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  // The windows shown after each step: the Select Dataset window over the
  // main window after step 2, the main window alone after step 5.
  for (const char* name : {"001-MAINMENU.png", "002-MAINMENU.png", "002-start_mini.png", "005-MAINMENU.png"}) {
    std::ifstream png(shots / name, std::ios::binary);
    char magic[8] = {};
    png.read(magic, 8);
    EXPECT_EQ(std::string(magic, 8), "\x89PNG\r\n\x1a\n") << name;
  }
  EXPECT_FALSE(fs::exists(shots / "003-start_mini.png"));
  EXPECT_FALSE(fs::exists(shots / "006-MAINMENU.png"));  // the exit step closed it
  // Real windows take no script.
  const auto usage = platform::testing::RunProgram({ORNAVE_PATH, "--gui", "--script", "x"}, tmp.path());
  EXPECT_EQ(usage.rc, 2);
#endif
}

// Counts the occurrences of `text` in `s`.
int Count(const std::string& s, const std::string& text) {
  int n = 0;
  for (auto p = s.find(text); p != std::string::npos; p = s.find(text, p + 1)) ++n;
  return n;
}

// A dataset whose data source is empty (the demo dataset) and one whose
// design database file is mistyped: both sign-ins fail with the login
// message alone, the password goes into no file, and no database file is
// made.
TEST_F(OrnaveProcessTest, EmptyOrMistypedDataSourceIsRefusedAtTheSignIn) {
  const fs::path settings = windir->path() / "PRAVIK_31F.INI";
  std::vector<std::string> lines = platform::SplitLines(platform::ReadFileBytes(settings).value());
  const fs::path dbase = tmp / "demo" / "KIVROD" / "DBASE";
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    if (it->rfind("KIVRODDataSourceName=", 0) == 0) *it = "KIVRODDataSourceName=";
    if (*it == "[...Datasets]") {
      lines.insert(it, {"[ROD...]", "RODDataSourceName=" + WinPath(dbase / "KIVRDO.MDB"), "[...ROD]"});
      break;
    }
  }
  std::ofstream(settings, std::ios::binary) << platform::JoinCrlf(lines);
  const fs::path work = tmp / "work";
  fs::create_directories(work);
  const auto dbase_before = std::distance(fs::directory_iterator(dbase), fs::directory_iterator());

  const ProcessResult r = Run(
      "wait 8000\n"
      "click start_mini comOK\n"
      "answer ok Call to WOLK_SrvLogin failed\n"
      "click start_mini opt_other\n"
      "click start_mini comOK\n"
      "click Signin datasource\n"
      "type KIVROD\n"
      "click Signin Username\n"
      "type admin\n"
      "click Signin password\n"
      "type secret\n"
      "click Signin icon_ok\n"
      "answer ok Call to WOLK_SrvLogin failed\n"
      "click Signin datasource\n"
      "type ROD\n"
      "click Signin password\n"
      "type secret\n"
      "click Signin icon_ok\n"
      "answer ok Call to WOLK_SrvLogin failed\n"
      "click Signin icon_quit\n"
      "answer yes Do you really want to exit\n",
      work);
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_EQ(Count(r.out, "Call to WOLK_SrvLogin failed"), 3) << r.out;
  EXPECT_EQ(r.out.find("Error while reading operator"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("KIVRDO.MDB does not exist"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::is_empty(work));
  EXPECT_EQ(std::distance(fs::directory_iterator(dbase), fs::directory_iterator()), dbase_before);
  EXPECT_FALSE(fs::exists(dbase / "KIVRDO.MDB"));
}

// Cancel refused at the exit question: the dataset box is checked on its
// next leave when the press came from the user name box, and not on the
// leave that the press itself makes from the dataset box.
TEST_F(OrnaveProcessTest, CancelRefusedLeavesTheDatasetCheckInPlace) {
  const ProcessResult r = Run(
      "wait 8000\n"
      "click start_mini opt_other\n"
      "click start_mini comOK\n"
      "click Signin Username\n"
      "click Signin icon_quit\n"
      "answer no Do you really want to exit PRAVIK, Builder?\n"
      "click Signin datasource\n"
      "type NOPE\n"
      "click Signin Username\n"
      "answer ok Dataset \"NOPE\" not defined as a Dataset in file \n"
      "click Signin icon_quit\n"
      "answer no Do you really want to exit PRAVIK, Builder?\n"
      "click Signin datasource\n"
      "click Signin Username\n"
      "answer ok Dataset \"NOPE\" not defined as a Dataset in file \n"
      "click Signin icon_quit\n"
      "answer yes Do you really want to exit PRAVIK, Builder?\n");
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_EQ(Count(r.out, "Dataset \"NOPE\" not defined as a Dataset in file "), 2) << r.out;
  EXPECT_EQ(Count(r.out, "Do you really want to exit PRAVIK, Builder?"), 3) << r.out;
  EXPECT_NE(r.out.find("ornave: ended"), std::string::npos) << r.out;
}

TEST_F(OrnaveProcessTest, ScriptErrorsAreReported) {
  ProcessResult r = Run("wait 8000\nfly away\n");
  EXPECT_EQ(r.rc, 2);
  EXPECT_NE(r.err.find("line 2: unknown step fly"), std::string::npos) << r.err;
  // A box that the script does not expect stops the run.
  r = Run("wait 8000\nclick start_mini comOK\nanswer no Nothing like this\n");
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("the script failed"), std::string::npos) << r.err;
  // Lines that do not read as steps.
  for (const char* line : {"key CTRL+", "key HYPER+S", "select dict_tviews tree_dictdll", "tab f t", "popup",
                           "drag a b to", "drag a b c d 1 2 3", "wait -5", "click f c(x)", "clear f c more"}) {
    r = Run(std::string(line) + "\n");
    EXPECT_EQ(r.rc, 2) << line;
    EXPECT_NE(r.err.find("line 1: "), std::string::npos) << line << r.err;
  }
  r = Run("wait 8000\nclick start_mini comOK\nanswer no Nothing like this\n");
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("the script failed"), std::string::npos) << r.err;
}

// Signs in to the demo dataset, up to the project choice.
#define SIGNED_IN                       \
  "wait 8000\n"                         \
  "click start_mini comOK\n"            \
  "answer ok\n"                         \
  "answer yes Do you want to proceed\n"
// Goes on to a new project, which the script cancels: the builder opens
// with both managers shown.
const char kWithManagers[] = SIGNED_IN
    "click sel_project opt_new\n"
    "click sel_project com_ok\n"
    "click new_project com_cancel\n"
    "click enter_builder comOK\n";
const char kExit[] =
    "menu exit_item\n"
    "answer yes Do you really want to exit PRAVIK, Builder?\n";

std::string Journal(const fs::path& tmp) { return platform::ReadFileBytes(tmp / "journal.txt").value_or(""); }

// A node selected in the Dictionary Manager's tree gives it the focus and
// the selection that the Edit menu's Copy needs; the right button on a node
// pops up the Dictionary OLE Server menu, whose Guide Me shows the guide.
TEST_F(OrnaveProcessTest, TreeNodesAreExpandedSelectedAndPoppedUp) {
  // Without a selected node Copy stays disabled and the script stops there.
  ProcessResult r = Run(std::string(kWithManagers) + "menu copy_item\n" + kExit);
  EXPECT_EQ(r.rc, 1) << r.err << r.out;
  EXPECT_NE(r.err.find("menu copy_item"), std::string::npos) << r.err;

  r = Run(std::string(kWithManagers) +
          "tab dict_tviews tab_dict_tviews OLE Server\n"
          "select dict_tviews tree_dictdll Dictionary OLE Server/Included Tables\n"
          "menu copy_item\n"
          "rightclick dict_tviews tree_dictdll OLE Server#MakeDLL\n"
          "popup Guide Me\n"
          "collapse dict_tviews tree_dictdll OLE Server\n" +
          kExit);
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  const std::string journal = Journal(tmp.path());
  EXPECT_NE(journal.find("dict_tviews.tab_dict_tviews.Click"), std::string::npos) << journal;
  EXPECT_NE(journal.find("dict_tviews.tree_dictdll.NodeClick OLETables#"), std::string::npos) << journal;
  EXPECT_NE(journal.find("Tables"), journal.find("clipboard")) << journal;
  EXPECT_NE(journal.find("popup dictgen_popup_menu -> dictgen_popup_guide"), std::string::npos) << journal;
  EXPECT_NE(r.out.find("window: guide_form.Load"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ornave: ended"), std::string::npos) << r.out;
}

// With no recent project Select Project offers only the other two choices
// and opens with "Open Recent Project" still chosen (disabled): OK then
// makes no choice, and the builder opens without a project window.
TEST_F(OrnaveProcessTest, SelectProjectWithNoRecentProjectMakesNoChoiceOnOk) {
  const ProcessResult r = Run(SIGNED_IN
      "click sel_project com_ok\n"
      "click enter_builder comOK\n" +
      std::string(kExit));
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("window: sel_project.Load"), std::string::npos) << r.out;
  for (const char* window : {"open_proj", "new_project"})
    EXPECT_EQ(r.out.find(std::string("window: ") + window + ".Load"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ornave: ended"), std::string::npos) << r.out;
}

// A recent project picked from the list of Select Project is the one
// opened (its project file is missing here); a chord presses a menu
// shortcut; a field's text is replaced, not added to.
TEST_F(OrnaveProcessTest, ListItemsAreChosenFieldsReplacedAndChordsPressed) {
  const fs::path settings = windir->path() / "PRAVIK_31F.INI";
  std::vector<std::string> lines = platform::SplitLines(platform::ReadFileBytes(settings).value());
  for (std::string& line : lines) {
    if (line == "KIVRODPROJ1=") line += "ALPHA";
    if (line == "KIVRODPROJ2=") line += "BETA";
  }
  std::ofstream(settings, std::ios::binary) << platform::JoinCrlf(lines);
  ProcessResult r = Run(SIGNED_IN
      "choose sel_project avail_proj BETA\n"
      "click sel_project com_ok\n"
      "answer ok Project \n"
      "click enter_builder comOK\n"
      "key CTRL+O\n"
      "click open_proj com_close\n" +
      std::string(kExit));
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("BETAM.VBP not found"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("window: open_proj.Load"), std::string::npos) << r.out;

  // The sign-in's data source field holds the dataset's name; replaced by
  // "ROD" (not added to it), the sign-in names "ROD" as no dataset.
  r = Run(
      "wait 8000\n"
      "click start_mini opt_other\n"
      "click start_mini comOK\n"
      "fill Signin datasource ROD\n"
      "key TAB\n"
      "answer ok Dataset \"ROD\" not defined\n"
      "clear Signin datasource\n"
      "click Signin icon_quit\n"
      "answer yes Do you really want to exit\n");
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("Dataset \"ROD\" not defined"), std::string::npos) << r.out;
}

// A button dragged from the Customize Toolbars palette lands, shown, in the
// second toolbar row where it is dropped, and the layout saved on Close
// says so.
TEST_F(OrnaveProcessTest, PaletteButtonDraggedOntoAToolbarRow) {
  const fs::path settings = windir->path() / "PRAVIK_31F.INI";
  std::vector<std::string> lines = platform::SplitLines(platform::ReadFileBytes(settings).value());
  lines.insert(lines.begin() + 1, {"Toolbar2=1", "Toolbar2Table=-1"});  // row 2 shown, Table hidden in it
  std::ofstream(settings, std::ios::binary) << platform::JoinCrlf(lines);
  const ProcessResult r = Run(std::string(kWithManagers) +
                              "menu modtbar_item\n"
                              "drag tbar_button_drag tbar_drag_table to MAINMENU tool_bar(1) 6300 60\n"
                              "click tbar_button_drag com_close\n" +
                              kExit);
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  const std::string saved = platform::ReadFileBytes(settings).value_or("");
  EXPECT_NE(saved.find("Toolbar2Table=6301\r\n"), std::string::npos) << saved;
}

// Each step that names what is not there, not shown or disabled stops the
// script with a message naming it, and exit status 1. Each case starts the
// program anew: they are cases of their own, so that one slow start does not
// make the table outlast its time limit.
struct StepFailure {
  std::string script, message;
};

std::vector<StepFailure> StepFailures() {
  const std::string managers = kWithManagers;
  const std::string ole = managers + "tab dict_tviews tab_dict_tviews OLE Server\n";
  return {
      {"wait 8000\nclick start_mini nosuch\n", "window start_mini has no control nosuch"},
      {"wait 8000\nclick nowindow comOK\n", "no loaded window nowindow"},
      {SIGNED_IN "click sel_project avail_proj\n", "cannot click sel_project.avail_proj: hidden or disabled"},
      {SIGNED_IN "choose sel_project avail_proj X\n", "sel_project.avail_proj has no item X"},
      {"wait 8000\nfill start_mini comOK text\n", "start_mini.comOK is not a text box"},
      {managers + "select dict_tviews tree_dictman Table#New#\n", "node Table#New# of dict_tviews.tree_dictman is not shown"},
      {managers + "select dict_tviews tree_dictdll Nothing/Here\n", "dict_tviews.tree_dictdll has no node Nothing/Here"},
      {managers + "select dict_tviews tab_dict_tviews Tables\n", "dict_tviews.tab_dict_tviews is not a tree"},
      {ole + "expand dict_tviews tree_dictdll OLETables#\n", "node OLETables# of dict_tviews.tree_dictdll has nothing to expand"},
      {managers + "tab dict_tviews tab_dict_tviews Nope\n", "dict_tviews.tab_dict_tviews has no tab Nope"},
      {ole + "rightclick dict_tviews tree_dictdll OLETables#\npopup dictgen_popup_remtab\n",
       "popup choice dictgen_popup_remtab is hidden or disabled"},
      {ole + "rightclick dict_tviews tree_dictdll OLETables#\npopup Nope\n",
       "the popup menu dictgen_popup_menu has no item Nope"},
      {managers + "menu modtbar_item\ndrag tbar_button_drag t_File to MAINMENU tool_bar(1) 100 60\n",
       "dragging tbar_button_drag.t_File began no drag"},
      {managers + "menu modtbar_item\ndrag tbar_button_drag tbar_drag_table to MAINMENU tool_bar(1) 100 60\n",
       "MAINMENU.tool_bar(1) is hidden or disabled"},
      {managers + "menu copy_item\n", "menu copy_item"},
  };
}

class OrnaveStepFailureTest : public OrnaveProcessTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(OrnaveStepFailureTest, StepsOnWhatIsNotThereFailNamingIt) {
  const StepFailure c = StepFailures().at(GetParam());
  const ProcessResult r = Run(c.script);
  EXPECT_EQ(r.rc, 1) << c.script << r.err;
  EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << "\n" << r.err;
}

INSTANTIATE_TEST_SUITE_P(Steps, OrnaveStepFailureTest, ::testing::Range<size_t>(0, StepFailures().size()));

}  // namespace
