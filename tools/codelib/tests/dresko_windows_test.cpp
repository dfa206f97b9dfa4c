// dresko --gui at work: the program's own start-up in real windows (the Qt
// view of the form run time), walked by a person with the mouse and the
// keyboard against the fake KRL server of the protocol tests: the splash,
// Set Library with the remote password, View Element, a fetch, a fetch of
// an element whose name is no local file name (the prompt for the name),
// the view's line dragged onto the toolbar's Reserve button (the comment
// it asks for, sent with the reservation), a new library alias, the KRL Messages window, every other dialog of the
// menus, About and Exit. Each window is looked at as it is acted
// on (a screenshot in the build tree, and what a person could not read or
// reach in it); then the fetched file and the messages are checked. On a
// display of its own under Xvfb where it is installed, else offscreen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QStyle>
#include <QWindow>

#include <iostream>
#include <map>
#include <sstream>

#include "design/builder/app/tests/person.h"
#include "platform/appframe/qt/tests/on_display.h"
#include "platform/appframe/qt/windows.h"
#include "platform/appframe/script.h"
#include "platform/base/text.h"
#include "platform/forms/qt/layout_check.h"
#include "platform/forms/qt/own_bars.h"
#include "platform/forms/qt/pictures.h"
#include "platform/forms/qt/renderer.h"
#include "platform/forms/runtime.h"
#include "platform/testing/testing.h"
#include "tools/codelib/mainframe.h"
#include "tools/codelib/program.h"
#include "tools/codelib/splash.h"
#include "tools/codelib/view.h"
#include "tools/codelib/protocol/tests/krl_fake.h"

namespace codelib {
namespace {

namespace fs = std::filesystem;

// The fake servers wait for the client as long as a person's steps in its
// windows may take on a busy machine.
[[maybe_unused]] const bool kClientWaitsForAPerson = (nettest::SetClientWait(std::chrono::seconds(120)), true);
using nettest::FakeKrlServer;
using nettest::KrlPacket;
using nettest::MessageData;
using nettest::TextItemBytes;

const std::string kEnd(1, '\0');
// The lines' marks as the view draws them.
const QSize kMarkSize(10, 10);

// The folder a test runs the program in, as the current directory.
class InFolder {
 public:
  explicit InFolder(const fs::path& dir) : before_(fs::current_path()) { fs::current_path(dir); }
  ~InFolder() { fs::current_path(before_); }

