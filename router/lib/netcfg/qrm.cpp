// The query/response manager: queries sent through a context to a list of
// nodes, one answer or failure per node back to the context's response
// routine; arriving queries dispatched by code to their handler, answered
// by the handler or by a status response; time-outs and lost links.
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/ncf_msgs.h"

namespace {

constexpr int kSbs = env_sbs_qrm;
enum { kRspTimeout = 1, kQryTimeout = 2 };

struct qrm_rde_t {
  qrm_qryhdlr_t qryhdlr;
  uint16_t dsp_code;
};

struct qrm_qir_t {
  uint32_t id;
  qrm_qcr_t* qcrptr;
  uint32_t fdb_id;  // 0: no facility
  uint32_t rsp_cnt;
  uint32_t to_id;
  void* usr_ctxt;
};

struct qrm_rae_t {
  uint32_t qir_id;
  uint32_t ndb_seq;
  qrm_query_id_t query_id;
};

struct qrm_qar_t {
  uint32_t src_seq;
  qrm_query_id_t query_id;
  uint32_t rsptid;
  uint32_t fdb_id;
  uint32_t rspid;
  uint16_t dsp_code;
  uint32_t qual;
};

qrm_rde_t* g_dispatch[255] = {};
std::map<uint32_t, qrm_qir_t*> g_qirs;
std::map<uint32_t, qrm_rae_t*> g_raes;  // by query id word 1
std::map<uint32_t, qrm_qar_t*> g_qars;  // by number
uint32_t g_qir_count = 0, g_rae_usage_count = 0, g_qar_usage_count = 0;
// Queries a node may keep open here at once: a peer that never lets its
// queries end cannot use up the engine's memory.
constexpr uint32_t kMaxOpenQueriesPerNode = 4096;
std::map<uint32_t, uint32_t> g_open_by_node;
bool g_started = false;

uint32_t Next(uint32_t* counter) {
  if (++*counter == 0) ++*counter;
  return *counter;
}

bool Older(const ncf_ndb_t* n) { return n->ndb_vers < NCF_PROTOCOL_VERSION; }
bool OwnBigEndian() { return NCF_NDB_SELF && (NCF_NDB_SELF->ndb_attr & NDB_AT_BENDIAN); }
int Swap(const ncf_ndb_t* n) { return ((n->ndb_attr & NDB_AT_BENDIAN) != 0) != OwnBigEndian(); }

void FreeQir(qrm_qir_t* q) {
  if (q->rsp_cnt) KNL_DIE("qrm: query instance freed while answers are awaited");
  if (q->to_id) tim_cancel_timer(q->to_id);
  g_qirs.erase(q->id);
  --env_node_counters.qrm_qirs;
  env_node_counters.qrm_bytes_alloc -= 20;
  delete q;
}

void FreeQar(qrm_qar_t* a) {
  if (a->rsptid) tim_cancel_timer(a->rsptid);
  if (--g_open_by_node[a->src_seq] == 0) g_open_by_node.erase(a->src_seq);
  g_qars.erase(a->rspid);
  --env_node_counters.qrm_qars;
  env_node_counters.qrm_bytes_alloc -= 24;
  delete a;
}

// Frees the entry and calls its context's response routine (once per
// queried node) with the answer or the failure; frees the query instance
// when nothing more is awaited.
void Deliver(qrm_rae_t* r, qbx_status_t status, void* msg, uint32_t len) {
  auto qi = g_qirs.find(r->qir_id);
  ncf_ndb_t* n = ncf_handle_to_ndb(r->ndb_seq);
  g_raes.erase(r->query_id.id1);
  --env_node_counters.qrm_raes;
  env_node_counters.qrm_bytes_alloc -= 16;
  delete r;
  if (qi == g_qirs.end()) return;
  qrm_qir_t* q = qi->second;
  --q->rsp_cnt;
  uint32_t id = q->id;
  q->qcrptr->call_addr(status, q->usr_ctxt, msg, len, q->rsp_cnt, n);
  auto again = g_qirs.find(id);
  if (again != g_qirs.end() && again->second->rsp_cnt == 0) FreeQir(again->second);
}

void DeliverFailure(qbx_status_t status, qrm_rae_t* r) { Deliver(r, status, nullptr, 0); }

qbx_status_t SendPacket(ncf_ndb_t* n, ncf_fdb_t* f, uint16_t dsp_code, uint32_t to_secs, uint32_t quals,
                        qrm_query_id_t query_id, const void* msg, uint32_t msglen) {
  uint32_t facid = 0;
  if (f) {
    if (QBX_STATUS_FAILED(ncf_check_facility_link(f, n, &facid)) || facid == 0) return NIO_E_NOLINK;
    facid = f->fdb_id;
  }
  qrm_msg_hdr_t h = {QRM_PKT_TYPE, QRM_HDR_LEN, dsp_code, query_id, to_secs, facid, quals};
  uint8_t prefix[QRM_PREFIX_MAX];
  size_t plen = qrm_put_prefix(&h, Older(n), Swap(n), msglen, prefix);
  nio_split_pkt_dx_t dx[] = {{prefix, static_cast<uint32_t>(plen)}, {msg, msglen}, {nullptr, 0}};
  if (msglen == 0) dx[1] = {nullptr, 0};
  return nio_send_split_pckt(dx, n);
}

void StatusResponse(qbx_status_t status, ncf_ndb_t* n, const qrm_msg_hdr_t& q) {
  uint32_t code = Older(n) ? err_v3status_to_v2cc(status) : static_cast<uint32_t>(status);
  uint8_t body[4];
  qrm_put_status(static_cast<qbx_status_t>(code), Swap(n), body);
  uint32_t qual = (q.qual & ~(QRM_Q_IS_QRY | QRM_Q_STATUS | QRM_Q_REPEAT)) | QRM_Q_STATUS;
  SendPacket(n, nullptr, q.dsp_code, 0, qual, q.query_id, body, 4);
}

void DispatchQuery(ncf_ndb_t* n, const qrm_msg_hdr_t& h, const uint8_t* msg, uint32_t len) {
  qbx_status_t sts = QBX_STS_OK;
  qrm_rde_t* rde = h.dsp_code < 255 ? g_dispatch[h.dsp_code] : nullptr;
  ncf_fdb_t* f = nullptr;
  if (!rde) {
    sts = QRM_STS_NORDE;
  } else if (h.facid) {
    sts = ncf_trnslt_remote_fac_id(h.facid, n, &f);
  }
  bool answers = (h.qual & (QRM_Q_IMPLICIT | QRM_Q_EXPLICIT)) != 0;
  auto open = g_open_by_node.find(n->ndb_sequence);
  if (answers && !QBX_STATUS_FAILED(sts) && open != g_open_by_node.end() && open->second >= kMaxOpenQueriesPerNode)
    sts = QRM_STS_EXCQUOTA;
  if (QBX_STATUS_FAILED(sts)) {
    if (answers) StatusResponse(sts, n, h);
    return;
  }
  qrm_rsp_id_t rsp = {0, h.dsp_code};
  uint32_t rspid = 0;
  if (answers) {
    auto* a = new qrm_qar_t{n->ndb_sequence, h.query_id, 0, f ? f->fdb_id : 0, Next(&g_qar_usage_count), h.dsp_code,
                            h.qual};
    g_qars[a->rspid] = a;
    ++g_open_by_node[a->src_seq];
    ++env_node_counters.qrm_qars;
    env_node_counters.qrm_bytes_alloc += 24;
    if (h.timeout) tim_set_timer(kSbs, kQryTimeout, &a->rspid, sizeof a->rspid, h.timeout, &a->rsptid);
    rsp.usecnt = rspid = a->rspid;
  }
  // A message that does not start on a 4-byte boundary is handed over as
  // an aligned copy.
  std::vector<uint32_t> copy;
  void* body = const_cast<uint8_t*>(msg);
  if (reinterpret_cast<uintptr_t>(msg) % 4) {
    copy.resize((len + 3) / 4 + 1);
    std::memcpy(copy.data(), msg, len);
    body = copy.data();
  }
  uint32_t seq = n->ndb_sequence;
  sts = rde->qryhdlr(&rsp, body, len, n, f, 0);
  if ((h.qual & QRM_Q_IMPLICIT) || ((h.qual & QRM_Q_EXPLICIT) && QBX_STATUS_FAILED(sts))) {
    auto a = g_qars.find(rspid);
    if (a != g_qars.end()) {
      FreeQar(a->second);
      if (ncf_ndb_t* live = ncf_handle_to_ndb(seq)) StatusResponse(sts, live, h);
    }
  }
}

void DispatchResponse(ncf_ndb_t* n, const qrm_msg_hdr_t& h, const uint8_t* msg, uint32_t len) {
  auto it = g_raes.find(h.query_id.id1);
  if (it == g_raes.end() || it->second->ndb_seq != n->ndb_sequence || h.query_id.id2 != it->second->query_id.id2) {
    ERR_TRACE(env_sbs_qrm, "qrm__dispatch_response: - trashed rsp [%d,%d] from %s", h.query_id.id1, h.query_id.id2,
              n->ndb_name.c_str());
    return;
  }
  qrm_rae_t* r = it->second;
  qbx_status_t status = QRM_STS_NORMAL;
  const uint8_t* deliver = msg;
  uint32_t dlen = len;
  if (h.qual & QRM_Q_STATUS) {
    status = qrm_get_status(msg, Swap(n));
    if (Older(n)) status = err_v2cc_to_v3status(static_cast<uint32_t>(status));
    deliver = nullptr;
    dlen = 0;
  }
  std::vector<uint32_t> copy;
  void* body = const_cast<uint8_t*>(deliver);
  if (deliver && reinterpret_cast<uintptr_t>(deliver) % 4) {
    copy.resize((dlen + 3) / 4 + 1);
    std::memcpy(copy.data(), deliver, dlen);
    body = copy.data();
  }
  Deliver(r, status, body, dlen);
}

qbx_status_t OnRspTimeout(int32_t, int32_t, void* msgptr, int32_t len) {
  if (len != 4) return QBX_STS_OK;
  uint32_t id;
  std::memcpy(&id, msgptr, 4);
  auto qi = g_qirs.find(id);
  if (qi == g_qirs.end()) return QBX_STS_OK;
  qi->second->to_id = 0;
  ++env_node_counters.qrm_timeouts;
  std::vector<qrm_rae_t*> mine;
  for (auto& [k, r] : g_raes)
    if (r->qir_id == id) mine.push_back(r);
  for (qrm_rae_t* r : mine) DeliverFailure(QRM_STS_TIMEOUT, r);
  qi = g_qirs.find(id);
  if (qi != g_qirs.end() && qi->second->rsp_cnt == 0) FreeQir(qi->second);
  return QBX_STS_OK;
}

qbx_status_t OnQryTimeout(int32_t, int32_t, void* msgptr, int32_t len) {
  if (len != 4) return QBX_STS_OK;
  uint32_t id;
  std::memcpy(&id, msgptr, 4);
  auto a = g_qars.find(id);
  if (a == g_qars.end()) return QBX_STS_OK;
  a->second->rsptid = 0;
  FreeQar(a->second);
  return QBX_STS_OK;
}

// Fails the node's awaited answers and forgets its queries; with a facility
// only those of that facility.
void NodeLoss(ncf_ndb_t* n, ncf_fdb_t* f, qbx_status_t status) {
  uint32_t fid = f ? f->fdb_id : 0;
  std::vector<qrm_rae_t*> raes;
  for (auto& [k, r] : g_raes) {
    if (r->ndb_seq != n->ndb_sequence) continue;
    auto qi = g_qirs.find(r->qir_id);
    if (f && (qi == g_qirs.end() || qi->second->fdb_id != fid)) continue;
    raes.push_back(r);
  }
  for (qrm_rae_t* r : raes) DeliverFailure(status, r);
  std::vector<qrm_qar_t*> qars;
  for (auto& [k, a] : g_qars)
    if (a->src_seq == n->ndb_sequence && (!f || a->fdb_id == fid)) qars.push_back(a);
  for (qrm_qar_t* a : qars) FreeQar(a);
}

qbx_status_t OnLinkLoss(int32_t, int32_t, void* msgptr, int32_t len) {
  if (len < static_cast<int32_t>(sizeof(ncf_cbd_t))) return QBX_STS_OK;
  auto* cbd = static_cast<ncf_cbd_t*>(msgptr);
  ERR_TRACE(env_sbs_qrm, "qrm_rae_linkloss: fac %s, node %s", "NOFAC",
            cbd->p_ndb ? cbd->p_ndb->ndb_name.c_str() : "NONODE");
  if (cbd->p_ndb) NodeLoss(cbd->p_ndb, nullptr, QRM_STS_LINKFAIL);
  return QBX_STS_OK;
}

qbx_status_t OnFacLinkLoss(int32_t, int32_t, void* msgptr, int32_t len) {
  if (len < static_cast<int32_t>(sizeof(ncf_cbd_t))) return QBX_STS_OK;
  auto* cbd = static_cast<ncf_cbd_t*>(msgptr);
  ERR_TRACE(env_sbs_qrm, "qrm_rae_linkloss: fac %s, node %s", cbd->p_fdb ? cbd->p_fdb->fdb_f_name : "NOFAC",
            cbd->p_ndb ? cbd->p_ndb->ndb_name.c_str() : "NONODE");
  if (!cbd->p_ndb || !cbd->p_fdb) return QBX_STS_OK;
  uint32_t number = 0;
  if (QBX_STATUS_FAILED(ncf_check_facility_link(cbd->p_fdb, cbd->p_ndb, &number)) || number == 0)
    NodeLoss(cbd->p_ndb, cbd->p_fdb, QRM_STS_LINKFAIL);
  return QBX_STS_OK;
}

qbx_status_t OnFacLoss(int32_t, int32_t, void* msgptr, int32_t len) {
  if (len < static_cast<int32_t>(sizeof(ncf_cbd_t))) return QBX_STS_OK;
  auto* cbd = static_cast<ncf_cbd_t*>(msgptr);
  ERR_TRACE(env_sbs_qrm, "qrm_rae_linkloss: fac %s, node %s", cbd->p_fdb ? cbd->p_fdb->fdb_f_name : "NOFAC",
            cbd->p_ndb ? cbd->p_ndb->ndb_name.c_str() : "NONODE");
  if (!cbd->p_fdb) return QBX_STS_OK;
  uint32_t fid = cbd->p_fdb->fdb_id;
  std::vector<qrm_rae_t*> raes;
  for (auto& [k, r] : g_raes) {
    auto qi = g_qirs.find(r->qir_id);
    if (qi != g_qirs.end() && qi->second->fdb_id == fid) raes.push_back(r);
  }
  for (qrm_rae_t* r : raes) DeliverFailure(QBX_STS_FACSTOPPED, r);
  std::vector<qrm_qar_t*> qars;
  for (auto& [k, a] : g_qars)
    if (a->fdb_id == fid) qars.push_back(a);
  for (qrm_qar_t* a : qars) FreeQar(a);
  return QBX_STS_OK;
}

}  // namespace

