// The select-table emitters against the rules of their sections: the sort
// order that paging relies on, the selection conditions, the grid headings,
// the selection fields and the entity class.
#include "design/generator/stab/emitters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <regex>
#include <set>

namespace generator::stab {
namespace {

namespace cd = reader::coldef;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (true) {
    const std::size_t end = text.find("\r\n", at);
    out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) return out;
    at = end + 2;
  }
}

class SelectEmitterTest : public ::testing::Test {
 protected:
  reader::DesignIndexes d;
  std::string trace;
  std::string version = "VB4";

  SelectEmitterTest() {
    d.job.ModulePrefix = "cus";
    d.job.gVsMainTable = "item";
    reader::ModuleDefRow def{};
    def[reader::moddef::PC_BUFF_SIZE] = "20";
    d.ModuleDefIndex.Append(def);
  }
  EmitScope S() { return EmitScope{d, version, trace}; }
  int Column(const std::string& table, const std::string& column, const std::string& data_type = "A",
             const std::string& storage = "A", const std::string& stored = "10") {
    reader::ColDefRow c{};
    c[cd::TABLE_NAME] = table;
    c[cd::COLUMN_NAME] = column;
    c[cd::DATA_TYPE] = data_type;
    c[cd::STORAGE_TYPE] = storage;
    c[cd::CHAR_STORED] = stored;
    return d.ColDefIndex.Append(c);
  }
  void Key(const std::string& table, const std::vector<std::string>& columns) {
    reader::KeyTabRow k;
    k.table = table;
    for (std::size_t j = 0; j < columns.size(); ++j) {
      k.columns[j] = columns[j];
      k.coldef_links[j] = d.GetColDefIndx(table, columns[j]);
    }
    d.KeyTabIndex.Append(k);
  }
  // A criterion and its from field (and to field for a range).
  void Criterion(const std::string& table, const std::string& column, const std::string& type, bool range = false,
                 const std::string& format = "") {
    reader::SelectRow r;
    r.v[reader::selcrit::SELECT_TYPE] = type;
    r.coldef_link = d.GetColDefIndx(table, column);
    const int k = d.SelectIndex.Append(r);
    for (const char* word : {"tsel", "tse2"}) {
      if (std::string(word) == "tse2" && !range) break;
      reader::ScreenField f;
      f.table = word;
      f.column = column;
      f.control_name = std::string(word) + "_" + column;
      f.coldef_link = r.coldef_link;
      f.select_link = k;
      f.control_type = "TBOX";
      f.data_type = d.ColDefIndex[r.coldef_link][cd::DATA_TYPE];
      f.format = format;
      d.ScreenFieldIndex.Append(f);
    }
  }
  void Grid(const std::string& table, const std::string& column, const std::string& pos,
            const std::string& heading = "H") {
    reader::GridColRow g;
    g.table = table;
    g.column = column;
    g.col_pos = pos;
    g.heading_text = heading;
    g.heading_len = std::to_string(heading.size());
    g.coldef_link = d.GetColDefIndx(table, column);
    g.field_type = "I";
    d.GridColIndex.Append(g);
  }
  // Related table `table`, joined from `source` through its key column
  // `column`; its row in the index.
  int Related(const std::string& table, const std::string& source, const std::string& column) {
    reader::UnityKeyRow link{};
    link[reader::unitykey::SOURCE_TABLE] = source;
    link[reader::unitykey::KEY_COLUMN_1] = column;
    reader::RelTabRow r;
    r.table = table;
    r.unitykey_link = d.UnityKeyIndex.Append(link);
    return d.RelTabIndex.Append(r);
  }
  // The table.column pairs of the ORDERBY section, in order.
  std::vector<std::string> SortColumns() {
    std::vector<std::string> out;
    static const std::regex kLine(R"re("(?:, )?(\w+)\." & Trim\$\(dbase_quotechar\) & "(\w+)" & Trim\$\(dbase_quotechar\))re");
    for (const std::string& l : Lines(EditOBASGetPage(S(), "ORDERBY"))) {
      std::smatch m;
      EXPECT_TRUE(std::regex_search(l, m, kLine)) << l;
      out.push_back(m[1].str() + "." + m[2].str());
    }
    return out;
  }
};

// Items of a category: the main table item has the key code; the criterion
// is the category's own column code, whose values many items share.
TEST_F(SelectEmitterTest, TheSortOrderEndsWithTheMainTableKeyEvenWhenACriterionHasAColumnOfTheSameName) {
  Column("item", "code");
  Column("item", "cat_code");
  Column("category", "code");
  Key("item", {"code"});
  Criterion("category", "code", "=");
  EXPECT_EQ(SortColumns(), (std::vector<std::string>{"category.code", "item.code"}));
  // A criterion on the key column itself sorts on it once, at its place.
  d.SelectIndex.Clear();
  d.ScreenFieldIndex.Clear();
  Criterion("item", "code", "!<", true);
  EXPECT_EQ(SortColumns(), (std::vector<std::string>{"item.code"}));
}

