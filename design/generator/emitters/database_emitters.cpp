// The database module's read-statement pieces, statement handles and delete
// checks, and the properties of the database-entity class.
#include "design/common/number.h"
#include "design/generator/emitters/emitters.h"
#include "design/generator/reader/field_format.h"

namespace generator::emitters {

using namespace reader;

namespace {

bool IsReadLimitMode(const std::string& mode) { return mode == "FIRST" || mode == "LAST"; }

// The limit values of a key column for FIRST and LAST, and the mask of a
// numeric limit.
struct Limit {
  std::string value;
  std::string mask;
};

Limit KeyLimit(const Emit& e, int index, const std::string& mode) {
  const bool first = mode == "FIRST";
  const std::string& type = e.ColDef(index, coldef::DATA_TYPE);
  const int input = TextToInt(e.ColDef(index, coldef::CHAR_INPUT));
  Limit l;
  if (type == "A") {
    l.value = first ? " " : std::string(static_cast<size_t>(std::max(input, 0)), 'z');
  } else if (type == "N") {
    const int decimals = TextToInt(e.ColDef(index, coldef::DECIMALS));
    const int whole = input - decimals;
    auto digits = [&](char c) {
      std::string s(static_cast<size_t>(std::max(whole, 0)), c);
      if (decimals > 0) s += "." + std::string(static_cast<size_t>(decimals), c);
      return s;
    };
    l.value = digits(first ? '0' : '9');
    l.mask = digits('#');
    if (!l.mask.empty()) l.mask[0] = '0';
  }
  if (e.ColDef(index, coldef::STORAGE_TYPE) == "T") {
    const bool oldest_first = (e.d.job.gVsDateDirection == "BACKWARD") != first;
    if (e.vb432())
      l.value = oldest_first ? "01-01-1900 00.00.00" : "01-01-2999 00.00.00";
    else
      l.value = oldest_first ? "01-01-01" : "99-01-01";
  }
  return l;
}

// The deletion tests of the main table as one condition that holds when the
// record may not be deleted: every comparison reversed, the tests of
// different columns joined by Or.
std::string DeletionCondition(const Emit& e) {
  std::string tests;
  for (const DelTestRow& r : e.d.DelTestIndex) {
    if (!tests.empty()) tests += "/";
    tests += "@" + r.table + "." + r.column + e.ColDef(r.coldef_link, coldef::DELETION_TEST);
  }
  std::string out = "          If (";
  std::string field, literal, last_type;
  bool negate = false, after_operator = false;
  auto flush = [&] {
    if (!field.empty()) {
      out += field;
    } else if (!literal.empty() || after_operator) {
      // A comparison with nothing after it compares with the empty value.
      if (last_type == "A")
        out += "Trim$(" + Quoted(literal) + ")";
      else if (last_type == "N" && literal.empty())
        out += "Val(\"\")";
      else
        out += literal.empty() ? "\"\"" : literal;
    }
    field.clear();
    literal.clear();
    after_operator = false;
  };
  auto is_stop = [](char c) { return c == '=' || c == '>' || c == '<' || c == '!' || c == '&' || c == '/'; };
  std::size_t i = 0;
  while (i < tests.size()) {
    const char c = tests[i];
    if (c == '@') {
      std::size_t dot = tests.find('.', i + 1);
      if (dot == std::string::npos) dot = tests.size();
      std::size_t end = dot < tests.size() ? dot + 1 : dot;
      while (end < tests.size() && !is_stop(tests[end])) ++end;
      const std::string table = Lower(tests.substr(i + 1, dot - i - 1));
      const std::string column = dot < tests.size() ? Lower(tests.substr(dot + 1, end - dot - 1)) : std::string();
      literal.clear();
      const int link = e.d.GetColDefIndx(table, column);
      last_type = link == 0 ? "A" : e.ColDef(link, coldef::DATA_TYPE);
      field = GetVal(e, "DATA", table, column, "t_curr_indx");
      if (last_type == "A")
        field = "Trim$(" + field + ")";
      else if (last_type == "N")
        field = "Val(" + field + ")";
      i = end;
      continue;
    }
    if (c == '!') {
      negate = true;
    } else if (c == '=' || c == '>' || c == '<') {
      flush();
      if (c == '=') out += negate ? " = " : " <> ";
      if (c == '>') out += negate ? " > " : " <= ";
      if (c == '<') out += negate ? " < " : " >= ";
      negate = false;
      after_operator = true;
    } else if (c == '/' || c == '&') {
      flush();
      out += c == '/' ? " Or " : " And ";
    } else {
      field.clear();
      if (c == '$')
        literal += ' ';
      else if (c != '\'')
        literal += c;
    }
    ++i;
  }
  flush();
  return out + ") Then";
}

}  // namespace

std::string GetSQLType(const std::string& storage_type, const std::string& length) {
  const long long n = design::WholeNumberOr(length, 0);
  if (storage_type == "A") return "SQL_CHAR";
  if (storage_type == "V") return "SQL_VARCHAR";
  if (storage_type == "T") return "SQL_TIMESTAMP";
  if (storage_type == "I") return n == 2 ? "SQL_SMALLINT" : n == 4 ? "SQL_INTEGER" : n == 8 ? "SQL_BIGINT" : "";
  if (storage_type == "F") return n == 4 ? "SQL_REAL" : n == 8 ? "SQL_DOUBLE" : "";
  return {};
}

void EditOBASGetRecordNP(const Emit& e, const std::string& name, int index, const std::string& mode,
                         std::string& longname, std::string& operand, std::string& ascdesc) {
  e.Trace("EditOBASGetRecordNP, Name '" + name + "', Mode '" + mode + "', Index '" + TraceNumber(index) +
          "', Longname '" + longname + "', Operand '" + operand + "', AscDesc '" + ascdesc + "'");
  const std::string q = e.vb432() ? " & Trim$(pVsQuote) & " : " & Trim$(dbase_quotechar) & ";
  const std::string& long_name = e.ColDef(index, coldef::COL_NAME_LONG);
  const std::string col = TrimText(long_name).empty() ? Lower(e.ColDef(index, coldef::COLUMN_NAME)) : long_name;
  longname = "\"" + q + "\"" + col + "\"" + q + "\"";

  struct Order {
    const char* mode;
    const char* operand;
    const char* ascdesc;
    const char* reversed_operand;
    const char* reversed_ascdesc;
  };
  static const Order kOrders[] = {{"MATCH", "=", "ASC", "=", "DESC"},
                                  {"FIRST", ">=", "ASC", "<=", "DESC"},
                                  {"NEXT", ">", "ASC", "<", "DESC"},
                                  {"PREV", "<", "DESC", ">", "ASC"},
                                  {"LAST", "<=", "DESC", ">=", "ASC"}};
  const bool reversed = e.ColDef(index, coldef::STORAGE_TYPE) == "T" && e.d.job.gVsDateDirection == "BACKWARD";
  for (const Order& o : kOrders) {
    if (mode != o.mode) continue;
    operand = reversed ? o.reversed_operand : o.operand;
    ascdesc = reversed ? o.reversed_ascdesc : o.ascdesc;
  }
}

std::string EditOBASGetRecordPar(const Emit& e, int param, const std::string& name, int index,
                                 const std::string& mode) {
  e.Trace("EditOBASGetRecordPar, Mode '" + mode + "', Index '" + TraceNumber(index) + "', Parameter '" +
          TraceNumber(param) + "', Name '" + name + "'");
  const bool vb432 = e.vb432();
  const std::string arr = (vb432 ? "pVsParam(" : "par(") + std::to_string(param) + ")";
  const std::string& main = e.main_table();
  const std::string& type = e.ColDef(index, coldef::DATA_TYPE);
  const std::string& storage = e.ColDef(index, coldef::STORAGE_TYPE);
  const std::string& stored = e.ColDef(index, coldef::CHAR_STORED);
  const std::string display = GetFieldFormat(e.d, index);

  const int field = e.d.GetScreenFieldIndx(main, name);
  const bool visible_key =
      field > 0 && e.d.ScreenFieldIndex[field].field_type == "K" && e.d.ScreenFieldIndex[field].visible == "Y";
  const bool from_record = !IsReadLimitMode(mode) || visible_key;
  const Limit limit = from_record ? Limit{} : KeyLimit(e, index, mode);

  Lines l;
  if (from_record)
    l.Add("         " + arr + " = " +
          (vb432 ? "aVoDBEntity." + main + "_" + name
                 : GetVal(e, "DATA", main, name, "p_curr_indx")));
  else
    l.Add("         " + arr + " = " + Quoted(limit.value));
  if (from_record && type == "A" && mode == "NEXT") l.Add("         If " + arr + " = \"\" Then " + arr + " = \" \"");
  if (storage == "T") {
    if (vb432)
      l.Add("         Call WOLK_ConvertDate(" + arr + ", gCsInternalDateFormat, " + arr +
            ", gCsODBCOutDateFormat, pVsDateOk)");
    else
      l.Add("         Call WOLK_ConvertDate(" + arr + ", " + Quoted(from_record ? display : "YY-MM-DD") + ", " + arr +
            ", YLZ_date_format, t_date_ok)");
  }
  if (!vb432 && type == "N") {
    l.Add("         Call WOLK_ConvertNum(\"DB_OUT\", " + arr + ", " + arr + ", " +
          Quoted(from_record ? display : limit.mask) + ")");
  } else if (vb432 && (type == "A" || storage == "I") && TrimText(stored) == "1" && display == "#") {
    l.Add("         Call WOLK_ConvCheckBox(\"DB_OUT\", " + arr + ", " + arr + ", \"" +
          (type == "N" ? "Numeric" : "String") + "\")");
  }
  l.Add("         " + arr + " = " + arr + " & \"*|*" + GetSQLType(storage, stored) + "%|%" + TrimText(stored) + "\"");
  return l.Take();
}

std::string EditOBASChkChilds(const Emit& e) {
  e.Trace("EditOBASChkChilds");
  Lines l;
  for (const ChildTabRow& c : e.d.ChildTabIndex) l.Add("    Static stmtInfo" + c.table + "1 As typStmtInfo");
  return l.Take();
}

std::string EditCollStmtHandle(const Emit& e, const std::string& mode) {
  e.Trace("EditCollStmtHandle", "Mode", mode);
  Lines l;
  auto create = [&](const std::string& key) {
    l.Add("    Set pVoStmtHandle = New DBStmtHandle");
    l.Add("    mVcStmtHandleCol.Add Item:=pVoStmtHandle, Key:=\"" + key + "\" & CStr(mViStmtColKey)");
    l.Add("    Set pVoStmtHandle = Nothing");
  };
  auto release = [&](const std::string& key) {
    l.Add("    mVcStmtHandleCol.Remove \"" + key + "\" & CStr(mViStmtColKey)");
  };
  const bool init = mode.size() > 5 && mode.compare(mode.size() - 5, 5, "_INIT") == 0;
  auto handle = [&](const std::string& key) { init ? create(key) : release(key); };
  if (mode == "CHK_CHILD_INIT" || mode == "CHK_CHILD_TERM") {
    for (const ChildTabRow& c : e.d.ChildTabIndex) handle(c.table);
  } else if (mode == "GET_RECORD_INIT" || mode == "GET_RECORD_TERM") {
    for (const RelTabRow& r : e.d.RelTabIndex) handle("Read" + r.table);
  } else if (mode == "SAVE_RECORD_INIT" || mode == "SAVE_RECORD_TERM") {
    for (const RelTabRow& r : e.d.RelTabIndex) {
      if (r.save_flag != "Y") continue;
      handle("Save" + r.table + "1");
      handle("Save" + r.table + "2");
    }
  }
  return l.Take();
}

std::string EditChkDelOk(const Emit& e, const std::string& mode) {
  e.Trace("EditChkDelOk", "Mode", mode);
  if (mode == "CHECK") {
    if (e.vb432()) return "    gVoDictField.ChkDeleteOk \"" + e.main_table() + "\", pVoDMFields, pVbCheckOk";
    if (e.d.DelTestIndex.Empty()) return {};
    return DeletionCondition(e) + "\r\n             t_delete_ok = \"N\"\r\n          End If";
  }
  if (mode == "CHK_CHILD") {
    if (e.d.ChildTabIndex.Empty()) return {};
    if (e.vb432()) return "       Call " + e.prefix() + "c_ChkChild(aViCurrIndx, pVbDeleteOk, aVsMessage)";
    return "             Call ChkChilds(t_curr_indx, t_delete_ok)";
  }
  return {};
}

std::string EditMTABDBProp(const Emit& e, const std::string& mode) {
  e.Trace("EditMTABDBProp", "Mode", mode);
  std::string text;
  bool first = true;
  for (const PropColRow& p : e.d.PropColIndex) {
    const std::string& t = p.table;
    const std::string& c = p.column;
    const std::string prop = t + "_" + c;
    Lines l;
    if (mode == "OLD_INFO") {
      l.Add("'" + t + "|" + c + "|");
    } else if (mode == "DEFINE") {
      l.Add("Private m_" + prop + " As String");
    } else if (mode == "SET_PROP") {
      l.Add("        Case \"" + prop + "\"");
      l.Add("          m_" + prop + " = aVsPropertyArray(2, pViIndx)");
      l.Add("          mVoDBFields.Item(\"" + prop + "\").FormData = m_" + prop);
      l.Add("          Call SetPropertyStatus(\"" + prop + "\", m_" + prop + ")");
    } else if (mode == "GET_PROP") {
      l.Add("        Case \"" + prop + "\"");
      l.Add("          aVsPropertyArray(2, pViIndx) = m_" + prop);
    } else if (mode == "INIT_COLL") {
      std::string source;
      for (const RelTabRow& r : e.d.RelTabIndex) {
        if (r.table != t) continue;
        if (r.unitykey_link >= 1 && r.unitykey_link <= e.d.UnityKeyIndex.Count())
          source = Lower(e.d.UnityKeyIndex[r.unitykey_link][unitykey::SOURCE_TABLE]);
        break;
      }
      l.Add("         mVoDBDictField.GetDictionaryProp \"" + t + "\", \"" + c + "\", pVvDictFieldPropArray()");
      l.Add("        .Add \"" + t + "\", \"" + c + "\", pVvDictFieldPropArray()");
      l.Add("        Call AddPropertyStatus(\"" + t + "\", \"" + c + "\", \"" + source + "\")");
      l.Add("");
    } else if (mode == "GET_LATEST") {
      l.Add("                Case \"" + prop + "\"");
      l.Add("                  mVoDBFields.Item(\"" + prop + "\").LatestReadData = m_" + prop);
    } else if (mode == "SET_DEFVAL") {
      l.Add("                Case \"" + prop + "\"");
      l.Add("                  m_" + prop + " = mVoDBFields.Item(\"" + prop + "\").FormData");
    } else if (mode == "SCAN_OUTPROP") {
      l.Add("        Case \"" + prop + "\"");
      l.Add("          Call SetPropertyStatus(\"" + prop + "\", \"\")");
    } else {
      return {};
    }
    if (!first) text += "\r\n";
    first = false;
    text += l.Take();
  }
  return text;
}

}  // namespace generator::emitters
