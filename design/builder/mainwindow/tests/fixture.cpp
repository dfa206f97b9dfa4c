#include "design/builder/mainwindow/tests/fixture.h"

#include <gtest/gtest.h>

#include <fstream>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/guide/guide_windows.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/generation_status.h"
#include "design/dbaccess/session_state.h"
#include "design/utility/shell/demo_dataset.h"
#include "platform/forms/form.h"
#include "platform/forms/runtime.h"
#include "platform/shell/help.h"

namespace mainwindow::testing {

namespace fs = std::filesystem;
namespace forms = platform::forms;
using appservices::testing::SettingsLines;
using appservices::testing::WriteSettings;

namespace {
fs::path Templates() {
  const char* source = std::getenv("PRAVIK_SOURCE_DIR");
  return fs::path(source && *source ? source : PRAVIK_SOURCE_DIR) / "design" / "templates";
}
}  // namespace

std::function<void()> ClickOn(std::string form, std::string control, int index) {
  return [form, control, index] {
    for (forms::Form* f : forms::Forms())
      if (f->name() == form) return f->Ctl(control, index).UserClick();
    throw forms::ScriptFailure("no loaded window " + form);
  };
}

void HelpKeySteps(forms::ScriptedUser& user, const std::string& form) {
  user.Do("no help yet", [] { platform::shell::ClearHelpRecord(); })
      .Key(forms::vbKeyF1)
      .Check([form] {
        const auto record = platform::shell::HelpRecord();
        ASSERT_EQ(record.size(), 1u) << form;
        EXPECT_EQ(record[0].file, appservices::gVsWolkExeDir + "\\WOLKHELP.HLP");
        EXPECT_EQ(forms::ActiveForm()->name(), form);
      });
}

void GuideKeySteps(forms::ScriptedUser& user, const std::string& form, const std::string& id) {
  user.Key('G', forms::vbAltMask)
      .Check([id] {
        auto* guide = dynamic_cast<guide::GuideFormModal*>(forms::ActiveForm());
        ASSERT_NE(guide, nullptr) << id;
        EXPECT_EQ(guide->guide_id, id);
      })
      .Do("close Guide Me", ClickOn("guide_form_modal", "com_close"))
      .Check([form] { EXPECT_EQ(forms::ActiveForm()->name(), form); });
}

void MainWindowTest::SetUp() {
  BuilderTest::SetUp();
  forms::ResetRuntime();
  ResetMainWindowGlobals();
  appservices::ResetShownTableAndModule();
  appservices::gVsShowTooltips.clear();
  appservices::gVsProjectClient.clear();
  design::gVsProjectType.clear();
  appservices::gVsCurrView.clear();
  appservices::gVsCurrBuildBlock.clear();
  appservices::gVsCurrModule.clear();
  appservices::gVsCurrTable.clear();
  utility::DemoDatasetResult r = utility::CreateDemoDataset(
      Templates(), tmp / "demo",
      [this](const fs::path&, const fs::path& database, const std::string&, const std::string&) -> std::string {
        fs::copy_file(MakeDesignDatabase(), database, fs::copy_options::overwrite_existing);
        return "";
      });
  ASSERT_TRUE(r.ok) << r.message;
  root = tmp / "demo";
  // The help file that the sign-in checks (the project templates come with
  // the dataset's template directory).
  std::ofstream(root / "BIN" / "WOLKHELP.HLP") << "help";
  forms::ResetRuntime();
  frame = std::make_unique<MainMenu>();
}

void MainWindowTest::TearDown() {
  project_files::ResetPrjProgress();
  project_files::ResetCurrentProject();
  frame.reset();
  appservices::gVoMdiFrame = nullptr;
  appservices::gVoPopupForm = nullptr;
  BuilderTest::TearDown();
}

void MainWindowTest::EditSettings(const std::function<void(std::vector<std::string>&)>& edit) {
  auto lines = SettingsLines();
  edit(lines);
  WriteSettings(lines);
}

void MainWindowTest::RemoveSetting(const std::string& prefix) {
  EditSettings([&](std::vector<std::string>& lines) {
    for (auto it = lines.begin(); it != lines.end(); ++it)
      if (it->rfind(prefix, 0) == 0) {
        lines.erase(it);
        return;
      }
  });
}

void MainWindowTest::StartSteps(forms::ScriptedUser& user) {
  user.Wait(8000)
      .Do("Select Dataset OK", ClickOn("start_mini", "comOK"))
      .Do("Select Project Cancel", ClickOn("sel_project", "com_cancel"))
      .Do("Workflow Information OK", ClickOn("enter_builder", "comOK"));
}

void MainWindowTest::Start(forms::ScriptedUser& user) {
  user.Run([this] { frame->Show(); });
}

}  // namespace mainwindow::testing
