// Extended forms and command buttons compared with the earlier run: their
// captions rewritten, their blocks in the main form, the extended forms and
// the control module emptied and refilled, the procedures of a dropped form
// or button removed, and the new ones marked "I".
#include "design/generator/mtab/comparisons.h"

namespace generator::mtab {

namespace {

bool Vb432(const ComparisonScope& s) { return s.TemplateVersion == "VB432"; }

EventRows& Code(const ComparisonScope& s, const std::string& kind) { return s.lists.For(kind).ProcEventList; }

// Empties the block between its markers; for "INSERT" has it written anew.
void Block(EventRows& rows, const std::string& tag, bool insert) {
  const std::string end = "(* _..Z" + tag + "_ *)";
  AddEvent(rows, "DELETE_BETWEEN", "(* _Z" + tag + ".._ *)", end);
  if (insert) AddEvent(rows, "INSERT_BEFORE", end, end);
}

void RemoveProcedure(EventRows& rows, const std::string& header, const char* end) {
  AddEvent(rows, "DELETE_INCLUDE", ProcedureHeader(header), end);
}

// Extended forms in use now ("Y" or "I") that have files of their own.
template <class Fn>
void ForExtForms(const ComparisonScope& s, Fn fn) {
  if (Vb432(s)) return;
  for (int m = 1; m <= 8; ++m)
    if (s.d.ExtFormFlags(m) != "N") fn(std::to_string(m) + "FRM");
}

// Whether item n (1 to 8) was in use in the earlier run and is now: flags
// compared with "Y". A new item is marked "I" before `step` is called.
enum class Use { Never, New, Dropped, Kept };
template <class Step>
void CompareFlags(const reader::FormFlags& then, reader::FormFlags& now, Step step) {
  for (int n = 1; n <= 8; ++n) {
    const bool was = then(n) == "Y", is = now(n) == "Y";
    const Use use = was ? (is ? Use::Kept : Use::Dropped) : (is ? Use::New : Use::Never);
    if (use == Use::New) now(n) = "I";
    step(n, use);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Extended forms.

void AnalyzeOldExtForms(const ComparisonScope& s) {
  CompareFlags(s.d.OldExtFormFlags, s.d.ExtFormFlags, [&](int n, Use use) {
    const std::string form = std::to_string(n);
    // Form 1's blocks stand in the templates: they are emptied even when the
    // form was never in use. The blocks of forms 2 to 8 that were in use in
    // neither run are left as they stand, lines written in them included.
    if (use == Use::Never && n == 1) AddExtCodeEvents(s, "DELETE", form);
    if (use == Use::New || use == Use::Kept) AddExtCaptionEvent(s, form);
    if (use == Use::Dropped) AddExtCodeEvents(s, "DELETE", form);
    if (use == Use::New || use == Use::Kept) AddExtCodeEvents(s, "INSERT", form);
    if (use == Use::Dropped) AddDelExtProcEvents(s, form);
  });
}

void AddExtCaptionEvent(const ComparisonScope& s, const std::string& form) {
  AddEvent(s.lists.For("BFRM").FormEventList, "EXT_CAPTION", "Begin", "End", "com_ext_" + form);
}

void AddExtCodeEvents(const ComparisonScope& s, const std::string& action, const std::string& form) {
  const bool insert = action == "INSERT";
  const std::string& n = form;
  EventRows& main_form = Code(s, "BFRM");
  for (const std::string& tag : {"display_popup_menu_ENABLE_EXT" + n, "fld_pos_ENABLE_EXT" + n, "goto_ext_form_EXT" + n,
                                 "key_pos_ENABLE_EXT" + n})
    Block(main_form, tag, insert);
  EventRows& control = Code(s, "CBAS");
  for (const std::string& tag :
       {"DECLARATIONS_COMBUF_EXT" + n, "calculate_e" + n + "_CALC", "fnkey_call_EXT" + n, "fnkey_mode_EXT" + n,
        "move_from_form_e" + n + "_MOVE", "get_record_CAP_EXT" + n, "get_record_MOVE_EXT" + n,
        "DECLARATIONS_COMBUF_EXT" + n + "_1", "receive_data_INDX_EXT" + n, "receive_data_REC_EXT" + n,
        "receive_data_ENABLE_EXT" + n, "send_data_INDX_EXT" + n, "send_data_SEND_EXT" + n, "send_data_DISABLE_EXT" + n,
        "move_to_form_e" + n + "_MOVE"})
    Block(control, tag, insert);
}

void AddDelExtProcEvents(const ComparisonScope& s, const std::string& form) {
  RemoveProcedure(Code(s, "BFRM"), "Sub com_ext_" + form + "_Click", "End Sub");
  const std::string c = s.d.job.ModulePrefix + "c_";
  EventRows& control = Code(s, "CBAS");
  RemoveProcedure(control, "Sub " + c + "ActE" + form, "End Sub");
  RemoveProcedure(control, "Sub " + c + "CalculateE" + form, "End Sub");
  RemoveProcedure(control, "Sub " + c + "FromFormE" + form, "End Sub");
  RemoveProcedure(control, "Function " + c + "GetValE" + form, "End Function");
  RemoveProcedure(control, "Sub " + c + "LoadNewE" + form, "End Sub");
  RemoveProcedure(control, "Function " + c + "PutValE" + form, "End Function");
  RemoveProcedure(control, "Sub " + c + "ToFormE" + form, "End Sub");
}

// ---------------------------------------------------------------------------
// Command buttons.

void AnalyzeOldCmdButtons(const ComparisonScope& s) {
  CompareFlags(s.d.OldCmdButtonFlags, s.d.CmdButtonFlags, [&](int n, Use use) {
    const std::string button = std::to_string(n);
    if (use == Use::New || use == Use::Kept) AddCmdCaptionEvents(s, button);
    AddCmdCodeEvents(s, use == Use::New || use == Use::Kept ? "INSERT" : "DELETE", button);
    if (use == Use::Dropped) AddDelCmdProcEvents(s, button);
  });
}

void AddCmdCaptionEvents(const ComparisonScope& s, const std::string& button) {
  const std::string control = "com_func_" + button;
  AddEvent(s.lists.For("BFRM").FormEventList, "CMD_CAPTION", "Begin", "End", control);
  ForExtForms(s, [&](const std::string& kind) {
    AddEvent(s.lists.For(kind).FormEventList, "CMD_CAPTION", "Begin", "End", control);
  });
}

void AddDelCmdProcEvents(const ComparisonScope& s, const std::string& button) {
  auto remove = [&](EventRows& rows) {
    for (const char* event : {"_Click", "_MouseDown"})
      RemoveProcedure(rows, "Sub com_func_" + button + event, "End Sub");
  };
  remove(Code(s, "BFRM"));
  ForExtForms(s, [&](const std::string& kind) { remove(Code(s, kind)); });
}

void AddCmdCodeEvents(const ComparisonScope& s, const std::string& action, const std::string& button) {
  const bool insert = action == "INSERT";
  const std::string popup = "display_popup_menu_FUNC_" + button;
  const std::string fnkey = "fnkey_call_FUNC_" + button;
  if (!Vb432(s)) {
    Block(Code(s, "BFRM"), popup, insert);
    Block(Code(s, "CBAS"), fnkey, insert);
  } else {
    Block(Code(s, "BFRM"), fnkey, insert);
  }
  // Every extended form is made from one template: its markers say "e1".
  ForExtForms(s,
              [&](const std::string& kind) { Block(Code(s, kind), "display_popup_menu_e1_FUNC_" + button, insert); });
}

}  // namespace generator::mtab
