// The journal's files through its public calls: creation, the definition
// read back, opening, the flush-done event, reopening after close, deletion,
// and journal files that cannot be trusted.
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "platform/testing/testing.h"
#include "router/lib/command/cif_journal.h"
#include "router/lib/journal/jam.h"
#include "router/lib/journal/jnl.h"
#include "router/lib/journal/jnl_core.h"
#include "router/lib/journal/jnl_internal.h"
#include "router/lib/journal/jnl_ivp.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_env.h"
#include "router/lib/kernel/knl_file.h"
#include "router/lib/kernel/knl_jnl.h"
#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/tests/kernel_env.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/netcfg/tests/trace_capture.h"
#include "router/lib/txn/crm_engine.h"

namespace fs = std::filesystem;
namespace reg = platform::registry;
using platform::testing::TempDir;

namespace {

const char kQbx[] = "SOFTWARE\\Tarventcorp\\QBX";
constexpr int32_t kTestSbs = env_sbs_crm;
constexpr int32_t kTestEvt = 30;

std::vector<jnl_flushmsg_t> g_done;

qbx_status_t FlushDone(int32_t, int32_t, void* msgptr, int32_t msglen) {
  if (msglen == sizeof(jnl_flushmsg_t)) g_done.push_back(*static_cast<jnl_flushmsg_t*>(msgptr));
  return QBX_STS_OK;
}

// Runs the event loop as the engine's does (its waits end when a journal's
// writer reports) until `ready` holds or the time limit has passed.
bool RunLoopUntil(const std::function<bool()>& ready,
                  std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!ready() && std::chrono::steady_clock::now() < end) {
    evt_dispatch();
    if (!tim_dispatch()) knl_io_poll(20);
  }
  return ready();
}

void SetEntry(const std::string& key, const std::string& value) { ASSERT_TRUE(router_test::SetQbxEntry(key, value)); }

class JournalFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    router_test::StartKernel();
    jnl_first_call();
    jnl_startup();
    evt_listen(kTestSbs, kTestEvt, FlushDone);
    g_done.clear();
    fs::create_directories(Disk(1));
    fs::create_directories(Disk(2));
    SetEntry("JOURNAL_DISKS", Disk(1) + ";" + Disk(2));
  }
  void TearDown() override {
    jnl_delete_journal();
    reg::DeleteTree(reg::HKEY_LOCAL_MACHINE, kQbx);
  }
  // The engine's journal over a new one-disk journal; each key range whose
  // flush is done goes to `done`.
  crm_be_jnl_port_t* OpenEngineJournal(std::vector<uint32_t>* done) {
    jnl_all_disks_description_t d = Definition({{Disk(1), 600}});
    EXPECT_EQ(jnl_create_journal(&d), QBX_STS_OK);
    return crm_open_engine_journal([done](const crm_qbx_tid_t&, uint32_t kr_id, uint32_t) { done->push_back(kr_id); });
  }
  std::string Disk(int n) { return (tmp_.path() / ("disk" + std::to_string(n))).string() + "/"; }
  static jnl_all_disks_description_t Definition(std::vector<std::pair<std::string, uint32_t>> disks) {
    jnl_all_disks_description_t d = {};
    d.nr_disks = static_cast<uint32_t>(disks.size());
    for (size_t i = 0; i < disks.size(); ++i) {
      std::snprintf(d.dskdsc[i].dde_disk_name, sizeof d.dskdsc[i].dde_disk_name, "%s", disks[i].first.c_str());
      d.dskdsc[i].dde_disk_name_length = static_cast<uint32_t>(disks[i].first.size());
      d.dskdsc[i].dde_desi_nr_blox = disks[i].second;
      d.dskdsc[i].dde_maxi_nr_blox = disks[i].second;
    }
    return d;
  }
  // Writes `records` records of almost a segment each into the own node's
  // journal (growing it as far as its maximum lets it), deletes them and
  // closes the journal once that is on disk.
  void GrowThenEmpty(size_t records) {
    jnl_channel_t ch = 0;
    ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
    std::string data(15000, 'g');
    jnl_buffer_descriptor_t bl[] = {{static_cast<int32_t>(data.size()), data.data()}, {0, nullptr}};
    std::vector<jnl_je_id_t> ids(records);
    for (jnl_je_id_t& id : ids) ASSERT_EQ(jnl_write_record(ch, &id, 1, bl), QBX_STS_OK);
    for (const jnl_je_id_t& id : ids) ASSERT_EQ(jnl_delete_records(ch, &id, 0xFFFFFFFF), QBX_STS_OK);
    int32_t ticket = 0;
    ASSERT_EQ(jnl_flush_to_disk(ch, &ticket), QBX_STS_OK);
    ASSERT_TRUE(WaitForFlushes(g_done.size() + 1));
    ASSERT_EQ(jnl_close_journal(ch), QBX_STS_OK);
  }
  // Runs the event loop, as the engine's does (its waits end when the
  // journal's writer reports), until `n` flush-done events arrived, within
  // a time limit.
  bool WaitForFlushes(size_t n) {
    return RunLoopUntil([&] { return g_done.size() >= n; });
  }
  TempDir tmp_;
};

// Memory that cannot be had while the journal is at work stops the process
// with the journal's text, from the start-up on; elsewhere the allocation
// fails as it would without the journal (its caller may handle that).
TEST(JournalMemory, AFailedAllocationInTheJournalStopsTheProcess) {
  router_test::StartKernel();
  jnl_first_call();
  jnl_startup();
  // What operator new calls when it finds no memory.
  const std::new_handler out_of_memory = std::get_new_handler();
  ASSERT_NE(out_of_memory, nullptr);
  EXPECT_DEATH(
      {
        knl_set_fatal_handler(nullptr);
        jnl_memory_scope in_journal;
        out_of_memory();
      },
      "rdm_get_block returned ZERO in new_a_la_qbx");
  EXPECT_THROW(out_of_memory(), std::bad_alloc);
  // A second start-up (the process becomes the engine again) keeps one
  // handler, not a chain that calls itself.
  jnl_startup();
  EXPECT_EQ(std::get_new_handler(), out_of_memory);
  EXPECT_THROW(out_of_memory(), std::bad_alloc);
}

TEST_F(JournalFiles, CreateAndReadTheDefinition) {
  jnl_all_disks_description_t d = Definition({{Disk(1), 0}, {Disk(2), 400}});
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  EXPECT_EQ(d.dskdsc[0].dde_desi_nr_blox, 1000u);  // 0 stands for 1000 blocks
  EXPECT_EQ(d.dskdsc[0].dde_maxi_nr_blox, 1000u);
  jnl_all_disks_description_t back;
  ASSERT_EQ(jnl_get_journal_defn(nullptr, &back), QBX_STS_OK);
  EXPECT_EQ(back.nr_disks, 2u);
  EXPECT_EQ(back.dskdsc[0].dde_alq_nr_blox, 1001u);
  EXPECT_EQ(back.dskdsc[1].dde_alq_nr_blox, 401u);
  EXPECT_EQ(back.dskdsc[1].dde_desi_nr_blox, 400u);
  EXPECT_EQ(jnl_disk_segments(&back.dskdsc[0]), 31u);
  EXPECT_EQ(jnl_disk_segments(&back.dskdsc[1]), 12u);
  EXPECT_EQ(jnl_probe_journal(nullptr), QBX_STS_OK);
  EXPECT_EQ(jnl_create_journal(&d), QBX_STS_JOUALREXI);
  EXPECT_EQ(jnl_delete_journal(), QBX_STS_OK);
  EXPECT_EQ(jnl_delete_journal(), QBX_STS_JOUNOTFOU);
  EXPECT_EQ(jnl_probe_journal(nullptr), QBX_STS_JOUNOTFOU);
}

// A new file of 1000 data blocks is formatted as 31 whole segment images and
// the first 8 blocks of a 32nd: block 1 of each image holds the word
// 0xDEADD0D0 with first_record_block_offset 0xFFFF, every other byte 0x7C.
TEST_F(JournalFiles, ANewFileIsFormattedInSegmentImages) {
  jnl_all_disks_description_t d = Definition({{Disk(1), 1000}});
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  jnl_all_disks_description_t back;
  ASSERT_EQ(jnl_get_journal_defn(nullptr, &back), QBX_STS_OK);
  std::ifstream in(back.dskdsc[0].dde_file_name, std::ios::binary);
  std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(file.size(), 1001u * 512);
  size_t starts = 0, bad = 0;
  for (uint32_t blk = 1; blk <= 1000; ++blk) {
    const auto* b = reinterpret_cast<const uint8_t*>(file.data()) + size_t{blk} * 512;
    if (blk % 32 != 1) {
      for (int i = 0; i < 512; ++i) bad += b[i] != 0x7C;
      continue;
    }
    ++starts;
    const jnlcore::BlockHeader h = jnlcore::ReadBlockHeader(b);
    EXPECT_EQ(h.segment_id, 0xDEADD0D0u) << "block " << blk;
    EXPECT_EQ(h.current_earliest_segment_id, 0xDEADD0D0u) << "block " << blk;
    EXPECT_EQ(h.restart_write_location, 0xDEADD0D0u) << "block " << blk;
    EXPECT_EQ(h.first_record_block_offset, 0xFFFF) << "block " << blk;
  }
  EXPECT_EQ(starts, 32u);
  EXPECT_EQ(bad, 0u);
}

