// Typed answers of any bytes: what passes as a number is read whole by
// strtod, as the grid print reads it afterwards, and gives no NaN.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "design/builder/appservices/number_text.h"
#include "platform/base/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!appservices::IsNumberText(text)) return 0;
  const std::string t = platform::Trim(text);
  if (t.empty() || t.find('\0') != std::string::npos) std::abort();
  char* end = nullptr;
  const double value = std::strtod(t.c_str(), &end);
  if (*end != '\0' || std::isnan(value)) std::abort();
  return 0;
}
