#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "platform/appframe/dialog.h"
#include "platform/appframe/frame.h"
#include "platform/appframe/headless.h"
#include "platform/appframe/script.h"
#include "platform/appframe/scroll.h"
#include "platform/forms/runtime.h"
#include "platform/testing/testing.h"
#include "platform/forms/user.h"

namespace appframe {
namespace {

class Frame : public FrameWnd {
 public:
  Frame() : FrameWnd("frame") {
    file = &AddPopup("file_menu", "&File");
    commands = &AddPopup("commands_menu", "&Commands");
    AddCommand(1, "file_open", "&Open...", file);
    AddCommand(2, "file_lock", "&Lock", file);
    AddCommand(3, "commands_fetch", "&Fetch...", commands);
    AddCommand(ID_VIEW_TOOLBAR, "options_toolbar", "&Toolbar", file);
    OnCommand(1, [this] { ++opened; });
    OnCommand(2, [this] { SetChecked(2, !IsChecked(2)); });
    OnCommand(3, [this] { ++fetched; });
    OnUpdate(3, [this] { return connected; });
    OnCommand(4, [this] { ++toolbar_only; });
    AddToolbarButton(3, 2);
    AddToolbarButton(0, 0);
    AddToolbarButton(4, 7);
  }
  forms::MenuItem* file = nullptr;
  forms::MenuItem* commands = nullptr;
  bool connected = false;
  int opened = 0, fetched = 0, toolbar_only = 0;
};

class AppframeTest : public ::testing::Test {
 protected:
  void SetUp() override { forms::ResetRuntime(); }
};

TEST_F(AppframeTest, CommandsRunOnlyWhileEnabledAndKeepTheirChecks) {
  forms::ScriptedUser user;
  Frame f;
  user.Do("greyed fetch", [&] {
        EXPECT_FALSE(f.IsEnabled(3));
        EXPECT_FALSE(f.Execute(3));
        EXPECT_FALSE(f.MenuFor(3)->Enabled());
        EXPECT_FALSE(f.toolbar_button[0].Enabled());
        f.connected = true;
        f.UpdateCommands();
      })
      .Menu(*f.MenuFor(3))
      .Click(f.toolbar_button[0])
      .Menu(*f.MenuFor(2))
      .Click(f.toolbar_button[2])
      .Menu(*f.MenuFor(ID_VIEW_TOOLBAR))
      .Check([&] {
        EXPECT_EQ(f.fetched, 2);
        EXPECT_EQ(f.toolbar_only, 1);
        EXPECT_TRUE(f.IsChecked(2));
        EXPECT_TRUE(f.MenuFor(2)->Checked);
        EXPECT_FALSE(f.ToolbarVisible());
        EXPECT_FALSE(f.MenuFor(ID_VIEW_TOOLBAR)->Checked);
        // A button takes another command and image; greyed by its state.
        f.SetToolbarButton(0, 1, 12);
        EXPECT_EQ(f.ToolbarCommand(0), 1);
        EXPECT_EQ(f.ToolbarImage(0), 12);
        f.connected = false;
        f.EnablePopup(1, false);
      });
  user.Run([&] { f.Show(); });
  EXPECT_FALSE(f.PopupAt(1)->Enabled());
  EXPECT_FALSE(f.MenuFor(3)->Available());
  EXPECT_FALSE(f.Execute(99));
  f.Unload();
}

class AskDlg : public Dialog {
 public:
  AskDlg() : Dialog("ask", "Ask") {}
  forms::TextBox edit{this, "edit"};
  std::string seen;
  int cancels = 0;
  bool refuse_cancel = false;

