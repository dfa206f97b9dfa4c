// The engine's wait queues of messages to applications.
#include "router/lib/api/api_waitq.h"

#include <algorithm>
#include <cstring>

#include "router/lib/api/api_chan.h"
#include "router/lib/api/api_msg.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl_ipc.h"
#include "router/lib/kernel/rdm.h"

uint32_t API_MAX_CHANNEL_WAITQ_BYTES = 100000;
uint32_t API_MAX_CHANNEL_FULL_COUNT = 2000;

namespace {

// Bytes kept for one channel whatever flow control says: beyond them the
// channel is closed by force at once, so that an application that stops
// reading cannot take the engine's memory with messages no credit governs
// (answers to information requests, router events).
constexpr uint32_t kHardLimitBytes = 16u << 20;

constexpr int32_t kWaitqMtClosed = 10;

constexpr int kDtChannelqHdr = 1403;
constexpr int kDtChannelq = 1404;
constexpr int kDtSaveMsg = 1405;

// The facility entry of a handle, where the network configuration is
// linked in (the engine); none elsewhere.
extern "C" ncf_fdb_t* ncf_handle_to_fdb(uint32_t facility_number) __attribute__((weak));

ncf_fdb_t* FacilityEntry(uint32_t fac_id) { return ncf_handle_to_fdb ? ncf_handle_to_fdb(fac_id) : nullptr; }

int WqInt(uint32_t v) { return static_cast<int>(v); }
int WqCh(uint32_t channel) { return static_cast<int>(channel & 0xFFFFu); }

// The record of a queue shows its counts as they are now.
void SyncRecord(api_waitq_chan_t& q) {
  q.rec->ipchdl = q.ipchdl;
  q.rec->channel = q.channel;
  q.rec->waitq_length = q.waitq_length;
  q.rec->waitq_bytes = q.waitq_bytes;
  q.rec->kind = q.kind;
  q.rec->full_count = q.full_count;
}

}  // namespace

api_waitq_t::api_waitq_t(ports_t ports) : ports_(std::move(ports)) {
  api_init_ddc_data();
  hdr_ = static_cast<api_channelq_hdr_t*>(rdm_create_record(env_sbs_api, nullptr, kDtChannelqHdr));
  hdr_->unused = 0;
}

api_waitq_t::~api_waitq_t() {
  for (api_waitq_chan_t& q : queues_) drop_queue(q);
  rdm_delete_record(env_sbs_api, hdr_);
}

void api_waitq_t::add_msg(api_waitq_chan_t& q, std::vector<uint8_t> m) {
  auto* rec = static_cast<api_save_msg_t*>(rdm_create_record(env_sbs_api, q.rec, kDtSaveMsg));
  q.msgs.push_back(api_waitq_msg_t{std::move(m), rec});
  // The copy stays where it is while it waits: the deque moves no element
  // at its ends.
  rec->msg = q.msgs.back().bytes.data();
  rec->msglen = static_cast<uint32_t>(q.msgs.back().bytes.size());
}

void api_waitq_t::drop_msgs(api_waitq_chan_t& q) {
  for (api_waitq_msg_t& m : q.msgs) rdm_delete_record(env_sbs_api, m.rec);
  q.msgs.clear();
}

void api_waitq_t::drop_queue(api_waitq_chan_t& q) {
  drop_msgs(q);
  rdm_delete_record(env_sbs_api, q.rec);
  q.rec = nullptr;
}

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
    c.rec = static_cast<api_channelq_t*>(rdm_create_record(env_sbs_api, hdr_, kDtChannelq));
    c.rec->fac_id = FacilityEntry(fac_id);
    queues_.push_back(std::move(c));
    q = std::prev(queues_.end());
    SyncRecord(*q);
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
  add_msg(*q, std::move(m));
  SyncRecord(*q);
  if (q->waitq_bytes > kHardLimitBytes) overflow(*q);
}

void api_waitq_t::facility_gone(const ncf_fdb_t* fdb) {
  for (api_waitq_chan_t& q : queues_)
    if (q.rec->fac_id == fdb) q.rec->fac_id = nullptr;
}

void api_waitq_t::can_send() {
  for (bool sent = true; sent;) {
    sent = false;
    for (auto q = queues_.begin(); q != queues_.end();) {
      if (q->msgs.empty()) {
        ERR_TRACE(env_sbs_api, "api_cb_acp_ipc_can_send?msg wait Q deleted on CH %d IPCHDL %d", WqCh(q->channel),
                  WqInt(q->ipchdl));
        drop_queue(*q);
        q = queues_.erase(q);
        continue;
      }
      const std::vector<uint8_t>& m = q->msgs.front().bytes;
      const ipc_msg_array_t pieces[2] = {{m.data(), static_cast<uint32_t>(m.size())}, {nullptr, 0}};
      if (ports_.write(q->ipchdl, pieces)) {
        q->full_count = 0;
        if (q->waitq_length > 0) q->waitq_length -= 1;
        q->waitq_bytes -= static_cast<uint32_t>(m.size());
        rdm_delete_record(env_sbs_api, q->msgs.front().rec);
        q->msgs.pop_front();
        SyncRecord(*q);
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
      SyncRecord(*q);
      ++q;
    } else {
      ERR_TRACE(env_sbs_api,
                "api_cb_app2acp_close_channel?deleting channel wait Q for IPCHDL %d CH %d MSGS %d BYTES %d",
                WqInt(q->ipchdl), WqCh(q->channel), static_cast<int>(q->msgs.size()), WqInt(q->waitq_bytes));
      drop_queue(*q);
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
  queues_.remove_if([&](api_waitq_chan_t& q) {
    if (q.ipchdl != ipchdl) return false;
    drop_queue(q);
    return true;
  });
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
    SyncRecord(q);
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
  drop_msgs(q);
  std::vector<uint8_t> m;
  m.resize(68);
  api_build_status_data_msg(q.channel, q.fac_id, kWaitqMtClosed, QBX_STS_CACHEXHAU, 0, m.data());
  add_msg(q, std::move(m));
  q.waitq_length = -1;
  q.waitq_bytes = 68;
  SyncRecord(q);
}
