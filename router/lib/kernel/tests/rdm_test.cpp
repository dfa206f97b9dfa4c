// Memory pools: charged sizes, accounting per subsystem, free lists.
#include <cstring>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/kernel/env.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/rdm_checked.h"
#include "router/lib/kernel/tests/kernel_env.h"

namespace {

TEST(MemoryPools, ChargedSizes) {
  router_test::StartKernel();
  struct Case {
    size_t request;
    uint32_t charged;
  } cases[] = {{0, 8}, {1, 16}, {8, 16}, {4088, 4096}, {4089, 4104}, {73792, 73800}, {100000, 100008}};
  for (const Case& c : cases) {
    void* p = rdm_malloc(env_sbs_tio, c.request);
    EXPECT_EQ(rdm_charged_size(p), c.charged) << c.request;
    rdm_free(env_sbs_tio, p);
  }
}

// A request whose charged size does not fit in 32 bits is refused: worked
// out in 32 bits it would wrap and give a piece of a few bytes.
TEST(MemoryPools, ARequestLargerThanAPieceMayHoldIsRefused) {
  router_test::StartKernel();
  env_node_counters_t before = env_node_counters;
  for (size_t request : {RDM_MAX_PIECE_SIZE + 1, size_t{0xFFFFFFFFu}, size_t{1} << 32, (size_t{1} << 32) + 100}) {
    EXPECT_EQ(rdm_malloc(env_sbs_tio, request), nullptr) << request;
    EXPECT_EQ(rdm_calloc(env_sbs_tio, request), nullptr) << request;
  }
  EXPECT_EQ(env_node_counters.rdm_malloc_tio, before.rdm_malloc_tio);
}

TEST(MemoryPools, AccountingPerSubsystem) {
  router_test::StartKernel();
  env_node_counters_t before = env_node_counters;
  void* a = rdm_malloc(env_sbs_cdu, 100);   // 112
  void* b = rdm_calloc(env_sbs_cdu, 5000);  // 5008, a block of its own
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(static_cast<unsigned char*>(b)[i], 0);
  rdm_free(env_sbs_cdu, a);
  rdm_free(env_sbs_qrm, b);  // charged to the subsystem that frees
  const env_node_counters_t& n = env_node_counters;
  EXPECT_EQ(n.rdm_malloc_cdu - before.rdm_malloc_cdu, 2u);
  EXPECT_EQ(n.rdm_malloc_cdu_bytes - before.rdm_malloc_cdu_bytes, 112u + 5008u);
  EXPECT_EQ(n.rdm_free_cdu - before.rdm_free_cdu, 1u);
  EXPECT_EQ(n.rdm_free_cdu_bytes - before.rdm_free_cdu_bytes, 112u);
  EXPECT_EQ(n.rdm_free_qrm - before.rdm_free_qrm, 1u);
  EXPECT_EQ(n.rdm_free_qrm_bytes - before.rdm_free_qrm_bytes, 5008u);
  EXPECT_EQ(n.rdm_malloc_all - before.rdm_malloc_all, 2u);
  EXPECT_EQ(n.rdm_free_all_bytes - before.rdm_free_all_bytes, 112u + 5008u);
}

// True when the bytes [p, p + n) and [q, q + m) share any byte.
bool Overlap(const void* p, size_t n, const void* q, size_t m) {
  const char* a = static_cast<const char*>(p);
  const char* b = static_cast<const char*>(q);
  return a < b + m && b < a + n;
}

// Every piece lies 8 bytes after its header; a small-block buffer holds 4100
// bytes from the piece carved at its top.
constexpr size_t kHeader = 8;

TEST(MemoryPools, SmallBufferIsReusedWhenEmpty) {
  router_test::StartKernel();
  rdm_free_freelists();
  char* first = static_cast<char*>(rdm_malloc(env_sbs_fct, 4088));  // charged 4096: the whole carving area
  char* buffer = first - kHeader;
  rdm_free(env_sbs_fct, first);                                        // current buffer, kept
  uint32_t os_before = env_node_counters.rdm_malloc_os;
  char* second = static_cast<char*>(rdm_malloc(env_sbs_fct, 2000));  // does not fit the rest: top of the same buffer again
  EXPECT_EQ(env_node_counters.rdm_malloc_os, os_before);
  EXPECT_EQ(second, buffer + 4096 - 2008 + kHeader);
  char* third = static_cast<char*>(rdm_malloc(env_sbs_fct, 3000));  // the buffer is in use: a new one from the heap
  EXPECT_EQ(env_node_counters.rdm_malloc_os, os_before + 1);
  EXPECT_FALSE(Overlap(third - kHeader, 3008, buffer, 4100));
  rdm_free(env_sbs_fct, second);
  rdm_free(env_sbs_fct, third);
}

TEST(MemoryPools, PieceFreedUnderAnotherSubsystemKeepsOwnersBuffer) {
  router_test::StartKernel();
  char* a = static_cast<char*>(rdm_malloc(env_sbs_quo, 64));  // charged 72
  rdm_free(env_sbs_jam, a);  // the buffer's last piece, but it is still quo's current one
  char* b = static_cast<char*>(rdm_malloc(env_sbs_quo, 64));
  char* c = static_cast<char*>(rdm_malloc(env_sbs_quo, 64));
  EXPECT_EQ(b, a - 72);  // carved on from the same buffer
  EXPECT_EQ(c, a - 144);
  std::memset(b, 1, 64);
  std::memset(c, 2, 64);
  // Other subsystems now take new small-block buffers from the free lists;
  // none of them may be quo's buffer.
  std::vector<std::pair<int, char*>> others;
  for (int sbs : {env_sbs_brm, env_sbs_cif, env_sbs_ios}) {
    others.emplace_back(sbs, static_cast<char*>(rdm_malloc(sbs, 16)));
    others.emplace_back(sbs, static_cast<char*>(rdm_malloc(sbs, 4088)));
  }
  for (auto& [sbs, p] : others) {
    size_t n = rdm_charged_size(p) - kHeader;
    EXPECT_FALSE(Overlap(p, n, c, 144 + 64)) << sbs;
    std::memset(p, 0xEE, n);
  }
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[63], 1);
  EXPECT_EQ(c[0], 2);
  EXPECT_EQ(c[63], 2);
  for (auto& [sbs, p] : others) rdm_free(sbs, p);
  rdm_free(env_sbs_quo, b);
  rdm_free(env_sbs_quo, c);
}

