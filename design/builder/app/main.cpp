// ornave: the builder program. Its main window runs the start-up on the
// settings file of the Windows directory (WINDIR). With --gui it opens real
// windows; otherwise it runs headless: the script of user steps drives it,
// and the journal of windows and boxes is written when the script has run.
// --screenshot DIR draws the windows offscreen and writes a PNG of each
// after every step. --tour starts the builder with the guided tour of the
// demo application.
//
//   ornave --gui [--tour] [--journal FILE]
//   ornave --script FILE|- [--tour] [--journal FILE] [--screenshot DIR]
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "platform/appframe/script.h"
#include "design/builder/guide/tour_window.h"
#include "design/builder/mainwindow/main_window.h"
#include "design/builder/project_files/generation_status.h"
#include "platform/base/clock.h"
#include "platform/forms/app.h"
#include "platform/forms/form.h"
#include "platform/forms/runtime.h"
#include "platform/forms/user.h"
#ifdef PRAVIK_WITH_QT
#include "design/builder/app/in_windows.h"
#include "platform/forms/qt/renderer.h"
#endif

namespace forms = platform::forms;

namespace {

constexpr const char* kUsage =
    "usage: ornave --gui [--tour] [--journal FILE]\n"
    "       ornave --script FILE|- [--tour] [--journal FILE] [--screenshot DIR]\n";

}  // namespace

int main(int argc, char** argv) {
  std::string script_path, journal_path, screenshot_dir;
  bool gui = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--script" && i + 1 < argc)
      script_path = argv[++i];
    else if (arg == "--journal" && i + 1 < argc)
      journal_path = argv[++i];
    else if (arg == "--screenshot" && i + 1 < argc)
      screenshot_dir = argv[++i];
    else if (arg == "--gui")
      gui = true;
    else if (arg == "--tour")
      guide::InstallGuidedTour();
    else {
      std::cerr << kUsage;
      return 2;
    }
  }
#ifndef PRAVIK_WITH_QT
  if (gui || !screenshot_dir.empty()) {
    std::cerr << "ornave: this build has no windows (Qt 6 was not found when it was built)\n";
    return 2;
  }
#else
  if (gui) {
    if (!script_path.empty() || !screenshot_dir.empty()) {
      std::cerr << kUsage;
      return 2;
    }
    if (!appframe::CheckJournal("ornave", journal_path)) return 2;
    mainwindow::MainMenu frame;
    return builder_app::RunInWindows(frame, journal_path);
  }
#endif
  if (script_path.empty()) {
    std::cerr << "ornave: a headless run needs a script of user steps (--script FILE, or - for standard input)\n";
    return 2;
  }
  std::istringstream file;
  std::istream* script = appframe::OpenScript(script_path, file);
  if (script == nullptr) {
    std::cerr << "ornave: cannot read " << script_path << "\n";
    return 2;
  }
  if (!appframe::CheckJournal("ornave", journal_path, script_path)) return 2;

  int rc = 0;
  {
    forms::ScriptedUser user;
#ifdef PRAVIK_WITH_QT
    // Screenshots: the windows drawn offscreen, each written after every step.
    std::unique_ptr<forms::qt::Renderer> renderer;
    int step = 0;
    if (!screenshot_dir.empty()) {
      forms::qt::EnsureApplication(true);
      renderer = std::make_unique<forms::qt::Renderer>();
      user.AfterEachStep([&](const std::string&) {
        char stem[16];
        std::snprintf(stem, sizeof stem, "%03d", ++step);
        renderer->Screenshot(screenshot_dir, stem);
      });
    }
#endif
    // While an await step waits, the builder's timers run in real time, as
    // for a person waiting: the status window checks on a generator that
    // runs as a process of its own.
    auto pumped = std::chrono::steady_clock::now();
    appframe::SetScriptPump([&pumped] {
      const auto now = std::chrono::steady_clock::now();
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - pumped).count();
      pumped = now;
      if (dynamic_cast<const platform::ManualClock*>(&platform::CurrentClock()))
        forms::Sleep(static_cast<std::uint64_t>(ms));
      else
        forms::DoEvents();
    });
    mainwindow::MainMenu frame;
    std::string error;
    if (!appframe::ReadScript(*script, frame, user, error)) {
      std::cerr << "ornave: " << error << "\n";
      return 2;
    }
    try {
      user.Run([&] { frame.Show(); });
    } catch (const forms::ScriptFailure& e) {
      std::cerr << "ornave: the script failed: " << appframe::EscapeControls(e.what()) << "\n";
      rc = 1;
    }
    std::cout << appframe::JournalSummary();
    if (rc == 0) std::cout << (frame.Loaded() ? "ornave: the script ended with the builder open\n" : "ornave: ended\n");
    if (!appframe::WriteJournal("ornave", journal_path) && rc == 0) rc = 1;
    if (frame.Loaded() && !forms::Ended()) forms::End();
    // The status window's timer goes while the timers it is listed with are
    // still there.
    project_files::ResetPrjProgress();
  }
  return rc;
}
