// The find window: its loading, first page, selection box, paging into the
// grid, leaving with OK, Cancel or Enter, and the differences of single
// finders, driven by the scripted user on the demo dataset.
#include <gtest/gtest.h>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/find/finder_traits.h"
#include "design/builder/find/finders.h"
#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/dbaccess/session_state.h"
#include "platform/forms/app.h"
#include "platform/forms/runtime.h"
#include "platform/forms/user.h"

namespace find {
namespace {

namespace forms = platform::forms;
using design::testing::Dbms;

// What the calling window saw: the calls of its two procedures.
struct CallerLog {
  std::vector<std::string> calls;
  std::string find_ok;
};

class FindWindowTest : public module_parts::testing::KivrodDb {
 protected:
  void SetUp() override {
    KivrodDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    forms::ResetRuntime();
    ResetFinders();
    appservices::gVoMdiFrame = nullptr;
    appservices::gVsFirstActivate = "N";
    // A calling window known to the finders, standing for the maintenance
    // windows of later issues.
    for (const char* caller : {"vwtma_mB", "domma_mB", "colma_mB", "dtdma_bB"}) {
      appservices::RegisterFindCaller(
          caller, {[this](const std::string& child, int child_n, const std::string& name, int n) {
                     log.calls.push_back("disable " + child + " " + std::to_string(child_n) + " " + name + " " +
                                         std::to_string(n));
                     if (child == "dtrfi_sB") {
                       dtrfi_ss_SetBufferValue("DATA", "tsel", "module_name", 0, module);
                       dtrfi_ss_SetBufferValue("DATA", "tmp", "BuildBlock", 0, block);
                     }
                   },
                   [this](const std::string& child, int child_n, const std::string& name, int n) {
                     log.calls.push_back("return " + child + " " + std::to_string(child_n) + " " + name + " " +
                                         std::to_string(n));
                     log.find_ok = appservices::gVsFindOk;
                   }});
    }
  }
  void TearDown() override {
    ResetFinders();
    KivrodDb::TearDown();
  }
  FindWindow& W(const std::string& prefix) { return *Finder(prefix)->window; }
  std::vector<std::string> Boxes() { return forms::GetJournal().Texts(forms::JournalKind::Box); }

