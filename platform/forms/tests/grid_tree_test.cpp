// The grid, the tree view and the tab controls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/forms/controls.h"
#include "platform/forms/grid.h"
#include "platform/forms/tests/fixture.h"
#include "platform/forms/tree.h"

namespace platform::forms {
namespace {

using ::testing::ElementsAre;
using FormsGridTree = FormsFixture;

int ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const RuntimeError& e) {
    return e.number();
  }
  return 0;
}

TEST_F(FormsGridTree, GridWithFixedRowsAddItemClipAndRemove) {
  Form f("find");
  Grid g{&f, "grd"};
  g.SetCols(3);
  EXPECT_EQ(g.Rows(), 2);
  EXPECT_EQ(g.FixedRows(), 1);
  g.SetTextMatrix(0, 1, "Name");
  g.SetRow(1);
  g.SetCol(1);
  g.SetText("CUSTOMER");
  g.AddItem("2\tORDERS\tOrders table");
  g.AddItem("x\tFIRST", 1);
  EXPECT_EQ(g.Rows(), 4);
  EXPECT_EQ(g.TextMatrix(1, 1), "FIRST");
  EXPECT_EQ(g.TextMatrix(2, 1), "CUSTOMER");
  EXPECT_EQ(g.TextMatrix(3, 2), "Orders table");
  EXPECT_EQ(g.TextMatrix(1, 2), "");
  // Selection and Clip.
  g.SetSelStartRow(2);
  g.SetSelEndRow(3);
  g.SetSelStartCol(1);
  g.SetSelEndCol(2);
  EXPECT_EQ(g.Clip(), "CUSTOMER\t\rORDERS\tOrders table");
  g.SetClip("A\tB\rC");
  EXPECT_EQ(g.TextMatrix(2, 2), "B");
  EXPECT_EQ(g.TextMatrix(3, 1), "C");
  EXPECT_EQ(g.TextMatrix(3, 2), "");  // the rest of the selection is emptied
  // Refusals with the run time's numbers.
  EXPECT_EQ(ErrorOf([&] { g.RemoveItem(0); }), 5);  // a fixed row
  EXPECT_EQ(ErrorOf([&] { g.SetRow(4); }), 380);
  EXPECT_EQ(ErrorOf([&] { g.TextMatrix(0, 3); }), 381);
  EXPECT_EQ(ErrorOf([&] { g.SetFixedRows(5); }), 380);
  g.RemoveItem(1);
  g.RemoveItem(1);
  EXPECT_EQ(g.Rows(), 2);
  EXPECT_EQ(ErrorOf([&] { g.RemoveItem(1); }), 5);  // the last data row stays
}

TEST_F(FormsGridTree, GridTopRowRefusesWhatItCannotShow) {
  Form f("find");
  Grid g{&f, "grd"};
  g.Height = 240 * 10;  // the fixed row and nine data rows fit
  g.SetRows(21);
  EXPECT_EQ(g.VisibleRows(), 9);
  g.SetTopRow(12);  // rows 12..20 fill the view
  EXPECT_EQ(g.TopRow(), 12);
  EXPECT_EQ(ErrorOf([&] { g.SetTopRow(13); }), 380);
  EXPECT_EQ(ErrorOf([&] { g.SetTopRow(0); }), 380);
  // Lowering until accepted, as the callers do.
  int r = 20;
  while (ErrorOf([&] { g.SetTopRow(r); }) != 0) --r;
  EXPECT_EQ(r, 12);
  g.SetRows(5);  // everything fits: only the first data row is a top row
  EXPECT_EQ(ErrorOf([&] { g.SetTopRow(2); }), 380);
  g.SetTopRow(1);
}

TEST_F(FormsGridTree, UserClicksAndArrowsInTheGrid) {
  Form f("find");
  TextBox t{&f, "t"};
  Grid g{&f, "grd"};
  g.SetRows(4);
  f.Show();
  Events();
  user.ClickCell(g, 2, 1).Key(vbKeyDown).ClickCell(g, 0, 1).Run();
  EXPECT_THAT(Events(), ElementsAre("find.grd.MouseDown 1", "find.t.LostFocus", "find.grd.GotFocus",
                                    "find.grd.RowColChange", "find.grd.SelChange", "find.grd.MouseUp 1",
                                    "find.grd.Click", "find.grd.KeyDown 40", "find.grd.RowColChange",
                                    "find.grd.KeyUp 40", "find.grd.MouseDown 1", "find.grd.MouseUp 1",
                                    "find.grd.Click"));
  EXPECT_EQ(g.Row(), 3);  // the header click left the current cell
  EXPECT_EQ(g.SelStartRow(), 3);
}

