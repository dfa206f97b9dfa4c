// The data modules of the format and domain windows on the demo dataset:
// navigation reads, writes with quotes and numbers, the where-used check of
// the explorer's delete.
#include <gtest/gtest.h>

#include "design/builder/appservices/app_state.h"
#include "design/builder/dict_domains/dict_forms.h"
#include "design/builder/dict_domains/domain_forms.h"
#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"

namespace dict_domains::testing {
namespace {

using design::testing::Dbms;

constexpr const char* kFmt = "qvd_libdef_gl_format";

class FormatData : public module_parts::testing::KivrodDb {
 protected:
  void SetUp() override {
    KivrodDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    fmtma_ms().Reset();
    fmtma_ms().PrepareSlot(1, 0, "", 0);
  }
  void TearDown() override {
    fmtma_ms().Reset();
    KivrodDb::TearDown();
  }
  static std::string D(const std::string& column, const std::string& buffer = "DATA") {
    return fmtma_ms_GetBufferValue(buffer, kFmt, column, 0);
  }
  static void SetD(const std::string& column, const std::string& value) {
    fmtma_ms_SetBufferValue("DATA", kFmt, column, 0, value);
  }
  static std::string Read(const std::string& mode, const std::string& from) {
    SetD("format_code", from);
    EXPECT_EQ(fmtma_mc_GetRecord(mode, 0, ""), 0) << design::gVsOdbcErrorText;
    return design::gVsIoStatus;
  }
  // SAVE := DATA, as the window does when it enters the attributes.
  static void KeepAsRead() {
    for (const char* c : {"format_code", "description", "format_string", "def_value", "error_message",
                          "char_format", "format_dfm", "text_field", "line_wrap", "nr_rows", "latest_update"})
      fmtma_ms_SetBufferValue("SAVE", kFmt, c, 0, D(c));
  }
  void Insert(const std::string& code, const std::string& text) {
    for (auto [c, v] : {std::pair<const char*, std::string>{"format_code", code}, {"description", text},
                        {"format_string", text}, {"def_value", text}, {"error_message", text},
                        {"char_format", "0"}, {"format_dfm", ""}, {"text_field", "N"}, {"line_wrap", "N"},
                        {"nr_rows", "1"}})
      SetD(c, v);
    ASSERT_EQ(fmtma_mc_SaveRecord("INSERT", 0), 0) << design::gVsOdbcErrorText;
    ASSERT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  }
};

TEST_P(FormatData, BrowsesByCodeAndStopsAtTheEnds) {
  const auto codes = Column("SELECT format_code FROM qvd_libdef_gl_format ORDER BY format_code");
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(Read("READ_FIRST", "XXX"), "SUCCESSFUL_I/O ");
  EXPECT_EQ(D("format_code"), codes.front());
  EXPECT_EQ(Read("READ_NEXT", codes[0]), "SUCCESSFUL_I/O ");
  EXPECT_EQ(D("format_code"), codes[1]);
  EXPECT_EQ(Read("READ_LAST", ""), "SUCCESSFUL_I/O ");
  EXPECT_EQ(D("format_code"), codes.back());
  EXPECT_EQ(Read("READ_NEXT", codes.back()), "END_OF_FILE    ");
  EXPECT_EQ(D("format_code"), codes.back());
  EXPECT_EQ(Read("READ_PREV", ""), "END_OF_FILE    ");
  EXPECT_EQ(Read("READ_MATCH", "QQQ"), "NOT_FOUND      ");
  const std::string shown = D("description");
  EXPECT_EQ(Read("READ_RELATED", "SHD"), "SUCCESSFUL_I/O ");
  EXPECT_EQ(D("description"), shown);
}

TEST_P(FormatData, StoresQuotesAndKeepsTheHiddenColumnsOnUpdate) {
  Insert("Q'1", "it's 'quoted'");
  EXPECT_EQ(Read("READ_MATCH", "Q'1"), "SUCCESSFUL_I/O ");
  EXPECT_EQ(D("description"), "it's 'quoted'");
  EXPECT_EQ(D("nr_rows"), "1");
  EXPECT_EQ(D("latest_update").size(), 10u) << D("latest_update");
  EXPECT_EQ(D("latest_update")[4], '-');
  const std::string stamp =
      Column("SELECT latest_update FROM qvd_libdef_gl_format WHERE format_code = 'Q''1'").at(0);
  ASSERT_TRUE(Exec("UPDATE qvd_libdef_gl_format SET nr_rows = 7, text_field = 'Y' WHERE format_code = 'Q''1'") == 0);
  design::ODBC_commit();
  EXPECT_EQ(Read("READ_MATCH", "Q'1"), "SUCCESSFUL_I/O ");
  KeepAsRead();
  SetD("description", "new 'one'");
  SetD("nr_rows", "1");
  ASSERT_EQ(fmtma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(Column("SELECT description FROM qvd_libdef_gl_format WHERE format_code = 'Q''1'"),
            std::vector<std::string>{"new 'one'"});
  EXPECT_EQ(Column("SELECT nr_rows FROM qvd_libdef_gl_format WHERE format_code = 'Q''1'"),
            std::vector<std::string>{"7"});
  EXPECT_EQ(Column("SELECT latest_update FROM qvd_libdef_gl_format WHERE format_code = 'Q''1'").at(0), stamp);
  // Another user's change after the read is kept: the update is refused.
  EXPECT_EQ(Read("READ_MATCH", "Q'1"), "SUCCESSFUL_I/O ");
  KeepAsRead();
  ASSERT_EQ(Exec("UPDATE qvd_libdef_gl_format SET format_dfm = 'theirs' WHERE format_code = 'Q''1'"), 0);
  design::ODBC_commit();
  SetD("description", "mine");
  ASSERT_EQ(fmtma_mc_SaveRecord("UPDATE", 0), 0);
  EXPECT_EQ(design::gVsIoStatus, "CHANGED_RECORD ");
  EXPECT_EQ(Column("SELECT description FROM qvd_libdef_gl_format WHERE format_code = 'Q''1'"),
            std::vector<std::string>{"new 'one'"});
  // Into CURR while a save re-reads: DATA keeps what was typed.
  SetD("nr_rows", "1");
  appservices::gVsReadIntoCurr = "Y";
  EXPECT_EQ(Read("READ_MATCH", "Q'1"), "SUCCESSFUL_I/O ");
  appservices::gVsReadIntoCurr = "N";
  EXPECT_EQ(D("nr_rows", "CURR"), "7");
  EXPECT_EQ(D("nr_rows"), "1");
}

TEST_P(FormatData, ANumberThatIsNoNumberNeverReachesTheDatabase) {
  for (const char* bad : {"1; DROP TABLE qvd_libdef_gl_format", "x", "1.5"}) {
    SetD("format_code", "BAD");
    SetD("char_format", bad);
    SetD("nr_rows", "1");
    EXPECT_EQ(fmtma_mc_SaveRecord("INSERT", 0), -1) << bad;
    EXPECT_EQ(design::gVsIoStatus, "ODBC_UNEXPERROR");
  }
  EXPECT_TRUE(Column("SELECT format_code FROM qvd_libdef_gl_format WHERE format_code = 'BAD'").empty());
  EXPECT_FALSE(Column("SELECT format_code FROM qvd_libdef_gl_format").empty());
}

TEST_P(FormatData, TheWhereUsedCheckNamesTheFirstDomainAndWorksOnADataSlot) {
  fmtma_ms().Reset();
  const int slot = fmtma_ms_AddBufferSlot();
  std::string domain, allowed;
  struct Case {
    const char* code;
    const char* allowed;
    const char* domain;
  } cases[] = {{"SHD", "N", "DEFAULT_DATE"}, {"###", "N", "TOGGLE"}, {"GND", "Y", " "}};
  for (const Case& c : cases) {
    EXPECT_EQ(fmtma_ms_SetBufferValue("DATA", kFmt, "format_code", slot, c.code), "Y");
    ASSERT_EQ(fmtma_mc_ChkDel(slot, domain, allowed), 0) << design::gVsOdbcErrorText;
    EXPECT_EQ(allowed, c.allowed) << c.code;
    EXPECT_EQ(domain, c.domain) << c.code;
  }
  // Used only as an output format: kept as well.
  ASSERT_EQ(Exec("UPDATE qvd_libdef_gl_fields SET format_code_out = 'GND' WHERE domain_name = 'TOGGLE'"), 0);
  design::ODBC_commit();
  ASSERT_EQ(fmtma_mc_ChkDel(slot, domain, allowed), 0);
  EXPECT_EQ(allowed, "N");
  EXPECT_EQ(domain, "TOGGLE");
  fmtma_ms_SetBufferValue("DATA", kFmt, "format_code", slot, "LNT");
  ASSERT_EQ(fmtma_mc_DeleteRecord(slot), 0);
  EXPECT_TRUE(Column("SELECT format_code FROM qvd_libdef_gl_format WHERE format_code = 'LNT'").empty());
  ASSERT_EQ(fmtma_mc_DeleteRecord(slot), 0);
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
}

// The explorer's delete takes a DATA slot past the windows' slots; two
// takes without a window opened in between give the same slot, and only
// DATA has it.
TEST(DictDataSlot, ComesAfterTheWindowsAndIsTakenAgainByTheNextCall) {
  struct Case {
    const char* form;
    appservices::MaintenanceSupport& support;
    int (*add)();
    std::string (*set)(const std::string&, const std::string&, const std::string&, int, const std::string&);
    std::string (*get)(const std::string&, const std::string&, const std::string&, int);
    const char* table;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"format", fmtma_ms(), fmtma_ms_AddBufferSlot, fmtma_ms_SetBufferValue, fmtma_ms_GetBufferValue, kFmt,
       {"format_code"}},
      {"domain", domma_ms(), domma_ms_AddBufferSlot, domma_ms_SetBufferValue, domma_ms_GetBufferValue,
       "qvd_libdef_gl_fields", {"domain_name", "dom_name_long"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    c.support.Reset();
    for (int call = 0; call < 2; ++call) {
      EXPECT_EQ(c.add(), 1);
      for (const std::string& key : c.keys) EXPECT_EQ(c.get("DATA", c.table, key, 1), "");
    }
    EXPECT_EQ(c.support.mVtBuffers.size(), 2u);
    for (int i = 0; i <= 2; ++i) c.support.PrepareSlot(1, i, "MAINMENUM", 0);
    for (int call = 0; call < 2; ++call) {
      const int slot = c.add();
      EXPECT_EQ(slot, 3);
      EXPECT_EQ(c.get("DATA", c.table, c.keys[0], slot), "");
      EXPECT_EQ(c.set("DATA", c.table, c.keys[0], slot, "CUSTOMER"), "Y");
      EXPECT_EQ(c.set("DATA", c.table, "description", slot, "x"), "N");
      EXPECT_EQ(c.get("SAVE", c.table, c.keys[0], slot), "#|#");
    }
    EXPECT_EQ(c.support.mVtFormState.size(), 3u);
    EXPECT_EQ(c.support.mVtBuffers.size(), 4u);
    c.support.Reset();
  }
}

// The key an explorer's caller name presets: the text between the first two
// slashes as it stands, upper-cased, and nothing without the second slash.
TEST(DictNavigatorKey, IsTheTextBetweenTheFirstTwoSlashes) {
  const std::pair<const char*, const char*> cases[] = {
      {"NAVIGATOR/country/", "COUNTRY"}, {"NAVIGATOR/a/b/", "A"},   {"NAVIGATOR/country", ""},
      {"NAVIGATOR_NEW", ""},             {"NAVIGATOR//", ""},       {"NAVIGATOR/ kv /", " KV "},
      {"MAINMENUM", ""},                 {"navigator/country/", ""}};
  for (const auto& [caller, key] : cases) EXPECT_EQ(NavigatorKey(caller), key) << caller;
}

INSTANTIATE_TEST_SUITE_P(Dbms, FormatData, ::testing::Values(Dbms::kSqlite, Dbms::kPostgres),
                         design::testing::DbmsName);

}  // namespace
}  // namespace dict_domains::testing

namespace dict_domains::testing {
namespace {

constexpr const char* kDom = "qvd_libdef_gl_fields";

class DomainData : public module_parts::testing::KivrodDb {
 protected:
  void SetUp() override {
    KivrodDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    domma_ms().Reset();
    domma_ms().PrepareSlot(1, 0, "", 0);
  }
  void TearDown() override {
    domma_ms().Reset();
    KivrodDb::TearDown();
  }
  static std::string D(const std::string& column, const std::string& table = kDom) {
    return domma_ms_GetBufferValue("DATA", table, column, 0);
  }
  static void SetD(const std::string& column, const std::string& value) {
    domma_ms_SetBufferValue("DATA", kDom, column, 0, value);
  }
  static std::string Read(const std::string& mode, const std::string& from) {
    SetD("domain_name", from);
    EXPECT_EQ(domma_mc_GetRecord(mode, 0, ""), 0) << design::gVsOdbcErrorText;
    return design::gVsIoStatus;
  }
  // SAVE := DATA as the window keeps it, upcase as the check box.
  static void KeepAsRead() {
    for (const char* c : {"domain_name", "description", "format_code", "data_type", "char_input", "decimals",
                          "neg_pos", "storage_type", "upcase", "justification", "char_stored", "format_code_out",
                          "dom_name_long", "unit_stored", "char_set_info", "char_set_decf", "unit_stor_decf",
                          "byte_char", "byte_char_decf", "latest_update"})
      domma_ms_SetBufferValue("SAVE", kDom, c, 0, D(c));
    domma_ms_SetBufferValue("SAVE", kDom, "upcase", 0, D("upcase") == "Y" ? "-1" : "0");
  }
  // A new alphanumeric domain of four characters, stored.
  void InsertDomain(const std::string& name, const std::string& check_box = "0") {
    for (auto [c, v] : {std::pair<const char*, std::string>{"domain_name", name}, {"description", "A code"},
                        {"data_type", "A"}, {"char_input", "4"}, {"decimals", "0"}, {"neg_pos", "P"},
                        {"storage_type", "A"}, {"upcase", "N"}, {"justification", "L"}, {"char_stored", "4"},
                        {"format_code", ""}, {"format_code_out", ""}, {"dom_name_long", ""}, {"byte_char", "1"},
                        {"byte_char_decf", "1"}})
      SetD(c, v);
    domma_ms_SetBufferValue("DATA", "tloc_domma_m", "chkbox_fld", 0, check_box);
    ASSERT_EQ(domma_mc_SaveRecord("INSERT", 0), 0) << design::gVsOdbcErrorText;
    ASSERT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  }
  std::string One(const std::string& sql) {
    const auto rows = Column(sql);
    return rows.empty() ? "<none>" : rows.front();
  }
  // The declared length of a prototype column, from the catalog.
  std::string ColumnLength(const std::string& table, const std::string& column) {
    if (IsPostgres())
      return One("SELECT character_maximum_length FROM information_schema.columns WHERE table_name = '" + table +
                 "' AND column_name = '" + column + "'");
    const std::string sql = One("SELECT sql FROM sqlite_master WHERE name = '" + table + "'");
    const auto at = sql.find("\"" + column + "\"");
    if (at == std::string::npos) return "<none>";
    const auto open = sql.find('(', at), close = sql.find(')', at);
    return open == std::string::npos || close == std::string::npos ? "<none>"
                                                                   : sql.substr(open + 1, close - open - 1);
  }
};

TEST_P(DomainData, ReadsWithItsFormatsAndPassesAChangeOnToItsColumns) {
  EXPECT_EQ(Read("READ_MATCH", "SHORT_DATE"), "SUCCESSFUL_I/O ");
  EXPECT_EQ(D("format_code"), "SHD");
  EXPECT_EQ(D("description", "qvd_libdef_gl_format"), "Short Date");
  EXPECT_EQ(D("format_string", "tloc_domma_m"), "YYNNDD");
  EXPECT_EQ(D("latest_update"), "1997-06-02");
  EXPECT_EQ(Read("READ_MATCH", "TOGGLE"), "SUCCESSFUL_I/O ");
  EXPECT_EQ(D("chkbox_fld", "tloc_domma_m"), "-1");
  EXPECT_EQ(Read("READ_FIRST", ""), "SUCCESSFUL_I/O ");
  EXPECT_EQ(D("domain_name"), "DEFAULT_DATE");
  EXPECT_EQ(Read("READ_NEXT", "TOGGLE"), "END_OF_FILE    ");

  EXPECT_EQ(Read("READ_MATCH", "TOGGLE"), "SUCCESSFUL_I/O ");
  KeepAsRead();
  SetD("description", "Toggle, it's Y or N");
  SetD("char_input", "2");
  ASSERT_EQ(domma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(Column("SELECT description FROM qvd_libdef_gl_fields WHERE domain_name = 'TOGGLE'"),
            std::vector<std::string>{"Toggle, it's Y or N"});
  const auto inputs = Column("SELECT DISTINCT char_input FROM qvd_libdef_fields WHERE domain_name = 'TOGGLE'");
  EXPECT_EQ(inputs, std::vector<std::string>{"2"});

  std::string table, table_name, column_name, allowed;
  ASSERT_EQ(domma_mc_ChkDel(0, table, table_name, column_name, allowed), 0);
  design::ODBC_rollback();
  EXPECT_EQ(allowed, "N");
  EXPECT_EQ(table_name, "VEHICLE");
  // Another user's change after the read is kept.
  EXPECT_EQ(Read("READ_MATCH", "TOGGLE"), "SUCCESSFUL_I/O ");
  KeepAsRead();
  ASSERT_EQ(Exec("UPDATE qvd_libdef_gl_fields SET unit_stored = 'x' WHERE domain_name = 'TOGGLE'"), 0);
  design::ODBC_commit();
  SetD("description", "mine");
  ASSERT_EQ(domma_mc_SaveRecord("UPDATE", 0), 0);
  EXPECT_EQ(design::gVsIoStatus, "CHANGED_RECORD ");
  EXPECT_EQ(Column("SELECT description FROM qvd_libdef_gl_fields WHERE domain_name = 'TOGGLE'"),
            std::vector<std::string>{"Toggle, it's Y or N"});
  SetD("char_input", "2 OR 1=1");
  EXPECT_EQ(domma_mc_SaveRecord("UPDATE", 0), -1);
  EXPECT_EQ(Column("SELECT DISTINCT char_input FROM qvd_libdef_fields WHERE domain_name = 'TOGGLE'"), inputs);
}


// A check-box domain gets the check-box format, made with the domain when
// it is missing; clearing the box takes both formats away.
TEST_P(DomainData, ACheckBoxDomainGetsTheCheckBoxFormat) {
  ASSERT_EQ(Exec("DELETE FROM qvd_libdef_gl_format WHERE format_code = '###'"), 0);
  design::ODBC_commit();
  InsertDomain("FLAG", "-1");
  EXPECT_EQ(Column("SELECT description FROM qvd_libdef_gl_format WHERE format_code = '###'"),
            std::vector<std::string>{"Format for CheckBoxes"});
  EXPECT_EQ(One("SELECT format_string FROM qvd_libdef_gl_format WHERE format_code = '###'"), "#");
  EXPECT_EQ(Column("SELECT format_code FROM qvd_libdef_gl_fields WHERE domain_name = 'FLAG' AND format_code_out = '###'"),
            std::vector<std::string>{"###"});
  // A second one finds the format there.
  InsertDomain("FLAG2", "-1");
  EXPECT_EQ(Column("SELECT format_code FROM qvd_libdef_gl_format WHERE format_code = '###'").size(), 1u);

  EXPECT_EQ(Read("READ_MATCH", "FLAG"), "SUCCESSFUL_I/O ");
  EXPECT_EQ(D("chkbox_fld", "tloc_domma_m"), "-1");
  KeepAsRead();
  domma_ms_SetBufferValue("DATA", "tloc_domma_m", "chkbox_fld", 0, "0");
  ASSERT_EQ(domma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(One("SELECT format_code FROM qvd_libdef_gl_fields WHERE domain_name = 'FLAG'"), "");
  EXPECT_EQ(One("SELECT format_code_out FROM qvd_libdef_gl_fields WHERE domain_name = 'FLAG'"), "");
}

TEST_P(DomainData, AReservedWordIsFoundAsTyped) {
  auto words = Column("SELECT reserved_word FROM qvd_system_res_words ORDER BY reserved_word");
  if (words.empty()) {
    ASSERT_EQ(Exec("INSERT INTO qvd_system_res_words (reserved_word) VALUES ('ORDER')"), 0);
    design::ODBC_commit();
    words = {"ORDER"};
  }
  std::string reserved;
  ASSERT_EQ(domma_mc_ChkReservedWord(0, words.front(), reserved), 0);
  EXPECT_EQ(reserved, "Y");
  ASSERT_EQ(domma_mc_ChkReservedWord(0, words.front() + "X' OR 'A'='A", reserved), 0);
  EXPECT_EQ(reserved, "N");
  ASSERT_EQ(domma_mc_ChkReservedWord(0, platform::ToLowerAscii(words.front()), reserved), 0);
  EXPECT_EQ(reserved, words.front() == platform::ToLowerAscii(words.front()) ? "Y" : "N");
}

// On these databases ALTER DOMAIN is refused: a change of the storage goes
// into the prototype columns of the domain (the local work fields have
// none), a change of the decimals alone into none; a prototype column that
// cannot be altered undoes the whole save.
TEST_P(DomainData, AChangedStorageAltersThePrototypeColumnsOfTheDomain) {
  InsertDomain("MY_CODE");
  ASSERT_EQ(Exec("UPDATE qvd_libdef_fields SET domain_name = 'MY_CODE', storage_type = 'A', char_stored = 4 "
                 "WHERE table_name = 'COMPANY' AND column_name = 'CO_AGREE_DATE'"),
            0);
  design::ODBC_commit();
  const std::string table_long = One("SELECT table_name_long FROM qvd_libdef_relations WHERE table_name = 'COMPANY'");
  const std::string table = table_long.empty() || table_long == "<none>" ? "company" : table_long;

  // A change of the decimals alone touches no prototype column.
  const std::string before = ColumnLength(table, "co_agree_date");
  ASSERT_EQ(Read("READ_MATCH", "MY_CODE"), "SUCCESSFUL_I/O ");
  KeepAsRead();
  SetD("decimals", "1");
  ASSERT_EQ(domma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(One("SELECT decimals FROM qvd_libdef_gl_fields WHERE domain_name = 'MY_CODE'"), "1");
  EXPECT_EQ(ColumnLength(table, "co_agree_date"), before);

  ASSERT_EQ(Read("READ_MATCH", "MY_CODE"), "SUCCESSFUL_I/O ");
  KeepAsRead();
  SetD("char_stored", "10");
  ASSERT_EQ(domma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(One("SELECT char_stored FROM qvd_libdef_gl_fields WHERE domain_name = 'MY_CODE'"), "10");
  EXPECT_EQ(One("SELECT char_stored FROM qvd_libdef_fields WHERE column_name = 'CO_AGREE_DATE'"), "10");
  EXPECT_EQ(ColumnLength(table, "co_agree_date"), "10");

  // Without its prototype table the change cannot be carried: nothing of
  // the save stays.
  ASSERT_EQ(Exec("DROP TABLE \"" + table + "\""), 0);
  design::ODBC_commit();
  ASSERT_EQ(Read("READ_MATCH", "MY_CODE"), "SUCCESSFUL_I/O ");
  KeepAsRead();
  SetD("char_stored", "12");
  EXPECT_EQ(domma_mc_SaveRecord("UPDATE", 0), -1);
  EXPECT_EQ(design::gVsIoStatus, "ODBC_UNEXPERROR");
  EXPECT_EQ(One("SELECT char_stored FROM qvd_libdef_gl_fields WHERE domain_name = 'MY_CODE'"), "10");
  EXPECT_EQ(One("SELECT char_stored FROM qvd_libdef_fields WHERE column_name = 'CO_AGREE_DATE'"), "10");
}

// The delete drops the database domain where there is one (its name quoted)
// and deletes the row where the database refuses the drop.
TEST_P(DomainData, TheDeleteDropsTheDatabaseDomainWhereThereIsOne) {
  InsertDomain("ODD");
  ASSERT_EQ(Exec("UPDATE qvd_libdef_gl_fields SET dom_name_long = 'odd\"name' WHERE domain_name = 'ODD'"), 0);
  design::ODBC_commit();
  if (IsPostgres()) {
    ASSERT_EQ(Exec("CREATE DOMAIN \"odd\"\"name\" AS integer"), 0);
    design::ODBC_commit();
  }
  ASSERT_EQ(Read("READ_MATCH", "ODD"), "SUCCESSFUL_I/O ");
  ASSERT_EQ(domma_mc_DeleteRecord(0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_TRUE(Column("SELECT domain_name FROM qvd_libdef_gl_fields WHERE domain_name = 'ODD'").empty());
  if (IsPostgres()) {
    EXPECT_TRUE(Column("SELECT domain_name FROM information_schema.domains WHERE domain_name = 'odd\"name'").empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Dbms, DomainData, ::testing::Values(Dbms::kSqlite, Dbms::kPostgres),
                         design::testing::DbmsName);

}  // namespace
}  // namespace dict_domains::testing
