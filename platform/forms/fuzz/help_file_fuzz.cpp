// The text of a help file, as the help window reads it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/forms/help.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const auto& topic : platform::forms::ParseHelpTopics(bytes)) {
    for (char c : topic.title)
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') __builtin_trap();
    if (topic.title.size() + topic.text.size() > size) __builtin_trap();
  }
  return 0;
}