 private:
  fs::path before_;
};

// The toolbar's neighbouring buttons share their 2-pixel edges, as the
// drop bands of the view's lines have them.
void ToolbarButtonsShareTheirEdges(platform::forms::qt::LayoutRules& rules) {
  for (auto [a, b] : {std::pair{4, 5}, {5, 6}, {6, 7}, {9, 10}, {12, 13}})
    rules.stacked.push_back({"PCKRLMDIFrame", "toolbar_button(" + std::to_string(a) + ")",
                             "toolbar_button(" + std::to_string(b) + ")",
                             "neighbouring toolbar buttons share their edges"});
}

// The fake server's start of a session and its answer to the Set Library
// of LIB1.
void StartAndSetLibrary(FakeKrlServer& s) {
  ASSERT_TRUE(s.StartStandard());
  EXPECT_EQ(s.rexec_fields.at(0), "SMITH");
  KrlPacket p;
  ASSERT_TRUE(s.ReadRequest(&p));  // 11: set library
  EXPECT_EQ(p.type, 11);
  s.SendPacket(101, 1, MessageData("%KRL-S-LIBSET, KRL library LIB1 set"));
  s.SendPacket(0, 1, kEnd);
}

// The fake server's start of a session, its Set Library of LIB1, its
// answer to View Element (the elements of these names and remarks), and to
// the listing of the generations of the element `expanded` (none).
void SetLibraryListAndExpand(FakeKrlServer& s, const std::vector<std::pair<std::string, std::string>>& elements,
                             const std::string& expanded, const std::vector<std::string>& generations = {}) {
  StartAndSetLibrary(s);
  if (::testing::Test::HasFatalFailure()) return;
  KrlPacket p;
  ASSERT_TRUE(s.ReadRequest(&p));  // 12: view element
  EXPECT_EQ(p.type, 12);
  for (const auto& [name, remark] : elements)
    s.SendPacket(104, 1, TextItemBytes(0x1005, name) + TextItemBytes(0x1007, remark) + kEnd);
  s.SendPacket(0, 1, kEnd);
  ASSERT_TRUE(s.ReadRequest(&p));
  EXPECT_EQ(p.type, 49);
  EXPECT_NE(p.data.find(TextItemBytes(0x1005, expanded)), std::string::npos);
  // Its generations, of 2 January 1998.
  for (const std::string& g : generations)
    s.SendPacket(104, 1, TextItemBytes(0x1005, expanded) + TextItemBytes(0x100A, g) +
                             nettest::ItemBytes(0x2010, std::string("\x01\x02\x62\x0a\x00\x00", 6)) +
                             TextItemBytes(0x100D, "JONES") + TextItemBytes(0x1007, "gen " + g) + kEnd);
  s.SendPacket(0, 1, kEnd);
}

// The folder the program starts in, at its first run, with a Windows folder
// of its own and no build client to start.
struct FirstRunFolder {
  FirstRunFolder() {
    std::ofstream(work.path() / "1st.run") << "";
    fs::create_directories(work / "windows");
  }
  platform::testing::TempDir work;
  platform::testing::ScopedEnv windir{"WINDIR", (work / "windows").string()};
  platform::testing::ScopedEnv voltane{"PRAVIK_PROGRAM_VOLTANE_EXE", std::nullopt};
};

// A modal dialog waits for the person without spending a processor: the
// program as a person starts it, its About box open.
TEST(DreskoInWindows, AnOpenModalDialogSpendsNoProcessorWhileItWaits) {
  FirstRunFolder folder;
  std::string why;
  const std::optional<double> share = appframe::qt::testing::ProcessorShareWithDialogOpen(
      {DRESKO_PATH, "--gui"}, folder.work.path(), {{"WINDIR", (folder.work / "windows").string()}}, "^KRL Client 32",
      {"alt+h", "a"}, "^About KRL Client$", why);
  if (!share) GTEST_SKIP() << why;
  std::cout << "dresko with About open: " << *share << " of a processor\n";
  EXPECT_LT(*share, 0.2);
}

// The person acts at the point of a widget that `find` gives, once it gives
// one.
void WhenFound(builder_app::testing::Person& person, std::string label,
               std::function<bool(QWidget*&, QPoint&)> find, std::function<void(QWidget*, QPoint)> act,
               std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  person.When(std::move(label), [find] {
    QWidget* w = nullptr;
    QPoint at;
    return find(w, at);
  }, [find, act] {
    QWidget* w = nullptr;
    QPoint at;
    if (find(w, at)) act(w, at);
  }, limit);
}

TEST(DreskoInWindows, SetLibraryViewFetchAndTheMessagesByMouseAndKeyboard) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(300))) return;
  platform::forms::qt::EnsureApplication(true);
  FirstRunFolder folder;
  const platform::testing::TempDir& work = folder.work;

  FakeKrlServer server;
  server.Run([](FakeKrlServer& s) {
    // The person presses the line's mark: its generations are asked for.
    SetLibraryListAndExpand(s, {{"A.C", "main program"}}, "A.C");
    if (::testing::Test::HasFatalFailure()) return;
    KrlPacket p;
    // A fetch (13) or reserve (14): the element expression (31), the
    // request with its comment, the text.
    auto fetch = [&s, &p](int code, const std::string& name, const std::string& text, const std::string& comment) {
      ASSERT_TRUE(s.ReadRequest(&p));
      EXPECT_EQ(p.type, 31);
      s.SendPacket(102, 1, nettest::ElementRecord(name, 0));
      s.SendPacket(0, 1, kEnd);
      ASSERT_TRUE(s.ReadRequest(&p));
      EXPECT_EQ(p.type, code);
      if (!comment.empty()) {
        EXPECT_NE(p.data.find(TextItemBytes(0x1007, comment)), std::string::npos) << "no comment " << comment;
      }
      s.SendPacket(2, 1, kEnd);
      ASSERT_TRUE(s.ReadRequest(&p));
      s.SendPacket(103, 2, text);
      s.SendPacket(101, 1, MessageData("%KRL-S-" + std::string(code == 14 ? "RESERVED, " : "FETCHED, ") + name +
                                       (code == 14 ? " reserved" : " fetched")));
      s.SendPacket(0, 1, kEnd);
    };
    fetch(13, "A.C", "int main;\r\n", "");
    // An element whose name is no local file name: the person names it.
    fetch(13, "SUB/../X.C", "x\r\n", "");
    // A.C dragged from the view onto the Reserve button, with a comment.
    fetch(14, "A.C", "int main(void);\r\n", "why");
  });
  platform::testing::ScopedEnv port("PRAVIK_KRL_REXEC_PORT", std::to_string(server.rexec_port()));

  std::istringstream script(
      "wait 2000\n"
      "menu file_set_library\n"
      "click CSetLibraryDlg tcpip\n"
      "click CSetLibraryDlg node\n"
      "type 127.0.0.1\n"
      "click CSetLibraryDlg user\n"
      "type smith\n"
      "click CSetLibraryDlg library\n"
      "type LIB1\n"
      "click CSetLibraryDlg IDOK\n"
      "type secret\n"
      "click CRemotePasswordDlg IDOK\n"
      "menu view_element\n"
      "key F1\n"
      "click CViewElementDlg IDOK\n"
      "choose CViewWnd lines A.C     \"main program\"\n");
  // Then the person presses the line's mark, before its text (which also
  // clears the selection, the line being selected), and selects the line
  // again.
  std::istringstream script_after_mark(
      "choose CViewWnd lines A.C     \"main program\"\n"
      "menu commands_fetch\n"
      "click CFetchDlg IDOK\n"
      "menu commands_fetch\n"
      "type SUB/../X.C\n"
      "click CFetchDlg IDOK\n"
      "fill CFileNameTooLongDlg suggested_name GOOD.C\n"
      "click CFileNameTooLongDlg IDOK\n"
      "drag CViewWnd lines 600 0 to PCKRLMDIFrame toolbar_button(5) 0 0\n"
      "type why\n"
      "click CEnterCommentDlg IDOK\n"
      "menu options_known_libraries\n"
      "click CLibraryAliasesDlg new_alias\n"
      "click CNewLibraryAliasDlg IDCANCEL\n"
      "click CLibraryAliasesDlg IDOK\n"
      "menu view_messages\n"
      "click CMessagesWnd lines\n"
      "menu help_contents\n"
      "menu help_about\n"
      "click CAboutDlg IDOK\n");
  std::istringstream closing(
      "menu file_exit\n"
      "answer yes Do you really want to exit?\n");
  std::vector<appframe::ScriptStep> steps, steps_after_mark, closing_steps;
  std::string error;
  ASSERT_TRUE(appframe::ParseScript(script, steps, error)) << error;
  ASSERT_TRUE(appframe::ParseScript(script_after_mark, steps_after_mark, error)) << error;
  ASSERT_TRUE(appframe::ParseScript(closing, closing_steps, error)) << error;

  // The mouse and the keys through the X server where xdotool is there:
  // the drag as a person's hand makes it.
  if (!builder_app::testing::UseRealInput(true))
    std::cout << "the mouse and the keys straight to Qt: no X display or no xdotool\n";
  builder_app::testing::Person person;
  // The dialogs open in the middle of the screen; the toolbar's buttons lie
  // on the toolbar, the lines of the messages window on it.
  platform::forms::qt::LayoutRules rules;
  ToolbarButtonsShareTheirEdges(rules);
  rules.centred = {"CSetLibraryDlg", "CRemotePasswordDlg", "CViewElementDlg", "CFetchDlg", "CAboutDlg",
                   "CFileNameTooLongDlg", "CEnterCommentDlg"};
  appframe::qt::testing::Looker looker("dresko", rules);
  // The surface of each dialog as the person sees it, by the dialog's name:
  // the colour just inside its lower left corner, where no control stands.
  std::map<std::string, std::string> surfaces;
  auto surface = [&surfaces](const std::string& form) {
    if (form.size() < 4 || form.compare(form.size() - 3, 3, "Dlg") != 0 || surfaces.count(form)) return;
    if (QWidget* w = builder_app::testing::WindowOf(form)) {
      const QImage image = w->grab().toImage();
      if (image.height() > 4) surfaces[form] = image.pixelColor(2, image.height() - 3).name().toStdString();
    }
  };
  // F1 in View Element and Help > Contents: the help window with the topic.
  auto look = [&](const appframe::ScriptStep& s) {
    looker.ReadHelpOf(s);
    looker.Look(s.at.form.empty() ? "PCKRLMDIFrame" : s.at.form);
    surface(s.at.form);
  };
  builder_app::testing::DoScript(person, steps, look, "PCKRLMDIFrame");
  // The mark stands left of the line's text, where the list shows the
  // item's picture.
  auto mark = [](QWidget*& viewport, QPoint& at) {
    QWidget* w = builder_app::testing::WidgetOf("CViewWnd", "lines");
    auto* list = qobject_cast<QListWidget*>(w);
    if (list == nullptr || list->count() != 1 || list->item(0)->icon().isNull() || !builder_app::testing::ClickablePoint(w))
      return false;
    const QRect r = list->visualItemRect(list->item(0));
    viewport = list->viewport();
    at = QPoint(r.left() + 3 + list->iconSize().width() / 2, r.center().y());
    return true;
  };
  WhenFound(person, "press the line's mark", mark, [](QWidget* w, QPoint at) { builder_app::testing::ClickAt(w, at); });
  person.When("the line expanded", [] {
    auto* list = qobject_cast<QListWidget*>(builder_app::testing::WidgetOf("CViewWnd", "lines"));
    return list != nullptr && list->count() == 1 &&
           list->item(0)->icon().pixmap(kMarkSize).toImage() ==
               platform::forms::qt::DrawSymbol(CViewWnd::kExpandedIcon, kMarkSize).toImage();
  }, [&looker] {
    looker.Look("CViewWnd");
    builder_app::testing::SaveScreenshot(builder_app::testing::WindowOf("CViewWnd"), "dresko-CViewWnd--expanded");
  });
  builder_app::testing::DoScript(person, steps_after_mark, look, "PCKRLMDIFrame");
  // The frame and the messages window carry their own pictures on their
  // title bars.
  std::vector<std::string> without_icon;
  person.Then("the title bars' pictures", [&without_icon] {
    QWidget* frame = builder_app::testing::WindowOf("PCKRLMDIFrame");
    for (const char* form : {"PCKRLMDIFrame", "CMessagesWnd", "CViewWnd"}) {
      QWidget* w = builder_app::testing::WindowOf(form);
      if (w == nullptr || w->windowIcon().isNull()) without_icon.push_back(form);
      // A child window's picture is its own.
      else if (w != frame && frame != nullptr &&
               w->windowIcon().pixmap(QSize(16, 16)).toImage() == frame->windowIcon().pixmap(QSize(16, 16)).toImage())
        without_icon.push_back(std::string(form) + " (the frame's)");
    }
  });
  // The view's line shows its mark: the expanded one once the person has
  // pressed it (the element has no generations to show).
  bool line_marked = false;
  person.Then("the view's marks", [&line_marked] {
    QWidget* w = builder_app::testing::WindowOf("CViewWnd");
    auto* list = w == nullptr ? nullptr : w->findChild<QListWidget*>();
    line_marked = list != nullptr && list->count() == 1 &&
                  list->item(0)->icon().pixmap(kMarkSize).toImage() ==
                      platform::forms::qt::DrawSymbol(CViewWnd::kExpandedIcon, kMarkSize).toImage();
  });
  // The line of the messages window that the person clicked is not left
  // highlighted: the lines are drawn on the window's surface, with no list
  // to choose one from.
  int highlighted = -1;
  person.Then("the messages window's lines", [&highlighted] {
    QWidget* w = builder_app::testing::WindowOf("CMessagesWnd");
    if (w == nullptr || dynamic_cast<platform::forms::qt::TextSurfaceWidget*>(
                            builder_app::testing::WidgetOf("CMessagesWnd", "lines")) == nullptr)
      return;
    auto* list = w->findChild<QListWidget*>();
    highlighted = list == nullptr ? 0 : 1 + static_cast<int>(list->selectedItems().size());
  });
  // Maximized by a double-click on its title bar, the messages window is
  // shown normally again by View, KRL Messages, as by every report.
  auto messages_title_bar = [](QWidget*& sub, QPoint& at) {
    sub = builder_app::testing::WindowOf("CMessagesWnd");
    if (sub == nullptr || sub->isMaximized()) return false;
    at = QPoint(sub->width() / 2, sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub) / 2);
    return QApplication::widgetAt(sub->mapToGlobal(at)) == sub;
  };
  WhenFound(person, "double-click the messages window's title bar", messages_title_bar,
            [](QWidget* sub, QPoint at) { builder_app::testing::DoubleClickAt(sub, at); }, std::chrono::seconds(20));
  person.When("the messages window maximized", [] {
    QWidget* sub = builder_app::testing::WindowOf("CMessagesWnd");
    platform::forms::Form* form = builder_app::testing::FormNamed("CMessagesWnd");
    return sub != nullptr && sub->isMaximized() && form != nullptr && form->WindowState() == platform::forms::vbMaximized;
  }, [] {}, std::chrono::seconds(20));
  builder_app::testing::DoScript(person, appframe::qt::testing::Steps("menu view_messages\n"), look, "PCKRLMDIFrame");
  bool messages_shown_normally = false;
  person.When("the messages window shown normally", [] {
    QWidget* sub = builder_app::testing::WindowOf("CMessagesWnd");
    return sub != nullptr && !sub->isMaximized() && !sub->isMinimized();
  }, [&messages_shown_normally] {
    messages_shown_normally = true;
    builder_app::testing::SaveScreenshot(builder_app::testing::WindowOf("PCKRLMDIFrame"),
                                         "dresko-messages-shown-normally-again");
  }, std::chrono::seconds(20));
  // Then every other dialog of the menus, opened and closed again.
  std::vector<std::string> boxes;
  appframe::qt::testing::OpenEachAndClose(
      person, looker, "PCKRLMDIFrame",
      {"commands_reserve", "commands_unreserve", "commands_replace", "create_element", "create_group", "create_class",
       "insert_element", "insert_group", "insert_generation", "remove_element", "remove_group", "remove_generation",
       "delete_element", "delete_generation", "delete_group", "delete_class", "view_generation", "view_group",
       "view_class", "view_reservations", "view_history", "file_change_directory", "options_confirmations",
       "options_known_libraries", "options_startup_library", "options_set_password"},
      boxes);
  builder_app::testing::DoScript(
      person, closing_steps,
      [&](const appframe::ScriptStep& s) { looker.Look(s.at.form.empty() ? "PCKRLMDIFrame" : s.at.form); },
      "PCKRLMDIFrame");
  std::vector<std::string> messages;
  // The pointer while the mouse moves: a dragged line's is the cursor of
  // its drop state.
  builder_app::testing::PointerPictures pointers;
  {
    InFolder in(work.path());
    DreskoProgram dresko;
    EXPECT_EQ(appframe::qt::testing::RunToolAsStarted(dresko.program(), (work / "journal.txt").string(), person), 0);
    EXPECT_TRUE(dresko.app().exited());
  }
  builder_app::testing::UseRealInput(false);
  server.Join();
  EXPECT_EQ(looker.faults(), std::vector<std::string>{});
  EXPECT_EQ(without_icon, std::vector<std::string>{});
  EXPECT_TRUE(line_marked);
  EXPECT_EQ(highlighted, 0);
  EXPECT_TRUE(messages_shown_normally);
  // Every dialog is grey.
  EXPECT_TRUE(surfaces.count("CSetLibraryDlg"));
  for (const auto& [form, colour] : surfaces) EXPECT_EQ(colour, "#c0c0c0") << form;
  EXPECT_TRUE(pointers.Saw("DROP_ELEMENT_DRAG"));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(boxes, std::vector<std::string>{"options_set_password: There is currently no password set."});
  const std::vector<std::string>& help = looker.help_read();
  ASSERT_EQ(help.size(), 2u);
  EXPECT_EQ(help[0].rfind("Viewing the Library: The View menu's dialogs", 0), 0u) << help[0];
  EXPECT_EQ(help[1].rfind("Contents: KRL Client help", 0), 0u) << help[1];
  looker.ExpectSeen({"PCKRLMDIFrame", "CSetLibraryDlg", "CRemotePasswordDlg", "CViewElementDlg", "CViewWnd",
                     "CFetchDlg", "CMessagesWnd", "CAboutDlg", "CFileNameTooLongDlg", "CNewLibraryAliasDlg",
                     "CEnterCommentDlg"});
  EXPECT_EQ(platform::ReadFileBytes(work / "A.C").value_or("<missing>"), "int main(void);\r\n");
  EXPECT_EQ(platform::ReadFileBytes(work / "GOOD.C").value_or("<missing>"), "x\r\n");
  EXPECT_FALSE(fs::exists(work / "X.C"));
  EXPECT_FALSE(fs::exists(work / "tmp.tmp"));
  const std::string journal = platform::ReadFileBytes(work / "journal.txt").value_or("");
  EXPECT_NE(journal.find("%KRL-S-FETCHED, A.C fetched"), std::string::npos) << journal;
  EXPECT_NE(journal.find("%KRL-S-RESERVED, A.C reserved"), std::string::npos) << journal;
}

