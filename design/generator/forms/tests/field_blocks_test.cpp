// The code blocks of a field's event procedures and the If lines of its
// validation rule and enabled condition.
#include "design/generator/forms/field_blocks.h"

#include "design/generator/forms/tests/forms_fixture.h"

namespace generator::forms {
namespace {

using namespace reader::coldef;

class FieldRules : public testing::FormsTest {
 protected:
  int Rule(const std::string& column, const std::string& type, const std::string& rule, int which = VALIDATION) {
    Column("orders", column, {{DATA_TYPE, type}, {which, rule}});
    const int f = Field("orders", column, "I", "TBOX", "5", "0", "0", "1");
    d.ScreenFieldIndex[f].control_name = column == "country" ? "ord_country" : column;
    d.ScreenFieldIndex[f].format = "DD-MM-YYYY";
    return f;
  }
};

TEST_F(FieldRules, ValidationRulesAreWrittenNegated) {
  struct Case {
    const char *column, *type, *rule, *line;
  };
  const std::string pad(13, ' ');
  for (const Case& c : {
           Case{"cust_status", "A", "=A/=B",
                "If (Trim$(t_curr_form!cust_status) <> Trim$(\"A\") And Trim$(t_curr_form!cust_status) <> Trim$(\"B\")) Then"},
           Case{"ord_qty", "N", ">0&<100", "If (Val(t_curr_form!ord_qty) <= 0 Or Val(t_curr_form!ord_qty) >= 100) Then"},
           Case{"ord_date", "D", "!<TODAY", "If (t_curr_form!ord_date < Format$(Now, \"DD-MM-YYYY\")) Then"},
           Case{"country", "A", "=@customer.country",
                "If (Trim$(t_curr_form!ord_country) <> Trim$(ordc_GetVal(\"DATA\", \"customer\", \"country\", t_curr_indx))) Then"},
           Case{"blank", "A", "=A$B", "If (Trim$(t_curr_form!blank) <> Trim$(\"A B\")) Then"},
           Case{"quote", "A", "='S'", "If (Trim$(t_curr_form!quote) <> Trim$(\"'S'\")) Then"},
           Case{"lower", "D", "=today", "If (t_curr_form!lower <> today) Then"},
           Case{"mixed", "A", "=A/=B&=C",
                "If (Trim$(t_curr_form!mixed) <> Trim$(\"A\") And Trim$(t_curr_form!mixed) <> Trim$(\"B\") Or "
                "Trim$(t_curr_form!mixed) <> Trim$(\"C\")) Then"},
           // A double quote in a value cannot end the generated literal.
           Case{"dq", "A", "=a\"b", "If (Trim$(t_curr_form!dq) <> Trim$(\"a\"\"b\")) Then"},
           // Nor a double quote in the name of a column the rule refers to.
           Case{"ref", "A", "=@cu\"st.no",
                "If (Trim$(t_curr_form!ref) <> Trim$(ordc_GetVal(\"DATA\", \"cu\"\"st\", \"no\", t_curr_indx))) Then"}}) {
    const int f = Rule(c.column, c.type, c.rule);
    EXPECT_EQ(EditMTABPostFldValid(S(), f), pad + c.line) << c.rule;
  }
  EXPECT_NE(trace.find("\r\nEditMTABPostFldValid, Index ' 1'"), std::string::npos);
}

TEST_F(FieldRules, EnabledConditionsInBothStyles) {
  Column("item", "code", {{DATA_TYPE, "A"}});
  const int f = Rule("status", "A", "@ITEM.CODE='S'", ACCESS_TEST);
  EXPECT_EQ(EditMTABPostFldProtWhen(S(), f),
            "             If (Trim$(ordc_GetVal(\"DATA\", \"item\", \"code\", t_curr_indx)) <> Trim$(\"S\")) Then");
  d.settings.TemplateVersion = "VB432";
  EXPECT_EQ(EditMTABPostFldProtWhen(S(), f),
            "If (CStr(Trim(.Item(\"item_code\").FormData)) <> CStr(Trim(\"S\"))) Then");
  // A value before any reference is written unchanged; "@a.b.c" is table
  // "a.b", column "c"; an unknown column counts as character.
  d.settings.TemplateVersion = "VB4";
  const int g = Rule("other", "A", "5!>@a.b.c", ACCESS_TEST);
  EXPECT_EQ(EditMTABPostFldProtWhen(S(), g),
            "             If (5 > Trim$(ordc_GetVal(\"DATA\", \"a.b\", \"c\", t_curr_indx))) Then");
  // A double quote in a referred name is written doubled in both styles.
  const int q = Rule("quoted", "A", "@it\"em.code='S'", ACCESS_TEST);
  EXPECT_EQ(EditMTABPostFldProtWhen(S(), q),
            "             If (Trim$(ordc_GetVal(\"DATA\", \"it\"\"em\", \"code\", t_curr_indx)) <> Trim$(\"S\")) Then");
  d.settings.TemplateVersion = "VB432";
  EXPECT_EQ(EditMTABPostFldProtWhen(S(), q), "If (CStr(Trim(.Item(\"it\"\"em_code\").FormData)) <> CStr(Trim(\"S\"))) Then");
}

TEST_F(FieldRules, BlocksOfMainAndExtendedFormFields) {
  Column("orders", "code", {{DATA_TYPE, "A"}, {UPCASE, "Y"}, {TARGET_TABLE, "ITEM"}, {ERROR_MESSAGE, "No \"item\""}});
  const int f = Field("orders", "code", "I", "TBOX", "5", "0", "0", "1");
  reader::ScreenField& field = d.ScreenFieldIndex[f];
  field.control_name = "bas__code";
  field.check_kind = "CHK";
  field.data_type = "A";
  field.ext_form = "3";
  d.FldPanIndex[1][reader::fldpan::REFRESH_CODE] = "Y";
  EXPECT_EQ(EditMTABPreFldValid(S(), f),
            "    glob_validate = \"Y\"\r\n    ordb_comm(t_calling_indx).iochk_table = \"item\"");
  EXPECT_EQ(EditMTABPostFldChkExist(S(), f),
            "                Call ordc_GetRecord(\"READ_RELATED\", t_curr_indx, \"item\", 3)");
  EXPECT_EQ(EditMTABFieldCalc(S(), f), "             Call ordc_CalculateE3(t_curr_indx, t_calling_indx)");
  EXPECT_EQ(EditMTABPostFldMessage(S(), f),
            "                   MsgBox \"No \"\"item\"\"\", MB_ICONEXCLAMATION, \"Form: \" + t_curr_form.Caption");
  EXPECT_EQ(EditMTABPostFldFormat(S(), f), "");
  EXPECT_EQ(EditMTABChgFldUpcase(S(), f),
            "    CurrStart = bas__code.SelStart\r\n    bas__code.Text = UCase$(bas__code.Text)\r\n"
            "    bas__code.SelStart = CurrStart");
  d.settings.TemplateVersion = "VB432";
  EXPECT_EQ(EditMTABPreFldValid(S(), f), "    glob_validate = \"Y\"\r\n    ordb_comm(t_curr_indx).iochk_table = \"item\"");
  EXPECT_EQ(EditMTABPostFldChkExist(S(), f),
            "                Call ordc_GetRecord(\"READ_RELATED\", t_curr_indx, \"item\", 0)");
  EXPECT_EQ(EditMTABFieldCalc(S(), f), "             Call ordc_Calculate(t_curr_indx)");
  // A check box gets no selection lines and validation switch "N".
  field.control_type = "CBOX";
  EXPECT_EQ(EditMTABPreFldSelected(S(), f), "");
  EXPECT_EQ(EditMTABValidation(S(), f), "");
  EXPECT_EQ(EditMTABPreFldValid(S(), f).substr(0, 24), "    glob_validate = \"N\"\r");
}

// The validation switch follows the control kind, the validation kind and
// the data type; a select-table module writes the switch line only.
TEST_F(FieldRules, ValidationSwitchAndSelectTableValidateBlock) {
  struct Case {
    const char* kind;
    const char* check;
    const char* type;
    const char* job;
    const char* block;
  };
  const Case cases[] = {
      {"TBOX", "NONE", "D", "M_TAB", "    glob_validate = \"Y\"\r\n    ordb_comm(t_curr_indx).iochk_table = \"\""},
      {"TBOX", "NONE", "A", "M_TAB", "    glob_validate = \"N\"\r\n    ordb_comm(t_curr_indx).iochk_table = \"\""},
      {"TBOX", "NONE", "N", "M_TAB", "    glob_validate = \"N\"\r\n    ordb_comm(t_curr_indx).iochk_table = \"\""},
      {"COMB", "LOV", "A", "M_TAB", "    glob_validate = \"Y\"\r\n    ordb_comm(t_curr_indx).iochk_table = \"\""},
      {"CBOX", "LOV", "D", "M_TAB", "    glob_validate = \"N\"\r\n    ordb_comm(t_curr_indx).iochk_table = \"\""},
      {"TBOX", "CHK", "A", "S_TAB", "    glob_validate = \"Y\""},
      {"TBOX", "NONE", "A", "S_TAB", "    glob_validate = \"N\""},
  };
  Column("orders", "due", {{DATA_TYPE, "D"}, {TARGET_TABLE, "ITEM"}});
  const int f = Field("orders", "due", "I", "TBOX", "5", "0", "0", "1");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.check + " " + c.type + " " + c.job);
    reader::ScreenField& field = d.ScreenFieldIndex[f];
    field.control_type = c.kind;
    field.check_kind = c.check;
    field.data_type = c.type;
    d.job.JobKind = c.job;
    EXPECT_EQ(EditMTABPreFldValid(S(), f), c.block);
  }
  // A character field has no conversion and no syntax check.
  d.ScreenFieldIndex[f].data_type = "A";
  EXPECT_EQ(EditMTABPostFldFormat(S(), f), "");
  EXPECT_EQ(EditMTABPostFldChkSyntax(S(), f), "");
}

