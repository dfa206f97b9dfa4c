// Monitor definition files as an operator may write them: each input is
// the text of a definition file, read through the definition-file filter
// (DISPLAY commands only), and the display list it builds is given values
// from fixed samples and drawn. No input may end the process, and none may
// make a picture cost more than the picture's size.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_monlist.h"
#include "router/lib/kernel/env.h"
#include "platform/testing/fuzz_folder.h"

namespace {

void Quiet(const char*) {}

// Samples of this node for every class the formulas name.
const char kSamples[] =
    "qbx\0NODEA\0" "3\0" "7\0" "\xff"
    "lnk\0L1\0" "5\0" "\xff"
    "prc\0" "1234\0qbxcsv_root\0/bin/qbx\0" "9\0" "\xff"
    "fac\0PAYMENTS\0" "2\0";

std::string g_dir;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    const std::string& dir = platform::fuzz::Folder("qbx-monitor-fuzz-");
    g_dir = dir;
    setenv("WINDIR", dir.c_str(), 1);
    env_all_first_calls();
    cif_state = CIF_CLIENT;  // the command program, where DISPLAY runs
    cif_set_line_sink(Quiet);
    return true;
  }();
  (void)ready;
  // The definition file, made anew for each input in the target's own folder.
  const std::string file = g_dir + "/input.mon";
  unlink(file.c_str());
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  for (size_t at = 0; at < size;) {
    ssize_t n = write(fd, data + at, size - at);
    if (n <= 0) break;
    at += static_cast<size_t>(n);
  }
  close(fd);
  cifmonlist_dispose_monitor_list();
  cifsample_clear_sample_list();
  cifcommand_process_filtered_file(file.c_str(), "DISPLAY> ", 0, cifmoni__process_display_command);
  cifremexe_clear_saved_samples();
  const char* p = kSamples;
  size_t start = 0, len = sizeof kSamples - 1;
  for (size_t i = 0; i <= len; ++i)
    if (i == len || static_cast<unsigned char>(p[i]) == 0xFF) {
      cifsample_save(g_our_node_name, p + start, i - start);
      start = i + 1;
    }
  for (cifmon_entry_t* e : cifmon_list()) cifgetmonval_build_values(e);
  cifupdate_update_screen("fuzz");
  cifmonlist_dispose_monitor_list();
  return 0;
}
