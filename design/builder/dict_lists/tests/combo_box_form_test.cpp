// The combo box and item windows in the running builder on KIVROD, opened
// from the Dictionary menu and the explorer, driven by the scripted user.
#include <cstdio>

#include <gtest/gtest.h>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/tests/focus_noting_user.h"
#include "design/builder/dict_domains/tests/form_fixture.h"
#include "design/builder/dict_lists/combo_box_form.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "design/builder/mainwindow/tests/fixture.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace dict_lists::testing {
namespace {

namespace forms = platform::forms;
using forms::vbOK;
using forms::vbYes;
using design::testing::Dbms;

class ComboBoxFormTest : public dict_domains::testing::DictFormTest {
 protected:
  forms::ScriptedUser& Open(forms::ScriptedUser& user) {
    return user.Check([] { appservices::gVsProject = "RENTAL"; })
        .Menu(frame->M("dictionary_menu"))
        .Menu(frame->M("locma_m_item"));
  }
  ComboBoxForm& Form() { return static_cast<ComboBoxForm&>(*lotma_ms().mVoForms.at(0)); }
  ItemForm& Items() { return static_cast<ItemForm&>(*locma_ms().mVoForms.at(0)); }
  const appservices::FormInstanceState& State() { return lotma_ms().State(0); }
  const appservices::FormInstanceState& ItemState() { return locma_ms().State(0); }
};

using ComboBoxFormDbmsTest = dict_domains::testing::OnEachDbms<ComboBoxFormTest>;

// A new combo box: saved, it stays in the attributes with Items... on; two
// items added, browsed and one deleted; the description changed; then the
// combo box deleted with its items.
TEST_P(ComboBoxFormDbmsTest, CreatesAComboBoxWithItemsAndDeletesThemTogether) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user)
      .Check([&] {
        EXPECT_EQ(Form().Caption, "Maintain Combo Box[ 1]");
        ASSERT_TRUE(Form().Icon);
        EXPECT_EQ(Form().Icon->name, "img_min_dict");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__lov_table_name);
        EXPECT_EQ(design::gVsDbmsName, OnPostgres() ? "PostgreSQL" : "SQLite");
      })
      .Type("colour's")
      .Check([&] { EXPECT_EQ(Form().bas__lov_table_name.Text(), "COLOUR'S"); })
      .Tab()
      .Check([&] {
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(lotma_ms_GetBufferValue("DATA", "qvd_libdef_lov_table", "code_length", 0), "10");
        EXPECT_EQ(lotma_ms_GetBufferValue("DATA", "qvd_libdef_lov_table", "heb_type", 0), "N");
        EXPECT_FALSE(Form().Func(1).Enabled());
        EXPECT_FALSE(Form().com_func_1_alt.Enabled());
        EXPECT_FALSE(Form().com_delete.Enabled());
      })
      .Type("Paint colours")
      .Do("unmark", [] { UnmarkDictionaryObject(); })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_TRUE(DictionaryObjectMarked());
        EXPECT_EQ(BranchRefreshes("COMBOBOXES"), 1);
        EXPECT_EQ(Query("SELECT description FROM qvd_libdef_lov_table WHERE lov_table_name = 'COLOUR''S'"),
                  std::vector<std::string>{"Paint colours"});
        EXPECT_EQ(Query("SELECT nr_of_rows FROM qvd_libdef_lov_table WHERE lov_table_name = 'COLOUR''S'"),
                  std::vector<std::string>{"10"});
        EXPECT_EQ(State().FormMode, "UPDATE");
        // The command row is shown: its Items button is the active one.
        EXPECT_TRUE(Form().com_func_1_alt.Enabled());
        EXPECT_FALSE(Form().Func(1).Enabled());
        EXPECT_TRUE(Form().com_delete.Enabled());
      })
      .Do("items", [&] { Form().com_func_1_alt.UserClick(); })
      .Check([&] {
        // A dialog of its own over the combo box window, which waits for it.
        EXPECT_FALSE(Items().IsMdiChild());
        EXPECT_TRUE(Items().Modal());
        EXPECT_EQ(appservices::gVsOpeningForm, "Y");
        EXPECT_EQ(Items().Caption, "Maintain Combo Box[ 1], (Maintain)");
        // The item window keeps its own icon.
        EXPECT_FALSE(Items().Icon);
        EXPECT_EQ(Items().bas__lov_table_name.Text(), "COLOUR'S");
        EXPECT_EQ(ItemState().FormMode, "SHOW");
        EXPECT_EQ(forms::ActiveControl(), &Items().bas__lov_code);
      })
      // Minimising is allowed, though the window was opened from another.
      .Do("minimise", [&] { Items().SetWindowState(forms::vbMinimized); })
      .Check([&] {
        EXPECT_EQ(Items().WindowState(), forms::vbMinimized);
        EXPECT_EQ(ItemState().Minimised, 1);
      })
      .Do("restore", [&] { Items().SetWindowState(forms::vbNormal); })
      .Check([&] { EXPECT_EQ(ItemState().Minimised, 0); })
      .Do("code", [&] { Items().bas__lov_code.SetFocus(); })
      .Type("RED")
      .Tab()
      .Check([&] { EXPECT_EQ(ItemState().FormMode, "INSERT"); })
      .Type("It's red")
      .Do("unmark", [] { UnmarkDictionaryObject(); })
      .Enter()
      .Check([&] {
        EXPECT_EQ(ItemState().FormMode, "SHOW");
        EXPECT_TRUE(DictionaryObjectMarked());
      })
      .Do("code", [&] { Items().bas__lov_code.SetText("BLUE"); })
      .Tab()
      .Type("Blue")
      .Do("save", [&] { Items().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Query("SELECT lov_code FROM qvd_libdef_lov_value WHERE lov_table_name = 'COLOUR''S' ORDER BY "
                        "lov_code"),
                  (std::vector<std::string>{"BLUE", "RED"}));
        EXPECT_EQ(Query("SELECT lov_descr FROM qvd_libdef_lov_value WHERE lov_code = 'RED'"),
                  std::vector<std::string>{"It's red"});
        EXPECT_EQ(Items().FillCodeList(), "Y");
        EXPECT_EQ(Items().bas__lov_code.ListCount(), 2);
        EXPECT_EQ(Items().bas__lov_code.Text(), "BLUE");
      })
      // Dropped down, the code list shows the stored codes in order and
      // takes the first into the field.
      .Do("clear list", [&] { Items().bas__lov_code.Clear(); })
      .Do("drop down", [&] { Items().bas__lov_code.UserDropDown(); })
      .Check([&] {
        ASSERT_EQ(Items().bas__lov_code.ListCount(), 2);
        EXPECT_EQ(Items().bas__lov_code.List(0), "BLUE");
        EXPECT_EQ(Items().bas__lov_code.List(1), "RED");
        EXPECT_EQ(Items().bas__lov_code.Text(), "BLUE");
      })
      .Do("first", [&] { Items().com_first.UserClick(); })
      .Do("next", [&] { Items().com_next.UserClick(); })
      .Check([&] { EXPECT_EQ(Items().bas__lov_descr.Text(), "It's red"); })
      .Do("next", [&] { Items().com_next.UserClick(); })
      .Answer(vbOK, "No more records.")
      .Do("delete", [&] { Items().com_delete.UserClick(); })
      .Answer(vbYes, "Delete record?")
      .Check([&] {
        EXPECT_EQ(Query("SELECT lov_code FROM qvd_libdef_lov_value WHERE lov_table_name = 'COLOUR''S'"),
                  std::vector<std::string>{"BLUE"});
        EXPECT_EQ(Items().bas__lov_code.Text(), "RED");
      })
      // The list follows the delete when it drops down again.
      .Do("drop down", [&] { Items().bas__lov_code.UserDropDown(); })
      .Check([&] {
        ASSERT_EQ(Items().bas__lov_code.ListCount(), 1);
        EXPECT_EQ(Items().bas__lov_code.List(0), "BLUE");
      })
      .Do("close items", [&] { Items().com_close.UserClick(); })
      .Check([&] {
        EXPECT_FALSE(ItemState().InUse);
        // Back from the items, the combo box's description has the focus.
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__description);
      })
      .Do("unmark", [] { UnmarkDictionaryObject(); })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbYes, "Delete record?")
      .Check([&] {
        EXPECT_TRUE(DictionaryObjectMarked());
        EXPECT_EQ(BranchRefreshes("COMBOBOXES"), 2);
        EXPECT_TRUE(Query("SELECT lov_code FROM qvd_libdef_lov_value WHERE lov_table_name = 'COLOUR''S'").empty());
        EXPECT_TRUE(
            Query("SELECT lov_table_name FROM qvd_libdef_lov_table WHERE lov_table_name = 'COLOUR''S'").empty());
        EXPECT_EQ(State().FormMode, "SHOW");
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// Opened from the explorer on the demo's COUNTRY: straight into its record;
// a change of a column the window does not show, made by another user,
// refuses the save; the item window browses COUNTRY's items only.
TEST_P(ComboBoxFormDbmsTest, TheExplorerOpensCountryAndAnotherUsersChangeIsKept) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("explorer", [&] { lotma_ms_OpenForm({"NAVIGATOR/country/", 0, "WOLK_TOP_MENU", frame.get()}); })
      .Check([&] {
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(Form().bas__description.Text(), "Country codes");
        EXPECT_TRUE(Form().com_func_1_alt.Enabled());
      })
      .Do("another user", [&] {
        OtherUser("UPDATE qvd_libdef_lov_table SET nr_of_rows = 12 WHERE lov_table_name = 'COUNTRY'");
      })
      .Type(" (ISO)")
      .Do("unmark", [] { UnmarkDictionaryObject(); })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "This record has been updated by another user")
      .Check([&] {
        EXPECT_FALSE(DictionaryObjectMarked());
        EXPECT_EQ(BranchRefreshes("COMBOBOXES"), 0);
        EXPECT_EQ(Query("SELECT description FROM qvd_libdef_lov_table WHERE lov_table_name = 'COUNTRY'"),
                  std::vector<std::string>{"Country codes"});
        EXPECT_EQ(Query("SELECT nr_of_rows FROM qvd_libdef_lov_table WHERE lov_table_name = 'COUNTRY'"),
                  std::vector<std::string>{"12"});
        EXPECT_EQ(State().FormMode, "UPDATE");
      })
      // Items... from the popup menu, through the active twin.
      .Do("right press", [&] { Form().attr_frame.MouseDown.Invoke(forms::vbRightButton, 0, 0, 0); })
      .ChoosePopup("Items...",
                   [&](forms::MenuItem&) {
                     forms::MenuItem& items = frame->M("mtab_popup_com_func_1");
                     EXPECT_TRUE(items.Visible() && items.Enabled());
                     EXPECT_EQ(items.Caption, "Items...");
                     return &items;
                   })
      .Do("last", [&] { Items().com_last.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Items().bas__lov_code.Text(),
                  Query("SELECT lov_code FROM qvd_libdef_lov_value WHERE lov_table_name = 'COUNTRY' ORDER BY "
                        "lov_code DESC")
                      .at(0));
      })
      .Do("close items", [&] { Items().com_close.UserClick(); })
      .Do("undo", [&] { Form().com_undo.UserClick(); })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The item window over COUNTRY: an item read into the attributes and
