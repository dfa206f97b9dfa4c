// voltane: the build client. Its settings live under the per-user registry
// key "Software\Tarvent Corporation\BVT Client" (the registry hives of the
// Windows directory). Without a screen it runs headless: a script of user
// steps drives it, and the windows, message boxes and messages-window lines
// of the run are printed when the script has run.
//
//   voltane --script FILE|- [--journal FILE] [FILE to open]
//
// PRAVIK_BVT_REXEC_PORT names the port of the remote-execution service
// (512 when unset); PRAVIK_BVT_TIME_LIMIT_MS shortens the wait for the
// server (1,200,000 ms when unset).
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/appframe/frame.h"
#include "platform/appframe/script.h"
#include "platform/forms/form.h"
#include "platform/forms/runtime.h"
#include "platform/forms/user.h"
#include "tools/build/app.h"
#include "tools/build/mainframe.h"

namespace forms = platform::forms;

namespace {

buildnet::ServerOptions Options() {
  buildnet::ServerOptions o;
  if (const char* port = std::getenv("PRAVIK_BVT_REXEC_PORT")) {
    char* end = nullptr;
    const long v = std::strtol(port, &end, 10);
    if (end != port && *end == '\0' && v > 0 && v < 65536) o.session.rexec_port = static_cast<std::uint16_t>(v);
  }
  if (const char* limit = std::getenv("PRAVIK_BVT_TIME_LIMIT_MS")) {
    char* end = nullptr;
    const long v = std::strtol(limit, &end, 10);
    if (end != limit && *end == '\0' && v > 0 && v <= 1200000) o.session.time_limit_ms = static_cast<std::uint32_t>(v);
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  std::string script_path, journal_path;
  std::vector<const char*> own{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--script" && i + 1 < argc) script_path = argv[++i];
    else if (arg == "--journal" && i + 1 < argc) journal_path = argv[++i];
    else own.push_back(argv[i]);
  }
  if (script_path.empty()) {
    std::cerr << "usage: voltane --script FILE|- [--journal FILE] [FILE]\n";
    return 2;
  }
  std::ifstream file;
  std::istream* script = appframe::OpenScript(script_path, file);
  if (script == nullptr) {
    std::cerr << "voltane: cannot read " << script_path << "\n";
    return 2;
  }
  const appframe::CommandLineInfo cmd = appframe::ParseCommandLine(static_cast<int>(own.size()), own.data());

  int rc = 0;
  {
    forms::ScriptedUser user;
    voltane::CBuildClientApp app(Options());
    appframe::SetScriptPump([&app] { app.DrainNotices(); });
    std::string error;
    {
      voltane::CBuildClientApp names_app;
      voltane::MDIFrameWnd names(&names_app);
      if (!appframe::ReadScript(*script, names, [&app]() -> forms::MdiForm* { return app.frame(); }, user, error)) {
        std::cerr << "voltane: " << error << "\n";
        return 2;
      }
    }
    bool started = false;
    try {
      user.Run([&] { started = app.InitInstance(cmd); });
    } catch (const forms::ScriptFailure& e) {
      std::cerr << "voltane: the script failed: " << e.what() << "\n";
      rc = 1;
    } catch (const forms::RuntimeError& e) {
      std::cerr << "voltane: run-time error " << e.number() << ": " << e.what() << "\n";
      rc = 1;
    }
    appframe::SetScriptPump(nullptr);
    std::cout << appframe::JournalSummary("bvt ");
    if (rc == 0) {
      if (!started) {
        std::cout << "voltane: ended at start-up\n";
        rc = app.exit_code();
      } else if (app.exited()) {
        std::cout << "voltane: ended\n";
      } else {
        std::cout << "voltane: the script ended with the client open\n";
      }
    }
    if (!app.exited()) app.ExitInstance();
    if (!journal_path.empty()) std::ofstream(journal_path, std::ios::binary) << forms::GetJournal().Dump();
    if (!forms::Ended()) forms::End();
  }
  return rc;
}
