// The edit lists of the select-table form and control module for each
// template version and family.
#include "design/generator/stab/event_lists.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "design/generator/mtab/tests/list_rows.h"

namespace generator::stab {
namespace {

using mtab::testing::Row;

SelectModuleValues Module(const std::string& version, bool find_form, const std::string& select_column = "custmas") {
  SelectModuleValues m;
  m.TemplateVersion = version;
  m.ProjectType = "ClientServer";
  m.find_form = find_form;
  m.prefix = "my_mod";
  m.identifier = "MYxMOD";
  m.print_form_identifier = "SALESxBASE";
  m.select_column = select_column;
  m.name = "customer_list";
  m.main_table = "customer";
  m.main_table_db = "Customer Master";
  return m;
}

// The block names of the refresh pairs, in order, with "-" + name for a
// block that is only emptied; a pair whose rows are not as built fails.
std::vector<std::string> Blocks(const EventRows& rows) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const EditEvent& e = rows[i];
    if (e.command != "DELETE_BETWEEN") continue;
    const std::string name = e.first.substr(5, e.first.size() - 5 - 6);
    EXPECT_EQ(e.first, "(* _Z" + name + ".._ *)");
    EXPECT_EQ(e.second, "(* _..Z" + name + "_ *)");
    if (i + 1 < rows.size() && rows[i + 1].command == "INSERT_BEFORE") {
      EXPECT_EQ(rows[i + 1], Row("INSERT_BEFORE", e.second, e.second)) << name;
      names.push_back(name);
    } else {
      names.push_back("-" + name);
    }
  }
  return names;
}

std::vector<std::string> Without(std::vector<std::string> all, const std::vector<std::string>& left_out) {
  std::erase_if(all, [&](const std::string& b) { return std::ranges::find(left_out, b) != left_out.end(); });
  return all;
}

const std::vector<std::string> kVb4FormBlocks = {
    "DECLARATIONS_MESSAGES", "DECLARATIONS_WIND_ID",     "DECLARATIONS_PSIZE",     "data_entry_CHK_SELECT",
    "clear_field_CLEAR",     "set_defval_MOVE",          "data_entry_CLR_SELECT",  "data_entry_DELIVERED",
    "get_page_COL_ARR",      "get_page_DB",              "get_page_CHK_FOUND",     "get_page_FPAGE",
    "get_page_NPAGE",        "data_exit_RETURN",         "clear_comm_CLEAR",       "show_calling_form_ZORDER",
    "new_record_ACTIVATE",   "attributes_ACTIVATE",      "data_entry_SETFOCUS",    "load_new_form_COLUMN_1",
    "load_new_form_COLUMN_2", "prepare_lov_LOV"};
const std::vector<std::string> kVb432FormBlocks = {
    "DECLARATIONS_MESSAGES",  "new_record_ACTIVATE",    "attributes_ACTIVATE",       "data_entry_SETFOCUS",
    "load_new_form_COLUMN_1", "load_new_form_COLUMN_2", "prepare_lov_LOV",           "DECLARATIONS_GRIDCOL",
    "DECLARATIONS_INS_OK",    "DECLARATIONS_UPD_OK",    "DECLARATIONS_DEL_OK",       "read_data_MOVE",
    "-InitText_UserLanguage", "InitText_BasicLanguage2", "InitGridCol_BasicLanguage", "load_new_form_ADD_GRID",
    "move_from_form_MOVE",    "move_to_form_MOVE",      "celldefval_SET",            "cellset_LOCKED",
    "cellupdate_VALIDATE",    "cellcheck_DISPLAY",      "celldelete_SHIFT",          "celldelete_CLEAR",
    "load_new_form_UPD_STAB", "load_new_form_UPD_OPTIONS"};

TEST(SelectFormLists, BlocksByVersionAndFamily) {
  struct Case {
    std::string version;
    bool find_form;
    std::vector<std::string> blocks;
  };
  const Case cases[] = {
      {"VB4", false, kVb4FormBlocks},
      {"VB4", true,
       Without(kVb4FormBlocks, {"DECLARATIONS_WIND_ID", "clear_comm_CLEAR", "show_calling_form_ZORDER",
                                "new_record_ACTIVATE", "attributes_ACTIVATE"})},
      {"VB3", false, kVb4FormBlocks},
      {"VB432", false, kVb432FormBlocks},
      {"VB432", true, Without(kVb432FormBlocks, {"new_record_ACTIVATE", "attributes_ACTIVATE"})},
  };
  for (const Case& c : cases) {
    EditListStore store;
    InitEventsSBFRM(store, Module(c.version, c.find_form));
    const KindEditLists& l = *store.Find("FBFRM");  // one set for both kinds
    EXPECT_EQ(Blocks(l.ProcEventList), c.blocks) << c.version << " " << c.find_form;
    EXPECT_TRUE(std::ranges::none_of(l.ProcEventList, [](const EditEvent& e) { return e.command == "DELETE_INCLUDE"; }));
    ASSERT_EQ(l.FormEventList.size(), 3u);
    EXPECT_EQ(l.FormEventList[0], Row("INSERT_SFIELD", "Begin", "End", "sel_frame"));
    EXPECT_EQ(l.FormEventList[1], Row("FORM_CAPTION", "Caption", ""));
    EXPECT_EQ(l.FormEventList[2], Row("GRID_COLS", "Begin", "End", "grd_stab"));
    EXPECT_TRUE(l.OldPlaceholderList.empty());
  }
}

