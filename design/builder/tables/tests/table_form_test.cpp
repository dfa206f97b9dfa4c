// The table form in the running builder on the demo dataset KIVROD, opened
// by the scripted user from the Dictionary menu's New Table item.
#include <gtest/gtest.h>

#include <filesystem>

#include "design/builder/appservices/app_state.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/builder/tables/table_form.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace tables::testing {
namespace {

namespace forms = platform::forms;
using forms::vbNo;
using forms::vbOK;
using forms::vbYes;

class TableFormTest : public module_parts::testing::KivrodBuilderTest {
 protected:
  void SetUp() override {
    KivrodBuilderTest::SetUp();
    if (HasFatalFailure()) return;
    tabma_ms().Reset();
    dictionary_manager::ResetDictTviews();
  }
  void TearDown() override {
    tabma_ms().Reset();
    dictionary_manager::ResetDictTviews();
    MainWindowTest::TearDown();
  }
  forms::ScriptedUser& NewTable(forms::ScriptedUser& user) {
    return user.Check([] { appservices::gVsProject = "ORDERS"; })
        .Menu(frame->M("dictionary_menu"))
        .Menu(frame->M("tabma_m_item"));
  }
  TableForm& Form(int n = 0) { return tabma_mB(n); }
  const appservices::FormInstanceState& State(int n = 0) { return tabma_ms().State(n); }
  std::vector<std::string> Prototype(const std::string& name) {
    return Query("SELECT name FROM sqlite_master WHERE type = 'table' AND name = '" + name + "'");
  }
};

// New Table from the Dictionary menu: a new table with its delete option
// is saved and its prototype table made; then browsed, changed, undone.
TEST_F(TableFormTest, NewTableFromTheDictionaryMenuIsSavedWithItsPrototypeTable) {
  forms::ScriptedUser user;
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
        EXPECT_EQ(Prototype("order_line"), std::vector<std::string>{"order_line"});
        EXPECT_EQ(appservices::gVsCurrTable, "ORDER_LINE");
        auto& dict = dictionary_manager::dict_tviews();
        EXPECT_EQ(dict.Refreshes(), 1);
        EXPECT_TRUE(dict.tree_dictdll.Exists("OLETables#ORDER_LINE"));
        EXPECT_EQ(dict.DictGenState(), "DictionaryObjectChanged");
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
TEST_F(TableFormTest, DeleteRefusesAUsedTableAndRemovesAnUnusedOne) {
  forms::ScriptedUser user;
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

// The key is checked when it is left; a name that belongs to a view is
// not taken into the attribute area.
TEST_F(TableFormTest, TheKeyRefusesBadNamesAndViews) {
  forms::ScriptedUser user;
  StartSteps(user);
  user.Do("a view",
          [&] { Query("INSERT INTO qvd_libdef_relations (table_name, table_type) VALUES ('VZ_VIEW', 'V')"); });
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
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__table_name);
      });
  Start(user);
}

// Instances: the lowest free number is taken again; with none in use the
// arrays start over with one element.
TEST_F(TableFormTest, WindowsTakeTheLowestFreeInstance) {
  forms::ScriptedUser user;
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
