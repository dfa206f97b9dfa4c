// The connection form in the running builder on the demo dataset KIVROD:
// finding and browsing the connections of CUSTMAS, the refusals of the step
// into the attributes and of the delete, the update check against another
// user's change, and the delivered data form opened from the manager.
#include <gtest/gtest.h>

#include "design/builder/appservices/tests/laid_out.h"
#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/grid_utils.h"
#include "design/builder/connections/connection.h"
#include "design/builder/connections/data_forms.h"
#include "design/builder/find/finders.h"
#include "design/builder/mainwindow/tests/fixture.h"
#include "design/builder/connections/tests/parts_builder.h"
#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/session_state.h"
#include "platform/forms/runtime.h"

namespace connections {
namespace {

namespace forms = platform::forms;
using forms::vbOK;
using forms::vbYes;
using Rows = std::vector<std::string>;

using ConnectionFormTest = testing::PartsBuilderTest;

TEST_F(ConnectionFormTest, FindsBrowsesAndRefuses) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open", [] {
        appservices::gVsCurrModule = "CUSTMAS";
        appservices::gVsCurrBuildBlock = "M_TAB";
        conma_ms_OpenForm("DM_DETAILS/ /", 0, "WOLK_TOP_MENU", &project_manager::design_tviews());
      })
      .Check([&] {
        EXPECT_EQ(conma_ms().State(0).FormMode, "SHOW");
        EXPECT_EQ(forms::ActiveControl(), &Conn().bas__module_to_call);
        EXPECT_FALSE(Conn().Func(1).Visible());
      })
      // No guide: Alt+G shows nothing.
      .Key('G', forms::vbAltMask)
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &Conn().bas__module_to_call); })
      // Connections are made in the manager, never here.
      .Type("custxxx")
      .Enter()
      .Answer(vbOK, "Connection not found. New connections can be defined in the Project and Design Manager")
      .Check([&] {
        EXPECT_EQ(conma_ms().State(0).FormMode, "SHOW");
        EXPECT_EQ(Query("SELECT COUNT(*) FROM qvd_screen_extsub"), Rows{"1"});
      })
      .Do("first", [&] { Conn().com_first.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Conn().bas__module_to_call.Text(), "CUSTLST");
        EXPECT_EQ(Conn().SR01_build_block.Text(), "S_TAB");
      })
      .Do("next", [&] { Conn().com_next.UserClick(); })
      .Answer(vbOK, "No more records.")
      // What depends on the connection keeps it.
      .Do("delete", [&] { Conn().com_delete.UserClick(); })
      .Answer(vbYes, "Delete record?")
      .Answer(vbOK, "Delete not allowed.\n\nReturning Data is defined for the current Connection.")
      .Check([&] { EXPECT_EQ(Query("SELECT COUNT(*) FROM qvd_screen_extsub"), Rows{"1"}); })
      // Into the attributes; another user changes the comment meanwhile.
      .Enter()
      .Check([&] {
        EXPECT_EQ(conma_ms().State(0).FormMode, "UPDATE");
        EXPECT_EQ(forms::ActiveControl(), &Conn().bas__comment_text);
      })
      .Do("another user", [&] {
        module_parts::testing::OtherUser other(database.string(), "", "");
        ASSERT_TRUE(other.Exec("UPDATE qvd_screen_extsub SET comment_text = 'Theirs'"));
      })
      .Do("select comment", [&] { SelectAll(Conn().bas__comment_text)(); })
      .Type("Mine")
      .Do("save", [&] { Conn().com_save.UserClick(); })
      .Answer(vbOK, "This record has been updated by another user.")
      .Check([&] {
        EXPECT_EQ(Query("SELECT comment_text FROM qvd_screen_extsub"), Rows{"Theirs"});
        EXPECT_EQ(conma_ms().State(0).FormMode, "UPDATE");
      })
      .Escape()
      .Answer(vbYes, "Form: Maintain Connection[ 1] [CUSTMAS] .\n\nClose without saving your changes?")
      // The manager opens the delivered data of a connection by its modules.
      .Do("delivered data", [] {
        dtdma_bs_OpenForm("DM_DETAILS/custmas/M_TAB/custlst/S_TAB/", 0, "WOLK_TOP_MENU",
                          &project_manager::design_tviews());
      })
      .Check([&] {
        DataForm& d = *dtdma_bs().Window(0);
        EXPECT_EQ(d.Caption, "Delivering Data[ 1]");
        EXPECT_EQ(d.PanelSendModule.Caption, "CUSTMAS");
        EXPECT_EQ(d.PanelRecBblock.Caption, "S_TAB");
        // The columns are as wide as so many letters "A" of the window's
        // font, and the six of the sending list fit into it.
        const forms::Twips letter = d.TextWidth("A");
        const int widths[] = {17, 15, 4, 4, 25, 15};
        forms::Twips sum = 0;
        for (int c = 0; c < 6; ++c) {
          EXPECT_NEAR(d.grd_send.ColWidth(c), widths[c] * letter, 1) << c;
          sum += d.grd_send.ColWidth(c);
        }
        EXPECT_LE(sum, d.grd_send.Width);
        EXPECT_NEAR(d.grd_rec.ColWidth(4), 25 * letter, 1);
        // The return button stands beside the close and help images.
        for (forms::CommandButton* b : {&d.com_return_value, &d.com_close, &d.com_help}) {
          EXPECT_TRUE(b->Visible()) << b->name();
          EXPECT_LE(b->Left + b->Width, d.ScaleWidth()) << b->name();
          EXPECT_LE(b->Top + b->Height, d.ScaleHeight()) << b->name();
        }
        EXPECT_LE(d.com_return_value.Left + d.com_return_value.Width, d.com_close.Left);
      })
      // The receiving columns of a select-table module are its criteria.
      .Do("find receiving", [&] {
        DataForm& d = *dtdma_bs().Window(0);
        (d.ComFindRecCols.Enabled() ? d.ComFindRecCols : d.ComFindRecCols_alt).UserClick();
      })
      .Check([&] {
        find::FindWindow& w = *find::Finder("dtrfi")->window;
        EXPECT_EQ(w.grd_stab.TextMatrix(1, 2), "CU_LAST_NAME");
        EXPECT_EQ(w.grd_stab.TextMatrix(1, 3), "Select");
      })
      .Do("OK", [] { find::Finder("dtrfi")->window->com_return_value.UserClick(); })
      .Check([&] {
        DataForm& d = *dtdma_bs().Window(0);
        EXPECT_EQ(d.grd_rec.TextMatrix(1, 1), "CU_LAST_NAME");
        EXPECT_EQ(d.grd_rec.TextMatrix(1, 4), "Last Name");
      })
      .Do("skip", [] { dtdma_bs().Window(0)->com_skip_value.UserClick(); })
      .Answer(forms::vbYes, "Form: Delivering Data[ 1].\n\nDo You want to close without saving Your changes?")
      .Check([&] {
        EXPECT_FALSE(dtdma_bs().Window(0)->Loaded());
        EXPECT_EQ(Query("SELECT COUNT(*) FROM qvd_screen_deli_data"), Rows{"0"});
      })
      // Pressing the return button closes the window with the values.
      .Do("delivered data", [] {
        dtdma_bs_OpenForm("DM_DETAILS/custmas/M_TAB/custlst/S_TAB/", 0, "WOLK_TOP_MENU",
                          &project_manager::design_tviews());
      })
      .Do("return", [] { dtdma_bs().Window(0)->com_return_value.UserClick(); })
      .Check([&] {
        EXPECT_FALSE(dtdma_bs().Window(0)->Loaded());
        EXPECT_EQ(appservices::gVsFindOk, "Y");
      });
  Start(user);
}

