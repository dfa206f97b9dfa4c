// The routing core's model: access codes, key-range ids, key definitions
// and comparison, the key-range tree against a simple reference, the
// routing messages between nodes, a router's check of a declaration and
// the destination of a transaction.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/netcfg/rsc.h"
#include "router/lib/netcfg/rsc_engine.h"

namespace {

TEST(RoutingAccessCode, CodesAddBytesIntoFourAccumulators) {
  struct Case {
    std::string a, b;
    bool same;
  };
  for (const Case& c : std::vector<Case>{{"AB", "BA", false}, {"ABCDE", "EBCDA", true}, {"ABCD", "ABCD", true},
                                         {"secret", "secreT", false}}) {
    EXPECT_EQ(rsc_hash_access_str(c.a.data(), c.a.size()) == rsc_hash_access_str(c.b.data(), c.b.size()), c.same)
        << c.a << " / " << c.b;
  }
  EXPECT_EQ(rsc_hash_access_str("", 0), 0xFFFFFFFFu);
  EXPECT_EQ(rsc_hash_access_str(nullptr, 3), 0xFFFFFFFFu);
  // "A" alone: accumulator 0 holds 0x41.
  EXPECT_EQ(rsc_hash_access_str("A", 1), ~0x41u);
}

TEST(RoutingKeyRangeIds, FiveHundredSlotsAndANewGenerationOnReuse) {
  rsc_reset_krids();
  std::vector<uint32_t> ids;
  for (int i = 0; i < 500; ++i) {
    uint32_t krid = 0;
    ASSERT_EQ(rsc_get_next_krid(rsc_krid_range, &krid), QBX_STS_OK);
    ids.push_back(krid);
  }
  EXPECT_EQ(ids[0], 0x01000000u);
  EXPECT_EQ(ids[499], 0x010001F3u);
  uint32_t more = 0;
  EXPECT_EQ(rsc_get_next_krid(rsc_krid_range, &more), QBX_STS_NOMOREPRT);
  rsc_free_krid(ids[7]);
  uint32_t again = 0;
  ASSERT_EQ(rsc_get_next_krid(rsc_krid_be_call_out, &again), QBX_STS_OK);
  EXPECT_EQ(rsc_krid_slot(again), 7u);
  EXPECT_EQ(again, 0x04010007u);  // kind 4, generation 1
  EXPECT_NE(again, ids[7]);
  rsc_reset_krids();
}

// The table of key-range ids holds, per slot, the slot's number while it
// is free and the id given out while it is in use; an id that is not its
// slot's cannot be released.
TEST(RoutingKeyRangeIds, TheTableHoldsEachSlotsIdAndRefusesAStaleRelease) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  rsc_reset_krids();
  for (uint32_t i : {0u, 7u, 499u}) EXPECT_EQ(rsc_ga_kritab[i], i);
  uint32_t krid = 0;
  ASSERT_EQ(rsc_get_next_krid(rsc_krid_range, &krid), QBX_STS_OK);
  EXPECT_EQ(rsc_ga_kritab[rsc_krid_slot(krid)], krid);
  rsc_free_krid(krid);
  EXPECT_EQ(rsc_ga_kritab[rsc_krid_slot(krid)], 0x10000u);
  EXPECT_DEATH(rsc_free_krid(krid), "QBX_STS_ILLKRIDVAL");
  rsc_reset_krids();
}

// A key segment descriptor is checked before it is used: none, or one
// without its tag, stops the process.
TEST(RoutingKeyDefinition, ADescriptorIsCheckedByItsTag) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const rsc_ksd_t good{};
  rsc_check_ksd_block(&good);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&good.ksd_blid), 4), std::string("ksd", 4));
  EXPECT_DEATH(rsc_check_ksd_block(nullptr), "RSC__INVALBLADR");
  rsc_ksd_t other = good;
  other.ksd_blid = RSC_KSD_TAG + 1;
  EXPECT_DEATH(rsc_check_ksd_block(&other), "RSC__INVALBLID");
  EXPECT_DEATH(rsc_get_key_length({other}), "RSC__INVALBLID");
}

