// Matches arbitrary bytes as an element expression (up to the first NUL)
// against the rest as a name the server sent, as the fetch's filter does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/codelib/protocol/session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;  // longer than any expression or name a packet carries
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = bytes.find('\0');
  const std::string expression = bytes.substr(0, nul);
  const std::string name = nul == std::string::npos ? std::string() : bytes.substr(nul + 1);
  (void)codelib::ElementMatches(expression, name);
  return 0;
}
