#include "design/generator/forms/property_editors.h"

#include "design/generator/driver/code_text.h"
#include <algorithm>
#include <cmath>

#include "platform/base/utf8.h"

namespace generator::forms {

using namespace reader;

namespace {

// The line up to and including its first "=", a blank and the value; the
// line unchanged when it has no "=".
std::string WithValue(const std::string& line, const std::string& value) {
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos) return line;
  return line.substr(0, eq + 1) + " " + value;
}

void TraceIndex(const FormScope& s, const char* name, long long index, const std::string& line) {
  s.Trace(std::string(name) + ", Index '" + Str(index) + "', Content '" + line + "'");
}

void TraceMode(const FormScope& s, const char* name, const std::string& mode, int field, const std::string& line) {
  s.Trace(std::string(name) + ", Mode '" + mode + "', Index '" + Str(field) + "', Content '" + line + "'");
}

void TracePosition(const FormScope& s, const char* name, const std::string& mode, const std::string& part, int field,
                   const std::string& line) {
  s.Trace(std::string(name) + ", Mode '" + mode + "', Fieldpart '" + part + "', Index '" + Str(field) +
          "', Content '" + line + "'");
}

std::string EnabledValue(const ScreenField& f) { return f.editable == "Y" ? "-1   'True" : "0   'False"; }

std::string MaxLengthValue(const ScreenField& f) {
  if (!TrimText(f.input_mask).empty()) return std::to_string(platform::Utf8Length(f.input_mask));
  return f.input_length;
}

// The length in characters of the label text of the field's column, as its
// caption shows it: the blanks it begins with count, those after it do not.
int LabelLength(const FormScope& s, const ScreenField& f) {
  std::string label = s.Col(f.coldef_link, coldef::SCREEN_LABEL);
  label.erase(label.find_last_not_of(' ') + 1);
  return static_cast<int>(platform::Utf8Length(label));
}

bool Boxed(const std::string& kind) { return kind == "CBOX" || kind == "OPTB"; }

// A position above 99999 takes the alternating value of its switch.
long Alternate(long value, bool& flip, long alternate) {
  if (value <= 99999) return value;
  value = flip ? 0 : alternate;
  flip = !flip;
  return value;
}

}  // namespace

std::string EditFldEnabled(const FormScope& s, const std::string& mode, const std::string& line, int field) {
  TraceMode(s, "EditFldEnabled", mode, field, line);
  const ScreenField& f = s.Field(field);
  if (mode == "NEW") return line + "Enabled = " + EnabledValue(f);
  return WithValue(line, EnabledValue(f));
}

std::string EditFldMaxLength(const FormScope& s, const std::string& mode, const std::string& line, int field) {
  TraceMode(s, "EditFldMaxLength", mode, field, line);
  const ScreenField& f = s.Field(field);
  if (mode == "NEW") return line + "MaxLength = " + MaxLengthValue(f);
  return WithValue(line, MaxLengthValue(f));
}

std::string EditFldFormat(const FormScope& s, const std::string& line, int field) {
  TraceIndex(s, "EditFldFormat", field, line);
  const ScreenField& f = s.Field(field);
  return WithValue(line, BasicPropertyValue(!TrimText(f.named_format).empty() ? f.named_format : Lower(f.format)));
}

std::string EditFldMask(const FormScope& s, const std::string& line, int field) {
  TraceIndex(s, "EditFldMask", field, line);
  return WithValue(line, BasicPropertyValue(s.Field(field).input_mask));
}

std::string EditFldLabel(const FormScope& s, const std::string& line, int field) {
  TraceIndex(s, "EditFldLabel", field, line);
  const ScreenField& f = s.Field(field);
  std::string text = s.Col(f.coldef_link, coldef::SCREEN_LABEL);
  if (s.SelectModule())
    text = f.select_link >= 1 && f.select_link <= s.d.SelectIndex.Count()
               ? s.d.SelectIndex[f.select_link].v[selcrit::HEADING_TEXT]
               : std::string();
  return WithValue(line, BasicPropertyValue(text));
}

std::string EditFldLeft(const FormScope& s, const std::string& mode, const std::string& part, const std::string& line,
                        int field) {
  TracePosition(s, "EditFldLeft", mode, part, field, line);
  const ScreenField& f = s.Field(field);
  long left = Alternate(Int32(s.Row(field, fldpan::PC_COL_POS)), s.run.LeftAlternationSwitch, kAlternateLeft);
  if (mode == "FLD" && !Boxed(f.control_type)) {
    if (s.Vb432())
      left = left <= 500 ? 1290 : 5190;
    else
      left += static_cast<long>(LabelLength(s, f)) * kLabelCharWidth;
  }
  return WithValue(line, std::to_string(left));
}

std::string EditFldTop(const FormScope& s, const std::string& mode, const std::string& part, const std::string& line,
                       int field) {
  TracePosition(s, "EditFldTop", mode, part, field, line);
  const ScreenField& f = s.Field(field);
  long top = Alternate(Int32(s.Row(field, fldpan::PC_ROW_POS)), s.run.TopAlternationSwitch, kAlternateTop);
  if (mode == "FLD" && f.control_type != "CBOX") top -= f.control_type == "OPTB" ? kOptionFrameRaise : kFieldRaise;
  return WithValue(line, std::to_string(top));
}

