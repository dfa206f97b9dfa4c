#include "design/generator/stab/event_lists.h"

#include "design/generator/mtab/event_rows.h"

namespace generator::stab {

namespace {

using namespace mtab::rows;

// The procedures of the updatable grid, dropped from the form of a module
// that opens no master-table module for a row.
constexpr const char* kGridUpdateProcedures[] = {
    "Sub dbgrd_stab_BeforeColUpdate", "Sub dbgrd_stab_BeforeDelete",     "Sub dbgrd_stab_BeforeInsert",
    "Sub dbgrd_stab_UnboundAddData",  "Sub dbgrd_stab_UnboundDeleteRow", "Sub dbgrd_stab_UnboundWriteData",
    "Sub ValidateCell",               "Sub MoveFromCellsToMTAB",         "Sub MoveFromMTABToCells",
    "Sub ConvertCellValue"};

// The end of the lists of the two files that read pages: the test blocks of
// a VB432 template dropped, else the heading of the page read replaced by
// the one that `handler_key` writes from the design.
void PageReadEnd(EventRows& c, const std::string& version, const std::string& handler_key) {
  if (version == "VB432") {
    Removed(c, "get_page_TEST_TEMPLATE1");
    Removed(c, "get_page_TEST_TEMPLATE2");
    return;
  }
  AddEvent(c, "REPLACE_LINE", "d_GetPage (p_curr_indx%, p_method$, rowsPerPage As Integer", "", handler_key);
  if (version == "VB4")
    AddEvent(c, "REPLACE_LINE", "d_GetPage(p_curr_indx%, p_method$, rowsPerPage As Integer", "", handler_key);
}

}  // namespace

SelectModuleValues SelectValuesOf(const reader::DesignIndexes& d, const std::string& template_version,
                                  const std::string& project_type) {
  SelectModuleValues m;
  m.TemplateVersion = template_version;
  m.ProjectType = project_type;
  m.find_form = d.job.gVsModalFlag == "Y";
  m.prefix = d.job.ModulePrefix;
  m.identifier = d.job.gVsShortNameX;
  m.print_form_identifier = d.job.gVsPrintFormX;
  m.name = reader::Lower(d.job.gVsModuleName);
  m.main_table = d.job.gVsMainTable;
  m.main_table_db = d.job.gVsMainTableLong;
  if (!d.ModuleDefIndex.Empty()) m.select_column = d.ModuleDefIndex[1][reader::moddef::SELECT_COLUMN];
  return m;
}

void InitEventsSBFRM(EditListStore& store, const SelectModuleValues& m) {
  const bool vb432 = m.TemplateVersion == "VB432";
  const bool list = !m.find_form;
  KindEditLists& l = Fresh(store, "SBFRM");
  l.PlaceholderList.push_back({list ? "Z_STAB_A80_Z" : "Z_STABFI_A80_Z", m.prefix});
  if (Vb4Family(m.TemplateVersion)) {
    l.PlaceholderList.push_back({list ? "STABVB_" : "STABFI_B", Upper(m.prefix) + (list ? "" : "B")});
    // The update module's prefix, as the names of generated code hold it:
    // the blanks a design column pads it with are no part of it.
    l.PlaceholderList.push_back({"Z_MTAB_A80_Z", reader::Lower(reader::TrimText(m.select_column))});
  }

  AddEvent(l.FormEventList, "INSERT_SFIELD", "Begin", "End", "sel_frame");
  AddEvent(l.FormEventList, "FORM_CAPTION", "Caption", "");
  AddEvent(l.FormEventList, "GRID_COLS", "Begin", "End", "grd_stab");

  EventRows& c = l.ProcEventList;
  Pair(c, "DECLARATIONS_MESSAGES");
  if (!vb432) {
    if (list) Pair(c, "DECLARATIONS_WIND_ID");
    Pairs(c, {"DECLARATIONS_PSIZE", "data_entry_CHK_SELECT", "clear_field_CLEAR", "set_defval_MOVE",
              "data_entry_CLR_SELECT", "data_entry_DELIVERED", "get_page_COL_ARR", "get_page_DB", "get_page_CHK_FOUND",
              "get_page_FPAGE", "get_page_NPAGE", "data_exit_RETURN"});
    if (list) Pairs(c, {"clear_comm_CLEAR", "show_calling_form_ZORDER"});
  }
  if (list) Pairs(c, {"new_record_ACTIVATE", "attributes_ACTIVATE"});
  Pairs(c, {"data_entry_SETFOCUS", "load_new_form_COLUMN_1", "load_new_form_COLUMN_2", "prepare_lov_LOV"});
  if (!vb432) return;
  Pairs(c, {"DECLARATIONS_GRIDCOL", "DECLARATIONS_INS_OK", "DECLARATIONS_UPD_OK", "DECLARATIONS_DEL_OK",
            "read_data_MOVE"});
  Emptied(c, "InitText_UserLanguage");
  Pairs(c, {"InitText_BasicLanguage2", "InitGridCol_BasicLanguage", "load_new_form_ADD_GRID", "move_from_form_MOVE",
            "move_to_form_MOVE", "celldefval_SET", "cellset_LOCKED", "cellupdate_VALIDATE", "cellcheck_DISPLAY",
            "celldelete_SHIFT", "celldelete_CLEAR", "load_new_form_UPD_STAB", "load_new_form_UPD_OPTIONS"});
  if (!reader::TrimText(m.select_column).empty()) return;
  for (const char* procedure : kGridUpdateProcedures) AddEvent(c, "DELETE_INCLUDE", procedure, "End Sub");
}

void InitEventsSCBAS(EditListStore& store, const SelectModuleValues& m) {
  const bool vb432 = m.TemplateVersion == "VB432";
  const bool list = !m.find_form;
  KindEditLists& l = Fresh(store, "SCBAS");
  l.PlaceholderList.push_back({list ? "Z_STAB_A80_Z" : "Z_STABFI_A80_Z", m.prefix});
  if (Vb4Family(m.TemplateVersion)) {
    if (list)
      l.PlaceholderList.push_back({"STABVB_", Upper(m.prefix)});
    else
      l.PlaceholderList.push_back({"\"STABFI_C\"", "\"" + Upper(m.prefix) + "C\""});
    l.PlaceholderList.push_back({list ? "ZxSTABxA90xZ" : "ZxSTABFIxA90xZ",
                                 m.ProjectType == "ClientOnly" ? m.print_form_identifier : m.identifier});
  }

  EventRows& c = l.ProcEventList;
  Pairs(c, {"DECLARATIONS_RELTAB", "DECLARATIONS_FIELDS"});
  if (!vb432) Pairs(c, {"move_from_form_MOVE_1", "move_from_form_MOVE_2", "DECLARATIONS_COMBUF"});
  if (list) Pairs(c, {"receive_data_RECEIVE", "send_data_SEND"});
  if (!vb432) {
    Pair(c, "move_to_form_MOVE");
    return;
  }
  Pair(c, "DECLARATIONS_MESSAGES");
  Emptied(c, "InitText_UserLanguage");
  Pairs(c, {"InitText_BasicLanguage2", "data_entry_DELIVERED", "data_exit_RETURN", "selfield_col_ADD",
            "gridfield_col_ADD", "updateMTAB_ACTIVATE", "updateMTAB_DEACTIVATE", "updateMTAB_REMOVE_FIELDS"});
}

void InitEventsSOBAS(EditListStore& store, const SelectModuleValues& m) {
  const bool vb432 = m.TemplateVersion == "VB432";
  const bool list = !m.find_form;
  KindEditLists& l = Fresh(store, "SOBAS");
  l.PlaceholderList = {{list ? "Z_STAB_A80_Z" : "Z_STABFI_A80_Z", m.prefix},
                       {"_A04_", m.main_table_db},
                       {"_A04M_", m.main_table}};
  if (Vb4Family(m.TemplateVersion)) {
    l.PlaceholderList.push_back({list ? "STABVB_" : "STABFI_O", Upper(m.prefix) + (list ? "" : "O")});
    l.PlaceholderList.push_back({list ? "ZxSTABxA90xZ" : "ZxSTABFIxA90xZ", m.identifier});
  }
  l.OldPlaceholderList = {{"_A04_", m.main_table_db}, {"_A04M_", m.main_table}};

  EventRows& c = l.ProcEventList;
  Pairs(c, {"init_INIT", "get_page_SELECT", "get_page_FROM_REL", "get_page_WHERE", "get_page_ORDERBY",
            "get_page_CONV"});
  if (!vb432) Pair(c, "get_page_NO_OF_ROWS");
  Pair(c, "get_page_CONV2");
  PageReadEnd(c, m.TemplateVersion, "OBASd_GetPage");
}

void InitEventsSDCLS(EditListStore& store, const SelectModuleValues& m) {
  const bool list = !m.find_form;
  KindEditLists& l = Fresh(store, "SDCLS");
  l.PlaceholderList = {{list ? "Z_STAB_A80_Z" : "Z_STABFI_A80_Z", m.prefix},
                       {list ? "ZxSTABxA90xZ" : "ZxSTABFIxA90xZ", m.identifier}};
  Pairs(l.ProcEventList, {"DECLARATIONS_PROPS", "DECLARATIONS_PSIZE", "db_prop_select", "db_prop_list",
                          "set_select_prop", "get_prop_list", "db_clearprop", "get_rowvalue_max", "get_rowvalue_move",
                          "set_rowvalue_max", "set_rowvalue_move", "db_redimprop", "init_FIELDCOL"});
}

void InitEventsSTBAS(EditListStore& store, const SelectModuleValues& m) {
  const bool list = !m.find_form;
  KindEditLists& l = Fresh(store, "STBAS");
  l.PlaceholderList = {{list ? "Z_STAB_A80_Z" : "Z_STABFI_A80_Z", m.prefix},
                       {list ? "Z_STAB_A80_LONG_Z" : "Z_STABFI_A80_LONG_Z", m.name}};
  if (Vb4Family(m.TemplateVersion)) {
    l.PlaceholderList.push_back({list ? "STABVB_" : "STABFI_T", Upper(m.prefix) + (list ? "" : "T")});
    l.PlaceholderList.push_back({list ? "ZxSTABxA90xZ" : "ZxSTABFIxA90xZ", m.identifier});
  }
  EventRows& c = l.ProcEventList;
  Pairs(c, {"DECLARATIONS_COMBUF", "DECLARATIONS_SEL_VALUES", "DECLARATIONS_PSIZE", "get_page_SEL_VALUES"});
  if (m.TemplateVersion != "VB432") Pair(c, "get_page_DIM_ARR");
  Pair(c, "get_page_CONV");
  PageReadEnd(c, m.TemplateVersion, "TBASd_GetPage");
}

}  // namespace generator::stab
