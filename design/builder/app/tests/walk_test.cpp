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
  {
    mainwindow::MainMenu frame;
    person.Begin();
    EXPECT_EQ(RunInWindows(frame, (tmp / "journal.txt").string()), 0);
    EXPECT_EQ(person.failure(), "");
    EXPECT_TRUE(person.done());
    EXPECT_FALSE(frame.Loaded());
    project_files::ResetPrjProgress();
  }
  EXPECT_EQ(std::vector<std::string>(bad.begin(), bad.end()),
            std::vector<std::string>{});
  EXPECT_EQ(looker.faults(), std::vector<std::string>{});
  ASSERT_EQ(looker.help_read().size(), 2u);
  EXPECT_EQ(looker.help_read()[0].rfind("Code Generation Status: This window follows a code generation", 0), 0u)
      << looker.help_read()[0];
  EXPECT_EQ(looker.help_read()[1].rfind("Contents: PRAVIK Builder help", 0), 0u) << looker.help_read()[1];
  ExpectTheWalksWork(folder, ReadText(tmp / "journal.txt"));
}

} // namespace
} // namespace builder_app::testing