TEST(RoutingKeyDefinition, SegmentTypesAndLengths) {
  struct Case {
    uint32_t type, length;
    bool valid;
    uint32_t dtyp;
  };
  for (const Case& c : std::vector<Case>{{0, 1, true, rsc_dt_sb}, {0, 2, true, rsc_dt_sw}, {0, 4, true, rsc_dt_sl},
                                         {0, 8, true, rsc_dt_sq}, {1, 1, true, rsc_dt_ub}, {1, 2, true, rsc_dt_uw},
                                         {1, 4, true, rsc_dt_ul}, {1, 8, true, rsc_dt_uq}, {2, 3, true, rsc_dt_c},
                                         {0, 3, false, 0}, {1, 16, false, 0}, {5, 4, false, 0}}) {
    uint32_t dtyp = 99;
    EXPECT_EQ(rsc_ksd_type({c.type, c.length, 0}, &dtyp), c.valid) << c.type << "/" << c.length;
    if (c.valid) {
      EXPECT_EQ(dtyp, c.dtyp) << c.type << "/" << c.length;
    }
    EXPECT_EQ(rsc_verify_keydef({{2, 10, 0}, {c.type, c.length, 10}}), c.valid);
  }
  std::vector<rsc_ksd_t> ksd = {{RSC_KSD_TAG, rsc_dt_ul, 4, 8}, {RSC_KSD_TAG, rsc_dt_c, 3, 0}};
  EXPECT_EQ(rsc_get_key_length(ksd), 7u);
  EXPECT_EQ(rsc_get_min_msglen(ksd), 12u);
}

TEST(RoutingKeyCompare, IntegersBySignAndStringsByEveryByte) {
  auto u32 = [](uint32_t v) {
    std::vector<uint8_t> b(4);
    memcpy(b.data(), &v, 4);
    return b;
  };
  const std::vector<rsc_ksd_t> ul = {{RSC_KSD_TAG, rsc_dt_ul, 4, 0}};
  const std::vector<rsc_ksd_t> sl = {{RSC_KSD_TAG, rsc_dt_sl, 4, 0}};
  EXPECT_EQ(rsc_compare_key_func(ul, u32(0xFFFFFFFF).data(), u32(1).data(), true), 1);
  EXPECT_EQ(rsc_compare_key_func(sl, u32(0xFFFFFFFF).data(), u32(1).data(), true), -1);
  const std::vector<rsc_ksd_t> str = {{RSC_KSD_TAG, rsc_dt_c, 3, 0}};
  const uint8_t a[] = {'a', 0, 'b'}, b[] = {'a', 0, 'c'};
  EXPECT_EQ(rsc_compare_key_func(str, a, b, true), -1);
  EXPECT_EQ(rsc_compare_key_func(str, a, a, true), 0);
  // A key in a message: segment 2 (a byte at offset 0) decides after
  // segment 1 (a word at offset 2) is equal.
  const std::vector<rsc_ksd_t> two = {{RSC_KSD_TAG, rsc_dt_uw, 2, 2}, {RSC_KSD_TAG, rsc_dt_sb, 1, 0}};
  uint8_t msg[4] = {0xFF, 0, 0, 0};  // byte -1, word at 2
  uint16_t w = 300;
  memcpy(msg + 2, &w, 2);
  uint8_t key[3];
  memcpy(key, &w, 2);
  key[2] = 0;
  EXPECT_EQ(rsc_compare_key_func(two, msg, key, false), -1);
}

// A segment type that has no comparison is an internal inconsistency: the
// process stops, naming the type, the length and the offset.
TEST(RoutingKeyCompareDeathTest, ASegmentTypeWithoutComparisonStopsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<rsc_ksd_t> odd = {{RSC_KSD_TAG, 9, 4, 8}};
  const uint8_t key[12] = {};
  EXPECT_DEATH(rsc_compare_key_func(odd, key, key, false), "Invalid DDC type 9 len 4 offset 8");
}

// --- The key-range tree against a map of ranges --------------------------

std::vector<uint8_t> Key(uint32_t v) {
  std::vector<uint8_t> b(4);
  memcpy(b.data(), &v, 4);
  return b;
}

int Height(const rsc_node_header_t* n, bool* ok) {
  if (!n) return 0;
  const int l = Height(n->left_link, ok), r = Height(n->right_link, ok);
  if (r - l != n->balance || n->balance < -1 || n->balance > 1) *ok = false;
  return 1 + std::max(l, r);
}

