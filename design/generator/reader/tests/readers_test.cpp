#include <gtest/gtest.h>

#include <algorithm>

#include "design/dbaccess/odbc_lib.h"
#include "design/generator/reader/index_linking.h"
#include "design/generator/reader/reader_db.h"
#include "design/generator/reader/readers.h"
#include "design/generator/reader/tests/reader_fixture.h"

namespace generator::reader {
namespace {

using testing::Values;

std::vector<std::string> Names(const Index<std::string>& list) { return {list.begin(), list.end()}; }

template <class Index, class F>
std::vector<std::string> Column(const Index& index, F f) {
  std::vector<std::string> out;
  for (const auto& row : index) out.push_back(f(row));
  return out;
}

// An order-entry design: module ORDMOD on ORDERS, with a customer and its
// country as related tables, order lines as child table, a button that opens
// the customer list CUSTSEL, and a menu MAINMENU that opens ORDMOD.
class ReaderModuleTest : public testing::ReaderDbTest {
 protected:
  void AddOrdersDesign() {
    AddTable("ORDERS", {{"table_name_long", "order_head"},
                        {"child_table_01", "LINES"},
                        {"delete_code_01", "C"},
                        {"child_table_02", "NOTES"},
                        {"delete_code_02", "T"}});
    AddTable("CUSTOMER");
    AddTable("COUNTRY");
    AddTable("LINES");
    AddColumn("ORDERS", "ORD_ID", {{"data_type", "N"}, {"storage_type", "I"}, {"char_stored", "4"},
                                   {"char_input", "6"}, {"key_part_1", "1"}});
    AddColumn("ORDERS", "CUST_ID", {{"data_type", "N"}, {"storage_type", "I"}, {"char_stored", "4"},
                                    {"char_input", "6"}, {"target_table", "CUSTOMER"}, {"foreign_key_ref", "Y"},
                                    {"existing_record", "Y"}});
    AddColumn("ORDERS", "ORD_DATE", {{"data_type", "D"}, {"storage_type", "T"}, {"char_stored", "8"},
                                     {"char_input", "10"}, {"domain_name", "LONGDATE"}, {"def_value", "TODAY"}});
    AddColumn("ORDERS", "STATUS", {{"char_stored", "1"}, {"char_input", "1"}, {"lov_code", "O"},
                                   {"lov_table_name", "STATUS"}, {"def_value", "@CUSTOMER.DEF_STATUS"}});
    AddColumn("ORDERS", "PAID", {{"char_stored", "1"}, {"char_input", "1"}, {"domain_name", "FLAG"}});
    AddColumn("ORDERS", "TOTAL", {{"data_type", "N"}, {"storage_type", "F"}, {"char_stored", "8"},
                                  {"char_input", "9"}, {"decimals", "2"}, {"validation", "@TOTAL>0"},
                                  {"deletion_test", "@TOTAL=0"}});
    AddColumn("ORDERS", "NOTE", {{"storage_type", "V"}, {"char_stored", "40"}, {"char_input", "30"},
                                 {"access_test", "@ORDERS.STATUS=C"}});
    AddColumn("CUSTOMER", "CUST_ID", {{"data_type", "N"}, {"key_part_1", "1"}});
    AddColumn("CUSTOMER", "NAME");
    AddColumn("CUSTOMER", "COUNTRY_ID");
    AddColumn("CUSTOMER", "DEF_STATUS");
    AddColumn("COUNTRY", "COUNTRY_ID", {{"key_part_1", "1"}});
    AddColumn("COUNTRY", "CNAME");
    AddColumn("LINES", "ORD_ID", {{"key_part_1", "1"}});
    AddColumn("LINES", "LINE_NR", {{"key_part_1", "2"}});
    Insert("qvd_libdef_gl_fields", {{"domain_name", "LONGDATE"}, {"format_code", "LND"}, {"data_type", "D"}});
    Insert("qvd_libdef_gl_fields", {{"domain_name", "FLAG"}, {"format_code", "###"}, {"data_type", "A"}});
    Insert("qvd_libdef_gl_format", {{"format_code", "###"}, {"format_string", "#"}});
    for (const char* code : {"O", "C", "X"})
      Insert("qvd_libdef_lov_value", {{"lov_table_name", "STATUS"}, {"lov_code", code}, {"lov_descr", code}});
    Insert("qvd_libdef_unity", {{"table_name", "ORDERS"}, {"target_table", "CUSTOMER"}, {"interm_table", " "}});
    Insert("qvd_libdef_unity", {{"table_name", "ORDERS"}, {"target_table", "COUNTRY"}, {"interm_table", "CUSTOMER"}});
    Insert("qvd_libdef_unitykeys", {{"source_table", "ORDERS"}, {"target_table", "CUSTOMER"}, {"key_column_1", "CUST_ID"},
                                    {"key_column_2", " "}});
    Insert("qvd_libdef_unitykeys",
           {{"source_table", "CUSTOMER"}, {"target_table", "COUNTRY"}, {"key_column_1", "COUNTRY_ID"}});

    AddModule("ORDMOD", "ORDERS", "M_TAB", {{"pc_shortname", "ord_m"}, {"print_form", "ord_pf"}});
    AddModule("CUSTSEL", "CUSTOMER", "S_TAB", {{"pc_shortname", "custs"}, {"pc_modal", "Y"}});
    AddModule("MAINMENU", "ORDERS", "M_TAB", {{"pc_shortname", "menu"}});
    const char* bp = "WOLK_PC_DBOX_BP";
    AddField("ORDMOD", bp, "ORDERS", "ORD_ID", "K", {{"input_order", "1"}, {"char_input", "6"}});
    AddField("ORDMOD", bp, "ORDERS", "CUST_ID", "I", {{"input_order", "2"}});
    AddField("ORDMOD", bp, "CUSTOMER", "NAME", "V", {{"input_order", "3"}, {"pc_visible", "0"}});
    AddField("ORDMOD", bp, "COUNTRY", "CNAME", "V", {{"input_order", "4"}});
    AddField("ORDMOD", bp, "ORDERS", "STATUS", "I", {{"input_order", "5"}});
    AddField("ORDMOD", bp, "ORDERS", "PAID", "I", {{"input_order", "6"}});
    AddField("ORDMOD", bp, "ORDERS", "NOTE", "I", {{"input_order", "7"}});
    AddField("ORDMOD", "WOLK_PC_DBOX_E2", "ORDERS", "ORD_DATE", "I", {{"input_order", "1"}});
    AddField("CUSTSEL", bp, "CUSTOMER", "CUST_ID", "I", {{"handbook_head", "Number"}, {"pc_col_pos", "1"}, {"input_order", "1"}});
    AddField("CUSTSEL", bp, "COUNTRY", "CNAME", "V", {{"handbook_head", ""}, {"pc_col_pos", "2"}, {"input_order", "2"}});
    Insert("qvd_libdef_unity", {{"table_name", "CUSTOMER"}, {"target_table", "COUNTRY"}, {"interm_table", ""}});
    Insert("qvd_screen_functions", {{"module_name", "ORDMOD"}, {"prog_func_nr", "2"}, {"function_text", "Customers"},
                                    {"module_or_panel", "CUSTSEL"}});
    Insert("qvd_screen_extsub", {{"module_name", "ORDMOD"}, {"module_to_call", "CUSTSEL"}});
    Insert("qvd_screen_extsub", {{"module_name", "MAINMENU"}, {"module_to_call", "ORDMOD"}});
    Insert("qvd_screen_deli_data", {{"calling_module", "ORDMOD"}, {"called_module", "CUSTSEL"},
                                    {"sending_table", "ORDERS"}, {"sending_column", "CUST_ID"},
                                    {"receiving_table", "CUSTOMER"}, {"receiving_col", "CUST_ID"}});
    Insert("qvd_screen_deli_data", {{"calling_module", "ORDMOD"}, {"called_module", "CUSTSEL"},
                                    {"sending_table", " wolk_constant "}, {"sending_column", "X"},
                                    {"receiving_table", "CUSTOMER"}, {"receiving_col", "NAME"},
                                    {"const_value", "A*"}});
    Insert("qvd_screen_retu_data", {{"calling_module", "ORDMOD"}, {"called_module", "CUSTSEL"},
                                    {"receiving_table", "ORDERS"}, {"receiving_col", "CUST_ID"},
                                    {"sending_table", "CUSTOMER"}, {"sending_column", "CUST_ID"}});
    Insert("qvd_screen_deli_data", {{"calling_module", "MAINMENU"}, {"called_module", "ORDMOD"},
                                    {"sending_table", "ORDERS"}, {"sending_column", "ORD_ID"},
                                    {"receiving_table", "ORDERS"}, {"receiving_col", "ORD_ID"}});
    Insert("qvd_screen_panels", {{"module_name", "ORDMOD"}, {"panel_name", "WOLK_PC_DBOX_E2"},
                                 {"border_label", "Dates"}, {"description", "Order dates"}});
    // A new design database has the standard messages; these take their place.
    Exec("DELETE FROM qvd_lang_message WHERE build_block = 'M_TAB'");
    for (const char* nr : {"05", "09", "15", "40", "87"})
      Insert("qvd_lang_message", {{"build_block", "M_TAB"}, {"mess_nr", nr}, {"user_language", "ENG"},
                                  {"message_text", std::string("standard ") + nr}, {"mess_type", "W"}});
    Insert("qvd_screen_messages", {{"module_name", "ORDMOD"}, {"mess_nr", "15"}, {"message_text", "own 15"},
                                   {"mess_type", "Q"}});
    Insert("qvd_screen_messages", {{"module_name", "ORDMOD"}, {"mess_nr", "40"}, {"message_text", "own 40"}});
    Insert("qvd_screen_messages", {{"module_name", "ORDMOD"}, {"mess_nr", "60"}, {"message_text", "own 60"}});
  }

