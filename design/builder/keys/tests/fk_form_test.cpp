// The foreign key window in the running builder on the demo dataset KIVROD,
// opened by the scripted user through the Dictionary menu's relationship
// items: a relationship deleted, a primary key chosen, the relationship made
// again with its columns paired and saved, and deleted in the window; the
// window's refusals; another user's change kept; the attributes of a
// foreign key column.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/tests/focus_noting_user.h"
#include "design/builder/appservices/tests/laid_out.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/keys/fk_form.h"
#include "design/builder/keys/keys.h"
#include "design/builder/keys/pk_form.h"
#include "design/builder/mainwindow/toolbar_buttons.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace keys::testing {
namespace {

namespace forms = platform::forms;
using forms::vbNo;
using forms::vbOK;
using forms::vbYes;
using Rows = std::vector<std::string>;

struct Refusal;

class FkFormTest : public module_parts::testing::KivrodBuilderTest {
 protected:
  void SetUp() override {
    KivrodBuilderTest::SetUp();
    if (HasFatalFailure()) return;
    Reset();
  }
  void TearDown() override {
    Reset();
    MainWindowTest::TearDown();
  }
  static void Reset() {
    tfkma_ms().Reset();
    ResetPkChooser();
    dictionary_manager::ResetDictTviews();
  }
  static dictionary_manager::DictTviews& Dict() { return dictionary_manager::dict_tviews(); }
  static ForeignKeyForm& Form() { return tfkma_mB(0); }
  static const appservices::FormInstanceState& State() { return tfkma_ms().State(0); }
  static Rows List(forms::Grid& g) {
    Rows r;
    for (int i = 1; i < g.Rows(); ++i) r.push_back(g.TextMatrix(i, 0));
    return r;
  }
  // The relationships explorer shows `source` and, when given, its link to
  // `target`; the deepest node is selected.
  static forms::ScriptedUser& Relationship(forms::ScriptedUser& user, const std::string& source,
                                           const std::string& target = "") {
    return user.Do("relationships " + source + " " + target, [source, target] {
      // A project is open and a table shown, so that the menu offers the
      // relationship items.
      appservices::gVsProject = "ORDERS";
      // The Dictionary Manager has read the dictionary when it was shown.
      if (!Dict().Visible()) Dict().Show();
      appservices::gVsCurrTable = source;
      auto& tree = Dict().tree_relships;
      tree.Clear();
      tree.Add("#", "Relationships").Tag = "";
      tree.Add("#", forms::tvwChild, "#" + source + "#", source).Tag = source;
      std::string selected = "#" + source + "#";
      if (!target.empty()) {
        selected += target + "#";
        tree.Add("#" + source + "#", forms::tvwChild, selected, target).Tag = target;
      }
      tree.SetSelectedItem(&tree.Item(selected));
    });
  }
  static forms::ScriptedUser& DictObject(forms::ScriptedUser& user, const std::string& table) {
    return user.Do("dictionary object " + table, [table] {
      auto& tree = Dict().tree_dictman;
      tree.Clear();
      tree.Add("Dictionary Objects", "Dictionary Objects");
      tree.Add("Dictionary Objects", forms::tvwChild, "Table#", "Tables");
      tree.Add("Table#", forms::tvwChild, "Table#" + table, table);
      tree.SetSelectedItem(&tree.Item("Table#" + table));
    });
  }
  // Chooses an item of the Dictionary menu, opened first so that it sets
  // its items for the selections.
  forms::ScriptedUser& DictMenu(forms::ScriptedUser& user, const char* item) {
    return user.Menu(frame->M("dictionary_menu")).Menu(frame->M(item));
  }
  // Opens the window on the stored foreign key from `source` to `target`.
  forms::ScriptedUser& EditForeignKey(forms::ScriptedUser& user, const std::string& source,
                                      const std::string& target) {
    return DictMenu(Relationship(user, source, target), "dictedit_fkey_m");
  }
  static forms::ScriptedUser& Pick(forms::ScriptedUser& user, bool key_list, const std::string& column) {
    return user.Do("pick " + column, [key_list, column] {
      forms::Grid& g = key_list ? Form().grd_srcpkey : Form().grd_avail;
      for (int r = 1; r < g.Rows(); ++r)
        if (g.TextMatrix(r, 0) == column) return g.UserClickCell(r, 0);
      FAIL() << column << " is not in the list";
    });
  }
  static forms::CommandButton& Attr() { return Form().pan_comm_1.Visible() ? Form().ComAttr : Form().ComAttr_alt; }
  Rows Keys(const std::string& source, const std::string& target) {
    return Query("SELECT key_column_1 FROM qvd_libdef_unitykeys WHERE source_table = '" + source +
                 "' AND target_table = '" + target + "'");
  }
  static Rows Paths(const std::string& source, const std::string& target) {
    design::TextArray sources, reached;
    std::string status;
    int count = 0;
    design::bldrReadFkPaths(source, target, sources, reached, status, count);
    design::ODBC_commit();
    Rows r;
    for (int i = 1; i <= count; ++i)
      r.push_back(platform::Trim(sources[static_cast<std::size_t>(i)]) + ">" +
                  platform::Trim(reached[static_cast<std::size_t>(i)]));
    return r;
  }
  // The refreshes of the explorer's relationships asked for.
  static int Connections() {
    int n = 0;
    for (const std::string& mode : Dict().DetailRefreshes()) n += mode == "CONNECTIONS";
    return n;
  }
  static bool Has(const Rows& rows, const std::string& v) {
    for (const std::string& r : rows)
      if (r == v) return true;
    return false;
  }
  // The primary key window on CUSTOMER: its key columns moved out, or
  // CUSTOMER_ID moved in, saved and closed.
  forms::ScriptedUser& ChoosePrimaryKey(forms::ScriptedUser& user, bool with_key) {
    user.Do("table details", [] {
          appservices::gVsProject = "ORDERS";
          appservices::gVsCurrTable = "CUSTOMER";
          auto& tree = Dict().tree_twdetails;
          tree.Clear();
          tree.Add("Table#CUSTOMER", "CUSTOMER");
          tree.SetSelectedItem(&tree.Item("Table#CUSTOMER"));
        })
        .Menu(frame->M("dictionary_menu"))
        .Menu(frame->M("dictpkey_m"))
        .Do(with_key ? "CUSTOMER_ID into the key" : "the key emptied", [with_key] {
          appservices::gVsProject = "ORDERS";
          PkChooser& pk = tpkma_bB(0);
          forms::Grid& from = with_key ? pk.grd_avail : pk.grd_pkey;
          if (with_key) {
            for (int r = 1; r < from.Rows(); ++r)
              if (from.TextMatrix(r, 0) == "CUSTOMER_ID") from.UserClickCell(r, 0);
            pk.ComMove1.UserClick();
          } else {
            for (int i = 0; i < 9 && !from.TextMatrix(1, 0).empty(); ++i) {
              from.UserClickCell(1, 0);
              pk.ComMove2.UserClick();
            }
          }
          pk.SaveKey();
          pk.com_close.UserClick();
        });
    return user;
  }

