// The NTX12 emitters on small designs: the type constants, the bindings, the
// read statements with their parameter numbers, the child check, and the
// workspace records.
#include "design/generator/engine/insert_dispatch.h"
#include "design/generator/tpserver/ntx12_binding.h"
#include "design/generator/tpserver/ntx12_read.h"
#include "design/generator/tpserver/ntx12_write.h"
#include "design/generator/tpserver/tests/server_fixture.h"
#include "design/generator/tpserver/workspace.h"

namespace generator::tpserver {
namespace {

using testing::ServerTest;

TEST(Ntx12SqlType, ConstantsFollowStorageLengthAndDecimals) {
  struct Case {
    const char *storage, *stored, *decimals, *type, *precision;
  } cases[] = {
      {"A", "255", "0", "WOLK_CHAR", ""},         {"A", "256", "0", "WOLK_LONGCHAR", ""},
      {"V", "255", "0", "WOLK_VARYING", ""},      {"V", "256", "0", "WOLK_LONGVARYING", ""},
      {"T", "8", "0", "WOLK_DATE", "WOLK_PREC_DATE"},
      {"I", "2", "0", "WOLK_WORD_NOSCALE", "WOLK_PREC_WORD_NOSCALE"},
      {"I", "4", "2", "WOLK_INTEGER_SCALE", "WOLK_PREC_INTEGER_SCALE"},
      {"I", "8", "-1", "WOLK_QUAD_NOSCALE", "WOLK_PREC_QUAD_NOSCALE"},
      {"I", "3", "0", "", ""},                    {"F", "8", "0", "WOLK_DOUBLE", "WOLK_PREC_DOUBLE"},
      {"X", "8", "0", "", ""},
  };
  for (const Case& c : cases) {
    std::string type = "old", precision = "old";
    NTX12GetSqlType(c.storage, c.stored, c.decimals, type, precision);
    EXPECT_EQ(type, c.type) << c.storage << c.stored << c.decimals;
    EXPECT_EQ(precision, c.precision) << c.storage << c.stored << c.decimals;
  }
  // The stored length of every storage type but the date, and the decimals
  // of an integer, are numbers; a text that is none stops the edit.
  std::string type, precision;
  for (const char* storage : {"A", "V", "I", "F"})
    EXPECT_THROW(NTX12GetSqlType(storage, "4x", "0", type, precision), GenRuntimeError) << storage;
  EXPECT_THROW(NTX12GetSqlType("I", "4", "", type, precision), GenRuntimeError);
  NTX12GetSqlType("T", "", "x", type, precision);
  EXPECT_EQ(type, "WOLK_DATE");
  NTX12GetSqlType("F", "8", "x", type, precision);
  EXPECT_EQ(type, "WOLK_DOUBLE");
}

class Ntx12 : public ServerTest {
 protected:
  // orders: key (company fixed, code on the form as a visible key field,
  // sub navigated too); one more column.
  void Keys(bool code_on_form = true) {
    Column("orders", "company", "A", "A", "4", "4");
    Column("orders", "code", "A", "A", "4", "4", "0", "", "CODE_LONG");
    Column("orders", "sub", "N", "I", "2", "3");
    Column("orders", "amount", "N", "F", "8", "9", "2");
    for (const char* c : {"company", "code", "sub", "amount"}) Prop("orders", c);
    Key("orders", {"company", "code", "sub"});
    if (code_on_form) {
      Field("orders", "code", "K");
      Field("orders", "sub", "K");
    }
  }
  std::string Get(const std::string& mode) { return MTNTX12RSRVGetRecord(S(), mode); }
  // The parameter numbers of the bindings in a text, in order.
  static std::vector<std::string> Numbers(const std::string& text) {
    std::vector<std::string> n;
    const std::string head = "status = SQLBindParameter (statement_handle,\r\n             ";
    for (std::size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
      const std::size_t from = at + head.size();
      n.push_back(text.substr(from, text.find(',', from) - from));
    }
    return n;
  }
};

TEST_F(Ntx12, BindingsFollowTheDataType) {
  Keys();
  EXPECT_EQ(NTX12GetRecordPar(S(), "STAB", 3, "orders", "company", 1),
            "    p_ordd.l_orders_company = sizeof(p_orda->orders_company);\r\n"
            "    status = SQLBindParameter (statement_handle,\r\n"
            "             3, SQL_PARAM_INPUT, SQL_C_CHAR,\r\n"
            "             WOLK_CHAR, sizeof(p_orda->orders_company), 0,\r\n"
            "             p_orda->orders_company, 0,\r\n"
            "             &p_ordd.l_orders_company);\r\n"
            "    if (status != SQL_SUCCESS) goto sub_sql_error;");
  EXPECT_EQ(trace, "\r\nNTX12GetRecordPar, Index ' 1', Parameter ' 3', TblName 'orders', ColName 'company'");
  EXPECT_NE(NTX12GetRecordPar(S(), "MTAB", 1, "orders", "sub", 3)
                .find("             WOLK_WORD_NOSCALE, WOLK_PREC_WORD_NOSCALE, 0,\r\n"
                      "             p_ordd.orders.sub, 0,\r\n             NULL);"),
            std::string::npos);
  // A numeric value is copied for its own length, never beyond the field.
  trace.clear();
  EXPECT_NE(NTX12GetRecordInto(S(), "orders", "amount", 4)
                .find("          strncpy(p_orda->orders.amount, p_ordd.orders.amount,\r\n"
                      "                  (strlen(p_ordd.orders.amount) < sizeof(p_orda->orders.amount) ? "
                      "strlen(p_ordd.orders.amount) : sizeof(p_orda->orders.amount)));\r\n"),
            std::string::npos);
  // Both binding emitters write their numbers with one blank in front.
  EXPECT_EQ(trace, "\r\nNTX12GetRecordInto, Index ' 4', TblName 'orders', ColName 'amount'");
}

TEST_F(Ntx12, FirstAndLastCompareNavigatedColumnsWithStartValuesAndBindTheFixedOnesInMarkerOrder) {
  Keys();
  EXPECT_EQ(Get("FIRST_WHERE"), "        \"(company = ?)\"\r\n        \"AND (CODE_LONG >= ' ')\"\r\n"
                                "        \"AND (sub >= 0)\"");
  EXPECT_EQ(Get("LAST_WHERE"), "        \"(company = ?)\"\r\n        \"AND (CODE_LONG <= 'zzzz')\"\r\n"
                               "        \"AND (sub <= 999)\"");
  EXPECT_EQ(Get("LAST_ORDER"), "        \"company DESC\"\r\n        \", CODE_LONG DESC\"\r\n        \", sub DESC\"");
  EXPECT_EQ(Numbers(Get("FIRST_BINDPARAM")), (std::vector<std::string>{"1"}));
  EXPECT_EQ(Numbers(Get("MATCH_BINDPARAM")), (std::vector<std::string>{"1", "2", "3"}));
}

// A navigated key column before a fixed one: the fixed column's parameter
// is the first marker of the statement, not its key position.
TEST_F(Ntx12, AFixedColumnAfterANavigatedOneIsBoundAsTheMarkerItFills) {
  Column("orders", "code", "A", "A", "4", "4");
  Column("orders", "company", "A", "A", "4", "4");
  Key("orders", {"code", "company"});
  Field("orders", "code", "K");
  EXPECT_EQ(Get("FIRST_WHERE"), "        \"(code >= ' ')\"\r\n        \"AND (company = ?)\"");
  EXPECT_EQ(Numbers(Get("FIRST_BINDPARAM")), (std::vector<std::string>{"1"}));
}

TEST_F(Ntx12, NextComparesTheKeyColumnByColumnWithMarkersInOrder) {
  Keys();
  EXPECT_EQ(Get("NEXT_WHERE"),
            "\r\n      \"company = ?\"\r\n      \"AND (\"\r\n"
            "      \"(company = ? AND \"\r\n      \"CODE_LONG > ?)\"\r\n"
            "      \" OR (company = ? AND \"\r\n      \"CODE_LONG = ? AND \"\r\n      \"sub > ?)\"\r\n      \")\"");
  EXPECT_EQ(Numbers(Get("NEXT_BINDPARAM")), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(Get("PREV_ORDER"), "      \"company DESC\"\r\n      \", CODE_LONG DESC\"\r\n      \", sub DESC\"");
}

// A key with no navigated column: PREV and NEXT find no row, with a
// condition the database accepts (no empty parentheses).
TEST_F(Ntx12, AKeyWithoutNavigatedColumnsReadsNoNeighbour) {
  Keys(false);
  const std::string where = Get("PREV_WHERE");
  EXPECT_EQ(where.find("\"AND (\"\r\n      \")\""), std::string::npos) << where;
  EXPECT_NE(where.find("      \"AND (\"\r\n      \"1 = 0\"\r\n      \")\""), std::string::npos) << where;
  EXPECT_EQ(Numbers(Get("PREV_BINDPARAM")), (std::vector<std::string>{"1", "2", "3"}));
}

// One navigated key column of each kind: the start values of FIRST and LAST
// and the sort direction follow its data type and the date direction.
TEST_F(Ntx12, StartValuesAndDirectionsOfASingleNavigatedColumn) {
  struct Case {
    const char* type;
    const char* storage;
    const char* input;
    const char* decimals;
    const char* direction;
    const char* first_where;
    const char* last_where;
    const char* first_order;
  };
  const Case cases[] = {
      {"N", "I", "7", "2", "FORWARD", "(due >= 0)", "(due <= 99999)", "due ASC"},
      {"D", "T", "11", "0", "FORWARD", "(due >= '01-JAN-1901')", "(due <= '01-JAN-2099')", "due ASC"},
      {"D", "T", "11", "0", "BACKWARD", "(due <= '01-JAN-2099')", "(due >= '01-JAN-1901')", "due DESC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.direction);
    d = reader::DesignIndexes{};
    SetUp();
    d.job.gVsDateDirection = c.direction;
    Column("orders", "due", c.type, c.storage, "8", c.input, c.decimals);
    Key("orders", {"due"});
    Field("orders", "due", "K");
    EXPECT_EQ(Get("FIRST_WHERE"), "        \"" + std::string(c.first_where) + "\"");
    EXPECT_EQ(Get("LAST_WHERE"), "        \"" + std::string(c.last_where) + "\"");
    EXPECT_EQ(Get("FIRST_ORDER"), "        \"" + std::string(c.first_order) + "\"");
    // A navigated column has no binding under FIRST and LAST, and its
    // neighbours are read without an equality part.
    EXPECT_EQ(Get("FIRST_BINDPARAM"), "");
    EXPECT_EQ(Get("LAST_BINDPARAM"), "");
    EXPECT_EQ(Numbers(Get("MATCH_BINDPARAM")), (std::vector<std::string>{"1"}));
    EXPECT_EQ(Get("MATCH_BINDPARAM").substr(Get("MATCH_BINDPARAM").size() - 2), "\r\n");
    const std::string next = Get("NEXT_WHERE");
    EXPECT_EQ(next.find("AND ("), std::string::npos) << next;
    EXPECT_EQ(next.substr(0, 2), "\r\n") << next;
  }
}

// Key positions that the dictionary leaves empty add nothing to any block,
// not even a line break: a key of parts 2, 4 and 5 reads as the same key at
// parts 1, 2 and 3, the first present part without "AND " or ", " and the
// parameters numbered as the markers stand.
TEST_F(Ntx12, EmptyKeyPositionsAddNothing) {
  Column("orders", "a", "A", "A", "4", "4");
  Column("orders", "b", "N", "I", "4", "5");
  Column("orders", "c", "A", "A", "4", "4");
  Prop("orders", "a");
  Field("orders", "b", "K");
  Field("orders", "c", "K");
  Key("orders", {"a", "b", "c"});
  std::vector<std::string> modes, dense;
  for (const char* read : {"FIRST", "PREV", "NEXT", "LAST", "MATCH"})
    for (const char* block : {"SELECT", "WHERE", "ORDER", "BINDPARAM", "BINDCOL", "INTO"}) {
      modes.push_back(std::string(read) + "_" + block);
      dense.push_back(Get(modes.back()));
    }
  EXPECT_EQ(dense[0 * 6 + 1], "        \"(a = ?)\"\r\n        \"AND (b >= 0)\"\r\n        \"AND (c >= ' ')\"");
  EXPECT_EQ(Numbers(dense[2 * 6 + 3]), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
  reader::KeyTabRow& k = d.KeyTabIndex[1];
  k = reader::KeyTabRow{};
  k.table = "orders";
  for (const auto& [position, column] : {std::pair<int, const char*>{1, "a"}, {3, "b"}, {4, "c"}}) {
    k.columns[static_cast<size_t>(position)] = column;
    k.coldef_links[static_cast<size_t>(position)] = d.GetColDefIndx("orders", column);
  }
  for (std::size_t i = 0; i < modes.size(); ++i) EXPECT_EQ(Get(modes[i]), dense[i]) << modes[i];
}

TEST_F(Ntx12, NoKeyDefinitionGivesNothingAndNoTrace) {
  Column("orders", "code", "A", "A", "4", "4");
  Prop("orders", "code");
  EXPECT_EQ(Get("FIRST_SELECT"), "");
  EXPECT_EQ(trace, "");
  Key("orders", {"code"});
  EXPECT_EQ(Get("FIRST_SELECT"), "        \"code\"");
  EXPECT_EQ(Get("FIRST_NONSENSE"), "");
  EXPECT_EQ(trace, "\r\nMTNTX12RSRVGetRecord, Mode 'FIRST_SELECT'\r\nMTNTX12RSRVGetRecord, Mode 'FIRST_NONSENSE'");
}

TEST_F(Ntx12, TheChildCheckComparesTheChildKeyWithTheMainKey) {
  Column("orders", "company", "A", "A", "4", "4");
  Column("orders", "code", "A", "A", "4", "4");
  Column("lines", "l_company", "A", "A", "4", "4");
  Column("lines", "l_code", "A", "A", "4", "4", "0", "", "LINE_CODE");
  Column("lines", "l_no", "N", "I", "2", "3");
  Key("orders", {"company", "code"});
  Key("lines", {"l_company", "l_code", "l_no"});
  reader::ChildTabRow c;
  c.table = "lines";
  d.ChildTabIndex.Append(c);
  EXPECT_EQ(MTNTX12RSRVChkChild(S(), 1, "1"), "          \"l_company\"");
  EXPECT_EQ(MTNTX12RSRVChkChild(S(), 1, "2"), "           \"(l_company = ?)\"\r\n           \"AND (LINE_CODE = ?)\"");
  const std::string b1 = MTNTX12RSRVChkChild(S(), 1, "B1");
  EXPECT_EQ(Numbers(b1), (std::vector<std::string>{"1", "2"}));
  EXPECT_NE(b1.find("p_orda->orders.code, 0,"), std::string::npos);
  EXPECT_EQ(MTNTX12RSRVChkChild(S(), 1, "9"), "");
  EXPECT_NE(trace.find("\r\nMTNTX12RSRVChkChild, Index ' 1', Marker '9'"), std::string::npos);
}

// The read of a related table: its key taken from the source table's
// foreign key, bound as parameters 1 to k, its columns selected by their SQL
// names, bound as text in select-list order and moved after the fetch.
TEST_F(Ntx12, TheRelatedReadTakesItsKeyFromTheForeignKey) {
  Column("cust", "company", "A", "A", "4", "4");
  Column("cust", "cust_no", "A", "A", "6", "6");
  Column("cust", "name", "A", "V", "30", "30", "0", "", "CUST_NAME");
  Key("cust", {"company", "cust_no"});
  for (const char* c : {"cust_no", "name", "company"}) Prop("cust", c);
  Related("cust", "orders", {"company", "cust_ref"});
  EXPECT_EQ(MTNTX12RSRVReadRel(S(), 1, "0"),
            "          memcpy(p_orda->cust.company, p_orda->orders.company,\r\n"
            "                 sizeof(p_orda->cust.company));\r\n"
            "          memcpy(p_orda->cust.cust_no, p_orda->orders.cust_ref,\r\n"
            "                 sizeof(p_orda->cust.cust_no));");
  // Each binding is followed by an empty line.
  const std::string b1 = MTNTX12RSRVReadRel(S(), 1, "B1");
  EXPECT_EQ(Numbers(b1), (std::vector<std::string>{"1", "2"}));
  EXPECT_NE(b1.find("             p_orda->cust.cust_no, 0,\r\n"), std::string::npos) << b1;
  EXPECT_NE(b1.find("goto sub_sql_error;\r\n\r\n    p_ordd.cust.l_cust_no"), std::string::npos) << b1;
  // The last one ends with one line end; the caller's makes its empty line.
  const std::string end = "SQL_SUCCESS) goto sub_sql_error;\r\n";
  EXPECT_EQ(b1.substr(b1.size() - end.size()), end) << b1;
  EXPECT_EQ(MTNTX12RSRVReadRel(S(), 1, "1"),
            "           \"cust_no\"\r\n           \", CUST_NAME\"\r\n           \", company\"");
  EXPECT_EQ(MTNTX12RSRVReadRel(S(), 1, "3"), "           \"(company = ?)\"\r\n           \"AND (cust_no = ?)\"");
  const std::string b2 = MTNTX12RSRVReadRel(S(), 1, "B2");
  EXPECT_EQ(b2.rfind("       status = SQLBindCol (statement_handle,\r\n                1, SQL_C_CHAR,\r\n"
                     "                p_ordd.cust.cust_no,\r\n                sizeof (p_ordd.cust.cust_no),\r\n"
                     "                &p_ordd.cust.l_cust_no);\r\n"
                     "       if (status != SQL_SUCCESS) goto sub_sql_error;\r\n",
                     0),
            0u)
      << b2;
  EXPECT_NE(b2.find("                2, SQL_C_CHAR,\r\n                p_ordd.cust.name,"), std::string::npos);
  EXPECT_NE(b2.find("                3, SQL_C_CHAR,\r\n                p_ordd.cust.company,"), std::string::npos);
  const std::string moves = MTNTX12RSRVReadRel(S(), 1, "2");
  std::size_t count = 0;
  for (std::size_t at = 0; (at = moves.find("== SQL_NULL_DATA)", at)) != std::string::npos; ++at) ++count;
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(moves.rfind("       if (p_ordd.cust.l_cust_no == SQL_NULL_DATA)\r\n", 0), 0u) << moves;
  trace.clear();
  EXPECT_EQ(MTNTX12RSRVReadRel(S(), 1, "4"), "");
  EXPECT_EQ(trace, "\r\nMTNTX12RSRVReadRel, Index ' 1', Marker '4'");
}

TEST_F(Ntx12, TheWriteStatementsNumberSetParametersBeforeKeyParameters) {
  Keys();
  Field("orders", "amount", "I");
  EXPECT_EQ(MTNTX12WSRVSaveRecord(S(), "UPDATE1"), "        \"amount = ?\"");
  EXPECT_EQ(Numbers(MTNTX12WSRVSaveRecord(S(), "UPDATE0")), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(MTNTX12WSRVDeleteRecord(S(), "1"),
            "        \"(company = ?)\"\r\n        \"AND (CODE_LONG = ?)\"\r\n        \"AND (sub = ?)\"");
  EXPECT_EQ(MTNTX12WSRVDeleteRecord(S(), "2"), "");
}

TEST_F(Ntx12, WorkspaceRecordsCarryTheAsciiAndTheCWidths) {
  Keys();
  Column("customer", "born", "D", "T", "8", "11");
  Prop("customer", "born");
  EXPECT_EQ(MTNTX12ASRVDeclareCombuf(S(), "COMBUF_A1"),
            "    orders RECORD\r\n      company      TEXT SIZE 4;\r\n      code      TEXT SIZE 4;\r\n"
            "      sub      TEXT SIZE 7;\r\n      amount      TEXT SIZE 19;\r\n    END RECORD;\r\n"
            "    customer RECORD\r\n      born      TEXT SIZE 23;\r\n    END RECORD;");
  const std::string work = MTNTX12ASRVDeclareCombuf(S(), "COMBUF_D1");
  EXPECT_NE(work.find("      company      TEXT SIZE 5;\r\n      l_company      INTEGER;\r\n"), std::string::npos);
  EXPECT_NE(work.find("      sub      TEXT SIZE 14;\r\n"), std::string::npos);
  EXPECT_NE(work.find("      born      TEXT SIZE 29;\r\n"), std::string::npos);
  EXPECT_EQ(MTNTX12ASRVDeclareCombuf(S(), "COMBUF_A2"), "");
  EXPECT_EQ(MTQYP01DSRVDeclareCombuf(S(), "COMBUF_D"),
            "     03 orders.\r\n        05 company      PIC X(4).\r\n        05 code      PIC X(4).\r\n"
            "        05 sub      PIC S9(4) COMP.\r\n        05 amount      COMP-2.\r\n"
            "     03 customer.\r\n        05 born      PIC S9(11)V9(7) COMP.");
}

}  // namespace
}  // namespace generator::tpserver

