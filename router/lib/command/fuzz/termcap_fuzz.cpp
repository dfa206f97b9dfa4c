// Terminal descriptions from outside: each input is given as the file that
// TERMCAP names and as the description text TERMCAP holds itself, for two
// terminal types, and what was loaded is listed. No input may end the
// process.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/text.h"
#include "platform/testing/fuzz_folder.h"
#include "router/lib/command/tio_termcap.h"

namespace {

void Quiet(const char*) {}

void LoadAndList(const char* termtype) {
  if (!tio_init_termcap(termtype)) return;
  for (int which : {TIO_LIST_OPERATIONS, TIO_LIST_INPUT, TIO_LIST_ALTERNATE}) tio_termcap_listing(which, Quiet);
  tio_termcap_key("\x1bOA");
  tio_termcap_shown(tio_termcap_operation(0));
}

// The description file, in the run's own folder (removed when it ends).
const std::string& DescriptionFile() {
  static const std::string file = platform::fuzz::Folder("qbx-termcap-fuzz-") + "/termcap";
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!DescriptionFile().empty() && platform::WriteFileAtomically(DescriptionFile(), text)) {
    setenv("TERMCAP", DescriptionFile().c_str(), 1);
    LoadAndList("vt100");
    LoadAndList("xterm");
  }
  // The text up to its first NUL, as an environment variable holds it.
  const std::string entry = text.substr(0, text.find('\0'));
  if (!entry.empty() && entry[0] != '/') {
    setenv("TERMCAP", entry.c_str(), 1);
    LoadAndList("vt100");
  }
  return 0;
}
