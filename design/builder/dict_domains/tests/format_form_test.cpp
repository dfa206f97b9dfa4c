// The format window in the running builder on KIVROD, opened from the
// Dictionary menu and driven by the scripted user.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <utility>

#include "design/builder/appservices/app_state.h"
#include "design/builder/dict_domains/domain_forms.h"
#include "design/builder/dict_domains/format_form.h"
#include "design/builder/dict_domains/tests/form_fixture.h"
#include "design/builder/dict_lists/combo_box_form.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace dict_domains::testing {
namespace {

namespace forms = platform::forms;
using forms::vbOK;
using forms::vbYes;
using design::testing::Dbms;

class FormatFormTest : public DictFormTest {
 protected:
  forms::ScriptedUser& Open(forms::ScriptedUser& user) {
    return user.Check([] { appservices::gVsProject = "RENTAL"; })
        .Menu(frame->M("dictionary_menu"))
        .Menu(frame->M("fmtma_m_item"));
  }
  FormatForm& Form(int n = 0) {
    return static_cast<FormatForm&>(*fmtma_ms().mVoForms.at(static_cast<std::size_t>(n)));
  }
  const appservices::FormInstanceState& State(int n = 0) { return fmtma_ms().State(n); }
  static std::function<void()> SelectAll(forms::TextBox& box) {
    return [&box] {
      box.SetSelStart(0);
      box.SetSelLength(static_cast<int>(box.Text().size()));
    };
  }
};

using FormatFormDbmsTest = OnEachDbms<FormatFormTest>;

// A new format from the menu: the key in upper case and three wide, the
// error message open only with a format string, saved, browsed, changed,
// refused over another user's change, deleted.
TEST_P(FormatFormDbmsTest, CreatesChangesBrowsesAndDeletesAFormat) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user)
      .Check([&] {
        FormatForm& f = Form();
        EXPECT_EQ(f.Caption, "Maintain Format[ 1]");
        ASSERT_TRUE(f.Icon);
        EXPECT_EQ(f.Icon->name, "img_min_dict");
        EXPECT_EQ(design::gVsDbmsName, OnPostgres() ? "PostgreSQL" : "SQLite");
        EXPECT_EQ(f.mdi_parent(), frame.get());
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(forms::ActiveControl(), &f.bas__format_code);
      })
      .Tab()
      .Answer(vbOK, "Format Code is mandatory.")
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &Form().bas__format_code); })
      .Type("kv1x")
      .Check([&] { EXPECT_EQ(Form().bas__format_code.Text(), "KV1"); })
      .Tab()
      .Check([&] {
        FormatForm& f = Form();
        EXPECT_EQ(State().FormMode, "INSERT");
        EXPECT_EQ(forms::ActiveControl(), &f.bas__description);
        EXPECT_FALSE(f.bas__error_message.Enabled());
        EXPECT_EQ(fmtma_ms_GetBufferValue("DATA", "qvd_libdef_gl_format", "nr_rows", 0), "1");
        EXPECT_EQ(design::StatusBarInfo(), "  Edit record attributes (Insert mode)");
      })
      .Type("It's new")
      .Tab()
      .Type("yy-nn")
      .Tab()
      .Check([&] {
        EXPECT_EQ(Form().bas__format_string.Text(), "YY-NN");
        EXPECT_TRUE(Form().bas__error_message.Enabled());
      })
      .Type("0")
      .Tab()
      .Type("Bad 'date'")
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(BranchRefreshes("FORMATS"), 1);
        EXPECT_EQ(State().FormMode, "SHOW");
        EXPECT_EQ(Query("SELECT description FROM qvd_libdef_gl_format WHERE format_code = 'KV1'"),
                  std::vector<std::string>{"It's new"});
        EXPECT_EQ(Query("SELECT error_message FROM qvd_libdef_gl_format WHERE format_code = 'KV1'"),
                  std::vector<std::string>{"Bad 'date'"});
        EXPECT_EQ(Query("SELECT nr_rows FROM qvd_libdef_gl_format WHERE format_code = 'KV1'"),
                  std::vector<std::string>{"1"});
        EXPECT_EQ(forms::ActiveControl(), &Form().bas__format_code);
      })
      .Do("prev", [&] { Form().com_prev.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Form().bas__format_code.Text(),
                  Query("SELECT format_code FROM qvd_libdef_gl_format WHERE format_code < 'KV1' ORDER BY "
                        "format_code DESC").at(0));
      })
      .Do("last", [&] { Form().com_last.UserClick(); })
      .Check([&] {
        const auto codes = Query("SELECT format_code FROM qvd_libdef_gl_format ORDER BY format_code DESC");
        EXPECT_EQ(Form().bas__format_code.Text(), codes.at(0));
        EXPECT_NE(Form().bas__description.Text(), "");
      })
      .Do("next", [&] { Form().com_next.UserClick(); })
      .Answer(vbOK, "No more records.")
      .Do("key", [&] { SelectAll(Form().bas__format_code)(); })
      .Type("KV1")
      .Enter()
      .Check([&] {
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(Form().bas__description.Text(), "It's new");
      })
      .Do("another user", [&] {
        OtherUser("UPDATE qvd_libdef_gl_format SET def_value = 'theirs' WHERE format_code = 'KV1'");
      })
      .Do("select", [&] { SelectAll(Form().bas__description)(); })
      .Type("Mine")
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Answer(vbOK, "This record has been updated by another user.")
      .Check([&] {
        EXPECT_EQ(BranchRefreshes("FORMATS"), 1);
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(Query("SELECT description FROM qvd_libdef_gl_format WHERE format_code = 'KV1'"),
                  std::vector<std::string>{"It's new"});
        EXPECT_EQ(Query("SELECT def_value FROM qvd_libdef_gl_format WHERE format_code = 'KV1'"),
                  std::vector<std::string>{"theirs"});
      })
      // Read afresh, the change goes through.
      .Do("undo", [&] { Form().com_undo.UserClick(); })
      .Do("key", [&] { Form().bas__format_code.SetFocus(); })
      .Do("key", [&] { Form().bas__format_code.SetFocus(); })
      .Enter()
      .Do("select", [&] { SelectAll(Form().bas__description)(); })
      .Type("Mine")
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Query("SELECT description FROM qvd_libdef_gl_format WHERE format_code = 'KV1'"),
                  std::vector<std::string>{"Mine"});
        EXPECT_EQ(Query("SELECT def_value FROM qvd_libdef_gl_format WHERE format_code = 'KV1'"),
                  std::vector<std::string>{"theirs"});
      })
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbYes, "Delete record?")
      .Check([&] {
        EXPECT_TRUE(Query("SELECT format_code FROM qvd_libdef_gl_format WHERE format_code = 'KV1'").empty());
        EXPECT_EQ(BranchRefreshes("FORMATS"), 3);
        EXPECT_EQ(Form().bas__format_code.Text(), "KV1");
        EXPECT_EQ(Form().bas__description.Text(), "");
      })
      .Do("close", [&] { Form().com_close.UserClick(); })
      .Check([&] { EXPECT_FALSE(State().InUse); });
  Start(user);
}

