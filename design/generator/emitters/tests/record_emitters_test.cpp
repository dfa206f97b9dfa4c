// Key save and restore, record comparison and undo, field clearing, defaults
// and save checks, on the orders module of the worked examples and on small
// designs for the edge cases.
#include "design/generator/emitters/emitters.h"
#include "design/generator/emitters/tests/emit_fixture.h"

namespace generator::emitters {
namespace {

using namespace reader;
using testing::Joined;

class RecordTest : public testing::EmitTest {};

// Module "ord" on orders: the order number as key, the customer on the main
// form and the due date on extended form 2.
class KeyRecordTest : public testing::EmitTest {
 protected:
  void SetUp() override {
    EmitTest::SetUp();
    Field("orders", "order_no", "K", "bas__order_no");
    Field("orders", "customer", "I", "bas__customer");
    Field("orders", "due_date", "I", "bas__due_date", "2");
  }
};

TEST_F(KeyRecordTest, SaveRestoreCompareAndUndo) {
  EXPECT_EQ(EditSaveKey(e),
            "    t_ok = ordc_PutVal(\"SAVE\", \"orders\", \"order_no\", p_curr_indx, "
            "Cstr(ordb_form(p_curr_indx)!bas__order_no))");
  EXPECT_EQ(EditRestoreKey(e),
            "    ordb_form(p_curr_indx)!bas__order_no = ordc_GetVal(\"SAVE\", \"orders\", \"order_no\", p_curr_indx)");
  EXPECT_EQ(EditCompareRecord(e),
            Joined({"    If ordc_GetVal(\"SAVE\", \"orders\", \"customer\", p_curr_indx) <> ordc_GetVal(\"DATA\", "
                    "\"orders\", \"customer\", p_curr_indx) Then p_changed = \"Y\"",
                    "    If ordc_GetVal(\"SAVE\", \"orders\", \"due_date\", p_curr_indx) <> ordc_GetVal(\"DATA\", "
                    "\"orders\", \"due_date\", p_curr_indx) Then p_changed = \"Y\""}));
  EXPECT_EQ(EditUndoRecord(e, 2),
            "    ord2_form(t_curr_indx)!bas__due_date = ordc_GetValE2(\"SAVE\", \"orders\", \"due_date\", t_curr_indx)");
  EXPECT_EQ(EditUndoRecord(e, 0),
            Joined({"    t_ok = ordc_PutVal(\"DATA\", \"orders\", \"customer\", p_curr_indx, ordc_GetVal(\"SAVE\", "
                    "\"orders\", \"customer\", p_curr_indx))",
                    "    t_ok = ordc_PutVal(\"DATA\", \"orders\", \"due_date\", p_curr_indx, ordc_GetVal(\"SAVE\", "
                    "\"orders\", \"due_date\", p_curr_indx))"}));
  EXPECT_EQ(EditSaveOldRecord(e, 2, out, error),
            "    t_ok = ordc_PutValE2(\"SAVE\", \"orders\", \"due_date\", glob_curr_indx, ordc_GetVal(\"DATA\", "
            "\"orders\", \"due_date\", glob_calling_indx))");
  EXPECT_EQ(trace,
            "\r\nEditSaveKey\r\nEditRestoreKey\r\nEditCompareRecord\r\nEditUndoRecord, Form ' 2'\r\n"
            "EditUndoRecord, Form ' 0'\r\nEditSaveOldRecord, Form ' 2'");
  EXPECT_EQ(Written(), "");
}

TEST_F(KeyRecordTest, PanelsVisibilityAndFieldKinds) {
  Field("orders", "note", "V", "bas__note", "2");
  ScreenField& hidden = Field("orders", "hidden", "I", "bas__hidden", "2");
  hidden.visible = "N";
  Field("orders", "other", "I", "bas__other", "3");
  // The main form's compare and undo take display-only fields and every panel.
  EXPECT_EQ(LinesOf(EditCompareRecord(e)).size(), 5u);
  EXPECT_EQ(LinesOf(EditUndoRecord(e, 0)).size(), 5u);
  // An extended form's undo takes its visible input fields only; saving the
  // old record takes the hidden ones too.
  EXPECT_EQ(LinesOf(EditUndoRecord(e, 2)).size(), 1u);
  const std::vector<std::string> saved = LinesOf(EditSaveOldRecord(e, 2, out, error));
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_NE(saved[1].find("\"hidden\""), std::string::npos);
}

TEST_F(KeyRecordTest, KeyColumnsOfSeveralParts) {
  Field("orders", "line_no", "K", "bas__line_no");
  EXPECT_EQ(LinesOf(EditSaveKey(e)).size(), 2u);
  EXPECT_NE(LinesOf(EditRestoreKey(e))[1].find("!bas__line_no = ordc_GetVal(\"SAVE\", \"orders\", \"line_no\""),
            std::string::npos);
}

// A module without fields, main-table columns or properties: every emitter
// of record values returns an empty text, and nothing is written.
TEST_F(RecordTest, EmptyDesignGivesEmptyTexts) {
  EXPECT_EQ(EditSaveKey(e), "");
  EXPECT_EQ(EditRestoreKey(e), "");
  EXPECT_EQ(EditCompareRecord(e), "");
  EXPECT_EQ(EditChkCurrRecord(e, out, error), "");
  EXPECT_EQ(EditUndoRecord(e, 0), "");
  EXPECT_EQ(EditUndoRecord(e, 1), "");
  EXPECT_EQ(EditSaveOldRecord(e, 0, out, error), "");
  EXPECT_EQ(EditClearField(e, out, error), "");
  EXPECT_EQ(EditSetDefval(e, out, error), "");
  EXPECT_EQ(EditChkSaveOk(e, "CHECK_1"), "");
  EXPECT_EQ(EditChkSaveOk(e, "CHECK_2"), "");
  EXPECT_EQ(EditEnabledWhen(e, [](int) { return std::string("If (x) Then"); }), "");
  EXPECT_EQ(error, "");
  EXPECT_EQ(Written(), "");
}

// The chunked emitters hold at most the lines of 50 entries: entry 51, 101
// ... starts a new text after the earlier one went to the file.
class ChunkTest : public testing::EmitTest, public ::testing::WithParamInterface<int> {};

TEST_P(ChunkTest, MainColumnsAndPropertiesWrittenEveryFiftyEntries) {
  const int count = GetParam();
  std::vector<std::string> curr, saved;
  for (int i = 1; i <= count; ++i) {
    const std::string c = "c" + std::to_string(i);
    MainCol(c);
    d.PropColIndex.Append({"orders", c});
    curr.push_back("                   If ordc_GetVal(\"SAVE\", \"orders\", \"" + c +
                   "\", t_curr_indx) <> ordc_GetVal(\"CURR\", \"orders\", \"" + c +
                   "\", t_curr_indx) Then t_changed = \"Y\"");
    saved.push_back("    t_ok = ordc_PutVal(\"SAVE\", \"orders\", \"" + c + "\", p_curr_indx, ordc_GetVal(\"DATA\", \"orders\", \"" +
                    c + "\", p_curr_indx))");
  }
  // What the handler does with the returned rest: one write and a line end.
  std::string file = EditChkCurrRecord(e, out, error) + "\r\n";
  file = Written() + file;
  EXPECT_EQ(file, Joined(curr) + "\r\n");
  const int written_chunks = (count - 1) / 50;
  EXPECT_EQ(LinesOf(Written()).size(), static_cast<size_t>(50 * written_chunks));

  ASSERT_TRUE(out.Create(dir / "out.txt"));
  file = EditSaveOldRecord(e, 0, out, error) + "\r\n";
  EXPECT_EQ(LinesOf(file).size(), static_cast<size_t>(count - 50 * written_chunks));
  EXPECT_EQ(Written() + file, Joined(saved) + "\r\n");
  EXPECT_EQ(error, "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, ChunkTest, ::testing::Values(1, 50, 51, 120));

TEST_F(RecordTest, FailedChunkWriteEndsTheEmitter) {
  for (int i = 1; i <= 51; ++i) {
    MainCol("c" + std::to_string(i));
    d.PropColIndex.Append({"orders", "c" + std::to_string(i)});
  }
  out.FailWritesForTest();
  EXPECT_EQ(EditChkCurrRecord(e, out, error), "");
  EXPECT_EQ(error, "Error during write to file ");
  error.clear();
  EXPECT_EQ(EditSaveOldRecord(e, 0, out, error), "");
  EXPECT_EQ(error, "Error during write to file ");
  error.clear();
  EXPECT_EQ(EditClearField(e, out, error), "");
  EXPECT_EQ(error, "Error during write to file ");
}

// The orders module of the clearing and default examples: customer (text,
// default from customers), due_date (date "DD.MM.YYYY", default TODAY), paid
// (a check box of numbers, default 1), qty (number), and customers.name of
// another table on the form.
class ClearDefaultTest : public testing::EmitTest {
 protected:
  void SetUp() override {
    EmitTest::SetUp();
    DomainFormat("DATE_DOM", "DD.NN.YYYY");
    DomainFormat("FLAG_DOM", "#");
    Column("orders", "customer", {{coldef::DATA_TYPE, "A"}, {coldef::DEF_VALUE, "@customers.cust_id"}});
    Column("orders", "due_date",
           {{coldef::DATA_TYPE, "D"}, {coldef::DOMAIN_NAME, "DATE_DOM"}, {coldef::DEF_VALUE, "TODAY"}});
    Column("orders", "paid",
           {{coldef::DATA_TYPE, "N"}, {coldef::STORAGE_TYPE, "I"}, {coldef::CHAR_STORED, "1"},
            {coldef::DOMAIN_NAME, "FLAG_DOM"}, {coldef::DEF_VALUE, "1"}});
    Column("orders", "qty", {{coldef::DATA_TYPE, "N"}});
    Column("customers", "name", {{coldef::DATA_TYPE, "A"}});
    MainCol("customer");
    MainCol("due_date", "DD.MM.YYYY");
    MainCol("paid", "#");
    MainCol("qty");
    Field("orders", "customer", "I", "bas__customer");
    Field("customers", "name", "V", "SR01_name");
    Defval("customer", "customers");
    Defval("due_date");
    Defval("paid");
  }
  void Defval(const std::string& column, const std::string& source = "") {
    d.DefvalIndex.Append({"orders", column, d.GetColDefIndx("orders", column), source, source.empty() ? "" : "x"});
  }
};

TEST_F(ClearDefaultTest, WorkedExample) {
  EXPECT_EQ(EditClearField(e, out, error),
            Joined({"    t_ok = ordc_PutVal(\"DATA\", \"orders\", \"customer\", p_curr_indx, \"\")",
                    "    t_ok = ordc_PutVal(\"DATA\", \"orders\", \"due_date\", p_curr_indx, "
                    "Format$(\"17.11.1858\", \"DD.MM.YYYY\"))",
                    "    t_ok = ordc_PutVal(\"DATA\", \"orders\", \"paid\", p_curr_indx, \"0\")",
                    "    t_ok = ordc_PutVal(\"DATA\", \"orders\", \"qty\", p_curr_indx, \"0\")",
                    "    t_ok = ordc_PutVal(\"DATA\", \"customers\", \"name\", p_curr_indx, \"\")"}));
  EXPECT_EQ(EditSetDefval(e, out, error),
            Joined({"    t_ok = ordc_PutVal(\"DATA\", \"orders\", \"due_date\", p_curr_indx, Format$(Now, "
                    "\"DD.MM.YYYY\"))",
                    "    t_ok = ordc_PutVal(\"VALID\", \"orders\", \"due_date\", p_curr_indx, \"Y\")",
                    "    t_ok = ordc_PutVal(\"DATA\", \"orders\", \"paid\", p_curr_indx, \"1\")",
                    "    t_ok = ordc_PutVal(\"VALID\", \"orders\", \"paid\", p_curr_indx, \"Y\")"}));
  EXPECT_EQ(trace, "\r\nEditClearField\r\nEditSetDefval");
}

TEST_F(RecordTest, ClearedDatesOfTheMainTableAndOfOthers) {
  Column("orders", "booked", {{coldef::DATA_TYPE, "D"}});
  Column("customers", "since", {{coldef::DATA_TYPE, "D"}});
  MainCol("booked", "DD-MMM-YYYY HH:NN");
  Field("customers", "since", "V", "SR01_since").format = "DD-MMM-YYYY HH:NN";
  EXPECT_EQ(EditClearField(e, out, error),
            Joined({"    t_ok = ordc_PutVal(\"DATA\", \"orders\", \"booked\", p_curr_indx, "
                    "Format$(\"17-Nov-1858 00:00\", \"DD-MMM-YYYY HH:NN\"))",
                    "    t_ok = ordc_PutVal(\"DATA\", \"customers\", \"since\", p_curr_indx, \"17-Nov-1858 00:00\")"}));
}

TEST_F(RecordTest, ClearingWithoutMainColumnsBeginsWithAnEmptyLine) {
  Column("customers", "name", {{coldef::DATA_TYPE, "A"}});
  Field("customers", "name", "V", "SR01_name");
  // A field whose column has no definition is cleared to the empty text, so
  // that its statement is complete.
  Field("customers", "lost", "V", "SR01_lost");
  EXPECT_EQ(EditClearField(e, out, error),
            "\r\n    t_ok = ordc_PutVal(\"DATA\", \"customers\", \"name\", p_curr_indx, \"\")"
            "\r\n    t_ok = ordc_PutVal(\"DATA\", \"customers\", \"lost\", p_curr_indx, \"\")");
}

struct DefaultCase {
  std::string what;
  testing::Values column;
  std::string domain_format;
  std::string value;  // the value of the DATA line; empty: no lines
};

void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.what; }

class DefaultValueTest : public testing::EmitTest, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(DefaultValueTest, ValueOfTheDataLine) {
  const DefaultCase& c = GetParam();
  DomainFormat("DOM", c.domain_format);
  const int link = Column("orders", "col", c.column);
  d.ColDefIndex[link][coldef::DOMAIN_NAME] = "DOM";
  d.DefvalIndex.Append({"orders", "col", link});
  const std::string text = EditSetDefval(e, out, error);
  EXPECT_EQ(text, "    t_ok = ordc_PutVal(\"DATA\", \"orders\", \"col\", p_curr_indx, " + c.value +
                      ")\r\n    t_ok = ordc_PutVal(\"VALID\", \"orders\", \"col\", p_curr_indx, \"Y\")");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultValueTest,
    ::testing::Values(
        DefaultCase{"text", {{coldef::DATA_TYPE, "A"}, {coldef::DEF_VALUE, "abc"}}, "", "\"abc\""},
        DefaultCase{"quote", {{coldef::DATA_TYPE, "A"}, {coldef::DEF_VALUE, "say \"hi\""}}, "", "\"say \"\"hi\"\"\""},
        DefaultCase{"number", {{coldef::DATA_TYPE, "N"}, {coldef::DEF_VALUE, "12"}, {coldef::CHAR_INPUT, "4"},
                               {coldef::DECIMALS, "0"}}, "", "\"12\""},
        DefaultCase{"today", {{coldef::DATA_TYPE, "D"}, {coldef::DEF_VALUE, "TODAY"}}, "DD.NN.YY",
                    "Format$(Now, \"DD.MM.YY\")"},
        DefaultCase{"today in other letters", {{coldef::DATA_TYPE, "D"}, {coldef::DEF_VALUE, "today"}}, "DD.NN.YY",
                    "Format$(today, \"DD.MM.YY\")"},
        DefaultCase{"check box N", {{coldef::DATA_TYPE, "A"}, {coldef::STORAGE_TYPE, "A"}, {coldef::CHAR_STORED, "1"},
                                    {coldef::DEF_VALUE, "N"}}, "#", "\"0\""},
        DefaultCase{"check box Y", {{coldef::DATA_TYPE, "A"}, {coldef::STORAGE_TYPE, "A"}, {coldef::CHAR_STORED, "1"},
                                    {coldef::DEF_VALUE, "Y"}}, "#", "\"1\""},
        DefaultCase{"numeric check box 0", {{coldef::DATA_TYPE, "N"}, {coldef::STORAGE_TYPE, "I"},
                                            {coldef::CHAR_STORED, " 1"}, {coldef::DEF_VALUE, " 0"}}, "#", "\"0\""}),
    [](const ::testing::TestParamInfo<DefaultCase>& i) {
      std::string n;
      for (char c : i.param.what) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return n;
    });

TEST_F(RecordTest, SixtyDefaultsWrittenInTwoParts) {
  std::string expected;
  for (int i = 1; i <= 61; ++i) {
    const std::string c = "c" + std::to_string(i);
    // Entry 1 names another column and gives no lines.
    const int link = Column("orders", c, {{coldef::DATA_TYPE, "N"}, {coldef::DEF_VALUE, "7"}});
    d.DefvalIndex.Append({"orders", c, link, i == 1 ? "customers" : "", i == 1 ? "x" : ""});
    if (i == 1) continue;
    expected += (i > 2 ? "\r\n" : "") + std::string("    t_ok = ordc_PutVal(\"DATA\", \"orders\", \"") + c +
                "\", p_curr_indx, \"7\")\r\n    t_ok = ordc_PutVal(\"VALID\", \"orders\", \"" + c +
                "\", p_curr_indx, \"Y\")";
  }
  const std::string rest = EditSetDefval(e, out, error);
  EXPECT_EQ(LinesOf(rest).size(), 20u);
  EXPECT_EQ(LinesOf(Written()).size(), 100u);
  EXPECT_EQ(Written() + rest, expected);
}

TEST_F(RecordTest, SaveChecks) {
  Column("orders", "amount", {{coldef::DATA_TYPE, "N"}});
  Field("orders", "order_no", "K", "bas__order_no").check_kind = "IF";
  Field("orders", "status", "I", "bas__status").check_kind = "LOV";
  ScreenField& flag = Field("orders", "flag", "I", "bas__flag");
  flag.check_kind = "IF";
  flag.control_type = "CBOX";
  Field("orders", "customer", "I", "bas__customer").check_kind = "CHK";
  Field("orders", "amount", "I", "bas__amount").check_kind = "CHK";
  Field("orders", "key_chk", "K", "bas__key_chk").check_kind = "CHK";
  Field("orders", "shown", "V", "bas__shown").check_kind = "IF";
  EXPECT_EQ(EditChkSaveOk(e, "CHECK_1"),
            Joined({"       If ordc_GetVal(\"VALID\", \"orders\", \"order_no\", t_curr_indx) <> \"Y\" Then t_save_ok = "
                    "\"N\"",
                    "       If ordc_GetVal(\"VALID\", \"orders\", \"status\", t_curr_indx) <> \"Y\" Then t_save_ok = "
                    "\"N\""}));
  EXPECT_EQ(EditChkSaveOk(e, "CHECK_2"),
            Joined({"    If Trim$(ordc_GetVal(\"DATA\", \"orders\", \"customer\", t_curr_indx)) = \"\" Then t_save_ok "
                    "= \"C\"",
                    "    If Trim$(ordc_GetVal(\"DATA\", \"orders\", \"amount\", t_curr_indx)) = \"0\" Then t_save_ok = "
                    "\"C\""}));
  EXPECT_EQ(EditChkSaveOk(e, "CHECK_3"), "");
  EXPECT_EQ(EditChkSaveOk(e, "check_1"), "");
  EXPECT_EQ(trace,
            "\r\nEditChkSaveOk, Mode 'CHECK_1'\r\nEditChkSaveOk, Mode 'CHECK_2'\r\nEditChkSaveOk, Mode "
            "'CHECK_3'\r\nEditChkSaveOk, Mode 'check_1'");
}

TEST_F(RecordTest, EnabledWhenBlocks) {
  Version("VB432");
  Column("orders", "status", {{coldef::ACCESS_TEST, "@orders.paid='Y'"}});
  Column("orders", "remark", {{coldef::ACCESS_TEST, "  "}});
  Column("orders", "kind", {{coldef::ACCESS_TEST, "@orders.paid='Y'"}, {coldef::MODIFY_CODE, "N"}});
  Field("orders", "status", "I", "orders_status");
  Field("orders", "remark", "I", "orders_remark");
  Field("orders", "kind", "I", "orders_kind").control_type = "OPTB";
  std::vector<int> asked;
  const std::string text = EditEnabledWhen(e, [&](int i) {
    asked.push_back(i);
    return "If (cond" + std::to_string(i) + ") Then";
  });
  EXPECT_EQ(asked, (std::vector<int>{1, 3}));
  EXPECT_EQ(text, Joined({"         Call MoveFromForm              ' Move FormData from the form",
                          "",
                          "         If (cond1) Then",
                          "            Me!orders_status.Enabled = False",
                          "         Else",
                          "            Me!orders_status.Enabled = True",
                          "         End If",
                          "         If (cond3) Then",
                          "            Me!frame_orders_kind.Enabled = False",
                          "         Else",
                          "            If mViEditMode <> gCiUPDATE_MODE Then",
                          "               Me!frame_orders_kind.Enabled = True",
                          "            End If",
                          "         End If"}));
}

}  // namespace
}  // namespace generator::emitters
