// Event orders of forms and controls: focus, events raised by code, keys,
// life cycle, activation and the run-time errors of refused operations.
#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/internal.h"
#include "platform/forms/menu.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/tests/fixture.h"
#include "platform/forms/user.h"

namespace platform::forms {
namespace {

using ::testing::ElementsAre;

using FormsTest = FormsFixture;

struct FieldsForm : Form {
  TextBox a{this, "a"};
  TextBox b{this, "b"};
  CommandButton ok{this, "ok"};
  Label lbl{this, "lbl"};
  Frame fra{this, "fra"};
  Panel3D pnl{this, "pnl"};
  Image img{this, "img"};
  explicit FieldsForm(std::string name = "frm") : Form(std::move(name)) {}
};

TEST_F(FormsTest, ShowRunsLoadResizeActivateThenFirstGotFocus) {
  FieldsForm f;
  f.LoadEvent += [&] { EXPECT_FALSE(f.Visible()); };
  f.Show();
  EXPECT_THAT(Events(), ElementsAre("frm.Load", "frm.Resize", "frm.Activate", "frm.a.GotFocus"));
  EXPECT_TRUE(f.a.HasFocus());
  EXPECT_EQ(ActiveForm(), &f);
  // Showing again raises nothing; a hidden form shown again resizes and
  // activates but does not load.
  f.Show();
  EXPECT_TRUE(Events().empty());
}

// A window that shows without taking the activation (a tip): shown over the
// active window, beside a modal one too, it raises Load and Resize only; the
// active window keeps its focus (no LostFocus, so no field check), and its
// going activates nothing.
TEST_F(FormsTest, AWindowShownWithoutActivationLeavesTheFocusWhereItIs) {
  FieldsForm front("front");
  Form tip("tip");
  tip.ShowsWithoutActivation = true;
  tip.SetOwnerForm(&front);
  front.Show();
  Events();
  tip.Show();
  EXPECT_THAT(Events(), ElementsAre("tip.Load", "tip.Resize"));
  EXPECT_TRUE(tip.Visible());
  EXPECT_EQ(ActiveForm(), &front);
  EXPECT_TRUE(front.a.HasFocus());
  const std::vector<Form*> order = WindowsFrontToBack();
  EXPECT_EQ(std::count(order.begin(), order.end(), &tip), 0);
  ActivateForm(tip);
  EXPECT_EQ(ActiveForm(), &front);
  tip.Unload();
  EXPECT_THAT(Events(), ElementsAre("tip.QueryUnload 1", "tip.Unload"));
  EXPECT_EQ(ActiveForm(), &front);
  // Beside a modal dialog: shown, and the dialog keeps the input.
  FieldsForm dialog("dialog");
  front.ok.Click += [&] { dialog.Show(vbModal); };
  user.Click(front.ok)
      .Check([&] {
        tip.Show();
        EXPECT_TRUE(tip.Visible());
        EXPECT_EQ(ActiveForm(), &dialog);
        tip.Unload();
        EXPECT_EQ(ActiveForm(), &dialog);
      })
      .Do("close", [&] { dialog.Unload(); });
  user.Run();
  EXPECT_FALSE(dialog.Loaded());
  EXPECT_EQ(ActiveForm(), &front);
}

// A person's typing in a text box, then Undo: the text before the last
// run of typing comes back (a caret move ends a run), a second Undo takes
// that back; text set by code, or a locked box, leaves nothing to undo.
TEST_F(FormsTest, UndoTakesBackTheLastRunOfTypingOnly) {
  FieldsForm f;
  f.Show();
  auto type = [](const std::string& keys) {
    for (char c : keys) {
      int code = 0, shift = 0, ascii = 0;
      if (c == '<') code = vbKeyLeft;
      else if (c == '~') code = ascii = vbKeyBack;
      else internal::KeyOfChar(c, code, shift, ascii);
      internal::DeliverKey(code, shift, ascii);
    }
  };
  struct Case {
    const char* set;    // set by code first
    const char* typed;  // '<' a caret move to the left, '~' Backspace
    bool locked;
    std::vector<std::string> undone;  // the text after each of two Undo
  };
  const Case cases[] = {
      {"", "ab", false, {"", "ab"}},
      {"", "ab<X", false, {"ab", "aXb"}},
      {"old", "", false, {"old", "old"}},
      {"old", "~", false, {"old", "ol"}},
      {"", "ab", true, {"", ""}},
  };
  for (const Case& c : cases) {
    f.a.Locked = false;
    f.a.SetText("x");
    f.a.SetText(c.set);
    f.a.SetSelStart(static_cast<int>(f.a.Text().size()));
    f.a.Locked = c.locked;
    type(c.typed);
    std::vector<std::string> undone;
    for (int i = 0; i < 2; ++i) {
      f.a.Undo();
      undone.push_back(f.a.Text());
    }
    EXPECT_EQ(undone, c.undone) << c.set << " typed " << c.typed;
  }
}

// A text box's clipboard edits: the selection goes to the Clipboard, a
// locked or password box keeps what it holds, a single-line box takes the
// first line of a paste, and Undo takes a paste back whole.
TEST_F(FormsTest, CutCopyAndPasteOfATextBox) {
  FieldsForm f;
  f.Show();
  struct Case {
    const char* text;
    int sel_start, sel_length;
    const char* edit;  // 'x' Cut, 'c' Copy, 'v' Paste, 'z' Undo
    bool locked;
    bool password;
    const char* clipboard_before;
    const char* text_after;
    const char* clipboard_after;
  };
  const Case cases[] = {
      {"hello world", 0, 5, "x", false, false, "", " world", "hello"},
      {"hello world", 6, 5, "c", false, false, "", "hello world", "world"},
      {"hello world", 6, 5, "v", false, false, "there", "hello there", "there"},
      {"hello", 5, 0, "vz", false, false, " you", "hello", " you"},
      {"hello", 0, 5, "xvv", false, false, "", "hellohello", "hello"},
      {"hello", 0, 5, "x", true, false, "old", "hello", "old"},
      {"hello", 5, 0, "v", true, false, "old", "hello", "old"},
      {"hello", 0, 5, "c", true, false, "old", "hello", "hello"},
      {"secret", 0, 6, "xc", false, true, "old", "secret", "old"},
      {"a", 1, 0, "v", false, false, "b\r\nc", "ab", "b\r\nc"},
      {"", 0, 0, "c", false, false, "old", "", "old"},
  };
  for (const Case& c : cases) {
    f.a.Locked = false;
    f.a.PasswordChar = c.password ? "*" : "";
    f.a.SetText(c.text);
    f.a.SetSelStart(c.sel_start);
    f.a.SetSelLength(c.sel_length);
    f.a.Locked = c.locked;
    Clipboard().SetText(c.clipboard_before);
    for (const char* e = c.edit; *e != '\0'; ++e) {
      if (*e == 'x') f.a.Cut();
      else if (*e == 'c') f.a.Copy();
      else if (*e == 'v') f.a.Paste();
      else f.a.Undo();
    }
    EXPECT_EQ(f.a.Text(), c.text_after) << c.text << " " << c.edit;
    EXPECT_EQ(Clipboard().GetText(), c.clipboard_after) << c.text << " " << c.edit;
  }
  f.a.PasswordChar = "";
  f.a.Locked = false;
}

// The context-help mode: the next press raises its window's ContextHelp
// with what it landed on, and not its own events; Escape ends the mode
// with nothing raised.
TEST_F(FormsTest, ContextHelpTakesTheNextPressOrEndsOnEscape) {
  FieldsForm f;
  f.ok.Cancel = true;
  std::vector<std::string> asked;
  f.ContextHelp += [&](Control* c) { asked.push_back(c ? c->name() : "(form)"); };
  f.Show();
  Events();
  EnterContextHelp();
  f.b.UserClick();
  EXPECT_FALSE(InContextHelp());
  EXPECT_FALSE(f.b.HasFocus());
  EnterContextHelp();
  internal::ClickForm(f, vbLeftButton);
  EnterContextHelp();
  internal::DeliverKey(vbKeyEscape, 0, 27);
  EXPECT_FALSE(InContextHelp());
  const std::vector<std::string> events = Events();
  for (const char* e : {"frm.b.GotFocus", "frm.b.Click", "frm.b.MouseDown", "frm.Click", "frm.ok.Click"})
    EXPECT_EQ(std::count(events.begin(), events.end(), e), 0) << e;
  EXPECT_EQ(asked, (std::vector<std::string>{"b", "(form)"}));
}

TEST_F(FormsTest, ActivateHandlerPlacesTheFocus) {
  FieldsForm f;
  f.Activate += [&] { f.ok.SetFocus(); };
  f.Show();
  EXPECT_THAT(Events(), ElementsAre("frm.Load", "frm.Resize", "frm.Activate", "frm.ok.GotFocus"));
}

TEST_F(FormsTest, MouseClickOrderAndControlsThatNeverTakeFocus) {
  FieldsForm f;
  f.Show();
  Events();
  user.Click(f.ok).Run();
  EXPECT_THAT(Events(), ElementsAre("frm.ok.MouseDown 1", "frm.a.LostFocus", "frm.ok.GotFocus", "frm.ok.MouseUp 1",
                                    "frm.ok.Click"));
  // Labels, frames, panels and images raise their mouse events but leave
  // the focus where it is.
  user.Click(f.lbl).Click(f.fra).Click(f.pnl).Click(f.img).Run();
  for (const std::string& e : Events()) EXPECT_EQ(e.find("Focus"), std::string::npos) << e;
  EXPECT_TRUE(f.ok.HasFocus());
  // A right click gives the focus but raises no Click.
  user.RightClick(f.b).Run();
  EXPECT_THAT(Events(), ElementsAre("frm.b.MouseDown 2", "frm.ok.LostFocus", "frm.b.GotFocus", "frm.b.MouseUp 2"));
}

TEST_F(FormsTest, SetFocusRules) {
  FieldsForm f;
  f.Show();
  Events();
  f.a.SetFocus();  // already there: nothing
  EXPECT_TRUE(Events().empty());
  f.b.SetFocus();
  EXPECT_THAT(Events(), ElementsAre("frm.a.LostFocus", "frm.b.GotFocus"));
  // Hidden, disabled, or inside a hidden container: error 5.
  f.a.SetVisible(false);
  try {
    f.a.SetFocus();
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 5);
  }
  f.a.SetVisible(true);
  f.a.SetContainer(&f.fra);
  f.fra.SetVisible(false);
  EXPECT_THROW(f.a.SetFocus(), RuntimeError);
  f.fra.SetVisible(true);
  f.ok.SetEnabled(false);
  EXPECT_THROW(f.ok.SetFocus(), RuntimeError);
  EXPECT_THROW(f.lbl.SetFocus(), RuntimeError);
  f.ok.SetEnabled(true);
  f.SetEnabled(false);  // a disabled window: nothing in it takes the focus or a click
  EXPECT_THROW(f.ok.SetFocus(), RuntimeError);
  user.Click(f.ok);
  EXPECT_THROW(user.Run(), ScriptFailure);
  f.SetEnabled(true);
  EXPECT_TRUE(Events().empty());
}

TEST_F(FormsTest, SetFocusInsideLostFocusReplacesThePendingMoveAndDropsTheClick) {
  FieldsForm f;
  bool saved = false;
  f.a.LostFocus += [&] {
    if (f.a.Text().empty()) {
      MsgBox("Value required.", vbExclamation);
      f.a.SetFocus();  // back to the field: the move to ok is abandoned
    }
  };
  f.ok.Click += [&] { saved = true; };
  f.Show();
  Events();
  user.Click(f.ok).Answer(vbOK, "Value required.").Run();
  EXPECT_THAT(Events(), ElementsAre("frm.ok.MouseDown 1", "frm.a.LostFocus", "frm.a.GotFocus", "frm.ok.MouseUp 1"));
  EXPECT_TRUE(f.a.HasFocus());
  EXPECT_FALSE(saved);
  // With a value the move goes through and the Click runs.
  user.Type("x").Click(f.ok).Run();
  EXPECT_TRUE(f.ok.HasFocus());
  EXPECT_TRUE(saved);
  // The box raised no focus or activation events.
  for (const std::string& e : GetJournal().Events()) EXPECT_EQ(e.find("Activate"), std::string::npos);
}

TEST_F(FormsTest, SetFocusInsideLostFocusToAThirdControl) {
  FieldsForm f;
  f.a.LostFocus += [&] { f.b.SetFocus(); };
  f.Show();
  Events();
  f.ok.SetFocus();
  EXPECT_THAT(Events(), ElementsAre("frm.a.LostFocus", "frm.b.GotFocus"));
  EXPECT_TRUE(f.b.HasFocus());
}

// A modal form that a leave shows takes its own focus moves and clicks; the
// move the leave held goes on once the form is closed.
TEST_F(FormsTest, AModalFormShownInsideLostFocusTakesItsOwnFocusMoves) {
  FieldsForm f;
  FieldsForm dlg("dlg");
  bool shown = false;
  f.a.LostFocus += [&] {
    if (shown) return;
    shown = true;
    dlg.Show(vbModal);
  };
  dlg.ok.Click += [&] { dlg.Hide(); };
  f.Show();
  ScriptedUser user{kManualClock};
  user.Click(f.b)
      .Check([&] {
        EXPECT_EQ(ActiveForm(), &dlg);
        EXPECT_TRUE(dlg.a.HasFocus());
      })
      .Tab()
      .Check([&] { EXPECT_TRUE(dlg.b.HasFocus()); })
      .Click(dlg.ok);
  user.Run();
  EXPECT_FALSE(dlg.Visible());
  EXPECT_EQ(ActiveForm(), &f);
  EXPECT_TRUE(f.b.HasFocus());
}

TEST_F(FormsTest, TabFollowsTabIndexOverReachableTabStops) {
  FieldsForm f;
  TabDialog tabs{&f, "tabs", -1, 2};
  TextBox on_page1{&f, "on_page1"};
  on_page1.SetContainer(&tabs, 1);
  f.a.TabIndex = 5;
  f.b.TabIndex = 1;
  f.ok.TabIndex = 2;
  tabs.TabIndex = 3;
  on_page1.TabIndex = 4;
  f.Show();
  EXPECT_TRUE(f.b.HasFocus());  // lowest TabIndex first
  user.Tab().Tab().Tab().Run();
  EXPECT_TRUE(f.a.HasFocus());  // ok, tabs, then a: on_page1 is on a hidden page
  tabs.SetTab(1);
  f.ok.TabStop = false;
  user.Tab().Run();
  EXPECT_TRUE(f.b.HasFocus());  // wraps around
  user.Tab().Tab().Run();
  EXPECT_TRUE(on_page1.HasFocus());
  user.BackTab().BackTab().Run();
  EXPECT_TRUE(f.b.HasFocus());
}

TEST_F(FormsTest, TabKeyIsDownInsideLostFocus) {
  FieldsForm f;
  std::vector<bool> tab_down;
  f.a.LostFocus += [&] { tab_down.push_back(GetKeyState(vbKeyTab) < 0); };
  f.Show();
  user.Tab().Click(f.a).Click(f.b).Run();
  EXPECT_THAT(tab_down, ElementsAre(true, false));
  EXPECT_EQ(GetKeyState(vbKeyTab), 0);
}

// A leave that takes the control a Tab was moving to out of reach: the Tab
// goes on to the next tab stop as the fields now stand; with none left but
// the control that lost the focus, or after a click, that control gains it
// again. Either way its next leave raises LostFocus as any other.
TEST_F(FormsTest, ALeaveThatDisablesItsTargetMovesOnOrGivesTheFocusBack) {
  FieldsForm f;
  bool disable_b = true, disable_ok = false;
  f.a.LostFocus += [&] {
    f.b.SetEnabled(!disable_b);
    f.ok.SetEnabled(!disable_ok);
  };
  f.Show();
  Events();
  user.Tab().Run();
  EXPECT_THAT(Events(), ElementsAre("frm.a.LostFocus", "frm.ok.GotFocus"));
  EXPECT_TRUE(f.ok.HasFocus());
  // Back from ok over the disabled b to a. The Tab from there chooses ok,
  // which a's leave disables as it gives b back: the Tab goes to b.
  user.BackTab().Run();
  EXPECT_TRUE(f.a.HasFocus());
  disable_b = false, disable_ok = true;
  Events();
  user.Tab().Run();
  EXPECT_THAT(Events(), ElementsAre("frm.a.LostFocus", "frm.b.GotFocus"));
  // A Shift+Tab whose leave disables its target goes on backwards.
  f.ok.SetEnabled(true);
  f.ok.SetFocus();
  f.ok.LostFocus += [&] { f.b.SetEnabled(false); };
  Events();
  user.BackTab().Run();
  EXPECT_THAT(Events(), ElementsAre("frm.ok.LostFocus", "frm.a.GotFocus"));
  // Nothing else to reach: the focus comes back to a, with GotFocus, and the
  // next leave is raised again.
  disable_b = disable_ok = true;
  Events();
  user.Tab().Run();
  EXPECT_THAT(Events(), ElementsAre("frm.a.LostFocus", "frm.a.GotFocus"));
  EXPECT_TRUE(f.a.HasFocus());
  disable_b = disable_ok = false;
  f.b.SetEnabled(true);
  user.Tab().Run();
  EXPECT_THAT(Events(), ElementsAre("frm.a.LostFocus", "frm.b.GotFocus"));
  // A click on a field that the leave disables leaves the focus where it
  // was, gained again.
  f.a.SetFocus();
  disable_b = true;
  Events();
  f.b.UserClick();
  EXPECT_THAT(Events(), ElementsAre("frm.b.MouseDown 1", "frm.a.LostFocus", "frm.a.GotFocus", "frm.b.MouseUp 1"));
  EXPECT_TRUE(f.a.HasFocus());
}

// Opening a combo box's list moves the focus to it first, then raises
// DropDown; a disabled box refuses.
TEST_F(FormsTest, DroppingAListDownFocusesTheBoxThenRaisesDropDown) {
  FieldsForm f;
  ComboBox combo{&f, "combo"};
  f.Show();
  Events().clear();
  combo.UserDropDown();
  EXPECT_THAT(Events(), ElementsAre("frm.a.LostFocus", "frm.combo.GotFocus", "frm.combo.DropDown"));
  Events().clear();
  combo.UserDropDown();
  EXPECT_THAT(Events(), ElementsAre("frm.combo.DropDown"));
  f.a.SetFocus();
  combo.SetEnabled(false);
  EXPECT_THROW(combo.UserDropDown(), ScriptFailure);
  f.Unload();
}

TEST_F(FormsTest, EventsRaisedByCode) {
  FieldsForm f;
  ListBox list{&f, "list"};
  ComboBox combo{&f, "combo"};
  CheckBox check{&f, "check"};
  OptionButton o1{&f, "o1"}, o2{&f, "o2"};
  f.a.SetText("one");
  f.a.SetText("one");
  f.a.SetText("");
  list.AddItem("x");
  list.AddItem("y");
  list.SetListIndex(1);
  combo.AddItem("p");
  combo.SetListIndex(0);
  combo.SetText("p");  // unchanged: no Change
  combo.SetText("q");
  check.SetValue(vbChecked);
  check.SetValue(vbChecked);
  o1.SetValue(true);
  o2.SetValue(true);
  EXPECT_THAT(Events(), ElementsAre("frm.a.Change", "frm.a.Change", "frm.list.Click", "frm.combo.Click",
                                    "frm.combo.Change", "frm.check.Click", "frm.o1.Click", "frm.o2.Click"));
  EXPECT_FALSE(o1.Value());
  EXPECT_EQ(combo.Text(), "q");
  EXPECT_EQ(combo.ListIndex(), 0);
  try {
    list.SetListIndex(2);
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 380);
  }
}

