// The per-table procedures of the database module: reads and saves of the
// related tables and the child checks before a delete, each a copy of its
// procedure template with its numbered blocks filled.
#include <vector>

#include "design/generator/engine/text_utils.h"
#include "design/generator/forms/module_procedures.h"
#include "design/generator/reader/field_format.h"

namespace generator::forms {

using namespace reader;

namespace {

const char kWriteError[] = "Error during write to file ";

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The name of a column in the database: its long name when not blank, else
// `name`.
std::string DbName(const FormScope& s, int link, const std::string& name) {
  const std::string& long_name = s.Col(link, coldef::COL_NAME_LONG);
  return TrimText(long_name).empty() ? name : long_name;
}

bool DateColumn(const FormScope& s, int link) { return s.Col(link, coldef::STORAGE_TYPE) == "T"; }
bool NumericColumn(const FormScope& s, int link) { return s.Col(link, coldef::DATA_TYPE) == "N"; }
bool CheckBoxColumn(const FormScope& s, int link) {
  return emit::IsCheckBoxColumn(s.Scope(), link, GetFieldFormat(s.d, link));
}
std::string CheckBoxKindOf(const FormScope& s, int link) {
  const std::string& type = s.Col(link, coldef::DATA_TYPE);
  return type == "N" ? "Numeric" : type == "A" ? "String" : "";
}
std::string TypeSuffix(const FormScope& s, int link) {
  return "*|*" + emit::GetSQLType(s.Col(link, coldef::STORAGE_TYPE), s.Col(link, coldef::CHAR_STORED)) + "%|%" +
         TrimText(s.Col(link, coldef::CHAR_STORED));
}

// One key part of a key-parameter use: the tested column and where its
// value comes from.
struct KeyPart {
  int j = 0;
  std::string column;  // as the key names it
  int link = 0;        // its column definition
  std::string source_table, source_column;
};

enum class KeyUse { Read, Other };

// The ReDim line and one group of lines per key part: the parameter's value,
// its conversion and type, and the condition "column = ?".
std::string KeyParameterLines(const FormScope& s, const std::vector<KeyPart>& parts, int first_offset, int indent,
                              bool preserve, KeyUse use, const std::string& related_table) {
  const bool entity = s.Vb432();
  const std::string arr = entity ? "pVsParam" : "par";
  const std::string in = Blanks(indent);
  std::vector<std::string> lines;
  int last = 0;
  for (const KeyPart& p : parts) {
    const std::string n = std::to_string(p.j + first_offset);
    const std::string e = arr + "(" + n + ")";
    const std::string column = DbName(s, p.link, p.column);
    const std::string and_word = p.j > 1 ? " & \" AND \"" : "";
    last = p.j;
    if (!entity) {
      lines.push_back(in + e + " = " + s.Short() + "c_GetVal(\"DATA\", \"" + p.source_table + "\", \"" +
                      p.source_column + "\", p_curr_indx)");
      if (DateColumn(s, p.link))
        lines.push_back(in + "Call WOLK_ConvertDate(" + e + ", " + Quote(GetFieldFormat(s.d, p.link)) + ", " + e +
                        ", YLZ_date_format, t_date_ok)");
      if (NumericColumn(s, p.link))
        lines.push_back(in + "Call WOLK_ConvertNum(\"DB_OUT\", " + e + ", " + e + ", " +
                        Quote(GetFieldFormat(s.d, p.link)) + ")");
      lines.push_back(in + e + " = " + e + " & \"" + TypeSuffix(s, p.link) + "\"");
      lines.push_back(in + "stmt = stmt" + and_word + " & Trim$(dbase_quotechar) & " + emitters::QuotedName(column) +
                      " & Trim$(dbase_quotechar) & \" = ?\"");
      continue;
    }
    const std::string source = "aVoDBEntity." + p.source_table + "_" + p.source_column;
    if (use == KeyUse::Read) {
      lines.push_back(in + "If aViMethod = gCiREAD_LATEST Then");
      lines.push_back("' Use latest property value");
      lines.push_back(in + "   " + e + " = aVoDBEntity.GetReltabPkeyValue(\"" + related_table + "_" + p.column +
                      "\", \"" + p.source_table + "_" + p.source_column + "\", " + source + ")");
      lines.push_back(in + "Else");
      lines.push_back(in + "   " + e + " = " + source);
      lines.push_back(in + "End If");
      if (NumericColumn(s, p.link)) lines.push_back(in + "If Trim(" + e + ") = \"\" Then " + e + " = \"0\"");
      if (DateColumn(s, p.link)) lines.push_back(in + "If Trim(" + e + ") = \"\" Then " + e + " = gCsEmptyInternalDate");
    } else {
      lines.push_back(in + e + " = " + source);
    }
    if (DateColumn(s, p.link))
      lines.push_back(in + "Call WOLK_ConvertDate(" + e + ", gCsInternalDateFormat, " + e +
                      ", gCsODBCOutDateFormat, pVsDateOk)");
    if (CheckBoxColumn(s, p.link))
      lines.push_back(in + "Call WOLK_ConvCheckBox(\"DB_OUT\", " + e + ", " + e + ", \"" + CheckBoxKindOf(s, p.link) +
                      "\")");
    lines.push_back(in + e + " = " + e + " & \"" + TypeSuffix(s, p.link) + "\"");
    lines.push_back(in + "pVsStmt = pVsStmt" + and_word + " & Trim$(pVsQuote) & " + emitters::QuotedName(column) +
                    " & Trim$(pVsQuote) & \" = ?\"");
  }
  const std::string redim = in + "ReDim " + (preserve ? "Preserve " : "") + arr + "(1 To " +
                            std::to_string(last + first_offset) + ")";
  if (lines.empty()) return redim + "\r\n";
  return redim + "\r\n" + emit::JoinLines(lines);
}

// The key parts of a related table, with the values from the source of its
// foreign key.
std::vector<KeyPart> RelatedKeyParts(const FormScope& s, const RelTabRow& r) {
  std::vector<KeyPart> parts;
  const int key = s.d.GetKeyTabIndx(r.table);
  if (key == 0) return parts;
  const KeyTabRow& k = s.d.KeyTabIndex[key];
  const bool fk = r.unitykey_link >= 1 && r.unitykey_link <= s.d.UnityKeyIndex.Count();
  for (int j = 1; j <= 9; ++j) {
    const std::string column = TrimText(k.columns[static_cast<std::size_t>(j - 1)]);
    if (column.empty()) continue;
    KeyPart p{j, column, k.coldef_links[static_cast<std::size_t>(j - 1)], "", ""};
    if (fk) {
      const UnityKeyRow& u = s.d.UnityKeyIndex[r.unitykey_link];
      p.source_table = Lower(TrimText(u[unitykey::SOURCE_TABLE]));
      p.source_column = Lower(TrimText(u[unitykey::KEY_COLUMN_1 + j - 1]));
    }
    parts.push_back(p);
  }
  return parts;
}

// The first key column of `table` as the column list of a statement.
std::string FirstKeyColumn(const FormScope& s, const std::string& table, int buffer_indent) {
  const int key = s.d.GetKeyTabIndx(table);
  if (key == 0) return "";
  const KeyTabRow& k = s.d.KeyTabIndex[key];
  const std::string column = DbName(s, k.coldef_links[0], TrimText(k.columns[0]));
  if (s.Vb432()) return Blanks(7) + "pVsStmt = pVsStmt & Trim$(pVsQuote) & " + emitters::QuotedName(column) + " & Trim$(pVsQuote)";
  return Blanks(buffer_indent) + "stmt = stmt & Trim$(dbase_quotechar) & " + emitters::QuotedName(column) + " & Trim$(dbase_quotechar)";
}

const RelTabRow* RelatedAt(const FormScope& s, int index) {
  if (index < 1 || index > s.d.RelTabIndex.Count()) return nullptr;
  return &s.d.RelTabIndex[index];
}

std::string LongOrName(const FormScope& s, int tabdef_link, const std::string& table) {
  if (tabdef_link < 1 || tabdef_link > s.d.TabDefIndex.Count()) return table;
  const std::string& long_name = s.d.TabDefIndex[tabdef_link].v[tabdef::TABLE_NAME_LONG];
  return TrimText(long_name).empty() ? table : long_name;
}

// One procedure from its template: names put in, the blocks filled, written.
bool WriteProcedure(const FormScope& s, const std::string& procedure_template, const char* name_word,
                    const char* long_word, const std::string& table, const std::string& long_name,
                    const std::string& end_prefix, int blocks, const std::function<std::string(int)>& block,
                    OutputFile& out, const std::string& path, std::string& error) {
  std::string text = Replace(procedure_template, "Z_MTAB_A80_Z", s.Short());
  text = Replace(text, name_word, table);
  // The template holds the long name as a literal of its own: a name held
  // delimited gives its identifier there, as the statements' columns do.
  text = Replace(text, "\"" + std::string(long_word) + "\"", emitters::QuotedName(long_name));
  text = Replace(text, long_word, long_name);
  std::vector<std::pair<std::string, std::string>> ends;
  for (int k = 1; k <= blocks; ++k) ends.push_back({"(* _..Z" + end_prefix + table + "_" + std::to_string(k) + "_ *)", ""});
  // The blocks in order, so that their trace lines follow each other.
  for (int k = 1; k <= blocks; ++k) ends[static_cast<std::size_t>(k - 1)].second = block(k);
  if (out.WriteLine(FillBlocks(text, ends))) return true;
  error = kWriteError + path;
  return false;
}

}  // namespace

std::string EditMTABReadRel(const FormScope& s, int index, const std::string& block) {
  s.Trace("EditMTABReadRel, Index '" + Str(index) + "', Marker '" + block + "'");
  const RelTabRow* r = RelatedAt(s, index);
  if (r == nullptr) return "";
  const bool entity = s.Vb432();
  std::vector<std::string> lines;
  if (block == "1") {
    for (const PropColRow& c : s.d.PropColIndex) {
      if (c.table != r->table) continue;
      const std::string comma = lines.empty() ? "" : " & \", \"";
      const std::string column = DbName(s, c.coldef_link, c.column);
      lines.push_back(entity ? Blanks(7) + "pVsStmt = pVsStmt" + comma + " & Trim$(pVsQuote) & " + emitters::QuotedName(column) +
                                   " & Trim$(pVsQuote)"
                             : Blanks(10) + "stmt = stmt" + comma + " & Trim$(dbase_quotechar) & " + emitters::QuotedName(column) +
                                   " & Trim$(dbase_quotechar)");
    }
  } else if (block == "2") {
    if (s.d.GetKeyTabIndx(r->table) == 0) return "";
    return KeyParameterLines(s, RelatedKeyParts(s, *r), 0, entity ? 7 : 10, false, KeyUse::Read, r->table);
  } else if (block == "3") {
    for (const PropColRow& c : s.d.PropColIndex) {
      if (c.table != r->table) continue;
      const std::string upper = Upper(DbName(s, c.coldef_link, c.column));
      const std::string fmt = GetFieldFormat(s.d, c.coldef_link);
      if (entity) {
        const std::string in = Blanks(10);
        lines.push_back(in + "Call WOLK_GetDBResultValue(pVsResultArea(), " + emitters::QuotedName(upper) + ", pVsTmpData)");
        if (DateColumn(s, c.coldef_link))
          lines.push_back(in + "Call WOLK_ConvertDate(pVsTmpData, gCsODBCIndateFormat, pVsTmpData, gCsInternalDateFormat, pVsDateOk)");
        if (CheckBoxColumn(s, c.coldef_link))
          lines.push_back(in + "Call WOLK_ConvCheckBox(\"DB_IN\", pVsTmpData, pVsTmpData, \"" +
                          CheckBoxKindOf(s, c.coldef_link) + "\")");
        lines.push_back(in + "aVoDBEntity." + c.table + "_" + c.column + " = pVsTmpData");
        continue;
      }
      const std::string in = Blanks(13);
      const std::string where = "\"DATA\", \"" + c.table + "\", \"" + c.column + "\", p_curr_indx";
      const std::string put = in + "t_ok = " + s.Short() + "c_PutVal(" + where + ", t_tmp_data)";
      lines.push_back(in + "Call ODBC_resultCol2str(result()," + emitters::QuotedName(upper) + ",t_tmp_data)");
      lines.push_back(put);
      if (DateColumn(s, c.coldef_link)) {
        lines.push_back(in + "Call WOLK_ConvertDate(" + s.Short() + "c_GetVal(" + where +
                        "), ODBC_date_format, t_tmp_data, " + Quote(fmt) + ",  t_date_ok)");
        lines.push_back(in + "t_ok = " + s.Short() + "c_PutVal(" + where + ", Format$(t_tmp_data, " + Quote(fmt) + "))");
      }
      if (NumericColumn(s, c.coldef_link)) {
        lines.push_back(in + "Call WOLK_ConvertNum(\"DB_IN\", " + s.Short() + "c_GetVal(" + where +
                        "), t_tmp_data, " + Quote(fmt) + ")");
        lines.push_back(put);
      }
    }
  } else if (block == "4") {
    for (const DefvalRow& v : s.d.DefvalIndex) {
      if (v.source_table != r->table) continue;
      if (entity) {
        lines.push_back(Blanks(13) + "aVoDBEntity." + v.table + "_" + v.column + " = aVoDBEntity." + v.source_table +
                        "_" + v.source_column);
        continue;
      }
      lines.push_back(Blanks(16) + "t_ok = " + s.Short() + "c_PutVal(\"DATA\", \"" + v.table + "\", \"" + v.column +
                      "\", p_curr_indx, " + s.Short() + "c_GetVal(\"DATA\", \"" + v.source_table + "\", \"" +
                      v.source_column + "\", p_curr_indx))");
      lines.push_back(Blanks(16) + "t_ok = " + s.Short() + "c_PutVal(\"VALID\", \"" + v.table + "\", \"" + v.column +
                      "\", p_curr_indx, \"Y\")");
    }
    if (!entity)
      for (const ScreenField& f : s.d.ScreenFieldIndex)
        if (f.table == r->table && f.field_type == "I")
          lines.push_back(Blanks(16) + "t_ok = " + s.Short() + "c_PutVal(\"VALID\", \"" + f.table + "\", \"" +
                          f.column + "\", p_curr_indx, \"Y\")");
  }
  return emit::JoinLines(lines);
}

std::string EditMTABSaveRel(const FormScope& s, int index, const std::string& block) {
  s.Trace("EditMTABSaveRel, Index '" + Str(index) + "', Marker '" + block + "'");
  const RelTabRow* r = RelatedAt(s, index);
  if (r == nullptr) return "";
  const bool entity = s.Vb432();
  if (block == "2") return FirstKeyColumn(s, r->table, 4);
  if (block == "3") {
    if (s.d.GetKeyTabIndx(r->table) == 0) return "";
    return KeyParameterLines(s, RelatedKeyParts(s, *r), 0, entity ? 7 : 4, false, KeyUse::Other, r->table);
  }
  if (block == "5") {
    int& count = s.run.SaveBlock5Count;
    count = 0;
    const std::string in = Blanks(entity ? 10 : 7);
    const std::string arr = entity ? "pVsParam" : "par";
    std::vector<std::string> lines;
    for (const ScreenField& f : s.d.ScreenFieldIndex) {
      if (f.table != r->table || f.field_type != "I") continue;
      const std::string key_part = TrimText(s.Col(f.coldef_link, coldef::KEY_PART_1));
      if (!key_part.empty() && key_part != "0") continue;
      const std::string n = std::to_string(++count);
      const std::string e = arr + "(" + n + ")";
      const int link = f.coldef_link;
      const std::string column = DbName(s, link, f.column);
      const std::string comma = count > 1 ? " & \", \"" : "";
      if (entity) {
        lines.push_back(in + e + " = aVoDBEntity." + f.table + "_" + f.column);
        if (DateColumn(s, link))
          lines.push_back(in + "Call WOLK_ConvertDate(" + e + ", gCsInternalDateFormat, " + e +
                          ", gCsODBCOutDateFormat, pVsDateOk)");
        if (CheckBoxColumn(s, link))
          lines.push_back(in + "Call WOLK_ConvCheckBox(\"DB_OUT\", " + e + ", " + e + ", \"" + CheckBoxKindOf(s, link) +
                          "\")");
      } else {
        lines.push_back(in + e + " = " + s.Short() + "c_GetVal(\"DATA\", \"" + f.table + "\", \"" + f.column +
                        "\", p_curr_indx)");
        if (DateColumn(s, link))
          lines.push_back(in + "Call WOLK_ConvertDate(" + e + ", " + Quote(f.format) + ", " + e +
                          ", YLZ_date_format, t_date_ok)");
        if (NumericColumn(s, link))
          lines.push_back(in + "Call WOLK_ConvertNum(\"DB_OUT\", " + e + ", " + e + ", " + Quote(f.format) + ")");
      }
      if (s.Col(link, coldef::DATA_TYPE) == "A") lines.push_back(in + "If " + e + " = \"\" Then " + e + " = \" \"");
      lines.push_back(in + e + " = " + e + " & \"" + TypeSuffix(s, link) + "\"");
      lines.push_back(entity ? in + "pVsStmt = pVsStmt" + comma + " & Trim$(pVsQuote) & " + emitters::QuotedName(column) +
                                   " & Trim$(pVsQuote) & \" = ?\""
                             : in + "stmt = stmt" + comma + " & Trim$(dbase_quotechar) & " + emitters::QuotedName(column) +
                                   " & Trim$(dbase_quotechar) & \" = ?\"");
    }
    const std::string redim = in + "ReDim " + arr + "(1 To " + std::to_string(count) + ")";
    return lines.empty() ? redim + "\r\n" : redim + "\r\n" + emit::JoinLines(lines);
  }
  if (block == "6") {
    if (s.d.GetKeyTabIndx(r->table) == 0) return "";
    return KeyParameterLines(s, RelatedKeyParts(s, *r), s.run.SaveBlock5Count, entity ? 10 : 7, true, KeyUse::Other,
                             r->table);
  }
  return "";
}

std::string EditMTABChkChild(const FormScope& s, int index, const std::string& block) {
  s.Trace("EditMTABChkChild, Index '" + Str(index) + "', Marker '" + block + "'");
  if (index < 1 || index > s.d.ChildTabIndex.Count()) return "";
  const ChildTabRow& c = s.d.ChildTabIndex[index];
  const int base = s.d.GetKeyTabIndx(s.BaseTable());
  const int child = s.d.GetKeyTabIndx(c.table);
  if (base == 0 || child == 0) return "";
  if (block == "1") return FirstKeyColumn(s, c.table, 7);
  if (block != "2") return "";
  const KeyTabRow& b = s.d.KeyTabIndex[base];
  const KeyTabRow& k = s.d.KeyTabIndex[child];
  std::vector<KeyPart> parts;
  for (int j = 1; j <= 9; ++j) {
    const std::size_t i = static_cast<std::size_t>(j - 1);
    if (TrimText(b.columns[i]).empty()) continue;
    parts.push_back({j, TrimText(k.columns[i]), k.coldef_links[i], s.BaseTable(), TrimText(b.columns[i])});
  }
  return KeyParameterLines(s, parts, 0, 7, false, KeyUse::Other, c.table);
}

void EditMTABOBASInsertReadRel(const FormScope& s, int level, OutputFile& out, const std::string& path,
                               std::string& error) {
  const std::string trace = "EditMTABOBASInsertReadRel, Level '" + Str(level) + "', File '" + path + "'";
  s.Trace(trace);
  for (int i = 1; i <= s.d.RelTabIndex.Count(); ++i) {
    const RelTabRow& r = s.d.RelTabIndex[i];
    if ((r.state != "R" && r.state != "A") || TrimText(r.level) != std::to_string(level)) continue;
    s.Restart(trace);
    s.Pump();
    if (!WriteProcedure(s, s.pieces.OBASGetRecordBlock, "_ZSIDM_", "_ZSID_", r.table, LongOrName(s, r.tabdef_link, r.table),
                        "get_record_", 4, [&](int k) { return EditMTABReadRel(s, i, std::to_string(k)); }, out, path,
                        error))
      return;
  }
}

void EditMTABOBASInsertSaveRel(const FormScope& s, OutputFile& out, const std::string& path, std::string& error) {
  const std::string trace = "EditMTABOBASInsertSaveRel, File '" + path + "'";
  s.Trace(trace);
  for (int i = 1; i <= s.d.RelTabIndex.Count(); ++i) {
    const RelTabRow& r = s.d.RelTabIndex[i];
    if (r.state != "S" && r.state != "A") continue;
    s.Restart(trace);
    s.Pump();
    if (!WriteProcedure(s, s.pieces.OBASSaveRecordBlock, "_ZSIDM_", "_ZSID_", r.table, LongOrName(s, r.tabdef_link, r.table),
                        "save_record_", 6, [&](int k) { return EditMTABSaveRel(s, i, std::to_string(k)); }, out, path,
                        error))
      return;
  }
}

void EditMTABOBASInsertChkChild(const FormScope& s, OutputFile& out, const std::string& path, std::string& error) {
  const std::string trace = "EditMTABOBASInsertChkChild, File '" + path + "'";
  s.Trace(trace);
  for (int i = 1; i <= s.d.ChildTabIndex.Count(); ++i) {
    const ChildTabRow& c = s.d.ChildTabIndex[i];
    if (c.new_flag != "Y") continue;
    s.Restart(trace);
    s.Pump();
    if (!WriteProcedure(s, s.pieces.OBASChkChildBlock, "_ZCHILDM_", "_ZCHILD_", c.table,
                        LongOrName(s, c.tabdef_link, c.table), "chk_childs_CT_", 2,
                        [&](int k) { return EditMTABChkChild(s, i, std::to_string(k)); }, out, path, error))
      return;
  }
}

void EditMTABDCLSInsertProc(const FormScope& s, OutputFile& out, const std::string& path, std::string& error) {
  const std::string trace = "EditMTABDCLSInsertProc, File '" + path + "'";
  s.Trace(trace);
  std::string sn = Upper(s.Short());
  for (char& ch : sn)
    if (ch == '_') ch = 'x';
  for (const PropColRow& c : s.d.PropColIndex) {
    if (c.new_flag != "Y") continue;
    s.Restart(trace);
    s.Pump();
    const std::string property = c.table + "_" + c.column;
    std::string get = Replace(s.pieces.DCLSGetProperty, "ZxMTABxA90xZ", sn);
    get = Replace(get, "Z_TNAME_Z_Z_CNAME_Z", property);
    std::string let = Replace(s.pieces.DCLSLetProperty, "ZxMTABxA90xZ", sn);
    let = Replace(let, "Z_TNAME_Z_Z_CNAME_Z", property);
    let = Replace(let, "Z_TNAME_Z", c.table);
    let = Replace(let, "Z_CNAME_Z", c.column);
    if (!out.WriteLine(get) || !out.WriteLine(let)) {
      error = kWriteError + path;
      return;
    }
  }
}

}  // namespace generator::forms
