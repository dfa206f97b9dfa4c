// saphen --gui at work: the utility's own start-up in real windows (the Qt
// view of the form run time) on the demo dataset, walked by a person with
// the mouse and the keyboard: sign-in, the Operator form with a new
// operator saved, Close Dataset, New Dataset and Exit; the system-table
// windows with their find windows, Local Language and Guide Me; the
// database-object windows (Generate SQL Script, Create Database Objects,
// Copy Design DB); and an import whose tables break the dictionary's name
// rules. Each window is checked by the Qt view's layout check as it is
// acted on (a screenshot of each in the build tree); then the design
// database, the settings file and the files the walk made hold what it
// left. On a display of its own under Xvfb where it is installed, else
// offscreen.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "design/builder/app/tests/person.h"
#include "design/builder/appservices/tests/fixture.h"
#include "design/builder/find/tests/find_window_layout.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "design/dbaccess/tests/db_fixture.h"
#include "design/utility/app/in_windows.h"
#include "design/utility/app/tests/odbc_probe.h"
#include "design/utility/app/tests/saphen_steps.h"
#include "platform/forms/form.h"
#include "design/utility/shell/design_db_load.h"
#include "platform/appframe/qt/tests/on_display.h"
#include "platform/appframe/script.h"
#include "platform/base/text.h"
#include "platform/forms/qt/renderer.h"

namespace {

namespace fs = std::filesystem;
namespace fqt = platform::forms::qt;

// Controls of the utility's windows that their definitions lay over each
// other on purpose, and those of the find windows' template.
std::vector<fqt::StackedOnPurpose> Stacked() {
  std::vector<fqt::StackedOnPurpose> v = {
      {"UTILITY", "percent_ind", "status_bar_info", "the progress gauge is shown over the status text while work goes on"},
  };
  v.insert(v.end(), find::testing::kFindWindowStacked.begin(), find::testing::kFindWindowStacked.end());
  return v;
}

// The windows that centre themselves on the screen as they load.
const std::set<std::string> kCentred = {
    "Signin",                                         // Open Dataset
    "oprma_mB", "resma_mB", "mesma_mB",               // the system-table windows
    "oprfi_sB", "resfi_sB", "mesfi_sB",               // their find windows
    "melan_ub",                                       // Local Language
    "cre_sql_script", "create_db", "copy_des_db",     // the database-object windows
    "impse_bB", "imper_uB", "imper_mB",               // the import's selection, status and conflicts
    "guide_form_modal",                               // Guide Me
    "odbc_login",                                     // Connect to Data Source, at each prompt
};

class SaphenInWindows : public appservices::testing::BuilderTest {
 protected:
  // saphen --gui on the loaded demo folder with `script` walked by a
  // person; each window is looked at before a step acts on it. The run's
  // journal is kept in `journal`.
  void Walk(const std::string& script, appframe::qt::testing::Looker& looker) {
    builder_app::testing::Person person;
    AddSteps(person, script, looker);
    Walk(person, looker);
  }
  // The steps of `script` after those `person` has.
  static void AddSteps(builder_app::testing::Person& person, const std::string& script,
                       appframe::qt::testing::Looker& looker) {
    std::istringstream in(script);
    std::vector<appframe::ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(appframe::ParseScript(in, steps, error)) << error;
    builder_app::testing::DoScript(
        person, steps,
        [&looker](const appframe::ScriptStep& s) {
          looker.ReadHelpOf(s);
          looker.Look(s.at.form.empty() ? "UTILITY" : s.at.form);
          // A picture of each box answered.
          if (QWidget* box = s.verb == "answer" ? builder_app::testing::TopModalOrPopup() : nullptr)
            builder_app::testing::SaveScreenshot(box->window(), "saphen-box-" + std::to_string(s.line));
        },
        "UTILITY");
  }
  // saphen --gui walked by `person` with the steps it was given.
  void Walk(builder_app::testing::Person& person, appframe::qt::testing::Looker& looker) {
    person.Begin();
    EXPECT_EQ(utility::RunInWindows((tmp / "journal.txt").string()), 0);
    journal = platform::ReadFileBytes(tmp / "journal.txt").value_or("");
    EXPECT_EQ(person.failure(), "") << journal;
    EXPECT_TRUE(person.done());
    EXPECT_EQ(looker.faults(), std::vector<std::string>{});
  }