// A creation that fails at its second file removes the first again; one
// that fails at its first leaves nothing; a clean-up that cannot remove the
// first file stops the process with the status of that removal.
TEST_F(JournalFiles, ACreationThatFailsLeavesNoFileOfIt) {
  const std::string outside = (tmp_.path() / "nodisk").string() + "/";
  fs::create_directories(outside);
  struct Case {
    const char* what;
    std::vector<std::string> disks;
  } cases[] = {
      {"second disk no journal disk", {Disk(1), outside}},
      {"first disk no journal disk", {outside, Disk(2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    jnl_all_disks_description_t d = Definition({{c.disks[0], 100}, {c.disks[1], 100}});
    EXPECT_EQ(jnl_create_journal(&d), QBX_STS_NFW);
    jnl_all_disks_description_t back;
    EXPECT_EQ(jnl_get_journal_defn(nullptr, &back), QBX_STS_JOUNOTFOU);
    for (const std::string& disk : {Disk(1), Disk(2)})
      if (fs::exists(fs::path(disk) / "qbxjnl"))
        for (const auto& e : fs::recursive_directory_iterator(fs::path(disk) / "qbxjnl"))
          EXPECT_FALSE(e.is_regular_file()) << e.path();
  }
  jnl_all_disks_description_t d = Definition({{Disk(1), 100}, {outside, 100}});
  const knl_fs_table_t saved = knl_fs;
  knl_fs.unlink_fs = [](const char*) { return errno = EACCES, -1; };
  std::string fatal;
  try {
    jnl_create_journal(&d);
  } catch (const router_test::KnlFatal& e) {
    fatal = e.what();
  }
  knl_fs = saved;
  EXPECT_NE(fatal.find(err_qbx_message_text(QBX_STS_SPUJOUFIL)), std::string::npos) << fatal;
  // The lock went with the call: the file left is deleted as any other.
  EXPECT_EQ(jnl_delete_journal(), QBX_STS_OK);
}

// The files of the kernel's file objects named "JNL", in the order made.
std::vector<std::string> JournalFileObjects() {
  std::vector<std::string> files;
  if (io_han_queue.flink == 0) return files;
  for (knl_queue_t* q = knl_queue_next(&io_han_queue); q != &io_han_queue; q = knl_queue_next(q)) {
    auto* h = reinterpret_cast<knl_handle_t*>(q);
    if (h->objname && std::strcmp(h->objname, "JNL") == 0) files.insert(files.begin(), h->filename ? h->filename : "");
  }
  return files;
}

// An open journal holds a kernel file object named "JNL" for the file of
// each disk; they go when it is closed, and when a file cannot be opened
// those made before it go too.
TEST_F(JournalFiles, EachDiskOfAnOpenJournalIsAFileObjectOfTheKernel) {
  jnl_all_disks_description_t d = Definition({{Disk(1), 200}, {Disk(2), 200}});
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  jnl_all_disks_description_t back;
  ASSERT_EQ(jnl_get_journal_defn(nullptr, &back), QBX_STS_OK);
  const int left = knl_net_handles_left();
  ASSERT_EQ(JournalFileObjects(), std::vector<std::string>{});
  jnl_channel_t ch = 0;
  ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
  EXPECT_EQ(JournalFileObjects(),
            (std::vector<std::string>{back.dskdsc[0].dde_file_name, back.dskdsc[1].dde_file_name}));
  EXPECT_EQ(knl_net_handles_left(), left - 2);
  ASSERT_EQ(jnl_close_journal(ch), QBX_STS_OK);
  EXPECT_EQ(JournalFileObjects(), std::vector<std::string>{});
  EXPECT_EQ(knl_net_handles_left(), left);

  // The file of the second disk cannot be opened for reading and writing.
  static std::string refused;
  refused = back.dskdsc[1].dde_file_name;
  const knl_fs_table_t saved = knl_fs;
  knl_fs.open_fs = [](const char* path, int flags, unsigned mode) {
    if ((flags & O_ACCMODE) == O_RDWR && refused == path) return errno = EACCES, -1;
    return knl_fs_system.open_fs(path, flags, mode);
  };
  EXPECT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_ERROPEJOU);
  knl_fs = saved;
  EXPECT_EQ(JournalFileObjects(), std::vector<std::string>{});
  EXPECT_EQ(knl_net_handles_left(), left);
}

// The disk fills while a journal file is formatted, after its first
// segment: the file is removed again, whichever file it is, since what is
// left of it would read as a journal file. One that cannot be removed is
// named in the operator log.
TEST_F(JournalFiles, AFileWhoseFormattingFailsIsRemovedAgain) {
  // The file (by the end of its name) whose segment writes fail after its
  // first one, and how many it had.
  static std::string full_file;
  static int segment_writes;
  const knl_fs_table_t saved = knl_fs;
  knl_fs.write_fs = [](int fd, const void* buf, size_t n) -> long {
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t len = readlink(link, path, sizeof path - 1);
    const std::string name = len > 0 ? std::string(path, static_cast<size_t>(len)) : "";
    if (n == 16384 && name.size() >= full_file.size() &&
        name.compare(name.size() - full_file.size(), full_file.size(), full_file) == 0 && ++segment_writes > 1)
      return errno = ENOSPC, -1;
    return knl_fs_system.write_fs(fd, buf, n);
  };
  struct Case {
    const char* what;
    size_t disks;
    const char* full;
  } cases[] = {
      {"the only file", 1, ".J00"},
      {"the first of two", 2, ".J01"},
      {"the second of two", 2, ".J11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    full_file = c.full;
    segment_writes = 0;
    jnl_all_disks_description_t d = Definition({{Disk(1), 100}, {Disk(2), 100}});
    d.nr_disks = static_cast<uint32_t>(c.disks);
    EXPECT_EQ(jnl_create_journal(&d), QBX_STS_BADDSKWRI);
    EXPECT_EQ(segment_writes, 2);
    jnl_all_disks_description_t back;
    EXPECT_EQ(jnl_get_journal_defn(nullptr, &back), QBX_STS_JOUNOTFOU);
    for (const std::string& disk : {Disk(1), Disk(2)}) {
      if (!fs::exists(fs::path(disk) / "qbxjnl")) continue;
      for (const auto& e : fs::recursive_directory_iterator(fs::path(disk) / "qbxjnl"))
        EXPECT_FALSE(e.is_regular_file()) << e.path();
    }
  }
  full_file = ".J00";
  segment_writes = 0;
  knl_fs.unlink_fs = [](const char*) { return errno = EACCES, -1; };
  jnl_all_disks_description_t d = Definition({{Disk(1), 100}});
  std::string text;
  {
    router_test::OperatorLog log;
    ASSERT_TRUE(log.ok);
    EXPECT_EQ(jnl_create_journal(&d), QBX_STS_BADDSKWRI);
    knl_fs = saved;
    text = log.Text();
  }
  knl_fs = saved;
  // The file is named as it was made: on its disk, with its number.
  const size_t at = text.find("remove(\"" + Disk(1));
  ASSERT_NE(at, std::string::npos) << text;
  const std::string line = text.substr(at, text.find('\n', at) - at);
  const std::string tail = std::string(".J00\") JNL file failed ") + std::strerror(EACCES);
  EXPECT_TRUE(line.size() > tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0) << line;
}

// A definition of no disks creates nothing and is answered as a creation
// is before its first file: "not found" without a journal, "already
// created" with one. One of more than the 16 disks a journal may have is
// refused before anything is looked at.
TEST_F(JournalFiles, ADefinitionOfNoDisksOrOfMoreThanSixteen) {
  jnl_all_disks_description_t none = Definition({});
  EXPECT_EQ(jnl_create_journal(&none), QBX_STS_JOUNOTFOU);
  jnl_all_disks_description_t back;
  EXPECT_EQ(jnl_get_journal_defn(nullptr, &back), QBX_STS_JOUNOTFOU);
  jnl_all_disks_description_t d = Definition({{Disk(1), 100}});
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  EXPECT_EQ(jnl_create_journal(&none), QBX_STS_JOUALREXI);
  knl_lksb_t engine;
  ASSERT_EQ(jam_lock_own_jnl(&engine), QBX_STS_OK);
  EXPECT_EQ(jnl_create_journal(&none), QBX_STS_JOUINUSE);
  jam_free_own_jnl_lock(&engine);
  jnl_all_disks_description_t many = Definition({{Disk(1), 0}});
  many.nr_disks = 17;
  EXPECT_EQ(jnl_create_journal(&many), QBX_STS_NFW);
  EXPECT_EQ(many.dskdsc[0].dde_desi_nr_blox, 0u);
  ASSERT_EQ(jnl_get_journal_defn(nullptr, &back), QBX_STS_OK);
  EXPECT_EQ(back.nr_disks, 1u);
}

// DUMP JOURNAL reads the records of the transaction manager's classes
// (bits 0 to 9) in write order, and no others.
TEST_F(JournalFiles, TheDumpReadsTheTransactionManagersClasses) {
  jnl_all_disks_description_t d = Definition({{Disk(1), 1000}});
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  jnl_channel_t ch = 0;
  ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
  const uint32_t classes[] = {0x400, 0x1, 0x80000000u, 0x200, 0x800};
  for (uint32_t cls : classes) {
    uint32_t body = cls;
    jnl_buffer_descriptor_t bl[] = {{sizeof body, &body}, {0, nullptr}};
    jnl_je_id_t id{};
    ASSERT_EQ(jnl_write_record(ch, &id, cls, bl), QBX_STS_OK);
  }
  std::vector<uint8_t> buf(1024), rec;
  uint32_t ctx = 0;
  std::vector<uint32_t> read;
  qbx_status_t sts;
  while ((sts = cifjournal__next_record(ch, &ctx, &buf, &rec)) == QBX_STS_OK) {
    ASSERT_EQ(rec.size(), 4u);
    uint32_t body;
    std::memcpy(&body, rec.data(), sizeof body);
    read.push_back(body);
  }
  EXPECT_EQ(sts, JNL_STS_RNF);
  EXPECT_EQ(read, (std::vector<uint32_t>{0x1, 0x200}));
  EXPECT_EQ(jnl_close_journal(ch), QBX_STS_OK);
}

// While the engine holds its journal (the owner lock), the journal is not
// created, changed or deleted; once it lets go, each works again.
TEST_F(JournalFiles, MaintenanceWaitsForTheEngineToLetGoOfTheJournal) {
  jnl_all_disks_description_t d = Definition({{Disk(1), 0}});
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  knl_lksb_t engine;
  ASSERT_EQ(jam_lock_own_jnl(&engine), QBX_STS_OK);
  jnl_all_disks_description_t more = Definition({{Disk(1), 2000}});
  EXPECT_EQ(jnl_modify_journal(&more), QBX_STS_JOUINUSE);
  EXPECT_EQ(jnl_delete_journal(), QBX_STS_JOUINUSE);
  EXPECT_EQ(jnl_probe_journal(nullptr), QBX_STS_OK);
  // The caller's record shows the counts 0 stood for, journal created or not.
  jnl_all_disks_description_t zero = Definition({{Disk(2), 0}});
  EXPECT_EQ(jnl_create_journal(&zero), QBX_STS_JOUINUSE);
  EXPECT_EQ(zero.dskdsc[0].dde_desi_nr_blox, 1000u);
  EXPECT_EQ(zero.dskdsc[0].dde_maxi_nr_blox, 1000u);
  jam_free_own_jnl_lock(&engine);
  EXPECT_EQ(jnl_modify_journal(&more), QBX_STS_OK);
  jnl_all_disks_description_t back;
  ASSERT_EQ(jnl_get_journal_defn(nullptr, &back), QBX_STS_OK);
  EXPECT_EQ(back.dskdsc[0].dde_desi_nr_blox, 2000u);
  EXPECT_EQ(jnl_delete_journal(), QBX_STS_OK);
  // Maintenance leaves no lock behind: the engine gets its lock at once.
  knl_lksb_t owner, standby;
  ASSERT_EQ(jam_grab_jnl_lock(nullptr, &owner, &standby), QBX_STS_OK);
  jam_free_jnl_lock(&owner, &standby);
  ASSERT_EQ(jam_lock_own_jnl(&engine), QBX_STS_OK);
  jam_free_own_jnl_lock(&engine);
}

// A desired count one short of whole segments: no counted segment reaches
// beyond the end of the file, and the last one is written and read back.
TEST_F(JournalFiles, LastSegmentLiesWithinTheFile) {
  jnl_all_disks_description_t d = Definition({{Disk(1), 32 * 13 - 1}});
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  jnl_channel_t ch = 0;
  ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
  uint32_t max, total, used;
  ASSERT_EQ(jnl_get_usage(ch, &max, &total, &used), QBX_STS_OK);
  EXPECT_EQ(total, 12u * 16384);
  EXPECT_EQ(used, 0u);
  std::string data(900, 'q');
  jnl_buffer_descriptor_t bl[] = {{static_cast<int32_t>(data.size()), data.data()}, {0, nullptr}};
  jnl_je_id_t id = {0, 0};
  ASSERT_EQ(jnl_write_record(ch, &id, 1, bl), QBX_STS_OK);
  int32_t ticket = 0;
  ASSERT_EQ(jnl_flush_to_disk(ch, &ticket), QBX_STS_OK);
  ASSERT_TRUE(WaitForFlushes(1));
  ASSERT_EQ(jnl_close_journal(ch), QBX_STS_OK);
  ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
  std::string back(900, '\0');
  jnl_buffer_descriptor_t in[] = {{900, back.data()}, {0, nullptr}};
  uint16_t nr = 1;
  uint32_t len = 0, cls = 0;
  ASSERT_EQ(jnl_read_record(ch, &id, &nr, in, &len, &cls), QBX_STS_OK);
  EXPECT_EQ(back, data);
  EXPECT_EQ(jnl_close_journal(ch), QBX_STS_OK);
}

// The disk, as the journal's writer thread sees it: a write can be held in
// its call, or fail.
struct HeldDisk {
  std::mutex m;
  std::condition_variable cv;
  bool held = false;
  int in_call = 0;
  int fail_with = 0;
  int writes = 0;
  std::vector<size_t> sizes;  // bytes of each write
};
HeldDisk* g_held = nullptr;

long HeldPwritev(int fd, const struct iovec* iov, int n, int64_t offset) {
  std::unique_lock<std::mutex> lock(g_held->m);
  ++g_held->in_call;
  g_held->cv.notify_all();
  g_held->cv.wait(lock, [] { return !g_held->held; });
  --g_held->in_call;
  ++g_held->writes;
  size_t bytes = 0;
  for (int i = 0; i < n; ++i) bytes += iov[i].iov_len;
  g_held->sizes.push_back(bytes);
  if (g_held->fail_with) return errno = g_held->fail_with, -1;
  return knl_fs_system.pwritev_fs(fd, iov, n, offset);
}

// The records that the own node's journal holds when it is opened again.
int RecordsOfTheOwnJournal() {
  jnl_channel_t ch = 0;
  if (jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt) != QBX_STS_OK) return -1;
  uint32_t ctx = 0, len, cls;
  uint16_t nr;
  jnl_je_id_t id;
  int n = 0;
  while (jnl_read_next_record(ch, &ctx, &id, &nr, 0, nullptr, &len, &cls) == QBX_STS_OK) ++n;
  EXPECT_EQ(jnl_close_journal(ch), QBX_STS_OK);
  return n;
}

// A flush is reported done only once the disk took its write: while the
// disk holds it the loop goes on taking records and flush requests, and
// those reach the disk together in the write after it. What was reported
// done is there when the journal is opened again.
TEST_F(JournalFiles, AFlushIsDoneWhenItsWriteReturnedAndWhatCameMeanwhileSharesTheNextWrite) {
  jnl_all_disks_description_t d = Definition({{Disk(1), 500}});
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  HeldDisk disk;
  g_held = &disk;
  const knl_fs_table_t saved = knl_fs;
  knl_fs.pwritev_fs = HeldPwritev;
  auto let = [&] {
    std::lock_guard<std::mutex> lock(disk.m);
    disk.held = false;
    disk.cv.notify_all();
  };
  jnl_channel_t ch = 0;
  ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
  auto write = [&](char c) {
    std::string data(300, c);
    jnl_buffer_descriptor_t bl[] = {{static_cast<int32_t>(data.size()), data.data()}, {0, nullptr}};
    jnl_je_id_t id = {0, 0};
    EXPECT_EQ(jnl_write_record(ch, &id, 1, bl), QBX_STS_OK);
    int32_t ticket = 0;
    EXPECT_EQ(jnl_flush_to_disk(ch, &ticket), QBX_STS_OK);
    return ticket;
  };
  {
    std::lock_guard<std::mutex> lock(disk.m);
    disk.held = true;
  }
  const int32_t t1 = write('a');
  ASSERT_TRUE(RunLoopUntil([&] {
    std::lock_guard<std::mutex> lock(disk.m);
    return disk.in_call > 0;
  }));
  // The loop is free while the disk works: more records and flushes.
  std::vector<int32_t> later;
  for (char c : {'b', 'c', 'd'}) {
    later.push_back(write(c));
    RunLoopUntil([] { return false; }, std::chrono::milliseconds(50));
  }
  EXPECT_EQ(later, (std::vector<int32_t>{t1 + 1, t1 + 2, t1 + 3}));  // each flush started
  EXPECT_FALSE(RunLoopUntil([] { return !g_done.empty(); }, std::chrono::seconds(1)))
      << "a flush was reported done while its write was still on its way";
  let();
  ASSERT_TRUE(WaitForFlushes(1));
  EXPECT_FALSE(RunLoopUntil([] { return g_done.size() > 1; }, std::chrono::milliseconds(200)));
  std::vector<int32_t> tickets;
  for (const jnl_flushmsg_t& m : g_done) tickets.push_back(m.ticket_nr);
  // A later flush on the write buffer replaces the ticket not yet told:
  // the last one, told once the write after the held one is on disk,
  // covers them all.
  EXPECT_EQ(tickets, (std::vector<int32_t>{t1 + 3}));
  {
    std::lock_guard<std::mutex> lock(disk.m);
    EXPECT_EQ(disk.writes, 2);  // the held write, then one for all that came meanwhile
  }
  ASSERT_EQ(jnl_close_journal(ch), QBX_STS_OK);
  knl_fs = saved;
  EXPECT_EQ(RecordsOfTheOwnJournal(), 4);
  g_held = nullptr;
}

// Each buffer's blocks go to the file through knl_jnl_runtime_write, which
// traces each write, one write per buffer and never more than its 32
// blocks: a segment that filled up while the disk held the first write is
// written to its end by that write's completion, after the next segment's
// flush, and neither flush is told before the blocks of both are on disk.
// The writes of journals' writer threads go through a HeldDisk while it
// lives.
struct OnHeldDisk {
  OnHeldDisk() {
    g_held = &disk;
    knl_fs.pwritev_fs = HeldPwritev;
  }
  ~OnHeldDisk() {
    knl_fs = saved;
    g_held = nullptr;
  }
  HeldDisk disk;
  const knl_fs_table_t saved = knl_fs;
};

TEST_F(JournalFiles, EachBufferIsWrittenOnItsOwnThroughTheRuntimeWrite) {
  jnl_all_disks_description_t d = Definition({{Disk(1), 500}});
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  OnHeldDisk held;
  HeldDisk& disk = held.disk;
  netcfg_testing::TraceCapture trace;
  ASSERT_TRUE(trace.Start("KNL<*"));
  jnl_channel_t ch = 0;
  ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
  auto write = [&](const std::string& data) {
    jnl_buffer_descriptor_t bl[] = {{static_cast<int32_t>(data.size()), const_cast<char*>(data.data())}, {0, nullptr}};
    jnl_je_id_t id = {0, 0};
    EXPECT_EQ(jnl_write_record(ch, &id, 1, bl), QBX_STS_OK);
  };
  auto flush = [&] {
    int32_t ticket = 0;
    EXPECT_EQ(jnl_flush_to_disk(ch, &ticket), QBX_STS_OK);
    return ticket;
  };
  {
    std::lock_guard<std::mutex> lock(disk.m);
    disk.held = true;
  }
  write(std::string(300, 'a'));
  const int32_t t1 = flush();
  ASSERT_TRUE(RunLoopUntil([&] {
    std::lock_guard<std::mutex> lock(disk.m);
    return disk.in_call > 0;
  }));
  // Past the end of the first segment, into the second, and its flush.
  for (int i = 0; i < 40; ++i) write(std::string(450, static_cast<char>('b' + i % 20)));
  const int32_t t2 = flush();
  RunLoopUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_TRUE(g_done.empty());
  {
    std::lock_guard<std::mutex> lock(disk.m);
    disk.held = false;
    disk.cv.notify_all();
  }
  ASSERT_TRUE(WaitForFlushes(2));
  std::vector<int32_t> tickets;
  for (const jnl_flushmsg_t& m : g_done) tickets.push_back(m.ticket_nr);
  EXPECT_EQ(tickets, (std::vector<int32_t>{t1, t2}));
  {
    std::lock_guard<std::mutex> lock(disk.m);
    ASSERT_EQ(disk.sizes.size(), 3u);
    for (size_t bytes : disk.sizes) EXPECT_LE(bytes, 16384u);
    EXPECT_EQ(disk.sizes[0], 512u);
    EXPECT_EQ(disk.sizes[2], 16384u);
  }
  const std::vector<std::string> lines = trace.Since();
  trace.Stop();
  std::vector<std::string> writes;
  for (const std::string& l : lines)
    if (l.find("knl_jnl_runtime_write: ") != std::string::npos) writes.push_back(l.substr(l.find("knl_jnl_runtime_write: ")));
  ASSERT_EQ(writes.size(), 3u) << netcfg_testing::TraceCapture::Joined(lines);
  EXPECT_EQ(writes[0], "knl_jnl_runtime_write: file_block_nr:0, buffer_size:512,");
  EXPECT_EQ(writes[1].rfind("knl_jnl_runtime_write: file_block_nr:32, buffer_size:", 0), 0u) << writes[1];
  EXPECT_EQ(writes[2], "knl_jnl_runtime_write: file_block_nr:0, buffer_size:16384,");
  ASSERT_EQ(jnl_close_journal(ch), QBX_STS_OK);
  knl_fs = held.saved;
  EXPECT_EQ(RecordsOfTheOwnJournal(), 41);
}

// A write the disk refuses ends the journal's process, the file and the
// reason told first; no flush waiting for it is reported done. (In a process of its
// own: the fatal error leaves its event behind.)
TEST_F(JournalFiles, AFailedWriteIsFatalAndNoFlushWaitingForItIsDone) {
  jnl_all_disks_description_t d = Definition({{Disk(1), 500}});
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  jnl_all_disks_description_t made;
  ASSERT_EQ(jnl_get_journal_defn(nullptr, &made), QBX_STS_OK);
  ASSERT_NE(made.dskdsc[0].dde_file_name[0], '\0');
  const int rc = router_test::RunInChild(
      [](void* arg) -> int {
        const auto* file = static_cast<const char*>(arg);
        static HeldDisk disk;
        disk.fail_with = EIO;
        g_held = &disk;
        knl_fs.pwritev_fs = HeldPwritev;
        router_test::OperatorLog log;
        if (!log.ok) return 7;
        jnl_channel_t ch = 0;
        if (jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt) != QBX_STS_OK) return 2;
        std::string data(300, 'x');
        jnl_buffer_descriptor_t bl[] = {{static_cast<int32_t>(data.size()), data.data()}, {0, nullptr}};
        jnl_je_id_t id = {0, 0};
        int32_t ticket = 0;
        if (jnl_write_record(ch, &id, 1, bl) != QBX_STS_OK || jnl_flush_to_disk(ch, &ticket) != QBX_STS_OK) return 3;
        std::string fatal;
        try {
          RunLoopUntil([] { return !g_done.empty(); }, std::chrono::seconds(10));
        } catch (const router_test::KnlFatal& e) {
          fatal = e.what();
        }
        if (!g_done.empty()) return 4;  // reported done
        // The fatal error is the invalid channel's; its cause was told first.
        if (fatal != err_qbx_message_text(QBX_STS_INVCHANNEL)) {
          std::fprintf(stderr, "fatal text: %s\n", fatal.c_str());
          return 5;
        }
        const std::string told = log.Text();
        if (told.find(std::string("Write journal: ")) == std::string::npos ||
            told.find(std::string(" of ") + file + " failed: " + std::strerror(EIO)) == std::string::npos) {
          std::fprintf(stderr, "operator log: %s\n", told.c_str());
          return 6;
        }
        return 0;
      },
      made.dskdsc[0].dde_file_name);
  EXPECT_EQ(rc, 0);
}

TEST_F(JournalFiles, FlushDoneEventsAndReopening) {
  jnl_all_disks_description_t d = Definition({{Disk(1), 500}, {Disk(2), 500}});
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  jnl_channel_t ch = 0;
  ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
  std::vector<jnl_je_id_t> ids;
  for (int i = 0; i < 30; ++i) {
    std::string data(1500 + i, static_cast<char>('a' + i % 26));
    jnl_buffer_descriptor_t bl[] = {{static_cast<int32_t>(data.size()), data.data()}, {0, nullptr}};
    jnl_je_id_t id = {0, 0};
    ASSERT_EQ(jnl_write_record(ch, &id, 1u << (i % 4), bl), QBX_STS_OK);
    ids.push_back(id);
  }
  int32_t t1 = 0, t2 = 0;
  ASSERT_EQ(jnl_flush_to_disk(ch, &t1), QBX_STS_OK);
  ASSERT_EQ(jnl_flush_to_disk(ch, &t2), QBX_STS_OK);
  EXPECT_EQ(t1, t2);
  EXPECT_TRUE(g_done.empty());  // never inside the call
  ASSERT_TRUE(WaitForFlushes(1));
  ASSERT_EQ(g_done.size(), 1u);
  EXPECT_EQ(g_done[0].channel, ch);
  EXPECT_EQ(g_done[0].ticket_nr, t1);
  EXPECT_EQ(jnl_flush_to_disk(ch, &t2), QBX_STS_NOFLUSH);
  EXPECT_EQ(t2, t1 + 1);
  ASSERT_EQ(jnl_delete_records(ch, &ids[3], 0xFFFFFFFF), QBX_STS_OK);
  ASSERT_EQ(jnl_flush_to_disk(ch, &t2), QBX_STS_OK);
  ASSERT_TRUE(WaitForFlushes(2));
  ASSERT_EQ(jnl_close_journal(ch), QBX_STS_OK);
  EXPECT_THROW(jnl_close_journal(ch), router_test::KnlFatal);  // closed already
  EXPECT_EQ(jnl_close_journal(0), QBX_STS_CHNNOTOPE);

  ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
  uint32_t ctx = 0, len, cls;
  uint16_t nr;
  jnl_je_id_t id;
  std::vector<uint32_t> entries;
  while (jnl_read_next_record(ch, &ctx, &id, &nr, 0, nullptr, &len, &cls) == QBX_STS_OK) entries.push_back(id.entry_nr);
  ASSERT_EQ(entries.size(), 29u);
  EXPECT_EQ(entries[3], ids[4].entry_nr);
  // The new records go on with the next entry number.
  char one = 'z';
  jnl_buffer_descriptor_t bl[] = {{1, &one}, {0, nullptr}};
  id = {0, 0};
  ASSERT_EQ(jnl_write_record(ch, &id, 1, bl), QBX_STS_OK);
  EXPECT_EQ(id.entry_nr, 31u);
  EXPECT_EQ(jnl_close_journal(ch), QBX_STS_OK);
}

// The journal's node counters, both sets.
struct JnlCounter {
  const char* name;
  uint32_t env_node_counters_t::*field;
};
#define JC(f) JnlCounter{#f, &env_node_counters_t::f}
const JnlCounter kJnlCounters[] = {
    JC(jnl_lcl_nr_segments),
    JC(jnl_lcl_nr_free_segments),
    JC(jnl_lcl_entries_cre),
    JC(jnl_lcl_entries_del),
    JC(jnl_lcl_records_cre),
    JC(jnl_lcl_records_del),
    JC(jnl_lcl_segments_got),
    JC(jnl_lcl_top_segments_used),
    JC(jnl_lcl_segments_freed),
    JC(jnl_lcl_mem_bytes_got),
    JC(jnl_lcl_mem_bytes_freed),
    JC(jnl_lcl_disk_reads),
    JC(jnl_lcl_blocks_read),
    JC(jnl_lcl_disk_writes),
    JC(jnl_lcl_blocks_written),
    JC(jnl_lcl_records_read),
    JC(jnl_lcl_rec_bytes_read),
    JC(jnl_lcl_extends),
    JC(jnl_lcl_extend_blocks),
    JC(jnl_lcl_truncates),
    JC(jnl_lcl_truncate_blocks),
    JC(jnl_lcl_segments_max),
    JC(jnl_lcl_stsucc_open),
    JC(jnl_lcl_stfail_open),
    JC(jnl_lcl_stsucc_close),
    JC(jnl_lcl_stfail_close),
    JC(jnl_lcl_stsucc_write),
    JC(jnl_lcl_stfail_write),
    JC(jnl_lcl_stsucc_read),
    JC(jnl_lcl_stfail_read),
    JC(jnl_lcl_stsucc_readnext),
    JC(jnl_lcl_stfail_readnext),
    JC(jnl_lcl_stsucc_delete),
    JC(jnl_lcl_stfail_delete),
    JC(jnl_lcl_stsucc_probe),
    JC(jnl_lcl_stfail_probe),
    JC(jnl_lcl_stsucc_getuse),
    JC(jnl_lcl_stfail_getuse),
    JC(jnl_lcl_stsucc_flush),
    JC(jnl_lcl_stfail_flush),
    JC(jnl_lcl_open_journals),
    JC(jnl_rmt_nr_segments),
    JC(jnl_rmt_nr_free_segments),
    JC(jnl_rmt_entries_cre),
    JC(jnl_rmt_entries_del),
    JC(jnl_rmt_records_cre),
    JC(jnl_rmt_records_del),
    JC(jnl_rmt_segments_got),
    JC(jnl_rmt_top_segments_used),
    JC(jnl_rmt_segments_freed),
    JC(jnl_rmt_mem_bytes_got),
    JC(jnl_rmt_mem_bytes_freed),
    JC(jnl_rmt_disk_reads),
    JC(jnl_rmt_blocks_read),
    JC(jnl_rmt_disk_writes),
    JC(jnl_rmt_blocks_written),
    JC(jnl_rmt_records_read),
    JC(jnl_rmt_rec_bytes_read),
    JC(jnl_rmt_extends),
    JC(jnl_rmt_extend_blocks),
    JC(jnl_rmt_truncates),
    JC(jnl_rmt_truncate_blocks),
    JC(jnl_rmt_segments_max),
    JC(jnl_rmt_stsucc_open),
    JC(jnl_rmt_stfail_open),
    JC(jnl_rmt_stsucc_close),
    JC(jnl_rmt_stfail_close),
    JC(jnl_rmt_stsucc_write),
    JC(jnl_rmt_stfail_write),
    JC(jnl_rmt_stsucc_read),
    JC(jnl_rmt_stfail_read),
    JC(jnl_rmt_stsucc_readnext),
    JC(jnl_rmt_stfail_readnext),
    JC(jnl_rmt_stsucc_delete),
    JC(jnl_rmt_stfail_delete),
    JC(jnl_rmt_stsucc_probe),
    JC(jnl_rmt_stfail_probe),
    JC(jnl_rmt_stsucc_getuse),
    JC(jnl_rmt_stfail_getuse),
    JC(jnl_rmt_stsucc_flush),
    JC(jnl_rmt_stfail_flush),
};
#undef JC
using CounterValues = std::map<std::string, uint32_t>;
CounterValues JnlCounters() {
  CounterValues out;
  for (const JnlCounter& c : kJnlCounters) out[c.name] = env_node_counters.*c.field;
  return out;
}

// A sequence of operations on the own node's journal and then on another
// node's, each with the counters it changes by how much: every other
// journal counter of both sets stays as it was. The memory a journal takes
// is all given back when it is closed.
TEST_F(JournalFiles, EachOperationCountsInTheNodeCountersOfItsJournal) {
  jnl_all_disks_description_t d = Definition({{Disk(1), 1000}});  // 31 segments
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  for (const JnlCounter& c : kJnlCounters) env_node_counters.*c.field = 0;
  // The other node's journal: a copy of this one under its name.
  knl_net_full_id_t other;
  knl_net_vnet4_to_id(5 * 1024 + 9, &other);
  knl_net_idcac_add_id(&other, "node2.example.com node2");
  jnl_channel_t lcl = 0, rmt = 0;
  jnl_je_id_t a{}, b{};
  std::string hundred(100, 'h');
  jnl_buffer_descriptor_t rec[] = {{100, hundred.data()}, {0, nullptr}};
  char small[50];
  jnl_buffer_descriptor_t part[] = {{50, small}, {0, nullptr}};
  auto read_all = [&](jnl_channel_t ch) {
    uint32_t ctx = 0, len, cls;
    uint16_t nr;
    jnl_je_id_t id;
    std::vector<char> buf(200);
    jnl_buffer_descriptor_t bl[] = {{200, buf.data()}, {0, nullptr}};
    while (jnl_read_next_record(ch, &ctx, &id, &nr, 0, bl, &len, &cls) == QBX_STS_OK) {
    }
  };
  auto flush = [&](jnl_channel_t ch) {
    int32_t ticket;
    const size_t done = g_done.size();
    ASSERT_EQ(jnl_flush_to_disk(ch, &ticket), QBX_STS_OK);
    ASSERT_TRUE(WaitForFlushes(done + 1));
  };
  struct Step {
    const char* what;
    std::function<void()> run;
    CounterValues changes;
  };
  const Step steps[] = {
      // Each segment is read to learn its id; all of them are got, and the
      // unused ones given back at once.
      {"open", [&] { ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &lcl, kTestEvt), QBX_STS_OK); },
       {{"jnl_lcl_stsucc_open", 1}, {"jnl_lcl_open_journals", 1}, {"jnl_lcl_nr_segments", 31},
        {"jnl_lcl_nr_free_segments", 31}, {"jnl_lcl_segments_got", 31}, {"jnl_lcl_segments_freed", 31},
        {"jnl_lcl_disk_reads", 31}, {"jnl_lcl_blocks_read", 31 * 32}}},
      {"two entries, four records",
       [&] {
         for (jnl_je_id_t* id : {&a, &a, &a, &b}) ASSERT_EQ(jnl_write_record(lcl, id, 1, rec), QBX_STS_OK);
       },
       {{"jnl_lcl_stsucc_write", 4}, {"jnl_lcl_entries_cre", 2}, {"jnl_lcl_records_cre", 4},
        {"jnl_lcl_segments_got", 1}, {"jnl_lcl_nr_free_segments", uint32_t(-1)}, {"jnl_lcl_top_segments_used", 1}}},
      {"a record read into a smaller buffer",
       [&] {
         uint16_t nr = 2;
         uint32_t len, cls;
         ASSERT_EQ(jnl_read_record(lcl, &a, &nr, part, &len, &cls), QBX_STS_OK);
       },
       {{"jnl_lcl_stsucc_read", 1}, {"jnl_lcl_records_read", 1}, {"jnl_lcl_rec_bytes_read", 50}}},
      {"every record in write order, then none", [&] { read_all(lcl); },
       {{"jnl_lcl_stsucc_readnext", 4}, {"jnl_lcl_stfail_readnext", 1}, {"jnl_lcl_records_read", 4},
        {"jnl_lcl_rec_bytes_read", 400}}},
      {"usage",
       [&] {
         uint32_t m, t, u;
         ASSERT_EQ(jnl_get_usage(lcl, &m, &t, &u), QBX_STS_OK);
       },
       {{"jnl_lcl_stsucc_getuse", 1}}},
      {"an entry deleted, and again",
       [&] {
         ASSERT_EQ(jnl_delete_records(lcl, &b, 0xFFFFFFFF), QBX_STS_OK);
         ASSERT_EQ(jnl_delete_records(lcl, &b, 0xFFFFFFFF), QBX_STS_NOFLUSH);
       },
       {{"jnl_lcl_stsucc_delete", 1}, {"jnl_lcl_stfail_delete", 1}, {"jnl_lcl_entries_del", 1},
        {"jnl_lcl_records_del", 1}}},
      // The flush writes the first block of the write segment.
      {"flush", [&] { flush(lcl); },
       {{"jnl_lcl_stsucc_flush", 1}, {"jnl_lcl_disk_writes", 1}, {"jnl_lcl_blocks_written", 1}}},
      {"calls without a channel",
       [&] {
         uint16_t nr = 1;
         uint32_t ctx = 0, len, cls, m, t, u;
         int32_t ticket;
         jnl_je_id_t id{};
         EXPECT_EQ(jnl_write_record(0, &id, 1, rec), QBX_STS_CHNNOTOPE);
         EXPECT_EQ(jnl_read_record(0, &a, &nr, rec, &len, &cls), QBX_STS_CHNNOTOPE);
         EXPECT_EQ(jnl_read_next_record(0, &ctx, &id, &nr, 0, rec, &len, &cls), QBX_STS_CHNNOTOPE);
         EXPECT_EQ(jnl_delete_records(0, &a, 1), QBX_STS_CHNNOTOPE);
         EXPECT_EQ(jnl_get_usage(0, &m, &t, &u), QBX_STS_CHNNOTOPE);
         EXPECT_EQ(jnl_flush_to_disk(0, &ticket), QBX_STS_CHNNOTOPE);
         EXPECT_EQ(jnl_close_journal(0), QBX_STS_CHNNOTOPE);
       },
       {{"jnl_lcl_stfail_write", 1}, {"jnl_lcl_stfail_read", 1}, {"jnl_lcl_stfail_readnext", 1},
        {"jnl_lcl_stfail_delete", 1}, {"jnl_lcl_stfail_getuse", 1}, {"jnl_lcl_stfail_flush", 1},
        {"jnl_lcl_stfail_close", 1}}},
      // The records and entries still held go with the index.
      {"close", [&] { ASSERT_EQ(jnl_close_journal(lcl), QBX_STS_OK); },
       {{"jnl_lcl_stsucc_close", 1}, {"jnl_lcl_open_journals", uint32_t(-1)}, {"jnl_lcl_nr_segments", uint32_t(-31)},
        {"jnl_lcl_nr_free_segments", uint32_t(-30)}, {"jnl_lcl_segments_freed", 1}, {"jnl_lcl_entries_del", 1},
        {"jnl_lcl_records_del", 3}}},
      // The other node's journal: each segment is read once, the live one
      // still in its buffer when its records are read; the deleted entry
      // comes back with its record and goes again with the delete marker
      // that follows it.
      {"open the other node's journal",
       [&] {
         jnl_all_disks_description_t own;
         ASSERT_EQ(jnl_get_journal_defn(nullptr, &own), QBX_STS_OK);
         const fs::path file = own.dskdsc[0].dde_file_name;
         fs::copy_file(file, file.parent_path() / "NODE2.J00");
         ASSERT_EQ(jnl_open_journal(&other, kTestSbs, 1, &rmt, kTestEvt), QBX_STS_OK);
       },
       {{"jnl_rmt_stsucc_open", 1}, {"jnl_lcl_open_journals", 1}, {"jnl_rmt_nr_segments", 31},
        {"jnl_rmt_nr_free_segments", 30}, {"jnl_rmt_segments_got", 31}, {"jnl_rmt_segments_freed", 30},
        {"jnl_rmt_top_segments_used", 1}, {"jnl_rmt_disk_reads", 31}, {"jnl_rmt_blocks_read", 31 * 32},
        {"jnl_rmt_entries_cre", 2}, {"jnl_rmt_records_cre", 4}, {"jnl_rmt_entries_del", 1},
        {"jnl_rmt_records_del", 1}}},
      // After the open no segment is held for reading: the first read
      // reads the live one again.
      {"its records in write order", [&] { read_all(rmt); },
       {{"jnl_rmt_stsucc_readnext", 3}, {"jnl_rmt_stfail_readnext", 1}, {"jnl_rmt_records_read", 3},
        {"jnl_rmt_rec_bytes_read", 300}, {"jnl_rmt_disk_reads", 1}, {"jnl_rmt_blocks_read", 32}}},
      {"a record added, flushed and deleted",
       [&] {
         jnl_je_id_t c{};
         ASSERT_EQ(jnl_write_record(rmt, &c, 2, rec), QBX_STS_OK);
         flush(rmt);
         ASSERT_EQ(jnl_delete_records(rmt, &c, 2), QBX_STS_OK);
       },
       {{"jnl_rmt_stsucc_write", 1}, {"jnl_rmt_stsucc_flush", 1}, {"jnl_rmt_stsucc_delete", 1},
        {"jnl_rmt_entries_cre", 1}, {"jnl_rmt_records_cre", 1}, {"jnl_rmt_entries_del", 1},
        {"jnl_rmt_records_del", 1}, {"jnl_rmt_segments_got", 1}, {"jnl_rmt_nr_free_segments", uint32_t(-1)},
        {"jnl_rmt_top_segments_used", 1}, {"jnl_rmt_disk_writes", 1}, {"jnl_rmt_blocks_written", 1}}},
      {"close it", [&] { ASSERT_EQ(jnl_close_journal(rmt), QBX_STS_OK); },
       {{"jnl_rmt_stsucc_close", 1}, {"jnl_lcl_open_journals", uint32_t(-1)}, {"jnl_rmt_nr_segments", uint32_t(-31)},
        {"jnl_rmt_nr_free_segments", uint32_t(-29)}, {"jnl_rmt_segments_freed", 2}, {"jnl_rmt_entries_del", 1},
        {"jnl_rmt_records_del", 3}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const CounterValues before = JnlCounters();
    step.run();
    if (HasFatalFailure()) return;
    const CounterValues after = JnlCounters();
    for (const auto& [name, value] : after) {
      if (name.find("mem_bytes") != std::string::npos) continue;
      const auto want = step.changes.find(name);
      EXPECT_EQ(value - before.at(name), want == step.changes.end() ? 0u : want->second) << name;
    }
    for (const auto& [name, delta] : step.changes) EXPECT_TRUE(after.count(name)) << name;
  }
  const env_node_counters_t& n = env_node_counters;
  EXPECT_GT(n.jnl_lcl_mem_bytes_got, 31 * 16384u);  // the segments read at the open
  EXPECT_EQ(n.jnl_lcl_mem_bytes_got, n.jnl_lcl_mem_bytes_freed);
  EXPECT_GT(n.jnl_rmt_mem_bytes_got, 31 * 16384u);
  EXPECT_EQ(n.jnl_rmt_mem_bytes_got, n.jnl_rmt_mem_bytes_freed);
  knl_net_idcac_clear();
}

// Each write of a buffer's blocks counts one in jnl_lcl_disk_writes and its
// blocks in jnl_lcl_blocks_written, also where the writer makes several of
// them durable with one sync of the file: while the disk holds the first
// write, three segments fill up and the last is flushed, and what was
// queued meanwhile goes to the disk with fewer syncs than writes.
std::atomic<int> g_syncs{0};
int CountedFdatasync(int fd) {
  ++g_syncs;
  return knl_fs_system.fdatasync_fs(fd);
}

TEST_F(JournalFiles, EachWriteCountsOnceInTheNodeCountersHoweverManyShareASync) {
  jnl_all_disks_description_t d = Definition({{Disk(1), 500}});
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  OnHeldDisk held;
  HeldDisk& disk = held.disk;
  knl_fs.fdatasync_fs = CountedFdatasync;
  jnl_channel_t ch = 0;
  ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
  const uint32_t writes_before = env_node_counters.jnl_lcl_disk_writes;
  const uint32_t blocks_before = env_node_counters.jnl_lcl_blocks_written;
  g_syncs = 0;
  auto write = [&](size_t bytes, char c) {
    std::string data(bytes, c);
    jnl_buffer_descriptor_t bl[] = {{static_cast<int32_t>(data.size()), data.data()}, {0, nullptr}};
    jnl_je_id_t id = {0, 0};
    EXPECT_EQ(jnl_write_record(ch, &id, 1, bl), QBX_STS_OK);
  };
  auto flush = [&] {
    int32_t ticket = 0;
    EXPECT_EQ(jnl_flush_to_disk(ch, &ticket), QBX_STS_OK);
  };
  {
    std::lock_guard<std::mutex> lock(disk.m);
    disk.held = true;
  }
  write(300, 'a');
  flush();
  ASSERT_TRUE(RunLoopUntil([&] {
    std::lock_guard<std::mutex> lock(disk.m);
    return disk.in_call > 0;
  }));
  for (int i = 0; i < 120; ++i) write(450, static_cast<char>('b' + i % 20));
  flush();
  {
    std::lock_guard<std::mutex> lock(disk.m);
    disk.held = false;
    disk.cv.notify_all();
  }
  ASSERT_TRUE(WaitForFlushes(2));
  ASSERT_EQ(jnl_close_journal(ch), QBX_STS_OK);
  std::lock_guard<std::mutex> lock(disk.m);
  size_t bytes = 0;
  for (size_t b : disk.sizes) bytes += b;
  ASSERT_GE(disk.sizes.size(), 5u);  // the held one, three whole segments, the last flush
  EXPECT_LT(static_cast<size_t>(g_syncs.load()), disk.sizes.size());
  EXPECT_EQ(env_node_counters.jnl_lcl_disk_writes - writes_before, disk.sizes.size());
  EXPECT_EQ(env_node_counters.jnl_lcl_blocks_written - blocks_before, bytes / 512);
}

TEST_F(JournalFiles, FilesThatCannotBeTrusted) {
  jnl_all_disks_description_t d = Definition({{Disk(1), 200}});
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  jnl_all_disks_description_t back;
  ASSERT_EQ(jnl_get_journal_defn(nullptr, &back), QBX_STS_OK);
  std::string file = back.dskdsc[0].dde_file_name;
  knl_jnl_first_block_t good;
  ASSERT_EQ(knl_jnl_get_jfile_defn(file.c_str(), &good), QBX_STS_OK);
  struct Case {
    const char* what;
    void (*change)(knl_jnl_first_block_t*);
    qbx_status_t expect;
  } cases[] = {
      {"version 4", [](knl_jnl_first_block_t* b) { b->version_nr = 4; }, QBX_STS_JOUFORCHA},
      {"old first word", [](knl_jnl_first_block_t* b) { b->old_filename_dsc = 1; }, QBX_STS_JOUFORCHA},
      {"file number 0", [](knl_jnl_first_block_t* b) { b->file_nr = 0; }, QBX_STS_SPUJOUFIL},
      {"file number beyond the count", [](knl_jnl_first_block_t* b) { b->file_nr = 2; }, QBX_STS_SPUJOUFIL},
      {"seventeen files", [](knl_jnl_first_block_t* b) { b->nr_files = 17; b->file_nr = 17; }, QBX_STS_SPUJOUFIL},
      {"two files, one found", [](knl_jnl_first_block_t* b) { b->nr_files = 2; }, QBX_STS_JOUFILMIS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    knl_jnl_first_block_t bad = good;
    c.change(&bad);
    ASSERT_EQ(knl_jnl_set_jfile_defn(file.c_str(), &bad), QBX_STS_OK);
    EXPECT_EQ(jnl_get_journal_defn(nullptr, &back), c.expect);
    jnl_channel_t ch = 0;
    EXPECT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), c.expect);
    EXPECT_EQ(jnl_create_journal(&d), c.expect);
    EXPECT_EQ(jnl_modify_journal(&d), c.expect);
  }
  ASSERT_EQ(knl_jnl_set_jfile_defn(file.c_str(), &good), QBX_STS_OK);
  EXPECT_EQ(jnl_get_journal_defn(nullptr, &back), QBX_STS_OK);
}

