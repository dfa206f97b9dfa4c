// The layout check on windows drawn offscreen: a window laid out whole has
// no violations, and each kind of fault a person would see is named.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include "platform/forms/controls.h"
#include "platform/forms/qt/layout_check.h"
#include "platform/forms/qt/renderer.h"
#include "platform/forms/user.h"
#include "platform/testing/testing.h"

namespace platform::forms::qt {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// A small window laid out whole: a labelled field, a field in a captioned
// frame, a button with a caption, one with a picture, fields switched on
// by the check box and the option button on their left, a text of three
// lines under one label.
struct Tidy : Form {
  Label caption{this, "lblName"};
  TextBox name{this, "txtName"};
  Frame box{this, "fraCity"};
  TextBox city{this, "txtCity"};
  CommandButton ok{this, "cmdOK"};
  CommandButton first{this, "cmdFirst"};
  CheckBox limited{this, "chkLimit"};
  TextBox limit{this, "txtLimit"};
  OptionButton elsewhere{this, "optOther"};
  TextBox other{this, "txtOther"};
  Label notes{this, "lblNotes"};
  TextBox note1{this, "txtNote1"}, note2{this, "txtNote2"}, note3{this, "txtNote3"};
  // A column of fields, rows apart by less than a row's height, under
  // the label of its first.
  Label codes{this, "lblCodes"};
  TextBox code1{this, "txtCode1"}, code2{this, "txtCode2"}, code3{this, "txtCode3"};
  Tidy() : Form("TIDY") {
    SetClientSize(4200, 6120);
    caption.Move(120, 120, 1200, 255);
    caption.Caption = "&Name:";
    name.Move(1440, 120, 2400, 315);
    box.Move(120, 600, 3720, 900);
    box.Caption = "City";
    city.SetContainer(&box);
    city.Move(120, 300, 3000, 315);
    ok.Move(120, 1680, 1200, 375);
    ok.Caption = "OK";
    first.Move(1440, 1680, 495, 375);
    first.Picture = LoadPicture("toolbar_img_first_up");
    limited.Move(120, 2220, 1200, 315);
    limited.Caption = "&Limit";
    limit.Move(1440, 2220, 2400, 315);
    elsewhere.Move(120, 2700, 1200, 315);
    elsewhere.Caption = "&Other";
    other.Move(1440, 2700, 2400, 315);
    notes.Move(120, 3120, 1200, 255);
    notes.Caption = "Notes:";
    int top = 3420;
    for (TextBox* line : {&note1, &note2, &note3}) {
      line->Move(120, top, 3720, 285);
      top += 300;
    }
    codes.Move(120, 4500, 1200, 255);
    codes.Caption = "Codes:";
    top = 4800;
    for (TextBox* row : {&code1, &code2, &code3}) {
      row->Move(120, top, 1200, 285);
      top += 405;
    }
  }
};

// The same faults a person meets: a blank button, a field with no label
// (and a line under it that has none either), a
// button under another, one cut off by its frame, a hint label laid over a
// list on purpose.
struct Rough : Form {
  CommandButton kept{this, "cmdKept"};  // beyond the window's edge on purpose
  TextBox lonely{this, "txtLonely"};
  TextBox lonely_too{this, "txtLonelyToo"};
  CommandButton blank{this, "cmdBlank"};
  CommandButton help{this, "cmdHelp"};
  CommandButton words{this, "cmdWords"};
  Frame box{this, "fraOptions"};
  OptionButton far{this, "optFar"};
  ListBox list{this, "lstItems"};
  Label hint{this, "lblHint"};
  // A field further under a labelled one than its own height: a row of
  // no column.
  Label codes{this, "lblCodes"};
  TextBox code{this, "txtCode"}, far_code{this, "txtFarCode"};
  Rough() : Form("ROUGH") {
    SetClientSize(4200, 3720);
    kept.Move(4500, 120, 375, 375);
    lonely.Move(120, 120, 2400, 315);
    lonely_too.Move(120, 450, 2400, 120);
    blank.Move(120, 600, 1200, 375);
    help.Move(1440, 600, 1200, 375);
    words.Move(2040, 600, 1200, 375);
    words.Caption = "Words";
    help.Caption = "Help";
    box.Move(120, 1200, 2400, 900);
    box.Caption = "Options";
    far.SetContainer(&box);
    far.Move(1800, 240, 1800, 255);
    far.Caption = "Far";
    list.Move(120, 2280, 2400, 1200);
    hint.Move(240, 2400, 2000, 255);
    hint.Caption = "Nothing yet";
    codes.Move(2640, 2100, 1200, 255);
    codes.Caption = "Codes";
    code.Move(2640, 2400, 1200, 285);
    far_code.Move(2640, 3200, 1200, 285);
  }
};

// Strays a person sees drawn: a choice chosen though disabled beside one
// that can be chosen, a line of no length, an empty framed box, a frame
// whose inner frame lies across its top edge, a caption on a pile of two
// boxes that crosses the front box's edge, a caption in the colour of its
// own box. Beside them the same done right: a disabled choice not chosen,
// a box with no frame, a frame with its inner frame below its edge, a
// caption on a box that fits it, a caption on a box of another colour; a
// frame too narrow for its caption beside one wide enough.
struct Strays : Form {
  Frame choices{this, "fraChoices"};
  OptionButton gone{this, "optGone"};
  OptionButton other{this, "optOther"};
  LineControl dot{this, "linDot"};
  PictureBox empty{this, "picEmpty"};
  PictureBox hidden{this, "picHidden"};
  Frame outer{this, "fraOuter"};
  Frame inner{this, "fraInner"};
  Frame outer_ok{this, "fraOuterOk"};
  Frame inner_ok{this, "fraInnerOk"};
  Shape back{this, "shpBack"};
  Shape front{this, "shpFront"};
  Label on_pile{this, "lblPile"};
  Shape single{this, "shpSingle"};
  Label on_single{this, "lblSingle"};
  Label unreadable{this, "lblUnreadable"};
  Label readable{this, "lblReadable"};
  Frame narrow{this, "fraNarrow"};
  Frame wide{this, "fraWide"};
  Strays() : Form("STRAYS") {
    SetClientSize(8280, 3600);
    choices.Move(120, 120, 3000, 900);
    choices.Caption = "Open";
    for (OptionButton* o : {&gone, &other}) o->SetContainer(&choices);
    gone.Move(120, 240, 2400, 255);
    gone.Caption = "Recent";
    other.Move(120, 540, 2400, 255);
    other.Caption = "Other";
    gone.SetValue(true);
    gone.SetEnabled(false);
    dot.X1 = dot.X2 = 3600, dot.Y1 = dot.Y2 = 240;
    empty.Move(3840, 120, 555, 510);
    hidden.Move(4560, 120, 555, 510);
    hidden.BorderStyle = 0;
    outer.Move(120, 1200, 3000, 1200);
    outer.Caption = "Selection";
    inner.SetContainer(&outer);
    inner.Move(1200, 30, 1500, 900);
    inner.Caption = "Where";
    outer_ok.Move(3240, 1200, 3000, 1200);
    outer_ok.Caption = "Selection";
    inner_ok.SetContainer(&outer_ok);
    inner_ok.Move(1200, 240, 1500, 900);
    inner_ok.Caption = "Where";
    back.Move(120, 2520, 1095, 555);
    front.Move(240, 2640, 1095, 555);
    on_pile.Move(120, 2670, 1095, 255);
    on_pile.Caption = "Templates";
    single.Move(2400, 2520, 1095, 555);
    on_single.Move(2430, 2565, 1035, 465);
    on_single.Alignment = 2;
    on_single.WordWrap = true;
    on_single.Caption = "Dictionary DLL";
    for (Label* l : {&unreadable, &readable}) {
      l->BackColor = 0xC0C0C0;
      l->Caption = "Create a new Server Project";
    }
    unreadable.ForeColor = 0xC0C0C0;
    unreadable.Move(3840, 2520, 3000, 255);
    readable.ForeColor = 0x000000;
    readable.Move(3840, 2880, 3000, 255);
    narrow.Move(5280, 120, 900, 600);
    wide.Move(6300, 120, 1800, 600);
    for (Frame* fr : {&narrow, &wide}) fr->Caption = "Table Operations";
  }
};

// Labels that name what lies beside them: a panel on a label's right and
// a field just below another are named; two labels one under the other in
// a column, with the value they name far below, are not; a hint
// that names nothing needs nothing beside it.
struct Named : Form {
  Label dataset{this, "lblDataset"};
  Panel3D dataset_value{this, "pnlDataset"};
  Label title{this, "lblTitle"};
  TextBox title_value{this, "txtTitle"};
  Label project{this, "lblProject"};
  Label module{this, "lblModule"};
  Panel3D project_value{this, "pnlProject"};
  Label hint{this, "lblHint"};
  Named() : Form("NAMED") {
    SetClientSize(4200, 3600);
    dataset.Move(120, 165, 1200, 255);
    dataset.Caption = "Dataset:";
    dataset_value.Move(1440, 120, 2400, 315);
    dataset_value.Caption = "demo";
    title.Move(120, 600, 1200, 255);
    title.Caption = "&Title:";
    title_value.Move(120, 900, 3720, 315);
    project.Move(120, 1440, 1200, 255);
    project.Caption = "Project:";
    module.Move(120, 1740, 1200, 255);
    module.Caption = " Module: ";
    project_value.Move(120, 2760, 2400, 315);
    project_value.Caption = "menus";
    hint.Move(2040, 3240, 1800, 255);
    hint.Caption = "Nothing yet";
  }
};

// An MDI frame with a toolbar along its top and a bar with a status text
// laid over the bottom of its client area, where the child windows lie.
struct Framed : MdiForm {
  PictureBox toolbar{this, "picTools"};
  PictureBox bar{this, "picBar"};
  Label status{this, "lblStatus"};
  Framed() : MdiForm("FRAMED") {
    toolbar.Align = 1;
    toolbar.Move(0, 0, ScaleWidth(), 420);
    bar.Move(0, ScaleHeight() - 330, ScaleWidth(), 330);
    status.SetContainer(&bar);
    status.Move(60, 30, 2400, 255);
    status.Caption = "Ready";
  }
};

class LayoutCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication(true);
    ResetRuntime();
  }
  void TearDown() override { ResetRuntime(); }
};

