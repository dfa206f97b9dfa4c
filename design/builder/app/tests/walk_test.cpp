// The designer's walk of `make demo` (walk.script: a new project, a domain,
// a combo box, a table with its columns, keys and view, a design module by
// the wizard, Define Form, code generation and its status) done by a person
// at ornave --gui's windows on a demo folder laid out as `make demo` lays
// it out, with the mouse and the keyboard only; then the design database
// and the generated files hold what the headless walk leaves. The windows
// are on a display of their own under Xvfb where it is installed (xcb),
// else offscreen. A second walk takes the maintenance windows through what
// a person types, leaves unchecked or has refused. A run leaves screenshots
// in the build tree.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <chrono>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "design/builder/app/in_windows.h"
#include "design/builder/app/tests/demo_walk.h"
#include "design/builder/app/tests/person.h"
#include "design/builder/app/tests/x_display.h"
#include "design/builder/mainwindow/main_window.h"
#include "platform/appframe/qt/tests/on_display.h"
#include "design/builder/project_files/generation_status.h"
#include "platform/appframe/script.h"
#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/qt/renderer.h"
#include "platform/testing/processes.h"
#include "platform/testing/testing.h"

namespace builder_app::testing {
namespace {

namespace fs = std::filesystem;

// The steps of the script `name` of design/builder/app.
std::vector<appframe::ScriptStep> ScriptSteps(const std::string &name) {
  std::istringstream script(ReadText(SourceDir() / "design" / "builder" / "app" / name));
  std::vector<appframe::ScriptStep> steps;
  std::string error;
  EXPECT_TRUE(appframe::ParseScript(script, steps, error)) << error;
  return steps;
}

// The steps of `steps` before the one written `text` (its `n`th, from 1),
// and those from it on.
std::pair<std::vector<appframe::ScriptStep>, std::vector<appframe::ScriptStep>>
SplitAt(const std::vector<appframe::ScriptStep> &steps, const std::string &text, int n = 1) {
  auto at = steps.begin();
  for (int i = 0; i < n; ++i) {
    at = std::find_if(i == 0 ? at : at + 1, steps.end(), [&text](const appframe::ScriptStep &s) { return s.text == text; });
    EXPECT_NE(at, steps.end()) << text;
    if (at == steps.end()) break;
  }
  return {{steps.begin(), at}, {at, steps.end()}};
}

// The person's steps done at ornave --gui's windows, from the start to the
// close of the builder.
void WalkAtTheWindows(Person &person, const fs::path &journal) {
  mainwindow::MainMenu frame;
  person.Begin();
  EXPECT_EQ(RunInWindows(frame, journal.string()), 0);
  EXPECT_EQ(person.failure(), "");
  EXPECT_TRUE(person.done());
  EXPECT_FALSE(frame.Loaded());
  project_files::ResetPrjProgress();
}

// A picture of the message box a step answers.
void PictureTheBox(const appframe::ScriptStep &s, const std::string &name) {
  if (s.verb != "answer") return;
  if (QWidget *box = TopModalOrPopup()) SaveScreenshot(box->window(), name);
}

TEST(WalkInWindowsTest, TheDesignersWalkByMouseAndKeyboard) {
  // On a display of its own where Xvfb is installed, else offscreen.
  if (RanOnOwnDisplay(std::chrono::seconds(400)))
    return;
  platform::forms::qt::EnsureApplication(true);

  platform::testing::TempDir tmp;
  DemoFolder folder(tmp.path());
  ASSERT_TRUE(folder.ok());
  std::istringstream script(
      ReadText(SourceDir() / "design" / "builder" / "app" / "walk.script"));
  std::vector<appframe::ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(appframe::ParseScript(script, steps, error)) << error;
  // The help of the Code Generation Status window (its Help button) and
  // Help > Contents, read in the help window before the walk ends.
  auto insert_before = [&steps](const std::string& at, const std::string& text) {
    std::istringstream in(text);
    std::vector<appframe::ScriptStep> more;
    std::string why;
    ASSERT_TRUE(appframe::ParseScript(in, more, why)) << why;
    auto it = std::find_if(steps.begin(), steps.end(), [&](const appframe::ScriptStep& s) { return s.text == at; });
    ASSERT_NE(it, steps.end()) << at;
    for (auto& m : more) m.line = it->line;
    steps.insert(it, more.begin(), more.end());
  };
  insert_before("click prj_progress com_close", "click prj_progress com_helpF1\n");
  insert_before("menu exit_item", "menu contents_item\n");
  appframe::qt::testing::Looker looker("walk", {});

  Person person;
  // A picture of the windows as each window is first acted on; before each
  // step, what of its window a person could not read or reach.
  std::set<std::string> seen, bad;
  DoScript(person, steps, [&seen, &bad, &looker](const appframe::ScriptStep &s) {
    looker.ReadHelpOf(s);
    if (s.at.form.empty())
      return;
    QWidget *w = WindowOf(s.at.form);
    if (!w)
      return;
    for (const std::string &b : BadlyLaidOut(w))
      bad.insert(b);
    if (seen.insert(s.at.form).second)
      SaveScreenshot(w->window(),
                     "walk-" + std::to_string(s.line) + "-" + s.at.form);
  });
  WalkAtTheWindows(person, tmp / "journal.txt");
  EXPECT_EQ(std::vector<std::string>(bad.begin(), bad.end()),
            std::vector<std::string>{});
  EXPECT_EQ(looker.faults(), std::vector<std::string>{});
  ASSERT_EQ(looker.help_read().size(), 2u);
  EXPECT_EQ(looker.help_read()[0].rfind("Code Generation Status: This window follows a code generation", 0), 0u)
      << looker.help_read()[0];
  EXPECT_EQ(looker.help_read()[1].rfind("Contents: PRAVIK Builder help", 0), 0u) << looker.help_read()[1];
  ExpectTheWalksWork(folder, ReadText(tmp / "journal.txt"));
}

// The Help button of the maintenance windows and of a find window, and F1
// in a field and in windows that have no Help button (help.script), by a
// person at the windows of the demo folder: each opens the help window at
// the window's topic (a field's F1, and the F1 of a window whose keyword
// has no topic, at the topics' index). Alt+G of the New Design Module
// wizard and of Copy and Split opens Guide Me.
TEST(WalkInWindowsTest, TheHelpOfTheMaintenanceAndFindWindowsOpens) {
  if (RanOnOwnDisplay(std::chrono::seconds(400)))
    return;
  platform::forms::qt::EnsureApplication(true);
  platform::testing::TempDir tmp;
  DemoFolder folder(tmp.path());
  ASSERT_TRUE(folder.ok());
  appframe::qt::testing::Looker looker("help-walk", {});
  Person person;
  DoScript(person, ScriptSteps("help.script"), [&looker](const appframe::ScriptStep &s) {
    looker.ReadHelpOf(s);
    if (s.verb == "click" && s.at.form == "guide_form_modal")
      if (QWidget *w = WindowOf("guide_form_modal"))
        SaveScreenshot(w->window(), "help-walk-" + std::to_string(s.line) + "-guide");
  });
  WalkAtTheWindows(person, tmp / "journal.txt");
  EXPECT_EQ(looker.faults(), std::vector<std::string>{});
  // The title of each page read, in the order asked.
  std::vector<std::string> titles;
  for (const std::string &read : looker.help_read())
    titles.push_back(read.substr(0, read.find(':')));
  EXPECT_EQ(titles, (std::vector<std::string>{"Maintain View", "Index - WOLKHELP.HLP", "Find Table", "Maintain Table Column",
                                              "Index - WOLKHELP.HLP", "Maintain M TAB", "Documentation",
                                              "Maintain Local Workspace", "Index - WOLKHELP.HLP"}));
}

// The Print button of a find window (print.script), by a person at the
// windows of the demo folder: the page goes to the system's default printer,
// here a stand-in `lp` in PATH that keeps the document it reads; where there
// is no `lp`, a message says so.
TEST(WalkInWindowsTest, PrintFromAFindWindowReachesThePrinterOrSaysThereIsNone) {
  if (RanOnOwnDisplay(std::chrono::seconds(400)))
    return;
  platform::forms::qt::EnsureApplication(true);
  platform::testing::TempDir tmp;
  DemoFolder folder(tmp.path());
  ASSERT_TRUE(folder.ok());
  const fs::path bin = tmp / "bin", none = tmp / "no-printer", job = tmp / "job.ps";
  fs::create_directories(bin);
  fs::create_directories(none);
  std::ofstream(bin / "lp") << "#!/bin/sh\n/bin/cat > '" << job.string() << ".part' && /bin/mv '" << job.string()
                            << ".part' '" << job.string() << "'\n";
  fs::permissions(bin / "lp", fs::perms::owner_all);
  const char *path = std::getenv("PATH");
  platform::testing::ScopedEnv with_lp("PATH", bin.string() + ":" + (path ? path : ""));
  // The second print finds no printer.
  const auto [first_part, second_part] = SplitAt(ScriptSteps("print.script"), "click tabfi_sB com_print", 2);
  std::optional<platform::testing::ScopedEnv> without_lp;
  Person person;
  auto look = [](const appframe::ScriptStep &s) {
    if (s.text_arg.rfind("Unexpected error", 0) == 0) PictureTheBox(s, "print-walk-no-printer");
    if (s.verb == "input")
      if (QWidget *w = WindowOf("tabfi_sB")) SaveScreenshot(w->window(), "print-walk-tabfi_sB");
  };
  DoScript(person, first_part, look);
  person.When("the printed page arrived", [&job] { return fs::exists(job); },
              [&] { without_lp.emplace("PATH", none.string()); });
  DoScript(person, second_part, look);
  WalkAtTheWindows(person, tmp / "journal.txt");
  without_lp.reset();
  const std::string ps = ReadText(job);
  EXPECT_EQ(ps.rfind("%!PS-Adobe-3.0\n", 0), 0u) << ps.substr(0, 200);
  // The window's title, the grid's heading and a table of the demo.
  for (const char *shown : {"(Find Table) show", "(Row) show", "(CUSTOMER) show"})
    EXPECT_NE(ps.find(shown), std::string::npos) << shown;
}

// Copy and Split of a project whose project file cannot be read
// (split.script): with the split dialog open the project file is replaced
// by a folder; OK says so, and the earlier client and server files stay as
// they were, with no make started.
TEST(WalkInWindowsTest, ASplitThatCannotReadTheProjectFileSaysSoAndKeepsTheEarlierFiles) {
  if (RanOnOwnDisplay(std::chrono::seconds(400)))
    return;
  platform::forms::qt::EnsureApplication(true);
  platform::testing::TempDir tmp;
  DemoFolder folder(tmp.path());
  ASSERT_TRUE(folder.ok());
  const fs::path project = folder.Dir("PROJ");
  const std::string client = "Type=Exe\r\nName=\"EARLIER CLIENT\"\r\n",
                    server = "Type=OleExe\r\nName=\"EARLIER SERVER\"\r\n";
  const auto [before, from_ok] = SplitAt(ScriptSteps("split.script"), "click proj_split com_ok");
  Person person;
  auto look = [](const appframe::ScriptStep &s) {
    if (s.text_arg.rfind("Unable to read", 0) == 0) PictureTheBox(s, "split-walk-cannot-read");
  };
  DoScript(person, before, look);
  person.When("the split dialog", [] { return WindowOf("proj_split") != nullptr; }, [&] {
    std::ofstream(project / "SPLITWC.VBP", std::ios::binary) << client;
    std::ofstream(project / "SPLITWS.VBP", std::ios::binary) << server;
    fs::remove(project / "SPLITWM.VBP");
    fs::create_directories(project / "SPLITWM.VBP");
  });
  DoScript(person, from_ok, look);
  WalkAtTheWindows(person, tmp / "journal.txt");
  EXPECT_EQ(ReadText(project / "SPLITWC.VBP"), client);
  EXPECT_EQ(ReadText(project / "SPLITWS.VBP"), server);
  EXPECT_FALSE(AnyHolds(folder.Started(), "/MAKE")) << folder.Launches();
}

// A module dropped on the application menu of the Project Explorer when
// the project's main form file has lost the About item's Click procedure:
// the Project and Design Manager says the edit failed, and the module's
// menu block stands in front of the End Application item all the same,
// without its Click procedure (menuedit.script). The module is made by the
// New Design Module wizard; its menu item is taken out of the file again
// and the manager refreshed before the drop.
TEST(WalkInWindowsTest, AMenuItemDroppedWithoutTheAboutProcedureKeepsItsBlock) {
  if (RanOnOwnDisplay(std::chrono::seconds(400)))
    return;
  platform::forms::qt::EnsureApplication(true);
  platform::testing::TempDir tmp;
  DemoFolder folder(tmp.path());
  ASSERT_TRUE(folder.ok());
  const fs::path main_form = folder.Dir("PROJ") / "MENUWM.FRM";
  const auto [wizard, drop] = SplitAt(ScriptSteps("menuedit.script"), "click design_tviews com_refresh");
  Person person;
  DoScript(person, wizard);
  // The file without the module's menu block, its Click procedure and the
  // About item's Click procedure; what the drop is to leave of it.
  std::string expected;
  person.When(
      "the module's menu item in the main form file",
      [&] { return ReadText(main_form).find("Begin VB.Menu menumod_item") != std::string::npos; },
      [&] {
        std::istringstream in(ReadText(main_form));
        std::string text, line;
        bool skip_block = false, skip_procedure = false;
        while (std::getline(in, line)) {
          if (!line.empty() && line.back() == '\r') line.pop_back();
          if (line.find("Begin VB.Menu menumod_item") != std::string::npos) skip_block = true;
          if (line.find("Sub menumod_item_Click") != std::string::npos) skip_procedure = true;
          if (skip_block || skip_procedure) {
            if (skip_block && platform::Trim(line) == "End") skip_block = false;
            if (skip_procedure && platform::Trim(line) == "End Sub") skip_procedure = false;
            continue;
          }
          if (line.find("Sub about_item_Click") != std::string::npos) line = "Private Sub quit_item_Click()";
          if (line.find("Begin VB.Menu WOLK_End_Application") != std::string::npos)
            expected += "      Begin VB.Menu menumod_item\r\n         Caption = \"menumod\"\r\n      End\r\n";
          text += line + "\r\n";
          expected += line + "\r\n";
        }
        std::ofstream(main_form, std::ios::binary | std::ios::trunc) << text;
      });
  DoScript(person, drop);
  WalkAtTheWindows(person, tmp / "journal.txt");
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(ReadText(main_form), expected);
  EXPECT_FALSE(fs::exists(folder.Dir("PROJ") / "MENUWM.TMP"));
}

// Tab captions that hold "*|*" (caption.script): the New Design Module
// wizard's Finish and Define Form's Save store them as typed.
TEST(WalkInWindowsTest, TabCaptionsHoldingTheBufferSeparatorAreStoredAsTyped) {
  if (RanOnOwnDisplay(std::chrono::seconds(400)))
    return;
  platform::forms::qt::EnsureApplication(true);
  platform::testing::TempDir tmp;
  DemoFolder folder(tmp.path());
  ASSERT_TRUE(folder.ok());
  const fs::path db = folder.Dir("DBASE") / "KIVROD.MDB";
  const std::string caption = "SELECT border_label FROM qvd_screen_panels WHERE module_name = 'CAPMOD' AND "
                              "panel_name = 'WOLK_PC_DBOX_E1'";
  const auto [wizard, define_form] = SplitAt(ScriptSteps("caption.script"), "select design_tviews tree_design MTAB#CAPMOD");
  Person person;
  std::vector<std::string> after_finish;
  DoScript(person, wizard, [](const appframe::ScriptStep &s) {
    if (s.text == "click newmod_wizard com_next_define_form")
      if (QWidget *w = WindowOf("newmod_wizard")) SaveScreenshot(w->window(), "caption-walk-newmod_wizard");
  });
  person.When("the wizard closed", [] { return WindowOf("newmod_wizard") == nullptr; },
              [&] { after_finish = Query(db, caption); });
  DoScript(person, define_form, [](const appframe::ScriptStep &s) {
    if (s.text == "click def_form com_save")
      if (QWidget *w = WindowOf("def_form")) SaveScreenshot(w->window(), "caption-walk-def_form");
  });
  WalkAtTheWindows(person, tmp / "journal.txt");
  EXPECT_EQ(after_finish, std::vector<std::string>{"Notes *|* more"});
  EXPECT_EQ(Query(db, caption), std::vector<std::string>{"Memo *|* 2"});
}

// The maintenance windows at ornave --gui's windows on the demo folder, by
// mouse and keyboard: the item list of a combo box whose last code ends in a
// blank drops down once; a domain key typed and Next reads on from it; a
// checked field left by Close keeps the edit and the close asks; Enter on
// the Primary Key window's focused Up button presses it and saves nothing,
// and its right press shows its own commands between rule lines;
// a refused click on a local field's Uppercase is put back and not saved;
// Undo in a new message keeps its number; a multi-table view from Find
// Table is refused by Enter before anything is saved. Each "# check: NAME"
// line names what is looked at (and pictured) before the step after it.
constexpr const char* kFormWalk = R"(wait 8000
click start_mini comOK
click sel_project opt_new
click sel_project com_ok
fill new_project project_name FORMS
fill new_project proj_description The maintenance windows
fill new_project proj_title KIVROD Forms
click new_project opt_vb432
click new_project opt_clientserver
click new_project com_ok
click enter_builder comOK
menu dictionary_menu
menu dict_new_submenu
menu locma_m_item
type country
key TAB
click lotma_mB com_func_1_alt
click locma_mB bas__lov_code
# check: item list
key ESC
click locma_mB com_close
click lotma_mB com_close
expand dict_tviews tree_dictman Table#
select dict_tviews tree_dictman Table#CUSTOMER
select dict_tviews tree_twdetails Table#CUSTOMER#Columns
menu dictionary_menu
menu dict_edit_submenu
menu dictnew_item_m
type cu_usage
key TAB
tab colma_mB tab_attributes Validations
key TAB
# check: usage N left by Tab
choose colma_mB bas__lov_code Y
key TAB
# check: usage Y left by Tab
click colma_mB com_close
answer yes Form: 
menu dictionary_menu
menu dict_new_submenu
menu domma_m_item
type default_date
click domma_mB com_next
# check: after Next
key TAB
fill domma_mB bas__char_input 12
click domma_mB com_close
answer no Form: Maintain Domain[ 1].
# check: after Close
menu edit_menu
menu edit_com_undo
click domma_mB com_close
expand dict_tviews tree_dictman Table#
select dict_tviews tree_dictman Table#CUSTOMER
menu dictionary_menu
menu dict_edit_submenu
menu dictpkey_m
dblchoose tpkma_bB grd_avail CU_LAST_NAME
cell tpkma_bB grd_pkey 2 0
click tpkma_bB ComUp_alt
# check: after Up
key ENTER
# check: after Enter on Up
click tpkma_bB com_close
answer no Form: Primary Key[ 1] [CUSTOMER].
cell tpkma_bB grd_pkey 1 0
key ENTER
# check: after Enter on the list
rightclick tpkma_bB grd_pkey
# check: the popup of the Primary Key window
popup Close Window
menu newdm_m_item
choose newmod_wizard base_table customer
click newmod_wizard com_next_prop
click newmod_wizard com_next_define_form
fill newmod_wizard module_name MODWIN
click newmod_wizard com_finish
select design_tviews tree_design MTAB#MODWIN
expand design_tviews tree2_project MTAB#MODWIN#Localwksp
dblclick design_tviews tree2_project MTAB#MODWIN#Localwksp#New
type lf_flag
key TAB
click tlcma_mB com_func_1
choose domfi_sB grd_stab DEFAULT_DATE
click domfi_sB com_return_value
click tlcma_mB bas__upcase
click tlcma_mB bas__comment_text
answer ok Field is protected from input
# check: Uppercase after the refusal
click tlcma_mB com_save
# check: the field saved
click tlcma_mB com_close
expand design_tviews tree2_project MTAB#MODWIN#Messages
dblclick design_tviews tree2_project MTAB#MODWIN#Messages#New
type 7
key TAB
key TAB
type Gone?
menu edit_menu
menu edit_com_undo
# check: after Undo
type Kept?
key TAB
click msgms_mB com_save
# check: the message saved
click msgms_mB com_close
select design_tviews tree_design MTAB#MODWIN
menu dmmtab_m_item
fill mtbma_mB bas__module_name NEWVIEW
key TAB
fill mtbma_mB bas__pc_shortname newview
key TAB
click mtbma_mB com_func_1
choose tabfi_sB grd_stab COMPANY
click tabfi_sB com_return_value
# check: the table chosen
key ENTER
answer ok Table Name COMPANY is a multi-table View.
# check: after Enter on the view
menu edit_menu
menu edit_com_undo
click mtbma_mB com_close
menu exit_item
answer yes Do you really want to exit PRAVIK, Builder?
answer yes You have new/changed Design Modules set up for code generation.
)";

// The whole screen, as a person sees it (popup lists included), to
// SCREENSHOT_DIR/<name>.png.
void SaveScreen(const std::string& name) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  screen->grabWindow(0).save(&buffer, "PNG");
  std::error_code ec;
  std::filesystem::create_directories(SCREENSHOT_DIR, ec);
  EXPECT_TRUE(platform::WriteFileAtomically(std::filesystem::path(SCREENSHOT_DIR) / (name + ".png"),
                                            std::string_view(png.constData(), static_cast<std::size_t>(png.size()))));
}

