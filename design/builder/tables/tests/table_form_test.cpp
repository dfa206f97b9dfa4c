// The table form in the running builder on the demo dataset KIVROD, opened
// by the scripted user from the Dictionary menu's New Table item.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/tests/focus_noting_user.h"
#include "design/builder/appservices/tests/laid_out.h"
#include "design/builder/columns/column_form.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/find/finders.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/builder/tables/table_form.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/clock.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/msgbox.h"
#include "platform/profile/profile.h"
#include "platform/forms/runtime.h"

namespace tables::testing {
namespace {

namespace forms = platform::forms;
using forms::vbNo;
using forms::vbOK;
using forms::vbKeyBack;
using forms::vbYes;

class TableFormTest : public module_parts::testing::KivrodBuilderTest {
 protected:
  void SetUp() override {
    KivrodBuilderTest::SetUp();
    if (HasFatalFailure()) return;
    tabma_ms().Reset();
    dictionary_manager::ResetDictTviews();
    find::ResetFinders();
  }
  void TearDown() override {
    tabma_ms().Reset();
    dictionary_manager::ResetDictTviews();
    find::ResetFinders();
    appservices::gVsCommandButtonsMtab = "Y";
    MainWindowTest::TearDown();
  }
  forms::ScriptedUser& NewTable(forms::ScriptedUser& user) {
    return user.Check([] { appservices::gVsProject = "ORDERS"; })
        .Menu(frame->M("dictionary_menu"))
        .Menu(frame->M("tabma_m_item"));
  }
  TableForm& Form(int n = 0) { return tabma_mB(n); }
  const appservices::FormInstanceState& State(int n = 0) { return tabma_ms().State(n); }
  static std::string Valid(const std::string& column, int n = 0) {
    return tabma_ms_GetBufferValue("VALID", kRelations, column, n);
  }
  static std::string Data(const std::string& column, int n = 0) {
    return tabma_ms_GetBufferValue("DATA", kRelations, column, n);
  }
  static find::FindWindow& FindTable() { return *find::Finder("tabfi")->window; }
  // The dictionary object's state file of the signed-in dataset.
  static std::string DictGenFile() {
    std::ifstream in(platform::FromWindowsPath(mainwindow::gVsProjectDirectory + "\\KIVRODY.GEN"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // A new window on COMPANY, without its delete option (CUSTOMER, "C"),
  // the page of the delete options in front, still in the key area.
  forms::ScriptedUser& CompanyOptions(forms::ScriptedUser& user) {
    user.Do("COMPANY without options", [&] {
      Query("UPDATE qvd_libdef_relations SET child_table_01 = '', delete_code_01 = '' WHERE table_name = 'COMPANY'");
    });
    return NewTable(user).Type("COMPANY").Do("options page", [&] { Form().tab_attributes.UserSelect(2); });
  }
  forms::TextBox& child(int row) { return *Form().child_table.at(static_cast<std::size_t>(row - 1)); }
  forms::ComboBox& code(int row) { return *Form().delete_code.at(static_cast<std::size_t>(row - 1)); }
  // The prototype table in the catalog of the design database, and its columns.
  std::vector<std::string> Prototype(const std::string& name) {
    return Query(OnPostgres() ? "SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                "current_schema() AND table_name = '" + name + "'"
                              : "SELECT name FROM sqlite_master WHERE type = 'table' AND name = '" + name + "'");
  }
  std::vector<std::string> PrototypeColumns(const std::string& name) {
    return Query(OnPostgres() ? "SELECT column_name FROM information_schema.columns WHERE table_schema = "
                                "current_schema() AND table_name = '" + name + "'"
                              : "SELECT name FROM pragma_table_info('" + name + "')");
  }
  void NewTableScenario();
  void DeleteScenario();
};

// The same on a server design database.
class TableFormOnServerTest : public TableFormTest {
 protected:
  void SetUp() override {
    TableFormTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    UsePostgres();
  }
};

// New Table from the Dictionary menu: a new table with its delete option
// is saved and its prototype table made; then browsed, changed, undone.
void TableFormTest::NewTableScenario() {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  NewTable(user).Check([&] {
    TableForm& f = Form();
    EXPECT_EQ(f.Caption, "Table Maintenance[ 1]");
    EXPECT_EQ(f.mdi_parent(), frame.get());
    EXPECT_EQ(State().FormMode, "SHOW");
    EXPECT_EQ(forms::ActiveControl(), &f.bas__table_name);
    EXPECT_EQ(f.bas__database_name.Text(), "DBASE_NAME");
    EXPECT_EQ(design::StatusBarInfo(),
              "  Enter a Id or browse with First/Prev/Next/Last, then press TAB to edit the record");
  });
  user.Type("order_line")
      .Check([&] { EXPECT_EQ(Form().bas__table_name.Text(), "ORDER_LINE"); })
      .Tab()
      .Check([&] {
        TableForm& f = Form();
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(forms::ActiveControl(), &f.bas__comment_text);
        EXPECT_EQ(f.bas__table_name_long.Text(), "order_line");
        EXPECT_EQ(appservices::gVsCurrTable, "");
        EXPECT_EQ(design::StatusBarInfo(), "  Edit record attributes (Insert mode)");
      })
      .Type("Order lines")
      .Do("delete option", [&] {
        Form().child_table[0]->SetText("customer");
        Form().com_save.UserClick();
      })
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Query("SELECT comment_text FROM qvd_libdef_relations WHERE table_name = 'ORDER_LINE'"),
                  std::vector<std::string>{"Order lines"});
        EXPECT_EQ(Query("SELECT delete_code_01 FROM qvd_libdef_relations WHERE table_name = 'ORDER_LINE'"),
                  std::vector<std::string>{"C"});
        EXPECT_EQ(Query("SELECT child_table_01 FROM qvd_libdef_relations WHERE table_name = 'ORDER_LINE'"),
                  std::vector<std::string>{"CUSTOMER"});
        EXPECT_EQ(design::gVsDbmsName, OnPostgres() ? "PostgreSQL" : "SQLite");
        EXPECT_EQ(Prototype("order_line"), std::vector<std::string>{"order_line"});
        // The letters "AD" of the server drop the placeholder column again;
        // SQLite keeps no table without a column.
        EXPECT_EQ(PrototypeColumns("order_line"),
                  OnPostgres() ? std::vector<std::string>{} : std::vector<std::string>{"dummy_col"});
        EXPECT_EQ(appservices::gVsCurrTable, "ORDER_LINE");
        auto& dict = dictionary_manager::dict_tviews();
        EXPECT_EQ(dict.Refreshes(), 1);
        EXPECT_TRUE(dict.tree_dictdll.Exists("OLETables#ORDER_LINE"));
        EXPECT_EQ(dict.DictGenState(), "DictionaryObjectChanged");
        EXPECT_EQ(DictGenFile(), "DictionaryObjectChanged\r\n");
      })
      // Browse: first, next.
      .Do("first", [&] { Form().com_first.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Form().bas__table_name.Text(), "COMPANY");
        EXPECT_EQ(appservices::gVsCurrTable, "COMPANY");
      })
      .Do("next", [&] { Form().com_next.UserClick(); })
      .Check([&] { EXPECT_EQ(Form().bas__table_name.Text(), "CUSTOMER"); })
      // Change, undo, change and save.
      .Tab()
      .Check([&] { EXPECT_EQ(State().FormMode, "UPDATE"); })
      .Do("select", [&] { SelectAll(Form().bas__comment_text)(); })
      .Type("Clients")
      .Menu(frame->M("edit_menu"))
      .Menu(frame->M("edit_com_undo"))
      .Check([&] { EXPECT_EQ(Form().bas__comment_text.Text(), "Customers"); })
      .Do("select", [&] { SelectAll(Form().bas__comment_text)(); })
      .Type("Clients")
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Query("SELECT comment_text FROM qvd_libdef_relations WHERE table_name = 'CUSTOMER'"),
                  std::vector<std::string>{"Clients"});
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(dictionary_manager::dict_tviews().Refreshes(), 1);
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// Delete: a used table is refused with the reason, an unused one goes
// with its rows and its prototype table.
void TableFormTest::DeleteScenario() {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  NewTable(user)
      .Type("CUSTOMER")
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbYes, "Delete record?")
      .Answer(vbOK, "Deletion of table CUSTOMER is not allowed.\n\nUsed as basetable in module CUSTLST.")
      .Check([&] {
        EXPECT_EQ(Query("SELECT table_name FROM qvd_libdef_relations WHERE table_name = 'CUSTOMER'"),
                  std::vector<std::string>{"CUSTOMER"});
      })
      .Do("select", [&] { SelectAll(Form().bas__table_name)(); })
      .Type("SCRATCH")
      .Tab()
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] { EXPECT_EQ(Prototype("scratch"), std::vector<std::string>{"scratch"}); })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbNo, "Delete record?")
      .Check([&] { EXPECT_EQ(Prototype("scratch"), std::vector<std::string>{"scratch"}); })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbYes, "Delete record?")
      .Check([&] {
        EXPECT_TRUE(Query("SELECT table_name FROM qvd_libdef_relations WHERE table_name = 'SCRATCH'").empty());
        EXPECT_TRUE(Prototype("scratch").empty());
        EXPECT_EQ(Form().bas__table_name.Text(), "SCRATCH");
        EXPECT_EQ(Form().bas__comment_text.Text(), "");
        EXPECT_EQ(appservices::gVsCurrTable, "");
        EXPECT_FALSE(dictionary_manager::dict_tviews().tree_dictdll.Exists("OLETables#SCRATCH"));
      })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbOK, "Record does not exist.")
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A where-used check that cannot run refuses the delete: its error comes
// first, then the refusal with its blank line and no reason after it.
TEST_F(TableFormTest, AWhereUsedCheckThatFailsRefusesTheDelete) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  NewTable(user)
      .Type("CUSTOMER")
      .Do("break the check", [&] { Query("ALTER TABLE qvd_screen_general RENAME TO qvd_screen_general_away"); })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbYes, "Delete record?")
      .AnswerStartingWith(vbOK, "Call to ChkDel failed\r\n")
      .Answer(vbOK, "Deletion of table CUSTOMER is not allowed.\n\n")
      .Do("mend the check", [&] { Query("ALTER TABLE qvd_screen_general_away RENAME TO qvd_screen_general"); })
      .Check([&] {
        EXPECT_EQ(Query("SELECT table_name FROM qvd_libdef_relations WHERE table_name = 'CUSTOMER'"),
                  std::vector<std::string>{"CUSTOMER"});
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__table_name);
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// With a middleware the window cannot call, the where-used check and then
// the delete each tell that they failed, and nothing is deleted.
TEST_F(TableFormTest, AnUnknownMiddlewareFailsTheCheckAndTheDelete) {
  const std::string unknown = "\r\nUNKNOWN MIDDLEWARE: BOGUS";
  int refreshes = 0;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  NewTable(user)
      .Type("CUSTOMER")
      .Tab()
      .Check([&] { EXPECT_EQ(State().FormMode, "UPDATE"); })
      .Do("middleware BOGUS", [] { appservices::gVsMiddleware = "BOGUS"; })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbYes, "Delete record?")
      .Answer(vbOK, "Call to ChkDel failed" + unknown)
      .Answer(vbOK, "Call to DeleteRecord failed" + unknown)
      .Answer(vbOK, "Delete operation failed." + unknown)
      .Check([&] {
        appservices::gVsMiddleware = "ODBC";
        EXPECT_EQ(design::gVsIoStatus, "UNEXP_ERROR");
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(Query("SELECT table_name FROM qvd_libdef_relations WHERE table_name = 'CUSTOMER'"),
                  std::vector<std::string>{"CUSTOMER"});
      })
      // The failed delete is over: a save afterwards is a change of the
      // table, which leaves the manager's trees and the current table alone.
      .Do("select", [&] {
        refreshes = dictionary_manager::dict_tviews().Refreshes();
        SelectAll(Form().bas__comment_text)();
      })
      .Type("Clients")
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Query("SELECT comment_text FROM qvd_libdef_relations WHERE table_name = 'CUSTOMER'"),
                  std::vector<std::string>{"Clients"});
        EXPECT_EQ(dictionary_manager::dict_tviews().Refreshes(), refreshes);
        EXPECT_EQ(appservices::gVsCurrTable, "CUSTOMER");
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
  appservices::gVsMiddleware = "ODBC";
}

