#include "design/generator/emitters/form_fields.h"

#include <vector>

namespace generator::emit {

namespace {

struct BoxCase {
  const char* pair;
  bool set;
  const char* box;
};
constexpr BoxCase kBoxCases[] = {{"True/False", true, "True"}, {"True/False", false, "False"}, {"-1/0", true, "-1"},
                                 {"-1/0", false, "0"},          {"1/0", true, "1"},             {"1/0", false, "0"}};

// The database value of a check box's state; empty for a column that is
// neither character nor numeric.
std::string DbValue(const std::string& data_type, bool set) {
  if (data_type == "A") return set ? "Y" : "N";
  if (data_type == "N") return set ? "1" : "0";
  return "";
}

void ReadBlocks(const EmitScope& s, std::string& out, const reader::ScreenField& f, const std::string& buffer,
                const std::string& data_type) {
  const std::string where = "\"" + buffer + "\", \"" + f.table + "\", \"" + f.column + "\", t_calling_indx";
  for (const BoxCase& c : kBoxCases) {
    out += "\r\n" + Indent(13, "If " + s.Prefix() + "c_GetVal(" + where + ") = \"" + DbValue(data_type, c.set) +
                                   "\" And glob_cboxtype = \"" + c.pair + "\" Then");
    out += "\r\n" + Indent(16, "t_ok = " + s.Prefix() + "c_PutVal(" + where + ", \"" + c.box + "\")");
    out += "\r\n" + Indent(13, "End If ");
  }
}

}  // namespace

std::string EditReadToggle(const EmitScope& s) {
  s.Trace("EditReadToggle");
  std::string curr, data;
  for (const reader::ScreenField& f : s.d.ScreenFieldIndex) {
    if (f.control_type != "CBOX") continue;
    const std::string& type = s.Col(f.coldef_link, reader::coldef::DATA_TYPE);
    if (type != "A" && type != "N") continue;
    if (f.table == s.MainTable()) ReadBlocks(s, curr, f, "CURR", type);
    ReadBlocks(s, data, f, "DATA", type);
  }
  if (curr.empty() && data.empty()) return "";
  return Indent(10, "If glob_read_curr = \"Y\" Then") + curr + "\r\n" + Indent(10, "Else") + data + "\r\n" +
         Indent(10, "End If");
}

std::string EditUpdateToggle(const EmitScope& s) {
  s.Trace("EditUpdateToggle");
  std::string out;
  for (const reader::ScreenField& f : s.d.ScreenFieldIndex) {
    if (f.control_type != "CBOX") continue;
    const std::string& type = s.Col(f.coldef_link, reader::coldef::DATA_TYPE);
    if (type != "A" && type != "N") continue;
    const std::string where = "\"DATA\", \"" + f.table + "\", \"" + f.column + "\", p_curr_indx";
    for (const BoxCase& c : kBoxCases) {
      out += "\r\n" + Indent(4, "If Trim$(" + s.Prefix() + "c_GetVal(" + where + ")) = \"" + c.box +
                                    "\" And glob_cboxtype = \"" + c.pair + "\" Then");
      out += "\r\n" + Indent(7, "t_ok = " + s.Prefix() + "c_PutVal(" + where + ", \"" + DbValue(type, c.set) + "\")");
      out += "\r\n" + Indent(4, "End If ");
    }
  }
  return out;
}

namespace {

// The item key of a field in the field collection.
std::string ItemKey(const EmitScope& s, const reader::ScreenField& f) {
  return s.BuildingBlock() == "S_TAB" ? f.control_name : f.table + "_" + f.column;
}

// The fields that a move takes, and the text of each.
template <class Block>
std::string Moves(const EmitScope& s, Block block) {
  std::string out;
  bool first = true;
  for (const reader::ScreenField& f : s.d.ScreenFieldIndex) {
    if (f.visible == "N" || (!s.Vb432() && f.ext_form != "0")) continue;
    if (!first) out += "\r\n";
    out += block(f);
    first = false;
  }
  return out;
}

std::string Item(const std::string& key) { return ".Item(\"" + key + "\")"; }

}  // namespace

std::string EditMoveToForm(const EmitScope& s) {
  s.Trace("EditMoveToForm");
  return Moves(s, [&](const reader::ScreenField& f) -> std::string {
    const std::string& c = f.control_name;
    if (!s.Vb432())
      return Indent(4, s.Prefix() + "b_form(p_curr_indx)!" + c + " = " + s.Prefix() + "c_GetVal(\"DATA\", \"" +
                           f.table + "\", \"" + f.column + "\", p_curr_indx)");
    const std::string item = Item(ItemKey(s, f));
    if (f.control_type == "CBOX")
      return JoinLines({Indent(9, "If " + item + ".FormData = \"True\" Then"), Indent(12, "Me!" + c + " = gCvCBOX_TRUE"),
                        Indent(9, "Else"), Indent(12, "Me!" + c + " = gCvCBOX_FALSE"), Indent(9, "End If")});
    if (f.control_type == "OPTB")
      return JoinLines({Indent(9, "pViIndx = 0"), Indent(9, "Do Until Err <> 0"), Indent(12, "On Error Resume Next"),
                        Indent(12, "pVsOptbData = Me!" + c + "(pViIndx).Tag"), Indent(12, "If Err <> 0 Then"),
                        Indent(15, "On Error GoTo MoveToForm_EH"), Indent(15, "Exit Do"), Indent(12, "End If"),
                        Indent(12, "On Error GoTo MoveToForm_EH"),
                        Indent(12, "If UCase$(pVsOptbData) = UCase$(" + item + ".FormData) Then"),
                        Indent(15, "Me!" + c + "(pViIndx) = True"), Indent(15, "Exit Do"), Indent(12, "Else"),
                        Indent(15, "Me!" + c + "(pViIndx) = False"), Indent(12, "End If"),
                        Indent(12, "pViIndx = pViIndx + 1"), Indent(9, "Loop")}) +
             "\r\n";
    if (f.data_type == "N")
      return JoinLines({Indent(9, "pVsUseFormat = " + item + ".Format"),
                        Indent(9, "If Trim$(" + item + ".NamedCPFormat) <> \"\" Then pVsUseFormat = " + item + ".NamedCPFormat"),
                        Indent(9, "Call WOLK_ConvertNum(gVsDecimalSep, \"DB_IN\", " + item + ".FormData, pVsTmpData, pVsUseFormat)"),
                        Indent(9, "Me!" + c + " = pVsTmpData")});
    if (f.data_type == "D")
      return JoinLines({Indent(9, "If UCase$(" + item + ".FormData) = \"TODAY\" Then " + item +
                                      ".FormData = Format$(Now, gCsInternalDateFormat)"),
                        Indent(9, "Call WOLK_ConvertDate(" + item + ".FormData, gCsInternalDateFormat, pVsTmpData, " + item +
                                      ".Format, pVsDateOk)"),
                        Indent(9, "Me!" + c + " = pVsTmpData")});
    return Indent(9, "Me!" + c + " = CStr(" + item + ".FormData)");
  });
}

std::string EditMoveFromForm(const EmitScope& s) {
  s.Trace("EditMoveFromForm");
  return Moves(s, [&](const reader::ScreenField& f) -> std::string {
    const std::string& c = f.control_name;
    if (!s.Vb432())
      return Indent(4, "t_ok = " + s.Prefix() + "c_PutVal(\"DATA\", \"" + f.table + "\", \"" + f.column +
                           "\", p_curr_indx, Cstr(" + s.Prefix() + "b_form(p_curr_indx)!" + c + "))");
    const std::string item = Item(ItemKey(s, f));
    if (f.control_type == "CBOX")
      return JoinLines({Indent(9, "If Me!" + c + " = gCvCBOX_TRUE Then"), Indent(12, item + ".FormData = \"True\""),
                        Indent(9, "Else"), Indent(12, item + ".FormData = \"False\""), Indent(9, "End If")});
    if (f.control_type == "OPTB")
      return JoinLines({Indent(9, "pViIndx = 0"), Indent(9, "Do Until Err <> 0"), Indent(12, "On Error Resume Next"),
                        Indent(12, "pVbCheckOptb = Me!" + c + "(pViIndx)"), Indent(12, "If Err <> 0 Then"),
                        Indent(15, "On Error GoTo MoveFromForm_EH"), Indent(15, "Exit Do"), Indent(12, "End If"),
                        Indent(12, "On Error GoTo MoveFromForm_EH"), Indent(12, "If pVbCheckOptb = True Then"),
                        Indent(15, item + ".FormData = CStr(Me!" + c + "(pViIndx).Tag)"), Indent(15, "Exit Do"),
                        Indent(12, "End If"), Indent(12, "pViIndx = pViIndx + 1"), Indent(9, "Loop")}) +
             "\r\n";
    if (f.data_type == "N")
      return JoinLines({Indent(9, "Call WOLK_ConvertNum(gVsDecimalSep, \"POSTFIELD\", CStr(Me!" + c + "), pVsTmpData, " +
                                      item + ".Format)"),
                        Indent(9, "Call WOLK_ConvertNum(gVsDecimalSep, \"DB_OUT\", pVsTmpData, pVsTmpData, " + item + ".Format)"),
                        Indent(9, item + ".FormData = pVsTmpData")});
    if (f.data_type == "D")
      return JoinLines({Indent(9, "Call WOLK_ConvertDate(CStr(Me!" + c + "), " + item +
                                      ".Format, pVsTmpData, gCsInternalDateFormat, pVsDateOk)"),
                        Indent(9, item + ".FormData = pVsTmpData")});
    return Indent(9, item + ".FormData = CStr(Me!" + c + ")");
  });
}

namespace {

// The focus block of a field for the VB432 forms.
std::string FocusBlock(const EmitScope& s, const std::string& condition, int field) {
  const reader::ScreenField& f = s.d.ScreenFieldIndex[field];
  const std::string& c = f.control_name;
  std::vector<std::string> lines{Indent(7, condition)};
  if (f.control_type == "OPTB") {
    for (const std::string& l :
         {Indent(10, "pViIndx = 0"), Indent(10, "Do Until Err <> 0"), Indent(13, "On Error Resume Next"),
          Indent(13, "pVbCheckOptb = Me!" + c + "(pViIndx)"), Indent(13, "If Err <> 0 Then"),
          Indent(16, "Me!" + c + "(0).SetFocus"), Indent(16, "On Error GoTo EditAttributes_EH"), Indent(16, "Exit Do"),
          Indent(13, "End If"), Indent(13, "On Error GoTo EditAttributes_EH"), Indent(13, "If pVbCheckOptb = True Then"),
          Indent(16, "Me!" + c + "(pViIndx).SetFocus"), Indent(16, "Exit Do"), Indent(13, "End If"),
          Indent(13, "pViIndx = pViIndx + 1"), Indent(10, "Loop")})
      lines.push_back(l);
  } else {
    lines.push_back(Indent(10, "Me!" + c + ".SetFocus"));
  }
  lines.push_back(Indent(7, "End If"));
  return JoinLines(lines);
}

std::string SetFocus(const EmitScope& s) {
  // The insert and update fields of each panel: the lowest input order below
  // 1000, the earlier field on a tie.
  int insert[9] = {}, update[9] = {};
  int best_insert[9], best_update[9];
  for (int p = 0; p < 9; ++p) best_insert[p] = best_update[p] = 1000;
  for (int i = 1; i <= s.d.ScreenFieldIndex.Count(); ++i) {
    const reader::ScreenField& f = s.d.ScreenFieldIndex[i];
    if (f.visible == "N" || f.field_type != "I") continue;
    const int panel = f.ext_form.size() == 1 && f.ext_form[0] >= '0' && f.ext_form[0] <= '8' ? f.ext_form[0] - '0' : -1;
    if (panel < 0 || (panel > 0 && !s.Vb432())) continue;
    const int order = FieldInputOrder(s, i);
    if (order < best_insert[panel]) best_insert[panel] = order, insert[panel] = i;
    if (s.Col(f.coldef_link, reader::coldef::MODIFY_CODE) == "Y" && order < best_update[panel])
      best_update[panel] = order, update[panel] = i;
  }
  if (!s.Vb432()) {
    auto block = [&](const std::string& mode, int field) {
      return JoinLines({Indent(7, "If " + s.Prefix() + "b_comm(p_curr_indx).edit_mode = \"" + mode + "\" Then"),
                        Indent(10, s.Prefix() + "b_form(p_curr_indx)!" + s.d.ScreenFieldIndex[field].control_name + ".SetFocus"),
                        Indent(7, "End If")});
    };
    std::string out;
    if (insert[0]) out = block("INSERT", insert[0]);
    if (update[0]) out += "\r\n" + block("UPDATE", update[0]);
    return out;
  }
  std::string out;
  for (int p = 0; p <= 8; ++p) {
    const std::string frame = p == 0 ? "attr_frame" : "ext" + std::to_string(p) + "_frame";
    if (insert[p]) {
      if (p > 0) out += "\r\n";
      out += FocusBlock(s, "If Me!" + frame + ".Visible = True And mViEditMode = gCiINSERT_MODE Then", insert[p]);
    }
    if (update[p])
      out += "\r\n" + FocusBlock(s, "If Me!" + frame + ".Visible = True And mViEditMode = gCiUPDATE_MODE Then", update[p]);
  }
  return out;
}

}  // namespace

std::string EditFldPos(const EmitScope& s, const std::string& mode) {
  s.Trace("EditFldPos, Mode '" + mode + "'");
  std::vector<std::string> lines;
  if (mode == "VALID") {
    for (const reader::ScreenField& f : s.d.ScreenFieldIndex)
      if (f.field_type == "I" && (f.check_kind == "IF" || f.check_kind == "LOV") && f.control_type != "CBOX")
        lines.push_back(Indent(7, "t_ok = " + s.Prefix() + "c_PutVal(\"VALID\", \"" + f.table + "\", \"" + f.column +
                                      "\", p_curr_indx, \"N\")"));
    return JoinLines(lines);
  }
  if (mode == "ENABLE") {
    for (const reader::ScreenField& f : s.d.ScreenFieldIndex) {
      if (f.visible == "N" || f.field_type != "I" || s.Col(f.coldef_link, reader::coldef::MODIFY_CODE) != "N") continue;
      if (s.Vb432()) {
        lines.push_back(Indent(7, "Me!" + std::string(f.control_type == "OPTB" ? "frame_" : "") + f.control_name +
                                      ".Enabled = False"));
      } else if (f.ext_form == "0") {
        lines.push_back(Indent(4, "If " + s.Prefix() + "b_comm(p_curr_indx).edit_mode = \"UPDATE\" Then"));
        lines.push_back(Indent(7, s.Prefix() + "b_form(p_curr_indx)!" + f.control_name + ".Enabled = False"));
        lines.push_back(Indent(4, "End If"));
      }
    }
    return JoinLines(lines);
  }
  if (mode == "SETFOCUS") return SetFocus(s);
  if (mode.size() == 11 && mode.rfind("ENABLE_EXT", 0) == 0 && mode[10] >= '1' && mode[10] <= '8') {
    const std::string button = s.Prefix() + "b_form(p_curr_indx)!com_ext_" + mode.substr(10);
    return JoinLines({Indent(4, button + ".Enabled = True"), Indent(4, button + ".Visible = True")});
  }
  return "";
}

namespace {

std::string Prop(const std::string& property, const std::string& value) {
  return Indent(9, "pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item(\"" + property + "\")) = " + value);
}
std::string GetProps(const std::string& table, const std::string& column) {
  return Indent(9, "gVoDictField.GetDictionaryProp \"" + table + "\", \"" + column + "\", pVvDictFieldPropArray()");
}
std::string AddLine(const std::string& table, const std::string& column) {
  return Indent(9, ".Add \"" + table + "\", \"" + column + "\", pVvDictFieldPropArray(), pVvDMFieldPropArray()");
}
const std::string kSetDef = Indent(9, "Call WOLK_InitDMPropArray(pVvDMFieldPropArray(), pVcDMFieldPropIndex, \"SetDef\")");

// The ControlType line of a control type; an empty line for a field whose
// column has no definition (no control type), none for a text box.
void ControlTypeLine(std::vector<std::string>& lines, const std::string& control_type) {
  if (control_type == "COMB") lines.push_back(Prop("ControlType", "\"ComboBox\""));
  else if (control_type == "CBOX") lines.push_back(Prop("ControlType", "\"CheckBox\""));
  else if (control_type == "MASK") lines.push_back(Prop("ControlType", "\"MaskedEdit\""));
  else if (control_type == "OPTB") lines.push_back(Prop("ControlType", "\"OptionButton\""));
  else if (control_type != "TBOX") lines.push_back("");
}

}  // namespace

std::string EditFieldColAdd(const EmitScope& s, const std::string& mode) {
  s.Trace("EditFieldColAdd, Mode '" + mode + "'");
  std::vector<std::string> blocks;
  if (mode == "FIELD") {
    for (const reader::PropColRow& p : s.d.PropColIndex) {
      std::vector<std::string> lines{GetProps(p.table, p.column)};
      if (p.table != s.MainTable()) lines.push_back(Prop("BtableColumn", "False"));
      int found = 0;
      for (int i = 1; i <= s.d.ScreenFieldIndex.Count() && found == 0; ++i)
        if (s.d.ScreenFieldIndex[i].table == p.table && s.d.ScreenFieldIndex[i].column == p.column) found = i;
      if (found > 0) {
        const reader::ScreenField& f = s.d.ScreenFieldIndex[found];
        if (f.field_type == "K") lines.push_back(Prop("FieldType", "\"Pkey\""));
        if (f.field_type == "V") lines.push_back(Prop("FieldType", "\"Display\""));
        if (f.visible != "Y") {
          lines.push_back(Prop("Visible", "False"));
          if (f.field_type == "K") lines.push_back(Prop("ManualValue", "True"));
          if (reader::Upper(f.table.substr(0, 5)) == "TLOC_") lines.push_back(Prop("ManualValue", "True"));
        }
        ControlTypeLine(lines, f.control_type);
        const int row = f.screen_row_link;
        for (int k = 1; k <= 8; ++k)
          if (row >= 1 && row <= s.d.FldPanIndex.Count() &&
              s.d.FldPanIndex[row][static_cast<size_t>(reader::fldpan::PROG_FUNC_1 + k - 1)] == "Y")
            lines.push_back(Prop("ActComButton" + std::to_string(k), "True"));
        if (!(f.ext_form == "0" && f.field_type == "K"))
          lines.push_back(Prop("TabKey", f.ext_form == "0" ? "\"attr_frame\"" : "\"ext" + f.ext_form + "_frame\""));
      } else {
        lines.push_back(Prop("FieldType", "\"Reference\""));
        lines.push_back(Prop("Visible", "False"));
        lines.push_back(Prop("ControlType", "\"NONE\""));
      }
      lines.push_back(AddLine(p.table, p.column));
      lines.push_back(kSetDef);
      blocks.push_back(JoinLines(lines));
    }
  } else if (mode == "SEL_FIELD") {
    for (const reader::ScreenField& f : s.d.ScreenFieldIndex) {
      if (f.table != "tsel") continue;
      const int sel = f.select_link;
      const std::string table =
          sel >= 1 && sel <= s.d.SelectIndex.Count() ? reader::Lower(s.d.SelectIndex[sel].v[reader::selcrit::TABLE_NAME]) : "";
      std::vector<std::string> lines{GetProps(table, f.column)};
      if (table != s.MainTable()) lines.push_back(Prop("BtableColumn", "False"));
      ControlTypeLine(lines, f.control_type);
      lines.push_back(AddLine("F_" + table, f.column));
      lines.push_back(AddLine("T_" + table, f.column));
      lines.push_back(kSetDef);
      blocks.push_back(JoinLines(lines));
    }
  } else if (mode == "GRID_FIELD") {
    for (const reader::GridColRow& g : s.d.GridColIndex) {
      std::vector<std::string> lines{GetProps(g.table, g.column)};
      if (g.table != s.MainTable()) lines.push_back(Prop("BtableColumn", "False"));
      if (g.field_type != "I") lines.push_back(Prop("FieldType", "\"Display\""));
      lines.push_back(AddLine(g.table, g.column));
      lines.push_back(kSetDef);
      blocks.push_back(JoinLines(lines));
    }
  }
  std::string out;
  for (const std::string& b : blocks) out += (out.empty() ? "" : "\r\n\r\n") + b;
  return out;
}

}  // namespace generator::emit