TEST_F(FormsGridTree, TreeWithKeyedNodes) {
  Form f("dict_tviews");
  TreeView tree{&f, "tree_dictdll"};
  tree.Add("OLETables#", "Dictionary OLE Server").Image = "TABLE";
  tree.Add("OLETables#", tvwChild, "T#ORDERS", "ORDERS");
  tree.Add("OLETables#", tvwChild, "T#CUSTOMER", "CUSTOMER");
  tree.Add("T#ORDERS", tvwPrevious, "T#ITEMS", "ITEMS");
  tree.Add("T#ORDERS", tvwChild, "C#ORDERS.ID", "ID");
  tree.Add({}, tvwFirst, "Views#", "Views");
  EXPECT_EQ(tree.Count(), 6);
  Node& root = tree.Item("OLETables#");
  std::vector<std::string> kids;
  for (Node* n : root.Children()) kids.push_back(n->Text);
  EXPECT_THAT(kids, ElementsAre("ITEMS", "ORDERS", "CUSTOMER"));
  EXPECT_EQ(tree.Roots().front()->Key(), "Views#");
  EXPECT_EQ(tree.Item(2).Key(), "T#ORDERS");  // index order is the order added
  EXPECT_EQ(tree.Item("C#ORDERS.ID").FullPath(), "Dictionary OLE Server\\ORDERS\\ID");
  EXPECT_EQ(tree.Item("T#ORDERS").Next()->Key(), "T#CUSTOMER");
  // Refusals.
  EXPECT_EQ(ErrorOf([&] { tree.Add("T#ORDERS", tvwChild, "T#ORDERS", "again"); }), 35602);
  EXPECT_EQ(ErrorOf([&] { tree.Add("T#NOTHERE", tvwChild, "X", "x"); }), 35601);
  EXPECT_EQ(ErrorOf([&] { tree.Item("T#NOTHERE"); }), 35601);
  EXPECT_EQ(ErrorOf([&] { tree.Add({}, tvwLast, "12", "number"); }), 35603);
  EXPECT_EQ(tree.Count(), 6);
  // Sorted children; removal takes the subtree and re-numbers.
  root.SetSorted(true);
  tree.Add("OLETables#", tvwChild, "T#BILLS", "BILLS");
  EXPECT_EQ(root.Child()->Key(), "T#BILLS");
  tree.Remove("T#ORDERS");
  EXPECT_FALSE(tree.Exists("C#ORDERS.ID"));
  EXPECT_EQ(tree.Count(), 5);
  EXPECT_EQ(tree.Item("T#CUSTOMER").Index(), 2);
}

TEST_F(FormsGridTree, TreeEventsFromUserAndCode) {
  Form f("design_tviews");
  TreeView tree{&f, "tree_design"};
  tree.Add("DM", "Design Modules");
  tree.Add("DM", tvwChild, "DM#A", "A");
  tree.Add("DM", tvwChild, "DM#B", "B");
  tree.Add("Other", "Other");
  f.Show();
  Events();
  // Code: Expand and Collapse are raised, selection raises no NodeClick.
  tree.Item("DM").SetExpanded(true);
  tree.Item("DM").SetExpanded(true);
  tree.SetSelectedItem(&tree.Item("DM#B"));
  EXPECT_THAT(Events(), ElementsAre("design_tviews.tree_design.Expand DM"));
  // Hit testing follows the rows shown.
  EXPECT_EQ(tree.HitTest(400, 240 * 2 + 10)->Key(), "DM#B");
  EXPECT_EQ(tree.HitTest(100, 240 * 2 + 10), nullptr);  // left of the indentation
  EXPECT_EQ(tree.HitTest(0, 240 * 3 + 10)->Key(), "Other");
  EXPECT_EQ(tree.HitTest(0, 240 * 4 + 10), nullptr);
  user.ClickNode(tree, "DM#A").DblClickNode(tree, "DM").Run();
  EXPECT_THAT(Events(), ElementsAre("design_tviews.tree_design.MouseDown 1", "design_tviews.tree_design.NodeClick DM#A",
                                    "design_tviews.tree_design.MouseUp 1", "design_tviews.tree_design.Click",
                                    "design_tviews.tree_design.MouseDown 1", "design_tviews.tree_design.NodeClick DM",
                                    "design_tviews.tree_design.MouseUp 1", "design_tviews.tree_design.Click",
                                    "design_tviews.tree_design.DblClick", "design_tviews.tree_design.Collapse DM"));
  EXPECT_EQ(tree.SelectedItem()->Key(), "DM");
  user.ClickNode(tree, "DM#A");  // hidden under the collapsed node
  EXPECT_THROW(user.Run(), ScriptFailure);
}

