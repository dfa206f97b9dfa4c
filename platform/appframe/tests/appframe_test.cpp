#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>

#include <fstream>
#include <sstream>
#include <thread>

#include "platform/appframe/dialog.h"
#include "platform/base/clock.h"
#include "platform/appframe/frame.h"
#include "platform/appframe/headless.h"
#include "platform/appframe/script.h"
#include "platform/appframe/scroll.h"
#include "platform/forms/app.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/grid.h"
#include "platform/forms/menu.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"
#include "platform/testing/testing.h"
#include "platform/forms/tree.h"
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
  forms::ScriptedUser user{forms::kManualClock};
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
  forms::ScriptedUser user{forms::kManualClock};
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

  forms::ScriptedUser again{forms::kManualClock};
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

// The shell's request: flags with "-" or "/", an absolute path is a file
// name unless it is a known flag, the first file wins, "/pt" takes the
// next three words as printer, driver and port.
TEST_F(AppframeTest, CommandLineShellRequests) {
  struct Case {
    std::vector<const char*> args;
    ShellCommand command;
    const char* file;
    const char* printer;
    const char* port;
  };
  const Case cases[] = {
      {{}, ShellCommand::FileNew, "", "", ""},
      {{"-sde", "-nodata"}, ShellCommand::FileNew, "", "", ""},
      {{"a.txt", "b.txt"}, ShellCommand::FileOpen, "a.txt", "", ""},
      {{"/tmp/x/a.txt"}, ShellCommand::FileOpen, "/tmp/x/a.txt", "", ""},
      {{"/Embedding", "/p"}, ShellCommand::FilePrint, "", "", ""},
      {{"/p", "/tmp/a.txt"}, ShellCommand::FilePrint, "/tmp/a.txt", "", ""},
      {{"a.txt", "-p"}, ShellCommand::FilePrint, "a.txt", "", ""},
      {{"/P", "a.txt"}, ShellCommand::FileOpen, "/P", "", ""},  // flags p and pt are lowercase
      {{"", "-dde", "a.txt"}, ShellCommand::FileOpen, "a.txt", "", ""},
      {{"/pt", "a.txt", "Text Printer", "drv", "LPT1:", "extra"}, ShellCommand::FilePrintTo, "a.txt", "Text Printer",
       "LPT1:"},
      {{"/pt", "a.txt"}, ShellCommand::FilePrintTo, "a.txt", "", ""},
      {{"b.txt", "printer", "/pt", "Lab", "d", "p"}, ShellCommand::FilePrintTo, "b.txt", "Lab", "p"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"prog"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const CommandLineInfo info = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    SCOPED_TRACE(info.raw);
    EXPECT_EQ(info.shell_command, c.command);
    EXPECT_EQ(info.file_name, c.file);
    EXPECT_EQ(info.printer_name, c.printer);
    EXPECT_EQ(info.port_name, c.port);
  }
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
  forms::ScriptedUser user{forms::kManualClock};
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

  forms::ScriptedUser other{forms::kManualClock};
  std::istringstream bad("choose pick names THREE\n");
  ASSERT_TRUE(ReadScript(bad, f, other, error));
  EXPECT_THROW(other.Run([&] { dlg.DoModal(); }), forms::ScriptFailure);
  std::istringstream missing("choose pick names\n");
  EXPECT_FALSE(ReadScript(missing, f, other, error));
  EXPECT_EQ(error, "line 1: choose needs a window, a list and an item");
}

class GridDlg : public Dialog {
 public:
  GridDlg() : Dialog("tables", "Tables") {
    LoadEvent += [this] {
      grid.SetRows(4);
      grid.SetCols(2);
      grid.SetFixedRows(1);
      const char* cells[4][2] = {{"Name", "Kind"}, {"CUSTOMER", "T"}, {"AUD_ORDER", "T"}, {"CUST_VIEW", "V"}};
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c) grid.SetTextMatrix(r, c, cells[r][c]);
      list.AddItem("\xC3\x84PFEL");
      forms::Node& root = tree.Add("ROOT#", "Dictionary");
      tree.Add("ROOT#", forms::tvwChild, "TAB#", "Tables");
      root.SetExpanded(true);
    };
  }
  forms::Grid grid{this, "grd"};
  forms::ListBox list{this, "names"};
  forms::TreeView tree{this, "tree"};
  int doubles = 0;
};

