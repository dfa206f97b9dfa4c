// The dictionary class job and its emitters on indexes built in the test:
// rule translation, old information, the comparison of old and new tables,
// the template scan and the part-writing of long tables.
#include <gtest/gtest.h>

#include <fstream>

#include "design/generator/web/dict_object.h"
#include "platform/base/text.h"
#include "platform/testing/testing.h"

namespace generator::web {
namespace {

namespace coldef = reader::coldef;
using platform::testing::TempDir;

// Validation rules, each with the column's data type and the condition that
// is true when the rule is broken.
TEST(DictRules, ValidationRulesBecomeTheirBrokenCondition) {
  const std::string v = "Val(pVsTmpValue)", s = "CStr(Trim(pVsTmpValue))", d = "CDate(pVsTmpValue)";
  struct Case {
    const char* rule;
    const char* type;
    std::string expected;
  } cases[] = {
      {">0", "N", v + " <= Val(\"0\")"},
      {"!>0", "N", v + " > Val(\"0\")"},
      {"<46", "N", v + " >= Val(\"46\")"},
      {"!=$$$$$", "A", s + " = CStr(Trim(\"     \"))"},
      {">TODAY", "D", d + " <= CDate(Format$(Now, gCsInternalDateFormat))"},
      {"=A/=B", "A", s + " <> CStr(Trim(\"A\")) And " + s + " <> CStr(Trim(\"B\"))"},
      {"=A&=B", "A", s + " <> CStr(Trim(\"A\")) Or " + s + " <> CStr(Trim(\"B\"))"},
      // References take the validated column's type; no table part means
      // the validated column's table.
      {">@orders.min_qty", "N", v + " <= Val(aVoDMFields.Item(\"orders_min_qty\").FormData)"},
      {"<@MAX_QTY", "N", v + " >= Val(aVoDMFields.Item(\"items_max_qty\").FormData)"},
      // A double quote in a literal is doubled: the literal stays one.
      {"=a\"b", "A", s + " <> CStr(Trim(\"a\"\"b\"))"},
      {"='x'", "A", s + " <> CStr(Trim(\"'x'\"))"},
  };
  for (const Case& c : cases) EXPECT_EQ(TranslateValidation(c.rule, "items", c.type), c.expected) << c.rule;
}

reader::ColDefRow Column(const std::string& table, const std::string& column, const std::string& type) {
  reader::ColDefRow r{};
  r[coldef::TABLE_NAME] = table;
  r[coldef::COLUMN_NAME] = column;
  r[coldef::DATA_TYPE] = type;
  r[coldef::KEY_PART_1] = "0";
  r[coldef::LOV_CODE] = "N";
  return r;
}

TEST(DictRules, DeletionTestsTakeTheTypeOfTheReferencedColumn) {
  reader::DesignIndexes d;
  d.ColDefIndex.Append(Column("orders", "status", "A"));
  d.ColDefIndex.Append(Column("orders", "qty", "N"));
  EXPECT_EQ(TranslateDeletionTest(d, "@orders.status='C'"),
            "CStr(Trim(FieldCol.Item(\"orders_status\").FormData)) <> CStr(Trim(\"C\"))");
  EXPECT_EQ(TranslateDeletionTest(d, "@orders.status=C/@orders.qty=0"),
            "CStr(Trim(FieldCol.Item(\"orders_status\").FormData)) <> CStr(Trim(\"C\")) And "
            "Val(FieldCol.Item(\"orders_qty\").FormData) <> Val(\"0\")");
  // A column the dictionary does not hold is taken as text.
  EXPECT_EQ(TranslateDeletionTest(d, "@orders.gone!=X"),
            "CStr(Trim(FieldCol.Item(\"orders_gone\").FormData)) = CStr(Trim(\"X\"))");
}

class DictJob : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_.path() / name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const {
    return platform::ReadFileBytes(dir_.path() / name).value_or("<missing>");
  }
  TempDir dir_;
  DictObjectState st_;
};

TEST_F(DictJob, OldInfoListsTheTablesOfTheEarlierClass) {
  Write("A.CLS",
        "Option Explicit\r\n'(* _zdeclarations_tables.._ *)\r\n'ORDERS|x|y\r\n'no bar here\r\n"
        "'site|\r\n'(* _..ZDECLARATIONS_TABLES_ *)\r\n'later|\r\n");
  EXPECT_EQ(GetOldInfoDictObj("OLD", Path("A.CLS"), st_), "");
  EXPECT_EQ(st_.OldTableList, (std::vector<std::string>{"ORDERS", "", "site"}));
  // Mode NEW reads nothing; no block is no failure.
  EXPECT_EQ(GetOldInfoDictObj("NEW", Path("A.CLS"), st_), "");
  EXPECT_TRUE(st_.OldTableList.empty());
  Write("B.CLS", "Option Explicit\r\n");
  EXPECT_EQ(GetOldInfoDictObj("OLD", Path("B.CLS"), st_), "");
  EXPECT_TRUE(st_.OldTableList.empty());
  Write("C.CLS", "'(* _ZDECLARATIONS_TABLES.._ *)\r\n'site|\r\n");
  EXPECT_EQ(GetOldInfoDictObj("OLD", Path("C.CLS"), st_),
            "Can not find end marker _..ZDECLARATIONS_TABLES_ in file " + Path("C.CLS"));
  EXPECT_EQ(GetOldInfoDictObj("OLD", Path("NONE.CLS"), st_), "Can not open " + Path("NONE.CLS"));
}

TEST_F(DictJob, DroppedKeptAndNewTables) {
  reader::DesignIndexes d;
  for (const char* t : {"a", "b", "orders2"}) {
    reader::TabDefRow row;
    row.v[reader::tabdef::TABLE_NAME] = t;
    d.TabDefIndex.Append(row);
  }
  st_.OldTableList = {"B", "", "c", "orders", "orders2"};
  EditListStore lists;
  InitEventsDictObj(lists);
  ASSERT_EQ(lists.For("DictObj").ProcEventList.size(), 15u);
  AnalyzeOldTables(lists, d, st_);
  const EventRows& rows = lists.For("DictObj").ProcEventList;
  ASSERT_EQ(rows.size(), 15u + 3 + 3 + 6 + 6);
  // c and orders are dropped, up to their parameter lists; the empty
  // entry names nothing.
  EXPECT_EQ(rows[15].command, "DELETE_INCLUDE");
  EXPECT_EQ(rows[15].first, "Private Sub Prop_c(");
  EXPECT_EQ(rows[17].first, "Private Sub LangTexts_c(");
  EXPECT_EQ(rows[18].first, "Private Sub Prop_orders(");
  EXPECT_EQ(rows[20].second, "End Sub");
  // b (position 2) and orders2 (position 3) are kept.
  EXPECT_EQ(rows[21].command, "DELETE_BETWEEN");
  EXPECT_EQ(rows[21].first, "(* _Zuser_lang_b.._ *)");
  EXPECT_EQ(rows[22].command, "INSERT_BEFORE");
  EXPECT_EQ(rows[22].first, "(* _..Zuser_lang_b_ *)");
  EXPECT_EQ(rows[22].second, "(* _..Zuser_lang_TABLE_ *)");
  EXPECT_EQ(rows[22].param1, "b");
  EXPECT_EQ(rows[22].param2, "2");
  EXPECT_EQ(rows[32].second, "(* _..Zvalidate_TABLE_ *)");
  EXPECT_EQ(rows[32].param2, "3");
  EXPECT_EQ(d.TabDefIndex[1].new_flag, "Y");
  EXPECT_EQ(d.TabDefIndex[2].new_flag, "N");
  EXPECT_EQ(d.TabDefIndex[2].old_table_link, 1);
  EXPECT_EQ(d.TabDefIndex[3].old_table_link, 5);
}

TEST_F(DictJob, TemplateScanCutsTheProceduresAndWritesTheRest) {
  Write("T.CLS",
        "Option Explicit\r\nprivate sub langtexts_Z_TNAME_Z()\r\n'(* _Zuser_lang_Z_TNAME_Z.._ *)\r\nx\r\n"
        "'(* _..Zuser_lang_Z_TNAME_Z_ *)\r\nEnd Sub\r\nPrivate Sub Prop_Z_TNAME_Z(C As String)\r\n"
        "'_Zdict_prop_Z_TNAME_Z_.. dropped stretch\r\nEnd Sub\r\nstill dropped\r\n'_..Zdict_prop_Z_TNAME_Z_\r\n"
        "End Sub\r\nPrivate Sub Prop_Z_TNAME_Z(again)\r\nEnd Sub\r\nSub Other()\r\nEnd Sub\r\n");
  EXPECT_EQ(ScanTemplateDictObj("NEW", Path("T.CLS"), Path("W.CLS"), st_), "");
  EXPECT_EQ(st_.LangTextsTemplate,
            "private sub langtexts_Z_TNAME_Z()\r\n'(* _Zuser_lang_Z_TNAME_Z.._ *)\r\nx\r\n"
            "'(* _..Zuser_lang_Z_TNAME_Z_ *)\r\nEnd Sub");
  EXPECT_EQ(st_.PropTemplate,
            "Private Sub Prop_Z_TNAME_Z(C As String)\r\n'_Zdict_prop_Z_TNAME_Z_.. dropped stretch\r\n"
            "'_..Zdict_prop_Z_TNAME_Z_\r\nEnd Sub");
  EXPECT_EQ(st_.ValidTemplate, "");
  EXPECT_EQ(Read("W.CLS"), "Option Explicit\r\nPrivate Sub Prop_Z_TNAME_Z(again)\r\nEnd Sub\r\nSub Other()\r\nEnd Sub\r\n");

  // Mode OLD writes no working copy.
  EXPECT_EQ(ScanTemplateDictObj("OLD", Path("T.CLS"), Path("W2.CLS"), st_), "");
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "W2.CLS"));

  struct Broken {
    const char* text;
    std::string message;
  } broken[] = {
      {"Private Sub Valid_Z_TNAME_Z()\r\nx\r\n", "Can not find end marker for Private Sub Valid_Z_TNAME_Z in file "},
      {"Private Sub LangTexts_Z_TNAME_Z()\r\nx\r\n",
       "Can not find end marker for Private Sub LangTexts_Z_TNAME_Z in file "},
      {"Private Sub Prop_Z_TNAME_Z()\r\n'_Zdict_prop_Z_TNAME_Z_..\r\nEnd Sub\r\n",
       "Can not find end marker _..Zdict_prop_Z_TNAME_Z_ in file "},
  };
  for (const Broken& b : broken) {
    Write("B.CLS", b.text);
    EXPECT_EQ(ScanTemplateDictObj("NEW", Path("B.CLS"), Path("W.CLS"), st_), b.message + Path("B.CLS"));
  }
  EXPECT_EQ(ScanTemplateDictObj("OLD", Path("NONE.CLS"), Path("W.CLS"), st_), "Can not open " + Path("NONE.CLS"));
  // A working copy that can not be written fails the scan.
  EXPECT_EQ(ScanTemplateDictObj("NEW", Path("T.CLS"), Path("no/such/W.CLS"), st_),
            "Error during write to file " + Path("no/such/W.CLS"));
}

