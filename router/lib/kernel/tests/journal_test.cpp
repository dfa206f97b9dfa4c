// Journal files, journal disks and the file search.
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "platform/testing/testing.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_file.h"
#include "router/lib/kernel/knl_find.h"
#include "router/lib/kernel/knl_jnl.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/tests/kernel_env.h"
#include "router/lib/kernel/tim.h"

namespace fs = std::filesystem;
namespace reg = platform::registry;
using platform::testing::ScopedEnv;
using platform::testing::TempDir;

namespace {

const char kQbx[] = "SOFTWARE\\Tarventcorp\\QBX";

void SetEntry(const std::string& key, const std::string& value) { ASSERT_TRUE(router_test::SetQbxEntry(key, value)); }

class Journal : public ::testing::Test {
 protected:
  void SetUp() override { router_test::StartKernel(); }
  void TearDown() override { reg::DeleteTree(reg::HKEY_LOCAL_MACHINE, kQbx); }
  std::string Dir(const char* name) { return (tmp_.path() / name).string(); }
  // A journal file of `blocks` data blocks, made as the journal layer makes it.
  std::string MakeFile(const std::string& disk, uint32_t blocks) {
    char file[KNL_JNL_NAME_LEN], dir[KNL_JNL_NAME_LEN];
    knl_jnl_make_journal_filename(file, dir, disk.c_str(), 1, 1, "grp", "NODE1");
    knl_jnl_first_block_t fb = {};
    fb.version_nr = KNL_JNL_VERSION;
    std::snprintf(fb.diskname, sizeof fb.diskname, "%s", disk.c_str());
    // The header holds the name cut to its field, as the journal manager writes it.
    std::snprintf(fb.filename, sizeof fb.filename, "%.*s", static_cast<int>(sizeof fb.filename - 1), file);
    fb.file_nr = 1;
    fb.nr_files = 1;
    fb.disk_nr_blocks = blocks;
    fb.disk_max_blocks = blocks;
    std::strcpy(fb.node_name, "see jnlman!");
    std::strcpy(fb.group_name, "grp");
    knl_handle_t h = {};
    qbx_status_t sts = knl_jnl_open_create(&h, file, &fb);
    if (sts == JNL_STS_DNF) {
      EXPECT_EQ(knl_jnl_create_jnl_directory(dir), QBX_STS_OK);
      sts = knl_jnl_open_create(&h, file, &fb);
    }
    EXPECT_EQ(sts, QBX_STS_OK);
    std::vector<char> block(KNL_JNL_BLOCK_SIZE, 0x7C);
    EXPECT_EQ(knl_jnl_locate_block(&h, 0), QBX_STS_OK);
    for (uint32_t i = 0; i < blocks; ++i) EXPECT_EQ(knl_jnl_file_write(&h, block.data(), KNL_JNL_BLOCK_SIZE), 512);
    EXPECT_EQ(knl_jnl_file_close(&h), 0);
    return file;
  }
  TempDir tmp_;
};

TEST_F(Journal, FileNames) {
  struct Case {
    const char* disk;
    uint32_t nr, count;
    const char* file;
    const char* dir;
  } cases[] = {
      {"/d", 3, 12, "/d/qbxjnl/grp/NODE1.J2B", "/d/qbxjnl/grp/"},
      {"/d/", 1, 2, "/d//qbxjnl/grp/NODE1.J01", "/d//qbxjnl/grp/"},
      {"/srv/j", 16, 16, "/srv/j/qbxjnl/grp/NODE1.JFF", "/srv/j/qbxjnl/grp/"},
  };
  for (const Case& c : cases) {
    char file[KNL_JNL_NAME_LEN], dir[KNL_JNL_NAME_LEN];
    knl_jnl_make_journal_filename(file, dir, c.disk, c.nr, c.count, "grp", "NODE1");
    EXPECT_STREQ(file, c.file);
    EXPECT_STREQ(dir, c.dir);
  }
}

TEST_F(Journal, CreationWithItsDefinitionBlock) {
  std::string disk = Dir("disk1");
  char file[KNL_JNL_NAME_LEN], dir[KNL_JNL_NAME_LEN];
  knl_jnl_make_journal_filename(file, dir, disk.c_str(), 1, 1, "grp", "NODE1");
  knl_jnl_first_block_t fb = {};
  knl_handle_t h = {};
  EXPECT_EQ(knl_jnl_open_create(&h, file, &fb), JNL_STS_DNF);
  EXPECT_EQ(g_jnl_directory_exists, 0);
  // A directory of the path that is a file: the path does not exist either.
  std::ofstream(Dir("plain")) << "x";
  char in_file[KNL_JNL_NAME_LEN];
  knl_jnl_make_journal_filename(in_file, dir, Dir("plain").c_str(), 1, 1, "grp", "NODE1");
  g_jnl_directory_exists = 1;
  EXPECT_EQ(knl_jnl_open_create(&h, in_file, &fb), JNL_STS_DNF);
  EXPECT_EQ(g_jnl_directory_exists, 0);
  knl_jnl_make_journal_filename(file, dir, disk.c_str(), 1, 1, "grp", "NODE1");
  std::string made = MakeFile(disk, 4);
  EXPECT_EQ(made, file);
  EXPECT_EQ(knl_jnl_open_create(&h, file, &fb), JNL_STS_DNF);  // exists already
  EXPECT_EQ(g_jnl_directory_exists, 1);
  EXPECT_EQ(fs::file_size(file), 5u * 512);
  std::string bytes = router_test::ReadFile(file);
  EXPECT_EQ(bytes.substr(340, 172), std::string(172, '\0'));  // never written
  knl_jnl_first_block_t back;
  ASSERT_EQ(knl_jnl_get_jfile_defn(file, &back), QBX_STS_OK);
  EXPECT_EQ(back.version_nr, 5);
  EXPECT_EQ(back.disk_nr_blocks, 4u);
  EXPECT_STREQ(back.filename, file);
  EXPECT_STREQ(back.node_name, "see jnlman!");
  EXPECT_EQ(static_cast<unsigned char>(bytes[268]), 4);  // disk_nr_blocks, little-endian at 268
  back.disk_max_blocks = 99;
  EXPECT_EQ(knl_jnl_set_jfile_defn(file, &back), QBX_STS_OK);
  knl_jnl_first_block_t again;
  ASSERT_EQ(knl_jnl_get_jfile_defn(file, &again), QBX_STS_OK);
  EXPECT_EQ(again.disk_max_blocks, 99u);
  // A file too short for its definition block.
  std::string shorty = Dir("short.J00");
  std::ofstream(shorty) << std::string(339, 'x');
  EXPECT_EQ(knl_jnl_get_jfile_defn(shorty.c_str(), &again), JNL_STS_RNF);
  EXPECT_EQ(knl_jnl_get_jfile_defn(Dir("none").c_str(), &again), QBX_STS_ERROPEJOU);
  EXPECT_EQ(knl_jnl_set_jfile_defn(Dir("none").c_str(), &again), QBX_STS_ERROPEJOU);
}

TEST_F(Journal, PositionsAndSizes) {
  std::string file = MakeFile(Dir("disk2"), 2);
  knl_handle_t h = {};
  h.sd = knl_jnl_file_open(file.c_str(), KNL_JNL_O_RDONLY, 0);
  ASSERT_GE(h.sd, 0);
  knl_jnl_locate_block_1_to_n(&h, 1);
  EXPECT_EQ(lseek(h.sd, 0, SEEK_CUR), 0);
  knl_jnl_locate_block(&h, -1);
  EXPECT_EQ(lseek(h.sd, 0, SEEK_CUR), 0);
  knl_jnl_locate_block(&h, 0);
  EXPECT_EQ(lseek(h.sd, 0, SEEK_CUR), 512);
  knl_jnl_file_close(&h);
  struct Size {
    size_t bytes;
    uint64_t reported;
  } sizes[] = {{0, 0}, {1, 0}, {512, 512}, {513, 512}, {514, 1024}, {1024, 1024}};
  for (const Size& s : sizes) {
    std::string f = Dir("size");
    std::ofstream(f, std::ios::trunc) << std::string(s.bytes, 'a');
    uint64_t got = 7;
    ASSERT_EQ(knl_jnl_filesize_in_bytes(f.c_str(), &got), QBX_STS_OK);
    EXPECT_EQ(got, s.reported) << s.bytes;
  }
  uint64_t got;
  EXPECT_EQ(knl_jnl_filesize_in_bytes(Dir("none").c_str(), &got), QBX_STS_ERRACCFIL);
}

// A journal file grows and shrinks to whole blocks, and reports the size
// it has; a disk that refuses the growth leaves the old size reported.
TEST_F(Journal, ChangingTheSizeOfAnOpenFile) {
  std::string file = MakeFile(Dir("disk5"), 64);
  knl_handle_t h = {};
  ASSERT_EQ(knl_jnl_runtime_open(&h, file.c_str()), QBX_STS_OK);
  const uint32_t now = static_cast<uint32_t>(fs::file_size(file) / 512);
  uint32_t reached = 0;
  knl_jnl_change_alq(&h, now, 129, &reached);
  EXPECT_EQ(reached, 129u);
  EXPECT_EQ(fs::file_size(file), 129u * 512);
  knl_jnl_change_alq(&h, 129, 33, &reached);
  EXPECT_EQ(reached, 33u);
  EXPECT_EQ(fs::file_size(file), 33u * 512);
  const knl_fs_table_t saved = knl_fs;
  knl_fs.fallocate_fs = [](int, int64_t, int64_t) { return ENOSPC; };
  knl_jnl_change_alq(&h, 33, 97, &reached);
  knl_fs = saved;
  EXPECT_EQ(reached, 33u);
  EXPECT_EQ(fs::file_size(file), 33u * 512);
  EXPECT_EQ(knl_jnl_runtime_close(&h), QBX_STS_OK);
  if (h.filename) rdm_free(env_sbs_knl, h.filename);
}

std::vector<int> g_advised;  // the advice given for each opened file

// Journal blocks are read and written where they lie, not in sequence: every
// opened journal file is marked for random access, as the system reads it.
TEST_F(Journal, FilesAreOpenedForRandomAccess) {
  std::string file = MakeFile(Dir("disk9"), 4);
  const knl_fs_table_t saved = knl_fs;
  g_advised.clear();
  knl_fs.fadvise_fs = [](int fd, int advice) {
    g_advised.push_back(advice);
    return knl_fs_system.fadvise_fs(fd, advice);
  };
  knl_handle_t h = {};
  const qbx_status_t sts = knl_jnl_runtime_open(&h, file.c_str());
  knl_fs = saved;
  ASSERT_EQ(sts, QBX_STS_OK);
  EXPECT_EQ(g_advised, std::vector<int>{POSIX_FADV_RANDOM});
  EXPECT_EQ(knl_jnl_runtime_close(&h), QBX_STS_OK);
  if (h.filename) rdm_free(env_sbs_knl, h.filename);
}

int g_completions = 0;
void Completed(void* par) { g_completions += *static_cast<int*>(par); }

TEST_F(Journal, RuntimeWriteCompletesThroughAnEvent) {
  std::string file = MakeFile(Dir("disk3"), 40);
  knl_handle_t h = {};
  ASSERT_EQ(knl_jnl_runtime_open(&h, file.c_str()), QBX_STS_OK);
  std::vector<char> data(2 * 512);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  knl_jnl_iosb_t iosb = {{1, 0}};
  int two = 2;
  knl_jnl_synch_data_t synch = {&h, &iosb, Completed, &two, 0};
  g_completions = 0;
  ASSERT_EQ(knl_jnl_runtime_write(&h, 3, data.data(), 1024, &iosb, &synch, 0), QBX_STS_OK);
  EXPECT_EQ(knl_jnl_io_pending(&iosb), 1);
  EXPECT_EQ(g_completions, 0);  // never inside the write call
  tim_dispatch();
  evt_dispatch();
  EXPECT_EQ(knl_jnl_io_pending(&iosb), 0);
  EXPECT_EQ(g_completions, 2);
  std::vector<char> back(1024);
  knl_jnl_iosb_t riosb = {};
  ASSERT_EQ(knl_jnl_runtime_read(&h, 3, back.data(), 1024, &riosb), QBX_STS_OK);
  EXPECT_EQ(back, data);
  EXPECT_EQ(knl_jnl_runtime_close(&h), QBX_STS_OK);
  rdm_free(env_sbs_knl, h.filename);
}

// The kernel's file calls, recorded, with chosen ones failing as a full or
// broken disk would.
class RecordedFiles {
 public:
  struct Call {
    std::string op;    // open, write, fsync, mkdir, unlink, close
    std::string path;  // the path opened, made or removed, or the one the descriptor was opened on
    int fd = -1;
    int flags = 0;     // open flags; for write and fsync, those of the descriptor's open
  };
  // Answers the error number a call fails with, or 0.
  using Failure = int (*)(const Call& call);