TEST_F(SelectEmitterTest, WithoutAKeyOfTheMainTableTheListColumnsCompleteTheSortOrder) {
  Column("item", "cat_code");
  Column("item", "name");
  Column("item", "price", "N", "F", "8");
  Criterion("item", "cat_code", "==");
  Grid("item", "name", "1");
  Grid("TLOC_cus", "note", "2");
  Grid("item", "cat_code", "3");
  Grid("item", "price", "4");
  EXPECT_EQ(SortColumns(), (std::vector<std::string>{"item.cat_code", "item.name", "item.price"}));
}

// Pages read one at a time, each by a statement of its own: rows that the
// sort order does not tell apart may come in another order each time. Every
// row must be read exactly once over all pages.
TEST_F(SelectEmitterTest, PagingOverRowsWithEqualSelectionValuesReadsEveryRowOnce) {
  Column("item", "code");
  Column("item", "cat_code");
  Column("category", "code");
  Key("item", {"code"});
  Criterion("category", "code", "=");
  const std::vector<std::string> order = SortColumns();
  // Nine items, all of category "A".
  std::vector<std::map<std::string, std::string>> rows;
  for (int i = 1; i <= 9; ++i) rows.push_back({{"item.code", "I" + std::to_string(i)}, {"category.code", "A"}});
  auto less = [&](const auto& a, const auto& b) {
    for (const std::string& c : order)
      if (a.at(c) != b.at(c)) return a.at(c) < b.at(c);
    return false;
  };
  std::mt19937 random(7);
  std::multiset<std::string> read;
  for (int page = 0; page < 3; ++page) {
    std::vector<std::map<std::string, std::string>> result = rows;
    std::shuffle(result.begin(), result.end(), random);
    std::stable_sort(result.begin(), result.end(), less);
    for (int i = page * 4; i < std::min(page * 4 + 4, 9); ++i) read.insert(result[static_cast<std::size_t>(i)].at("item.code"));
  }
  std::multiset<std::string> all;
  for (const auto& r : rows) all.insert(r.at("item.code"));
  EXPECT_EQ(read, all);
}

TEST_F(SelectEmitterTest, ARangeOnANumberSelectsBetweenItsValuesAndConvertsThem) {
  Column("item", "price", "N", "F", "8");
  Criterion("item", "price", "!<", true, "######0.00");
  const std::vector<std::string> where = Lines(EditOBASGetPage(S(), "WHERE"));
  ASSERT_EQ(where.size(), 9u);
  EXPECT_EQ(where[0], "    ReDim par(1 To 2)");
  EXPECT_EQ(where[1], "    par(1) = tsel_price");
  EXPECT_EQ(where[2].rfind("    Call WOLK_ConvertNum(\"DB_OUT\", par(1), par(1), \"", 0), 0u) << where[2];
  EXPECT_EQ(where[3], "    par(1) = par(1) & \"*|*SQL_DOUBLE%|%8\"");
  EXPECT_EQ(where[4],
            "    stmt = stmt & \"item.\" & Trim$(dbase_quotechar) & \"price\" & Trim$(dbase_quotechar) & \" >= ?\"");
  EXPECT_EQ(where[8], "    stmt = stmt & \" AND item.\" & Trim$(dbase_quotechar) & \"price\" & Trim$(dbase_quotechar) & "
                      "\" <= ?\"");
  version = "VB432";
  const std::vector<std::string> entity = Lines(EditOBASGetPage(S(), "WHERE"));
  EXPECT_EQ(entity[1], "    pVsParam(1) = aVoDBEntity.F_item_price");
  EXPECT_EQ(entity[4], "    pVsParam(2) = aVoDBEntity.T_item_price");
}

