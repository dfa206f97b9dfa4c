// A small reader of table-structure files for the checks of the shipped
// dataset files: the file as a list of tables, each with its column lines,
// foreign-key lines and data lines, with values as they stand in the file.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace templates_test {

struct ImpColumn {
  std::string name, short_name, descr, type, scale, key;
};

struct ImpForeignKey {
  std::string target;
  std::vector<std::string> source_columns;  // key positions 1.. in order
};

// One row: values by lower-case column name.
using Row = std::map<std::string, std::string>;

struct ImpTable {
  std::string name, short_name, descr;
  std::vector<ImpColumn> columns;
  std::vector<ImpForeignKey> foreign_keys;
  std::vector<std::vector<std::string>> data;  // values of each data line, as split
  std::vector<int> data_line_numbers;          // 1-based line of each data line

  bool IsDesignTable() const;
  int ColumnIndex(const std::string& column) const;  // -1 when absent
  // Data lines as rows; a value beyond the line's end is the empty text.
  std::vector<Row> Rows() const;
};

struct ImpFile {
  std::string header;
  std::vector<ImpTable> tables;
  std::vector<std::string> problems;  // lines of no kind and the like

  const ImpTable* Find(const std::string& table) const;  // case-insensitive
};

// Splits the text of a table-structure file; lines end at CR LF or a lone CR.
ImpFile ParseImp(const std::string& text);

// The values of a data line ("*|*A*|*B" gives A and B).
std::vector<std::string> SplitDataLine(const std::string& line);

// "CHAR(12)" gives word "CHAR" and length 12; "WORD" gives length 0.
struct StructType {
  std::string word;
  int length = 0;
};
StructType ParseStructType(const std::string& type);

std::string Lower(std::string s);
std::string Upper(std::string s);
std::string RTrim(std::string s);

// The shipped dataset-information folder.
std::string DsetInfoDir();
std::optional<std::string> ReadFile(const std::string& path);

}  // namespace templates_test
