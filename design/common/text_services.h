// Text and date services shared by the access library, the builder and the
// generator: replacement of a symbol in a text, with and without regard to
// case, and the conversion of a date text from one layout to another.
#pragma once

#include <string>
#include <string_view>

namespace design {

// Position of the first occurrence of `needle` in `hay` at or after `from`,
// ASCII case ignored; npos when none.
std::size_t FindNoCase(std::string_view hay, std::string_view needle, std::size_t from = 0);

// Every occurrence of `search` in `in` replaced by `replacement`, compared
// without regard to ASCII case. The search goes on behind each inserted
// replacement, so a match is never found inside it. An empty search text
// leaves the text unchanged.
std::string WOLK_ReplaceSymbol(std::string_view in, std::string_view search, std::string_view replacement);
// The same into `out`, which may be the same object as `in`.
void WOLK_ReplaceSymbol(const std::string& in, std::string& out, std::string_view search,
                        std::string_view replacement);
// The same with an exact comparison.
std::string WOLK_ReplaceSymbolExact(std::string_view in, std::string_view search, std::string_view replacement);

// Converts `date`, laid out as `pattern`, to the layout `target_pattern`
// (groups yyyy/yy, mmm/mm, dd, hh, nn, ss, tt; any case). Returns false and
// leaves `out` untouched when either pattern lacks a year, month or day group.
bool WOLK_ConvertDate(std::string_view date, std::string_view pattern, std::string& out,
                      std::string_view target_pattern);

// The refusal of a design text that becomes the caption of a generated form
// or control (a heading, label, button, panel or selection text, a list
// value, a grid-column heading), which cannot hold a line break: `what`
// names the text ("The screen heading of module 'custmas'"). Empty when
// `text` holds no carriage return or line feed.
std::string CaptionLineBreakFault(std::string_view what, std::string_view text);

}  // namespace design
