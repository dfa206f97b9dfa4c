#include "platform/appframe/headless.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <vector>

#include "platform/appframe/script.h"
#include "platform/forms/runtime.h"
#include "platform/forms/user.h"

namespace appframe {

namespace forms = platform::forms;

std::optional<long> EnvironmentNumber(const char* name, long min, long max) {
  const char* text = std::getenv(name);
  if (text == nullptr) return std::nullopt;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < min || v > max) return std::nullopt;
  return v;
}

bool WantsWindows(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--gui") return true;
    if ((arg == "--script" || arg == "--journal") && i + 1 < argc) ++i;
  }
  return false;
}

int RunHeadless(int argc, char** argv, HeadlessProgram& p) {
  std::string script_path, journal_path;
  std::vector<const char*> own{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--script" && i + 1 < argc) script_path = argv[++i];
    else if (arg == "--journal" && i + 1 < argc) journal_path = argv[++i];
    else own.push_back(argv[i]);
  }
  if (script_path.empty()) {
    std::cerr << p.usage;
    return 2;
  }
  std::istringstream file;
  std::istream* script = OpenScript(script_path, file);
  if (script == nullptr) {
    std::cerr << p.name << ": cannot read " << script_path << "\n";
    return 2;
  }
  if (!CheckJournal(p.name, journal_path, script_path)) return 2;
  const CommandLineInfo cmd = ParseCommandLine(static_cast<int>(own.size()), own.data());
  int rc = 0;
  forms::ScriptedUser user;
  std::string error;
  {
    // The frame is made by the start-up; one with the same menu checks
    // the script's menu steps first.
    std::unique_ptr<forms::MdiForm> names = p.names();
    if (!ReadScript(*script, *names, p.frame, user, error)) {
      std::cerr << p.name << ": " << error << "\n";
      return 2;
    }
  }
  bool started = false;
  try {
    user.Run([&] { started = p.start(cmd); });
  } catch (const forms::ScriptFailure& e) {
    std::cerr << p.name << ": the script failed: " << EscapeControls(e.what()) << "\n";
    rc = 1;
  } catch (const forms::RuntimeError& e) {
    std::cerr << p.name << ": run-time error " << e.number() << ": " << EscapeControls(e.what()) << "\n";
    rc = 1;
  }
  std::cout << EscapeControls(JournalSummary(p.note_prefix));
  if (rc == 0) std::cout << p.ending(started, rc);
  if (p.finish) p.finish();
  if (!WriteJournal(p.name, journal_path) && rc == 0) rc = 1;
  if (!forms::Ended()) forms::End();
  return rc;
}

}  // namespace appframe
