#include "design/generator/engine/edit_lists.h"

#include <stdexcept>

#include "design/generator/engine/file_kinds.h"

namespace generator {

void AddEvent(EventRows& rows, const std::string& command, const std::string& first, const std::string& second,
              const std::string& param1, const std::string& param2) {
  rows.push_back(EditEvent{"OPEN", "ONE", command, first, second, param1, param2});
}

void AddRefreshPair(EventRows& rows, const std::string& begin_marker, const std::string& end_marker) {
  AddEvent(rows, "DELETE_BETWEEN", begin_marker, end_marker);
  AddEvent(rows, "INSERT_BEFORE", end_marker, end_marker);
}

std::string EditListStore::SetName(const std::string& kind) {
  if (!IsKnownKind(kind)) return {};
  static const std::map<std::string, std::string> shared = {
      {"FBFRM", "SBFRM"}, {"FCBAS", "SCBAS"}, {"FOBAS", "SOBAS"}, {"FTBAS", "STBAS"}, {"FDCLS", "SDCLS"}};
  auto it = shared.find(kind);
  return it == shared.end() ? kind : it->second;
}

KindEditLists* EditListStore::Find(const std::string& kind) {
  auto it = sets_.find(SetName(kind));
  return it == sets_.end() ? nullptr : &it->second;
}

KindEditLists& EditListStore::For(const std::string& kind) {
  std::string name = SetName(kind);
  if (name.empty()) throw std::invalid_argument("unknown edit file kind " + kind);
  return sets_[name];
}

void EditListStore::ClearForNextJob() {
  std::erase_if(sets_, [](const auto& set) { return set.first != "LALX" && set.first != "HHTM"; });
}

namespace {

template <typename Rows>
void CopyRows(const Rows& from, Rows& to, int count) {
  if (count < 1) return;
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), from.size());
  to.assign(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace

void GetEditEventLists(EditListStore& store, const std::string& kind, EngineLists& out, int form_count, int proc_count,
                       int placeholder_count, int old_placeholder_count) {
  if (!IsKnownKind(kind)) return;
  bool form = IsFormKind(kind);
  out.section = form ? "START" : "PROC";
  int ext = ExtFormNumberOf(kind);
  if (ext > 0) out.ext_form_number = ext;
  KindEditLists empty;
  const KindEditLists* lists = store.Find(kind);
  if (lists == nullptr) lists = &empty;
  if (form) CopyRows(lists->FormEventList, out.form_events, form_count);
  CopyRows(lists->ProcEventList, out.proc_events, proc_count);
  CopyRows(lists->PlaceholderList, out.placeholders, placeholder_count);
  CopyRows(lists->OldPlaceholderList, out.old_placeholders, old_placeholder_count);
}

}  // namespace generator