TEST(SelectFormLists, PlaceholdersAndTheGridUpdateProceduresOfAModuleWithoutMasterTable) {
  EditListStore store;
  InitEventsSBFRM(store, Module("VB432", true, "  "));
  const KindEditLists& l = *store.Find("SBFRM");
  EXPECT_EQ(l.PlaceholderList, (PlaceholderRows{{"Z_STABFI_A80_Z", "my_mod"}, {"STABFI_B", "MY_MODB"},
                                                 {"Z_MTAB_A80_Z", ""}}));
  const EventRows& c = l.ProcEventList;
  ASSERT_GE(c.size(), 10u);
  EXPECT_EQ(c[c.size() - 10], Row("DELETE_INCLUDE", "Sub dbgrd_stab_BeforeColUpdate", "End Sub"));
  EXPECT_EQ(c.back(), Row("DELETE_INCLUDE", "Sub ConvertCellValue", "End Sub"));

  InitEventsSBFRM(store, Module("VB4", false, "CustMas"));
  EXPECT_EQ(store.Find("SBFRM")->PlaceholderList,
            (PlaceholderRows{{"Z_STAB_A80_Z", "my_mod"}, {"STABVB_", "MY_MOD"}, {"Z_MTAB_A80_Z", "custmas"}}));
  InitEventsSBFRM(store, Module("VB3", false));
  EXPECT_EQ(store.Find("SBFRM")->PlaceholderList, (PlaceholderRows{{"Z_STAB_A80_Z", "my_mod"}}));
}

// The update module's prefix as the module definition holds it, padded or
// not, gives the word of the form in lower case and without blanks.
TEST(SelectFormLists, TheUpdateModuleIsWrittenTrimmedInLowerCase) {
  const struct {
    const char* select_column;
    const char* word;
  } cases[] = {{"CustMas", "custmas"}, {"CUSTMAS   ", "custmas"}, {"  ordmod ", "ordmod"}, {"   ", ""}, {"", ""}};
  for (const auto& c : cases) {
    for (const char* version : {"VB4", "VB432"}) {
      reader::DesignIndexes d;
      d.job.ModulePrefix = "custlst";
      d.job.gVsModalFlag = "N";
      reader::ModuleDefRow row;
      row[reader::moddef::SELECT_COLUMN] = c.select_column;
      d.ModuleDefIndex.Append(row);
      EditListStore store;
      InitEventsSBFRM(store, SelectValuesOf(d, version, "ClientServer"));
      const PlaceholderRows& p = store.Find("SBFRM")->PlaceholderList;
      ASSERT_EQ(p.size(), 3u);
      EXPECT_EQ(p[2], (Placeholder{"Z_MTAB_A80_Z", c.word})) << version << " '" << c.select_column << "'";
    }
  }
}

