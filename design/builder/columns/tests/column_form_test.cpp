// The column form in the running builder on the demo dataset KIVROD, opened
// by the scripted user from the Dictionary menu's column items with a
// column list shown in the Dictionary Manager's table details.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/tests/focus_noting_user.h"
#include "design/builder/columns/column_form.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/find/finders.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace columns::testing {
namespace {

namespace forms = platform::forms;
using forms::vbNo;
using forms::vbOK;
using forms::vbYes;
using Rows = std::vector<std::string>;

class ColumnFormTest : public module_parts::testing::KivrodBuilderTest {
 protected:
  void SetUp() override {
    KivrodBuilderTest::SetUp();
    if (HasFatalFailure()) return;
    colma_ms().Reset();
    dictionary_manager::ResetDictTviews();
    find::ResetFinders();
  }
  void TearDown() override {
    find::ResetFinders();
    colma_ms().Reset();
    dictionary_manager::ResetDictTviews();
    MainWindowTest::TearDown();
  }
  static dictionary_manager::DictTviews& Dict() { return dictionary_manager::dict_tviews(); }
  // The table details of the Dictionary Manager show CUSTOMER with its
  // columns; `node` is selected ("" the column list itself).
  forms::ScriptedUser& ShowColumns(forms::ScriptedUser& user, const std::string& node = "") {
    return user.Do("table details", [node] {
      appservices::gVsProject = "ORDERS";
      appservices::gVsCurrTable = "CUSTOMER";
      // As a click on CUSTOMER in the Dictionary Manager shows it; its
      // Columns opened (again).
      if (!Dict().Visible()) Dict().Show();
      Dict().InitTWDetails("CUSTOMER", "Table", false, "");
      auto& tree = Dict().tree_twdetails;
      forms::Node& columns = tree.Item("Table#CUSTOMER#Columns");
      if (columns.Expanded()) columns.SetExpanded(false);
      columns.SetExpanded(true);
      tree.SetSelectedItem(&tree.Item(node.empty() ? "Table#CUSTOMER#Columns" : "Table#CUSTOMER#Columns#" + node));
    });
  }
  forms::ScriptedUser& DictItem(forms::ScriptedUser& user, const char* item) {
    return user.Menu(frame->M("dictionary_menu")).Menu(frame->M(item));
  }
  // The builder started and the column `name` of CUSTOMER opened from the
  // Dictionary menu.
  forms::ScriptedUser& EditColumn(forms::ScriptedUser& user, const std::string& name) {
    StartSteps(user);
    ShowColumns(user, name);
    return DictItem(user, "dictedit_item_m");
  }
  static ColumnForm& Form(int n = 0) { return colma_mB(n); }
  static const appservices::FormInstanceState& State(int n = 0) { return colma_ms().State(n); }
  static std::string Valid(const std::string& column) { return colma_ms_GetBufferValue("VALID", kFields, column, 0); }
  Rows Stored(const std::string& column, const std::string& name) {
    return Query("SELECT " + column + " FROM qvd_libdef_fields WHERE table_name = 'CUSTOMER' AND column_name = '" +
                 name + "'");
  }
  Rows PrototypeColumns() { return Query("SELECT name FROM pragma_table_info('customer') ORDER BY name"); }
  static bool Has(const Rows& rows, const std::string& v) {
    for (const std::string& r : rows)
      if (r == v) return true;
    return false;
  }
  // A field of the window of instance 0, found when the step runs.
  using Field = std::function<forms::Control&()>;
  template <class C>
  static Field F(C ColumnForm::*member) {
    return [member]() -> forms::Control& { return Form().*member; };
  }
  static forms::ScriptedUser& Tab(forms::ScriptedUser& user, int index) {
    return user.Do("choose tab " + std::to_string(index), [index] { Form().tab_attributes.UserSelect(index); });
  }
  // Focus to a field, its text selected, then typed over.
  static forms::ScriptedUser& Enter(forms::ScriptedUser& user, Field field, const std::string& text) {
    user.Do("click", [field] { field().UserClick(); }).Do("select", [field] {
      if (auto* t = dynamic_cast<forms::TextBox*>(&field())) {
        t->SetSelStart(0);
        t->SetSelLength(static_cast<int>(t->Text().size()));
      } else if (auto* c = dynamic_cast<forms::ComboBox*>(&field())) {
        c->SetSelStart(0);
        c->SetSelLength(static_cast<int>(c->Text().size()));
      }
    });
    if (!text.empty()) {
      user.Type(text);
    } else {
      user.Type("\b");
    }
    return user;
  }
  static std::string TextOf(forms::Control& c) {
    if (auto* t = dynamic_cast<forms::TextBox*>(&c)) return t->Text();
    if (auto* b = dynamic_cast<forms::ComboBox*>(&c)) return b->Text();
    return "";
  }
};

// A new column from the Dictionary menu: typed, given a domain, a combo
// box, a default and a condition, saved into the design database and the
// prototype table, browsed, and deleted again.
TEST_F(ColumnFormTest, ANewColumnIsTypedSavedBrowsedAndDeleted) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  ShowColumns(user).Menu(frame->M("dictionary_menu")).Check([&] {
    EXPECT_EQ(frame->M("dictnew_item_m").Caption, "&New Column...");
    EXPECT_TRUE(frame->M("dictnew_item_m").Enabled());
  });
  user.Menu(frame->M("dictnew_item_m"))
      .Check([&] {
        ColumnForm& f = Form();
        EXPECT_EQ(f.Caption, "Maintain Table Column[ 1] [CUSTOMER]");
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(forms::ActiveControl(), &f.bas__column_name);
        EXPECT_EQ(colma_ms_GetBufferValue("DATA", "tmp", "CurrTable", 0), "CUSTOMER");
      })
      .Type("cu_email")
      .Check([&] { EXPECT_EQ(Form().bas__column_name.Text(), "CU_EMAIL"); })
      .Tab()
      .Check([&] {
        ColumnForm& f = Form();
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(f.bas__col_name_long.Text(), "cu_email");
        EXPECT_EQ(forms::ActiveControl(), &f.bas__domain_name);
        EXPECT_EQ(f.bas__data_type.Text(), "A");
        EXPECT_EQ(f.bas__char_input.Text(), "1");
        EXPECT_EQ(f.bas__neg_pos.Text(), "P");
        EXPECT_EQ(f.bas__modify_code.Value(), forms::vbChecked);
        EXPECT_FALSE(f.bas__decimals.Enabled());
        EXPECT_EQ(design::StatusBarInfo(), "  Edit record attributes (Insert mode)");
      })
      .Type("toggle")
      .Tab()
      .Check([&] {
        ColumnForm& f = Form();
        EXPECT_EQ(f.bas__domain_name.Text(), "TOGGLE");
        EXPECT_EQ(f.SR01_description.Text(), "Toggle field, Y or N");
        EXPECT_EQ(f.bas__upcase.Value(), forms::vbChecked);
        EXPECT_FALSE(f.bas__data_type.Enabled());
        EXPECT_FALSE(f.bas__char_stored.Enabled());
      })
      .Type("E-mail");
  Tab(user, 3).Check([&] {
    ColumnForm& f = Form();
    EXPECT_TRUE(f.ext2_frame.Visible());
    EXPECT_EQ(forms::ActiveControl(), &f.bas__lov_code);
  });
  Enter(user, F(&ColumnForm::bas__lov_code), "y")
      .Tab()
      .Check([&] {
        EXPECT_FALSE(Form().bas__validation.Enabled());
        EXPECT_TRUE(Form().bas__lov_table_name.Enabled());
      });
  Enter(user, F(&ColumnForm::bas__lov_table_name), "country").Tab().Check([&] {
    EXPECT_EQ(Form().SR02_description.Text(), "Country codes");
  });
  Tab(user, 2).Check([&] {
    EXPECT_EQ(forms::ActiveControl(), &Form().bas__def_value);
  });
  user.Type("Y").Tab();
  Enter(user, F(&ColumnForm::bas__access_test), "@customer.cu_country='SE'").Tab();
  user.Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Stored("domain_name", "CU_EMAIL"), Rows{"TOGGLE"});
        EXPECT_EQ(Stored("comment_text", "CU_EMAIL"), Rows{"E-mail"});
        EXPECT_EQ(Stored("lov_code", "CU_EMAIL"), Rows{"Y"});
        EXPECT_EQ(Stored("lov_table_name", "CU_EMAIL"), Rows{"COUNTRY"});
        EXPECT_EQ(Stored("def_value", "CU_EMAIL"), Rows{"Y"});
        EXPECT_EQ(Stored("access_test", "CU_EMAIL"), Rows{"@CUSTOMER.CU_COUNTRY='SE'"});
        EXPECT_EQ(Stored("upcase", "CU_EMAIL"), Rows{"Y"});
        EXPECT_EQ(Stored("modify_code", "CU_EMAIL"), Rows{"Y"});
        EXPECT_TRUE(Has(PrototypeColumns(), "cu_email"));
        EXPECT_TRUE(Dict().tree_twdetails.Exists("Table#CUSTOMER#Columns#CU_EMAIL"));
        EXPECT_FALSE(Form().com_save.Enabled());
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__column_name);
      })
      // Browse: the new column is the table's last.
      .Do("first", [&] { Form().com_first.UserClick(); })
      .Check([&] { EXPECT_EQ(Form().bas__column_name.Text(), "CUSTOMER_ID"); })
      .Do("last", [&] { Form().com_last.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Form().bas__column_name.Text(), "CU_EMAIL");
        EXPECT_EQ(Form().bas__lov_table_name.Text(), "COUNTRY");
      })
      .Do("next", [&] { Form().com_next.UserClick(); })
      .Answer(vbOK, "No more records.")
      // A used column is refused with its use; the new one goes.
      .Do("select", [&] { SelectAll(Form().bas__column_name)(); })
      .Type("CU_PHONE_NO")
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbYes, "Delete record?")
      .Answer(vbOK, "Deletion of column CU_PHONE_NO is not allowed.\n\nUsed in screen, module CUSTLST , panel "
                    "WOLK_PC_DBOX_BP.")
      .Check([&] {
        EXPECT_EQ(Stored("column_name", "CU_PHONE_NO"), Rows{"CU_PHONE_NO"});
        // The Delete button sends the focus to the default button after its
        // messages.
        EXPECT_EQ(forms::ActiveControl(), &Form().com_default);
      })
      .Do("click the key", [&] { Form().bas__column_name.UserClick(); })
      .Do("select", [&] { SelectAll(Form().bas__column_name)(); })
      .Type("CUSTOMER_ID")
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbOK, "Column CUSTOMER_ID.\n\nThe column is part of the primary key.\nYou must remove the column from "
                    "the primary key before deleteing it.")
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &Form().com_default); })
      // A where-used check that fails refuses the delete, the two line feeds
      // of the refusal standing without a reason below them.
      .Do("click the key", [&] { Form().bas__column_name.UserClick(); })
      .Do("select", [&] { SelectAll(Form().bas__column_name)(); })
      .Type("CU_EMAIL")
      .Do("the check cannot read", [&] { Query("ALTER TABLE qvd_common_select RENAME TO qvd_common_select_gone"); })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbYes, "Delete record?")
      .AnswerStartingWith(vbOK, "Call to ChkDel failed")
      .Answer(vbOK, "Deletion of column CU_EMAIL is not allowed.\n\n")
      .Do("the check reads again", [&] { Query("ALTER TABLE qvd_common_select_gone RENAME TO qvd_common_select"); })
      .Check([&] { EXPECT_EQ(Stored("column_name", "CU_EMAIL"), Rows{"CU_EMAIL"}); })
      .Do("click the key", [&] { Form().bas__column_name.UserClick(); })
      .Do("select", [&] { SelectAll(Form().bas__column_name)(); })
      .Type("CU_EMAIL")
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbYes, "Delete record?")
      .Check([&] {
        EXPECT_TRUE(Stored("column_name", "CU_EMAIL").empty());
        EXPECT_FALSE(Has(PrototypeColumns(), "cu_email"));
        EXPECT_FALSE(Dict().tree_twdetails.Exists("Table#CUSTOMER#Columns#CU_EMAIL"));
        EXPECT_EQ(Form().bas__column_name.Text(), "CU_EMAIL");
        EXPECT_EQ(Form().bas__comment_text.Text(), "");
      })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbOK, "Record does not exist.")
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &Form().com_default); })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// Edit Column opens the selected column in its attributes; the type,
// storage, date, name and condition rules refuse bad values as the field
// is left, put the value at entry back and keep the focus.
TEST_F(ColumnFormTest, FieldRulesRefuseBadValuesWhenTheFieldIsLeft) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  ShowColumns(user, "CU_NOTE");
  DictItem(user, "dictedit_item_m").Check([&] {
    EXPECT_EQ(State().FormMode, "UPDATE");
    EXPECT_EQ(Form().bas__column_name.Text(), "CU_NOTE");
    EXPECT_FALSE(Form().bas__col_name_long.Enabled());
    EXPECT_EQ(forms::ActiveControl(), &Form().bas__domain_name);
  });
  struct Case {
    Field field;
    int page;  // tab to show first (1-based), 0 none
    std::string text, message, column;
  };
  const Case cases[] = {
      {F(&ColumnForm::bas__char_input), 0, "", "Invalid numeric data.", "char_input"},
      {F(&ColumnForm::bas__char_input), 0, "000", "Enter number of input characters.", "char_input"},
      {F(&ColumnForm::bas__char_stored), 0, "0", "Enter number of storage characters.", "char_stored"},
      {F(&ColumnForm::bas__storage_type), 0, "i",
       "Datatype 'A' requires Store Type 'A' (Alpha) or 'V' (Varying).", "storage_type"},
      {F(&ColumnForm::bas__mod_date), 0, "970231", "Invalid date.", "mod_date"},
      {F(&ColumnForm::bas__validation), 3, "x=5", "First character is wrong.", "validation"},
      {F(&ColumnForm::bas__validation), 3, "=5/@a=6", "'@' not allowed after '/' or '&'.", "validation"},
      {F(&ColumnForm::bas__access_test), 2, "a=5", "Must begin with '@'.", "access_test"},
      {F(&ColumnForm::bas__access_test), 2, "@a='it''s'", "Too many apostrophes.", "access_test"},
      {F(&ColumnForm::bas__deletion_test), 2, "=a.b", "'@', '.', '/' or '&' not allowed.", "deletion_test"},
  };
  auto before = std::make_shared<std::string>();
  for (const Case& c : cases) {
    if (c.page) Tab(user, c.page);
    const Field field = c.field;
    const std::string message = c.message, column = c.column;
    user.Do("value at entry", [before, field] { *before = TextOf(field()); });
    Enter(user, field, c.text).Tab().Answer(vbOK, message).Check([before, field, message, column] {
      EXPECT_EQ(forms::ActiveControl(), &field()) << message;
      EXPECT_EQ(Valid(column), "N") << message;
      EXPECT_EQ(TextOf(field()), *before) << message;
    });
  }
  // The data type "D" without a domain is kept, but not valid.
  Tab(user, 1);
  Enter(user, F(&ColumnForm::bas__data_type), "d")
      .Tab()
      .Answer(vbOK, "Data type 'D' requires Domain with date format.")
      .Check([&] {
        EXPECT_EQ(Form().bas__data_type.Text(), "D");
        EXPECT_EQ(Valid("data_type"), "N");
      })
      // The save refuses it with the same rule.
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "Data type 'D' requires Domain with date format.")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(Stored("data_type", "CU_NOTE"), Rows{"A"});
      })
      .Do("close", [&] { Form().com_close.UserClick(); })
      .AnswerStartingWith(vbYes, "Form: Maintain Table Column[ 1] [CUSTOMER].");
  Start(user);
}

