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
// (512 when unset); PRAVIK_KRL_WAIT_LIMIT_MS, for tests, shortens the
// limit of each wait for the server.
#include <memory>

#include "platform/appframe/headless.h"
#include "tools/codelib/app.h"
#include "tools/codelib/mainframe.h"

int main(int argc, char** argv) {
  codelib::ConnectionOptions options;
  if (auto port = appframe::EnvironmentNumber("PRAVIK_KRL_REXEC_PORT", 1, 65535))
    options.rexec_port = static_cast<std::uint16_t>(*port);
  // Tests shorten the limit of each wait for the server (300 seconds).
  if (auto ms = appframe::EnvironmentNumber("PRAVIK_KRL_WAIT_LIMIT_MS", 1, 300000))
    options.time_limit_ms = static_cast<std::uint64_t>(*ms);
  codelib::CLibraryClientApp app(options);
  appframe::HeadlessProgram p;
  p.name = "dresko";
  p.usage = "usage: dresko --script FILE|- [--journal FILE] [-sde] [-nodata]\n";
  p.note_prefix = "krl ";
  p.names = [&app] { return std::make_unique<codelib::PCKRLMDIFrame>(&app); };
  p.frame = [&app]() -> platform::forms::MdiForm* { return app.frame(); };
  p.start = [&app](const appframe::CommandLineInfo& cmd) { return app.InitInstance(cmd); };
  p.ending = [&app](bool started, int&) -> std::string {
    if (!started) return "dresko: ended at the password prompt\n";
    return app.exited() ? "dresko: ended\n" : "dresko: the script ended with the client open\n";
  };
  return appframe::RunHeadless(argc, argv, p);
}
