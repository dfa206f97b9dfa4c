// The per-table procedures of the database module and the entity class: the
// blocks of the related-table reads and saves and of the child checks, in
// the buffer and the entity form, and the procedures made from their
// templates.
#include <vector>

#include "design/generator/forms/module_procedures.h"
#include "design/generator/forms/tests/forms_fixture.h"
#include "platform/base/text.h"
#include "platform/testing/testing.h"

namespace generator::forms {
namespace {

using namespace reader::coldef;

std::string Lines(std::initializer_list<std::string> lines) {
  std::string out;
  for (const std::string& l : lines) out += (out.empty() ? "" : "\r\n") + l;
  return out;
}

// The start of `text` as long as `like`.
std::string Head(const std::string& text, const std::string& like) { return text.substr(0, like.size()); }

class TableProcedures : public testing::FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    d.DomainIndex.Append(reader::testing::Domain("DAY", "F1"));
    d.FormatIndex.Append(reader::testing::Format("F1", "DD-MM-YYYY"));
    d.DomainIndex.Append(reader::testing::Domain("FLAG", "F2"));
    d.FormatIndex.Append(reader::testing::Format("F2", "#"));
  }
  // Columns of each kind: a 4-byte integer shown as "#####0", a character
  // column, a date of domain DAY, a check-box flag, a double.
  int Int(const std::string& table, const std::string& column, const std::string& long_name = "") {
    return Column(table, column,
                  {{DATA_TYPE, "N"}, {STORAGE_TYPE, "I"}, {CHAR_STORED, "4"}, {CHAR_INPUT, "6"}, {DECIMALS, "0"},
                   {COL_NAME_LONG, long_name}});
  }
  int Char(const std::string& table, const std::string& column, const std::string& length,
           const std::string& long_name = "") {
    return Column(table, column,
                  {{DATA_TYPE, "A"}, {STORAGE_TYPE, "A"}, {CHAR_STORED, length}, {COL_NAME_LONG, long_name}});
  }
  int Date(const std::string& table, const std::string& column) {
    return Column(table, column, {{DATA_TYPE, "D"}, {STORAGE_TYPE, "T"}, {CHAR_STORED, "16"}, {DOMAIN_NAME, "DAY"}});
  }
  int Flag(const std::string& table, const std::string& column) {
    return Column(table, column, {{DATA_TYPE, "A"}, {STORAGE_TYPE, "A"}, {CHAR_STORED, " 1"}, {DOMAIN_NAME, "FLAG"}});
  }
  void Key(const std::string& table, std::initializer_list<std::pair<std::string, int>> parts) {
    reader::KeyTabRow k;
    k.table = table;
    std::size_t j = 0;
    for (const auto& [column, link] : parts) {
      k.columns[j] = column;
      k.coldef_links[j++] = link;
    }
    d.KeyTabIndex.Append(k);
  }
  int ForeignKey(const std::string& source, const std::string& target, std::initializer_list<std::string> columns) {
    reader::UnityKeyRow u{};
    u[reader::unitykey::SOURCE_TABLE] = source;
    u[reader::unitykey::TARGET_TABLE] = target;
    int j = 0;
    for (const std::string& c : columns) u[static_cast<std::size_t>(reader::unitykey::KEY_COLUMN_1 + j++)] = c;
    return d.UnityKeyIndex.Append(u);
  }
  int Related(const std::string& table, const std::string& level, const std::string& mode, int foreign_key = 0,
              const std::string& long_name = "") {
    reader::RelTabRow r;
    r.table = table;
    r.level = level;
    r.state = mode;
    r.unitykey_link = foreign_key;
    if (!long_name.empty()) {
      reader::TabDefRow t;
      t.v[reader::tabdef::TABLE_NAME] = table;
      t.v[reader::tabdef::TABLE_NAME_LONG] = long_name;
      r.tabdef_link = d.TabDefIndex.Append(t);
    }
    return d.RelTabIndex.Append(r);
  }
  void Prop(const std::string& table, const std::string& column, int link, const std::string& new_flag = "N") {
    reader::PropColRow p;
    p.table = table;
    p.column = column;
    p.coldef_link = link;
    p.new_flag = new_flag;
    d.PropColIndex.Append(p);
  }
  // An input field (or, with `type`, another field) of a column.
  void Input(const std::string& table, const std::string& column, const std::string& format = "",
             const std::string& type = "I") {
    reader::ScreenField f = reader::testing::Field(table, column, type);
    f.coldef_link = d.GetColDefIndx(table, column);
    f.format = format;
    d.ScreenFieldIndex.Append(f);
  }
  // Related table company with the key (co_id, co_branch), co_branch known
  // in the database as CO_BRANCH_NO, reached from orders.comp_id, comp_br.
  int Company(const std::string& mode) {
    const int id = Int("company", "co_id");
    const int branch = Char("company", "co_branch", "3", "CO_BRANCH_NO");
    Key("company", {{"co_id", id}, {"co_branch", branch}});
    return Related("company", "1", mode, ForeignKey("orders", "company", {"comp_id", "comp_br"}));
  }
  void Vb432() { d.settings.TemplateVersion = "VB432"; }
  // orders.bill_branch takes its default from `source`.co_branch.
  void BillBranchFrom(const std::string& source) {
    reader::DefvalRow v;
    v.table = "orders";
    v.column = "bill_branch";
    v.source_table = source;
    v.source_column = "co_branch";
    d.DefvalIndex.Append(v);
  }
  // The buffer form's key lines of company at `indent` blanks, its
  // parameters numbered after `offset`, under the line `redim`.
  static std::string CompanyKeyLines(int indent, int offset, const std::string& redim) {
    const std::string in(static_cast<std::size_t>(indent), ' ');
    const std::string p1 = "par(" + std::to_string(offset + 1) + ")", p2 = "par(" + std::to_string(offset + 2) + ")";
    return Lines({in + redim, in + p1 + " = ordc_GetVal(\"DATA\", \"orders\", \"comp_id\", p_curr_indx)",
                  in + "Call WOLK_ConvertNum(\"DB_OUT\", " + p1 + ", " + p1 + ", \"#####0\")",
                  in + p1 + " = " + p1 + " & \"*|*SQL_INTEGER%|%4\"",
                  in + "stmt = stmt & Trim$(dbase_quotechar) & \"co_id\" & Trim$(dbase_quotechar) & \" = ?\"",
                  in + p2 + " = ordc_GetVal(\"DATA\", \"orders\", \"comp_br\", p_curr_indx)",
                  in + p2 + " = " + p2 + " & \"*|*SQL_CHAR%|%3\"",
                  in + "stmt = stmt & \" AND \" & Trim$(dbase_quotechar) & \"CO_BRANCH_NO\" & Trim$(dbase_quotechar) & "
                       "\" = ?\""});
  }
};

