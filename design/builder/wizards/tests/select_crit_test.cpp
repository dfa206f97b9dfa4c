// The Selection Criteria window of a client module in the running builder
// on the demo dataset KIVROD, opened the way the Project and Design Manager
// opens it: the client module CUSTLST on CUSTOMER works through the server
// module CUSTSRV, whose criteria on CUSTOMER are on offer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/module_parts/selection_criteria.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/wizards/select_crit.h"
#include "design/builder/wizards/tests/layout_check.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace wizards::testing {
namespace {

namespace forms = platform::forms;
using forms::vbOK;
using Rows = std::vector<std::string>;

class SelectCritTest : public module_parts::testing::KivrodBuilderTest {
 protected:
  void SetUp() override {
    KivrodBuilderTest::SetUp();
    if (HasFatalFailure()) return;
    module_parts::selma_ms().Reset();
  }
  void TearDown() override {
    module_parts::selma_ms().Reset();
    design::gVsProjectType.clear();
    KivrodBuilderTest::TearDown();
  }
  // A criterion row of `module` on CUSTOMER.
  void Criterion(const std::string& module, const std::string& nr, const std::string& column,
                 const std::string& heading, const std::string& type, const std::string& range,
                 const std::string& value = " ") {
    Query("INSERT INTO qvd_common_select (module_name, select_nr, table_name, column_name, heading_text, "
          "select_value, select_type, range_selection, latest_update) VALUES ('" +
          module + "', '" + nr + "', 'CUSTOMER', '" + column + "', '" + heading + "', '" + value + "', '" + type +
          "', '" + range + "', NULL)");
  }
  // The builder signed in: CUSTLST is a client module of CUSTSRV; CUSTSRV
  // has criteria on the first `server` columns of CUSTOMER.
  void ClientOf(std::size_t server) {
    design::gVsProjectType = "ClientOnly";
    Query("UPDATE qvd_screen_general SET print_form = 'CUSTSRV', select_column = 'CUSTUPD' WHERE module_name = "
          "'CUSTLST'");
    Query("DELETE FROM qvd_common_select WHERE module_name IN ('CUSTLST', 'CUSTSRV')");
    static const char* kTypes[] = {"==", "=", "!<", "!>", "<", ">", "!="};
    for (std::size_t i = 0; i < server && i < columns_.size(); ++i)
      Criterion("CUSTSRV", (i < 9 ? "0" : "") + std::to_string(i + 1), columns_[i], "Server " + columns_[i],
                kTypes[i % 7], i == 2 ? "Y" : "N");
  }
  static SelectCrit& W() {
    auto* w = dynamic_cast<SelectCrit*>(forms::ActiveForm());
    if (!w) throw std::runtime_error("the Selection Criteria window is not the active window");
    return *w;
  }
  static Rows Entries(const forms::ListBox& list) {
    Rows out;
    for (int i = 0; i < list.ListCount(); ++i) out.push_back(list.List(i));
    return out;
  }
  static void Pick(forms::ListBox& list, const std::string& text) {
    for (int i = 0; i < list.ListCount(); ++i)
      if (list.List(i) == text) return list.UserClickItem(i);
    throw std::runtime_error(list.name() + " holds no " + text);
  }
  static std::string Entry(const std::string& column) { return "customer." + platform::ToLowerAscii(column); }
  forms::ScriptedUser& Open(forms::ScriptedUser& user) {
    return user.Do("Selection Criteria...", [] {
      ASSERT_TRUE(project_manager::gExplorerProcedures.select_client);
      project_manager::gExplorerProcedures.select_client("custlst", "customer");
    });
  }
  Rows Stored() {
    return Query("SELECT select_nr || ' ' || column_name || ' ' || select_type || ' ' || range_selection || ' ' || "
                 "heading_text FROM qvd_common_select WHERE module_name = 'CUSTLST' ORDER BY select_nr");
  }
  // The dictionary columns of CUSTOMER in the demo dataset, in name order.
  const Rows columns_{"COMP_NAME_ID", "CUSTOMER_ID",    "CU_ADDRESS", "CU_COUNTRY",     "CU_FIRST_NAME",
                      "CU_LAST_NAME", "CU_NOTE",        "CU_PHONE_NO", "CU_POSTAL_CODE", "CU_STREET",
                      "CU_TOTAL_AMOUNT"};
};

// A kept criterion keeps its heading and value and takes the server's
// type; one the server lacks is announced and dropped; a new one takes the
// server's type, range and heading; the stored rows follow the list order
// after Up; the added parameter rows go, the fixed ones stay.
TEST_F(SelectCritTest, SavesTheIncludedListInOrder) {
  const std::string a = columns_[0], b = columns_[2], gone = columns_[5];
  Rows fixed;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("data", [&] {
    ASSERT_EQ(Query("SELECT COUNT(*) FROM qvd_libdef_fields WHERE table_name = 'CUSTOMER'"), Rows{"11"});
    ClientOf(4);
    Criterion("CUSTLST", "01", a, "My heading", "!>", "N", "X1");
    Criterion("CUSTLST", "02", gone, "Gone", "=", "N");
    Query("DELETE FROM qvd_screen_subparam WHERE module_name = 'CUSTLST' AND param_nr = '30'");
    Query("INSERT INTO qvd_screen_subparam (module_name, param_nr, param_type, param_name, description, param_ret, "
          "param_length, mod_field_name, mod_field_mode, table_name, latest_update) VALUES ('CUSTLST', '30', 'A', "
          "'EXTRA', 'extra', 'N', 1, ' ', ' ', ' ', NULL)");
    ASSERT_EQ(Query("SELECT param_nr FROM qvd_screen_subparam WHERE module_name = 'CUSTLST' AND param_nr = '30'"),
              Rows{"30"});
    fixed = Query("SELECT param_nr FROM qvd_screen_subparam WHERE module_name = 'CUSTLST' AND param_nr <= '10' "
                  "ORDER BY param_nr");
    appservices::GenerationCandidates().clear();
  });
  Open(user)
      .Answer(vbOK, "The column '" + Entry(gone) +
                        "' is defined as selection criteria in your form.\r\n\r\nIt is not found in the referenced "
                        "Base Server COM object CUSTSRVDBEntity and will therefore be removed from the included list.")
      .Check([] { ExpectPlaced(W()); })
      .Check([&] {
        SelectCrit& w = W();
        EXPECT_EQ(w.Caption, "Selection Criteria");
        EXPECT_EQ(w.t_base_server.Caption, "CUSTSRVDBEntity");
        EXPECT_EQ(w.BaseServer(), "CUSTSRV");
        EXPECT_EQ(w.UpdatingServer(), "CUSTUPD");
        EXPECT_EQ(Entries(w.included_selcrit), Rows{Entry(a)});
        // The server's other criteria, in its order, without the kept one.
        EXPECT_EQ(Entries(w.available_selcrit), (Rows{Entry(columns_[1]), Entry(b), Entry(columns_[3])}));
        EXPECT_FALSE(w.colinfo_frame_sel.Visible());
      })
      // Column information of the range criterion.
      .Do("click", [&] { Pick(W().available_selcrit, Entry(b)); })
      .Do("show info", [] { W().com_colinfo.UserClick(); })
      .Check([&] {
        SelectCrit& w = W();
        EXPECT_EQ(w.com_colinfo.Caption, "Hide Column &Info");
        EXPECT_EQ(w.colinfo_frame_sel.Caption, " Available Column, '" + Entry(b) + "' ");
        EXPECT_EQ(w.col_domain_sel.Caption, "'>=', Range");
        EXPECT_FALSE(w.col_dtype_sel.Caption.empty());
      })
      .Do("b in", [&] {
        Pick(W().available_selcrit, Entry(b));
        W().com_right_one_sel.UserClick();
      })
      .Check([&] {
        // The entry at the removed place is selected.
        EXPECT_EQ(W().available_selcrit.List(W().available_selcrit.ListIndex()), Entry(columns_[3]));
        EXPECT_EQ(Entries(W().included_selcrit), (Rows{Entry(a), Entry(b)}));
      })
      .Do("b up", [&] {
        Pick(W().included_selcrit, Entry(b));
        W().com_up_sel.UserClick();
      })
      .Check([&] { EXPECT_EQ(Entries(W().included_selcrit), (Rows{Entry(b), Entry(a)})); })
      .Do("kept one", [&] { Pick(W().included_selcrit, Entry(a)); })
      .Check([&] {
        EXPECT_EQ(W().colinfo_frame_sel.Caption, " Included Column, '" + Entry(a) + "' ");
        EXPECT_EQ(W().col_domain_sel.Caption, "'='");
      })
      .Do("save", [] { W().com_save.UserClick(); })
      .Check([] { EXPECT_NE(forms::ActiveForm()->name(), "select_crit"); });
  Start(user);

  EXPECT_EQ(Stored(), (Rows{"01 " + b + " !< Y Server " + b, "02 " + a + " == N My heading"}));
  EXPECT_EQ(Query("SELECT select_value FROM qvd_common_select WHERE module_name = 'CUSTLST' AND select_nr = '02'"),
            Rows{"X1"});
  // The added parameter row is gone; the range criterion "01" has its "to"
  // parameter again.
  EXPECT_EQ(Query("SELECT param_nr FROM qvd_screen_subparam WHERE module_name = 'CUSTLST' AND param_nr > '10' ORDER "
                  "BY param_nr"),
            Rows{"15"});
  EXPECT_EQ(Query("SELECT param_nr FROM qvd_screen_subparam WHERE module_name = 'CUSTLST' AND param_nr <= '10' "
                  "ORDER BY param_nr"),
            fixed);
  const auto& marked = appservices::GenerationCandidates();
  EXPECT_NE(std::find(marked.begin(), marked.end(), "CUSTLST"), marked.end());

  // The criteria data module reads them back in that order.
  module_parts::selma_ms().PrepareSlot(1, 0, "", 0);
  module_parts::selma_ms_SetBufferValue("DATA", "tmp", "module_name", 0, "CUSTLST");
  module_parts::selma_ms_SetBufferValue("DATA", "qvd_common_select", "select_nr", 0, "");
  appservices::gVsCurrModule = "CUSTLST";
  ASSERT_EQ(module_parts::selma_mc_GetRecord("READ_FIRST", 0, ""), 0);
  EXPECT_EQ(module_parts::selma_ms_GetBufferValue("DATA", "qvd_common_select", "column_name", 0), b);
}

// ">>" with more than nine on offer: Save refuses and writes nothing; "<"
// three times, and nine are stored "01" to "09". Emptying the included list
// disables its buttons; Save on it refuses.
TEST_F(SelectCritTest, RefusesMoreThanNineAndNone) {
  const std::size_t offered = columns_.size();
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("data", [&] { ClientOf(offered); });
  Open(user)
      .Check([] {
        EXPECT_TRUE(Entries(W().included_selcrit).empty());
        EXPECT_TRUE(W().com_right_all_sel.Enabled());
        // "<" and "<<" start enabled, with nothing to move.
        EXPECT_TRUE(W().com_left_one_sel.Enabled());
        EXPECT_TRUE(W().com_left_all_sel.Enabled());
      })
      .Do("< on nothing", [] { W().com_left_one_sel.UserClick(); })
      .Do("<< on nothing", [] { W().com_left_all_sel.UserClick(); })
      .Check([] { EXPECT_TRUE(Entries(W().included_selcrit).empty()); })
      .Do("save none", [] { W().com_save.UserClick(); })
      .Answer(vbOK, "No selection columns included. Please select one or more columns from the available list.")
      .Do(">>", [] { W().com_right_all_sel.UserClick(); })
      .Check([&] {
        EXPECT_EQ(static_cast<std::size_t>(W().included_selcrit.ListCount()), offered);
        EXPECT_FALSE(W().com_right_one_sel.Enabled());
        EXPECT_TRUE(W().com_up_sel.Enabled());
      })
      .Do("save all", [] { W().com_save.UserClick(); })
      .Answer(vbOK, "Max 9 selection columns can be included. Please remove one or more columns from the included "
                    "list.")
      .Check([this] { EXPECT_TRUE(Stored().empty()); })
      .Do("remove to nine", [&] {
        for (std::size_t i = 9; i < offered; ++i) {
          W().included_selcrit.UserClickItem(W().included_selcrit.ListCount() - 1);
          W().com_left_one_sel.UserClick();
        }
      })
      .Check([] {
        // Removing the last entry selects the one before it.
        EXPECT_EQ(W().included_selcrit.ListIndex(), 8);
      })
      .Do("save nine", [] { W().com_save.UserClick(); })
      .Check([] { EXPECT_NE(forms::ActiveForm()->name(), "select_crit"); });
  Start(user);
  const Rows stored = Stored();
  ASSERT_EQ(stored.size(), 9u);
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(stored[i].substr(0, 3 + columns_[i].size()),
                                                "0" + std::to_string(i + 1) + " " + columns_[i]);

  forms::ScriptedUser again{forms::kManualClock};
  Open(again)
      .Do("<<", [] { W().com_left_all_sel.UserClick(); })
      .Check([] {
        for (auto* b : {&W().com_left_one_sel, &W().com_left_all_sel, &W().com_up_sel, &W().com_down_sel})
          EXPECT_FALSE(b->Enabled()) << b->name();
        EXPECT_TRUE(W().com_right_one_sel.Enabled());
      })
      .Do("cancel", [] { W().com_cancel.UserClick(); });
  Start(again);
  EXPECT_EQ(Stored().size(), 9u);
}

// Without a base server nothing is on offer and every stored criterion is
// dropped from the list (it stays stored until a save).
TEST_F(SelectCritTest, WithoutBaseServer) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("data", [&] {
    ClientOf(3);
    Query("UPDATE qvd_screen_general SET print_form = ' ' WHERE module_name = 'CUSTLST'");
    Criterion("CUSTLST", "01", columns_[0], "H", "=", "N");
  });
  Open(user)
      .Answer(vbOK, "The column '" + Entry(columns_[0]) +
                        "' is defined as selection criteria in your form.\r\n\r\nIt is not found in the referenced "
                        "Base Server COM object DBEntity and will therefore be removed from the included list.")
      .Check([] {
        EXPECT_TRUE(Entries(W().available_selcrit).empty());
        EXPECT_TRUE(Entries(W().included_selcrit).empty());
        EXPECT_EQ(W().t_base_server.Caption, "");
        EXPECT_FALSE(W().com_right_one_sel.Enabled());
      })
      .Do("cancel", [] { W().com_cancel.UserClick(); });
  Start(user);
  EXPECT_EQ(Stored().size(), 1u);
}

