// Links between nodes: set-up as initiator or acceptor with the identity
// exchange, connect collisions, templates, time-outs, link reasons, the
// link watch, and breaking, removing and isolating links.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/ncf_fac.h"
#include "router/lib/netcfg/ncf_msgs.h"

extern "C" {
uint32_t ncf_lw_inact = 60;
}

int NCF_NAMEDECLARED = 0;

namespace {

constexpr int kSbs = env_sbs_ncf;
char NCF_SERVICE_NAME[257] = "";

void* Hdl(ncf_ndb_t* n) { return reinterpret_cast<void*>(static_cast<uintptr_t>(n->ndb_sequence)); }
uint32_t SeqOf(void* usrhdl) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(usrhdl)); }

void SetTimer(ncf_ndb_t* n, uint32_t evt, uint32_t secs, uint32_t* id) {
  uint32_t seq = n->ndb_sequence;
  tim_set_timer(kSbs, evt, &seq, sizeof seq, secs, id);
}

void Cancel(uint32_t* id) {
  if (*id) tim_cancel_timer(*id);
  *id = 0;
}

void State(ncf_ndb_t* n, int s) {
  n->ndb_cn_ncf_connect_state = s;
  n->ndb_cn_ncf_connect_state_mon = s;
}

void SetProtocol(ncf_ndb_t* n, uint32_t p) {
  n->ndb_link_protocol = p;
  n->ndb_link_protocol_mon = p;
}

uint8_t SendArch() {
  if (const char* v = std::getenv("QBX_NCF_SEND_ARCH")) return static_cast<uint8_t>(std::atoi(v));
  return static_cast<uint8_t>(NCF_NDB_SELF ? NCF_NDB_SELF->ndb_arch : static_cast<uint32_t>(ncf_arch_i386));
}

bool OwnBigEndian() { return NCF_NDB_SELF && (NCF_NDB_SELF->ndb_attr & NDB_AT_BENDIAN); }

bool SwapWith(const ncf_ndb_t* n) { return ((n->ndb_attr & NDB_AT_BENDIAN) != 0) != OwnBigEndian(); }

const knl_net_full_id_t* OwnId() {
  static knl_net_full_id_t mine;
  if (NCF_NDB_SELF) return NCF_NDB_SELF->ndb_idp;
  knl_net_get_my_full_id(&mine);
  return &mine;
}

// Resolves every waiting role control block once.
void ResolveAll(ncf_ndb_t* n, qbx_status_t status) {
  uint32_t seq = n->ndb_sequence;
  while (true) {
    ncf_ndb_t* live = ncf_handle_to_ndb(seq);
    if (!live || live->rcbs.empty()) return;
    ncf_rcb_t* r = live->rcbs.front();
    ncf_rcb_leave(live, r);
    ncf_rcb_rtn_t call = status == QBX_STS_OK ? r->rcb_ok_call : r->rcb_fail_call;
    if (call) {
      call(r, nullptr, status);
    } else {
      ncf_free_rcb(r);
    }
  }
}

// The link of a completion event, or null (counted, link dropped) when its
// entry has gone.
ncf_ndb_t* ValidateLink(const knl_net_event_t* e, bool accept_side) {
  ncf_ndb_t* n = ncf_handle_to_ndb(SeqOf(e->usrhdl));
  if (!n) {
    ++(accept_side ? env_node_counters.ncf_accept_abandoned : env_node_counters.ncf_connect_abandoned);
    if (e->knlhdl.io_han) knl_net_drop_link(e->knlhdl);
  }
  return n;
}

void WriteFailure(ncf_ndb_t* n, qbx_status_t reason) {
  qbx_status_t t = ncf__TranslateV2ToV3(reason);
  n->ndb_cn_ncf_failcode = reason;
  n->ndb_cn_ncf_failtext = err_qbx_message_text(t);
  if (!(n->ndb_reservation & NDB_RV_RPTLOSS)) return;
  n->ndb_reservation &= ~NDB_RV_RPTLOSS;
  uint16_t args = 0;
  const char* text = err_get_message_text(t, &args);
  if (std::strncmp(text, "Bad status code", 15) != 0 && args == 0) {
    err_write_operator_log(QBX_STS_RSPNODE, 1, n->ndb_name.c_str(), t, -1);
  } else {
    err_write_operator_log(QBX_STS_RSPNODE, 1, n->ndb_name.c_str(), NCF_I_STATUS_TEXT, 1, err_qbx_message_text(reason),
                           NCF_I_STATUS_IS, 1, static_cast<intptr_t>(reason), -1);
  }
}

void RemoveIfFromTemplate(ncf_ndb_t* n) {
  if (!(n->ndb_status & NDB_FROMTEMPLATE)) return;
  while (!n->facs.empty()) {
    ncf_fac_t* f = n->facs.back();
    ++env_node_counters.ncf_template_fac_deleted;
    if (n->facs.size() == 1) {
      ++env_node_counters.ncf_template_ndb_deleted;
      ncf_remove_node_from_facility(f->fac_ifn, n);  // deletes the entry
      return;
    }
    ncf_remove_node_from_facility(f->fac_ifn, n);
  }
  ++env_node_counters.ncf_template_ndb_deleted;
  ncf_delete_ndb(n);
}

void ConnectFail(ncf_ndb_t* n, qbx_status_t reason) {
  Cancel(&n->ndb_connect_tid);
  if (!(n->ndb_status & NDB_CONFIGURED)) return;
  State(n, ncf_no_connection);
  WriteFailure(n, reason);
  ResolveAll(n, reason);
}

void AcceptFail(ncf_ndb_t* n, knl_net_handle_t h, qbx_status_t reason) {
  err_write_operator_log(NCF_E_CNCTERR, 1, n->ndb_name.c_str(), -1);
  n->ndb_status &= ~(NDB_CONNECTING | NDB_KHNDL);
  State(n, ncf_no_connection);
  nio_break_link(n);
  uint32_t seq = n->ndb_sequence;
  ResolveAll(n, reason);
  if (h.io_han) knl_net_drop_link(h);
  n = ncf_handle_to_ndb(seq);
  if (!n) return;
  ncf_LogFailLink(n->ndb_name.c_str(), reason);
  n->ndb_cn_ncf_failcode = reason;
  n->ndb_cn_ncf_failtext = err_qbx_message_text(ncf__TranslateV2ToV3(reason));
  RemoveIfFromTemplate(n);
}

void ConnectAccepted(ncf_ndb_t* n) {
  Cancel(&n->ndb_connect_tid);
  n->ndb_status &= ~(NDB_CONNECTING | NDB_INITIATOR);
  n->ndb_status |= NDB_CONNECTED;
  nio_init_link(n);
  nio_start_link(n);
  uint32_t seq = n->ndb_sequence;
  ncf_report_gain(n);
  if (!(n = ncf_handle_to_ndb(seq))) return;
  if (n->ndb_reservation & NDB_RV_RPTGAIN) n->ndb_reservation |= NDB_RV_RPTLOSS;
  ++n->ndb_cn_ncf_confirmed;
  if (n->ndb_status & NDB_BLOCKED) {
    n->ndb_status &= ~NDB_BLOCKED;
    ncf_report_link_clear(n);
  }
  State(n, ncf_connected);
  ResolveAll(n, QBX_STS_OK);
}