using appframe::qt::testing::Steps;

// The person's steps, each window looked at as it is acted on.
void Walk(builder_app::testing::Person& person, appframe::qt::testing::Looker& looker, const std::string& script) {
  builder_app::testing::DoScript(
      person, Steps(script),
      [&](const appframe::ScriptStep& s) { looker.Look(s.at.form.empty() ? "PCKRLMDIFrame" : s.at.form); },
      "PCKRLMDIFrame");
}

// Set Library filled in for smith's LIB1 at the fake server, with the
// remote password.
constexpr const char* kSetLibraryLib1 =
    "menu file_set_library\n"
    "click CSetLibraryDlg tcpip\n"
    "fill CSetLibraryDlg node 127.0.0.1\n"
    "fill CSetLibraryDlg user smith\n"
    "fill CSetLibraryDlg library LIB1\n"
    "click CSetLibraryDlg IDOK\n"
    "type secret\n"
    "click CRemotePasswordDlg IDOK\n";

// One start of dresko --gui in the folder `dir` as a person starts it,
// walked by `person`, to its end by Exit.
void RunDresko(const fs::path& dir, builder_app::testing::Person& person, const fs::path& journal) {
  InFolder in(dir);
  // A program started anew: the run time as a new process has it.
  platform::forms::ResetRuntime();
  DreskoProgram dresko;
  EXPECT_EQ(appframe::qt::testing::RunToolAsStarted(dresko.program(), journal.string(), person), 0);
  EXPECT_TRUE(dresko.app().exited());
}

// One start of the program: the fake KRL server of its session, which sets
// the library LIB1, where the program finds it, and the person at its
// windows.
struct OneStart {
  OneStart() {
    server.Run([](FakeKrlServer& s) { StartAndSetLibrary(s); });
  }
  FakeKrlServer server;
  platform::testing::ScopedEnv port{"PRAVIK_KRL_REXEC_PORT", std::to_string(server.rexec_port())};
  builder_app::testing::Person person;
};

// The toolbar's five choosers by a plain click each, the known libraries
// (New, Change, Rename), a startup library and a password; then the
// program started again: the password it asks for first, the splash, and
// the startup library it connects to.
TEST(DreskoInWindows, ChoosersAliasesAndTheNextStartsPasswordAndLibrary) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(300))) return;
  platform::forms::qt::EnsureApplication(true);
  FirstRunFolder folder;
  const platform::testing::TempDir& work = folder.work;
  if (!builder_app::testing::UseRealInput(true))
    std::cout << "the mouse and the keys straight to Qt: no X display or no xdotool\n";
  platform::forms::qt::LayoutRules rules;
  ToolbarButtonsShareTheirEdges(rules);
  // The windows that centre themselves on the screen.
  rules.centred = {"CSetLibraryDlg", "CRemotePasswordDlg", "CEnterPasswordDlg", "CStartupLibraryDlg", "CSplashWnd"};
  appframe::qt::testing::Looker looker("dresko-start", rules);

  {
    OneStart start;
    builder_app::testing::Person& person = start.person;
    Walk(person, looker,
         std::string(kSetLibraryLib1) +
         // The toolbar's choosers, by a plain click each; the View
         // chooser's Element button opens View Element.
         "click PCKRLMDIFrame toolbar_button(9)\n"
         "click CCreateChooserDlg IDCANCEL\n"
         "click PCKRLMDIFrame toolbar_button(10)\n"
         "click CDeleteChooserDlg IDCANCEL\n"
         "click PCKRLMDIFrame toolbar_button(12)\n"
         "click CInsertChooserDlg IDCANCEL\n"
         "click PCKRLMDIFrame toolbar_button(13)\n"
         "click CRemoveChooserDlg IDCANCEL\n"
         "click PCKRLMDIFrame toolbar_button(15)\n"
         "click CViewChooserDlg element\n"
         "click CViewElementDlg IDCANCEL\n"
         // View Reservations and View History with their check boxes.
         "click PCKRLMDIFrame toolbar_button(15)\n"
         "click CViewChooserDlg reservations\n"
         "click CViewReservationsDlg IDCANCEL\n"
         "click PCKRLMDIFrame toolbar_button(15)\n"
         "click CViewChooserDlg history\n"
         "click CViewHistoryDlg use_user\n"
         "click CViewHistoryDlg IDCANCEL\n"
         // A known library, changed, renamed, and the startup library.
         "menu options_known_libraries\n"
         "click CLibraryAliasesDlg new_alias\n"
         "click CNewLibraryAliasDlg tcpip\n"
         "fill CNewLibraryAliasDlg node 127.0.0.1\n"
         "fill CNewLibraryAliasDlg user smith\n"
         "fill CNewLibraryAliasDlg library LIB1\n"
         "fill CNewLibraryAliasDlg alias_name FIRST\n"
         "click CNewLibraryAliasDlg IDOK\n"
         "click CLibraryAliasesDlg change_alias\n"
         "click CChangeLibraryAliasDlg IDCANCEL\n"
         "click CLibraryAliasesDlg rename_alias\n"
         "fill CNewAliasNameDlg new_name MAIN\n"
         "click CNewAliasNameDlg IDOK\n"
         "click CLibraryAliasesDlg IDOK\n"
         "menu options_startup_library\n"
         "choose CSelectStartupLibraryDlg list MAIN\n"
         "click CSelectStartupLibraryDlg IDOK\n"
         // A password, which also locks the next start.
         "menu options_set_password\n"
         "answer ok There is currently no password set.\n"
         "fill CSetPasswordDlg new_password pw1\n"
         "fill CSetPasswordDlg confirmation pw1\n"
         "click CSetPasswordDlg IDOK\n"
         "menu file_exit\n"
         "answer yes Do you really want to exit?\n");
    RunDresko(work.path(), person, work / "journal1.txt");
    start.server.Join();
  }
  // What the exit saved: the startup library, the lock, the alias; the
  // password only as its check value.
  const std::string settings = platform::ReadFileBytes(work / "krlclint.cfg").value_or("");
  EXPECT_NE(settings.find("\nMAIN\n"), std::string::npos) << settings;
  EXPECT_EQ(settings.find("pw1"), std::string::npos) << settings;
  EXPECT_EQ(platform::ReadFileBytes(work / "aliases.cfg").value_or(""),
            "1\nMAIN\n127.0.0.1\nsmith\nLIB1\n2\n[EOF ALIASES.CFG]\n");

  // The next start: the password first (a wrong one told), then the splash
  // over the main window while the startup library connects, with its
  // remote password.
  {
    OneStart start;
    builder_app::testing::Person& person = start.person;
    Walk(person, looker,
         "fill CEnterPasswordDlg password wrong\n"
         "click CEnterPasswordDlg IDOK\n"
         "answer ok Password did not match. Try again.\n"
         "fill CEnterPasswordDlg password pw1\n");
    // The splash goes after two seconds: the person looks at it before.
    person.Then("the clock held for the splash", [&person] { person.HoldClock(true); });
    Walk(person, looker, "click CEnterPasswordDlg IDOK\n");
    // The clock held: the splash stays, owned by the frame and as large as
    // its picture, until the first key the person types.
    person.When("the splash shown", [] { return appframe::qt::testing::ShownWhole("CSplashWnd"); },
                [&] {
                  QWidget* splash = platform::forms::qt::ShownWindow("CSplashWnd");
                  const codelib::CSplashWnd* current = codelib::CSplashWnd::Current();
                  if (!current || !current->OwnerForm() || current->OwnerForm()->name() != "PCKRLMDIFrame")
                    person.Fail("the splash is not the frame's");
                  if (splash && splash->window()->size() != QSize(320, 200))
                    person.Fail("the splash is not its picture's size");
                  looker.Look("CSplashWnd");
                });
    person.When("the startup library's window behind the remote password",
                [] {
                  return appframe::qt::testing::ShownWhole("CRemotePasswordDlg") &&
                         appframe::qt::testing::ShownWhole("CStartupLibraryDlg");
                },
                [&] { looker.Look("CStartupLibraryDlg"); });
    Walk(person, looker, "type secret\n");
    // The first key took the splash away and reached the password, as
    // every key after it.
    person.When("the splash gone at the first key", [] { return !appframe::qt::testing::ShownWhole("CSplashWnd"); },
                [&] {
                  QWidget* dlg = platform::forms::qt::ShownWindow("CRemotePasswordDlg");
                  bool typed = false;
                  for (QLineEdit* e : dlg ? dlg->findChildren<QLineEdit*>() : QList<QLineEdit*>{})
                    typed = typed || e->text() == "secret";
                  if (!typed) person.Fail("the password is not all that was typed");
                  person.HoldClock(false);
                });
    Walk(person, looker, "click CRemotePasswordDlg IDOK\n");
    Walk(person, looker,
         "menu file_exit\n"
         "answer yes Do you really want to exit?\n");
    RunDresko(work.path(), person, work / "journal2.txt");
    start.server.Join();
  }
  builder_app::testing::UseRealInput(false);
  EXPECT_EQ(looker.faults(), std::vector<std::string>{});
  looker.ExpectSeen({"CCreateChooserDlg", "CDeleteChooserDlg", "CInsertChooserDlg", "CRemoveChooserDlg",
                     "CViewChooserDlg", "CViewElementDlg", "CViewReservationsDlg", "CViewHistoryDlg",
                     "CNewLibraryAliasDlg", "CChangeLibraryAliasDlg",
                     "CNewAliasNameDlg", "CSelectStartupLibraryDlg", "CSetPasswordDlg", "CEnterPasswordDlg",
                     "CSplashWnd", "CStartupLibraryDlg"});
  const std::string journal = platform::ReadFileBytes(work / "journal2.txt").value_or("");
  EXPECT_NE(journal.find("%KRL-S-LIBSET, KRL library LIB1 set"), std::string::npos) << journal;
  // The fields are labelled in the windows' own words (as read: the access
  // keys' marks are not drawn).
  const std::pair<const char*, const char*> kLabels[] = {
      {"CNewLibraryAliasDlg.label_user", "Username:"},      {"CNewLibraryAliasDlg.label_library", "KRL library:"},
      {"CNewLibraryAliasDlg.label_alias_name", "Alias Name:"}, {"CChangeLibraryAliasDlg.label_user", "Username:"},
      {"CChangeLibraryAliasDlg.label_library", "KRL library:"}, {"CNewAliasNameDlg.label_new_name", "New Alias Name:"},
      {"CSetPasswordDlg.label_new_password", "New Password:"}, {"CSetPasswordDlg.label_confirmation", "Confirmation:"},
      {"CCreateChooserDlg.text", "What do you wish to create?"},
      {"CViewElementDlg.label_name", "Element:"},           {"CViewReservationsDlg.label_name", "Element:"},
      {"CViewHistoryDlg.label_name", "Object:"}};
  for (auto [label, text] : kLabels) {
    auto it = looker.labels().find(label);
    EXPECT_EQ(it == looker.labels().end() ? "<not seen>" : it->second, text) << label;
  }
}


