// The engine's wait queues of messages to applications: one per application
// channel whose messages could not be written at once, drained in order when
// the IPC layer reports that links take data again, and closed by force when
// its application does not read.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <functional>
#include <list>
#include <vector>

#include "router/lib/api/api.h"
#include "router/lib/kernel/qbx_status.h"

struct ipc_msg_array_t;

// A queue holding at least this many bytes is full.
extern uint32_t API_MAX_CHANNEL_WAITQ_BYTES;
// How often a full queue may be found full before its channel is closed by
// force.
extern uint32_t API_MAX_CHANNEL_FULL_COUNT;

// The close of a channel as an application sends it (24 bytes).
struct api_msg_close_t {
  uint32_t pid;
  uint32_t ipchdl;
  uint32_t channel;
  uint32_t seq_nr;
  uint32_t fac_id;
  uint32_t flags;
};
static_assert(sizeof(api_msg_close_t) == 24, "close request");

// One waiting message: a copy of the whole message, its pieces joined, and
// its record (api_save_msg_t, owned by the channel's record) that points at
// the copy.
struct api_waitq_msg_t {
  std::vector<uint8_t> bytes;
  api_save_msg_t* rec = nullptr;
};

// The wait queue of one channel: the fields of its record (api_channelq_t,
// owned by the head of all wait queues, in creation order), with the facility
// by its handle (the record points at the facility's entry, where the engine
// has one), and the waiting messages, oldest first.
struct api_waitq_chan_t {
  uint32_t fac_id = 0;
  uint32_t ipchdl = 0;
  uint32_t channel = 0;
  // Waiting messages; -1 after an overflow (only the final closed message
  // is left, new messages are dropped), -2 once the channel's close has
  // also been seen.
  int32_t waitq_length = 0;
  uint32_t waitq_bytes = 0;
  uint32_t kind = 0;  // 1 a client channel, 0 any other
  uint32_t full_count = 0;
  std::deque<api_waitq_msg_t> msgs;
  api_channelq_t* rec = nullptr;
};

class api_waitq_t {
 public:
  struct ports_t {
    // Writes a message given in pieces (ending with a null piece) without
    // blocking; false when the link cannot take it now.
    std::function<bool(uint32_t ipchdl, const ipc_msg_array_t* pieces)> write;
    // Raises a channel's close inside the engine, as if its application had
    // closed it.
    std::function<void(int32_t evtcod, const api_msg_close_t& close)> raise_close;
  };
  explicit api_waitq_t(ports_t ports);
  ~api_waitq_t();
  api_waitq_t(const api_waitq_t&) = delete;
  api_waitq_t& operator=(const api_waitq_t&) = delete;

  // Delivers one message to a channel: at once while nothing of the channel
  // waits and the link takes it, else behind the channel's waiting ones.
  void send(uint32_t fac_id, uint32_t kind, uint32_t ipchdl, uint32_t channel, const ipc_msg_array_t* pieces);
  // The links take data again: passes over the queues, one message per
  // channel in turn, until a pass sends nothing.
  void can_send();
  // The close of a channel (channel 0: every channel of the application).
  void close_channel(const api_msg_close_t& close);
  // The application has died: every queue of it goes.
  void app_has_died(uint32_t ipchdl);
  // A facility's entry is about to be freed: the records of its queues
  // point at none from now on.
  void facility_gone(const ncf_fdb_t* fdb);
  // Whether the fullest queue of a facility and kind is full.
  bool fac_full(uint32_t fac_id, uint32_t kind);
  bool channelq_full(api_waitq_chan_t& q);

  const std::list<api_waitq_chan_t>& queues() const { return queues_; }

 private:
  void overflow(api_waitq_chan_t& q);
  void add_msg(api_waitq_chan_t& q, std::vector<uint8_t> m);
  void drop_msgs(api_waitq_chan_t& q);
  void drop_queue(api_waitq_chan_t& q);

  ports_t ports_;
  api_channelq_hdr_t* hdr_ = nullptr;
  std::list<api_waitq_chan_t> queues_;
};
