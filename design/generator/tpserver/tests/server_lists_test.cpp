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

}  // namespace
}  // namespace generator::tpserver
