#include "platform/base/utf8.h"

#include <clocale>
#include <cwctype>

#include <locale.h>

namespace platform {

namespace {

unsigned char Byte(std::string_view s, std::size_t at) { return static_cast<unsigned char>(s[at]); }

bool Continuation(std::string_view s, std::size_t at) { return at < s.size() && (Byte(s, at) & 0xC0) == 0x80; }

// Decodes the sequence at `at`: its length (0 when malformed) and code point.
std::size_t Decode(std::string_view s, std::size_t at, char32_t& cp) {
  const unsigned char b = Byte(s, at);
  std::size_t n = 0;
  char32_t min = 0;
  if (b < 0x80) {
    cp = b;
    return 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    n = 2, cp = b & 0x1F, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3, cp = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4, cp = b & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < n; ++i) {
    if (!Continuation(s, at + i)) return 0;
    cp = (cp << 6) | (Byte(s, at + i) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

locale_t Utf8Locale() {
  static const locale_t locale = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  }();
  return locale;
}

}  // namespace

std::size_t Utf8CharLength(std::string_view s, std::size_t at) {
  if (at >= s.size()) return 0;
  char32_t cp = 0;
  const std::size_t n = Decode(s, at, cp);
  return n == 0 ? 1 : n;
}

char32_t Utf8CodePoint(std::string_view s, std::size_t at) {
  if (at >= s.size()) return 0;
  char32_t cp = 0;
  return Decode(s, at, cp) == 0 ? Byte(s, at) : cp;
}

std::string Utf8Encode(char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

std::size_t Utf8Length(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t at = 0; at < s.size(); at += Utf8CharLength(s, at)) ++n;
  return n;
}

std::string_view Utf8Prefix(std::string_view s, std::size_t n) {
  std::size_t at = 0;
  for (; at < s.size() && n > 0; --n) at += Utf8CharLength(s, at);
  return s.substr(0, at);
}

std::size_t Utf8PreviousChar(std::string_view s, std::size_t at) {
  if (at > s.size()) at = s.size();
  // The start of the character that ends at `at`: at most four bytes back.
  for (std::size_t back = 1; back <= 4 && back <= at; ++back) {
    if (Continuation(s, at - back)) continue;
    if (Utf8CharLength(s, at - back) == back) return at - back;
    break;
  }
  return at == 0 ? 0 : at - 1;
}

std::string ToUpperText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t at = 0; at < s.size();) {
    char32_t cp = 0;
    const std::size_t n = Decode(s, at, cp);
    if (n == 0) {
      out += s[at++];
      continue;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp >= 'a' && cp <= 'z' ? cp - 32 : cp);
    } else {
      const auto upper = static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), Utf8Locale()));
      out += Utf8Encode(upper);
    }
    at += n;
  }
  return out;
}

}  // namespace platform
