// Form set-up and the data passed between modules, on the orders module of
// the worked examples and on small designs for the edge cases.
#include "design/generator/emitters/emitters.h"
#include "design/generator/emitters/tests/emit_fixture.h"

namespace generator::emitters {
namespace {

using namespace reader;
using testing::Joined;

// Module ord (window ORD010, insert and update allowed, delete not), called
// by the master-table module cust, with a combo box of the list status.
class FormSetupTest : public testing::EmitTest {
 protected:
  void SetUp() override {
    EmitTest::SetUp();
    Module("ordmod", "ord", "M_TAB", "Orders",
           {{moddef::PROGRAM_NAME, "ORD010"}, {moddef::STORAGE_CODE, "Y"}, {moddef::MODIFY_CODE, "Y"},
            {moddef::DELETE_CODE, "N"}});
    d.CallingModuleIndex.Append({"custmod", Module("custmod", "cust", "M_TAB", "Customers")});
    Column("orders", "status", {{coldef::LOV_TABLE_NAME, "STATUS"}});
    Field("orders", "status", "I", "bas__status").control_type = "COMB";
    Lov("status", "A");
    Lov("status", "C");
    Lov("other", "X");
  }
  void Lov(const std::string& table, const std::string& code) {
    LovRow r{};
    r[lov::LOV_TABLE_NAME] = table;
    r[lov::LOV_CODE] = code;
    d.LovIndex.Append(r);
  }
};

TEST_F(FormSetupTest, WorkedExample) {
  EXPECT_EQ(EditDeclareWindId(e), "    Const window_id = \"ORD010\"");
  EXPECT_EQ(EditDeclareMTABMode(e, "INS"), "    Const insert_ok = \"Y\"");
  EXPECT_EQ(EditDeclareMTABMode(e, "UPD"), "    Const update_ok = \"Y\"");
  EXPECT_EQ(EditDeclareMTABMode(e, "DEL"), "    Const delete_ok = \"N\"");
  EXPECT_EQ(EditDeclareMTABMode(e, "del"), "");
  EXPECT_EQ(EditShowCallingForm(e),
            Joined({"    Case \"custB\", \"cust1\", \"cust2\", \"cust3\", \"cust4\", \"cust5\", \"cust6\", \"cust7\", "
                    "\"cust8\"  ' M_TAB, Customers",
                    "          CallingModule.ZOrder 0"}));
  EXPECT_EQ(EditPrepareLOV(e, 0), Joined({"       ordb_form(glob_curr_indx)!bas__status.AddItem \"A\"",
                                          "       ordb_form(glob_curr_indx)!bas__status.AddItem \"C\""}));
  EXPECT_EQ(trace,
            "\r\nEditDeclareWindId\r\nEditDeclareMTABMode, Mode 'INS'\r\nEditDeclareMTABMode, Mode 'UPD'\r\n"
            "EditDeclareMTABMode, Mode 'DEL'\r\nEditDeclareMTABMode, Mode 'del'\r\nEditShowCallingForm\r\n"
            "EditPrepareLOV, Form ' 0'");
}

TEST_F(FormSetupTest, Vb432Forms) {
  Version("VB432");
  d.ModuleDefIndex[1][moddef::STORAGE_CODE] = "y";
  EXPECT_EQ(EditDeclareMTABMode(e, "INS"), "     Private Const mCbInsertOk As Boolean = False");
  EXPECT_EQ(EditDeclareMTABMode(e, "UPD"), "     Private Const mCbUpdateOk As Boolean = True");
  EXPECT_EQ(EditDeclareMTABMode(e, "DEL"), "     Private Const mCbDeleteOk As Boolean = False");
  // Every caller gets the main form's label alone.
  EXPECT_EQ(EditShowCallingForm(e), Joined({"    Case \"custB\"  ' M_TAB, Customers", "          CallingModule.ZOrder 0"}));
  // Combo boxes of every panel are filled from the dictionary field object.
  Column("orders", "kind", {{coldef::LOV_TABLE_NAME, "status"}});
  Field("orders", "kind", "I", "orders_kind", "3").control_type = "COMB";
  const std::string block = Joined({"    Set pVcListOfValues = New Collection",
                                    "    gVoDictField.GetListOfValues \"status\", pVcListOfValues",
                                    "    For Each pVvListValue In pVcListOfValues", "        Me!X.AddItem pVvListValue",
                                    "    Next pVvListValue", "    If Me!X.ListCount > -1 Then Me!X.ListIndex = 0",
                                    "    Set pVcListOfValues = Nothing"});
  auto named = [&](const std::string& control) {
    std::string b = block;
    for (std::size_t p; (p = b.find("Me!X")) != std::string::npos;) b.replace(p, 4, "Me!" + control);
    return b;
  };
  EXPECT_EQ(EditPrepareLOV(e, 5), named("bas__status") + "\r\n\r\n" + named("orders_kind"));
}

TEST_F(FormSetupTest, CallersOfEveryKindAndListsOfEveryForm) {
  d.job.ModulePrefix = "ord";
  d.CallingModuleIndex.Append({"lstmod", Module("lstmod", "LST", "S_TAB", "Order list")});
  const std::vector<std::string> lines = LinesOf(EditShowCallingForm(e));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], "    Case \"lstB\"  ' S_TAB, Order list");
  // Extended form 3 takes the combo boxes of panel 3 only; two boxes on one
  // list each get all its codes.
  Column("orders", "kind", {{coldef::LOV_TABLE_NAME, "status"}});
  Field("orders", "kind", "I", "bas__kind", "3").control_type = "COMB";
  Field("orders", "kind2", "I", "bas__kind2", "3").control_type = "COMB";
  d.ScreenFieldIndex[3].coldef_link = d.GetColDefIndx("orders", "kind");
  EXPECT_EQ(EditPrepareLOV(e, 3), Joined({"       ord3_form(glob_curr_indx)!bas__kind.AddItem \"A\"",
                                          "       ord3_form(glob_curr_indx)!bas__kind.AddItem \"C\"",
                                          "       ord3_form(glob_curr_indx)!bas__kind2.AddItem \"A\"",
                                          "       ord3_form(glob_curr_indx)!bas__kind2.AddItem \"C\""}));
  // A code with a double quote stays one literal.
  Lov("status", "\"");
  EXPECT_EQ(LinesOf(EditPrepareLOV(e, 0)).back(), "       ordb_form(glob_curr_indx)!bas__status.AddItem \"\"\"\"");
}