  RecordedFiles() {
    self_ = this;
    saved_ = knl_fs;
    knl_fs.open_fs = [](const char* path, int flags, unsigned mode) {
      Call c{"open", path, -1, flags};
      if (int e = self_->Fails(c)) return errno = e, -1;
      int fd = knl_fs_system.open_fs(path, flags, mode);
      if (fd >= 0) self_->open_[fd] = {path, flags};
      c.fd = fd;
      self_->calls.push_back(c);
      return fd;
    };
    knl_fs.write_fs = [](int fd, const void* buf, size_t n) -> long {
      Call c = self_->OnFd("write", fd);
      if (int e = self_->Fails(c)) return errno = e, -1;
      self_->calls.push_back(c);
      return knl_fs_system.write_fs(fd, buf, n);
    };
    knl_fs.fsync_fs = [](int fd) {
      Call c = self_->OnFd("fsync", fd);
      if (int e = self_->Fails(c)) return errno = e, -1;
      self_->calls.push_back(c);
      return knl_fs_system.fsync_fs(fd);
    };
    knl_fs.close_fs = [](int fd) {
      self_->calls.push_back(self_->OnFd("close", fd));
      self_->open_.erase(fd);
      return knl_fs_system.close_fs(fd);
    };
    knl_fs.mkdir_fs = [](const char* path, unsigned mode) {
      Call c{"mkdir", path};
      if (int e = self_->Fails(c)) return errno = e, -1;
      int rc = knl_fs_system.mkdir_fs(path, mode);
      if (rc == 0) self_->calls.push_back(c);  // only directories that were made
      return rc;
    };
    knl_fs.unlink_fs = [](const char* path) {
      self_->calls.push_back(Call{"unlink", path});
      return knl_fs_system.unlink_fs(path);
    };
  }
  ~RecordedFiles() {
    knl_fs = saved_;
    self_ = nullptr;
  }

