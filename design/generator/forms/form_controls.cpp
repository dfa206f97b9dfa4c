#include "design/generator/forms/form_controls.h"

#include <cstring>

#include "design/common/text_services.h"
#include "design/generator/forms/property_editors.h"

namespace generator::forms {

using namespace reader;

namespace {

const char kWriteError[] = "Error during write to file ";

std::string LeadingBlanks(const std::string& line) { return line.substr(0, line.find_first_not_of(' ')); }

bool StartsWithWord(const std::string& line, const char* word) {
  const std::size_t first = line.find_first_not_of(' ');
  return first != std::string::npos && line.compare(first, std::strlen(word), word) == 0;
}

// The template blocks and placeholders of one control kind.
struct ControlTemplate {
  const LineList* control = nullptr;
  const char* placeholder = "";
  const LineList* label = nullptr;
  const char* label_placeholder = "";
  bool add_max_length = false;
};

ControlTemplate TemplateOf(const FormScope& s, const ScreenField& f) {
  const TemplateSections& p = s.pieces;
  const bool key = f.field_type == "K";
  ControlTemplate t;
  if (s.SelectModule()) {
    // The selection fields, from the select form's own samples.
    const LineList* label = &p.SBFRMFieldLabelBlock;
    if (f.control_type == "TBOX")
      t = {&p.SBFRMFieldTextBlock, "Z_FNAME_FORM_Z", label, "Z_FNAME_FORM_Z", true};
    else if (f.control_type == "COMB")
      t = {&p.SBFRMLovBlock, "Z_FNAME_LOV_FORM_Z", label, "Z_FNAME_FORM_Z", false};
    else if (f.control_type == "MASK")
      t = {&p.SBFRMDateBlock, "Z_FNAME_DATE_FORM_Z", label, "Z_FNAME_FORM_Z", true};
    else if (f.control_type == "CBOX")
      t = {&p.SBFRMCheckBlock, "Z_FNAME_CHECK_FORM_Z", nullptr, "", false};
    else if (f.control_type == "OPTB")
      t = {&p.SBFRMOptionFrameHead, "Z_FNAME_OPT_FORM_Z", nullptr, "", false};
    return t;
  }
  const LineList* label = key ? &p.BFRMKeyLabelBlock : &p.BFRMFieldLabelBlock;
  const char* label_word = key ? "Z_KNAME_FORM_Z" : "Z_FNAME_FORM_Z";
  if (f.control_type == "TBOX") {
    t = {key ? &p.BFRMKeyTextBlock : &p.BFRMFieldTextBlock, key ? "Z_KNAME_FORM_Z" : "Z_FNAME_FORM_Z", label,
         label_word, true};
  } else if (f.control_type == "COMB") {
    t = {&p.BFRMLovBlock, "Z_FNAME_LOV_FORM_Z", label, label_word, false};
  } else if (f.control_type == "MASK") {
    t = {&p.BFRMDateBlock, "Z_FNAME_DATE_FORM_Z", label, label_word, true};
  } else if (f.control_type == "CBOX") {
    t = {&p.BFRMCheckBlock, "Z_FNAME_CHECK_FORM_Z", nullptr, "", false};
  } else if (f.control_type == "OPTB") {
    t = {&p.BFRMOptionFrameHead, "Z_FNAME_OPT_FORM_Z", nullptr, "", false};
  }
  return t;
}

// The lines of one control as they are copied: the field part, the
// indentation of the control's Begin line and what the block already held.
class ControlWriter {
 public:
  ControlWriter(const FormScope& s, int field, const ControlTemplate& t)
      : s_(s), field_(field), f_(s.Field(field)), t_(t) {}

  std::string Control() {
    std::string text;
    for (const std::string& line : *t_.control) text += Edit(line) + "\r\n";
    if (f_.control_type == "OPTB") text += Buttons();
    return text;
  }