// The shown widget "FORM.control"; null when none is shown.
QWidget* ShownWidget(const std::string& name) {
  const QString wanted = QString::fromStdString(name);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    if (top->objectName() == wanted) return top;
    if (auto* w = top->findChild<QWidget*>(wanted); w && w->isVisible()) return w;
  }
  return nullptr;
}

// What a person sees of a control: its text (a label's, a group's title, a
// button's), whether it is chosen and whether it is greyed.
std::string Seen(const std::string& name) {
  QWidget* w = ShownWidget(name);
  if (w == nullptr) return "<not shown>";
  std::string text;
  bool chosen = false;
  if (auto* l = qobject_cast<QLabel*>(w)) text = l->text().toStdString();
  if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title().toStdString();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    text = b->text().toStdString();
    chosen = b->isChecked();
  }
  return text + (chosen ? " (chosen)" : "") + (w->isEnabled() ? "" : " (greyed)");
}

// Create Element left as it opens sends a binary file byte for byte; its two
// questions are groups of their own with "&No" and "&Text" chosen. The other
// command dialogs label their fields in their own words, and Delete
// Generation greys the range with its labels until the range is chosen.
// The option dialogs show their groups with their titles.
TEST(DreskoInWindows, CreateElementAsItOpensSendsABinaryFileAndTheCommandDialogsSayWhatTheyAsk) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(300))) return;
  platform::forms::qt::EnsureApplication(true);
  FirstRunFolder folder;
  const platform::testing::TempDir& work = folder.work;
  const std::string binary("AB\nCD\x00\xff\r\nEF", 11);
  std::ofstream(work / "DATA.BIN", std::ios::binary) << binary;
  FakeKrlServer::SentFile sent;
  FakeKrlServer server;
  server.Run([&sent](FakeKrlServer& s) {
    StartAndSetLibrary(s);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(s.ServeCreatedElement(&sent));
  });
  platform::testing::ScopedEnv port("PRAVIK_KRL_REXEC_PORT", std::to_string(server.rexec_port()));
  if (!builder_app::testing::UseRealInput(true))
    std::cout << "the mouse and the keys straight to Qt: no X display or no xdotool\n";
  builder_app::testing::Person person;
  platform::forms::qt::LayoutRules rules;
  ToolbarButtonsShareTheirEdges(rules);
  rules.centred = {"CSetLibraryDlg", "CRemotePasswordDlg"};
  appframe::qt::testing::Looker looker("dresko-commands", rules);
  std::map<std::string, std::string> seen;
  // What the person sees of `controls` once the dialog `form` is shown (and,
  // where a click before changed it, once `changed` holds: a click returns
  // when its press has reached the window, and its release, which a button
  // acts on, may still be on its way).
  auto look_at = [&](const std::string& form, const std::string& state, std::vector<std::string> controls,
                     std::function<bool()> changed = [] { return true; }) {
    person.When(
        form + " shown", [form, changed] { return appframe::qt::testing::ShownWhole(form) && changed(); },
        [&seen, &looker, form, state, controls] {
          looker.Look(form, state);
          for (const std::string& c : controls) seen[form + "." + c + state] = Seen(form + "." + c);
        });
  };
  Walk(person, looker, std::string(kSetLibraryLib1) + "menu create_element\n");
  look_at("CCreateElementDlg", "",
          {"label_first", "used_on", "used_no", "used_yes", "file_type", "text_file", "binary_file"});
  Walk(person, looker,
       "fill CCreateElementDlg first data.bin\n"
       "click CCreateElementDlg IDOK\n"
       "menu delete_generation\n");
  look_at("CDeleteGenerationDlg", "", {"label_first", "label_generation", "from_label", "range_from", "to_label"});
  Walk(person, looker, "click CDeleteGenerationDlg range_generations\n");
  look_at("CDeleteGenerationDlg", "-range", {"label_generation", "from_label", "range_from", "to_label", "range_to"},
          [] {
            QWidget* range = builder_app::testing::WidgetOf("CDeleteGenerationDlg", "range_generations");
            auto* button = qobject_cast<QAbstractButton*>(range);
            return button && button->isChecked();
          });
  Walk(person, looker, "click CDeleteGenerationDlg IDCANCEL\n");
  const std::pair<const char*, std::vector<std::string>> kOthers[] = {
      {"insert_element", {"CInsertElementDlg", "label_first", "label_second"}},
      {"insert_group", {"CInsertGroupDlg", "label_first", "label_second"}},
      {"insert_generation", {"CInsertGenerationDlg", "label_first", "label_generation", "label_second"}},
      {"remove_element", {"CRemoveElementDlg", "label_first", "label_second"}},
      {"remove_group", {"CRemoveGroupDlg", "label_first", "label_second"}},
      {"remove_generation", {"CRemoveGenerationDlg", "label_first", "label_second"}},
      {"create_group", {"CCreateGroupDlg", "label_first"}},
      {"create_class", {"CCreateClassDlg", "label_first"}},
  };
  for (const auto& [item, what] : kOthers) {
    Walk(person, looker, std::string("menu ") + item + "\n");
    look_at(what[0], "", {what.begin() + 1, what.end()});
    Walk(person, looker, "click " + what[0] + " IDCANCEL\n");
  }
  // The option dialogs' groups.
  Walk(person, looker, "menu file_set_library\n");
  look_at("CSetLibraryDlg", "-again", {"access", "alias"});
  Walk(person, looker, "click CSetLibraryDlg IDCANCEL\nmenu options_confirmations\n");
  look_at("CConfirmationsDlg", "", {"confirm_on"});
  Walk(person, looker,
       "click CConfirmationsDlg IDCANCEL\n"
       "menu options_known_libraries\n"
       "click CLibraryAliasesDlg new_alias\n");
  look_at("CNewLibraryAliasDlg", "", {"network", "vnxnet"});
  Walk(person, looker,
       "click CNewLibraryAliasDlg IDCANCEL\n"
       "click CLibraryAliasesDlg IDOK\n"
       "menu file_exit\n"
       "answer yes Do you really want to exit?\n");
  {
    InFolder in(work.path());
    DreskoProgram dresko;
    EXPECT_EQ(appframe::qt::testing::RunToolAsStarted(dresko.program(), (work / "journal.txt").string(), person), 0);
  }
  builder_app::testing::UseRealInput(false);
  server.Join();
  EXPECT_EQ(looker.faults(), std::vector<std::string>{});
  EXPECT_EQ(sent.element, "DATA.BIN");
  EXPECT_EQ(sent.format, 1);
  EXPECT_EQ(nettest::Hex(sent.data), nettest::Hex(binary));
  // As read: an access key's mark is not drawn on a label.
  const std::map<std::string, std::string> expected = {
      {"CCreateElementDlg.label_first", "Element:"},
      {"CCreateElementDlg.used_on", "Are the element(s) going to be used on OpenYLZ?"},
      {"CCreateElementDlg.used_no", "&No (chosen)"},
      {"CCreateElementDlg.used_yes", "&Yes,"},
      {"CCreateElementDlg.file_type", "File Type:"},
      {"CCreateElementDlg.text_file", "&Text (chosen) (greyed)"},
      {"CCreateElementDlg.binary_file", "&Binary (greyed)"},
      {"CDeleteGenerationDlg.label_first", "Element:"},
      {"CDeleteGenerationDlg.label_generation", "Generation:"},
      {"CDeleteGenerationDlg.from_label", "From: (greyed)"},
      {"CDeleteGenerationDlg.range_from", " (greyed)"},
      {"CDeleteGenerationDlg.to_label", "To: (greyed)"},
      {"CDeleteGenerationDlg.label_generation-range", "Generation:"},
      {"CDeleteGenerationDlg.from_label-range", "From:"},
      {"CDeleteGenerationDlg.range_from-range", ""},
      {"CDeleteGenerationDlg.to_label-range", "To:"},
      {"CDeleteGenerationDlg.range_to-range", ""},
      {"CInsertElementDlg.label_first", "Element:"},
      {"CInsertElementDlg.label_second", "Into Group:"},
      {"CInsertGroupDlg.label_first", "Group:"},
      {"CInsertGroupDlg.label_second", "Into Group:"},
      {"CInsertGenerationDlg.label_first", "Element:"},
      {"CInsertGenerationDlg.label_generation", "Generation:"},
      {"CInsertGenerationDlg.label_second", "Into Class:"},
      {"CRemoveElementDlg.label_first", "Element:"},
      {"CRemoveElementDlg.label_second", "From Group:"},
      {"CRemoveGroupDlg.label_first", "Group:"},
      {"CRemoveGroupDlg.label_second", "From Group:"},
      {"CRemoveGenerationDlg.label_first", "Element:"},
      {"CRemoveGenerationDlg.label_second", "From Class:"},
      {"CCreateGroupDlg.label_first", "Group:"},
      {"CCreateClassDlg.label_first", "Class:"},
      {"CSetLibraryDlg.access-again", "Type of Access"},
      {"CSetLibraryDlg.alias-again", "&Alias"},
      {"CConfirmationsDlg.confirm_on", "Set confirmation on..."},
      {"CNewLibraryAliasDlg.network", "Network:"},
      {"CNewLibraryAliasDlg.vnxnet", "&VNXnet (chosen)"},
  };
  for (const auto& [control, text] : expected) {
    auto it = seen.find(control);
    EXPECT_EQ(it == seen.end() ? "<not looked at>" : it->second, text) << control;
  }
}

}  // namespace
}  // namespace codelib