  // Whether an fsync of the directory `dir` was made after call `from`.
  bool DirectorySyncedAfter(size_t from, const std::string& dir) const {
    for (size_t i = from + 1; i < calls.size(); ++i)
      if (calls[i].op == "fsync" && fs::path(calls[i].path) == fs::path(dir)) return true;
    return false;
  }
  // Whether the write `at` was on the disk when it returned: its descriptor
  // was opened for synchronous data writes, or was synced after it and
  // before call `before`.
  bool Durable(size_t at, size_t before) const {
    const Call& w = calls[at];
    if (w.flags & (O_DSYNC | O_SYNC)) return true;
    for (size_t i = at + 1; i < before && i < calls.size(); ++i)
      if (calls[i].op == "fsync" && calls[i].fd == w.fd) return true;
    return false;
  }

  std::vector<Call> calls;
  Failure failure = nullptr;

 private:
  int Fails(const Call& c) const { return failure ? failure(c) : 0; }
  Call OnFd(const char* op, int fd) {
    auto it = open_.find(fd);
    return it == open_.end() ? Call{op, "", fd, 0} : Call{op, it->second.first, fd, it->second.second};
  }
  static inline RecordedFiles* self_ = nullptr;
  knl_fs_table_t saved_;
  std::map<int, std::pair<std::string, int>> open_;
};

std::string Parent(const std::string& path) {
  fs::path p(path);
  if (!p.has_filename()) p = p.parent_path();
  return p.parent_path().string();
}

// Every level of a journal directory goes to knl_create_directory, which
// takes a level that exists; only the new levels are made, and the path's
// last component (after its last slash) is not one of them.
TEST_F(Journal, EveryLevelOfAJournalDirectoryIsCreated) {
  const std::string disk = Dir("levels");
  fs::create_directories(disk + "/qbxjnl");
  router_test::TraceLog trace;
  RecordedFiles rec;
  ASSERT_EQ(knl_jnl_create_jnl_directory((disk + "/qbxjnl/grp/NODE1.J00").c_str()), QBX_STS_OK);
  EXPECT_TRUE(trace.Has("knl_jnl_create_jnl_directory: creating " + disk + "/qbxjnl/grp/NODE1.J00"));
  for (const std::string& level : {tmp_.path().string(), disk, disk + "/qbxjnl"})
    EXPECT_TRUE(trace.Has("Directory (" + level + ") already exists")) << level;
  std::vector<std::string> made;
  for (const RecordedFiles::Call& c : rec.calls)
    if (c.op == "mkdir") made.push_back(c.path);
  EXPECT_EQ(made, (std::vector<std::string>{disk + "/qbxjnl/grp"}));
  EXPECT_FALSE(fs::exists(disk + "/qbxjnl/grp/NODE1.J00"));
  // A level that is a file stops the walk with the status of a directory
  // that cannot be made.
  std::ofstream(disk + "/plain") << "x";
  EXPECT_EQ(knl_jnl_create_jnl_directory((disk + "/plain/grp/").c_str()), QBX_STS_CNTCRJOU);
  EXPECT_FALSE(fs::exists(disk + "/plain/grp"));
}

// A journal file, its new directories and its blocks are on the disk when
// the calls that made and wrote them report success.
TEST_F(Journal, CreationAndWritesAreDurable) {
  fs::create_directories(Dir("durable"));
  RecordedFiles rec;
  std::string file = MakeFile(Dir("durable"), 4);
  knl_handle_t h = {};
  ASSERT_EQ(knl_jnl_runtime_open(&h, file.c_str()), QBX_STS_OK);
  std::vector<char> data(512, 'd');
  knl_jnl_iosb_t iosb = {};
  knl_jnl_synch_data_t synch = {&h, &iosb, nullptr, nullptr, 0};
  ASSERT_EQ(knl_jnl_runtime_write(&h, 2, data.data(), 512, &iosb, &synch, 0), QBX_STS_OK);
  size_t reported = rec.calls.size();  // the completion comes after this
  tim_dispatch();
  evt_dispatch();
  EXPECT_EQ(knl_jnl_runtime_close(&h), QBX_STS_OK);
  rdm_free(env_sbs_knl, h.filename);

  int mkdirs = 0, creates = 0, writes = 0;
  for (size_t i = 0; i < rec.calls.size(); ++i) {
    const RecordedFiles::Call& c = rec.calls[i];
    if (c.op == "mkdir") {
      ++mkdirs;
      EXPECT_TRUE(rec.DirectorySyncedAfter(i, Parent(c.path))) << "new directory " << c.path;
    }
    if (c.op == "open" && (c.flags & O_CREAT) && c.fd >= 0) {
      ++creates;
      EXPECT_EQ(c.path, file);
      // Synced before the file is handed back to be formatted.
      size_t first_close = i;
      while (first_close < rec.calls.size() && !(rec.calls[first_close].op == "close" && rec.calls[first_close].fd == c.fd))
        ++first_close;
      bool synced = false;
      for (size_t k = i + 1; k < first_close; ++k)
        if (rec.calls[k].op == "fsync" && fs::path(rec.calls[k].path) == fs::path(Parent(file))) synced = true;
      EXPECT_TRUE(synced) << "new journal file " << file;
    }
    if (c.op == "write" && c.path == file) {
      ++writes;
      EXPECT_TRUE(rec.Durable(i, i < reported ? reported : rec.calls.size())) << "write " << i;
    }
  }
  EXPECT_EQ(mkdirs, 2);   // qbxjnl and the group's directory
  EXPECT_EQ(creates, 1);
  EXPECT_EQ(writes, 6);  // the definition block, four data blocks, one run-time write
}

void FirstBlock(knl_jnl_first_block_t* fb) {
  *fb = {};
  fb->version_nr = KNL_JNL_VERSION;
  fb->file_nr = 1;
  fb->nr_files = 1;
}

// A creation that fails on a full or broken disk says why and leaves no
// file behind, so that it works once there is room again.
TEST_F(Journal, FailedCreationLeavesNothingBehind) {
  char file[KNL_JNL_NAME_LEN], dir[KNL_JNL_NAME_LEN];
  knl_jnl_make_journal_filename(file, dir, Dir("faulty").c_str(), 1, 1, "grp", "NODE1");
  ASSERT_EQ(knl_jnl_create_jnl_directory(dir), QBX_STS_OK);
  knl_jnl_first_block_t fb;
  FirstBlock(&fb);
  knl_handle_t h = {};
  struct Case {
    RecordedFiles::Failure failure;
    int error;
  } cases[] = {
      {[](const RecordedFiles::Call& c) { return c.op == "write" ? ENOSPC : 0; }, ENOSPC},
      {[](const RecordedFiles::Call& c) { return c.op == "write" ? EIO : 0; }, EIO},
      {[](const RecordedFiles::Call& c) { return c.op == "open" ? ENOSPC : 0; }, ENOSPC},
      {[](const RecordedFiles::Call& c) { return c.op == "fsync" ? EIO : 0; }, EIO},
  };
  for (const Case& c : cases) {
    {
      RecordedFiles rec;
      rec.failure = c.failure;
      h = {};
      errno = 0;
      EXPECT_EQ(knl_jnl_open_create(&h, file, &fb), QBX_STS_BADDSKWRI);  // not "directory not found"
      EXPECT_EQ(errno, c.error);
    }
    EXPECT_FALSE(fs::exists(file));
  }
  // A file too short for a definition block, left by a creation that
  // failed before (a crash, an older version), does not stand in the way.
  std::ofstream(file).close();
  h = {};
  ASSERT_EQ(knl_jnl_open_create(&h, file, &fb), QBX_STS_OK);
  EXPECT_EQ(knl_jnl_file_close(&h), 0);
  EXPECT_EQ(fs::file_size(file), 340u);
  // A journal file that exists is never replaced.
  EXPECT_EQ(knl_jnl_open_create(&h, file, &fb), JNL_STS_DNF);
  EXPECT_EQ(fs::file_size(file), 340u);
}

// A run-time transfer that fails ends the process: a write with the text of
// QBX_STS_INVCHANNEL, a read with "Read journal failed, it returned %d bytes
// !!!!". The cause (the file, the block, the system's reason) is told first
// (in the operator log and the trace).
TEST_F(Journal, FailedTransfersAreFatalAndTheirCauseIsLogged) {
  router_test::TraceLog trace;
  std::string file = MakeFile(Dir("disk5"), 4);
  knl_handle_t h = {};
  ASSERT_EQ(knl_jnl_runtime_open(&h, file.c_str()), QBX_STS_OK);
  std::vector<char> data(512, 'w');
  knl_jnl_iosb_t iosb = {};
  knl_jnl_synch_data_t synch = {&h, &iosb, nullptr, nullptr, 0};
  for (int error : {ENOSPC, EIO}) {
    static int g_error;
    g_error = error;
    RecordedFiles rec;
    rec.failure = [](const RecordedFiles::Call& c) { return c.op == "write" ? g_error : 0; };
    std::string fatal;
    try {
      knl_jnl_runtime_write(&h, 2, data.data(), 512, &iosb, &synch, 0);
      ADD_FAILURE() << "the write was reported done";
    } catch (const router_test::KnlFatal& e) {
      fatal = e.what();
    }
    EXPECT_EQ(fatal, err_qbx_message_text(QBX_STS_INVCHANNEL));
    const std::string cause = "Write journal: 512 bytes at block 2 of " + file + " failed: " + std::strerror(error);
    EXPECT_TRUE(trace.Has(cause)) << cause;
  }
  // Reads: one the system refuses, and one that finds fewer bytes than the
  // file's size promised (cut meanwhile).
  struct ReadCase {
    long (*read)(int, void*, size_t);
    const char* fatal;
    const char* cause;  // told first, or null
  } reads[] = {
      {[](int, void*, size_t) -> long { return errno = EIO, -1; }, "Read journal failed, it returned -1 bytes !!!!",
       "Read journal: 1024 bytes at block 1 of "},
      {[](int fd, void* buf, size_t n) -> long { return knl_fs_system.read_fs(fd, buf, n < 100 ? n : 100); },
       nullptr, nullptr},  // short pieces that add up: read whole
      {[](int fd, void* buf, size_t n) -> long {
         static bool once = false;
         once = !once;
         return once ? knl_fs_system.read_fs(fd, buf, n < 700 ? n : 700) : 0;
       },
       "Read journal failed, it returned 700 bytes !!!!", nullptr},
  };
  for (const ReadCase& c : reads) {
    const knl_fs_table_t saved = knl_fs;
    knl_fs.read_fs = c.read;
    std::vector<char> back(1024);
    std::string fatal;
    try {
      EXPECT_EQ(knl_jnl_runtime_read(&h, 1, back.data(), 1024, &iosb), QBX_STS_OK);
    } catch (const router_test::KnlFatal& e) {
      fatal = e.what();
    }
    knl_fs = saved;
    EXPECT_EQ(fatal, c.fatal ? c.fatal : "");
    if (c.cause) EXPECT_TRUE(trace.Has(std::string(c.cause) + file + " failed: " + std::strerror(EIO)));
  }
  EXPECT_EQ(knl_jnl_runtime_close(&h), QBX_STS_OK);
  rdm_free(env_sbs_knl, h.filename);
}

// A closed file, or a block that cannot be positioned on (before the file's
// start, or for a write before the first data block), ends the process with
// the text of QBX_STS_INVCHANNEL; nothing is read or written.
TEST_F(Journal, RuntimeTransfersThatCannotBePositionedAreFatal) {
  std::string file = MakeFile(Dir("disk6"), 4);
  const std::string before = router_test::ReadFile(file);
  knl_handle_t open = {}, closed = {};
  ASSERT_EQ(knl_jnl_runtime_open(&open, file.c_str()), QBX_STS_OK);
  ASSERT_EQ(knl_jnl_runtime_open(&closed, file.c_str()), QBX_STS_OK);
  ASSERT_EQ(knl_jnl_runtime_close(&closed), QBX_STS_OK);
  std::vector<char> buf(512, 'z');
  knl_jnl_iosb_t iosb = {};
  knl_jnl_synch_data_t synch = {&open, &iosb, nullptr, nullptr, 0};
  struct Case {
    const char* what;
    knl_handle_t* h;
    bool write;
    int32_t block;
  } cases[] = {
      {"read of a closed file", &closed, false, 1},   {"write of a closed file", &closed, true, 1},
      {"read before the file", &open, false, -1},     {"write on the definition block", &open, true, 0},
      {"write before the file", &open, true, -1},
  };
  for (const Case& c : cases) {
    std::string fatal;
    try {
      if (c.write) knl_jnl_runtime_write(c.h, c.block, buf.data(), 512, &iosb, &synch, 0);
      else knl_jnl_runtime_read(c.h, c.block, buf.data(), 512, &iosb);
    } catch (const router_test::KnlFatal& e) {
      fatal = e.what();
    }
    EXPECT_EQ(fatal, err_qbx_message_text(QBX_STS_INVCHANNEL)) << c.what;
  }
  EXPECT_EQ(router_test::ReadFile(file), before);
  EXPECT_EQ(knl_jnl_runtime_close(&open), QBX_STS_OK);
  rdm_free(env_sbs_knl, open.filename);
  rdm_free(env_sbs_knl, closed.filename);
}

struct FullDisk {
  std::string disk;
};

// On a file system that is really full: the creation fails with its
// reason, leaves nothing, and succeeds once there is room.
TEST_F(Journal, CreationOnAFullFileSystem) {
  FullDisk arg{Dir("full")};
  int rc = router_test::RunOnFullFileSystem(
      arg.disk,
      [](void* p) -> int {
        const std::string& disk = static_cast<FullDisk*>(p)->disk;
        char file[KNL_JNL_NAME_LEN], dir[KNL_JNL_NAME_LEN];
        knl_jnl_make_journal_filename(file, dir, disk.c_str(), 1, 1, "grp", "NODE1");
        if (knl_jnl_create_jnl_directory(dir) != QBX_STS_OK) return 10;
        knl_jnl_first_block_t fb;
        FirstBlock(&fb);
        knl_handle_t h = {};
        qbx_status_t sts = knl_jnl_open_create(&h, file, &fb);
        if (sts == QBX_STS_OK) return 11;
        if (sts == JNL_STS_DNF) return 12;
        if (access(file, F_OK) == 0) return 13;
        unlink((disk + "/filler").c_str());
        h = {};
        if (knl_jnl_open_create(&h, file, &fb) != QBX_STS_OK) return 14;
        knl_jnl_file_close(&h);
        return 0;
      },
      &arg);
  if (rc == 77) GTEST_SKIP() << "a small file system of its own takes root";
  EXPECT_EQ(rc, 0);
}

TEST_F(Journal, BlocksOutsideTheFileAreRefused) {
  std::string file = MakeFile(Dir("disk4"), 40);  // data blocks 1 to 40
  knl_handle_t h = {};
  ASSERT_EQ(knl_jnl_runtime_open(&h, file.c_str()), QBX_STS_OK);
  std::vector<char> buf(16384);
  knl_jnl_iosb_t iosb = {};
  knl_jnl_synch_data_t synch = {&h, &iosb, nullptr, nullptr, 0};
  // Segment 1 is whole; segment 2 (blocks 33 to 64) runs past the end.
  EXPECT_EQ(knl_jnl_runtime_read(&h, 1, buf.data(), 16384, &iosb), QBX_STS_OK);
  EXPECT_EQ(knl_jnl_runtime_read(&h, 33, buf.data(), 16384, &iosb), JNL_STS_RNF);
  EXPECT_EQ(knl_jnl_runtime_read(&h, 40, buf.data(), 512, &iosb), QBX_STS_OK);
  EXPECT_EQ(knl_jnl_runtime_read(&h, 41, buf.data(), 512, &iosb), JNL_STS_RNF);
  EXPECT_EQ(knl_jnl_runtime_write(&h, 40, buf.data(), 1024, &iosb, &synch, 0), QBX_STS_JOUFILFUL);
  EXPECT_EQ(fs::file_size(file), 41u * 512);  // nothing grew
  // The file shortened while it is open (as its owner on another node, or
  // anyone on a shared disk, may do): the blocks gone are refused, and the
  // process goes on.
  fs::resize_file(file, 11 * 512);
  EXPECT_EQ(knl_jnl_runtime_read(&h, 1, buf.data(), 16384, &iosb), JNL_STS_RNF);
  EXPECT_EQ(knl_jnl_runtime_write(&h, 9, buf.data(), 2048, &iosb, &synch, 0), QBX_STS_JOUFILFUL);
  EXPECT_EQ(fs::file_size(file), 11u * 512);
  EXPECT_EQ(knl_jnl_runtime_read(&h, 10, buf.data(), 512, &iosb), QBX_STS_OK);
  EXPECT_EQ(knl_jnl_runtime_close(&h), QBX_STS_OK);
  rdm_free(env_sbs_knl, h.filename);
}

std::vector<std::string> Disks(const char* wild, uint32_t flags) {
  std::vector<std::string> out;
  knl_get_disks(nullptr, 0, wild, flags, [](const char* d, void* p) { static_cast<std::vector<std::string>*>(p)->push_back(d); },
                &out);
  return out;
}

// A directory in memory is a RAM disk: no disk of the scan, and refused for
// a journal, since its files would not outlive the computer's next start.
TEST_F(Journal, ADirectoryInMemoryIsNoJournalDisk) {
  struct statfs shm;
  if (statfs("/dev/shm", &shm) != 0 || shm.f_type != TMPFS_MAGIC) GTEST_SKIP() << "/dev/shm is no memory file system";
  char made[] = "/dev/shm/jnl-disk-XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  struct Remove {
    std::string dir;
    ~Remove() { fs::remove_all(dir); }
  } remove{made};
  fs::create_directories(Dir("d1"));
  const std::string d1 = Dir("d1") + "/", ram = std::string(made) + "/";
  EXPECT_EQ(knl_get_drive_type(ram.c_str()), knl_drive_ramdisk);
  EXPECT_EQ(knl_get_drive_type(d1.c_str()), knl_drive_fixed);
  SetEntry("JOURNAL_DISKS", ram + ";" + d1);
  SetEntry("JOURNAL", "");
  EXPECT_EQ(Disks("*", KNL_FIND_JOURNAL_ONLY), (std::vector<std::string>{d1}));
  EXPECT_EQ(knl_jnl_disk_ok_for_journal(ram.c_str()), 0);
  char def[256];
  knl_jnl_default_journal_disk(def, sizeof def);
  EXPECT_EQ(std::string(def), d1);
  {
    ScopedEnv all("QBX_SCAN_ALL", "");
    EXPECT_EQ(Disks("*", KNL_FIND_JOURNAL_ONLY), (std::vector<std::string>{ram, d1}));
  }
}