// The paged read of orders with a local work field first in the grid, a
// date, a check-box column, a number and a one-mark number stored as
// floating point, and a region reached through the customer (level 2).
TEST_F(SelectEmitterTest, ThePageReadJoinsEachLevelConvertsEachKindAndSkipsLocalWorkFields) {
  d.job.gVsMainTable = "orders";
  Column("orders", "ord_no", "N", "I", "4");
  Column("orders", "ord_date", "D", "T", "8");
  Column("orders", "paid", "A", "A", "1");
  Column("orders", "qty", "N", "F", "8");
  Column("orders", "flag", "N", "F", "1");
  Column("orders", "cust_id");
  Column("customer", "cust_id");
  Column("customer", "region");
  Column("region", "region");
  Column("region", "name");
  Key("orders", {"ord_no"});
  Key("customer", {"cust_id"});
  Key("region", {"region"});
  Related("customer", "orders", "cust_id");
  Related("region", "customer", "region");
  Criterion("orders", "ord_no", "==");
  Grid("tloc_cus", "note", "1");
  for (const char* c : {"ord_date", "paid", "qty", "flag"}) Grid("orders", c, "2");
  d.GridColIndex[2].format = "DD.MM.YYYY";
  d.GridColIndex[3].format = "#";
  d.GridColIndex[4].format = "####0";
  d.GridColIndex[5].format = "#";

  const std::string q = " & Trim$(dbase_quotechar) & ";
  auto column = [&](const std::string& table, const std::string& name) {
    return "\"" + table + ".\"" + q + "\"" + name + "\"";
  };
  EXPECT_EQ(EditOBASGetPage(S(), "FROM_REL"), "    stmt = stmt & \",\"" + q + "\"customer\"" + q + "\" customer\"\r\n"
                                              "    stmt = stmt & \",\"" + q + "\"region\"" + q + "\" region\"");
  const std::vector<std::string> where = Lines(EditOBASGetPage(S(), "WHERE"));
  ASSERT_EQ(where.size(), 7u);
  EXPECT_EQ(where[0], "    stmt = stmt & " + column("orders", "cust_id") + q + "\" = customer.\"" + q + "\"cust_id\"" + q +
                          "\" AND \"");
  EXPECT_EQ(where[1], "    stmt = stmt & " + column("customer", "region") + q + "\" = region.\"" + q + "\"region\"" + q +
                          "\" AND \"");
  EXPECT_EQ(where[2], "    ReDim par(1 To 1)");
  EXPECT_EQ(where[3], "    par(1) = tsel_ord_no");
  EXPECT_EQ(where[4].rfind("    Call WOLK_ConvertNum(\"DB_OUT\", par(1), par(1), \"", 0), 0u) << where[4];
  EXPECT_EQ(where[5], "    par(1) = par(1) & \"*|*SQL_INTEGER%|%4\"");
  EXPECT_EQ(where[6], "    stmt = stmt & " + column("orders", "ord_no") + q + "\" = ?\"");
  EXPECT_EQ(EditOBASGetPage(S(), "SELECT"),
            "    stmt = stmt & " + column("orders", "ord_date") + " & Trim$(dbase_quotechar)\r\n"
            "    stmt = stmt & " + column(",orders", "paid") + " & Trim$(dbase_quotechar)\r\n"
            "    stmt = stmt & " + column(",orders", "qty") + " & Trim$(dbase_quotechar)\r\n"
            "    stmt = stmt & " + column(",orders", "flag") + " & Trim$(dbase_quotechar)");
  // The first grid column is a local work field: the moves begin with an
  // empty line, and its array is sized to the rows that came.
  EXPECT_EQ(Lines(EditOBASGetPage(S(), "CONV")),
            (std::vector<std::string>{"", "    Call ODBC_resultCol2arr(result(), \"ORD_DATE\", t_c_orders_ord_date())",
                                      "    Call ODBC_resultCol2arr(result(), \"PAID\", t_c_orders_paid())",
                                      "    Call ODBC_resultCol2arr(result(), \"QTY\", t_c_orders_qty())",
                                      "    Call ODBC_resultCol2arr(result(), \"FLAG\", t_c_orders_flag())"}));
  EXPECT_EQ(EditOBASGetPage(S(), "NO_OF_ROWS"),
            "    noOfRows = Ubound(t_c_orders_ord_date)\r\n    ReDim t_c_tloc_cus_note(1 To noOfRows)");
  EXPECT_EQ(Lines(EditOBASGetPage(S(), "CONV2")),
            (std::vector<std::string>{
                "",
                "        Call WOLK_ConvertDate(t_c_orders_ord_date(indx), ODBC_date_format, t_c_orders_ord_date(indx), "
                "\"DD.MM.YYYY\",  t_date_ok)",
                "        t_c_orders_ord_date(indx) = Format$(t_c_orders_ord_date(indx), \"DD.MM.YYYY\")",
                "        Call WOLK_ConvertNum(\"DB_IN\", t_c_orders_qty(indx), t_c_orders_qty(indx), \"####0\")",
                "        Call WOLK_ConvertNum(\"DB_IN\", t_c_orders_flag(indx), t_c_orders_flag(indx), \"#\")"}));
  EXPECT_EQ(EditOBASd_GetPage(S()),
            "Function cusd_GetPage (p_curr_indx%, p_method$, rowsPerPage As Integer, ByVal tsel_ord_no As String, "
            "t_c_tloc_cus_note() As String, t_c_orders_ord_date() As String, t_c_orders_paid() As String, "
            "t_c_orders_qty() As String, t_c_orders_flag() As String) As Integer");

  version = "VB432";
  const std::string set = "                 aVoDBEntity.SetValueInRow \"orders\", ";
  const std::string fetched = "RTrim$(pVsResultArea(pViColumnNr, pViRowIndx))";
  EXPECT_EQ(Lines(EditOBASGetPage(S(), "CONV2")),
            (std::vector<std::string>{
                "", "               Case \"orders_ord_date\"", "                 pVsTmpData=" + fetched,
                "                 Call WOLK_ConvertDate(pVsTmpData, gCsODBCIndateFormat, pVsTmpData, "
                "gCsInternalDateFormat, pVsDateOk)",
                set + "\"ord_date\", pViRowIndx, pVsTmpData", "               Case \"orders_paid\"",
                "                 pVsTmpData=" + fetched,
                "                 Call WOLK_ConvCheckBox(\"DB_IN\", pVsTmpData, pVsTmpData, \"String\")",
                set + "\"paid\", pViRowIndx, pVsTmpData", "               Case \"orders_qty\"",
                set + "\"qty\", pViRowIndx, " + fetched, "               Case \"orders_flag\""}));
  EXPECT_EQ(Lines(EditOBASGetPage(S(), "CONV"))[1], "        Case \"ORD_DATE\"");
  EXPECT_EQ(Lines(EditOBASGetPage(S(), "WHERE"))[3], "    pVsParam(1) = aVoDBEntity.F_orders_ord_no");
  EXPECT_EQ(Lines(EditOBASGetPage(S(), "WHERE")).size(), 6u);  // no number conversion

  // A related table without a key ends the conditions after the joins
  // before it: no parameters, no selection condition.
  d.KeyTabIndex[3].table = "regions";
  EXPECT_EQ(Lines(EditOBASGetPage(S(), "WHERE")).size(), 2u);
  EXPECT_EQ(Lines(EditOBASGetPage(S(), "WHERE"))[1], "");
  trace.clear();
  EXPECT_EQ(EditOBASGetPage(S(), "INIT"), "");
  EXPECT_EQ(EditOBASGetPage(S(), "OTHER"), "");
  EXPECT_EQ(trace, "\r\nEditOBASGetPage, Mode 'INIT'\r\nEditOBASGetPage, Mode 'OTHER'");
}

