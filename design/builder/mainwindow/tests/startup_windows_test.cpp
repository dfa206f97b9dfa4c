// The start-up windows as a user meets them in the running builder: the
// Start Aid and Guide Me windows of the start aid and the sign-in, the
// sign-in to another dataset, its Cancel, and the dataset keys that the
// start-up reads for the dataset signed in to.
#include <gtest/gtest.h>

#include <fstream>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/guide/aid_windows.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/mainwindow/tests/fixture.h"
#include "design/dbaccess/session_state.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace mainwindow::testing {
namespace {

namespace fs = std::filesystem;
namespace forms = platform::forms;
using appservices::gVsSkipFieldCheck;

// The loaded and shown window named `name`, or none.
forms::Form* Shown(const std::string& name) {
  for (forms::Form* f : forms::Forms())
    if (f->name() == name && f->Visible()) return f;
  return nullptr;
}

class StartupWindowsTest : public MainWindowTest {
 protected:
  // The sign-in is shown without the start aid.
  void SignInFirst() {
    EditSettings([](std::vector<std::string>& lines) { lines.insert(lines.begin() + 1, "ShowKIVRODOptionForm=0"); });
  }
  // Signs in to `dataset` as admin on the shown sign-in window.
  void SignInSteps(forms::ScriptedUser& user, const std::string& dataset) {
    user.Do("dataset box", ClickOn("Signin", "datasource"))
        .Type(dataset)
        .Do("user name box", ClickOn("Signin", "Username"))
        .Type("admin")
        .Do("OK", ClickOn("Signin", "icon_ok"));
  }
  // The workflow start aid opened by `open` is the program's own modal
  // window; its Close ends it and the skip flag is "N" again.
  void WorkflowStartAidSteps(forms::ScriptedUser& user, const std::string& what,
                             const std::function<void(forms::ScriptedUser&)>& open) {
    open(user);
    user.Check([what] {
          forms::Form* aid = Shown("wflow2_aid");
          ASSERT_NE(aid, nullptr) << what;
          EXPECT_EQ(aid->Caption, "Workflow Start Aid (Step 1 of 3)") << what;
          EXPECT_EQ(gVsSkipFieldCheck, "Y") << what;
        })
        .Do("close the aid", ClickOn("wflow2_aid", "com_close1"))
        .Check([what] {
          EXPECT_EQ(Shown("wflow2_aid"), nullptr) << what;
          EXPECT_EQ(gVsSkipFieldCheck, "N") << what;
        });
  }
  // The Guide Me window opened by `open` shows the guide `id`.
  void GuideSteps(forms::ScriptedUser& user, const std::string& id,
                  const std::function<void(forms::ScriptedUser&)>& open) {
    open(user);
    user.Check([id] {
          auto* guide = dynamic_cast<guide::GuideFormModal*>(Shown("guide_form_modal"));
          ASSERT_NE(guide, nullptr) << id;
          EXPECT_EQ(guide->guide_id, id);
        })
        .Do("close Guide Me", ClickOn("guide_form_modal", "com_close"));
  }
};

// Start Aid, Esc, Guide Me and Alt+G of the start aid and of the sign-in
// open the guided workflow's windows; then the sign-in to another dataset
// completes the start-up.
TEST_F(StartupWindowsTest, AidsOfTheStartUpWindowsAndTheSignInToAnotherDataset) {
  forms::ScriptedUser user{forms::kManualClock};
  user.Wait(8000);
  WorkflowStartAidSteps(user, "start aid, Start Aid",
                        [](forms::ScriptedUser& u) { u.Do("Start Aid", ClickOn("start_mini", "com_aid")); });
  WorkflowStartAidSteps(user, "start aid, Esc", [](forms::ScriptedUser& u) { u.Escape(); });
  GuideSteps(user, "SELECT_DEMO_DATASET",
             [](forms::ScriptedUser& u) { u.Do("Guide Me", ClickOn("start_mini", "com_guide")); });
  GuideSteps(user, "SELECT_DEMO_DATASET", [](forms::ScriptedUser& u) { u.Key(71, forms::vbAltMask); });
  user.Do("other dataset", ClickOn("start_mini", "opt_other")).Do("OK", ClickOn("start_mini", "comOK"));
  WorkflowStartAidSteps(user, "sign-in, Start Aid",
                        [](forms::ScriptedUser& u) { u.Do("Start Aid", ClickOn("Signin", "com_aid")); });
  WorkflowStartAidSteps(user, "sign-in, Esc", [](forms::ScriptedUser& u) { u.Escape(); });
  GuideSteps(user, "OPEN_DATASET", [](forms::ScriptedUser& u) { u.Do("Guide Me", ClickOn("Signin", "com_guide")); });
  GuideSteps(user, "OPEN_DATASET", [](forms::ScriptedUser& u) { u.Key(71, forms::vbAltMask); });
  SignInSteps(user, "kivrod");
  user.Do("Select Project Cancel", ClickOn("sel_project", "com_cancel"))
      .Check([] {
        ASSERT_NE(Shown("enter_builder"), nullptr);
        EXPECT_EQ(dynamic_cast<forms::Label&>(Shown("enter_builder")->Ctl("builder_info")).Caption.rfind(
                      "You have entered PRAVIK with Dataset KIVROD.", 0),
                  0u);
      })
      .Do("Workflow Information OK", ClickOn("enter_builder", "comOK"));
  Start(user);
  EXPECT_EQ(frame->Caption, "PRAVIK [KIVROD]");
  EXPECT_EQ(appservices::gVsSessionState, "ACTIVE");
  EXPECT_EQ(design::gVsDbUser, "admin");
  EXPECT_EQ(user.clock().TickMs(), 8000u);
  EXPECT_TRUE(appservices::SearchSetting("ShowKIVRODOptionForm=1"));
  EXPECT_TRUE(appservices::SearchSetting("ShowEnterBuilderForm=1"));
}

// Cancel pressed with the mouse while the dataset box holds an unknown name:
// No to the exit question keeps the sign-in open with no dataset message;
// Yes ends the builder.
TEST_F(StartupWindowsTest, CancelAnsweredNoShowsNoDatasetMessage) {
  SignInFirst();
  forms::ScriptedUser user{forms::kManualClock};
  user.Wait(8000)
      .Do("dataset box", ClickOn("Signin", "datasource"))
      .Type("NOPE")
      .Do("Cancel", ClickOn("Signin", "icon_quit"))
      .Answer(forms::vbNo, "Do you really want to exit PRAVIK, Builder?")
      .Check([] {
        EXPECT_NE(Shown("Signin"), nullptr);
        EXPECT_FALSE(forms::Ended());
      })
      .Do("Cancel", ClickOn("Signin", "icon_quit"))
      .Answer(forms::vbYes, "Do you really want to exit PRAVIK, Builder?");
  Start(user);
  EXPECT_TRUE(forms::Ended());
  ASSERT_EQ(forms::GetJournal().boxes().size(), 2u);
}

// Signed in to ROD, whose block stands after KIVROD's: the start-up reads
// ROD's keys, not the KIVROD lines that contain them.
TEST_F(StartupWindowsTest, TheDatasetSignedInToGivesItsOwnKeys) {
  SignInFirst();
  const std::string rod_root = WinPath(root / "ROD");
  for (const char* d : {"PROJ", "MODULES", "EXE", "SERVER", "DBASE"}) fs::create_directories(root / "ROD" / d);
  fs::copy_file(MakeDesignDatabase(), root / "ROD" / "DBASE" / "ROD.MDB");
  EditSettings([&](std::vector<std::string>& lines) {
    const auto datasets = std::find(lines.begin(), lines.end(), "[...Datasets]");
    ASSERT_NE(datasets, lines.end());
    lines.insert(datasets, {"[ROD...]",
                            "RODDataSourceName=" + WinPath(root / "ROD" / "DBASE" / "ROD.MDB"),
                            "RODProjectTemplate=" + WinPath(root / "KIVROD" / "TEMPLATE"),
                            "RODProjectDirectory=" + rod_root + "\\PROJ",
                            "RODModulesDirectory=" + rod_root + "\\MODULES",
                            "RODProjectExeDirectory=" + rod_root + "\\EXE",
                            "RODServerDirectory=" + rod_root + "\\SERVER",
                            "RODEnableTp=Ylong",
                            "RODPROJ1=ORDERS",
                            "[...ROD]"});
  });
  forms::ScriptedUser user{forms::kManualClock};
  user.Wait(8000);
  SignInSteps(user, "ROD");
  user.Do("Select Project Cancel", ClickOn("sel_project", "com_cancel"))
      .Do("Workflow Information OK", ClickOn("enter_builder", "comOK"));
  Start(user);
  EXPECT_EQ(frame->Caption, "PRAVIK [ROD]");
  EXPECT_EQ(gVsDatasetSourceName, WinPath(root / "ROD" / "DBASE" / "ROD.MDB"));
  EXPECT_EQ(gVsProjectDirectory, rod_root + "\\PROJ");
  EXPECT_EQ(gVsModulesDirectory, rod_root + "\\MODULES");
  EXPECT_EQ(gVsProjectExeDirectory, rod_root + "\\EXE");
  EXPECT_EQ(gVsServerDirectory, rod_root + "\\SERVER");
  EXPECT_EQ(gVsTpLongNames, "Y");
  EXPECT_EQ(frame->M("project1_item").Caption, "&1 ORDERS");
}

}  // namespace
}  // namespace mainwindow::testing

