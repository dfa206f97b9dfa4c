// What the main window's tests share: the demo dataset KIVROD as the
// utility creates it (its settings in the test's Windows directory, a small
// design database with the tables the sign-in checks read), a main window,
// and scripted steps that act on windows the start-up makes itself.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "design/builder/appservices/tests/fixture.h"
#include "design/builder/mainwindow/main_window.h"
#include "platform/forms/user.h"

namespace mainwindow::testing {

// Clicks a control of the loaded window named `form`.
std::function<void()> ClickOn(std::string form, std::string control, int index = -1);
// F1 in the active window `form`: the builder's help file opens once, and
// `form` stays active.
void HelpKeySteps(platform::forms::ScriptedUser& user, const std::string& form);
// Alt+G in the active window `form`: Guide Me shows the guide `id`; its
// Close leads back to `form`.
void GuideKeySteps(platform::forms::ScriptedUser& user, const std::string& form, const std::string& id);

class MainWindowTest : public appservices::testing::BuilderTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Rewrites the settings: `edit` gets the lines of the demo settings.
  void EditSettings(const std::function<void(std::vector<std::string>&)>& edit);
  // Removes the first line that starts with `prefix`.
  void RemoveSetting(const std::string& prefix);
  // The start-up steps up to an idle builder on the demo dataset: splash,
  // Select Dataset OK, Select Project Cancel, workflow information OK.
  void StartSteps(platform::forms::ScriptedUser& user);
  // Starts the builder with those steps and runs the script.
  void Start(platform::forms::ScriptedUser& user);

  std::unique_ptr<MainMenu> frame;
  std::filesystem::path root;
};

}  // namespace mainwindow::testing
