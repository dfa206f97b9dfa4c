// The information classes of the transaction manager, read by SHOW
// TRANSACTION: "ftx" the transactions this node holds as a frontend, "rtx"
// as a router (with the backends of each), "btx" as a backend (with the
// key ranges of each, their servers and their key-range blocks); and by
// SHOW PARTITION /BACKEND: "bpt" the key ranges this node serves as a
// backend, with their servers and transactions, their partitions, their
// partitions' counters and the routers' views of them.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "router/lib/api/api_info.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/ncf_info.h"
#include "router/lib/netcfg/rsc_engine.h"
#include "router/lib/txn/crm.h"
#include "router/lib/txn/crm_engine.h"

namespace {

using api_info::Field;
using api_info::Visit;

template <typename T, typename F>
Field Make(const char* name, F f) {
  return Field{name, [f](const void* rec) -> std::string { return f(static_cast<const T*>(rec)); }};
}

std::string FacName(const ncf_fdb_t* f) {
  return f ? std::string(f->fdb_f_name, strnlen(f->fdb_f_name, sizeof f->fdb_f_name)) : "";
}
std::string NodeName(const ncf_ndb_t* n) { return n ? n->ndb_name : ""; }
// The node whose journal holds a key-range transaction: the one it was
// recovered from, or this node (a zero id).
std::string JournalNode(const knl_net_full_id_t& id) {
  knl_net_full_id_t node = id;
  if (knl_net_id_is_zero(&id)) knl_net_get_my_full_id(&node);
  char name[256] = "";
  knl_net_id_to_name(&node, name, sizeof name);
  return name;
}
std::string User(const crm_tx_dx_t& d) { return std::string(d.fe_user, strnlen(d.fe_user, sizeof d.fe_user)); }
std::string Time(const crm_tx_dx_t& d) {
  char text[64] = "";
  tim_timblk_to_string(&d.tx_start_time, text, sizeof text);
  return text;
}

// The fields every transaction block has.
template <typename T>
std::vector<Field> Descriptor(const char* node_item, ncf_ndb_t* T::*node) {
  return {
      Make<T>("tb_txdx.tx_id", [](const T* r) { return crm_tid_text(r->tb_txdx.tx_id); }),
      Make<T>("fac_id", [](const T* r) { return FacName(r->fac_id); }),
      Make<T>("tb_txdx.fe_user", [](const T* r) { return User(r->tb_txdx); }),
      Make<T>("state", [](const T* r) { return std::to_string(r->state); }),
      Make<T>("tb_txdx.tx_start_time", [](const T* r) { return Time(r->tb_txdx); }),
      Make<T>(node_item, [node](const T* r) { return NodeName(r->*node); }),
  };
}

// A class of one role's transaction blocks, walked in creation order.
template <typename T>
api_info::InfoClass TxClass(const char* name, const char* type_name, crm_table<T>& (*table)(),
                            std::vector<Field> fields) {
  api_info::InfoClass c;
  c.name = name;
  c.name_field = "tb_txdx.tx_id";
  c.objects = [table](const Visit& visit) {
    bool go = true;
    table().for_each([&](T* b) { go = go && visit(b); });
  };
  c.paths.push_back(api_info::DescribedTablePath(type_name, std::move(fields)));
  return c;
}

crm_table<crm_fe_tx_block>& FrontendBlocks() { return crm_the_frontend().blocks(); }
crm_table<crm_tr_tx_block>& RouterBlocks() { return crm_the_router().blocks(); }
crm_table<crm_be_tx_block>& BackendBlocks() { return crm_the_backend().blocks(); }

template <typename T>
void Append(std::vector<Field>* to, std::vector<Field> more) {
  to->insert(to->end(), more.begin(), more.end());
}

api_info::InfoClass Frontend() {
  using T = crm_fe_tx_block;
  std::vector<Field> f = Descriptor<T>("tr_ndbptr", &T::tr_ndbptr);
  Append<T>(&f, {Make<T>("enqs_from_rq", [](const T* r) { return std::to_string(r->enqs_from_rq); }),
                 Make<T>("replys_rcvd", [](const T* r) { return std::to_string(r->replys_rcvd); })});
  return TxClass<T>("ftx", "crm_fe_tx_block", FrontendBlocks, f);
}

api_info::InfoClass Router() {
  using T = crm_tr_tx_block;
  using E = crm_be_list_entry;
  std::vector<Field> f = Descriptor<T>("fe_ndbptr", &T::fe_ndbptr);
  Append<T>(&f, {Make<T>("nr_tx_enqs", [](const T* r) { return std::to_string(r->nr_tx_enqs); })});
  api_info::InfoClass c = TxClass<T>("rtx", "crm_tr_tx_block", RouterBlocks, f);
  api_info::Path backends = api_info::DescribedTablePath(
      "crm_be_list_entry",
      {Make<E>("be_ndbptr", [](const E* e) { return NodeName(e->be_ndbptr); }),
       Make<E>("be_state", [](const E* e) { return std::to_string(e->be_state); }),
       Make<E>("kr_id", [](const E* e) { return std::to_string(e->kr_id); }),
       Make<E>("first_enq_nr", [](const E* e) { return std::to_string(e->first_enq_nr); }),
       Make<E>("nr_enqs", [](const E* e) { return std::to_string(e->nr_enqs); }),
       Make<E>("kr_state", [](const E* e) { return std::to_string(e->kr_state); })});
  backends.related = [](const void* obj, const Visit& visit) {
    for (const E& e : static_cast<const T*>(obj)->bles)
      if (!visit(&e)) return;
  };
  c.paths.push_back(backends);
  return c;
}

// The fields of a transaction's part in one key range.
std::vector<Field> TxKrFields() {
  using K = crm_tx_kr_block;
  return {Make<K>("invocation", [](const K* k) { return std::to_string(k->invocation); }),
          Make<K>("sr_state", [](const K* k) { return std::to_string(k->sr_state); }),
          Make<K>("jnl_node_id", [](const K* k) { return JournalNode(k->jnl_node_id); }),
          Make<K>("jnl_state", [](const K* k) { return std::to_string(k->jnl_state); }),
          Make<K>("first_enq_nr", [](const K* k) { return std::to_string(k->first_enq_nr); }),
          Make<K>("nr_enqs", [](const K* k) { return std::to_string(k->enqs_from_tr); }),
          Make<K>("nr_replys", [](const K* k) { return std::to_string(k->nr_replys); })};
}

// Server blocks: the server's process, then the block's described fields.
api_info::Path ServersPath() {
  return api_info::DescribedTablePath(
      "crm_server_block", {Make<crm_server_block>("pid", [](const crm_server_block* s) {
        char text[16];
        std::snprintf(text, sizeof text, "%X", s->pid);
        return std::string(text);
      })});
}

// The key ranges of the backend, in the order their blocks were made: the
// servers of each, its transactions' parts in it, the partition of its
// facility's declaration that it serves, the partition's counters, the
// routers' views of the partition and the nodes of those routers.
api_info::InfoClass KeyRanges() {
  using K = crm_kr_block;
  api_info::InfoClass c;
  c.name = "bpt";
  c.name_field = "kr_id";
  c.objects = [](const Visit& visit) {
    for (const auto& k : crm_the_backend().krbs())
      if (!visit(k.get())) return;
  };
  c.paths.push_back(api_info::DescribedTablePath(
      "crm_kr_block", {Make<K>("fac_id", [](const K* k) { return FacName(k->fac_id); })}));
  api_info::Path servers = ServersPath();
  servers.related = [](const void* obj, const Visit& visit) {
    for (const auto& s : static_cast<const K*>(obj)->servers)
      if (!visit(s.get())) return;
  };
  c.paths.push_back(servers);
  api_info::Path parts = api_info::DescribedTablePath("crm_tx_kr_block", TxKrFields());
  parts.related = [](const void* obj, const Visit& visit) {
    for (crm_tx_kr_block* t : crm_the_backend().tkbs_of(const_cast<K*>(static_cast<const K*>(obj))))
      if (!visit(t)) return;
  };
  c.paths.push_back(parts);
  // The partition of the key range in its facility's declaration record.
  auto partition_of = [](const void* obj) -> const rsc_ppb_t* {
    const K* k = static_cast<const K*>(obj);
    rsc_fad_t* d = k->fac_id ? rsc_get_fad_or_null(k->fac_id) : nullptr;
    return d ? rsc_get_ppb(d, k->kr_id) : nullptr;
  };
  api_info::Path partition = rsc_info_partition_path();
  partition.related = [partition_of](const void* obj, const Visit& visit) {
    if (const rsc_ppb_t* p = partition_of(obj)) visit(p);
  };
  c.paths.push_back(partition);
  api_info::Path counters = api_info::DescribedPath("rsc_prt_counter_t");
  counters.related = [](const void* obj, const Visit& visit) {
    if (const rsc_prt_counter_t* n = rsc_counters(static_cast<const K*>(obj)->kr_id)) visit(n);
  };
  c.paths.push_back(counters);
  api_info::Path views = rsc_info_router_views_path();
  views.related = [partition_of](const void* obj, const Visit& visit) {
    if (const rsc_ppb_t* p = partition_of(obj))
      for (const auto& t : p->tpsbs)
        if (!visit(t.get())) return;
  };
  c.paths.push_back(views);
  api_info::Path nodes = ncf_info_node_path();
  nodes.related = [partition_of](const void* obj, const Visit& visit) {
    if (const rsc_ppb_t* p = partition_of(obj))
      for (const auto& t : p->tpsbs)
        if (t->tpsb_ndbptr && !visit(t->tpsb_ndbptr)) return;
  };
  c.paths.push_back(nodes);
  return c;
}

api_info::InfoClass Backend() {
  using T = crm_be_tx_block;
  using K = crm_tx_kr_block;
  std::vector<Field> f = Descriptor<T>("tr_ndbptr", &T::tr_ndbptr);
  Append<T>(&f, {Make<T>("nr_tx_enqs", [](const T* r) { return std::to_string(r->nr_tx_enqs); })});
  api_info::InfoClass c = TxClass<T>("btx", "crm_be_tx_block", BackendBlocks, f);

  // The key ranges of the transaction, then what each leads to.
  auto each_tkb = [](const void* obj, const std::function<bool(const K*)>& visit) {
    for (const auto& k : static_cast<const T*>(obj)->tkbs)
      if (!visit(k.get())) return;
  };
  api_info::Path ranges = api_info::DescribedTablePath("crm_tx_kr_block", TxKrFields());
  ranges.related = [each_tkb](const void* obj, const Visit& visit) { each_tkb(obj, visit); };
  c.paths.push_back(ranges);

  api_info::Path blocks = api_info::DescribedTablePath(
      "crm_kr_block", {Make<crm_kr_block>("kr_id", [](const crm_kr_block* k) { return std::to_string(k->kr_id); })});
  blocks.related = [each_tkb](const void* obj, const Visit& visit) {
    each_tkb(obj, [&](const K* k) { return !k->krb_ptr || visit(k->krb_ptr); });
  };
  c.paths.push_back(blocks);

  // Key ranges still recovering: none are kept apart from the active ones.
  api_info::Path recovering = api_info::TablePath("crm_tr_block", {});
  recovering.related = [](const void*, const Visit&) {};
  c.paths.push_back(recovering);

  api_info::Path servers = ServersPath();
  servers.related = [each_tkb](const void* obj, const Visit& visit) {
    each_tkb(obj, [&](const K* k) { return !k->srb_ptr || visit(k->srb_ptr); });
  };
  c.paths.push_back(servers);
  return c;
}

}  // namespace

