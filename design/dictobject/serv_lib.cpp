#include "design/dictobject/serv_lib.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>

#include "design/common/text_services.h"
#include "platform/base/regional.h"

namespace dictobject {

namespace {

std::mutex& TextsMutex() {
  static std::mutex m;
  return m;
}

std::map<std::string, std::string, std::less<>>& Texts() {
  static std::map<std::string, std::string, std::less<>> texts;
  return texts;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string TrimBlanks(std::string_view s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return "";
  std::size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

// One part code of a positional format: where it stands and how long it is;
// position npos when the format lacks it.
struct Code {
  std::size_t pos = std::string::npos;
  std::size_t length = 0;
};

Code Find(const std::string& upper_format, std::initializer_list<const char*> codes) {
  for (const char* c : codes) {
    std::size_t p = upper_format.find(Upper(c));
    if (p != std::string::npos) return {p, std::string_view(c).size()};
  }
  return {};
}

struct Codes {
  Code year, month, day, hour, minute, second, hundredths;
  explicit Codes(std::string_view format) {
    const std::string u = Upper(format);
    year = Find(u, {"yyyy", "yy"});
    month = Find(u, {"mmm", "mm"});
    day = Find(u, {"dd"});
    hour = Find(u, {"hh"});
    minute = Find(u, {"nn"});
    second = Find(u, {"ss"});
    hundredths = Find(u, {"tt"});
  }
  bool HasDate() const {
    return year.pos != std::string::npos && month.pos != std::string::npos && day.pos != std::string::npos;
  }
};

std::string Take(std::string_view date, const Code& c) {
  if (c.pos == std::string::npos || c.pos >= date.size()) return "";
  return std::string(date.substr(c.pos, c.length));
}

void Put(std::string& out, const Code& c, const std::string& part) {
  if (c.pos == std::string::npos) return;
  for (std::size_t i = 0; i < c.length && i < part.size() && c.pos + i < out.size(); ++i) out[c.pos + i] = part[i];
}

constexpr std::array<const char*, 12> kMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string ModuleText(std::string_view key) {
  std::lock_guard<std::mutex> lock(TextsMutex());
  auto it = Texts().find(key);
  return it == Texts().end() ? std::string() : it->second;
}

namespace {

// A failure on its way out of a routine of this module: the routine's trace
// line added to its description.
Status Traced(Status failure, const char* routine) {
  failure.description += "\r\n" + ModuleText("ProcedureText") + " SERV_LIB, " + routine;
  return failure;
}

// The routines' text positions and array counters are 16-bit: past this
// they overflow.
constexpr std::size_t kHighestCounter = 32767;

Status Overflow(const char* routine) { return Traced({kOverflow, "Overflow"}, routine); }

std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

void SetModuleText(std::string_view key, std::string_view text) {
  std::lock_guard<std::mutex> lock(TextsMutex());
  Texts()[std::string(key)] = std::string(text);
}

void InitModuleTexts() {
  SetModuleText("ProcedureText", "Procedure:");
  SetModuleText("SrvConnFailed", "Method ServerConnect failed.");
  SetModuleText("InvalidProperty", "Invalid field value.");
  SetModuleText("InvalidItem", "Invalid reference to a Collection Item.");
  SetModuleText("DBMwareSet", "Reference to the DB middleware DBMware already set.");
}

double Val(std::string_view text) {
  std::string number;
  std::size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  };
  auto digits = [&] {
    bool any = false;
    for (skip(); i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); skip()) {
      number += text[i++];
      any = true;
    }
    return any;
  };
  skip();
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) number += text[i++];
  bool any = digits();
  skip();
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    any = digits() || any;
  }
  if (!any) return 0;
  skip();
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    // Blanks, tabs and line feeds are passed over in the exponent too.
    std::string exponent = "e";
    ++i;
    skip();
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) exponent += text[i++];
    const std::size_t before = exponent.size();
    for (skip(); i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && exponent.size() < 8; skip())
      exponent += text[i++];
    if (exponent.size() > before) number += exponent;
  }
  double value = std::strtod(number.c_str(), nullptr);
  return std::isfinite(value) ? value : 0;
}

