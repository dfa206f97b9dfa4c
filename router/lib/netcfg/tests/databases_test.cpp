// The node and facility databases of the engine in one process: names with
// transport prefixes and templates, entries and memberships, link-watch
// times, link reasons, and the order of the loss events of a link.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/testing.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/kernel/rdm_checked.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/ncf_fac.h"
#include "router/lib/netcfg/ncf_link_records.h"
#include "router/lib/netcfg/ncf_msgs.h"
#include "router/lib/netcfg/netcfg.h"
#include "router/lib/netcfg/tests/engine_process.h"

namespace {

// The own node of every facility made here.
using netcfg_testing::Own;

class Databases : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { netcfg_testing::StartEngineProcess(); }
  void TearDown() override { ncf_reset_databases(); }
  // The engine's link handlers, as its start-up registers them, once per
  // process.
  static void LinkHandlers() {
    static bool linked = false;
    if (!linked) ncf_netinit();
    linked = true;
  }
  // The names of the nodes whose link loss was heard, from the first call
  // on (a listener reads the node's entry, as the engine's own do).
  static std::vector<std::string>& LinkLosses() {
    static std::vector<std::string> lost;
    static bool listening = false;
    if (!listening) {
      evt_listen(env_sbs_ncf, ncf_ev_link_loss, [](int32_t, int32_t, void* msgptr, int32_t) -> qbx_status_t {
        lost.emplace_back(static_cast<ncf_cbd_t*>(msgptr)->p_ndb->ndb_name);
        return QBX_STS_OK;
      });
      listening = true;
    }
    return lost;
  }
  // The names of the facilities that became initial, from the first call on.
  static std::vector<std::string>& FacilitiesMadeInitial() {
    static std::vector<std::string> inited;
    static bool listening = false;
    if (!listening) {
      evt_listen(env_sbs_ncf, ncf_ev_fac_init, [](int32_t, int32_t, void* msgptr, int32_t) -> qbx_status_t {
        inited.emplace_back(static_cast<ncf_cbd_t*>(msgptr)->p_fdb->fdb_f_name);
        return QBX_STS_OK;
      });
      listening = true;
    }
    return inited;
  }
};

TEST_F(Databases, TransportPrefixesAndNames) {
  unsetenv("QBX_TUNNEL_PREFIX");
  unsetenv("QBX_TCP_PREFIX");
  unsetenv("QBX_VNP_PREFIX");
  char out[64];
  EXPECT_EQ(ncf_UnAliasName("tcp.10.1.2.3", out, sizeof out), ncf_tcppref);
  EXPECT_STREQ(out, "10.1.2.3");
  EXPECT_EQ(ncf_UnAliasName("10.1.2.3", out, sizeof out), ncf_realname);
  EXPECT_STREQ(out, "10.1.2.3");
  // Neither the rest nor the whole name resolves: nothing, and the buffer
  // stays empty.
  std::strcpy(out, "junk");
  EXPECT_EQ(ncf_UnAliasName("tcp.no-such-node.invalid", out, sizeof out), ncf_type_unknown);
  EXPECT_STREQ(out, "");
  // A buffer of one byte gets only the terminating zero.
  char one[1] = {'x'};
  EXPECT_EQ(ncf_UnAliasName("10.1.2.3", one, 1), ncf_realname);
  EXPECT_EQ(one[0], '\0');
  // An empty prefix matches every name: tried as a tunnel name first.
  setenv("QBX_TUNNEL_PREFIX", "", 1);
  EXPECT_EQ(ncf_UnAliasName("10.1.2.3", out, sizeof out), ncf_tunnelname);
  unsetenv("QBX_TUNNEL_PREFIX");
  // The rest after the prefix does not resolve but the whole name does: the
  // whole name, as a name of its own.
  setenv("QBX_TCP_PREFIX", "10.1.2", 1);
  std::strcpy(out, "junk");
  EXPECT_EQ(ncf_UnAliasName("10.1.2.3", out, sizeof out), ncf_realname);
  EXPECT_STREQ(out, "10.1.2.3");
  unsetenv("QBX_TCP_PREFIX");
  // An id holding only an IP address is no id for the other transport.
  knl_net_full_id_t id;
  EXPECT_EQ(ncf_AliasedNameToId("vnp.10.1.2.3", &id), -1);
  EXPECT_EQ(ncf_AliasedNameToId("tcp.10.1.2.3", &id), QBX_STS_OK);

  EXPECT_TRUE(ncf_IsTemplateName("NODE*"));
  EXPECT_TRUE(ncf_IsTemplateName("N%DE"));
  EXPECT_TRUE(ncf_IsTemplateName("FE?"));
  EXPECT_FALSE(ncf_IsTemplateName("NODE"));
  EXPECT_EQ(ncf_MatchNames("fe*", "tr1 FE7 be1"), 1);
  EXPECT_EQ(ncf_MatchNames("fe*", "tr1 be1"), 0);
  EXPECT_EQ(ncf_MatchNames("fe*", ""), 0);
}

// A name that two prefixes begin is of the TCP prefix's before the VNP
// prefix's; a TCP name is taken only for a node that has an IP address.
TEST_F(Databases, PrefixesAreTriedInTheirOrderAndAskForTheirTransport) {
  unsetenv("QBX_TUNNEL_PREFIX");
  unsetenv("QBX_TCP_PREFIX");
  setenv("QBX_VNP_PREFIX", "tc", 1);
  char out[64];
  EXPECT_EQ(ncf_UnAliasName("tcp.10.1.2.3", out, sizeof out), ncf_tcppref);
  EXPECT_STREQ(out, "10.1.2.3");
  unsetenv("QBX_VNP_PREFIX");
  // A node the resolver knows by a VNP address only.
  knl_net_full_id_t vnp_only, id;
  knl_net_vnet4_to_id(5 * 1024 + 17, &vnp_only);
  knl_net_idcac_add_id(&vnp_only, "vnponly");
  const struct {
    const char* name;
    qbx_status_t sts;
  } rows[] = {{"tcp.vnponly", -1}, {"vnp.vnponly", QBX_STS_OK}, {"vnponly", QBX_STS_OK}};
  for (const auto& c : rows) EXPECT_EQ(ncf_AliasedNameToId(c.name, &id), c.sts) << c.name;
}

TEST_F(Databases, EntriesMembershipsAndFacilityNumbers) {
  knl_net_full_id_t id;
  ncf_fdb_t* f1 = ncf_add_facility("Alpha", Own(), 2, 0, 0);
  ncf_fdb_t* f2 = ncf_add_facility("BETA", Own(), 4, 0, 0);
  EXPECT_EQ(f2->fdb_id, f1->fdb_id + 1);
  EXPECT_EQ(ncf_get_facility_fdbptr("ALPHA"), f1);
  EXPECT_EQ(ncf_get_facility_fdbptr("beta"), f2);
  EXPECT_EQ(ncf_facility_exists("gamma"), 0);
  // Not started yet: not found by the engine's lookups.
  ncf_fdb_t* found = nullptr;
  EXPECT_EQ(ncf_get_fac_id("Alpha", &found), QBX_STS_NOSUCHFAC);

  ASSERT_EQ(ncf_AliasedNameToId("10.9.9.9", &id), QBX_STS_OK);
  ncf_ndb_t* n = ncf_add_node_to_facility(f1, "10.9.9.9", &id, 4);
  EXPECT_EQ(ncf_add_node_to_facility(f2, "10.9.9.9", &id, 2), n);
  EXPECT_EQ(n->facs.size(), 2u);
  // A role mask of 0 makes the entry but no membership.
  ASSERT_EQ(ncf_AliasedNameToId("10.9.9.8", &id), QBX_STS_OK);
  ncf_ndb_t* bare = ncf_add_node_to_facility(f1, "10.9.9.8", &id, 0);
  ASSERT_NE(bare, nullptr);
  EXPECT_TRUE(bare->facs.empty());
  // A template is found only by its own spelling.
  ncf_ndb_t* tmpl = ncf_add_node_to_facility(f1, "FE*", nullptr, 1);
  EXPECT_EQ(ncf__get_node_ptr_in_ndb("FE*"), tmpl);
  EXPECT_EQ(ncf__get_node_ptr_in_ndb("FE?"), nullptr);
  EXPECT_TRUE(tmpl->ndb_status & NDB_TEMPLATE);
  EXPECT_EQ(tmpl->ndb_cn_count_links, 0u);

  uint32_t seq = n->ndb_sequence;
  ncf_remove_node_from_facility(f1, n);
  EXPECT_EQ(ncf_handle_to_ndb(seq), n);
  ncf_remove_node_from_facility(f2, n);
  EXPECT_EQ(ncf_handle_to_ndb(seq), nullptr);

  // A role mask names a role by its three lowest bits only.
  for (uint32_t mask : {1u, 2u, 4u, 7u, 9u}) EXPECT_NE(is_role_set(mask), 0) << mask;
  for (uint32_t mask : {0u, 8u, 0xF0u}) EXPECT_EQ(is_role_set(mask), 0) << mask;
  // A membership leaves its node, which goes with its last one; deleting the
  // membership takes its router candidates with it.
  ASSERT_EQ(ncf_AliasedNameToId("10.9.9.7", &id), QBX_STS_OK);
  ncf_ndb_t* seven = ncf_add_node_to_facility(f1, "10.9.9.7", &id, 2);
  ncf_fac_t* block = ncf_find_facb(seven, f1);
  for (int i = 0; i < 3; ++i) ncf_add_newtr(block, &id);
  ncf_newtr_t* second = *std::next(block->fac_newtr.begin());
  ncf_newtr_t* third = block->fac_newtr.back();
  ncf_delete_newtr(second);
  ASSERT_EQ(block->fac_newtr.size(), 2u);
  EXPECT_EQ(block->fac_newtr.back(), third);
  // A record that its membership does not hold is an internal error.
  ncf_newtr_t stray{id, block};
  EXPECT_DEATH(ncf_delete_newtr(&stray), "no membership holds the router candidate");
  seq = seven->ndb_sequence;
  ncf_lose_node_from_facs_of_node(seven, block);
  EXPECT_EQ(ncf_handle_to_ndb(seq), nullptr);
  ncf_delete_fac(block);
  for (ncf_fac_t* m = f1->fdb_nlink; m; m = m->fac_nlink) EXPECT_NE(m, block);
  EXPECT_EQ(std::count(f1->members.begin(), f1->members.end(), block), 0);

  // Numbers are not used again.
  uint32_t last = f2->fdb_id;
  ncf_reset_databases();
  EXPECT_EQ(ncf_add_facility("GAMMA", Own(), 2, 0, 0)->fdb_id, last + 1);
}