  void DeleteChooseKeyCreateAndDelete();
  void Refused(std::size_t index);
  static const std::vector<Refusal>& Refusals();
};

class FkFormPostgresTest : public FkFormTest {
 protected:
  void SetUp() override {
    FkFormTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    UsePostgres();
  }
};

// The window's controls where its design puts them (twips, in their
// containers).
const std::vector<appservices::testing::LaidOut> kBoxes = {
    {"key_frame", "", 30, 0, 9195, 690},
    {"t_bas__target_table", "key_frame", 90, 300, 1710, 240},
    {"Pan_bas__target_table", "key_frame", 1830, 240, 3150, 300},
    {"bas__target_table", "Pan_bas__target_table", 45, 45, 3060, 210},
    {"com_func_1", "key_frame", 5085, 225, 315, 315},
    {"pan_browse", "", 6585, 150, 1545, 465},
    {"com_last", "pan_browse", 1125, 45, 375, 375},
    {"panel_grd_avail", "", 60, 1290, 2925, 2775},
    {"panel_grd_srcpkey", "", 3690, 1290, 2715, 2775},
    {"panel_grd_tgtpkey", "", 6480, 1290, 2715, 2775},
    {"pan_comm_2", "", 30, 4170, 7980, 465},
    {"com_helpF1", "pan_comm_2", 6525, 45, 1140, 375},
    {"pan_comm_1", "", 45, 4170, 7980, 465},
    {"picture_hide_buttons", "", 9450, 330, 960, 4110},
    // The buttons kept for the keyboard and the menus, none of them seen.
    {"com_attributes", "picture_hide_buttons", 30, 0, 375, 375},
    {"com_extattr", "picture_hide_buttons", 30, 0, 375, 375},
    {"com_undo", "picture_hide_buttons", 30, 0, 375, 375},
    {"com_help", "picture_hide_buttons", 30, 0, 375, 375},
    {"com_show_calling_form", "picture_hide_buttons", 45, 0, 375, 375},
    {"com_escape", "picture_hide_buttons", 45, 0, 375, 375},
    {"com_default", "picture_hide_buttons", 45, 0, 375, 375},
    {"com_ext_1", "", 9450, 5280, 375, 375},
    {"com_ext_8", "", 9450, 5280, 375, 375},
    {"com_func_2", "", 0, 5280, 375, 375},
    {"com_func_8", "", 0, 5280, 375, 375},
};

void FkFormTest::DeleteChooseKeyCreateAndDelete() {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  // The demo's relationship from RESERVATION to CUSTOMER goes.
  DictMenu(Relationship(user, "RESERVATION", "CUSTOMER"), "dictdel_rship_m")
      .Answer(vbYes, "Delete the relationship from Table/View 'RESERVATION' to Table/View 'CUSTOMER' ?")
      .Check([&] {
        EXPECT_EQ(Keys("RESERVATION", "CUSTOMER"), Rows{});
        EXPECT_FALSE(Has(Paths("RESERVATION", "CUSTOMER"), "RESERVATION>CUSTOMER"));
        EXPECT_FALSE(Dict().tree_relships.Exists("#RESERVATION#CUSTOMER#"));
      });
  // Without a primary key of CUSTOMER no foreign key can point at it.
  ChoosePrimaryKey(user, false);
  Relationship(user, "RESERVATION");
  DictMenu(DictObject(user, "CUSTOMER"), "dictnew_rship_m")
      .Answer(vbYes, "Create a new Relationship from Table 'RESERVATION' to Table 'CUSTOMER'?")
      .Answer(vbOK, "There is no Primary Key defined for the Target Table.")
      .Check([&] {
        EXPECT_EQ(Form().Caption, "Maintain Foreign Key[ 1] [RESERVATION]");
        EXPECT_EQ(std::tuple(Form().ScaleWidth(), Form().ScaleHeight()), std::tuple(9285, 4650));
        appservices::testing::ExpectLaidOut(Form(), kBoxes);
        for (int i = 1; i <= 8; ++i) {
          const auto* b = dynamic_cast<const forms::CommandButton*>(Form().Find("com_ext_" + std::to_string(i)));
          ASSERT_NE(b, nullptr) << i;
          EXPECT_EQ(b->Caption, "EF" + std::to_string(i));
        }
        // The box of the buttons kept for the keyboard and the menus lies
        // beyond the visible area.
        EXPECT_GE(Form().picture_hide_buttons.Left, Form().ScaleWidth());
        ASSERT_TRUE(Form().Icon);
        EXPECT_EQ(Form().Icon->name, "img_min_dict");
        // The target field is borderless in its inset panel, so that its
        // text has the whole height of the box.
        EXPECT_EQ(Form().bas__target_table.BorderStyle, 0);
        EXPECT_EQ(Form().Pan_bas__target_table.BevelOuter, 1);
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(State().FocusArea, "KEY");
        EXPECT_EQ(Form().bas__target_table.Text(), "CUSTOMER");
      })
      .Escape()
      .Check([&] { EXPECT_FALSE(Form().Loaded()); });
  // CUSTOMER_ID becomes the key; the relationship is made again.
  ChoosePrimaryKey(user, true);
  Relationship(user, "RESERVATION");
  DictMenu(DictObject(user, "CUSTOMER"), "dictnew_rship_m")
      .Answer(vbYes, "Create a new Relationship from Table 'RESERVATION' to Table 'CUSTOMER'?")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(State().FocusArea, "FLD");
        EXPECT_EQ(List(Form().grd_tgtpkey), Rows{"CUSTOMER_ID"});
        EXPECT_EQ(Form().panTgtPKey.Caption, "CUSTOMER");
        EXPECT_EQ(Form().panSrcCols.Caption, "RESERVATION");
        EXPECT_TRUE(Has(List(Form().grd_avail), "CUSTOMER_ID"));
        EXPECT_EQ(Form().panNoAvail.Caption, std::to_string(List(Form().grd_avail).size()));
        EXPECT_EQ(List(Form().grd_srcpkey), Rows{""});
        EXPECT_EQ(appservices::gVsCurrTable, "RESERVATION");
        // The list took the focus: the fields carry their field keys, and
        // the value at the focus is the text of the list's current cell.
        EXPECT_EQ(forms::ActiveControl(), &Form().grd_avail);
        EXPECT_EQ(Form().grd_avail.Tag, "tfkma_mf_grd_avail");
        EXPECT_FALSE(Form().grd_avail.Text().empty());
        EXPECT_EQ(appservices::gVsFieldValueAtFocus, Form().grd_avail.Text());
      });
  Pick(user, false, "CUSTOMER_ID")
      .Do("move in", [] { Form().ComMove1.UserClick(); })
      .Check([&] {
        EXPECT_EQ(List(Form().grd_srcpkey), Rows{"CUSTOMER_ID"});
        EXPECT_FALSE(Has(List(Form().grd_avail), "CUSTOMER_ID"));
      })
      .Menu(frame->M("file_com_save"))
      .Check([&] {
        EXPECT_EQ(Keys("RESERVATION", "CUSTOMER"), Rows{"CUSTOMER_ID"});
        EXPECT_TRUE(Has(Paths("RESERVATION", "CUSTOMER"), "RESERVATION>CUSTOMER"));
        EXPECT_EQ(Connections(), 1);
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(List(Form().grd_srcpkey), Rows{""});
      })
      // Deleted again from the key area.
      .Menu(frame->M("file_com_delete"))
      .Answer(vbYes, "Delete record?")
      .Check([&] {
        EXPECT_EQ(Keys("RESERVATION", "CUSTOMER"), Rows{});
        EXPECT_FALSE(Has(Paths("RESERVATION", "CUSTOMER"), "RESERVATION>CUSTOMER"));
        EXPECT_EQ(Connections(), 2);
        EXPECT_EQ(Form().bas__target_table.Text(), "CUSTOMER");
        EXPECT_EQ(State().FormMode, "SHOW");
      })
      .Escape();
  Start(user);
}