// A table of 120 columns that all bear property lines is written in three
// parts; the lines are those of one pass without the two separators at the
// cuts.
TEST_F(DictJob, LongTablesAreWrittenInPartsOfFiftyColumns) {
  reader::DesignIndexes d;
  reader::TabDefRow t;
  t.v[reader::tabdef::TABLE_NAME] = "big";
  d.TabDefIndex.Append(t);
  for (int c = 0; c < 120; ++c) {
    reader::ColDefRow r = Column("big", "c" + std::to_string(1000 + c), "A");
    r[coldef::UPCASE] = "Y";
    d.ColDefIndex.Append(r);
  }
  // A column with only its Case line does not count.
  d.ColDefIndex.Append(Column("big", "c9999", "A"));
  std::string trace;
  const DictEmitScope s{d, st_, trace};
  OutputFile out;
  ASSERT_TRUE(out.Create(dir_.path() / "P.TMP"));
  std::string message;
  const std::string last = EditDictObjPropTab(s, 1, out, message);
  EXPECT_EQ(message, "");
  out.Close();
  const std::string written = Read("P.TMP") + last;
  std::string expected;
  for (int c = 0; c < 120; ++c) {
    if (c > 0) expected += (c == 50 || c == 100) ? "\r\n" : "\r\n\r\n";
    expected += "    Case \"c" + std::to_string(1000 + c) + "\"\r\n      mVbUppercased = True";
  }
  expected += "\r\n\r\n    Case \"c9999\"";
  EXPECT_EQ(written, expected);
  EXPECT_EQ(trace, "\r\nEditDictObjPropTab, Index ' 1'");

  // A failed part-write gives the message without a file name and no text.
  OutputFile failing;
  ASSERT_TRUE(failing.Create(dir_.path() / "F.TMP"));
  failing.FailWritesForTest();
  EXPECT_EQ(EditDictObjPropTab(s, 1, failing, message), "");
  EXPECT_EQ(message, "Error during write to file ");
}