// A channel that is no open journal's (closed, or never given out) stops
// the process with the journal's text, whatever the call; no channel at all
// is a status, counted as a local failure.
TEST_F(JournalFiles, AChannelThatIsNoOpenJournalsStopsTheProcess) {
  jnl_all_disks_description_t d = Definition({{Disk(1), 1000}});
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  jnl_channel_t open = 0, closed = 0;
  ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &closed, kTestEvt), QBX_STS_OK);
  ASSERT_EQ(jnl_close_journal(closed), QBX_STS_OK);
  ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &open, kTestEvt), QBX_STS_OK);
  const jnl_channel_t never = open + 1000;
  std::string text(10, 't');
  jnl_buffer_descriptor_t bl[] = {{10, text.data()}, {0, nullptr}};
  jnl_je_id_t id{};
  ASSERT_EQ(jnl_write_record(open, &id, 1, bl), QBX_STS_OK);
  struct Call {
    const char* what;
    std::function<qbx_status_t(jnl_channel_t)> run;
  };
  const Call calls[] = {
      {"close", [](jnl_channel_t ch) { return jnl_close_journal(ch); }},
      {"write", [&](jnl_channel_t ch) { jnl_je_id_t e{}; return jnl_write_record(ch, &e, 1, bl); }},
      {"read",
       [&](jnl_channel_t ch) {
         uint16_t nr = 1;
         uint32_t len, cls;
         return jnl_read_record(ch, &id, &nr, bl, &len, &cls);
       }},
      {"read next",
       [&](jnl_channel_t ch) {
         uint32_t ctx = 0, len, cls;
         uint16_t nr;
         jnl_je_id_t e;
         return jnl_read_next_record(ch, &ctx, &e, &nr, 0, bl, &len, &cls);
       }},
      {"delete", [&](jnl_channel_t ch) { return jnl_delete_records(ch, &id, 1); }},
      {"flush", [](jnl_channel_t ch) { int32_t t; return jnl_flush_to_disk(ch, &t); }},
      {"usage", [](jnl_channel_t ch) { uint32_t m, t, u; return jnl_get_usage(ch, &m, &t, &u); }},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.what);
    for (jnl_channel_t bad : {closed, never}) {
      std::string fatal;
      try {
        c.run(bad);
      } catch (const router_test::KnlFatal& e) {
        fatal = e.what();
      }
      EXPECT_NE(fatal.find("Invalid journal channel"), std::string::npos) << fatal;
    }
    const uint32_t failed = env_node_counters.jnl_lcl_stfail_close + env_node_counters.jnl_lcl_stfail_write +
                            env_node_counters.jnl_lcl_stfail_read + env_node_counters.jnl_lcl_stfail_readnext +
                            env_node_counters.jnl_lcl_stfail_delete + env_node_counters.jnl_lcl_stfail_flush +
                            env_node_counters.jnl_lcl_stfail_getuse;
    EXPECT_EQ(c.run(0), QBX_STS_CHNNOTOPE);
    EXPECT_EQ(env_node_counters.jnl_lcl_stfail_close + env_node_counters.jnl_lcl_stfail_write +
                  env_node_counters.jnl_lcl_stfail_read + env_node_counters.jnl_lcl_stfail_readnext +
                  env_node_counters.jnl_lcl_stfail_delete + env_node_counters.jnl_lcl_stfail_flush +
                  env_node_counters.jnl_lcl_stfail_getuse,
              failed + 1);
  }
  // The open journal is untouched by the calls that stopped.
  uint16_t nr = 1;
  uint32_t len = 0, cls = 0;
  EXPECT_EQ(jnl_read_record(open, &id, &nr, bl, &len, &cls), QBX_STS_OK);
  EXPECT_EQ(len, 10u);
  EXPECT_EQ(jnl_close_journal(open), QBX_STS_OK);
}

