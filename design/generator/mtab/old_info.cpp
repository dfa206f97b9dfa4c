#include "design/generator/mtab/old_info.h"

#include <cctype>
#include <span>

#include "design/common/text_services.h"
#include "design/generator/driver/code_text.h"
#include "design/generator/engine/output_file.h"

namespace generator::mtab {

using reader::DesignIndexes;

namespace {

constexpr std::array<std::string_view, 6> kKindNames{"FIELDS", "EXTFORMS", "CMDBUTTNS", "RELTAB", "SUBRELTAB", "PROPS"};

bool Contains(std::string_view line, const std::string& text) {
  return design::FindNoCase(line, text) != std::string_view::npos;
}

// Sizes an index for entry n: entry 1 starts it afresh, a larger n keeps the
// entries before n.
template <class Row>
Row& EntryFor(reader::Index<Row>& index, int n) {
  if (n < 1) n = 1;
  if (n == 1) index.Clear();
  if (n == index.Count() + 1) {
    index.Append(Row{});
    return index[n];
  }
  std::vector<Row> rows(index.begin(), index.end());
  rows.resize(static_cast<std::size_t>(n));
  rows.back() = Row{};
  index.Replace(std::move(rows));
  return index[n];
}

std::string Value(const std::vector<std::string>& v, std::size_t k) { return k <= v.size() ? v[k - 1] : std::string(); }

// A one-character cell keeps the first character; an empty text stores a
// blank.
void StoreCell(std::string& cell, const std::string& value) { cell = value.empty() ? " " : value.substr(0, 1); }

// Values 13 to 15: "NONE" is empty, anything else is written between double
// quotes. False when the value can not have been written so.
bool Unquote(const std::string& value, std::string& out) {
  if (value == "NONE") {
    out.clear();
    return true;
  }
  if (value.size() < 2) return false;
  out = value.substr(1, value.size() - 2);
  return true;
}

// Optional sign and digits, blanks trimmed; false for anything else.
bool WholeNumber(std::string_view text, long& out) {
  std::string t = reader::TrimText(text);
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  if (i == t.size() || t.size() - i > 6) return false;
  for (std::size_t j = i; j < t.size(); ++j)
    if (!std::isdigit(static_cast<unsigned char>(t[j]))) return false;
  out = std::stol(t);
  return true;
}

std::string NotFoundEnd(OldInfoKind kind, const std::string& path) {
  return "Can not find end marker " + EndMarker(kind) + " in file " + path;
}

bool ReadLines(const std::string& windows_path, std::vector<std::string>& lines) {
  LineReader in;
  if (!in.Open(windows_path)) return false;
  std::string line;
  while (in.Next(line)) lines.push_back(line);
  return true;
}

// The long name written after a table's name: its TABLE_NAME_LONG when that
// is not blank, else the name.
std::string LongName(const DesignIndexes& d, int tabdef_link, const std::string& name) {
  if (tabdef_link >= 1 && tabdef_link <= d.TabDefIndex.Count()) {
    const std::string& long_name = d.TabDefIndex[tabdef_link].v[reader::tabdef::TABLE_NAME_LONG];
    if (!reader::TrimText(long_name).empty()) return long_name;
  }
  return name;
}

std::string Line(const std::vector<std::string>& values) {
  std::string line = "'";
  for (const std::string& v : values) line += v + "|";
  return line;
}

std::string Quoted(const std::string& v) { return v.empty() ? "NONE" : "\"" + v + "\""; }

std::string FlagLine(const reader::FormFlags& flags) {
  std::vector<std::string> v;
  for (int n = 1; n <= 8; ++n) v.push_back(flags(n) == "N" ? "N" : "Y");
  return Line(v);
}

void Join(std::string& text, const std::string& line) {
  if (!text.empty()) text += "\r\n";
  text += line;
}

}  // namespace

std::string_view KindName(OldInfoKind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }
std::string BeginMarker(OldInfoKind kind) { return "_ZDECLARATIONS_" + std::string(KindName(kind)) + ".._"; }
std::string EndMarker(OldInfoKind kind) { return "_..ZDECLARATIONS_" + std::string(KindName(kind)) + "_"; }

std::vector<std::string> SplitOldInfoLine(std::string_view line) {
  std::vector<std::string> values;
  std::size_t pos = 1;
  while (pos < line.size()) {
    std::size_t bar = line.find('|', pos);
    if (bar == std::string_view::npos) break;
    values.emplace_back(line.substr(pos, bar - pos));
    pos = bar + 1;
  }
  return values;
}

bool ReadOldField(OldInfoTables& old, std::string_view line, int n) {
  OldField& f = EntryFor(old.OldFieldTable, n);
  const std::vector<std::string> v = SplitOldInfoLine(line);
  std::string* plain[] = {&f.TABLE_NAME,     &f.COLUMN_NAME,       &f.ControlName, &f.PanelNumber,
                          &f.FIELD_TYPE,     &f.VisibleFlag,       &f.ControlKind, &f.FieldDataType,
                          &f.ValidationKind, &f.ProtectedWhenFlag, &f.EnabledFlag, &f.InputLength};
  for (std::size_t k = 1; k <= 12; ++k) *plain[k - 1] = Value(v, k);
  if (f.ValidationKind == "NONE") f.ValidationKind.clear();
  std::string* quoted[] = {&f.FieldFormat, &f.InputMask, &f.NamedFormat};
  for (std::size_t k = 13; k <= 15; ++k) {
    if (k > v.size()) continue;
    if (!Unquote(v[k - 1], *quoted[k - 13])) return false;
  }
  f.ListValueCount = Value(v, 16);
  return true;
}

void ReadOldChildTab(OldInfoTables& old, std::string_view line, int n) {
  EntryFor(old.OldChildTabList, n) = Value(SplitOldInfoLine(line), 1);
}

void ReadOldProp(OldInfoTables& old, std::string_view line, int n) {
  const std::vector<std::string> v = SplitOldInfoLine(line);
  EntryFor(old.OldPropTable, n) = OldProp{Value(v, 1), Value(v, 2), Value(v, 3)};
}

namespace {

void ReadFlags(reader::FormFlags& flags, std::string_view line) {
  const std::vector<std::string> v = SplitOldInfoLine(line);
  for (std::size_t k = 1; k <= 8 && k <= v.size(); ++k) StoreCell(flags(static_cast<int>(k)), v[k - 1]);
}

}  // namespace

void ReadOldExtForms(DesignIndexes& d, std::string_view line) { ReadFlags(d.OldExtFormFlags, line); }
void ReadOldCmdButtons(DesignIndexes& d, std::string_view line) { ReadFlags(d.OldCmdButtonFlags, line); }

bool ReadOldRelTab(DesignIndexes& d, std::string_view line) {
  const std::vector<std::string> v = SplitOldInfoLine(line);
  const std::string slot_name = Value(v, 1);
  long slot = 99;
  const std::string digits = slot_name.size() > 2 ? slot_name.substr(2, 2) : std::string();
  if (long number = 0; WholeNumber(digits, number)) {
    if (number < 1 || number > 99) return false;
    slot = number;
  }
  reader::OldRelTabSlot& s = d.OldRelTabSlots[static_cast<std::size_t>(slot - 1)];
  s.table = Value(v, 2);
  s.slot_name = slot_name;
  s.level = Value(v, 3);
  s.flag = Value(v, 4);
  return true;
}

void ResetOldInfoMTAB(DesignIndexes& d, OldInfoTables& old) {
  d.OldExtFormFlags.Reset();
  d.OldCmdButtonFlags.Reset();
  d.ExtFormCaptions = {};
  d.OldRelTabSlots.fill(reader::OldRelTabSlot{});
  old.OldFieldTable.Clear();
  old.OldChildTabList.Clear();
}

std::string ReadOldInfoBlocks(const std::vector<std::string>& lines, const std::string& path, DesignIndexes& d,
                              OldInfoTables& old, std::span<const OldInfoKind> kinds) {
  std::vector<bool> read(kinds.size(), false);
  bool fields_read = false;
  std::size_t i = 0;
  while (i < lines.size()) {
    std::size_t at = i;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      const OldInfoKind kind = kinds[k];
      if (read[k] || !Contains(lines[at], BeginMarker(kind))) continue;
      read[k] = true;
      fields_read = fields_read || kind == OldInfoKind::Fields;
      int n = 0;
      while (true) {
        if (++at >= lines.size()) return NotFoundEnd(kind, path);
        const std::string& line = lines[at];
        if (Contains(line, EndMarker(kind))) break;
        // Every line between the markers is an entry, the empty line of an
        // empty index too.
        ++n;
        bool ok = true;
        switch (kind) {
          case OldInfoKind::Fields:
            ok = ReadOldField(old, line, n);
            break;
          case OldInfoKind::ExtForms:
            ReadOldExtForms(d, line);
            break;
          case OldInfoKind::CmdButtons:
            ReadOldCmdButtons(d, line);
            break;
          case OldInfoKind::RelTab:
            ok = ReadOldRelTab(d, line);
            break;
          case OldInfoKind::SubRelTab:
            ReadOldChildTab(old, line, n);
            break;
          case OldInfoKind::Props:
            break;
        }
        if (!ok) return NotFoundEnd(kind, path);
      }
      // The end-marker line is looked at for the kinds that follow.
    }
    i = at + 1;
  }
  if (!fields_read)
    return "Can not find marker " + BeginMarker(OldInfoKind::Fields) + " in file " + path +
           ". Check the Design Module version (must be version 3.0 or later).";
  return {};
}