namespace builder_app::testing {
// The pointer moved onto `at` of `w`, no button held (person.cpp).
void MoveTo(QWidget* w, QPoint at);
}  // namespace builder_app::testing

namespace codelib {
namespace {

// The prompt pane as a person reads it.
std::string PromptShown() {
  QWidget* bar = builder_app::testing::WidgetOf("PCKRLMDIFrame", "status_bar");
  auto* pane = bar == nullptr ? nullptr : bar->findChild<QLabel*>("status_pane_0");
  return pane == nullptr ? std::string("<no pane>") : pane->text().toStdString();
}

// The view's list as shown, and the middle of its line `row`'s text or mark.
QListWidget* ViewList() { return qobject_cast<QListWidget*>(builder_app::testing::WidgetOf("CViewWnd", "lines")); }
QPoint LinePoint(QListWidget* list, int row, bool mark) {
  const QRect r = list->visualItemRect(list->item(row));
  return list->viewport()->mapTo(list, QPoint(mark ? r.left() + 3 + list->iconSize().width() / 2 : r.left() + 80,
                                               r.center().y()));
}
// The left edge of the mark drawn in line `row`.
int MarkLeft(QListWidget* list, int row) {
  return platform::forms::qt::FirstDrawnColumn(list->viewport(), list->visualItemRect(list->item(row)), 80);
}
// Line `row` shown from its top to its bottom (its text may go on beyond
// the right edge).
bool WholeInHeight(QListWidget* list, int row) {
  const QRect r = list->visualItemRect(list->item(row));
  return r.top() >= 0 && r.bottom() < list->viewport()->height();
}
// The frame's Window menu, opened below the menu bar; null when it is not
// there.
QMenu* OpenWindowMenu() {
  QWidget* frame = builder_app::testing::WindowOf("PCKRLMDIFrame");
  QMenuBar* bar = frame == nullptr ? nullptr : frame->findChild<QMenuBar*>();
  if (bar == nullptr) return nullptr;
  for (QAction* a : bar->actions())
    if (a->text() == "&Window" && a->menu() != nullptr) {
      a->menu()->popup(bar->mapToGlobal(QPoint(0, bar->height())));
      return a->menu();
    }
  return nullptr;
}

int TopRowShown(QListWidget* list) {
  QListWidgetItem* top = list->itemAt(QPoint(1, 1));
  return top == nullptr ? -1 : list->row(top);
}

// The messages window's surface as the screen shows it, and its window.
platform::forms::qt::TextSurfaceWidget* MessagesSurface() {
  return dynamic_cast<platform::forms::qt::TextSurfaceWidget*>(builder_app::testing::WidgetOf("CMessagesWnd", "lines"));
}
CMessagesWnd* MessagesForm() { return dynamic_cast<CMessagesWnd*>(builder_app::testing::FormNamed("CMessagesWnd")); }
// The height of a line of the font the surface draws in.
int DrawnLineHeight(const QWidget* w) {
  const QFontMetrics m(w->font());
  return m.height() + std::max(0, m.leading());
}
// The line (its place among `lines`) drawn at the surface's top edge; -1
// where none is, or where the lines drawn do not follow each other a line
// of the drawn font apart.
int TopLineShown(const platform::forms::qt::TextSurfaceWidget* w, const std::vector<std::string>& lines) {
  if (w == nullptr || w->runs().empty() || w->runs()[0].y != 0) return -1;
  for (std::size_t i = 0; i < w->runs().size(); ++i)
    if (w->runs()[i].y != static_cast<int>(i) * DrawnLineHeight(w)) return -1;
  const auto at = std::find(lines.begin(), lines.end(), w->runs()[0].text);
  return at == lines.end() ? -1 : static_cast<int>(at - lines.begin());
}
// Whether the line of `text` is drawn whole in the height the lines show in.
bool WholeInHeight(const platform::forms::qt::TextSurfaceWidget* w, const std::string& text) {
  if (w == nullptr) return false;
  for (const auto& run : w->runs())
    if (run.text == text) return run.y >= 0 && run.y + DrawnLineHeight(w) <= w->ViewSize().height();
  return false;
}
// The last line drawn whole.
int LastWholeShown(const platform::forms::qt::TextSurfaceWidget* w, const std::vector<std::string>& lines) {
  int last = -1;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (WholeInHeight(w, lines[i])) last = static_cast<int>(i);
  return last;
}

// The prompt pane reads "Ready" as the program starts and again once the
// pointer has left a toolbar button for the toolbar beside the buttons or
// the workspace; a press on a line's text that becomes a drag selects the
// line (drawn on dark blue), a press on a line's mark expands it and drags nothing; End and
// Home scroll the lines the view shows, End to the last line whole at the
// bottom, Page Down to the line shown whole at the bottom before.
TEST(DreskoInWindows, TheIdlePromptTheLinePressedIntoADragAndTheScrollKeys) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(300))) return;
  platform::forms::qt::EnsureApplication(true);
  FirstRunFolder folder;
  FakeKrlServer server;
  server.Run([](FakeKrlServer& s) {
    std::vector<std::pair<std::string, std::string>> elements;
    for (int i = 0; i < 40; ++i) elements.emplace_back("E" + std::to_string(10 + i) + ".C", "part " + std::to_string(i));
    // The person presses the second line's mark: its generations.
    SetLibraryListAndExpand(s, elements, "E11.C", {"2", "1"});
  });
  platform::forms::qt::LayoutRules rules;
  ToolbarButtonsShareTheirEdges(rules);
  rules.centred = {"CSetLibraryDlg", "CRemotePasswordDlg", "CViewElementDlg"};
  appframe::qt::testing::Looker looker("dresko-prompts", rules);
  platform::testing::ScopedEnv port("PRAVIK_KRL_REXEC_PORT", std::to_string(server.rexec_port()));
  if (!builder_app::testing::UseRealInput(true))
    std::cout << "the mouse and the keys straight to Qt: no X display or no xdotool\n";
  builder_app::testing::Person person;
  std::vector<std::string> prompts;
  auto prompt_is = [](const std::string& text) { return [text] { return PromptShown() == text; }; };
  auto record = [&prompts](const std::string& where) {
    return [&prompts, where] { prompts.push_back(where + ": " + PromptShown()); };
  };
  person.When("the frame shown, the splash gone",
              [] { return appframe::qt::testing::ShownWhole("PCKRLMDIFrame") && !appframe::qt::testing::ShownWhole("CSplashWnd"); },
              record("at the start"), std::chrono::seconds(60));
  auto over_button = [&] {
    person.Then("over Change Directory", [] {
      QWidget* b = builder_app::testing::WidgetOf("PCKRLMDIFrame", "toolbar_button(2)");
      if (b != nullptr) builder_app::testing::MoveTo(b, b->rect().center());
    });
    person.When("its prompt", prompt_is("Change your local directory"), record("over the button"),
                std::chrono::seconds(20));
  };
  over_button();
  person.Then("over the toolbar beside the buttons", [] {
    QWidget* bar = builder_app::testing::WidgetOf("PCKRLMDIFrame", "toolbar");
    if (bar != nullptr) builder_app::testing::MoveTo(bar, QPoint(bar->width() - 12, bar->height() / 2));
  });
  person.When("ready beside the buttons", prompt_is("Ready"), record("beside the buttons"), std::chrono::seconds(20));
  // No library set yet: Fetch is greyed, and shows its prompt all the same.
  person.Then("over Fetch", [] {
    QWidget* b = builder_app::testing::WidgetOf("PCKRLMDIFrame", "toolbar_button(4)");
    if (b != nullptr && !b->isEnabled()) builder_app::testing::MoveTo(b, b->rect().center());
  });
  person.When("the greyed button's prompt", prompt_is("Fetch a KRL element"), record("over greyed Fetch"),
              std::chrono::seconds(20));
  over_button();
  person.Then("over the workspace", [] {
    QWidget* frame = builder_app::testing::WindowOf("PCKRLMDIFrame");
    QMdiArea* area = frame == nullptr ? nullptr : frame->findChild<QMdiArea*>();
    if (area != nullptr) builder_app::testing::MoveTo(area->viewport(), area->viewport()->rect().center());
  });
  person.When("ready over the workspace", prompt_is("Ready"), record("over the workspace"), std::chrono::seconds(20));
  over_button();
  person.Then("over the menu bar", [] {
    QWidget* frame = builder_app::testing::WindowOf("PCKRLMDIFrame");
    QMenuBar* menus = frame == nullptr ? nullptr : frame->findChild<QMenuBar*>();
    if (menus != nullptr) builder_app::testing::MoveTo(menus, QPoint(menus->width() - 40, menus->height() / 2));
  });
  person.When("ready over the menu bar", prompt_is("Ready"), record("over the menu bar"), std::chrono::seconds(20));
  // No window open yet: the Window menu's Close All is greyed, and the
  // pointer on it shows its prompt all the same.
  QMenu* greyed_menu = nullptr;
  person.Then("the Window menu, the pointer on greyed Close All", [&greyed_menu] {
    greyed_menu = OpenWindowMenu();
    if (greyed_menu == nullptr) return;
    for (QAction* a : greyed_menu->actions())
      if (a->text() == "C&lose All" && !a->isEnabled())
        builder_app::testing::MoveTo(greyed_menu, greyed_menu->actionGeometry(a).center());
  });
  person.When("greyed Close All's prompt", prompt_is("Closes all open windows"), [&] {
    record("over greyed Close All")();
    greyed_menu->hide();
  }, std::chrono::seconds(20));
  // The Commands menu of the bar is greyed too: the pointer coming onto it
  // from the open File menu shows its prompt; Esc closes the menus.
  auto bar_entry = [](const char* text) -> std::pair<QMenuBar*, QAction*> {
    QWidget* frame = builder_app::testing::WindowOf("PCKRLMDIFrame");
    QMenuBar* bar = frame == nullptr ? nullptr : frame->findChild<QMenuBar*>();
    if (bar != nullptr)
      for (QAction* a : bar->actions())
        if (a->text() == text) return {bar, a};
    return {nullptr, nullptr};
  };
  auto menus_closed = [] { return QApplication::activePopupWidget() == nullptr; };
  auto open_file_menu = [&bar_entry] {
    auto [bar, file] = bar_entry("&File");
    if (file != nullptr) builder_app::testing::ClickAt(bar, bar->actionGeometry(file).center());
  };
  person.When("the menus closed", menus_closed, open_file_menu, std::chrono::seconds(20));
  person.When("the File menu open", prompt_is("Connect to KRL Library/Change Directory/Exit"), [&] {
    record("the File menu open")();
    auto [bar, commands] = bar_entry("&Commands");
    if (commands != nullptr && !commands->isEnabled())
      builder_app::testing::MoveTo(bar, bar->actionGeometry(commands).center());
  }, std::chrono::seconds(20));
  person.When("greyed Commands' prompt", prompt_is("KRL Client Commands"), [&] {
    record("over greyed Commands")();
    builder_app::testing::SaveScreenshot(builder_app::testing::WindowOf("PCKRLMDIFrame"), "dresko-greyed-commands");
    builder_app::testing::PressAtKeyboard(platform::forms::vbKeyEscape, 0);
  }, std::chrono::seconds(20));
  person.When("the pane cleared by Esc", prompt_is(""), record("after Esc"), std::chrono::seconds(20));
  // The arrow keys from the open File menu go onto the greyed Commands and
  // View menus, each with its prompt, and on to Options, which opens.
  person.When("the menus closed again", menus_closed, open_file_menu, std::chrono::seconds(20));
  // Options opens with its first item highlighted, whose prompt shows.
  struct ArrowStep {
    const char* where;
    const char* prompt;
    int key;  // pressed then
  };
  const ArrowStep arrow_steps[] = {
      {"the File menu open again", "Connect to KRL Library/Change Directory/Exit", platform::forms::vbKeyRight},
      {"right onto greyed Commands", "KRL Client Commands", platform::forms::vbKeyRight},
      {"right onto greyed View", "View KRL elements, groups, generations, etc.", platform::forms::vbKeyRight},
      {"right onto Options", "Set the level of confirmations for KRL Client commands", platform::forms::vbKeyEscape},
  };
  for (const ArrowStep& step : arrow_steps)
    person.When(step.where, prompt_is(step.prompt), [&record, step] {
      record(step.where)();
      if (std::string(step.where) == "right onto greyed View")
        builder_app::testing::SaveScreenshot(builder_app::testing::WindowOf("PCKRLMDIFrame"), "dresko-greyed-view-by-arrow");
      builder_app::testing::PressAtKeyboard(step.key, 0);
    }, std::chrono::seconds(20));
  person.When("the pane cleared by Esc from Options", menus_closed, [&] {
    record("after Esc from Options")();
    open_file_menu();
  }, std::chrono::seconds(20));
  // From a greyed menu a letter is the bar's: O opens Options.
  const ArrowStep letter_steps[] = {
      {"the File menu open a third time", "Connect to KRL Library/Change Directory/Exit", platform::forms::vbKeyRight},
      {"right onto greyed Commands again", "KRL Client Commands", 'O'},
      {"O from greyed Commands", "Set the level of confirmations for KRL Client commands", platform::forms::vbKeyEscape},
  };
  // Each step: its prompt waited for, then its key.
  auto press_steps = [&person, &record, &prompt_is](const auto& steps) {
    for (const ArrowStep& step : steps)
      person.When(step.where, prompt_is(step.prompt), [&record, step] {
        record(step.where)();
        builder_app::testing::PressAtKeyboard(step.key, 0);
      }, std::chrono::seconds(20));
  };
  press_steps(letter_steps);
  person.When("the menus closed by Esc from Options", menus_closed, [&] {
    record("after Esc from Options again")();
    open_file_menu();
  }, std::chrono::seconds(20));
  // F10 ends the menus held on a greyed menu, and so does another window
  // made the active one.
  auto bar_ended = [&bar_entry, &prompt_is] {
    auto [bar, file] = bar_entry("&File");
    return bar != nullptr && bar->activeAction() == nullptr && QApplication::activePopupWidget() == nullptr &&
           prompt_is("")();
  };
  const ArrowStep f10_steps[] = {
      {"the File menu open a fourth time", "Connect to KRL Library/Change Directory/Exit", platform::forms::vbKeyRight},
      {"right onto greyed Commands a third time", "KRL Client Commands", platform::forms::vbKeyF10},
  };
  press_steps(f10_steps);
  person.When("the menus ended by F10", bar_ended, [&] {
    record("after F10")();
    open_file_menu();
  }, std::chrono::seconds(20));
  person.When("the File menu open a fifth time", prompt_is("Connect to KRL Library/Change Directory/Exit"), [&] {
    record("the File menu open a fifth time")();
    builder_app::testing::PressAtKeyboard(platform::forms::vbKeyRight, 0);
  }, std::chrono::seconds(20));
  auto other = std::make_shared<QWidget>();
  person.When("right onto greyed Commands a fourth time", prompt_is("KRL Client Commands"), [&, other] {
    record("right onto greyed Commands a fourth time")();
    other->resize(200, 100);
    other->show();
    other->activateWindow();
  }, std::chrono::seconds(20));
  person.When("the menus ended by another window", bar_ended, [&, other] {
    record("after another window")();
    other->hide();
    if (QWidget* frame = builder_app::testing::WindowOf("PCKRLMDIFrame")) frame->activateWindow();
  }, std::chrono::seconds(20));
  person.When("the frame active again", [] {
    QWidget* frame = builder_app::testing::WindowOf("PCKRLMDIFrame");
    return frame != nullptr && frame->isActiveWindow();
  }, [&] {
    record("the frame active again")();
    builder_app::testing::SaveScreenshot(builder_app::testing::WindowOf("PCKRLMDIFrame"), "dresko-greyed-ended-by-a-switch");
  }, std::chrono::seconds(20));
  builder_app::testing::DoScript(person, Steps(std::string(kSetLibraryLib1) + "menu view_element\n"
                                               "click CViewElementDlg IDOK\n"),
                                 [&](const appframe::ScriptStep& s) { looker.Look(s.at.form.empty() ? "PCKRLMDIFrame" : s.at.form); },
                                 "PCKRLMDIFrame");
  auto listed = [] {
    QListWidget* list = ViewList();
    return list != nullptr && list->count() == 40 && builder_app::testing::ClickablePoint(list).has_value();
  };
  // The first line's text pressed and dragged onto the workspace.
  int selected_after_drag = -2;
  person.When("the listing shown", listed, [] {
    QListWidget* list = ViewList();
    QWidget* frame = builder_app::testing::WindowOf("PCKRLMDIFrame");
    QMdiArea* area = frame == nullptr ? nullptr : frame->findChild<QMdiArea*>();
    if (area == nullptr) return;
    builder_app::testing::DragAndDrop(list, LinePoint(list, 0, false), area->viewport(),
                                      QPoint(area->viewport()->width() - 10, area->viewport()->height() - 10));
  });
  QColor selected_colour, before_text_colour;
  person.When("the drag over", [] { return platform::forms::DragSource() == nullptr; }, [&] {
    QListWidget* list = ViewList();
    selected_after_drag = list->currentRow();
    // The selected line as drawn: dark blue from its text (three character
    // widths in) to the row's end; its mark stands on the window's colour.
    if (selected_after_drag >= 0) {
      const QRect r = list->visualItemRect(list->item(selected_after_drag));
      const QImage shown = list->viewport()->grab().toImage();
      selected_colour = shown.pixelColor(r.right() - 2, r.center().y());
      before_text_colour = shown.pixelColor(r.left() + 1, r.center().y());
    }
  }, std::chrono::seconds(20));
  // The second line's mark pressed and moved on with the button held.
  bool dragged_from_mark = false;
  person.Then("press the second line's mark and move on", [&dragged_from_mark] {
    QListWidget* list = ViewList();
    const QPoint from = LinePoint(list, 1, true);
    builder_app::testing::DragAndDrop(list, from, list, from + QPoint(0, 60));
    dragged_from_mark = platform::forms::DragSource() != nullptr;
  });
  int selected_after_mark = -2;
  QSize mark_size;
  int parent_mark = -1, child_mark = -1;
  person.When("the second line expanded", [] {
    QListWidget* list = ViewList();
    return list != nullptr && list->count() == 42 &&
           list->item(1)->icon().pixmap(kMarkSize).toImage() ==
               platform::forms::qt::DrawSymbol(CViewWnd::kExpandedIcon, kMarkSize).toImage();
  }, [&] {
    QListWidget* list = ViewList();
    selected_after_mark = list->currentRow();
    dragged_from_mark = dragged_from_mark || platform::forms::DragSource() != nullptr;
    // The marks as drawn: the child line's stands in by three character
    // widths.
    mark_size = list->iconSize();
    parent_mark = MarkLeft(list, 0);  // E10.C, not selected
    child_mark = MarkLeft(list, 2);   // E11.C's generation 2
    builder_app::testing::SaveScreenshot(builder_app::testing::WindowOf("CViewWnd"), "dresko-CViewWnd--child-lines");
  }, std::chrono::seconds(30));
  // A button's prompt, then a click on the first line's text: the pane is
  // empty after the click.
  over_button();
  person.Then("click the first line's text", [] {
    QListWidget* list = ViewList();
    if (list != nullptr) builder_app::testing::ClickAt(list, LinePoint(list, 0, false));
  });
  person.When("the first line selected", [] { return ViewList() != nullptr && ViewList()->currentRow() == 0; },
              [] {}, std::chrono::seconds(20));
  person.When("the pane empty after the click", prompt_is(""), record("after a click on a line"),
              std::chrono::seconds(20));
  // End and Home at the keyboard.
  person.Then("End", [] { builder_app::testing::PressAtKeyboard(platform::forms::vbKeyEnd, 0); });
  int top_after_end = -2;
  bool last_shown_at_end = false;
  person.When("scrolled to the end", [] { return TopRowShown(ViewList()) > 20; }, [&] {
    QListWidget* list = ViewList();
    top_after_end = TopRowShown(list);
    last_shown_at_end = WholeInHeight(list, list->count() - 1);
    looker.Look("CViewWnd");
    builder_app::testing::SaveScreenshot(builder_app::testing::WindowOf("PCKRLMDIFrame"), "dresko-CViewWnd--end");
  }, std::chrono::seconds(20));
  person.Then("Home", [] { builder_app::testing::PressAtKeyboard(platform::forms::vbKeyHome, 0); });
  // Page Down: the line shown whole at the bottom comes to the top.
  int last_whole_at_top = -1, top_after_page = -2;
  person.When("scrolled to the top", [] { return TopRowShown(ViewList()) == 0; }, [&last_whole_at_top] {
    QListWidget* list = ViewList();
    for (int i = 0; i < list->count(); ++i)
      if (WholeInHeight(list, i)) last_whole_at_top = i;
    builder_app::testing::PressAtKeyboard(platform::forms::vbKeyPageDown, 0);
  }, std::chrono::seconds(20));
  person.When("a page down", [] { return TopRowShown(ViewList()) > 0; }, [&top_after_page] {
    top_after_page = TopRowShown(ViewList());
  }, std::chrono::seconds(20));
  // The Window menu: Refresh's prompt, then the view window's entry in its
  // list of open windows, whose prompt is empty.
  QMenu* window_menu = nullptr;
  person.Then("the Window menu, Refresh highlighted", [&window_menu] {
    window_menu = OpenWindowMenu();
    if (window_menu == nullptr) return;
    for (QAction* a : window_menu->actions())
      if (a->text() == "&Refresh") window_menu->setActiveAction(a);
  });
  person.When("Refresh's prompt", prompt_is("Refresh the data in view windows"), [&] {
    record("over Refresh")();
    for (QAction* a : window_menu->actions())
      if (a->property("window_list").toBool() && !a->isSeparator()) window_menu->setActiveAction(a);
  }, std::chrono::seconds(20));
  person.When("the view's entry prompt", prompt_is(""), [&] {
    record("over the view's entry")();
    // The screen as a person sees it: the open menu and the status bar.
    if (QScreen* screen = QGuiApplication::primaryScreen())
      screen->grabWindow(0).save(QString::fromStdString(std::string(SCREENSHOT_DIR) + "/dresko-window-list-entry.png"));
    for (QAction* a : window_menu->actions())
      if (a->text() == "&Refresh") window_menu->setActiveAction(a);
  }, std::chrono::seconds(20));
  // Then the pointer onto the separator below BVT Client, and onto the one
  // above the list of open windows: each clears the pane.
  auto onto_separator = [&window_menu](bool window_list) {
    for (QAction* a : window_menu->actions())
      if (a->isSeparator() && a->property("window_list").toBool() == window_list) {
        builder_app::testing::MoveTo(window_menu, window_menu->actionGeometry(a).center());
        break;
      }
  };
  person.When("Refresh's prompt again", prompt_is("Refresh the data in view windows"), [&] {
    record("over Refresh")();
    onto_separator(false);
  }, std::chrono::seconds(20));
  person.When("the separator's prompt", prompt_is(""), [&] {
    record("over the separator")();
    for (QAction* a : window_menu->actions())
      if (a->text() == "&Refresh") window_menu->setActiveAction(a);
  }, std::chrono::seconds(20));
  person.When("Refresh's prompt once more", prompt_is("Refresh the data in view windows"), [&] {
    record("over Refresh")();
    onto_separator(true);
  }, std::chrono::seconds(20));
  person.When("the window list's separator's prompt", prompt_is(""), [&] {
    record("over the window list's separator")();
    window_menu->hide();
  }, std::chrono::seconds(20));
  Walk(person, looker, "menu file_exit\nanswer yes Do you really want to exit?\n");
  RunDresko(folder.work.path(), person, folder.work / "journal.txt");
  builder_app::testing::UseRealInput(false);
  server.Join();
  EXPECT_EQ(person.failure(), "");
  EXPECT_EQ(prompts, (std::vector<std::string>{"at the start: Ready", "over the button: Change your local directory",
                                               "beside the buttons: Ready", "over greyed Fetch: Fetch a KRL element",
                                               "over the button: Change your local directory",
                                               "over the workspace: Ready", "over the button: Change your local directory",
                                               "over the menu bar: Ready", "over greyed Close All: Closes all open windows",
                                               "the File menu open: Connect to KRL Library/Change Directory/Exit",
                                               "over greyed Commands: KRL Client Commands", "after Esc: ",
                                               "the File menu open again: Connect to KRL Library/Change Directory/Exit",
                                               "right onto greyed Commands: KRL Client Commands",
                                               "right onto greyed View: View KRL elements, groups, generations, etc.",
                                               "right onto Options: Set the level of confirmations for KRL Client commands",
                                               "after Esc from Options: ",
                                               "the File menu open a third time: Connect to KRL Library/Change Directory/Exit",
                                               "right onto greyed Commands again: KRL Client Commands",
                                               "O from greyed Commands: Set the level of confirmations for KRL Client commands",
                                               "after Esc from Options again: ",
                                               "the File menu open a fourth time: Connect to KRL Library/Change Directory/Exit",
                                               "right onto greyed Commands a third time: KRL Client Commands",
                                               "after F10: ",
                                               "the File menu open a fifth time: Connect to KRL Library/Change Directory/Exit",
                                               "right onto greyed Commands a fourth time: KRL Client Commands",
                                               "after another window: ", "the frame active again: ",
                                               "over the button: Change your local directory",
                                               "after a click on a line: ",
                                               "over Refresh: Refresh the data in view windows",
                                               "over the view's entry: ",
                                               "over Refresh: Refresh the data in view windows",
                                               "over the separator: ",
                                               "over Refresh: Refresh the data in view windows",
                                               "over the window list's separator: "}));
  EXPECT_EQ(selected_after_drag, 0);
  EXPECT_EQ(selected_colour, QColor(0, 0, 100));
  EXPECT_NE(before_text_colour, QColor(0, 0, 100)) << "the highlight starts at the line's text";
  EXPECT_FALSE(dragged_from_mark);
  EXPECT_EQ(selected_after_mark, 1);
  EXPECT_EQ(mark_size, kMarkSize);
  EXPECT_GE(parent_mark, 0);
  EXPECT_EQ(child_mark - parent_mark, 24) << "three widths of the view font's characters";
  EXPECT_GT(top_after_end, 20);
  EXPECT_TRUE(last_shown_at_end) << "End shows the last line whole";
  EXPECT_GT(last_whole_at_top, 0);
  EXPECT_EQ(top_after_page, last_whole_at_top);
  EXPECT_EQ(looker.faults(), std::vector<std::string>{});
}