// A database name that the dictionary holds delimited stands between the
// quote characters of the run time as its identifier: the literal of the
// generated statement stays one Basic string and the SQL names the column
// once delimited.
TEST_F(SelectEmitterTest, DelimitedDatabaseNamesStandBetweenTheRunTimeQuotes) {
  d.ColDefIndex[Column("item", "code")][cd::COL_NAME_LONG] = "\"Item Code\"";
  Column("item", "cat");
  d.ColDefIndex[Column("category", "code")][cd::COL_NAME_LONG] = "\"Cat Code\"";
  Key("item", {"code"});
  Key("category", {"code"});
  reader::TabDefRow table;
  table.v[reader::tabdef::TABLE_NAME] = "category";
  table.v[reader::tabdef::TABLE_NAME_LONG] = "\"Item Category\"";
  d.RelTabIndex[Related("category", "item", "cat")].tabdef_link = d.TabDefIndex.Append(table);
  Criterion("item", "code", "==");
  Grid("item", "code", "1");

  const std::string q = " & Trim$(dbase_quotechar) & ";
  const std::string item_code = "    stmt = stmt & \"item.\"" + q + "\"Item Code\" & Trim$(dbase_quotechar)";
  EXPECT_EQ(EditOBASGetPage(S(), "SELECT"), item_code);
  EXPECT_EQ(EditOBASGetPage(S(), "FROM_REL"), "    stmt = stmt & \",\"" + q + "\"Item Category\"" + q + "\" category\"");
  const std::vector<std::string> where = Lines(EditOBASGetPage(S(), "WHERE"));
  ASSERT_EQ(where.size(), 5u);
  EXPECT_EQ(where[0], "    stmt = stmt & \"item.\"" + q + "\"cat\"" + q + "\" = category.\"" + q + "\"Cat Code\"" + q +
                          "\" AND \"");
  EXPECT_EQ(where[4], "    stmt = stmt & \"item.\"" + q + "\"Item Code\"" + q + "\" = ?\"");
  EXPECT_EQ(EditOBASGetPage(S(), "ORDERBY"), item_code);
  EXPECT_EQ(EditOBASGetPage(S(), "CONV"), "    Call ODBC_resultCol2arr(result(), \"ITEM CODE\", t_c_item_code())");
  version = "VB432";
  EXPECT_EQ(Lines(EditOBASGetPage(S(), "CONV"))[0], "        Case \"ITEM CODE\"");
  EXPECT_EQ(EditOBASGetPage(S(), "SELECT"),
            "    pVsStmt = pVsStmt & \"item.\" & Trim$(pVsQuote) & \"Item Code\" & Trim$(pVsQuote)");
}

// The page size reaches the form and the entity class as a whole number,
// whatever else its dictionary value holds.
TEST_F(SelectEmitterTest, ThePageSizeIsWrittenAsANumber) {
  const struct {
    std::string stored, size;
  } cases[] = {{"20", "20"}, {" 15", "15"}, {"20\r\n    Kill \"*.*\"", "20"}, {"", "0"}};
  for (const auto& c : cases) {
    d.ModuleDefIndex[1][reader::moddef::PC_BUFF_SIZE] = c.stored;
    version = "VB4";
    EXPECT_EQ(EditDeclarePsize(S()), "    Const cus_PSIZE = " + c.size) << c.stored;
    version = "VB432";
    EXPECT_EQ(EditDeclarePsize(S()), "Private Const mViDBPageSize As Integer = " + c.size) << c.stored;
  }
}

