// Pieces of the journal shared by its own modules, the verification tool and
// the tests.
#pragma once

#include "router/lib/journal/jnl.h"
#include "router/lib/kernel/knl_jnl.h"

namespace jnlcore {
class Journal;
}

// Marks the journal at work on this thread, for as long as it lives: an
// allocation that fails meanwhile stops the process (the handler that
// jnl_startup installs).
class jnl_memory_scope {
 public:
  jnl_memory_scope() { ++depth_; }
  ~jnl_memory_scope() { --depth_; }
  jnl_memory_scope(const jnl_memory_scope&) = delete;
  jnl_memory_scope& operator=(const jnl_memory_scope&) = delete;
  static bool active() { return depth_ > 0; }

 private:
  static thread_local int depth_;
};

extern "C" {
// QBX_STS_OK when a journal file's definition block can be taken as one of a
// journal of `nr_disks_so_far` files (0: none seen yet): the format version,
// and a file number and file count that lie within the 16 entries.
qbx_status_t jnl_check_first_block(const knl_jnl_first_block_t* fb, uint32_t nr_disks_so_far);
// Whole segments in a disk's data blocks.
uint32_t jnl_disk_segments(const jnl_one_disk_description_t* d);
// A disk's data blocks: its allocation without the file's first block,
// which holds the journal's definition.
uint32_t jnl_disk_data_blocks(const jnl_one_disk_description_t* d);
// The hourly truncation watch: the timer's callback (subsystem JNL, event 1)
// runs the check and sets the timer again.
qbx_status_t jnl__trunc_watch_callback(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
// Shrinks the first open journal of the own node, disk by disk, where more
// than ten free segments lie above what it keeps.
void jnl__truncate_if_required(void);
// The segments a disk keeps: 3 beyond the larger of its highest used
// segment (-1: none) and its desired blocks in segments plus 10; 0 when
// the disk, with `have` segments, is left as it is.
int32_t jnl_truncation_target(int32_t highest_used, uint32_t desired_blocks, uint32_t have);
// Shrinks disk `disk` of an open journal from `old_count` to `new_count`
// segments, file included.
void jnlman__perform_truncation(jnl_channel_t channel, uint32_t disk, uint32_t new_count, uint32_t old_count);
// The journal behind an open channel, null when none.
jnlcore::Journal* jnl_journal_of(jnl_channel_t channel);
// Waits until what was queued for the channel's files has been written
// (its flush reports follow as events); nothing for a channel not open.
void jnl_wait_for_writes(jnl_channel_t channel);
}
