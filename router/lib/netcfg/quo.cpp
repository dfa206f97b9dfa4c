// Quorum records, their query messages, views, the quorum master and the
// evaluation, and their reactions to the network configuration's events.
#include "router/lib/netcfg/quo.h"

#include <cinttypes>
#include <cstdio>
#include <cctype>
#include <cstring>

#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/netcfg/ncf_fac.h"
#include "router/lib/netcfg/ncf_msgs.h"
#include "router/lib/netcfg/netcfg.h"
#include "router/lib/netcfg/wire_bytes.h"

namespace {

constexpr int kSbs = env_sbs_quo;
constexpr uint32_t kListSize = 1000;
constexpr uint32_t kTick = 10;
qrm_qcr_t* g_ctx = nullptr;
bool g_started = false;
uint32_t g_timer = 0;

using ncf_wire::Get16;
using ncf_wire::GetId;
using ncf_wire::Get32;
using ncf_wire::Put16;
using ncf_wire::PutId;
using ncf_wire::Put32;

bool Quorate(uint32_t state) { return state == quo_uncertain || state == quo_quorate; }

void CheckRole(const quo_qri_t* q) {
  if (q->role > quo_role_backend) KNL_DIE("unexpected role");
}

const char* facility_and_role_string(const quo_qri_t* q) {
  static char buf[100];
  std::snprintf(buf, sizeof buf, "%s/%s", q->p_fdb_owner->fdb_f_name, q->role == quo_role_router ? "router" : "backend");
  return buf;
}

const char* NodeName(uint32_t seq) {
  ncf_ndb_t* n = seq ? ncf_handle_to_ndb(seq) : nullptr;
  return n ? n->ndb_name.c_str() : "NULL";
}

// The name of a node id, up to its first white space.
const char* NodenameString(const knl_net_full_id_t* id) {
  static char buf[128];
  buf[0] = '\0';
  knl_net_id_to_name(id, buf, sizeof buf);
  buf[sizeof buf - 1] = '\0';
  for (char* c = buf; *c; ++c)
    if (std::isspace(static_cast<unsigned char>(*c))) {
      *c = '\0';
      break;
    }
  return buf;
}

// A query as it goes or came: its header, then each of its node infos.
void trace_query(const quo_qry_hdr_t& h, const std::vector<quo_node_info_t>& infos) {
  ERR_TRACE(kSbs, "%s, colleagues:[%d(%d/%d)], partners:[%d(%d/%d)] (q,r/c), snd: %s", quo_query_code_string(h.qry_code),
            h.colleagues.nr_quorate, h.colleagues.nr_reachable, h.colleagues.nr_configured, h.partners.nr_quorate,
            h.partners.nr_reachable, h.partners.nr_configured, quo_state_string(h.sender_quorum_state));
  for (const quo_node_info_t& i : infos)
    ERR_TRACE(kSbs, "  - partner node %s, sts %s, attr 0x%x, fes: %d/%d (cnctd/cfg)", NodenameString(&i.node_id),
              quo_node_status_string(i.node_status), i.node_attr, i.nr_fes_connected, i.nr_fes_configured);
}

// Each operation names itself on entry and exit, indented by its nesting.
// Both lines carry the routine and the line where the operation is declared
// (QUO_OPERATION), as the routine's other lines do, so that a trace
// condition on the routine selects them too; the name they show is the
// routine's own. Each declaration keeps its own decision for each of the two
// lines while the trace id is unchanged, as a trace point does.
int g_depth = 0;
struct OperationSite {
  const char* function;
  unsigned line;
  uint32_t generation[2];
  int on[2];
};
class Operation {
 public:
  explicit Operation(OperationSite* site) : site_(site) {
    if (Decide(0, "WW %*s %s Enter"))
      err_new_write_trace(kSbs, __FILE__, site_->function, site_->line, "WW %*s %s Enter", site_->on[0], 2 * g_depth,
                          "", site_->function);
    ++g_depth;
  }
  ~Operation() {
    --g_depth;
    if (Decide(1, "WW %*s %s Exit "))
      err_new_write_trace(kSbs, __FILE__, site_->function, site_->line, "WW %*s %s Exit ", site_->on[1], 2 * g_depth,
                          "", site_->function);
  }
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