  std::string Label() const {
    std::string text;
    if (t_.label == nullptr) return text;
    for (std::string l : *t_.label) {
      l = Replace(l, t_.label_placeholder, f_.control_name);
      if (IsPropertyLine(l, "Caption")) l = EditFldLabel(s_, l, field_);
      if (IsPropertyLine(l, "Left")) l = EditFldLeft(s_, "LBL", "", l, field_);
      if (IsPropertyLine(l, "Top")) l = EditFldTop(s_, "LBL", "", l, field_);
      if (IsPropertyLine(l, "Width")) l = EditFldWidth(s_, "LBL", "", l, field_);
      if (IsPropertyLine(l, "TabIndex")) l = EditFldTabIndex(s_, "LBL", l, field_);
      text += l + "\r\n";
    }
    return text;
  }

 private:
  std::string Edit(std::string l) {
    const std::string& word = t_.placeholder;
    if ((part_.empty() || part_ == "PAN") && StartsWithWord(l, "Begin")) {
      const std::size_t at = design::FindNoCase(l, word);
      if (at != std::string::npos) {
        if (at >= 4 && design::FindNoCase(l.substr(at - 4, 4), "Pan_") == 0) {
          part_ = "PAN";
        } else {
          part_ = part_ == "PAN" ? "PANFLD" : "FLD";
          indent_ = LeadingBlanks(l);
        }
      }
    }
    l = Replace(l, word, f_.control_name);
    const std::string& kind = f_.control_type;
    if (IsPropertyLine(l, "Enabled")) {
      l = EditFldEnabled(s_, "OLD", l, field_);
      has_enabled_ = true;
    }
    if ((kind == "TBOX" || kind == "MASK") && IsPropertyLine(l, "MaxLength")) {
      l = EditFldMaxLength(s_, "OLD", l, field_);
      has_max_length_ = true;
    }
    if (kind == "MASK" && IsPropertyLine(l, "Format")) l = EditFldFormat(s_, l, field_);
    if (kind == "MASK" && IsPropertyLine(l, "Mask")) l = EditFldMask(s_, l, field_);
    if ((kind == "CBOX" || kind == "OPTB") && IsPropertyLine(l, "Caption")) l = EditFldLabel(s_, l, field_);
    if (part_ != "PANFLD" && IsPropertyLine(l, "Left")) l = EditFldLeft(s_, "FLD", part_, l, field_);
    if (part_ != "PANFLD" && IsPropertyLine(l, "Top")) l = EditFldTop(s_, "FLD", part_, l, field_);
    if (IsPropertyLine(l, "Width")) l = EditFldWidth(s_, "FLD", part_, l, field_);
    if (IsPropertyLine(l, "_extentx")) l = EditFldExtentx(s_, part_, l, field_);
    if (IsPropertyLine(l, "TabIndex")) l = EditFldTabIndex(s_, "FLD", l, field_);
    // The control's own closing line gets the lines that its block lacks.
    if (!closed_ && !part_.empty() && StartsWithWord(l, "End") && LeadingBlanks(l) == indent_) {
      closed_ = true;
      std::string missing;
      const std::string inner = indent_ + "   ";
      if (t_.add_max_length && !has_max_length_) missing += EditFldMaxLength(s_, "NEW", inner, field_) + "\r\n";
      if (!has_enabled_) missing += EditFldEnabled(s_, "NEW", inner, field_) + "\r\n";
      l = missing + l;
    }
    return l;
  }