TEST(WalkInWindowsTest, TheMaintenanceWindowsKeepWhatIsTypedAndSaveOnlyWhatIsAskedFor) {
  if (RanOnOwnDisplay(std::chrono::seconds(300))) return;
  platform::forms::qt::EnsureApplication(true);
  platform::testing::TempDir tmp;
  DemoFolder folder(tmp.path());
  ASSERT_TRUE(folder.ok());
  const fs::path db = folder.Dir("DBASE") / "KIVROD.MDB";
  // COUNTRY's codes fill more than a page, and the last ends in a blank.
  for (int i = 1; i <= 60; ++i) {
    const std::string code = "ZZ" + std::string(i < 10 ? "0" : "") + std::to_string(i);
    Query(db, "INSERT INTO qvd_libdef_lov_value VALUES ('COUNTRY', '" + code + "', 'x', '2000-01-01 00:00:00')");
  }
  Query(db, "INSERT INTO qvd_libdef_lov_value VALUES ('COUNTRY', 'ZZZ ', 'x', '2000-01-01 00:00:00')");
  const std::vector<std::string> codes =
      Query(db, "SELECT COUNT(*) FROM qvd_libdef_lov_value WHERE lov_table_name = 'COUNTRY'");
  ASSERT_EQ(codes.size(), 1u);
  const std::vector<std::string> after_default_date =
      Query(db, "SELECT domain_name FROM qvd_libdef_gl_fields WHERE domain_name > 'DEFAULT_DATE' ORDER BY domain_name");
  ASSERT_FALSE(after_default_date.empty());
  auto key_parts = [&db] {
    return Query(db, "SELECT column_name || '=' || key_part_1 FROM qvd_libdef_fields WHERE table_name = 'CUSTOMER' "
                     "AND key_part_1 <> '0' ORDER BY key_part_1");
  };
  const std::vector<std::string> stored_key = key_parts();
  // COMPANY a view of more than one table.
  Query(db, "UPDATE qvd_libdef_relations SET table_type = 'V' WHERE table_name = 'COMPANY'");
  Query(db, "INSERT INTO qvd_libdef_views (view_name, table_name, comment_text, description, cre_date, mod_date, "
            "cre_sign, mod_sign, single_table, latest_update) VALUES ('COMPANY', 'COMPANY', 'Companies', 'Two', "
            "'970602', '970602', 'ABC', 'ABC', 'N', '1997-06-02 10:00:00')");
  ASSERT_EQ(Query(db, "SELECT single_table FROM qvd_libdef_views WHERE view_name = 'COMPANY'"),
            std::vector<std::string>{"N"});

  std::istringstream script(kFormWalk);
  std::vector<appframe::ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(appframe::ParseScript(script, steps, error)) << error;
  // The step after each "# check:" line.
  std::map<int, std::string> checks;
  {
    std::istringstream lines(kFormWalk);
    std::string line;
    for (int n = 1; std::getline(lines, line); ++n)
      if (line.rfind("# check: ", 0) == 0) checks[n + 1] = line.substr(9);
  }
  std::map<std::string, std::string> seen;  // check: what was on the screen
  auto text_of = [](const char* form, const char* control) {
    auto* f = FormNamed(form);
    if (!f) return std::string("(no ") + form + ")";
    auto* c = f->Find(control);
    if (auto* t = dynamic_cast<platform::forms::TextBox*>(c)) return t->Text();
    if (auto* b = dynamic_cast<platform::forms::ComboBox*>(c)) return b->Text();
    if (auto* b = dynamic_cast<platform::forms::CheckBox*>(c)) return std::to_string(b->Value());
    return std::string("(no ") + control + ")";
  };
  UseRealInput(true);
  Person person;
  DoScript(person, steps, [&](const appframe::ScriptStep& s) {
    auto it = checks.find(s.line);
    if (it == checks.end()) return;
    const std::string& name = it->second;
    std::string file = name;
    std::replace(file.begin(), file.end(), ' ', '-');
    if (name == "item list") {
      // The arrow drops the list down, as a person's click does.
      if (auto* combo = qobject_cast<QComboBox*>(WidgetOf("locma_mB", "bas__lov_code"))) {
        ClickAt(combo, QPoint(combo->width() - 8, combo->height() / 2));
        QPointer<QAbstractItemView> view(combo->view());
        QTest::qWaitFor([&view] {
          return !view || (view->isVisible() && view->window()->windowHandle() &&
                           view->window()->windowHandle()->isExposed());
        }, 5000);
      }
    }
    SaveScreen("forms-" + std::to_string(s.line) + "-" + file);
    if (name == "item list") {
      auto* f = FormNamed("locma_mB");
      auto* list = f ? dynamic_cast<platform::forms::ComboBox*>(f->Find("bas__lov_code")) : nullptr;
      seen[name] = list ? std::to_string(list->ListCount()) + " " + list->List(list->ListCount() - 1) : "(none)";
    } else if (name.rfind("usage ", 0) == 0) {
      // Which of the combo box's name and the validation take input, and
      // where the focus is.
      auto* f = FormNamed("colma_mB");
      auto enabled = [f](const char* c) {
        auto* ctl = f ? f->Find(c) : nullptr;
        return std::string(ctl && ctl->Enabled() ? "on" : "off");
      };
      const auto* active = f ? f->ActiveControl() : nullptr;
      seen[name] = text_of("colma_mB", "bas__lov_code") + " name " + enabled("bas__lov_table_name") + " validation " +
                   enabled("bas__validation") + " focus " + (active ? active->name() : "(none)");
    } else if (name == "after Next") {
      seen[name] = text_of("domma_mB", "bas__domain_name");
    } else if (name == "after Close") {
      seen[name] = text_of("domma_mB", "bas__char_input");
    } else if (name == "Uppercase after the refusal") {
      seen[name] = text_of("tlcma_mB", "bas__upcase");
    } else if (name == "the field saved") {
      const auto rows = Query(db, "SELECT domain_name || ' ' || upcase FROM qvd_libdef_fields WHERE column_name = "
                                  "'LF_FLAG'");
      seen[name] = rows.empty() ? "(none)" : rows.front();
    } else if (name == "after Undo") {
      seen[name] = text_of("msgms_mB", "bas__mess_nr") + "|" + text_of("msgms_mB", "bas__message_text");
    } else if (name == "the message saved") {
      const auto rows = Query(db, "SELECT mess_nr || ' ' || message_text FROM qvd_screen_messages WHERE module_name "
                                  "= 'MODWIN' ORDER BY mess_nr");
      for (const std::string& r : rows) seen[name] += r + ";";
    } else if (name == "the table chosen") {
      auto* f = FormNamed("mtbma_mB");
      const auto* active = f ? f->ActiveControl() : nullptr;
      seen[name] = text_of("mtbma_mB", "bas__table_name") + " " + (active ? active->name() : "(none)");
    } else if (name == "after Enter on the view") {
      seen[name] = Query(db, "SELECT COUNT(*) FROM qvd_screen_general WHERE module_name = 'NEWVIEW'").front();
    } else if (name == "the popup of the Primary Key window") {
      // What the menu shows, a rule line as "-".
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      seen[name] = menu ? "" : "(no popup)";
      for (QAction* a : menu ? menu->actions() : QList<QAction*>{})
        if (a->isVisible()) seen[name] += (a->isSeparator() ? std::string("-") : a->text().toStdString()) + "|";
    } else {
      auto* f = FormNamed("tpkma_bB");
      auto* grid = f ? dynamic_cast<platform::forms::Grid*>(f->Find("grd_pkey")) : nullptr;
      std::string rows;
      for (int r = 1; grid && r < grid->Rows(); ++r) rows += grid->TextMatrix(r, 0) + " ";
      std::string stored;
      for (const std::string& k : key_parts()) stored += k + " ";
      seen[name] = rows + "| " + stored;
    }
  });
  {
    mainwindow::MainMenu frame;
    person.Begin();
    EXPECT_EQ(RunInWindows(frame, (tmp / "journal.txt").string()), 0);
    EXPECT_EQ(person.failure(), "");
    EXPECT_TRUE(person.done());
  }
  UseRealInput(false);
  EXPECT_EQ(seen["item list"], codes.front() + " ZZZ");
  // Each leave of the column's combo box usage runs its rule: "N" takes the
  // combo box name out of the tab order and Tab goes on to the validation;
  // "Y" chosen from the list gives the name back, and Tab goes there.
  EXPECT_EQ(seen["usage N left by Tab"], "N name off validation on focus bas__validation");
  EXPECT_EQ(seen["usage Y left by Tab"], "Y name on validation off focus bas__lov_table_name");
  EXPECT_EQ(seen["after Next"], after_default_date.front());
  EXPECT_EQ(seen["after Close"], "12");
  EXPECT_EQ(seen["after Up"], "CU_LAST_NAME CUSTOMER_ID | CUSTOMER_ID=1 ");
  // Enter on the focused Up pressed it again (the top row stays) and saved
  // nothing; Enter on the list saved the key.
  EXPECT_EQ(seen["after Enter on Up"], "CU_LAST_NAME CUSTOMER_ID | CUSTOMER_ID=1 ");
  EXPECT_EQ(seen["after Enter on the list"], "CU_LAST_NAME CUSTOMER_ID | CU_LAST_NAME=1 CUSTOMER_ID=2 ");
  EXPECT_EQ(stored_key, std::vector<std::string>{"CUSTOMER_ID=1"});
  // The right press on the key list shows the window's own commands, each
  // group between rule lines, and its Close Window closes it.
  EXPECT_EQ(seen["the popup of the Primary Key window"], "Save|-|Close Window|-|Field Level Help|");
  // The refused click on Uppercase is put back, and the domain's "N" saved.
  EXPECT_EQ(seen["Uppercase after the refusal"], "0");
  EXPECT_EQ(seen["the field saved"], "DEFAULT_DATE N");
  // Undo in a new message keeps its number; the message is saved under it.
  EXPECT_EQ(seen["after Undo"], "07|");
  EXPECT_EQ(seen["the message saved"], "07 Kept?;");
  // The chosen multi-table view: the table name has the focus, and Enter
  // checks it and saves nothing.
  EXPECT_EQ(seen["the table chosen"], "COMPANY bas__table_name");
  EXPECT_EQ(seen["after Enter on the view"], "0");
}

} // namespace
} // namespace builder_app::testing
