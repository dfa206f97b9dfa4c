// Reads a hive file of arbitrary bytes. What is accepted must write out and
// read back to the same tree, and that text must write out unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/registry/hive.h"

namespace {

using platform::registry::RegKey;

bool SameTree(const RegKey& a, const RegKey& b) {
  if (a.name != b.name || a.values.size() != b.values.size() || a.subkeys.size() != b.subkeys.size()) return false;
  for (size_t i = 0; i < a.values.size(); ++i)
    if (a.values[i].name != b.values[i].name || a.values[i].type != b.values[i].type ||
        a.values[i].data != b.values[i].data)
      return false;
  for (size_t i = 0; i < a.subkeys.size(); ++i)
    if (!SameTree(a.subkeys[i], b.subkeys[i])) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::registry;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  RegKey first;
  std::string why;
  if (!ParseHive(text, &first, &why)) return 0;
  std::string written = SerializeHive(first);
  RegKey second;
  if (!ParseHive(written, &second, &why)) std::abort();  // the writer made a hive its reader refuses
  if (!SameTree(first, second)) std::abort();
  if (SerializeHive(second) != written) std::abort();
  return 0;
}