  static fqt::LayoutRules Rules() {
    fqt::LayoutRules rules;
    rules.stacked = Stacked();
    rules.centred = kCentred;
    return rules;
  }

  // How often the journal tells that `form` was loaded.
  int Loads(const std::string& form) const {
    int n = 0;
    const std::string line = "event: " + form + ".Load\n";
    for (auto at = journal.find(line); at != std::string::npos; at = journal.find(line, at + 1)) ++n;
    return n;
  }

  fs::path design_database;
  std::string journal;
};

TEST_F(SaphenInWindows, SignInAnOperatorAndANewDatasetByMouseAndKeyboard) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(300))) return;
  fqt::EnsureApplication(true);
  design_database = saphen_testing::MakeLoadedDemo(tmp / "demo");

  // The sign-in as a person does it at the keyboard: the dataset typed, Tab
  // past Find to the user name, Enter for OK.
  appframe::qt::testing::Looker looker("saphen", Rules());
  builder_app::testing::Person person;
  AddSteps(person,
           "click UTILITY com_guide\n"
           "click guide_form_modal com_close\n"
           "menu open_item\n"
           "click Signin datasource\n",
           looker);
  // The utility's sign-in window under its own title.
  std::string signin_title;
  person.Then("the sign-in's title", [&signin_title] {
    for (platform::forms::Form* f : platform::forms::Forms())
      if (f->name() == "Signin") signin_title = f->Caption;
  });
  AddSteps(person,
       "type KIVROD\n"
       "key TAB\n"
       "key TAB\n"
       "type admin\n"
       "key ENTER\n"
       "answer ok\n"
       "answer yes Do you want to proceed\n"
       "menu oper_item\n"
       "click oprma_mB bas__op_username\n"
       "type audop\n"
       "key TAB\n"
       "click oprma_mB bas__op_name\n"
       "type Audit Operator\n"
       "click oprma_mB com_save\n"
       "click oprma_mB com_close\n"
       "menu close_item\n"
       "menu new_item\n"
       "click new_dataset txtDataset\n"
       "type projx\n"
       "click new_dataset cmdOK\n"
       "answer ok Dataset 'PROJX' created.\n"
       "menu exit_item\n",
       looker);
  Walk(person, looker);
  EXPECT_EQ(signin_title, "Open Dataset");
  looker.ExpectSeen({"UTILITY", "guide_form_modal", "Signin", "oprma_mB", "new_dataset"});
  EXPECT_EQ(Loads("guide_form_modal"), 1) << journal;

  saphen_testing::Odbc design(platform::testing::OdbcTestEnv::SqliteConnectionString(design_database));
  ASSERT_TRUE(design.ok());
  EXPECT_EQ(design.Column("SELECT op_name FROM qvd_system_operator WHERE op_username = 'AUDOP'"),
            std::vector<std::string>{"Audit Operator"});
  const auto settings = platform::ReadFileBytes(windir->path() / "PRAVIK_31F.INI");
  ASSERT_TRUE(settings.has_value());
  EXPECT_NE(settings->find("\r\n[PROJX...]\r\n"), std::string::npos) << *settings;
  EXPECT_TRUE(fs::is_regular_file(tmp / "demo" / "PROJX" / "DBASE" / "PROJX.MDB"));
}