// The first facility of a process is number 1. A node is found by its id, a
// template by its own spelling, case and all; the id given for a node known
// already is not taken. A membership that goes cancels its timers, and the
// own entry goes with its last membership.
TEST_F(Databases, LookupsAndWhatEntriesKeepAndLeave) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(ncf_add_facility("FIRST", Own(), 2, 0, 0)->fdb_id == 1 ? 0 : 1),
              ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);

  ncf_fdb_t* f1 = ncf_add_facility("Alpha", Own(), 2, 0, 0);
  ncf_fdb_t* f2 = ncf_add_facility("Beta", Own(), 2, 0, 0);
  EXPECT_EQ(ncf_facility_exists("alpha"), 1);
  knl_net_full_id_t nine, eight;
  ASSERT_EQ(ncf_AliasedNameToId("10.9.9.9", &nine), QBX_STS_OK);
  ASSERT_EQ(ncf_AliasedNameToId("10.9.9.8", &eight), QBX_STS_OK);
  ncf_add_node_to_facility(f1, Own(), nullptr, 2);
  ncf_ndb_t* n = ncf_add_node_to_facility(f1, "10.9.9.9", &nine, 4);
  EXPECT_EQ(ncf_add_node_to_facility(f2, "10.9.9.9", &eight, 4), n);
  EXPECT_EQ(knl_net_compare_ids(n->ndb_idp, &nine), 0);
  ncf_ndb_t* tmpl = ncf_add_node_to_facility(f1, "FE*", nullptr, 1);
  const struct {
    const char* name;
    ncf_ndb_t* entry;
  } lookups[] = {{"10.9.9.9", n}, {"FE*", tmpl}, {"fe*", nullptr}, {"10.9.9.8", nullptr}};
  for (const auto& c : lookups) {
    EXPECT_EQ(ncf__get_node_ptr_in_ndb(c.name), c.entry) << c.name;
    EXPECT_EQ(ncf_node_defined(c.name), c.entry ? 1 : 0) << c.name;
  }

  ncf_fac_t* m = ncf_find_facb(n, f2);
  ASSERT_NE(m, nullptr);
  const uint32_t pending = tim_pending(0);
  ncf_cbd2_t ctx = {f2->fdb_id, n->ndb_sequence, 0};
  tim_set_timer(env_sbs_ncf, NCF_EVT_NEW_TR, &ctx, sizeof ctx, 3600, &m->fac_newtr_tmrid);
  tim_set_timer(env_sbs_ncf, NCF_EVT_NEXT_FE, &ctx, sizeof ctx, 3600, &m->fac_newtr_run_timer_id);
  ASSERT_EQ(tim_pending(0), pending + 2);
  ncf_remove_node_from_facility(f2, n);
  EXPECT_EQ(tim_pending(0), pending);

  ncf_delete_fdb(f2);
  ncf_delete_fdb(f1);
  EXPECT_EQ(NCF_NDB_SELF, nullptr);
}

// A node entry made from a prefixed name keeps the name without its prefix
// for its link, and a tunnel's entry says so; a facility's call-out counts
// only for a role the node holds, and balancing makes frontends share.
TEST_F(Databases, EntriesTakeTheirNamesKindsAndAttributesFromWhatTheyAreMadeOf) {
  ncf_fdb_t* f = ncf_add_facility("NAMES", Own(), 2, 0, 0);
  const struct {
    const char* name;
    const char* real;
    uint32_t kind;
    bool tunneler;
  } nodes[] = {
      {"10.9.9.9", "10.9.9.9", ncf_realname, false},
      {"tcp.10.9.9.6", "10.9.9.6", ncf_tcppref, false},
      {"tunnel.10.9.9.5", "10.9.9.5", ncf_tunnelname, true},
  };
  for (const auto& c : nodes) {
    ncf_ndb_t* n = ncf_add_node_to_facility(f, c.name, nullptr, 1);
    ASSERT_NE(n, nullptr) << c.name;
    EXPECT_STREQ(n->ndb_realname.c_str(), c.real) << c.name;
    EXPECT_EQ(n->ndb_name_type, c.kind) << c.name;
    EXPECT_EQ((n->ndb_status & NDB_TUNNELER) != 0, c.tunneler) << c.name;
  }
  const struct {
    const char* name;
    uint32_t roles, call_out, balance, attr;
  } facilities[] = {
      {"CO1", 1, 7, 0, FDB_AT_IS_FE | FDB_AT_FE_CALL_OUT},
      {"CO2", 2, 5, 1, FDB_AT_IS_RTR | FDB_AT_FESHARE},
      {"CO3", 6, 6, 0, FDB_AT_IS_RTR | FDB_AT_IS_BE | FDB_AT_TR_CALL_OUT | FDB_AT_BE_CALL_OUT},
  };
  for (const auto& c : facilities)
    EXPECT_EQ(ncf_add_facility(c.name, Own(), c.roles, c.call_out, c.balance)->fdb_attr, c.attr) << c.name;
}

// A new node entry reports its link's loss, gain and rejection and watches
// its link by the node-wide inactivity time; a node, not a template, counts
// one link.
TEST_F(Databases, NewNodeEntriesStartFromTheNodeWideDefaults) {
  struct Restore {
    ~Restore() { ncf_set_link_inactivity_timer(nullptr, 60); }
  } restore;
  ncf_set_link_inactivity_timer(nullptr, 30);
  ncf_fdb_t* f = ncf_add_facility("DEFAULTS", Own(), 2, 0, 0);
  const struct {
    const char* name;
    uint32_t links;
  } nodes[] = {{"10.9.9.9", 1}, {"tcp.10.9.9.6", 1}, {"FE*", 0}};
  for (const auto& c : nodes) {
    ncf_ndb_t* n = ncf_add_node_to_facility(f, c.name, nullptr, 1);
    ASSERT_NE(n, nullptr) << c.name;
    EXPECT_EQ(n->ndb_reservation, NDB_RV_RPTLOSS | NDB_RV_RPTGAIN | NDB_RV_RPTRJCT) << c.name;
    EXPECT_EQ(n->ndb_cn_count_links, c.links) << c.name;
    EXPECT_EQ(n->ndb_lw_inact, 30u) << c.name;
    EXPECT_EQ(n->ndb_lwtimr, 10u) << c.name;
    EXPECT_EQ(n->ndb_lwqtmo, 10u) << c.name;
  }
}

// The entries of a database as an operator's list finds them: the records
// of the entry type under the records of the head type, each read field by
// field through its registered description.
struct ListedEntries {
  std::vector<void*> records;
  std::vector<std::string> lines;
  int heads = 0;
};

void ReadField(const char*, int kind, const char* type_text, uint32_t count, uintptr_t* adr, void* out) {
  char text[256] = "";
  ddc_convert_2_text(type_text, kind, count, reinterpret_cast<void*>(*adr), text, sizeof text);
  *static_cast<std::string*>(out) = text;
}

ListedEntries Listed(const char* head_type, const char* entry_type, std::vector<const char*> fields) {
  ListedEntries out;
  const int head_dt = ddc_find_dtype(head_type), entry_dt = ddc_find_dtype(entry_type);
  uint32_t head_ctx = 0;
  while (void* head = rdm_find(nullptr, head_dt, &head_ctx)) {
    ++out.heads;
    uint32_t ctx = 0;
    while (void* rec = rdm_find(head, entry_dt, &ctx)) {
      out.records.push_back(rec);
      std::string line;
      for (const char* name : fields) {
        std::string value = "?";
        uintptr_t adr = reinterpret_cast<uintptr_t>(rec);
        ddc_find_fields(ddc_dtype_to_dsdef(entry_dt), &adr, name, ReadField, &value);
        line += (line.empty() ? "" : " ") + std::string(name) + "=" + value;
      }
      out.lines.push_back(line);
    }
  }
  return out;
}

// Node and facility entries are records of the record memory under their
// databases' heads, in the order they were made, with the values their
// creators gave them; a deleted entry is no longer among them.
TEST_F(Databases, EntriesAreRecordsUnderTheHeadsOfTheirDatabases) {
  ncf_init_ddc_data();
  const std::vector<const char*> fac_fields = {"fdb_f_name", "fdb_id", "fdb_type", "fdb_size", "fdb_attr"};
  const std::vector<const char*> node_fields = {"ndb_name", "ndb_realname", "ndb_type", "ndb_size", "ndb_sequence",
                                                "ndb_rbsz"};
  knl_net_full_id_t id;
  ncf_fdb_t* alpha = ncf_add_facility("Alpha", Own(), 2, 0, 0);
  ncf_fdb_t* beta = ncf_add_facility("BETA", Own(), 5, 4, 0);
  ASSERT_EQ(ncf_AliasedNameToId("10.9.9.9", &id), QBX_STS_OK);
  ncf_ndb_t* peer = ncf_add_node_to_facility(alpha, "10.9.9.9", &id, 4);
  ncf_ndb_t* tmpl = ncf_add_node_to_facility(beta, "FE*", nullptr, 1);
  const std::string fac_size = std::to_string(sizeof(ncf_fdb_t)), node_size = std::to_string(sizeof(ncf_ndb_t));
  const auto fac_line = [&](ncf_fdb_t* f, const char* name, const char* attr) {
    return std::string("fdb_f_name=") + name + " fdb_id=" + std::to_string(f->fdb_id) + " fdb_type=91 fdb_size=" +
           fac_size + " fdb_attr=[" + attr + "]";
  };
  const auto node_line = [&](ncf_ndb_t* n, const char* name) {
    return std::string("ndb_name=") + name + " ndb_realname=" + name + " ndb_type=90 ndb_size=" + node_size +
           " ndb_sequence=" + std::to_string(n->ndb_sequence) + " ndb_rbsz=2048";
  };

  ListedEntries facs = Listed("ncf_fdb_hdr_t", "ncf_fdb_t", fac_fields);
  EXPECT_EQ(facs.heads, 1);
  EXPECT_EQ(facs.records, (std::vector<void*>{alpha, beta}));
  EXPECT_EQ(facs.lines, (std::vector<std::string>{fac_line(alpha, "Alpha", "is_rtr"),
                                                  fac_line(beta, "BETA", "is_fe,is_be,be_call_out")}));
  ListedEntries nodes = Listed("ncf_ndb_hdr_t", "ncf_ndb_t", node_fields);
  EXPECT_EQ(nodes.heads, 1);
  EXPECT_EQ(nodes.records, (std::vector<void*>{NCF_NDB_SELF, peer, tmpl}));
  EXPECT_EQ(nodes.lines, (std::vector<std::string>{node_line(NCF_NDB_SELF, Own()), node_line(peer, "10.9.9.9"),
                                                   node_line(tmpl, "FE*")}));

  // The node goes with its last membership, the facility when it is
  // deleted; the heads stay.
  ncf_remove_node_from_facility(alpha, peer);
  ncf_delete_fdb(beta);
  EXPECT_EQ(Listed("ncf_fdb_hdr_t", "ncf_fdb_t", fac_fields).lines,
            (std::vector<std::string>{fac_line(alpha, "Alpha", "is_rtr")}));
  EXPECT_EQ(Listed("ncf_ndb_hdr_t", "ncf_ndb_t", node_fields).records, (std::vector<void*>{NCF_NDB_SELF}));
  ncf_reset_databases();
  facs = Listed("ncf_fdb_hdr_t", "ncf_fdb_t", fac_fields);
  nodes = Listed("ncf_ndb_hdr_t", "ncf_ndb_t", node_fields);
  EXPECT_EQ(facs.heads, 1);
  EXPECT_EQ(nodes.heads, 1);
  EXPECT_TRUE(facs.records.empty());
  EXPECT_TRUE(nodes.records.empty());
}

// The records of a type that a record is linked to, in the order of the
// links.
std::vector<void*> LinkedTo(void* rec, int dtype) {
  std::vector<void*> out;
  uint32_t ctx = 0;
  while (void* r = rdm_find(rec, dtype, &ctx)) out.push_back(r);
  return out;
}

// The routers announced as quorate to a router are records linked to its own
// membership, in the order they came, each linked back to it; the ones its
// frontends have been told of go, and the rest go with the facility.
TEST_F(Databases, RouterCandidatesAreRecordsLinkedToTheirMembership) {
  constexpr int kMembership = 419, kCandidate = 465;
  ncf_fdb_t* f = ncf_add_facility("CAND", Own(), 2, 0, 0);
  ncf_add_node_to_facility(f, Own(), nullptr, 2);
  f->fdb_status |= FDB_ST_STARTED;
  ncf_fac_t* own = ncf_find_facb(NCF_NDB_SELF, f);
  ASSERT_NE(own, nullptr);
  std::vector<knl_net_full_id_t> ids(3);
  for (size_t i = 0; i < ids.size(); ++i) {
    ASSERT_EQ(ncf_AliasedNameToId(("10.1.2." + std::to_string(20 + i)).c_str(), &ids[i]), QBX_STS_OK);
    ncf_add_node_to_facility(f, ("10.1.2." + std::to_string(20 + i)).c_str(), &ids[i], 2);
    EXPECT_EQ(ncf_add_quorate_router(f, &ids[i]), QBX_STS_OK);
  }
  std::vector<void*> held;
  for (ncf_newtr_t* n : own->fac_newtr) held.push_back(n);
  ASSERT_EQ(held.size(), 3u);
  EXPECT_EQ(LinkedTo(own, kCandidate), held);
  for (size_t i = 0; i < held.size(); ++i) {
    auto* n = static_cast<ncf_newtr_t*>(held[i]);
    EXPECT_EQ(knl_net_compare_ids(&n->newtr_id, &ids[i]), 0) << i;
    EXPECT_EQ(LinkedTo(n, kMembership), (std::vector<void*>{own})) << i;
  }
  EXPECT_EQ(LinkedTo(nullptr, kCandidate), held);
  ncf_delete_newtr(static_cast<ncf_newtr_t*>(held[1]));
  EXPECT_EQ(LinkedTo(own, kCandidate), (std::vector<void*>{held[0], held[2]}));
  ncf_delete_fdb(f);
  EXPECT_TRUE(LinkedTo(nullptr, kCandidate).empty());
}