std::string ReadOldInfoMTAB(const std::vector<std::string>& lines, const std::string& path, DesignIndexes& d,
                            OldInfoTables& old) {
  constexpr OldInfoKind kinds[] = {OldInfoKind::Fields, OldInfoKind::ExtForms, OldInfoKind::CmdButtons,
                                   OldInfoKind::RelTab, OldInfoKind::SubRelTab};
  return ReadOldInfoBlocks(lines, path, d, old, kinds);
}

std::string ReadOldInfoProps(const std::vector<std::string>& lines, const std::string& path, OldInfoTables& old) {
  std::size_t i = 0;
  while (i < lines.size() && !Contains(lines[i], BeginMarker(OldInfoKind::Props))) ++i;
  if (i == lines.size()) return {};
  int n = 0;
  for (++i; i < lines.size(); ++i) {
    if (Contains(lines[i], EndMarker(OldInfoKind::Props))) return {};
    ReadOldProp(old, lines[i], ++n);
  }
  return NotFoundEnd(OldInfoKind::Props, path);
}

namespace {

std::string GetOldInfo(const std::string& mode, const std::string& client_dir, DesignIndexes& d, OldInfoTables& old,
                       std::span<const OldInfoKind> kinds) {
  ResetOldInfoMTAB(d, old);
  if (mode != "OLD") return {};
  const std::string path = client_dir + d.job.ModulePrefix + "C.BAS";
  std::vector<std::string> lines;
  if (!ReadLines(path, lines)) return "Can not open " + path;
  return ReadOldInfoBlocks(lines, path, d, old, kinds);
}

}  // namespace

