// The attribute list that the ODBC installer hands ConfigDSN, from arbitrary
// bytes: every slot stays a string of at most 255 characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "setup/dsn_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace setup::kelstrup;
  // The list ends with an empty string, as the caller guarantees.
  std::vector<char> list(data, data + size);
  list.push_back('\0');
  list.push_back('\0');
  auto block = std::make_unique<ATTR[]>(NUMOFKEYS);
  _aAttr = block.get();
  _ParseAttributes(list.data());
  for (int slot = 0; slot < NUMOFKEYS; ++slot) {
    const ATTR& a = _aAttr[slot];
    if (std::memchr(a.szAttr, '\0', sizeof a.szAttr) == nullptr) std::abort();
    if (!a.fSupplied && a.szAttr[0]) std::abort();
  }
  _fDSNContainsBadCharacters(_aAttr[KEY_DSN].szAttr);
  _aAttr = nullptr;
  return 0;
}
