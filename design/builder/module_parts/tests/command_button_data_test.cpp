// The command button data module on the demo dataset: navigation reads,
// look-ups, writes with the button flags of the form fields, and the
// update that refuses to overwrite another user's change.
#include <gtest/gtest.h>

#include "design/builder/appservices/app_state.h"
#include "design/builder/module_parts/command_button.h"
#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/dbaccess/session_state.h"

namespace module_parts::testing {
namespace {

using design::testing::Dbms;

constexpr const char* kF = "qvd_screen_functions";

class CommandButtonData : public KivrodDb {
 protected:
  void SetUp() override {
    KivrodDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    cmdma_ms().Reset();
    cmdma_ms().PrepareSlot(1, 0, "", 0);
  }
  void TearDown() override {
    cmdma_ms().Reset();
    KivrodDb::TearDown();
  }
  static std::string D(const std::string& column, const std::string& table = kF) {
    return cmdma_ms_GetBufferValue("DATA", table, column, 0);
  }
  static void SetD(const std::string& column, const std::string& value, const std::string& table = kF) {
    cmdma_ms_SetBufferValue("DATA", table, column, 0, value);
  }
  // Reads with `mode` from the button number `from`; returns the status.
  static std::string Read(const std::string& mode, const std::string& from) {
    SetD("prog_func_nr", from);
    EXPECT_EQ(cmdma_mc_GetRecord(mode, 0, ""), 0) << design::gVsOdbcErrorText;
    return design::gVsIoStatus;
  }
  // A new button through the data module as the form writes it.
  void Insert(const std::string& number, const std::string& label, const std::string& target) {
    SetD("prog_func_nr", number);
    SetD("function_text", label);
    SetD("activate_code", "I");
    SetD("validation_code", "Y");
    SetD("module_or_panel", target);
    SetD("description", "desc " + number);
    SetD("function_type", "");
    ASSERT_EQ(cmdma_mc_SaveRecord("INSERT", 0), 0) << design::gVsOdbcErrorText;
    ASSERT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  }
  std::vector<std::string> Flags(const std::string& number) {
    return Column("SELECT prog_func_" + number + " FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS' ORDER BY "
                  "panel_name, column_name");
  }
};

TEST_P(CommandButtonData, BrowsesTheButtonsOfTheCurrentModuleOnly) {
  ExecOk("INSERT INTO qvd_screen_functions (module_name, prog_func_nr, function_text, activate_code, "
         "validation_code, module_or_panel, description, function_type, latest_update) VALUES ('CUSTLST', '2', "
         "'Other module', ' ', 'N', 'CUSTMAS', 'x', ' ', '2000-01-01 00:00:00')");
  EXPECT_EQ(Read("READ_FIRST", ""), "SUCCESSFUL_I/O ");
  EXPECT_EQ(D("prog_func_nr"), "1");
  EXPECT_EQ(D("function_text"), "Find Customer");
  EXPECT_EQ(D("module_or_panel"), "CUSTLST");
  EXPECT_EQ(D("validation_code"), "N");
  EXPECT_EQ(D("latest_update"), "1997-06-02");
  EXPECT_EQ(D("build_block", "qvd_screen_general"), "S_TAB");
  EXPECT_EQ(D("comment_text", "qvd_screen_extsub"), "Find a customer");

  // Past either end: the status, and DATA as it was.
  EXPECT_EQ(Read("READ_NEXT", "1"), "END_OF_FILE    ");
  EXPECT_EQ(D("function_text"), "Find Customer");
  EXPECT_EQ(Read("READ_PREV", "1"), "END_OF_FILE    ");
  EXPECT_EQ(Read("READ_PREV", ""), "END_OF_FILE    ");
  EXPECT_EQ(Read("READ_MATCH", "5"), "NOT_FOUND      ");
  EXPECT_EQ(D("function_text"), "Find Customer");
  EXPECT_EQ(Read("READ_NEXT", ""), "SUCCESSFUL_I/O ");
  EXPECT_EQ(D("prog_func_nr"), "1");

  Insert("3", "Third", "CUSTLST");
  Insert("8", "Eighth", "CUSTLST");
  struct Step {
    const char* mode;
    const char* from;
    const char* found;
  };
  for (const Step& s : {Step{"READ_NEXT", "1", "3"}, Step{"READ_NEXT", "3", "8"}, Step{"READ_LAST", "", "8"},
                        Step{"READ_PREV", "8", "3"}, Step{"READ_PREV", "3", "1"}, Step{"READ_MATCH", "3", "3"}}) {
    EXPECT_EQ(Read(s.mode, s.from), "SUCCESSFUL_I/O ") << s.mode << " " << s.from;
    EXPECT_EQ(D("prog_func_nr"), s.found) << s.mode << " " << s.from;
  }
  EXPECT_EQ(Read("READ_NEXT", "8"), "END_OF_FILE    ");
}

TEST_P(CommandButtonData, InsertAndDeleteKeepTheButtonFlagsOfTheFormFields) {
  ExecOk("INSERT INTO qvd_screen_fldpan (module_name, panel_name, table_name, column_name, prog_func_3) VALUES "
         "('CUSTMAS', 'OTHER_PANEL', 'CUSTOMER', 'CU_STREET', 'N')");
  const std::vector<std::string> before = Flags("3");
  const std::vector<std::string> button_1 = Flags("1");
  ASSERT_GE(before.size(), 3u);
  Insert("3", "O'Neil's \"label\"", "CUSTLST");
  auto after = Flags("3");
  // Ordered by panel: the OTHER_PANEL row comes first and stays "N".
  EXPECT_EQ(after.front(), "N");
  for (std::size_t i = 1; i < after.size(); ++i) EXPECT_EQ(after[i], "Y") << i;
  EXPECT_EQ(Flags("1"), button_1);
  EXPECT_EQ(Read("READ_MATCH", "3"), "SUCCESSFUL_I/O ");
  EXPECT_EQ(D("function_text"), "O'Neil's \"label\"");
  EXPECT_EQ(D("activate_code"), "I");
  EXPECT_EQ(D("latest_update").size(), 10u);
  EXPECT_EQ(appservices::GenerationCandidates().back(), "CUSTMAS");

  // A label that holds the separator of bound values is stored whole.
  Insert("4", "a*|*b", "CUSTLST");
  EXPECT_EQ(Read("READ_MATCH", "4"), "SUCCESSFUL_I/O ");
  EXPECT_EQ(D("function_text"), "a*|*b");
  SetD("prog_func_nr", "3");

  // The same number again: the insert fails, nothing changes.
  SetD("function_text", "Duplicate");
  EXPECT_EQ(cmdma_mc_SaveRecord("INSERT", 0), -1);
  EXPECT_EQ(design::gVsIoStatus, "ODBC_UNEXPERROR");
  EXPECT_FALSE(design::gVsOdbcErrorText.empty());

  SetD("prog_func_nr", "3");
  ASSERT_EQ(cmdma_mc_DeleteRecord(0), 0);
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  after = Flags("3");
  for (const std::string& f : after) EXPECT_EQ(f, "N");
  EXPECT_EQ(Read("READ_MATCH", "3"), "NOT_FOUND      ");
}

TEST_P(CommandButtonData, AnUpdateLeavesTypeAndDateAsStored) {
  ExecOk("UPDATE qvd_screen_functions SET function_type = 'X' WHERE module_name = 'CUSTMAS'");
  ASSERT_EQ(Read("READ_MATCH", "1"), "SUCCESSFUL_I/O ");
  for (const char* c : {"module_name", "prog_func_nr", "function_text", "activate_code", "validation_code",
                        "module_or_panel", "description", "function_type", "latest_update"})
    cmdma_ms_SetBufferValue("SAVE", kF, c, 0, D(c) == "N" && std::string(c) == "validation_code" ? "0" : D(c));
  SetD("function_text", "Renamed");
  SetD("function_type", "Z");
  SetD("validation_code", "Y");
  ASSERT_EQ(cmdma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(Column("SELECT function_text FROM qvd_screen_functions WHERE prog_func_nr = '1'"),
            std::vector<std::string>{"Renamed"});
  EXPECT_EQ(Column("SELECT function_type FROM qvd_screen_functions WHERE prog_func_nr = '1'"),
            std::vector<std::string>{"X"});
  EXPECT_EQ(Column("SELECT latest_update FROM qvd_screen_functions WHERE prog_func_nr = '1'"),
            std::vector<std::string>{"1997-06-02 10:00:00"});
}

// Another user changes (or deletes) the button after it was read: the
// update writes nothing and reports the change.
TEST_P(CommandButtonData, AnUpdateNeverOverwritesAnotherUsersChange) {
  for (const char* change : {"UPDATE qvd_screen_functions SET description = 'theirs' WHERE prog_func_nr = '1'",
                             "DELETE FROM qvd_screen_functions WHERE prog_func_nr = '1'"}) {
    ExecOk("DELETE FROM qvd_screen_functions");
    ExecOk("INSERT INTO qvd_screen_functions (module_name, prog_func_nr, function_text, activate_code, "
           "validation_code, module_or_panel, description, function_type, latest_update) VALUES ('CUSTMAS', '1', "
           "'Find Customer', ' ', 'N', 'CUSTLST', 'mine', ' ', '1997-06-02 10:00:00')");
    ASSERT_EQ(Read("READ_MATCH", "1"), "SUCCESSFUL_I/O ");
    for (const char* c : {"module_name", "prog_func_nr", "function_text", "activate_code", "module_or_panel",
                          "description", "function_type", "latest_update"})
      cmdma_ms_SetBufferValue("SAVE", kF, c, 0, D(c));
    cmdma_ms_SetBufferValue("SAVE", kF, "validation_code", 0, "0");
    ASSERT_TRUE(Other().Exec(change));
    SetD("function_text", "Mine");
    ASSERT_EQ(cmdma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
    EXPECT_EQ(design::gVsIoStatus, "CHANGED_RECORD ") << change;
    EXPECT_TRUE(Column("SELECT function_text FROM qvd_screen_functions WHERE function_text = 'Mine'").empty())
        << change;
  }
}

TEST_P(CommandButtonData, RelatedReadsOfTheConnectionAndTheBuildingBlock) {
  auto& state = cmdma_ms().State(0);
  SetD("module_or_panel", "CUSTLST");
  SetD("description", "typed");
  state.FormMode = "UPDATE";
  ASSERT_EQ(cmdma_mc_GetRecord("READ_RELATED", 0, "qvd_screen_extsub"), 0);
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(D("comment_text", "qvd_screen_extsub"), "Find a customer");
  EXPECT_EQ(D("description"), "typed");
  state.FormMode = "INSERT";
  ASSERT_EQ(cmdma_mc_GetRecord("READ_RELATED", 0, "qvd_screen_extsub"), 0);
  EXPECT_EQ(D("description"), "Find a customer");
  EXPECT_EQ(cmdma_ms_GetBufferValue("VALID", kF, "description", 0), "Y");

  // Not connected: NOT_FOUND, the comment kept. Any other table, or the
  // right one in other letters: nothing read, success.
  SetD("module_or_panel", "CUSTMAS");
  ASSERT_EQ(cmdma_mc_GetRecord("READ_RELATED", 0, "qvd_screen_extsub"), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
  EXPECT_EQ(D("comment_text", "qvd_screen_extsub"), "Find a customer");
  for (const char* table : {"QVD_SCREEN_EXTSUB", "qvd_screen_fldpan", ""}) {
    ASSERT_EQ(cmdma_mc_GetRecord("READ_RELATED", 0, table), 0);
    EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ") << table;
  }
  SetD("module_or_panel", "NOSUCHMODULE");
  SetD("build_block", "M_TAB", "qvd_screen_general");
  ASSERT_EQ(cmdma_mc_GetRecord("READ_RELATED", 0, "qvd_screen_general"), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
  EXPECT_EQ(D("build_block", "qvd_screen_general"), "");
}

INSTANTIATE_TEST_SUITE_P(Dbms, CommandButtonData, ::testing::Values(Dbms::kSqlite, Dbms::kPostgres),
                         design::testing::DbmsName);

}  // namespace
}  // namespace module_parts::testing
