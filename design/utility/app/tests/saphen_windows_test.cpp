// saphen --gui at work: the utility's own start-up in real windows (the Qt
// view of the form run time) on the demo dataset, walked by a person with
// the mouse and the keyboard: sign-in, the Operator form with a new
// operator saved, Close Dataset, New Dataset and Exit. Each window is
// checked by the Qt view's layout check as it is acted on (a screenshot of
// each in the build tree); then the design database and the settings file
// hold what the walk left. On a display of its own under Xvfb where it is
// installed, else offscreen.
#include <gtest/gtest.h>

#include <sstream>

#include "design/builder/app/tests/person.h"
#include "design/builder/appservices/tests/fixture.h"
#include "design/dbaccess/tests/db_fixture.h"
#include "design/utility/app/in_windows.h"
#include "design/utility/app/tests/odbc_probe.h"
#include "design/utility/app/tests/saphen_steps.h"
#include "platform/appframe/qt/tests/on_display.h"
#include "platform/appframe/script.h"
#include "platform/base/text.h"
#include "platform/forms/qt/renderer.h"

namespace {

namespace fs = std::filesystem;

class SaphenInWindows : public appservices::testing::BuilderTest {};

TEST_F(SaphenInWindows, SignInAnOperatorAndANewDatasetByMouseAndKeyboard) {
  if (appframe::qt::testing::RanOnOwnDisplay(std::chrono::seconds(300))) return;
  platform::forms::qt::EnsureApplication(true);
  const fs::path design_database = saphen_testing::MakeLoadedDemo(tmp / "demo");

  // The sign-in as a person does it at the keyboard: the dataset typed, Tab
  // past Find to the user name, Enter for OK.
  std::istringstream script(std::string("menu open_item\n"
                                        "click Signin datasource\n"
                                        "type KIVROD\n"
                                        "key TAB\n"
                                        "key TAB\n"
                                        "type admin\n"
                                        "key ENTER\n"
                                        "answer ok\n"
                                        "answer yes Do you want to proceed\n") +
                            "menu oper_item\n"
                            "click oprma_mB bas__op_username\n"
                            "type audop\n"
                            "key TAB\n"
                            "click oprma_mB bas__op_name\n"
                            "type Audit Operator\n"
                            "click oprma_mB com_save\n"
                            "click oprma_mB com_close\n"
                            "menu close_item\n"
                            "menu new_item\n"
                            "click newds_ub txtDataset\n"
                            "type projx\n"
                            "click newds_ub cmdOK\n"
                            "answer ok Dataset 'PROJX' created.\n"
                            "menu exit_item\n");
  std::vector<appframe::ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(appframe::ParseScript(script, steps, error)) << error;

  builder_app::testing::Person person;
  platform::forms::qt::LayoutRules rules;
  rules.stacked = {
      {"UTILITY", "percent_ind", "status_bar_info", "the progress gauge is shown over the status text while work goes on"}};
  appframe::qt::testing::Looker looker("saphen", rules);
  builder_app::testing::DoScript(
      person, steps, [&](const appframe::ScriptStep& s) { looker.Look(s.at.form.empty() ? "UTILITY" : s.at.form); },
      "UTILITY");
  person.Begin();
  EXPECT_EQ(utility::RunInWindows((tmp / "journal.txt").string()), 0);
  EXPECT_EQ(person.failure(), "") << platform::ReadFileBytes(tmp / "journal.txt").value_or("");
  EXPECT_TRUE(person.done());
  EXPECT_EQ(looker.faults(), std::vector<std::string>{});
  looker.ExpectSeen({"UTILITY", "Signin", "oprma_mB", "newds_ub"});

  saphen_testing::Odbc design(platform::testing::OdbcTestEnv::SqliteConnectionString(design_database));
  ASSERT_TRUE(design.ok());
  EXPECT_EQ(design.Column("SELECT op_name FROM qvd_system_operator WHERE op_username = 'AUDOP'"),
            std::vector<std::string>{"Audit Operator"});
  const auto settings = platform::ReadFileBytes(windir->path() / "PRAVIK_31F.INI");
  ASSERT_TRUE(settings.has_value());
  EXPECT_NE(settings->find("\r\n[PROJX...]\r\n"), std::string::npos) << *settings;
  EXPECT_TRUE(fs::is_regular_file(tmp / "demo" / "PROJX" / "DBASE" / "PROJX.MDB"));
}

}  // namespace
