// Journal files.
#include "router/lib/kernel/knl_jnl.h"
#include "router/lib/kernel/knl_netid.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_file.h"
#include "router/lib/kernel/knl_find.h"
#include "router/lib/kernel/knl_jnl_writer.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/tim.h"

namespace {

char k_qbx_journal_directory[128];
char k_qbx_journal_directory_name[128];

struct matsub_and_param {
  knl_jnl_file_matsub_t matsub;
  std::string journal_diskname;
  std::string journal_filename;
  void* param;
};
knl_filespec_components_t g_components;

// The file objects whose run-time writes a writer thread makes.
struct Attached {
  knl_jnl::Writer* writer;
  int fd;
  uint32_t file;
};
std::map<const knl_handle_t*, Attached>& AttachedFiles() {
  static auto& files = *new std::map<const knl_handle_t*, Attached>;
  return files;
}
// Per completion record, its writes whose completion event has not been
// handled yet: only the event of the last one completes the record.
std::map<const knl_jnl_synch_data_t*, uint32_t>& WritesDue() {
  static auto& due = *new std::map<const knl_jnl_synch_data_t*, uint32_t>;
  return due;
}

[[noreturn]] void InvalidChannel() { knl_die(err_qbx_message_text(QBX_STS_INVCHANNEL), __FILE__, __LINE__); }

// Writes a line to the operator log (once the error services run) and to
// the trace.
void JnlLogSystem(const char* text) {
  if (err_global_trace_id) err_write_operator_log(KNL_STS_SYSTEM, 1, reinterpret_cast<intptr_t>(text), -1);
  ERR_TRACE(env_sbs_knl, "%s", text);
}

// Writes an operator-log line of the system-error form.
void LogSystemError(const char* format, const char* filename, int error) {
  char text[512];
  std::snprintf(text, sizeof text, format, filename, std::strerror(error));
  JnlLogSystem(text);
}

// A transfer of a run-time read or write failed. Its cause (a full disk, an
// I/O error) goes to the operator log before the fatal error ends the
// process, whose text does not name it.
void LogTransferFailure(const char* what, const char* filename, int64_t block_nr, uint32_t bytes, int error) {
  char text[512];
  std::snprintf(text, sizeof text, "%s: %u bytes at block %lld of %s failed: %s (errno %d)", what, bytes,
                static_cast<long long>(block_nr), filename ? filename : "journal file", std::strerror(error), error);
  JnlLogSystem(text);
}

bool ParentExists(const char* filename) {
  std::string p = filename;
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return true;
  p.resize(slash == 0 ? 1 : slash);
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A handle of its own for the definition-block operations.
struct LocalHandle {
  knl_handle_t h = {};
  LocalHandle() { h.sd = -1; }
  ~LocalHandle() {
    if (h.sd != -1) knl_jnl_file_close(&h);
  }
  // Opens the file on its definition block; false when it cannot be opened.
  bool Open(const char* filename, int flags) {
    h.sd = knl_jnl_file_open(filename, flags, 0);
    if (h.sd == -1) {
      ERR_TRACE(env_sbs_knl, "Cannot open journal");
      return false;
    }
    knl_jnl_locate_block_1_to_n(&h, 1);
    return true;
  }
};

// The size of the open file, or -1.
int64_t FileSize(knl_handle_t* h) {
  struct stat st;
  if (h->sd == -1 || fstat(h->sd, &st) != 0) return -1;
  return st.st_size;
}

// True when the blocks from `block_nr` on, `bytes` long, run past the end
// of the open file. How long a journal file is, is the disk's to say, not
// the journal's: the node that owns a journal shortens it while another
// node has it open, and anyone may cut a file on a shared disk. Blocks that
// are no longer there are refused, never the end of the process.
bool PastEnd(knl_handle_t* h, int32_t block_nr, uint32_t bytes, const char* what) {
  int64_t start = int64_t{KNL_JNL_BLOCK_SIZE} * block_nr;
  int64_t size = FileSize(h);
  if (size < 0 || start + bytes <= size) return false;
  ERR_TRACE(env_sbs_knl, "%s: block %d, %u bytes lie past the end of %s", what, block_nr, bytes,
            h->filename ? h->filename : "");
  return true;
}

// Positions on a file block; the journal cannot go on without it.
void Position(knl_handle_t* h, int32_t block_nr) {
  int64_t pos;
  if (knl_jnl_file_lseek(h, int64_t{KNL_JNL_BLOCK_SIZE} * block_nr, 0, &pos) != QBX_STS_OK) InvalidChannel();
}

void NestedCallbackCaller(const char* file_name, void* p) {
  auto* ctx = static_cast<matsub_and_param*>(p);
  ctx->journal_filename = file_name;
  ctx->matsub(ctx->journal_diskname.c_str(), file_name, ctx->param);
}

void JnlDiskMatsub(const char* disk_name, void* p) {
  auto* ctx = static_cast<matsub_and_param*>(p);
  g_components.p_disk_name = disk_name;
  char jfnm[128];
  // A disk whose journal file names would not fit the name of a journal
  // file holds no journal: it is passed over, not the end of the process.
  if (knl_file_name_length_from_components(&g_components) >= sizeof jfnm) {
    ERR_TRACE(env_sbs_knl, "knljnl__jnl_disk_matsub: %.200s passed over, its journal file names would be too long",
              disk_name);
    return;
  }
  knl_file_name_from_components(&g_components, jfnm, sizeof jfnm);
  ERR_TRACE(env_sbs_knl, "In knljnl__jnl_disk_matsub with param %s, jfnm %s", disk_name, jfnm);
  ctx->journal_diskname = disk_name;
  knl_get_files(jfnm, 0, NestedCallbackCaller, ctx);
}

}  // namespace

extern "C" {

int g_jnl_directory_exists = 0;

void knl_jnl_first_call(void) {
  evt_listen(env_sbs_knl, KNL_JNL_EVT_WRITE_SYNCH, knl_jnl_write_synch);
  std::snprintf(k_qbx_journal_directory, sizeof k_qbx_journal_directory, "/qbxjnl/");
  std::snprintf(k_qbx_journal_directory_name, sizeof k_qbx_journal_directory_name, "qbxjnl");
}

int knl_jnl_file_open(const char* filename, int flags, int) {
  // A journal is never reached through a link at its name.
  // Written through, but for a writer thread's own descriptor, which that
  // thread syncs itself.
  int access = O_RDONLY;
  if (flags & (KNL_JNL_O_WRONLY | KNL_JNL_O_RDWR)) access = (flags & KNL_JNL_O_WRITER) ? O_WRONLY : O_RDWR | O_DSYNC;
  access |= O_NOFOLLOW;
  if (flags & KNL_JNL_O_CREAT) access |= O_CREAT | O_EXCL;
  int fd = knl_fs.open_fs(filename, access | O_CLOEXEC, 0600);
  int error = errno;
  if (fd >= 0 || error == EEXIST) g_jnl_directory_exists = 1;
  // The path does not exist: a directory of it is missing, or is a file.
  else if (error == ENOTDIR || (error == ENOENT && !ParentExists(filename))) g_jnl_directory_exists = 0;
  if (fd < 0) {
    ERR_TRACE(env_sbs_knl, "knl_jnl_file_open: CreateFile %s: %d : %s", filename, error, std::strerror(error));
    errno = error;
    return -1;
  }
  // Blocks are reached where they lie, not in sequence: no read-ahead. The
  // advice is a hint; a system that does not take it changes nothing.
  (void)knl_fs.fadvise_fs(fd, POSIX_FADV_RANDOM);
  return fd;
}

int knl_jnl_file_write(knl_handle_t* p_jnlfil, const void* p_writebuffer, uint32_t nbyte) {
  const char* p = static_cast<const char*>(p_writebuffer);
  uint32_t done = 0;
  while (done < nbyte) {
    long n = knl_fs.write_fs(p_jnlfil->sd, p + done, nbyte - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;  // nothing written and no reason given: the disk took nothing
    if (n <= 0) return -1;
    done += static_cast<uint32_t>(n);
  }
  return static_cast<int>(done);
}

int knl_jnl_file_read(knl_handle_t* p_jnlfil, void* p_readbuffer, uint32_t lbytes) {
  char* p = static_cast<char*>(p_readbuffer);
  uint32_t done = 0;
  while (done < lbytes) {
    long n = knl_fs.read_fs(p_jnlfil->sd, p + done, lbytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<uint32_t>(n);
  }
  return static_cast<int>(done);
}

int knl_jnl_file_close(knl_handle_t* p_jnlfil) {
  int rc = knl_fs.close_fs(p_jnlfil->sd);
  p_jnlfil->sd = -1;
  return rc == 0 ? 0 : -1;
}

qbx_status_t knl_jnl_file_lseek(knl_handle_t* handle, int64_t offset, int seek_mode, int64_t* p_new_position) {
  int whence;
  switch (seek_mode) {
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_CUR; break;
    case 2: whence = SEEK_END; break;
    default: knl_die("Never happens", __FILE__, __LINE__);
  }
  int64_t pos = knl_fs.lseek_fs(handle->sd, offset, whence);
  if (p_new_position) *p_new_position = pos;
  return pos < 0 ? QBX_STS_NFW : QBX_STS_OK;
}

int knl_jnl_file_chmod(const char*, int) { return 0; }

qbx_status_t knl_set_default_protection(uint32_t, uint32_t*, int) { return QBX_STS_OK; }

void knl_format_disk_and_file_names(void*) {}

void knl_jnl_locate_block_1_to_n(knl_handle_t* p_jnlfil, int32_t block_nr) {
  if (!p_jnlfil) knl_die("broke", __FILE__, __LINE__);
  int64_t pos;
  if (knl_jnl_file_lseek(p_jnlfil, int64_t{KNL_JNL_BLOCK_SIZE} * (block_nr - 1), 0, &pos) != QBX_STS_OK)
    knl_die("broke", __FILE__, __LINE__);
}

qbx_status_t knl_jnl_locate_block(knl_handle_t* p_jnlfil, int32_t block_nr) {
  int64_t pos;
  return knl_jnl_file_lseek(p_jnlfil, int64_t{KNL_JNL_BLOCK_SIZE} * (block_nr + 1), 0, &pos);
}

qbx_status_t knl_jnl_open_create(knl_handle_t* p_jnlfil, const char* filename,
                                 const knl_jnl_first_block_t* p_first_block) {
  p_jnlfil->open_flags = KNL_JNL_O_CREAT | KNL_JNL_O_WRONLY;
  p_jnlfil->sd = knl_jnl_file_open(filename, p_jnlfil->open_flags, 0);
  if (p_jnlfil->sd == -1 && errno == EEXIST) {
    // A file too short for its definition block is what a creation that
    // failed before its first block was written leaves behind (a crash, or
    // a full disk under an older version): it holds no journal, and it
    // would make every later creation fail. It is removed and created anew.
    struct stat st;
    if (lstat(filename, &st) == 0 && S_ISREG(st.st_mode) && st.st_size < KNL_JNL_FIRST_BLOCK_BYTES) {
      ERR_TRACE(env_sbs_knl, "knl_jnl_open_create: removing %s of %ld bytes left by a failed creation", filename,
                static_cast<long>(st.st_size));
      if (knl_fs.unlink_fs(filename) == 0) p_jnlfil->sd = knl_jnl_file_open(filename, p_jnlfil->open_flags, 0);
      else errno = EEXIST;
    }
  }
  if (p_jnlfil->sd == -1) {
    int error = errno;
    // A missing directory (the caller creates it and tries again) or a file
    // that exists; anything else is a disk that cannot take the file.
    if (error == ENOENT || error == ENOTDIR || error == EEXIST) return JNL_STS_DNF;
    LogSystemError("JNL create(\"%s\") failed %s", filename, error);
    errno = error;
    return QBX_STS_BADDSKWRI;
  }
  knl_jnl_file_chmod(filename, 0600);
  int64_t pos;
  if (knl_jnl_file_lseek(p_jnlfil, 0, 0, &pos) != QBX_STS_OK) knl_die("cannot locate first block", __FILE__, __LINE__);
  bool written = knl_jnl_file_write(p_jnlfil, p_first_block, KNL_JNL_FIRST_BLOCK_BYTES) == KNL_JNL_FIRST_BLOCK_BYTES;
  int error = errno;
  const char* failure = "JNL write(\"%s\") first block failed %s";
  // The new directory entry is made durable with the file's first block.
  if (written && knl_sync_parent_directory(filename) != 0) {
    error = errno;
    written = false;
    failure = "JNL sync of the directory of \"%s\" failed %s";
  }
  if (!written) {
    // Nothing is left behind that a retry would stumble over.
    LogSystemError(failure, filename, error);
    knl_jnl_file_close(p_jnlfil);
    knl_fs.unlink_fs(filename);
    knl_sync_parent_directory(filename);
    errno = error;
    return QBX_STS_BADDSKWRI;
  }
  return QBX_STS_OK;
}

qbx_status_t knl_jnl_set_jfile_defn(const char* filename, const knl_jnl_first_block_t* p_jfile_dsc) {
  LocalHandle f;
  if (!f.Open(filename, KNL_JNL_O_WRONLY)) return QBX_STS_ERROPEJOU;
  if (knl_jnl_file_write(&f.h, p_jfile_dsc, KNL_JNL_FIRST_BLOCK_BYTES) != KNL_JNL_FIRST_BLOCK_BYTES) {
    LogSystemError("JNL write(\"%s\") first block failed %s", filename, errno);
    return QBX_STS_BADDSKWRI;
  }
  return QBX_STS_OK;
}

qbx_status_t knl_jnl_get_jfile_defn(const char* filename, knl_jnl_first_block_t* p_jfildsc) {
  LocalHandle f;
  if (!f.Open(filename, KNL_JNL_O_RDONLY)) return QBX_STS_ERROPEJOU;
  int n = knl_jnl_file_read(&f.h, p_jfildsc, KNL_JNL_FIRST_BLOCK_BYTES);
  if (n != KNL_JNL_FIRST_BLOCK_BYTES) {
    ERR_TRACE(env_sbs_knl, "Read journal for %d bytes but only get %d bytes !", KNL_JNL_FIRST_BLOCK_BYTES, n);
    return JNL_STS_RNF;
  }
  return QBX_STS_OK;
}

qbx_status_t knl_jnl_runtime_open(knl_handle_t* p_jnlfil, const char* file_name) {
  if (!p_jnlfil->filename) p_jnlfil->filename = static_cast<char*>(rdm_malloc(env_sbs_knl, KNL_JNL_NAME_LEN));
  std::snprintf(p_jnlfil->filename, KNL_JNL_NAME_LEN, "%s", file_name);
  p_jnlfil->open_flags = KNL_JNL_O_RDWR;
  p_jnlfil->sd = knl_jnl_file_open(p_jnlfil->filename, KNL_JNL_O_RDWR, 0);
  return p_jnlfil->sd == -1 ? -1 : QBX_STS_OK;
}

qbx_status_t knl_jnl_runtime_close(knl_handle_t* p_jnlfil) {
  if (p_jnlfil->sd == -1) return QBX_STS_INVCHANNEL;
  return knl_jnl_file_close(p_jnlfil) == 0 ? QBX_STS_OK : QBX_STS_INVCHANNEL;
}

qbx_status_t knl_jnl_runtime_read(knl_handle_t* p_jnlfil, int32_t file_block_nr, void* p_readbuffer,
                                  uint32_t buffer_size, knl_jnl_iosb_t*) {
  // A closed file or a block before the file's start cannot be positioned on.
  if (p_jnlfil->sd == -1 || file_block_nr < 0) InvalidChannel();
  if (PastEnd(p_jnlfil, file_block_nr, buffer_size, "knl_jnl_runtime_read")) return JNL_STS_RNF;
  Position(p_jnlfil, file_block_nr);
  int n = knl_jnl_file_read(p_jnlfil, p_readbuffer, buffer_size);
  if (n < 0) LogTransferFailure("Read journal", p_jnlfil->filename, file_block_nr, buffer_size, errno);
  if (n != static_cast<int>(buffer_size)) {
    char text[80];
    std::snprintf(text, sizeof text, "Read journal failed, it returned %d bytes !!!!", n);
    knl_die(text, __FILE__, __LINE__);
  }
  return QBX_STS_OK;
}

qbx_status_t knl_jnl_runtime_write(knl_handle_t* p_jnlfil, int32_t data_block_nr, const void* p_writebuffer,
                                   uint32_t buffer_size, knl_jnl_iosb_t* p_flush_iosb,
                                   knl_jnl_synch_data_t* p_synch_data, int32_t) {
  // A closed file cannot be positioned on, nor can a block before the
  // first data block (block 0 is the definition block).
  if (p_jnlfil->sd == -1 || data_block_nr < 1) InvalidChannel();
  // A write past the end would grow the file beyond the blocks the journal
  // counts, over a gap of blocks never formatted.
  if (PastEnd(p_jnlfil, data_block_nr, buffer_size, "knl_jnl_runtime_write")) return QBX_STS_JOUFILFUL;
  auto attached = AttachedFiles().find(p_jnlfil);
  const bool threaded = attached != AttachedFiles().end() && p_synch_data && p_synch_data->completion_fnc;
  if (!threaded) Position(p_jnlfil, data_block_nr);
  ERR_TRACE(env_sbs_knl, "knl_jnl_runtime_write: file_block_nr:%d, buffer_size:%d,", data_block_nr - 1, buffer_size);
  if (threaded) {
    // The file's writer thread writes a copy of the blocks and syncs them;
    // the loop goes on meanwhile. Its completion event carries the record.
    p_flush_iosb->iosb[0] = 0;
    ++WritesDue()[p_synch_data];
    const Attached& a = attached->second;
    a.writer->Queue(a.fd, a.file, int64_t{KNL_JNL_BLOCK_SIZE} * data_block_nr, p_writebuffer, buffer_size,
                    p_synch_data);
    return QBX_STS_OK;
  }
  if (knl_jnl_file_write(p_jnlfil, p_writebuffer, buffer_size) != static_cast<int>(buffer_size)) {
    LogTransferFailure("Write journal", p_jnlfil->filename, data_block_nr, buffer_size, errno);
    InvalidChannel();
  }
  // The file is written through: the write is done. A completion routine
  // runs from the event loop, never inside this call; without one there is
  // nothing to wait for.
  if (!p_synch_data || !p_synch_data->completion_fnc) {
    p_flush_iosb->iosb[0] = 1;
    return QBX_STS_OK;
  }
  p_flush_iosb->iosb[0] = 0;
  ++WritesDue()[p_synch_data];
  tim_set_timer(env_sbs_knl, KNL_JNL_EVT_WRITE_SYNCH, &p_synch_data, sizeof p_synch_data, 0, nullptr);
  return QBX_STS_OK;
}

qbx_status_t knl_jnl_write_synch(int32_t, int32_t, void* msgptr, int32_t msglen) {
  if (msglen == static_cast<int32_t>(sizeof(knl_jnl::WriteFailed))) {
    // A writer thread could not make a write durable: the journal cannot go
    // on, and what waits for it is never told it is on disk.
    knl_jnl::WriteFailed f;
    std::memcpy(&f, msgptr, sizeof f);
    const char* name = "journal file";
    for (const auto& [h, a] : AttachedFiles())
      if (a.writer->owner() == f.owner && a.file == f.file && h->filename) name = h->filename;
    LogTransferFailure("Write journal", name, f.offset / KNL_JNL_BLOCK_SIZE, f.bytes, f.error);
    InvalidChannel();
  }
  if (msglen != static_cast<int32_t>(sizeof(knl_jnl_synch_data_t*))) return QBX_STS_OK;
  knl_jnl_synch_data_t* s;
  std::memcpy(&s, msgptr, sizeof s);
  // A write that was waited for, and the record written again since: the
  // event of the later write completes it.
  auto due = WritesDue().find(s);
  if (due != WritesDue().end()) {
    if (--due->second > 0) return QBX_STS_OK;
    WritesDue().erase(due);
  }
  knl_jnl_check_io_done(s->p_flush_iosb, s->p_jnlfil, s->buffer_index);
  if (s->completion_fnc) s->completion_fnc(s->completion_par);
  return QBX_STS_OK;
}

void knl_jnl_check_io_done(knl_jnl_iosb_t* p_iosb, knl_handle_t* p_jnlfil, int32_t) {
  // A write of a writer thread is waited for until it is on disk.
  if (p_iosb->iosb[0] == 0 && p_jnlfil) {
    auto a = AttachedFiles().find(p_jnlfil);
    if (a != AttachedFiles().end()) a->second.writer->Drain();
  }
  p_iosb->iosb[0] = 1;
}
int knl_jnl_wait_io_done(knl_jnl_iosb_t* p_iosb, knl_handle_t* p_jnlfil, int32_t, uint32_t timeout_ms) {
  if (p_iosb->iosb[0] == 0 && p_jnlfil) {
    auto a = AttachedFiles().find(p_jnlfil);
    if (a != AttachedFiles().end() && !a->second.writer->Drain(std::chrono::milliseconds(timeout_ms))) return 0;
  }
  p_iosb->iosb[0] = 1;
  return 1;
}
void knl_jnl_set_io_done(knl_jnl_iosb_t* p_iosb) { p_iosb->iosb[0] = 1; }
int knl_jnl_io_pending(const knl_jnl_iosb_t* p_iosb) { return p_iosb->iosb[0] == 0 ? 1 : 0; }

qbx_status_t knl_jnl_filesize_in_bytes(const char* full_filespec, uint64_t* p_filesize_in_bytes) {
  struct stat st;
  if (stat(full_filespec, &st) != 0) return QBX_STS_ERRACCFIL;
  uint64_t size = static_cast<uint64_t>(st.st_size);
  *p_filesize_in_bytes = size == 0 ? 0 : (size - 1 + KNL_JNL_BLOCK_SIZE - 1) / KNL_JNL_BLOCK_SIZE * KNL_JNL_BLOCK_SIZE;
  return QBX_STS_OK;
}

void knl_jnl_change_alq(knl_handle_t* p_jnlfil, uint32_t blocks_current_size, uint32_t blocks_requested_size,
                        uint32_t* p_new_size_in_blocks) {
  *p_new_size_in_blocks = blocks_current_size;
  int64_t size = FileSize(p_jnlfil);
  if (size < 0) return;
  const int64_t want = int64_t{KNL_JNL_BLOCK_SIZE} * blocks_requested_size;
  int error = 0;
  if (want < size) {
    if (knl_fs.ftruncate_fs(p_jnlfil->sd, want) != 0) error = errno;
  } else if (want > size) {
    // The new blocks are taken now, so that a full disk shows here and
    // not at a later write.
    error = knl_fs.fallocate_fs(p_jnlfil->sd, 0, want);
  }
  // The new size is durable before the journal relies on it.
  if (error == 0 && want != size && knl_fs.fsync_fs(p_jnlfil->sd) != 0) error = errno;
  if (error != 0)
    LogSystemError("JNL change of the size of \"%s\" failed %s", p_jnlfil->filename ? p_jnlfil->filename : "", error);
  size = FileSize(p_jnlfil);
  if (size >= 0) *p_new_size_in_blocks = static_cast<uint32_t>(size / KNL_JNL_BLOCK_SIZE);
}

void knl_jnl_make_journal_filename(char* p_journal_filename, char* p_directory_pathname, const char* p_disk_name,
                                   uint32_t file_nr, uint32_t nr_files, const char* p_group_name,
                                   const char* p_node_name) {
  std::snprintf(p_directory_pathname, KNL_JNL_NAME_LEN, "%s%s%s%c", p_disk_name, k_qbx_journal_directory,
                p_group_name, '/');
  std::snprintf(p_journal_filename, KNL_JNL_NAME_LEN, "%s%s.J%1X%1X", p_directory_pathname, p_node_name,
                (file_nr - 1) & 0xF, (nr_files - 1) & 0xF);
  ERR_TRACE(env_sbs_knl, "knl_jnl_make_journal_filename: Made journal file name \"%s\"", p_journal_filename);
}

qbx_status_t knl_jnl_create_jnl_directory(const char* pszJournalPathname) {
  ERR_TRACE(env_sbs_knl, "knl_jnl_create_jnl_directory: creating %s", pszJournalPathname);
  std::string path = pszJournalPathname;
  size_t first = path.find('/');
  if (first == std::string::npos) return QBX_STS_OK;
  for (size_t at = path.find('/', first + 1); at != std::string::npos; at = path.find('/', at + 1)) {
    std::string level = path.substr(0, at);
    if (level.empty() || level.back() == '/') continue;
    struct stat st;
    bool existed = stat(level.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    // Every level goes to knl_create_directory, which takes one that exists.
    if (QBX_STATUS_FAILED(knl_create_directory(level.c_str()))) return QBX_STS_CNTCRJOU;
    // A new directory is durable once the directory that holds it is synced.
    if (!existed && knl_sync_parent_directory(level.c_str()) != 0) {
      LogSystemError("JNL sync of the directory of \"%s\" failed %s", level.c_str(), errno);
      return QBX_STS_CNTCRJOU;
    }
  }
  return QBX_STS_OK;
}

qbx_status_t knl_jnl_good_disk(char* p_disk_name) {
  ERR_TRACE(env_sbs_knl, "knl_jnl_good_disk");
  int count = 0;
  char translated[KNL_JNL_NAME_LEN];
  knl_get_disks(translated, sizeof translated, p_disk_name, KNL_FIND_JOURNAL_ONLY,
                [](const char*, void* p) { ++*static_cast<int*>(p); }, &count);
  if (std::strchr(p_disk_name, '*') == nullptr) std::snprintf(p_disk_name, KNL_JNL_NAME_LEN, "%s", translated);
  return count == 1 ? QBX_STS_OK : QBX_STS_NFW;
}

qbx_status_t knl_jnl_get_journal_files_by_name(const char* p_qbx_group_name, const char* p_node_name,
                                               knl_jnl_file_matsub_t matsub, void* param) {
  ERR_TRACE(env_sbs_knl, "knl_jnl_get_journal_files");
  char node[128];
  std::snprintf(node, sizeof node, "%s", p_node_name ? p_node_name : "");
  node[std::strcspn(node, " .")] = '\0';
  for (char* c = node; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  g_components = {};
  g_components.p_disk_name = "";
  g_components.nr_directories = 2;
  g_components.p_directory_name[0] = k_qbx_journal_directory_name;
  g_components.p_directory_name[1] = p_qbx_group_name;
  g_components.p_file_name = node;
  g_components.p_file_extension = ".J*";
  matsub_and_param ctx{matsub, "", "", param};
  knl_get_disks(nullptr, 0, "*", KNL_FIND_JOURNAL_ONLY | KNL_FIND_JOURNAL_SEARCH, JnlDiskMatsub, &ctx);
  return QBX_STS_OK;
}

qbx_status_t knl_jnl_get_journal_files(const char* p_qbx_group_name, const knl_net_full_id_t* p_node_id,
                                       knl_jnl_file_matsub_t matsub, void* param) {
  char names[128] = "";
  if (p_node_id) knl_net_id_to_name(p_node_id, names, sizeof names);
  return knl_jnl_get_journal_files_by_name(p_qbx_group_name, names, matsub, param);
}

}  // extern "C"

namespace knl_jnl {

void AttachWriter(knl_handle_t* h, Writer* w, int fd, uint32_t file) { AttachedFiles()[h] = Attached{w, fd, file}; }
void DetachWriter(knl_handle_t* h) { AttachedFiles().erase(h); }

}  // namespace knl_jnl
