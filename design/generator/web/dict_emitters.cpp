// The generated text of the dictionary field class: the old-info TABLES
// lines, the table dispatch of the public routines, the lists of values,
// the common texts, the property and language-text blocks of each table,
// the procedures of new tables, and the insert handler that places them.
#include "design/common/text_services.h"
#include "design/generator/emitters/emit_support.h"
#include "design/generator/engine/text_utils.h"
#include "design/generator/reader/field_format.h"
#include "design/generator/web/dict_emit_support.h"
#include "design/generator/web/named_format.h"

namespace generator::web {

namespace {

// The Case block of one column of the property procedure.
std::vector<std::string> PropBlock(const DictEmitScope& s, int c) {
  const reader::ColDefRow& col = s.d.ColDefIndex[c];
  std::vector<std::string> l{"    Case " + Quoted(col[coldef::COLUMN_NAME])};
  const std::string type = Flag(col[coldef::DATA_TYPE]);
  std::string format, named;
  if (type != "A") {
    named = GetNamedFormat(s.d, c);
    format = !named.empty() && type == "D" ? named : reader::GetFieldFormat(s.d, c);
  }
  if (TrimText(col[coldef::KEY_PART_1]) != "0") l.push_back("      mVsPkeyNumber = " + Quoted(col[coldef::KEY_PART_1]));
  if (type != "A") l.push_back(std::string("      mVsDataType = ") + (type == "N" ? "\"Numeric\"" : "\"Date\""));
  if (!format.empty()) l.push_back("      mVsFormat = " + Quoted(format));
  if (!named.empty()) l.push_back("      mVsNamedCPFormat = " + Quoted(named));
  if (Flag(col[coldef::UPCASE]) == "Y") l.push_back("      mVbUppercased = True");
  if (Flag(col[coldef::NEG_POS]) == "N") l.push_back("      mVbNegativeValue = True");
  if (Flag(col[coldef::JUSTIFICATION]) == "R") l.push_back("      mVsJustification = \"Right\"");
  const std::string def = TrimText(col[coldef::DEF_VALUE]);
  if (!def.empty() && def[0] != '@') l.push_back("      mVsDefaultValue = " + Quoted(col[coldef::DEF_VALUE]));
  if (Flag(col[coldef::MODIFY_CODE]) == "N") l.push_back("      mVbChangeable = False");
  const bool checked = Flag(col[coldef::LOV_CODE]) != "N" || Flag(col[coldef::EXISTING_RECORD]) == "Y" ||
                       !TrimText(col[coldef::VALIDATION]).empty();
  if (checked) {
    l.push_back("      mVbValidationRule = True");
    if (!TrimText(col[coldef::LOV_TABLE_NAME]).empty())
      l.push_back("      mVsListOfValTable = " + Quoted(Lower(col[coldef::LOV_TABLE_NAME])));
    if (!TrimText(col[coldef::TARGET_TABLE]).empty())
      l.push_back("      mVsChkRelatedTable = " + Quoted(Lower(col[coldef::TARGET_TABLE])));
  }
  return l;
}

// The text lines of one column of the language-text procedure.
std::vector<std::string> LangLines(const DictEmitScope& s, int c) {
  const reader::ColDefRow& col = s.d.ColDefIndex[c];
  const std::string key = col[coldef::TABLE_NAME] + "_" + col[coldef::COLUMN_NAME];
  std::vector<std::string> l;
  auto add = [&](int value, const std::string& prefix) {
    if (TrimText(col[static_cast<std::size_t>(value)]).empty()) return;
    l.push_back("    mVcUserLangTexts.Add Item:=" + Quoted(col[static_cast<std::size_t>(value)]) +
                ", Key:=" + Quoted(prefix + key));
  };
  add(coldef::ERROR_MESSAGE, "\\ERROR\\");
  for (int n = 1; n <= 7; ++n) add(coldef::HANDBOOK_TEXT_1 + n - 1, "\\HELP" + std::to_string(n) + "\\");
  add(coldef::COMMENT_TEXT, "\\HELPT\\");
  return l;
}

}  // namespace

std::string EditDictObjTables(const DictEmitScope& s, const std::string& mode) {
  Trace(s, "EditDictObjTables, Mode '" + mode + "'");
  Lines l;
  for (int t = 1; t <= s.d.TabDefIndex.Count(); ++t) {
    const std::string& name = TableName(s, t);
    if (mode == "OLD_INFO") {
      l.Add("'" + name + "|");
    } else if (mode == "PROP_TABLES") {
      l.Add("    Case " + Quoted(name));
      if (Flag(s.d.TabDefIndex[t].v[reader::tabdef::TABLE_TYPE]) == "L") l.Add("      mVbDBColumn = False");
      l.Add("      Call Prop_" + name + "(ColumnName)");
    } else if (mode == "VALID_TABLES") {
      l.Add("    Case " + Quoted(name));
      l.Add("      Call Valid_" + name + "(ColumnName, FieldCol, CheckOk)");
    } else if (mode == "LANG_TABLES") {
      l.Add("    Call LangTexts_" + name);
    }
  }
  return l.Take();
}

std::string EditDictObjLOV(const DictEmitScope& s) {
  Trace(s, "EditDictObjLOV");
  Lines l;
  std::string open;
  bool any = false;
  auto close = [&] {
    l.Add("    mVcListOfValueTables.Add Item:=pVcListOfValues, Key:=" + Quoted(open));
    l.Add("    Set pVcListOfValues = Nothing");
  };
  for (const reader::LovRow& row : s.d.LovIndex) {
    const std::string& list = row[reader::lov::LOV_TABLE_NAME];
    if (!any || list != open) {
      if (any) close();
      l.Add("    Set pVcListOfValues = New Collection");
      open = list;
      any = true;
    }
    l.Add("    pVcListOfValues.Add Item:=" + Quoted(row[reader::lov::LOV_CODE]) +
          ", Key:=" + Quoted(row[reader::lov::LOV_CODE]));
  }
  if (any) close();
  return l.Take();
}

std::string EditDictComTexts(const DictEmitScope& s) {
  Trace(s, "EditDictComTexts");
  Lines l;
  for (const reader::CommonText& c : s.d.CommonTextList) {
    std::string line = "    mVcUserLangTexts.Add Item:=" + Quoted(c.text);
    if (c.key == "InvalidInternalDate") line += " & gCsInternalDateFormat & \"'.\"";
    l.Add(line + ", Key:=" + Quoted("\\" + c.key));
  }
  return l.Take();
}

std::string EditDictObjPropTab(const DictEmitScope& s, int t, OutputFile& out, std::string& message) {
  Trace(s, "EditDictObjPropTab, Index '" + Position(t) + "'");
  message.clear();
  return GatherBlocks(
      s, t, out, message, true, [&](int c) { return PropBlock(s, c); },
      [](const std::vector<std::string>& l) { return l.size() > 1; });
}

std::string EditDictObjLangTab(const DictEmitScope& s, int t, OutputFile& out, std::string& message) {
  Trace(s, "EditDictObjLangTab, Index '" + Position(t) + "'");
  message.clear();
  return GatherBlocks(
      s, t, out, message, false, [&](int c) { return LangLines(s, c); },
      [](const std::vector<std::string>& l) { return !l.empty(); });
}

void EditDictObjInsertProc(const DictEmitScope& s, OutputFile& out, const std::string& file_name,
                           std::string& message) {
  const std::string entry = "EditDictObjInsertProc, File '" + file_name + "'";
  Trace(s, entry);
  const std::string failed = "Error during write to file " + file_name;
  using Emitter = std::string (*)(const DictEmitScope&, int, OutputFile&, std::string&);
  struct Proc {
    const std::string DictObjectState::*text;
    const char* block;
    Emitter emit;
  };
  static const Proc kProcs[] = {{&DictObjectState::LangTextsTemplate, "Zuser_lang_", &EditDictObjLangTab},
                                {&DictObjectState::PropTemplate, "Zdict_prop_", &EditDictObjPropTab},
                                {&DictObjectState::ValidTemplate, "Zvalidate_", &EditDictObjValidTab}};
  for (int t = 1; t <= s.d.TabDefIndex.Count(); ++t) {
    if (s.d.TabDefIndex[t].new_flag != "Y") continue;
    // The trace starts afresh with this table: the entry alone.
    s.trace = entry;
    const std::string& name = TableName(s, t);
    for (const Proc& p : kProcs) {
      std::string text = design::WOLK_ReplaceSymbol(s.st.*p.text, "Z_TNAME_Z", name);
      const std::string begin = std::string("(* _") + p.block + name + ".._ *)";
      const std::string end = std::string("(* _..") + p.block + name + "_ *)";
      DeleteTextBetween(text, text, begin, end);
      MarkerPieceList cut{{end, ""}};
      std::string rest;
      SplitTextAtMarkers(text, cut, rest);
      if (!out.WriteLine(cut[0].piece)) {
        message = failed;
        return;
      }
      std::string emitted = p.emit(s, t, out, message);
      if (!message.empty()) return;
      if (!out.WriteLine(emitted + "\r\n" + rest)) {
        message = failed;
        return;
      }
    }
  }
}

void AddDictObjectHandler(GeneratorContext& ctx, const reader::DesignIndexes& d, const DictObjectState& st) {
  GeneratorContext* c = &ctx;
  const reader::DesignIndexes* design = &d;
  const DictObjectState* state = &st;
  ctx.handlers["InsertDictObj"] = [c, design, state](int, const std::string& cmd, const std::string&,
                                                      const std::string& p2, const std::string& marker,
                                                      OutputFile& out, const std::string&, std::string&,
                                                      const std::string& path, std::string& error) {
    error.clear();
    c->EmitTrace.clear();
    const DictEmitScope s{*design, *state, c->EmitTrace};
    if (cmd == "INSERT_PROC") {
      EditDictObjInsertProc(s, out, path, error);
      return;
    }
    if (cmd != "INSERT_BEFORE" && cmd != "INSERT_AFTER") return;
    const int table = reader::TextToInt(p2);
    std::string text;
    if (marker == "(* _..ZDECLARATIONS_TABLES_ *)")
      text = EditDictObjTables(s, "OLD_INFO");
    else if (marker == "(* _..Zdict_prop_TABLES_ *)")
      text = EditDictObjTables(s, "PROP_TABLES");
    else if (marker == "(* _..Zvalidate_TABLES_ *)")
      text = EditDictObjTables(s, "VALID_TABLES");
    else if (marker == "(* _..Zlang_texts_TABLES_ *)")
      text = EditDictObjTables(s, "LANG_TABLES");
    else if (marker == "(* _..Zinitialize_LOV_ *)")
      text = EditDictObjLOV(s);
    else if (marker == "(* _..Zchk_del_ok_ *)")
      text = EditDictObjChkDel(s);
    else if (marker == "(* _..Zbasic_lang_common_ *)")
      text = EditDictComTexts(s);
    else if (marker == "(* _..Zuser_lang_TABLE_ *)")
      text = EditDictObjLangTab(s, table, out, error);
    else if (marker == "(* _..Zdict_prop_TABLE_ *)")
      text = EditDictObjPropTab(s, table, out, error);
    else if (marker == "(* _..Zvalidate_TABLE_ *)")
      text = EditDictObjValidTab(s, table, out, error);
    if (!error.empty()) return;
    if (!out.WriteLine(text)) error = "Error during write to file " + path;
  };
}

}  // namespace generator::web
