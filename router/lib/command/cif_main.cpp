// The entry of the qbx program: the network daemon, or the command program
// (which may become the command server or the router engine).
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_registry.h"
#include "router/lib/command/tio.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/knl_sys.h"
#include "router/lib/kernel/knl_w31.h"

namespace {

// The feeding words the last `check_for_feeding` found.
struct {
  int in, out;
} g_feeding_found;

int QbxMain(int argc, char** argv) {
  env_register_args(static_cast<unsigned>(argc), argv);
  std::string initial;
  for (int i = 1; i < argc; ++i) {
    if (initial.size() + std::strlen(argv[i]) + 1 > 1023) {
      std::fputs("QBX-F-CMDTOOLON, command too long\n", stdout);
      return 1;
    }
    initial += argv[i];
    initial += ' ';
  }
  if (!initial.empty()) initial.pop_back();
  const char* first = argc > 1 && argv[1] ? argv[1] : "";
  if (std::strstr(first, "qbxd") || std::strstr(first, "QBXD")) {
    cif_state = CIF_DAEMON;
    env_all_first_calls();
    knl_set_process_name("qbxd");
    knl_net_deliver_name(first);
    return 1;
  }
  cif_state = CIF_CLIENT;
  env_all_first_calls();
  cif_first_call_as_qbx();
  std::snprintf(g_cifkws_initial_command, sizeof g_cifkws_initial_command, "%s", initial.c_str());
  check_for_feeding(g_cifkws_initial_command);
  const bool has_in = g_feeding_found.in, has_out = g_feeding_found.out;
  // A feeding word without a usable name, or a file that cannot be opened,
  // is named in the message and ends the program.
  const char* unusable = has_in && !g_qbx_inFileName[0]     ? "QBX_INP"
                         : has_out && !g_qbx_outFileName[0] ? "QBX_OUT"
                         : !tio_set_feeding(g_qbx_inFileName, "") ? g_qbx_inFileName
                         : !tio_set_feeding("", g_qbx_outFileName) ? g_qbx_outFileName
                                                                    : nullptr;
  if (unusable) {
    cif_error_message(QBX_STS_ERRACCFIL, unusable, -1);
    return 1;
  }
  cifcommand_execute_qbx_cmds(0, "QBX> ", "QBX$INIT", g_cifkws_initial_command);
  cif_set_return_status();
  return QBX_STATUS_FAILED(get_error_code()) ? 1 : 0;
}

}  // namespace

extern "C" {

char g_cifkws_initial_command[1024] = "";
int g_its_a_one_liner = 0;
char g_qbx_inFileName[80] = "";
char g_qbx_outFileName[80] = "";

int extract_filename(char* command_line, const char* search_str, char* file_name) {
  const std::string line = command_line;
  std::string upper = line;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const size_t at = upper.find(search_str);
  file_name[0] = '\0';
  if (at == std::string::npos) return 0;
  const size_t start = at + std::strlen(search_str);
  size_t end = line.find(' ', start);
  if (end == std::string::npos) end = line.size();
  const std::string name = line.substr(start, end - start);
  // Names longer than the 79 characters the program keeps are refused.
  if (name.size() < sizeof g_qbx_inFileName) std::snprintf(file_name, sizeof g_qbx_inFileName, "%s", name.c_str());
  std::string rest = line.substr(end);
  const size_t nb = rest.find_first_not_of(' ');
  rest = nb == std::string::npos ? "" : rest.substr(nb);
  std::string left = line.substr(0, at) + rest;
  while (!left.empty() && left.back() == ' ') left.pop_back();
  // The line only gets shorter.
  std::memcpy(command_line, left.c_str(), left.size() + 1);
  return 1;
}

int check_for_feeding(char* command_line) {
  g_feeding_found.in = extract_filename(command_line, "QBX_INP=", g_qbx_inFileName);
  g_feeding_found.out = extract_filename(command_line, "QBX_OUT=", g_qbx_outFileName);
  return g_feeding_found.in && g_feeding_found.out ? 1 : 0;
}

__attribute__((visibility("default"))) int qbx_main(int argc, char** argv) {
  // The registry's entries are read and written without a node's state.
  if (argc > 1 && std::strcmp(argv[1], "registry") == 0) {
    int rc = cif_registry_main(argc, argv);
    std::fflush(stdout);
    std::exit(rc);
  }
  knl_w31_install_exception_handlers();
  int rc = QbxMain(argc, argv);
  // Every role that started its subsystems says it ends; arguments too long
  // end the program before any was started.
  if (cif_state != CIF_APPLICATION) cif_last_call_as_qbx();
  env_all_last_calls();
  std::fflush(stdout);
  // The process ends here, whatever the launcher does with a return.
  std::exit(rc);
}

}  // extern "C"
