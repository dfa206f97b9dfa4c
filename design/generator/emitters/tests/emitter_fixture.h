// Small master-table designs for the emitter tests, built straight into the
// design indexes as the reader and the linking step leave them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/generator/emitters/emit_scope.h"
#include "design/generator/reader/tests/index_builders.h"

namespace generator::emit::testing {

using Lines = std::vector<std::string>;

// `n` blanks and the text, as the lines of the tables are given.
inline std::string L(int n, const std::string& text) { return std::string(static_cast<size_t>(n), ' ') + text; }

// The lines of a returned text (split at CR LF).
inline Lines Split(const std::string& text) {
  Lines out;
  if (text.empty()) return out;
  size_t start = 0;
  for (;;) {
    size_t end = text.find("\r\n", start);
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return out;
}

inline reader::RelTabRow RelTab(const std::string& table, const std::string& save_flag) {
  reader::RelTabRow r;
  r.table = table;
  r.save_flag = save_flag;
  return r;
}
inline reader::PropColRow PropCol(const std::string& table, const std::string& column, int link = 0,
                                  const std::string& format = "") {
  reader::PropColRow p;
  p.table = table;
  p.column = column;
  p.coldef_link = link;
  p.format = format;
  return p;
}
inline reader::MainColRow MainCol(const std::string& table, const std::string& column, int link) {
  reader::MainColRow m;
  m.table = table;
  m.column = column;
  m.coldef_link = link;
  return m;
}
inline reader::GridColRow GridCol(const std::string& table, const std::string& column, const std::string& field_type) {
  reader::GridColRow g;
  g.table = table;
  g.column = column;
  g.field_type = field_type;
  return g;
}

class EmitterTest : public ::testing::Test {
 protected:
  reader::DesignIndexes d;
  std::string trace;

  EmitScope Scope(const std::string& version) { return EmitScope{d, version, trace}; }

  // Module "ord" on main table "orders", date direction BACKWARD.
  void Module(const std::string& prefix = "ord", const std::string& table = "orders",
              const std::string& block = "M_TAB") {
    d.job.ModulePrefix = prefix;
    d.job.gVsMainTable = table;
    d.job.JobKind = block;
    d.job.gVsDateDirection = "BACKWARD";
  }
  int Column(const std::string& table, const std::string& column,
             std::initializer_list<std::pair<int, std::string>> values) {
    return d.ColDefIndex.Append(reader::testing::ColDef(table, column, values));
  }
  // A screen field linked to its column definition.
  int Field(const std::string& table, const std::string& column, const std::string& type, const std::string& visible = "Y") {
    reader::ScreenField f = reader::testing::Field(table, column, type);
    f.visible = visible;
    f.coldef_link = d.GetColDefIndx(table, column);
    f.control_name = table + "_" + column;
    return d.ScreenFieldIndex.Append(f);
  }
  void Key(const std::string& table, const std::vector<std::string>& columns) {
    reader::KeyTabRow k;
    k.table = table;
    for (size_t i = 0; i < columns.size(); ++i) {
      k.columns[i] = columns[i];
      k.coldef_links[i] = columns[i].empty() ? 0 : d.GetColDefIndx(table, columns[i]);
    }
    d.KeyTabIndex.Append(k);
  }
};

}  // namespace generator::emit::testing
