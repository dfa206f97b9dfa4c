#include "design/common/text_services.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/base/text.h"

namespace design {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ReplaceExact(std::string_view in, std::string_view search, std::string_view replacement) {
  std::string work(in);
  if (search.empty()) return work;
  std::size_t start = 0;
  while (start < work.size()) {
    std::size_t p = work.find(search, start);
    if (p == std::string::npos) break;
    work.replace(p, search.size(), replacement);
    start = p + replacement.size();
  }
  return work;
}

constexpr std::array<const char*, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

struct Group {
  std::size_t pos = std::string::npos;
  std::size_t width = 0;
  bool found() const { return pos != std::string::npos; }
};

struct Groups {
  Group year, month, day, hour, minute, second, fraction;
  bool valid() const { return year.found() && month.found() && day.found(); }
};

Group Find(const std::string& upper, const char* g) {
  Group r;
  r.pos = upper.find(g);
  if (r.found()) r.width = std::char_traits<char>::length(g);
  return r;
}

Groups FindGroups(std::string_view pattern) {
  const std::string up = platform::ToUpperAscii(pattern);
  Groups g;
  g.year = Find(up, "YYYY");
  if (!g.year.found()) g.year = Find(up, "YY");
  g.month = Find(up, "MMM");
  if (!g.month.found()) g.month = Find(up, "MM");
  g.day = Find(up, "DD");
  g.hour = Find(up, "HH");
  g.minute = Find(up, "NN");
  g.second = Find(up, "SS");
  g.fraction = Find(up, "TT");
  return g;
}

std::string Part(std::string_view date, const Group& g) {
  if (!g.found() || g.pos >= date.size()) return "";
  return std::string(date.substr(g.pos, g.width));
}

void Write(std::string& out, const Group& g, const std::string& part) {
  if (!g.found()) return;
  std::size_t n = std::min(g.width, part.size());
  for (std::size_t i = 0; i < n && g.pos + i < out.size(); ++i) out[g.pos + i] = part[i];
}

}  // namespace

std::size_t FindNoCase(std::string_view hay, std::string_view needle, std::size_t from) {
  if (needle.empty()) return from <= hay.size() ? from : std::string_view::npos;
  if (hay.size() < needle.size()) return std::string_view::npos;
  for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && Lower(hay[i + k]) == Lower(needle[k])) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

std::string WOLK_ReplaceSymbol(std::string_view in, std::string_view search, std::string_view replacement) {
  if (search.empty()) return std::string(in);
  std::string out;
  out.reserve(in.size());
  std::size_t pos = 0;
  while (true) {
    std::size_t hit = FindNoCase(in, search, pos);
    if (hit == std::string_view::npos) break;
    out.append(in.substr(pos, hit - pos));
    out.append(replacement);
    pos = hit + search.size();
  }
  out.append(in.substr(pos));
  return out;
}

void WOLK_ReplaceSymbol(const std::string& in, std::string& out, std::string_view search,
                        std::string_view replacement) {
  std::string result = WOLK_ReplaceSymbol(std::string_view(in), search, replacement);
  out = std::move(result);
}

std::string WOLK_ReplaceSymbolExact(std::string_view in, std::string_view search, std::string_view replacement) {
  return ReplaceExact(in, search, replacement);
}

bool WOLK_ConvertDate(std::string_view date, std::string_view pattern, std::string& out,
                      std::string_view target_pattern) {
  const Groups src = FindGroups(pattern);
  const Groups dst = FindGroups(target_pattern);
  if (!src.valid() || !dst.valid()) return false;

  // Year.
  std::string year = Part(date, src.year);
  std::string year_out;
  if (src.year.width == 4) {
    year_out = dst.year.width == 4 ? year : (year.size() >= 2 ? year.substr(year.size() - 2) : year);
  } else {
    year_out = dst.year.width == 4 ? "19" + year : year;
  }
  // Month.
  std::string month = Part(date, src.month);
  std::string month_out;
  if (src.month.width == 3) {
    if (dst.month.width == 3) {
      month_out = month;
    } else {
      const std::string up = platform::ToUpperAscii(month);
      for (std::size_t i = 0; i < kMonths.size(); ++i)
        if (up == kMonths[i]) month_out = (i < 9 ? "0" : "") + std::to_string(i + 1);
    }
  } else {
    if (dst.month.width == 2) {
      month_out = month;
    } else if (month.size() == 2 && std::isdigit(static_cast<unsigned char>(month[0])) &&
               std::isdigit(static_cast<unsigned char>(month[1]))) {
      int m = (month[0] - '0') * 10 + (month[1] - '0');
      if (m >= 1 && m <= 12) month_out = kMonths[m - 1];
    }
  }
  auto timepart = [&](const Group& g) { return g.found() ? Part(date, g) : std::string("00"); };

  std::string result(target_pattern);
  Write(result, dst.year, year_out);
  Write(result, dst.month, month_out);
  Write(result, dst.day, Part(date, src.day));
  Write(result, dst.hour, timepart(src.hour));
  Write(result, dst.minute, timepart(src.minute));
  Write(result, dst.second, timepart(src.second));
  Write(result, dst.fraction, timepart(src.fraction));
  out = std::move(result);
  return true;
}

std::string CaptionLineBreakFault(std::string_view what, std::string_view text) {
  if (text.find_first_of("\r\n") == std::string_view::npos) return "";
  return std::string(what) + " holds a line break, which the caption of a form or control cannot hold.";
}

}  // namespace design
