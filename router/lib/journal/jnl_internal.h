// Pieces of the journal shared by its own modules, the verification tool and
// the tests.
#pragma once

#include "router/lib/journal/jnl.h"
#include "router/lib/kernel/knl_jnl.h"

namespace jnlcore {
class Journal;
}

extern "C" {
// QBX_STS_OK when a journal file's definition block can be taken as one of a
// journal of `nr_disks_so_far` files (0: none seen yet): the format version,
// and a file number and file count that lie within the 16 entries.
qbx_status_t jnl_check_first_block(const knl_jnl_first_block_t* fb, uint32_t nr_disks_so_far);
// Whole segments in a disk's data blocks.
uint32_t jnl_disk_segments(const jnl_one_disk_description_t* d);
// The journal behind an open channel, null when none.
jnlcore::Journal* jnl_journal_of(jnl_channel_t channel);
}
