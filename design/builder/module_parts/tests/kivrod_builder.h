// The running builder on the demo dataset KIVROD: the main window's test
// with the dataset's design database loaded by the system's own loader, and
// what the form tests on it share.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "design/builder/mainwindow/tests/fixture.h"
#include "platform/forms/controls.h"

namespace module_parts::testing {

class KivrodBuilderTest : public mainwindow::testing::MainWindowTest {
 protected:
  void SetUp() override;
  // The first column of each row of a query on the builder's connection,
  // right-trimmed; committed at once.
  std::vector<std::string> Query(const std::string& sql);
  // Selects the whole text of the focused text box, so that typing replaces it.
  static std::function<void()> SelectAll(platform::forms::TextBox& box);

  std::filesystem::path database;
};

}  // namespace module_parts::testing
