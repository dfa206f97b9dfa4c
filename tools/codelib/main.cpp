// dresko: the code library client. Its settings files live in the
// directory current at start. Without a screen it runs headless: a script
// of user steps drives it (the builder's script format), and the windows,
// message boxes and messages-window lines of the run are printed when the
// script has run.
//
//   dresko --script FILE|- [--journal FILE] [other arguments: the program's
//   own command line, such as -sde and -nodata]
//
// PRAVIK_KRL_REXEC_PORT names the port of the remote-execution service
// (512 when unset).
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
#include "tools/codelib/app.h"
#include "tools/codelib/mainframe.h"

namespace forms = platform::forms;

namespace {

codelib::ConnectionOptions Options() {
  codelib::ConnectionOptions o;
  if (const char* port = std::getenv("PRAVIK_KRL_REXEC_PORT")) {
    char* end = nullptr;
    const long v = std::strtol(port, &end, 10);
    if (end != port && *end == '\0' && v > 0 && v < 65536) o.rexec_port = static_cast<std::uint16_t>(v);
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
    std::cerr << "usage: dresko --script FILE|- [--journal FILE] [-sde] [-nodata]\n";
    return 2;
  }
  std::ifstream file;
  std::istream* script = appframe::OpenScript(script_path, file);
  if (script == nullptr) {
    std::cerr << "dresko: cannot read " << script_path << "\n";
    return 2;
  }
  const appframe::CommandLineInfo cmd = appframe::ParseCommandLine(static_cast<int>(own.size()), own.data());

  int rc = 0;
  {
    forms::ScriptedUser user;
    codelib::CLibraryClientApp app(Options());
    std::string error;
    {
      // The frame is made by the start-up; one with the same menu checks
      // the script's menu steps first.
      codelib::PCKRLMDIFrame names(&app);
      if (!appframe::ReadScript(*script, names, [&app]() -> forms::MdiForm* { return app.frame(); }, user, error)) {
        std::cerr << "dresko: " << error << "\n";
        return 2;
      }
    }
    bool started = false;
    try {
      user.Run([&] { started = app.InitInstance(cmd); });
    } catch (const forms::ScriptFailure& e) {
      std::cerr << "dresko: the script failed: " << e.what() << "\n";
      rc = 1;
    } catch (const forms::RuntimeError& e) {
      std::cerr << "dresko: run-time error " << e.number() << ": " << e.what() << "\n";
      rc = 1;
    }
    std::cout << appframe::JournalSummary("krl ");
    if (rc == 0) {
      if (!started) std::cout << "dresko: ended at the password prompt\n";
      else if (app.exited()) std::cout << "dresko: ended\n";
      else std::cout << "dresko: the script ended with the client open\n";
    }
    if (!journal_path.empty()) std::ofstream(journal_path, std::ios::binary) << forms::GetJournal().Dump();
    if (!forms::Ended()) forms::End();
  }
  return rc;
}