// The pieces of a master-table form, a list form and a modal find form name
// the module each with their own word, in any case.
TEST_F(FieldRules, EachModuleKindReplacesItsOwnModuleWord) {
  struct Case {
    const char* job;
    const char* modal;
    const char* text;
  };
  const Case cases[] = {
      {"M_TAB", "N", "ord|ordc|Z_STAB_A80_Z|Z_STABFI_A80_Z"},
      {"S_TAB", "N", "Z_MTAB_A80_Z|z_mtab_a80_zc|ord|Z_STABFI_A80_Z"},
      {"S_TAB", "Y", "Z_MTAB_A80_Z|z_mtab_a80_zc|Z_STAB_A80_Z|ord"},
  };
  Column("orders", "qty", {{DATA_TYPE, "N"}});
  const int f = Field("orders", "qty", "I", "TBOX", "5", "0", "0", "1");
  d.ScreenFieldIndex[f].data_type = "N";
  d.ScreenFieldIndex[f].control_name = "bas__qty";
  pieces.BFRMNumCheckText = pieces.SBFRMNumCheckText = "Z_MTAB_A80_Z|z_mtab_a80_zc|Z_STAB_A80_Z|Z_STABFI_A80_Z";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.job) + " modal " + c.modal);
    d.job.JobKind = c.job;
    d.job.gVsModalFlag = c.modal;
    EXPECT_EQ(EditMTABCheckDatatype(S(), f), c.text);
  }
}