TEST_F(FormsTest, PressingAButtonFromCodeKeepsTheFocus) {
  FieldsForm f;
  int clicks = 0;
  f.ok.Click += [&] { ++clicks; };
  f.Show();
  Events();
  PressButton(f, "ok");
  f.ok.SetEnabled(false);
  f.ok.Press();
  EXPECT_EQ(clicks, 1);
  try {
    PressButton(f, "com_close");
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 730);  // the caller falls back to com_ok
  }
  EXPECT_THROW(PressButton(f, "a"), RuntimeError);
  EXPECT_THAT(Events(), ElementsAre("frm.ok.Click"));
  EXPECT_TRUE(f.a.HasFocus());
}

TEST_F(FormsTest, ListsSortAndInsert) {
  FieldsForm f;
  ListBox list{&f, "list"};
  list.Sorted = true;
  for (const char* s : {"pear", "Apple", "banana"}) list.AddItem(s);
  list.AddItem("zzz", 0);
  EXPECT_EQ(list.List(0), "zzz");
  EXPECT_EQ(list.List(1), "Apple");
  EXPECT_EQ(list.List(3), "pear");
  EXPECT_EQ(list.NewIndex(), 0);
  EXPECT_EQ(list.List(9), "");
  EXPECT_THROW(list.RemoveItem(4), RuntimeError);
  list.RemoveItem(0);
  EXPECT_EQ(list.ListCount(), 3);
}