TEST_F(TableProcedures, TheReadBlocksInTheBufferForm) {
  const int rel = Company("A");
  Prop("company", "co_id", 1);
  Prop("orders", "order_no", Int("orders", "order_no"));
  Prop("company", "co_branch", 2);
  Prop("company", "co_founded", Date("company", "co_founded"));
  BillBranchFrom("company");
  BillBranchFrom("depot");
  Input("company", "co_branch");
  Input("company", "co_id", "", "V");
  Input("orders", "order_no");
  const std::string b10(10, ' '), b13(13, ' '), b16(16, ' ');
  EXPECT_EQ(EditMTABReadRel(S(), rel, "1"),
            Lines({b10 + "stmt = stmt & Trim$(dbase_quotechar) & \"co_id\" & Trim$(dbase_quotechar)",
                   b10 + "stmt = stmt & \", \" & Trim$(dbase_quotechar) & \"CO_BRANCH_NO\" & Trim$(dbase_quotechar)",
                   b10 + "stmt = stmt & \", \" & Trim$(dbase_quotechar) & \"co_founded\" & Trim$(dbase_quotechar)"}));
  EXPECT_EQ(EditMTABReadRel(S(), rel, "2"), CompanyKeyLines(10, 0, "ReDim par(1 To 2)"));
  const std::string put_id = b13 + "t_ok = ordc_PutVal(\"DATA\", \"company\", \"co_id\", p_curr_indx, t_tmp_data)";
  EXPECT_EQ(
      EditMTABReadRel(S(), rel, "3"),
      Lines({b13 + "Call ODBC_resultCol2str(result(),\"CO_ID\",t_tmp_data)", put_id,
             b13 + "Call WOLK_ConvertNum(\"DB_IN\", ordc_GetVal(\"DATA\", \"company\", \"co_id\", p_curr_indx), "
                   "t_tmp_data, \"#####0\")",
             put_id, b13 + "Call ODBC_resultCol2str(result(),\"CO_BRANCH_NO\",t_tmp_data)",
             b13 + "t_ok = ordc_PutVal(\"DATA\", \"company\", \"co_branch\", p_curr_indx, t_tmp_data)",
             b13 + "Call ODBC_resultCol2str(result(),\"CO_FOUNDED\",t_tmp_data)",
             b13 + "t_ok = ordc_PutVal(\"DATA\", \"company\", \"co_founded\", p_curr_indx, t_tmp_data)",
             b13 + "Call WOLK_ConvertDate(ordc_GetVal(\"DATA\", \"company\", \"co_founded\", p_curr_indx), "
                   "ODBC_date_format, t_tmp_data, \"DD-MM-YYYY\",  t_date_ok)",
             b13 + "t_ok = ordc_PutVal(\"DATA\", \"company\", \"co_founded\", p_curr_indx, Format$(t_tmp_data, "
                   "\"DD-MM-YYYY\"))"}));
  // The default that company supplies, then the validity of its input
  // field, each on lines of their own.
  EXPECT_EQ(EditMTABReadRel(S(), rel, "4"),
            Lines({b16 + "t_ok = ordc_PutVal(\"DATA\", \"orders\", \"bill_branch\", p_curr_indx, ordc_GetVal(\"DATA\", "
                         "\"company\", \"co_branch\", p_curr_indx))",
                   b16 + "t_ok = ordc_PutVal(\"VALID\", \"orders\", \"bill_branch\", p_curr_indx, \"Y\")",
                   b16 + "t_ok = ordc_PutVal(\"VALID\", \"company\", \"co_branch\", p_curr_indx, \"Y\")"}));
  trace.clear();
  EXPECT_EQ(EditMTABReadRel(S(), rel, "5"), "");
  EXPECT_EQ(trace, "\r\nEditMTABReadRel, Index ' 1', Marker '5'");
  // A table without a key row gets an empty block 2, one without columns
  // empty blocks 1 and 3; a missing foreign key gives empty sources.
  const int bare = Related("region", "1", "R");
  for (const char* block : {"1", "2", "3", "4"}) EXPECT_EQ(EditMTABReadRel(S(), bare, block), "") << block;
  d.RelTabIndex[rel].unitykey_link = 0;
  EXPECT_NE(EditMTABReadRel(S(), rel, "2").find("\r\n" + b10 + "par(2) = ordc_GetVal(\"DATA\", \"\", \"\", p_curr_indx)"),
            std::string::npos);
  EXPECT_EQ(EditMTABReadRel(S(), 9, "1"), "");
}

