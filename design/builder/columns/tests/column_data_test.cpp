// The column data module on the demo dataset, on SQLite and PostgreSQL:
// reads, the insert and update with the prototype table's column, the
// test for another user's change, the where-used check and the delete.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "design/builder/appservices/app_state.h"
#include "design/builder/columns/column_form.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/dbaccess/session_state.h"
#include "design/dbaccess/views.h"
#include "platform/base/windir.h"
#include "platform/testing/testing.h"

namespace columns::testing {
namespace {

using design::testing::Dbms;
using module_parts::testing::KivrodDb;
using Rows = std::vector<std::string>;

class ColumnData : public KivrodDb {
 protected:
  void SetUp() override {
    KivrodDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    colma_ms().Reset();
    colma_ms().PrepareSlot(1, 0, "", 0);
    Table("CUSTOMER");
  }
  void TearDown() override {
    colma_ms().Reset();
    dictionary_manager::ResetDictTviews();
    KivrodDb::TearDown();
  }
  static void Table(const std::string& table) {
    appservices::gVsCurrTable = table;
    colma_ms_SetBufferValue("DATA", "tmp", "CurrTable", 0, table);
  }
  static void SetD(const std::string& column, const std::string& value) {
    colma_ms_SetBufferValue("DATA", kFields, column, 0, value);
  }
  static std::string D(const std::string& column, const char* table = kFields) {
    return colma_ms_GetBufferValue("DATA", table, column, 0);
  }
  // Reads a column as the form does when the attributes are entered: the
  // check boxes as states, the record kept in SAVE.
  void ReadForEdit(const std::string& column) {
    SetD("column_name", column);
    ASSERT_EQ(colma_mc_GetRecord("READ_MATCH", 0, ""), 0);
    ASSERT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
    for (const char* c : {"upcase", "modify_code", "existing_record"}) SetD(c, D(c) == "Y" ? "-1" : "0");
    for (const std::string& c : ColumnRecord()) colma_ms_SetBufferValue("SAVE", kFields, c, 0, D(c));
  }
  // Before a write the check boxes go back to their stored codes.
  static void Codes() {
    for (const char* c : {"upcase", "modify_code", "existing_record"}) SetD(c, D(c) == "-1" ? "Y" : "N");
  }
  void NewColumn(const std::string& name, const std::string& long_name) {
    for (const std::string& c : ColumnRecord()) SetD(c, "");
    const std::pair<const char*, const char*> values[] = {
        {"column_name", name.c_str()}, {"comment_text", "It's mail"}, {"mod_date", "971231"},
        {"data_type", "A"},            {"char_input", "40"},          {"decimals", "0"},
        {"neg_pos", "P"},              {"storage_type", "A"},         {"char_stored", "40"},
        {"upcase", "N"},               {"modify_code", "Y"},          {"existing_record", "N"},
        {"lov_code", "N"},             {"justification", "L"},        {"col_name_long", long_name.c_str()},
        {"view_dbkey_ind", "1"},       {"validation", "!=$"}};
    for (const auto& [c, v] : values) SetD(c, v);
    for (int k = 1; k <= 9; ++k) SetD("key_part_" + std::to_string(k), "0");
    ASSERT_EQ(colma_mc_SaveRecord("INSERT", 0), 0) << design::gVsOdbcErrorText;
    ASSERT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ") << design::gVsOdbcErrorText;
  }
  Rows CatalogColumns(const std::string& table) {
    return Column(IsPostgres() ? "SELECT column_name FROM information_schema.columns WHERE table_name = '" + table +
                                     "' ORDER BY column_name"
                               : "SELECT name FROM pragma_table_info('" + table + "') ORDER BY name");
  }
  std::string CatalogType(const std::string& table, const std::string& column) {
    const Rows r = Column(IsPostgres() ? "SELECT character_maximum_length FROM information_schema.columns "
                                         "WHERE table_name = '" + table + "' AND column_name = '" + column + "'"
                                       : "SELECT type FROM pragma_table_info('" + table + "') WHERE name = '" +
                                             column + "'");
    return r.empty() ? "" : r.front();
  }
  static bool Has(const Rows& rows, const std::string& v) { return std::find(rows.begin(), rows.end(), v) != rows.end(); }
};

TEST_P(ColumnData, ReadsBrowseTheTablesColumnsAndTakeTheDomainsAttributes) {
  SetD("start_pos_asc", "");
  ASSERT_EQ(colma_mc_GetRecord("READ_FIRST", 0, ""), 0);
  EXPECT_EQ(D("column_name"), "CUSTOMER_ID");
  EXPECT_EQ(D("upcase"), "Y");  // the form turns it into the check-box state
  EXPECT_EQ(D("lov_code"), "N");
  EXPECT_EQ(D("latest_update"), "1997-06-02");
  EXPECT_EQ(D("view_dbkey_ind"), "1");
  ASSERT_EQ(colma_mc_GetRecord("READ_NEXT", 0, ""), 0);
  EXPECT_EQ(D("column_name"), "CU_FIRST_NAME");
  ASSERT_EQ(colma_mc_GetRecord("READ_LAST", 0, ""), 0);
  EXPECT_EQ(D("column_name"), "CU_NOTE");
  ASSERT_EQ(colma_mc_GetRecord("READ_NEXT", 0, ""), 0);
  EXPECT_EQ(design::gVsIoStatus, "END_OF_FILE    ");
  EXPECT_EQ(D("column_name"), "CU_NOTE");
  // A column of another table is not found in this one.
  SetD("column_name", "RE_OUT_DATE");
  ASSERT_EQ(colma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
  // A column with a domain shows the domain's attributes over its own.
  Table("VEHICLE");
  SetD("column_name", "AC");
  ASSERT_EQ(colma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  EXPECT_EQ(D("upcase"), "Y");
  EXPECT_EQ(D("description", kDomains), "Toggle field, Y or N");
  // The domain field changed to one that does not exist: its description
  // goes, the look-up says so.
  SetD("domain_name", "NO_SUCH");
  ASSERT_EQ(colma_mc_GetRecord("READ_RELATED", 0, kDomains), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
  EXPECT_EQ(D("description", kDomains), "");
  std::string found;
  EXPECT_EQ(colma_mc_ChkResWord(0, "ALTER", found), 0);
  EXPECT_EQ(found, "Y");
  EXPECT_EQ(colma_mc_ChkResWord(0, "CU_EMAIL", found), 0);
  EXPECT_EQ(found, "N");
}

TEST_P(ColumnData, ANewColumnComesLastAndIsAddedToThePrototypeTable) {
  ASSERT_FALSE(Has(CatalogColumns("customer"), "cu_email"));
  // The table is one of the dictionary OLE server's, which is marked changed.
  auto& ole = dictionary_manager::dict_tviews().tree_dictdll;
  ole.Add("OLETables#", platform::forms::tvwChild, "OLETables#CUSTOMER", "CUSTOMER");
  NewColumn("CU_EMAIL", "");
  EXPECT_EQ(ole.Item("OLETables#").Image, "TABLE_ALTERED");
  EXPECT_EQ(dictionary_manager::dict_tviews().DictGenState(), "DictionaryObjectChanged");
  EXPECT_EQ(Column("SELECT comment_text FROM qvd_libdef_fields WHERE table_name = 'CUSTOMER' AND "
                   "column_name = 'CU_EMAIL'"),
            Rows{"It's mail"});
  EXPECT_EQ(Column("SELECT column_name FROM qvd_libdef_fields WHERE table_name = 'CUSTOMER' "
                   "ORDER BY start_pos_asc DESC")
                .front(),
            "CU_EMAIL");
  EXPECT_EQ(Column("SELECT start_pos_asc FROM qvd_libdef_fields WHERE table_name = 'CUSTOMER' AND "
                   "column_name = 'CU_EMAIL'"),
            Rows{"0174"});
  EXPECT_TRUE(Has(CatalogColumns("customer"), "cu_email"));
  // A long name is the prototype column's name.
  NewColumn("CU_WEB", "Cu_Web_Site");
  EXPECT_TRUE(Has(CatalogColumns("customer"), "Cu_Web_Site"));
  // A table without a dictionary row keeps every prototype table as it is.
  Table("NO_TABLE");
  NewColumn("ORPHAN", "");
  EXPECT_EQ(Column("SELECT column_name FROM qvd_libdef_fields WHERE table_name = 'NO_TABLE'"), Rows{"ORPHAN"});
}

// A view of the dictionary OLE server whose base table is not one of its
// tables: a change of a column the view takes reaches the view's field and
// marks the server changed.
TEST_P(ColumnData, AChangedColumnMarksTheOleServerChangedForAViewThatTakesIt) {
  ExecOk("INSERT INTO qvd_libdef_views (view_name, table_name, single_table) VALUES ('CUST_V', 'CUSTOMER', 'N')");
  ExecOk("INSERT INTO qvd_libdef_view_cols (view_name, table_name, column_name, view_col_name) VALUES "
         "('CUST_V', 'CUSTOMER', 'CU_NOTE', 'CU_NOTE')");
  std::string message, status = "Y";
  design::ViewService("CUST_V", "N", message, status);
  ASSERT_EQ(status, "Y") << message << design::gVsOdbcErrorText;
  design::ODBC_commit();
  auto& ole = dictionary_manager::dict_tviews().tree_dictdll;
  ole.Add("OLETables#", platform::forms::tvwChild, "OLETables#CUST_V", "CUST_V");
  ASSERT_NE(ole.Item("OLETables#").Image, "TABLE_ALTERED");
  ReadForEdit("CU_NOTE");
  SetD("comment_text", "Noted");
  Codes();
  ASSERT_EQ(colma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  ASSERT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ") << design::gVsOdbcErrorText;
  EXPECT_EQ(Column("SELECT comment_text FROM qvd_libdef_fields WHERE table_name = 'CUST_V'"), Rows{"Noted"});
  EXPECT_EQ(ole.Item("OLETables#").Image, "TABLE_ALTERED");
  EXPECT_EQ(dictionary_manager::dict_tviews().DictGenState(), "DictionaryObjectChanged");
}

TEST_P(ColumnData, AStorageChangeRebuildsThePrototypeColumnAndPlacedFieldsFollowTheInputLength) {
  ReadForEdit("CU_PHONE_NO");
  SetD("char_input", "20");
  SetD("char_stored", "20");
  Codes();
  ASSERT_EQ(colma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  ASSERT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ") << design::gVsOdbcErrorText;
  EXPECT_EQ(Column("SELECT char_input FROM qvd_screen_fldpan WHERE table_name = 'CUSTOMER' AND "
                   "column_name = 'CU_PHONE_NO'"),
            (Rows{"20", "20"}));
  EXPECT_NE(CatalogType("customer", "cu_phone_no").find("20"), std::string::npos);
  // The decimals alone leave the prototype and the placed fields alone.
  ReadForEdit("CU_NOTE");
  SetD("decimals", "1");
  Codes();
  ASSERT_EQ(colma_mc_SaveRecord("UPDATE", 0), 0);
  EXPECT_EQ(CatalogType("customer", "cu_note").find("20") != std::string::npos, true);
  EXPECT_EQ(Column("SELECT char_input FROM qvd_screen_fldpan WHERE column_name = 'CU_NOTE'"), Rows{"20"});
}

TEST_P(ColumnData, AnUpdateNeverOverwritesAnotherUsersChange) {
  ReadForEdit("CU_NOTE");
  Other().Exec("UPDATE qvd_libdef_fields SET screen_label = 'Theirs' WHERE table_name = 'CUSTOMER' AND "
               "column_name = 'CU_NOTE'");
  SetD("comment_text", "Mine");
  Codes();
  ASSERT_EQ(colma_mc_SaveRecord("UPDATE", 0), 0);
  EXPECT_EQ(design::gVsIoStatus, "CHANGED_RECORD ");
  EXPECT_EQ(Column("SELECT comment_text FROM qvd_libdef_fields WHERE column_name = 'CU_NOTE'"), Rows{"Comment"});
  // Read again, the change goes through and keeps theirs.
  ReadForEdit("CU_NOTE");
  SetD("comment_text", "Mine");
  Codes();
  ASSERT_EQ(colma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(Column("SELECT comment_text FROM qvd_libdef_fields WHERE column_name = 'CU_NOTE'"), Rows{"Mine"});
  EXPECT_EQ(Column("SELECT screen_label FROM qvd_libdef_fields WHERE column_name = 'CU_NOTE'"), Rows{"Theirs"});

  // A column whose own attributes differ from its domain's is shown and
  // kept with the domain's: nobody changed it, so it is saved.
  Table("VEHICLE");
  ReadForEdit("AC");
  SetD("comment_text", "Air");
  Codes();
  ASSERT_EQ(colma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(Column("SELECT comment_text FROM qvd_libdef_fields WHERE table_name = 'VEHICLE' AND column_name = 'AC'"),
            Rows{"Air"});
}

TEST_P(ColumnData, TheWhereUsedCheckRefusesAUsedColumnAndTheDeleteDropsThePrototypeColumn) {
  SetD("table_name", "CUSTOMER");
  SetD("column_name", "CU_PHONE_NO");
  ColumnUse use;
  ASSERT_EQ(colma_mc_ChkDel(0, use), 0);
  EXPECT_EQ(use.allowed, "N");
  EXPECT_EQ(use.module, "CUSTLST");
  EXPECT_EQ(ColumnDeleteReason(use).rfind("Used in screen, module CUSTLST", 0), 0u) << ColumnDeleteReason(use);

  NewColumn("CU_EMAIL", "");
  SetD("table_name", "CUSTOMER");
  ASSERT_EQ(colma_mc_ChkDel(0, use), 0);
  EXPECT_EQ(use.allowed, "Y");
  EXPECT_EQ(use.code, " ");
  ASSERT_EQ(colma_mc_DeleteRecord(0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(Column("SELECT column_name FROM qvd_libdef_fields WHERE column_name = 'CU_EMAIL'"), Rows{});
  EXPECT_FALSE(Has(CatalogColumns("customer"), "cu_email"));
  EXPECT_TRUE(Has(CatalogColumns("customer"), "cu_note"));

  // A column used as a foreign key's key column.
  Table("RESERVATION");
  ExecOk("DELETE FROM qvd_screen_fldpan WHERE column_name = 'CUSTOMER_ID'");
  ExecOk("DELETE FROM qvd_screen_fields WHERE column_name = 'CUSTOMER_ID'");
  ExecOk("DELETE FROM qvd_common_select WHERE column_name = 'CUSTOMER_ID'");
  SetD("table_name", "RESERVATION");
  SetD("column_name", "CUSTOMER_ID");
  ASSERT_EQ(colma_mc_ChkDel(0, use), 0);
  EXPECT_EQ(use.allowed, "N");
  EXPECT_EQ(use.code, "QVD_LIBDEF_UNITYKEYS");
  EXPECT_EQ(ColumnDeleteReason(use), "Used as foreign key in table CUSTOMER.");
}

// The date of the last change is shown in the workstation's short-date
// order and stored as year, month, day.
// An empty combo-box usage is read as "N" into the buffer read and, for a
// read into DATA, into SAVE too; a usage of its own leaves SAVE alone.
TEST_P(ColumnData, AnEmptyComboBoxUsageIsReadAsNoUsage) {
  struct Case {
    const char* stored;
    bool into_curr;
    const char* read;  // the value in the buffer read
    const char* save;  // SAVE after the read
  };
  const Case cases[] = {{"", false, "N", "N"},
                        {" ", false, "N", "N"},
                        {"Y", false, "Y", "kept"},
                        {"O", false, "O", "kept"},
                        {"", true, "N", "kept"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Other().Exec(std::string("UPDATE qvd_libdef_fields SET lov_code = '") + c.stored +
                             "' WHERE table_name = 'CUSTOMER' AND column_name = 'CU_NOTE'"));
    colma_ms_SetBufferValue("SAVE", kFields, "lov_code", 0, "kept");
    SetD("column_name", "CU_NOTE");
    appservices::gVsReadIntoCurr = c.into_curr ? "Y" : "N";
    const int rc = colma_mc_GetRecord("READ_MATCH", 0, "");
    appservices::gVsReadIntoCurr = "N";
    ASSERT_EQ(rc, 0) << c.stored;
    ASSERT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
    EXPECT_EQ(colma_ms_GetBufferValue(c.into_curr ? "CURR" : "DATA", kFields, "lov_code", 0), c.read)
        << "'" << c.stored << "' " << c.into_curr;
    EXPECT_EQ(colma_ms_GetBufferValue("SAVE", kFields, "lov_code", 0), c.save)
        << "'" << c.stored << "' " << c.into_curr;
  }
}

// The view indicator is read from the column that the connection's view
// word names, under its one buffer entry.
TEST_P(ColumnData, TheViewIndicatorComesFromTheColumnOfTheViewWord) {
  const std::string word = design::gVsViewWord;
  ASSERT_TRUE(Other().Exec("ALTER TABLE qvd_libdef_fields RENAME COLUMN " + word + "_dbkey_ind TO vie_dbkey_ind"));
  ASSERT_TRUE(Other().Exec("UPDATE qvd_libdef_fields SET vie_dbkey_ind = 7 WHERE table_name = 'CUSTOMER' AND "
                           "column_name = 'CU_NOTE'"));
  design::gVsViewWord = "vie";
  SetD("column_name", "CU_NOTE");
  const int rc = colma_mc_GetRecord("READ_MATCH", 0, "");
  design::gVsViewWord = word;
  ASSERT_EQ(rc, 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(D("view_dbkey_ind"), "7");
}

TEST_P(ColumnData, TheDateFollowsTheShortDateOrder) {
  struct Case {
    const char* setting;
    std::string shown;
  };
  const Case cases[] = {{"1", "020697"}, {"0", "060297"}, {"2", "970602"}, {"", "970602"}};
  const platform::testing::ScopedWindowsDir windows;
  for (const Case& c : cases) {
    std::ofstream(platform::WindowsDirectory() / "WIN.INI") << "[intl]\r\niDate=" << c.setting << "\r\n";
    ReadForEdit("CU_NOTE");
    EXPECT_EQ(D("mod_date"), c.shown) << c.setting;
    SetD("comment_text", std::string("Order ") + c.setting);
    Codes();
    ASSERT_EQ(colma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
    EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ") << c.setting;
    EXPECT_EQ(Column("SELECT mod_date FROM qvd_libdef_fields WHERE column_name = 'CU_NOTE'"), Rows{"970602"})
        << c.setting;
  }
  // In the order year, month, day only the first six characters reach the
  // stored date.
  std::ofstream(platform::WindowsDirectory() / "WIN.INI") << "[intl]\r\niDate=2\r\n";
  ReadForEdit("CU_NOTE");
  SetD("mod_date", "9706021");
  Codes();
  ASSERT_EQ(colma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(Column("SELECT mod_date FROM qvd_libdef_fields WHERE column_name = 'CU_NOTE'"), Rows{"970602"});
}

// A text that holds the separator of a bound value's type, or an
// apostrophe, is stored exactly as typed, by the insert and by the update,
// with the whole numbers and the latest update beside it.
TEST_P(ColumnData, TextsHoldingTheBoundValueSeparatorAreStoredAsTyped) {
  for (const std::string& c : ColumnRecord()) SetD(c, "");
  const std::pair<const char*, const char*> values[] = {
      {"column_name", "CU_MEMO"},         {"comment_text", "It's *|* mail"}, {"mod_date", "971231"},
      {"data_type", "A"},                 {"char_input", "40"},             {"decimals", "0"},
      {"neg_pos", "P"},                   {"storage_type", "A"},            {"char_stored", "40"},
      {"upcase", "N"},                    {"modify_code", "Y"},             {"existing_record", "N"},
      {"lov_code", "N"},                  {"justification", "L"},           {"view_dbkey_ind", "1"},
      {"handbook_text_1", "Don't *|*%|% x"}};
  for (const auto& [c, v] : values) SetD(c, v);
  ASSERT_EQ(colma_mc_SaveRecord("INSERT", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ") << design::gVsOdbcErrorText;
  const std::string row = " FROM qvd_libdef_fields WHERE table_name = 'CUSTOMER' AND column_name = 'CU_MEMO'";
  EXPECT_EQ(Column("SELECT comment_text" + row), Rows{"It's *|* mail"});
  EXPECT_EQ(Column("SELECT handbook_text_1" + row), Rows{"Don't *|*%|% x"});
  EXPECT_EQ(Column("SELECT char_input" + row), Rows{"40"});
  EXPECT_EQ(Column("SELECT start_pos_asc" + row), Rows{"0174"});
  EXPECT_EQ(Column("SELECT COUNT(*)" + row + " AND latest_update IS NOT NULL"), Rows{"1"});
  EXPECT_TRUE(Has(CatalogColumns("customer"), "cu_memo"));

  ReadForEdit("CU_MEMO");
  SetD("comment_text", "Mine *|* 'too'");
  SetD("char_input", "30");
  Codes();
  ASSERT_EQ(colma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ") << design::gVsOdbcErrorText;
  EXPECT_EQ(Column("SELECT comment_text" + row), Rows{"Mine *|* 'too'"});
  EXPECT_EQ(Column("SELECT handbook_text_1" + row), Rows{"Don't *|*%|% x"});
  EXPECT_EQ(Column("SELECT char_input" + row), Rows{"30"});
}

// The steps after the row's write fail apart: a prototype table that is
// not there undoes the new row and still gives 0, the status telling it; a
// failing update of the placed fields undoes the row's update; a domain
// that is not stored leaves the prototype table alone, one of blanks is
// none. An update never
// writes the columns it leaves as stored.
TEST_P(ColumnData, TheStepsAfterTheWriteFailApartAndAnUpdateKeepsWhatItLeaves) {
  auto insert = [this](const std::string& name, const std::string& domain) {
    for (const std::string& c : ColumnRecord()) SetD(c, "");
    const std::pair<const char*, std::string> values[] = {
        {"column_name", name}, {"domain_name", domain}, {"data_type", "A"},     {"char_input", "5"},
        {"decimals", "0"},     {"storage_type", "A"},   {"char_stored", "5"},   {"neg_pos", "P"},
        {"upcase", "N"},       {"modify_code", "Y"},    {"existing_record", "N"}, {"lov_code", "N"},
        {"view_dbkey_ind", "1"}};
    for (const auto& [c, v] : values) SetD(c, v);
    return colma_mc_SaveRecord("INSERT", 0);
  };
  ExecOk("INSERT INTO qvd_libdef_relations (table_name, table_name_long, table_type) VALUES ('GHOST', ' ', 'T')");
  Table("GHOST");
  EXPECT_EQ(insert("GH_CODE", ""), 0);
  EXPECT_EQ(design::gVsIoStatus, "ODBC_UNEXPERROR");
  EXPECT_FALSE(design::gVsOdbcErrorText.empty());
  EXPECT_EQ(Column("SELECT column_name FROM qvd_libdef_fields WHERE table_name = 'GHOST'"), Rows{});

  Table("CUSTOMER");
  EXPECT_EQ(insert("CU_ODD", "NO_SUCH"), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(Column("SELECT domain_name FROM qvd_libdef_fields WHERE column_name = 'CU_ODD'"), Rows{"NO_SUCH"});
  EXPECT_FALSE(Has(CatalogColumns("customer"), "cu_odd"));
  // A domain typed as blanks is none: the prototype column is added.
  EXPECT_EQ(insert("CU_BLANK", "  "), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_TRUE(Has(CatalogColumns("customer"), "cu_blank"));

  const std::string note = " FROM qvd_libdef_fields WHERE table_name = 'CUSTOMER' AND column_name = 'CU_NOTE'";
  const std::string kept = "SELECT existing_record || key_part_1 || start_pos_asc || status_codes || latest_update";
  const Rows before = Column(kept + note);
  ReadForEdit("CU_NOTE");
  const std::pair<const char*, const char*> others[] = {
      {"existing_record", "-1"}, {"key_part_1", "5"},         {"start_pos_asc", "0001"},
      {"status_codes", "XX"},    {"latest_update", "2001-01-01"}, {"comment_text", "Kept apart"}};
  for (const auto& [c, v] : others) SetD(c, v);
  Codes();
  ASSERT_EQ(colma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(Column("SELECT comment_text" + note), Rows{"Kept apart"});
  EXPECT_EQ(Column(kept + note), before);

  ReadForEdit("CU_PHONE_NO");
  ExecOk("ALTER TABLE qvd_screen_fldpan RENAME TO qvd_screen_fldpan_gone");
  SetD("char_input", "25");
  SetD("comment_text", "Undone");
  Codes();
  EXPECT_EQ(colma_mc_SaveRecord("UPDATE", 0), 0);
  EXPECT_EQ(design::gVsIoStatus, "ODBC_UNEXPERROR");
  ExecOk("ALTER TABLE qvd_screen_fldpan_gone RENAME TO qvd_screen_fldpan");
  EXPECT_NE(Column("SELECT comment_text FROM qvd_libdef_fields WHERE column_name = 'CU_PHONE_NO'"), Rows{"Undone"});
  EXPECT_NE(Column("SELECT char_input FROM qvd_libdef_fields WHERE column_name = 'CU_PHONE_NO'"), Rows{"25"});
}

// A renumbering of the start positions that fails takes the column's own
// write back with it: the save or the delete then fails with the
// database's error, and the column stays as it was.
TEST_P(ColumnData, AFailedRenumberingFailsTheSaveAndTheDelete) {
  // The database refuses every change of a listing position.
  if (IsPostgres()) {
    ExecOk("CREATE FUNCTION no_renumbering() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'no renumbering'; END $$ "
           "LANGUAGE plpgsql");
    ExecOk("CREATE TRIGGER no_renumbering BEFORE UPDATE OF start_pos_asc ON qvd_libdef_fields FOR EACH ROW "
           "EXECUTE FUNCTION no_renumbering()");
  } else {
    ExecOk("CREATE TRIGGER no_renumbering BEFORE UPDATE OF start_pos_asc ON qvd_libdef_fields "
           "BEGIN SELECT RAISE(ABORT, 'no renumbering'); END");
  }
  const std::string of = " FROM qvd_libdef_fields WHERE table_name = 'CUSTOMER' AND column_name = ";
  struct Case {
    const char* what;
    std::function<int()> call;
    std::string query;
    Rows stays;
  };
  const Case cases[] = {
      {"insert",
       [this] {
         for (const std::string& c : ColumnRecord()) SetD(c, "");
         const std::pair<const char*, const char*> values[] = {
             {"column_name", "CU_NEW"}, {"data_type", "A"},       {"char_input", "5"},   {"decimals", "0"},
             {"storage_type", "A"},     {"char_stored", "5"},     {"neg_pos", "P"},      {"upcase", "N"},
             {"modify_code", "Y"},      {"existing_record", "N"}, {"lov_code", "N"},     {"view_dbkey_ind", "1"}};
         for (const auto& [c, v] : values) SetD(c, v);
         for (int k = 1; k <= 9; ++k) SetD("key_part_" + std::to_string(k), "0");
         return colma_mc_SaveRecord("INSERT", 0);
       },
       "SELECT column_name" + of + "'CU_NEW'", Rows{}},
      {"update",
       [this] {
         ReadForEdit("CU_FIRST_NAME");
         SetD("char_stored", "31");
         Codes();
         return colma_mc_SaveRecord("UPDATE", 0);
       },
       "SELECT char_stored" + of + "'CU_FIRST_NAME'", Column("SELECT char_stored" + of + "'CU_FIRST_NAME'")},
      {"delete",
       [] {
         SetD("column_name", "CU_FIRST_NAME");
         return colma_mc_DeleteRecord(0);
       },
       "SELECT column_name" + of + "'CU_FIRST_NAME'", Rows{"CU_FIRST_NAME"}}};
  const Rows positions = Column("SELECT start_pos_asc FROM qvd_libdef_fields WHERE table_name = 'CUSTOMER' "
                                "ORDER BY column_name");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    design::gVsOdbcErrorText.clear();
    EXPECT_EQ(c.call(), -1);
    EXPECT_EQ(design::gVsIoStatus, "ODBC_UNEXPERROR");
    EXPECT_NE(design::gVsOdbcErrorText.find("no renumbering"), std::string::npos) << design::gVsOdbcErrorText;
    EXPECT_EQ(Column(c.query), c.stays);
    EXPECT_EQ(Column("SELECT start_pos_asc FROM qvd_libdef_fields WHERE table_name = 'CUSTOMER' "
                     "ORDER BY column_name"),
              positions);
  }
}

// Without identifier quotes the prototype's names stand bare in the DDL:
// a plain name is added, a typed name that would change the statement is
// refused as a failed prototype step, the row undone with it.
TEST_P(ColumnData, WithoutIdentifierQuotesOnlyAPlainNameReachesTheDdl) {
  const std::string quote = design::gVsIdentQuote;
  design::gVsIdentQuote = " ";
  auto insert = [](const std::string& name, const std::string& long_name) {
    for (const std::string& c : ColumnRecord()) SetD(c, "");
    const std::pair<const char*, std::string> values[] = {
        {"column_name", name},  {"col_name_long", long_name}, {"data_type", "A"},     {"char_input", "5"},
        {"decimals", "0"},      {"storage_type", "A"},        {"char_stored", "5"},   {"neg_pos", "P"},
        {"upcase", "N"},        {"modify_code", "Y"},         {"existing_record", "N"}, {"lov_code", "N"}};
    for (const auto& [c, v] : values) SetD(c, v);
    return colma_mc_SaveRecord("INSERT", 0);
  };
  EXPECT_EQ(insert("CU_PLAIN", "cu_plain_1"), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ") << design::gVsOdbcErrorText;
  EXPECT_TRUE(Has(CatalogColumns("customer"), "cu_plain_1"));
  EXPECT_EQ(insert("CU_BARE", "cu_bare INTEGER"), 0);
  EXPECT_EQ(design::gVsIoStatus, "ODBC_UNEXPERROR");
  EXPECT_NE(design::gVsOdbcErrorText.find("The name 'cu_bare INTEGER' may not stand in a statement without identifier "
                                          "quotes."),
            std::string::npos)
      << design::gVsOdbcErrorText;
  EXPECT_FALSE(Has(CatalogColumns("customer"), "cu_bare"));
  EXPECT_EQ(Column("SELECT column_name FROM qvd_libdef_fields WHERE column_name = 'CU_BARE'"), Rows{});
  design::gVsIdentQuote = quote;
}

INSTANTIATE_TEST_SUITE_P(Dbms, ColumnData, ::testing::Values(Dbms::kSqlite, Dbms::kPostgres),
                         design::testing::DbmsName);

}  // namespace
}  // namespace columns::testing