// changed by another user meanwhile is not saved, and their description
// stays; read afresh, the change goes through. An item that another user
// deleted meanwhile is not written again either.
TEST_P(ComboBoxFormDbmsTest, TheItemWindowKeepsAnotherUsersChangeOfAnItem) {
  std::string code;
  auto descr = [&] {
    return Query("SELECT lov_descr FROM qvd_libdef_lov_value WHERE lov_table_name = 'COUNTRY' AND lov_code = '" +
                 code + "'");
  };
  auto enter = [&](forms::ScriptedUser& u) -> forms::ScriptedUser& {
    return u.Do("key", [&] { Items().bas__lov_code.SetFocus(); })
        .Do("code", [&] { Items().bas__lov_code.SetText(code); })
        .Enter()
        .Check([&] {
          EXPECT_EQ(ItemState().FormMode, "UPDATE");
          EXPECT_EQ(forms::ActiveControl(), &Items().bas__lov_descr);
        });
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("explorer", [&] { lotma_ms_OpenForm({"NAVIGATOR/country/", 0, "WOLK_TOP_MENU", frame.get()}); })
      .Do("items", [&] { Form().com_func_1_alt.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Items().bas__lov_table_name.Text(), "COUNTRY");
        code = Query("SELECT lov_code FROM qvd_libdef_lov_value WHERE lov_table_name = 'COUNTRY' ORDER BY lov_code")
                   .at(0);
      });
  enter(user)
      .Check([&] { EXPECT_EQ(Items().bas__lov_descr.Text(), descr().at(0)); })
      .Do("another user", [&] {
        OtherUser("UPDATE qvd_libdef_lov_value SET lov_descr = 'Theirs' WHERE lov_table_name = 'COUNTRY' AND "
                  "lov_code = '" + code + "'");
      })
      .Do("select", [&] { Replace(Items().bas__lov_descr)(); })
      .Type("Mine")
      .Do("unmark", [] { UnmarkDictionaryObject(); })
      .Do("save", [&] { Items().com_save.UserClick(); })
      .Answer(vbOK, "This record has been updated by another user")
      .Check([&] {
        EXPECT_EQ(descr(), std::vector<std::string>{"Theirs"});
        EXPECT_EQ(ItemState().FormMode, "UPDATE");
        EXPECT_EQ(Items().bas__lov_descr.Text(), "Mine");
        EXPECT_FALSE(DictionaryObjectMarked());
      })
      .Do("undo", [&] { Items().com_undo.UserClick(); })
      .Check([&] { EXPECT_NE(Items().bas__lov_descr.Text(), "Mine"); });
  // Read again: their description shows, and mine is saved over it.
  enter(user)
      .Check([&] { EXPECT_EQ(Items().bas__lov_descr.Text(), "Theirs"); })
      .Do("select", [&] { Replace(Items().bas__lov_descr)(); })
      .Type("Mine")
      .Do("save", [&] { Items().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(descr(), std::vector<std::string>{"Mine"});
        EXPECT_EQ(ItemState().FormMode, "SHOW");
        EXPECT_TRUE(DictionaryObjectMarked());
      });
  // Deleted by another user while it is in the attributes.
  enter(user)
      .Do("another user", [&] {
        OtherUser("DELETE FROM qvd_libdef_lov_value WHERE lov_table_name = 'COUNTRY' AND lov_code = '" + code + "'");
      })
      .Do("select", [&] { Replace(Items().bas__lov_descr)(); })
      .Type("Again")
      .Do("save", [&] { Items().com_save.UserClick(); })
      .Answer(vbOK, "This record has been updated by another user")
      .Check([&] {
        EXPECT_TRUE(descr().empty());
        EXPECT_EQ(ItemState().FormMode, "UPDATE");
      })
      .Do("undo", [&] { Items().com_undo.UserClick(); })
      .Do("close items", [&] { Items().com_close.UserClick(); })
      .Check([&] {
        EXPECT_FALSE(ItemState().InUse);
        // Back from the items, the combo box's description has the focus.
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__description);
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The code list of a combo box with more than a page of codes, the last
// of them ending in a blank: dropped down, it shows every code once, in
// order and without its trailing blanks, and the stored code keeps them.
TEST_P(ComboBoxFormDbmsTest, TheCodeListShowsEveryCodeOnceAlsoOneEndingInABlank) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  std::vector<std::string> stored;
  user.Do("explorer", [&] { lotma_ms_OpenForm({"NAVIGATOR/country/", 0, "WOLK_TOP_MENU", frame.get()}); })
      .Do("more codes", [&] {
        for (int i = 1; i <= 60; ++i) {
          char code[8];
          std::snprintf(code, sizeof code, "ZZ%02d", i);
          OtherUser(std::string("INSERT INTO qvd_libdef_lov_value VALUES ('COUNTRY', '") + code +
                    "', 'x', '2000-01-01 00:00:00')");
        }
        OtherUser("INSERT INTO qvd_libdef_lov_value VALUES ('COUNTRY', 'ZZZ ', 'x', '2000-01-01 00:00:00')");
        for (const std::string& code :
             Query("SELECT lov_code FROM qvd_libdef_lov_value WHERE lov_table_name = 'COUNTRY' ORDER BY lov_code"))
          stored.push_back(code.substr(0, code.find_last_not_of(' ') + 1));
        ASSERT_GT(stored.size(), 60u);
        EXPECT_EQ(stored.back(), "ZZZ");
      })
      .Do("items", [&] { Form().com_func_1_alt.UserClick(); })
      .Do("drop down", [&] { Items().bas__lov_code.UserDropDown(); })
      .Check([&] {
        std::vector<std::string> listed;
        for (int i = 0; i < Items().bas__lov_code.ListCount(); ++i) listed.push_back(Items().bas__lov_code.List(i));
        EXPECT_EQ(listed, stored);
        EXPECT_EQ(Items().bas__lov_code.Text(), stored.front());
        EXPECT_EQ(Query("SELECT lov_descr FROM qvd_libdef_lov_value WHERE lov_code = 'ZZZ '"),
                  std::vector<std::string>{"x"});
      })
      .Do("close items", [&] { Items().com_close.UserClick(); })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// COUNTRY is the combo box of the column CUSTOMER.CU_COUNTRY. The
// explorer's delete refuses it and names the column; nothing goes. Its own
// window deletes it with its items after the usual question, and the column
// keeps naming it.
TEST_P(ComboBoxFormDbmsTest, AComboBoxInUseIsRefusedByTheExplorerButDeletedByItsWindow) {
  std::size_t items = 0;
  std::vector<std::string> naming;
  const std::string naming_query =
      "SELECT column_name FROM qvd_libdef_fields WHERE lov_table_name = 'COUNTRY' "
      "ORDER BY table_name, column_name";
  auto dict = [] { return &dictionary_manager::dict_tviews(); };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("show the Dictionary Manager", [&] {
        appservices::gVsProject = "RENTAL";
        dict()->Show();
        items = Query("SELECT lov_code FROM qvd_libdef_lov_value WHERE lov_table_name = 'COUNTRY'").size();
        EXPECT_GT(items, 0u);
        naming = Query(naming_query);
        EXPECT_FALSE(naming.empty());
      })
      .ToggleNode(dict()->tree_dictman, "ComboBox#")
      .ClickNode(dict()->tree_dictman, "ComboBox#COUNTRY")
      .Key(forms::vbKeyDelete)
      .Answer(vbYes, "Delete the ComboBox 'COUNTRY' from the Design Database ?")
      .Answer(vbOK, "Deletion of combobox table COUNTRY is not allowed.\n\nUsed in table CUSTOMER, column CU_COUNTRY.")
      .Check([&] {
        EXPECT_EQ(Query("SELECT lov_table_name FROM qvd_libdef_lov_table WHERE lov_table_name = 'COUNTRY'"),
                  std::vector<std::string>{"COUNTRY"});
        EXPECT_EQ(Query("SELECT lov_code FROM qvd_libdef_lov_value WHERE lov_table_name = 'COUNTRY'").size(), items);
        EXPECT_TRUE(dict()->tree_dictman.Exists("ComboBox#COUNTRY"));
      })
      // A double click opens its window.
      .DblClickNode(dict()->tree_dictman, "ComboBox#COUNTRY")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(Form().bas__lov_table_name.Text(), "COUNTRY");
      })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbYes, "Delete record?")
      .Check([&] {
        EXPECT_TRUE(Query("SELECT lov_table_name FROM qvd_libdef_lov_table WHERE lov_table_name = 'COUNTRY'").empty());
        EXPECT_TRUE(Query("SELECT lov_code FROM qvd_libdef_lov_value WHERE lov_table_name = 'COUNTRY'").empty());
        EXPECT_EQ(BranchRefreshes("COMBOBOXES"), 1);
        // Back in the key area on the deleted name, the description blank.
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Form().bas__lov_table_name.Text(), "COUNTRY");
        EXPECT_EQ(Form().bas__description.Text(), "");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__lov_table_name);
        // The column still names the combo box; nothing else was changed.
        EXPECT_EQ(Query(naming_query), naming);
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// Without the row of command buttons the window's own Items button is the
// active one, and the row's buttons are no tab stops.
TEST_F(ComboBoxFormTest, WithoutTheCommandRowTheOwnItemsButtonActs) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("option", [] { appservices::gVsCommandButtonsMtab = "N"; })
      .Do("explorer", [&] { lotma_ms_OpenForm({"NAVIGATOR/country/", 0, "WOLK_TOP_MENU", frame.get()}); })
      .Check([&] {
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_TRUE(Form().Func(1).Enabled());
        EXPECT_FALSE(Form().com_func_1_alt.Enabled());
        EXPECT_TRUE(Form().Func(1).TabStop);
        EXPECT_FALSE(Form().com_save.TabStop);
        EXPECT_FALSE(Form().com_func_1_alt.TabStop);
      })
      .Do("items", [&] { Form().Func(1).UserClick(); })
      .Check([&] { EXPECT_EQ(Items().bas__lov_table_name.Text(), "COUNTRY"); })
      .Escape()
      .Check([&] { EXPECT_FALSE(ItemState().InUse); })
      .Escape()
      .Check([&] { EXPECT_FALSE(State().InUse); })
      .Do("option", [] { appservices::gVsCommandButtonsMtab = "Y"; });
  Start(user);
  appservices::gVsCommandButtonsMtab = "Y";
}

