// voltane --gui at work: the program's own start-up in real windows (the Qt
// view of the form run time), walked by a person with the mouse and the
// keyboard against the fake build server of the network-layer tests: Set
// Session typed in, Start Build (and its Build Options sheet), the build's
// output in the BVT Messages window as it comes, then every dialog of the
// menus, those filled from the server's replies too, About and Exit. Each
// window is checked by the Qt
// view's layout check as it is acted on (a screenshot of each in the build
// tree); then what the server was asked and what the client stored. On a
// display of its own under Xvfb where it is installed, else offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QCursor>
#include <QMessageBox>
#include <QMouseEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <QTreeWidget>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QWidget>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstring>
#include <iostream>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "design/builder/app/tests/person.h"
#include "platform/appframe/qt/tests/on_display.h"
#include "platform/appframe/qt/windows.h"
#include "platform/appframe/script.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/qt/renderer.h"
#include "platform/forms/runtime.h"
#include "platform/registry/registry.h"
#include "platform/testing/testing.h"
#include "tools/build/net/tests/bvt_fake.h"
#include "tools/build/tests/window_manager_message.h"
#include "tools/build/dialogs.h"
#include "tools/build/mainframe.h"
#include "tools/build/program.h"
#include "tools/build/settings.h"

namespace voltane {
namespace {

namespace fs = std::filesystem;

// The fake servers wait for the client as long as a person's steps in its
// windows may take on a busy machine.
[[maybe_unused]] const bool kClientWaitsForAPerson = (nettest::SetClientWait(std::chrono::seconds(120)), true);

using nettest::BvtMessage;
using nettest::FakeBvtServer;

using appframe::qt::testing::Steps;

// What the BVT Messages window shows.
std::string OutputShown() {
  auto* text = qobject_cast<QPlainTextEdit*>(builder_app::testing::WidgetOf("CMessageFrame", "text"));
  return text ? text->toPlainText().toStdString() : std::string();
}

// The build server a session talks to while a person opens its windows:
// each request answered as it comes until the session ends. The build
// writes two lines and ends normally.
void Serve(FakeBvtServer& s, std::vector<int>& asked, std::string& build_request) {
  ASSERT_TRUE(s.StartStandard());
  auto lines = [&s](int code, std::initializer_list<const char*> items) {
    for (const char* item : items) s.Send(2, code, 0, item);
    s.Send(0, code);
  };
  for (BvtMessage m; s.Read(&m);) {
    if (m.kind == 4) {
      s.Send(0, 0xFFFF);  // the end of the session
      return;
    }
    asked.push_back(m.code);
    switch (m.code) {
      case 401: s.Send(0, m.code, 0, "[SRC]"); break;
      case 410: s.Send(0, m.code, 0, "LIB1:"); break;
      case 412: s.Send(0, m.code, 0, "QDX1"); break;
      case 402: lines(m.code, {"[SRC.SUB]"}); break;
      case 403: lines(m.code, {"DESCRIP.BVT;3", "BUILD.LOG;1"}); break;
      case 407: lines(m.code, {"SYS$LOGIN = \"DISK:[SMITH]\""}); break;
      case 408: lines(m.code, {"BVT == \"$BVT:BVT\""}); break;
      case 417: lines(m.code, {"A.C"}); break;
      case 418: lines(m.code, {"LIB1"}); break;
      case 419: lines(m.code, {"QDX1"}); break;
      case 404:
        s.Send(2, 404, 0, "! the rules\nALL depends_on A.OBJ\n");
        s.Send(0, 404);
        break;
      case 413:
        build_request = m.data;
        s.Send(0, 413);
        lines(413, {"compiling A.C", "linking ALL"});  // then the build's normal end
        break;
      default: s.Send(0, m.code);
    }
  }
  ADD_FAILURE() << "the session did not end";
}

// The middle of the button `button` of the title bar of the child window
// `sub`, where the window's style draws it.
QPoint TitleBarButton(QMdiSubWindow* sub, QStyle::SubControl button) {
  QStyleOptionTitleBar o;
  o.initFrom(sub);
  o.text = sub->windowTitle();
  o.titleBarFlags = sub->windowFlags();
  o.titleBarState = sub->windowState();
  o.subControls = QStyle::SC_All;
  o.state |= QStyle::State_Active;
  // The title bar lies inside the window's border of 4 pixels.
  const int border = 4;
  const int height = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &o, sub);
  o.rect = QRect(border, border, sub->width() - 2 * border, height);
  return sub->style()->subControlRect(QStyle::CC_TitleBar, &o, button, sub).center();
}

// What is wrong with the place of Known Sessions' controls as it is shown:
// the list on the left, its buttons (OK, Cancel, Help, then those of the
// aliases) one under the other in a column on its right, none over another,
// each inside the dialog and as large as its caption needs. Empty when
// nothing is.
std::vector<std::string> KnownSessionsLayoutFaults() {
  std::vector<std::string> faults;
  QWidget* list = builder_app::testing::WidgetOf("CKnownSessionsDlg", "list");
  if (!list) return {"the list is not shown"};
  const QRect inside = list->window()->rect();
  auto where = [](QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); };
  const QRect at = where(list);
  if (!inside.contains(at)) faults.push_back("the list is cut off");
  std::vector<std::pair<std::string, QRect>> placed;
  for (const char* name : {"IDOK", "IDCANCEL", "IDHELP", "new_alias", "change", "rename", "delete_alias",
                           "mark_startup", "no_startup"}) {
    QWidget* b = builder_app::testing::WidgetOf("CKnownSessionsDlg", name);
    if (!b) {
      faults.push_back(std::string(name) + " is not shown");
      continue;
    }
    const QRect r = where(b);
    if (!inside.contains(r)) faults.push_back(std::string(name) + " is cut off");
    if (r.left() < at.right() + 1) faults.push_back(std::string(name) + " is not on the list's right");
    if (r.top() < at.top() || r.bottom() > at.bottom() + 1) faults.push_back(std::string(name) + " is not beside the list");
    if (r.width() < b->sizeHint().width()) faults.push_back(std::string(name) + "'s caption is cut");
    if (r.intersects(at)) faults.push_back(std::string(name) + " lies over the list");
    if (!placed.empty()) {
      const QRect& above = placed.back().second;
      if (r.left() != above.left()) faults.push_back(std::string(name) + " is out of the column");
      if (r.top() <= above.bottom()) faults.push_back(std::string(name) + " is not under " + placed.back().first);
    }
    for (const auto& [other, o] : placed)
      if (r.intersects(o)) faults.push_back(std::string(name) + " lies over " + other);
    placed.emplace_back(name, r);
  }
  return faults;
}

// Set Session typed in: smith at this machine.
constexpr const char* kSetSession =
    "menu file_set_session\n"
    "click CSetSessionDlg node\n"
    "type 127.0.0.1\n"
    "click CSetSessionDlg user\n"
    "type smith\n"
    "click CSetSessionDlg password\n"
    "type pw\n"
    "click CSetSessionDlg IDOK\n";

// The folders of a run: the Windows folder (the registry) and the
// temporary files in `scratch`, and the settings of an earlier run: the
// alias folder and the working directory `work`, with no aliases, no
// confirmations.
struct EarlierRun {
  EarlierRun() {
    fs::create_directories(scratch / "windows");
    fs::create_directories(scratch / "tmp");
    namespace reg = platform::registry;
    const std::string key = std::string(kSettingsRoot) + "\\Settings";
    reg::WriteString(reg::HKEY_CURRENT_USER, key, "AliasPath", work.path().string());
    reg::WriteString(reg::HKEY_CURRENT_USER, key, "WorkingDirectory", work.path().string());
    reg::WriteString(reg::HKEY_CURRENT_USER, key, "StartupAlias", "");
    reg::WriteDword(reg::HKEY_CURRENT_USER, key, "Confirmations", 0);
    std::ofstream(work / "bvt_aliases.cfg") << "1001\n0\n[EOF ALIASES.CFG]\n";
  }
  platform::testing::TempDir scratch, work;
  platform::testing::ScopedEnv windir{"WINDIR", (scratch / "windows").string()};
  platform::testing::ScopedEnv tmp{"TMP", (scratch / "tmp").string()};
  platform::testing::ScopedEnv home{"HOMEDRIVE", std::nullopt};
  platform::testing::ScopedEnv limit{"PRAVIK_BVT_TIME_LIMIT_MS", "20000"};
};

// A modal dialog waits for the person without spending a processor: the
// program as a person starts it, its About box open.
TEST(VoltaneInWindows, AnOpenModalDialogSpendsNoProcessorWhileItWaits) {
  EarlierRun run;
  std::string why;
  const std::optional<double> share = appframe::qt::testing::ProcessorShareWithDialogOpen(
      {VOLTANE_PATH, "--gui"}, run.work.path(),
      {{"WINDIR", (run.scratch / "windows").string()}, {"TMP", (run.scratch / "tmp").string()}}, "^BVT Client",
      {"alt+h", "a"}, "^About BVT Client$", why);
  if (!share) GTEST_SKIP() << why;
  std::cout << "voltane with About open: " << *share << " of a processor\n";
  EXPECT_LT(*share, 0.2);
}

// A window of a walk's own with a button, that notes each F1 that reaches
// it.
struct KeyedWindow : platform::forms::Form {
  platform::forms::CommandButton button{this, "button"};
  KeyedWindow(const std::string& name, std::vector<std::string>& keys) : Form(name) {
    Caption = name;
    SetClientSize(3600, 1800);
    button.Move(120, 120, 1200, 375);
    button.Caption = "Go";
    KeyPreview = true;
    KeyDown += [this, &keys](int& key, int shift) {
      if (key != platform::forms::vbKeyF1 || shift != 0) return;
      keys.push_back(this->name());
      key = 0;
    };
  }
};

// A walk opens a dialog with a click and presses F1 into it: the key
// reaches the dialog also when the person's look at the window before the
// click waits a while (a help page read and closed, a window not yet
// whole). The key step waits until the click has opened the dialog and
// the dialog is the active window with the keyboard.
TEST(AWalkAtTheWindows, AKeyPressedIntoADialogJustOpenedReachesTheDialog) {
  platform::forms::qt::EnsureApplication(true);
  platform::forms::ResetRuntime();
  std::vector<std::string> keys;
  {
    platform::forms::qt::Renderer renderer;
    platform::forms::qt::WindowUser user(renderer);
    KeyedWindow opener("opener", keys), dialog("dialog", keys);
    dialog.BorderStyle = 3;
    opener.button.Click += [&] { dialog.Show(platform::forms::vbModal); };
    builder_app::testing::Person person;
    auto look = [&](const appframe::ScriptStep& s) {
      // Looking at the window before the click takes a while: until a key
      // reached a window, or 2 s.
      if (s.verb == "click") (void)QTest::qWaitFor([&] { return !keys.empty(); }, 2000);
    };
    builder_app::testing::DoScript(person, appframe::qt::testing::Steps("click opener button\nkey F1\n"), look,
                                   "opener");
    person.When("F1 taken", [&] { return !keys.empty(); }, [&] { dialog.Unload(); }, std::chrono::seconds(20));
    person.Then("the end", [&] { opener.Unload(); });
    person.Begin();
    opener.Show(platform::forms::vbModal);
    EXPECT_EQ(person.failure(), "");
    EXPECT_EQ(keys, std::vector<std::string>{"dialog"});
  }
  platform::forms::ResetRuntime();
}

// The help read after F1 is the page that F1 asked for, also when the help
// window still shows an earlier page as the key is pressed (on a machine
// under load the new page comes later).
TEST(VoltaneInWindows, TheHelpReadAfterF1IsThePageItAskedForNotOneStillShown) {
  platform::forms::qt::EnsureApplication(true);
  platform::forms::ResetRuntime();
  {
    platform::forms::qt::Renderer renderer;
    platform::forms::qt::WindowUser user(renderer);
    appframe::qt::testing::Looker looker("voltane-late-help", platform::forms::qt::LayoutRules{});
    const std::vector<appframe::ScriptStep> steps = appframe::qt::testing::Steps("key F1\nkey ESC\n");
    user.ShowHelpPage({"VOLTANE.HLP", "Contents", "BVT Client help", true});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(user.HelpWindow()));
    // F1 is pressed while the earlier page is still shown; its page comes
    // once the program gets to it.
    looker.ReadHelpOf(steps[0]);
    QTimer::singleShot(0, [&user] { user.ShowHelpPage({"VOLTANE.HLP", "Start Build", "What a build does", true}); });
    looker.ReadHelpOf(steps[1]);
    EXPECT_EQ(looker.help_read(), std::vector<std::string>{"Start Build: What a build does"});
  }
  platform::forms::ResetRuntime();
}

