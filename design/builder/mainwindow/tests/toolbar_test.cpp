// The toolbar layout: read from the settings file at start-up, stored by
// the Customize Toolbars dialog.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "design/builder/appservices/app_state.h"
#include "design/builder/mainwindow/customize_toolbars.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/mainwindow/tests/fixture.h"
#include "design/builder/mainwindow/toolbar_layout.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace mainwindow::testing {
namespace {

namespace forms = platform::forms;
using appservices::testing::SettingsLines;

TEST(MainWindowToolbarSlot, StoredValuesReadBack) {
  struct Case {
    std::string text;
    std::optional<ToolbarSlot> slot;
  };
  const Case cases[] = {
      {"61", ToolbarSlot{true, 60}},  {"-496", ToolbarSlot{false, 495}},  {"0", ToolbarSlot{true, -1}},
      {"-1", ToolbarSlot{false, 0}},  {" 61 abc", ToolbarSlot{true, 60}}, {"6 1", ToolbarSlot{true, 60}},
      {"abc", ToolbarSlot{true, -1}}, {"60.5", ToolbarSlot{true, 59}},    {"61.5", ToolbarSlot{true, 61}},
      {"40000", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto slot = ParseToolbarSlot(c.text);
    ASSERT_EQ(slot.has_value(), c.slot.has_value());
    if (slot) {
      EXPECT_EQ(slot->shown, c.slot->shown);
      EXPECT_EQ(slot->left, c.slot->left);
    }
  }
  struct Stored {
    int left;
    bool shown;
    std::optional<std::string> text;
  };
  // left + 1, negated when hidden; nothing when that does not fit 16 bits.
  const Stored stored[] = {
      {60, true, "61"},           {405, false, "-406"},         {-1, true, "0"},
      {0, false, "-1"},           {32766, true, "32767"},       {32767, true, std::nullopt},
      {32766, false, "-32767"},   {32767, false, std::nullopt}, {40000, true, std::nullopt},
      {-32769, true, "-32768"},   {-32769, false, std::nullopt}, {-32770, true, std::nullopt},
  };
  for (const Stored& c : stored) {
    SCOPED_TRACE(std::to_string(c.left) + (c.shown ? " shown" : " hidden"));
    EXPECT_EQ(ToolbarSlotText(c.left, c.shown), c.text);
  }
  EXPECT_EQ(ToolbarSlotLabel(1, "Next_page"), "Toolbar1Next_page=");
}

class MainWindowToolbarTest : public MainWindowTest {
 protected:
  std::string Value(const std::string& label) {
    for (const std::string& l : SettingsLines())
      if (l.rfind(label, 0) == 0) return l.substr(label.size());
    return "<none>";
  }
};

TEST_F(MainWindowToolbarTest, LayoutAndPlacementsReadAtStartUp) {
  EditSettings([](std::vector<std::string>& lines) {
    lines.insert(lines.begin() + 1,
                 {"Toolbar2First=61", "Toolbar1Close=-496", "Toolbar1Menu= 61 abc", "Toolbar1Save=2000",
                  "Toolbar1Save=3000", "Toolbar1=1 ", "Toolbar2=2", "Statusbar=0", "ShowTooltips=yes"});
  });
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Start(user);
  EXPECT_TRUE(frame->ToolbarImage("toolbar_img_first", 1).Visible());
  EXPECT_EQ(frame->ToolbarImage("toolbar_img_first", 1).Left, 60);
  EXPECT_FALSE(frame->ToolbarImage("toolbar_img_close", 0).Visible());
  EXPECT_EQ(frame->ToolbarImage("toolbar_img_close", 0).Left, 495);
  EXPECT_EQ(frame->ToolbarImage("toolbar_img_menu", 0).Left, 60);
  EXPECT_EQ(frame->ToolbarImage("toolbar_img_save", 0).Left, 1999);
  // Keys that are missing leave the initial places.
  EXPECT_EQ(frame->ToolbarImage("toolbar_img_table", 0).Left, 45);
  EXPECT_TRUE(frame->ToolbarImage("toolbar_img_table", 1).Visible());
  // "1 " is not "1": row 1 stays hidden; row 2 docked to the bottom.
  EXPECT_FALSE(frame->tool_bar[0].Visible());
  EXPECT_TRUE(frame->tool_bar[1].Visible());
  EXPECT_EQ(frame->tool_bar[1].Align, 2);
  EXPECT_FALSE(frame->status_bar.Visible());
  EXPECT_EQ(appservices::gVsShowTooltips, "N");
}

// The bar placements as whole texts: "0" hides a bar and leaves its edge,
// "1" and "2" dock it to the top or bottom and show it, anything else (and
// a missing key) leaves it as it stands; the tips are on only without the
// key or with exactly "1".
struct PlacementCase {
  const char* name;
  std::vector<std::string> lines;
  bool row1_shown;
  int row1_edge;
  bool row2_shown;
  int row2_edge;
  bool status_shown;
  int status_edge;
  const char* tips;
};
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class MainWindowPlacementTest : public MainWindowToolbarTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(MainWindowPlacementTest, BarsFollowTheirKeysAtStartUp) {
  const PlacementCase& c = GetParam();
  EditSettings([&](std::vector<std::string>& lines) {
    lines.insert(lines.begin() + 1, c.lines.begin(), c.lines.end());
  });
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  Start(user);
  EXPECT_EQ(frame->tool_bar[0].Visible(), c.row1_shown);
  EXPECT_EQ(frame->tool_bar[0].Align, c.row1_edge);
  EXPECT_EQ(frame->tool_bar[1].Visible(), c.row2_shown);
  EXPECT_EQ(frame->tool_bar[1].Align, c.row2_edge);
  EXPECT_EQ(frame->status_bar.Visible(), c.status_shown);
  EXPECT_EQ(frame->status_bar.Align, c.status_edge);
  EXPECT_EQ(appservices::gVsShowTooltips, c.tips);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainWindowPlacementTest,
    ::testing::Values(
        PlacementCase{"NoKeys", {}, false, 1, false, 1, true, 2, "Y"},
        PlacementCase{"HiddenAndTop",
                      {"Toolbar1=0", "Toolbar2=3", "Statusbar=1", "ShowTooltips=1"},
                      false, 1, false, 1, true, 1, "Y"},
        PlacementCase{"BottomAndOff",
                      {"Toolbar1=2", "Toolbar2=1", "Statusbar=0", "ShowTooltips=0"},
                      true, 2, true, 1, false, 2, "N"},
        PlacementCase{"NotWholeTexts",
                      {"Toolbar1=", "Toolbar2=01", "Statusbar=2 ", "ShowTooltips=1 "},
                      false, 1, false, 1, true, 2, "N"}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

// The dialog as the View menu opens it: a child of the main window with a
// fixed client area, centred in the main window's client area, its
// captions and places, Close as its default button, and the palette split
// between its two frames by group.
TEST_F(MainWindowToolbarTest, CustomizeToolbarsDialogShowsItsControlsAndPalette) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Menu(frame->M("modtbar_item")).Check([&] {
    TbarButtonDrag& d = frame->CustomizeToolbars();
    ASSERT_TRUE(d.Loaded());
    EXPECT_EQ(d.Caption, "Customize Toolbars");
    EXPECT_TRUE(d.IsMdiChild());
    EXPECT_EQ(d.ScaleWidth(), 8790);
    EXPECT_EQ(d.ScaleHeight(), 4350);
    EXPECT_EQ(d.Left, (frame->ClientWidth() - d.Width) / 2);
    EXPECT_EQ(d.Top, (frame->ClientHeight() - d.Height) / 2);
    struct Place {
      const char* control;
      std::string caption;
      forms::Twips left, top, width, height;
    };
    const Place places[] = {
        {"frame_shcut_buttons", "Shortcut Buttons", 45, 135, 5055, 1950},
        {"frame_action_buttons", "Action Buttons", 5175, 180, 3570, 1905},
        {"t_guide_1", "Move the cursor over a button to see its description. Drag the button to any toolbar.", 90,
         2385, 8610, 240},
        {"frame_descr", "Description", 90, 2835, 8655, 1005},
        {"com_close", "&Close", 90, 3960, 1140, 330},
        {"com_def_tbar", "&Default Toolbar Settings", 1350, 3960, 2040, 330},
        {"com_helpF1", "He&lp", 3510, 3960, 1140, 330},
    };
    for (const Place& p : places) {
      SCOPED_TRACE(p.control);
      forms::Control& c = d.Ctl(p.control);
      EXPECT_EQ(c.container(), nullptr);
      std::string caption;
      if (auto* f = dynamic_cast<forms::Frame*>(&c)) caption = f->Caption;
      else if (auto* l = dynamic_cast<forms::Label*>(&c)) caption = l->Caption;
      else if (auto* b = dynamic_cast<forms::CommandButton*>(&c)) caption = b->Caption;
      EXPECT_EQ(caption, p.caption);
      EXPECT_EQ(c.Left, p.left);
      EXPECT_EQ(c.Top, p.top);
      EXPECT_EQ(c.Width, p.width);
      EXPECT_EQ(c.Height, p.height);
    }
    EXPECT_TRUE(d.com_close.Default);
    EXPECT_FALSE(d.com_def_tbar.Default);
    EXPECT_EQ(d.t_descr.container(), &d.frame_descr);
    // The description is one line, 8430 wide and 240 high, below the
    // frame's caption and inside the frame.
    EXPECT_EQ(std::tuple(d.t_descr.Width, d.t_descr.Height), std::tuple(8430, 240));
    EXPECT_GE(d.t_descr.Top, 240);
    EXPECT_LE(d.t_descr.Left + d.t_descr.Width, d.frame_descr.Width);
    EXPECT_LE(d.t_descr.Top + d.t_descr.Height, d.frame_descr.Height);
    // First, previous, next, last, close and help are the action buttons;
    // the other twenty are shortcuts.
    int actions = 0, shortcuts = 0;
    for (const ToolbarButton& b : ToolbarCatalogue()) {
      const std::string word = std::string(b.control).substr(12);
      SCOPED_TRACE(word);
      const bool action = word == "first" || word == "prev" || word == "next" || word == "last" ||
                          word == "close" || word == "help";
      forms::Image& image = d.Palette(word);
      EXPECT_EQ(image.container(), action ? static_cast<forms::Control*>(&d.frame_action_buttons)
                                          : static_cast<forms::Control*>(&d.frame_shcut_buttons));
      EXPECT_EQ(image.Width, 360);
      EXPECT_EQ(image.Height, 330);
      ++(action ? actions : shortcuts);
    }
    EXPECT_EQ(actions, 6);
    EXPECT_EQ(shortcuts, 20);
    // The group labels, top to bottom in their frames.
    auto label_top = [&](const char* name, const forms::Control& box) {
      forms::Control& label = d.Ctl(std::string("t_") + name);
      EXPECT_EQ(label.container(), &box) << name;
      EXPECT_EQ(dynamic_cast<forms::Label&>(label).Caption, name);
      return label.Top;
    };
    EXPECT_LT(label_top("File", d.frame_action_buttons), label_top("Help", d.frame_action_buttons));
    const forms::Twips project = label_top("Project", d.frame_shcut_buttons);
    const forms::Twips design = label_top("Design", d.frame_shcut_buttons);
    EXPECT_LT(project, design);
    EXPECT_LT(design, label_top("Dictionary", d.frame_shcut_buttons));
    // No two buttons share a status text or a tip.
    std::set<std::string> statuses, tips;
    for (const ToolbarButton& b : ToolbarCatalogue()) {
      EXPECT_TRUE(statuses.insert(b.status).second) << b.status;
      EXPECT_TRUE(tips.insert(b.tip).second) << b.tip;
    }
  });
  // The pointer over a palette button shows its description; only the
  // Design Start Aid's has no leading blank.
  struct Description {
    const char* word;
    std::string text;
  };
  const Description descriptions[] = {
      {"first", " Retrieve first record from the database"},
      {"help", " Display context sensitive help for the current field"},
      {"attributes", "Project/Design Manager, Start Aid"},
      {"new_record", " Dictionary Manager, Start Aid"},
      {"format", " Make Dictionary OLE Server DLL file"},
  };
  for (const Description& c : descriptions)
    user.MouseMove(frame->CustomizeToolbars().Palette(c.word), 0, 10, 20).Check([&c, this] {
      EXPECT_EQ(frame->CustomizeToolbars().t_descr.Caption, c.text) << c.word;
    });
  user.MouseMove(frame->CustomizeToolbars().frame_shcut_buttons, 0, 10, 20)
      .Check([this] { EXPECT_EQ(frame->CustomizeToolbars().t_descr.Caption, ""); })
      .Click(frame->CustomizeToolbars().com_close);
  Start(user);
}

TEST_F(MainWindowToolbarTest, CustomizeToolbarsStoresTheLayout) {
  EditSettings([](std::vector<std::string>& lines) {
    for (int row = 1; row <= 2; ++row)
      for (const ToolbarButton& b : ToolbarCatalogue()) lines.push_back(ToolbarSlotLabel(row, b.word) + "1");
  });
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Menu(frame->M("modtbar_item"))
      .Check([&] {
        EXPECT_EQ(gVsToolbarCustomizing, "Y");
        // A button of row 2 dragged off its row at 405.
        auto& image = frame->ToolbarImage("toolbar_img_prev", 1);
        image.Left = 405;
        image.SetVisible(false);
      })
      .Click(frame->CustomizeToolbars().com_close)
      .Check([&] {
        EXPECT_EQ(gVsToolbarCustomizing, "N");
        EXPECT_FALSE(frame->CustomizeToolbars().Loaded());
        EXPECT_EQ(Value("Toolbar2Prev="), "-406");
        EXPECT_EQ(Value("Toolbar1Table="), "1");  // loaded as shown at 0
        EXPECT_EQ(frame->status_bar_info.Caption, "Completed");
        EXPECT_FALSE(frame->percent_ind.Visible());
      })
      .Menu(frame->M("modtbar_item"))
      .Click(frame->CustomizeToolbars().com_def_tbar);
  Start(user);
  EXPECT_EQ(gVsToolbarCustomizing, "N");
  EXPECT_EQ(Value("Toolbar1Menu="), "61");
  EXPECT_EQ(Value("Toolbar2First="), "61");
  EXPECT_EQ(Value("Toolbar1Close="), "-6496");
  EXPECT_EQ(Value("Toolbar2Help="), "2116");
  // The rows themselves are left as they were.
  EXPECT_FALSE(frame->tool_bar[1].Visible());
  EXPECT_FALSE(frame->ToolbarImage("toolbar_img_close", 0).Visible());
  EXPECT_TRUE(frame->ToolbarImage("toolbar_img_close", 1).Visible());
}

TEST_F(MainWindowToolbarTest, SaveWithoutKeysChangesNothingAndCloseBoxStoresNothing) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  std::string before;
  user.Do("remember", [&] { before = appservices::testing::SettingsBytes(); })
      .Menu(frame->M("modtbar_item"))
      .Do("drag", [&] { frame->ToolbarImage("toolbar_img_help", 0).Left = 100; })
      .CloseBox(frame->CustomizeToolbars())
      .Check([&] {
        EXPECT_EQ(gVsToolbarCustomizing, "N");
        EXPECT_EQ(appservices::testing::SettingsBytes(), before);
        EXPECT_EQ(frame->ToolbarImage("toolbar_img_help", 0).Left, 100);
      })
      .Menu(frame->M("modtbar_item"))
      .Click(frame->CustomizeToolbars().com_close);
  Start(user);
  EXPECT_EQ(appservices::testing::SettingsBytes(), before);
  EXPECT_EQ(frame->status_bar_info.Caption, "Completed");
}

}  // namespace
}  // namespace mainwindow::testing

