// Function keys, popup menus, extended-form navigation and focus.
#include "design/generator/emitters/emitters.h"
#include "design/generator/emitters/tests/emit_fixture.h"
#include "design/generator/engine/insert_dispatch.h"

namespace generator::emitters {
namespace {

using namespace reader;
using testing::Joined;

// Module cust; button 3 "Orders" calls the module whose short name is ORD;
// extended form 2 "Delivery address".
class FunctionKeyTest : public testing::EmitTest {
 protected:
  void SetUp() override {
    EmitTest::SetUp();
    d.job.ModulePrefix = "cust";
    Module("custmod", "cust", "M_TAB", "Customers");
    Button("3", "Orders", Module("ordmod", "ORD", "M_TAB", "Orders"));
    d.ExtFormCaptions[1] = {"Delivery", "Delivery address"};
  }
  void Button(const std::string& number, const std::string& text, int moddef) {
    CmdFuncRow r;
    r.v[cmdfunc::PROG_FUNC_NR] = number;
    r.v[cmdfunc::FUNCTION_TEXT] = text;
    r.moddef_link = moddef;
    d.CmdFuncIndex.Append(r);
  }
};

TEST_F(FunctionKeyTest, WorkedExample) {
  EXPECT_EQ(EditFnkeyCall(e, "FUNC_3"),
            Joined({"            Call custc_SendData(\"ordB\", p_curr_indx, t_calling_module, p_curr_indx)",
                    "            Call ordc_Act(t_calling_module, p_curr_indx, t_curr_caption, t_curr_form)"}));
  EXPECT_EQ(EditDispPopupMenu(e, "FUNC_3", 0), "       glob_top_module.mtab_popup_com_func_3.Caption = \"Orders\"");
  EXPECT_EQ(EditDispPopupMenu(e, "FUNC_3", 2), "       glob_top_module.mtab_ext_popup_com_func_3.Caption = \"Orders\"");
  EXPECT_EQ(EditFnkeyMode(e, "EXT2"), "         t_curr_indx = cust2_comm(p_curr_indx).calling_module_indx");
  EXPECT_EQ(trace,
            "\r\nEditFnkeyCall, Mode 'FUNC_3'\r\nEditDispPopupMenu, Mode 'FUNC_3', Form ' 0'\r\n"
            "EditDispPopupMenu, Mode 'FUNC_3', Form ' 2'\r\nEditFnkeyMode, Mode 'EXT2'");
}

TEST_F(FunctionKeyTest, ExtendedFormsButtonsAndVersions) {
  EXPECT_EQ(EditFnkeyCall(e, "EXT2"),
            Joined({"         t_calling_module = \"cust2\"",
                    "         t_calling_indx = cust2_comm(p_curr_indx).calling_module_indx",
                    "         t_curr_indx = t_calling_indx", "         Call custc_FromFormE2(p_curr_indx, t_calling_indx)",
                    "         t_curr_caption = cust2_form(p_curr_indx).Caption",
                    "         Set t_curr_form = cust2_form(p_curr_indx)"}));
  // The form number does not matter to the extended form's entries.
  const std::string popup = Joined({"       glob_top_module.mtab_popup_com_ext_2.Enabled = True",
                                    "       glob_top_module.mtab_popup_com_ext_2.Visible = True",
                                    "       glob_top_module.mtab_popup_com_ext_2.Caption = \"Delivery address\""});
  EXPECT_EQ(EditDispPopupMenu(e, "EXT2", 0), popup);
  EXPECT_EQ(EditDispPopupMenu(e, "EXT2", -1), popup);
  EXPECT_NE(trace.find("EditDispPopupMenu, Mode 'EXT2', Form '-1'"), std::string::npos);
  // Buttons without a row, and modes outside the lists.
  EXPECT_EQ(EditFnkeyCall(e, "FUNC_4"), "");
  EXPECT_EQ(EditDispPopupMenu(e, "FUNC_4", 0), "");
  EXPECT_EQ(EditFnkeyCall(e, "FUNC_9"), "");
  EXPECT_EQ(EditFnkeyCall(e, "ext2"), "");
  EXPECT_EQ(EditFnkeyMode(e, "EXT"), "         t_curr_indx = cust_comm(p_curr_indx).calling_module_indx");
  // A button with blanks around its number; captions with double quotes
  // stay one literal.
  Button(" 5 ", "Say \"hi\"", 2);
  d.ExtFormCaptions[1].description = "A \"B\"";
  EXPECT_EQ(EditDispPopupMenu(e, "FUNC_5", 1), "       glob_top_module.mtab_ext_popup_com_func_5.Caption = \"Say \"\"hi\"\"\"");
  EXPECT_EQ(LinesOf(EditDispPopupMenu(e, "EXT2", 0))[2],
            "       glob_top_module.mtab_popup_com_ext_2.Caption = \"A \"\"B\"\"\"");
  // A button whose module was not read calls nothing.
  Button("6", "Lost", 0);
  EXPECT_EQ(EditFnkeyCall(e, "FUNC_6"), "");

  Version("VB432");
  EXPECT_EQ(EditFnkeyCall(e, "FUNC_3"),
            Joined({"            Call custc_SendData(pViCurrIndx, \"ordB\")",
                    "            Call ordB.Activate(pVsCurrModule, pViCurrIndx, pVsCurrCaption, pViCurrLeft, "
                    "pViCurrTop)"}));
}

// Extended form 2 with cust_name (order 10, may not be changed) and
// cust_city (order 20, may be changed).
class FocusTest : public testing::EmitTest {
 protected:
  void SetUp() override {
    EmitTest::SetUp();
    d.job.ModulePrefix = "cust";
    Column("customer", "name", {{coldef::MODIFY_CODE, "N"}});
    Column("customer", "city", {{coldef::MODIFY_CODE, "Y"}});
    Field("customer", "name", "I", "cust_name", "2", "10");
    Field("customer", "city", "I", "cust_city", "2", "20");
  }
};

TEST_F(FocusTest, WorkedExample) {
  EXPECT_EQ(EditLoadNewForm(e, 2),
            Joined({"    If custb_comm(glob_calling_indx).edit_mode = \"INSERT\" Then",
                    "       Set cust2_curr_cntrl(glob_curr_indx) = cust2_form(glob_curr_indx)!cust_name",
                    "       cust2_curr_cntrl(glob_curr_indx).Tag = \"custf_e2_cust_name\"", "    End If",
                    "    If custb_comm(glob_calling_indx).edit_mode = \"UPDATE\" Then",
                    "       Set cust2_curr_cntrl(glob_curr_indx) = cust2_form(glob_curr_indx)!cust_city",
                    "       cust2_curr_cntrl(glob_curr_indx).Tag = \"custf_e2_cust_city\"", "    End If"}));
  EXPECT_EQ(EditGotoExtForm(e, "EXT2"),
            "         Call custc_ActE2(p_curr_indx, t_curr_caption, custb_form(p_curr_indx))");
  EXPECT_EQ(trace, "\r\nEditLoadNewForm, Form ' 2'\r\nEditGotoExtForm, Mode 'EXT2'");
}

TEST_F(FocusTest, FirstFieldChoice) {
  EXPECT_EQ(EditLoadNewForm(e, 0), "");
  EXPECT_EQ(EditLoadNewForm(e, 3), "");
  EXPECT_EQ(EditTabClick(e, "EXT3"), "");
  // A panel whose fields may not be changed gives the insert block alone.
  Field("customer", "name", "I", "f3a", "3", "5");
  EXPECT_EQ(LinesOf(EditLoadNewForm(e, 3)).size(), 4u);
  // The smallest order wins, the earlier field on a tie; an order of 1000 or
  // more is never taken, hidden fields neither; panels compare trimmed.
  Field("customer", "city", "I", "f4late", "4", "1000");
  Field("customer", "city", "I", "f4hidden", "4", "1").visible = "N";
  EXPECT_EQ(EditLoadNewForm(e, 4), "");
  Field("customer", "city", "I", "f4a", " 4", "30");
  Field("customer", "city", "I", "f4b", "4", "30");
  EXPECT_NE(EditLoadNewForm(e, 4).find("cust4_form(glob_curr_indx)!f4a"), std::string::npos);
  EXPECT_EQ(EditLoadNewForm(e, 4).find("f4b"), std::string::npos);
  // An input order that is no number is the conversion's run-time error.
  Field("customer", "city", "I", "f5", "5", "ten");
  EXPECT_THROW(EditLoadNewForm(e, 5), GenRuntimeError);
  Field("customer", "city", "I", "f6", "6", "40000");
  EXPECT_THROW(EditTabClick(e, "EXT6"), GenRuntimeError);
}

// An input order is read as a 16-bit whole number: a text that is no number
// is a type mismatch, a number outside the range an overflow, however many
// digits it has.
TEST_F(FocusTest, InputOrderConversionErrors) {
  const struct {
    const char* order;
    int error;
  } cases[] = {{"ten", 13}, {"", 13}, {"+-5", 13}, {"1e3", 13},
               {"40000", 6}, {"-32769", 6}, {"99999999999999999999", 6}};
  int panel = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    Field("customer", "city", "I", "f_order", std::to_string(++panel), c.order);
    try {
      (void)EditLoadNewForm(e, panel);
      ADD_FAILURE() << "no error";
    } catch (const GenRuntimeError& error) {
      EXPECT_EQ(error.number(), c.error);
    }
  }
  Field("customer", "city", "I", "f_last", std::to_string(++panel), " -32768 ");
  EXPECT_NE(EditLoadNewForm(e, panel).find("f_last"), std::string::npos);
}

TEST_F(FocusTest, TabClickOnTheMainFormOfVb432) {
  Version("VB432");
  Field("customer", "name", "I", "customer_name", "0", "10");
  Field("customer", "city", "I", "customer_kind", "0", "20").control_type = "OPTB";
  EXPECT_EQ(EditTabClick(e, "EXT2"),
            Joined({"         If mViEditMode = gCiINSERT_MODE Then", "            Me!cust_name.SetFocus", "         End If",
                    "         If mViEditMode = gCiUPDATE_MODE Then", "            Me!cust_city.SetFocus",
                    "         End If"}));
  EXPECT_EQ(EditTabClick(e, "MAIN"),
            Joined({"         If mViEditMode = gCiINSERT_MODE Then", "            Me!customer_name.SetFocus",
                    "         End If", "         If mViEditMode = gCiUPDATE_MODE Then", "            pViIndx = 0",
                    "            Do Until Err <> 0", "               On Error Resume Next",
                    "               pVbCheckOptb = Me!customer_kind(pViIndx)", "               If Err <> 0 Then",
                    "                  Me!customer_kind(0).SetFocus",
                    "                  On Error GoTo tab_attributes_Click_EH", "                  Exit Do",
                    "               End If", "               On Error GoTo tab_attributes_Click_EH",
                    "               If pVbCheckOptb = True Then", "                  Me!customer_kind(pViIndx).SetFocus",
                    "                  Exit Do", "               End If", "               pViIndx = pViIndx + 1",
                    "            Loop", "         End If"}));
  EXPECT_EQ(EditTabClick(e, "EXT9"), "");
}

TEST_F(FocusTest, KeyPosition) {
  Column("customer", "id");
  Field("customer", "id", "K", "bas__id", "0", "5");
  Field("customer", "id", "K", "bas__id2", "0", "2").visible = "N";
  Field("customer", "name", "I", "bas__name", "0", "10");
  Field("customer", "city", "I", "bas__city", "0", "20");
  EXPECT_EQ(EditKeyPos(e, "ENABLE"), "    custb_form(p_curr_indx)!bas__name.Enabled = True");
  EXPECT_EQ(EditKeyPos(e, "SETFOCUS"), "    custb_form(p_curr_indx)!bas__id.SetFocus");
  EXPECT_EQ(EditKeyPos(e, "ENABLE_EXT4"), Joined({"    custb_form(p_curr_indx)!com_ext_4.Enabled = False",
                                                  "    custb_form(p_curr_indx)!com_ext_4.Visible = True"}));
  EXPECT_EQ(EditKeyPos(e, "enable"), "");
  Version("VB432");
  d.ScreenFieldIndex[2].control_type = "OPTB";
  EXPECT_EQ(EditKeyPos(e, "ENABLE"),
            Joined({"       Me!cust_name.Enabled = True", "       Me!frame_cust_city.Enabled = True",
                    "       Me!bas__name.Enabled = True", "       Me!bas__city.Enabled = True"}));
  EXPECT_EQ(EditKeyPos(e, "SETFOCUS"), "       Me!bas__id.SetFocus");
  d.ScreenFieldIndex[3].control_type = "OPTB";
  const std::string loop = EditKeyPos(e, "SETFOCUS");
  EXPECT_EQ(LinesOf(loop).size(), 16u);
  EXPECT_EQ(loop.substr(loop.size() - 13), "       Loop\r\n");
  EXPECT_EQ(LinesOf(loop)[6], "             On Error GoTo KeyPos_EH");
  // Without a visible key field nothing gets the focus.
  d.ScreenFieldIndex[3].visible = "N";
  EXPECT_EQ(EditKeyPos(e, "SETFOCUS"), "");
}

}  // namespace
}  // namespace generator::emitters