void PostAccept(ncf_ndb_t* n) {
  n->ndb_status &= ~NDB_CONNECTING;
  n->ndb_status |= NDB_CONNECTED;
  State(n, ncf_connected);
  nio_init_link(n);
  n->ndb_credit = n->ndb_xbsz;
  nio_start_link(n);
  uint32_t seq = n->ndb_sequence;
  ncf_report_gain(n);
  if (!(n = ncf_handle_to_ndb(seq))) return;
  if (n->ndb_status & NDB_BLOCKED) ncf_report_link_clear(n);
  ResolveAll(n, QBX_STS_OK);
  if ((n = ncf_handle_to_ndb(seq))) n->ndb_reservation |= NDB_RV_RPTLOSS;
}

void ClearAllReasons(ncf_ndb_t* n) {
  n->ndb_reasons = 0;
  for (ncf_fac_t* f : n->facs) f->fac_reasons = 0;
}

void BreakLinkCont(ncf_ndb_t* n) {
  if (!(n->ndb_status & NDB_CONFIGURED)) return;
  nio_break_link(n);
  bool was = n->ndb_status & NDB_CONNECTED;
  n->ndb_status = NDB_CONFIGURED | (n->ndb_status & (NDB_TUNNELER | NDB_FROMTEMPLATE | NDB_TEMPLATE));
  ++n->ndb_cn_ncf_aborted;
  State(n, ncf_no_connection);
  if (was) ncf_report_loss(n);
}

void BreakLink(ncf_ndb_t* n) {
  if (n->ndb_reasons != 0) KNL_DIE("ncf__break_link(): link still has reasons");
  if (n->ndb_adjacency == ncf_adj_self) {
    ncf_report_loss(n);
    return;
  }
  if ((n->ndb_status & (NDB_CONNECTED | NDB_CONNECTING)) && (n->ndb_status & NDB_KHNDL)) {
    knl_net_handle_t h = n->ndb_knlhdl;
    n->ndb_status &= ~NDB_KHNDL;
    n->ndb_knlhdl = {};
    // The close completes on its own; the link is taken down now.
    knl_net_close_link(h, NCF_EVT_BREAK_CONT, kSbs, nullptr);
  }
  BreakLinkCont(n);
}

void Reject(knl_net_handle_t h, uint32_t reason, const char* partner) {
  ++env_node_counters.ncf_rejecter;
  ncf_LogFailLink(partner, ncf__TranslateV2ToV3(static_cast<qbx_status_t>(reason)));
  ERR_TRACE(env_sbs_ncf, "rejecting link from %s: %x", partner, reason);
  uint8_t data[NCF_CRMSG_LEN];
  ncf_crmsg_t cr = {reason, 0};
  ncf_put_crmsg(&cr, data);
  knl_net_reject_req(h, data, sizeof data);
}

// A temporary entry for a partner that no configured entry knows by its
// address: admitted when a template matches one of its names, or held for the
// identity check when a node is expected through a tunnel. Null otherwise.
ncf_ndb_t* MatchIncomingToTemplate(const knl_net_full_id_t* partner) {
  char names[1024] = "";
  knl_net_id_to_name(partner, names, sizeof names);
  if (!names[0]) return nullptr;
  ncf_ndb_t* tmpl = nullptr;
  bool tunnel = false;
  for (ncf_ndb_t* n : g_ncf_ndbs) {
    if (!tmpl && (n->ndb_status & NDB_TEMPLATE) && ncf_MatchNames(n->ndb_name.c_str(), names)) tmpl = n;
    if ((n->ndb_status & NDB_TUNNELER) && (n->ndb_status & NDB_CONFIGURED) &&
        !(n->ndb_status & (NDB_CONNECTED | NDB_TEMPLATE)) && n->ndb_adjacency != ncf_adj_self)
      tunnel = true;
    if (tmpl && tunnel) break;
  }
  if (!tmpl && !tunnel) return nullptr;
  // The entry is named by the partner's names as the transport gives them.
  // It takes part in a facility from when the partner asks for it: the
  // facility update makes its block from the template that matches.
  int existed = 0;
  ncf_ndb_t* n = ncf_create_ndb(names, &existed);
  if (!existed) {
    ++env_node_counters.ncf_template_ndb_created;
    *n->ndb_idp = *partner;
    n->ndb_status |= NDB_CONFIGURED;
    if (tunnel) n->ndb_status |= NDB_FROMTUNNEL;
    if (tmpl) n->ndb_status |= NDB_FROMTEMPLATE;
    qrm_node_init(n);
  }
  return n;
}

// Deletes an entry made for one incoming link: with its memberships when a
// template made it.
void DeleteTemporary(ncf_ndb_t* n) {
  if (n->ndb_status & NDB_FROMTEMPLATE) {
    RemoveIfFromTemplate(n);
  } else {
    ncf_delete_ndb(n);
  }
}

// The configured entry whose node claims to have come in on a tunnelled link
// (`initiator` is the id it sent), or null. Only a node configured under the
// tunnel prefix may arrive from an address that is not its own; a node
// reached directly is known by its address, and a claim to be it from
// another address is not believed.
ncf_ndb_t* RecheckAddress(const ncf_ndb_t* temp, const knl_net_full_id_t* initiator, bool* claimed_other) {
  *claimed_other = false;
  for (ncf_ndb_t* c : g_ncf_ndbs) {
    if (c == temp || (c->ndb_status & (NDB_FROMTUNNEL | NDB_TEMPLATE))) continue;
    if (knl_net_compare_ids(c->ndb_idp, initiator) != 0) continue;
    if ((c->ndb_status & NDB_TUNNELER) && (c->ndb_status & NDB_CONFIGURED) && c->ndb_adjacency != ncf_adj_self)
      return c;
    *claimed_other = true;
  }
  return nullptr;
}

// Ends an incoming tunnelled link that no configured node owns: the
// initiator is told "not recognised" by an empty identity block; the link is
// closed and the temporary entry deleted once that is written.
void RefuseTunnelled(ncf_ndb_t* temp) {
  ncf_LogFailLink(temp->ndb_name.c_str(), QBX_STS_NOTRECOGNISED);
  err_write_operator_log(NCF_E_CNCTERR, 1, temp->ndb_name.c_str(), -1);
  temp->ndb_cn_ncf_failcode = QBX_STS_NOTRECOGNISED;
  temp->ndb_cn_ncf_failtext = err_qbx_message_text(QBX_STS_NOTRECOGNISED);
  temp->ndb_ccmsg_len = static_cast<uint32_t>(ncf_put_acceptor_block(nullptr, nullptr, temp->ndb_ccmsg));
  knl_net_write(temp->ndb_knlhdl, temp->ndb_ccmsg, temp->ndb_ccmsg_len, NCF_EVT_TUNNEL_REFUSED, kSbs, Hdl(temp));
}