// The type and storage fields check what is typed against the stored
// column's types as the field is left: each case names the stored column,
// a domain typed whose own check a look-up button skipped (or none), the
// field, the text typed ("" emptied, a click for the check box), the box
// (or none), the field's flag and what the field shows after the leave,
// and after a data type the fields that it switches. A refusal's box has
// the exclamation mark and the application's title. The lengths take at
// most 3, 5 and 1 characters.
TEST_F(ColumnFormTest, TheTypeAndStorageRulesRefuseAndPassByTheirTable) {
  struct Case {
    const char* set;     // the stored column's attributes
    const char* domain;  // typed, its check skipped; "" none
    const char* column;
    std::string text, message, valid, after;
    // Enabled after the leave: decimals, sign, upper case ("" not looked at).
    std::string enabled = "";
  };
  const std::map<std::string, Field> fields = {
      {"data_type", F(&ColumnForm::bas__data_type)},
      {"storage_type", F(&ColumnForm::bas__storage_type)},
      {"char_input", F(&ColumnForm::bas__char_input)},
      {"char_stored", F(&ColumnForm::bas__char_stored)},
      {"decimals", F(&ColumnForm::bas__decimals)},
      {"neg_pos", F(&ColumnForm::bas__neg_pos)},
      {"justification", F(&ColumnForm::bas__justification)},
      {"upcase", F(&ColumnForm::bas__upcase)}};
  const std::string protect = "Field is protected from input.";
  // Stored columns other than the plain alphanumeric one.
  const char* integer = "data_type = 'N', storage_type = 'I', char_stored = 4";
  const char* floating = "data_type = 'N', storage_type = 'F', char_stored = 8";
  const char* date_time = "data_type = 'D', storage_type = 'T', char_stored = 8";
  const Case cases[] = {
      {"", "", "data_type", "", "Alpha (A), Numeric (N), Date (D).", "N", "A"},
      {"", "", "data_type", "n", "", "Y", "N", "YYN"},
      {integer, "", "data_type", "a", "", "Y", "A", "NNY"},
      {"", "TOGGLE", "data_type", "n", protect, "N", "A"},
      {"", "", "storage_type", "", "Alpha, Integer, Time, Floating, Varying.", "N", "A"},
      {integer, "", "storage_type", "a", "Datatype 'N' requires Store Type 'I' (Integer) or 'F' (Floating).", "N", "I"},
      {integer, "", "storage_type", "f", "", "Y", "F"},
      {"data_type = 'D'", "", "storage_type", "t", "", "Y", "T"},
      {date_time, "", "storage_type", "a", "", "Y", "A"},
      {"", "TOGGLE", "storage_type", "v", protect, "N", "A"},
      {"", "", "char_input", "1234", "", "Y", "123"},
      {"", "TOGGLE", "char_input", "7", protect, "N", "10"},
      {floating, "", "char_stored", "2",
       "Store Type 'F' requires storage characters '4' (Longword) or '8' (Quadword).", "N", "8"},
      {floating, "", "char_stored", "4", "", "Y", "4"},
      {integer, "", "char_stored", "04",
       "Store Type 'I' requires storage characters '2' (Word), '4' (Longword) or '8' (Quadword).", "N", "4"},
      {date_time, "", "char_stored", "3", "", "Y", "3"},
      {"storage_type = 'V'", "", "char_stored", "8", "", "Y", "8"},
      {"", "", "char_stored", "123456", "", "Y", "12345"},
      {"", "", "char_stored", "", "Invalid numeric data.", "N", "10"},
      {integer, "", "decimals", "", "Invalid numeric data.", "N", "0"},
      {"data_type = 'N', storage_type = 'I', char_stored = 4, char_input = 3", "", "decimals", "5", "", "Y", "5"},
      {integer, "", "decimals", "23", "", "Y", "2"},
      {"data_type = 'D'", "", "decimals", "2", protect, "N", "0"},
      {integer, "", "neg_pos", "", "Positive (P) or Negative (N).", "N", "P"},
      {integer, "", "neg_pos", "n", "", "Y", "N"},
      {"data_type = 'D'", "", "neg_pos", "n", protect, "N", "P"},
      {"", "", "justification", "", "Left (L) or Right (R)", "N", "L"},
      {"", "", "justification", "r", "", "Y", "R"},
      {"", "TOGGLE", "justification", "r", protect, "N", "L"},
      {"", "", "upcase", "", "", "Y", "1"},
      {"", "TOGGLE", "upcase", "", protect, "N", "0"},
  };
  auto shown = [](forms::Control& c) {
    if (auto* b = dynamic_cast<forms::CheckBox*>(&c)) return std::to_string(b->Value());
    return TextOf(c);
  };
  auto boxes = std::make_shared<std::size_t>();
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  for (const Case& c : cases) {
    const std::string set = c.set, domain = c.domain, column = c.column, message = c.message, valid = c.valid,
                      after = c.after, enabled = c.enabled;
    const std::string label = column + " '" + c.text + "' on " + set + " " + domain;
    const Field field = fields.at(column);
    user.Do(label, [this, set] {
      Query("UPDATE qvd_libdef_fields SET domain_name = ' ', data_type = 'A', storage_type = 'A', char_input = 10, "
            "char_stored = 10, decimals = 0, neg_pos = 'P', justification = 'L', upcase = 'N' "
            "WHERE table_name = 'CUSTOMER' AND column_name = 'CU_NOTE'");
      if (!set.empty())
        Query("UPDATE qvd_libdef_fields SET " + set + " WHERE table_name = 'CUSTOMER' AND column_name = 'CU_NOTE'");
    });
    ShowColumns(user, "CU_NOTE");
    DictItem(user, "dictedit_item_m");
    if (!domain.empty()) {
      // The domain is typed, and a look-up button leaves it unchecked.
      Enter(user, F(&ColumnForm::bas__domain_name), domain)
          .Do("Reserved Words...", [] { Form().Func(3).UserClick(); })
          .Do("skip", [] { find::Finder("rswfi")->window->com_skip_value.UserClick(); });
    }
    user.Do("boxes before", [boxes] { *boxes = forms::GetJournal().boxes().size(); });
    if (column == "upcase")
      user.Do("click", [field] { field().UserClick(); });
    else
      Enter(user, field, c.text);
    user.Tab();
    if (!message.empty()) user.Answer(vbOK, message);
    user.Check([field, column, label, message, valid, after, enabled, boxes, shown] {
      const auto& shown_boxes = forms::GetJournal().boxes();
      EXPECT_EQ(shown_boxes.size(), *boxes + (message.empty() ? 0 : 1)) << label;
      EXPECT_EQ(Valid(column), valid) << label;
      EXPECT_EQ(shown(field()), after) << label;
      if (!message.empty()) {
        EXPECT_EQ(forms::ActiveControl(), &field()) << label;
        EXPECT_EQ(shown_boxes.back().buttons, forms::vbOKOnly | forms::vbExclamation) << label;
        EXPECT_EQ(shown_boxes.back().title, design::gVsAppTitle) << label;
      }
      if (!enabled.empty()) {
        std::string now;
        for (forms::Control* b : {static_cast<forms::Control*>(&Form().bas__decimals),
                                  static_cast<forms::Control*>(&Form().bas__neg_pos),
                                  static_cast<forms::Control*>(&Form().bas__upcase)})
          now += b->Enabled() ? "Y" : "N";
        EXPECT_EQ(now, enabled) << label;
      }
    });
    user.Do("undo", [] { Form().com_undo.UserClick(); }).Do("close", [] { Form().com_close.UserClick(); });
  }
  Start(user);
}

