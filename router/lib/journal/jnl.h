// The recovery journal of a node: one to sixteen journal files, one per disk,
// holding an append-only stream of records grouped in entries. Records are
// written, read by entry id or in write order, deleted by class and flushed
// to disk; a flush reports its ticket as an event of the opener when the
// records written before it are on disk. Nothing of the index is stored: each
// open rebuilds it from the files, keeping only records that were completed.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

// Record types of the journal.
#define JNL_DT_RECORD_LOCATION 601
#define JNL_DT_JE_ID 602
#define JNL_DT_FLUSHMSG 603
#define JNL_DT_ONE_DISK 604
#define JNL_DT_ALL_DISKS 605

// Events of subsystem JNL.
#define JNL_EVT_TRUNC_WATCH 1
#define JNL_EVT_FLUSH_REQD 2

#define JNL_MAX_DISKS 16
#define JNL_MAX_RECORD_LENGTH 65535
// A segment is 32 blocks of 512 bytes. A record is written only while more
// than JNL_WRITE_FREE_SEGMENTS segments are free (after growing the journal
// towards its maximum): the last ones are kept for delete markers.
#define JNL_SEGMENT_BYTES 16384u
#define JNL_WRITE_FREE_SEGMENTS 10

// A journal channel: the handle of one open journal; 0 is no channel.
typedef uint32_t jnl_channel_t;
typedef uint32_t jnl_record_location_t;

typedef struct jnl_je_id_t {
  uint32_t entry_nr;
  uint32_t record_1_location;
} jnl_je_id_t;

typedef struct jnl_flushmsg_t {
  jnl_channel_t channel;
  int32_t ticket_nr;
} jnl_flushmsg_t;

typedef struct jnl_one_disk_description_t {
  uint32_t dde_alq_nr_blox;
  uint32_t dde_desi_nr_blox;
  uint32_t dde_maxi_nr_blox;
  uint32_t dde_disk_name_length;
  char dde_disk_name[60];
  uint32_t dde_file_name_length;
  char dde_file_name[100];
} jnl_one_disk_description_t;

typedef struct jnl_all_disks_description_t {
  uint32_t nr_disks;
  jnl_one_disk_description_t dskdsc[JNL_MAX_DISKS];
} jnl_all_disks_description_t;

// A buffer list ends with an element whose bufsiz is 0.
typedef struct jnl_buffer_descriptor_t {
  int32_t bufsiz;
  void* bufadr;
} jnl_buffer_descriptor_t;

void jnl_first_call(void);
void jnl_startup(void);

qbx_status_t jnl_get_journal_defn(const knl_net_full_id_t* p_node_id, jnl_all_disks_description_t* p_jnldsc);
qbx_status_t jnl_get_default_disk_name(char* p_disk_name, size_t disk_name_size);
qbx_status_t jnl_good_disk(char* p_disk_name);
qbx_status_t jnl_create_journal(jnl_all_disks_description_t* p_jnldsc);
qbx_status_t jnl_delete_journal(void);
qbx_status_t jnl_modify_journal(const jnl_all_disks_description_t* p_modified_jnldsc);
qbx_status_t jnl_probe_journal(const knl_net_full_id_t* p_node_id);

qbx_status_t jnl_open_journal(const knl_net_full_id_t* p_node_id, int32_t sbs, int32_t wait_for_access,
                              jnl_channel_t* p_channel, int32_t evtcod);
qbx_status_t jnl_close_journal(jnl_channel_t channel);
qbx_status_t jnl_write_record(jnl_channel_t channel, jnl_je_id_t* p_je_id, uint32_t je_record_class,
                              const jnl_buffer_descriptor_t* p_buflst);
qbx_status_t jnl_read_record(jnl_channel_t channel, const jnl_je_id_t* p_je_id, uint16_t* p_record_number,
                             const jnl_buffer_descriptor_t* p_buflst, uint32_t* p_record_length,
                             uint32_t* p_record_class);
qbx_status_t jnl_read_next_record(jnl_channel_t channel, uint32_t* p_read_context, jnl_je_id_t* p_je_id,
                                  uint16_t* p_record_number, uint32_t record_class_mask,
                                  const jnl_buffer_descriptor_t* p_buflst, uint32_t* p_record_length,
                                  uint32_t* p_record_class);
qbx_status_t jnl_delete_records(jnl_channel_t channel, const jnl_je_id_t* p_je_id, uint32_t selected_record_classes);
qbx_status_t jnl_flush_to_disk(jnl_channel_t channel, int32_t* flush_ticket_nr);
qbx_status_t jnl_get_usage(jnl_channel_t channel, uint32_t* max_nr_bytes, uint32_t* total_nr_bytes,
                           uint32_t* nr_bytes_used);

int jnl_same_je_id(const jnl_je_id_t* p_first_je, const jnl_je_id_t* p_second_je);
int jnl_je_id_is_zero(const jnl_je_id_t* p_je);
void jnl_set_je_id_to_zero(jnl_je_id_t* p_je);

#ifdef __cplusplus
}  // extern "C"
static_assert(sizeof(jnl_one_disk_description_t) == 180, "disk description layout");
static_assert(sizeof(jnl_all_disks_description_t) == 2884, "journal description layout");
static_assert(sizeof(jnl_je_id_t) == 8, "entry id layout");
#endif