TEST_F(TableFormTest, NewTableFromTheDictionaryMenuIsSavedWithItsPrototypeTable) { NewTableScenario(); }
TEST_F(TableFormOnServerTest, NewTableFromTheDictionaryMenuIsSavedWithItsPrototypeTable) {
  ASSERT_TRUE(OnPostgres());
  NewTableScenario();
}
TEST_F(TableFormTest, DeleteRefusesAUsedTableAndRemovesAnUnusedOne) { DeleteScenario(); }
TEST_F(TableFormOnServerTest, DeleteRefusesAUsedTableAndRemovesAnUnusedOne) {
  ASSERT_TRUE(OnPostgres());
  DeleteScenario();
}

// The key is checked when it is left; a name that belongs to a view is
// not taken into the attribute area.
TEST_F(TableFormTest, TheKeyRefusesBadNamesAndViews) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("a view", [&] {
    Query("INSERT INTO qvd_libdef_relations (table_name, comment_text, table_type) VALUES ('VZ_VIEW', "
          "'Ordered view', 'V')");
  });
  NewTable(user);
  const std::pair<const char*, const char*> refused[] = {
      {"TLOC_ORDERS", "Table Name may not start with 'TLOC_'."},
      {"1ABC", "The first character in Table Name must be a letter."},
      {"   ", "Table Name is mandatory."}};
  for (auto [name, message] : refused) {
    const std::string m = message;
    user.Do("select", [&] { SelectAll(Form().bas__table_name)(); })
        .Type(name)
        .Tab()
        .Answer(vbOK, m)
        .Check([&, m] {
          EXPECT_EQ(State().FormMode, "SHOW") << m;
          EXPECT_EQ(forms::ActiveControl(), &Form().bas__table_name) << m;
          EXPECT_EQ(tabma_ms_GetBufferValue("VALID", kRelations, "table_name", 0), "N") << m;
        });
  }
  user.Do("select", [&] { SelectAll(Form().bas__table_name)(); })
      .Type("VZ_VIEW")
      .Tab()
      .Answer(vbOK, "Table VZ_VIEW.\n\nThe table is already defined as View.")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Form().bas__table_name.Text(), "");
        // The view's row was read but is not shown.
        EXPECT_EQ(Form().bas__comment_text.Text(), "");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__table_name);
      });
  Start(user);
}

