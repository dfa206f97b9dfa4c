#include "design/generator/forms/field_blocks.h"

#include <vector>

#include "design/generator/engine/text_utils.h"

namespace generator::forms {

using namespace reader;

namespace {

void TraceField(const FormScope& s, const char* name, int field) {
  s.Trace(std::string(name) + ", Index '" + Str(field) + "'");
}

std::string Join(const std::vector<std::string>& lines) { return emit::JoinLines(lines); }

// Under every version but VB432 a field of panel 1 to 8 stands on an
// extended form.
bool ExtendedFormField(const FormScope& s, const ScreenField& f) {
  return !s.Vb432() && TrimText(f.ext_form) != "0" && !TrimText(f.ext_form).empty();
}

std::string Names(const FormScope& s, const ScreenField& f, std::string text) {
  text = Replace(text, s.ShortWord(), s.Short());
  text = Replace(text, "Z_TNAME_Z", f.table);
  return Replace(text, "Z_CNAME_Z", f.column);
}

// Every occurrence of `word` in `text`, in any case, replaced by `value`: as
// it is in the code and comments, with its quotes doubled inside a string
// literal, so that a literal that held the word holds the value. The text is
// cut at its double quotes and line ends into runs of code and runs of
// literal, and each run replaced on its own; `word` holds neither.
std::string ReplaceInCode(std::string_view text, std::string_view word, const std::string& value) {
  const std::string quoted = Quote(value);
  const std::string in_literal = quoted.substr(1, quoted.size() - 2);
  std::string out;
  std::size_t start = 0;
  bool literal = false;
  bool comment = false;
  auto run = [&](std::size_t end) {
    out += Replace(text.substr(start, end - start), word, literal ? in_literal : value);
    start = end;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      run(i);
      literal = comment = false;
    } else if (c == '"' && !comment) {
      run(i);
      literal = !literal;
    } else if (c == '\'' && !literal) {
      comment = true;
    }
  }
  run(text.size());
  return out;
}

std::string Marker(const std::string& name) { return "(* _Z" + name + ".._ *)"; }
std::string EndMarker(const std::string& name) { return "(* _..Z" + name + "_ *)"; }

// The region of a block emptied and the block's text put in front of its
// end marker line.
std::string FillRegions(std::string text, const ScreenField& f, const std::vector<std::pair<std::string, std::string>>& blocks) {
  std::vector<std::pair<std::string, std::string>> ends;
  for (const auto& [kind, block] : blocks) {
    const std::string name = "post_" + f.control_name + "_" + kind;
    DeleteTextBetween(text, text, Marker(name), EndMarker(name));
    ends.push_back({EndMarker(name), block});
  }
  return FillBlocks(text, ends);
}

}  // namespace

std::string EditMTABChgFldUpcase(const FormScope& s, int field) {
  TraceField(s, "EditMTABChgFldUpcase", field);
  const ScreenField& f = s.Field(field);
  if (TrimText(s.Col(f.coldef_link, coldef::UPCASE)) != "Y") return "";
  const std::string& c = f.control_name;
  return Join({"    CurrStart = " + c + ".SelStart", "    " + c + ".Text = UCase$(" + c + ".Text)",
               "    " + c + ".SelStart = CurrStart"});
}

std::string EditMTABPreFldSelected(const FormScope& s, int field) {
  TraceField(s, "EditMTABPreFldSelected", field);
  const ScreenField& f = s.Field(field);
  if (f.control_type == "CBOX") return "";
  return Join({"    " + f.control_name + ".SelStart = 0", "    " + f.control_name + ".SelLength = Len(" + f.control_name + ")"});
}

std::string EditMTABPreFldValid(const FormScope& s, int field) {
  TraceField(s, "EditMTABPreFldValid", field);
  const ScreenField& f = s.Field(field);
  const bool off = f.control_type == "CBOX" || (f.check_kind == "NONE" && f.data_type != "D");
  std::vector<std::string> lines{"    glob_validate = \"" + std::string(off ? "N" : "Y") + "\""};
  if (s.d.job.JobKind == "M_TAB") {
    const std::string record = ExtendedFormField(s, f) ? "t_calling_indx" : "t_curr_indx";
    const std::string target = f.check_kind == "CHK" ? Lower(TrimText(s.Col(f.coldef_link, coldef::TARGET_TABLE))) : "";
    lines.push_back("    " + s.Short() + "b_comm(" + record + ").iochk_table = " + Quote(target));
  }
  return Join(lines);
}

