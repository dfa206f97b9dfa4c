// The event procedures that a new field gets in its form: which blocks are
// filled on a master-table form and on a select-table form.
#include "design/generator/forms/form_procedures.h"

#include "design/generator/forms/tests/forms_fixture.h"
#include "platform/base/text.h"
#include "platform/testing/testing.h"

namespace generator::forms {
namespace {

using namespace reader::coldef;

// GotFocus and LostFocus samples with every block a master-table field has.
const char kGotFocus[] =
    "Private Sub Z_FNAME_FORM_Z_GotFocus()\r\n"
    "'(* _Zpre_Z_FNAME_FORM_Z_SELECTED.._ *)\r\n'(* _..Zpre_Z_FNAME_FORM_Z_SELECTED_ *)\r\n"
    "'(* _Zpre_Z_FNAME_FORM_Z_VALIDATE.._ *)\r\n'(* _..Zpre_Z_FNAME_FORM_Z_VALIDATE_ *)\r\n"
    "'(* _Zpre_Z_FNAME_FORM_Z_HELP.._ *)\r\n'(* _..Zpre_Z_FNAME_FORM_Z_HELP_ *)\r\n"
    "'(* _Zpre_Z_FNAME_FORM_Z_FUNC.._ *)\r\n'(* _..Zpre_Z_FNAME_FORM_Z_FUNC_ *)\r\n"
    "End Sub";
const char kLostFocus[] =
    "Private Sub Z_FNAME_FORM_Z_LostFocus()\r\n"
    "'(* _Zpost_Z_FNAME_FORM_Z_CHECK_DATATYPE*_ *)\r\n'(* _..Zpost_Z_FNAME_FORM_Z_CHECK_DATATYPE%_ *)\r\n"
    "'(* _Zpost_Z_FNAME_FORM_Z_PROTECTED_WHEN*_ *)\r\n'(* _..Zpost_Z_FNAME_FORM_Z_PROTECTED_WHEN%_ *)\r\n"
    "'(* _Zpost_Z_FNAME_FORM_Z_VALIDATION*_ *)\r\n'(* _..Zpost_Z_FNAME_FORM_Z_VALIDATION%_ *)\r\n"
    "'(* _Zpost_Z_FNAME_FORM_Z_CALC.._ *)\r\n'(* _..Zpost_Z_FNAME_FORM_Z_CALC_ *)\r\n"
    "End Sub";

class FormProcedures : public testing::FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    ASSERT_TRUE(out.Create(path()));
    // A numeric field with a validation rule and a help text.
    Column("orders", "qty", {{DATA_TYPE, "N"}, {VALIDATION, ">0"}, {ERROR_MESSAGE, "Too few"},
                             {COMMENT_TEXT, "Quantity"}});
    field = Field("orders", "qty", "I", "TBOX", "5", "0", "0", "1");
    reader::ScreenField& f = d.ScreenFieldIndex[field];
    f.control_name = "sel_qty";
    f.changed = "Y";
    f.data_type = "N";
    f.check_kind = "IF";
    f.format = "##0";
    pieces.BFRMFieldGotFocusProc = pieces.SBFRMFieldGotFocusProc = kGotFocus;
    pieces.BFRMFieldLostFocusProc = pieces.SBFRMFieldLostFocusProc = kLostFocus;
    pieces.BFRMNumCheckText = pieces.SBFRMNumCheckText = "    number check Z_FNAME_FORM_Z\r\n";
    pieces.BFRMValidCheckText = pieces.SBFRMValidCheckText = "    rule check Z_FNAME_FORM_Z\r\n";
  }
  std::filesystem::path path() const { return dir.path() / "ordB.TMP"; }
  std::string Written(int form = 0) {
    std::string error;
    EditMTABFRMInsertProc(S(), form, out, path().string(), error);
    EXPECT_EQ(error, "");
    out.Close();
    return platform::ReadFileBytes(path()).value_or("<none>");
  }

  platform::testing::TempDir dir;
  OutputFile out;
  int field = 0;
};

