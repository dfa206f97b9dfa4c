#include "design/generator/tpserver/workspace.h"

#include <algorithm>


namespace generator::tpserver {

namespace {

using namespace reader::coldef;

struct Col {
  std::string table, column, storage, length;
  int link = 0;
};

Col ColOf(const ServerScope& s, int prop) {
  const reader::PropColRow& p = s.d.PropColIndex[prop];
  return {p.table, p.column, s.Col(p.coldef_link, STORAGE_TYPE), reader::TrimText(s.Col(p.coldef_link, CHAR_STORED)),
          p.coldef_link};
}


// Calls `group` per table with its PropColIndex rows, tables in order of
// their first row.
template <typename Fn>
void ByTable(const ServerScope& s, Fn group) {
  std::vector<std::string> tables;
  for (const reader::PropColRow& p : s.d.PropColIndex)
    if (std::find(tables.begin(), tables.end(), p.table) == tables.end()) tables.push_back(p.table);
  for (const std::string& t : tables) group(t, PropColsOf(s.d, t));
}

// STDL records: "    <table> RECORD", the field lines, "    END RECORD;".
std::string Records(const ServerScope& s, bool work_record) {
  std::vector<std::string> lines;
  ByTable(s, [&](const std::string& table, const std::vector<int>& rows) {
    lines.push_back("    " + table + " RECORD");
    for (int n : rows) {
      const Col c = ColOf(s, n);
      const std::string width = work_record ? CWidth(c.storage, c.length) : ColumnTextWidth(c.storage, c.length);
      lines.push_back("      " + c.column + "      TEXT SIZE " + width + ";");
      if (work_record) lines.push_back("      l_" + c.column + "      INTEGER;");
    }
    lines.push_back("    END RECORD;");
  });
  return Join(lines);
}

}  // namespace

std::string MTQYP01ASRVDeclareCombuf(const ServerScope& s, const std::string& mode) {
  s.Trace("MTQYP01ASRVDeclareCombuf, Mode '" + mode + "'");
  std::vector<std::string> lines;
  if (mode == "COMBUF_A1" || mode == "COMBUF_D1") {
    std::vector<std::string> seen;
    for (int n = 1; n <= s.d.PropColIndex.Count(); ++n) {
      const Col c = ColOf(s, n);
      if (std::find(seen.begin(), seen.end(), c.column) != seen.end()) continue;
      seen.push_back(c.column);
      lines.push_back("DEFINE FIELD " + c.column);
      lines.push_back("       DESCRIPTION IS  /* " + BlockCommentText(s.Col(c.link, COMMENT_TEXT)) + " */");
      if (mode == "COMBUF_D1") ColumnDecimals(s, c.link);
      const std::string type =
          mode == "COMBUF_A1" ? "TEXT SIZE IS " + ColumnTextWidth(c.storage, c.length) + "." : QzvNativeType(s, c.link);
      lines.push_back("       DATATYPE IS " + type);
    }
  } else if (mode == "COMBUF_A2" || mode == "COMBUF_D2") {
    ByTable(s, [&](const std::string& table, const std::vector<int>& rows) {
      lines.push_back("    " + table + " STRUCTURE.");
      for (int n : rows) lines.push_back(s.d.PropColIndex[n].column + ".");
      lines.push_back("    END " + table + " STRUCTURE.");
    });
  }
  return Join(lines);
}

std::string MTQYX01ASRVDeclareCombuf(const ServerScope& s, const std::string& mode) {
  s.Trace("MTQYX01ASRVDeclareCombuf, Mode '" + mode + "'");
  return mode == "COMBUF_A1" ? Records(s, false) : std::string();
}

std::string MTNTX12ASRVDeclareCombuf(const ServerScope& s, const std::string& mode) {
  s.Trace("MTNTX12ASRVDeclareCombuf, Mode '" + mode + "'");
  if (mode == "COMBUF_A1") return Records(s, false);
  if (mode == "COMBUF_D1") return Records(s, true);
  return {};
}

std::string MTQYP01DSRVDeclareCombuf(const ServerScope& s, const std::string& mode) {
  s.Trace("MTQYP01DSRVDeclareCombuf, Mode '" + mode + "'");
  if (mode != "COMBUF_A" && mode != "COMBUF_D") return {};
  std::vector<std::string> lines;
  ByTable(s, [&](const std::string& table, const std::vector<int>& rows) {
    lines.push_back("     03 " + table + ".");
    for (int n : rows) {
      const Col c = ColOf(s, n);
      const std::string head = "        05 " + c.column + "      ";
      if (mode == "COMBUF_A") {
        lines.push_back(head + "PIC X(" + ColumnTextWidth(c.storage, c.length) + ").");
      } else {
        ColumnDecimals(s, c.link);
        for (const std::string& l : CobolNativeItem(s, c.link, head, c.column, 11)) lines.push_back(l);
      }
    }
  });
  return Join(lines);
}

}  // namespace generator::tpserver