// The tunnel check of an incoming link on an entry the tunnel rule made:
// the entry the exchange continues with (the configured node's, which takes
// the link over, or the temporary one when a template admits the partner
// under its own address), or null when the link was refused.
ncf_ndb_t* ValidateTunneler(ncf_ndb_t* temp, const knl_net_full_id_t* initiator) {
  bool claimed_other = false;
  ncf_ndb_t* found = RecheckAddress(temp, initiator, &claimed_other);
  if (found && !(found->ndb_status & (NDB_CONNECTED | NDB_CONNECTING)) && !(found->ndb_attr & NDB_AT_CLOSED)) {
    err_write_operator_log(QBX_STS_CONNALIAS, 2, found->ndb_name.c_str(), temp->ndb_name.c_str(), -1);
    // The configured entry keeps its name, id, sequence and waiting
    // requests; the link, its state and its counters move over.
    Cancel(&found->ndb_connect_tid);
    found->ndb_knlhdl = temp->ndb_knlhdl;
    found->ndb_status |= (temp->ndb_status & (NDB_CONNECTING | NDB_KHNDL)) | NDB_TUNNELER;
    found->ndb_status &= ~(NDB_FROMTUNNEL | NDB_INITIATOR);
    found->ndb_vers = temp->ndb_vers;
    SetProtocol(found, temp->ndb_link_protocol);
    found->ndb_id_remote = temp->ndb_id_remote;
    found->ndb_cn_ncf_accepted += temp->ndb_cn_ncf_accepted;
    State(found, temp->ndb_cn_ncf_connect_state);
    temp->ndb_status &= ~(NDB_CONNECTING | NDB_KHNDL);
    temp->ndb_knlhdl = {};
    DeleteTemporary(temp);
    return found;
  }
  // A template admitted the partner by one of its names: it goes on under
  // the address it came from, which its identity must list.
  if (!found && !claimed_other && (temp->ndb_status & NDB_FROMTEMPLATE) &&
      knl_net_compare_ids(initiator, temp->ndb_idp) == 0)
    return temp;
  RefuseTunnelled(temp);
  return nullptr;
}

// --- Event handlers --------------------------------------------------------

qbx_status_t OnAccept(int32_t, int32_t, void* msgptr, int32_t) {
  auto* e = static_cast<knl_net_event_t*>(msgptr);
  if (QBX_STATUS_FAILED(e->status)) return QBX_STS_OK;
  knl_net_full_id_t partner;
  knl_net_get_partner_id(e->knlhdl, &partner);
  ncf_ndb_t* n = nullptr;
  for (ncf_ndb_t* c : g_ncf_ndbs) {
    if ((c->ndb_status & NDB_CONFIGURED) && !(c->ndb_status & NDB_TEMPLATE) && c->ndb_adjacency != ncf_adj_self &&
        knl_net_compare_ids(c->ndb_idp, &partner) == 0) {
      n = c;
      break;
    }
  }
  if (!n) n = MatchIncomingToTemplate(&partner);
  char pname[256] = "";
  knl_net_id_to_name(&partner, pname, sizeof pname);
  if (!n) return Reject(e->knlhdl, NCF_RJ_NOTRECOGNISED, pname), QBX_STS_OK;
  if (n->ndb_attr & NDB_AT_CLOSED) return Reject(e->knlhdl, NCF_RJ_LINKSHUT, pname), QBX_STS_OK;
  if (n->ndb_status & NDB_CONNECTED) return Reject(e->knlhdl, NCF_RJ_ALRDCNCTD, pname), QBX_STS_OK;
  if (n->ndb_status & NDB_CONNECTING) return Reject(e->knlhdl, NCF_RJ_ALRINPRGS, pname), QBX_STS_OK;
  ncf_cimsg_t ci;
  if (ncf_get_cimsg(static_cast<const uint8_t*>(e->datptr), e->datlen, &ci) != QBX_STS_OK)
    return Reject(e->knlhdl, NCF_RJ_PROTOCOL, pname), QBX_STS_OK;
  n->ndb_id_remote = partner;
  n->ndb_vers = ci.ci_version;
  ncf_ccmsg_t cc = {};
  cc.cc_version = NCF_PROTOCOL_VERSION;
  if (ci.ci_version > NCF_V2_LAST_VERSION) {
    cc.cc_bufsiz = n->ndb_rbsz;
    cc.cc_attr = OwnBigEndian() ? 1 : 0;
    cc.cc_arch = SendArch();
    n->ndb_ccmsg_len = static_cast<uint32_t>(ncf_put_ccmsg(&cc, n->ndb_ccmsg));
  } else {
    if (ci.ci_cputyp) {
      knl_net_full_id_t claimed;
      knl_net_vnet4_to_id(ci.ci_cputyp, &claimed);
      if (knl_net_compare_ids(&claimed, n->ndb_idp) != 0)
        return Reject(e->knlhdl, NCF_RJ_NOTRECOGNISED, pname), QBX_STS_OK;
    }
    n->ndb_xbsz = ci.ci_bufsiz2;
    n->ndb_arch = ncf_arch_qbxv2;
    n->ndb_arch_mon = ncf_arch_qbxv2;
    // An older node's packets are little-endian, whatever an earlier link
    // of this entry was.
    n->ndb_attr &= ~NDB_AT_BENDIAN;
    cc.cc_bufsiz2 = static_cast<uint16_t>(n->ndb_rbsz > 65535 ? 65535 : n->ndb_rbsz);
    n->ndb_ccmsg_len = static_cast<uint32_t>(ncf_put_ccmsgv2(&cc, n->ndb_ccmsg));
  }
  ++n->ndb_cn_ncf_accepted;
  n->ndb_status |= NDB_CONNECTING | NDB_KHNDL;
  n->ndb_knlhdl = e->knlhdl;
  int kind = knl_net_accept_req(e->knlhdl, n->ndb_ccmsg, n->ndb_ccmsg_len, NCF_EVT_ACCEPT_AST, kSbs, Hdl(n));
  SetProtocol(n, kind == 1 ? ncf_tcp : (kind == 2 || kind == 3) ? ncf_vnp : ncf_none);
  Cancel(&n->ndb_connect_tid);
  State(n, ncf_acc_init);
  return QBX_STS_OK;
}

qbx_status_t OnAcceptAst(int32_t, int32_t, void* msgptr, int32_t) {
  auto* e = static_cast<knl_net_event_t*>(msgptr);
  ncf_ndb_t* n = ValidateLink(e, true);
  if (!n) return QBX_STS_OK;
  if (e->status != QBX_STS_OK) return AcceptFail(n, e->knlhdl, e->status), QBX_STS_OK;
  if (n->ndb_vers > NCF_V2_LAST_VERSION) {
    State(n, ncf_arecv);
    knl_net_read(n->ndb_knlhdl, NCF_EVT_ACCEPT_AST2, kSbs, Hdl(n));
  } else {
    PostAccept(n);
  }
  return QBX_STS_OK;
}

qbx_status_t OnAcceptAst2(int32_t, int32_t, void* msgptr, int32_t) {
  auto* e = static_cast<knl_net_event_t*>(msgptr);
  ncf_ndb_t* n = ValidateLink(e, true);
  if (!n) return QBX_STS_OK;
  if (e->status != QBX_STS_OK) return AcceptFail(n, e->knlhdl, e->status), QBX_STS_OK;
  ncf_cimsg2_t m;
  knl_net_full_id_t initiator;
  // The identity must be that of the node whose entry the link came in on;
  // a tunnel entry has no identity of its own yet.
  const knl_net_full_id_t* link_id = (n->ndb_status & NDB_FROMTUNNEL) ? nullptr : n->ndb_idp;
  bool swap = false;
  if (e->datlen >= NCF_CIMSG2_LEN) swap = ((static_cast<const uint8_t*>(e->datptr)[4] & 1) != 0) != OwnBigEndian();
  qbx_status_t sts = ncf_check_initiator_block(static_cast<const uint8_t*>(e->datptr), e->datlen, OwnId(), link_id,
                                               swap, &m, &initiator);
  if (sts != QBX_STS_OK) return AcceptFail(n, e->knlhdl, sts), QBX_STS_OK;
  if ((n->ndb_status & NDB_FROMTUNNEL) && !(n = ValidateTunneler(n, &initiator))) return QBX_STS_OK;
  n->ndb_xbsz = m.ci_bufsiz;
  n->ndb_arch = m.ci_arch;
  n->ndb_arch_mon = m.ci_arch;
  if (m.ci_attr & 1)
    n->ndb_attr |= NDB_AT_BENDIAN;
  else
    n->ndb_attr &= ~NDB_AT_BENDIAN;
  n->ndb_ccmsg_len = static_cast<uint32_t>(ncf_put_acceptor_block(n->ndb_idp, OwnId(), n->ndb_ccmsg));
  *n->ndb_idp = initiator;
  State(n, ncf_asend);
  knl_net_write(n->ndb_knlhdl, n->ndb_ccmsg, n->ndb_ccmsg_len, NCF_EVT_ACCEPT_AST3, kSbs, Hdl(n));
  return QBX_STS_OK;
}