// The grid column number and the display width are numbers of the design:
// only their whole-number values reach the code, in every line that names
// a grid column by its number or sizes it.
TEST_F(SelectEmitterTest, GridColumnNumbersAndWidthsAreWrittenAsNumbers) {
  const std::string injected = "\r\n    Kill \"*.*\"";
  d.ColDefIndex[Column("item", "code")][cd::CHAR_INPUT] = "12" + injected;
  Grid("item", "code", " 3" + injected, "Code");
  d.GridColIndex[1].heading_len = d.ColDefIndex[1][cd::CHAR_INPUT];  // the input length is the larger
  const struct {
    std::string version, text, line;
  } cases[] = {
      {"VB4", "COLUMN_1", "       cusb_form(glob_curr_indx)!grd_stab.ColWidth(3) = 12 * WIDTH1CHAR"},
      {"VB4", "COLUMN_2", "       cusb_form(glob_curr_indx)!grd_stab.Col = 3: cusb_form(glob_curr_indx)!grd_stab.Text = \"Code\""},
      {"VB4", "FPAGE", "             Call glo_arr2gridCol (t_c_item_code(), p_curr_form!grd_stab, 3)"},
      {"VB4", "NPAGE", "             Call glo_addArr2gridCol (t_c_item_code(), p_curr_form!grd_stab, 3, startRow, cus_PSIZE)"},
      {"VB4", "MOVE_2", "    cusb_form(p_curr_indx)!grd_stab.Col = 3"},
      {"VB432", "COLUMN_1", "    Me!dbgrd_stab.Columns(3).Width = 12 * pViWidth1Char"},
      {"VB432", "COLUMN_2", "    Me!dbgrd_stab.Columns(3).Caption = mVscus_GridCol3"},
      {"VB432", "GRIDCOL", "     Private mVscus_GridCol3 As String"},
      {"VB432", "INITTEXT", "      mVscus_GridCol3 = \"Code\""},
      {"VB432", "READ", "                 Case 3"},
      {"VB432", "SET_LOCKED", "    Me!dbgrd_stab.Columns(3).Locked = False"},
  };
  for (const auto& c : cases) {
    version = c.version;
    std::string text;
    if (c.text == "COLUMN_1" || c.text == "COLUMN_2") text = EditSTABLoadNewForm(S(), c.text);
    if (c.text == "FPAGE" || c.text == "NPAGE") text = EditGetPage(S(), c.text);
    if (c.text == "MOVE_2") text = EditSTABMoveFromForm(S(), "2");
    if (c.text == "GRIDCOL") text = EditDeclareGridCol(S());
    if (c.text == "INITTEXT") text = EditInitTextGrid(S());
    if (c.text == "READ") text = EditReadGridData(S());
    if (c.text == "SET_LOCKED") text = EditUpdateGridCell(S(), "SET_LOCKED");
    EXPECT_EQ(Lines(text)[0], c.line) << c.version << " " << c.text;
    EXPECT_EQ(text.find("Kill"), std::string::npos) << c.version << " " << c.text;
  }
}

// Without grid columns every per-column section is empty; the page call
// still passes the selection values; a VB432 select list, unlike a find
// form, says whether it has a module to hand a row to.
TEST_F(SelectEmitterTest, AGridWithoutColumnsStillCallsThePageReadAndNamesItsConnection) {
  Column("item", "code");
  Criterion("item", "code", "=");
  EXPECT_EQ(EditGetPage(S(), "DB"), "    rc = cusd_GetPage(p_curr_indx, p_method, cus_PSIZE, CStr(p_curr_form!tsel_code))");
  for (const char* mode : {"COL_ARR", "CHK_FOUND", "FPAGE", "NPAGE", "OTHER"}) EXPECT_EQ(EditGetPage(S(), mode), "") << mode;
  EXPECT_EQ(EditSTABLoadNewForm(S(), "COLUMN_1"), "");
  EXPECT_EQ(EditSTABLoadNewForm(S(), "COLUMN_2"), "");
  version = "VB432";
  EXPECT_EQ(EditSTABLoadNewForm(S(), "COLUMN_2"), "\r\n    mVbConnModule = False");
  EXPECT_EQ(EditSTABLoadNewForm(S(), "ADD_GRID"), "");
  EXPECT_EQ(EditDeclareGridCol(S()), "");
  EXPECT_EQ(EditInitTextGrid(S()), "");
  Column("item", "name");
  Grid("item", "name", "2", "Name");
  d.CalledModuleIndex.Append(reader::CalledModuleRow{});
  EXPECT_EQ(EditSTABLoadNewForm(S(), "COLUMN_2"),
            "    Me!dbgrd_stab.Columns(2).Caption = mVscus_GridCol2\r\n    Me!dbgrd_stab.Columns(2).Visible = True\r\n"
            "    mVbConnModule = True");
  d.job.gVsModalFlag = "Y";
  EXPECT_EQ(Lines(EditSTABLoadNewForm(S(), "COLUMN_2")).size(), 2u);
  trace.clear();
  EXPECT_EQ(EditSTABLoadNewForm(S(), "OTHER"), "");
  EXPECT_EQ(trace, "\r\nEditSTABLoadNewForm, Mode 'OTHER'");
}

TEST_F(SelectEmitterTest, HeadingsWithDoubleQuotesStayOneBasicString) {
  Column("item", "size");
  Grid("item", "size", "1", "Size \"XL\"");
  EXPECT_EQ(EditSTABLoadNewForm(S(), "COLUMN_2"),
            "       cusb_form(glob_curr_indx)!grd_stab.Col = 1: cusb_form(glob_curr_indx)!grd_stab.Text = "
            "\"Size \"\"XL\"\"\"");
  version = "VB432";
  EXPECT_EQ(EditInitTextGrid(S()), "      mVscus_GridCol1 = \"Size \"\"XL\"\"\"");
}