// Only the first 100 journals open at once are seen by the hourly check:
// the 101st works, but a journal held only by it is never truncated.
TEST_F(JournalFiles, TheHourlyCheckSeesTheFirstHundredOpenJournals) {
  jnl_all_disks_description_t d = Definition({{Disk(1), 100}});  // 3 segments
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  jnl_all_disks_description_t m = d;
  m.dskdsc[0].dde_maxi_nr_blox = 32 * 40;
  ASSERT_EQ(jnl_modify_journal(&m), QBX_STS_OK);
  // Writes grow the file far beyond what the check keeps; then nothing is
  // left in it.
  GrowThenEmpty(20);
  std::string data(15000, 'e');
  jnl_buffer_descriptor_t bl[] = {{static_cast<int32_t>(data.size()), data.data()}, {0, nullptr}};
  int32_t ticket = 0;

  std::vector<jnl_channel_t> first(100);
  for (jnl_channel_t& c : first) ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &c, kTestEvt), QBX_STS_OK);
  jnl_channel_t extra = 0;
  ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &extra, kTestEvt), QBX_STS_OK);
  EXPECT_EQ(env_node_counters.jnl_lcl_open_journals, 101u);
  for (jnl_channel_t c : first) ASSERT_EQ(jnl_close_journal(c), QBX_STS_OK);
  uint32_t max, total, used;
  ASSERT_EQ(jnl_get_usage(extra, &max, &total, &used), QBX_STS_OK);
  const uint32_t grown = total / 16384;
  ASSERT_GT(grown, 3u + 10 + 3 + 10);
  EXPECT_EQ(used, 0u);
  const uint32_t truncates = env_node_counters.jnl_lcl_truncates;
  jnl__truncate_if_required();
  EXPECT_EQ(env_node_counters.jnl_lcl_truncates, truncates);
  ASSERT_EQ(jnl_get_usage(extra, &max, &total, &used), QBX_STS_OK);
  EXPECT_EQ(total / 16384, grown);
  // It works as any other.
  jnl_je_id_t id{};
  ASSERT_EQ(jnl_write_record(extra, &id, 1, bl), QBX_STS_OK);
  uint16_t nr = 1;
  uint32_t len = 0, cls = 0;
  ASSERT_EQ(jnl_read_record(extra, &id, &nr, bl, &len, &cls), QBX_STS_OK);
  EXPECT_EQ(len, data.size());
  ASSERT_EQ(jnl_delete_records(extra, &id, 0xFFFFFFFF), QBX_STS_OK);
  ASSERT_EQ(jnl_flush_to_disk(extra, &ticket), QBX_STS_OK);
  ASSERT_TRUE(WaitForFlushes(2));
  ASSERT_EQ(jnl_close_journal(extra), QBX_STS_OK);

  // Opened again, the journal has a slot, and the check shrinks it.
  ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &extra, kTestEvt), QBX_STS_OK);
  jnl__truncate_if_required();
  EXPECT_EQ(env_node_counters.jnl_lcl_truncates, truncates + 1);
  ASSERT_EQ(jnl_get_usage(extra, &max, &total, &used), QBX_STS_OK);
  EXPECT_EQ(total / 16384, 3u + 10 + 3);
  EXPECT_EQ(jnl_close_journal(extra), QBX_STS_OK);
}