// The three system-table windows from the Dataset menu, each with its find
// window from the "..." button of its key: a reserved word found there is
// deleted; the base language changed in Local Language; Guide Me by Alt+G.
TEST_F(SaphenInWindows, TheSystemTableWindowsWithTheirFindWindows) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(300))) return;
  fqt::EnsureApplication(true);
  design_database = saphen_testing::MakeLoadedDemo(tmp / "demo");

  appframe::qt::testing::Looker looker("saphen", Rules());
  Walk(std::string(saphen_testing::kSignIn) +
           "menu reswords_item\n"
           "click resma_mB com_func_1\n"
           "fill resfi_sB tsel_reserved_word sel\n"
           "click resfi_sB com_first_page\n"
           "dblchoose resfi_sB grd_stab SELECT\n"
           "click resma_mB com_delete\n"
           "answer yes Delete record?\n"
           "click resma_mB com_close\n"
           "menu oper_item\n"
           "click oprma_mB com_func_1\n"
           "click oprfi_sB com_skip_value\n"
           "click oprma_mB com_close\n"
           "menu langmess_item\n"
           "click mesma_mB com_func_1\n"
           "click mesfi_sB com_first_page\n"
           "click mesfi_sB com_skip_value\n"
           "click mesma_mB com_func_2\n"
           "fill melan_ub txtLocLang fra\n"
           "click melan_ub cmdOK\n"
           // The find button left the focus on the empty identity, which
           // refuses to be left so.
           "click mesma_mB bas__mess_nr\n"
           "answer ok Valid input S_TAB, M_TAB, CMES1.\n"
           "key ALT+G\n"
           "click guide_form_modal com_close\n"
           "click mesma_mB com_close\n"
           "menu exit_item\n",
       looker);
  looker.ExpectSeen({"resma_mB", "resfi_sB", "oprma_mB", "oprfi_sB", "mesma_mB", "mesfi_sB", "melan_ub",
                     "guide_form_modal"});
  EXPECT_EQ(Loads("guide_form_modal"), 1) << journal;

  saphen_testing::Odbc design(platform::testing::OdbcTestEnv::SqliteConnectionString(design_database));
  ASSERT_TRUE(design.ok());
  EXPECT_EQ(design.Column("SELECT reserved_word FROM qvd_system_res_words WHERE reserved_word = 'SELECT'"),
            std::vector<std::string>{});
  EXPECT_FALSE(design.Column("SELECT reserved_word FROM qvd_system_res_words").empty());
  EXPECT_EQ(design.Column("SELECT base_language FROM qvd_system_lang"), std::vector<std::string>{"FRA"});
}

// The Find Default Message window's list of messages as a person scrolls
// it: its title row stays at the top while the rows scroll up under it, and
// Next Page shows the first row of the new page (51) first below the titles.
TEST_F(SaphenInWindows, TheFindWindowKeepsItsTitleRowAndNextPageShowsTheNewRowsFirst) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(300))) return;
  fqt::EnsureApplication(true);
  design_database = saphen_testing::MakeLoadedDemo(tmp / "demo");
  auto grid = [] { return qobject_cast<QTableWidget*>(builder_app::testing::WidgetOf("mesfi_sB", "grd_stab")); };
  // The top of the list inside its frame, as high as a row.
  auto top_band = [](QTableWidget* t) {
    const int frame = t->frameWidth();
    return t->grab(QRect(frame, frame, t->viewport()->width(), t->rowHeight(t->rowCount() - 1))).toImage();
  };
  // The row number of the row shown first in the rows' part of the list.
  auto first_shown = [](QTableWidget* t) {
    QTableWidgetItem* item = t->item(t->rowAt(1), 0);
    return item ? item->text().toStdString() : std::string("<none>");
  };
  appframe::qt::testing::Looker looker("saphen-find-grid", Rules());
  builder_app::testing::Person person;
  AddSteps(person, std::string(saphen_testing::kSignIn) + "menu langmess_item\nclick mesma_mB com_func_1\n", looker);
  QImage titles;
  std::vector<std::string> seen;
  person.When("the first page of messages", [&] {
    QTableWidget* t = grid();
    return t && t->isVisible() && t->rowCount() == 51 && t->item(50, 0) && t->item(50, 0)->text() == "50";
  }, [&] {
    QTableWidget* t = grid();
    titles = top_band(t);
    seen.push_back(first_shown(t));
    t->verticalScrollBar()->setValue(t->verticalScrollBar()->value() + 20);  // the person's scroll bar
  });
  person.When("the list scrolled down", [&] { return grid() && first_shown(grid()) != seen.front(); }, [&] {
    QTableWidget* t = grid();
    if (top_band(t) != titles) person.Fail("the title row scrolled away with the rows");
    seen.push_back(first_shown(t));
  }, std::chrono::seconds(10));
  AddSteps(person, "click mesfi_sB com_next_page\n", looker);
  person.When("the second page of messages", [&] { return grid() && grid()->rowCount() == 101; }, [&] {
    QTableWidget* t = grid();
    if (top_band(t) != titles) person.Fail("the title row is not at the top after Next Page");
    seen.push_back(first_shown(t));
  });
  AddSteps(person,
           "click mesfi_sB com_skip_value\n"
           "click mesma_mB bas__mess_nr\n"
           "answer ok Valid input S_TAB, M_TAB, CMES1.\n"
           "click mesma_mB com_close\n"
           "menu exit_item\n",
           looker);
  Walk(person, looker);
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "21", "51"}));
}

