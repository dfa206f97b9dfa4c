#include "design/generator/tpserver/server_lists.h"

#include "design/generator/reader/design_indexes.h"

namespace generator::tpserver {

namespace {

KindEditLists& Fresh(EditListStore& store, const std::string& kind) {
  KindEditLists& lists = store.For(kind);
  lists = KindEditLists{};
  return lists;
}

void Pair(EventRows& rows, const std::string& word) {
  AddRefreshPair(rows, "(* _Z" + word + ".._ *)", "(* _..Z" + word + "_ *)");
}

// The workspace and conversion files: one placeholder and refreshed groups.
void Groups(EditListStore& store, const char* kind, const ServerListValues& v,
            std::initializer_list<const char*> words, const char* prefix_word = "Z_MTAB_A80_Z") {
  KindEditLists& l = Fresh(store, kind);
  l.PlaceholderList = {{prefix_word, v.prefix}};
  for (const char* w : words) Pair(l.ProcEventList, w);
}

// The task file: its template with the module prefix (`family` "MTAB" or
// "STAB"), the project and the two suffixes put in.
void TaskFile(EditListStore& store, const char* kind, const std::string& family, const ServerListValues& v) {
  KindEditLists& l = Fresh(store, kind);
  const bool lower = v.env == "TXX02";
  auto cased = [lower](const std::string& s) { return lower ? reader::Lower(s) : s; };
  l.PlaceholderList = {{"Z_" + family + "_A80_Z", v.prefix},
                       {"Z_" + family + "_A70_Z", cased(v.project)},
                       {"Z_TASK_SUFFIX_Z", cased(v.task_suffix)},
                       {"Z_PROC_SUFFIX_Z", cased(v.proc_suffix)}};
  // Rows that never act: the task file is its template with the placeholders
  // replaced, and an earlier task file is kept as it is.
  EditEvent del{"DONE", "ONE", "DELETE_BETWEEN", "(* _ZDUMMY.._ *)", "(* _..ZDUMMY_ *)", "", ""};
  EditEvent ins{"DONE", "ONE", "INSERT_BEFORE", "(* _..ZDUMMY_ *)", "(* _..ZDUMMY_ *)", "", ""};
  l.ProcEventList = {del, ins};
}

// The read server's placeholders: the module prefix and, in every line of
// an earlier file too, the main table's database and table names.
void ReadServerWords(KindEditLists& l, const char* prefix_word, const ServerListValues& v) {
  l.PlaceholderList = {{prefix_word, v.prefix}, {"_A04_", v.main_long}, {"_A04M_", v.main_table}};
  l.OldPlaceholderList = {{"_A04_", v.main_long}, {"_A04M_", v.main_table}};
}

}  // namespace

void InitEventsTSRV(EditListStore& store, const ServerListValues& v) { TaskFile(store, "TSRV", "MTAB", v); }

void InitEventsASRV(EditListStore& store, const ServerListValues& v) {
  Groups(store, "ASRV", v,
         {"DECLARATIONS_COMBUF_A1", "DECLARATIONS_COMBUF_A2", "DECLARATIONS_COMBUF_D1", "DECLARATIONS_COMBUF_D2"});
}

void InitEventsDSRV(EditListStore& store, const ServerListValues& v) {
  Groups(store, "DSRV", v, {"DECLARATIONS_COMBUF_A", "DECLARATIONS_COMBUF_D"});
}

void InitEventsCSRV(EditListStore& store, const ServerListValues& v) {
  Groups(store, "CSRV", v, {"FROM_REQ", "TO_REQ"});
}

void InitEventsRSRV(EditListStore& store, const ServerListValues& v) {
  KindEditLists& l = Fresh(store, "RSRV");
  ReadServerWords(l, "Z_MTAB_A80_Z", v);
  EventRows& c = l.ProcEventList;
  for (const char* mode : {"FIRST", "PREV", "NEXT", "LAST"})
    for (const char* section : {"SELECT", "WHERE", "ORDER", "INTO"})
      Pair(c, std::string("get_record_") + mode + "_" + section);
  for (const char* section : {"SELECT", "INTO", "WHERE", "ORDER"}) Pair(c, std::string("get_record_MATCH_") + section);
  if (v.env == "NTX12")
    for (const char* mode : {"FIRST", "PREV", "NEXT", "LAST", "MATCH"})
      for (const char* section : {"BINDPARAM", "BINDCOL"})
        Pair(c, std::string("get_record_") + mode + "_" + section);
  AddEvent(c, "NEW_CHK_CHILD", "(* _Zchk_childs_CT_ *)", "(* _Zchk_childs_CT_ *)");
  AddEvent(c, "NEW_GETREL_LEVEL1", "(* _Zget_record_SR_*_ *)", "(* _Zget_record_SR_*_ *)");
  AddEvent(c, "NEW_GETREL_LEVEL2", "(* _..Zget_record_SR_%_ *)", "(* _..Zget_record_SR_%_ *)");
}

void InitEventsWSRV(EditListStore& store, const ServerListValues& v) {
  KindEditLists& l = Fresh(store, "WSRV");
  ReadServerWords(l, "Z_MTAB_A80_Z", v);
  const bool ntx12 = v.env == "NTX12";
  EventRows& c = l.ProcEventList;
  Pair(c, "update_record_SET_TRANS");
  Pair(c, "insert_record_SET_TRANS");
  if (ntx12) Pair(c, "save_record_UPDATE0");
  Pair(c, "save_record_UPDATE1");
  Pair(c, "save_record_UPDATE2");
  if (ntx12) Pair(c, "save_record_INSERT0");
  Pair(c, "save_record_INSERT1");
  Pair(c, "save_record_INSERT2");
  if (ntx12) Pair(c, "delete_record_0");
  Pair(c, "delete_record_1");
  AddEvent(c, "NEW_SAVEREL", "(* _Zsave_record_SR_ *)", "(* _Zsave_record_SR_ *)");
}

void InitEventsSTSRV(EditListStore& store, const ServerListValues& v) { TaskFile(store, "STSRV", "STAB", v); }

void InitEventsSASRV(EditListStore& store, const ServerListValues& v) {
  Groups(store, "SASRV", v,
         {"DECLARATIONS_COMBUF_A1", "DECLARATIONS_SEL_VALUES_A", "DECLARATIONS_PSIZE_A", "DECLARATIONS_COMBUF_A2",
          "DECLARATIONS_COMBUF_D1", "DECLARATIONS_SEL_VALUES_D", "DECLARATIONS_PSIZE_D", "DECLARATIONS_COMBUF_D2",
          "DECLARATIONS_COMBUF_P"},
         "Z_STAB_A80_Z");
}

void InitEventsSDSRV(EditListStore& store, const ServerListValues& v) {
  Groups(store, "SDSRV", v,
         {"DECLARATIONS_SEL_VALUES_A", "DECLARATIONS_PSIZE_A", "DECLARATIONS_COMBUF_A", "DECLARATIONS_SEL_VALUES_D",
          "DECLARATIONS_PSIZE_D", "DECLARATIONS_COMBUF_D", "DECLARATIONS_COMBUF_P"},
         "Z_STAB_A80_Z");
}

void InitEventsSCSRV(EditListStore& store, const ServerListValues& v) {
  Groups(store, "SCSRV", v, {"FROM_REQ", "TO_REQ"}, "Z_STAB_A80_Z");
}

void InitEventsSRSRV(EditListStore& store, const ServerListValues& v) {
  KindEditLists& l = Fresh(store, "SRSRV");
  ReadServerWords(l, "Z_STAB_A80_Z", v);
  for (const char* region : {"SELECT", "FROM_REL", "WHERE", "ORDERBY", "SKIPINTO", "INTO", "MOVE"})
    Pair(l.ProcEventList, std::string("get_page_") + region);
  if (v.env == "NTX12")
    for (const char* region : {"BINDPARAM", "BINDCOL"}) Pair(l.ProcEventList, std::string("get_page_") + region);
}

}  // namespace generator::tpserver