std::string EditMTABPreFldHelp(const FormScope& s, int field) {
  TraceField(s, "EditMTABPreFldHelp", field);
  const ScreenField& f = s.Field(field);
  std::vector<std::string> lines;
  for (int k = 1; k <= 7; ++k)
    lines.push_back("    glob_help_text_" + std::to_string(k) + " = " +
                    Quote(s.Col(f.coldef_link, coldef::HANDBOOK_TEXT_1 + k - 1)));
  lines.push_back("    glob_help_title = " + Quote(s.Col(f.coldef_link, coldef::COMMENT_TEXT)));
  return Join(lines);
}

std::string EditMTABPreFldFunc(const FormScope& s, int field) {
  TraceField(s, "EditMTABPreFldFunc", field);
  std::vector<std::string> lines;
  for (int k = 1; k <= 8; ++k)
    lines.push_back("    glob_func_" + std::to_string(k) + "_act = " + Quote(s.Row(field, fldpan::PROG_FUNC_1 + k - 1)));
  return Join(lines);
}

std::string EditMTABPostFldFormat(const FormScope& s, int field) {
  TraceField(s, "EditMTABPostFldFormat", field);
  const ScreenField& f = s.Field(field);
  if (f.data_type == "D") {
    if (s.Vb432())
      return Join({"' Convert date to match control panel format",
                   "               Call WOLK_ConvertDate(pVsSavedDate, .Format, pVsSavedData, gVsCPShortDate, pVsDateOk)"});
    return "          Call WOLK_ConvertDate(t_tmp_date, " + Quote(f.format) + ", t_tmp_data, glob_cp_date, t_date_ok)";
  }
  if (f.data_type == "N") {
    if (s.Vb432())
      return "                  Call WOLK_ConvertNum(gVsDecimalSep, \"POSTFIELD\", pVsSavedNum, pVsSavedData, pVsUseFormat)";
    return "             Call WOLK_ConvertNum(\"POSTFIELD\", t_tmp_num, t_tmp_data, " + Quote(f.format) + ")";
  }
  return "";
}

std::string EditMTABPostFldChkSyntax(const FormScope& s, int field) {
  TraceField(s, "EditMTABPostFldChkSyntax", field);
  const ScreenField& f = s.Field(field);
  if (f.data_type == "D")
    return s.Vb432() ? "               If Not (IsDate(pVsSavedData)) Or IsEmpty(pVsSavedData) Then pVbCheckOk = False"
                     : "          If Not (IsDate(test_datatype)) Or IsEmpty(test_datatype) Then";
  if (f.data_type == "N")
    return s.Vb432() ? "               If Not (IsNumeric(pVsSavedNum)) Or IsEmpty(pVsSavedNum) Then pVbCheckOk = False"
                     : "          If Not (IsNumeric(test_datatype)) Or IsEmpty(test_datatype) Then";
  return "";
}

std::string EditMTABPostFldChkExist(const FormScope& s, int field) {
  TraceField(s, "EditMTABPostFldChkExist", field);
  const ScreenField& f = s.Field(field);
  const std::string target = Lower(TrimText(s.Col(f.coldef_link, coldef::TARGET_TABLE)));
  const std::string panel = s.Vb432() ? "0" : TrimText(f.ext_form);
  return "                Call " + s.Short() + "c_GetRecord(\"READ_RELATED\", t_curr_indx, " + Quote(target) + ", " +
         panel + ")";
}

std::string EditMTABPostFldMessage(const FormScope& s, int field) {
  TraceField(s, "EditMTABPostFldMessage", field);
  const ScreenField& f = s.Field(field);
  return "                   MsgBox " + Quote(s.Col(f.coldef_link, coldef::ERROR_MESSAGE)) +
         ", MB_ICONEXCLAMATION, \"Form: \" + t_curr_form.Caption";
}

