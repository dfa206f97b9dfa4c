// Node list files from outside: each input is written as a list file and
// named with "@", as /NODE and the facility commands name one; every line
// is taken apart (quotes, commas, further "@" files) into node names. No
// input may end the process or read a file more than once a value. The
// list file lies in the current folder, so that a line's "@" or "@nodes"
// names the file itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>

#include "platform/testing/fuzz_folder.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/kernel/env.h"

namespace {

void Quiet(const char*) {}

std::string g_file;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    const std::string& dir = platform::fuzz::Folder("qbx-node-list-fuzz-");
    g_file = dir + "/nodes.lst";
    setenv("WINDIR", dir.c_str(), 1);
    if (chdir(dir.c_str()) != 0) abort();
    env_all_first_calls();
    cif_set_line_sink(Quiet);
    return true;
  }();
  (void)ready;
  {
    std::ofstream out(g_file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  size_t names = 0;
  cifutil_each_listed_node("@" + g_file, [&](const std::string&) { return ++names < 100000; });
  // As a facility command's value, whose names a file named again gives
  // again, and which refuses a repeated name as the facility commands do.
  std::set<std::string> seen;
  cifutil_each_named_node("@" + g_file,
                          [&](const std::string& n) { return seen.insert(n).second && seen.size() < 100000; });
  // The same bytes as a value typed on the command line.
  const std::string value(reinterpret_cast<const char*>(data), size < 1024 ? size : 1024);
  cifutil_each_listed_node(value.substr(0, value.find('\0')), [&](const std::string&) { return true; });
  return 0;
}