TEST(VoltaneInWindows, SetSessionStartBuildAndItsOutputByMouseAndKeyboard) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(300))) return;
  platform::forms::qt::EnsureApplication(true);
  EarlierRun run;
  const platform::testing::TempDir& scratch = run.scratch;

  FakeBvtServer server;
  std::string build_request;
  std::vector<int> asked;  // the requests, in order
  server.Run([&](FakeBvtServer& s) { Serve(s, asked, build_request); });
  platform::testing::ScopedEnv port("PRAVIK_BVT_REXEC_PORT", std::to_string(server.rexec_port()));

  builder_app::testing::Person person;
  platform::forms::qt::LayoutRules rules;
  rules.centred = {"CSetSessionDlg", "CStartBuildDlg", "CBuildAboutDlg", "CBuildOptionsSheet"};
  appframe::qt::testing::Looker looker("voltane", rules);
  // The Build Options sheet is looked at on each of its pages.
  auto look = [&](const appframe::ScriptStep& s) {
    looker.ReadHelpOf(s);
    if (auto* sheet = dynamic_cast<CBuildOptionsSheet*>(builder_app::testing::FormNamed(s.at.form)))
      return looker.Look(s.at.form, sheet->pages.TabCaption(sheet->pages.Tab()));
    looker.Look(s.at.form.empty() ? "MDIFrameWnd" : s.at.form);
  };
  // Without a start-up connection the frame's caption keeps its notice.
  std::string caption_at_start;
  bool frame_icon_shown = false;  // the frame's own picture on its title bar
  person.When(
      "the main window", [] { return builder_app::testing::WindowOf("MDIFrameWnd") != nullptr; },
      [&] {
        caption_at_start = builder_app::testing::WindowOf("MDIFrameWnd")->windowTitle().toStdString();
        frame_icon_shown = !builder_app::testing::WindowOf("MDIFrameWnd")->windowIcon().isNull();
      });
  builder_app::testing::DoScript(person,
                                 Steps(std::string(kSetSession) +
                                       "menu commands_start_build\n"
                                       "click CStartBuildDlg no_description\n"
                                       "click CStartBuildDlg target\n"
                                       "type ALL\n"
                                       "click CStartBuildDlg options\n"
                                       "click CBuildOptionsSheet IDCANCEL\n"
                                       "click CStartBuildDlg IDOK\n"),
                                 look, "MDIFrameWnd");
  person.When(
      "the build's output in the BVT Messages window",
      [] { return OutputShown().find("Build Completed.") != std::string::npos; },
      [&] { looker.Look("CMessageFrame"); }, std::chrono::seconds(20));
  // Its maximise button makes it fill the frame: the window's state too,
  // which the next drawing keeps.
  person.Then("maximise the BVT Messages window", [&person] {
    auto* sub = qobject_cast<QMdiSubWindow*>(builder_app::testing::WindowOf("CMessageFrame"));
    if (!sub) return person.Fail("no child window for the BVT Messages");
    const QPoint at = TitleBarButton(sub, QStyle::SC_TitleBarMaxButton);
    // The title bar acts on the button the mouse came to before the press:
    // the mouse goes there as a person's does, through the X server where
    // the windows are on one.
    const bool real = builder_app::testing::RealInputInUse() || builder_app::testing::UseRealInput(true);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(sub->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    if (!real) QApplication::sendEvent(sub, &move);
    builder_app::testing::ClickAt(sub, at);
    if (real) builder_app::testing::UseRealInput(false);
  });
  person.When(
      "the BVT Messages window maximised",
      [] {
        auto* sub = qobject_cast<QMdiSubWindow*>(builder_app::testing::WindowOf("CMessageFrame"));
        auto* form = builder_app::testing::FormNamed("CMessageFrame");
        return sub && sub->isMaximized() && form && form->WindowState() == platform::forms::vbMaximized;
      },
      [&] { looker.Look("CMessageFrame", "maximised"); }, std::chrono::seconds(10));
  // The Build Options sheet from the menu, page by page.
  builder_app::testing::DoScript(person,
                                 Steps("menu options_build_options\n"
                                       "tab CBuildOptionsSheet pages Output\n"
                                       "tab CBuildOptionsSheet pages Control\n"
                                       "click CBuildOptionsSheet IDCANCEL\n"),
                                 look, "MDIFrameWnd");
  builder_app::testing::PointerPictures pointers;
  std::vector<std::string> tree_pictures;
  // Then the option and local dialogs of the menus, opened and closed
  // again.
  std::vector<std::string> boxes;
  appframe::qt::testing::OpenEachAndClose(
      person, looker, "MDIFrameWnd",
      {"options_confirmations", "options_known_sessions", "options_set_password", "file_change_local",
       // and those filled from the server's replies
       "file_change_remote", "file_fetch_description", "file_open_description", "view_remote_file",
       "view_logical_names", "view_symbols", "options_krl_library", "options_qdx_library", "commands_generate"},
      boxes);
  // The generator's own dialogs, and the library chooser of Fetch
  // Description File.
  builder_app::testing::DoScript(person,
                                 Steps("menu commands_generate\n"
                                       "click CDescriptionFileGeneratorDlg libraries\n"
                                       "click CGeneratorLibrariesDlg IDCANCEL\n"
                                       "click CDescriptionFileGeneratorDlg files\n"
                                       // A candidate dragged onto the tree
                                       // shows its picture on the way; the
                                       // one pressed (the second row) moves.
                                       "choose CSelectObjectsDlg candidates build.log\n"
                                       "drag CSelectObjectsDlg candidates 300 300 to CSelectObjectsDlg selected\n"),
                                 look, "MDIFrameWnd");
  // The tree's group and its object, each with its picture.
  person.When("the object in the tree with its group", [] {
    auto* tree = qobject_cast<QTreeWidget*>(builder_app::testing::WidgetOf("CSelectObjectsDlg", "selected"));
    return tree && tree->topLevelItemCount() == 1 && tree->topLevelItem(0)->childCount() == 1;
  }, [&] {
    auto* tree = qobject_cast<QTreeWidget*>(builder_app::testing::WidgetOf("CSelectObjectsDlg", "selected"));
    QTreeWidgetItem* group = tree->topLevelItem(0);
    tree_pictures = {group->text(0).toStdString() + (group->icon(0).isNull() ? "" : " with a picture"),
                     group->child(0)->text(0).toStdString() + (group->child(0)->icon(0).isNull() ? "" : " with a picture"),
                     tree->style() != QApplication::style() ? "lines" : "no lines"};
    looker.Look("CSelectObjectsDlg", "filled");
  });
  // The group renamed in the tree itself: a click selects it, a second one,
  // a while after (no double click), opens the editor over its text; what
  // is typed replaces the text, and Enter takes it without closing the
  // dialog.
  builder_app::testing::DoScript(person, Steps("select CSelectObjectsDlg selected [SRC]\n"), look, "MDIFrameWnd");
  auto clicked = std::make_shared<QElapsedTimer>();
  person.Then("the first click's time", [clicked] { clicked->start(); });
  person.When("a while after the first click",
              [clicked] { return clicked->elapsed() > QApplication::doubleClickInterval() + 200; }, [] {});
  builder_app::testing::DoScript(person,
                                 Steps("select CSelectObjectsDlg selected [SRC]\n"
                                       "type DISK:[NEW]\n"),
                                 look, "MDIFrameWnd");
  std::string edited_in_the_tree;
  auto treeOfObjects = [] {
    return qobject_cast<QTreeWidget*>(builder_app::testing::WidgetOf("CSelectObjectsDlg", "selected"));
  };
  person.When("the group's text typed over it in the tree", [treeOfObjects] {
    QTreeWidget* tree = treeOfObjects();
    auto* editor = tree ? tree->viewport()->findChild<QLineEdit*>("label_edit") : nullptr;
    return editor && editor->isVisible() && editor->text() == "DISK:[NEW]";
  }, [&] { looker.Look("CSelectObjectsDlg", "renaming"); });
  builder_app::testing::DoScript(person, Steps("key ENTER\n"), look, "MDIFrameWnd");
  person.When("the group renamed", [treeOfObjects] {
    QTreeWidget* tree = treeOfObjects();
    return tree && tree->topLevelItemCount() == 1 && tree->topLevelItem(0)->text(0) == "DISK:[NEW]";
  }, [&, treeOfObjects] {
    auto* editor = treeOfObjects()->viewport()->findChild<QLineEdit*>("label_edit");
    edited_in_the_tree = treeOfObjects()->topLevelItem(0)->text(0).toStdString() +
                         (editor && editor->isVisible() ? " editor open" : "") +
                         (builder_app::testing::WindowOf("CSelectObjectsDlg") ? " dialog open" : "");
  });
  builder_app::testing::DoScript(person,
                                 Steps("click CSelectObjectsDlg IDCANCEL\n"
                                       "click CDescriptionFileGeneratorDlg IDCANCEL\n"
                                       "menu file_fetch_description\n"
                                       "click CFetchDescriptionFileDlg library_button\n"
                                       "click CSelectDirectoryDlg IDCANCEL\n"
                                       "click CFetchDescriptionFileDlg IDCANCEL\n"),
                                 look, "MDIFrameWnd");
  builder_app::testing::DoScript(person,
                                 Steps("menu help_contents\n"
                                       "menu commands_start_build\n"
                                       "key F1\n"
                                       "click CStartBuildDlg IDCANCEL\n"
                                       "menu help_about\n"
                                       "click CBuildAboutDlg IDOK\n"
                                       "menu file_exit\n"),
                                 look, "MDIFrameWnd");
  {
    VoltaneProgram voltane;
    EXPECT_EQ(appframe::qt::testing::RunToolAsStarted(voltane.program(), (scratch / "journal.txt").string(), person), 0);
    EXPECT_TRUE(voltane.app().exited());
  }
  server.Join();
  EXPECT_EQ(caption_at_start, "BVT Client      Copyright (C) Tarvent Corporation");
  EXPECT_TRUE(frame_icon_shown);
  EXPECT_EQ(looker.faults(), std::vector<std::string>{});
  EXPECT_EQ(boxes, std::vector<std::string>{});
  EXPECT_EQ(tree_pictures, (std::vector<std::string>{"[SRC] with a picture", "build.log with a picture", "lines"}));
  EXPECT_EQ(edited_in_the_tree, "DISK:[NEW] dialog open");
  // The candidate dragged is held 12 pixels to the right of the pointer
  // and a caption's height below it.
  EXPECT_EQ(pointers.HeldAt("IMG_ELEMENT_DRAG"),
            QPoint(12, QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight)));
  // Help > Contents shows the help file's contents; F1 in a dialog whose
  // topic has no text says so.
  ASSERT_EQ(looker.help_read().size(), 2u) << ::testing::PrintToString(looker.help_read());
  EXPECT_EQ(looker.help_read()[0].rfind("Contents: BVT Client help", 0), 0u) << looker.help_read()[0];
  EXPECT_EQ(looker.help_read()[1].rfind("VOLTANE.HLP: No help text is installed for topic ", 0), 0u)
      << looker.help_read()[1];
  looker.ExpectSeen({"MDIFrameWnd", "CSetSessionDlg", "CStartBuildDlg", "CMessageFrame", "CMessageFrame-maximised",
                     "CBuildAboutDlg",
                     "CBuildOptionsSheet-Input", "CBuildOptionsSheet-Output", "CBuildOptionsSheet-Control",
                     "CSelectDirectoryDlg", "CSelectFileDlg", "CFetchDescriptionFileDlg", "CSessionInformationDlg",
                     "CSetSessionLibraryDlg", "CDescriptionFileGeneratorDlg", "CGeneratorLibrariesDlg",
                     "CSelectObjectsDlg", "CSelectObjectsDlg-filled", "CSelectObjectsDlg-renaming"});
  EXPECT_EQ(build_request, "BVT  /NoDescription ALL#NL:#[]#NL:#NL:");
  // The dialogs showed what the server listed: directories, files,
  // logical names, symbols, the current and the known libraries, elements.
  EXPECT_EQ(std::set<int>(asked.begin(), asked.end()),
            (std::set<int>{401, 402, 403, 407, 408, 410, 412, 413, 417, 418}));
  const std::string journal = platform::ReadFileBytes(scratch / "journal.txt").value_or("");
  EXPECT_NE(journal.find("compiling A.C"), std::string::npos) << journal;
  EXPECT_NE(journal.find("Build Completed."), std::string::npos) << journal;
  // No temporary copy is left behind.
  for (const auto& e : fs::directory_iterator(scratch / "tmp")) ADD_FAILURE() << "left behind: " << e.path();
}

// One start of voltane --gui as a person starts it, walked by `person`.
void RunVoltane(builder_app::testing::Person& person, const fs::path& journal) {
  // A program started anew: the run time as a new process has it.
  platform::forms::ResetRuntime();
  VoltaneProgram voltane;
  EXPECT_EQ(appframe::qt::testing::RunToolAsStarted(voltane.program(), journal.string(), person), 0);
  EXPECT_TRUE(voltane.app().exited());
}

// The fake build server serving a session as Serve does, and the port the
// client reaches it at, for one test.
struct ServedSession {
  FakeBvtServer server;
  std::string build_request;
  std::vector<int> asked;
  std::optional<platform::testing::ScopedEnv> port;
  ServedSession() {
    server.Run([this](FakeBvtServer& s) { Serve(s, asked, build_request); });
    port.emplace("PRAVIK_BVT_REXEC_PORT", std::to_string(server.rexec_port()));
  }
};

// The item of Select Objects' tree shown as `text` under the group shown as
// `group` (a group itself when `group` is empty); nullptr when none.
QTreeWidgetItem* SelectedObjectsItem(const std::string& group, const std::string& text) {
  auto* tree = qobject_cast<QTreeWidget*>(builder_app::testing::WidgetOf("CSelectObjectsDlg", "selected"));
  if (!tree) return nullptr;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    QTreeWidgetItem* up = (*it)->parent();
    if ((*it)->text(0).toStdString() == text && (group.empty() ? !up : up && up->text(0).toStdString() == group))
      return *it;
  }
  return nullptr;
}

// Whether the row of the item is drawn in the highlight's colour, past its
// text at the row's right end.
bool DrawnHighlighted(QTreeWidgetItem* item) {
  if (!item) return false;
  QTreeWidget* tree = item->treeWidget();
  const QRect row = tree->visualItemRect(item);
  if (!tree->viewport()->rect().contains(row)) return false;
  const QColor at = tree->viewport()->grab().toImage().pixelColor(row.right() - 3, row.center().y());
  return at == QApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

// Select Objects opened on a list longer than its tree: the tree shows the
// last object added. An object dragged with the mouse shows the group under
// the pointer as its drop target (a screenshot), and nothing but the
// selection once the pointer has left the tree for the list; let go on the group it becomes
// the group's first object. An object dragged with the right button moves
// as well, and its release shows no help.
TEST(VoltaneInWindows, SelectObjectsTreeShowsItsDropTargetAndMovesItemsDraggedWithEitherButton) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(180))) return;
  platform::forms::qt::EnsureApplication(true);
  EarlierRun run;
  ServedSession session;
  builder_app::testing::Person person;
  platform::forms::qt::LayoutRules rules;
  appframe::qt::testing::Looker looker("voltane-tree", rules);
  auto look = [&](const appframe::ScriptStep&) {};
  std::string objects;
  for (int i = 1; i <= 20; ++i) objects += "[C]F" + std::to_string(i) + ".C,";
  objects += "[A]X.C,[A]Y.C,[B]Z.C";
  builder_app::testing::DoScript(person,
                                 Steps(std::string(kSetSession) +
                                       "menu options_build_options\n"
                                       "click CBuildOptionsSheet input_changed\n"
                                       "fill CBuildOptionsSheet input_changed_text " + objects + "\n"
                                       "click CBuildOptionsSheet input_changed_button\n"),
                                 look, "MDIFrameWnd");
  auto dialog = [] { return dynamic_cast<CSelectObjectsDlg*>(builder_app::testing::FormNamed("CSelectObjectsDlg")); };
  auto centre = [](QTreeWidgetItem* item) { return item->treeWidget()->visualItemRect(item).center(); };
  auto viewport = [] {
    auto* tree = qobject_cast<QTreeWidget*>(builder_app::testing::WidgetOf("CSelectObjectsDlg", "selected"));
    return tree ? tree->viewport() : nullptr;
  };
  bool last_in_view = false, first_in_view = true;
  person.When("the tree of the objects", [] {
    return SelectedObjectsItem("[B]", "Z.C") && appframe::qt::testing::ShownWhole("CSelectObjectsDlg");
  }, [&] {
    QTreeWidgetItem* last = SelectedObjectsItem("[B]", "Z.C");
    QTreeWidgetItem* first = SelectedObjectsItem("[C]", "F1.C");
    last_in_view = last->treeWidget()->viewport()->rect().contains(last->treeWidget()->visualItemRect(last));
    first_in_view = first->treeWidget()->viewport()->rect().contains(first->treeWidget()->visualItemRect(first));
  });
  // X.C pressed and dragged over the group [B].
  person.Then("X.C dragged over [B]", [&] {
    const QPoint from = centre(SelectedObjectsItem("[A]", "X.C"));
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(viewport(), from + QPoint(5 * i, 0));
    QTest::mouseMove(viewport(), centre(SelectedObjectsItem("", "[B]")));
  });
  std::string target_while_over;
  person.When("[B] drawn as the drop target", [] { return DrawnHighlighted(SelectedObjectsItem("", "[B]")); }, [&] {
    looker.Look("CSelectObjectsDlg", "drop-target");
    builder_app::testing::SaveScreenshot(builder_app::testing::WindowOf("CSelectObjectsDlg"),
                                         "voltane-tree-drop-target");
    forms::Node* lit = dialog()->selected.DropHighlight();
    target_while_over = lit ? lit->Text : "none";
  });
  person.Then("on over the list", [&] {
    QWidget* list = builder_app::testing::WidgetOf("CSelectObjectsDlg", "candidates");
    QTest::mouseMove(list, QPoint(list->width() / 2, list->height() / 2));
  });
  std::vector<std::string> lit_after_leaving;
  person.When("the drag over the list", [&] {
    return dialog() && dialog()->selected.DropHighlight() == nullptr && !DrawnHighlighted(SelectedObjectsItem("", "[B]"));
  }, [&] {
    auto* tree = qobject_cast<QTreeWidget*>(builder_app::testing::WidgetOf("CSelectObjectsDlg", "selected"));
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
      if (!(*it)->isSelected() && DrawnHighlighted(*it)) lit_after_leaving.push_back((*it)->text(0).toStdString());
  });
  person.Then("back on [B] and let go", [&] {
    const QPoint to = centre(SelectedObjectsItem("", "[B]"));
    QTest::mouseMove(viewport(), to);
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, to);
  });
  person.When("X.C the first object of [B]", [] {
    QTreeWidgetItem* b = SelectedObjectsItem("", "[B]");
    return b && b->childCount() == 2 && b->child(0)->text(0) == "X.C";
  }, [] {});
  // Z.C dragged with the right button onto X.C: before it.
  std::size_t help_before = 0, help_after = 0;
  auto helpShown = [] {
    std::size_t n = 0;
    for (const std::string& h : forms::GetJournal().Texts(forms::JournalKind::Help))
      if (h.find("contextmenu") != std::string::npos) ++n;
    return n;
  };
  person.Then("Z.C dragged with the right button onto X.C", [&] {
    help_before = helpShown();
    const QPoint from = centre(SelectedObjectsItem("[B]", "Z.C"));
    const QPoint to = centre(SelectedObjectsItem("[B]", "X.C"));
    QTest::mousePress(viewport(), Qt::RightButton, Qt::NoModifier, from);
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(viewport(), from + QPoint(5 * i, 0));
    QTest::mouseMove(viewport(), to);
    QTest::mouseRelease(viewport(), Qt::RightButton, Qt::NoModifier, to);
  });
  person.When("Z.C before X.C", [] {
    QTreeWidgetItem* b = SelectedObjectsItem("", "[B]");
    return b && b->childCount() == 2 && b->child(0)->text(0) == "Z.C";
  }, [&] { help_after = helpShown(); });
  // The keys move the tree's selection: Down from Z.C, moved last and
  // selected, to X.C.
  builder_app::testing::DoScript(person, Steps("key DOWN\n"), look, "MDIFrameWnd");
  person.When("X.C selected by the Down key", [] {
    QTreeWidgetItem* x = SelectedObjectsItem("[B]", "X.C");
    return x && x->isSelected() && x->treeWidget()->currentItem() == x &&
           x->treeWidget()->viewport()->rect().contains(x->treeWidget()->visualItemRect(x));
  }, [] {
    builder_app::testing::SaveScreenshot(builder_app::testing::WindowOf("CSelectObjectsDlg"), "voltane-tree-key-down");
  });
  // A candidate let go outside the dialog, over the windows behind it or
  // none: a beep, and it stays in the list.
  auto beeps = [] { return forms::GetJournal().Texts(forms::JournalKind::Beep).size(); };
  std::size_t beeps_before = 0;
  int candidates_before = -1, candidates_after = -2;
  person.Then("a candidate dragged off the dialog and let go", [&] {
    beeps_before = beeps();
    candidates_before = dialog()->candidates.ListCount();
    auto* list = qobject_cast<QListWidget*>(builder_app::testing::WidgetOf("CSelectObjectsDlg", "candidates"));
    const QPoint from = list->visualItemRect(list->item(0)).center();
    QWidget* window = builder_app::testing::WindowOf("CSelectObjectsDlg");
    const QPoint off = window->frameGeometry().topLeft() + QPoint(-40, 120);
    const QPoint to = list->viewport()->mapFromGlobal(off);
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(list->viewport(), from + QPoint(5 * i, 0));
    QTest::mouseMove(list->viewport(), to);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, to);
  });
  person.When("the beep", [&] { return beeps() > beeps_before; },
              [&] { candidates_after = dialog()->candidates.ListCount(); });
  std::string result;
  builder_app::testing::DoScript(person, Steps("click CSelectObjectsDlg IDOK\n"), look, "MDIFrameWnd");
  person.When("the objects back in the sheet", [] { return builder_app::testing::WindowOf("CSelectObjectsDlg") == nullptr; },
              [&] {
                auto* sheet = dynamic_cast<CBuildOptionsSheet*>(builder_app::testing::FormNamed("CBuildOptionsSheet"));
                if (sheet) result = sheet->input_changed_text.Text();
              });
  builder_app::testing::DoScript(person, Steps("click CBuildOptionsSheet IDCANCEL\nmenu file_exit\n"), look,
                                 "MDIFrameWnd");
  RunVoltane(person, run.scratch / "journal.txt");
  session.server.Join();
  EXPECT_TRUE(last_in_view);
  EXPECT_FALSE(first_in_view);
  EXPECT_EQ(target_while_over, "[B]");
  EXPECT_EQ(lit_after_leaving, std::vector<std::string>{});
  EXPECT_EQ(help_after, help_before);
  EXPECT_GT(candidates_before, 0);
  EXPECT_EQ(candidates_after, candidates_before);
  EXPECT_NE(result.find("[A]Y.C,[B]Z.C,[B]X.C"), std::string::npos) << result;
  EXPECT_EQ(looker.faults(), std::vector<std::string>{});
}