struct TreeFixture {
  rsc_tree_t tree;
  std::map<uint32_t, std::pair<uint32_t, std::unique_ptr<rsc_krb_t>>> ranges;  // low -> (high, block)
  TreeFixture() { tree.ksd = {{RSC_KSD_TAG, rsc_dt_ul, 4, 0}}; }
  bool Overlaps(uint32_t lo, uint32_t hi) const {
    for (auto& [l, r] : ranges)
      if (!(hi < l || lo > r.first)) return true;
    return false;
  }
  void Insert(uint32_t lo, uint32_t hi) {
    auto k = std::make_unique<rsc_krb_t>();
    k->krb_low_bound = Key(lo);
    k->krb_high_bound = Key(hi);
    rsc_lib_insert_tree(&tree, k.get());
    ranges[lo] = {hi, std::move(k)};
  }
  // Removes a range the way the router does: every other range goes back.
  void Remove(uint32_t lo) {
    rsc_krb_t* gone = ranges[lo].second.get();
    for (rsc_krb_t* k : rsc_tree_detach(&tree))
      if (k != gone) rsc_lib_insert_tree(&tree, k);
    ranges.erase(lo);
  }
  const rsc_krb_t* Reference(uint32_t key) const {
    for (auto& [l, r] : ranges)
      if (key >= l && key <= r.first) return r.second.get();
    return nullptr;
  }
};

TEST(RoutingKeyRangeTree, RandomInsertionsDeletionsAndLookupsMatchAReference) {
  std::mt19937 rng(20261217);
  TreeFixture t;
  for (int step = 0; step < 3000; ++step) {
    const int op = static_cast<int>(rng() % 10);
    if (op < 5) {
      const uint32_t lo = rng() % 100000, hi = lo + rng() % 300;
      if (!t.Overlaps(lo, hi)) t.Insert(lo, hi);
    } else if (op < 7 && !t.ranges.empty()) {
      auto it = t.ranges.begin();
      std::advance(it, rng() % t.ranges.size());
      t.Remove(it->first);
    } else {
      const uint32_t key = rng() % 100400;
      rsc_krb_t* below = nullptr;
      const std::vector<uint8_t> k = Key(key);
      ASSERT_EQ(rsc_search_krb(&t.tree, k.data(), &below), t.Reference(key)) << "key " << key << " step " << step;
      ASSERT_EQ(rsc_search_krb_offset(&t.tree, k.data()), t.Reference(key));
    }
    bool balanced = true;
    const int h = Height(t.tree.root ? &t.tree.root->krb_tree_hdr : nullptr, &balanced);
    ASSERT_TRUE(balanced) << "step " << step;
    // An AVL tree of n nodes is at most 1.45 log2(n + 2) high.
    ASSERT_LE(h, 1.45 * std::log2(t.ranges.size() + 2.0) + 1) << t.ranges.size();
    std::vector<rsc_krb_t*> inorder;
    rsc_lib_traverse_tree(
        &t.tree,
        [](rsc_node_header_t* n, void* p) {
          static_cast<std::vector<rsc_krb_t*>*>(p)->push_back(rsc_node_krb(n));
          return 1;
        },
        &inorder);
    ASSERT_EQ(inorder.size(), t.ranges.size());
    size_t i = 0;
    for (auto& [l, r] : t.ranges) ASSERT_EQ(inorder[i++], r.second.get());
  }
}

