// The column list editor on a window of its own: each move of ">", ">>",
// "<", "<<", up and down on lists set up for the case, with the lists, the
// selections, the buttons and the boxes shown afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "design/builder/wizards/column_lists.h"
#include "design/dbaccess/session_state.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"
#include "platform/forms/user.h"

namespace wizards::testing {
namespace {

namespace forms = platform::forms;
using Items = std::vector<std::string>;

Items ItemsOf(const forms::ListBox& list) {
  Items items;
  for (int i = 0; i < list.ListCount(); ++i) items.push_back(list.List(i));
  return items;
}

const std::string kDuplicate = "Duplicate column names are not allowed in the included list.\r\nThe column '";

class ColumnListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forms::ResetRuntime();
    saved_type_ = design::gVsProjectType;
    design::gVsProjectType = "ClientAndServer";
  }
  void TearDown() override {
    design::gVsProjectType = saved_type_;
    forms::ResetRuntime();
  }
  std::string saved_type_;
};

struct Case {
  const char* name;
  bool mtab;
  const char* project;
  int tab;  // 0 the main list, 1 to 8 a tab list
  Items available;
  int available_at;  // selected entry of the available list, -1 none
  Items current;
  int current_at;
  std::function<void(ColumnLists&)> move;
  Items boxes;  // the prompts shown, in order
  Items available_after;
  int available_at_after;
  Items current_after;
  int current_at_after;
  bool right_enabled, left_enabled;
  std::vector<int> selected;  // the lists whose selection ran the click behaviour (-1 available)
};

