// Text, date and error-box services shared by the access library and the
// windows of the design tools.
#pragma once

#include <string>
#include <string_view>

#include "design/builder/appservices/replace_symbol.h"

namespace design {

// Every occurrence of `search` in `in` replaced by `replacement`, compared
// without regard to ASCII case (the application services' replacement).
inline std::string WOLK_ReplaceSymbol(std::string_view in, std::string_view search, std::string_view replacement) {
  return appservices::ReplaceSymbol(in, search, replacement);
}
// The same with an exact comparison. The search goes on behind each inserted
// replacement, so a match is never found inside it. An empty search text
// leaves the text unchanged.
std::string WOLK_ReplaceSymbolExact(std::string_view in, std::string_view search, std::string_view replacement);

// Converts `date`, laid out as `pattern`, to the layout `target_pattern`
// (groups yyyy/yy, mmm/mm, dd, hh, nn, ss, tt; any case). Returns false and
// leaves `out` untouched when either pattern lacks a year, month or day group.
bool WOLK_ConvertDate(std::string_view date, std::string_view pattern, std::string& out,
                      std::string_view target_pattern);

// The message box for an unexpected run-time fault in `procedure`.
void glo_internalError(std::string_view procedure, long error_number = 0, std::string_view error_text = "");

}  // namespace design
