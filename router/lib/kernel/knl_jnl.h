// Journal files: naming, the definition block, 512-byte data blocks, and
// the search for the journal files of a node on all journal disks.
//
// File block 0 holds the definition block; data block n lies at byte
// 512 * n. Files are opened write-through (O_DSYNC): a write has reached
// the disk when it is reported done; only a descriptor opened for a
// journal's writer thread (KNL_JNL_O_WRITER) is not, as that thread syncs
// what it wrote before it reports it done. A new file and the directories made
// for it are durable too: the directory that holds each is synced. Every
// file call goes through the kernel's file-call table (knl_fs, knl_file.h).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/qbx_status.h"

#ifdef __cplusplus
extern "C" {
#endif

#define KNL_JNL_BLOCK_SIZE 512
#define KNL_JNL_FIRST_BLOCK_BYTES 340
#define KNL_JNL_NAME_LEN 256
#define KNL_JNL_VERSION 5
// Events of subsystem KNL.
#define KNL_JNL_EVT_WRITE_SYNCH 29

// Open flags.
#define KNL_JNL_O_RDONLY 0
#define KNL_JNL_O_WRONLY 1
#define KNL_JNL_O_RDWR 2
#define KNL_JNL_O_CREAT 0x100
// With KNL_JNL_O_WRONLY: not written through, its writer syncs it.
#define KNL_JNL_O_WRITER 0x200

typedef struct knl_jnl_first_block_t {
  uint32_t old_filename_dsc;
  uint16_t version_nr;
  char diskname[128];
  char filename[128];
  uint16_t file_nr;
  uint16_t nr_files;
  uint16_t pad;
  uint32_t disk_nr_blocks;
  uint32_t disk_max_blocks;
  char node_name[32];
  char group_name[32];
} knl_jnl_first_block_t;

typedef struct knl_jnl_block_t {
  uint32_t segment_id;
  uint32_t current_earliest_segment_id;
  uint32_t restart_write_location;
  uint16_t first_record_block_offset;
  uint8_t data[498];
} knl_jnl_block_t;

typedef struct knl_jnl_iosb_t {
  uint32_t iosb[2];  // iosb[0]: 1 complete, 0 pending
} knl_jnl_iosb_t;

typedef struct knl_jnl_synch_data_t {
  knl_handle_t* p_jnlfil;
  knl_jnl_iosb_t* p_flush_iosb;
  void (*completion_fnc)(void* par);
  void* completion_par;
  int32_t buffer_index;
} knl_jnl_synch_data_t;

typedef void (*knl_jnl_file_matsub_t)(const char* journal_diskname, const char* journal_filename, void* param);

extern int g_jnl_directory_exists;

void knl_jnl_first_call(void);

int knl_jnl_file_open(const char* filename, int flags, int mode);
int knl_jnl_file_write(knl_handle_t* p_jnlfil, const void* p_writebuffer, uint32_t nbyte);
int knl_jnl_file_read(knl_handle_t* p_jnlfil, void* p_readbuffer, uint32_t lbytes);
int knl_jnl_file_close(knl_handle_t* p_jnlfil);
qbx_status_t knl_jnl_file_lseek(knl_handle_t* handle, int64_t offset, int seek_mode, int64_t* p_new_position);
int knl_jnl_file_chmod(const char* filename, int mode);
qbx_status_t knl_set_default_protection(uint32_t new_default_protection, uint32_t* previous_default_protection,
                                        int system_rwed);
void knl_format_disk_and_file_names(void* p_jnldsc);

void knl_jnl_locate_block_1_to_n(knl_handle_t* p_jnlfil, int32_t block_nr);
qbx_status_t knl_jnl_locate_block(knl_handle_t* p_jnlfil, int32_t block_nr);

// JNL_STS_DNF when the directory is missing or the file exists (a file
// shorter than a definition block, left by a creation that failed, is
// removed and made anew); QBX_STS_BADDSKWRI, with errno and an operator-log
// line giving the reason, when the disk cannot take the file or its first
// block, and then no file is left behind.
qbx_status_t knl_jnl_open_create(knl_handle_t* p_jnlfil, const char* filename,
                                 const knl_jnl_first_block_t* p_first_block);
qbx_status_t knl_jnl_set_jfile_defn(const char* filename, const knl_jnl_first_block_t* p_jfile_dsc);
qbx_status_t knl_jnl_get_jfile_defn(const char* filename, knl_jnl_first_block_t* p_jfildsc);

qbx_status_t knl_jnl_runtime_open(knl_handle_t* p_jnlfil, const char* file_name);
qbx_status_t knl_jnl_runtime_close(knl_handle_t* p_jnlfil);
// A closed file, a block that cannot be positioned on (before the file's
// start; for a write, before the first data block) and a write that the
// disk refuses end the process with the text of QBX_STS_INVCHANNEL; a read
// that gives another count than asked ends it with "Read journal failed, it
// returned %d bytes !!!!". The cause of a failed transfer (the file, the
// block, the system's reason) goes to the operator log first.
// Blocks past the end of the file (which another node, or anyone, may have
// shortened) are refused: a read gives JNL_STS_RNF, a write
// QBX_STS_JOUFILFUL, and nothing is read or written.
qbx_status_t knl_jnl_runtime_read(knl_handle_t* p_jnlfil, int32_t file_block_nr, void* p_readbuffer,
                                  uint32_t buffer_size, knl_jnl_iosb_t* p_read_iosb);
qbx_status_t knl_jnl_runtime_write(knl_handle_t* p_jnlfil, int32_t data_block_nr, const void* p_writebuffer,
                                   uint32_t buffer_size, knl_jnl_iosb_t* p_flush_iosb,
                                   knl_jnl_synch_data_t* p_synch_data, int32_t buffer_index);
qbx_status_t knl_jnl_write_synch(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
void knl_jnl_check_io_done(knl_jnl_iosb_t* p_iosb, knl_handle_t* p_jnlfil, int32_t buffer_index);
// As knl_jnl_check_io_done, waiting at most `timeout_ms` milliseconds: 1
// when the I/O is done (its status block marked complete), 0 when it is
// still in progress then (the status block stays so).
int knl_jnl_wait_io_done(knl_jnl_iosb_t* p_iosb, knl_handle_t* p_jnlfil, int32_t buffer_index, uint32_t timeout_ms);
void knl_jnl_set_io_done(knl_jnl_iosb_t* p_iosb);
int knl_jnl_io_pending(const knl_jnl_iosb_t* p_iosb);

qbx_status_t knl_jnl_filesize_in_bytes(const char* full_filespec, uint64_t* p_filesize_in_bytes);
// Grows (the new blocks zero-filled) or shrinks an open file to
// `blocks_requested_size` blocks and reports the size in whole blocks that
// it has afterwards: the old one when the disk refused the change.
void knl_jnl_change_alq(knl_handle_t* p_jnlfil, uint32_t blocks_current_size, uint32_t blocks_requested_size,
                        uint32_t* p_new_size_in_blocks);

// Both outputs hold KNL_JNL_NAME_LEN bytes.
void knl_jnl_make_journal_filename(char* p_journal_filename, char* p_directory_pathname, const char* p_disk_name,
                                   uint32_t file_nr, uint32_t nr_files, const char* p_group_name,
                                   const char* p_node_name);
qbx_status_t knl_jnl_create_jnl_directory(const char* pszJournalPathname);
// `p_disk_name` holds KNL_JNL_NAME_LEN bytes; it receives the translation.
qbx_status_t knl_jnl_good_disk(char* p_disk_name);
// The journal files of a group and node (the node's name: cut at the first
// blank and point, upper case) on every journal disk.
struct knl_net_full_id_t;
// The journal files of the node that the id names, as below.
qbx_status_t knl_jnl_get_journal_files(const char* p_qbx_group_name, const struct knl_net_full_id_t* p_node_id,
                                       knl_jnl_file_matsub_t matsub, void* param);
qbx_status_t knl_jnl_get_journal_files_by_name(const char* p_qbx_group_name, const char* p_node_name,
                                               knl_jnl_file_matsub_t matsub, void* param);

#ifdef __cplusplus
}  // extern "C"
static_assert(sizeof(knl_jnl_first_block_t) == 340, "definition block layout");
static_assert(offsetof(knl_jnl_first_block_t, file_nr) == 262, "definition block layout");
static_assert(offsetof(knl_jnl_first_block_t, disk_nr_blocks) == 268, "definition block layout");
static_assert(offsetof(knl_jnl_first_block_t, node_name) == 276, "definition block layout");
static_assert(offsetof(knl_jnl_first_block_t, group_name) == 308, "definition block layout");
static_assert(sizeof(knl_jnl_block_t) == 512, "data block layout");
static_assert(offsetof(knl_jnl_block_t, data) == 14, "data block layout");
#endif
