// voltane: the build client. Its settings live under the per-user registry
// key "Software\Tarvent Corporation\BVT Client" (the registry hives of the
// Windows directory). Without a screen it runs headless: a script of user
// steps drives it, and the windows, message boxes and messages-window lines
// of the run are printed when the script has run.
//
//   voltane --script FILE|- [--journal FILE] [FILE | /p FILE | /pt FILE PRINTER DRIVER PORT]
//
// PRAVIK_BVT_REXEC_PORT names the port of the remote-execution service
// (512 when unset); PRAVIK_BVT_TIME_LIMIT_MS shortens the wait for the
// server (1,200,000 ms when unset).
#include <memory>

#include "platform/appframe/headless.h"
#include "platform/appframe/script.h"
#include "tools/build/app.h"
#include "tools/build/mainframe.h"

int main(int argc, char** argv) {
  buildnet::ServerOptions options;
  if (auto port = appframe::EnvironmentNumber("PRAVIK_BVT_REXEC_PORT", 1, 65535))
    options.session.rexec_port = static_cast<std::uint16_t>(*port);
  if (auto limit = appframe::EnvironmentNumber("PRAVIK_BVT_TIME_LIMIT_MS", 1, 1200000))
    options.session.time_limit_ms = static_cast<std::uint32_t>(*limit);
  voltane::CBuildClientApp app(options);
  voltane::CBuildClientApp names_app;
  appframe::SetScriptPump([&app] { app.DrainNotices(); });
  appframe::HeadlessProgram p;
  p.name = "voltane";
  p.usage = "usage: voltane --script FILE|- [--journal FILE] [FILE | /p FILE | /pt FILE PRINTER DRIVER PORT]\n";
  p.note_prefix = "bvt ";
  p.names = [&names_app] { return std::make_unique<voltane::MDIFrameWnd>(&names_app); };
  p.frame = [&app]() -> platform::forms::MdiForm* { return app.frame(); };
  p.start = [&app](const appframe::CommandLineInfo& cmd) { return app.InitInstance(cmd); };
  p.ending = [&app](bool started, int& rc) -> std::string {
    if (!started) {
      rc = app.exit_code();
      return "voltane: ended at start-up\n";
    }
    return app.exited() ? "voltane: ended\n" : "voltane: the script ended with the client open\n";
  };
  p.finish = [&app] {
    appframe::SetScriptPump(nullptr);
    if (!app.exited()) app.ExitInstance();
  };
  return appframe::RunHeadless(argc, argv, p);
}
