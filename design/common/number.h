// The one reader of numbers written as text: counts, lengths, scales and
// key positions from files, catalogs and dictionary rows.
#pragma once

#include <optional>
#include <string_view>

namespace design {

// A whole decimal number: blanks around it, an optional sign, digits, and
// nothing else; nothing for any other text or a number beyond 64 bits.
std::optional<long long> ParseWholeNumber(std::string_view text);

// The whole number of a text, or `fallback` when the text is not one.
long long WholeNumberOr(std::string_view text, long long fallback = 0);

// A decimal number as SQL takes it: an optional sign, digits with at most
// one decimal point, and an optional exponent (E or e, an optional sign,
// digits).
bool IsDecimalNumber(std::string_view text);

}  // namespace design