// The failures of the window, each told with the database's text: at load
// a table of the criteria or of the dictionary that cannot be read (what
// can be read is still shown); at save the deletes, then the dictionary
// look-up of the first criterion. A failed save keeps the window open and
// the stored criteria as they were.
TEST_F(SelectCritTest, FailuresAreToldAndKeepTheStoredCriteria) {
  auto rename = [this](const std::string& from, const std::string& to) {
    return [this, from, to] { Query("ALTER TABLE " + from + " RENAME TO " + to); };
  };
  Rows stored;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("data", [&] {
    ClientOf(4);
    Criterion("CUSTLST", "01", columns_[0], "Kept", "==", "N");
    stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
  });
  user.Do("no dictionary", rename("qvd_libdef_fields", "qvd_libdef_fieldsx"));
  Open(user)
      .AnswerStartingWith(vbOK, "Error while retrieving list of columns\r\n")
      .Check([] {
        EXPECT_TRUE(W().ColumnInfoTable().empty());
        EXPECT_EQ(Entries(W().included_selcrit), Rows{Entry("COMP_NAME_ID")});
        EXPECT_EQ(W().available_selcrit.ListCount(), 3);
      })
      .Do("cancel", [] { W().com_cancel.UserClick(); })
      .Do("dictionary back", rename("qvd_libdef_fieldsx", "qvd_libdef_fields"))
      .Do("no criteria", rename("qvd_common_select", "qvd_common_selectx"));
  Open(user)
      .AnswerStartingWith(vbOK, "Error while retrieving list of included selection criteria\r\n")
      .AnswerStartingWith(vbOK, "Error while retrieving list of selection columns\r\n")
      .Check([] {
        EXPECT_TRUE(Entries(W().included_selcrit).empty());
        EXPECT_TRUE(Entries(W().available_selcrit).empty());
        EXPECT_FALSE(W().ColumnInfoTable().empty());
      })
      .Do("cancel", [] { W().com_cancel.UserClick(); })
      .Do("criteria back", rename("qvd_common_selectx", "qvd_common_select"));
  Open(user)
      .Do("no parameters", rename("qvd_screen_subparam", "qvd_screen_subparamx"))
      .Do("save", [] { W().com_save.UserClick(); })
      .AnswerStartingWith(vbOK, "Error while deleting Design Module selection criteria.\r\n")
      .Check([] { EXPECT_EQ(forms::ActiveForm()->name(), "select_crit"); })
      .Do("parameters back", rename("qvd_screen_subparamx", "qvd_screen_subparam"))
      .Do("no dictionary", rename("qvd_libdef_fields", "qvd_libdef_fieldsx"))
      .Do("save", [] { W().com_save.UserClick(); })
      .AnswerStartingWith(vbOK, "Update of Design Module selection criteria failed\r\n")
      .Check([] { EXPECT_EQ(forms::ActiveForm()->name(), "select_crit"); })
      .Do("dictionary back", rename("qvd_libdef_fieldsx", "qvd_libdef_fields"))
      .Do("cancel", [] { W().com_cancel.UserClick(); });
  Start(user);
  EXPECT_EQ(Stored(), stored);
}

