// ornave: the builder program. Its main window runs the start-up on the
// settings file of the Windows directory (WINDIR). Without a screen it runs
// headless: the script of user steps drives it, and the journal of windows
// and boxes is written when the script has run.
//
//   ornave --script FILE|- [--journal FILE]
#include <fstream>
#include <iostream>
#include <string>

#include "platform/appframe/script.h"
#include "design/builder/mainwindow/main_window.h"
#include "platform/forms/form.h"
#include "platform/forms/runtime.h"
#include "platform/forms/user.h"

namespace forms = platform::forms;

int main(int argc, char** argv) {
  std::string script_path, journal_path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--script" && i + 1 < argc)
      script_path = argv[++i];
    else if (arg == "--journal" && i + 1 < argc)
      journal_path = argv[++i];
    else {
      std::cerr << "usage: ornave --script FILE|- [--journal FILE]\n";
      return 2;
    }
  }
  if (script_path.empty()) {
    std::cerr << "ornave: a headless run needs a script of user steps (--script FILE, or - for standard input)\n";
    return 2;
  }
  std::ifstream file;
  std::istream* script = appframe::OpenScript(script_path, file);
  if (script == nullptr) {
    std::cerr << "ornave: cannot read " << script_path << "\n";
    return 2;
  }

  int rc = 0;
  {
    forms::ScriptedUser user;
    mainwindow::MainMenu frame;
    std::string error;
    if (!appframe::ReadScript(*script, frame, user, error)) {
      std::cerr << "ornave: " << error << "\n";
      return 2;
    }
    try {
      user.Run([&] { frame.Show(); });
    } catch (const forms::ScriptFailure& e) {
      std::cerr << "ornave: the script failed: " << e.what() << "\n";
      rc = 1;
    }
    std::cout << appframe::JournalSummary();
    if (rc == 0) std::cout << (frame.Loaded() ? "ornave: the script ended with the builder open\n" : "ornave: ended\n");
    if (!journal_path.empty()) std::ofstream(journal_path, std::ios::binary) << forms::GetJournal().Dump();
    if (frame.Loaded() && !forms::Ended()) forms::End();
  }
  return rc;
}
