// The data-source setup without a window: through unixODBC's
// SQLConfigDataSource, which loads libkelstrup.so by the driver's Setup=.
#include <cstring>
#include <memory>

#include "setup/dsn_setup.h"
#include "setup/tests/kelstrup_fixture.h"

namespace setup::kelstrup {
namespace {

using fixture::Attributes;
using fixture::FileText;
using fixture::KelstrupTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(KelstrupTest, SilentAddWritesOnlyTheSuppliedKeys) {
  ASSERT_TRUE(Config(nullptr, ODBC_ADD_DSN, Attributes({"DSN=Sales", "Description=Orders"})));
  EXPECT_EQ(Key("Sales", "Driver"), "ODBC Over QBX");
  EXPECT_EQ(Key("Sales", "Description"), "Orders");
  EXPECT_EQ(Key("Sales", "Facility"), std::nullopt);
  EXPECT_EQ(Key("Sales", "Server"), std::nullopt);
  EXPECT_EQ(Key("Sales", "UserName"), std::nullopt);
  EXPECT_EQ(Key("Sales", "Password"), std::nullopt);

  ASSERT_TRUE(Config(nullptr, ODBC_ADD_DSN,
                     Attributes({"DSN=Full", "DESC=d", "UID=bob", "Facility=F", "Access=A", "Server=",
                                 "TranslationName=T", "TranslationDLL=t.so", "TranslationOption=7"})));
  EXPECT_EQ(Key("Full", "Description"), "d");
  EXPECT_EQ(Key("Full", "UserName"), "bob");
  EXPECT_EQ(Key("Full", "Facility"), "F");
  EXPECT_EQ(Key("Full", "Access"), "A");
  EXPECT_EQ(Key("Full", "Server"), "");  // an empty value writes the key empty
  EXPECT_EQ(Key("Full", "TranslationName"), "T");
  EXPECT_EQ(Key("Full", "TranslationDLL"), "t.so");
  EXPECT_EQ(Key("Full", "TranslationOption"), "7");
}

// unixODBC writes the section of a registered name afresh; a change must
// keep the keys it does not supply.
TEST_F(KelstrupTest, SilentChangeKeepsWhatItDoesNotSupply) {
  ASSERT_TRUE(Config(nullptr, ODBC_ADD_DSN,
                     Attributes({"DSN=Sales", "Description=Orders", "Facility=FAC", "TranslationName=T",
                                 "TranslationDLL=t.so", "TranslationOption=3"})));
  ASSERT_TRUE(Config(nullptr, ODBC_CONFIG_DSN, Attributes({"DSN=Sales", "UID=bob"})));
  EXPECT_EQ(Key("Sales", "UserName"), "bob");
  EXPECT_EQ(Key("Sales", "Description"), "Orders");
  EXPECT_EQ(Key("Sales", "Facility"), "FAC");
  EXPECT_EQ(Key("Sales", "TranslationDLL"), "t.so");
  EXPECT_EQ(Key("Sales", "Driver"), "ODBC Over QBX");

  // An empty translator name deletes the three translator keys.
  ASSERT_TRUE(Config(nullptr, ODBC_CONFIG_DSN, Attributes({"DSN=Sales", "TranslationName="})));
  EXPECT_EQ(Key("Sales", "TranslationName"), std::nullopt);
  EXPECT_EQ(Key("Sales", "TranslationDLL"), std::nullopt);
  EXPECT_EQ(Key("Sales", "TranslationOption"), std::nullopt);
  EXPECT_EQ(Key("Sales", "Description"), "Orders");
}

TEST_F(KelstrupTest, RemoveAnswersTrueWithANameAndFalseWithout) {
  ASSERT_TRUE(Config(nullptr, ODBC_ADD_DSN, Attributes({"DSN=Sales", "Description=Orders"})));
  ASSERT_TRUE(Config(nullptr, ODBC_ADD_DSN, Attributes({"DSN=Other", "Description=x"})));
  EXPECT_TRUE(Config(nullptr, ODBC_REMOVE_DSN, Attributes({"DSN=Sales"})));
  EXPECT_THAT(Keys("Sales"), IsEmpty());
  EXPECT_EQ(Key("Other", "Description"), "x");
  EXPECT_TRUE(Config(nullptr, ODBC_REMOVE_DSN, Attributes({"DSN=Nowhere"})));
  EXPECT_FALSE(Config(nullptr, ODBC_REMOVE_DSN, Attributes({"Description=x"})));
  EXPECT_EQ(Key("Other", "Description"), "x");
}

TEST_F(KelstrupTest, NamesAgainstTheRulesStoreNothing) {
  ASSERT_TRUE(Config(nullptr, ODBC_ADD_DSN, Attributes({"DSN=Keep", "Description=k"})));
  const std::string before = FileText(OdbcIni());
  const std::string refused[] = {"1Sales", "Sa;les", "Sa*les", "   ", std::string(33, 'a'), "Sa\rles", ""};
  for (const auto& name : refused) {
    EXPECT_FALSE(Config(nullptr, ODBC_ADD_DSN, Attributes({"DSN=" + name, "Description=d"}))) << name;
  }
  // No attribute list at all: no name.
  EXPECT_FALSE(SQLConfigDataSource(nullptr, ODBC_ADD_DSN, "ODBC Over QBX", nullptr));
  EXPECT_EQ(FileText(OdbcIni()), before);

  for (const std::string& name : {std::string("My Sales"), std::string("Default"), std::string(32, 'b')}) {
    EXPECT_TRUE(Config(nullptr, ODBC_ADD_DSN, Attributes({"DSN=" + name, "Description=ok"}))) << name;
    EXPECT_EQ(Key(name, "Description"), "ok") << name;
  }
}

// A value with a line break would add a line, and so a key such as Driver,
// to the data source's section.
TEST_F(KelstrupTest, AValueWithALineBreakIsRefused) {
  ASSERT_TRUE(Config(nullptr, ODBC_ADD_DSN, Attributes({"DSN=Sales", "Description=Orders"})));
  const std::string before = FileText(OdbcIni());
  EXPECT_FALSE(Config(nullptr, ODBC_CONFIG_DSN, Attributes({"DSN=Sales", "Access=x\nDriver=/tmp/evil.so"})));
  EXPECT_EQ(FileText(OdbcIni()), before);
  EXPECT_EQ(Key("Sales", "Driver"), "ODBC Over QBX");
}

// A value longer than 255 characters is kept as its first 255, and the
// caller is told: through the installer's error queue without a window.
TEST_F(KelstrupTest, AValueCutTo255CharactersIsTold) {
  ASSERT_TRUE(Config(nullptr, ODBC_ADD_DSN, Attributes({"DSN=Sales", "Description=" + std::string(300, 'x')})));
  EXPECT_EQ(Key("Sales", "Description"), std::string(255, 'x'));
  DWORD code = 0;
  char text[512] = {};
  WORD length = 0;
  ASSERT_EQ(SQLInstallerError(1, &code, text, sizeof text, &length), SQL_SUCCESS);
  EXPECT_EQ(code, static_cast<DWORD>(ODBC_ERROR_INVALID_KEYWORD_VALUE));
  EXPECT_STREQ(text, "The value of Description is longer than 255 characters: only its first 255 characters are kept.");
  // A value that fits says nothing.
  ASSERT_TRUE(Config(nullptr, ODBC_CONFIG_DSN, Attributes({"DSN=Sales", "Description=" + std::string(255, 'y')})));
  EXPECT_EQ(SQLInstallerError(1, &code, text, sizeof text, &length), SQL_NO_DATA);
}

// ---- the attribute list -------------------------------------------------

class Parse : public ::testing::Test {
 protected:
  void SetUp() override {
    block_ = std::make_unique<ATTR[]>(NUMOFKEYS);
    _aAttr = block_.get();
  }
  void TearDown() override { _aAttr = nullptr; }
  std::string Slot(int slot) const { return _aAttr[slot].szAttr; }
  bool Supplied(int slot) const { return _aAttr[slot].fSupplied == 1; }
  std::unique_ptr<ATTR[]> block_;
};

TEST_F(Parse, KeysSynonymsAndValues) {
  _ParseAttributes(Attributes({"dsn=Sales", "DESC=first", "Description=a=b", "uid=bob", "TranslationOption=42",
                               "Server= 7 "})
                       .c_str());
  EXPECT_EQ(Slot(KEY_DSN), "Sales");
  EXPECT_EQ(Slot(KEY_DESC), "a=b");  // the later pair wins, "=" stays in the value
  EXPECT_EQ(Slot(KEY_USERNAME), "bob");
  EXPECT_EQ(Slot(KEY_TRANSOPTION), "42");
  EXPECT_EQ(Slot(KEY_SERVER), " 7 ");
  EXPECT_TRUE(Supplied(KEY_TRANSOPTION));
  EXPECT_FALSE(Supplied(KEY_FACILITY));
  EXPECT_EQ(Slot(KEY_FACILITY), "");
}

TEST_F(Parse, UnknownKeysAreSkippedAndAPairWithoutEqualsEndsTheList) {
  _ParseAttributes(Attributes({"Colour=blue", "DSN=Sales"}).c_str());
  EXPECT_EQ(Slot(KEY_DSN), "Sales");

  block_ = std::make_unique<ATTR[]>(NUMOFKEYS);
  _aAttr = block_.get();
  _ParseAttributes(Attributes({"Nothing", "DSN=Sales"}).c_str());
  EXPECT_FALSE(Supplied(KEY_DSN));
  EXPECT_EQ(Slot(KEY_DSN), "");
}

TEST_F(Parse, LongValuesAreCutTo255) {
  _ParseAttributes(Attributes({"Description=" + std::string(300, 'x')}).c_str());
  EXPECT_EQ(Slot(KEY_DESC), std::string(255, 'x'));
}

TEST(RouterProbe, OnlyTheChannelExportCounts) {
  EXPECT_TRUE(ProbeRouterLibrary(PROBE_V3_LIBRARY));
  EXPECT_FALSE(ProbeRouterLibrary(PROBE_V2_LIBRARY));
  EXPECT_FALSE(ProbeRouterLibrary("/nonexistent/libzentrix.so"));
}

}  // namespace
}  // namespace setup::kelstrup