// The item names of the updatable grid are Basic strings of the design's
// names: a double quote in one is doubled.
TEST_F(SelectEmitterTest, GridItemNamesStayOneBasicString) {
  Column("item", "si\"ze");
  Grid("item", "si\"ze", "1");
  version = "VB432";
  const struct {
    std::string text, item;
  } cases[] = {
      {EditReadGridData(S()), ".Item(\"item_si\"\"ze\").RowValue(pViCurrRow)"},
      {EditUpdateGridCell(S(), "SET_DEFVAL"), ".Item(\"item_si\"\"ze\").RowValue(mViCurrentRow)"},
      {EditUpdateGridCell(S(), "VALIDATE"), "\"item_si\"\"ze\", pVbCheckOk, pVsErrorMess)"},
      {EditUpdateGridCell(S(), "CHECK_DISPLAY"), "pVoDMGridFields.Item(\"item_si\"\"ze\").FieldType"},
      {EditUpdateGridCell(S(), "DELETE_SHIFT"), ".Item(\"item_si\"\"ze\").RowValue(pViIndx - 1)"},
      {EditUpdateGridCell(S(), "DELETE_CLEAR"), ".Item(\"item_si\"\"ze\").RowValue(mViCurrNrRows) = \"\""},
  };
  for (const auto& c : cases) EXPECT_NE(c.text.find(c.item), std::string::npos) << c.text;
}

TEST_F(SelectEmitterTest, SelectionFieldsOfADateRangeTestTheEmptyDateOfTheirFormat) {
  Column("customer", "name");
  Column("orders", "orderdate", "D", "T", "8");
  Criterion("customer", "name", "=");
  Criterion("orders", "orderdate", "!<", true, "DD-MMM-YYYY");
  d.ScreenFieldIndex[1].control_name = "sel_name";
  d.ScreenFieldIndex[2].control_name = "sel_from";
  d.ScreenFieldIndex[3].control_name = "sel_to";
  EXPECT_EQ(Lines(EditSTABDataEntry(S(), "CHK_SELECT")),
            (std::vector<std::string>{
                "       Set glob_curr_control = cusb_form(t_curr_indx)!sel_name", "",
                "       If cusb_form(t_curr_indx)!sel_name <> \"\" And cusb_form(t_curr_indx)!sel_from <> "
                "Format$(\"17-Nov-1858\", \"DD-MMM-YYYY\") And cusb_form(t_curr_indx)!sel_to <> "
                "Format$(\"17-Nov-1858\", \"DD-MMM-YYYY\") Then"}));
  d.job.gVsModalFlag = "Y";
  EXPECT_EQ(EditSTABDataEntry(S(), "SETFOCUS"), "       cusb_form(t_curr_indx)!sel_name.SetFocus");
  d.ScreenFieldIndex[3].format = "DD.MM.YYYY HH:NN";
  EXPECT_EQ(Lines(EditSTABClearField(S()))[2],
            "       cusb_form(t_curr_indx)!sel_to = Format$(\"17.11.1858 00:00\", \"DD.MM.YYYY HH:NN\")");
  EXPECT_EQ(trace, "\r\nEditSTABDataEntry, Mode 'CHK_SELECT'\r\nEditSTABDataEntry, Mode 'SETFOCUS'\r\n"
                   "EditSTABClearField");
}