std::string DoubleText(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15G", value);
  std::string text = buffer;
  // The exponent is written with at least two digits, as the platform does.
  std::size_t e = text.find('E');
  if (e != std::string::npos && e + 2 < text.size() && text.size() - e - 2 < 2) text.insert(e + 2, "0");
  return text;
}

std::string ConvertDatePositional(std::string_view date, std::string_view from, std::string_view to,
                                  std::string& flag) {
  const Codes src(from), dst(to);
  flag = src.HasDate() && dst.HasDate() ? "Y" : "N";
  std::string year = Take(date, src.year), month = Take(date, src.month), day = Take(date, src.day);
  std::string hour = src.hour.pos == std::string::npos ? "00" : Take(date, src.hour);
  std::string minute = src.minute.pos == std::string::npos ? "00" : Take(date, src.minute);
  std::string second = src.second.pos == std::string::npos ? "00" : Take(date, src.second);
  std::string hundredths = src.hundredths.pos == std::string::npos ? "00" : Take(date, src.hundredths);

  if (src.year.length == 4 && dst.year.length == 2) year = year.size() >= 2 ? year.substr(year.size() - 2) : year;
  if (src.year.length == 2 && dst.year.length == 4) year = "19" + year;
  if (src.month.length == 3 && dst.month.length == 2) {
    std::string name = Upper(month), number;
    for (std::size_t m = 0; m < kMonthNames.size(); ++m)
      if (Upper(kMonthNames[m]) == name) number = (m < 9 ? "0" : "") + std::to_string(m + 1);
    month = number;
  } else if (src.month.length == 2 && dst.month.length == 3) {
    std::string name;
    for (std::size_t m = 0; m < kMonthNames.size(); ++m)
      if (month == (m < 9 ? "0" : "") + std::to_string(m + 1)) name = kMonthNames[m];
    month = name;
  }
  auto fill = [](std::string& part, const char* value) {
    if (TrimBlanks(part).empty()) part = value;
  };
  fill(day, "01");
  fill(month, dst.month.length == 3 ? "Jan" : "01");
  fill(year, dst.year.length == 4 ? "1900" : "00");
  fill(hour, "00");
  fill(minute, "00");
  fill(second, "00");
  fill(hundredths, "00");

  std::string out(to);
  Put(out, dst.year, year);
  Put(out, dst.month, month);
  Put(out, dst.day, day);
  Put(out, dst.hour, hour);
  Put(out, dst.minute, minute);
  Put(out, dst.second, second);
  Put(out, dst.hundredths, hundredths);
  if (to == kInternalDateFormat) out = Upper(out);
  return out;
}

Status WOLK_ConvertDate(std::string_view date, std::string_view from, std::string& converted, std::string_view to,
                   std::string& flag) {
  if (from == kInternalDateFormat && platform::IsNamedDateFormat(to)) {
    const std::size_t head = std::min<std::size_t>(2, date.size());
    const std::string number = TrimBlanks(date.substr(0, head));
    if (number.empty() || !std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); }))
      return Traced({kTypeMismatch, "Type mismatch"}, "WOLK_ConvertDate");
    const int month = std::stoi(number);
    if (month < 1 || month > 12) return Traced({kSubscript, "Subscript out of range"}, "WOLK_ConvertDate");
    // "May-17-1998 14.03.09": the month by its regional name, so that the
    // reading cannot take the day for the month.
    const std::string text = platform::MonthAbbreviation(month).substr(0, 3) + std::string(date.substr(head, 17));
    const std::optional<platform::DateTime> value = platform::ReadDateText(text);
    converted = value ? platform::FormatNamedDate(*value, to).value_or(text) : text;
    return {};
  }
  if (platform::IsNamedDateFormat(from)) {
    const std::optional<platform::DateTime> value =
        to == kInternalDateFormat ? platform::ReadDateText(date) : std::nullopt;
    if (value)
      converted = Two(value->month) + "-" + Two(value->day) + "-" + std::to_string(value->year) + " " +
                  Two(value->hour) + "." + Two(value->minute) + "." + Two(value->second);
    else
      converted = Upper(date);
    return {};
  }
  converted = ConvertDatePositional(date, from, to, flag);
  return {};
}