// A port on this machine where nothing listens.
int PortWithNoServer() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  int port = 0;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
    port = ntohs(a.sin_port);
  if (fd >= 0) ::close(fd);
  return port;
}

// What a click on a box's Help button gave: the help shown, and whether the
// box stayed for its answer.
struct BoxHelpRead {
  std::string read;
  bool stayed = false;
};
using BoxHelp = std::shared_ptr<BoxHelpRead>;

// The person's steps at the box whose text begins with `text`: a
// screenshot, a click on its Help button, then the help window read.
BoxHelp ClickHelpOfBox(builder_app::testing::Person& person, appframe::qt::testing::Looker& looker,
                       const std::string& text, const std::string& screenshot) {
  auto help = std::make_shared<BoxHelpRead>();
  auto box = [text] {
    auto* m = qobject_cast<QMessageBox*>(builder_app::testing::TopModalOrPopup());
    return m && m->isVisible() && m->text().startsWith(QString::fromStdString(text)) ? m : nullptr;
  };
  person.When("the box " + text, [box] { return box() != nullptr; }, [&person, box, screenshot] {
    builder_app::testing::SaveScreenshot(box(), screenshot);
    if (!builder_app::testing::ClickBoxButton("Help")) person.Fail("the box has no Help button");
  });
  person.Then("the help it asked for", [help, &looker, box, text] {
    help->read = looker.ReadHelp(text);
    help->stayed = box() != nullptr;
  });
  return help;
}

// A session that cannot start is told in a box with a Help button: a click
// on it shows the box's topic in the help window, and the box stays for its
// answer.
TEST(VoltaneInWindows, AnErrorBoxsHelpButtonShowsItsTopicAndTheBoxStays) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(120))) return;
  platform::forms::qt::EnsureApplication(true);
  EarlierRun run;
  const int port = PortWithNoServer();
  ASSERT_NE(port, 0);
  platform::testing::ScopedEnv rexec("PRAVIK_BVT_REXEC_PORT", std::to_string(port));
  builder_app::testing::Person person;
  appframe::qt::testing::Looker looker("voltane-box", platform::forms::qt::LayoutRules{});
  // (The Set Session dialog is looked at by the walk of a session that
  // starts.)
  auto look = [&](const appframe::ScriptStep&) { looker.Look("MDIFrameWnd"); };
  builder_app::testing::DoScript(person,
                                 Steps(kSetSession),
                                 look, "MDIFrameWnd");
  const BoxHelp help = ClickHelpOfBox(person, looker, "Unable to start session.", "voltane-box-unable-to-start");
  builder_app::testing::DoScript(person, Steps("answer OK Unable to start session.\n"
                                             "click CSetSessionDlg IDCANCEL\n"
                                             "menu file_exit\n"), look,
                                 "MDIFrameWnd");
  RunVoltane(person, run.scratch / "journal.txt");
  EXPECT_EQ(help->read.rfind("Contents: ", 0), 0u) << help->read;
  EXPECT_TRUE(help->stayed);
  EXPECT_EQ(looker.faults(), std::vector<std::string>{});
}

// A changed document closed by Exit: the save-changes question names it and
// has a Help button; a click on it shows the help and the box stays.
TEST(VoltaneInWindows, TheSaveChangesQuestionHasAHelpButton) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(120))) return;
  platform::forms::qt::EnsureApplication(true);
  EarlierRun run;
  builder_app::testing::Person person;
  appframe::qt::testing::Looker looker("voltane-save", platform::forms::qt::LayoutRules{});
  auto look = [&](const appframe::ScriptStep&) { looker.Look("MDIFrameWnd"); };
  builder_app::testing::DoScript(person,
                                 Steps("key CTRL+N\n"
                                       "click CNewTypeDlg IDOK\n"
                                       "fill CFileView text hello\n"
                                       "menu file_exit\n"),
                                 look, "MDIFrameWnd");
  const BoxHelp help = ClickHelpOfBox(person, looker, "Save changes to ReviewFIle1?", "voltane-box-save-changes");
  builder_app::testing::DoScript(person, Steps("answer No Save changes to ReviewFIle1?\n"), look, "MDIFrameWnd");
  RunVoltane(person, run.scratch / "journal.txt");
  EXPECT_FALSE(help->read.empty());
  EXPECT_TRUE(help->stayed);
  EXPECT_EQ(looker.faults(), std::vector<std::string>{});
}

// Known Sessions cancelled after a change reads the alias file again, told
// as at a start: a file gone meanwhile is made anew, empty; a wrong format
// number answered with Cancel ends the program, the file left as it is.
TEST(VoltaneInWindows, KnownSessionsCancelledTellsAnAliasFileGoneOrBrokenMeanwhile) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(180))) return;
  platform::forms::qt::EnsureApplication(true);
  struct Case {
    std::optional<std::string> file;  // the file as Cancel finds it; none when gone
    std::string answer;               // the box's answer step
    std::string after;                // the steps after it
    std::string file_after;
  };
  for (const bool gone : {true, false}) {
    EarlierRun run;
    const fs::path file = run.work / "bvt_aliases.cfg";
    const Case c = gone ? Case{std::nullopt, "answer OK Can't find file " + file.string() + ", will create a new one.\n",
                               "menu file_exit\n", "1001\n0\n[EOF ALIASES.CFG]\n"}
                        : Case{"1000\n", "answer Cancel " + file.string() + " is corrupt.\n", "", "1000\n"};
    SCOPED_TRACE(c.answer);
    builder_app::testing::Person person;
    appframe::qt::testing::Looker looker("voltane-reload", platform::forms::qt::LayoutRules{});
    auto look = [&](const appframe::ScriptStep& s) { looker.Look(s.at.form.empty() ? "MDIFrameWnd" : s.at.form); };
    builder_app::testing::DoScript(person,
                                   Steps("menu options_known_sessions\n"
                                         "click CKnownSessionsDlg new_alias\n"
                                         "fill CNewSessionAliasDlg node 127.0.0.1\n"
                                         "fill CNewSessionAliasDlg user smith\n"
                                         "fill CNewSessionAliasDlg alias_name MAIN\n"
                                         "click CNewSessionAliasDlg IDOK\n"),
                                   look, "MDIFrameWnd");
    person.When("the new alias in the list",
                [] {
                  auto* l = qobject_cast<QListWidget*>(builder_app::testing::WidgetOf("CKnownSessionsDlg", "list"));
                  return l && l->count() == 1;
                },
                [&] {
                  if (c.file)
                    ASSERT_TRUE(platform::WriteFileAtomically(file, *c.file));
                  else
                    fs::remove(file);
                });
    builder_app::testing::DoScript(person, Steps("click CKnownSessionsDlg IDCANCEL\n" + c.answer + c.after), look,
                                   "MDIFrameWnd");
    RunVoltane(person, run.scratch / "journal.txt");
    EXPECT_EQ(platform::ReadFileBytes(file).value_or("<none>"), c.file_after);
    EXPECT_EQ(looker.faults(), std::vector<std::string>{});
  }
}

// The frame maximised and saved: the store keeps its normal place and size,
// not the maximised window's, and the maximised state. Its status bar shows
// two panes, the prompt and the local directory.
TEST(VoltaneInWindows, AMaximisedFrameIsSavedWithItsNormalRectangle) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(120))) return;
  platform::forms::qt::EnsureApplication(true);
  EarlierRun run;
  namespace reg = platform::registry;
  const std::string key = std::string(kSettingsRoot) + "\\Settings";
  const std::int32_t stored[5] = {1, 40, 30, 680, 510};
  reg::WriteBinary(reg::HKEY_CURRENT_USER, key, "WindowPlacement",
                   std::string(reinterpret_cast<const char*>(stored), sizeof stored));
  builder_app::testing::Person person;
  appframe::qt::testing::Looker looker("voltane-placement", platform::forms::qt::LayoutRules{});
  auto look = [&](const appframe::ScriptStep&) { looker.Look("MDIFrameWnd"); };
  QSize normal, maximised;
  std::vector<std::string> pane_texts;
  person.When(
      "the main window", [] { return builder_app::testing::WindowOf("MDIFrameWnd") != nullptr; },
      [&] { normal = builder_app::testing::WindowOf("MDIFrameWnd")->size(); });
  // The pointer from a toolbar button to elsewhere: the button's prompt in
  // the first pane, then "Ready" again wherever it went, also off the
  // window; over a disabled button its prompt. Moved through the window
  // system, as a person's pointer goes.
  auto pane = [] {
    QWidget* bar = builder_app::testing::WidgetOf("MDIFrameWnd", "status_bar");
    auto* prompt = bar ? bar->findChild<QLabel*>("status_pane_0") : nullptr;
    return prompt ? prompt->text().toStdString() : std::string();
  };
  auto point_at = [](QWidget* w, QPoint at) {
    ASSERT_NE(w, nullptr);
    QCursor::setPos(w->mapToGlobal(at));
  };
  auto button = [](int position) {
    return builder_app::testing::WidgetOf("MDIFrameWnd", "toolbar_button(" + std::to_string(position) + ")");
  };
  const struct {
    const char* to;
    std::function<void()> go;
    const char* shown;
    const char* picture;  // the screenshot's name once it is shown
  } aways[] = {
      {"the toolbar's gap",
       [&] {
         QWidget* left = button(0);
         ASSERT_NE(left, nullptr);
         const int x = (left->geometry().right() + button(2)->geometry().left()) / 2;
         point_at(left->parentWidget(), QPoint(x, left->geometry().center().y()));
       },
       "Ready", "pointer-gap"},
      {"the toolbar's disabled Start Build button",
       [&] {
         ASSERT_FALSE(button(8)->isEnabled());
         point_at(button(8), QPoint(12, 12));
       },
       "Start an BVT Build", "pointer-disabled-button"},
      {"the messages window",
       [&] {
         QWidget* text = builder_app::testing::WidgetOf("CMessageFrame", "text");
         point_at(text, text ? text->rect().center() : QPoint());
       },
       "Ready", "pointer-messages"},
      {"the menu bar",
       [&] {
         auto* menu = builder_app::testing::WindowOf("MDIFrameWnd")->findChild<QMenuBar*>();
         point_at(menu, menu ? QPoint(menu->width() - 20, menu->height() / 2) : QPoint());
       },
       "Ready", "pointer-menu-bar"},
      {"the status bar",
       [&] {
         QWidget* bar = builder_app::testing::WidgetOf("MDIFrameWnd", "status_bar");
         point_at(bar, bar ? QPoint(bar->width() / 4, bar->height() / 2) : QPoint());
       },
       "Ready", "pointer-status-bar"},
      {"off the window",
       [&] {
         QWidget* frame = builder_app::testing::WindowOf("MDIFrameWnd");
         point_at(frame, QPoint(frame->width() + 40, frame->height() + 40));
       },
       "Ready", "pointer-off"},
  };
  // A toolbar command's dialog opened over the pointer: the frame waits
  // for it, its pane idle.
  person.Then("the pointer over the Set Session button", [&] { point_at(button(0), QPoint(12, 12)); });
  person.When("its prompt in the status bar", [&] { return pane() == "Set another BVT Session"; }, [] {},
              std::chrono::seconds(10));
  person.Then("a click on it", [&] { builder_app::testing::ClickAt(button(0), QPoint(12, 12)); });
  person.When("Set Session open over an idle pane",
              [&] { return builder_app::testing::WindowOf("CSetSessionDlg") != nullptr && pane() == "Ready"; },
              [] {}, std::chrono::seconds(10));
  person.Then("Set Session cancelled", [] {
    QWidget* cancel = builder_app::testing::WidgetOf("CSetSessionDlg", "IDCANCEL");
    ASSERT_NE(cancel, nullptr);
    builder_app::testing::ClickAt(cancel, cancel->rect().center());
  });
  person.When("Set Session closed", [] { return builder_app::testing::WindowOf("CSetSessionDlg") == nullptr; },
              [] {}, std::chrono::seconds(10));
  for (const auto& away : aways) {
    person.Then("the pointer over the Change Local Directory button",
                [&] { point_at(button(2), QPoint(12, 12)); });
    person.When("its prompt in the status bar", [&] { return pane() == "Change your local directory"; }, [] {},
                std::chrono::seconds(10));
    person.Then(std::string("the pointer over ") + away.to, away.go);
    person.When(std::string("\"") + away.shown + "\" in the status bar",
                [&pane, shown = std::string(away.shown)] { return pane() == shown; },
                [&looker, &away] { looker.Look("MDIFrameWnd", away.picture); }, std::chrono::seconds(10));
  }
  // Maximised as the window manager's title bar does it.
  person.Then("maximise the main window", [] { builder_app::testing::WindowOf("MDIFrameWnd")->showMaximized(); });
  person.When(
      "the main window maximised",
      [] {
        QWidget* w = builder_app::testing::WindowOf("MDIFrameWnd");
        return w && w->isMaximized() && w->size().width() > 640;
      },
      [&] {
        maximised = builder_app::testing::WindowOf("MDIFrameWnd")->size();
        looker.Look("MDIFrameWnd", "maximised");
        // The status bar's two panes: the prompt stretching, the local
        // directory beside it as wide as its text.
        QWidget* bar = builder_app::testing::WidgetOf("MDIFrameWnd", "status_bar");
        auto* prompt = bar ? bar->findChild<QLabel*>("status_pane_0") : nullptr;
        auto* directory = bar ? bar->findChild<QLabel*>("status_pane_1") : nullptr;
        ASSERT_TRUE(prompt && directory);
        pane_texts = {prompt->text().toStdString(), directory->text().toStdString()};
        EXPECT_GT(prompt->width(), bar->width() / 2);
        EXPECT_GE(directory->width(), directory->fontMetrics().horizontalAdvance(directory->text()));
        EXPECT_LE(directory->geometry().right(), bar->width());
      },
      std::chrono::seconds(10));
  // The pointer over a toolbar button: its prompt in the first pane; then
  // over the empty workspace: "Ready" again.
  person.Then("the pointer over the Change Local Directory button", [] {
    QWidget* button = builder_app::testing::WidgetOf("MDIFrameWnd", "toolbar_button(2)");
    ASSERT_NE(button, nullptr);
    QTest::mouseMove(button, QPoint(10, 10));
  });
  person.When(
      "its prompt in the status bar", [&] { return pane() == "Change your local directory"; },
      [&] { looker.Look("MDIFrameWnd", "hover"); }, std::chrono::seconds(10));
  person.Then("the pointer over the workspace", [] {
    QWidget* frame = builder_app::testing::WindowOf("MDIFrameWnd");
    auto* mdi = frame ? frame->findChild<QWidget*>("MDIFrameWnd.mdi") : nullptr;
    ASSERT_NE(mdi, nullptr);
    QTest::mouseMove(mdi, QPoint(mdi->width() - 20, mdi->height() - 20));
  });
  person.When("the pane idle again", [&] { return pane() == "Ready"; }, [] {}, std::chrono::seconds(10));
  builder_app::testing::DoScript(person, Steps("menu options_save_settings\nmenu file_exit\n"), look,
                                 "MDIFrameWnd");
  RunVoltane(person, run.scratch / "journal.txt");
  const auto v = reg::ReadValue(reg::HKEY_CURRENT_USER, key, "WindowPlacement");
  ASSERT_TRUE(v.has_value());
  ASSERT_EQ(v->data.size(), 20u);
  std::int32_t saved[5];
  std::memcpy(saved, v->data.data(), sizeof saved);
  EXPECT_EQ(saved[0], 2);
  std::cout << "normal " << normal.width() << "x" << normal.height() << ", maximised " << maximised.width() << "x"
            << maximised.height() << ", saved " << saved[1] << "," << saved[2] << "," << saved[3] << "," << saved[4]
            << "\n";
  // The normal rectangle as it was before the frame was maximised.
  EXPECT_LT(saved[3] - saved[1], maximised.width());
  EXPECT_EQ(saved[1], 40);
  EXPECT_EQ(saved[2], 30);
  EXPECT_EQ(saved[3] - saved[1], 640);
  EXPECT_EQ(pane_texts, (std::vector<std::string>{"Ready", run.work.path().string()}));
  EXPECT_EQ(looker.faults(), std::vector<std::string>{});
}