// A grid row is chosen by a cell's text (double-clicked with dblchoose);
// print writes what a grid, a list and a tree show into the journal.
TEST_F(AppframeTest, ScriptChoosesGridRowsByTextAndPrintsWhatControlsShow) {
  forms::ScriptedUser user{forms::kManualClock};
  Frame f;
  GridDlg dlg;
  dlg.grid.DblClick += [&] { ++dlg.doubles; };
  std::istringstream script(
      "choose tables grd AUD_ORDER\n"
      "dblchoose tables grd V\n"
      "print tables grd\n"
      "print tables names\n"
      "print tables tree\n"
      "click tables IDOK\n");
  std::string error;
  ASSERT_TRUE(ReadScript(script, f, user, error)) << error;
  user.Run([&] { dlg.DoModal(); });
  EXPECT_EQ(dlg.grid.Row(), 3);
  EXPECT_EQ(dlg.grid.Col(), 1);
  EXPECT_EQ(dlg.doubles, 1);
  const std::string summary = JournalSummary();
  EXPECT_NE(summary.find("print tables.grd: 4 line(s)\n  Name\tKind\n  CUSTOMER\tT\n  AUD_ORDER\tT\n  CUST_VIEW\tV\n"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("print tables.names: 1 line(s)\n  \xC3\x84PFEL\n"), std::string::npos) << summary;
  EXPECT_NE(summary.find("print tables.tree: 2 line(s)\n  Dictionary\n    Tables\n"), std::string::npos) << summary;

  // A text no row holds, and print on what holds no lines.
  for (const char* line : {"choose tables grd NOPE\n", "print tables IDOK\n"}) {
    forms::ScriptedUser other{forms::kManualClock};
    GridDlg again;
    std::istringstream bad(line);
    ASSERT_TRUE(ReadScript(bad, f, other, error)) << line;
    EXPECT_THROW(other.Run([&] { again.DoModal(); }), forms::ScriptFailure) << line;
  }
  std::istringstream missing("print tables\n");
  EXPECT_FALSE(ReadScript(missing, f, user, error));
  EXPECT_EQ(error, "line 1: print needs a window and a list, grid or tree");
}

// A tool client's headless run (dresko, voltane) is on the real clock: its
// waits for a peer expire in real time, and its dates are today's.
TEST_F(AppframeTest, AHeadlessRunIsOnTheRealClock) {
  platform::testing::TempDir dir;
  const std::string script = (dir.path() / "steps.txt").string();
  std::ofstream(script, std::ios::binary) << "wait 30\n";
  bool manual = true;
  int year = 0;
  std::uint64_t waited = 0;
  HeadlessProgram program;
  program.name = "client";
  program.names = [] { return std::make_unique<Frame>(); };
  program.frame = [] { return nullptr; };
  program.start = [&](const CommandLineInfo&) {
    manual = dynamic_cast<const platform::ManualClock*>(&platform::CurrentClock()) != nullptr;
    year = platform::LocalNow().tm_year + 1900;
    const std::uint64_t before = platform::TickMs();
    forms::Sleep(30);
    waited = platform::TickMs() - before;
    return false;
  };
  program.ending = [](bool, int&) { return std::string("client: ended\n"); };
  std::string args[] = {"client", "--script", script};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data()};
  ::testing::internal::CaptureStdout();
  const int rc = RunHeadless(3, argv, program);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(rc, 0);
  EXPECT_FALSE(manual);
  EXPECT_GE(year, 2024);
  EXPECT_GE(waited, 30u);
}