// A format that a domain uses stays, and the first such domain is named.
TEST_P(FormatFormDbmsTest, RefusesToDeleteAFormatInUse) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Open(user)
      .Type("shd")
      .Do("delete", [&] { Form().com_delete.UserClick(); })
      .Answer(vbYes, "Delete record?")
      .Answer(vbOK, "The Format is used by Domain 'DEFAULT_DATE'.\n\nDelete not allowed.")
      .Check([&] {
        EXPECT_EQ(BranchRefreshes("FORMATS"), 0);
        EXPECT_EQ(Query("SELECT format_code FROM qvd_libdef_gl_format WHERE format_code = 'SHD'"),
                  std::vector<std::string>{"SHD"});
      })
      // The error message of a format without a picture is refused.
      .Do("key", [&] { SelectAll(Form().bas__format_code)(); })
      .Type("NEW")
      .Tab()
      .Tab()
      .Check([&] { EXPECT_EQ(forms::ActiveControl(), &Form().bas__format_string); })
      .Do("save", [&] { Form().com_save.UserClick(); })
      .Check([&] {
        EXPECT_EQ(Query("SELECT description FROM qvd_libdef_gl_format WHERE format_code = 'NEW'"),
                  std::vector<std::string>{""});
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The window's size and place from its markers, with and without the row
// of command buttons: the client area, the place in the main window, the
// second instance one title bar lower and further right, a window opened
// from another window at the markers' offset from that window's corner, and
// the same numbers again after the windows were closed and one reopened.
struct MarkerCase {
  const char* buttons;  // gVsCommandButtonsMtab
  int client_height, comm_top;
};

void PrintTo(const MarkerCase& c, std::ostream* os) { *os << "row " << c.buttons; }

class FormatMarkerTest : public FormatFormTest, public ::testing::WithParamInterface<MarkerCase> {
 protected:
  void TearDown() override {
    appservices::gVsCommandButtonsMtab = "Y";
    FormatFormTest::TearDown();
  }
};

TEST_P(FormatMarkerTest, SizesAndPlacesTheWindowByItsMarkers) {
  const MarkerCase& c = GetParam();
  struct Box {
    const char* name;
    forms::Twips left, top, width, height;
  };
  auto expect_layout = [&c](FormatForm& f) {
    EXPECT_EQ(f.Left, 60);
    EXPECT_EQ(f.Top, 1455);
    EXPECT_EQ(f.ScaleWidth(), 8040);
    EXPECT_EQ(f.ScaleHeight(), c.client_height);
    const Box boxes[] = {{"pan_comm", 60, c.comm_top, 7920, 465},
                         {"key_frame", 60, 0, 6060, 720},
                         {"pan_browse", 6180, 150, 1800, 420},
                         {"attr_frame", 60, 780, 7920, 1920},
                         {"shape_size_wh", 0, c.client_height, 8040, 240}};
    for (const Box& b : boxes) {
      forms::Control* ctl = f.Find(b.name);
      ASSERT_NE(ctl, nullptr) << b.name;
      EXPECT_EQ(std::tuple(ctl->Left, ctl->Top, ctl->Width, ctl->Height),
                std::tuple(b.left, b.top, b.width, b.height))
          << b.name;
    }
    // The attributes end above the row, which lies whole inside the client
    // area when shown and whole below it when not.
    EXPECT_LE(f.attr_frame.Top + f.attr_frame.Height, 2730);
    EXPECT_EQ(f.pan_comm.Top + f.pan_comm.Height <= f.ScaleHeight(), std::string(c.buttons) == "Y");
    EXPECT_EQ(f.pan_comm.Top >= f.ScaleHeight(), std::string(c.buttons) == "N");
    for (int i = 1; i <= 8; ++i) {
      const auto* b = dynamic_cast<const forms::CommandButton*>(f.Find("com_ext_" + std::to_string(i)));
      ASSERT_NE(b, nullptr) << i;
      EXPECT_EQ(b->Caption, "EF" + std::to_string(i));
    }
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  // The builder's options are read at its start.
  user.Check([&] { appservices::gVsCommandButtonsMtab = c.buttons; });
  Open(user)
      .Check([&] { expect_layout(Form()); })
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M("fmtma_m_item"))
      .Check([&] {
        FormatForm& f = Form(1);
        EXPECT_EQ(f.Caption, "Maintain Format[ 2]");
        const forms::Twips step = f.Height - f.ScaleHeight() - (f.Width - f.ScaleWidth()) / 2;
        EXPECT_GT(step, 0);
        EXPECT_EQ(std::pair(f.Left, f.Top), std::pair(60 + step, 1455 + step));
        EXPECT_EQ(f.ScaleHeight(), c.client_height);
      })
      .Do("called", [&] { fmtma_ms_OpenForm({"domma_mB", 0, "Maintain Domain[ 1]", &Form(0)}); })
      .Check([&] {
        FormatForm& f = Form(2);
        EXPECT_EQ(f.Caption, "Maintain Domain[ 1], (Maintain)");
        EXPECT_EQ(std::pair(f.Left, f.Top), std::pair(Form(0).Left + 60, Form(0).Top + 1455));
        EXPECT_EQ(f.ScaleWidth(), 8040);
        EXPECT_EQ(f.ScaleHeight(), c.client_height);
      })
      .Escape()
      .Escape()
      .Check([&] {
        EXPECT_TRUE(State(0).InUse);
        EXPECT_FALSE(State(1).InUse);
        EXPECT_FALSE(State(2).InUse);
      })
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M("fmtma_m_item"))
      .Check([&] {
        // Slot 1 again, on the window object it had before.
        EXPECT_EQ(Form(1).Caption, "Maintain Format[ 2]");
        EXPECT_EQ(Form(1).ScaleHeight(), c.client_height);
        EXPECT_EQ(Form(1).pan_comm.Top, c.comm_top);
        EXPECT_EQ(Form(1).shape_size_tl.Top - Form(1).shape_size_wh.Top, 1455);
      })
      .Escape()
      .Escape()
      .Check([&] { EXPECT_TRUE(fmtma_ms().OpenWindows().empty()); })
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M("fmtma_m_item"))
      .Check([&] {
        EXPECT_EQ(Form().Caption, "Maintain Format[ 1]");
        expect_layout(Form());
      })
      .Escape();
  Start(user);
}

