// The start-up and the close of the builder, scripted on the demo dataset.
#include <gtest/gtest.h>

#include <fstream>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/session.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/mainwindow/tests/fixture.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/windir.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace mainwindow::testing {
namespace {

namespace fs = std::filesystem;
namespace forms = platform::forms;

using MainWindowStartupTest = MainWindowTest;

std::vector<std::string> Prompts() {
  std::vector<std::string> p;
  for (const auto& b : forms::GetJournal().boxes()) p.push_back(b.prompt);
  return p;
}

TEST_F(MainWindowStartupTest, DemoDatasetSignsInAndTheBuilderWaits) {
  EditSettings([](std::vector<std::string>& lines) {
    lines.push_back("KIVRODPROJ3=ORDERS");  // a later line: the empty PROJ3 line counts first
    lines.insert(lines.begin() + 1, {"NewInDictMenu=yes", "CurrTableBackColor1=abc", "CurrModBackColor1=255"});
  });
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Check([&] {
    EXPECT_EQ(frame->Caption, "PRAVIK [KIVROD]");
    EXPECT_EQ(appservices::gVoMdiFrame, frame.get());
    EXPECT_EQ(appservices::gVsSessionState, "ACTIVE");
    EXPECT_EQ(design::gVsDataset, "KIVROD");
    EXPECT_EQ(gVsProjectDirectory, appservices::GetSetting("KIVRODProjectDirectory=").value());
    EXPECT_EQ(gVsServerDirectory, appservices::GetSetting("KIVRODServerDirectory=").value());
    EXPECT_EQ(appservices::gVsVbExeDir, appservices::GetSetting("VBexeDirectory=").value());
    EXPECT_EQ(appservices::gVsVb4DefaultExe, "16");
    EXPECT_EQ(gVsTpLongNames, "N");
    // The sign-in has taken the queues from the operator's row.
    EXPECT_EQ(appservices::gVsBatchQueue, "BATCH_A");
    EXPECT_EQ(appservices::gVsPrintQueue, "PRINT_A");
    EXPECT_EQ(appservices::gVsNewInDictMenu, "N");
    EXPECT_FALSE(frame->M("dict_new_submenu").Visible());
    EXPECT_FALSE(frame->M("dictionary_sep_0").Visible());
    EXPECT_EQ(appservices::gVsNewInDesMenu, "Y");
    EXPECT_EQ(appservices::CurrTableBackColor1, 8454143);
    EXPECT_EQ(appservices::CurrModBackColor1, 255);
    // An empty PROJ line gives the three-character caption.
    EXPECT_EQ(frame->M("project1_item").Caption, "&1 ");
    EXPECT_EQ(frame->M("project3_item").Caption, "&3 ");
    // No toolbar keys: both rows stay hidden, tips on.
    EXPECT_FALSE(frame->tool_bar[0].Visible());
    EXPECT_FALSE(frame->tool_bar[1].Visible());
    EXPECT_EQ(appservices::gVsShowTooltips, "Y");
    EXPECT_TRUE(gVsVbReloadAdvice.rfind(" file has been modified by the Builder", 0) == 0);
    // Cancelled project choice: no manager opened.
    EXPECT_FALSE(dictionary_manager::dict_tviews().FormLoaded());
    EXPECT_FALSE(project_manager::design_tviews().FormLoaded());
    EXPECT_TRUE(appservices::gVsProject.empty());
    EXPECT_TRUE(Prompts().empty());
  });
  // Closing without a project asks one question.
  user.Menu(frame->M("exit_item")).Answer(forms::vbYes, "Do you really want to exit PRAVIK, Builder?");
  Start(user);
  EXPECT_FALSE(frame->Loaded());
  EXPECT_EQ(appservices::gVoMdiFrame, nullptr);
  EXPECT_NE(appservices::gVsSessionState, "ACTIVE");
  EXPECT_EQ(Prompts().size(), 1u);
}

TEST_F(MainWindowStartupTest, NewProjectCancelledOpensBothManagers) {
  EditSettings([](std::vector<std::string>& lines) {
    lines.insert(lines.begin() + 1, "ShowEnterBuilderForm=0");
    for (auto& l : lines)
      if (l == "KIVRODEnableTp=N") l = "KIVRODEnableTp=  Ylong  ";
  });
  forms::ScriptedUser user{forms::kManualClock};
  user.Wait(8000)
      .Do("Select Dataset OK", ClickOn("start_mini", "comOK"))
      .Do("New", ClickOn("sel_project", "opt_new"))
      .Do("Select Project OK", ClickOn("sel_project", "com_ok"))
      .Do("New Project Cancel", ClickOn("new_project", "com_cancel"));
  Start(user);
  EXPECT_EQ(frame->SelProjOptionValue(), "NEW");
  EXPECT_EQ(gVsTpLongNames, "Y");
  EXPECT_TRUE(dictionary_manager::dict_tviews().Visible());
  EXPECT_TRUE(project_manager::design_tviews().Visible());
  EXPECT_EQ(project_manager::design_tviews().tree_generate.Item("Code Generation Request").Text, "Code Generation");
  for (forms::Form* f : forms::Forms()) EXPECT_NE(f->name(), "enter_builder");
}

// A missing required setting ends the builder with its message.
TEST_F(MainWindowStartupTest, MissingRequiredSettingsEndTheBuilder) {
  const std::string path = appservices::SettingsFile();
  struct Case {
    std::string remove;
    std::string message;
    int warnings = 0;  // the sign-in's own warnings about the missing key
  };
  auto label = [&](const std::string& l) {
    return "Label '" + l + "' in file " + path + " not found, startup will be interrupted";
  };
  const std::vector<Case> cases = {
      {"DefaultDatasetInfo=", "Can not find DefaultDatasetInfo in the INI file (" + path + ")."},
      {"VBexeDirectory=", label("VBexeDirectory=")},
      {"KIVRODServerDirectory=", label("KIVRODServerDirectory=")},
      {"WOLKexeDirectory=", label("WOLKexeDirectory="), 1},
      {"KIVRODProjectTemplate=", label("KIVRODProjectTemplate="), 1},
      {"KIVRODProjectDirectory=", label("KIVRODProjectDirectory="), 1},
      {"KIVRODModulesDirectory=", label("KIVRODModulesDirectory="), 1},
      {"KIVRODProjectExeDirectory=", label("KIVRODProjectExeDirectory="), 1},
  };
  const std::string saved = appservices::testing::SettingsBytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remove);
    std::ofstream(path, std::ios::binary) << saved;
    RemoveSetting(c.remove);
    const std::string before = appservices::testing::SettingsBytes();
    forms::ResetRuntime();
    frame = std::make_unique<MainMenu>();
    forms::ScriptedUser user{forms::kManualClock};
    if (c.remove != "DefaultDatasetInfo=") user.Wait(8000).Do("Select Dataset OK", ClickOn("start_mini", "comOK"));
    for (int i = 0; i < c.warnings; ++i) user.AnswerStartingWith(forms::vbOK, "");
    if (c.warnings) user.Answer(forms::vbYes, "Do you want to proceed with login despite given warnings ?");
    user.Answer(forms::vbOK, c.message);
    Start(user);
    EXPECT_TRUE(forms::Ended());
    EXPECT_FALSE(frame->Loaded());
    // Ending at a message leaves the settings file untouched beyond the
    // start aid's own switch.
    if (c.remove == "DefaultDatasetInfo=") EXPECT_EQ(appservices::testing::SettingsBytes(), before);
    if (appservices::gVsSessionState == "ACTIVE") appservices::WOLK_SrvLogout();
  }
}

TEST_F(MainWindowStartupTest, MissingSettingsFileEndsWithTheFirstMessage) {
  fs::remove(appservices::SettingsFile());
  forms::ScriptedUser user{forms::kManualClock};
  user.Answer(forms::vbOK, "Can not find DefaultDatasetInfo in the INI file (" + appservices::SettingsFile() + ").");
  Start(user);
  EXPECT_TRUE(forms::Ended());
  const auto& boxes = forms::GetJournal().boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].buttons, forms::vbCritical | forms::vbOKOnly);
  EXPECT_EQ(boxes[0].title, "PRAVIK, Builder");
}

}  // namespace
}  // namespace mainwindow::testing
