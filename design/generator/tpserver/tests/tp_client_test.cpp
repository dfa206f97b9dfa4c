// The emitters of the TP client module, on the orders example: the
// workspace fields, the moves in both directions and the related defaults.
#include "design/generator/tpserver/tp_client.h"

#include "design/generator/tpserver/tests/server_fixture.h"

namespace generator::tpserver {
namespace {

class TpClient : public testing::ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    Column("orders", "ord_no", "N", "I", "4", "11");
    Column("orders", "ord_date", "D", "T", "8", "11", "0", "DATE");
    Column("customer", "name", "A", "A", "30", "30");
    Column("orders", "paid", "A", "A", "1", "1", "0", "CHECK");
    for (auto [t, c] : {std::pair{"orders", "ord_no"}, {"orders", "ord_date"}, {"customer", "name"}, {"orders", "paid"}})
      Prop(t, c);
  }
};

TEST_F(TpClient, WorkspaceFieldsAreGroupedByTableWithTheirAsciiWidths) {
  EXPECT_EQ(MTQYP01TBASDeclNOIOWksp(S()),
            "     orders_ord_no As String * 12\r\n     orders_ord_date As String * 23\r\n"
            "     orders_paid As String * 1\r\n     customer_name As String * 30");
  EXPECT_EQ(trace, "\r\nMTQYP01TBASDeclNOIOWksp");
  version = "VB432";
  EXPECT_EQ(MTQYP01TBASDeclNOIOWksp(S()).substr(0, 35), "    tVsorders_ord_no As String * 12");
}

TEST_F(TpClient, MovesFromTheWorkspaceNameTheBufferOfTheModeAndKeepOneGroupPerColumn) {
  const std::string move1 = MTQYP01TBASMoveFrom(S(), "MOVE1");
  EXPECT_EQ(move1,
            "       Call WOLK_ConvertNum(\"DB_IN\", LTrim$(ord_noio(p_curr_indx).orders_ord_no), t_tmp_data, "
            "\"##########0\")\r\n"
            "       t_ok = ordc_PutVal(\"CURR\", \"orders\", \"ord_no\", p_curr_indx, t_tmp_data)\r\n"
            "       Call WOLK_ConvertDate(ord_noio(p_curr_indx).orders_ord_date, PELX_date_format, t_tmp_data, "
            "\"DD-MMM-YYYY\",  t_date_ok)\r\n"
            "       t_ok = ordc_PutVal(\"CURR\", \"orders\", \"ord_date\", p_curr_indx, Format$(t_tmp_data, "
            "\"DD-MMM-YYYY\"))\r\n"
            "       t_ok = ordc_PutVal(\"CURR\", \"customer\", \"name\", p_curr_indx, "
            "RTrim$(ord_noio(p_curr_indx).customer_name))\r\n"
            "       t_ok = ordc_PutVal(\"CURR\", \"orders\", \"paid\", p_curr_indx, "
            "RTrim$(ord_noio(p_curr_indx).orders_paid))");
  const std::string move2 = MTQYP01TBASMoveFrom(S(), "MOVE2");
  EXPECT_EQ(move2.find("\"CURR\""), std::string::npos);
  EXPECT_NE(move2.find("ordc_PutVal(\"DATA\", \"customer\""), std::string::npos);
  EXPECT_EQ(trace, "\r\nMTQYP01TBASMoveFrom, Mode 'MOVE1'\r\nMTQYP01TBASMoveFrom, Mode 'MOVE2'");
  // A date kept as characters yields no line: its group is an empty line.
  Column("orders", "ship_date", "D", "A", "11", "11");
  Prop("orders", "ship_date");
  EXPECT_EQ(MTQYP01TBASMoveFrom(S(), "MOVE2").substr(move2.size()), "\r\n");
}

