#include "design/generator/stab/insert_handlers.h"

#include <optional>

#include "design/generator/emitters/data_entry.h"
#include "design/generator/emitters/emitters.h"
#include "design/generator/emitters/form_fields.h"
#include "design/generator/emitters/returned_data.h"
#include "design/generator/forms/form_controls.h"
#include "design/generator/forms/form_procedures.h"
#include "design/generator/forms/module_procedures.h"
#include "design/generator/forms/property_editors.h"
#include "design/generator/mtab/old_info.h"
#include "design/generator/stab/emitters.h"

namespace generator::stab {

namespace {

using Text = std::optional<std::string>;
using forms::FormScope;

std::string Key(const char* name) { return std::string("(* _..Z") + name + "_ *)"; }

// Rows S1 to S40 of the select form.
Text FormRow(const FormScope& s, const std::string& k) {
  const emitters::Emit e = s.Emit();
  const emit::EmitScope es = s.Scope();
  if (k == Key("DECLARATIONS_MESSAGES")) return emitters::EditDeclareMess(e, "BFRM");
  if (k == Key("DECLARATIONS_WIND_ID")) return emitters::EditDeclareWindId(e);
  if (k == Key("DECLARATIONS_PSIZE")) return EditDeclarePsize(es);
  if (k == Key("clear_comm_CLEAR")) return EditClearComm(es);
  if (k == Key("new_record_ACTIVATE")) return EditNewRecActivate(es);
  if (k == Key("show_calling_form_ZORDER")) return emitters::EditShowCallingForm(e);
  if (k == Key("attributes_ACTIVATE")) return EditAttrActivate(es);
  if (k == Key("data_entry_CHK_SELECT")) return EditSTABDataEntry(es, "CHK_SELECT");
  if (k == Key("clear_field_CLEAR")) return EditSTABClearField(es);
  if (k == Key("set_defval_MOVE")) return EditSTABSetDefval(es);
  if (k == Key("data_entry_SETFOCUS")) return EditSTABDataEntry(es, "SETFOCUS");
  if (k == Key("load_new_form_COLUMN_1")) return EditSTABLoadNewForm(es, "COLUMN_1");
  if (k == Key("load_new_form_COLUMN_2")) return EditSTABLoadNewForm(es, "COLUMN_2");
  if (k == Key("prepare_lov_LOV")) return emitters::EditPrepareLOV(e, 0);
  if (k == Key("data_entry_CLR_SELECT")) return EditSTABDataEntry(es, "CLR_SELECT");
  if (k == Key("data_entry_DELIVERED")) return emit::EditDataEntry(es, "DELIVERED");
  for (const char* mode : {"COL_ARR", "DB", "CHK_FOUND", "FPAGE", "NPAGE"})
    if (k == Key((std::string("get_page_") + mode).c_str())) return EditGetPage(es, mode);
  if (k == Key("data_exit_RETURN")) return emitters::EditDataExit(e);
  if (k == Key("DECLARATIONS_GRIDCOL")) return EditDeclareGridCol(es);
  if (k == Key("DECLARATIONS_INS_OK")) return emitters::EditDeclareMTABMode(e, "INS");
  if (k == Key("DECLARATIONS_UPD_OK")) return emitters::EditDeclareMTABMode(e, "UPD");
  if (k == Key("DECLARATIONS_DEL_OK")) return emitters::EditDeclareMTABMode(e, "DEL");
  if (k == Key("read_data_MOVE")) return EditReadGridData(es);
  if (k == Key("InitText_BasicLanguage2")) return emitters::EditInitTextBasic2(e, "BFRM");
  if (k == Key("InitGridCol_BasicLanguage")) return EditInitTextGrid(es);
  if (k == Key("load_new_form_ADD_GRID")) return EditSTABLoadNewForm(es, "ADD_GRID");
  if (k == Key("move_from_form_MOVE")) return emit::EditMoveFromForm(es);
  if (k == Key("move_to_form_MOVE")) return emit::EditMoveToForm(es);
  static const std::pair<const char*, const char*> kCells[] = {
      {"celldefval_SET", "SET_DEFVAL"},     {"cellset_LOCKED", "SET_LOCKED"},     {"cellupdate_VALIDATE", "VALIDATE"},
      {"cellcheck_DISPLAY", "CHECK_DISPLAY"}, {"celldelete_SHIFT", "DELETE_SHIFT"}, {"celldelete_CLEAR", "DELETE_CLEAR"}};
  for (const auto& [name, mode] : kCells)
    if (k == Key(name)) return EditUpdateGridCell(es, mode);
  if (k == Key("load_new_form_UPD_STAB")) return EditUpdatableSTAB(es);
  if (k == Key("load_new_form_UPD_OPTIONS")) return EditSTABUpdateOptions(es);
  return std::nullopt;
}

// Rows K1 to K17 of the control module.
Text ControlModuleRow(const FormScope& s, const std::string& k) {
  const emitters::Emit e = s.Emit();
  const emit::EmitScope es = s.Scope();
  auto old_info = [&](const char* mode) {
    return mtab::EditDeclareOldInfo(s.d, s.d.settings.TemplateVersion, mode, s.trace);
  };
  if (k == Key("DECLARATIONS_RELTAB")) return old_info("RELTAB");
  if (k == Key("DECLARATIONS_FIELDS")) return old_info("FIELDS");
  if (k == Key("DECLARATIONS_MESSAGES")) return emitters::EditDeclareMess(e, "CBAS");
  if (k == Key("move_from_form_MOVE_1")) return EditSTABMoveFromForm(es, "1");
  if (k == Key("move_from_form_MOVE_2")) return EditSTABMoveFromForm(es, "2");
  if (k == Key("DECLARATIONS_COMBUF")) return EditSTABDeclBuf(es);
  if (k == Key("receive_data_RECEIVE")) return emit::EditReceiveData(es, "RECEIVE");
  if (k == Key("send_data_SEND")) return emitters::EditSendData(e, "SEND");
  if (k == Key("move_to_form_MOVE")) return emit::EditMoveToForm(es);
  if (k == Key("InitText_BasicLanguage2")) return emitters::EditInitTextBasic2(e, "CBAS");
  if (k == Key("data_entry_DELIVERED")) return emit::EditDataEntry(es, "DELIVERED");
  if (k == Key("data_exit_RETURN")) return emitters::EditDataExit(e);
  if (k == Key("selfield_col_ADD")) return emit::EditFieldColAdd(es, "SEL_FIELD");
  if (k == Key("gridfield_col_ADD")) return emit::EditFieldColAdd(es, "GRID_FIELD");
  for (const char* mode : {"ACTIVATE", "DEACTIVATE", "REMOVE_FIELDS"})
    if (k == Key((std::string("updateMTAB_") + mode).c_str())) return EditMTABFieldColInstance(es, mode);
  return std::nullopt;
}

// Rows P1 to P8 of the database module.
Text DatabaseModuleRow(const FormScope& s, const std::string& k) {
  static const std::pair<const char*, const char*> kRows[] = {
      {"init_INIT", "INIT"},   {"get_page_SELECT", "SELECT"}, {"get_page_FROM_REL", "FROM_REL"},
      {"get_page_WHERE", "WHERE"}, {"get_page_ORDERBY", "ORDERBY"}, {"get_page_CONV", "CONV"},
      {"get_page_NO_OF_ROWS", "NO_OF_ROWS"}, {"get_page_CONV2", "CONV2"}};
  for (const auto& [name, mode] : kRows)
    if (k == Key(name)) return EditOBASGetPage(s.Scope(), mode);
  return std::nullopt;
}

// Rows Q1 to Q13 of the entity class.
Text EntityClassRow(const FormScope& s, const std::string& k) {
  const emit::EmitScope es = s.Scope();
  if (k == Key("DECLARATIONS_PSIZE")) return EditDeclarePsize(es);
  static const std::pair<const char*, const char*> kSelect[] = {
      {"DECLARATIONS_PROPS", "OLD_INFO"}, {"db_prop_select", "DEFINE"}, {"set_select_prop", "SET_PROP"},
      {"init_FIELDCOL", "INIT_COLL"}};
  for (const auto& [name, mode] : kSelect)
    if (k == Key(name)) return EditSTABDBSelProp(es, mode);
  static const std::pair<const char*, const char*> kList[] = {
      {"db_prop_list", "DEFINE"},      {"get_prop_list", "GET_PROP"},     {"db_clearprop", "CLEAR_PROP"},
      {"get_rowvalue_max", "GET_MAX"}, {"get_rowvalue_move", "GET_MOVE"}, {"set_rowvalue_max", "SET_MAX"},
      {"set_rowvalue_move", "SET_MOVE"}, {"db_redimprop", "REDIM"}};
  for (const auto& [name, mode] : kList)
    if (k == Key(name)) return EditSTABDBListProp(es, mode);
  return std::nullopt;
}

// Rows R1 to R6 of the TP client module.
Text TpClientRow(const TpClientEmitters& tp, const std::string& k) {
  static const std::pair<const char*, const char*> kDeclare[] = {
      {"DECLARATIONS_COMBUF", "COMBUF"}, {"DECLARATIONS_SEL_VALUES", "SEL_VALUES"}, {"DECLARATIONS_PSIZE", "PSIZE"}};
  for (const auto& [name, mode] : kDeclare)
    if (k == Key(name)) return tp.STQYP01TBASDeclare ? tp.STQYP01TBASDeclare(mode) : "";
  static const std::pair<const char*, const char*> kPage[] = {
      {"get_page_SEL_VALUES", "SEL_VALUES"}, {"get_page_DIM_ARR", "DIM_ARR"}, {"get_page_CONV", "CONV"}};
  for (const auto& [name, mode] : kPage)
    if (k == Key(name)) return tp.STQYP01TBASGetPage ? tp.STQYP01TBASGetPage(mode) : "";
  return std::nullopt;
}

// The Get and Let procedures of every selection property that the earlier
// class did not have, from the class template's model pair.
void EditSTABDCLSInsertProc(const FormScope& s, OutputFile& out, const std::string& path, std::string& error) {
  const std::string trace = "EditSTABDCLSInsertProc, File '" + path + "'";
  s.Trace(trace);
  std::string sn = reader::Upper(s.Short());
  for (char& ch : sn)
    if (ch == '_') ch = 'x';
  const std::string module = s.d.job.gVsModalFlag == "Y" ? "ZxSTABFIxA90xZ" : "ZxSTABxA90xZ";
  for (const reader::ScreenField& f : s.d.ScreenFieldIndex) {
    if (f.prop_flag != "Y") continue;
    s.Restart(trace);
    s.Pump();
    const std::string table = reader::Lower(s.Col(f.coldef_link, reader::coldef::TABLE_NAME));
    const std::string property = std::string(f.table == "tse2" ? "T_" : "F_") + table + "_" + f.column;
    std::string get = forms::Replace(s.pieces.SDCLSGetProperty, module, sn);
    get = forms::Replace(get, "F_Z_TNAME_Z_Z_CNAME_Z", property);
    std::string let = forms::Replace(s.pieces.SDCLSLetProperty, module, sn);
    let = forms::Replace(let, "F_Z_TNAME_Z_Z_CNAME_Z", property);
    let = forms::Replace(let, "Z_TNAME_Z_Z_CNAME_Z", table + "_" + f.column);
    let = forms::Replace(let, "Z_TNAME_Z", table);
    let = forms::Replace(let, "Z_CNAME_Z", f.column);
    if (!out.WriteLine(get) || !out.WriteLine(let)) {
      error = "Error during write to file " + path;
      return;
    }
  }
}

// Step 7 of every handler: the text and one line end; a failed write is
// reported with the path.
void Write(OutputFile& out, const Text& text, const std::string& path, std::string& error) {
  if (!out.WriteLine(text.value_or(""))) error = "Error during write to file " + path;
}

bool InsertCommand(const std::string& command) { return command == "INSERT_BEFORE" || command == "INSERT_AFTER"; }

}  // namespace

void AddSelectTableHandlers(GeneratorContext& ctx, reader::DesignIndexes& d, forms::MasterTableHandlerState& state,
                            const TpClientEmitters& tp) {
  GeneratorContext* g = &ctx;
  reader::DesignIndexes* design = &d;
  forms::MasterTableHandlerState* st = &state;
  // The frame shared by the handlers: error text and trace emptied, the
  // scope of the emitters made.
  auto scope = [g, design, st](std::string& error) {
    error.clear();
    g->EmitTrace.clear();
    return FormScope{*design, g->EmitTrace, g->pieces, st->run, [g] { g->PumpEvents(); }};
  };

  ctx.handlers["InsertSBFRM"] = [scope](int, const std::string& cmd, const std::string&, const std::string& p2,
                                        const std::string& marker, OutputFile& out, const std::string& line,
                                        std::string& new_line, const std::string& path, std::string& error) {
    const FormScope s = scope(error);
    if (cmd == "FORM_CAPTION") {
      new_line = forms::EditControlCaption(s, 0, "FORM", line);
    } else if (cmd == "GRID_COLS") {
      new_line = forms::EditFldGridCols(s, line);
    } else if (cmd == "INSERT_SFIELD") {
      forms::EditMTABFRMInsertAfld(s, 0, out, path, error);
    } else if (cmd == "INSERT_PROC") {
      forms::EditMTABFRMInsertProc(s, 0, out, path, error);
    } else if (forms::FieldPropertyCommand(s, cmd, p2, line, new_line)) {
    } else if (InsertCommand(cmd)) {
      Text text = forms::FieldBlockText(s, p2, marker, true);
      if (!text) text = FormRow(s, marker);
      Write(out, text, path, error);
    }
  };

  ctx.handlers["InsertSCBAS"] = [scope](int, const std::string& cmd, const std::string&, const std::string&,
                                        const std::string& marker, OutputFile& out, const std::string&, std::string&,
                                        const std::string& path, std::string& error) {
    const FormScope s = scope(error);
    if (cmd == "INSERT_PROC") {
      // The control module gets no procedures of its own per field.
      s.Trace("EditSTABCBASInsertProc, File '" + path + "'");
    } else if (InsertCommand(cmd)) {
      Write(out, ControlModuleRow(s, marker), path, error);
    }
  };

  ctx.handlers["InsertSOBAS"] = [scope](int, const std::string& cmd, const std::string& p1, const std::string&,
                                        const std::string& marker, OutputFile& out, const std::string&, std::string&,
                                        const std::string& path, std::string& error) {
    const FormScope s = scope(error);
    if (cmd == "REPLACE_LINE") {
      Write(out, p1 == "OBASd_GetPage" ? EditOBASd_GetPage(s.Scope()) : "", path, error);
    } else if (InsertCommand(cmd)) {
      Write(out, DatabaseModuleRow(s, marker), path, error);
    }
  };

  ctx.handlers["InsertSDCLS"] = [scope](int, const std::string& cmd, const std::string&, const std::string&,
                                        const std::string& marker, OutputFile& out, const std::string&, std::string&,
                                        const std::string& path, std::string& error) {
    const FormScope s = scope(error);
    if (cmd == "INSERT_PROC") {
      EditSTABDCLSInsertProc(s, out, path, error);
    } else if (InsertCommand(cmd)) {
      Write(out, EntityClassRow(s, marker), path, error);
    }
  };

  ctx.handlers["InsertSTBAS"] = [scope, tp](int, const std::string& cmd, const std::string& p1, const std::string&,
                                            const std::string& marker, OutputFile& out, const std::string&,
                                            std::string&, const std::string& path, std::string& error) {
    scope(error);
    if (cmd == "REPLACE_LINE") {
      const bool heading = p1 == "TBASd_GetPage" && tp.STQYP01TBASd_GetPage;
      Write(out, heading ? tp.STQYP01TBASd_GetPage() : "", path, error);
    } else if (InsertCommand(cmd)) {
      Write(out, TpClientRow(tp, marker), path, error);
    }
  };
}

}  // namespace generator::stab
