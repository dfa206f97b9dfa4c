// Help libraries from outside: each input is loaded as a library and, when
// it loads, a dialogue runs over it with a few topic words (including the
// wildcard and "?") until the answers run out. No input may end the process.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "router/lib/command/cif_help.h"

namespace {

int g_answers = 0;

int Answer(const char*, char* buf, size_t size) {
  static const char* const kAnswers[] = {"*", "?", "S* X", "QUALIFIERS", "A", ""};
  if (g_answers >= 6) return -1;
  std::snprintf(buf, size, "%s", kAnswers[g_answers++]);
  return 1;
}

void Quiet(const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cifhelp_forget();
  if (cifhelp_load_bytes(reinterpret_cast<const char*>(data), size) != QBX_STS_OK) return 0;
  g_answers = 0;
  cifhelp_provide_help("", Answer, Quiet, 10, 40);
  g_answers = 0;
  cifhelp_provide_help("* *", Answer, Quiet, 0, 0);
  return 0;
}