// A refused field sounds the beep and shows its message first, then puts its
// value at entry back, then shows its page and takes the focus again. The
// strip is turned to another page while the field's frame stays shown (a
// field of a hidden frame is never left), so that showing the field's page
// leaves a trace of its own.
TEST_F(ColumnFormTest, ARefusedFieldShowsItsPageAfterTheBoxAndItsValueAtEntry) {
  forms::ScriptedUser user{forms::kManualClock};
  EditColumn(user, "CU_NOTE");
  auto mark = std::make_shared<std::size_t>();
  Enter(user, F(&ColumnForm::bas__char_input), "000")
      .Do("input conditions turned by the program", [mark] {
        Form().ShowPage(1);
        Form().attr_frame.SetVisible(true);
        *mark = forms::GetJournal().entries().size();
      })
      .Check([] {
        EXPECT_EQ(Form().tab_attributes.SelectedIndex(), 2);
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__char_input);
      })
      .Do("click the default value", [] { Form().bas__def_value.UserClick(); })
      .Answer(vbOK, "Enter number of input characters.")
      .Check([mark] {
        EXPECT_EQ(Form().tab_attributes.SelectedIndex(), 1);
        EXPECT_TRUE(Form().attr_frame.Visible());
        EXPECT_FALSE(Form().ext1_frame.Visible());
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__char_input);
        EXPECT_EQ(Valid("char_input"), "N");
        const auto& entries = forms::GetJournal().entries();
        std::vector<std::string> steps;
        for (std::size_t i = *mark; i < entries.size(); ++i) {
          const forms::JournalEntry& e = entries[i];
          const bool field = e.text.find("bas__char_input.") != std::string::npos;
          if (e.kind == forms::JournalKind::Beep) steps.push_back("beep");
          if (e.kind == forms::JournalKind::Box) steps.push_back("box");
          if (e.kind != forms::JournalKind::Event) continue;
          if (field && e.text.find(".Change") != std::string::npos) steps.push_back("value back");
          if (e.text.find("tab_attributes.Click") != std::string::npos) steps.push_back("page");
          if (field && e.text.find(".GotFocus") != std::string::npos) steps.push_back("focus");
        }
        EXPECT_EQ(steps, (std::vector<std::string>{"beep", "box", "value back", "page", "focus"}));
      })
      .Do("close", [] { Form().com_close.UserClick(); });
  Start(user);
}

// The Dictionary menu's Delete Column deletes without a form: a key
// column and a used one are refused, an unused one goes with its
// prototype column.
TEST_F(ColumnFormTest, TheExplorerDeletesAColumnWithoutAForm) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("unused column", [&] {
    Query("INSERT INTO qvd_libdef_fields (table_name, column_name, start_pos_asc, key_part_1, char_stored, "
          "storage_type, decimals) VALUES ('CUSTOMER', 'CU_SPARE', '0900', '0', 5, 'A', 0)");
    Query("ALTER TABLE customer ADD cu_spare CHAR(5)");
  });
  ShowColumns(user, "CUSTOMER_ID");
  DictItem(user, "dictdel_item_m")
      .Answer(vbYes, "Delete the Column 'CUSTOMER_ID' in Table 'CUSTOMER' ?")
      .Answer(vbOK, "The column CUSTOMER_ID is part of the primary key.\nYou must remove the column from the primary "
                    "key before deleting it.");
  ShowColumns(user, "CU_PHONE_NO");
  DictItem(user, "dictdel_item_m")
      .Answer(vbYes, "Delete the Column 'CU_PHONE_NO' in Table 'CUSTOMER' ?")
      .Answer(vbOK, "Deletion of column CU_PHONE_NO is not allowed.\n\nUsed in screen, module CUSTLST.");
  // A column whose prototype column cannot be dropped stays, and the
  // failure is told.
  user.Do("column without its prototype column", [&] {
    Query("INSERT INTO qvd_libdef_fields (table_name, column_name, start_pos_asc, key_part_1, char_stored, "
          "storage_type, decimals) VALUES ('CUSTOMER', 'CU_GHOST', '0901', '0', 5, 'A', 0)");
  });
  ShowColumns(user, "CU_GHOST");
  DictItem(user, "dictdel_item_m")
      .Answer(vbYes, "Delete the Column 'CU_GHOST' in Table 'CUSTOMER' ?")
      .AnswerStartingWith(vbOK, "Delete of Column failed\r\n")
      .Check([&] {
    EXPECT_EQ(Stored("column_name", "CU_GHOST"), Rows{"CU_GHOST"});
  });
  ShowColumns(user, "CU_SPARE");
  DictItem(user, "dictdel_item_m")
      .Answer(vbYes, "Delete the Column 'CU_SPARE' in Table 'CUSTOMER' ?")
      .Check([&] {
    EXPECT_TRUE(Stored("column_name", "CU_SPARE").empty());
    EXPECT_FALSE(Has(PrototypeColumns(), "cu_spare"));
    EXPECT_TRUE(Has(PrototypeColumns(), "cu_note"));
    EXPECT_FALSE(Dict().tree_twdetails.Exists("Table#CUSTOMER#Columns#CU_SPARE"));
    EXPECT_EQ(Stored("column_name", "CU_PHONE_NO"), Rows{"CU_PHONE_NO"});
  });
  Start(user);
}

// The defaults of a new column go over whatever DATA holds, each marked
// valid, and the fields show them; the key and the descriptions stay.
TEST_F(ColumnFormTest, TheNewColumnDefaultsGoIntoDataMarkedValidAndAreShown) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  ShowColumns(user).Menu(frame->M("dictionary_menu")).Menu(frame->M("dictnew_item_m"));
  user.Do("other values", [] {
        for (auto [c, v] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"data_type", "N"}, {"char_input", "7"}, {"lov_code", "Y"}, {"modify_code", "0"},
                 {"column_name", "CU_KEPT"}, {"comment_text", "kept"}}) {
          colma_ms_SetBufferValue("DATA", kFields, c, 0, v);
          colma_ms_SetBufferValue("VALID", kFields, c, 0, "N");
        }
      })
      .Do("defaults", [] { Form().SetNewDefaults(); })
      .Check([&] {
        auto data = [](const char* c) { return colma_ms_GetBufferValue("DATA", kFields, c, 0); };
        for (auto [c, v] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"data_type", "A"}, {"char_input", "1"}, {"lov_code", "N"}, {"modify_code", "-1"},
                 {"start_pos", "999"}, {"view_dbkey_ind", "1"}})
          EXPECT_EQ(data(c), v) << c;
        EXPECT_EQ(data("latest_update").size(), 6u);
        for (const char* c : {"data_type", "char_input", "lov_code", "modify_code", "mod_date", "latest_update"})
          EXPECT_EQ(Valid(c), "Y") << c;
        // Neither the key nor a column without a default is touched.
        EXPECT_EQ(data("column_name"), "CU_KEPT");
        EXPECT_EQ(Valid("column_name"), "N");
        EXPECT_EQ(data("comment_text"), "kept");
        EXPECT_EQ(Form().bas__data_type.Text(), "A");
        EXPECT_EQ(Form().bas__char_input.Text(), "1");
        EXPECT_EQ(Form().bas__lov_code.Text(), "N");
        EXPECT_EQ(Form().bas__modify_code.Value(), forms::vbChecked);
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A where-used check that the middleware switch cannot call leaves the
// answer "Y": the delete goes on to its own call, which fails the same way
// and is told, and the column stays.
TEST_F(ColumnFormTest, ADeleteWhoseCallsTheMiddlewareRefusesIsToldAsAFailedDelete) {
  forms::ScriptedUser user{forms::kManualClock};
  EditColumn(user, "CU_NOTE")
      .Check([&] { EXPECT_EQ(State().FormMode, "UPDATE"); })
      .Do("no middleware", [] { appservices::gVsMiddleware = "NONE"; })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbYes, "Delete record?")
      .AnswerStartingWith(vbOK, "Call to ChkDel failed\r\n")
      .AnswerStartingWith(vbOK, "Call to DeleteRecord failed\r\n")
      .AnswerStartingWith(vbOK, "Delete operation failed.\r\n")
      .Do("middleware back", [] { appservices::gVsMiddleware = "ODBC"; })
      .Check([&] {
        EXPECT_EQ(Stored("column_name", "CU_NOTE"), Rows{"CU_NOTE"});
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(Form().bas__column_name.Text(), "CU_NOTE");
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
  appservices::gVsMiddleware = "ODBC";
}

// A look-up button pressed with the mouse skips the check of the field it
// takes the focus from, and takes the focus itself.
TEST_F(ColumnFormTest, TheLookUpButtonsSkipTheCheckOfTheFieldTheyLeave) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  ShowColumns(user, "CU_NOTE");
  DictItem(user, "dictedit_item_m");
  // A stored length of 0 is refused when the field is left with a check.
  Enter(user, F(&ColumnForm::bas__char_stored), "0")
      // The last field of the instance carries its field key.
      .Check([&] {
        EXPECT_EQ(colma_ms().mVoLastFocus.at(0), &Form().bas__char_stored);
        EXPECT_EQ(Form().bas__char_stored.Tag, "colma_mf_bas__char_stored");
      })
      .Do("Reserved Words...", [&] { Form().Func(3).UserClick(); })
      .Check([&] {
        find::FindWindow& words = *find::Finder("rswfi")->window;
        EXPECT_TRUE(words.Loaded());
        words.com_skip_value.UserClick();
      })
      .Check([&] {
        EXPECT_FALSE(find::Finder("rswfi")->window->Loaded());
        // The skipped leave keeps the typed value.
        EXPECT_EQ(Form().bas__char_stored.Text(), "0");
        EXPECT_EQ(State().FormMode, "UPDATE");
      })
      .Do("undo", [&] { Form().com_undo.UserClick(); })
      // Undo keeps the focus on its button, which took it.
      .Check([&] {
        EXPECT_EQ(appservices::gVoFocusField, &Form().com_undo);
        EXPECT_EQ(forms::ActiveControl(), &Form().com_undo);
        ASSERT_TRUE(Form().Icon);
        EXPECT_EQ(Form().Icon->name, "img_min_dict");
      })
      // Each look-up button that takes the focus is the focus field.
      .Do("focus the look-up buttons", [&] {
        int focused = 0;
        for (int i = 1; i <= 3; ++i) {
          if (!Form().Func(i).Enabled()) continue;
          Form().Func(i).SetFocus();
          EXPECT_EQ(appservices::gVoFocusField, &Form().Func(i)) << i;
          ++focused;
        }
        EXPECT_GE(focused, 2);
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A field's entry sets its look-up buttons last: after it has opened the
// record area, and after the key field's entry has put the record back and
// returned to the key area.
TEST_F(ColumnFormTest, AFieldsLookUpButtonsFollowTheRecordItsEntryShows) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  ShowColumns(user);
  DictItem(user, "dictnew_item_m");
  // A new column's combo box usage is "N"; the error message serves the
  // combo box look-up all the same.
  user.Type("new_col");
  Tab(user, 3).Do("click the error message", [] { Form().bas__error_message.UserClick(); }).Check([] {
    EXPECT_EQ(State().FormMode, "INSERT");
    EXPECT_EQ(TextOf(Form().bas__lov_code), "N");
    EXPECT_EQ(forms::ActiveControl(), &Form().bas__error_message);
    EXPECT_TRUE(Form().Func(2).Enabled());
  });
  user.Do("close", [] { Form().com_close.UserClick(); });
  // A stored column with a combo box: its usage typed over with "N", then
  // back to the key field. The record is put back with its usage, and the
  // key field has no combo look-up.
  user.Do("a combo box for CU_NOTE", [this] {
    Query("UPDATE qvd_libdef_fields SET lov_code = 'O' WHERE table_name = 'CUSTOMER' AND column_name = 'CU_NOTE'");
  });
  ShowColumns(user, "CU_NOTE");
  DictItem(user, "dictedit_item_m").Check([] {
    EXPECT_EQ(State().FormMode, "UPDATE");
    EXPECT_EQ(TextOf(Form().bas__lov_code), "O");
  });
  Tab(user, 3);
  Enter(user, F(&ColumnForm::bas__lov_code), "N").Check([] { EXPECT_FALSE(Form().Func(2).Enabled()); });
  user.Do("click the key", [] { Form().bas__column_name.UserClick(); })
      .AnswerStartingWith(vbYes, "")
      .Check([] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(TextOf(Form().bas__lov_code), "O");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__column_name);
        EXPECT_FALSE(Form().Func(2).Enabled());
        EXPECT_TRUE(Form().Func(3).Enabled());
      })
      .Do("close", [] { Form().com_close.UserClick(); });
  Start(user);
}

