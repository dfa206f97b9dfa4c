// The select-table server and TP client emitters on small designs: the
// workspace forms and pictures, the conversions, the page read of every
// environment, the order of a page read, and the page row as the client
// reads it against the server's workspace.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <sstream>

#include "design/generator/engine/insert_dispatch.h"
#include "design/generator/tpserver/stab_server.h"
#include "design/generator/tpserver/stab_tp_client.h"
#include "design/generator/tpserver/tests/cobc_check.h"
#include "design/generator/tpserver/tests/server_fixture.h"
#include "platform/base/text.h"
#include "platform/testing/testing.h"

namespace generator::tpserver {
namespace {

// The width of a column's value in the text form of a workspace, and the
// size of its text buffer in the records that the C servers bind.
TEST(ServerWidths, TextAndBindWidthsByStorageTypeAndLength) {
  const struct {
    const char* storage;
    const char* stored;
    const char* text;
    const char* bind;
  } cases[] = {
      {"A", "30", "30", "31"}, {"A", " 8 ", "8", "9"},  {"V", "30", "30", "31"}, {"I", "2", "7", "14"},
      {"I", "4", "12", "14"},  {"I", "8", "19", "23"},  {"F", "4", "12", "14"},  {"F", "8", "19", "23"},
      {"T", "8", "23", "29"},  {"T", "", "23", "29"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.storage) + " '" + c.stored + "'");
    EXPECT_EQ(ColumnTextWidth(c.storage, c.stored), c.text);
    EXPECT_EQ(CWidth(c.storage, c.stored), c.bind);
  }
}

class StabServer : public testing::ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    d.job.ModulePrefix = "ol";
    d.job.gVsMainTable = "orders";
    d.job.JobKind = "S_TAB";
    reader::ModuleDefRow m;
    m[reader::moddef::PC_BUFF_SIZE] = "20";
    d.ModuleDefIndex.Append(m);
  }
  int Grid(const std::string& table, const std::string& column, const std::string& format = "") {
    reader::GridColRow g;
    g.table = table;
    g.column = column;
    g.format = format;
    g.coldef_link = d.GetColDefIndx(table, column);
    return d.GridColIndex.Append(g);
  }
  // A criterion on `table`.`column`; a range gives its "tse2" row too.
  void Criterion(const std::string& table, const std::string& column, const std::string& type, bool range = false) {
    reader::SelectRow c;
    c.v[reader::selcrit::SELECT_TYPE] = type;
    const int crit = d.SelectIndex.Append(c);
    for (const char* word : {"tsel", "tse2"}) {
      if (std::string(word) == "tse2" && !range) break;
      reader::ScreenField f = reader::testing::Field(word, column, "I");
      f.coldef_link = d.GetColDefIndx(table, column);
      f.select_link = crit;
      f.control_name = std::string(word) + "_" + column;
      d.ScreenFieldIndex.Append(f);
    }
  }
  // Related table `table`, reached from `source` through its `column`.
  void Related(const std::string& table, const std::string& source, const std::string& column) {
    reader::UnityKeyRow u;
    u[reader::unitykey::SOURCE_TABLE] = source;
    u[reader::unitykey::KEY_COLUMN_1] = column;
    reader::RelTabRow r;
    r.table = table;
    r.unitykey_link = d.UnityKeyIndex.Append(u);
    d.RelTabIndex.Append(r);
  }
};

// The native COBOL picture of an integer by its stored length and decimal
// places: the digits of its size, as many of them after the point as it has
// places; places beyond its digits stand as scaling positions, so that the
// item keeps the size and the scale of the column.
TEST_F(StabServer, IntegerPicturesKeepTheSizeAndTheScale) {
  const struct {
    const char *stored, *decimals, *picture;
  } cases[] = {
      {"2", "0", "PIC S9(4) COMP."},         {"2", "-1", "PIC S9(4) COMP."},      {"4", "2", "PIC S9(7)V9(2) COMP."},
      {"8", "3", "PIC S9(15)V9(3) COMP."},   {"2", "3", "PIC S9(1)V9(3) COMP."},  {"2", "4", "PIC SV9(4) COMP."},
      {"2", "5", "PIC SVP(1)9(4) COMP."},    {"4", "9", "PIC SV9(9) COMP."},      {"4", "10", "PIC SVP(1)9(9) COMP."},
      {"8", "20", "PIC SVP(2)9(18) COMP."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " " + c.decimals);
    const int link = Column("orders", std::string("n") + c.stored + "_" + c.decimals, "N", "I", c.stored, "9", c.decimals);
    EXPECT_EQ(CobolNativeItem(S(), link, "", "x", 0), std::vector<std::string>{c.picture});
  }
}

// Orders with their customer: a number of two decimals, a date, a varying
// text, a local work field among them, the customer's name between the
// order's columns.
class StabOrders : public StabServer {
 protected:
  void SetUp() override {
    StabServer::SetUp();
    Column("orders", "id", "A", "A", "8", "8");
    Column("orders", "amount", "N", "I", "4", "12", "2");
    Column("orders", "shipped", "D", "T", "8", "11", "0", "DATE");
    Column("orders", "cust_id", "A", "A", "6", "6");
    Column("cust", "id", "A", "A", "6", "6");
    Column("cust", "name", "A", "V", "30", "30", "0", "", "CUST_NAME");
    Column("tloc_work", "mark", "A", "A", "1", "1");
    Key("orders", {"id"});
    Key("cust", {"id"});
    Related("cust", "orders", "cust_id");
    Grid("orders", "id");
    Grid("cust", "name");
    Grid("orders", "amount", "#,##0.00");
    Grid("tloc_work", "mark");
    Grid("orders", "shipped", "DD-MMM-YYYY");
    Criterion("orders", "amount", "!<", true);
    Criterion("cust", "name", "=");
  }
};