extern "C" {

void qrm_first_call(void) {}

void qrm_startup(void) {
  if (g_started) return;
  g_started = true;
  evt_listen(env_sbs_ncf, ncf_ev_link_loss, OnLinkLoss);
  evt_listen(env_sbs_ncf, ncf_ev_fac_loss, OnFacLoss);
  for (int e : {ncf_ev_rtr_fe_loss, ncf_ev_rtr_be_loss, ncf_ev_fe_rtr_loss, ncf_ev_be_rtr_loss})
    evt_listen(env_sbs_ncf, e, OnFacLinkLoss);
  evt_listen(kSbs, kRspTimeout, OnRspTimeout);
  evt_listen(kSbs, kQryTimeout, OnQryTimeout);
}

int qrm_node_init(ncf_ndb_t*) { return 1; }

int qrm_hdl_nodeunconfig(ncf_ndb_t* n) {
  NodeLoss(n, nullptr, QRM_STS_LINKFAIL);
  return 1;
}

qbx_status_t qrm_declare_query_handler(uint16_t disp_code, qrm_qryhdlr_t handler) {
  if (disp_code > 254 || g_dispatch[disp_code]) KNL_DIE("qrm_declare_query_handler(): bad or declared code");
  g_dispatch[disp_code] = new qrm_rde_t{handler, disp_code};
  ++env_node_counters.qrm_rdes;
  env_node_counters.qrm_bytes_alloc += 12;
  return QBX_STS_OK;
}

qbx_status_t qrm_dcl_query_context(qrm_qcr_t** ctx, uint16_t e_class, uint16_t dsp_code, qrm_rsp_rtn_t call_addr,
                                   uint32_t retry_tmo) {
  *ctx = new qrm_qcr_t{call_addr, retry_tmo, e_class, dsp_code};
  ++env_node_counters.qrm_qcxts;
  return QRM_STS_NORMAL;
}

qbx_status_t qrm_mdfy_query_context(qrm_qcr_t* ctx, uint32_t retry_tmo) {
  ctx->retry_tmo = retry_tmo;
  return QRM_STS_NORMAL;
}

qbx_status_t qrm_query(qrm_qcr_t* ctx, ncf_ndb_t* const* party_lst, const void* q_msg, uint32_t q_msg_len,
                       void* q_parm, ncf_fdb_t* fdb) {
  if (q_msg_len > QRM_MAX_MSG) return NIO_W_EXCLNKLIM;
  uint32_t qual = QRM_Q_IS_QRY;
  qrm_qir_t* q = nullptr;
  if (ctx->e_class != 2) {
    q = new qrm_qir_t{Next(&g_qir_count), ctx, fdb ? fdb->fdb_id : 0, 0, 0, q_parm};
    g_qirs[q->id] = q;
    ++env_node_counters.qrm_qirs;
    env_node_counters.qrm_bytes_alloc += 20;
    if (ctx->retry_tmo) tim_set_timer(kSbs, kRspTimeout, &q->id, sizeof q->id, ctx->retry_tmo, &q->to_id);
    for (ncf_ndb_t* const* p = party_lst; *p; ++p) ++q->rsp_cnt;
    qual |= ctx->e_class == 0 ? QRM_Q_EXPLICIT : QRM_Q_IMPLICIT;
  }
  uint32_t qid = q ? q->id : 0;
  std::vector<uint32_t> seqs;
  for (ncf_ndb_t* const* p = party_lst; *p; ++p) seqs.push_back((*p)->ndb_sequence);
  for (uint32_t seq : seqs) {
    ncf_ndb_t* n = ncf_handle_to_ndb(seq);
    qrm_rae_t* r = nullptr;
    qrm_query_id_t id = {0, 0};
    if (q && g_qirs.count(qid)) {
      r = new qrm_rae_t{qid, seq, {Next(&g_rae_usage_count), 0}};
      g_raes[r->query_id.id1] = r;
      ++env_node_counters.qrm_raes;
      env_node_counters.qrm_bytes_alloc += 16;
      id = r->query_id;
    }
    qbx_status_t sts = n ? SendPacket(n, fdb, ctx->dsp_code, ctx->retry_tmo, qual, id, q_msg, q_msg_len)
                         : static_cast<qbx_status_t>(NIO_E_NOLINK);
    if (!QBX_STATUS_FAILED(sts)) {
      ++env_node_counters.qrm_queries_sent;
      if (n) ++n->ndb_cn_ncf_queries_sent;
    }
    if (r && QBX_STATUS_FAILED(sts)) DeliverFailure(sts, r);
  }
  auto qi = g_qirs.find(qid);
  if (q && qi != g_qirs.end() && qi->second->rsp_cnt == 0) FreeQir(qi->second);
  return QRM_STS_NORMAL;
}

qbx_status_t qrm_respond(const qrm_rsp_id_t* rsp_id, const void* r_msg, uint32_t r_msg_len) {
  auto it = g_qars.find(rsp_id->usecnt);
  if (rsp_id->dsp_code > 254 || !g_dispatch[rsp_id->dsp_code] || it == g_qars.end()) return QRM_STS_NOSUCHQRY;
  qrm_qar_t* a = it->second;
  ncf_ndb_t* n = ncf_handle_to_ndb(a->src_seq);
  ncf_fdb_t* f = a->fdb_id ? ncf_handle_to_fdb(a->fdb_id) : nullptr;
  if (n && r_msg_len <= QRM_MAX_MSG) {
    SendPacket(n, f, rsp_id->dsp_code, 0, QRM_Q_EXPLICIT, a->query_id, r_msg, r_msg_len);
    ++env_node_counters.qrm_respons_sent;
  }
  FreeQar(a);
  return QRM_STS_NORMAL;
}

void qrm_dispatch_nio_read_pkt(ncf_ndb_t* n, const uint8_t* pkt, uint32_t pkt_len, int* bad) {
  qrm_msg_hdr_t h;
  const uint8_t* msg;
  uint32_t len;
  if (qrm_get_packet(pkt, pkt_len, Older(n), Swap(n), &h, &msg, &len) != QBX_STS_OK) {
    ERR_TRACE(env_sbs_qrm, "qrm: bad packet from %s", n->ndb_name.c_str());
    *bad = 1;
    return;
  }
  if (h.qual & QRM_Q_IS_QRY) {
    ++env_node_counters.qrm_queries_rcvd;
    DispatchQuery(n, h, msg, len);
    return;
  }
  if (h.qual & QRM_Q_EXPLICIT) ++env_node_counters.qrm_respons_rcvd;
  DispatchResponse(n, h, msg, len);
}

size_t qrm_records_held(void) { return g_qirs.size() + g_raes.size() + g_qars.size(); }

}  // extern "C"