  CallerLog log;
  std::string module = "CUSTMAS", block = "M_TAB";
};

TEST_P(FindWindowTest, FindTableOpensOnItsFirstPageAndReturnsTheChosenRow) {
  forms::ScriptedUser user{forms::kManualClock};
  user.Check([&] {
        FindWindow& w = W("tabfi");
        EXPECT_EQ(w.Caption, "Find Table");
        EXPECT_EQ(w.grd_stab.TextMatrix(0, 0), "Row");
        EXPECT_EQ(w.grd_stab.TextMatrix(0, 1), "Table Name");
        EXPECT_EQ(w.grd_stab.TextMatrix(0, 2), "Comment");
        EXPECT_EQ(w.grd_stab.ColWidth(1), 20 * w.grd_stab.ColWidth(0) / 4);
        EXPECT_TRUE(w.Option_starting.Value());
        EXPECT_EQ(w.tsel.Text(), "");
        EXPECT_EQ(w.grd_stab.Rows(), 7);  // the six tables of the dataset
        EXPECT_EQ(w.grd_stab.Row(), 1);
        EXPECT_FALSE(w.com_next_page.Enabled());
        EXPECT_EQ(forms::ActiveControl(), &w.grd_stab);
        EXPECT_EQ(appservices::gVsFirstActivate, "N");
        EXPECT_EQ(log.calls, std::vector<std::string>{});  // Find Table disables no caller
        W("tabfi").tsel.SetFocus();
      })
      .Type("cu")
      .Check([&] { EXPECT_EQ(W("tabfi").tsel.Text(), "CU"); })
      .Enter()
      .Check([&] {
        EXPECT_EQ(W("tabfi").grd_stab.Rows(), 2);
        EXPECT_EQ(W("tabfi").grd_stab.TextMatrix(1, 1), "CUSTOMER");
      })
      .Enter()  // in the list: as OK
      .Check([&] {
        EXPECT_EQ(tabfi_ss_GetBufferValue("CURR", "qvd_libdef_relations", "table_name", 0), "CUSTOMER");
        EXPECT_EQ(tabfi_ss_GetBufferValue("DATA", "tsel", "table_name", 0), "CU");
        EXPECT_EQ(log.calls, std::vector<std::string>{"return tabfi_sB 0 vwtma_mB 3"});
        EXPECT_EQ(log.find_ok, "Y");
        EXPECT_EQ(appservices::gVsFindClosed, "Y");
        EXPECT_EQ(appservices::gVsFieldCheck, "N");
        EXPECT_EQ(appservices::gVsSkipFieldCheck, "N");
      });
  user.Run([&] { tabfi_ss_OpenForm("vwtma_mB", 3, "Maintain View", nullptr); });
  EXPECT_FALSE(W("tabfi").Loaded());
}

TEST_P(FindWindowTest, AnEmptyListSaysSoOnlyWhenAskedAgain) {
  forms::ScriptedUser user{forms::kManualClock};
  user.Check([&] {
        FindWindow& w = W("domfi");
        EXPECT_EQ(w.grd_stab.Rows(), 4);  // three domains
        w.tsel.SetFocus();
      })
      .Type("nothing")
      .Do("first page", [&] { W("domfi").com_first_page.UserClick(); })
      .Answer(forms::vbOK, "No records found.")
      .Check([&] {
        FindWindow& w = W("domfi");
        EXPECT_EQ(w.grd_stab.Rows(), 2);
        EXPECT_EQ(w.grd_stab.TextMatrix(1, 0), "");
        EXPECT_EQ(w.grd_stab.TextMatrix(1, 1), "");
        EXPECT_FALSE(w.com_next_page.Enabled());
        EXPECT_EQ(forms::ActiveControl(), &w.tsel);
        EXPECT_EQ(forms::GetJournal().boxes().back().title, "Form: Find Domain");
        // The read runs under the hourglass, the message included; the
        // pointer is the usual one again afterwards.
        EXPECT_EQ(forms::GetJournal().boxes().back().mouse_pointer, forms::vbHourglass);
        EXPECT_EQ(forms::Screen().MousePointer(), forms::vbDefault);
      })
      .Do("option anywhere", [&] { W("domfi").option_anywhere.UserClick(); })
      .Do("select", [&] {
        W("domfi").tsel.SetText("");
        W("domfi").com_first_page.UserClick();
      })
      .Escape()
      .Check([&] {
        EXPECT_EQ(log.find_ok, "N");
        EXPECT_EQ(log.calls, std::vector<std::string>{"return domfi_sB 0 colma_mB 0"});
      });
  user.Run([&] { domfi_ss_OpenForm("colma_mB", 0, "", nullptr); });
}

// A read that could not be called says so without a beep; a read that
// found nothing beeps before it says so.
TEST_P(FindWindowTest, OnlyAReadThatRanBeepsBeforeItsMessage) {
  struct Case {
    const char* middleware;
    const char* message;
    std::size_t beeps;
  };
  const Case cases[] = {{"BOGUS", "Call to GetPage failed\r\nUNKNOWN MIDDLEWARE: BOGUS", 0},
                        {"ODBC", "No records found.", 1}};
  forms::ScriptedUser user{forms::kManualClock};
  std::size_t beeps = 0;
  user.Do("select", [&] {
    W("domfi").tsel.SetFocus();
    W("domfi").tsel.SetText("NOTHING");
  });
  for (const Case& c : cases)
    user.Do(std::string("middleware ") + c.middleware,
            [&] {
              appservices::gVsMiddleware = c.middleware;
              beeps = forms::GetJournal().Texts(forms::JournalKind::Beep).size();
            })
        .Do("first page", [&] { W("domfi").com_first_page.UserClick(); })
        .Answer(forms::vbOK, c.message)
        .Check([&] {
          EXPECT_EQ(forms::GetJournal().Texts(forms::JournalKind::Beep).size() - beeps, c.beeps) << c.middleware;
        });
  user.Do("ODBC", [] { appservices::gVsMiddleware = "ODBC"; }).Escape();
  user.Run([&] { domfi_ss_OpenForm("colma_mB", 0, "", nullptr); });
  appservices::gVsMiddleware = "ODBC";
}

TEST_P(FindWindowTest, ReservedWordsAreALookUpOnly) {
  forms::ScriptedUser user{forms::kManualClock};
  user.Check([&] { EXPECT_GT(W("rswfi").grd_stab.Rows(), 2); })
      .Do("double click", [&] { W("rswfi").grd_stab.UserDblClick(); })
      .Check([&] { EXPECT_TRUE(W("rswfi").Loaded()); })
      .Enter()
      .Check([&] { EXPECT_TRUE(W("rswfi").Loaded()); })
      .Do("close box", [&] { W("rswfi").Close(); })
      .Check([&] {
        EXPECT_EQ(log.find_ok, "N");
        EXPECT_EQ(log.calls,
                  (std::vector<std::string>{"disable rswfi_sB 0 domma_mB 0", "return rswfi_sB 0 domma_mB 0"}));
      });
  user.Run([&] { rswfi_ss_OpenForm("domma_mB", 0, "", nullptr); });
}

TEST_P(FindWindowTest, ReceivingColumnsFollowTheBuildingBlock) {
  struct Case {
    const char* module;
    const char* block;
    const char* column3;  // nullptr: refused
  };
  for (const Case& c : {Case{"CUSTMAS", "M_TAB", "Main"}, Case{"CUSTLST", "S_TAB", "Select"},
                        Case{"CUSTMAS", "M_CHA", ""}, Case{"CUSTMAS", "V_TAB", nullptr}}) {
    module = c.module;
    block = c.block;
    log = {};
    forms::ScriptedUser user{forms::kManualClock};
    if (!c.column3)
      user.Answer(forms::vbOK, std::string("Design Module ") + c.module +
                                   ".\n\nThis Module has an unknown building block.");
    user.Check([&] {
          FindWindow& w = W("dtrfi");
          if (c.column3) {
            ASSERT_GT(w.grd_stab.Rows(), 1) << c.block;
            EXPECT_NE(w.grd_stab.TextMatrix(1, 1), "") << c.block;
            EXPECT_EQ(w.grd_stab.TextMatrix(1, 3), c.column3) << c.block;
          } else {
            EXPECT_EQ(w.grd_stab.Rows(), 2);
            EXPECT_EQ(w.grd_stab.TextMatrix(1, 1), "");
            // The refused read leaves no hourglass behind.
            EXPECT_EQ(forms::Screen().MousePointer(), forms::vbDefault);
          }
        })
        .Do("OK", [&] { W("dtrfi").com_return_value.UserClick(); });
    user.Run([&] { dtrfi_ss_OpenForm("dtdma_bB", 0, "", nullptr); });
    EXPECT_EQ(log.calls.front(), "disable dtrfi_sB 0 dtdma_bB 0") << c.block;
  }
}

// Each opening builds the three buffers of its finder afresh, every entry
// empty, in the finder's order; the window loads as instance 0 whatever the
// caller's instance.
TEST_P(FindWindowTest, EveryFinderOpensWithItsOwnEmptyBuffers) {
  auto text = [](std::initializer_list<const char*> keys) {
    std::string t;
    for (const char* k : keys) t += std::string("%|%") + k + "*|*\r\n";
    return t;
  };
  const struct {
    const char* prefix;
    std::string data, valid, curr;
  } cases[] = {
      {"tabfi", text({"tseltable_name"}), text({"tseltable_name"}),
       text({"qvd_libdef_relationstable_name", "qvd_libdef_relationscomment_text"})},
      {"colfi", "%|%tseltable_name*|*CUSTOMER\r\n%|%tselcolumn_name*|*\r\n", text({"tselcolumn_name"}),
       text({"qvd_libdef_fieldscolumn_name", "qvd_libdef_fieldscomment_text"})},
      {"domfi", text({"tseldomain_name"}), text({"tseldomain_name"}),
       text({"qvd_libdef_gl_fieldsdomain_name", "qvd_libdef_gl_fieldsdescription"})},
      {"fmtfi", text({"tselformat_code"}), text({"tselformat_code"}),
       text({"qvd_libdef_gl_formatformat_code", "qvd_libdef_gl_formatdescription",
             "qvd_libdef_gl_formatformat_string"})},
      {"lotfi", text({"tsellov_table_name"}), text({"tsellov_table_name"}),
       text({"qvd_libdef_lov_tablelov_table_name", "qvd_libdef_lov_tabledescription"})},
      {"rswfi", text({"tselreserved_word"}), text({"tselreserved_word"}),
       text({"qvd_system_res_wordsreserved_word", "qvd_system_res_wordsdescription"})},
      {"cmdfi", text({"tselprog_func_nr"}), text({"tselprog_func_nr"}),
       text({"qvd_screen_functionsprog_func_nr", "qvd_screen_functionsfunction_text",
             "qvd_screen_functionsmodule_or_panel", "qvd_screen_functionsdescription"})},
      {"confi", text({"tselmodule_name", "tselmodule_to_call"}), text({"tselmodule_to_call"}),
       text({"qvd_screen_extsubmodule_to_call", "qvd_screen_extsubcomment_text"})},
      {"prpfi", text({"tselmodule_name"}), text({"tselmodule_name"}),
       text({"qvd_screen_generalmodule_name", "qvd_screen_generaldescription"})},
      {"dtsfi", text({"tselmodule_name", "tselcolumn_name"}), text({"tselmodule_name", "tselcolumn_name"}),
       text({"qvd_screen_fldpanpanel_name", "qvd_screen_fldpantable_name", "qvd_screen_fldpancolumn_name",
             "qvd_libdef_fieldscomment_text"})},
      {"dtrfi", text({"tmpBuildBlock", "tselmodule_name", "tselcolumn_name"}),
       text({"tselmodule_name", "tselcolumn_name"}),
       text({"qvd_screen_fldpanpanel_name", "qvd_screen_fldpantable_name", "qvd_screen_fldpancolumn_name",
             "qvd_libdef_fieldscomment_text"})},
  };
  for (const auto& c : cases) {
    const std::string prefix = c.prefix;
    for (int opening = 0; opening < 2; ++opening) {
      forms::ScriptedUser user{forms::kManualClock};
      // No caller named a building block for the receiving columns.
      if (prefix == "dtrfi") user.Answer(forms::vbOK, "Design Module .\n\nThis Module has an unknown building block.");
      user.Check([&] {
            FinderModule& m = *Finder(prefix);
            EXPECT_EQ(m.buffers.data, c.data) << prefix;
            EXPECT_EQ(m.buffers.valid, c.valid) << prefix;
            EXPECT_EQ(m.buffers.curr, c.curr) << prefix;
            EXPECT_EQ(appservices::gViNewIndx, 0) << prefix;
            EXPECT_EQ(appservices::gViOpenerIndx, 7) << prefix;
            EXPECT_EQ(m.state.CallerName, "nobody_mB") << prefix;
            EXPECT_EQ(m.state.CallerIndx, 7) << prefix;
            EXPECT_EQ(m.window->Tag, "0") << prefix;
            if (prefix != "cmdfi") EXPECT_EQ(m.window->tsel.Text(), "") << prefix;
            // Something typed and a row taken: gone at the next opening.
            m.window->tsel.SetText("X");
          })
          .Do("Cancel", [&] { W(prefix).com_skip_value.UserClick(); })
          .Check([&] {
            FinderModule& m = *Finder(prefix);
            EXPECT_EQ(m.GetBufferValue("DATA", "tsel", m.traits.column, 0), "X") << prefix;
            m.SetBufferValue("CURR", m.traits.curr_keys.front().first.first, m.traits.curr_keys.front().first.second,
                             0, "TAKEN");
          });
      user.Run([&] {
        if (prefix == "colfi")
          colfi_ss_OpenForm("nobody_mB", "CUSTOMER", 7, "", nullptr);
        else
          Finder(prefix)->OpenForm("nobody_mB", 7);
      });
    }
  }

  // The buffer procedures of a finder: only "DATA", "CURR" and "VALID",
  // spelled so, and only the entries the opening built.
  EXPECT_EQ(tabfi_ss_GetBufferValue("VALID", "tsel", "table_name", 0), "");
  // Cancel too leaves the current row in CURR.
  EXPECT_EQ(tabfi_ss_GetBufferValue("CURR", "qvd_libdef_relations", "comment_text", 0), "Companies");
  for (const char* name : {"SAVE", "data", ""}) {
    EXPECT_EQ(tabfi_ss_GetBufferValue(name, "tsel", "table_name", 0), "#|#") << name;
    EXPECT_EQ(tabfi_ss_SetBufferValue(name, "tsel", "table_name", 0, "T"), "N") << name;
  }
  const std::string before = Finder("tabfi")->buffers.data;
  EXPECT_EQ(tabfi_ss_SetBufferValue("DATA", "tsel", "column_name", 0, "T"), "N");
  EXPECT_EQ(tabfi_ss_SetBufferValue("DATA", "tsel", "table_name", 0, "#|#"), "N");
  EXPECT_EQ(Finder("tabfi")->buffers.data, before);
  EXPECT_EQ(tabfi_ss_SetBufferValue("CURR", "qvd_libdef_relations", "table_name", 0, "A*|*B"), "Y");
  EXPECT_EQ(tabfi_ss_SetBufferValue("CURR", "qvd_libdef_relations", "table_name", 0, "C*|*D"), "Y");
  EXPECT_EQ(tabfi_ss_GetBufferValue("CURR", "qvd_libdef_relations", "table_name", 0), "C*|*D");
  EXPECT_EQ(Finder("tabfi")->buffers.curr,
            "%|%qvd_libdef_relationstable_name*|*C*|*D\r\n%|%qvd_libdef_relationscomment_text*|*Companies\r\n");
}

INSTANTIATE_TEST_SUITE_P(Dbms, FindWindowTest, ::testing::Values(Dbms::kSqlite), design::testing::DbmsName);

}  // namespace
}  // namespace find
