// The engine's wait queues of messages to applications.
#include "router/lib/api/api_waitq.h"

#include <algorithm>
#include <cstring>

#include "router/lib/api/api_chan.h"
#include "router/lib/api/api_msg.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl_ipc.h"

uint32_t API_MAX_CHANNEL_WAITQ_BYTES = 100000;
uint32_t API_MAX_CHANNEL_FULL_COUNT = 2000;

namespace {

// Bytes kept for one channel whatever flow control says: beyond them the
// channel is closed by force at once, so that an application that stops
// reading cannot take the engine's memory with messages no credit governs
// (answers to information requests, router events).
constexpr uint32_t kHardLimitBytes = 16u << 20;

constexpr int32_t kWaitqMtClosed = 10;

int WqInt(uint32_t v) { return static_cast<int>(v); }
int WqCh(uint32_t channel) { return static_cast<int>(channel & 0xFFFFu); }

}  // namespace

void api_waitq_t::send(uint32_t fac_id, uint32_t kind, uint32_t ipchdl, uint32_t channel,
                       const ipc_msg_array_t* pieces) {
  auto q = std::find_if(queues_.begin(), queues_.end(),
                        [&](const api_waitq_chan_t& c) { return c.ipchdl == ipchdl && c.channel == channel; });
  if (q == queues_.end() && ports_.write(ipchdl, pieces)) return;
  if (q == queues_.end()) {
    api_waitq_chan_t c;
    c.fac_id = fac_id;
    c.ipchdl = ipchdl;
    c.channel = channel;
    c.kind = kind;
    queues_.push_back(std::move(c));
    q = std::prev(queues_.end());
    ERR_TRACE(env_sbs_api, "api_send_acp_msg_to_app?msg wait Q created on CH %d IPCHDL %d", WqCh(channel), WqInt(ipchdl));
  }
  if (q->waitq_length < 0) return;  // overflowed: dropped
  std::vector<uint8_t> m;
  for (const ipc_msg_array_t* a = pieces; a->msgptr_p; ++a) {
    const auto* from = static_cast<const uint8_t*>(a->msgptr_p);
    m.insert(m.end(), from, from + a->msglen);
  }
  q->waitq_length += 1;
  q->waitq_bytes += static_cast<uint32_t>(m.size());
  q->msgs.push_back(std::move(m));
  if (q->waitq_bytes > kHardLimitBytes) overflow(*q);
}

void api_waitq_t::can_send() {
  for (bool sent = true; sent;) {
    sent = false;
    for (auto q = queues_.begin(); q != queues_.end();) {
      if (q->msgs.empty()) {
        ERR_TRACE(env_sbs_api, "api_cb_acp_ipc_can_send?msg wait Q deleted on CH %d IPCHDL %d", WqCh(q->channel),
                  WqInt(q->ipchdl));
        q = queues_.erase(q);
        continue;
      }
      const std::vector<uint8_t>& m = q->msgs.front();
      const ipc_msg_array_t pieces[2] = {{m.data(), static_cast<uint32_t>(m.size())}, {nullptr, 0}};
      if (ports_.write(q->ipchdl, pieces)) {
        q->full_count = 0;
        if (q->waitq_length > 0) q->waitq_length -= 1;
        q->waitq_bytes -= static_cast<uint32_t>(m.size());
        q->msgs.pop_front();
        sent = true;
      }
      ++q;
    }
  }
}

void api_waitq_t::close_channel(const api_msg_close_t& close) {
  for (auto q = queues_.begin(); q != queues_.end();) {
    if (q->ipchdl != close.ipchdl || (close.channel != 0 && q->channel != close.channel)) {
      ++q;
      continue;
    }
    if (q->waitq_length == -1) {
      // Its final closed message is still to be delivered.
      q->waitq_length = -2;
      ++q;
    } else {
      ERR_TRACE(env_sbs_api,
                "api_cb_app2acp_close_channel?deleting channel wait Q for IPCHDL %d CH %d MSGS %d BYTES %d",
                WqInt(q->ipchdl), WqCh(q->channel), static_cast<int>(q->msgs.size()), WqInt(q->waitq_bytes));
      q = queues_.erase(q);
    }
    if (close.channel != 0) return;
  }
}

void api_waitq_t::app_has_died(uint32_t ipchdl) {
  ERR_TRACE(env_sbs_api, "api_cb_acp_app_has_died?application rundown IPCHDL %d", WqInt(ipchdl));
  // As the close of every channel of the application: each queue it deletes
  // is traced.
  close_channel(api_msg_close_t{0, ipchdl, 0, 0, 0, 0});
  // Nothing is delivered to an application that has gone, not even the
  // closed message of a channel closed by force, which that close keeps.
  queues_.remove_if([&](const api_waitq_chan_t& q) { return q.ipchdl == ipchdl; });
}

bool api_waitq_t::fac_full(uint32_t fac_id, uint32_t kind) {
  api_waitq_chan_t* fullest = nullptr;
  for (api_waitq_chan_t& q : queues_)
    if (q.fac_id == fac_id && q.kind == kind && q.waitq_bytes > 0 && (!fullest || q.waitq_bytes > fullest->waitq_bytes))
      fullest = &q;
  return fullest && channelq_full(*fullest);
}

bool api_waitq_t::channelq_full(api_waitq_chan_t& q) {
  if (q.waitq_bytes < API_MAX_CHANNEL_WAITQ_BYTES) return false;
  if (q.full_count++ < API_MAX_CHANNEL_FULL_COUNT) {
    ERR_TRACE(env_sbs_api, "api__channelq_full?channel full, IPCHDL %d CH %d MSGS %d BYTES %d", WqInt(q.ipchdl),
              WqCh(q.channel), static_cast<int>(q.msgs.size()), WqInt(q.waitq_bytes));
    return true;
  }
  overflow(q);
  return false;
}

void api_waitq_t::overflow(api_waitq_chan_t& q) {
  ERR_TRACE(env_sbs_api, "api__channelq_full?channel overflow, discarding wait Q IPCHDL %d CH %d MSGS %d BYTES %d",
            WqInt(q.ipchdl), WqCh(q.channel), static_cast<int>(q.msgs.size()), WqInt(q.waitq_bytes));
  // Every close handler of the engine runs as if the application had closed
  // the channel.
  const api_msg_close_t close{0, q.ipchdl, q.channel, 0, q.fac_id, 0};
  ports_.raise_close(q.kind == 1 ? API_EVT_APP2ACP_CLOSE_CLIENT : API_EVT_APP2ACP_CLOSE_SERVER, close);
  q.msgs.clear();
  std::vector<uint8_t> m;
  m.resize(68);
  api_build_status_data_msg(q.channel, q.fac_id, kWaitqMtClosed, QBX_STS_CACHEXHAU, 0, m.data());
  q.msgs.push_back(std::move(m));
  q.waitq_length = -1;
  q.waitq_bytes = 68;
}
