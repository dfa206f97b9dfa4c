// The condition syntax check on any text: the first byte is the kind, the
// rest the condition. Every text gets an answer: accepted with a blank
// message, or refused with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "design/builder/appservices/condition_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string kind(1, static_cast<char>(data[0]));
  const std::string condition(reinterpret_cast<const char*>(data + 1), size - 1);
  int ok = -1;
  std::string message;
  appservices::bldrCheckCondition(condition, kind, ok, message);
  if (ok != 0 && ok != 1) std::abort();
  if ((ok == 1) != (message == " ")) std::abort();
  return 0;
}