std::string EditMTABFieldCalc(const FormScope& s, int field) {
  TraceField(s, "EditMTABFieldCalc", field);
  const ScreenField& f = s.Field(field);
  if (TrimText(s.Row(field, fldpan::REFRESH_CODE)) != "Y") return "";
  if (ExtendedFormField(s, f))
    return "             Call " + s.Short() + "c_CalculateE" + TrimText(f.ext_form) + "(t_curr_indx, t_calling_indx)";
  return "             Call " + s.Short() + "c_Calculate(t_curr_indx)";
}

std::string EditMTABCheckDatatype(const FormScope& s, int field) {
  TraceField(s, "EditMTABCheckDatatype", field);
  const ScreenField& f = s.Field(field);
  if (f.control_type == "CBOX") return "";
  const TemplateSections& p = s.pieces;
  const bool sel = s.SelectModule();
  std::string piece;
  if (f.data_type == "D")
    piece = sel ? p.SBFRMDateCheckText : p.BFRMDateCheckText;
  else if (f.data_type == "N")
    piece = sel ? p.SBFRMNumCheckText : p.BFRMNumCheckText;
  if (piece.empty()) return "";
  if (!s.Vb432()) piece = Names(s, f, piece);
  piece = Replace(piece, "Z_FNAME_FORM_Z", f.control_name);
  if (!s.Vb432()) piece = ReplaceInCode(piece, f.data_type == "D" ? "YYYY-MMM-DD" : "#######0.00", f.format);
  return piece;
}

std::string EditMTABProtectedWhen(const FormScope& s, int field) {
  TraceField(s, "EditMTABProtectedWhen", field);
  const ScreenField& f = s.Field(field);
  if (f.protected_flag != "Y" || s.pieces.BFRMProtectedWhenText.empty()) return "";
  std::string piece = Replace(s.pieces.BFRMProtectedWhenText, "Z_MTAB_A80_Z", s.Short());
  piece = Replace(piece, "Z_TNAME_Z", f.table);
  piece = Replace(piece, "Z_CNAME_Z", f.column);
  piece = Replace(piece, "Z_FNAME_FORM_Z", f.control_name);
  return FillRegions(piece, f, {{"PROT_WHEN", EditMTABPostFldProtWhen(s, field)}});
}

std::string EditMTABValidation(const FormScope& s, int field) {
  TraceField(s, "EditMTABValidation", field);
  const ScreenField& f = s.Field(field);
  if (f.control_type == "CBOX") return "";
  const TemplateSections& p = s.pieces;
  const bool sel = s.SelectModule();
  std::string piece;
  if (f.check_kind == "CHK" && !(sel && s.Vb432()))
    piece = sel ? p.SBFRMIoCheckText : p.BFRMIoCheckText;
  else if (f.check_kind == "LOV")
    piece = sel ? p.SBFRMLovCheckText : p.BFRMLovCheckText;
  else if (f.check_kind == "IF" && !(sel && s.Vb432()))
    piece = sel ? p.SBFRMValidCheckText : p.BFRMValidCheckText;
  if (piece.empty()) return "";
  piece = Replace(Names(s, f, piece), "Z_FNAME_FORM_Z", f.control_name);
  if (s.Vb432()) return Replace(piece, "Z_FNAME_LOV_FORM_Z", f.control_name);
  if (f.check_kind == "CHK")
    return FillRegions(piece, f, {{"CHK_EXIST", EditMTABPostFldChkExist(s, field)}, {"MESSAGE", EditMTABPostFldMessage(s, field)}});
  if (f.check_kind == "LOV") return FillRegions(piece, f, {{"MESSAGE", EditMTABPostFldMessage(s, field)}});
  return FillRegions(piece, f, {{"VALID", EditMTABPostFldValid(s, field)}, {"MESSAGE", EditMTABPostFldMessage(s, field)}});
}

}  // namespace generator::forms