// Two files that claim the same file number on two disks make no journal,
// and the operator log names both; one file found through two disk names
// is one file.
TEST_F(JournalFiles, AFileNumberClaimedTwice) {
  jnl_all_disks_description_t d = Definition({{Disk(1), 200}});
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  jnl_all_disks_description_t back;
  ASSERT_EQ(jnl_get_journal_defn(nullptr, &back), QBX_STS_OK);
  const fs::path file = back.dskdsc[0].dde_file_name;
  const fs::path rel = fs::relative(file, Disk(1));

  // Disk 3 is disk 1 under another name.
  const std::string alias = (tmp_.path() / "disk3").string() + "/";
  fs::create_directory_symlink(tmp_.path() / "disk1", tmp_.path() / "disk3");
  SetEntry("JOURNAL_DISKS", Disk(1) + ";" + alias);
  ASSERT_EQ(jnl_get_journal_defn(nullptr, &back), QBX_STS_OK);
  EXPECT_EQ(back.nr_disks, 1u);
  EXPECT_EQ(back.dskdsc[0].dde_alq_nr_blox, 201u);

  // A copy on disk 2 is another file with the same number.
  SetEntry("JOURNAL_DISKS", Disk(1) + ";" + Disk(2));
  const fs::path copy = fs::path(Disk(2)) / rel;
  fs::create_directories(copy.parent_path());
  fs::copy_file(file, copy);
  {
    router_test::OperatorLog log;
    ASSERT_TRUE(log.ok);
    EXPECT_EQ(jnl_get_journal_defn(nullptr, &back), QBX_STS_SPUJOUFIL);
    const std::string text = log.Text();
    EXPECT_NE(text.find("Spurious journal file \"" + copy.string() + "\" for \"" + file.string() + "\""),
              std::string::npos)
        << text;
  }
  jnl_channel_t ch = 0;
  EXPECT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_SPUJOUFIL);
  EXPECT_EQ(jnl_create_journal(&d), QBX_STS_SPUJOUFIL);
  fs::remove(copy);
  EXPECT_EQ(jnl_get_journal_defn(nullptr, &back), QBX_STS_OK);
}

// A journal closed while its flush is asked for but not yet started takes
// the flush's timer with it: no flush-done event follows.
TEST_F(JournalFiles, ClosingCancelsAFlushNotYetStarted) {
  jnl_all_disks_description_t d = Definition({{Disk(1), 1000}});
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  jnl_channel_t ch = 0;
  ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
  char one = 'c';
  jnl_buffer_descriptor_t bl[] = {{1, &one}, {0, nullptr}};
  jnl_je_id_t id{};
  ASSERT_EQ(jnl_write_record(ch, &id, 1, bl), QBX_STS_OK);
  // (The flush starts from a timer without delay.)
  const uint32_t timers = tim_pending(1);
  int32_t ticket = 0;
  ASSERT_EQ(jnl_flush_to_disk(ch, &ticket), QBX_STS_OK);
  EXPECT_EQ(tim_pending(1), timers + 1);
  ASSERT_EQ(jnl_close_journal(ch), QBX_STS_OK);
  EXPECT_EQ(tim_pending(1), timers);
  // A journal open again and flushed reports its own ticket only.
  ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
  id = {0, 0};
  ASSERT_EQ(jnl_write_record(ch, &id, 1, bl), QBX_STS_OK);
  ASSERT_EQ(jnl_flush_to_disk(ch, &ticket), QBX_STS_OK);
  ASSERT_TRUE(WaitForFlushes(1));
  RunLoopUntil([&] { return tim_pending(1) == timers; }, std::chrono::seconds(5));
  evt_dispatch();
  ASSERT_EQ(g_done.size(), 1u);
  EXPECT_EQ(g_done[0].channel, ch);
  EXPECT_EQ(jnl_close_journal(ch), QBX_STS_OK);
}

// The check keeps what the definition read at the open asks for: a desired
// count lowered since counts from the next open on, not at once.
TEST_F(JournalFiles, TheHourlyCheckKeepsTheDesiredCountOfTheOpen) {
  jnl_all_disks_description_t d = Definition({{Disk(1), 640}});  // 20 segments
  d.dskdsc[0].dde_maxi_nr_blox = 32 * 50;
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  GrowThenEmpty(38);
  jnl_channel_t ch = 0;
  ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
  uint32_t max, total, used;
  ASSERT_EQ(jnl_get_usage(ch, &max, &total, &used), QBX_STS_OK);
  ASSERT_GT(total / 16384, 20u + 10 + 3 + 10);
  EXPECT_EQ(used, 0u);
  jnl_all_disks_description_t m = Definition({{d.dskdsc[0].dde_disk_name, 100}});
  m.dskdsc[0].dde_maxi_nr_blox = 0;
  ASSERT_EQ(jnl_modify_journal(&m), QBX_STS_OK);
  jnl__truncate_if_required();
  ASSERT_EQ(jnl_get_usage(ch, &max, &total, &used), QBX_STS_OK);
  EXPECT_EQ(total / 16384, 20u + 10 + 3);
  EXPECT_EQ(jnl_close_journal(ch), QBX_STS_OK);
}

// Growing takes the journal's definition afresh: a desired count changed
// while the journal is open is the one the hourly check keeps once the
// journal has grown since.
TEST_F(JournalFiles, GrowingTakesTheFreshDefinitionForTheHourlyCheck) {
  jnl_all_disks_description_t d = Definition({{Disk(1), 640}});  // 20 segments
  d.dskdsc[0].dde_maxi_nr_blox = 32 * 60;
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  jnl_channel_t ch = 0;
  ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
  jnl_all_disks_description_t m = Definition({{d.dskdsc[0].dde_disk_name, 32 * 30}});
  m.dskdsc[0].dde_maxi_nr_blox = 0;
  ASSERT_EQ(jnl_modify_journal(&m), QBX_STS_OK);
  std::string data(15000, 'f');
  jnl_buffer_descriptor_t bl[] = {{static_cast<int32_t>(data.size()), data.data()}, {0, nullptr}};
  std::vector<jnl_je_id_t> ids;
  for (qbx_status_t sts = QBX_STS_OK; sts == QBX_STS_OK && ids.size() < 200;) {
    jnl_je_id_t id = {0, 0};
    sts = jnl_write_record(ch, &id, 1, bl);
    if (sts == QBX_STS_OK) ids.push_back(id);
  }
  uint32_t max, total, used;
  ASSERT_EQ(jnl_get_usage(ch, &max, &total, &used), QBX_STS_OK);
  ASSERT_EQ(total / 16384, 60u);
  for (const jnl_je_id_t& id : ids) ASSERT_EQ(jnl_delete_records(ch, &id, 0xFFFFFFFF), QBX_STS_OK);
  // Writing goes on until it is back in the first segments of the disk,
  // so that no high segment is in use.
  for (int i = 0; i < 200; ++i) {
    jnl_je_id_t id = {0, 0};
    ASSERT_EQ(jnl_write_record(ch, &id, 1, bl), QBX_STS_OK);
    ASSERT_EQ(jnl_delete_records(ch, &id, 0xFFFFFFFF), QBX_STS_OK);
    if (jnlcore::Unpack(id.record_1_location).segment < 5) break;
  }
  jnl__truncate_if_required();
  ASSERT_EQ(jnl_get_usage(ch, &max, &total, &used), QBX_STS_OK);
  EXPECT_EQ(total / 16384, 30u + 10 + 3);
  EXPECT_EQ(env_node_counters.jnl_lcl_nr_segments, 43u);
  EXPECT_EQ(jnl_close_journal(ch), QBX_STS_OK);
}

