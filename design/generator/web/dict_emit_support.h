// What the emitters of the dictionary class share: the trace, the columns
// of a table, and the gathering of a table's blocks in parts of fifty
// columns.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "design/generator/emitters/emit_support.h"
#include "design/generator/web/dict_object.h"

namespace generator::web {

namespace coldef = reader::coldef;
using emitters::ChunkedLines;
using emitters::Lines;
using emitters::Quoted;
using reader::Lower;
using reader::TrimText;
using reader::Upper;

inline void Trace(const DictEmitScope& s, const std::string& text) { s.trace += "\r\n" + text; }

inline std::string Position(int n) { return emitters::TraceNumber(n); }

inline const std::string& TableName(const DictEmitScope& s, int t) {
  return s.d.TabDefIndex[t].v[reader::tabdef::TABLE_NAME];
}

inline bool ValidTable(const DictEmitScope& s, int t) { return t >= 1 && t <= s.d.TabDefIndex.Count(); }

// The ColDefIndex rows of table position `t`.
inline std::vector<int> ColumnsOf(const DictEmitScope& s, int t) {
  std::vector<int> rows;
  if (!ValidTable(s, t)) return rows;
  const std::string table = Upper(TableName(s, t));
  for (int c = 1; c <= s.d.ColDefIndex.Count(); ++c)
    if (Upper(s.d.ColDefIndex[c][coldef::TABLE_NAME]) == table) rows.push_back(c);
  return rows;
}

// A design flag compared trimmed and upper-cased.
inline std::string Flag(std::string_view value) { return Upper(TrimText(value)); }

// Gathers the Case blocks of one table, part by part: a column counts
// towards the fifty of a part when `counts` says so; blocks are separated
// by an empty line when `separate`.
inline std::string GatherBlocks(const DictEmitScope& s, int t, OutputFile& out, std::string& message, bool separate,
                         const std::function<std::vector<std::string>(int)>& block,
                         const std::function<bool(const std::vector<std::string>&)>& counts) {
  ChunkedLines chunks(out, message);
  for (int c : ColumnsOf(s, t)) {
    std::vector<std::string> lines = block(c);
    if (lines.empty()) continue;
    if (counts(lines) && !chunks.NextEntry()) return {};
    if (separate && !chunks.lines().text().empty()) chunks.lines().AddAfterBreak("");
    for (const std::string& line : lines) chunks.lines().Add(line);
  }
  return chunks.lines().Take();
}

}  // namespace generator::web
