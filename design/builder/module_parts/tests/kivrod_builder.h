// The running builder on the demo dataset KIVROD: the main window's test
// with the dataset's design database loaded by the system's own loader, and
// what the form tests on it share.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/mainwindow/tests/fixture.h"
#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/dbaccess/tests/db_fixture.h"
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
  // Focuses the text box and selects its whole text.
  static std::function<void()> Replace(platform::forms::TextBox& box);
  // The maintenance window of `module` of building block `block`, the
  // current design module of project ORDERS: for a master-table module
  // Design > Edit <module> Design Details > Maintain M TAB...; a select-table
  // module's window, which no command of the builder opens, through its
  // support module with the explorer's context.
  platform::forms::ScriptedUser& OpenDesignModule(platform::forms::ScriptedUser& user, const std::string& module,
                                                  const std::string& block);
  // Drops every window of the form of `support`, the finders and what the
  // Project and Design Manager holds: the start and end of a form's test.
  static void ResetFormsOf(appservices::MaintenanceSupport& support);
  // Today as six digits in the workstation's order.
  static std::string TodayShort();

  // Moves the dataset to a schema of its own on the PostgreSQL server of
  // the environment: its data source becomes "PRAVIK_PG", loaded from the
  // same structure file, and the schema's role signs in as the demo user.
  // Skips the test when no server is given.
  void UsePostgres();
  bool OnPostgres() const { return postgres_ != nullptr; }
  // Another user of the dataset's design database, on whichever database
  // the test uses.
  OtherUser AnotherUser() const;

  std::filesystem::path database;

 private:
  std::unique_ptr<design::testing::PostgresSchema> postgres_;
};

}  // namespace module_parts::testing