// A node's text is edited in place: by StartLabelEdit, or by a click on the
// node already selected while the tree has the focus (never by a double
// click, nor without LabelEdit); the keys typed go to the editor, Enter
// ends the edit and Escape cancels it; removing the node closes it without
// a word.
TEST_F(FormsGridTree, ANodesTextIsEditedInPlace) {
  Form f("objects");
  TreeView tree{&f, "selected"};
  tree.Add("G", "[A]");
  tree.Add("G", tvwChild, "G#X", "X.C");
  tree.Item("G").SetExpanded(true);
  std::vector<std::string> told;
  tree.AfterLabelEdit += [&](Node& n, bool cancelled, const std::string& text) {
    told.push_back(n.Key() + (cancelled ? " cancelled " : " ") + text);
  };
  f.Show();
  // Without LabelEdit a second click selects only.
  user.ClickNode(tree, "G").ClickNode(tree, "G").Run();
  EXPECT_EQ(tree.EditedNode(), nullptr);
  tree.StartLabelEdit(&tree.Item("G"));
  EXPECT_EQ(tree.EditedNode(), nullptr);
  tree.LabelEdit = true;
  // A click that selects the node edits nothing; the next one does.
  user.ClickNode(tree, "G#X").Run();
  EXPECT_EQ(tree.EditedNode(), nullptr);
  user.ClickNode(tree, "G#X").Run();
  ASSERT_EQ(tree.EditedNode(), &tree.Item("G#X"));
  EXPECT_EQ(tree.EditText(), "X.C");
  EXPECT_TRUE(tree.EditTextSelected());
  user.Type("y.cc").Key(vbKeyBack).Key(vbKeyReturn).Run();
  EXPECT_EQ(tree.EditedNode(), nullptr);
  EXPECT_THAT(told, ElementsAre("G#X y.c"));
  EXPECT_EQ(tree.Item("G#X").Text, "X.C");  // the handler sets the text it accepts
  told.clear();
  user.ClickNode(tree, "G#X").Type("Z").Key(vbKeyEscape).Run();
  EXPECT_THAT(told, ElementsAre("G#X cancelled Z"));
  // A click on another node ends the edit as Enter does.
  told.clear();
  user.ClickNode(tree, "G#X").Type("W").ClickNode(tree, "G").Run();
  EXPECT_THAT(told, ElementsAre("G#X W"));
  EXPECT_EQ(tree.EditedNode(), nullptr);
  EXPECT_EQ(tree.SelectedItem(), &tree.Item("G"));
  user.ClickNode(tree, "G#X").Run();
  // A double click on the selected node opens no editor.
  told.clear();
  user.DblClickNode(tree, "G#X").Run();
  EXPECT_EQ(tree.EditedNode(), nullptr);
  // Removing the node, or clearing the tree, closes the editor without a word.
  tree.StartLabelEdit(&tree.Item("G#X"));
  tree.Remove("G");
  EXPECT_EQ(tree.EditedNode(), nullptr);
  tree.EndLabelEdit(false);
  tree.Add("H", "[B]");
  tree.StartLabelEdit(&tree.Item("H"));
  tree.Clear();
  EXPECT_EQ(tree.EditedNode(), nullptr);
  EXPECT_TRUE(told.empty());
}

// A double-click handler may rebuild the tree: the node double-clicked is
// gone then, and the toggle afterwards acts on the rebuilt node of that key.
TEST_F(FormsGridTree, DoubleClickHandlerMayRebuildTheTree) {
  Form f("design_tviews");
  TreeView tree{&f, "tree_avail_proj"};
  auto build = [&tree](const std::string& leaf) {
    tree.Clear();
    tree.Add("Root", "Available Projects");
    tree.Add("Root", tvwChild, "Root#" + leaf, leaf);
  };
  build("A");
  tree.DblClick += [&] { build("B"); };
  f.Show();
  user.DblClickNode(tree, "Root").Run();
  EXPECT_TRUE(tree.Exists("Root#B"));
  EXPECT_TRUE(tree.Item("Root").Expanded());
}