std::string EditFldWidth(const FormScope& s, const std::string& mode, const std::string& part,
                         const std::string& line, int field) {
  TracePosition(s, "EditFldWidth", mode, part, field, line);
  const ScreenField& f = s.Field(field);
  const long label = static_cast<long>(LabelLength(s, f)) * kLabelCharWidth;
  long width = label;
  if (mode != "LBL") {
    width = static_cast<long>(Int16(f.input_length)) * kInputCharWidth;
    if (part == "PAN" || Boxed(f.control_type)) width += kMargin;
    if (Boxed(f.control_type)) width += label;
    if (f.control_type == "COMB") width += kComboButtonWidth;
    if (s.Vb432()) {
      width = std::clamp(width, 650L, 2500L);
      if (f.control_type == "COMB") width = std::max(width, 1350L);
    }
  }
  return WithValue(line, std::to_string(width));
}

std::string EditFldExtentx(const FormScope& s, const std::string& part, const std::string& line, int field) {
  s.Trace("EditFldExtentx, Fieldpart '" + part + "', Index '" + Str(field) + "', Content '" + line + "'");
  const ScreenField& f = s.Field(field);
  // In twips, computed in 32 bits: an input length of about 200 characters
  // passes 32767 twips, and a 16-bit sum would overflow there.
  long x = static_cast<long>(Int16(f.input_length)) * kInputCharWidth;
  if (part == "PAN" || f.control_type == "CBOX") x += kMargin;
  if (f.control_type == "CBOX") x += static_cast<long>(LabelLength(s, f)) * kLabelCharWidth;
  if (f.control_type == "COMB") x += kComboButtonWidth;
  // Halves go to the even neighbour.
  const long extent = static_cast<long>(std::nearbyint(kExtentFactor * static_cast<double>(x)));
  return WithValue(line, std::to_string(extent));
}

std::string EditFldTabIndex(const FormScope& s, const std::string& mode, const std::string& line, int field) {
  TraceMode(s, "EditFldTabIndex", mode, field, line);
  const ScreenField& f = s.Field(field);
  long index = static_cast<long>(emit::FieldInputOrder(s.Scope(), field)) + kTabOrderBase;
  if (f.field_type != "K" && (f.ext_form == "0" || s.Vb432())) index += BaseKeyCount(s);
  return WithValue(line, std::to_string(index));
}

int BaseKeyCount(const FormScope& s) {
  const int key = s.d.GetKeyTabIndx(s.BaseTable());
  if (key == 0) return 0;
  int count = 0;
  for (int j = 1; j <= 9; ++j)
    if (s.d.KeyTabIndex[key].coldef_links[static_cast<std::size_t>(j - 1)] > 0) count = j;
  return count;
}

std::string EditOptCaption(const FormScope& s, const std::string& line, int lov_row) {
  TraceIndex(s, "EditOptCaption", lov_row, line);
  const std::string text = lov_row >= 1 && lov_row <= s.d.LovIndex.Count() ? s.d.LovIndex[lov_row][lov::LOV_DESCR] : "";
  return WithValue(line, BasicPropertyValue(text));
}

std::string EditOptIndex(const FormScope& s, const std::string& line, int index) {
  TraceIndex(s, "EditOptIndex", index, line);
  return WithValue(line, Str(index));
}

std::string EditOptTag(const FormScope& s, const std::string& line, int lov_row) {
  TraceIndex(s, "EditOptTag", lov_row, line);
  const std::string text = lov_row >= 1 && lov_row <= s.d.LovIndex.Count() ? s.d.LovIndex[lov_row][lov::LOV_CODE] : "";
  return WithValue(line, BasicPropertyValue(text));
}

std::string EditFldGridCols(const FormScope& s, const std::string& line) {
  s.Trace("EditFldGridCols, Content '" + line + "'");
  if (s.d.GridColIndex.Empty()) return line;
  return WithValue(line, Str(s.d.GridColIndex.Count() + 1));
}

std::string EditControlCaption(const FormScope& s, int form, const std::string& item, const std::string& line) {
  s.Trace("EditControlCaption, Form '" + Str(form) + "', Item '" + item + "', Content '" + line + "'");
  const std::size_t quote = line.find('"');
  if (quote == std::string::npos) return line;
  std::string caption;
  if (item == "FORM") {
    if (form == 0)
      caption = s.d.ModuleDefIndex.Empty() ? "" : s.d.ModuleDefIndex[1][moddef::SCREEN_HEADING];
    else if (form >= 1 && form <= 8)
      caption = s.d.ExtFormCaptions[static_cast<std::size_t>(form - 1)].border_label;
  } else if (int n = emitters::FormDigit(item, "com_func_"); n > 0) {
    for (const CmdFuncRow& r : s.d.CmdFuncIndex)
      if (TrimText(r.v[cmdfunc::PROG_FUNC_NR]) == std::to_string(n)) caption = r.v[cmdfunc::FUNCTION_TEXT];
  } else if (int e = emitters::FormDigit(item, "com_ext_"); e > 0) {
    caption = s.d.ExtFormCaptions[static_cast<std::size_t>(e - 1)].description;
  }
  // The caption goes between the line's first double quote and a closing
  // one; a double quote inside it is doubled (line breaks and overlong
  // captions were refused with the design).
  return line.substr(0, quote) + BasicPropertyValue(caption);
}

}  // namespace generator::forms
