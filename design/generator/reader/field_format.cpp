#include "design/generator/reader/field_format.h"

#include <optional>

#include "design/common/text_services.h"

namespace generator::reader {

namespace {

// The trimmed FORMAT_STRING of the column's domain's format, when both the
// domain and its format are in the indexes.
std::optional<std::string> DomainFormatString(const DesignIndexes& d, const ColDefRow& c) {
  int dom = d.GetDomainIndx(c[coldef::DOMAIN_NAME]);
  if (dom == 0) return std::nullopt;
  int fmt = d.GetFormatIndx(d.DomainIndex[dom][domain::FORMAT_CODE]);
  if (fmt == 0) return std::nullopt;
  return TrimText(d.FormatIndex[fmt][format::FORMAT_STRING]);
}

// `count` "#" with the last one made "0".
std::string HashesEndingInZero(int count) {
  if (count <= 0) return "";
  return std::string(static_cast<size_t>(count - 1), '#') + "0";
}

std::string NumberFormat(const ColDefRow& c) {
  if (c[coldef::DECIMALS] == "0") return HashesEndingInZero(TextToInt(c[coldef::CHAR_INPUT]));
  const int decimals = TextToInt(c[coldef::DECIMALS]);
  const int input = TextToInt(c[coldef::CHAR_INPUT]);
  const int leading = input - decimals - 1 >= 1 ? input - decimals - 1 : decimals;
  if (decimals <= 0) return HashesEndingInZero(leading);
  return std::string(static_cast<size_t>(leading), '#') + "0." + std::string(static_cast<size_t>(decimals), '0');
}

}  // namespace

std::string GetFieldFormat(const DesignIndexes& d, int entry) {
  if (entry < 1 || entry > d.ColDefIndex.Count()) return "";
  const ColDefRow& c = d.ColDefIndex[entry];
  const std::string& type = c[coldef::DATA_TYPE];
  const bool stored_in_one = TrimText(c[coldef::CHAR_STORED]) == "1";
  if (type == "D") {
    std::optional<std::string> s = DomainFormatString(d, c);
    if (!s) return "";
    std::string f = *s;
    if (design::FindNoCase(f, "NN") != std::string::npos) f = design::WOLK_ReplaceSymbol(f, "NN", "MM");
    f = design::WOLK_ReplaceSymbol(f, "GG", "HH");
    f = design::WOLK_ReplaceSymbol(f, "II", "NN");
    return f;
  }
  if (type == "N") {
    if (!stored_in_one) return NumberFormat(c);
    std::optional<std::string> s = DomainFormatString(d, c);
    return s && *s == "#" ? "#" : "0";
  }
  if (type == "A" && stored_in_one) {
    std::optional<std::string> s = DomainFormatString(d, c);
    return s && *s == "#" ? "#" : "";
  }
  return "";
}

}  // namespace generator::reader
