#include "odbc/driver/strings.h"

#include <cctype>

extern "C" int iStrICmp(const char* a, const char* b) {
  const auto* p = reinterpret_cast<const unsigned char*>(a);
  const auto* q = reinterpret_cast<const unsigned char*>(b);
  for (;; ++p, ++q) {
    if (std::toupper(*p) != std::toupper(*q)) return static_cast<int>(*p) - static_cast<int>(*q);
    if (*p == '\0') return 0;
  }
}