TEST(SelectControlModuleLists, BlocksAndPlaceholders) {
  struct Case {
    std::string version;
    bool find_form;
    std::size_t rows;
  };
  const Case cases[] = {{"VB432", false, 27}, {"VB432", true, 23}, {"VB4", false, 16}, {"VB4", true, 12},
                        {"VB3", false, 16}};
  for (const Case& c : cases) {
    EditListStore store;
    InitEventsSCBAS(store, Module(c.version, c.find_form));
    const KindEditLists& l = *store.Find("FCBAS");
    EXPECT_EQ(l.ProcEventList.size(), c.rows) << c.version << " " << c.find_form;
    const std::vector<std::string> blocks = Blocks(l.ProcEventList);
    ASSERT_GE(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], "DECLARATIONS_RELTAB");
    EXPECT_EQ(blocks[1], "DECLARATIONS_FIELDS");
    EXPECT_EQ(std::ranges::count(blocks, "receive_data_RECEIVE"), c.find_form ? 0 : 1);
    EXPECT_EQ(std::ranges::count(blocks, "DECLARATIONS_COMBUF"), c.version == "VB432" ? 0 : 1);
    EXPECT_EQ(std::ranges::count(blocks, "-InitText_UserLanguage"), c.version == "VB432" ? 1 : 0);
  }
  // The groups in their order, with the emptied user-language texts.
  const std::vector<std::string> vb432 = {
      "DECLARATIONS_RELTAB",    "DECLARATIONS_FIELDS",     "receive_data_RECEIVE", "send_data_SEND",
      "DECLARATIONS_MESSAGES",  "-InitText_UserLanguage",  "InitText_BasicLanguage2", "data_entry_DELIVERED",
      "data_exit_RETURN",       "selfield_col_ADD",        "gridfield_col_ADD",    "updateMTAB_ACTIVATE",
      "updateMTAB_DEACTIVATE",  "updateMTAB_REMOVE_FIELDS"};
  const std::vector<std::string> older = {"DECLARATIONS_RELTAB",   "DECLARATIONS_FIELDS",  "move_from_form_MOVE_1",
                                          "move_from_form_MOVE_2", "DECLARATIONS_COMBUF",  "receive_data_RECEIVE",
                                          "send_data_SEND",        "move_to_form_MOVE"};
  const std::vector<std::string> find_form_leaves_out = {"receive_data_RECEIVE", "send_data_SEND"};
  for (const Case& c : cases) {
    EditListStore store;
    InitEventsSCBAS(store, Module(c.version, c.find_form));
    const std::vector<std::string>& all = c.version == "VB432" ? vb432 : older;
    EXPECT_EQ(Blocks(store.Find("SCBAS")->ProcEventList), c.find_form ? Without(all, find_form_leaves_out) : all)
        << c.version << " " << c.find_form;
  }
  EditListStore store;
  InitEventsSCBAS(store, Module("VB432", true));
  EXPECT_EQ(store.Find("SCBAS")->PlaceholderList,
            (PlaceholderRows{{"Z_STABFI_A80_Z", "my_mod"}, {"\"STABFI_C\"", "\"MY_MODC\""}, {"ZxSTABFIxA90xZ", "MYxMOD"}}));
  EXPECT_EQ(store.Find("SCBAS")->ProcEventList.back(),
            Row("INSERT_BEFORE", "(* _..ZupdateMTAB_REMOVE_FIELDS_ *)", "(* _..ZupdateMTAB_REMOVE_FIELDS_ *)"));
  SelectModuleValues client_only = Module("VB4", false);
  client_only.ProjectType = "ClientOnly";
  InitEventsSCBAS(store, client_only);
  EXPECT_EQ(store.Find("SCBAS")->PlaceholderList,
            (PlaceholderRows{{"Z_STAB_A80_Z", "my_mod"}, {"STABVB_", "MY_MOD"}, {"ZxSTABxA90xZ", "SALESxBASE"}}));
  EXPECT_TRUE(store.Find("SCBAS")->OldPlaceholderList.empty());
}

// The rows of a file that reads pages (database module, TP client module):
// its pairs by version, the one left out with VB432, and the end rows.
void ExpectPageReadRows(void (*init)(EditListStore&, const SelectModuleValues&), const std::string& kind,
                        const std::vector<std::string>& pairs, const std::string& not_vb432,
                        const std::string& heading_key) {
  const std::string heading = "d_GetPage (p_curr_indx%, p_method$, rowsPerPage As Integer";
  const std::string tight = "d_GetPage(p_curr_indx%, p_method$, rowsPerPage As Integer";
  struct Case {
    std::string version;
    std::vector<std::string> blocks;
    EventRows tail;
  };
  const Case cases[] = {
      {"VB432",
       Without(pairs, {not_vb432}),
       {Row("DELETE_INCLUDE", "(* _Zget_page_TEST_TEMPLATE1.._ *)", "(* _..Zget_page_TEST_TEMPLATE1_ *)"),
        Row("DELETE_INCLUDE", "(* _Zget_page_TEST_TEMPLATE2.._ *)", "(* _..Zget_page_TEST_TEMPLATE2_ *)")}},
      {"VB4", pairs, {Row("REPLACE_LINE", heading, "", heading_key), Row("REPLACE_LINE", tight, "", heading_key)}},
      {"VB3", pairs, {Row("REPLACE_LINE", heading, "", heading_key)}},
  };
  for (const Case& c : cases) {
    for (bool find_form : {false, true}) {
      EditListStore store;
      init(store, Module(c.version, find_form));
      const EventRows& rows = store.Find(kind)->ProcEventList;
      EXPECT_EQ(Blocks(rows), c.blocks) << kind << " " << c.version;
      ASSERT_EQ(rows.size(), c.blocks.size() * 2 + c.tail.size()) << kind << " " << c.version;
      mtab::testing::ExpectRows(EventRows(rows.end() - static_cast<long>(c.tail.size()), rows.end()), c.tail,
                                kind + " " + c.version);
    }
  }
}