// A base table of 55 columns: the column information of every one, read in
// pages of 50, with the check box of a one-character column whose domain
// is formatted "###" on the second page too.
TEST_F(SelectCritTest, ColumnInformationOfAWideTableOnEveryPage) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("a wide table", [&] {
    ClientOf(0);
    Query("INSERT INTO qvd_libdef_gl_fields (domain_name, format_code) VALUES ('YESNO', '###')");
    for (int i = 1; i <= 55; ++i) {
      char name[8];
      std::snprintf(name, sizeof name, "W%02d", i);
      // W02 holds two characters and W54 has no domain; every other column
      // is a one-character flag of YESNO.
      Query("INSERT INTO qvd_libdef_fields (table_name, column_name, key_part_1, comment_text, domain_name, "
            "data_type, char_input, decimals, storage_type, char_stored, lov_code) VALUES ('WIDE', '" +
            std::string(name) + "', '0', 'Flag', '" + (i == 54 ? "" : "YESNO") + "', 'A', 1, 0, 'A', " +
            (i == 2 ? "2" : "1") + ", '')");
    }
  });
  user.Do("Selection Criteria...", [] { project_manager::gExplorerProcedures.select_client("custlst", "wide"); })
      .Check([] {
        std::map<std::string, std::string> control;
        for (const ColumnInfoRow& row : W().ColumnInfoTable())
          if (row[0] == "wide") control[row[1]] = row[5];
        ASSERT_EQ(control.size(), 55u);
        for (const auto& [column, type] : control)
          EXPECT_EQ(type, column == "w02" || column == "w54" ? "TEXTBOX" : "CHECKBOX") << column;
      })
      .Do("cancel", [] { W().com_cancel.UserClick(); });
  Start(user);
}

}  // namespace
}  // namespace wizards::testing