// The protection of a changed type field reads the fields as the screen
// shows them: a refused domain, put back to empty, protects nothing.
TEST_F(ColumnFormTest, AFieldIsProtectedByTheDomainOnTheScreen) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  ShowColumns(user, "CU_NOTE");
  DictItem(user, "dictedit_item_m");
  Enter(user, F(&ColumnForm::bas__domain_name), "nosuch")
      .Tab()
      .Answer(vbOK, "Domain must exist in the database.")
      .Check([&] { EXPECT_EQ(Form().bas__domain_name.Text(), ""); });
  Enter(user, F(&ColumnForm::bas__char_input), "7")
      .Tab()
      .Check([&] {
        EXPECT_EQ(Form().bas__char_input.Text(), "7");
        EXPECT_EQ(Valid("char_input"), "Y");
        for (const auto& box : forms::GetJournal().boxes()) EXPECT_NE(box.prompt, "Field is protected from input.");
      })
      .Do("undo", [&] { Form().com_undo.UserClick(); })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// Every field check leaves the skip flag set unless a field took the focus
// meanwhile, and so does leaving a field that is not the current one.
TEST_F(ColumnFormTest, FieldChecksLeaveTheSkipFlagSet) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto skip = [](const std::string& expected) {
    return [expected] { EXPECT_EQ(appservices::gVsSkipFieldCheck, expected); };
  };
  ShowColumns(user, "CU_NOTE");
  DictItem(user, "dictedit_item_m")
      .Do("input characters", [&] { Form().bas__char_input.SetFocus(); })
      .Check(skip("N"))
      .Do("input characters left for a look-up button", [&] { Form().Func(1).SetFocus(); })
      .Check(skip("Y"))
      .Do("input characters", [&] { Form().bas__char_input.SetFocus(); })
      .Check(skip("N"))
      .Do("another field is the current one", [] { appservices::gVsCurrField = "elsewhere"; })
      .Do("left for a look-up button", [&] { Form().Func(1).SetFocus(); })
      .Check(skip("Y"))
      .Do("input characters again", [&] { Form().bas__char_input.SetFocus(); })
      .Do("left for the next field", [&] { Form().bas__char_stored.SetFocus(); })
      .Check(skip("N"))
      // A later activation skips the check of the field that kept the focus.
      .Do("activated again", [&] { Form().Activate.Invoke(); })
      .Check(skip("Y"))
      // The button that brings the window to the front notes the focus.
      .Do("to the front", [&] { Form().com_show_calling_form.SetFocus(); })
      .Check([&] { EXPECT_EQ(appservices::gVoFocusField, &Form().com_show_calling_form); });
  user.Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The first activation makes the key field the field that gets the focus
// back, before the window enters its first area: a failed read of the
// preset column gives the focus back to it, not to where it last was.
TEST_F(ColumnFormTest, TheKeyFieldTakesTheFocusBackFromTheFirstActivation) {
  appservices::testing::FocusNotingUser user;
  StartSteps(user);
  ShowColumns(user, "CU_NOTE");
  appservices::testing::ExpectFocusBackFromFailedFirstRead(
      user, frame->Find("status_bar_info"), "Call to colma_mc_GetRecord failed",
      [] { colma_ms_OpenForm("NAVIGATOR/cu_note/", 0, "WOLK_TOP_MENU", nullptr); },
      [] { return &Form().bas__column_name; }, [] { Form().com_close.UserClick(); });
  Start(user);
  appservices::gVsMiddleware = "ODBC";
}

