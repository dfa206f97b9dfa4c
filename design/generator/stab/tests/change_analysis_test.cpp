// The selection fields of the earlier run compared with those of this run:
// the rows appended to the select-table form's and entity class's lists and
// the marks left on the fields.
#include "design/generator/stab/change_analysis.h"

#include <gtest/gtest.h>

#include "design/generator/mtab/tests/list_rows.h"

namespace generator::stab {
namespace {

using mtab::testing::ExpectRows;
using mtab::testing::Row;

class SelectChangeTest : public ::testing::Test {
 protected:
  EditListStore lists;
  reader::DesignIndexes d;
  mtab::OldInfoTables old;
  std::string version = "VB4";

  mtab::ComparisonScope Scope() { return mtab::ComparisonScope{lists, d, version, ""}; }
  // The field's row number: rows move when the index grows.
  int Field(const std::string& table, const std::string& column, const std::string& name,
                             const std::string& kind = "TBOX", const std::string& data_type = "A",
                             const std::string& check = "NONE") {
    reader::ScreenField f;
    f.table = table;
    f.column = column;
    f.control_name = name;
    f.visible = "Y";
    f.control_type = kind;
    f.data_type = data_type;
    f.check_kind = check;
    f.editable = "Y";
    f.input_length = "10";
    return d.ScreenFieldIndex.Append(f);
  }
  reader::ScreenField& F(int n) { return d.ScreenFieldIndex[n]; }
  // The earlier entry of a field as the FIELDS block gave it back.
  void OldOf(int n, const std::string& control_name) {
    const reader::ScreenField f = F(n);
    mtab::OldField e{f.table,        f.column,    control_name,      f.ext_form,
                     "I",            f.visible,   f.control_type,    f.data_type,
                     f.check_kind == "NONE" ? "" : f.check_kind, "N", f.editable, f.input_length,
                     f.format,       f.input_mask, f.named_format,   ""};
    old.OldFieldTable.Append(e);
  }
  EventRows Code(const std::string& kind) {
    KindEditLists* l = lists.Find(kind);
    return l == nullptr ? EventRows{} : l->ProcEventList;
  }
  EventRows Controls(const std::string& kind) {
    KindEditLists* l = lists.Find(kind);
    return l == nullptr ? EventRows{} : l->FormEventList;
  }
};

TEST_F(SelectChangeTest, WithoutAnEarlierRunEveryFieldIsNewAndNoRowIsAdded) {
  Field("tsel", "cust_name", "tsel_cust_name");
  Field("tse2", "cust_name", "tse2_cust_name");
  AnalyzeOldFieldsSTAB(Scope(), old);
  AnalyzeOldPropsSTAB(Scope(), old);
  for (const reader::ScreenField& f : d.ScreenFieldIndex) {
    EXPECT_EQ(f.changed, "Y");
    EXPECT_EQ(f.prop_flag, "Y");
  }
  EXPECT_TRUE(Code("SBFRM").empty());
  EXPECT_TRUE(Controls("SBFRM").empty());
  EXPECT_TRUE(Code("SDCLS").empty());
}

TEST_F(SelectChangeTest, AKeptFieldTakesItsEarlierNameAndOnlyItsBlocksAreRenewed) {
  // The earlier run knew the field under another control name and at
  // another place among the criteria: it is kept, not dropped.
  const int other_row = Field("tsel", "cust_city", "tsel_cust_city");
  const int f_row = Field("tsel", "cust_name", "tsel_cust_name");
  OldOf(f_row, "txtName");
  OldOf(other_row, "tsel_cust_city");
  AnalyzeOldFieldsSTAB(Scope(), old);
  const reader::ScreenField& f = F(f_row);
  const reader::ScreenField& other = F(other_row);
  EXPECT_EQ(f.control_name, "txtName");
  EXPECT_EQ(f.old_field_link, 1);
  EXPECT_EQ(f.changed, "N");
  EXPECT_EQ(other.changed, "N");
  EXPECT_TRUE(Controls("SBFRM").empty());
  // VB4 renews upcase, pre SELECTED/VALIDATE/HELP, post FORMAT/CHK_SYNTAX/
  // MESSAGE/VALID of each field: the select form has no FUNC, PROT_WHEN,
  // CHK_EXIST or CALC blocks.
  const EventRows code = Code("SBFRM");
  ASSERT_FALSE(code.empty());
  bool renamed = false;
  for (const EditEvent& e : code) {
    EXPECT_TRUE(e.command == "DELETE_BETWEEN" || e.command == "INSERT_BEFORE") << e;
    for (const char* absent : {"PROT_WHEN", "CHK_EXIST", "CALC", "_FUNC", "tsel_cust_name"})
      EXPECT_EQ(e.first.find(absent), std::string::npos) << e;
    renamed = renamed || e.first == "(* _Zupcase_txtName_.._ *)";
  }
  EXPECT_TRUE(renamed);
}

TEST_F(SelectChangeTest, DroppedAndRecreatedFieldsLoseTheirControls) {
  version = "VB432";
  OldOf(Field("tsel", "cust_fax", "tsel_cust_fax"), "tsel_cust_fax");
  d.ScreenFieldIndex.Clear();
  const int changed = Field("tsel", "cust_type", "tsel_cust_type", "TBOX");
  OldOf(changed, "tsel_cust_type");
  F(changed).control_type = "COMB";
  AnalyzeOldFieldsSTAB(Scope(), old);
  EXPECT_EQ(F(changed).changed, "Y");
  // Both lose their panel, control, label and frame; no block rows for the
  // re-created field.
  const EventRows controls = Controls("SBFRM");
  ASSERT_EQ(controls.size(), 8u);
  EXPECT_EQ(controls[0].param1, "Pan_tsel_cust_fax");
  EXPECT_EQ(controls[4].param1, "Pan_tsel_cust_type");
  for (const EditEvent& e : Code("SBFRM")) EXPECT_EQ(e.command, "DELETE_INCLUDE") << e;
  EXPECT_EQ(Code("SBFRM").size(), 12u);
}

TEST_F(SelectChangeTest, ChangedTypesAndChecksEmptyAndRefillTheirPostBlocks) {
  version = "VB432";
  struct Case {
    std::string old_type, new_type, old_check, new_check;
    EventRows rows;
  };
  const std::string n = "tsel_cust_no";
  auto del = [&](const std::string& block) {
    return Row("DELETE_BETWEEN", "(* _Zpost_" + n + "_" + block + "*_ *)", "(* _..Zpost_" + n + "_" + block + "%_ *)",
               n);
  };
  auto ins = [&](const std::string& block) {
    return Row("INSERT_BEFORE", "(* _..Zpost_" + n + "_" + block + "%_ *)", "(* _..Zpost_" + block + "_FIELD_ *)", n,
               "1");
  };
  const Case cases[] = {
      {"A", "N", "NONE", "NONE", {del("CHECK_DATATYPE"), ins("CHECK_DATATYPE")}},
      {"N", "A", "NONE", "NONE", {del("CHECK_DATATYPE")}},
      {"A", "A", "NONE", "LOV", {del("VALIDATION"), ins("VALIDATION")}},
      {"A", "A", "LOV", "NONE", {del("VALIDATION")}},
      {"A", "A", "NONE", "NONE", {}},
  };
  for (const Case& c : cases) {
    lists = EditListStore{};
    old = mtab::OldInfoTables{};
    d.ScreenFieldIndex.Clear();
    const int row = Field("tsel", "cust_no", n, "TBOX", c.old_type, c.old_check);
    OldOf(row, n);
    reader::ScreenField& f = F(row);
    f.data_type = c.new_type;
    f.check_kind = c.new_check;
    AnalyzeOldFieldsSTAB(Scope(), old);
    EventRows code = Code("SBFRM");
    // The renewal rows of AddNewFieldEvents follow the post-block rows.
    code.resize(std::min(code.size(), c.rows.size()));
    ExpectRows(code, c.rows, c.old_type + ">" + c.new_type + " " + c.old_check + ">" + c.new_check);
    EXPECT_TRUE(Controls("SBFRM").empty());
  }
}

TEST_F(SelectChangeTest, PropertyEditsAndOptionGroupsRewriteTheControl) {
  version = "VB432";
  OldOf(Field("tsel", "cust_name", "tsel_cust_name"), "tsel_cust_name");
  F(1).input_length = "20";
  OldOf(Field("tsel", "cust_kind", "tsel_cust_kind", "OPTB"), "tsel_cust_kind");
  AnalyzeOldFieldsSTAB(Scope(), old);
  ExpectRows(Controls("SBFRM"),
             {Row("EDIT_FIELD", "Begin", "End", "tsel_cust_name", "1"),
              Row("EDIT_OPTBUTTON", "Begin", "End", "frame_tsel_cust_kind", "2")},
             "controls");
}

TEST_F(SelectChangeTest, DroppedPropertiesOfFromAndToFields) {
  version = "VB432";
  Field("tsel", "cust_name", "tsel_cust_name");
  old.OldPropTable.Append(mtab::OldProp{"tsel", "cust_name", "customer"});
  old.OldPropTable.Append(mtab::OldProp{"tse2", "cust_no", "customer"});
  old.OldPropTable.Append(mtab::OldProp{"tsel", "cust_city", "address"});
  AnalyzeOldPropsSTAB(Scope(), old);
  EXPECT_EQ(d.ScreenFieldIndex[1].old_prop_link, 1);
  EXPECT_EQ(d.ScreenFieldIndex[1].prop_flag, "N");
  ExpectRows(Code("SDCLS"),
             {Row("DELETE_INCLUDE", "Public Property Get T_customer_cust_no(", "End Property"),
              Row("DELETE_INCLUDE", "Public Property Let T_customer_cust_no(", "End Property"),
              Row("DELETE_INCLUDE", "Public Property Get F_address_cust_city(", "End Property"),
              Row("DELETE_INCLUDE", "Public Property Let F_address_cust_city(", "End Property")},
             "entity class");
}

}  // namespace
}  // namespace generator::stab