std::size_t Beeps() { return forms::GetJournal().Texts(forms::JournalKind::Beep).size(); }

// The fields name themselves in gVsCurrField; the data buttons go when the
// key area is entered, not when the user stays in the attributes; every
// read that does not find the connection keeps the key area.
TEST_F(ConnectionFormTest, FieldKeysDataButtonsAndTheKeyRefusals) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  std::size_t beeps = 0;
  auto data_buttons = [&] {
    int on = 0;
    for (forms::CommandButton* b : {&Conn().com_delivered_data, &Conn().com_returned_data,
                                    &Conn().com_delivered_data_alt, &Conn().com_returned_data_alt})
      on += b->Enabled() ? 1 : 0;
    return on;
  };
  user.Do("open", [] {
        appservices::gVsCurrModule = "CUSTMAS";
        appservices::gVsCurrBuildBlock = "M_TAB";
        conma_ms_OpenForm("DM_DETAILS/ /", 0, "WOLK_TOP_MENU", &project_manager::design_tviews());
      })
      .Check([&] {
        EXPECT_EQ(forms::ActiveControl(), &Conn().bas__module_to_call);
        EXPECT_EQ(appservices::gVsCurrField, "conma_mf_bas__module_to_call");
        EXPECT_EQ(data_buttons(), 0);
      })
      .Type("custlst")
      .Enter()
      .Check([&] {
        EXPECT_EQ(conma_ms().State(0).FormMode, "UPDATE");
        EXPECT_EQ(forms::ActiveControl(), &Conn().bas__comment_text);
        EXPECT_EQ(appservices::gVsCurrField, "conma_mf_bas__comment_text");
        EXPECT_EQ(data_buttons(), 2);
      })
      .Do("select comment", [&] { SelectAll(Conn().bas__comment_text)(); })
      .Type("Changed")
      // Back to the key, and staying: the data buttons stay with the area.
      .BackTab()
      .Answer(forms::vbNo, "Do you want to leave Attributes without saving current record?")
      .Check([&] {
        EXPECT_EQ(conma_ms().State(0).FormMode, "UPDATE");
        EXPECT_EQ(forms::ActiveControl(), &Conn().bas__comment_text);
        EXPECT_EQ(data_buttons(), 2);
      })
      .BackTab()
      .Answer(forms::vbYes, "Do you want to leave Attributes without saving current record?")
      .Check([&] {
        EXPECT_EQ(conma_ms().State(0).FormMode, "SHOW");
        EXPECT_EQ(appservices::gVsCurrField, "conma_mf_bas__module_to_call");
        EXPECT_EQ(data_buttons(), 0);
      })
      // A select-table module that is not in the design database: told
      // without a beep.
      .Do("missing module", [&] {
        conma_ms_SetBufferValue("DATA", "tmp", "build_block", 0, "S_TAB");
        conma_ms_SetBufferValue("DATA", "tmp", "module_name", 0, "NOSUCH");
        appservices::gVsCurrModule = "NOSUCH";
        beeps = Beeps();
      })
      .Enter()
      .Answer(vbOK, "Design Module NOSUCH.\n\nCan not find the Module in the database.\nCheck the Design.")
      .Check([&] {
        EXPECT_EQ(conma_ms().State(0).FormMode, "SHOW");
        EXPECT_EQ(forms::ActiveControl(), &Conn().bas__module_to_call);
        EXPECT_EQ(Beeps(), beeps);
      })
      .Do("back to CUSTMAS", [&] {
        conma_ms_SetBufferValue("DATA", "tmp", "build_block", 0, "M_TAB");
        conma_ms_SetBufferValue("DATA", "tmp", "module_name", 0, "CUSTMAS");
        appservices::gVsCurrModule = "CUSTMAS";
      })
      // A read that fails is told, and the key stays as for a connection
      // that is not there.
      .Do("table gone", [&] {
        module_parts::testing::OtherUser other(database.string(), "", "");
        ASSERT_TRUE(other.Exec("ALTER TABLE qvd_screen_extsub RENAME TO qvd_screen_extsub_gone"));
        beeps = Beeps();
      })
      .Enter()
      .AnswerStartingWith(vbOK, "Call to conma_mc_GetRecord failed")
      .Answer(vbOK, "Connection not found. New connections can be defined in the Project and Design Manager")
      .Check([&] {
        EXPECT_EQ(conma_ms().State(0).FormMode, "SHOW");
        EXPECT_EQ(forms::ActiveControl(), &Conn().bas__module_to_call);
        EXPECT_EQ(data_buttons(), 0);
        EXPECT_GT(Beeps(), beeps);
        module_parts::testing::OtherUser other(database.string(), "", "");
        ASSERT_TRUE(other.Exec("ALTER TABLE qvd_screen_extsub_gone RENAME TO qvd_screen_extsub"));
      });
  Start(user);
}