namespace mainwindow::testing {
namespace {

TEST_F(MainWindowToolbarTest, DragAndDropWhileCustomizing) {
  EditSettings([](std::vector<std::string>& lines) { lines.insert(lines.begin() + 1, {"Toolbar1=1", "Toolbar2=1"}); });
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Menu(frame->M("modtbar_item"));
  auto& dialog = frame->CustomizeToolbars();
  auto img = [&](const std::string& word, int row) -> forms::Image& {
    return frame->ToolbarImage("toolbar_img_" + word, row);
  };
  // Palette to row 1: pressed 100 in, released at 2000.
  user.Drag(dialog.Palette("save"), frame->tool_bar[0], 2000, 100, 100, 10)
      .Check([&] {
        EXPECT_EQ(img("save", 0).Left, 1900);
        EXPECT_TRUE(img("save", 0).Visible());
        EXPECT_TRUE(img("save", 1).Visible());
      })
      // Row 1 to row 2: the copy on row 2 moves, row 1's is hidden.
      .Drag(img("save", 0), frame->tool_bar[1], 3000, 100, 60, 10)
      .Check([&] {
        EXPECT_EQ(img("save", 1).Left, 2940);
        EXPECT_FALSE(img("save", 0).Visible());
      })
      // Onto another button of its row: row coordinates, in front of it.
      .Drag(img("save", 1), img("connections", 1), 50, 100, 0, 10)
      .Check([&] {
        EXPECT_EQ(img("save", 1).Left, 2975);
        EXPECT_TRUE(img("connections", 1).Visible());
        EXPECT_GT(img("save", 1).z(), img("connections", 1).z());
      })
      // Back onto the dialog: it leaves its row; a palette button dropped
      // there changes nothing.
      .Drag(img("save", 1), dialog.frame_descr, 100, 100)
      .Check([&] { EXPECT_FALSE(img("save", 1).Visible()); })
      .Drag(dialog.Palette("view"), dialog.frame_descr, 100, 100)
      .Check([&] { EXPECT_TRUE(dialog.Palette("view").Visible()); })
      .CloseBox(dialog);
  Start(user);
  EXPECT_EQ(gVsToolbarCustomizing, "N");
}

}  // namespace
}  // namespace mainwindow::testing
