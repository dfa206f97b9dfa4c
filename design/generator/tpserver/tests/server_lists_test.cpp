// The edit lists of the server files per environment.
#include <gtest/gtest.h>

#include "design/generator/tpserver/server_lists.h"

namespace generator::tpserver {
namespace {

TEST(ServerLists, RowCountsFollowTheEnvironment) {
  for (const char* env : {"QYP01", "QYX01", "TXX02", "NTX12"}) {
    EditListStore store;
    ServerListValues v{env, "ord", "Proj", "Tg", "Pg", "orders", "ORDERS_T"};
    InitEventsTSRV(store, v);
    InitEventsASRV(store, v);
    InitEventsDSRV(store, v);
    InitEventsCSRV(store, v);
    InitEventsRSRV(store, v);
    InitEventsWSRV(store, v);
    const bool ntx12 = std::string(env) == "NTX12";
    EXPECT_EQ(store.For("RSRV").ProcEventList.size(), ntx12 ? 63u : 43u) << env;
    EXPECT_EQ(store.For("WSRV").ProcEventList.size(), ntx12 ? 21u : 15u) << env;
    EXPECT_EQ(store.For("ASRV").ProcEventList.size(), 8u);
    EXPECT_EQ(store.For("CSRV").ProcEventList.size(), 4u);
    // The task file's rows never act; its project and suffixes are lower
    // case for TXX02.
    const KindEditLists& t = store.For("TSRV");
    EXPECT_EQ(t.ProcEventList.at(0).state, "DONE");
    EXPECT_EQ(t.PlaceholderList.at(1).value, std::string(env) == "TXX02" ? "proj" : "Proj");
    EXPECT_EQ(t.PlaceholderList.at(0).value, "ord");
    // MATCH in the order SELECT, INTO, WHERE, ORDER; the block rows last.
    const EventRows& r = store.For("RSRV").ProcEventList;
    EXPECT_EQ(r.at(35).first, "(* _..Zget_record_MATCH_INTO_ *)");
    EXPECT_EQ(r.back().command, "NEW_GETREL_LEVEL2");
    EXPECT_EQ(store.For("RSRV").OldPlaceholderList.size(), 2u);
    EXPECT_EQ(store.For("WSRV").ProcEventList.back().first, "(* _Zsave_record_SR_ *)");
  }
}

// Every row as "state scope command | first | second | param1 | param2".
std::vector<std::string> Rows(const EventRows& rows) {
  std::vector<std::string> out;
  for (const EditEvent& r : rows)
    out.push_back(r.state + " " + r.scope + " " + r.command + " | " + r.first + " | " + r.second + " | " + r.param1 +
                  " | " + r.param2);
  return out;
}

// A refreshed region: its DELETE_BETWEEN and INSERT_BEFORE rows.
void Region(std::vector<std::string>& rows, const std::string& name) {
  const std::string begin = "(* _Z" + name + ".._ *)", end = "(* _..Z" + name + "_ *)";
  rows.push_back("OPEN ONE DELETE_BETWEEN | " + begin + " | " + end + " |  | ");
  rows.push_back("OPEN ONE INSERT_BEFORE | " + end + " | " + end + " |  | ");
}

// The write server's regions in list order, the NTX12 binding regions only
// there, the save-block row last; its placeholders from the main table.
TEST(ServerLists, WriteServerRowsAndPlaceholders) {
  for (const char* env : {"QYP01", "QYX01", "TXX02", "NTX12"}) {
    SCOPED_TRACE(env);
    const bool ntx12 = std::string(env) == "NTX12";
    EditListStore store;
    ServerListValues v{env, "ord", "Proj", "Tg", "Pg", "orders", "ORDERS_T"};
    // A second call replaces every row, appended ones included.
    InitEventsWSRV(store, v);
    AddEvent(store.For("WSRV").ProcEventList, "DELETE_INCLUDE", "(* _Zsave_record_x*_ *)", "(* _..Zsave_record_x%_ *)");
    InitEventsWSRV(store, v);
    std::vector<std::string> want;
    for (const char* region : {"update_record_SET_TRANS", "insert_record_SET_TRANS", "save_record_UPDATE0",
                               "save_record_UPDATE1", "save_record_UPDATE2", "save_record_INSERT0",
                               "save_record_INSERT1", "save_record_INSERT2", "delete_record_0", "delete_record_1"})
      if (ntx12 || std::string(region).back() != '0') Region(want, region);
    want.push_back("OPEN ONE NEW_SAVEREL | (* _Zsave_record_SR_ *) | (* _Zsave_record_SR_ *) |  | ");
    const KindEditLists& l = store.For("WSRV");
    EXPECT_EQ(Rows(l.ProcEventList), want);
    ASSERT_EQ(l.PlaceholderList.size(), 3u);
    EXPECT_EQ(l.PlaceholderList[0].word + "=" + l.PlaceholderList[0].value, "Z_MTAB_A80_Z=ord");
    EXPECT_EQ(l.PlaceholderList[1].word + "=" + l.PlaceholderList[1].value, "_A04_=ORDERS_T");
    EXPECT_EQ(l.PlaceholderList[2].word + "=" + l.PlaceholderList[2].value, "_A04M_=orders");
    ASSERT_EQ(l.OldPlaceholderList.size(), 2u);
    EXPECT_EQ(l.OldPlaceholderList[0].word + "=" + l.OldPlaceholderList[0].value, "_A04_=ORDERS_T");
    EXPECT_EQ(l.OldPlaceholderList[1].word + "=" + l.OldPlaceholderList[1].value, "_A04M_=orders");
  }
}

// The task file's two rows that never act; the workspace and conversion
// groups in their order; one placeholder and no old placeholders there.
TEST(ServerLists, TaskWorkspaceAndConversionRows) {
  EditListStore store;
  ServerListValues v{"TXX02", "Ord", "Proj", "Tg", "Pg", "orders", "orders"};
  InitEventsTSRV(store, v);
  InitEventsASRV(store, v);
  InitEventsDSRV(store, v);
  InitEventsCSRV(store, v);
  EXPECT_EQ(Rows(store.For("TSRV").ProcEventList),
            (std::vector<std::string>{"DONE ONE DELETE_BETWEEN | (* _ZDUMMY.._ *) | (* _..ZDUMMY_ *) |  | ",
                                      "DONE ONE INSERT_BEFORE | (* _..ZDUMMY_ *) | (* _..ZDUMMY_ *) |  | "}));
  std::vector<std::string> words;
  for (const Placeholder& p : store.For("TSRV").PlaceholderList) words.push_back(p.word + "=" + p.value);
  EXPECT_EQ(words, (std::vector<std::string>{"Z_MTAB_A80_Z=Ord", "Z_MTAB_A70_Z=proj", "Z_TASK_SUFFIX_Z=tg",
                                             "Z_PROC_SUFFIX_Z=pg"}));
  const struct {
    const char* kind;
    std::vector<const char*> groups;
  } kinds[] = {{"ASRV",
                {"DECLARATIONS_COMBUF_A1", "DECLARATIONS_COMBUF_A2", "DECLARATIONS_COMBUF_D1",
                 "DECLARATIONS_COMBUF_D2"}},
               {"DSRV", {"DECLARATIONS_COMBUF_A", "DECLARATIONS_COMBUF_D"}},
               {"CSRV", {"FROM_REQ", "TO_REQ"}}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    std::vector<std::string> want;
    for (const char* g : k.groups) Region(want, g);
    const KindEditLists& l = store.For(k.kind);
    EXPECT_EQ(Rows(l.ProcEventList), want);
    ASSERT_EQ(l.PlaceholderList.size(), 1u);
    EXPECT_EQ(l.PlaceholderList[0].word + "=" + l.PlaceholderList[0].value, "Z_MTAB_A80_Z=Ord");
    EXPECT_TRUE(l.OldPlaceholderList.empty());
    EXPECT_TRUE(store.For("TSRV").OldPlaceholderList.empty());
  }
}

}  // namespace
}  // namespace generator::tpserver
