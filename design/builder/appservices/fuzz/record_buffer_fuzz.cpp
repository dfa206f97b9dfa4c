// Values of arbitrary bytes (as the database may hand them over) written
// into a record buffer: each reads back whole, and the other keys keep
// theirs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "design/builder/appservices/record_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace appservices;
  const std::vector<BufferKey> keys = {{"tmp", "module_name"}, {"qvd_screen_functions", "prog_func_nr"},
                                       {"qvd_screen_functions", "function_text"}, {"qvd_screen_extsub", "comment_text"}};
  std::vector<std::string> values(keys.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < size && k < values.size(); ++i) {
    if (data[i] == 0) {
      ++k;
      continue;
    }
    values[k] += static_cast<char>(data[i]);
  }
  std::string buffer = BuildRecordBuffer(keys);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string stored = SetBufferText(buffer, keys[i].first, keys[i].second, values[i]);
    if ((stored == "Y") == (values[i] == kBufferAbsent)) std::abort();
    if (stored != "Y") values[i].clear();
  }
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (GetBufferText(buffer, keys[i].first, keys[i].second) != values[i]) std::abort();
  // A text that is no buffer at all answers "absent" or a value, never more.
  const std::string raw(reinterpret_cast<const char*>(data), size);
  GetBufferText(raw, "tmp", "module_name");
  std::string copy = raw;
  SetBufferText(copy, "tmp", "module_name", "x");
  return 0;
}
