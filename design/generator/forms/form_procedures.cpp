#include "design/generator/forms/form_procedures.h"

#include <vector>

#include "design/generator/engine/text_utils.h"
#include "design/generator/forms/field_blocks.h"
#include "design/generator/forms/form_controls.h"

namespace generator::forms {

using namespace reader;

namespace {

const char kWriteError[] = "Error during write to file ";

std::string EndMarker(const std::string& name) { return "(* _..Z" + name + "_ *)"; }
std::string Marker(const std::string& name) { return "(* _Z" + name + ".._ *)"; }

// The procedure templates and placeholders of one field.
struct FieldProcs {
  const std::string* change = nullptr;
  const std::string* got_focus = nullptr;
  const std::string* lost_focus = nullptr;
  const std::string* mouse_down = nullptr;
  const std::string* drag_over = nullptr;
  const std::string* drag_drop = nullptr;
  const char* column_word = "";
  const char* control_word = "";
  const char* compound_word = "";
};

FieldProcs ProcsOf(const FormScope& s, const ScreenField& f) {
  const TemplateSections& p = s.pieces;
  const bool tbox = f.control_type == "TBOX";
  const bool vb432 = s.Vb432();
  FieldProcs r;
  if (!vb432 && TrimText(f.ext_form) != "0") {
    r.change = tbox ? &p.ExtFRMFieldChangeProc : nullptr;
    r.got_focus = &p.ExtFRMFieldGotFocusProc;
    r.lost_focus = &p.ExtFRMFieldLostFocusProc;
    r.column_word = "Z_CNAME_Z";
    r.control_word = "Z_FNAME_FORM_Z";
    return r;
  }
  const bool select = s.SelectModule();
  if (f.control_type == "OPTB") {
    r.got_focus = select ? &p.SBFRMOptionGotFocusProc : &p.BFRMOptionGotFocusProc;
    r.lost_focus = select ? &p.SBFRMOptionLostFocusProc : &p.BFRMOptionLostFocusProc;
    r.column_word = "Z_CNAME_OPT_Z";
    r.control_word = "Z_FNAME_OPT_FORM_Z";
    r.compound_word = select ? "F_Z_TNAME_Z_Z_CNAME_OPT_Z" : "Z_TNAME_Z_Z_CNAME_OPT_Z";
    return r;
  }
  if (select) {
    // A selection field: the select form's own samples; the drag procedures
    // belong to a select list only.
    r.change = tbox ? &p.SBFRMFieldChangeProc : nullptr;
    r.got_focus = &p.SBFRMFieldGotFocusProc;
    r.lost_focus = &p.SBFRMFieldLostFocusProc;
    if (tbox && vb432 && s.d.job.gVsModalFlag != "Y") {
      r.mouse_down = &p.SBFRMFieldMouseDownProc;
      r.drag_over = &p.SBFRMFieldDragOverProc;
      r.drag_drop = &p.SBFRMFieldDragDropProc;
    }
    r.column_word = "Z_CNAME_Z";
    r.control_word = "Z_FNAME_FORM_Z";
    r.compound_word = "F_Z_TNAME_Z_Z_CNAME_Z";
    return r;
  }
  const bool key = f.field_type == "K";
  r.change = tbox ? (key ? &p.BFRMKeyChangeProc : &p.BFRMFieldChangeProc) : nullptr;
  r.got_focus = key ? &p.BFRMKeyGotFocusProc : &p.BFRMFieldGotFocusProc;
  r.lost_focus = key ? &p.BFRMKeyLostFocusProc : &p.BFRMFieldLostFocusProc;
  if (tbox && vb432) {
    r.mouse_down = key ? &p.BFRMKeyMouseDownProc : &p.BFRMFieldMouseDownProc;
    r.drag_over = key ? &p.BFRMKeyDragOverProc : &p.BFRMFieldDragOverProc;
    r.drag_drop = key ? &p.BFRMKeyDragDropProc : &p.BFRMFieldDragDropProc;
  }
  r.column_word = key ? "Z_PNAME_Z" : "Z_CNAME_Z";
  r.control_word = key ? "Z_KNAME_FORM_Z" : "Z_FNAME_FORM_Z";
  r.compound_word = key ? "Z_TNAME_Z_Z_PNAME_Z" : "Z_TNAME_Z_Z_CNAME_Z";
  return r;
}

// A procedure template with the field's names put in.
std::string Named(const FormScope& s, const ScreenField& f, const FieldProcs& r, std::string text, bool focus,
                  bool drag) {
  if (focus && !s.Vb432() && TrimText(f.ext_form) != "0") {
    const std::string n = TrimText(f.ext_form);
    text = Replace(text, "Z_MTAB_A80_Z1", s.Short() + n);
    text = Replace(text, "Z_MTAB_A80_Zf_e1", s.Short() + "f_e" + n);
    text = Replace(text, "(t_curr_indx), t_curr_indx, 1)", "(t_curr_indx), t_curr_indx, " + n + ")");
    text = Replace(text, "Extended Form 1", "Extended Form " + n);
  }
  // The entity property of the field: table and column on a master-table
  // form; on a select form the control name, which names the from or to
  // property of the criterion's table (the field's table is its table word).
  if (s.Vb432() && *r.compound_word != '\0')
    text = Replace(text, r.compound_word, s.SelectModule() ? f.control_name : f.table + "_" + f.column);
  text = Replace(text, s.ShortWord(), s.Short());
  if (!drag) {
    text = Replace(text, "Z_TNAME_Z", f.table);
    text = Replace(text, r.column_word, f.column);
  }
  return Replace(text, r.control_word, f.control_name);
}

std::string FilledChange(const FormScope& s, int field, std::string text) {
  if (s.Vb432()) return text;
  const std::string& c = s.d.ScreenFieldIndex[field].control_name;
  DeleteTextBetween(text, text, "(* _Zupcase_" + c + "_.._ *)", "(* _..Zupcase_" + c + "__ *)");
  return FillBlocks(text, {{"(* _..Zupcase_" + c + "__ *)", EditMTABChgFldUpcase(s, field)}});
}

std::string FilledGotFocus(const FormScope& s, int field, std::string text) {
  if (s.Vb432()) return text;
  const std::string& c = s.d.ScreenFieldIndex[field].control_name;
  for (const char* x : {"SELECTED", "VALIDATE", "HELP", "FUNC"})
    DeleteTextBetween(text, text, Marker("pre_" + c + "_" + x), EndMarker("pre_" + c + "_" + x));
  // A selection field has no function keys: its FUNC block is not filled and
  // the piece in front of its end marker is left out (the select-table
  // templates carry no such block, so nothing is lost).
  BlockFill func{EndMarker("pre_" + c + "_FUNC"), {}, BlockFill::LeftOut};
  if (!s.SelectModule()) func = {func.end, EditMTABPreFldFunc(s, field)};
  return FillBlockList(text, {{EndMarker("pre_" + c + "_SELECTED"), EditMTABPreFldSelected(s, field)},
                                                 {EndMarker("pre_" + c + "_VALIDATE"), EditMTABPreFldValid(s, field)},
                                                 {EndMarker("pre_" + c + "_HELP"), EditMTABPreFldHelp(s, field)},
                                                 func});
}

std::string FilledLostFocus(const FormScope& s, int field, const std::string& text) {
  const ScreenField& f = s.d.ScreenFieldIndex[field];
  if (f.control_type == "OPTB") return text;
  const std::string& c = f.control_name;
  const std::string datatype = "(* _..Zpost_" + c + "_CHECK_DATATYPE%_ *)";
  const std::string protected_when = "(* _..Zpost_" + c + "_PROTECTED_WHEN%_ *)";
  const std::string validation = "(* _..Zpost_" + c + "_VALIDATION%_ *)";
  const std::string calc = "(* _..Zpost_" + c + "_CALC_ *)";
  std::vector<BlockFill> blocks{{datatype, EditMTABCheckDatatype(s, field)}};
  if (!s.Vb432() && s.SelectModule()) {
    // A selection field of the older forms: the data type check only. The
    // pieces in front of the protected-when and calculation end markers are
    // left out (the select-table templates carry neither block) and the
    // validation region stays as the template has it.
    blocks.push_back({protected_when, {}, BlockFill::LeftOut});
    blocks.push_back({validation, {}, BlockFill::Bare});
    blocks.push_back({calc, {}, BlockFill::LeftOut});
    return FillBlockList(text, blocks);
  }
  if (!s.Vb432() && f.field_type != "K") blocks.push_back({protected_when, EditMTABProtectedWhen(s, field)});
  // The validation region is filled like the others, with an empty line
  // where the field has no check or the template no piece for it. (A later
  // run in mode OLD empties the region of a field without a check and puts
  // nothing there: that run's own rule.)
  blocks.push_back({validation, EditMTABValidation(s, field)});
  if (!s.Vb432()) blocks.push_back({calc, EditMTABFieldCalc(s, field)});
  return FillBlockList(text, blocks);
}

bool WriteText(OutputFile& out, const std::string& text, const std::string& path, std::string& error) {
  if (out.WriteLine(text)) return true;
  error = kWriteError + path;
  return false;
}

bool WriteFieldProcs(const FormScope& s, int field, OutputFile& out, const std::string& path, std::string& error) {
  const ScreenField& f = s.d.ScreenFieldIndex[field];
  const FieldProcs r = ProcsOf(s, f);
  std::vector<std::string> texts;
  if (r.change != nullptr) texts.push_back(FilledChange(s, field, Named(s, f, r, *r.change, false, false)));
  texts.push_back(FilledGotFocus(s, field, Named(s, f, r, *r.got_focus, true, false)));
  texts.push_back(FilledLostFocus(s, field, Named(s, f, r, *r.lost_focus, true, false)));
  for (const std::string* drag : {r.mouse_down, r.drag_over, r.drag_drop})
    if (drag != nullptr) texts.push_back(Named(s, f, r, *drag, false, true));
  for (const std::string& text : texts)
    if (!WriteText(out, text, path, error)) return false;
  return true;
}

}  // namespace

void EditMTABFRMInsertProc(const FormScope& s, int form, OutputFile& out, const std::string& path,
                           std::string& error) {
  const std::string trace = "EditMTABFRMInsertProc, Form '" + Str(form) + "', File '" + path + "'";
  const std::string panel = std::to_string(form);
  bool written = true;
  ForEachFieldToInsert(s, trace, [&](int field) {
    const ScreenField& f = s.d.ScreenFieldIndex[field];
    if (f.field_type == "V" || f.visible == "N") return true;
    if (TrimText(f.ext_form) != panel && !s.Vb432()) return true;
    return written = WriteFieldProcs(s, field, out, path, error);
  });
  if (!written) return;
  const TemplateSections& p = s.pieces;
  for (int n = 1; n <= 8; ++n) {
    if (s.d.CmdButtonFlags(n) != "I") continue;
    const std::string number = std::to_string(n);
    std::string click = Replace(p.BFRMFuncClickProc, "Z_MTAB_A80_Z", s.Short());
    click = Replace(click, "com_func_1_Click", "com_func_" + number + "_Click");
    if (!s.Vb432()) {
      click = Replace(click, "c_FnkeyCall(Val(Me.Tag), 0)", "c_FnkeyCall(Val(Me.Tag), " + panel + ")");
      click = Replace(click, "\"FUNC_1\"", "\"FUNC_" + number + "\"");
    } else {
      click = Replace(click, "CommandButtonCall(\"1\"", "CommandButtonCall(\"" + number + "\"");
    }
    click = Replace(click, "Custom Command 1", "Custom Command " + number);
    std::string mouse = Replace(p.BFRMFuncMouseDownProc, "com_func_1_MouseDown", "com_func_" + number + "_MouseDown");
    mouse = Replace(mouse, "com_func_1_Click", "com_func_" + number + "_Click");
    mouse = Replace(mouse, "Custom Command 1", "Custom Command " + number);
    if (!WriteText(out, click, path, error) || !WriteText(out, mouse, path, error)) return;
  }
  if (form != 0 || s.Vb432()) return;
  for (int n = 1; n <= 8; ++n) {
    if (s.d.ExtFormFlags(n) != "I") continue;
    const std::string number = std::to_string(n);
    std::string click = Replace(p.BFRMExtClickProc, "com_ext_1_Click", "com_ext_" + number + "_Click");
    click = Replace(click, "GotoExtForm(Val(Me.Tag), 1)", "GotoExtForm(Val(Me.Tag), " + number + ")");
    click = Replace(click, "Extended Form 1", "Extended Form " + number);
    if (!WriteText(out, click, path, error)) return;
  }
}

}  // namespace generator::forms