TEST_F(FkFormTest, ARelationshipIsDeletedMadeAgainOnAChosenKeyAndDeletedInTheWindow) {
  DeleteChooseKeyCreateAndDelete();
}
TEST_F(FkFormPostgresTest, ARelationshipIsDeletedMadeAgainOnAChosenKeyAndDeletedInTheWindow) {
  DeleteChooseKeyCreateAndDelete();
}

// A refusal of the window: a window opened and acted on, the message
// expected and the mode after it.
struct Refusal {
  std::string name;
  std::function<void(FkFormTest&, forms::ScriptedUser&)> act;
  std::string message;
  std::string mode_after;
};

const std::vector<Refusal>& FkFormTest::Refusals() {
  static const std::vector<Refusal> cases = {
      {"a target equal to the source",
       [](FkFormTest& t, forms::ScriptedUser& u) {
         t.Relationship(u, "RESERVATION");
         t.DictObject(u, "CUSTOMER");
         u.Do("open without a target", [] {
            appservices::gVsCurrTable = "RESERVATION";
            tfkma_ms_OpenForm("NAVIGATOR//", 0, "WOLK_TOP_MENU_TAB", &Dict());
          }).Type("RESERVATION").Tab();
       },
       "Target Table may not be the same as Source Table.", "SHOW"},
      {"a new foreign key whose preset target is the source",
       [](FkFormTest& t, forms::ScriptedUser& u) {
         t.Relationship(u, "RESERVATION");
         u.Do("open on itself", [] {
           appservices::gVsCurrTable = "RESERVATION";
           tfkma_ms_OpenForm("NAVIGATOR/RESERVATION/", 0, "WOLK_TOP_MENU_TAB", &Dict());
         });
       },
       "Target Table may not be the same as Source Table.", "SHOW"},
      {"an empty target",
       [](FkFormTest& t, forms::ScriptedUser& u) {
         t.Relationship(u, "RESERVATION");
         u.Do("open without a target", [] {
            appservices::gVsCurrTable = "RESERVATION";
            tfkma_ms_OpenForm("NAVIGATOR//", 0, "WOLK_TOP_MENU_TAB", &Dict());
          }).Tab();
       },
       "Target Table is Mandatory.", "SHOW"},
      {"a target that is no table of the dictionary",
       [](FkFormTest& t, forms::ScriptedUser& u) {
         t.Relationship(u, "RESERVATION");
         u.Do("open without a target", [] {
            appservices::gVsCurrTable = "RESERVATION";
            tfkma_ms_OpenForm("NAVIGATOR//", 0, "WOLK_TOP_MENU_TAB", &Dict());
          }).Type("nosuch").Tab();
       },
       "Target Table does not exist as Table in the Dictionary.", "SHOW"},
      {"a target without primary key",
       [](FkFormTest& t, forms::ScriptedUser& u) {
         u.Do("CUSTOMER without key", [&t] {
           t.Query("UPDATE qvd_libdef_fields SET key_part_1 = '0' WHERE table_name = 'CUSTOMER'");
         });
         t.EditForeignKey(u, "RESERVATION", "CUSTOMER");
       },
       "There is no Primary Key defined for the Target Table.", "SHOW"},
      {"a foreign key longer than the primary key",
       [](FkFormTest& t, forms::ScriptedUser& u) {
         t.EditForeignKey(u, "RESERVATION", "CUSTOMER");
         Pick(u, false, "VEHICLE_ID").Do("move in", [] { Form().ComMove1.UserClick(); });
       },
       "The Foreign Key can not have more columns than the Primary Key of the Target Table.", "UPDATE"},
      {"a save without key columns",
       [](FkFormTest& t, forms::ScriptedUser& u) {
         t.EditForeignKey(u, "RESERVATION", "CUSTOMER");
         Pick(u, true, "CUSTOMER_ID").Do("move back", [] { Form().ComMove2.UserClick(); });
         u.Menu(t.frame->M("file_com_save"));
       },
       "Can not Save without any Foreign Key Columns.", "UPDATE"},
  };
  return cases;
}

