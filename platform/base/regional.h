// The regional date settings of this system: English (United States). They
// give the six named date and time formats, the month abbreviations and the
// reading of a date text. There is one fixed setting; nothing reads the
// machine's locale, so a date is written and read the same way everywhere.
//
// Named formats (exact names, with regard to case), shown for
// 1998-05-17 14:03:09:
//   "General Date"  5/17/1998 2:03:09 PM  (date only at midnight, time only
//                                          on the day zero 12/30/1899)
//   "Short Date"    5/17/1998
//   "Medium Date"   17-May-98
//   "Short Time"    14:03
//   "Medium Time"   02:03 PM
//   "Long Time"     2:03:09 PM
//
// A date text reads as: a date, a date and a time, or a time alone (on the
// day zero). A date is three parts separated by "/" or "-" (the same both
// times): month/day/year, year/month/day when the first part has three or
// four digits, month-name/day/year, or day/month-name/year. A month name is
// its abbreviation or its full English name, in any case. A year of one or
// two digits is 1930 to 2029 (00 to 29 are 2000 to 2029), of three or four
// digits as written, from 100 to 9999. A time is hour, minute and optional
// second separated by ":" or "." (the same both times), optionally followed
// by AM or PM (hour 1 to 12 then). Blanks separate date, time and AM/PM and
// may stand before and after. Anything else does not read as a date.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct DateTime {
  int year = 1899, month = 12, day = 30;  // the day zero
  int hour = 0, minute = 0, second = 0;
  bool operator==(const DateTime&) const = default;
};

// True for one of the six named formats, compared with regard to case.
bool IsNamedDateFormat(std::string_view format);

// The regional abbreviation of a month 1 to 12 ("Jan" .. "Dec"); empty for
// any other number.
std::string MonthAbbreviation(int month);

// `value` written in the named format; nullopt when `format` is not one of
// the six. `value` must be a valid date and time (as ReadDateText gives).
std::optional<std::string> FormatNamedDate(const DateTime& value, std::string_view format);

// The date and time that `text` reads as under the regional settings;
// nullopt when it does not read as a date.
std::optional<DateTime> ReadDateText(std::string_view text);

}  // namespace platform
