// The Dictionary Manager in the running builder on the demo dataset
// KIVROD: its trees checked node by node against the design database, the
// forms that its commands open on the selected object, and the deletes of
// the trash can with their where-used refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>

#include "design/builder/mainwindow/globals.h"
#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/settings.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/winpath.h"
#include "design/builder/columns/column_form.h"
#include "design/builder/dict_domains/domain_forms.h"
#include "design/builder/dict_domains/format_form.h"
#include "design/builder/dict_lists/combo_box_form.h"
#include "design/builder/dictionary_manager/addtloc_wizard.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/guide/aid_windows.h"
#include "design/builder/keys/keys.h"
#include "design/builder/module_parts/tests/kivrod_builder.h"
#include "design/builder/tables/table_form.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/generation_status.h"
#include "design/builder/views/view_form.h"
#include "platform/shell/launcher.h"
#include "platform/shell/locator.h"
#include "platform/shell/windows.h"
#include "platform/testing/testing.h"
#include "platform/base/text.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"
#include "platform/forms/user.h"

namespace dictionary_manager::testing {
namespace {

namespace forms = platform::forms;
namespace fs = std::filesystem;
using forms::vbNo;
using forms::vbOK;
using forms::vbYes;
using Rows = std::vector<std::string>;

class DictManagerTest : public module_parts::testing::KivrodBuilderTest {
 protected:
  void SetUp() override {
    KivrodBuilderTest::SetUp();
    if (HasFatalFailure()) return;
    Reset();
  }
  void TearDown() override {
    Reset();
    MainWindowTest::TearDown();
  }
  static void Reset() {
    for (auto* s : {&tables::tabma_ms(), &views::vwtma_ms(), &dict_domains::domma_ms(), &dict_domains::fmtma_ms(),
                    &dict_lists::lotma_ms(), &columns::colma_ms(), &keys::tfkma_ms()})
      s->Reset();
    ResetDictTviews();
  }
  static DictTviews& Dict() { return dict_tviews(); }
  static Rows Children(forms::TreeView& tree, const std::string& key) {
    Rows r;
    for (const forms::Node* n : tree.Item(key).Children()) r.push_back(n->Key());
    return r;
  }
  static Rows Texts(forms::TreeView& tree, const std::string& key) {
    Rows r;
    for (const forms::Node* n : tree.Item(key).Children()) r.push_back(n->Text);
    return r;
  }
  // The builder signed in with no project; the Dictionary Manager shown as
  // the main window shows it.
  forms::ScriptedUser& Open(forms::ScriptedUser& user) {
    StartSteps(user);
    return user.Do("show the Dictionary Manager", [] {
      appservices::gVsProject = "ORDERS";
      Dict().Show();
    });
  }
  // Chooses an item of the Dictionary menu, opened first so that it sets
  // its items for the selections.
  forms::ScriptedUser& DictMenu(forms::ScriptedUser& user, const char* item) {
    return user.Menu(frame->M("dictionary_menu")).Menu(frame->M(item));
  }
  // The dataset's Dictionary OLE Server class file, holding `body`.
  static std::filesystem::path WriteClassFile(const std::string& body) {
    const std::string dataset = platform::ToUpperAscii(design::gVsDataset);
    const std::filesystem::path directory =
        platform::FromWindowsPath(*appservices::GetDatasetKey(dataset, "ProjectDirectory="));
    std::filesystem::create_directories(directory);
    std::ofstream(directory / (dataset + "Y.CLS"), std::ios::binary) << "Attribute VB_Name = \"x\"\r\n" << body;
    return directory;
  }
  // Distinct foreign-key pairs of the design database, "SOURCE>TARGET".
  Rows Pairs() {
    Rows r = Query("SELECT DISTINCT source_table || '>' || target_table FROM qvd_libdef_unitykeys");
    for (std::string& p : r) p = platform::ToUpperAscii(p);
    std::sort(r.begin(), r.end());
    return r;
  }
  // A scratch table that refers to CUSTOMER and is used nowhere: a key
  // column, a plain column and a foreign key.
  void AddScratchTable() {
    Query("INSERT INTO qvd_libdef_relations (table_name, table_type, comment_text) VALUES ('SCRATCH', 'T', "
          "'Scratch')");
    Query("INSERT INTO qvd_libdef_fields (table_name, column_name, key_part_1, data_type, char_input, decimals) "
          "VALUES ('SCRATCH', 'SCRATCH_ID', '1', 'C', '8', '0')");
    Query("INSERT INTO qvd_libdef_fields (table_name, column_name, key_part_1, data_type, char_input, decimals, "
          "comment_text) VALUES ('SCRATCH', 'NOTE', '0', 'C', '20', '0', 'A note')");
    Query("INSERT INTO qvd_libdef_unitykeys (source_table, target_table) VALUES ('SCRATCH', 'CUSTOMER')");
    // A table no foreign key names, the base table of a design module.
    Query("INSERT INTO qvd_libdef_relations (table_name, table_type, comment_text) VALUES ('USED_T', 'T', 'Used')");
    Query("INSERT INTO qvd_screen_general (module_name, table_name) VALUES ('SCRMOD', 'USED_T')");
  }
};

// A user whose windows draw: records the status line each time a form asks
// to be drawn at once.
class DrawingUser : public forms::ScriptedUser {
 public:
  DrawingUser() : ScriptedUser(forms::kManualClock) {}
  void DrawFormNow(const forms::Form& form) override { drawn.push_back(form.name() + ": " + dict_tviews().StatusText()); }
  std::vector<std::string> drawn;
};

// The refresh draws the window with its status line before the trees are
// read again (the reading lets no event run).
TEST_F(DictManagerTest, TheRefreshShowsItsStatusLineBeforeItReads) {
  DrawingUser user;
  Open(user)
      .Do("mark", [&] { user.drawn.clear(); })
      .Click(Dict().com_refresh)
      .Check([&] {
        EXPECT_EQ(user.drawn, Rows{Dict().name() + ": Refreshing the Dictionary Manager..."});
        EXPECT_EQ(Dict().StatusText(), "");
      });
  Start(user);
}

TEST_F(DictManagerTest, TreesShowTheDesignDictionaryNodeByNode) {
  forms::ScriptedUser user{forms::kManualClock};
  Open(user).Check([&] {
    DictTviews& d = Dict();
    EXPECT_EQ(d.Caption, "Dictionary Manager");
    ASSERT_TRUE(d.Icon);
    EXPECT_EQ(d.Icon->name, "img_min_dict");
    EXPECT_EQ(d.StatusText(),
              "Drag a Table/View from the Dictionary Manager to the Relationships Explorer to create a new table "
              "relationship.");
    // The objects tree: root, five categories with their New nodes, the
    // tables and views of the dictionary in name order.
    auto& t = d.tree_dictman;
    ASSERT_EQ(t.Roots().size(), 1u);
    EXPECT_EQ(t.Roots().front()->Key(), "Dictionary Objects");
    EXPECT_EQ(Children(t, "Dictionary Objects"), (Rows{"Table#", "View#", "Domain#", "Format#", "ComboBox#"}));
    const Rows tables = Query("SELECT table_name FROM qvd_libdef_relations WHERE table_type = 'T' ORDER BY table_name");
    const Rows views = Query("SELECT table_name FROM qvd_libdef_relations WHERE table_type = 'V' ORDER BY table_name");
    EXPECT_EQ(tables.size(), 6u);
    Rows keys{"Table#New#"}, texts{"New Table"};
    for (const std::string& name : tables) {
      keys.push_back("Table#" + name);
      texts.push_back(name);
    }
    EXPECT_EQ(Children(t, "Table#"), keys);
    EXPECT_EQ(Texts(t, "Table#"), texts);
    keys = {"View#New#"};
    for (const std::string& name : views) keys.push_back("View#" + name);
    EXPECT_EQ(Children(t, "View#"), keys);
    for (const char* category : {"Domain#", "Format#", "ComboBox#"})
      EXPECT_EQ(Children(t, category), Rows{std::string(category) + "New#"});
    // The object array and the relationship pairs.
    ASSERT_EQ(d.DictObjects().size(), tables.size() + views.size());
    Rows pairs;
    for (const auto& p : d.RelPairs()) pairs.push_back(p.source + ">" + p.target);
    std::sort(pairs.begin(), pairs.end());
    EXPECT_EQ(pairs, Pairs());
    EXPECT_EQ(pairs.size(), 7u);
    // The relationships explorer: a node per table and view, a link per
    // foreign key under its source.
    auto& r = d.tree_relships;
    std::set<std::string> tops;
    for (const std::string& key : Children(r, "#")) tops.insert(key);
    std::set<std::string> expected;
    for (const std::string& name : tables) expected.insert("#" + name + "#");
    for (const std::string& name : views) expected.insert("#" + name + "#");
    EXPECT_EQ(tops, expected);
    for (const std::string& pair : Pairs()) {
      const std::string source = pair.substr(0, pair.find('>')), target = pair.substr(pair.find('>') + 1);
      const forms::Node* link = r.Find("#" + source + "#" + target + "#");
      ASSERT_NE(link, nullptr) << pair;
      EXPECT_EQ(link->Tag, target);
      EXPECT_EQ(TreeRelShipsIdentity(*link).type, "CONN_TABLE");
      EXPECT_EQ(TreeRelShipsIdentity(*link).table, source);
    }
    const std::string first = tables.front();
    EXPECT_EQ(r.Item("#" + first + "#").Text.rfind(" Table " + first, 0), 0u);
    // The details pane is empty until an object is clicked.
    EXPECT_EQ(d.frame_twdetails.Caption, " Table/View Details");
    EXPECT_EQ(d.tree_twdetails.Count(), 0);
  });
  // The domains, formats and combo boxes are read when their category opens.
  user.ToggleNode(Dict().tree_dictman, "Domain#")
      .ToggleNode(Dict().tree_dictman, "Format#")
      .ToggleNode(Dict().tree_dictman, "ComboBox#")
      .Check([&] {
        auto& t = Dict().tree_dictman;
        struct Category {
          const char *key, *sql;
        };
        for (auto [key, sql] : {Category{"Domain#", "SELECT domain_name FROM qvd_libdef_gl_fields ORDER BY domain_name"},
                                Category{"Format#", "SELECT format_code FROM qvd_libdef_gl_format ORDER BY format_code"},
                                Category{"ComboBox#",
                                         "SELECT lov_table_name FROM qvd_libdef_lov_table ORDER BY lov_table_name"}}) {
          Rows keys{std::string(key) + "New#"};
          const Rows names = Query(sql);
          EXPECT_FALSE(names.empty()) << key;
          for (const std::string& name : names) keys.push_back(key + name);
          EXPECT_EQ(Children(t, key), keys) << key;
        }
        // A domain's text: name, description, type with its length, decimals
        // only when not 0.
        const std::string domain = Query("SELECT domain_name FROM qvd_libdef_gl_fields ORDER BY domain_name")[0];
        auto one = [&](const std::string& column) {
          return Query("SELECT " + column + " FROM qvd_libdef_gl_fields WHERE domain_name = '" + domain + "'")[0];
        };
        std::string text = domain;
        if (!one("description").empty()) text += ", " + one("description");
        if (!one("data_type").empty()) {
          text += ", " + one("data_type") + one("char_input");
          if (!one("decimals").empty() && one("decimals") != "0") text += "." + one("decimals");
        }
        EXPECT_EQ(t.Item("Domain#" + domain).Text, text);
        EXPECT_EQ(t.Item("Domain#" + domain).Tag, domain);
        EXPECT_EQ(Dict().StatusText(), "Doubleclick to expand/collapse");
      })
      // Opened again: the same leaves once.
      .ToggleNode(Dict().tree_dictman, "Domain#")
      .ToggleNode(Dict().tree_dictman, "Domain#")
      .Check([&] {
        EXPECT_EQ(Children(Dict().tree_dictman, "Domain#").size(),
                  Query("SELECT domain_name FROM qvd_libdef_gl_fields").size() + 1);
      });
  // A table clicked shows its details: the branches, its foreign keys, and
  // once Columns opens its key columns in key order, then the others by name.
  user.ToggleNode(Dict().tree_dictman, "Table#")
      .ClickNode(Dict().tree_dictman, "Table#RESERVATION")
      .Check([&] {
        DictTviews& d = Dict();
        EXPECT_EQ(d.frame_twdetails.Caption, " Table 'RESERVATION'");
        EXPECT_EQ(appservices::gVsCurrTable, "RESERVATION");
        EXPECT_EQ(d.StatusText(), "Drag the Table to the trashcan (deletion) or to the Relationships Explorer.");
        auto& w = d.tree_twdetails;
        EXPECT_EQ(Children(w, "Table#RESERVATION"),
                  (Rows{"Table#RESERVATION#Properties", "Table#RESERVATION#PrimKey", "Table#RESERVATION#ForeignKeys",
                        "Table#RESERVATION#Columns"}));
        Rows fks;
        for (const std::string& t : Query("SELECT DISTINCT target_table FROM qvd_libdef_unitykeys WHERE "
                                          "source_table = 'RESERVATION' ORDER BY target_table"))
          fks.push_back("Table#RESERVATION#ForeignKeys#" + platform::ToUpperAscii(t));
        EXPECT_FALSE(fks.empty());
        Rows shown = Children(w, "Table#RESERVATION#ForeignKeys");
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, fks);
        EXPECT_EQ(Children(w, "Table#RESERVATION#Columns"), Rows{"Table#RESERVATION#Columns#New"});
      })
      .ToggleNode(Dict().tree_twdetails, "Table#RESERVATION#Columns")
      .Check([&] {
        Rows keys{"Table#RESERVATION#Columns#New"};
        for (const std::string& c : Query("SELECT column_name FROM qvd_libdef_fields WHERE table_name = 'RESERVATION' "
                                          "AND key_part_1 <> '0' ORDER BY key_part_1, column_name"))
          keys.push_back("Table#RESERVATION#Columns#" + c);
        const std::size_t key_columns = keys.size() - 1;
        EXPECT_GE(key_columns, 1u);
        for (const std::string& c : Query("SELECT column_name FROM qvd_libdef_fields WHERE table_name = 'RESERVATION' "
                                          "AND key_part_1 = '0' ORDER BY column_name"))
          keys.push_back("Table#RESERVATION#Columns#" + c);
        auto& w = Dict().tree_twdetails;
        EXPECT_EQ(Children(w, "Table#RESERVATION#Columns"), keys);
        const forms::Node& key = *w.Item("Table#RESERVATION#Columns").Children()[1];
        EXPECT_EQ(key.Image, "LEAF_PKEY");
        EXPECT_NE(key.Text.find(", Primary Key part 1"), std::string::npos) << key.Text;
        EXPECT_EQ(w.Item("Table#RESERVATION#Columns").Children().back()->Image, "LEAF");
        EXPECT_EQ(TWDetailsIdentity(key).type, "COLUMN");
      })
      // A link of the relationships explorer shows its target as reached
      // through the relationship.
      .ToggleNode(Dict().tree_relships, "#RESERVATION#")
      .ClickNode(Dict().tree_relships, "#RESERVATION#CUSTOMER#")
      .Check([&] {
        auto& w = Dict().tree_twdetails;
        const forms::Node& from = w.Item("Table#CUSTOMER#FKeyDef");
        EXPECT_EQ(from.Text, "Relationship from 'RESERVATION'");
        EXPECT_EQ(TWDetailsIdentity(from).type, "FKEY_ROOT");
        EXPECT_EQ(TWDetailsIdentity(from).identity, "RESERVATION");
        EXPECT_EQ(appservices::gVsCurrTable, "CUSTOMER");
        EXPECT_EQ(Dict().StatusText(), "Relationship from Table/View 'RESERVATION' to Table/View 'CUSTOMER'. Drag to "
                                       "the Dictionary OLE Server or to the trashcan for removal.");
      });
  Start(user);
}

// A category or a branch read afresh as it opens is shown again from its
// tree's root: the root closes and opens again, and everything that was open,
// the branch just read among it, stays open with its nodes.
TEST_F(DictManagerTest, ABranchReadAsItOpensIsShownAgainFromTheRootAndStaysOpen) {
  forms::ScriptedUser user{forms::kManualClock};
  // The events of one tree since the journal was last emptied.
  auto events = [](const std::string& tree) {
    std::vector<std::string> shown;
    for (const std::string& e : forms::GetJournal().Events("dict_tviews." + tree + "."))
      if (e.find(".Expand ") != std::string::npos || e.find(".Collapse ") != std::string::npos)
        shown.push_back(e.substr(e.find('.', std::string("dict_tviews.").size()) + 1));
    return shown;
  };
  const std::string domains = "SELECT domain_name FROM qvd_libdef_gl_fields";
  Open(user)
      .ToggleNode(Dict().tree_dictman, "Table#")
      .Do("forget", [] { forms::GetJournal().Clear(); })
      .ToggleNode(Dict().tree_dictman, "Domain#")
      .Check([&] {
        auto& t = Dict().tree_dictman;
        EXPECT_EQ(events("tree_dictman"), (Rows{"Expand Domain#", "Collapse Dictionary Objects",
                                                "Expand Dictionary Objects"}));
        for (const char* key : {"Dictionary Objects", "Table#", "Domain#"}) EXPECT_TRUE(t.Item(key).Expanded()) << key;
        EXPECT_EQ(Children(t, "Domain#").size(), Query(domains).size() + 1);
        EXPECT_EQ(t.SelectedItem(), &t.Item("Domain#"));
        EXPECT_EQ(Dict().StatusText(), "Doubleclick to expand/collapse");
      })
      // With a leaf of Tables selected, as after a click on it.
      .ClickNode(Dict().tree_dictman, "Table#RESERVATION")
      .ToggleNode(Dict().tree_dictman, "Domain#")
      .ToggleNode(Dict().tree_dictman, "Domain#")
      .Check([&] {
        auto& t = Dict().tree_dictman;
        for (const char* key : {"Dictionary Objects", "Table#", "Domain#"}) EXPECT_TRUE(t.Item(key).Expanded()) << key;
        EXPECT_EQ(Children(t, "Domain#").size(), Query(domains).size() + 1);
        EXPECT_EQ(t.SelectedItem(), &t.Item("Domain#"));
      })
      // The details of a table: its Foreign Keys open, a property node
      // selected, then its Columns opened.
      .ClickNode(Dict().tree_dictman, "Table#RESERVATION")
      .ToggleNode(Dict().tree_twdetails, "Table#RESERVATION#ForeignKeys")
      .ClickNode(Dict().tree_twdetails, "Table#RESERVATION#Properties")
      .Do("forget", [] { forms::GetJournal().Clear(); })
      .ToggleNode(Dict().tree_twdetails, "Table#RESERVATION#Columns")
      .Check([&] {
        auto& w = Dict().tree_twdetails;
        EXPECT_EQ(events("tree_twdetails"),
                  (Rows{"Expand Table#RESERVATION#Columns", "Collapse Table#", "Expand Table#"}));
        for (const char* key :
             {"Table#", "Table#RESERVATION", "Table#RESERVATION#ForeignKeys", "Table#RESERVATION#Columns"})
          EXPECT_TRUE(w.Item(key).Expanded()) << key;
        EXPECT_GT(Children(w, "Table#RESERVATION#Columns").size(), 1u);
        EXPECT_EQ(w.SelectedItem(), &w.Item("Table#RESERVATION#Columns"));
        EXPECT_EQ(Dict().StatusText(), "Doubleclick to expand/collapse");
      });
  Start(user);
}

// Each word of the Dictionary menu opens the form of the selected object's
// kind with that object as its key.
// The objects tree's own handling: the array looked up without regard to
// case but blanked only by its exact name, a collapse with a table
// selected, the root's double click, and Delete on nodes that stand for no
// object.
TEST_F(DictManagerTest, TheObjectsTreeCollapsesDoubleClicksAndLooksUpAsItShould) {
  const std::string root_hint =
      "Drag a Table/View from the Dictionary Manager to the Relationships Explorer to create a new table "
      "relationship.";
  forms::ScriptedUser user{forms::kManualClock};
  Open(user)
      .Check([&] {
        DictTviews& d = Dict();
        std::string type, description;
        const int row = d.GetArrayDictInfo("customer", type, description);
        EXPECT_GT(row, 0);
        EXPECT_EQ(type, "Table");
        EXPECT_EQ(d.GetArrayDictInfo("NO_SUCH_TABLE", type, description), 0);
        EXPECT_EQ(type, "");
        EXPECT_EQ(description, "");
        // A lower-case name blanks nothing.
        d.SetArrayDictInfo("customer", "REMOVE");
        EXPECT_EQ(d.GetArrayDictInfo("CUSTOMER", type, description), row);
      })
      // Collapsing Tables with a table selected selects Tables.
      .ToggleNode(Dict().tree_dictman, "Table#")
      .ClickNode(Dict().tree_dictman, "Table#CUSTOMER")
      .ToggleNode(Dict().tree_dictman, "Table#")
      .Check([&] {
        DictTviews& d = Dict();
        EXPECT_FALSE(d.tree_dictman.Item("Table#").Expanded());
        EXPECT_EQ(d.tree_dictman.SelectedItem(), &d.tree_dictman.Item("Table#"));
        EXPECT_EQ(d.StatusText(), "Doubleclick to expand/collapse");
      })
      // The root, though it has children, has nothing to expand; collapsing
      // it while selected opens it again.
      .ClickNode(Dict().tree_dictman, "Dictionary Objects")
      .Check([&] { EXPECT_EQ(Dict().StatusText(), root_hint); })
      .DblClickNode(Dict().tree_dictman, "Dictionary Objects")
      .Answer(vbOK, "Nothing to expand.")
      .Do("collapse the root", [] { Dict().tree_dictman.Item("Dictionary Objects").SetExpanded(false); })
      .Check([&] { EXPECT_TRUE(Dict().tree_dictman.Item("Dictionary Objects").Expanded()); });
  // Delete on the root, a category or a New node asks nothing.
  struct Case {
    const char *key, *open_first;
  };
  for (auto [key, open_first] : {Case{"Dictionary Objects", nullptr}, Case{"Table#", nullptr},
                                 Case{"Table#New#", "Table#"}, Case{"Domain#New#", "Domain#"}}) {
    if (open_first != nullptr) user.ToggleNode(Dict().tree_dictman, open_first);
    user.ClickNode(Dict().tree_dictman, key).Key(forms::vbKeyDelete).Check([&, key] {
      EXPECT_TRUE(Dict().tree_dictman.Exists(key)) << key;
      EXPECT_FALSE(Dict().mVbDictObjectDrag) << key;
    });
  }
  Start(user);
}

TEST_F(DictManagerTest, CommandsOpenTheFormOfTheSelectedObject) {
  forms::ScriptedUser user{forms::kManualClock};
  Open(user);
  struct Case {
    const char *node, *expand, *item, *form;
    std::function<std::string()> key;
    std::string expected;
  };
  // A table opens on a double click: its Edit item is the details tree's.
  user.ToggleNode(Dict().tree_dictman, "Table#").DblClickNode(Dict().tree_dictman, "Table#CUSTOMER").Check([] {
    EXPECT_EQ(tables::tabma_ms_GetBufferValue("DATA", "qvd_libdef_relations", "table_name", 0), "CUSTOMER");
    EXPECT_EQ(appservices::gVsCurrTable, "CUSTOMER");
  });
  const Case cases[] = {
      {"Domain#", "Domain#", "dict_editobj_m", "domma_mB",
       [] { return dict_domains::domma_ms_GetBufferValue("DATA", "qvd_libdef_gl_fields", "domain_name", 0); }, ""},
      {"Format#", "Format#", "dict_editobj_m", "fmtma_mB",
       [] { return dict_domains::fmtma_ms_GetBufferValue("DATA", "qvd_libdef_gl_format", "format_code", 0); }, ""},
      {"ComboBox#", "ComboBox#", "dict_editobj_m", "lotma_mB",
       [] { return dict_lists::lotma_ms_GetBufferValue("DATA", "qvd_libdef_lov_table", "lov_table_name", 0); }, ""},
  };
  for (const Case& c : cases) {
    std::string node = c.node;
    // The form opened last lies over the window.
    user.Activate(Dict());
    if (c.expand != nullptr) {
      user.ToggleNode(Dict().tree_dictman, c.expand);
    }
    user.Do(std::string("select under ") + c.node, [&, node, expand = c.expand != nullptr] {
      forms::Node* n = &Dict().tree_dictman.Item(node);
      if (expand) n = n->Children().at(1);  // the first object after New
      Dict().tree_dictman.UserClickNode(n->Key());
    });
    DictMenu(user, c.item).Check([&, c] {
      forms::Node* n = Dict().tree_dictman.SelectedItem();
      ASSERT_NE(n, nullptr);
      const std::string expected = c.expected.empty() ? TreeDictManIdentity(*n).object : c.expected;
      EXPECT_EQ(platform::ToUpperAscii(c.key()), platform::ToUpperAscii(expected)) << c.form;
      bool open = false;
      for (forms::Form* f : forms::Forms()) open = open || (f->name() == c.form && f->Visible());
      EXPECT_TRUE(open) << c.form;
    });
    // Closed again, so that the next category's objects are in view.
    if (c.expand != nullptr) user.Activate(Dict()).ToggleNode(Dict().tree_dictman, c.expand);
  }
  // The column form on a column of the table shown (shown from the
  // relationships explorer: the objects tree is long now).
  user.Activate(Dict())
      .ClickNode(Dict().tree_relships, "#CUSTOMER#")
      .ToggleNode(Dict().tree_twdetails, "Table#CUSTOMER#Columns")
      .Do("select a column",
          [] { Dict().tree_twdetails.UserClickNode(Dict().tree_twdetails.Item("Table#CUSTOMER#Columns").Children()[1]->Key()); })
      .Do("double click", [] { Dict().tree_twdetails.UserDblClick(); })
      .Check([&] {
        const std::string column = TWDetailsIdentity(*Dict().tree_twdetails.SelectedItem()).identity;
        EXPECT_EQ(columns::colma_ms_GetBufferValue("DATA", "qvd_libdef_fields", "column_name", 0), column);
        EXPECT_EQ(appservices::gVsCurrTable, "CUSTOMER");
      })
      // Words that do not fit the selected node do nothing.
      .Activate(Dict())
      .Do("edit on a category", [] {
        Dict().tree_dictman.UserClickNode("Table#");
        Dict().DictPopupAction("EDIT_OBJECT");
        Dict().DictPopupAction("NO_SUCH_WORD");
      })
      .Check([] { EXPECT_EQ(tables::tabma_ms().mVtBuffers.size(), 1u); });
  Start(user);
}

TEST_F(DictManagerTest, DeletesRunEveryCheckFirstAndARefusalChangesNothing) {
  DrawingUser user;
  StartSteps(user);
  // A Yes draws the window again before the delete runs; a No does not.
  auto drawn_after = [&](bool yes) {
    EXPECT_EQ(user.drawn.size(), yes ? 1u : 0u);
    if (!user.drawn.empty()) EXPECT_EQ(user.drawn.front().rfind(Dict().name() + ": ", 0), 0u);
    user.drawn.clear();
  };
  std::size_t relations = 0, fields = 0, keys = 0;
  user.Do("scratch tables", [&] {
        AddScratchTable();
        appservices::gVsProject = "ORDERS";
        Dict().Show();
        relations = Query("SELECT table_name FROM qvd_libdef_relations").size();
        fields = Query("SELECT column_name FROM qvd_libdef_fields").size();
        keys = Query("SELECT source_table FROM qvd_libdef_unitykeys").size();
      })
      .ToggleNode(Dict().tree_dictman, "Table#");
  auto unchanged = [&] {
    EXPECT_EQ(Query("SELECT table_name FROM qvd_libdef_relations").size(), relations);
    EXPECT_EQ(Query("SELECT column_name FROM qvd_libdef_fields").size(), fields);
    EXPECT_EQ(Query("SELECT source_table FROM qvd_libdef_unitykeys").size(), keys);
  };
  // CUSTOMER is the target of foreign keys: refused before any question.
  user.ClickNode(Dict().tree_dictman, "Table#CUSTOMER")
      .Key(forms::vbKeyDelete)
      .AnswerStartingWith(vbOK, "The Table 'CUSTOMER is related from Table/View ")
      .Check([&] {
        unchanged();
        EXPECT_TRUE(Dict().tree_dictman.Exists("Table#CUSTOMER"));
        EXPECT_FALSE(Dict().mVbDictObjectDrag);
        EXPECT_FALSE(Dict().com_trash.Enabled());
      })
      // A base table of a design module: the where-used check refuses it
      // after the question; nothing is dropped or deleted.
      .ClickNode(Dict().tree_dictman, "Table#USED_T")
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M("dict_delobj_m"))
      .Answer(vbYes, "Delete the Table 'USED_T' from the Design Database ?")
      .Answer(vbOK, "Deletion of table USED_T is not allowed.\n\nUsed as basetable in module SCRMOD.")
      .Check([&] {
        unchanged();
        EXPECT_TRUE(Dict().tree_dictman.Exists("Table#USED_T"));
        std::string type, description;
        EXPECT_GT(Dict().GetArrayDictInfo("USED_T", type, description), 0);
      });
  // The key column of the scratch table is refused; its other column goes.
  user.ClickNode(Dict().tree_dictman, "Table#SCRATCH")
      .ToggleNode(Dict().tree_twdetails, "Table#SCRATCH#Columns")
      .ClickNode(Dict().tree_twdetails, "Table#SCRATCH#Columns#SCRATCH_ID")
      .Key(forms::vbKeyDelete)
      .Answer(vbYes, "Delete the Column 'SCRATCH_ID' in Table 'SCRATCH' ?")
      .Answer(vbOK, "The column SCRATCH_ID is part of the primary key.\nYou must remove the column from the primary "
                    "key before deleting it.")
      .Check([&] {
        unchanged();
        // The confirmation is a Yes/No box without an icon.
        int questions = 0;
        for (const forms::BoxRecord& box : forms::GetJournal().boxes())
          if (box.prompt == "Delete the Column 'SCRATCH_ID' in Table 'SCRATCH' ?") {
            ++questions;
            EXPECT_EQ(box.buttons, forms::vbYesNo);
          }
        EXPECT_EQ(questions, 1);
      })
      // No changes nothing either.
      .ClickNode(Dict().tree_twdetails, "Table#SCRATCH#Columns#NOTE")
      .Do("mark", [&] { user.drawn.clear(); })
      .Key(forms::vbKeyDelete)
      .Answer(vbNo, "Delete the Column 'NOTE' in Table 'SCRATCH' ?")
      .Check([&] {
        unchanged();
        drawn_after(false);
      })
      .Key(forms::vbKeyDelete)
      .Answer(vbYes, "Delete the Column 'NOTE' in Table 'SCRATCH' ?")
      // Without its prototype table the column cannot be dropped there: the
      // delete is rolled back and reported as failed, and the node stays.
      .AnswerStartingWith(vbOK, "Delete of Column failed\r\n")
      .Check([&] {
        unchanged();
        drawn_after(true);
        EXPECT_TRUE(Dict().tree_twdetails.Exists("Table#SCRATCH#Columns#NOTE"));
        Query("CREATE TABLE scratch (scratch_id CHAR(8), note CHAR(20))");
      })
      .Key(forms::vbKeyDelete)
      .Answer(vbYes, "Delete the Column 'NOTE' in Table 'SCRATCH' ?")
      .Check([&] {
        EXPECT_EQ(Query("SELECT column_name FROM qvd_libdef_fields WHERE table_name = 'SCRATCH'"), Rows{"SCRATCH_ID"});
        EXPECT_FALSE(Dict().tree_twdetails.Exists("Table#SCRATCH#Columns#NOTE"));
        EXPECT_TRUE(Dict().tree_twdetails.Exists("Table#SCRATCH#Columns#SCRATCH_ID"));
      });
  // The scratch table only refers to CUSTOMER: it goes with its columns
  // and its foreign key, and leaves every tree.
  user.ClickNode(Dict().tree_dictman, "Table#SCRATCH")
      .Check([] { EXPECT_TRUE(Dict().tree_relships.Exists("#SCRATCH#CUSTOMER#")); })
      .Do("mark", [&] { user.drawn.clear(); })
      .Key(forms::vbKeyDelete)
      .Answer(vbYes, "Delete the Table 'SCRATCH' from the Design Database ?")
      .Check([&] {
        drawn_after(true);
        EXPECT_TRUE(Query("SELECT table_name FROM qvd_libdef_relations WHERE table_name = 'SCRATCH'").empty());
        EXPECT_TRUE(Query("SELECT column_name FROM qvd_libdef_fields WHERE table_name = 'SCRATCH'").empty());
        EXPECT_TRUE(Query("SELECT target_table FROM qvd_libdef_unitykeys WHERE source_table = 'SCRATCH'").empty());
        EXPECT_EQ(Query("SELECT table_name FROM qvd_libdef_relations").size(), relations - 1);
        DictTviews& d = Dict();
        EXPECT_FALSE(d.tree_dictman.Exists("Table#SCRATCH"));
        EXPECT_FALSE(d.tree_relships.Exists("#SCRATCH#"));
        EXPECT_FALSE(d.tree_relships.Exists("#SCRATCH#CUSTOMER#"));
        EXPECT_EQ(d.tree_twdetails.Count(), 0);
        std::string type, description;
        EXPECT_EQ(d.GetArrayDictInfo("SCRATCH", type, description), 0);
        for (const auto& p : d.RelPairs()) EXPECT_NE(p.source, "SCRATCH");
        EXPECT_EQ(d.RelPairs().size(), 7u);
        EXPECT_FALSE(d.mVbDictObjectDrag);
      });
  Start(user);
}