// The walk of the ranges goes in key order and stops at the first action
// that returns 0, with 0; a failure status from an action stops the
// process with its text. A facility's walk is the walk of its tree.
TEST(RoutingKeyRangeTree, TheWalkGoesInKeyOrderAndStopsWhereItsActionSays) {
  TreeFixture t;
  for (uint32_t lo : {50u, 10u, 90u, 30u, 70u}) t.Insert(lo, lo + 5);
  struct Walk {
    std::vector<uint32_t> lows;
    size_t stop_after;
  };
  auto visit = [](rsc_node_header_t* n, void* p) {
    auto* w = static_cast<Walk*>(p);
    uint32_t lo;
    std::memcpy(&lo, rsc_node_krb(n)->krb_low_bound.data(), 4);
    w->lows.push_back(lo);
    return w->lows.size() == w->stop_after ? 0 : 1;
  };
  const struct {
    size_t stop_after;
    int result;
    std::vector<uint32_t> lows;
  } cases[] = {
      {0, 1, {10, 30, 50, 70, 90}},
      {1, 0, {10}},
      {3, 0, {10, 30, 50}},
      {5, 0, {10, 30, 50, 70, 90}},
  };
  for (const auto& c : cases) {
    Walk w{{}, c.stop_after};
    EXPECT_EQ(rsc_lib_traverse_tree(&t.tree, visit, &w), c.result) << c.stop_after;
    EXPECT_EQ(w.lows, c.lows) << c.stop_after;
  }
  // The facility's walk is asked by the facility: one without routing data
  // walks nothing and says so.
  ncf_fdb_t fdb{};
  Walk none{{}, 0};
  EXPECT_EQ(rsc_traverse_tree(&fdb, visit, &none), QBX_STS_UNKNOFAC);
  EXPECT_TRUE(none.lows.empty());
  rsc_fad_t* d = rsc_facility_up(&fdb);
  d->tree.root = t.tree.root;
  d->tree.ksd = t.tree.ksd;
  Walk all{{}, 0};
  EXPECT_EQ(rsc_traverse_tree(&fdb, visit, &all), QBX_STS_OK);
  EXPECT_EQ(all.lows, (std::vector<uint32_t>{10, 30, 50, 70, 90}));
  Walk some{{}, 2};
  EXPECT_EQ(rsc_traverse_tree(&fdb, visit, &some), QBX_STS_OK);
  EXPECT_EQ(some.lows.size(), 2u);
  d->tree.root = nullptr;
  rsc_delete_facility(&fdb);
  // The death is told with the status's own text: the kernel's messages are
  // registered here, as every process's start-up does, and in the child that
  // runs this case again, however many cases ran before.
  err_first_call();
  qbx_first_call();
  ASSERT_STREQ(err_qbx_message_text(QBX_STS_INVMSGFMT), "invalid message format");
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(rsc_lib_traverse_tree(
                   &t.tree, [](rsc_node_header_t*, void*) { return static_cast<int>(QBX_STS_INVMSGFMT); }, nullptr),
               "invalid message format");
}

TEST(RoutingKeyRangeTree, RisingInsertionsStayLogarithmic) {
  TreeFixture t;
  for (uint32_t i = 0; i < 1023; ++i) t.Insert(10 * i, 10 * i + 5);
  bool balanced = true;
  EXPECT_EQ(Height(&t.tree.root->krb_tree_hdr, &balanced), 10);
  EXPECT_TRUE(balanced);
  // Keys on the bounds route to the range; between ranges to none.
  EXPECT_EQ(rsc_search_krb(&t.tree, Key(50).data(), nullptr), t.ranges[50].second.get());
  EXPECT_EQ(rsc_search_krb(&t.tree, Key(55).data(), nullptr), t.ranges[50].second.get());
  rsc_krb_t* below = nullptr;
  EXPECT_EQ(rsc_search_krb(&t.tree, Key(57).data(), &below), nullptr);
  EXPECT_EQ(below, t.ranges[50].second.get());
}

// --- Messages between nodes ------------------------------------------------

rsc_dclsrv_t SampleDeclaration() {
  rsc_dclsrv_t m;
  m.cluid.size = 7;
  m.access = 0x12345678;
  m.pst = rsc_ps_lcl_rec_cpl;
  m.rvy_be.size = 3;
  m.rvy_be.cpl_flg = 1;
  m.rvy_be.ids[0] = 'X';
  m.krid = 0x01000002;
  m.seq_nr = -3;
  m.dclflg = RSC_DCL_SERVER | RSC_DCL_SHADOW;
  m.krd.ksd = {{RSC_KSD_TAG, rsc_dt_uw, 2, 4}, {RSC_KSD_TAG, rsc_dt_c, 3, 0}, {RSC_KSD_TAG, rsc_dt_sl, 4, 8}};
  m.krd.low = {0x34, 0x12, 'a', 0, 'c', 1, 2, 3, 4};
  m.krd.high = {0xFF, 0xFF, 'z', 'z', 'z', 0xFF, 0xFF, 0xFF, 0x7F};
  return m;
}

