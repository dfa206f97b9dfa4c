// qbx-setup: installs the router run time and the ODBC driver over the
// router (see setup_toolkit.h for the command line and the answers).
#include "platform/shell/cmdline.h"
#include "setup/qbx_setup.h"
#include "setup/setup_toolkit.h"

int main(int argc, char** argv) {
  setup::qbx::ConsoleSetupHost host;
  return setup::qbx::RunQbxSetup(host, platform::shell::ProcessArguments(argc, argv));
}