TEST_F(FormSetupTest, RelatedReadsOnInsert) {
  EXPECT_EQ(EditInsReadReltab(e), "");
  d.AddRelTab("customers", "");
  d.AddRelTab("country", "customers");
  EXPECT_EQ(EditInsReadReltab(e),
            Joined({"       Call ordc_GetRecord(mViEditMode, gCiREAD_RELATED, pViCurrIndx, \"customers\", pVsMessage, "
                    "pViErrCode)",
                    "       Call ordc_GetRecord(mViEditMode, gCiREAD_RELATED, pViCurrIndx, \"country\", pVsMessage, "
                    "pViErrCode)"}));
}

// ord is called by cust, which gets back the order number and the constant
// "O"; ord calls item and delivers the order number.
class DataPassingTest : public FormSetupTest {
 protected:
  void SetUp() override {
    FormSetupTest::SetUp();
    Returned("custmod", "customers", "last_order", "orders", "order_no", "");
    Returned("custmod", "customers", "status", "WOLK_CONSTANT", "", "O");
    Delivered("itemmod", Module("itemmod", "item", "M_TAB", "Items"), "orders", "order_no", "items", "order_no", "");
  }
  void Returned(const std::string& caller, const std::string& rtable, const std::string& rcol,
                const std::string& stable, const std::string& scol, const std::string& value) {
    CallerRetuRow r{};
    r[caller_retu::CALLING_MODULE] = caller;
    r[caller_retu::RECEIVING_TABLE] = rtable;
    r[caller_retu::RECEIVING_COL] = rcol;
    r[caller_retu::SENDING_TABLE] = Lower(stable);
    r[caller_retu::SENDING_COLUMN] = scol;
    r[caller_retu::CONST_VALUE] = value;
    d.CallerRetuDataIndex.Append(r);
  }
  void Delivered(const std::string& called, int moddef, const std::string& stable, const std::string& scol,
                 const std::string& rtable, const std::string& rcol, const std::string& value) {
    DeliDataRow r{};
    r.v[deli::CALLING_MODULE] = "ordmod";
    r.v[deli::CALLED_MODULE] = called;
    r.v[deli::SENDING_TABLE] = stable;
    r.v[deli::SENDING_COLUMN] = scol;
    r.v[deli::RECEIVING_TABLE] = rtable;
    r.v[deli::RECEIVING_COL] = rcol;
    r.v[deli::CONST_VALUE] = value;
    r.moddef_link = moddef;
    d.DeliDataIndex.Append(r);
  }
};

