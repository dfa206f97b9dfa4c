#include "design/templates/tests/imp_file.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace templates_test {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string RTrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

namespace {

bool StartsNoCase(const std::string& line, const std::string& marker) {
  return line.size() >= marker.size() && Upper(line.substr(0, marker.size())) == marker;
}

// The values between the markers, each searched from the start of the line in
// order; a missing marker ends the reading of the line.
std::vector<std::string> Fields(const std::string& line, const std::vector<std::string>& marks) {
  std::string up = Upper(line);
  std::vector<std::string> out(marks.size());
  std::vector<size_t> pos;
  for (const auto& m : marks) {
    size_t p = up.find(m);
    if (p == std::string::npos) break;
    pos.push_back(p);
  }
  for (size_t i = 0; i < pos.size(); ++i) {
    size_t start = pos[i] + marks[i].size();
    size_t end = i + 1 < pos.size() ? pos[i + 1] : line.size();
    out[i] = end >= start ? line.substr(start, end - start) : "";
  }
  return out;
}

}  // namespace

std::vector<std::string> SplitDataLine(const std::string& line) {
  std::vector<std::string> values;
  size_t start = 3;
  while (true) {
    size_t next = line.find("*|*", start);
    if (next == std::string::npos) {
      values.push_back(line.substr(start));
      break;
    }
    values.push_back(line.substr(start, next - start));
    start = next + 3;
  }
  return values;
}

StructType ParseStructType(const std::string& type) {
  StructType t;
  std::string up = Upper(type);
  size_t open = up.find('(');
  if (open == std::string::npos) {
    t.word = up;
    return t;
  }
  t.word = up.substr(0, open);
  size_t close = up.find(')', open);
  t.length = std::atoi(up.substr(open + 1, close - open - 1).c_str());
  return t;
}

bool ImpTable::IsDesignTable() const { return Upper(name).rfind("QVD_", 0) == 0; }

int ImpTable::ColumnIndex(const std::string& column) const {
  for (size_t i = 0; i < columns.size(); ++i)
    if (Lower(columns[i].name) == Lower(column)) return static_cast<int>(i);
  return -1;
}

std::vector<Row> ImpTable::Rows() const {
  std::vector<Row> rows;
  for (const auto& values : data) {
    Row r;
    for (size_t i = 0; i < columns.size(); ++i)
      r[Lower(columns[i].name)] = i < values.size() ? values[i] : "";
    rows.push_back(std::move(r));
  }
  return rows;
}

const ImpTable* ImpFile::Find(const std::string& table) const {
  for (const auto& t : tables)
    if (Lower(t.name) == Lower(table)) return &t;
  return nullptr;
}

ImpFile ParseImp(const std::string& text) {
  ImpFile file;
  std::vector<std::string> lines;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      lines.push_back(cur);
      cur.clear();
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);

  ImpTable* table = nullptr;
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    if (StartsNoCase(line, "#|#TABLE=")) {
      auto f = Fields(line, {"#|#TABLE=", "#|#SHORTNAME=", "#|#DESCR="});
      file.tables.push_back(ImpTable{f[0], f[1], f[2], {}, {}, {}, {}});
      table = &file.tables.back();
    } else if (StartsNoCase(line, "#|#COLUMN=")) {
      auto f = Fields(line, {"#|#COLUMN=", "#|#SHORTNAME=", "#|#DESCR=", "#|#DATATYPE=",
                             "#|#SCALE=", "#|#PRIMKEY="});
      if (table == nullptr || !table->data.empty())
        file.problems.push_back("column line out of place: " + std::to_string(n + 1));
      if (table) table->columns.push_back(ImpColumn{f[0], f[1], f[2], f[3], f[4], f[5]});
    } else if (StartsNoCase(line, "#|#FKTABLE=")) {
      if (table == nullptr || !table->data.empty()) {
        file.problems.push_back("foreign-key line out of place: " + std::to_string(n + 1));
        continue;
      }
      std::vector<std::string> marks = {"#|#FKTABLE="};
      for (int k = 1; k <= 9; ++k) marks.push_back("#|#SRCCOL" + std::to_string(k) + "=");
      auto f = Fields(line, marks);
      ImpForeignKey fk{f[0], {}};
      for (int k = 1; k <= 9; ++k)
        if (!f[k].empty()) fk.source_columns.push_back(f[k]);
      table->foreign_keys.push_back(fk);
    } else if (line.rfind("*|*", 0) == 0) {
      if (table == nullptr) {
        file.problems.push_back("data line before any table: " + std::to_string(n + 1));
        continue;
      }
      table->data.push_back(SplitDataLine(line));
      table->data_line_numbers.push_back(static_cast<int>(n + 1));
    } else if (n == 0) {
      file.header = line;
    } else {
      file.problems.push_back("line of no kind: " + std::to_string(n + 1));
    }
  }
  return file;
}

std::string DsetInfoDir() {
  const char* root = std::getenv("PRAVIK_SOURCE_DIR");
  std::string base = root && *root ? root : PRAVIK_SOURCE_DIR;
  return base + "/design/templates/DSETINFO";
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace templates_test