TEST(RoutingMessages, DeclarationTravelsInNetworkOrderAndComesBack) {
  const rsc_dclsrv_t m = SampleDeclaration();
  const std::vector<uint8_t> w = rsc_put_dclsrv(m);
  ASSERT_EQ(w.size(), 200u + 3 * 16 + 2 * 9);
  EXPECT_EQ(w[3], 2);  // type, big-endian
  EXPECT_EQ(w[196 + 3], 3 * 16 + 2 * 9);
  // The word segment's low value 0x1234 travels as 12 34; bytes unchanged.
  const uint8_t* low = &w[200 + 48];
  EXPECT_EQ(low[0], 0x12);
  EXPECT_EQ(low[1], 0x34);
  EXPECT_EQ(low[2], 'a');
  EXPECT_EQ(low[5], 4);  // 0x04030201 big-endian
  rsc_dclsrv_t back;
  ASSERT_EQ(rsc_get_dclsrv(w.data(), static_cast<uint32_t>(w.size()), &back), QBX_STS_OK);
  EXPECT_EQ(back.krd, m.krd);
  EXPECT_EQ(back.seq_nr, -3);
  EXPECT_EQ(back.access, m.access);
  EXPECT_EQ(memcmp(&back.rvy_be, &m.rvy_be, sizeof m.rvy_be), 0);
}

// A declaration names only verified key definitions: a segment type
// without a byte order stops the sender rather than going out unconverted.
TEST(RoutingMessages, DeclarationWithAnUnknownSegmentTypeStops) {
  rsc_dclsrv_t m = SampleDeclaration();
  m.krd.ksd[1].ksd_dtyp = 77;
  EXPECT_DEATH(rsc_put_dclsrv(m), "rsc__cnvrt_dclsrv\\(\\): unsupported field type");
}

TEST(RoutingMessages, ReadersRefuseWhatDoesNotAddUp) {
  struct Case {
    const char* what;
    std::vector<uint8_t> msg;
  };
  const std::vector<uint8_t> good = rsc_put_dclsrv(SampleDeclaration());
  auto with = [](std::vector<uint8_t> m, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) m[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    return m;
  };
  std::vector<uint8_t> bad_tag = good;
  bad_tag[200] = 'x';
  std::vector<Case> dclsrv = {
      {"short", std::vector<uint8_t>(good.begin(), good.begin() + 199)},
      {"one byte cut", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"segments past the info", with(good, 192, 6)},
      {"huge segment count", with(good, 192, 0xFFFFFFF0u)},
      {"info length off", with(good, 196, 65)},
      {"total length off", with(good, 88, 1)},
      {"state out of range", with(good, 96, 16)},
      {"segment length not its type's", with(good, 200 + 8, 3)},
      {"unknown type", with(good, 200 + 4, 9)},
      {"tag", bad_tag}};
  for (const Case& c : dclsrv) {
    rsc_dclsrv_t out;
    EXPECT_EQ(rsc_get_dclsrv(c.msg.data(), static_cast<uint32_t>(c.msg.size()), &out), QBX_STS_PROTOCOL) << c.what;
  }

  rsc_updmsk_t u;
  u.node = 2;
  u.nr_evtnams = 2;
  u.evtnamtab = {0, 3, 'a', 'b', 'c'};
  const std::vector<uint8_t> um = rsc_put_updmsk(u);
  rsc_updmsk_t ub;
  ASSERT_EQ(rsc_get_updmsk(um.data(), static_cast<uint32_t>(um.size()), &ub), QBX_STS_OK);
  EXPECT_EQ(ub.evtnamtab, u.evtnamtab);
  for (const Case& c : std::vector<Case>{{"name count", with(um, 524, 3)},
                                         {"table length", with(um, 528, 4)},
                                         {"kind", with(um, 8, 3)},
                                         {"name past the end", std::vector<uint8_t>(um.begin(), um.end() - 1)}}) {
    std::vector<uint8_t> m = c.msg;
    if (std::string(c.what) == "name past the end") m = with(m, 528, 4);
    EXPECT_EQ(rsc_get_updmsk(m.data(), static_cast<uint32_t>(m.size()), &ub), QBX_STS_PROTOCOL) << c.what;
  }

  rsc_keyinf_t k;
  k.access = 5;
  k.ksd = {{RSC_KSD_TAG, rsc_dt_ul, 4, 0}};
  const std::vector<uint8_t> km = rsc_put_keyinf(k);
  ASSERT_EQ(km.size(), 36u);
  rsc_keyinf_t kb;
  ASSERT_EQ(rsc_get_keyinf(km.data(), 36, &kb), QBX_STS_OK);
  EXPECT_EQ(kb.ksd, k.ksd);
  EXPECT_EQ(rsc_get_keyinf(with(km, 12, 2).data(), 36, &kb), QBX_STS_PROTOCOL);
  EXPECT_EQ(rsc_get_keyinf(km.data(), 35, &kb), QBX_STS_PROTOCOL);
  // No segments: a key definition that resets the frontend's.
  const std::vector<uint8_t> empty = rsc_put_keyinf(rsc_keyinf_t{});
  EXPECT_EQ(rsc_get_keyinf(empty.data(), 20, &kb), QBX_STS_OK);
  EXPECT_TRUE(kb.ksd.empty());

  rsc_dclsts_t s;
  s.krid = 9;
  s.status = QBX_STS_KEYRANOVE;
  s.pst = rsc_ps_standby;
  const std::vector<uint8_t> sm = rsc_put_dclsts(s);
  rsc_dclsts_t sb;
  ASSERT_EQ(rsc_get_dclsts(sm.data(), 104, &sb), QBX_STS_OK);
  EXPECT_EQ(sb.status, QBX_STS_KEYRANOVE);
  EXPECT_EQ(rsc_get_dclsts(sm.data(), 103, &sb), QBX_STS_PROTOCOL);
  EXPECT_EQ(rsc_get_dclsts(with(sm, 0, 2).data(), 104, &sb), QBX_STS_PROTOCOL);
  uint32_t krid = 0;
  const std::vector<uint8_t> dm = rsc_put_delscl(0x01000003);
  EXPECT_EQ(rsc_get_delscl(dm.data(), 12, &krid), QBX_STS_OK);
  EXPECT_EQ(krid, 0x01000003u);
  EXPECT_EQ(rsc_get_delscl(dm.data(), 13, &krid), QBX_STS_PROTOCOL);
}

