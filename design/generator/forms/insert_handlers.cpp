#include "design/generator/forms/insert_handlers.h"

#include <optional>

#include "design/generator/emitters/data_entry.h"
#include "design/generator/emitters/emitters.h"
#include "design/generator/emitters/form_fields.h"
#include "design/generator/emitters/returned_data.h"
#include "design/generator/forms/field_blocks.h"
#include "design/generator/forms/form_controls.h"
#include "design/generator/forms/form_procedures.h"
#include "design/generator/forms/module_procedures.h"
#include "design/generator/forms/property_editors.h"
#include "design/generator/mtab/old_info.h"

namespace generator::forms {

namespace {

using Text = std::optional<std::string>;

// One handler call: the scope of the emitters and what the engine passed.
struct Call {
  const FormScope& s;
  emit::SaveRecordState& save;
  const std::string& number_text;
  OutputFile& out;
  std::string& error;
  // Set by a marker row whose emitter writes pieces of its text itself.
  bool flushing = false;

  // The number parameter as the emitters take it; a text that is no whole
  // number of 16 bits is the generator's run-time error.
  int Number() const { return Int16(number_text); }
  emitters::Emit E() const { return s.Emit(); }
  emit::EmitScope Es() const { return s.Scope(); }
  emit::ChunkWriter Writer() const {
    return [o = &out](const std::string& text) { return o->WriteLine(text); };
  }
  template <typename Fn>
  Text Flush(Fn fn) {
    flushing = true;
    return fn();
  }
};

// n when `key` is `head` followed by a digit 1 to `last` and `tail`, else 0.
int Family(const std::string& key, const std::string& head, const std::string& tail, int last = 8) {
  if (key.size() != head.size() + 1 + tail.size() || key.compare(0, head.size(), head) != 0 ||
      key.compare(head.size() + 1, tail.size(), tail) != 0)
    return 0;
  const int n = key[head.size()] - '0';
  return n >= 1 && n <= last ? n : 0;
}

std::string Key(const char* name) { return std::string("(* _..Z") + name + "_ *)"; }

// Table F: the blocks of one field.
Text FieldRow(const FormScope& s, const std::string& number, const std::string& key) {
  using Block = std::string (*)(const FormScope&, int);
  static const std::pair<const char*, Block> kRows[] = {
      {"upcase_FIELD", &EditMTABChgFldUpcase},
      {"pre_SELECTED_FIELD", &EditMTABPreFldSelected},
      {"pre_VALIDATE_FIELD", &EditMTABPreFldValid},
      {"pre_HELP_FIELD", &EditMTABPreFldHelp},
      {"pre_FUNC_FIELD", &EditMTABPreFldFunc},
      {"post_FORMAT_FIELD", &EditMTABPostFldFormat},
      {"post_CHK_SYNTAX_FIELD", &EditMTABPostFldChkSyntax},
      {"post_PROT_WHEN_FIELD", &EditMTABPostFldProtWhen},
      {"post_CHK_EXIST_FIELD", &EditMTABPostFldChkExist},
      {"post_MESSAGE_FIELD", &EditMTABPostFldMessage},
      {"post_VALID_FIELD", &EditMTABPostFldValid},
      {"post_CALC_FIELD", &EditMTABFieldCalc},
      {"post_CHECK_DATATYPE_FIELD", &EditMTABCheckDatatype},
      {"post_PROTECTED_WHEN_FIELD", &EditMTABProtectedWhen},
      {"post_VALIDATION_FIELD", &EditMTABValidation}};
  for (const auto& [name, block] : kRows)
    if (key == Key(name)) return block(s, Int16(number));
  return std::nullopt;
}

std::string N(int n) { return std::to_string(n); }

// Rows B1 to B45 of the main form.
Text MainFormRow(Call& c, const std::string& k) {
  const emitters::Emit e = c.E();
  const emit::EmitScope es = c.Es();
  if (k == Key("DECLARATIONS_MESSAGES")) return emitters::EditDeclareMess(e, "BFRM");
  if (k == Key("DECLARATIONS_WIND_ID")) return emitters::EditDeclareWindId(e);
  if (k == Key("DECLARATIONS_INS_OK")) return emitters::EditDeclareMTABMode(e, "INS");
  if (k == Key("DECLARATIONS_UPD_OK")) return emitters::EditDeclareMTABMode(e, "UPD");
  if (k == Key("DECLARATIONS_DEL_OK")) return emitters::EditDeclareMTABMode(e, "DEL");
  if (k == Key("clear_field_CLEAR")) return c.Flush([&] { return emitters::EditClearField(e, c.out, c.error); });
  if (k == Key("chk_del_ok_CHECK")) return emitters::EditChkDelOk(e, "CHECK");
  if (k == Key("chk_del_ok_CHK_CHILD")) return emitters::EditChkDelOk(e, "CHK_CHILD");
  if (k == Key("chk_save_ok_CHECK_1")) return emitters::EditChkSaveOk(e, "CHECK_1");
  if (k == Key("chk_save_ok_CHECK_2")) return emitters::EditChkSaveOk(e, "CHECK_2");
  if (k == Key("chk_curr_record_COMPARE")) return c.Flush([&] { return emitters::EditChkCurrRecord(e, c.out, c.error); });
  if (k == Key("show_calling_form_ZORDER")) return emitters::EditShowCallingForm(e);
  if (k == Key("compare_record_COMPARE")) return emitters::EditCompareRecord(e);
  if (int n = Family(k, "(* _..Zdisplay_popup_menu_ENABLE_EXT", "_ *)"))
    return emitters::EditDispPopupMenu(e, "EXT" + N(n), 0);
  if (int n = Family(k, "(* _..Zdisplay_popup_menu_FUNC_", "_ *)"))
    return emitters::EditDispPopupMenu(e, "FUNC_" + N(n), 0);
  if (k == Key("fld_pos_VALID")) return emit::EditFldPos(es, "VALID");
  if (k == Key("save_old_record_SAVE"))
    return c.Flush([&] { return emitters::EditSaveOldRecord(e, 0, c.out, c.error); });
  if (k == Key("fld_pos_ENABLE")) return emit::EditFldPos(es, "ENABLE");
  if (int n = Family(k, "(* _..Zfld_pos_ENABLE_EXT", "_ *)")) return emit::EditFldPos(es, "ENABLE_EXT" + N(n));
  if (k == Key("fld_pos_SETFOCUS")) return emit::EditFldPos(es, "SETFOCUS");
  if (k == Key("data_entry_CHK_PKEY")) return emit::EditDataEntry(es, "CHK_PKEY");
  if (k == Key("data_entry_RESTORE_PKEY")) return emit::EditDataEntry(es, "RESTORE_PKEY");
  if (k == Key("data_entry_FUNC")) return emit::EditDataEntry(es, "FUNC");
  if (k == Key("prepare_TABS")) return emit::EditDataEntry(es, "TABS");
  if (k == Key("tab0_SETFOCUS")) return emitters::EditTabClick(e, "MAIN");
  if (int n = Family(k, "(* _..Ztab", "_SETFOCUS_ *)")) return emitters::EditTabClick(e, "EXT" + N(n));
  if (k == Key("insertmode_reltab")) return emitters::EditInsReadReltab(e);
  if (k == Key("InitText_BasicLanguage2")) return emitters::EditInitTextBasic2(e, "BFRM");
  if (k == Key("move_from_form_MOVE")) return emit::EditMoveFromForm(es);
  if (k == Key("move_to_form_MOVE")) return emit::EditMoveToForm(es);
  if (k == Key("enabled_when"))
    return emitters::EditEnabledWhen(e, [s = &c.s](int field) { return EditMTABPostFldProtWhen(*s, field); });
  if (int n = Family(k, "(* _..Zfnkey_call_FUNC_", "_ *)")) return emitters::EditFnkeyCall(e, "FUNC_" + N(n));
  if (k == Key("prepare_lov_LOV")) return emitters::EditPrepareLOV(e, 0);
  if (k == Key("data_entry_CLR_PKEY")) return emit::EditDataEntry(es, "CLR_PKEY");
  if (k == Key("data_entry_DELIVERED")) return emit::EditDataEntry(es, "DELIVERED");
  if (int n = Family(k, "(* _..Zgoto_ext_form_EXT", "_ *)")) return emitters::EditGotoExtForm(e, "EXT" + N(n));
  if (k == Key("key_pos_ENABLE")) return emitters::EditKeyPos(e, "ENABLE");
  if (int n = Family(k, "(* _..Zkey_pos_ENABLE_EXT", "_ *)")) return emitters::EditKeyPos(e, "ENABLE_EXT" + N(n));
  if (k == Key("key_pos_SETFOCUS")) return emitters::EditKeyPos(e, "SETFOCUS");
  if (k == Key("restore_key_MOVE")) return emitters::EditRestoreKey(e);
  if (k == Key("data_exit_RETURN")) return emitters::EditDataExit(e);
  if (k == Key("save_key_MOVE")) return emitters::EditSaveKey(e);
  if (k == Key("set_defval_MOVE")) return c.Flush([&] { return emitters::EditSetDefval(e, c.out, c.error); });
  if (k == Key("undo_record_MOVE")) return emitters::EditUndoRecord(e, 0);
  if (k == Key("update_toggle_CONV")) return emit::EditUpdateToggle(es);
  return std::nullopt;
}

// Rows X1 to X5 of extended form `form`.
Text ExtFormRow(Call& c, const std::string& k, int form) {
  const emitters::Emit e = c.E();
  if (k == Key("undo_record_e1_MOVE")) return emitters::EditUndoRecord(e, form);
  if (int n = Family(k, "(* _..Zdisplay_popup_menu_e1_FUNC_", "_ *)"))
    return emitters::EditDispPopupMenu(e, "FUNC_" + N(n), form);
  if (k == Key("load_new_form_e1_FIRST_FLD")) return emitters::EditLoadNewForm(e, form);
  if (k == Key("prepare_lov_e1_LOV")) return emitters::EditPrepareLOV(e, form);
  if (k == Key("save_old_record_e1_SAVE"))
    return c.Flush([&] { return emitters::EditSaveOldRecord(e, form, c.out, c.error); });
  return std::nullopt;
}

// Rows C1 to C35 of the control module.
Text ControlModuleRow(Call& c, const std::string& k) {
  const emitters::Emit e = c.E();
  const emit::EmitScope es = c.Es();
  auto old_info = [&](const char* mode) {
    return mtab::EditDeclareOldInfo(c.s.d, c.s.d.settings.TemplateVersion, mode, c.s.trace);
  };
  if (k == Key("DECLARATIONS_RELTAB")) return old_info("RELTAB");
  if (k == Key("DECLARATIONS_FIELDS")) return old_info("FIELDS");
  if (k == Key("DECLARATIONS_EXTFORMS")) return old_info("EXTFORMS");
  if (k == Key("DECLARATIONS_CMDBUTTNS")) return old_info("CMDBUTTNS");
  if (k == Key("DECLARATIONS_MESSAGES")) return emitters::EditDeclareMess(e, "CBAS");
  if (k == Key("DECLARATIONS_SUBRELTAB")) return old_info("SUBRELTAB");
  if (int n = Family(k, "(* _..ZDECLARATIONS_COMBUF_EXT", "_ *)")) return emitters::EditDeclareCombuf(e, "EXT" + N(n));
  if (k == Key("calculate_CALC")) return emitters::EditCalculate(e);
  if (int n = Family(k, "(* _..Zcalculate_e", "_CALC_ *)")) return EditMTABExtCalc(c.s, n);
  if (int n = Family(k, "(* _..Zfnkey_call_EXT", "_ *)")) return emitters::EditFnkeyCall(e, "EXT" + N(n));
  if (int n = Family(k, "(* _..Zfnkey_call_FUNC_", "_ *)")) return emitters::EditFnkeyCall(e, "FUNC_" + N(n));
  if (int n = Family(k, "(* _..Zfnkey_mode_EXT", "_ *)")) return emitters::EditFnkeyMode(e, "EXT" + N(n));
  if (k == Key("move_from_form_MOVE")) return emit::EditMoveFromForm(es);
  if (int n = Family(k, "(* _..Zmove_from_form_e", "_MOVE_ *)")) return EditMTABExtFromForm(c.s, n);
  if (int n = Family(k, "(* _..Zget_record_CAP_EXT", "_ *)")) return emitters::EditCBASGetRecord(e, "CAP_EXT" + N(n));
  if (k == Key("read_toggle_CONV")) return emit::EditReadToggle(es);
  if (int n = Family(k, "(* _..Zget_record_MOVE_EXT", "_ *)"))
    return emitters::EditCBASGetRecord(e, "MOVE_EXT" + N(n));
  if (k == Key("DECLARATIONS_COMBUF")) return c.Flush([&] { return emitters::EditMTABDeclBuf(e, c.out, c.error); });
  if (int n = Family(k, "(* _..ZDECLARATIONS_COMBUF_EXT", "_1_ *)")) return EditMTABExtDeclBuf(c.s, n);
  if (int n = Family(k, "(* _..Zreceive_data_INDX_EXT", "_ *)")) return emit::EditReceiveData(es, "INDX_EXT" + N(n));
  if (int n = Family(k, "(* _..Zreceive_data_REC_EXT", "_ *)")) return emit::EditReceiveData(es, "REC_EXT" + N(n));
  if (k == Key("receive_data_RECEIVE")) return emit::EditReceiveData(es, "RECEIVE");
  if (int n = Family(k, "(* _..Zreceive_data_ENABLE_EXT", "_ *)"))
    return emit::EditReceiveData(es, "ENABLE_EXT" + N(n));
  if (int n = Family(k, "(* _..Zsend_data_INDX_EXT", "_ *)")) return emitters::EditSendData(e, "INDX_EXT" + N(n));
  if (int n = Family(k, "(* _..Zsend_data_SEND_EXT", "_ *)")) return emitters::EditSendData(e, "SEND_EXT" + N(n));
  if (k == Key("send_data_SEND")) return emitters::EditSendData(e, "SEND");
  if (int n = Family(k, "(* _..Zsend_data_DISABLE_EXT", "_ *)"))
    return emitters::EditSendData(e, "DISABLE_EXT" + N(n));
  if (k == Key("move_to_form_MOVE")) return emit::EditMoveToForm(es);
  if (int n = Family(k, "(* _..Zmove_to_form_e", "_MOVE_ *)")) return EditMTABExtToForm(c.s, n);
  if (k == Key("InitText_BasicLanguage2")) return emitters::EditInitTextBasic2(e, "CBAS");
  if (k == Key("field_col_ADD")) return emit::EditFieldColAdd(es, "FIELD");
  if (k == Key("chk_del_ok_CHECK")) return emitters::EditChkDelOk(e, "CHECK");
  if (k == Key("chk_del_ok_CHK_CHILD")) return emitters::EditChkDelOk(e, "CHK_CHILD");
  if (k == Key("data_entry_DELIVERED")) return emit::EditDataEntry(es, "DELIVERED");
  if (k == Key("data_exit_RETURN")) return emitters::EditDataExit(e);
  return std::nullopt;
}

// Rows O1 to O29 of the database module.
Text DatabaseModuleRow(Call& c, const std::string& k) {
  const emitters::Emit e = c.E();
  const emit::EmitScope es = c.Es();
  if (k == Key("chk_childs_STMTHANDLE")) return emitters::EditOBASChkChilds(e);
  if (k == Key("delete_record_DECL")) return emit::EditOBASDeleteRecord(es, "DECL");
  if (k == Key("delete_record_MOVE")) return emit::EditOBASDeleteRecord(es, "MOVE");
  if (k == Key("delete_record_1")) return emit::EditOBASDeleteRecord(es, "1");
  for (const char* mode : {"STMTHANDLE", "MATCH", "FIRST", "PREV", "NEXT", "LAST", "SELECT", "CONV1", "CONV2"})
    if (k == Key((std::string("get_record_") + mode).c_str()))
      return c.Flush([&] { return emit::EditOBASGetRecord(es, mode, c.Writer(), c.error); });
  for (const char* mode : {"STMTHANDLE", "DECL", "MOVE", "INSERT1", "INSERT2", "UPDATE1", "UPDATE2"})
    if (k == Key((std::string("save_record_") + mode).c_str()))
      return c.Flush([&] { return emit::EditOBASSaveRecord(es, c.save, mode, c.Writer(), c.error); });
  static const std::pair<const char*, const char*> kHandles[] = {
      {"chk_childs_INIT_STMTHANDLE", "CHK_CHILD_INIT"}, {"get_record_INIT_STMTHANDLE", "GET_RECORD_INIT"},
      {"save_record_INIT_STMTHANDLE", "SAVE_RECORD_INIT"}, {"chk_childs_TERM_STMTHANDLE", "CHK_CHILD_TERM"},
      {"get_record_TERM_STMTHANDLE", "GET_RECORD_TERM"}, {"save_record_TERM_STMTHANDLE", "SAVE_RECORD_TERM"}};
  for (const auto& [name, mode] : kHandles)
    if (k == Key(name)) return emitters::EditCollStmtHandle(e, mode);
  if (int n = Family(k, "(* _..Zchk_childs_CT_CHILDTAB_", "_ *)", 2)) return EditMTABChkChild(c.s, c.Number(), N(n));
  if (int n = Family(k, "(* _..Zget_record_RELTAB_", "_ *)", 4)) return EditMTABReadRel(c.s, c.Number(), N(n));
  if (int n = Family(k, "(* _..Zsave_record_RELTAB_", "_ *)", 6)) return EditMTABSaveRel(c.s, c.Number(), N(n));
  return std::nullopt;
}

// Rows D1 to D8 of the entity class.
Text EntityClassRow(Call& c, const std::string& k) {
  static const std::pair<const char*, const char*> kRows[] = {
      {"DECLARATIONS_PROPS", "OLD_INFO"}, {"db_properties", "DEFINE"},        {"set_properties", "SET_PROP"},
      {"get_properties", "GET_PROP"},     {"init_FIELDCOL", "INIT_COLL"},     {"getlatest_properties", "GET_LATEST"},
      {"setdefval_properties", "SET_DEFVAL"}, {"scan_outproperties", "SCAN_OUTPROP"}};
  for (const auto& [name, mode] : kRows)
    if (k == Key(name)) return emitters::EditMTABDBProp(c.E(), mode);
  return std::nullopt;
}

// Steps 5 to 7 of every handler: the text of the marker row written, a
// failed piece of a flushing emitter reported with the path.
void WriteMarkerText(Call& c, const Text& text, const std::string& path) {
  if (c.flushing && !c.error.empty()) {
    c.error += path;
    return;
  }
  if (!c.out.WriteLine(text.value_or(""))) c.error = "Error during write to file " + path;
}

bool InsertCommand(const std::string& command) { return command == "INSERT_BEFORE" || command == "INSERT_AFTER"; }

}  // namespace

// The property commands of the form files; false for any other command.
bool FieldPropertyCommand(const FormScope& s, const std::string& command, const std::string& number,
                          const std::string& line, std::string& new_line) {
  if (command == "EDIT_FIELD_EnabledNew")
    new_line = EditFldEnabled(s, "NEW", line, Int16(number));
  else if (command == "EDIT_FIELD_Enabled")
    new_line = EditFldEnabled(s, "OLD", line, Int16(number));
  else if (command == "EDIT_FIELD_MaxLength")
    new_line = EditFldMaxLength(s, "OLD", line, Int16(number));
  else if (command == "EDIT_FIELD_Format")
    new_line = EditFldFormat(s, line, Int16(number));
  else if (command == "EDIT_FIELD_Mask")
    new_line = EditFldMask(s, line, Int16(number));
  else
    return false;
  return true;
}

std::optional<std::string> FieldBlockText(const FormScope& s, const std::string& number, const std::string& key,
                                          bool select_form) {
  // The select form has no function keys, protection, existence checks or
  // calculations of a field.
  if (select_form)
    for (const char* name : {"pre_FUNC_FIELD", "post_PROT_WHEN_FIELD", "post_CHK_EXIST_FIELD", "post_CALC_FIELD",
                             "post_PROTECTED_WHEN_FIELD"})
      if (key == Key(name)) return std::nullopt;
  return FieldRow(s, number, key);
}

void AddMasterTableHandlers(GeneratorContext& ctx, reader::DesignIndexes& d, MasterTableHandlerState& state) {
  GeneratorContext* g = &ctx;
  reader::DesignIndexes* design = &d;
  MasterTableHandlerState* st = &state;
  // The frame shared by the handlers: error text and trace emptied, the
  // scope of the emitters made.
  auto scope = [g, design, st](std::string& error) {
    error.clear();
    g->EmitTrace.clear();
    return FormScope{*design, g->EmitTrace, g->pieces, st->run, [g] { g->PumpEvents(); }};
  };

  ctx.handlers["InsertBFRM"] = [scope, st](int, const std::string& cmd, const std::string& p1, const std::string& p2,
                                           const std::string& marker, OutputFile& out, const std::string& line,
                                           std::string& new_line, const std::string& path, std::string& error) {
    const FormScope s = scope(error);
    if (cmd == "FORM_CAPTION") {
      new_line = EditControlCaption(s, 0, "FORM", line);
    } else if (cmd == "INSERT_KFIELD") {
      EditMTABFRMInsertKfld(s, out, path, error);
    } else if (cmd == "INSERT_AFIELD") {
      EditMTABFRMInsertAfld(s, 0, out, path, error);
    } else if (int n = Family(cmd, "INSERT_E", "FIELD")) {
      EditMTABFRMInsertAfld(s, n, out, path, error);
    } else if (cmd == "INSERT_PROC") {
      EditMTABFRMInsertProc(s, 0, out, path, error);
    } else if (cmd == "CMD_CAPTION" || cmd == "EXT_CAPTION") {
      new_line = EditControlCaption(s, 0, p1, line);
    } else if (FieldPropertyCommand(s, cmd, p2, line, new_line)) {
    } else if (InsertCommand(cmd)) {
      Call c{s, st->save, p2, out, error};
      Text text = FieldRow(s, p2, marker);
      if (!text) text = MainFormRow(c, marker);
      WriteMarkerText(c, text, path);
    }
  };

  ctx.handlers["InsertExtFRM"] = [scope, st](int form, const std::string& cmd, const std::string& p1,
                                             const std::string& p2, const std::string& marker, OutputFile& out,
                                             const std::string& line, std::string& new_line, const std::string& path,
                                             std::string& error) {
    const FormScope s = scope(error);
    if (cmd == "FORM_CAPTION") {
      new_line = EditControlCaption(s, form, "FORM", line);
    } else if (cmd == "INSERT_AFIELD") {
      EditMTABFRMInsertAfld(s, form, out, path, error);
    } else if (cmd == "INSERT_PROC") {
      EditMTABFRMInsertProc(s, form, out, path, error);
    } else if (cmd == "CMD_CAPTION") {
      new_line = EditControlCaption(s, form, p1, line);
    } else if (FieldPropertyCommand(s, cmd, p2, line, new_line)) {
    } else if (InsertCommand(cmd)) {
      Call c{s, st->save, p2, out, error};
      Text text = FieldRow(s, p2, marker);
      if (!text) text = ExtFormRow(c, marker, form);
      WriteMarkerText(c, text, path);
    }
  };

  ctx.handlers["InsertCBAS"] = [scope, st](int, const std::string& cmd, const std::string&, const std::string& p2,
                                           const std::string& marker, OutputFile& out, const std::string&,
                                           std::string&, const std::string& path, std::string& error) {
    const FormScope s = scope(error);
    if (cmd == "INSERT_PROC") {
      if (!s.Vb432()) EditMTABCBASInsertProc(s, out, path, error);
    } else if (InsertCommand(cmd)) {
      Call c{s, st->save, p2, out, error};
      WriteMarkerText(c, ControlModuleRow(c, marker), path);
    }
  };

  ctx.handlers["InsertOBAS"] = [scope, st](int, const std::string& cmd, const std::string&, const std::string& p2,
                                           const std::string& marker, OutputFile& out, const std::string&,
                                           std::string&, const std::string& path, std::string& error) {
    const FormScope s = scope(error);
    if (cmd == "NEW_CHK_CHILD") {
      EditMTABOBASInsertChkChild(s, out, path, error);
    } else if (cmd == "NEW_GETREL_LEVEL1" || cmd == "NEW_GETREL_LEVEL2") {
      EditMTABOBASInsertReadRel(s, cmd == "NEW_GETREL_LEVEL1" ? 1 : 2, out, path, error);
    } else if (cmd == "NEW_SAVEREL") {
      EditMTABOBASInsertSaveRel(s, out, path, error);
    } else if (InsertCommand(cmd)) {
      Call c{s, st->save, p2, out, error};
      WriteMarkerText(c, DatabaseModuleRow(c, marker), path);
    }
  };

  ctx.handlers["InsertDCLS"] = [scope, st](int, const std::string& cmd, const std::string&, const std::string& p2,
                                           const std::string& marker, OutputFile& out, const std::string&,
                                           std::string&, const std::string& path, std::string& error) {
    const FormScope s = scope(error);
    if (cmd == "INSERT_PROC") {
      EditMTABDCLSInsertProc(s, out, path, error);
    } else if (InsertCommand(cmd)) {
      Call c{s, st->save, p2, out, error};
      WriteMarkerText(c, EntityClassRow(c, marker), path);
    }
  };

  // The option buttons of an existing group, rewritten by the engine in mode
  // OLD; the trace is the engine's.
  auto editor_scope = [g, design, st] {
    return FormScope{*design, g->EmitTrace, g->pieces, st->run, [g] { g->PumpEvents(); }};
  };
  ctx.option_editors.EditOptCaption = [editor_scope](const std::string& line, int row) {
    return EditOptCaption(editor_scope(), line, row);
  };
  ctx.option_editors.EditOptTag = [editor_scope](const std::string& line, int row) {
    return EditOptTag(editor_scope(), line, row);
  };
  ctx.option_editors.EditOptIndex = [editor_scope](const std::string& line, int index) {
    return EditOptIndex(editor_scope(), line, index);
  };
}

}  // namespace generator::forms