TEST_F(StabOrders, WorkspaceFormsAndPicturesFollowTheColumnTypes) {
  env = "QYP01";
  EXPECT_EQ(STQYP01DSRVDeclareCombuf(S(), "COMBUF_P"),
            "     03 orders.\r\n"
            "        05 id      PIC X(8).\r\n"
            "        05 amount      PIC S9(7)V9(2) COMP.\r\n"
            "        05 shipped      PIC S9(11)V9(7) COMP.\r\n"
            "     03 cust.\r\n"
            "        05 name      .\r\n"
            "        49 namel PIC S9(4) USAGE IS COMP.\r\n"
            "        49 namec PIC X(30).\r\n"
            "     03 tloc_work.\r\n"
            "        05 mark      PIC X(1).");
  EXPECT_EQ(STQYP01DSRVDeclareCombuf(S(), "SEL_VALUES_A"),
            "     03 tsel_amount      PIC X(12).\r\n     03 tse2_amount      PIC X(12).\r\n"
            "     03 tsel_name      PIC X(30).");
  EXPECT_EQ(STQYP01DSRVDeclareCombuf(S(), "SEL_VALUES_D"),
            "     03 tsel_amount      PIC S9(7)V9(2) COMP.\r\n     03 tse2_amount      PIC S9(7)V9(2) COMP.\r\n"
            "     03 tsel_name      .\r\n           49 namel PIC S9(4) USAGE IS COMP.\r\n"
            "           49 namec PIC X(30).");
  // The two pages of one copy book have indexes of their own names.
  EXPECT_EQ(STQYP01DSRVDeclareCombuf(S(), "PSIZE_A"),
            "     03 ol_page OCCURS 20 TIMES INDEXED BY ol_page_ind.");
  EXPECT_EQ(STQYP01DSRVDeclareCombuf(S(), "PSIZE_D"),
            "     03 ol_page OCCURS 20 TIMES INDEXED BY old_page_ind.");
  // QZV: the fields once by name with their native types, then the
  // selection fields; the structures list every page column.
  const std::string d1 = STQYP01ASRVDeclareCombuf(S(), "COMBUF_D1");
  EXPECT_NE(d1.find("DEFINE FIELD amount\r\n       DESCRIPTION IS  /*  */\r\n"
                    "       DATATYPE IS SIGNED LONGWORD SCALE -2.\r\n"),
            std::string::npos)
      << d1;
  EXPECT_NE(d1.find("       DATATYPE IS VARYING STRING SIZE IS 30."), std::string::npos);
  EXPECT_NE(d1.find("DEFINE FIELD tse2_amount"), std::string::npos);
  EXPECT_EQ(STQYP01ASRVDeclareCombuf(S(), "COMBUF_A2").substr(0, 47), "    orders STRUCTURE.\r\nid.\r\namount.\r\nshipped.\r\n");
  // TXX02: the row record in text.
  env = "TXX02";
  EXPECT_NE(STQYP01DSRVDeclareCombuf(S(), "COMBUF_P").find("        05 shipped      PIC X(23)."), std::string::npos);
  // NTX12: text widths and bind widths with their length fields.
  env = "NTX12";
  EXPECT_EQ(STNTX12ASRVDeclareCombuf(S(), "SEL_VALUES_D"),
            "tsel_amount      TEXT SIZE 14;\r\nl_tsel_amount      INTEGER;\r\n"
            "tse2_amount      TEXT SIZE 14;\r\nl_tse2_amount      INTEGER;\r\n"
            "tsel_name      TEXT SIZE 31;\r\nl_tsel_name      INTEGER;");
  EXPECT_NE(STNTX12ASRVDeclareCombuf(S(), "COMBUF_A1").find("        shipped      TEXT SIZE 23;"), std::string::npos);
  EXPECT_EQ(STNTX12ASRVDeclareCombuf(S(), "COMBUF_A2"), "");
  EXPECT_NE(trace.find("\r\nSTNTX12ASRVDeclareCombuf, Mode 'COMBUF_A2'"), std::string::npos);
}

TEST_F(StabOrders, ConversionsCallTheRoutineOfEachType) {
  env = "QYP01";
  EXPECT_EQ(STQYP01CSRVFromReq(S()),
            "          MOVE 2 TO t_dec\r\n          CALL \"MLC_A_LONG\" USING\r\n"
            "               BY REFERENCE tsel_amount OF old\r\n               BY REFERENCE t_dec\r\n"
            "               BY DESCRIPTOR tsel_amount OF ola\r\n"
            "          MOVE 2 TO t_dec\r\n          CALL \"MLC_A_LONG\" USING\r\n"
            "               BY REFERENCE tse2_amount OF old\r\n               BY REFERENCE t_dec\r\n"
            "               BY DESCRIPTOR tse2_amount OF ola\r\n"
            "          MOVE tsel_name OF ola TO namec OF tsel_name OF old\r\n"
            "          MOVE 30 TO namel OF tsel_name OF old");
  const std::string to = STQYP01CSRVToReq(S());
  // A varying text comes back as its characters up to its length.
  const std::string name = "name OF cust OF ol_page OF old(t_counter)";
  EXPECT_NE(to.find("            MOVE SPACES TO name OF cust OF ol_page OF ola(t_counter)\r\n"
                    "            IF namel OF " + name + " > 0\r\n"
                    "               MOVE namec OF " + name + " (1:namel OF " + name + ")\r\n"
                    "                  TO name OF cust OF ol_page OF ola(t_counter)\r\n"
                    "            END-IF\r\n"),
            std::string::npos)
      << to;
  EXPECT_NE(to.find("            CALL \"MLC_YLZD_A\" USING\r\n"
                    "                 BY REFERENCE shipped OF orders OF ol_page OF old(t_counter)\r\n"
                    "                 BY DESCRIPTOR shipped OF orders OF ol_page OF ola(t_counter)"),
            std::string::npos)
      << to;
  // A column without a definition leaves an empty line in its place.
  d.GridColIndex[1].coldef_link = 0;
  EXPECT_EQ(STQYP01CSRVToReq(S()).substr(0, 2), "\r\n");
}

