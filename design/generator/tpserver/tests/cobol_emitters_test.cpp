// The COBOL emitters on the Parts' examples, and the structural check of
// the generated COBOL on the golden files and on broken copies of them.
#include "design/generator/tpserver/cobol_emitters.h"

#include <functional>

#include "design/generator/engine/insert_dispatch.h"
#include "design/generator/tpserver/ntx12_read.h"
#include "design/generator/tpserver/workspace.h"

#include "design/generator/tpserver/tests/cobc_check.h"
#include "design/generator/tpserver/tests/cobol_check.h"
#include "design/generator/tpserver/tests/server_fixture.h"
#include "platform/base/text.h"
#include "platform/testing/testing.h"

namespace generator::tpserver {
namespace {

using testing::ServerTest;

class Cobol : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    env = "QYP01";
    Column("orders", "company", "A", "A", "4", "4");
    Column("orders", "order_no", "N", "I", "4", "7");
    Column("orders", "line_no", "N", "I", "2", "3");
    for (const char* c : {"company", "order_no", "line_no"}) Prop("orders", c);
    Key("orders", {"company", "order_no", "line_no"});
    Field("orders", "order_no", "K");
    Field("orders", "line_no", "K");
  }
  std::string Get(const std::string& mode) { return MTQYP01RSRVGetRecord(S(), mode); }
};

TEST_F(Cobol, TheReadStatementsOfTheWorkedExample) {
  const std::string i(14, ' ');
  EXPECT_EQ(Get("NEXT_WHERE"), "\r\n" + i + "company = :ordd.orders.company\r\n" + i + "AND (\r\n" + i +
                                   "(company = :ordd.orders.company AND \r\n" + i +
                                   "order_no > :ordd.orders.order_no)\r\n" + i +
                                   " OR (company = :ordd.orders.company AND \r\n" + i +
                                   "order_no = :ordd.orders.order_no AND \r\n" + i +
                                   "line_no > :ordd.orders.line_no)\r\n" + i + ")");
  EXPECT_EQ(Get("NEXT_ORDER"), i + "company ASC\r\n" + i + ", order_no ASC\r\n" + i + ", line_no ASC");
  EXPECT_EQ(Get("FIRST_WHERE"), i + "(company = :ordd.orders.company)\r\n" + i + "AND (order_no >= 0)\r\n" + i +
                                    "AND (line_no >= 0)");
  EXPECT_NE(Get("LAST_WHERE").find("AND (order_no <= 9999999)"), std::string::npos);
  EXPECT_EQ(Get("FIRST_INTO"), i + ":ordd.orders.company:t_nulind\r\n" + i + ", :ordd.orders.order_no:t_nulind\r\n" +
                                   i + ", :ordd.orders.line_no:t_nulind");
  env = "TXX02";
  const std::string t = "\t\t    ";
  EXPECT_EQ(Get("MATCH_WHERE"), t + "(company = :orda.orders.company)\r\n" + t +
                                    "AND (order_no = TO_NUMBER(:orda.orders.order_no))\r\n" + t +
                                    "AND (line_no = TO_NUMBER(:orda.orders.line_no))");
  EXPECT_EQ(Get("FIRST_SELECT"), t + "company\r\n" + t + ", TO_CHAR(order_no)\r\n" + t + ", TO_CHAR(line_no)");
}

// Only fixed key columns: no row before or after, in valid SQL.
TEST_F(Cobol, AKeyWithoutNavigatedColumnsHasNoEmptyParentheses) {
  d.ScreenFieldIndex.Clear();
  const std::string where = Get("PREV_WHERE");
  EXPECT_NE(where.find("AND (\r\n              1 = 0\r\n              )"), std::string::npos) << where;
}