 private:
  // Whether the line `which` (0 entry, 1 exit) goes to the trace service.
  bool Decide(int which, const char* text) {
    if (!err_global_trace_id) return false;
    const uint32_t word = err_trace_generation();
    if (word != site_->generation[which]) {
      site_->on[which] = err_new_check_trace_state(kSbs, __FILE__, site_->function, text);
      site_->generation[which] = word;
    }
    return site_->on[which] || err_trace_log_enabled;
  }
  OperationSite* site_;
};

#define QUO_OPERATION()                                                         \
  static OperationSite quo_operation_site_{__func__, __LINE__, {0, 0}, {0, 0}}; \
  Operation quo_operation_(&quo_operation_site_)

bool SameNode(knl_net_full_id_t* a, knl_net_full_id_t* b) {
  if (knl_net_compare_ids(a, b) != 0) return false;
  if (a->cpl_flg && !b->cpl_flg)
    *b = *a;
  else if (b->cpl_flg)
    *a = *b;
  return true;
}

// The record's partners, ascending by node id: every configured one (kind
// 0) or the reachable ones (kind 1).
std::vector<ncf_ndb_t*> get_partner_participant_list(const quo_qri_t* q, int kind) {
  QUO_OPERATION();
  CheckRole(q);
  ncf_ndb_t* list[kListSize] = {};
  uint32_t sel = q->role == quo_role_router ? NCF_LD_ABR : NCF_LD_ARB;
  int subset = kind == 0 ? NCF_SUBSET_CONFIGURED : NCF_SUBSET_REACHABLE;
  std::vector<ncf_ndb_t*> out;
  if (ncf_get_address_list_sorted(q->p_fdb_owner, subset, sel, list, kListSize) != NCF_S_NORMAL) return out;
  for (uint32_t i = 0; i < kListSize && list[i]; ++i) out.push_back(list[i]);
  return out;
}

uint32_t MyPartnerQm(const quo_qri_t* q) {
  std::vector<ncf_ndb_t*> r = get_partner_participant_list(q, 1);
  return r.empty() ? 0 : r.front()->ndb_sequence;
}

uint32_t LowestConfiguredPartner(const quo_qri_t* q) {
  std::vector<ncf_ndb_t*> c = get_partner_participant_list(q, 0);
  return c.empty() ? 0 : c.front()->ndb_sequence;
}

ncf_ndb_t* get_p_ndb_configured_partner(const quo_qri_t* q, knl_net_full_id_t* id) {
  for (ncf_ndb_t* n : get_partner_participant_list(q, 0)) {
    knl_net_full_id_t nid;
    ncf_get_node_adr(n, &nid);
    if (SameNode(&nid, id)) {
      ERR_TRACE(kSbs, "%s get_p_ndb_configured_partner: node %s is a configured partner", facility_and_role_string(q), n->ndb_name.c_str());
      return n;
    }
  }
  ERR_TRACE(kSbs, "%s get_p_ndb_configured_partner: node %s not configured partner", facility_and_role_string(q),
            knl_net_idcac_find_name(id) ? knl_net_idcac_find_name(id) : "?");
  return nullptr;
}

quo_pvw_t* FindPartnersView(quo_qri_t* q, uint32_t seq) {
  for (quo_pvw_t* v : q->pvws)
    if (v->partner == seq) return v;
  return nullptr;
}

const quo_node_info_t* FindNodeInfo(std::vector<quo_node_info_t>& infos, knl_net_full_id_t* id) {
  for (quo_node_info_t& i : infos)
    if (SameNode(&i.node_id, id)) return &i;
  return nullptr;
}

void forget_old_partner_view(quo_qri_t* q, uint32_t seq) {
  QUO_OPERATION();
  for (auto it = q->pvws.begin(); it != q->pvws.end(); ++it) {
    if ((*it)->partner != seq) continue;
    delete *it;
    q->pvws.erase(it);
    return;
  }
}

void forget_old_master_view(quo_qri_t* q) {
  QUO_OPERATION();
  delete q->mop;
  q->mop = nullptr;
}

// Algorithm of the own view: one node info per configured partner.
std::vector<quo_node_info_t> get_my_view_of_partners(quo_qri_t* q) {
  QUO_OPERATION();
  std::vector<ncf_ndb_t*> cfg = get_partner_participant_list(q, 0), rch = get_partner_participant_list(q, 1);
  q->partners.nr_configured = q->partners.nr_reachable = 0;
  if (q->quorum_master) q->partners.nr_quorate = 0;
  std::vector<quo_node_info_t> view;
  for (ncf_ndb_t* p : cfg) {
    quo_node_info_t info;
    ncf_get_node_adr(p, &info.node_id);
    bool reachable = false;
    for (ncf_ndb_t* r : rch) reachable = reachable || r == p;
    if (reachable) {
      quo_pvw_t* v = FindPartnersView(q, p->ndb_sequence);
      if (v && Quorate(v->partner_quorum_state)) {
        info.node_status = quo_nss_quorate;
        if (q->quorum_master) ++q->partners.nr_quorate;
      } else {
        info.node_status = quo_nss_reachable;
      }
      ++q->partners.nr_reachable;
      if (v)
        ERR_TRACE(kSbs, "%s   - [%d(%d/%d)] is partner's view for %s from %s, state : %s", facility_and_role_string(q),
                  v->his_partners.nr_quorate, v->his_partners.nr_reachable, v->his_partners.nr_configured,
                  facility_and_role_string(q), p->ndb_name.c_str(), quo_node_status_string(info.node_status));
    }
    view.push_back(info);
  }
  q->partners.nr_configured = static_cast<uint32_t>(view.size());
  ERR_TRACE(kSbs, "%s my view of partners: [%d(%d/%d)]", facility_and_role_string(q), q->partners.nr_quorate, q->partners.nr_reachable,
            q->partners.nr_configured);
  return view;
}

void send_qrm_query(quo_qri_t* q, quo_qry_hdr_t hdr, const std::vector<quo_node_info_t>& infos,
                    const std::vector<ncf_ndb_t*>& dest) {
  hdr.sender_quorum_state = q->quorum_state;
  hdr.partners.nr_configured = static_cast<uint32_t>(infos.size());
  QUO_OPERATION();
  ERR_TRACE(kSbs, "%s send qrm_query %s =======>", facility_and_role_string(q), quo_query_code_string(hdr.qry_code));
  trace_query(hdr, infos);
  std::vector<uint8_t> buf(QUO_QRY_HDR_LEN + QUO_NODE_INFO_LEN * infos.size());
  if (quo_put_query(hdr, infos.data(), buf.data(), buf.size()) == 0) {
    // More partners than a message holds: the report is not sent.
    ERR_TRACE(kSbs, "%s send qrm_query: %u partners do not fit a query", facility_and_role_string(q),
              static_cast<unsigned>(infos.size()));
    return;
  }
  ncf_fdb_t* f = q->p_fdb_owner;
  switch (hdr.qry_code) {
    case qcd_tr_view_of_bes_to_be0trqm: ++f->fdb_cn_quo_tr_dmrs; break;
    case qcd_be_view_of_trs_to_tr0beqm: ++f->fdb_cn_quo_be_dmrs; break;
    case qcd_publish_view_of_trs_to_be: ++f->fdb_cn_quo_be_mdps; break;
    default: ++f->fdb_cn_quo_tr_mdps; break;
  }
  if (!g_ctx || dest.empty()) return;
  std::vector<ncf_ndb_t*> list(dest);
  list.push_back(nullptr);
  static const int kQueryType = 1805;  // quo_qry_hdr_t, node infos behind it
  qbx_status_t sts =
      qrm_query(g_ctx, list.data(), buf.data(), static_cast<uint32_t>(buf.size()), nullptr, f, &kQueryType);
  if (QBX_STATUS_FAILED(sts)) KNL_DIE(err_get_message_text(sts, nullptr));
}

void RaiseStateEvent(quo_qri_t* q) {
  ncf_fdb_t* f = q->p_fdb_owner;
  evt_gen(kSbs, q->role == quo_role_backend ? quo_ev_be_state : quo_ev_tr_state, &f, sizeof f);
}

void report_quorum_loss(quo_qri_t* q) {
  QUO_OPERATION();
  ncf_fdb_t* f = q->p_fdb_owner;
  if (q->quorum_state == quo_bad_config) ++f->fdb_cn_quo_cfg_rejects;
  if (q->quorum_state == quo_bad_view) ++f->fdb_cn_quo_viw_rejects;
  if (q->quorum_state == quo_minority) ++f->fdb_cn_quo_atr_rejects;
  if (q->role == quo_role_router) {
    ++f->fdb_cn_quo_tr_negos;
    ncf_disable_tr_quorum(f);
  } else {
    ++f->fdb_cn_quo_be_negos;
    ncf_disable_be_quorum(f);
  }
}

void report_quorum_gain(quo_qri_t* q) {
  QUO_OPERATION();
  if (q->role == quo_role_router)
    ncf_enable_tr_quorum(q->p_fdb_owner);
  else
    ncf_enable_be_quorum(q->p_fdb_owner);
}

void report_quorum_master_change(quo_qri_t* q, uint32_t value) {
  QUO_OPERATION();
  if (value == q->quorum_master) return;
  ncf_fdb_t* f = q->p_fdb_owner;
  bool tr = q->role == quo_role_router;
  if (value) {
    ERR_TRACE(kSbs, tr ? "%s call ncf_enable_facility_master_tr (fac: %s)" : "%s call ncf_enable_facility_master_be (fac: %s)",
              facility_and_role_string(q), f->fdb_f_name);
    if (tr)
      ncf_enable_facility_master_tr(f);
    else
      ncf_enable_facility_master_be(f);
  } else {
    ERR_TRACE(kSbs,
              tr ? "%s call ncf_disable_facility_master_tr (fac: %s)" : "%s call ncf_disable_facility_master_be (fac: %s)",
              facility_and_role_string(q), f->fdb_f_name);
    q->qm_prv_best_colleagues = q->qm_prv_partners = quo_role_counts_t{};
    q->qm_prv_partner_is_qrts = 0;
    if (tr)
      ncf_disable_facility_master_tr(f);
    else
      ncf_disable_facility_master_be(f);
  }
  q->quorum_master = value;
}

void report_link_quorum_gain(quo_qri_t* q, ncf_ndb_t* n) {
  QUO_OPERATION();
  ncf_fdb_t* f = q->p_fdb_owner;
  if (q->role == quo_role_router) {
    ERR_TRACE(kSbs, "%s call ncf_enable_backend_link ( fac: %s, node: %s ) ", facility_and_role_string(q), f->fdb_f_name,
              n->ndb_name.c_str());
    ncf_enable_backend_link(f, n);
  } else {
    ERR_TRACE(kSbs, "%s call ncf_enable_router_link ( fac: %s, node: %s ) ", facility_and_role_string(q), f->fdb_f_name,
              n->ndb_name.c_str());
    ncf_enable_router_link(f, n);
  }
}

void report_link_quorum_loss(quo_qri_t* q, ncf_ndb_t* n) {
  QUO_OPERATION();
  if (q->role == quo_role_router)
    ncf_disable_backend_link(q->p_fdb_owner, n);
  else
    ncf_disable_router_link(q->p_fdb_owner, n);
}

// A master remembers a partner's report; when the partner's quorate-ness
// changed, its own view (which shows that partner) goes to its own master.
void qm_remembers_a_partners_view(quo_qri_t* q, uint32_t sender, const quo_qry_hdr_t& hdr,
                                  const std::vector<quo_node_info_t>& infos) {
  QUO_OPERATION();
  bool was = false;
  if (quo_pvw_t* old = FindPartnersView(q, sender)) {
    was = Quorate(old->partner_quorum_state);
    forget_old_partner_view(q, sender);
  }
  auto* v = new quo_pvw_t{sender, hdr.partners, hdr.sender_quorum_state, infos};
  q->pvws.push_back(v);
  if (was != Quorate(v->partner_quorum_state)) {
    ERR_TRACE(kSbs, "qm_remembers_a_partners_view: Must send to master qm: quorum change");
    send_my_view_to_master_partner(q);
  }
}

void qm_handles_new_partner_view(quo_qri_t* q, const quo_qry_hdr_t& hdr, std::vector<quo_node_info_t>& infos,
                             ncf_ndb_t* sender) {
  QUO_OPERATION();
  knl_net_full_id_t own;
  ncf_get_node_adr(NCF_NDB_SELF, &own);
  // The sender's elected master is its first reachable partner. A report
  // that names none elects nobody here.
  quo_node_info_t* elected = nullptr;
  for (quo_node_info_t& i : infos)
    if (i.node_status != quo_nss_configured) {
      elected = &i;
      break;
    }
  if (!elected || !SameNode(&elected->node_id, &own)) {
    ERR_TRACE(kSbs, "%s qm_handles_new_partner_view: I'm no longer QM for node %s - forget this and his previous view",
              facility_and_role_string(q), sender->ndb_name.c_str());
    forget_old_partner_view(q, sender->ndb_sequence);
    report_quorum_master_change(q, 0);
  } else {
    qm_remembers_a_partners_view(q, sender->ndb_sequence, hdr, infos);
    if (sender->ndb_sequence == q->qm_best_partner || sender->ndb_sequence == q->my_partner_qm) q->qm_best_partner = 0;
  }
  act_if_change_of_quorum(q);
}

bool Greater(const quo_role_counts_t& a, const quo_role_counts_t& b) {
  if (a.nr_configured != b.nr_configured) return a.nr_configured > b.nr_configured;
  if (a.nr_reachable != b.nr_reachable) return a.nr_reachable > b.nr_reachable;
  return a.nr_quorate > b.nr_quorate;
}

int get_new_quorum_master_view(quo_qri_t* q) {
  QUO_OPERATION();
  uint32_t best = 0, qrts = 0;
  quo_role_counts_t best_counts;
  for (ncf_ndb_t* p : get_partner_participant_list(q, 1)) {
    quo_pvw_t* v = FindPartnersView(q, p->ndb_sequence);
    if (!v) {
      ERR_TRACE(kSbs, "%s get_new_quorum_master_view: no partner view from %s - I cannot be qm", facility_and_role_string(q),
                p->ndb_name.c_str());
      return 0;
    }
    if (Greater(v->his_partners, best_counts)) {
      best = p->ndb_sequence;
      best_counts = v->his_partners;
    }
    if (Quorate(v->partner_quorum_state)) ++qrts;
  }
  if (best == q->qm_best_partner && q->partners == q->qm_prv_partners &&
      q->best_colleagues == q->qm_prv_best_colleagues && qrts == q->qm_prv_partner_is_qrts) {
    ERR_TRACE(kSbs, "%s gnqv: no change of best_partner - still %s [%d(%d/%d)]", facility_and_role_string(q), NodeName(best),
              best_counts.nr_quorate, best_counts.nr_reachable, best_counts.nr_configured);
    return 0;
  }
  ERR_TRACE(kSbs, "%s gnqv: old_best_partner: %10s, qm_prv_best_colleagues [%d(%d/%d)], qm_prv_partners: [%d(%d/%d)]",
            facility_and_role_string(q), NodeName(q->qm_best_partner), q->qm_prv_best_colleagues.nr_quorate,
            q->qm_prv_best_colleagues.nr_reachable, q->qm_prv_best_colleagues.nr_configured,
            q->qm_prv_partners.nr_quorate, q->qm_prv_partners.nr_reachable, q->qm_prv_partners.nr_configured);
  ERR_TRACE(kSbs, "%s gnqv: NEW_best_partner: %10s, best_colleagues [%d(%d/%d)], partners: [%d(%d/%d)]", facility_and_role_string(q),
            NodeName(best), q->best_colleagues.nr_quorate, q->best_colleagues.nr_reachable,
            q->best_colleagues.nr_configured, q->partners.nr_quorate, q->partners.nr_reachable,
            q->partners.nr_configured);
  ERR_TRACE(kSbs, "%s gnqv: partners_are_quorate: from %d to %d", facility_and_role_string(q), q->qm_prv_partner_is_qrts, qrts);
  q->qm_best_partner = best;
  q->qm_prv_partners = q->partners;
  q->qm_prv_best_colleagues = q->best_colleagues;
  q->qm_prv_partner_is_qrts = qrts;
  if (!best) {
    ERR_TRACE(kSbs, "get_new_quorum_master_view: no reachable partner");
    return 0;
  }
  report_quorum_master_change(q, 1);
  return 1;
}

// A published entry says reachable when the best partner reaches the node,
// quorate only when the own master knows it quorate.
void let_qm_improve_quorum_status(quo_pvw_t* my_partner_qm, quo_node_info_t* nif) {
  QUO_OPERATION();
  const char* name = NodenameString(&nif->node_id);
  if (nif->node_status == quo_nss_configured) {
    ERR_TRACE(kSbs, "let_qm_improve_quorum_status: node %s only configured - leave", name);
    return;
  }
  const quo_node_info_t* m = my_partner_qm ? FindNodeInfo(my_partner_qm->infos, &nif->node_id) : nullptr;
  if (m && m->node_status == quo_nss_quorate) {
    ERR_TRACE(kSbs, "lqmiqs: qm has node %s quorate - set quorate", name);
    nif->node_status = quo_nss_quorate;
  } else {
    ERR_TRACE(kSbs, "lqmiqs: qm has node %s not quorate - set reachable", name);
    nif->node_status = quo_nss_reachable;
  }
}

void publish_quorum_masters_view(quo_qri_t* q) {
  QUO_OPERATION();
  quo_pvw_t* best = FindPartnersView(q, q->qm_best_partner);
  if (!best) return;
  quo_qry_hdr_t hdr;
  hdr.qry_code = q->role == quo_role_router ? qcd_publish_view_of_trs_to_be : qcd_publish_view_of_bes_to_tr;
  hdr.colleagues = q->partners;
  hdr.partners = best->his_partners;
  hdr.partners.nr_quorate = q->best_colleagues.nr_quorate;
  quo_pvw_t* mine = q->my_partner_qm ? FindPartnersView(q, q->my_partner_qm) : nullptr;
  std::vector<quo_node_info_t> infos = best->infos;
  for (quo_node_info_t& i : infos) let_qm_improve_quorum_status(mine, &i);
  ERR_TRACE(kSbs, "==> Publish qm view");
  send_qrm_query(q, hdr, infos, get_partner_participant_list(q, 1));
}

// The master's publication becomes the record's master view; the link to
// each configured partner in it follows that partner's published status.
void remember_new_master_view(quo_qri_t* q, const quo_qry_hdr_t& hdr, const std::vector<quo_node_info_t>& infos,
                           ncf_ndb_t* sender) {
  QUO_OPERATION();
  q->best_colleagues = hdr.colleagues;
  q->mop = new quo_mop_t{sender->ndb_sequence, infos};
  for (quo_node_info_t& i : q->mop->infos)
    if (ncf_ndb_t* p = get_p_ndb_configured_partner(q, &i.node_id)) {
      if (i.node_status == quo_nss_quorate)
        report_link_quorum_gain(q, p);
      else
        report_link_quorum_loss(q, p);
    }
}

void slave_handles_new_master_view(quo_qri_t* q, const quo_qry_hdr_t& hdr, const std::vector<quo_node_info_t>& infos,
                               ncf_ndb_t* sender) {
  QUO_OPERATION();
  if (sender->ndb_sequence != q->my_partner_qm) {
    ERR_TRACE(kSbs, "%s I no longer think that node %s is my QM, ignore his view", facility_and_role_string(q), sender->ndb_name.c_str());
    return;
  }
  q->partners.nr_quorate = hdr.partners.nr_quorate;
  forget_old_master_view(q);
  remember_new_master_view(q, hdr, infos, sender);
  act_if_change_of_quorum(q);
}

bool lose_backend_tiebreak(const quo_qri_t* q) {
  QUO_OPERATION();
  uint32_t lowest = LowestConfiguredPartner(q);
  return !(lowest && lowest == MyPartnerQm(q));
}

void WriteSnapshot(quo_qri_t* q, uint32_t state) {
  ncf_fdb_t* f = q->p_fdb_owner;
  if (q->role == quo_role_router) {
    f->fdb_cn_quo_tr_state = state;
    f->fdb_cn_quo_tr_trs_cnf = q->best_colleagues.nr_configured;
    f->fdb_cn_quo_tr_trs_rch = q->best_colleagues.nr_reachable;
    f->fdb_cn_quo_tr_trs_qrt = q->best_colleagues.nr_quorate;
    f->fdb_cn_quo_tr_bes_cnf = q->partners.nr_configured;
    f->fdb_cn_quo_tr_bes_rch = q->partners.nr_reachable;
    f->fdb_cn_quo_tr_bes_qrt = q->partners.nr_quorate;
  } else {
    f->fdb_cn_quo_be_state = state;
    f->fdb_cn_quo_be_bes_cnf = q->best_colleagues.nr_configured;
    f->fdb_cn_quo_be_bes_rch = q->best_colleagues.nr_reachable;
    f->fdb_cn_quo_be_bes_qrt = q->best_colleagues.nr_quorate;
    f->fdb_cn_quo_be_trs_cnf = q->partners.nr_configured;
    f->fdb_cn_quo_be_trs_rch = q->partners.nr_reachable;
    f->fdb_cn_quo_be_trs_qrt = q->partners.nr_quorate;
  }
}

quo_qri_t* allocate_qri_for_quorum_info(ncf_fdb_t* f, uint32_t role) {
  QUO_OPERATION();
  if (f->fdb_quo[role]) return f->fdb_quo[role];
  auto* q = new quo_qri_t;
  q->role = role;
  q->p_fdb_owner = f;
  f->fdb_quo[role] = q;
  ++f->fdb_cn_quo_roles;
  ERR_TRACE(kSbs, "%s allocate_qri_for_quorum_info: made qri %p for %s", facility_and_role_string(q), static_cast<void*>(q),
            f->fdb_f_name);
  return q;
}

void forget_a_roles_quorum_info(quo_qri_t* q) {
  QUO_OPERATION();
  ncf_fdb_t* f = q->p_fdb_owner;
  --f->fdb_cn_quo_roles;
  if (q->role == quo_role_router) {
    f->fdb_cn_quo_tr_state = f->fdb_cn_quo_tr_negos = f->fdb_cn_quo_tr_bes_cnf = f->fdb_cn_quo_tr_trs_cnf =
        f->fdb_cn_quo_tr_trs_rch = f->fdb_cn_quo_tr_bes_rch = f->fdb_cn_quo_tr_trs_qrt = f->fdb_cn_quo_tr_bes_qrt = 0;
  } else {
    f->fdb_cn_quo_be_state = f->fdb_cn_quo_be_negos = f->fdb_cn_quo_be_bes_cnf = f->fdb_cn_quo_be_trs_cnf =
        f->fdb_cn_quo_be_trs_rch = f->fdb_cn_quo_be_bes_rch = f->fdb_cn_quo_be_trs_qrt = f->fdb_cn_quo_be_bes_qrt = 0;
  }
  ERR_TRACE(kSbs, "%s quo_forget_a_roles_quorum_info: 0x%" PRIxPTR " %s", facility_and_role_string(q),
            reinterpret_cast<uintptr_t>(q),
            q->role == quo_role_router ? "router" : "backend");
  f->fdb_quo[q->role] = nullptr;
  for (quo_pvw_t* v : q->pvws) delete v;
  delete q->mop;
  delete q;
}

// The number of the last event routine entered; each one opens its trace
// block with it.
int32_t g_block_number = 0;

#define QUO_BLOCK_SEPARATOR "--------------------------------------------------------------- %d"

// The network configuration's events: each routine traces its block, its
// entry, the event and its exit, then acts on the node and facility of the
// message; as an operation it names itself inside the block.
#define QUO_NCF_EVENT(name, event_text, action, role)                                         \
  qbx_status_t name(int32_t, int32_t, void* msgptr, int32_t msglen) {                         \
    ERR_TRACE(kSbs, QUO_BLOCK_SEPARATOR, ++g_block_number);                                    \
    ERR_TRACE(kSbs, "--> " #name);                                                            \
    {                                                                                         \
      QUO_OPERATION();                                                                        \
      ncf_cbd_t a;                                                                            \
      if (ncf_event_cbd(msgptr, msglen, &a)) {                                                \
        ERR_TRACE(kSbs, event_text, a.p_ndb ? a.p_ndb->ndb_name.c_str() : "NULL", a.p_fdb->fdb_f_name); \
        action(a.p_ndb, a.p_fdb, role);                                                       \
      }                                                                                       \
    }                                                                                         \
    ERR_TRACE(kSbs, #name);                                                                   \
    ERR_TRACE(kSbs, "%s", "");                                                                \
    return QBX_STS_OK;                                                                        \
  }

QUO_NCF_EVENT(quo_cb_ncf2quo_tr_role_gain, "ncf event: role gain to node %s for fac %s as /tr", handle_role_gain,
              quo_role_router)
QUO_NCF_EVENT(quo_cb_ncf2quo_be_role_gain, "ncf event: role gain to node %s for fac %s as /be", handle_role_gain,
              quo_role_backend)
QUO_NCF_EVENT(quo_cb_ncf2quo_tr_role_loss, "ncf event: role loss to node %s for fac %s as /tr", handle_role_loss,
              quo_role_router)
QUO_NCF_EVENT(quo_cb_ncf2quo_be_role_loss, "ncf event: role loss to node %s for fac %s as /be", handle_role_loss,
              quo_role_backend)
QUO_NCF_EVENT(quo_cb_ncf2quo_tr_link_gain, "ncf event: link gain to node %s for fac %s as /tr", handle_link_gain,
              quo_role_router)
QUO_NCF_EVENT(quo_cb_ncf2quo_be_link_gain, "ncf event: link gain to node %s for fac %s as /be", handle_link_gain,
              quo_role_backend)
QUO_NCF_EVENT(quo_cb_ncf2quo_tr_link_loss, "ncf event: link loss to node %s for fac %s as /tr", handle_link_loss,
              quo_role_router)
QUO_NCF_EVENT(quo_cb_ncf2quo_be_link_loss, "ncf event: link loss to node %s for fac %s as /be", handle_link_loss,
              quo_role_backend)

// A deleted facility: the node of the message gives up both roles.
qbx_status_t quo_cb_ncf2quo_lost_fac(int32_t, int32_t, void* msgptr, int32_t msglen) {
  ERR_TRACE(kSbs, QUO_BLOCK_SEPARATOR, ++g_block_number);
  ERR_TRACE(kSbs, "--> quo_cb_ncf2quo_lost_fac");
  {
    QUO_OPERATION();
    ncf_cbd_t a;
    if (ncf_event_cbd(msgptr, msglen, &a)) {
      ERR_TRACE(kSbs, "ncf event: facility delete for fac %s", a.p_fdb->fdb_f_name);
      handle_role_loss(a.p_ndb, a.p_fdb, quo_role_router);
      handle_role_loss(a.p_ndb, a.p_fdb, quo_role_backend);
    }
  }
  ERR_TRACE(kSbs, "quo_cb_ncf2quo_lost_fac");
  ERR_TRACE(kSbs, "%s", "");  // the empty line that closes the block
  return QBX_STS_OK;
}

void StartTimer() { tim_set_timer(kSbs, quo_ev_timer, nullptr, 0, kTick, &g_timer); }

qbx_status_t quo__cb_timeout_expired(int32_t, int32_t, void*, int32_t) {
  QUO_OPERATION();
  g_timer = 0;
  ncf_fdb_t* f = nullptr;
  uint32_t ctx = 0;
  while (ncf_get_next_fac_id(&f, &ctx) == NCF_S_NORMAL && f) quo__clarify_tr_uncertainty(f);
  StartTimer();
  return QBX_STS_OK;
}

}  // namespace

size_t quo_put_query(const quo_qry_hdr_t& h, const quo_node_info_t* infos, uint8_t* out, size_t room) {
  uint32_t n = h.partners.nr_configured;
  if (n > QUO_MAX_NODEINFO) return 0;
  size_t len = QUO_QRY_HDR_LEN + QUO_NODE_INFO_LEN * n;
  if (room < len) return 0;
  const uint32_t words[8] = {h.qry_code,
                             h.colleagues.nr_quorate,
                             h.colleagues.nr_reachable,
                             h.colleagues.nr_configured,
                             h.partners.nr_quorate,
                             h.partners.nr_reachable,
                             h.partners.nr_configured,
                             h.sender_quorum_state};
  for (int i = 0; i < 8; ++i) Put32(out + 4 * i, words[i]);
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t* p = out + QUO_QRY_HDR_LEN + QUO_NODE_INFO_LEN * i;
    PutId(p, infos[i].node_id);
    Put16(p + 80, infos[i].nr_fes_configured);
    Put16(p + 82, infos[i].nr_fes_connected);
    Put32(p + 84, infos[i].node_status);
    Put32(p + 88, infos[i].node_attr);
  }
  return len;
}

namespace {

// A query whose length adds up with its count of node infos, whatever its
// code; QBX_STS_PROTOCOL, with nothing read, when it does not.
qbx_status_t ReadQueryOfAnyCode(const uint8_t* msg, uint32_t len, quo_qry_hdr_t* h,
                                std::vector<quo_node_info_t>* infos) {
  infos->clear();
  *h = quo_qry_hdr_t{};
  if (!msg || len < QUO_QRY_HDR_LEN) return QBX_STS_PROTOCOL;
  uint32_t w[8];
  for (int i = 0; i < 8; ++i) w[i] = Get32(msg + 4 * i);
  uint32_t n = w[6];
  if (n > QUO_MAX_NODEINFO || len != QUO_QRY_HDR_LEN + QUO_NODE_INFO_LEN * n) return QBX_STS_PROTOCOL;
  h->qry_code = w[0];
  h->colleagues = {w[1], w[2], w[3]};
  h->partners = {w[4], w[5], w[6]};
  h->sender_quorum_state = w[7] & 0xFFFFu;
  infos->resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* p = msg + QUO_QRY_HDR_LEN + QUO_NODE_INFO_LEN * i;
    quo_node_info_t& info = (*infos)[i];
    info.node_id = GetId(p);
    info.nr_fes_configured = Get16(p + 80);
    info.nr_fes_connected = Get16(p + 82);
    info.node_status = Get32(p + 84);
    info.node_attr = Get32(p + 88);
  }
  return QBX_STS_OK;
}

}  // namespace