// Defaults, moves and record-buffer keys of the selection fields: a date
// default of TODAY on both sides of a range, none for a default that refers
// to another column or for a column without one; an option-button field
// keeps its first button for the focus only.
TEST_F(SelectEmitterTest, SelectionFieldsSetTheirDefaultsAndFillTheRecordBuffers) {
  d.job.gVsMainTable = "orders";
  Column("orders", "name");
  Column("orders", "orderdate", "D", "T", "8");
  Column("orders", "city");
  Column("orders", "done", "A", "A", "1");
  Criterion("orders", "name", "=");
  Criterion("orders", "orderdate", "!<", true, "DD-MMM-YYYY");
  Criterion("orders", "city", "=");
  Criterion("orders", "done", "=", false, "#");
  const char* controls[] = {"sel_name", "sel_from", "sel_to", "sel_city", "sel_done"};
  for (int n = 1; n <= 5; ++n) d.ScreenFieldIndex[n].control_name = controls[n - 1];
  auto col = [&](const char* c) -> reader::ColDefRow& { return d.ColDefIndex[d.GetColDefIndx("orders", c)]; };
  col("orderdate")[cd::DEF_VALUE] = "TODAY";
  col("city")[cd::DEF_VALUE] = "@customer.city";
  col("done")[cd::DEF_VALUE] = "N";
  for (const char* c : {"orderdate", "city", "done"})
    d.DefvalIndex.Append(reader::DefvalRow{"orders", c, 0, std::string(c) == "city" ? "customer" : "", ""});
  EXPECT_EQ(Lines(EditSTABSetDefval(S())),
            (std::vector<std::string>{
                "          cusb_form(t_curr_indx)!sel_from = Format$(Now, \"DD-MMM-YYYY\")",
                "       t_ok = cusc_PutVal(\"VALID\", \"tsel\", \"orderdate\", t_curr_indx, \"Y\")",
                "          cusb_form(t_curr_indx)!sel_to = Format$(Now, \"DD-MMM-YYYY\")",
                "       t_ok = cusc_PutVal(\"VALID\", \"tse2\", \"orderdate\", t_curr_indx, \"Y\")",
                "          cusb_form(t_curr_indx)!sel_done = \"0\"",
                "       t_ok = cusc_PutVal(\"VALID\", \"tsel\", \"done\", t_curr_indx, \"Y\")"}));
  EXPECT_EQ(Lines(EditSTABClearField(S()))[4], "          cusb_form(t_curr_indx)!sel_done = \"0\"");
  EXPECT_EQ(Lines(EditSTABDataEntry(S(), "CLR_SELECT")),
            (std::vector<std::string>{
                "       cusb_form(glob_curr_indx)!sel_name = \"\"",
                "       cusb_form(glob_curr_indx)!sel_from = Format$(\"17-Nov-1858\", \"DD-MMM-YYYY\")",
                "       cusb_form(glob_curr_indx)!sel_to = Format$(\"17-Nov-1858\", \"DD-MMM-YYYY\")",
                "       cusb_form(glob_curr_indx)!sel_city = \"\"", "       cusb_form(glob_curr_indx)!sel_done = \"\""}));
  d.ScreenFieldIndex[1].control_type = "OPTB";
  EXPECT_EQ(EditSTABDataEntry(S(), "SETFOCUS"), "          cusb_form(t_curr_indx)!sel_name(0).SetFocus");
  EXPECT_EQ(Lines(EditSTABDataEntry(S(), "CHK_SELECT"))[0],
            "       Set glob_curr_control = cusb_form(t_curr_indx)!sel_name(0)");
  EXPECT_EQ(Lines(EditSTABMoveFromForm(S(), "1"))[0],
            "    t_ok = cusc_PutVal(\"DATA\", \"tsel\", \"name\", p_curr_indx, Cstr(cusb_form(p_curr_indx)!sel_name))");
  trace.clear();
  EXPECT_EQ(EditSTABDataEntry(S(), "OTHER"), "");
  EXPECT_EQ(EditSTABMoveFromForm(S(), "3"), "");
  EXPECT_EQ(trace, "\r\nEditSTABDataEntry, Mode 'OTHER'\r\nEditSTABMoveFromForm, Mode '3'");
  // The grid row: its column number, then its value into the CURR buffer;
  // without selection fields the buffer keys begin with an empty line.
  Column("customer", "name");
  Grid("customer", "name", " 1");
  EXPECT_EQ(EditSTABMoveFromForm(S(), "2"),
            "    cusb_form(p_curr_indx)!grd_stab.Col = 1\r\n"
            "    t_ok = cusc_PutVal(\"CURR\", \"customer\", \"name\", p_curr_indx, Cstr(cusb_form(p_curr_indx)!grd_stab))");
  EXPECT_EQ(EditClearComm(S()), "    t_ok = cusc_PutVal(\"CURR\", \"customer\", \"name\", t_curr_indx, \"\")");
  d.ScreenFieldIndex.Clear();
  EXPECT_EQ(EditSTABDeclBuf(S()), "\r\n    cusb_curr(p_indx) = cusb_curr(p_indx) & \"%|%customername*|*\" & t_crlf");
  EXPECT_EQ(EditSTABDataEntry(S(), "SETFOCUS"), "");
}

TEST_F(SelectEmitterTest, TheEntityClassNamesTheSelectionPropertiesByTheirDictionaryTable) {
  Column("customer", "name");
  Column("orders", "orderdate", "D", "T", "8");
  Criterion("orders", "orderdate", "!<", true);
  Criterion("customer", "name", "=");
  Grid("customer", "name", "1");
  Grid("orders", "orderdate", "2");
  EXPECT_EQ(EditSTABDBSelProp(S(), "OLD_INFO"), "'tsel|orderdate|orders|\r\n'tse2|orderdate|orders|\r\n"
                                                "'tsel|name|customer|");
  EXPECT_EQ(Lines(EditSTABDBSelProp(S(), "SET_PROP"))[1], "          m_F_orders_orderdate = aVsPropertyArray(2, pViIndx)");
  EXPECT_EQ(EditSTABDBSelProp(S(), "INIT_COLL"),
            "         mVoDBDictField.GetDictionaryProp \"orders\", \"orderdate\", pVvDictFieldPropArray()\r\n"
            "        .Add \"orders\", \"orderdate\", pVvDictFieldPropArray()\r\n\r\n"
            "         mVoDBDictField.GetDictionaryProp \"customer\", \"name\", pVvDictFieldPropArray()\r\n"
            "        .Add \"customer\", \"name\", pVvDictFieldPropArray()\r\n");
  EXPECT_EQ(EditSTABDBListProp(S(), "GET_MAX"), "    pViMaxRows = UBound(m_customer_name)");
  EXPECT_EQ(EditSTABDBListProp(S(), "REDIM"),
            "       ReDim m_customer_name(NrFoundRows)\r\n       ReDim m_orders_orderdate(NrFoundRows)");
}