// The reads before a table, domain or column delete: the values of the row
// found, a missing value as one blank, and an object that is not there
// found "N" without a message; its delete then ends silently.
TEST_F(DictManagerTest, TheDeletesReadTheObjectFirstAndAMissingOneEndsSilently) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("read and delete", [&] {
    AddScratchTable();
    Query("INSERT INTO qvd_libdef_relations (table_name, table_name_long, table_type) VALUES ('LONG_T', 'Long "
          "one', 'T')");
    Query("INSERT INTO qvd_libdef_relations (table_name, table_name_long, table_type) VALUES ('O''NEIL', 'Quoted', "
          "'T')");
    appservices::gVsProject = "ORDERS";
    Dict().Show();
    DictTviews& d = Dict();
    struct Read {
      const char* kind;
      std::string first, second, found, value, key;
    };
    const Read reads[] = {
        {"table", "LONG_T", "", "Y", "Long one", ""},
        {"table", "O'NEIL", "", "Y", "Quoted", ""},
        {"table", "SCRATCH", "", "Y", " ", ""},
        {"table", "NO_SUCH_T", "", "N", "", ""},
        {"domain", "NO_SUCH_DOMAIN", "", "N", "", ""},
        {"column", "SCRATCH", "SCRATCH_ID", "Y", " ", "1"},
        {"column", "SCRATCH", "NOTE", "Y", " ", "0"},
        {"column", "SCRATCH", "NO_SUCH_COL", "N", "", ""},
        {"column", "NO_SUCH_T", "NOTE", "N", "", ""},
    };
    for (const Read& r : reads) {
      SCOPED_TRACE(std::string(r.kind) + " " + r.first + " " + r.second);
      std::string value, key, found = "?";
      if (std::string(r.kind) == "table") d.GetTableLongName(r.first, value, found);
      else if (std::string(r.kind) == "domain") d.GetDomainLongName(r.first, value, found);
      else d.GetColumnKeyInfo(r.first, r.second, key, value, found);
      EXPECT_EQ(found, r.found);
      EXPECT_EQ(value, r.value);
      EXPECT_EQ(key, r.key);
    }
    std::string domain, found;
    const Rows domains = Query("SELECT domain_name FROM qvd_libdef_gl_fields ORDER BY domain_name");
    ASSERT_FALSE(domains.empty());
    d.GetDomainLongName(domains.front(), domain, found);
    EXPECT_EQ(found, "Y");

    const std::size_t relations = Query("SELECT table_name FROM qvd_libdef_relations").size();
    const std::size_t fields = Query("SELECT column_name FROM qvd_libdef_fields").size();
    struct Delete {
      const char *action, *first, *second, *current;
    };
    for (const Delete& del : {Delete{"DELETE_TABLE", "NO_SUCH_T", "", ""},
                              Delete{"DELETE_DOMAIN", "NO_SUCH_DOMAIN", "", ""},
                              Delete{"DELETE_COLUMN", "SCRATCH", "NO_SUCH_COL", "SCRATCH"}}) {
      SCOPED_TRACE(del.action);
      appservices::gVsCurrTable = del.current;
      std::string result = "?";
      d.DictObjectAction(del.action, del.first, del.second, result);
      EXPECT_EQ(result, "N");
    }
    EXPECT_EQ(Query("SELECT table_name FROM qvd_libdef_relations").size(), relations);
    EXPECT_EQ(Query("SELECT column_name FROM qvd_libdef_fields").size(), fields);
  });
  Start(user);
}

