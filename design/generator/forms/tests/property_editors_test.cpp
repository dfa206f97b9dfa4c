// The property lines of generated form files: positions, sizes, tab order,
// enabled state, captions; the extent of long fields.
#include "design/generator/forms/property_editors.h"

#include "design/generator/engine/insert_dispatch.h"
#include "design/generator/forms/tests/forms_fixture.h"

namespace generator::forms {
namespace {

using reader::coldef::SCREEN_LABEL;

class PropertyEditors : public testing::FormsTest {
 protected:
  // The key text box of the worked example: C = 10, L = 8, P = 240, R = 360,
  // O = 1.
  int KeyField() {
    Column("orders", "order_no", {{SCREEN_LABEL, "Order no"}});
    return Field("orders", "order_no", "K", "TBOX", "10", "360", "240", "1");
  }
};

TEST_F(PropertyEditors, WorkedExampleOfAKeyTextBoxAndItsLabel) {
  const int f = KeyField();
  const FormScope s = S();
  EXPECT_EQ(EditFldLeft(s, "FLD", "FLD", "   Left = 0", f), "   Left = 1200");
  EXPECT_EQ(EditFldTop(s, "FLD", "FLD", "   Top = 0", f), "   Top = 300");
  EXPECT_EQ(EditFldWidth(s, "FLD", "FLD", "   Width = 0", f), "   Width = 1600");
  EXPECT_EQ(EditFldExtentx(s, "FLD", "   _ExtentX = 1", f), "   _ExtentX = 2816");
  EXPECT_EQ(EditFldTabIndex(s, "FLD", "   TabIndex = 0", f), "   TabIndex = 101");
  EXPECT_EQ(EditFldLeft(s, "LBL", "", "   Left = 0", f), "   Left = 240");
  EXPECT_EQ(EditFldTop(s, "LBL", "", "   Top = 0", f), "   Top = 360");
  EXPECT_EQ(EditFldWidth(s, "LBL", "", "   Width = 0", f), "   Width = 960");
  EXPECT_EQ(EditFldLabel(s, "   Caption = \"x\" 'old", f), "   Caption = \"Order no\"");
  EXPECT_EQ(EditFldEnabled(s, "OLD", "   Enabled = 0   'False", f), "   Enabled = -1   'True");
  EXPECT_EQ(EditFldEnabled(s, "NEW", "         ", f), "         Enabled = -1   'True");
  EXPECT_EQ(EditFldMaxLength(s, "NEW", "   ", f), "   MaxLength = 10");
  // A line without "=" comes back unchanged.
  EXPECT_EQ(EditFldWidth(s, "FLD", "FLD", "   Width", f), "   Width");
  EXPECT_NE(trace.find("\r\nEditFldTop, Mode 'FLD', Fieldpart 'FLD', Index ' 1', Content '   Top = 0'"),
            std::string::npos);
}

TEST_F(PropertyEditors, SizesOfCombosCheckBoxesAndVb432Bounds) {
  Column("orders", "kind", {{SCREEN_LABEL, "Order kind"}});
  Column("orders", "flag", {{SCREEN_LABEL, "Urgent"}});
  Column("orders", "note", {{SCREEN_LABEL, "Note"}});
  const int combo = Field("orders", "kind", "I", "COMB", "4", "0", "0", "2");
  const int check = Field("orders", "flag", "I", "CBOX", "1", "500", "0", "3");
  const int text = Field("orders", "note", "I", "TBOX", "20", "0", "0", "4");
  d.settings.TemplateVersion = "VB432";
  const FormScope s = S();
  EXPECT_EQ(EditFldWidth(s, "FLD", "FLD", "Width = 0", combo), "Width = 1350");
  EXPECT_EQ(EditFldExtentx(s, "FLD", "_ExtentX = 0", combo), "_ExtentX = 1786");
  EXPECT_EQ(EditFldWidth(s, "FLD", "FLD", "Width = 0", check), "Width = 970");
  EXPECT_EQ(EditFldExtentx(s, "FLD", "_ExtentX = 0", check), "_ExtentX = 1707");
  EXPECT_EQ(EditFldTop(s, "FLD", "FLD", "Top = 0", check), "Top = 500");
  EXPECT_EQ(EditFldWidth(s, "FLD", "FLD", "Width = 0", text), "Width = 2500");
  d.ScreenFieldIndex[text].input_length = "2";
  EXPECT_EQ(EditFldWidth(s, "FLD", "FLD", "Width = 0", text), "Width = 650");
  // The two-column layout of VB432.
  EXPECT_EQ(EditFldLeft(s, "FLD", "FLD", "Left = 0", text), "Left = 1290");
}

// An input length of about 200 characters passes 32767 twips: the extent
// is computed in a wider type and stays a valid, growing number.
TEST_F(PropertyEditors, TheExtentOfLongFieldsDoesNotOverflow) {
  const int f = KeyField();
  const FormScope s = S();
  struct Case {
    const char* length;
    const char* part;
    const char* extent;
  };
  for (const Case& c : {Case{"204", "FLD", "57446"}, Case{"205", "PAN", "57886"}, Case{"250", "FLD", "70400"},
                        Case{"32767", "FLD", "9227187"}}) {
    d.ScreenFieldIndex[f].input_length = c.length;
    EXPECT_EQ(EditFldExtentx(s, c.part, "_ExtentX = 0", f), std::string("_ExtentX = ") + c.extent) << c.length;
  }
  // A length that is no 16-bit number is the generator's run-time error.
  d.ScreenFieldIndex[f].input_length = "40000";
  EXPECT_THROW(EditFldExtentx(s, "FLD", "_ExtentX = 0", f), GenRuntimeError);
}

// Labels and masks are counted in characters, not in the bytes that hold
// them: a letter outside ASCII is one character.
TEST_F(PropertyEditors, LabelsAndMasksAreCountedInCharacters) {
  Column("orders", "size", {{SCREEN_LABEL, "Gr\u00f6\u00dfe"}});
  const int f = Field("orders", "size", "I", "TBOX", "4", "360", "240", "1");
  const int box = Field("orders", "size", "I", "CBOX", "1", "360", "240", "2");
  d.ScreenFieldIndex[f].input_mask = "##\u20ac";
  const FormScope s = S();
  EXPECT_EQ(EditFldLeft(s, "FLD", "FLD", "Left = 0", f), "Left = 840");
  EXPECT_EQ(EditFldWidth(s, "LBL", "", "Width = 0", f), "Width = 600");
  EXPECT_EQ(EditFldWidth(s, "FLD", "FLD", "Width = 0", box), "Width = 850");
  EXPECT_EQ(EditFldExtentx(s, "FLD", "_ExtentX = 0", box), "_ExtentX = 1496");
  EXPECT_EQ(EditFldMaxLength(s, "OLD", "MaxLength = 0", f), "MaxLength = 3");
}

// The label's caption is written with the blanks that its text begins with,
// so they count for the label's width and the field's place after it.
TEST_F(PropertyEditors, BlanksThatBeginALabelCountInItsLength) {
  Column("orders", "memo", {{SCREEN_LABEL, "  Memo"}});
  const int f = Field("orders", "memo", "I", "TBOX", "4", "360", "240", "1");
  const FormScope s = S();
  EXPECT_EQ(EditFldLabel(s, "Caption = \"x\"", f), "Caption = \"  Memo\"");
  EXPECT_EQ(EditFldWidth(s, "LBL", "", "Width = 0", f), "Width = 720");
  EXPECT_EQ(EditFldLeft(s, "FLD", "FLD", "Left = 0", f), "Left = 960");
}

TEST_F(PropertyEditors, PositionsAboveTheLimitAlternateForTheWholeRun) {
  const int f = KeyField();
  d.FldPanIndex[1][reader::fldpan::PC_ROW_POS] = "100000";
  const FormScope s = S();
  EXPECT_EQ(EditFldTop(s, "FLD", "FLD", "Top = 1", f), "Top = -60");
  EXPECT_EQ(EditFldTop(s, "LBL", "", "Top = 1", f), "Top = 100");
  EXPECT_EQ(EditFldTop(s, "LBL", "", "Top = 1", f), "Top = 0");
}

TEST_F(PropertyEditors, DisplayFieldsMasksAndCaptions) {
  const int f = KeyField();
  d.ScreenFieldIndex[f].field_type = "V";
  d.ScreenFieldIndex[f].editable = "N";
  d.ScreenFieldIndex[f].input_length = "8";
  d.ScreenFieldIndex[f].input_mask = "##-##-####";
  d.CmdFuncIndex.Append({});
  d.CmdFuncIndex[1].v[reader::cmdfunc::PROG_FUNC_NR] = " 2";
  d.CmdFuncIndex[1].v[reader::cmdfunc::FUNCTION_TEXT] = "Find \"all\"";
  const FormScope s = S();
  EXPECT_EQ(EditFldEnabled(s, "OLD", "   Enabled = -1  'True", f), "   Enabled = 0   'False");
  EXPECT_EQ(EditFldMaxLength(s, "OLD", "   MaxLength = 3", f), "   MaxLength = 10");
  EXPECT_EQ(EditControlCaption(s, 0, "com_func_2", "   Caption = \"Function 2\""), "   Caption = \"Find \"\"all\"\"\"");
  EXPECT_EQ(EditControlCaption(s, 0, "com_func_3", "   Caption = \"Function 3\""), "   Caption = \"\"");
  EXPECT_EQ(EditControlCaption(s, 0, "com_func_3", "   Caption = 3"), "   Caption = 3");
}

}  // namespace
}  // namespace generator::forms
