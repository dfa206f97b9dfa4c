// The field position calculation: one pass over included columns of
// several mixes (key fields, flowing fields, full rows, the two-column
// layout, hidden fields, extended forms, grid columns) with the template's
// default layout options.
#include <gtest/gtest.h>

#include <tuple>

#include "design/builder/connections/define_form.h"
#include "design/builder/project_files/layout_options.h"
#include "design/dbaccess/tests/db_fixture.h"
#include "platform/forms/msgbox.h"

namespace connections {
namespace {

namespace lo = project_files;

// A column to place: its table, dictionary label, input length and key
// part, and its stored panel and visibility.
struct Column {
  std::string table = "CUSTOMER";
  std::string label;
  int chars = 0;
  std::string key = "0";
  std::string panel = "WOLK_PC_DBOX_BP";
  std::string visible = "1";
};
// Its place: pc_row_pos, pc_col_pos, input_order.
using Place = std::tuple<long, int, int>;

// Labels of 8 characters: width 1200 + 160 x chars on a master-table main form.
Column W(int chars, const std::string& key = "0") { return {"CUSTOMER", "LABEL__8", chars, key}; }
Column OnPanel(Column c, const std::string& panel) {
  c.panel = panel;
  return c;
}
Column Hidden(Column c) {
  c.visible = "0";
  return c;
}

class FieldPositions : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const lo::LayoutOption& o : lo::CodeCreationOptions()) *o.value = o.default_value;
    gVtFrmmaInst.assign(1, {});
    gVtFrmmaInst[0].table_name = "CUSTOMER";
    gVtFrmmaInst[0].build_block = "M_TAB";
  }
  void TearDown() override {
    for (const lo::LayoutOption& o : lo::CodeCreationOptions()) *o.value = o.default_value;
  }
  static std::vector<Place> Pass(const std::vector<Column>& columns) {
    frmma_bs_InitFieldPositions();
    std::vector<Place> out;
    for (const Column& c : columns) {
      gVtFldPan = FieldPanelRecord{};
      gVtFldPan.panel_name = c.panel;
      gVtFldPan.pc_visible = c.visible;
      gVtDictValues = {"", c.key, c.label, std::to_string(c.chars), "0", "A"};
      frmma_bs_CalcFieldPosition(0, c.table);
      out.emplace_back(gVtFldPan.pc_row_pos, gVtFldPan.pc_col_pos, gVtFldPan.input_order);
    }
    return out;
  }
  design::testing::BoxAnswerer boxes;
};