 protected:
  void OnInitDialog() override { edit.SetText("preset"); }
  void OnOK() override {
    seen = edit.Text();
    if (!seen.empty()) EndDialog(IDOK);
  }
  void OnCancel() override {
    ++cancels;
    if (!refuse_cancel) EndDialog(IDCANCEL);
  }
};

TEST_F(AppframeTest, DialogsEndWithTheirResultAndTheCloseBoxIsCancel) {
  forms::ScriptedUser user;
  AskDlg dlg;
  int result = 0;
  user.Do("clear", [&] { dlg.edit.SetText(""); })
      .Click(dlg.ok_button)  // refused: stays open
      .Click(dlg.edit)
      .Type("abc")
      .Enter();
  user.Run([&] { result = dlg.DoModal(); });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dlg.seen, "abc");
  EXPECT_FALSE(dlg.Loaded());

  forms::ScriptedUser again;
  dlg.refuse_cancel = true;
  again.CloseBox(dlg).Do("allow", [&] { dlg.refuse_cancel = false; }).Escape();
  again.Run([&] { result = dlg.DoModal(); });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(dlg.cancels, 2);
}

TEST_F(AppframeTest, PostedWorkRunsOnTheDrainingThreadInOrder) {
  PostQueue q;
  std::vector<int> order;
  std::thread t([&] {
    for (int i = 0; i < 100; ++i) q.Post([&order, i] { order.push_back(i); });
  });
  t.join();
  EXPECT_EQ(q.pending(), 100u);
  EXPECT_EQ(q.Drain(), 100);
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(q.Drain(), 0);
}

TEST_F(AppframeTest, CommandLineAndFontArithmetic) {
  const char* argv[] = {"prog", "-sde", "x", "/Embedding"};
  CommandLineInfo info = ParseCommandLine(4, argv);
  EXPECT_EQ(info.raw, "-sde x /Embedding");
  EXPECT_FALSE(info.show_splash);
  EXPECT_TRUE(ParseCommandLine(1, argv).show_splash);
  FontMetrics bold{15, 700}, plain{14, 400};
  EXPECT_EQ(bold.aveCharWidth(), 10);
  EXPECT_EQ(plain.aveCharWidth(), 8);
  EXPECT_EQ(plain.TextWidth("abc"), 24);
  ScrollBar bar;
  EXPECT_FALSE(bar.visible());
  bar.SetRange(0, 30);
  EXPECT_TRUE(bar.visible());
}

class ListDlg : public Dialog {
 public:
  ListDlg() : Dialog("pick", "Pick") {
    LoadEvent += [this] {
      list.AddItem("ONE");
      list.AddItem("TWO");
      combo.AddItem("RED");
    };
  }
  forms::ListBox list{this, "names"};
  forms::ComboBox combo{this, "colours"};
  forms::TextBox edit{this, "edit"};
  int doubles = 0;
};

TEST_F(AppframeTest, ScriptChoosesListItemsByText) {
  forms::ScriptedUser user;
  Frame f;
  ListDlg dlg;
  dlg.list.DblClick += [&] { ++dlg.doubles; };
  std::istringstream script(
      "choose pick names TWO\n"
      "choose pick colours RED\n"
      "fill pick edit old text\n"
      "fill pick edit new\n"
      "dblclick pick names\n"
      "click pick IDOK\n");
  std::string error;
  ASSERT_TRUE(ReadScript(script, f, user, error)) << error;
  user.Run([&] { dlg.DoModal(); });
  EXPECT_EQ(dlg.list.ListIndex(), 1);
  EXPECT_EQ(dlg.combo.ListIndex(), 0);
  EXPECT_EQ(dlg.edit.Text(), "new");  // typed over the whole text
  EXPECT_EQ(dlg.doubles, 1);

  forms::ScriptedUser other;
  std::istringstream bad("choose pick names THREE\n");
  ASSERT_TRUE(ReadScript(bad, f, other, error));
  EXPECT_THROW(other.Run([&] { dlg.DoModal(); }), forms::ScriptFailure);
  std::istringstream missing("choose pick names\n");
  EXPECT_FALSE(ReadScript(missing, f, other, error));
  EXPECT_EQ(error, "line 1: choose needs a window, a list and an item");
}

TEST_F(AppframeTest, ScriptAwaitsANoteThatPostedWorkWrites) {
  forms::ScriptedUser user;
  Frame f;
  ListDlg dlg;
  PostQueue posted;
  SetScriptPump([&] { posted.Drain(); });
  // Another thread posts the work that writes the note, a little later.
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    posted.Post([] { forms::GetJournal().Add(forms::JournalKind::Note, "app: arrived"); });
  });
  std::istringstream script("await 5000 app: arrived\nclick pick IDOK\n");
  std::string error;
  ASSERT_TRUE(ReadScript(script, f, user, error)) << error;
  user.Run([&] { dlg.DoModal(); });
  late.join();
  EXPECT_EQ(posted.pending(), 0u);

  // Nothing arrives: the step fails when its time is up.
  forms::ScriptedUser other;
  std::istringstream never("await 20 app: never\n");
  ASSERT_TRUE(ReadScript(never, f, other, error));
  EXPECT_THROW(other.Run([&] { dlg.DoModal(); }), forms::ScriptFailure);
  SetScriptPump(nullptr);
  std::istringstream bad("await soon\n");
  EXPECT_FALSE(ReadScript(bad, f, other, error));
  EXPECT_EQ(error, "line 1: await needs a number of milliseconds and a text");
}

