#include "platform/base/regional.h"

#include <array>
#include <cctype>
#include <vector>

#include "platform/base/text.h"

namespace platform {

namespace {

constexpr std::array<const char*, 12> kAbbreviations{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 12> kFullNames{"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                                 "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

constexpr std::array<const char*, 6> kNamedFormats{"General Date", "Short Date",  "Medium Date",
                                                   "Short Time",   "Medium Time", "Long Time"};

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string ShortDate(const DateTime& v) {
  return std::to_string(v.month) + "/" + std::to_string(v.day) + "/" + std::to_string(v.year);
}

// Hour on the 12-hour clock and its AM/PM.
int Hour12(int hour) { return hour % 12 == 0 ? 12 : hour % 12; }
const char* AmPm(int hour) { return hour < 12 ? "AM" : "PM"; }

std::string LongTime(const DateTime& v) {
  return std::to_string(Hour12(v.hour)) + ":" + Two(v.minute) + ":" + Two(v.second) + " " + AmPm(v.hour);
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool AllLetters(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isalpha(static_cast<unsigned char>(c))) return false;
  return true;
}

// A number of at most `max_digits` digits, or -1.
int Number(std::string_view s, std::size_t max_digits) {
  if (!AllDigits(s) || s.size() > max_digits) return -1;
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

// The month 1 to 12 of a name (abbreviation or full name, any case), or 0.
int MonthOfName(std::string_view s) {
  const std::string up = ToUpperAscii(s);
  for (std::size_t m = 0; m < 12; ++m)
    if (up == ToUpperAscii(kAbbreviations[m]) || up == kFullNames[m]) return static_cast<int>(m + 1);
  return 0;
}

// The parts of `s` between the separator `sep`; `sep` is the first of
// `seps` that occurs in `s`.
std::vector<std::string_view> SplitAtFirstOf(std::string_view s, std::string_view seps) {
  std::size_t p = s.find_first_of(seps);
  if (p == std::string_view::npos) return {s};
  const char sep = s[p];
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

int Year(std::string_view s) {
  if (s.size() <= 2) {
    int y = Number(s, 2);
    if (y < 0) return -1;
    return y < 30 ? 2000 + y : 1900 + y;
  }
  int y = Number(s, 4);
  return y >= 100 ? y : -1;
}

bool ReadDatePart(std::string_view field, DateTime& out) {
  const std::vector<std::string_view> p = SplitAtFirstOf(field, "/-");
  if (p.size() != 3) return false;
  int month = 0, day = -1, year = -1;
  if (AllLetters(p[0])) {
    month = MonthOfName(p[0]);
    day = Number(p[1], 2);
    year = Year(p[2]);
  } else if (AllLetters(p[1])) {
    day = Number(p[0], 2);
    month = MonthOfName(p[1]);
    year = Year(p[2]);
  } else if (p[0].size() >= 3) {
    year = Year(p[0]);
    month = Number(p[1], 2);
    day = Number(p[2], 2);
  } else {
    month = Number(p[0], 2);
    day = Number(p[1], 2);
    year = Year(p[2]);
  }
  if (year < 100 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  out.year = year;
  out.month = month;
  out.day = day;
  return true;
}

bool ReadTimePart(std::string_view field, std::string_view am_pm, DateTime& out) {
  const std::vector<std::string_view> p = SplitAtFirstOf(field, ":.");
  if (p.size() != 2 && p.size() != 3) return false;
  int hour = Number(p[0], 2), minute = Number(p[1], 2), second = p.size() == 3 ? Number(p[2], 2) : 0;
  if (hour < 0 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
  const std::string suffix = ToUpperAscii(am_pm);
  if (suffix.empty()) {
    if (hour > 23) return false;
  } else {
    if ((suffix != "AM" && suffix != "PM") || hour < 1 || hour > 12) return false;
    hour = hour % 12 + (suffix == "PM" ? 12 : 0);
  }
  out.hour = hour;
  out.minute = minute;
  out.second = second;
  return true;
}

bool LooksLikeTime(std::string_view field) { return field.find_first_of(":.") != std::string_view::npos; }

}  // namespace

bool IsNamedDateFormat(std::string_view format) {
  for (const char* f : kNamedFormats)
    if (format == f) return true;
  return false;
}

std::string MonthAbbreviation(int month) { return month >= 1 && month <= 12 ? kAbbreviations[month - 1] : ""; }

std::optional<std::string> FormatNamedDate(const DateTime& v, std::string_view format) {
  if (format == "Short Date") return ShortDate(v);
  if (format == "Medium Date") return Two(v.day) + "-" + MonthAbbreviation(v.month) + "-" + Two(v.year % 100);
  if (format == "Short Time") return Two(v.hour) + ":" + Two(v.minute);
  if (format == "Medium Time") return Two(Hour12(v.hour)) + ":" + Two(v.minute) + " " + AmPm(v.hour);
  if (format == "Long Time") return LongTime(v);
  if (format == "General Date") {
    const bool day_zero = v.year == 1899 && v.month == 12 && v.day == 30;
    const bool midnight = v.hour == 0 && v.minute == 0 && v.second == 0;
    if (day_zero) return LongTime(v);
    if (midnight) return ShortDate(v);
    return ShortDate(v) + " " + LongTime(v);
  }
  return std::nullopt;
}

std::optional<DateTime> ReadDateText(std::string_view text) {
  std::vector<std::string_view> fields;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    std::size_t end = text.find_first_of(" \t", i);
    if (end == std::string_view::npos) end = text.size();
    fields.push_back(text.substr(i, end - i));
    i = end;
  }
  DateTime out;
  std::size_t next = 0;
  if (next < fields.size() && !LooksLikeTime(fields[next])) {
    if (!ReadDatePart(fields[next], out)) return std::nullopt;
    ++next;
    if (next == fields.size()) return out;
  }
  if (next >= fields.size()) return std::nullopt;
  std::string_view time = fields[next++];
  std::string_view am_pm;
  if (next < fields.size()) am_pm = fields[next++];
  if (next != fields.size()) return std::nullopt;
  if (!ReadTimePart(time, am_pm, out)) return std::nullopt;
  return out;
}

}  // namespace platform