// The select-table samples: no function keys, no protected-when test, no
// calculation.
const char kSelectGotFocus[] =
    "Private Sub Z_FNAME_FORM_Z_GotFocus()\r\n"
    "'(* _Zpre_Z_FNAME_FORM_Z_SELECTED.._ *)\r\n'(* _..Zpre_Z_FNAME_FORM_Z_SELECTED_ *)\r\n"
    "'(* _Zpre_Z_FNAME_FORM_Z_VALIDATE.._ *)\r\n'(* _..Zpre_Z_FNAME_FORM_Z_VALIDATE_ *)\r\n"
    "'(* _Zpre_Z_FNAME_FORM_Z_HELP.._ *)\r\n'(* _..Zpre_Z_FNAME_FORM_Z_HELP_ *)\r\n"
    "End Sub";
const char kSelectLostFocus[] =
    "Private Sub Z_FNAME_FORM_Z_LostFocus()\r\n"
    "'(* _Zpost_Z_FNAME_FORM_Z_CHECK_DATATYPE*_ *)\r\n'(* _..Zpost_Z_FNAME_FORM_Z_CHECK_DATATYPE%_ *)\r\n"
    "'(* _Zpost_Z_FNAME_FORM_Z_VALIDATION*_ *)\r\n'(* _..Zpost_Z_FNAME_FORM_Z_VALIDATION%_ *)\r\n"
    "    If Not iOk Then Z_FNAME_FORM_Z.SetFocus\r\n"
    "End Sub";

// A selection field of an older select form checks its data type only: its
// help and selection blocks are filled, its validation region stays empty
// although its column has a rule, and every line of the sample is kept.
TEST_F(FormProcedures, ASelectionFieldGetsTheDataTypeCheckOnly) {
  d.job.JobKind = "S_TAB";
  d.job.gVsModalFlag = "Y";
  pieces.SBFRMFieldGotFocusProc = kSelectGotFocus;
  pieces.SBFRMFieldLostFocusProc = kSelectLostFocus;
  const std::string text = Written();
  EXPECT_EQ(text.substr(text.find("Private Sub sel_qty_GotFocus")),
            "Private Sub sel_qty_GotFocus()\r\n"
            "'(* _Zpre_sel_qty_SELECTED.._ *)\r\n    sel_qty.SelStart = 0\r\n    sel_qty.SelLength = Len(sel_qty)\r\n"
            "'(* _..Zpre_sel_qty_SELECTED_ *)\r\n"
            "'(* _Zpre_sel_qty_VALIDATE.._ *)\r\n    glob_validate = \"Y\"\r\n'(* _..Zpre_sel_qty_VALIDATE_ *)\r\n"
            "'(* _Zpre_sel_qty_HELP.._ *)\r\n    glob_help_text_1 = \"\"\r\n    glob_help_text_2 = \"\"\r\n"
            "    glob_help_text_3 = \"\"\r\n    glob_help_text_4 = \"\"\r\n    glob_help_text_5 = \"\"\r\n"
            "    glob_help_text_6 = \"\"\r\n    glob_help_text_7 = \"\"\r\n    glob_help_title = \"Quantity\"\r\n"
            "'(* _..Zpre_sel_qty_HELP_ *)\r\nEnd Sub\r\n"
            "Private Sub sel_qty_LostFocus()\r\n"
            "'(* _Zpost_sel_qty_CHECK_DATATYPE*_ *)\r\n    number check sel_qty\r\n\r\n"
            "'(* _..Zpost_sel_qty_CHECK_DATATYPE%_ *)\r\n"
            "'(* _Zpost_sel_qty_VALIDATION*_ *)\r\n'(* _..Zpost_sel_qty_VALIDATION%_ *)\r\n"
            "    If Not iOk Then sel_qty.SetFocus\r\nEnd Sub\r\n");
}