qbx_status_t OnAcceptAst3(int32_t, int32_t, void* msgptr, int32_t) {
  auto* e = static_cast<knl_net_event_t*>(msgptr);
  ncf_ndb_t* n = ValidateLink(e, true);
  if (!n) return QBX_STS_OK;
  if (e->status != QBX_STS_OK) return AcceptFail(n, e->knlhdl, e->status), QBX_STS_OK;
  PostAccept(n);
  return QBX_STS_OK;
}

qbx_status_t Confirm(ncf_ndb_t* n, const knl_net_event_t* e) {
  if (!(n->ndb_status & NDB_CONNECTING)) return NCF_E_CPROTO1;
  ncf_ccmsg_t cc;
  int v3 = 0;
  qbx_status_t sts = ncf_get_ccmsg(static_cast<const uint8_t*>(e->datptr), e->datlen, &cc, &v3);
  if (sts != QBX_STS_OK) return sts;
  if (!(n->ndb_status & NDB_CONFIGURED)) return QBX_STS_OK;
  if (n->rcbs.empty()) return NCF_E_0REASONS;
  n->ndb_knlhdl = e->knlhdl;
  n->ndb_status |= NDB_KHNDL;
  n->ndb_vers = cc.cc_version;
  if (v3) {
    n->ndb_xbsz = cc.cc_bufsiz;
    n->ndb_arch = cc.cc_arch;
    n->ndb_arch_mon = cc.cc_arch;
    if (cc.cc_attr & 1)
      n->ndb_attr |= NDB_AT_BENDIAN;
    else
      n->ndb_attr &= ~NDB_AT_BENDIAN;
    ncf_cimsg2_t m = {NCF_NDB_SELF ? NCF_NDB_SELF->ndb_rbsz : 2048u, static_cast<uint8_t>(OwnBigEndian() ? 1 : 0),
                      SendArch()};
    n->ndb_cimsg_len = static_cast<uint32_t>(ncf_put_initiator_block(&m, n->ndb_idp, OwnId(), n->ndb_cimsg));
    State(n, ncf_isend);
    knl_net_write(n->ndb_knlhdl, n->ndb_cimsg, n->ndb_cimsg_len, NCF_EVT_CONNECT_AST2, kSbs, Hdl(n));
    return QBX_STS_OK;
  }
  n->ndb_xbsz = cc.cc_bufsiz2;
  n->ndb_arch = ncf_arch_qbxv2;
  n->ndb_arch_mon = ncf_arch_qbxv2;
  n->ndb_attr &= ~NDB_AT_BENDIAN;
  ConnectAccepted(n);
  return QBX_STS_OK;
}

void DisconnectInternal(ncf_ndb_t* n) {
  ClearAllReasons(n);
  BreakLink(n);
}

qbx_status_t OnConnectAst(int32_t, int32_t, void* msgptr, int32_t) {
  auto* e = static_cast<knl_net_event_t*>(msgptr);
  ncf_ndb_t* n = ValidateLink(e, false);
  if (!n) return QBX_STS_OK;
  bool accepted = e->status == QBX_STS_OK && (e->datlen == NCF_CCMSGV2_LEN || e->datlen == NCF_CCMSG_LEN);
  if (n->ndb_status & NDB_CONNECTED) {
    if (accepted) {
      ++n->ndb_cn_ncf_connect_late_success;
      knl_net_drop_link(e->knlhdl);
      DisconnectInternal(n);
    } else {
      ++n->ndb_cn_ncf_connect_late_fail;
    }
    return QBX_STS_OK;
  }
  if (!(n->ndb_status & NDB_CONNECTING)) {
    // A connect given up meanwhile (time-out, break).
    if (e->knlhdl.io_han) knl_net_drop_link(e->knlhdl);
    return QBX_STS_OK;
  }
  if (e->status != QBX_STS_OK && n->ndb_name_type != ncf_tcppref && n->ndb_name_type != ncf_vnppref) {
    int next = 0;
    for (int i = 0; i < 2; ++i)
      if (g_net_transports[i] == static_cast<int>(n->ndb_link_protocol)) next = g_net_transports[i + 1];
    if (next) {
      ++n->ndb_cn_ncf_transport_fover;
      SetProtocol(n, static_cast<uint32_t>(next));
      knl_net_connect(next, n->ndb_name.c_str(), NCF_SERVICE_NAME, n->ndb_cimsg, n->ndb_cimsg_len,
                      NCF_EVT_CONNECT_AST, kSbs, Hdl(n), &n->ndb_knlhdl);
      return QBX_STS_OK;
    }
  }
  qbx_status_t reason = e->status;
  if (accepted) {
    reason = Confirm(n, e);
    if (reason == QBX_STS_OK) return QBX_STS_OK;
  } else {
    n->ndb_status &= ~(NDB_CONNECTING | NDB_INITIATOR);
    ++n->ndb_cn_ncf_rejectee;
    ncf_crmsg_t cr;
    if (e->status == QBX_STS_OK &&
        ncf_get_crmsg(static_cast<const uint8_t*>(e->datptr), e->datlen, &cr) == QBX_STS_OK) {
      reason = static_cast<qbx_status_t>(cr.cr_reason);
      if (cr.cr_reason != NCF_RJ_ALRDCNCTD) nio_break_link(n);
      if (cr.cr_reason == NCF_RJ_ALRINPRGS && knl_net_compare_ids(OwnId(), n->ndb_idp) == 2)
        reason = NCF_E_ALRINPRGS;
      if (cr.cr_reason == NCF_RJ_LINKSHUT) {
        uint32_t seq = n->ndb_sequence;
        ncf_isolate_node();
        if (!(n = ncf_handle_to_ndb(seq))) return QBX_STS_OK;
      }
    } else {
      nio_break_link(n);
      if (e->status == QBX_STS_OK) reason = QBX_STS_PROTOCOL;
    }
  }
  n->ndb_status &= ~(NDB_CONNECTING | NDB_INITIATOR | NDB_KHNDL);
  if (e->knlhdl.io_han) knl_net_drop_link(e->knlhdl);
  ConnectFail(n, reason);
  return QBX_STS_OK;
}

// The initiator's side after the connect: identity written, answer read.
// A failure there disconnects the link (its reasons go, the break is
// counted) before the connect fails.
void InitiatorFails(ncf_ndb_t* n, const knl_net_event_t* e, qbx_status_t reason) {
  DisconnectInternal(n);
  n->ndb_status &= ~(NDB_CONNECTING | NDB_INITIATOR | NDB_KHNDL);
  if (e->knlhdl.io_han) knl_net_drop_link(e->knlhdl);
  ConnectFail(n, reason);
}

