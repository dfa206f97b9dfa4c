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

#include <iostream>
#include <sstream>

#include "design/builder/app/tests/person.h"
#include "platform/appframe/qt/tests/on_display.h"
#include "platform/appframe/qt/windows.h"
#include "platform/appframe/script.h"
#include "platform/base/text.h"
#include "platform/forms/qt/renderer.h"
#include "platform/testing/testing.h"
#include "tools/codelib/mainframe.h"
#include "tools/codelib/program.h"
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

// The folder a test runs the program in, as the current directory.
class InFolder {
 public:
  explicit InFolder(const fs::path& dir) : before_(fs::current_path()) { fs::current_path(dir); }
  ~InFolder() { fs::current_path(before_); }

 private:
  fs::path before_;
};

TEST(DreskoInWindows, SetLibraryViewFetchAndTheMessagesByMouseAndKeyboard) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(300))) return;
  platform::forms::qt::EnsureApplication(true);
  platform::testing::TempDir work;
  std::ofstream(work.path() / "1st.run") << "";
  fs::create_directories(work / "windows");
  platform::testing::ScopedEnv windir("WINDIR", (work / "windows").string());
  platform::testing::ScopedEnv voltane("PRAVIK_PROGRAM_VOLTANE_EXE", std::nullopt);

  FakeKrlServer server;
  server.Run([](FakeKrlServer& s) {
    ASSERT_TRUE(s.StartStandard());
    KrlPacket p;
    ASSERT_TRUE(s.ReadRequest(&p));  // 11: set library
    EXPECT_EQ(p.type, 11);
    s.SendPacket(101, 1, MessageData("%KRL-S-LIBSET, KRL library LIB1 set"));
    s.SendPacket(0, 1, kEnd);
    ASSERT_TRUE(s.ReadRequest(&p));  // 12: view element
    EXPECT_EQ(p.type, 12);
    s.SendPacket(104, 1, TextItemBytes(0x1005, "A.C") + TextItemBytes(0x1007, "main program") + kEnd);
    s.SendPacket(0, 1, kEnd);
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
      "click CViewElementDlg IDOK\n"
      "choose CViewWnd lines A.C     \"main program\"\n"
      "menu commands_fetch\n"
      "click CFetchDlg IDOK\n"
      "menu commands_fetch\n"
      "type SUB/../X.C\n"
      "click CFetchDlg IDOK\n"
      "fill CFileNameTooLongDlg suggested_name GOOD.C\n"
      "click CFileNameTooLongDlg IDOK\n"
      "drag CViewWnd lines PCKRLMDIFrame toolbar_button(5) 0\n"
      "type why\n"
      "click CEnterCommentDlg IDOK\n"
      "menu options_known_libraries\n"
      "click CLibraryAliasesDlg new_alias\n"
      "click CNewLibraryAliasDlg IDCANCEL\n"
      "click CLibraryAliasesDlg IDOK\n"
      "menu view_messages\n"
      "click CMessagesWnd lines\n"
      "menu help_about\n"
      "click CAboutDlg IDOK\n");
  std::istringstream closing(
      "menu file_exit\n"
      "answer yes Do you really want to exit?\n");
  std::vector<appframe::ScriptStep> steps, closing_steps;
  std::string error;
  ASSERT_TRUE(appframe::ParseScript(script, steps, error)) << error;
  ASSERT_TRUE(appframe::ParseScript(closing, closing_steps, error)) << error;

  // The mouse and the keys through the X server where xdotool is there:
  // the drag as a person's hand makes it.
  if (!builder_app::testing::UseRealInput(true))
    std::cout << "the mouse and the keys straight to Qt: no X display or no xdotool\n";
  builder_app::testing::Person person;
  // The dialogs open in the middle of the screen; the toolbar's buttons lie
  // on the toolbar, the lines of the messages window on it.
  platform::forms::qt::LayoutRules rules;
  rules.centred = {"CSetLibraryDlg", "CRemotePasswordDlg", "CViewElementDlg", "CFetchDlg", "CAboutDlg",
                   "CFileNameTooLongDlg", "CEnterCommentDlg"};
  appframe::qt::testing::Looker looker("dresko", rules);
  builder_app::testing::DoScript(
      person, steps,
      [&](const appframe::ScriptStep& s) { looker.Look(s.at.form.empty() ? "PCKRLMDIFrame" : s.at.form); },
      "PCKRLMDIFrame");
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
  {
    InFolder in(work.path());
    DreskoProgram dresko;
    EXPECT_EQ(appframe::qt::testing::RunToolAsStarted(dresko.program(), (work / "journal.txt").string(), person), 0);
    EXPECT_TRUE(dresko.app().exited());
  }
  builder_app::testing::UseRealInput(false);
  server.Join();
  EXPECT_EQ(looker.faults(), std::vector<std::string>{});
  EXPECT_EQ(boxes, std::vector<std::string>{"options_set_password: There is currently no password set."});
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

}  // namespace
}  // namespace codelib