qbx_status_t quo_get_query(const uint8_t* msg, uint32_t len, quo_qry_hdr_t* h, std::vector<quo_node_info_t>* infos) {
  const qbx_status_t sts = ReadQueryOfAnyCode(msg, len, h, infos);
  if (sts != QBX_STS_OK || h->qry_code <= qcd_publish_view_of_bes_to_tr) return sts;
  infos->clear();
  *h = quo_qry_hdr_t{};
  return QBX_STS_PROTOCOL;
}

const char* quo_state_string(uint32_t s) {
  static const char* const t[] = {"bad_config", "bad_view", "minority", "uncertain", "quorate"};
  return s < 5 ? t[s] : "rqs?";
}
const char* quo_node_status_string(uint32_t s) {
  static const char* const t[] = {"nss_configured", "nss_reachable", "nss_quorate"};
  return s < 3 ? t[s] : "nss?";
}
const char* quo_query_code_string(uint32_t c) {
  static const char* const t[] = {"tr_view_of_bes_to_be0trqm", "be_view_of_trs_to_tr0beqm",
                                  "publish_view_of_trs_to_be", "publish_view_of_bes_to_tr"};
  return c < 4 ? t[c] : "qry_code?";
}

quo_qri_t* find_qri_for_fac_and_role(const ncf_fdb_t* f, uint32_t role) { return f && role < 2 ? f->fdb_quo[role] : nullptr; }

