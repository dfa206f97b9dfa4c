// How the node keys of the Dictionary Manager's trees decode.
#include <gtest/gtest.h>

#include "design/builder/dictionary_manager/dict_tviews.h"
#include "platform/forms/runtime.h"

namespace dictionary_manager::testing {
namespace {

namespace forms = platform::forms;

class IdentityTest : public ::testing::Test {
 protected:
  void SetUp() override { forms::ResetRuntime(); }
  forms::Node& Node(const std::string& key, const std::string& text = "x") {
    return tree.Add({}, forms::tvwLast, key, text);
  }
  forms::Form form{"identity_host"};
  forms::TreeView tree{&form, "tree"};
};

TEST_F(IdentityTest, DictionaryObjectsTree) {
  struct Case {
    const char *key, *object_type, *object, *type;
  } cases[] = {
      {"Dictionary Objects", "", "", "DICTMAN_ROOT"},
      {"Table#", "Table", "", "ROOT"},
      {"ComboBox#", "ComboBox", "", "ROOT"},
      {"Table#New#", "Table", "", "NEW"},
      {"Domain#New#", "Domain", "", "NEW"},
      {"Table#CUSTOMER", "Table", "CUSTOMER", "OBJECT"},
      {"Format#DD#MM", "Format", "DD#MM", "OBJECT"},
      {"Domain#New", "Domain", "New", "OBJECT"},
      {"nothing", "", "", ""},
  };
  for (const Case& c : cases) {
    const DictManIdentity id = TreeDictManIdentity(Node(c.key));
    EXPECT_EQ(id.object_type, c.object_type) << c.key;
    EXPECT_EQ(id.object, c.object) << c.key;
    EXPECT_EQ(id.type, c.type) << c.key;
  }
}

TEST_F(IdentityTest, DetailsTree) {
  struct Case {
    const char *key, *text, *object_type, *table, *type, *identity;
  } cases[] = {
      {"Table#", "", "Table", "", "ROOT", ""},
      {"View#", "", "View", "", "ROOT", ""},
      {"Table#CUSTOMER", "", "Table", "CUSTOMER", "OBJECT", ""},
      {"Table#CUSTOMER#Properties", "", "Table", "CUSTOMER", "PROP_ROOT", ""},
      {"Table#CUSTOMER#PrimKey", "", "Table", "CUSTOMER", "PKEY_ROOT", ""},
      {"Table#CUSTOMER#ForeignKeys", "", "Table", "CUSTOMER", "CONN_ROOT", ""},
      {"Table#CUSTOMER#ForeignKeys#ORDERS", "", "Table", "CUSTOMER", "CONN", "ORDERS"},
      {"Table#CUSTOMER#Columns", "", "Table", "CUSTOMER", "COLUMN_ROOT", ""},
      {"Table#CUSTOMER#Columns#New", "", "Table", "CUSTOMER", "COLUMN_NEW", ""},
      {"Table#CUSTOMER#Columns#CUST_NO", "", "Table", "CUSTOMER", "COLUMN", "CUST_NO"},
      {"View#RES_V#Columns", "", "View", "RES_V", "COLUMN", ""},
      {"Table#CUSTOMER#FKeyDef", "Relationship from 'RESERVATION'", "Table", "CUSTOMER", "FKEY_ROOT", "RESERVATION"},
      {"Table#CUSTOMER#Other", "", "Table", "CUSTOMER", "", ""},
  };
  for (const Case& c : cases) {
    const TwDetailsIdentity id = TWDetailsIdentity(Node(c.key, c.text));
    EXPECT_EQ(id.object_type, c.object_type) << c.key;
    EXPECT_EQ(id.table, c.table) << c.key;
    EXPECT_EQ(id.type, c.type) << c.key;
    EXPECT_EQ(id.identity, c.identity) << c.key;
  }
}

TEST_F(IdentityTest, RelationshipsTreeNamesTheFirstTableOfThePath) {
  struct Case {
    const char *key, *type, *table;
  } cases[] = {
      {"#", "RSHIP_ROOT", ""},
      {"#ORDERS#", "TABLE_ROOT", "ORDERS"},
      {"#ORDERS#CUSTOMER#", "CONN_TABLE", "ORDERS"},
      {"#ORDERS#CUSTOMER#ORDERS#", "CONN_TABLE", "ORDERS"},
      {"#ORDERS", "", ""},
  };
  for (const Case& c : cases) {
    const RelShipsIdentity id = TreeRelShipsIdentity(Node(c.key));
    EXPECT_EQ(id.type, c.type) << c.key;
    EXPECT_EQ(id.table, c.table) << c.key;
  }
}

TEST(FindingLineTest, EachKindNamesItsUses) {
  struct Case {
    const char *kind, *word, *type, *line;
  } cases[] = {
      {"TABLE", "QVD_SCREEN_GENERAL", " ", "Used as basetable in module M."},
      {"COLUMN", "QVD_SCREEN_GENERAL", " ", "Used as select column in module M."},
      {"FKEY", "QVD_SCREEN_GENERAL", " ", ""},
      {"TABLE", "QVD_SCREEN_FLDPAN", " ", "Used in module M."},
      {"FKEY", "QVD_SCREEN_FIELDS", " ", "Used in screen, module M."},
      {"TABLE", "QVD_SCREEN_SUBPARAM", " ", ""},
      {"COLUMN", "QVD_SCREEN_SUBPARAM", " ", "Used in parameter, module M."},
      {"FKEY", "QVD_REPORT_SORT", " ", "Used as sortparameter, module M."},
      {"TABLE", "QVD_LIBDEF_FIELDS", "V", "Target table for check record exist in view N."},
      {"TABLE", "QVD_LIBDEF_FIELDS", "T", "Target table for check record exist in table N."},
      {"COLUMN", "QVD_LIBDEF_FIELDS", " ", "Used in view N."},
      {"TABLE", "QVD_LIBDEF_UNITYKEYS", "V", "Used as foreign key to view N."},
      {"COLUMN", "QVD_LIBDEF_UNITYKEYS", " ", "Used as foreign key to table N."},
      {"FKEY", "QVD_LIBDEF_UNITYKEYS", " ", ""},
      {"TABLE", "QVD_LIBDEF_VIEWS", " ", "Basetable in view N."},
      {"COLUMN", "QVD_LIBDEF_VIEWS", " ", ""},
      {"TABLE", "QVD_LIBDEF_VIEW_COLS", " ", "Table used in view N."},
      {"FKEY", "QVD_LIBDEF_VIEW_COLS", " ", "Used in view N."},
      {"TABLE", "QVD_LIBDEF_RELATIONS", " ", "Chained table in table N."},
      {"COLUMN", "QVD_LIBDEF_RELATIONS", " ", ""},
      {"TABLE", "QVD_SOMETHING_ELSE", " ", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindingLine(c.kind, c.word, "M", "N", c.type), c.line) << c.kind << " " << c.word;
}

}  // namespace
}  // namespace dictionary_manager::testing