  std::string Read(const std::string& module) {
    d.job.CurrentModule = module;
    return ReadDesignModule(d);
  }
};

TEST_F(ReaderModuleTest, ReadsAMasterTableModuleWithItsTablesAndParts) {
  AddOrdersDesign();
  ASSERT_EQ(Read("ordmod"), "");

  EXPECT_EQ(d.job.ModulePrefix, "ord_m");
  EXPECT_EQ(d.job.gVsShortNameX, "ORDxM");
  EXPECT_EQ(d.job.gVsPrintFormX, "ORDxPF");
  EXPECT_EQ(d.job.gVsModuleName, "ordmod");
  EXPECT_EQ(d.job.JobKind, "M_TAB");
  EXPECT_EQ(d.job.gVsMainTable, "orders");
  EXPECT_EQ(d.job.gVsMainTableLong, "order_head");
  EXPECT_EQ(d.job.gVsModalFlag, "N");
  EXPECT_EQ(d.job.gVsDateDirection, "BACKWARD");

  // The module first, then the called and the calling module.
  EXPECT_EQ(Column(d.ModuleDefIndex, [](const ModuleDefRow& r) { return r[moddef::MODULE_NAME]; }),
            (std::vector<std::string>{"ordmod", "custsel", "mainmenu"}));
  // Fields in panel and input order; extended form 2 holds the date.
  EXPECT_EQ(Column(d.ScreenFieldIndex, [](const ScreenField& f) { return f.control_name + "/" + f.ext_form; }),
            (std::vector<std::string>{"orders_ord_id/0", "orders_cust_id/0", "customer_name/0", "country_cname/0",
                                      "orders_status/0", "orders_paid/0", "orders_note/0", "orders_ord_date/2"}));
  EXPECT_EQ(d.ScreenFieldIndex[3].visible, "N");
  EXPECT_EQ(d.ScreenFieldIndex[3].editable, "N");
  EXPECT_EQ(d.ScreenFieldIndex[8].screen_row_link, 8);
  EXPECT_EQ(d.FldPanIndex[8][fldpan::PANEL_NAME], "WOLK_PC_DBOX_E2");
  EXPECT_EQ(d.ExtFormFlags(2), "Y");
  EXPECT_EQ(d.ExtFormFlags(1), "N");
  EXPECT_EQ(d.CmdButtonFlags(2), "Y");
  EXPECT_EQ(d.CmdFuncIndex[1].v[cmdfunc::MODULE_OR_PANEL], "custsel");

  // Tables: the main table, the referenced tables with the intermediate
  // table of the country path, then the child table.
  EXPECT_EQ(Column(d.TabDefIndex, [](const TabDefRow& r) { return r.v[tabdef::TABLE_NAME]; }),
            (std::vector<std::string>{"orders", "customer", "country", "lines"}));
  EXPECT_EQ(Column(d.ChildTabIndex, [](const ChildTabRow& r) { return r.table; }), (std::vector<std::string>{"lines"}));
  EXPECT_EQ(Column(d.RelTabIndex, [](const RelTabRow& r) { return r.table + ":" + r.level + ":" + r.interm_table; }),
            (std::vector<std::string>{"customer:1:", "country:2:customer"}));
  EXPECT_EQ(d.UnityPathIndex.Count(), 2);
  EXPECT_EQ(Column(d.UnityKeyIndex, [](const UnityKeyRow& r) { return r[unitykey::SOURCE_TABLE] + ">" + r[unitykey::TARGET_TABLE]; }),
            (std::vector<std::string>{"orders>customer", "customer>country"}));
  EXPECT_EQ(d.ColDefIndex.Count(), 15);
  EXPECT_EQ(d.ColDefIndex[1][coldef::COLUMN_NAME], "cust_id");  // in column order
  EXPECT_EQ(d.DomainIndex.Count(), 2);
  EXPECT_EQ(d.FormatIndex.Count(), 2);
  EXPECT_EQ(d.LovIndex.Count(), 3);
  EXPECT_EQ(d.LovIndex[1][lov::VALUE_COUNT], "3");

  // What the column reader derives for the main table.
  EXPECT_EQ(Column(d.MainColIndex, [](const MainColRow& r) { return r.column; }),
            (std::vector<std::string>{"cust_id", "note", "ord_date", "ord_id", "paid", "status"}));
  EXPECT_EQ(Column(d.DefvalIndex, [](const DefvalRow& r) { return r.column + "<" + r.source_table + "." + r.source_column; }),
            (std::vector<std::string>{"ord_date<.", "status<customer.def_status"}));
  EXPECT_EQ(Column(d.DelTestIndex, [](const DelTestRow& r) { return r.column; }), (std::vector<std::string>{"total"}));
  EXPECT_EQ(Column(d.KeyTabIndex, [](const KeyTabRow& r) { return r.table + ":" + r.columns[0] + "," + r.columns[1]; }),
            (std::vector<std::string>{"orders:ord_id,", "customer:cust_id,", "country:country_id,", "lines:ord_id,line_nr"}));

  // Messages: kept standard ones, own 15 in place, own 60 appended, 40 dropped.
  EXPECT_EQ(Column(d.ModMessIndex, [](const ModMessRow& m) { return m.mess_nr + "=" + m.message_text; }),
            (std::vector<std::string>{"05=standard 05", "15=own 15", "87=standard 87", "60=own 60"}));

  // Connections.
  EXPECT_EQ(d.CalledModuleIndex[1].v[extsub::MODULE_TO_CALL], "custsel");
  EXPECT_EQ(Column(d.CallingModuleIndex, [](const CallingModuleRow& r) { return r.module; }),
            (std::vector<std::string>{"mainmenu"}));
  ASSERT_EQ(d.DeliDataIndex.Count(), 2);
  EXPECT_EQ(d.DeliDataIndex[1].v[deli::SENDING_TABLE], " wolk_constant");
  EXPECT_EQ(d.DeliDataIndex[1].v[deli::CONST_VALUE], "A*");
  EXPECT_EQ(d.RetuDataIndex[1].v[retu::RECEIVING_COL], "cust_id");
  ASSERT_EQ(d.CallerDeliDataIndex.Count(), 1);
  EXPECT_EQ(d.CallerDeliDataIndex[1][caller_deli::CALLING_MODULE], "mainmenu");

  // Property columns; the working lists are gone.
  EXPECT_EQ(Column(d.PropColIndex, [](const PropColRow& r) { return r.table + "." + r.column; }),
            (std::vector<std::string>{"orders.cust_id", "orders.note", "orders.ord_date", "orders.ord_id",
                                      "orders.paid", "orders.status", "orders.total", "customer.name",
                                      "country.cname", "customer.def_status", "customer.country_id",
                                      "customer.cust_id", "country.country_id", "lines.ord_id", "lines.line_nr"}));
  EXPECT_TRUE(d.ScreenTableList.Empty());
  EXPECT_TRUE(d.RefTableList.Empty());
  EXPECT_TRUE(d.RefColIndex.Empty());

  // The captions of the extended form.
  EXPECT_EQ(qvd_screen_panels_GetRec(d, "ORDMOD", "WOLK_PC_DBOX_E2"), 0);
  EXPECT_EQ(d.ExtFormCaptions[1].border_label, "Dates");
  EXPECT_EQ(d.ExtFormCaptions[1].description, "Order dates");
  EXPECT_EQ(qvd_screen_panels_GetRec(d, "ORDMOD", "wolk_pc_dbox_e2"), 0);  // found, but no form's name
  EXPECT_EQ(qvd_screen_panels_GetRec(d, "ORDMOD", "WOLK_PC_DBOX_E3"), -1);

  // Linked: the fields get their controls.
  SetDesignIndexes(d);
  EXPECT_EQ(Column(d.ScreenFieldIndex, [](const ScreenField& f) { return f.control_type + ":" + f.check_kind; }),
            (std::vector<std::string>{"TBOX:NONE", "TBOX:CHK", "TBOX:NONE", "TBOX:NONE", "OPTB:NONE", "CBOX:NONE",
                                      "TBOX:NONE", "MASK:NONE"}));
  EXPECT_EQ(d.ScreenFieldIndex[8].format, "Long Date");
  EXPECT_EQ(d.ScreenFieldIndex[7].input_length, "40");
  EXPECT_EQ(d.ScreenFieldIndex[7].protected_flag, "Y");
  EXPECT_EQ(d.ScreenFieldIndex[5].list_size, "3");
  EXPECT_EQ(d.job.gViMainKeyParts, 1);
  EXPECT_EQ(d.RelTabIndex[1].save_flag, "N");
  EXPECT_EQ(d.RelTabIndex[1].unitykey_link, 1);
  EXPECT_EQ(d.RelTabIndex[2].unitykey_link, 2);
}

TEST_F(ReaderModuleTest, AnIntermediateTableThatOnlyAJoinPathNamesIsReadWithTheReferencedTables) {
  // REGION is shown on the form and reached through DEPOT, which nothing
  // else names: DEPOT joins the referenced tables when the path is read, and
  // its definition and columns are read with them.
  AddOrdersDesign();
  AddTable("REGION");
  AddColumn("REGION", "REGION_ID", {{"key_part_1", "1"}});
  AddColumn("REGION", "RNAME");
  AddTable("DEPOT");
  AddColumn("DEPOT", "DEPOT_ID", {{"key_part_1", "1"}});
  AddColumn("DEPOT", "REGION_ID");
  Insert("qvd_libdef_unity", {{"table_name", "ORDERS"}, {"target_table", "REGION"}, {"interm_table", "DEPOT"}});
  Insert("qvd_libdef_unity", {{"table_name", "ORDERS"}, {"target_table", "DEPOT"}, {"interm_table", " "}});
  Insert("qvd_libdef_unitykeys", {{"source_table", "ORDERS"}, {"target_table", "DEPOT"}, {"key_column_1", "ORD_ID"}});
  Insert("qvd_libdef_unitykeys", {{"source_table", "DEPOT"}, {"target_table", "REGION"}, {"key_column_1", "REGION_ID"}});
  AddField("ORDMOD", "WOLK_PC_DBOX_BP", "REGION", "RNAME", "V", {{"input_order", "8"}});
  ASSERT_EQ(Read("ordmod"), "");
  EXPECT_EQ(Column(d.RelTabIndex, [](const RelTabRow& r) { return r.table + ":" + r.level + ":" + r.interm_table; }),
            (std::vector<std::string>{"customer:1:", "country:2:customer", "depot:1:", "region:2:depot"}));
  std::vector<std::string> tables = Column(d.TabDefIndex, [](const TabDefRow& r) { return r.v[tabdef::TABLE_NAME]; });
  EXPECT_NE(std::find(tables.begin(), tables.end(), "depot"), tables.end()) << ::testing::PrintToString(tables);
  EXPECT_NE(std::find(tables.begin(), tables.end(), "region"), tables.end());
  std::vector<std::string> columns =
      Column(d.ColDefIndex, [](const ColDefRow& r) { return r[coldef::TABLE_NAME] + "." + r[coldef::COLUMN_NAME]; });
  EXPECT_NE(std::find(columns.begin(), columns.end(), "depot.depot_id"), columns.end())
      << ::testing::PrintToString(columns);
}

TEST_F(ReaderModuleTest, ReadsASelectModuleWithItsCriteriaAndGrid) {
  AddOrdersDesign();
  d.settings.TemplateVersion = "VBS20";
  for (int nr = 1; nr <= 3; ++nr)
    Insert("qvd_lang_message", {{"build_block", "CMES" + std::to_string(nr)}, {"mess_nr", "93"}, {"user_language", "ENG"},
                                {"message_text", "part" + std::to_string(nr)}});
  Insert("qvd_common_select", {{"module_name", "CUSTSEL"}, {"select_nr", "02"}, {"table_name", "CUSTOMER"},
                               {"column_name", "COUNTRY_ID"}, {"range_selection", "N"}});
  Insert("qvd_common_select", {{"module_name", "CUSTSEL"}, {"select_nr", "01"}, {"table_name", "CUSTOMER"},
                               {"column_name", "NAME"}, {"range_selection", "Y"}});
  // Two connections, stored out of order: the first to call is the first
  // by module_to_call.
  Insert("qvd_screen_extsub", {{"module_name", "CUSTSEL"}, {"module_to_call", "ORDMOD"}});
  Insert("qvd_screen_extsub", {{"module_name", "CUSTSEL"}, {"module_to_call", "MAINMENU"}});

  ASSERT_EQ(Read("CUSTSEL"), "");
  EXPECT_EQ(Column(d.CalledModuleIndex, [](const CalledModuleRow& r) { return r.v[extsub::MODULE_TO_CALL]; }),
            (std::vector<std::string>{"mainmenu", "ordmod"}));
  EXPECT_EQ(d.job.JobKind, "S_TAB");
  EXPECT_EQ(d.job.gVsModalFlag, "Y");
  EXPECT_TRUE(d.CmdFuncIndex.Empty());
  // The common texts of the web target, joined from their three parts: the
  // 92 of a new dataset and the one added here.
  EXPECT_EQ(d.CommonTextList.Count(), 93);
  EXPECT_EQ(d.CommonTextList[1].key, "MessExitAppl");
  EXPECT_EQ(d.CommonTextList[1].text, "Do you really want to exit the application?");
  EXPECT_EQ(d.CommonTextList[93].key, "");
  EXPECT_EQ(d.CommonTextList[93].text, "part1part2part3");

  EXPECT_EQ(Column(d.GridColIndex, [](const GridColRow& g) { return g.table + "." + g.column + "|" + g.heading_len; }),
            (std::vector<std::string>{"customer.cust_id| 6", "country.cname| 0"}));
  EXPECT_EQ(Column(d.ScreenFieldIndex, [](const ScreenField& f) { return f.control_name + ":" + f.range_side; }),
            (std::vector<std::string>{"FxCUSTOMERxNAME:FROM", "TxCUSTOMERxNAME:TO", "FxCUSTOMERxCOUNTRYxID:FROM"}));
  EXPECT_EQ(d.ScreenFieldIndex[2].select_link, 1);
  EXPECT_EQ(d.ScreenFieldIndex[3].select_link, 2);
  ASSERT_EQ(d.FldPanIndex.Count(), 2);
  EXPECT_EQ(d.FldPanIndex[2][fldpan::PC_ROW_POS], "270");
  EXPECT_EQ(d.FldPanIndex[2][fldpan::PC_COL_POS], "3990");
  EXPECT_EQ(d.FldPanIndex[2][fldpan::INPUT_ORDER], "02");
  // Screen tables of a select module are not joined; referenced ones are.
  EXPECT_EQ(Column(d.RelTabIndex, [](const RelTabRow& r) { return r.table; }), (std::vector<std::string>{"country"}));

  SetDesignIndexes(d);
  EXPECT_EQ(Column(d.ScreenFieldIndex, [](const ScreenField& f) { return f.table; }),
            (std::vector<std::string>{"tsel", "tse2", "tsel"}));
  ASSERT_GT(d.CalledModuleIndex[1].moddef_link, 0);
  EXPECT_EQ(d.ModuleDefIndex[d.CalledModuleIndex[1].moddef_link][moddef::PC_SHORTNAME], "menu");
  // The headings are shorter than the columns' input lengths.
  EXPECT_EQ(d.GridColIndex[1].heading_len, "10");
  EXPECT_EQ(d.GridColIndex[2].heading_len, "10");
}

// A grid heading's length counts its characters, not the bytes that hold
// them.
TEST_F(ReaderModuleTest, GridHeadingsAreMeasuredInCharacters) {
  AddOrdersDesign();
  Exec("UPDATE qvd_screen_fldpan SET handbook_head = 'L\u00e4nder' WHERE module_name = 'CUSTSEL' AND "
       "column_name = 'CNAME'");
  Insert("qvd_common_select", {{"module_name", "CUSTSEL"}, {"select_nr", "01"}, {"table_name", "CUSTOMER"},
                               {"column_name", "NAME"}, {"range_selection", "N"}});
  ASSERT_EQ(Read("CUSTSEL"), "");
  ASSERT_EQ(d.GridColIndex.Count(), 2);
  EXPECT_EQ(d.GridColIndex[2].heading_text, "L\u00e4nder");
  EXPECT_EQ(d.GridColIndex[2].heading_len, " 6");
}

TEST_F(ReaderModuleTest, DateDirectionOfTheSystemOptions) {
  for (const auto& [value, direction] : std::vector<std::pair<std::string, std::string>>{
           {" dateforw ", "FORWARD"}, {"", "BACKWARD"}, {"DATEBACK", "BACKWARD"}}) {
    Exec("UPDATE qvd_system_def_opt SET char_set_info = " + design::SqlLiteral(value) + " WHERE system_key = 'SYSTEM'");
    std::string read;
    ASSERT_EQ(GetDateDirection(read), 0);
    d.job.gVsDateDirection = Upper(TrimText(read)) == "DATEFORW" ? "FORWARD" : "BACKWARD";
    EXPECT_EQ(d.job.gVsDateDirection, direction) << value;
  }
}

struct FailureCase {
  const char* name;
  const char* setup;  // statements run before the read, ";"-separated
  const char* module;
  const char* message;
};

class ReaderFailureTest : public ReaderModuleTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ReaderFailureTest, StopsWithTheStepsMessageAndLeavesNothingForTheNextJob) {
  AddOrdersDesign();
  std::string setup = GetParam().setup;
  for (size_t start = 0; start < setup.size();) {
    size_t end = setup.find(';', start);
    if (end == std::string::npos) end = setup.size();
    if (end > start) Exec(setup.substr(start, end - start));
    start = end + 1;
  }
  const std::string message = Read(GetParam().module);
  const std::string expected = std::string(GetParam().message) + ".\r\n";
  EXPECT_EQ(message.substr(0, expected.size()), expected) << message;