// The pointer over any page's frame brings the window's status text back.
// Reserved Words stands in the row of command buttons with Save, Delete,
// Close and Help, after Help, inside the window.
TEST_F(ColumnFormTest, ReservedWordsStandsInTheRowOfCommandButtons) {
  forms::ScriptedUser user{forms::kManualClock};
  EditColumn(user, "CU_NOTE")
      .Check([&] {
        ColumnForm& f = Form();
        for (forms::Control* c : std::initializer_list<forms::Control*>{&f.com_save, &f.com_delete, &f.com_close,
                                                                        &f.com_helpF1, &f.Func(3)})
          EXPECT_EQ(c->container(), &f.pan_comm_2) << c->name();
        EXPECT_TRUE(f.pan_comm_2.Visible());
        EXPECT_GE(f.Func(3).Left, f.com_helpF1.Left + f.com_helpF1.Width);
        EXPECT_EQ(f.Func(3).Top, f.com_helpF1.Top);
        EXPECT_LE(f.Func(3).Left + f.Func(3).Width, f.pan_comm_2.Width);
        EXPECT_LE(f.pan_comm_2.Top + f.pan_comm_2.Height, f.ScaleHeight());
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The window takes its size and place from its markers: 8535 by 4935
// inside (4950 with the command buttons' tab stops), 90 from the left at
// the top, or from the corner of the window that opened it; the pages
// reach down to the browse buttons, the row of command buttons lies inside
// the window at its foot with the setting or without it, the hidden
// buttons lie out of sight on the right.
TEST_F(ColumnFormTest, TheWindowTakesItsSizeAndPlaceFromItsMarkers) {
  struct Case {
    const char* row;
    forms::Twips height;
  };
  const Case cases[] = {{"Y", 4950}, {"N", 4935}};
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  for (const Case& c : cases) {
    const bool row = std::string(c.row) == "Y";
    user.Do(std::string("row ") + c.row, [c] { appservices::gVsCommandButtonsMtab = c.row; })
        .Do("open", [] { colma_ms_OpenForm("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr); })
        .Check([&, c, row] {
          ColumnForm& f = Form();
          EXPECT_EQ(std::tuple(f.Left, f.Top, f.ScaleWidth(), f.ScaleHeight()), std::tuple(90, 0, 8535, c.height))
              << c.row;
          EXPECT_TRUE(f.pan_comm_2.Visible()) << c.row;
          EXPECT_LE(f.pan_comm_2.Top + f.pan_comm_2.Height, f.ScaleHeight()) << c.row;
          EXPECT_GE(f.pan_comm_2.Top + f.pan_comm_2.Height, f.ScaleHeight() - 120) << c.row;
          EXPECT_LE(f.pan_browse.Top + f.pan_browse.Height, f.pan_comm_2.Top) << c.row;
          for (forms::CommandButton* b : {&f.com_close, &f.com_save, &f.com_delete})
            EXPECT_EQ(b->TabStop, row) << c.row << " " << b->name();
          for (forms::Frame* page : {&f.attr_frame, &f.ext1_frame, &f.ext2_frame, &f.ext3_frame}) {
            EXPECT_LE(page->Left + page->Width, f.ScaleWidth()) << page->name();
            EXPECT_LE(page->Top + page->Height, f.pan_browse.Top) << page->name();
            EXPECT_GE(page->Top + page->Height, f.pan_browse.Top - 120) << page->name();
          }
          EXPECT_GE(f.picture_hide_buttons.Left, f.ScaleWidth());
        })
        .Do("called", [&] { colma_ms_OpenForm("tabma_mB", 0, "Maintain Table[ 1]", &Form(0)); })
        .Check([&] {
          EXPECT_EQ(Form(1).Caption, "Maintain Table[ 1], (Maintain)");
          EXPECT_EQ(std::tuple(Form(1).Left, Form(1).Top), std::tuple(Form(0).Left + 90, Form(0).Top));
        })
        .Do("close called", [&] { Form(1).Unload(); })
        .Do("close", [&] { Form(0).Unload(); });
  }
  Start(user);
  appservices::gVsCommandButtonsMtab = "Y";
}

// A control's rectangle in the window's client area (x, y, right, bottom).
std::array<forms::Twips, 4> InWindow(const forms::Control& c) {
  forms::Twips x = c.Left, y = c.Top;
  for (const forms::Control* in = c.container(); in; in = in->container()) x += in->Left, y += in->Top;
  return {x, y, x + c.Width, y + c.Height};
}

// What is wrong with a frame's shown contents, one line a fault: a control
// less than 60 twips inside the frame that holds it, or over another one
// of the same frame.
std::vector<std::string> CrampedOrOverlapping(const forms::Form& form, const forms::Frame& page) {
  std::map<const forms::Control*, std::vector<const forms::Control*>> by_frame;
  for (const forms::Control* k : form.Controls()) {
    if (!k->Visible()) continue;
    const forms::Control* up = k->container();
    while (up && up != &page) up = up->container();
    if (up) by_frame[k->container()].push_back(k);
  }
  std::vector<std::string> faults;
  for (const auto& [frame, inside] : by_frame) {
    for (auto k = inside.begin(); k != inside.end(); ++k) {
      const forms::Control& c = **k;
      if (c.Left < 60 || c.Top < 60 || c.Left + c.Width > frame->Width - 60 || c.Top + c.Height > frame->Height - 60)
        faults.push_back(c.name() + " at the edge of " + frame->name());
      for (auto o = std::next(k); o != inside.end(); ++o) {
        const forms::Control& d = **o;
        if (std::max(c.Left, d.Left) < std::min(c.Left + c.Width, d.Left + d.Width) &&
            std::max(c.Top, d.Top) < std::min(c.Top + c.Height, d.Top + d.Height))
          faults.push_back(c.name() + " over " + d.name());
      }
    }
  }
  return faults;
}

// The Attributes page within the window, with the command buttons' setting
// and without it: the page takes the window's width and ends above the
// rows of buttons, every control of it lies inside its frame with room to
// spare, no two overlap, the middle of the storage frame is free for its
// popup, and the domain's description stands beside the domain and its
// "..." button, with room for a domain's name and its description.
TEST_F(ColumnFormTest, TheAttributesPageFitsTheWindowAndShowsTheDescriptionBesideTheDomain) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  for (const char* setting : {"Y", "N"}) {
    user.Do(std::string("row ") + setting, [setting] { appservices::gVsCommandButtonsMtab = setting; })
        .Do("open", [] { colma_ms_OpenForm("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr); })
        .Check([&, setting] {
          ColumnForm& f = Form();
          SCOPED_TRACE(std::string("setting ") + setting);
          ASSERT_TRUE(f.attr_frame.Visible());
          const auto page = InWindow(f.attr_frame);
          EXPECT_LE(page[2], f.ScaleWidth() - 60);
          EXPECT_GE(page[2], f.ScaleWidth() - 180) << "the page takes the window's width";
          for (const forms::Control* row : std::initializer_list<const forms::Control*>{&f.pan_comm_2, &f.pan_browse}) {
            EXPECT_LE(page[3] + 60, InWindow(*row)[1]) << row->name();
            EXPECT_LE(InWindow(*row)[3], f.ScaleHeight()) << row->name();
          }
          EXPECT_EQ(CrampedOrOverlapping(f, f.attr_frame), std::vector<std::string>{});
          const forms::Twips mid_x = f.frameStore.Width / 2, mid_y = f.frameStore.Height / 2;
          for (const forms::Control* k : std::initializer_list<const forms::Control*>{
                   &f.t_storage_type, &f.bas__storage_type, &f.t_char_stored, &f.bas__char_stored})
            EXPECT_FALSE(mid_x >= k->Left && mid_x < k->Left + k->Width && mid_y >= k->Top &&
                         mid_y < k->Top + k->Height)
                << k->name() << " covers the middle of frameStore";
          const auto domain = InWindow(f.bas__domain_name), look_up = InWindow(f.Func(1)),
                     description = InWindow(f.SR01_description);
          EXPECT_EQ(look_up[1], domain[1]);
          EXPECT_EQ(description[1], domain[1]);
          EXPECT_GE(look_up[0], domain[2]);
          EXPECT_GE(description[0], look_up[2]);
          // A domain's name and its description (15 and 25 characters),
          // the database's column name (31).
          EXPECT_GE(domain[2] - domain[0], 1600);
          EXPECT_GE(description[2] - description[0], 2500);
          EXPECT_GE(f.bas__col_name_long.Width, 2250);
        })
        .Do("close", [&] { Form(0).Unload(); });
  }
  Start(user);
  appservices::gVsCommandButtonsMtab = "Y";
}

// The other three pages, each shown in turn: every control inside its
// frame with room to spare and none over another; the foreign key's table
// with its label on its left.
TEST_F(ColumnFormTest, TheOtherPagesHoldTheirFieldsInsideTheirFrames) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open", [] { colma_ms_OpenForm("MAINMENUM", 0, "WOLK_TOP_MENU", nullptr); });
  for (int page = 1; page <= 3; ++page) {
    user.Do("page " + std::to_string(page), [page] { Form().ShowPage(page); }).Check([page] {
      ColumnForm& f = Form();
      forms::Frame* pages[] = {&f.ext1_frame, &f.ext2_frame, &f.ext3_frame};
      forms::Frame& shown = *pages[page - 1];
      ASSERT_TRUE(shown.Visible()) << shown.name();
      EXPECT_EQ(CrampedOrOverlapping(f, shown), std::vector<std::string>{}) << shown.name();
    });
  }
  user.Check([] {
        ColumnForm& f = Form();
        EXPECT_EQ(f.t_target_table.Caption, "Table:");
        EXPECT_EQ(f.t_target_table.container(), &f.frameFKey);
        EXPECT_LE(f.t_target_table.Left + f.t_target_table.Width, f.bas__target_table.Left);
      })
      .Do("close", [] { Form().Unload(); });
  Start(user);
}

// The load: the five lists in their order, the slot's number in the Tag,
// the button modes and which look-up buttons show, the Attributes page in
// front, the captions the buttons keep, the browse buttons' pictures, and
// the calling window forgotten.
TEST_F(ColumnFormTest, TheLoadFillsTheListsAndSetsTheButtonsAndThePage) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  ShowColumns(user);
  user.Do("open", [] { colma_ms_OpenForm("NAVIGATOR_NEW", 0, "WOLK_TOP_MENU", &Dict()); })
      .Do("open a second", [] { colma_ms_OpenForm("NAVIGATOR_NEW", 0, "WOLK_TOP_MENU", &Dict()); })
      .Check([] {
        EXPECT_EQ(appservices::gVoOpenerForm, nullptr);
        for (int n : {0, 1}) {
          ColumnForm& f = Form(n);
          SCOPED_TRACE("instance " + std::to_string(n));
          EXPECT_EQ(f.Tag, std::to_string(n));
          auto items = [](const forms::ComboBox& b) {
            std::string out;
            for (int i = 0; i < b.ListCount(); ++i) out += b.List(i);
            return out;
          };
          EXPECT_EQ(items(f.bas__data_type), "ADN");
          EXPECT_EQ(items(f.bas__neg_pos), "NP");
          EXPECT_EQ(items(f.bas__justification), "LR");
          EXPECT_EQ(items(f.bas__storage_type), "AFITV");
          EXPECT_EQ(items(f.bas__lov_code), "NOY");
          for (int i = 1; i <= 8; ++i) {
            EXPECT_EQ(f.Func(i).Visible(), i <= 3) << i;
            if (i >= 4) EXPECT_EQ(State(n).FuncMode[static_cast<std::size_t>(i)], "UNDEF") << i;
          }
          EXPECT_EQ(f.Func(3).Caption, "Reserved  W&ords...");
          EXPECT_TRUE(f.attr_frame.Visible());
          for (const forms::Frame* page : {&f.ext1_frame, &f.ext2_frame, &f.ext3_frame})
            EXPECT_FALSE(page->Visible()) << page->name();
          EXPECT_EQ(std::vector<std::string>({f.com_save.Caption, f.com_delete.Caption, f.com_close.Caption}),
                    std::vector<std::string>({"Save", "Dele&te", "&Close"}));
          for (const forms::CommandButton* b : {&f.com_first, &f.com_prev, &f.com_next, &f.com_last}) {
            EXPECT_EQ(b->Caption, "") << b->name();
            EXPECT_TRUE(b->Picture) << b->name();
          }
        }
      })
      .Do("close both", [] {
        Form(1).com_close.UserClick();
        Form().com_close.UserClick();
      });
  Start(user);
}

// The caller's name decides where the first activation leaves the window:
// a preset column that is stored is shown for change, one that is not is
// a new record with that name, no preset leaves it in the key area with
// the new record's defaults.
TEST_F(ColumnFormTest, ThePresetColumnDecidesTheFirstArea) {
  struct Case {
    const char* caller;
    const char* key;
    const char* mode;
    const char* area;
  };
  const Case cases[] = {{"NAVIGATOR/cu_note/", "CU_NOTE", "UPDATE", "FLD"},
                        {"NAVIGATOR/no_such_col/", "NO_SUCH_COL", "INSERT", "FLD"},
                        {"NAVIGATOR_NEW", "", "SHOW", "KEY"}};
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  ShowColumns(user);
  for (const Case& c : cases) {
    user.Do(std::string("open ") + c.caller, [c] { colma_ms_OpenForm(c.caller, 0, "WOLK_TOP_MENU", &Dict()); })
        .Check([c] {
          SCOPED_TRACE(c.caller);
          EXPECT_EQ(appservices::gVsFirstActivate, "N");
          EXPECT_EQ(Form().bas__column_name.Text(), c.key);
          EXPECT_EQ(State().FormMode, c.mode);
          EXPECT_EQ(State().FocusArea, c.area);
          if (std::string(c.mode) == "SHOW") {
            EXPECT_EQ(colma_ms_GetBufferValue("DATA", "qvd_libdef_fields", "start_pos", 0), "999");
          }
        })
        .Do("close", [] { Form().Unload(); });
  }
  Start(user);
}

// No window stays maximised; a window opened from the explorer may be
// minimised and is marked so until it is restored, one opened from another
// window may not.
TEST_F(ColumnFormTest, TheWindowSizeRules) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  ShowColumns(user);
  user.Do("open", [] { colma_ms_OpenForm("NAVIGATOR_NEW", 0, "WOLK_TOP_MENU", &Dict()); })
      .Do("maximise", [] { Form().SetWindowState(forms::vbMaximized); })
      .Check([] { EXPECT_EQ(Form().WindowState(), forms::vbNormal); })
      .Do("minimise", [] { Form().SetWindowState(forms::vbMinimized); })
      .Check([] {
        EXPECT_EQ(Form().WindowState(), forms::vbMinimized);
        EXPECT_EQ(State().Minimised, 1);
        EXPECT_EQ(appservices::gVsSkipFieldCheck, "Y");
      })
      .Do("restore", [] { Form().SetWindowState(forms::vbNormal); })
      .Check([] { EXPECT_EQ(State().Minimised, 0); })
      .Do("open from another window", [] { colma_ms_OpenForm("tabma_mB", 0, "Maintain Table[ 1]", &Form()); })
      .Do("minimise the called window", [] { Form(1).SetWindowState(forms::vbMinimized); })
      .Answer(vbOK, "Minimizing is only supported when the window is activated from the menu or a navigator.")
      .Check([] {
        EXPECT_EQ(Form(1).WindowState(), forms::vbNormal);
        EXPECT_EQ(State(1).Minimised, 0);
      })
      .Do("maximise the called window", [] { Form(1).SetWindowState(forms::vbMaximized); })
      .Check([] { EXPECT_EQ(Form(1).WindowState(), forms::vbNormal); })
      .Do("close both", [] {
        Form(1).com_close.UserClick();
        Form().com_close.UserClick();
      });
  Start(user);
}

// A user who notes each window drawn at once, with the key field's text
// as it then stands.
class DrawNotingUser : public forms::ScriptedUser {
 public:
  DrawNotingUser() : ScriptedUser(forms::kManualClock) {}
  void DrawFormNow(const forms::Form& form) override {
    const auto* key = dynamic_cast<const forms::TextBox*>(form.Find("bas__column_name"));
    drawn.push_back(form.name() + ": " + (key ? key->Text() : std::string("-")));
  }
  Rows drawn;
};

// The load ends with the window drawn, the preset column in its field.
TEST_F(ColumnFormTest, TheLoadEndsWithTheWindowDrawn) {
  DrawNotingUser user;
  StartSteps(user);
  user.Do("open", [] { colma_ms_OpenForm("NAVIGATOR/cu_note/", 0, "WOLK_TOP_MENU", nullptr); })
      .Check([&] { EXPECT_EQ(user.drawn, Rows{"colma_mB: CU_NOTE"}); })
      .Do("close", [&] { Form().Unload(); });
  Start(user);
}

TEST_F(ColumnFormTest, ThePointerOverAPageShowsTheWindowsStatusText) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  ShowColumns(user, "CU_NOTE");
  DictItem(user, "dictedit_item_m");
  for (int page = 2; page <= 4; ++page) {
    auto shown = [this, page]() -> forms::Frame& {
      forms::Frame* frames[] = {&Form().ext1_frame, &Form().ext2_frame, &Form().ext3_frame};
      return *frames[page - 2];
    };
    user.Do("page", [&, page] { Form().tab_attributes.UserSelect(page); })
        .Do("status elsewhere", [] { design::SetStatusBarInfo("elsewhere"); })
        .Do("the pointer over the page", [shown] {
          forms::Frame& f = shown();
          ASSERT_TRUE(f.Reachable()) << f.name();
          f.RaiseWith(f.MouseMove, "MouseMove", "0", 0, 0, 120, 120);
        })
        .Check([&, shown] { EXPECT_EQ(design::StatusBarInfo(), State().StatusText) << shown().name(); });
  }
  user.Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A storage change asks first where the database drops and adds the
// column; a record another user changed meanwhile is not saved.
TEST_F(ColumnFormTest, TheSaveAsksBeforeAStorageChangeAndRefusesAnotherUsersChange) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  ShowColumns(user, "CU_NOTE");
  DictItem(user, "dictedit_item_m");
  Enter(user, F(&ColumnForm::bas__char_stored), "30").Tab();
  user.Do("save", [&] { Form().com_save.UserClick(); })
      .AnswerStartingWith(vbNo, "The Design Database currently in use is:\r\n\r\n")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(Stored("char_stored", "CU_NOTE"), Rows{"20"});
        // A refused save leaves the focus on the Save button.
        EXPECT_EQ(forms::ActiveControl(), &Form().com_save);
      })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .AnswerStartingWith(vbYes, "The Design Database currently in use is:\r\n\r\n")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Stored("char_stored", "CU_NOTE"), Rows{"30"});
        EXPECT_EQ(Query("SELECT type FROM pragma_table_info('customer') WHERE name = 'cu_note'"), Rows{"char(30)"});
      })
      .Tab();
  Enter(user, F(&ColumnForm::bas__comment_text), "Mine");
  user.Do("another user", [&] {
        Query("UPDATE qvd_libdef_fields SET screen_label = 'Theirs' WHERE table_name = 'CUSTOMER' AND "
              "column_name = 'CU_NOTE'");
      })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "This record has been updated by another user.")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(Form().bas__comment_text.Text(), "Mine");
        EXPECT_EQ(Stored("comment_text", "CU_NOTE"), Rows{"Comment"});
        EXPECT_EQ(Stored("screen_label", "CU_NOTE"), Rows{"Theirs"});
        EXPECT_EQ(forms::ActiveControl(), &Form().com_save);
      })
      .Do("close", [&] { Form().com_close.UserClick(); })
      .AnswerStartingWith(vbYes, "Form: Maintain Table Column[ 1] [CUSTOMER].");
  Start(user);
}