  // The option buttons of the group, one per value of the column's list,
  // and the frame's closing line.
  std::string Buttons() {
    std::string text;
    if (!has_enabled_) text += EditFldEnabled(s_, "NEW", indent_ + "   ", field_) + "\r\n";
    const std::string list = Lower(TrimText(s_.Col(f_.coldef_link, coldef::LOV_TABLE_NAME)));
    int k = 0;
    for (int row = 1; row <= s_.d.LovIndex.Count(); ++row) {
      if (Lower(TrimText(s_.d.LovIndex[row][lov::LOV_TABLE_NAME])) != list) continue;
      for (std::string l : s_.SelectModule() ? s_.pieces.SBFRMOptionButtonBlock : s_.pieces.BFRMOptionButtonBlock) {
        l = Replace(l, t_.placeholder, f_.control_name);
        if (IsPropertyLine(l, "Caption")) l = EditOptCaption(s_, l, row);
        if (IsPropertyLine(l, "Index")) l = EditOptIndex(s_, l, k);
        if (IsPropertyLine(l, "Width")) l = EditFldWidth(s_, "FLD", part_, l, field_);
        if (IsPropertyLine(l, "Tag")) l = EditOptTag(s_, l, row);
        if (IsPropertyLine(l, "TabIndex")) l = EditFldTabIndex(s_, "FLD", l, field_);
        text += l + "\r\n";
      }
      ++k;
    }
    const std::string& end = s_.SelectModule() ? s_.pieces.SBFRMOptionFrameEnd : s_.pieces.BFRMOptionFrameEnd;
    return text + Replace(end, t_.placeholder, f_.control_name) + "\r\n";
  }

  const FormScope& s_;
  int field_;
  const ScreenField& f_;
  ControlTemplate t_;
  std::string part_, indent_;
  bool has_enabled_ = false, has_max_length_ = false, closed_ = false;
};

bool WriteField(const FormScope& s, int field, OutputFile& out, const std::string& path, std::string& error) {
  const ScreenField& f = s.Field(field);
  const ControlTemplate t = TemplateOf(s, f);
  if (t.control == nullptr || t.control->empty()) return true;
  ControlWriter w(s, field, t);
  if (!out.Write(w.Control())) {
    error = kWriteError + path;
    return false;
  }
  const std::string label = w.Label();
  if (!label.empty() && !out.Write(label)) {
    error = kWriteError + path;
    return false;
  }
  return true;
}

}  // namespace

bool IsPropertyLine(const std::string& line, const std::string& word) {
  const std::size_t at = design::FindNoCase(line, word);
  return at != std::string::npos && line.find_first_not_of(' ') == at;
}

const std::string& EnsureControlName(const FormScope& s, int field) {
  ScreenField& f = s.Field(field);
  if (!f.control_name.empty()) return f.control_name;
  std::string prefix = "????_";
  if (f.table == s.BaseTable())
    prefix = "bas__";
  else if (f.table == "tsel" || f.table == "tse2")
    prefix = f.table + "_";
  else if (f.table.size() > 4 && Upper(f.table.substr(0, 5)) == "TLOC_")
    prefix = "tloc_";
  else if (int r = s.d.GetRelTabIndx(f.table); r > 0)
    prefix = s.d.RelTabIndex[r].slot + "_";
  f.control_name = prefix + f.column;
  return f.control_name;
}

void ForEachFieldToInsert(const FormScope& s, const std::string& trace, const std::function<bool(int field)>& each) {
  s.Trace(trace);
  for (int field = 1; field <= s.d.ScreenFieldIndex.Count(); ++field) {
    if (s.d.ScreenFieldIndex[field].changed != "Y") continue;
    s.Restart(trace);
    s.Pump();
    EnsureControlName(s, field);
    if (!each(field)) return;
  }
}

void EditMTABFRMInsertKfld(const FormScope& s, OutputFile& out, const std::string& path, std::string& error) {
  ForEachFieldToInsert(s, "EditMTABFRMInsertKfld, File '" + path + "'", [&](int field) {
    const ScreenField& f = s.d.ScreenFieldIndex[field];
    return f.visible == "N" || f.field_type != "K" || WriteField(s, field, out, path, error);
  });
}

void EditMTABFRMInsertAfld(const FormScope& s, int form, OutputFile& out, const std::string& path,
                           std::string& error) {
  const std::string panel = std::to_string(form);
  ForEachFieldToInsert(s, "EditMTABFRMInsertAfld, Form '" + Str(form) + "', File '" + path + "'", [&](int field) {
    const ScreenField& f = s.d.ScreenFieldIndex[field];
    if (f.visible == "N" || f.field_type == "K" || TrimText(f.ext_form) != panel) return true;
    return WriteField(s, field, out, path, error);
  });
}

}  // namespace generator::forms
