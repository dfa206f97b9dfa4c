// The script blocks of the layout (mode constants, message texts, record
// set, field properties, tabs, lists of values) and its insert handler.
#include <algorithm>
#include <utility>

#include "design/generator/emitters/emit_support.h"
#include "design/generator/web/web_layout.h"

namespace generator::web {

using reader::ScreenField;
namespace coldef = reader::coldef;
namespace moddef = reader::moddef;

namespace {

void Trace(const WebEmitScope& s, const std::string& line) { s.trace += "\r\n" + line; }

void Join(std::string& text, const std::string& line) {
  if (!text.empty()) text += "\r\n";
  text += line;
}

const std::string& ModDef(const WebEmitScope& s, int column) {
  static const std::string none;
  return s.d.ModuleDefIndex.Empty() ? none : s.d.ModuleDefIndex[1][static_cast<std::size_t>(column)];
}

const std::string& Col(const WebEmitScope& s, const ScreenField& f, int column) {
  static const std::string none;
  if (f.coldef_link < 1 || f.coldef_link > s.d.ColDefIndex.Count()) return none;
  return s.d.ColDefIndex[f.coldef_link][static_cast<std::size_t>(column)];
}

std::string Flag(const std::string& value) { return reader::Upper(reader::TrimText(value)); }

// A design text as a script string literal: its double quotes doubled, so
// that no design text can end the literal early.
std::string Quoted(const std::string& text) { return emitters::Quoted(text); }

// One assignment line per entry whose key has a head, in entry order.
template <class Entries, class KeyOf, class TextOf>
std::string Assignments(const Entries& entries, const std::vector<std::pair<const char*, const char*>>& heads,
                        KeyOf key_of, TextOf text_of) {
  std::string text;
  for (const auto& e : entries)
    for (const auto& [key, head] : heads)
      if (key_of(e) == key) text += "\t" + std::string(head) + Quoted(text_of(e)) + "\r\n";
  return text;
}

}  // namespace

std::string EditDeclareMTABModeWEB(const WebEmitScope& s, const std::string& mode) {
  Trace(s, "EditDeclareMTABModeWEB, Mode '" + mode + "'");
  auto constant = [&](const char* name, int column) {
    return "\tConst " + std::string(name) + " = " + (ModDef(s, column) == "Y" ? "True" : "False");
  };
  if (mode == "INS") return constant("gCbInsertOk", moddef::STORAGE_CODE);
  if (mode == "UPD") return constant("gCbUpdateOk", moddef::MODIFY_CODE);
  if (mode == "DEL") return constant("gCbDeleteOk", moddef::DELETE_CODE);
  return {};
}

std::string EditComTextsWEB(const WebEmitScope& s) {
  Trace(s, "EditComTextsWEB");
  static const std::vector<std::pair<const char*, const char*>> heads = {
      {"SrvConnFailed", "gVsFailedServerConnection = "},  {"DBGetFirstFailed", "gVsFailedFirstRecord = "},
      {"DBGetPrevFailed", "gVsFailedPrevRecord = "},      {"DBGetNextFailed", "gVsFailedNextRecord = "},
      {"DBGetLastFailed", "gVsFailedLastRecord = "},      {"DBUpdateRecFailed", "gVsFailedUpdateRecord = "},
      {"DBInsertRecFailed", "gVsFailedInsertRecord = "},  {"DBDeleteRecFailed", "gVsFailedDeleteRecord = "},
      {"DBGetMatchFailed", "gVsFailedRecordMatch = "},    {"DBGetRelatedFailed", "gVsFailedReadRelated = "},
      {"InvNumericData", "gVsInvalidNumericValue = "},    {"InvNegativeData", "gVsInvalidNegativeValue = "},
      {"InvDateData", "gVsInvalidDateValue = "}};
  return Assignments(
      s.d.CommonTextList, heads, [](const reader::CommonText& t) { return t.key; },
      [](const reader::CommonText& t) { return t.text; });
}

std::string EditInitTextBasic2WEB(const WebEmitScope& s, const std::string& part) {
  Trace(s, "EditInitTextBasic2WEB, Part '" + part + "'");
  static const std::vector<std::pair<const char*, const char*>> heads = {
      {"05", "gVsFailedDeleteOperation = "}, {"06", "gVsFailedSaveOperation = "},
      {"12", "gVsEndOfFile = "},             {"15", "gVsRecordNotFound = "},
      {"19", "gVsDeleteRecordQuery = "},     {"91", "gVsRecordAlreadyUpdated = "},
      {"99", "gVsUnexpectedError = "}};
  return Assignments(
      s.d.ModMessIndex, heads, [](const reader::ModMessRow& m) { return m.mess_nr; },
      [](const reader::ModMessRow& m) { return m.message_text; });
}

std::string EditDefineRecordSet(const WebEmitScope& s) {
  Trace(s, "EditDefineRecordSet");
  std::string text;
  for (const ScreenField& f : s.d.ScreenFieldIndex)
    Join(text, "\tCall PrepareArrayIn(pVsPropArrayIn, " + Quoted(f.table + "_" + f.column) + ", \" \")");
  return text;
}

std::string EditDefineFieldProp(const WebEmitScope& s) {
  Trace(s, "EditDefineFieldProp");
  const std::string main_table = reader::Lower(s.d.job.gVsMainTable);
  std::string text;
  for (const ScreenField& f : s.d.ScreenFieldIndex) {
    const std::string type = Flag(f.field_type), data = Flag(f.data_type);
    const std::string target = reader::TrimText(Col(s, f, coldef::TARGET_TABLE));
    const std::string key_part = reader::TrimText(Col(s, f, coldef::KEY_PART_1));
    const std::string args[] = {
        f.control_name,
        f.table + "_" + f.column,
        data == "N" ? "Numeric" : data == "D" ? "Date" : "String",
        f.named_format,
        Flag(Col(s, f, coldef::UPCASE)) == "Y" ? "True" : "False",
        Flag(Col(s, f, coldef::NEG_POS)) == "N" ? "True" : "False",
        Flag(Col(s, f, coldef::EXISTING_RECORD)) == "Y" && !target.empty()
            ? reader::Lower(Col(s, f, coldef::TARGET_TABLE))
            : "",
        reader::TrimText(Col(s, f, coldef::ERROR_MESSAGE)),
        type == "K" ? "Pkey" : type == "I" ? "Input" : "Display",
        f.table != main_table ? f.table : "",
        f.field_type != "K" ? f.ext_form : "",
        key_part.empty() || key_part == "0" ? "0" : Col(s, f, coldef::KEY_PART_1),
        f.control_type,
        Col(s, f, coldef::DECIMALS)};
    std::string line = "\tCall SetFieldProperty(";
    for (std::size_t i = 0; i < std::size(args); ++i) line += (i == 0 ? "" : ", ") + Quoted(args[i]);
    Join(text, line + ")");
  }
  return text;
}

std::string EditDataEntryWEB(const WebEmitScope& s, const std::string& mode) {
  Trace(s, "EditDataEntryWEB, Mode '" + mode + "'");
  if (mode != "TABS") return {};
  std::string text;
  for (int n = 1; n <= 8; ++n) {
    const std::string tab = "\tTabAttributes.Tabs(\"Tab" + std::to_string(n) + "\")";
    if (s.d.ExtFormFlags(n) != "N")
      Join(text, tab + ".Caption = " + Quoted(s.d.ExtFormCaptions[static_cast<std::size_t>(n - 1)].description));
    else
      Join(text, tab + ".Visible = False");
  }
  return text;
}

std::string EditPrepareLOVWEB(const WebEmitScope& s) {
  Trace(s, "EditPrepareLOVWEB");
  std::string text;
  for (const ScreenField& f : s.d.ScreenFieldIndex) {
    if (f.control_type != "COMB" && f.control_type != "OPTB") continue;
    const std::string list = reader::Lower(Col(s, f, coldef::LOV_TABLE_NAME));
    int k = 0;
    for (const reader::LovRow& r : s.d.LovIndex) {
      if (reader::Lower(r[reader::lov::LOV_TABLE_NAME]) != list) continue;
      ++k;
      Join(text, "\t" + f.control_name + ".AddItem " + Quoted(r[reader::lov::LOV_CODE]));
      if (f.control_type == "OPTB")
        Join(text, "\t" + f.control_name + std::to_string(k) + ".Caption = " + Quoted(r[reader::lov::LOV_DESCR]));
    }
  }
  return text;
}

void InsertLALX(const WebEmitScope& s, const std::string& command, const std::string& marker, OutputFile& out,
                const std::string& path, std::string& message) {
  message.clear();
  s.trace.clear();
  if (command == "INSERT_OBJECTS") return EditMTABALXInsertObj(s, out, path, message);
  if (command == "INSERT_PROC") return EditMTABALXInsertProc(s, out, path, message);
  if (command != "INSERT_BEFORE" && command != "INSERT_AFTER") return;
  using Emitter = std::string (*)(const WebEmitScope&);
  static const std::vector<std::pair<const char*, Emitter>> kBlocks = {
      {"(* _..ZDECLARATIONS_INS_OK_ *)", [](const WebEmitScope& e) { return EditDeclareMTABModeWEB(e, "INS"); }},
      {"(* _..ZDECLARATIONS_UPD_OK_ *)", [](const WebEmitScope& e) { return EditDeclareMTABModeWEB(e, "UPD"); }},
      {"(* _..ZDECLARATIONS_DEL_OK_ *)", [](const WebEmitScope& e) { return EditDeclareMTABModeWEB(e, "DEL"); }},
      {"(* _..Zbasic_lang_common_ *)", &EditComTextsWEB},
      {"(* _..ZInitText_BasicLanguage2_ *)", [](const WebEmitScope& e) { return EditInitTextBasic2WEB(e, "LALX"); }},
      {"(* _..Zdefine_RecordSet_ *)", &EditDefineRecordSet},
      {"(* _..Zdefine_FieldProp_ *)", &EditDefineFieldProp},
      {"(* _..Zprepare_TABS_ *)", [](const WebEmitScope& e) { return EditDataEntryWEB(e, "TABS"); }},
      {"(* _..Zprepare_lov_LOV_ *)", &EditPrepareLOVWEB},
      {"(* _..ZDECLARATIONS_FIELDS_ *)", [](const WebEmitScope& e) { return EditDeclareOldInfoWEB(e, "FIELDS"); }},
      {"(* _..ZDECLARATIONS_EXTFORMS_ *)",
       [](const WebEmitScope& e) { return EditDeclareOldInfoWEB(e, "EXTFORMS"); }}};
  const auto block = std::find_if(kBlocks.begin(), kBlocks.end(), [&](const auto& b) { return marker == b.first; });
  // A marker without an emitter still gets its one line end.
  const std::string text = block == kBlocks.end() ? std::string() : block->second(s);
  if (!out.WriteLine(text)) message = "Error during write to file " + path;
}

}  // namespace generator::web