// A folder on a block device with removable media (its "removable"
// attribute, or for a partition its disk's) is a removable disk: the scan
// takes it while its volume can be read, and it may hold a journal; it is
// never the default journal disk.
TEST_F(Journal, RemovableDisksAreToldApart) {
  fs::create_directories(Dir("stick"));
  const std::string stick = Dir("stick") + "/";
  if (knl_get_drive_type(stick.c_str()) != knl_drive_fixed) GTEST_SKIP() << "the test folder is on no fixed disk";
  struct stat st;
  ASSERT_EQ(stat(stick.c_str(), &st), 0);
  const std::string node = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
  const fs::path sys = tmp_.path() / "sys";
  const std::string root = sys.string();
  struct Restore {
    const char* saved = knl_find_sysfs_root;
    ~Restore() { knl_find_sysfs_root = saved; }
  } restore;
  knl_find_sysfs_root = root.c_str();
  enum Layout { kDisk, kPartition, kFifo, kNone };
  struct Case {
    const char* what;
    Layout layout;
    const char* removable;
    int type;
  } cases[] = {
      {"a removable disk", kDisk, "1\n", knl_drive_removable},
      {"a fixed disk", kDisk, "0\n", knl_drive_fixed},
      {"a partition of a removable disk", kPartition, "1\n", knl_drive_removable},
      {"a partition of a fixed disk", kPartition, "0\n", knl_drive_fixed},
      {"an attribute that is no file", kFifo, "", knl_drive_fixed},  // never waited for
      {"a device the system does not list", kNone, "", knl_drive_fixed},
  };
  for (const Case& c : cases) {
    fs::remove_all(sys);
    fs::create_directories(sys / "dev" / "block");
    const fs::path entry = sys / "dev" / "block" / node;
    if (c.layout == kDisk || c.layout == kFifo) fs::create_directories(entry);
    if (c.layout == kDisk) std::ofstream(entry / "removable") << c.removable;
    if (c.layout == kFifo) ASSERT_EQ(mkfifo((entry / "removable").c_str(), 0600), 0);
    if (c.layout == kPartition) {
      fs::create_directories(sys / "devices" / "sdz" / "sdz1");
      std::ofstream(sys / "devices" / "sdz" / "removable") << c.removable;
      fs::create_directory_symlink("../../devices/sdz/sdz1", entry);
    }
    EXPECT_EQ(knl_get_drive_type(stick.c_str()), c.type) << c.what;
  }
  fs::remove_all(sys);
  fs::create_directories(sys / "dev" / "block" / node);
  std::ofstream(sys / "dev" / "block" / node / "removable") << "1\n";
  SetEntry("JOURNAL_DISKS", stick);
  SetEntry("JOURNAL", "");
  router_test::TraceLog trace;
  EXPECT_EQ(Disks("*", KNL_FIND_JOURNAL_ONLY), (std::vector<std::string>{stick}));
  EXPECT_TRUE(trace.Has("GetVolumeInformation(" + stick + ")..."));
  EXPECT_TRUE(trace.Has("TRUE=GetVolumeInformation(" + stick + ") in "));
  EXPECT_TRUE(trace.Has("GetDriveType suitable type=2, drive " + stick));
  EXPECT_EQ(knl_jnl_disk_ok_for_journal(stick.c_str()), 1);
  EXPECT_TRUE(trace.Has("knl_jnl_disk_ok_for_journal: yes to " + stick + ", because drive is removable"));
  char def[256];
  knl_jnl_default_journal_disk(def, sizeof def);
  EXPECT_NE(std::string(def), stick);
}