TEST_F(TableProcedures, TheReadBlocksInTheEntityForm) {
  Vb432();
  const int rel = Company("R");
  Prop("company", "co_founded", Date("company", "co_founded"));
  Prop("company", "co_active", Flag("company", "co_active"));
  BillBranchFrom("company");
  Input("company", "co_branch");
  const std::string b7(7, ' '), b10(10, ' ');
  // The key column is named by its design name in the latest-value call and
  // tested under its long name.
  EXPECT_EQ(EditMTABReadRel(S(), rel, "2"),
            Lines({b7 + "ReDim pVsParam(1 To 2)", b7 + "If aViMethod = gCiREAD_LATEST Then", "' Use latest property value",
                   b10 + "pVsParam(1) = aVoDBEntity.GetReltabPkeyValue(\"company_co_id\", \"orders_comp_id\", "
                         "aVoDBEntity.orders_comp_id)",
                   b7 + "Else", b10 + "pVsParam(1) = aVoDBEntity.orders_comp_id", b7 + "End If",
                   b7 + "If Trim(pVsParam(1)) = \"\" Then pVsParam(1) = \"0\"",
                   b7 + "pVsParam(1) = pVsParam(1) & \"*|*SQL_INTEGER%|%4\"",
                   b7 + "pVsStmt = pVsStmt & Trim$(pVsQuote) & \"co_id\" & Trim$(pVsQuote) & \" = ?\"",
                   b7 + "If aViMethod = gCiREAD_LATEST Then", "' Use latest property value",
                   b10 + "pVsParam(2) = aVoDBEntity.GetReltabPkeyValue(\"company_co_branch\", \"orders_comp_br\", "
                         "aVoDBEntity.orders_comp_br)",
                   b7 + "Else", b10 + "pVsParam(2) = aVoDBEntity.orders_comp_br", b7 + "End If",
                   b7 + "pVsParam(2) = pVsParam(2) & \"*|*SQL_CHAR%|%3\"",
                   b7 + "pVsStmt = pVsStmt & \" AND \" & Trim$(pVsQuote) & \"CO_BRANCH_NO\" & Trim$(pVsQuote) & \" = ?\""}));
  EXPECT_EQ(EditMTABReadRel(S(), rel, "1"),
            Lines({b7 + "pVsStmt = pVsStmt & Trim$(pVsQuote) & \"co_founded\" & Trim$(pVsQuote)",
                   b7 + "pVsStmt = pVsStmt & \", \" & Trim$(pVsQuote) & \"co_active\" & Trim$(pVsQuote)"}));
  EXPECT_EQ(EditMTABReadRel(S(), rel, "3"),
            Lines({b10 + "Call WOLK_GetDBResultValue(pVsResultArea(), \"CO_FOUNDED\", pVsTmpData)",
                   b10 + "Call WOLK_ConvertDate(pVsTmpData, gCsODBCIndateFormat, pVsTmpData, gCsInternalDateFormat, "
                         "pVsDateOk)",
                   b10 + "aVoDBEntity.company_co_founded = pVsTmpData",
                   b10 + "Call WOLK_GetDBResultValue(pVsResultArea(), \"CO_ACTIVE\", pVsTmpData)",
                   b10 + "Call WOLK_ConvCheckBox(\"DB_IN\", pVsTmpData, pVsTmpData, \"String\")",
                   b10 + "aVoDBEntity.company_co_active = pVsTmpData"}));
  // No validity lines in the entity form.
  EXPECT_EQ(EditMTABReadRel(S(), rel, "4"), std::string(13, ' ') + "aVoDBEntity.orders_bill_branch = aVoDBEntity.company_co_branch");
  // A date key part: its empty value, then its conversion.
  const int day = Date("shift", "sh_day");
  Key("shift", {{"sh_day", day}});
  const int shift = Related("shift", "2", "R", ForeignKey("company", "shift", {"co_day"}));
  const std::string day_key = EditMTABReadRel(S(), shift, "2");
  EXPECT_EQ(day_key.substr(day_key.find(b7 + "End If")),
            Lines({b7 + "End If", b7 + "If Trim(pVsParam(1)) = \"\" Then pVsParam(1) = gCsEmptyInternalDate",
                   b7 + "Call WOLK_ConvertDate(pVsParam(1), gCsInternalDateFormat, pVsParam(1), gCsODBCOutDateFormat, "
                        "pVsDateOk)",
                   b7 + "pVsParam(1) = pVsParam(1) & \"*|*SQL_TIMESTAMP%|%16\"",
                   b7 + "pVsStmt = pVsStmt & Trim$(pVsQuote) & \"sh_day\" & Trim$(pVsQuote) & \" = ?\""}));
}