// A domain that a column uses is refused with the column named; the
// report's header and finding line come from the domain form's check.
TEST_F(DictManagerTest, AUsedDomainIsRefused) {
  forms::ScriptedUser user{forms::kManualClock};
  Open(user);
  std::string domain;
  user.Do("a used domain", [&] {
        for (const std::string& d : Query("SELECT domain_name FROM qvd_libdef_gl_fields ORDER BY domain_name"))
          if (domain.empty() && !Query("SELECT column_name FROM qvd_libdef_fields WHERE domain_name = '" + d + "'").empty())
            domain = d;
        ASSERT_FALSE(domain.empty());
      })
      .ToggleNode(Dict().tree_dictman, "Domain#")
      .Do("select it", [&] { Dict().tree_dictman.UserClickNode("Domain#" + domain); })
      .Do("delete", [] { Dict().DictPopupAction("DEL_OBJECT"); })
      .AnswerStartingWith(vbYes, "Delete the Domain '")
      .AnswerStartingWith(vbOK, "Deletion of domain ")
      .Check([&] {
        EXPECT_EQ(Query("SELECT domain_name FROM qvd_libdef_gl_fields WHERE domain_name = '" + domain + "'"),
                  Rows{domain});
        EXPECT_TRUE(Dict().tree_dictman.Exists("Domain#" + domain));
      });
  Start(user);
}