TEST_F(Journal, DisksAreConfiguredDirectories) {
  fs::create_directories(Dir("d1"));
  fs::create_directories(Dir("d2"));
  fs::create_directories(Dir("root"));
  std::string d1 = Dir("d1") + "/", d2 = Dir("d2") + "/", missing = Dir("gone") + "/", root = Dir("root") + "/";
  SetEntry("JOURNAL_DISKS", Dir("gone") + ";" + Dir("d1") + ";" + d2);
  char def[256];
  knl_jnl_default_journal_disk(def, sizeof def);
  EXPECT_EQ(std::string(def), d1);
  SetEntry("JOURNAL", root + "qbxjnl/");
  EXPECT_EQ(Disks("*", KNL_FIND_JOURNAL_ONLY), (std::vector<std::string>{root, d1, d2}));
  {
    ScopedEnv all("QBX_SCAN_ALL", "");
    EXPECT_EQ(Disks("*", 0), (std::vector<std::string>{root, missing, d1, d2}));
    // Under QBX_SCAN_ALL even a missing directory passes the journal test.
    EXPECT_EQ(knl_jnl_disk_ok_for_journal(missing.c_str()), 1);
  }
  EXPECT_EQ(knl_jnl_disk_ok_for_journal(missing.c_str()), 0);
  char name[KNL_JNL_NAME_LEN] = "*";
  EXPECT_EQ(knl_jnl_good_disk(name), QBX_STS_NFW);
  std::snprintf(name, sizeof name, "%s", d2.c_str());
  EXPECT_EQ(knl_jnl_good_disk(name), QBX_STS_OK);
  std::snprintf(name, sizeof name, "%s", missing.c_str());
  EXPECT_EQ(knl_jnl_good_disk(name), QBX_STS_NFW);
  // A journal root that is a listed disk as well (as the setup writes the
  // two entries) is one disk: reported once, and good when it is named.
  SetEntry("JOURNAL", d1 + "qbxjnl/");
  EXPECT_EQ(Disks("*", KNL_FIND_JOURNAL_ONLY), (std::vector<std::string>{d1, d2}));
  std::snprintf(name, sizeof name, "%s", d1.c_str());
  EXPECT_EQ(knl_jnl_good_disk(name), QBX_STS_OK);
  struct Translation {
    const char* in;
    const char* out;
  } tr[] = {{"d", "D:"}, {"d:\\x", "D:"}, {"Dka0:[a]", "DKA0:"}, {"D:", "D:"}, {"1abc", "1abc"}, {"/srv/j", "/srv/j"}};
  for (const Translation& t : tr) {
    char out[32];
    knl_translate_disk(t.in, out, sizeof out);
    EXPECT_STREQ(out, t.out);
  }
}

