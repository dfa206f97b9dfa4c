// Condition texts of any bytes, of each kind: every call ends with an
// answer, the same answer twice, and a refusal always carries a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "design/builder/appservices/condition_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string kind(1, static_cast<char>('0' + data[0] % 5));
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  int ok = -1, again = -1;
  std::string message, second;
  appservices::bldrCheckCondition(text, kind, ok, message);
  appservices::bldrCheckCondition(text, kind, again, second);
  if (ok != again || message != second) std::abort();
  if (ok != 0 && ok != 1) std::abort();
  if ((ok == 1) != (message == " ")) std::abort();
  if (text.empty() && ok != 1) std::abort();
  return 0;
}
