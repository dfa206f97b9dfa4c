// The frame of the select-table insert handlers: the marker rows of each
// file, the replaced heading of the page function, the procedures of the
// entity class, and what the other commands leave.
#include "design/generator/stab/insert_handlers.h"

#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "platform/testing/testing.h"

namespace generator::stab {
namespace {

class SelectHandlers : public ::testing::Test {
 protected:
  void SetUp() override {
    d.job.ModulePrefix = "cus";
    d.job.gVsMainTable = "customer";
    d.job.JobKind = "S_TAB";
    d.settings.TemplateVersion = "VB4";
    reader::ModuleDefRow def{};
    def[reader::moddef::PC_BUFF_SIZE] = "20";
    d.ModuleDefIndex.Append(def);
    reader::ColDefRow c{};
    c[reader::coldef::TABLE_NAME] = "customer";
    c[reader::coldef::COLUMN_NAME] = "name";
    c[reader::coldef::DATA_TYPE] = "A";
    reader::ScreenField f;
    f.table = "tsel";
    f.column = "name";
    f.control_name = "tsel_name";
    f.coldef_link = d.ColDefIndex.Append(c);
    f.prop_flag = "Y";
    d.ScreenFieldIndex.Append(f);
    AddSelectTableHandlers(ctx, d, state, tp);
    ASSERT_TRUE(out.Create(path()));
  }
  std::filesystem::path path() const { return dir.path() / "cusO.TMP"; }
  std::string Call(const std::string& handler, const std::string& command, const std::string& marker,
                   const std::string& param = "") {
    error = "stale";
    ctx.handlers.at(handler)(0, command, param, "1", marker, out, line, new_line, path().string(), error);
    out.Close();
    std::string written = platform::ReadFileBytes(path()).value_or("<none>");
    EXPECT_TRUE(out.Create(path()));
    return written;
  }