// The row of command buttons of either builder option lies in the window,
// which is as tall with both: the data buttons alone, or with Save, Delete,
// Close and Help; every button of the row shown lies wholly in it, side by
// side, and takes the focus by Tab.
TEST_F(ConnectionFormTest, TheRowOfButtonsOfEitherOptionIsWholeInTheWindow) {
  struct Case {
    const char* option;
    std::vector<forms::CommandButton*> (*buttons)();
  };
  const Case cases[] = {
      {"N", [] { return std::vector<forms::CommandButton*>{&Conn().com_delivered_data, &Conn().com_returned_data}; }},
      {"Y",
       [] {
         ConnectionForm& f = Conn();
         return std::vector<forms::CommandButton*>{&f.com_save,           &f.com_delete,
                                                   &f.com_close,          &f.com_helpF1,
                                                   &f.com_delivered_data_alt, &f.com_returned_data_alt};
       }},
  };
  std::vector<forms::Twips> heights;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  for (const Case& c : cases) {
    user.Do("open", [&] {
          appservices::gVsCommandButtonsMtab = c.option;
          appservices::gVsCurrModule = "CUSTMAS";
          appservices::gVsCurrBuildBlock = "M_TAB";
          conma_ms_OpenForm("DM_DETAILS/CUSTLST/", 0, "WOLK_TOP_MENU", &project_manager::design_tviews());
        })
        .Check([&] {
          ConnectionForm& f = Conn();
          heights.push_back(f.ScaleHeight());
          forms::Panel3D& row = std::string(c.option) == "Y" ? f.pan_comm_2 : f.pan_comm_1;
          forms::Panel3D& other = std::string(c.option) == "Y" ? f.pan_comm_1 : f.pan_comm_2;
          EXPECT_TRUE(row.Visible()) << c.option;
          EXPECT_FALSE(other.Visible()) << c.option;
          EXPECT_GT(row.Width, 0);
          EXPECT_GT(row.Height, 0);
          EXPECT_LE(row.Left + row.Width, f.ScaleWidth()) << c.option;
          EXPECT_LE(row.Top + row.Height, f.ScaleHeight()) << c.option;
          forms::Twips right = 0;
          for (forms::CommandButton* b : c.buttons()) {
            EXPECT_EQ(b->container(), &row) << b->name();
            EXPECT_TRUE(b->Visible()) << b->name();
            EXPECT_TRUE(b->TabStop) << b->name();
            EXPECT_GE(b->Left, right) << b->name() << " overlaps the button before it";
            EXPECT_LE(b->Left + b->Width, row.Width) << b->name();
            EXPECT_LE(b->Top + b->Height, row.Height) << b->name();
            right = b->Left + b->Width;
          }
          // In the attribute area the data buttons of the row are usable.
          EXPECT_EQ(conma_ms().State(0).FormMode, "UPDATE");
          EXPECT_TRUE(c.buttons()[c.buttons().size() - 1]->Enabled());
        })
        .Do("close", [] { Conn().com_escape.UserClick(); });
  }
  Start(user);
  ASSERT_EQ(heights.size(), 2u);
  EXPECT_EQ(heights[0], heights[1]);
}

