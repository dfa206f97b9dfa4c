// Function keys, popup menus, the extended forms and tabs, and the field that
// gets the focus.
#include "design/generator/emitters/emit_scope.h"
#include "design/generator/emitters/emitters.h"
#include "design/generator/engine/insert_dispatch.h"

namespace generator::emitters {

using namespace reader;

namespace {

// The command-function row of button n (its trimmed number), or null.
const CmdFuncRow* ButtonRow(const Emit& e, int n) {
  for (const CmdFuncRow& r : e.d.CmdFuncIndex)
    if (TrimText(r.v[cmdfunc::PROG_FUNC_NR]) == std::to_string(n)) return &r;
  return nullptr;
}

// The first fields of a panel: the visible input field with the smallest
// input order below 1000 (the earlier one on a tie), and the same among the
// fields whose column may be changed in update mode. 0 for none.
struct FirstFields {
  int insert = 0;
  int update = 0;
};

FirstFields FirstFieldOf(const Emit& e, const std::string& panel, bool trimmed) {
  FirstFields first;
  int insert_bound = 1000, update_bound = 1000;
  for (int i = 1; i <= e.d.ScreenFieldIndex.Count(); ++i) {
    const ScreenField& f = e.d.ScreenFieldIndex[i];
    const bool on_panel = trimmed ? TrimText(f.ext_form) == TrimText(panel) : f.ext_form == panel;
    if (f.visible == "N" || !on_panel || f.field_type != "I") continue;
    const int order = emit::FieldInputOrder(e, i);
    if (order < insert_bound) insert_bound = order, first.insert = i;
    if (e.ColDef(f.coldef_link, coldef::MODIFY_CODE) == "Y" && order < update_bound)
      update_bound = order, first.update = i;
  }
  return first;
}

// The lines that focus an option-button group: the button whose value is
// True, or the first one. `indent` stands before the outer lines; `handler`
// is the error label of the procedure around them.
void OptionGroupFocus(Lines& l, const std::string& indent, const std::string& control, const std::string& handler) {
  const std::string i1 = indent, i2 = indent + "   ", i3 = indent + "      ";
  l.Add(i1 + "pViIndx = 0");
  l.Add(i1 + "Do Until Err <> 0");
  l.Add(i2 + "On Error Resume Next");
  l.Add(i2 + "pVbCheckOptb = Me!" + control + "(pViIndx)");
  l.Add(i2 + "If Err <> 0 Then");
  l.Add(i3 + "Me!" + control + "(0).SetFocus");
  l.Add(i3 + "On Error GoTo " + handler);
  l.Add(i3 + "Exit Do");
  l.Add(i2 + "End If");
  l.Add(i2 + "On Error GoTo " + handler);
  l.Add(i2 + "If pVbCheckOptb = True Then");
  l.Add(i3 + "Me!" + control + "(pViIndx).SetFocus");
  l.Add(i3 + "Exit Do");
  l.Add(i2 + "End If");
  l.Add(i2 + "pViIndx = pViIndx + 1");
  l.Add(i1 + "Loop");
}

}  // namespace

std::string EditFnkeyMode(const Emit& e, const std::string& mode) {
  e.Trace("EditFnkeyMode", "Mode", mode);
  const int n = FormDigit(mode, "EXT");
  return "         t_curr_indx = " + e.prefix() + (n ? std::to_string(n) : "") + "_comm(p_curr_indx).calling_module_indx";
}

std::string EditFnkeyCall(const Emit& e, const std::string& mode) {
  e.Trace("EditFnkeyCall", "Mode", mode);
  const std::string& p = e.prefix();
  if (int n = FormDigit(mode, "EXT")) {
    const std::string f = p + std::to_string(n);
    Lines l;
    l.Add("         t_calling_module = \"" + f + "\"");
    l.Add("         t_calling_indx = " + f + "_comm(p_curr_indx).calling_module_indx");
    l.Add("         t_curr_indx = t_calling_indx");
    l.Add("         Call " + p + "c_FromFormE" + std::to_string(n) + "(p_curr_indx, t_calling_indx)");
    l.Add("         t_curr_caption = " + f + "_form(p_curr_indx).Caption");
    l.Add("         Set t_curr_form = " + f + "_form(p_curr_indx)");
    return l.Take();
  }
  const int n = FormDigit(mode, "FUNC_");
  const CmdFuncRow* row = n ? ButtonRow(e, n) : nullptr;
  if (row == nullptr) return {};
  // A button whose module was not read has no module to call: no call is
  // written rather than a call of a procedure that does not exist.
  const std::string module = Lower(ModDef(e.d, row->moddef_link, moddef::PC_SHORTNAME));
  if (module.empty()) return {};
  Lines l;
  if (!e.vb432()) {
    l.Add("            Call " + p + "c_SendData(\"" + module + "B\", p_curr_indx, t_calling_module, p_curr_indx)");
    l.Add("            Call " + module + "c_Act(t_calling_module, p_curr_indx, t_curr_caption, t_curr_form)");
  } else {
    l.Add("            Call " + p + "c_SendData(pViCurrIndx, \"" + module + "B\")");
    l.Add("            Call " + module +
          "B.Activate(pVsCurrModule, pViCurrIndx, pVsCurrCaption, pViCurrLeft, pViCurrTop)");
  }
  return l.Take();
}

std::string EditDispPopupMenu(const Emit& e, const std::string& mode, int form) {
  e.Trace("EditDispPopupMenu, Mode '" + mode + "', Form '" + TraceNumber(form) + "'");
  if (int n = FormDigit(mode, "EXT")) {
    const std::string item = "       glob_top_module.mtab_popup_com_ext_" + std::to_string(n);
    Lines l;
    l.Add(item + ".Enabled = True");
    l.Add(item + ".Visible = True");
    l.Add(item + ".Caption = " + Quoted(e.d.ExtFormCaptions[static_cast<size_t>(n - 1)].description));
    return l.Take();
  }
  const int n = FormDigit(mode, "FUNC_");
  const CmdFuncRow* row = n ? ButtonRow(e, n) : nullptr;
  if (row == nullptr) return {};
  return std::string("       glob_top_module.") + (form == 0 ? "mtab_popup_com_func_" : "mtab_ext_popup_com_func_") +
         std::to_string(n) + ".Caption = " + Quoted(row->v[cmdfunc::FUNCTION_TEXT]);
}

std::string EditGotoExtForm(const Emit& e, const std::string& mode) {
  e.Trace("EditGotoExtForm", "Mode", mode);
  const int n = FormDigit(mode, "EXT");
  if (n == 0) return {};
  return "         Call " + e.prefix() + "c_ActE" + std::to_string(n) + "(p_curr_indx, t_curr_caption, " + e.prefix() +
         "b_form(p_curr_indx))";
}

std::string EditTabClick(const Emit& e, const std::string& mode) {
  e.Trace("EditTabClick", "Mode", mode);
  std::string panel;
  if (mode == "MAIN")
    panel = "0";
  else if (int n = FormDigit(mode, "EXT"))
    panel = std::to_string(n);
  else
    return {};
  const FirstFields first = FirstFieldOf(e, panel, false);
  Lines l;
  auto block = [&](int field, const char* edit_mode) {
    const ScreenField& f = e.d.ScreenFieldIndex[field];
    l.Add(std::string("         If mViEditMode = ") + edit_mode + " Then");
    if (f.control_type == "OPTB")
      OptionGroupFocus(l, "            ", f.control_name, "tab_attributes_Click_EH");
    else
      l.Add("            Me!" + f.control_name + ".SetFocus");
    l.Add("         End If");
  };
  if (first.insert) block(first.insert, "gCiINSERT_MODE");
  if (first.update) block(first.update, "gCiUPDATE_MODE");
  return l.Take();
}

std::string EditLoadNewForm(const Emit& e, int form) {
  e.Trace("EditLoadNewForm", "Form", TraceNumber(form));
  if (form == 0) return {};
  const FirstFields first = FirstFieldOf(e, std::to_string(form), true);
  const std::string& p = e.prefix();
  Lines l;
  auto block = [&](int field, const char* edit_mode) {
    const ScreenField& f = e.d.ScreenFieldIndex[field];
    const std::string m = TrimText(f.ext_form);
    l.Add("    If " + p + "b_comm(glob_calling_indx).edit_mode = \"" + edit_mode + "\" Then");
    l.Add("       Set " + p + m + "_curr_cntrl(glob_curr_indx) = " + p + m + "_form(glob_curr_indx)!" + f.control_name);
    l.Add("       " + p + m + "_curr_cntrl(glob_curr_indx).Tag = \"" + p + "f_e" + m + "_" + f.control_name + "\"");
    l.Add("    End If");
  };
  if (first.insert) block(first.insert, "INSERT");
  if (first.update) block(first.update, "UPDATE");
  return l.Take();
}

std::string EditKeyPos(const Emit& e, const std::string& mode) {
  e.Trace("EditKeyPos", "Mode", mode);
  const std::string& p = e.prefix();
  Lines l;
  if (mode == "ENABLE") {
    for (const ScreenField& f : e.d.ScreenFieldIndex) {
      if (f.visible == "N" || f.field_type != "I") continue;
      if (!e.vb432()) {
        if (f.ext_form == "0" && e.ColDef(f.coldef_link, coldef::MODIFY_CODE) == "N")
          l.Add("    " + p + "b_form(p_curr_indx)!" + f.control_name + ".Enabled = True");
      } else {
        l.Add("       Me!" + std::string(f.control_type == "OPTB" ? "frame_" : "") + f.control_name + ".Enabled = True");
      }
    }
    return l.Take();
  }
  if (mode == "SETFOCUS") {
    int key = 0, bound = 1000;
    for (int i = 1; i <= e.d.ScreenFieldIndex.Count(); ++i) {
      const ScreenField& f = e.d.ScreenFieldIndex[i];
      if (f.visible == "N" || f.field_type != "K") continue;
      const int order = emit::FieldInputOrder(e, i);
      if (order < bound) bound = order, key = i;
    }
    if (key == 0) return {};
    const ScreenField& f = e.d.ScreenFieldIndex[key];
    if (!e.vb432()) return "    " + p + "b_form(p_curr_indx)!" + f.control_name + ".SetFocus";
    if (f.control_type != "OPTB") return "       Me!" + f.control_name + ".SetFocus";
    OptionGroupFocus(l, "       ", f.control_name, "KeyPos_EH");
    return l.Take() + "\r\n";
  }
  if (int n = FormDigit(mode, "ENABLE_EXT")) {
    const std::string button = "    " + p + "b_form(p_curr_indx)!com_ext_" + std::to_string(n);
    l.Add(button + ".Enabled = False");
    l.Add(button + ".Visible = True");
  }
  return l.Take();
}

}  // namespace generator::emitters