  platform::testing::TempDir dir;
  reader::DesignIndexes d;
  GeneratorContext ctx;
  forms::MasterTableHandlerState state;
  TpClientEmitters tp;
  OutputFile out;
  std::string line, new_line, error;
};

TEST_F(SelectHandlers, EachFileAnswersItsOwnMarkersWithOneLineEnd) {
  ctx.EmitTrace = "earlier";
  EXPECT_EQ(Call("InsertSBFRM", "INSERT_BEFORE", "(* _..ZDECLARATIONS_PSIZE_ *)"), "    Const cus_PSIZE = 20\r\n");
  EXPECT_EQ(ctx.EmitTrace, "\r\nEditDeclarePsize");
  EXPECT_EQ(error, "");
  EXPECT_EQ(Call("InsertSCBAS", "INSERT_AFTER", "(* _..ZDECLARATIONS_COMBUF_ *)"),
            "    cusb_data(p_indx) = cusb_data(p_indx) & \"%|%tselname*|*\" & t_crlf\r\n"
            "    cusb_valid(p_indx) = cusb_valid(p_indx) & \"%|%tselname*|*\" & t_crlf\r\n");
  EXPECT_EQ(Call("InsertSOBAS", "INSERT_BEFORE", "(* _..Zinit_INIT_ *)"), "\r\n");
  EXPECT_EQ(ctx.EmitTrace, "\r\nEditOBASGetPage, Mode 'INIT'");
  EXPECT_EQ(Call("InsertSDCLS", "INSERT_BEFORE", "(* _..ZDECLARATIONS_PROPS_ *)"), "'tsel|name|customer|\r\n");
  // The same key in another file, or a key no row knows: one empty line.
  EXPECT_EQ(Call("InsertSOBAS", "INSERT_BEFORE", "(* _..ZDECLARATIONS_PSIZE_ *)"), "\r\n");
  EXPECT_EQ(Call("InsertSCBAS", "INSERT_BEFORE", "(* _..Zno_such_block_ *)"), "\r\n");
  EXPECT_EQ(error, "");
}

TEST_F(SelectHandlers, TheHeadingOfThePageFunctionReplacesTheLineOnlyForItsOwnName) {
  EXPECT_EQ(Call("InsertSOBAS", "REPLACE_LINE", "", "OBASd_GetPage"),
            "Function cusd_GetPage (p_curr_indx%, p_method$, rowsPerPage As Integer, ByVal tsel_name As String) "
            "As Integer\r\n");
  EXPECT_EQ(Call("InsertSOBAS", "REPLACE_LINE", "", "TBASd_GetPage"), "\r\n");
  // The TP client's emitters come with the server generation; without them
  // its rows give empty lines.
  EXPECT_EQ(Call("InsertSTBAS", "REPLACE_LINE", "", "TBASd_GetPage"), "\r\n");
  EXPECT_EQ(Call("InsertSTBAS", "INSERT_BEFORE", "(* _..Zget_page_DIM_ARR_ *)"), "\r\n");
  EXPECT_EQ(error, "");
}

TEST_F(SelectHandlers, TheTpClientRowsCallTheServerEmittersWithTheirModes) {
  std::vector<std::string> calls;
  tp.STQYP01TBASDeclare = [&](const std::string& mode) { calls.push_back("Declare " + mode); return "D"; };
  tp.STQYP01TBASGetPage = [&](const std::string& mode) { calls.push_back("GetPage " + mode); return "G"; };
  tp.STQYP01TBASd_GetPage = [&] { calls.push_back("heading"); return "Function cusd_GetPage () As Integer"; };
  AddSelectTableHandlers(ctx, d, state, tp);
  EXPECT_EQ(Call("InsertSTBAS", "INSERT_BEFORE", "(* _..ZDECLARATIONS_SEL_VALUES_ *)"), "D\r\n");
  EXPECT_EQ(Call("InsertSTBAS", "INSERT_AFTER", "(* _..Zget_page_CONV_ *)"), "G\r\n");
  EXPECT_EQ(Call("InsertSTBAS", "REPLACE_LINE", "", "TBASd_GetPage"), "Function cusd_GetPage () As Integer\r\n");
  EXPECT_EQ(Call("InsertSTBAS", "INSERT_PROC", ""), "");
  EXPECT_EQ(calls, (std::vector<std::string>{"Declare SEL_VALUES", "GetPage CONV", "heading"}));
}

TEST_F(SelectHandlers, ProceduresAreAddedToTheEntityClassOnlyForNewProperties) {
  ctx.pieces.SDCLSGetProperty = "Public Property Get F_Z_TNAME_Z_Z_CNAME_Z() As String\r\nEnd Property";
  ctx.pieces.SDCLSLetProperty =
      "Public Property Let F_Z_TNAME_Z_Z_CNAME_Z(v As String)\r\n    ' Z_TNAME_Z_Z_CNAME_Z of ZxSTABxA90xZ\r\nEnd Property";
  EXPECT_EQ(Call("InsertSDCLS", "INSERT_PROC", ""),
            "Public Property Get F_customer_name() As String\r\nEnd Property\r\n"
            "Public Property Let F_customer_name(v As String)\r\n    ' customer_name of CUS\r\nEnd Property\r\n");
  EXPECT_EQ(ctx.EmitTrace, "EditSTABDCLSInsertProc, File '" + path().string() + "'");
  d.ScreenFieldIndex[1].prop_flag = "N";
  EXPECT_EQ(Call("InsertSDCLS", "INSERT_PROC", ""), "");
  // The control module has no procedures of its own to add.
  EXPECT_EQ(Call("InsertSCBAS", "INSERT_PROC", ""), "");
  EXPECT_EQ(ctx.EmitTrace, "\r\nEditSTABCBASInsertProc, File '" + path().string() + "'");
}

// A range selection on orders.order_date: a pair for the from-value and one
// for the to-value, named from the column's own table; the modal find form
// replaces its own module word, the select list its own.
TEST_F(SelectHandlers, ARangeSelectionGetsAFromAndAToProperty) {
  d.ScreenFieldIndex[1].prop_flag = "N";
  reader::ColDefRow c{};
  c[reader::coldef::TABLE_NAME] = "ORDERS";
  c[reader::coldef::COLUMN_NAME] = "order_date";
  const int link = d.ColDefIndex.Append(c);
  for (const char* table : {"tsel", "tse2"}) {
    reader::ScreenField f;
    f.table = table;
    f.column = "order_date";
    f.coldef_link = link;
    f.prop_flag = "Y";
    d.ScreenFieldIndex.Append(f);
  }
  ctx.pieces.SDCLSGetProperty = "Get F_Z_TNAME_Z_Z_CNAME_Z ZxSTABxA90xZ ZxSTABFIxA90xZ Z_TNAME_Z";
  ctx.pieces.SDCLSLetProperty = "Let F_Z_TNAME_Z_Z_CNAME_Z ZxSTABxA90xZ ZxSTABFIxA90xZ Z_TNAME_Z_Z_CNAME_Z Z_TNAME_Z.Z_CNAME_Z";
  d.job.ModulePrefix = "cu_s";
  EXPECT_EQ(Call("InsertSDCLS", "INSERT_PROC", ""),
            "Get F_orders_order_date CUxS ZxSTABFIxA90xZ Z_TNAME_Z\r\n"
            "Let F_orders_order_date CUxS ZxSTABFIxA90xZ orders_order_date orders.order_date\r\n"
            "Get T_orders_order_date CUxS ZxSTABFIxA90xZ Z_TNAME_Z\r\n"
            "Let T_orders_order_date CUxS ZxSTABFIxA90xZ orders_order_date orders.order_date\r\n");
  d.job.gVsModalFlag = "Y";
  const std::string modal = Call("InsertSDCLS", "INSERT_PROC", "");
  EXPECT_EQ(modal.substr(0, modal.find("\r\n")), "Get F_orders_order_date ZxSTABxA90xZ CUxS Z_TNAME_Z");
}

TEST_F(SelectHandlers, TheSelectFormEditsItsCaptionAndGridColumnsInTheLineOnly) {
  d.ModuleDefIndex[1][reader::moddef::SCREEN_HEADING] = "Find \"Customer\"";
  line = "   Caption         =   \"Select List\"";
  EXPECT_EQ(Call("InsertSBFRM", "FORM_CAPTION", ""), "");
  EXPECT_EQ(new_line, "   Caption         =   \"Find \"\"Customer\"\"\"");
  reader::GridColRow g;
  g.table = "customer";
  g.column = "name";
  g.col_pos = "1";
  d.GridColIndex.Append(g);
  line = "      Cols            =   2";
  EXPECT_EQ(Call("InsertSBFRM", "GRID_COLS", ""), "");
  EXPECT_EQ(new_line, "      Cols            =  2");
}

}  // namespace
}  // namespace generator::stab
