// The data-source setup without a window: through unixODBC's
// SQLConfigDataSource, which loads libkelstrup.so by the driver's Setup=.
#include <dlfcn.h>
#include <unistd.h>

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

// Every refusal answers false and leaves its reason in the installer's
// error queue (SQLInstallerError), and stores nothing: a value that cannot
// be stored whole (longer than 255 characters) is refused, not cut.
TEST_F(KelstrupTest, EveryRefusalIsToldInTheErrorQueue) {
  ASSERT_TRUE(Config(nullptr, ODBC_ADD_DSN, Attributes({"DSN=Sales", "Description=Orders"})));
  const std::string before = FileText(OdbcIni());
  struct Case {
    const char* what;
    int request;
    std::string attributes;
    DWORD code;
    std::string text;
  };
  const Case cases[] = {
      {"a value too long", ODBC_CONFIG_DSN, Attributes({"DSN=Sales", "Description=" + std::string(300, 'x')}),
       ODBC_ERROR_INVALID_KEYWORD_VALUE,
       "The value of Description is longer than 255 characters: it cannot be stored whole."},
      {"a line break", ODBC_CONFIG_DSN, Attributes({"DSN=Sales", "Access=x\nDriver=/tmp/evil.so"}),
       ODBC_ERROR_INVALID_KEYWORD_VALUE, "The value of Access holds a control character (such as a line break)."},
      {"a name too long", ODBC_ADD_DSN, Attributes({"DSN=" + std::string(40, 'a'), "Description=d"}),
       ODBC_ERROR_INVALID_DSN, "The data source name is longer than 32 characters."},
      {"a name against the rules", ODBC_ADD_DSN, Attributes({"DSN=Sa;les"}), ODBC_ERROR_INVALID_DSN,
       "'Sa;les' cannot be used as a data source name. Make sure that\nthe first character is a letter, that it "
       "contains at least\none non-blank character, and that it doesn't contain any of\nthe following characters: "
       "[ ] { } ( ) ? * = ! @ , ;"},
      {"no name", ODBC_ADD_DSN, Attributes({"Description=d"}), ODBC_ERROR_INVALID_DSN,
       "No data source name was given."},
      {"a removal without a name", ODBC_REMOVE_DSN, Attributes({"Description=d"}), ODBC_ERROR_INVALID_DSN,
       "No data source name was given."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Config(nullptr, c.request, c.attributes));
    DWORD code = 0;
    char text[1024] = {};
    WORD length = 0;
    ASSERT_EQ(SQLInstallerError(1, &code, text, sizeof text, &length), SQL_SUCCESS);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(std::string(text), c.text);
    EXPECT_EQ(FileText(OdbcIni()), before);
  }
  // A value that fits is stored whole and says nothing.
  ASSERT_TRUE(Config(nullptr, ODBC_CONFIG_DSN, Attributes({"DSN=Sales", "Description=" + std::string(255, 'y')})));
  EXPECT_EQ(Key("Sales", "Description"), std::string(255, 'y'));
  DWORD code = 0;
  char text[512] = {};
  WORD length = 0;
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
  // The router library itself offers the channel interface. It is looked
  // at in a process of its own, which keeps it loaded (so that what its
  // start-up allocated is not taken for a leak when the probe lets it go)
  // without its name answering the probes of the other tests.
  EXPECT_EXIT(
      {
        bool loaded = dlopen(ZENTRIX_LIBRARY, RTLD_NOW | RTLD_NODELETE) != nullptr;
        _exit(loaded && ProbeRouterLibrary(ZENTRIX_LIBRARY) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace setup::kelstrup
