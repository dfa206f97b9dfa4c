#include "design/generator/emitters/sql_statements.h"

#include <vector>

#include "design/generator/emitters/emit_scope.h"
#include "design/generator/emitters/read_key_parts.h"
#include "design/generator/reader/field_format.h"

namespace generator::emit {

using namespace reader::coldef;

namespace {

const char* const kWriteError = "Error during write to file ";

// Gathers the lines of long texts and hands every 50 entries' lines to the
// output file, so that at most 50 entries are held at a time.
class Chunks {
 public:
  Chunks(const ChunkWriter& write, std::string& error) : write_(write), error_(error) {}

  // Called before the lines of each entry; false when a write failed.
  bool NextEntry() {
    if (entries_ > 0 && entries_ % 50 == 0) {
      if (!write_ || !write_(text_)) {
        error_ = kWriteError;
        return false;
      }
      text_.clear();
    }
    ++entries_;
    return true;
  }
  // A line that follows the previous one in the same chunk, or starts a new
  // chunk without a leading line break.
  void Line(const std::string& line) {
    if (!text_.empty()) text_ += "\r\n";
    text_ += line;
  }
  std::string Take() { return std::move(text_); }

 private:
  const ChunkWriter& write_;
  std::string& error_;
  std::string text_;
  int entries_ = 0;
};

std::string Quote(const EmitScope& s) { return s.Vb432() ? "pVsQuote" : "dbase_quotechar"; }
std::string StmtVar(const EmitScope& s) { return s.Vb432() ? "pVsStmt" : "stmt"; }
std::string ParamVar(const EmitScope& s) { return s.Vb432() ? "pVsParam" : "par"; }
std::string WorkVar(const EmitScope& s, const std::string& table, const std::string& column) {
  return (s.Vb432() ? "pVs" : "t_") + table + "_" + column;
}

// The lines that fill the working variable of a main-table column before a
// save or delete, converted for the database; `blank_for_empty` turns an
// empty character value into one blank.
void MoveLines(const EmitScope& s, std::vector<std::string>& lines, const std::string& column, int link,
               bool blank_for_empty) {
  const std::string& table = s.MainTable();
  const std::string var = WorkVar(s, table, column);
  const std::string format = reader::GetFieldFormat(s.d, link);
  lines.push_back(Indent(4, var + " = " +
                                (s.Vb432() ? "aVoDBEntity." + table + "_" + column
                                           : s.Prefix() + "c_GetVal(\"DATA\", \"" + table + "\", \"" + column +
                                                 "\", p_curr_indx)")));
  if (blank_for_empty && s.Col(link, DATA_TYPE) == "A")
    lines.push_back(Indent(4, "If " + var + " = \"\" Then " + var + " = \" \""));
  if (s.Col(link, STORAGE_TYPE) == "T")
    lines.push_back(Indent(4, s.Vb432() ? "Call WOLK_ConvertDate(" + var + ", gCsInternalDateFormat, " + var +
                                              ", gCsODBCOutDateFormat, pVsDateOk)"
                                        : "Call WOLK_ConvertDate(" + var + ", " + emitters::Quoted(format) + ", " + var +
                                              ", YLZ_date_format, t_date_ok)"));
  if (!s.Vb432() && s.Col(link, DATA_TYPE) == "N")
    lines.push_back(Indent(4, "Call WOLK_ConvertNum(\"DB_OUT\", " + var + ", " + var + ", " + emitters::Quoted(format) + ")"));
  if (s.Vb432() && IsCheckBoxColumn(s, link, format))
    lines.push_back(Indent(4, "Call WOLK_ConvCheckBox(\"DB_OUT\", " + var + ", " + var + ", " + CheckBoxKind(s, link) + ")"));
}

// "pVsParam(3) = pVs..." and its bind suffix line.
void ParamLines(const EmitScope& s, std::vector<std::string>& out, int p, const std::string& value, int link,
                int indent) {
  const std::string arr = ParamVar(s) + "(" + std::to_string(p) + ")";
  out.push_back(Indent(indent, arr + " = " + value));
  out.push_back(Indent(indent, arr + " = " + arr + " & \"*|*" + GetSQLType(s.Col(link, STORAGE_TYPE), s.Col(link, CHAR_STORED)) +
                                   "%|%" + reader::TrimText(s.Col(link, CHAR_STORED)) + "\""));
}

// "stmt = stmt & <glue>Trim$(q) & "name" & Trim$(q)<tail>"
std::string QuotedColumnLine(const EmitScope& s, const std::string& glue, const std::string& sqlname,
                             const std::string& tail) {
  const std::string q = "Trim$(" + Quote(s) + ")";
  return StmtVar(s) + " = " + StmtVar(s) + " & " + glue + q + " & " + emitters::QuotedName(sqlname) + " & " + q + tail;
}

// The key condition of an update or a delete: per present key part k its
// parameter k + offset and "{sqlname} = ?", joined by AND. Returns the number
// of the last present key part (0 for none).
int KeyEqualityLines(const EmitScope& s, const reader::KeyTabRow& row, int offset, int indent,
                     std::vector<std::string>& lines) {
  int last = 0;
  for (int k = 1; k <= 9; ++k) {
    const std::string column = reader::TrimText(row.columns[static_cast<size_t>(k - 1)]);
    if (column.empty()) continue;
    const int link = row.coldef_links[static_cast<size_t>(k - 1)];
    ParamLines(s, lines, k + offset, WorkVar(s, s.MainTable(), column), link, indent);
    lines.push_back(Indent(indent, QuotedColumnLine(s, last == 0 ? "" : "\" AND \" & ",
                                                    SqlName(s, link, reader::Lower(s.Col(link, COLUMN_NAME))), " & \" = ?\"")));
    last = k;
  }
  return last;
}

// The key-condition lines of the read modes.
std::string PkeyLine(const EmitScope& s, const std::string& sql) {
  return Indent(9, s.Vb432() ? "pVsPkeyStmt = pVsPkeyStmt & \"" + sql + "\"" : "t_pkey_stmt = t_pkey_stmt & \"" + sql + "\"");
}
std::string OrderLine(const EmitScope& s, const std::string& sql) {
  return Indent(9, s.Vb432() ? "pVsOrderBy = pVsOrderBy & \"" + sql + "\"" : "t_order_by = t_order_by & \"" + sql + "\"");
}
std::string ReDimLine(const EmitScope& s, int n, bool preserve = false, int indent = 9) {
  return Indent(indent, std::string("ReDim ") + (preserve ? "Preserve " : "") + ParamVar(s) + "(1 To " + std::to_string(n) + ")");
}

struct KeyPart {
  int k = 0;
  std::string column;
  int link = 0;
  bool navigable = false;
  std::string c, op, dir;
};

// The present key parts of the main table, fixed or navigable. Their quoted
// column, operator and direction are asked for part by part while the
// statement is built (Describe), so that the trace shows each part's pieces
// before its parameter lines.
std::vector<KeyPart> KeyParts(const EmitScope& s, const reader::KeyTabRow& key) {
  std::vector<KeyPart> parts;
  for (int k = 1; k <= 9; ++k) {
    const std::string column = reader::TrimText(key.columns[static_cast<size_t>(k - 1)]);
    if (column.empty()) continue;
    KeyPart part;
    part.k = k;
    part.column = column;
    part.link = key.coldef_links[static_cast<size_t>(k - 1)];
    const int field = s.d.GetScreenFieldIndx(s.MainTable(), column);
    part.navigable = field > 0 && s.d.ScreenFieldIndex[field].field_type == "K" && s.d.ScreenFieldIndex[field].visible == "Y";
    parts.push_back(part);
  }
  return parts;
}

// The quoted column, operator and sort direction of one key part; the three
// texts carry over from the part before, as the emitter passes them on.
void Describe(const EmitScope& s, KeyPart& part, const std::string& mode, std::string& longname,
              std::string& operand, std::string& ascdesc) {
  EditOBASGetRecordNP(s, part.column, part.link, mode, longname, operand, ascdesc);
  part.c = longname;
  part.op = operand;
  part.dir = ascdesc;
}

// MATCH, FIRST and LAST: every key part compared on its own.
std::string SingleKeyRead(const EmitScope& s, std::vector<KeyPart> parts, const std::string& mode) {
  if (parts.empty()) return "";
  std::vector<std::string> pieces{ReDimLine(s, parts.back().k)};
  std::string longname, operand, ascdesc;
  bool first = true;
  for (KeyPart& p : parts) {
    Describe(s, p, mode, longname, operand, ascdesc);
    const std::string op = p.navigable ? p.op : "=";
    pieces.push_back(EditOBASGetRecordPar(s, p.k, p.column, p.link, mode));
    pieces.push_back(PkeyLine(s, (first ? " " : " AND ") + p.c + " " + op + " ?"));
    pieces.push_back(OrderLine(s, (first ? " " : " , ") + p.c + " " + p.dir));
    first = false;
  }
  return JoinLines(pieces);
}

// PREV and NEXT: the fixed key parts are compared for equality, the
// navigable ones make the condition that continues before or after the
// current record over the compound key.
std::string ContinuingRead(const EmitScope& s, std::vector<KeyPart> parts, const std::string& mode) {
  if (parts.empty()) return "";
  int fixed_count = 0;
  for (const KeyPart& p : parts)
    if (!p.navigable) ++fixed_count;
  std::vector<std::string> fixed_params, term_params, fixed_conds, terms, orders;
  std::vector<const KeyPart*> earlier;
  int fixed = 0;
  int counter = fixed_count;
  std::string longname, operand, ascdesc;
  for (KeyPart& p : parts) {
    Describe(s, p, mode, longname, operand, ascdesc);
    if (!p.navigable) {
      ++fixed;
      fixed_conds.push_back(PkeyLine(s, (fixed == 1 ? "" : " AND ") + p.c + " = ?"));
      fixed_params.push_back(EditOBASGetRecordPar(s, fixed, p.column, p.link, mode));
    } else {
      std::string sql = terms.empty() ? "" : " OR";
      sql += p.k == 1 ? "(" : " (";
      for (const KeyPart* j : earlier) {
        sql += j->c + " = ? AND ";
        term_params.push_back(EditOBASGetRecordPar(s, ++counter, j->column, j->link, mode));
      }
      sql += p.c + " " + p.op + " ?)";
      term_params.push_back(EditOBASGetRecordPar(s, ++counter, p.column, p.link, mode));
      terms.push_back(PkeyLine(s, sql));
      earlier.push_back(&p);
    }
    orders.push_back(OrderLine(s, (p.k == 1 ? "" : ", ") + p.c + " " + p.dir));
  }
  // Without a navigable part the fixed conditions stand alone: an empty
  // " AND ()" would make the statement invalid, and the parameter array must
  // still hold the fixed parameters.
  std::vector<std::string> pieces{ReDimLine(s, counter)};
  for (auto* list : {&fixed_params, &term_params, &fixed_conds}) pieces.insert(pieces.end(), list->begin(), list->end());
  const bool bracket = fixed_count > 0 && !terms.empty();
  if (bracket) pieces.push_back(PkeyLine(s, " AND ("));
  pieces.insert(pieces.end(), terms.begin(), terms.end());
  if (bracket) pieces.push_back(PkeyLine(s, ")"));
  pieces.insert(pieces.end(), orders.begin(), orders.end());
  return JoinLines(pieces);
}

// The lines of one main-table column moved from a fetched row.
void ConvLines(const EmitScope& s, std::vector<std::string>& out, const reader::PropColRow& e,
               const std::string& buffer) {
  const int link = e.coldef_link;
  const std::string sqlname = reader::Upper(SqlName(s, link, e.column));
  const std::string& table = e.table;
  const std::string& column = e.column;
  if (s.Vb432()) {
    out.push_back(Indent(10, "Call WOLK_GetDBResultValue(pVsResultArea(), " + emitters::QuotedName(sqlname) + ", pVsTmpData)"));
    if (s.Col(link, STORAGE_TYPE) == "T")
      out.push_back(Indent(10, "Call WOLK_ConvertDate(pVsTmpData, gCsODBCIndateFormat, pVsTmpData, gCsInternalDateFormat, pVsDateOk)"));
    if (IsCheckBoxColumn(s, link, e.format))
      out.push_back(Indent(10, "Call WOLK_ConvCheckBox(\"DB_IN\", pVsTmpData, pVsTmpData, " + CheckBoxKind(s, link) + ")"));
    out.push_back(Indent(10, "aVoDBEntity." + table + "_" + column + " = pVsTmpData"));
    return;
  }
  const std::string where = "\"" + buffer + "\", \"" + table + "\", \"" + column + "\", p_curr_indx";
  const std::string put = Indent(13, "t_ok = " + s.Prefix() + "c_PutVal(" + where + ", t_tmp_data)");
  const std::string get = s.Prefix() + "c_GetVal(" + where + ")";
  out.push_back(Indent(13, "Call ODBC_resultCol2str(result()," + emitters::QuotedName(sqlname) + ",t_tmp_data)"));
  out.push_back(put);
  if (s.Col(link, STORAGE_TYPE) == "T") {
    out.push_back(Indent(13, "Call WOLK_ConvertDate(" + get + ", ODBC_date_format, t_tmp_data, " + emitters::Quoted(e.format) + ",  t_date_ok)"));
    out.push_back(Indent(13, "t_ok = " + s.Prefix() + "c_PutVal(" + where + ", Format$(t_tmp_data, " + emitters::Quoted(e.format) + "))"));
  }
  if (s.Col(link, DATA_TYPE) == "N") {
    out.push_back(Indent(13, "Call WOLK_ConvertNum(\"DB_IN\", " + get + ", t_tmp_data, " + emitters::Quoted(e.format) + ")"));
    out.push_back(put);
  }
}

}  // namespace

std::string EditOBASGetRecord(const EmitScope& s, const std::string& mode, const ChunkWriter& write,
                              std::string& error) {
  const int key = s.d.GetKeyTabIndx(s.MainTable());
  if (key == 0) return "";
  s.Trace("EditOBASGetRecord, Mode '" + mode + "'");

  if (mode == "STMTHANDLE") {
    std::vector<std::string> lines;
    for (const reader::RelTabRow& r : s.d.RelTabIndex) lines.push_back(Indent(4, "Static stmtInfo" + r.table + "1 As typStmtInfo"));
    return JoinLines(lines);
  }
  if (mode == "SELECT" || mode == "CONV1" || mode == "CONV2") {
    error.clear();
    Chunks chunks(write, error);
    bool first = true;
    for (const reader::PropColRow& e : s.d.PropColIndex) {
      if (e.table != s.MainTable()) continue;
      if (!chunks.NextEntry()) return "";
      std::vector<std::string> lines;
      if (mode == "SELECT") {
        lines.push_back(Indent(7, std::string("pVsStmt = pVsStmt & ") + (first ? "" : "\", \" & ") + "Trim$(pVsQuote) & " +
                                      emitters::QuotedName(SqlName(s, e.coldef_link, e.column)) + " & Trim$(pVsQuote)"));
      } else {
        ConvLines(s, lines, e, mode == "CONV1" ? "CURR" : "DATA");
      }
      for (const std::string& l : lines) chunks.Line(l);
      first = false;
    }
    return chunks.Take();
  }
  const reader::KeyTabRow& row = s.d.KeyTabIndex[key];
  if (mode == "MATCH" || mode == "FIRST" || mode == "LAST") return SingleKeyRead(s, KeyParts(s, row), mode);
  if (mode == "PREV" || mode == "NEXT") return ContinuingRead(s, KeyParts(s, row), mode);
  return "";
}

std::string EditOBASSaveRecord(const EmitScope& s, SaveRecordState& state, const std::string& mode,
                               const ChunkWriter& write, std::string& error) {
  s.Trace("EditOBASSaveRecord, Mode '" + mode + "'");
  const std::string& table = s.MainTable();

  if (mode == "STMTHANDLE") {
    std::vector<std::string> lines;
    for (const reader::RelTabRow& r : s.d.RelTabIndex) {
      if (r.save_flag != "Y") continue;
      lines.push_back(Indent(4, "Static stmtInfo" + r.table + "1 As typStmtInfo"));
      lines.push_back(Indent(4, "Static stmtInfo" + r.table + "2 As typStmtInfo"));
    }
    return JoinLines(lines);
  }
  if (mode == "DECL" || mode == "MOVE" || mode == "INSERT1" || mode == "INSERT2") {
    error.clear();
    Chunks chunks(write, error);
    if (mode == "INSERT2") chunks.Line(ReDimLine(s, s.d.MainColIndex.Count()));
    int j = 0;
    for (const reader::MainColRow& e : s.d.MainColIndex) {
      if (!chunks.NextEntry()) return "";
      ++j;
      const int link = e.coldef_link;
      const std::string var = WorkVar(s, table, e.column);
      std::vector<std::string> lines;
      if (mode == "DECL") {
        lines.push_back(Indent(4, "Dim " + var + " As String"));
      } else if (mode == "MOVE") {
        MoveLines(s, lines, e.column, link, true);
      } else if (mode == "INSERT1") {
        lines.push_back(Indent(9, QuotedColumnLine(s, j == 1 ? "" : "\", \" & ", SqlName(s, link, e.column), "")));
      } else {
        ParamLines(s, lines, j, var, link, 9);
        lines.push_back(Indent(9, StmtVar(s) + " = " + StmtVar(s) + (j == 1 ? " & \"?\"" : " & \", ?\"")));
      }
      for (const std::string& l : lines) chunks.Line(l);
    }
    return chunks.Take();
  }
  if (mode == "UPDATE1") {
    state.UpdateParamCount = 0;
    std::vector<std::string> lines;
    for (const reader::ScreenField& f : s.d.ScreenFieldIndex) {
      if (f.table != table || f.field_type != "I") continue;
      const int p = ++state.UpdateParamCount;
      ParamLines(s, lines, p, WorkVar(s, table, f.column), f.coldef_link, 9);
      lines.push_back(Indent(9, QuotedColumnLine(s, p == 1 ? "" : "\", \" & ", SqlName(s, f.coldef_link, f.column), " & \" = ?\"")));
    }
    if (lines.empty()) return "";
    lines.insert(lines.begin(), ReDimLine(s, state.UpdateParamCount));
    return JoinLines(lines);
  }
  if (mode == "UPDATE2") {
    const int key = s.d.GetKeyTabIndx(table);
    if (key == 0) return "";
    std::vector<std::string> lines;
    const int last = KeyEqualityLines(s, s.d.KeyTabIndex[key], state.UpdateParamCount, 9, lines);
    if (lines.empty()) return "";
    lines.insert(lines.begin(), ReDimLine(s, last + state.UpdateParamCount, true));
    return JoinLines(lines);
  }
  return "";
}

std::string EditOBASDeleteRecord(const EmitScope& s, const std::string& mode) {
  s.Trace("EditOBASDeleteRecord, Mode '" + mode + "'");
  const int key = s.d.GetKeyTabIndx(s.MainTable());
  if (key == 0 || (mode != "DECL" && mode != "MOVE" && mode != "1")) return "";
  const std::string& table = s.MainTable();
  const reader::KeyTabRow& row = s.d.KeyTabIndex[key];
  std::vector<std::string> lines;
  if (mode == "1") {
    const int last = KeyEqualityLines(s, row, 0, 4, lines);
    if (last > 0) lines.insert(lines.begin(), ReDimLine(s, last, false, 4));
    return JoinLines(lines);
  }
  for (int k = 1; k <= 9; ++k) {
    const std::string column = reader::TrimText(row.columns[static_cast<size_t>(k - 1)]);
    if (column.empty()) continue;
    const int link = row.coldef_links[static_cast<size_t>(k - 1)];
    if (mode == "DECL") {
      lines.push_back(Indent(4, "Dim " + WorkVar(s, table, column) + " As String"));
    } else {
      MoveLines(s, lines, column, link, false);
    }
  }
  return JoinLines(lines);
}

}  // namespace generator::emit
