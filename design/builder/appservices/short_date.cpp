#include "design/builder/appservices/short_date.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "design/builder/appservices/settings.h"
#include "platform/base/clock.h"

namespace appservices {

namespace {

std::string Order() { return WOLK_ReadIniString("intl", "iDate", "WIN.INI"); }

std::string Piece(const std::string& d, std::size_t from) { return from < d.size() ? d.substr(from, 2) : ""; }

std::string Two(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v % 100);
  return buf;
}

}  // namespace

std::string ShortDateFromStored(const std::string& d) {
  const std::string order = Order();
  if (order == "0") return Piece(d, 2) + Piece(d, 4) + Piece(d, 0);
  if (order == "1") return Piece(d, 4) + Piece(d, 2) + Piece(d, 0);
  return d;
}

std::string ShortDateToStored(const std::string& d) {
  const std::string order = Order();
  if (order == "0") return Piece(d, 4) + Piece(d, 0) + Piece(d, 2);
  if (order == "1") return Piece(d, 4) + Piece(d, 2) + Piece(d, 0);
  if (order == "2") return Piece(d, 0) + Piece(d, 2) + Piece(d, 4);
  return d;
}

std::string TodayYymmddLocal() {
  const std::tm t = platform::LocalNow();
  return Two(t.tm_year) + Two(t.tm_mon + 1) + Two(t.tm_mday);
}

std::string ShortDateToday() {
  const std::string order = Order();
  if (order != "0" && order != "1" && order != "2") return "";
  return ShortDateFromStored(TodayYymmddLocal());
}

bool IsShortDate(const std::string& text) {
  if (text.size() != 6) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  const std::string d = ShortDateToStored(text);
  const int y = std::stoi(d.substr(0, 2)), m = std::stoi(d.substr(2, 2)), day = std::stoi(d.substr(4, 2));
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || day < 1 || day > kDays[m - 1]) return false;
  return !(m == 2 && day == 29 && y % 4 != 0);
}

}  // namespace appservices