TEST_F(LayoutCheckTest, AWindowLaidOutWholeHasNoViolationsAndLeavesItsPicture) {
  ScriptedUser user;
  Renderer renderer;
  Tidy f;
  f.Show();
  renderer.Sync();
  platform::testing::TempDir dir;
  LayoutRules rules;
  rules.screenshot_dir = dir.path();
  rules.screenshot_prefix = "tidy-";
  EXPECT_THAT(CheckLayout(ShownWindow("TIDY"), rules), IsEmpty());
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "tidy-TIDY.png"));
  EXPECT_EQ(ShownWindow("TIDY"), renderer.Window(f));
}

TEST_F(LayoutCheckTest, EachFaultIsNamedAndAStackOnPurposeIsNot) {
  ScriptedUser user;
  Renderer renderer;
  Rough f;
  f.Show();
  renderer.Sync();
  LayoutRules rules;
  rules.stacked = {{"ROUGH", "lst*", "lblHint", "the hint is written on the empty list"}};
  rules.centred = {"ROUGH"};
  EXPECT_THAT(CheckLayout(renderer.Window(f), rules),
              UnorderedElementsAre("ROUGH.txtLonely: a text field with no label beside it",
                                   "ROUGH.txtLonelyToo: a text field with no label beside it",
                                   "ROUGH.txtFarCode: a text field with no label beside it",
                                   "ROUGH.cmdBlank: a button with neither caption nor picture",
                                   "ROUGH.cmdHelp: overlaps cmdWords (136,40 40x25)",
                                   "ROUGH.optFar: cut off by fraOptions (120,16 120x17) in (0,0 160x60)",
                                   ::testing::StartsWith("ROUGH: not centred")));

  // A control the form hides that the window still shows.
  f.words.SetVisible(false);
  renderer.Sync();
  renderer.Widget(f.words)->show();
  EXPECT_THAT(CheckLayout(renderer.Window(f), rules),
              ::testing::Contains("ROUGH.cmdWords: shown though the form hides it"));

  // Centred on the screen: no violation.
  QScreen* screen = QApplication::primaryScreen();
  const Twips w = f.Width, h = f.Height;
  f.Move((screen->geometry().width() * 15 - w) / 2, (screen->geometry().height() * 15 - h) / 2);
  renderer.Sync();
  for (const std::string& v : CheckLayout(renderer.Window(f), rules)) EXPECT_EQ(v.find("not centred"), std::string::npos) << v;
}

