#include "design/generator/reader/design_indexes.h"

#include <algorithm>
#include <climits>

#include "platform/base/text.h"

namespace generator::reader {

std::string Upper(std::string_view s) { return platform::ToUpperAscii(s); }
std::string Lower(std::string_view s) { return platform::ToLowerAscii(s); }
std::string TrimText(std::string_view s) {
  // Blanks only: the design tools trim blanks, not tabs.
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return "";
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

int TextToInt(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  long long v = 0;
  bool any = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    any = true;
    v = std::min<long long>(v * 10 + (s[i] - '0'), 1000000);
    ++i;
  }
  if (!any) return 0;
  if (negative) v = -v;
  return static_cast<int>(std::clamp<long long>(v, SHRT_MIN, SHRT_MAX));
}

std::string NumberText(long long n) { return (n >= 0 ? " " : "") + std::to_string(n); }

namespace {

bool IsConstantTable(std::string_view table) { return Upper(TrimText(table)) == "WOLK_CONSTANT"; }

template <class Index, class Pred>
int FirstMatch(const Index& index, Pred pred) {
  int n = 0;
  for (const auto& row : index) {
    ++n;
    if (pred(row)) return n;
  }
  return 0;
}

std::vector<std::function<void()>>& JobResets() {
  static std::vector<std::function<void()>> resets;
  return resets;
}

}  // namespace

// --- lookups ----------------------------------------------------------------

int DesignIndexes::GetScreenFieldIndx(std::string_view table, std::string_view column) const {
  return FirstMatch(ScreenFieldIndex, [&](const ScreenField& f) { return f.table == table && f.column == column; });
}

int DesignIndexes::GetRelTabIndx(std::string_view table) const {
  return FirstMatch(RelTabIndex, [&](const RelTabRow& r) { return r.table == table; });
}

int DesignIndexes::GetKeyTabIndx(std::string_view table) const {
  return FirstMatch(KeyTabIndex, [&](const KeyTabRow& r) { return r.table == table; });
}

int DesignIndexes::GetChildTabIndx(std::string_view table) const {
  return FirstMatch(ChildTabIndex, [&](const ChildTabRow& r) { return r.table == table; });
}

int DesignIndexes::GetDefvalIndx(std::string_view table, std::string_view column) const {
  return FirstMatch(DefvalIndex, [&](const DefvalRow& r) { return r.table == table && r.column == column; });
}

int DesignIndexes::GetPropColIndx(std::string_view table, std::string_view column) const {
  return FirstMatch(PropColIndex, [&](const PropColRow& r) { return r.table == table && r.column == column; });
}

int DesignIndexes::GetLovIndx(std::string_view list_table) const {
  const std::string key = Upper(list_table);
  return FirstMatch(LovIndex, [&](const LovRow& r) { return Upper(r[lov::LOV_TABLE_NAME]) == key; });
}

int DesignIndexes::GetFormatIndx(std::string_view format_code) const {
  const std::string key = Upper(format_code);
  return FirstMatch(FormatIndex, [&](const FormatRow& r) { return Upper(r[format::FORMAT_CODE]) == key; });
}

int DesignIndexes::GetModuleDefIndx(std::string_view module) const {
  const std::string key = Upper(module);
  return FirstMatch(ModuleDefIndex, [&](const ModuleDefRow& r) { return Upper(r[moddef::MODULE_NAME]) == key; });
}

int DesignIndexes::GetCmdFuncIndx(std::string_view function_number) const {
  const std::string key = TrimText(function_number);
  return FirstMatch(CmdFuncIndex, [&](const CmdFuncRow& r) { return TrimText(r.v[cmdfunc::PROG_FUNC_NR]) == key; });
}

int DesignIndexes::GetModMessIndx(std::string_view message_number) const {
  const std::string key = TrimText(message_number);
  return FirstMatch(ModMessIndex, [&](const ModMessRow& r) { return TrimText(r.mess_nr) == key; });
}

int DesignIndexes::GetTabDefIndx(std::string_view table) const {
  const std::string key = Upper(table);
  return FirstMatch(TabDefIndex, [&](const TabDefRow& r) { return Upper(r.v[tabdef::TABLE_NAME]) == key; });
}

int DesignIndexes::GetDomainIndx(std::string_view domain_name) const {
  const std::string key = Upper(domain_name);
  return FirstMatch(DomainIndex, [&](const DomainRow& r) { return Upper(r[domain::DOMAIN_NAME]) == key; });
}

int DesignIndexes::GetColDefIndx(std::string_view table, std::string_view column) const {
  auto key = [](std::string_view t, std::string_view c) { return Upper(t) + '\x1f' + Upper(c); };
  auto refresh = [&] {
    if (col_def_rows_seen_ > ColDefIndex.Count()) {
      col_def_rows_.clear();
      col_def_rows_seen_ = 0;
    }
    for (int n = col_def_rows_seen_ + 1; n <= ColDefIndex.Count(); ++n)
      col_def_rows_.emplace(key(ColDefIndex[n][coldef::TABLE_NAME], ColDefIndex[n][coldef::COLUMN_NAME]), n);
    col_def_rows_seen_ = ColDefIndex.Count();
  };
  refresh();
  const std::string wanted = key(table, column);
  auto it = col_def_rows_.find(wanted);
  if (it != col_def_rows_.end() &&
      key(ColDefIndex[it->second][coldef::TABLE_NAME], ColDefIndex[it->second][coldef::COLUMN_NAME]) != wanted) {
    // A row was renamed since it was taken in: look all rows up again.
    col_def_rows_.clear();
    col_def_rows_seen_ = 0;
    refresh();
    it = col_def_rows_.find(wanted);
  }
  return it == col_def_rows_.end() ? 0 : it->second;
}

int DesignIndexes::GetUnityKeyIndx(std::string_view source_table, std::string_view target_table) const {
  const std::string s = Upper(source_table), t = Upper(target_table);
  return FirstMatch(UnityKeyIndex, [&](const UnityKeyRow& r) {
    return Upper(r[unitykey::SOURCE_TABLE]) == s && Upper(r[unitykey::TARGET_TABLE]) == t;
  });
}

// --- adders -----------------------------------------------------------------

void DesignIndexes::AddScreenTable(std::string_view table) {
  if (Upper(table) == Upper(job.gVsMainTable)) return;
  std::string name = Lower(table);
  if (std::find(ScreenTableList.begin(), ScreenTableList.end(), name) != ScreenTableList.end()) return;
  ScreenTableList.Append(std::move(name));
}

void DesignIndexes::AddRefTable(std::string_view table) {
  if (Upper(table) == Upper(job.gVsMainTable)) return;
  std::string name = Lower(table);
  if (std::find(ScreenTableList.begin(), ScreenTableList.end(), name) != ScreenTableList.end()) return;
  if (std::find(RefTableList.begin(), RefTableList.end(), name) != RefTableList.end()) return;
  RefTableList.Append(std::move(name));
}

void DesignIndexes::AddRefColumn(std::string_view table, std::string_view column) {
  std::string t = Lower(table), c = Lower(column);
  if (GetScreenFieldIndx(t, c) > 0) return;
  for (const TableColumn& r : RefColIndex)
    if (r.table == t && r.column == c) return;
  RefColIndex.Append({std::move(t), std::move(c)});
}

void DesignIndexes::AddRelTab(std::string_view table, std::string_view intermediate_table) {
  std::string t = Lower(table);
  if (GetRelTabIndx(t) > 0) return;
  RelTabRow row;
  row.table = std::move(t);
  if (!TrimText(intermediate_table).empty()) {
    row.level = "2";
    row.interm_table = Lower(intermediate_table);
    RelTabIndex.Append(std::move(row));
    AddRefTable(intermediate_table);
  } else {
    row.level = "1";
    RelTabIndex.Append(std::move(row));
  }
}

void DesignIndexes::AddPropColumn(std::string_view table, std::string_view column) {
  if (IsConstantTable(table)) return;
  std::string t = Lower(table), c = Lower(column);
  if (GetPropColIndx(t, c) > 0) return;
  PropColRow row;
  row.table = std::move(t);
  row.column = std::move(c);
  PropColIndex.Append(std::move(row));
}

void DesignIndexes::AddKeyColumn(std::string_view table, std::string_view column, std::string_view key_part) {
  std::string t = Lower(table);
  int n = GetKeyTabIndx(t);
  if (n == 0) {
    KeyTabRow row;
    row.table = std::move(t);
    n = KeyTabIndex.Append(std::move(row));
  }
  if (key_part.size() == 1 && key_part[0] >= '1' && key_part[0] <= '9')
    KeyTabIndex[n].columns[static_cast<size_t>(key_part[0] - '1')] = Lower(column);
}

void DesignIndexes::PurgeRefTables() {
  std::vector<std::string> kept;
  for (const std::string& t : RefTableList)
    if (std::find(ScreenTableList.begin(), ScreenTableList.end(), t) == ScreenTableList.end()) kept.push_back(t);
  RefTableList.Replace(std::move(kept));
}

void DesignIndexes::ParseColumnRefs(std::string_view default_table, std::string_view rule, std::string_view mode,
                                    int defval_entry) {
  static constexpr std::string_view kEnds = "=><!&/";
  size_t pos = 0;
  while (pos < rule.size()) {
    size_t at = rule.find('@', pos);
    if (at == std::string_view::npos) return;
    std::string table_part, column_part;
    size_t column_start = at + 1;
    size_t i = at + 1;
    bool ended = false;
    for (; i < rule.size(); ++i) {
      if (rule[i] == '.') {
        table_part = std::string(rule.substr(at + 1, i - (at + 1)));
        column_start = i + 1;
      } else if (kEnds.find(rule[i]) != std::string_view::npos) {
        column_part = std::string(rule.substr(column_start, i - column_start));
        ended = true;
        break;
      }
    }
    // At the end of the text the reference ends without a column part, and
    // the search ends with it.
    pos = ended ? i + 1 : rule.size();
    if (table_part.empty()) table_part = std::string(default_table);
    if (column_part.empty() && column_start <= rule.size()) column_part = std::string(rule.substr(column_start));
    AddRefTable(table_part);
    AddRefColumn(table_part, column_part);
    if (mode == "DEFVAL" && defval_entry >= 1 && defval_entry <= DefvalIndex.Count()) {
      DefvalIndex[defval_entry].source_table = Lower(table_part);
      DefvalIndex[defval_entry].source_column = Lower(column_part);
    }
  }
}

std::string DesignIndexes::GetFreeRelTabSlot() {
  for (size_t i = 0; i < OldRelTabSlots.size(); ++i) {
    if (OldRelTabSlots[i].slot_name == "FREESLOT") {
      const size_t n = i + 1;
      std::string name = {'S', 'R', static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
      OldRelTabSlots[i].slot_name = name;
      return name;
    }
  }
  return "??";
}

// --- reset --------------------------------------------------------------------

void RegisterJobReset(std::function<void()> reset) { JobResets().push_back(std::move(reset)); }
void ClearJobResets() { JobResets().clear(); }

void ResetDesignIndexes(DesignIndexes& d) {
  // The edit-event lists and the old-information tables of the steps.
  for (const auto& reset : JobResets()) reset();
  // A fresh set holds all flags "N", empty captions, 99 free slots, empty
  // indexes and empty job values.
  ReaderSettings settings = std::move(d.settings);
  d = DesignIndexes{};
  d.settings = std::move(settings);
}

DesignIndexes& Design() {
  static DesignIndexes indexes;
  return indexes;
}

}  // namespace generator::reader