qbx_status_t OnConnectAst2(int32_t, int32_t, void* msgptr, int32_t) {
  auto* e = static_cast<knl_net_event_t*>(msgptr);
  ncf_ndb_t* n = ValidateLink(e, false);
  if (!n) return QBX_STS_OK;
  if (e->status != QBX_STS_OK) return InitiatorFails(n, e, NCF_E_CPROTOW), QBX_STS_OK;
  State(n, ncf_irecv);
  knl_net_read(n->ndb_knlhdl, NCF_EVT_CONNECT_AST3, kSbs, Hdl(n));
  return QBX_STS_OK;
}

qbx_status_t OnConnectAst3(int32_t, int32_t, void* msgptr, int32_t) {
  auto* e = static_cast<knl_net_event_t*>(msgptr);
  ncf_ndb_t* n = ValidateLink(e, false);
  if (!n) return QBX_STS_OK;
  if (e->status != QBX_STS_OK) return InitiatorFails(n, e, NCF_E_CPROTOR), QBX_STS_OK;
  knl_net_full_id_t acceptor;
  qbx_status_t sts = ncf_check_acceptor_block(static_cast<const uint8_t*>(e->datptr), e->datlen, OwnId(), n->ndb_idp,
                                              SwapWith(n), &acceptor);
  if (sts != QBX_STS_OK) return InitiatorFails(n, e, sts), QBX_STS_OK;
  *n->ndb_idp = acceptor;
  ConnectAccepted(n);
  return QBX_STS_OK;
}

// The node entry a timer of a link was set for, or null when it has gone.
ncf_ndb_t* TimerNode(const void* msgptr, int32_t msglen) {
  if (msglen != 4) return nullptr;
  uint32_t seq;
  std::memcpy(&seq, msgptr, 4);
  return ncf_handle_to_ndb(seq);
}

qbx_status_t OnConnectTimeout(int32_t, int32_t, void* msgptr, int32_t msglen) {
  ncf_ndb_t* n = TimerNode(msgptr, msglen);
  if (!n) return QBX_STS_OK;
  n->ndb_connect_tid = 0;
  if (n->ndb_status & NDB_CONNECTED) return QBX_STS_OK;
  if (n->ndb_status & NDB_CONNECTING) {
    if (n->ndb_status & NDB_KHNDL) knl_net_drop_link(n->ndb_knlhdl);
    n->ndb_status &= ~(NDB_CONNECTING | NDB_INITIATOR | NDB_KHNDL);
  }
  ++n->ndb_cn_ncf_connect_timeouts;
  SetTimer(n, NCF_EVT_CONNECT_RESTART, 90, &n->ndb_connect_tid);
  return QBX_STS_OK;
}

qbx_status_t OnConnectRestart(int32_t, int32_t, void* msgptr, int32_t msglen) {
  ncf_ndb_t* n = TimerNode(msgptr, msglen);
  if (!n) return QBX_STS_OK;
  n->ndb_connect_tid = 0;
  if (n->ndb_status & NDB_CONNECTED) return QBX_STS_OK;
  ++n->ndb_cn_ncf_connect_restarts;
  ConnectFail(n, QBX_STS_CONTIMOUT);
  return QBX_STS_OK;
}

qbx_status_t OnRemoveComp(int32_t, int32_t, void* msgptr, int32_t) {
  auto* e = static_cast<knl_net_event_t*>(msgptr);
  ncf_ndb_t* n = ncf_handle_to_ndb(SeqOf(e->usrhdl));
  if (!n) return QBX_STS_OK;
  if (!(n->ndb_status & (NDB_CONNECTED | NDB_CONNECTING))) n->ndb_knlhdl = {};
  RemoveIfFromTemplate(n);
  return QBX_STS_OK;
}

// A removal put off until the events queued before it have run: by handles,
// as the entries may have gone meanwhile.
struct DropEntry {
  uint32_t fdb_id;  // 0: every facility of a template-made entry
  uint32_t ndb_seq;
  uint32_t forgotten;  // a node forgotten in the facility, else template-made
};

void QueueDrop(ncf_ndb_t* n, ncf_fdb_t* f, bool forgotten) {
  DropEntry d = {f ? f->fdb_id : 0, n->ndb_sequence, forgotten ? 1u : 0u};
  evt_gen(kSbs, NCF_EVT_DROP_ENTRY, &d, sizeof d);
}

// The removal queued by ncf_drop_template_entry or ncf_forget_node_later,
// after the losses. An entry that came back meanwhile (connected again, known
// again in the facility, or given a role there again) stays.
qbx_status_t OnDropEntry(int32_t, int32_t, void* msgptr, int32_t msglen) {
  DropEntry d = {};
  if (!msgptr || msglen != static_cast<int32_t>(sizeof d)) return QBX_STS_OK;
  std::memcpy(&d, msgptr, sizeof d);
  ncf_ndb_t* n = ncf_handle_to_ndb(d.ndb_seq);
  if (!n) return QBX_STS_OK;
  if (d.forgotten) {
    ncf_fdb_t* f = ncf_handle_to_fdb(d.fdb_id);
    ncf_fac_t* fac = f ? ncf_find_facb(n, f) : nullptr;
    if (!fac || ((fac->fac_fe | fac->fac_tr | fac->fac_be) & ROL_CFG)) return QBX_STS_OK;
    ncf_remove_node_from_facility(f, n);
    return QBX_STS_OK;
  }
  if (!(n->ndb_status & NDB_FROMTEMPLATE)) return QBX_STS_OK;
  if (!d.fdb_id) {
    if (!(n->ndb_status & (NDB_CONNECTED | NDB_CONNECTING))) RemoveIfFromTemplate(n);
    return QBX_STS_OK;
  }
  ncf_fdb_t* f = ncf_handle_to_fdb(d.fdb_id);
  ncf_fac_t* fac = f ? ncf_find_facb(n, f) : nullptr;
  if (!fac || fac->fac_rfn) return QBX_STS_OK;
  ncf_remove_node_from_facility(f, n);
  ++env_node_counters.ncf_template_fac_deleted;
  return QBX_STS_OK;
}

// The refusal of a tunnelled link is written: the link is closed and its
// temporary entry goes.
qbx_status_t OnTunnelRefused(int32_t, int32_t, void* msgptr, int32_t) {
  auto* e = static_cast<knl_net_event_t*>(msgptr);
  ncf_ndb_t* n = ValidateLink(e, true);
  if (!n) return QBX_STS_OK;
  knl_net_handle_t h = n->ndb_knlhdl;
  n->ndb_status &= ~(NDB_CONNECTING | NDB_KHNDL);
  n->ndb_knlhdl = {};
  State(n, ncf_no_connection);
  if (h.io_han) knl_net_close_link(h, NCF_EVT_LINK_CLOSED, kSbs, nullptr);
  if (n->ndb_status & (NDB_FROMTUNNEL | NDB_FROMTEMPLATE)) DeleteTemporary(n);
  return QBX_STS_OK;
}

qbx_status_t Ignore(int32_t, int32_t, void*, int32_t) { return QBX_STS_OK; }

}  // namespace