// New (Ctrl+N) with BVT-Messages chosen: a second messages window, empty,
// beside the program's own, which keeps the log (a screenshot of both).
TEST(VoltaneInWindows, NewMessagesOpensAnEmptyMessagesWindowBesideTheLog) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(120))) return;
  platform::forms::qt::EnsureApplication(true);
  EarlierRun run;
  // A startup alias that is not there: the log says so.
  platform::registry::WriteString(platform::registry::HKEY_CURRENT_USER, std::string(kSettingsRoot) + "\\Settings",
                                  "StartupAlias", "GONE");
  builder_app::testing::Person person;
  appframe::qt::testing::Looker looker("voltane-new-messages", platform::forms::qt::LayoutRules{});
  auto look = [&](const appframe::ScriptStep&) { looker.Look("MDIFrameWnd"); };
  // The messages windows shown, by their texts: the active one first.
  auto shown = [] {
    std::vector<std::string> texts;
    QWidget* frame = builder_app::testing::WindowOf("MDIFrameWnd");
    auto* mdi = frame ? frame->findChild<QMdiArea*>() : nullptr;
    if (mdi == nullptr) return texts;
    QList<QMdiSubWindow*> windows = mdi->subWindowList(QMdiArea::ActivationHistoryOrder);
    std::reverse(windows.begin(), windows.end());
    for (QMdiSubWindow* w : windows) {
      if (!w->isVisible() || w->windowTitle() != "BVT Messages") continue;
      auto* text = w->findChild<QPlainTextEdit*>();
      texts.push_back(text ? text->toPlainText().toStdString() : "(no text)");
    }
    return texts;
  };
  person.When("the log's window", [&] { return shown().size() == 1 && !shown()[0].empty(); }, [] {},
              std::chrono::seconds(10));
  builder_app::testing::DoScript(
      person, Steps("key CTRL+N\nchoose CNewTypeDlg types BVT-Messages\nclick CNewTypeDlg IDOK\n"), look,
      "MDIFrameWnd");
  std::vector<std::string> texts;
  person.When("two messages windows", [&] { return shown().size() == 2; },
              [&] {
                texts = shown();
                builder_app::testing::SaveScreenshot(builder_app::testing::WindowOf("MDIFrameWnd"),
                                                     "voltane-new-messages");
              },
              std::chrono::seconds(10));
  builder_app::testing::DoScript(person, Steps("menu file_exit\n"), look, "MDIFrameWnd");
  RunVoltane(person, run.scratch / "journal.txt");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "");
  EXPECT_NE(texts[1].find("%BVTClient-E-NOALIAS, Startup Alias \"GONE\" not found"), std::string::npos) << texts[1];
  EXPECT_EQ(looker.faults(), std::vector<std::string>{});
}

// The help topics a run asked for, from its journal: "wm_help 2160..." and
// the like, in order.
std::vector<std::string> HelpCalls(const fs::path& journal) {
  const std::string text = platform::ReadFileBytes(journal).value_or("");
  const std::string help = "VOLTANE.HLP ";
  std::vector<std::string> calls;
  for (std::size_t at = text.find("help: help "); at != std::string::npos; at = text.find("help: help ", at + 1)) {
    const std::string line = text.substr(at, text.find('\n', at) - at);
    const auto file = line.find(help);
    if (file == std::string::npos) continue;
    calls.push_back(line.substr(11, line.find(' ', 11) - 11) + " " + line.substr(file + help.size()));
  }
  return calls;
}

// Whether the pointer shown over the program's windows is the question
// mark of the context-help mode.
bool QuestionMarkPointer() {
  const QCursor* shown = QGuiApplication::overrideCursor();
  return shown != nullptr && shown->shape() == Qt::WhatsThisCursor;
}

// The toolbar dragged by a gap between its buttons to each edge of the
// frame in turn: let go there, it docks at that edge, its buttons in a
// column along the left and the right one, and the workspace beside it
// (a screenshot at each edge).
TEST(VoltaneInWindows, TheToolbarDraggedByAGapDocksAtTheEdgeItIsLetGoAt) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(120))) return;
  platform::forms::qt::EnsureApplication(true);
  EarlierRun run;
  builder_app::testing::Person person;
  appframe::qt::testing::Looker looker("voltane-dock", platform::forms::qt::LayoutRules{});
  auto bar = [] { return builder_app::testing::WidgetOf("MDIFrameWnd", "toolbar"); };
  auto button = [](int position) {
    return builder_app::testing::WidgetOf("MDIFrameWnd", "toolbar_button(" + std::to_string(position) + ")");
  };
  auto workspace = [] {
    QWidget* frame = builder_app::testing::WindowOf("MDIFrameWnd");
    return frame ? frame->findChild<QWidget*>("MDIFrameWnd.mdi") : nullptr;
  };
  struct Edge {
    const char* name;
    QPoint (*to)(const QWidget& workspace);  // where it is let go
    bool (*docked)(const QRect& bar, const QRect& workspace, const QRect& status, const QRect& first, const QRect& next);
    const char* picture;
  };
  const Edge edges[] = {
      {"left", [](const QWidget& w) { return QPoint(6, w.height() / 2); },
       [](const QRect& b, const QRect& w, const QRect& s, const QRect& first, const QRect& next) {
         return b.left() == 0 && b.height() > b.width() && w.left() >= b.right() && b.bottom() < s.top() &&
                next.top() > first.bottom() && next.left() == first.left();
       },
       "left"},
      {"bottom", [](const QWidget& w) { return QPoint(w.width() / 2, w.height() - 6); },
       [](const QRect& b, const QRect& w, const QRect& s, const QRect& first, const QRect& next) {
         return b.width() > b.height() && b.top() > w.bottom() && b.bottom() < s.top() && w.top() == 0 &&
                next.left() > first.right() && next.top() == first.top();
       },
       "bottom"},
      {"right", [](const QWidget& w) { return QPoint(w.width() - 6, w.height() / 2); },
       [](const QRect& b, const QRect& w, const QRect& s, const QRect& first, const QRect& next) {
         return b.height() > b.width() && b.left() > w.right() && w.left() == 0 && b.bottom() < s.top() &&
                next.top() > first.bottom();
       },
       "right"},
      {"top", [](const QWidget& w) { return QPoint(w.width() / 2, 6); },
       [](const QRect& b, const QRect& w, const QRect& s, const QRect& first, const QRect& next) {
         return b.top() == 0 && b.width() > b.height() && w.top() >= b.bottom() && next.left() > first.right();
       },
       "top"},
  };
  std::vector<std::string> docked;
  person.When("the main window", [&] { return bar() != nullptr && button(2) != nullptr && workspace() != nullptr; },
              [] {}, std::chrono::seconds(10));
  for (const Edge& edge : edges) {
    person.Then(std::string("the toolbar dragged by its gap to the ") + edge.name + " edge", [&] {
      // Between Set Session and Change Local Directory: the separator.
      const QPoint gap = (button(0)->geometry().center() + button(2)->geometry().center()) / 2;
      ASSERT_EQ(bar()->childAt(gap), nullptr);
      builder_app::testing::DragAndDrop(bar(), gap, workspace(), edge.to(*workspace()));
    });
    person.When(
        std::string("the toolbar at the ") + edge.name + " edge",
        [&] {
          QWidget* status = builder_app::testing::WidgetOf("MDIFrameWnd", "status_bar");
          return status && edge.docked(bar()->geometry(), workspace()->geometry(), status->geometry(),
                                       button(0)->geometry(), button(2)->geometry());
        },
        [&] {
          docked.push_back(edge.name);
          looker.Look("MDIFrameWnd", edge.picture);
        },
        std::chrono::seconds(10));
  }
  builder_app::testing::DoScript(person, Steps("menu file_exit\n"),
                                 [&](const appframe::ScriptStep&) { looker.Look("MDIFrameWnd"); }, "MDIFrameWnd");
  RunVoltane(person, run.scratch / "journal.txt");
  EXPECT_EQ(docked, (std::vector<std::string>{"left", "bottom", "right", "top"}));
  EXPECT_EQ(looker.faults(), std::vector<std::string>{});
}

// The whole screen as a person sees it (windows of their own, such as a
// floating toolbar, beside the program's main window).
void SaveScreen(const std::string& name) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  screen->grabWindow(0).save(&buffer, "PNG");
  std::error_code ec;
  fs::create_directories(SCREENSHOT_DIR, ec);
  const fs::path file = fs::path(SCREENSHOT_DIR) / (name + ".png");
  if (!platform::WriteFileAtomically(file, std::string_view(png.constData(), static_cast<std::size_t>(png.size()))))
    ADD_FAILURE() << "cannot write " << file;
}

// Whether the screen shows, at a point of a widget, the colour that widget
// paints its background with: the window is mapped and painted.
bool PaintedOnScreen(QWidget* w, QPoint at) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr || w == nullptr || !w->isVisible()) return false;
  const QPoint g = w->mapToGlobal(at);
  const QImage pixel = screen->grabWindow(0, g.x(), g.y(), 1, 1).toImage();
  return !pixel.isNull() && pixel.pixelColor(0, 0).rgb() == w->palette().color(w->backgroundRole()).rgb();
}

// The toolbar let go in the middle of the workspace floats in a window of
// its own above the frame, with a caption and a close box, the workspace
// taking the room it left; its window's right edge dragged to a third of
// its width wraps the buttons into rows of that width; a double-click on
// its caption docks it at the top again, and one on a gap of the docked
// bar floats it; its close box hides it and clears View's Tool Bar check.
TEST(VoltaneInWindows, TheToolbarLetGoAwayFromTheEdgesFloatsInAWindowOfItsOwn) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(120))) return;
  platform::forms::qt::EnsureApplication(true);
  EarlierRun run;
  builder_app::testing::Person person;
  appframe::qt::testing::Looker looker("voltane-float", platform::forms::qt::LayoutRules{});
  auto bar = [] { return builder_app::testing::WidgetOf("MDIFrameWnd", "toolbar"); };
  auto button = [](int position) {
    return builder_app::testing::WidgetOf("MDIFrameWnd", "toolbar_button(" + std::to_string(position) + ")");
  };
  auto caption = [] { return builder_app::testing::WidgetOf("MDIFrameWnd", "toolbar_caption"); };
  auto close_box = [] { return builder_app::testing::WidgetOf("MDIFrameWnd", "toolbar_close"); };
  auto frame = [] { return dynamic_cast<appframe::FrameWnd*>(builder_app::testing::FormNamed("MDIFrameWnd")); };
  auto workspace = [] {
    QWidget* window = builder_app::testing::WindowOf("MDIFrameWnd");
    return window ? window->findChild<QWidget*>("MDIFrameWnd.mdi") : nullptr;
  };
  // The shown buttons' rows, top to bottom: how many buttons each holds.
  auto rows = [&] {
    std::map<int, int> by_top;
    for (int i = 0; i < 16; ++i)
      if (QWidget* b = button(i); b != nullptr && !b->isHidden()) ++by_top[b->geometry().top()];
    std::vector<int> counts;
    for (const auto& [top, count] : by_top) counts.push_back(count);
    return counts;
  };
  auto gap = [&] { return (button(0)->geometry().center() + button(2)->geometry().center()) / 2; };
  // A window of its own above the frame, not in it, and the workspace up to
  // the frame's top.
  auto floating = [&] {
    QWidget* b = bar();
    return b != nullptr && b->isWindow() && b->isVisible() && workspace() != nullptr &&
           workspace()->geometry().top() == 0 && caption() != nullptr && caption()->isVisible() &&
           close_box() != nullptr && close_box()->isVisible();
  };
  std::vector<std::string> seen;
  std::vector<int> one_row, wrapped;
  int floating_width = 0;
  person.When("the main window", [&] { return bar() != nullptr && button(2) != nullptr && workspace() != nullptr; },
              [] {}, std::chrono::seconds(10));
  person.Then("the toolbar dragged by its gap to the middle of the workspace", [&] {
    ASSERT_EQ(bar()->childAt(gap()), nullptr);
    builder_app::testing::DragAndDrop(bar(), gap(), workspace(), workspace()->rect().center());
  });
  person.When("the toolbar floating", floating, [&] {
    seen.push_back("floating");
    one_row = rows();
    floating_width = bar()->width();
  }, std::chrono::seconds(10));
  person.When("the floating window painted on the screen",
              [&] { return PaintedOnScreen(caption(), QPoint(8, caption()->height() / 2)); },
              [] { SaveScreen("voltane-floating"); }, std::chrono::seconds(10));
  person.Then("the floating window's right edge dragged to a third of its width", [&] {
    QWidget* b = bar();
    builder_app::testing::DragAndDrop(b, QPoint(b->width() - 2, b->height() / 2), b,
                                      QPoint(b->width() / 3, b->height() / 2));
  });
  person.When("the buttons in rows of the narrower window", [&] {
    return floating() && bar()->width() < floating_width / 2 && rows().size() > 1;
  }, [&] {
    seen.push_back("narrower");
    wrapped = rows();
    SaveScreen("voltane-floating-narrow");
  }, std::chrono::seconds(10));
  person.Then("a double-click on the floating window's caption", [&] {
    builder_app::testing::DoubleClickAt(caption(), QPoint(8, caption()->height() / 2));
  });
  person.When("the toolbar docked at the top again", [&] {
    QWidget* b = bar();
    return b != nullptr && !b->isWindow() && b->isVisible() && b->geometry().top() == 0 && frame() != nullptr &&
           frame()->ToolbarEdge() == 1 && workspace()->geometry().top() >= b->geometry().bottom() &&
           rows().size() == 1 && (caption() == nullptr || !caption()->isVisible());
  }, [&] {
    seen.push_back("docked");
    looker.Look("MDIFrameWnd", "docked-again");
    SaveScreen("voltane-docked-again");
  }, std::chrono::seconds(10));
  person.Then("a double-click on the docked bar's gap", [&] { builder_app::testing::DoubleClickAt(bar(), gap()); });
  person.When("the toolbar floating again", floating, [&] {
    seen.push_back("floating again");
    builder_app::testing::ClickAt(close_box(), close_box()->rect().center());
  }, std::chrono::seconds(10));
  person.When("the toolbar closed", [&] {
    return (bar() == nullptr || !bar()->isVisible()) && frame() != nullptr && !frame()->ToolbarVisible();
  }, [&] {
    seen.push_back(std::string("closed, Tool Bar ") + (frame()->IsChecked(appframe::ID_VIEW_TOOLBAR) ? "checked" : "unchecked") +
                   (frame()->MenuFor(appframe::ID_VIEW_TOOLBAR)->Checked ? ", its item checked" : ""));
  }, std::chrono::seconds(10));
  builder_app::testing::DoScript(person, Steps("menu file_exit\n"),
                                 [&](const appframe::ScriptStep&) { looker.Look("MDIFrameWnd"); }, "MDIFrameWnd");
  RunVoltane(person, run.scratch / "journal.txt");
  EXPECT_EQ(seen, (std::vector<std::string>{"floating", "narrower", "docked", "floating again",
                                            "closed, Tool Bar unchecked"}));
  EXPECT_EQ(one_row, std::vector<int>{11});
  EXPECT_GT(wrapped.size(), 1u);
  EXPECT_EQ(looker.faults(), std::vector<std::string>{});
}