// A field check that passed leaves the checks skipped for the button the
// focus went to, until a field takes the focus.
TEST_F(FormatFormTest, FieldChecksLeaveTheSkipFlagSet) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto skip = [](const std::string& expected) {
    return [expected] { EXPECT_EQ(appservices::gVsSkipFieldCheck, expected); };
  };
  Open(user)
      .Type("new")
      .Check(skip("N"))
      .Do("left for the Close button", [&] { Form().com_close.SetFocus(); })
      .Check(skip("Y"))
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

INSTANTIATE_TEST_SUITE_P(Rows, FormatMarkerTest,
                         ::testing::Values(MarkerCase{"Y", 3240, 2730}, MarkerCase{"N", 2745, 2745}));

// Opened from the explorer for a stored format, straight into its record.
TEST_P(FormatFormDbmsTest, TheExplorerOpensStraightIntoTheRecord) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("explorer", [&] { fmtma_ms_OpenForm({"NAVIGATOR/lnd/", 0, "WOLK_TOP_MENU", frame.get()}); })
      .Check([&] {
        EXPECT_EQ(State().FormMode, "UPDATE");
        EXPECT_EQ(Form().bas__description.Text(), "Long Date");
        EXPECT_TRUE(Form().bas__error_message.Enabled());
        EXPECT_EQ(appservices::gVsCurrModule, "");
      })
      .Do("close", [&] { Form().com_close.UserClick(); });
  Start(user);
}

