#include "design/generator/tpserver/stab_server.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "design/generator/stab/emitter_support.h"
#include "design/generator/stab/emitters.h"
#include "design/generator/tpserver/ntx12_binding.h"

namespace generator::tpserver {

namespace {

using namespace reader::coldef;
using reader::GridColRow;
using reader::ScreenField;
using reader::TrimText;
using stab::detail::LocalWorkField;

// The page columns of one table, in the order of the list.
struct TableGroup {
  std::string table;
  std::vector<const GridColRow*> columns;
};

// The tables of the page in the order of their first column; a table whose
// columns are not adjacent in the list still gets one group.
std::vector<TableGroup> TableGroups(const ServerScope& s) {
  std::vector<TableGroup> groups;
  for (const GridColRow& g : s.d.GridColIndex) {
    auto it = std::find_if(groups.begin(), groups.end(), [&](const TableGroup& t) { return t.table == g.table; });
    if (it == groups.end()) {
      groups.push_back({g.table, {}});
      it = groups.end() - 1;
    }
    it->columns.push_back(&g);
  }
  return groups;
}

// The rows of a page: the whole-number value of the module's page size, as
// the clients declare it, whatever else its dictionary text holds.
std::string PageSize(const ServerScope& s) {
  if (s.d.ModuleDefIndex.Empty()) return "0";
  return std::to_string(reader::TextToInt(s.d.ModuleDefIndex[1][reader::moddef::PC_BUFF_SIZE]));
}

std::string Width(const ServerScope& s, int link) { return ColumnTextWidthOf(s, link); }
std::string BindWidth(const ServerScope& s, int link) {
  return CWidth(s.Col(link, STORAGE_TYPE), s.Col(link, CHAR_STORED));
}

// "{sel}_{column}" of a selection row.
std::string SelItem(const ScreenField& f) { return f.table + "_" + f.column; }

// The database name of column definition `link`: its long name as stored,
// else its name in lower case.
std::string DbColumn(const ServerScope& s, int link) {
  return SqlName(s, link, reader::Lower(s.Col(link, COLUMN_NAME)));
}
// "{table}.{database column}" of a column definition.
std::string Ref(const ServerScope& s, int link) {
  return reader::Lower(s.Col(link, TABLE_NAME)) + "." + DbColumn(s, link);
}
// The same of a grid column: its own table and column names, the long name
// of its definition.
std::string GridRef(const ServerScope& s, const GridColRow& g) {
  return g.table + "." + SqlName(s, g.coldef_link, g.column);
}

// The join conditions of the related tables, "{source}.{column} = {table}.
// {key column} AND " each; false when a related table without key entry
// ended them (no selection condition follows then).
bool JoinConditions(const ServerScope& s, const std::function<void(const std::string&)>& each) {
  for (int rel = 1; rel <= s.d.RelTabIndex.Count(); ++rel) {
    const reader::RelTabRow& r = s.d.RelTabIndex[rel];
    const int k = s.d.GetKeyTabIndx(r.table);
    if (k == 0) return false;
    const reader::KeyTabRow& key = s.d.KeyTabIndex[k];
    const ForeignKey link = ForeignKeyOf(s.d, rel);
    for (int j = 0; j < 9; ++j) {
      if (TrimText(key.columns[static_cast<size_t>(j)]).empty()) continue;
      const int source = s.d.GetColDefIndx(link.source, link.columns[static_cast<size_t>(j)]);
      const std::string source_column = source != 0 ? DbColumn(s, source) : std::string();
      each(link.source + "." + source_column + " = " + r.table + "." +
           DbColumn(s, key.coldef_links[static_cast<size_t>(j)]) + " AND ");
    }
  }
  return true;
}

// ---- workspace ----

std::vector<std::string> StdlSelValues(const ServerScope& s, bool bind) {
  std::vector<std::string> l;
  for (const ScreenField& f : s.d.ScreenFieldIndex) {
    l.push_back(SelItem(f) + "      TEXT SIZE " + (bind ? BindWidth(s, f.coldef_link) : Width(s, f.coldef_link)) + ";");
    if (bind) l.push_back("l_" + SelItem(f) + "      INTEGER;");
  }
  return l;
}

std::vector<std::string> StdlPage(const ServerScope& s, bool bind) {
  std::vector<std::string> l;
  for (const TableGroup& t : TableGroups(s)) {
    l.push_back(Ind(6, t.table + " RECORD"));
    for (const GridColRow* g : t.columns) {
      l.push_back(Ind(8, g->column + "      TEXT SIZE " +
                             (bind ? BindWidth(s, g->coldef_link) : Width(s, g->coldef_link)) + ";"));
      if (bind) l.push_back(Ind(8, "l_" + g->column + "      INTEGER;"));
    }
    l.push_back(Ind(6, "END RECORD;"));
  }
  return l;
}

std::string StdlPageHead(const ServerScope& s) {
  return Ind(4, s.Prefix() + "_page ARRAY SIZE " + PageSize(s) + " OF RECORD");
}

}  // namespace

std::string STQYP01ASRVDeclareCombuf(const ServerScope& s, const std::string& mode) {
  s.Trace("STQYP01ASRVDeclareCombuf, Mode '" + mode + "'");
  std::vector<std::string> l;
  if (mode == "COMBUF_A1" || mode == "COMBUF_D1") {
    auto define = [&](const std::string& name, int link) {
      l.push_back("DEFINE FIELD " + name);
      l.push_back("       DESCRIPTION IS  /* " + BlockCommentText(s.Col(link, COMMENT_TEXT)) + " */");
      l.push_back("       DATATYPE IS " +
                  (mode == "COMBUF_A1" ? "TEXT SIZE IS " + Width(s, link) + "." : QzvNativeType(s, link)));
    };
    std::vector<std::string> seen;
    for (const GridColRow& g : s.d.GridColIndex) {
      if (std::find(seen.begin(), seen.end(), g.column) != seen.end()) continue;
      seen.push_back(g.column);
      define(g.column, g.coldef_link);
    }
    for (const ScreenField& f : s.d.ScreenFieldIndex) define(SelItem(f), f.coldef_link);
  } else if (mode == "SEL_VALUES_A" || mode == "SEL_VALUES_D") {
    for (const ScreenField& f : s.d.ScreenFieldIndex) l.push_back(SelItem(f) + ".");
  } else if (mode == "PSIZE_A" || mode == "PSIZE_D") {
    l.push_back(Ind(4, "OCCURS " + PageSize(s) + " TIMES"));
  } else if (mode == "COMBUF_A2" || mode == "COMBUF_D2" || mode == "COMBUF_P") {
    for (const TableGroup& t : TableGroups(s)) {
      l.push_back(Ind(4, t.table + " STRUCTURE."));
      for (const GridColRow* g : t.columns) l.push_back(g->column + ".");
      l.push_back(Ind(4, "END " + t.table + " STRUCTURE."));
    }
  }
  return Join(l);
}

std::string STQYX01ASRVDeclareCombuf(const ServerScope& s, const std::string& mode) {
  s.Trace("STQYX01ASRVDeclareCombuf, Mode '" + mode + "'");
  if (mode == "SEL_VALUES_A") return Join(StdlSelValues(s, false));
  if (mode == "PSIZE_A") return StdlPageHead(s);
  if (mode == "COMBUF_A1") return Join(StdlPage(s, false));
  return {};
}

std::string STNTX12ASRVDeclareCombuf(const ServerScope& s, const std::string& mode) {
  s.Trace("STNTX12ASRVDeclareCombuf, Mode '" + mode + "'");
  if (mode == "SEL_VALUES_A" || mode == "SEL_VALUES_D") return Join(StdlSelValues(s, mode == "SEL_VALUES_D"));
  if (mode == "PSIZE_A") return StdlPageHead(s);
  if (mode == "COMBUF_A1" || mode == "COMBUF_P") return Join(StdlPage(s, mode == "COMBUF_P"));
  return {};
}

std::string STQYP01DSRVDeclareCombuf(const ServerScope& s, const std::string& mode) {
  s.Trace("STQYP01DSRVDeclareCombuf, Mode '" + mode + "'");
  std::vector<std::string> l;
  auto add = [&](const std::vector<std::string>& lines) { l.insert(l.end(), lines.begin(), lines.end()); };
  auto text = [&](const std::string& head, int link) { l.push_back(head + "PIC X(" + Width(s, link) + ")."); };
  if (mode == "SEL_VALUES_A" || mode == "SEL_VALUES_D") {
    for (const ScreenField& f : s.d.ScreenFieldIndex) {
      const std::string head = Ind(5, "03 " + SelItem(f) + "      ");
      if (mode == "SEL_VALUES_A")
        text(head, f.coldef_link);
      else
        add(CobolNativeItem(s, f.coldef_link, head, f.column, 11));
    }
  } else if (mode == "PSIZE_A" || mode == "PSIZE_D") {
    // The text form and the converted form are two records of one copy book,
    // and an index name is not qualified by its record: the text form's page
    // keeps "{prefix}_page_ind", which the read server searches, and the
    // converted form's page carries its record's name, "{prefix}d_page_ind".
    const std::string index = s.Prefix() + (mode == "PSIZE_D" ? "d" : "") + "_page_ind";
    l.push_back(Ind(5, "03 " + s.Prefix() + "_page OCCURS " + PageSize(s) + " TIMES INDEXED BY " + index + "."));
  } else if (mode == "COMBUF_A" || mode == "COMBUF_D") {
    for (const TableGroup& t : TableGroups(s)) {
      l.push_back(Ind(8, "05 " + t.table + "."));
      for (const GridColRow* g : t.columns) {
        const std::string head = Ind(11, "07 " + g->column + "      ");
        if (mode == "COMBUF_A")
          text(head, g->coldef_link);
        else
          add(CobolNativeItem(s, g->coldef_link, head, g->column, 11));
      }
    }
  } else if (mode == "COMBUF_P") {
    for (const TableGroup& t : TableGroups(s)) {
      l.push_back(Ind(5, "03 " + t.table + "."));
      for (const GridColRow* g : t.columns) {
        const std::string head = Ind(8, "05 " + g->column + "      ");
        if (s.env == "TXX02")
          text(head, g->coldef_link);
        else
          add(CobolNativeItem(s, g->coldef_link, head, g->column, 8));
      }
    }
  }
  return Join(l);
}

std::string STQYP01CSRVFromReq(const ServerScope& s) {
  s.Trace("STQYP01CSRVFromReq");
  std::vector<std::string> blocks;
  for (const ScreenField& f : s.d.ScreenFieldIndex)
    blocks.push_back(Join(ConversionLines(s, f.coldef_link, SelItem(f) + " OF " + s.Prefix() + "d",
                                          SelItem(f) + " OF " + s.Prefix() + "a", f.column, true, 10)));
  return Join(blocks);
}

std::string STQYP01CSRVToReq(const ServerScope& s) {
  s.Trace("STQYP01CSRVToReq");
  std::vector<std::string> blocks;
  for (const GridColRow& g : s.d.GridColIndex) {
    const std::string item = g.column + " OF " + g.table + " OF " + s.Prefix() + "_page OF " + s.Prefix();
    blocks.push_back(
        Join(ConversionLines(s, g.coldef_link, item + "d(t_counter)", item + "a(t_counter)", g.column, false, 12)));
  }
  return Join(blocks);
}

std::string STQYP01RSRVGetPage(const ServerScope& s, const std::string& mode) {
  s.Trace("STQYP01RSRVGetPage, Mode '" + mode + "'");
  const bool oracle = s.env == "TXX02";
  auto indent = [oracle](int rdb, int tabs_spaces) {
    return oracle ? "\t\t" + std::string(static_cast<size_t>(tabs_spaces), ' ') : std::string(static_cast<size_t>(rdb), ' ');
  };
  std::vector<std::string> l;
  // The grid columns that are read: not of a local work table.
  auto each_read = [&](const std::function<void(const GridColRow&, const std::string& sep)>& fn) {
    for (const GridColRow& g : s.d.GridColIndex)
      if (!LocalWorkField(g)) fn(g, l.empty() ? "" : ",");
  };
  if (mode == "SELECT") {
    each_read([&](const GridColRow& g, const std::string& sep) {
      std::string ref = GridRef(s, g);
      if (oracle) {
        const std::string& storage = s.Col(g.coldef_link, STORAGE_TYPE);
        if (storage == "T") ref = "TO_CHAR(" + ref + ",'YYYY-MM-DD HH24:MI:SS\".00\"')";
        if (storage == "I" || storage == "F") ref = "TO_CHAR(" + ref + ")";
      }
      l.push_back(indent(12, 3) + (sep.empty() ? "" : oracle ? ", " : ",") + ref);
    });
  } else if (mode == "FROM_REL") {
    for (const reader::RelTabRow& r : s.d.RelTabIndex)
      l.push_back((oracle ? "\t\t    ," : "          ,DB1.") + SqlTableName(s, r.tabdef_link, r.table) + " " + r.table);
  } else if (mode == "WHERE") {
    const std::string ind = indent(12, 4);
    std::string text;
    if (!JoinConditions(s, [&](const std::string& c) { text += ind + c + "\r\n"; })) return text;
    bool first = true;
    for (const ScreenField& f : s.d.ScreenFieldIndex) {
      const std::string& storage = s.Col(f.coldef_link, STORAGE_TYPE);
      std::string host = ":" + s.Prefix() + (oracle ? "a." : "d.") + SelItem(f);
      if (oracle && storage == "T")
        host = "TO_DATE(" + host + ",'DD-Mon-YYYY HH24:MI:SS---','NLS_DATE_LANGUAGE = American')";
      if (oracle && (storage == "I" || storage == "F")) host = "TO_NUMBER(" + host + ")";
      text += (first ? "" : "\r\n") + ind + (first ? "" : " AND ") + Ref(s, f.coldef_link) +
              stab::SelectComparison(s.Emit(), f) + host;
      first = false;
    }
    return text;
  } else if (mode == "ORDERBY") {
    for (const auto& [table, column] : stab::PageSortColumns(s.Emit()))
      l.push_back(indent(12, 4) + (l.empty() ? "" : ", ") + table + "." + reader::SqlIdentifier(column));
  } else if (mode == "SKIPINTO") {
    each_read([&](const GridColRow&, const std::string& sep) {
      l.push_back(indent(14, 6) + sep + (oracle ? ":t_column_data" : ":t_column_data:t_nulind"));
    });
  } else if (mode == "INTO") {
    each_read([&](const GridColRow& g, const std::string& sep) {
      l.push_back(indent(14, 6) + sep + ":" + s.Prefix() + "_tpage." + g.table + "." + g.column +
                  (oracle ? "" : ":t_nulind"));
    });
  } else if (mode == "MOVE") {
    each_read([&](const GridColRow& g, const std::string&) {
      const std::string of = " OF " + g.table + " OF " + s.Prefix();
      l.push_back(indent(14, 6) + "MOVE " + g.column + of + "_tpage TO " + g.column + of + "_page OF " + s.Prefix() +
                  (oracle ? "a(t_counter)" : "d(t_counter)"));
    });
  }
  return Join(l);
}

std::string STNTX12RSRVGetPage(const ServerScope& s, const std::string& mode) {
  s.Trace("STNTX12RSRVGetPage, Mode '" + mode + "'");
  auto piece = [](const std::string& text) { return Ind(6, CLiteral(text)); };
  std::vector<const GridColRow*> columns;
  for (const GridColRow& g : s.d.GridColIndex)
    if (!LocalWorkField(g)) columns.push_back(&g);
  std::vector<std::string> l;
  if (mode == "SELECT") {
    for (const GridColRow* g : columns) l.push_back(piece((l.empty() ? "" : ",") + GridRef(s, *g)));
  } else if (mode == "FROM_REL") {
    for (const reader::RelTabRow& r : s.d.RelTabIndex)
      l.push_back(piece(" ," + SqlTableName(s, r.tabdef_link, r.table) + " " + r.table));
  } else if (mode == "WHERE" || mode == "BINDPARAM") {
    const bool where = mode == "WHERE";
    std::string text;
    if (!JoinConditions(s, [&](const std::string& c) {
          if (where) text += piece(c) + "\r\n";
        }))
      return text;
    for (int n = 1; n <= s.d.ScreenFieldIndex.Count(); ++n) {
      const ScreenField& f = s.d.ScreenFieldIndex[n];
      if (n > 1) text += "\r\n";
      if (where)
        text += piece((n > 1 ? " AND " : "") + Ref(s, f.coldef_link) + stab::SelectComparison(s.Emit(), f) + "?");
      else
        text += NTX12GetRecordPar(s, "STAB", n, f.table, f.column, f.coldef_link) + "\r\n";
    }
    return text;
  } else if (mode == "ORDERBY") {
    for (const auto& [table, column] : stab::PageSortColumns(s.Emit()))
      l.push_back(piece((l.empty() ? "" : ", ") + table + "." + reader::SqlIdentifier(column)));
  } else if (mode == "BINDCOL") {
    int n = 0;
    for (const GridColRow* g : columns) {
      const std::string field = "p_" + s.Prefix() + "_tpage." + g->table + ".";
      l.push_back(Ind(4, "status = SQLBindCol (statement_handle,"));
      l.push_back(Ind(13, std::to_string(++n) + ", SQL_C_CHAR,"));
      l.push_back(Ind(13, field + g->column + ","));
      l.push_back(Ind(13, "sizeof (" + field + g->column + "),"));
      l.push_back(Ind(13, "&" + field + "l_" + g->column + ");"));
      l.push_back(Ind(4, "if (status != SQL_SUCCESS) goto sub_sql_error;"));
    }
  } else if (mode == "MOVE") {
    for (const GridColRow* g : columns) l.push_back(STX12GetPageMove(s, g->table, g->column, g->coldef_link));
  }
  return Join(l);
}

std::string STX12GetPageMove(const ServerScope& s, const std::string& table, const std::string& column, int link) {
  s.Trace("STX12GetPageMove, Index '" + std::to_string(link) + "', TblName '" + table + "', ColName '" + column + "'");
  const std::string& type = s.Col(link, DATA_TYPE);
  const std::string d = s.Prefix() + "a->" + s.Prefix() + "_page[t_counter]." + table + "." + column;
  const std::string src = s.Prefix() + "_tpage." + table + "." + column;
  const std::string null_test = Ind(13, "if (p_" + s.Prefix() + "_tpage." + table + ".l_" + column + " == SQL_NULL_DATA)");
  const std::vector<std::string> copy = {Ind(16, "memcpy(p_" + d + ","), Ind(23, "p_" + src + ","),
                                         Ind(23, "sizeof(p_" + d + "));")};
  const std::vector<std::string> blank = {Ind(16, "memset(p_" + d + ", ' ',"), Ind(23, "sizeof(p_" + d + "));")};
  std::vector<std::string> l;
  auto add = [&](const std::vector<std::string>& lines) { l.insert(l.end(), lines.begin(), lines.end()); };
  const std::vector<std::string> otherwise = {Ind(13, "}"), Ind(13, "else"), Ind(13, "{")};
  if (type == "A") {
    // The fetched text ends at its terminating zero, which a varying text
    // puts before the end of the page field: the field is blank-filled and
    // the text copied for its own length, so that nothing of an earlier,
    // longer value in the row record follows it.
    add({Ind(13, "memset(p_" + d + ", ' ',"), Ind(20, "sizeof(p_" + d + "));"), null_test, Ind(13, "{")});
    add(blank);
    add(otherwise);
    add({Ind(16, "memcpy(p_" + d + ","), Ind(23, "p_" + src + ","),
         Ind(23, "(strlen(p_" + src + ") < sizeof(p_" + d + ") ? strlen(p_" + src + ") : sizeof(p_" + d + ")));")});
    add({Ind(13, "}")});
  } else if (type == "N") {
    add({Ind(13, "memset(p_" + d + ", ' ',"), Ind(20, "sizeof(p_" + d + "));"), null_test, Ind(13, "{"),
         Ind(16, "memset(p_" + d + " +"), Ind(23, "sizeof(p_" + d + ") - 1, '0', 1);")});
    add(otherwise);
    // The fetched text for its own length, never beyond the page field,
    // which can be narrower than the text of a float or 8-byte number.
    add({Ind(16, "strncpy(p_" + d + ","), Ind(24, "p_" + src + ","),
         Ind(24, "(strlen(p_" + src + ") < sizeof(p_" + d + ") ? strlen(p_" + src + ") : sizeof(p_" + d + ")));"),
         Ind(13, "}")});
  } else if (type == "D") {
    add({null_test, Ind(13, "{")});
    add(blank);
    add({Ind(16, "memcpy(p_" + d + ", &empty_date,"), Ind(23, "sizeof(p_" + d + "));")});
    add(otherwise);
    add(copy);
    add({Ind(13, "}")});
  }
  return Join(l);
}

}  // namespace generator::tpserver