// The Find Domain window of the first function button gives the column its
// domain, whose attributes it takes; Cancel in Find Combo Box gives none.
TEST_F(ColumnFormTest, TheDomainLookUpGivesTheColumnTheDomainsAttributes) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  ShowColumns(user, "CU_NOTE");
  DictItem(user, "dictedit_item_m")
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__domain_name);
        EXPECT_TRUE(Form().Func(1).Enabled());
        EXPECT_FALSE(Form().Func(2).Enabled());
        EXPECT_TRUE(Form().Func(3).Enabled());
      })
      // The record popup of the record area: the look-ups by their names,
      // the extra commands of the pages ready but hidden.
      .Do("right button", [&] { Form().frameData.UserClick(forms::vbRightButton); })
      .ChoosePopup("Find Domain",
                   [&](forms::MenuItem&) -> forms::MenuItem* {
                     EXPECT_EQ(frame->M("mtab_popup_com_func_1").Caption, "Find Domain");
                     EXPECT_TRUE(frame->M("mtab_popup_com_func_1").Visible());
                     EXPECT_EQ(frame->M("mtab_popup_com_func_3").Caption, "Find Res. Words");
                     EXPECT_TRUE(frame->M("mtab_popup_com_save").Enabled());
                     int i = 1;
                     for (const char* caption : {"Input Conditions...", "Validations...", "Documentation..."}) {
                       forms::MenuItem& item = frame->M("mtab_popup_com_ext_" + std::to_string(i++));
                       EXPECT_EQ(item.Caption, caption);
                       EXPECT_TRUE(item.Enabled());
                       EXPECT_FALSE(item.Visible());
                     }
                     return nullptr;
                   })
      .Do("...", [&] { Form().Func(1).UserClick(); })
      .Check([&] {
        find::FindWindow& w = *find::Finder("domfi")->window;
        EXPECT_EQ(w.Caption, "Find Domain");
        EXPECT_EQ(w.grd_stab.TextMatrix(3, 1), "TOGGLE");
      })
      .Do("choose TOGGLE", [&] { find::Finder("domfi")->window->grd_stab.UserClickCell(3, 1); })
      .Do("OK", [&] { find::Finder("domfi")->window->com_return_value.UserClick(); })
      .Check([&] {
        ColumnForm& f = Form();
        EXPECT_TRUE(f.Enabled());
        EXPECT_EQ(f.bas__domain_name.Text(), "TOGGLE");
        EXPECT_EQ(f.SR01_description.Text(), "Toggle field, Y or N");
        EXPECT_EQ(f.bas__char_input.Text(), "1");
        EXPECT_EQ(f.bas__upcase.Value(), forms::vbChecked);
      })
      .Do("save", [&] { Form().com_save.UserClick(); })
      // The domain's storage length is not the column's.
      .AnswerStartingWith(vbYes, "The Design Database currently in use is:")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Stored("domain_name", "CU_NOTE"), Rows{"TOGGLE"});
        EXPECT_EQ(Stored("char_stored", "CU_NOTE"), Rows{"1"});
      })
      // A browse sets the type fields by the domain of the column it shows.
      .Do("first", [&] { Form().com_first.UserClick(); })
      .Check([&] {
        ColumnForm& f = Form();
        EXPECT_EQ(f.bas__domain_name.Text(), "");
        EXPECT_TRUE(f.bas__data_type.Enabled());
        EXPECT_TRUE(f.bas__storage_type.Enabled());
      })
      .Do("next up to the column with the domain", [&] {
        for (int i = 0; i < 50 && Form().bas__column_name.Text() != "CU_NOTE"; ++i) Form().com_next.UserClick();
      })
      .Check([&] {
        ColumnForm& f = Form();
        EXPECT_EQ(f.bas__domain_name.Text(), "TOGGLE");
        EXPECT_FALSE(f.bas__data_type.Enabled());
        EXPECT_FALSE(f.bas__storage_type.Enabled());
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// After Find Combo Box the combo box name has the focus with its leave
// check waiting, so a save from the menu or by Enter checks it first.
TEST_F(ColumnFormTest, AComboBoxChosenInTheFinderIsCheckedBeforeASave) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  ShowColumns(user, "CU_NOTE");
  DictItem(user, "dictedit_item_m")
      .Do("validations page", [&] { Form().tab_attributes.UserSelect(3); })
      .Do("usage", [&] { Form().bas__lov_code.SetFocus(); })
      .Do("Y", [&] { Form().bas__lov_code.SetText("Y"); })
      .Do("combo box name", [&] { Form().bas__lov_table_name.SetFocus(); })
      .Check([&] { EXPECT_TRUE(Form().Func(2).Enabled()); })
      .Do("...", [&] { Form().Func(2).UserClick(); })
      .Check([&] { EXPECT_TRUE(find::Finder("lotfi")->window->Visible()); })
      .Do("OK", [&] { find::Finder("lotfi")->window->com_return_value.UserClick(); })
      .Check([&] {
        EXPECT_NE(Form().bas__lov_table_name.Text(), "");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__lov_table_name);
        EXPECT_EQ(appservices::gVsFieldCheck, "Y");
      })
      .Do("undo", [&] { Form().com_undo.UserClick(); })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// A combo box deleted from its own window leaves the columns that name it
// as they were; the column window then refuses such a column, when its
// combo box name is left and when it is saved, until a stored one is named.
TEST_F(ColumnFormTest, AColumnWhoseComboBoxWasDeletedIsRefusedUntilItNamesAStoredOne) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("the combo box deleted", [&] {
    ASSERT_EQ(Stored("lov_table_name", "CU_COUNTRY"), Rows{"COUNTRY"});
    ASSERT_NE(Stored("lov_code", "CU_COUNTRY"), Rows{"N"});
    Query("DELETE FROM qvd_libdef_lov_value WHERE lov_table_name = 'COUNTRY'");
    Query("DELETE FROM qvd_libdef_lov_table WHERE lov_table_name = 'COUNTRY'");
  });
  ShowColumns(user, "CU_COUNTRY");
  DictItem(user, "dictedit_item_m").Check([&] {
    EXPECT_EQ(State().FormMode, "UPDATE");
    EXPECT_EQ(Form().bas__lov_table_name.Text(), "COUNTRY");
  });
  Enter(user, F(&ColumnForm::bas__comment_text), "Mine");
  user.Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "Combo Box not found.")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_TRUE(Form().ext2_frame.Visible());
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__lov_table_name);
        EXPECT_NE(Stored("comment_text", "CU_COUNTRY"), Rows{"Mine"});
      })
      .Tab()
      .Answer(vbOK, "Combo Box not found.")
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__lov_table_name);
        EXPECT_EQ(Valid("lov_table_name"), "N");
      })
      .Do("a combo box of that name again", [&] {
        Query("INSERT INTO qvd_libdef_lov_table (lov_table_name, description, code_length, text_length, nr_of_rows, "
              "heb_type, latest_update) VALUES ('COUNTRY', 'Again', 10, 30, 10, 'N', '2027-01-01 00:00:00')");
      })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Stored("comment_text", "CU_COUNTRY"), Rows{"Mine"});
        EXPECT_EQ(Stored("lov_table_name", "CU_COUNTRY"), Rows{"COUNTRY"});
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The key and the database name refuse a name that does not begin with a
// letter; a reserved word is only a warning. The code lists take their
// codes only, the lengths digits only.
TEST_F(ColumnFormTest, NamesAndInputFilters) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  ShowColumns(user);
  DictItem(user, "dictnew_item_m");
  const std::pair<const char*, const char*> refused[] = {
      {"1abc", "The first character in Column Name must be a letter."}, {"   ", "Column Name is Mandatory."}};
  for (auto [name, message] : refused) {
    const std::string m = message;
    Enter(user, F(&ColumnForm::bas__column_name), name).Tab().Answer(vbOK, m).Check([m] {
      EXPECT_EQ(State().FormMode, "SHOW") << m;
      EXPECT_EQ(forms::ActiveControl(), &Form().bas__column_name) << m;
      EXPECT_EQ(Valid("column_name"), "N") << m;
    });
  }
  Enter(user, F(&ColumnForm::bas__column_name), "date")
      .Tab()
      .Answer(vbOK, "Avoid Reserved Word as Column Name.")
      .Check([] {
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(Valid("column_name"), "Y");
        EXPECT_EQ(Form().bas__col_name_long.Text(), "date");
      });
  Enter(user, F(&ColumnForm::bas__col_name_long), "1st")
      .Tab()
      .Answer(vbOK, "The first character in Column Name (Database) must be a letter.")
      .Check([] { EXPECT_EQ(Form().bas__col_name_long.Text(), "date"); });
  Enter(user, F(&ColumnForm::bas__col_name_long), "_Date").Tab();
  user.Do("click", [] { Form().bas__data_type.UserClick(); })
      .Type("x")
      .Type("n")
      .Check([] { EXPECT_EQ(Form().bas__data_type.Text(), "A"); });
  // The combo box usage switches the combo box name with it.
  Tab(user, 3);
  Enter(user, F(&ColumnForm::bas__lov_code), "o").Check([] {
    EXPECT_EQ(Form().bas__lov_code.Text(), "O");
    EXPECT_TRUE(Form().bas__lov_table_name.Enabled());
  });
  Enter(user, F(&ColumnForm::bas__lov_code), "n").Check([] { EXPECT_FALSE(Form().bas__lov_table_name.Enabled()); });
  Tab(user, 1);
  Enter(user, F(&ColumnForm::bas__data_type), "n")
      .Check([] { EXPECT_EQ(Form().bas__data_type.Text(), "N"); })
      .Tab()
      .Check([] {
        EXPECT_TRUE(Form().bas__decimals.Enabled());
        EXPECT_TRUE(Form().bas__neg_pos.Enabled());
        EXPECT_FALSE(Form().bas__upcase.Enabled());
      });
  Enter(user, F(&ColumnForm::bas__char_input), "1-2.3").Check([] { EXPECT_EQ(Form().bas__char_input.Text(), "123"); });
  Enter(user, F(&ColumnForm::bas__storage_type), "i")
      .Tab()
      .Check([] { EXPECT_EQ(Valid("storage_type"), "Y"); });
  Enter(user, F(&ColumnForm::bas__char_stored), "3")
      .Tab()
      .Answer(vbOK, "Store Type 'I' requires storage characters '2' (Word), '4' (Longword) or '8' (Quadword).");
  Enter(user, F(&ColumnForm::bas__char_stored), "4").Tab();
  // A numeric column takes no combo box: the save says so.
  user.Do("usage", [] { Form().bas__lov_code.SetText("Y"); })
      .Do("save", [] { Form().com_save.UserClick(); })
      .Answer(vbOK, "ComboBox usage requires column datatype 'A'.")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_TRUE(Stored("column_name", "DATE").empty());
      })
      .Do("usage", [] { Form().bas__lov_code.SetText("N"); })
      .Do("save", [] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Stored("storage_type", "DATE"), Rows{"I"});
        EXPECT_EQ(Stored("char_input", "DATE"), Rows{"123"});
        EXPECT_TRUE(Has(PrototypeColumns(), "_Date"));
      })
      .Do("close", [] { Form().com_close.UserClick(); });
  Start(user);
}