// A list whose bars the program runs tells it each use of a shown bar, with
// the scroll code and the thumb's position, and scrolls nothing itself; a
// list that runs its own bars, a bar not shown and a disabled list tell
// nothing.
TEST_F(FormsTest, AListWhoseBarsTheProgramRunsTellsItEachUseOfAShownBar) {
  FieldsForm f;
  ListBox list{&f, "list"};
  for (int i = 0; i < 40; ++i) list.AddItem("item " + std::to_string(i));
  std::vector<std::string> told;
  list.VBarScroll += [&](int code, int at) { told.push_back("v" + std::to_string(code) + "@" + std::to_string(at)); };
  list.HBarScroll += [&](int code, int at) { told.push_back("h" + std::to_string(code) + "@" + std::to_string(at)); };
  list.VBar = {0, 600, 0};
  list.UserScrollBar(true, 1);
  EXPECT_EQ(told, std::vector<std::string>{}) << "the list's own bars";
  list.OwnBars = true;
  user.ScrollBar(list, true, 1).ScrollBar(list, true, 5, 300).ScrollBar(list, false, 3);
  user.Run();
  EXPECT_EQ(told, (std::vector<std::string>{"v1@0", "v5@300"})) << "no horizontal bar is shown";
  EXPECT_EQ(list.TopIndex, 0);
  EXPECT_EQ(Events("frm.list.VBar"),
            (std::vector<std::string>{"frm.list.VBarScroll 1,0", "frm.list.VBarScroll 5,300"}));
  list.HBar = {0, 900, 10};
  list.SetEnabled(false);
  list.UserScrollBar(false, 3);
  list.SetEnabled(true);
  list.UserScrollBar(false, 3);
  EXPECT_EQ(told.back(), "h3@0");
  EXPECT_EQ(told.size(), 3u);
}

