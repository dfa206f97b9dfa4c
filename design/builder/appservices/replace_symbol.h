// Word replacement shared by the builder and the generator: every occurrence
// of a word, found without regard to case, is replaced by a value.
#pragma once

#include <string>
#include <string_view>

namespace appservices {

// Sets `out` to `in` with every occurrence of `find` (sought from the left,
// ASCII case ignored) replaced by `replacement`. The search goes on right
// after each inserted replacement, so a replacement that holds the word is
// not replaced again. `out` may be the same object as `in`. An empty `find`
// leaves the text unchanged.
void WOLK_ReplaceSymbol(const std::string& in, std::string& out, std::string_view find, std::string_view replacement);

// The same, returning the result.
std::string ReplaceSymbol(std::string_view in, std::string_view find, std::string_view replacement);

// Position of the first occurrence of `needle` in `hay` at or after `from`,
// ASCII case ignored; npos when none.
std::size_t FindNoCase(std::string_view hay, std::string_view needle, std::size_t from = 0);

}  // namespace appservices