TEST_F(ColumnListsTest, EachMoveLeavesTheListsAsTheDesignerExpects) {
  auto in = [](ColumnLists& l) { l.com_right_one.Click.Invoke(); };
  auto all_in = [](ColumnLists& l) { l.com_right_all.Click.Invoke(); };
  auto out = [](ColumnLists& l) { l.com_left_one.Click.Invoke(); };
  auto all_out = [](ColumnLists& l) { l.com_left_all.Click.Invoke(); };
  auto up = [](ColumnLists& l) { l.com_up.Click.Invoke(); };
  auto down = [](ColumnLists& l) { l.com_down.Click.Invoke(); };
  const Case cases[] = {
      {"> appends, selects the first of the main list and the next available", true, "ClientAndServer", 0,
       {"_c.a", "_c.b", "_c.c"}, 1, {"*_c.k"}, 0, in, {},
       {"_c.a", "_c.c"}, 1, {"*_c.k", "_c.b"}, 0, true, true, {0, -1}},
      {"> of the last available selects the new last", true, "ClientAndServer", 0,
       {"_c.a", "_c.b"}, 1, {}, -1, in, {},
       {"_c.a"}, 0, {"_c.b"}, 0, true, true, {0, -1}},
      {"> of the only available disables > and >>", true, "ClientAndServer", 0,
       {"_c.a"}, 0, {"_c.k"}, 0, in, {},
       {}, -1, {"_c.k", "_c.a"}, 0, false, true, {0}},
      {"> of a text the list holds changes nothing", true, "ClientAndServer", 0,
       {"_c.a", "_c.b"}, 0, {"_c.a"}, 0, in, {},
       {"_c.a", "_c.b"}, 0, {"_c.a"}, 0, true, true, {}},
      {"> into a grid refuses a column name it holds", false, "ClientAndServer", 0,
       {"t.type_id"}, 0, {"_c.type_id"}, 0, in, {kDuplicate + "type_id' is already included."},
       {"t.type_id"}, 0, {"_c.type_id"}, 0, true, true, {}},
      {"> into a server object refuses it too", false, "ServerOnly", 0,
       {"t.TYPE_ID"}, 0, {"_c.type_id"}, 0, in, {kDuplicate + "type_id' is already included."},
       {"t.TYPE_ID"}, 0, {"_c.type_id"}, 0, true, true, {}},
      {"> into a grid of a client takes it", false, "ClientOnly", 0,
       {"t.type_id"}, 0, {"_c.type_id"}, 0, in, {},
       {}, -1, {"_c.type_id", "t.type_id"}, 0, false, true, {0}},
      {"> into a main form takes it", true, "ClientAndServer", 0,
       {"t.type_id"}, 0, {"_c.type_id"}, 0, in, {},
       {}, -1, {"_c.type_id", "t.type_id"}, 0, false, true, {0}},
      {">> into a grid refuses the second of one column name and disables > and >>", false, "ClientAndServer", 0,
       {"_c.type_id", "_c.x", "t.type_id"}, 0, {}, -1, all_in, {kDuplicate + "type_id' is already included."},
       {"t.type_id"}, -1, {"_c.type_id", "_c.x"}, 0, false, true, {0, 0}},
      {">> drops an available text the list holds", true, "ClientAndServer", 0,
       {"_c.a", "_c.b"}, 1, {"_c.a"}, 0, all_in, {},
       {}, -1, {"_c.a", "_c.b"}, 0, false, true, {0}},
      {"< of a key on a main form is refused", true, "ClientAndServer", 0,
       {"_c.a"}, 0, {"*_c.k", "_c.b"}, 0, out, {"The primary key columns must be included in the main form."},
       {"_c.a"}, 0, {"*_c.k", "_c.b"}, 0, true, true, {}},
      {"< of a key in a grid is refused", false, "ClientAndServer", 0,
       {"_c.a"}, 0, {"*_c.k", "_c.b"}, 0, out, {"The primary key columns must be included in the grid."},
       {"_c.a"}, 0, {"*_c.k", "_c.b"}, 0, true, true, {}},
      {"< of a key on a tab moves it back", true, "ClientAndServer", 1,
       {"_c.a"}, 0, {"*_c.k"}, 0, out, {},
       {"*_c.k", "_c.a"}, 0, {}, -1, true, false, {-1}},
      {"< puts the entry in its sorted place and selects the one that followed", true, "ClientAndServer", 0,
       {"_c.a", "_c.c", "t.x"}, 2, {"*_c.k", "_c.b", "_c.d"}, 1, out, {},
       {"_c.a", "_c.b", "_c.c", "t.x"}, 0, {"*_c.k", "_c.d"}, 1, true, true, {-1, 0}},
      {"< of the last entry selects the new last", true, "ClientAndServer", 0,
       {}, -1, {"*_c.k", "_c.b", "_c.d"}, 2, out, {},
       {"_c.d"}, 0, {"*_c.k", "_c.b"}, 1, true, true, {-1, 0}},
      {"< of a text the available list holds changes nothing", true, "ClientAndServer", 0,
       {"_c.b"}, 0, {"_c.b"}, 0, out, {},
       {"_c.b"}, 0, {"_c.b"}, 0, true, true, {}},
      {"<< keeps three keys in their order, none selected", true, "ClientAndServer", 0,
       {}, -1, {"*_c.k1", "_c.a", "*_c.k2", "_c.b", "_c.c", "*_c.k3", "t.d", "t.e"}, 4, all_out, {},
       {"_c.a", "_c.b", "_c.c", "t.d", "t.e"}, 0, {"*_c.k1", "*_c.k2", "*_c.k3"}, -1, true, false,
       {-1, -1, -1, -1, -1}},
      {"<< drops an entry text the available list holds", true, "ClientAndServer", 0,
       {"_c.a"}, 0, {"_c.a", "_c.b"}, 0, all_out, {},
       {"_c.a", "_c.b"}, 0, {}, -1, true, false, {-1}},
      {"<< of a tab takes its keys too", true, "ClientAndServer", 2,
       {}, -1, {"*_c.k", "_c.a"}, 0, all_out, {},
       {"*_c.k", "_c.a"}, 0, {}, -1, true, false, {-1, -1}},
      {"down on the last changes nothing", true, "ClientAndServer", 0,
       {}, -1, {"_c.a", "_c.b", "_c.c"}, 2, down, {},
       {}, -1, {"_c.a", "_c.b", "_c.c"}, 2, false, true, {}},
      {"up on the first changes nothing", true, "ClientAndServer", 0,
       {}, -1, {"_c.a", "_c.b", "_c.c"}, 0, up, {},
       {}, -1, {"_c.a", "_c.b", "_c.c"}, 0, false, true, {}},
      {"down on the first of three makes it the second", true, "ClientAndServer", 3,
       {}, -1, {"_c.a", "_c.b", "_c.c"}, 0, down, {},
       {}, -1, {"_c.b", "_c.a", "_c.c"}, 1, false, true, {3}},
      {"up on the last of three makes it the second", true, "ClientAndServer", 0,
       {}, -1, {"_c.a", "_c.b", "_c.c"}, 2, up, {},
       {}, -1, {"_c.a", "_c.c", "_c.b"}, 1, false, true, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    forms::ResetRuntime();
    design::gVsProjectType = c.project;
    forms::Form form("def_form");
    ColumnLists lists(&form);
    const bool mtab = c.mtab;
    lists.IsMtab = [mtab] { return mtab; };
    lists.SetTabs(mtab && design::gVsProjectType != "ServerOnly", mtab ? "Main" : "Grid");
    if (c.tab > 0) lists.tab_define_form.Select("tab" + std::to_string(c.tab) + "_tab");
    ASSERT_EQ(lists.CurrentIndex(), c.tab);
    // The other lists hold an entry of their own, which no move touches.
    for (int k = 0; k <= 8; ++k)
      if (k != c.tab) lists.Included(k).AddItem("other.list" + std::to_string(k));
    for (const std::string& e : c.available) lists.available_col.AddItem(e);
    ASSERT_EQ(ItemsOf(lists.available_col), c.available) << "the available list is sorted";
    forms::ListBox& current = lists.Current();
    for (const std::string& e : c.current) current.AddItem(e);
    if (c.available_at >= 0) lists.available_col.SetListIndex(c.available_at);
    if (c.current_at >= 0) current.SetListIndex(c.current_at);
    lists.EnableMoves();
    std::vector<int> selected;
    lists.EntrySelected = [&](int list) { selected.push_back(list); };

    forms::ScriptedUser user{forms::kManualClock};
    user.Do("move", [&] { c.move(lists); });
    for (const std::string& box : c.boxes) user.Answer(forms::vbOK, box);
    forms::GetJournal().Clear();
    user.Run();

    EXPECT_EQ(ItemsOf(lists.available_col), c.available_after);
    EXPECT_EQ(lists.available_col.ListIndex(), c.available_at_after);
    EXPECT_EQ(ItemsOf(current), c.current_after);
    EXPECT_EQ(current.ListIndex(), c.current_at_after);
    EXPECT_EQ(lists.com_right_one.Enabled(), c.right_enabled);
    EXPECT_EQ(lists.com_right_all.Enabled(), c.right_enabled);
    for (auto* b : {&lists.com_left_one, &lists.com_left_all, &lists.com_up, &lists.com_down})
      EXPECT_EQ(b->Enabled(), c.left_enabled) << b->name();
    EXPECT_EQ(selected, c.selected);
    for (const forms::BoxRecord& box : forms::GetJournal().boxes()) {
      EXPECT_EQ(box.buttons, forms::vbOKOnly | forms::vbInformation) << box.prompt;
      EXPECT_EQ(box.title, design::gVsAppTitle) << box.prompt;
    }
    for (int k = 0; k <= 8; ++k) {
      if (k != c.tab) {
        EXPECT_EQ(ItemsOf(lists.Included(k)), Items{"other.list" + std::to_string(k)}) << k;
      }
    }
  }
}

}  // namespace
}  // namespace wizards::testing