// A text surface's bars are the program's: a use of a shown one is told
// and journalled; a bar not shown and a disabled surface tell nothing.
TEST_F(FormsTest, ATextSurfaceTellsItsProgramEachUseOfAShownBar) {
  FieldsForm f;
  TextSurface surface{&f, "log"};
  std::vector<std::string> told;
  surface.VBarScroll += [&](int code, int at) { told.push_back("v" + std::to_string(code) + "@" + std::to_string(at)); };
  surface.HBarScroll += [&](int code, int at) { told.push_back("h" + std::to_string(code) + "@" + std::to_string(at)); };
  surface.VBar = {0, 600, 0};
  user.ScrollBar(surface, true, 3).ScrollBar(surface, false, 1);
  user.Run();
  EXPECT_EQ(told, std::vector<std::string>{"v3@0"}) << "no horizontal bar is shown";
  EXPECT_EQ(Events("frm.log.VBar"), std::vector<std::string>{"frm.log.VBarScroll 3,0"});
  surface.SetEnabled(false);
  surface.UserScrollBar(true, 1);
  EXPECT_EQ(told.size(), 1u);
}

// The item under a point of a list: its rows of ItemHeight from TopIndex.
TEST_F(FormsTest, TheItemUnderAListsPointCountsRowsFromTheTopIndex) {
  FieldsForm f;
  ListBox list{&f, "list"};
  for (int i = 0; i < 20; ++i) list.AddItem("item " + std::to_string(i));
  struct Case {
    Twips item_height;
    int top;
    Twips y;
    int item;
  } cases[] = {{210, 0, 0, 0},    {210, 0, 209, 0},   {210, 0, 210, 1},  {210, 0, 3 * 210 + 100, 3},
               {210, 10, 0, 10},  {210, 10, 630, 13}, {240, 5, 479, 6},  {210, 10, -1, 9},
               {210, 10, 2100, -1}, {210, 0, -1, -1}, {0, 0, 100, -1},   {210, 19, 209, 19}};
  for (const auto& c : cases) {
    list.ItemHeight = c.item_height;
    list.TopIndex = c.top;
    EXPECT_EQ(list.ItemAt(c.y), c.item) << c.item_height << " from " << c.top << " at " << c.y;
  }
}

// A point of a list that tells presses on its pictures apart lies on an
// item's picture in the first 20 pixels of the item's row, where the item
// shows one.
TEST_F(FormsTest, AListsPointLiesOnAnItemsPictureInTheRowsFirstTwentyPixels) {
  FieldsForm f;
  ListBox list{&f, "list"};
  ImageList pictures{&f, "pictures"};
  pictures.Add("mark", LoadPicture("LINE_EXPANDED"));
  for (int i = 0; i < 4; ++i) list.AddItem("item " + std::to_string(i));
  for (int i = 0; i < 3; ++i) list.SetItemImage(i, 0);  // the last shows none
  list.ItemHeight = 210;
  list.TopIndex = 1;
  EXPECT_EQ(list.ItemPictureAt(15, 100), -1) << "no pictures";
  list.SmallIcons = &pictures;
  EXPECT_EQ(list.ItemPictureAt(15, 100), -1) << "presses on pictures not told apart";
  list.PictureClicks = true;
  struct Case {
    Twips x, y;
    int item;
  } cases[] = {{0, 0, 1},     {299, 209, 1}, {300, 100, -1}, {-1, 100, -1},
               {150, 210, 2}, {150, 420, -1}, {150, 630, -1}, {150, -1, 0}};
  for (const auto& c : cases) EXPECT_EQ(list.ItemPictureAt(c.x, c.y), c.item) << c.x << "," << c.y;
}

// An item that stands in from the list's edge has its picture where it
// stands: the picture column starts at the item's indent and is as wide as
// the list's pictures and a 4-pixel gap. The indents go with their items.
// `count` items with 10-pixel marks that take presses, in rows of 210 twips.
void MarkItems(ListBox& list, ImageList& pictures, int count) {
  pictures.Add("mark", LoadPicture("LINE_EXPANDED"));
  list.SmallIcons = &pictures;
  list.PictureClicks = true;
  list.PictureSize = 10;
  list.ItemHeight = 210;
  for (int i = 0; i < count; ++i) {
    list.AddItem("item " + std::to_string(i));
    list.SetItemImage(i, 0);
  }
}

TEST_F(FormsTest, AnIndentedItemsPictureStandsAtItsIndent) {
  FieldsForm f;
  ListBox list{&f, "list"};
  ImageList pictures{&f, "pictures"};
  MarkItems(list, pictures, 3);
  EXPECT_EQ(list.ItemIndent(1), 0);
  list.SetItemIndent(1, 24);
  EXPECT_EQ(list.PictureColumn(), 14);
  struct Case {
    Twips x, y;
    int item;
  } cases[] = {{0, 100, 0},    {209, 100, 0},  {210, 100, -1},  // the edge: 14 pixels
               {0, 310, -1},   {359, 310, -1}, {360, 310, 1},  {569, 310, 1}, {570, 310, -1}};
  for (const auto& c : cases) EXPECT_EQ(list.ItemPictureAt(c.x, c.y), c.item) << c.x << "," << c.y;
  // An item put in before it, and one taken out, leave the indent with its
  // item.
  list.AddItem("first", 0);
  EXPECT_EQ(list.ItemIndent(2), 24);
  EXPECT_EQ(list.ItemIndent(0), 0);
  list.RemoveItem(0);
  EXPECT_EQ(list.ItemIndent(1), 24);
  list.SetItemIndent(0, -5);
  EXPECT_EQ(list.ItemIndent(0), 0);
}

