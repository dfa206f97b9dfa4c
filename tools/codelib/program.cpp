#include "tools/codelib/program.h"

#include "tools/codelib/mainframe.h"

namespace codelib {

namespace {

ConnectionOptions FromEnvironment() {
  ConnectionOptions options;
  if (auto port = appframe::EnvironmentNumber("PRAVIK_KRL_REXEC_PORT", 1, 65535))
    options.rexec_port = static_cast<std::uint16_t>(*port);
  // Tests shorten the limit of each wait for the server (300 seconds).
  if (auto ms = appframe::EnvironmentNumber("PRAVIK_KRL_WAIT_LIMIT_MS", 1, 300000))
    options.time_limit_ms = static_cast<std::uint64_t>(*ms);
  return options;
}

}  // namespace

DreskoProgram::DreskoProgram() : app_(std::make_unique<CLibraryClientApp>(FromEnvironment())) {
  appframe::HeadlessProgram& p = program_;
  CLibraryClientApp* app = app_.get();
  p.name = "dresko";
  p.usage =
      "usage: dresko --gui [--journal FILE] [-sde] [-nodata]\n"
      "       dresko --script FILE|- [--journal FILE] [-sde] [-nodata]\n";
  p.note_prefix = "krl ";
  p.names = [app] { return std::make_unique<PCKRLMDIFrame>(app); };
  p.frame = [app]() -> platform::forms::MdiForm* { return app->frame(); };
  p.start = [app](const appframe::CommandLineInfo& cmd) { return app->InitInstance(cmd); };
  p.ending = [app](bool started, int&) -> std::string {
    if (!started) return "dresko: ended at the password prompt\n";
    return app->exited() ? "dresko: ended\n" : "dresko: the script ended with the client open\n";
  };
}

}  // namespace codelib