// An extension counts in the set of the journal's node: one extension, the
// blocks and the segments gained (these among the segments got), and the
// segment count; the other set stays as it was.
TEST_F(JournalFiles, AnExtensionCountsInTheSetOfItsJournal) {
  jnl_all_disks_description_t d = Definition({{Disk(1), 640}});  // 20 segments
  d.dskdsc[0].dde_maxi_nr_blox = 32 * 40;
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  knl_net_full_id_t other;
  knl_net_vnet4_to_id(5 * 1024 + 9, &other);
  knl_net_idcac_add_id(&other, "node2.example.com node2");
  jnl_all_disks_description_t own;
  ASSERT_EQ(jnl_get_journal_defn(nullptr, &own), QBX_STS_OK);
  const fs::path file = own.dskdsc[0].dde_file_name;
  fs::copy_file(file, file.parent_path() / "NODE2.J00");
  env_node_counters_t& n = env_node_counters;
  struct Set {
    uint32_t env_node_counters_t::*extends, env_node_counters_t::*extend_blocks, env_node_counters_t::*segments_got,
        env_node_counters_t::*segments_freed, env_node_counters_t::*nr_segments, env_node_counters_t::*nr_free;
  };
  const Set lcl = {&env_node_counters_t::jnl_lcl_extends,        &env_node_counters_t::jnl_lcl_extend_blocks,
                   &env_node_counters_t::jnl_lcl_segments_got,   &env_node_counters_t::jnl_lcl_segments_freed,
                   &env_node_counters_t::jnl_lcl_nr_segments,    &env_node_counters_t::jnl_lcl_nr_free_segments};
  const Set rmt = {&env_node_counters_t::jnl_rmt_extends,        &env_node_counters_t::jnl_rmt_extend_blocks,
                   &env_node_counters_t::jnl_rmt_segments_got,   &env_node_counters_t::jnl_rmt_segments_freed,
                   &env_node_counters_t::jnl_rmt_nr_segments,    &env_node_counters_t::jnl_rmt_nr_free_segments};
  struct Case {
    const char* what;
    const knl_net_full_id_t* node;
    Set mine, theirs;
  } cases[] = {{"own node", nullptr, lcl, rmt}, {"other node", &other, rmt, lcl}};
  std::string data(15000, 'x');
  jnl_buffer_descriptor_t bl[] = {{static_cast<int32_t>(data.size()), data.data()}, {0, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    jnl_channel_t ch = 0;
    ASSERT_EQ(jnl_open_journal(c.node, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
    const env_node_counters_t before = n;
    uint32_t max, total, used;
    for (int i = 0; i < 100; ++i) {
      jnl_je_id_t id = {0, 0};
      ASSERT_EQ(jnl_write_record(ch, &id, 1, bl), QBX_STS_OK);
      ASSERT_EQ(jnl_get_usage(ch, &max, &total, &used), QBX_STS_OK);
      if (total / 16384 > 20) break;
    }
    ASSERT_EQ(total / 16384, 22u);
    auto delta = [&](uint32_t env_node_counters_t::*f) { return n.*f - before.*f; };
    EXPECT_EQ(delta(c.mine.extends), 1u);
    EXPECT_EQ(delta(c.mine.extend_blocks), 64u);
    EXPECT_EQ(delta(c.mine.nr_segments), 2u);
    // Got less freed: the segments taken for writing that are still in
    // use, and the two gained.
    EXPECT_EQ(delta(c.mine.segments_got) - delta(c.mine.segments_freed),
              delta(c.mine.nr_segments) - delta(c.mine.nr_free) + 2u);
    for (auto f : {c.theirs.extends, c.theirs.extend_blocks, c.theirs.segments_got, c.theirs.nr_segments})
      EXPECT_EQ(delta(f), 0u);
    EXPECT_EQ(jnl_close_journal(ch), QBX_STS_OK);
  }
  knl_net_idcac_clear();
}

TEST_F(JournalFiles, ModifyChangesTheCounts) {
  jnl_all_disks_description_t none = Definition({{Disk(1), 300}});
  EXPECT_EQ(jnl_modify_journal(&none), QBX_STS_JOUNOTFOU);
  jnl_all_disks_description_t d = Definition({{Disk(1), 200}});
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  jnl_all_disks_description_t m = Definition({{d.dskdsc[0].dde_disk_name, 300}});
  m.dskdsc[0].dde_maxi_nr_blox = 5000;
  ASSERT_EQ(jnl_modify_journal(&m), QBX_STS_OK);
  jnl_all_disks_description_t back;
  ASSERT_EQ(jnl_get_journal_defn(nullptr, &back), QBX_STS_OK);
  EXPECT_EQ(back.dskdsc[0].dde_desi_nr_blox, 300u);
  EXPECT_EQ(back.dskdsc[0].dde_maxi_nr_blox, 5000u);
  EXPECT_EQ(back.dskdsc[0].dde_alq_nr_blox, 201u);  // the file keeps its size
}

// The truncation rule: three segments beyond the larger of the highest
// used segment and the desired size plus ten, once more than ten more lie
// above that.
TEST(JournalTruncation, TheSegmentsADiskKeeps) {
  struct Case {
    int32_t highest;
    uint32_t desired, have;
    int32_t keep;
  } cases[] = {
      {5, 1000, 40, 0},  {5, 1000, 60, 44},  {5, 1000, 54, 0},  {5, 1000, 55, 44},
      {-1, 1000, 62, 44}, {50, 1000, 70, 53}, {50, 1000, 63, 0}, {-1, 100, 30, 16},
  };
  for (const Case& c : cases)
    EXPECT_EQ(jnl_truncation_target(c.highest, c.desired, c.have), c.keep)
        << c.highest << " " << c.desired << " " << c.have;
}

// A journal grows by two segments whenever writes leave ten or fewer free,
// up to its maximum; once its records are gone the hourly check shrinks it
// back, file and all, and it goes on working at the smaller size.
TEST_F(JournalFiles, GrowsByWritesAndTheHourlyCheckTruncatesItBack) {
  jnl_all_disks_description_t d = Definition({{Disk(1), 1000}});
  d.dskdsc[0].dde_maxi_nr_blox = 3000;  // 93 segments at most
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  const env_node_counters_t before = env_node_counters;
  jnl_channel_t ch = 0;
  ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
  uint32_t max, total, used;
  ASSERT_EQ(jnl_get_usage(ch, &max, &total, &used), QBX_STS_OK);
  EXPECT_EQ(total, 31u * 16384);
  EXPECT_EQ(max, 93u * 16384);

  std::string data(15000, 'g');
  jnl_buffer_descriptor_t bl[] = {{static_cast<int32_t>(data.size()), data.data()}, {0, nullptr}};
  std::vector<jnl_je_id_t> ids;
  qbx_status_t sts = QBX_STS_OK;
  while (ids.size() < 200) {
    jnl_je_id_t id = {0, 0};
    sts = jnl_write_record(ch, &id, 1, bl);
    if (sts != QBX_STS_OK) break;
    ids.push_back(id);
  }
  // Full at the maximum, not before.
  EXPECT_EQ(sts, QBX_STS_JOUFILFUL);
  ASSERT_EQ(jnl_get_usage(ch, &max, &total, &used), QBX_STS_OK);
  EXPECT_EQ(total, 93u * 16384);
  EXPECT_GE(total - used, 0u);
  EXPECT_LE(total - used, 10u * 16384);
  const env_node_counters_t& n = env_node_counters;
  EXPECT_EQ(n.jnl_lcl_extends - before.jnl_lcl_extends, 31u);  // two segments each
  EXPECT_EQ(n.jnl_lcl_extend_blocks - before.jnl_lcl_extend_blocks, 62u * 32 - 8);  // the 8 blocks beyond 31 whole segments were there
  EXPECT_EQ(n.jnl_lcl_nr_segments, 93u);
  jnl_all_disks_description_t back;
  ASSERT_EQ(jnl_get_journal_defn(nullptr, &back), QBX_STS_OK);
  EXPECT_EQ(back.dskdsc[0].dde_alq_nr_blox, 93u * 32 + 1);
  EXPECT_EQ(fs::file_size(back.dskdsc[0].dde_file_name), (93u * 32 + 1) * 512);

  // The records stay readable across the grown segments.
  int32_t ticket = 0;
  ASSERT_EQ(jnl_flush_to_disk(ch, &ticket), QBX_STS_OK);
  ASSERT_TRUE(WaitForFlushes(1));
  ASSERT_EQ(jnl_close_journal(ch), QBX_STS_OK);
  ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
  std::string in(15000, '\0');
  jnl_buffer_descriptor_t ib[] = {{15000, in.data()}, {0, nullptr}};
  uint16_t nr = 1;
  uint32_t len = 0, cls = 0;
  ASSERT_EQ(jnl_read_record(ch, &ids.back(), &nr, ib, &len, &cls), QBX_STS_OK);
  EXPECT_EQ(in, data);

  // While the records are there, the check leaves the journal alone.
  jnl__truncate_if_required();
  EXPECT_EQ(n.jnl_lcl_truncates, before.jnl_lcl_truncates);
  for (const jnl_je_id_t& id : ids) ASSERT_EQ(jnl_delete_records(ch, &id, 0xFFFFFFFF), QBX_STS_OK);
  ASSERT_EQ(jnl_flush_to_disk(ch, &ticket), QBX_STS_OK);
  ASSERT_TRUE(WaitForFlushes(2));
  ASSERT_EQ(jnl_close_journal(ch), QBX_STS_OK);

  // A disk that does not let the file shrink: the journal keeps every
  // segment the file still has, on its free list.
  ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
  const knl_fs_table_t saved = knl_fs;
  knl_fs.ftruncate_fs = [](int, int64_t) { return errno = EIO, -1; };
  jnl__truncate_if_required();
  knl_fs = saved;
  EXPECT_EQ(n.jnl_lcl_truncates, before.jnl_lcl_truncates);
  ASSERT_EQ(jnl_get_usage(ch, &max, &total, &used), QBX_STS_OK);
  EXPECT_EQ(total, 93u * 16384);
  EXPECT_EQ(used, 0u);
  EXPECT_EQ(n.jnl_lcl_nr_free_segments, 93u);
  EXPECT_EQ(fs::file_size(back.dskdsc[0].dde_file_name), (93u * 32 + 1) * 512);
  ASSERT_EQ(jnl_close_journal(ch), QBX_STS_OK);

  // Opened again the journal holds nothing; the watch's timer fires and
  // the check keeps 31 + 10 + 3 segments.
  ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
  ASSERT_EQ(jnl_probe_journal(nullptr), QBX_STS_OK);  // starts the watch (once per process)
  const uint32_t hourly = tim_pending(0);
  EXPECT_GE(hourly, 1u);
  tim_set_timer(env_sbs_jnl, JNL_EVT_TRUNC_WATCH, nullptr, 0, 0, nullptr);
  RunLoopUntil([&] { return n.jnl_lcl_truncates != before.jnl_lcl_truncates; });
  EXPECT_EQ(n.jnl_lcl_truncates - before.jnl_lcl_truncates, 1u);
  EXPECT_EQ(n.jnl_lcl_truncate_blocks - before.jnl_lcl_truncate_blocks, (93u - 44) * 32);
  EXPECT_EQ(tim_pending(0), hourly + 1);  // the callback set the watch again
  EXPECT_EQ(n.jnl_lcl_nr_segments, 44u);
  EXPECT_EQ(n.jnl_lcl_nr_free_segments, 44u);
  ASSERT_EQ(jnl_get_usage(ch, &max, &total, &used), QBX_STS_OK);
  EXPECT_EQ(total, 44u * 16384);
  EXPECT_EQ(used, 0u);
  ASSERT_EQ(jnl_get_journal_defn(nullptr, &back), QBX_STS_OK);
  EXPECT_EQ(back.dskdsc[0].dde_alq_nr_blox, 44u * 32 + 1);
  EXPECT_EQ(fs::file_size(back.dskdsc[0].dde_file_name), (44u * 32 + 1) * 512);
  jnl__truncate_if_required();  // nothing more to take
  EXPECT_EQ(n.jnl_lcl_truncates - before.jnl_lcl_truncates, 1u);

  // It goes on at its new size: written, read back after reopening.
  jnl_je_id_t id = {0, 0};
  ASSERT_EQ(jnl_write_record(ch, &id, 1, bl), QBX_STS_OK);
  ASSERT_EQ(jnl_flush_to_disk(ch, &ticket), QBX_STS_OK);
  ASSERT_TRUE(WaitForFlushes(3));
  ASSERT_EQ(jnl_close_journal(ch), QBX_STS_OK);
  ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
  ASSERT_EQ(jnl_get_usage(ch, &max, &total, &used), QBX_STS_OK);
  EXPECT_EQ(total, 44u * 16384);
  in.assign(15000, '\0');
  nr = 1;
  ASSERT_EQ(jnl_read_record(ch, &id, &nr, ib, &len, &cls), QBX_STS_OK);
  EXPECT_EQ(in, data);
  EXPECT_EQ(jnl_close_journal(ch), QBX_STS_OK);
}

// Growing waits for the I/O of the current write buffer before it changes
// a file: a write that finds ten free segments left while the flush of the
// write buffer is still on its way (the disk holds it) grows the file only
// once the disk has let that write go.
std::atomic<int> g_held_at_grow{-1};
int FallocateNotingTheDisk(int fd, int64_t offset, int64_t len) {
  {
    std::lock_guard<std::mutex> lock(g_held->m);
    g_held_at_grow = g_held->held || g_held->in_call > 0 ? 1 : 0;
  }
  return knl_fs_system.fallocate_fs(fd, offset, len);
}

TEST_F(JournalFiles, GrowingWaitsForTheIoOfTheCurrentBuffers) {
  jnl_all_disks_description_t d = Definition({{Disk(1), 14 * 32 + 1}});  // 14 segments
  d.dskdsc[0].dde_maxi_nr_blox = 40 * 32;
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  OnHeldDisk held;
  HeldDisk& disk = held.disk;
  knl_fs.fallocate_fs = FallocateNotingTheDisk;
  g_held_at_grow = -1;
  const uint32_t extends = env_node_counters.jnl_lcl_extends;
  jnl_channel_t ch = 0;
  ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
  std::string data(15000, 'w');
  jnl_buffer_descriptor_t bl[] = {{static_cast<int32_t>(data.size()), data.data()}, {0, nullptr}};
  auto free_segments = [&] {
    uint32_t max, total, used;
    EXPECT_EQ(jnl_get_usage(ch, &max, &total, &used), QBX_STS_OK);
    return (total - used) / 16384;
  };
  // Down to ten free segments, the first write held by the disk, and the
  // write buffer's flush queued behind it.
  {
    std::lock_guard<std::mutex> lock(disk.m);
    disk.held = true;
  }
  int32_t ticket = 0;
  jnl_je_id_t id = {0, 0};
  ASSERT_EQ(jnl_write_record(ch, &id, 1, bl), QBX_STS_OK);
  ASSERT_EQ(jnl_flush_to_disk(ch, &ticket), QBX_STS_OK);
  ASSERT_TRUE(RunLoopUntil([&] {
    std::lock_guard<std::mutex> lock(disk.m);
    return disk.in_call > 0;
  }));
  while (free_segments() > 10) {
    id = {0, 0};
    ASSERT_EQ(jnl_write_record(ch, &id, 1, bl), QBX_STS_OK);
  }
  // The flush starts from the loop, and its write is queued then.
  const uint32_t timers = tim_pending(1);
  ASSERT_EQ(jnl_flush_to_disk(ch, &ticket), QBX_STS_OK);
  ASSERT_EQ(tim_pending(1), timers + 1);
  ASSERT_TRUE(RunLoopUntil([&] { return tim_pending(1) == timers; }));
  evt_dispatch();  // the timer's event
  EXPECT_EQ(env_node_counters.jnl_lcl_extends, extends);
  std::thread let([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::lock_guard<std::mutex> lock(disk.m);
    disk.held = false;
    disk.cv.notify_all();
  });
  id = {0, 0};
  EXPECT_EQ(jnl_write_record(ch, &id, 1, bl), QBX_STS_OK);
  let.join();
  EXPECT_EQ(env_node_counters.jnl_lcl_extends, extends + 1);
  EXPECT_EQ(g_held_at_grow.load(), 0) << "the file grew while a write of the current buffer was on its way";
  ASSERT_TRUE(WaitForFlushes(2));
  ASSERT_EQ(jnl_close_journal(ch), QBX_STS_OK);
}

// A journal far below the ten free segments a write needs grows as far as
// that takes at the write, within its maximum.
// A file that does not grow when the journal asks, or whose new blocks
// cannot be formatted, leaves the journal as it was: its segments, its free
// ones and its records; the write that needed the space is refused. Once
// the disk lets the file grow, the next write grows it and the records of
// before and after read back at the next open.
TEST_F(JournalFiles, AFileThatDoesNotGrowWhenAskedLeavesTheJournalAsItWas) {
  struct Case {
    const char* what;
    void (*refuse)();
  } cases[] = {
      {"the disk gives no more blocks",
       [] { knl_fs.fallocate_fs = [](int, int64_t, int64_t) { return ENOSPC; }; }},
      {"the new blocks cannot be formatted",
       [] { knl_fs.write_fs = [](int, const void*, size_t) -> long { return errno = EIO, -1; }; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    jnl_delete_journal();
    jnl_all_disks_description_t d = Definition({{Disk(1), 14 * 32 + 1}});  // 14 segments
    d.dskdsc[0].dde_maxi_nr_blox = 40 * 32;
    ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
    jnl_channel_t ch = 0;
    ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
    std::string data(15000, 'n');
    jnl_buffer_descriptor_t bl[] = {{static_cast<int32_t>(data.size()), data.data()}, {0, nullptr}};
    const knl_fs_table_t saved = knl_fs;
    c.refuse();
    const uint32_t extends = env_node_counters.jnl_lcl_extends;
    std::vector<jnl_je_id_t> ids;
    uint32_t max = 0, total = 0, used = 0, free_before = 0;
    qbx_status_t sts = QBX_STS_OK;
    while (sts == QBX_STS_OK && ids.size() < 20) {
      ASSERT_EQ(jnl_get_usage(ch, &max, &total, &used), QBX_STS_OK);
      free_before = env_node_counters.jnl_lcl_nr_free_segments;
      jnl_je_id_t id = {0, 0};
      sts = jnl_write_record(ch, &id, 1, bl);
      if (sts == QBX_STS_OK) ids.push_back(id);
    }
    knl_fs = saved;
    EXPECT_EQ(sts, QBX_STS_JOUFILFUL);
    EXPECT_EQ(ids.size(), 4u);  // a segment each: the fifth finds ten free
    uint32_t max_after = 0, total_after = 0, used_after = 0;
    ASSERT_EQ(jnl_get_usage(ch, &max_after, &total_after, &used_after), QBX_STS_OK);
    EXPECT_EQ(total_after, 14u * 16384);
    EXPECT_EQ(total_after, total);
    EXPECT_EQ(used_after, used);
    EXPECT_EQ(env_node_counters.jnl_lcl_nr_segments, 14u);
    EXPECT_EQ(env_node_counters.jnl_lcl_nr_free_segments, free_before);
    EXPECT_EQ(env_node_counters.jnl_lcl_extends, extends);
    // The disk lets it grow now.
    jnl_je_id_t id = {0, 0};
    ASSERT_EQ(jnl_write_record(ch, &id, 1, bl), QBX_STS_OK);
    ids.push_back(id);
    ASSERT_EQ(jnl_get_usage(ch, &max_after, &total_after, &used_after), QBX_STS_OK);
    EXPECT_EQ(total_after, 16u * 16384);
    EXPECT_EQ(env_node_counters.jnl_lcl_extends, extends + 1);
    int32_t ticket = 0;
    ASSERT_EQ(jnl_flush_to_disk(ch, &ticket), QBX_STS_OK);
    ASSERT_TRUE(WaitForFlushes(g_done.size() + 1));
    ASSERT_EQ(jnl_close_journal(ch), QBX_STS_OK);
    ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
    for (const jnl_je_id_t& each : ids) {
      std::string in(15000, '\0');
      jnl_buffer_descriptor_t ib[] = {{15000, in.data()}, {0, nullptr}};
      uint16_t nr = 1;
      uint32_t len = 0, cls = 0;
      ASSERT_EQ(jnl_read_record(ch, &each, &nr, ib, &len, &cls), QBX_STS_OK);
      EXPECT_EQ(in, data);
    }
    ASSERT_EQ(jnl_get_usage(ch, &max_after, &total_after, &used_after), QBX_STS_OK);
    EXPECT_EQ(total_after, 16u * 16384);
    ASSERT_EQ(jnl_close_journal(ch), QBX_STS_OK);
  }
}

TEST_F(JournalFiles, AJournalFarBelowWhatAWriteNeedsGrowsAtOnce) {
  jnl_all_disks_description_t d = Definition({{Disk(1), 64}});
  d.dskdsc[0].dde_maxi_nr_blox = 32 * 30;
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  const uint32_t extends = env_node_counters.jnl_lcl_extends;
  jnl_channel_t ch = 0;
  ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
  char one = 'x';
  jnl_buffer_descriptor_t bl[] = {{1, &one}, {0, nullptr}};
  jnl_je_id_t id = {0, 0};
  ASSERT_EQ(jnl_write_record(ch, &id, 1, bl), QBX_STS_OK);
  uint32_t max, total, used;
  ASSERT_EQ(jnl_get_usage(ch, &max, &total, &used), QBX_STS_OK);
  EXPECT_EQ(total, 12u * 16384);  // 2, then 4 more steps of 2: 11 free, one being written
  EXPECT_EQ(env_node_counters.jnl_lcl_extends - extends, 5u);
  EXPECT_EQ(jnl_close_journal(ch), QBX_STS_OK);
}

// A journal file cut short inside a block of a segment, as a crash while
// the file was written leaves it: below its desired size the file gets
// that size back, beyond it its last segment is made whole; the records
// before the cut are read back, the one the cut went through is not, and
// writing goes on within the file.
TEST_F(JournalFiles, AFileCutInsideASegmentKeepsTheRecordsBeforeTheCut) {
  struct Case {
    const char* what;
    uint32_t desired_at_open;  // blocks; the file was made with 640
    uint32_t segments;         // segments once opened again
  } cases[] = {{"below its desired size", 640, 20},
               {"beyond its desired size", 32, 2},
               {"desired size beyond any disk", 0xFFFFFFFF, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    jnl_all_disks_description_t d = Definition({{Disk(1), 32 * 20}});
    ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
    jnl_channel_t ch = 0;
    ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
    std::vector<std::string> written;
    for (int i = 0; i < 30; ++i) {
      written.emplace_back(1000, static_cast<char>('a' + i % 26));
      jnl_buffer_descriptor_t bl[] = {{1000, written.back().data()}, {0, nullptr}};
      jnl_je_id_t id = {0, 0};
      ASSERT_EQ(jnl_write_record(ch, &id, 1, bl), QBX_STS_OK);
    }
    int32_t ticket = 0;
    ASSERT_EQ(jnl_flush_to_disk(ch, &ticket), QBX_STS_OK);
    ASSERT_TRUE(WaitForFlushes(g_done.size() + 1));
    ASSERT_EQ(jnl_close_journal(ch), QBX_STS_OK);
    jnl_all_disks_description_t back;
    ASSERT_EQ(jnl_get_journal_defn(nullptr, &back), QBX_STS_OK);
    const std::string file = back.dskdsc[0].dde_file_name;
    jnl_all_disks_description_t m = Definition({{back.dskdsc[0].dde_disk_name, c.desired_at_open}});
    m.dskdsc[0].dde_maxi_nr_blox = 32 * 20;
    ASSERT_EQ(jnl_modify_journal(&m), QBX_STS_OK);
    // The records fill segment 1 and run on into segment 2; the cut lies
    // 100 bytes into its sixth block.
    fs::resize_file(file, 512 + 32 * 512 + 5 * 512 + 100);

    ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
    EXPECT_EQ(fs::file_size(file), (1 + c.segments * 32) * 512u);
    uint32_t max, total, used;
    ASSERT_EQ(jnl_get_usage(ch, &max, &total, &used), QBX_STS_OK);
    EXPECT_EQ(total, c.segments * 16384u);
    uint32_t ctx = 0, len = 0, cls = 0;
    uint16_t nr = 0;
    jnl_je_id_t id;
    std::string in(1000, '\0');
    jnl_buffer_descriptor_t ib[] = {{1000, in.data()}, {0, nullptr}};
    size_t kept = 0;
    while (jnl_read_next_record(ch, &ctx, &id, &nr, 0, ib, &len, &cls) == QBX_STS_OK) {
      ASSERT_LT(kept, written.size());
      EXPECT_EQ(in, written[kept]) << kept;
      ++kept;
    }
    // About 15.7 records fill a segment, 2.4 more lie before the cut.
    EXPECT_GE(kept, 16u);
    EXPECT_LE(kept, 18u);

    // Writing goes on: the journal grows as writes need space, and its
    // segments are always those of the file.
    std::string big(15000, 'w');
    jnl_buffer_descriptor_t bb[] = {{15000, big.data()}, {0, nullptr}};
    int accepted = 0;
    for (int i = 0; i < 40; ++i) {
      jnl_je_id_t e = {0, 0};
      const qbx_status_t sts = jnl_write_record(ch, &e, 2, bb);
      ASSERT_TRUE(sts == QBX_STS_OK || sts == QBX_STS_JOUFILFUL) << i;
      if (sts != QBX_STS_OK) continue;
      ++accepted;
      ASSERT_EQ(jnl_delete_records(ch, &e, 0xFFFFFFFF), QBX_STS_OK);
    }
    EXPECT_GT(accepted, 20);
    ASSERT_EQ(jnl_get_usage(ch, &max, &total, &used), QBX_STS_OK);
    EXPECT_EQ(fs::file_size(file), 512u + total / 16384 * 16384);
    EXPECT_LE(total, 20u * 16384);
    ASSERT_EQ(jnl_flush_to_disk(ch, &ticket), QBX_STS_OK);
    ASSERT_TRUE(WaitForFlushes(g_done.size() + 1));
    EXPECT_EQ(jnl_close_journal(ch), QBX_STS_OK);
    ASSERT_EQ(jnl_delete_journal(), QBX_STS_OK);
  }
}

}  // namespace

namespace {

struct ToolRun {
  std::string input, output;
  std::vector<std::string> args;
};

// Runs the verification tool in a child process, its commands from `input`
// (none: the arguments as one command), its output into `output`.
int RunTool(void* p) {
  auto* r = static_cast<ToolRun*>(p);
  if (!std::freopen(r->input.c_str(), "r", stdin)) return 90;
  if (!std::freopen(r->output.c_str(), "w", stdout)) return 91;
  std::vector<char*> argv;
  for (std::string& a : r->args) argv.push_back(a.data());
  static jnlivp_static_t block;
  qbx_jnlivp(static_cast<int>(argv.size()), argv.data(), &block);
  return 93;  // the tool ends the process itself, with 0
}

class JournalTool : public JournalFiles {
 protected:
  // The tool's output for these commands (or this command line).
  std::string Run(const std::string& commands, std::vector<std::string> args = {"qbx_jnlivp"}) {
    ToolRun r{(tmp_.path() / "in.txt").string(), (tmp_.path() / "out.txt").string(), std::move(args)};
    std::ofstream(r.input) << commands;
    EXPECT_EQ(router_test::RunInChild(RunTool, &r), 0);
    return router_test::ReadFile(r.output);
  }
  // The own node's journal of one disk of 600 blocks, for the tool to open.
  void CreateJournal() {
    jnl_all_disks_description_t d = Definition({{Disk(1), 600}});
    ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(JournalTool, WritesReadsDeletesAndFlushesTestEntries) {
  ASSERT_NO_FATAL_FAILURE(CreateJournal());
  std::string out = Run(
      "OPEN/CHANNEL=1\n"
      "WRITE/RECORDS=3/REPEAT=2/TRACE/BUFSIZ=5\n"
      "LIST/FIRST=10/TRACE\n"
      "FLUSH\n"
      "NEXT/CLASS_MASK=1/REPEAT=5\n"
      "READ/ENTRY_NUMBER=1/SEGNR=1/SEGOFS=14/CLASS=255/BUFSIZ=5\n"
      "READ/ENTRY_NUMBER=1/SEGNR=1/SEGOFS=14/CLASS=255/BUFSIZ=8\n"
      "USAGE\n"
      "DELETE\n"
      "NEXT/CLASS_MASK=255\n"
      "DELETE\n"
      "CLOSE\n"
      "USAGE\n"
      // Numbers of qualifiers as WRITE takes them and NEXT shows them.
      "OPEN/CHANNEL=2\n"
      "WRITE/CHANNEL=2/CLASS=0x1F\n"
      "WRITE/CHANNEL=2/CLASS=300\n"
      "WRITE/CHANNEL=2/CLASS=12ab\n"
      "WRITE/CHANNEL=2/CLASS=0x1g\n"
      "WRITE/CHANNEL=2/CLASS=+7\n"
      "WRITE/CHANNEL=2/NOCLASS\n"
      "NEXT/CHANNEL=2/TRACE/REPEAT=10/CLASS_MASK=255\n"
      // The location of a DELETE is read only with an entry number.
      "CLEAR\n"
      "DELETE/SEGNR=0/SEGOFS=99999\n"
      "DELETE/ENTRY_NUMBER=99/SEGNR=0\n"
      // EXIT with a channel still open ends the tool as well (with 0).
      "EXIT\n");
  EXPECT_NE(out.find("QBX JNLIVP V2.004"), std::string::npos);
  EXPECT_NE(out.find("\n2 entries written"), std::string::npos) << out;
  EXPECT_NE(out.find("\n2 entries in cache (cache capacity: 100000 entries)"), std::string::npos);
  EXPECT_NE(out.find("flush_ticket_nr : 1"), std::string::npos);
  EXPECT_NE(out.find("\n2 entries read\nstatus=JNL_STS_RNF"), std::string::npos) << out;
  EXPECT_NE(out.find("je_record_length : 5\n[0:5] BBBBB"), std::string::npos) << out;
  // A buffer is printed byte for byte, the zeros after the record too.
  EXPECT_NE(out.find("je_record_length : 5\n[0:8] BBBBB" + std::string(3, '\0') + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("max_nr_bytes:"), std::string::npos);
  EXPECT_NE(out.find("\n2 entries deleted"), std::string::npos);
  EXPECT_NE(out.find("\n0 entries read\nstatus=JNL_STS_RNF"), std::string::npos) << out;
  EXPECT_NE(out.find("\n0 entries deleted\nstatus=JNL_STS_RNF"), std::string::npos) << out;
  EXPECT_NE(out.find("status=QBX_STS_CHNNOTOPE"), std::string::npos);  // the closed slot names no channel
  std::vector<std::string> classes;
  for (size_t at = out.find("je_record_class: "); at != std::string::npos; at = out.find("je_record_class: ", at + 1))
    classes.push_back(out.substr(at + 17, out.find('\n', at) - at - 17));
  // The records written last (the negated class is 0: no class that NEXT asks for).
  ASSERT_GE(classes.size(), 5u) << out;
  EXPECT_EQ(std::vector<std::string>(classes.end() - 5, classes.end()),
            (std::vector<std::string>{"31", "255", "255", "1", "7"}))
      << out;
  const size_t cleared = out.find("\nno entries in cache");
  ASSERT_NE(cleared, std::string::npos) << out;
  const std::string deletes = out.substr(cleared);
  EXPECT_EQ(Count(deletes, "ERROR: number is too small"), 1u) << deletes;  // of the entry number's delete
  EXPECT_EQ(Count(deletes, "ERROR: number is too big"), 0u) << deletes;
  EXPECT_NE(deletes.find("\n0 entries deleted\nstatus=JNL_STS_RNF"), std::string::npos) << deletes;
}

// The command table: each verb with its shortest form, and each of its
// qualifiers with its shortest form and, for one that takes a value, its
// default string; every qualifier is negatable.
TEST(JournalToolTable, VerbsAndQualifiers) {
  const struct {
    const char* verb;
    int min;
    const char* qualifiers;
  } verbs[] = {
      {"HELP", 1, ""},
      {"EXIT", 1, ""},
      {"QUIT", 1, ""},
      {"CLEAR_CACHE", 3, "TRACE:1 BRIEF:1 FIRST:1=1"},
      {"LIST_CACHE", 1, "TRACE:1 BRIEF:1 FIRST:1=1"},
      {"USAGE", 1, "CHANNEL:1=1"},
      {"OPEN", 1, "WAIT_FOR_ACCESS:1 CHANNEL:1=0"},
      {"CLOSE", 3, "CHANNEL:1=1"},
      {"WRITE", 1, "TRACE:1 FLUSH_ENTRY:1 CHANNEL:2=1 CLASS:2=255 BUFCNT:4=1 BUFSIZ:4=50 RECORDS:3=1 REPEAT:3=0"},
      {"FLUSH", 1, "CHANNEL:1=1"},
      {"DELETE", 1,
       "TRACE:2 FIRST:2=1 CHANNEL:2=1 ENTRY_NUMBER:1=0 DISK_NR:1=1 SEGNR:4=0 SEGOFS:4=0 CLASS:2=255 FROM_ENTRY:2=0 "
       "TO_ENTRY:2=0"},
      {"READ", 1,
       "TRACE:1 CHANNEL:2=1 RECORD_NUMBER:1=0 ENTRY_NUMBER:1=0 DISK_NR:1=1 SEGNR:4=0 SEGOFS:4=0 CLASS:2=255 "
       "BUFCNT:4=1 BUFSIZ:4=50"},
      {"NEXT", 1, "CACHE_ENTRY:2 TRACE:1 CHANNEL:2=1 CLASS_MASK:2=255 CONTEXT:2=255 BUFCNT:4=1 BUFSIZ:4=50 REPEAT:1=0"},
  };
  ASSERT_EQ(jnl_cdu_table.vs, jnl_cdu_verb_table);
  ASSERT_EQ(jnl_cdu_table.pqt, jnl_cdu_pqt_table);
  ASSERT_EQ(jnl_cdu_table.nr_vs_entries, 14u);  // 13 verbs and the end
  EXPECT_EQ(jnl_cdu_verb_table[13].verb_name, nullptr);
  ASSERT_EQ(jnl_cdu_table.nr_pqt_entries, 50u);
  EXPECT_EQ(jnl_cdu_table.nr_disall_entries, 0u);
  auto text = [](const cdu_vs_dsc_t& v) {
    std::string out;
    for (int i = v.qual_start_idx; i < v.qual_start_idx + v.nr_allowed_quals; ++i) {
      const cdu_pqt_dsc_t& q = jnl_cdu_pqt_table[i];
      out += (out.empty() ? "" : " ") + std::string(q.pqt_name) + ":" + std::to_string(q.min_chars_reqd);
      if (q.value) out += std::string("=") + (q.default_string ? q.default_string : "?");
    }
    return out;
  };
  for (size_t i = 0; i < sizeof verbs / sizeof verbs[0]; ++i) {
    const cdu_vs_dsc_t& v = jnl_cdu_verb_table[i];
    ASSERT_NE(v.verb_name, nullptr);
    SCOPED_TRACE(v.verb_name);
    EXPECT_STREQ(v.verb_name, verbs[i].verb);
    EXPECT_EQ(v.min_chars_required, verbs[i].min);
    EXPECT_NE(v.action_routine_p, nullptr);
    EXPECT_EQ(v.nr_allowed_params, 0);
    EXPECT_EQ(v.disallow_idx, -1);
    EXPECT_EQ(text(v), verbs[i].qualifiers);
  }
  for (uint32_t i = 0; i < jnl_cdu_table.nr_pqt_entries; ++i) EXPECT_EQ(jnl_cdu_pqt_table[i].negatable, 1) << i;
  // Three belong to no verb.
  EXPECT_STREQ(jnl_cdu_pqt_table[47].pqt_name, "SIGNED");
  EXPECT_STREQ(jnl_cdu_pqt_table[48].pqt_name, "UNSIGNED");
  EXPECT_STREQ(jnl_cdu_pqt_table[49].pqt_name, "STRING");
}

TEST_F(JournalTool, NumbersAndTheCommandLine) {
  std::string out = Run("LIST\nWRITE/CLASS=300\nWRITE/CLASS=12ab\nWRITE/CHANNEL=7\nWRITE/COLOUR=1\nQUIT\n");
  EXPECT_NE(out.find("WRITE/COLOUR=1\n"), std::string::npos) << out;  // the parser's error names the line
  EXPECT_NE(out.find("\nno entries in cache (cache capacity: 100000 entries)"), std::string::npos) << out;
  EXPECT_NE(out.find("ERROR: number is too big"), std::string::npos);
  EXPECT_NE(out.find("ERROR: number contains illegal character"), std::string::npos);
  EXPECT_NE(out.find("ERROR: channel slot not available (1 to 3)\nstatus=QBX_STS_IVQUAL \n"), std::string::npos) << out;
  // A class mask that is no number is the slot's, 0 at first, which is then
  // brought up to the lowest mask.
  out = Run("NEXT/CLASS_MASK=12ab\nQUIT\n");
  EXPECT_NE(out.find("ERROR: number contains illegal character\nERROR: number is too small\n"), std::string::npos)
      << out;
  // A line is cut to 256 characters; the rest of a longer one is dropped,
  // not run as the next command.
  out = Run("LIST" + std::string(260, ' ') + "HELP\nLIST" + std::string(252, ' ') + "\nQUIT\n");
  EXPECT_EQ(Count(out, "no entries in cache"), 2u) << out;
  EXPECT_EQ(out.find("Commands  Qualifiers"), std::string::npos) << out;
  out = Run("", {"qbx_jnlivp", "HELP"});
  EXPECT_NE(out.find("    NEXT    /CHANNEL=idx /CLASS_MASK=msk"), std::string::npos);
  EXPECT_EQ(out.find("JNL> "), std::string::npos);  // one command, no prompt
  // A single command that fails shows its status too.
  out = Run("", {"qbx_jnlivp", "CLOSE"});
  EXPECT_NE(out.find("status=QBX_STS_CHNNOTOPE \n"), std::string::npos) << out;
  // The end of the input ends the tool as EXIT does (Run expects 0).
  out = Run("LIST\n");
  EXPECT_NE(out.find("\nno entries in cache"), std::string::npos) << out;
}

// What FLUSH and WRITE/FLUSH_ENTRY report flushed is on disk when the tool
// ends: a later run of the tool reads it.
TEST_F(JournalTool, FlushedEntriesAreThereForTheNextRun) {
  ASSERT_NO_FATAL_FAILURE(CreateJournal());
  const struct {
    const char* write;
    const char* read;
  } steps[] = {
      {"WRITE/BUFSIZ=4\nFLUSH\n", "\n1 entry read\n"},
      {"WRITE/BUFSIZ=4/FLUSH_ENTRY/TRACE\n", "\n2 entries read\n"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.write);
    std::string out = Run(std::string("OPEN\n") + step.write + "EXIT\n");
    EXPECT_NE(out.find("flush_ticket_nr : 1\n"), std::string::npos) << out;
    out = Run("OPEN\nNEXT/CLASS_MASK=255/REPEAT=10\nEXIT\n");
    EXPECT_NE(out.find(step.read), std::string::npos) << out;
  }
}

// A write and a read of 100 buffers, as many as BUFCNT takes: the record
// holds all of them, and each is printed.
// NEXT reads only the records whose class shares a bit with CLASS_MASK,
// the slot keeping the mask for the NEXT after it; the end of the journal
// is JNL_STS_RNF.
TEST_F(JournalTool, NextReadsTheRecordsOfItsClassMask) {
  ASSERT_NO_FATAL_FAILURE(CreateJournal());
  std::string out = Run(
      "OPEN\n"
      "WRITE/CLASS=2\n"
      "WRITE/CLASS=1\n"
      "WRITE/CLASS=6\n"
      "WRITE/CLASS=3\n"
      "NEXT/CLASS_MASK=1/TRACE/REPEAT=10\n"
      "NEXT/CONTEXT=0/TRACE/REPEAT=10\n"
      "EXIT\n");
  std::vector<std::string> classes;
  for (size_t at = out.find("je_record_class: "); at != std::string::npos; at = out.find("je_record_class: ", at + 1))
    classes.push_back(out.substr(at + 17, out.find('\n', at) - at - 17));
  EXPECT_EQ(classes, (std::vector<std::string>{"1", "3", "1", "3"})) << out;
  EXPECT_EQ(Count(out, "\n2 entries read\nstatus=JNL_STS_RNF \n"), 2u) << out;
}

// The cache walks: LIST alone counts the entries, with FIRST alone or
// BRIEF it names them without their locations; DELETE takes ids between
// FROM_ENTRY and TO_ENTRY and at most FIRST of them; CLEAR empties its
// first FIRST; NEXT with CACHE_ENTRY puts what it reads back.
TEST_F(JournalTool, TheCacheWalksTakeTheirEntriesInOrderWithinTheirLimits) {
  ASSERT_NO_FATAL_FAILURE(CreateJournal());
  const std::string out = Run(
      "OPEN\n"
      "WRITE/REPEAT=5\n"
      "LIST\n"
      "LIST/FIRST=2\n"
      "LIST/BRIEF\n"
      "DELETE/FROM_ENTRY=2/TO_ENTRY=3/TRACE\n"
      "DELETE/FIRST=1\n"
      "CLEAR/FIRST=1/TRACE\n"
      "LIST/TRACE\n"
      "NEXT/CACHE_ENTRY/CLASS_MASK=255/REPEAT=10\n"
      "LIST/BRIEF\n"
      "EXIT\n");
  const char* const kSteps[] = {
      "JNL> \n5 entries in cache",
      "JNL> [00000001]: je_id.entry_nr : 1\n[00000002]: je_id.entry_nr : 2\n\n5 entries in cache",
      "JNL> [00000001]: je_id.entry_nr : 1\n[00000002]: je_id.entry_nr : 2\n[00000003]: je_id.entry_nr : 3\n"
      "[00000004]: je_id.entry_nr : 4\n[00000005]: je_id.entry_nr : 5\n\n5 entries in cache",
      "JNL> je_id.entry_nr : 2\nje_id.rl dsk_nr: 1, segnr: 1, segofs: 80\nje_id.entry_nr : 3\n"
      "je_id.rl dsk_nr: 1, segnr: 1, segofs: 146\n\n2 entries deleted\n",
      "JNL> \n1 entry deleted\n",
      "JNL> [00000004]: je_id.entry_nr : 4\nje_id.rl dsk_nr: 1, segnr: 1, segofs: 212\n\n1 entries in cache",
      "JNL> [00000005]: je_id.entry_nr : 5\nje_id.rl dsk_nr: 1, segnr: 1, segofs: 278\n\n1 entries in cache",
      "JNL> \n2 entries read\nstatus=JNL_STS_RNF \n",
      "JNL> [00000005]: je_id.entry_nr : 5\n[00000006]: je_id.entry_nr : 4\n[00000007]: je_id.entry_nr : 5\n\n"
      "3 entries in cache (cache capacity: 100000 entries)\n",
  };
  size_t at = 0;
  for (const char* step : kSteps) {
    const size_t found = out.find(step, at);
    ASSERT_NE(found, std::string::npos) << step << "\nin\n" << out.substr(at);
    at = found + std::strlen(step);
  }
}

TEST_F(JournalTool, AHundredBuffers) {
  ASSERT_NO_FATAL_FAILURE(CreateJournal());
  std::string out = Run(
      "OPEN\n"
      "WRITE/BUFCNT=100/BUFSIZ=2\n"
      "READ/ENTRY_NUMBER=1/SEGNR=1/SEGOFS=14/CLASS=255/BUFCNT=100/BUFSIZ=2\n"
      "EXIT\n");
  EXPECT_NE(out.find("je_record_length : 200\n[0:2] BB\n[1:2] CC\n"), std::string::npos) << out;
  // The fill goes round after '{' (buffer 57) to 'B' again.
  EXPECT_NE(out.find("\n[57:2] {{\n[58:2] BB\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n[99:2] kk\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("[100:"), std::string::npos) << out;
}


}  // namespace

namespace {

// The transaction manager's journal over the files: flush requests made
// before the flush starts share one disk flush, a request with nothing new
// written completes too, and every record is on disk when its request is
// reported done.
TEST_F(JournalFiles, TheEnginesJournalGathersFlushRequests) {
  jnl_all_disks_description_t d = Definition({{Disk(1), 600}});
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  std::vector<uint32_t> done;
  const uint32_t delayed = tim_pending(0);
  crm_be_jnl_port_t* port = crm_open_engine_journal(
      [&](const crm_qbx_tid_t&, uint32_t kr_id, uint32_t) { done.push_back(kr_id); });
  ASSERT_TRUE(port->is_open());
  uint32_t flushes = env_node_counters.jnl_lcl_stsucc_flush;
  crm_tx_dx_t dx{};
  for (uint32_t i = 1; i <= 3; ++i) {
    jnl_je_id_t entry{};
    ASSERT_EQ(port->write(&entry, dx, nullptr, crm_jnl_enq, std::vector<uint8_t>(100, static_cast<uint8_t>(i))),
              QBX_STS_OK);
    port->start_flush(dx.tx_id, i, 1);
  }
  EXPECT_TRUE(done.empty());  // never inside the request
  RunLoopUntil([&] { return done.size() >= 3; });
  EXPECT_EQ(done, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(env_node_counters.jnl_lcl_stsucc_flush - flushes, 1u);  // one flush for the three
  port->start_flush(dx.tx_id, 4, 1);
  RunLoopUntil([&] { return done.size() >= 4; });
  ASSERT_EQ(done.size(), 4u);

  jnl_channel_t ch = 0;
  ASSERT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
  uint32_t ctx = 0, len, cls;
  uint16_t nr;
  jnl_je_id_t id;
  int n = 0;
  while (jnl_read_next_record(ch, &ctx, &id, &nr, 0, nullptr, &len, &cls) == QBX_STS_OK) {
    EXPECT_EQ(len, CRM_JNL_HDR_LEN + 100);
    EXPECT_EQ(cls, crm_jnl_enq);
    ++n;
  }
  EXPECT_EQ(n, 3);
  EXPECT_EQ(jnl_close_journal(ch), QBX_STS_OK);
  // Nothing more is asked of the journal.
  for (int i = 0; i < 10; ++i) {
    tim_dispatch();
    evt_dispatch();
  }
  EXPECT_EQ(done.size(), 4u);
  // Nothing is pending but the hourly truncation watch, which the engine's
  // probe of its journal starts when nothing did before in this process.
  EXPECT_EQ(tim_pending(1), 0u);
  EXPECT_LE(tim_pending(0) - delayed, 1u);
  // The engine holds its journal: no one deletes it until it lets go.
  EXPECT_EQ(jnl_delete_journal(), QBX_STS_JOUINUSE);
  crm_close_engine_journal();
  EXPECT_EQ(jnl_delete_journal(), QBX_STS_OK);
}

// A queued flush request starts no flush: it is done by the next flush
// asked for, or once the queued requests are flushed on purpose.
TEST_F(JournalFiles, TheEnginesJournalQueuesARequestForTheNextFlush) {
  std::vector<uint32_t> done;
  crm_be_jnl_port_t* port = OpenEngineJournal(&done);
  ASSERT_TRUE(port->is_open());
  crm_tx_dx_t dx{};
  const uint32_t flushes = env_node_counters.jnl_lcl_stsucc_flush;
  const uint32_t timers = tim_pending(0);
  jnl_je_id_t entry{};
  ASSERT_EQ(port->write(&entry, dx, nullptr, crm_jnl_enq, std::vector<uint8_t>(100, 1)), QBX_STS_OK);
  port->queue_flush(dx.tx_id, 1, 1);
  EXPECT_EQ(tim_pending(0), timers) << "no flush is started for it";
  for (int i = 0; i < 20; ++i) {
    tim_dispatch();
    evt_dispatch();
  }
  EXPECT_TRUE(done.empty());
  EXPECT_EQ(env_node_counters.jnl_lcl_stsucc_flush, flushes);
  // The next request's flush covers it, in one disk flush.
  port->start_flush(dx.tx_id, 2, 1);
  RunLoopUntil([&] { return done.size() >= 2; });
  EXPECT_EQ(done, (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(env_node_counters.jnl_lcl_stsucc_flush - flushes, 1u);
  // Or a flush of what is queued.
  ASSERT_EQ(port->write(&entry, dx, nullptr, crm_jnl_enq, std::vector<uint8_t>(100, 2)), QBX_STS_OK);
  port->queue_flush(dx.tx_id, 3, 1);
  port->flush_waiting();
  RunLoopUntil([&] { return done.size() >= 3; });
  EXPECT_EQ(done, (std::vector<uint32_t>{1, 2, 3}));
  crm_close_engine_journal();
  EXPECT_EQ(jnl_delete_journal(), QBX_STS_OK);
}

// An entry as the engine's journal reads it back: from its first message,
// and, once its messages were deleted at the end of the transaction, from
// its vote, which tells a restart that the transaction is done.
TEST_F(JournalFiles, TheEnginesJournalReadsAnEntryWhoseMessagesWereDeleted) {
  std::vector<uint32_t> done;
  crm_be_jnl_port_t* port = OpenEngineJournal(&done);
  ASSERT_TRUE(port->is_open());
  crm_tx_dx_t dx{};
  dx.tx_id.bytes[0] = 9;
  crm_enq_msg_data_t enq{0x01000001u, 1, 1, 1};
  std::vector<uint8_t> msg(sizeof enq);
  memcpy(msg.data(), &enq, sizeof enq);
  msg.push_back('m');
  msg.push_back(0);
  crm_vote_msg_data_t vote{};
  vote.kr_id = 0x05000001u;
  vote.first_kr_enq = 1;
  vote.nr_kr_enqs = 1;
  vote.nr_tx_enqs = 2;
  const auto* raw = reinterpret_cast<const uint8_t*>(&vote);
  jnl_je_id_t entry{};
  ASSERT_EQ(port->write(&entry, dx, nullptr, crm_jnl_enq, msg), QBX_STS_OK);
  ASSERT_EQ(port->write(&entry, dx, nullptr, crm_jnl_vote, std::vector<uint8_t>(raw, raw + sizeof vote)), QBX_STS_OK);
  ASSERT_EQ(port->write(&entry, dx, nullptr, crm_jnl_commit, {}), QBX_STS_OK);
  crm_jnl_tx tx;
  ASSERT_TRUE(port->read_entry(entry, &tx));
  EXPECT_EQ(tx.state, crm_tkj_commit);
  EXPECT_EQ(tx.msgs.size(), 1u);
  port->remove_classes(entry, crm_jnl_enq);
  tx = crm_jnl_tx{};
  ASSERT_TRUE(port->read_entry(entry, &tx));
  EXPECT_EQ(tx.state, crm_tkj_done);
  EXPECT_TRUE(tx.msgs.empty());
  EXPECT_TRUE(tx.voted);
  EXPECT_EQ(tx.vote.nr_tx_enqs, 2u);
  EXPECT_TRUE(tx.txdx.tx_id == dx.tx_id);
  crm_close_engine_journal();
  EXPECT_EQ(jnl_delete_journal(), QBX_STS_OK);
}

// A flush no one waits for (a deletion) starts no disk write and sets no
// timer of its own: it goes with the next flush that someone waits for, or
// with the flush the backend's scan asks for when deferred requests are
// pending, which goes to disk though no block waits. Either way a restart
// reads the record back.
TEST_F(JournalFiles, TheEnginesJournalDefersAFlushNoOneWaitsFor) {
  jnl_all_disks_description_t d = Definition({{Disk(1), 600}});
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  std::vector<uint32_t> done;
  crm_be_jnl_port_t* port = crm_open_engine_journal(
      [&](const crm_qbx_tid_t&, uint32_t kr_id, uint32_t) { done.push_back(kr_id); });
  ASSERT_TRUE(port->is_open());
  crm_tx_dx_t dx{};
  // Runs the loop until `ready` holds or five seconds have passed.
  auto until = [](const std::function<bool()>& ready) { return RunLoopUntil(ready, std::chrono::seconds(5)); };
  // Records on disk, read by a channel of its own.
  auto on_disk = [] {
    jnl_channel_t ch = 0;
    EXPECT_EQ(jnl_open_journal(nullptr, kTestSbs, 1, &ch, kTestEvt), QBX_STS_OK);
    uint32_t ctx = 0, len, cls, n = 0;
    uint16_t nr;
    jnl_je_id_t id;
    while (jnl_read_next_record(ch, &ctx, &id, &nr, 0, nullptr, &len, &cls) == QBX_STS_OK) ++n;
    EXPECT_EQ(jnl_close_journal(ch), QBX_STS_OK);
    return n;
  };

  const uint32_t flushes = env_node_counters.jnl_lcl_stsucc_flush;
  const uint32_t timers = tim_pending(0);
  jnl_je_id_t first{};
  ASSERT_EQ(port->write(&first, dx, nullptr, crm_jnl_enq, std::vector<uint8_t>(100, 1)), QBX_STS_OK);
  port->defer_flush();
  port->defer_flush();
  EXPECT_EQ(tim_pending(0), timers) << "no timer of its own";
  for (int i = 0; i < 20; ++i) {
    tim_dispatch();
    evt_dispatch();
  }
  EXPECT_EQ(env_node_counters.jnl_lcl_stsucc_flush, flushes);  // nothing started
  // A flush someone waits for takes the deferred record along.
  jnl_je_id_t second{};
  ASSERT_EQ(port->write(&second, dx, nullptr, crm_jnl_enq, std::vector<uint8_t>(100, 2)), QBX_STS_OK);
  port->start_flush(dx.tx_id, 7, 1);
  ASSERT_TRUE(until([&] { return !done.empty(); }));
  EXPECT_EQ(env_node_counters.jnl_lcl_stsucc_flush - flushes, 1u);
  EXPECT_EQ(on_disk(), 2u);

  // With no other flush, the scan's flush for the deferred requests writes
  // it, though no block waits.
  jnl_je_id_t third{};
  ASSERT_EQ(port->write(&third, dx, nullptr, crm_jnl_enq, std::vector<uint8_t>(100, 3)), QBX_STS_OK);
  port->defer_flush();
  EXPECT_EQ(tim_pending(0), timers);
  port->flush_waiting();
  EXPECT_TRUE(until([&] { return on_disk() == 3u; }));
  EXPECT_EQ(env_node_counters.jnl_lcl_stsucc_flush - flushes, 2u);
  EXPECT_EQ(done, (std::vector<uint32_t>{7}));
  crm_close_engine_journal();
  EXPECT_EQ(jnl_delete_journal(), QBX_STS_OK);
}

// A node whose journal is defined but cannot be opened journals nothing:
// every write of the engine's journal fails, so that the backend aborts
// instead of committing what a crash would lose. A node without a journal
// runs its backend without one.
TEST_F(JournalFiles, TheEnginesJournalRefusesWritesWhenItsJournalCannotBeOpened) {
  const std::vector<uint8_t> data(10, 1);
  crm_tx_dx_t dx{};
  {
    SCOPED_TRACE("no journal");
    crm_be_jnl_port_t* port = crm_open_engine_journal([](const crm_qbx_tid_t&, uint32_t, uint32_t) {});
    EXPECT_FALSE(port->is_open());
    jnl_je_id_t entry{};
    EXPECT_EQ(port->write(&entry, dx, nullptr, crm_jnl_enq, data), QBX_STS_OK);
    crm_close_engine_journal();
  }
  jnl_all_disks_description_t d = Definition({{Disk(1), 1000}});
  ASSERT_EQ(jnl_create_journal(&d), QBX_STS_OK);
  jnl_all_disks_description_t back;
  ASSERT_EQ(jnl_get_journal_defn(nullptr, &back), QBX_STS_OK);
  const std::string file = back.dskdsc[0].dde_file_name;
  knl_jnl_first_block_t good, bad;
  ASSERT_EQ(knl_jnl_get_jfile_defn(file.c_str(), &good), QBX_STS_OK);
  bad = good;
  bad.version_nr = 4;
  ASSERT_EQ(knl_jnl_set_jfile_defn(file.c_str(), &bad), QBX_STS_OK);
  {
    SCOPED_TRACE("a journal of another format");
    crm_be_jnl_port_t* port = crm_open_engine_journal([](const crm_qbx_tid_t&, uint32_t, uint32_t) {});
    EXPECT_TRUE(port->is_open());
    jnl_je_id_t entry{};
    EXPECT_TRUE(QBX_STATUS_FAILED(port->write(&entry, dx, nullptr, crm_jnl_enq, data)));
    EXPECT_TRUE(jnl_je_id_is_zero(&entry));
    crm_close_engine_journal();
  }
  ASSERT_EQ(knl_jnl_set_jfile_defn(file.c_str(), &good), QBX_STS_OK);
  crm_be_jnl_port_t* port = crm_open_engine_journal([](const crm_qbx_tid_t&, uint32_t, uint32_t) {});
  jnl_je_id_t entry{};
  EXPECT_EQ(port->write(&entry, dx, nullptr, crm_jnl_enq, data), QBX_STS_OK);
  crm_close_engine_journal();
}

}  // namespace
