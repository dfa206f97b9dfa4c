// Design > Delete Design Module: the question, the where-used check of the
// module's family and the delete from the design database with the removal
// from the open project.
#include <gtest/gtest.h>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/session.h"
#include "design/builder/mainwindow/tests/fixture.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/session_state.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/tree.h"

namespace mainwindow::testing {
namespace {

namespace forms = platform::forms;

const char* const kModuleTables[] = {
    "qvd_screen_general",   "qvd_screen_retu_data", "qvd_screen_subparam", "qvd_screen_functions",
    "qvd_screen_panels",    "qvd_common_select",    "qvd_screen_extsub",   "qvd_screen_extsubpar",
    "qvd_screen_fldpan",    "qvd_screen_fldtxtpan", "qvd_screen_formnames", "qvd_screen_messages",
    "qvd_screen_general_2"};

std::string Question(const std::string& m) {
  return "Important!\nBe aware of that Design Module " + m +
         " will be removed from the current project and deleted from the Design Database.\n"
         "Make sure that the module is removed from all other projects where it is used.\n"
         "Proceed with the delete operation ?";
}

void Sql(const std::string& sql) {
  design::ResultArray r;
  const int rc = appservices::WOLK_SrvExecSQL(sql, 100, r);
  ASSERT_TRUE(rc == 0 || rc == 3) << sql << appservices::WOLK_SrvErrorText();
}

int Rows(const std::string& table, const std::string& column, const std::string& module) {
  design::ResultArray r;
  const int rc = appservices::WOLK_SrvExecSQL(
      "SELECT COUNT(*) AS n FROM " + table + " WHERE " + column + " = '" + module + "'", 100, r);
  EXPECT_EQ(rc, 0) << table;
  return std::stoi(design::ResultColStr(r, "n"));
}

class DeleteDesignModuleTest : public MainWindowTest {
 protected:
  // The design-module tables with CUSTMA in each, ORDERS calling it, and
  // CUSTMA selected as the current module of an open project.
  void Prepare(const std::string& build_block) {
    Sql("CREATE TABLE qvd_screen_general (module_name CHAR(15), select_column CHAR(15), print_form CHAR(15))");
    Sql("CREATE TABLE qvd_screen_extsub (module_name CHAR(15), module_to_call CHAR(15))");
    for (const char* t : kModuleTables) {
      const std::string table = t;
      if (table != "qvd_screen_general" && table != "qvd_screen_extsub")
        Sql("CREATE TABLE " + table + " (module_name CHAR(15), calling_module CHAR(15))");
      Sql("INSERT INTO " + table + " (module_name) VALUES ('CUSTMA')");
    }
    Sql("CREATE TABLE IF NOT EXISTS qvd_screen_deli_data (calling_module CHAR(30), called_module CHAR(30))");
    Sql("INSERT INTO qvd_screen_deli_data VALUES ('CUSTMA', 'X')");
    Sql("UPDATE qvd_screen_retu_data SET calling_module = 'CUSTMA'");
    Sql("INSERT INTO qvd_screen_general (module_name) VALUES ('ORDERS')");
    appservices::gVsProject = "SALES";
    appservices::gVsCurrModule = "custma";
    appservices::gVsCurrBuildBlock = build_block;
    auto& win = project_manager::design_tviews();
    win.tree_design.SetSelectedItem(&win.tree_design.Add("MTAB#CUSTMA", "CUSTMA"));
  }
  bool Deleted() {
    int left = Rows("qvd_screen_deli_data", "calling_module", "CUSTMA") +
               Rows("qvd_screen_retu_data", "calling_module", "CUSTMA");
    for (const char* t : kModuleTables) left += Rows(t, "module_name", "CUSTMA");
    EXPECT_TRUE(left == 0 || left == 15) << left;
    return left == 0;
  }
};

TEST_F(DeleteDesignModuleTest, NoKeepsTheModule) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Check([&] { Prepare("M_TAB"); })
      .Menu(frame->M("design_menu"))
      .Menu(frame->M("deldm_m_item"))
      .Answer(forms::vbNo, Question("CUSTMA"))
      .Check([&] {
        EXPECT_FALSE(Deleted());
        EXPECT_EQ(forms::Screen().MousePointer(), forms::vbDefault);
        EXPECT_TRUE(project_manager::design_tviews().Actions().empty());
      });
  Start(user);
}

// Delete Design Module removes the module without asking; a later Remove
// from Project asks again.
TEST_F(DeleteDesignModuleTest, RemoveFromProjectAfterADeleteAsksAgain) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto& win = project_manager::design_tviews();
  user.Check([&] { Prepare("M_TAB"); })
      .Menu(frame->M("design_menu"))
      .Menu(frame->M("deldm_m_item"))
      .Answer(forms::vbYes, Question("CUSTMA"))
      .Check([&] {
        EXPECT_TRUE(Deleted());
        // The module left the project without a second question, and the
        // next removal asks again.
        EXPECT_FALSE(win.tree_design.Exists("MTAB#CUSTMA"));
        EXPECT_TRUE(win.AskRemoveModule);
        win.AskRemoveModule = false;
        win.tree_design.SetSelectedItem(&win.tree_design.Add("MTAB#ORDERS", "ORDERS"));
      })
      .Menu(frame->M("project_menu"))
      .Check([&] { EXPECT_EQ(frame->M("prjre_m_item").Caption, "&Remove ORDERS from Project"); })
      .Menu(frame->M("prjre_m_item"))
      .Answer(forms::vbNo, "Remove Design Module 'ORDERS' from the project?")
      .Check([&] {
        EXPECT_TRUE(win.AskRemoveModule);
        EXPECT_EQ(win.Actions(), (std::vector<std::string>{"REM_MODULE", "REM_MODULE"}));
      });
  Start(user);
}