// A new combo box saved by Enter while the description keeps the focus: the
// window is in UPDATE mode with the Items button on at once, and it opens
// the item window on the new combo box.
TEST_F(ComboBoxFormTest, ANewComboBoxSavedByEnterHasItemsAtOnce) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user)
      .Type("shades")
      .Tab()
      .Type("Shades of grey")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_FALSE(Form().com_func_1_alt.Enabled());
        // The button allows every mode; its flag is off until the combo box
        // is stored.
        EXPECT_EQ(State().FuncMode[1], "");
        EXPECT_EQ(appservices::gVsFuncEnabled1, "N");
      })
      .Enter()
      .Check([&] {
        EXPECT_EQ(Query("SELECT description FROM qvd_libdef_lov_table WHERE lov_table_name = 'SHADES'"),
                  std::vector<std::string>{"Shades of grey"});
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__description);
        EXPECT_TRUE(Form().com_func_1_alt.Enabled());
        EXPECT_FALSE(Form().Func(1).Enabled());
        EXPECT_EQ(appservices::gVsFuncEnabled1, "Y");
      })
      .Do("items", [&] { Form().com_func_1_alt.UserClick(); })
      .Check([&] {
        ASSERT_TRUE(ItemState().InUse);
        EXPECT_EQ(Items().bas__lov_table_name.Text(), "SHADES");
      })
      .Do("close items", [&] { Items().com_close.UserClick(); })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