// A list that places its items' pictures and texts: the picture's square
// from PictureLeft on, the text from TextLeft on, both from the item's
// indent; between and before them neither.
TEST_F(FormsTest, AnItemsPictureAndTextStandWhereTheListPutsThem) {
  FieldsForm f;
  ListBox list{&f, "list"};
  ImageList pictures{&f, "pictures"};
  MarkItems(list, pictures, 2);
  list.PictureLeft = 5;
  list.TextLeft = 24;
  list.SetItemIndent(1, 24);
  struct Case {
    Twips x, y;
    int picture, text;
  } cases[] = {{0, 100, -1, -1},    {74, 100, -1, -1},  {75, 100, 0, -1},   {224, 100, 0, -1},
               {225, 100, -1, -1},  {359, 100, -1, -1}, {360, 100, -1, 0},  {9000, 100, -1, 0},
               {434, 310, -1, -1},  {435, 310, 1, -1},  {584, 310, 1, -1},  {585, 310, -1, -1},
               {719, 310, -1, -1},  {720, 310, -1, 1},  {720, 500, -1, -1}, {-15, 100, -1, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(list.ItemPictureAt(c.x, c.y), c.picture) << c.x << "," << c.y;
    EXPECT_EQ(list.ItemTextAt(c.x, c.y), c.text) << c.x << "," << c.y;
  }
  // Laid out by the screen: the text is wherever the picture is not.
  list.TextLeft = 0;
  EXPECT_EQ(list.ItemTextAt(100, 100), -1);
  EXPECT_EQ(list.ItemTextAt(210, 100), 0);
}

// A list view's items keep their pictures through inserts and removals;
// an item's text is edited in place with the keys typed while the list has
// the focus, and the edit's end is told with the text or as cancelled.
TEST_F(FormsTest, ListItemsKeepTheirPicturesAndTheirTextsAreEditedInPlace) {
  FieldsForm f;
  ListBox list{&f, "list"};
  for (const char* s : {"one", "two"}) list.AddItem(s);
  EXPECT_EQ(list.ItemImage(0), -1);  // no picture until one is given
  list.SetItemImage(1, 1);
  list.AddItem("zero", 0);
  EXPECT_EQ(list.ItemImage(2), 1);
  list.RemoveItem(0);
  EXPECT_EQ(list.ItemImage(1), 1);
  EXPECT_THROW(list.SetItemImage(2, 0), RuntimeError);
  std::vector<std::string> told;
  list.AfterLabelEdit += [&](int index, bool cancelled, const std::string& text) {
    told.push_back(std::to_string(index) + (cancelled ? " cancelled " : " ") + text);
  };
  f.Show();
  user.Click(list).Run();
  // Without LabelEdit no editor opens.
  list.StartLabelEdit(0);
  EXPECT_EQ(list.EditedItem(), -1);
  list.LabelEdit = true;
  const struct {
    const char* keys;
    int end;  // the key that ends the edit
    const char* told;
    const char* text_after;
  } cases[] = {
      {"uno", vbKeyReturn, "1 uno", "two"},  // the first key replaces the whole text
      {"xy", vbKeyEscape, "1 cancelled xy", "two"},
      {"abc\b\b", vbKeyReturn, "1 a", "two"},
      {"\b", vbKeyReturn, "1 ", "two"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    told.clear();
    list.StartLabelEdit(1);
    EXPECT_EQ(list.EditedItem(), 1);
    EXPECT_EQ(list.EditText(), "two");
    EXPECT_TRUE(list.EditTextSelected());
    for (const char* k = c.keys; *k; ++k)
      if (*k == '\b') user.Key(vbKeyBack);
      else user.Type(std::string(1, *k));
    user.Key(c.end).Run();
    EXPECT_EQ(list.EditedItem(), -1);
    EXPECT_THAT(told, ElementsAre(c.told));
    EXPECT_EQ(list.List(1), c.text_after);  // the handler sets the text it accepts
  }
  // Emptying the list closes an open editor without a word.
  told.clear();
  list.StartLabelEdit(0);
  list.Clear();
  EXPECT_EQ(list.EditedItem(), -1);
  list.EndLabelEdit(false);
  EXPECT_TRUE(told.empty());
}

// A person edits a list item's text by clicking it once it is selected and
// the list has the focus; a double click opens no editor (its handler
// runs), a click on another item ends an edit as Enter does, and a list of
// several selections edits nothing.
TEST_F(FormsTest, AClickOnTheSelectedItemOfAListEditsItsText) {
  FieldsForm f;
  ListBox list{&f, "list"};
  for (const char* s : {"one", "two", "three"}) list.AddItem(s, list.ListCount());
  std::vector<std::string> told;
  list.AfterLabelEdit += [&](int index, bool cancelled, const std::string& text) {
    told.push_back(std::to_string(index) + (cancelled ? " cancelled " : " ") + text);
  };
  int dblclicks = 0;
  list.DblClick += [&] { ++dblclicks; };
  f.Show();
  // Without LabelEdit a second click selects only.
  user.ChooseItem(list, 1).ChooseItem(list, 1).Run();
  EXPECT_EQ(list.EditedItem(), -1);
  list.LabelEdit = true;
  // The click that selects an item edits nothing; the next one does.
  user.ChooseItem(list, 0).Run();
  EXPECT_EQ(list.EditedItem(), -1);
  user.ChooseItem(list, 0).Run();
  ASSERT_EQ(list.EditedItem(), 0);
  EXPECT_EQ(list.EditText(), "one");
  EXPECT_TRUE(list.EditTextSelected());
  user.Type("uno").Key(vbKeyReturn).Run();
  EXPECT_THAT(told, ElementsAre("0 uno"));
  // A click on another item ends the edit as Enter does and selects it.
  told.clear();
  user.ChooseItem(list, 0).Type("x").ChooseItem(list, 2).Run();
  EXPECT_THAT(told, ElementsAre("0 x"));
  EXPECT_EQ(list.EditedItem(), -1);
  EXPECT_EQ(list.ListIndex(), 2);
  // A double click on the selected item opens no editor; its handler runs.
  told.clear();
  user.DblChooseItem(list, 2).Run();
  EXPECT_EQ(list.EditedItem(), -1);
  EXPECT_EQ(dblclicks, 1);
  EXPECT_TRUE(told.empty());
  // Without the focus the click selects only.
  f.a.SetFocus();
  user.ChooseItem(list, 2).Run();
  EXPECT_EQ(list.EditedItem(), -1);
  // A list of several selections edits nothing.
  list.MultiSelect = 1;
  user.ChooseItem(list, 1).ChooseItem(list, 1).ChooseItem(list, 1).Run();
  EXPECT_EQ(list.EditedItem(), -1);
}

// The keys move a single-selection list's selection, each move with its
// Click; a list of several selections, an edited item's text and keys with
// Shift or Ctrl leave it as it is.
TEST_F(FormsTest, TheArrowAndPageKeysMoveAListsSelection) {
  FieldsForm f;
  ListBox list{&f, "list"};
  for (const char* s : {"a", "b", "c", "d", "e", "f", "g", "h"}) list.AddItem(s);
  list.Move(0, 0, 1200, 4 * list.ItemHeight);  // four rows shown: a page of three
  int clicks = 0;
  list.Click += [&] { ++clicks; };
  f.Show();
  user.Click(list).Run();
  const struct {
    int from;
    int key, shift;
    int to, clicks;
  } cases[] = {
      {-1, vbKeyDown, 0, 0, 1},     {-1, vbKeyUp, 0, 0, 1},      {-1, vbKeyEnd, 0, 7, 1},
      {0, vbKeyDown, 0, 1, 1},      {3, vbKeyUp, 0, 2, 1},       {0, vbKeyUp, 0, 0, 0},
      {7, vbKeyDown, 0, 7, 0},      {5, vbKeyHome, 0, 0, 1},     {2, vbKeyEnd, 0, 7, 1},
      {1, vbKeyPageDown, 0, 4, 1},  {6, vbKeyPageDown, 0, 7, 1}, {6, vbKeyPageUp, 0, 3, 1},
      {1, vbKeyPageUp, 0, 0, 1},    {2, vbKeyDown, vbShiftMask, 2, 0},
      {2, vbKeyDown, vbCtrlMask, 2, 0}, {2, vbKeyRight, 0, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key) + " shift " + std::to_string(c.shift));
    list.SetListIndex(c.from);
    clicks = 0;
    user.Key(c.key, c.shift).Run();
    EXPECT_EQ(list.ListIndex(), c.to);
    EXPECT_EQ(clicks, c.clicks);
  }
  list.LabelEdit = true;
  list.SetListIndex(2);
  list.StartLabelEdit(2);
  user.Key(vbKeyDown).Run();
  EXPECT_EQ(list.ListIndex(), 2);  // the editor's key
  list.EndLabelEdit(true);
  list.MultiSelect = 1;
  user.Key(vbKeyDown).Run();
  EXPECT_EQ(list.ListIndex(), 2);
}

TEST_F(FormsTest, KeyPreviewKeyPressAndTyping) {
  FieldsForm f;
  f.KeyPreview = true;
  f.a.MaxLength = 3;
  f.KeyDown += [](int& key, int) {
    if (key == vbKeyF2) key = 0;  // the form eats F2
  };
  f.a.KeyPress += [](int& ascii) {
    if (ascii == '-') ascii = 0;  // dropped
    else ascii = std::toupper(ascii);
  };
  f.Show();
  Events();
  user.Key(vbKeyF2).Run();
  EXPECT_THAT(Events(), ElementsAre("frm.KeyDown 113", "frm.KeyUp 113", "frm.a.KeyUp 113"));
  user.Type("a-b").Run();
  EXPECT_THAT(Events("frm.a.K"), ElementsAre("frm.a.KeyDown 65", "frm.a.KeyPress 97", "frm.a.KeyUp 65",
                                             "frm.a.KeyDown 45", "frm.a.KeyPress 45", "frm.a.KeyUp 45",
                                             "frm.a.KeyDown 66", "frm.a.KeyPress 98", "frm.a.KeyUp 66"));
  EXPECT_EQ(f.a.Text(), "AB");
  user.Type("cdef").Run();
  EXPECT_EQ(f.a.Text(), "ABC");  // MaxLength
  user.Key(vbKeyBack).Run();
  EXPECT_EQ(f.a.Text(), "AB");
}

TEST_F(FormsTest, EnterAndEscPressDefaultAndCancelButtonsWithoutMovingFocus) {
  FieldsForm f;
  CommandButton def{&f, "com_default"}, esc{&f, "com_escape"};
  def.Default = true;
  esc.Cancel = true;
  f.Show();
  Events();
  user.Enter().Escape().Run();
  EXPECT_THAT(Events(), ElementsAre("frm.com_default.Click", "frm.com_escape.Click"));
  EXPECT_TRUE(f.a.HasFocus());
  // Enter on a focused command button presses that button.
  f.ok.SetFocus();
  Events();
  user.Enter().Run();
  EXPECT_THAT(Events(), ElementsAre("frm.ok.KeyDown 13", "frm.ok.KeyPress 13", "frm.ok.Click", "frm.ok.KeyUp 13"));
  // A switched-off default button lets Enter through to the control.
  def.Default = false;
  f.a.SetFocus();
  Events();
  user.Enter().Run();
  EXPECT_THAT(Events(), ElementsAre("frm.a.KeyDown 13", "frm.a.KeyPress 13", "frm.a.KeyUp 13"));
}

TEST_F(FormsTest, AltAccessKeysPressButtonsAndFocusAfterLabels) {
  FieldsForm f;
  CommandButton aid{&f, "com_aid"};
  CheckBox check{&f, "chk"};
  aid.Caption = "Start &Aid";
  check.Caption = "Select &Datasource";
  f.lbl.Caption = "&User && Name:";
  f.lbl.TabIndex = 0;
  f.a.TabIndex = 2;
  f.b.TabIndex = 1;  // the label leads to b
  f.Show();
  Events();
  user.Key('A', vbAltMask).Run();
  EXPECT_THAT(Events(), ElementsAre("frm.b.KeyDown 65,4", "frm.b.LostFocus", "frm.com_aid.GotFocus",
                                    "frm.com_aid.Click", "frm.com_aid.KeyUp 65,4"));
  user.Key('U', vbAltMask).Key('D', vbAltMask).Run();
  EXPECT_EQ(check.Value(), vbChecked);
  EXPECT_TRUE(check.HasFocus());
  EXPECT_THAT(Events("frm.b.GotFocus"), ElementsAre("frm.b.GotFocus"));
  user.Key('N', vbAltMask).Run();  // "&&" is no access key
  EXPECT_TRUE(check.HasFocus());
}

TEST_F(FormsTest, F1OpensHelpAfterKeyDown) {
  FieldsForm f;
  f.HelpContextID = 7;
  f.b.HelpContextID = 42;
  f.KeyPreview = true;
  f.KeyDown += [&](int& key, int) {
    if (key != vbKeyF1) App().HelpFile.clear();  // no stale topic
    else App().HelpFile = "WOLKHELP.HLP";
  };
  f.Show();
  user.Key(vbKeyF1).Tab().Key(vbKeyF1).Key('X').Run();
  EXPECT_THAT(GetJournal().Texts(JournalKind::Help), ElementsAre("WOLKHELP.HLP 7", "WOLKHELP.HLP 42"));
  // With no help file named, F1 opens nothing.
  App().HelpFile.clear();
  f.KeyDown.Clear();
  user.Key(vbKeyF1).Run();
  EXPECT_EQ(GetJournal().Texts(JournalKind::Help).size(), 2u);
}

struct MenuForm : Form {
  MenuItem file{this, "mnuFile", nullptr, "&File"};
  MenuItem save{this, "mnuSave", &file, "&Save"};
  MenuItem sub{this, "mnuSub", &file, "Recent"};
  MenuItem recent{this, "mnuRecent", &sub, "one"};
  MenuItem popup{this, "mnuPopup", nullptr, "popup"};
  MenuItem pop_a{this, "mnuPopA", &popup, "A"};
  MenuItem pop_b{this, "mnuPopB", &popup, "B"};
  TextBox txt{this, "txt"};
  MenuForm() : Form("frmMenu") {
    save.ShortcutKey = 'S';
    save.ShortcutShift = vbCtrlMask;
    popup.SetVisible(false);
  }
};

TEST_F(FormsTest, MenuItemArrayElementsLoadedLaterStayInPlace) {
  MenuForm f;
  ControlArray<MenuItem> recent{&f, "project_item"};
  recent.Wire([&](MenuItem& m) { m.SetParent(&f.file); });
  recent.Load(1).Caption = "1 ONE";
  MenuItem exit{&f, "exit_item", &f.file, "E&xit"};
  recent.Load(2).Caption = "2 TWO";
  std::vector<std::string> names;
  for (MenuItem* m : f.file.Items()) names.push_back(m->DisplayName());
  EXPECT_THAT(names, ElementsAre("mnuSave", "mnuSub", "project_item(1)", "project_item(2)", "exit_item"));
}

TEST_F(FormsTest, MenusOpenParentsShortcutsSkipThemPopupsChoose) {
  MenuForm f;
  f.Show();
  Events();
  user.Menu(f.recent).Shortcut(f.save).Key('S', vbCtrlMask).Run();
  EXPECT_THAT(Events(), ElementsAre("frmMenu.mnuFile.Click", "frmMenu.mnuSub.Click", "frmMenu.mnuRecent.Click",
                                    "frmMenu.mnuSave.Click", "frmMenu.mnuSave.Click"));
  EXPECT_TRUE(f.txt.HasFocus());  // menus never take the focus
  f.txt.MouseDown += [&](int button, int, Twips, Twips) {
    if (button == vbRightButton) f.PopupMenu(f.popup, vbPopupMenuRightButton);
  };
  user.RightClick(f.txt).ChoosePopup(f.pop_b).RightClick(f.txt).DismissPopup().Run();
  EXPECT_THAT(Events("frmMenu.mnuP"), ElementsAre("frmMenu.mnuPopup.Click", "frmMenu.mnuPopB.Click",
                                                  "frmMenu.mnuPopup.Click"));
  f.save.SetEnabled(false);
  user.Menu(f.save);
  EXPECT_THROW(user.Run(), ScriptFailure);
}

// A menu that sets its items' state as it opens does so before a shortcut
// of one of its items is judged, by key and by the script's shortcut step;
// an item it leaves disabled takes no shortcut.
TEST_F(FormsTest, ShortcutsOfAMenuThatSetsItsItemsStateOpenItFirst) {
  MenuForm f;
  f.file.SetsStateOnShortcut = true;
  bool can_save = true;
  f.file.Click += [&] { f.save.SetEnabled(can_save); };
  f.save.SetEnabled(false);
  f.Show();
  Events();
  user.Key('S', vbCtrlMask).Shortcut(f.save).Run();
  EXPECT_THAT(Events(), ElementsAre("frmMenu.mnuFile.Click", "frmMenu.mnuSave.Click", "frmMenu.mnuFile.Click",
                                    "frmMenu.mnuSave.Click"));
  can_save = false;
  user.Key('S', vbCtrlMask).Run();
  EXPECT_THAT(Events("frmMenu.mnu"), ElementsAre("frmMenu.mnuFile.Click"));
}

struct LifeForm : Form {
  TextBox t{this, "t"};
  explicit LifeForm(std::string name, MdiForm* mdi = nullptr) : Form(std::move(name), mdi) {}
};

TEST_F(FormsTest, ModalShowReturnsWhenHiddenAndTheFormBelowIsActivatedAgain) {
  LifeForm main("main"), dialog("dialog");
  CommandButton close{&dialog, "close"};
  close.Click += [&] { dialog.Hide(); };
  main.Show();
  Events();
  bool returned = false;
  user.Check([&] { EXPECT_EQ(ActiveForm(), &dialog); })
      .Click(close)
      .Run([&] {
        dialog.Show(vbModal);
        returned = true;
      });
  EXPECT_TRUE(returned);
  EXPECT_THAT(Events(), ElementsAre("dialog.Load", "dialog.Resize", "main.t.LostFocus", "main.Deactivate",
                                    "dialog.Activate", "dialog.t.GotFocus", "dialog.close.MouseDown 1",
                                    "dialog.t.LostFocus", "dialog.close.GotFocus", "dialog.close.MouseUp 1",
                                    "dialog.close.Click", "main.Activate", "main.t.GotFocus"));
  EXPECT_TRUE(dialog.Loaded());
  // A modal form with nothing left to do and no timer is a deadlock.
  EXPECT_THROW(dialog.Show(vbModal), ScriptFailure);
}

// A late choice or focus move in a form behind a modal one (an event its
// window still delivers) neither takes the focus nor activates that form.
TEST_F(FormsTest, AFormBehindAModalFormTakesNeitherTheFocusNorTheActivation) {
  LifeForm main("main"), dialog("dialog");
  ComboBox box{&main, "box"};
  box.AddItem("KIVROD");
  int clicks = 0;
  box.Click += [&] { ++clicks; };
  main.Show();
  Events();
  user.Do("choose behind", [&] { box.UserChoose(0); })
      .Check([&] {
        EXPECT_EQ(ActiveForm(), &dialog);
        EXPECT_TRUE(dialog.t.HasFocus());
      })
      .Do("focus behind", [&] { internal::FocusTo(&box); })
      .Check([&] {
        EXPECT_EQ(ActiveForm(), &dialog);
        EXPECT_TRUE(dialog.t.HasFocus());
      })
      .Do("close", [&] { dialog.Unload(); });
  user.Run([&] { dialog.Show(vbModal); });
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(box.ListIndex(), -1);
  EXPECT_THAT(Events("main."), ElementsAre("main.t.LostFocus", "main.Deactivate", "main.Activate", "main.t.GotFocus"));
  EXPECT_EQ(ActiveForm(), &main);
}

TEST_F(FormsTest, ModelessShowWhileModalIsError401AndModalBlocksOtherForms) {
  LifeForm main("main"), dialog("dialog"), other("other");
  main.Show();
  int error = 0;
  user.Do("show other", [&] {
        try {
          other.Show();
        } catch (const RuntimeError& e) {
          error = e.number();
        }
      })
      .Click(main.t);
  user.Do("close", [&] { dialog.Unload(); });
  EXPECT_THROW(user.Run([&] { dialog.Show(vbModal); }), ScriptFailure);
  EXPECT_EQ(error, 401);
}

// A window that shows beside a modal dialog (its log) is shown at once; the
// clicks still go to the dialog alone.
TEST_F(FormsTest, AWindowThatShowsBesideAModalDialogIsShownWhileItIsOpen) {
  LifeForm main("main"), dialog("dialog"), log("log");
  log.ShowsBesideModal = true;
  main.Show();
  bool shown = false;
  user.Do("show the log", [&] {
        log.Show();
        shown = log.Visible();
      })
      .Click(log.t);
  user.Do("close", [&] { dialog.Unload(); });
  EXPECT_THROW(user.Run([&] { dialog.Show(vbModal); }), ScriptFailure);
  EXPECT_TRUE(shown);
}

TEST_F(FormsTest, QueryUnloadModesAndCancel) {
  LifeForm f("f");
  std::vector<int> modes;
  bool refuse = true;
  f.QueryUnload += [&](bool& cancel, int mode) {
    modes.push_back(mode);
    cancel = refuse;
  };
  f.Show();
  user.CloseBox(f).Run();
  EXPECT_TRUE(f.Loaded());
  refuse = false;
  EXPECT_TRUE(f.Unload());
  EXPECT_FALSE(f.Loaded());
  EXPECT_THAT(modes, ElementsAre(vbFormControlMenu, vbFormCode));
  EXPECT_THAT(Events("f.Unl"), ElementsAre("f.Unload"));
  // A closed form can be shown again: Load runs again.
  f.Show();
  EXPECT_THAT(Events("f.Load"), ElementsAre("f.Load"));
  // A window without a control box or buttons offers the user none.
  f.ControlBox = false;
  f.MaxButton = false;
  user.CloseBox(f);
  EXPECT_THROW(user.Run(), ScriptFailure);
  user.SetWindowState(f, vbMaximized);
  EXPECT_THROW(user.Run(), ScriptFailure);
  user.SetWindowState(f, vbMinimized).Run();
  EXPECT_EQ(f.WindowState(), vbMinimized);
}

TEST_F(FormsTest, EveryLoadStartsFromTheDesignValues) {
  FieldsForm f;
  ComboBox key{&f, "key"};
  ListBox lines{&f, "lines"};
  lines.SelBackColor = RGB(0, 0, 100);
  f.a.SetText("design");
  f.LoadEvent += [&] {
    for (const char* k : {"1", "2", "3"}) key.AddItem(k);
    f.Caption = f.Caption + "[ 1]";
  };
  f.Show();
  f.a.SetText("typed");
  f.b.SetVisible(false);
  f.a.Move(500, 500);
  lines.SelBackColor = RGB(255, 0, 0);
  f.Unload();
  EXPECT_EQ(f.a.Text(), "typed");  // readable after Unload
  f.Show();
  EXPECT_EQ(key.ListCount(), 3);
  EXPECT_EQ(f.Caption, "frm[ 1]");
  EXPECT_EQ(f.a.Text(), "design");
  EXPECT_TRUE(f.b.Visible());
  EXPECT_EQ(f.a.Left, 0);
  EXPECT_EQ(lines.SelBackColor, RGB(0, 0, 100));
}

TEST_F(FormsTest, FocusEventsWhenTheUserSwitchesForms) {
  LifeForm one("one"), two("two");
  one.Show();
  two.Show();
  Events();
  user.Activate(one).Click(two.t).Run();
  EXPECT_THAT(Events(), ElementsAre("two.t.LostFocus", "two.Deactivate", "one.Activate", "one.t.GotFocus",
                                    "one.t.LostFocus", "one.Deactivate", "two.Activate", "two.t.GotFocus",
                                    "two.t.MouseDown 1", "two.t.MouseUp 1", "two.t.Click"));
}

TEST_F(FormsTest, ControlArraysAndLookUpByNameAndIndex) {
  FieldsForm f;
  ControlArray<CommandButton> func{&f, "com_func"};
  std::vector<int> clicked;
  func.Load(1);
  func.Wire([&](CommandButton& b) { b.Click += [&clicked, &b] { clicked.push_back(b.index()); }; });
  func.Load(2).Caption = "two";
  func.Load(5);
  f.Show();
  user.Click(func[2]).Click(func[5]).Click(func[1]).Run();
  EXPECT_THAT(clicked, ElementsAre(2, 5, 1));
  EXPECT_EQ(&f.Ctl("com_func", 2), &func[2]);
  EXPECT_EQ(static_cast<CommandButton&>(f.Ctl("com_func", 2)).Caption, "two");
  EXPECT_EQ(&f.Ctl("ok"), &f.ok);
  EXPECT_EQ(f.Find("com_func", 3), nullptr);
  EXPECT_EQ(func.Count(), 3);
  EXPECT_EQ(func.UBound(), 5);
  try {
    func[3];
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 340);
  }
  EXPECT_THROW(func.Load(2), RuntimeError);
  EXPECT_THROW(f.Ctl("nothing"), RuntimeError);
  func.Unload(5);
  EXPECT_EQ(f.Find("com_func", 5), nullptr);
  // Elements loaded at run time are gone when the form loads again.
  func.Load(7);
  f.Unload();
  f.Show();
  EXPECT_FALSE(func.Exists(7));
  EXPECT_TRUE(func.Exists(2));
}

