// CUSTMAS of the demo dataset KIVROD, read by the design reader and linked:
// the emitters' texts for its blocks, line by line, in both template
// versions, and every emitter's text checked as Basic.
#include <functional>

#include "design/generator/emitters/emitters.h"
#include "design/generator/emitters/tests/emit_fixture.h"
#include "design/generator/engine/tests/basic_blocks.h"
#include "design/generator/reader/index_linking.h"
#include "design/generator/reader/readers.h"
#include "design/generator/reader/tests/reader_fixture.h"
#include "platform/base/text.h"
#include "platform/testing/testing.h"

namespace generator::emitters {
namespace {

using namespace reader;

using testing::Joined;

class CustmasTest : public reader::testing::ReaderDbTest {
 protected:
  std::string StructureFile() const override { return "KIVROD"; }

  void Read(const std::string& version) {
    ResetDesignIndexes(d);
    d.settings.TemplateVersion = version;
    d.job.CurrentModule = "CUSTMAS";
    ASSERT_EQ(ReadDesignModule(d), "");
    ASSERT_EQ(qvd_screen_panels_GetRec(d, "CUSTMAS", "WOLK_PC_DBOX_E1"), 0);
    SetDesignIndexes(d);
    // What the related-table comparison and the form's insert procedure do
    // before these blocks are written: the company takes the first slot, and
    // the older templates name each control by its table's slot.
    d.RelTabIndex[1].slot = "SR01";
    if (version != "VB432")
      for (ScreenField& f : d.ScreenFieldIndex)
        f.control_name = (f.table == "customer" ? "bas_" : "SR01") + std::string("_") + f.column;
  }

  // Every emitter of the module with its blocks' arguments, as text a Basic
  // procedure (or Select block) can hold.
  std::vector<std::pair<std::string, std::string>> AllTexts() {
    std::vector<std::pair<std::string, std::string>> texts;
    platform::testing::TempDir dir;
    OutputFile out;
    EXPECT_TRUE(out.Create(dir / "out.bas"));
    std::string error;
    auto add = [&](const std::string& name, const std::string& text) { texts.emplace_back(name, text); };
    add("SaveKey", EditSaveKey(e));
    add("RestoreKey", EditRestoreKey(e));
    add("CompareRecord", EditCompareRecord(e));
    add("ChkCurrRecord", EditChkCurrRecord(e, out, error));
    add("ClearField", EditClearField(e, out, error));
    add("SetDefval", EditSetDefval(e, out, error));
    add("EnabledWhen", EditEnabledWhen(e, [](int i) { return "If (x" + std::to_string(i) + " = 1) Then"; }));
    add("DeclareWindId", EditDeclareWindId(e));
    add("PrepareLOV", EditPrepareLOV(e, 0));
    add("InsReadReltab", EditInsReadReltab(e));
    add("DataExit", "Select Case x\r\n" + EditDataExit(e) + "\r\nEnd Select");
    add("ShowCallingForm", "Select Case x\r\n" + EditShowCallingForm(e) + "\r\nEnd Select");
    add("SendData", "Select Case x\r\n" + EditSendData(e, "SEND") + "\r\nEnd Select");
    add("DeclareMess", EditDeclareMess(e, "CBAS"));
    add("InitTextBasic2", EditInitTextBasic2(e, "BFRM"));
    add("MTABDeclBuf", EditMTABDeclBuf(e, out, error));
    add("OBASChkChilds", EditOBASChkChilds(e));
    add("ChkDelOk", EditChkDelOk(e, "CHECK") + "\r\n" + EditChkDelOk(e, "CHK_CHILD"));
    for (const char* m : {"INS", "UPD", "DEL"}) add(std::string("DeclareMTABMode ") + m, EditDeclareMTABMode(e, m));
    for (const char* m : {"CHECK_1", "CHECK_2"}) add(m, EditChkSaveOk(e, m));
    for (const char* m : {"ENABLE", "SETFOCUS", "ENABLE_EXT1"}) add(std::string("KeyPos ") + m, EditKeyPos(e, m));
    for (const char* m : {"MAIN", "EXT1"}) add(std::string("TabClick ") + m, EditTabClick(e, m));
    for (const char* m : {"CHK_CHILD_INIT", "GET_RECORD_INIT", "SAVE_RECORD_INIT", "CHK_CHILD_TERM",
                          "GET_RECORD_TERM", "SAVE_RECORD_TERM"})
      add(std::string("CollStmtHandle ") + m, EditCollStmtHandle(e, m));
    for (const char* m :
         {"OLD_INFO", "DEFINE", "SET_PROP", "GET_PROP", "INIT_COLL", "GET_LATEST", "SET_DEFVAL", "SCAN_OUTPROP"}) {
      const std::string text = EditMTABDBProp(e, m);
      const std::string mode(m);
      const bool cases = mode != "OLD_INFO" && mode != "DEFINE" && mode != "INIT_COLL";
      add("DBProp " + mode, cases ? "Select Case x\r\n" + text + "\r\nEnd Select" : text);
    }
    for (int n = 0; n <= 1; ++n) {
      add("UndoRecord " + std::to_string(n), EditUndoRecord(e, n));
      add("SaveOldRecord " + std::to_string(n), EditSaveOldRecord(e, n, out, error));
      add("LoadNewForm " + std::to_string(n), EditLoadNewForm(e, n));
    }
    for (const char* m : {"EXT1", "FUNC_1"}) {
      add(std::string("FnkeyCall ") + m, EditFnkeyCall(e, m));
      add(std::string("DispPopupMenu ") + m, EditDispPopupMenu(e, m, 0));
    }
    add("FnkeyMode", EditFnkeyMode(e, "EXT1"));
    add("GotoExtForm", EditGotoExtForm(e, "EXT1"));
    add("DeclareCombuf", EditDeclareCombuf(e, "EXT1"));
    add("SendData EXT", EditSendData(e, "INDX_EXT1") + "\r\n" + EditSendData(e, "SEND_EXT1") + "\r\n" +
                            EditSendData(e, "DISABLE_EXT1"));
    add("CBASGetRecord", EditCBASGetRecord(e, "CAP_EXT1") + "\r\n" + EditCBASGetRecord(e, "MOVE_EXT1"));
    const int key = d.GetColDefIndx("customer", "customer_id");
    for (const char* m : {"MATCH", "FIRST", "NEXT", "PREV", "LAST"})
      add(std::string("GetRecordPar ") + m, EditOBASGetRecordPar(e, 1, "customer_id", key, m));
    EXPECT_EQ(error, "");
    return texts;
  }