// A part of the main window: the control named, or its workspace ("mdi").
QWidget* MainWindowPart(const std::string& control) {
  if (control == "mdi") {
    QWidget* window = builder_app::testing::WindowOf("MDIFrameWnd");
    return window ? window->findChild<QWidget*>("MDIFrameWnd.mdi") : nullptr;
  }
  return builder_app::testing::WidgetOf("MDIFrameWnd", control);
}

// The dragged toolbar's outline on the screen: its four sides' bounds;
// empty while none is shown.
QRect ToolbarOutline() {
  QRect r;
  int sides = 0;
  for (int i = 0; i < 4; ++i)
    if (QWidget* side = MainWindowPart("toolbar_outline(" + std::to_string(i) + ")");
        side != nullptr && side->isVisible()) {
      r |= QRect(side->mapToGlobal(QPoint(0, 0)), side->size());
      ++sides;
    }
  return sides == 4 ? r : QRect();
}

// Whether the main window's floating control `control` (the toolbar, a
// side of its outline) is shown where the program put it. Each is a window
// of its own, moved and sized through the window manager, which answers
// the moves of a drag after it: each answer shows for a moment as it comes
// in, and a place or size read before the last one has come in is not the
// one the drag left.
bool ShownWhereItWasPut(const std::string& control) {
  platform::forms::Form* frame = builder_app::testing::FormNamed("MDIFrameWnd");
  QWidget* w = MainWindowPart(control);
  QWidget* area = MainWindowPart("mdi");
  QWidget* client = area ? area->parentWidget() : nullptr;
  if (frame == nullptr || w == nullptr || client == nullptr || !w->isWindow() || !w->isVisible()) return false;
  const platform::forms::Control* model = nullptr;
  for (const platform::forms::Control* c : frame->Controls())
    if (c->DisplayName() == control) model = c;
  if (model == nullptr) return false;
  using platform::forms::qt::Px;
  return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()) ==
         QRect(client->mapToGlobal(QPoint(Px(model->Left), Px(model->Top))), QSize(Px(model->Width), Px(model->Height)));
}

// The outline shown, each of its sides where the program drew it.
bool ToolbarOutlineWhereDrawn() {
  for (int i = 0; i < 4; ++i)
    if (!ShownWhereItWasPut("toolbar_outline(" + std::to_string(i) + ")")) return false;
  return true;
}

// While the toolbar is dragged by its gap, an outline shows where it would
// go if let go there: near the left edge the strip it would take along that
// edge; in the middle of the workspace the floating window's rectangle, the
// one it then takes when let go; nothing after the drag.
TEST(VoltaneInWindows, TheDraggedToolbarsOutlineShowsWhereItWouldGo) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(120))) return;
  platform::forms::qt::EnsureApplication(true);
  EarlierRun run;
  builder_app::testing::Person person;
  auto bar = [] { return MainWindowPart("toolbar"); };
  auto button = [](int position) { return MainWindowPart("toolbar_button(" + std::to_string(position) + ")"); };
  auto status = [] { return MainWindowPart("status_bar"); };
  auto workspace = [] { return MainWindowPart("mdi"); };
  auto outline = ToolbarOutline;
  auto gap = [&] { return (button(0)->geometry().center() + button(2)->geometry().center()) / 2; };
  auto move_to = [&](QPoint on_workspace) {
    QWidget* b = bar();
    const QPoint to = b->mapFromGlobal(workspace()->mapToGlobal(on_workspace));
    const QPoint from = gap();
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(b, from + ((to - from) * i) / 4);
  };
  std::vector<std::string> seen;
  QRect floating_outline;
  // The frame's client area on the screen: the workspace's parent.
  auto client = [&] {
    QWidget* area = workspace()->parentWidget();
    return QRect(area->mapToGlobal(QPoint(0, 0)), area->size());
  };
  QPoint middle;
  person.When("the main window", [&] {
    return bar() != nullptr && button(2) != nullptr && workspace() != nullptr && status() != nullptr;
  }, [&] { EXPECT_EQ(outline(), QRect()); }, std::chrono::seconds(10));
  person.Then("the toolbar's gap pressed and the pointer moved near the left edge", [&] {
    QTest::mousePress(bar(), Qt::LeftButton, Qt::NoModifier, gap());
    move_to(QPoint(6, workspace()->height() / 2));
  });
  person.When("the outline along the left edge", [&] {
    const QRect r = outline();
    return !r.isEmpty() && ToolbarOutlineWhereDrawn() && r.left() == client().left() && r.top() == client().top() &&
           r.width() < 4 * r.height() / 10 &&
           r.bottom() == status()->mapToGlobal(QPoint(0, 0)).y() - 1;
  }, [&] {
    seen.push_back("left strip");
    SaveScreen("voltane-outline-left");
    middle = workspace()->rect().center();
    move_to(middle);
  }, std::chrono::seconds(10));
  person.When("the outline of a floating window under the pointer", [&] {
    const QRect r = outline();
    const QPoint pointer = workspace()->mapToGlobal(middle);
    return !r.isEmpty() && ToolbarOutlineWhereDrawn() && r.contains(pointer) && r.left() > client().left() &&
           r.top() > client().top() &&
           r.left() >= pointer.x() - 10 && r.top() >= pointer.y() - 10 && r.width() > r.height();
  }, [&] {
    seen.push_back("floating rectangle");
    floating_outline = outline();
    SaveScreen("voltane-outline-floating");
    QWidget* b = bar();
    QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, b->mapFromGlobal(workspace()->mapToGlobal(middle)));
  }, std::chrono::seconds(10));
  person.When("the toolbar floating where its outline was, and no outline", [&] {
    QWidget* b = bar();
    return outline().isEmpty() && b != nullptr && b->isWindow() && b->isVisible() &&
           QRect(b->mapToGlobal(QPoint(0, 0)), b->size()) == floating_outline;
  }, [&] { seen.push_back("let go"); }, std::chrono::seconds(10));
  builder_app::testing::DoScript(person, Steps("menu file_exit\n"), [](const appframe::ScriptStep&) {}, "MDIFrameWnd");
  RunVoltane(person, run.scratch / "journal.txt");
  EXPECT_EQ(seen, (std::vector<std::string>{"left strip", "floating rectangle", "let go"}));
}

// The floating toolbar's window is sized by each of its edges and corners:
// its bottom or top edge dragged away gives it more rows (and narrower), its
// left edge keeps its right side where it is, its lower right corner dragged
// out widens it to fewer rows. The side opposite the one dragged stays put.
TEST(VoltaneInWindows, TheFloatingToolbarIsSizedByEachEdgeAndCorner) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(120))) return;
  platform::forms::qt::EnsureApplication(true);
  EarlierRun run;
  builder_app::testing::Person person;
  auto bar = [] { return builder_app::testing::WidgetOf("MDIFrameWnd", "toolbar"); };
  auto button = [](int position) {
    return builder_app::testing::WidgetOf("MDIFrameWnd", "toolbar_button(" + std::to_string(position) + ")");
  };
  auto caption = [] { return builder_app::testing::WidgetOf("MDIFrameWnd", "toolbar_caption"); };
  auto workspace = [] {
    QWidget* window = builder_app::testing::WindowOf("MDIFrameWnd");
    return window ? window->findChild<QWidget*>("MDIFrameWnd.mdi") : nullptr;
  };
  auto rows = [&] {
    std::set<int> tops;
    for (int i = 0; i < 16; ++i)
      if (QWidget* b = button(i); b != nullptr && !b->isHidden()) tops.insert(b->geometry().top());
    return static_cast<int>(tops.size());
  };
  // The floating window on the screen.
  auto shown = [&] {
    QWidget* b = bar();
    return QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
  };
  auto floating = [&] {
    QWidget* b = bar();
    return b != nullptr && b->isWindow() && b->isVisible() && caption() != nullptr && caption()->isVisible();
  };
  auto settled = [&] { return floating() && ShownWhereItWasPut("toolbar"); };
  // A drag from a point of the floating window to a point of the screen,
  // let go over the workspace (which stays where it is).
  auto drag = [&](QPoint from, QPoint to_global) {
    builder_app::testing::DragAndDrop(bar(), from, workspace(), workspace()->mapFromGlobal(to_global));
  };
  QRect before;
  int rows_before = 0;
  std::vector<std::string> seen;
  auto remember = [&] {
    before = shown();
    rows_before = rows();
  };
  person.When("the main window", [&] { return bar() != nullptr && button(2) != nullptr && workspace() != nullptr; },
              [] {}, std::chrono::seconds(10));
  person.Then("the toolbar dragged by its gap into the workspace", [&] {
    const QPoint gap = (button(0)->geometry().center() + button(2)->geometry().center()) / 2;
    builder_app::testing::DragAndDrop(bar(), gap, workspace(), QPoint(workspace()->width() / 4, workspace()->height() / 3));
  });
  person.When("the toolbar floating in one row, painted on the screen",
              [&] {
                return settled() && rows() == 1 && PaintedOnScreen(caption(), QPoint(8, caption()->height() / 2));
              },
              remember,
              std::chrono::seconds(10));
  person.Then("its bottom edge dragged 70 pixels down", [&] {
    drag(QPoint(before.width() / 2, before.height() - 1), before.bottomLeft() + QPoint(before.width() / 2, 70));
  });
  person.When("more rows, the top where it was, the bottom near the pointer", [&] {
    const QRect now = shown();
    return settled() && rows() > rows_before && now.width() < before.width() && now.topLeft() == before.topLeft() &&
           now.bottom() <= before.bottom() + 70 && now.bottom() > before.bottom() + 20;
  }, [&] {
    seen.push_back("bottom");
    SaveScreen("voltane-floating-bottom-edge");
    remember();
  }, std::chrono::seconds(10));
  person.Then("its left edge dragged 30 pixels right", [&] {
    drag(QPoint(1, before.height() / 2), before.topLeft() + QPoint(31, before.height() / 2));
  });
  person.When("narrower, its right side where it was", [&] {
    const QRect now = shown();
    return settled() && now.width() < before.width() && now.right() == before.right() && now.top() == before.top() &&
           rows() >= rows_before;
  }, [&] {
    seen.push_back("left");
    remember();
  }, std::chrono::seconds(10));
  person.Then("its top edge dragged 60 pixels up", [&] {
    drag(QPoint(before.width() / 2, 1), before.topLeft() + QPoint(before.width() / 2, -59));
  });
  person.When("more rows again, its bottom where it was", [&] {
    const QRect now = shown();
    return settled() && rows() > rows_before && now.bottom() == before.bottom() && now.top() < before.top() &&
           now.left() == before.left();
  }, [&] {
    seen.push_back("top");
    remember();
  }, std::chrono::seconds(10));
  person.Then("its lower right corner dragged 200 pixels right", [&] {
    drag(QPoint(before.width() - 1, before.height() - 1), before.bottomRight() + QPoint(200, 0));
  });
  person.When("wider in fewer rows, its upper left corner where it was", [&] {
    const QRect now = shown();
    return settled() && rows() < rows_before && now.width() > before.width() && now.topLeft() == before.topLeft();
  }, [&] { seen.push_back("corner"); }, std::chrono::seconds(10));
  // The screenshot once the workspace just below the window, where it was
  // deeper, is painted again.
  person.When("the workspace under the window's old place painted again", [&] {
    auto* area = qobject_cast<QMdiArea*>(workspace());
    QScreen* screen = QGuiApplication::primaryScreen();
    if (area == nullptr || screen == nullptr) return false;
    const QPoint at(shown().left() + 3, shown().bottom() + 5);
    const QColor got = screen->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
    return got.rgb() == area->background().color().rgb();
  }, [] { SaveScreen("voltane-floating-corner"); }, std::chrono::seconds(10));
  builder_app::testing::DoScript(person, Steps("menu file_exit\n"), [](const appframe::ScriptStep&) {},
                                 "MDIFrameWnd");
  RunVoltane(person, run.scratch / "journal.txt");
  EXPECT_EQ(seen, (std::vector<std::string>{"bottom", "left", "top", "corner"}));
}

// The toolbar's place is kept with the saved settings: floated and made
// narrower, then Save Settings and Exit, it floats at the next start where
// it was, at its width; docked at the left edge the same way, it is back at
// the left edge the start after.
TEST(VoltaneInWindows, TheToolbarsEdgeFloatingPlaceAndWidthComeBackAtTheNextStart) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(180))) return;
  platform::forms::qt::EnsureApplication(true);
  EarlierRun run;
  auto bar = [] { return builder_app::testing::WidgetOf("MDIFrameWnd", "toolbar"); };
  auto button = [](int position) {
    return builder_app::testing::WidgetOf("MDIFrameWnd", "toolbar_button(" + std::to_string(position) + ")");
  };
  auto caption = [] { return builder_app::testing::WidgetOf("MDIFrameWnd", "toolbar_caption"); };
  auto frame = [] { return dynamic_cast<appframe::FrameWnd*>(builder_app::testing::FormNamed("MDIFrameWnd")); };
  auto workspace = [] {
    QWidget* window = builder_app::testing::WindowOf("MDIFrameWnd");
    return window ? window->findChild<QWidget*>("MDIFrameWnd.mdi") : nullptr;
  };
  auto rows = [&] {
    std::map<int, int> by_top;
    for (int i = 0; i < 16; ++i)
      if (QWidget* b = button(i); b != nullptr && !b->isHidden()) ++by_top[b->geometry().top()];
    std::vector<int> counts;
    for (const auto& [top, count] : by_top) counts.push_back(count);
    return counts;
  };
  // The floating window's place from the frame's workspace, and its size.
  auto placed = [&] {
    QWidget* b = bar();
    return QRect(b->mapToGlobal(QPoint(0, 0)) - workspace()->mapToGlobal(QPoint(0, 0)), b->size());
  };
  auto floating = [&] {
    QWidget* b = bar();
    return b != nullptr && b->isWindow() && b->isVisible() && workspace() != nullptr && caption() != nullptr &&
           caption()->isVisible() && frame() != nullptr && frame()->ToolbarFloating();
  };
  auto main_window = [&] { return bar() != nullptr && button(2) != nullptr && workspace() != nullptr; };
  QRect saved_place, restored_place;
  std::vector<int> saved_rows, restored_rows;
  int full_width = 0;
  {
    builder_app::testing::Person person;
    person.When("the main window", main_window, [] {}, std::chrono::seconds(10));
    person.Then("the toolbar dragged by its gap into the workspace", [&] {
      const QPoint gap = (button(0)->geometry().center() + button(2)->geometry().center()) / 2;
      builder_app::testing::DragAndDrop(bar(), gap, workspace(), QPoint(workspace()->width() / 3, workspace()->height() / 2));
    });
    person.When("the toolbar floating", floating, [&] { full_width = bar()->width(); }, std::chrono::seconds(10));
    person.Then("the floating window's right edge dragged to half its width", [&] {
      QWidget* b = bar();
      builder_app::testing::DragAndDrop(b, QPoint(b->width() - 2, b->height() / 2), b,
                                        QPoint(b->width() / 2, b->height() / 2));
    });
    person.When("the floating window narrower, its buttons in rows",
                [&] { return floating() && bar()->width() < full_width * 3 / 4 && rows().size() > 1; },
                [&] {
                  saved_place = placed();
                  saved_rows = rows();
                }, std::chrono::seconds(10));
    builder_app::testing::DoScript(person, Steps("menu options_save_settings\nmenu file_exit\n"),
                                   [](const appframe::ScriptStep&) {}, "MDIFrameWnd");
    RunVoltane(person, run.scratch / "journal.txt");
  }
  bool docked_back = false;
  {
    builder_app::testing::Person person;
    person.When("the main window", main_window, [] {}, std::chrono::seconds(10));
    person.When("the toolbar floating as it was saved",
                [&] { return floating() && placed() == saved_place && rows() == saved_rows; }, [] {},
                std::chrono::seconds(10));
    person.When("the floating window painted on the screen",
                [&] { return PaintedOnScreen(caption(), QPoint(8, caption()->height() / 2)); },
                [&] { SaveScreen("voltane-floating-after-restart"); }, std::chrono::seconds(10));
    person.Then("the toolbar dragged by its caption to the left edge", [&] {
      builder_app::testing::DragAndDrop(caption(), QPoint(8, caption()->height() / 2), workspace(),
                                        QPoint(6, workspace()->height() / 2));
    });
    person.When("the toolbar at the left edge",
                [&] {
                  QWidget* b = bar();
                  return b != nullptr && !b->isWindow() && b->isVisible() && frame()->ToolbarEdge() == 3 &&
                         b->geometry().left() == 0 && b->height() > b->width();
                },
                [&] { docked_back = true; }, std::chrono::seconds(10));
    builder_app::testing::DoScript(person, Steps("menu options_save_settings\nmenu file_exit\n"),
                                   [](const appframe::ScriptStep&) {}, "MDIFrameWnd");
    RunVoltane(person, run.scratch / "journal.txt");
  }
  bool left_again = false;
  {
    builder_app::testing::Person person;
    person.When("the main window", main_window, [] {}, std::chrono::seconds(10));
    person.When("the toolbar docked at the left edge",
                [&] {
                  QWidget* b = bar();
                  return b != nullptr && !b->isWindow() && b->isVisible() && frame()->ToolbarEdge() == 3 &&
                         !frame()->ToolbarFloating() && b->geometry().left() == 0 && b->height() > b->width() &&
                         workspace()->geometry().left() >= b->geometry().right();
                },
                [&] { left_again = true; }, std::chrono::seconds(10));
    builder_app::testing::DoScript(person, Steps("menu file_exit\n"), [](const appframe::ScriptStep&) {},
                                   "MDIFrameWnd");
    RunVoltane(person, run.scratch / "journal.txt");
  }
  std::cout << "saved " << saved_place.x() << "," << saved_place.y() << " " << saved_place.width() << "x"
            << saved_place.height() << "\n";
  EXPECT_GT(saved_rows.size(), 1u);
  EXPECT_TRUE(docked_back);
  EXPECT_TRUE(left_again);
}