// The Dictionary OLE Server tree: its tables read from the generated class
// file, a table of the relationships explorer added, its state written to
// the dataset's state file, a table removed again.
TEST_F(DictManagerTest, TheOleServerTreeReadsTheClassFileAndKeepsItsState) {
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  std::filesystem::path directory;
  user.Do("class file", [&] {
        directory = WriteClassFile(
            "'_ZDECLARATIONS_TABLES.._\r\n'CUSTOMER|Customers|\r\n'TLOC_CUSTMAS|x|\r\n'no bar\r\n"
            "'_..ZDECLARATIONS_TABLES_\r\n'SITE|after the section|\r\n");
        appservices::gVsProject = "ORDERS";
        Dict().Show();
      })
      .Check([&] {
        auto& o = Dict().tree_dictdll;
        EXPECT_EQ(Children(o, "OLE Server"),
                  (Rows{"OLE Server#Add", "OLE Server#OpenVB", "OLE Server#MakeDLL", "OLETables#"}));
        EXPECT_EQ(Children(o, "OLETables#"), (Rows{"OLETables#CUSTOMER", "OLETables#TLOC_CUSTMAS"}));
        EXPECT_EQ(o.Item("OLETables#CUSTOMER").Image, "TABLE");
        EXPECT_EQ(o.Item("OLETables#CUSTOMER").Tag, "CUSTOMER");
        EXPECT_EQ(o.Item("OLETables#TLOC_CUSTMAS").Text, "Wksp, module CUSTMAS");
        EXPECT_EQ(o.Item("OLETables#TLOC_CUSTMAS").Image, "LOCALWKSP");
        EXPECT_EQ(o.Item("OLETables#TLOC_CUSTMAS").Tag, "CUSTMAS");
        EXPECT_EQ(Dict().OleServerState(), "TABLE");
      })
      // RESERVATION from the explorer, without its related tables.
      .ClickNode(Dict().tree_relships, "#RESERVATION#")
      .Do("add to the OLE server", [] { Dict().DictPopupAction("EXPL_GEN_REQUEST"); })
      .Answer(vbNo,
              "Add to Dictionary OLE Server requested for Table/View 'RESERVATION'. Include also all related "
              "Table(s)/View(s) in the connection chain ?")
      .Check([&] {
        auto& o = Dict().tree_dictdll;
        EXPECT_EQ(Dict().tab_dict_tviews.SelectedIndex(), 2);
        EXPECT_TRUE(o.Exists("OLETables#RESERVATION"));
        EXPECT_EQ(Dict().OleServerState(), "TABLE_ALTERED");
        std::ifstream in(directory / (platform::ToUpperAscii(design::gVsDataset) + "Y.GEN"), std::ios::binary);
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, "DictionaryObjectChanged\r");
      })
      .Do("add again", [] { Dict().DictPopupAction("EXPL_GEN_REQUEST"); })
      .AnswerStartingWith(vbNo, "Add to Dictionary OLE Server requested for Table/View 'RESERVATION'.")
      .Answer(vbOK, "The Table/View 'RESERVATION' is already included in the Dictionary OLE Server.")
      // Removed again from the OLE server only.
      .ClickNode(Dict().tree_dictdll, "OLETables#RESERVATION")
      .Do("remove", [] { Dict().DictPopupAction("REM_GEN"); })
      .Answer(vbYes, "Remove the Table RESERVATION from the Dictionary OLE Server ?")
      .Check([&] {
        EXPECT_FALSE(Dict().tree_dictdll.Exists("OLETables#RESERVATION"));
        EXPECT_EQ(Query("SELECT table_name FROM qvd_libdef_relations WHERE table_name = 'RESERVATION'"),
                  Rows{"RESERVATION"});
      });
  Start(user);
}


// The generation request of the Dictionary OLE Server. The generator is a
// stand-in program at WOLKexeDirectory\TELMIR.EXE that keeps what reached
// its standard input and its argument text; the test then writes the log
// the generator would write.
class DictGenerationTest : public DictManagerTest {
 protected:
  DictGenerationTest() : runtime_env_("XDG_RUNTIME_DIR", runtime_.path().string()) {}
  void SetUp() override {
    DictManagerTest::SetUp();
    if (HasFatalFailure()) return;
    project_files::ResetPrjProgress();
    project_files::ResetCurrentProject();
    platform::shell::ClearLaunchRecord();
    const fs::path program = root / "BIN" / "telmir";
    fs::create_directories(program.parent_path());
    std::ofstream(program) << "#!/bin/sh\ncat > '" << (capture_.path() / "stdin").string() << "'\nprintf '%s' "
                           << "\"$PRAVIK_COMMAND_LINE\" > '" << (capture_.path() / "args").string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
  }
  void TearDown() override {
    for (const auto& e : platform::shell::LaunchRecord())
      if (e.started) platform::shell::WaitForExit(e.pid, std::chrono::seconds(60));
    project_files::ResetPrjProgress();
    project_files::ResetCurrentProject();
    design::gVsDbPassword.clear();
    DictManagerTest::TearDown();
  }
  static std::string Read(const fs::path& p) { return platform::ReadFileBytes(p).value_or(""); }
  static std::string Dataset() { return platform::ToUpperAscii(design::gVsDataset); }
  static std::string ProjectWin() { return *appservices::GetDatasetKey(Dataset(), "ProjectDirectory="); }
  static fs::path ProjectDir() { return platform::FromWindowsPath(ProjectWin()); }
  static fs::path RequestFile() { return ProjectDir() / "ORDERSC.GEN"; }
  static Rows Jobs() {
    Rows out;
    auto& list = project_files::prj_progress().included_dm;
    for (int i = 0; i < list.ListCount(); ++i) out.push_back(list.List(i));
    return out;
  }
  // The project ORDERS open, with a class file naming CUSTOMER and the
  // local workspace of CUSTMAS (or none), and the Dictionary Manager shown.
  std::function<void()> OpenOrders(bool with_tables) {
    return [with_tables] {
      fs::create_directories(ProjectDir());
      std::ofstream cls(ProjectDir() / (Dataset() + "Y.CLS"), std::ios::binary);
      cls << "'_ZDECLARATIONS_TABLES.._\r\n";
      if (with_tables) cls << "'CUSTOMER|Customers|\r\n'TLOC_CUSTMAS|x|\r\n";
      cls << "'_..ZDECLARATIONS_TABLES_\r\n";
      cls.close();
      appservices::gVsProject = "ORDERS";
      design::gVsProjectType = "ClientAndServer";
      project_files::CurrVBversion = "VB5";
      Dict().Show();
    };
  }
  forms::ScriptedUser& StartGen(forms::ScriptedUser& user) {
    return user.Menu(frame->M("dictionary_menu")).Menu(frame->M("dict_ole_submenu")).Menu(frame->M("dictsgen_m"));
  }

