// The control and label objects and the event procedures of the layout,
// written per new or changed screen field from the templates of the layout
// template, with the field's position turned into points.
#include <string_view>

#include "design/common/text_services.h"
#include "design/generator/driver/code_text.h"
#include "design/generator/forms/form_scope.h"
#include "design/generator/web/web_layout.h"
#include "platform/base/utf8.h"

namespace generator::web {

using forms::Replace;
using forms::Str;
using reader::ScreenField;
namespace fldpan = reader::fldpan;
namespace coldef = reader::coldef;

namespace {

constexpr int kLayoutOrderBase = 100;

const std::string kNone;

const std::vector<std::string>& ObjectTemplate(const WebEmitScope& s, std::string_view id) {
  static const std::vector<std::string> none;
  for (std::size_t i = 0; i < kLayoutObjectIds.size(); ++i)
    if (id == kLayoutObjectIds[i]) return s.st.templates.objects[i];
  return none;
}

const std::string& ProcTemplate(const WebEmitScope& s, std::string_view name) {
  for (std::size_t i = 0; i < kLayoutProcNames.size(); ++i)
    if (name == kLayoutProcNames[i]) return s.st.templates.procs[i];
  return kNone;
}

ScreenField& Field(const WebEmitScope& s, int field) {
  if (field < 1 || field > s.d.ScreenFieldIndex.Count()) throw GenRuntimeError(9, "Subscript out of range");
  return s.d.ScreenFieldIndex[field];
}

const std::string& Row(const WebEmitScope& s, int field, int column) {
  const int row = Field(s, field).screen_row_link;
  if (row < 1 || row > s.d.FldPanIndex.Count()) return kNone;
  return s.d.FldPanIndex[row][static_cast<std::size_t>(column)];
}

const std::string& Col(const WebEmitScope& s, int field, int column) {
  const int link = Field(s, field).coldef_link;
  if (link < 1 || link > s.d.ColDefIndex.Count()) return kNone;
  return s.d.ColDefIndex[link][static_cast<std::size_t>(column)];
}

void Trace(const WebEmitScope& s, const std::string& line) { s.trace += "\r\n" + line; }

std::string Content(const std::string& mode, int field, const std::string& line) {
  return "Mode '" + mode + "', Index '" + Str(field) + "', Content '" + line + "'";
}

// The line with `value` between `key` and the first ";" after it; the line
// unchanged when it has no key.
std::string WithStyle(const std::string& line, const std::string& key, const std::string& value) {
  const std::size_t at = design::FindNoCase(line, key);
  if (at == std::string::npos) return line;
  const std::size_t semi = line.find(';', at + key.size());
  if (semi == std::string::npos) throw GenRuntimeError(5, "Invalid procedure call or argument");
  return line.substr(0, at) + key + value + line.substr(semi);
}

// The line up to its VALUE= with the value between double quotes and ">".
std::string WithParamValue(const std::string& line, const std::string& value) {
  const std::size_t at = design::FindNoCase(line, "VALUE=");
  if (at == std::string::npos) return line;
  return line.substr(0, at) + "VALUE=\"" + value + "\">";
}

bool Has(const std::string& line, std::string_view text) { return design::FindNoCase(line, text) != std::string::npos; }

// The LovIndex rows of the field's list, in index order.
int ListValueCount(const WebEmitScope& s, int field) {
  const std::string list = reader::Lower(Col(s, field, coldef::LOV_TABLE_NAME));
  int count = 0;
  for (const reader::LovRow& r : s.d.LovIndex)
    if (reader::Lower(r[reader::lov::LOV_TABLE_NAME]) == list) ++count;
  return count;
}

// The option count of the earlier run; 0 without an earlier field.
int OldOptionCount(const WebEmitScope& s, const ScreenField& f) {
  if (f.old_field_link < 1 || f.old_field_link > s.st.old.OldFieldTable.Count()) return 0;
  return std::max(0, reader::TextToInt(s.st.old.OldFieldTable[f.old_field_link].ListValueCount));
}

struct ObjectChoice {
  const char* control = nullptr;  // nullptr: no objects
  const char* label = nullptr;
  const char* placeholder = nullptr;
  const char* buttons = nullptr;  // option groups only
  const char* button_placeholder = nullptr;
};

ObjectChoice ChooseObjects(const ScreenField& f) {
  const std::string& t = f.field_type;
  const std::string& c = f.control_type;
  const std::string& dt = f.data_type;
  const bool key = t == "K", input = t == "I", entry = key || input;
  if (c == "TBOX") {
    if (key && dt == "A") return {"ZxKNAMExFORMxZ", "LblZxKNAMExFORMxZ", "ZxKNAMExFORMxZ"};
    if (entry && dt == "N") return {"ZxFNAMExFORMxNUMxZ", "LblZxFNAMExFORMxNUMxZ", "ZxFNAMExFORMxNUMxZ"};
    if (entry && dt == "D") return {"ZxFNAMExFORMxDATExZ", "LblZxFNAMExFORMxDATExZ", "ZxFNAMExFORMxDATExZ"};
    if (input && dt == "A") return {"ZxFNAMExFORMxZ", "LblZxFNAMExFORMxZ", "ZxFNAMExFORMxZ"};
    if (t == "V") return {"ZxFNAMExFORMxDISPxZ", "LblZxFNAMExFORMxDISPxZ", "ZxFNAMExFORMxDISPxZ"};
    return {};
  }
  if (c == "COMB") {
    if (entry) return {"ZxFNAMExLOVxFORMxZ", "LblZxFNAMExLOVxFORMxZ", "ZxFNAMExLOVxFORMxZ"};
    if (t == "V") return {"ZxFNAMExLOVDISPxFORMxZ", "LblZxFNAMExLOVDISPxFORMxZ", "ZxFNAMExLOVDISPxFORMxZ"};
    return {};
  }
  if (c == "CBOX") {
    if (entry) return {"ZxFNAMExCHECKxFORMxZ", nullptr, "ZxFNAMExCHECKxFORMxZ"};
    if (t == "V") return {"ZxFNAMExCHECKDISPxFORMxZ", nullptr, "ZxFNAMExCHECKDISPxFORMxZ"};
    return {};
  }
  if (c == "OPTB") {
    if (input)
      return {"ZxFNAMExOPTxFORMxZ", "Lbl2ZxFNAMExOPTxFORMxZ", "ZxFNAMExOPTxFORMxZ", "ZxFNAMExOPTxFORMxZ1",
              "ZxFNAMExOPTxFORMxZ"};
    if (t == "V")
      return {"ZxFNAMExOPTxFORMxZ", "Lbl2ZxFNAMExOPTxFORMxZ", "ZxFNAMExOPTxFORMxZ", "ZxFNAMExOPTDISPxFORMxZ1",
              "ZxFNAMExOPTDISPxFORMxZ"};
  }
  return {};
}

struct ProcChoice {
  const char* enter = nullptr;
  const char* before_update = nullptr;
  const char* after_update = nullptr;
  const char* placeholder = nullptr;
};

ProcChoice ChooseProcs(const ScreenField& f) {
  const std::string& c = f.control_type;
  const std::string& dt = f.data_type;
  if (f.field_type == "K") {
    const char* enter = "ZxKNAMExFORMxZ_Enter";
    const char* after = "ZxKNAMExFORMxZ_AfterUpdate";
    if (c == "TBOX" && dt == "A") return {enter, "ZxKNAMExFORMxZ_BeforeUpdate", after, "ZxKNAMExFORMxZ"};
    if (c == "TBOX" && dt == "N") return {enter, "ZxFNAMExFORMxNUMxZ_BeforeUpdate", after, "ZxFNAMExFORMxNUMxZ"};
    if (c == "TBOX" && dt == "D") return {enter, "ZxFNAMExFORMxDATExZ_BeforeUpdate", after, "ZxFNAMExFORMxDATExZ"};
    if (c == "COMB") return {enter, "ZxFNAMExLOVxFORMxZ_BeforeUpdate", after, "ZxFNAMExLOVxFORMxZ"};
    if (c == "CBOX") return {enter, nullptr, after, "ZxFNAMExCHECKxFORMxZ"};
    return {};
  }
  if (f.field_type != "I") return {};
  if (c == "TBOX" && dt == "A") return {"ZxFNAMExFORMxZ_Enter", "ZxFNAMExFORMxZ_BeforeUpdate", nullptr, "ZxFNAMExFORMxZ"};
  if (c == "TBOX" && dt == "N")
    return {"ZxFNAMExFORMxNUMxZ_Enter", "ZxFNAMExFORMxNUMxZ_BeforeUpdate", nullptr, "ZxFNAMExFORMxNUMxZ"};
  if (c == "TBOX" && dt == "D")
    return {"ZxFNAMExFORMxDATExZ_Enter", "ZxFNAMExFORMxDATExZ_BeforeUpdate", nullptr, "ZxFNAMExFORMxDATExZ"};
  if (c == "COMB")
    return {"ZxFNAMExLOVxFORMxZ_Enter", "ZxFNAMExLOVxFORMxZ_BeforeUpdate", nullptr, "ZxFNAMExLOVxFORMxZ"};
  if (c == "CBOX") return {"ZxFNAMExCHECKxFORMxZ_Enter", nullptr, nullptr, "ZxFNAMExCHECKxFORMxZ"};
  if (c == "OPTB") return {"ZxFNAMExOPTxFORMxZ1_Enter", nullptr, nullptr, "ZxFNAMExOPTxFORMxZ"};
  return {};
}

// The first button number that is written: all buttons without an earlier
// field, else those beyond the earlier option count.
int FirstButton(const WebEmitScope& s, const ScreenField& f) {
  return f.old_field_link == 0 ? 1 : OldOptionCount(s, f) + 1;
}

bool Print(OutputFile& out, const std::string& text, const std::string& path, std::string& message) {
  if (out.WriteLine(text)) return true;
  message = "Error during write to file " + path;
  return false;
}

void Join(std::string& text, const std::string& line) {
  if (!text.empty()) text += "\r\n";
  text += line;
}

}  // namespace

std::string EditFldTopWEB(const WebEmitScope& s, const std::string& mode, const std::string& line, int field,
                          int correction) {
  Trace(s, "EditFldTopWEB, " + Content(mode, field, line) + ", Corr '" + Str(correction) + "'");
  if (!Has(line, "TOP:")) return line;
  const long row = forms::Int32(Row(s, field, fldpan::PC_ROW_POS));
  long value = 0;
  if (row >= 100000) {
    value = s.st.TopAlternation ? 0 : 10;
    s.st.TopAlternation = !s.st.TopAlternation;
  } else if (mode == "KEY") {
    value = 7;
  } else if (mode == "KEYLBL") {
    value = 11;
  } else {
    static constexpr long kLimits[] = {350, 740, 1130, 1520, 1910};
    static constexpr long kField[] = {65, 92, 119, 146, 173, 200};
    static constexpr long kLabel[] = {70, 95, 122, 149, 178, 205};
    std::size_t band = 0;
    while (band < 5 && row > kLimits[band]) ++band;
    value = mode == "FLD" ? kField[band] : kLabel[band];
  }
  return WithStyle(line, "TOP:", std::to_string(value + correction) + "pt");
}

std::string EditFldLeftWEB(const WebEmitScope& s, const std::string& mode, const std::string& line, int field,
                           int correction) {
  Trace(s, "EditFldLeftWEB, " + Content(mode, field, line) + ", Corr '" + Str(correction) + "'");
  if (!Has(line, "LEFT:")) return line;
  const int col = forms::Int16(Row(s, field, fldpan::PC_COL_POS));
  const std::string& type = Field(s, field).control_type;
  int value = 0;
  if (type == "CBOX" || type == "OPTB" || mode == "FLDLBL")
    value = col <= 100 ? 20 : 198;
  else if (mode == "KEYLBL")
    value = col <= 500 ? 9 : 196;
  else if (mode == "KEY")
    value = col <= 500 ? 81 : 259;
  else
    value = col <= 500 ? 83 : 261;
  return WithStyle(line, "LEFT:", std::to_string(value + correction) + "pt");
}

std::string EditFldWidthWEB(const WebEmitScope& s, const std::string& mode, const std::string& line, int field) {
  Trace(s, "EditFldWidthWEB, " + Content(mode, field, line));
  return WithStyle(line, "WIDTH:", mode == "FLD" ? "100pt" : "60pt");
}

namespace {

std::string LayoutOrder(const WebEmitScope& s, int field) {
  int order = forms::Int16(Row(s, field, fldpan::INPUT_ORDER)) + kLayoutOrderBase;
  if (Field(s, field).field_type != "K") order += s.d.job.gViMainKeyParts;
  return std::to_string(order);
}

}  // namespace

std::string EditFldTabIndexWEB(const WebEmitScope& s, const std::string& line, int field) {
  Trace(s, "EditFldTabIndexWEB, Index '" + Str(field) + "', Content '" + line + "'");
  if (!Has(line, "TABINDEX:")) return line;
  return WithStyle(line, "TABINDEX:", LayoutOrder(s, field));
}

std::string EditFldZIndexWEB(const WebEmitScope& s, const std::string& line, int field) {
  Trace(s, "EditFldZIndexWEB, Index '" + Str(field) + "', Content '" + line + "'");
  if (!Has(line, "ZINDEX:")) return line;
  return WithStyle(line, "ZINDEX:", LayoutOrder(s, field));
}

std::string EditFldMaxLengthWEB(const WebEmitScope& s, const std::string& mode, const std::string& line, int field) {
  Trace(s, "EditFldMaxLengthWEB, " + Content(mode, field, line));
  const ScreenField& f = Field(s, field);
  const std::string length =
      reader::TrimText(f.input_mask).empty() ? f.input_length : std::to_string(platform::Utf8Length(f.input_mask));
  // The design's length stands in an attribute value, like the caption.
  return WithParamValue(line, HtmlText(length));
}

std::string EditFldCaptionWEB(const WebEmitScope& s, const std::string& line, int field) {
  Trace(s, "EditFldCaptionWEB, Index '" + Str(field) + "', Content '" + line + "'");
  // The label stands in an attribute value.
  return WithParamValue(line, HtmlText(Col(s, field, coldef::SCREEN_LABEL)));
}

void EditMTABALXInsertObj(const WebEmitScope& s, OutputFile& out, const std::string& path, std::string& message) {
  const std::string head = "EditMTABALXInsertObj, File '" + path + "'";
  Trace(s, head);
  for (int n = 1; n <= s.d.ScreenFieldIndex.Count(); ++n) {
    const ScreenField& f = s.d.ScreenFieldIndex[n];
    if (f.changed != "Y") continue;
    s.trace = head;
    if (s.pump) s.pump();
    if (f.visible == "N") continue;
    const ObjectChoice choice = ChooseObjects(f);
    if (choice.control == nullptr) continue;
    const bool key = f.field_type == "K";
    const std::string mode = key ? "KEY" : "FLD", label_mode = key ? "KEYLBL" : "FLDLBL";
    const bool group = f.control_type == "OPTB";
    const bool grown = group && f.old_field_link != 0;
    const bool text_box = f.control_type == "TBOX" && (key || f.field_type == "I");
    const std::string& name = f.control_name;

    auto positions = [&](std::string line, const std::string& geometry) {
      if (Has(line, "LEFT:")) line = EditFldLeftWEB(s, geometry, line, n, 0);
      if (Has(line, "TOP:")) line = EditFldTopWEB(s, geometry, line, n, 0);
      if (Has(line, "WIDTH:")) line = EditFldWidthWEB(s, "FLD", line, n);
      if (Has(line, "TABINDEX:")) line = EditFldTabIndexWEB(s, line, n);
      if (Has(line, "ZINDEX:")) line = EditFldZIndexWEB(s, line, n);
      return line;
    };

    std::string control;
    bool length_set = false;
    for (std::string line : ObjectTemplate(s, choice.control)) {
      line = Replace(line, choice.placeholder, name);
      if (text_box && !length_set && Has(line, "\"MaxLength\"")) {
        line = EditFldMaxLengthWEB(s, "OLD", line, n);
        length_set = true;
      }
      if (f.control_type == "CBOX" && Has(line, "\"Caption\"")) line = EditFldCaptionWEB(s, line, n);
      line = positions(line, mode);
      if (!grown) Join(control, line);
    }
    if (group) {
      const int values = ListValueCount(s, n);
      for (int k = FirstButton(s, f); k <= values; ++k) {
        for (std::string line : ObjectTemplate(s, choice.buttons)) {
          line = Replace(line, std::string(choice.button_placeholder) + "1", name + std::to_string(k));
          line = Replace(line, choice.button_placeholder, name);
          Join(control, positions(line, mode));
        }
      }
    }
    if (!control.empty() && !Print(out, control, path, message)) return;

    std::string label;
    if (choice.label != nullptr) {
      for (std::string line : ObjectTemplate(s, choice.label)) {
        line = Replace(line, choice.placeholder, name);
        if (Has(line, "\"Caption\"")) line = EditFldCaptionWEB(s, line, n);
        if (Has(line, "LEFT:")) line = EditFldLeftWEB(s, label_mode, line, n, 0);
        if (Has(line, "TOP:")) line = EditFldTopWEB(s, label_mode, line, n, group ? -12 : 0);
        if (!group && Has(line, "WIDTH:")) line = EditFldWidthWEB(s, "LBL", line, n);
        if (!grown) Join(label, line);
      }
      if (group && !grown && !ObjectTemplate(s, "Lbl2ZxFNAMExOPTxFORMxZ").empty()) {
        for (std::string line : ObjectTemplate(s, "Lbl1ZxFNAMExOPTxFORMxZ")) {
          line = Replace(line, "ZxFNAMExOPTxFORMxZ", name);
          if (Has(line, "LEFT:")) line = EditFldLeftWEB(s, label_mode, line, n, -4);
          if (Has(line, "TOP:")) line = EditFldTopWEB(s, label_mode, line, n, -7);
          label += "\r\n" + line;
        }
      }
    }
    if (!label.empty() && !Print(out, label, path, message)) return;
  }
}

void EditMTABALXInsertProc(const WebEmitScope& s, OutputFile& out, const std::string& path, std::string& message) {
  const std::string head = "EditMTABALXInsertProc, File '" + path + "'";
  Trace(s, head);
  for (int n = 1; n <= s.d.ScreenFieldIndex.Count(); ++n) {
    const ScreenField& f = s.d.ScreenFieldIndex[n];
    if (f.changed != "Y") continue;
    s.trace = head;
    if (s.pump) s.pump();
    if (f.field_type == "V" || f.visible == "N") continue;
    const ProcChoice choice = ChooseProcs(f);
    if (choice.placeholder == nullptr) continue;
    const std::string& name = f.control_name;
    auto plain = [&](const char* proc) {
      if (proc == nullptr || ProcTemplate(s, proc).empty()) return true;
      std::string text = Replace(ProcTemplate(s, proc), choice.placeholder, name);
      if (f.field_type == "K") text = Replace(text, "ZxKNAMExFORMxZ", name);
      return Print(out, text, path, message);
    };
    if (f.control_type != "OPTB") {
      if (!plain(choice.enter) || !plain(choice.before_update) || !plain(choice.after_update)) return;
      continue;
    }
    const int values = ListValueCount(s, n);
    const int first = FirstButton(s, f);
    const std::string& enter = ProcTemplate(s, "ZxFNAMExOPTxFORMxZ1_Enter");
    const std::string& click = ProcTemplate(s, "ZxFNAMExOPTxFORMxZ1_Click");
    for (int k = first; k <= values && !enter.empty(); ++k) {
      const std::string button = name + std::to_string(k);
      if (!Print(out, Replace(enter, "ZxFNAMExOPTxFORMxZ1", button), path,
                 message))
        return;
    }
    for (int k = first; k <= values && !click.empty(); ++k) {
      std::string text = Replace(click, "ZxFNAMExOPTxFORMxZ1",
                                 name + std::to_string(k));
      text = Replace(text, "ZxFNAMExOPTxFORMxZ", name);
      text = Replace(text, "Const pViOptionIndx = 1", "Const pViOptionIndx = " + std::to_string(k));
      text = Replace(text, "MTABWEB", s.d.job.gVsShortNameX);
      if (!Print(out, text, path, message)) return;
    }
  }
}

}  // namespace generator::web