uint32_t quo_get_backend_quorum_state(const ncf_fdb_t* f) {
  const quo_qri_t* q = find_qri_for_fac_and_role(f, quo_role_backend);
  return q ? q->quorum_state : quo_bad_config;
}
uint32_t quo_get_router_quorum_state(const ncf_fdb_t* f) {
  const quo_qri_t* q = find_qri_for_fac_and_role(f, quo_role_router);
  return q ? q->quorum_state : quo_bad_config;
}

void send_my_view_to_master_partner(quo_qri_t* q) {
  QUO_OPERATION();
  CheckRole(q);
  quo_qry_hdr_t hdr;
  hdr.qry_code = q->role == quo_role_router ? qcd_tr_view_of_bes_to_be0trqm : qcd_be_view_of_trs_to_tr0beqm;
  std::vector<quo_node_info_t> view = get_my_view_of_partners(q);
  hdr.colleagues = q->best_colleagues;
  hdr.partners = q->partners;
  uint32_t qm = MyPartnerQm(q);
  if (!qm) {
    q->my_partner_qm = 0;
  } else {
    if (q->my_partner_qm && q->my_partner_qm != qm) {
      ERR_TRACE(kSbs, "%s ==> I see a new qm. Inform old master ( %s )  before informing new one ( %s ) ", facility_and_role_string(q),
                NodeName(q->my_partner_qm), NodeName(qm));
      if (ncf_ndb_t* old = ncf_handle_to_ndb(q->my_partner_qm)) send_qrm_query(q, hdr, view, {old});
    }
    q->my_partner_qm = qm;
    ERR_TRACE(kSbs, "%s ==> tell qm ( %s )  my view", facility_and_role_string(q), NodeName(qm));
    send_qrm_query(q, hdr, view, {ncf_handle_to_ndb(qm)});
  }
  q->last_qm_informed = q->my_partner_qm;
}

