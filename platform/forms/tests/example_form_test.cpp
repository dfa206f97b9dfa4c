// A small record form in the style of the builder's maintenance forms,
// driven end to end by the scripted user: a key field, an attribute field
// checked on leaving, a save button, a default button that waits for the
// check (pending command) and a close button that skips it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <map>

#include "platform/forms/forms.h"
#include "platform/forms/tests/fixture.h"

namespace platform::forms {
namespace {

using ::testing::ElementsAre;

constexpr const char* kTitle = "PRAVIK, Builder";

class ItemForm : public Form {
 public:
  Frame key_frame{this, "key_frame"};
  TextBox item_id{this, "bas__item_id"};
  Frame attr_frame{this, "attr_frame"};
  TextBox item_text{this, "bas__item_text"};
  CommandButton com_save{this, "com_save"};
  CommandButton com_close{this, "com_close"};
  CommandButton com_default{this, "com_default"};
  CommandButton com_escape{this, "com_escape"};

  explicit ItemForm(std::map<std::string, std::string>& store) : Form("itemma_mB"), store_(store) {
    item_id.SetContainer(&key_frame);
    item_text.SetContainer(&attr_frame);
    attr_frame.Caption = "Attributes";
    com_save.Caption = "Save";
    com_close.Caption = "&Close";
    LoadEvent += [this] {
      Caption = "Maintain Item";
      item_id.MaxLength = 8;
      com_default.Default = true;
      com_escape.Cancel = true;
      com_default.Move(-2000, 0);  // outside the visible client area
      com_escape.Move(-2000, 400);
    };
    // The key takes upper-case letters and digits only.
    item_id.KeyPress += [](int& ascii) {
      if (std::isalpha(ascii)) ascii = std::toupper(ascii);
      else if (!std::isdigit(ascii) && ascii != vbKeyBack) {
        Beep();
        ascii = 0;
      }
    };
    item_id.LostFocus += [this] {
      auto it = store_.find(item_id.Text());
      item_text.SetText(it == store_.end() ? std::string() : it->second);
    };
    item_text.GotFocus += [this] {
      value_at_focus_ = item_text.Text();
      field_check_ = true;
      pending_.clear();
    };
    item_text.LostFocus += [this] { CheckText(); };
    com_close.MouseDown += [this](int, int, Twips, Twips) { skip_check_ = true; };
    com_close.Click += [this] { Unload(); };
    com_escape.Click += [this] { Unload(); };
    com_save.Click += [this] { Save(); };
    com_default.Click += [this] {
      if (!field_check_) {
        item_text.SetFocus();
        return;
      }
      pending_ = "com_save";  // runs once the field's check has passed
      com_save.SetFocus();
    };
    QueryUnload += [this](bool& cancel, int mode) {
      auto it = store_.find(item_id.Text());
      std::string stored = it == store_.end() ? std::string() : it->second;
      if (item_text.Text() != stored &&
          MsgBox("Form: " + Caption + ".\n\nClose without saving your changes?", vbYesNo + vbQuestion, kTitle) == vbNo) {
        cancel = true;
        if (mode == vbFormCode) item_text.SetFocus();
      }
    };
  }

 private:
  void CheckText() {
    field_check_ = false;
    if (skip_check_) {
      skip_check_ = false;
      item_text.SetText(value_at_focus_);  // an unchecked edit does not survive
    } else if (item_text.Text().empty()) {
      Beep();
      MsgBox("Text must not be empty.", vbExclamation, kTitle);
      item_text.SetText(value_at_focus_);
      item_text.SetFocus();
      return;  // the waiting command is dropped when the field regains the focus
    }
    if (!pending_.empty()) {
      std::string command = std::exchange(pending_, std::string());
      static_cast<CommandButton&>(Ctl(command)).Press();
    }
  }

  void Save() {
    store_[item_id.Text()] = item_text.Text();
    MsgBox("Item " + item_id.Text() + " saved.", vbInformation, kTitle);
  }

  std::map<std::string, std::string>& store_;
  std::string value_at_focus_;
  std::string pending_;
  bool field_check_ = false;
  bool skip_check_ = false;
};

using FormsExample = FormsFixture;

TEST_F(FormsExample, RecordFormDrivenEndToEnd) {
  std::map<std::string, std::string> store;
  ItemForm form(store);
  form.Show();
  EXPECT_TRUE(form.item_id.HasFocus());
  user.Type("ab-12")  // the dash is refused with a beep
      .Tab()
      .Enter()  // Save waits for the check, which refuses the empty text
      .Answer(vbOK, "Text must not be empty.")
      .Check([&] {
        EXPECT_TRUE(form.item_text.HasFocus());
        EXPECT_TRUE(store.empty());
      })
      .Type("Widget")
      .Enter()  // the check passes and runs the waiting Save
      .Answer(vbOK, "Item AB12 saved.")
      .Check([&] { EXPECT_TRUE(form.com_save.HasFocus()); })
      .Click(form.item_text)
      .Key(vbKeyEnd)
      .Key(vbKeyBack)
      .Key(vbKeyBack)
      .Click(form.com_close);  // no check: the edit is dropped, no question
  user.Run();
  EXPECT_EQ(store, (std::map<std::string, std::string>{{"AB12", "Widget"}}));
  EXPECT_FALSE(form.Loaded());
  EXPECT_EQ(form.item_text.Text(), "Widget");
  EXPECT_EQ(GetJournal().Texts(JournalKind::Beep).size(), 2u);
  ASSERT_EQ(GetJournal().boxes().size(), 2u);
  EXPECT_EQ(GetJournal().boxes()[0].buttons, vbExclamation);
  EXPECT_EQ(GetJournal().boxes()[1].title, kTitle);
  // Save ran from the field's check, before the focus reached the button.
  EXPECT_THAT(GetJournal().Events("itemma_mB.com_save."),
              ElementsAre("itemma_mB.com_save.Click", "itemma_mB.com_save.GotFocus", "itemma_mB.com_save.LostFocus"));

  // Open again on the stored item, change it, and try to leave with Esc.
  GetJournal().Clear();
  form.Show();
  user.Type("AB12")
      .Tab()
      .Check([&] { EXPECT_EQ(form.item_text.Text(), "Widget"); })
      .Type("s")
      .Escape()
      .Answer(vbNo, "Form: Maintain Item.\n\nClose without saving your changes?")
      .Check([&] {
        EXPECT_TRUE(form.Loaded());
        EXPECT_TRUE(form.item_text.HasFocus());
      })
      .CloseBox(form)
      .Answer(vbYes, "Form: Maintain Item.\n\nClose without saving your changes?");
  user.Run();
  EXPECT_FALSE(form.Loaded());
  EXPECT_EQ(store.at("AB12"), "Widget");
  EXPECT_THAT(GetJournal().Events("itemma_mB.QueryUnload"),
              ElementsAre("itemma_mB.QueryUnload 1", "itemma_mB.QueryUnload 0"));
}

}  // namespace
}  // namespace platform::forms
