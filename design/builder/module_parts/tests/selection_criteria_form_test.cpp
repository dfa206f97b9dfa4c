// The selection criteria form in the running builder on the demo dataset
// KIVROD, driven by the scripted user: how its windows come by the base
// table of their design module.
#include <gtest/gtest.h>

#include <memory>

#include "design/builder/appservices/app_state.h"
#include "design/builder/find/finders.h"
#include "design/builder/module_parts/selection_criteria.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/builder/project_manager/design_tviews.h"
#include "platform/forms/runtime.h"

namespace module_parts::testing {
namespace {

namespace forms = platform::forms;
using forms::vbOK;

class SelectionCriteriaFormTest : public KivrodBuilderTest {
 protected:
  void SetUp() override {
    KivrodBuilderTest::SetUp();
    if (HasFatalFailure()) return;
    ResetFormsOf(selma_ms());
  }
  void TearDown() override {
    ResetFormsOf(selma_ms());
    MainWindowTest::TearDown();
  }
  SelectionCriteriaForm& Form(int n = 0) {
    return static_cast<SelectionCriteriaForm&>(*selma_ms().mVoForms.at(static_cast<std::size_t>(n)));
  }
  static std::string BaseTable(int n = 0) { return selma_ms_GetBufferValue("DATA", "tmp", "table_name", n); }
};

// A window loaded on its own opens a regular instance, which reads the base
// table of the current design module, not that of the window opened before.
TEST_F(SelectionCriteriaFormTest, AWindowLoadedDirectlyReadsTheBaseTableOfTheCurrentModule) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  std::unique_ptr<SelectionCriteriaForm> direct;
  user.Do("a second select-table module", [&] {
        OtherUser other(database.string(), "", "");
        ASSERT_TRUE(other.Exec("INSERT INTO qvd_screen_general (module_name, build_block, description, table_name) "
                               "VALUES ('RESLST', 'S_TAB', 'Reservations', 'RESERVATION')"));
      })
      .Do("open for CUSTLST", [&] {
        appservices::gVsCurrModule = "CUSTLST";
        appservices::gVsCurrBuildBlock = "S_TAB";
        selma_ms_OpenForm("DM_DETAILS/ /", 0, "WOLK_TOP_MENU", &project_manager::design_tviews());
      })
      .Check([&] { EXPECT_EQ(BaseTable(), "CUSTOMER"); })
      .Do("close", [&] { Form().com_close.UserClick(); })
      .Do("load directly for RESLST", [&] {
        appservices::gVsCurrModule = "RESLST";
        direct = std::make_unique<SelectionCriteriaForm>();
        direct->Show();
      })
      .Check([&] {
        EXPECT_FALSE(direct->Loaded());
        ASSERT_EQ(selma_ms().OpenWindows().size(), 1u);
        EXPECT_EQ(Form().Caption, "Maintain Selection Criteria[ 1] [RESLST] ");
        EXPECT_EQ(BaseTable(), "RESERVATION");
        Form().com_close.UserClick();
      });
  Start(user);
}

// Criterion 1 opened from the manager, its label changed and saved with its
// parameter; opened again and saved after another user deleted it: refused,
// and neither the criterion nor its parameter is written.
TEST_F(SelectionCriteriaFormTest, UpdatesACriterionAndRefusesOneAnotherUserDeleted) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  const std::string heading = "SELECT heading_text FROM qvd_common_select WHERE module_name = 'CUSTLST'";
  const std::string param =
      "SELECT description FROM qvd_screen_subparam WHERE module_name = 'CUSTLST' AND param_nr = '06'";
  user.Do("open criterion 1", [&] {
        appservices::gVsCurrModule = "CUSTLST";
        appservices::gVsCurrBuildBlock = "S_TAB";
        selma_ms_OpenForm("DM_DETAILS/1/", 0, "WOLK_TOP_MENU", &project_manager::design_tviews());
      })
      .Check([&] {
        EXPECT_EQ(selma_ms().State(0).FormMode, "UPDATE");
        EXPECT_EQ(Form().bas__heading_text.Text(), "Last Name");
      })
      .Do("select label", [&] {
        Form().bas__heading_text.SetFocus();
        SelectAll(Form().bas__heading_text)();
      })
      .Type("Surname")
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Query(heading), std::vector<std::string>{"Surname"});
        EXPECT_EQ(Query(param), std::vector<std::string>{"S_PAR, Surname"});
        EXPECT_EQ(selma_ms().State(0).FormMode, "SHOW");
      })
      .Enter()
      .Check([&] { EXPECT_EQ(selma_ms().State(0).FormMode, "UPDATE"); })
      .Do("another user", [&] {
        OtherUser other(database.string(), "", "");
        ASSERT_TRUE(other.Exec("DELETE FROM qvd_common_select WHERE module_name = 'CUSTLST' AND select_nr = '01'"));
      })
      .Do("select label", [&] {
        Form().bas__heading_text.SetFocus();
        SelectAll(Form().bas__heading_text)();
      })
      .Type("Mine")
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "This record has been updated by another user.")
      .Check([&] {
        EXPECT_EQ(selma_ms().State(0).FormMode, "UPDATE");
        EXPECT_EQ(Form().bas__heading_text.Text(), "Mine");
        EXPECT_EQ(Query(heading), std::vector<std::string>{});
        EXPECT_EQ(Query(param), std::vector<std::string>{"S_PAR, Surname"});
        Form().com_close.UserClick();
      })
      .Answer(forms::vbYes, "Form: Maintain Selection Criteria[ 1] [CUSTLST] .\n\nClose without saving your changes?")
      .Check([&] { EXPECT_FALSE(Form().Loaded()); });
  Start(user);
}

// The manager names a criterion by its stored number, with its leading
// zero, as its details tree keys it.
TEST_F(SelectionCriteriaFormTest, ACriterionOpenedFromTheManagerByItsStoredNumberIsShown) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open criterion 01", [&] {
        appservices::gVsCurrModule = "CUSTLST";
        appservices::gVsCurrBuildBlock = "S_TAB";
        selma_ms_OpenForm("DM_DETAILS/01/", 0, "WOLK_TOP_MENU", &project_manager::design_tviews());
      })
      .Check([&] {
        EXPECT_EQ(selma_ms_GetBufferValue("DATA", "qvd_common_select", "select_nr", 0), "01");
        EXPECT_EQ(selma_ms().State(0).FormMode, "UPDATE");
        EXPECT_EQ(Form().bas__select_nr.Text(), "1");
        EXPECT_EQ(Form().bas__heading_text.Text(), "Last Name");
        Form().com_close.UserClick();
      });
  Start(user);
}

}  // namespace
}  // namespace module_parts::testing