// The status bar over the returning data form: the two closing buttons
// tell what they do, and away from them the grids, the window and the area
// around the buttons show the instance's own text again.
TEST_F(ConnectionFormTest, ReturningDataStatusTexts) {
  auto own = [] { return dtrma_bs().mVtFormState.at(0).status_text; };
  const std::string back = " Close the window and return values to the calling form";
  const std::string skip = " Close the window without returning values to the calling form";
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open", [] {
        appservices::gVsCurrModule = "CUSTMAS";
        appservices::gVsCurrBuildBlock = "M_TAB";
        dtrma_bs_OpenForm("DM_DETAILS/custmas/M_TAB/custlst/S_TAB/", 0, "WOLK_TOP_MENU",
                          &project_manager::design_tviews());
      })
      .Check([&] { EXPECT_NE(own(), back); });
  struct Step {
    const char* what;
    forms::Control* (*control)();
    bool hint_back;  // the text shown over it is the return button's
  };
  const Step steps[] = {
      {"return button", [] { return static_cast<forms::Control*>(&Retu().com_return_value); }, true},
      {"receiving grid", [] { return static_cast<forms::Control*>(&Retu().grd_rec); }, false},
      {"return button", [] { return static_cast<forms::Control*>(&Retu().com_return_value); }, true},
      {"around the buttons", [] { return static_cast<forms::Control*>(&Retu().t_com_surrounding); }, false},
      {"return button", [] { return static_cast<forms::Control*>(&Retu().com_return_value); }, true},
      {"sending grid", [] { return static_cast<forms::Control*>(&Retu().grd_send); }, false},
  };
  // The mouse moving over a control: the event the run time sends.
  auto over = [](forms::Control& c) { c.MouseMove.Invoke(0, 0, 30.0, 30.0); };
  for (const Step& step : steps) {
    user.Do(step.what, [&, step] { over(*step.control()); }).Check([&, step] {
      EXPECT_EQ(design::StatusBarInfo(), step.hint_back ? back : own()) << step.what;
    });
  }
  user.Do("close button", [&] { over(Retu().com_skip_value); })
      .Check([&] { EXPECT_EQ(design::StatusBarInfo(), skip); })
      .Do("move over the window", [] { Retu().MouseMove.Invoke(0, 0, 30.0, 30.0); })
      .Check([&] { EXPECT_EQ(design::StatusBarInfo(), own()); })
      .Do("close", [] { Retu().com_skip_value.UserClick(); });
  Start(user);
}