// Memberships are records under the head of all memberships, linked both
// ways to their node and facility entries; role control blocks are records
// under the head of their queue, linked to the node they wait on. All are
// found with the values their creators gave them, and none is found once it
// is deleted, also when its node or facility goes first.
TEST_F(Databases, MembershipsAndRoleControlBlocksAreRecordsLinkedToTheirEntries) {
  ncf_init_ddc_data();
  constexpr int kNode = 411, kFacility = 416, kMembership = 419, kBlock = 423;
  const std::vector<const char*> fac_fields = {"fac_type", "fac_size", "fac_sort_id", "fac_ndb", "fac_ifn"};
  const std::vector<const char*> rcb_fields = {"rcb_type", "rcb_size", "rcb_fdb_id", "rcb_ndb_seq"};
  knl_net_full_id_t id;
  ncf_fdb_t* alpha = ncf_add_facility("Alpha", Own(), 2, 0, 0);
  ncf_fdb_t* beta = ncf_add_facility("BETA", Own(), 2, 0, 0);
  ASSERT_EQ(ncf_AliasedNameToId("10.9.9.9", &id), QBX_STS_OK);
  ncf_ndb_t* self = ncf_add_node_to_facility(alpha, Own(), nullptr, 2);
  ncf_add_node_to_facility(beta, Own(), nullptr, 2);
  ncf_ndb_t* peer = ncf_add_node_to_facility(alpha, "10.9.9.9", &id, 4);
  ncf_add_node_to_facility(beta, "10.9.9.9", &id, 1);
  ASSERT_EQ(self, NCF_NDB_SELF);
  ncf_fac_t* self_alpha = ncf_find_facb(self, alpha);
  ncf_fac_t* self_beta = ncf_find_facb(self, beta);
  ncf_fac_t* peer_alpha = ncf_find_facb(peer, alpha);
  ncf_fac_t* peer_beta = ncf_find_facb(peer, beta);
  ASSERT_TRUE(self_alpha && self_beta && peer_alpha && peer_beta);
  // A pointer field reads as its address and a colon.
  const auto hex = [](const void* p) {
    char text[32];
    std::snprintf(text, sizeof text, "%p:", p);
    return std::string(text);
  };
  const auto fac_line = [&](const ncf_fac_t* m) {
    return "fac_type=92 fac_size=" + std::to_string(sizeof(ncf_fac_t)) + " fac_sort_id=" +
           std::to_string(m->fac_sort_id) + " fac_ndb=" + hex(m->fac_ndb) + " fac_ifn=" + hex(m->fac_ifn);
  };
  const auto rcb_line = [&](const ncf_rcb_t* r) {
    return "rcb_type=96 rcb_size=" + std::to_string(sizeof(ncf_rcb_t)) + " rcb_fdb_id=" +
           std::to_string(r->rcb_fdb_id) + " rcb_ndb_seq=" + std::to_string(r->rcb_ndb_seq);
  };

  ListedEntries facs = Listed("ncf_fac_hdr_t", "ncf_fac_t", fac_fields);
  EXPECT_EQ(facs.heads, 1);
  EXPECT_EQ(facs.records, (std::vector<void*>{self_alpha, self_beta, peer_alpha, peer_beta}));
  EXPECT_EQ(facs.lines, (std::vector<std::string>{fac_line(self_alpha), fac_line(self_beta), fac_line(peer_alpha),
                                                  fac_line(peer_beta)}));
  EXPECT_EQ(LinkedTo(peer, kMembership), (std::vector<void*>{peer_alpha, peer_beta}));
  EXPECT_EQ(LinkedTo(self, kMembership), (std::vector<void*>{self_alpha, self_beta}));
  EXPECT_EQ(LinkedTo(alpha, kMembership), (std::vector<void*>{self_alpha, peer_alpha}));
  EXPECT_EQ(LinkedTo(peer_beta, kNode), (std::vector<void*>{peer}));
  EXPECT_EQ(LinkedTo(peer_beta, kFacility), (std::vector<void*>{beta}));

  // A block is a record from its making; waiting links it to its node,
  // leaving unlinks it.
  ncf_rcb_t* waiting = ncf_get_rcb();
  waiting->rcb_fdb_id = alpha->fdb_id;
  waiting->rcb_ndb_seq = peer->ndb_sequence;
  ncf_rcb_t* parked = ncf_get_rcb();
  parked->rcb_fdb_id = beta->fdb_id;
  ncf_rcb_wait_on(peer, waiting);
  ListedEntries rcbs = Listed("ncf_hdr_t", "ncf_rcb_t", rcb_fields);
  EXPECT_EQ(rcbs.heads, 2);  // the network's queue and the blocks'
  EXPECT_EQ(rcbs.records, (std::vector<void*>{waiting, parked}));
  EXPECT_EQ(rcbs.lines, (std::vector<std::string>{rcb_line(waiting), rcb_line(parked)}));
  EXPECT_EQ(LinkedTo(peer, kBlock), (std::vector<void*>{waiting}));
  EXPECT_EQ(LinkedTo(waiting, kNode), (std::vector<void*>{peer}));
  ncf_rcb_leave(peer, waiting);
  EXPECT_TRUE(peer->rcbs.empty());
  EXPECT_TRUE(LinkedTo(peer, kBlock).empty());
  EXPECT_TRUE(LinkedTo(waiting, kNode).empty());
  ncf_free_rcb(parked);
  EXPECT_EQ(Listed("ncf_hdr_t", "ncf_rcb_t", rcb_fields).records, (std::vector<void*>{waiting}));
  ncf_rcb_wait_on(peer, waiting);

  // A membership that goes leaves its node's and its facility's links.
  ncf_remove_node_from_facility(alpha, peer);
  EXPECT_EQ(Listed("ncf_fac_hdr_t", "ncf_fac_t", fac_fields).records,
            (std::vector<void*>{self_alpha, self_beta, peer_beta}));
  EXPECT_EQ(LinkedTo(peer, kMembership), (std::vector<void*>{peer_beta}));
  EXPECT_EQ(LinkedTo(alpha, kMembership), (std::vector<void*>{self_alpha}));
  // The facility takes its memberships along; the node its last one left
  // goes too, with the block that waited on it.
  ncf_delete_fdb(beta);
  EXPECT_EQ(Listed("ncf_fac_hdr_t", "ncf_fac_t", fac_fields).records, (std::vector<void*>{self_alpha}));
  EXPECT_EQ(LinkedTo(self, kMembership), (std::vector<void*>{self_alpha}));
  EXPECT_TRUE(Listed("ncf_hdr_t", "ncf_rcb_t", rcb_fields).records.empty());
  ncf_reset_databases();
  facs = Listed("ncf_fac_hdr_t", "ncf_fac_t", fac_fields);
  EXPECT_EQ(facs.heads, 1);
  EXPECT_TRUE(facs.records.empty());
  EXPECT_EQ(Listed("ncf_hdr_t", "ncf_rcb_t", rcb_fields).heads, 2);
}

