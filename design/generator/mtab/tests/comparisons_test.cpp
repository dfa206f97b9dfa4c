// The comparisons with the earlier run on small designs: each case gives the
// old-information blocks of an earlier control module (or entity class) and
// the changed design, and checks the rows appended to each kind's lists and
// the marks left in the design.
#include "design/generator/mtab/comparisons.h"

#include <gtest/gtest.h>

#include "design/generator/engine/tests/engine_fixture.h"
#include "design/generator/mtab/tests/list_rows.h"

namespace generator::mtab {
namespace {

using testing::ExpectRows;
using testing::Row;

// The lines of one old-information block.
std::vector<std::string> OldBlock(const std::string& kind, const std::vector<std::string>& entries) {
  std::vector<std::string> lines = {"'(* _ZDECLARATIONS_" + kind + ".._ *)"};
  lines.insert(lines.end(), entries.begin(), entries.end());
  lines.push_back("'(* _..ZDECLARATIONS_" + kind + "_ *)");
  return lines;
}

class ComparisonTest : public ::testing::Test {
 protected:
  EditListStore lists;
  reader::DesignIndexes d;
  OldInfoTables old;
  std::string version = "VB4";
  std::string server;

  ComparisonTest() { d.job.ModulePrefix = "cust"; }

  ComparisonScope Scope() { return ComparisonScope{lists, d, version, server}; }
  // An earlier control module made of these blocks (a FIELDS block is added
  // when none is given).
  void Earlier(std::vector<std::vector<std::string>> blocks) {
    std::vector<std::string> lines = {"Attribute VB_Name = \"custC\""};
    bool fields = false;
    for (const auto& b : blocks) {
      fields = fields || b.front().find("FIELDS") != std::string::npos;
      lines.insert(lines.end(), b.begin(), b.end());
    }
    if (!fields) {
      auto empty = OldBlock("FIELDS", {});
      lines.insert(lines.end(), empty.begin(), empty.end());
    }
    ASSERT_EQ(ReadOldInfoMTAB(lines, "C:\\PRJ\\custC.BAS", d, old), "");
  }
  reader::ScreenField& Field(const std::string& table, const std::string& column, const std::string& panel,
                             const std::string& type, const std::string& kind, const std::string& data_type,
                             const std::string& check, const std::string& length, const std::string& format = "") {
    reader::ScreenField f;
    f.table = table;
    f.column = column;
    f.ext_form = panel;
    f.field_type = type;
    f.visible = "Y";
    f.control_type = kind;
    f.data_type = data_type;
    f.check_kind = check;
    f.protected_flag = "N";
    f.editable = "Y";
    f.input_length = length;
    f.format = format;
    return d.ScreenFieldIndex[d.ScreenFieldIndex.Append(f)];
  }
  EventRows Code(const std::string& kind) {
    KindEditLists* l = lists.Find(kind);
    return l == nullptr ? EventRows{} : l->ProcEventList;
  }
  EventRows Form(const std::string& kind) {
    KindEditLists* l = lists.Find(kind);
    return l == nullptr ? EventRows{} : l->FormEventList;
  }
};

// ---------------------------------------------------------------------------
// Fields.

// The rows of one block of a field as the block table names them.
EventRows Emptied(const std::string& begin, const std::string& end) { return {Row("DELETE_BETWEEN", begin, end)}; }
EventRows Refilled(const std::string& begin, const std::string& end, const std::string& key, const std::string& name,
                   const std::string& pos) {
  return {Row("DELETE_BETWEEN", begin, end), Row("INSERT_BEFORE", end, key, name, pos)};
}
EventRows Pre(const std::string& name, const std::string& part, const std::string& pos) {
  return Refilled("(* _Zpre_" + name + "_" + part + ".._ *)", "(* _..Zpre_" + name + "_" + part + "_ *)",
                  "(* _..Zpre_" + part + "_FIELD_ *)", name, pos);
}
EventRows Post(const std::string& name, const std::string& part, const std::string& pos, bool fill) {
  const std::string begin = "(* _Zpost_" + name + "_" + part + ".._ *)";
  const std::string end = "(* _..Zpost_" + name + "_" + part + "_ *)";
  return fill ? Refilled(begin, end, "(* _..Zpost_" + part + "_FIELD_ *)", name, pos) : Emptied(begin, end);
}
EventRows Join(std::initializer_list<EventRows> parts) {
  EventRows all;
  for (const EventRows& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
EventRows Removal(const std::string& name) {
  return {Row("DELETE_INCLUDE", "Sub " + name + "_Change(", "End Sub"),
          Row("DELETE_INCLUDE", "Sub " + name + "_GotFocus(", "End Sub"),
          Row("DELETE_INCLUDE", "Sub " + name + "_LostFocus(", "End Sub")};
}
EventRows ControlRemoval(const std::string& name) {
  return {Row("DELETE_FIELD", "Begin", "End", "Pan_" + name), Row("DELETE_FIELD", "Begin", "End", name),
          Row("DELETE_FIELD", "Begin", "End", "t_" + name)};
}

// Add, drop, move and retype fields, change a kept field's rules: template
// VB4, extended forms 1 and 3 in use.
TEST_F(ComparisonTest, FieldsAddedDroppedMovedRetypedAndChanged) {
  Earlier({OldBlock("FIELDS", {
                                  "'customer|customer_id|bas__customer_id|0|K|Y|TBOX|A|NONE|N|Y|10|NONE|NONE|",
                                  "'customer|cu_name|bas__cu_name|0|I|Y|TBOX|A|IF|N|Y|20|NONE|NONE|",
                                  "'customer|cu_note|bas__cu_note|0|I|Y|TBOX|A|NONE|N|Y|20|NONE|NONE|",
                                  "'customer|cu_street|bas__cu_street|0|I|Y|TBOX|A|NONE|N|Y|25|NONE|NONE|",
                                  "'customer|cu_country|bas__cu_country|0|I|Y|TBOX|A|NONE|N|Y|3|NONE|NONE|",
                                  "'customer|cu_amount|bas__cu_amount|1|I|Y|TBOX|N|NONE|N|Y|10|\"#0.00\"|NONE|",
                              })});
  Field("customer", "customer_id", "0", "K", "TBOX", "A", "NONE", "10");
  Field("customer", "cu_name", "0", "I", "TBOX", "A", "CHK", "20");              // rule changed
  Field("customer", "cu_street", " 3", "I", "TBOX", "A", "NONE", "25");          // moved to form 3
  Field("customer", "cu_country", "0", "I", "COMB", "A", "LOV", "3");            // retyped
  Field("customer", "cu_amount", "1", "I", "TBOX", "N", "NONE", "12", "#0.00");  // longer
  Field("customer", "cu_phone", "0", "I", "TBOX", "A", "NONE", "16");            // added
  d.ExtFormFlags(1) = "Y";
  d.ExtFormFlags(3) = "Y";
  ComparisonScope s = Scope();
  AnalyzeOldFieldsMTAB(s, old);

  // Marks: earlier entry, earlier control name, insert flag.
  const std::vector<std::tuple<int, std::string, std::string>> marks = {
      {1, "bas__customer_id", "N"}, {2, "bas__cu_name", "N"},   {4, "bas__cu_street", "Y"},
      {5, "bas__cu_country", "Y"},  {6, "bas__cu_amount", "N"}, {0, "", "Y"}};
  for (int i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    const reader::ScreenField& f = d.ScreenFieldIndex[i];
    EXPECT_EQ(f.old_field_link, std::get<0>(marks[i - 1]));
    EXPECT_EQ(f.control_name, std::get<1>(marks[i - 1]));
    EXPECT_EQ(f.changed, std::get<2>(marks[i - 1]));
  }

  // The main form: the dropped field first, then the re-created ones in the
  // current order, each under its earlier name on its earlier form.
  ExpectRows(
      Form("BFRM"),
      Join({ControlRemoval("bas__cu_note"), ControlRemoval("bas__cu_street"), ControlRemoval("bas__cu_country")}),
      "BFRM form");
  // The kept key field: its VALIDATION block emptied (NONE reads back empty),
  // then its blocks refreshed, spelt out from the block table.
  const EventRows key_field = {
      Row("DELETE_BETWEEN", "(* _Zpost_bas__customer_id_VALIDATION*_ *)",
          "(* _..Zpost_bas__customer_id_VALIDATION%_ *)", "bas__customer_id"),
      Row("DELETE_BETWEEN", "(* _Zupcase_bas__customer_id_.._ *)", "(* _..Zupcase_bas__customer_id__ *)"),
      Row("INSERT_BEFORE", "(* _..Zupcase_bas__customer_id__ *)", "(* _..Zupcase_FIELD_ *)", "bas__customer_id", "1"),
      Row("DELETE_BETWEEN", "(* _Zpre_bas__customer_id_SELECTED.._ *)", "(* _..Zpre_bas__customer_id_SELECTED_ *)"),
      Row("INSERT_BEFORE", "(* _..Zpre_bas__customer_id_SELECTED_ *)", "(* _..Zpre_SELECTED_FIELD_ *)",
          "bas__customer_id", "1"),
      Row("DELETE_BETWEEN", "(* _Zpre_bas__customer_id_VALIDATE.._ *)", "(* _..Zpre_bas__customer_id_VALIDATE_ *)"),
      Row("INSERT_BEFORE", "(* _..Zpre_bas__customer_id_VALIDATE_ *)", "(* _..Zpre_VALIDATE_FIELD_ *)",
          "bas__customer_id", "1"),
      Row("DELETE_BETWEEN", "(* _Zpre_bas__customer_id_HELP.._ *)", "(* _..Zpre_bas__customer_id_HELP_ *)"),
      Row("INSERT_BEFORE", "(* _..Zpre_bas__customer_id_HELP_ *)", "(* _..Zpre_HELP_FIELD_ *)", "bas__customer_id",
          "1"),
      Row("DELETE_BETWEEN", "(* _Zpre_bas__customer_id_FUNC.._ *)", "(* _..Zpre_bas__customer_id_FUNC_ *)"),
      Row("INSERT_BEFORE", "(* _..Zpre_bas__customer_id_FUNC_ *)", "(* _..Zpre_FUNC_FIELD_ *)", "bas__customer_id",
          "1"),
      Row("DELETE_BETWEEN", "(* _Zpost_bas__customer_id_FORMAT.._ *)", "(* _..Zpost_bas__customer_id_FORMAT_ *)"),
      Row("DELETE_BETWEEN", "(* _Zpost_bas__customer_id_CHK_SYNTAX.._ *)",
          "(* _..Zpost_bas__customer_id_CHK_SYNTAX_ *)"),
      Row("DELETE_BETWEEN", "(* _Zpost_bas__customer_id_PROT_WHEN.._ *)", "(* _..Zpost_bas__customer_id_PROT_WHEN_ *)"),
      Row("DELETE_BETWEEN", "(* _Zpost_bas__customer_id_CHK_EXIST.._ *)", "(* _..Zpost_bas__customer_id_CHK_EXIST_ *)"),
      Row("DELETE_BETWEEN", "(* _Zpost_bas__customer_id_MESSAGE.._ *)", "(* _..Zpost_bas__customer_id_MESSAGE_ *)"),
      Row("DELETE_BETWEEN", "(* _Zpost_bas__customer_id_VALID.._ *)", "(* _..Zpost_bas__customer_id_VALID_ *)"),
      Row("DELETE_BETWEEN", "(* _Zpost_bas__customer_id_CALC.._ *)", "(* _..Zpost_bas__customer_id_CALC_ *)"),
      Row("INSERT_BEFORE", "(* _..Zpost_bas__customer_id_CALC_ *)", "(* _..Zpost_CALC_FIELD_ *)", "bas__customer_id",
          "1"),
  };
  // cu_name's rule went from IF to CHK: its VALIDATION block is replaced,
  // then its blocks are refreshed with CHK_EXIST and MESSAGE written anew.
  const std::string n = "bas__cu_name";
  const EventRows name_field = Join({
      {Row("DELETE_BETWEEN", "(* _Zpost_bas__cu_name_VALIDATION*_ *)", "(* _..Zpost_bas__cu_name_VALIDATION%_ *)", n),
       Row("INSERT_BEFORE", "(* _..Zpost_bas__cu_name_VALIDATION%_ *)", "(* _..Zpost_VALIDATION_FIELD_ *)", n, "2")},
      Refilled("(* _Zupcase_bas__cu_name_.._ *)", "(* _..Zupcase_bas__cu_name__ *)", "(* _..Zupcase_FIELD_ *)", n, "2"),
      Pre(n, "SELECTED", "2"),
      Pre(n, "VALIDATE", "2"),
      Pre(n, "HELP", "2"),
      Pre(n, "FUNC", "2"),
      Post(n, "FORMAT", "2", false),
      Post(n, "CHK_SYNTAX", "2", false),
      Post(n, "PROT_WHEN", "2", false),
      Post(n, "CHK_EXIST", "2", true),
      Post(n, "MESSAGE", "2", true),
      Post(n, "VALID", "2", false),
      Post(n, "CALC", "2", true),
  });
  ExpectRows(
      Code("BFRM"),
      Join({Removal("bas__cu_note"), key_field, name_field, Removal("bas__cu_street"), Removal("bas__cu_country")}),
      "BFRM code");

  // Extended form 1: the longer field's property lines are rewritten, its
  // numeric FORMAT and CHK_SYNTAX blocks written anew.
  ExpectRows(Form("1FRM"), {Row("EDIT_FIELD", "Begin", "End", "bas__cu_amount", "5")}, "1FRM form");
  const std::string a = "bas__cu_amount";
  ExpectRows(Code("1FRM"),
             Join({
                 {Row("DELETE_BETWEEN", "(* _Zpost_bas__cu_amount_VALIDATION*_ *)",
                      "(* _..Zpost_bas__cu_amount_VALIDATION%_ *)", a)},
                 Refilled("(* _Zupcase_bas__cu_amount_.._ *)", "(* _..Zupcase_bas__cu_amount__ *)",
                          "(* _..Zupcase_FIELD_ *)", a, "5"),
                 Pre(a, "SELECTED", "5"),
                 Pre(a, "VALIDATE", "5"),
                 Pre(a, "HELP", "5"),
                 Pre(a, "FUNC", "5"),
                 Post(a, "FORMAT", "5", true),
                 Post(a, "CHK_SYNTAX", "5", true),
                 Post(a, "PROT_WHEN", "5", false),
                 Post(a, "CHK_EXIST", "5", false),
                 Post(a, "MESSAGE", "5", false),
                 Post(a, "VALID", "5", false),
                 Post(a, "CALC", "5", true),
             }),
             "1FRM code");
  // The moved field is inserted on form 3 by the insert handlers: no rows.
  EXPECT_EQ(lists.Find("3FRM"), nullptr);
}

TEST_F(ComparisonTest, KeptFieldAttributeChanges) {
  // Kept fields whose attributes changed: only the attribute that changed gets
  // its post rows.
  Earlier({OldBlock("FIELDS", {
                                  "'customer|f1|c1|0|I|Y|COMB|A|LOV|N|Y|10|NONE|NONE|",
                                  "'customer|f2|c2|0|I|Y|TBOX|N|NONE|N|Y|10|NONE|NONE|",
                                  "'customer|f3|c3|0|I|Y|TBOX|A|NONE|N|Y|10|NONE|NONE|",
                                  "'customer|f4|c4|0|I|Y|TBOX|A|NONE|N|Y|10|NONE|NONE|",
                              })});
  Field("customer", "f1", "0", "I", "COMB", "A", "LOV", "12");   // only the length
  Field("customer", "f2", "0", "I", "TBOX", "A", "NONE", "10");  // N -> A
  Field("customer", "f3", "0", "I", "TBOX", "D", "NONE", "10");  // A -> D
  Field("customer", "f4", "0", "I", "TBOX", "A", "NONE", "10").protected_flag = "Y";
  ComparisonScope s = Scope();
  AnalyzeOldFieldsMTAB(s, old);

  EXPECT_EQ(Form("BFRM"), (EventRows{Row("EDIT_FIELD", "Begin", "End", "c1", "1")}));
  auto post_rows = [&](const std::string& name) {
    EventRows rows;
    for (const EditEvent& e : Code("BFRM"))
      if (e.first.find("_Zpost_" + name + "_") != std::string::npos && e.first.find("*_ *)") != std::string::npos)
        rows.push_back(e);
      else if (e.first.find("%_ *)") != std::string::npos && e.first.find("_" + name + "_") != std::string::npos)
        rows.push_back(e);
    return rows;
  };
  EXPECT_TRUE(post_rows("c1").empty());
  EXPECT_EQ(
      post_rows("c2"),
      (EventRows{Row("DELETE_BETWEEN", "(* _Zpost_c2_CHECK_DATATYPE*_ *)", "(* _..Zpost_c2_CHECK_DATATYPE%_ *)", "c2"),
                 Row("DELETE_BETWEEN", "(* _Zpost_c2_VALIDATION*_ *)", "(* _..Zpost_c2_VALIDATION%_ *)", "c2")}));
  EXPECT_EQ(
      post_rows("c3"),
      (EventRows{
          Row("DELETE_BETWEEN", "(* _Zpost_c3_CHECK_DATATYPE*_ *)", "(* _..Zpost_c3_CHECK_DATATYPE%_ *)", "c3"),
          Row("INSERT_BEFORE", "(* _..Zpost_c3_CHECK_DATATYPE%_ *)", "(* _..Zpost_CHECK_DATATYPE_FIELD_ *)", "c3", "3"),
          Row("DELETE_BETWEEN", "(* _Zpost_c3_VALIDATION*_ *)", "(* _..Zpost_c3_VALIDATION%_ *)", "c3")}));
  EXPECT_EQ(
      post_rows("c4"),
      (EventRows{Row("DELETE_BETWEEN", "(* _Zpost_c4_VALIDATION*_ *)", "(* _..Zpost_c4_VALIDATION%_ *)", "c4"),
                 Row("DELETE_BETWEEN", "(* _Zpost_c4_PROTECTED_WHEN*_ *)", "(* _..Zpost_c4_PROTECTED_WHEN%_ *)", "c4"),
                 Row("INSERT_BEFORE", "(* _..Zpost_c4_PROTECTED_WHEN%_ *)", "(* _..Zpost_PROTECTED_WHEN_FIELD_ *)",
                     "c4", "4")}));
  // f4's PROT_WHEN block is written anew among its refresh rows.
  const EventRows bfrm = Code("BFRM");
  EXPECT_NE(
      std::find(bfrm.begin(), bfrm.end(),
                Row("INSERT_BEFORE", "(* _..Zpost_c4_PROT_WHEN_ *)", "(* _..Zpost_PROT_WHEN_FIELD_ *)", "c4", "4")),
      bfrm.end());
}

TEST_F(ComparisonTest, Vb432FieldsLieOnTheMainForm) {
  version = "VB432";
  Earlier({OldBlock("FIELDS", {
                                  "'customer|cu_a|customer_cu_a|5|I|Y|TBOX|N|NONE|N|Y|10|NONE|NONE|NONE|",
                                  "'customer|cu_b|customer_cu_b|4|I|Y|TBOX|A|NONE|N|Y|10|NONE|NONE|NONE|",
                                  "'customer|cu_o|customer_cu_o|0|I|Y|OPTB|A|NONE|N|Y|1|NONE|NONE|NONE|",
                              })});
  reader::ScreenField& a = Field("customer", "cu_a", "5", "I", "TBOX", "N", "NONE", "10");
  a.protected_flag = "Y";  // not compared with VB432
  Field("customer", "cu_o", "0", "I", "OPTB", "A", "NONE", "1");
  ComparisonScope s = Scope();
  AnalyzeOldFieldsMTAB(s, old);

  // The field dropped from panel 4: main-form rows with the frame and the
  // drag and mouse procedures. The option-button field gets its row every run.
  ExpectRows(Form("BFRM"),
             Join({ControlRemoval("customer_cu_b"),
                   {Row("DELETE_FIELD", "Begin", "End", "frame_customer_cu_b"),
                    Row("EDIT_OPTBUTTON", "Begin", "End", "frame_customer_cu_o", "2")}}),
             "BFRM form");
  // A kept field: its VALIDATION block emptied, FORMAT and CHK_SYNTAX only.
  ExpectRows(Code("BFRM"),
             Join({Removal("customer_cu_b"),
                   {Row("DELETE_INCLUDE", "Sub customer_cu_b_DragDrop(", "End Sub"),
                    Row("DELETE_INCLUDE", "Sub customer_cu_b_DragOver(", "End Sub"),
                    Row("DELETE_INCLUDE", "Sub customer_cu_b_MouseDown(", "End Sub"),
                    Row("DELETE_BETWEEN", "(* _Zpost_customer_cu_a_VALIDATION*_ *)",
                        "(* _..Zpost_customer_cu_a_VALIDATION%_ *)", "customer_cu_a")},
                   Post("customer_cu_a", "FORMAT", "1", true),
                   Post("customer_cu_a", "CHK_SYNTAX", "1", true),
                   {Row("DELETE_BETWEEN", "(* _Zpost_customer_cu_o_VALIDATION*_ *)",
                        "(* _..Zpost_customer_cu_o_VALIDATION%_ *)", "customer_cu_o")},
                   Post("customer_cu_o", "FORMAT", "2", false),
                   Post("customer_cu_o", "CHK_SYNTAX", "2", false)}),
             "BFRM code");
  for (const char* kind : {"4FRM", "5FRM"}) EXPECT_EQ(lists.Find(kind), nullptr) << kind;
}

TEST_F(ComparisonTest, FieldsOfAFormNoLongerInUseGetNoRows) {
  Earlier({OldBlock("FIELDS", {"'customer|cu_x|bas__cu_x|2|I|Y|TBOX|A|NONE|N|Y|10|NONE|NONE|",
                               "'customer|cu_y|bas__cu_y|9|I|Y|TBOX|A|NONE|N|Y|10|NONE|NONE|"})});
  ComparisonScope s = Scope();
  AnalyzeOldFieldsMTAB(s, old);
  EXPECT_EQ(lists.Find("2FRM"), nullptr);  // form 2 not in use any more; panel 9 names no form
  // Still in use: its lists get the rows.
  d.ExtFormFlags(2) = "Y";
  AnalyzeOldFieldsMTAB(s, old);
  ExpectRows(Form("2FRM"), ControlRemoval("bas__cu_x"), "2FRM form");
  ExpectRows(Code("2FRM"), Removal("bas__cu_x"), "2FRM code");
}

TEST_F(ComparisonTest, SelectTableFormKeyAndUnknownKeys) {
  Field("tsel", "cu_a", "0", "I", "TBOX", "N", "IF", "10").protected_flag = "Y";
  ComparisonScope s = Scope();
  AddNewFieldEvents(s, "STABBFRM", "tsel_cu_a", 1);
  const std::string n = "tsel_cu_a";
  ExpectRows(
      Code("SBFRM"),
      Join({Refilled("(* _Zupcase_tsel_cu_a_.._ *)", "(* _..Zupcase_tsel_cu_a__ *)", "(* _..Zupcase_FIELD_ *)", n, "1"),
            Pre(n, "SELECTED", "1"), Pre(n, "VALIDATE", "1"), Pre(n, "HELP", "1"), Post(n, "FORMAT", "1", true),
            Post(n, "CHK_SYNTAX", "1", true), Post(n, "MESSAGE", "1", true), Post(n, "VALID", "1", true)}),
      "SBFRM code");
  EXPECT_EQ(Code("FBFRM").size(), 16u);  // the find form shares the list
  AddEditFieldEvents(s, "STABBFRM", "tsel_cu_a", 1);
  EXPECT_EQ(Form("SBFRM"), (EventRows{Row("EDIT_FIELD", "Begin", "End", "tsel_cu_a", "1")}));

  for (const char* key : {"MTAB9FRM", "MTABFRM", "STAB0FRM", ""}) {
    SCOPED_TRACE(key);
    AddNewFieldEvents(s, key, "x", 1);
    AddEditFieldEvents(s, key, "x", 1);
    AddDelFieldEvents(s, key, "x");
    AddPostFieldEvents(s, "VALIDATION", "DELETE", key, "x", 1);
    EXPECT_EQ(Code("SBFRM").size(), 16u);
    EXPECT_EQ(lists.Find("BFRM"), nullptr);
  }
  AddPostFieldEvents(s, "VALIDATION", "REPLACE", "MTAB0FRM", "x", 1);
  EXPECT_EQ(lists.Find("BFRM"), nullptr);
}

// The blocks that a kept field's renewal empties, by version and form: a
// block that the version or form has no code for keeps what stands in it.
TEST_F(ComparisonTest, KeptFieldBlocksEmptiedByVersionAndForm) {
  struct Case {
    const char *version, *key, *kind;
    const char *data_type, *check, *protect;
    std::vector<const char*> emptied;  // in order; * marks a block written anew
  };
  const Case cases[] = {
      {"VB4", "MTAB0FRM", "BFRM", "A", "NONE", "N",
       {"upcase*", "SELECTED*", "VALIDATE*", "HELP*", "FUNC*", "FORMAT", "CHK_SYNTAX", "PROT_WHEN", "CHK_EXIST",
        "MESSAGE", "VALID", "CALC*"}},
      {"VBS20", "MTAB2FRM", "2FRM", "N", "CHK", "Y",
       {"upcase*", "SELECTED*", "VALIDATE*", "HELP*", "FUNC*", "FORMAT*", "CHK_SYNTAX*", "PROT_WHEN*", "CHK_EXIST*",
        "MESSAGE*", "VALID", "CALC*"}},
      {"VB432", "MTAB3FRM", "BFRM", "N", "IF", "Y", {"FORMAT*", "CHK_SYNTAX*"}},
      {"VB432", "MTAB0FRM", "BFRM", "A", "CHK", "Y", {"FORMAT", "CHK_SYNTAX"}},
      {"VB432", "STABBFRM", "SBFRM", "D", "IF", "N", {"FORMAT*", "CHK_SYNTAX*"}},
      {"VB4", "STABBFRM", "SBFRM", "A", "IF", "Y",
       {"upcase*", "SELECTED*", "VALIDATE*", "HELP*", "FORMAT", "CHK_SYNTAX", "MESSAGE*", "VALID*"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.key);
    lists = EditListStore();
    d.ScreenFieldIndex.Clear();
    version = c.version;
    Field("customer", "cu_a", "0", "I", "TBOX", c.data_type, c.check, "10").protected_flag = c.protect;
    ComparisonScope s = Scope();
    AddNewFieldEvents(s, c.key, "f", 1);
    EventRows expected;
    for (std::string block : c.emptied) {
      const bool written = block.back() == '*';
      if (written) block.pop_back();
      EventRows rows;
      if (block == "upcase")
        rows = written ? Refilled("(* _Zupcase_f_.._ *)", "(* _..Zupcase_f__ *)", "(* _..Zupcase_FIELD_ *)", "f", "1")
                       : Emptied("(* _Zupcase_f_.._ *)", "(* _..Zupcase_f__ *)");
      else if (block == "SELECTED" || block == "VALIDATE" || block == "HELP" || block == "FUNC")
        rows = Pre("f", block, "1");
      else
        rows = Post("f", block, "1", written);
      expected.insert(expected.end(), rows.begin(), rows.end());
    }
    ExpectRows(Code(c.kind), expected, c.kind);
  }
  version = "VB4";
}

TEST_F(ComparisonTest, NewRunMarksEveryFieldNew) {
  Field("customer", "a", "0", "K", "TBOX", "A", "NONE", "10");
  Field("customer", "a", "0", "K", "TBOX", "A", "NONE", "10");
  ComparisonScope s = Scope();
  AnalyzeOldFieldsMTAB(s, old);
  EXPECT_EQ(d.ScreenFieldIndex[1].changed, "Y");
  EXPECT_EQ(d.ScreenFieldIndex[2].changed, "Y");
  EXPECT_EQ(lists.Find("BFRM"), nullptr);
  // Two entries with the same table and column: only the first is matched.
  Earlier({OldBlock("FIELDS", {"'customer|a|bas__a|0|K|Y|TBOX|A|NONE|N|Y|10|NONE|NONE|"})});
  d.ScreenFieldIndex[1].changed = d.ScreenFieldIndex[2].changed = "N";
  AnalyzeOldFieldsMTAB(s, old);
  EXPECT_EQ(d.ScreenFieldIndex[1].changed, "N");
  EXPECT_EQ(d.ScreenFieldIndex[2].changed, "Y");
}

// ---------------------------------------------------------------------------
// Related tables.

// The rows that empty and refill parts of a group, as the part table of the
// related-table comparison gives them.
EventRows Parts(const std::string& group, const std::string& t, const std::string& p,
                std::initializer_list<const char*> parts) {
  EventRows rows;
  for (const std::string k : parts) {
    const std::string end = "(* _..Z" + group + "_record_" + t + "_" + k + "_ *)";
    rows.push_back(Row("DELETE_BETWEEN", "(* _Z" + group + "_record_" + t + "_" + k + ".._ *)", end));
    rows.push_back(Row("INSERT_BEFORE", end, "(* _..Z" + group + "_record_RELTAB_" + k + "_ *)", t, p));
  }
  return rows;
}
EditEvent RemoveGroup(const std::string& group, const std::string& t) {
  return Row("DELETE_INCLUDE", "(* _Z" + group + "_record_" + t + "*_ *)",
             "(* _..Z" + group + "_record_" + t + "%_ *)");
}

void AddRelated(reader::DesignIndexes& d, const std::string& table, const std::string& saved) {
  d.AddRelTab(table, "");
  d.RelTabIndex[d.RelTabIndex.Count()].save_flag = saved;
}

TEST_F(ComparisonTest, RelatedTablesKeepTheirSlots) {
  // cust, city and dept kept, zone new; server NTX12.
  server = "NTX12";
  Earlier({OldBlock("RELTAB", {"'SR01|cust|1|Y|cust|", "'SR02|city|1|N|city|", "'SR03|dept|1|Y|dept|"})});
  AddRelated(d, "cust", "N");
  AddRelated(d, "dept", "Y");
  AddRelated(d, "zone", "Y");
  AddRelated(d, "city", "Y");
  ComparisonScope s = Scope();
  AnalyzeOldRelTabs(s);

  const std::vector<std::tuple<std::string, int, std::string>> slots = {
      {"SR01", 1, ""}, {"SR03", 3, ""}, {"SR04", 0, "A"}, {"SR02", 2, "S"}};
  for (int p = 1; p <= 4; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(d.RelTabIndex[p].slot, std::get<0>(slots[p - 1]));
    EXPECT_EQ(d.RelTabIndex[p].old_slot_link, std::get<1>(slots[p - 1]));
    EXPECT_EQ(d.RelTabIndex[p].state, std::get<2>(slots[p - 1]));
  }
  // One pair spelt out, the others from the part table.
  EXPECT_EQ(Code("OBAS")[1], Row("DELETE_BETWEEN", "(* _Zget_record_cust_1.._ *)", "(* _..Zget_record_cust_1_ *)"));
  EXPECT_EQ(Code("OBAS")[2],
            Row("INSERT_BEFORE", "(* _..Zget_record_cust_1_ *)", "(* _..Zget_record_RELTAB_1_ *)", "cust", "1"));
  ExpectRows(Code("OBAS"),
             Join({{RemoveGroup("save", "cust")},
                   Parts("get", "cust", "1", {"1", "2", "3", "4"}),
                   Parts("save", "dept", "2", {"1", "2", "3", "4", "5", "6"}),
                   Parts("get", "dept", "2", {"1", "2", "3", "4"}),
                   Parts("get", "city", "4", {"1", "2", "3", "4"})}),
             "OBAS");
  ExpectRows(Code("RSRV"),
             Join({Parts("get", "cust", "1", {"B1", "B2", "0", "1", "2", "3"}),
                   Parts("get", "dept", "2", {"B1", "B2", "0", "1", "2", "3"}),
                   Parts("get", "city", "4", {"B1", "B2", "0", "1", "2", "3"})}),
             "RSRV");
  ExpectRows(Code("WSRV"),
             Join({{RemoveGroup("save", "cust")}, Parts("save", "dept", "2", {"B1", "B2", "1", "2", "3", "4"})}),
             "WSRV");
}

TEST_F(ComparisonTest, ADroppedTableKeepsItsSlotTakenForThisRun) {
  server = "QYP01";
  Earlier({OldBlock("RELTAB", {"'SR01|cust|1|Y|cust|", "'SR02|city|1|N|city|"})});
  AddRelated(d, "city", "N");
  AddRelated(d, "customer", "N");  // shares a prefix with the dropped cust
  ComparisonScope s = Scope();
  AnalyzeOldRelTabs(s);
  EXPECT_EQ(d.RelTabIndex[1].slot, "SR02");
  EXPECT_EQ(d.RelTabIndex[2].slot, "SR03");
  EXPECT_EQ(d.RelTabIndex[2].state, "R");
  ExpectRows(Code("OBAS"),
             Join({{RemoveGroup("get", "cust"), RemoveGroup("save", "cust")},
                   Parts("get", "city", "1", {"1", "2", "3", "4"})}),
             "OBAS");
  ExpectRows(Code("RSRV"), Join({{RemoveGroup("get", "cust")}, Parts("get", "city", "1", {"0", "1", "2", "3"})}),
             "RSRV");
  ExpectRows(Code("WSRV"), {RemoveGroup("save", "cust")}, "WSRV");
  // The group markers of cust are not found inside those of customer.
  EXPECT_EQ(std::string("(* _Zget_record_customer*_ *)").find(Code("OBAS")[0].first), std::string::npos);
}

TEST_F(ComparisonTest, SaveGroupsFollowWhetherTheTableIsSavedThenAndNow) {
  // A table without screen fields of its own has an empty flag: it has no
  // save group in the earlier files and needs none now.
  Earlier(
      {OldBlock("RELTAB", {"'SR01|a|1||a|", "'SR02|b|1|Y|b|", "'SR03|c|1||c|", "'SR04|d|1|N|d|", "'SR05|e|1||e|"})});
  AddRelated(d, "a", "Y");  // gained input fields: a save group is written whole
  AddRelated(d, "b", "");   // lost its screen fields: its save group goes
  AddRelated(d, "c", "");   // empty on both sides: read group only
  AddRelated(d, "d", "");
  AddRelated(d, "e", "N");
  ComparisonScope s = Scope();
  AnalyzeOldRelTabs(s);
  const std::vector<std::string> modes = {"S", "", "", "", ""};
  for (int p = 1; p <= 5; ++p) EXPECT_EQ(d.RelTabIndex[p].state, modes[p - 1]) << p;
  ExpectRows(Code("OBAS"),
             Join({Parts("get", "a", "1", {"1", "2", "3", "4"}),
                   {RemoveGroup("save", "b")},
                   Parts("get", "b", "2", {"1", "2", "3", "4"}),
                   Parts("get", "c", "3", {"1", "2", "3", "4"}),
                   Parts("get", "d", "4", {"1", "2", "3", "4"}),
                   Parts("get", "e", "5", {"1", "2", "3", "4"})}),
             "OBAS");
  EXPECT_EQ(lists.Find("RSRV"), nullptr);
  EXPECT_EQ(lists.Find("WSRV"), nullptr);
}

TEST_F(ComparisonTest, NewTablesTakeTheLowestFreeSlots) {
  // Mode NEW: every slot free, no rows.
  AddRelated(d, "x", "Y");
  AddRelated(d, "y", "N");
  AddRelated(d, "z", "");
  ComparisonScope s = Scope();
  AnalyzeOldRelTabs(s);
  EXPECT_EQ(d.RelTabIndex[1].slot, "SR01");
  EXPECT_EQ(d.RelTabIndex[2].slot, "SR02");
  EXPECT_EQ(d.RelTabIndex[3].slot, "SR03");
  EXPECT_EQ(d.RelTabIndex[1].state, "A");
  EXPECT_EQ(d.RelTabIndex[2].state, "R");
  EXPECT_EQ(d.RelTabIndex[3].state, "R");
  EXPECT_EQ(lists.Find("OBAS"), nullptr);

  // All 99 slots taken: "??", still a complete group.
  reader::DesignIndexes full;
  for (int n = 1; n <= 99; ++n) {
    full.OldRelTabSlots[static_cast<std::size_t>(n - 1)].slot_name =
        "SR" + std::string(n < 10 ? "0" : "") + std::to_string(n);
    full.OldRelTabSlots[static_cast<std::size_t>(n - 1)].table = "t" + std::to_string(n);
  }
  full.AddRelTab("new", "");
  full.RelTabIndex[1].save_flag = "Y";
  ComparisonScope f{lists, full, version, server};
  AnalyzeOldRelTabs(f);
  EXPECT_EQ(full.RelTabIndex[1].slot, "??");
  EXPECT_EQ(full.RelTabIndex[1].state, "A");
  EXPECT_EQ(Code("OBAS").size(), 99u * 2);  // the 99 dropped tables
}

// ---------------------------------------------------------------------------
// Child tables.

TEST_F(ComparisonTest, ChildTables) {
  server = "NTX12";
  Earlier({OldBlock("SUBRELTAB", {"'orders|ORDERS|", "'items|ITEMS|"})});
  d.ChildTabIndex.Append({"items"});
  d.ChildTabIndex.Append({"lines"});
  ComparisonScope s = Scope();
  AnalyzeOldChildTabs(s, old);
  EXPECT_EQ(d.ChildTabIndex[1].old_link, 2);
  EXPECT_EQ(d.ChildTabIndex[1].new_flag, "");
  EXPECT_EQ(d.ChildTabIndex[2].new_flag, "Y");
  const EditEvent drop = Row("DELETE_INCLUDE", "(* _Zchk_childs_CT_orders*_ *)", "(* _..Zchk_childs_CT_orders%_ *)");
  auto pair = [](const std::string& k) {
    const std::string end = "(* _..Zchk_childs_CT_items_" + k + "_ *)";
    return EventRows{Row("DELETE_BETWEEN", "(* _Zchk_childs_CT_items_" + k + ".._ *)", end),
                     Row("INSERT_BEFORE", end, "(* _..Zchk_childs_CT_CHILDTAB_" + k + "_ *)", "items", "1")};
  };
  ExpectRows(Code("OBAS"), Join({{drop}, pair("1"), pair("2")}), "OBAS");
  ExpectRows(Code("RSRV"), Join({{drop}, pair("B1"), pair("1"), pair("2")}), "RSRV");
}

TEST_F(ComparisonTest, ChildTablesWithoutServerOrEarlierRun) {
  server = "  ";
  d.ChildTabIndex.Append({"orders"});
  ComparisonScope s = Scope();
  AnalyzeOldChildTabs(s, old);
  EXPECT_EQ(d.ChildTabIndex[1].new_flag, "Y");
  EXPECT_EQ(lists.Find("OBAS"), nullptr);
  // A name that differs in case only is another table.
  Earlier({OldBlock("SUBRELTAB", {"'Orders|ORDERS|"})});
  d.ChildTabIndex[1].new_flag.clear();
  AnalyzeOldChildTabs(s, old);
  EXPECT_EQ(d.ChildTabIndex[1].new_flag, "Y");
  ExpectRows(Code("OBAS"),
             {Row("DELETE_INCLUDE", "(* _Zchk_childs_CT_Orders*_ *)", "(* _..Zchk_childs_CT_Orders%_ *)")}, "OBAS");
  EXPECT_EQ(lists.Find("RSRV"), nullptr);
}

// ---------------------------------------------------------------------------
// Entity-class properties.

TEST_F(ComparisonTest, EntityClassProperties) {
  ASSERT_EQ(ReadOldInfoProps({"'(* _ZDECLARATIONS_PROPS.._ *)", "'orders|order_no|orders|", "'orders|status|orders|",
                              "'(* _..ZDECLARATIONS_PROPS_ *)"},
                             "C:\\PRJ\\custD.CLS", old),
            "");
  d.AddPropColumn("orders", "order_no");
  d.AddPropColumn("orders", "amount");
  ComparisonScope s = Scope();
  AnalyzeOldProps(s, old);
  EXPECT_EQ(d.PropColIndex[1].old_prop_link, 1);
  EXPECT_EQ(d.PropColIndex[1].new_flag, "N");
  EXPECT_EQ(d.PropColIndex[2].new_flag, "Y");
  ExpectRows(Code("DCLS"),
             {Row("DELETE_INCLUDE", "Public Property Get orders_status(", "End Property"),
              Row("DELETE_INCLUDE", "Public Property Let orders_status(", "End Property")},
             "DCLS");

  AddDelPropEvents(lists, "STAB_TO", "ship", "date");
  AddDelPropEvents(lists, "STAB_FROM", "ship", "date");
  AddDelPropEvents(lists, "STAB", "ship", "date");
  ExpectRows(Code("FDCLS"),
             {Row("DELETE_INCLUDE", "Public Property Get T_ship_date(", "End Property"),
              Row("DELETE_INCLUDE", "Public Property Let T_ship_date(", "End Property"),
              Row("DELETE_INCLUDE", "Public Property Get F_ship_date(", "End Property"),
              Row("DELETE_INCLUDE", "Public Property Let F_ship_date(", "End Property")},
             "SDCLS");
  EXPECT_EQ(Code("DCLS").size(), 2u);
}

// ---------------------------------------------------------------------------
// Extended forms.

// The nineteen blocks of extended form n: four in the main form, fifteen in
// the control module.
std::vector<std::string> MainFormTags(const std::string& n) {
  return {"display_popup_menu_ENABLE_EXT" + n, "fld_pos_ENABLE_EXT" + n, "goto_ext_form_EXT" + n,
          "key_pos_ENABLE_EXT" + n};
}
std::vector<std::string> ControlTags(const std::string& n) {
  return {"DECLARATIONS_COMBUF_EXT" + n, "calculate_e" + n + "_CALC",          "fnkey_call_EXT" + n,
          "fnkey_mode_EXT" + n,          "move_from_form_e" + n + "_MOVE",     "get_record_CAP_EXT" + n,
          "get_record_MOVE_EXT" + n,     "DECLARATIONS_COMBUF_EXT" + n + "_1", "receive_data_INDX_EXT" + n,
          "receive_data_REC_EXT" + n,    "receive_data_ENABLE_EXT" + n,        "send_data_INDX_EXT" + n,
          "send_data_SEND_EXT" + n,      "send_data_DISABLE_EXT" + n,          "move_to_form_e" + n + "_MOVE"};
}
EventRows Blocks(const std::vector<std::string>& tags, bool insert) {
  EventRows rows;
  for (const std::string& tag : tags) {
    const std::string end = "(* _..Z" + tag + "_ *)";
    rows.push_back(Row("DELETE_BETWEEN", "(* _Z" + tag + ".._ *)", end));
    if (insert) rows.push_back(Row("INSERT_BEFORE", end, end));
  }
  return rows;
}

TEST_F(ComparisonTest, ExtendedFormsKeptDroppedAndNew) {
  // Forms 1 and 2 then, 1 and 3 now; prefix cust.
  Earlier({OldBlock("EXTFORMS", {"'Y|Y|N|N|N|N|N|N|"})});
  d.ExtFormFlags(1) = "Y";
  d.ExtFormFlags(3) = "Y";
  ComparisonScope s = Scope();
  AnalyzeOldExtForms(s);
  EXPECT_EQ(d.ExtFormFlags(1), "Y");
  EXPECT_EQ(d.ExtFormFlags(2), "N");
  EXPECT_EQ(d.ExtFormFlags(3), "I");
  for (int n = 4; n <= 8; ++n) EXPECT_EQ(d.ExtFormFlags(n), "N");
  ExpectRows(Form("BFRM"),
             {Row("EXT_CAPTION", "Begin", "End", "com_ext_1"), Row("EXT_CAPTION", "Begin", "End", "com_ext_3")},
             "BFRM form");
  ExpectRows(Code("BFRM"),
             Join({Blocks(MainFormTags("1"), true),
                   Blocks(MainFormTags("2"), false),
                   {Row("DELETE_INCLUDE", "Sub com_ext_2_Click(", "End Sub")},
                   Blocks(MainFormTags("3"), true)}),
             "BFRM code");
  ExpectRows(Code("CBAS"),
             Join({Blocks(ControlTags("1"), true),
                   Blocks(ControlTags("2"), false),
                   {Row("DELETE_INCLUDE", "Sub custc_ActE2(", "End Sub"),
                    Row("DELETE_INCLUDE", "Sub custc_CalculateE2(", "End Sub"),
                    Row("DELETE_INCLUDE", "Sub custc_FromFormE2(", "End Sub"),
                    Row("DELETE_INCLUDE", "Function custc_GetValE2(", "End Function"),
                    Row("DELETE_INCLUDE", "Sub custc_LoadNewE2(", "End Sub"),
                    Row("DELETE_INCLUDE", "Function custc_PutValE2(", "End Function"),
                    Row("DELETE_INCLUDE", "Sub custc_ToFormE2(", "End Sub")},
                   Blocks(ControlTags("3"), true)}),
             "CBAS code");
  EXPECT_EQ(Code("CBAS").size(), 30u + 22u + 30u);
  // Block 5 and block 12 do not find each other.
  EXPECT_EQ(std::string("(* _ZDECLARATIONS_COMBUF_EXT1_1.._ *)").find("(* _ZDECLARATIONS_COMBUF_EXT1.._ *)"),
            std::string::npos);
}

TEST_F(ComparisonTest, ExtendedFormsInANewRun) {
  d.ExtFormFlags(2) = "Y";
  ComparisonScope s = Scope();
  AnalyzeOldExtForms(s);
  EXPECT_EQ(d.ExtFormFlags(2), "I");
  // Form 1, in use in neither run, has the template's blocks emptied.
  ExpectRows(Code("BFRM"), Join({Blocks(MainFormTags("1"), false), Blocks(MainFormTags("2"), true)}), "BFRM code");
  ExpectRows(Code("CBAS"), Join({Blocks(ControlTags("1"), false), Blocks(ControlTags("2"), true)}), "CBAS code");
  ExpectRows(Form("BFRM"), {Row("EXT_CAPTION", "Begin", "End", "com_ext_2")}, "BFRM form");
}

// ---------------------------------------------------------------------------
// Command buttons.

EventRows ButtonBlock(const std::string& tag, bool insert) { return Blocks({tag}, insert); }

TEST_F(ComparisonTest, CommandButtonsKeptDroppedAndNew) {
  // Buttons 1 and 2 then, 1 and 3 now; VB4; extended
  // form 1 in use.
  Earlier({OldBlock("CMDBUTTNS", {"'Y|Y|N|N|N|N|N|N|"})});
  d.CmdButtonFlags(1) = "Y";
  d.CmdButtonFlags(3) = "Y";
  d.ExtFormFlags(1) = "Y";
  ComparisonScope s = Scope();
  AnalyzeOldCmdButtons(s);
  EXPECT_EQ(d.CmdButtonFlags(1), "Y");
  EXPECT_EQ(d.CmdButtonFlags(2), "N");
  EXPECT_EQ(d.CmdButtonFlags(3), "I");
  const EventRows captions = {Row("CMD_CAPTION", "Begin", "End", "com_func_1"),
                              Row("CMD_CAPTION", "Begin", "End", "com_func_3")};
  ExpectRows(Form("BFRM"), captions, "BFRM form");
  ExpectRows(Form("1FRM"), captions, "1FRM form");
  auto code = [](const std::string& tag_of_button, const std::string& procedures_of) {
    EventRows rows;
    for (int n = 1; n <= 8; ++n) {
      const std::string b = std::to_string(n);
      const bool in_use = n == 1 || n == 3;
      EventRows block = ButtonBlock(tag_of_button + b, in_use);
      rows.insert(rows.end(), block.begin(), block.end());
      if (n == 2 && !procedures_of.empty()) {
        rows.push_back(Row("DELETE_INCLUDE", "Sub com_func_2_Click(", "End Sub"));
        rows.push_back(Row("DELETE_INCLUDE", "Sub com_func_2_MouseDown(", "End Sub"));
      }
    }
    return rows;
  };
  ExpectRows(Code("BFRM"), code("display_popup_menu_FUNC_", "yes"), "BFRM code");
  ExpectRows(Code("CBAS"), code("fnkey_call_FUNC_", ""), "CBAS code");
  ExpectRows(Code("1FRM"), code("display_popup_menu_e1_FUNC_", "yes"), "1FRM code");
}

TEST_F(ComparisonTest, CommandButtonsWithVb432) {
  version = "VB432";
  Earlier({OldBlock("CMDBUTTNS", {"'Y|N|N|N|N|N|N|N|"})});
  d.ExtFormFlags(1) = "Y";
  ComparisonScope s = Scope();
  AnalyzeOldCmdButtons(s);
  // Button 1 dropped: the function-key blocks are emptied in the main form.
  EventRows expected = Join({ButtonBlock("fnkey_call_FUNC_1", false),
                             {Row("DELETE_INCLUDE", "Sub com_func_1_Click(", "End Sub"),
                              Row("DELETE_INCLUDE", "Sub com_func_1_MouseDown(", "End Sub")}});
  for (int n = 2; n <= 8; ++n) {
    EventRows b = ButtonBlock("fnkey_call_FUNC_" + std::to_string(n), false);
    expected.insert(expected.end(), b.begin(), b.end());
  }
  ExpectRows(Code("BFRM"), expected, "BFRM code");
  EXPECT_TRUE(Form("BFRM").empty());
  EXPECT_EQ(lists.Find("CBAS"), nullptr);
  EXPECT_EQ(lists.Find("1FRM"), nullptr);
}

// ---------------------------------------------------------------------------
// The rows applied by the edit engine to earlier files: a removed procedure
// never takes a kept one whose name begins with the removed name.

class RemovalInEarlierFileTest : public generator::testing::EngineTest {
 protected:
  reader::DesignIndexes d;
  OldInfoTables old;
  ComparisonScope Scope() { return ComparisonScope{ctx.lists, d, "VB4", ""}; }
};

TEST_F(RemovalInEarlierFileTest, ADroppedPropertyLeavesTheLongerNameAlone) {
  Write(Client("custD.CLS"),
        Crlf({"VERSION 1.0 CLASS", "Option Explicit", "Public Property Get orders_status2() As String",
              "    orders_status2 = m2", "End Property", "Public Property Let orders_status2(ByVal v As String)",
              "    m2 = v", "End Property", "Public Property Get orders_status() As String", "    orders_status = m1",
              "End Property", "Public Property Let orders_status(ByVal v As String)", "    m1 = v", "End Property",
              "Sub Written_By_Hand()", "End Sub"}));
  old.OldPropTable.Append({"orders", "status", "orders"});
  old.OldPropTable.Append({"orders", "status2", "orders"});
  d.AddPropColumn("orders", "status2");
  ComparisonScope s = Scope();
  AnalyzeOldProps(s, old);
  ASSERT_EQ(Edit("OLD", "DCLS"), "");
  EXPECT_EQ(
      Read(Client("custD.CLS")),
      Crlf({"VERSION 1.0 CLASS", "Option Explicit", "<INSERT_PROC>", "Public Property Get orders_status2() As String",
            "    orders_status2 = m2", "End Property", "Public Property Let orders_status2(ByVal v As String)",
            "    m2 = v", "End Property", "Sub Written_By_Hand()", "End Sub"}));
}

TEST_F(RemovalInEarlierFileTest, ADroppedFieldLeavesTheLongerNameAlone) {
  // bas__cu dropped; bas__cu_change (column cu_change) kept, its procedures
  // first in the file.
  Write(Client("custB.FRM"), Crlf({"VERSION 4.00",
                                   "Begin VB.Form custb",
                                   "   Caption = \"Customers\"",
                                   "   Begin VB.TextBox bas__cu_change",
                                   "      MaxLength = 10",
                                   "   End",
                                   "   Begin VB.TextBox bas__cu",
                                   "      MaxLength = 5",
                                   "   End",
                                   "End",
                                   "Private Sub bas__cu_change_Change()",
                                   "    kept = 1",
                                   "End Sub",
                                   "Private Sub bas__cu_change_GotFocus()",
                                   "End Sub",
                                   "Private Sub bas__cu_Change()",
                                   "    dropped = 1",
                                   "End Sub",
                                   "Private Sub bas__cu_GotFocus()",
                                   "End Sub",
                                   "Private Sub bas__cu_LostFocus()",
                                   "End Sub"}));
  ctx.job.FileModes.fill("OLD");
  ComparisonScope s = Scope();
  AddDelFieldEvents(s, "MTAB0FRM", "bas__cu");
  ASSERT_EQ(Edit("OLD", "BFRM"), "");
  EXPECT_EQ(
      Read(Client("custB.FRM")),
      Crlf({"VERSION 4.00", "Begin VB.Form custb", "   Caption = \"Customers\"", "   Begin VB.TextBox bas__cu_change",
            "      MaxLength = 10", "   End", "End", "<INSERT_PROC>", "Private Sub bas__cu_change_Change()",
            "    kept = 1", "End Sub", "Private Sub bas__cu_change_GotFocus()", "End Sub"}));
}

}  // namespace
}  // namespace generator::mtab