std::vector<std::string> Files(const std::string& wild) {
  std::vector<std::string> out;
  knl_get_files(wild.c_str(), 0, [](const char* f, void* p) { static_cast<std::vector<std::string>*>(p)->push_back(f); },
                &out);
  return out;
}

TEST_F(Journal, FileSearchAndTheJournalFilesOfANode) {
  std::string d1 = Dir("s1") + "/", d2 = Dir("s2") + "/";
  fs::create_directories(d1 + "qbxjnl/grp/NODE1.J99");  // a directory: never reported
  fs::create_directories(d2 + "qbxjnl/grp");
  for (const std::string& f : {d1 + "qbxjnl/grp/NODE1.J01", d2 + "qbxjnl/grp/NODE1.J11", d2 + "qbxjnl/grp/NODE2.J00"})
    std::ofstream(f) << "x";
  // A disk of a name too long for the names of journal files in it: passed
  // over by the search (it holds no journal), the disks after it still seen.
  const std::string long_disk = Dir(std::string(120, 'l').c_str());
  fs::create_directories(long_disk + "/qbxjnl/grp");
  std::ofstream(long_disk + "/qbxjnl/grp/NODE1.J05") << "x";
  SetEntry("JOURNAL_DISKS", Dir("s1") + ";" + long_disk + ";" + Dir("s2"));
  EXPECT_EQ(Files(d1 + "qbxjnl/grp/*.J*"), (std::vector<std::string>{d1 + "qbxjnl/grp/NODE1.J01"}));
  EXPECT_EQ(knl_get_files((d1 + "nowhere/*").c_str(), 0, [](const char*, void*) {}, nullptr), QBX_STS_NFW);
  EXPECT_EQ(knl_get_files((d1 + "qbxjnl/grp/*.X").c_str(), 0, [](const char*, void*) {}, nullptr), QBX_STS_NFW);
  static std::vector<std::string> found;
  found.clear();
  EXPECT_EQ(knl_jnl_get_journal_files_by_name(
                "grp", "node1.example.com",
                [](const char* disk, const char* file, void*) { found.push_back(std::string(disk) + "|" + file); },
                nullptr),
            QBX_STS_OK);
  EXPECT_EQ(found, (std::vector<std::string>{d1 + "|" + d1 + "qbxjnl/grp/NODE1.J01",
                                             d2 + "|" + d2 + "qbxjnl/grp/NODE1.J11"}));
  // By node id: the id's names, cut at the first blank and period.
  knl_net_full_id_t id;
  knl_net_vnet4_to_id(3 * 1024 + 7, &id);
  knl_net_idcac_add_id(&id, "node2.example.com node2");
  found.clear();
  EXPECT_EQ(knl_jnl_get_journal_files(
                "grp", &id, [](const char* disk, const char* file, void*) { found.push_back(std::string(disk) + "|" + file); },
                nullptr),
            QBX_STS_OK);
  EXPECT_EQ(found, (std::vector<std::string>{d2 + "|" + d2 + "qbxjnl/grp/NODE2.J00"}));
  knl_net_idcac_clear();
  knl_filespec_components_t c = {};
  c.p_disk_name = "";
  c.p_file_name = "NODE1";
  c.p_file_extension = ".J*";
  char name[64];
  knl_file_name_from_components(&c, name, sizeof name);
  EXPECT_STREQ(name, "NODE1.J*");
  c.p_disk_name = "/j";
  c.nr_directories = 2;
  c.p_directory_name[0] = "qbxjnl";
  c.p_directory_name[1] = "grp";
  knl_file_name_from_components(&c, name, sizeof name);
  EXPECT_STREQ(name, "/j/qbxjnl/grp/NODE1.J*");
  EXPECT_THROW(knl_file_name_from_components(&c, name, 10), router_test::KnlFatal);
  char dir[64], spec[64];
  knl_splt_to_dirandfile_spec("/a/b/c*.x", dir, spec);
  EXPECT_STREQ(dir, "/a/b/");
  EXPECT_STREQ(spec, "c*.x");
  knl_splt_to_dirandfile_spec("plain", dir, spec);
  EXPECT_STREQ(dir, "");
  EXPECT_STREQ(spec, "plain");
}

}  // namespace