// At the facility's start a router opens an initial negotiation with each
// of its backends, and a backend with each of its routers; one waits on its
// partner's link while that is still connecting. The operator then removes
// the partner's role there, and its block goes (with the partner's entry
// when it was its last): the negotiation it held is closed at once, so the
// facility still becomes initial, and says so once.
TEST_F(Databases, ARemovedPartnersOpenNegotiationIsClosed) {
  netcfg_testing::StartDeletionOnce();
  std::vector<std::string>& inited = FacilitiesMadeInitial();
  const struct {
    const char* facility;
    uint32_t own_role, partner_role;
    const char* partner;
    uint32_t event;
    void (*remove)(ncf_ndb_t* n, ncf_fdb_t* f);
    // A facility the partner stays in, or none.
    const char* also_in;
  } cases[] = {
      {"NEG", 2, 4, "10.1.2.5", ncf_ev_rtr_be_gain, ncf_delete_be, nullptr},
      {"NEGB", 4, 2, "10.1.2.6", ncf_ev_be_rtr_gain, ncf_delete_tr, nullptr},
      {"NEGS", 2, 4, "10.1.2.7", ncf_ev_rtr_be_gain, ncf_delete_be, "STAYS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.facility);
    ncf_fdb_t* f = ncf_add_facility(c.facility, Own(), c.own_role, 0, 0);
    ncf_add_node_to_facility(f, Own(), nullptr, c.own_role);
    knl_net_full_id_t id;
    ASSERT_EQ(ncf_AliasedNameToId(c.partner, &id), QBX_STS_OK);
    ncf_ndb_t* n = ncf_add_node_to_facility(f, c.partner, &id, c.partner_role);
    n->ndb_status |= NDB_CONFIGURED | NDB_CONNECTING;
    n->ndb_faccnt = 1;
    if (c.also_in) {
      ncf_fdb_t* g = ncf_add_facility(c.also_in, Own(), c.own_role, 0, 0);
      ncf_add_node_to_facility(g, Own(), nullptr, c.own_role);
      ncf_add_node_to_facility(g, c.partner, &id, c.partner_role);
      n->ndb_faccnt = 2;
    }
    f->fdb_status |= FDB_ST_STARTED;
    f->fdb_ng_cnt = 0;
    ncf_get_all_nodes(c.event, c.partner_role, f);
    ASSERT_EQ(f->fdb_ng_cnt, 1u);
    ASSERT_EQ(n->rcbs.size(), 1u);
    ASSERT_FALSE(f->fdb_status & FDB_ST_INITIAL);
    evt_dispatch();
    inited.clear();
    c.remove(n, f);
    evt_dispatch();
    ncf_ndb_t* left = ncf__get_node_ptr_in_ndb(c.partner);
    if (c.also_in) {
      ASSERT_EQ(left, n);
      EXPECT_TRUE(n->rcbs.empty());
      EXPECT_EQ(ncf_find_facb(n, f), nullptr);
    } else {
      EXPECT_EQ(left, nullptr);
    }
    EXPECT_EQ(f->fdb_ng_cnt, 0u);
    EXPECT_TRUE(f->fdb_status & FDB_ST_INITIAL);
    EXPECT_EQ(inited, std::vector<std::string>{c.facility});
    ncf_reset_databases();
  }
}

// Under the address checker a read of a deleted entry, membership or block
// through a pointer kept from before is reported.
TEST_F(Databases, ADeletedEntryIsReportedWhenRead) {
#ifndef RDM_ADDRESSES_CHECKED
  GTEST_SKIP() << "built without the address checker";
#else
  knl_net_full_id_t id;
  ASSERT_EQ(ncf_AliasedNameToId("10.9.9.9", &id), QBX_STS_OK);
  ncf_fdb_t* f = ncf_add_facility("GONE", Own(), 2, 0, 0);
  ncf_ndb_t* n = ncf_add_node_to_facility(f, "10.9.9.9", &id, 4);
  ncf_fac_t* m = ncf_find_facb(n, f);
  ncf_rcb_t* r = ncf_get_rcb();
  ASSERT_NE(m, nullptr);
  ncf_free_rcb(r);
  ncf_delete_fdb(f);  // the membership, and the node that only it held, go too
  const volatile uint32_t* stale[] = {&f->fdb_id, &n->ndb_sequence, &m->fac_sort_id, &r->rcb_event};
  for (const volatile uint32_t* p : stale) EXPECT_DEATH((void)*p, "use-after-poison");
#endif
}

// The member list follows the node ids; the id a node gives itself at its
// first link re-sorts the lists of its facilities, a later link does not.
TEST_F(Databases, FirstLinkGainSortsMembersAgain) {
  knl_net_full_id_t low, mid, high;
  ASSERT_EQ(ncf_AliasedNameToId("10.9.9.1", &low), QBX_STS_OK);
  ASSERT_EQ(ncf_AliasedNameToId("10.9.9.5", &mid), QBX_STS_OK);
  ASSERT_EQ(ncf_AliasedNameToId("10.9.9.9", &high), QBX_STS_OK);
  ASSERT_EQ(knl_net_compare_ids(&low, &mid), 1);
  ASSERT_EQ(knl_net_compare_ids(&mid, &high), 1);
  ncf_fdb_t* f1 = ncf_add_facility("SORT1", Own(), 2, 0, 0);
  ncf_fdb_t* f2 = ncf_add_facility("SORT2", Own(), 2, 0, 0);
  ncf_ndb_t* a = ncf_add_node_to_facility(f1, "10.9.9.1", &low, 4);
  ncf_ndb_t* b = ncf_add_node_to_facility(f1, "10.9.9.5", &mid, 4);
  ncf_add_node_to_facility(f2, "10.9.9.1", &low, 4);
  ncf_add_node_to_facility(f2, "10.9.9.5", &mid, 4);
  auto order = [](ncf_fdb_t* f) {
    std::vector<ncf_ndb_t*> v;
    for (ncf_fac_t* m = f->fdb_nlink; m; m = m->fac_nlink)
      if (m->fac_ndb != NCF_NDB_SELF) v.push_back(m->fac_ndb);
    return v;
  };
  ASSERT_EQ(order(f1), (std::vector<ncf_ndb_t*>{a, b}));
  LinkHandlers();
  const struct {
    uint32_t losses;
    bool resorted;
  } cases[] = {{1, false}, {0, true}};
  for (const auto& c : cases) {
    // The link set-up learnt a higher id for the first node.
    *a->ndb_idp = high;
    a->ndb_cn_ncf_link_loss = c.losses;
    ncf_report_gain(a);
    evt_dispatch();
    std::vector<ncf_ndb_t*> want = c.resorted ? std::vector<ncf_ndb_t*>{b, a} : std::vector<ncf_ndb_t*>{a, b};
    EXPECT_EQ(order(f1), want) << c.losses;
    EXPECT_EQ(order(f2), want) << c.losses;
    // The watch of this gain ends with a loss.
    ncf_report_loss(a);
    evt_dispatch();
  }
}

// Members whose ids do not compare (a template has none) or compare equal
// do not stop the walk for a new member's place; sorting again keeps the
// members that do not compare where they stood.
TEST_F(Databases, MembersWithoutComparableIdsKeepTheirPlaces) {
  knl_net_full_id_t low, mid, high;
  ASSERT_EQ(ncf_AliasedNameToId("10.9.9.1", &low), QBX_STS_OK);
  ASSERT_EQ(ncf_AliasedNameToId("10.9.9.5", &mid), QBX_STS_OK);
  ASSERT_EQ(ncf_AliasedNameToId("10.9.9.9", &high), QBX_STS_OK);
  ncf_fdb_t* f = ncf_add_facility("TIES", Own(), 2, 0, 0);
  ncf_ndb_t* any = ncf_add_node_to_facility(f, "FE*", nullptr, 1);
  ASSERT_GE(knl_net_compare_ids(any->ndb_idp, &mid), 3);
  ncf_ndb_t* five = ncf_add_node_to_facility(f, "10.9.9.5", &mid, 4);
  ncf_ndb_t* one = ncf_add_node_to_facility(f, "10.9.9.1", &low, 4);
  auto order = [f] {
    std::vector<ncf_ndb_t*> v;
    for (ncf_fac_t* m = f->fdb_nlink; m; m = m->fac_nlink) v.push_back(m->fac_ndb);
    return v;
  };
  EXPECT_EQ(order(), (std::vector<ncf_ndb_t*>{any, one, five}));
  // The first node's link taught it a higher id.
  *one->ndb_idp = high;
  ncf__BuildListsForFacility(f);
  EXPECT_EQ(order(), (std::vector<ncf_ndb_t*>{any, five, one}));
  // A member with the same id as one listed goes after it.
  ncf_ndb_t* twin = ncf_add_node_to_facility(f, "10.9.9.6", &mid, 4);
  EXPECT_EQ(order(), (std::vector<ncf_ndb_t*>{any, five, twin, one}));
}

// Internal states that cannot arise stop the engine with what was found.
TEST_F(Databases, BrokenDatabaseStatesStopTheEngine) {
  knl_net_full_id_t id;
  ASSERT_EQ(ncf_AliasedNameToId("10.9.9.9", &id), QBX_STS_OK);
  ncf_fdb_t* f = ncf_add_facility("STOPS", Own(), 2, 0, 0);
  ncf_ndb_t* n = ncf_add_node_to_facility(f, "10.9.9.9", &id, 4);
  // The own node named by another node's name.
  EXPECT_DEATH(ncf_add_facility("OTHER", "10.9.9.9", 2, 0, 0), "own node name names another node");
  // A record that is no role control block handed back as one.
  ncf_rcb_t* r = ncf_get_rcb();
  r->rcb_type = 0;
  EXPECT_DEATH(ncf_free_rcb(r), "not a role control block");
  r->rcb_type = 96;
  ncf_free_rcb(r);
  // A membership missing from its facility's member list.
  ncf_fac_t* listed = f->fdb_nlink;
  ASSERT_NE(listed, nullptr);
  f->fdb_nlink = nullptr;
  EXPECT_DEATH(ncf_remove_node_from_facility(f, n), "membership not on its facility's list");
  f->fdb_nlink = listed;
}

// Each membership draws its own sort id, from 0 to 32767.
TEST_F(Databases, MembershipsDrawSortIdsInTheirRange) {
  ncf_fdb_t* f = ncf_add_facility("DRAWS", Own(), 2, 0, 0);
  std::vector<uint32_t> drawn;
  for (const char* name : {"10.9.8.1", "10.9.8.2", "10.9.8.3", "10.9.8.4"}) {
    knl_net_full_id_t id;
    ASSERT_EQ(ncf_AliasedNameToId(name, &id), QBX_STS_OK);
    ncf_fac_t* m = ncf_find_facb(ncf_add_node_to_facility(f, name, &id, 4), f);
    ASSERT_NE(m, nullptr);
    EXPECT_LE(m->fac_sort_id, 32767u) << name;
    drawn.push_back(m->fac_sort_id);
  }
  EXPECT_NE(std::count(drawn.begin(), drawn.end(), drawn.front()), static_cast<std::ptrdiff_t>(drawn.size()));
  for (int i = 0; i < 500; ++i) ASSERT_LE(ncf_GetNewSortId(), 32767u) << i;
}

// A node entry that goes while a block waits on it for an initial
// negotiation closes that negotiation: the facility becomes initial.
TEST_F(Databases, ADeletedNodesWaitingNegotiationIsClosed) {
  std::vector<std::string>& inited = FacilitiesMadeInitial();
  ncf_fdb_t* f = ncf_add_facility("WAITS", Own(), 2, 0, 0);
  ncf_add_node_to_facility(f, Own(), nullptr, 2);
  f->fdb_status |= FDB_ST_STARTED;
  int existed = 1;
  ncf_ndb_t* n = ncf_create_ndb("10.9.7.1", &existed);
  ASSERT_EQ(existed, 0);
  ncf_rcb_t* r = ncf_get_rcb();
  r->rcb_reason_bits = RCB_INIT;
  r->rcb_fdb_id = f->fdb_id;
  ncf_rcb_wait_on(n, r);
  f->fdb_ng_cnt = 1;
  evt_dispatch();
  inited.clear();
  ncf_delete_ndb(n);
  evt_dispatch();
  EXPECT_EQ(f->fdb_ng_cnt, 0u);
  EXPECT_TRUE(f->fdb_status & FDB_ST_INITIAL);
  EXPECT_EQ(inited, std::vector<std::string>{"WAITS"});
}

// The initiator's identity exchange that fails (the write, the read, or an
// answer that does not name this node) disconnects the link before the
// connect fails: the link's reasons go and the break is counted.
TEST_F(Databases, AFailedIdentityExchangeDisconnectsTheLinkFirst) {
  LinkHandlers();
  uint8_t zeros[160] = {};
  const struct {
    uint32_t event;
    qbx_status_t status;
    bool answer;
    qbx_status_t reason;
  } cases[] = {
      {NCF_EVT_CONNECT_AST2, KNL_STS_LINKFAIL, false, NCF_E_CPROTOW},
      {NCF_EVT_CONNECT_AST3, KNL_STS_LINKFAIL, false, NCF_E_CPROTOR},
      {NCF_EVT_CONNECT_AST3, QBX_STS_OK, true, QBX_STS_NOTRECOGNISED},
  };
  for (const auto& c : cases) {
    ncf_fdb_t* f = ncf_add_facility("IDX", Own(), 2, 0, 0);
    knl_net_full_id_t id;
    ncf_AliasedNameToId("10.9.9.7", &id);
    ncf_ndb_t* n = ncf_add_node_to_facility(f, "10.9.9.7", &id, 4);
    ncf_fac_t* fac = ncf_find_facb(n, f);
    n->ndb_status |= NDB_CONFIGURED | NDB_CONNECTING | NDB_INITIATOR;
    fac->fac_reasons = 1;  // a facility update waits for the link
    n->ndb_reasons = 1;
    knl_net_event_t e = {{nullptr, 0}, reinterpret_cast<void*>(static_cast<uintptr_t>(n->ndb_sequence)), c.status,
                         c.answer ? zeros : nullptr, c.answer ? static_cast<uint32_t>(sizeof zeros) : 0u};
    evt_gen(env_sbs_ncf, static_cast<int32_t>(c.event), &e, sizeof e);
    evt_dispatch();
    EXPECT_EQ(n->ndb_cn_ncf_aborted, 1u) << c.event;
    EXPECT_EQ(n->ndb_reasons, 0u) << c.event;
    EXPECT_EQ(fac->fac_reasons, 0u) << c.event;
    EXPECT_EQ(n->ndb_status & (NDB_CONNECTING | NDB_INITIATOR | NDB_CONNECTED), 0u) << c.event;
    EXPECT_EQ(n->ndb_cn_ncf_failcode, c.reason) << c.event;
    ncf_reset_databases();
  }
}

// A connect confirmed by a peer of the current protocol takes the peer's
// byte order from its answer: a big-endian flag an earlier link left on the
// node entry does not outlive a little-endian peer's confirmation.
TEST_F(Databases, AConfirmedConnectTakesThePeersByteOrderAsItIsNow) {
  LinkHandlers();
  for (const bool big : {false, true}) {
    ncf_fdb_t* f = ncf_add_facility("BYO", Own(), 2, 0, 0);
    knl_net_full_id_t id;
    ncf_AliasedNameToId("10.9.9.6", &id);
    ncf_ndb_t* n = ncf_add_node_to_facility(f, "10.9.9.6", &id, 4);
    ncf_rcb_t* r = ncf_get_rcb();
    ncf_rcb_wait_on(n, r);
    n->ndb_status |= NDB_CONFIGURED | NDB_CONNECTING | NDB_INITIATOR;
    n->ndb_attr = big ? (n->ndb_attr & ~NDB_AT_BENDIAN) : (n->ndb_attr | NDB_AT_BENDIAN);
    ncf_ccmsg_t cc = {0, 0, NCF_PROTOCOL_VERSION, 4096, static_cast<uint8_t>(big ? 1 : 0), 3};
    uint8_t answer[NCF_CCMSG_LEN];
    ASSERT_EQ(ncf_put_ccmsg(&cc, answer), static_cast<size_t>(NCF_CCMSG_LEN));
    knl_net_event_t e = {{nullptr, 0}, reinterpret_cast<void*>(static_cast<uintptr_t>(n->ndb_sequence)), QBX_STS_OK,
                         answer, static_cast<uint32_t>(sizeof answer)};
    evt_gen(env_sbs_ncf, NCF_EVT_CONNECT_AST, &e, sizeof e);
    evt_dispatch();
    EXPECT_EQ((n->ndb_attr & NDB_AT_BENDIAN) != 0, big) << (big ? "big-endian peer" : "little-endian peer");
    ncf_reset_databases();
  }
}

TEST_F(Databases, LinkWatchTimes) {
  struct {
    uint32_t inact, period, query;
  } cases[] = {{60, 20, 20}, {10, 3, 4}, {1, 1, 1}, {2, 1, 1}, {0, 20, 20}};
  for (const auto& c : cases) {
    uint32_t period = 0, query = 0;
    ncf___get_linkw_timers(c.inact, &period, &query);
    EXPECT_EQ(period, c.period) << c.inact;
    EXPECT_EQ(query, c.query) << c.inact;
  }
  ncf_fdb_t* f = ncf_add_facility("F", Own(), 2, 0, 0);
  knl_net_full_id_t id;
  ncf_AliasedNameToId("10.9.9.9", &id);
  ncf_ndb_t* n = ncf_add_node_to_facility(f, "10.9.9.9", &id, 4);
  ncf_set_link_inactivity_timer(n, 10);
  uint32_t t = 0;
  ncf_get_link_inactivity_timer(n, &t);
  EXPECT_EQ(t, 4u + 2 * 3u);
  ncf_set_link_inactivity_timer(nullptr, 30);
  ncf_get_link_inactivity_timer(nullptr, &t);
  EXPECT_EQ(t, 30u);
  EXPECT_EQ(n->ndb_lwtimr, 10u);
  ncf_set_link_inactivity_timer(nullptr, 60);
}

std::vector<std::pair<int, std::string>> g_events;

qbx_status_t Record(int32_t, int32_t evtcod, void* msgptr, int32_t) {
  auto* cbd = static_cast<ncf_cbd_t*>(msgptr);
  g_events.emplace_back(evtcod, cbd->p_fdb ? cbd->p_fdb->fdb_f_name : "-");
  return QBX_STS_OK;
}

TEST_F(Databases, LossEventsOfALinkComeBeforeTheLinkLoss) {
  static bool listening = false;
  if (!listening) {
    for (int e : {0, 7, 8, 13, 16}) evt_listen(env_sbs_ncf, e, Record);
    listening = true;
  }
  knl_net_full_id_t id;
  ncf_AliasedNameToId("10.9.9.9", &id);
  // The node is frontend and backend of this router in one facility and a
  // router of this backend in the other.
  ncf_fdb_t* f1 = ncf_add_facility("ONE", Own(), 2, 0, 0);
  ncf_fdb_t* f2 = ncf_add_facility("TWO", Own(), 4, 0, 0);
  ncf_ndb_t* n = ncf_add_node_to_facility(f1, "10.9.9.9", &id, 1 | 4);
  ncf_add_node_to_facility(f2, "10.9.9.9", &id, 2);
  ncf_fac_t* a = ncf_find_facb(n, f1);
  ncf_fac_t* b = ncf_find_facb(n, f2);
  a->fac_rfn = 7;
  a->fac_fe |= ROL_CUR;
  a->fac_event_bits |= EV_RTR_FE_GAIN | EV_RTR_BE_GAIN;
  b->fac_rfn = 9;
  b->fac_event_bits |= EV_BE_RTR_GAIN;
  g_events.clear();
  ncf_report_loss(n);
  evt_dispatch();
  std::vector<std::pair<int, std::string>> want = {{7, "ONE"}, {8, "ONE"}, {16, "TWO"}, {0, "-"}};
  EXPECT_EQ(g_events, want);
  EXPECT_EQ(a->fac_rfn, 0u);
  // A second loss finds no gains to lose.
  g_events.clear();
  ncf_report_loss(n);
  evt_dispatch();
  want = {{0, "-"}};
  EXPECT_EQ(g_events, want);
  // The own node's roles are lost the same way, but it has no link of its
  // own to lose: no link loss follows.
  ncf_ndb_t* self = ncf_add_node_to_facility(f1, Own(), nullptr, 4);
  ASSERT_EQ(self, NCF_NDB_SELF);
  ncf_add_node_to_facility(f2, Own(), nullptr, 2);
  ncf_fac_t* own_a = ncf_find_facb(self, f1);
  ncf_fac_t* own_b = ncf_find_facb(self, f2);
  own_a->fac_rfn = 3;
  own_a->fac_event_bits |= EV_RTR_BE_GAIN;
  own_b->fac_rfn = 4;
  own_b->fac_event_bits |= EV_BE_RTR_GAIN;
  g_events.clear();
  ncf_report_loss(self);
  evt_dispatch();
  want = {{8, "ONE"}, {16, "TWO"}};
  EXPECT_EQ(g_events, want);
}

// The events of the network configuration by the names other subsystems
// listen with; a configuration change is raised with its node and facility,
// and the link-watch times of the command interface are accepted.
TEST_F(Databases, EventsByTheirNamesAndConfigurationChanges) {
  const struct {
    int name;
    int number;
  } events[] = {
      {ncf_ev_rtr_fqm_loss, 11},  {ncf_ev_rtr_fqm_gain, 12},   {ncf_ev_fe_rtr_nocur, 14},
      {ncf_ev_be_fqm_gain, 18},   {ncf_ev_fqm_rtr_loss, 19},   {ncf_ev_tr_quorum_gain, 25},
      {ncf_ev_tr_quorum_loss, 26}, {ncf_ev_be_quorum_gain, 27}, {ncf_ev_be_quorum_loss, 28},
  };
  for (const auto& e : events) EXPECT_EQ(e.name, e.number);
  static bool listening = false;
  if (!listening) {
    evt_listen(env_sbs_ncf, 31, Record);
    listening = true;
  }
  ncf_fdb_t* f = ncf_add_facility("MOD", Own(), 2, 0, 0);
  g_events.clear();
  ncf_report_modification(ncf_ev_be_added, NCF_NDB_SELF, f);
  evt_dispatch();
  const std::vector<std::pair<int, std::string>> want = {{31, "MOD"}};
  EXPECT_EQ(g_events, want);
  const ncf_stm_t stm = {20, 5};
  EXPECT_EQ(ncf_set_linkwatch_timers(&stm), NCF_S_NORMAL);
  EXPECT_EQ(ncf_set_inactivity_timer(20, 5), NCF_S_NORMAL);
  ncf_msg_t msg = {{NCF_HDR_TYP, 22}, {}, {}};
  std::memcpy(msg.payload, &stm, sizeof stm);
  ncf_cfg_dispatch(nullptr, nullptr, &msg);
  // An operation without the entries it works on, or of a kind that has
  // none, stops the engine.
  const struct {
    uint8_t kind;
    bool node, facility;
    const char* text;
  } broken[] = {
      {2, true, false, "ncf_cfg_dispatch\\(\\): operation 2 without a facility entry"},
      {3, true, false, "ncf_cfg_dispatch\\(\\): operation 3 without a facility entry"},
      {17, true, false, "ncf_cfg_dispatch\\(\\): operation 17 without a facility entry"},
      {20, false, true, "ncf_cfg_dispatch\\(\\): operation 20 without a node entry"},
      {27, true, true, "ncf_cfg_dispatch\\(\\): broken switch"},
  };
  for (const auto& b : broken) {
    ncf_msg_t op = {{NCF_HDR_TYP, b.kind}, {}, {}};
    EXPECT_DEATH(ncf_cfg_dispatch(b.node ? NCF_NDB_SELF : nullptr, b.facility ? f : nullptr, &op), b.text)
        << int(b.kind);
  }
}

// A facility's start and its deletion on this node are raised for the own
// node entry, as events 2 and 6.
TEST_F(Databases, TheFacilitysStartAndDeletionAreRaisedForTheOwnNode) {
  static std::vector<std::pair<int, ncf_ndb_t*>> seen;
  static bool listening = false;
  if (!listening) {
    for (int e : {2, 6})
      evt_listen(env_sbs_ncf, e, [](int32_t, int32_t evtcod, void* msgptr, int32_t) -> qbx_status_t {
        seen.emplace_back(evtcod, static_cast<ncf_cbd_t*>(msgptr)->p_ndb);
        return QBX_STS_OK;
      });
    listening = true;
  }
  ncf_fdb_t* f = ncf_add_facility("OWNEVT", Own(), 2, 0, 0);
  seen.clear();
  ncf_report_fac_gain(f);
  ncf_report_fac_del(f);
  evt_dispatch();
  const std::vector<std::pair<int, ncf_ndb_t*>> want = {{2, NCF_NDB_SELF}, {6, NCF_NDB_SELF}};
  EXPECT_EQ(seen, want);
}

// A node is configured by the first facility that uses it and unconfigured
// by the last one to stop: one event each, however many facilities.
TEST_F(Databases, NodesConfiguredByTheirFirstFacilityAndUnconfiguredByTheLast) {
  // The events about the node watched (other tests delete their nodes
  // right after such an event: only the address is compared).
  static std::vector<int> seen;
  static ncf_ndb_t* watched = nullptr;
  static bool listening = false;
  if (!listening) {
    for (int e : {22, 23})
      evt_listen(env_sbs_ncf, e, [](int32_t, int32_t evtcod, void* msgptr, int32_t) -> qbx_status_t {
        if (static_cast<ncf_cbd_t*>(msgptr)->p_ndb == watched) seen.push_back(evtcod);
        return QBX_STS_OK;
      });
    listening = true;
  }
  knl_net_full_id_t id, other;
  ASSERT_EQ(ncf_AliasedNameToId("10.9.9.7", &id), QBX_STS_OK);
  ASSERT_EQ(ncf_AliasedNameToId("10.9.9.8", &other), QBX_STS_OK);
  ncf_fdb_t* f1 = ncf_add_facility("CFG1", Own(), 2, 0, 0);
  ncf_fdb_t* f2 = ncf_add_facility("CFG2", Own(), 2, 0, 0);
  ncf_ndb_t* n = ncf_add_node_to_facility(f1, "10.9.9.7", &id, 4);
  ncf_add_node_to_facility(f2, "10.9.9.7", &id, 4);
  watched = n;
  enum Action { kConfigure, kExtend, kGainRole, kUnconfigure, kUnconfigureNode };
  const struct {
    const char* what;
    Action action;
    ncf_fdb_t* fdb;
    uint16_t faccnt;
    std::vector<int> events;
  } steps[] = {
      {"CFG1 configured", kConfigure, f1, 1, {22}},
      {"CFG1 extended by a frontend", kExtend, f1, 1, {}},
      {"CFG1 started, then the node gains the frontend role", kGainRole, f1, 1, {}},
      {"CFG2 configured", kConfigure, f2, 2, {}},
      {"CFG1 unconfigured", kUnconfigure, f1, 1, {}},
      {"CFG2 unconfigured", kUnconfigure, f2, 0, {23}},
      {"the node unconfigured once more", kUnconfigureNode, nullptr, 0, {}},
  };
  for (const auto& s : steps) {
    seen.clear();
    switch (s.action) {
      case kConfigure:
        ncf_report_link_config(s.fdb);
        break;
      case kExtend:
        ncf_add_fe(ncf_add_node_to_facility(s.fdb, "10.9.9.8", &other, 1), s.fdb);
        break;
      case kGainRole:
        ncf_init_facb_rcbqhead(s.fdb);
        ncf_add_fe(n, s.fdb);
        break;
      case kUnconfigure:
        ncf_report_link_uncnfg(s.fdb);
        break;
      case kUnconfigureNode:
        ncf_unconfig_node(n);
        break;
    }
    evt_dispatch();
    EXPECT_EQ(seen, s.events) << s.what;
    EXPECT_EQ(n->ndb_faccnt, s.faccnt) << s.what;
  }
  // No longer configured: its connects are refused until a facility uses
  // it again.
  EXPECT_EQ(n->ndb_status, 0u);
  EXPECT_TRUE(n->ndb_attr & NDB_AT_CLOSED);
  ncf_report_link_config(f1);
  evt_dispatch();
  EXPECT_TRUE(n->ndb_status & NDB_CONFIGURED);
  EXPECT_FALSE(n->ndb_attr & NDB_AT_CLOSED);
  watched = nullptr;
}

// On a node of no cluster only the node itself is a member of its cluster.
TEST_F(Databases, OnlyTheOwnNodeIsOfTheClusterOfAStandaloneNode) {
  ncf_fdb_t* f = ncf_add_facility("CL", Own(), 2, 0, 0);
  ncf_add_node_to_facility(f, Own(), nullptr, 2);
  knl_net_full_id_t id;
  ncf_AliasedNameToId("10.9.9.8", &id);
  ncf_ndb_t* other = ncf_add_node_to_facility(f, "10.9.9.8", &id, 4);
  ASSERT_NE(NCF_NDB_SELF, nullptr);
  EXPECT_EQ(ncf_is_cluster_member(NCF_NDB_SELF), 1);
  EXPECT_EQ(ncf_is_cluster_member(other), 0);
  EXPECT_EQ(ncf_is_cluster_member(nullptr), 0);
}

TEST_F(Databases, LinkReasonsCountMemberships) {
  ncf_fdb_t* f1 = ncf_add_facility("ONE", Own(), 2, 0, 0);
  ncf_fdb_t* f2 = ncf_add_facility("TWO", Own(), 2, 0, 0);
  knl_net_full_id_t id;
  ncf_AliasedNameToId("10.9.9.9", &id);
  ncf_ndb_t* n = ncf_add_node_to_facility(f1, "10.9.9.9", &id, 4);
  ncf_add_node_to_facility(f2, "10.9.9.9", &id, 4);
  ncf_fac_t* a = ncf_find_facb(n, f1);
  ncf_fac_t* b = ncf_find_facb(n, f2);
  ncf_incr_reasons(ncf_ev_rtr_be_gain, n, a);
  ncf_incr_reasons(ncf_ev_rtr_fe_gain, n, a);
  ncf_incr_reasons(ncf_ev_rtr_be_gain, n, b);
  EXPECT_EQ(n->ndb_reasons, 2u);
  ncf_decr_reasons(ncf_ev_rtr_be_gain, n, a);
  EXPECT_EQ(n->ndb_reasons, 2u);  // a still holds a reason
  ncf_decr_reasons(ncf_ev_rtr_fe_gain, n, a);
  EXPECT_EQ(n->ndb_reasons, 1u);
  EXPECT_EQ(a->fac_reasons, 0u);
  // All reasons of a membership at once count as one for the link.
  ncf_incr_reasons(ncf_ev_rtr_be_gain, n, a);
  ncf_incr_reasons(ncf_ev_rtr_fe_gain, n, a);
  EXPECT_EQ(n->ndb_reasons, 2u);
  ncf_decr_all_reasons(n, a);
  EXPECT_EQ(a->fac_reasons, 0u);
  EXPECT_EQ(n->ndb_reasons, 1u);
  ncf_decr_all_reasons(n, a);  // none left: nothing changes
  EXPECT_EQ(n->ndb_reasons, 1u);
  // Only a node entry and a membership are asked.
  ncf_fac_t other = *b;
  other.fac_type = 91;
  EXPECT_DEATH(ncf_decr_all_reasons(n, &other), "ncf_decr_all_reasons\\(\\): not a membership");
  // Only the four gain events name a reason to drop.
  ncf_incr_reasons(ncf_ev_rtr_be_gain, n, a);
  EXPECT_DEATH(ncf_decr_reasons(ncf_ev_link_gain, n, a), "ncf_decr_reasons\\(\\): event 1 names no link reason");
}

// Isolating the node shuts the link of every configured node but its own,
// each counted as isolated with its reasons gone, and keeps the node
// isolated until the operator lifts it.
TEST_F(Databases, IsolatingTheNodeShutsEveryLinkButItsOwn) {
  ncf_fdb_t* f = ncf_add_facility("ISO", Own(), 2, 0, 0);
  knl_net_full_id_t id;
  ncf_AliasedNameToId("10.9.9.8", &id);
  ncf_ndb_t* n = ncf_add_node_to_facility(f, "10.9.9.8", &id, 4);
  n->ndb_status |= NDB_CONFIGURED;
  ncf_incr_reasons(ncf_ev_rtr_be_gain, n, ncf_find_facb(n, f));
  NCF_NDB_SELF->ndb_status |= NDB_CONFIGURED;
  NCF_NDB_SELF->ndb_adjacency = ncf_adj_self;
  env_node_counters.ncf_isolated = 0;
  ncf_isolate_node();
  EXPECT_EQ(env_node_counters.ncf_isolated, 1u);
  EXPECT_EQ(n->ndb_cn_ncf_isolates, 1u);
  EXPECT_EQ(n->ndb_reasons, 0u);
  EXPECT_EQ(ncf_find_facb(n, f)->fac_reasons, 0u);
  EXPECT_TRUE(n->ndb_status & NDB_CONFIGURED);
  EXPECT_EQ(NCF_NDB_SELF->ndb_cn_ncf_isolates, 0u);
  env_node_counters.ncf_isolated = 0;
}

}  // namespace