TEST_F(TpClient, Vb432MovesUseTheEntityObjectAndTheCheckBoxConversion) {
  version = "VB432";
  const std::string from = MTQYP01TBASMoveFrom(S(), "MOVE2");
  EXPECT_NE(from.find("    aVoDBEntity.customer_name = RTrim$(mVuordAscWksp.tVscustomer_name)"), std::string::npos);
  EXPECT_NE(from.find("    Call WOLK_ConvCheckBox(\"DB_IN\", mVuordAscWksp.tVsorders_paid, pVsTmpData, \"String\")\r\n"
                      "    aVoDBEntity.orders_paid = pVsTmpData"),
            std::string::npos);
  EXPECT_EQ(from.find("RTrim$(mVuordAscWksp.tVsorders_paid)"), std::string::npos);
  const std::string to = MTQYP01TBASMoveTo(S());
  EXPECT_EQ(to,
            "    pVsTmpData = aVoDBEntity.orders_ord_no\r\n"
            "    If Trim(pVsTmpData) = \"\" Then pVsTmpData = \"0\"\r\n"
            "    RSet mVuordAscWksp.tVsorders_ord_no = pVsTmpData\r\n"
            "    pVsTmpData = aVoDBEntity.orders_ord_date\r\n"
            "    If Trim(pVsTmpData) = \"\" Then pVsTmpData = gCsEmptyInternalDate\r\n"
            "    Call WOLK_ConvertDate(pVsTmpData, gCsInternalDateFormat, mVuordAscWksp.tVsorders_ord_date, "
            "gCsTPOutDateFormat, pVsDateOk)\r\n"
            "    mVuordAscWksp.tVsorders_ord_date = UCase$(mVuordAscWksp.tVsorders_ord_date)\r\n"
            "    mVuordAscWksp.tVscustomer_name = aVoDBEntity.customer_name\r\n"
            "    Call WOLK_ConvCheckBox(\"DB_OUT\", aVoDBEntity.orders_paid, mVuordAscWksp.tVsorders_paid, \"String\")");
}

TEST_F(TpClient, OlderMovesToTheWorkspaceConvertNumbersAndDates) {
  EXPECT_EQ(MTQYP01TBASMoveTo(S()),
            "    Call WOLK_ConvertNum(\"DB_OUT\", ordc_GetVal(\"DATA\", \"orders\", \"ord_no\", p_curr_indx), "
            "t_tmp_data, \"##########0\")\r\n"
            "    RSet ord_noio(p_curr_indx).orders_ord_no = t_tmp_data\r\n"
            "    Call WOLK_ConvertDate(ordc_GetVal(\"DATA\", \"orders\", \"ord_date\", p_curr_indx), \"DD-MMM-YYYY\", "
            "ord_noio(p_curr_indx).orders_ord_date, TPOUT_date_format, t_date_ok)\r\n"
            "    ord_noio(p_curr_indx).orders_ord_date = UCase$(ord_noio(p_curr_indx).orders_ord_date)\r\n"
            "    ord_noio(p_curr_indx).customer_name = ordc_GetVal(\"DATA\", \"customer\", \"name\", p_curr_indx)\r\n"
            "    ord_noio(p_curr_indx).orders_paid = ordc_GetVal(\"DATA\", \"orders\", \"paid\", p_curr_indx)");
}

TEST_F(TpClient, DefaultsOfARelatedTableAreTakenOverAfterItsRead) {
  reader::DefvalRow v;
  v.table = "orders";
  v.column = "ship_city";
  v.source_table = "customer";
  v.source_column = "city";
  d.DefvalIndex.Append(v);
  v.column = "discount";
  v.source_table = "orders";  // from the main table itself: no line
  v.source_column = "rate";
  d.DefvalIndex.Append(v);
  Field("customer", "phone", "I");
  Field("orders", "ord_no", "I");  // an input field of the main table: no line
  EXPECT_EQ(MTQYP01TBASDefvalRel(S()),
            "                Case \"customer\"\r\n"
            "                  t_ok = ordc_PutVal(\"DATA\", \"orders\", \"ship_city\", p_curr_indx, "
            "ordc_GetVal(\"DATA\", \"customer\", \"city\", p_curr_indx))\r\n"
            "                  t_ok = ordc_PutVal(\"VALID\", \"orders\", \"ship_city\", p_curr_indx, \"Y\")\r\n"
            "                  t_ok = ordc_PutVal(\"VALID\", \"customer\", \"phone\", p_curr_indx, \"Y\")");
  version = "VB432";
  EXPECT_EQ(MTQYP01TBASDefvalRel(S()),
            "                Case \"customer\"\r\n"
            "               aVoDBEntity.orders_ship_city = aVoDBEntity.customer_city");
  // A table with input fields only yields nothing for VB432.
  d.DefvalIndex.Clear();
  EXPECT_EQ(MTQYP01TBASDefvalRel(S()), "");
}

}  // namespace
}  // namespace generator::tpserver