TEST_F(SelectEmitterTest, TheFirstConnectionIsActivatedAndTheUpdateModuleNamedInLowerCase) {
  reader::ModuleDefRow acc{};
  acc[reader::moddef::PC_SHORTNAME] = "ACC";
  reader::CalledModuleRow conn;
  conn.moddef_link = d.ModuleDefIndex.Append(acc);
  d.CalledModuleIndex.Append(conn);
  EXPECT_EQ(EditAttrActivate(S()), "    Call cusc_SendData(\"accB\", p_curr_indx, \"cusB\", p_curr_indx)\r\n"
                                   "    Call accc_Act(\"cusB\", p_curr_indx, t_curr_caption, cusb_form(p_curr_indx))");
  version = "VB432";
  EXPECT_EQ(EditNewRecActivate(S()),
            "    Call accB.Activate(pVsCurrModule, pViCurrIndx, pVsCurrCaption, pViCurrLeft, pViCurrTop)");
  EXPECT_EQ(EditMTABFieldColInstance(S(), "REMOVE_FIELDS"), "");
  d.ModuleDefIndex[1][reader::moddef::SELECT_COLUMN] = "ORDMOD";
  EXPECT_EQ(EditMTABFieldColInstance(S(), "REMOVE_FIELDS"),
            "    Set pVoDMFields = gVcordmodC_DMFieldsCol.Item(CStr(aViMTABFieldColIndex))");
  EXPECT_EQ(EditUpdatableSTAB(S()), "    mVbUpdatableSTAB = True");
}

// Every text of the activation emitters by target: the first connection is
// sent and activated (t_curr_indx for a new record, p_curr_indx or the
// current row for a selected one), the update module's field collection is
// taken, kept and released; each call leaves its trace line.
TEST_F(SelectEmitterTest, ActivationTextsByTargetAndMode) {
  for (const char* name : {"ACC", "ORD"}) {
    reader::ModuleDefRow called{};
    called[reader::moddef::PC_SHORTNAME] = name;
    reader::CalledModuleRow conn;
    conn.moddef_link = d.ModuleDefIndex.Append(called);
    d.CalledModuleIndex.Append(conn);
  }
  d.ModuleDefIndex[1][reader::moddef::SELECT_COLUMN] = " ORDMOD ";
  const std::string act = "    Call accB.Activate(pVsCurrModule, pViCurrIndx, pVsCurrCaption, pViCurrLeft, pViCurrTop)";
  const struct {
    const char *version, *emitter, *mode;
    std::string text, trace;
  } cases[] = {
      {"VB4", "NEW", "", "    Call cusc_SendData(\"accB\", t_curr_indx, \"cusB\", t_curr_indx)\r\n"
                         "    Call accc_Act(\"cusB\", t_curr_indx, t_curr_caption, cusb_form(t_curr_indx))",
       "EditNewRecActivate"},
      {"VB4", "ATTR", "", "    Call cusc_SendData(\"accB\", p_curr_indx, \"cusB\", p_curr_indx)\r\n"
                          "    Call accc_Act(\"cusB\", p_curr_indx, t_curr_caption, cusb_form(p_curr_indx))",
       "EditAttrActivate"},
      {"VB432", "NEW", "", act, "EditNewRecActivate"},
      {"VB432", "ATTR", "", "    Call cusc_SendData(pViCurrIndx, mViCurrentRow, \"accB\")\r\n" + act,
       "EditAttrActivate"},
      {"VB432", "FIELDS", "ACTIVATE",
       "    Call ordmodc_Activate(\"cus\", mViNrInstances, \"\", 0, 0, pViMTABFieldColIndex)\r\n"
       "    mVcMTABFieldColIndex.Add Item:=pViMTABFieldColIndex, Key:=CStr(mViNrInstances)\r\n"
       "    Call cusc_RemoveMTABFields(pViMTABFieldColIndex, mViNrInstances)",
       "EditMTABFieldColInstance, Mode 'ACTIVATE'"},
      {"VB432", "FIELDS", "DEACTIVATE",
       "    gVcordmodC_DMFieldsCol.Remove CStr(mVcMTABFieldColIndex.Item(CStr(aViCurrIndx)))\r\n"
       "\r\n"
       "    If gVcordmodC_DMFieldsCol.Count < 1 Then\r\n"
       "' Collection empty, delete the Field collection instances collection\r\n"
       "       Set gVcordmodC_DMFieldsCol = Nothing\r\n"
       "    End If",
       "EditMTABFieldColInstance, Mode 'DEACTIVATE'"},
      {"VB432", "FIELDS", "REMOVE_FIELDS", "    Set pVoDMFields = gVcordmodC_DMFieldsCol.Item(CStr(aViMTABFieldColIndex))",
       "EditMTABFieldColInstance, Mode 'REMOVE_FIELDS'"},
      {"VB432", "FIELDS", "OTHER", "", "EditMTABFieldColInstance, Mode 'OTHER'"},
  };
  auto emit = [&](const std::string& emitter, const std::string& mode) {
    if (emitter == "NEW") return EditNewRecActivate(S());
    if (emitter == "ATTR") return EditAttrActivate(S());
    return EditMTABFieldColInstance(S(), mode);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.emitter + " " + c.mode);
    version = c.version;
    trace.clear();
    EXPECT_EQ(emit(c.emitter, c.mode), c.text);
    EXPECT_EQ(trace, "\r\n" + c.trace);
  }
  // No connection, no update module: empty texts, the trace lines all the same.
  d.CalledModuleIndex.Clear();
  d.ModuleDefIndex[1][reader::moddef::SELECT_COLUMN] = "  ";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.emitter + " " + c.mode);
    version = c.version;
    trace.clear();
    EXPECT_EQ(emit(c.emitter, c.mode), "");
    EXPECT_EQ(trace, "\r\n" + c.trace);
  }
}

}  // namespace
}  // namespace generator::stab