  static std::vector<std::string> LinesOf(const std::string& text) { return platform::SplitLines(text); }

  std::string trace;
  Emit e{d, trace};
};

TEST_F(CustmasTest, RecordBlocksVb4) {
  Read("VB4");
  EXPECT_EQ(EditSaveKey(e),
            "    t_ok = custmasc_PutVal(\"SAVE\", \"customer\", \"customer_id\", p_curr_indx, "
            "Cstr(custmasb_form(p_curr_indx)!bas__customer_id))");
  EXPECT_EQ(EditRestoreKey(e),
            "    custmasb_form(p_curr_indx)!bas__customer_id = custmasc_GetVal(\"SAVE\", \"customer\", \"customer_id\", "
            "p_curr_indx)");
  std::vector<std::string> compare;
  for (const char* f : {"customer.cu_first_name", "customer.cu_last_name", "customer.comp_name_id",
                        "company.co_phone_no", "customer.cu_phone_no", "customer.cu_country", "customer.cu_street",
                        "customer.cu_address", "customer.cu_postal_code", "customer.cu_note",
                        "customer.cu_total_amount"}) {
    const std::string s(f);
    const std::string args = "\"" + s.substr(0, s.find('.')) + "\", \"" + s.substr(s.find('.') + 1) + "\", p_curr_indx)";
    compare.push_back("    If custmasc_GetVal(\"SAVE\", " + args + " <> custmasc_GetVal(\"DATA\", " + args +
                      " Then p_changed = \"Y\"");
  }
  EXPECT_EQ(EditCompareRecord(e), Joined(compare));
  EXPECT_EQ(EditUndoRecord(e, 1),
            Joined({"    custmas1_form(t_curr_indx)!bas__cu_street = custmasc_GetValE1(\"SAVE\", \"customer\", "
                    "\"cu_street\", t_curr_indx)",
                    "    custmas1_form(t_curr_indx)!bas__cu_address = custmasc_GetValE1(\"SAVE\", \"customer\", "
                    "\"cu_address\", t_curr_indx)",
                    "    custmas1_form(t_curr_indx)!bas__cu_postal_code = custmasc_GetValE1(\"SAVE\", \"customer\", "
                    "\"cu_postal_code\", t_curr_indx)",
                    "    custmas1_form(t_curr_indx)!bas__cu_note = custmasc_GetValE1(\"SAVE\", \"customer\", "
                    "\"cu_note\", t_curr_indx)",
                    "    custmas1_form(t_curr_indx)!bas__cu_total_amount = custmasc_GetValE1(\"SAVE\", \"customer\", "
                    "\"cu_total_amount\", t_curr_indx)"}));

  // The main table's columns in name order, the turnover a number; then the
  // company's phone, shown from the related table.
  std::vector<std::string> clear;
  for (const char* c : {"comp_name_id", "customer_id", "cu_address", "cu_country", "cu_first_name", "cu_last_name",
                        "cu_note", "cu_phone_no", "cu_postal_code", "cu_street", "cu_total_amount"})
    clear.push_back("    t_ok = custmasc_PutVal(\"DATA\", \"customer\", \"" + std::string(c) + "\", p_curr_indx, " +
                    (std::string(c) == "cu_total_amount" ? "\"0\"" : "\"\"") + ")");
  clear.push_back("    t_ok = custmasc_PutVal(\"DATA\", \"company\", \"co_phone_no\", p_curr_indx, \"\")");
  platform::testing::TempDir dir;
  OutputFile out;
  ASSERT_TRUE(out.Create(dir / "out.frm"));
  std::string error;
  EXPECT_EQ(EditClearField(e, out, error), Joined(clear));
  EXPECT_EQ(EditSetDefval(e, out, error), "");  // no main-table column has a default

  // The key and every text field with a rule or a list must be valid; the
  // company must exist.
  std::vector<std::string> check1;
  for (const char* c : {"customer_id", "cu_first_name", "cu_last_name", "cu_phone_no", "cu_country", "cu_street",
                        "cu_address", "cu_postal_code"})
    check1.push_back("       If custmasc_GetVal(\"VALID\", \"customer\", \"" + std::string(c) +
                     "\", t_curr_indx) <> \"Y\" Then t_save_ok = \"N\"");
  EXPECT_EQ(EditChkSaveOk(e, "CHECK_1"), Joined(check1));
  EXPECT_EQ(EditChkSaveOk(e, "CHECK_2"),
            "    If Trim$(custmasc_GetVal(\"DATA\", \"customer\", \"comp_name_id\", t_curr_indx)) = \"\" Then t_save_ok "
            "= \"C\"");
}

TEST_F(CustmasTest, FormAndControlModuleBlocksVb4) {
  Read("VB4");
  EXPECT_EQ(EditDeclareWindId(e), "    Const window_id = \"Customers\"");
  EXPECT_EQ(EditDeclareMTABMode(e, "DEL"), "    Const delete_ok = \"Y\"");
  EXPECT_EQ(EditShowCallingForm(e), "");
  EXPECT_EQ(EditDataExit(e), "");
  EXPECT_EQ(EditSendData(e, "SEND"), "");
  std::vector<std::string> lov;
  for (const char* c : {"AND", "ARG", "AUS", "BEL", "BRA", "CAN", "DEN", "FRA", "GER", "ITA", "LUX", "NOR", "SPA", "SWE",
                        "USA"})
    lov.push_back("       custmasb_form(glob_curr_indx)!bas__cu_country.AddItem \"" + std::string(c) + "\"");
  EXPECT_EQ(EditPrepareLOV(e, 0), Joined(lov));
  EXPECT_EQ(EditPrepareLOV(e, 1), "");
  EXPECT_EQ(EditInsReadReltab(e),
            "       Call custmasc_GetRecord(mViEditMode, gCiREAD_RELATED, pViCurrIndx, \"company\", pVsMessage, "
            "pViErrCode)");

  // Button 1 finds a customer in the customer list.
  EXPECT_EQ(EditFnkeyCall(e, "FUNC_1"),
            Joined({"            Call custmasc_SendData(\"custlstB\", p_curr_indx, t_calling_module, p_curr_indx)",
                    "            Call custlstc_Act(t_calling_module, p_curr_indx, t_curr_caption, t_curr_form)"}));
  EXPECT_EQ(EditDispPopupMenu(e, "FUNC_1", 0), "       glob_top_module.mtab_popup_com_func_1.Caption = \"Find Customer\"");
  EXPECT_EQ(EditDispPopupMenu(e, "FUNC_2", 0), "");
  EXPECT_EQ(LinesOf(EditDispPopupMenu(e, "EXT1", 0))[2],
            "       glob_top_module.mtab_popup_com_ext_1.Caption = \"Address\"");

  // The street is the first field of the address form in both modes; the
  // customer identity takes the focus on the main form.
  EXPECT_EQ(EditLoadNewForm(e, 1),
            Joined({"    If custmasb_comm(glob_calling_indx).edit_mode = \"INSERT\" Then",
                    "       Set custmas1_curr_cntrl(glob_curr_indx) = custmas1_form(glob_curr_indx)!bas__cu_street",
                    "       custmas1_curr_cntrl(glob_curr_indx).Tag = \"custmasf_e1_bas__cu_street\"", "    End If",
                    "    If custmasb_comm(glob_calling_indx).edit_mode = \"UPDATE\" Then",
                    "       Set custmas1_curr_cntrl(glob_curr_indx) = custmas1_form(glob_curr_indx)!bas__cu_street",
                    "       custmas1_curr_cntrl(glob_curr_indx).Tag = \"custmasf_e1_bas__cu_street\"", "    End If"}));
  EXPECT_EQ(EditKeyPos(e, "ENABLE"), "");  // every column may be changed
  EXPECT_EQ(EditKeyPos(e, "SETFOCUS"), "    custmasb_form(p_curr_indx)!bas__customer_id.SetFocus");

  // Declarations: the module's messages, the buffers of its 14 properties.
  const std::vector<std::string> mess = LinesOf(EditDeclareMess(e, "CBAS"));
  ASSERT_EQ(static_cast<int>(mess.size()), d.ModMessIndex.Count());
  EXPECT_EQ(mess[0], "    Const custmas_mess05 = \"No customer with this identity.\"");
  EXPECT_EQ(mess[1], "    Const custmas_mess06 = \"Record already exists.\"");
  platform::testing::TempDir dir;
  OutputFile out;
  ASSERT_TRUE(out.Create(dir / "out.bas"));
  std::string error;
  const std::vector<std::string> buffers = LinesOf(EditMTABDeclBuf(e, out, error));
  ASSERT_EQ(buffers.size(), 11u * 4 + 3u * 3);
  EXPECT_EQ(buffers[3], "    custmasb_curr(p_indx) = custmasb_curr(p_indx) & \"%|%customercomp_name_id*|*\" & t_crlf");
  EXPECT_EQ(buffers[44], "    custmasb_save(p_indx) = custmasb_save(p_indx) & \"%|%companyco_phone_no*|*\" & t_crlf");
  EXPECT_EQ(buffers.back(),
            "    custmasb_valid(p_indx) = custmasb_valid(p_indx) & \"%|%reservationreservation_id*|*\" & t_crlf");

  // The database module: the reservations are checked before a delete; no
  // column has a deletion test.
  EXPECT_EQ(EditOBASChkChilds(e), "    Static stmtInforeservation1 As typStmtInfo");
  EXPECT_EQ(EditChkDelOk(e, "CHECK"), "");
  EXPECT_EQ(EditChkDelOk(e, "CHK_CHILD"), "             Call ChkChilds(t_curr_indx, t_delete_ok)");
  const int key = d.GetColDefIndx("customer", "customer_id");
  std::string longname, operand, ascdesc;
  EditOBASGetRecordNP(e, "customer_id", key, "PREV", longname, operand, ascdesc);
  EXPECT_EQ(longname, "\" & Trim$(dbase_quotechar) & \"customer_id\" & Trim$(dbase_quotechar) & \"");
  EXPECT_EQ(operand + " " + ascdesc, "< DESC");
  // The identity is a visible key field: read from the record in every mode.
  EXPECT_EQ(EditOBASGetRecordPar(e, 1, "customer_id", key, "NEXT"),
            Joined({"         par(1) = custmasc_GetVal(\"DATA\", \"customer\", \"customer_id\", p_curr_indx)",
                    "         If par(1) = \"\" Then par(1) = \" \"", "         par(1) = par(1) & \"*|*SQL_CHAR%|%10\""}));
  EXPECT_EQ(EditOBASGetRecordPar(e, 1, "customer_id", key, "FIRST"),
            Joined({"         par(1) = custmasc_GetVal(\"DATA\", \"customer\", \"customer_id\", p_curr_indx)",
                    "         par(1) = par(1) & \"*|*SQL_CHAR%|%10\""}));
}

TEST_F(CustmasTest, BlocksOfTheVb432Templates) {
  Read("VB432");
  EXPECT_EQ(EditDeclareMTABMode(e, "INS"), "     Private Const mCbInsertOk As Boolean = True");
  EXPECT_EQ(EditPrepareLOV(e, 0),
            Joined({"    Set pVcListOfValues = New Collection",
                    "    gVoDictField.GetListOfValues \"country\", pVcListOfValues",
                    "    For Each pVvListValue In pVcListOfValues", "        Me!customer_cu_country.AddItem pVvListValue",
                    "    Next pVvListValue",
                    "    If Me!customer_cu_country.ListCount > -1 Then Me!customer_cu_country.ListIndex = 0",
                    "    Set pVcListOfValues = Nothing"}));
  EXPECT_EQ(EditTabClick(e, "MAIN"),
            Joined({"         If mViEditMode = gCiINSERT_MODE Then", "            Me!customer_cu_first_name.SetFocus",
                    "         End If", "         If mViEditMode = gCiUPDATE_MODE Then",
                    "            Me!customer_cu_first_name.SetFocus", "         End If"}));
  EXPECT_EQ(LinesOf(EditTabClick(e, "EXT1"))[1], "            Me!customer_cu_street.SetFocus");
  EXPECT_EQ(EditKeyPos(e, "SETFOCUS"), "       Me!customer_customer_id.SetFocus");
  EXPECT_EQ(LinesOf(EditKeyPos(e, "ENABLE")).size(), 10u);  // the input fields of both panels
  EXPECT_EQ(EditEnabledWhen(e, [](int) { return std::string("If (x) Then"); }), "");

  const std::vector<std::string> init = LinesOf(EditInitTextBasic2(e, "BFRM"));
  ASSERT_EQ(static_cast<int>(init.size()), d.ModMessIndex.Count() + 3);
  EXPECT_EQ(init[0], "      mVscustmas_mess05 = \"No customer with this identity.\"");
  EXPECT_EQ(Joined({init.end()[-3], init.end()[-2], init.end()[-1]}),
            Joined({"      mVsExt1Caption = \"Address\"", "      mVsExt1TooltipText = \"Customer Address\"",
                    "      mVsWindowId = \"Customers\""}));
  EXPECT_EQ(LinesOf(EditDeclareMess(e, "BFRM"))[0], "     Private mVscustmas_mess05 As String");

  EXPECT_EQ(EditFnkeyCall(e, "FUNC_1"),
            Joined({"            Call custmasc_SendData(pViCurrIndx, \"custlstB\")",
                    "            Call custlstB.Activate(pVsCurrModule, pViCurrIndx, pVsCurrCaption, pViCurrLeft, "
                    "pViCurrTop)"}));
  EXPECT_EQ(EditChkDelOk(e, "CHECK"), "    gVoDictField.ChkDeleteOk \"customer\", pVoDMFields, pVbCheckOk");
  EXPECT_EQ(EditChkDelOk(e, "CHK_CHILD"), "       Call custmasc_ChkChild(aViCurrIndx, pVbDeleteOk, aVsMessage)");
  EXPECT_EQ(EditCollStmtHandle(e, "GET_RECORD_TERM"), "    mVcStmtHandleCol.Remove \"Readcompany\" & CStr(mViStmtColKey)");
  EXPECT_EQ(EditCollStmtHandle(e, "SAVE_RECORD_INIT"), "");  // the company is only read
  EXPECT_EQ(EditCollStmtHandle(e, "CHK_CHILD_TERM"), "    mVcStmtHandleCol.Remove \"reservation\" & CStr(mViStmtColKey)");

  // The entity class: the company's columns come from the customer.
  const std::vector<std::string> coll = LinesOf(EditMTABDBProp(e, "INIT_COLL"));
  ASSERT_EQ(coll.size(), 14u * 4 - 1);
  EXPECT_EQ(coll[2], "        Call AddPropertyStatus(\"customer\", \"comp_name_id\", \"\")");
  EXPECT_EQ(coll[46], "        Call AddPropertyStatus(\"company\", \"co_phone_no\", \"customer\")");
  EXPECT_EQ(coll[54], "        Call AddPropertyStatus(\"reservation\", \"reservation_id\", \"\")");
  const std::vector<std::string> old = LinesOf(EditMTABDBProp(e, "OLD_INFO"));
  ASSERT_EQ(old.size(), 14u);
  EXPECT_EQ(old[13], "'reservation|reservation_id|");
  const int key = d.GetColDefIndx("customer", "customer_id");
  EXPECT_EQ(LinesOf(EditOBASGetRecordPar(e, 1, "customer_id", key, "LAST"))[0],
            "         pVsParam(1) = aVoDBEntity.customer_customer_id");
}

// Every emitter's text of CUSTMAS, put into a procedure (Case lines into a
// Select block), is Basic whose blocks close and whose statements are whole.
TEST_F(CustmasTest, EveryTextIsWholeBasic) {
  for (const char* version : {"VB4", "VB432"}) {
    Read(version);
    for (const auto& [name, text] : AllTexts()) {
      const std::string procedure = "Sub t()\r\n" + text + "\r\nEnd Sub\r\n";
      EXPECT_EQ(generator::testing::BlockFault(procedure), "") << version << " " << name << "\n" << text;
      EXPECT_EQ(generator::testing::IncompleteStatement(procedure), "") << version << " " << name;
    }
  }
}

}  // namespace
}  // namespace generator::emitters