// No selection entry gives no text; a page column of the same name in two
// tables is converted in each, qualified by its own table; a column of a
// local work table is converted like any other; a floating-point column
// moves its decimals too; a selection entry without a definition leaves an
// empty line.
TEST_F(StabServer, ConversionsOfEveryEntryInItsOrder) {
  env = "QYX01";
  EXPECT_EQ(STQYP01CSRVFromReq(S()), "");
  Column("orders", "id", "A", "A", "8", "8");
  Column("cust", "id", "N", "I", "2", "4");
  Column("tloc_work", "mark", "A", "A", "1", "1");
  Column("orders", "rate", "N", "F", "4", "9", " 3 ");
  for (const char* t : {"orders", "cust", "tloc_work"}) Grid(t, std::string(t) == "tloc_work" ? "mark" : "id");
  Grid("orders", "rate");
  const std::string page = " OF ol_page OF ol";
  EXPECT_EQ(STQYP01CSRVToReq(S()),
            "            MOVE id OF orders" + page + "d(t_counter) TO id OF orders" + page + "a(t_counter)\r\n"
            "            MOVE 0 TO t_dec\r\n            CALL \"MLC_WORD_A\" USING\r\n"
            "                 BY REFERENCE id OF cust" + page + "d(t_counter)\r\n                 BY REFERENCE t_dec\r\n"
            "                 BY DESCRIPTOR id OF cust" + page + "a(t_counter)\r\n"
            "            MOVE mark OF tloc_work" + page + "d(t_counter) TO mark OF tloc_work" + page + "a(t_counter)\r\n"
            "            MOVE 3 TO t_dec\r\n            CALL \"MLC_FLO4_A\" USING\r\n"
            "                 BY REFERENCE rate OF orders" + page + "d(t_counter)\r\n"
            "                 BY REFERENCE t_dec\r\n                 BY DESCRIPTOR rate OF orders" + page +
            "a(t_counter)");
  Criterion("orders", "id", "=");
  Criterion("orders", "rate", "=");
  d.ScreenFieldIndex[1].coldef_link = 0;
  EXPECT_EQ(STQYP01CSRVFromReq(S()),
            "\r\n          MOVE 3 TO t_dec\r\n          CALL \"MLC_A_FLO4\" USING\r\n"
            "               BY REFERENCE tsel_rate OF old\r\n               BY REFERENCE t_dec\r\n"
            "               BY DESCRIPTOR tsel_rate OF ola");
}

TEST_F(StabOrders, ThePageReadOfEachForm) {
  env = "QYP01";
  EXPECT_EQ(STQYP01RSRVGetPage(S(), "SELECT"),
            "            orders.id\r\n            ,cust.CUST_NAME\r\n            ,orders.amount\r\n"
            "            ,orders.shipped");
  EXPECT_EQ(STQYP01RSRVGetPage(S(), "FROM_REL"), "          ,DB1.cust cust");
  EXPECT_EQ(STQYP01RSRVGetPage(S(), "WHERE"),
            "            orders.cust_id = cust.id AND \r\n"
            "            orders.amount >= :old.tsel_amount\r\n"
            "             AND orders.amount <= :old.tse2_amount\r\n"
            "             AND cust.CUST_NAME LIKE :old.tsel_name");
  EXPECT_EQ(STQYP01RSRVGetPage(S(), "INTO"),
            "              :ol_tpage.orders.id:t_nulind\r\n              ,:ol_tpage.cust.name:t_nulind\r\n"
            "              ,:ol_tpage.orders.amount:t_nulind\r\n              ,:ol_tpage.orders.shipped:t_nulind");
  EXPECT_EQ(STQYP01RSRVGetPage(S(), "SKIPINTO"),
            "              :t_column_data:t_nulind\r\n              ,:t_column_data:t_nulind\r\n"
            "              ,:t_column_data:t_nulind\r\n              ,:t_column_data:t_nulind");
  env = "TXX02";
  EXPECT_EQ(STQYP01RSRVGetPage(S(), "SELECT"),
            "\t\t   orders.id\r\n\t\t   , cust.CUST_NAME\r\n\t\t   , TO_CHAR(orders.amount)\r\n"
            "\t\t   , TO_CHAR(orders.shipped,'YYYY-MM-DD HH24:MI:SS\".00\"')");
  EXPECT_NE(STQYP01RSRVGetPage(S(), "WHERE").find("\t\t     AND orders.amount <= TO_NUMBER(:ola.tse2_amount)"),
            std::string::npos);
  EXPECT_EQ(STQYP01RSRVGetPage(S(), "MOVE").find(
                "\t\t      MOVE id OF orders OF ol_tpage TO id OF orders OF ol_page OF ola(t_counter)\r\n"),
            0u);
  EXPECT_EQ(STQYP01RSRVGetPage(S(), "BINDCOL"), "");
}