uint32_t evaluate_my_view(quo_qri_t* q) {
  QUO_OPERATION();
  CheckRole(q);
  bool tr = q->role == quo_role_router;
  uint32_t result;
  if (!q->mop) {
    if (!q->my_partner_qm) {
      if (tr && q->quorum_state == quo_quorate) {
        ERR_TRACE(kSbs, "evaluate_my_view: I (tr) have no qm: uncertain");
        result = quo_uncertain;
      } else {
        ERR_TRACE(kSbs, "evaluate_my_view: I have no qm: bad_config");
        result = quo_bad_config;
      }
    } else if (q->quorum_state == quo_quorate) {
      ERR_TRACE(kSbs, tr ? "evaluate_my_view: I (tr) was quorate, but recently lost qm opinion: uncertain"
                         : "evaluate_my_view: I (be) was quorate, but have no qm opinion: uncertain");
      result = quo_uncertain;
    } else {
      result = q->quorum_state;
    }
  } else {
    std::vector<quo_node_info_t> mine = get_my_view_of_partners(q);
    result = quo_quorate;
    for (quo_node_info_t& m : q->mop->infos) {
      if (result != quo_quorate) break;
      const quo_node_info_t* own = FindNodeInfo(mine, &m.node_id);
      const char* name = knl_net_idcac_find_name(&m.node_id);
      if (!own) {
        ERR_TRACE(kSbs, "%s evaluate_my_view: qm view includes node %s, but I haven't got it configured: bad_config",
                  facility_and_role_string(q), name ? name : "?");
        result = quo_bad_config;
      } else if (m.node_status != quo_nss_configured && own->node_status == quo_nss_configured && tr) {
        if (q->tr_seconds_since_quorate < 30) {
          ERR_TRACE(kSbs, "%s evaluate_my_view: qm's [%s]/BE(rch) not reachable after %d secs: uncertain", facility_and_role_string(q),
                    name ? name : "?", q->tr_seconds_since_quorate);
          result = quo_uncertain;
        } else {
          ERR_TRACE(kSbs, "%s evaluate_my_view: qm's [%s]/BE(rch) not reachable: bad_view", facility_and_role_string(q),
                    name ? name : "?");
          result = quo_bad_view;
        }
      }
    }
    if (!tr && result == quo_quorate && q->partners.nr_configured != q->partners.nr_reachable) {
      uint64_t a = uint64_t{q->partners.nr_reachable} + q->best_colleagues.nr_reachable;
      uint32_t qt = q->p_fdb_owner->fdb_iqt_cnt;
      bool minority;
      if (qt) {
        minority = a < qt;
      } else {
        uint64_t b = uint64_t{q->partners.nr_configured} + q->best_colleagues.nr_configured;
        minority = 2 * a < b || (2 * a == b && lose_backend_tiebreak(q));
      }
      if (minority) {
        ERR_TRACE(kSbs, "evaluate_my_view: I'm a BE in a minority: minority");
        result = quo_minority;
      }
    }
  }
  WriteSnapshot(q, result);
  ERR_TRACE(kSbs, "%s evaluate_my_view: new state for %s is: %s", facility_and_role_string(q), q->p_fdb_owner->fdb_f_name,
            quo_state_string(result));
  return result;
}