// Three non-key input fields and a key of two parts: block 5 numbers its
// parameters 1 to 3, block 6 goes on from 4 in the same array.
TEST_F(TableProcedures, TheSaveBlocksNumberTheKeyAfterTheAssignments) {
  const int rel = Company("S");
  d.ColDefIndex[1][KEY_PART_1] = "1";
  Input("company", "co_id");
  Column("company", "name", {{DATA_TYPE, "A"}, {STORAGE_TYPE, "A"}, {CHAR_STORED, "30"}, {KEY_PART_1, " "}});
  Input("company", "name");
  Column("company", "founded", {{DATA_TYPE, "D"}, {STORAGE_TYPE, "T"}, {CHAR_STORED, "16"}, {KEY_PART_1, "0"}});
  Input("company", "founded", "DD-MM-YYYY");
  Input("company", "founded", "", "V");
  Input("orders", "order_no");
  Column("company", "rating", {{DATA_TYPE, "N"}, {STORAGE_TYPE, "F"}, {CHAR_STORED, "8"}, {COL_NAME_LONG, "RATING_PCT"}});
  Input("company", "rating", "##0.0");
  const std::string b4(4, ' '), b7(7, ' ');
  EXPECT_EQ(EditMTABSaveRel(S(), rel, "1"), "");
  EXPECT_EQ(EditMTABSaveRel(S(), rel, "2"), b4 + "stmt = stmt & Trim$(dbase_quotechar) & \"co_id\" & Trim$(dbase_quotechar)");
  EXPECT_EQ(EditMTABSaveRel(S(), rel, "3"), CompanyKeyLines(4, 0, "ReDim par(1 To 2)"));
  EXPECT_EQ(EditMTABSaveRel(S(), rel, "4"), "");
  EXPECT_EQ(EditMTABSaveRel(S(), rel, "5"),
            Lines({b7 + "ReDim par(1 To 3)", b7 + "par(1) = ordc_GetVal(\"DATA\", \"company\", \"name\", p_curr_indx)",
                   b7 + "If par(1) = \"\" Then par(1) = \" \"", b7 + "par(1) = par(1) & \"*|*SQL_CHAR%|%30\"",
                   b7 + "stmt = stmt & Trim$(dbase_quotechar) & \"name\" & Trim$(dbase_quotechar) & \" = ?\"",
                   b7 + "par(2) = ordc_GetVal(\"DATA\", \"company\", \"founded\", p_curr_indx)",
                   b7 + "Call WOLK_ConvertDate(par(2), \"DD-MM-YYYY\", par(2), YLZ_date_format, t_date_ok)",
                   b7 + "par(2) = par(2) & \"*|*SQL_TIMESTAMP%|%16\"",
                   b7 + "stmt = stmt & \", \" & Trim$(dbase_quotechar) & \"founded\" & Trim$(dbase_quotechar) & \" = ?\"",
                   b7 + "par(3) = ordc_GetVal(\"DATA\", \"company\", \"rating\", p_curr_indx)",
                   b7 + "Call WOLK_ConvertNum(\"DB_OUT\", par(3), par(3), \"##0.0\")",
                   b7 + "par(3) = par(3) & \"*|*SQL_DOUBLE%|%8\"",
                   b7 + "stmt = stmt & \", \" & Trim$(dbase_quotechar) & \"RATING_PCT\" & Trim$(dbase_quotechar) & \" = ?\""}));
  EXPECT_EQ(EditMTABSaveRel(S(), rel, "6"), CompanyKeyLines(7, 3, "ReDim Preserve par(1 To 5)"));
  trace.clear();
  EXPECT_EQ(EditMTABSaveRel(S(), rel, "7"), "");
  EXPECT_EQ(trace, "\r\nEditMTABSaveRel, Index ' 1', Marker '7'");

  // The entity form: block 5 at 10 blanks from the entity's properties.
  Vb432();
  const std::string b10(10, ' ');
  const std::string five = EditMTABSaveRel(S(), rel, "5");
  EXPECT_EQ(five.substr(0, five.find("\r\n" + b10 + "pVsParam(2)")),
            Lines({b10 + "ReDim pVsParam(1 To 3)", b10 + "pVsParam(1) = aVoDBEntity.company_name",
                   b10 + "If pVsParam(1) = \"\" Then pVsParam(1) = \" \"", b10 + "pVsParam(1) = pVsParam(1) & \"*|*SQL_CHAR%|%30\"",
                   b10 + "pVsStmt = pVsStmt & Trim$(pVsQuote) & \"name\" & Trim$(pVsQuote) & \" = ?\""}));
  const std::string preserve = b10 + "ReDim Preserve pVsParam(1 To 5)\r\n";
  EXPECT_EQ(Head(EditMTABSaveRel(S(), rel, "6"), preserve), preserve);
  EXPECT_EQ(EditMTABSaveRel(S(), rel, "2"), b7 + "pVsStmt = pVsStmt & Trim$(pVsQuote) & \"co_id\" & Trim$(pVsQuote)");
  const std::string redim = b7 + "ReDim pVsParam(1 To 2)\r\n";
  EXPECT_EQ(Head(EditMTABSaveRel(S(), rel, "3"), redim), redim);
}

