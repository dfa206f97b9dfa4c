// Control-module declarations, read-statement pieces, statement handles,
// delete checks and the entity class's properties.
#include "design/generator/emitters/emitters.h"
#include "design/generator/emitters/tests/emit_fixture.h"

namespace generator::emitters {
namespace {

using namespace reader;
using testing::Joined;

// Module ord (window ORD010) with messages 10 and 20, the properties
// orders.order_no and customers.name, and extended form 2 in use.
class DeclarationTest : public testing::EmitTest {
 protected:
  void SetUp() override {
    EmitTest::SetUp();
    Module("ordmod", "ord", "M_TAB", "Orders", {{moddef::PROGRAM_NAME, "ORD010"}});
    d.ModMessIndex.Append({"10", "Order not found", "E"});
    d.ModMessIndex.Append({"20", "Customer is blocked", "W"});
    d.PropColIndex.Append({"orders", "order_no"});
    d.PropColIndex.Append({"customers", "name"});
    d.ExtFormFlags(2) = "Y";
    d.ExtFormCaptions[1] = {"Delivery", "Delivery address"};
  }
};

TEST_F(DeclarationTest, WorkedExample) {
  EXPECT_EQ(EditDeclareMess(e, "CBAS"), Joined({"    Const ord_mess10 = \"Order not found\"",
                                                "    Const ord_mess20 = \"Customer is blocked\""}));
  EXPECT_EQ(EditInitTextBasic2(e, "BFRM"),
            Joined({"      mVsord_mess10 = \"Order not found\"", "      mVsord_mess20 = \"Customer is blocked\"",
                    "      mVsExt2Caption = \"Delivery address\"", "      mVsExt2TooltipText = \"Delivery\"",
                    "      mVsWindowId = \"ORD010\""}));
  EXPECT_EQ(EditInitTextBasic2(e, "CBAS"),
            Joined({"      mVsord_mess10 = \"Order not found\"", "      mVsord_mess20 = \"Customer is blocked\""}));
  EXPECT_EQ(EditDeclareCombuf(e, "EXT2"),
            Joined({"     Global ord2_comm() As MTAB_EXT_comm_def", "     Dim ord2_save() As String",
                    "     Global ord2_form() As New ord2", "     Global ord2_curr_cntrl() As control"}));
  EXPECT_EQ(EditMTABDeclBuf(e, out, error),
            Joined({"    ordb_save(p_indx) = ordb_save(p_indx) & \"%|%ordersorder_no*|*\" & t_crlf",
                    "    ordb_data(p_indx) = ordb_data(p_indx) & \"%|%ordersorder_no*|*\" & t_crlf",
                    "    ordb_valid(p_indx) = ordb_valid(p_indx) & \"%|%ordersorder_no*|*\" & t_crlf",
                    "    ordb_curr(p_indx) = ordb_curr(p_indx) & \"%|%ordersorder_no*|*\" & t_crlf",
                    "    ordb_save(p_indx) = ordb_save(p_indx) & \"%|%customersname*|*\" & t_crlf",
                    "    ordb_data(p_indx) = ordb_data(p_indx) & \"%|%customersname*|*\" & t_crlf",
                    "    ordb_valid(p_indx) = ordb_valid(p_indx) & \"%|%customersname*|*\" & t_crlf"}));
  EXPECT_EQ(EditCalculate(e), "");
  EXPECT_EQ(trace,
            "\r\nEditDeclareMess, Part 'CBAS'\r\nEditInitTextBasic2, Mode 'BFRM'\r\nEditInitTextBasic2, Mode "
            "'CBAS'\r\nEditDeclareCombuf, Mode 'EXT2'\r\nEditMTABDeclBuf\r\nEditCalculate");
  Version("VB432");
  EXPECT_EQ(EditDeclareMess(e, "BFRM"),
            Joined({"     Private mVsord_mess10 As String", "     Private mVsord_mess20 As String"}));
}

TEST_F(DeclarationTest, ExtendedFormsMessagesAndQuotes) {
  d.ExtFormFlags(2) = "I";
  d.ExtFormFlags(5) = "Y";
  d.ExtFormCaptions[4] = {"Notes", "Notes \"extra\""};
  d.ModMessIndex.Clear();
  d.ModMessIndex.Append({"30", "Say \"no\"", "E"});
  EXPECT_EQ(EditInitTextBasic2(e, "BFRM"),
            Joined({"      mVsord_mess30 = \"Say \"\"no\"\"\"", "      mVsExt2Caption = \"Delivery address\"",
                    "      mVsExt2TooltipText = \"Delivery\"", "      mVsExt5Caption = \"Notes \"\"extra\"\"\"",
                    "      mVsExt5TooltipText = \"Notes\"", "      mVsWindowId = \"ORD010\""}));
  EXPECT_EQ(EditDeclareMess(e, "CBAS"), "    Const ord_mess30 = \"Say \"\"no\"\"\"");
  // A select-table module has no extended forms; the window id ends the text
  // even without messages.
  d.job.JobKind = "S_TAB";
  d.ModMessIndex.Clear();
  EXPECT_EQ(EditInitTextBasic2(e, "BFRM"), "      mVsWindowId = \"ORD010\"");
  EXPECT_EQ(EditInitTextBasic2(e, "CBAS"), "");
  EXPECT_EQ(EditInitTextBasic2(e, "OTHER"), "");
  EXPECT_EQ(EditDeclareMess(e, "CBAS"), "");
  EXPECT_EQ(EditDeclareCombuf(e, "EXT9"), "");
}

class BufferTest : public testing::EmitTest {};

TEST_F(BufferTest, DeclaredBuffersWrittenEveryFiftyProperties) {
  for (int count : {50, 51}) {
    d.PropColIndex.Clear();
    for (int i = 1; i <= count; ++i) d.PropColIndex.Append({i % 2 ? "orders" : "other", "c" + std::to_string(i)});
    ASSERT_TRUE(out.Create(dir / "out.txt"));
    const std::string rest = EditMTABDeclBuf(e, out, error);
    const std::string file = Written();
    // 25 main-table properties of four lines and 25 others of three.
    EXPECT_EQ(LinesOf(file).size(), count == 50 ? 0u : 175u);
    EXPECT_EQ(LinesOf(rest).size(), count == 50 ? 175u : 4u);
  }
}

// The key column order_no of the worked example: a number of six digits in
// an integer of four bytes, not a visible key field.
class ReadStatementTest : public testing::EmitTest {
 protected:
  void SetUp() override {
    EmitTest::SetUp();
    key = Column("orders", "order_no",
                 {{coldef::DATA_TYPE, "N"}, {coldef::STORAGE_TYPE, "I"}, {coldef::CHAR_STORED, "4"},
                  {coldef::CHAR_INPUT, "6"}, {coldef::DECIMALS, "0"}});
  }
  std::string NP(int index, const std::string& mode) {
    std::string longname = "L", operand = "O", ascdesc = "A";
    EditOBASGetRecordNP(e, "name", index, mode, longname, operand, ascdesc);
    return longname + " | " + operand + " | " + ascdesc;
  }
  int key = 0;
};

TEST_F(ReadStatementTest, WorkedExample) {
  EXPECT_EQ(NP(key, "NEXT"), "\" & Trim$(dbase_quotechar) & \"order_no\" & Trim$(dbase_quotechar) & \" | > | ASC");
  EXPECT_EQ(trace,
            "\r\nEditOBASGetRecordNP, Name 'name', Mode 'NEXT', Index ' 1', Longname 'L', Operand 'O', AscDesc 'A'");
  EXPECT_EQ(EditOBASGetRecordPar(e, 1, "order_no", key, "FIRST"),
            Joined({"         par(1) = \"000000\"", "         Call WOLK_ConvertNum(\"DB_OUT\", par(1), par(1), \"0#####\")",
                    "         par(1) = par(1) & \"*|*SQL_INTEGER%|%4\""}));
  EXPECT_EQ(EditOBASGetRecordPar(e, 1, "order_no", key, "NEXT"),
            Joined({"         par(1) = ordc_GetVal(\"DATA\", \"orders\", \"order_no\", p_curr_indx)",
                    "         Call WOLK_ConvertNum(\"DB_OUT\", par(1), par(1), \"#####0\")",
                    "         par(1) = par(1) & \"*|*SQL_INTEGER%|%4\""}));
  EXPECT_NE(trace.find("EditOBASGetRecordPar, Mode 'NEXT', Index ' 1', Parameter ' 1', Name 'order_no'"),
            std::string::npos);
  Version("VB432");
  const int date = Column("orders", "order_date",
                          {{coldef::DATA_TYPE, "D"}, {coldef::STORAGE_TYPE, "T"}, {coldef::CHAR_STORED, "16"}});
  EXPECT_EQ(EditOBASGetRecordPar(e, 2, "order_date", date, "NEXT"),
            Joined({"         pVsParam(2) = aVoDBEntity.orders_order_date",
                    "         Call WOLK_ConvertDate(pVsParam(2), gCsInternalDateFormat, pVsParam(2), "
                    "gCsODBCOutDateFormat, pVsDateOk)",
                    "         pVsParam(2) = pVsParam(2) & \"*|*SQL_TIMESTAMP%|%16\""}));
  EXPECT_EQ(NP(key, "MATCH"), "\" & Trim$(pVsQuote) & \"order_no\" & Trim$(pVsQuote) & \" | = | ASC");
}

struct OrderCase {
  std::string storage, direction, mode, operand, ascdesc;
};

TEST_F(ReadStatementTest, OperatorsAndSortOrders) {
  const std::vector<OrderCase> cases = {
      {"I", "BACKWARD", "MATCH", "=", "ASC"},  {"I", "BACKWARD", "FIRST", ">=", "ASC"},
      {"I", "BACKWARD", "NEXT", ">", "ASC"},   {"I", "BACKWARD", "PREV", "<", "DESC"},
      {"I", "BACKWARD", "LAST", "<=", "DESC"}, {"T", "BACKWARD", "MATCH", "=", "DESC"},
      {"T", "BACKWARD", "FIRST", "<=", "DESC"}, {"T", "BACKWARD", "NEXT", "<", "DESC"},
      {"T", "BACKWARD", "PREV", ">", "ASC"},   {"T", "BACKWARD", "LAST", ">=", "ASC"},
      {"T", "FORWARD", "FIRST", ">=", "ASC"},  {"T", "FORWARD", "PREV", "<", "DESC"},
      {"I", "BACKWARD", "OTHER", "O", "A"}};
  for (const OrderCase& c : cases) {
    d.ColDefIndex[key][coldef::STORAGE_TYPE] = c.storage;
    d.job.gVsDateDirection = c.direction;
    EXPECT_EQ(NP(key, c.mode).substr(NP(key, c.mode).rfind(" | ", NP(key, c.mode).rfind(" | ") - 1)),
              " | " + c.operand + " | " + c.ascdesc)
        << c.storage << " " << c.direction << " " << c.mode;
  }
  // A long name of blanks counts as none; a long name is written as stored.
  d.ColDefIndex[key][coldef::COL_NAME_LONG] = "   ";
  EXPECT_EQ(NP(key, "MATCH").find("\"order_no\""), 1u + std::string(" & Trim$(dbase_quotechar) & ").size());
  d.ColDefIndex[key][coldef::COL_NAME_LONG] = "Order Number";
  EXPECT_NE(NP(key, "MATCH").find("\"Order Number\""), std::string::npos);
}

TEST_F(ReadStatementTest, LimitsAndConversions) {
  const int text = Column("orders", "code", {{coldef::DATA_TYPE, "A"}, {coldef::STORAGE_TYPE, "A"},
                                             {coldef::CHAR_STORED, "3"}, {coldef::CHAR_INPUT, "3"}});
  const int amount = Column("orders", "amount", {{coldef::DATA_TYPE, "N"}, {coldef::STORAGE_TYPE, "F"},
                                                 {coldef::CHAR_STORED, "8"}, {coldef::CHAR_INPUT, "7"},
                                                 {coldef::DECIMALS, "2"}});
  DomainFormat("DATE_DOM", "DD.NN.YY");
  const int stamp = Column("orders", "stamp", {{coldef::DATA_TYPE, "D"}, {coldef::STORAGE_TYPE, "T"},
                                               {coldef::CHAR_STORED, "16"}, {coldef::DOMAIN_NAME, "DATE_DOM"}});
  EXPECT_EQ(LinesOf(EditOBASGetRecordPar(e, 1, "code", text, "LAST"))[0], "         par(1) = \"zzz\"");
  EXPECT_EQ(LinesOf(EditOBASGetRecordPar(e, 1, "code", text, "FIRST"))[0], "         par(1) = \" \"");
  EXPECT_EQ(EditOBASGetRecordPar(e, 1, "code", text, "NEXT"),
            Joined({"         par(1) = ordc_GetVal(\"DATA\", \"orders\", \"code\", p_curr_indx)",
                    "         If par(1) = \"\" Then par(1) = \" \"", "         par(1) = par(1) & \"*|*SQL_CHAR%|%3\""}));
  EXPECT_EQ(LinesOf(EditOBASGetRecordPar(e, 1, "code", text, "PREV")).size(), 2u);
  EXPECT_EQ(EditOBASGetRecordPar(e, 3, "amount", amount, "LAST"),
            Joined({"         par(3) = \"99999.99\"", "         Call WOLK_ConvertNum(\"DB_OUT\", par(3), par(3), \"0####.##\")",
                    "         par(3) = par(3) & \"*|*SQL_DOUBLE%|%8\""}));
  EXPECT_EQ(EditOBASGetRecordPar(e, 1, "stamp", stamp, "FIRST"),
            Joined({"         par(1) = \"99-01-01\"",
                    "         Call WOLK_ConvertDate(par(1), \"YY-MM-DD\", par(1), YLZ_date_format, t_date_ok)",
                    "         par(1) = par(1) & \"*|*SQL_TIMESTAMP%|%16\""}));
  d.job.gVsDateDirection = "FORWARD";
  EXPECT_EQ(LinesOf(EditOBASGetRecordPar(e, 1, "stamp", stamp, "FIRST"))[0], "         par(1) = \"01-01-01\"");
  Version("VB432");
  EXPECT_EQ(LinesOf(EditOBASGetRecordPar(e, 1, "stamp", stamp, "FIRST"))[0],
            "         pVsParam(1) = \"01-01-1900 00.00.00\"");
  d.job.gVsDateDirection = "BACKWARD";
  EXPECT_EQ(LinesOf(EditOBASGetRecordPar(e, 1, "stamp", stamp, "FIRST"))[0],
            "         pVsParam(1) = \"01-01-2999 00.00.00\"");
  // A visible key field takes its value from the record in FIRST and LAST
  // too, with the display format.
  Version("VB4");
  Field("orders", "stamp", "K", "bas__stamp");
  EXPECT_EQ(EditOBASGetRecordPar(e, 1, "stamp", stamp, "LAST"),
            Joined({"         par(1) = ordc_GetVal(\"DATA\", \"orders\", \"stamp\", p_curr_indx)",
                    "         Call WOLK_ConvertDate(par(1), \"DD.MM.YY\", par(1), YLZ_date_format, t_date_ok)",
                    "         par(1) = par(1) & \"*|*SQL_TIMESTAMP%|%16\""}));
  // A check box with the VB432 templates.
  Version("VB432");
  DomainFormat("FLAG", "#");
  const int flag = Column("orders", "flag", {{coldef::DATA_TYPE, "A"}, {coldef::STORAGE_TYPE, "A"},
                                             {coldef::CHAR_STORED, "1"}, {coldef::DOMAIN_NAME, "FLAG"}});
  EXPECT_EQ(LinesOf(EditOBASGetRecordPar(e, 1, "flag", flag, "MATCH"))[1],
            "         Call WOLK_ConvCheckBox(\"DB_OUT\", pVsParam(1), pVsParam(1), \"String\")");
}

TEST(SqlTypes, ByStorageAndLength) {
  EXPECT_EQ(GetSQLType("A", "10"), "SQL_CHAR");
  EXPECT_EQ(GetSQLType("V", "10"), "SQL_VARCHAR");
  EXPECT_EQ(GetSQLType("T", "16"), "SQL_TIMESTAMP");
  EXPECT_EQ(GetSQLType("I", "2"), "SQL_SMALLINT");
  EXPECT_EQ(GetSQLType("I", " 4"), "SQL_INTEGER");
  EXPECT_EQ(GetSQLType("I", "8"), "SQL_BIGINT");
  EXPECT_EQ(GetSQLType("I", "3"), "");
  EXPECT_EQ(GetSQLType("F", "4"), "SQL_REAL");
  EXPECT_EQ(GetSQLType("F", "8"), "SQL_DOUBLE");
  EXPECT_EQ(GetSQLType("X", "8"), "");
  // The length is read for "I" and "F" only; the storage type is compared
  // exactly, upper case.
  EXPECT_EQ(GetSQLType("A", "1"), "SQL_CHAR");
  EXPECT_EQ(GetSQLType("A", ""), "SQL_CHAR");
  EXPECT_EQ(GetSQLType("V", "x"), "SQL_VARCHAR");
  EXPECT_EQ(GetSQLType("T", ""), "SQL_TIMESTAMP");
  EXPECT_EQ(GetSQLType("F", "2"), "");
  EXPECT_EQ(GetSQLType("a", "10"), "");
  EXPECT_EQ(GetSQLType("i", "4"), "");
  EXPECT_THROW(GetSQLType("I", "x"), GenRuntimeError);
  EXPECT_THROW(GetSQLType("F", ""), GenRuntimeError);
}

// orders with the deletion tests of the worked example, the child tables
// customers_notes and order_lines, and the related tables customers (saved)
// and country (read only).
class DeleteCheckTest : public testing::EmitTest {
 protected:
  void SetUp() override {
    EmitTest::SetUp();
    Test("status", "A", "='C'");
    Test("amount", "N", "=0");
  }
  void Test(const std::string& column, const std::string& type, const std::string& test) {
    const int link = Column("orders", column, {{coldef::DATA_TYPE, type}, {coldef::DELETION_TEST, test}});
    d.DelTestIndex.Append({"orders", column, link});
  }
  void Children() {
    d.ChildTabIndex.Append({"customers_notes"});
    d.ChildTabIndex.Append({"order_lines"});
  }
};

TEST_F(DeleteCheckTest, WorkedExample) {
  EXPECT_EQ(EditChkDelOk(e, "CHECK"),
            Joined({"          If (Trim$(ordc_GetVal(\"DATA\", \"orders\", \"status\", t_curr_indx)) <> Trim$(\"C\") Or "
                    "Val(ordc_GetVal(\"DATA\", \"orders\", \"amount\", t_curr_indx)) <> 0) Then",
                    "             t_delete_ok = \"N\"", "          End If"}));
  Children();
  EXPECT_EQ(EditOBASChkChilds(e), Joined({"    Static stmtInfocustomers_notes1 As typStmtInfo",
                                          "    Static stmtInfoorder_lines1 As typStmtInfo"}));
  EXPECT_EQ(EditCollStmtHandle(e, "CHK_CHILD_TERM"),
            Joined({"    mVcStmtHandleCol.Remove \"customers_notes\" & CStr(mViStmtColKey)",
                    "    mVcStmtHandleCol.Remove \"order_lines\" & CStr(mViStmtColKey)"}));
  EXPECT_EQ(EditChkDelOk(e, "CHK_CHILD"), "             Call ChkChilds(t_curr_indx, t_delete_ok)");
  Version("VB432");
  EXPECT_EQ(EditChkDelOk(e, "CHK_CHILD"), "       Call ordc_ChkChild(aViCurrIndx, pVbDeleteOk, aVsMessage)");
  EXPECT_EQ(EditChkDelOk(e, "CHECK"), "    gVoDictField.ChkDeleteOk \"orders\", pVoDMFields, pVbCheckOk");
  EXPECT_EQ(EditChkDelOk(e, "OTHER"), "");
}

struct TestCase {
  std::string test;       // the status column's deletion test (text)
  std::string condition;  // between "If (" and ") Then"
};

TEST_F(DeleteCheckTest, TranslationOfTheTests) {
  const std::string status = "Trim$(ordc_GetVal(\"DATA\", \"orders\", \"status\", t_curr_indx))";
  const std::string date = "ordc_GetVal(\"DATA\", \"orders\", \"due\", t_curr_indx)";
  d.DelTestIndex.Clear();
  Test("status", "A", "");
  Column("orders", "due", {{coldef::DATA_TYPE, "D"}});
  const std::vector<TestCase> cases = {
      {"='C'", status + " <> Trim$(\"C\")"},
      {"=C", status + " <> Trim$(\"C\")"},
      {"!='C'", status + " = Trim$(\"C\")"},
      {">'A'", status + " <= Trim$(\"A\")"},
      {"<'A'", status + " >= Trim$(\"A\")"},
      {"!>'A'", status + " > Trim$(\"A\")"},
      {"='A$B'", status + " <> Trim$(\"A B\")"},
      {"='C'&@orders.status='D'", status + " <> Trim$(\"C\") And " + status + " <> Trim$(\"D\")"},
      {"!/@orders.status='D'", status + " Or " + status + " = Trim$(\"D\")"},
      {"=@orders.due", status + " <> " + date},
      {"='say\"no'", status + " <> Trim$(\"say\"\"no\")"},
      // A quote in a name of the test is written doubled.
      {"=@orders.st\"x", status + " <> Trim$(ordc_GetVal(\"DATA\", \"orders\", \"st\"\"x\", t_curr_indx))"},
      // A comparison with nothing after it compares with the empty value.
      {"=", status + " <> Trim$(\"\")"},
      // A test that does not begin with a comparison belongs to the column.
      {"abc", "Trim$(ordc_GetVal(\"DATA\", \"orders\", \"statusabc\", t_curr_indx))"},
  };
  for (const TestCase& c : cases) {
    d.ColDefIndex[d.DelTestIndex[1].coldef_link][coldef::DELETION_TEST] = c.test;
    const std::vector<std::string> lines = LinesOf(EditChkDelOk(e, "CHECK"));
    ASSERT_EQ(lines.size(), 3u) << c.test;
    EXPECT_EQ(lines[0], "          If (" + c.condition + ") Then") << c.test;
  }
}

TEST_F(DeleteCheckTest, StatementHandles) {
  Children();
  d.AddRelTab("customers", "");
  d.AddRelTab("country", "customers");
  d.RelTabIndex[1].save_flag = "Y";
  d.RelTabIndex[2].save_flag = "N";
  EXPECT_EQ(EditCollStmtHandle(e, "CHK_CHILD_INIT"),
            Joined({"    Set pVoStmtHandle = New DBStmtHandle",
                    "    mVcStmtHandleCol.Add Item:=pVoStmtHandle, Key:=\"customers_notes\" & CStr(mViStmtColKey)",
                    "    Set pVoStmtHandle = Nothing", "    Set pVoStmtHandle = New DBStmtHandle",
                    "    mVcStmtHandleCol.Add Item:=pVoStmtHandle, Key:=\"order_lines\" & CStr(mViStmtColKey)",
                    "    Set pVoStmtHandle = Nothing"}));
  EXPECT_EQ(LinesOf(EditCollStmtHandle(e, "GET_RECORD_INIT")).size(), 6u);
  EXPECT_EQ(EditCollStmtHandle(e, "GET_RECORD_TERM"),
            Joined({"    mVcStmtHandleCol.Remove \"Readcustomers\" & CStr(mViStmtColKey)",
                    "    mVcStmtHandleCol.Remove \"Readcountry\" & CStr(mViStmtColKey)"}));
  const std::vector<std::string> save = LinesOf(EditCollStmtHandle(e, "SAVE_RECORD_INIT"));
  ASSERT_EQ(save.size(), 6u);
  EXPECT_EQ(save[1], "    mVcStmtHandleCol.Add Item:=pVoStmtHandle, Key:=\"Savecustomers1\" & CStr(mViStmtColKey)");
  EXPECT_EQ(save[4], "    mVcStmtHandleCol.Add Item:=pVoStmtHandle, Key:=\"Savecustomers2\" & CStr(mViStmtColKey)");
  EXPECT_EQ(EditCollStmtHandle(e, "SAVE_RECORD_TERM"),
            Joined({"    mVcStmtHandleCol.Remove \"Savecustomers1\" & CStr(mViStmtColKey)",
                    "    mVcStmtHandleCol.Remove \"Savecustomers2\" & CStr(mViStmtColKey)"}));
  EXPECT_EQ(EditCollStmtHandle(e, "OTHER"), "");
  // Related tables that are only read give no save handles.
  d.RelTabIndex[1].save_flag = "N";
  EXPECT_EQ(EditCollStmtHandle(e, "SAVE_RECORD_INIT"), "");
  EXPECT_EQ(trace.substr(0, 46), "\r\nEditCollStmtHandle, Mode 'CHK_CHILD_INIT'\r\nE");
}

// orders with the property orders.order_no and customers.name of the
// related table customers, linked from orders.
class EntityPropertyTest : public testing::EmitTest {
 protected:
  void SetUp() override {
    EmitTest::SetUp();
    d.PropColIndex.Append({"orders", "order_no"});
    d.PropColIndex.Append({"customers", "name"});
    d.AddRelTab("customers", "");
    UnityKeyRow k{};
    k[unitykey::SOURCE_TABLE] = "ORDERS";
    k[unitykey::TARGET_TABLE] = "customers";
    d.RelTabIndex[1].unitykey_link = d.UnityKeyIndex.Append(k);
  }
};

TEST_F(EntityPropertyTest, EveryMode) {
  EXPECT_EQ(EditMTABDBProp(e, "DEFINE"),
            Joined({"Private m_orders_order_no As String", "Private m_customers_name As String"}));
  EXPECT_EQ(EditMTABDBProp(e, "GET_PROP"),
            Joined({"        Case \"orders_order_no\"", "          aVsPropertyArray(2, pViIndx) = m_orders_order_no",
                    "        Case \"customers_name\"", "          aVsPropertyArray(2, pViIndx) = m_customers_name"}));
  EXPECT_EQ(EditMTABDBProp(e, "INIT_COLL"),
            Joined({"         mVoDBDictField.GetDictionaryProp \"orders\", \"order_no\", pVvDictFieldPropArray()",
                    "        .Add \"orders\", \"order_no\", pVvDictFieldPropArray()",
                    "        Call AddPropertyStatus(\"orders\", \"order_no\", \"\")", "",
                    "         mVoDBDictField.GetDictionaryProp \"customers\", \"name\", pVvDictFieldPropArray()",
                    "        .Add \"customers\", \"name\", pVvDictFieldPropArray()",
                    "        Call AddPropertyStatus(\"customers\", \"name\", \"orders\")", ""}));
  EXPECT_EQ(EditMTABDBProp(e, "OLD_INFO"), Joined({"'orders|order_no|", "'customers|name|"}));
  EXPECT_EQ(EditMTABDBProp(e, "SET_PROP"),
            Joined({"        Case \"orders_order_no\"", "          m_orders_order_no = aVsPropertyArray(2, pViIndx)",
                    "          mVoDBFields.Item(\"orders_order_no\").FormData = m_orders_order_no",
                    "          Call SetPropertyStatus(\"orders_order_no\", m_orders_order_no)",
                    "        Case \"customers_name\"", "          m_customers_name = aVsPropertyArray(2, pViIndx)",
                    "          mVoDBFields.Item(\"customers_name\").FormData = m_customers_name",
                    "          Call SetPropertyStatus(\"customers_name\", m_customers_name)"}));
  EXPECT_EQ(EditMTABDBProp(e, "GET_LATEST"),
            Joined({"                Case \"orders_order_no\"",
                    "                  mVoDBFields.Item(\"orders_order_no\").LatestReadData = m_orders_order_no",
                    "                Case \"customers_name\"",
                    "                  mVoDBFields.Item(\"customers_name\").LatestReadData = m_customers_name"}));
  EXPECT_EQ(EditMTABDBProp(e, "SET_DEFVAL"),
            Joined({"                Case \"orders_order_no\"",
                    "                  m_orders_order_no = mVoDBFields.Item(\"orders_order_no\").FormData",
                    "                Case \"customers_name\"",
                    "                  m_customers_name = mVoDBFields.Item(\"customers_name\").FormData"}));
  EXPECT_EQ(EditMTABDBProp(e, "SCAN_OUTPROP"),
            Joined({"        Case \"orders_order_no\"", "          Call SetPropertyStatus(\"orders_order_no\", \"\")",
                    "        Case \"customers_name\"", "          Call SetPropertyStatus(\"customers_name\", \"\")"}));
  EXPECT_EQ(EditMTABDBProp(e, "define"), "");
  EXPECT_NE(trace.find("\r\nEditMTABDBProp, Mode 'INIT_COLL'"), std::string::npos);
}

TEST_F(EntityPropertyTest, SourceOfLevelTwoAndUnlinkedTables) {
  d.PropColIndex.Append({"country", "code"});
  d.PropColIndex.Append({"region", "code"});
  d.AddRelTab("country", "customers");
  UnityKeyRow k{};
  k[unitykey::SOURCE_TABLE] = "customers";
  d.RelTabIndex[2].unitykey_link = d.UnityKeyIndex.Append(k);
  d.AddRelTab("region", "");
  // A second entry of the same table does not decide.
  d.RelTabIndex.Append(RelTabRow{"customers", "", "1", "", 0, "", 0, "", 0, ""});
  const std::vector<std::string> lines = LinesOf(EditMTABDBProp(e, "INIT_COLL"));
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[6], "        Call AddPropertyStatus(\"customers\", \"name\", \"orders\")");
  EXPECT_EQ(lines[10], "        Call AddPropertyStatus(\"country\", \"code\", \"customers\")");
  EXPECT_EQ(lines[14], "        Call AddPropertyStatus(\"region\", \"code\", \"\")");
}

}  // namespace
}  // namespace generator::emitters
