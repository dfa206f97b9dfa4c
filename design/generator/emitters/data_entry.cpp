#include "design/generator/emitters/data_entry.h"

#include <algorithm>
#include <vector>

#include "design/common/text_services.h"
#include "design/generator/emitters/emit_scope.h"

namespace generator::emit {

namespace {

// The literal that stands for "no value" in a key field: an empty string, or
// for a date 17 November 1858, 00:00:00 in the field's own format.
std::string EmptyValue(const EmitScope& s, const reader::ScreenField& f) {
  if (s.Col(f.coldef_link, reader::coldef::DATA_TYPE) != "D") return "\"\"";
  std::string base = f.format;
  for (const auto& [symbol, value] : {std::pair{"YYYY", "1858"}, {"YY", "58"}, {"MMM", "Nov"}, {"MM", "11"},
                                      {"DD", "17"}, {"HH", "00"}, {"NN", "00"}, {"SS", "00"}})
    design::WOLK_ReplaceSymbol(base, base, symbol, value);
  return "Format$(" + emitters::Quoted(base) + ", " + emitters::Quoted(f.format) + ")";
}

std::string CheckKey(const EmitScope& s) {
  const std::string form = s.Prefix() + "b_form(t_curr_indx)!";
  int focus = 0;
  int best = 1000;
  std::string terms;
  for (int i = 1; i <= s.d.ScreenFieldIndex.Count(); ++i) {
    const reader::ScreenField& f = s.d.ScreenFieldIndex[i];
    if (f.field_type != "K") continue;
    if (f.visible != "N") {
      const int order = FieldInputOrder(s, i);
      if (order < best) best = order, focus = i;
    }
    if (!terms.empty()) terms += " And ";
    terms += form + f.control_name + " <> " + EmptyValue(s, f);
  }
  std::string out;
  if (focus > 0) out = Indent(7, "Set glob_curr_control = " + form + s.d.ScreenFieldIndex[focus].control_name) + "\r\n";
  // Without key fields there is nothing to test: the condition holds, and the
  // line stays valid Basic.
  return out + Indent(7, "If " + (terms.empty() ? std::string("True") : terms) + " Then");
}

std::string RestoreKey(const EmitScope& s) {
  std::vector<std::string> lines;
  const std::string form = s.Prefix() + "b_form(t_curr_indx)!";
  for (const reader::ScreenField& f : s.d.ScreenFieldIndex) {
    if (f.field_type != "K") continue;
    const std::string saved =
        s.Prefix() + "c_GetVal(\"SAVE\", \"" + f.table + "\", \"" + f.column + "\", t_curr_indx)";
    lines.push_back(Indent(10, "If " + saved + " <> \"\" Then"));
    lines.push_back(Indent(13, form + f.control_name + " = " + saved));
    lines.push_back(Indent(13, "t_ok = " + s.Prefix() + "c_PutVal(\"DATA\", \"" + f.table + "\", \"" + f.column +
                                   "\", t_curr_indx, Cstr(" + form + f.control_name + "))"));
    lines.push_back(Indent(10, "End If"));
  }
  return JoinLines(lines);
}

std::string ClearKey(const EmitScope& s) {
  std::vector<std::string> lines;
  for (const reader::ScreenField& f : s.d.ScreenFieldIndex)
    if (f.field_type == "K")
      lines.push_back(Indent(7, s.Prefix() + "b_form(glob_curr_indx)!" + f.control_name + " = " + EmptyValue(s, f)));
  return JoinLines(lines);
}

std::string Buttons(const EmitScope& s) {
  std::vector<std::string> lines;
  for (int n = 1; n <= 8; ++n) {
    const std::string nr = std::to_string(n);
    int func = 0;
    if (s.d.CmdButtonFlags(n) != "N") func = s.d.GetCmdFuncIndx(nr);
    std::string mode = "UNDEF", constant = "gCiCB_UNDEF";
    if (func > 0) {
      const std::string code = reader::TrimText(s.d.CmdFuncIndex[func].v[reader::cmdfunc::ACTIVATE_CODE]);
      mode = code == "I" ? "INSERT" : code == "U" ? "UPDATE" : "";
      constant = code.empty() ? "gCiCB_ALWAYS" : code == "I" ? "gCiINSERT_MODE" : code == "U" ? "gCiUPDATE_MODE" : "";
    }
    const std::string visible = func > 0 ? "True" : "False";
    if (s.Vb432()) {
      lines.push_back(Indent(4, "mViModeComButton" + nr + " = " + constant));
      lines.push_back(Indent(4, "Me!com_func_" + nr + ".Visible = " + visible));
    } else {
      lines.push_back(Indent(7, s.Prefix() + "b_comm(glob_curr_indx).func_" + nr + "_mode = \"" + mode + "\""));
      lines.push_back(Indent(7, s.Prefix() + "b_form(glob_curr_indx)!com_func_" + nr + ".Visible = " + visible));
    }
  }
  return JoinLines(lines);
}

std::string Tabs(const EmitScope& s) {
  std::vector<std::string> lines;
  for (int n = 1; n <= 8; ++n) {
    const std::string tab = "Me!tab_attributes.Tabs(\"ext" + std::to_string(n) + "_frame\")";
    if (s.d.ExtFormFlags(n) != "N") {
      lines.push_back(Indent(7, tab + ".Caption = mVsExt" + std::to_string(n) + "Caption"));
      lines.push_back(Indent(7, tab + ".ToolTipText = mVsExt" + std::to_string(n) + "TooltipText"));
    } else {
      lines.push_back(Indent(7, "Me!tab_attributes.Tabs.Remove \"ext" + std::to_string(n) + "_frame\""));
    }
  }
  return JoinLines(lines);
}

std::string Delivered(const EmitScope& s) {
  using namespace reader;
  const bool master = s.BuildingBlock() == "M_TAB";
  const bool select = s.BuildingBlock() == "S_TAB";
  if (s.Vb432()) {
    std::vector<std::string> keys;
    for (const CallingModuleRow& caller : s.d.CallingModuleIndex)
      for (const CallerDeliRow& row : s.d.CallerDeliDataIndex) {
        if (row[caller_deli::CALLING_MODULE] != caller.module) continue;
        const std::string key = row[caller_deli::RECEIVING_TABLE] + "_" + row[caller_deli::RECEIVING_COL];
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
      }
    return FieldValueCases(s, keys);
  }
  std::vector<std::string> lines;
  for (const CallingModuleRow& caller : s.d.CallingModuleIndex) {
    const int m = caller.moddef_link;
    auto def = [&](int column) -> std::string {
      return m >= 1 && m <= s.d.ModuleDefIndex.Count() ? s.d.ModuleDefIndex[m][static_cast<size_t>(column)] : "";
    };
    const std::string short_name = Lower(def(moddef::PC_SHORTNAME));
    const std::string block = def(moddef::BUILD_BLOCK);
    std::string labels = "\"" + short_name + "B\"";
    if (block == "M_TAB")
      for (int n = 1; n <= 8; ++n) labels += ", \"" + short_name + std::to_string(n) + "\"";
    lines.push_back(Indent(7, "Case " + labels + "  ' " + block + ", " + BasicComment(def(moddef::DESCRIPTION))));
    for (const CallerDeliRow& row : s.d.CallerDeliDataIndex) {
      if (row[caller_deli::CALLING_MODULE] != caller.module) continue;
      const std::string& table = row[caller_deli::RECEIVING_TABLE];
      const std::string& column = row[caller_deli::RECEIVING_COL];
      auto put = [&](const std::string& target) {
        return Indent(13, "t_ok = " + s.Prefix() + "c_PutVal(\"DATA\", \"" + target + "\", \"" + column +
                              "\", glob_curr_indx, WOLK_GetVal(\"" + table + "\", \"" + column + "\"))");
      };
      lines.push_back(put(master ? table : "tsel"));
      if (select) lines.push_back(put("tse2"));
    }
  }
  return JoinLines(lines);
}

}  // namespace

std::string EditDataEntry(const EmitScope& s, const std::string& mode) {
  s.Trace("EditDataEntry, Mode '" + mode + "'");
  if (mode == "CHK_PKEY") return CheckKey(s);
  if (mode == "RESTORE_PKEY") return RestoreKey(s);
  if (mode == "CLR_PKEY") return ClearKey(s);
  if (mode == "FUNC") return Buttons(s);
  if (mode == "TABS") return Tabs(s);
  if (mode == "DELIVERED") return Delivered(s);
  return "";
}

}  // namespace generator::emit