// Every region of the Oracle form, with a related table under its database
// name; then the Rdb form where a key link's source column has no
// definition (an empty name after its table) and where a related table
// without key ends the search condition before the selection values.
TEST_F(StabOrders, EveryRegionOfTheOracleFormAndTheEndsOfTheCondition) {
  reader::TabDefRow t;
  t.v[reader::tabdef::TABLE_NAME_LONG] = "CUSTOMERS";
  d.RelTabIndex[1].tabdef_link = d.TabDefIndex.Append(t);
  Criterion("orders", "shipped", "<");
  env = "TXX02";
  const struct {
    const char* mode;
    std::string text;
  } cases[] = {
      {"FROM_REL", "\t\t    ,CUSTOMERS cust"},
      {"WHERE",
       "\t\t    orders.cust_id = cust.id AND \r\n"
       "\t\t    orders.amount >= TO_NUMBER(:ola.tsel_amount)\r\n"
       "\t\t     AND orders.amount <= TO_NUMBER(:ola.tse2_amount)\r\n"
       "\t\t     AND cust.CUST_NAME LIKE :ola.tsel_name\r\n"
       "\t\t     AND orders.shipped < TO_DATE(:ola.tsel_shipped,'DD-Mon-YYYY HH24:MI:SS---',"
       "'NLS_DATE_LANGUAGE = American')"},
      {"ORDERBY", "\t\t    orders.amount\r\n\t\t    , cust.CUST_NAME\r\n\t\t    , orders.shipped\r\n\t\t    , orders.id"},
      {"SKIPINTO", "\t\t      :t_column_data\r\n\t\t      ,:t_column_data\r\n\t\t      ,:t_column_data\r\n"
                   "\t\t      ,:t_column_data"},
      {"INTO", "\t\t      :ol_tpage.orders.id\r\n\t\t      ,:ol_tpage.cust.name\r\n"
               "\t\t      ,:ol_tpage.orders.amount\r\n\t\t      ,:ol_tpage.orders.shipped"},
      {"MOVE",
       "\t\t      MOVE id OF orders OF ol_tpage TO id OF orders OF ol_page OF ola(t_counter)\r\n"
       "\t\t      MOVE name OF cust OF ol_tpage TO name OF cust OF ol_page OF ola(t_counter)\r\n"
       "\t\t      MOVE amount OF orders OF ol_tpage TO amount OF orders OF ol_page OF ola(t_counter)\r\n"
       "\t\t      MOVE shipped OF orders OF ol_tpage TO shipped OF orders OF ol_page OF ola(t_counter)"},
  };
  for (const auto& c : cases) EXPECT_EQ(STQYP01RSRVGetPage(S(), c.mode), c.text) << c.mode;
  env = "QYP01";
  EXPECT_EQ(STQYP01RSRVGetPage(S(), "FROM_REL"), "          ,DB1.CUSTOMERS cust");
  d.UnityKeyIndex[d.RelTabIndex[1].unitykey_link][reader::unitykey::KEY_COLUMN_1] = "cust_no";
  EXPECT_EQ(STQYP01RSRVGetPage(S(), "WHERE").rfind("            orders. = cust.id AND \r\n"
                                                   "            orders.amount >= :old.tsel_amount\r\n",
                                                   0),
            0u);
  Column("ship", "code", "A", "A", "2", "2");
  Related("ship", "orders", "code");
  EXPECT_EQ(STQYP01RSRVGetPage(S(), "WHERE"), "            orders. = cust.id AND \r\n");
}

// A fetched row reaches its page element whole through the page moves:
// the row record and the page declare a column alike (a varying text as its
// length and its characters in both converted records, every column as text
// in the text records), so one move of a column keeps its length and its
// characters.
TEST_F(StabServer, ThePageMovesKeepAFetchedRowWhole) {
  Column("orders", "ono", "A", "A", "8", "8");
  Column("cust", "cname", "A", "V", "30", "30");
  Column("orders", "amount", "N", "I", "4", "12");
  for (const char* c : {"ono", "cname", "amount"}) Grid(std::string(c) == "cname" ? "cust" : "orders", c);
  const std::string ws = "IDENTIFICATION DIVISION.\nPROGRAM-ID. PAGERUN.\nDATA DIVISION.\nWORKING-STORAGE SECTION.\n"
                         "01 t_counter PIC S9(4) COMP.\n01 shown PIC 9(4).\n01 ol_tpage.\n";
  platform::testing::TempDir dir;
  env = "QYP01";
  const std::string native =
      ws + STQYP01DSRVDeclareCombuf(S(), "COMBUF_P") + "\n01 old.\n" + STQYP01DSRVDeclareCombuf(S(), "PSIZE_D") +
      "\n" + STQYP01DSRVDeclareCombuf(S(), "COMBUF_D") +
      "\nPROCEDURE DIVISION.\n    MOVE 2 TO t_counter\n    MOVE \"A17\" TO ono OF orders OF ol_tpage\n"
      "    MOVE 5 TO cnamel OF cname OF cust OF ol_tpage\n"
      "    MOVE \"Smith and Sons\" TO cnamec OF cname OF cust OF ol_tpage\n"
      "    MOVE 1234 TO amount OF orders OF ol_tpage\n" +
      STQYP01RSRVGetPage(S(), "MOVE") +
      "\n    MOVE cnamel OF cname OF cust OF ol_page OF old(2) TO shown\n"
      "    DISPLAY ono OF orders OF ol_page OF old(2) \"|\" shown \"|\"\n"
      "            cnamec OF cname OF cust OF ol_page OF old(2) (1:shown) \"|\"\n"
      "    MOVE amount OF orders OF ol_page OF old(2) TO shown\n    DISPLAY shown\n    STOP RUN.\n";
  EXPECT_EQ(testing::CobcRunOutput(native, dir.path() / "native"), "A17     |0005|Smith|\n1234\n") << native;
  env = "TXX02";
  const std::string text =
      ws + STQYP01DSRVDeclareCombuf(S(), "COMBUF_P") + "\n01 ola.\n" + STQYP01DSRVDeclareCombuf(S(), "PSIZE_A") +
      "\n" + STQYP01DSRVDeclareCombuf(S(), "COMBUF_A") +
      "\nPROCEDURE DIVISION.\n    MOVE 2 TO t_counter\n    MOVE \"Smith\" TO cname OF cust OF ol_tpage\n"
      "    MOVE \"12.34\" TO amount OF orders OF ol_tpage\n" +
      STQYP01RSRVGetPage(S(), "MOVE") +
      "\n    DISPLAY \"|\" cname OF cust OF ol_page OF ola(2) \"|\" amount OF orders OF ol_page OF ola(2) \"|\"\n"
      "    STOP RUN.\n";
  EXPECT_EQ(testing::CobcRunOutput(text, dir.path() / "text"),
            "|Smith" + std::string(25, ' ') + "|12.34" + std::string(7, ' ') + "|\n")
      << text;
}