// The data forms' area round their buttons lies beneath the row of
// buttons in front and the image buttons beside it, within the window, with
// either row of the command-button option.
TEST_F(ConnectionFormTest, DataFormsAreaRoundTheButtonsLiesBeneathThem) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  for (const char* option : {"Y", "N"}) {
    user.Do(std::string("open with ") + option,
            [option] {
              appservices::gVsCommandButtonsMtab = option;
              appservices::gVsCurrModule = "CUSTMAS";
              appservices::gVsCurrBuildBlock = "M_TAB";
              dtrma_bs_OpenForm("DM_DETAILS/custmas/M_TAB/custlst/S_TAB/", 0, "WOLK_TOP_MENU",
                                &project_manager::design_tviews());
            })
        .Check([option] {
          SCOPED_TRACE(option);
          DataForm& f = Retu();
          appservices::testing::ExpectRoundButtons(
              f, f.t_com_surrounding,
              {&f.pan_comm_1, &f.pan_comm_2, &f.ComFindSendCols, &f.com_save, &f.com_return_value, &f.com_close,
               &f.com_help});
        })
        .Do("close", [] { Retu().com_close.UserClick(); });
  }
  user.Do("option back", [] { appservices::gVsCommandButtonsMtab = "Y"; });
  Start(user);
  appservices::gVsCommandButtonsMtab = "Y";
}

