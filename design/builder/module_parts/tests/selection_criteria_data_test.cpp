// The selection criteria data module on the demo dataset: the navigation
// reads of the select-table module CUSTLST with the dictionary data of the
// column, and the writes that keep the module's selection parameters in
// step with its criteria, each in one transaction.
#include <gtest/gtest.h>

#include "design/builder/appservices/app_state.h"
#include "design/builder/module_parts/selection_criteria.h"
#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/dbaccess/session_state.h"

namespace module_parts::testing {
namespace {

using design::testing::Dbms;

constexpr const char* kS = "qvd_common_select";

class SelectionCriteriaData : public KivrodDb {
 protected:
  void SetUp() override {
    KivrodDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    appservices::gVsCurrModule = "CUSTLST";
    appservices::gVsCurrBuildBlock = "S_TAB";
    selma_ms().Reset();
    selma_ms().PrepareSlot(1, 0, "", 0);
    SetD("module_name", "CUSTLST", "tmp");
    SetD("table_name", "CUSTOMER", "tmp");
  }
  void TearDown() override {
    selma_ms().Reset();
    KivrodDb::TearDown();
  }
  static std::string D(const std::string& column, const std::string& table = kS, int n = 0) {
    return selma_ms_GetBufferValue("DATA", table, column, n);
  }
  static void SetD(const std::string& column, const std::string& value, const std::string& table = kS, int n = 0) {
    selma_ms_SetBufferValue("DATA", table, column, n, value);
  }
  static std::string Read(const std::string& mode, const std::string& from) {
    SetD("select_nr", from);
    EXPECT_EQ(selma_mc_GetRecord(mode, 0, ""), 0) << design::gVsOdbcErrorText;
    return design::gVsIoStatus;
  }
  // A criterion as the form leaves it in DATA before a write.
  static void Fill(int n, const std::string& number, const std::string& column, const std::string& heading,
                   const std::string& type, bool range, const std::string& data_type = "A",
                   const std::string& stored = "20") {
    SetD("module_name", "CUSTLST", "tmp", n);
    SetD("char_stored", stored, "tmp", n);
    SetD("data_type", data_type, "qvd_libdef_fields", n);
    SetD("module_name", "CUSTLST", kS, n);
    SetD("select_nr", number, kS, n);
    SetD("table_name", "CUSTOMER", kS, n);
    SetD("column_name", column, kS, n);
    SetD("heading_text", heading, kS, n);
    SetD("select_value", "", kS, n);
    SetD("select_type", type, kS, n);
    SetD("range_selection", range ? "-1" : "0", kS, n);
  }
  // What the form keeps in SAVE when the attributes of a criterion are
  // entered: the stored row as read, range_selection "-1" or "0".
  static void KeepAsRead(const std::string& number, int n = 0) {
    SetD("select_nr", number, kS, n);
    appservices::gVsReadIntoCurr = "Y";
    EXPECT_EQ(selma_mc_GetRecord("READ_MATCH", n, ""), 0) << design::gVsOdbcErrorText;
    appservices::gVsReadIntoCurr = "N";
    ASSERT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
    for (const char* c : {"module_name", "select_nr", "table_name", "column_name", "heading_text", "select_value",
                          "select_type", "range_selection", "latest_update"}) {
      std::string v = selma_ms_GetBufferValue("CURR", kS, c, n);
      if (std::string(c) == "range_selection") v = v == "Y" ? "-1" : "0";
      selma_ms_SetBufferValue("SAVE", kS, c, n, v);
    }
  }
  // Saves slot 0 with the values bound or written into the statements.
  static int SaveBoundOrWritten(const std::string& mode, bool bind) {
    const bool bind_params = design::gVbBindParams;
    design::gVbBindParams = bind;
    const int rc = selma_mc_SaveRecord(mode, 0);
    design::gVbBindParams = bind_params;
    return rc;
  }
  // The module's parameter rows: number, name, type, length, description.
  std::vector<std::string> Params() {
    return Column("SELECT param_nr || ' ' || param_name || ' ' || param_type || ' ' || CAST(param_length AS "
                  "VARCHAR(10)) || ' ' || description FROM qvd_screen_subparam WHERE module_name = 'CUSTLST' AND "
                  "param_nr > '05' ORDER BY param_nr");
  }
  std::vector<std::string> Criteria() {
    return Column("SELECT select_nr || ' ' || column_name || ' ' || select_type || ' ' || range_selection FROM "
                  "qvd_common_select WHERE module_name = 'CUSTLST' ORDER BY select_nr");
  }
};

TEST_P(SelectionCriteriaData, BrowsesTheCriteriaOfTheCurrentModuleWithTheirColumns) {
  ExecOk("INSERT INTO qvd_common_select (module_name, select_nr, table_name, column_name, heading_text, "
         "select_value, select_type, range_selection, latest_update) VALUES ('CUSTMAS', '02', 'CUSTOMER', "
         "'CU_PHONE_NO', 'x', ' ', '=', 'N', '2000-01-01 00:00:00')");
  EXPECT_EQ(Read("READ_FIRST", ""), "SUCCESSFUL_I/O ");
  EXPECT_EQ(D("select_nr"), "01");
  EXPECT_EQ(D("column_name"), "CU_LAST_NAME");
  EXPECT_EQ(D("heading_text"), "Last Name");
  EXPECT_EQ(D("select_type"), "=");
  EXPECT_EQ(D("range_selection"), "N");
  EXPECT_EQ(D("latest_update"), "1997-06-02");
  EXPECT_EQ(D("data_type", "qvd_libdef_fields"), "A");
  EXPECT_EQ(D("comment_text", "qvd_libdef_fields"), "Last Name");
  EXPECT_EQ(D("char_stored", "tmp"), "20");
  // Only CUSTLST's criteria: none after 01, none before it.
  EXPECT_EQ(Read("READ_NEXT", "01"), "END_OF_FILE    ");
  EXPECT_EQ(D("column_name"), "CU_LAST_NAME");
  EXPECT_EQ(Read("READ_LAST", ""), "SUCCESSFUL_I/O ");
  EXPECT_EQ(D("select_nr"), "01");
  EXPECT_EQ(Read("READ_PREV", "01"), "END_OF_FILE    ");
  EXPECT_EQ(Read("READ_MATCH", "02"), "NOT_FOUND      ");

  // The column read alone: another column, an unknown one, another table.
  SetD("column_name", "CU_PHONE_NO");
  ASSERT_EQ(selma_mc_GetRecord("READ_RELATED", 0, "qvd_libdef_fields"), 0);
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(D("comment_text", "qvd_libdef_fields"), "Phone Number");
  SetD("column_name", "NO_SUCH_COLUMN");
  ASSERT_EQ(selma_mc_GetRecord("READ_RELATED", 0, "qvd_libdef_fields"), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
  ASSERT_EQ(selma_mc_GetRecord("READ_RELATED", 0, "qvd_screen_general"), 0);
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");

  // The re-read of the save check fills CURR only.
  appservices::gVsReadIntoCurr = "Y";
  SetD("column_name", "CHANGED");
  EXPECT_EQ(Read("READ_MATCH", "01"), "SUCCESSFUL_I/O ");
  appservices::gVsReadIntoCurr = "N";
  EXPECT_EQ(selma_ms_GetBufferValue("CURR", kS, "column_name", 0), "CU_LAST_NAME");
  EXPECT_EQ(D("column_name"), "CHANGED");
}

TEST_P(SelectionCriteriaData, WritesKeepTheSelectionParametersInStep) {
  // Criterion 3 as a range: its value row is updated, its range row added.
  Fill(0, "03", "CU_PHONE_NO", "Phone of the customer's office", "!<", true, "D", "16");
  ASSERT_EQ(selma_mc_SaveRecord("INSERT", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  // Criterion 7 without a range: its value row is inserted.
  Fill(0, "07", "CU_ADDRESS", "City", "=", false);
  ASSERT_EQ(selma_mc_SaveRecord("INSERT", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(Criteria(), (std::vector<std::string>{"01 CU_LAST_NAME = N", "03 CU_PHONE_NO !< Y", "07 CU_ADDRESS = N"}));
  EXPECT_EQ(Params(), (std::vector<std::string>{
                          "06 P_KEY_VALUE A 20 S_PAR, Last Name",
                          "07 P_SELECT_2 A 0 S-PAR, selection 2",
                          "08 P_SELECT_3 T 16 S_PAR, Phone of the customer's",
                          "09 P_SELECT_4 A 0 S-PAR, selection 4",
                          "10 P_SELECT_5 A 0 S-PAR, selection 5",
                          "12 P_SELECT_7 A 20 S_PAR, City",
                          "17 P_SEL_TO_3 T 16 S_PAR, Phone of the customer's",
                      }));
  EXPECT_EQ(Column("SELECT heading_text FROM qvd_common_select WHERE select_nr = '03'"),
            std::vector<std::string>{"Phone of the customer's office"});
  EXPECT_EQ(appservices::GenerationCandidates().back(), "CUSTLST");

  // Range off deletes row 17, on again inserts it, range to range updates it.
  KeepAsRead("03");
  Fill(0, "03", "CU_PHONE_NO", "Phone", "!<", false, "A", "16");
  ASSERT_EQ(selma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(Column("SELECT param_nr FROM qvd_screen_subparam WHERE module_name = 'CUSTLST' AND param_nr > '14'"),
            std::vector<std::string>{});
  KeepAsRead("03");
  Fill(0, "03", "CU_PHONE_NO", "Phone", ">", true, "A", "16");
  ASSERT_EQ(selma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  KeepAsRead("03");
  Fill(0, "03", "CU_PHONE_NO", "Office phone", ">", true, "A", "16");
  ASSERT_EQ(selma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(Column("SELECT description FROM qvd_screen_subparam WHERE module_name = 'CUSTLST' AND param_nr IN "
                   "('08', '17') ORDER BY param_nr"),
            (std::vector<std::string>{"S_PAR, Office phone", "S_PAR, Office phone"}));
  EXPECT_EQ(Criteria()[1], "03 CU_PHONE_NO > Y");

  // Deletes: 3 resets its value row and drops its range row; 7 drops its row.
  Fill(0, "03", "CU_PHONE_NO", "", ">", true);
  ASSERT_EQ(selma_mc_DeleteRecord(0), 0) << design::gVsOdbcErrorText;
  Fill(0, "07", "CU_ADDRESS", "", "=", false);
  ASSERT_EQ(selma_mc_DeleteRecord(0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(Criteria(), std::vector<std::string>{"01 CU_LAST_NAME = N"});
  EXPECT_EQ(Params(), (std::vector<std::string>{
                          "06 P_KEY_VALUE A 20 S_PAR, Last Name",
                          "07 P_SELECT_2 A 0 S-PAR, selection 2",
                          "08 P_SELECT_3 A 0 S-PAR, selection 3",
                          "09 P_SELECT_4 A 0 S-PAR, selection 4",
                          "10 P_SELECT_5 A 0 S-PAR, selection 5",
                      }));
}

TEST_P(SelectionCriteriaData, AFailedParameterWriteUndoesTheCriterion) {
  // A range row that is already there makes the range insert fail.
  ExecOk("INSERT INTO qvd_screen_subparam (module_name, param_nr, param_type, param_name, description, param_ret, "
         "param_length, mod_field_name, mod_field_mode, table_name, latest_update) VALUES ('CUSTLST', '17', 'A', "
         "'P_SEL_TO_3', 'x', 'N', 0, ' ', ' ', ' ', '2000-01-01 00:00:00')");
  Fill(0, "03", "CU_PHONE_NO", "Phone", "!<", true);
  EXPECT_EQ(selma_mc_SaveRecord("INSERT", 0), -1);
  EXPECT_EQ(design::gVsIoStatus, "ODBC_UNEXPERROR");
  EXPECT_FALSE(design::gVsOdbcErrorText.empty());
  EXPECT_EQ(Criteria(), std::vector<std::string>{"01 CU_LAST_NAME = N"});
  EXPECT_EQ(Column("SELECT description FROM qvd_screen_subparam WHERE module_name = 'CUSTLST' AND param_nr = '08'"),
            std::vector<std::string>{"S-PAR, selection 3"});
}

// Another user deletes or changes the criterion after the form read it: the
// update writes neither the criterion nor its parameter rows, marks nothing
// for generation, keeps no lock, and reports the change.
TEST_P(SelectionCriteriaData, AnUpdateNeverWritesOverAnotherUsersChangeOrDelete) {
  struct Case {
    const char* change;
    std::vector<std::string> criteria;
  };
  const Case cases[] = {
      {"DELETE FROM qvd_common_select WHERE module_name = 'CUSTLST' AND select_nr = '03'", {"01 CU_LAST_NAME = N"}},
      {"UPDATE qvd_common_select SET heading_text = 'Theirs' WHERE module_name = 'CUSTLST' AND select_nr = '03'",
       {"01 CU_LAST_NAME = N", "03 CU_PHONE_NO !< Y"}},
      {"UPDATE qvd_common_select SET range_selection = 'N' WHERE module_name = 'CUSTLST' AND select_nr = '03'",
       {"01 CU_LAST_NAME = N", "03 CU_PHONE_NO !< N"}},
  };
  for (const Case& c : cases) {
    ExecOk("DELETE FROM qvd_common_select WHERE module_name = 'CUSTLST' AND select_nr = '03'");
    ExecOk("DELETE FROM qvd_screen_subparam WHERE module_name = 'CUSTLST' AND param_nr = '17'");
    Fill(0, "03", "CU_PHONE_NO", "Phone", "!<", true, "A", "16");
    ASSERT_EQ(selma_mc_SaveRecord("INSERT", 0), 0) << design::gVsOdbcErrorText;
    const std::vector<std::string> params = Params();
    KeepAsRead("03");
    ASSERT_TRUE(Other().Exec(c.change)) << c.change;
    appservices::GenerationCandidates().clear();

    Fill(0, "03", "CU_PHONE_NO", "Mine", ">", false, "D", "16");
    ASSERT_EQ(selma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
    EXPECT_EQ(design::gVsIoStatus, "CHANGED_RECORD ") << c.change;
    EXPECT_EQ(Criteria(), c.criteria) << c.change;
    EXPECT_TRUE(Column("SELECT heading_text FROM qvd_common_select WHERE heading_text = 'Mine'").empty()) << c.change;
    EXPECT_EQ(Params(), params) << c.change;
    EXPECT_TRUE(appservices::GenerationCandidates().empty()) << c.change;
    // Nothing of the refused update is held: another user writes at once.
    EXPECT_TRUE(Other().Exec("UPDATE qvd_common_select SET select_type = '=' WHERE module_name = 'CUSTLST' AND "
                             "select_nr = '01'"))
        << c.change;
  }
}

TEST_P(SelectionCriteriaData, AWizardWritesThroughASlotWithoutAWindow) {
  const int slot = selma_ms_AddBufferSlot();
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(selma_ms_AddBufferSlot(), slot);
  Fill(slot, "02", "CU_FIRST_NAME", "First Name", "==", false, "A", "15");
  ASSERT_EQ(selma_mc_SaveRecord("INSERT", slot), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(Criteria(), (std::vector<std::string>{"01 CU_LAST_NAME = N", "02 CU_FIRST_NAME == N"}));
  EXPECT_EQ(Params()[1], "07 P_SELECT_2 A 15 S_PAR, First Name");
}

// The label's first 23 bytes go into the description, without cutting a
// character: here bytes 23 and 24 are the "ü", which stays out.
TEST_P(SelectionCriteriaData, AParameterDescriptionTakesTheLabelsFirstCharactersWhole) {
  Fill(0, "03", "CU_PHONE_NO", "Nummer der Lieferung für Kd", "!<", true);
  ASSERT_EQ(selma_mc_SaveRecord("INSERT", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(Column("SELECT description FROM qvd_screen_subparam WHERE module_name = 'CUSTLST' AND param_nr IN "
                   "('08', '17') ORDER BY param_nr"),
            (std::vector<std::string>{"S_PAR, Nummer der Lieferung f", "S_PAR, Nummer der Lieferung f"}));
  EXPECT_EQ(Column("SELECT heading_text FROM qvd_common_select WHERE select_nr = '03'"),
            std::vector<std::string>{"Nummer der Lieferung für Kd"});
}

// A label that holds the separator of a bound value ("*|*"), or an
// apostrophe beside it, reaches the criterion and the descriptions of its
// parameter rows whole, by the insert and by the update, with the values
// written into the statements and with them bound.
TEST_P(SelectionCriteriaData, ALabelHoldingTheValueSeparatorIsStoredWhole) {
  const std::string headings[] = {"Stop *|* go?", "It's *|* 'quoted'", "*|*SQL_CHAR%|%2", "Plain"};
  for (const bool bind : {false, true}) {
    auto save = [bind](const std::string& mode) { return SaveBoundOrWritten(mode, bind); };
    for (const std::string& heading : headings) {
      SCOPED_TRACE((bind ? "bound: " : "written: ") + heading);
      ExecOk("DELETE FROM qvd_common_select WHERE module_name = 'CUSTLST' AND select_nr = '03'");
      ExecOk("DELETE FROM qvd_screen_subparam WHERE module_name = 'CUSTLST' AND param_nr = '17'");
      Fill(0, "03", "CU_PHONE_NO", heading, "!<", true);
      SetD("select_value", heading + " *|*");
      ASSERT_EQ(save("INSERT"), 0) << design::gVsOdbcErrorText;
      EXPECT_EQ(Column("SELECT heading_text || '/' || select_value FROM qvd_common_select WHERE select_nr = '03'"),
                std::vector<std::string>{heading + "/" + heading + " *|*"});
      EXPECT_EQ(Column("SELECT description FROM qvd_screen_subparam WHERE module_name = 'CUSTLST' AND param_nr IN "
                       "('08', '17') ORDER BY param_nr"),
                (std::vector<std::string>{"S_PAR, " + heading, "S_PAR, " + heading}));

      const std::string changed = heading + " *|*";
      KeepAsRead("03");
      Fill(0, "03", "CU_PHONE_NO", changed, "!<", true);
      ASSERT_EQ(save("UPDATE"), 0) << design::gVsOdbcErrorText;
      EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
      EXPECT_EQ(Column("SELECT heading_text FROM qvd_common_select WHERE select_nr = '03'"),
                std::vector<std::string>{changed});
      EXPECT_EQ(Column("SELECT description FROM qvd_screen_subparam WHERE module_name = 'CUSTLST' AND param_nr IN "
                       "('08', '17') ORDER BY param_nr"),
                (std::vector<std::string>{"S_PAR, " + changed, "S_PAR, " + changed}));
    }
  }
}

// A text that ends in "*|" runs into the separator that follows it in a
// bound value ("Price *|" + "*|*SQL_CHAR..."), so it is written whole as
// well: a label so ending, and a longer label whose first 23 bytes (the
// parameters' description) end so, by the insert and by the update, bound
// and written into the statements.
TEST_P(SelectionCriteriaData, ALabelEndingInPartOfTheValueSeparatorIsStoredWhole) {
  struct Case {
    const char* heading;
    const char* description;
  };
  const Case cases[] = {{"Price *|", "S_PAR, Price *|"},
                        {"Customer numbers from*|X", "S_PAR, Customer numbers from*|"},
                        {"Stars **", "S_PAR, Stars **"}};
  for (const bool bind : {false, true}) {
    auto save = [bind](const std::string& mode) { return SaveBoundOrWritten(mode, bind); };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(bind ? "bound: " : "written: ") + c.heading);
      ExecOk("DELETE FROM qvd_common_select WHERE module_name = 'CUSTLST' AND select_nr = '03'");
      ExecOk("DELETE FROM qvd_screen_subparam WHERE module_name = 'CUSTLST' AND param_nr = '17'");
      Fill(0, "03", "CU_PHONE_NO", "Phone", "!<", true);
      SetD("heading_text", c.heading);
      ASSERT_EQ(save("INSERT"), 0) << design::gVsOdbcErrorText;
      EXPECT_EQ(Column("SELECT heading_text FROM qvd_common_select WHERE select_nr = '03'"),
                std::vector<std::string>{c.heading});
      EXPECT_EQ(Column("SELECT description FROM qvd_screen_subparam WHERE module_name = 'CUSTLST' AND param_nr IN "
                       "('08', '17') ORDER BY param_nr"),
                (std::vector<std::string>{c.description, c.description}));

      KeepAsRead("03");
      Fill(0, "03", "CU_PHONE_NO", "Phone", "!<", true);
      SetD("heading_text", std::string("Cost ") + c.heading);
      ASSERT_EQ(save("UPDATE"), 0) << design::gVsOdbcErrorText;
      EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
      EXPECT_EQ(Column("SELECT heading_text FROM qvd_common_select WHERE select_nr = '03'"),
                std::vector<std::string>{std::string("Cost ") + c.heading});
    }
  }
}

// Every text goes into the statements as a parameter of its column's
// length, one holding the separator of a bound value as any other: a bound
// label of 40 characters is stored as its first 30 (the column) and gives
// the description "S_PAR, " followed by its first 23, wherever "*|*" or
// "*|" stands in it, by the insert and by the update.
TEST_P(SelectionCriteriaData, ALabelHoldingTheValueSeparatorIsBoundAsAnyOther) {
  const std::string labels[] = {"Customers from the northern regions only",  // no separator
                                "Customers *|* from northern regions only",
                                "Customers from the northern reg *|* only",
                                "Customers from the northern regions *|"};
  for (const std::string& label : labels) {
    SCOPED_TRACE(label);
    ASSERT_GE(label.size(), 38u);
    ExecOk("DELETE FROM qvd_common_select WHERE module_name = 'CUSTLST' AND select_nr = '03'");
    ExecOk("DELETE FROM qvd_screen_subparam WHERE module_name = 'CUSTLST' AND param_nr = '17'");
    Fill(0, "03", "CU_PHONE_NO", label, "!<", true);
    ASSERT_EQ(SaveBoundOrWritten("INSERT", true), 0) << design::gVsOdbcErrorText;
    EXPECT_EQ(Column("SELECT heading_text FROM qvd_common_select WHERE select_nr = '03'"),
              std::vector<std::string>{label.substr(0, 30)});
    const std::string description = "S_PAR, " + label.substr(0, 23);
    EXPECT_EQ(Column("SELECT description FROM qvd_screen_subparam WHERE module_name = 'CUSTLST' AND param_nr IN "
                     "('08', '17') ORDER BY param_nr"),
              (std::vector<std::string>{description, description}));

    KeepAsRead("03");
    Fill(0, "03", "CU_PHONE_NO", "Cost " + label, "!<", true);
    ASSERT_EQ(SaveBoundOrWritten("UPDATE", true), 0) << design::gVsOdbcErrorText;
    EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
    EXPECT_EQ(Column("SELECT heading_text FROM qvd_common_select WHERE select_nr = '03'"),
              std::vector<std::string>{("Cost " + label).substr(0, 30)});
  }
}

INSTANTIATE_TEST_SUITE_P(Dbms, SelectionCriteriaData, ::testing::Values(Dbms::kSqlite, Dbms::kPostgres),
                         design::testing::DbmsName);

}  // namespace
}  // namespace module_parts::testing
