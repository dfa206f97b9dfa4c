// The designer's walk of `make demo` (walk.script: a new project, a domain,
// a combo box, a table with its columns, keys and view, a design module by
// the wizard, Define Form, code generation and its status) done by a person
// at ornave --gui's windows on a demo folder laid out as `make demo` lays
// it out, with the mouse and the keyboard only; then the design database
// and the generated files hold what the headless walk leaves. The windows
// are on a display of their own under Xvfb where it is installed (xcb),
// else offscreen. A run leaves screenshots in the build tree.
#include <gtest/gtest.h>

#include <QWidget>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <chrono>
#include <iostream>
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
#include "platform/base/text.h"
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
// in a field and in a window that has no Help button (help.script), by a
// person at the windows of the demo folder: each opens the help window at
// the window's topic (a field's F1 at the topics' index).
TEST(WalkInWindowsTest, TheHelpOfTheMaintenanceAndFindWindowsOpens) {
  if (RanOnOwnDisplay(std::chrono::seconds(400)))
    return;
  platform::forms::qt::EnsureApplication(true);
  platform::testing::TempDir tmp;
  DemoFolder folder(tmp.path());
  ASSERT_TRUE(folder.ok());
  appframe::qt::testing::Looker looker("help-walk", {});
  Person person;
  DoScript(person, ScriptSteps("help.script"), [&looker](const appframe::ScriptStep &s) { looker.ReadHelpOf(s); });
  WalkAtTheWindows(person, tmp / "journal.txt");
  EXPECT_EQ(looker.faults(), std::vector<std::string>{});
  // The title of each page read, in the order asked.
  std::vector<std::string> titles;
  for (const std::string &read : looker.help_read())
    titles.push_back(read.substr(0, read.find(':')));
  EXPECT_EQ(titles, (std::vector<std::string>{"Maintain View", "Index - WOLKHELP.HLP", "Find Table", "Maintain Table Column",
                                              "Maintain M TAB", "Documentation", "Maintain Local Workspace"}));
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

} // namespace
} // namespace builder_app::testing