TEST_F(DataPassingTest, WorkedExample) {
  EXPECT_EQ(EditDataExit(e),
            Joined({"    Case \"custB\", \"cust1\", \"cust2\", \"cust3\", \"cust4\", \"cust5\", \"cust6\", \"cust7\", "
                    "\"cust8\"  ' M_TAB, Customers",
                    "          If glob_return_value <> \"N\" Then glob_leave_called_module = \"Y\"",
                    "          generic_data = \"\"",
                    "          generic_data = generic_data & \"%|%customerslast_order*|*\" & t_crlf",
                    "          t_ok = WOLK_PutVal(\"customers\", \"last_order\", ordc_GetVal(\"DATA\", \"orders\", "
                    "\"order_no\", p_curr_indx))",
                    "          generic_data = generic_data & \"%|%customersstatus*|*\" & t_crlf",
                    "          t_ok = WOLK_PutVal(\"customers\", \"status\", \"O\")",
                    "          ConnCallingMod = p_calling_module", "          ConnCalledMod = \"ordB\"",
                    "          CallingModule.Enabled = True", "          CallingModule.SetFocus",
                    "          Set CallingModule = Nothing"}));
  EXPECT_EQ(EditSendData(e, "SEND"),
            Joined({"    Case \"itemB\" ' M_TAB, Items", "         generic_data = \"\"",
                    "         generic_data = generic_data & \"%|%itemsorder_no*|*\" & t_crlf",
                    "         t_ok = WOLK_PutVal(\"items\", \"order_no\", ordc_GetVal(\"DATA\", \"orders\", \"order_no\", "
                    "t_calling_indx))"}));
  EXPECT_EQ(EditSendData(e, "SEND_EXT2"), "         Call ordc_ToFormE2(p_called_indx, p_calling_indx)");
  EXPECT_EQ(EditSendData(e, "INDX_EXT8"),
            "         t_calling_indx = ord8_comm(p_calling_indx).calling_module_indx");
  EXPECT_EQ(EditSendData(e, "DISABLE_EXT1"), "         ord1_form(p_calling_indx).Enabled = False");
  for (const char* mode : {"SEND_EXT9", "SEND_EXT", "send", "INDX_EXT0", ""}) EXPECT_EQ(EditSendData(e, mode), "") << mode;
  EXPECT_EQ(EditCBASGetRecord(e, "CAP_EXT3"),
            Joined({"         t_calling_indx = ord3_comm(p_curr_indx).calling_module_indx",
                    "         t_caption = ord3_form(p_curr_indx).Caption",
                    "         Call ordc_FromFormE3(p_curr_indx, t_calling_indx)"}));
  EXPECT_EQ(EditCBASGetRecord(e, "MOVE_EXT3"),
            Joined({"               Call ordc_ToFormE3(p_curr_indx, t_calling_indx)",
                    "               Call ordc_CalculateE3(p_curr_indx, t_calling_indx)"}));
  for (const char* mode : {"CAP_EXT9", "MOVE", "", "cap_ext1"}) EXPECT_EQ(EditCBASGetRecord(e, mode), "") << mode;
}