void act_if_change_of_quorum(quo_qri_t* q) {
  QUO_OPERATION();
  uint32_t next = evaluate_my_view(q);
  uint32_t old = q->quorum_state;
  if (next == old) {
    ERR_TRACE(kSbs, "%s act_if_change_of_quorum: state remains %s", facility_and_role_string(q), quo_state_string(old));
  } else {
    // A move into uncertain only sets the state and raises its event.
    if (next != quo_uncertain)
      ERR_TRACE(kSbs, "%s act_if_change_of_quorum: state has changed from %s to %s", facility_and_role_string(q), quo_state_string(old),
                quo_state_string(next));
    q->quorum_state = next;
    if (next <= quo_minority && Quorate(old)) {
      report_quorum_loss(q);
      ERR_TRACE(kSbs, "act_if_change_of_quorum: Must send to master qm: quorum loss");
      send_my_view_to_master_partner(q);
    } else if (next == quo_quorate) {
      q->tr_seconds_since_quorate = 0;
      if (old != quo_uncertain) {
        report_quorum_gain(q);
        ERR_TRACE(kSbs, "act_if_change_of_quorum: Must send to master qm: quorum gain");
        send_my_view_to_master_partner(q);
      }
    }
    RaiseStateEvent(q);
  }
  if (get_new_quorum_master_view(q)) publish_quorum_masters_view(q);
}