// The attribute fields: "Table (DB)" tests its first character only, a
// date takes digits only and a refused date brings its page back; the
// focus key of a field names its window's instance.
TEST_F(TableFormTest, AttributeFieldsAreCheckedWhenTheyAreLeft) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  NewTable(user)
      .Check([&] {
        EXPECT_EQ(appservices::gVsCurrField, "tabma_mf_bas__table_name 0");
        // Each field's label is named after it.
        const std::pair<const char*, const char*> labels[] = {
            {"t_bas__table_name", "Table Name:"}, {"t_bas__comment_text", "Description:"},
            {"t_bas__table_name_long", "Table (DB):"}, {"t_bas__version", "Version:"},
            {"t_bas__cre_date", "Creation Date:"}, {"t_bas__cre_sign", "Signature:"},
            {"t_bas__mod_date", "Modify Date:"}, {"t_bas__mod_sign", "Signature:"},
            {"t_bas__database_name", "Database:"}};
        for (auto [name, caption] : labels) {
          auto* label = dynamic_cast<forms::Label*>(Form().Find(name));
          ASSERT_NE(label, nullptr) << name;
          EXPECT_EQ(label->Caption, caption) << name;
        }
      })
      .Type("ORDER_LINE")
      .Tab()
      .Check([&] {
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(appservices::gVsCurrField, "tabma_mf_bas__comment_text 0");
      })
      .Do("click Table (DB)", [&] { Form().bas__table_name_long.UserClick(); })
      .Do("select", [&] { SelectAll(Form().bas__table_name_long)(); })
      .Type(" order_line")
      .Tab()
      .Check([&] {
        // A leading blank passes.
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__version);
        EXPECT_EQ(Valid("table_name_long"), "Y");
      })
      // A checked field left for a button ends its leave with the checks
      // skipped.
      .Do("click Table (DB)", [&] { Form().bas__table_name_long.UserClick(); })
      .Check([&] { EXPECT_EQ(appservices::gVsSkipFieldCheck, "N"); })
      .Do("focus on save", [&] { Form().com_save.SetFocus(); })
      .Check([&] { EXPECT_EQ(appservices::gVsSkipFieldCheck, "Y"); });
  for (const char* refused : {"$order", "9order"}) {
    const std::string name = refused;
    user.Do("click Table (DB)", [&] { Form().bas__table_name_long.UserClick(); })
        .Do("select", [&] { SelectAll(Form().bas__table_name_long)(); })
        .Type(name)
        .Tab()
        .Answer(vbOK, "The first character in Table(DB) must be a letter.")
        .Check([&, name] {
          EXPECT_EQ(Form().bas__table_name_long.Text(), " order_line") << name;
          EXPECT_EQ(forms::ActiveControl(), &Form().bas__table_name_long) << name;
          EXPECT_EQ(Valid("table_name_long"), "N") << name;
        });
  }
  std::string shown;
  user.Do("click Creation Date", [&] { Form().bas__cre_date.UserClick(); })
      .Do("the date at the focus", [&] { shown = Form().bas__cre_date.Text(); })
      // The field's text at its focus is the one a refusal puts back.
      .Check([&] { EXPECT_EQ(appservices::gVsFieldOldText, shown); })
      .Do("select", [&] { SelectAll(Form().bas__cre_date)(); })
      .Do("no beep yet", [] { forms::GetJournal().Clear(); })
      .Type("1a2-b")
      .Check([&] {
        EXPECT_EQ(Form().bas__cre_date.Text(), "12");
        // Each key the date refuses beeps; the digits do not.
        const auto& journal = forms::GetJournal().entries();
        EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                                [](const auto& e) { return e.kind == forms::JournalKind::Beep; }),
                  3);
      })
      // Turning to the delete options leaves the date, which is refused:
      // its page comes back to the front with the focus in it.
      .Do("options page", [&] { Form().tab_attributes.UserSelect(2); })
      .Answer(vbOK, "Invalid date.")
      .Check([&] {
        TableForm& f = Form();
        EXPECT_EQ(f.bas__cre_date.Text(), shown);
        EXPECT_EQ(forms::ActiveControl(), &f.bas__cre_date);
        EXPECT_EQ(f.tab_attributes.SelectedIndex(), f.tab_attributes.IndexOf("Attributes"));
        EXPECT_TRUE(f.attr_frame.Visible());
        EXPECT_FALSE(f.ext1_frame.Visible());
        EXPECT_EQ(Valid("cre_date"), "N");
      });
  // The same field of a second window has a key of its own.
  NewTable(user).Check([&] { EXPECT_EQ(appservices::gVsCurrField, "tabma_mf_bas__table_name 1"); });
  Start(user);
}

// A later activation skips the check of the field that kept the focus: a
// value typed there before it passes when the field is left; the next
// field that takes the focus is checked again.
TEST_F(TableFormTest, ALaterActivationSkipsTheCheckOfTheFieldThatKeptTheFocus) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  NewTable(user)
      .Type("ORDER_LINE")
      .Tab()
      .Do("click Table (DB)", [&] { Form().bas__table_name_long.UserClick(); })
      .Do("empty", [&] { Form().bas__table_name_long.SetText(""); })
      .Type("$order")
      .Do("activated again", [&] { Form().Activate.Invoke(); })
      .Check([&] {
        EXPECT_EQ(appservices::gVsSkipFieldCheck, "Y");
        EXPECT_EQ(appservices::gVsFieldCheck, "N");
        EXPECT_EQ(State().FormMode, "INSERT");
      })
      .Tab()
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__version);
        EXPECT_EQ(Form().bas__table_name_long.Text(), "$order");
        EXPECT_EQ(appservices::gVsSkipFieldCheck, "N");
      })
      .Do("click Table (DB)", [&] { Form().bas__table_name_long.UserClick(); })
      .Do("empty", [&] { Form().bas__table_name_long.SetText(""); })
      .Type("9order")
      .Tab()
      .Answer(vbOK, "The first character in Table(DB) must be a letter.")
      .Check([&] { EXPECT_EQ(Form().bas__table_name_long.Text(), "$order"); })
      .Do("close", [&] { Form().com_close.UserClick(); })
      .AnswerStartingWith(vbYes, "Form: Table Maintenance[ 1].");
  Start(user);
}

// A fresh window opened with no key waits with its key field focused and
// the key's leaving check due, in the tables window as in the columns
// window: a command given next checks the empty key first.
TEST_F(TableFormTest, AFreshWindowOfEitherKindChecksItsEmptyKeyBeforeACommand) {
  struct Case {
    const char* window;
    std::function<void()> open;
    std::function<appservices::MaintenanceSupport&()> support;
    std::function<forms::Control*()> key;
    std::string refusal;
    std::function<void()> close;
  };
  const Case cases[] = {
      {"tables", [] { tabma_ms_OpenForm("NAVIGATOR_NEW", 0, "WOLK_TOP_MENU", &dictionary_manager::dict_tviews()); },
       tabma_ms, [] { return &tabma_mB(0).bas__table_name; }, "Table Name is mandatory.",
       [] { tabma_mB(0).com_close.UserClick(); }},
      {"columns",
       [] { columns::colma_ms_OpenForm("NAVIGATOR_NEW", 0, "WOLK_TOP_MENU", &dictionary_manager::dict_tviews()); },
       columns::colma_ms, [] { return &columns::colma_mB(0).bas__column_name; }, "Column Name is Mandatory.",
       [] { columns::colma_mB(0).com_close.UserClick(); }}};
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("project", [] {
    appservices::gVsProject = "ORDERS";
    appservices::gVsCurrTable = "CUSTOMER";
  });
  for (const Case& c : cases) {
    const std::string w = c.window;
    user.Do("open " + w, c.open)
        .Check([&c, w] {
          const appservices::FormInstanceState& state = c.support().State(0);
          EXPECT_EQ(state.FocusArea, "KEY") << w;
          EXPECT_EQ(state.FormMode, "SHOW") << w;
          EXPECT_EQ(forms::ActiveControl(), c.key()) << w;
          EXPECT_EQ(appservices::gVsFieldCheck, "Y") << w;
          EXPECT_EQ(appservices::gVsSkipFieldCheck, "N") << w;
          EXPECT_EQ(appservices::gVsPendingCommand, "") << w;
        })
        .Menu(frame->M("edit_menu"))
        .Menu(frame->M("edit_com_attributes"))
        .Answer(vbOK, c.refusal)
        .Check([&c, w] {
          EXPECT_EQ(c.support().State(0).FormMode, "SHOW") << w;
          EXPECT_EQ(forms::ActiveControl(), c.key()) << w;
        })
        .Do("close " + w, c.close);
  }
  Start(user);
  columns::colma_ms().Reset();
}