// The floating toolbar stays where it stands on the screen when the frame
// moves, and its place from the frame's client area is where it stands
// then: sized by its left edge, its right side stays; dragged by its
// caption, its outline is drawn at the pointer and it is let go there; Save
// Settings keeps the place where it stands. At the next start the frame's
// window stands where it stood when saved, its frame and all, and the
// floating toolbar where it stood, shown above the frame.
TEST(VoltaneInWindows, TheFloatingToolbarKeepsItsPlaceOnTheScreenWhenTheFrameMoves) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(180))) return;
  platform::forms::qt::EnsureApplication(true);
  EarlierRun run;
  auto bar = [] { return MainWindowPart("toolbar"); };
  auto button = [](int position) { return MainWindowPart("toolbar_button(" + std::to_string(position) + ")"); };
  auto caption = [] { return MainWindowPart("toolbar_caption"); };
  auto workspace = [] { return MainWindowPart("mdi"); };
  auto window = [] { return builder_app::testing::WindowOf("MDIFrameWnd"); };
  auto frame = [] { return dynamic_cast<appframe::FrameWnd*>(builder_app::testing::FormNamed("MDIFrameWnd")); };
  auto shown = [&] {
    QWidget* b = bar();
    return QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
  };
  // The floating window's place from the frame's client area.
  auto placed = [&] { return shown().topLeft() - workspace()->parentWidget()->mapToGlobal(QPoint(0, 0)); };
  auto floating = [&] {
    QWidget* b = bar();
    return b != nullptr && b->isWindow() && b->isVisible() && caption() != nullptr && caption()->isVisible() &&
           frame() != nullptr && frame()->ToolbarFloating();
  };
  auto outline = ToolbarOutline;
  auto main_window = [&] { return bar() != nullptr && button(2) != nullptr && workspace() != nullptr; };
  // The frame's window moved by `by` as the window manager moves it, the
  // floating window left where it stands.
  QRect before;
  QPoint frame_to;
  auto move_frame = [&](builder_app::testing::Person& person, QPoint by, const std::string& then) {
    person.Then("the frame moved by " + std::to_string(by.x()) + "," + std::to_string(by.y()), [&, by] {
      before = shown();
      frame_to = window()->frameGeometry().topLeft() + by;
      window()->move(frame_to);
    });
    person.When("the frame moved, the floating window where it stood " + then, [&] {
      return window()->frameGeometry().topLeft() == frame_to && floating() && shown() == before;
    }, [] {}, std::chrono::seconds(10));
  };
  std::vector<std::string> seen;
  QPoint saved_place, saved_frame;
  QRect dropped_outline;
  QPoint pointer;
  {
    builder_app::testing::Person person;
    person.When("the main window", main_window, [] {}, std::chrono::seconds(10));
    person.Then("the toolbar dragged by its gap into the workspace", [&] {
      const QPoint gap = (button(0)->geometry().center() + button(2)->geometry().center()) / 2;
      builder_app::testing::DragAndDrop(bar(), gap, workspace(), QPoint(workspace()->width() / 4, workspace()->height() / 3));
    });
    person.When("the toolbar floating, painted on the screen",
                [&] { return floating() && PaintedOnScreen(caption(), QPoint(8, caption()->height() / 2)); }, [] {},
                std::chrono::seconds(10));
    move_frame(person, QPoint(60, 40), "(first move)");
    person.Then("its left edge dragged 30 pixels right", [&] {
      builder_app::testing::DragAndDrop(bar(), QPoint(1, before.height() / 2), workspace(),
                                        workspace()->mapFromGlobal(before.topLeft() + QPoint(31, before.height() / 2)));
    });
    person.When("narrower, its right side and top where they were", [&] {
      const QRect now = shown();
      return floating() && ShownWhereItWasPut("toolbar") && now.width() < before.width() &&
             now.right() == before.right() && now.top() == before.top();
    }, [&] { seen.push_back("left edge"); }, std::chrono::seconds(10));
    // The screenshot once the workspace where the window was wider is
    // painted again.
    person.When("the workspace left of the window painted again", [&] {
      auto* area = qobject_cast<QMdiArea*>(workspace());
      QScreen* screen = QGuiApplication::primaryScreen();
      if (area == nullptr || screen == nullptr) return false;
      const QPoint at(shown().left() - 5, shown().bottom() - 3);
      return screen->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0).rgb() ==
             area->background().color().rgb();
    }, [] { SaveScreen("voltane-floating-left-edge-after-frame-moved"); }, std::chrono::seconds(10));
    person.Then("its caption pressed and the pointer moved over the workspace", [&] {
      QWidget* c = caption();
      const QPoint from(8, c->height() / 2);
      pointer = workspace()->mapToGlobal(QPoint(workspace()->width() / 2, workspace()->height() / 2));
      QTest::mousePress(c, Qt::LeftButton, Qt::NoModifier, from);
      for (int i = 1; i <= 4; ++i) QTest::mouseMove(c, from + (c->mapFromGlobal(pointer) - from) * i / 4);
    });
    person.When("the outline of the floating window at the pointer", [&] {
      const QRect r = outline();
      return !r.isEmpty() && ToolbarOutlineWhereDrawn() && r.contains(pointer) && r.left() >= pointer.x() - 10 &&
             r.top() >= pointer.y() - 10;
    }, [&] {
      seen.push_back("outline");
      dropped_outline = outline();
      SaveScreen("voltane-floating-caption-outline-after-frame-moved");
      QWidget* c = caption();
      QTest::mouseRelease(c, Qt::LeftButton, Qt::NoModifier, c->mapFromGlobal(pointer));
    }, std::chrono::seconds(10));
    person.When("the toolbar let go where its outline was, under the pointer", [&] {
      return floating() && outline().isEmpty() && shown() == dropped_outline;
    }, [&] { seen.push_back("let go"); }, std::chrono::seconds(10));
    move_frame(person, QPoint(-30, 50), "(second move)");
    person.Then("the places kept", [&] {
      saved_place = placed();
      saved_frame = window()->frameGeometry().topLeft();
    });
    builder_app::testing::DoScript(person, Steps("menu options_save_settings\nmenu file_exit\n"),
                                   [](const appframe::ScriptStep&) {}, "MDIFrameWnd");
    RunVoltane(person, run.scratch / "journal.txt");
  }
  {
    builder_app::testing::Person person;
    person.When("the main window", main_window, [] {}, std::chrono::seconds(10));
    person.When("the frame's window where it stood when saved",
                [&] { return window()->isVisible() && window()->frameGeometry().topLeft() == saved_frame; },
                [&] { seen.push_back("frame back"); }, std::chrono::seconds(10));
    person.When("the toolbar floating where it stood when saved", [&] { return floating() && placed() == saved_place; },
                [&] { seen.push_back("toolbar back"); }, std::chrono::seconds(10));
    person.When("the floating window shown above the frame",
                [&] { return PaintedOnScreen(caption(), QPoint(8, caption()->height() / 2)); },
                [&] {
                  seen.push_back("above the frame");
                  SaveScreen("voltane-floating-after-frame-moved-and-restart");
                }, std::chrono::seconds(10));
    // A click on the frame, through the window manager, which raises the
    // frame: the floating window stays above it.
    bool real_input = false;
    person.Then("a click on the frame's workspace, beside the floating window", [&] {
      real_input = builder_app::testing::UseRealInput(true);
      builder_app::testing::ClickAt(workspace(), QPoint(6, 6));
    });
    person.When("the floating window still shown above the frame",
                [&] { return !real_input || PaintedOnScreen(caption(), QPoint(8, caption()->height() / 2)); },
                [&] {
                  builder_app::testing::UseRealInput(false);
                  seen.push_back(real_input ? "above the frame after a click" : "no real input");
                  SaveScreen("voltane-floating-after-a-click-on-the-frame");
                }, std::chrono::seconds(10));
    builder_app::testing::DoScript(person, Steps("menu file_exit\n"), [](const appframe::ScriptStep&) {},
                                   "MDIFrameWnd");
    RunVoltane(person, run.scratch / "journal.txt");
  }
  builder_app::testing::UseRealInput(false);
  // Where X is there, the click went through the window manager.
  const bool on_x = QGuiApplication::platformName() == "xcb";
  EXPECT_EQ(seen, (std::vector<std::string>{"left edge", "outline", "let go", "frame back", "toolbar back",
                                            "above the frame",
                                            on_x ? "above the frame after a click" : "no real input"}));
}

// F1 with a menu open: the topic of the item highlighted in it (by the
// pointer or by the arrow keys), and the menu closes; F1 after that is the
// window's own help again.
TEST(VoltaneInWindows, F1InAnOpenMenuShowsTheHighlightedItemsTopic) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(120))) return;
  platform::forms::qt::EnsureApplication(true);
  EarlierRun run;
  builder_app::testing::Person person;
  appframe::qt::testing::Looker looker("voltane-menu-help", platform::forms::qt::LayoutRules{});
  auto look = [&](const appframe::ScriptStep&) { looker.Look("MDIFrameWnd"); };
  auto open_menu = [](const std::string& name) {
    auto* window = qobject_cast<QMainWindow*>(builder_app::testing::WindowOf("MDIFrameWnd"));
    ASSERT_NE(window, nullptr);
    auto* entry = window->findChild<QAction*>(QString::fromStdString("MDIFrameWnd." + name));
    ASSERT_NE(entry, nullptr);
    builder_app::testing::ClickAt(window->menuBar(), window->menuBar()->actionGeometry(entry).center());
  };
  auto open = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
  person.When("the main window", [] { return builder_app::testing::WindowOf("MDIFrameWnd") != nullptr; }, [&] {
    open_menu("view");
  }, std::chrono::seconds(10));
  person.When("the View menu open", [&] { return open() != nullptr; }, [&] {
    QMenu* menu = open();
    auto* item = menu->findChild<QAction*>("MDIFrameWnd.view_status_bar");
    if (item == nullptr)
      for (QAction* a : menu->actions())
        if (a->objectName() == "MDIFrameWnd.view_status_bar") item = a;
    ASSERT_NE(item, nullptr);
    QTest::mouseMove(menu, menu->actionGeometry(item).center());
  }, std::chrono::seconds(10));
  person.When("Status Bar highlighted", [&] {
    return open() != nullptr && open()->activeAction() != nullptr &&
           open()->activeAction()->objectName() == "MDIFrameWnd.view_status_bar";
  }, [&] { QTest::keyClick(open(), Qt::Key_F1); }, std::chrono::seconds(10));
  // The topic comes in a window of its own, which the window manager makes
  // the active one a moment after it is shown, as a person sees it come to
  // the front. The next menu is opened once it has: an activation that
  // arrives while a menu is open is not taken by Qt, and the program would
  // be left with no active window and no keyboard after that menu closed.
  auto topic_in_front = [] {
    QWidget* w = QApplication::activeWindow();
    return w != nullptr && w->objectName() == "help_viewer" && w->isVisible();
  };
  person.When("the View menu closed, the topic in front", [&] { return open() == nullptr && topic_in_front(); },
              [&] { open_menu("help"); }, std::chrono::seconds(10));
  person.When("the Help menu open", [&] { return open() != nullptr; }, [&] { QTest::keyClick(open(), Qt::Key_Down); },
              std::chrono::seconds(10));
  person.When("its first item highlighted", [&] { return open() != nullptr && open()->activeAction() != nullptr; },
              [&] { QTest::keyClick(open(), Qt::Key_F1); }, std::chrono::seconds(10));
  person.When("the Help menu closed", [&] { return open() == nullptr; }, [] {}, std::chrono::seconds(10));
  builder_app::testing::DoScript(person, Steps("key F1\nmenu file_exit\n"), look, "MDIFrameWnd");
  RunVoltane(person, run.scratch / "journal.txt");
  const std::vector<std::string> calls = HelpCalls(run.scratch / "journal.txt");
  ASSERT_EQ(calls.size(), 3u) << ::testing::PrintToString(calls);
  EXPECT_EQ(calls[0], "context " + std::to_string(0x10000 + appframe::ID_VIEW_STATUS_BAR));
  EXPECT_EQ(calls[1], "context " + std::to_string(0x10000 + ID_HELP_CONTENTS));
  // No menu open: the topic of the window in front, the messages window.
  EXPECT_EQ(calls[2], "context " + std::to_string(0x20000 + 130));
  EXPECT_EQ(looker.faults(), std::vector<std::string>{});
}