void FkFormTest::Refused(std::size_t index) {
  const Refusal& c = Refusals().at(index);
  SCOPED_TRACE(c.name);
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  c.act(*this, user);
  user.Answer(vbOK, c.message).Check([&] {
    EXPECT_EQ(State().FormMode, c.mode_after);
    // A refused target field gets back the text it had.
    if (c.mode_after == "SHOW")
      EXPECT_EQ(Form().bas__target_table.Text(), c.name == "a target without primary key" ? "CUSTOMER" : "");
    EXPECT_EQ(Keys("RESERVATION", "CUSTOMER"), Rows{"CUSTOMER_ID"});
  });
  Start(user);
}

class FkRefusalTest : public FkFormTest, public ::testing::WithParamInterface<std::size_t> {};
class FkRefusalPostgresTest : public FkRefusalTest {
 protected:
  void SetUp() override {
    FkRefusalTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    UsePostgres();
  }
};

TEST_P(FkRefusalTest, TheWindowRefusesWhatTheKeyCannotBe) { Refused(GetParam()); }
TEST_P(FkRefusalPostgresTest, TheWindowRefusesWhatTheKeyCannotBe) { Refused(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Cases, FkRefusalTest, ::testing::Range<std::size_t>(0, 7));
INSTANTIATE_TEST_SUITE_P(Cases, FkRefusalPostgresTest, ::testing::Range<std::size_t>(0, 7));

TEST_F(FkFormTest, AnotherUsersChangeStopsTheSaveAndStays) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  EditForeignKey(user, "RESERVATION", "VEHICLE").Check([&] {
    EXPECT_EQ(State().FormMode, "UPDATE");
    EXPECT_EQ(List(Form().grd_srcpkey), Rows{"VEHICLE_ID"});
  });
  Pick(user, true, "VEHICLE_ID").Do("move back", [] { Form().ComMove2.UserClick(); });
  Pick(user, false, "CUSTOMER_ID")
      .Do("move in", [] { Form().ComMove1.UserClick(); })
      .Do("another user", [&] {
        Query("UPDATE qvd_libdef_unitykeys SET key_column_1 = 'RE_VEHICLE' WHERE source_table = 'RESERVATION' "
              "AND target_table = 'VEHICLE'");
      })
      .Menu(frame->M("file_com_save"))
      .Answer(vbOK, "This record has been updated by another user")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(List(Form().grd_srcpkey), Rows{"CUSTOMER_ID"});
        EXPECT_EQ(Keys("RESERVATION", "VEHICLE"), Rows{"RE_VEHICLE"});
      })
      // Leaving with the change asks first.
      .Escape()
      .AnswerStartingWith(vbYes, "Form: Maintain Foreign Key[ 1] [RESERVATION].")
      .Check([&] { EXPECT_FALSE(Form().Loaded()); });
  Start(user);
}