// "Find Table" chosen from the record popup while a child-table field that
// is checked has the focus: the command waits for the field's leave, which
// opens the find window; that window takes its own focus moves and clicks,
// and its choice comes back into the field, which is checked again.
TEST_F(TableFormTest, FindTableFromThePopupDuringAFieldsLeaveWorksAndReturnsItsChoice) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  CompanyOptions(user)
      .Do("into option 3", [&] { code(3).SetFocus(); })
      .Do("choose T", [&] { code(3).UserChoose(1); })
      .Do("into child 3", [&] { child(3).SetFocus(); })
      .Check([&] { EXPECT_EQ(appservices::gVsFieldCheck, "Y"); })
      .Do("right button", [&] { Form().ext1_frame.UserClick(forms::vbRightButton); })
      .ChoosePopup("Find Table",
                   [&](forms::MenuItem&) -> forms::MenuItem* { return &frame->M("mtab_popup_com_func_2"); })
      .Check([&] {
        ASSERT_TRUE(FindTable().Loaded());
        EXPECT_EQ(forms::ActiveForm(), &FindTable());
        EXPECT_EQ(forms::ActiveControl(), &FindTable().grd_stab);
        EXPECT_EQ(FindTable().grd_stab.Rows(), 2);
      })
      .Tab()
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &FindTable().com_return_value); })
      .Do("OK", [&] { FindTable().com_return_value.UserClick(); })
      .Check([&] {
        EXPECT_FALSE(FindTable().Loaded());
        EXPECT_EQ(child(3).Text(), "CUSTOMER");
        EXPECT_EQ(forms::ActiveControl(), &child(3));
        EXPECT_EQ(appservices::gVsFieldCheck, "Y");
        EXPECT_EQ(appservices::gVsPendingCommand, "");
      })
      .Tab()
      .Check([&] {
        EXPECT_EQ(Valid("child_table_03"), "Y");
        EXPECT_EQ(forms::ActiveControl(), &code(4));
      })
      .Do("close", [&] { Form().com_close.UserClick(); })
      .AnswerStartingWith(vbYes, "Form: Table Maintenance[ 1].");
  Start(user);
}