// The partner no longer takes connects from this node: shut every link and
// stop listening until the operator lifts the isolation.
extern "C" void ncf_isolate_node(void) {
  for (ncf_ndb_t* n : std::vector<ncf_ndb_t*>(g_ncf_ndbs)) {
    if (!(n->ndb_status & NDB_CONFIGURED) || n->ndb_adjacency == ncf_adj_self) continue;
    uint32_t seq = n->ndb_sequence;
    bool up = n->ndb_status & (NDB_CONNECTED | NDB_CONNECTING);
    if (n->ndb_status & NDB_KHNDL) {
      knl_net_handle_t h = n->ndb_knlhdl;
      n->ndb_knlhdl = {};
      knl_net_close_link(h, NCF_EVT_LINK_CLOSED, kSbs, nullptr);
    }
    nio_break_link(n);
    n->ndb_status = NDB_CONFIGURED | (n->ndb_status & (NDB_TUNNELER | NDB_FROMTEMPLATE | NDB_TEMPLATE));
    State(n, ncf_no_connection);
    ClearAllReasons(n);
    if (up) ncf_report_loss(n);
    if ((n = ncf_handle_to_ndb(seq))) ++n->ndb_cn_ncf_isolates;
  }
  if (NCF_NAMEDECLARED) {
    knl_net_delete_object(NCF_SERVICE_NAME, NCF_EVT_SERVICE_DELETED, kSbs, nullptr);
    NCF_NAMEDECLARED = 0;
    uint32_t id = 0;
    tim_set_timer(kSbs, NCF_EVT_RESTART_NET, nullptr, 0, 30, &id);
  }
  env_node_counters.ncf_isolated = 1;
}

namespace {

qbx_status_t OnRestartNetwork(int32_t, int32_t, void*, int32_t) {
  if (env_node_counters.ncf_isolated) {
    uint32_t id = 0;
    tim_set_timer(kSbs, NCF_EVT_RESTART_NET, nullptr, 0, 30, &id);
    return QBX_STS_OK;
  }
  qbx_status_t sts = knl_net_create_object(NCF_SERVICE_NAME, NCF_EVT_ACCEPT, kSbs, nullptr);
  if (sts != QBX_STS_OK && sts != KNL_STS_OBJALREXISTS) return QBX_STS_OK;
  ++NCF_NAMEDECLARED;
  ncf_reconnect_facilities();
  return QBX_STS_OK;
}

// --- Link watch ------------------------------------------------------------

uint32_t SecondsNow() { return static_cast<uint32_t>(std::time(nullptr)); }

qbx_status_t OnLinkGain(int32_t, int32_t, void* msgptr, int32_t msglen) {
  if (msglen < static_cast<int32_t>(sizeof(ncf_cbd_t))) return QBX_STS_OK;
  ncf_ndb_t* n = static_cast<ncf_cbd_t*>(msgptr)->p_ndb;
  if (!n || n->ndb_adjacency == ncf_adj_self) return QBX_STS_OK;
  if (n->ndb_htid || (n->ndb_reservation & NDB_RV_LWACT)) {
    // Never expected; a watch left over is restarted rather than the engine
    // stopped.
    ERR_TRACE(env_sbs_ncf, "ncf_hdl_link_gain(): link watch of %s already running", n->ndb_name.c_str());
    Cancel(&n->ndb_htid);
    n->ndb_reservation &= ~NDB_RV_LWACT;
  }
  n->ndb_rmem = 0;
  uint32_t extra = ncf_GetNewSortId() * 10 / 32767;
  SetTimer(n, NCF_EVT_LINKWATCH, n->ndb_lwtimr + extra, &n->ndb_htid);
  // The first link to the node: its id is now the one it gave itself.
  if (n->ndb_cn_ncf_link_loss == 0) ncf___BuildListsForLink(n);
  return QBX_STS_OK;
}

qbx_status_t OnLinkLoss(int32_t, int32_t, void* msgptr, int32_t msglen) {
  if (msglen < static_cast<int32_t>(sizeof(ncf_cbd_t))) return QBX_STS_OK;
  ncf_ndb_t* n = static_cast<ncf_cbd_t*>(msgptr)->p_ndb;
  if (!n) return QBX_STS_OK;
  n->ndb_reservation &= ~NDB_RV_LWACT;
  Cancel(&n->ndb_htid);
  return QBX_STS_OK;
}

qbx_status_t OnLinkConfig(int32_t, int32_t, void* msgptr, int32_t msglen) {
  if (msglen < static_cast<int32_t>(sizeof(ncf_cbd_t))) return QBX_STS_OK;
  ncf_ndb_t* n = static_cast<ncf_cbd_t*>(msgptr)->p_ndb;
  if (!n) return QBX_STS_OK;
  n->ndb_htid = 0;
  n->ndb_reservation &= ~NDB_RV_LWACT;
  return QBX_STS_OK;
}

uint8_t NCF_LNKWATCHMSG[NCF_FPD_LEN];

}  // namespace

int ncf__hdl_inactv_response(qbx_status_t status, void* q_parm, void*, uint32_t, uint32_t, ncf_ndb_t*) {
  ncf_ndb_t* n = ncf_handle_to_ndb(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(q_parm)));
  if (!n) return 0;
  n->ndb_lw_rsp_ts = SecondsNow();
  n->ndb_lw_rsp_actn = 1;
  n->ndb_lw_rsp_insts = static_cast<uint32_t>(status);
  if (!(n->ndb_reservation & NDB_RV_LWACT)) return 0;
  n->ndb_reservation &= ~NDB_RV_LWACT;
  if (status == QBX_STS_FACSTOPPED || status == QRM_STS_LINKFAIL) return 0;
  if (status == QBX_STS_FACNOTDEC) {
    if (!(n->ndb_status & NDB_CONNECTED)) return 0;
    n->ndb_rmem = n->ndb_rcnt;
    uint32_t now = ncf_tod();
    if (now != 0xFFFFFFFFu && n->ndb_lw_ts != 0xFFFFFFFFu) {
      n->ndb_lw_trips_ms += now - n->ndb_lw_ts;
      ++n->ndb_lw_trips;
    }
    SetTimer(n, NCF_EVT_LINKWATCH, n->ndb_lw_inact - n->ndb_lwqtmo, &n->ndb_htid);
    ++n->ndb_cn_ncf_responses_rcvd;
    n->ndb_lw_rsp_actn = 2;
    return 0;
  }
  ncf_isolate_link(n);
  if ((n = ncf_handle_to_ndb(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(q_parm))))) n->ndb_lw_rsp_actn = 3;
  return 0;
}

