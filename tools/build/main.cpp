// voltane: the build client. Its settings live under the per-user registry
// key "Software\Tarvent Corporation\BVT Client" (the registry hives of the
// Windows directory). With --gui it opens real windows; otherwise it runs
// headless: a script of user steps drives it, and the windows, message
// boxes and messages-window lines of the run are printed when the script
// has run.
//
//   voltane --gui [--journal FILE] [FILE | /p FILE | /pt FILE PRINTER DRIVER PORT]
//   voltane --script FILE|- [--journal FILE] [FILE | /p FILE | /pt FILE PRINTER DRIVER PORT]
//
// PRAVIK_BVT_REXEC_PORT names the port of the remote-execution service
// (512 when unset); PRAVIK_BVT_TIME_LIMIT_MS shortens the wait for the
// server (1,200,000 ms when unset).
#include <iostream>

#include "platform/appframe/headless.h"
#include "tools/build/program.h"
#ifdef PRAVIK_WITH_QT
#include "platform/appframe/qt/windows.h"
#endif

int main(int argc, char** argv) {
  voltane::VoltaneProgram voltane;
  if (appframe::WantsWindows(argc, argv)) {
#ifdef PRAVIK_WITH_QT
    return appframe::qt::RunToolInWindows(argc, argv, voltane.program());
#else
    std::cerr << "voltane: this build has no windows (Qt 6 was not found when it was built)\n";
    return 2;
#endif
  }
  return appframe::RunHeadless(argc, argv, voltane.program());
}