TEST_F(StabOrders, TheNtx12PageReadBindsWhatItSelects) {
  const std::string where = STNTX12RSRVGetPage(S(), "WHERE");
  EXPECT_EQ(where, "      \"orders.cust_id = cust.id AND \"\r\n      \"orders.amount >= ?\"\r\n"
                   "      \" AND orders.amount <= ?\"\r\n      \" AND cust.CUST_NAME LIKE ?\"");
  // One parameter per marker, numbered as they stand; an empty line between.
  const std::string params = STNTX12RSRVGetPage(S(), "BINDPARAM");
  for (const char* piece : {"             1, SQL_PARAM_INPUT", "             2, SQL_PARAM_INPUT",
                            "             3, SQL_PARAM_INPUT", "p_old.tse2_amount", "\r\n\r\n"})
    EXPECT_NE(params.find(piece), std::string::npos) << piece;
  EXPECT_EQ(params.substr(params.size() - 2), "\r\n");
  // The columns bound without a gap where the local work field stands.
  const std::string cols = STNTX12RSRVGetPage(S(), "BINDCOL");
  EXPECT_NE(cols.find("             4, SQL_C_CHAR,\r\n             p_ol_tpage.orders.shipped,"), std::string::npos)
      << cols;
  EXPECT_EQ(cols.find("mark"), std::string::npos);
  const std::string move = STX12GetPageMove(S(), "orders", "amount", d.GetColDefIndx("orders", "amount"));
  EXPECT_NE(move.find("                memset(p_ola->ol_page[t_counter].orders.amount +\r\n"
                      "                       sizeof(p_ola->ol_page[t_counter].orders.amount) - 1, '0', 1);"),
            std::string::npos)
      << move;
  // A text is copied for its own length into a blank field: a shorter
  // value (a varying text ends at its terminating zero) keeps nothing of the
  // longer one the row record held before.
  trace.clear();
  const std::string text = STX12GetPageMove(S(), "cust", "name", d.GetColDefIndx("cust", "name"));
  EXPECT_EQ(trace, "\r\nSTX12GetPageMove, Index '" + std::to_string(d.GetColDefIndx("cust", "name")) +
                       "', TblName 'cust', ColName 'name'");
  EXPECT_EQ(text.rfind("             memset(p_ola->ol_page[t_counter].cust.name, ' ',\r\n"
                       "                    sizeof(p_ola->ol_page[t_counter].cust.name));\r\n"
                       "             if (p_ol_tpage.cust.l_name == SQL_NULL_DATA)\r\n",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("                       (strlen(p_ol_tpage.cust.name) < sizeof(p_ola->ol_page[t_counter].cust.name)"
                      " ? strlen(p_ol_tpage.cust.name) : sizeof(p_ola->ol_page[t_counter].cust.name)));"),
            std::string::npos)
      << text;
  // A related table without key entry ends the conditions and the
  // parameters at the same place.
  d.KeyTabIndex.Clear();
  Key("orders", {"id"});
  EXPECT_EQ(STNTX12RSRVGetPage(S(), "WHERE"), "");
  EXPECT_EQ(STNTX12RSRVGetPage(S(), "BINDPARAM"), "");
}

// A column name in two tables of the page, whose tables alternate in the
// list: the QZV text defines it once, with the type of its first page
// column, and lists it in both structures; STDL and COBOL declare it in each
// table's single group with that table's own type.
TEST_F(StabServer, AColumnNameOfTwoTablesAndTablesThatAlternate) {
  Column("orders", "id", "A", "A", "8", "8");
  Column("orders", "note", "A", "V", "30", "30");
  Column("cust", "id", "N", "I", "4", "9");
  Key("orders", {"id"});
  Grid("orders", "id");
  Grid("cust", "id");
  Grid("orders", "note");
  Criterion("orders", "id", "=");
  const std::string desc = "       DESCRIPTION IS  /*  */\r\n";
  EXPECT_EQ(STQYP01ASRVDeclareCombuf(S(), "COMBUF_A1"),
            "DEFINE FIELD id\r\n" + desc + "       DATATYPE IS TEXT SIZE IS 8.\r\n" +
                "DEFINE FIELD note\r\n" + desc + "       DATATYPE IS TEXT SIZE IS 30.\r\n" +
                "DEFINE FIELD tsel_id\r\n" + desc + "       DATATYPE IS TEXT SIZE IS 8.");
  EXPECT_EQ(STQYP01ASRVDeclareCombuf(S(), "COMBUF_D1"),
            "DEFINE FIELD id\r\n" + desc + "       DATATYPE IS TEXT SIZE IS 8.\r\n" +
                "DEFINE FIELD note\r\n" + desc + "       DATATYPE IS VARYING STRING SIZE IS 30.\r\n" +
                "DEFINE FIELD tsel_id\r\n" + desc + "       DATATYPE IS TEXT SIZE IS 8.");
  const std::string structures =
      "    orders STRUCTURE.\r\nid.\r\nnote.\r\n    END orders STRUCTURE.\r\n"
      "    cust STRUCTURE.\r\nid.\r\n    END cust STRUCTURE.";
  using Emitter = std::string (*)(const ServerScope&, const std::string&);
  const struct {
    Emitter emit;
    const char* mode;
    std::string text;
  } cases[] = {
      {STQYP01ASRVDeclareCombuf, "COMBUF_A2", structures},
      {STQYP01ASRVDeclareCombuf, "COMBUF_D2", structures},
      {STQYP01ASRVDeclareCombuf, "COMBUF_P", structures},
      {STQYX01ASRVDeclareCombuf, "COMBUF_A1",
       "      orders RECORD\r\n        id      TEXT SIZE 8;\r\n        note      TEXT SIZE 30;\r\n"
       "      END RECORD;\r\n      cust RECORD\r\n        id      TEXT SIZE 12;\r\n      END RECORD;"},
      {STQYX01ASRVDeclareCombuf, "COMBUF_A2", ""},
      {STQYP01DSRVDeclareCombuf, "COMBUF_A",
       "        05 orders.\r\n           07 id      PIC X(8).\r\n           07 note      PIC X(30).\r\n"
       "        05 cust.\r\n           07 id      PIC X(12)."},
      {STQYP01DSRVDeclareCombuf, "COMBUF_D",
       "        05 orders.\r\n           07 id      PIC X(8).\r\n           07 note      .\r\n"
       "           49 notel PIC S9(4) USAGE IS COMP.\r\n           49 notec PIC X(30).\r\n"
       "        05 cust.\r\n           07 id      PIC S9(9) COMP."},
      {STQYP01DSRVDeclareCombuf, "COMBUF_X", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.emit(S(), c.mode), c.text) << c.mode;
}

// Only a table name of more than four characters that begins with "TLOC_"
// names a local work table; "=" compares a number for equality.
TEST_F(StabServer, TheLocalWorkTablesOfThePageRead) {
  // The grid in this order: a table of four characters, a local work table,
  // the main table.
  for (const auto& [table, column] : {std::pair<const char*, const char*>{"tloc", "flag"}, {"tloc_w", "mark"}}) {
    Column(table, column, "A", "A", "1", "1");
    Grid(table, column);
  }
  Column("orders", "id", "N", "I", "4", "9");
  Grid("orders", "id");
  Key("orders", {"id"});
  Criterion("orders", "id", "=");
  env = "QYP01";
  EXPECT_EQ(STQYP01RSRVGetPage(S(), "SELECT"), "            tloc.flag\r\n            ,orders.id");
  EXPECT_EQ(STQYP01RSRVGetPage(S(), "INTO"),
            "              :ol_tpage.tloc.flag:t_nulind\r\n              ,:ol_tpage.orders.id:t_nulind");
  EXPECT_EQ(STQYP01RSRVGetPage(S(), "MOVE"),
            "              MOVE flag OF tloc OF ol_tpage TO flag OF tloc OF ol_page OF old(t_counter)\r\n"
            "              MOVE id OF orders OF ol_tpage TO id OF orders OF ol_page OF old(t_counter)");
  EXPECT_EQ(STQYP01RSRVGetPage(S(), "WHERE"), "            orders.id = :old.tsel_id");
  EXPECT_EQ(STQYP01RSRVGetPage(S(), "FROM_REL"), "");
  EXPECT_EQ(STQYP01RSRVGetPage(S(), "ORDERBY"), "            orders.id");
  EXPECT_EQ(STQYP01RSRVGetPage(S(), "PAGE"), "");
  EXPECT_NE(trace.find("\r\nSTQYP01RSRVGetPage, Mode 'PAGE'"), std::string::npos);
}

// The order of a page read is total: a key column of the main table named
// like a criterion's column of another table still sorts; without a key
// the read columns follow.
// The page size reaches every server's page declaration as the whole number
// the clients declare, whatever else its dictionary text holds.
TEST_F(StabServer, ThePageSizeIsWrittenAsANumber) {
  const struct {
    std::string stored, size;
  } cases[] = {{"20", "20"}, {" 15", "15"}, {"20 TIMES.\r\n       CALL \"SYSTEM\"", "20"}, {"", "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    d.ModuleDefIndex[1][reader::moddef::PC_BUFF_SIZE] = c.stored;
    EXPECT_EQ(STQYP01ASRVDeclareCombuf(S(), "PSIZE_A"), "    OCCURS " + c.size + " TIMES");
    EXPECT_EQ(STQYX01ASRVDeclareCombuf(S(), "PSIZE_A"), "    ol_page ARRAY SIZE " + c.size + " OF RECORD");
    EXPECT_EQ(STNTX12ASRVDeclareCombuf(S(), "PSIZE_A"), "    ol_page ARRAY SIZE " + c.size + " OF RECORD");
    EXPECT_EQ(STQYP01DSRVDeclareCombuf(S(), "PSIZE_D"),
              "     03 ol_page OCCURS " + c.size + " TIMES INDEXED BY old_page_ind.");
  }
}

TEST_F(StabServer, ThePageOrderIsTotal) {
  Column("orders", "id", "A", "A", "8", "8");
  Column("orders", "cust_id", "A", "A", "6", "6");
  Column("cust", "id", "A", "A", "6", "6");
  Key("orders", {"id"});
  Key("cust", {"id"});
  Related("cust", "orders", "cust_id");
  Grid("cust", "id");
  Grid("orders", "id");
  Criterion("cust", "id", "!<");
  env = "QYP01";
  EXPECT_EQ(STQYP01RSRVGetPage(S(), "ORDERBY"), "            cust.id\r\n            , orders.id");
  EXPECT_EQ(STNTX12RSRVGetPage(S(), "ORDERBY"), "      \"cust.id\"\r\n      \", orders.id\"");
  d.KeyTabIndex.Clear();
  Key("cust", {"id"});
  EXPECT_EQ(STQYP01RSRVGetPage(S(), "ORDERBY"), "            cust.id\r\n            , orders.id");
}

// The fields of a page row as the client module declares and reads them
// and as the server's workspace lays them out, for a grid whose tables
// alternate and that holds a local work field.
TEST_F(StabOrders, TheClientReadsThePageRowAsTheServerLaysItOut) {
  // (table_column, width) in the order of the server's text workspace.
  std::vector<std::pair<std::string, std::string>> server;
  {
    std::istringstream in(STQYX01ASRVDeclareCombuf(S(), "COMBUF_A1"));
    std::string table;
    const std::regex group(R"(^ {6}(\w+) RECORD\r?$)"), field(R"(^ {8}(\w+) {6}TEXT SIZE (\d+);\r?$)");
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
      if (std::regex_match(line, m, group)) table = m[1];
      if (std::regex_match(line, m, field)) server.emplace_back(table + "_" + std::string(m[1]), m[2]);
    }
  }
  ASSERT_EQ(server.size(), 5u);
  for (const char* version : {"VB4", "VB432"}) {
    SCOPED_TRACE(version);
    this->version = version;
    const bool entity = this->version == "VB432";
    TpPageRow row;
    // The declared row.
    std::vector<std::pair<std::string, std::string>> declared;
    {
      std::istringstream in(STQYP01TBASDeclare(S(), row, "COMBUF"));
      const std::regex field(entity ? R"(^ {4}tVs(\w+) As String \* (\d+)\r?$)" : R"(^ {5}(\w+) As String \* (\d+)\r?$)");
      std::smatch m;
      for (std::string line; std::getline(in, line);)
        if (std::regex_match(line, m, field)) declared.emplace_back(m[1], m[2]);
    }
    EXPECT_EQ(declared, server);
    EXPECT_EQ(row.length, 8 + 12 + 23 + 30 + 1);
    // The reading: each step past a field names it; a field is read where
    // the steps before it put the position.
    std::vector<std::string> steps;
    {
      std::istringstream in(STQYP01TBASGetPage(S(), "CONV"));
      const std::regex step(entity ? R"(^ +pViRecPos = pViRecPos \+ Len\(mVuolPage\.tVs(\w+)\)\r?$)"
                                   : R"(^ +t_recpos = t_recpos \+ Len\(ol_page\.(\w+)\)\r?$)");
      const std::regex read(entity ? R"(Mid\(pVsPageRecord, pViRecPos, Len\(mVuolPage\.tVs(\w+)\)\))"
                                   : R"(Mid\(t_page_record, t_recpos, Len\(ol_page\.(\w+)\)\))");
      std::smatch m;
      for (std::string line; std::getline(in, line);) {
        if (std::regex_match(line, m, step)) {
          steps.push_back(m[1]);
        } else if (std::regex_search(line, m, read)) {
          // Read at the position of the field that comes next.
          EXPECT_EQ(m[1].str(), server.at(steps.size()).first) << line;
        }
      }
    }
    std::vector<std::string> fields;
    for (const auto& f : server) fields.push_back(f.first);
    EXPECT_EQ(steps, fields);
  }
}

TEST_F(StabOrders, TheClientModuleOfTheArrayAndEntityForms) {
  version = "VB4";
  TpPageRow row;
  STQYP01TBASDeclare(S(), row, "COMBUF");
  EXPECT_EQ(STQYP01TBASDeclare(S(), row, "PSIZE"), "     ol_page_info As String * 1480");
  const std::string sel = STQYP01TBASGetPage(S(), "SEL_VALUES");
  EXPECT_EQ(sel,
            "    Call WOLK_ConvertNum(\"DB_OUT\", tsel_amount, t_tmp_data, \"#########0.00\")\r\n"
            "    RSet ol_noio(p_curr_indx).tsel_amount = t_tmp_data\r\n"
            "    Call WOLK_ConvertNum(\"DB_OUT\", tse2_amount, t_tmp_data, \"#########0.00\")\r\n"
            "    RSet ol_noio(p_curr_indx).tse2_amount = t_tmp_data\r\n"
            "    ol_noio(p_curr_indx).tsel_name = String(Len(ol_noio(p_curr_indx).tsel_name), \"%\")\r\n"
            "    Mid$(ol_noio(p_curr_indx).tsel_name, 1, Len(tsel_name)) = tsel_name");
  // No ReDim for the local work field; the line end of its place stays.
  EXPECT_EQ(STQYP01TBASGetPage(S(), "DIM_ARR"),
            "       ReDim t_c_orders_id(1 To noOfRows)\r\n       ReDim t_c_cust_name(1 To noOfRows)\r\n"
            "       ReDim t_c_orders_amount(1 To noOfRows)\r\n       ReDim t_c_orders_shipped(1 To noOfRows)");
  const std::string conv = STQYP01TBASGetPage(S(), "CONV");
  EXPECT_NE(conv.find("           Call WOLK_ConvertDate(Mid(t_page_record, t_recpos, Len(ol_page.orders_shipped)), "
                      "PELX_date_format, t_tmp_data, \"DD-MMM-YYYY\",  t_date_ok)\r\n"
                      "           t_c_orders_shipped(indx) = Format$(t_tmp_data, \"DD-MMM-YYYY\")"),
            std::string::npos)
      << conv;
  EXPECT_EQ(STQYP01TBASd_GetPage(S()),
            "Function old_GetPage (p_curr_indx%, p_method$, rowsPerPage As Integer, ByVal tsel_amount As String, "
            "ByVal tse2_amount As String, ByVal tsel_name As String, t_c_orders_id() As String, "
            "t_c_cust_name() As String, t_c_orders_amount() As String, t_c_tloc_work_mark() As String, "
            "t_c_orders_shipped() As String) As Integer");
  version = "VB432";
  EXPECT_EQ(STQYP01TBASDeclare(S(), row, "SEL_VALUES"),
            "    F_orders_amount As String * 12\r\n    T_orders_amount As String * 12\r\n"
            "    F_cust_name As String * 30");
  EXPECT_NE(STQYP01TBASGetPage(S(), "SEL_VALUES").find("    RSet mVuolAscWksp.T_orders_amount = pVsTmpData"),
            std::string::npos);
  // A page longer than 16 bits stops the emitter with an overflow.
  d.ModuleDefIndex[1][reader::moddef::PC_BUFF_SIZE] = "500";
  EXPECT_THROW(STQYP01TBASDeclare(S(), row, "PSIZE"), GenRuntimeError);
}

// The COBOL server files of an orders module as the generator fills its
// templates: each section before its end marker, the module's prefix in
// place of the template's. The copy book with a varying text, a range
// selection, two tables with a column of one name, a date and a local work
// field, and the programs that copy it, compile.
class StabOrdersCobol : public StabServer {
 protected:
  void SetUp() override {
    StabServer::SetUp();
    Column("orders", "order_no", "A", "A", "8", "8");
    Column("orders", "amount", "N", "I", "4", "12", "2");
    Column("orders", "weight", "N", "F", "8", "19", "1");
    Column("orders", "shipped", "D", "T", "8", "11", "0", "DATE");
    Column("orders", "cust_no", "A", "A", "6", "6");
    Column("cust", "cust_no", "A", "A", "6", "6");
    Column("cust", "name", "A", "V", "30", "30", "0", "", "CUST_NAME");
    Column("tloc_work", "mark", "A", "A", "1", "1");
    // Integers with as many decimal places as digits, and with more.
    Column("orders", "rate", "N", "I", "2", "5", "4");
    Column("orders", "ratio", "N", "I", "4", "11", "10");
    Key("orders", {"order_no"});
    Key("cust", {"cust_no"});
    Related("cust", "orders", "cust_no");
    Grid("orders", "order_no");
    Grid("cust", "name");
    Grid("orders", "amount", "#,##0.00");
    Grid("cust", "cust_no");
    Grid("orders", "cust_no");
    Grid("tloc_work", "mark");
    Grid("orders", "weight");
    Grid("orders", "shipped", "DD-MMM-YYYY");
    Grid("orders", "rate");
    Grid("orders", "ratio");
    Criterion("orders", "amount", "!<", true);
    Criterion("cust", "name", "=");
    Criterion("orders", "shipped", "=");
    Criterion("orders", "rate", "!<", true);
  }
  std::string Filled(const std::string& name, const std::vector<std::string>& markers,
                     const std::function<std::string(const std::string&)>& emit) {
    std::string text = platform::ReadFileBytes(std::string(PRAVIK_SOURCE_DIR) + "/design/templates/BBLOCK/" + name)
                           .value_or("<missing template " + name + ">");
    for (std::size_t at = 0; (at = text.find("Z_STAB_A80_Z", at)) != std::string::npos;) text.replace(at, 12, "ol");
    for (const std::string& marker : markers) {
      const std::size_t end = text.find("*(* _..Z" + marker + "_ *)");
      if (end == std::string::npos) return "<no end marker " + marker + " in " + name + ">";
      text.insert(end, emit(marker) + "\r\n");
    }
    return text;
  }
};

TEST_F(StabOrdersCobol, TheServerFilesCompile) {
  platform::testing::TempDir dir;
  int n = 0;
  for (const char* e : {"QYP01", "QYX01", "TXX02"}) {
    SCOPED_TRACE(e);
    env = e;
    const bool txx02 = env == "TXX02";
    std::vector<std::string> book_marks = {"DECLARATIONS_SEL_VALUES_A", "DECLARATIONS_PSIZE_A",
                                           "DECLARATIONS_COMBUF_A"};
    if (!txx02)
      for (const char* m : {"DECLARATIONS_SEL_VALUES_D", "DECLARATIONS_PSIZE_D", "DECLARATIONS_COMBUF_D"})
        book_marks.push_back(m);
    book_marks.push_back("DECLARATIONS_COMBUF_P");
    const std::string book_name = txx02 ? "olw.cop" : "olW.COP";
    const std::string book = Filled("ST" + env + "W.COP", book_marks, [&](const std::string& m) {
      return STQYP01DSRVDeclareCombuf(S(), m.substr(std::string("DECLARATIONS_").size()));
    });
    EXPECT_EQ(testing::CobolCopyBookFault(book), "");
    std::vector<std::string> read_marks;
    for (const char* m : {"SELECT", "FROM_REL", "WHERE", "ORDERBY", "SKIPINTO", "INTO", "MOVE"})
      read_marks.push_back(std::string("get_page_") + m);
    const std::string read = Filled("ST" + env + "R.COB", read_marks, [&](const std::string& m) {
      return STQYP01RSRVGetPage(S(), m.substr(std::string("get_page_").size()));
    });
    EXPECT_EQ(testing::CobcFault(read, {{book_name, book}}, dir.path() / std::to_string(n++)), "");
    if (txx02) continue;
    const std::string conversion = Filled("ST" + env + "C.COB", {"FROM_REQ", "TO_REQ"}, [&](const std::string& m) {
      return m == "FROM_REQ" ? STQYP01CSRVFromReq(S()) : STQYP01CSRVToReq(S());
    });
    EXPECT_EQ(testing::CobcFault(conversion, {{book_name, book}}, dir.path() / std::to_string(n++)), "");
  }
}

}  // namespace
}  // namespace generator::tpserver
