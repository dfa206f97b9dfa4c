// Text of the system is UTF-8: the design database, the settings files and
// what the windows show and take. These helpers count, cut and change the
// case of such text by characters, never splitting a character. A byte that
// does not begin a well-formed sequence counts as one character of its own
// and is kept as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The length in bytes of the character that starts at `at` (1 for a byte
// that begins no well-formed sequence; 0 at the end).
std::size_t Utf8CharLength(std::string_view s, std::size_t at);
// The code point of the character at `at`, or the byte itself when it
// begins no well-formed sequence.
char32_t Utf8CodePoint(std::string_view s, std::size_t at);
// The UTF-8 bytes of a code point (U+FFFD for one that has none).
std::string Utf8Encode(char32_t cp);
// The number of characters.
std::size_t Utf8Length(std::string_view s);
// The first `n` characters (the whole text when it is shorter).
std::string_view Utf8Prefix(std::string_view s, std::size_t n);
// The byte offset where the character before `at` begins (0 at the start).
std::size_t Utf8PreviousChar(std::string_view s, std::size_t at);
// The text with every letter in capitals (simple case mapping, one
// character for one), other characters and stray bytes unchanged.
std::string ToUpperText(std::string_view s);

}  // namespace platform