TEST_F(FormsTest, AnElementCannotUnloadItselfFromItsOwnEvent) {
  FieldsForm f;
  ControlArray<CommandButton> func{&f, "com_func"};
  std::vector<std::string> refused;
  func.Wire([&](CommandButton& b) {
    b.Click += [&, i = b.index()] {
      try {
        func.Unload(i);
      } catch (const RuntimeError& e) {
        refused.push_back(std::to_string(i) + " " + std::to_string(e.number()));
      }
      // Another element may go.
      if (i == 2 && func.Exists(3)) func.Unload(3);
    };
  });
  for (int i = 1; i <= 3; ++i) func.Load(i);
  f.Show();
  GetJournal().Clear();
  // A double click runs Click and then DblClick on the same element.
  user.DblClick(func[1]).Run();
  EXPECT_THAT(Events(), ElementsAre("frm.com_func(1).MouseDown 1", "frm.a.LostFocus", "frm.com_func(1).GotFocus",
                                    "frm.com_func(1).MouseUp 1", "frm.com_func(1).Click",
                                    "frm.com_func(1).DblClick"));
  user.Click(func[2]).Run();
  EXPECT_THAT(refused, ElementsAre("1 365", "2 365"));
  EXPECT_TRUE(func.Exists(1));
  EXPECT_TRUE(func.Exists(2));
  EXPECT_FALSE(func.Exists(3));
  // Outside its events the element unloads.
  func.Unload(1);
  EXPECT_FALSE(func.Exists(1));
}