// The three procedures of every new table, their blocks filled; the trace
// starts afresh, without a line break, at each table.
TEST_F(DictJob, NewTablesGetTheirThreeProcedures) {
  reader::DesignIndexes d;
  for (auto [name, fresh] : {std::pair{"a", "Y"}, std::pair{"kept", "N"}, std::pair{"b", "Y"}}) {
    reader::TabDefRow t;
    t.v[reader::tabdef::TABLE_NAME] = name;
    t.new_flag = fresh;
    d.TabDefIndex.Append(t);
  }
  reader::ColDefRow col = Column("b", "c", "A");
  col[coldef::ERROR_MESSAGE] = "Bad";
  d.ColDefIndex.Append(col);
  auto proc = [](const std::string& name, const std::string& block) {
    return "Private Sub " + name + "_Z_TNAME_Z()\r\n'(* _Z" + block + "_Z_TNAME_Z.._ *)\r\nold\r\n'(* _..Z" + block +
           "_Z_TNAME_Z_ *)\r\nEnd Sub";
  };
  st_.LangTextsTemplate = proc("LangTexts", "user_lang");
  st_.PropTemplate = proc("Prop", "dict_prop");
  st_.ValidTemplate = proc("Valid", "validate");
  std::string trace = "\r\nearlier";
  const DictEmitScope s{d, st_, trace};
  OutputFile out;
  ASSERT_TRUE(out.Create(dir_.path() / "I.TMP"));
  std::string message;
  EditDictObjInsertProc(s, out, "I.TMP", message);
  EXPECT_EQ(message, "");
  out.Close();
  const std::string written = Read("I.TMP");
  EXPECT_NE(written.find("Private Sub LangTexts_b()\r\n'(* _Zuser_lang_b.._ *)\r\n\r\n"
                         "    mVcUserLangTexts.Add Item:=\"Bad\", Key:=\"\\ERROR\\b_c\"\r\n"
                         "'(* _..Zuser_lang_b_ *)\r\nEnd Sub\r\n"),
            std::string::npos)
      << written;
  EXPECT_EQ(written.find("kept"), std::string::npos);
  EXPECT_EQ(written.find("old"), std::string::npos);
  EXPECT_LT(written.find("Prop_a"), written.find("Valid_a"));
  EXPECT_LT(written.find("Valid_a"), written.find("LangTexts_b"));
  EXPECT_EQ(trace,
            "EditDictObjInsertProc, File 'I.TMP'\r\nEditDictObjLangTab, Index ' 3'\r\nEditDictObjPropTab, Index ' 3'"
            "\r\nEditDictObjValidTab, Index ' 3'");
}

