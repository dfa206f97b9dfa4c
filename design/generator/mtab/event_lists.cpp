#include "design/generator/mtab/event_lists.h"

#include "design/common/text_services.h"
#include "design/generator/mtab/event_rows.h"

namespace generator::mtab {

namespace {

using namespace rows;

void FrameRows(EventRows& rows) {
  AddEvent(rows, "INSERT_KFIELD", "Begin", "End", "key_frame");
  AddEvent(rows, "INSERT_AFIELD", "Begin", "End", "attr_frame");
  AddEvent(rows, "FORM_CAPTION", "Caption", "");
}

}  // namespace

ModuleValues ValuesOf(const reader::DesignIndexes& d, const std::string& template_version,
                      const std::string& project_type) {
  ModuleValues m;
  m.TemplateVersion = template_version;
  m.ProjectType = project_type;
  m.prefix = d.job.ModulePrefix;
  m.name = reader::Lower(d.job.gVsModuleName);
  m.identifier = design::WOLK_ReplaceSymbol(Upper(m.prefix), "_", "x");
  m.print_form_identifier = d.job.gVsPrintFormX;
  m.main_table = d.job.gVsMainTable;
  m.main_table_db = d.job.gVsMainTableLong;
  return m;
}

void InitEventsBFRM(EditListStore& store, const ModuleValues& m) {
  const bool vb432 = m.TemplateVersion == "VB432";
  KindEditLists& l = Fresh(store, "BFRM");
  l.PlaceholderList.push_back({"Z_MTAB_A80_Z", m.prefix});
  if (Vb4Family(m.TemplateVersion)) l.PlaceholderList.push_back({"MTABVB_", Upper(m.prefix)});

  FrameRows(l.FormEventList);
  if (vb432) {
    for (int n = 1; n <= 8; ++n) {
      const std::string d = std::to_string(n);
      AddEvent(l.FormEventList, "INSERT_E" + d + "FIELD", "Begin", "End", "ext" + d + "_frame");
    }
  }

  EventRows& c = l.ProcEventList;
  Pairs(c, {"DECLARATIONS_MESSAGES", "DECLARATIONS_INS_OK", "DECLARATIONS_UPD_OK", "DECLARATIONS_DEL_OK"});
  if (!vb432)
    Pairs(c, {"DECLARATIONS_WIND_ID",    "clear_field_CLEAR",   "chk_del_ok_CHECK",        "chk_del_ok_CHK_CHILD",
              "chk_save_ok_CHECK_1",     "chk_save_ok_CHECK_2", "chk_curr_record_COMPARE", "show_calling_form_ZORDER",
              "compare_record_COMPARE",  "fld_pos_VALID",       "save_old_record_SAVE",    "data_entry_CHK_PKEY",
              "data_entry_RESTORE_PKEY", "data_entry_CLR_PKEY", "data_entry_DELIVERED",    "restore_key_MOVE",
              "data_exit_RETURN",        "save_key_MOVE",       "set_defval_MOVE",         "undo_record_MOVE",
              "update_toggle_CONV"});
  Pairs(c, {"fld_pos_ENABLE", "fld_pos_SETFOCUS", "data_entry_FUNC", "prepare_lov_LOV", "key_pos_ENABLE",
            "key_pos_SETFOCUS"});
  if (vb432) {
    Pairs(c, {"prepare_TABS"});
    for (int n = 0; n <= 8; ++n) Pair(c, "tab" + std::to_string(n) + "_SETFOCUS");
    Pairs(c, {"insertmode_reltab"});
    Emptied(c, "InitText_UserLanguage");
    Pairs(c, {"InitText_BasicLanguage2", "move_from_form_MOVE", "move_to_form_MOVE", "enabled_when"});
  }
}

void InitEventsExtFRM(EditListStore& store, const ModuleValues& m, int n) {
  KindEditLists l;
  const std::string d = std::to_string(n);
  l.PlaceholderList = {{"Z_MTAB_A80_Z1", m.prefix + d},
                       {"Z_MTAB_A80_Zc_FromFormE1", m.prefix + "c_FromFormE" + d},
                       {"Z_MTAB_A80_Z", m.prefix},
                       {"b_comm(t_calling_indx).iochk_table, 1", "b_comm(t_calling_indx).iochk_table, " + d}};
  FrameRows(l.FormEventList);
  Pairs(l.ProcEventList,
        {"undo_record_e1_MOVE", "load_new_form_e1_FIRST_FLD", "prepare_lov_e1_LOV", "save_old_record_e1_SAVE"});
  if (n < 1 || n > 8) return;
  Fresh(store, d + "FRM") = std::move(l);
}

void InitEventsCBAS(EditListStore& store, const ModuleValues& m) {
  const bool vb432 = m.TemplateVersion == "VB432";
  KindEditLists& l = Fresh(store, "CBAS");
  l.PlaceholderList.push_back({"Z_MTAB_A80_Z", m.prefix});
  if (Vb4Family(m.TemplateVersion)) {
    l.PlaceholderList.push_back({"MTABVB_", Upper(m.prefix)});
    l.PlaceholderList.push_back(
        {"ZxMTABxA90xZ", m.ProjectType == "ClientOnly" ? m.print_form_identifier : m.identifier});
  }
  EventRows& c = l.ProcEventList;
  Pairs(c, {"DECLARATIONS_RELTAB", "DECLARATIONS_FIELDS", "DECLARATIONS_EXTFORMS", "DECLARATIONS_CMDBUTTNS",
            "DECLARATIONS_MESSAGES", "DECLARATIONS_SUBRELTAB", "calculate_CALC"});
  if (!vb432) Pairs(c, {"move_from_form_MOVE", "read_toggle_CONV", "DECLARATIONS_COMBUF", "move_to_form_MOVE"});
  Pairs(c, {"receive_data_RECEIVE", "send_data_SEND"});
  if (!vb432) return;
  Emptied(c, "InitText_UserLanguage");
  Pairs(c, {"InitText_BasicLanguage2", "field_col_ADD", "chk_del_ok_CHECK", "chk_del_ok_CHK_CHILD",
            "data_entry_DELIVERED", "data_exit_RETURN"});
}

void InitEventsOBAS(EditListStore& store, const ModuleValues& m) {
  const bool vb432 = m.TemplateVersion == "VB432";
  KindEditLists& l = Fresh(store, "OBAS");
  l.PlaceholderList = {{"Z_MTAB_A80_Z", m.prefix}, {"_A04_", m.main_table_db}, {"_A04M_", m.main_table}};
  if (Vb4Family(m.TemplateVersion)) {
    l.PlaceholderList.push_back({"MTABVB_", Upper(m.prefix)});
    l.PlaceholderList.push_back({"ZxMTABxA90xZ", m.identifier});
  }
  l.OldPlaceholderList = {{"_A04_", m.main_table_db}, {"_A04M_", m.main_table}};
  EventRows& c = l.ProcEventList;
  if (!vb432) Pair(c, "chk_childs_STMTHANDLE");
  OnMarker(c, "NEW_CHK_CHILD", "(* _Zchk_childs_CT_ *)");
  OnMarker(c, "NEW_GETREL_LEVEL1", "(* _Zget_record_SR_*_ *)");
  OnMarker(c, "NEW_GETREL_LEVEL2", "(* _..Zget_record_SR_%_ *)");
  OnMarker(c, "NEW_SAVEREL", "(* _Zsave_record_SR_ *)");
  Pairs(c, {"delete_record_DECL", "delete_record_MOVE", "delete_record_1"});
  if (!vb432) Pair(c, "get_record_STMTHANDLE");
  Pairs(c, {"get_record_MATCH", "get_record_FIRST", "get_record_PREV", "get_record_NEXT", "get_record_LAST"});
  if (!vb432) Pair(c, "get_record_CONV1");
  Pair(c, "get_record_CONV2");
  if (!vb432) Pair(c, "save_record_STMTHANDLE");
  Pairs(c, {"save_record_DECL", "save_record_MOVE", "save_record_INSERT1", "save_record_INSERT2", "save_record_UPDATE1",
            "save_record_UPDATE2"});
  if (!vb432) return;
  Pairs(c,
        {"chk_childs_INIT_STMTHANDLE", "get_record_INIT_STMTHANDLE", "get_record_SELECT", "save_record_INIT_STMTHANDLE",
         "chk_childs_TERM_STMTHANDLE", "get_record_TERM_STMTHANDLE", "save_record_TERM_STMTHANDLE"});
}

void InitEventsDCLS(EditListStore& store, const ModuleValues& m) {
  KindEditLists& l = Fresh(store, "DCLS");
  l.PlaceholderList = {{"Z_MTAB_A80_Z", m.prefix}, {"ZxMTABxA90xZ", m.identifier}};
  EventRows& c = l.ProcEventList;
  Pair(c, "DECLARATIONS_PROPS");
  Pairs(c, {"db_properties", "set_properties", "get_properties", "init_FIELDCOL", "getlatest_properties",
            "setdefval_properties", "scan_outproperties"});
}

void InitEventsTBAS(EditListStore& store, const ModuleValues& m) {
  const bool vb432 = m.TemplateVersion == "VB432";
  KindEditLists& l = Fresh(store, "TBAS");
  l.PlaceholderList = {{"Z_MTAB_A80_Z", m.prefix}, {"Z_MTAB_A80_LONG_Z", m.name}};
  if (Vb4Family(m.TemplateVersion)) {
    l.PlaceholderList.push_back({"MTABVB_", Upper(m.prefix)});
    l.PlaceholderList.push_back({"ZxMTABxA90xZ", m.identifier});
  }
  EventRows& c = l.ProcEventList;
  Pair(c, vb432 ? "DECLARATIONS_ASCIIWKSP" : "DECLARATIONS_NOIOWKSP");
  Pair(c, "get_record_DEFVAL_REL");
  if (!vb432) Pair(c, "movefrom_MOVE1");
  Pairs(c, {"movefrom_MOVE2", "moveto_MOVE"});
  if (!vb432) return;
  for (const char* b : {"chk_childs_TEST_TEMPLATE", "delete_record_TEST_TEMPLATE", "get_record_TEST_TEMPLATE",
                        "save_record_TEST_TEMPLATE"})
    Removed(c, b);
}

}  // namespace generator::mtab