forms::Form* ShownForm(const std::string& name) {
  for (forms::Form* f : forms::Forms())
    if (f->name() == name && f->Visible()) return f;
  return nullptr;
}

// Any mouse button on the Guide Me panel of either window shows the guide
// of that window.
TEST_F(ComboBoxFormTest, AnyButtonOnTheGuidePanelShowsTheGuide) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user);
  for (int button : {forms::vbLeftButton, forms::vbRightButton, forms::vbMiddleButton})
    user.Do("guide " + std::to_string(button), [&, button] { Form().com_guide.UserClick(button); })
        .Check([button] { EXPECT_NE(ShownForm("guide_form_modal"), nullptr) << button; })
        .Do("close Guide Me", mainwindow::testing::ClickOn("guide_form_modal", "com_close"));
  user.Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The code list is read with the hourglass showing, and the pointer is set
// back once it is read.
TEST_F(ComboBoxFormTest, TheCodeListIsReadUnderTheHourglass) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  std::size_t from = 0;
  user.Do("explorer", [&] { lotma_ms_OpenForm({"NAVIGATOR/country/", 0, "WOLK_TOP_MENU", frame.get()}); })
      .Do("items", [&] { Form().com_func_1_alt.UserClick(); })
      .Do("mark", [&] { from = forms::GetJournal().entries().size(); })
      .Do("drop down", [&] { Items().bas__lov_code.UserDropDown(); })
      .Check([&] {
        EXPECT_GT(Items().bas__lov_code.ListCount(), 0);
        std::vector<std::string> pointers;
        const auto& entries = forms::GetJournal().entries();
        for (std::size_t i = from; i < entries.size(); ++i)
          if (entries[i].text.rfind("Screen.MousePointer ", 0) == 0) pointers.push_back(entries[i].text);
        EXPECT_EQ(pointers, (std::vector<std::string>{"Screen.MousePointer 11", "Screen.MousePointer 0"}));
        EXPECT_EQ(forms::Screen().MousePointer(), forms::vbDefault);
      })
      .Do("close items", [&] { Items().com_close.UserClick(); })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A field check that passed leaves the checks skipped for the button the