// The format word of a data type check piece becomes the field's format
// wherever it stands, in any case: bare in the code or a comment as it is,
// inside a literal with the format's quotes doubled.
TEST_F(FieldRules, TheFormatWordBecomesTheFieldsFormatWhereverItStands) {
  struct Case {
    const char* type;
    const char* format;
    const char* version;
    const char* piece;
    const char* text;
  };
  const Case cases[] = {
      {"D", "DD-MM-YYYY", "VB4",
       "    t_mask = YYYY-MMM-DD\r\n    Call X(\"yyyy-mmm-dd\") ' yyyy-Mmm-dd\r\n",
       "    t_mask = DD-MM-YYYY\r\n    Call X(\"DD-MM-YYYY\") ' DD-MM-YYYY\r\n"},
      {"N", "0.00\" KG\"", "VB4",
       "    t_fmt = #######0.00\r\n    MsgBox \"Use #######0.00 or \"\"x\"\"\", \"#######0.00\"\r\n",
       "    t_fmt = 0.00\" KG\"\r\n    MsgBox \"Use 0.00\"\" KG\"\" or \"\"x\"\"\", \"0.00\"\" KG\"\"\"\r\n"},
      // The format that holds the word is not replaced again.
      {"D", "YYYY-MMM-DD HH", "VB4", "YYYY-MMM-DD \"YYYY-MMM-DD\"", "YYYY-MMM-DD HH \"YYYY-MMM-DD HH\""},
      {"D", "DD-MM-YYYY", "VB432", "    t_mask = YYYY-MMM-DD \"YYYY-MMM-DD\"", "    t_mask = YYYY-MMM-DD \"YYYY-MMM-DD\""},
  };
  Column("orders", "due", {{DATA_TYPE, "D"}});
  const int f = Field("orders", "due", "I", "TBOX", "5", "0", "0", "1");
  d.ScreenFieldIndex[f].control_name = "bas__due";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.version + " " + c.piece);
    d.settings.TemplateVersion = c.version;
    d.ScreenFieldIndex[f].data_type = c.type;
    d.ScreenFieldIndex[f].format = c.format;
    pieces.BFRMDateCheckText = pieces.BFRMNumCheckText = c.piece;
    EXPECT_EQ(EditMTABCheckDatatype(S(), f), c.text);
  }
}

