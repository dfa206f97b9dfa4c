// The rows from which the edit lists of the client files are built: blocks
// between a begin and an end marker, renewed, emptied or removed, and the
// fresh lists of one kind.
#pragma once

#include <initializer_list>
#include <string>

#include "design/generator/engine/edit_lists.h"
#include "design/generator/reader/design_indexes.h"

namespace generator::mtab::rows {

inline std::string Begin(const std::string& block) { return "(* _Z" + block + ".._ *)"; }
inline std::string End(const std::string& block) { return "(* _..Z" + block + "_ *)"; }

inline void Pair(EventRows& rows, const std::string& block) { AddRefreshPair(rows, Begin(block), End(block)); }
inline void Pairs(EventRows& rows, std::initializer_list<const char*> blocks) {
  for (const char* b : blocks) Pair(rows, b);
}
// A block emptied on every run and left empty.
inline void Emptied(EventRows& rows, const std::string& block) {
  AddEvent(rows, "DELETE_BETWEEN", Begin(block), End(block));
}
// A block removed with both its marker lines.
inline void Removed(EventRows& rows, const std::string& block) {
  AddEvent(rows, "DELETE_INCLUDE", Begin(block), End(block));
}
// A row on a marker line that stays in the file.
inline void OnMarker(EventRows& rows, const std::string& command, const std::string& marker) {
  AddEvent(rows, command, marker, marker);
}

inline bool Vb4Family(const std::string& version) { return version == "VB4" || version == "VB432"; }

inline std::string Upper(const std::string& s) { return reader::Upper(s); }

// Starts a kind's lists afresh.
inline KindEditLists& Fresh(EditListStore& store, const std::string& kind) {
  KindEditLists& lists = store.For(kind);
  lists = KindEditLists{};
  return lists;
}

}  // namespace generator::mtab::rows