  platform::testing::TempDir runtime_, capture_;
  platform::testing::ScopedEnv runtime_env_;
};

// The request holds the included tables in the order they were added (not
// the tree's sorted order), a local workspace as TLOC_ + its module, the
// base language as stored, the options of the Dictionary OLE Server; the
// generator gets the password on its standard input only. Show Status then
// takes the outcome of the log into the tree and the state file.
TEST_F(DictGenerationTest, StartGenerationWritesTheRequestAndShowStatusTakesTheOutcome) {
  const std::string password = "a pw, with blanks";
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open ORDERS", OpenOrders(true))
      .Do("the base language", [&] {
        Query("UPDATE qvd_system_lang SET base_language = 'DEU' WHERE system_key = 'SYSTEM         '");
        design::gVsDbPassword = password;
      })
      .Do("an earlier request and log", [&] {
        std::ofstream(RequestFile(), std::ios::binary) << "#|#MODULE=EARLIER\r\n";
        std::ofstream(ProjectDir() / "ORDERSC.LOG", std::ios::binary) << "Code Generation ok.\r\n";
      })
      .ClickNode(Dict().tree_relships, "#RESERVATION#")
      .Do("add RESERVATION", [] { Dict().DictPopupAction("EXPL_GEN_REQUEST"); })
      .AnswerStartingWith(vbNo, "Add to Dictionary OLE Server requested for Table/View 'RESERVATION'.")
      .Check([&] {
        EXPECT_TRUE(Dict().opt_sourcecode.Value());
        EXPECT_FALSE(Dict().com_gen_status.Enabled());
      })
      .Click(Dict().opt_templates);
  StartGen(user)
      .Answer(vbYes, "Create Dictionary OLE Server for the current Dataset ?")
      .Check([&] {
        const std::string sep = "\r\n#|#";
        EXPECT_EQ(Read(RequestFile()),
                  "#|#MODULE=DICTIONARY_OBJECT\r\n#|#MODULE=CUSTOMER\r\n#|#MODULE=TLOC_CUSTMAS\r\n"
                  "#|#MODULE=RESERVATION\r\n#|#DATASET=" +
                      Dataset() + sep + "DATASOURCE=" + design::gVsDataSource + sep + "DATABASE=" + sep +
                      "USERNAME=" + design::gVsDbUser + sep + "USERLANGUAGE=DEU" + sep + "GENMODE=NEW" + sep +
                      "TEMPLATEDIRECTORY=" + project_files::Directories().project_template + "\\COMMON" + sep +
                      "SERVERSRC=" + ProjectWin() + sep + "SERVERENV=" + sep + "TEMPLATEVERSION=VB5" + sep +
                      "TGRPSUFFIX=" + sep + "PGRPSUFFIX=" + sep + "PROJECTTYPE=ClientAndServer\r\n");
        EXPECT_EQ(project_files::Directories().project, ProjectWin());
        EXPECT_FALSE(fs::exists(ProjectDir() / "ORDERSC.LOG"));
        EXPECT_EQ(Jobs(), Rows{"Dictionary OLE Server"});
        EXPECT_TRUE(project_files::prj_progress().timer_check.Enabled());
        ASSERT_EQ(platform::shell::LaunchRecord().size(), 1u);
        const auto launch = platform::shell::LaunchRecord()[0];
        EXPECT_TRUE(launch.started);
        EXPECT_EQ(launch.executable, root / "BIN" / "telmir");
        EXPECT_EQ(launch.arguments, Rows{"ORDERS,," + ProjectWin()});
        EXPECT_TRUE(launch.standard_input);
        EXPECT_EQ(Read(RequestFile()).find(password), std::string::npos);
        // The window after the start.
        EXPECT_EQ(Dict().tab_dict_tviews.SelectedIndex(), 2);
        EXPECT_TRUE(Dict().opt_sourcecode.Value());
        EXPECT_TRUE(Dict().com_gen_status.Enabled());
        EXPECT_EQ(Dict().OleServerState(), "TABLE_GENERATING");
        EXPECT_EQ(Dict().StatusText(),
                  "The Dictionary OLE Server is currently code generated. Check status with 'Show Status'.");
        EXPECT_EQ(design::StatusBarInfo(), "");
      })
      .Do("the generator ends", [&] {
        for (const auto& e : platform::shell::LaunchRecord()) platform::shell::WaitForExit(e.pid, std::chrono::seconds(60));
        EXPECT_EQ(Read(capture_.path() / "stdin"), password + "\r\n");
        EXPECT_EQ(Read(capture_.path() / "args"), "ORDERS,," + ProjectWin());
        std::ofstream(ProjectDir() / "ORDERSC.LOG", std::ios::binary) << "Code Generation ok.\r\n";
        // The class file the generator writes names one more table.
        std::ofstream(ProjectDir() / (Dataset() + "Y.CLS"), std::ios::binary)
            << "'_ZDECLARATIONS_TABLES.._\r\n'CUSTOMER|c|\r\n'RESERVATION|r|\r\n'SITE|s|\r\n"
               "'_..ZDECLARATIONS_TABLES_\r\n";
        Dict().tree_dictdll.Item("OLETables#").SetExpanded(true);
      })
      .Do("Show Status", [] { Dict().DictPopupAction("STATUS_GEN"); })
      .AnswerStartingWith(vbOK, "You have now code generated the Dictionary OLE Server object.")
      .Answer(vbOK, "Code Generation finished successfully.")
      .Click(project_files::prj_progress().com_close)
      .Check([&] {
        EXPECT_TRUE(Jobs().empty());
        EXPECT_EQ(Dict().OleServerState(), "TABLE");
        EXPECT_FALSE(Dict().com_gen_status.Enabled());
        EXPECT_EQ(Read(ProjectDir() / (Dataset() + "Y.GEN")), "DictionaryObjectGenerated\r\n");
        // Read anew from the class file just written.
        EXPECT_EQ(Children(Dict().tree_dictdll, "OLETables#"),
                  (Rows{"OLETables#CUSTOMER", "OLETables#RESERVATION", "OLETables#SITE"}));
      });
  Start(user);
}

// The refusals: a running generator, No at the question (the earlier
// request is gone all the same), no table in the tree, a generator that
// cannot be started (the request is deleted, the job stays to be reported).
TEST_F(DictGenerationTest, RequestsThatStopLeaveNoRequestBehind) {
  std::optional<platform::shell::WindowLock> running;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open ORDERS", OpenOrders(false))
      .Do("an earlier request", [&] { std::ofstream(RequestFile(), std::ios::binary) << "#|#MODULE=EARLIER\r\n"; })
      .Do("the generator runs",
          [&] { running = platform::shell::WindowLock::Acquire(platform::shell::kGeneratorWindowTitle); })
      .Do("Start Generation", [] { Dict().DictPopupAction("START_GEN"); })
      .Answer(vbOK, "Generator already activated.")
      .Check([&] { EXPECT_EQ(Read(RequestFile()), "#|#MODULE=EARLIER\r\n"); })
      .Do("the generator ends", [&] { running.reset(); })
      .Do("Start Generation", [] { Dict().DictPopupAction("START_GEN"); })
      .Answer(vbNo, "Create Dictionary OLE Server for the current Dataset ?")
      .Check([&] { EXPECT_FALSE(fs::exists(RequestFile())); })
      .Do("Start Generation", [] { Dict().DictPopupAction("START_GEN"); })
      .Answer(vbYes, "Create Dictionary OLE Server for the current Dataset ?")
      .Answer(vbOK, "No Tables included in the Dictionary OLE Server.")
      .Check([&] {
        EXPECT_FALSE(fs::exists(RequestFile()));
        EXPECT_TRUE(Jobs().empty());
        EXPECT_EQ(Dict().OleServerState(), "TABLE");
      })
      .ClickNode(Dict().tree_relships, "#RESERVATION#")
      .Do("add RESERVATION", [] { Dict().DictPopupAction("EXPL_GEN_REQUEST"); })
      .AnswerStartingWith(vbNo, "Add to Dictionary OLE Server requested for Table/View 'RESERVATION'.")
      .Do("no generator", [&] { fs::remove(root / "BIN" / "telmir"); })
      .Click(Dict().com_generate)
      .Answer(vbYes, "Create Dictionary OLE Server for the current Dataset ?")
      .AnswerStartingWith(vbOK, "Error 53, ")
      .Check([&] {
        EXPECT_FALSE(fs::exists(RequestFile()));
        EXPECT_EQ(Jobs(), Rows{"Dictionary OLE Server"});
        EXPECT_EQ(Dict().OleServerState(), "TABLE_ALTERED");
        EXPECT_FALSE(Dict().com_gen_status.Enabled());
        EXPECT_TRUE(platform::shell::LaunchRecord().empty() || !platform::shell::LaunchRecord()[0].started);
      });
  Start(user);
}


// The Dictionary OLE Server's Visual Basic project, with the Visual Basic
// stand-in in the place of VB5.EXE and VB32.EXE: the questions about the
// server's state, the program started with the project (and the library),
// the window of a Visual Basic that has the project open, the edits that
// keep a rebuilt library compatible and the state file a make deletes.
class DictVisualBasicTest : public DictGenerationTest {
 protected:
  DictVisualBasicTest()
      : vb5_env_(platform::shell::ProgramOverrideVariable("VB5.EXE"), PRAVIK_VB_STANDIN),
        vb32_env_(platform::shell::ProgramOverrideVariable("VB32.EXE"), PRAVIK_VB_STANDIN) {}
  void SetUp() override {
    DictGenerationTest::SetUp();
    if (HasFatalFailure()) return;
    platform::shell::ClearActivationRecord();
  }
  void TearDown() override {
    appservices::gVsVb5ExeDir.clear();
    appservices::gVsVb432ExeDir.clear();
    DictGenerationTest::TearDown();
  }
  static fs::path VbpFile() { return ProjectDir() / (Dataset() + "Y.VBP"); }
  static std::string VbpWin() { return ProjectWin() + "\\" + Dataset() + "Y.VBP"; }
  // Known before the builder starts (the script's texts are built first).
  static std::string DllWin() {
    return appservices::GetDatasetKey("KIVROD", "ProjectExeDirectory=").value_or("?") + "\\KIVRODY.DLL";
  }
  static fs::path DllFile() { return platform::FromWindowsPath(DllWin()); }
  static fs::path StateFile() { return ProjectDir() / (Dataset() + "Y.GEN"); }
  // The project ORDERS of `version` with the server's project file.
  std::function<void()> OpenProject(const std::string& version, const std::string& vbp) {
    return [this, version, vbp] {
      OpenOrders(true)();
      project_files::CurrVBversion = version;
      appservices::gVsVb5ExeDir = "C:\\Program Files\\VB5";
      appservices::gVsVb432ExeDir = "C:\\VB";
      std::ofstream(VbpFile(), std::ios::binary) << vbp;
      fs::create_directories(DllFile().parent_path());
    };
  }
  // The starts of this test, each waited for: its arguments and exit code.
  static std::vector<std::pair<Rows, int>> Starts() {
    std::vector<std::pair<Rows, int>> out;
    for (const auto& e : platform::shell::LaunchRecord()) {
      const auto exit = e.started ? platform::shell::WaitForExit(e.pid, std::chrono::seconds(60)) : std::nullopt;
      out.emplace_back(e.arguments, exit ? exit->code : -1);
    }
    return out;
  }
  static void SetState(const std::string& image, const std::string& file) {
    Dict().tree_dictdll.Item("OLETables#").Image = image;
    if (file.empty())
      fs::remove(StateFile());
    else
      std::ofstream(StateFile(), std::ios::binary) << file << "\r\n";
  }
  static constexpr const char* kVbp = "Type=OleDll\r\nClass=KIVRODY; KIVRODY.CLS\r\nDescription=\"Dictionary\"\r\n";