TEST_F(Cobol, WriteStatementsCompareTheKeyAndSetTheInputFields) {
  Field("orders", "company", "I");
  EXPECT_EQ(MTQYP01WSRVSaveRecord(S(), "UPDATE1"), "              company = :ordd.orders.company");
  EXPECT_EQ(MTQYP01WSRVDeleteRecord(S(), "1"),
            "              (company = :ordd.orders.company)\r\n              AND (order_no = :ordd.orders.order_no)\r\n"
            "              AND (line_no = :ordd.orders.line_no)");
  Column("orders", "shipped", "D", "T", "8", "11");
  reader::MainColRow c;
  c.table = "orders";
  c.column = "shipped";
  c.coldef_link = d.GetColDefIndx("orders", "shipped");
  d.MainColIndex.Append(c);
  env = "TXX02";
  EXPECT_EQ(MTQYP01WSRVSaveRecord(S(), "INSERT2"),
            "\t\t    TO_DATE(:orda.orders.shipped,'DD-Mon-YYYY HH24:MI:SS---','NLS_DATE_LANGUAGE = American')");
  reader::RelTabRow r;
  r.table = "customer";
  r.save_flag = "Y";
  d.RelTabIndex.Append(r);
  r.table = "country";
  r.save_flag = "N";
  d.RelTabIndex.Append(r);
  env = "QYP01";
  EXPECT_EQ(MTQYP01WSRVSetTrans(S(), "INSERT"),
            "               , DB1.customer FOR SHARED WRITE\r\n               , DB1.country FOR SHARED READ");
}