TEST_F(FormsTest, AnElementWhoseEventLoadsItsFormAgainIsFreedAfterTheEvent) {
  FieldsForm f;
  ControlArray<CommandButton> func{&f, "com_func"};
  func.Load(1);
  f.Show();
  func.Load(4).DblClick += [&] {
    f.Unload();
    f.Show();
  };
  user.DblClick(func[4]).Run();
  EXPECT_FALSE(func.Exists(4));
  EXPECT_TRUE(func.Exists(1));
  func.Load(4);  // the name is free again
  EXPECT_TRUE(func.Exists(4));
}

TEST_F(FormsTest, ModelKeepsGeometryColoursFontsAndZOrder) {
  FieldsForm f;
  f.Move(100, 200, 6000, 4000);
  f.SetClientSize(5000, 3000);
  EXPECT_EQ(f.ScaleWidth(), 5000);
  EXPECT_EQ(f.Width, 5000 + f.BorderWidth);
  f.a.Move(10, 20, 300, 40);
  f.a.BackColor = RGB(255, 0, 0);
  f.a.Font.bold = true;
  EXPECT_EQ(f.a.BackColor, vbRed);
  EXPECT_EQ(f.a.Left + f.a.Top + f.a.Width + f.a.Height, 370);
  f.a.ZOrder(vbBringToFront);
  f.img.ZOrder(vbSendToBack);
  auto z = f.ZOrderList();
  EXPECT_EQ(z.front(), &f.img);
  EXPECT_EQ(z.back(), &f.a);
  Image i1{&f, "i1"}, i2{&f, "i2"};
  i1.Picture = LoadPicture("A.BMP");
  i2.Picture = i1.Picture;
  EXPECT_EQ(i1.Picture, i2.Picture);
  EXPECT_NE(LoadPicture("A.BMP"), i1.Picture);  // identity, not name
  EXPECT_EQ(f.TextWidth("A"), 99);
}

}  // namespace
}  // namespace platform::forms