// Delete options: each row is checked when one of its fields is left, the
// refused value put back with the page of the options in front.
TEST_F(TableFormTest, DeleteOptionsAreCheckedWhenTheirFieldsAreLeft) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  CompanyOptions(user)
      .Check([&] {
        // In the key area the page changes and no field gets the focus.
        EXPECT_TRUE(Form().ext1_frame.Visible());
        EXPECT_EQ(State().FormMode, "SHOW");
        // Two columns of five rows, each column headed by its captions.
        struct Heading {
          forms::Label* label;
          const char* caption;
          int left;
        };
        for (const Heading& h : {Heading{&Form().t_bas__delete_code_09, "Option:", 120},
                                 Heading{&Form().t_bas__child_table_01, "Child Table:", 915},
                                 Heading{&Form().Label1, "Option:", 4365},
                                 Heading{&Form().Label2, "Child Table:", 5190}}) {
          EXPECT_EQ(h.label->Caption, h.caption);
          EXPECT_EQ(h.label->container(), &Form().ext1_frame);
          EXPECT_TRUE(h.label->Visible());
          EXPECT_EQ(h.label->Left, h.left);
          EXPECT_EQ(h.label->Top, 180);
        }
        // Each field in its panel, the panels in the frame.
        for (int k = 1; k <= 10; ++k) {
          const int row = (k - 1) % 5;
          forms::Control* option = code(k).container();
          forms::Control* table = child(k).container();
          ASSERT_NE(option, nullptr);
          ASSERT_NE(table, nullptr);
          EXPECT_EQ(option->name(), "Pan_" + code(k).name());
          EXPECT_EQ(table->name(), "Pan_" + child(k).name());
          EXPECT_EQ(option->container(), &Form().ext1_frame);
          EXPECT_EQ(table->container(), &Form().ext1_frame);
          EXPECT_EQ(std::tuple(option->Left, option->Top, option->Width, option->Height),
                    std::tuple(k <= 5 ? 120 : 4365, 420 + 390 * row, 720, 390))
              << k;
          EXPECT_EQ(std::tuple(code(k).Left, code(k).Top, code(k).Width, code(k).Height), std::tuple(45, 45, 630, 315))
              << k;
          EXPECT_EQ(std::tuple(table->Left, table->Top, table->Width, table->Height),
                    std::tuple(k <= 5 ? 885 : 5160, 450 + 390 * row, 3285, 300))
              << k;
          EXPECT_EQ(std::tuple(child(k).Left, child(k).Top, child(k).Width, child(k).Height),
                    std::tuple(45, 45, 3195, 210))
              << k;
        }
      })
      .Do("into option 1", [&] { code(1).SetFocus(); })
      .Check([&] {
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(forms::ActiveControl(), &code(1));
        EXPECT_TRUE(Form().ext1_frame.Visible());
        EXPECT_EQ(appservices::gVsHelpLabel, "Option 1");
        EXPECT_EQ(appservices::gVsHelpText3, "found in child table 1.");
        EXPECT_FALSE(Form().com_func_2_alt.Enabled());
      })
      .Type("t")
      .Check([&] { EXPECT_EQ(code(1).Text(), "T"); })
      .Tab()
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &child(1));
        EXPECT_EQ(appservices::gVsHelpLabel, "Child Table 1");
        // A row with the code "T" offers the look-up.
        EXPECT_TRUE(Form().com_func_2_alt.Enabled());
        EXPECT_TRUE(Form().com_func_2().Enabled());
      })
      .Type("company")
      .Check([&] { EXPECT_EQ(child(1).Text(), "COMPANY"); })
      .Tab()
      .Answer(vbOK, "May not be the tables own name.")
      .Check([&] {
        EXPECT_EQ(child(1).Text(), "");
        EXPECT_EQ(forms::ActiveControl(), &child(1));
        EXPECT_EQ(Valid("child_table_01"), "N");
      })
      .Type("VEHICLE")
      .Tab()
      .Answer(vbOK, "Connection not found.")
      .Type("NOPE")
      .Tab()
      .Answer(vbOK, "Table not found.")
      .Type("CUSTOMER")
      .Tab()
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &code(2));
        EXPECT_EQ(Valid("child_table_01"), "Y");
        EXPECT_EQ(Data("child_table_01"), "CUSTOMER");
        EXPECT_EQ(code(1).Text(), "T");
        EXPECT_FALSE(Form().com_func_2_alt.Enabled());  // row 2 has no code
      })
      .Tab()
      .Type("CUSTOMER")
      .Tab()
      .Answer(vbOK, "Table already used.")
      .Check([&] { EXPECT_EQ(child(2).Text(), ""); })
      .Type("SITE")
      .Tab()
      .Check([&] {
        // A child table without a code is checked ("C").
        EXPECT_EQ(code(2).Text(), "C");
        EXPECT_EQ(Data("delete_code_02"), "C");
        EXPECT_EQ(forms::ActiveControl(), &code(3));
      })
      // A code that did not come through the keyboard is refused on leaving.
      .Do("back to option 2", [&] { code(2).SetFocus(); })
      .Do("paste", [&] { code(2).SetText("X"); })
      .Tab()
      .Answer(vbOK, "Valid options are Check (C) and Trigger (T).")
      .Check([&] {
        EXPECT_EQ(code(2).Text(), "C");
        EXPECT_EQ(forms::ActiveControl(), &code(2));
        EXPECT_EQ(Valid("delete_code_02"), "N");
      })
      // The code's leave checks the row too: a trigger needs a foreign key.
      .Do("select", [&] {
        code(2).SetSelStart(0);
        code(2).SetSelLength(1);
      })
      .Type("T")
      .Tab()
      .Answer(vbOK, "Connection not found.")
      .Check([&] {
        EXPECT_EQ(code(2).Text(), "C");
        EXPECT_EQ(forms::ActiveControl(), &code(2));
        EXPECT_EQ(Valid("delete_code_02"), "N");
      })
      // A refusal brings the page of the options back.
      .Do("into child 2", [&] { child(2).SetFocus(); })
      .Do("select", [&] { SelectAll(child(2))(); })
      .Type("COMPANY")
      .Do("attributes page", [&] { Form().tab_attributes.UserSelect(1); })
      .Answer(vbOK, "May not be the tables own name.")
      .Check([&] {
        EXPECT_TRUE(Form().ext1_frame.Visible());
        EXPECT_FALSE(Form().attr_frame.Visible());
        EXPECT_EQ(forms::ActiveControl(), &child(2));
        EXPECT_EQ(child(2).Text(), "SITE");
      })
      // A leave that skips the check (Help) still gives a child table its code.
      .Do("into child 5", [&] { child(5).SetFocus(); })
      .Type("VEHICLE")
      .Do("Help", [&] { Form().com_helpF1.UserClick(); })
      .Check([&] {
        EXPECT_EQ(code(5).Text(), "C");
        EXPECT_EQ(child(5).Text(), "VEHICLE");
        EXPECT_EQ(Valid("child_table_05"), "");
      })
      // Save from the menu waits for the leave: not after a refusal, after a
      // value that passes.
      .Do("into child 2", [&] { child(2).SetFocus(); })
      .Do("select", [&] { SelectAll(child(2))(); })
      .Type("COMPANY")
      .Menu(frame->M("file_menu"))
      .Menu(frame->M("file_com_save"))
      .Answer(vbOK, "May not be the tables own name.")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(forms::ActiveControl(), &child(2));
        EXPECT_EQ(Query("SELECT child_table_02 FROM qvd_libdef_relations WHERE table_name = 'COMPANY'"),
                  std::vector<std::string>{""});
      })
      .Menu(frame->M("file_menu"))
      .Menu(frame->M("file_com_save"))
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Query("SELECT child_table_01 || '/' || delete_code_01 || '/' || child_table_02 || '/' || "
                        "delete_code_02 FROM qvd_libdef_relations WHERE table_name = 'COMPANY'"),
                  std::vector<std::string>{"CUSTOMER/T/SITE/C"});
        EXPECT_EQ(Query("SELECT child_table_05 || '/' || delete_code_05 FROM qvd_libdef_relations WHERE table_name = "
                        "'COMPANY'"),
                  std::vector<std::string>{"VEHICLE/C"});
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// "Tables...": the Find Table window for the row of the focus; the chosen
// table goes into the row's child table and the focus there.
TEST_F(TableFormTest, TablesPicksTheChildTableOfTheRowFromFindTable) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  CompanyOptions(user)
      .Do("into option 3", [&] { code(3).SetFocus(); })
      .Do("choose T", [&] { code(3).UserChoose(1); })
      .Check([&] {
        EXPECT_EQ(code(3).Text(), "T");
        EXPECT_TRUE(Form().com_func_2_alt.Enabled());
      })
      // With a trigger the list holds the tables with a foreign key to COMPANY.
      .Do("Tables...", [&] { Form().com_func_2_alt.UserClick(); })
      .Check([&] {
        EXPECT_EQ(FindTable().Caption, "Find Table");
        EXPECT_EQ(FindTable().grd_stab.Rows(), 2);
        EXPECT_EQ(FindTable().grd_stab.TextMatrix(1, 1), "CUSTOMER");
      })
      .Do("OK", [&] { FindTable().com_return_value.UserClick(); })
      .Check([&] {
        EXPECT_FALSE(FindTable().Loaded());
        EXPECT_EQ(child(3).Text(), "CUSTOMER");
        EXPECT_EQ(code(3).Text(), "T");
        EXPECT_EQ(forms::ActiveControl(), &child(3));
        EXPECT_EQ(appservices::gVsFindClosed, "N");
        EXPECT_EQ(appservices::gVsFindReturned, "N");
      })
      .Tab()
      .Check([&] {
        EXPECT_EQ(Valid("child_table_03"), "Y");
        EXPECT_EQ(forms::ActiveControl(), &code(4));
      })
      // A code typed over after the focus leaves the button as it was: the
      // list then holds every table, and the chosen one keeps the code.
      .Do("choose T", [&] { code(4).UserChoose(1); })
      .Do("select", [&] {
        code(4).SetSelStart(0);
        code(4).SetSelLength(1);
      })
      .Type("C")
      .Do("Tables...", [&] { Form().com_func_2_alt.UserClick(); })
      .Check([&] { EXPECT_EQ(FindTable().grd_stab.Rows(), 7); })
      .Do("Cancel", [&] { FindTable().com_skip_value.UserClick(); })
      .Check([&] {
        EXPECT_EQ(child(4).Text(), "");
        EXPECT_EQ(code(4).Text(), "C");
        EXPECT_EQ(forms::ActiveControl(), &child(4));
      })
      // Chosen from the list, "T" offers the look-up at once; the table
      // chosen is taken although another row has it, and refused on leaving.
      .Do("choose T", [&] { code(4).UserChoose(1); })
      .Do("Tables...", [&] { Form().com_func_2_alt.UserClick(); })
      .Check([&] { EXPECT_EQ(FindTable().grd_stab.Rows(), 2); })
      .Do("OK", [&] { FindTable().com_return_value.UserClick(); })
      .Check([&] {
        EXPECT_EQ(child(4).Text(), "CUSTOMER");
        EXPECT_EQ(code(4).Text(), "T");
        EXPECT_EQ(forms::ActiveControl(), &child(4));
      })
      .Tab()
      .Answer(vbOK, "Table already used.")
      .Check([&] {
        EXPECT_EQ(child(4).Text(), "CUSTOMER");
        EXPECT_EQ(forms::ActiveControl(), &child(4));
      })
      // The record popup offers the look-up as "Find Table".
      .Do("right button", [&] { Form().ext1_frame.UserClick(forms::vbRightButton); })
      .ChoosePopup("Find Table",
                   [&](forms::MenuItem&) -> forms::MenuItem* {
                     auto& item = frame->M("mtab_popup_com_func_2");
                     EXPECT_EQ(item.Caption, "Find Table        ");
                     EXPECT_TRUE(item.Visible());
                     EXPECT_TRUE(item.Enabled());
                     EXPECT_FALSE(frame->M("mtab_popup_com_ext_1").Visible());
                     return nullptr;
                   })
      .Do("select", [&] { SelectAll(child(4))(); })
      .Key(vbKeyBack)
      // In an attribute field the look-up is not offered.
      .Do("description", [&] {
        Form().tab_attributes.UserSelect(1);
      })
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__comment_text);
        EXPECT_FALSE(Form().com_func_2_alt.Enabled());
        EXPECT_FALSE(Form().com_func_2().Enabled());
      });
  Start(user);
}