// The frame's keys in a description window: typing undone by Alt+Backspace
// (and the undo taken back by Ctrl+Z); Shift+F1 then the question-mark
// pointer, and the next press on a toolbar button shows that command's
// topic rather than running it; Escape leaves the mode with nothing shown;
// a press on the workspace in it shows the frame's topic. F1, and a press
// in the mode, in a description, file or messages window show that
// window's topic.
TEST(VoltaneInWindows, UndoKeysAndContextHelpOfTheFrame) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(120))) return;
  platform::forms::qt::EnsureApplication(true);
  EarlierRun run;
  builder_app::testing::Person person;
  appframe::qt::testing::Looker looker("voltane-frame-keys", platform::forms::qt::LayoutRules{});
  auto look = [&](const appframe::ScriptStep&) { looker.Look("MDIFrameWnd"); };
  auto text = [] {
    platform::forms::Form* view = builder_app::testing::FormNamed("CRTFView");
    auto* box = view ? dynamic_cast<platform::forms::TextBox*>(view->Find("text")) : nullptr;
    return box ? box->Text() : std::string("(no description window)");
  };
  std::vector<std::string> texts;
  builder_app::testing::DoScript(person,
                                 Steps("key CTRL+N\nchoose CNewTypeDlg types BVT-Description-File\n"
                                       "click CNewTypeDlg IDOK\ntype abc\n"),
                                 look, "MDIFrameWnd");
  person.When("the text typed", [&] { return text() == "abc"; }, [&] { texts.push_back(text()); },
              std::chrono::seconds(10));
  builder_app::testing::DoScript(person, Steps("key ALT+BACKSPACE\n"), look, "MDIFrameWnd");
  person.When("the typing undone", [&] { return text() != "abc"; }, [&] { texts.push_back(text()); },
              std::chrono::seconds(10));
  builder_app::testing::DoScript(person, Steps("key CTRL+Z\n"), look, "MDIFrameWnd");
  person.When("the undo taken back", [&] { return text() == "abc"; }, [&] { texts.push_back(text()); },
              std::chrono::seconds(10));
  auto button = [](int position) {
    return builder_app::testing::WidgetOf("MDIFrameWnd", "toolbar_button(" + std::to_string(position) + ")");
  };
  bool asked_to_change = false;
  builder_app::testing::DoScript(person, Steps("key SHIFT+F1\n"), look, "MDIFrameWnd");
  person.When("the question-mark pointer", QuestionMarkPointer,
              [&] { builder_app::testing::SaveScreenshot(builder_app::testing::WindowOf("MDIFrameWnd"),
                                                         "voltane-context-help"); },
              std::chrono::seconds(10));
  person.Then("a click on Change Local Directory", [&] { builder_app::testing::ClickAt(button(2), QPoint(12, 12)); });
  person.When("the pointer back", [] { return !QuestionMarkPointer(); },
              [&] { asked_to_change = builder_app::testing::TopModalOrPopup() != nullptr; }, std::chrono::seconds(10));
  builder_app::testing::DoScript(person, Steps("key SHIFT+F1\n"), look, "MDIFrameWnd");
  person.When("the question-mark pointer again", QuestionMarkPointer, [] {}, std::chrono::seconds(10));
  builder_app::testing::DoScript(person, Steps("key ESC\n"), look, "MDIFrameWnd");
  person.When("the pointer back after Escape", [] { return !QuestionMarkPointer(); }, [] {},
              std::chrono::seconds(10));
  builder_app::testing::DoScript(person, Steps("key SHIFT+F1\n"), look, "MDIFrameWnd");
  person.When("the question-mark pointer a third time", QuestionMarkPointer, [] {}, std::chrono::seconds(10));
  person.Then("a click on the workspace", [] {
    QWidget* frame = builder_app::testing::WindowOf("MDIFrameWnd");
    auto* mdi = frame ? frame->findChild<QWidget*>("MDIFrameWnd.mdi") : nullptr;
    ASSERT_NE(mdi, nullptr);
    builder_app::testing::ClickAt(mdi, QPoint(mdi->width() - 20, mdi->height() - 20));
  });
  person.When("the pointer back after the workspace", [] { return !QuestionMarkPointer(); }, [] {},
              std::chrono::seconds(10));
  // F1, then Shift+F1 and a press in the middle of the window in front.
  auto help_of_the_window_in_front = [&](const std::string& which) {
    builder_app::testing::DoScript(person, Steps("key F1\nkey SHIFT+F1\n"), look, "MDIFrameWnd");
    person.When("the question-mark pointer over the " + which, QuestionMarkPointer, [] {},
                std::chrono::seconds(10));
    person.Then("a press in the " + which, [] {
      QWidget* frame = builder_app::testing::WindowOf("MDIFrameWnd");
      auto* mdi = frame ? frame->findChild<QMdiArea*>() : nullptr;
      QMdiSubWindow* front = mdi ? mdi->activeSubWindow() : nullptr;
      ASSERT_NE(front, nullptr);
      ASSERT_NE(front->widget(), nullptr);
      builder_app::testing::ClickAt(front->widget(), front->widget()->rect().center());
    });
    person.When("the pointer back after the " + which, [] { return !QuestionMarkPointer(); }, [] {},
                std::chrono::seconds(10));
  };
  help_of_the_window_in_front("description window");
  platform::forms::Form* before = platform::forms::Screen().ActiveForm();
  auto new_window = [&](const std::string& type, const std::string& which) {
    builder_app::testing::DoScript(person,
                                   Steps("key CTRL+N\nchoose CNewTypeDlg types " + type + "\nclick CNewTypeDlg IDOK\n"),
                                   look, "MDIFrameWnd");
    person.When("a new " + which + " in front", [&] {
      platform::forms::Form* now = platform::forms::Screen().ActiveForm();
      return now != nullptr && now != before;
    }, [&] { before = platform::forms::Screen().ActiveForm(); }, std::chrono::seconds(10));
    help_of_the_window_in_front(which);
  };
  new_window("Review-File", "file window");
  person.Then("a click in the program's messages window", [] {
    QWidget* log = builder_app::testing::WidgetOf("CMessageFrame", "text");
    ASSERT_NE(log, nullptr);
    builder_app::testing::ClickAt(log, log->rect().center());
  });
  person.When("the messages window in front", [] {
    return dynamic_cast<CMessageFrame*>(platform::forms::Screen().ActiveForm()) != nullptr;
  }, [] {}, std::chrono::seconds(10));
  help_of_the_window_in_front("messages window");
  builder_app::testing::DoScript(person, Steps("menu file_exit\nanswer NO\n"), look, "MDIFrameWnd");
  RunVoltane(person, run.scratch / "journal.txt");
  EXPECT_EQ(texts, (std::vector<std::string>{"abc", "", "abc"}));
  EXPECT_FALSE(asked_to_change);
  auto window = [](int resource) { return "context " + std::to_string(0x20000 + resource); };
  EXPECT_EQ(HelpCalls(run.scratch / "journal.txt"),
            (std::vector<std::string>{"context " + std::to_string(0x10000 + ID_CHANGE_LOCAL_DIR), window(128),
                                      window(131), window(131), window(132), window(132), window(130),
                                      window(130)}));
  EXPECT_EQ(looker.faults(), std::vector<std::string>{});
}

// Cut, copy and paste keys of the frame: the selection typed in a
// description window is cut to the desktop's clipboard and pasted into a
// file window; Undo takes the paste back whole; Ctrl+Insert copies and
// Shift+Delete cuts.
TEST(VoltaneInWindows, ClipboardKeysCutCopyAndPasteBetweenTextWindows) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(120))) return;
  platform::forms::qt::EnsureApplication(true);
  EarlierRun run;
  builder_app::testing::Person person;
  appframe::qt::testing::Looker looker("voltane-clipboard-keys", platform::forms::qt::LayoutRules{});
  auto look = [&](const appframe::ScriptStep&) { looker.Look("MDIFrameWnd"); };
  // The text of the description window in front.
  auto text = [] {
    platform::forms::Form* view = platform::forms::Screen().ActiveForm();
    auto* box = view ? dynamic_cast<platform::forms::TextBox*>(view->Find("text")) : nullptr;
    return box ? box->Text() : std::string("(no description window)");
  };
  auto desktop = [] { return QApplication::clipboard()->text().toStdString(); };
  QApplication::clipboard()->clear();
  std::vector<std::string> seen;
  auto step = [&](const std::string& keys, const std::string& what, const std::string& want,
                  const std::string& want_clipboard) {
    builder_app::testing::DoScript(person, Steps(keys), look, "MDIFrameWnd");
    person.When(what, [&, want, want_clipboard] { return text() == want && desktop() == want_clipboard; },
                [&] { seen.push_back(text() + "|" + desktop()); }, std::chrono::seconds(10));
  };
  const std::string open = "key CTRL+N\nchoose CNewTypeDlg types BVT-Description-File\nclick CNewTypeDlg IDOK\n";
  step(open + "type abc def\n", "the first text typed", "abc def", "");
  step("key SHIFT+HOME\nkey CTRL+X\n", "the selection cut", "", "abc def");
  step("key CTRL+N\nchoose CNewTypeDlg types Review-File\nclick CNewTypeDlg IDOK\n", "a file window", "", "abc def");
  step("key CTRL+V\n", "the cut text pasted", "abc def", "abc def");
  person.Then("the pasted text seen", [] {
    builder_app::testing::SaveScreenshot(builder_app::testing::WindowOf("MDIFrameWnd"), "voltane-pasted");
  });
  step("key CTRL+V\n", "pasted at the caret", "abc defabc def", "abc def");
  step("key CTRL+Z\n", "the paste undone", "abc def", "abc def");
  step("key SHIFT+INSERT\n", "pasted again", "abc defabc def", "abc def");
  step("key SHIFT+HOME\nkey CTRL+INSERT\n", "the whole line copied", "abc defabc def", "abc defabc def");
  step("key SHIFT+DELETE\n", "the line cut", "", "abc defabc def");
  builder_app::testing::DoScript(person, Steps("menu file_exit\nanswer NO\nanswer NO\n"), look,
                                 "MDIFrameWnd");
  RunVoltane(person, run.scratch / "journal.txt");
  EXPECT_EQ(seen, (std::vector<std::string>{"abc def|", "|abc def", "|abc def", "abc def|abc def",
                                            "abc defabc def|abc def", "abc def|abc def", "abc defabc def|abc def",
                                            "abc defabc def|abc defabc def", "|abc defabc def"}));
  EXPECT_EQ(looker.faults(), std::vector<std::string>{});
}

// The X window of a shown form's top-level window; 0 when none.
unsigned long XWindowOf(const std::string& form) {
  QWidget* w = builder_app::testing::WindowOf(form);
  return w ? static_cast<unsigned long>(w->winId()) : 0;
}

// The Build Options sheet's caption help button: its window asks the window
// manager for one; the manager's message for a press on it gives the
// question-mark pointer, and a click on a control then shows that control's
// topic (and does not check it); a control outside the sheet's table shows
// none.
TEST(VoltaneInWindows, TheBuildOptionsSheetsCaptionHelpButtonShowsTheTopicOfTheControlClickedNext) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(120))) return;
  platform::forms::qt::EnsureApplication(true);
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X display";
  EarlierRun run;
  builder_app::testing::Person person;
  appframe::qt::testing::Looker looker("voltane-sheet-help", platform::forms::qt::LayoutRules{});
  auto look = [&](const appframe::ScriptStep&) { looker.Look("MDIFrameWnd"); };
  std::string protocols;
  bool macro_checked = false, macro_checked_after = true;
  auto macro = [] {
    auto* sheet = dynamic_cast<CBuildOptionsSheet*>(builder_app::testing::FormNamed("CBuildOptionsSheet"));
    return sheet != nullptr && sheet->input_macro.Value() == 1;
  };
  builder_app::testing::DoScript(person, Steps("menu options_build_options\n"), look, "MDIFrameWnd");
  person.When("the sheet shown", [] { return XWindowOf("CBuildOptionsSheet") != 0; }, [&] {
    const std::string command = "xprop -id " + std::to_string(XWindowOf("CBuildOptionsSheet")) + " WM_PROTOCOLS";
    if (FILE* p = popen(command.c_str(), "r")) {
      char buffer[512];
      while (std::fgets(buffer, sizeof buffer, p) != nullptr) protocols += buffer;
      pclose(p);
    }
    macro_checked = macro();
    ASSERT_TRUE(testing::SendContextHelpMessage(XWindowOf("CBuildOptionsSheet")));
  }, std::chrono::seconds(10));
  person.When("the question-mark pointer", QuestionMarkPointer, [&] {
    builder_app::testing::SaveScreenshot(builder_app::testing::WindowOf("CBuildOptionsSheet"), "voltane-sheet-help");
    QWidget* box = builder_app::testing::WidgetOf("CBuildOptionsSheet", "input_macro");
    ASSERT_NE(box, nullptr);
    builder_app::testing::ClickAt(box, QPoint(8, box->height() / 2));
  }, std::chrono::seconds(10));
  person.When("the pointer back", [] { return !QuestionMarkPointer(); }, [&] {
    macro_checked_after = macro();
    ASSERT_TRUE(testing::SendContextHelpMessage(XWindowOf("CBuildOptionsSheet")));
  }, std::chrono::seconds(10));
  person.When("the question-mark pointer again", QuestionMarkPointer, [&] {
    QWidget* label = builder_app::testing::WidgetOf("CBuildOptionsSheet", "krl_class_label");
    ASSERT_NE(label, nullptr);
    builder_app::testing::ClickAt(label, label->rect().center());
  }, std::chrono::seconds(10));
  person.When("the pointer back again", [] { return !QuestionMarkPointer(); }, [] {}, std::chrono::seconds(10));
  builder_app::testing::DoScript(person, Steps("click CBuildOptionsSheet IDCANCEL\nmenu file_exit\n"), look,
                                 "MDIFrameWnd");
  RunVoltane(person, run.scratch / "journal.txt");
  EXPECT_NE(protocols.find("_NET_WM_CONTEXT_HELP"), std::string::npos) << protocols;
  EXPECT_EQ(macro_checked_after, macro_checked);
  EXPECT_EQ(HelpCalls(run.scratch / "journal.txt"),
            std::vector<std::string>{"wm_help " + std::to_string(HelpContext(193, 1172))});
  EXPECT_EQ(looker.faults(), std::vector<std::string>{});
}

// What the window manager offers for the shown form's top-level window
// (its _NET_WM_ALLOWED_ACTIONS, as xprop prints it); empty before it has
// managed the window.
std::string AllowedActions(const std::string& form) {
  const unsigned long window = XWindowOf(form);
  if (window == 0) return "";
  std::string out;
  const std::string command = "xprop -id " + std::to_string(window) + " _NET_WM_ALLOWED_ACTIONS";
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
    pclose(p);
  }
  return out.find("_NET_WM_ACTION_CLOSE") == std::string::npos ? "" : out;
}

// The Build Options sheet, a fixed dialog, is offered by the window manager
// neither a maximise box nor dragging to another size, while the sizeable
// main frame keeps both.
TEST(VoltaneInWindows, TheWindowManagerOffersAFixedDialogNoMaximiseAndTheMainFrameOne) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(120))) return;
  platform::forms::qt::EnsureApplication(true);
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X display";
  if (std::system("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'") != 0)
    GTEST_SKIP() << "no window manager";
  EarlierRun run;
  builder_app::testing::Person person;
  appframe::qt::testing::Looker looker("voltane-sheet-title-bar", platform::forms::qt::LayoutRules{});
  auto look = [&](const appframe::ScriptStep&) { looker.Look("MDIFrameWnd"); };
  std::string frame_actions, sheet_actions;
  person.When("the frame managed", [] { return !AllowedActions("MDIFrameWnd").empty(); },
              [&] { frame_actions = AllowedActions("MDIFrameWnd"); }, std::chrono::seconds(30));
  builder_app::testing::DoScript(person, Steps("menu options_build_options\n"), look, "MDIFrameWnd");
  person.When("the sheet managed", [] { return !AllowedActions("CBuildOptionsSheet").empty(); }, [&] {
    sheet_actions = AllowedActions("CBuildOptionsSheet");
    SaveScreen("voltane-sheet-title-bar");
  }, std::chrono::seconds(30));
  builder_app::testing::DoScript(person, Steps("click CBuildOptionsSheet IDCANCEL\nmenu file_exit\n"), look,
                                 "MDIFrameWnd");
  RunVoltane(person, run.scratch / "journal.txt");
  for (const char* action : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"}) {
    EXPECT_NE(frame_actions.find(action), std::string::npos) << action << " in " << frame_actions;
    EXPECT_EQ(sheet_actions.find(action), std::string::npos) << action << " in " << sheet_actions;
  }
  EXPECT_NE(sheet_actions.find("_NET_WM_ACTION_CLOSE"), std::string::npos) << sheet_actions;
  EXPECT_EQ(looker.faults(), std::vector<std::string>{});
}