namespace {

TEST_F(Databases, AddressListsOfAFacility) {
  // This node is a router; three frontends and two backends.
  ncf_fdb_t* f = ncf_add_facility("LISTS", Own(), 2, 0, 0);
  ncf_add_node_to_facility(f, Own(), nullptr, 2);
  std::vector<ncf_ndb_t*> fe, be;
  for (const char* a : {"10.9.9.3", "10.9.9.1", "10.9.9.2"}) {
    knl_net_full_id_t id;
    ncf_AliasedNameToId(a, &id);
    fe.push_back(ncf_add_node_to_facility(f, a, &id, 1));
  }
  for (const char* a : {"10.9.8.1", "10.9.8.2"}) {
    knl_net_full_id_t id;
    ncf_AliasedNameToId(a, &id);
    be.push_back(ncf_add_node_to_facility(f, a, &id, 4));
  }
  ncf_ndb_t* list[8];
  // Configured frontends, in database order.
  ASSERT_EQ(ncf_get_address_list(f, NCF_SUBSET_CONFIGURED, NCF_LD_AFR, list, 8), NCF_S_NORMAL);
  EXPECT_EQ(std::vector<ncf_ndb_t*>(list, list + 4), (std::vector<ncf_ndb_t*>{fe[0], fe[1], fe[2], nullptr}));
  // Reachable: only those served whose gain was reported, not marked for
  // deletion.
  EXPECT_EQ(ncf_get_address_list(f, NCF_SUBSET_REACHABLE, NCF_LD_AFR, list, 8), NCF_W_EMPTYLIST);
  for (ncf_ndb_t* n : fe) {
    ncf_fac_t* fac = ncf_find_facb(n, f);
    fac->fac_fe |= ROL_CUR;
    fac->fac_event_bits |= EV_RTR_FE_GAIN;
  }
  ncf_find_facb(fe[1], f)->fac_event_bits = 0;
  ncf_find_facb(fe[2], f)->fac_fe |= ROL_MRKDEL;
  ASSERT_EQ(ncf_get_address_list(f, NCF_SUBSET_REACHABLE, NCF_LD_AFR, list, 8), NCF_S_NORMAL);
  EXPECT_EQ(list[0], fe[0]);
  EXPECT_EQ(list[1], nullptr);
  // A list of three slots for three nodes: two, then a null.
  EXPECT_EQ(ncf_get_address_list(f, NCF_SUBSET_CONFIGURED, NCF_LD_AFR, list, 3), NCF_W_LISTOOSML);
  EXPECT_EQ(list[0], fe[0]);
  EXPECT_EQ(list[1], fe[1]);
  EXPECT_EQ(list[2], nullptr);
  // Sorted by node id; the own node only on request.
  ASSERT_EQ(ncf_get_address_list_sorted(f, NCF_SUBSET_CONFIGURED, NCF_LD_AFR, list, 8), NCF_S_NORMAL);
  EXPECT_EQ(std::vector<ncf_ndb_t*>(list, list + 3), (std::vector<ncf_ndb_t*>{fe[1], fe[2], fe[0]}));
  uint32_t count = 0;
  EXPECT_EQ(ncf_get_address_list_size(f, NCF_SUBSET_CONFIGURED, NCF_LD_ABR | NCF_LD_SELF, &count), NCF_S_NORMAL);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(ncf_get_address_list_size(f, NCF_SUBSET_CONFIGURED, NCF_LD_ARB, &count), NCF_W_EMPTYLIST);
}

TEST_F(Databases, TheSelectorAndTheScanStateOfAddressLists) {
  // The selector is a 32-bit bit set: routers asked by a frontend, by a
  // backend, frontends, backends, the current router, the quorum master and
  // the own node, bit 0 upwards.
  static_assert(sizeof(ncf_log_dest_t) == 4, "a 32-bit selector");
  const ncf_log_dest_t order[] = {NCF_LD_ARF, NCF_LD_ARB, NCF_LD_AFR, NCF_LD_ABR, NCF_LD_CRTR, NCF_LD_FQM, NCF_LD_SELF};
  for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(static_cast<uint32_t>(order[i]), 1u << i);
  // The scan keeps the caller's array, the slots filled and its size.
  ncf_ndb_t* slots[2] = {};
  const ncf_gal_cntx_t ctx = {slots, 0, 2};
  EXPECT_EQ(ctx.gal_ndb_list, slots);
  EXPECT_EQ(ctx.gal_cur_list_size, 0u);
  EXPECT_EQ(ctx.gal_max_list_size, 2u);
  ncf_fdb_t* f = ncf_add_facility("SCAN", Own(), 2, 0, 0);
  ncf_add_node_to_facility(f, Own(), nullptr, 2);
  knl_net_full_id_t id;
  ncf_AliasedNameToId("10.9.7.1", &id);
  ncf_ndb_t* fe = ncf_add_node_to_facility(f, "10.9.7.1", &id, 1);
  // One node fits a list of two slots, with its terminating null.
  ASSERT_EQ(ncf_get_address_list(f, NCF_SUBSET_CONFIGURED, NCF_LD_AFR, ctx.gal_ndb_list, ctx.gal_max_list_size),
            NCF_S_NORMAL);
  EXPECT_EQ(slots[0], fe);
  EXPECT_EQ(slots[1], nullptr);
}

}  // namespace