// The builder's options choose the row of command buttons in front; the
// Delete Options buttons are offered in the attribute area only.
TEST_F(TableFormTest, TheOptionsChooseTheFullOrTheReducedRowOfButtons) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  const forms::Twips x = 200, y = appservices::kClientHeight + 120;
  user.Check([] { appservices::gVsCommandButtonsMtab = "Y"; });
  NewTable(user)
      .Check([&] {
        TableForm& f = Form(0);
        EXPECT_EQ(f.ControlAt(x, y), &f.com_close);
        for (forms::CommandButton* b : {&f.com_close, &f.com_save, &f.com_delete, &f.com_func_2_alt, &f.com_ext_1_alt})
          EXPECT_TRUE(b->TabStop) << b->name();
        EXPECT_FALSE(f.com_func_2().TabStop);
        EXPECT_FALSE(f.com_ext_1().TabStop);
        EXPECT_FALSE(f.com_ext_1_alt.Enabled());  // key area
      })
      .Type("COMPANY")
      .Tab()
      .Check([&] {
        TableForm& f = Form(0);
        EXPECT_TRUE(f.com_ext_1_alt.Enabled());
        EXPECT_FALSE(f.com_ext_1().Enabled());
        EXPECT_FALSE(f.bas__table_name_long.Enabled());  // a stored table keeps its name
      })
      .Do("Delete Options...", [&] { Form(0).com_ext_1_alt.UserClick(); })
      .Check([&] {
        EXPECT_TRUE(Form(0).ext1_frame.Visible());
        EXPECT_EQ(forms::ActiveControl(), Form(0).delete_code[0]);
        // The tab order: the default button, the fields, Close, Save,
        // Delete, Tables, Help, the reduced row's Tables, the browse buttons.
        TableForm& f = Form(0);
        std::vector<forms::Control*> order = {&f.com_default, &f.bas__table_name, &f.bas__comment_text,
                                              &f.bas__table_name_long, &f.bas__version, &f.bas__cre_date,
                                              &f.bas__cre_sign, &f.bas__mod_date, &f.bas__mod_sign,
                                              &f.bas__database_name};
        for (int i = 0; i < 10; ++i) {
          order.push_back(f.delete_code[static_cast<std::size_t>(i)]);
          order.push_back(f.child_table[static_cast<std::size_t>(i)]);
        }
        for (forms::Control* c : std::initializer_list<forms::Control*>{
                 &f.com_close, &f.com_save, &f.com_delete, &f.com_func_2_alt, &f.com_helpF1, &f.com_func_2(),
                 &f.com_first, &f.com_prev, &f.com_next, &f.com_last})
          order.push_back(c);
        for (std::size_t i = 0; i < order.size(); ++i)
          EXPECT_EQ(order[i]->TabIndex, static_cast<int>(i)) << order[i]->name();
        EXPECT_FALSE(f.com_default.TabStop);
      })
      // From the last child table the Tab key goes on to Close.
      .Do("into child 10", [&] { Form(0).child_table[9]->SetFocus(); })
      .Tab()
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &Form(0).com_close); });
  user.Check([] { appservices::gVsCmdButtonsMtab = "N"; });
  NewTable(user)
      .Check([&] {
        TableForm& f = Form(1);
        EXPECT_EQ(f.ControlAt(x, y), &f.com_func_2());
        EXPECT_TRUE(f.com_func_2().TabStop);
        EXPECT_TRUE(f.com_ext_1().TabStop);
        for (forms::CommandButton* b : {&f.com_close, &f.com_save, &f.com_delete, &f.com_func_2_alt, &f.com_ext_1_alt})
          EXPECT_FALSE(b->TabStop) << b->name();
      })
      .Type("BRAND_NEW")
      .Tab()
      .Check([&] {
        TableForm& f = Form(1);
        EXPECT_EQ(State(1).FormMode, "INSERT");
        EXPECT_TRUE(f.com_ext_1().Enabled());
        EXPECT_FALSE(f.com_ext_1_alt.Enabled());
        EXPECT_TRUE(f.bas__table_name_long.Enabled());
      })
      // Close and Save through the main window, as the reduced row has neither.
      .Menu(frame->M("file_menu"))
      .Menu(frame->M("file_com_save"))
      .Check([&] {
        EXPECT_EQ(Query("SELECT table_name FROM qvd_libdef_relations WHERE table_name = 'BRAND_NEW'"),
                  std::vector<std::string>{"BRAND_NEW"});
        EXPECT_FALSE(Form(1).com_ext_1().Enabled());
      });
  Start(user);
}

// The two areas set the buttons, the main window's record commands and the
// focus of each state; leaving the attribute area asks only when the record
// was changed, and Undo brings back the record as it was taken in.
TEST_F(TableFormTest, TheAreasSetTheRecordCommandsAndAskBeforeEditsAreDropped) {
  std::tm day{};
  day.tm_year = 97, day.tm_mon = 11, day.tm_mday = 16, day.tm_hour = 12, day.tm_isdst = -1;
  platform::ManualClock clock{std::chrono::system_clock::from_time_t(std::mktime(&day))};
  forms::ScriptedUser user{clock};
  StartSteps(user);
  user.Check([] { platform::profile::WritePrivateProfileString("intl", "iDate", "1", "WIN.INI"); });
  // Each state's buttons and menu items, in the order of the table of states.
  struct Expected {
    const char* state;
    bool table_long, attributes, save, undo, extattr, del, menu_attributes, menu_save, menu_undo, menu_delete;
  };
  auto expect = [&](const Expected& e) {
    TableForm& f = Form();
    EXPECT_EQ(State().FocusArea + "/" + State().FormMode, e.state);
    const std::pair<const forms::Control*, bool> controls[] = {
        {&f.bas__table_name_long, e.table_long}, {&f.com_attributes, e.attributes}, {&f.com_save, e.save},
        {&f.com_undo, e.undo},                   {&f.com_extattr, e.extattr},       {&f.com_delete, e.del},
        {frame->Find("edit_com_attributes"), e.menu_attributes},
        {frame->Find("file_com_save"), e.menu_save},
        {frame->Find("edit_com_undo"), e.menu_undo},
        {frame->Find("file_com_delete"), e.menu_delete}};
    for (const auto& [c, on] : controls) {
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->Enabled(), on) << e.state << " " << c->name();
    }
    EXPECT_TRUE(f.bas__table_name.Enabled()) << e.state;
  };
  const Expected key{"KEY/SHOW", true, true, false, false, false, true, true, false, false, true};
  const Expected insert{"FLD/INSERT", true, false, true, true, true, false, false, true, true, false};
  const Expected update{"FLD/UPDATE", false, false, true, true, true, true, false, true, true, true};
  NewTable(user).Check([&] { expect(key); }).Type("orders");
  // A click into Version starts a new record: the focus goes to Description.
  user.Do("click Version", [&] { Form().bas__version.UserClick(); })
      .Check([&] {
        TableForm& f = Form();
        expect(insert);
        EXPECT_EQ(forms::ActiveControl(), &f.bas__comment_text);
        EXPECT_EQ(f.bas__table_name.Text(), "ORDERS");
        EXPECT_EQ(f.bas__table_name_long.Text(), "orders");
        EXPECT_EQ(f.bas__cre_date.Text(), "161297");
        EXPECT_EQ(f.bas__mod_date.Text(), "161297");
        EXPECT_EQ(f.bas__database_name.Text(), "DBASE_NAME");
        EXPECT_EQ(Data("table_type"), "T");
        EXPECT_EQ(Data("latest_update"), "971216");
      })
      .Type("Orders")
      .Do("back to the key", [&] { Form().bas__table_name.UserClick(); })
      .Answer(vbNo, "Do you want to leave Attributes without saving current record?")
      .Check([&] {
        expect(insert);
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__comment_text);
        EXPECT_EQ(Form().bas__comment_text.Text(), "Orders");
      })
      // Undo asks nothing and keeps the mode and the typed name.
      .Do("undo", [&] { Form().com_undo.UserClick(); })
      .Check([&] {
        TableForm& f = Form();
        expect(insert);
        EXPECT_EQ(f.bas__comment_text.Text(), "");
        EXPECT_EQ(f.bas__table_name.Text(), "ORDERS");
        EXPECT_EQ(f.bas__cre_date.Text(), "161297");
      })
      // Nothing changed since: back to the key area without a question.
      .Do("back to the key", [&] { Form().bas__table_name.UserClick(); })
      .Check([&] {
        expect(key);
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__table_name);
      })
      .Do("select", [&] { SelectAll(Form().bas__table_name)(); })
      .Type("customer")
      // A stored table entered by a click into Version keeps the focus there.
      .Do("click Version", [&] { Form().bas__version.UserClick(); })
      .Check([&] {
        expect(update);
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__version);
        EXPECT_EQ(Form().bas__comment_text.Text(), "Customers");
      })
      // A change of case only is a change.
      .Do("upper case", [&] { Form().bas__comment_text.SetText("CUSTOMERS"); })
      .Do("back to the key", [&] { Form().bas__table_name.UserClick(); })
      .Answer(vbYes, "Do you want to leave Attributes without saving current record?")
      .Check([&] {
        expect(key);
        EXPECT_EQ(Form().bas__comment_text.Text(), "Customers");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__table_name);
      })
      // Entered with the Attributes button, the focus goes to Description.
      .Do("attributes", [&] { Form().com_attributes.Press(); })
      .Check([&] {
        expect(update);
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__comment_text);
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The dictionary manager opens its current table in the attribute area,
// and a new one in the key area.
TEST_F(TableFormTest, TheDictionaryManagerOpensItsCurrentTableOrANewOne) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("edit the current table",
          [&] {
            appservices::gVsCurrTable = "CUSTOMER";
            tabma_ms_OpenForm("NAVIGATOR", 0, "WOLK_TOP_MENU", &dictionary_manager::dict_tviews());
          })
      .Check([&] {
        TableForm& f = Form(0);
        EXPECT_EQ(f.Caption, "Table Maintenance[ 1]");
        EXPECT_EQ(State(0).CallerName, "NAVIGATOR");
        EXPECT_EQ(State(0).FormMode, "UPDATE");
        EXPECT_EQ(f.bas__table_name.Text(), "CUSTOMER");
        EXPECT_EQ(f.bas__comment_text.Text(), "Customers");
        EXPECT_EQ(forms::ActiveControl(), &f.bas__comment_text);
        EXPECT_EQ(design::StatusBarInfo(), "  Edit record attributes (Update mode)");
      })
      .Do("a new table", [&] { tabma_ms_OpenForm("NAVIGATOR_NEW", 0, "WOLK_TOP_MENU", &dictionary_manager::dict_tviews()); })
      .Check([&] {
        TableForm& f = Form(1);
        EXPECT_EQ(f.Caption, "Table Maintenance[ 2]");
        EXPECT_EQ(State(1).FormMode, "SHOW");
        EXPECT_EQ(f.bas__table_name.Text(), "");
        EXPECT_EQ(f.bas__database_name.Text(), "DBASE_NAME");
        EXPECT_EQ(forms::ActiveControl(), &f.bas__table_name);
      })
      .Type("SITE")
      .Tab()
      .Check([&] { EXPECT_EQ(appservices::gVsCurrTable, "SITE"); })
      // The first window gives its table back when it is active again.
      .Do("activate the first", [&] { Form(0).SetFocus(); })
      .Check([&] {
        EXPECT_EQ(appservices::gVsCurrTable, "CUSTOMER");
        EXPECT_EQ(design::StatusBarInfo(), "  Edit record attributes (Update mode)");
      });
  Start(user);
}

