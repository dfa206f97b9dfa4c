#include <gtest/gtest.h>

#include "design/builder/appservices/grid_utils.h"
#include "design/builder/appservices/splitter.h"
#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/runtime.h"
#include "platform/forms/user.h"

namespace appservices {
namespace {

namespace forms = platform::forms;

class Picker : public forms::Form {
 public:
  forms::Grid available{this, "grd_available"};
  forms::Grid included{this, "grd_included"};
  forms::Panel3D count{this, "pan_count"};
  forms::ComboBox combo{this, "just"};
  forms::ListBox list{this, "list"};
  forms::TextBox text{this, "text"};
  forms::CheckBox check{this, "check"};
  Picker() : Form("picker") {
    for (forms::Grid* g : {&available, &included}) {
      g->SetCols(2);
      g->SetRows(2);
      g->Height = 10 * 240;
    }
  }
};

// Rows as "a|b" texts, data rows only.
std::vector<std::string> Rows(forms::Grid& g) {
  std::vector<std::string> out;
  for (int r = 1; r < g.Rows(); ++r) out.push_back(g.TextMatrix(r, 0) + "|" + g.TextMatrix(r, 1));
  return out;
}

void Fill(forms::Grid& g, std::vector<std::string> rows) {
  g.SetRows(static_cast<int>(rows.size()) + 1);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    g.SetTextMatrix(static_cast<int>(i) + 1, 0, rows[i]);
    g.SetTextMatrix(static_cast<int>(i) + 1, 1, rows[i] + "2");
  }
}

class GridTest : public ::testing::Test {
 protected:
  void SetUp() override { forms::ResetRuntime(); }
  Picker form;
};

TEST_F(GridTest, DeleteAppendAndCount) {
  Fill(form.available, {"A", "B", "C"});
  bldrShowGridRowCount(form.available, form.count);
  EXPECT_EQ(form.count.Caption, "3");
  // Rows 3 to 1: rows 3 and 2 go, row 1 is emptied, not removed.
  bldrDelGridRows(form.available, 3, 1);
  EXPECT_EQ(form.available.Rows(), 2);
  EXPECT_EQ(bldrGridIsEmpty(form.available), -1);
  bldrShowGridRowCount(form.available, form.count);
  EXPECT_EQ(form.count.Caption, "0");
  bldrDelGridRows(form.available, 1, 2);  // the higher row must come first
  EXPECT_EQ(form.available.Rows(), 2);

  Fill(form.available, {"A", "B"});
  bldrAppendGridRows(form.available, form.included, 1, 2);
  EXPECT_EQ(Rows(form.included), (std::vector<std::string>{"A|A2", "B|B2"}));
  bldrAppendGridRows(form.available, form.included, 1, 2);
  EXPECT_EQ(Rows(form.included).size(), 4u);
  form.included.SetRows(2);
  form.included.SetTextMatrix(1, 0, "X");
  form.included.SetTextMatrix(1, 1, "");
  bldrShowGridRowCount(form.included, form.count);
  EXPECT_EQ(form.count.Caption, "1");
}

TEST_F(GridTest, MoveRowsUpAndDown) {
  Fill(form.available, {"A", "B", "C", "D"});
  form.available.SetSelStartRow(3);
  form.available.SetSelEndRow(4);
  bldrMoveGridRowsUp(form.available, 9);
  EXPECT_EQ(Rows(form.available), (std::vector<std::string>{"A|A2", "C|C2", "D|D2", "B|B2"}));
  EXPECT_EQ(form.available.SelStartRow(), 2);
  EXPECT_EQ(form.available.SelEndRow(), 3);
  form.available.SetSelStartRow(1);
  form.available.SetSelEndRow(1);
  bldrMoveGridRowsUp(form.available, 9);
  EXPECT_EQ(Rows(form.available)[0], "A|A2");
  form.available.SetSelEndRow(4);
  form.available.SetSelStartRow(4);
  bldrMoveGridRowsDown(form.available, 9);
  EXPECT_EQ(Rows(form.available)[3], "B|B2");
  form.available.SetSelStartRow(1);
  form.available.SetSelEndRow(2);
  bldrMoveGridRowsDown(form.available, 9);
  EXPECT_EQ(Rows(form.available), (std::vector<std::string>{"D|D2", "A|A2", "C|C2", "B|B2"}));
  EXPECT_EQ(form.available.SelStartRow(), 2);
  EXPECT_EQ(form.available.SelEndRow(), 3);
}

TEST_F(GridTest, ArraysAndColumns) {
  TextList result = {" "};
  bldrArrDiff({"A", "B", "C"}, {"B"}, result);
  EXPECT_EQ(result, (TextList{"A", "C"}));
  TextList first = {""};
  bldrArrUnion(first, {"X", "Y"});
  EXPECT_EQ(first, (TextList{"X", "Y"}));
  bldrArrUnion(first, {" "});
  EXPECT_EQ(first, (TextList{"X", "Y"}));
  EXPECT_EQ(bldrInArray(first, "Y"), -1);
  EXPECT_EQ(bldrInArray(first, "y"), 0);

  design::ResultArray a, b, diff;
  a.Reset(3, 2);
  a.Set(1, 1, "T1");
  a.Set(2, 1, "C1 ");
  a.Set(3, 1, "x");
  a.Set(1, 2, "T2");
  a.Set(2, 2, "C2");
  b.Reset(2, 1);
  b.Set(1, 1, " T1");
  b.Set(2, 1, "C1");
  bldrArrRowsDiff(a, b, diff, 2);
  ASSERT_EQ(diff.UpperRow(), 1);
  EXPECT_EQ(diff.Cols(), 3);
  EXPECT_EQ(diff.Str(1, 1), "T2");

  Fill(form.available, {"A", "B", "A"});
  TextList col;
  bldrGridCol2Arr(form.available, col, 0);
  EXPECT_EQ(col, (TextList{"A", "B", "A"}));
  TextList distinct = {""};
  bldrGridColDistinct2Arr(form.available, distinct, 0);
  EXPECT_EQ(distinct, (TextList{"A", "B"}));
  design::ResultArray rows;
  bldrGridRows2Arr(form.available, rows, 2);
  EXPECT_EQ(rows.UpperRow(), 3);
  EXPECT_EQ(rows.Str(2, 2), "B2");

  glo_rowNr2gridCol(3, form.included);
  EXPECT_EQ(form.included.TextMatrix(3, 0), "3");
  glo_arr2gridCol({"", "p", "q"}, form.included, 1);
  EXPECT_EQ(form.included.Rows(), 3);
  EXPECT_EQ(form.included.TextMatrix(2, 1), "q");
  EXPECT_EQ(form.included.Row(), 1);
}

TEST_F(GridTest, CodeComboFilter) {
  forms::ScriptedUser user{forms::kManualClock};
  auto press = [&](int key) {
    bldrCodeComboKeyPress(key, "LR", 1, form.combo);
    return key;
  };
  for (int k : {int{'L'}, int{'l'}, int{'R'}, int{'r'}, 8, 9, 13}) EXPECT_EQ(press(k), k);
  EXPECT_EQ(press('X'), 0);
  form.combo.SetText("L");
  form.combo.SetSelLength(0);
  EXPECT_EQ(press('R'), 0);
  EXPECT_EQ(press(8), 8);
  form.combo.SetSelStart(0);
  form.combo.SetSelLength(1);
  EXPECT_EQ(press('r'), 'r');
  // Only a text exactly one code wide refuses the letter.
  form.combo.SetText("LR");
  form.combo.SetSelLength(0);
  EXPECT_EQ(press('L'), 'L');
  EXPECT_EQ(forms::GetJournal().Texts(forms::JournalKind::Beep).size(), 2u);
}

TEST_F(GridTest, ClearControlsAndSelectRow) {
  form.list.AddItem("a");
  form.list.AddItem("b");
  glo_clearControl(form.list);
  EXPECT_EQ(form.list.ListCount(), 0);
  form.text.SetText("t");
  glo_clearControl(form.text);
  EXPECT_EQ(form.text.Text(), "");
  Fill(form.available, {"A", "B"});
  glo_clearControl(form.available);
  EXPECT_EQ(form.available.Rows(), 3);
  EXPECT_EQ(form.available.TextMatrix(2, 1), "");
  form.check.SetValue(1);
  glo_clearControl(form.check);
  EXPECT_EQ(form.check.Value(), 1);

  form.available.SetRow(0);
  glo_selGridRow(form.available);
  EXPECT_EQ(form.available.Row(), 1);
  EXPECT_EQ(form.available.SelStartRow(), 1);
  EXPECT_EQ(form.available.SelEndRow(), 1);
  EXPECT_EQ(form.available.SelEndCol(), 1);
  EXPECT_EQ(form.available.Col(), 0);
}

class Explorer : public forms::Form {
 public:
  forms::Panel3D com_split{this, "com_split"};
  forms::Frame left_frame{this, "left_frame"};
  forms::Panel3D left_tree{this, "left_tree"};
  forms::Panel3D left_title{this, "left_title"};
  forms::Frame right_frame{this, "right_frame"};
  forms::Panel3D right_tree{this, "right_tree"};
  forms::Panel3D right_title{this, "right_title"};
  Explorer() : Form("dict_tviews") {
    SetClientSize(9000, 6000);
    com_split.Move(4000, 0, 100, 100);
    left_title.Move(0, 0, 3900, 300);
    left_frame.Move(0, 300, 3900, 5000);
    left_tree.Move(50, 50, 3800, 4900);
    right_title.Move(4200, 0, 4700, 300);
    right_frame.Move(4200, 300, 4700, 5000);
    right_tree.Move(50, 50, 4600, 4900);
  }
  void Panes(CSplitter& s) {
    s.Register(com_split, 0, 5235);
    s.Add(left_tree, true, true, false);
    s.Add(left_frame, true, true, true);
    s.Add(left_title, true, false, true);
    s.Add(right_tree, false, true, false);
    s.Add(right_frame, false, true, true);
    s.Add(right_title, false, false, true);
  }
};

TEST(Splitter, MovesPanesWithTheBar) {
  forms::ResetRuntime();
  Explorer w;
  CSplitter s;
  w.Panes(s);
  EXPECT_EQ(w.com_split.Height, 5235);
  s.Split();  // a move of 0 changes nothing
  EXPECT_EQ(w.left_frame.Width, 3900);
  w.com_split.Left = 4500;
  s.Split();
  EXPECT_EQ(w.left_frame.Width, 4400);
  EXPECT_EQ(w.left_tree.Width, 4300);
  EXPECT_EQ(w.right_frame.Left, 4700);
  EXPECT_EQ(w.right_frame.Width, 4200);
  // The tree inside the right frame keeps its left edge.
  EXPECT_EQ(w.right_tree.Left, 50);
  EXPECT_EQ(w.right_tree.Width, 4100);
  // Further left than a left pane is wide: that pane keeps its width.
  w.com_split.Left = 100;
  s.Split();
  EXPECT_EQ(w.left_frame.Width, 4400 - 4400 + 4400);
  EXPECT_EQ(w.right_frame.Left, 300);
  EXPECT_EQ(w.right_frame.Width, 8600);
  // Register again: panes stay, the bar's place is the new centre.
  s.Register(w.com_split, 0, 5235);
  s.Split();
  EXPECT_EQ(w.right_frame.Left, 300);
  EXPECT_THROW(s.Add(w.right_tree, false, false, false), forms::RuntimeError);
}

TEST(Splitter, FollowsTheWindowSize) {
  forms::ResetRuntime();
  Explorer w;
  CSplitter s;
  w.Panes(s);
  s.ChangeWidth(10000);  // wider: right panes widen
  EXPECT_EQ(w.right_frame.Width, 5700);
  EXPECT_EQ(w.left_frame.Width, 3900);
  s.ChangeHeight(5000);
  EXPECT_EQ(w.com_split.Height, 4235);
  // The main panes are the stretch panes added last on each side: the frames.
  EXPECT_EQ(w.left_frame.Height, 4000);
  EXPECT_EQ(w.left_tree.Height, 4900);
  CSplitter lone;
  lone.Register(w.com_split, 0, 100);
  lone.Add(w.left_frame, true, true, true);
  // No main pane on the right: the error comes after the bar has changed.
  EXPECT_THROW(lone.ChangeHeight(5950), forms::RuntimeError);
  EXPECT_EQ(w.com_split.Height, 50);
}

}  // namespace
}  // namespace appservices