TEST_F(AppframeTest, EnvironmentNumbersWithinTheirRange) {
  struct Case {
    std::optional<std::string> text;
    std::optional<long> expected;
  } cases[] = {{std::nullopt, std::nullopt}, {"512", 512},   {"0", std::nullopt},   {"65536", std::nullopt},
               {"12x", std::nullopt},      {"", std::nullopt}, {"-5", std::nullopt}, {"65535", 65535}};
  for (const Case& c : cases) {
    platform::testing::ScopedEnv env("PRAVIK_TEST_NUMBER", c.text);
    EXPECT_EQ(EnvironmentNumber("PRAVIK_TEST_NUMBER", 1, 65535), c.expected) << c.text.value_or("(unset)");
  }
}

TEST_F(AppframeTest, ScrollAreaMovesByLinesAndPagesWithinTheContent) {
  ScrollArea a(FontMetrics{14, 400});  // lines of 14, characters of 8
  a.contentHeight = 14 * 10;
  a.contentWidth = 8 * 50;
  a.Size(200, 42);  // three whole lines
  EXPECT_TRUE(a.vBar.visible());
  EXPECT_TRUE(a.hBar.visible());
  a.VScroll(SB_PAGEDOWN);
  EXPECT_EQ(a.vScroll, 42 - 14);
  a.VScroll(SB_BOTTOM);
  EXPECT_EQ(a.vScroll, 140 - 42);
  // The visible bottom equals the content end: one more line is possible.
  a.VScroll(SB_LINEDOWN);
  EXPECT_EQ(a.vScroll, 140 - 42 + 14);
  a.VScroll(SB_LINEDOWN);  // now past the end: nothing
  EXPECT_EQ(a.vScroll, 140 - 42 + 14);
  a.VScroll(SB_THUMBTRACK, 70);
  EXPECT_EQ(a.vScroll % 14, 0);
  EXPECT_EQ(a.vThumb, 70);
  a.VScroll(SB_TOP);
  EXPECT_EQ(a.vScroll, 0);
  a.HScroll(SB_PAGERIGHT);
  EXPECT_EQ(a.hScroll, 40);
  a.HScroll(SB_LINELEFT);
  EXPECT_EQ(a.hScroll, 32);
  a.HScroll(SB_THUMBTRACK, 400);
  EXPECT_EQ(a.hScroll, 200);
  a.HScroll(SB_LINERIGHT);  // at the right end: nothing
  EXPECT_EQ(a.hScroll, 200);
  // A client as large as the content hides both bars.
  a.Size(400, 140);
  EXPECT_FALSE(a.vBar.visible());
  EXPECT_FALSE(a.hBar.visible());
  EXPECT_EQ(a.vScroll, 0);
  EXPECT_EQ(a.hScroll, 0);
}

}  // namespace
}  // namespace appframe
