// ornave run as a process on the demo dataset with its real design
// database, headless with a script: what a designer meets across the
// windows (dates, capitals, menus, popups, typed text, a second builder,
// the hidden database field, recent projects, a read-only database) and the
// script steps that choose and print by what is shown.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "design/builder/appservices/tests/fixture.h"
#include "design/utility/app/tests/odbc_probe.h"
#include "design/utility/app/tests/saphen_steps.h"
#include "platform/base/text.h"
#include "platform/testing/processes.h"

namespace {

namespace fs = std::filesystem;

using ProcessResult = platform::testing::ProgramResult;
using saphen_testing::Today;

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class OrnaveStepsTest : public appservices::testing::BuilderTest {
 protected:
  void SetUp() override {
    BuilderTest::SetUp();
    design_database = saphen_testing::MakeLoadedDemo(tmp / "demo");
  }
  void TearDown() override {
    if (immutable_fd_ >= 0) {
      int flags = 0;
      if (::ioctl(immutable_fd_, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(immutable_fd_, FS_IOC_SETFLAGS, &flags);
      }
      ::close(immutable_fd_);
    }
    BuilderTest::TearDown();
  }

  ProcessResult Run(const std::string& script) {
    const fs::path script_file = tmp / "steps.txt";
    std::ofstream(script_file, std::ios::binary) << script;
    const std::string journal = (tmp / "journal.txt").string();
    return platform::testing::RunProgram({ORNAVE_PATH, "--script", script_file.string(), "--journal", journal},
                                         tmp.path(), tmp.path());
  }
  std::string Journal() { return platform::ReadFileBytes(tmp / "journal.txt").value_or(""); }
  saphen_testing::Odbc Database() {
    return saphen_testing::Odbc(platform::testing::OdbcTestEnv::SqliteConnectionString(design_database));
  }
  // Makes the design database file unwritable for this user, the
  // administrator too (immutable); false where that cannot be done.
  bool MakeDatabaseReadOnly() {
    ::chmod(design_database.c_str(), 0444);
    if (::geteuid() == 0) {
      immutable_fd_ = ::open(design_database.c_str(), O_RDONLY | O_CLOEXEC);
      int flags = 0;
      if (immutable_fd_ < 0 || ::ioctl(immutable_fd_, FS_IOC_GETFLAGS, &flags) != 0) return false;
      flags |= FS_IMMUTABLE_FL;
      if (::ioctl(immutable_fd_, FS_IOC_SETFLAGS, &flags) != 0) return false;
    }
    return ::access(design_database.c_str(), W_OK) != 0;
  }

  fs::path design_database;

 private:
  int immutable_fd_ = -1;
};

// Signs in to the demo dataset and defines the client project `name` from
// the dataset's project templates; the builder opens with both managers.
std::string WithProject(const std::string& name = "DEMO") {
  return "wait 8000\n"
         "click start_mini comOK\n"
         "answer ok\n"
         "answer yes Do you want to proceed\n"
         "click sel_project opt_new\n"
         "click sel_project com_ok\n"
         "fill new_project project_name " + name + "\n"
         "fill new_project proj_description Demo project\n"
         "fill new_project proj_title Demo\n"
         "click new_project opt_clientonly\n"
         "click new_project com_ok\n"
         "click enter_builder comOK\n";
}
const char kExit[] =
    "menu exit_item\n"
    "answer yes Do you really want to exit PRAVIK, Builder?\n";
const std::string kChanged =
    "It is indicated that the Dictionary OLE Server needs to be code generated. Do you still want to exit ?";

// A new table through the table window: its dates are today's, its version
// and database are kept in capitals, a description of thirty "ä" is cut to
// the field's 25 characters, each whole, and typed letters beyond ASCII are
// stored as typed. The database field is never reached by Tab.
TEST_F(OrnaveStepsTest, ANewTableIsStoredWithTodaysDatesCapitalsAndWholeText) {
  // The demo folder's WIN.INI gives the short-date order year, month, day.
  const std::string today_before = Today("%y%m%d");
  const ProcessResult r = Run(WithProject() +
                              "menu tabma_m_item\n"
                              "type aud_order\n"
                              "key TAB\n"
                              "fill tabma_mB bas__comment_text " + Repeat("\xC3\xA4", 30) + "\n"
                              "fill tabma_mB bas__version 1a\n"
                              "fill tabma_mB bas__cre_sign A\xC3\xA9\n"
                              "fill tabma_mB bas__mod_sign \xE2\x82\xAC" "C\n"
                              "key TAB\n"
                              "click tabma_mB com_save\n"
                              "click tabma_mB com_close\n");
  ASSERT_EQ(r.rc, 0) << r.err << r.out;
  saphen_testing::Odbc db = Database();
  ASSERT_TRUE(db.ok());
  const std::string where = " FROM qvd_libdef_relations WHERE table_name = 'AUD_ORDER'";
  const std::string today = Today("%y%m%d");
  for (const char* column : {"cre_date", "mod_date"}) {
    const auto v = db.Column(std::string("SELECT ") + column + where);
    ASSERT_EQ(v.size(), 1u) << column;
    EXPECT_TRUE(v[0] == today || v[0] == today_before) << column << " " << v[0];
  }
  const auto stamp = db.Column("SELECT latest_update" + where);
  ASSERT_EQ(stamp.size(), 1u);
  EXPECT_EQ(stamp[0].substr(2, 8), Today("%y-%m-%d")) << stamp[0];
  EXPECT_EQ(db.Column("SELECT version" + where), std::vector<std::string>{"1A"});
  EXPECT_EQ(db.Column("SELECT database_name" + where), std::vector<std::string>{"DBASE_NAME"});
  EXPECT_EQ(db.Column("SELECT comment_text" + where), std::vector<std::string>{Repeat("\xC3\xA4", 25)});
  EXPECT_EQ(db.Column("SELECT cre_sign" + where), std::vector<std::string>{"A\xC3\xA9"});
  EXPECT_EQ(db.Column("SELECT mod_sign" + where), std::vector<std::string>{"\xE2\x82\xAC" "C"});
  // The Tab from the last signature leaves the attribute area; the hidden
  // database field never has the focus.
  EXPECT_EQ(Journal().find("bas__database_name.GotFocus"), std::string::npos);
}

// The menu step opens the menus as a person does: after the table window
// was opened and closed, Dictionary > Edit > New Column is chosen once a
// table's columns node is selected, whatever the last opening left; File >
// Save Record is refused with no window open.
TEST_F(OrnaveStepsTest, MenuItemsAreJudgedAfterTheirMenusOpened) {
  ProcessResult r = Run(WithProject() +
                        "menu tabma_m_item\n"
                        "click tabma_mB com_close\n"
                        "expand dict_tviews tree_dictman Dictionary/Tables\n"
                        "select dict_tviews tree_dictman Dictionary/Tables/CUSTOMER\n"
                        "select dict_tviews tree_twdetails Customers/CUSTOMER/Columns\n"
                        "menu dictnew_item_m\n"
                        "click colma_mB com_close\n" +
                        kExit);
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("window: colma_mB.Load"), std::string::npos) << r.out;

  r = Run(WithProject("DEMO2") +
          "menu tabma_m_item\n"
          "click tabma_mB com_close\n"
          "menu file_com_save\n" +
          kExit);
  EXPECT_EQ(r.rc, 1) << r.err << r.out;
  EXPECT_NE(r.err.find("menu file_com_save is hidden or disabled"), std::string::npos) << r.err;
}

// "New Item..." of the Dictionary Manager's popup opens the window with its
// key field empty and no check: no "mandatory" box before anything is
// typed, on a table node and on a column node alike.
TEST_F(OrnaveStepsTest, NewItemFromThePopupOpensTheWindowWithoutAMandatoryBox) {
  const ProcessResult r = Run(WithProject() +
                              "rightclick dict_tviews tree_dictman Dictionary/Tables\n"
                              "popup New Table...\n"
                              "click tabma_mB com_close\n"
                              "expand dict_tviews tree_dictman Dictionary/Tables\n"
                              "select dict_tviews tree_dictman Dictionary/Tables/CUSTOMER\n"
                              "rightclick dict_tviews tree_twdetails Customers/CUSTOMER/Columns\n"
                              "popup New Column...\n"
                              "click colma_mB com_close\n" +
                              kExit);
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("window: tabma_mB.Load"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("window: colma_mB.Load"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("andatory"), std::string::npos) << r.out;
}

// The same new table saved by two table windows, as by two builders: the
// second save fails as a failed insert does, with the database's text, and
// the row saved first stays alone.
TEST_F(OrnaveStepsTest, TheSameNewTableSavedTwiceFailsTheSecondInsert) {
  const ProcessResult r = Run(WithProject() +
                              "menu tabma_m_item\n"
                              "type twice\n"
                              "key TAB\n"
                              "fill tabma_mB bas__comment_text First\n"
                              "menu tabma_m_item\n"
                              "type twice\n"
                              "key TAB\n"
                              "fill tabma_mB bas__comment_text Second\n"
                              // One window saves, and goes; then the other,
                              // still on its new table, saves.
                              "click tabma_mB com_save\n"
                              "click tabma_mB com_close\n"
                              "click tabma_mB com_save\n"
                              "answer ok Call to SaveRecord failed\n"
                              "answer ok Update operation failed.\n"
                              "click tabma_mB com_close\n");
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_EQ(r.out.find("This record has been updated by another user."), std::string::npos) << r.out;
  saphen_testing::Odbc db = Database();
  ASSERT_TRUE(db.ok());
  EXPECT_EQ(db.Column("SELECT count(*) FROM qvd_libdef_relations WHERE table_name = 'TWICE'"),
            std::vector<std::string>{"1"});
  EXPECT_EQ(db.Column("SELECT comment_text FROM qvd_libdef_relations WHERE table_name = 'TWICE'"),
            std::vector<std::string>{"Second"});
}

// Recent-project items without a project stay in the File menu and do
// nothing when chosen; a read-only design database brings no warning of its
// own at the sign-in.
TEST_F(OrnaveStepsTest, EmptyRecentSlotsStayAndAReadOnlyDatabaseSignsIn) {
  ProcessResult r = Run(WithProject() +
                        "menu project1_item\n"
                        "answer ok Project already open.\n"
                        "menu project3_item\n" +
                        kExit);
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_EQ(r.err.find("is hidden or disabled"), std::string::npos) << r.err;

  if (!MakeDatabaseReadOnly()) GTEST_SKIP() << "the design database cannot be made read-only here";
  r = Run("wait 8000\n"
          "click start_mini comOK\n"
          "answer ok\n"
          "answer no Do you want to proceed\n"
          "click start_mini comQuit\n");
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_EQ(r.out.find("is read-only"), std::string::npos) << r.out;
}

// Steps that look as a person looks: the base tables of the New Design
// Module wizard are listed in small letters, so "customer" is chosen as shown;
// lists and trees are printed into the journal and onto the output.
TEST_F(OrnaveStepsTest, ChoosesByShownTextAndPrintsListsAndTrees) {
  const ProcessResult r = Run(WithProject() +
                              "print dict_tviews tree_dictman\n"
                              "menu newdm_m_item\n"
                              "print newmod_wizard base_table\n"
                              "choose newmod_wizard base_table customer\n"
                              "click newmod_wizard com_cancel_prop\n" +
                              kExit);
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("print dict_tviews.tree_dictman: 6 line(s)\n  Dictionary\n    Tables\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("print newmod_wizard.base_table: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n  customer\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\n  CUSTOMER\n"), std::string::npos) << r.out;
  EXPECT_NE(Journal().find("print dict_tviews.tree_dictman"), std::string::npos);
}

// A table added to the Dictionary OLE Server from the Relationships
// Explorer, then Exit: the question that the server needs code generation
// comes twice, once for the tree and once for the dataset's state file.
TEST_F(OrnaveStepsTest, ExitAfterADictionaryChangeAsksForTreeAndStateFile) {
  const ProcessResult r = Run(WithProject() +
                              "rightclick dict_tviews tree_relships #CUSTOMER#\n"
                              "popup rshipexpl_popup_dictgen\n"
                              "answer no Add to Dictionary OLE Server requested for Table/View 'CUSTOMER'.\n" +
                              kExit +
                              "answer yes " + kChanged + "\n"
                              "answer yes " + kChanged + "\n");
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("ornave: ended"), std::string::npos) << r.out;
  size_t asked = 0;
  for (size_t at = r.out.find(kChanged); at != std::string::npos; at = r.out.find(kChanged, at + 1)) ++asked;
  EXPECT_EQ(asked, 2u) << r.out;
}

}  // namespace
