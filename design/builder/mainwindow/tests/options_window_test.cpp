// The Options window opened from the running builder's View menu: its bar
// positions lay the main window's bars out at once, and its pages and the
// Colour Options window carry their captions.
#include <gtest/gtest.h>

#include <set>

#include "design/builder/mainwindow/tests/fixture.h"
#include "platform/forms/controls.h"
#include "platform/forms/runtime.h"

namespace mainwindow::testing {
namespace {

namespace forms = platform::forms;

forms::Form& Loaded(const std::string& name) {
  for (forms::Form* f : forms::Forms())
    if (f->name() == name && f->Visible()) return *f;
  throw forms::ScriptFailure("no shown window " + name);
}

// The captions of the window's labels.
std::set<std::string> LabelCaptions(const forms::Form& form) {
  std::set<std::string> captions;
  for (forms::Control* c : form.Controls())
    if (auto* label = dynamic_cast<forms::Label*>(c)) captions.insert(label->Caption);
  return captions;
}

using OptionsWindowTest = MainWindowTest;

// Both rows at the top and the status bar at the bottom; moving one bar
// moves the others out of its way, and Cancel puts all three back.
TEST_F(OptionsWindowTest, BarPositionsLayTheMainWindowOut) {
  EditSettings([](std::vector<std::string>& lines) {
    lines.insert(lines.begin() + 1, {"Toolbar1=1", "Toolbar2=1", "Statusbar=2"});
  });
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  auto& row1 = frame->tool_bar[0];
  auto& row2 = frame->tool_bar[1];
  auto& status = frame->status_bar;
  auto at_load = [&] {
    EXPECT_EQ(row1.Top, 0);
    EXPECT_EQ(row2.Top, row1.Height);
    EXPECT_EQ(status.Top, frame->ScaleHeight() - status.Height);
  };
  user.Check(at_load)
      .Menu(frame->M("options_item"))
      .Do("toolbar 1 off", ClickOn("wolk_options", "opt_tbar1_off"))
      .Check([&] {
        EXPECT_FALSE(row1.Visible());
        EXPECT_EQ(row2.Top, 0);
      })
      .Do("status bar at the top", ClickOn("wolk_options", "opt_sbar_top"))
      .Check([&] { EXPECT_EQ(status.Top, row2.Height); })
      .Do("toolbar 2 at the bottom", ClickOn("wolk_options", "opt_tbar2_bottom"))
      .Check([&] {
        EXPECT_EQ(status.Top, 0);
        EXPECT_EQ(row2.Top, frame->ScaleHeight() - row2.Height);
      })
      .Do("Cancel", ClickOn("wolk_options", "com_view_cancel"))
      .Check(at_load);
  Start(user);
}

// Every label the Environment and Code Creation pages list, and the
// captions of the Colour Options buttons.
TEST_F(OptionsWindowTest, EveryLabelAndButtonHasItsCaption) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Menu(frame->M("options_item"))
      .Check([] {
        const std::set<std::string> captions = LabelCaptions(Loaded("wolk_options"));
        for (const char* caption :
             {"Datasource Name:", "VB4, 32 bits EXE:", "VB5 EXE:", "VB4, 16 bits EXE:", "VB4, default EXE:",
              "Project Templates:", "Project VBP/FRM:", "Project EXE files:", "Form and Code:", "Environment:",
              "Batchqueue:", "Printqueue:", "Total Frame Height:", "Total Frame Width:", "Distance Between Rows:",
              "Initial Row (Non Key Field):", "Initial Row (Key Field):", "Field Height:",
              "Distance Between Fields:", "Initial Field Pos. (New Row):", "Field Length Factor:",
              "Label Length Factor:"})
          EXPECT_TRUE(captions.count(caption)) << caption;
        forms::Form& options = Loaded("wolk_options");
        EXPECT_EQ(dynamic_cast<forms::Frame&>(options.Ctl("frame_main")).Caption, "Maintenance");
        EXPECT_EQ(dynamic_cast<forms::Frame&>(options.Ctl("frame_ext")).Caption, "Extended");
        EXPECT_EQ(dynamic_cast<forms::Frame&>(options.Ctl("frame_sel")).Caption, "Selection");
      })
      .Do("Colour Options", ClickOn("wolk_options", "com_color"))
      .Check([] {
        forms::Form& colours = Loaded("color_options");
        for (const char* b : {"com_tab_bcol_1", "com_tab_bcol_2", "com_mod_bcol_1", "com_mod_bcol_2"})
          EXPECT_EQ(dynamic_cast<forms::CommandButton&>(colours.Ctl(b)).Caption, "BackColor...") << b;
        for (const char* b : {"com_tab_fcol_1", "com_tab_fcol_2", "com_mod_fcol_1", "com_mod_fcol_2"})
          EXPECT_EQ(dynamic_cast<forms::CommandButton&>(colours.Ctl(b)).Caption, "ForeColor...") << b;
      })
      .Do("Cancel the colours", ClickOn("color_options", "com_cancel"))
      .Do("Cancel the options", ClickOn("wolk_options", "com_view_cancel"));
  Start(user);
}

}  // namespace
}  // namespace mainwindow::testing
