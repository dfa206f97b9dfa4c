// The named display formats of the web and Visual Basic targets: a column
// whose domain's format code is one of the thirteen named codes is shown in
// that named format ("Long Date", "Currency", ...).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "design/generator/reader/design_indexes.h"

namespace generator::web {

// The named format of a (trimmed, upper-cased) format code; empty for any
// other code.
inline std::string NamedFormatOfCode(std::string_view format_code) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kNamed{{
      {"GND", "General Date"}, {"LND", "Long Date"},      {"MDD", "Medium Date"}, {"SHD", "Short Date"},
      {"LNT", "Long Time"},    {"MDT", "Medium Time"},    {"SHT", "Short Time"},  {"GNN", "General Number"},
      {"CRN", "Currency"},     {"FXN", "Fixed"},          {"STN", "Standard"},    {"PCN", "Percent"},
      {"SCN", "Scientific"},
  }};
  const std::string code = reader::Upper(reader::TrimText(format_code));
  for (const auto& [c, name] : kNamed)
    if (c == code) return std::string(name);
  return "";
}

// The named format of column-definition row `entry`, from its domain's
// FORMAT_CODE; empty when the domain is not in DomainIndex or the code names
// no format.
inline std::string GetNamedFormat(const reader::DesignIndexes& d, int entry) {
  if (entry < 1 || entry > d.ColDefIndex.Count()) return "";
  int dom = d.GetDomainIndx(d.ColDefIndex[entry][reader::coldef::DOMAIN_NAME]);
  if (dom == 0) return "";
  return NamedFormatOfCode(d.DomainIndex[dom][reader::domain::FORMAT_CODE]);
}

}  // namespace generator::web
