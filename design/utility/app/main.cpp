// saphen: the utility program. Its main window UTILITY opens a dataset
// through the sign-in window and the system table forms from its menus.
// With --gui it opens real windows; otherwise it runs headless: the script
// of user steps drives it, and the journal of windows and boxes is written
// when the script has run.
//
//   saphen --gui [--journal FILE]
//   saphen --script FILE|- [--journal FILE]
#include <fstream>
#include <iostream>
#include <string>

#include "design/utility/app/utility_window.h"
#include "platform/appframe/script.h"
#include "platform/forms/form.h"
#include "platform/forms/runtime.h"
#include "platform/forms/user.h"
#ifdef PRAVIK_WITH_QT
#include "design/utility/app/in_windows.h"
#endif

namespace forms = platform::forms;

namespace {

constexpr const char* kUsage =
    "usage: saphen --gui [--journal FILE]\n"
    "       saphen --script FILE|- [--journal FILE]\n";

}  // namespace

int main(int argc, char** argv) {
  std::string script_path, journal_path;
  bool gui = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--script" && i + 1 < argc) {
      script_path = argv[++i];
    } else if (arg == "--journal" && i + 1 < argc) {
      journal_path = argv[++i];
    } else if (arg == "--gui") {
      gui = true;
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (gui) {
#ifdef PRAVIK_WITH_QT
    if (!script_path.empty()) {
      std::cerr << kUsage;
      return 2;
    }
    if (!appframe::CheckJournal("saphen", journal_path)) return 2;
    return utility::RunInWindows(journal_path);
#else
    std::cerr << "saphen: this build has no windows (Qt 6 was not found when it was built)\n";
    return 2;
#endif
  }
  std::istringstream file;
  std::istream* script = script_path.empty() ? nullptr : appframe::OpenScript(script_path, file);
  if (script == nullptr) {
    std::cerr << (script_path.empty() ? "saphen: a headless run needs a script of user steps (--script FILE, or - "
                                        "for standard input)\n"
                                      : "saphen: cannot read " + script_path + "\n");
    return 2;
  }
  if (!appframe::CheckJournal("saphen", journal_path, script_path)) return 2;
  int rc = 0;
  forms::ScriptedUser user;
  utility::UtilityWindow frame;
  std::string error;
  if (!appframe::ReadScript(*script, frame, user, error)) {
    std::cerr << "saphen: " << error << "\n";
    return 2;
  }
  try {
    user.Run([&] { frame.Show(); });
  } catch (const forms::ScriptFailure& e) {
    std::cerr << "saphen: the script failed: " << appframe::EscapeControls(e.what()) << "\n";
    rc = 1;
  }
  std::cout << appframe::JournalSummary();
  if (rc == 0) std::cout << (frame.Loaded() ? "saphen: the script ended with the utility open\n" : "saphen: ended\n");
  if (!appframe::WriteJournal("saphen", journal_path) && rc == 0) rc = 1;
  if (frame.Loaded() && !forms::Ended()) forms::End();
  return rc;
}
