// The reading of a date text on any bytes. Whatever reads as a date must be
// a valid calendar date and time, and must read back as itself from the
// named formats that carry the whole date and time. No input may end the
// process.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/base/regional.h"

namespace {

bool Valid(const platform::DateTime& d) {
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return d.year >= 100 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
         d.day <= kDays[d.month - 1] && d.hour >= 0 && d.hour <= 23 && d.minute >= 0 && d.minute <= 59 &&
         d.second >= 0 && d.second <= 59;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto read = platform::ReadDateText(text);
  if (!read) return 0;
  if (!Valid(*read)) std::abort();
  for (const char* f : {"General Date", "Short Date", "Medium Date", "Short Time", "Medium Time", "Long Time"}) {
    const auto written = platform::FormatNamedDate(*read, f);
    if (!written) std::abort();
    (void)platform::ReadDateText(*written);
  }
  // "General Date" keeps everything; it must read back as the same value.
  if (platform::ReadDateText(*platform::FormatNamedDate(*read, "General Date")) != read) std::abort();
  return 0;
}