// focus went to, until a field takes the focus.
TEST_F(ComboBoxFormTest, FieldChecksLeaveTheSkipFlagSet) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto skip = [](const std::string& expected) {
    return [expected] { EXPECT_EQ(appservices::gVsSkipFieldCheck, expected); };
  };
  Open(user)
      .Type("shades")
      .Check(skip("N"))
      .Do("left for the Close button", [&] { Form().com_close.SetFocus(); })
      .Check(skip("Y"))
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// Where each control of the two windows stands: the command row
// pan_comm_2, the own buttons and the extension buttons "EF1" .. "EF8" in
// pan_comm_1 (behind Items... on the combo box window, below the command
// row and outside the item window), the item window's combo box name and
// spare text box in a hidden panel of the key frame.
TEST_F(ComboBoxFormTest, EachControlStandsInItsPanel) {
  struct Placed {
    const char* control;
    const char* container;
  };
  const Placed combo_boxes[] = {{"pan_comm_2", ""},          {"com_helpF1", "pan_comm_2"}, {"com_delete", "pan_comm_2"},
                                {"com_save", "pan_comm_2"},  {"com_close", "pan_comm_2"},  {"com_func_1_alt", "pan_comm_2"},
                                {"com_func_1", "pan_comm_1"}, {"com_func_2", "pan_comm_1"}, {"com_func_8", "pan_comm_1"},
                                {"com_ext_1", "pan_comm_1"},  {"com_ext_8", "pan_comm_1"}};
  const Placed items[] = {{"pan_comm_2", ""},           {"com_helpF1", "pan_comm_2"},     {"com_delete", "pan_comm_2"},
                          {"com_save", "pan_comm_2"},   {"com_close", "pan_comm_2"},      {"pan_comm_1", ""},
                          {"com_func_1", "pan_comm_1"}, {"com_func_8", "pan_comm_1"},     {"com_ext_1", "pan_comm_1"},
                          {"com_ext_8", "pan_comm_1"},  {"pan_key_hidden", "key_frame"},
                          {"bas__lov_table_name", "pan_key_hidden"}, {"bas__lov_codex", "pan_key_hidden"}};
  auto expect_placed = [](forms::Form& f, const auto& placed) {
    for (const Placed& p : placed) {
      forms::Control* c = f.Find(p.control);
      if (!c) {
        ADD_FAILURE() << f.name() << " has no " << p.control;
        continue;
      }
      const std::string container = c->container() ? c->container()->name() : "";
      EXPECT_EQ(container, p.container) << f.name() << " " << p.control;
    }
    for (int i = 1; i <= 8; ++i)
      EXPECT_EQ(dynamic_cast<forms::CommandButton&>(*f.Find("com_ext_" + std::to_string(i))).Caption,
                "EF" + std::to_string(i))
          << f.name();
    EXPECT_EQ(f.Find("pan_comm"), nullptr) << f.name();
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  for (const char* row : {"Y", "N"}) {
    user.Do(std::string("row ") + row, [row] { appservices::gVsCommandButtonsMtab = row; })
        .Do("explorer", [&] { lotma_ms_OpenForm({"NAVIGATOR/country/", 0, "WOLK_TOP_MENU", frame.get()}); })
        .Check([&] {
          expect_placed(Form(), combo_boxes);
          // No extension button shows over the Items button.
          for (int i = 1; i <= 8; ++i) EXPECT_FALSE(Form().Find("com_ext_" + std::to_string(i))->Visible());
          // Nor any of the function buttons the window does not use.
          for (int i = 2; i <= 8; ++i) EXPECT_FALSE(Form().Func(i).Visible()) << i;
        })
        .Do("items", [&, row] { (std::string(row) == "Y" ? Form().com_func_1_alt : Form().Func(1)).UserClick(); })
        .Check([&, row] {
          ItemForm& f = Items();
          expect_placed(f, items);
          auto at = [&f](const char* name) -> forms::Control& { return *f.Find(name); };
          EXPECT_FALSE(at("pan_key_hidden").Visible());
          EXPECT_EQ(f.bas__lov_table_name.Text(), "COUNTRY");
          EXPECT_TRUE(dynamic_cast<forms::TextBox&>(at("bas__lov_codex")).Text().empty());
          // The command row below the attributes, shown by the window's
          // height; the function and extension buttons below it, never.
          forms::Control& row2 = at("pan_comm_2");
          forms::Control& row1 = at("pan_comm_1");
          EXPECT_GE(row2.Top, f.attr_frame.Top + f.attr_frame.Height);
          EXPECT_GE(row1.Top, row2.Top + row2.Height);
          EXPECT_GE(row1.Top, f.ScaleHeight());
          EXPECT_EQ(row2.Top + row2.Height <= f.ScaleHeight(), std::string(row) == "Y") << row;
        })
        .Escape()
        .Check([&] { EXPECT_FALSE(ItemState().InUse); })
        .Escape()
        .Check([&] { EXPECT_FALSE(State().InUse); });
  }
  Start(user);
  appservices::gVsCommandButtonsMtab = "Y";
}

// At the first activation the key field is the field that gets the focus
// back, already while the record of an explorer's key is read: a failed
// read's message returns the focus to the key field, not to a field of the
// window that was used before.
TEST_F(ComboBoxFormTest, TheKeyFieldTakesTheFocusBackFromTheFirstActivation) {
  appservices::testing::FocusNotingUser user;
  StartSteps(user);
  user.Do("focus elsewhere", [&] { appservices::gVoFocusField = frame->Find("status_bar_info"); })
      .Do("unknown middleware", [] { appservices::gVsMiddleware = "BOGUS"; })
      .DoAwaiting("explorer", "Call to lotma_mc_GetRecord failed", [&] {
        lotma_ms_OpenForm({"NAVIGATOR/country/", 0, "WOLK_TOP_MENU", frame.get()});
      })
      .AnswerStartingWith(vbOK, "Call to lotma_mc_GetRecord failed")
      .Check([&] {
        ASSERT_FALSE(user.at_box.empty());
        EXPECT_EQ(user.at_box.front(), &Form().bas__lov_table_name);
      })
      .Do("close", [&] {
        appservices::gVsMiddleware = "ODBC";
        Form().com_close.UserClick();
      });
  Start(user);
  appservices::gVsMiddleware = "ODBC";
}

INSTANTIATE_TEST_SUITE_P(Dbms, ComboBoxFormDbmsTest, ::testing::Values(Dbms::kSqlite, Dbms::kPostgres), design::testing::DbmsName);

}  // namespace
}  // namespace dict_lists::testing
