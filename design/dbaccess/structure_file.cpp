// Reading and writing the lines of a TableStructure File.
#include "design/dbaccess/structure_file.h"

#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"

namespace design {

std::string gVsStructFilePath;
std::string gVsTableOwner = "HELV_UNDEFINED_OWNER";
std::vector<CatalogRow> gVtImportTableCatalog(1);
std::vector<CatalogRow> gVtImportColumnCatalog(1);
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
                                 const std::string& length) {
  const std::string t = platform::Trim(type_code);
  long p = 0;
  try {
    p = std::stol(platform::Trim(precision));
  } catch (...) {
  }
  if (p > 32767 || p < -32768) p = 32767;
  const std::string l = platform::Trim(length);
  if (t == "1" || t == "-2") return "CHAR(" + l + ")";
  if (t == "2" || t == "3") return p <= 5 ? "WORD" : p <= 10 ? "INTEGER" : p >= 20 ? "DOUBLE" : "QUAD";
  if (t == "4") return "INTEGER";
  if (t == "5" || t == "-6") return "WORD";
  if (t == "6") return p > 24 ? "DOUBLE" : "REAL";
  if (t == "7") return "REAL";
  if (t == "8") return "DOUBLE";
  if (t == "9" || t == "10" || t == "11") return "DATE";
  if (t == "12" || t == "-1" || t == "-3" || t == "-4") return "VARYING(" + l + ")";
  if (t == "-5") return "QUAD";
  if (t == "-7") return "CHAR(1)";
  return "";
}

}  // namespace design