TEST(MemoryPools, FreeListsEmptiedAfter1001Returns) {
  router_test::StartKernel();
  rdm_free_freelists();
  uint32_t purges = env_node_counters.rdm_free_freelists;
  std::vector<void*> blocks;
  for (int i = 0; i < 1002; ++i) blocks.push_back(rdm_malloc(env_sbs_ncf, 5000));
  for (int i = 0; i < 1001; ++i) rdm_free(env_sbs_ncf, blocks[i]);
  EXPECT_EQ(env_node_counters.rdm_free_freelists, purges);
  rdm_free(env_sbs_ncf, blocks[1001]);
  EXPECT_EQ(env_node_counters.rdm_free_freelists, purges + 1);
  EXPECT_EQ(rdm_free_freelists(), 0u);
}

TEST(MemoryPools, LargePiecesGoStraightToTheHeap) {
  router_test::StartKernel();
  env_node_counters_t before = env_node_counters;
  void* p = rdm_malloc(env_sbs_ncf, 80000);
  rdm_free(env_sbs_ncf, p);
  EXPECT_EQ(env_node_counters.rdm_malloc_os_bytes - before.rdm_malloc_os_bytes, 80008u);
  EXPECT_EQ(env_node_counters.rdm_free_os_bytes - before.rdm_free_os_bytes, 80008u);
}

// Under the address checker a deleted record, or a piece freed as one that
// nothing may read again, is reported when it is read or written, and its
// bytes are usable again once the pools hand them out anew.
TEST(MemoryPools, AFreedPieceIsReportedWhenUsedAndUsableWhenHandedOutAgain) {
#ifndef RDM_ADDRESSES_CHECKED
  GTEST_SKIP() << "built without the address checker";
#else
  router_test::StartKernel();
  const struct {
    const char* name;
    size_t size;
    bool record;
  } cases[] = {{"small piece", 4088, false},  // the whole carving area of a buffer
               {"piece of a block of its own", 5000, false},
               {"record", 4088 - sizeof(obj_hdr_t), true}};
  for (const auto& c : cases) {
    rdm_free_freelists();
    auto make = [&] {
      return static_cast<char*>(c.record ? rdm_create_record_sized(env_sbs_cif, nullptr, 1, c.size)
                                         : rdm_malloc(env_sbs_cif, c.size));
    };
    auto drop = [&](char* p) { c.record ? rdm_delete_record(env_sbs_cif, p) : rdm_free_checked(env_sbs_cif, p); };
    char* p = make();
    std::memset(p, 0x5A, c.size);
    drop(p);
    volatile char* stale = p;
    EXPECT_DEATH((void)stale[0], "use-after-poison") << c.name;
    EXPECT_DEATH((void)stale[c.size - 1], "use-after-poison") << c.name;
    EXPECT_DEATH(stale[c.size / 2] = 1, "use-after-poison") << c.name;
    // The same bytes again: the emptied buffer carved from its top, or the
    // block back from the free list.
    char* q = make();
    EXPECT_EQ(q, p) << c.name;
    std::memset(q, 0x33, c.size);
    EXPECT_EQ(stale[c.size - 1], 0x33) << c.name;
    drop(q);
  }
#endif
}

}  // namespace
