// Record data manager: owners, links, finds and hashed indexes.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/tests/kernel_env.h"

namespace {

constexpr int kOwner = 2821, kChild = 2822, kOther = 2823, kLonely = 2824;

struct Child {
  uint32_t id;
  uint32_t pad;
  void* peer;
};

class Records : public ::testing::Test {
 protected:
  void SetUp() override {
    router_test::StartKernel();
    static bool done = false;
    if (!done) {
      done = true;
      static const char* const owner[] = {"%ULn%ULm", ""};
      static const char* const child[] = {"%ULid%ULpad%O(void)*peer", ""};
      ddc_define_ds("zyq_owner", kOwner, sizeof(Child), child);
      ddc_define_ds("zyq_child", kChild, sizeof(Child), child);
      ddc_define_ds("zyq_other", kOther, sizeof(Child), child);
      ddc_define_ds("zyq_lonely", kLonely, 8, owner);
    }
  }
  Child* NewChild(void* owner, uint32_t id, int dtype = kChild) {
    auto* c = static_cast<Child*>(rdm_create_record(env_sbs_ios, owner, dtype));
    c->id = id;
    c->peer = nullptr;
    return c;
  }
  std::vector<uint32_t> Ids(void* owner, int dtype = kChild) {
    std::vector<uint32_t> ids;
    uint32_t ctx = 0;
    while (auto* c = static_cast<Child*>(rdm_find(owner, dtype, &ctx))) ids.push_back(c->id);
    return ids;
  }
};

TEST_F(Records, ChildrenAreFoundInCreationOrderUnderTheirOwner) {
  void* owner = rdm_create_record(env_sbs_ios, nullptr, kOwner);
  Child* a = NewChild(owner, 1);
  NewChild(owner, 2);
  NewChild(owner, 3);
  EXPECT_EQ(Ids(owner), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(rdm_parent(a), owner);
  // The owner is found from the child through its first queue.
  uint32_t ctx = 0;
  EXPECT_EQ(rdm_find(a, kOwner, &ctx), owner);
  // A type never linked: nothing, and an empty queue for it now exists.
  ctx = 0;
  EXPECT_EQ(rdm_find(owner, kLonely, &ctx), nullptr);
  EXPECT_EQ(ctx, 0u);
  rdm_delete_record(env_sbs_ios, owner);
}

TEST_F(Records, MatchFindsCompareBytesOrPointers) {
  void* owner = rdm_create_record(env_sbs_ios, nullptr, kOwner);
  int marker = 0;
  for (uint32_t i = 1; i <= 4; ++i) NewChild(owner, i % 2 ? 7 : 8)->peer = i == 4 ? &marker : nullptr;
  uint32_t ctx = 0, want = 8;
  int found = 0;
  while (rdm_find_match(owner, kChild, &ctx, offsetof(Child, id), 4, &want)) ++found;
  EXPECT_EQ(found, 2);
  ctx = 0;
  auto* c = static_cast<Child*>(
      rdm_find_match_pointer(owner, kChild, &ctx, offsetof(Child, peer), reinterpret_cast<uintptr_t>(&marker)));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->peer, &marker);
  uint32_t after = ctx;
  EXPECT_EQ(rdm_find_match_pointer(owner, kChild, &ctx, offsetof(Child, peer), 1), nullptr);
  EXPECT_EQ(ctx, after);  // no match: the context stays
  rdm_delete_record(env_sbs_ios, owner);
}

TEST_F(Records, DeletingARecordDeletesWhatItOwnsAndOnlyUnlinksTheRest) {
  env_node_counters_t before = env_node_counters;
  void* owner = rdm_create_record(env_sbs_ios, nullptr, kOwner);
  Child* c1 = NewChild(owner, 1);
  NewChild(c1, 11, kOther);  // owned by c1
  NewChild(owner, 2);
  void* stranger = rdm_create_record(env_sbs_ios, nullptr, kOther);
  rdm_link(c1, stranger);
  rdm_link(stranger, owner);
  EXPECT_EQ(Ids(stranger, kChild), (std::vector<uint32_t>{1}));
  rdm_delete_record(env_sbs_ios, owner);
  EXPECT_TRUE(Ids(stranger, kChild).empty());
  EXPECT_TRUE(Ids(stranger, kOwner).empty());
  rdm_delete_record(env_sbs_ios, stranger);
  const env_node_counters_t& n = env_node_counters;
  EXPECT_EQ(n.rdm_malloc_ios - before.rdm_malloc_ios, n.rdm_free_ios - before.rdm_free_ios);
  EXPECT_EQ(n.rdm_malloc_ios_bytes - before.rdm_malloc_ios_bytes, n.rdm_free_ios_bytes - before.rdm_free_ios_bytes);
  EXPECT_EQ(n.rdm_malloc_zzz - before.rdm_malloc_zzz, n.rdm_free_zzz - before.rdm_free_zzz);
}

TEST_F(Records, WalkSurvivesDeletionOfTheRecordAtItsCursor) {
  void* owner = rdm_create_record(env_sbs_ios, nullptr, kOwner);
  Child* a = NewChild(owner, 1);
  Child* b = NewChild(owner, 2);
  NewChild(owner, 3);
  uint32_t ctx = 0;
  EXPECT_EQ(rdm_find(owner, kChild, &ctx), a);
  EXPECT_EQ(rdm_find(owner, kChild, &ctx), b);
  rdm_delete_record(env_sbs_ios, b);  // the cursor moves on to 3
  auto* next = static_cast<Child*>(rdm_find(owner, kChild, &ctx));
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->id, 3u);
  EXPECT_EQ(rdm_find(owner, kChild, &ctx), nullptr);
  // The cursor on the last record: deleting it puts the cursor on the
  // sentinel; a later walk starts from the oldest and skips the earlier.
  uint32_t saved = ctx;
  rdm_delete_record(env_sbs_ios, next);
  NewChild(owner, 4);
  ctx = saved;
  next = static_cast<Child*>(rdm_find(owner, kChild, &ctx));
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->id, 4u);
  rdm_delete_record(env_sbs_ios, owner);
}