  platform::testing::ScopedEnv vb5_env_, vb32_env_;
};

TEST_F(DictVisualBasicTest, OpenVisualBasicAsksAboutTheStateAndStartsItOnTheProject) {
  const std::string altered =
      "It is indicated that the Dictionary OLE Server needs to be code generated. Do you still want to open Visual "
      "Basic ?";
  std::optional<platform::shell::WindowLock> vb_window;
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open ORDERS", OpenProject("VB5", kVbp))
      // Unchanged since the last generation: no question.
      .ChooseTab(Dict().tab_dict_tviews, 2)
      .DblClickNode(Dict().tree_dictdll, "OLE Server#OpenVB")
      .Check([&] {
        const auto starts = Starts();
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].first, Rows{VbpWin()});
        EXPECT_EQ(starts[0].second, 0) << "the stand-in did not find the project";
        EXPECT_EQ(platform::shell::LaunchRecord()[0].program, "C:\\Program Files\\VB5\\VB5.EXE");
        platform::shell::ClearLaunchRecord();
      })
      // Changed, and the state file says so too: the question comes twice;
      // a No to the second ends it.
      .Do("changed", [] { SetState("TABLE_ALTERED", "DictionaryObjectChanged"); })
      .Do("Open VB", [] { Dict().DictPopupAction("OPEN_VB"); })
      .Answer(vbYes, altered)
      .Answer(vbNo, altered)
      .Check([] { EXPECT_TRUE(platform::shell::LaunchRecord().empty()); })
      // An unconfirmed generation: after Yes the state file sets the image.
      .Do("generating", [] { SetState("TABLE_GENERATING", "DictionaryObjectGenerated"); })
      .Do("Open VB", [] { Dict().DictPopupAction("OPEN_VB"); })
      .Answer(vbYes,
              "You have unconfirmed code generation of the Dictionary OLE Server. Do you still want to open Visual "
              "Basic ?")
      .Check([&] {
        EXPECT_EQ(Dict().OleServerState(), "TABLE");
        EXPECT_EQ(Starts().size(), 1u);
        platform::shell::ClearLaunchRecord();
      })
      // A Visual Basic with the project open comes to the front instead.
      .Do("VB has the project", [&] {
        vb_window = platform::shell::WindowLock::Acquire(Dataset() + "Y - Microsoft Visual Basic [design]");
        ASSERT_TRUE(vb_window.has_value());
      })
      .Do("Open VB", [] { Dict().DictPopupAction("OPEN_VB"); })
      .Check([&] {
        EXPECT_TRUE(platform::shell::LaunchRecord().empty());
        EXPECT_EQ(platform::shell::ActivationRecord(),
                  Rows{Dataset() + "Y - Microsoft Visual Basic [design]"});
        vb_window.reset();
      })
      // No location of Visual Basic.
      .Do("no VB5 location", [] { appservices::gVsVb5ExeDir = "  "; })
      .Do("Open VB", [] { Dict().DictPopupAction("OPEN_VB"); })
      .Answer(vbOK,
              "The specified location for the VB5 EXE file is empty. Please enter a correct location in the 'Options "
              "(Environment)' screen available from the View menu.")
      // A Visual Basic that cannot be started.
      .Do("VB4 32 bits, missing", [&] {
        project_files::CurrVBversion = "VB432";
        appservices::gVsVb432ExeDir = (root / "NOVB").string();
        ::unsetenv(platform::shell::ProgramOverrideVariable("VB32.EXE").c_str());
      })
      .Do("Open VB", [] { Dict().DictPopupAction("OPEN_VB"); })
      .Answer(vbOK, "Unable to start Visual Basic, EXE file '" + (root / "NOVB").string() + "\\VB32.EXE'")
      // A version without a library project: the questions, then nothing.
      .Do("VB4", [] {
        project_files::CurrVBversion = "VB4";
        SetState("TABLE_ALTERED", "");
      })
      .Do("Open VB", [] { Dict().DictPopupAction("OPEN_VB"); })
      .Answer(vbYes, altered)
      .Check([] {
        for (const auto& e : platform::shell::LaunchRecord()) EXPECT_FALSE(e.started);
      });
  Start(user);
}

// The library's compatibility lines as each version gets them, when a
// library was made before (the first make leaves the project file alone).
TEST_F(DictVisualBasicTest, MakeDllKeepsTheLibraryCompatibleAndDeletesTheStateFile) {
  const std::string head = "Type=OleDll\r\nDescription=\"Dictionary\"\r\n";
  struct Case {
    const char* name;
    std::string version, before, after;
  };
  const std::string exe = "CompatibleEXE32=\"" + DllWin() + "\"\r\n";
  const std::vector<Case> cases = {
      {"VB4 32 bits: the library after Description", "VB432", head + "Name=\"X\"\r\n",
       head + exe + "Name=\"X\"\r\n"},
      {"VB4 32 bits: a library named already stays", "VB432", head + "CompatibleEXE32=\"C:\\OLD.DLL\"\r\n",
       head + "CompatibleEXE32=\"C:\\OLD.DLL\"\r\n"},
      {"VB5: mode and library after Description", "VB5", head + "Name=\"X\"\r\n",
       head + "CompatibleMode=\"1\"\r\n" + exe + "Name=\"X\"\r\n"},
      {"VB5: the mode replaced, the library after it", "VB5", "CompatibleMode=\"0\"\r\n" + head,
       "CompatibleMode=\"1\"\r\n" + exe + head},
      {"VB5: a library named already stays", "VB5", "CompatibleMode=\"0\"\r\n" + head + "CompatibleEXE32=\"x\"\r\n",
       "CompatibleMode=\"0\"\r\n" + head + "CompatibleEXE32=\"x\"\r\n"},
      {"no Description: nothing inserted", "VB5", "Type=OleDll\r\n", "Type=OleDll\r\n"},
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open ORDERS", OpenProject("VB5", head))
      // Cancel at the first question.
      .Do("Make DLL", [] { Dict().DictPopupAction("MAKE_DLL"); })
      .Answer(forms::vbCancel, "Create VB OLE DLL file " + DllWin() + " ?")
      .Check([] { EXPECT_TRUE(platform::shell::LaunchRecord().empty()); })
      // The first make: the project file stays, the state file goes.
      .Do("generated", [] { SetState("TABLE", "DictionaryObjectGenerated"); })
      .ChooseTab(Dict().tab_dict_tviews, 2)
      .DblClickNode(Dict().tree_dictdll, "OLE Server#MakeDLL")
      .Answer(vbOK, "Create VB OLE DLL file " + DllWin() + " ?")
      .Check([&] {
        const auto starts = Starts();
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].first, (Rows{"/MAKEDLL", VbpWin(), DllWin()}));
        EXPECT_EQ(starts[0].second, 0);
        EXPECT_TRUE(fs::exists(DllFile())) << "the stand-in did not make the library";
        EXPECT_EQ(Read(VbpFile()), head);
        EXPECT_FALSE(fs::exists(StateFile()));
        platform::shell::ClearLaunchRecord();
      });
  for (const Case& c : cases) {
    user.Do(c.name,
            [c] {
              project_files::CurrVBversion = c.version;
              std::ofstream(VbpFile(), std::ios::binary) << c.before;
              Dict().DictPopupAction("MAKE_DLL");
            })
        .Answer(vbOK, "Create VB OLE DLL file " + DllWin() + " ?")
        .Check([c] {
          EXPECT_EQ(Read(VbpFile()), c.after) << c.name;
          // An edit puts its work file in place of the project file.
          if (c.after != c.before) {
            EXPECT_FALSE(fs::exists(ProjectDir() / (Dataset() + "Y.TMP"))) << c.name;
          }
          EXPECT_EQ(Starts().size(), 1u) << c.name;
          platform::shell::ClearLaunchRecord();
        });
  }
  // Visual Basic missing: the message, the state file kept.
  user.Do("changed, VB missing", [&] {
        project_files::CurrVBversion = "VB5";
        SetState("TABLE", "DictionaryObjectChanged");
        ::unsetenv(platform::shell::ProgramOverrideVariable("VB5.EXE").c_str());
        appservices::gVsVb5ExeDir = (root / "NOVB").string();
      })
      .Do("Make DLL", [] { Dict().DictPopupAction("MAKE_DLL"); })
      .Answer(vbOK, "Create VB OLE DLL file " + DllWin() + " ?")
      .Answer(vbYes,
              "It is indicated that the Dictionary OLE Server needs to be code generated. Do you still want to create "
              "the Dictionary DLL file ?")
      .Answer(vbOK, "Unable to start Visual Basic, EXE file '" + (root / "NOVB").string() + "\\VB5.EXE'")
      .Check([] { EXPECT_EQ(Read(StateFile()), "DictionaryObjectChanged\r\n"); });
  Start(user);
}


// The Dictionary menu's two commands start Visual Basic without the
// manager's questions about the server's state and leave the project file
// as it is, even with a library made before; the make still asks first and
// deletes the state file.
TEST_F(DictVisualBasicTest, TheMainMenuCommandsAskNothingAboutTheStateAndWriteNoCompatibility) {
  const std::string head = "Type=OleDll\r\nDescription=\"Dictionary\"\r\n";
  auto ole_item = [&](forms::ScriptedUser& u, const char* item) -> forms::ScriptedUser& {
    return u.Menu(frame->M("dictionary_menu")).Menu(frame->M("dict_ole_submenu")).Menu(frame->M(item));
  };
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("open ORDERS", OpenProject("VB5", head)).Do("changed, library made before", [] {
    mainwindow::gVsVbVersion = "VB5";
    SetState("TABLE_ALTERED", "DictionaryObjectChanged");
    std::ofstream(DllFile(), std::ios::binary) << "library";
  });
  ole_item(user, "dicvb432_m_item").Check([&] {
    const auto starts = Starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].first, Rows{VbpWin()});
    platform::shell::ClearLaunchRecord();
  });
  // Cancel at the question: nothing starts, the state file stays.
  ole_item(user, "dicmk_m_item")
      .Answer(forms::vbCancel, "Create VB OLE DLL file " + DllWin() + " ?")
      .Check([] {
        EXPECT_TRUE(platform::shell::LaunchRecord().empty());
        EXPECT_EQ(Read(StateFile()), "DictionaryObjectChanged\r\n");
      });
  ole_item(user, "dicmk_m_item").Answer(vbOK, "Create VB OLE DLL file " + DllWin() + " ?").Check([&] {
    const auto starts = Starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].first, (Rows{"/MAKEDLL", VbpWin(), DllWin()}));
    EXPECT_EQ(Read(VbpFile()), head);
    EXPECT_FALSE(fs::exists(StateFile()));
    platform::shell::ClearLaunchRecord();
  });
  Start(user);
}


forms::Form* LoadedForm(const std::string& name) {
  for (forms::Form* f : forms::Forms())
    if (f->name() == name && f->Loaded()) return f;
  return nullptr;
}