Status WOLK_ReplaceSymbol(const std::string& in, std::string& out, std::string_view search,
                          std::string_view replacement) {
  if (in.size() > kHighestCounter) return Overflow("WOLK_ReplaceSymbol");
  std::string replaced = design::WOLK_ReplaceSymbol(in, search, replacement);
  if (replaced.size() > kHighestCounter) return Overflow("WOLK_ReplaceSymbol");
  out = std::move(replaced);
  return {};
}

Status WOLK_InitTextStringsDB(DictionaryField& object) {
  static constexpr const char* kKeys[] = {
      "ProcedureText",     "DBGetLatestFailed",   "DBGetMatchFailed",    "DBGetFirstFailed",     "DBGetPrevFailed",
      "DBGetNextFailed",   "DBGetLastFailed",     "DBGetRelatedFailed",  "DBDeleteRecFailed",    "DBUpdateRecFailed",
      "DBChkChildFailed",  "DBInsertRecFailed",   "DBGetFirstPageFailed", "DBGetNextPageFailed", "InvalidProperty",
      "InvalidItem",       "SrvConnSet",          "SrvConnNotSet",       "SrvConnFailed",        "SrvDiscFailed",
      "DBMwareSet",        "DBMwareNotSet",       "InvalidRowIndx",      "InvalidColName",       "InvalidTblName",
      "InvalidInternalDate", "InvalidInternalNum", "DescribeErrorFailed", "EnvHandle",           "DrvHandle",
      "StmtHandle",        "InvEnvHandle",        "InvDrvHandle",        "InvStmtHandle"};
  for (const char* key : kKeys) {
    std::string text;
    Status s = object.GetCommonText(key, text);
    if (!s.ok()) {
      return Traced(s, "WOLK_InitTextStringsDB");
    }
    SetModuleText(key, text);
  }
  return {};
}

void WOLK_ConvCheckBox(const std::string& direction, const std::string& value, std::string& converted,
                  const std::string& data_type) {
  const char* yes = data_type == "String" ? "Y" : data_type == "Numeric" ? "1" : nullptr;
  const char* no = data_type == "String" ? "N" : "0";
  if (yes == nullptr) return;
  if (direction == "DB_IN") {
    if (value == yes) converted = "True";
    if (value == no) converted = "False";
    return;
  }
  if (value == "True") converted = yes;
  if (value == "False") converted = no;
}

Status WOLK_GetDBResultValue(const ResultArray& result, const std::string& column, std::string& value) {
  const std::size_t columns = result.cells.empty() ? 0 : result.cells.size() - 1;
  if (columns > kHighestCounter) return Overflow("WOLK_GetDBResultValue");
  std::size_t rows = 0;
  for (const std::vector<std::string>& cells : result.cells) rows = std::max(rows, cells.empty() ? 0 : cells.size() - 1);
  if (rows > kHighestCounter) return Overflow("WOLK_GetDBResultValue");
  if (rows > 2) {
    value = std::string(value.size(), '*');
    return {};
  }
  const std::string name = Upper(column);
  for (std::size_t c = 1; c <= columns; ++c) {
    const std::vector<std::string>& cells = result.cells[c];
    if (cells.empty() || Upper(cells[0]) != name) continue;
    value.clear();
    if (rows != 0 && cells.size() > 1) {
      value = cells[1];
      value.erase(value.find_last_not_of(' ') + 1);
    }
    return {};
  }
  value.clear();
  return {};
}

}  // namespace dictobject
