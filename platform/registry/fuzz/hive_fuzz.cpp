// Reads a hive file of arbitrary bytes. What is accepted must write out and
// read back to the same tree, and that text must write out unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/registry/hive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::registry;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  RegKey first;
  std::string why;
  if (!ParseHive(text, &first, &why)) return 0;
  std::string written = SerializeHive(first);
  RegKey second;
  if (!ParseHive(written, &second, &why)) std::abort();  // the writer made a hive its reader refuses
  if (!(first == second)) std::abort();
  if (SerializeHive(second) != written) std::abort();
  return 0;
}
