// The data modules of the combo box and item windows on the demo dataset:
// the demo's list COUNTRY read back whole, writes with quotes, the delete
// cascade and the where-used check of the explorer's delete.
#include <gtest/gtest.h>

#include "design/builder/appservices/app_state.h"
#include "design/builder/dict_lists/combo_box_form.h"
#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/dbaccess/session_state.h"

namespace dict_lists::testing {
namespace {

using design::testing::Dbms;

constexpr const char* kList = "qvd_libdef_lov_table";
constexpr const char* kValue = "qvd_libdef_lov_value";

class ListsData : public module_parts::testing::KivrodDb {
 protected:
  void SetUp() override {
    KivrodDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    lotma_ms().Reset();
    locma_ms().Reset();
    lotma_ms().PrepareSlot(1, 0, "", 0);
    locma_ms().PrepareSlot(1, 0, "", 0);
  }
  void TearDown() override {
    lotma_ms().Reset();
    locma_ms().Reset();
    KivrodDb::TearDown();
  }
  static std::string L(const std::string& column, const std::string& buffer = "DATA") {
    return lotma_ms_GetBufferValue(buffer, kList, column, 0);
  }
  static void SetL(const std::string& column, const std::string& value) {
    lotma_ms_SetBufferValue("DATA", kList, column, 0, value);
  }
  static std::string I(const std::string& column) { return locma_ms_GetBufferValue("DATA", kValue, column, 0); }
  static void SetI(const std::string& column, const std::string& value) {
    locma_ms_SetBufferValue("DATA", kValue, column, 0, value);
  }
  static std::string ReadItem(const std::string& mode, const std::string& from) {
    SetI("lov_code", from);
    EXPECT_EQ(locma_mc_GetRecord(mode, 0, ""), 0) << design::gVsOdbcErrorText;
    return design::gVsIoStatus;
  }
  // SAVE := DATA, as the windows do when they enter the attributes.
  static void KeepList() {
    for (const char* c : {"lov_table_name", "description", "code_length", "text_length", "error_message",
                          "label_text", "code_heading", "text_heading", "nr_of_rows", "heb_type", "latest_update"})
      lotma_ms_SetBufferValue("SAVE", kList, c, 0, L(c));
  }
  static void KeepItem() {
    for (const char* c : {"lov_table_name", "lov_code", "lov_descr", "latest_update"})
      locma_ms_SetBufferValue("SAVE", kValue, c, 0, I(c));
  }
  static void Fill() {
    for (auto [c, v] : {std::pair<const char*, const char*>{"lov_table_name", ""}, {"description", "it's mine"},
                        {"code_length", "10"}, {"text_length", "30"}, {"error_message", "No 'such'"},
                        {"label_text", ""}, {"code_heading", ""}, {"text_heading", ""}, {"nr_of_rows", "10"},
                        {"heb_type", "N"}})
      SetL(c, v);
  }
  void NewList(const std::string& name) {
    Fill();
    SetL("lov_table_name", name);
    ASSERT_EQ(lotma_mc_SaveRecord("INSERT", 0), 0) << design::gVsOdbcErrorText;
  }
};

TEST_P(ListsData, TheDemoListCountryReadsBackWholeInCodeOrder) {
  SetL("lov_table_name", "COUNTRY");
  ASSERT_EQ(lotma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(L("description"), "Country codes");
  EXPECT_EQ(L("error_message"), "NO SUCH COUNTRY");
  EXPECT_EQ(L("nr_of_rows"), "10");
  EXPECT_EQ(L("latest_update"), "1997-06-02");

  const auto stored =
      Column("SELECT lov_code FROM qvd_libdef_lov_value WHERE lov_table_name = 'COUNTRY' ORDER BY lov_code");
  ASSERT_GT(stored.size(), 5u);
  // Another list with codes around COUNTRY's is never reached.
  ASSERT_EQ(Exec("INSERT INTO qvd_libdef_lov_value VALUES ('AAA', 'AAB', 'x', '2000-01-01 00:00:00')"), 0);
  ASSERT_EQ(Exec("INSERT INTO qvd_libdef_lov_value VALUES ('ZZZ', 'ZZZ', 'x', '2000-01-01 00:00:00')"), 0);
  design::ODBC_commit();
  SetI("lov_table_name", "COUNTRY");
  std::vector<std::string> browsed;
  std::string status = ReadItem("READ_FIRST", "");
  while (status == "SUCCESSFUL_I/O ") {
    browsed.push_back(I("lov_code"));
    status = ReadItem("READ_NEXT", I("lov_code"));
  }
  EXPECT_EQ(status, "END_OF_FILE    ");
  EXPECT_EQ(browsed, stored);
  EXPECT_EQ(ReadItem("READ_LAST", ""), "SUCCESSFUL_I/O ");
  EXPECT_EQ(I("lov_code"), stored.back());
  EXPECT_EQ(ReadItem("READ_MATCH", "AAB"), "NOT_FOUND      ");

  // The code list in pages of 50.
  std::vector<std::string> listed, page;
  for (int n = 0; n <= static_cast<int>(stored.size()) && locma_mc_ReadCodes("COUNTRY", n, page) == 0; ++n)
    listed.insert(listed.end(), page.begin(), page.end());
  EXPECT_EQ(listed, stored);
}

TEST_P(ListsData, WritesQuotesKeepsHiddenColumnsAndDeletesItemsWithTheirList) {
  NewList("O'LIST");
  SetL("lov_table_name", "O'LIST");
  ASSERT_EQ(lotma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  EXPECT_EQ(L("description"), "it's mine");
  KeepList();
  EXPECT_EQ(L("error_message"), "No 'such'");
  ASSERT_EQ(Exec("UPDATE qvd_libdef_lov_table SET nr_of_rows = 4 WHERE lov_table_name = 'O''LIST'"), 0);
  design::ODBC_commit();
  // Read before the other user's change: the update is refused.
  SetL("description", "lost");
  ASSERT_EQ(lotma_mc_SaveRecord("UPDATE", 0), 0);
  EXPECT_EQ(design::gVsIoStatus, "CHANGED_RECORD ");
  EXPECT_EQ(Column("SELECT description FROM qvd_libdef_lov_table WHERE lov_table_name = 'O''LIST'"),
            std::vector<std::string>{"it's mine"});
  ASSERT_EQ(lotma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  KeepList();
  SetL("description", "new 'one'");
  SetL("nr_of_rows", "10");
  ASSERT_EQ(lotma_mc_SaveRecord("UPDATE", 0), 0);
  EXPECT_EQ(Column("SELECT nr_of_rows FROM qvd_libdef_lov_table WHERE lov_table_name = 'O''LIST'"),
            std::vector<std::string>{"4"});
  EXPECT_EQ(Column("SELECT description FROM qvd_libdef_lov_table WHERE lov_table_name = 'O''LIST'"),
            std::vector<std::string>{"new 'one'"});

  SetI("lov_table_name", "O'LIST");
  for (const char* code : {"A'1", "B", "C"}) {
    SetI("lov_code", code);
    SetI("lov_descr", std::string("it's ") + code);
    ASSERT_EQ(locma_mc_SaveRecord("INSERT", 0), 0) << design::gVsOdbcErrorText;
  }
  EXPECT_EQ(ReadItem("READ_MATCH", "A'1"), "SUCCESSFUL_I/O ");
  EXPECT_EQ(I("lov_descr"), "it's A'1");
  KeepItem();
  SetI("lov_descr", "changed");
  ASSERT_EQ(locma_mc_SaveRecord("UPDATE", 0), 0);
  EXPECT_EQ(Column("SELECT lov_descr FROM qvd_libdef_lov_value WHERE lov_code = 'A''1'"),
            std::vector<std::string>{"changed"});
  SetI("lov_code", "B");
  ASSERT_EQ(locma_mc_DeleteRecord(0), 0);
  EXPECT_EQ(Column("SELECT lov_code FROM qvd_libdef_lov_value WHERE lov_table_name = 'O''LIST' ORDER BY lov_code"),
            (std::vector<std::string>{"A'1", "C"}));

  ASSERT_EQ(lotma_mc_DeleteRecord(0), 0);
  EXPECT_TRUE(Column("SELECT lov_code FROM qvd_libdef_lov_value WHERE lov_table_name = 'O''LIST'").empty());
  EXPECT_TRUE(Column("SELECT lov_table_name FROM qvd_libdef_lov_table WHERE lov_table_name = 'O''LIST'").empty());
  EXPECT_FALSE(Column("SELECT lov_code FROM qvd_libdef_lov_value WHERE lov_table_name = 'COUNTRY'").empty());
}

TEST_P(ListsData, ANumberThatIsNoNumberNeverReachesTheDatabase) {
  for (const char* bad : {"10) ; DELETE FROM qvd_libdef_lov_value; --", "ten", "1e3"}) {
    Fill();
    SetL("lov_table_name", "BAD");
    SetL("code_length", bad);
    EXPECT_EQ(lotma_mc_SaveRecord("INSERT", 0), -1) << bad;
    EXPECT_EQ(design::gVsIoStatus, "ODBC_UNEXPERROR");
  }
  EXPECT_TRUE(Column("SELECT lov_table_name FROM qvd_libdef_lov_table WHERE lov_table_name = 'BAD'").empty());
  EXPECT_FALSE(Column("SELECT lov_code FROM qvd_libdef_lov_value").empty());
}

TEST_P(ListsData, TheWhereUsedCheckNamesAColumnOnADataSlot) {
  lotma_ms().Reset();
  const int slot = lotma_ms_AddBufferSlot();
  std::string table, table_name, column_name, allowed;
  lotma_ms_SetBufferValue("DATA", kList, "lov_table_name", slot, "COUNTRY");
  ASSERT_EQ(lotma_mc_ChkDel(slot, table, table_name, column_name, allowed), 0);
  design::ODBC_rollback();
  EXPECT_EQ(allowed, "N");
  EXPECT_EQ(table, "QVD_LIBDEF_FIELDS");
  EXPECT_EQ(table_name, "CUSTOMER");
  EXPECT_EQ(column_name, "CU_COUNTRY");
  lotma_ms_SetBufferValue("DATA", kList, "lov_table_name", slot, "UNUSED");
  ASSERT_EQ(lotma_mc_ChkDel(slot, table, table_name, column_name, allowed), 0);
  design::ODBC_rollback();
  EXPECT_EQ(allowed, "Y");
  EXPECT_EQ(table_name, " ");
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
}

// The explorer's delete of a combo box takes a DATA slot past the windows'
// slots, the same slot again on the next call, and only in DATA.
TEST(ListDataSlot, ComesAfterTheWindowsAndIsTakenAgainByTheNextCall) {
  lotma_ms().Reset();
  EXPECT_EQ(lotma_ms_AddBufferSlot(), 1);
  EXPECT_EQ(lotma_ms_AddBufferSlot(), 1);
  for (int i = 0; i <= 1; ++i) lotma_ms().PrepareSlot(1, i, "MAINMENUM", 0);
  for (int call = 0; call < 2; ++call) {
    const int slot = lotma_ms_AddBufferSlot();
    EXPECT_EQ(slot, 2);
    EXPECT_EQ(lotma_ms_SetBufferValue("DATA", kList, "lov_table_name", slot, "COUNTRY"), "Y");
    EXPECT_EQ(lotma_ms_SetBufferValue("DATA", kList, "description", slot, "x"), "N");
    EXPECT_EQ(lotma_ms_GetBufferValue("VALID", kList, "lov_table_name", slot), "#|#");
  }
  EXPECT_EQ(lotma_ms().mVtBuffers.size(), 3u);
  lotma_ms().Reset();
}

INSTANTIATE_TEST_SUITE_P(Dbms, ListsData, ::testing::Values(Dbms::kSqlite, Dbms::kPostgres),
                         design::testing::DbmsName);

}  // namespace
}  // namespace dict_lists::testing
