// The connect-string reader of the login window on any bytes: the parts are
// split, and the string the window would send keeps its own parts first.
// No input may end the process.
#include <cstddef>
#include <cstdint>
#include <string>

#include "design/dbaccess/login_form.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto pairs = design::ConnectStringPairs(text);
  for (const auto& [key, value] : pairs)
    if (key.empty() || key.size() + value.size() > text.size()) __builtin_trap();
  const std::string completed = "DSN=ONE;UID=u;PWD=p";
  const std::string sent = design::WithKeptKeys(completed, text);
  if (sent.compare(0, completed.size(), completed) != 0) __builtin_trap();
  return 0;
}
