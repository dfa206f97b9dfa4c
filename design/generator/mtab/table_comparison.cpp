// Related tables, child tables and entity-class properties compared with the
// earlier run: the blocks of the database module, the read and write servers
// and the entity class that go, that are refilled in place, and the marks
// that have whole new blocks written for what is new.
#include "design/generator/mtab/comparisons.h"

namespace generator::mtab {

namespace {

bool HasServer(const ComparisonScope& s) { return !reader::TrimText(s.ServerEnvironmentCode).empty(); }
bool Ntx12(const ComparisonScope& s) { return HasServer(s) && s.ServerEnvironmentCode == "NTX12"; }

EventRows& Code(const ComparisonScope& s, const char* kind) { return s.lists.For(kind).ProcEventList; }

// A DELETE_BETWEEN row on a part and the INSERT_BEFORE row that has the
// part written anew for `param1` at `position`.
void PartPair(EventRows& rows, const std::string& begin, const std::string& end, const std::string& key,
              const std::string& param1, int position) {
  AddEvent(rows, "DELETE_BETWEEN", begin, end);
  AddEvent(rows, "INSERT_BEFORE", end, key, param1, std::to_string(position));
}

// The parts of a related table's read ("get") or save ("save") group.
void GroupParts(EventRows& rows, const std::string& group, const std::string& table, int position,
                std::initializer_list<const char*> parts) {
  for (const char* k : parts)
    PartPair(rows, "(* _Z" + group + "_record_" + table + "_" + k + ".._ *)",
             "(* _..Z" + group + "_record_" + table + "_" + k + "_ *)",
             "(* _..Z" + group + "_record_RELTAB_" + k + "_ *)", table, position);
}

void RemoveGroup(EventRows& rows, const std::string& group, const std::string& table) {
  AddEvent(rows, "DELETE_INCLUDE", "(* _Z" + group + "_record_" + table + "*_ *)",
           "(* _..Z" + group + "_record_" + table + "%_ *)");
}

void ChildParts(EventRows& rows, const std::string& table, int position, std::initializer_list<const char*> parts) {
  for (const char* k : parts)
    PartPair(rows, "(* _Zchk_childs_CT_" + table + "_" + k + ".._ *)",
             "(* _..Zchk_childs_CT_" + table + "_" + k + "_ *)",
             "(* _..Zchk_childs_CT_CHILDTAB_" + std::string(k) + "_ *)", table, position);
}

}  // namespace

// ---------------------------------------------------------------------------
// Related tables.

void AnalyzeOldRelTabs(const ComparisonScope& s) {
  reader::DesignIndexes& d = s.d;
  for (int slot = 1; slot <= static_cast<int>(d.OldRelTabSlots.size()); ++slot) {
    const reader::OldRelTabSlot& old = d.OldRelTabSlots[static_cast<std::size_t>(slot - 1)];
    if (old.slot_name == "FREESLOT") continue;
    const int p = d.GetRelTabIndx(old.table);
    if (p == 0) {
      // Dropped: its slot stays taken for the rest of this run.
      AddDelRelTabEvents(s, "ALL", old.table);
      continue;
    }
    d.RelTabIndex[p].old_slot_link = slot;
    d.RelTabIndex[p].slot = old.slot_name;
  }
  for (int p = 1; p <= d.RelTabIndex.Count(); ++p) {
    reader::RelTabRow& r = d.RelTabIndex[p];
    std::string& save_mode = r.state;  // SaveMode
    if (r.old_slot_link == 0) {
      r.slot = d.GetFreeRelTabSlot();
      save_mode = r.save_flag == "Y" ? "A" : "R";
      continue;
    }
    // A table has a save group in the earlier files exactly when it was
    // saved then, and needs one exactly when it is saved now. An empty flag
    // (a table without screen fields of its own) counts as not saved.
    const bool saved_then = d.OldRelTabSlots[static_cast<std::size_t>(r.old_slot_link - 1)].flag == "Y";
    const bool saved_now = r.save_flag == "Y";
    if (saved_then && !saved_now) AddDelRelTabEvents(s, "SAVE", r.table);
    if (saved_now && !saved_then) save_mode = "S";
    if (saved_now && saved_then) AddEditRelTabEvents(s, "SAVE", r.table, p);
    AddEditRelTabEvents(s, "READ", r.table, p);
  }
}

void AddDelRelTabEvents(const ComparisonScope& s, const std::string& mode, const std::string& table) {
  if (mode != "SAVE") {
    RemoveGroup(Code(s, "OBAS"), "get", table);
    if (HasServer(s)) RemoveGroup(Code(s, "RSRV"), "get", table);
  }
  if (mode == "ALL" || mode == "SAVE") {
    RemoveGroup(Code(s, "OBAS"), "save", table);
    if (HasServer(s)) RemoveGroup(Code(s, "WSRV"), "save", table);
  }
}

void AddEditRelTabEvents(const ComparisonScope& s, const std::string& mode, const std::string& table, int position) {
  if (mode == "READ") {
    GroupParts(Code(s, "OBAS"), "get", table, position, {"1", "2", "3", "4"});
    if (Ntx12(s)) GroupParts(Code(s, "RSRV"), "get", table, position, {"B1", "B2"});
    if (HasServer(s)) GroupParts(Code(s, "RSRV"), "get", table, position, {"0", "1", "2", "3"});
  } else if (mode == "SAVE") {
    GroupParts(Code(s, "OBAS"), "save", table, position, {"1", "2", "3", "4", "5", "6"});
    if (Ntx12(s)) GroupParts(Code(s, "WSRV"), "save", table, position, {"B1", "B2"});
    if (HasServer(s)) GroupParts(Code(s, "WSRV"), "save", table, position, {"1", "2", "3", "4"});
  }
}

// ---------------------------------------------------------------------------
// Child tables.

void AnalyzeOldChildTabs(const ComparisonScope& s, const OldInfoTables& old) {
  reader::DesignIndexes& d = s.d;
  for (int i = 1; i <= old.OldChildTabList.Count(); ++i) {
    const std::string& name = old.OldChildTabList[i];
    const int j = d.GetChildTabIndx(name);
    if (j == 0)
      AddDelChildTabEvents(s, name);
    else
      d.ChildTabIndex[j].old_link = i;
  }
  for (int j = 1; j <= d.ChildTabIndex.Count(); ++j) {
    reader::ChildTabRow& c = d.ChildTabIndex[j];
    if (c.old_link != 0)
      AddEditChildTabEvents(s, c.table, j);
    else
      c.new_flag = "Y";
  }
}

void AddDelChildTabEvents(const ComparisonScope& s, const std::string& table) {
  auto remove = [&](EventRows& rows) {
    AddEvent(rows, "DELETE_INCLUDE", "(* _Zchk_childs_CT_" + table + "*_ *)",
             "(* _..Zchk_childs_CT_" + table + "%_ *)");
  };
  remove(Code(s, "OBAS"));
  if (HasServer(s)) remove(Code(s, "RSRV"));
}

void AddEditChildTabEvents(const ComparisonScope& s, const std::string& table, int position) {
  ChildParts(Code(s, "OBAS"), table, position, {"1", "2"});
  if (!HasServer(s)) return;
  if (Ntx12(s)) ChildParts(Code(s, "RSRV"), table, position, {"B1"});
  ChildParts(Code(s, "RSRV"), table, position, {"1", "2"});
}

// ---------------------------------------------------------------------------
// Entity-class properties.

void AnalyzeOldProps(const ComparisonScope& s, const OldInfoTables& old) {
  reader::DesignIndexes& d = s.d;
  for (int i = 1; i <= old.OldPropTable.Count(); ++i) {
    const OldProp& p = old.OldPropTable[i];
    const int j = d.GetPropColIndx(p.PropTableName, p.PropColumnName);
    if (j == 0)
      AddDelPropEvents(s.lists, "MTAB", p.PropTableName, p.PropColumnName);
    else
      d.PropColIndex[j].old_prop_link = i;
  }
  for (reader::PropColRow& p : d.PropColIndex)
    if (p.old_prop_link == 0) p.new_flag = "Y";
}

void AddDelPropEvents(EditListStore& lists, const std::string& kind, const std::string& first,
                      const std::string& second) {
  std::string list_kind, name_prefix;
  if (kind == "MTAB") {
    list_kind = "DCLS";
  } else if (kind == "STAB_FROM") {
    list_kind = "SDCLS";
    name_prefix = "F_";
  } else if (kind == "STAB_TO") {
    list_kind = "SDCLS";
    name_prefix = "T_";
  } else {
    return;
  }
  EventRows& rows = lists.For(list_kind).ProcEventList;
  const std::string property = name_prefix + first + "_" + second;
  for (const char* access : {"Get ", "Let "})
    AddEvent(rows, "DELETE_INCLUDE", ProcedureHeader("Public Property " + std::string(access) + property),
             "End Property");
}

}  // namespace generator::mtab
