// The import's forms at the user's hand: the field help each grid of the
// table selection sets when it takes the focus, and the conflict editor's
// Guide Me, which does not check the field it takes the focus from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/session.h"
#include "design/dbaccess/login_form.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/structure_file.h"
#include "design/utility/dbobjects/copy_db.h"
#include "design/utility/dbobjects/create_db.h"
#include "design/utility/dbobjects/import_forms.h"
#include "design/utility/dbobjects/import_lists.h"
#include "design/utility/dbobjects/script_form.h"
#include "platform/forms/runtime.h"
#include "platform/forms/user.h"
#include "platform/testing/testing.h"

namespace {

namespace forms = platform::forms;

struct FieldHelp {
  std::string field, check, line1, line2, line3, line4, line5, line6, line7, label;
  const forms::Control* focus;
  bool operator==(const FieldHelp&) const = default;
};

FieldHelp Current() {
  using namespace appservices;
  return {gVsCurrField, gVsFieldCheck, gVsHelpText1, gVsHelpText2, gVsHelpText3, gVsHelpText4, gVsHelpText5,
          gVsHelpText6, gVsHelpText7, gVsHelpLabel, gVoFocusField};
}

TEST(ImportSelection, EachGridSetsItsFieldHelpWhenItTakesTheFocus) {
  forms::ResetRuntime();
  design::gVtImpTables.assign(1, design::CatalogRow{});
  for (const char* t : {"alpha", "beta"}) {
    design::CatalogRow row;
    row[1] = t;
    design::gVtImpTables.push_back(row);
  }
  appservices::gVsHelpText2 = appservices::gVsHelpText7 = "left over";
  dbobjects::ImpseBB select;
  const FieldHelp avail{"impse_bf_grd_avail",
                        "N",
                        "Available tables in database.",
                        "",
                        "Click a row to select a table.",
                        "",
                        "Doubleclick to move the table to the included list.",
                        "",
                        "",
                        "List of Available Tables",
                        &select.grd_avail};
  const FieldHelp incl{"impse_bf_grd_incl",
                       "N",
                       "Tables selected for import.",
                       "",
                       "Click a row to select a table.",
                       "",
                       "Doubleclick to move the table to the available tables list.",
                       "",
                       "",
                       "List of Included Tables",
                       &select.grd_incl};
  forms::ScriptedUser user{forms::kManualClock};
  user.Click(select.grd_incl)
      .Check([&] { EXPECT_EQ(Current(), incl); })
      .Click(select.grd_avail)
      .Check([&] { EXPECT_EQ(Current(), avail); })
      .Click(select.com_cancel);
  user.Run([&] { select.Show(forms::vbModal); });
  design::gVtImpTables.assign(1, design::CatalogRow{});
}

// At load the table selection forgets the form that opened the last window
// beside one of its fields.
TEST(ImportSelection, ForgetsTheOpenerFormAtLoad) {
  forms::ResetRuntime();
  design::gVtImpTables.assign(1, design::CatalogRow{});
  forms::Form opener("opener");
  appservices::gVoOpenerForm = &opener;
  dbobjects::ImpseBB select;
  forms::ScriptedUser user{forms::kManualClock};
  user.Check([] { EXPECT_EQ(appservices::gVoOpenerForm, nullptr); }).Click(select.com_cancel);
  user.Run([&] { select.Show(forms::vbModal); });
  appservices::gVoOpenerForm = nullptr;
}

// The selection's move procedure copies the chosen rows, in order, into an
// empty grid's first row or onto the end of a filled one; the source keeps
// them.
TEST(ImportSelection, MoveGridRowsCopiesTheRowsToTheEnd) {
  forms::ResetRuntime();
  forms::Form host("host");
  forms::Grid source{&host, "source"}, target{&host, "target"};
  source.SetCols(1);
  source.SetRows(4);
  for (int r = 1; r <= 3; ++r) source.SetTextMatrix(r, 0, "T" + std::to_string(r));
  target.SetCols(1);
  target.SetRows(2);
  const struct {
    int first, last;
    std::vector<std::string> rows;
  } cases[] = {{2, 3, {"T2", "T3"}}, {1, 1, {"T2", "T3", "T1"}}};
  for (const auto& c : cases) {
    dbobjects::glo_moveGridRows(source, target, c.first, c.last);
    ASSERT_EQ(target.Rows() - 1, static_cast<int>(c.rows.size()));
    for (std::size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(target.TextMatrix(static_cast<int>(i) + 1, 0), c.rows[i]) << i;
    EXPECT_EQ(source.Rows(), 4);
  }
}

// The Guide Me window takes the focus from an empty short name box, by
// Alt+G and by a press on Guide Me: the box is not checked (no "There must
// be a Short Name" box), and the check is on again afterwards.
TEST(ImportConflicts, GuideMeDoesNotCheckTheFieldItTakesTheFocusFrom) {
  forms::ResetRuntime();
  design::gVtImpColumns.assign(1, design::CatalogRow{});
  dbobjects::gVtImpEditTable = design::CatalogRow{};
  dbobjects::gVtImpEditTable[1] = "orders";
  dbobjects::gVtImpEditTable[4] = "0";
  forms::Form guide("guide_form_modal");
  std::vector<std::string> shown;
  std::vector<std::string> skip_while_shown;
  const auto before = appservices::gShowGuideModal;
  appservices::gShowGuideModal = [&](const std::string& id) {
    shown.push_back(id);
    skip_while_shown.push_back(appservices::gVsSkipFieldCheck);
    guide.Show(forms::vbModal);
  };
  dbobjects::ImperMB editor;
  forms::ScriptedUser user{forms::kManualClock};
  user.Click(editor.txtTableShort)
      .Do("empty", [&] { editor.txtTableShort.SetText(""); })
      .Key('G', forms::vbAltMask)
      .Do("close guide", [&] { guide.Unload(); })
      .Check([&] { EXPECT_EQ(appservices::gVsSkipFieldCheck, "N"); })
      .MouseDown(editor.com_guide, forms::vbLeftButton, 0, 0)
      .Do("close guide", [&] { guide.Unload(); })
      .Check([&] { EXPECT_EQ(appservices::gVsSkipFieldCheck, "N"); })
      .Do("close", [&] { editor.Unload(); });
  user.Run([&] { editor.Show(forms::vbModal); });
  appservices::gShowGuideModal = before;
  EXPECT_EQ(shown, (std::vector<std::string>{"IMPORT_CONFLICT", "IMPORT_CONFLICT"}));
  EXPECT_EQ(skip_while_shown, (std::vector<std::string>{"Y", "Y"}));
}

// Leaving the column's short name box empty while no column is chosen is
// no refusal: the names are checked, and what stands against them shown.
TEST(ImportConflicts, AnEmptyColumnShortNameWithNoColumnChosenIsChecked) {
  forms::ResetRuntime();
  design::gVtImpColumns.assign(1, design::CatalogRow{});
  design::CatalogRow column;
  column[1] = "orders";
  column[2] = "order_id";
  column[5] = "0";
  design::gVtImpColumns.push_back(column);
  dbobjects::gVtImpEditTable = design::CatalogRow{};
  dbobjects::gVtImpEditTable[1] = "orders";
  dbobjects::gVtImpEditTable[4] = "0";
  dbobjects::gVtImpEditTable[5] = "1";
  dbobjects::ImperMB editor;
  forms::ScriptedUser user{forms::kManualClock};
  // The table's short name, which has the focus at first, is not checked
  // on the way (that asks the design database).
  user.Do("skip the table's check", [] { appservices::gVsSkipFieldCheck = "Y"; })
      .Click(editor.txtColumnShort)
      .Click(editor.txtColumnLong)
      .Check([&] {
        EXPECT_EQ(editor.lbxImpCols.ListIndex(), -1);
        EXPECT_EQ(editor.panColumnInfo.Caption, "There are no known import conflicts for the Column.");
      })
      .Do("close", [&] { editor.Unload(); });
  user.Run([&] { editor.Show(forms::vbModal); });
  design::gVtImpColumns.assign(1, design::CatalogRow{});
}

// The conflict editor's two frames, of the table and of its columns, carry
// no caption.
TEST(ImportConflicts, TheTableAndColumnFramesHaveNoCaption) {
  forms::ResetRuntime();
  dbobjects::ImperMB editor;
  EXPECT_EQ(editor.frmTable.Caption, "");
  EXPECT_EQ(editor.frmColumns.Caption, "");
  EXPECT_EQ(editor.lblTableShort.container(), &editor.frmTable);
}

// The description of a run, in Import DB Tables and in Copy Design DB, is a
// text of many lines without a border.
TEST(RunDescriptions, AreBoxesWithoutABorder) {
  forms::ResetRuntime();
  dbobjects::ImportTables import_window;
  dbobjects::CopyDesDb copy_window;
  dbobjects::CreateDb create_window;
  for (const forms::TextBox* box : {&import_window.t_descr, &copy_window.t_descr, &create_window.t_descr}) {
    EXPECT_TRUE(box->MultiLine) << box->form().name();
    EXPECT_EQ(box->BorderStyle, 0) << box->form().name();
    EXPECT_EQ(box->BackColor, forms::vbButtonFace) << box->form().name();
  }
  // Generate SQL Script's file name box lies without a border in its panel.
  dbobjects::CreSqlScript script_window;
  EXPECT_EQ(script_window.filename.BorderStyle, 0);
  EXPECT_EQ(script_window.filename.container(), &script_window.pan_filename);
}

// A database-object window is the utility's dialog form while it is loaded,
// and the owner of the connect prompt it asks for; at its unload neither.
TEST(DialogForms, OwnTheConnectPromptWhileLoaded) {
  forms::ResetRuntime();
  forms::Form earlier("earlier");
  design::gVoPromptParent = &earlier;
  dbobjects::CopyDesDb copy_window;
  dbobjects::ImportTables import_window;
  for (forms::Form* form : std::initializer_list<forms::Form*>{&copy_window, &import_window}) {
    SCOPED_TRACE(form->name());
    forms::ScriptedUser user{forms::kManualClock};
    user.Check([&] {
      EXPECT_EQ(dbobjects::gVoDialogForm, form);
      EXPECT_EQ(design::gVoPromptParent, form);
    });
    user.Run([&] { form->Show(); });
    form->Unload();
    EXPECT_EQ(dbobjects::gVoDialogForm, nullptr);
    EXPECT_EQ(design::gVoPromptParent, &earlier);
  }
  design::gVoPromptParent = nullptr;
}

// The steps that press `button` and sign in to the database file `file` as
// admin in the connect prompt that it asks for.
forms::ScriptedUser& SignInThrough(forms::ScriptedUser& person, forms::Control& button, const std::string& file) {
  design::OdbcLoginForm& login = design::LoginForm();
  return person.Click(button).Type(file).Click(login.txt_uid).Type("admin").Click(login.com_ok);
}

// Create Database Objects draws its window with "Extracting info from the
// 'from' database..." before the script is made, so that the text is seen
// while the window waits for the run.
TEST(CreateDbRun, TheWindowIsDrawnWithItsTextBeforeTheScriptIsMade) {
  platform::testing::OdbcTestEnv env;
  platform::testing::TempDir dir;
  forms::ResetRuntime();
  design::SetLoginPrompt(nullptr);
  const std::string design_file = (dir.path() / "design.db").string(), target = (dir.path() / "target.db").string();
  ASSERT_EQ(design::CreateDesignDatabaseFile(design_file), "");
  ASSERT_EQ(design::CreateDesignDatabaseFile(target), "");
  const std::string middleware = appservices::gVsMiddleware;
  appservices::gVsMiddleware = "ODBC";
  setenv("TEMP", dir.path().c_str(), 1);
  design::gVsDataset = "X";
  design::gVsDataSource = design_file;
  std::string user = "admin", password;
  design::gVsDbUser = user;
  design::gVsDbPassword.clear();
  ASSERT_EQ(appservices::WOLK_SrvLogin("", user, password), 0) << design::ODBC_getErrorText();
  // A dictionary without tables and views.
  {
    design::StatementDescriptor d;
    design::ResultArray r;
    std::string sql = "CREATE TABLE qvd_libdef_relations (table_name VARCHAR(20), table_type VARCHAR(1), "
                      "table_name_long VARCHAR(31))";
    ASSERT_EQ(design::ODBC_execSQL(d, sql, r), 0) << design::ODBC_getErrorText();
    ASSERT_EQ(design::ODBC_commit(), 0);
  }

  dbobjects::CreateDb create;
  // The text of the window at each drawing of it.
  struct DrawingUser : forms::ScriptedUser {
    explicit DrawingUser(const forms::TextBox& text) : ScriptedUser(forms::kManualClock), text(text) {}
    void DrawFormNow(const forms::Form& form) override {
      if (form.name() == "create_db") drawn.push_back(text.Text());
    }
    const forms::TextBox& text;
    std::vector<std::string> drawn;
  } person(create.t_descr);
  SignInThrough(person, create.com_to_db, target)
      .Answer(forms::vbOK, "Create Database Objects request completed.")
      .Click(create.com_cancel);
  person.Run([&] { create.Show(forms::vbModal); });
  unsetenv("TEMP");
  appservices::WOLK_SrvLogout();
  appservices::gVsMiddleware = middleware;
  design::gVsDataset.clear();
  EXPECT_NE(std::find(person.drawn.begin(), person.drawn.end(), "Extracting info from the 'from' database..."),
            person.drawn.end())
      << ::testing::PrintToString(person.drawn);
}

// At load the form names its work file IMPTABLES in the work directory,
// without the extension, under the name the table-structure routines read.
TEST(ImportRun, TheWorkFileIsImpTablesInTheWorkDirectory) {
  platform::testing::OdbcTestEnv env;
  platform::testing::TempDir dir;
  forms::ResetRuntime();
  setenv("TEMP", ("  " + dir.path().string() + " ").c_str(), 1);
  design::gVsDataset.clear();
  design::gVsStructFilePath.clear();
  std::string seen;
  {
    dbobjects::ImportTables import;
    forms::ScriptedUser person{forms::kManualClock};
    person.Check([&] { seen = design::gVsImpWorkFile; }).Click(import.com_cancel);
    person.Run([&] { import.Show(forms::vbModal); });
  }
  unsetenv("TEMP");
  EXPECT_EQ(seen, (dir.path() / "IMPTABLES").string());
  EXPECT_EQ(&design::gVsImpWorkFile, &design::gVsStructFilePath);
}

// The import run logs out of the 'from' database when it ends early. A
// logout that fails is told; it beeps only where the run beeps for it: not
// after no table was chosen, but after the work file could not be made.
// The logout fails because a transaction is left open on the connection.
TEST(ImportRun, AFailedLogoutOfTheSourceBeepsOnlyWhereTheRunSaysSo) {
  struct Case {
    const char* what;
    bool take_tables;
    const char* message;
    std::size_t beeps;
  } cases[] = {
      {"no table chosen", false, "No tables selected for import.", 0},
      {"no work file", true, "Failed to open file '", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::testing::OdbcTestEnv env;
    platform::testing::TempDir dir;
    forms::ResetRuntime();
    design::SetLoginPrompt(nullptr);
    const std::string source = (dir.path() / "source.db").string();
    ASSERT_EQ(design::CreateDesignDatabaseFile(source), "");
    {  // One table to offer.
      design::ConnectionRecord record;
      std::string user = "admin", password;
      ASSERT_EQ(design::ODBC_connect(record, source, user, password), 0) << design::ODBC_getErrorText();
      design::StatementDescriptor d;
      design::ResultArray r;
      std::string sql = "CREATE TABLE offered (id INTEGER PRIMARY KEY)";
      EXPECT_EQ(design::ODBC_execSQL(d, sql, r), 0) << design::ODBC_getErrorText();
      EXPECT_EQ(design::ODBC_commit(), 0);
      EXPECT_EQ(design::ODBC_disconnect(record), 0);
    }
    const std::string middleware = appservices::gVsMiddleware;
    appservices::gVsMiddleware = "ODBC";
    setenv("TEMP", dir.path().c_str(), 1);
    // The work file's name is taken by a folder: it cannot be made.
    std::filesystem::create_directory(dir.path() / "IMPTABLES.IMP");
    design::gVsDataset.clear();
    {
      dbobjects::ImportTables import;
      forms::ScriptedUser person{forms::kManualClock};
      SignInThrough(person, import.com_from_db, source)
          .Do("leave a transaction open",
              [] {
                design::StatementDescriptor d;
                design::ResultArray r;
                std::string sql = "CREATE TABLE scratch (x INTEGER)";
                ASSERT_EQ(design::ODBC_execSQL(d, sql, r), 0)
                    << design::ODBC_getErrorText();
              })
          .Do("choose", [&c] {
            forms::Form* select = forms::ActiveForm();
            ASSERT_NE(select, nullptr);
            ASSERT_EQ(select->name(), "impse_bB");
            forms::GetJournal().Clear();
            if (c.take_tables) forms::PressButton(*select, "ComMoveAll1");
            forms::PressButton(*select, c.take_tables ? "com_ok" : "com_cancel");
          })
          .AnswerStartingWith(forms::vbOK, c.message)
          .AnswerStartingWith(forms::vbOK, "Call to WOLK_SrvLogout Failed\r\n")
          .Check([&c] { EXPECT_EQ(forms::GetJournal().Texts(forms::JournalKind::Beep).size(), c.beeps); })
          .Click(import.com_cancel);
      person.Run([&] { import.Show(forms::vbModal); });
    }
    design::ODBC_rollback();
    appservices::WOLK_SrvLogout();
    unsetenv("TEMP");
    appservices::gVsMiddleware = middleware;
  }
}

}  // namespace