TEST(SelectPageReadLists, DatabaseAndTpClientModulesByVersion) {
  ExpectPageReadRows(&InitEventsSOBAS, "FOBAS",
                     {"init_INIT", "get_page_SELECT", "get_page_FROM_REL", "get_page_WHERE", "get_page_ORDERBY",
                      "get_page_CONV", "get_page_NO_OF_ROWS", "get_page_CONV2"},
                     "get_page_NO_OF_ROWS", "OBASd_GetPage");
  ExpectPageReadRows(&InitEventsSTBAS, "STBAS",
                     {"DECLARATIONS_COMBUF", "DECLARATIONS_SEL_VALUES", "DECLARATIONS_PSIZE", "get_page_SEL_VALUES",
                      "get_page_DIM_ARR", "get_page_CONV"},
                     "get_page_DIM_ARR", "TBASd_GetPage");
}

TEST(SelectDatabaseModuleLists, Placeholders) {
  EditListStore store;
  InitEventsSOBAS(store, Module("VB432", true));
  const KindEditLists& l = *store.Find("SOBAS");
  EXPECT_EQ(l.PlaceholderList, (PlaceholderRows{{"Z_STABFI_A80_Z", "my_mod"},
                                                 {"_A04_", "Customer Master"},
                                                 {"_A04M_", "customer"},
                                                 {"STABFI_O", "MY_MODO"},
                                                 {"ZxSTABFIxA90xZ", "MYxMOD"}}));
  EXPECT_EQ(l.OldPlaceholderList, (PlaceholderRows{{"_A04_", "Customer Master"}, {"_A04M_", "customer"}}));
  SelectModuleValues client_only = Module("VB3", false);
  client_only.ProjectType = "ClientOnly";
  InitEventsSOBAS(store, client_only);
  EXPECT_EQ(store.Find("SOBAS")->PlaceholderList,
            (PlaceholderRows{{"Z_STAB_A80_Z", "my_mod"}, {"_A04_", "Customer Master"}, {"_A04M_", "customer"}}));
  // A client-only project keeps the module's own identifier in row 5.
  client_only.TemplateVersion = "VB4";
  client_only.print_form_identifier = "PRINTxFORM";
  InitEventsSOBAS(store, client_only);
  EXPECT_EQ(store.Find("SOBAS")->PlaceholderList.back(), (PlaceholderRows::value_type{"ZxSTABxA90xZ", "MYxMOD"}));
}

TEST(SelectEntityClassLists, ThirteenBlocksForBothFamilies) {
  const std::vector<std::string> blocks = {
      "DECLARATIONS_PROPS", "DECLARATIONS_PSIZE", "db_prop_select",    "db_prop_list",     "set_select_prop",
      "get_prop_list",      "db_clearprop",       "get_rowvalue_max",  "get_rowvalue_move", "set_rowvalue_max",
      "set_rowvalue_move",  "db_redimprop",       "init_FIELDCOL"};
  for (bool find_form : {false, true}) {
    EditListStore store;
    InitEventsSDCLS(store, Module("VB432", find_form));
    const KindEditLists& l = *store.Find("FDCLS");
    EXPECT_EQ(Blocks(l.ProcEventList), blocks);
    EXPECT_EQ(l.ProcEventList.size(), 26u);
    const PlaceholderRows words = find_form
                                      ? PlaceholderRows{{"Z_STABFI_A80_Z", "my_mod"}, {"ZxSTABFIxA90xZ", "MYxMOD"}}
                                      : PlaceholderRows{{"Z_STAB_A80_Z", "my_mod"}, {"ZxSTABxA90xZ", "MYxMOD"}};
    EXPECT_EQ(l.PlaceholderList, words);
    EXPECT_TRUE(l.OldPlaceholderList.empty());
  }
}

TEST(SelectTpClientLists, Placeholders) {
  EditListStore store;
  InitEventsSTBAS(store, Module("VB432", true));
  EXPECT_EQ(store.Find("STBAS")->PlaceholderList,
            (PlaceholderRows{{"Z_STABFI_A80_Z", "my_mod"},
                             {"Z_STABFI_A80_LONG_Z", "customer_list"},
                             {"STABFI_T", "MY_MODT"},
                             {"ZxSTABFIxA90xZ", "MYxMOD"}}));
  InitEventsSTBAS(store, Module("VB3", false));
  EXPECT_EQ(store.Find("STBAS")->PlaceholderList,
            (PlaceholderRows{{"Z_STAB_A80_Z", "my_mod"}, {"Z_STAB_A80_LONG_Z", "customer_list"}}));
  EXPECT_TRUE(store.Find("STBAS")->OldPlaceholderList.empty());
}

}  // namespace
}  // namespace generator::stab