// Each New Column opens a window of its own, numbered by its slot; a
// closed window's slot is taken again. A changed record asks before the
// window closes.
TEST_F(ColumnFormTest, WindowsTakeTheLowestFreeSlotAndAskBeforeDroppingChanges) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  ShowColumns(user);
  DictItem(user, "dictnew_item_m");
  DictItem(user, "dictnew_item_m").Check([] {
    EXPECT_EQ(Form(1).Caption, "Maintain Table Column[ 2] [CUSTOMER]");
    // One step right and down: the title bar and one border.
    const ColumnForm& f = Form(1);
    const auto step = static_cast<forms::Twips>(
        std::nearbyint(static_cast<double>(f.Height - f.ScaleHeight()) - (f.Width - f.ScaleWidth()) / 2.0));
    EXPECT_GT(step, 0);
    EXPECT_EQ(std::pair(f.Left - Form(0).Left, f.Top - Form(0).Top), std::pair(step, step));
  });
  user.Do("close 2", [] { Form(1).com_close.UserClick(); });
  DictItem(user, "dictnew_item_m").Check([] {
    EXPECT_EQ(colma_ms().mVtFormState.size(), 2u);
    EXPECT_TRUE(State(1).InUse);
    EXPECT_EQ(Form(1).Caption, "Maintain Table Column[ 2] [CUSTOMER]");
  });
  user.Type("cu_note").Tab().Check([] { EXPECT_EQ(State(1).FormMode, "UPDATE"); });
  user.Do("click", [] { Form(1).bas__comment_text.UserClick(); })
      .Do("select", [] { SelectAll(Form(1).bas__comment_text)(); })
      .Type("Changed");
  user.Do("close", [] { Form(1).com_close.UserClick(); })
      .Answer(vbNo, "Form: Maintain Table Column[ 2] [CUSTOMER].\n\nClose without saving your changes?")
      .Check([] {
        EXPECT_TRUE(State(1).InUse);
        // The refused close leaves the focus on the Close button.
        EXPECT_EQ(forms::ActiveControl(), &Form(1).com_close);
      })
      .Do("close", [] { Form(1).com_close.UserClick(); })
      .Answer(vbYes, "Form: Maintain Table Column[ 2] [CUSTOMER].\n\nClose without saving your changes?")
      .Check([&] {
        EXPECT_FALSE(State(1).InUse);
        EXPECT_EQ(Stored("comment_text", "CU_NOTE"), Rows{"Comment"});
      })
      .Do("close 1", [] { Form(0).com_close.UserClick(); })
      .Check([] { EXPECT_FALSE(State(0).InUse); });
  Start(user);
}

// Entering the record area of a stored column sets the fields by its
// domain, data type, combo box usage, validation and existence check.
TEST_F(ColumnFormTest, TheRecordAreaEnablesTheFieldsByDomainTypeAndConditions) {
  struct Case {
    const char* set;  // the stored column's attributes
    // Enabled: data type, input characters, decimals, sign, storage type,
    // stored characters, upper case, justification, combo box usage, combo
    // box name, validation.
    const char* enabled;
  };
  const Case cases[] = {
      {"domain_name = 'TOGGLE'", "NNNNNNNNYYY"},
      {"data_type = 'A'", "YYNNYYYYYYY"},
      {"data_type = 'N'", "YYYYYYNYNNY"},
      {"data_type = 'D'", "YYYYYYYYNNY"},
      {"lov_code = 'Y', lov_table_name = 'COUNTRY'", "YYNNYYYYYYN"},
      {"validation = '@CU_NOTE=5'", "YYNNYYYYNNY"},
      {"existing_record = 'Y'", "YYNNYYYYNNN"},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  for (const Case& c : cases) {
    const std::string set = c.set, enabled = c.enabled;
    user.Do(set, [this, set] {
      Query("UPDATE qvd_libdef_fields SET domain_name = ' ', data_type = 'A', lov_code = 'N', lov_table_name = ' ', "
            "validation = ' ', existing_record = 'N' WHERE table_name = 'CUSTOMER' AND column_name = 'CU_NOTE'");
      Query("UPDATE qvd_libdef_fields SET " + set + " WHERE table_name = 'CUSTOMER' AND column_name = 'CU_NOTE'");
    });
    ShowColumns(user, "CU_NOTE");
    DictItem(user, "dictedit_item_m")
        .Check([set, enabled] {
          ColumnForm& f = Form();
          std::string shown;
          for (forms::Control* b : std::initializer_list<forms::Control*>{
                   &f.bas__data_type, &f.bas__char_input, &f.bas__decimals, &f.bas__neg_pos, &f.bas__storage_type,
                   &f.bas__char_stored, &f.bas__upcase, &f.bas__justification, &f.bas__lov_code,
                   &f.bas__lov_table_name, &f.bas__validation})
            shown += b->Enabled() ? "Y" : "N";
          EXPECT_EQ(shown, enabled) << set;
          EXPECT_EQ(State().FormMode, "UPDATE") << set;
        })
        .Do("close", [] { Form().com_close.UserClick(); });
  }
  Start(user);
}

// The two areas as the buttons, the main window's record menu and its
// status panel show them: a stored column in UPDATE mode, back to the key
// area without a question while nothing changed, a new column in INSERT
// mode with SAVE as DATA; a changed record asks before it is left and
// stays on No.
TEST_F(ColumnFormTest, TheKeyAndRecordAreasSetTheButtonsMenusAndStatusText) {
  forms::ScriptedUser user{forms::kManualClock};
  // Enabled: the attributes, save, undo, extra-attributes and delete
  // buttons, the three page buttons; the menu's attributes, save, undo and
  // delete.
  auto area = [this](const std::string& buttons, const std::string& menus, const std::string& status) {
    return [this, buttons, menus, status] {
      ColumnForm& f = Form();
      std::string shown;
      for (forms::Control* b : std::initializer_list<forms::Control*>{
               &f.com_attributes, &f.com_save, &f.com_undo, &f.com_extattr, &f.com_delete})
        shown += b->Enabled() ? "Y" : "N";
      for (const char* p : {"com_ext_1", "com_ext_2", "com_ext_3"}) {
        forms::Control* b = f.Find(p);
        ASSERT_NE(b, nullptr) << p;
        EXPECT_TRUE(b->Visible()) << p;
        shown += b->Enabled() ? "Y" : "N";
      }
      EXPECT_EQ(shown, buttons) << status;
      std::string menu;
      for (const char* m : {"edit_com_attributes", "file_com_save", "edit_com_undo", "file_com_delete"})
        menu += frame->M(m).Enabled() ? "Y" : "N";
      EXPECT_EQ(menu, menus) << status;
      EXPECT_EQ(design::StatusBarInfo(), status);
      EXPECT_EQ(State().StatusText, status);
    };
  };
  const std::string key_area = "  Enter a Id or browse with First/Prev/Next/Last, then press TAB to edit the record";
  EditColumn(user, "CU_NOTE")
      .Check(area("NYYYYYYY", "NYYY", "  Edit record attributes (Update mode)"))
      .Check([] {
        EXPECT_EQ(State().FocusArea, "FLD");
        EXPECT_FALSE(Form().bas__col_name_long.Enabled());
      })
      // The pointer restores the status text only for the scope "all".
      .Do("status elsewhere", [] { design::SetStatusBarInfo("elsewhere"); })
      .Do("scope ALL", [] { Form().ShowStatusText("ALL", 0); })
      .Check([] { EXPECT_EQ(design::StatusBarInfo(), "elsewhere"); })
      .Do("another instance", [] { Form().ShowStatusText("all", 1); })
      .Check([] { EXPECT_EQ(design::StatusBarInfo(), "elsewhere"); })
      .Do("scope all", [] { Form().ShowStatusText("all", 0); })
      .Check([] { EXPECT_EQ(design::StatusBarInfo(), "  Edit record attributes (Update mode)"); })
      // Nothing changed: the key field takes the focus without a question.
      .Do("click the key", [] { Form().bas__column_name.UserClick(); })
      .Check(area("YNNNYNNN", "YNNY", key_area))
      .Check([] {
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(State().FocusArea, "KEY");
        EXPECT_TRUE(Form().bas__col_name_long.Enabled());
        EXPECT_EQ(Form().bas__comment_text.Text(), "Comment");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__column_name);
      })
      // A field of another page that gets the focus enters the record area
      // there.
      .Do("choose tab 2", [] { Form().tab_attributes.UserSelect(2); })
      .Do("click the default", [] { Form().bas__def_value.UserClick(); })
      .Check([] {
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_TRUE(Form().ext1_frame.Visible());
        EXPECT_FALSE(Form().attr_frame.Visible());
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__def_value);
        EXPECT_EQ(appservices::gVsAttrEntryByField, "N");
      })
      .Do("click the key", [] { Form().bas__column_name.UserClick(); })
      .Check([] { EXPECT_EQ(State().FormMode, "SHOW"); })
      .Do("choose tab 1", [] { Form().tab_attributes.UserSelect(1); })
      .Do("click the key", [] { Form().bas__column_name.UserClick(); })
      .Do("select", [] { SelectAll(Form().bas__column_name)(); })
      .Type("CU_FAX")
      .Tab()
      .Check(area("NYYYNYYY", "NYYN", "  Edit record attributes (Insert mode)"))
      .Check([] {
        ColumnForm& f = Form();
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(f.bas__column_name.Text(), "CU_FAX");
        EXPECT_EQ(f.bas__col_name_long.Text(), "cu_fax");
        EXPECT_TRUE(f.attr_frame.Visible());
        EXPECT_EQ(forms::ActiveControl(), &f.bas__domain_name);
        for (const std::string& c : ColumnRecord())
          EXPECT_EQ(colma_ms_GetBufferValue("SAVE", kFields, c, 0), colma_ms_GetBufferValue("DATA", kFields, c, 0))
              << c;
      })
      .Do("click", [] { Form().bas__comment_text.UserClick(); })
      .Type("Fax")
      .Do("click the key", [] { Form().bas__column_name.UserClick(); })
      .Answer(vbNo, "Do you want to leave Attributes without saving current record?")
      .Check([] {
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__comment_text);
        EXPECT_EQ(Form().bas__comment_text.Text(), "Fax");
      })
      .Do("click the key", [] { Form().bas__column_name.UserClick(); })
      .Answer(vbYes, "Do you want to leave Attributes without saving current record?")
      .Check(area("YNNNYNNN", "YNNY", key_area))
      .Check([] { EXPECT_EQ(State().FormMode, "SHOW"); })
      // Without the main window's menus the areas leave its commands alone.
      .Do("no menus", [] { appservices::gVsMdiMenus = "N"; })
      .Do("click", [] { Form().bas__comment_text.UserClick(); })
      .Check(area("NYYYNYYY", "YNNY", "  Edit record attributes (Insert mode)"))
      .Do("menus", [] { appservices::gVsMdiMenus = "Y"; })
      .Do("close", [] { Form().com_close.UserClick(); });
  Start(user);
}