std::string GetOldInfoMTAB(const std::string& mode, const std::string& client_dir, DesignIndexes& d,
                           OldInfoTables& old) {
  constexpr OldInfoKind kinds[] = {OldInfoKind::Fields, OldInfoKind::ExtForms, OldInfoKind::CmdButtons,
                                   OldInfoKind::RelTab, OldInfoKind::SubRelTab};
  return GetOldInfo(mode, client_dir, d, old, kinds);
}

std::string GetOldInfoSTAB(const std::string& mode, const std::string& client_dir, DesignIndexes& d,
                           OldInfoTables& old) {
  constexpr OldInfoKind kinds[] = {OldInfoKind::Fields, OldInfoKind::RelTab};
  return GetOldInfo(mode, client_dir, d, old, kinds);
}

std::string GetOldInfoProps(const std::string& mode, const std::string& client_dir, const std::string& module_prefix,
                            OldInfoTables& old) {
  old.OldPropTable.Clear();
  if (mode != "OLD") return {};
  const std::string path = client_dir + module_prefix + "D.CLS";
  std::vector<std::string> lines;
  if (!ReadLines(path, lines)) return "Can not open " + path;
  return ReadOldInfoProps(lines, path, old);
}

// ---------------------------------------------------------------------------

std::string OldInfoFieldLine(const reader::ScreenField& f, FieldValues values) {
  std::vector<std::string> v = {f.table,
                                f.column,
                                f.control_name,
                                f.ext_form,
                                f.field_type,
                                f.visible,
                                f.control_type,
                                f.data_type,
                                f.check_kind.empty() ? "NONE" : f.check_kind,
                                f.protected_flag,
                                f.editable,
                                f.input_length,
                                Quoted(f.format),
                                Quoted(f.input_mask)};
  if (values != FieldValues::Fourteen) v.push_back(Quoted(f.named_format));
  if (values == FieldValues::Sixteen) v.push_back(f.list_size);
  return Line(v);
}