// A first activation whose read of the preset table fails gives the focus
// back to the key field, not to the field that had it before.
TEST_F(TableFormTest, TheKeyFieldTakesTheFocusBackFromTheFirstActivation) {
  appservices::testing::FocusNotingUser user;
  StartSteps(user);
  appservices::testing::ExpectFocusBackFromFailedFirstRead(
      user, frame->Find("status_bar_info"), "Call to tabma_mc_GetRecord failed",
      [] {
        appservices::gVsCurrTable = "CUSTOMER";
        tabma_ms_OpenForm("NAVIGATOR", 0, "WOLK_TOP_MENU", &dictionary_manager::dict_tviews());
      },
      [this] { return &Form().bas__table_name; }, [this] { Form().com_close.UserClick(); });
  Start(user);
  appservices::gVsMiddleware = "ODBC";
}

// A window knows when it closes with the application (the session ends,
// the task list closes the program, the main window closes) and when by
// itself; a refused close is none of them.
TEST_F(TableFormTest, AWindowKnowsWhenItClosesWithTheApplication) {
  const std::string question = "Form: Table Maintenance[ 1].\n\nClose without saving your changes?";
  struct Case {
    int mode;
    const char* closing;
  };
  const Case cases[] = {{forms::vbFormControlMenu, "N"}, {forms::vbFormCode, "N"}, {forms::vbAppWindows, "Y"},
                        {forms::vbAppTaskManager, "Y"}, {forms::vbFormMDIForm, "Y"}};
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto open = [&](const std::string& what) -> forms::ScriptedUser& {
    return user.Do(what, [] {
      appservices::gVsCurrTable = "CUSTOMER";
      tabma_ms_OpenForm("NAVIGATOR", 0, "WOLK_TOP_MENU", &dictionary_manager::dict_tviews());
    });
  };
  for (const Case& c : cases) {
    const std::string mode = std::to_string(c.mode);
    open("open for mode " + mode)
        .Check([&] { Form().mVsAppClosing = c.mode == forms::vbFormCode ? "Y" : "N"; })
        .Do("close, mode " + mode, [&] { Form().Unload(c.mode); })
        .Check([&] {
          EXPECT_FALSE(State().InUse) << mode;
          EXPECT_EQ(Form().mVsAppClosing, c.closing) << mode;
        });
  }
  open("open and change")
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &Form().bas__comment_text); })
      .Type(" changed")
      .Check([&] { Form().mVsAppClosing = "Y"; })
      .Do("the main window closes", [&] { Form().Unload(forms::vbFormMDIForm); })
      .Answer(vbNo, question)
      .Check([&] {
        EXPECT_TRUE(State().InUse);
        EXPECT_EQ(Form().mVsAppClosing, "N");
      })
      .Do("the session ends", [&] { Form().Unload(forms::vbAppWindows); })
      .Answer(vbYes, question)
      .Check([&] {
        EXPECT_FALSE(State().InUse);
        EXPECT_EQ(Form().mVsAppClosing, "Y");
      });
  Start(user);
}

