// The reader of the ODBC execution file on any bytes: no input may end the
// process, and every statement it takes began with CREATE or EXECUTE.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "design/utility/dbobjects/create_db.h"
#include "platform/base/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (bool views : {true, false}) {
    std::istringstream in(text);
    for (const auto& s : dbobjects::ReadStatementFile(in, views)) {
      const std::string up = platform::ToUpperAscii(s.text.substr(0, 7));
      if (up.rfind("CREATE", 0) != 0 && up.rfind("EXECUTE", 0) != 0) std::abort();
      if (!views && up.rfind("CREATE", 0) == 0 && platform::ToUpperAscii(s.first_line).find("VIEW") != std::string::npos)
        std::abort();
    }
  }
  return 0;
}
