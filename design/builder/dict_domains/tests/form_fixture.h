// The running builder on the demo dataset KIVROD for the dictionary
// windows: the main window started by the scripted user, the demo loaded
// into its design database, and queries and changes of another user.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "design/builder/mainwindow/tests/fixture.h"

namespace dict_domains::testing {

class DictFormTest : public mainwindow::testing::MainWindowTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Rows of a query, first column, trimmed.
  std::vector<std::string> Query(const std::string& sql);
  // A statement of another user of the design database.
  void OtherUser(const std::string& sql);

  std::filesystem::path database;
};

}  // namespace dict_domains::testing
