// Six-digit dates of the dictionary forms: stored as year, month, day and
// shown in the order of the workstation's short-date setting (the key
// "iDate" of the section "intl" of "WIN.INI": "0" month, day, year; "1"
// day, month, year; "2" year, month, day; anything else: as stored).
#pragma once

#include <string>

namespace appservices {

std::string ShortDateFromStored(const std::string& yymmdd);
std::string ShortDateToStored(const std::string& shown);
// Today in the shown order; empty without a setting.
std::string ShortDateToday();
// Today as year, month, day.
std::string TodayYymmddLocal();
// Six digits that form a calendar date in the shown order (year, month,
// day without a setting).
bool IsShortDate(const std::string& shown);

}  // namespace appservices
