// dresko: the code library client. Its settings files live in the
// directory current at start. With --gui it opens real windows; otherwise
// it runs headless: a script of user steps drives it (the builder's script
// format), and the windows, message boxes and messages-window lines of the
// run are printed when the script has run.
//
//   dresko --gui [--journal FILE] [-sde] [-nodata]
//   dresko --script FILE|- [--journal FILE] [other arguments: the program's
//   own command line, such as -sde and -nodata]
//
// PRAVIK_KRL_REXEC_PORT names the port of the remote-execution service
// (512 when unset); PRAVIK_KRL_WAIT_LIMIT_MS, for tests, shortens the
// limit of each wait for the server.
#include <iostream>

#include "platform/appframe/headless.h"
#include "tools/codelib/program.h"
#ifdef PRAVIK_WITH_QT
#include "platform/appframe/qt/windows.h"
#endif

int main(int argc, char** argv) {
  codelib::DreskoProgram dresko;
  if (appframe::WantsWindows(argc, argv)) {
#ifdef PRAVIK_WITH_QT
    return appframe::qt::RunToolInWindows(argc, argv, dresko.program());
#else
    std::cerr << "dresko: this build has no windows (Qt 6 was not found when it was built)\n";
    return 2;
#endif
  }
  return appframe::RunHeadless(argc, argv, dresko.program());
}
