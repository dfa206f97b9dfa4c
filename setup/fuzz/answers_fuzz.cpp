// QBX-SETUP's answers from arbitrary bytes, line by line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "setup/setup_toolkit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    auto answer = setup::qbx::ParseAnswer(line);
    if (!answer) continue;
    if (answer->event.empty() || answer->dialog < -1) std::abort();
    setup::qbx::DialogEventCode(answer->event.c_str());
  }
  return 0;
}