// The main window's status panel shows the status text of the system table
// window open over it, and a text another window wrote there is replaced
// as soon as the pointer comes back over the window or its frames.
TEST_F(SaphenInWindows, TheStatusPanelShowsTheSystemTableWindowsText) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(300))) return;
  fqt::EnsureApplication(true);
  design_database = saphen_testing::MakeLoadedDemo(tmp / "demo");
  constexpr const char* kKeyText =
      "  Enter a Id or browse with First/Prev/Next/Last, then press TAB to edit the record";
  auto panel = [] {
    auto* p = qobject_cast<QLabel*>(builder_app::testing::WidgetOf("UTILITY", "status_bar_info"));
    return p ? p->text().toStdString() : std::string("<no panel>");
  };
  appframe::qt::testing::Looker looker("saphen-status", Rules());
  builder_app::testing::Person person;
  std::vector<std::string> seen;
  AddSteps(person, std::string(saphen_testing::kSignIn) + "menu oper_item\n", looker);
  person.When("Operator Maintenance with its text in the panel",
              [&] { return builder_app::testing::WindowOf("oprma_mB") != nullptr && panel() == kKeyText; },
              [&] { seen.push_back(panel()); }, std::chrono::seconds(20));
  // Another window's text, then the pointer over each place in turn.
  for (const char* place : {"client", "key_frame", "attr_frame"}) {
    person.Then(std::string("another text, then the pointer over ") + place, [&, place] {
      design::SetStatusBarInfo("Completed");
      QWidget* w = std::string(place) == "client"
                       ? builder_app::testing::WindowOf("oprma_mB")->findChild<QWidget*>("oprma_mB.client")
                       : builder_app::testing::WidgetOf("oprma_mB", place);
      if (!w) return person.Fail(std::string("no ") + place);
      builder_app::testing::MoveTo(w, QPoint(4, w->height() - 4));
    });
    person.When(std::string("the text back after the pointer over ") + place,
                [&] { return panel() == kKeyText; }, [&] { seen.push_back(panel()); }, std::chrono::seconds(10));
  }
  AddSteps(person, "click oprma_mB com_close\nmenu exit_item\n", looker);
  Walk(person, looker);
  EXPECT_EQ(seen, std::vector<std::string>(4, kKeyText));
}

// Local Language on a design database without the system row: OK stores
// nothing, and a message says that the save failed.
TEST_F(SaphenInWindows, LocalLanguageWithoutTheSystemRowSaysTheSaveFailed) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(300))) return;
  fqt::EnsureApplication(true);
  design_database = saphen_testing::MakeLoadedDemo(tmp / "demo");
  {
    saphen_testing::Odbc design(platform::testing::OdbcTestEnv::SqliteConnectionString(design_database));
    ASSERT_TRUE(design.ok());
    ASSERT_TRUE(design.Exec("DELETE FROM qvd_system_lang"));
  }
  appframe::qt::testing::Looker looker("saphen-nolang", Rules());
  Walk(std::string(saphen_testing::kSignIn) +
           "menu langmess_item\n"
           "click mesma_mB com_func_2\n"
           "fill melan_ub txtLocLang fra\n"
           "click melan_ub cmdOK\n"
           "answer ok Call to SaveRecord failed\n"
           "click mesma_mB com_close\n"
           "menu exit_item\n",
       looker);
  looker.ExpectSeen({"mesma_mB", "melan_ub"});
  EXPECT_NE(journal.find("The design database has no row of qvd_system_lang for the base language."),
            std::string::npos)
      << journal;
  saphen_testing::Odbc design(platform::testing::OdbcTestEnv::SqliteConnectionString(design_database));
  ASSERT_TRUE(design.ok());
  EXPECT_EQ(design.Column("SELECT base_language FROM qvd_system_lang"), std::vector<std::string>{});
}