// A browse step from the record area, the record unchanged, ends in the key
// area showing the record read with its lists: the foreign key's columns
// and the target's primary key, under the target's name.
TEST_F(FkFormTest, ABrowseFromTheRecordAreaShowsTheRecordReadWithItsLists) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  EditForeignKey(user, "RESERVATION", "VEHICLE").Check([&] { EXPECT_EQ(State().FormMode, "UPDATE"); });
  user.Do("first", [] { Form().com_first.UserClick(); }).Check([&] {
    EXPECT_EQ(State().FormMode, "SHOW");
    EXPECT_EQ(State().FocusArea, "KEY");
    const std::string target = platform::Trim(Form().bas__target_table.Text());
    ASSERT_FALSE(target.empty());
    EXPECT_EQ(Form().panTgtPKey.Caption, target);
    const Rows key = List(Form().grd_srcpkey);
    const Rows stored = Keys("RESERVATION", target);
    ASSERT_FALSE(key.empty());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(key.front(), stored.front());
    EXPECT_FALSE(List(Form().grd_tgtpkey).empty());
    EXPECT_EQ(List(Form().grd_avail), Rows{""});
  });
  user.Do("close", [] { Form().com_close.UserClick(); });
  Start(user);
}

// A save call that comes back with the status of an unexpected error says
// so without a full stop after "error".
// The target field's check, passed, leaves the skip flag set for the
// button the focus went to; the Guide Me panel holds its line.
TEST_F(FkFormTest, ACheckedTargetLeavesTheChecksSkipped) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Relationship(user, "RESERVATION");
  user.Do("open without a target", [] {
        appservices::gVsCurrTable = "RESERVATION";
        tfkma_ms_OpenForm("NAVIGATOR//", 0, "WOLK_TOP_MENU_TAB", &Dict());
      })
      .Check([] {
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__target_table);
        EXPECT_EQ(Form().guide_line.container(), &Form().com_guide);
      })
      .Type("customer")
      .Do("left for the Close button", [] { Form().com_close.SetFocus(); })
      .Check([] {
        EXPECT_EQ(tfkma_ms_GetBufferValue("VALID", "qvd_libdef_unitykeys", "target_table", 0), "Y");
        EXPECT_EQ(appservices::gVsSkipFieldCheck, "Y");
      })
      .Do("close", [] { Form().com_close.UserClick(); })
      .Check([&] { EXPECT_FALSE(Form().Loaded()); });
  Start(user);
}