// The key field's entry clears the look-up table before it asks about a
// changed record: on No the focus goes back to the domain field, whose
// table stays the domain table, and Find Reserved Words then changes
// nothing of the record.
TEST_F(ColumnFormTest, StayingInTheRecordAreaKeepsTheDomainFieldsLookUpTable) {
  forms::ScriptedUser user{forms::kManualClock};
  EditColumn(user, "CU_NOTE").Check([] { EXPECT_EQ(State().LookupTable, "qvd_libdef_gl_fields"); });
  Enter(user, F(&ColumnForm::bas__comment_text), "Fax")
      .Check([] { EXPECT_EQ(State().LookupTable, ""); })
      .Do("click the domain", [] { Form().bas__domain_name.UserClick(); })
      .Check([] { EXPECT_EQ(State().LookupTable, "qvd_libdef_gl_fields"); })
      .Do("click the key", [] { Form().bas__column_name.UserClick(); })
      .Answer(vbNo, "Do you want to leave Attributes without saving current record?")
      .Check([] {
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__domain_name);
        EXPECT_EQ(appservices::gVoFocusField, &Form().bas__domain_name);
        EXPECT_EQ(State().LookupTable, "qvd_libdef_gl_fields");
        EXPECT_TRUE(Form().Func(1).Enabled());
        EXPECT_TRUE(Form().Func(3).Enabled());
      })
      .Do("Reserved Words...", [] { Form().Func(3).UserClick(); })
      .Check([] {
        find::FindWindow& words = *find::Finder("rswfi")->window;
        EXPECT_TRUE(words.Loaded());
        words.com_skip_value.UserClick();
      })
      .Check([] {
        ColumnForm& f = Form();
        EXPECT_FALSE(find::Finder("rswfi")->window->Loaded());
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(State().LookupTable, "qvd_libdef_gl_fields");
        EXPECT_EQ(f.bas__comment_text.Text(), "Fax");
        EXPECT_EQ(f.bas__domain_name.Text(), "");
        EXPECT_EQ(f.bas__column_name.Text(), "CU_NOTE");
        EXPECT_EQ(appservices::gVsFindReturned, "N");
      })
      .Do("close", [] { Form().com_close.UserClick(); })
      .AnswerStartingWith(vbYes, "Form: Maintain Table Column[ 1] [CUSTOMER].");
  Start(user);
}

// The record moves between DATA and the fields one field at a time: the
// check boxes by their states "-1" and "0", the upper-case fields as their
// change handling shows them; a field that refuses its value, or a text
// the buffer refuses, stops no other field. The change check and the undo
// work on the compared set, whatever column_name, latest_update and VALID
// hold.
TEST_F(ColumnFormTest, TheRecordMovesBetweenDataAndTheFieldsOneFieldAtATime) {
  auto data = [](const char* table, const std::string& column) {
    return colma_ms_GetBufferValue("DATA", table, column, 0);
  };
  auto set = [](const char* buffer, const char* table, const std::string& column, const std::string& value) {
    colma_ms_SetBufferValue(buffer, table, column, 0, value);
  };
  auto boxes = [] {
    return Rows{std::to_string(Form().bas__upcase.Value()), std::to_string(Form().bas__modify_code.Value()),
                std::to_string(Form().bas__existing_record.Value())};
  };
  // The 32 compared keys: the moved ones but column_name.
  std::vector<std::pair<std::string, std::string>> compared;
  for (const char* c : {"domain_name", "comment_text", "mod_date", "screen_label", "data_type", "char_input",
                        "decimals", "neg_pos", "justification", "upcase", "storage_type", "char_stored",
                        "col_name_long", "def_value", "access_test", "modify_code", "deletion_test", "lov_code",
                        "lov_table_name", "validation", "error_message", "target_table", "handbook_text_1",
                        "handbook_text_2", "handbook_text_3", "handbook_text_4", "handbook_text_5", "handbook_text_6",
                        "handbook_text_7"})
    compared.emplace_back(kFields, c);
  compared.emplace_back(kDomains, "description");
  compared.emplace_back(kFields, "existing_record");
  compared.emplace_back(kLists, "description");
  bool refuse = false;
  forms::ScriptedUser user{forms::kManualClock};
  EditColumn(user, "CU_NOTE")
      .Check([&] {
        ColumnForm& f = Form();
        // The three states shown and taken back.
        for (auto [c, v] : {std::pair{"upcase", "-1"}, {"modify_code", "0"}, {"existing_record", "-1"}})
          set("DATA", kFields, c, v);
        f.DataToScreen();
        EXPECT_EQ(boxes(), (Rows{"1", "0", "1"}));
        f.ScreenToData();
        EXPECT_EQ((Rows{data(kFields, "upcase"), data(kFields, "modify_code"), data(kFields, "existing_record")}),
                  (Rows{"-1", "0", "-1"}));
        // Stored values ("Y", "N", empty) leave the boxes as they stand;
        // taken back, the boxes give their states.
        set("DATA", kFields, "upcase", "Y");
        set("DATA", kFields, "modify_code", "N");
        set("DATA", kFields, "existing_record", "");
        f.DataToScreen();
        EXPECT_EQ(boxes(), (Rows{"1", "0", "1"}));
        f.ScreenToData();
        EXPECT_EQ(data(kFields, "upcase"), "-1");
        EXPECT_EQ(data(kFields, "existing_record"), "-1");
        // The upper-case fields come back as shown; free texts keep their
        // case and blanks.
        set("DATA", kFields, "domain_name", "amount");
        set("DATA", kFields, "target_table", "orders");
        set("DATA", kFields, "validation", "x = 'a' ");
        set("DATA", kFields, "comment_text", " Mixed Case");
        set("DATA", kFields, "col_name_long", "cu_note");
        set("DATA", kFields, "handbook_text_3", "Help Line");
        f.DataToScreen();
        EXPECT_EQ(f.bas__domain_name.Text(), "AMOUNT");
        EXPECT_EQ(data(kFields, "domain_name"), "amount");  // showing changes nothing in DATA
        f.ScreenToData();
        EXPECT_EQ(data(kFields, "domain_name"), "AMOUNT");
        EXPECT_EQ(data(kFields, "target_table"), "ORDERS");
        EXPECT_EQ(data(kFields, "validation"), "x = 'a' ");
        EXPECT_EQ(data(kFields, "comment_text"), " Mixed Case");
        EXPECT_EQ(data(kFields, "col_name_long"), "cu_note");
        EXPECT_EQ(data(kFields, "handbook_text_3"), "Help Line");
        // A text the buffer refuses keeps the value before; the others go.
        f.bas__comment_text.SetText("#|#");
        f.bas__screen_label.SetText("Note");
        f.SR02_description.SetText("Lists");
        f.ScreenToData();
        EXPECT_EQ(data(kFields, "comment_text"), " Mixed Case");
        EXPECT_EQ(data(kFields, "screen_label"), "Note");
        EXPECT_EQ(data(kLists, "description"), "Lists");
        // A field that refuses its value: the fields after it are shown.
        f.bas__comment_text.Change += [&refuse] {
          if (refuse) forms::RaiseError(forms::kErrInvalidPropertyValue, "Text");
        };
        refuse = true;
        set("DATA", kFields, "comment_text", "Refused");
        set("DATA", kFields, "mod_date", "270101");
        set("DATA", kFields, "handbook_text_7", "Last line");
        set("DATA", kLists, "description", "Shown last");
        EXPECT_NO_THROW(f.DataToScreen());
        refuse = false;
        EXPECT_EQ(f.bas__mod_date.Text(), "270101");
        EXPECT_EQ(f.bas__handbook_text[6]->Text(), "Last line");
        EXPECT_EQ(f.SR02_description.Text(), "Shown last");
      })
      .Check([&] {
        ColumnForm& f = Form();
        // Before a write the states become stored values, SAVE untouched;
        // a second run changes nothing.
        set("DATA", kFields, "upcase", "-1");
        set("DATA", kFields, "modify_code", "0");
        set("DATA", kFields, "existing_record", "");
        set("SAVE", kFields, "upcase", "-1");
        for (int run = 0; run < 2; ++run) {
          f.ConvCheckBoxes();
          EXPECT_EQ((Rows{data(kFields, "upcase"), data(kFields, "modify_code"), data(kFields, "existing_record")}),
                    (Rows{"Y", "N", ""}))
              << run;
          EXPECT_EQ(colma_ms_GetBufferValue("SAVE", kFields, "upcase", 0), "-1");
        }
        // DATA like SAVE on the compared set: unchanged, whatever the key,
        // latest_update and VALID hold.
        for (const auto& [table, column] : compared)
          set("DATA", table.c_str(), column, colma_ms_GetBufferValue("SAVE", table.c_str(), column, 0));
        set("DATA", kFields, "column_name", "OTHER");
        set("DATA", kFields, "latest_update", "990101");
        set("VALID", kFields, "comment_text", "N");
        EXPECT_FALSE(f.ChkChanged());
        struct Case {
          const char* table;
          const char* column;
          std::function<std::string(const std::string&)> change;
        };
        const Case cases[] = {
            {kLists, "description", [](const std::string& v) { return v + "x"; }},
            {kFields, "screen_label", [](const std::string& v) { return v + " "; }},
            {kFields, "handbook_text_7", [](const std::string& v) { return v + "x"; }},
            {kFields, "existing_record", [](const std::string& v) { return v == "-1" ? "0" : "-1"; }},
            {kFields, "domain_name", [](const std::string& v) { return v.empty() ? "a" : platform::ToLowerAscii(v); }},
        };
        for (const Case& c : cases) {
          const std::string saved = colma_ms_GetBufferValue("SAVE", c.table, c.column, 0);
          set("DATA", c.table, c.column, c.change(saved));
          EXPECT_TRUE(f.ChkChanged()) << c.table << "." << c.column;
          set("DATA", c.table, c.column, saved);
        }
        // Undo: DATA back to SAVE on the compared set and shown; the key,
        // the rest and VALID as they were.
        set("DATA", kFields, "comment_text", "Typed");
        set("DATA", kFields, "upcase", "Y");
        f.UndoRecord();
        for (const auto& [table, column] : compared)
          EXPECT_EQ(data(table.c_str(), column), colma_ms_GetBufferValue("SAVE", table.c_str(), column, 0)) << column;
        EXPECT_EQ(data(kFields, "column_name"), "OTHER");
        EXPECT_EQ(data(kFields, "latest_update"), "990101");
        EXPECT_EQ(Valid("comment_text"), "N");
        EXPECT_EQ(f.bas__comment_text.Text(), colma_ms_GetBufferValue("SAVE", kFields, "comment_text", 0));
        EXPECT_EQ(f.bas__upcase.Value() == forms::vbChecked ? "-1" : "0",
                  colma_ms_GetBufferValue("SAVE", kFields, "upcase", 0));
        set("DATA", kFields, "column_name", "CU_NOTE");
        set("VALID", kFields, "comment_text", "Y");
      })
      .Do("close", [&] { Form().com_close.UserClick(); })
      .Check([&] { EXPECT_FALSE(State().InUse); });
  Start(user);
}

}  // namespace
}  // namespace columns::testing
