// The database module's read-statement pieces, statement handles and delete
// checks, and the properties of the database-entity class.
#include "design/common/number.h"
#include "design/generator/emitters/emitters.h"
#include "design/generator/reader/field_format.h"

namespace generator::emitters {

using namespace reader;

namespace {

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
      // The names come from the test's text: written as literals, so that a
      // quote in them can not end the literal early.
      field = e.prefix() + "c_GetVal(\"DATA\", " + Quoted(table) + ", " + Quoted(column) + ", t_curr_indx)";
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
