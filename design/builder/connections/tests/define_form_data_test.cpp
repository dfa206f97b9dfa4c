// The form field store of the Define Form on the demo dataset: dictionary
// values and stored fields of one column, the included and available lists
// with the key columns a master-table form must carry, the connection check
// of a column, the writes of a save and their transaction, the grid column
// title, and the generation request through the server procedure, missing
// or made by the test.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/connections/define_form.h"
#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"

namespace connections {
namespace {

using design::testing::Dbms;
using ::testing::HasSubstr;
using ::testing::Not;
using Rows = std::vector<std::string>;

class FormFieldStore : public module_parts::testing::KivrodDb {
 protected:
  void SetUp() override {
    KivrodDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    gVtFrmmaInst.assign(1, {});
    gVtFrmmaInst[0].module_name = "CUSTMAS";
    ASSERT_EQ(frmma_bd_ReadGeneral(0), 0);
    gVsInclCols.Reset(0, 0);
    gVsAvailCols.Reset(0, 0);
  }
  static Rows ColumnOf(const design::ResultArray& a, int col) {
    Rows out;
    for (int i = 1; i <= a.UpperRow(); ++i) out.push_back(a.Str(col, i));
    return out;
  }
  // CO_NAME of COMPANY on CUSTMAS's main form, as the save writes it.
  static void CompanyNameField() {
    gVtFldPan = FieldPanelRecord{};
    gVtFldPan.module_name = "CUSTMAS";
    gVtFldPan.panel_name = "WOLK_PC_DBOX_BP";
    gVtFldPan.table_name = "COMPANY";
    gVtFldPan.column_name = "CO_NAME";
    gVtFldPan.field_type = "V";
    gVtFldPan.prog_func.fill("N");
  }
  Rows Fields(const std::string& module) {
    return Column("SELECT panel_name || '/' || column_name || '/' || field_type FROM qvd_screen_fldpan WHERE "
                  "module_name = '" + module + "' ORDER BY panel_name, column_name");
  }
};

TEST_P(FormFieldStore, ReadsOneColumnWithDefaultsWhenAbsent) {
  EXPECT_EQ(gVtFrmmaInst[0].table_name, "CUSTOMER");
  EXPECT_EQ(gVtFrmmaInst[0].build_block, "M_TAB");
  ASSERT_EQ(frmma_bd_ReadFields("CUSTOMER", "CUSTOMER_ID"), 0);
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(gVtDictValues.key_part_1, "1");
  EXPECT_EQ(gVtDictValues.char_input, "10");
  ASSERT_EQ(frmma_bd_ReadFields("CUSTOMER", "NO_SUCH"), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
  EXPECT_EQ(gVtDictValues.comment_text, "Label1");
  EXPECT_EQ(gVtDictValues.key_part_1, "0");
  EXPECT_EQ(gVtDictValues.char_input, "0");

  ASSERT_EQ(frmma_bd_ReadFldpan(0, "CUSTOMER", "CU_COUNTRY"), 0);
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(gVtFldPan.panel_name, "WOLK_PC_DBOX_BP");
  EXPECT_EQ(gVtFldPan.pc_visible, "1");
  EXPECT_EQ(gVtFldPan.char_input, 3);
  EXPECT_EQ(gVtFldPan.field_type, "I");
  gVtFldPan.panel_name = "X";
  ASSERT_EQ(frmma_bd_ReadFldpan(0, "COMPANY", "CO_NAME"), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
  EXPECT_EQ(gVtFldPan.panel_name, "WOLK_PC_DBOX_BP");
  EXPECT_EQ(gVtFldPan.pc_visible, "1");
}

TEST_P(FormFieldStore, RelatedTablesReadsOfOneColumnCommit) {
  gViFrmrtCaller = 0;
  ASSERT_EQ(frmrt_bd_ReadFldpan(0, "CUSTOMER", "CU_STREET"), 0);
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(gVtFldPan.panel_name, "WOLK_PC_DBOX_E1");
  ASSERT_EQ(frmrt_bd_ReadFldpan(0, "COMPANY", "CO_NAME"), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
  EXPECT_EQ(gVtFldPan.panel_name, "WOLK_PC_DBOX_BP");

  // Five values; the data type read before stays.
  gVtDictValues.data_type = "KEPT";
  ASSERT_EQ(frmrt_bd_ReadFields("CUSTOMER", "CUSTOMER_ID"), 0);
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(gVtDictValues.key_part_1, "1");
  EXPECT_EQ(gVtDictValues.char_input, "10");
  EXPECT_EQ(gVtDictValues.data_type, "KEPT");
  ASSERT_EQ(frmrt_bd_ReadFields("CUSTOMER", "NO_SUCH"), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
  EXPECT_EQ((Rows{gVtDictValues.comment_text, gVtDictValues.key_part_1, gVtDictValues.screen_label,
                  gVtDictValues.char_input, gVtDictValues.decimals, gVtDictValues.data_type}),
            (Rows{"Label1", "0", "", "0", "0", "KEPT"}));

  // Each read commits what was written before it.
  struct Read {
    const char* column;
    std::function<int()> read;
  };
  const Read reads[] = {{"CU_NOTE", [] { return frmrt_bd_ReadFldpan(0, "CUSTOMER", "CU_STREET"); }},
                        {"CU_COUNTRY", [] { return frmrt_bd_ReadFields("CUSTOMER", "NO_SUCH"); }}};
  for (const Read& r : reads) {
    ASSERT_EQ(frmma_bd_DeleteFldpan(0, "CUSTOMER", r.column), 0);
    ASSERT_EQ(r.read(), 0);
    design::ODBC_rollback();
    EXPECT_EQ(Column("SELECT COUNT(*) FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS' AND column_name = '" +
                     std::string(r.column) + "'"),
              Rows{"0"})
        << r.column;
  }
}

TEST_P(FormFieldStore, ReadsTheIncludedColumnsInFormOrder) {
  TextList tables;
  ASSERT_EQ(frmma_bd_get_page(0, 5000, tables), 0);
  EXPECT_EQ(ColumnOf(gVsInclCols, 2),
            (Rows{"CUSTOMER_ID", "CU_FIRST_NAME", "CU_LAST_NAME", "COMP_NAME_ID", "CO_PHONE_NO", "CU_PHONE_NO",
                  "CU_COUNTRY", "CU_STREET", "CU_ADDRESS", "CU_POSTAL_CODE", "CU_NOTE", "CU_TOTAL_AMOUNT"}));
  EXPECT_EQ(gVsInclCols.Str(3, 5), "V");
  EXPECT_EQ(gVsInclCols.Str(7, 1), "1");
  EXPECT_EQ(tables.size(), 12u);
  EXPECT_EQ(tables[4], "COMPANY");
  gVtFrmmaInst[0].module_name = "NOFIELDS";
  tables.clear();
  ASSERT_EQ(frmma_bd_get_page(0, 5000, tables), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
  EXPECT_EQ(gVsInclCols.UpperRow(), 0);
  EXPECT_TRUE(tables.empty());
}

// A select-table module's form lists its columns by their column
// positions, a master-table module's by screen group and input order, one
// read after the other, with values written into the statements and with
// values bound to prepared ones.
TEST_P(FormFieldStore, EachBuildingBlockReadsTheIncludedColumnsInItsOrder) {
  // Column positions against the input order, so that the two orders differ.
  ExecOk("UPDATE qvd_screen_fldpan SET pc_col_pos = 100 - input_order WHERE module_name = 'CUSTMAS'");
  const std::string fields = "SELECT column_name FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS' ORDER BY ";
  struct Case {
    const char* block;
    const char* order;
  };
  const Case cases[] = {{"M_TAB", "panel_name, screen_group, input_order"},
                        {"S_TAB", "panel_name, pc_col_pos"},
                        {"M_TAB", "panel_name, screen_group, input_order"}};
  ASSERT_NE(Column(fields + cases[0].order), Column(fields + cases[1].order));
  for (bool bind : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.block) + (bind ? ", bound" : ", literals"));
      gVtFrmmaInst[0].build_block = c.block;
      gVsInclCols.Reset(0, 0);
      TextList tables;
      {
        design::testing::BindParamsScope binding(bind);
        ASSERT_EQ(frmma_bd_get_page(0, 5000, tables), 0) << design::gVsOdbcErrorText;
      }
      EXPECT_EQ(ColumnOf(gVsInclCols, 2), Column(fields + c.order));
    }
  }
}

TEST_P(FormFieldStore, AvailableColumnsBringTheKeyColumnsOfAMasterTableForm) {
  ExecOk("UPDATE qvd_libdef_fields SET key_part_1 = 2 WHERE table_name = 'CUSTOMER' AND column_name = 'COMP_NAME_ID'");
  // An empty included list gets the key columns in key order.
  ASSERT_EQ(frmma_bd_get_available(0, 5000, "CUSTOMER"), 0);
  EXPECT_EQ(ColumnOf(gVsInclCols, 2), (Rows{"CUSTOMER_ID", "COMP_NAME_ID"}));
  EXPECT_EQ(ColumnOf(gVsInclCols, 3), (Rows{"K", "K"}));
  EXPECT_EQ(gVtFrmmaInst[0].changed, -1);
  EXPECT_EQ(gVsAvailCols.UpperRow(), 11);
  // Another table adds its columns only.
  ASSERT_EQ(frmma_bd_get_available(0, 5000, "COMPANY"), 0);
  EXPECT_EQ(gVsInclCols.UpperRow(), 2);
  EXPECT_GT(gVsAvailCols.UpperRow(), 11);
  // A list read before keeps its order; a missing key column goes to its end.
  gVtFrmmaInst[0].changed = 0;
  ExecOk("DELETE FROM qvd_screen_fldpan WHERE column_name = 'COMP_NAME_ID'");
  TextList tables;
  ASSERT_EQ(frmma_bd_get_page(0, 5000, tables), 0);
  gVsAvailCols.Reset(0, 0);
  ASSERT_EQ(frmma_bd_get_available(0, 5000, "CUSTOMER"), 0);
  EXPECT_EQ(gVsInclCols.UpperRow(), 12);
  EXPECT_EQ(gVsInclCols.Str(2, 12), "COMP_NAME_ID");
  EXPECT_EQ(gVsInclCols.Str(2, 1), "CUSTOMER_ID");
  EXPECT_EQ(gVtFrmmaInst[0].changed, -1);
  // A select-table module carries no key columns by itself.
  gVsInclCols.Reset(0, 0);
  gVtFrmmaInst[0].build_block = "S_TAB";
  ASSERT_EQ(frmma_bd_get_available(0, 5000, "CUSTOMER"), 0);
  EXPECT_EQ(gVsInclCols.UpperRow(), 0);
}

TEST_P(FormFieldStore, TellsWhetherTheModuleSendsAColumn) {
  std::string module;
  int code = -1;
  ASSERT_EQ(frmma_bo_ChkColumn("CUSTOMER", "CU_NOTE", module, code), 0);
  EXPECT_EQ(code, 0);
  ExecOk("INSERT INTO qvd_screen_retu_data (calling_module, called_module, receiving_table, receiving_col, "
         "sending_table, sending_column, const_value, latest_update) VALUES ('CUSTLST', 'CUSTMAS', 'CUSTOMER', "
         "'CU_LAST_NAME', 'CUSTOMER', 'CU_NOTE', ' ', '2001-01-01 00:00:00')");
  ASSERT_EQ(frmma_bo_ChkColumn("CUSTOMER", "CU_NOTE", module, code), 0);
  EXPECT_EQ(code, 4);
  EXPECT_EQ(module, "CUSTLST");
  ExecOk("INSERT INTO qvd_screen_deli_data (calling_module, called_module, sending_table, sending_column, "
         "receiving_table, receiving_col, const_value, latest_update) VALUES ('CUSTMAS', 'CUSTLST', 'CUSTOMER', "
         "'CU_NOTE', 'CUSTOMER', 'CU_LAST_NAME', ' ', '2001-01-01 00:00:00')");
  ASSERT_EQ(frmma_bo_ChkColumn("CUSTOMER", "CU_NOTE", module, code), 0);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(module, "CUSTLST");
}

TEST_P(FormFieldStore, WritesFieldsInTheSavesTransaction) {
  CompanyNameField();
  gVtFldPan.handbook_head = "Company's name";
  gVtFldPan.pc_row_pos = 100001;
  gVtFldPan.pc_col_pos = 200;
  gVtFldPan.input_order = 7;
  gVtFldPan.pc_visible = "1";
  ASSERT_EQ(frmma_bd_SaveFldpan("INSERT", 0), 0) << design::gVsOdbcErrorText;
  gVtFldPan.pc_row_pos = 1520;
  ASSERT_EQ(frmma_bd_SaveFldpan("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  ASSERT_EQ(frmma_bd_DeleteFldpan(0, "CUSTOMER", "CU_NOTE"), 0);
  ASSERT_EQ(frmma_bd_DeleteFldpan(0, "CUSTOMER", "NO_SUCH"), 0);
  appservices::GenerationCandidates().clear();
  ASSERT_EQ(frmma_bd_Commit(), 0);
  EXPECT_EQ(appservices::GenerationCandidates(), Rows{"CUSTMAS"});
  EXPECT_EQ(Column("SELECT handbook_head || '/' || pc_row_pos || '/' || pc_col_pos || '/' || input_order FROM "
                   "qvd_screen_fldpan WHERE column_name = 'CO_NAME'"),
            Rows{"Company's name/1520/200/7"});
  EXPECT_EQ(Column("SELECT COUNT(*) FROM qvd_screen_fldpan WHERE column_name = 'CU_NOTE'"), Rows{"0"});
  // A write that fails takes the save's earlier writes with it.
  ASSERT_EQ(frmma_bd_DeleteFldpan(0, "CUSTOMER", "CU_COUNTRY"), 0);
  EXPECT_EQ(frmma_bd_SaveFldpan("INSERT", 0), -1);
  EXPECT_EQ(design::gVsIoStatus, "ODBC_UNEXPERROR");
  EXPECT_EQ(Column("SELECT COUNT(*) FROM qvd_screen_fldpan WHERE column_name = 'CU_COUNTRY'"), Rows{"1"});
}

TEST_P(FormFieldStore, GridColumnTitleKeepsItsApostrophe) {
  gVtColumnTitle = {"frmma_bB", 0, "CUSTMAS", "WOLK_PC_DBOX_E1", "CUSTOMER", "CU_NOTE", "O'Neil's note"};
  ASSERT_EQ(frmas_uo_SaveHandbookHead(0), 0);
  EXPECT_EQ(Column("SELECT handbook_head FROM qvd_screen_fldpan WHERE column_name = 'CU_NOTE'"),
            Rows{"O'Neil's note"});
}

TEST_P(FormFieldStore, ReplacesTheSelectionCriteriaByOne) {
  ASSERT_EQ(frmma_bd_ReadFields("CUSTOMER", "CU_LAST_NAME"), 0);
  gVtFrmmaInst[0].module_name = "CUSTLST";
  ASSERT_EQ(frmma_bd_ReplaceSelectCrit(0, "CUSTOMER", "CU_LAST_NAME"), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(Column("SELECT select_nr || '/' || column_name || '/' || range_selection FROM "
                   "qvd_common_select WHERE module_name = 'CUSTLST'"),
            Rows{"01/CU_LAST_NAME/N"});
}

// Texts that hold the separator of a bound value ("*|*"), or an apostrophe
// beside it, are stored whole by each write of the form's fields: a
// field's insert and update, the grid column title, the attributes of a
// field with its form's title and button label, and the criterion that
// replaces the selection criteria.
TEST_P(FormFieldStore, TextsHoldingTheValueSeparatorAreStoredWhole) {
  const std::string texts[] = {"Stop *|* go", "It's *|* 'x'", "*|*SQL_CHAR"};
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    ExecOk("DELETE FROM qvd_screen_fldpan WHERE column_name = 'CO_NAME'");
    CompanyNameField();
    gVtFldPan.formula = "= " + t;
    gVtFldPan.handbook_head = t;
    gVtFldPan.function_text = t;
    gVtFldPan.pc_visible = "1";
    ASSERT_EQ(frmma_bd_SaveFldpan("INSERT", 0), 0) << design::gVsOdbcErrorText;
    ASSERT_EQ(frmma_bd_Commit(), 0);
    EXPECT_EQ(Column("SELECT formula || '/' || handbook_head || '/' || function_text FROM qvd_screen_fldpan WHERE "
                     "column_name = 'CO_NAME'"),
              Rows{"= " + t + "/" + t + "/" + t});
    gVtFldPan.handbook_head = "2 " + t;
    ASSERT_EQ(frmma_bd_SaveFldpan("UPDATE", 0), 0) << design::gVsOdbcErrorText;
    ASSERT_EQ(frmma_bd_Commit(), 0);
    EXPECT_EQ(Column("SELECT handbook_head FROM qvd_screen_fldpan WHERE column_name = 'CO_NAME'"), Rows{"2 " + t});

    gVtColumnTitle = {"frmma_bB", 0, "CUSTMAS", "WOLK_PC_DBOX_BP", "COMPANY", "CO_NAME", "3 " + t};
    ASSERT_EQ(frmas_uo_SaveHandbookHead(0), 0) << design::gVsOdbcErrorText;
    EXPECT_EQ(Column("SELECT handbook_head FROM qvd_screen_fldpan WHERE column_name = 'CO_NAME'"), Rows{"3 " + t});

    // The field moves to a form of its own, which takes its title and its
    // button's label; then its attributes change there.
    ExecOk("DELETE FROM qvd_screen_panels WHERE module_name = 'CUSTMAS' AND panel_name = 'WOLK_PC_DBOX_E9'");
    ExecOk("INSERT INTO qvd_screen_panels (module_name, panel_name, description, border_label, latest_update) "
           "VALUES ('CUSTMAS', 'WOLK_PC_DBOX_E9', ' ', ' ', '2001-01-01 00:00:00')");
    gVtFieldAttr = FieldAttributeState{};
    gVtFieldAttr.module = "CUSTMAS";
    gVtFieldAttr.panel_at_opening = "WOLK_PC_DBOX_BP";
    gVtFieldAttr.panel = "WOLK_PC_DBOX_E9";
    gVtFieldAttr.table = "COMPANY";
    gVtFieldAttr.column = "CO_NAME";
    gVtFieldAttr.help_title = "4 " + t;
    gVtFieldAttr.field_type = "V";
    gVtFieldAttr.visibility = "1";
    gVtFieldAttr.buttons.fill("N");
    gVtFieldAttr.ext_title = "Title " + t;
    gVtFieldAttr.ext_button_label = "Label " + t;
    for (const char* mode : {"MOVE", "UPDATE"}) {
      ASSERT_EQ(frmam_uo_SaveAttributes(mode, 0), 0) << mode << ": " << design::gVsOdbcErrorText;
      EXPECT_EQ(Column("SELECT panel_name || '/' || formula || '/' || handbook_head FROM qvd_screen_fldpan WHERE "
                       "column_name = 'CO_NAME'"),
                Rows{"WOLK_PC_DBOX_E9/= " + t + "/" + gVtFieldAttr.help_title})
          << mode;
      EXPECT_EQ(Column("SELECT border_label || '/' || description FROM qvd_screen_panels WHERE module_name = "
                       "'CUSTMAS' AND panel_name = 'WOLK_PC_DBOX_E9'"),
                Rows{gVtFieldAttr.ext_title + "/" + gVtFieldAttr.ext_button_label})
          << mode;
      gVtFieldAttr.help_title = "5 " + t;
      gVtFieldAttr.ext_title = "T2 " + t;
    }

    ASSERT_EQ(frmma_bd_ReadFields("CUSTOMER", "CU_LAST_NAME"), 0);
    gVtDictValues.comment_text = "Last " + t;
    gVtFrmmaInst[0].module_name = "CUSTLST";
    ASSERT_EQ(frmma_bd_ReplaceSelectCrit(0, "CUSTOMER", "CU_LAST_NAME"), 0) << design::gVsOdbcErrorText;
    gVtFrmmaInst[0].module_name = "CUSTMAS";
    EXPECT_EQ(Column("SELECT heading_text FROM qvd_common_select WHERE module_name = 'CUSTLST'"),
              Rows{"Last " + t});
  }
}

TEST_P(FormFieldStore, GenerationRequestWithoutTheServerProcedureIsADatabaseFailure) {
  EXPECT_EQ(frmma_bd_CallGenerator(0), -1);
  EXPECT_EQ(design::gVsIoStatus, "ODBC_UNEXPERROR");
  // The driver's own text of the failed call, not one of the builder's.
  EXPECT_THAT(design::gVsOdbcErrorText, HasSubstr("\n hstmt: "));
  EXPECT_THAT(design::gVsOdbcErrorText, Not(HasSubstr("does not exist in the design database")));
  // The wrapper reports it; nothing was left open.
  frmma_bs_CallGenerator(0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_THAT(boxes[0].prompt, HasSubstr("Call to frmma_bd_CallGenerator failed\r\n"));
  EXPECT_THAT(boxes[0].prompt, HasSubstr("hstmt: "));
  EXPECT_EQ(design::gVsIoStatus, "UNEXP_ERROR");
}

// A server procedure of the server's own making answers the request: a text
// beginning with "%" is its message, any other answer means the job was
// queued, and an answer without a row is a failure of the call.
TEST_P(FormFieldStore, GenerationRequestShowsTheServerProceduresAnswer) {
  if (!IsPostgres()) GTEST_SKIP() << "SQLite has no stored procedures";
  auto define = [&](const std::string& body) {
    std::string args;
    for (int i = 0; i < 16; ++i) args += std::string(i ? ", " : "") + "text";
    ExecOk("DROP FUNCTION IF EXISTS wolk_server(" + args + ")");
    ExecOk("CREATE FUNCTION wolk_server(" + args + ") " + body);
  };
  struct Case {
    const char* body;
    int result;
    const char* shown;
  };
  const Case cases[] = {
      {"RETURNS text AS $$ SELECT '  %' || $4 || '/' || $3 || '/' || $5 || '/' || $7 || '/' || $8 || '/' || $9 "
       "|| '/' || length($10 || $15) $$ LANGUAGE sql",
       0, "% /SYS$BATCH/CUSTMAS/xxxxxx/M_TAB/CUSTOMER/2"},  // empty texts go as one blank
      {"RETURNS text AS $$ SELECT 'QUEUED' $$ LANGUAGE sql", 0, "The job is submitted to a batch queue."},
      {"RETURNS SETOF text AS $$ SELECT 'x' WHERE false $$ LANGUAGE sql", -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    define(c.body);
    boxes.clear();
    EXPECT_EQ(frmma_bd_CallGenerator(0), c.result) << design::gVsOdbcErrorText;
    if (c.shown) {
      EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].prompt, c.shown);
      EXPECT_EQ(boxes[0].buttons, platform::forms::vbOKOnly);
      EXPECT_EQ(boxes[0].title, design::gVsAppTitle);
    } else {
      EXPECT_EQ(design::gVsIoStatus, "ODBC_UNEXPERROR");
      EXPECT_THAT(design::gVsOdbcErrorText, Not(HasSubstr("gave no answer")));
      EXPECT_TRUE(boxes.empty());
    }
  }
}

// Rdb names the field's row column "row", every other design database
// "vt_row"; the insert names it by the driver kind of the moment.
TEST(FieldInsertText, NamesTheRowColumnByTheDriverKind) {
  const std::string kept = design::gVsDriverKind;
  const std::pair<const char*, const char*> cases[] = {{"ODBCdrvVNX", ", row, column_position"},
                                                       {"ODBCdrvMSAccess", ", vt_row, column_position"},
                                                       {"ODBCdrvMSsqlServer", ", vt_row, column_position"},
                                                       {"ODBCdrvOracle", ", vt_row, column_position"}};
  for (const auto& [kind, named] : cases) {
    design::gVsDriverKind = kind;
    EXPECT_THAT(FldpanInsertSql(), HasSubstr(named)) << kind;
  }
  design::gVsDriverKind = kept;
}

INSTANTIATE_TEST_SUITE_P(Dbms, FormFieldStore, ::testing::Values(Dbms::kSqlite, Dbms::kPostgres),
                         design::testing::DbmsName);

}  // namespace
}  // namespace connections