TEST_F(DataPassingTest, SeveralGroupsAndTheVb432Form) {
  Delivered("itemmod", 3, "wolk_constant", "", "items", "kind", "say \"x\"");
  Delivered("zmod", Module("zmod", "zz", "S_TAB", "Z list"), "orders", "order_no", "zt", "no", "");
  d.CallingModuleIndex.Append({"plain", Module("plain", "pl", "S_TAB", "Plain")});
  EXPECT_EQ(EditSendData(e, "SEND"),
            Joined({"    Case \"itemB\" ' M_TAB, Items", "         generic_data = \"\"",
                    "         generic_data = generic_data & \"%|%itemsorder_no*|*\" & t_crlf",
                    "         t_ok = WOLK_PutVal(\"items\", \"order_no\", ordc_GetVal(\"DATA\", \"orders\", \"order_no\", "
                    "t_calling_indx))",
                    "             generic_data = generic_data & \"%|%itemskind*|*\" & t_crlf",
                    "         t_ok = WOLK_PutVal(\"items\", \"kind\", \"say \"\"x\"\"\")",
                    "    Case \"zzB\" ' S_TAB, Z list", "         generic_data = \"\"",
                    "         generic_data = generic_data & \"%|%ztno*|*\" & t_crlf",
                    "         t_ok = WOLK_PutVal(\"zt\", \"no\", ordc_GetVal(\"DATA\", \"orders\", \"order_no\", "
                    "t_calling_indx))"}));
  // A caller without returned columns keeps its opening and closing lines.
  const std::vector<std::string> exit = LinesOf(EditDataExit(e));
  ASSERT_EQ(exit.size(), 21u);
  EXPECT_EQ(exit[12], "");
  EXPECT_EQ(exit[13], "    Case \"plB\"  ' S_TAB, Plain");

  Version("VB432");
  EXPECT_EQ(EditSendData(e, "SEND"),
            Joined({"         Case \"itemB\" ' M_TAB, Items", "           pVsValue = pVoDMFields.Item(\"orders_order_no\").FormData",
                    "           .Add \"items\", \"order_no\", pVsValue", "         ",
                    "           pVsValue = \"say \"\"x\"\"\"", "           .Add \"items\", \"kind\", pVsValue",
                    "         Case \"zzB\" ' S_TAB, Z list",
                    "           pVsValue = pVoDMFields.Item(\"orders_order_no\").FormData",
                    "           .Add \"zt\", \"no\", pVsValue"}));
  EXPECT_EQ(EditDataExit(e),
            Joined({"         Case \"custB\"  ' M_TAB, Customers",
                    "           pVsValue = pVoDMFields.Item(\"orders_order_no\").FormData",
                    "           .Add \"customers\", \"last_order\", pVsValue", "           pVsValue = \"O\"",
                    "           .Add \"customers\", \"status\", pVsValue", "", "         Case \"plB\"  ' S_TAB, Plain"}));
}

TEST_F(DataPassingTest, SelectTableModules) {
  d.job.JobKind = "S_TAB";
  EXPECT_NE(EditDataExit(e).find("ordc_GetVal(\"CURR\", \"orders\", \"order_no\", p_curr_indx)"), std::string::npos);
  EXPECT_NE(EditSendData(e, "SEND").find("ordc_GetVal(\"CURR\", \"orders\", \"order_no\", p_calling_indx)"),
            std::string::npos);
  EXPECT_NE(EditDataExit(e).find("CallingModule.SetFocus"), std::string::npos);
  d.job.gVsModalFlag = "Y";
  EXPECT_EQ(EditDataExit(e).find("CallingModule.SetFocus"), std::string::npos);
  Version("VB432");
  EXPECT_NE(EditDataExit(e).find("pVsValue = pVoDMGridFields.Item(\"orders_order_no\").RowValue(aViCurrRow)"),
            std::string::npos);
}

class ConnectionTest : public testing::EmitTest {};

TEST_F(ConnectionTest, NothingCalledNothingCalling) {
  EXPECT_EQ(EditDataExit(e), "");
  EXPECT_EQ(EditSendData(e, "SEND"), "");
  EXPECT_EQ(EditShowCallingForm(e), "");
  EXPECT_EQ(EditPrepareLOV(e, 0), "");
  EXPECT_EQ(EditInsReadReltab(e), "");
}

}  // namespace
}  // namespace generator::emitters