// Shift+F10 and the menu key on the Build Options sheet ask for the
// context menu of the control with the focus: its topic from the table, as
// a right-click on it gives; none for the page tabs, which are not in it.
TEST(VoltaneInWindows, ShiftF10AndTheMenuKeyOnTheSheetShowTheFocusedControlsContextHelp) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(120))) return;
  platform::forms::qt::EnsureApplication(true);
  EarlierRun run;
  builder_app::testing::Person person;
  appframe::qt::testing::Looker looker("voltane-sheet-keys", platform::forms::qt::LayoutRules{});
  auto look = [&](const appframe::ScriptStep&) { looker.Look("MDIFrameWnd"); };
  auto sheet = [] { return dynamic_cast<CBuildOptionsSheet*>(builder_app::testing::FormNamed("CBuildOptionsSheet")); };
  auto focused = [&] {
    CBuildOptionsSheet* s = sheet();
    return s != nullptr ? s->ActiveControl() : nullptr;
  };
  // The help asked for so far (the journal file is written at the end).
  auto asked = [] { return platform::forms::GetJournal().Texts(platform::forms::JournalKind::Help).size(); };
  // A key pressed on the widget of the control with the focus (the help
  // viewer each help opens may have taken the keyboard of the display).
  auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* w = builder_app::testing::WidgetOf("CBuildOptionsSheet", focused()->DisplayName());
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, key, modifiers);
  };
  std::vector<std::string> wanted, focus;
  const platform::forms::Control* last = nullptr;
  // The focused control's name, and the help its context menu asks for.
  auto note = [&] {
    last = focused();
    focus.push_back(last->DisplayName());
    if (const unsigned help = sheet()->ControlHelp(last)) wanted.push_back("contextmenu " + std::to_string(help));
  };
  builder_app::testing::DoScript(person, Steps("menu options_build_options\n"), look, "MDIFrameWnd");
  person.When("the sheet shown", [&] {
    return XWindowOf("CBuildOptionsSheet") != 0 && focused() != nullptr && builder_app::testing::Keyboard() != nullptr;
  }, [&] {
    note();
    press(Qt::Key_F10, Qt::ShiftModifier);
  }, std::chrono::seconds(10));
  // The help of each press, when it has one, before the next key.
  auto next = [&](const std::string& what, std::function<void()> then) {
    person.When("the help of the " + what + " asked for", [&] { return asked() == wanted.size(); }, [&] {
      press(Qt::Key_Tab, Qt::NoModifier);
    }, std::chrono::seconds(10));
    person.When("the focus on the next control of the table", [&] {
      return focused() != nullptr && focused() != last && sheet()->ControlHelp(focused()) != 0;
    }, [&, then] {
      note();
      then();
    }, std::chrono::seconds(10));
  };
  next("first control", [&] { press(Qt::Key_F10, Qt::ShiftModifier); });
  next("second control", [&] { press(Qt::Key_Menu, Qt::NoModifier); });
  person.When("the help of the third control asked for", [&] { return asked() == wanted.size(); }, [] {},
              std::chrono::seconds(10));
  builder_app::testing::DoScript(person, Steps("click CBuildOptionsSheet IDCANCEL\nmenu file_exit\n"), look,
                                 "MDIFrameWnd");
  RunVoltane(person, run.scratch / "journal.txt");
  ASSERT_EQ(focus.size(), 3u);
  EXPECT_EQ(focus[0], "pages");
  EXPECT_EQ(wanted.size(), 2u);
  EXPECT_EQ(HelpCalls(run.scratch / "journal.txt"), wanted);
  EXPECT_EQ(looker.faults(), std::vector<std::string>{});
}

// A known session made, looked at for a change and marked as the startup
// connection, and a password set; then the program started again: the
// password it asks for first, the remote password of the startup session,
// and what only keys reach (the undocumented options, New, print preview
// and print setup), a local file named in the file dialog and a
// description file chosen from the server's.
TEST(VoltaneInWindows, KnownSessionsPasswordsAndTheNextStartByMouseAndKeys) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(300))) return;
  platform::forms::qt::EnsureApplication(true);
  EarlierRun run;
  const fs::path notes = run.work / "notes.txt";
  ASSERT_TRUE(platform::WriteFileAtomically(notes, "first line\r\nsecond line\r\n"));
  if (!builder_app::testing::UseRealInput(true))
    std::cout << "the mouse and the keys straight to Qt: no X display or no xdotool\n";
  appframe::qt::testing::Looker looker("voltane-start", platform::forms::qt::LayoutRules{});
  auto walk = [&looker](builder_app::testing::Person& person, const std::string& script) {
    builder_app::testing::DoScript(
        person, Steps(script), [&](const appframe::ScriptStep& s) { looker.Look(s.at.form.empty() ? "MDIFrameWnd" : s.at.form); },
        "MDIFrameWnd");
  };
  {
    builder_app::testing::Person person;
    walk(person,
         "menu options_known_sessions\n"
         "click CKnownSessionsDlg new_alias\n"
         "fill CNewSessionAliasDlg node 127.0.0.1\n"
         "fill CNewSessionAliasDlg user smith\n"
         "fill CNewSessionAliasDlg alias_name MAIN\n"
         "click CNewSessionAliasDlg IDOK\n"
         "click CKnownSessionsDlg new_alias\n"
         "fill CNewSessionAliasDlg node 127.0.0.2\n"
         "fill CNewSessionAliasDlg user jones\n"
         "fill CNewSessionAliasDlg alias_name TEMP\n"
         "click CNewSessionAliasDlg IDOK\n");
    // The new alias, the last, selected; the list has the keyboard.
    person.When("the new alias selected in the list with the focus",
                [] {
                  auto* l = qobject_cast<QListWidget*>(builder_app::testing::WidgetOf("CKnownSessionsDlg", "list"));
                  return l && l->count() == 2 && l->item(1)->isSelected() && QApplication::focusWidget() == l;
                },
                [] {});
    walk(person,
         // Renamed in its item: the name typed over the old one, in an
         // editor over the item.
         "click CKnownSessionsDlg rename\n"
         "type SPARE\n");
    person.When("the new name in the editor over its item",
                [] {
                  auto* l = qobject_cast<QListWidget*>(builder_app::testing::WidgetOf("CKnownSessionsDlg", "list"));
                  auto* editor = l ? l->viewport()->findChild<QLineEdit*>("label_edit") : nullptr;
                  return editor && editor->isVisible() && editor->text() == "SPARE";
                },
                [&] {
                  auto* l = qobject_cast<QListWidget*>(builder_app::testing::WidgetOf("CKnownSessionsDlg", "list"));
                  auto* editor = l->viewport()->findChild<QLineEdit*>("label_edit");
                  if (l->count() != 2 || !l->visualItemRect(l->item(1)).intersects(editor->geometry()))
                    person.Fail("the editor is not over the new alias's item");
                  looker.Look("CKnownSessionsDlg", "rename");
                });
    // The arrow keys choose in the list: Up from the renamed alias to MAIN,
    // shown selected, the buttons for it enabled.
    walk(person,
         "key ENTER\n"
         "key UP\n");
    person.When("MAIN selected by the Up key",
                [] {
                  auto* l = qobject_cast<QListWidget*>(builder_app::testing::WidgetOf("CKnownSessionsDlg", "list"));
                  return l && l->currentRow() == 0 && l->item(0)->isSelected();
                },
                [&] {
                  QWidget* change = builder_app::testing::WidgetOf("CKnownSessionsDlg", "change");
                  if (!change || !change->isEnabled()) person.Fail("Change is not enabled for the alias the key chose");
                });
    // Enter in the list changes the alias selected.
    walk(person,
         "key ENTER\n"
         "click CChangeSessionAliasDlg IDCANCEL\n"
         "choose CKnownSessionsDlg list MAIN\n"
         "click CKnownSessionsDlg change\n"
         "click CChangeSessionAliasDlg IDCANCEL\n"
         "click CKnownSessionsDlg mark_startup\n");
    // Each alias with its picture, the startup alias with its own.
    person.When("the aliases with their pictures",
                [] {
                  auto* l = qobject_cast<QListWidget*>(builder_app::testing::WidgetOf("CKnownSessionsDlg", "list"));
                  return l && l->count() == 2 && l->item(0)->text() == "MAIN" && l->item(1)->text() == "SPARE";
                },
                [&] {
                  auto* l = qobject_cast<QListWidget*>(builder_app::testing::WidgetOf("CKnownSessionsDlg", "list"));
                  auto image = [](QListWidgetItem* i) { return i->icon().pixmap(QSize(16, 16)).toImage(); };
                  if (l->item(0)->icon().isNull() || l->item(1)->icon().isNull())
                    return person.Fail("an alias without its picture");
                  if (image(l->item(0)) == image(l->item(1))) person.Fail("the startup alias has an alias's picture");
                  for (const std::string& fault : KnownSessionsLayoutFaults()) person.Fail("Known Sessions: " + fault);
                  looker.Look("CKnownSessionsDlg", "startup");
                });
    // A click in the list's empty area below the aliases unselects the
    // alias; the buttons for it are disabled.
    person.Then("a click below the aliases", [] {
      auto* l = qobject_cast<QListWidget*>(builder_app::testing::WidgetOf("CKnownSessionsDlg", "list"));
      const QRect last = l->visualItemRect(l->item(l->count() - 1));
      QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(last.center().x(), last.bottom() + 40));
    });
    person.When("no alias selected",
                [] {
                  auto* l = qobject_cast<QListWidget*>(builder_app::testing::WidgetOf("CKnownSessionsDlg", "list"));
                  return l && l->selectedItems().isEmpty();
                },
                [&] {
                  for (const char* b : {"rename", "change", "delete_alias", "mark_startup"}) {
                    QWidget* w = builder_app::testing::WidgetOf("CKnownSessionsDlg", b);
                    if (!w || w->isEnabled()) person.Fail(std::string(b) + " is enabled with no alias selected");
                  }
                });
    walk(person,
         "click CKnownSessionsDlg IDOK\n"
         "menu options_set_password\n"
         "fill CBuildSetPasswordDlg new_password pw1\n"
         "fill CBuildSetPasswordDlg confirmation pw1\n"
         "click CBuildSetPasswordDlg IDOK\n"
         "menu file_exit\n");
    RunVoltane(person, run.scratch / "journal1.txt");
  }
  namespace reg = platform::registry;
  const std::string key = std::string(kSettingsRoot) + "\\Settings";
  EXPECT_EQ(reg::ReadString(reg::HKEY_CURRENT_USER, key, "StartupAlias").value_or(""), "MAIN");
  const std::string aliases = platform::ReadFileBytes(run.work / "bvt_aliases.cfg").value_or("");
  EXPECT_NE(aliases.find("\nSPARE\n127.0.0.2\njones\n"), std::string::npos) << aliases;
  const std::string security = reg::ReadString(reg::HKEY_CURRENT_USER, key, "Security").value_or("");
  EXPECT_EQ(security.substr(0, 1), "T");
  EXPECT_EQ(security.find("pw1"), std::string::npos);

  ServedSession session;
  {
    builder_app::testing::Person person;
    walk(person,
         "fill CStartupPasswordDlg password pw1\n"
         "click CStartupPasswordDlg IDOK\n"
         "fill CEnterAliasPasswordDlg password secret\n"
         "click CEnterAliasPasswordDlg IDOK\n");
    person.When("the startup session connected",
                [] { return OutputShown().find("%BVTClient-S-CONNECT, Connected to 127.0.0.1") != std::string::npos; },
                [] {});
    walk(person,
         "click CMessageFrame text\n"
         "key CTRL+SHIFT+ALT+6\n"
         "click CUndocumentedOptionsDlg IDCANCEL\n"
         "key CTRL+N\n"
         "click CNewTypeDlg IDCANCEL\n"
         "menu view_local_file\n");
    // Local File's open dialog shows its read-only box, checked.
    person.When("the open dialog with its read-only box",
                [] {
                  auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                  return d && d->isVisible() && d->windowHandle() && d->windowHandle()->isExposed();
                },
                [&person] {
                  auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                  auto* box = d ? d->findChild<QCheckBox*>("read_only") : nullptr;
                  if (!box || !box->isVisible()) return person.Fail("the open dialog shows no read-only box");
                  if (box->text() != "Open as &read-only") person.Fail("the read-only box reads " + box->text().toStdString());
                  if (!box->isChecked()) person.Fail("the read-only box is not checked");
                });
    walk(person,
         "file " + notes.string() + "\n"
         "click CFileView text\n"
         "key CTRL+SHIFT+P\n");
    // The preview shows the page's lines at once, not one at a time.
    person.When("the page in the preview", [] { return appframe::qt::testing::ShownWhole("CPrintPreviewDlg"); },
                [&person] {
                  auto* page = qobject_cast<QPlainTextEdit*>(builder_app::testing::WidgetOf("CPrintPreviewDlg", "page"));
                  if (!page) return person.Fail("no page in the preview");
                  const int lines = page->viewport()->height() / page->fontMetrics().lineSpacing();
                  if (lines < 2) person.Fail("the preview shows " + std::to_string(lines) + " line(s) of its page's 2");
                });
    walk(person,
         "click CPrintPreviewDlg IDCANCEL\n"
         "key CTRL+SHIFT+ALT+P\n"
         "click CPrintSetupDlg IDCANCEL\n"
         "menu file_open_description\n"
         "choose CSelectFileDlg files descrip.bvt\n"
         "click CSelectFileDlg IDOK\n"
         "click CRTFView text\n");
    // The description file in a fixed-pitch face with its tab stops, its
    // comment dark green and its keyword blue; the other windows in the
    // frame's fixed-pitch font.
    person.When("the description file shown", [] { return appframe::qt::testing::ShownWhole("CRTFView"); },
                [&person] {
                  auto* e = qobject_cast<QPlainTextEdit*>(builder_app::testing::WidgetOf("CRTFView", "text"));
                  if (!e) return person.Fail("no text in the description window");
                  const QFontMetrics m(e->font());
                  if (m.horizontalAdvance("i") != m.horizontalAdvance("W")) person.Fail("not a fixed-pitch face");
                  if (e->tabStopDistance() != 955 / 15.0) person.Fail("tab stops not every 955 twips");
                  auto colour = [e](int at) {
                    QTextCursor c(e->document());
                    c.setPosition(at);
                    c.setPosition(at + 1, QTextCursor::KeepAnchor);
                    return c.charFormat().foreground().color();
                  };
                  // "! the rules\nALL depends_on A.OBJ": the comment, then
                  // "depends_on" from position 16.
                  if (colour(0) != QColor(0, 128, 0) || colour(10) != QColor(0, 128, 0))
                    person.Fail("the comment is not dark green");
                  if (colour(16) != QColor(0, 0, 255) || colour(25) != QColor(0, 0, 255))
                    person.Fail("depends_on is not blue");
                  if (colour(12) == QColor(0, 0, 255) || colour(26) == QColor(0, 0, 255))
                    person.Fail("more than the keyword is blue");
                  // The messages and the local file in the frame's
                  // fixed-pitch font, tab stops every 32 dialog units.
                  for (const char* window : {"CMessageFrame", "CFileView"}) {
                    auto* t = qobject_cast<QPlainTextEdit*>(builder_app::testing::WidgetOf(window, "text"));
                    if (!t) return person.Fail(std::string("no text in ") + window);
                    const QFontMetrics f(t->font());
                    if (f.horizontalAdvance("i") != f.horizontalAdvance("W"))
                      person.Fail(std::string(window) + ": not a fixed-pitch face");
                    if (t->tabStopDistance() != 48) person.Fail(std::string(window) + ": tab stops not every 48 pixels");
                  }
                });
    walk(person, "menu file_exit\n");
    RunVoltane(person, run.scratch / "journal2.txt");
  }
  session.server.Join();
  builder_app::testing::UseRealInput(false);
  EXPECT_EQ(looker.faults(), std::vector<std::string>{});
  looker.ExpectSeen({"CKnownSessionsDlg", "CKnownSessionsDlg-rename", "CKnownSessionsDlg-startup", "CNewSessionAliasDlg", "CChangeSessionAliasDlg", "CBuildSetPasswordDlg",
                     "CStartupPasswordDlg", "CEnterAliasPasswordDlg", "CUndocumentedOptionsDlg", "CNewTypeDlg",
                     "CFileView", "CPrintPreviewDlg", "CPrintSetupDlg", "CSelectFileDlg", "CRTFView"});
  // The fields are labelled in the windows' own words (as read: the access
  // keys' marks are not drawn); a change of a session alias shows its name
  // in the caption only.
  const std::pair<const char*, const char*> kLabels[] = {
      {"CStartupPasswordDlg.label_password", "Please enter your password for the BVT Client:"},
      {"CEnterAliasPasswordDlg.prompt", "Please enter your password for 127.0.0.1::smith"},
      {"CBuildSetPasswordDlg.label_new_password", "New Password:"},
      {"CBuildSetPasswordDlg.label_confirmation", "Confirmation:"},
      {"CNewSessionAliasDlg.label_alias_name", "Alias Name:"},
      {"CChangeSessionAliasDlg.label_library", "KRL Library:"},
      {"CChangeSessionAliasDlg.label_description", "Description File:"},
      {"CChangeSessionAliasDlg.label_alias_name", "<not seen>"}};
  for (auto [label, text] : kLabels) {
    auto it = looker.labels().find(label);
    EXPECT_EQ(it == looker.labels().end() ? "<not seen>" : it->second, text) << label;
  }
  // The description file came from the server.
  EXPECT_NE(std::find(session.asked.begin(), session.asked.end(), 404), session.asked.end());
  const std::string journal = platform::ReadFileBytes(run.scratch / "journal2.txt").value_or("");
  EXPECT_NE(journal.find("bvt window: notes.txt"), std::string::npos) << journal;
  EXPECT_NE(journal.find("bvt preview: Page 1 of 1"), std::string::npos) << journal;
  for (const auto& e : fs::directory_iterator(run.scratch / "tmp")) ADD_FAILURE() << "left behind: " << e.path();
}

}  // namespace
}  // namespace voltane