bool crm_kr_view(uint32_t kr_id, rsc_crm_kr_view_t* out) {
  crm_backend& be = crm_the_backend();
  const crm_kr_block* k = be.find_krb(kr_id);
  if (!k) return false;
  *out = {};
  for (const auto& s : k->servers)
    if (s->tkb_ptr) ++out->active_servers;
  out->free_servers = static_cast<uint32_t>(k->srb_free_q.size());
  be.blocks().for_each([&](crm_be_tx_block* b) {
    for (const auto& t : b->tkbs)
      if (t->krb_ptr == k && !t->doomed) ++out->txns;
  });
  out->rec_be_txs = k->rec_be_txs;
  return true;
}

void crm_info_first_call(void) {
  // The blocks that hold their first fields as their descriptions give them.
  api_info::LiveLayout("crm_be_list_entry", "commit_seq_nr");
  api_info::LiveLayout("crm_server_block", "sflags");
  // Where the other blocks hold the fields of their descriptions: every one
  // but the queues, which they keep in containers of their own.
#define P(member) API_INFO_PLACE(crm_fe_tx_block, member)
  api_info::LivePlaces("crm_fe_tx_block", {
      P(tr_ndbptr), P(fac_id), P(tb_txdx), P(state), P(ch_id), P(rq_tx_seq_nr), P(ipchdl), P(tx_to_id),
      P(enqs_from_rq), P(enqs_to_tr), P(uncertain), P(replayed), P(rsnsts), P(replys_rcvd), P(timoutms),
      P(usrhdl)
  });
#undef P
#define P(member) API_INFO_PLACE(crm_tr_tx_block, member)
  api_info::LivePlaces("crm_tr_tx_block", {
      P(fe_ndbptr), P(fac_id), P(tb_txdx), P(state), P(rsnsts), P(status), P(uncertain), P(nr_tx_enqs),
      P(forget_wait_secs), P(crp_in_prg), P(replay_reqd), P(deferred_replay_reqd), P(nodstfnds_ignored),
      P(nr_votes_rcvd), P(fe_notified)
  });
#undef P
#define P(member) API_INFO_PLACE(crm_be_tx_block, member)
  api_info::LivePlaces("crm_be_tx_block", {
      P(tr_ndbptr), P(fac_id), P(tb_txdx), P(state), P(rsnsts), P(status), P(nr_tx_enqs), P(replay_to_id),
      P(crp_in_prg), P(forget_in_prg)
  });
#undef P
#define P(member) API_INFO_PLACE(crm_kr_block, member)
  api_info::LivePlaces("crm_kr_block", {
      P(next_sec_guess_tkb_ptr), P(kr_id), P(fac_id), P(commit_seq_nr), P(last_sr_msg_time),
      P(free_sr_wait_time), P(kr_state), P(rec_next_tx_state), P(rec_be_txs), P(rec_be), P(rec_txdx),
      P(rec_next_ctxt), P(csn_changed), P(rec_last_tx_state), P(prv_rec_be), P(first_prv_be_time),
      P(shd_rec_txs_done), P(crm_krid), P(rvy_krid), P(kr_start_time), P(active_txs_rescheduled),
      P(cur_sr_unvoted_csn), P(cur_deferred_commits)
  });
#undef P
#define P(member) API_INFO_PLACE(crm_tx_kr_block, member)
  api_info::LivePlaces("crm_tx_kr_block", {
      P(betb_ptr), P(srb_ptr), P(krb_ptr), P(sr_state), P(jnl_state), P(jnl_node_id), P(jnl_entry),
      P(first_enq_nr), P(last_enq_nr), P(enqs_from_tr), P(enqs_to_sr), P(nr_replys), P(rsnsts), P(invocation),
      P(all_enqs_rcvd), P(commit_seq_nr), P(kr_state), P(tr_link_lost), P(read_only), P(srv_died_cmt),
      P(in_wait_q), P(rec_done_write_in_prg), P(nr_servers_killed)
  });
#undef P
  api_info::RegisterClass(Frontend());
  api_info::RegisterClass(Router());
  api_info::RegisterClass(Backend());
  api_info::RegisterClass(KeyRanges());
}
