// The data module of the local workspace field form on the demo dataset
// KIVROD, on SQLite and, when a server is given, on PostgreSQL.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <functional>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/appservices/tests/buffer_lines.h"
#include "design/builder/local_fields/local_field_form.h"
#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/base/windir.h"
#include "platform/forms/runtime.h"
#include "platform/testing/testing.h"

namespace local_fields {
namespace {

using Strings = std::vector<std::string>;
namespace forms = platform::forms;

class LocalFieldDataTest : public module_parts::testing::KivrodDb {
 protected:
  void SetUp() override {
    KivrodDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    tlcma_ms().Reset();
    tlcma_ms().PrepareSlot(1, 0, "DM_DETAILS/ /", 0);
    Set("tmp", "CurrModule", "CUSTMAS");
    appservices::GenerationCandidates().clear();
  }
  void TearDown() override {
    tlcma_ms().Reset();
    KivrodDb::TearDown();
  }
  static void Set(const std::string& table, const std::string& column, const std::string& value) {
    tlcma_ms_SetBufferValue("DATA", table, column, 0, value);
  }
  static std::string Get(const std::string& buffer, const std::string& column) {
    return tlcma_ms_GetBufferValue(buffer, kFields, column, 0);
  }
  // A new field in DATA with the form's defaults, the check boxes already
  // in their stored form.
  static void NewField(const std::string& name, const std::string& type, const std::string& store,
                       const std::string& stored) {
    for (const std::string& c : FieldColumns()) Set(kFields, c, "");
    const std::pair<const char*, std::string> values[] = {
        {"column_name", name}, {"data_type", type},    {"storage_type", store}, {"char_input", "5"},
        {"char_stored", stored}, {"decimals", "0"},    {"neg_pos", "P"},        {"justification", "L"},
        {"upcase", "N"},        {"modify_code", "Y"},  {"lov_code", "N"},       {"validation", " "},
        {"existing_record", "N"}, {"view_dbkey_ind", "1"}, {"mod_date", "991231"}, {"comment_text", "It's new"}};
    for (const auto& [c, v] : values) Set(kFields, c, v);
  }
  // Reads the field of DATA's name as the form enters its attributes: the
  // row into DATA, the check boxes as the form holds them, DATA into SAVE.
  static int ReadForUpdate() {
    const int rc = tlcma_mc_GetRecord("READ_MATCH", 0, "");
    for (const char* c : {"upcase", "modify_code"}) {
      const std::string v = Get("DATA", c);
      Set(kFields, c, v == "Y" ? "-1" : v == "N" ? "0" : v);
    }
    for (const std::string& c : FieldColumns()) tlcma_ms_SetBufferValue("SAVE", kFields, c, 0, Get("DATA", c));
    for (const char* c : {"upcase", "modify_code"}) Set(kFields, c, Get("DATA", c) == "-1" ? "Y" : "N");
    return rc;
  }
  // A trigger of the given name by which the database refuses every
  // change of the event ("INSERT ON t", "UPDATE OF c ON t"); its error is
  // the name with blanks for the underscores.
  bool Refuse(const std::string& name, const std::string& event) {
    std::string error = name;
    std::replace(error.begin(), error.end(), '_', ' ');
    if (GetParam() == design::testing::Dbms::kSqlite)
      return Other().Exec("CREATE TRIGGER " + name + " BEFORE " + event + " BEGIN SELECT RAISE(ABORT, '" + error +
                          "'); END");
    return Other().Exec("CREATE FUNCTION " + name + "() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION '" + error +
                        "'; END $$ LANGUAGE plpgsql") &&
           Other().Exec("CREATE TRIGGER " + name + " BEFORE " + event + " FOR EACH ROW EXECUTE FUNCTION " + name +
                        "()");
  }
  Strings Stored(const std::string& column, const std::string& name) {
    return Column("SELECT " + column + " FROM qvd_libdef_fields WHERE table_name = 'TLOC_CUSTMAS' AND column_name = '" +
                  name + "'");
  }
};

// The first field registers the workspace table and its identity path;
// the second neither again; start positions follow the names' storage.
TEST_P(LocalFieldDataTest, InsertsRegisterTheWorkspaceTableOnceAndRenumberThePositions) {
  NewField("WK_B", "A", "A", "10");
  ASSERT_EQ(tlcma_mc_SaveRecord("INSERT", 0), 0);
  EXPECT_EQ(design::gVsIoStatus, appservices::kIoSuccess);
  NewField("WK_A", "N", "I", "4");
  ASSERT_EQ(tlcma_mc_SaveRecord("INSERT", 0), 0);
  EXPECT_EQ(Column("SELECT table_type FROM qvd_libdef_relations WHERE table_name = 'TLOC_CUSTMAS'"), Strings{"L"});
  EXPECT_EQ(Column("SELECT database_name FROM qvd_libdef_relations WHERE table_name = 'TLOC_CUSTMAS'"),
            Strings{"DBASE_NAME"});
  EXPECT_EQ(Column("SELECT cre_date FROM qvd_libdef_relations WHERE table_name = 'TLOC_CUSTMAS'"),
            Strings{appservices::TodayYymmdd()});
  EXPECT_EQ(Column("SELECT COUNT(*) FROM qvd_libdef_unity WHERE table_name = 'TLOC_CUSTMAS'"), Strings{"1"});
  EXPECT_EQ(Stored("start_pos_asc", "WK_B"), Strings{"0001"});
  EXPECT_EQ(Stored("start_pos_asc", "WK_A"), Strings{"0011"});
  EXPECT_EQ(Stored("comment_text", "WK_A"), Strings{"It's new"});
  EXPECT_EQ(Stored("mod_date", "WK_A"), Strings{"991231"});
  EXPECT_EQ(appservices::GenerationCandidates(), Strings{"CUSTMAS"});
  // The same name again is refused by the database, and nothing is lost.
  NewField("WK_A", "A", "A", "1");
  EXPECT_EQ(tlcma_mc_SaveRecord("INSERT", 0), -1);
  EXPECT_EQ(design::gVsIoStatus, appservices::kIoOdbcError);
  EXPECT_EQ(Stored("storage_type", "WK_A"), Strings{"I"});
}

// An update writes only when the stored row is still the one read: another
// user's change since the read stays.
TEST_P(LocalFieldDataTest, AnUpdateNeverOverwritesAnotherUsersChange) {
  NewField("WK_C", "A", "A", "5");
  ASSERT_EQ(tlcma_mc_SaveRecord("INSERT", 0), 0);
  ASSERT_EQ(ReadForUpdate(), 0);
  ASSERT_EQ(design::gVsIoStatus, appservices::kIoSuccess);
  ASSERT_TRUE(Other().Exec(
      "UPDATE qvd_libdef_fields SET error_message = 'Theirs' WHERE table_name = 'TLOC_CUSTMAS' AND column_name = "
      "'WK_C'"));
  Set(kFields, "comment_text", "Mine");
  EXPECT_EQ(tlcma_mc_SaveRecord("UPDATE", 0), 0);
  EXPECT_EQ(design::gVsIoStatus, appservices::kIoChanged);
  EXPECT_EQ(Stored("error_message", "WK_C"), Strings{"Theirs"});
  EXPECT_EQ(Stored("comment_text", "WK_C"), Strings{"It's new"});
  // Read again, the change goes in; the input length is carried to the
  // form fields that show the field.
  ASSERT_TRUE(Other().Exec("INSERT INTO qvd_screen_fldpan (module_name, panel_name, table_name, column_name, "
                           "char_input) VALUES ('CUSTMAS', 'P1', 'TLOC_CUSTMAS', 'WK_C', 5)"));
  ASSERT_EQ(ReadForUpdate(), 0);
  Set(kFields, "comment_text", "Mine");
  Set(kFields, "char_input", "7");
  EXPECT_EQ(tlcma_mc_SaveRecord("UPDATE", 0), 0);
  EXPECT_EQ(design::gVsIoStatus, appservices::kIoSuccess);
  EXPECT_EQ(Stored("comment_text", "WK_C"), Strings{"Mine"});
  EXPECT_EQ(Stored("error_message", "WK_C"), Strings{"Theirs"});
  EXPECT_EQ(Column("SELECT char_input FROM qvd_screen_fldpan WHERE column_name = 'WK_C'"), Strings{"7"});
  // A row deleted by another user is a change as well.
  ASSERT_EQ(ReadForUpdate(), 0);
  ASSERT_TRUE(Other().Exec("DELETE FROM qvd_libdef_fields WHERE column_name = 'WK_C'"));
  EXPECT_EQ(tlcma_mc_SaveRecord("UPDATE", 0), 0);
  EXPECT_EQ(design::gVsIoStatus, appservices::kIoChanged);
  EXPECT_TRUE(Stored("column_name", "WK_C").empty());
}

// Reads in name order within the module, the stored forms turned into the
// buffers' forms, and the look-ups beside the field.
TEST_P(LocalFieldDataTest, ReadsTheModulesFieldsInNameOrder) {
  for (const char* name : {"WK_A", "WK_B"}) {
    NewField(name, "A", "A", "1");
    ASSERT_EQ(tlcma_mc_SaveRecord("INSERT", 0), 0);
  }
  ASSERT_TRUE(Other().Exec("INSERT INTO qvd_libdef_fields (table_name, column_name, lov_code, domain_name) VALUES "
                           "('TLOC_CUSTLST', 'WK_0', '', 'TOGGLE')"));
  ASSERT_TRUE(Other().Exec("UPDATE qvd_libdef_fields SET lov_code = '', domain_name = 'TOGGLE', upcase = 'N' WHERE "
                           "column_name = 'WK_B'"));
  struct Step {
    const char* mode;
    const char* from;
    const char* status;
    const char* name;  // the name in DATA afterwards
  };
  const Step steps[] = {
      {"READ_FIRST", "", appservices::kIoSuccess, "WK_A"},
      {"READ_NEXT", "WK_A", appservices::kIoSuccess, "WK_B"},
      {"READ_NEXT", "WK_B", appservices::kIoEndOfFile, "WK_B"},
      {"READ_PREV", "WK_AA", appservices::kIoSuccess, "WK_A"},
      {"READ_PREV", "WK_A", appservices::kIoEndOfFile, "WK_A"},
      {"READ_LAST", "", appservices::kIoSuccess, "WK_B"},
      {"READ_MATCH", "WK_0", appservices::kIoNotFound, "WK_0"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.mode) + " from " + s.from);
    Set(kFields, "column_name", s.from);
    ASSERT_EQ(tlcma_mc_GetRecord(s.mode, 0, ""), 0);
    EXPECT_EQ(design::gVsIoStatus, s.status);
    EXPECT_EQ(Get("DATA", "column_name"), s.name);
  }
  Set(kFields, "column_name", "WK_B");
  ASSERT_EQ(tlcma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  EXPECT_EQ(Get("DATA", "lov_code"), "N");
  EXPECT_EQ(Get("SAVE", "lov_code"), "N");
  EXPECT_EQ(Get("DATA", "upcase"), "Y");  // the domain's format
  EXPECT_EQ(Get("DATA", "char_stored"), "1");
  EXPECT_EQ(tlcma_ms_GetBufferValue("DATA", kDomains, "description", 0), "Toggle field, Y or N");
  EXPECT_EQ(Get("DATA", "latest_update").size(), 10u);
  // A look-up alone: a domain that does not exist.
  Set(kFields, "domain_name", "NOSUCH");
  ASSERT_EQ(tlcma_mc_GetRecord("READ_RELATED", 0, kDomains), 0);
  EXPECT_EQ(design::gVsIoStatus, appservices::kIoNotFound);
  EXPECT_EQ(tlcma_ms_GetBufferValue("DATA", kDomains, "description", 0), "");
  ASSERT_EQ(tlcma_mc_GetRecord("READ_RELATED", 0, ""), 0);
  EXPECT_EQ(design::gVsIoStatus, appservices::kIoSuccess);
}

// A read into CURR (the save's re-read) takes the row alone: the look-ups
// leave DATA as it was; the time stamp is held as its date.
TEST_P(LocalFieldDataTest, AReadIntoCurrTakesTheRowAlone) {
  NewField("WK_D", "A", "A", "5");
  Set(kFields, "domain_name", "TOGGLE");
  ASSERT_EQ(tlcma_mc_SaveRecord("INSERT", 0), 0);
  ASSERT_TRUE(Other().Exec("UPDATE qvd_libdef_fields SET latest_update = '1997-03-15 10:20:30', lov_code = '' "
                           "WHERE column_name = 'WK_D'"));
  Set(kDomains, "description", "before");
  Set(kFields, "column_name", "WK_D");
  appservices::gVsReadIntoCurr = "Y";
  const int rc = tlcma_mc_GetRecord("READ_MATCH", 0, "");
  appservices::gVsReadIntoCurr = "N";
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(design::gVsIoStatus, appservices::kIoSuccess);
  EXPECT_EQ(Get("CURR", "column_name"), "WK_D");
  EXPECT_EQ(Get("CURR", "latest_update"), "1997-03-15");
  EXPECT_EQ(Get("CURR", "lov_code"), "N");
  EXPECT_EQ(Get("SAVE", "lov_code"), "");
  EXPECT_EQ(tlcma_ms_GetBufferValue("DATA", kDomains, "description", 0), "before");
  EXPECT_EQ(Get("DATA", "latest_update"), "");
}

// On the Rdb driver both inserts stamp latest_update with a timestamp of
// the current date and time, not with the driver's text of the date; a
// text holding the parameter separator is stored as typed beside it.
TEST_P(LocalFieldDataTest, AnRdbConnectionStampsTheInsertsWithTheCurrentTime) {
  auto today = [] {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &t);
    return std::string(buf);
  };
  const std::string before = today();
  const std::string saved = design::gVsDriverKind;
  design::gVsDriverKind = "ODBCdrvVNX";
  NewField("WK_T", "A", "A", "5");
  Set(kFields, "comment_text", "half*|*half");
  const int first = tlcma_mc_SaveRecord("INSERT", 0);
  NewField("WK_U", "A", "A", "5");
  const int second = tlcma_mc_SaveRecord("INSERT", 0);
  design::gVsDriverKind = saved;
  ASSERT_EQ(first, 0) << design::gVsOdbcErrorText;
  ASSERT_EQ(second, 0) << design::gVsOdbcErrorText;
  const std::string after = today();
  EXPECT_EQ(Stored("comment_text", "WK_T"), Strings{"half*|*half"});
  const Strings stamps[] = {
      Stored("latest_update", "WK_T"), Stored("latest_update", "WK_U"),
      Column("SELECT latest_update FROM qvd_libdef_relations WHERE table_name = 'TLOC_CUSTMAS'")};
  for (const Strings& stamp : stamps) {
    ASSERT_EQ(stamp.size(), 1u);
    const std::string date = stamp[0].substr(0, 10);
    EXPECT_TRUE(date == before || date == after) << stamp[0];
    EXPECT_GE(stamp[0].size(), 19u) << stamp[0];
    EXPECT_EQ(stamp[0].substr(10, 1) + stamp[0].substr(13, 1) + stamp[0].substr(16, 1), " ::") << stamp[0];
  }
}

// A text that holds the separator of a bound value, or ends in its first
// two characters (which run into the separator that follows a bound
// value), is stored as typed by the insert and by the update, bound and
// written into the statements.
TEST_P(LocalFieldDataTest, ATextEndingInPartOfTheValueSeparatorIsStoredAsTyped) {
  const bool bind_params = design::gVbBindParams;
  const std::string texts[] = {"Price *|", "half*|*half", "Stars **"};
  for (const bool bind : {false, true}) {
    auto save = [&](const std::string& mode) {
      design::gVbBindParams = bind;
      const int rc = tlcma_mc_SaveRecord(mode, 0);
      design::gVbBindParams = bind_params;
      return rc;
    };
    for (const std::string& text : texts) {
      SCOPED_TRACE((bind ? "bound: " : "written: ") + text);
      ASSERT_TRUE(Other().Exec("DELETE FROM qvd_libdef_fields WHERE column_name = 'WK_S'"));
      NewField("WK_S", "A", "A", "5");
      Set(kFields, "comment_text", text);
      ASSERT_EQ(save("INSERT"), 0) << design::gVsOdbcErrorText;
      EXPECT_EQ(Stored("comment_text", "WK_S"), Strings{text});
      ASSERT_EQ(ReadForUpdate(), 0);
      Set(kFields, "error_message", "Wrong " + text);
      ASSERT_EQ(save("UPDATE"), 0) << design::gVsOdbcErrorText;
      EXPECT_EQ(design::gVsIoStatus, appservices::kIoSuccess);
      EXPECT_EQ(Stored("error_message", "WK_S"), Strings{"Wrong " + text});
    }
  }
}

// The whole numbers of a field row travel as SQL_INTEGER with the row's
// lengths (4 for the lengths, the decimals and the start position, 2 for
// the view-key indicator) and are stored, bound by type as the server
// drivers bind or as bytes as the Rdb driver does, by the insert, the
// update and the form fields' update alike.
TEST_P(LocalFieldDataTest, WholeNumbersAreBoundAsIntegersOfTheRowsLengths) {
  const bool bind_params = design::gVbBindParams, bind_bytes = design::gVbBindAsBytes;
  int i = 0;
  for (const bool bytes : {false, true}) {
    SCOPED_TRACE(bytes ? "as bytes" : "by type");
    const std::string name = "WK_I" + std::to_string(++i);
    auto save = [&](const std::string& mode) {
      design::gVbBindParams = true, design::gVbBindAsBytes = bytes;
      const int rc = tlcma_mc_SaveRecord(mode, 0);
      design::gVbBindParams = bind_params, design::gVbBindAsBytes = bind_bytes;
      return rc;
    };
    NewField(name, "N", "I", "4");
    Set(kFields, "char_input", "7");
    Set(kFields, "decimals", "2");
    ASSERT_EQ(save("INSERT"), 0) << design::gVsOdbcErrorText;
    EXPECT_EQ(Stored("char_input", name), Strings{"7"});
    EXPECT_EQ(Stored("decimals", name), Strings{"2"});
    EXPECT_EQ(Stored("char_stored", name), Strings{"4"});
    EXPECT_EQ(Stored("view_dbkey_ind", name), Strings{"1"});
    ASSERT_TRUE(Other().Exec("INSERT INTO qvd_screen_fldpan (module_name, panel_name, table_name, column_name, "
                             "char_input) VALUES ('CUSTMAS', 'P1', 'TLOC_CUSTMAS', '" + name + "', 7)"));
    ASSERT_EQ(ReadForUpdate(), 0);
    Set(kFields, "char_input", "9");
    ASSERT_EQ(save("UPDATE"), 0) << design::gVsOdbcErrorText;
    EXPECT_EQ(design::gVsIoStatus, appservices::kIoSuccess);
    EXPECT_EQ(Stored("char_input", name), Strings{"9"});
    EXPECT_EQ(Column("SELECT char_input FROM qvd_screen_fldpan WHERE column_name = '" + name + "'"), Strings{"9"});
  }
}

// A text that holds the parameter separator "*|*" is stored whole by the
// insert and the update alike, the whole numbers beside it as numbers.
TEST_P(LocalFieldDataTest, TextsHoldingTheParameterSeparatorAreStoredWhole) {
  NewField("WK_S", "N", "I", "4");
  Set(kFields, "comment_text", "It's *|* half");
  Set(kFields, "screen_label", "*|*");
  Set(kFields, "char_input", "7");
  ASSERT_EQ(tlcma_mc_SaveRecord("INSERT", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(Stored("comment_text", "WK_S"), Strings{"It's *|* half"});
  EXPECT_EQ(Stored("screen_label", "WK_S"), Strings{"*|*"});
  EXPECT_EQ(Stored("char_input", "WK_S"), Strings{"7"});
  EXPECT_EQ(Stored("start_pos_asc", "WK_S"), Strings{"0001"});
  ASSERT_EQ(ReadForUpdate(), 0);
  Set(kFields, "handbook_text_1", "a*|*SQL_CHAR%|%1");
  Set(kFields, "error_message", "'*|*'");
  Set(kFields, "char_input", "9");
  ASSERT_EQ(tlcma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, appservices::kIoSuccess);
  EXPECT_EQ(Stored("handbook_text_1", "WK_S"), Strings{"a*|*SQL_CHAR%|%1"});
  EXPECT_EQ(Stored("error_message", "WK_S"), Strings{"'*|*'"});
  EXPECT_EQ(Stored("comment_text", "WK_S"), Strings{"It's *|* half"});
  EXPECT_EQ(Stored("char_input", "WK_S"), Strings{"9"});
}

// A renumbering of the start positions that fails rolls the store or the
// delete back: the call fails with the database's error, the field stays
// as it was and the module is not marked for generation.
TEST_P(LocalFieldDataTest, AFailedRenumberingFailsTheStoreAndTheDelete) {
  for (const char* name : {"WK_A", "WK_B"}) {
    NewField(name, "A", "A", "3");
    ASSERT_EQ(tlcma_mc_SaveRecord("INSERT", 0), 0);
  }
  appservices::GenerationCandidates().clear();
  // The database refuses every change of a listing position.
  ASSERT_TRUE(Refuse("no_renumbering", "UPDATE OF start_pos_asc ON qvd_libdef_fields"));
  struct Row {
    const char* what;
    std::function<int()> call;
    const char* field;
    const char* column;
    Strings stays;
  };
  const Row rows[] = {
      {"insert",
       [] {
         NewField("WK_0", "A", "A", "3");
         return tlcma_mc_SaveRecord("INSERT", 0);
       },
       "WK_0", "column_name", Strings{}},
      {"update",
       [] {
         Set(kFields, "column_name", "WK_A");
         if (ReadForUpdate() != 0) return 99;
         Set(kFields, "char_stored", "8");
         return tlcma_mc_SaveRecord("UPDATE", 0);
       },
       "WK_A", "char_stored", Strings{"3"}},
      {"delete",
       [] {
         Set(kFields, "column_name", "WK_A");
         return tlcma_mc_DeleteRecord(0);
       },
       "WK_A", "column_name", Strings{"WK_A"}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    design::gVsOdbcErrorText.clear();
    EXPECT_EQ(r.call(), -1);
    EXPECT_EQ(design::gVsIoStatus, appservices::kIoOdbcError);
    EXPECT_NE(design::gVsOdbcErrorText.find("no renumbering"), std::string::npos) << design::gVsOdbcErrorText;
    EXPECT_EQ(Stored(r.column, r.field), r.stays);
    EXPECT_EQ(Stored("start_pos_asc", "WK_B"), Strings{"0004"});
    EXPECT_TRUE(appservices::GenerationCandidates().empty());
  }
}

// The date of change goes in year, month and day whatever the short-date
// order of the screen; on a connection whose view word is "vie" the view
// indicator goes into vie_dbkey_ind.
TEST_P(LocalFieldDataTest, TheInsertStoresTheDateInYearOrderAndTheViewIndicatorOfTheViewWord) {
  const platform::testing::ScopedWindowsDir windows;
  struct Row {
    const char *order, *name, *shown, *stored;
  };
  const Row rows[] = {{"1", "WK_D1", "311299", "991231"}, {"0", "WK_D0", "123199", "991231"},
                      {"2", "WK_D2", "991231", "991231"}, {"7", "WK_D7", "311299", "311299"},
                      {"1", "WK_DE", "", ""}};
  for (const Row& r : rows) {
    std::ofstream(platform::WindowsDirectory() / "WIN.INI") << "[intl]\r\niDate=" << r.order << "\r\n";
    NewField(r.name, "A", "A", "3");
    Set(kFields, "mod_date", r.shown);
    ASSERT_EQ(tlcma_mc_SaveRecord("INSERT", 0), 0) << design::gVsOdbcErrorText;
    const Strings stored = Stored("mod_date", r.name);
    ASSERT_EQ(stored.size(), 1u) << r.name;
    EXPECT_EQ(platform::Trim(stored[0]), r.stored) << r.order << " " << r.shown;
    EXPECT_EQ(Get("DATA", "mod_date"), r.shown);
  }
  const std::string word = design::gVsViewWord;
  ASSERT_TRUE(Other().Exec("ALTER TABLE qvd_libdef_fields RENAME COLUMN " + word + "_dbkey_ind TO vie_dbkey_ind"));
  design::gVsViewWord = "vie";
  NewField("WK_V", "A", "A", "3");
  Set(kFields, "view_dbkey_ind", "1");
  const int rc = tlcma_mc_SaveRecord("INSERT", 0);
  design::gVsViewWord = word;
  ASSERT_EQ(rc, 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(Stored("vie_dbkey_ind", "WK_V"), Strings{"1"});
}

// A workspace table whose identity path the database refuses is not
// registered: the path's message is shown, the save fails and stores
// nothing; once the path goes in, the next save registers the table and
// stores the field.
TEST_P(LocalFieldDataTest, ARefusedIdentityPathStoresNeitherTheTableNorTheField) {
  ASSERT_TRUE(Refuse("no_path", "INSERT ON qvd_libdef_unity"));
  const std::size_t boxes = forms::GetJournal().boxes().size();
  NewField("WK_P", "A", "A", "3");
  EXPECT_EQ(tlcma_mc_SaveRecord("INSERT", 0), -1);
  EXPECT_EQ(design::gVsIoStatus, appservices::kIoOdbcError);
  ASSERT_EQ(forms::GetJournal().boxes().size(), boxes + 1);
  const forms::BoxRecord& box = forms::GetJournal().boxes().back();
  EXPECT_EQ(box.prompt, "Error during insert in QVD_LIBDEF_UNITY");
  EXPECT_EQ(box.buttons, forms::vbExclamation);
  EXPECT_EQ(box.title, design::gVsAppTitle);
  EXPECT_TRUE(Column("SELECT table_name FROM qvd_libdef_relations WHERE table_name = 'TLOC_CUSTMAS'").empty());
  EXPECT_TRUE(Stored("column_name", "WK_P").empty());
  EXPECT_TRUE(appservices::GenerationCandidates().empty());
  ASSERT_TRUE(Other().Exec(GetParam() == design::testing::Dbms::kSqlite ? "DROP TRIGGER no_path"
                                                                        : "DROP TRIGGER no_path ON qvd_libdef_unity"));
  EXPECT_EQ(tlcma_mc_SaveRecord("INSERT", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(Column("SELECT COUNT(*) FROM qvd_libdef_relations WHERE table_name = 'TLOC_CUSTMAS'"), Strings{"1"});
  EXPECT_EQ(Column("SELECT COUNT(*) FROM qvd_libdef_unity WHERE table_name = 'TLOC_CUSTMAS'"), Strings{"1"});
  EXPECT_EQ(Stored("column_name", "WK_P"), Strings{"WK_P"});
}

// The where-used check names the first use; the delete closes the gap in
// the start positions; reserved words are told.
TEST_P(LocalFieldDataTest, ChecksUsesDeletesAndTellsReservedWords) {
  for (const char* name : {"WK_A", "WK_B"}) {
    NewField(name, "A", "A", "3");
    ASSERT_EQ(tlcma_mc_SaveRecord("INSERT", 0), 0);
  }
  std::string kind, module, panel, allowed;
  Set(kFields, "table_name", "TLOC_CUSTMAS");
  Set(kFields, "column_name", "WK_A");
  ASSERT_EQ(tlcma_mc_ChkDel(0, kind, module, panel, allowed), 0);
  EXPECT_EQ(allowed, "Y");
  ASSERT_TRUE(Other().Exec("INSERT INTO qvd_screen_fldpan (module_name, panel_name, table_name, column_name) VALUES "
                           "('CUSTLST', 'P9', 'TLOC_CUSTMAS', 'WK_A')"));
  ASSERT_TRUE(Other().Exec("INSERT INTO qvd_screen_fields (module_name, table_name, column_name) VALUES ('CUSTMAS', "
                           "'TLOC_CUSTMAS', 'WK_A')"));
  ASSERT_EQ(tlcma_mc_ChkDel(0, kind, module, panel, allowed), 0);
  EXPECT_EQ(allowed, "N");
  EXPECT_EQ(kind, "QVD_SCREEN_FIELDS");
  EXPECT_EQ(module, "CUSTMAS");
  ASSERT_TRUE(Other().Exec("DELETE FROM qvd_screen_fields WHERE table_name = 'TLOC_CUSTMAS'"));
  ASSERT_EQ(tlcma_mc_ChkDel(0, kind, module, panel, allowed), 0);
  EXPECT_EQ(kind, "QVD_SCREEN_FLDPAN");
  EXPECT_EQ(module, "CUSTLST");
  EXPECT_EQ(panel, "P9");
  // A field of another module with the same name does not count.
  Set(kFields, "table_name", "TLOC_OTHER");
  ASSERT_EQ(tlcma_mc_ChkDel(0, kind, module, panel, allowed), 0);
  EXPECT_EQ(allowed, "Y");

  ASSERT_EQ(tlcma_mc_DeleteRecord(0), 0);
  EXPECT_TRUE(Stored("column_name", "WK_A").empty());
  EXPECT_EQ(Stored("start_pos_asc", "WK_B"), Strings{"0001"});

  std::string reserved;
  ASSERT_EQ(tlcma_mc_ChkReservedWord(0, "ALTER", reserved), 0);
  EXPECT_EQ(reserved, "Y");
  ASSERT_EQ(tlcma_mc_ChkReservedWord(0, "alter'x", reserved), 0);
  EXPECT_EQ(reserved, "N");
}

// A slot of the form set up as the manager's "NEW_TLOC" sets it up.
struct LocalFieldBuffers : ::testing::Test {
  LocalFieldBuffers() { tlcma_ms().Reset(), tlcma_ms().PrepareSlot(1, 0, "DM_DETAILS/ /", 0); }
  ~LocalFieldBuffers() override { tlcma_ms().Reset(); }
};

// DATA holds 66 keys, SAVE and VALID the 56 after the module's two, CURR
// the 52 of the stored field, each line in its place; the keys are compared
// exactly.
TEST_F(LocalFieldBuffers, EachInstanceHoldsTheFieldItsLookUpsAndItsModule) {
  Strings expected = {"%|%tmpCurrModule*|*", "%|%tmpCurrBblock*|*"};
  for (const std::string& c : FieldColumns()) expected.push_back(std::string("%|%") + kFields + c + "*|*");
  for (const char* k : {"qvd_libdef_gl_fieldsdescription", "qvd_libdef_lov_tabledescription",
                        "qvd_libdef_gl_fieldsdomain_name", "qvd_libdef_lov_tablelov_table_name"})
    expected.push_back(std::string("%|%") + k + "*|*");
  for (const char* c : {"data_type", "char_input", "decimals", "neg_pos", "storage_type", "upcase", "justification",
                        "char_stored"})
    expected.push_back(std::string("%|%") + kDomains + c + "*|*");
  const appservices::RecordBuffers& b = tlcma_ms().mVtBuffers.at(0);
  const Strings data = appservices::testing::BufferLines(b.data);
  ASSERT_EQ(data.size(), 66u);
  EXPECT_EQ(data, expected);
  EXPECT_EQ(data[2], "%|%qvd_libdef_fieldstable_name*|*");
  EXPECT_EQ(data[53], "%|%qvd_libdef_fieldslatest_update*|*");
  EXPECT_EQ(appservices::testing::BufferLines(b.save), Strings(data.begin() + 2, data.begin() + 58));
  EXPECT_EQ(appservices::testing::BufferLines(b.valid), Strings(data.begin() + 2, data.begin() + 58));
  EXPECT_EQ(appservices::testing::BufferLines(b.curr), Strings(data.begin() + 2, data.begin() + 54));
  const Strings save = appservices::testing::BufferLines(b.save);

  struct Read {
    const char *buffer, *table, *column;
    std::string value;
  };
  const Read reads[] = {{"DATA", "tmp", "CurrModule", ""},     {"CURR", kFields, "latest_update", ""},
                        {"CURR", kDomains, "description", "#|#"}, {"CURR", kLists, "lov_table_name", "#|#"},
                        {"SAVE", "tmp", "CurrModule", "#|#"},  {"SAVE", kDomains, "data_type", "#|#"},
                        {"VALID", kLists, "description", ""},  {"DATA", "tmp", "currmodule", "#|#"},
                        {"data", kFields, "column_name", "#|#"}};
  for (const Read& r : reads)
    EXPECT_EQ(tlcma_ms_GetBufferValue(r.buffer, r.table, r.column, 0), r.value) << r.buffer << " " << r.column;

  struct Write {
    const char *buffer, *table, *column, *value, *result;
  };
  const Write writes[] = {{"DATA", kFields, "table_name", "TLOC_CUSTMAS", "Y"},
                          {"DATA", kFields, "decimals", "2", "Y"},
                          {"SAVE", "tmp", "CurrModule", "CUSTMAS", "N"},
                          {"DATA", kFields, "table_name", "#|#", "N"},
                          {"data", kFields, "column_name", "X", "N"},
                          {"CURR", kDomains, "description", "X", "N"}};
  for (const Write& w : writes)
    EXPECT_EQ(tlcma_ms_SetBufferValue(w.buffer, w.table, w.column, 0, w.value), w.result) << w.buffer << w.column;
  EXPECT_EQ(tlcma_ms_GetBufferValue("DATA", kFields, "table_name", 0), "TLOC_CUSTMAS");
  EXPECT_EQ(tlcma_ms_GetBufferValue("DATA", kFields, "column_name", 0), "");
  EXPECT_EQ(tlcma_ms_GetBufferValue("DATA", kFields, "decimals", 0), "2");
  EXPECT_EQ(tlcma_ms_GetBufferValue("DATA", kDomains, "decimals", 0), "");
  EXPECT_EQ(Strings(appservices::testing::BufferLines(b.save)), save);
}

// Setting up a slot puts it in use for its caller, not minimised; a reused
// slot keeps its status text, mode, focus area and look-up table from its
// last window until they are set again; a new slot starts with empty words.
TEST_F(LocalFieldBuffers, AReusedSlotKeepsItsStateButTheFlagsAndTheCaller) {
  auto words = [](const appservices::FormInstanceState& s) {
    return Strings{s.StatusText, s.FormMode, s.FocusArea, s.LookupTable};
  };
  EXPECT_EQ(words(tlcma_ms().State(0)), Strings(4));
  appservices::FormInstanceState& last = tlcma_ms().State(0);
  last.InUse = false;
  last.Minimised = 1;
  last.CallerName = "DM_DETAILS/WK_A/";
  last.CallerIndex = 3;
  last.StatusText = appservices::kStatusUpdate;
  last.FormMode = "UPDATE";
  last.FocusArea = "FLD";
  last.LookupTable = kLists;
  const Strings kept = words(last);
  tlcma_ms_SetBufferValue("DATA", kFields, "column_name", 0, "WK_A");

  tlcma_ms().PrepareSlot(0, 0, "DM_DETAILS/ /", 0);
  const appservices::FormInstanceState& reused = tlcma_ms().State(0);
  EXPECT_TRUE(reused.InUse);
  EXPECT_EQ(reused.Minimised, 0);
  EXPECT_EQ(reused.CallerName, "DM_DETAILS/ /");
  EXPECT_EQ(reused.CallerIndex, 0);
  EXPECT_EQ(words(reused), kept);
  EXPECT_EQ(tlcma_ms_GetBufferValue("DATA", kFields, "column_name", 0), "");

  tlcma_ms().PrepareSlot(1, 1, "DM_DETAILS/ /", 0);
  EXPECT_EQ(words(tlcma_ms().State(1)), Strings(4));
  EXPECT_EQ(words(tlcma_ms().State(0)), kept);
}

// Only the form's own windows are disabled for a finder; a slot without a
// window is no failure of the caller's, nor does a finder's return to it
// reach for a window. Only a detail window of the form ("tlcma_m1" to
// "tlcma_m8") as the child gets the failure to disable a slot without a
// window.
TEST_F(LocalFieldBuffers, DisableFormActsOnlyForTheFormsOwnName) {
  EXPECT_NO_THROW(tlcma_ms_ReturnFromFind("rswfi_sB", 0, "tlcma_mB", 0));
  struct Row {
    const char *child, *caller;
    int caller_n;
    bool fails;
  };
  const Row rows[] = {{"lotfi_sB", "tlcma_mB", 0, false}, {"lotfi_sB", "tlcma_mB", 7, false},
                      {"lotfi_sB", "tlcma_m1", 0, false}, {"lotfi_sB", "colma_mB", 0, false},
                      {"tlcma_m1", "tlcma_mB", 0, true},  {"tlcma_m8", "tlcma_mB", 7, true},
                      {"tlcma_m9", "tlcma_mB", 0, false}, {"tlcma_mB", "tlcma_mB", 0, false},
                      {"tlcma_m1", "tlcma_m1", 0, false}, {"tlcma_m1", "colma_mB", 0, false}};
  for (const Row& r : rows) {
    bool failed = false;
    try {
      tlcma_ms_DisableForm(r.child, 0, r.caller, r.caller_n);
    } catch (...) {
      failed = true;
    }
    EXPECT_EQ(failed, r.fails) << r.child << " for " << r.caller << " " << r.caller_n;
  }
}

using design::testing::Dbms;
INSTANTIATE_TEST_SUITE_P(Dbms, LocalFieldDataTest, ::testing::Values(Dbms::kSqlite, Dbms::kPostgres),
                         design::testing::DbmsName);

}  // namespace
}  // namespace local_fields