// A related table whose input fields are all key columns: block 5 is its
// ReDim line alone, block 6 numbers from 1; without a key row blocks 2, 3
// and 6 are empty.
TEST_F(TableProcedures, ASaveWithoutAssignmentsAndOneWithoutAKey) {
  const int id = Int("depot", "dp_id");
  d.ColDefIndex[id][KEY_PART_1] = "1";
  Key("depot", {{"dp_id", id}});
  const int depot = Related("depot", "2", "A", ForeignKey("company", "depot", {"co_depot"}));
  Input("depot", "dp_id");
  const std::string b7(7, ' ');
  EXPECT_EQ(EditMTABSaveRel(S(), depot, "5"), b7 + "ReDim par(1 To 0)\r\n");
  const std::string from_one =
      b7 + "ReDim Preserve par(1 To 1)\r\n" + b7 + "par(1) = ordc_GetVal(\"DATA\", \"company\", \"co_depot\", p_curr_indx)\r\n";
  EXPECT_EQ(Head(EditMTABSaveRel(S(), depot, "6"), from_one), from_one);
  Char("yard", "yd_name", "10");
  const int yard = Related("yard", "1", "S");
  Input("yard", "yd_name");
  for (const char* block : {"2", "3", "6"}) EXPECT_EQ(EditMTABSaveRel(S(), yard, block), "") << block;
  const std::string one = b7 + "ReDim par(1 To 1)\r\n";
  EXPECT_EQ(Head(EditMTABSaveRel(S(), yard, "5"), one), one);
}