// The database-object windows on the demo dictionary with a view added:
// Generate SQL Script writes the script file for Oracle, Create Database
// Objects makes the demo tables and the view in an empty SQLite file
// (Guide Me from its panel on the way), and, with the dataset closed, Copy
// Design DB copies the design database into another empty file.
TEST_F(SaphenInWindows, TheDatabaseObjectWindows) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(300))) return;
  fqt::EnsureApplication(true);
  design_database = saphen_testing::MakeLoadedDemo(tmp / "demo");
  {
    saphen_testing::Odbc design(platform::testing::OdbcTestEnv::SqliteConnectionString(design_database));
    ASSERT_TRUE(design.ok());
    for (const char* sql : saphen_testing::kCustomerListView) ASSERT_TRUE(design.Exec(sql)) << sql;
  }
  setenv("TEMP", tmp.path().c_str(), 1);
  const fs::path target = tmp / "target.db", copy = tmp / "copy.db";
  // The target of Create Database Objects is a new database file, made
  // where the person asks for it; the copy goes into an empty one.
  ASSERT_EQ(design::CreateDesignDatabaseFile(copy), "");
  auto login = [](const fs::path& source) {
    return "fill odbc_login txt_dsn " + source.string() + "\nfill odbc_login txt_uid admin\nclick odbc_login com_ok\n";
  };

  appframe::qt::testing::Looker looker("saphen", Rules());
  Walk(std::string(saphen_testing::kSignIn) +
           "menu dbscript_item\n"
           "key F1\n"
           "click cre_sql_script com_helpF1\n"
           "fill cre_sql_script filename " + (tmp / "SCRIPT").string() + "\n"
           "click cre_sql_script opt_ora\n"
           "click cre_sql_script com_from_db\n"
           "answer ok Generate SQL Script File request completed.\n"
           "click cre_sql_script com_cancel\n"
           "menu createdb_item\n"
           "answer yes Your current dataset is 'KIVROD'\n"
           "click create_db com_guide\n"
           "click guide_form_modal com_close\n"
           "click create_db com_to_db\n" + login(target) +
           "answer yes The database file " + target.string() + " does not exist.\n"
           "answer ok Create Database Objects request completed.\n"
           "click create_db com_cancel\n"
           "menu close_item\n"
           "menu copydesign_item\n"
           "fill copy_des_db filename " + (tmp / "COPDESDB").string() + "\n"
           "click copy_des_db com_from_db\n" + login(design_database) +
           "answer yes Proceed with 'Store Data into Database'?\n" + login(copy) +
           "click copy_des_db com_cancel\n"
           "menu exit_item\n",
       looker);
  unsetenv("TEMP");
  looker.ExpectSeen({"cre_sql_script", "create_db", "odbc_login", "copy_des_db", "guide_form_modal"});
  // In Generate SQL Script, F1 in a field opens the help file's index, its
  // Help button the window's topic.
  ASSERT_EQ(looker.help_read().size(), 2u);
  EXPECT_EQ(looker.help_read()[0].rfind("Index - WOLKHELP.HLP: Contents\nSigning In\n", 0), 0u)
      << looker.help_read()[0];
  EXPECT_EQ(looker.help_read()[1].rfind("Generate SQL Script: Writes the SQL statements", 0), 0u)
      << looker.help_read()[1];
  // Asked for the target, the login window offered no data source: not the
  // open design database.
  EXPECT_EQ(looker.first_texts().count("odbc_login.txt_dsn") ? looker.first_texts().at("odbc_login.txt_dsn") : "?", "");
  // The design database is a file, reached without a data source name: its
  // description has an empty source, the DBMS, and the file as the database.
  for (const char* panel : {"cre_sql_script.pan_from_db", "create_db.pan_from_db"})
    EXPECT_EQ(looker.labels().count(panel) ? looker.labels().at(panel) : "", ", SQLite, " + design_database.string())
        << panel;
  EXPECT_EQ(Loads("guide_form_modal"), 1) << journal;
  EXPECT_EQ(journal.find("Error"), std::string::npos) << journal;

  // The script is the demo dictionary's for Oracle, below its header of
  // nine lines.
  auto lines = [](std::string text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      out.push_back(line);
    }
    return out;
  };
  const std::vector<std::string> script = lines(platform::ReadFileBytes(tmp / "SCRIPT.SQL").value_or(""));
  ASSERT_GT(script.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(script.begin() + 9, script.end()),
            lines(platform::ReadFileBytes(saphen_testing::SourceDir() / "design" / "utility" / "dbobjects" / "tests" /
                                          "golden" / "kivrod_oracle.sql")
                      .value_or("")));
  saphen_testing::Odbc made(platform::testing::OdbcTestEnv::SqliteConnectionString(target));
  ASSERT_TRUE(made.ok());
  std::set<std::string> tables;
  for (const auto& t : made.Tables("TABLE")) tables.insert(platform::ToLowerAscii(t));
  for (const char* t : {"company", "customer", "reservation", "site", "veh_type", "vehicle"})
    EXPECT_TRUE(tables.count(t)) << t;
  std::set<std::string> views;
  for (const auto& v : made.Tables("VIEW")) views.insert(platform::ToLowerAscii(v));
  EXPECT_TRUE(views.count("cust_list"));
  saphen_testing::Odbc copied(platform::testing::OdbcTestEnv::SqliteConnectionString(copy));
  ASSERT_TRUE(copied.ok());
  EXPECT_EQ(copied.Column("SELECT op_username FROM qvd_system_operator"), std::vector<std::string>{"ADMIN"});
  EXPECT_EQ(copied.Column("SELECT description FROM qvd_libdef_relations WHERE table_name = 'CUSTOMER'"),
            std::vector<std::string>{"Customers"});
}

