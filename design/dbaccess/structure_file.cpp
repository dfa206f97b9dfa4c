// Reading and writing the lines of a TableStructure File.
#include "design/dbaccess/structure_file.h"

#include <cstdio>

#include "design/common/number.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"

namespace design {

std::string gVsStructFilePath;
std::string gVsTableOwner = "HELV_UNDEFINED_OWNER";
ImportTableList gVtImportTableCatalog(1);
ImportColumnList gVtImportColumnCatalog(1);
std::vector<OrigColumnRow> gVtOrigColumnInfo(1);
std::vector<StatementDescriptor> gVtInsertStmts;

namespace {

bool StartsNoCase(const std::string& line, const char* marker) {
  std::size_t n = std::char_traits<char>::length(marker);
  return line.size() >= n && platform::EqualsNoCase(std::string_view(line).substr(0, n), marker);
}

// Field values between markers searched from the start of the line. A
// missing marker ends the reading: on column and table lines the field
// before it stays empty; with `last_runs_to_end` (foreign-key lines) the
// last field found runs to the end of the line.
std::vector<std::string> Fields(const std::string& line, const std::vector<std::string>& markers,
                                bool last_runs_to_end) {
  const std::string up = platform::ToUpperAscii(line);
  std::vector<std::size_t> pos;
  for (const auto& m : markers) {
    auto p = up.find(m);
    if (p == std::string::npos) break;
    pos.push_back(p);
  }
  std::vector<std::string> values(markers.size());
  const bool complete = pos.size() == markers.size();
  for (std::size_t i = 0; i < pos.size(); ++i) {
    std::size_t start = pos[i] + markers[i].size();
    if (i + 1 < pos.size()) {
      std::size_t end = pos[i + 1];
      values[i] = end > start ? line.substr(start, end - start) : "";
    } else if (complete || last_runs_to_end) {
      values[i] = start <= line.size() ? line.substr(start) : "";
    }
  }
  return values;
}

}  // namespace

StructLineKind ClassifyStructLine(const std::string& line) {
  if (StartsNoCase(line, "#|#TABLE=")) return StructLineKind::kTable;
  if (StartsNoCase(line, "#|#COLUMN=")) return StructLineKind::kColumn;
  if (StartsNoCase(line, "#|#FKTABLE=")) return StructLineKind::kForeignKey;
  if (StartsNoCase(line, "*|*")) return StructLineKind::kData;
  return StructLineKind::kNone;
}

StructTableLine ParseTableLine(const std::string& line) {
  auto v = Fields(line, {"#|#TABLE=", "#|#SHORTNAME=", "#|#DESCR="}, false);
  return {v[0], v[1], v[2]};
}

StructColumnLine ParseColumnLine(const std::string& line) {
  auto v = Fields(line, {"#|#COLUMN=", "#|#SHORTNAME=", "#|#DESCR=", "#|#DATATYPE=", "#|#SCALE=", "#|#PRIMKEY="},
                  false);
  return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

StructForeignKeyLine ParseForeignKeyLine(const std::string& line) {
  std::vector<std::string> markers = {"#|#FKTABLE="};
  for (int i = 1; i <= 9; ++i) markers.push_back("#|#SRCCOL" + std::to_string(i) + "=");
  auto v = Fields(line, markers, true);
  StructForeignKeyLine f;
  const std::string up = platform::ToUpperAscii(line);
  if (up.find("#|#SRCCOL1=") == std::string::npos) return f;
  f.target = v[0];
  for (int i = 1; i <= 9; ++i) f.columns[i] = v[i];
  return f;
}

std::vector<std::string> SplitDataLine(const std::string& line) {
  std::vector<std::string> values;
  if (line.size() < 3) return values;
  std::size_t start = 3;
  for (;;) {
    auto p = line.find("*|*", start);
    if (p == std::string::npos) {
      values.push_back(line.substr(start));
      break;
    }
    values.push_back(line.substr(start, p - start));
    start = p + 3;
  }
  return values;
}

std::string TableLineText(const StructTableLine& t) {
  return "#|#TABLE=" + t.name + "#|#SHORTNAME=" + t.short_name + "#|#DESCR=" + t.description;
}

std::string ColumnLineText(const StructColumnLine& c) {
  return "#|#COLUMN=" + c.name + "#|#SHORTNAME=" + c.short_name + "#|#DESCR=" + c.description + "#|#DATATYPE=" +
         c.data_type + "#|#SCALE=" + c.scale + "#|#PRIMKEY=" + c.key_position;
}

std::string ForeignKeyLineText(const StructForeignKeyLine& f, bool all_nine) {
  std::string s = "#|#FKTABLE=" + f.target;
  for (int i = 1; i <= 9; ++i) {
    if (!all_nine && f.columns[i].empty()) break;
    s += "#|#SRCCOL" + std::to_string(i) + "=" + f.columns[i];
  }
  return s;
}

bool CheckStructColumn(const StructColumnLine& c, StructColumnType& type, std::string& why) {
  const std::string name = platform::Trim(c.name);
  if (name.empty()) {
    why = "A column line has no column name.";
    return false;
  }
  const std::string t = platform::ToUpperAscii(platform::Trim(c.data_type));
  const auto open = t.find('(');
  type.word = t.substr(0, open);
  type.length = 0;
  const bool text = type.word == "CHAR" || type.word == "VARYING";
  static const char* const kWords[] = {"CHAR", "VARYING", "WORD", "INTEGER", "QUAD", "REAL", "DOUBLE", "DATE"};
  bool known = false;
  for (const char* w : kWords) known = known || type.word == w;
  bool ok = known && (open != std::string::npos) == text;
  if (ok && text) {
    const bool closed = t.back() == ')';
    const std::string digits = closed ? t.substr(open + 1, t.size() - open - 2) : "";
    const auto n = ParseWholeNumber(digits);
    ok = closed && !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos && n &&
         *n >= 1 && *n <= 2147483647;
    if (ok) type.length = *n;
  }
  if (!ok) {
    why = "The data type '" + c.data_type + "' of column '" + name +
          "' is none of CHAR(n), VARYING(n), WORD, INTEGER, QUAD, REAL, DOUBLE and DATE.";
    return false;
  }
  const std::string scale = platform::Trim(c.scale);
  const auto s = scale.empty() ? std::optional<long long>(0) : ParseWholeNumber(scale);
  if (!s || scale.find_first_not_of("0123456789") != std::string::npos || *s > 32767) {
    why = "The scale '" + c.scale + "' of column '" + name + "' is not a number from 0 to 32767.";
    return false;
  }
  type.scale = *s;
  return true;
}

std::optional<std::string> NormaliseStructDate(std::string_view text, bool with_fraction) {
  // Digit groups at fixed places: yyyy-mm-dd[ hh:nn[:ss[.f...]]].
  auto digits = [&](std::size_t at, std::size_t n, int& out) {
    if (at + n > text.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      out = out * 10 + (text[i] - '0');
    }
    return true;
  };
  int y, mo, d, h = 0, mi = 0, s = 0;
  if (!digits(0, 4, y) || text.size() < 10 || text[4] != '-' || !digits(5, 2, mo) || text[7] != '-' ||
      !digits(8, 2, d))
    return std::nullopt;
  std::size_t at = 10;
  if (at < text.size()) {
    if (text[at] != ' ' || !digits(at + 1, 2, h) || at + 3 >= text.size() || text[at + 3] != ':' ||
        !digits(at + 4, 2, mi))
      return std::nullopt;
    at += 6;
    if (at < text.size() && text[at] == ':') {
      if (!digits(at + 1, 2, s)) return std::nullopt;
      at += 3;
    }
  }
  std::string fraction;
  if (at < text.size()) {
    if (text[at] != '.') return std::nullopt;
    fraction = std::string(text.substr(at + 1));
    if (fraction.empty() || fraction.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    with_fraction = true;
  }
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return std::nullopt;
  fraction = (fraction + "00").substr(0, 2);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
  std::string out = buf;
  if (with_fraction) out += "." + fraction;
  return out;
}

bool IsWritableDataValue(std::string_view value) {
  if (value.find("*|*") != std::string_view::npos) return false;
  if (value.size() >= 2 && value.substr(value.size() - 2) == "*|") return false;
  return value.find_first_of("\r\n") == std::string_view::npos;
}

bool ReadStructFileLines(const std::string& path, std::vector<std::string>& lines) {
  std::filesystem::path p = platform::IsWindowsStylePath(path) ? platform::FromWindowsPath(path)
                                                                : std::filesystem::path(path);
  if (auto found = platform::FindPathNoCase(p)) p = *found;
  auto bytes = platform::ReadFileBytes(p);
  if (!bytes) return false;
  lines = platform::SplitLines(*bytes);
  return true;
}

std::string pODBC_structDataType(const std::string& type_code, const std::string& precision,
                                 const std::string& length, const std::string& radix) {
  const std::string t = platform::Trim(type_code);
  long long p = WholeNumberOr(precision);
  if (p > 32767 || p < -32768) p = 32767;
  const std::string l = platform::Trim(length);
  if (t == "1" || t == "-2") return "CHAR(" + l + ")";
  if (t == "2" || t == "3") return p <= 5 ? "WORD" : p <= 10 ? "INTEGER" : p >= 20 ? "DOUBLE" : "QUAD";
  if (t == "4") return "INTEGER";
  if (t == "5" || t == "-6") return "WORD";
  if (t == "6") return p > (radix == "10" ? 7 : 24) ? "DOUBLE" : "REAL";
  if (t == "7") return "REAL";
  if (t == "8") return "DOUBLE";
  if (t == "9" || t == "10" || t == "11") return "DATE";
  if (t == "12" || t == "-1" || t == "-3" || t == "-4") return "VARYING(" + l + ")";
  if (t == "-5") return "QUAD";
  if (t == "-7") return "CHAR(1)";
  return "";
}

}  // namespace design