TEST_F(LayoutCheckTest, StraysThatAreDrawnAreNamedAndTheirTidyCounterpartsAreNot) {
  ScriptedUser user;
  Renderer renderer;
  Strays f;
  f.Show();
  renderer.Sync();
  LayoutRules rules;
  rules.stacked = {{"STRAYS", "shp*", "*", "the diagram's boxes, a pile and their captions"}};
  std::vector<std::string> found = CheckLayout(renderer.Window(f), rules);
  for (std::string& v : found) v = v.substr(0, v.find(" ("));
  EXPECT_THAT(found, UnorderedElementsAre("STRAYS.optGone: chosen though disabled, beside options that can be chosen",
                                          "STRAYS.linDot: a line of no length, drawn as a dot",
                                          "STRAYS.picEmpty: an empty framed box, with neither picture nor controls",
                                          "STRAYS.fraInner: lies over the top edge of its frame fraOuter",
                                          ::testing::StartsWith("STRAYS.lblPile: its text"),
                                          "STRAYS.lblUnreadable: its text \"Create a new Server Project\" is drawn "
                                          "in the colour of its background",
                                          "STRAYS.fraNarrow: its caption \"Table Operations\" runs past the frame's "
                                          "right edge"));
  // A choice the window's design keeps chosen and disabled is not named.
  rules.chosen_disabled = {{"STRAYS", "optGone", "OK ignores the choice until another is made"}};
  for (const std::string& v : CheckLayout(renderer.Window(f), rules))
    EXPECT_EQ(v.find("STRAYS.optGone"), std::string::npos) << v;
}