TEST_F(DictJob, TableBlocksListsAndCommonTexts) {
  reader::DesignIndexes d;
  for (auto [name, type] : {std::pair{"work", "L"}, std::pair{"orders", "T"}}) {
    reader::TabDefRow t;
    t.v[reader::tabdef::TABLE_NAME] = name;
    t.v[reader::tabdef::TABLE_TYPE] = type;
    d.TabDefIndex.Append(t);
  }
  d.LovIndex.Append({"colour", "BLUE", "", "", "2"});
  d.LovIndex.Append({"colour", "RED", "", "", "2"});
  d.LovIndex.Append({"size", "S\"M", "", "", "1"});
  d.CommonTextList.Append({"InvalidInternalDate", "Bad date '"});
  d.CommonTextList.Append({"TextIsError", "Error:"});
  std::string trace;
  const DictEmitScope s{d, st_, trace};
  EXPECT_EQ(EditDictObjTables(s, "OLD_INFO"), "'work|\r\n'orders|");
  EXPECT_EQ(EditDictObjTables(s, "PROP_TABLES"),
            "    Case \"work\"\r\n      mVbDBColumn = False\r\n      Call Prop_work(ColumnName)\r\n"
            "    Case \"orders\"\r\n      Call Prop_orders(ColumnName)");
  EXPECT_EQ(EditDictObjTables(s, "LANG_TABLES"), "    Call LangTexts_work\r\n    Call LangTexts_orders");
  EXPECT_EQ(EditDictObjLOV(s),
            "    Set pVcListOfValues = New Collection\r\n"
            "    pVcListOfValues.Add Item:=\"BLUE\", Key:=\"BLUE\"\r\n"
            "    pVcListOfValues.Add Item:=\"RED\", Key:=\"RED\"\r\n"
            "    mVcListOfValueTables.Add Item:=pVcListOfValues, Key:=\"colour\"\r\n"
            "    Set pVcListOfValues = Nothing\r\n"
            "    Set pVcListOfValues = New Collection\r\n"
            "    pVcListOfValues.Add Item:=\"S\"\"M\", Key:=\"S\"\"M\"\r\n"
            "    mVcListOfValueTables.Add Item:=pVcListOfValues, Key:=\"size\"\r\n"
            "    Set pVcListOfValues = Nothing");
  EXPECT_EQ(EditDictComTexts(s),
            "    mVcUserLangTexts.Add Item:=\"Bad date '\" & gCsInternalDateFormat & \"'.\", "
            "Key:=\"\\InvalidInternalDate\"\r\n"
            "    mVcUserLangTexts.Add Item:=\"Error:\", Key:=\"\\TextIsError\"");
  EXPECT_EQ(EditDictObjChkDel(s), "");
  EXPECT_EQ(trace,
            "\r\nEditDictObjTables, Mode 'OLD_INFO'\r\nEditDictObjTables, Mode 'PROP_TABLES'"
            "\r\nEditDictObjTables, Mode 'LANG_TABLES'\r\nEditDictObjLOV\r\nEditDictComTexts\r\nEditDictObjChkDel");
}

}  // namespace
}  // namespace generator::web