TEST_F(FkFormTest, AnUnexpectedErrorOfTheSaveIsNamed) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Relationship(user, "CUSTOMER");
  DictMenu(DictObject(user, "VEHICLE"), "dictnew_rship_m")
      .Answer(vbYes, "Create a new Relationship from Table 'CUSTOMER' to Table 'VEHICLE'?")
      .Check([&] { EXPECT_EQ(State().FormMode, "INSERT"); });
  Pick(user, false, "CUSTOMER_ID")
      .Do("move in", [] { Form().ComMove1.UserClick(); })
      .Do("status left over", [] {
        appservices::gVsMiddleware = "OTHER";
        design::gVsIoStatus = "UNEXP_ERROR";
      })
      .Menu(frame->M("file_com_save"))
      .Answer(vbOK, "Unexpected error: UNEXP_ERROR")
      .Answer(vbOK, "Update operation failed.")
      .Check([&] {
        appservices::gVsMiddleware = "ODBC";
        EXPECT_EQ(Keys("CUSTOMER", "VEHICLE"), Rows{});
      })
      .Escape()
      .Check([&] { EXPECT_FALSE(Form().Loaded()); });
  Start(user);
  appservices::gVsMiddleware = "ODBC";
}

// The first activation makes the target field the field that gets the focus
// back: a failed read of the preset target gives the focus back to it, not
// to where it last was.
TEST_F(FkFormTest, TheTargetFieldTakesTheFocusBackFromTheFirstActivation) {
  appservices::testing::FocusNotingUser user;
  StartSteps(user);
  appservices::testing::ExpectFocusBackFromFailedFirstRead(
      user, frame->Find("status_bar_info"), "Call to tfkma_mc_GetRecord failed",
      [] {
        appservices::gVsCurrTable = "RESERVATION";
        tfkma_ms_OpenForm("NAVIGATOR/CUSTOMER/", 0, "WOLK_TOP_MENU_TAB", &Dict());
      },
      [] { return &Form().bas__target_table; }, [] { Form().com_close.UserClick(); },
      {"Call to GetPageTgtPKey failed", "Call to GetPageAvail failed"});
  Start(user);
  appservices::gVsMiddleware = "ODBC";
}

// A window opened by another window with its caption stands at the caller's
// left and 300 twips below its top, and names the caller.
TEST_F(FkFormTest, AWindowOpenedWithACallersCaptionStandsBelowTheCaller) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open from a window",
          [] {
            appservices::gVsCurrTable = "RESERVATION";
            Dict().Move(1200, 900);
            tfkma_ms_OpenForm("NAVIGATOR/CUSTOMER/", 0, "Table Maintenance[ 1]", &Dict());
          })
      .Check([&] {
        ASSERT_TRUE(Form().Loaded());
        EXPECT_EQ(Form().Caption, "Table Maintenance[ 1], (Maintain)");
        EXPECT_EQ(std::tuple(Form().Left, Form().Top), std::tuple(Dict().Left, Dict().Top + 300));
        EXPECT_EQ(std::tuple(Form().ScaleWidth(), Form().ScaleHeight()), std::tuple(9285, 4650));
      })
      .Do("close", [] { Form().com_close.UserClick(); })
      .Check([&] { EXPECT_FALSE(Form().Loaded()); });
  Start(user);
}

// A window loaded other than through the support module opens the regular
// window on the current table in its place, with that table as the source.
TEST_F(FkFormTest, AWindowLoadedByItselfOpensOneOnTheCurrentTable) {
  std::unique_ptr<ForeignKeyForm> stray;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("load a stray window", [&] {
        appservices::gVsCurrTable = "RESERVATION";
        ASSERT_EQ(appservices::gVsOpeningForm, "N");
        stray = std::make_unique<ForeignKeyForm>();
        stray->Show();
      })
      .Check([&] {
        EXPECT_FALSE(stray->Loaded());
        ASSERT_EQ(tfkma_ms().mVoForms.size(), 1u);
        EXPECT_TRUE(Form().Loaded());
        EXPECT_EQ(Form().Caption, "Maintain Foreign Key[ 1] [RESERVATION]");
        EXPECT_EQ(tfkma_ms_GetBufferValue("DATA", "qvd_libdef_unitykeys", "source_table", 0), "RESERVATION");
        EXPECT_EQ(tfkma_ms_GetBufferValue("DATA", "tmp", "CurrTabType", 0), "T");
        EXPECT_EQ(Form().panSrcCols.Caption, "RESERVATION");
      })
      // With a target typed that its check would refuse, another stray
      // window opens beside it: the target skips its check as the focus
      // leaves it.
      .Type("nosuch")
      .Do("load another stray window", [&] {
        stray = std::make_unique<ForeignKeyForm>();
        stray->Show();
      })
      .Check([&] {
        EXPECT_FALSE(stray->Loaded());
        ASSERT_EQ(tfkma_ms().mVoForms.size(), 2u);
        EXPECT_EQ(tfkma_mB(1).Caption, "Maintain Foreign Key[ 2] [RESERVATION]");
        EXPECT_EQ(Form().bas__target_table.Text(), "NOSUCH");
      })
      .Do("close the second", [&] { tfkma_mB(1).com_close.UserClick(); })
      .Do("close", [&] { Form().com_close.UserClick(); })
      .Check([&] { EXPECT_FALSE(Form().Loaded()); });
  Start(user);
}

