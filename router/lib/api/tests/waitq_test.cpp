// The engine's wait queues of messages to applications: order, draining in
// turn over the channels, fullness and the forced close of a channel whose
// application does not read, removal at a close and at an application's
// death.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/api/api_chan.h"
#include "router/lib/api/api_waitq.h"
#include "router/lib/kernel/knl_ipc.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/tests/kernel_env.h"

namespace {

struct Written {
  uint32_t ipchdl;
  std::string text;
};

// Links that take messages while `open` is set; what they took, in order.
struct Fixture {
  bool open = true;
  int take = -1;  // how many more writes the links take while open; -1 any
  std::vector<Written> written;
  std::vector<std::pair<int32_t, api_msg_close_t>> closes;
  api_waitq_t q{api_waitq_t::ports_t{
      [this](uint32_t ipchdl, const ipc_msg_array_t* pieces) {
        if (!open || take == 0) return false;
        if (take > 0) --take;
        std::string text;
        for (const ipc_msg_array_t* a = pieces; a->msgptr_p; ++a)
          text.append(static_cast<const char*>(a->msgptr_p), a->msglen);
        written.push_back({ipchdl, text});
        return true;
      },
      [this](int32_t evtcod, const api_msg_close_t& close) { closes.push_back({evtcod, close}); }}};

  void Send(uint32_t ipchdl, uint32_t channel, const std::string& text, uint32_t fac_id = 7, uint32_t kind = 1) {
    const ipc_msg_array_t pieces[2] = {{text.data(), static_cast<uint32_t>(text.size())}, {nullptr, 0}};
    q.send(fac_id, kind, ipchdl, channel, pieces);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const Written& w : written) t.push_back(w.text);
    return t;
  }
  const api_waitq_chan_t* Queue(uint32_t ipchdl, uint32_t channel) const {
    for (const api_waitq_chan_t& c : q.queues())
      if (c.ipchdl == ipchdl && c.channel == channel) return &c;
    return nullptr;
  }
};

TEST(WaitQueues, AMessageToAWritableLinkGoesOutAndMakesNoQueue) {
  Fixture f;
  f.Send(3, 1, "one");
  EXPECT_EQ(f.Texts(), std::vector<std::string>{"one"});
  EXPECT_TRUE(f.q.queues().empty());
}