// The KRL Messages window of a Set Library that reports 31 lines: the last
// line shows whole at the bottom; at the keyboard Home scrolls to the first
// line, Page Down brings the line shown whole at the bottom to the top, End
// shows the last line whole at the bottom again. The lines are drawn a line
// of the window's font apart from its top edge.
TEST(DreskoInWindows, TheMessagesWindowsKeysScrollItsLines) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(300))) return;
  platform::forms::qt::EnsureApplication(true);
  FirstRunFolder folder;
  FakeKrlServer server;
  server.Run([](FakeKrlServer& s) {
    ASSERT_TRUE(s.StartStandard());
    KrlPacket p;
    ASSERT_TRUE(s.ReadRequest(&p));  // 11: set library
    EXPECT_EQ(p.type, 11);
    for (int i = 0; i < 30; ++i) s.SendPacket(101, 1, MessageData("%KRL-I-NOTE, note " + std::to_string(10 + i)));
    s.SendPacket(101, 1, MessageData("%KRL-S-LIBSET, KRL library LIB1 set"));
    s.SendPacket(0, 1, kEnd);
  });
  platform::testing::ScopedEnv port("PRAVIK_KRL_REXEC_PORT", std::to_string(server.rexec_port()));
  if (!builder_app::testing::UseRealInput(true))
    std::cout << "the mouse and the keys straight to Qt: no X display or no xdotool\n";
  platform::forms::qt::LayoutRules rules;
  ToolbarButtonsShareTheirEdges(rules);
  rules.centred = {"CSetLibraryDlg", "CRemotePasswordDlg"};
  appframe::qt::testing::Looker looker("dresko-messages-keys", rules);
  builder_app::testing::Person person;
  Walk(person, looker, kSetLibraryLib1);
  std::vector<std::string> reported;
  for (int i = 0; i < 30; ++i) reported.push_back("%KRL-I-NOTE, note " + std::to_string(10 + i));
  reported.push_back("%KRL-S-LIBSET, KRL library LIB1 set");
  auto messages = MessagesSurface;
  auto top = [&reported] { return TopLineShown(MessagesSurface(), reported); };
  auto shot = [](const char* name) {
    builder_app::testing::SaveScreenshot(builder_app::testing::WindowOf("PCKRLMDIFrame"), name);
  };
  bool last_whole_at_start = false, last_whole_at_end = false;
  int top_at_start = -1, last_whole_at_top = -1, top_after_page = -2, top_after_end = -2;
  int line_height = -1, drawn_line_height = -2;
  person.When("the 31 lines reported", [messages, top] {
    auto* list = messages();
    return list != nullptr && MessagesForm() != nullptr && MessagesForm()->view.contentHeight == 31 * DrawnLineHeight(list) &&
           builder_app::testing::ClickablePoint(list).has_value() && top() > 0;
  }, [&] {
    auto* list = messages();
    top_at_start = top();
    last_whole_at_start = WholeInHeight(list, reported[30]);
    line_height = MessagesForm()->view.lineHeight;
    drawn_line_height = DrawnLineHeight(list);
    shot("dresko-messages-keys-reported");
    // The keyboard to the messages window: a click on its lines.
    builder_app::testing::ClickAt(list, *builder_app::testing::ClickablePoint(list));
  }, std::chrono::seconds(60));
  person.When("the messages window has the keyboard", [] {
    QWidget* k = builder_app::testing::Keyboard();
    return k != nullptr && k->objectName().startsWith("CMessagesWnd");
  }, [] { builder_app::testing::PressAtKeyboard(platform::forms::vbKeyHome, 0); }, std::chrono::seconds(20));
  person.When("Home: the first line at the top", [top] { return top() == 0; }, [&] {
    last_whole_at_top = LastWholeShown(messages(), reported);
    builder_app::testing::PressAtKeyboard(platform::forms::vbKeyPageDown, 0);
  }, std::chrono::seconds(20));
  person.When("Page Down", [top] { return top() > 0; }, [&] {
    top_after_page = top();
    shot("dresko-messages-keys-page-down");
    builder_app::testing::PressAtKeyboard(platform::forms::vbKeyEnd, 0);
  }, std::chrono::seconds(20));
  person.When("End", [top, &top_after_page] { return top() > top_after_page; }, [&] {
    top_after_end = top();
    last_whole_at_end = WholeInHeight(messages(), reported[30]);
    shot("dresko-messages-keys-end");
  }, std::chrono::seconds(20));
  Walk(person, looker, "menu file_exit\nanswer yes Do you really want to exit?\n");
  RunDresko(folder.work.path(), person, folder.work / "journal.txt");
  builder_app::testing::UseRealInput(false);
  server.Join();
  EXPECT_TRUE(last_whole_at_start) << "the last line reported shows whole at the bottom";
  EXPECT_GT(last_whole_at_top, 0);
  EXPECT_EQ(top_after_page, last_whole_at_top);
  EXPECT_EQ(top_after_end, top_at_start);
  EXPECT_TRUE(last_whole_at_end) << "End shows the last line whole";
  EXPECT_EQ(line_height, drawn_line_height) << "the lines a line of the drawn font apart";
  EXPECT_EQ(looker.faults(), std::vector<std::string>{});
}