TEST_F(FieldRules, TheValidationRegionTemplateGetsItsInnerBlocks) {
  Column("orders", "qty", {{DATA_TYPE, "N"}, {VALIDATION, ">0"}, {ERROR_MESSAGE, "Too few"}});
  const int f = Field("orders", "qty", "I", "TBOX", "5", "0", "0", "1");
  d.ScreenFieldIndex[f].control_name = "bas__qty";
  d.ScreenFieldIndex[f].check_kind = "IF";
  pieces.BFRMValidCheckText =
      "'(* _Zpost_Z_FNAME_FORM_Z_VALID.._ *)\r\n    old\r\n'(* _..Zpost_Z_FNAME_FORM_Z_VALID_ *)\r\n"
      "'(* _Zpost_Z_FNAME_FORM_Z_MESSAGE.._ *)\r\n'(* _..Zpost_Z_FNAME_FORM_Z_MESSAGE_ *)\r\n"
      "    iOk = False\r\n    End If\r\n";
  EXPECT_EQ(EditMTABValidation(S(), f),
            "'(* _Zpost_bas__qty_VALID.._ *)\r\n"
            "             If (Val(t_curr_form!bas__qty) <= 0) Then\r\n"
            "'(* _..Zpost_bas__qty_VALID_ *)\r\n'(* _Zpost_bas__qty_MESSAGE.._ *)\r\n"
            "                   MsgBox \"Too few\", MB_ICONEXCLAMATION, \"Form: \" + t_curr_form.Caption\r\n"
            "'(* _..Zpost_bas__qty_MESSAGE_ *)\r\n    iOk = False\r\n    End If\r\n");
}

// The protected-when piece with its names put in and the field's enabled
// condition in its PROT_WHEN region; without the flag or the piece nothing,
// and a piece without the end line gets the condition in front of it.
TEST_F(FieldRules, TheProtectedWhenRegionTemplateHoldsTheEnabledCondition) {
  Column("item", "code", {{DATA_TYPE, "A"}});
  const int f = Rule("status", "A", "@ITEM.CODE='S'", ACCESS_TEST);
  d.ScreenFieldIndex[f].protected_flag = "Y";
  const std::string condition =
      "             If (Trim$(ordc_GetVal(\"DATA\", \"item\", \"code\", t_curr_indx)) <> Trim$(\"S\")) Then";
  pieces.BFRMProtectedWhenText =
      "    ' Z_MTAB_A80_Z Z_TNAME_Z.Z_CNAME_Z\r\n'(* _Zpost_Z_FNAME_FORM_Z_PROT_WHEN.._ *)\r\n    old line\r\n"
      "'(* _..Zpost_Z_FNAME_FORM_Z_PROT_WHEN_ *)\r\n       z_fname_form_z.Enabled = False\r\n    End If";
  EXPECT_EQ(EditMTABProtectedWhen(S(), f),
            "    ' ord orders.status\r\n'(* _Zpost_status_PROT_WHEN.._ *)\r\n" + condition +
                "\r\n'(* _..Zpost_status_PROT_WHEN_ *)\r\n       status.Enabled = False\r\n    End If");
  EXPECT_NE(trace.find("\r\nEditMTABProtectedWhen, Index ' 1'\r\nEditMTABPostFldProtWhen, Index ' 1'"), std::string::npos)
      << trace;
  pieces.BFRMProtectedWhenText = "'(* _Zpost_Z_FNAME_FORM_Z_PROT_WHEN.._ *)\r\n    old line";
  EXPECT_EQ(EditMTABProtectedWhen(S(), f), condition + "\r\n'(* _Zpost_status_PROT_WHEN.._ *)\r\n    old line");
  d.ScreenFieldIndex[f].protected_flag = "N";
  EXPECT_EQ(EditMTABProtectedWhen(S(), f), "");
  d.ScreenFieldIndex[f].protected_flag = "Y";
  pieces.BFRMProtectedWhenText.clear();
  EXPECT_EQ(EditMTABProtectedWhen(S(), f), "");
}