// The short name goes where the window's own word stands in the piece: the
// master-table form's, the select list window's or the modal find window's.
TEST_F(FormProcedures, TheShortNameTakesThePlaceOfTheWindowsOwnWord) {
  struct Case {
    const char* kind;
    const char* modal;
    const char* line;
  };
  for (const Case& c : {Case{"M_TAB", "N", "    Short ord Z_STAB_A80_Z Z_STABFI_A80_Z\r\n"},
                        Case{"S_TAB", "N", "    Short Z_MTAB_A80_Z ord Z_STABFI_A80_Z\r\n"},
                        Case{"S_TAB", "Y", "    Short Z_MTAB_A80_Z Z_STAB_A80_Z ord\r\n"}}) {
    d.job.JobKind = c.kind;
    d.job.gVsModalFlag = c.modal;
    d.job.ModulePrefix = "ord";
    const std::string sample =
        "Private Sub Z_FNAME_FORM_Z_GotFocus()\r\n    Short Z_MTAB_A80_Z Z_STAB_A80_Z Z_STABFI_A80_Z\r\nEnd Sub";
    pieces.BFRMFieldGotFocusProc = pieces.SBFRMFieldGotFocusProc = sample;
    out.Close();
    ASSERT_TRUE(out.Create(path()));
    const std::string text = Written();
    EXPECT_NE(text.find("Private Sub sel_qty_GotFocus()\r\n" + std::string(c.line)), std::string::npos)
        << c.kind << " " << c.modal << "\n" << text;
  }
}

// A select-table sample that still holds the master-table blocks loses the
// pieces in front of their end markers: they are left out, not filled.
TEST_F(FormProcedures, MasterTableBlocksInASelectSampleAreLeftOut) {
  d.job.JobKind = "S_TAB";
  const std::string text = Written();
  EXPECT_EQ(text.find("glob_func_"), std::string::npos) << text;
  EXPECT_EQ(text.find("rule check"), std::string::npos) << text;
  EXPECT_NE(text.find("    glob_help_title = \"Quantity\"\r\n'(* _..Zpre_sel_qty_FUNC_ *)\r\nEnd Sub\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("    number check sel_qty\r\n\r\n'(* _..Zpost_sel_qty_PROTECTED_WHEN%_ *)\r\n"
                      "'(* _Zpost_sel_qty_VALIDATION*_ *)\r\n'(* _..Zpost_sel_qty_CALC_ *)\r\nEnd Sub\r\n"),
            std::string::npos)
      << text;
}