struct ReferenceCase {
  const char* build_block;
  const char* reference;   // makes ORDERS refer to CUSTMA
  const char* refused_by;  // empty: allowed
};

class DeleteDesignModuleReferenceTest : public DeleteDesignModuleTest,
                                        public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(DeleteDesignModuleReferenceTest, TheFamilyDecidesWhichReferencesRefuse) {
  const ReferenceCase& c = GetParam();
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Check([&] {
        Prepare(c.build_block);
        Sql(c.reference);
      })
      .Menu(frame->M("design_menu"))
      .Menu(frame->M("deldm_m_item"))
      .Answer(forms::vbYes, Question("CUSTMA"));
  if (*c.refused_by)
    user.Answer(forms::vbOK, std::string("Deletion of module CUSTMA is not allowed.\n\nIs called/referenced from module ") +
                                 c.refused_by + ".");
  user.Check([&] {
    const bool refused = *c.refused_by;
    EXPECT_EQ(Deleted(), !refused);
    auto& win = project_manager::design_tviews();
    EXPECT_EQ(win.Actions(), refused ? std::vector<std::string>{} : std::vector<std::string>{"REM_MODULE"});
    // A deleted module left the project without a second question.
    EXPECT_EQ(win.tree_design.Exists("MTAB#CUSTMA"), refused);
    EXPECT_TRUE(win.AskRemoveModule);
    EXPECT_EQ(forms::Screen().MousePointer(), forms::vbDefault);
    EXPECT_EQ(Rows("qvd_screen_general", "module_name", "ORDERS"), 1);
  });
  Start(user);
}

INSTANTIATE_TEST_SUITE_P(
    Families, DeleteDesignModuleReferenceTest,
    ::testing::Values(
        ReferenceCase{"M_TAB", "INSERT INTO qvd_screen_extsub VALUES ('ORDERS', 'CUSTMA')", "ORDERS"},
        ReferenceCase{"M_TAB", "UPDATE qvd_screen_general SET select_column = 'CUSTMA' WHERE module_name = 'ORDERS'",
                      "ORDERS"},
        ReferenceCase{"M_TAB", "UPDATE qvd_screen_general SET print_form = 'CUSTMA' WHERE module_name = 'ORDERS'",
                      "ORDERS"},
        ReferenceCase{"S_TAB", "INSERT INTO qvd_screen_extsub VALUES ('ORDERS', 'CUSTMA')", "ORDERS"},
        ReferenceCase{"S_TAB", "UPDATE qvd_screen_general SET print_form = 'CUSTMA' WHERE module_name = 'ORDERS'",
                      "ORDERS"},
        // A select module's select column names no module that calls it.
        ReferenceCase{"S_TAB", "UPDATE qvd_screen_general SET select_column = 'CUSTMA' WHERE module_name = 'ORDERS'",
                      ""}));

TEST_F(DeleteDesignModuleTest, ADatabaseFailureDeletesNothing) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Check([&] {
        Prepare("M_TAB");
        Sql("DROP TABLE qvd_screen_messages");
      })
      .Menu(frame->M("design_menu"))
      .Menu(frame->M("deldm_m_item"))
      .Answer(forms::vbYes, Question("CUSTMA"))
      .AnswerStartingWith(forms::vbOK, "Delete of Design Module failed\r\n")
      .Check([&] {
        EXPECT_EQ(Rows("qvd_screen_general", "module_name", "CUSTMA"), 1);
        EXPECT_EQ(Rows("qvd_screen_panels", "module_name", "CUSTMA"), 1);
        EXPECT_TRUE(project_manager::design_tviews().Actions().empty());
        EXPECT_EQ(design::gVsIoStatus, "ODBC_UNEXPERROR");
      });
  Start(user);
}

}  // namespace
}  // namespace mainwindow::testing