// The record calls' failure texts of the dictionary windows, as each window
// writes them: the format window closes them with a full stop, the domain
// and combo box windows do not. A middleware word the builder does not know
// fails the read and the save; "OTHER" with the status "UNEXP_ERROR" left
// over makes a save that succeeds report the status.
struct CallFailureCase {
  const char* menu_item;
  appservices::MaintenanceSupport& (*support)();
  const char* key;
  const char* read_failed;
  const char* save_failed;
  const char* unexpected;
  // The combo box window reads its key again after every insert.
  bool reads_again_after_insert;
};

void PrintTo(const CallFailureCase& c, std::ostream* os) { *os << c.menu_item; }

class CallFailureTest : public DictFormTest, public ::testing::WithParamInterface<CallFailureCase> {};

TEST_P(CallFailureTest, NamesTheFailedCallInTheWindowsOwnWords) {
  const CallFailureCase& c = GetParam();
  auto form = [&c]() -> appservices::TemplateForm& {
    return static_cast<appservices::TemplateForm&>(*c.support().mVoForms.at(0));
  };
  const std::string bogus = "\r\nUNKNOWN MIDDLEWARE: BOGUS";
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Check([] { appservices::gVsProject = "RENTAL"; })
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M(c.menu_item))
      .Type(c.key)
      .Do("unknown middleware", [] { appservices::gVsMiddleware = "BOGUS"; })
      .Tab()
      .Answer(vbOK, c.read_failed + bogus)
      .Check([&] { EXPECT_EQ(c.support().State(0).FormMode, "INSERT"); })
      .Do("save", [&] { form().com_save.UserClick(); })
      .Answer(vbOK, c.save_failed + bogus)
      .Answer(vbOK, "Update operation failed." + bogus);
  if (!c.reads_again_after_insert) user.Enter();
  user.Answer(vbOK, c.read_failed + bogus)
      .Do("status left over", [] {
        appservices::gVsMiddleware = "OTHER";
        design::gVsIoStatus = "UNEXP_ERROR";
      })
      .Do("save", [&] { form().com_save.UserClick(); })
      .Answer(vbOK, std::string(c.unexpected) + ": UNEXP_ERROR")
      .AnswerStartingWith(vbOK, "Update operation failed.\r\n");
  if (c.reads_again_after_insert) user.Answer(vbOK, "Unexpected error: UNEXP_ERROR");
  user.Do("close", [&] {
        appservices::gVsMiddleware = "ODBC";
        form().com_close.UserClick();
      });
  Start(user);
  appservices::gVsMiddleware = "ODBC";
}

INSTANTIATE_TEST_SUITE_P(
    Windows, CallFailureTest,
    ::testing::Values(
        CallFailureCase{"fmtma_m_item", fmtma_ms, "KV1", "Call to fmtma_mc_GetRecord failed.",
                        "Call to SaveRecord failed.", "Unexpected error.", false},
        CallFailureCase{"domma_m_item", domma_ms, "KV_DOM", "Call to domma_mc_GetRecord failed",
                        "Call to SaveRecord failed", "Unexpected error", false},
        CallFailureCase{"locma_m_item", dict_lists::lotma_ms, "KVLIST", "Call to lotma_mc_GetRecord failed",
                        "Call to SaveRecord failed", "Unexpected error", true}),
    [](const ::testing::TestParamInfo<CallFailureCase>& info) {
      return std::string(info.param.menu_item).substr(0, 5);
    });

INSTANTIATE_TEST_SUITE_P(Dbms, FormatFormDbmsTest, ::testing::Values(Dbms::kSqlite, Dbms::kPostgres), design::testing::DbmsName);

}  // namespace
}  // namespace dict_domains::testing