TEST_F(TableProcedures, TheChildCheckMatchesTheBaseKeyPartByPart) {
  const int order_no = Int("orders", "order_no");
  Key("orders", {{"order_no", order_no}});
  Key("order_lines", {{"order_no", Int("order_lines", "order_no")}, {"line_no", Int("order_lines", "line_no")}});
  reader::ChildTabRow c;
  c.table = "order_lines";
  c.new_flag = "Y";
  const int lines = d.ChildTabIndex.Append(c);
  const std::string b7(7, ' ');
  EXPECT_EQ(EditMTABChkChild(S(), lines, "1"),
            b7 + "stmt = stmt & Trim$(dbase_quotechar) & \"order_no\" & Trim$(dbase_quotechar)");
  EXPECT_EQ(EditMTABChkChild(S(), lines, "2"),
            Lines({b7 + "ReDim par(1 To 1)", b7 + "par(1) = ordc_GetVal(\"DATA\", \"orders\", \"order_no\", p_curr_indx)",
                   b7 + "Call WOLK_ConvertNum(\"DB_OUT\", par(1), par(1), \"#####0\")",
                   b7 + "par(1) = par(1) & \"*|*SQL_INTEGER%|%4\"",
                   b7 + "stmt = stmt & Trim$(dbase_quotechar) & \"order_no\" & Trim$(dbase_quotechar) & \" = ?\""}));
  trace.clear();
  EXPECT_EQ(EditMTABChkChild(S(), lines, "3"), "");
  EXPECT_EQ(trace, "\r\nEditMTABChkChild, Index ' 1', Marker '3'");

  // A base key of two parts over a child whose key has one, known by a long
  // name: the child's column is tested under its long name, the surplus
  // part on an empty name; the values come from the base table's design
  // names, at 7 blanks in the entity form too.
  Vb432();
  d.KeyTabIndex[1].columns[1] = "site";
  d.KeyTabIndex[1].coldef_links[1] = Char("orders", "site", "2");
  Key("notes", {{"order_no", Int("notes", "order_no", "ORDER_NUMBER")}});
  c.table = "notes";
  const int notes = d.ChildTabIndex.Append(c);
  EXPECT_EQ(EditMTABChkChild(S(), notes, "1"),
            b7 + "pVsStmt = pVsStmt & Trim$(pVsQuote) & \"ORDER_NUMBER\" & Trim$(pVsQuote)");
  EXPECT_EQ(EditMTABChkChild(S(), notes, "2"),
            Lines({b7 + "ReDim pVsParam(1 To 2)", b7 + "pVsParam(1) = aVoDBEntity.orders_order_no",
                   b7 + "pVsParam(1) = pVsParam(1) & \"*|*SQL_INTEGER%|%4\"",
                   b7 + "pVsStmt = pVsStmt & Trim$(pVsQuote) & \"ORDER_NUMBER\" & Trim$(pVsQuote) & \" = ?\"",
                   b7 + "pVsParam(2) = aVoDBEntity.orders_site", b7 + "pVsParam(2) = pVsParam(2) & \"*|*%|%\"",
                   b7 + "pVsStmt = pVsStmt & \" AND \" & Trim$(pVsQuote) & \"\" & Trim$(pVsQuote) & \" = ?\""}));
  // Without the key row of the child (or of the base table) both blocks
  // are empty.
  c.table = "memo";
  const int memo = d.ChildTabIndex.Append(c);
  EXPECT_EQ(EditMTABChkChild(S(), memo, "1"), "");
  EXPECT_EQ(EditMTABChkChild(S(), memo, "2"), "");
  d.job.gVsMainTable = "invoices";
  EXPECT_EQ(EditMTABChkChild(S(), lines, "1"), "");
}

