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
#include "design/builder/project_files/generation_status.h"
#include "platform/appframe/script.h"
#include "platform/base/text.h"
#include "platform/forms/qt/renderer.h"
#include "platform/testing/processes.h"
#include "platform/testing/testing.h"

namespace builder_app::testing {
namespace {

namespace fs = std::filesystem;

// Set in the child process that walks on the test's own display.
constexpr char kOnDisplay[] = "PRAVIK_WALK_ON_DISPLAY";

// Runs this test alone in a child process of this program with `more` in
// its environment; its exit code and output, the code -1 when it did not
// end within `limit` (it is then killed).
platform::testing::ProgramResult
RunInChild(std::vector<std::pair<std::string, std::string>> more,
           const fs::path &scratch, std::chrono::seconds limit) {
  const ::testing::TestInfo *test =
      ::testing::UnitTest::GetInstance()->current_test_info();
  platform::testing::RunOptions options;
  options.environment = std::move(more);
  options.limit = limit;
  return platform::testing::RunProgram(
      {"/proc/self/exe", std::string("--gtest_filter=") +
                             test->test_suite_name() + "." + test->name()},
      scratch, options);
}

TEST(WalkInWindowsTest, TheDesignersWalkByMouseAndKeyboard) {
  // On a display of its own where Xvfb is installed: the walk runs in a
  // child process that Qt's xcb platform serves there. (The X keyboard
  // library reads strings by their length, past what the strict string
  // checks of the sanitizer allow.)
  if (!std::getenv(kOnDisplay)) {
    platform::testing::TempDir dir;
    std::string why;
    if (std::unique_ptr<XDisplay> display = XDisplay::Start(dir.path(), why)) {
      const char *asan = std::getenv("ASAN_OPTIONS");
      const char *lsan = std::getenv("LSAN_OPTIONS");
      // The D-Bus library that Qt's xcb platform loads keeps what it read
      // from the bus for the life of the process.
      const fs::path suppressions = dir / "lsan.supp";
      ASSERT_TRUE(
          platform::WriteFileAtomically(suppressions, "leak:libdbus-1.so\n"));
      const platform::testing::ProgramResult r = RunInChild(
          {{kOnDisplay, "1"},
           {"DISPLAY", display->name()},
           {"XAUTHORITY", display->authority().string()},
           {"QT_QPA_PLATFORM", "xcb"},
           {"ASAN_OPTIONS", std::string(asan ? asan : "") +
                                (asan && *asan ? ":" : "") +
                                "strict_string_checks=0"},
           {"LSAN_OPTIONS", std::string(lsan ? lsan : "") +
                                (lsan && *lsan ? ":" : "") +
                                "suppressions=" + suppressions.string()}},
          dir.path(), std::chrono::seconds(200));
      std::cout << "the walk on Xvfb " << display->name() << ":\n"
                << r.out << r.err;
      EXPECT_EQ(r.rc, 0);
      return;
    }
    std::cout << "the walk offscreen: " << why << "\n";
  }
  platform::forms::qt::EnsureApplication(true);

  platform::testing::TempDir tmp;
  DemoFolder folder(tmp.path());
  ASSERT_TRUE(folder.ok());
  std::istringstream script(
      ReadText(SourceDir() / "design" / "builder" / "app" / "walk.script"));
  std::vector<appframe::ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(appframe::ParseScript(script, steps, error)) << error;

  Person person;
  // A picture of the windows as each window is first acted on; before each
  // step, what of its window a person could not read or reach.
  std::set<std::string> seen, bad;
  DoScript(person, steps, [&seen, &bad](const appframe::ScriptStep &s) {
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
  ExpectTheWalksWork(folder, ReadText(tmp / "journal.txt"));
}

} // namespace
} // namespace builder_app::testing