// For Oracle the key conditions of the related read and of the child check
// convert the workspace field by the key column's storage type; a column of
// no known storage type is named alone, with no comparison.
TEST_F(Cobol, OracleKeyConditionsFollowTheStorageType) {
  env = "TXX02";
  const std::string t = "\t\t      ";
  struct Case {
    const char* storage;
    std::string condition;
  };
  const Case cases[] = {
      {"T", "(ref = TO_DATE(:orda.rel.ref,'DD-Mon-YYYY HH24:MI:SS---','NLS_DATE_LANGUAGE = American'))"},
      {"I", "(ref = TO_NUMBER(:orda.rel.ref))"},
      {"F", "(ref = TO_NUMBER(:orda.rel.ref))"},
      {"A", "(ref = :orda.rel.ref)"},
      {"V", "(ref = :orda.rel.ref)"},
      {"X", "(ref)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storage);
    d = reader::DesignIndexes{};
    SetUp();
    env = "TXX02";
    Column("rel", "company", "A", "A", "4", "4");
    Column("rel", "ref", "A", c.storage, "4", "4");
    Key("rel", {"company", "ref"});
    reader::RelTabRow r;
    r.table = "rel";
    d.RelTabIndex.Append(r);
    EXPECT_EQ(MTQYP01RSRVReadRel(S(), 1, "3"), t + "(company = :orda.rel.company)\r\n" + t + "AND " + c.condition);
    // The child check compares the child's key with the main record's.
    Column("kid", "company", "A", "A", "4", "4");
    Column("kid", "ref", "A", c.storage, "4", "4");
    Column("kid", "line", "A", "A", "4", "4");
    Key("kid", {"company", "ref", "line"});
    reader::ChildTabRow k;
    k.table = "kid";
    d.ChildTabIndex.Append(k);
    std::string child = c.condition;
    for (std::size_t at; (at = child.find("rel.ref")) != std::string::npos;) child.replace(at, 7, "orders.order_no");
    const std::string check = MTQYP01RSRVChkChild(S(), 1, "2");
    EXPECT_NE(check.find("\r\n" + t + "AND " + child + "\r\n"), std::string::npos) << check;
  }
}

TEST_F(Cobol, TheConversionOfTheExample) {
  d.PropColIndex.Clear();
  d.job.ModulePrefix = "cu";
  Column("cust", "credit", "N", "I", "4", "9", "2");
  Column("cust", "name", "A", "A", "30", "30");
  Prop("cust", "credit");
  Prop("cust", "name");
  EXPECT_EQ(MTQYP01CSRVFromReq(S()),
            "          MOVE 2 TO t_dec\r\n          CALL \"MLC_A_LONG\" USING\r\n"
            "               BY REFERENCE credit OF cust OF cud\r\n               BY REFERENCE t_dec\r\n"
            "               BY DESCRIPTOR credit OF cust OF cua\r\n"
            "          MOVE name OF cust OF cua TO name OF cust OF cud");
  EXPECT_NE(MTQYP01CSRVToReq(S()).find("CALL \"MLC_LONG_A\" USING"), std::string::npos);
  EXPECT_NE(MTQYP01CSRVToReq(S()).find("MOVE name OF cust OF cud TO name OF cust OF cua"), std::string::npos);
}

// The blocks follow the list order of the used columns, whatever their
// tables, each qualified by its own table; a date has no t_dec, a column of
// a storage type without a block leaves an empty line in its place, and an
// empty list gives an empty text.
TEST_F(Cobol, TheConversionBlocksFollowTheListOrder) {
  d.PropColIndex.Clear();
  d.job.ModulePrefix = "cu";
  EXPECT_EQ(MTQYP01CSRVFromReq(S()), "");
  EXPECT_EQ(MTQYP01CSRVToReq(S()), "");
  Column("cust", "since", "D", "T", "8", "10");
  Column("site", "code", "A", "A", "3", "3");
  Column("cust", "odd", "A", "X", "3", "3");
  Column("cust", "rate", "N", "F", "8", "9", "3");
  for (const auto& [table, column] : std::vector<std::pair<const char*, const char*>>{
           {"cust", "since"}, {"site", "code"}, {"cust", "odd"}, {"cust", "rate"}})
    Prop(table, column);
  EXPECT_EQ(MTQYP01CSRVFromReq(S()),
            "          CALL \"MLC_A_YLZD\" USING\r\n               BY REFERENCE since OF cust OF cud\r\n"
            "               BY DESCRIPTOR since OF cust OF cua\r\n"
            "          MOVE code OF site OF cua TO code OF site OF cud\r\n"
            "\r\n"
            "          MOVE 3 TO t_dec\r\n          CALL \"MLC_A_FLO8\" USING\r\n"
            "               BY REFERENCE rate OF cust OF cud\r\n               BY REFERENCE t_dec\r\n"
            "               BY DESCRIPTOR rate OF cust OF cua");
  EXPECT_EQ(MTQYP01CSRVToReq(S()),
            "          CALL \"MLC_YLZD_A\" USING\r\n               BY REFERENCE since OF cust OF cud\r\n"
            "               BY DESCRIPTOR since OF cust OF cua\r\n"
            "          MOVE code OF site OF cud TO code OF site OF cua\r\n"
            "\r\n"
            "          MOVE 3 TO t_dec\r\n          CALL \"MLC_FLO8_A\" USING\r\n"
            "               BY REFERENCE rate OF cust OF cud\r\n               BY REFERENCE t_dec\r\n"
            "               BY DESCRIPTOR rate OF cust OF cua");
  EXPECT_EQ(trace.substr(trace.size() - 38), "\r\nMTQYP01CSRVFromReq\r\nMTQYP01CSRVToReq");
}

// A varying text's native item is the group of its length and its
// characters: the conversions fill the characters and the length from the
// text item, and give back the characters up to the length, blank-filled.
// Run by the COBOL compiler's own program, next to a fixed text.
TEST_F(Cobol, AVaryingTextKeepsItsCharactersThroughTheConversions) {
  d.PropColIndex.Clear();
  d.job.ModulePrefix = "cu";
  Column("cust", "cno", "A", "A", "4", "4");
  Column("cust", "name", "A", "V", "10", "10");
  Prop("cust", "cno");
  Prop("cust", "name");
  // The compiler's check reads CR LF and LF alike.
  auto statements = [](const std::string& text) { return text; };
  const std::string program =
      "IDENTIFICATION DIVISION.\nPROGRAM-ID. CONVRUN.\nDATA DIVISION.\nWORKING-STORAGE SECTION.\n"
      "01 t_dec PIC S9(4) COMP.\n01 shown PIC 9(4).\n01 cua.\n" +
      statements(MTQYP01DSRVDeclareCombuf(S(), "COMBUF_A")) + "\n01 cud.\n" +
      statements(MTQYP01DSRVDeclareCombuf(S(), "COMBUF_D")) +
      "\nPROCEDURE DIVISION.\n    MOVE \"AB\" TO cno OF cust OF cua\n    MOVE \"Smith\" TO name OF cust OF cua\n" +
      statements(MTQYP01CSRVFromReq(S())) +
      "\n    MOVE namel OF name OF cust OF cud TO shown\n"
      "    DISPLAY cno OF cust OF cud \"|\" shown \"|\" namec OF name OF cust OF cud \"|\"\n"
      "    MOVE 3 TO namel OF name OF cust OF cud\n    MOVE \"Jonesxxxxx\" TO namec OF name OF cust OF cud\n"
      "    MOVE \"stale text\" TO name OF cust OF cua\n" +
      statements(MTQYP01CSRVToReq(S())) +
      "\n    DISPLAY cno OF cust OF cua \"|\" name OF cust OF cua \"|\"\n"
      "    MOVE 0 TO namel OF name OF cust OF cud\n" +
      statements(MTQYP01CSRVToReq(S())) +
      "\n    DISPLAY name OF cust OF cua \"|\"\n    STOP RUN.\n";
  platform::testing::TempDir dir;
  EXPECT_EQ(testing::CobcRunOutput(program, dir.path()),
            "AB  |0010|Smith     |\nAB  |Jon       |\n          |\n")
      << program;
}

// The decimals go into t_dec as the dictionary writes them, without their
// blanks, for integers and floating-point columns alike, in both directions.
TEST_F(Cobol, TheDecimalsAreMovedAsTheDictionaryWritesThem) {
  struct Case {
    const char *storage, *stored, *decimals, *line;
  };
  const Case cases[] = {
      {"I", "4", " 2 ", "          MOVE 2 TO t_dec"},  {"I", "4", "02", "          MOVE 02 TO t_dec"},
      {"I", "2", "+1", "          MOVE +1 TO t_dec"}, {"F", "8", " 03", "          MOVE 03 TO t_dec"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decimals);
    d.PropColIndex.Clear();
    d.ColDefIndex.Clear();
    Column("cust", "credit", "N", c.storage, c.stored, "9", c.decimals);
    Prop("cust", "credit");
    for (const std::string& text : {MTQYP01CSRVFromReq(S()), MTQYP01CSRVToReq(S())})
      EXPECT_EQ(text.substr(0, text.find("\r\n")), c.line);
  }
}

// The conversions and the converted declarations read the decimals of every
// column, of every storage type: a text column whose decimals are no number
// ends the edit. The start values of the first row read them only for the
// last row.
TEST_F(Cobol, DecimalsAreANumberForEveryColumnThatNeedsThem) {
  d.PropColIndex.Clear();
  Column("cust", "name", "A", "A", "30", "30", "x");
  Column("cust", "note", "A", "V", "40", "40", "x");
  Prop("cust", "name");
  Prop("cust", "note");
  struct Case {
    const char* what;
    std::function<std::string()> emit;
    bool throws;
  };
  const Case cases[] = {
      {"from request", [&] { return MTQYP01CSRVFromReq(S()); }, true},
      {"to request", [&] { return MTQYP01CSRVToReq(S()); }, true},
      {"COMBUF_D1", [&] { return MTQYP01ASRVDeclareCombuf(S(), "COMBUF_D1"); }, true},
      {"COMBUF_D", [&] { return MTQYP01DSRVDeclareCombuf(S(), "COMBUF_D"); }, true},
      {"COMBUF_A1", [&] { return MTQYP01ASRVDeclareCombuf(S(), "COMBUF_A1"); }, false},
      {"COMBUF_A", [&] { return MTQYP01DSRVDeclareCombuf(S(), "COMBUF_A"); }, false},
  };
  for (const Case& c : cases) {
    if (c.throws)
      EXPECT_THROW(c.emit(), GenRuntimeError) << c.what;
    else
      EXPECT_NO_THROW(c.emit()) << c.what;
  }
  // A numeric screen key whose decimals are no number.
  d.ColDefIndex[d.GetColDefIndx("orders", "order_no")][reader::coldef::DECIMALS] = "x";
  EXPECT_NE(Get("FIRST_WHERE").find("AND (order_no >= 0)"), std::string::npos);
  EXPECT_THROW(Get("LAST_WHERE"), GenRuntimeError);
}

// The read-mode comparison of one key column, in both server families: a
// date-time key runs the other way when the date direction is backward; any
// other key, or the forward direction, keeps the plain rule; a clause that
// is no read clause leaves both outputs as they were.
TEST_F(Cobol, TheReadModeComparisonOfAKeyColumnInBothFamilies) {
  const int number = d.GetColDefIndx("orders", "order_no");
  const int stamp = Column("orders", "placed", "D", "T", "8", "11");
  struct Case {
    const char* clause;
    const char* op;
    const char* dir;
    const char* reversed_op;
    const char* reversed_dir;
  };
  const Case cases[] = {
      {"FIRST_WHERE", " >= ", " ASC", " <= ", " DESC"}, {"FIRST_ORDER", " >= ", " ASC", " <= ", " DESC"},
      {"LAST_WHERE", " <= ", " DESC", " >= ", " ASC"},  {"LAST_ORDER", " <= ", " DESC", " >= ", " ASC"},
      {"MATCH_WHERE", " = ", " ASC", " = ", " DESC"},   {"MATCH_ORDER", " = ", " ASC", " = ", " DESC"},
      {"PREV_WHERE", " < ", " DESC", " > ", " ASC"},    {"PREV_ORDER", " < ", " DESC", " > ", " ASC"},
      {"NEXT_WHERE", " > ", " ASC", " < ", " DESC"},    {"NEXT_ORDER", " > ", " ASC", " < ", " DESC"},
      {"NEXT_SELECT", "op", "dir", "op", "dir"},        {"NEXT", "op", "dir", "op", "dir"},
      {"next_where", "op", "dir", "op", "dir"},         {"OTHER_WHERE", "op", "dir", "op", "dir"},
  };
  using Rule = void (*)(const ServerScope&, const std::string&, int, std::string&, std::string&);
  for (Rule rule : {Rule{&MTQYP01RSRVCompareOrder}, Rule{&MTNTX12RSRVCompareOrder}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.clause);
      for (const char* direction : {"FORWARD", "BACKWARD"}) {
        d.job.gVsDateDirection = direction;
        const bool backward = std::string(direction) == "BACKWARD";
        for (int link : {number, stamp}) {
          std::string op = "op", dir = "dir";
          rule(S(), c.clause, link, op, dir);
          const bool reversed = backward && link == stamp;
          EXPECT_EQ(op, reversed ? c.reversed_op : c.op) << direction << " " << link;
          EXPECT_EQ(dir, reversed ? c.reversed_dir : c.dir) << direction << " " << link;
        }
      }
    }
  }
  EXPECT_EQ(trace, "");
}

