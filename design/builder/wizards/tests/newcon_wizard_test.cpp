// The New Connection wizard in the running builder on the demo dataset
// KIVROD, opened through the procedure that the builder gives the Project
// and Design Manager: CUSTMAS (master table, button 1 used, fields on the
// main form and tab 1) calls CUSTLST; ORDMAS is a further master-table
// module on CUSTOMER.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/connections/connection.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/wizards/newcon_wizard.h"
#include "design/builder/wizards/tests/layout_check.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"
#include "platform/shell/help.h"

namespace project_manager {
// The manager's own step for a new connection, as its trees take it.
struct ExplorerAccess {
  static void NewConnection(const std::string& from, const std::string& to, std::string& result) {
    design_tviews().DMDetailsAction("NEW_CONN", from, to, result);
  }
};
}  // namespace project_manager

namespace wizards::testing {
namespace {

namespace forms = platform::forms;
using forms::vbOK;
using Rows = std::vector<std::string>;

class NewConnWizardTest : public module_parts::testing::KivrodBuilderTest {
 protected:
  void SetUp() override {
    KivrodBuilderTest::SetUp();
    if (HasFatalFailure()) return;
    appservices::GenerationCandidates().clear();
    Kept().clear();
  }
  // Signs in and adds the module ORDMAS.
  forms::ScriptedUser& Begin(forms::ScriptedUser& user) {
    StartSteps(user);
    return user.Do("ORDMAS", [this] {
      Query("INSERT INTO qvd_screen_general (module_name, table_name, build_block, description, pc_shortname, "
            "pc_modal) VALUES ('ORDMAS', 'CUSTOMER', 'M_TAB', 'Orders', 'ordmas', 'N')");
      ASSERT_EQ(Query("SELECT build_block FROM qvd_screen_general WHERE module_name = 'ORDMAS'"), Rows{"M_TAB"});
    });
  }
  static NewConnWizard& W() {
    auto* w = dynamic_cast<NewConnWizard*>(forms::ActiveForm());
    if (!w) throw std::runtime_error("the wizard is not the active window");
    return *w;
  }
  static Rows Entries(const forms::ComboBox& list) {
    Rows out;
    for (int i = 0; i < list.ListCount(); ++i) out.push_back(list.List(i));
    return out;
  }
  // Opens the wizard from `from` to `to` as the manager does; `result`
  // gets "Y" when the manager counts the connection as made, else empty.
  static forms::ScriptedUser& Open(forms::ScriptedUser& user, const std::string& from, const std::string& to,
                                   std::string& result) {
    return user.Do("New connection", [from, to, &result] {
      ASSERT_TRUE(project_manager::gExplorerProcedures.new_connection);
      std::string word;
      project_manager::ExplorerAccess::NewConnection(from, to, word);
      result = word == "Y" ? "Y" : "";
      std::string kept, called;
      project_manager::design_tviews().GetNewConnInfo(kept, called);
      Kept().push_back(kept);
    });
  }
  // The calling module that the manager kept after each opening: empty
  // when no connection was made.
  static Rows& Kept() {
    static Rows kept;
    return kept;
  }
  Rows Connections() {
    return Query("SELECT module_name || '>' || module_to_call || ' ' || after_update FROM qvd_screen_extsub ORDER BY "
                 "module_name, module_to_call");
  }
  // Fields of CUSTMAS whose button `n` is enabled, as "panel table.column".
  Rows Enabled(int n) {
    return Query("SELECT panel_name || ' ' || table_name || '.' || column_name FROM qvd_screen_fldpan WHERE "
                 "module_name = 'CUSTMAS' AND prog_func_" +
                 std::to_string(n) + " = 'Y' ORDER BY panel_name, table_name, column_name");
  }
};

// Attribute fields of the main form and tab 1 for button 2: the refusal
// without a tab, then the connection row, the button row with its quoted
// caption and the fields; read back by the connection data module.
TEST_F(NewConnWizardTest, ConnectsWithAButtonOnAttributeFields) {
  Rows attribute_fields;
  std::string result = "unset";
  forms::ScriptedUser user{forms::kManualClock};
  Begin(user).Do("fields", [&] {
    attribute_fields = Query(
        "SELECT panel_name || ' ' || table_name || '.' || column_name FROM qvd_screen_fldpan WHERE module_name = "
        "'CUSTMAS' AND field_type <> 'K' AND panel_name IN ('WOLK_PC_DBOX_BP', 'WOLK_PC_DBOX_E1') ORDER BY "
        "panel_name, table_name, column_name");
    ASSERT_GT(attribute_fields.size(), 2u);
    ASSERT_TRUE(Enabled(2).empty());
  });
  Open(user, "custmas", "ordmas", result)
      .Check([] { ExpectPlaced(W()); })
      .Check([] {
        NewConnWizard& w = W();
        EXPECT_EQ(w.Caption, "Define a New Design Module Connection");
        EXPECT_EQ(w.t_conn_info.Caption, "Connection from Design Module custmas to Design Module ordmas");
        EXPECT_EQ(Entries(w.com_button), (Rows{"<No Button>", "2", "3", "4", "5", "6", "7", "8"}));
        EXPECT_EQ(w.com_button.Text(), "2");
        EXPECT_TRUE(w.opt_keyfld.Value());
        EXPECT_FALSE(w.chk_main.Enabled());
        EXPECT_FALSE(w.TabBox(3).Enabled());
      })
      .Do("attribute fields", [] { W().opt_attrfld.UserClick(); })
      .Check([] {
        NewConnWizard& w = W();
        EXPECT_TRUE(w.chk_main.Enabled());
        EXPECT_TRUE(w.TabBox(1).Enabled());
        // No field on tab 3: never enabled.
        EXPECT_FALSE(w.TabBox(3).Enabled());
        EXPECT_EQ(w.TabBox(3).Value(), forms::vbUnchecked);
      })
      .Do("caption", [] { W().button_caption.SetFocus(); })
      .Type("Cust's orders")
      .Do("ok without a tab", [] { W().com_ok.UserClick(); })
      .Answer(vbOK, " The 'Attribute Fields' option has been selected but no tab option is checked.")
      .Check([this] { EXPECT_EQ(Connections(), Rows{"CUSTMAS>CUSTLST 0"}); })
      .Do("main and tab 1", [] {
        W().chk_main.UserClick();
        W().TabBox(1).UserClick();
      })
      .Do("ok", [] { W().com_ok.UserClick(); })
      .Check([] { EXPECT_NE(forms::ActiveForm()->name(), "newcon_wizard"); });
  Start(user);
  EXPECT_EQ(result, "Y");
  EXPECT_EQ(Connections(), (Rows{"CUSTMAS>CUSTLST 0", "CUSTMAS>ORDMAS 0"}));
  EXPECT_EQ(Query("SELECT function_text || '|' || module_or_panel || '|' || validation_code FROM "
                  "qvd_screen_functions WHERE module_name = 'CUSTMAS' AND prog_func_nr = '2'"),
            Rows{"Cust's orders|ORDMAS|N"});
  EXPECT_EQ(Enabled(2), attribute_fields);
  // Generation is requested in the manager's tree alone
  // (RequestsTheGenerationOfBothModules).
  EXPECT_TRUE(appservices::GenerationCandidates().empty());

  // The connection window's data module reads the new connection.
  connections::conma_ms().PrepareSlot(1, 0, "", 0);
  appservices::gVsCurrModule = "CUSTMAS";
  connections::conma_ms_SetBufferValue("DATA", "qvd_screen_extsub", "module_to_call", 0, "ORDMAS");
  ASSERT_EQ(connections::conma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(connections::conma_ms_GetBufferValue("DATA", "qvd_screen_extsub", "after_update", 0), "0");
  connections::conma_ms().Reset();
}

// With the manager open, a completed OK requests the generation of the
// calling and the called module in the manager's tree, by the names the
// manager gave, in upper case; the list of the modules changed since their
// last generation gets nothing.
TEST_F(NewConnWizardTest, RequestsTheGenerationOfBothModules) {
  std::string result = "unset";
  Rows before, after;
  auto requests = [] {
    Rows out;
    const forms::Node* root = project_manager::design_tviews().tree_generate.Find("Code Generation Request");
    if (root)
      for (const forms::Node* n : root->Children()) out.push_back(n->Text);
    return out;
  };
  forms::ScriptedUser user{forms::kManualClock};
  Begin(user).Do("manager", [&] {
    // The manager shows the open dataset, as when it hands a connection over.
    project_manager::design_tviews().Show();
    ASSERT_TRUE(project_manager::design_tviews().tree_generate.Exists("Code Generation Request"));
    before = requests();
  });
  Open(user, "custmas", "ordmas", result)
      .Do("ok", [] { W().com_ok.UserClick(); })
      .Check([&] {
        EXPECT_NE(forms::ActiveForm()->name(), "newcon_wizard");
        after = requests();
      });
  Start(user);
  EXPECT_EQ(result, "Y");
  EXPECT_EQ(Connections(), (Rows{"CUSTMAS>CUSTLST 0", "CUSTMAS>ORDMAS 0"}));
  Rows added;
  for (const std::string& text : after)
    if (std::find(before.begin(), before.end(), text) == before.end()) added.push_back(text);
  EXPECT_EQ(added, (Rows{"CUSTMAS", "ORDMAS"}));
  EXPECT_TRUE(appservices::GenerationCandidates().empty());
}

// Key fields with button 3: only the key fields of the main form.
TEST_F(NewConnWizardTest, KeyFieldsGetTheButton) {
  std::string result;
  forms::ScriptedUser user{forms::kManualClock};
  Begin(user);
  Open(user, "custmas", "ordmas", result)
      .Do("button 3", [] { W().com_button.UserChoose(2); })
      .Do("ok", [] { W().com_ok.UserClick(); });
  Start(user);
  EXPECT_EQ(result, "Y");
  EXPECT_EQ(Enabled(3), Query("SELECT panel_name || ' ' || table_name || '.' || column_name FROM qvd_screen_fldpan "
                              "WHERE module_name = 'CUSTMAS' AND field_type = 'K' AND panel_name = 'WOLK_PC_DBOX_BP' "
                              "ORDER BY panel_name, table_name, column_name"));
}

// The reverse of an existing connection is refused: from the select-table
// module CUSTLST without a window, and from ORDMAS after ORDMAS is called.
// "<No Button>" stores the connection alone; Cancel answered No keeps the
// window, Yes tells the manager that nothing was made.
TEST_F(NewConnWizardTest, RecursionNoButtonAndCancel) {
  std::string first = "unset", second = "unset", third = "unset";
  forms::ScriptedUser user{forms::kManualClock};
  Begin(user);
  Open(user, "custlst", "custmas", first)
      .Answer(vbOK, "A connection from Design Module CUSTMAS to Design Module CUSTLST is found.\r\nRecursive module "
                    "connections are not allowed.")
      .Check([&] {
        EXPECT_EQ(first, "");
        EXPECT_NE(forms::ActiveForm()->name(), "newcon_wizard");
      });
  Open(user, "ordmas", "custmas", second)
      .Check([] {
        EXPECT_EQ(W().t_conn_info.Caption, "Connection from Design Module ordmas to Design Module custmas");
        // ORDMAS has no fields and no buttons.
        EXPECT_EQ(W().com_button.Text(), "1");
        EXPECT_FALSE(W().TabBox(1).Enabled());
      })
      .Do("no button", [] { W().com_button.UserChoose(0); })
      .Check([] {
        EXPECT_FALSE(W().opt_allfld.Enabled());
        EXPECT_FALSE(W().button_caption.Enabled());
      })
      .Do("cancel", [] { W().com_cancel.UserClick(); })
      .Answer(forms::vbNo, "Cancel the creation of a new Design Module connection ?")
      .Do("ok", [] { W().com_ok.UserClick(); });
  Open(user, "custmas", "ordmas", third)
      .Do("ok", [] { W().com_ok.UserClick(); })
      .Answer(vbOK, "A connection from Design Module ORDMAS to Design Module CUSTMAS is found.\r\nRecursive module "
                    "connections are not allowed.")
      .Do("cancel", [] { W().com_cancel.UserClick(); })
      .Answer(forms::vbYes, "Cancel the creation of a new Design Module connection ?");
  Start(user);
  EXPECT_EQ(second, "Y");
  EXPECT_EQ(third, "");
  // The wizard empties the manager's kept calling module itself; a made
  // connection leaves it as it was.
  EXPECT_EQ(Kept(), (Rows{"", "ordmas", ""}));
  EXPECT_EQ(Connections(), (Rows{"CUSTMAS>CUSTLST 0", "ORDMAS>CUSTMAS 0"}));
  EXPECT_TRUE(Query("SELECT prog_func_nr FROM qvd_screen_functions WHERE module_name = 'ORDMAS'").empty());
}

// CUSTMAS with all eight buttons used: "<No Button>" alone, chosen; the
// options, the caption and the tabs are off, and OK stores the connection
// without a button.
TEST_F(NewConnWizardTest, NoFreeButtonConnectsWithoutAButton) {
  std::string result;
  Rows buttons;
  forms::ScriptedUser user{forms::kManualClock};
  Begin(user).Do("buttons 2 to 8", [&] {
    for (int n = 2; n <= 8; ++n)
      Query("INSERT INTO qvd_screen_functions (module_name, prog_func_nr, function_text, activate_code, "
            "validation_code, module_or_panel, description, function_type, latest_update) VALUES ('CUSTMAS', '" +
            std::to_string(n) + "', 'B', ' ', 'N', 'CUSTLST', ' ', ' ', '2026-01-01 00:00:00')");
    buttons = Query("SELECT prog_func_nr || module_or_panel FROM qvd_screen_functions WHERE module_name = 'CUSTMAS' "
                    "ORDER BY prog_func_nr");
    ASSERT_EQ(buttons.size(), 8u);
  });
  Open(user, "custmas", "ordmas", result)
      .Check([] {
        NewConnWizard& w = W();
        EXPECT_EQ(Entries(w.com_button), Rows{"<No Button>"});
        EXPECT_EQ(w.com_button.Text(), "<No Button>");
        for (forms::Control* c : std::initializer_list<forms::Control*>{&w.opt_nofld, &w.opt_keyfld, &w.opt_attrfld,
                                                                         &w.opt_allfld, &w.button_caption, &w.chk_main})
          EXPECT_FALSE(c->Enabled()) << c->name();
        for (int k = 1; k <= 8; ++k) EXPECT_FALSE(w.TabBox(k).Enabled()) << k;
      })
      .Do("ok", [] { W().com_ok.UserClick(); })
      .Check([] { EXPECT_NE(forms::ActiveForm()->name(), "newcon_wizard"); });
  Start(user);
  EXPECT_EQ(result, "Y");
  EXPECT_EQ(Connections(), (Rows{"CUSTMAS>CUSTLST 0", "CUSTMAS>ORDMAS 0"}));
  EXPECT_EQ(Query("SELECT prog_func_nr || module_or_panel FROM qvd_screen_functions WHERE module_name = 'CUSTMAS' "
                  "ORDER BY prog_func_nr"),
            buttons);
}

// F1 asks the help for "new_conn" (a keyword without a topic number: the
// keyword search), Alt+G opens the guide "NEW_CONN", Hint tells its two
// lines in an information box. "Attribute Fields" with no tab ticked stores
// the connection when no button is made. Only the reverse connection is
// refused: with ORDMAS calling CUSTMAS and CUSTMAS calling CUSTLST, CUSTLST
// may call ORDMAS (a select-table module, connected without a window).
TEST_F(NewConnWizardTest, KeysHintAndAConnectionClosingAChain) {
  std::string cancelled = "unset", chain = "unset", closing = "unset";
  forms::ScriptedUser user{forms::kManualClock};
  Begin(user);
  Open(user, "custmas", "ordmas", cancelled)
      .Do("no help yet", [] { platform::shell::ClearHelpRecord(); })
      .Key(forms::vbKeyF1)
      .Check([] {
        const auto record = platform::shell::HelpRecord();
        ASSERT_EQ(record.size(), 1u);
        EXPECT_FALSE(appservices::HelpContextOf("new_conn").has_value());
        EXPECT_EQ(record[0].command, platform::shell::HelpCommand::kPartialKey);
        EXPECT_EQ(record[0].file, appservices::gVsWolkExeDir + "\\WOLKHELP.HLP");
      });
  mainwindow::testing::GuideKeySteps(user, "newcon_wizard", "NEW_CONN");
  user.Do("hint", [] { W().com_hint.UserClick(); })
      .Answer(vbOK,
              "Only Command Buttons not already used in the calling Design Module are shown.\nThe chosen Command Button "
              "will be enabled for the selected form fields.")
      .Check([] {
        const auto boxes = forms::GetJournal().Texts(forms::JournalKind::Box);
        ASSERT_FALSE(boxes.empty());
        EXPECT_NE(boxes.back().find(" | " + std::to_string(forms::vbOKOnly | forms::vbInformation) + " -> "),
                  std::string::npos)
            << boxes.back();
      })
      .Do("cancel", [] { W().com_cancel.UserClick(); })
      .Answer(forms::vbYes, "Cancel the creation of a new Design Module connection ?");
  // "Attribute Fields" without a tab asks for none when no button is made.
  Open(user, "ordmas", "custmas", chain)
      .Do("attribute fields", [] { W().opt_attrfld.UserClick(); })
      .Do("no button", [] { W().com_button.UserChoose(0); })
      .Check([] { EXPECT_TRUE(W().opt_attrfld.Value()); })
      .Do("ok", [] { W().com_ok.UserClick(); });
  Open(user, "custlst", "ordmas", closing).Check([] { EXPECT_NE(forms::ActiveForm()->name(), "newcon_wizard"); });
  Start(user);
  EXPECT_EQ(cancelled, "");
  EXPECT_EQ(chain, "Y");
  EXPECT_EQ(closing, "Y");
  EXPECT_EQ(Connections(), (Rows{"CUSTLST>ORDMAS 0", "CUSTMAS>CUSTLST 0", "ORDMAS>CUSTMAS 0"}));
}

// What each choice of "Button Enabled In" enables, one called module a
// case: "All Fields" every field of the form, keys included; "No Fields"
// the non-key fields of the tabs ticked before it was chosen, or of every
// panel with none ticked. InsertConnectionButton itself stores a caption
// with a quote; when the field update fails, the connection row stays,
// the button row goes, no field changes and the window stays open.
TEST_F(NewConnWizardTest, EachFieldChoiceEnablesItsFields) {
  struct Case {
    const char* called;
    int button;
    std::function<void()> choose;
    const char* fields;  // the fields of CUSTMAS that get the button
  };
  const Case cases[] = {
      {"ORD1", 4, [] { W().opt_allfld.UserClick(); }, "panel_name LIKE 'WOLK_PC_DBOX_%'"},
      {"ORD2", 5,
       [] {
         W().opt_attrfld.UserClick();
         W().chk_main.UserClick();
         W().opt_nofld.UserClick();
       },
       "field_type <> 'K' AND panel_name = 'WOLK_PC_DBOX_BP'"},
      {"ORD3", 6, [] { W().opt_nofld.UserClick(); }, "field_type <> 'K'"},
  };
  auto choose_button = [](int n) {
    for (int i = 0; i < W().com_button.ListCount(); ++i)
      if (W().com_button.List(i) == std::to_string(n)) return W().com_button.UserChoose(i);
    FAIL() << "button " << n << " is not offered";
  };
  std::vector<std::string> results(4, "unset");
  forms::ScriptedUser user{forms::kManualClock};
  Begin(user).Do("called modules", [this] {
    for (const char* m : {"ORD1", "ORD2", "ORD3", "ORD4"})
      Query(std::string("INSERT INTO qvd_screen_general (module_name, table_name, build_block, description, "
                        "pc_shortname, pc_modal) VALUES ('") +
            m + "', 'CUSTOMER', 'M_TAB', 'Orders', '" + platform::ToLowerAscii(m) + "', 'N')");
  });
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    Open(user, "custmas", platform::ToLowerAscii(c.called), results[i])
        .Do("button", [&] { choose_button(c.button); })
        .Do("fields", c.choose)
        .Do("ok", [] { W().com_ok.UserClick(); })
        .Check([] { EXPECT_NE(forms::ActiveForm()->name(), "newcon_wizard"); });
  }
  Open(user, "custmas", "ord4", results[3])
      .Check([] {
        EXPECT_EQ(W().InsertConnectionButton("7", "Ann's", "KEY", std::vector<std::string>(9, "N")), "Y");
      })
      .Do("no fields table", [this] { Query("ALTER TABLE qvd_screen_fldpan RENAME TO qvd_screen_fldpanx"); })
      .Do("button 8", [&] { choose_button(8); })
      .Do("all fields", [] { W().opt_allfld.UserClick(); })
      .Do("ok", [] { W().com_ok.UserClick(); })
      .AnswerStartingWith(vbOK, "Error while inserting command button information.\r\n")
      .Check([] { EXPECT_EQ(forms::ActiveForm()->name(), "newcon_wizard"); })
      .Do("fields table back", [this] { Query("ALTER TABLE qvd_screen_fldpanx RENAME TO qvd_screen_fldpan"); })
      .Do("cancel", [] { W().com_cancel.UserClick(); })
      .Answer(forms::vbYes, "Cancel the creation of a new Design Module connection ?");
  Start(user);
  EXPECT_EQ(results, (Rows{"Y", "Y", "Y", ""}));
  for (const Case& c : cases) {
    EXPECT_EQ(Enabled(c.button), Query(std::string("SELECT panel_name || ' ' || table_name || '.' || column_name FROM "
                                                   "qvd_screen_fldpan WHERE module_name = 'CUSTMAS' AND ") +
                                       c.fields + " ORDER BY panel_name, table_name, column_name"))
        << c.called;
    EXPECT_FALSE(Enabled(c.button).empty()) << c.called;
  }
  EXPECT_EQ(Enabled(7), Query("SELECT panel_name || ' ' || table_name || '.' || column_name FROM qvd_screen_fldpan "
                              "WHERE module_name = 'CUSTMAS' AND field_type = 'K' AND panel_name = 'WOLK_PC_DBOX_BP' "
                              "ORDER BY panel_name, table_name, column_name"));
  EXPECT_EQ(Query("SELECT prog_func_nr || ' ' || function_text || ' ' || module_or_panel FROM qvd_screen_functions "
                  "WHERE module_name = 'CUSTMAS' AND prog_func_nr IN ('7', '8') ORDER BY prog_func_nr"),
            Rows{"7 Ann's ORD4"});
  EXPECT_TRUE(Enabled(8).empty());
  EXPECT_EQ(Connections(), (Rows{"CUSTMAS>CUSTLST 0", "CUSTMAS>ORD1 0", "CUSTMAS>ORD2 0", "CUSTMAS>ORD3 0",
                                 "CUSTMAS>ORD4 0"}));
}

}  // namespace
}  // namespace wizards::testing
