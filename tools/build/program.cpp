#include "tools/build/program.h"

#include "platform/appframe/script.h"
#include "tools/build/mainframe.h"

namespace voltane {

namespace {

buildnet::ServerOptions FromEnvironment() {
  buildnet::ServerOptions options;
  if (auto port = appframe::EnvironmentNumber("PRAVIK_BVT_REXEC_PORT", 1, 65535))
    options.session.rexec_port = static_cast<std::uint16_t>(*port);
  if (auto limit = appframe::EnvironmentNumber("PRAVIK_BVT_TIME_LIMIT_MS", 1, 1200000))
    options.session.time_limit_ms = static_cast<std::uint32_t>(*limit);
  return options;
}

}  // namespace

VoltaneProgram::VoltaneProgram()
    : app_(std::make_unique<CBuildClientApp>(FromEnvironment())), names_app_(std::make_unique<CBuildClientApp>()) {
  CBuildClientApp* app = app_.get();
  CBuildClientApp* names_app = names_app_.get();
  appframe::SetScriptPump([app] { app->DrainNotices(); });
  appframe::HeadlessProgram& p = program_;
  p.name = "voltane";
  p.usage =
      "usage: voltane --gui [--journal FILE] [FILE | /p FILE | /pt FILE PRINTER DRIVER PORT]\n"
      "       voltane --script FILE|- [--journal FILE] [FILE | /p FILE | /pt FILE PRINTER DRIVER PORT]\n";
  p.note_prefix = "bvt ";
  p.names = [names_app] { return std::make_unique<MDIFrameWnd>(names_app); };
  p.frame = [app]() -> platform::forms::MdiForm* { return app->frame(); };
  p.start = [app](const appframe::CommandLineInfo& cmd) { return app->InitInstance(cmd); };
  p.ending = [app](bool started, int& rc) -> std::string {
    if (!started) {
      rc = app->exit_code();
      return "voltane: ended at start-up\n";
    }
    return app->exited() ? "voltane: ended\n" : "voltane: the script ended with the client open\n";
  };
  p.finish = [app] {
    appframe::SetScriptPump(nullptr);
    if (!app->exited()) app->ExitInstance();
  };
}

VoltaneProgram::~VoltaneProgram() { appframe::SetScriptPump(nullptr); }

}  // namespace voltane