void quo__clarify_tr_uncertainty(ncf_fdb_t* f) {
  QUO_OPERATION();
  quo_qri_t* q = find_qri_for_fac_and_role(f, quo_role_router);
  if (!q || q->quorum_state != quo_uncertain) return;
  q->tr_seconds_since_quorate += kTick;
  if (q->tr_seconds_since_quorate >= 30) {
    ERR_TRACE(kSbs, "%s quo__uncertain_duration: exceeded %d for %s", facility_and_role_string(q), q->tr_seconds_since_quorate,
              f->fdb_f_name);
    act_if_change_of_quorum(q);
  }
}

qbx_status_t quo_cb_qrm2quo_query_handler(qrm_rsp_id_t*, void* msg, uint32_t len, ncf_ndb_t* n, ncf_fdb_t* f,
                                          uintptr_t) {
  quo_qry_hdr_t hdr;
  std::vector<quo_node_info_t> infos;
  ERR_TRACE(kSbs, "%s", "");
  ERR_TRACE(kSbs, QUO_BLOCK_SEPARATOR, ++g_block_number);
  ERR_TRACE(kSbs, "---> quo_cb_qrm2quo_query_handler");
  QUO_OPERATION();
  const uint32_t code = msg && len >= 4 ? ncf_wire::Get32(static_cast<const uint8_t*>(msg)) : UINT32_MAX;
  ERR_TRACE(kSbs, "got qrm_query %s from node %s for facility %s <======", quo_query_code_string(code),
            n ? n->ndb_name.c_str() : "NULL", f ? f->fdb_f_name : "NULL");
  if (!n || !f) return QBX_STS_OK;
  const bool known = code <= qcd_publish_view_of_bes_to_tr;
  if (ReadQueryOfAnyCode(static_cast<const uint8_t*>(msg), len, &hdr, &infos) != QBX_STS_OK) {
    if (known)
      ERR_TRACE(kSbs, "bad quorum query from node %s for facility %s dropped", n->ndb_name.c_str(), f->fdb_f_name);
    return QBX_STS_OK;
  }
  trace_query(hdr, infos);
  // A code of no quorum query is dropped without a further word.
  if (!known) return QBX_STS_OK;
  bool report = hdr.qry_code <= qcd_be_view_of_trs_to_tr0beqm;
  uint32_t role = (hdr.qry_code == qcd_tr_view_of_bes_to_be0trqm || hdr.qry_code == qcd_publish_view_of_trs_to_be)
                      ? quo_role_backend
                      : quo_role_router;
  quo_qri_t* q = find_qri_for_fac_and_role(f, role);
  if (!q) {
    ERR_TRACE(kSbs, role == quo_role_backend ? "no backend qri for facility %s!" : "no router qri for facility %s!",
              f->fdb_f_name);
    return QBX_STS_OK;
  }
  if (!report) {
    // A publication is taken from the record's own master only.
    slave_handles_new_master_view(q, hdr, infos, n);
    return QBX_STS_OK;
  }
  // Only a configured partner of the record reports towards its quorum.
  ncf_fac_t* fac = ncf_find_facb(n, f);
  uint32_t cfg = fac ? (role == quo_role_router ? fac->fac_be : fac->fac_tr) : 0;
  if (!(cfg & ROL_CFG)) {
    ERR_TRACE(kSbs, "quorum query from %s, not a partner in facility %s, dropped", n->ndb_name.c_str(), f->fdb_f_name);
    return QBX_STS_OK;
  }
  qm_handles_new_partner_view(q, hdr, infos, n);
  return QBX_STS_OK;
}