// EnsureVisible opens the nodes above and asks the view to scroll to the
// node; where the parent's Expand fills it anew, to the new node of that
// key.
TEST_F(FormsGridTree, EnsureVisibleAsksToScrollToTheNodeAlsoWhenItsParentFillsItAnew) {
  Form f("trees");
  TreeView tree{&f, "tree"};
  tree.Add("Root", "Root");
  tree.Add("Root", tvwChild, "Root#A", "A");
  tree.Expand += [&tree](Node& n) {
    for (Node* child : std::vector<Node*>(n.Children())) tree.Remove(child->Key());
    tree.Add("Root", tvwChild, "Root#A", "A again");
  };
  EXPECT_EQ(tree.ScrolledTo(), nullptr);
  tree.Item("Root#A").EnsureVisible();
  EXPECT_TRUE(tree.Item("Root").Expanded());
  ASSERT_NE(tree.ScrolledTo(), nullptr);
  EXPECT_EQ(tree.ScrolledTo()->Text, "A again");
  EXPECT_EQ(tree.ScrollRequests(), 1);
  tree.Item("Root#A").EnsureVisible();
  EXPECT_EQ(tree.ScrollRequests(), 2);
  tree.Remove("Root#A");
  EXPECT_EQ(tree.ScrolledTo(), nullptr);
}

TEST_F(FormsGridTree, TabStripAndTabbedDialogRaiseClickFromCodeAndUser) {
  Form f("tabma_mB");
  TabStrip strip{&f, "tabs"};
  strip.Add("keys", "Keys").tool_tip = "Primary and foreign keys";
  strip.Add("opts", "Delete Options");
  TabDialog pages{&f, "sstab", -1, 3};
  TextBox on2{&f, "on2"};
  on2.SetContainer(&pages, 2);
  pages.SetTabEnabled(1, false);
  f.Show();
  Events();
  strip.Select("opts");
  strip.Select(2);  // unchanged: nothing
  pages.SetTab(2);
  EXPECT_THAT(Events(), ElementsAre("tabma_mB.tabs.Click", "tabma_mB.sstab.Click 0"));
  EXPECT_TRUE(on2.Reachable());
  user.ChooseTab(strip, 1).ChooseTab(pages, 0).Run();
  EXPECT_EQ(strip.SelectedIndex(), 1);
  EXPECT_FALSE(on2.Reachable());
  EXPECT_EQ(ErrorOf([&] { on2.SetFocus(); }), 5);
  user.ChooseTab(pages, 1);  // disabled tab
  EXPECT_THROW(user.Run(), ScriptFailure);
  EXPECT_EQ(ErrorOf([&] { strip.Add("keys", "again"); }), 35602);
  EXPECT_EQ(ErrorOf([&] { strip.Select("none"); }), 35601);
}

// The controls that a strip's tabs show may lie over its page, beside it in
// their frame: a click on a tab lands on the row of tabs, which they leave
// free. One that covers the row of tabs keeps the click from the strip.
TEST_F(FormsGridTree, TabStripTakesClicksOnItsTabsOverControlsOnItsPage) {
  Form f("design_tviews");
  Frame pane{&f, "pane"};
  TabStrip strip{&f, "tabs"};
  TreeView tree{&f, "tree"};
  Frame over{&f, "over"};
  pane.Move(0, 0, 3900, 5600);
  strip.SetContainer(&pane);
  tree.SetContainer(&pane);
  over.SetContainer(&pane);
  strip.Move(60, 60, 3780, 5480);
  tree.Move(120, 460, 3660, 5000);
  over.SetVisible(false);
  strip.ZOrder(vbSendToBack);
  for (const char* key : {"a", "b", "c"}) strip.Add(key, key);
  f.Show();
  user.ChooseTab(strip, 3).Run();
  EXPECT_EQ(strip.SelectedIndex(), 3);
  strip.UserSelect(2, 2000, 200);  // where the Qt view saw the click
  EXPECT_EQ(strip.SelectedIndex(), 2);
  over.Move(0, 0, 3900, 400);
  over.SetVisible(true);
  EXPECT_THROW(strip.UserSelect(1), ScriptFailure);
  EXPECT_EQ(strip.SelectedIndex(), 2);
}

// Removing tabs: the selection stays on its tab, falls to the first when
// its own tab goes, and raises no Click.
TEST_F(FormsGridTree, TabStripRemovesTabs) {
  Form f("tabma_mB");
  TabStrip strip{&f, "tabs"};
  for (const char* key : {"a", "b", "c", "d"}) strip.Add(key, key);
  strip.Select("c");
  Events();
  strip.Remove(1);
  EXPECT_EQ(strip.SelectedIndex(), 2);
  EXPECT_EQ(strip.Tab(strip.SelectedIndex()).key, "c");
  strip.Remove(2);
  EXPECT_EQ(strip.SelectedIndex(), 1);
  EXPECT_EQ(strip.Tab(1).key, "b");
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(ErrorOf([&] { strip.Remove(3); }), 35600);
  EXPECT_EQ(ErrorOf([&] { strip.Remove(0); }), 35600);
  strip.Remove(2);
  strip.Remove(1);
  EXPECT_EQ(strip.Count(), 0);
  EXPECT_EQ(strip.SelectedIndex(), 0);
}

}  // namespace
}  // namespace platform::forms