// A user whose windows draw: records, for each drawing of the foreign key
// window asked for at once, the key columns then stored.
class FkDrawingUser : public forms::ScriptedUser {
 public:
  explicit FkDrawingUser(std::function<Rows()> stored) : ScriptedUser(forms::kManualClock), stored_(std::move(stored)) {}
  void DrawFormNow(const forms::Form& form) override {
    if (form.name() == "tfkma_mB") drawn.push_back(stored_());
  }
  std::vector<Rows> drawn;

 private:
  std::function<Rows()> stored_;
};

// A window on the current table stands 300 twips below the main window's
// top and is drawn once it is set up; the second one open at the same time
// stands one title bar further right and down.
TEST_F(FkFormTest, AWindowOnTheCurrentTableIsDrawnAtTheTopAndTheSecondOneStepFurther) {
  FkDrawingUser user{[] { return Rows{appservices::gVsFirstActivate}; }};
  StartSteps(user);
  user.Do("open",
          [&] {
            appservices::gVsCurrTable = "RESERVATION";
            user.drawn.clear();
            tfkma_ms_OpenForm("DICTMAN", 0, "WOLK_TOP_MENU_TAB", &Dict());
          })
      .Check([&] {
        ASSERT_TRUE(Form().Loaded());
        // Drawn after the set-up, before the first activation fills it.
        ASSERT_FALSE(user.drawn.empty());
        EXPECT_EQ(user.drawn.front(), Rows{"Y"});
        EXPECT_EQ(std::tuple(Form().Left, Form().Top), std::tuple(0, 300));
      })
      .Do("open another", [] { tfkma_ms_OpenForm("DICTMAN", 0, "WOLK_TOP_MENU_TAB", &Dict()); })
      .Check([&] {
        ForeignKeyForm& second = tfkma_mB(1);
        ASSERT_TRUE(second.Loaded());
        EXPECT_EQ(second.Caption, "Maintain Foreign Key[ 2] [RESERVATION]");
        const auto step = static_cast<forms::Twips>(std::nearbyint(
            static_cast<double>(second.Height - second.ScaleHeight()) - (second.Width - second.ScaleWidth()) / 2.0));
        EXPECT_GT(step, 0);
        EXPECT_EQ(std::tuple(second.Left, second.Top), std::tuple(step, 300 + step));
      })
      .Do("close the second", [] { tfkma_mB(1).com_close.UserClick(); })
      .Do("close", [] { Form().com_close.UserClick(); })
      .Check([&] { EXPECT_FALSE(Form().Loaded()); });
  Start(user);
}

// The window's activation leaves the toolbar's table and view pictures as
// the last explorer or design window set them.
TEST_F(FkFormTest, TheActivationLeavesTheToolbarPictures) {
  auto view_picture = [this] { return frame->ToolbarImage("toolbar_img_view", 0).Picture; };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open on a view",
          [] {
            appservices::gVsCurrTable.clear();
            appservices::gVsCurrView.clear();
            appservices::WOLK_SetToolbarImages();
            appservices::gVsCurrView = "RESERVATION";
            tfkma_ms_OpenForm("DICTMAN", 0, "WOLK_TOP_MENU_VIEW", &Dict());
          })
      .Check([&] {
        ASSERT_TRUE(Form().Loaded());
        EXPECT_EQ(appservices::gVsCurrView, "RESERVATION");
        EXPECT_EQ(view_picture(), frame->Bitmaps().PictureOf("view", "disabled"));
      })
      .Do("close", [] { Form().com_close.UserClick(); })
      .Check([&] { EXPECT_FALSE(Form().Loaded()); });
  Start(user);
}