void handle_role_gain(ncf_ndb_t* n, ncf_fdb_t* f, uint32_t role) {
  QUO_OPERATION();
  if (n && n == NCF_NDB_SELF) allocate_qri_for_quorum_info(f, role);
  if (quo_qri_t* other = find_qri_for_fac_and_role(f, 1 - role)) {
    ERR_TRACE(kSbs, "handle_role_gain: Must send to master qm: role gain");
    send_my_view_to_master_partner(other);
    act_if_change_of_quorum(other);
  }
}

void handle_role_loss(ncf_ndb_t* n, ncf_fdb_t* f, uint32_t role) {
  QUO_OPERATION();
  if (n && n == NCF_NDB_SELF) {
    if (quo_qri_t* q = find_qri_for_fac_and_role(f, role)) {
      if (Quorate(q->quorum_state)) report_quorum_loss(q);
      forget_a_roles_quorum_info(q);
    }
  }
  if (quo_qri_t* other = find_qri_for_fac_and_role(f, 1 - role)) {
    ERR_TRACE(kSbs, "handle_role_loss: Must send to master qm: role loss");
    send_my_view_to_master_partner(other);
    act_if_change_of_quorum(other);
  }
}

void handle_link_gain(ncf_ndb_t*, ncf_fdb_t* f, uint32_t role) {
  QUO_OPERATION();
  if (quo_qri_t* q = find_qri_for_fac_and_role(f, 1 - role)) {
    ERR_TRACE(kSbs, "handle_link_gain: Must send to master qm: link gain");
    send_my_view_to_master_partner(q);
    act_if_change_of_quorum(q);
  }
}

void handle_link_loss(ncf_ndb_t* n, ncf_fdb_t* f, uint32_t role) {
  QUO_OPERATION();
  quo_qri_t* q = find_qri_for_fac_and_role(f, 1 - role);
  if (!q) return;
  q->qm_best_partner = 0;
  if (n && n->ndb_sequence == q->my_partner_qm) {
    q->my_partner_qm = 0;
    forget_old_master_view(q);
  }
  // A publication ends with the link of the master that sent it, also when
  // a lower partner came in reach since and is reported to now.
  if (n && q->mop && q->mop->my_partner_qm == n->ndb_sequence) forget_old_master_view(q);
  if (n) forget_old_partner_view(q, n->ndb_sequence);
  ERR_TRACE(kSbs, "handle_link_loss: Must send to master qm: link loss");
  send_my_view_to_master_partner(q);
  act_if_change_of_quorum(q);
}

qbx_status_t quo_hdl_fac_gain(ncf_fdb_t* f) {
  ERR_TRACE(kSbs, QUO_BLOCK_SEPARATOR, ++g_block_number);
  ERR_TRACE(kSbs, "--> ncf called quo_hdl_fac_gain");
  {
    QUO_OPERATION();
    ERR_TRACE(kSbs, "QUO_HDL_FAC_GAIN: fac %s", f->fdb_f_name);
    if (f->fdb_attr & FDB_AT_IS_RTR) allocate_qri_for_quorum_info(f, quo_role_router);
    if (f->fdb_attr & FDB_AT_IS_BE) allocate_qri_for_quorum_info(f, quo_role_backend);
  }
  ERR_TRACE(kSbs, "ncf called quo_hdl_fac_gain");
  return QUO_I_NORMAL;
}

void quo_new_quorum_threshold(ncf_fdb_t* f, uint32_t) {
  QUO_OPERATION();
  for (uint32_t role : {quo_role_router, quo_role_backend}) {
    quo_qri_t* q = find_qri_for_fac_and_role(f, role);
    if (!q) continue;
    ERR_TRACE(kSbs, "quo_new_quorum_threshold: must send to master qm: change in /QUORUM_THRESHOLD");
    q->qm_best_partner = 0;
    send_my_view_to_master_partner(q);
    act_if_change_of_quorum(q);
  }
}

extern "C" void quo_first_call(void) {
  QUO_OPERATION();
  quo_init_ddc_data();
  quo_register_messages();
}

void quo_startup(void) {
  QUO_OPERATION();
  if (g_started) return;
  g_started = true;
  qrm_dcl_query_context(&g_ctx, 2, QUO_DSP_CODE, nullptr, 0, 1, 0);
  qrm_declare_query_handler(QUO_DSP_CODE, quo_cb_qrm2quo_query_handler);
  evt_listen(env_sbs_ncf, ncf_ev_fac_del, quo_cb_ncf2quo_lost_fac);
  evt_listen(env_sbs_ncf, ncf_ev_be_rtr_gain, quo_cb_ncf2quo_tr_link_gain);
  evt_listen(env_sbs_ncf, ncf_ev_be_rtr_loss, quo_cb_ncf2quo_tr_link_loss);
  evt_listen(env_sbs_ncf, ncf_ev_rtr_be_gain, quo_cb_ncf2quo_be_link_gain);
  evt_listen(env_sbs_ncf, ncf_ev_rtr_be_loss, quo_cb_ncf2quo_be_link_loss);
  evt_listen(env_sbs_ncf, ncf_ev_tr_added, quo_cb_ncf2quo_tr_role_gain);
  evt_listen(env_sbs_ncf, ncf_ev_tr_removed, quo_cb_ncf2quo_tr_role_loss);
  evt_listen(env_sbs_ncf, ncf_ev_be_added, quo_cb_ncf2quo_be_role_gain);
  evt_listen(env_sbs_ncf, ncf_ev_be_removed, quo_cb_ncf2quo_be_role_loss);
  evt_listen(kSbs, quo_ev_timer, quo__cb_timeout_expired);
  StartTimer();
}

void quo_forget_facility(ncf_fdb_t* f) {
  for (uint32_t role : {quo_role_router, quo_role_backend})
    if (quo_qri_t* q = f->fdb_quo[role]) forget_a_roles_quorum_info(q);
}