// The split bar moves the border between the relationships explorer and
// the details pane within its range; the buttons at the right edge show
// and hide the start aid and the legend with the View menu's check marks,
// and open the hints and the Guide Me chooser (also Alt+G).
TEST_F(DictManagerTest, SplitBarAndButtons) {
  struct Panes {
    forms::Twips rel_frame, rel_tree, rel_header, det_left, det_frame, det_tree, det_header_left, bar;
  };
  auto panes = [] {
    DictTviews& d = Dict();
    return Panes{d.frame_tree_relships.Width, d.tree_relships.Width, d.frame_relships.Width,
                 d.frame_tree_twdetails.Left, d.frame_tree_twdetails.Width, d.tree_twdetails.Width,
                 d.frame_twdetails.Left, d.com_split.Left};
  };
  Panes before{};
  forms::ScriptedUser user{forms::kManualClock};
  Open(user)
      .Check([&] {
        DictTviews& d = Dict();
        EXPECT_EQ(d.SplitMinLeft(), static_cast<int>(d.frame_tree_relships.Left + 500));
        EXPECT_EQ(d.SplitMaxLeft(), static_cast<int>(d.frame_tree_twdetails.Left + d.frame_tree_twdetails.Width - 500));
        before = panes();
        // The bar stands centred on the border of the two panes.
        EXPECT_EQ(d.com_split.Left, d.frame_tree_relships.Left + d.frame_tree_relships.Width - d.com_split.Width / 2);
      })
      // 300 twips to the right.
      .Do("press", [&] { Dict().com_split.MouseDown.Invoke(forms::vbLeftButton, 0, 0, 0); })
      .Do("move",
          [&] { Dict().com_split.MouseMove.Invoke(forms::vbLeftButton, 0, 300 + Dict().com_split.Width / 2, 0); })
      .Do("release", [&] { Dict().com_split.MouseUp.Invoke(forms::vbLeftButton, 0, 0, 0); })
      .Check([&] {
        const Panes after = panes();
        // Whole twips: the bar's centre moved 300, give or take the half
        // twip of its design place; every pane follows by the same amount.
        const forms::Twips d = after.rel_frame - before.rel_frame;
        EXPECT_NEAR(d, 300, 1);
        EXPECT_NEAR(after.bar - before.bar, 300, 1);
        EXPECT_EQ(after.rel_tree, before.rel_tree + d);
        EXPECT_EQ(after.rel_header, before.rel_header + d);
        EXPECT_EQ(after.det_left, before.det_left + d);
        EXPECT_EQ(after.det_header_left, before.det_header_left + d);
        EXPECT_EQ(after.det_frame, before.det_frame - d);
        EXPECT_EQ(after.det_tree, before.det_tree - d);
        before = after;
      })
      // Moves to the limits are refused; a move without the press does nothing.
      .Do("press", [&] { Dict().com_split.MouseDown.Invoke(forms::vbLeftButton, 0, 0, 0); })
      .Do("to the right limit", [&] {
        DictTviews& d = Dict();
        // x within the bar that puts its Left exactly on a limit.
        auto at = [&d](int left) { return left - d.com_split.Left + d.com_split.Width / 2; };
        d.com_split.MouseMove.Invoke(forms::vbLeftButton, 0, at(d.SplitMaxLeft()), 0);
        d.com_split.MouseMove.Invoke(forms::vbLeftButton, 0, at(d.SplitMinLeft()), 0);
      })
      .Check([&] { EXPECT_EQ(Dict().com_split.Left, before.bar); })
      .Do("just inside the right limit", [&] {
        DictTviews& d = Dict();
        const forms::Twips x = d.SplitMaxLeft() - 1 - d.com_split.Left + d.com_split.Width / 2;
        d.com_split.MouseMove.Invoke(forms::vbLeftButton, 0, x, 0);
      })
      .Check([&] { EXPECT_EQ(Dict().com_split.Left, Dict().SplitMaxLeft() - 1); })
      .Do("release", [&] {
        Dict().com_split.MouseUp.Invoke(forms::vbLeftButton, 0, 0, 0);
        before = panes();
      })
      .Do("move unpressed", [&] { Dict().com_split.MouseMove.Invoke(0, 0, 1000, 0); })
      .Check([&] {
        const Panes after = panes();
        EXPECT_EQ(after.bar, before.bar);
        EXPECT_EQ(after.rel_frame, before.rel_frame);
        EXPECT_EQ(after.det_frame, before.det_frame);
      })
      // Start Aid and Legend, on and off.
      .Click(Dict().com_aid)
      .Check([&] {
        EXPECT_TRUE(frame->M("dictaid_item").Checked);
        EXPECT_TRUE(guide::AidWindowNamed("dict_aid").Visible());
        auto* down = dynamic_cast<forms::Image*>(appservices::gVoToolbarBitmaps->Find("toolbar_img_insrec_down"));
        ASSERT_NE(down, nullptr);
        for (int row = 0; row < 2; ++row)
          EXPECT_EQ(dynamic_cast<forms::Image*>(frame->Find("toolbar_img_new_record", row))->Picture, down->Picture);
      })
      .Click(Dict().com_aid)
      .Check([&] {
        EXPECT_FALSE(frame->M("dictaid_item").Checked);
        EXPECT_FALSE(guide::AidWindowNamed("dict_aid").Visible());
      })
      .Click(Dict().com_legend)
      .Check([&] {
        EXPECT_TRUE(frame->M("dictlegend_item").Checked);
        EXPECT_TRUE(guide::AidWindowNamed("dict_legend").Visible());
      })
      .Click(Dict().com_legend)
      .Check([&] { EXPECT_FALSE(guide::AidWindowNamed("dict_legend").Visible()); })
      // Hints, modal.
      .Click(Dict().com_hint)
      .Check([] {
        forms::Form* hints = LoadedForm("dictman_hint");
        ASSERT_NE(hints, nullptr);
        EXPECT_EQ(hints->Caption, "Dictionary Manager Hints");
      })
      .Do("close the hints", mainwindow::testing::ClickOn("dictman_hint", "com_close"))
      .Check([] { EXPECT_EQ(LoadedForm("dictman_hint"), nullptr); })
      // Guide Me by Alt+G in a tree; closed without a topic.
      .ClickNode(Dict().tree_dictman, "Table#")
      .Key(71, forms::vbAltMask)
      .Check([] {
        forms::Form* chooser = LoadedForm("guide_dictman");
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->Caption, "Guide Me (Data Dictionary Manager)");
      })
      .Do("close the chooser", mainwindow::testing::ClickOn("guide_dictman", "com_close"))
      .Check([] {
        EXPECT_EQ(LoadedForm("guide_dictman"), nullptr);
        EXPECT_FALSE(guide::guide_form().Visible());
        EXPECT_TRUE(Dict().Visible());
      });
  Start(user);
}

