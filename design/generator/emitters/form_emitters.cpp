// Form set-up (window id, insert/update/delete constants, calling forms,
// list-of-values combo boxes, related reads on insert) and the data passed
// between connected modules.
#include "design/generator/emitters/emitters.h"

namespace generator::emitters {

using namespace reader;

namespace {

// The Case line of a module's form names, with the extended forms of a
// master-table module for the templates that have them.
std::string CaseLabels(const Emit& e, const std::string& module, const std::string& block) {
  std::string labels = "Case \"" + module + "B\"";
  if (!e.vb432() && block == "M_TAB")
    for (int n = 1; n <= 8; ++n) labels += ", \"" + module + std::to_string(n) + "\"";
  return labels;
}

bool IsConstant(const std::string& table) { return Upper(TrimText(table)) == "WOLK_CONSTANT"; }

// The value handed over from the current module (data exit and send).
std::string VbDataValue(const Emit& e, const std::string& table, const std::string& column) {
  if (e.building_block() == "M_TAB") return "pVoDMFields.Item(\"" + table + "_" + column + "\").FormData";
  return "pVoDMGridFields.Item(\"" + table + "_" + column + "\").RowValue(aViCurrRow)";
}

}  // namespace

std::string EditDeclareWindId(const Emit& e) {
  e.Trace("EditDeclareWindId");
  return "    Const window_id = " + Quoted(ModDef(e.d, 1, moddef::PROGRAM_NAME));
}

std::string EditDeclareMTABMode(const Emit& e, const std::string& mode) {
  e.Trace("EditDeclareMTABMode", "Mode", mode);
  int column;
  std::string name, vb_name;
  if (mode == "INS") {
    column = moddef::STORAGE_CODE, name = "insert_ok", vb_name = "mCbInsertOk";
  } else if (mode == "UPD") {
    column = moddef::MODIFY_CODE, name = "update_ok", vb_name = "mCbUpdateOk";
  } else if (mode == "DEL") {
    column = moddef::DELETE_CODE, name = "delete_ok", vb_name = "mCbDeleteOk";
  } else {
    return {};
  }
  const std::string& value = ModDef(e.d, 1, column);
  if (e.vb432()) return "     Private Const " + vb_name + " As Boolean = " + (value == "Y" ? "True" : "False");
  return "    Const " + name + " = " + Quoted(value);
}

std::string EditShowCallingForm(const Emit& e) {
  e.Trace("EditShowCallingForm");
  Lines l;
  for (const CallingModuleRow& c : e.d.CallingModuleIndex) {
    const std::string caller = Lower(ModDef(e.d, c.moddef_link, moddef::PC_SHORTNAME));
    const std::string& block = ModDef(e.d, c.moddef_link, moddef::BUILD_BLOCK);
    l.Add("    " + CaseLabels(e, caller, block) + "  ' " + block + ", " +
          BasicComment(ModDef(e.d, c.moddef_link, moddef::DESCRIPTION)));
    l.Add("          CallingModule.ZOrder 0");
  }
  return l.Take();
}

std::string EditPrepareLOV(const Emit& e, int form) {
  e.Trace("EditPrepareLOV", "Form", TraceNumber(form));
  Lines l;
  const std::string form_name = form == 0 ? "b" : std::to_string(form);
  bool first_block = true;
  for (const ScreenField& f : e.d.ScreenFieldIndex) {
    if (f.control_type != "COMB" || (!e.vb432() && f.ext_form != std::to_string(form))) continue;
    const std::string lov = Lower(e.ColDef(f.coldef_link, coldef::LOV_TABLE_NAME));
    if (!e.vb432()) {
      for (const LovRow& r : e.d.LovIndex)
        if (r[lov::LOV_TABLE_NAME] == lov)
          l.Add("       " + e.prefix() + form_name + "_form(glob_curr_indx)!" + f.control_name + ".AddItem " +
                Quoted(r[lov::LOV_CODE]));
      continue;
    }
    if (!first_block) l.Add("");
    first_block = false;
    l.Add("    Set pVcListOfValues = New Collection");
    l.Add("    gVoDictField.GetListOfValues " + Quoted(lov) + ", pVcListOfValues");
    l.Add("    For Each pVvListValue In pVcListOfValues");
    l.Add("        Me!" + f.control_name + ".AddItem pVvListValue");
    l.Add("    Next pVvListValue");
    l.Add("    If Me!" + f.control_name + ".ListCount > -1 Then Me!" + f.control_name + ".ListIndex = 0");
    l.Add("    Set pVcListOfValues = Nothing");
  }
  return l.Take();
}

std::string EditInsReadReltab(const Emit& e) {
  e.Trace("EditInsReadReltab");
  Lines l;
  for (const RelTabRow& r : e.d.RelTabIndex)
    l.Add("       Call " + e.prefix() + "c_GetRecord(mViEditMode, gCiREAD_RELATED, pViCurrIndx, \"" + r.table +
          "\", pVsMessage, pViErrCode)");
  return l.Take();
}

std::string EditDataExit(const Emit& e) {
  e.Trace("EditDataExit");
  Lines l;
  const bool vb432 = e.vb432();
  bool first = true;
  for (const CallingModuleRow& c : e.d.CallingModuleIndex) {
    if (!first) l.Add("");
    first = false;
    const std::string caller = Lower(ModDef(e.d, c.moddef_link, moddef::PC_SHORTNAME));
    const std::string& block = ModDef(e.d, c.moddef_link, moddef::BUILD_BLOCK);
    l.Add(std::string(vb432 ? 9 : 4, ' ') + CaseLabels(e, caller, block) + "  ' " + block + ", " +
          BasicComment(ModDef(e.d, c.moddef_link, moddef::DESCRIPTION)));
    if (!vb432) {
      l.Add("          If glob_return_value <> \"N\" Then glob_leave_called_module = \"Y\"");
      l.Add("          generic_data = \"\"");
    }
    for (const CallerRetuRow& r : e.d.CallerRetuDataIndex) {
      if (r[caller_retu::CALLING_MODULE] != c.module) continue;
      const std::string& rtable = r[caller_retu::RECEIVING_TABLE];
      const std::string& rcol = r[caller_retu::RECEIVING_COL];
      const std::string& stable = r[caller_retu::SENDING_TABLE];
      const std::string& scol = r[caller_retu::SENDING_COLUMN];
      const bool constant = IsConstant(stable);
      if (!vb432) {
        const std::string value =
            constant ? Quoted(r[caller_retu::CONST_VALUE])
                     : GetVal(e, e.building_block() == "M_TAB" ? "DATA" : "CURR", stable, scol, "p_curr_indx");
        l.Add("          generic_data = generic_data & \"%|%" + rtable + rcol + "*|*\" & t_crlf");
        l.Add("          t_ok = WOLK_PutVal(\"" + rtable + "\", \"" + rcol + "\", " + value + ")");
      } else {
        const std::string value = constant ? Quoted(r[caller_retu::CONST_VALUE]) : VbDataValue(e, stable, scol);
        l.Add("           pVsValue = " + value);
        l.Add("           .Add \"" + rtable + "\", \"" + rcol + "\", pVsValue");
      }
    }
    if (!vb432) {
      l.Add("          ConnCallingMod = p_calling_module");
      l.Add("          ConnCalledMod = \"" + e.prefix() + "B\"");
      l.Add("          CallingModule.Enabled = True");
      if (e.building_block() == "M_TAB" || (e.building_block() == "S_TAB" && e.d.job.gVsModalFlag != "Y"))
        l.Add("          CallingModule.SetFocus");
      l.Add("          Set CallingModule = Nothing");
    }
  }
  return l.Take();
}

std::string EditSendData(const Emit& e, const std::string& mode) {
  e.Trace("EditSendData", "Mode", mode);
  const std::string& p = e.prefix();
  if (int n = FormDigit(mode, "INDX_EXT"))
    return "         t_calling_indx = " + p + std::to_string(n) + "_comm(p_calling_indx).calling_module_indx";
  if (int n = FormDigit(mode, "SEND_EXT"))
    return "         Call " + p + "c_ToFormE" + std::to_string(n) + "(p_called_indx, p_calling_indx)";
  if (int n = FormDigit(mode, "DISABLE_EXT"))
    return "         " + p + std::to_string(n) + "_form(p_calling_indx).Enabled = False";
  if (mode != "SEND") return {};

  const bool vb432 = e.vb432();
  const std::string indent(vb432 ? 9 : 4, ' ');
  std::string text;
  const DeliDataRow* previous = nullptr;
  for (const DeliDataRow& r : e.d.DeliDataIndex) {
    if (previous != nullptr) text += "\r\n";
    text += indent;
    if (previous == nullptr || r.v[deli::CALLED_MODULE] != previous->v[deli::CALLED_MODULE]) {
      text += "Case \"" + Lower(ModDef(e.d, r.moddef_link, moddef::PC_SHORTNAME)) + "B\" ' " +
              ModDef(e.d, r.moddef_link, moddef::BUILD_BLOCK) + ", " +
              BasicComment(ModDef(e.d, r.moddef_link, moddef::DESCRIPTION));
      if (!vb432) text += "\r\n         generic_data = \"\"\r\n";
    }
    previous = &r;
    const std::string& rtable = r.v[deli::RECEIVING_TABLE];
    const std::string& rcol = r.v[deli::RECEIVING_COL];
    const std::string& stable = r.v[deli::SENDING_TABLE];
    const std::string& scol = r.v[deli::SENDING_COLUMN];
    const bool constant = IsConstant(stable);
    if (!vb432) {
      const bool select = e.building_block() == "S_TAB";
      const std::string value = constant ? Quoted(r.v[deli::CONST_VALUE])
                                         : GetVal(e, select ? "CURR" : "DATA", stable, scol,
                                                  select ? "p_calling_indx" : "t_calling_indx");
      text += "         generic_data = generic_data & \"%|%" + rtable + rcol + "*|*\" & t_crlf\r\n";
      text += "         t_ok = WOLK_PutVal(\"" + rtable + "\", \"" + rcol + "\", " + value + ")";
    } else {
      const std::string value = constant ? Quoted(r.v[deli::CONST_VALUE]) : VbDataValue(e, stable, scol);
      text += "\r\n           pVsValue = " + value;
      text += "\r\n           .Add \"" + rtable + "\", \"" + rcol + "\", pVsValue";
    }
  }
  return text;
}

std::string EditCBASGetRecord(const Emit& e, const std::string& mode) {
  e.Trace("EditCBASGetRecord", "Mode", mode);
  const std::string& p = e.prefix();
  if (int n = FormDigit(mode, "CAP_EXT")) {
    const std::string d = std::to_string(n);
    return "         t_calling_indx = " + p + d + "_comm(p_curr_indx).calling_module_indx\r\n" +
           "         t_caption = " + p + d + "_form(p_curr_indx).Caption\r\n" + "         Call " + p +
           "c_FromFormE" + d + "(p_curr_indx, t_calling_indx)";
  }
  if (int n = FormDigit(mode, "MOVE_EXT")) {
    const std::string d = std::to_string(n);
    return "               Call " + p + "c_ToFormE" + d + "(p_curr_indx, t_calling_indx)\r\n" + "               Call " +
           p + "c_CalculateE" + d + "(p_curr_indx, t_calling_indx)";
  }
  return {};
}

}  // namespace generator::emitters