namespace {

qbx_status_t OnCheckLinkState(int32_t, int32_t, void* msgptr, int32_t msglen) {
  ncf_ndb_t* n = TimerNode(msgptr, msglen);
  if (!n) return QBX_STS_OK;
  uint32_t seq = n->ndb_sequence;
  n->ndb_htid = 0;
  n->ndb_lw_check_ts = SecondsNow();
  n->ndb_lw_check_actn = 1;
  if (!(n->ndb_status & NDB_CONNECTED)) return QBX_STS_OK;
  if (n->ndb_rcnt == n->ndb_rmem) {
    n->ndb_reservation |= NDB_RV_LWACT;
    qrm_mdfy_query_context(NCF_INACTIVQXT, n->ndb_lwqtmo);
    ncf_ndb_t* list[2] = {n, nullptr};
    qbx_status_t sts = qrm_query(NCF_INACTIVQXT, list, NCF_LNKWATCHMSG, NCF_FPD_LEN,
                                 reinterpret_cast<void*>(static_cast<uintptr_t>(seq)), nullptr);
    if (!(n = ncf_handle_to_ndb(seq))) return QBX_STS_OK;
    n->ndb_lw_check_qsts = static_cast<uint32_t>(sts);
    if (!QBX_STATUS_FAILED(sts) && (n->ndb_reservation & NDB_RV_LWACT)) {
      n->ndb_lw_ts = ncf_tod();
      ++n->ndb_cn_ncf_queries_sent;
      n->ndb_lw_check_actn = 3;
      return QBX_STS_OK;
    }
    if (!(n->ndb_reservation & NDB_RV_LWACT)) return QBX_STS_OK;  // answered (failed) at once
    n->ndb_lw_check_qsts_err = static_cast<uint32_t>(sts);
  }
  n->ndb_reservation &= ~NDB_RV_LWACT;
  n->ndb_rmem = n->ndb_rcnt;
  SetTimer(n, NCF_EVT_LINKWATCH, n->ndb_lwtimr, &n->ndb_htid);
  n->ndb_lw_check_actn = 2;
  return QBX_STS_OK;
}

}  // namespace