namespace mainwindow::testing {
namespace {

// The splash, the workflow information and the two Help menu windows cannot
// be resized, minimised or maximised; the splash has no border, and neither
// it nor the workflow information has a control menu.
TEST_F(StartupWindowsTest, InformationWindowsHaveFixedFrames) {
  SignInFirst();
  struct Frame {
    const char* name;
    int border_style;
    bool control_box;
  };
  auto frame_of = [](Frame w) {
    return [w] {
      forms::Form* f = Shown(w.name);
      ASSERT_NE(f, nullptr) << w.name;
      EXPECT_EQ(f->BorderStyle, w.border_style) << w.name;
      EXPECT_EQ(f->ControlBox, w.control_box) << w.name;
      EXPECT_FALSE(f->MinButton) << w.name;
      EXPECT_FALSE(f->MaxButton) << w.name;
    };
  };
  forms::ScriptedUser user{forms::kManualClock};
  user.Check(frame_of({"start_form", 0, false})).Wait(8000);
  SignInSteps(user, "KIVROD");
  user.Do("Select Project Cancel", ClickOn("sel_project", "com_cancel"))
      .Check(frame_of({"enter_builder", 3, false}))
      .Do("Workflow Information OK", ClickOn("enter_builder", "comOK"))
      .Menu(frame->M("avhelp_item"))
      .Check(frame_of({"avail_help", 3, true}))
      .Do("Close", ClickOn("avail_help", "com_close"))
      .Menu(frame->M("about_item"))
      .Check(frame_of({"hlp_about", 3, true}))
      .Do("OK", ClickOn("hlp_about", "com_ok"));
  Start(user);
  EXPECT_EQ(Shown("hlp_about"), nullptr);
}

}  // namespace
}  // namespace mainwindow::testing
