// Journal files, journal disks and the file search.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "platform/testing/testing.h"
#include "router/lib/kernel/evt.h"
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

void SetEntry(const std::string& key, const std::string& value) {
  reg::HKEY k = nullptr;
  ASSERT_EQ(reg::RegCreateKey(reg::HKEY_LOCAL_MACHINE, (std::string(kQbx) + "\\" + key).c_str(), &k), 0);
  ASSERT_EQ(reg::RegSetValueEx(k, nullptr, 0, reg::REG_SZ, reinterpret_cast<const reg::BYTE*>(value.c_str()),
                               static_cast<reg::DWORD>(value.size() + 1)),
            0);
  reg::RegCloseKey(k);
}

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
    std::snprintf(fb.filename, sizeof fb.filename, "%s", file);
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

int g_completions = 0;
void Completed(void* par) { g_completions += *static_cast<int*>(par); }

struct Expect {
  std::string file;
  std::vector<char> data;
};

int ReadBackInChild(void* arg) {
  auto* e = static_cast<Expect*>(arg);
  int fd = open(e->file.c_str(), O_RDONLY);
  std::vector<char> got(e->data.size());
  if (fd < 0 || pread(fd, got.data(), got.size(), 512 * 3) != static_cast<ssize_t>(got.size())) return 2;
  close(fd);
  return got == e->data ? 0 : 1;
}

TEST_F(Journal, RuntimeWriteIsDurableAndCompletesThroughAnEvent) {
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
  // Reported done: another process reads the blocks.
  Expect e{file, data};
  EXPECT_EQ(router_test::RunInChild(ReadBackInChild, &e), 0);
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
  EXPECT_EQ(knl_jnl_runtime_write(&h, 0, buf.data(), 512, &iosb, &synch, 0), QBX_STS_JOUFILFUL);
  EXPECT_EQ(fs::file_size(file), 41u * 512);  // nothing grew
  EXPECT_EQ(knl_jnl_runtime_close(&h), QBX_STS_OK);
  EXPECT_EQ(knl_jnl_runtime_write(&h, 1, buf.data(), 512, &iosb, &synch, 0), QBX_STS_CHNNOTOPE);
  EXPECT_EQ(knl_jnl_runtime_read(&h, 1, buf.data(), 512, &iosb), QBX_STS_CHNNOTOPE);
  rdm_free(env_sbs_knl, h.filename);
}

std::vector<std::string> Disks(const char* wild, uint32_t flags) {
  std::vector<std::string> out;
  knl_get_disks(nullptr, 0, wild, flags, [](const char* d, void* p) { static_cast<std::vector<std::string>*>(p)->push_back(d); },
                &out);
  return out;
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
  SetEntry("JOURNAL_DISKS", Dir("s1") + ";" + Dir("s2"));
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