// Which piece a region template takes by module kind, version and check,
// and what it replaces: under VB432 a select-table form has no existence or
// rule piece, the data type check names only the control, the validation
// text keeps its inner regions and gets the list control's name.
TEST_F(FieldRules, RegionTemplatesByModuleKindAndVersion) {
  struct Case {
    const char *job, *version, *check, *type;
    std::string (*region)(const FormScope&, int);
    const char* text;
  };
  const Case cases[] = {
      // A piece without the markers of its inner regions gets their blocks
      // in front of it.
      {"S_TAB", "VB4", "CHK", "A", &EditMTABValidation,
       "                Call ordc_GetRecord(\"READ_RELATED\", t_curr_indx, \"\", 0)\r\n"
       "                   MsgBox \"\", MB_ICONEXCLAMATION, \"Form: \" + t_curr_form.Caption\r\n"
       "s-io ord orders qty f_qty"},
      {"S_TAB", "VB432", "CHK", "A", &EditMTABValidation, ""},
      {"S_TAB", "VB432", "IF", "A", &EditMTABValidation, ""},
      {"S_TAB", "VB432", "LOV", "A", &EditMTABValidation, "s-lov ord orders qty f_qty f_qty"},
      {"M_TAB", "VB432", "LOV", "A", &EditMTABValidation, "m-lov ord orders qty f_qty f_qty"},
      {"M_TAB", "VB432", "IF", "A", &EditMTABValidation, "m-if ord orders qty f_qty f_qty"},
      {"M_TAB", "VB4", "NONE", "A", &EditMTABValidation, ""},
      {"M_TAB", "VB432", "NONE", "N", &EditMTABCheckDatatype, "m-num Z_MTAB_A80_Z Z_TNAME_Z Z_CNAME_Z f_qty"},
      {"S_TAB", "VB4", "NONE", "D", &EditMTABCheckDatatype, "s-date ord orders qty f_qty"},
      {"S_TAB", "VB4", "NONE", "A", &EditMTABCheckDatatype, ""},
  };
  Column("orders", "qty", {{DATA_TYPE, "N"}});
  const int f = Field("orders", "qty", "I", "TBOX", "5", "0", "0", "1");
  reader::ScreenField& field = d.ScreenFieldIndex[f];
  field.control_name = "f_qty";
  const char* names = " Z_STAB_A80_Z Z_TNAME_Z Z_CNAME_Z Z_FNAME_FORM_Z";
  const char* master = " Z_MTAB_A80_Z Z_TNAME_Z Z_CNAME_Z Z_FNAME_FORM_Z";
  pieces.SBFRMIoCheckText = std::string("s-io") + names;
  pieces.SBFRMValidCheckText = std::string("s-if") + names;
  pieces.SBFRMLovCheckText = std::string("s-lov") + names + " Z_FNAME_LOV_FORM_Z";
  pieces.SBFRMDateCheckText = std::string("s-date") + names;
  pieces.BFRMLovCheckText = std::string("m-lov") + master + " Z_FNAME_LOV_FORM_Z";
  pieces.BFRMValidCheckText = std::string("m-if") + master + " Z_FNAME_LOV_FORM_Z";
  pieces.BFRMNumCheckText = std::string("m-num") + master;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.job) + " " + c.version + " " + c.check + " " + c.type);
    d.job.JobKind = c.job;
    d.job.gVsModalFlag = "N";
    d.settings.TemplateVersion = c.version;
    field.check_kind = c.check;
    field.data_type = c.type;
    EXPECT_EQ(c.region(S(), f), c.text);
  }
}

// A validation piece without the end line of its MESSAGE region: the
// message follows the existence check, both in front of the check's end
// line.
TEST_F(FieldRules, AValidationPieceWithoutAnEndLineKeepsBothBlocks) {
  Column("orders", "item", {{DATA_TYPE, "A"}, {TARGET_TABLE, "ITEM"}, {ERROR_MESSAGE, "No item"}});
  const int f = Field("orders", "item", "I", "TBOX", "5", "0", "0", "1");
  d.ScreenFieldIndex[f].control_name = "bas__item";
  d.ScreenFieldIndex[f].check_kind = "CHK";
  d.ScreenFieldIndex[f].ext_form = "0";
  pieces.BFRMIoCheckText =
      "'(* _Zpost_Z_FNAME_FORM_Z_CHK_EXIST.._ *)\r\n'(* _..Zpost_Z_FNAME_FORM_Z_CHK_EXIST_ *)\r\n"
      "'(* _Zpost_Z_FNAME_FORM_Z_MESSAGE.._ *)\r\n    End If";
  EXPECT_EQ(EditMTABValidation(S(), f),
            "'(* _Zpost_bas__item_CHK_EXIST.._ *)\r\n"
            "                Call ordc_GetRecord(\"READ_RELATED\", t_curr_indx, \"item\", 0)\r\n"
            "                   MsgBox \"No item\", MB_ICONEXCLAMATION, \"Form: \" + t_curr_form.Caption\r\n"
            "'(* _..Zpost_bas__item_CHK_EXIST_ *)\r\n'(* _Zpost_bas__item_MESSAGE.._ *)\r\n    End If");
}

}  // namespace
}  // namespace generator::forms