TEST_F(FieldPositions, PlacesEachMixOfColumns) {
  struct Case {
    const char* what;
    std::string block;
    int main_text_factor;
    std::vector<Column> columns;
    std::vector<Place> expected;
  };
  const Column wide = {"CUSTOMER", "LABEL___10", 35};  // 7000 twips: a row of its own
  const Case cases[] = {
      {"four fields of 2000 flow into a second row", "M_TAB", 160, {W(5), W(5), W(5), W(5)},
       {{350, 136, 1}, {350, 2336, 2}, {350, 4536, 3}, {740, 136, 4}}},
      {"a key field that does not fit overflows in its own group", "M_TAB", 160,
       {W(10, "1"), {"CUSTOMER", "LABEL6", 25, "2"}, W(5)},
       {{270, 136, 1}, {100000, 0, 2}, {350, 136, 1}}},
      {"full rows overflow alternately at 0 and 200; a narrow field still fits the last row", "M_TAB", 160,
       {wide, wide, wide, wide, wide, wide, wide, wide, wide, {"CUSTOMER", "A", 0}},
       {{350, 136, 1},
        {740, 136, 2},
        {1130, 136, 3},
        {1520, 136, 4},
        {1910, 136, 5},
        {2300, 136, 6},
        {2690, 136, 7},
        {100000, 0, 8},
        {100001, 200, 9},
        {2690, 7336, 10}}},
      {"two-column layout: keys at 136 and 3990, fields down the left, then the right column", "M_TAB", 0,
       {W(1, "1"), W(1, "2"), W(1, "3"), W(1), W(1), W(1), W(1), W(1), W(1), W(1), W(1), W(1), W(1), W(1), W(1),
        W(1), W(1), W(1), W(1)},
       {{270, 136, 1},     {270, 3990, 2},     {100000, 0, 3},    {350, 136, 1},     {740, 136, 2},
        {1130, 136, 3},    {1520, 136, 4},     {1910, 136, 5},    {2300, 136, 6},    {2690, 136, 7},
        {350, 3990, 8},    {740, 3990, 9},     {1130, 3990, 10},  {1520, 3990, 11},  {1910, 3990, 12},
        {2300, 3990, 13},  {2690, 3990, 14},   {100000, 0, 15},   {100001, 200, 16}}},
      {"a hidden field takes no place but an input order of its group", "M_TAB", 160,
       {W(5), Hidden(W(5)), Hidden(W(5, "1")), W(5, "1")},
       {{350, 136, 1}, {999999, 9999, 2}, {999999, 9999, 1}, {270, 136, 2}}},
      {"the main form and extended form 1 count apart", "M_TAB", 160,
       {W(5), OnPanel(W(5), "WOLK_PC_DBOX_E1"), W(5), OnPanel(W(5), "WOLK_PC_DBOX_E1")},
       {{350, 136, 1}, {350, 136, 1}, {350, 2336, 2}, {350, 2336, 2}}},
      {"a key column of another table is no key field", "M_TAB", 160, {{"COMPANY", "LABEL__8", 5, "1"}},
       {{350, 136, 1}}},
      {"grid columns of a select-table module, hidden ones counted", "S_TAB", 160,
       {W(5, "1"), Hidden(W(5)), W(5)}, {{0, 1, 0}, {0, 2, 0}, {0, 3, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gVtFrmmaInst[0].build_block = c.block;
    lo::MainTextFactor = static_cast<std::int16_t>(c.main_text_factor);
    EXPECT_EQ(Pass(c.columns), c.expected);
    // A second pass gives the same places.
    EXPECT_EQ(Pass(c.columns), c.expected);
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(FieldPositions, WidthFollowsPanelAndBuildingBlock) {
  gVtDictValues = {"", "0", "Customer", "10", "0", "A"};
  gVtFldPan.panel_name = "WOLK_PC_DBOX_BP";
  EXPECT_EQ(frmma_bs_FieldWidth(0), 8 * 100 + 200 + 10 * 160 + 200);
  gVtFrmmaInst[0].build_block = "M_CHA";
  EXPECT_EQ(frmma_bs_FieldWidth(0), 8 * 120 + 200 + 10 * 160 + 200);
  gVtFldPan.panel_name = "WOLK_PC_DBOX_E3";
  lo::ExtLblFactor = 90;
  EXPECT_EQ(frmma_bs_FieldWidth(0), 8 * 90 + 200 + 10 * 160 + 200);
  // No label counts as one character; a width beyond 16 bits is held at its end.
  gVtDictValues.screen_label = "   ";
  EXPECT_EQ(frmma_bs_FieldWidth(0), 90 + 200 + 10 * 160 + 200);
  gVtDictValues = {"", "0", "A label of thirty characters..", "255", "0", "A"};
  gVtFldPan.panel_name = "WOLK_PC_DBOX_BP";
  gVtFrmmaInst[0].build_block = "M_TAB";
  EXPECT_EQ(frmma_bs_FieldWidth(0), 32767);
}

TEST_F(FieldPositions, UnknownPanelOrBuildingBlockIsReportedAndPlacesNothing) {
  // A visible field on a panel of another name flows with the fields of
  // extended form 7 (its row, column and input order); a hidden one there
  // is reported and gets no input order.
  std::vector<Column> columns = {OnPanel(W(5), "SOME_PANEL"), OnPanel(W(5), "WOLK_PC_DBOX_E7"),
                                 OnPanel(W(5), "WOLK_PC_DBOX_E6"), OnPanel(Hidden(W(5)), "SOME_PANEL")};
  EXPECT_EQ(Pass(columns), (std::vector<Place>{{350, 136, 1}, {350, 2336, 2}, {350, 136, 1}, {999999, 9999, 0}}));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].prompt, "Unknown Form Type. The design database is inconsistent.");
  EXPECT_EQ(boxes.boxes[0].buttons, platform::forms::vbOKOnly | platform::forms::vbCritical);
  boxes.boxes.clear();
  gVtFrmmaInst[0].build_block = "B_TAB";
  EXPECT_EQ(Pass({W(5)}), (std::vector<Place>{{0, 0, 0}}));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].prompt,
            "This is not a known building block!\nThe calculation of field positions can not be done.");
}

}  // namespace
}  // namespace connections
