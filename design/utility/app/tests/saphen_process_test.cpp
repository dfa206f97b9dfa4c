// saphen run as a process on the demo dataset, headless with a script.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/text.h"

#include "design/builder/appservices/tests/fixture.h"
#include "design/utility/shell/demo_dataset.h"
#include "design/utility/shell/design_db_load.h"
#include "design/dbaccess/tests/db_fixture.h"
#include "design/utility/app/tests/odbc_probe.h"
#include "design/utility/app/tests/saphen_steps.h"
#include "platform/testing/headless_options.h"
#include "platform/testing/no_display.h"
#include "platform/testing/processes.h"

namespace {

namespace fs = std::filesystem;

struct ProcessResult {
  int rc = -1;
  std::string out, err;
};

fs::path Templates() { return saphen_testing::SourceDir() / "design" / "templates"; }
using saphen_testing::kSignIn;

class SaphenProcessTest : public appservices::testing::BuilderTest {
 protected:
  void SetUp() override {
    BuilderTest::SetUp();
    design_database = saphen_testing::MakeLoadedDemo(tmp / "demo");
  }

  fs::path design_database;

  ProcessResult Run(const std::string& script) {
    const fs::path script_file = tmp / "steps.txt";
    std::ofstream(script_file, std::ios::binary) << script;
    const std::string journal = (tmp / "journal.txt").string();
    const auto r = platform::testing::RunProgram({SAPHEN_PATH, "--script", script_file.string(), "--journal", journal},
                                                 tmp.path(), tmp.path());
    return {r.rc, r.out, r.err};
  }
};

// The copy of a design database is refused while a dataset is open; the
// Create Database Objects question names the dataset and its connection.
TEST(SaphenProgram, ScriptsAndJournalsThatCannotBeUsedAreRefused) {
  platform::testing::ExpectBadScriptsAndJournalsRefused(SAPHEN_PATH, "saphen");
}

TEST(SaphenProgram, WindowsWithoutADisplayAreRefusedWithTheReason) {
  platform::testing::ExpectNoDisplayTold(SAPHEN_PATH, "saphen");
}

TEST(SaphenProgram, AScriptLineThatCannotBeReadIsShownEscaped) {
  platform::testing::ExpectScriptSyntaxErrorsEscaped(SAPHEN_PATH, "saphen");
}

TEST_F(SaphenProcessTest, SignsInOpensTheReservedWordsAndRefusesACopyWhileADatasetIsOpen) {
  const ProcessResult r =
      Run(std::string(kSignIn) +
          "menu copydesign_item\n"
          "answer ok A dataset is currently open.\n"
          "menu createdb_item\n"
          "answer no Your current dataset is 'KIVROD', connected to the datasource:\n"
          "menu reswords_item\n"
          "click resma_mB com_close\n"
          "menu exit_item\n");
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("window: UTILITY.Load"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("window: resma_mB.Load"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Please perform 'Close Dataset' before copying a Design Database."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("- Create Table including Primary Key and Foreign Keys."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("saphen: ended"), std::string::npos) << r.out;
}

// The "..." button of the Reserved Word form opens Find Reserved Word; the
// word chosen there is deleted through the form, and a second search for it
// finds nothing. Find Operator lists the administrator and is cancelled.
TEST_F(SaphenProcessTest, FindsAReservedWordAndAnOperator) {
  const ProcessResult r =
      Run(std::string(kSignIn) +
          "menu reswords_item\n"
          "click resma_mB com_func_1\n"
          "fill resfi_sB tsel_reserved_word sel\n"
          "click resfi_sB com_first_page\n"
          "dblclick resfi_sB grd_stab\n"
          "click resma_mB com_delete\n"
          "answer yes Delete record?\n"
          "click resma_mB com_func_1\n"
          "fill resfi_sB tsel_reserved_word SELECT\n"
          "click resfi_sB com_first_page\n"
          "answer ok No records found.\n"
          "click resfi_sB com_skip_value\n"
          "click resma_mB com_close\n"
          "menu oper_item\n"
          "click oprma_mB com_func_1\n"
          "click oprfi_sB com_skip_value\n"
          "click oprma_mB com_close\n"
          "menu exit_item\n");
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  for (const char* seen : {"window: resfi_sB.Load", "window: resfi_sB.Unload", "window: oprfi_sB.Load",
                           "Delete record?", "No records found."})
    EXPECT_NE(r.out.find(seen), std::string::npos) << seen << "\n" << r.out;
  EXPECT_EQ(r.out.find("Call to"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("saphen: ended"), std::string::npos) << r.out;
}

// The Default Message form from the Dataset menu: a message of a language
// other than the base language is added, found again through "..." and
// saved with a new text; the save after the find window is not refused as
// another user's change.
TEST_F(SaphenProcessTest, AddsAndChangesAMessageOfAnotherLanguage) {
  const ProcessResult r =
      Run(std::string(kSignIn) +
          "menu langmess_item\n"
          "fill mesma_mB bas__build_block S_TAB\n"
          "fill mesma_mB bas__mess_nr 9Z\n"
          "fill mesma_mB bas__user_language XYZ\n"
          "fill mesma_mB bas__message_text Hello\n"
          "fill mesma_mB bas__mess_type W\n"
          "key TAB\n"
          "click mesma_mB com_save\n"
          "click mesma_mB com_func_1\n"
          "fill mesfi_sB tsel_user_language XYZ\n"
          "click mesfi_sB com_first_page\n"
          "dblclick mesfi_sB grd_stab\n"
          "fill mesma_mB bas__message_text Goodbye\n"
          "click mesma_mB com_save\n"
          "click mesma_mB com_func_1\n"
          "fill mesfi_sB tsel_user_language XYZ\n"
          "click mesfi_sB com_first_page\n"
          "dblclick mesfi_sB grd_stab\n"
          "click mesma_mB com_delete\n"
          "answer yes Delete record?\n"
          "click mesma_mB com_close\n"
          "menu exit_item\n");
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  for (const char* seen : {"window: mesma_mB.Load", "window: mesfi_sB.Load", "Delete record?", "saphen: ended"})
    EXPECT_NE(r.out.find(seen), std::string::npos) << seen << "\n" << r.out;
  for (const char* unseen : {"updated by another user", "Check all fields", "Call to", "failed"})
    EXPECT_EQ(r.out.find(unseen), std::string::npos) << unseen << "\n" << r.out;
}

// Alt+G on the Default Message form opens Guide Me. "L&ocal Language" of
// the form: the base language typed
// in lower case is stored in upper case; blanks are refused first, and a
// second visit cancelled with Esc stores nothing.
TEST_F(SaphenProcessTest, ChangesTheBaseLanguage) {
  const ProcessResult r =
      Run(std::string(kSignIn) +
          "menu langmess_item\n"
          "key ALT+G\n"
          "click guide_form_modal com_close\n"
          "click mesma_mB com_func_2\n"
          "fill melan_ub txtLocLang    \n"
          "click melan_ub cmdOK\n"
          "answer ok Must enter Local Language.\n"
          "fill melan_ub txtLocLang fra\n"
          "click melan_ub cmdOK\n"
          "click mesma_mB com_func_2\n"
          "fill melan_ub txtLocLang deu\n"
          "key ESC\n"
          "click mesma_mB com_close\n"
          "menu exit_item\n");
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  for (const char* seen : {"window: guide_form_modal.Load", "window: melan_ub.Load", "window: melan_ub.Unload",
                           "saphen: ended"})
    EXPECT_NE(r.out.find(seen), std::string::npos) << seen << "\n" << r.out;
  EXPECT_EQ(r.out.find("Call to"), std::string::npos) << r.out;
  saphen_testing::Odbc design(platform::testing::OdbcTestEnv::SqliteConnectionString(design_database));
  ASSERT_TRUE(design.ok());
  EXPECT_EQ(design.Column("SELECT base_language FROM qvd_system_lang"), std::vector<std::string>{"FRA"});
}

// An operator typed in small letters, and with letters beyond ASCII, is
// stored in capitals, so "audop" and "AUDOP" are one operator; the row is
// stamped with today's date, not the epoch.
TEST_F(SaphenProcessTest, AnOperatorIsStoredInCapitalsAndStampedToday) {
  const std::string before = saphen_testing::Today("%Y-%m-%d");
  const ProcessResult r =
      Run(std::string(kSignIn) +
          "menu oper_item\n"
          "fill oprma_mB bas__op_username audop\n"
          "key TAB\n"
          "fill oprma_mB bas__op_name Audit Operator\n"
          "click oprma_mB com_save\n"
          "fill oprma_mB bas__op_username \xC3\xA9mile\n"
          "key TAB\n"
          "fill oprma_mB bas__op_name \xC3\x89mile\n"
          "click oprma_mB com_save\n"
          "click oprma_mB com_close\n"
          "menu exit_item\n");
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_EQ(r.out.find("Call to"), std::string::npos) << r.out;
  saphen_testing::Odbc design(platform::testing::OdbcTestEnv::SqliteConnectionString(design_database));
  ASSERT_TRUE(design.ok());
  EXPECT_EQ(design.Column("SELECT op_username FROM qvd_system_operator WHERE lower(op_username) = 'audop'"),
            std::vector<std::string>{"AUDOP"});
  EXPECT_EQ(design.Column("SELECT op_name FROM qvd_system_operator WHERE op_username = '\xC3\x89MILE'"),
            std::vector<std::string>{"\xC3\x89mile"});
  const std::vector<std::string> stamp =
      design.Column("SELECT latest_update FROM qvd_system_operator WHERE op_username = 'AUDOP'");
  ASSERT_EQ(stamp.size(), 1u);
  const std::string day = stamp[0].substr(0, 10), after = saphen_testing::Today("%Y-%m-%d");
  EXPECT_TRUE(day == before || day == after) << stamp[0];
}

// File, New Dataset: a name that cannot be a folder is refused, then PROJX
// is created beside KIVROD, signed in to and its base language read; a
// second New Dataset is refused while it is open.
TEST_F(SaphenProcessTest, CreatesANewDatasetAndSignsInToIt) {
  const ProcessResult r =
      Run(// The main window's toolbar has the utility's Guide Me.
          "click UTILITY com_guide\n"
          "click guide_form_modal com_close\n"
          "menu new_item\n"
          // Its Guide Me, by the button and by Alt+G.
          "click new_dataset com_guide\n"
          "click guide_form_modal com_close\n"
          "key ALT+G\n"
          "click guide_form_modal com_close\n"
          "fill new_dataset txtDataset ..\\X\n"
          "click new_dataset cmdOK\n"
          "answer ok A dataset name is 1 to 8 letters, digits or '_', beginning with a letter.\n"
          "fill new_dataset txtDataset kivrod\n"
          "click new_dataset cmdOK\n"
          "answer ok Dataset 'KIVROD' already exists.\n"
          "fill new_dataset txtDataset projx\n"
          "click new_dataset cmdOK\n"
          "answer ok Dataset 'PROJX' created.\n"
          "menu open_item\n"
          "click Signin datasource\n"
          "type PROJX\n"
          "click Signin Username\n"
          "type admin\n"
          "click Signin icon_ok\n"
          "answer ok\n"
          // The new dataset's template folder is empty.
          "answer ok Project Template file WOLKPROJ.VBP not found\n"
          "answer yes Do you want to proceed\n"
          "menu new_item\n"
          "answer ok A dataset is currently open.\n"
          "menu langmess_item\n"
          "click mesma_mB com_close\n"
          "menu exit_item\n");
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  for (const char* seen : {"window: new_dataset.Load", "window: mesma_mB.Load", "saphen: ended"})
    EXPECT_NE(r.out.find(seen), std::string::npos) << seen << "\n" << r.out;
  // The guide of the toolbar, then twice that of the New Dataset window (an
  // id without a record would have shown a message that the script does not
  // answer).
  std::size_t guides = 0;
  for (std::size_t at = 0; (at = r.out.find("window: guide_form_modal.Load", at)) != std::string::npos; ++at) ++guides;
  EXPECT_EQ(guides, 3u) << r.out;
  const auto settings = platform::ReadFileBytes(windir->path() / "PRAVIK_31F.INI");
  ASSERT_TRUE(settings.has_value());
  for (const char* line : {"\r\n[PROJX...]\r\n", "\r\nPROJXEnableTp=N\r\nPROJXPROJ1=\r\nPROJXPROJ2=\r\nPROJXPROJ3=\r\n"
                                                 "PROJXPROJ4=\r\nPROJXPROJ5=\r\n[...PROJX]\r\n[...Datasets]"})
    EXPECT_NE(settings->find(line), std::string::npos) << line << "\n" << *settings;
  saphen_testing::Odbc design(platform::testing::OdbcTestEnv::SqliteConnectionString(
      tmp / "demo" / "PROJX" / "DBASE" / "PROJX.MDB"));
  ASSERT_TRUE(design.ok());
  EXPECT_EQ(design.Column("SELECT op_username FROM qvd_system_operator"), std::vector<std::string>{"ADMIN"});
}

// File, New Dataset, when a design table cannot be created: the loader's
// question reaches the person, Yes interrupts the load, and the utility
// tells it in its own words; no dataset is added.
TEST_F(SaphenProcessTest, ANewDatasetWhoseLoadIsInterruptedIsToldAndNotAdded) {
  fs::path structure;
  for (const auto& entry : fs::recursive_directory_iterator(tmp / "demo"))
    if (entry.path().filename() == "NEW_DSET.IMP") structure = entry.path();
  ASSERT_FALSE(structure.empty());
  // A table whose two columns have one name: its CREATE TABLE fails.
  std::ofstream(structure, std::ios::binary | std::ios::trunc)
      << "#|#PRAVIK V3.1#|#DATASET=NEW_DSET#|#FROM DB=PRAVIK, 3.1\r\n"
         "#|#TABLE=qvd_twice#|#SHORTNAME=TWICE#|#DESCR=Broken\r\n"
         "#|#COLUMN=a_col#|#SHORTNAME=#|#DESCR=#|#DATATYPE=CHAR(2)#|#SCALE=0#|#PRIMKEY=1\r\n"
         "#|#COLUMN=a_col#|#SHORTNAME=#|#DESCR=#|#DATATYPE=CHAR(2)#|#SCALE=0#|#PRIMKEY=0\r\n";
  const ProcessResult r = Run(
      "menu new_item\n"
      "fill new_dataset txtDataset projx\n"
      "click new_dataset cmdOK\n"
      "answer yes CREATE TABLE failed for table 'qvd_twice'.\n"
      "answer ok Error during insert of data into the chosen database.\n"
      "click new_dataset cmdQuit\n"
      "menu exit_item\n");
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("saphen: ended"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Do you want to interrupt the requested database update?"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Loading "), std::string::npos) << r.out;
  const auto settings = platform::ReadFileBytes(windir->path() / "PRAVIK_31F.INI");
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(settings->find("[PROJX...]"), std::string::npos) << *settings;
  EXPECT_FALSE(fs::exists(tmp / "demo" / "PROJX"));
}

// The script that `make demo` runs, on a folder with the help files that
// `make demo` puts in its program directory (the sign-in then has nothing
// to warn of).
TEST_F(SaphenProcessTest, RunsTheDemoScript) {
  for (const char* help : {"WOLKHELP.HLP", "FENOLT.HLP"})
    fs::copy_file(saphen_testing::SourceDir() / "design" / "builder" / "app" / "help" / help, tmp / "demo" / "BIN" / help);
  std::ifstream file(Templates().parent_path() / "utility" / "app" / "demo.script", std::ios::binary);
  const std::string script((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(script.empty());
  const ProcessResult r = Run(script);
  EXPECT_EQ(r.rc, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("window: resma_mB.Unload"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("No more records."), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Call to"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("saphen: ended"), std::string::npos) << r.out;
}

TEST_F(SaphenProcessTest, ScriptErrorsAreReported) {
  ProcessResult r = Run("menu open_item\nfly away\n");
  EXPECT_EQ(r.rc, 2);
  EXPECT_NE(r.err.find("line 2: unknown step fly"), std::string::npos) << r.err;
  r = Run("menu no_such_item\n");
  EXPECT_EQ(r.rc, 2) << r.err;
}

}  // namespace