namespace platform::forms {
namespace {

TEST_F(FormsFixture, KeysTypedIntoAPasswordBoxAreJournalledWithoutTheirCodes) {
  FieldsForm f;
  f.a.PasswordChar = "*";
  f.a.KeyPress += [](int&) {};
  f.Show();
  Events();
  user.Type("s3cret").Run();
  EXPECT_EQ(f.a.Text(), "s3cret");
  const std::string dump = GetJournal().Dump();
  for (const char* code : {"115", "51", "99", "114", "101", "116"})
    EXPECT_EQ(dump.find("KeyPress " + std::string(code)), std::string::npos) << dump;
  EXPECT_NE(dump.find("frm.a.KeyPress *"), std::string::npos) << dump;
  // An ordinary box keeps the codes.
  user.Tab().Type("x").Run();
  EXPECT_NE(GetJournal().Dump().find("frm.b.KeyPress 120"), std::string::npos);
}

TEST_F(FormsTest, AfterStepRunsOnceForEachActedStepIncludingThoseInAModalWait) {
  FieldsForm f;
  FieldsForm dlg("dlg");
  f.ok.Click += [&] { dlg.Show(vbModal); };
  dlg.ok.Click += [&] { dlg.Hide(); };
  std::vector<std::string> seen;
  ScriptedUser user{kManualClock};
  user.AfterEachStep([&](const std::string& label) {
    // The windows are as the step left them: the dialog is shown after its
    // own step, hidden again after the outer click returns.
    seen.push_back(label + (dlg.Visible() ? " +dlg" : ""));
  });
  user.Click(f.a).Type("x").Click(f.ok).Click(dlg.a).Click(dlg.ok);
  user.Run([&] { f.Show(); });
  EXPECT_THAT(seen, ElementsAre("click frm.a", "type \"x\"", "click dlg.a +dlg", "click dlg.ok", "click frm.ok"));
}

}  // namespace
}  // namespace platform::forms