// Attributes of a key column not stored yet: after the Yes the window is
// drawn without the box before the save stores the key, and the attributes
// window opens on the saved key; a confirmed delete draws it before the
// key goes. The list's focus flag is down again once
// the attribute area is entered.
TEST_F(FkFormTest, TheAttributesSaveAndADeleteDrawTheWindowFirst) {
  FkDrawingUser user{[this] { return Keys("COMPANY", "SITE"); }};
  StartSteps(user);
  std::string column;
  Relationship(user, "COMPANY");
  DictMenu(DictObject(user, "SITE"), "dictnew_rship_m")
      .Answer(vbYes, "Create a new Relationship from Table 'COMPANY' to Table 'SITE'?")
      .Check([&] {
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(appservices::gVsAttrFieldFocus, "N");
      });
  user.Do("the first column moved in", [&] {
        column = Form().grd_avail.TextMatrix(1, 0);
        ASSERT_FALSE(column.empty());
        Form().grd_avail.UserClickCell(1, 0);
        Form().ComMove1.UserClick();
      })
      .Do("attributes", [&] {
        Form().grd_srcpkey.UserClickCell(1, 0);
        user.drawn.clear();
        Attr().UserClick();
      })
      .Answer(vbYes, "The selected Foreign Key Column does not exist in the database.\n\nDo You want to save Your "
                     "changes in 'Foreign Key' list and proceed with Attributes?")
      .Check([&] {
        EXPECT_EQ(user.drawn, std::vector<Rows>{Rows{}});
        EXPECT_EQ(Keys("COMPANY", "SITE"), Rows{column});
        ASSERT_NE(tfkat_ub(), nullptr);
        EXPECT_EQ(tfkat_ub()->panColumnName.Caption, column);
      })
      .Escape()
      // Deleted from the key area: drawn again after the Yes, the key still
      // stored.
      .Do("mark", [&] { user.drawn.clear(); })
      .Menu(frame->M("file_com_delete"))
      .Answer(vbYes, "Delete record?")
      .Check([&] {
        EXPECT_EQ(user.drawn, std::vector<Rows>{Rows{column}});
        EXPECT_EQ(Keys("COMPANY", "SITE"), Rows{});
      })
      .Escape()
      .Check([&] { EXPECT_FALSE(Form().Loaded()); });
  Start(user);
}

TEST_F(FkFormTest, TheAttributesOfAKeyColumnSetItsExistenceCheck) {
  auto stored = [this] {
    return Query("SELECT existing_record || '/' || target_table FROM qvd_libdef_fields WHERE table_name = "
                 "'RESERVATION' AND column_name = 'CUSTOMER_ID'");
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("no check yet", [&] {
    Query("UPDATE qvd_libdef_fields SET existing_record = 'N', target_table = '', validation = '', lov_code = 'N' "
          "WHERE table_name = 'RESERVATION' AND column_name = 'CUSTOMER_ID'");
  });
  EditForeignKey(user, "RESERVATION", "CUSTOMER");
  Pick(user, true, "CUSTOMER_ID")
      .Do("attributes", [] { Attr().UserClick(); })
      .Check([&] {
        ColumnAttributes* w = tfkat_ub();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->panTableName.Caption, "RESERVATION");
        EXPECT_EQ(w->panColumnName.Caption, "CUSTOMER_ID");
        EXPECT_EQ(w->panTargetTable.Caption, "");
        EXPECT_EQ(w->chkExist.Value(), forms::vbUnchecked);
        EXPECT_TRUE(w->txtErrorMessage.Enabled());
      })
      .Do("tick and save", [] {
        tfkat_ub()->chkExist.UserClick();
        tfkat_ub()->txtErrorMessage.SetText("  NO SUCH CUSTOMER ");
        tfkat_ub()->comSave.UserClick();
      })
      .Check([&] {
        EXPECT_EQ(stored(), Rows{"Y/CUSTOMER"});
        EXPECT_EQ(Query("SELECT error_message FROM qvd_libdef_fields WHERE table_name = 'RESERVATION' AND "
                        "column_name = 'CUSTOMER_ID'"),
                  Rows{"NO SUCH CUSTOMER"});
        EXPECT_EQ(tfkat_ub()->panTargetTable.Caption, "CUSTOMER");
        EXPECT_EQ(tfkat_ub()->comCancel.Caption, "&Close");
      })
      .Escape()
      .Check([&] {
        EXPECT_EQ(tfkat_ub(), nullptr);
        EXPECT_TRUE(Form().Enabled());
        EXPECT_EQ(State().FormMode, "UPDATE");
      })
      // A column with a validation rule takes no existence check.
      .Do("a rule", [&] {
        Query("UPDATE qvd_libdef_fields SET validation = '!=$', existing_record = 'N' WHERE table_name = "
              "'RESERVATION' AND column_name = 'CUSTOMER_ID'");
      });
  Pick(user, true, "CUSTOMER_ID")
      .Do("attributes", [] { Attr().UserClick(); })
      .Check([&] { EXPECT_FALSE(tfkat_ub()->txtErrorMessage.Enabled()); })
      .Do("tick and save", [] {
        tfkat_ub()->chkExist.UserClick();
        tfkat_ub()->comSave.UserClick();
      })
      .Answer(vbOK, "You can not define an existence check for column CUSTOMER_ID because the column has a "
                    "validation check already defined.")
      .Check([&] {
        EXPECT_EQ(tfkat_ub()->chkExist.Value(), forms::vbUnchecked);
        EXPECT_EQ(stored(), Rows{"N/CUSTOMER"});
      })
      .Escape()
      .Escape();
  Start(user);
}

}  // namespace
}  // namespace keys::testing