// The procedures made from the templates: rows chosen by mode and level in
// index order, names put in, each block between its begin and end line.
class TableProcedureFiles : public TableProcedures {
 protected:
  void SetUp() override {
    TableProcedures::SetUp();
    ASSERT_TRUE(out.Create(path()));
  }
  std::filesystem::path path() const { return dir.path() / "ordO.BAS.tmp"; }
  std::string Written() {
    out.Close();
    std::string written = platform::ReadFileBytes(path()).value_or("<none>");
    EXPECT_TRUE(out.Create(path()));
    return written;
  }
  // The template of `kind` with `blocks` numbered blocks; `word` is the
  // table's placeholder ("_ZSID" or "_ZCHILD"), followed by "M_" for its
  // name and by "_" for its long name.
  static std::string Template(const std::string& kind, const std::string& word, int blocks) {
    const std::string name = word + "M_";
    std::string t = "Sub Z_MTAB_A80_Zo_" + kind + name + "() ' " + word + "_\r\n";
    for (int k = 1; k <= blocks; ++k)
      t += "'(* _Z" + kind + "_" + name + "_" + std::to_string(k) + ".._ *)\r\n" + EndLine(kind, name, k);
    return t + "End Sub";
  }
  static std::string EndLine(const std::string& kind, const std::string& table, int k) {
    return "'(* _..Z" + kind + "_" + table + "_" + std::to_string(k) + "_ *)\r\n";
  }
  // The procedure that the template gives for `table`, with the blocks'
  // texts.
  static std::string Procedure(const std::string& kind, const std::string& table, const std::string& long_name,
                               const std::vector<std::string>& blocks) {
    std::string t = "Sub ordo_" + kind + table + "() ' " + long_name + "\r\n";
    for (std::size_t k = 1; k <= blocks.size(); ++k)
      t += "'(* _Z" + kind + "_" + table + "_" + std::to_string(k) + ".._ *)\r\n" + blocks[k - 1] + "\r\n" +
           EndLine(kind, table, static_cast<int>(k));
    return t + "End Sub\r\n";
  }
  // One character column `name` of `table` in the module's columns.
  void NameColumn(const std::string& table) { Prop(table, "name", Char(table, "name", "20")); }
  std::string SelectName() const {
    return std::string(10, ' ') + "stmt = stmt & Trim$(dbase_quotechar) & \"name\" & Trim$(dbase_quotechar)";
  }
  std::string MoveName(const std::string& table) const {
    const std::string b13(13, ' ');
    return b13 + "Call ODBC_resultCol2str(result(),\"NAME\",t_tmp_data)\r\n" + b13 + "t_ok = ordc_PutVal(\"DATA\", \"" +
           table + "\", \"name\", p_curr_indx, t_tmp_data)";
  }

  platform::testing::TempDir dir;
  OutputFile out;
  std::string error;
};

