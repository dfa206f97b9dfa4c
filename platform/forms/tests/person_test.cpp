// What a person meets that the run time must model as a person sees it: the
// clock of a program, menus judged after their parents opened, a press that
// opened another window, and typed text beyond ASCII kept whole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/base/clock.h"
#include "platform/base/utf8.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/menu.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/tests/fixture.h"
#include "platform/forms/user.h"

namespace platform::forms {
namespace {

using ::testing::ElementsAre;

using PersonTest = FormsFixture;

// A scripted user made as a program makes it runs on the real clock: dates
// are today's and waits take real time; a test asks for a manual clock.
TEST(ScriptedUserClock, AProgramsUserRunsOnTheRealClockATestsOnAManualOne) {
  ResetRuntime();
  {
    ScriptedUser program;
    EXPECT_EQ(dynamic_cast<const ManualClock*>(&CurrentClock()), nullptr);
    const auto year = LocalNow().tm_year + 1900;
    EXPECT_GE(year, 2024);
    EXPECT_THROW(program.clock(), std::logic_error);
    // A wait fires the timers due on the way, on the real clock.
    Form f("frmWait");
    Timer t{&f, "tmr"};
    int fired = 0;
    t.TimerEvent += [&] {
      ++fired;
      t.SetEnabled(false);
    };
    t.SetInterval(20);
    f.Show();
    const std::uint64_t before = TickMs();
    program.Wait(50).Run();
    EXPECT_EQ(fired, 1);
    EXPECT_GE(TickMs() - before, 50u);
    f.Unload();
  }
  {
    ScriptedUser test{kManualClock};
    ASSERT_NE(dynamic_cast<const ManualClock*>(&CurrentClock()), nullptr);
    EXPECT_EQ(LocalNow().tm_year + 1900 < 1971, true);
    test.Wait(8000).Run();
    EXPECT_EQ(test.clock().TickMs(), 8000u);
  }
  EXPECT_EQ(dynamic_cast<const ManualClock*>(&CurrentClock()), nullptr);
  ResetRuntime();
}

struct MenuForm : Form {
  MenuItem file{this, "mnuFile", nullptr, "&File"};
  MenuItem save{this, "mnuSave", &file, "&Save"};
  MenuItem sub{this, "mnuSub", &file, "Recent"};
  MenuItem recent{this, "mnuRecent", &sub, "one"};
  TextBox txt{this, "txt"};
  MenuForm() : Form("frmMenu") {}
};

// The menu step opens each menu above the item, as a person does, and
// judges the item as those Click handlers leave it.
TEST_F(PersonTest, AMenuItemIsJudgedAfterItsMenusOpened) {
  MenuForm f;
  bool document = false;
  f.file.Click += [&] { f.save.SetEnabled(document); };
  f.sub.Click += [&] { f.recent.SetVisible(document); };
  f.Show();
  // Left enabled by an earlier opening, disabled when the menu opens now.
  f.save.SetEnabled(true);
  user.Menu(f.save);
  EXPECT_THROW(user.Run(), ScriptFailure);
  EXPECT_THAT(Events("frmMenu.mnu"), ElementsAre("frmMenu.mnuFile.Click"));
  // Left disabled, enabled when the menu opens now: chosen.
  document = true;
  f.save.SetEnabled(false);
  f.recent.SetVisible(false);
  user.Menu(f.save).Menu(f.recent).Run();
  EXPECT_THAT(Events("frmMenu.mnu"), ElementsAre("frmMenu.mnuFile.Click", "frmMenu.mnuSave.Click",
                                                 "frmMenu.mnuFile.Click", "frmMenu.mnuSub.Click",
                                                 "frmMenu.mnuRecent.Click"));
  // A hidden parent is not opened at all.
  f.sub.SetVisible(false);
  user.Menu(f.recent);
  try {
    user.Run();
    ADD_FAILURE() << "a hidden menu was opened";
  } catch (const ScriptFailure& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("menu mnuRecent is hidden or disabled: its menu mnuSub is"));
  }
}

struct KeyForm : Form {
  TextBox key{this, "key"};
  TextBox other{this, "other"};
  explicit KeyForm(std::string name) : Form(std::move(name)) {}
};

// A right press whose MouseDown opens another window (a popup menu's
// choice) leaves the focus in that window: its first field gets no
// LostFocus, so no leave check runs before anything is typed.
TEST_F(PersonTest, APressThatOpensAWindowLeavesTheFocusThere) {
  KeyForm owner("frmOwner");
  KeyForm opened("frmOpened");
  owner.other.MouseDown += [&](int button, int, Twips, Twips) {
    if (button == vbRightButton) opened.Show();
  };
  owner.Show();
  Events();
  user.RightClick(owner.other).Run();
  EXPECT_THAT(Events(), ElementsAre("frmOwner.other.MouseDown 2", "frmOpened.Load", "frmOpened.Resize",
                                    "frmOwner.key.LostFocus", "frmOwner.Deactivate", "frmOpened.Activate",
                                    "frmOpened.key.GotFocus", "frmOwner.other.MouseUp 2"));
  EXPECT_TRUE(opened.key.HasFocus());
  // A press that opens nothing moves the focus as before.
  user.Click(opened.other).Run();
  EXPECT_TRUE(opened.other.HasFocus());
}

// Typed text beyond ASCII goes in whole, a character a key; the limit of a
// field counts characters; Backspace removes a whole character.
TEST_F(PersonTest, TypedTextIsKeptWholeAndLimitsCountCharacters) {
  KeyForm f("frmText");
  f.Show();
  std::vector<int> presses;
  f.key.KeyPress += [&](int& ascii) { presses.push_back(ascii); };
  user.Type("A\xC3\xA9\xC3\xA4" "B\xE2\x82\xAC" "C").Run();
  EXPECT_EQ(f.key.Text(), "A\xC3\xA9\xC3\xA4" "B\xE2\x82\xAC" "C");
  EXPECT_THAT(presses, ElementsAre('A', 0xE9, 0xE4, 'B', 0x20AC, 'C'));
  user.Key(vbKeyBack).Key(vbKeyBack).Run();
  EXPECT_EQ(f.key.Text(), "A\xC3\xA9\xC3\xA4" "B");
  // 30 typed into a field of 25: 25 characters, the last one whole.
  f.other.MaxLength = 25;
  f.other.SetFocus();
  std::string thirty;
  for (int i = 0; i < 30; ++i) thirty += "\xC3\xA4";
  user.Type(thirty).Run();
  EXPECT_EQ(Utf8Length(f.other.Text()), 25u);
  EXPECT_EQ(f.other.Text().size(), 50u);
  // SendKeys takes the same characters.
  f.key.SetFocus();
  f.key.SetText("");
  SendKeys("x\xE2\x82\xAC");
  EXPECT_EQ(f.key.Text(), "x\xE2\x82\xAC");
}

// The caret keys of a text box, as a person replaces what a field holds:
// Home and End, with Shift selecting to an end, Left and Right a whole
// character at a time, Delete the selection or the character after.
TEST_F(PersonTest, CaretKeysMoveAndSelectByWholeCharacters) {
  KeyForm f("frmCaret");
  f.Show();
  const struct {
    std::vector<std::pair<int, int>> keys;  // code and shift
    std::string typed, text;
  } kCases[] = {
      {{{vbKeyEnd, 0}, {vbKeyHome, vbShiftMask}}, "new", "new"},
      {{{vbKeyHome, 0}, {vbKeyEnd, vbShiftMask}}, "X", "X"},
      {{{vbKeyHome, 0}}, ">", ">a\xC3\xA9" "b"},
      {{{vbKeyEnd, 0}, {vbKeyLeft, 0}, {vbKeyLeft, 0}}, "|", "a|\xC3\xA9" "b"},
      {{{vbKeyHome, 0}, {vbKeyRight, 0}, {vbKeyDelete, 0}}, "", "ab"},
      {{{vbKeyHome, 0}, {vbKeyRight, 0}, {vbKeyRight, 0}, {vbKeyRight, 0}, {vbKeyRight, 0}}, "!", "a\xC3\xA9" "b!"},
      {{{vbKeyEnd, 0}, {vbKeyHome, vbShiftMask}, {vbKeyDelete, 0}}, "", ""},
  };
  for (const auto& c : kCases) {
    f.key.SetText("a\xC3\xA9" "b");
    f.key.SetSelStart(1);
    for (auto [code, shift] : c.keys) user.Key(code, shift);
    user.Type(c.typed).Run();
    EXPECT_EQ(f.key.Text(), c.text) << c.typed;
  }
  // A locked box keeps its text.
  f.key.SetText("kept");
  f.key.Locked = true;
  user.Key(vbKeyHome).Key(vbKeyDelete).Run();
  EXPECT_EQ(f.key.Text(), "kept");
}

TEST(Utf8Text, CountsCutsAndCapitalisesByCharacters) {
  const struct {
    std::string in, upper;
    std::size_t length;
  } kCases[] = {
      {"1a", "1A", 2},
      {"audop", "AUDOP", 5},
      {"stra\xC3\x9F" "e \xC3\xA9t\xC3\xA9", "STRA\xC3\x9F" "E \xC3\x89T\xC3\x89", 10},
      {"\xCE\xB1\xCF\x89 \xD0\xB6", "\xCE\x91\xCE\xA9 \xD0\x96", 4},
      {"x\xC3", "X\xC3", 2},                    // a lone lead byte stays
      {"\x80" "a\xED\xA0\x80", "\x80" "A\xED\xA0\x80", 5},  // stray and surrogate bytes stay
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ToUpperText(c.in), c.upper) << c.in;
    EXPECT_EQ(Utf8Length(c.in), c.length) << c.in;
  }
  EXPECT_EQ(Utf8Prefix("\xC3\xA4\xC3\xA4\xC3\xA4", 2), "\xC3\xA4\xC3\xA4");
  EXPECT_EQ(Utf8Prefix("ab", 5), "ab");
  EXPECT_EQ(Utf8PreviousChar("a\xE2\x82\xAC", 4), 1u);
  EXPECT_EQ(Utf8PreviousChar("a\x80\x80", 3), 2u);
  EXPECT_EQ(Utf8Encode(0x20AC), "\xE2\x82\xAC");
  EXPECT_EQ(Utf8Encode(0xD800), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace platform::forms