TEST(WaitQueues, OnceAMessageWaitsTheNextWaitsBehindItAndBothGoInOrder) {
  Fixture f;
  f.open = false;
  f.Send(3, 1, "one");
  f.open = true;
  f.Send(3, 1, "two");  // the link takes data again, but "one" waits
  EXPECT_TRUE(f.written.empty());
  const api_waitq_chan_t* c = f.Queue(3, 1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->waitq_length, 2);
  EXPECT_EQ(c->waitq_bytes, 6u);
  EXPECT_EQ(c->fac_id, 7u);
  EXPECT_EQ(c->kind, 1u);
  f.q.can_send();
  EXPECT_EQ(f.Texts(), (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(f.q.queues().empty());
  // Once drained, a message goes out directly again.
  f.Send(3, 1, "three");
  EXPECT_EQ(f.written.size(), 3u);
}

TEST(WaitQueues, TheChannelsOfOneApplicationDrainInTurn) {
  Fixture f;
  f.open = false;
  for (const char* t : {"a1", "a2", "a3"}) f.Send(3, 1, t);
  for (const char* t : {"b1", "b2"}) f.Send(3, 2, t);
  f.open = true;
  f.q.can_send();
  EXPECT_EQ(f.Texts(), (std::vector<std::string>{"a1", "b1", "a2", "b2", "a3"}));
}

TEST(WaitQueues, AFailedWriteLeavesTheMessageWaiting) {
  Fixture f;
  f.open = false;
  f.Send(3, 1, "one");
  f.q.can_send();
  ASSERT_NE(f.Queue(3, 1), nullptr);
  EXPECT_EQ(f.Queue(3, 1)->waitq_length, 1);
  f.open = true;
  f.q.can_send();
  EXPECT_EQ(f.Texts(), std::vector<std::string>{"one"});
}

// A queue of `bytes` bytes on channel 1 of application 3.
void FillTo(Fixture& f, uint32_t bytes, uint32_t kind = 1) {
  f.open = false;
  f.Send(3, 1, std::string(bytes, 'x'), 7, kind);
}

TEST(WaitQueues, AQueueIsFullFromItsLimitOn) {
  const struct {
    uint32_t bytes;
    bool full;
  } cases[] = {{99999, false}, {100000, true}, {150000, true}};
  for (const auto& c : cases) {
    Fixture f;
    FillTo(f, c.bytes);
    EXPECT_EQ(f.q.fac_full(7, 1), c.full) << c.bytes;
    EXPECT_FALSE(f.q.fac_full(7, 0)) << "another kind";
    EXPECT_FALSE(f.q.fac_full(8, 1)) << "another facility";
  }
}

TEST(WaitQueues, TheFullestQueueOfTheFacilityAndKindDecides) {
  Fixture f;
  f.open = false;
  f.Send(3, 1, std::string(10, 'x'), 7, 1);
  f.Send(4, 1, std::string(100000, 'x'), 7, 0);  // a server's
  f.Send(5, 2, std::string(100000, 'x'), 7, 1);
  EXPECT_TRUE(f.q.fac_full(7, 1));
  EXPECT_EQ(f.Queue(5, 2)->full_count, 1u);
  EXPECT_EQ(f.Queue(4, 1)->full_count, 0u);
  EXPECT_EQ(f.Queue(3, 1)->full_count, 0u);
}

TEST(WaitQueues, AWrittenMessageResetsHowOftenTheQueueWasFoundFull) {
  Fixture f;
  FillTo(f, 100000);
  f.Send(3, 1, "next");
  EXPECT_TRUE(f.q.fac_full(7, 1));
  EXPECT_TRUE(f.q.fac_full(7, 1));
  EXPECT_EQ(f.Queue(3, 1)->full_count, 2u);
  // Only the big message goes before the link is full again.
  f.open = true;
  f.take = 1;
  f.q.can_send();
  ASSERT_NE(f.Queue(3, 1), nullptr);
  EXPECT_EQ(f.Queue(3, 1)->full_count, 0u);
}

TEST(WaitQueues, AChannelFoundFullTooOftenIsClosedByForce) {
  for (uint32_t kind : {1u, 0u}) {
    Fixture f;
    FillTo(f, 100000, kind);
    f.Send(3, 1, "more", 7, kind);
    for (uint32_t i = 0; i < API_MAX_CHANNEL_FULL_COUNT; ++i) ASSERT_TRUE(f.q.fac_full(7, kind)) << i;
    EXPECT_TRUE(f.closes.empty());
    EXPECT_FALSE(f.q.fac_full(7, kind));
    // The engine's close handlers run as if the application had closed it.
    ASSERT_EQ(f.closes.size(), 1u);
    EXPECT_EQ(f.closes[0].first,
              kind == 1 ? int32_t{API_EVT_APP2ACP_CLOSE_CLIENT} : int32_t{API_EVT_APP2ACP_CLOSE_SERVER});
    const api_msg_close_t& c = f.closes[0].second;
    EXPECT_EQ(c.pid, 0u);
    EXPECT_EQ(c.ipchdl, 3u);
    EXPECT_EQ(c.channel, 1u);
    EXPECT_EQ(c.seq_nr, 0u);
    EXPECT_EQ(c.fac_id, 7u);
    EXPECT_EQ(c.flags, 0u);
    // Only the closed message is left; later messages are dropped.
    const api_waitq_chan_t* q = f.Queue(3, 1);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->waitq_length, -1);
    EXPECT_EQ(q->waitq_bytes, 68u);
    f.Send(3, 1, "dropped", 7, kind);
    EXPECT_EQ(q->msgs.size(), 1u);
    // The close the engine raised keeps the closed message.
    f.q.close_channel(c);
    ASSERT_NE(f.Queue(3, 1), nullptr);
    EXPECT_EQ(f.Queue(3, 1)->waitq_length, -2);
    f.open = true;
    f.q.can_send();
    ASSERT_EQ(f.written.size(), 1u);
    const std::string& m = f.written[0].text;
    ASSERT_EQ(m.size(), 68u);
    uint32_t words[5];
    memcpy(words, m.data(), sizeof words);
    EXPECT_EQ(words[0], 1u);   // channel
    EXPECT_EQ(words[1], 7u);   // facility
    EXPECT_EQ(words[2], 10u);  // closed
    EXPECT_EQ(words[3], 0u);   // user handle
    EXPECT_EQ(words[4], 8u);   // length
    qbx_status_t sts;
    memcpy(&sts, m.data() + 60, 4);
    EXPECT_EQ(sts, QBX_STS_CACHEXHAU);
    EXPECT_TRUE(f.q.queues().empty());
  }
}

TEST(WaitQueues, ClosesAndDeathsRemoveTheirQueues) {
  const struct {
    const char* name;
    uint32_t ipchdl, channel;
    bool death;
    std::vector<std::pair<uint32_t, uint32_t>> left;
  } cases[] = {
      {"one channel", 3, 1, false, {{3, 2}, {4, 1}}},
      {"channel 0: all of the application", 3, 0, false, {{4, 1}}},
      {"death", 3, 0, true, {{4, 1}}},
      {"another application's channel", 5, 1, false, {{3, 1}, {3, 2}, {4, 1}}},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.open = false;
    f.Send(3, 1, "a");
    f.Send(3, 2, "b");
    f.Send(4, 1, "c");
    if (c.death)
      f.q.app_has_died(c.ipchdl);
    else
      f.q.close_channel(api_msg_close_t{0, c.ipchdl, c.channel, 0, 7, 0});
    std::vector<std::pair<uint32_t, uint32_t>> left;
    for (const api_waitq_chan_t& q : f.q.queues()) left.push_back({q.ipchdl, q.channel});
    EXPECT_EQ(left, c.left) << c.name;
  }
}

// What an operator's LIST walks: the head of the queues (1403) without an
// owner, each channel's queue (1404) under it in creation order with its
// counts, each waiting message (1405) under its queue, oldest first; a queue
// that drains or closes leaves the record manager with its messages.
TEST(WaitQueues, TheQueuesAndTheirMessagesAreRecordsOfTheRecordManager) {
  struct Rec {
    uint32_t ipchdl, channel;
    int32_t length;
    uint32_t bytes;
    std::vector<std::string> msgs;
    bool operator==(const Rec& o) const {
      return ipchdl == o.ipchdl && channel == o.channel && length == o.length && bytes == o.bytes && msgs == o.msgs;
    }
  };
  auto records = [](const api_waitq_t&) {
    std::vector<Rec> out;
    uint32_t hctx = 0;
    void* head = nullptr;
    for (void* h; (h = rdm_find(nullptr, 1403, &hctx));) head = h;  // the newest head is this fixture's
    if (!head) return out;
    uint32_t ctx = 0;
    while (auto* q = static_cast<api_channelq_t*>(rdm_find(head, 1404, &ctx))) {
      Rec r{q->ipchdl, q->channel, q->waitq_length, q->waitq_bytes, {}};
      uint32_t mctx = 0;
      while (auto* m = static_cast<api_save_msg_t*>(rdm_find(q, 1405, &mctx)))
        r.msgs.emplace_back(static_cast<const char*>(m->msg), m->msglen);
      out.push_back(r);
    }
    return out;
  };
  Fixture f;
  f.open = false;
  f.Send(3, 2, "one");
  f.Send(4, 1, "xy");
  f.Send(3, 2, "three");
  EXPECT_EQ(records(f.q), (std::vector<Rec>{{3, 2, 2, 8, {"one", "three"}}, {4, 1, 1, 2, {"xy"}}}));
  f.open = true;
  f.take = 1;
  f.q.can_send();
  EXPECT_EQ(records(f.q), (std::vector<Rec>{{3, 2, 1, 5, {"three"}}, {4, 1, 1, 2, {"xy"}}}));
  f.q.close_channel(api_msg_close_t{0, 4, 1, 0, 7, 0});
  EXPECT_EQ(records(f.q), (std::vector<Rec>{{3, 2, 1, 5, {"three"}}}));
  f.take = -1;
  f.q.can_send();
  EXPECT_EQ(records(f.q), std::vector<Rec>{});
}

TEST(WaitQueues, AnApplicationsDeathRemovesTheClosedMessageOfAForcedClose) {
  Fixture f;
  FillTo(f, 100000);
  for (uint32_t i = 0; i <= API_MAX_CHANNEL_FULL_COUNT; ++i) f.q.fac_full(7, 1);
  ASSERT_EQ(f.closes.size(), 1u);
  f.q.app_has_died(3);
  EXPECT_TRUE(f.q.queues().empty());
}

// An application's death is traced as the close of every channel of it:
// the rundown, then each queue it deletes with its messages and bytes.
TEST(WaitQueues, AnApplicationsDeathTracesEachQueueItDeletes) {
  router_test::StartKernel();
  ASSERT_NE(err_global_trace_id, nullptr);
  Fixture f;
  f.open = false;
  f.Send(813, 1, "ab");
  f.Send(813, 1, "cde");
  f.Send(813, 2, "f");
  f.Send(814, 1, "g");
  router_test::TraceLog trace;
  f.q.app_has_died(813);
  EXPECT_TRUE(trace.Has("api_cb_acp_app_has_died?application rundown IPCHDL 813"));
  EXPECT_TRUE(trace.Has(
      "api_cb_app2acp_close_channel?deleting channel wait Q for IPCHDL 813 CH 1 MSGS 2 BYTES 5"));
  EXPECT_TRUE(trace.Has(
      "api_cb_app2acp_close_channel?deleting channel wait Q for IPCHDL 813 CH 2 MSGS 1 BYTES 1"));
  EXPECT_FALSE(trace.Has("deleting channel wait Q for IPCHDL 814"));
  ASSERT_EQ(f.q.queues().size(), 1u);
  EXPECT_EQ(f.q.queues().front().ipchdl, 814u);
}

// Each step of a queue's life writes its trace line: created when a message
// must wait, full, closed by force, deleted once drained.
TEST(WaitQueues, EachStepOfAQueuesLifeIsTraced) {
  router_test::StartKernel();
  ASSERT_NE(err_global_trace_id, nullptr);
  Fixture f;
  f.open = false;
  router_test::TraceLog trace;
  f.Send(815, 2, std::string(100000, 'x'));
  EXPECT_TRUE(trace.Has("api_send_acp_msg_to_app?msg wait Q created on CH 2 IPCHDL 815"));
  EXPECT_TRUE(f.q.fac_full(7, 1));
  EXPECT_TRUE(trace.Has("api__channelq_full?channel full, IPCHDL 815 CH 2 MSGS 1 BYTES 100000"));
  for (uint32_t i = 1; i <= API_MAX_CHANNEL_FULL_COUNT; ++i) f.q.fac_full(7, 1);
  EXPECT_TRUE(trace.Has(
      "api__channelq_full?channel overflow, discarding wait Q IPCHDL 815 CH 2 MSGS 1 BYTES 100000"));
  f.open = true;
  f.q.can_send();
  EXPECT_TRUE(trace.Has("api_cb_acp_ipc_can_send?msg wait Q deleted on CH 2 IPCHDL 815"));
  EXPECT_TRUE(f.q.queues().empty());
}

}  // namespace
