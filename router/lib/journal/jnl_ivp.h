// The journal verification tool: opens journal channels of the own node,
// writes test entries, reads them back by id or in write order, deletes
// them, flushes and shows the usage, by command ("JNL> ") or from its
// command line.
#pragma once

#include <stdint.h>

#include "router/lib/command/cdu.h"
#include "router/lib/journal/jnl.h"

#ifdef __cplusplus
extern "C" {
#endif

#define JNLIVP_CACHE_ENTRIES 100000
#define JNLIVP_MAX_BUFFERS 100

typedef struct JNLDAT {
  knl_net_full_id_t node_id;
  int32_t sbs, evtcod, wait_for_access;
  jnl_channel_t channel;
  int32_t flush_ticket_nr;
  uint32_t max_nr_bytes, total_nr_bytes, nr_bytes_used;
  jnl_all_disks_description_t jnldsc;
  uint16_t je_record_number;
  uint32_t je_record_length, je_read_context;
  jnl_je_id_t je_id;
  uint32_t je_record_class, je_record_class_mask;
  jnl_buffer_descriptor_t buflst[JNLIVP_MAX_BUFFERS];
} JNLDAT;

typedef struct jnlivp_static_t {
  JNLDAT g_ivpdata[4];  // 0: the working slot of OPEN; 1 to 3: channel slots
  void* g_p;
  jnl_je_id_t g_je_id_cache[JNLIVP_CACHE_ENTRIES];
  uint32_t g_je_id_cache_idx;
  uint32_t g_fill_char;
} jnlivp_static_t;

// With arguments runs them as one command and ends the process; without,
// prompts for commands until EXIT or QUIT. The static block is the caller's.
int qbx_jnlivp(int argc, char** argv, void* p_jnlivp_static_data);

// The tool's command table: its verbs (the last one null) and qualifiers.
extern cdu_table_t jnl_cdu_table;
extern const cdu_vs_dsc_t jnl_cdu_verb_table[];
extern const cdu_pqt_dsc_t jnl_cdu_pqt_table[];

#ifdef __cplusplus
}  // extern "C"
#endif