extern "C" {

void ncf_netinit(void) {
  evt_listen(kSbs, NCF_EVT_ACCEPT, OnAccept);
  evt_listen(kSbs, NCF_EVT_RESTART_NET, OnRestartNetwork);
  evt_listen(kSbs, NCF_EVT_CONNECT_AST, OnConnectAst);
  evt_listen(kSbs, NCF_EVT_ACCEPT_AST, OnAcceptAst);
  evt_listen(kSbs, NCF_EVT_LINK_CLOSED, Ignore);
  evt_listen(kSbs, NCF_EVT_SERVICE_DELETED, Ignore);
  evt_listen(kSbs, NCF_EVT_REMOVE_COMP, OnRemoveComp);
  ncf_listen_entry_drops();
  evt_listen(kSbs, NCF_EVT_BREAK_CONT, Ignore);
  evt_listen(kSbs, NCF_EVT_CONNECT_AST2, OnConnectAst2);
  evt_listen(kSbs, NCF_EVT_ACCEPT_AST2, OnAcceptAst2);
  evt_listen(kSbs, NCF_EVT_CONNECT_AST3, OnConnectAst3);
  evt_listen(kSbs, NCF_EVT_ACCEPT_AST3, OnAcceptAst3);
  evt_listen(kSbs, NCF_EVT_CONNECT_TMO, OnConnectTimeout);
  evt_listen(kSbs, NCF_EVT_CONNECT_RESTART, OnConnectRestart);
  evt_listen(kSbs, NCF_EVT_TUNNEL_REFUSED, OnTunnelRefused);
  evt_listen(kSbs, ncf_ev_link_gain, OnLinkGain);
  evt_listen(kSbs, ncf_ev_link_loss, OnLinkLoss);
  evt_listen(kSbs, ncf_ev_link_config, OnLinkConfig);
  evt_listen(kSbs, NCF_EVT_LINKWATCH, OnCheckLinkState);
  ncf_fpd_t f = {};
  f.fpd_n_siz = 32;
  std::snprintf(f.fpd_f_name, sizeof f.fpd_f_name, "%s", "$$NCF_INACTIVE_LINK_CHECK_QUERY");
  ncf_put_fpd(&f, 1, NCF_LNKWATCHMSG);
  ncf_query_context(&NCF_INACTIVQXT);
}

void ncf_dclnam(void) {
  char group[257] = "";
  env_prm_get_group(group, sizeof group);
  std::snprintf(NCF_SERVICE_NAME, sizeof NCF_SERVICE_NAME, "%s", group[0] ? group : "#11");
  qbx_status_t sts = knl_net_create_object(NCF_SERVICE_NAME, NCF_EVT_ACCEPT, kSbs, nullptr);
  if (sts == QBX_STS_OK || sts == KNL_STS_OBJALREXISTS) {
    ++NCF_NAMEDECLARED;
  } else {
    uint32_t id = 0;
    tim_set_timer(kSbs, NCF_EVT_RESTART_NET, nullptr, 0, 30, &id);
  }
}

int ncf_name_declared(void) { return NCF_NAMEDECLARED; }

void ncf_LogFailLink(const char* link_name, qbx_status_t status) {
  ERR_TRACE(env_sbs_ncf, "LogFailLink() %s//%s", link_name, err_qbx_message_text(status));
  env_node_counters_t& c = env_node_counters;
  char* const links[] = {c.ncf_acceptfaillink0, c.ncf_acceptfaillink1, c.ncf_acceptfaillink2, c.ncf_acceptfaillink3,
                         c.ncf_acceptfaillink4, c.ncf_acceptfaillink5, c.ncf_acceptfaillink6, c.ncf_acceptfaillink7,
                         c.ncf_acceptfaillink8, c.ncf_acceptfaillink9};
  char* const reasons[] = {c.ncf_acceptfailrsn0, c.ncf_acceptfailrsn1, c.ncf_acceptfailrsn2, c.ncf_acceptfailrsn3,
                           c.ncf_acceptfailrsn4, c.ncf_acceptfailrsn5, c.ncf_acceptfailrsn6, c.ncf_acceptfailrsn7,
                           c.ncf_acceptfailrsn8, c.ncf_acceptfailrsn9};
  uint32_t slot = c.ncf_acceptfailnext % 10;
  std::snprintf(links[slot], sizeof c.ncf_acceptfaillink0, "%s", link_name ? link_name : "");
  std::snprintf(reasons[slot], sizeof c.ncf_acceptfailrsn0, "%s", err_qbx_message_text(status));
  c.ncf_acceptfailnext = slot == 9 ? 0 : slot + 1;
}

void ncf_initiate_asynch(ncf_ndb_t* n) {
  if (!(n->ndb_status & NDB_CONFIGURED) || (n->ndb_status & (NDB_CONNECTED | NDB_CONNECTING))) return;
  if (n->ndb_adjacency == ncf_adj_self) KNL_DIE("ncf_initiate_asynch(): own node");
  if (n->ndb_status & NDB_TEMPLATE) return;  // templates only admit
  // An isolated node connects again only when the network restarts.
  if (env_node_counters.ncf_isolated) return;
  ncf_cimsg_t ci = {static_cast<uint16_t>(n->ndb_rbsz < 65536 ? n->ndb_rbsz : 65535), 0, NCF_PROTOCOL_VERSION, 0};
  knl_net_get_my_vnet4_id(&ci.ci_cputyp);
  n->ndb_status |= NDB_CONNECTING | NDB_INITIATOR;
  n->ndb_cimsg_len = static_cast<uint32_t>(ncf_put_cimsg(&ci, n->ndb_cimsg));
  int proto = n->ndb_name_type == ncf_tcppref   ? ncf_tcp
              : n->ndb_name_type == ncf_vnppref ? ncf_vnp
              : g_net_transports[0]             ? g_net_transports[0]
                                                : g_net_transports[1];
  SetProtocol(n, static_cast<uint32_t>(proto));
  ++n->ndb_cn_ncf_initiated;
  State(n, ncf_conn_init);
  SetTimer(n, NCF_EVT_CONNECT_TMO, 60, &n->ndb_connect_tid);
  n->ndb_id_remote = *n->ndb_idp;
  knl_net_connect(proto, n->ndb_realname.c_str(), NCF_SERVICE_NAME, n->ndb_cimsg, n->ndb_cimsg_len,
                  NCF_EVT_CONNECT_AST, kSbs, Hdl(n), &n->ndb_knlhdl);
}

void ncf_connect_self(ncf_ndb_t* n, ncf_fdb_t*) {
  n->ndb_xbsz = n->ndb_rbsz;
  n->ndb_vers = NCF_PROTOCOL_VERSION;
  n->ndb_status |= NDB_CONNECTED;
  SetProtocol(n, ncf_local);
  nio_init_link(n);
  nio_start_link(n);
  ncf_report_gain(n);
  State(n, ncf_connected);
  n->ndb_id_remote = *n->ndb_idp;
  if (!n->rcbs.empty()) {
    ncf_rcb_t* r = n->rcbs.front();
    ncf_rcb_leave(n, r);
    if (r->rcb_ok_call) r->rcb_ok_call(r, nullptr, QBX_STS_OK);
  }
}

qbx_status_t ncf_disconnect_link(ncf_ndb_t* n) {
  if (n->ndb_status & (NDB_CONNECTED | NDB_CONNECTING)) DisconnectInternal(n);
  return QBX_STS_OK;
}

void ncf_remove_link(ncf_ndb_t* n, qbx_status_t reason) {
  ++n->ndb_cn_ncf_removes;
  if (!(n->ndb_status & NDB_CONNECTED)) return;
  n->ndb_reason = reason;
  nio_break_link(n);
  n->ndb_status = (n->ndb_status & (NDB_CONNECTED | NDB_CONFIGURED | NDB_FROMTEMPLATE | NDB_TUNNELER | NDB_KHNDL |
                                    NDB_TEMPLATE)) |
                  NDB_PLOST;
  State(n, ncf_no_connection);
  ClearAllReasons(n);
  if (n->ndb_reservation & NDB_RV_RPTLOSS) {
    n->ndb_reservation &= ~NDB_RV_RPTLOSS;
    err_write_operator_log(QBX_STS_PATHLOST, 1, n->ndb_name.c_str(), -1);
  }
  uint32_t seq = n->ndb_sequence;
  n->ndb_status &= ~NDB_CONNECTED;
  ncf_report_loss(n);
  if (!(n = ncf_handle_to_ndb(seq))) return;
  if (n->ndb_status & NDB_KHNDL) {
    n->ndb_status &= ~NDB_KHNDL;
    knl_net_handle_t h = n->ndb_knlhdl;
    n->ndb_knlhdl = {};
    knl_net_close_link(h, NCF_EVT_REMOVE_COMP, kSbs, Hdl(n));
  } else {
    ncf_drop_template_entry(n, nullptr);
  }
}

void ncf_drop_template_entry(ncf_ndb_t* n, ncf_fdb_t* f) {
  if (!(n->ndb_status & NDB_FROMTEMPLATE)) return;
  QueueDrop(n, f, false);
}

void ncf_forget_node_later(ncf_ndb_t* n, ncf_fdb_t* f) { QueueDrop(n, f, true); }

// (Listening twice to one event with one routine is listening once.)
void ncf_listen_entry_drops(void) { evt_listen(kSbs, NCF_EVT_DROP_ENTRY, OnDropEntry); }

void ncf_isolate_link(ncf_ndb_t* n) {
  ++n->ndb_cn_ncf_isolates;
  char v[256] = "";
  env_prm_get_parameter(ENV_PRM_CLASS_GROUP, "unsupported", v, sizeof v);
  if (v[0]) {
    ++n->ndb_cn_ncf_not_isolates;
    return;
  }
  err_write_operator_log(QBX_STS_NODISOLAT, 1, n->ndb_name.c_str(), -1);
  if (env_node_counters.ncf_isol_ebld && !(n->ndb_attr & NDB_AT_ISOLATED)) n->ndb_attr |= NDB_AT_CLOSED;
  ncf_disconnect_link(n);
}

static uint32_t ReasonBit(uint32_t event) {
  switch (event) {
    case ncf_ev_fe_rtr_gain: return FAC_FETRLNK;
    case ncf_ev_rtr_fe_gain: return FAC_TRFELNK;
    case ncf_ev_rtr_be_gain: return FAC_TRBELNK;
    default: return FAC_BETRLNK;
  }
}

void ncf_incr_reasons(uint32_t event, ncf_ndb_t* n, ncf_fac_t* fac) {
  if (!fac->fac_reasons) ++n->ndb_reasons;
  fac->fac_reasons |= ReasonBit(event);
}

void ncf_decr_reasons(uint32_t event, ncf_ndb_t* n, ncf_fac_t* fac) {
  if (!fac->fac_reasons) return;
  // Recording an odd event keeps the link (as a backend's); dropping one
  // would take the wrong reason away.
  if (event != ncf_ev_fe_rtr_gain && event != ncf_ev_rtr_fe_gain && event != ncf_ev_rtr_be_gain &&
      event != ncf_ev_be_rtr_gain)
    KNL_DIE(("ncf_decr_reasons(): event " + std::to_string(event) + " names no link reason").c_str());
  fac->fac_reasons &= ~ReasonBit(event);
  if (fac->fac_reasons == 0 && n->ndb_reasons != 0 && --n->ndb_reasons == 0) BreakLink(n);
}

void ncf_decr_all_reasons(ncf_ndb_t* n, ncf_fac_t* fac) {
  if (n->ndb_type != 90) KNL_DIE("ncf_decr_all_reasons(): not a node entry");
  if (fac->fac_type != 92) KNL_DIE("ncf_decr_all_reasons(): not a membership");
  if (!fac->fac_reasons) return;
  fac->fac_reasons = 0;
  if (n->ndb_reasons != 0 && --n->ndb_reasons == 0) BreakLink(n);
}

void ncf___get_linkw_timers(uint32_t inact, uint32_t* period, uint32_t* query_timeout) {
  uint32_t t = inact == 0 ? 60 : inact < 3 ? 3 : inact;
  *period = t / 3;
  *query_timeout = t - 2 * (t / 3);
}

void ncf_set_link_inactivity_timer(ncf_ndb_t* n, uint32_t seconds) {
  if (n) {
    n->ndb_lw_inact = seconds;
    ncf___get_linkw_timers(seconds, &n->ndb_lwtimr, &n->ndb_lwqtmo);
    return;
  }
  ncf_lw_inact = seconds;
  env_node_counters.ncf_lw_inact = seconds;
  for (ncf_ndb_t* e : g_ncf_ndbs) ncf_set_link_inactivity_timer(e, seconds);
}

void ncf_get_link_inactivity_timer(ncf_ndb_t* n, uint32_t* seconds) {
  *seconds = n ? n->ndb_lwqtmo + 2 * n->ndb_lwtimr : ncf_lw_inact;
}

void ncf_LinkWatchUpdate(ncf_ndb_t* n) {
  if (!n->ndb_htid || (n->ndb_reservation & NDB_RV_LWACT)) return;
  Cancel(&n->ndb_htid);
  SetTimer(n, NCF_EVT_LINKWATCH, n->ndb_lw_inact - n->ndb_lwqtmo, &n->ndb_htid);
  n->ndb_lw_check_actn = 4;
  n->ndb_lw_check_ts = SecondsNow();
}

uint32_t ncf_tod(void) {
  knl_timespec_t t{};
  knl_tod(&t);
  return (static_cast<uint32_t>(t.seconds) - 794973003u) * 1000u + (t.nanoseconds + 500000u) / 1000000u;
}

}  // extern "C"