// --- A router's check of a declaration and its routing ------------------

struct RouterFixture {
  rsc_fad_t fad;
  ncf_fdb_t fdb;
  ncf_ndb_t be1, be2;
  RouterFixture() {
    fad.fad_facid = &fdb;
    fad.tree.ksd = {{RSC_KSD_TAG, rsc_dt_ul, 4, 4}};
    fad.fad_minmsglen = 8;
    fad.fad_tr_access = 77;
  }
  rsc_krb_t* Range(uint32_t lo, uint32_t hi, uint16_t sts = 2) {
    auto k = std::make_unique<rsc_krb_t>();
    k->krb_low_bound = Key(lo);
    k->krb_high_bound = Key(hi);
    k->krb_sts = sts;
    auto b = std::make_unique<rsc_bpsb_t>();
    b->bpsb_ndbptr = &be1;
    b->bpsb_krid = lo;
    b->bpsb_krbptr = k.get();
    k->krb_pri_act_bpsbptr = b.get();
    k->bpsbs.push_back(std::move(b));
    rsc_lib_insert_tree(&fad.tree, k.get());
    fad.krbs.push_back(std::move(k));
    return fad.krbs.back().get();
  }
  rsc_dclsrv_t Declare(uint32_t lo, uint32_t hi) const {
    rsc_dclsrv_t m;
    m.access = 77;
    m.krd.ksd = fad.tree.ksd;
    m.krd.low = Key(lo);
    m.krd.high = Key(hi);
    return m;
  }
};