// The same field on a master-table form gets every block.
TEST_F(FormProcedures, AMasterTableFieldGetsEveryBlock) {
  const std::string text = Written();
  EXPECT_NE(text.find("'(* _Zpre_sel_qty_FUNC.._ *)\r\n    glob_func_1_act = \"\"\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("'(* _Zpost_sel_qty_PROTECTED_WHEN*_ *)\r\n\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("'(* _Zpost_sel_qty_VALIDATION*_ *)\r\n             If (Val(t_curr_form!sel_qty) <= 0) Then\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("'(* _Zpost_sel_qty_CALC.._ *)\r\n\r\n'(* _..Zpost_sel_qty_CALC_ *)\r\n"), std::string::npos)
      << text;
}

// A field whose validation text is empty (a check for which the template
// has no piece, or no check at all) gets an empty line in its validation
// region, like the other regions, in every version (a selection field of an
// older select form, which gets nothing there, is the case above).
TEST_F(FormProcedures, AValidationRegionWithoutTextGetsAnEmptyLine) {
  struct Case {
    const char* version;
    const char* job;
    const char* kind;
    bool line;
  };
  const Case cases[] = {{"VB4", "M_TAB", "CHK", true},    {"VB432", "M_TAB", "CHK", true},
                        {"VB432", "S_TAB", "IF", true},   {"VB432", "S_TAB", "CHK", true},
                        {"VB4", "M_TAB", "NONE", true},   {"VB432", "M_TAB", "NONE", true},
                        {"VB432", "S_TAB", "NONE", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.job + " " + c.kind);
    d.settings.TemplateVersion = c.version;
    d.job.JobKind = c.job;
    d.ScreenFieldIndex[field].check_kind = c.kind;
    if (!out.is_open()) ASSERT_TRUE(out.Create(path()));
    const std::string text = Written();
    const std::string region = std::string("'(* _Zpost_sel_qty_VALIDATION*_ *)\r\n") + (c.line ? "\r\n" : "") +
                               "'(* _..Zpost_sel_qty_VALIDATION%_ *)\r\n";
    EXPECT_NE(text.find(region), std::string::npos) << text;
  }
}

// On a VB432 form the entity property of a field is put into its
// procedures: table and column on a master-table form, the from or to
// property that the control names on a select form.
TEST_F(FormProcedures, TheEntityPropertyOfAFieldNamesItsOwnSide) {
  d.settings.TemplateVersion = "VB432";
  struct Case {
    const char* job;
    const char* table;
    const char* control;
    const char* sample;
    const char* expected;
  };
  const Case cases[] = {
      {"M_TAB", "orders", "orders_qty", "    v = aVoDBEntity.Z_TNAME_Z_Z_CNAME_Z\r\n", "    v = aVoDBEntity.orders_qty\r\n"},
      {"S_TAB", "tsel", "F_orders_qty", "    v = aVoDBEntity.F_Z_TNAME_Z_Z_CNAME_Z\r\n",
       "    v = aVoDBEntity.F_orders_qty\r\n"},
      {"S_TAB", "tse2", "T_orders_qty", "    v = aVoDBEntity.F_Z_TNAME_Z_Z_CNAME_Z\r\n",
       "    v = aVoDBEntity.T_orders_qty\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.job) + " " + c.table);
    d.job.JobKind = c.job;
    reader::ScreenField& f = d.ScreenFieldIndex[field];
    f.table = c.table;
    f.control_name = c.control;
    const std::string lost_focus = std::string("Private Sub Z_FNAME_FORM_Z_LostFocus()\r\n") + c.sample + "End Sub";
    pieces.BFRMFieldLostFocusProc = pieces.SBFRMFieldLostFocusProc = lost_focus;
    if (!out.is_open()) ASSERT_TRUE(out.Create(path()));
    const std::string text = Written();
    EXPECT_NE(text.find(std::string("Private Sub ") + c.control + "_LostFocus()\r\n" + c.expected), std::string::npos)
        << text;
  }
}

// The procedures of the command buttons and extended-form buttons new in
// this run carry their own numbers and the form they are written into; an
// extended form and a VB432 form get no extended-form button procedures.
TEST_F(FormProcedures, ButtonProceduresCarryTheirNumbersAndTheirForm) {
  d.ScreenFieldIndex[field].changed = "N";
  pieces.BFRMFuncClickProc =
      "Private Sub com_func_1_Click()\r\n    Call c_FnkeyCall(Val(Me.Tag), 0)\r\n    x = \"FUNC_1\"\r\n"
      "    Call CommandButtonCall(\"1\")\r\n    ' Custom Command 1 of Z_MTAB_A80_Z\r\nEnd Sub";
  pieces.BFRMFuncMouseDownProc =
      "Private Sub com_func_1_MouseDown()\r\n    ' Custom Command 1: com_func_1_Click\r\nEnd Sub";
  pieces.BFRMExtClickProc =
      "Private Sub com_ext_1_Click()\r\n    Call GotoExtForm(Val(Me.Tag), 1)\r\n    ' Extended Form 1\r\nEnd Sub";
  d.CmdButtonFlags(3) = "I";
  d.CmdButtonFlags(4) = "Y";
  d.ExtFormFlags(2) = "I";
  d.ExtFormFlags(5) = "Y";
  struct Case {
    const char* version;
    int form;
    const char* expected;
  };
  const Case cases[] = {
      {"VB4", 2,
       "Private Sub com_func_3_Click()\r\n    Call c_FnkeyCall(Val(Me.Tag), 2)\r\n    x = \"FUNC_3\"\r\n"
       "    Call CommandButtonCall(\"1\")\r\n    ' Custom Command 3 of ord\r\nEnd Sub\r\n"
       "Private Sub com_func_3_MouseDown()\r\n    ' Custom Command 3: com_func_3_Click\r\nEnd Sub\r\n"},
      {"VB4", 0,
       "Private Sub com_func_3_Click()\r\n    Call c_FnkeyCall(Val(Me.Tag), 0)\r\n    x = \"FUNC_3\"\r\n"
       "    Call CommandButtonCall(\"1\")\r\n    ' Custom Command 3 of ord\r\nEnd Sub\r\n"
       "Private Sub com_func_3_MouseDown()\r\n    ' Custom Command 3: com_func_3_Click\r\nEnd Sub\r\n"
       "Private Sub com_ext_2_Click()\r\n    Call GotoExtForm(Val(Me.Tag), 2)\r\n    ' Extended Form 2\r\nEnd Sub\r\n"},
      {"VB432", 0,
       "Private Sub com_func_3_Click()\r\n    Call c_FnkeyCall(Val(Me.Tag), 0)\r\n    x = \"FUNC_1\"\r\n"
       "    Call CommandButtonCall(\"3\")\r\n    ' Custom Command 3 of ord\r\nEnd Sub\r\n"
       "Private Sub com_func_3_MouseDown()\r\n    ' Custom Command 3: com_func_3_Click\r\nEnd Sub\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + std::to_string(c.form));
    d.settings.TemplateVersion = c.version;
    if (!out.is_open()) ASSERT_TRUE(out.Create(path()));
    EXPECT_EQ(Written(c.form), c.expected);
  }
}

// A field of extended form 2 on VB4: the main form's call writes nothing for
// it; the call for form 2 writes the extended-form procedures with the
// form's number in the short names, the current-index argument and the
// words "Extended Form".
TEST_F(FormProcedures, AnExtendedFormFieldIsWrittenIntoItsOwnForm) {
  d.ScreenFieldIndex[field].ext_form = "2";
  const std::string focus =
      "Private Sub Z_FNAME_FORM_Z_GotFocus()\r\n    Z_MTAB_A80_Z1_form(t_curr_indx), t_curr_indx, 1)\r\n"
      "    Z_MTAB_A80_Zf_e1 Extended Form 1 Z_MTAB_A80_Z Z_TNAME_Z.Z_CNAME_Z\r\nEnd Sub";
  pieces.ExtFRMFieldGotFocusProc = focus;
  pieces.ExtFRMFieldLostFocusProc = Replace(focus, "GotFocus", "LostFocus");
  pieces.ExtFRMFieldChangeProc = "Private Sub Z_FNAME_FORM_Z_Change()\r\n    Extended Form 1 Z_MTAB_A80_Z1\r\nEnd Sub";
  EXPECT_EQ(Written(0), "");
  ASSERT_TRUE(out.Create(path()));
  const std::string body =
      "()\r\n    ord2_form(t_curr_indx), t_curr_indx, 2)\r\n    ordf_e2 Extended Form 2 ord orders.qty\r\nEnd Sub\r\n";
  const std::string text = Written(2);
  for (const std::string& proc : {std::string("Private Sub sel_qty_Change()\r\n    Extended Form 1 ord1\r\nEnd Sub\r\n"),
                                  "Private Sub sel_qty_GotFocus" + body, "Private Sub sel_qty_LostFocus" + body})
    EXPECT_NE(text.find(proc), std::string::npos) << proc << "\n" << text;
}

// Which procedures a field gets, and from which samples: a display-only or
// hidden field none; a control other than a text box no Change; an option
// group its option samples with its LostFocus left unfilled; the drag
// procedures only for a text box on a VB432 form and not in the modal find
// window; on VB432 a field of every panel on the main form.
TEST_F(FormProcedures, EachFieldGetsTheProceduresOfItsCase) {
  // A sample names its own kind after the head; a LostFocus sample holds the
  // data type block, which a filled procedure has a line in.
  auto sample = [](const std::string& control, const std::string& proc, const std::string& kind) {
    std::string text = "Private Sub " + control + "_" + proc + "()\r\n    ' " + kind + "\r\n";
    if (proc == "LostFocus")
      text += "'(* _Zpost_" + control + "_CHECK_DATATYPE*_ *)\r\n'(* _..Zpost_" + control + "_CHECK_DATATYPE%_ *)\r\n";
    return text + "End Sub";
  };
  const std::string key = "Z_KNAME_FORM_Z", input = "Z_FNAME_FORM_Z", option = "Z_FNAME_OPT_FORM_Z";
  pieces.BFRMKeyChangeProc = sample(key, "Change", "key");
  pieces.BFRMKeyGotFocusProc = sample(key, "GotFocus", "key");
  pieces.BFRMKeyLostFocusProc = sample(key, "LostFocus", "key");
  pieces.BFRMKeyMouseDownProc = sample(key, "MouseDown", "key");
  pieces.BFRMKeyDragOverProc = sample(key, "DragOver", "key");
  pieces.BFRMKeyDragDropProc = sample(key, "DragDrop", "key");
  pieces.BFRMFieldChangeProc = sample(input, "Change", "field");
  pieces.BFRMFieldGotFocusProc = sample(input, "GotFocus", "field");
  pieces.BFRMFieldLostFocusProc = sample(input, "LostFocus", "field");
  pieces.BFRMFieldMouseDownProc = sample(input, "MouseDown", "field");
  pieces.BFRMFieldDragOverProc = sample(input, "DragOver", "field");
  pieces.BFRMFieldDragDropProc = sample(input, "DragDrop", "field");
  pieces.BFRMOptionGotFocusProc = sample(option, "GotFocus", "option");
  pieces.BFRMOptionLostFocusProc = sample(option, "LostFocus", "option");
  pieces.SBFRMFieldChangeProc = sample(input, "Change", "select");
  pieces.SBFRMFieldGotFocusProc = sample(input, "GotFocus", "select");
  pieces.SBFRMFieldLostFocusProc = sample(input, "LostFocus", "select");
  pieces.SBFRMFieldMouseDownProc = sample(input, "MouseDown", "select");
  pieces.SBFRMFieldDragOverProc = sample(input, "DragOver", "select");
  pieces.SBFRMFieldDragDropProc = sample(input, "DragDrop", "select");
  pieces.SBFRMOptionGotFocusProc = sample(option, "GotFocus", "select option");
  pieces.SBFRMOptionLostFocusProc = sample(option, "LostFocus", "select option");
  pieces.ExtFRMFieldChangeProc = sample(input, "Change", "extended");
  pieces.ExtFRMFieldGotFocusProc = sample(input, "GotFocus", "extended");
  pieces.ExtFRMFieldLostFocusProc = sample(input, "LostFocus", "extended");
  struct Case {
    const char* version;
    const char* job;
    const char* modal;
    const char* type;
    const char* kind;
    const char* visible;
    const char* panel;
    int form;
    const char* procedures;  // each written procedure, its sample, "+" when its data type block was filled
  };
  const Case cases[] = {
      {"VB4", "M_TAB", "N", "I", "TBOX", "Y", "0", 0, "Change/field GotFocus/field LostFocus/field+"},
      {"VB4", "M_TAB", "N", "V", "TBOX", "Y", "0", 0, ""},
      {"VB4", "M_TAB", "N", "I", "TBOX", "N", "0", 0, ""},
      {"VB4", "M_TAB", "N", "K", "TBOX", "Y", "0", 0, "Change/key GotFocus/key LostFocus/key+"},
      {"VB4", "M_TAB", "N", "K", "COMB", "Y", "0", 0, "GotFocus/key LostFocus/key+"},
      {"VB4", "M_TAB", "N", "I", "CBOX", "Y", "0", 0, "GotFocus/field LostFocus/field+"},
      {"VB4", "M_TAB", "N", "I", "MASK", "Y", "0", 0, "GotFocus/field LostFocus/field+"},
      {"VB4", "M_TAB", "N", "I", "", "Y", "0", 0, "GotFocus/field LostFocus/field+"},
      {"VB4", "M_TAB", "N", "K", "TBOX", "Y", "3", 3, "Change/extended GotFocus/extended LostFocus/extended+"},
      {"VB432", "M_TAB", "N", "I", "TBOX", "Y", "0", 0,
       "Change/field GotFocus/field LostFocus/field+ MouseDown/field DragOver/field DragDrop/field"},
      {"VB432", "M_TAB", "N", "K", "TBOX", "Y", "3", 0,
       "Change/key GotFocus/key LostFocus/key+ MouseDown/key DragOver/key DragDrop/key"},
      {"VB432", "M_TAB", "N", "I", "COMB", "Y", "0", 0, "GotFocus/field LostFocus/field+"},
      {"VB432", "M_TAB", "N", "K", "OPTB", "Y", "0", 0, "GotFocus/option LostFocus/option"},
      {"VB432", "S_TAB", "N", "I", "TBOX", "Y", "0", 0,
       "Change/select GotFocus/select LostFocus/select+ MouseDown/select DragOver/select DragDrop/select"},
      {"VB432", "S_TAB", "Y", "I", "TBOX", "Y", "0", 0, "Change/select GotFocus/select LostFocus/select+"},
      {"VB432", "S_TAB", "N", "I", "OPTB", "Y", "0", 0, "GotFocus/select option LostFocus/select option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.job + " modal " + c.modal + " type " + c.type + " kind '" +
                 c.kind + "' visible " + c.visible + " panel " + c.panel + " form " + std::to_string(c.form));
    d.settings.TemplateVersion = c.version;
    d.job.JobKind = c.job;
    d.job.gVsModalFlag = c.modal;
    reader::ScreenField& f = d.ScreenFieldIndex[field];
    f.field_type = c.type;
    f.control_type = c.kind;
    f.visible = c.visible;
    f.ext_form = c.panel;
    if (!out.is_open()) {
      ASSERT_TRUE(out.Create(path()));
    }
    const std::string text = Written(c.form);
    std::string procedures;
    for (std::size_t at = 0; (at = text.find("Private Sub sel_qty_", at)) != std::string::npos;) {
      const std::size_t name = at + 20, end = text.find("End Sub\r\n", at);
      const std::size_t kind = text.find("' ", name) + 2;
      const std::string body = text.substr(at, end - at);
      procedures += (procedures.empty() ? "" : " ") + text.substr(name, text.find("()", name) - name) + "/" +
                    text.substr(kind, text.find("\r\n", kind) - kind);
      const std::size_t block = body.find("_CHECK_DATATYPE*_ *)\r\n");
      if (block != std::string::npos && body.compare(block + 22, 12, "'(* _..Zpost") != 0) procedures += "+";
      at = end;
    }
    EXPECT_EQ(procedures, c.procedures) << text;
  }
}

// The entry trace line, the form number in its Str form, and the whole
// trace set to it again before each field; a failed write ends the call
// with the error text.
TEST_F(FormProcedures, TheTraceAndAFailedWrite) {
  d.ScreenFieldIndex[field].changed = "N";
  trace = "before";
  std::string error;
  EditMTABFRMInsertProc(S(), 2, out, path().string(), error);
  EXPECT_EQ(trace, "before\r\nEditMTABFRMInsertProc, Form ' 2', File '" + path().string() + "'");
  EXPECT_EQ(error, "");
  d.ScreenFieldIndex[field].changed = "Y";
  EditMTABFRMInsertProc(S(), 0, out, path().string(), error);
  EXPECT_EQ(trace.rfind("EditMTABFRMInsertProc, Form ' 0', File '" + path().string() + "'\r\n", 0), 0u) << trace;
  out.FailWritesForTest();
  EditMTABFRMInsertProc(S(), 0, out, path().string(), error);
  EXPECT_EQ(error, "Error during write to file " + path().string());
}

}  // namespace
}  // namespace generator::forms