TEST_F(LayoutCheckTest, ALabelThatNamesSomethingHasAControlBesideIt) {
  ScriptedUser user;
  Renderer renderer;
  Named f;
  f.Show();
  renderer.Sync();
  EXPECT_THAT(CheckLayout(renderer.Window(f), {}),
              UnorderedElementsAre("NAMED.lblProject: a label with nothing beside it that it names",
                                   "NAMED.lblModule: a label with nothing beside it that it names"));
  // Each beside its value, on its right: named.
  f.project_value.Move(1440, 1395, 2400, 315);
  f.module.Move(1440, 1980, 1200, 255);
  f.hint.Move(2760, 1980, 1200, 255);
  renderer.Sync();
  EXPECT_THAT(CheckLayout(renderer.Window(f), {}), IsEmpty());
}

// A value shown beside the button that changes it is named by the button;
// a field that can be typed into is not.
TEST_F(LayoutCheckTest, AReadOnlyValueIsNamedByTheButtonOnItsLeftThatChangesIt) {
  ScriptedUser user;
  Renderer renderer;
  Form f("BUTTONED");
  CommandButton change{&f, "cmdLanguage"}, find{&f, "cmdFind"};
  TextBox shown{&f, "txtLanguage"}, typed{&f, "txtFind"};
  f.SetClientSize(2400, 960);
  change.Caption = "L&ocal Language";
  change.Move(120, 120, 1500, 300);
  shown.Move(1680, 120, 480, 300);
  shown.SetEnabled(false);
  find.Caption = "Find";
  find.Move(120, 540, 1500, 300);
  typed.Move(1680, 540, 480, 300);
  f.Show();
  renderer.Sync();
  EXPECT_THAT(CheckLayout(renderer.Window(f), {}),
              UnorderedElementsAre("BUTTONED.txtFind: a text field with no label beside it"));
}

TEST_F(LayoutCheckTest, ABarOverTheClientAreaOfAnMdiFrameIsNamedAndAnAlignedOneIsNot) {
  ScriptedUser user;
  Renderer renderer;
  Framed f;
  f.Show();
  renderer.Sync();
  EXPECT_THAT(CheckLayout(renderer.Window(f), {}),
              ElementsAre(::testing::StartsWith("FRAMED.picBar: overlaps the MDI area")));
  // Aligned along the bottom, the bar leaves the client area above it.
  f.bar.Align = 2;
  renderer.Sync();
  EXPECT_THAT(CheckLayout(renderer.Window(f), {}), IsEmpty());
}

// The controls that a tab strip's tabs show lie on its page, below the row
// of tabs; one that reaches into the row covers tabs a person clicks.
TEST_F(LayoutCheckTest, AControlOnATabStripsPageIsNoOverlapAndOneOverItsTabsIs) {
  ScriptedUser user;
  Renderer renderer;
  Form f("PAGED");
  TabStrip tabs{&f, "tabPages"};
  ListBox list{&f, "lstItems"};
  f.SetClientSize(3600, 3000);
  tabs.Move(60, 60, 3480, 2880);
  for (const char* key : {"one", "two"}) tabs.Add(key, key);
  tabs.ZOrder(vbSendToBack);
  list.Move(120, 600, 3360, 2220);
  f.Show();
  renderer.Sync();
  EXPECT_THAT(CheckLayout(renderer.Window(f), {}), IsEmpty());
  list.Move(120, 120, 3360, 2700);
  renderer.Sync();
  EXPECT_THAT(CheckLayout(renderer.Window(f), {}), ElementsAre(::testing::StartsWith("PAGED.tabPages: overlaps lstItems")));
}

TEST_F(LayoutCheckTest, AChildWindowTallerThanItsFramesClientAreaIsNamed) {
  ScriptedUser user;
  Renderer renderer;
  Framed f;
  f.bar.Align = 2;
  Form child("CHILD", &f);
  // As tall as the frame's inner height: the bars take their share of it,
  // so the child's bottom lies under the frame's lower edge.
  child.Move(0, 0, f.ClientWidth(), f.ScaleHeight());
  f.Show();
  child.Show();
  renderer.Sync();
  ASSERT_NE(ShownWindow("CHILD"), nullptr);
  EXPECT_THAT(CheckLayout(ShownWindow("CHILD"), {}),
              ElementsAre(::testing::AllOf(::testing::StartsWith("CHILD: the window (0,0 "),
                                           ::testing::HasSubstr("is cut off by its frame's client area"))));
  // Within the client area, no violation.
  child.Move(0, 0, f.ClientWidth(), f.ClientHeight());
  renderer.Sync();
  EXPECT_THAT(CheckLayout(ShownWindow("CHILD"), {}), IsEmpty());
}

}  // namespace
}  // namespace platform::forms::qt
