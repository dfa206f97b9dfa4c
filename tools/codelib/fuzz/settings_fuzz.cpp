// The settings files are read from the user's directory: any bytes there
// must be read or refused without harm.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/codelib/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  codelib::ClientSettings s;
  codelib::ParseSettings(bytes, &s);
  codelib::CItemList aliases(codelib::kListAliases);
  codelib::ParseAliases(bytes, &aliases);
  codelib::MatchesPassword("x", bytes.substr(0, 300));
  return 0;
}