std::string GoldenFile(const std::string& name) {
  return platform::ReadFileBytes(std::string(PRAVIK_SOURCE_DIR) + "/design/generator/tpserver/tests/golden/" + name)
      .value_or("");
}

// The check passes the generated files and fails copies with one fault.
TEST(CobolCheck, FindsTheFaultsOfBrokenCopies) {
  const std::string program = GoldenFile("QYP01/custmasW.SCO");
  const std::string book = GoldenFile("QYP01/custmasW.COP");
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(testing::CobolProgramFault(program), "");
  EXPECT_EQ(testing::CobolProgramFault(GoldenFile("QYP01/custmasC.SCO")), "");
  EXPECT_EQ(testing::CobolCopyBookFault(book), "");
  auto broken = [](std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? std::string() : text.replace(at, from.size(), to);
  };
  EXPECT_NE(testing::CobolProgramFault(broken(program, "    END-EXEC.\r\n", "    .\r\n")), "");
  EXPECT_NE(testing::CobolProgramFault(broken(program, "    END-IF.\r\n", "    .\r\n")), "");
  EXPECT_NE(testing::CobolProgramFault(broken(program, "SET-STATUS.\r\n", "SET-STATUS\r\n")), "");
  EXPECT_NE(testing::CobolProgramFault(broken(program, "PROCEDURE DIVISION", "DATA DIVISION")), "");
  EXPECT_NE(testing::CobolCopyBookFault(broken(book, "PIC X(25).", "PIC X(25)")), "");
  EXPECT_NE(testing::CobolCopyBookFault(broken(book, "     03 company.\r\n", "     03 company.\r\n     03 x.\r\n")), "");
}

}  // namespace
}  // namespace generator::tpserver