TEST_F(AppframeTest, ScriptAwaitsANoteThatPostedWorkWrites) {
  forms::ScriptedUser user{forms::kManualClock};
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
  forms::ScriptedUser other{forms::kManualClock};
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

// A window with a tree whose right button pops a menu up, a file dialog
// behind a button and a key handler: the steps ornave's windows do not
// reach yet.
class TreeDlg : public Dialog {
 public:
  TreeDlg() : Dialog("trees", "Trees") {
    LoadEvent += [this] {
      tree.Add("root", "Root");
      tree.Add("root", forms::tvwChild, "root#a", "Alpha");
      tree.Add("root#a", forms::tvwChild, "root#a#x", "Deep");
    };
    tree.MouseDown += [this](int button, int, forms::Twips x, forms::Twips y) {
      if (button != forms::vbRightButton) return;
      if (forms::Node* n = tree.HitTest(x, y)) tree.SetSelectedItem(n);
      PopupMenu(menu);
    };
    tree.DblClick += [this] { ++doubles; };
    item.Click += [this] { chosen = tree.SelectedItem() ? tree.SelectedItem()->Key() : "?"; };
    open.Click += [this] {
      dialog.CancelError = true;
      try {
        dialog.ShowOpen();
        file = dialog.FileName;
      } catch (const forms::RuntimeError& e) {
        file = "cancelled " + std::to_string(e.number());
      }
    };
    keys.KeyDown += [this](int& key, int shift) { pressed.push_back(key * 10 + shift); };
    grid.SetRows(4);
    grid.SetCols(3);
    grid.DblClick += [this] { ++doubles; };
    ask.Click += [this] { answers.push_back(forms::InputBox("Name?", "Ask", "default")); };
    colour.Click += [this] {
      dialog.CancelError = false;
      dialog.Color = 7;
      dialog.ShowColor();
      colours.push_back(dialog.Color);
    };
  }
  forms::TreeView tree{this, "tree"};
  forms::MenuItem menu{this, "menu", nullptr, "Menu"};
  forms::MenuItem item{this, "menu_take", &menu, "&Take"};
  forms::MenuItem off{this, "menu_off", &menu, "Off"};
  forms::CommonDialog dialog{this, "dialog"};
  forms::CommandButton open{this, "open"};
  forms::TextBox keys{this, "keys"};
  forms::Grid grid{this, "grid"};
  forms::CommandButton colour{this, "colour"};
  forms::CommandButton ask{this, "ask"};
  std::vector<std::string> answers;
  std::vector<forms::Color> colours;
  int doubles = 0;
  std::string chosen, file = "none";
  std::vector<int> pressed;
};

TEST_F(AppframeTest, ScriptStepsOnTreesPopupsFilesAndChords) {
  forms::ScriptedUser user{forms::kManualClock};
  Frame f;
  TreeDlg dlg;
  dlg.off.SetEnabled(false);
  dlg.MinButton = true;
  std::vector<std::string> acted;
  std::istringstream script(
      "expand trees tree Root\n"
      "expand trees tree root#a\n"
      "select trees tree Root/Alpha/Deep\n"
      "collapse trees tree Root/Alpha\n"
      "dblclick trees tree root#a\n"
      "rightclick trees tree Root\n"
      "popup Take\n"
      "rightclick trees tree Root\n"
      "popup -\n"
      "click trees open\n"
      "file C:\\DATA\\CUST.IMP\n"
      "click trees open\n"
      "file -\n"
      "click trees keys\n"
      "key CTRL+SHIFT+S\n"
      "key alt+f4\n"
      "cell trees grid 2 1\n"
      "dblcell trees grid 3 2\n"
      "click trees colour\n"
      "color 255 0 0\n"
      "click trees colour\n"
      "color -\n"
      "click trees ask\n"
      "input JONES\n"
      "click trees ask\n"
      "input -\n"
      "minimize trees\n"
      "restore trees\n"
      "activate trees\n"
      "click trees IDOK\n");
  std::string error;
  ASSERT_TRUE(ReadScript(script, f, user, error, [&](const std::string& step) { acted.push_back(step); })) << error;
  user.Run([&] { dlg.DoModal(); });
  EXPECT_EQ(dlg.doubles, 2);  // the node and the cell
  EXPECT_EQ(dlg.grid.Row(), 3);
  EXPECT_EQ(dlg.grid.Col(), 2);
  EXPECT_EQ(dlg.colours, (std::vector<forms::Color>{forms::RGB(255, 0, 0), 7}));
  EXPECT_EQ(dlg.WindowState(), forms::vbNormal);
  EXPECT_EQ(dlg.answers, (std::vector<std::string>{"JONES", ""}));
  EXPECT_TRUE(dlg.tree.Item("root#a").Expanded());  // collapsed, then opened by the double-click
  EXPECT_EQ(dlg.chosen, "root");                     // the node under the right button
  EXPECT_EQ(dlg.file, "cancelled 32755");            // the second time
  EXPECT_EQ(dlg.pressed, (std::vector<int>{'S' * 10 + forms::vbCtrlMask + forms::vbShiftMask,
                                           forms::vbKeyF4 * 10 + forms::vbAltMask}));
  ASSERT_FALSE(acted.empty());
  EXPECT_EQ(acted.front(), "expand trees tree Root");
  EXPECT_NE(std::find(acted.begin(), acted.end(), "click trees IDOK"), acted.end());

  // What is not there, not shown or disabled stops the run naming it.
  const std::pair<const char*, const char*> kFailures[] = {
      {"select trees tree Root/Alpha/Deep\n", "node Root/Alpha/Deep of trees.tree is not shown"},
      {"select trees tree Root/Beta\n", "trees.tree has no node Root/Beta"},
      {"expand trees tree Root\nexpand trees tree Root/Alpha\nexpand trees tree Root/Alpha/Deep\n",
       "node Root/Alpha/Deep of trees.tree has nothing to expand"},
      {"rightclick trees tree Root\npopup Off\n", "popup choice menu_off is hidden or disabled"},
      {"rightclick trees tree Root\npopup Nothing\n", "the popup menu menu has no item Nothing"},
      {"click trees nothing\n", "window trees has no control nothing"},
      {"tab trees tree Alpha\n", "trees.tree is not a tab strip"},
      {"clear trees open\n", "trees.open is not a text box"},
      {"drag trees keys to trees open\n", "dragging trees.keys began no drag"},
      {"cell trees grid 4 0\n", "grid: no cell 4,0"},
      {"cell trees tree 1 1\n", "trees.tree is not a grid"},
      {"close nowhere\n", "no loaded window nowhere"},
      {"minimize trees\n", "trees has no minimize button"},
  };
  for (auto [text, message] : kFailures) {
    forms::ScriptedUser other{forms::kManualClock};
    TreeDlg again;
    again.off.SetEnabled(false);
    std::istringstream bad(text);
    ASSERT_TRUE(ReadScript(bad, f, other, error)) << text << error;
    try {
      other.Run([&] { again.DoModal(); });
      ADD_FAILURE() << text << " ran";
    } catch (const forms::ScriptFailure& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << text << e.what();
    }
  }
}

TEST_F(AppframeTest, ScriptLinesThatDoNotReadAreRefusedWithTheirNumber) {
  const std::pair<const char*, const char*> kCases[] = {
      {"wait 10\nkey CTRL+\n", "line 2: unknown key CTRL+"},
      {"key HYPER+S\n", "line 1: unknown key HYPER+S"},
      {"key F13\n", "line 1: unknown key F13"},
      {"select f tree\n", "line 1: select needs a window, a tree and a node"},
      {"tab f strip\n", "line 1: tab needs a window, a tab strip and a caption"},
      {"popup\n", "line 1: popup needs an item of the popup menu (or -)"},
      {"file\n", "line 1: file needs a file name (or -)"},
      {"drag a b to\n", "line 1: drag needs a window and a control, \"to\", and a target window and control (or -)"},
      {"drag a b c d 1 2 3\n", "line 1: drag needs a window, a control, a target window and a target control (or -)"},
      {"click f c(x)\n", "line 1: click needs a window and a control"},
      {"clear f c more\n", "line 1: clear takes a window and a text box only"},
      {"wait 99999999999\n", "line 1: wait needs a number of milliseconds"},
      {"cell f g 1\n", "line 1: cell needs a window, a grid, a row and a column"},
      {"color 1 2 256\n", "line 1: color needs red, green and blue from 0 to 255 (or -)"},
      {"maximize\n", "line 1: maximize needs a window"},
  };
  for (auto [text, message] : kCases) {
    std::istringstream in(text);
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_FALSE(ParseScript(in, steps, error)) << text;
    EXPECT_EQ(error, message);
  }
  std::istringstream good("drag w c 10 20 to x - 5 6\ndrag w c Root/Alpha to x t(2) node key\n");
  std::vector<ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(ParseScript(good, steps, error)) << error;
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_TRUE(steps[0].at.point);
  EXPECT_EQ(steps[0].at.y, 20);
  EXPECT_EQ(steps[0].to.control, "-");
  EXPECT_EQ(steps[0].to.x, 5);
  EXPECT_EQ(steps[1].at.node, "Root/Alpha");
  EXPECT_EQ(steps[1].to.index, 2);
  EXPECT_EQ(steps[1].to.node, "node key");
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
