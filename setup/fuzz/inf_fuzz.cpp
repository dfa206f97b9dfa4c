// qbx.inf from arbitrary bytes: a file accepted names only plain file names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "setup/setup_toolkit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto inf = setup::qbx::ParseInf(text);
  if (!inf) return 0;
  for (const auto& [section, files] : *inf) {
    for (const auto& f : files) {
      if (f.empty() || f == ".." || f.find_first_of("/\\:\n") != std::string::npos) std::abort();
    }
  }
  return 0;
}