// Where a part of a scroll bar is drawn (its arrows, the page areas beside
// its thumb, the thumb), as the bar's style lays it out.
QRect BarPart(QScrollBar* bar, QStyle::SubControl part) {
  QStyleOptionSlider o;
  o.initFrom(bar);
  o.subControls = QStyle::SC_All;
  o.orientation = bar->orientation();
  if (o.orientation == Qt::Horizontal) o.state |= QStyle::State_Horizontal;
  o.minimum = bar->minimum();
  o.maximum = bar->maximum();
  o.sliderPosition = bar->sliderPosition();
  o.sliderValue = bar->value();
  o.singleStep = bar->singleStep();
  o.pageStep = bar->pageStep();
  o.upsideDown = false;
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &o, part, bar);
}

// The KRL Messages window's scroll bars at the mouse, in the program as
// started: Set Library reports 31 lines, one wider than the window. The
// vertical thumb dragged to the top shows the first line; a press below the
// thumb pages as the window's rules do (the line shown whole at the bottom
// comes to the top), a press on the down arrow moves one line; the
// horizontal thumb dragged half way draws the lines that many pixels left;
// the line that View Element then reports brings the view back to the left
// edge, at the bottom.
TEST(DreskoInWindows, TheMessagesWindowsScrollBarsScrollItsLinesByItsRules) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(300))) return;
  platform::forms::qt::EnsureApplication(true);
  FirstRunFolder folder;
  FakeKrlServer server;
  const std::string wide = "%KRL-I-WIDE, " + std::string(150, 'w');
  server.Run([&wide](FakeKrlServer& s) {
    ASSERT_TRUE(s.StartStandard());
    KrlPacket p;
    ASSERT_TRUE(s.ReadRequest(&p));  // 11: set library
    EXPECT_EQ(p.type, 11);
    // The wide line among the first, in view as the horizontal bar is used.
    for (int i = 0; i < 29; ++i) {
      if (i == 10) s.SendPacket(101, 1, MessageData(wide));
      s.SendPacket(101, 1, MessageData("%KRL-I-NOTE, note " + std::to_string(10 + i)));
    }
    s.SendPacket(101, 1, MessageData("%KRL-S-LIBSET, KRL library LIB1 set"));
    s.SendPacket(0, 1, kEnd);
    ASSERT_TRUE(s.ReadRequest(&p));  // 12: view element
    EXPECT_EQ(p.type, 12);
    s.SendPacket(101, 1, MessageData("%KRL-I-LISTED, the elements of LIB1"));
    s.SendPacket(104, 1, TextItemBytes(0x1005, "A.C") + TextItemBytes(0x1007, "main program") + kEnd);
    s.SendPacket(0, 1, kEnd);
  });
  platform::testing::ScopedEnv port("PRAVIK_KRL_REXEC_PORT", std::to_string(server.rexec_port()));
  if (!builder_app::testing::UseRealInput(true))
    std::cout << "the mouse and the keys straight to Qt: no X display or no xdotool\n";
  platform::forms::qt::LayoutRules rules;
  ToolbarButtonsShareTheirEdges(rules);
  rules.centred = {"CSetLibraryDlg", "CRemotePasswordDlg", "CViewElementDlg"};
  appframe::qt::testing::Looker looker("dresko-messages-bars", rules);
  builder_app::testing::Person person;
  Walk(person, looker, kSetLibraryLib1);
  std::vector<std::string> reported;
  for (int i = 0; i < 29; ++i) {
    if (i == 10) reported.push_back(wide);
    reported.push_back("%KRL-I-NOTE, note " + std::to_string(10 + i));
  }
  reported.push_back("%KRL-S-LIBSET, KRL library LIB1 set");
  reported.push_back("%KRL-I-LISTED, the elements of LIB1");
  auto messages = MessagesSurface;
  auto top = [&reported] { return TopLineShown(MessagesSurface(), reported); };
  auto bar = [messages](const char* name) {
    auto* list = messages();
    return list == nullptr ? nullptr : list->findChild<QScrollBar*>(name);
  };
  // Where the lines are drawn across: every one at the same left offset.
  auto left = [messages] {
    auto* list = messages();
    if (list == nullptr || list->runs().empty()) return 1;
    for (const auto& run : list->runs())
      if (run.x != list->runs()[0].x) return 1;
    return list->runs()[0].x;
  };
  auto shot = [](const char* name) {
    builder_app::testing::SaveScreenshot(builder_app::testing::WindowOf("PCKRLMDIFrame"), name);
  };
  bool bars_shown = false, last_whole_at_end = false, whole_again = false;
  int top_at_start = -1, last_whole_at_top = -1, top_after_page = -2, top_after_arrow = -2, hbar_after_line = -1;
  int char_width = -1, drawn_char_width = -2, content_width = -1, drawn_content_width = -2;
  int scrolled_left = 1, h_scroll = -1, scrolled_width = -1;
  bool wide_drawn_whole = false;
  person.When("the 31 lines reported", [messages, bar, top] {
    auto* list = messages();
    QScrollBar* v = bar("own_vertical_bar");
    // The window counts with the size its lines show in, less the bars.
    CMessagesWnd* wnd = MessagesForm();
    return list != nullptr && wnd != nullptr && wnd->view.contentHeight == 31 * DrawnLineHeight(list) &&
           builder_app::testing::ClickablePoint(list).has_value() && top() > 0 && v != nullptr && v->isVisible() &&
           v->value() > 0 && wnd->view.clientWidth == list->ViewSize().width() &&
           wnd->view.clientHeight == list->ViewSize().height();
  }, [&] {
    auto* list = messages();
    top_at_start = top();
    QScrollBar *v = bar("own_vertical_bar"), *h = bar("own_horizontal_bar");
    bars_shown = v->isVisible() && h != nullptr && h->isVisible() && v->maximum() > 31;
    // The widths are the ones the lines are drawn in.
    CMessagesWnd* wnd = MessagesForm();
    const QFontMetrics drawn(list->font());
    char_width = wnd->view.charWidth;
    drawn_char_width = drawn.horizontalAdvance(QChar('x'));
    content_width = wnd->view.contentWidth;
    drawn_content_width = drawn.horizontalAdvance(QString::fromStdString(wide)) + drawn_char_width;
    shot("dresko-messages-bars-reported");
    const QRect thumb = BarPart(v, QStyle::SC_ScrollBarSlider), groove = BarPart(v, QStyle::SC_ScrollBarGroove);
    builder_app::testing::DragAndDrop(v, thumb.center(), v, QPoint(groove.center().x(), groove.top()));
  }, std::chrono::seconds(60));
  person.When("the thumb at the top: the first line at the top", [top] { return top() == 0; }, [&] {
    last_whole_at_top = LastWholeShown(messages(), reported);
    QScrollBar* v = bar("own_vertical_bar");
    const QRect below = BarPart(v, QStyle::SC_ScrollBarAddPage);
    builder_app::testing::ClickAt(v, QPoint(below.center().x(), below.bottom() - 2));
  }, std::chrono::seconds(20));
  person.When("a press below the thumb", [top] { return top() > 0; }, [&] {
    top_after_page = top();
    QScrollBar* v = bar("own_vertical_bar");
    builder_app::testing::ClickAt(v, BarPart(v, QStyle::SC_ScrollBarAddLine).center());
  }, std::chrono::seconds(20));
  person.When("a press on the down arrow", [top, &top_after_page] { return top() != top_after_page; }, [&] {
    top_after_arrow = top();
    QScrollBar* h = bar("own_horizontal_bar");
    const QRect thumb = BarPart(h, QStyle::SC_ScrollBarSlider), groove = BarPart(h, QStyle::SC_ScrollBarGroove);
    builder_app::testing::DragAndDrop(h, thumb.center(), h, QPoint(groove.center().x(), groove.center().y()));
  }, std::chrono::seconds(20));
  person.When("the horizontal thumb half way", [left] { return left() < 0; }, [&] {
    scrolled_left = left();
    for (const auto& run : messages()->runs()) wide_drawn_whole = wide_drawn_whole || run.text == wide;
    h_scroll = MessagesForm()->view.hScroll;
    scrolled_width = MessagesForm()->view.contentWidth - MessagesForm()->view.clientWidth;
    shot("dresko-messages-bars-right");
  }, std::chrono::seconds(20));
  Walk(person, looker, "menu view_element\nclick CViewElementDlg IDOK\n");
  person.When("the line View Element reports", [messages, &reported] {
    return WholeInHeight(messages(), reported[31]);
  }, [&] {
    whole_again = left() == 0;
    hbar_after_line = bar("own_horizontal_bar")->value();
    last_whole_at_end = WholeInHeight(messages(), reported[31]);
    shot("dresko-messages-bars-new-line");
  }, std::chrono::seconds(30));
  Walk(person, looker, "menu file_exit\nanswer yes Do you really want to exit?\n");
  RunDresko(folder.work.path(), person, folder.work / "journal.txt");
  builder_app::testing::UseRealInput(false);
  server.Join();
  EXPECT_TRUE(bars_shown) << "both bars, the vertical one over the lines' pixels";
  EXPECT_EQ(char_width, drawn_char_width) << "the average character of the font drawn";
  EXPECT_EQ(content_width, drawn_content_width) << "the widest line as drawn, and a character";
  EXPECT_GT(top_at_start, 0);
  EXPECT_GT(last_whole_at_top, 0);
  EXPECT_EQ(top_after_page, last_whole_at_top) << "the line shown whole at the bottom comes to the top";
  EXPECT_EQ(top_after_arrow, top_after_page + 1);
  // Half the thumb's way is half the pixels the lines scroll by, not a
  // number of whole characters.
  EXPECT_EQ(scrolled_left, -h_scroll) << "the lines drawn left by the pixels scrolled";
  EXPECT_TRUE(wide_drawn_whole) << "no characters taken off the wide line's text";
  EXPECT_GT(h_scroll, scrolled_width / 3);
  EXPECT_LT(h_scroll, scrolled_width * 2 / 3);
  EXPECT_TRUE(whole_again) << "the new line brings the view back to the left edge";
  EXPECT_EQ(hbar_after_line, 0);
  EXPECT_TRUE(last_whole_at_end);
  EXPECT_EQ(looker.faults(), std::vector<std::string>{});
}

}  // namespace
}  // namespace codelib