// The window's life: its tabs' status texts, F1, the close box that only
// hides it, a narrower window, and a drop outside the trees that leaves its
// drag kind set until the mouse passes over a tree without the button.
TEST_F(DictManagerTest, TheWindowHidesOnItsCloseBoxAndADropOutsideTheTreesKeepsItsDragKind) {
  // Where a shown node lies in its tree.
  struct Point {
    forms::Twips x, y;
  };
  auto at = [](forms::TreeView& tree, const std::string& key) {
    const forms::Node& node = tree.Item(key);
    const std::vector<forms::Node*> shown = tree.VisibleNodes();
    const auto row = std::find(shown.begin(), shown.end(), &node);
    if (row == shown.end()) throw forms::ScriptFailure(key + " is not shown");
    int depth = 0;
    for (const forms::Node* p = node.Parent(); p != nullptr; p = p->Parent()) ++depth;
    return Point{depth * tree.Indentation + 30,
                 static_cast<forms::Twips>(row - shown.begin()) * tree.RowHeight + tree.RowHeight / 2};
  };
  const std::string hint =
      "Drag a Table/View from the Dictionary Manager to the Relationships Explorer to create a new table "
      "relationship.";
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("class file and show", [&] {
        WriteClassFile("'_ZDECLARATIONS_TABLES.._\r\n'CUSTOMER|Customers|\r\n'_..ZDECLARATIONS_TABLES_\r\n");
        appservices::gVsProject = "ORDERS";
        Dict().Show();
      })
      .Check([&] {
        EXPECT_EQ(Dict().Refreshes(), 1);
        EXPECT_TRUE(Dict().FormLoaded());
      })
      .ChooseTab(Dict().tab_dict_tviews, 2)
      .Check([&] {
        EXPECT_EQ(Dict().StatusText(),
                  "Drag a Table/View from the Relationships Explorer and drop it in the Dictionary OLE Server.");
        EXPECT_FALSE(Dict().tree_dictman.Visible());
        EXPECT_TRUE(Dict().tree_dictdll.Visible());
        EXPECT_TRUE(Dict().com_generate.Visible());
      })
      .ChooseTab(Dict().tab_dict_tviews, 1)
      .Check([&] {
        EXPECT_EQ(Dict().StatusText(), hint);
        EXPECT_TRUE(Dict().tree_dictman.Visible());
        EXPECT_FALSE(Dict().tree_dictdll.Visible());
      })
      // F1 in a tree: the help file's search (the topic has no number).
      .ClickNode(Dict().tree_dictman, "Table#")
      .Key(forms::vbKeyF1)
      .Check([&] {
        const auto help = forms::GetJournal().Texts(forms::JournalKind::Help);
        ASSERT_FALSE(help.empty());
        EXPECT_NE(help.back().find("WOLKHELP.HLP"), std::string::npos) << help.back();
      })
      // The close box hides the window; the next activation shows it
      // without a second refresh.
      .CloseBox(Dict())
      .Check([&] {
        EXPECT_FALSE(Dict().Visible());
        EXPECT_TRUE(Dict().FormLoaded());
        EXPECT_EQ(Dict().StatusText(), "");
      })
      .Do("activate", [] { Dict().Activate.Invoke(); })
      .Check([&] {
        EXPECT_TRUE(Dict().Visible());
        EXPECT_EQ(Dict().Refreshes(), 1);
      });
  // 2000 twips narrower: the middle and the right pane shrink by the same
  // whole number of twips, the left one keeps its width; the right pane
  // stops short of the window's edge by the trash can's width.
  forms::Twips left_w = 0, middle_w = 0, right_w = 0, rest = 0;
  user.Do("narrow the window",
          [&] {
            DictTviews& d = Dict();
            left_w = d.frame_dictman.Width;
            middle_w = d.frame_tree_relships.Width;
            right_w = d.frame_tree_twdetails.Width;
            rest = d.tab_dict_tviews.Width + d.com_split.Width + d.pan_trash.Width;
            d.Move(d.Left, d.Top, d.Width - 2000, d.Height);
          })
      .Check([&] {
        DictTviews& d = Dict();
        const long e = std::lround(d.ScaleWidth() - rest - middle_w - right_w) / 2;
        EXPECT_LT(e, -900);
        EXPECT_EQ(d.frame_dictman.Width, left_w);
        EXPECT_EQ(d.frame_tree_relships.Width, middle_w + e);
        EXPECT_EQ(d.frame_relships.Width, d.frame_tree_relships.Width);
        EXPECT_EQ(d.frame_tree_twdetails.Left, d.frame_tree_relships.Left + d.frame_tree_relships.Width);
        EXPECT_EQ(d.frame_tree_twdetails.Width,
                  std::min(right_w + e, d.ScaleWidth() - d.pan_trash.Width - d.frame_tree_twdetails.Left));
        EXPECT_EQ(d.pan_trash.Left, d.frame_tree_twdetails.Left + d.frame_tree_twdetails.Width);
      });
  // A table dropped on the tab strip leaves its drag kind set.
  user.Do("open Tables", [] { Dict().tree_dictman.Item("Table#").SetExpanded(true); })
      .Do("drag CUSTOMER to the tab strip", [&] {
        const Point p = at(Dict().tree_dictman, "Table#CUSTOMER");
        if (!forms::internal::PressForDrag(Dict().tree_dictman, p.x, p.y)) throw forms::ScriptFailure("no drag began");
        forms::internal::DropOn(Dict().tree_dictman, Dict().tab_dict_tviews, 100, 100);
      })
      .Check([&] {
        EXPECT_TRUE(Dict().mVbDictObjectDrag);
        EXPECT_EQ(forms::DragSource(), nullptr);
      })
      // No drag from the explorer while it is set ...
      .Do("press on a table of the explorer", [&] {
        const Point p = at(Dict().tree_relships, "#CUSTOMER#");
        Dict().tree_relships.MouseMove.Invoke(forms::vbLeftButton, 0, p.x, p.y);
      })
      .Check([&] {
        EXPECT_FALSE(Dict().mVbRelTableDrag);
        EXPECT_EQ(forms::DragSource(), nullptr);
      })
      // ... but one from the OLE server tree at once, beside it.
      .ChooseTab(Dict().tab_dict_tviews, 2)
      .Do("open the OLE tables", [] { Dict().tree_dictdll.Item("OLETables#").SetExpanded(true); })
      .Do("drag an OLE table", [&] {
        const Point p = at(Dict().tree_dictdll, "OLETables#CUSTOMER");
        if (!forms::internal::PressForDrag(Dict().tree_dictdll, p.x, p.y)) throw forms::ScriptFailure("no drag began");
      })
      .Check([&] {
        EXPECT_TRUE(Dict().mVbOleTableDrag);
        EXPECT_TRUE(Dict().mVbDictObjectDrag);
        EXPECT_TRUE(Dict().com_trash.Enabled());
      })
      .Do("drop on the details tree", [&] { forms::internal::DropOn(Dict().tree_dictdll, Dict().tree_twdetails, 10, 10); })
      .Check([&] {
        EXPECT_FALSE(Dict().mVbOleTableDrag);
        EXPECT_FALSE(Dict().mVbDictObjectDrag);
        EXPECT_FALSE(Dict().com_trash.Enabled());
        EXPECT_EQ(Dict().StatusText(), "");
      })
      // Left on the tab strip again, then a move without the button over a
      // tree clears it and the explorer drags again.
      .ChooseTab(Dict().tab_dict_tviews, 1)
      .Do("drag CUSTOMER to the split bar", [&] {
        const Point p = at(Dict().tree_dictman, "Table#CUSTOMER");
        if (!forms::internal::PressForDrag(Dict().tree_dictman, p.x, p.y)) throw forms::ScriptFailure("no drag began");
        forms::internal::DropOn(Dict().tree_dictman, Dict().com_split, 10, 10);
      })
      .Check([&] { EXPECT_TRUE(Dict().mVbDictObjectDrag); })
      .MouseMove(Dict().tree_twdetails, 0, 10, 10)
      .Check([&] { EXPECT_FALSE(Dict().mVbDictObjectDrag); })
      .Do("drag from the explorer", [&] {
        const Point p = at(Dict().tree_relships, "#CUSTOMER#");
        if (!forms::internal::PressForDrag(Dict().tree_relships, p.x, p.y)) throw forms::ScriptFailure("no drag began");
      })
      .Check([&] { EXPECT_TRUE(Dict().mVbRelTableDrag); })
      .Do("drop on the explorer", [&] { forms::internal::DropOn(Dict().tree_relships, Dict().tree_twdetails, 10, 10); })
      // The refresh empties the details pane.
      .ClickNode(Dict().tree_dictman, "Table#CUSTOMER")
      .Check([&] { EXPECT_NE(Dict().frame_twdetails.Caption, " Table/View Details"); })
      .Click(Dict().com_refresh)
      .Check([&] {
        EXPECT_EQ(Dict().frame_twdetails.Caption, " Table/View Details");
        EXPECT_EQ(Dict().tree_twdetails.Count(), 0);
        EXPECT_EQ(Dict().Refreshes(), 2);
        EXPECT_EQ(Dict().StatusText(), "");
      });
  Start(user);
}

// The local workspace wizard offers the workspaces of the open project's
// modules that the server does not include (a module whose name begins the
// name of an included one counts as included), over more than one page of
// the design database; OK adds the chosen one, a workspace gone meanwhile
// is refused, and with nothing to offer the wizard closes itself.
TEST_F(DictManagerTest, LocalWorkspaceWizardAddsAWorkspaceOfTheProject) {
  auto choose_in_wizard = [](int index) {
    return [index] {
      for (forms::Form* f : forms::Forms())
        if (auto* w = dynamic_cast<AddtlocWizard*>(f)) w->tloc_table.UserChoose(index);
    };
  };
  auto offered = [] {
    Rows r;
    for (forms::Form* f : forms::Forms())
      if (auto* w = dynamic_cast<AddtlocWizard*>(f); w != nullptr && w->Loaded())
        for (int i = 0; i < w->tloc_table.ListCount(); ++i) r.push_back(w->tloc_table.List(i));
    return r;
  };
  const std::string none =
      "No Local Workspace is found in the Design Database that not already is included in the Dictionary OLE Server.";
  forms::ScriptedUser user{forms::kManualClock};
  StartSteps(user);
  user.Do("workspaces of the design database", [&] {
        std::vector<std::string> names = {"CUST", "CUSTMAS", "GHOST"};
        for (int i = 1; i <= 50; ++i) names.push_back((i < 10 ? "W0" : "W") + std::to_string(i));
        for (const std::string& n : names)
          Query("INSERT INTO qvd_libdef_relations (table_name, table_type, comment_text) VALUES ('TLOC_" + n +
                "', 'L', 'Workspace')");
      })
      .Menu(frame->M("prjnw_m_item"))
      .Do("name", mainwindow::testing::ClickOn("new_project", "project_name"))
      .Type("DEMO")
      .Do("description", mainwindow::testing::ClickOn("new_project", "proj_description"))
      .Type("Demo")
      .Do("title", mainwindow::testing::ClickOn("new_project", "proj_title"))
      .Type("Demo")
      .Do("version", mainwindow::testing::ClickOn("new_project", "opt_vb432"))
      .Do("type", mainwindow::testing::ClickOn("new_project", "opt_clientserver"))
      .Do("Save", mainwindow::testing::ClickOn("new_project", "com_ok"))
      .Do("the project's modules; CUSTMAS's workspace in the server", [&] {
        const fs::path vbp = root / "KIVROD" / "PROJ" / "DEMOM.VBP";
        std::ofstream(vbp, std::ios::binary | std::ios::app)
            << "Form=..\\SRC\\CUSTMASB.FRM\r\nForm=..\\SRC\\CUSTB.FRM\r\nForm=..\\SRC\\W50B.FRM\r\n"
               "Form=..\\SRC\\W07B.FRM\r\n";
        const std::string dataset = platform::ToUpperAscii(design::gVsDataset);
        const fs::path project = platform::FromWindowsPath(*appservices::GetDatasetKey(dataset, "ProjectDirectory="));
        std::ofstream(project / (dataset + "Y.CLS"), std::ios::binary)
            << "'_ZDECLARATIONS_TABLES.._\r\n'TLOC_CUSTMAS|x|\r\n'_..ZDECLARATIONS_TABLES_\r\n";
      })
      .Do("Refresh", mainwindow::testing::ClickOn("design_tviews", "com_refresh"))
      .Do("show the Dictionary Manager", [] {
        Dict().Show();
        forms::Node& included = Dict().tree_dictdll.Item("OLETables#");
        included.SetExpanded(false);
        included.SetExpanded(true);
      })
      .Check([] {
        EXPECT_EQ(Dict().tree_dictdll.Item("OLETables#TLOC_CUSTMAS").Text, "Wksp, module CUSTMAS");
        EXPECT_EQ(Dict().OleServerState(), "TABLE");
      })
      // From the tree's node: W07 and W50, the first chosen.
      .ChooseTab(Dict().tab_dict_tviews, 2)
      .DblClickNode(Dict().tree_dictdll, "OLE Server#Add")
      .Check([&] {
        EXPECT_EQ(offered(), (Rows{"W07", "W50"}));
        forms::Form* w = LoadedForm("addtloc_wizard");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Caption, "Add Local Workspace to Dictionary OLE Server");
        EXPECT_EQ(dynamic_cast<AddtlocWizard*>(w)->tloc_table.Text(), "W07");
      })
      .Do("Hint", mainwindow::testing::ClickOn("addtloc_wizard", "com_hint"))
      .Answer(vbOK, "Only Local Workspaces not already included in the Dictionary OLE Server are shown.")
      .Do("choose W50", choose_in_wizard(1))
      .Do("OK", mainwindow::testing::ClickOn("addtloc_wizard", "com_ok"))
      .Check([&] {
        EXPECT_EQ(LoadedForm("addtloc_wizard"), nullptr);
        const forms::Node& n = Dict().tree_dictdll.Item("OLETables#W50");
        EXPECT_EQ(n.Text, "Wksp, module W50");
        EXPECT_EQ(n.Image, "LOCALWKSP");
        EXPECT_EQ(n.Tag, "W50");
        EXPECT_EQ(Dict().OleServerState(), "TABLE_ALTERED");
        EXPECT_EQ(Dict().DictGenState(), "DictionaryObjectChanged");
        EXPECT_EQ(Dict().OleServerModules(), (Rows{"TLOC_CUSTMAS", "TLOC_W50"}));
      })
      // Again from the Dictionary menu: only W07; it goes before OK.
      .Menu(frame->M("dictionary_menu"))
      .Menu(frame->M("dict_ole_submenu"))
      .Menu(frame->M("dict_addtloc_m"))
      .Check([&] { EXPECT_EQ(offered(), Rows{"W07"}); })
      .Do("W07 deleted meanwhile", [&] { Query("DELETE FROM qvd_libdef_relations WHERE table_name = 'TLOC_W07'"); })
      .Do("OK", mainwindow::testing::ClickOn("addtloc_wizard", "com_ok"))
      .AnswerStartingWith(vbOK, "Error while reading chosen Local Workspace in the Design Database.\r\n")
      .Check([&] {
        EXPECT_NE(LoadedForm("addtloc_wizard"), nullptr);
        EXPECT_FALSE(Dict().tree_dictdll.Exists("OLETables#W07"));
      })
      .Do("Cancel", mainwindow::testing::ClickOn("addtloc_wizard", "com_cancel"))
      // Nothing left to offer: the wizard says so and closes.
      .Do("Add Local Workspace", [] { Dict().DictPopupAction("ADD_TAB"); })
      .Answer(vbOK, none)
      .Check([&] { EXPECT_EQ(LoadedForm("addtloc_wizard"), nullptr); });
  Start(user);
}

}  // namespace
}  // namespace dictionary_manager::testing
