// The read, save and delete statement emitters on small designs of a module
// "ord" whose main table "orders" has a numeric, a character (with a long
// SQL name), a timestamp, a check-box and a text column. Expected lines are
// written from the statement layouts the emitters must produce.
#include "design/generator/emitters/sql_statements.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "design/generator/emitters/tests/emitter_fixture.h"

namespace generator::emit {
namespace {

using namespace reader::coldef;
using testing::L;
using testing::Lines;
using testing::Split;

class SqlStatements : public testing::EmitterTest {
 protected:
  void SetUp() override {
    Module();
    d.DomainIndex.Append(reader::testing::Domain("DFLAG", "FLAG"));
    d.FormatIndex.Append(reader::testing::Format("FLAG", "#"));
    d.DomainIndex.Append(reader::testing::Domain("DDATE", "SDATE"));
    d.FormatIndex.Append(reader::testing::Format("SDATE", "YYMMDD"));
    Column("orders", "line_no", {{DATA_TYPE, "A"}, {STORAGE_TYPE, "A"}, {CHAR_STORED, "3"}, {CHAR_INPUT, "3"},
                                 {DECIMALS, "0"}, {COL_NAME_LONG, "LINE_NUMBER"}});
    Column("orders", "note", {{DATA_TYPE, "A"}, {STORAGE_TYPE, "V"}, {CHAR_STORED, "20"}, {CHAR_INPUT, "20"},
                              {DECIMALS, "0"}, {COL_NAME_LONG, "   "}});
    Column("orders", "order_date", {{DATA_TYPE, "D"}, {STORAGE_TYPE, "T"}, {CHAR_STORED, "16"}, {DOMAIN_NAME, "DDATE"}});
    Column("orders", "order_no", {{DATA_TYPE, "N"}, {STORAGE_TYPE, "I"}, {CHAR_STORED, "4"}, {CHAR_INPUT, "6"},
                                  {DECIMALS, "0"}});
    Column("orders", "paid", {{DATA_TYPE, "A"}, {STORAGE_TYPE, "A"}, {CHAR_STORED, "1"}, {CHAR_INPUT, "1"},
                              {DECIMALS, "0"}, {DOMAIN_NAME, "DFLAG"}});
  }
  void Props(const std::vector<std::pair<std::string, std::string>>& pairs) {
    for (const auto& [table, column] : pairs) {
      reader::PropColRow p;
      p.table = table;
      p.column = column;
      p.coldef_link = d.GetColDefIndx(table, column);
      p.format = column == "order_no" ? "#####0" : column == "paid" ? "#" : column == "order_date" ? "YYMMDD" : "";
      d.PropColIndex.Append(p);
    }
  }
  void MainCols(const std::vector<std::string>& columns) {
    for (const std::string& c : columns) d.MainColIndex.Append(testing::MainCol("orders", c, d.GetColDefIndx("orders", c)));
  }
  std::string Read(const std::string& version, const std::string& mode) {
    std::string error = "untouched";
    return EditOBASGetRecord(Scope(version), mode, nullptr, error);
  }
  SaveRecordState state;
  std::string Save(const std::string& version, const std::string& mode) {
    std::string error;
    return EditOBASSaveRecord(Scope(version), state, mode, nullptr, error);
  }
};

// The quoted column inside a generated string literal.
std::string Q(const std::string& name, const std::string& var = "pVsQuote") {
  return "\" & Trim$(" + var + ") & \"" + name + "\" & Trim$(" + var + ") & \"";
}

TEST_F(SqlStatements, OneNavigableKeyPart) {
  Field("orders", "order_no", "K");
  Key("orders", {"order_no"});
  trace.clear();
  EXPECT_EQ(Split(Read("VB432", "MATCH")),
            (Lines{L(9, "ReDim pVsParam(1 To 1)"), L(9, "pVsParam(1) = aVoDBEntity.orders_order_no"),
                   L(9, "pVsParam(1) = pVsParam(1) & \"*|*SQL_INTEGER%|%4\""),
                   L(9, "pVsPkeyStmt = pVsPkeyStmt & \" " + Q("order_no") + " = ?\""),
                   L(9, "pVsOrderBy = pVsOrderBy & \" " + Q("order_no") + " ASC\"")}));
  EXPECT_EQ(Split(Read("VB432", "NEXT")),
            (Lines{L(9, "ReDim pVsParam(1 To 1)"), L(9, "pVsParam(1) = aVoDBEntity.orders_order_no"),
                   L(9, "pVsParam(1) = pVsParam(1) & \"*|*SQL_INTEGER%|%4\""),
                   L(9, "pVsPkeyStmt = pVsPkeyStmt & \"(" + Q("order_no") + " > ?)\""),
                   L(9, "pVsOrderBy = pVsOrderBy & \"" + Q("order_no") + " ASC\"")}));
  const std::string q = "dbase_quotechar";
  EXPECT_EQ(Split(Read("VB4", "PREV")),
            (Lines{L(9, "ReDim par(1 To 1)"), L(9, "par(1) = ordc_GetVal(\"DATA\", \"orders\", \"order_no\", p_curr_indx)"),
                   L(9, "Call WOLK_ConvertNum(\"DB_OUT\", par(1), par(1), \"#####0\")"),
                   L(9, "par(1) = par(1) & \"*|*SQL_INTEGER%|%4\""),
                   L(9, "t_pkey_stmt = t_pkey_stmt & \"(" + Q("order_no", q) + " < ?)\""),
                   L(9, "t_order_by = t_order_by & \"" + Q("order_no", q) + " DESC\"")}));
  EXPECT_EQ(Split(trace).at(1), "EditOBASGetRecord, Mode 'MATCH'");
  EXPECT_EQ(Split(trace).at(2),
            "EditOBASGetRecordNP, Name 'order_no', Mode 'MATCH', Index ' 4', Longname '', Operand '', AscDesc ''");
  EXPECT_EQ(Split(trace).at(3), "EditOBASGetRecordPar, Mode 'MATCH', Index ' 4', Parameter ' 1', Name 'order_no'");
}

TEST_F(SqlStatements, FixedAndNavigableKeyPartsContinueOverTheCompoundKey) {
  // order_no is an input field (fixed); line_no and the timestamp are visible
  // key fields; under BACKWARD the timestamp reads newest first.
  Field("orders", "order_no", "I");
  Field("orders", "line_no", "K");
  Field("orders", "order_date", "K");
  Key("orders", {"order_no", "line_no", "order_date"});
  const std::string ln = Q("LINE_NUMBER"), od = Q("order_date");
  EXPECT_EQ(Split(Read("VB432", "NEXT")),
            (Lines{L(9, "ReDim pVsParam(1 To 4)"),
                   L(9, "pVsParam(1) = aVoDBEntity.orders_order_no"),
                   L(9, "pVsParam(1) = pVsParam(1) & \"*|*SQL_INTEGER%|%4\""),
                   L(9, "pVsParam(2) = aVoDBEntity.orders_line_no"),
                   L(9, "If pVsParam(2) = \"\" Then pVsParam(2) = \" \""),
                   L(9, "pVsParam(2) = pVsParam(2) & \"*|*SQL_CHAR%|%3\""),
                   L(9, "pVsParam(3) = aVoDBEntity.orders_line_no"),
                   L(9, "If pVsParam(3) = \"\" Then pVsParam(3) = \" \""),
                   L(9, "pVsParam(3) = pVsParam(3) & \"*|*SQL_CHAR%|%3\""),
                   L(9, "pVsParam(4) = aVoDBEntity.orders_order_date"),
                   L(9, "Call WOLK_ConvertDate(pVsParam(4), gCsInternalDateFormat, pVsParam(4), gCsODBCOutDateFormat, pVsDateOk)"),
                   L(9, "pVsParam(4) = pVsParam(4) & \"*|*SQL_TIMESTAMP%|%16\""),
                   L(9, "pVsPkeyStmt = pVsPkeyStmt & \"" + Q("order_no") + " = ?\""),
                   L(9, "pVsPkeyStmt = pVsPkeyStmt & \" AND (\""),
                   L(9, "pVsPkeyStmt = pVsPkeyStmt & \" (" + ln + " > ?)\""),
                   L(9, "pVsPkeyStmt = pVsPkeyStmt & \" OR (" + ln + " = ? AND " + od + " < ?)\""),
                   L(9, "pVsPkeyStmt = pVsPkeyStmt & \")\""),
                   L(9, "pVsOrderBy = pVsOrderBy & \"" + Q("order_no") + " ASC\""),
                   L(9, "pVsOrderBy = pVsOrderBy & \", " + ln + " ASC\""),
                   L(9, "pVsOrderBy = pVsOrderBy & \", " + od + " DESC\"")}));
  // FIRST: the fixed part is compared with "=", the navigable parts from
  // their record values since they are visible key fields.
  Lines first = Split(Read("VB432", "FIRST"));
  // The fixed part takes the lowest value.
  ASSERT_EQ(first.size(), 14u);
  EXPECT_EQ(first[0], L(9, "ReDim pVsParam(1 To 3)"));
  EXPECT_EQ(first[1], L(9, "pVsParam(1) = \"000000\""));
  EXPECT_EQ(first[3], L(9, "pVsPkeyStmt = pVsPkeyStmt & \" " + Q("order_no") + " = ?\""));
  EXPECT_EQ(first[5], L(9, "pVsParam(2) = aVoDBEntity.orders_line_no"));
  EXPECT_EQ(first[7], L(9, "pVsPkeyStmt = pVsPkeyStmt & \" AND " + ln + " >= ?\""));
  EXPECT_EQ(first[8], L(9, "pVsOrderBy = pVsOrderBy & \" , " + ln + " ASC\""));
  EXPECT_EQ(first[12], L(9, "pVsPkeyStmt = pVsPkeyStmt & \" AND " + od + " <= ?\""));
  EXPECT_EQ(first[13], L(9, "pVsOrderBy = pVsOrderBy & \" , " + od + " DESC\""));
}

TEST_F(SqlStatements, TheTraceShowsEachKeyPartBeforeItsParameters) {
  // Each key part is described (quoted column, operator, direction) just
  // before its parameter lines are built, so that a failure's trace ends at
  // the part being written. The described texts carry over to the next part.
  Field("orders", "order_no", "K");
  Field("orders", "line_no", "K");
  Key("orders", {"order_no", "line_no"});
  const std::string np_order = "EditOBASGetRecordNP, Name 'order_no', Mode '";
  const std::string np_line = "EditOBASGetRecordNP, Name 'line_no', Mode '";
  struct Case {
    const char* mode;
    Lines expected;
  };
  const std::string q = "\" & Trim$(dbase_quotechar) & \"";
  const std::string carried = "', Longname '" + q + "order_no" + q + "', Operand '";
  const Case cases[] = {
      {"MATCH",
       {"EditOBASGetRecord, Mode 'MATCH'",
        np_order + "MATCH', Index ' 4', Longname '', Operand '', AscDesc ''",
        "EditOBASGetRecordPar, Mode 'MATCH', Index ' 4', Parameter ' 1', Name 'order_no'",
        np_line + "MATCH', Index ' 1" + carried + "=', AscDesc 'ASC'",
        "EditOBASGetRecordPar, Mode 'MATCH', Index ' 1', Parameter ' 2', Name 'line_no'"}},
      {"NEXT",
       {"EditOBASGetRecord, Mode 'NEXT'",
        np_order + "NEXT', Index ' 4', Longname '', Operand '', AscDesc ''",
        "EditOBASGetRecordPar, Mode 'NEXT', Index ' 4', Parameter ' 1', Name 'order_no'",
        np_line + "NEXT', Index ' 1" + carried + ">', AscDesc 'ASC'",
        "EditOBASGetRecordPar, Mode 'NEXT', Index ' 4', Parameter ' 2', Name 'order_no'",
        "EditOBASGetRecordPar, Mode 'NEXT', Index ' 1', Parameter ' 3', Name 'line_no'"}},
  };
  for (const Case& c : cases) {
    trace.clear();
    Read("VB4", c.mode);
    Lines lines = Split(trace);
    ASSERT_FALSE(lines.empty()) << c.mode;
    lines.erase(lines.begin());  // the empty text before the first line end
    EXPECT_EQ(lines, c.expected) << c.mode;
  }
}

TEST_F(SqlStatements, AKeyOfFixedPartsOnlyReadsOnWithoutAnEmptyBracket) {
  // The key column is not on the form: every part is fixed. The fixed
  // condition stands alone (no " AND (" and ")" around nothing), and the
  // parameter array is sized for the fixed parameters.
  Key("orders", {"order_no"});
  for (const char* mode : {"NEXT", "PREV"}) {
    const std::string text = Read("VB432", mode);
    EXPECT_EQ(text.find("AND ("), std::string::npos) << mode;
    EXPECT_EQ(Split(text), (Lines{L(9, "ReDim pVsParam(1 To 1)"), L(9, "pVsParam(1) = aVoDBEntity.orders_order_no"),
                                  L(9, "pVsParam(1) = pVsParam(1) & \"*|*SQL_INTEGER%|%4\""),
                                  L(9, "pVsPkeyStmt = pVsPkeyStmt & \"" + Q("order_no") + " = ?\""),
                                  L(9, std::string("pVsOrderBy = pVsOrderBy & \"") + Q("order_no") +
                                            (std::string(mode) == "NEXT" ? " ASC\"" : " DESC\""))}))
        << mode;
  }
  // FIRST on a part that is no visible key field takes the lowest value.
  EXPECT_EQ(Split(Read("VB4", "FIRST")),
            (Lines{L(9, "ReDim par(1 To 1)"), L(9, "par(1) = \"000000\""),
                   L(9, "Call WOLK_ConvertNum(\"DB_OUT\", par(1), par(1), \"0#####\")"),
                   L(9, "par(1) = par(1) & \"*|*SQL_INTEGER%|%4\""),
                   L(9, "t_pkey_stmt = t_pkey_stmt & \" " + Q("order_no", "dbase_quotechar") + " = ?\""),
                   L(9, "t_order_by = t_order_by & \" " + Q("order_no", "dbase_quotechar") + " ASC\"")}));
}

TEST_F(SqlStatements, SelectListAndFetchedRow) {
  Key("orders", {"order_no"});
  Props({{"orders", "order_no"}, {"orders", "order_date"}, {"customer", "name"}, {"orders", "paid"},
         {"orders", "line_no"}});
  const Lines select{L(7, "pVsStmt = pVsStmt & Trim$(pVsQuote) & \"order_no\" & Trim$(pVsQuote)"),
                     L(7, "pVsStmt = pVsStmt & \", \" & Trim$(pVsQuote) & \"order_date\" & Trim$(pVsQuote)"),
                     L(7, "pVsStmt = pVsStmt & \", \" & Trim$(pVsQuote) & \"paid\" & Trim$(pVsQuote)"),
                     L(7, "pVsStmt = pVsStmt & \", \" & Trim$(pVsQuote) & \"LINE_NUMBER\" & Trim$(pVsQuote)")};
  EXPECT_EQ(Split(Read("VB432", "SELECT")), select);
  EXPECT_EQ(Split(Read("VB4", "SELECT")), select);

  const Lines vb432{L(10, "Call WOLK_GetDBResultValue(pVsResultArea(), \"ORDER_NO\", pVsTmpData)"),
                    L(10, "aVoDBEntity.orders_order_no = pVsTmpData"),
                    L(10, "Call WOLK_GetDBResultValue(pVsResultArea(), \"ORDER_DATE\", pVsTmpData)"),
                    L(10, "Call WOLK_ConvertDate(pVsTmpData, gCsODBCIndateFormat, pVsTmpData, gCsInternalDateFormat, pVsDateOk)"),
                    L(10, "aVoDBEntity.orders_order_date = pVsTmpData"),
                    L(10, "Call WOLK_GetDBResultValue(pVsResultArea(), \"PAID\", pVsTmpData)"),
                    L(10, "Call WOLK_ConvCheckBox(\"DB_IN\", pVsTmpData, pVsTmpData, \"String\")"),
                    L(10, "aVoDBEntity.orders_paid = pVsTmpData"),
                    L(10, "Call WOLK_GetDBResultValue(pVsResultArea(), \"LINE_NUMBER\", pVsTmpData)"),
                    L(10, "aVoDBEntity.orders_line_no = pVsTmpData")};
  EXPECT_EQ(Split(Read("VB432", "CONV1")), vb432);
  EXPECT_EQ(Split(Read("VB432", "CONV2")), vb432);

  auto put = [](const std::string& c) {
    return L(13, "t_ok = ordc_PutVal(\"CURR\", \"orders\", \"" + c + "\", p_curr_indx, t_tmp_data)");
  };
  EXPECT_EQ(Split(Read("VB4", "CONV1")),
            (Lines{L(13, "Call ODBC_resultCol2str(result(),\"ORDER_NO\",t_tmp_data)"), put("order_no"),
                   L(13, "Call WOLK_ConvertNum(\"DB_IN\", ordc_GetVal(\"CURR\", \"orders\", \"order_no\", p_curr_indx), t_tmp_data, \"#####0\")"),
                   put("order_no"),
                   L(13, "Call ODBC_resultCol2str(result(),\"ORDER_DATE\",t_tmp_data)"), put("order_date"),
                   L(13, "Call WOLK_ConvertDate(ordc_GetVal(\"CURR\", \"orders\", \"order_date\", p_curr_indx), ODBC_date_format, t_tmp_data, \"YYMMDD\",  t_date_ok)"),
                   L(13, "t_ok = ordc_PutVal(\"CURR\", \"orders\", \"order_date\", p_curr_indx, Format$(t_tmp_data, \"YYMMDD\"))"),
                   L(13, "Call ODBC_resultCol2str(result(),\"PAID\",t_tmp_data)"), put("paid"),
                   L(13, "Call ODBC_resultCol2str(result(),\"LINE_NUMBER\",t_tmp_data)"), put("line_no")}));
}

TEST_F(SqlStatements, StatementHandlesAndModesWithoutText) {
  Key("orders", {"order_no"});
  d.RelTabIndex.Append(testing::RelTab("company", "Y"));
  d.RelTabIndex.Append(testing::RelTab("country", "N"));
  EXPECT_EQ(Split(Read("VB4", "STMTHANDLE")), (Lines{L(4, "Static stmtInfocompany1 As typStmtInfo"),
                                                     L(4, "Static stmtInfocountry1 As typStmtInfo")}));
  EXPECT_EQ(Split(Save("VB4", "STMTHANDLE")), (Lines{L(4, "Static stmtInfocompany1 As typStmtInfo"),
                                                     L(4, "Static stmtInfocompany2 As typStmtInfo")}));
  trace.clear();
  EXPECT_EQ(Read("VB4", "SEND"), "");
  EXPECT_EQ(trace, "\r\nEditOBASGetRecord, Mode 'SEND'");
  // Without a key entry for the main table the read writes nothing, not
  // even its trace line.
  d.KeyTabIndex.Clear();
  trace.clear();
  EXPECT_EQ(Read("VB432", "SELECT"), "");
  EXPECT_EQ(trace, "");
  EXPECT_EQ(EditOBASDeleteRecord(Scope("VB4"), "1"), "");
  EXPECT_EQ(trace, "\r\nEditOBASDeleteRecord, Mode '1'");
}

TEST_F(SqlStatements, LongTextsAreWrittenFiftyColumnsAtATime) {
  Key("orders", {"order_no"});
  for (int n = 1; n <= 51; ++n) {
    const std::string c = "c" + std::to_string(n);
    Column("orders", c, {{DATA_TYPE, "A"}, {STORAGE_TYPE, "A"}, {CHAR_STORED, "2"}});
    d.PropColIndex.Append(testing::PropCol("orders", c, d.GetColDefIndx("orders", c)));
    d.MainColIndex.Append(testing::MainCol("orders", c, d.GetColDefIndx("orders", c)));
  }
  std::vector<std::string> written;
  ChunkWriter write = [&](const std::string& text) {
    written.push_back(text);
    return true;
  };
  std::string error = "old";
  std::string last = EditOBASGetRecord(Scope("VB432"), "SELECT", write, error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(Split(written[0]).size(), 50u);
  EXPECT_EQ(Split(written[0])[0], L(7, "pVsStmt = pVsStmt & Trim$(pVsQuote) & \"c1\" & Trim$(pVsQuote)"));
  EXPECT_EQ(last, L(7, "pVsStmt = pVsStmt & \", \" & Trim$(pVsQuote) & \"c51\" & Trim$(pVsQuote)"));

  // INSERT2: the parameter array line belongs to the first piece.
  written.clear();
  last = EditOBASSaveRecord(Scope("VB432"), state, "INSERT2", write, error);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(Split(written[0]).size(), 151u);
  EXPECT_EQ(Split(written[0])[0], L(9, "ReDim pVsParam(1 To 51)"));
  EXPECT_EQ(Split(last), (Lines{L(9, "pVsParam(51) = pVsorders_c51"),
                                L(9, "pVsParam(51) = pVsParam(51) & \"*|*SQL_CHAR%|%2\""), L(9, "pVsStmt = pVsStmt & \", ?\"")}));

  // Fifty columns: nothing is written during the call.
  d.PropColIndex.Replace({d.PropColIndex.begin(), d.PropColIndex.begin() + 50});
  written.clear();
  EXPECT_EQ(Split(EditOBASGetRecord(Scope("VB432"), "CONV2", write, error)).size(), 100u);
  EXPECT_TRUE(written.empty());

  // A failed write ends the call with the error text.
  d.MainColIndex.Append(testing::MainCol("orders", "c52", 0));
  ChunkWriter failing = [](const std::string&) { return false; };
  EXPECT_EQ(EditOBASSaveRecord(Scope("VB4"), state, "DECL", failing, error), "");
  EXPECT_EQ(error, "Error during write to file ");
}

TEST_F(SqlStatements, InsertAndUpdate) {
  Field("orders", "order_no", "K");
  Field("orders", "line_no", "I");
  Field("orders", "paid", "I");
  Field("orders", "note", "V");
  Field("company", "co_name", "I");
  Key("orders", {"order_no", "line_no"});
  MainCols({"line_no", "note", "order_no", "paid"});

  EXPECT_EQ(Split(Save("VB4", "DECL")),
            (Lines{L(4, "Dim t_orders_line_no As String"), L(4, "Dim t_orders_note As String"),
                   L(4, "Dim t_orders_order_no As String"), L(4, "Dim t_orders_paid As String")}));
  EXPECT_EQ(Split(Save("VB432", "MOVE")),
            (Lines{L(4, "pVsorders_line_no = aVoDBEntity.orders_line_no"),
                   L(4, "If pVsorders_line_no = \"\" Then pVsorders_line_no = \" \""),
                   L(4, "pVsorders_note = aVoDBEntity.orders_note"),
                   L(4, "If pVsorders_note = \"\" Then pVsorders_note = \" \""),
                   L(4, "pVsorders_order_no = aVoDBEntity.orders_order_no"),
                   L(4, "pVsorders_paid = aVoDBEntity.orders_paid"),
                   L(4, "If pVsorders_paid = \"\" Then pVsorders_paid = \" \""),
                   L(4, "Call WOLK_ConvCheckBox(\"DB_OUT\", pVsorders_paid, pVsorders_paid, \"String\")")}));
  Lines move4 = Split(Save("VB4", "MOVE"));
  ASSERT_EQ(move4.size(), 8u);
  EXPECT_EQ(move4[4], L(4, "t_orders_order_no = ordc_GetVal(\"DATA\", \"orders\", \"order_no\", p_curr_indx)"));
  EXPECT_EQ(move4[5], L(4, "Call WOLK_ConvertNum(\"DB_OUT\", t_orders_order_no, t_orders_order_no, \"#####0\")"));

  EXPECT_EQ(Split(Save("VB4", "INSERT1")),
            (Lines{L(9, "stmt = stmt & Trim$(dbase_quotechar) & \"LINE_NUMBER\" & Trim$(dbase_quotechar)"),
                   L(9, "stmt = stmt & \", \" & Trim$(dbase_quotechar) & \"note\" & Trim$(dbase_quotechar)"),
                   L(9, "stmt = stmt & \", \" & Trim$(dbase_quotechar) & \"order_no\" & Trim$(dbase_quotechar)"),
                   L(9, "stmt = stmt & \", \" & Trim$(dbase_quotechar) & \"paid\" & Trim$(dbase_quotechar)")}));
  Lines insert2 = Split(Save("VB432", "INSERT2"));
  ASSERT_EQ(insert2.size(), 13u);
  EXPECT_EQ(insert2[0], L(9, "ReDim pVsParam(1 To 4)"));
  EXPECT_EQ(insert2[1], L(9, "pVsParam(1) = pVsorders_line_no"));
  EXPECT_EQ(insert2[2], L(9, "pVsParam(1) = pVsParam(1) & \"*|*SQL_CHAR%|%3\""));
  EXPECT_EQ(insert2[3], L(9, "pVsStmt = pVsStmt & \"?\""));
  EXPECT_EQ(insert2[5], L(9, "pVsParam(2) = pVsParam(2) & \"*|*SQL_VARCHAR%|%20\""));
  EXPECT_EQ(insert2[6], L(9, "pVsStmt = pVsStmt & \", ?\""));

  // Only the main table's input fields are set; the key follows them.
  EXPECT_EQ(Split(Save("VB4", "UPDATE1")),
            (Lines{L(9, "ReDim par(1 To 2)"), L(9, "par(1) = t_orders_line_no"),
                   L(9, "par(1) = par(1) & \"*|*SQL_CHAR%|%3\""),
                   L(9, "stmt = stmt & Trim$(dbase_quotechar) & \"LINE_NUMBER\" & Trim$(dbase_quotechar) & \" = ?\""),
                   L(9, "par(2) = t_orders_paid"), L(9, "par(2) = par(2) & \"*|*SQL_CHAR%|%1\""),
                   L(9, "stmt = stmt & \", \" & Trim$(dbase_quotechar) & \"paid\" & Trim$(dbase_quotechar) & \" = ?\"")}));
  EXPECT_EQ(state.UpdateParamCount, 2);
  EXPECT_EQ(Split(Save("VB4", "UPDATE2")),
            (Lines{L(9, "ReDim Preserve par(1 To 4)"), L(9, "par(3) = t_orders_order_no"),
                   L(9, "par(3) = par(3) & \"*|*SQL_INTEGER%|%4\""),
                   L(9, "stmt = stmt & Trim$(dbase_quotechar) & \"order_no\" & Trim$(dbase_quotechar) & \" = ?\""),
                   L(9, "par(4) = t_orders_line_no"), L(9, "par(4) = par(4) & \"*|*SQL_CHAR%|%3\""),
                   L(9, "stmt = stmt & \" AND \" & Trim$(dbase_quotechar) & \"LINE_NUMBER\" & Trim$(dbase_quotechar) & \" = ?\"")}));
}

// A database name that the dictionary holds delimited stands between the
// run-time quote characters as its identifier: every statement line stays
// one Basic expression, and the SQL names the column delimited once.
TEST_F(SqlStatements, DelimitedDatabaseNamesStandBetweenTheRunTimeQuotes) {
  d.ColDefIndex[d.GetColDefIndx("orders", "order_no")][COL_NAME_LONG] = "\"Order No\"";
  d.ColDefIndex[d.GetColDefIndx("orders", "paid")][COL_NAME_LONG] = " \"Paid Flag\"";
  Field("orders", "order_no", "K");
  Field("orders", "paid", "I");
  Key("orders", {"order_no"});
  Props({{"orders", "order_no"}, {"orders", "paid"}});
  MainCols({"order_no", "paid"});
  const std::string vq = "Trim$(pVsQuote)", oq = "Trim$(dbase_quotechar)";
  const struct {
    const char* version;
    const char* mode;
    std::string line;
  } cases[] = {
      {"VB432", "SELECT", L(7, "pVsStmt = pVsStmt & " + vq + " & \"Order No\" & " + vq)},
      {"VB432", "SELECT", L(7, "pVsStmt = pVsStmt & \", \" & " + vq + " & \"Paid Flag\" & " + vq)},
      {"VB432", "CONV2", L(10, "Call WOLK_GetDBResultValue(pVsResultArea(), \"ORDER NO\", pVsTmpData)")},
      {"VB4", "CONV1", L(13, "Call ODBC_resultCol2str(result(),\"PAID FLAG\",t_tmp_data)")},
      {"VB432", "MATCH", L(9, "pVsPkeyStmt = pVsPkeyStmt & \" " + Q("Order No") + " = ?\"")},
      {"VB4", "NEXT", L(9, "t_order_by = t_order_by & \"" + Q("Order No", "dbase_quotechar") + " ASC\"")},
      {"VB4", "INSERT1", L(9, "stmt = stmt & " + oq + " & \"Order No\" & " + oq)},
      {"VB432", "INSERT1", L(9, "pVsStmt = pVsStmt & \", \" & " + vq + " & \"Paid Flag\" & " + vq)},
      {"VB4", "UPDATE1", L(9, "stmt = stmt & " + oq + " & \"Paid Flag\" & " + oq + " & \" = ?\"")},
      {"VB432", "UPDATE2", L(9, "pVsStmt = pVsStmt & " + vq + " & \"Order No\" & " + vq + " & \" = ?\"")},
      {"VB4", "DELETE", L(4, "stmt = stmt & " + oq + " & \"Order No\" & " + oq + " & \" = ?\"")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.mode);
    const std::string mode = c.mode;
    std::string text;
    if (mode == "DELETE") {
      text = EditOBASDeleteRecord(Scope(c.version), "1");
    } else if (mode.rfind("INSERT", 0) == 0 || mode.rfind("UPDATE", 0) == 0) {
      Save(c.version, "UPDATE1");
      text = Save(c.version, mode);
    } else {
      text = Read(c.version, mode);
    }
    const Lines lines = Split(text);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.line << "\n" << text;
    EXPECT_EQ(text.find("\"\"Order No\"\""), std::string::npos) << text;
    EXPECT_EQ(text.find("\"\"Paid Flag\"\""), std::string::npos) << text;
  }
}

TEST_F(SqlStatements, Delete) {
  Key("orders", {"order_no", "line_no", "order_date"});
  EXPECT_EQ(Split(EditOBASDeleteRecord(Scope("VB432"), "DECL")),
            (Lines{L(4, "Dim pVsorders_order_no As String"), L(4, "Dim pVsorders_line_no As String"),
                   L(4, "Dim pVsorders_order_date As String")}));
  EXPECT_EQ(Split(EditOBASDeleteRecord(Scope("VB4"), "MOVE")),
            (Lines{L(4, "t_orders_order_no = ordc_GetVal(\"DATA\", \"orders\", \"order_no\", p_curr_indx)"),
                   L(4, "Call WOLK_ConvertNum(\"DB_OUT\", t_orders_order_no, t_orders_order_no, \"#####0\")"),
                   L(4, "t_orders_line_no = ordc_GetVal(\"DATA\", \"orders\", \"line_no\", p_curr_indx)"),
                   L(4, "t_orders_order_date = ordc_GetVal(\"DATA\", \"orders\", \"order_date\", p_curr_indx)"),
                   L(4, "Call WOLK_ConvertDate(t_orders_order_date, \"YYMMDD\", t_orders_order_date, YLZ_date_format, t_date_ok)")}));
  EXPECT_EQ(Split(EditOBASDeleteRecord(Scope("VB432"), "MOVE"))[3],
            L(4, "Call WOLK_ConvertDate(pVsorders_order_date, gCsInternalDateFormat, pVsorders_order_date, gCsODBCOutDateFormat, pVsDateOk)"));
  EXPECT_EQ(Split(EditOBASDeleteRecord(Scope("VB432"), "1")),
            (Lines{L(4, "ReDim pVsParam(1 To 3)"), L(4, "pVsParam(1) = pVsorders_order_no"),
                   L(4, "pVsParam(1) = pVsParam(1) & \"*|*SQL_INTEGER%|%4\""),
                   L(4, "pVsStmt = pVsStmt & Trim$(pVsQuote) & \"order_no\" & Trim$(pVsQuote) & \" = ?\""),
                   L(4, "pVsParam(2) = pVsorders_line_no"), L(4, "pVsParam(2) = pVsParam(2) & \"*|*SQL_CHAR%|%3\""),
                   L(4, "pVsStmt = pVsStmt & \" AND \" & Trim$(pVsQuote) & \"LINE_NUMBER\" & Trim$(pVsQuote) & \" = ?\""),
                   L(4, "pVsParam(3) = pVsorders_order_date"),
                   L(4, "pVsParam(3) = pVsParam(3) & \"*|*SQL_TIMESTAMP%|%16\""),
                   L(4, "pVsStmt = pVsStmt & \" AND \" & Trim$(pVsQuote) & \"order_date\" & Trim$(pVsQuote) & \" = ?\"")}));
}

}  // namespace
}  // namespace generator::emit