namespace {

int g_handled = 0;

qbx_status_t NeverAnswers(qrm_rsp_id_t*, void*, uint32_t, ncf_ndb_t*, ncf_fdb_t*, uintptr_t) {
  ++g_handled;
  return QBX_STS_OK;
}

TEST_F(Databases, APeerCannotKeepQueriesOpenWithoutEnd) {
  static bool declared = false;
  if (!declared) qrm_declare_query_handler(31, NeverAnswers);
  declared = true;
  ncf_fdb_t* f = ncf_add_facility("OPEN", Own(), 2, 0, 0);
  knl_net_full_id_t id;
  ncf_AliasedNameToId("10.9.9.9", &id);
  ncf_ndb_t* n = ncf_add_node_to_facility(f, "10.9.9.9", &id, 4);
  n->ndb_vers = NCF_PROTOCOL_VERSION;
  // Explicit queries that ask to be kept open without a time limit.
  qrm_msg_hdr_t h = {QRM_PKT_TYPE, QRM_HDR_LEN, 31, {1, 0}, 0, 0, QRM_Q_IS_QRY | QRM_Q_EXPLICIT};
  uint8_t pkt[64];
  size_t plen = qrm_put_prefix(&h, 0, 0, 4, pkt);
  std::memcpy(pkt + plen, "ping", 4);
  size_t before = qrm_records_held();
  g_handled = 0;
  for (int i = 0; i < 5000; ++i) {
    int bad = 0;
    qrm_dispatch_nio_read_pkt(n, pkt, static_cast<uint32_t>(plen + 4), &bad);
    ASSERT_EQ(bad, 0);
  }
  EXPECT_EQ(g_handled, 4096);
  EXPECT_EQ(qrm_records_held() - before, 4096u);
  // A packet that does not add up is refused, never dispatched.
  int bad = 0;
  qrm_dispatch_nio_read_pkt(n, pkt, static_cast<uint32_t>(plen + 3), &bad);
  EXPECT_EQ(bad, 1);
  // The node's link goes: so do its open queries.
  qrm_hdl_nodeunconfig(n);
  EXPECT_EQ(qrm_records_held(), before);
}

}  // namespace

