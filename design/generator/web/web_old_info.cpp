// The design of the earlier layout: its FIELDS and EXTFORMS blocks read
// back, compared with the current screen fields, and written anew.
#include <algorithm>
#include <vector>

#include "design/common/text_services.h"
#include "design/generator/web/web_layout.h"

namespace generator::web {

using mtab::OldInfoKind;
using reader::DesignIndexes;

namespace {

// A list's value count as the earlier layout or the design holds it; a text
// that is no number counts as no values.
int ListCount(const std::string& text) { return std::max(0, reader::TextToInt(text)); }

}  // namespace

std::string GetOldInfoWEB(const std::string& mode, const std::string& layout_path, DesignIndexes& d,
                          mtab::OldInfoTables& old) {
  d.OldExtFormFlags.Reset();
  d.ExtFormCaptions = {};
  old.OldFieldTable.Clear();
  if (mode != "OLD") return {};
  LineReader in;
  if (!in.Open(layout_path)) return "Can not open " + layout_path;
  std::vector<std::string> lines;
  std::string line;
  bool fields = false;
  while (in.Next(line)) {
    if (design::FindNoCase(line, mtab::BeginMarker(OldInfoKind::Fields)) != std::string::npos) fields = true;
    lines.push_back(line);
  }
  if (in.BadLineEnd()) return in.BadLineEndMessage();
  constexpr OldInfoKind kinds[] = {OldInfoKind::Fields, OldInfoKind::ExtForms};
  std::string message = mtab::ReadOldInfoBlocks(lines, layout_path, d, old, kinds);
  // A block cut short is told before a missing FIELDS block, whose message
  // here ends at the path.
  if (fields || message.rfind("Can not find end marker ", 0) == 0) return message;
  return "Can not find marker " + mtab::BeginMarker(OldInfoKind::Fields) + " in file " + layout_path + ".";
}

void AddDelControlEventsWEB(EditListStore& lists, const std::string& name, const std::string& control_type, int last,
                            int first) {
  EventRows& rows = lists.For("LALX").ProcEventList;
  auto object = [&](const std::string& id) { AddEvent(rows, "DELETE_INCLUDE", "<OBJECT ID=\"" + id + "\"", "</OBJECT>"); };
  auto proc = [&](const std::string& control, const char* event) {
    const std::string sub = control + "_" + event + " -->";
    AddEvent(rows, "DELETE_INCLUDE", "<!-- SubBegin " + sub, "<!-- SubEnd " + sub);
  };
  if (control_type != "OPTB") {
    object(name);
    object("Lbl" + name);
    for (const char* event : {"Enter", "BeforeUpdate", "AfterUpdate"}) proc(name, event);
    return;
  }
  if (first == 1) {
    object(name);
    object("Lbl1" + name);
    object("Lbl2" + name);
  }
  for (int k = first; k <= last; ++k) object(name + std::to_string(k));
  for (int k = first; k <= last; ++k) {
    proc(name + std::to_string(k), "Enter");
    proc(name + std::to_string(k), "Click");
  }
}

void AnalyzeOldFieldsWEB(EditListStore& lists, DesignIndexes& d, const mtab::OldInfoTables& old) {
  for (int i = 1; i <= old.OldFieldTable.Count(); ++i) {
    const mtab::OldField& o = old.OldFieldTable[i];
    const int a = d.GetScreenFieldIndx(o.TABLE_NAME, o.COLUMN_NAME);
    if (a == 0) {
      AddDelControlEventsWEB(lists, o.ControlName, o.ControlKind, ListCount(o.ListValueCount), 1);
      continue;
    }
    d.ScreenFieldIndex[a].old_field_link = i;
    d.ScreenFieldIndex[a].control_name = o.ControlName;
  }
  for (reader::ScreenField& f : d.ScreenFieldIndex) {
    if (f.old_field_link == 0) {
      f.changed = "Y";
      continue;
    }
    const mtab::OldField& o = old.OldFieldTable[f.old_field_link];
    if (reader::TrimText(f.ext_form) != o.PanelNumber || f.control_type != o.ControlKind ||
        f.visible != o.VisibleFlag || f.field_type != o.FIELD_TYPE) {
      AddDelControlEventsWEB(lists, o.ControlName, o.ControlKind, ListCount(o.ListValueCount), 1);
      f.changed = "Y";
      if (f.control_type == "OPTB") f.old_field_link = 0;
    } else if (f.control_type == "OPTB") {
      const int now = ListCount(f.list_size), before = ListCount(o.ListValueCount);
      if (now > before) f.changed = "Y";
      if (now < before) AddDelControlEventsWEB(lists, o.ControlName, "OPTB", before, now + 1);
    }
  }
}

std::string EditDeclareOldInfoWEB(const WebEmitScope& s, const std::string& mode) {
  s.trace += "\r\nEditDeclareOldInfoWEB, Mode '" + mode + "'";
  std::string text;
  if (mode == "FIELDS") {
    for (const reader::ScreenField& f : s.d.ScreenFieldIndex) {
      if (!text.empty()) text += "\r\n";
      text += mtab::OldInfoFieldLine(f, mtab::FieldValues::Sixteen);
    }
  } else if (mode == "EXTFORMS") {
    text = "'";
    for (int n = 1; n <= 8; ++n) text += s.d.ExtFormFlags(n) == "N" ? "N|" : "Y|";
  }
  return text;
}

}  // namespace generator::web