std::string EditDeclareOldInfo(const DesignIndexes& d, const std::string& template_version, const std::string& mode,
                               std::string& trace) {
  trace += "\r\nEditDeclareOldInfo, Mode '" + mode + "'";
  std::string text;
  if (mode == "FIELDS") {
    const FieldValues values = template_version == "VB432" ? FieldValues::Fifteen : FieldValues::Fourteen;
    for (const reader::ScreenField& f : d.ScreenFieldIndex) Join(text, OldInfoFieldLine(f, values));
  } else if (mode == "RELTAB") {
    for (const reader::RelTabRow& r : d.RelTabIndex)
      Join(text, Line({r.slot, r.table, r.level, r.save_flag, LongName(d, r.tabdef_link, r.table)}));
  } else if (mode == "SUBRELTAB") {
    for (const reader::ChildTabRow& c : d.ChildTabIndex)
      Join(text, Line({c.table, LongName(d, c.tabdef_link, c.table)}));
  } else if (mode == "EXTFORMS") {
    text = FlagLine(d.ExtFormFlags);
  } else if (mode == "CMDBUTTNS") {
    text = FlagLine(d.CmdButtonFlags);
  }
  return text;
}

namespace {

// A value that would end its entry or line early, or read as a marker that
// ends its block.
bool Unfit(const std::string& value) {
  return value.find_first_of("|\r\n") != std::string::npos || ReadsAsMarker(value);
}

std::string Refusal(const DesignIndexes& d, const std::string& what, const std::string& value_name,
                    const std::string& value) {
  const std::string head = "Module '" + d.job.CurrentModule + "', " + what + ": the " + value_name;
  if (ReadsAsMarker(value))
    return head + " holds \"(*\", \"_..\" or \".._\", which the design information kept in the generated files can "
                  "not hold: a later run would read them as its markers.";
  return head + " holds \"|\" or a line break, which the design information kept in the generated files can not hold.";
}

}  // namespace

std::string CheckOldInfoValues(const DesignIndexes& d, const std::string& template_version) {
  for (const reader::ScreenField& f : d.ScreenFieldIndex) {
    const std::pair<const std::string*, const char*> values[] = {{&f.table, "table name"},
                                                                 {&f.column, "column name"},
                                                                 {&f.control_name, "control name"},
                                                                 {&f.ext_form, "panel number"},
                                                                 {&f.field_type, "field type"},
                                                                 {&f.visible, "visible flag"},
                                                                 {&f.control_type, "control kind"},
                                                                 {&f.data_type, "data type"},
                                                                 {&f.check_kind, "validation kind"},
                                                                 {&f.protected_flag, "protected-when flag"},
                                                                 {&f.editable, "enabled flag"},
                                                                 {&f.input_length, "input length"},
                                                                 {&f.format, "format"},
                                                                 {&f.input_mask, "input mask"},
                                                                 {&f.named_format, "named format"}};
    for (const auto& [value, name] : values) {
      if (value == &f.named_format && template_version != "VB432") continue;
      if (Unfit(*value)) return Refusal(d, "field " + f.table + "." + f.column, name, *value);
    }
  }
  for (const reader::RelTabRow& r : d.RelTabIndex)
    for (const std::string* v : {&r.slot, &r.table, &r.level, &r.save_flag})
      if (Unfit(*v)) return Refusal(d, "related table " + r.table, "table's entry", *v);
  for (const reader::RelTabRow& r : d.RelTabIndex)
    if (const std::string name = LongName(d, r.tabdef_link, r.table); Unfit(name))
      return Refusal(d, "related table " + r.table, "long table name", name);
  for (const reader::ChildTabRow& c : d.ChildTabIndex)
    for (const std::string& name : {c.table, LongName(d, c.tabdef_link, c.table)})
      if (Unfit(name)) return Refusal(d, "child table " + c.table, "table name", name);
  for (const reader::PropColRow& p : d.PropColIndex)
    for (const std::string* name : {&p.table, &p.column})
      if (Unfit(*name)) return Refusal(d, "property " + p.table + "." + p.column, "name", *name);
  return {};
}

}  // namespace generator::mtab