  // The next job starts from nothing: no prefix, no main table, no rows.
  ResetDesignIndexes(d);
  EXPECT_EQ(d.job.ModulePrefix, "");
  EXPECT_EQ(d.job.gVsMainTable, "");
  EXPECT_TRUE(d.ModuleDefIndex.Empty());
  EXPECT_TRUE(d.ColDefIndex.Empty());
  EXPECT_TRUE(d.ScreenFieldIndex.Empty());
  EXPECT_TRUE(d.RefTableList.Empty());
  EXPECT_EQ(d.ExtFormFlags(2), "N");
  EXPECT_EQ(d.CmdButtonFlags(2), "N");
  // And a sound module still reads whole after the failed one.
  Exec("INSERT INTO qvd_system_def_opt (system_key, char_set_info) SELECT 'SYSTEM', ' ' WHERE NOT EXISTS "
       "(SELECT 1 FROM qvd_system_def_opt WHERE system_key = 'SYSTEM')");
  AddModule("SOUND", "COUNTRY", "M_TAB", {{"pc_shortname", "snd"}});
  AddField("SOUND", "WOLK_PC_DBOX_BP", "COUNTRY", "CNAME", "I");
  ASSERT_EQ(Read("SOUND"), "");
  EXPECT_EQ(d.job.ModulePrefix, "snd");
  EXPECT_EQ(d.ModuleDefIndex.Count(), 1);
  EXPECT_EQ(d.ScreenFieldIndex.Count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ReaderFailureTest,
    ::testing::Values(
        FailureCase{"NoSystemOptionsRow", "DELETE FROM qvd_system_def_opt", "ORDMOD",
                    "Error while trying to read qvd_system_def_opt in procedure GetDateDirection"},
        FailureCase{"UnknownModule", "", "NOSUCH", "Error in procedure qvd_screen_general_GetRec"},
        FailureCase{"ModuleWithoutFields", "DELETE FROM qvd_screen_fldpan", "ORDMOD",
                    "Error in procedure qvd_screen_fldpan_GetRec"},
        FailureCase{"SelectModuleWithoutCriteria", "", "CUSTSEL", "Error in procedure qvd_common_select_GetRec"},
        FailureCase{"CalledModuleMissing", "DELETE FROM qvd_screen_general WHERE module_name = 'CUSTSEL'", "ORDMOD",
                    "Error in procedure qvd_screen_general_GetRec, module 'custsel'"},
        FailureCase{"CallingModuleMissing", "DELETE FROM qvd_screen_general WHERE module_name = 'MAINMENU'", "ORDMOD",
                    "Error in procedure qvd_screen_general_GetRec, module 'mainmenu'"},
        FailureCase{"MainTableMissing", "DELETE FROM qvd_libdef_relations WHERE table_name = 'ORDERS'", "ORDMOD",
                    "Error in procedure qvd_libdef_relations_GetRec"},
        FailureCase{"MainTableWithoutColumns", "DELETE FROM qvd_libdef_fields WHERE table_name = 'ORDERS'", "ORDMOD",
                    "Error in procedure qvd_libdef_fields_GetRec"},
        FailureCase{"FieldTableMissing", "DELETE FROM qvd_libdef_relations WHERE table_name = 'CUSTOMER'", "ORDMOD",
                    "Error in procedure qvd_libdef_relations_GetRec, table 'customer'"},
        FailureCase{"ChildTableWithoutColumns", "DELETE FROM qvd_libdef_fields WHERE table_name = 'LINES'", "ORDMOD",
                    "Error in procedure qvd_libdef_fields_GetRec, table 'lines'"},
        FailureCase{"RelatedTableWithoutForeignKey",
                    "DELETE FROM qvd_libdef_unitykeys WHERE target_table = 'COUNTRY'", "ORDMOD",
                    "Error in procedure qvd_libdef_unitykeys_GetRec, table 'country'"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(ReaderModuleTest, DatabaseFailureIsDescribedInTheMessage) {
  AddOrdersDesign();
  Exec("DROP TABLE qvd_screen_fldpan");
  const std::string message = Read("ORDMOD");
  const std::string head = "Error in procedure qvd_screen_fldpan_GetRec.\r\n";
  ASSERT_EQ(message.substr(0, head.size()), head);
  EXPECT_NE(message.find("qvd_screen_fldpan"), std::string::npos);
  EXPECT_GT(message.size(), head.size());
}

class ReaderTableTest : public testing::ReaderDbTest {};

TEST_F(ReaderTableTest, ColumnsComeInPagesOfFifty) {
  // Each page asks for at most 50 rows after those of the pages before it,
  // and goes on from the cursor of the page before: the statement runs once
  // for all the pages, and the page after a short one finds no row.
  struct Case {
    int count, last_skip, runs;
  };
  for (const auto& [count, last_skip, runs] : {Case{50, 50, 1}, Case{120, 150, 1}}) {
    const std::string table = "T" + std::to_string(count);
    AddTable(table);
    for (int i = 0; i < count; ++i) {
      std::string name = std::to_string(1000 + i);
      name[0] = 'C';
      AddColumn(table, name, {{"domain_name", "NODOMAIN"}});
    }
    ResetDesignIndexes(d);
    const std::int64_t before = design::StmtPoolExecuteCount(ReaderStmt(stmt::kFields));
    ASSERT_EQ(qvd_libdef_fields_GetRec(d, table), 0);
    EXPECT_EQ(ReaderStmt(stmt::kFields).max_rows, 50) << count;
    EXPECT_EQ(ReaderStmt(stmt::kFields).skip_rows, last_skip) << count;
    EXPECT_EQ(design::StmtPoolExecuteCount(ReaderStmt(stmt::kFields)) - before, runs) << count;
    ASSERT_EQ(d.ColDefIndex.Count(), count);
    EXPECT_EQ(d.ColDefIndex[1][coldef::COLUMN_NAME], "c000");
    EXPECT_EQ(d.ColDefIndex[count][coldef::TABLE_NAME], Lower(table));
    EXPECT_EQ(d.DomainIndex.Count(), 0);  // asked for at every column, found at none
  }
  EXPECT_EQ(qvd_libdef_fields_GetRec(d, "NOSUCH"), -1);
  EXPECT_EQ(qvd_libdef_relations_GetRec(d, "NOSUCH"), -1);
  const int columns = d.ColDefIndex.Count();
  EXPECT_EQ(qvd_libdef_fields_GetRec(d, " Wolk_Constant "), 0);
  EXPECT_EQ(qvd_libdef_relations_GetRec(d, "WOLK_CONSTANT"), 0);
  EXPECT_EQ(d.ColDefIndex.Count(), columns);
}

TEST_F(ReaderTableTest, LiteralValuesAreWrittenAsGiven) {
  // The design database takes no bound parameters: each value goes into the
  // text whole, a date or timestamp as it is given, between apostrophes, and
  // alone for the Access driver kind, where only a date may stand alone.
  ASSERT_FALSE(design::gVbBindParams);
  struct Case {
    const char* kind;
    const char* param;
    int rc;
    const char* value;
  };
  const std::string saved_kind = design::gVsDriverKind;
  for (const Case& c : {
           Case{"", "O'Brien and O''Hara*|*SQL_CHAR%|%3", 0, "O'Brien and O''Hara"},
           Case{"", "{d '2024-01-02'}*|*SQL_DATE", 0, "{d '2024-01-02'}"},
           Case{"", "{ts '2024-01-02 03:04:05'}*|*SQL_TIMESTAMP", 0, "{ts '2024-01-02 03:04:05'}"},
           Case{"", "02.01.2024*|*SQL_DATE", 0, "02.01.2024"},
           Case{"ODBCdrvMSAccess020", "{ts '2024-01-02 03:04:05'}*|*SQL_TIMESTAMP", 0, "2024-01-02 03:04:05"},
           Case{"ODBCdrvMSAccess020", "1') OR ('1*|*SQL_DATE", -1, ""},
       }) {
    design::gVsDriverKind = c.kind;
    design::StatementDescriptor s;
    design::ResultArray r;
    const int rc = ODBC_execSQLWithParams(s, "SELECT ? AS V", {"", c.param}, r);
    EXPECT_EQ(rc, c.rc) << c.param;
    if (rc == 0) {
      const design::TextArray v = design::ResultColArr(r, "V");
      ASSERT_EQ(v.size(), 2u) << c.param;
      EXPECT_EQ(v[1], c.value) << c.param;
    } else {
      EXPECT_FALSE(design::gVsRefusedValueText.empty()) << c.param;
    }
    design::ODBC_rollback();
  }
  design::gVsDriverKind = saved_kind;
}

TEST_F(ReaderTableTest, DomainsFormatsAndListsAreReadOnce) {
  AddTable("T");
  AddColumn("T", "A", {{"domain_name", "D1"}, {"lov_table_name", "L"}});
  AddColumn("T", "B", {{"domain_name", "D2"}, {"lov_table_name", "L"}});
  AddColumn("T", "C", {{"domain_name", "D1"}, {"lov_table_name", "EMPTY"}});
  Insert("qvd_libdef_gl_fields", {{"domain_name", "D1"}, {"format_code", "F1"}});
  Insert("qvd_libdef_gl_fields", {{"domain_name", "D2"}, {"format_code", "F1"}});
  Insert("qvd_libdef_gl_format", {{"format_code", "F1"}, {"format_string", "###0"}});
  Insert("qvd_libdef_lov_value", {{"lov_table_name", "L"}, {"lov_code", "2"}, {"lov_descr", "two"}});
  Insert("qvd_libdef_lov_value", {{"lov_table_name", "L"}, {"lov_code", "1"}, {"lov_descr", "one"}});
  ASSERT_EQ(qvd_libdef_fields_GetRec(d, "t"), 0);
  EXPECT_EQ(Column(d.DomainIndex, [](const DomainRow& r) { return r[domain::DOMAIN_NAME]; }),
            (std::vector<std::string>{"d1", "d2"}));
  EXPECT_EQ(d.FormatIndex.Count(), 1);
  EXPECT_EQ(Column(d.LovIndex, [](const LovRow& r) { return r[lov::LOV_CODE] + "/" + r[lov::VALUE_COUNT]; }),
            (std::vector<std::string>{"1/2", "2/2"}));
}

TEST_F(ReaderTableTest, MessageFilterByKindAndTarget) {
  struct Case {
    const char* kind;
    const char* version;
    std::vector<std::string> kept;
  };
  const std::vector<std::string> numbers{"01", "05", "09", "10", "21", "40", "50", "86", "87", "92", "99", "x"};
  for (const Case& c : {Case{"M_TAB", "VB4", {"05", "09", "10", "21", "50", "86"}},
                        Case{"M_TAB", "VBS20", {"05", "50", "86", "87", "92", "99"}},
                        Case{"S_TAB", "VB4", {"01", "50", "86"}},
                        Case{"S_TAB", "VB432", {"01", "05", "50", "86", "92", "99"}},
                        Case{"M_KEY", "VB432", {}}}) {
    d.job.JobKind = c.kind;
    d.settings.TemplateVersion = c.version;
    std::vector<std::string> kept;
    for (const std::string& n : numbers)
      if (ModMessKeepRule(d, n)) kept.push_back(n);
    EXPECT_EQ(kept, c.kept) << c.kind << " " << c.version;
  }
}

TEST_F(ReaderTableTest, CommonTextsNeedEqualBlocksInTheUserLanguage) {
  // Row counts that differ store nothing but succeed.
  Insert("qvd_lang_message", {{"build_block", "CMES2"}, {"mess_nr", "99"}, {"user_language", "ENG"}, {"message_text", "x"}});
  EXPECT_EQ(qvd_lang_mess_GetRec(d), 0);
  EXPECT_TRUE(d.CommonTextList.Empty());
  d.settings.UserLanguage = "deu";
  EXPECT_EQ(qvd_lang_mess_GetRec(d), -1);
}

TEST_F(ReaderModuleTest, ClientOnlyAndServerOnlyProjectsNameFilesAfterTheModule) {
  AddOrdersDesign();
  for (const char* type : {"ClientOnly", "ServerOnly"}) {
    ResetDesignIndexes(d);
    d.settings.ProjectType = type;
    ASSERT_EQ(Read("ordmod"), "") << type;
    EXPECT_EQ(d.ModuleDefIndex[1][moddef::PC_SHORTNAME], "ordmod") << type;
    EXPECT_EQ(d.job.ModulePrefix, "ordmod") << type;
    EXPECT_EQ(d.job.gVsShortNameX, "ORDMOD") << type;
    EXPECT_EQ(d.job.gVsModalFlag, std::string(type) == "ServerOnly" ? "Y" : "N") << type;
  }
}

TEST_F(ReaderTableTest, ScreenFieldsComeInPagesOfFifty) {
  d.settings.TemplateVersion = "VBS20";
  d.job.JobKind = "M_TAB";
  d.job.gVsMainTable = "big";
  for (int i = 0; i < 55; ++i) {
    std::string name = std::to_string(1000 + i);
    name[0] = 'C';
    AddField("BIGMOD", i < 50 ? "WOLK_PC_DBOX_BP" : "WOLK_PC_DBOX_E8", "BIG_TAB", name, "I",
             {{"input_order", std::to_string(i)}, {"pc_visible", i % 2 ? " 1 " : "0"}});
  }
  AddField("BIGMOD", "WOLK_PC_DBOX_EX", "TLOC_BIGMOD", "WORK_FLD", "V");
  const std::int64_t before = design::StmtPoolExecuteCount(ReaderStmt(stmt::kFldPan));
  ASSERT_EQ(qvd_screen_fldpan_GetRec(d, "bigmod"), 0);
  // Pages of 50, 6 and none, from one run of the statement.
  EXPECT_EQ(ReaderStmt(stmt::kFldPan).max_rows, 50);
  EXPECT_EQ(ReaderStmt(stmt::kFldPan).skip_rows, 100);
  EXPECT_EQ(design::StmtPoolExecuteCount(ReaderStmt(stmt::kFldPan)) - before, 1);
  ASSERT_EQ(d.ScreenFieldIndex.Count(), 56);
  ASSERT_EQ(d.FldPanIndex.Count(), 56);
  EXPECT_EQ(d.ScreenFieldIndex[1].control_name, "BIGxTABxC000");
  EXPECT_EQ(d.ScreenFieldIndex[1].visible, "N");
  EXPECT_EQ(d.ScreenFieldIndex[2].visible, "Y");
  EXPECT_EQ(d.ScreenFieldIndex[51].ext_form, "8");
  EXPECT_EQ(d.ScreenFieldIndex[56].control_name, "TLOCxWORKxFLD");
  // A panel name with no form digit counts as the main panel.
  EXPECT_EQ(d.ScreenFieldIndex[56].ext_form, "0");
  EXPECT_EQ(d.ExtFormFlags(8), "Y");
  EXPECT_EQ(d.FldPanIndex[56][fldpan::MODULE_NAME], "bigmod");
  EXPECT_EQ(Names(d.ScreenTableList), (std::vector<std::string>{"big_tab"}));
  EXPECT_EQ(Names(d.RefTableList), (std::vector<std::string>{"tloc_bigmod"}));
  EXPECT_EQ(qvd_screen_fldpan_GetRec(d, "nomod"), -1);
  EXPECT_EQ(d.ExtFormFlags(8), "N");
}

TEST_F(ReaderTableTest, CriteriaTakeTheLayoutOfTheirPlace) {
  for (const char* nr : {"07", "02", "05"})
    Insert("qvd_common_select", {{"module_name", "SEL"}, {"select_nr", nr}, {"table_name", "T"},
                                 {"column_name", std::string("C") + nr}, {"range_selection", nr[1] == '5' ? "y" : "N"}});
  d.settings.TemplateVersion = "VB432";
  ASSERT_EQ(qvd_common_select_GetRec(d, "sel"), 0);
  EXPECT_EQ(Column(d.FldPanIndex, [](const FldPanRow& p) {
              return p[fldpan::INPUT_ORDER] + "@" + p[fldpan::PC_ROW_POS] + "," + p[fldpan::PC_COL_POS];
            }),
            (std::vector<std::string>{"02@270,90", "05@270,3990", "07@660,90"}));
  EXPECT_EQ(d.ScreenFieldIndex.Count(), 3);  // a lower-case y is no range
  ResetDesignIndexes(d);
  d.settings.TemplateVersion = "VB4";
  ASSERT_EQ(qvd_common_select_GetRec(d, "sel"), 0);
  EXPECT_EQ(Column(d.FldPanIndex, [](const FldPanRow& p) { return p[fldpan::PC_ROW_POS] + "," + p[fldpan::PC_COL_POS]; }),
            (std::vector<std::string>{"1,1", "1,1", "1,1"}));
  EXPECT_EQ(Column(d.ScreenFieldIndex, [](const ScreenField& f) { return f.control_name; }),
            (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(qvd_common_select_GetRec(d, "nosel"), -1);
}

// A criterion becomes a synthetic screen row with fixed values and one input
// field per bound, named after its table and column by the target.
TEST_F(ReaderTableTest, CriteriaBecomeInputFieldsNamedAfterTheirTableAndColumn) {
  Insert("qvd_common_select", {{"module_name", "SEL"}, {"select_nr", "03"}, {"table_name", "ORD_HEAD"},
                               {"column_name", "ORD_DATE"}, {"heading_text", "Order Date"}, {"select_value", "Ab"},
                               {"select_type", "X"}, {"range_selection", "Y"}});
  struct Case {
    const char* version;
    std::vector<std::string> names;
  };
  for (const Case& c : {Case{"VB432", {"F_ord_head_ord_date", "T_ord_head_ord_date"}},
                        Case{"VBS20", {"FxORDxHEADxORDxDATE", "TxORDxHEADxORDxDATE"}}, Case{"VB4", {"", ""}}}) {
    SCOPED_TRACE(c.version);
    ResetDesignIndexes(d);
    d.settings.TemplateVersion = c.version;
    ASSERT_EQ(qvd_common_select_GetRec(d, "sel"), 0);
    EXPECT_EQ(Column(d.ScreenFieldIndex, [](const ScreenField& f) { return f.control_name; }), c.names);
    ASSERT_EQ(d.SelectIndex.Count(), 1);
    const SelectRow& sel = d.SelectIndex[1];
    EXPECT_EQ(sel.v[selcrit::MODULE_NAME] + "|" + sel.v[selcrit::SELECT_NR] + "|" + sel.v[selcrit::TABLE_NAME] + "|" +
                  sel.v[selcrit::COLUMN_NAME] + "|" + sel.v[selcrit::HEADING_TEXT] + "|" + sel.v[selcrit::SELECT_VALUE] +
                  "|" + sel.v[selcrit::SELECT_TYPE] + "|" + sel.v[selcrit::RANGE_SELECTION],
              "sel|03|ord_head|ord_date|Order Date|Ab|X|Y");
    EXPECT_EQ(sel.coldef_link, 0);
    ASSERT_EQ(d.FldPanIndex.Count(), 1);
    std::string row;
    for (const std::string& v : d.FldPanIndex[1]) row += v + "|";
    const std::string at = std::string(c.version) == "VB4" ? "1|1" : "270|90";
    EXPECT_EQ(row, "sel|WOLK_PC_DBOX_BP|ord_head|ord_date|01|001|I|1|N|N|N|N|N|N|N|N|N|03|||0|0|0|N||0|N|00|N|N||=||"
                   "|S|" + at + "|1||");
    for (int n = 1; n <= 2; ++n) {
      const ScreenField& f = d.ScreenFieldIndex[n];
      EXPECT_EQ(f.table + "|" + f.column + "|" + f.ext_form + "|" + f.field_type + "|" + f.visible + "|" +
                    f.control_type + f.data_type + f.check_kind + "|" + f.protected_flag + "|" + f.editable + "|" +
                    f.input_length + "|" + f.format + f.input_mask + "|" + f.changed + "|" + f.range_side + "|" +
                    f.named_format + "|" + f.prop_flag + "|" + f.list_size,
                std::string("ord_head|ord_date|0|I|Y||N|Y|0||N|") + (n == 1 ? "FROM" : "TO") + "||N|");
      EXPECT_EQ(f.screen_row_link, 1);
      EXPECT_EQ(f.select_link, 1);
      EXPECT_EQ(f.old_field_link + f.coldef_link + f.old_prop_link, 0);
    }
  }
}

// Buttons set the flags of their numbers; a number outside 1 to 8 sets none
// but is kept. A module without buttons leaves the flags as they were.
TEST_F(ReaderTableTest, ButtonsFlagTheirNumbersAndKeepEveryRow) {
  for (const char* nr : {"2", "5", "9", "x"})
    Insert("qvd_screen_functions", {{"module_name", "BTN"}, {"prog_func_nr", nr}, {"function_text", "Go"},
                                    {"module_or_panel", "OTHERMOD"}});
  d.CmdButtonFlags(1) = "Y";
  ASSERT_EQ(qvd_screen_functions_GetRec(d, "btn"), 0);
  std::string flags;
  for (int n = 1; n <= 8; ++n) flags += d.CmdButtonFlags(n);
  EXPECT_EQ(flags, "NYNNYNNN");
  EXPECT_EQ(d.CmdFuncIndex.Count(), 4);
  EXPECT_EQ(d.CmdFuncIndex[1].v[cmdfunc::MODULE_NAME] + "|" + d.CmdFuncIndex[1].v[cmdfunc::MODULE_OR_PANEL] + "|" +
                d.CmdFuncIndex[1].v[cmdfunc::FUNCTION_TEXT],
            "btn|othermod|Go");
  EXPECT_EQ(d.CmdFuncIndex[1].moddef_link, 0);
  EXPECT_EQ(qvd_screen_functions_GetRec(d, "nobtn"), -1);
  flags.clear();
  for (int n = 1; n <= 8; ++n) flags += d.CmdButtonFlags(n);
  EXPECT_EQ(flags, "NYNNYNNN");
  EXPECT_EQ(d.CmdFuncIndex.Count(), 4);
}

// Without a standard message in the user language the module's own are not
// read; without own messages the standard ones stay.
TEST_F(ReaderTableTest, MessagesNeedStandardOnesAndKeepThemWithoutOwnOnes) {
  d.job.JobKind = "M_TAB";
  d.settings.TemplateVersion = "VB4";
  d.settings.UserLanguage = "ENG";
  Insert("qvd_screen_messages", {{"module_name", "MSG"}, {"mess_nr", "15"}, {"message_text", "own 15"}});
  Exec("DELETE FROM qvd_lang_message WHERE build_block = 'M_TAB'");
  EXPECT_EQ(qvd_screen_messages_GetRec(d, "msg"), -1);
  EXPECT_TRUE(d.ModMessIndex.Empty());
  Insert("qvd_lang_message", {{"build_block", "M_TAB"}, {"mess_nr", "05"}, {"user_language", "ENG"},
                              {"message_text", "standard 05"}, {"mess_type", "W"}});
  Insert("qvd_lang_message", {{"build_block", "M_TAB"}, {"mess_nr", "40"}, {"user_language", "ENG"},
                              {"message_text", "standard 40"}});
  EXPECT_EQ(qvd_screen_messages_GetRec(d, "nomsg"), -1);
  EXPECT_EQ(Column(d.ModMessIndex, [](const ModMessRow& m) { return m.mess_nr + "=" + m.message_text + "/" + m.mess_type; }),
            (std::vector<std::string>{"05=standard 05/W"}));
}

// Delivered constants register nothing, whatever their case and blanks; the
// calling side's data go to its own indexes and register nothing; returned
// data register the calling module's receiving column without a constant
// test.
TEST_F(ReaderTableTest, ConnectionDataRegisterTheCallingModulesColumns) {
  Insert("qvd_screen_deli_data", {{"calling_module", "CALLER"}, {"called_module", "CALLEE"},
                                  {"sending_table", " wolk_constant "}, {"sending_column", "ANY"},
                                  {"receiving_table", "ORDERS"}, {"receiving_col", "STATUS"}, {"const_value", "Open A"}});
  Insert("qvd_screen_deli_data", {{"calling_module", "CALLER"}, {"called_module", "CALLEE"},
                                  {"sending_table", "CUSTOMER"}, {"sending_column", "CUST_ID"},
                                  {"receiving_table", "ORDERS"}, {"receiving_col", "CUST_ID"}});
  Insert("qvd_screen_retu_data", {{"calling_module", "CALLER"}, {"called_module", "CALLEE"},
                                  {"sending_table", "ORDERS"}, {"sending_column", "ORD_ID"},
                                  {"receiving_table", "WOLK_CONSTANT"}, {"receiving_col", "X"}});
  auto refs = [this] {
    return Column(d.RefColIndex, [](const TableColumn& r) { return r.table + "." + r.column; });
  };
  ASSERT_EQ(qvd_screen_deli_data_GetRec(d, "caller", "callee", "CALLED_FROM"), 0);
  ASSERT_EQ(qvd_screen_retu_data_GetRec(d, "caller", "callee", "CALLED_FROM"), 0);
  EXPECT_EQ(d.CallerDeliDataIndex.Count(), 2);
  EXPECT_EQ(d.CallerRetuDataIndex.Count(), 1);
  EXPECT_TRUE(d.DeliDataIndex.Empty());
  EXPECT_TRUE(refs().empty());
  EXPECT_TRUE(d.RefTableList.Empty());

  ASSERT_EQ(qvd_screen_deli_data_GetRec(d, "caller", "callee", ""), 0);
  ASSERT_EQ(d.DeliDataIndex.Count(), 2);
  EXPECT_EQ(d.DeliDataIndex[1].v[deli::SENDING_TABLE], " wolk_constant");
  EXPECT_EQ(d.DeliDataIndex[1].v[deli::CONST_VALUE], "Open A");
  EXPECT_EQ(d.DeliDataIndex[2].v[deli::SENDING_TABLE] + "." + d.DeliDataIndex[2].v[deli::RECEIVING_COL],
            "customer.cust_id");
  EXPECT_EQ(refs(), (std::vector<std::string>{"customer.cust_id"}));
  ASSERT_EQ(qvd_screen_retu_data_GetRec(d, "caller", "callee", ""), 0);
  EXPECT_EQ(d.RetuDataIndex[1].v[retu::RECEIVING_TABLE] + "|" + d.RetuDataIndex[1].v[retu::SENDING_COLUMN],
            "wolk_constant|ord_id");
  EXPECT_EQ(refs(), (std::vector<std::string>{"customer.cust_id", "wolk_constant.x"}));
  EXPECT_EQ(qvd_screen_retu_data_GetRec(d, "caller", "nobody", ""), -1);
  EXPECT_EQ(d.RetuDataIndex.Count(), 1);
}

// A path hands back its intermediate table in lower case, empty for a direct
// one; a key registers each of its columns of the source table.
TEST_F(ReaderTableTest, JoinPathsAndForeignKeysOfRelatedTables) {
  Insert("qvd_libdef_unity", {{"table_name", "ORDERS"}, {"target_table", "CUSTOMER"}, {"interm_table", ""}});
  Insert("qvd_libdef_unity", {{"table_name", "ORDERS"}, {"target_table", "COUNTRY"}, {"interm_table", "CUSTOMER"},
                              {"key1_src_table", "Cust_Id"}});
  Insert("qvd_libdef_unitykeys", {{"source_table", "ORDERS"}, {"target_table", "CUSTOMER"},
                                  {"key_column_1", "CUST_ID"}, {"key_column_2", "BRANCH_ID"}});
  std::string intermediate = "x";
  ASSERT_EQ(qvd_libdef_unity_GetRec(d, "orders", "customer", intermediate), 0);
  EXPECT_EQ(intermediate, "");
  ASSERT_EQ(qvd_libdef_unity_GetRec(d, "orders", "country", intermediate), 0);
  EXPECT_EQ(intermediate, "customer");
  ASSERT_EQ(d.UnityPathIndex.Count(), 2);
  EXPECT_EQ(d.UnityPathIndex[2][unity::TABLE_NAME] + "|" + d.UnityPathIndex[2][unity::TARGET_TABLE] + "|" +
                d.UnityPathIndex[2][unity::INTERM_TABLE] + "|" + d.UnityPathIndex[2][unity::KEY1_SRC_TABLE],
            "orders|country|customer|Cust_Id");
  intermediate = "x";
  EXPECT_EQ(qvd_libdef_unity_GetRec(d, "orders", "lines", intermediate), -1);
  EXPECT_EQ(intermediate, "");

  ASSERT_EQ(qvd_libdef_unitykeys_GetRec(d, "orders", "customer"), 0);
  ASSERT_EQ(d.UnityKeyIndex.Count(), 1);
  EXPECT_EQ(d.UnityKeyIndex[1][unitykey::SOURCE_TABLE] + "|" + d.UnityKeyIndex[1][unitykey::KEY_COLUMN_1] + "|" +
                d.UnityKeyIndex[1][unitykey::KEY_COLUMN_2] + "|" + d.UnityKeyIndex[1][unitykey::KEY_COLUMN_3],
            "orders|cust_id|branch_id|");
  EXPECT_EQ(Column(d.RefColIndex, [](const TableColumn& r) { return r.table + "." + r.column; }),
            (std::vector<std::string>{"orders.cust_id", "orders.branch_id"}));
  EXPECT_EQ(qvd_libdef_unitykeys_GetRec(d, "customer", "country"), -1);
  EXPECT_EQ(d.UnityKeyIndex.Count(), 1);
}

// Only the eight extended-form names, as passed, store their pair; the
// other forms keep theirs.
TEST_F(ReaderTableTest, ExtendedFormCaptionsGoToTheFormOfTheirPanel) {
  Insert("qvd_screen_panels", {{"module_name", "CAP"}, {"panel_name", "WOLK_PC_DBOX_E2"}, {"border_label", "Address"},
                               {"description", "Delivery address"}});
  Insert("qvd_screen_panels", {{"module_name", "CAP"}, {"panel_name", "WOLK_PC_DBOX_E3"}, {"border_label", ""},
                               {"description", "Other"}});
  Insert("qvd_screen_panels", {{"module_name", "CAP"}, {"panel_name", "WOLK_PC_DBOX_BP"}, {"border_label", "Main"},
                               {"description", "Main"}});
  for (int n = 0; n < 8; ++n) d.ExtFormCaptions[static_cast<size_t>(n)] = {"b" + std::to_string(n + 1), "d"};
  auto pairs = [this] {
    std::string all;
    for (const ExtFormCaption& c : d.ExtFormCaptions) all += c.border_label + "/" + c.description + " ";
    return all;
  };
  EXPECT_EQ(qvd_screen_panels_GetRec(d, "cap", "WOLK_PC_DBOX_E2"), 0);
  EXPECT_EQ(qvd_screen_panels_GetRec(d, "cap", "WOLK_PC_DBOX_E3"), 0);
  const std::string stored = "b1/d Address/Delivery address /Other b4/d b5/d b6/d b7/d b8/d ";
  EXPECT_EQ(pairs(), stored);
  EXPECT_EQ(qvd_screen_panels_GetRec(d, "cap", "WOLK_PC_DBOX_BP"), 0);
  d.ExtFormCaptions[1] = {"kept", "kept"};
  EXPECT_EQ(qvd_screen_panels_GetRec(d, "cap", "wolk_pc_dbox_e2"), 0);
  EXPECT_EQ(d.ExtFormCaptions[1].border_label, "kept");
  d.ExtFormCaptions[1] = {"Address", "Delivery address"};
  EXPECT_EQ(qvd_screen_panels_GetRec(d, "cap", "WOLK_PC_DBOX_E4"), -1);
  EXPECT_EQ(pairs(), stored);
}

TEST_F(ReaderTableTest, ConstantsHaveNoForeignKeys) {
  std::string intermediate = "x";
  EXPECT_EQ(qvd_libdef_unity_GetRec(d, "orders", " wolk_constant ", intermediate), 0);
  EXPECT_EQ(intermediate, "");
  EXPECT_EQ(qvd_libdef_unitykeys_GetRec(d, "Wolk_Constant", "orders"), 0);
  EXPECT_TRUE(d.UnityPathIndex.Empty());
  EXPECT_TRUE(d.UnityKeyIndex.Empty());
  EXPECT_EQ(qvd_libdef_unity_GetRec(d, "orders", "customer", intermediate), -1);
  EXPECT_EQ(qvd_libdef_unitykeys_GetRec(d, "orders", "customer"), -1);
  Insert("qvd_libdef_unitykeys", {{"source_table", "ORDERS"}, {"target_table", "CUSTOMER"}, {"key_column_1", "CUST_NR"},
                                  {"key_column_2", "CUST_SUB"}, {"key_column_3", " "}});
  EXPECT_EQ(qvd_libdef_unitykeys_GetRec(d, "orders", "customer"), 0);
  EXPECT_EQ(Column(d.RefColIndex, [](const TableColumn& r) { return r.table + "." + r.column; }),
            (std::vector<std::string>{"orders.cust_nr", "orders.cust_sub"}));
}

}  // namespace
}  // namespace generator::reader