namespace {

TEST_F(Databases, TheDialogueOutsideTheEngine) {
  // Not the router engine: the start-up leaves the configuration alone.
  ncf_startup();
  EXPECT_EQ(netcfg_testing::DeclareDialogueOnce(), QBX_STS_OK);  // still free
  ncf_fdb_t* f = ncf_add_facility("DIAL", Own(), 2, 0, 0);
  f->fdb_status |= FDB_ST_STARTED;
  knl_net_full_id_t id;
  ncf_AliasedNameToId("10.9.9.9", &id);
  ncf_ndb_t* n = ncf_add_node_to_facility(f, "10.9.9.9", &id, 4);
  // Kinds without a handler are counted and accepted.
  for (uint8_t kind : {11, 14}) {
    uint8_t msg[2] = {NCF_HDR_TYP, kind};
    EXPECT_EQ(ncf_hdl_dialogue(nullptr, msg, sizeof msg, n, f, 0), QBX_STS_OK);
  }
  EXPECT_EQ(n->ndb_cn_ncf_queries_rcvd, 2u);
  // A router list, a router announced (here cut short) and a request to
  // announce one are taken as they come, even from a node outside the
  // facility.
  for (uint8_t kind : {27, 26, 28}) {
    uint8_t msg[2] = {NCF_HDR_TYP, kind};
    EXPECT_EQ(ncf_hdl_dialogue(nullptr, msg, sizeof msg, n, nullptr, 0), QBX_STS_OK) << int{kind};
  }
  // Not a configuration message.
  uint8_t other[2] = {'x', 1};
  EXPECT_EQ(ncf_hdl_dialogue(nullptr, other, sizeof other, n, f, 0), NCF_W_BADPARAM);
  // The link-watch query names a facility that no node has.
  ncf_fpd_t probe = {};
  std::snprintf(probe.fpd_f_name, sizeof probe.fpd_f_name, "%s", "$$NCF_INACTIVE_LINK_CHECK_QUERY");
  uint8_t msg[NCF_FPD_LEN];
  ncf_put_fpd(&probe, 1, msg);
  EXPECT_EQ(netcfg_testing::AskedByPartner(n, msg, sizeof msg), QBX_STS_FACNOTDEC);
  // A facility update cut short is refused.
  EXPECT_EQ(netcfg_testing::AskedByPartner(n, msg, NCF_FPD_PACKED_LEN - 1), NCF_W_BADPARAM);
  EXPECT_EQ(n->ndb_cn_ncf_queries_rcvd, 7u);
}

}  // namespace

// A node that the facility knows only through a template asks for a facility
// connection: it gets a block of its own with the template's roles, unless
// the request is refused, when the block goes again.
TEST_F(Databases, ATemplateAdmitsANodeToTheFacility) {
  const struct {
    const char* requester;
    uint8_t asked_as, requester_is;
    qbx_status_t want;
    bool block;
    uint32_t created, deleted;
  } cases[] = {
      {"10.9.8.7", 2, 4, QBX_STS_OK, true, 1, 0},                     // a backend asks this router
      {"10.9.8.8", 2, 1, QBX_STS_ROLESMISMATCH, false, 1, 1},         // as frontend: not the template's role
      {"10.9.7.7", 2, 4, QBX_STS_NODENOTCNFG, false, 0, 0},           // no template matches
  };
  for (const auto& c : cases) {
    ncf_fdb_t* f = ncf_add_facility("TPL", Own(), 2, 0, 0);
    f->fdb_status |= FDB_ST_STARTED;
    ncf_add_node_to_facility(f, "10.9.8.*", nullptr, 4);
    int existed = 0;
    ncf_ndb_t* n = ncf_create_ndb(c.requester, &existed);
    n->ndb_status |= NDB_CONFIGURED | NDB_FROMTEMPLATE;
    const uint32_t created = env_node_counters.ncf_template_fac_created;
    const uint32_t deleted = env_node_counters.ncf_template_fac_deleted;
    ncf_fpd_t req = {};
    req.fpd_role = c.asked_as;
    req.fpd_status = c.requester_is;
    req.fpd_n_siz = 3;
    std::snprintf(req.fpd_f_name, sizeof req.fpd_f_name, "%s", "TPL");
    req.fpd_f_id = 5;
    req.fpd_attr = c.requester_is;
    uint8_t msg[NCF_FPD_LEN];
    ncf_put_fpd(&req, 1, msg);
    EXPECT_EQ(netcfg_testing::AskedByPartner(n, msg, sizeof msg), c.want) << c.requester;
    ncf_fac_t* fac = ncf_find_facb(n, f);
    EXPECT_EQ(fac != nullptr, c.block) << c.requester;
    if (fac) {
      EXPECT_TRUE(fac->fac_be & ROL_CFG);
      EXPECT_EQ(fac->fac_rfn, 5u);
    }
    EXPECT_EQ(env_node_counters.ncf_template_fac_created - created, c.created) << c.requester;
    EXPECT_EQ(env_node_counters.ncf_template_fac_deleted - deleted, c.deleted) << c.requester;
    EXPECT_EQ(ncf_handle_to_ndb(n->ndb_sequence), n);  // the node entry stays
    evt_dispatch();
    ncf_reset_databases();
  }
}

// A frontend that a template admitted, connected for this facility alone,
// goes (the partner deletes the facility, or its link is removed): the link
// loss is heard with the node's name before the entry goes, and the entry
// goes with its one block, counted once.
TEST_F(Databases, ATemplateFrontendIsLostBeforeItsEntryGoes) {
  LinkHandlers();
  std::vector<std::string>& lost = LinkLosses();
  const struct {
    const char* what;
    void (*lose)(ncf_ndb_t* n, ncf_fdb_t* f);
  } cases[] = {
      {"the partner deletes the facility",
       [](ncf_ndb_t* n, ncf_fdb_t* f) {
         const uint8_t msg[2] = {NCF_HDR_TYP, NCF_K_FAC_DEL};
         EXPECT_EQ(ncf_hdl_del_message(msg, sizeof msg, n, f), NCF_S_NORMAL);
       }},
      {"the link is removed", [](ncf_ndb_t* n, ncf_fdb_t*) { ncf_remove_link(n, QBX_STS_PROTOCOL); }},
  };
  const char* kP = "10.9.8.7";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ncf_fdb_t* f = ncf_add_facility("TPL", Own(), 2, 0, 0);
    f->fdb_status |= FDB_ST_STARTED;
    ncf_add_node_to_facility(f, Own(), nullptr, 2);
    knl_net_full_id_t id;
    ncf_AliasedNameToId(kP, &id);
    // The entry as the template's admission leaves it: one block, known to
    // the partner by its number.
    ncf_ndb_t* n = ncf_add_node_to_facility(f, kP, &id, 1);
    n->ndb_status |= NDB_CONFIGURED | NDB_FROMTEMPLATE | NDB_CONNECTED;
    ncf_fac_t* fac = ncf_find_facb(n, f);
    ASSERT_NE(fac, nullptr);
    fac->fac_rfn = 5;
    ncf_incr_reasons(ncf_ev_rtr_fe_gain, n, fac);
    evt_dispatch();
    lost.clear();
    const uint32_t deleted = env_node_counters.ncf_template_fac_deleted;
    c.lose(n, f);
    evt_dispatch();
    EXPECT_EQ(lost, std::vector<std::string>{kP});
    EXPECT_EQ(ncf__get_node_ptr_in_ndb(kP), nullptr);
    EXPECT_EQ(env_node_counters.ncf_template_fac_deleted - deleted, 1u);
    ncf_reset_databases();
  }
}