// Import DB Tables from a second database whose tables break the
// dictionary's name rules: the selection window, the status window with
// its conflicts, and the conflict editor in which the person settles them.
TEST_F(SaphenInWindows, AnImportWithItsConflicts) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(300))) return;
  fqt::EnsureApplication(true);
  design_database = saphen_testing::MakeLoadedDemo(tmp / "demo");
  setenv("TEMP", tmp.path().c_str(), 1);
  const fs::path source = tmp / "source.db";
  ASSERT_EQ(design::CreateDesignDatabaseFile(source), "");
  {
    saphen_testing::Odbc src(platform::testing::OdbcTestEnv::SqliteConnectionString(source));
    ASSERT_TRUE(src.ok());
    for (const char* sql : {"CREATE TABLE customer (id CHAR(10) PRIMARY KEY, cu_note CHAR(20))",
                            "INSERT INTO customer VALUES ('X1', 'imported')",
                            "CREATE TABLE fresh (fresh_id INTEGER PRIMARY KEY, note CHAR(10))"})
      ASSERT_TRUE(src.Exec(sql)) << sql;
  }

  appframe::qt::testing::Looker looker("saphen", Rules());
  Walk(std::string(saphen_testing::kSignIn) +
           saphen_testing::ImportEveryTable(source.string(), "admin") +
           // CUSTOMER is in the dictionary already: settled by new names.
           "choose imper_uB lbxImpTables > customer\n"
           "click imper_uB comModify\n"
           "fill imper_mB txtTableShort CUST_IMP\n"
           "fill imper_mB txtTableLong customer_imp\n"
           "click imper_mB com_ok\n"
           "click imper_uB com_ok\n"
           "answer ok Import request completed.\n"
           "click import_tables com_cancel\n"
           "menu exit_item\n",
       looker);
  unsetenv("TEMP");
  looker.ExpectSeen({"import_tables", "odbc_login", "impse_bB", "imper_uB", "imper_mB"});

  saphen_testing::Odbc design(platform::testing::OdbcTestEnv::SqliteConnectionString(design_database));
  ASSERT_TRUE(design.ok());
  EXPECT_EQ(design.AllRows("SELECT table_name, table_name_long FROM qvd_libdef_relations WHERE table_name = 'CUST_IMP'"),
            std::vector<std::string>{"CUST_IMP|customer_imp|"});
  EXPECT_EQ(design.Column("SELECT table_name FROM qvd_libdef_relations WHERE table_name = 'FRESH'"),
            std::vector<std::string>{"FRESH"});
  EXPECT_EQ(design.AllRows("SELECT * FROM customer_imp"), std::vector<std::string>{"X1|imported|"});
  EXPECT_EQ(design.Column("SELECT COUNT(*) FROM customer"), std::vector<std::string>{"4"});
}

}  // namespace