TEST_F(TableProcedureFiles, ReadProceduresOfEachLevelInIndexOrder) {
  pieces.OBASGetRecordBlock = Template("get_record", "_ZSID", 4);
  for (const char* table : {"company", "region", "zone", "branch", "depot"}) NameColumn(table);
  Related("company", "1", "A");
  Related("region", "1", "");
  Related("zone", " 1 ", "R", 0, "ZONE_TABLE");
  Related("branch", "2", "R");
  Related("depot", "1", "S");
  EditMTABOBASInsertReadRel(S(), 1, out, path().string(), error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(Written(), Procedure("get_record", "company", "company", {SelectName(), "", MoveName("company"), ""}) +
                           Procedure("get_record", "zone", "ZONE_TABLE", {SelectName(), "", MoveName("zone"), ""}));
  // The trace holds the procedure being written, from its own line on.
  const std::string head = "EditMTABOBASInsertReadRel, Level ' 1', File '" + path().string() + "'";
  EXPECT_EQ(trace, head + "\r\nEditMTABReadRel, Index ' 3', Marker '1'\r\nEditMTABReadRel, Index ' 3', Marker '2'"
                          "\r\nEditMTABReadRel, Index ' 3', Marker '3'\r\nEditMTABReadRel, Index ' 3', Marker '4'");
  EditMTABOBASInsertReadRel(S(), 2, out, path().string(), error);
  EXPECT_EQ(Written(), Procedure("get_record", "branch", "branch", {SelectName(), "", MoveName("branch"), ""}));

  // Without the end line of block 1 its text stands in front of the first
  // line of the procedure.
  std::string t = Template("get_record", "_ZSID", 4);
  const std::string end1 = EndLine("get_record", "_ZSIDM_", 1);
  t.erase(t.find(end1), end1.size());
  pieces.OBASGetRecordBlock = t;
  EditMTABOBASInsertReadRel(S(), 2, out, path().string(), error);
  std::string expected = Procedure("get_record", "branch", "branch", {SelectName(), "", MoveName("branch"), ""});
  expected.erase(expected.find(SelectName() + "\r\n"), SelectName().size() + 2);
  expected.erase(expected.find(EndLine("get_record", "branch", 1)), EndLine("get_record", "branch", 1).size());
  EXPECT_EQ(Written(), SelectName() + "\r\n" + expected);

  // A failed write ends the procedures with the path.
  pieces.OBASGetRecordBlock = Template("get_record", "_ZSID", 4);
  out.FailWritesForTest();
  EditMTABOBASInsertReadRel(S(), 1, out, path().string(), error);
  EXPECT_EQ(error, "Error during write to file " + path().string());
  EXPECT_EQ(trace.substr(0, head.size() + 2), head + "\r\n");
  EXPECT_EQ(trace.find("Index ' 3'"), std::string::npos) << trace;
}

TEST_F(TableProcedureFiles, SaveAndChildProceduresTakeTheirOwnRows) {
  pieces.OBASSaveRecordBlock = Template("save_record", "_ZSID", 6);
  pieces.OBASChkChildBlock = Template("chk_childs_CT", "_ZCHILD", 2);
  Related("company", "1", "A");
  Related("region", "2", "S", 0, "REGION_TABLE");
  Related("zone", "1", "R");
  Related("depot", "1", "");
  EditMTABOBASInsertSaveRel(S(), out, path().string(), error);
  EXPECT_EQ(Written(), Procedure("save_record", "company", "company", {"", "", "", "", std::string(7, ' ') + "ReDim par(1 To 0)\r\n", ""}) +
                           Procedure("save_record", "region", "REGION_TABLE",
                                     {"", "", "", "", std::string(7, ' ') + "ReDim par(1 To 0)\r\n", ""}));
  EXPECT_EQ(trace.substr(0, trace.find("\r\n")), "EditMTABOBASInsertSaveRel, File '" + path().string() + "'");

  reader::ChildTabRow c;
  for (const auto& [table, flag] : {std::pair{"lines", "Y"}, std::pair{"notes", "N"}, std::pair{"parts", "Y"}}) {
    c.table = table;
    c.new_flag = flag;
    d.ChildTabIndex.Append(c);
  }
  EditMTABOBASInsertChkChild(S(), out, path().string(), error);
  EXPECT_EQ(Written(), Procedure("chk_childs_CT", "lines", "lines", {"", ""}) +
                           Procedure("chk_childs_CT", "parts", "parts", {"", ""}));
  EXPECT_EQ(trace.substr(0, trace.find("\r\n")), "EditMTABOBASInsertChkChild, File '" + path().string() + "'");
  EXPECT_EQ(error, "");
}

TEST_F(TableProcedureFiles, TheEntityClassGetsAPropertyPairForEveryNewColumn) {
  d.job.ModulePrefix = "cu_01";
  pieces.DCLSGetProperty = "Public Property Get Z_TNAME_Z_Z_CNAME_Z() As Variant ' ZxMTABxA90xZ Z_TNAME_Z\r\nEnd Property";
  pieces.DCLSLetProperty =
      "Public Property Let Z_TNAME_Z_Z_CNAME_Z(v As Variant) ' zxmtabxa90xz\r\n    Z_TNAME_Z.Z_CNAME_Z = v\r\nEnd Property";
  Prop("customer", "cust_name", 0, "Y");
  Prop("customer", "cust_id", 0, "N");
  Prop("orders", "order_no", 0, "Y");
  EditMTABDCLSInsertProc(S(), out, path().string(), error);
  EXPECT_EQ(Written(),
            "Public Property Get customer_cust_name() As Variant ' CUx01 Z_TNAME_Z\r\nEnd Property\r\n"
            "Public Property Let customer_cust_name(v As Variant) ' CUx01\r\n    customer.cust_name = v\r\nEnd Property\r\n"
            "Public Property Get orders_order_no() As Variant ' CUx01 Z_TNAME_Z\r\nEnd Property\r\n"
            "Public Property Let orders_order_no(v As Variant) ' CUx01\r\n    orders.order_no = v\r\nEnd Property\r\n");
  EXPECT_EQ(trace, "EditMTABDCLSInsertProc, File '" + path().string() + "'");
  EXPECT_EQ(error, "");
  for (int i = 1; i <= d.PropColIndex.Count(); ++i) d.PropColIndex[i].new_flag = "N";
  EditMTABDCLSInsertProc(S(), out, path().string(), error);
  EXPECT_EQ(Written(), "");
  d.PropColIndex[1].new_flag = "Y";
  out.FailWritesForTest();
  EditMTABDCLSInsertProc(S(), out, path().string(), error);
  EXPECT_EQ(error, "Error during write to file " + path().string());
}

}  // namespace
}  // namespace generator::forms
