// The form and control-module emitters on small designs: check-box
// conversion, data entry, moves between record and form, field positioning,
// the field collection and returned data. Expected lines are written from the
// layouts the generated code must have.
#include <gtest/gtest.h>

#include "design/generator/emitters/data_entry.h"
#include "design/generator/emitters/form_fields.h"
#include "design/generator/emitters/returned_data.h"
#include "design/generator/emitters/tests/emitter_fixture.h"
#include "design/generator/engine/insert_dispatch.h"

namespace generator::emit {
namespace {

using namespace reader::coldef;
using testing::L;
using testing::Lines;
using testing::Split;

class FormEmitters : public testing::EmitterTest {
 protected:
  void SetUp() override {
    Module();
    Column("orders", "order_no", {{DATA_TYPE, "A"}, {MODIFY_CODE, "N"}});
    Column("orders", "order_date", {{DATA_TYPE, "D"}, {MODIFY_CODE, "Y"}});
    Column("orders", "paid", {{DATA_TYPE, "A"}, {MODIFY_CODE, "Y"}});
    Column("orders", "amount", {{DATA_TYPE, "N"}, {MODIFY_CODE, "Y"}});
    Column("orders", "kind", {{DATA_TYPE, "A"}, {MODIFY_CODE, "N"}});
    Column("company", "active", {{DATA_TYPE, "N"}});
    Column("orders", "stamp", {{DATA_TYPE, "D"}});
  }
  // A screen field with its screen-field row (input order, button flags).
  int Add(const std::string& table, const std::string& column, const std::string& type, const std::string& control,
          const std::string& panel = "0", const std::string& order = "10", const std::string& visible = "Y") {
    const int i = Field(table, column, type, visible);
    reader::ScreenField& f = d.ScreenFieldIndex[i];
    f.control_type = control;
    f.ext_form = panel;
    if (f.coldef_link > 0) f.data_type = d.ColDefIndex[f.coldef_link][DATA_TYPE];
    reader::FldPanRow row{};
    row[reader::fldpan::INPUT_ORDER] = order;
    for (int k = 0; k < 8; ++k) row[static_cast<size_t>(reader::fldpan::PROG_FUNC_1 + k)] = "N";
    f.screen_row_link = d.FldPanIndex.Append(row);
    return i;
  }
  reader::ScreenField& F(int i) { return d.ScreenFieldIndex[i]; }
};

// ---------------------------------------------------------------------------
// Check boxes.

TEST_F(FormEmitters, CheckBoxesConvertEveryValuePair) {
  Add("orders", "paid", "I", "CBOX");
  Add("company", "active", "V", "CBOX", "0", "10", "N");  // hidden: converted all the same
  Add("orders", "stamp", "I", "CBOX");                    // a date: no block
  Add("orders", "kind", "I", "TBOX");
  Lines read = Split(EditReadToggle(Scope("VB4")));
  ASSERT_EQ(read.size(), 1u + 18 + 1 + 36 + 1);
  EXPECT_EQ(read[0], L(10, "If glob_read_curr = \"Y\" Then"));
  EXPECT_EQ(read[1], L(13, "If ordc_GetVal(\"CURR\", \"orders\", \"paid\", t_calling_indx) = \"Y\" And glob_cboxtype = \"True/False\" Then"));
  EXPECT_EQ(read[2], L(16, "t_ok = ordc_PutVal(\"CURR\", \"orders\", \"paid\", t_calling_indx, \"True\")"));
  EXPECT_EQ(read[3], L(13, "End If "));
  EXPECT_EQ(read[4], L(13, "If ordc_GetVal(\"CURR\", \"orders\", \"paid\", t_calling_indx) = \"N\" And glob_cboxtype = \"True/False\" Then"));
  EXPECT_EQ(read[5], L(16, "t_ok = ordc_PutVal(\"CURR\", \"orders\", \"paid\", t_calling_indx, \"False\")"));
  EXPECT_EQ(read[8], L(16, "t_ok = ordc_PutVal(\"CURR\", \"orders\", \"paid\", t_calling_indx, \"-1\")"));
  EXPECT_EQ(read[16], L(13, "If ordc_GetVal(\"CURR\", \"orders\", \"paid\", t_calling_indx) = \"N\" And glob_cboxtype = \"1/0\" Then"));
  EXPECT_EQ(read[17], L(16, "t_ok = ordc_PutVal(\"CURR\", \"orders\", \"paid\", t_calling_indx, \"0\")"));
  EXPECT_EQ(read[19], L(10, "Else"));
  EXPECT_EQ(read[20], L(13, "If ordc_GetVal(\"DATA\", \"orders\", \"paid\", t_calling_indx) = \"Y\" And glob_cboxtype = \"True/False\" Then"));
  EXPECT_EQ(read[38], L(13, "If ordc_GetVal(\"DATA\", \"company\", \"active\", t_calling_indx) = \"1\" And glob_cboxtype = \"True/False\" Then"));
  EXPECT_EQ(read[53], L(13, "If ordc_GetVal(\"DATA\", \"company\", \"active\", t_calling_indx) = \"0\" And glob_cboxtype = \"1/0\" Then"));
  EXPECT_EQ(read.back(), L(10, "End If"));

  Lines update = Split(EditUpdateToggle(Scope("VB4")));
  ASSERT_EQ(update.size(), 1u + 36);
  EXPECT_EQ(update[0], "");
  EXPECT_EQ(update[1], L(4, "If Trim$(ordc_GetVal(\"DATA\", \"orders\", \"paid\", p_curr_indx)) = \"True\" And glob_cboxtype = \"True/False\" Then"));
  EXPECT_EQ(update[2], L(7, "t_ok = ordc_PutVal(\"DATA\", \"orders\", \"paid\", p_curr_indx, \"Y\")"));
  EXPECT_EQ(update[3], L(4, "End If "));
  EXPECT_EQ(update[35], L(7, "t_ok = ordc_PutVal(\"DATA\", \"company\", \"active\", p_curr_indx, \"0\")"));
  EXPECT_EQ(trace, "\r\nEditReadToggle\r\nEditUpdateToggle");
}

TEST_F(FormEmitters, CheckBoxesOfRelatedTablesOnlyAndNone) {
  EXPECT_EQ(EditReadToggle(Scope("VB4")), "");
  EXPECT_EQ(EditUpdateToggle(Scope("VB4")), "");
  Add("company", "active", "V", "CBOX");
  Lines read = Split(EditReadToggle(Scope("VB4")));
  ASSERT_EQ(read.size(), 1u + 1 + 18 + 1);
  EXPECT_EQ(read[1], L(10, "Else"));
}

// ---------------------------------------------------------------------------
// Data entry.

TEST_F(FormEmitters, KeyTestRestoreAndClear) {
  d.DomainIndex.Append(reader::testing::Domain("X", "Y"));
  Add("orders", "order_no", "K", "TBOX", "0", "20");
  Add("orders", "kind", "I", "TBOX", "0", "1");
  const int date = Add("orders", "order_date", "K", "MASK", "0", "5");
  F(date).format = "dd-Mmm-yyyy hh:nn:ss yy";
  F(date).control_name = "bas__order_date";
  F(1).control_name = "bas__order_no";
  const std::string empty_date = "Format$(\"17-Nov-1858 00:00:00 58\", \"dd-Mmm-yyyy hh:nn:ss yy\")";
  EXPECT_EQ(Split(EditDataEntry(Scope("VB4"), "CHK_PKEY")),
            (Lines{L(7, "Set glob_curr_control = ordb_form(t_curr_indx)!bas__order_date"),
                   L(7, "If ordb_form(t_curr_indx)!bas__order_no <> \"\" And ordb_form(t_curr_indx)!bas__order_date <> " +
                              empty_date + " Then")}));
  EXPECT_EQ(Split(EditDataEntry(Scope("VB4"), "CLR_PKEY")),
            (Lines{L(7, "ordb_form(glob_curr_indx)!bas__order_no = \"\""),
                   L(7, "ordb_form(glob_curr_indx)!bas__order_date = " + empty_date)}));
  Lines restore = Split(EditDataEntry(Scope("VB4"), "RESTORE_PKEY"));
  ASSERT_EQ(restore.size(), 8u);
  EXPECT_EQ(restore[0], L(10, "If ordc_GetVal(\"SAVE\", \"orders\", \"order_no\", t_curr_indx) <> \"\" Then"));
  EXPECT_EQ(restore[1], L(13, "ordb_form(t_curr_indx)!bas__order_no = ordc_GetVal(\"SAVE\", \"orders\", \"order_no\", t_curr_indx)"));
  EXPECT_EQ(restore[2], L(13, "t_ok = ordc_PutVal(\"DATA\", \"orders\", \"order_no\", t_curr_indx, Cstr(ordb_form(t_curr_indx)!bas__order_no))"));
  EXPECT_EQ(restore[3], L(10, "End If"));

  // Equal input orders: the earlier field; hidden keys and orders of 1000
  // or more give no focus field.
  F(1).visible = "N";
  d.FldPanIndex[F(date).screen_row_link][reader::fldpan::INPUT_ORDER] = "1000";
  EXPECT_EQ(Split(EditDataEntry(Scope("VB4"), "CHK_PKEY")).size(), 1u);
  d.FldPanIndex[F(date).screen_row_link][reader::fldpan::INPUT_ORDER] = "x";
  EXPECT_THROW(EditDataEntry(Scope("VB4"), "CHK_PKEY"), GenRuntimeError);
  EXPECT_EQ(trace.substr(trace.rfind("\r\n")), "\r\nEditDataEntry, Mode 'CHK_PKEY'");
}

TEST_F(FormEmitters, KeyTestWithoutKeyFieldsStaysValid) {
  Add("orders", "kind", "I", "TBOX");
  EXPECT_EQ(EditDataEntry(Scope("VB4"), "CHK_PKEY"), L(7, "If True Then"));
}

TEST_F(FormEmitters, CommandButtonsAndTabs) {
  Lines none = Split(EditDataEntry(Scope("VB4"), "FUNC"));
  ASSERT_EQ(none.size(), 16u);
  EXPECT_EQ(none[0], L(7, "ordb_comm(glob_curr_indx).func_1_mode = \"UNDEF\""));
  EXPECT_EQ(none[15], L(7, "ordb_form(glob_curr_indx)!com_func_8.Visible = False"));

  reader::CmdFuncRow insert, always;
  insert.v[reader::cmdfunc::PROG_FUNC_NR] = " 2";
  insert.v[reader::cmdfunc::ACTIVATE_CODE] = "I";
  always.v[reader::cmdfunc::PROG_FUNC_NR] = "5";
  always.v[reader::cmdfunc::ACTIVATE_CODE] = " ";
  d.CmdFuncIndex.Append(insert);
  d.CmdFuncIndex.Append(always);
  d.CmdButtonFlags(2) = "Y";
  d.CmdButtonFlags(5) = "I";
  d.CmdButtonFlags(7) = "Y";  // no function row: a button without function
  Lines other = Split(EditDataEntry(Scope("VB4"), "FUNC"));
  EXPECT_EQ(other[2], L(7, "ordb_comm(glob_curr_indx).func_2_mode = \"INSERT\""));
  EXPECT_EQ(other[3], L(7, "ordb_form(glob_curr_indx)!com_func_2.Visible = True"));
  EXPECT_EQ(other[8], L(7, "ordb_comm(glob_curr_indx).func_5_mode = \"\""));
  EXPECT_EQ(other[12], L(7, "ordb_comm(glob_curr_indx).func_7_mode = \"UNDEF\""));
  Lines vb432 = Split(EditDataEntry(Scope("VB432"), "FUNC"));
  EXPECT_EQ(vb432[0], L(4, "mViModeComButton1 = gCiCB_UNDEF"));
  EXPECT_EQ(vb432[1], L(4, "Me!com_func_1.Visible = False"));
  EXPECT_EQ(vb432[2], L(4, "mViModeComButton2 = gCiINSERT_MODE"));
  EXPECT_EQ(vb432[8], L(4, "mViModeComButton5 = gCiCB_ALWAYS"));
  EXPECT_EQ(vb432[9], L(4, "Me!com_func_5.Visible = True"));

  d.ExtFormFlags(2) = "Y";
  Lines tabs = Split(EditDataEntry(Scope("VB432"), "TABS"));
  ASSERT_EQ(tabs.size(), 9u);
  EXPECT_EQ(tabs[0], L(7, "Me!tab_attributes.Tabs.Remove \"ext1_frame\""));
  EXPECT_EQ(tabs[1], L(7, "Me!tab_attributes.Tabs(\"ext2_frame\").Caption = mVsExt2Caption"));
  EXPECT_EQ(tabs[2], L(7, "Me!tab_attributes.Tabs(\"ext2_frame\").ToolTipText = mVsExt2TooltipText"));
  EXPECT_EQ(tabs[8], L(7, "Me!tab_attributes.Tabs.Remove \"ext8_frame\""));
  EXPECT_EQ(EditDataEntry(Scope("VB432"), "OTHER"), "");
}

TEST_F(FormEmitters, DeliveredValues) {
  EXPECT_EQ(EditDataEntry(Scope("VB4"), "DELIVERED"), "");
  reader::ModuleDefRow a{}, b{};
  a[reader::moddef::PC_SHORTNAME] = "CUSTMAS";
  a[reader::moddef::BUILD_BLOCK] = "M_TAB";
  a[reader::moddef::DESCRIPTION] = "Customer maintenance";
  b[reader::moddef::PC_SHORTNAME] = "custlst";
  b[reader::moddef::BUILD_BLOCK] = "S_TAB";
  b[reader::moddef::DESCRIPTION] = "Customer list";
  d.ModuleDefIndex.Append({});
  const int am = d.ModuleDefIndex.Append(a), bm = d.ModuleDefIndex.Append(b);
  d.CallingModuleIndex.Append({"custlst", bm});
  d.CallingModuleIndex.Append({"custmas", am});
  auto deli = [&](const std::string& caller, const std::string& table, const std::string& column) {
    reader::CallerDeliRow r{};
    r[reader::caller_deli::CALLING_MODULE] = caller;
    r[reader::caller_deli::RECEIVING_TABLE] = table;
    r[reader::caller_deli::RECEIVING_COL] = column;
    d.CallerDeliDataIndex.Append(r);
  };
  deli("custmas", "orders", "order_no");
  deli("custmas", "orders", "kind");
  deli("custlst", "orders", "order_no");
  EXPECT_EQ(Split(EditDataEntry(Scope("VB4"), "DELIVERED")),
            (Lines{L(7, "Case \"custlstB\"  ' S_TAB, Customer list"),
                   L(13, "t_ok = ordc_PutVal(\"DATA\", \"orders\", \"order_no\", glob_curr_indx, WOLK_GetVal(\"orders\", \"order_no\"))"),
                   L(7, "Case \"custmasB\", \"custmas1\", \"custmas2\", \"custmas3\", \"custmas4\", \"custmas5\", "
                        "\"custmas6\", \"custmas7\", \"custmas8\"  ' M_TAB, Customer maintenance"),
                   L(13, "t_ok = ordc_PutVal(\"DATA\", \"orders\", \"order_no\", glob_curr_indx, WOLK_GetVal(\"orders\", \"order_no\"))"),
                   L(13, "t_ok = ordc_PutVal(\"DATA\", \"orders\", \"kind\", glob_curr_indx, WOLK_GetVal(\"orders\", \"kind\"))")}));
  EXPECT_EQ(Split(EditDataEntry(Scope("VB432"), "DELIVERED")),
            (Lines{L(16, "Case \"orders_order_no\""), L(18, "pVoDMFields.Item(\"orders_order_no\").FormData = .FieldValue"), "",
                   L(16, "Case \"orders_kind\""), L(18, "pVoDMFields.Item(\"orders_kind\").FormData = .FieldValue")}));
  d.job.JobKind = "S_TAB";
  Lines select = Split(EditDataEntry(Scope("VB4"), "DELIVERED"));
  EXPECT_EQ(select[1], L(13, "t_ok = ordc_PutVal(\"DATA\", \"tsel\", \"order_no\", glob_curr_indx, WOLK_GetVal(\"orders\", \"order_no\"))"));
  EXPECT_EQ(select[2], L(13, "t_ok = ordc_PutVal(\"DATA\", \"tse2\", \"order_no\", glob_curr_indx, WOLK_GetVal(\"orders\", \"order_no\"))"));
  EXPECT_EQ(Split(EditDataEntry(Scope("VB432"), "DELIVERED"))[2],
            L(18, "pVoDMSelFields.Item(\"T_orders_order_no\").FormData = .FieldValue"));
}

// ---------------------------------------------------------------------------
// Moves between record and form.

TEST_F(FormEmitters, MovesOfTheOlderTargetsTakeVisibleMainFormFields) {
  Add("orders", "order_no", "K", "TBOX");
  Add("orders", "kind", "I", "TBOX", "3");
  Add("orders", "paid", "I", "CBOX", "0", "10", "N");
  F(1).control_name = "bas__order_no";
  EXPECT_EQ(EditMoveToForm(Scope("VB4")),
            L(4, "ordb_form(p_curr_indx)!bas__order_no = ordc_GetVal(\"DATA\", \"orders\", \"order_no\", p_curr_indx)"));
  EXPECT_EQ(EditMoveFromForm(Scope("VB4")),
            L(4, "t_ok = ordc_PutVal(\"DATA\", \"orders\", \"order_no\", p_curr_indx, Cstr(ordb_form(p_curr_indx)!bas__order_no))"));
}

TEST_F(FormEmitters, MovesOfVb432ByControlAndDataType) {
  Add("orders", "paid", "I", "CBOX", "2");
  Add("orders", "amount", "I", "TBOX");
  Add("orders", "order_date", "I", "MASK");
  Add("tloc_work", "note", "I", "TBOX");
  F(4).control_name = "tloc_note";
  Add("orders", "kind", "I", "OPTB");
  Add("orders", "order_no", "K", "TBOX", "0", "10", "N");
  EXPECT_EQ(Split(EditMoveToForm(Scope("VB432"))),
            (Lines{L(9, "If .Item(\"orders_paid\").FormData = \"True\" Then"), L(12, "Me!orders_paid = gCvCBOX_TRUE"),
                   L(9, "Else"), L(12, "Me!orders_paid = gCvCBOX_FALSE"), L(9, "End If"),
                   L(9, "pVsUseFormat = .Item(\"orders_amount\").Format"),
                   L(9, "If Trim$(.Item(\"orders_amount\").NamedCPFormat) <> \"\" Then pVsUseFormat = .Item(\"orders_amount\").NamedCPFormat"),
                   L(9, "Call WOLK_ConvertNum(gVsDecimalSep, \"DB_IN\", .Item(\"orders_amount\").FormData, pVsTmpData, pVsUseFormat)"),
                   L(9, "Me!orders_amount = pVsTmpData"),
                   L(9, "If UCase$(.Item(\"orders_order_date\").FormData) = \"TODAY\" Then .Item(\"orders_order_date\").FormData = Format$(Now, gCsInternalDateFormat)"),
                   L(9, "Call WOLK_ConvertDate(.Item(\"orders_order_date\").FormData, gCsInternalDateFormat, pVsTmpData, .Item(\"orders_order_date\").Format, pVsDateOk)"),
                   L(9, "Me!orders_order_date = pVsTmpData"),
                   L(9, "Me!tloc_note = CStr(.Item(\"tloc_work_note\").FormData)"),
                   L(9, "pViIndx = 0"), L(9, "Do Until Err <> 0"), L(12, "On Error Resume Next"),
                   L(12, "pVsOptbData = Me!orders_kind(pViIndx).Tag"), L(12, "If Err <> 0 Then"),
                   L(15, "On Error GoTo MoveToForm_EH"), L(15, "Exit Do"), L(12, "End If"),
                   L(12, "On Error GoTo MoveToForm_EH"),
                   L(12, "If UCase$(pVsOptbData) = UCase$(.Item(\"orders_kind\").FormData) Then"),
                   L(15, "Me!orders_kind(pViIndx) = True"), L(15, "Exit Do"), L(12, "Else"),
                   L(15, "Me!orders_kind(pViIndx) = False"), L(12, "End If"), L(12, "pViIndx = pViIndx + 1"),
                   L(9, "Loop"), ""}));
  Lines from = Split(EditMoveFromForm(Scope("VB432")));
  ASSERT_EQ(from.size(), 5u + 3 + 2 + 1 + 15 + 1);
  EXPECT_EQ(from[0], L(9, "If Me!orders_paid = gCvCBOX_TRUE Then"));
  EXPECT_EQ(from[1], L(12, ".Item(\"orders_paid\").FormData = \"True\""));
  EXPECT_EQ(from[5], L(9, "Call WOLK_ConvertNum(gVsDecimalSep, \"POSTFIELD\", CStr(Me!orders_amount), pVsTmpData, .Item(\"orders_amount\").Format)"));
  EXPECT_EQ(from[6], L(9, "Call WOLK_ConvertNum(gVsDecimalSep, \"DB_OUT\", pVsTmpData, pVsTmpData, .Item(\"orders_amount\").Format)"));
  EXPECT_EQ(from[7], L(9, ".Item(\"orders_amount\").FormData = pVsTmpData"));
  EXPECT_EQ(from[8], L(9, "Call WOLK_ConvertDate(CStr(Me!orders_order_date), .Item(\"orders_order_date\").Format, pVsTmpData, gCsInternalDateFormat, pVsDateOk)"));
  EXPECT_EQ(from[10], L(9, ".Item(\"tloc_work_note\").FormData = CStr(Me!tloc_note)"));
  EXPECT_EQ(from[14], L(12, "pVbCheckOptb = Me!orders_kind(pViIndx)"));
  EXPECT_EQ(from[21], L(15, ".Item(\"orders_kind\").FormData = CStr(Me!orders_kind(pViIndx).Tag)"));
  EXPECT_EQ(from[25], L(9, "Loop"));

  // A select-table module addresses its fields by control name.
  d.ScreenFieldIndex.Clear();
  d.job.JobKind = "S_TAB";
  Add("tsel", "kind", "I", "TBOX");
  F(1).control_name = "F_orders_kind";
  EXPECT_EQ(EditMoveToForm(Scope("VB432")), L(9, "Me!F_orders_kind = CStr(.Item(\"F_orders_kind\").FormData)"));
}

// ---------------------------------------------------------------------------
// Field positioning.

TEST_F(FormEmitters, ValidationAndLocking) {
  Add("orders", "kind", "I", "TBOX");
  F(1).check_kind = "IF";
  Add("orders", "paid", "I", "CBOX");
  F(2).check_kind = "IF";
  Add("orders", "order_no", "I", "COMB", "4", "10", "N");
  F(3).check_kind = "LOV";
  Add("orders", "order_date", "I", "TBOX");
  F(4).check_kind = "CHK";
  EXPECT_EQ(Split(EditFldPos(Scope("VB4"), "VALID")),
            (Lines{L(7, "t_ok = ordc_PutVal(\"VALID\", \"orders\", \"kind\", p_curr_indx, \"N\")"),
                   L(7, "t_ok = ordc_PutVal(\"VALID\", \"orders\", \"order_no\", p_curr_indx, \"N\")")}));
  // Modify code "N" locks; kind on panel 0 and a visible option group on 2.
  d.ScreenFieldIndex.Clear();
  Add("orders", "kind", "I", "TBOX");
  Add("orders", "order_no", "I", "OPTB", "2");
  Add("orders", "amount", "I", "TBOX");
  Column("orders", "empty_code", {});
  Add("orders", "empty_code", "I", "TBOX");
  EXPECT_EQ(Split(EditFldPos(Scope("VB4"), "ENABLE")),
            (Lines{L(4, "If ordb_comm(p_curr_indx).edit_mode = \"UPDATE\" Then"),
                   L(7, "ordb_form(p_curr_indx)!orders_kind.Enabled = False"), L(4, "End If")}));
  EXPECT_EQ(Split(EditFldPos(Scope("VB432"), "ENABLE")),
            (Lines{L(7, "Me!orders_kind.Enabled = False"), L(7, "Me!frame_orders_order_no.Enabled = False")}));
  EXPECT_EQ(Split(EditFldPos(Scope("VB4"), "ENABLE_EXT5")),
            (Lines{L(4, "ordb_form(p_curr_indx)!com_ext_5.Enabled = True"),
                   L(4, "ordb_form(p_curr_indx)!com_ext_5.Visible = True")}));
  EXPECT_EQ(EditFldPos(Scope("VB4"), "ENABLE_EXT9"), "");
}

TEST_F(FormEmitters, FocusOfInsertAndUpdate) {
  Add("orders", "kind", "I", "TBOX", "0", "5");        // insert only (modify code N)
  Add("orders", "amount", "I", "TBOX", "0", "7");      // update
  Add("orders", "paid", "I", "TBOX", "0", "7");        // same order, later: not taken
  Add("orders", "order_date", "I", "OPTB", "2", "3");  // extended form 2
  EXPECT_EQ(Split(EditFldPos(Scope("VB4"), "SETFOCUS")),
            (Lines{L(7, "If ordb_comm(p_curr_indx).edit_mode = \"INSERT\" Then"),
                   L(10, "ordb_form(p_curr_indx)!orders_kind.SetFocus"), L(7, "End If"),
                   L(7, "If ordb_comm(p_curr_indx).edit_mode = \"UPDATE\" Then"),
                   L(10, "ordb_form(p_curr_indx)!orders_amount.SetFocus"), L(7, "End If")}));
  Lines vb432 = Split(EditFldPos(Scope("VB432"), "SETFOCUS"));
  ASSERT_EQ(vb432.size(), 3u + 3 + 18 + 18);
  EXPECT_EQ(vb432[0], L(7, "If Me!attr_frame.Visible = True And mViEditMode = gCiINSERT_MODE Then"));
  EXPECT_EQ(vb432[1], L(10, "Me!orders_kind.SetFocus"));
  EXPECT_EQ(vb432[3], L(7, "If Me!attr_frame.Visible = True And mViEditMode = gCiUPDATE_MODE Then"));
  EXPECT_EQ(vb432[6], L(7, "If Me!ext2_frame.Visible = True And mViEditMode = gCiINSERT_MODE Then"));
  EXPECT_EQ(vb432[7], L(10, "pViIndx = 0"));
  EXPECT_EQ(vb432[12], L(16, "Me!orders_order_date(0).SetFocus"));
  EXPECT_EQ(vb432[18], L(16, "Me!orders_order_date(pViIndx).SetFocus"));
  EXPECT_EQ(vb432[22], L(10, "Loop"));
  EXPECT_EQ(vb432[24], L(7, "If Me!ext2_frame.Visible = True And mViEditMode = gCiUPDATE_MODE Then"));

  // No main-form candidate: the text begins with an empty line.
  F(1).visible = F(2).visible = F(3).visible = "N";
  EXPECT_EQ(Split(EditFldPos(Scope("VB432"), "SETFOCUS"))[0], "");
  // Only an insert field and the older targets: no trailing line end.
  d.ScreenFieldIndex.Clear();
  d.FldPanIndex.Clear();
  Add("orders", "kind", "I", "TBOX", "0", "5");
  EXPECT_EQ(Split(EditFldPos(Scope("VB4"), "SETFOCUS")).size(), 3u);
  d.FldPanIndex[1][reader::fldpan::INPUT_ORDER] = "1000";
  EXPECT_EQ(EditFldPos(Scope("VB4"), "SETFOCUS"), "");
}

// ---------------------------------------------------------------------------
// Field collection.

TEST_F(FormEmitters, FieldCollection) {
  EXPECT_EQ(EditFieldColAdd(Scope("VB432"), "FIELD"), "");
  d.PropColIndex.Append(testing::PropCol("orders", "order_no"));
  d.PropColIndex.Append(testing::PropCol("company", "active"));
  d.PropColIndex.Append(testing::PropCol("orders", "kind"));
  d.PropColIndex.Append(testing::PropCol("orders", "stamp"));
  d.PropColIndex.Append(testing::PropCol("tloc_work", "note"));
  Add("orders", "order_no", "K", "TBOX");
  Add("company", "active", "I", "TBOX", "3");
  Add("orders", "kind", "V", "COMB");
  d.FldPanIndex[3][reader::fldpan::PROG_FUNC_2] = "Y";
  d.FldPanIndex[3][reader::fldpan::PROG_FUNC_7] = "Y";
  Add("tloc_work", "note", "K", "", "0", "10", "N");
  auto prop = [](const std::string& p, const std::string& v) {
    return L(9, "pVvDMFieldPropArray(2, pVcDMFieldPropIndex.Item(\"" + p + "\")) = " + v);
  };
  const std::string setdef = L(9, "Call WOLK_InitDMPropArray(pVvDMFieldPropArray(), pVcDMFieldPropIndex, \"SetDef\")");
  EXPECT_EQ(Split(EditFieldColAdd(Scope("VB432"), "FIELD")),
            (Lines{L(9, "gVoDictField.GetDictionaryProp \"orders\", \"order_no\", pVvDictFieldPropArray()"),
                   prop("FieldType", "\"Pkey\""),
                   L(9, ".Add \"orders\", \"order_no\", pVvDictFieldPropArray(), pVvDMFieldPropArray()"), setdef, "",
                   L(9, "gVoDictField.GetDictionaryProp \"company\", \"active\", pVvDictFieldPropArray()"),
                   prop("BtableColumn", "False"), prop("TabKey", "\"ext3_frame\""),
                   L(9, ".Add \"company\", \"active\", pVvDictFieldPropArray(), pVvDMFieldPropArray()"), setdef, "",
                   L(9, "gVoDictField.GetDictionaryProp \"orders\", \"kind\", pVvDictFieldPropArray()"),
                   prop("FieldType", "\"Display\""), prop("ControlType", "\"ComboBox\""), prop("ActComButton2", "True"),
                   prop("ActComButton7", "True"), prop("TabKey", "\"attr_frame\""),
                   L(9, ".Add \"orders\", \"kind\", pVvDictFieldPropArray(), pVvDMFieldPropArray()"), setdef, "",
                   L(9, "gVoDictField.GetDictionaryProp \"orders\", \"stamp\", pVvDictFieldPropArray()"),
                   prop("FieldType", "\"Reference\""), prop("Visible", "False"), prop("ControlType", "\"NONE\""),
                   L(9, ".Add \"orders\", \"stamp\", pVvDictFieldPropArray(), pVvDMFieldPropArray()"), setdef, "",
                   L(9, "gVoDictField.GetDictionaryProp \"tloc_work\", \"note\", pVvDictFieldPropArray()"),
                   prop("BtableColumn", "False"), prop("FieldType", "\"Pkey\""), prop("Visible", "False"),
                   prop("ManualValue", "True"), prop("ManualValue", "True"), "",
                   L(9, ".Add \"tloc_work\", \"note\", pVvDictFieldPropArray(), pVvDMFieldPropArray()"), setdef}));

  // A select-table module: selection fields and grid columns.
  d.ScreenFieldIndex.Clear();
  d.job.gVsMainTable = "customer";
  reader::SelectRow sel;
  sel.v[reader::selcrit::TABLE_NAME] = "CUSTOMER";
  d.SelectIndex.Append(sel);
  reader::ScreenField from = reader::testing::Field("tsel", "cu_last_name"), to = from;
  from.control_type = to.control_type = "TBOX";
  from.select_link = to.select_link = 1;
  to.table = "tse2";
  d.ScreenFieldIndex.Append(from);
  d.ScreenFieldIndex.Append(to);
  EXPECT_EQ(Split(EditFieldColAdd(Scope("VB432"), "SEL_FIELD")),
            (Lines{L(9, "gVoDictField.GetDictionaryProp \"customer\", \"cu_last_name\", pVvDictFieldPropArray()"),
                   L(9, ".Add \"F_customer\", \"cu_last_name\", pVvDictFieldPropArray(), pVvDMFieldPropArray()"),
                   L(9, ".Add \"T_customer\", \"cu_last_name\", pVvDictFieldPropArray(), pVvDMFieldPropArray()"), setdef}));
  d.GridColIndex.Append(testing::GridCol("customer", "customer_id", "I"));
  d.GridColIndex.Append(testing::GridCol("company", "co_name", "V"));
  EXPECT_EQ(Split(EditFieldColAdd(Scope("VB432"), "GRID_FIELD")),
            (Lines{L(9, "gVoDictField.GetDictionaryProp \"customer\", \"customer_id\", pVvDictFieldPropArray()"),
                   L(9, ".Add \"customer\", \"customer_id\", pVvDictFieldPropArray(), pVvDMFieldPropArray()"), setdef, "",
                   L(9, "gVoDictField.GetDictionaryProp \"company\", \"co_name\", pVvDictFieldPropArray()"),
                   prop("BtableColumn", "False"), prop("FieldType", "\"Display\""),
                   L(9, ".Add \"company\", \"co_name\", pVvDictFieldPropArray(), pVvDMFieldPropArray()"), setdef}));
}

// ---------------------------------------------------------------------------
// Returned data.

TEST_F(FormEmitters, ReturnedData) {
  EXPECT_EQ(EditReceiveData(Scope("VB4"), "RECEIVE"), "");
  reader::ModuleDefRow a{};
  a[reader::moddef::PC_SHORTNAME] = "CUSTLST";
  a[reader::moddef::BUILD_BLOCK] = "S_TAB";
  a[reader::moddef::DESCRIPTION] = "Customer list";
  const int am = d.ModuleDefIndex.Append(a);
  auto retu = [&](const std::string& called, int link, const std::string& table, const std::string& column) {
    reader::RetuDataRow r;
    r.v[reader::retu::CALLED_MODULE] = called;
    r.v[reader::retu::RECEIVING_TABLE] = table;
    r.v[reader::retu::RECEIVING_COL] = column;
    r.moddef_link = link;
    d.RetuDataIndex.Append(r);
  };
  retu("custlst", am, "orders", "order_no");
  retu("custlst", am, "orders", "kind");
  retu("other", 0, "orders", "order_no");
  EXPECT_EQ(Split(EditReceiveData(Scope("VB4"), "RECEIVE")),
            (Lines{L(7, "Case \"custlstB\" ' S_TAB, Customer list"),
                   L(9, "t_ok = ordc_PutVal(\"DATA\", \"orders\", \"order_no\", t_calling_indx, WOLK_GetVal(\"orders\", \"order_no\"))"),
                   L(9, "t_ok = ordc_PutVal(\"DATA\", \"orders\", \"kind\", t_calling_indx, WOLK_GetVal(\"orders\", \"kind\"))"),
                   L(7, "Case \"B\" ' , "),
                   L(9, "t_ok = ordc_PutVal(\"DATA\", \"orders\", \"order_no\", t_calling_indx, WOLK_GetVal(\"orders\", \"order_no\"))")}));
  EXPECT_EQ(Split(EditReceiveData(Scope("VB432"), "RECEIVE")),
            (Lines{L(16, "Case \"orders_order_no\""), L(18, "pVoDMFields.Item(\"orders_order_no\").FormData = .FieldValue"), "",
                   L(16, "Case \"orders_kind\""), L(18, "pVoDMFields.Item(\"orders_kind\").FormData = .FieldValue")}));
  d.job.JobKind = "S_TAB";
  Lines select = Split(EditReceiveData(Scope("VB4"), "RECEIVE"));
  EXPECT_EQ(select[1], L(9, "t_ok = ordc_PutVal(\"DATA\", \"tsel\", \"order_no\", p_calling_indx, WOLK_GetVal(\"orders\", \"order_no\"))"));
  EXPECT_EQ(select[2], L(9, "t_ok = ordc_PutVal(\"DATA\", \"tse2\", \"order_no\", p_calling_indx, WOLK_GetVal(\"orders\", \"order_no\"))"));
  EXPECT_EQ(Split(EditReceiveData(Scope("VB432"), "RECEIVE"))[2],
            L(18, "pVoDMSelFields.Item(\"T_orders_order_no\").FormData = .FieldValue"));

  EXPECT_EQ(EditReceiveData(Scope("VB4"), "INDX_EXT2"), L(9, "t_calling_indx = ord2_comm(p_calling_indx).calling_module_indx"));
  EXPECT_EQ(EditReceiveData(Scope("VB4"), "REC_EXT8"), L(9, "Call ordc_FromFormE8(p_called_indx, p_calling_indx)"));
  EXPECT_EQ(Split(EditReceiveData(Scope("VB432"), "ENABLE_EXT3")),
            (Lines{L(9, "ord3_form(p_calling_indx).Enabled = True"), L(9, "ord3_form(p_calling_indx).SetFocus"), "",
                   "' Move data from from the communication buffer to the extended form", L(9, "On Error GoTo 0"),
                   L(9, "t_mainform_indx = ord3_comm(p_calling_indx).calling_module_indx"),
                   L(9, "Call ordc_ToFormE3(p_calling_indx, t_mainform_indx)")}));
  trace.clear();
  EXPECT_EQ(EditReceiveData(Scope("VB4"), "SEND"), "");
  EXPECT_EQ(trace, "\r\nEditReceiveData, Mode 'SEND'");
}

}  // namespace
}  // namespace generator::emit