TEST_F(Records, SequenceNumbersWrapAndWalksGoOn) {
  void* owner = rdm_create_record(env_sbs_ios, nullptr, kOwner);
  uint32_t ctx = 0;
  EXPECT_EQ(rdm_find(owner, kChild, &ctx), nullptr);  // creates the queue
  obj_hdr_t* h = static_cast<obj_hdr_t*>(owner) - 1;
  ASSERT_EQ(h->cached_qheadp->dtype, kChild);
  h->cached_qheadp->cur_seq_nr = 0xFFFFFFFDu;
  for (uint32_t i = 1; i <= 4; ++i) NewChild(owner, i);
  std::vector<uint32_t> seqs;
  obj_qhead_t* q = h->cached_qheadp;
  for (obj_link_t* l = q->ql.flink; l != &q->ql; l = l->flink) seqs.push_back(l->seq_nr);
  EXPECT_EQ(seqs, (std::vector<uint32_t>{0xFFFFFFFDu, 0xFFFFFFFEu, 1, 2}));
  EXPECT_EQ(Ids(owner), (std::vector<uint32_t>{1, 2, 3, 4}));
  rdm_delete_record(env_sbs_ios, owner);
}

TEST_F(Records, LinksAndUnlinks) {
  void* a = rdm_create_record(env_sbs_ios, nullptr, kOwner);
  Child* b = NewChild(nullptr, 5);
  rdm_link(a, b);
  rdm_link(a, b);
  EXPECT_EQ(Ids(a), (std::vector<uint32_t>{5, 5}));
  rdm_unlink(a, b);
  EXPECT_EQ(Ids(a), (std::vector<uint32_t>{5}));
  rdm_unlink(b, a);
  EXPECT_TRUE(Ids(a).empty());
  EXPECT_THROW(rdm_unlink(a, b), router_test::KnlFatal);
  // Records without owner hang under the root record of their type.
  EXPECT_EQ(Ids(nullptr), (std::vector<uint32_t>{5}));
  rdm_delete_record(env_sbs_ios, b);
  rdm_delete_record(env_sbs_ios, a);
  EXPECT_TRUE(Ids(nullptr).empty());
}

struct Entry {
  char name[8];
  int32_t key;
};

TEST_F(Records, IndexReturnsEqualKeysOldestFirst) {
  rdm__index_t* x = rdm_index_create(offsetof(Entry, key), 4);
  // Keys 1 and 256 share a bucket.
  Entry e[5] = {{"a", 1}, {"b", 256}, {"c", 1}, {"d", 1}, {"e", -3}};
  for (Entry& en : e) rdm_index_insert(x, &en);
  int32_t one = 1, other = 256, missing = 2;
  uint32_t ctx = 0;
  std::string seen;
  while (auto* p = static_cast<Entry*>(rdm_index_lookup(x, &one, &ctx))) seen += p->name;
  EXPECT_EQ(seen, "acd");
  ctx = 0;
  EXPECT_EQ(rdm_index_lookup(x, &other, &ctx), &e[1]);
  EXPECT_EQ(rdm_index_lookup(x, &other, &ctx), nullptr);
  ctx = 0;
  EXPECT_EQ(rdm_index_lookup(x, &missing, &ctx), nullptr);
  rdm_index_remove(x, &e[2]);
  ctx = 0;
  seen.clear();
  while (auto* p = static_cast<Entry*>(rdm_index_lookup(x, &one, &ctx))) seen += p->name;
  EXPECT_EQ(seen, "ad");
  // Keys of other lengths compare as bytes.
  rdm__index_t* names = rdm_index_create(offsetof(Entry, name), 8);
  rdm_index_insert(names, &e[0]);
  rdm_index_insert(names, &e[1]);
  Entry probe = {"b", 0};
  ctx = 0;
  EXPECT_EQ(rdm_index_lookup(names, probe.name, &ctx), &e[1]);
  // Indexes live as long as their users; this test's go now.
  for (Entry* en : {&e[0], &e[1], &e[3], &e[4]}) rdm_index_remove(x, en);
  rdm_index_remove(names, &e[0]);
  rdm_index_remove(names, &e[1]);
  rdm_free(env_sbs_rdm, x);
  rdm_free(env_sbs_rdm, names);
}

}  // namespace