// Instances: the lowest free number is taken again; with none in use the
// arrays start over with one element.
// The window as it loads from the menu: its client area and place from the
// markers, each control where the window's design puts it (in twips, in its
// container), the second window one title bar lower and further right, and
// a window opened from another window 90 right of and 300 below it.
TEST_F(TableFormTest, TheWindowIsLaidOutAsDesigned) {
  const std::vector<appservices::testing::LaidOut> boxes = {
      {"key_frame", "", 30, -45, 8625, 690},
      {"t_bas__table_name", "key_frame", 120, 270, 1155, 240},
      {"Pan_bas__table_name", "key_frame", 1500, 210, 3285, 300},
      {"bas__table_name", "Pan_bas__table_name", 45, 45, 3195, 210},
      {"com_guide", "key_frame", 7695, 225, 825, 375},
      {"Line6", "com_guide", 0, 0, 0, 0},
      // 5985, 135 in the window, over the key frame that starts at 30, -45.
      {"pan_browse", "key_frame", 5955, 180, 1545, 465},
      {"com_first", "pan_browse", 45, 45, 375, 375},
      {"com_prev", "pan_browse", 405, 45, 375, 375},
      {"com_next", "pan_browse", 765, 45, 375, 375},
      {"com_last", "pan_browse", 1125, 45, 375, 375},
      {"tab_attributes", "", 30, 690, 8625, 2805},
      {"attr_frame", "tab_attributes", 45, 315, 8535, 2445},
      {"ext1_frame", "tab_attributes", 45, 315, 8535, 2445},
      {"t_bas__comment_text", "attr_frame", 120, 330, 1320, 240},
      {"Pan_bas__comment_text", "attr_frame", 1500, 285, 4095, 300},
      {"bas__comment_text", "Pan_bas__comment_text", 45, 45, 4005, 210},
      {"Pan_bas__table_name_long", "attr_frame", 1500, 630, 5055, 300},
      {"t_bas__table_name_long", "attr_frame", 120, 675, 1320, 240},
      {"Pan_bas__version", "attr_frame", 1500, 975, 885, 300},
      {"t_bas__version", "attr_frame", 120, 1020, 1320, 240},
      {"Pan_bas__cre_date", "attr_frame", 1500, 1410, 885, 300},
      {"t_bas__cre_date", "attr_frame", 120, 1455, 1320, 240},
      {"Pan_bas__cre_sign", "attr_frame", 3750, 1410, 570, 300},
      {"t_bas__cre_sign", "attr_frame", 2730, 1455, 960, 240},
      {"Pan_bas__mod_date", "attr_frame", 1500, 1770, 885, 300},
      {"t_bas__mod_date", "attr_frame", 120, 1800, 1320, 240},
      {"Pan_bas__mod_sign", "attr_frame", 3750, 1770, 570, 300},
      {"t_bas__mod_sign", "attr_frame", 2715, 1800, 975, 240},
      {"Pan_bas__database_name", "attr_frame", 1500, 2460, 5055, 300},
      {"pan_comm_2", "", 0, 3510, 8610, 465},
      {"com_close", "pan_comm_2", 90, 45, 1140, 375},
      {"com_save", "pan_comm_2", 1305, 45, 1140, 375},
      {"com_delete", "pan_comm_2", 2520, 45, 1140, 375},
      {"com_func_2_alt", "pan_comm_2", 3735, 45, 1140, 375},
      {"com_helpF1", "pan_comm_2", 4950, 45, 1140, 375},
      {"com_ext_1_alt", "pan_comm_2", 6570, 45, 1965, 375},
      {"pan_comm_1", "", 45, 3510, 8565, 465},
      {"com_func_2", "pan_comm_1", 45, 45, 1140, 375},
      {"com_ext_1", "pan_comm_1", 1260, 45, 1965, 375},
      {"picture_hide_buttons", "", 8775, 45, 960, 4110},
      {"shape_size_wh", "", -30, 4080, 8760, 240},
      {"shape_size_tl", "", 90, 4380, 1455, 240},
      {"shape_size_tl_called", "", 90, 4380, 1005, 240},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  NewTable(user)
      .Check([&] {
        TableForm& f = Form(0);
        EXPECT_EQ(std::tuple(f.Left, f.Top, f.ScaleWidth(), f.ScaleHeight()), std::tuple(90, 300, 8760, 4080));
        appservices::testing::ExpectLaidOut(f, boxes);
        // The database field, its panel and its label never show.
        for (const char* hidden : {"Pan_bas__database_name", "bas__database_name", "t_bas__database_name"})
          EXPECT_FALSE(f.Find(hidden)->Visible()) << hidden;
        // Neither page's frame has a caption.
        EXPECT_EQ(f.ext1_frame.Caption, "");
        EXPECT_EQ(f.attr_frame.Caption, "");
        EXPECT_EQ(f.com_escape.Caption, "ESC");
        EXPECT_EQ(f.com_default.Caption, "DEF");
        EXPECT_EQ(f.com_show_calling_form.Caption, "CF");
        EXPECT_EQ(f.BorderStyle, 1);
        EXPECT_TRUE(f.MinButton);
        EXPECT_FALSE(f.MaxButton);
        ASSERT_TRUE(f.Icon);
        EXPECT_EQ(f.Icon->name, "img_min_dict");
        // The hidden buttons lie outside the client area.
        EXPECT_GE(f.picture_hide_buttons.Left, f.ScaleWidth());
        // Every input text box is borderless inside its 3-D panel, whose
        // inset edge frames it, so its text keeps the whole height of the
        // box.
        int boxes_in_panels = 0;
        for (forms::Control* c : f.Controls()) {
          auto* box = dynamic_cast<forms::TextBox*>(c);
          if (box == nullptr || box->container() == nullptr || box->container()->name() != "Pan_" + box->name())
            continue;
          ++boxes_in_panels;
          EXPECT_EQ(box->BorderStyle, 0) << box->name();
          EXPECT_EQ(dynamic_cast<forms::Panel3D*>(box->container())->BevelOuter, 1) << box->name();
        }
        EXPECT_EQ(boxes_in_panels, 19);
      });
  NewTable(user).Check([&] {
    appservices::testing::ExpectOpenedAt(Form(1), 90, 300, 8760, 4080);
  });
  user.Do("called", [&] { tabma_ms_OpenForm("colma_mB", 0, "Maintain Column[ 1]", &Form(1)); })
      .Check([&] {
        TableForm& f = Form(2);
        EXPECT_EQ(f.Caption, "Maintain Column[ 1], (Maintain)");
        EXPECT_EQ(std::tuple(f.Left, f.Top, f.ScaleWidth(), f.ScaleHeight()),
                  std::tuple(Form(1).Left + 90, Form(1).Top + 300, 8760, 4080));
      });
  Start(user);
}

// A child disables its calling table window; another caller name, a
// documentation window's name included, changes nothing; a window that is
// not there is the caller's failure only for the documentation windows.
TEST_F(TableFormTest, DisableFormDisablesOnlyACallingTableWindow) {
  struct Case {
    const char *child, *caller;
    int caller_n;
    bool enabled_after, throws;
  } cases[] = {
      {"tabfi_sB", "tabma_m3", 0, true, false}, {"tabma_m1", "tabma_mT", 0, true, false},
      {"tabfi_sB", "tabma_mB", 7, true, false}, {"tabma_m9", "tabma_mB", 7, true, false},
      {"tabma_m1", "tabma_mB", 7, true, true},  {"tabma_m8", "tabma_mB", -1, true, true},
      {"tabfi_sB", "tabma_mB", 0, false, false},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  NewTable(user).Check([&] {
    const appservices::FindCaller* procs = appservices::FindCallerOf("tabma_mB");
    ASSERT_NE(procs, nullptr);
    ASSERT_TRUE(procs->disable_form);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.child) + " " + c.caller + " " + std::to_string(c.caller_n));
      Form().SetEnabled(true);
      bool thrown = false;
      try {
        procs->disable_form(c.child, 0, c.caller, c.caller_n);
      } catch (...) {
        thrown = true;
      }
      EXPECT_EQ(thrown, c.throws);
      EXPECT_EQ(Form().Enabled(), c.enabled_after);
    }
    Form().SetEnabled(true);
  });
  Start(user);
}

TEST_F(TableFormTest, WindowsTakeTheLowestFreeInstance) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto close_active = [&]() -> forms::ScriptedUser& { return user.Menu(frame->M("file_menu")).Menu(frame->M("file_com_close")); };
  NewTable(user);
  NewTable(user);
  NewTable(user).Check([&] {
    EXPECT_EQ(tabma_ms().mVoForms.size(), 3u);
    EXPECT_EQ(Form(2).Caption, "Table Maintenance[ 3]");
    EXPECT_EQ(frame->ActiveForm(), &Form(2));
  });
  close_active().Check([&] {
    EXPECT_FALSE(State(2).InUse);
    EXPECT_TRUE(State(1).InUse);
  });
  NewTable(user).Check([&] {
    EXPECT_TRUE(State(2).InUse);
    EXPECT_EQ(tabma_ms().mVoForms.size(), 3u);
  });
  NewTable(user).Check([&] { EXPECT_EQ(tabma_ms().mVoForms.size(), 4u); });
  for (int i = 0; i < 4; ++i) close_active();
  user.Check([&] {
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(State(i).InUse) << i;
  });
  NewTable(user).Check([&] {
    EXPECT_EQ(tabma_ms().mVoForms.size(), 1u);
    EXPECT_EQ(tabma_ms().mVtBuffers.size(), 1u);
    EXPECT_TRUE(State(0).InUse);
  });
  Start(user);
}

}  // namespace
}  // namespace tables::testing