TEST(RoutingDeclarationCheck, RangesMustNotOverlapAndDefinitionsMustAgree) {
  RouterFixture r;
  r.Range(100, 200);
  r.Range(300, 350);
  struct Case {
    const char* what;
    uint32_t lo, hi;
    qbx_status_t expected;
  };
  for (const Case& c : std::vector<Case>{{"overlaps the upper end", 150, 300, QBX_STS_KEYRANOVE},
                                         {"above every range", 400, 500, QBX_STS_OK},
                                         {"between two ranges", 210, 290, QBX_STS_OK},
                                         {"spans a range", 50, 250, QBX_STS_KEYRANOVE},
                                         {"same low bound, other high", 100, 250, QBX_STS_KEYRANOVE},
                                         {"inside a range", 120, 130, QBX_STS_KEYRANOVE},
                                         {"the same range", 100, 200, QBX_STS_OK}}) {
    rsc_krb_t* found = nullptr;
    EXPECT_EQ(rsc_check_declare(&r.fad, r.Declare(c.lo, c.hi), &r.be2, &found), c.expected) << c.what;
  }
  rsc_dclsrv_t other = r.Declare(400, 500);
  other.access = 78;
  rsc_krb_t* found = nullptr;
  EXPECT_EQ(rsc_check_declare(&r.fad, other, &r.be2, &found), QBX_STS_NOACCESS);
  other = r.Declare(400, 500);
  other.krd.ksd[0].ksd_dtyp = rsc_dt_sl;
  EXPECT_EQ(rsc_check_declare(&r.fad, other, &r.be2, &found), QBX_STS_DATTYPDIF);
  other.krd.ksd.push_back({RSC_KSD_TAG, rsc_dt_ub, 1, 0});
  EXPECT_EQ(rsc_check_declare(&r.fad, other, &r.be2, &found), QBX_STS_NRSEGSDIF);
  // The same range with other standby or shadow flags.
  other = r.Declare(100, 200);
  other.dclflg = RSC_DCL_SHADOW;
  EXPECT_EQ(rsc_check_declare(&r.fad, other, &r.be2, &found), QBX_STS_ALLSRVSHA);
  other.dclflg = RSC_DCL_NO_STANDBY;
  EXPECT_EQ(rsc_check_declare(&r.fad, other, &r.be2, &found), QBX_STS_ALLSRVSTA);
}

TEST(RoutingDestination, KeyInTheMessageSelectsTheRangeAndItsStatus) {
  RouterFixture r;
  r.Range(100, 200);
  rsc_krb_t* catching = r.Range(300, 350, 3);
  auto sec = std::make_unique<rsc_bpsb_t>();
  sec->bpsb_ndbptr = &r.be2;
  sec->bpsb_krid = 0x99;
  catching->krb_sec_act_bpsbptr = sec.get();
  catching->bpsbs.push_back(std::move(sec));
  auto msg = [](uint32_t key) {
    std::vector<uint8_t> m(8, 0);
    memcpy(m.data() + 4, &key, 4);
    return m;
  };
  ncf_ndb_t *pri = nullptr, *shd = nullptr;
  uint32_t pk = 0, sk = 0;
  std::vector<uint8_t> m = msg(200);
  EXPECT_EQ(rsc_gettxdst_in(&r.fad, m.data(), 8, &pri, &pk, &shd, &sk), QBX_STS_OK);
  EXPECT_EQ(pri, &r.be1);
  EXPECT_EQ(pk, 100u);
  EXPECT_EQ(shd, nullptr);
  EXPECT_EQ(rsc_gettxdst_in(&r.fad, m.data(), 7, &pri, &pk, &shd, &sk), QBX_STS_INVTXBUFLEN);
  m = msg(250);
  EXPECT_EQ(rsc_gettxdst_in(&r.fad, m.data(), 8, &pri, &pk, &shd, &sk), QBX_STS_NODSTFND);
  m = msg(300);
  EXPECT_EQ(rsc_gettxdst_in(&r.fad, m.data(), 8, &pri, &pk, &shd, &sk), QBX_STS_KRCATCHUP);
  EXPECT_EQ(pri, &r.be1);
  EXPECT_EQ(shd, &r.be2);
  EXPECT_EQ(sk, 0x99u);
  // Every look-up is counted; those that found a primary (whatever the
  // range's status) are successes; the key definition's layout was never
  // learnt, so every look-up past the length check says so.
  EXPECT_EQ(r.fdb.fdb_cn_rsc_gettxdst_calls, 4u);
  EXPECT_EQ(r.fdb.fdb_cn_rsc_gettxdst_success, 2u);
  EXPECT_EQ(r.fdb.fdb_cn_rsc_gettxdst_unknown_arch, 3u);
  EXPECT_EQ(r.fdb.fdb_cn_rsc_gettxdst_key_failure, 0u);
}

}  // namespace