// A router that a frontend is asking, and so holds the link for, is
// forgotten in the facility when it loses its last role there (its router
// role, or the frontend's own role goes): the link goes with the last
// reason, its loss is heard with the router's name, and only then does the
// router's entry go with its one block.
TEST_F(Databases, ARouterForgottenWhileAskedIsLostBeforeItsEntryGoes) {
  LinkHandlers();
  netcfg_testing::StartDeletionOnce();
  std::vector<std::string>& lost = LinkLosses();
  const char* kR = "10.1.2.4";
  const struct {
    const char* what;
    void (*remove)(ncf_fdb_t* f, ncf_ndb_t* r);
  } cases[] = {
      {"the router's role goes", [](ncf_fdb_t* f, ncf_ndb_t* r) { ncf_delete_tr(r, f); }},
      {"the own frontend role goes", [](ncf_fdb_t* f, ncf_ndb_t*) { ncf_delete_fe(NCF_NDB_SELF, f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ncf_fdb_t* f = ncf_add_facility("ASK", Own(), 1, 0, 0);
    ncf_add_node_to_facility(f, Own(), nullptr, 1);
    knl_net_full_id_t id;
    ASSERT_EQ(ncf_AliasedNameToId(kR, &id), QBX_STS_OK);
    ncf_ndb_t* r = ncf_add_node_to_facility(f, kR, &id, 2);
    f->fdb_status |= FDB_ST_STARTED;
    // As the facility's start leaves it, configured for this facility; (no
    // link is set up in this process:) its link taken as up.
    r->ndb_status |= NDB_CONFIGURED | NDB_CONNECTED;
    r->ndb_faccnt = 1;
    f->fdb_trsrch = ncf_waiting;
    ncf_first_rtrsearch(f);
    ASSERT_EQ(f->fdb_trsrch, static_cast<uint32_t>(ncf_asking));
    ASSERT_EQ(r->ndb_reasons, 1u);
    evt_dispatch();
    lost.clear();
    c.remove(f, r);
    evt_dispatch();
    EXPECT_EQ(lost, std::vector<std::string>{kR});
    EXPECT_EQ(ncf__get_node_ptr_in_ndb(kR), nullptr);
    // Only the own block is left in the facility.
    EXPECT_EQ(f->members.size(), 1u);
    ncf_reset_databases();
  }
}

// A router forgotten in the facility stays there, unconfigured, until the
// events raised about it have run. A TRIM that takes its router role and
// then the own one forgets every other block again, and a deletion of the
// facility in the same turn unconfigures every member; a frontend added in
// that turn is configured alone. The router is unconfigured once, heard
// with its name, and its entry goes.
TEST_F(Databases, ARouterForgottenTwiceInOneTrimIsUnconfiguredOnce) {
  netcfg_testing::StartDeletionOnce();
  // The configuration events of the router watched, by its name as the
  // listeners read it; and a command run once in the turn of its
  // unconfiguration, after it.
  static std::vector<std::pair<int, std::string>> heard;
  static ncf_ndb_t* watched = nullptr;
  static void (*in_turn)() = nullptr;
  static bool listening = false;
  if (!listening) {
    for (int e : {22, 23})
      evt_listen(env_sbs_ncf, e, [](int32_t, int32_t evtcod, void* msgptr, int32_t) -> qbx_status_t {
        ncf_ndb_t* n = static_cast<ncf_cbd_t*>(msgptr)->p_ndb;
        if (watched && n == watched) heard.emplace_back(evtcod, n->ndb_name.c_str());
        if (evtcod == 23 && n == watched && in_turn) std::exchange(in_turn, nullptr)();
        return QBX_STS_OK;
      });
    listening = true;
  }
  static ncf_fdb_t* f = nullptr;
  const char* kR2 = "10.1.2.7";
  const struct {
    const char* what;
    uint8_t then;  // the second operation, on the own node
    void (*in_turn)();
  } cases[] = {
      {"the own router role goes next", 20, nullptr},
      {"the facility is deleted next", 3, nullptr},
      {"a frontend is added in the turn", 0,
       [] {
         knl_net_full_id_t fe;
         ASSERT_EQ(ncf_AliasedNameToId("10.1.2.9", &fe), QBX_STS_OK);
         ncf_msg_t op = {{NCF_HDR_TYP, 16}, {}, {}};
         ncf_cfg_dispatch(ncf_add_node_to_facility(f, "10.1.2.9", &fe, 1), f, &op);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    f = ncf_add_facility("TRIM", Own(), 3, 0, 0);
    ncf_add_node_to_facility(f, Own(), nullptr, 3);
    knl_net_full_id_t id2, id3;
    ASSERT_EQ(ncf_AliasedNameToId(kR2, &id2), QBX_STS_OK);
    ASSERT_EQ(ncf_AliasedNameToId("10.1.2.8", &id3), QBX_STS_OK);
    ncf_ndb_t* r2 = ncf_add_node_to_facility(f, kR2, &id2, 2);
    ncf_add_node_to_facility(f, "10.1.2.8", &id3, 2);
    // Started: every member configured by this facility alone.
    for (ncf_fac_t* fac : f->members) {
      fac->fac_status_bits |= 1u;
      if (fac->fac_ndb == NCF_NDB_SELF) continue;
      fac->fac_ndb->ndb_status |= NDB_CONFIGURED;
      fac->fac_ndb->ndb_faccnt = 1;
    }
    f->fdb_status |= FDB_ST_STARTED;
    evt_dispatch();
    heard.clear();
    watched = r2;
    in_turn = c.in_turn;
    ncf_msg_t op = {{NCF_HDR_TYP, 20}, {}, {}};
    ncf_cfg_dispatch(r2, f, &op);
    if (c.then) {
      ncf_msg_t next = {{NCF_HDR_TYP, c.then}, {}, {}};
      ncf_cfg_dispatch(NCF_NDB_SELF, f, &next);
    }
    evt_dispatch();
    const std::vector<std::pair<int, std::string>> want = {{23, kR2}};
    EXPECT_EQ(heard, want);
    EXPECT_EQ(ncf__get_node_ptr_in_ndb(kR2), nullptr);
    watched = nullptr;
    in_turn = nullptr;
    ncf_reset_databases();
  }
}

// The configuration events 22 and 23 of the nodes whose names start with
// `prefix` (7 characters), heard from the first call on; one list per prefix.
std::vector<std::pair<int, std::string>>& ConfigEventsHeard(const char* prefix) {
  static std::map<std::string, std::vector<std::pair<int, std::string>>> heard;
  static bool listening = false;
  if (!listening) {
    for (int e : {22, 23})
      evt_listen(env_sbs_ncf, e, [](int32_t, int32_t evtcod, void* msgptr, int32_t) -> qbx_status_t {
        ncf_ndb_t* n = static_cast<ncf_cbd_t*>(msgptr)->p_ndb;
        if (n == NCF_NDB_SELF) return QBX_STS_OK;
        auto it = heard.find(std::string(n->ndb_name.c_str()).substr(0, 7));
        if (it != heard.end()) it->second.emplace_back(evtcod, n->ndb_name.c_str());
        return QBX_STS_OK;
      });
    listening = true;
  }
  return heard[prefix];
}

// Two facilities routed by this node alone, configured and started, with
// `node` a backend of the second; the node's entry.
ncf_ndb_t* TwoStartedFacilities(const char* first, const char* second, const char* node, knl_net_full_id_t* id,
                                ncf_fdb_t** f1, ncf_fdb_t** f2) {
  *f1 = ncf_add_facility(first, Own(), 2, 0, 0);
  *f2 = ncf_add_facility(second, Own(), 2, 0, 0);
  ncf_add_node_to_facility(*f1, Own(), nullptr, 2);
  ncf_add_node_to_facility(*f2, Own(), nullptr, 2);
  ncf_ndb_t* n = ncf_add_node_to_facility(*f2, node, id, 4);
  ncf_report_link_config(*f1);
  ncf_report_link_config(*f2);
  (*f1)->fdb_status |= FDB_ST_STARTED;
  (*f2)->fdb_status |= FDB_ST_STARTED;
  evt_dispatch();
  return n;
}

// A facility that its deletion has stopped has had its members unconfigured,
// and its entries go without being unconfigured again: a node added to it
// then is neither configured nor counted by it.
TEST_F(Databases, AFacilityBeingDeletedIsNotExtended) {
  netcfg_testing::StartDeletionOnce();
  std::vector<std::pair<int, std::string>>& heard = ConfigEventsHeard("10.4.4.");
  const char* kN = "10.4.4.1";  // a backend of PY, added to PX too
  const char* kM = "10.4.4.2";  // new, added to PX only
  knl_net_full_id_t idn, idm;
  ASSERT_EQ(ncf_AliasedNameToId(kN, &idn), QBX_STS_OK);
  ASSERT_EQ(ncf_AliasedNameToId(kM, &idm), QBX_STS_OK);
  ncf_fdb_t *px, *py;
  ncf_ndb_t* n = TwoStartedFacilities("PX", "PY", kN, &idn, &px, &py);
  ASSERT_EQ(n->ndb_faccnt, 1u);
  heard.clear();
  // PX's deletion asked for and begun.
  px->fdb_status |= FDB_ST_MARKDEL;
  ncf_msg_t del = {{NCF_HDR_TYP, 3}, {}, {}};
  ncf_cfg_dispatch(NCF_NDB_SELF, px, &del);
  evt_dispatch();
  // Both nodes given the backend role in PX in the next turn.
  ncf_msg_t be = {{NCF_HDR_TYP, 18}, {}, {}};
  ncf_cfg_dispatch(ncf_add_node_to_facility(px, kN, &idn, 4), px, &be);
  ncf_ndb_t* m = ncf_add_node_to_facility(px, kM, &idm, 4);
  ncf_cfg_dispatch(m, px, &be);
  evt_dispatch();
  EXPECT_EQ(n->ndb_faccnt, 1u);
  EXPECT_EQ(m->ndb_faccnt, 0u);
  EXPECT_FALSE(m->ndb_status & NDB_CONFIGURED);
  EXPECT_EQ(heard, (std::vector<std::pair<int, std::string>>{}));
  heard.clear();
  // PX's entries go; then PY, N's only facility, stops.
  ncf_delete_fdb(px);
  ncf_report_link_uncnfg(py);
  evt_dispatch();
  const std::vector<std::pair<int, std::string>> want = {{23, kN}};
  EXPECT_EQ(heard, want);
  EXPECT_EQ(n->ndb_faccnt, 0u);
  EXPECT_FALSE(n->ndb_status & NDB_CONFIGURED);
}

// A role given in the turn in which a facility's deletion begins, before the
// facility stops, is counted as any other: the stop takes back only what the
// facility counted, and a node that another facility uses stays configured.
TEST_F(Databases, ARoleGivenBeforeADeletedFacilityStopsIsTakenBackByTheStop) {
  netcfg_testing::StartDeletionOnce();
  std::vector<std::pair<int, std::string>>& heard = ConfigEventsHeard("10.4.5.");
  const char* kN = "10.4.5.1";  // a backend of QY, added to QX too
  const char* kM = "10.4.5.2";  // new, added to QX only
  knl_net_full_id_t idn, idm;
  ASSERT_EQ(ncf_AliasedNameToId(kN, &idn), QBX_STS_OK);
  ASSERT_EQ(ncf_AliasedNameToId(kM, &idm), QBX_STS_OK);
  ncf_fdb_t *qx, *qy;
  ncf_ndb_t* n = TwoStartedFacilities("QX", "QY", kN, &idn, &qx, &qy);
  ASSERT_EQ(n->ndb_faccnt, 1u);
  heard.clear();
  // QX's deletion begun, and both nodes given the backend role in QX in the
  // same turn, before QX stops.
  qx->fdb_status |= FDB_ST_MARKDEL;
  ncf_msg_t del = {{NCF_HDR_TYP, 3}, {}, {}};
  ncf_cfg_dispatch(NCF_NDB_SELF, qx, &del);
  ncf_msg_t be = {{NCF_HDR_TYP, 18}, {}, {}};
  ncf_cfg_dispatch(ncf_add_node_to_facility(qx, kN, &idn, 4), qx, &be);
  ncf_ndb_t* m = ncf_add_node_to_facility(qx, kM, &idm, 4);
  ncf_cfg_dispatch(m, qx, &be);
  evt_dispatch();
  EXPECT_FALSE(qx->fdb_status & FDB_ST_STARTED);
  EXPECT_EQ(n->ndb_faccnt, 1u);
  EXPECT_TRUE(n->ndb_status & NDB_CONFIGURED);
  EXPECT_EQ(m->ndb_faccnt, 0u);
  const std::vector<std::pair<int, std::string>> want = {{22, kM}, {23, kM}};
  EXPECT_EQ(heard, want);
  heard.clear();
  // QX's entries go; then QY, N's only facility, stops.
  ncf_delete_fdb(qx);
  ncf_report_link_uncnfg(qy);
  evt_dispatch();
  EXPECT_EQ(heard, (std::vector<std::pair<int, std::string>>{{23, kN}}));
  EXPECT_EQ(n->ndb_faccnt, 0u);
}

// A facility's start and its stop are each counted once in the node's
// counters, the stop also while the facility's deletion is pending (the
// deletion is what raises it).
TEST_F(Databases, AFacilitysStartAndStopAreCountedOnceEach) {
  netcfg_testing::StartDeletionOnce();
  static bool listening = false;
  if (!listening) {
    for (int e : {2, 3}) evt_listen(env_sbs_ncf, e, ncf_add_fac_evt_counters);
    listening = true;
  }
  ncf_fdb_t* f = ncf_add_facility("COUNTED", Own(), 2, 0, 0);
  ncf_add_node_to_facility(f, Own(), nullptr, 2);
  const uint64_t up = env_node_counters.ncf_facility_up;
  const uint64_t down = env_node_counters.ncf_facility_down;
  ncf_msg_t start = {{NCF_HDR_TYP, 2}, {}, {}};
  ncf_cfg_dispatch(NCF_NDB_SELF, f, &start);
  evt_dispatch();
  EXPECT_EQ(env_node_counters.ncf_facility_up - up, 1u);
  EXPECT_EQ(env_node_counters.ncf_facility_down - down, 0u);
  f->fdb_status |= FDB_ST_MARKDEL;
  ncf_msg_t del = {{NCF_HDR_TYP, 3}, {}, {}};
  ncf_cfg_dispatch(NCF_NDB_SELF, f, &del);
  evt_dispatch();
  EXPECT_EQ(env_node_counters.ncf_facility_up - up, 1u);
  EXPECT_EQ(env_node_counters.ncf_facility_down - down, 1u);
}

// Failed links are kept by name and reason text in a ring of ten; the
// eleventh overwrites the first, and long names are cut.
TEST_F(Databases, FailedLinksRingOfTen) {
  env_node_counters.ncf_acceptfailnext = 0;
  for (int i = 0; i < 11; ++i) ncf_LogFailLink(("LINK" + std::to_string(i)).c_str(), QBX_STS_NOTRECOGNISED);
  EXPECT_STREQ(env_node_counters.ncf_acceptfaillink0, "LINK10");
  EXPECT_STREQ(env_node_counters.ncf_acceptfaillink9, "LINK9");
  EXPECT_STREQ(env_node_counters.ncf_acceptfailrsn9, "node not recognized");
  EXPECT_EQ(env_node_counters.ncf_acceptfailnext, 1u);
  ncf_LogFailLink(std::string(100, 'N').c_str(), QBX_STS_NOTRECOGNISED);
  EXPECT_EQ(std::string(env_node_counters.ncf_acceptfaillink1), std::string(39, 'N'));
  EXPECT_EQ(env_node_counters.ncf_acceptfailnext, 2u);
}