// Three connection windows, the second closed: the next one opens in its
// slot, whose buffers are built anew with the window's keys in their order.
TEST_F(ConnectionFormTest, AClosedWindowsSlotIsTakenByTheNextWithItsBuffersAnew) {
  auto keys = [](const std::string& text) {
    Rows out;
    for (std::size_t at = 0; (at = text.find("%|%", at)) != std::string::npos; at += 3)
      out.push_back(text.substr(at + 3, text.find("*|*", at) - at - 3));
    return out;
  };
  const Rows extsub = {"qvd_screen_extsubmodule_name",  "qvd_screen_extsubmodule_to_call",
                       "qvd_screen_extsubafter_update", "qvd_screen_extsubcomment_text",
                       "qvd_screen_extsubact_type",     "qvd_screen_extsublatest_update"};
  Rows save = extsub;
  for (const char* c : {"build_block", "description", "module_name"}) save.push_back(std::string("qvd_screen_general") + c);
  Rows data = {"tmpmodule_name", "tmpbuild_block", "qvd_screen_generalpc_modal"};
  data.insert(data.end(), save.begin(), save.end());
  auto open = [] {
    appservices::gVsCurrModule = "CUSTMAS";
    appservices::gVsCurrBuildBlock = "M_TAB";
    conma_ms_OpenForm("DM_DETAILS/ /", 0, "WOLK_TOP_MENU", &project_manager::design_tviews());
  };
  auto in_use = [] {
    std::string out;
    for (const auto& s : conma_ms().mVtFormState) out += s.InUse ? "Y" : "N";
    return out;
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open 1", open)
      .Do("open 2", open)
      .Do("open 3", open)
      .Check([&] { EXPECT_EQ(in_use(), "YYY"); })
      .Do("mark slot 1", [] { conma_ms().SetBufferValue("SAVE", "qvd_screen_extsub", "comment_text", 1, "old"); })
      .Do("close 2", [] { conma_ms().mVoForms.at(1)->com_close.UserClick(); })
      .Check([&] { EXPECT_EQ(in_use(), "YNY"); })
      .Do("open 4", open)
      .Check([&] {
        EXPECT_EQ(in_use(), "YYY");
        EXPECT_EQ(appservices::gViNewIndx, 1);
        const appservices::RecordBuffers& b = conma_ms().mVtBuffers.at(1);
        EXPECT_EQ(keys(b.data), data);
        EXPECT_EQ(keys(b.save), save);
        EXPECT_EQ(keys(b.valid), save);
        EXPECT_EQ(keys(b.curr), extsub);
        EXPECT_EQ(conma_ms().GetBufferValue("SAVE", "qvd_screen_extsub", "comment_text", 1), "");
        EXPECT_EQ(conma_ms().GetBufferValue("DATA", "tmp", "module_name", 1), "CUSTMAS");
      });
  for (int i : {2, 1, 0}) user.Do("close " + std::to_string(i), [i] { conma_ms().mVoForms.at(static_cast<std::size_t>(i))->com_close.UserClick(); });
  Start(user);
}

// After the first filling of the two lists the focus stands on the list
// filled last when it has rows, else on the list that had it before.
TEST_F(ConnectionFormTest, TheFilledListsTakeTheFocus) {
  struct Case {
    const char* name;
    DataFormSupport& (*support)();
    void (*open)(const std::string&, int, const std::string&, forms::Form*);
    bool on_receiving;
    int rows;
  };
  static const Case cases[] = {{"returning data", dtrma_bs, dtrma_bs_OpenForm, true, 1},
                               {"delivering data", dtdma_bs, dtdma_bs_OpenForm, false, 0}};
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  for (const Case& c : cases) {
    user.Do(std::string("open ") + c.name,
            [&c] {
              c.open("DM_DETAILS/custmas/M_TAB/custlst/S_TAB/", 0, "WOLK_TOP_MENU", &project_manager::design_tviews());
            })
        .Check([&c] {
          DataForm& d = *c.support().Window(0);
          EXPECT_EQ(forms::ActiveControl(), c.on_receiving ? &d.grd_rec : &d.grd_send) << c.name;
          const int rows = appservices::bldrGridIsEmpty(d.grd_rec) ? 0 : d.grd_rec.Rows() - 1;
          EXPECT_EQ(rows, c.rows) << c.name;
          EXPECT_EQ(d.grd_rec.Row(), 1) << c.name;
        })
        .Do(std::string("close ") + c.name, [&c] { c.support().Window(0)->com_skip_value.UserClick(); });
  }
  Start(user);
}

// Define Constant: both name and value are needed (the focus goes to the
// box still empty), a new name adds a constant row, the name of a constant
// that the list holds changes its value, and Cancel leaves the list.
TEST_F(ConnectionFormTest, DefineConstantAddsOrChangesOneRow) {
  auto sending = [] {
    DataForm& d = *dtdma_bs().Window(0);
    Rows rows;
    for (int r = 1; r < d.grd_send.Rows(); ++r) {
      std::string row;
      for (int c = 0; c < d.grd_send.Cols(); ++c) row += (c ? "|" : "") + d.grd_send.TextMatrix(r, c);
      rows.push_back(row);
    }
    return rows;
  };
  auto define = [] { dtdma_bs().Window(0)->ComDefConst.UserClick(); };
  auto ok = [] { dtcon_ub()->cmdOK.UserClick(); };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("delivered data", [] {
        dtdma_bs_OpenForm("DM_DETAILS/custmas/M_TAB/custlst/S_TAB/", 0, "WOLK_TOP_MENU",
                          &project_manager::design_tviews());
      })
      .Do("define", define)
      .Do("OK", ok)
      .Answer(vbOK, "Must enter both Name and Value.")
      .Check([] {
        EXPECT_EQ(forms::ActiveControl(), &dtcon_ub()->txtConstName);
        // Both fields stand in the window's frame.
        for (forms::TextBox* t : {&dtcon_ub()->txtConstName, &dtcon_ub()->txtConstValue})
          EXPECT_EQ(t->container(), &dtcon_ub()->frame_new_project) << t->name();
      })
      .Type("mode")
      .Do("OK", ok)
      .Answer(vbOK, "Must enter both Name and Value.")
      .Check([] { EXPECT_EQ(forms::ActiveControl(), &dtcon_ub()->txtConstValue); })
      .Type("A")
      .Do("OK", ok)
      .Check([&] {
        EXPECT_EQ(sending(), Rows{"WOLK_CONSTANT|MODE||||A"});
        EXPECT_TRUE(dtdma_bs().Window(0)->com_save.Enabled());
        EXPECT_TRUE(dtdma_bs().Window(0)->Changed());
      })
      // The same name: leaving the name shows the value it has.
      .Do("define", define)
      .Type("mode")
      .Tab()
      .Check([] { EXPECT_EQ(dtcon_ub()->txtConstValue.Text(), "A"); })
      .Do("new value", [] { dtcon_ub()->txtConstValue.SetText("B"); })
      .Do("OK", ok)
      .Check([&] { EXPECT_EQ(sending(), Rows{"WOLK_CONSTANT|MODE||||B"}); })
      .Do("define", define)
      .Type("year")
      .Tab()
      .Type("2024")
      .Do("OK", ok)
      .Check([&] { EXPECT_EQ(sending(), (Rows{"WOLK_CONSTANT|MODE||||B", "WOLK_CONSTANT|YEAR||||2024"})); })
      // Name and value are taken without the blanks around them: the name
      // is the one of the list.
      .Do("define", define)
      .Type("mode ")
      .Tab()
      .Do("padded value", [] { dtcon_ub()->txtConstValue.SetText(" C "); })
      .Do("OK", ok)
      .Check([&] { EXPECT_EQ(sending(), (Rows{"WOLK_CONSTANT|MODE||||C", "WOLK_CONSTANT|YEAR||||2024"})); })
      .Do("define", define)
      .Type("other")
      .Do("cancel", [] { dtcon_ub()->cmdQuit.UserClick(); })
      .Check([&] { EXPECT_EQ(sending().size(), 2u); })
      .Do("close", [] { dtdma_bs().Window(0)->com_skip_value.UserClick(); })
      .Answer(vbYes, "Form: Delivering Data[ 1].\n\nDo You want to close without saving Your changes?");
  Start(user);
}

// A data form bears the maintenance windows' icon; its lists select whole
// rows: the empty first row of a connection without pairs, and the row
// that a click or the arrow keys make current.
TEST_F(ConnectionFormTest, TheDataFormsShowTheirIconAndSelectWholeRows) {
  auto selected = [](const forms::Grid& g) {
    return std::vector<int>{g.SelStartRow(), g.SelEndRow(), g.SelStartCol(), g.SelEndCol()};
  };
  auto define = [](forms::ScriptedUser& u, const char* name) {
    u.Do("define", [] { Deli().ComDefConst.UserClick(); })
        .Type(name)
        .Tab()
        .Type("1")
        .Do("OK", [] { dtcon_ub()->cmdOK.UserClick(); });
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("delivered data", [] {
        dtdma_bs_OpenForm("DM_DETAILS/custmas/M_TAB/custlst/S_TAB/", 0, "WOLK_TOP_MENU",
                          &project_manager::design_tviews());
      })
      .Check([&] {
        EXPECT_TRUE(appservices::bldrGridIsEmpty(Deli().grd_send));
        EXPECT_TRUE(appservices::bldrGridIsEmpty(Deli().grd_rec));
        EXPECT_EQ(selected(Deli().grd_send), (std::vector<int>{1, 1, 0, 5}));
        EXPECT_EQ(selected(Deli().grd_rec), (std::vector<int>{1, 1, 0, 4}));
        ASSERT_TRUE(Deli().Icon);
        EXPECT_EQ(Deli().Icon->name, "img_min_des");
      });
  define(user, "ONE");
  define(user, "TWO");
  user.Do("focus the sending list", [] { Deli().grd_send.SetFocus(); })
      .Do("click row 1, column 3", [] { Deli().grd_send.UserClickCell(1, 3); })
      .Check([&] { EXPECT_EQ(selected(Deli().grd_send), (std::vector<int>{1, 1, 0, 5})); })
      .Key(forms::vbKeyDown)
      .Check([&] {
        EXPECT_EQ(Deli().grd_send.Row(), 2);
        EXPECT_EQ(selected(Deli().grd_send), (std::vector<int>{2, 2, 0, 5}));
      })
      .Key(forms::vbKeyRight)
      .Check([&] { EXPECT_EQ(selected(Deli().grd_send), (std::vector<int>{2, 2, 0, 5})); })
      .Do("close", [] { Deli().com_skip_value.UserClick(); })
      .Answer(vbYes, "Form: Delivering Data[ 1].\n\nDo You want to close without saving Your changes?");
  Start(user);
}

}  // namespace
}  // namespace connections
