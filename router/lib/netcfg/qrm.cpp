// The query/response manager: queries sent through a context to a list of
// nodes, one answer or failure per node back to the context's response
// routine; arriving queries dispatched by code to their handler, answered
// by the handler or by a status response; time-outs and lost links.
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/ncf_msgs.h"

namespace {

constexpr int kSbs = env_sbs_qrm;
constexpr int kDtMsgHdr = 1203;
enum { kRspTimeout = 1, kQryTimeout = 2 };

struct qrm_rde_t {
  qrm_qryhdlr_t qryhdlr;
  uint16_t dsp_code;
  qrm_v2cnvrt_rtn_t v2cnvrt_rtn;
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
// A node's byte order: most significant byte first.
int BigEndian(const ncf_ndb_t* n) { return n && (n->ndb_attr & NDB_AT_BENDIAN) != 0; }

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

// The header's place in a packet for the node: 24 bytes, 21 for an older peer.
uint32_t HeaderLength(const ncf_ndb_t* n) { return Older(n) ? QRM_HDRV2_LEN : QRM_HDR_LEN; }

qbx_status_t qrm_send_pckt(ncf_ndb_t* n, ncf_fdb_t* f, uint16_t dsp_code, uint32_t to_secs, uint32_t quals,
                           qrm_query_id_t query_id, const void* msg, uint32_t msglen) {
  uint32_t facid = 0;
  if (f) {
    if (QBX_STATUS_FAILED(ncf_check_facility_link(f, n, &facid)) || facid == 0) return NIO_E_NOLINK;
    facid = f->fdb_id;
  }
  qrm_msg_hdr_t h = {QRM_PKT_TYPE, QRM_HDR_LEN, dsp_code, query_id, to_secs, facid, quals};
  uint8_t prefix[QRM_PREFIX_MAX];
  // An older peer reads the length in its own byte order.
  size_t plen = qrm_put_prefix(&h, Older(n), BigEndian(n), msglen, prefix);
  ddc_marshal_operation_t op;
  if (ncf_marshal_action(n, 0, &op)) {
    // The header in the node's form, as its registered type; it must fit
    // the place of the one it replaces.
    const uint32_t hlen = HeaderLength(n);
    h.len = static_cast<uint8_t>(hlen);
    uint8_t net[2 * QRM_HDR_LEN] = {};
    uint32_t rlen = QRM_HDR_LEN;
    if (ddc_marshal_msg(&h, kDtMsgHdr, net, &op, &rlen, nullptr) != QBX_STS_OK || rlen > hlen) {
      ERR_TRACE(env_sbs_qrm, "qrm_send_pckt: header of %u bytes does not fit for %s", rlen, n->ndb_name.c_str());
      return QBX_STS_INVMSGFMT;
    }
    std::memset(prefix, 0, hlen);
    std::memcpy(prefix, net, rlen);
  }
  nio_split_pkt_dx_t dx[] = {{prefix, static_cast<uint32_t>(plen)}, {msg, msglen}, {nullptr, 0}};
  if (msglen == 0) dx[1] = {nullptr, 0};
  return nio_send_split_pckt(dx, n);
}

void StatusResponse(qbx_status_t status, ncf_ndb_t* n, const qrm_msg_hdr_t& q) {
  uint32_t code = Older(n) ? err_v3status_to_v2cc(status) : static_cast<uint32_t>(status);
  // The status in the byte order of the node that reads it.
  uint8_t body[4];
  qrm_put_status(static_cast<qbx_status_t>(code), BigEndian(n), body);
  uint32_t qual = (q.qual & ~(QRM_Q_IS_QRY | QRM_Q_STATUS | QRM_Q_REPEAT)) | QRM_Q_STATUS;
  qrm_send_pckt(n, nullptr, q.dsp_code, 0, qual, q.query_id, body, 4);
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
  // An older peer's query in the form the handler reads, with the user
  // context the conversion gives it.
  std::vector<uint8_t> converted;
  uintptr_t user = 0;
  if (Older(n) && rde->v2cnvrt_rtn) {
    uint32_t room = len + len / 5 + 100 + 536;
    converted.assign(room, 0);
    sts = rde->v2cnvrt_rtn(n, body, len, converted.data(), &room, &user);
    if (!QBX_STATUS_FAILED(sts) && room > converted.size()) sts = QBX_STS_INVMSGFMT;
    if (QBX_STATUS_FAILED(sts))
      ERR_TRACE(kSbs, "qrm__dispatch_query: query of %u bytes from %s not converted, refused", len,
                n->ndb_name.c_str());
    body = converted.data();
    len = room;
  }
  if (!QBX_STATUS_FAILED(sts)) sts = rde->qryhdlr(&rsp, body, len, n, f, user);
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
    // A current peer writes the status in this node's byte order; an older
    // one in its own, as an older condition code.
    status = qrm_get_status(msg, BigEndian(Older(n) ? n : NCF_NDB_SELF));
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
  // An older peer's answer in the form the querier reads; one that does not
  // convert is delivered as the conversion's failure.
  std::vector<uint8_t> converted;
  auto qi = g_qirs.find(r->qir_id);
  if (body && Older(n) && qi != g_qirs.end() && qi->second->qcrptr->v2cnvrt_rtn) {
    uint32_t room = dlen + dlen / 5 + 100;
    converted.assign(room, 0);
    const qbx_status_t sts =
        qi->second->qcrptr->v2cnvrt_rtn(n, body, dlen, converted.data(), &room, qi->second->usr_ctxt);
    if (QBX_STATUS_FAILED(sts) || room > converted.size()) {
      ERR_TRACE(kSbs, "qrm__dispatch_response: answer of %u bytes from %s not converted, refused", dlen,
                n->ndb_name.c_str());
      status = QBX_STATUS_FAILED(sts) ? sts : QBX_STS_INVMSGFMT;
      body = nullptr;
      room = 0;
    } else {
      body = converted.data();
    }
    dlen = room;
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

// --- Messages for nodes of another architecture ------------------------------

enum : int {
  kDtCrmEnq = 1525, kDtCrmRecQry = 1533, kDtCrmRecRsp = 1534, kDtCrmKrid = 1532, kDtJamUsrQry = 1915,
  kDtQuoNodeInfo = 1802, kDtQuoQryHdr = 1805, kDtBrmMessage = 2102
};

uint32_t Get32At(const std::vector<uint8_t>& b, long at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
void Put32At(std::vector<uint8_t>* b, long at, uint32_t v) { std::memcpy(b->data() + at, &v, 4); }

// One fixed record of type `dtype` (host form at `host`) converted and
// appended to `out`; the converted length, or -1.
long PutRecord(const uint8_t* host, int dtype, const ddc_marshal_operation_t& op, std::vector<uint8_t>* out) {
  const uint32_t size = ddc_dtype_to_size(dtype);
  if (!ddc_dtype_to_dsdef(dtype)) return -1;
  std::vector<uint8_t> in(host, host + size);
  std::vector<uint8_t> net(2 * static_cast<size_t>(size) + 64, 0);
  ddc_marshal_operation_t put = op;
  uint32_t rlen = size;
  if (ddc_marshal_msg(in.data(), dtype, net.data(), &put, &rlen, nullptr) != QBX_STS_OK || rlen > net.size()) return -1;
  out->insert(out->end(), net.begin(), net.begin() + rlen);
  return rlen;
}

// `count` records of type `dtype` (host form at `host`) converted one by
// one and appended to `out`.
bool PutArray(const uint8_t* host, uint32_t count, int dtype, const ddc_marshal_operation_t& op,
              std::vector<uint8_t>* out) {
  if (count == 0) return true;
  std::vector<uint8_t> in(host, host + static_cast<size_t>(count) * ddc_dtype_to_size(dtype));
  std::vector<uint8_t> net(2 * in.size() + 64, 0);
  ddc_marshal_operation_t put = op;
  uint32_t siz = 0;
  if (ddc_MoveTranslatedArrays(in.data(), net.data(), &put, count, dtype, &siz) != QBX_STS_OK || siz > net.size())
    return false;
  out->insert(out->end(), net.begin(), net.begin() + siz);
  return true;
}

// The text that starts at `at` of `rest`, with its terminating zero inside
// `rest`; its length with the zero, 0 when there is none.
size_t TextAt(const std::vector<uint8_t>& rest, size_t at) {
  if (at >= rest.size()) return 0;
  const void* end = std::memchr(rest.data() + at, 0, rest.size() - at);
  return end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - (rest.data() + at)) + 1 : 0;
}

// A broadcast message: behind its header a description text (zero-ended,
// its length rounded up to 4 bytes) and the data that it describes.
bool PutBroadcastRest(const std::vector<uint8_t>& rest, const ddc_marshal_operation_t& op, std::vector<uint8_t>* out) {
  if (rest.empty() || rest[0] == 0) {
    out->insert(out->end(), rest.begin(), rest.end());
    return true;
  }
  const size_t tlen = TextAt(rest, 0);
  const size_t rounded = (tlen + 3) & ~size_t{3};
  if (tlen == 0 || rounded > rest.size()) return false;
  std::vector<uint8_t> data;
  if (!ddc_marshal_described(reinterpret_cast<const char*>(rest.data()), rest.data() + rounded, rest.size() - rounded,
                             op, &data))
    return false;
  out->insert(out->end(), rest.begin(), rest.begin() + tlen);
  out->resize(out->size() + (rounded - tlen), 0);
  out->insert(out->end(), data.begin(), data.end());
  return true;
}

// A record whose field `field` counts the data bytes behind it, followed by
// the description text of those data: the data converted by the text, the
// record converted again with the converted length when it changed, then
// the text with its zero.
bool PutDescribedData(const std::vector<uint8_t>& host, int dtype, const char* field, const std::vector<uint8_t>& rest,
                      const ddc_marshal_operation_t& op, std::vector<uint8_t>* out) {
  const long at = ddc_field_offset(dtype, field);
  if (at < 0 || static_cast<size_t>(at) + 4 > host.size()) return false;
  const uint32_t n = Get32At(host, at);
  if (n > rest.size()) return false;
  const size_t tlen = TextAt(rest, n);
  if (tlen == 0 && rest.size() > n) return false;  // a text without its end
  if (tlen <= 1) {
    out->insert(out->end(), rest.begin(), rest.end());
    return true;
  }
  std::vector<uint8_t> data;
  const char* text = reinterpret_cast<const char*>(rest.data() + n);
  if (!ddc_marshal_described(text, rest.data(), n, op, &data)) return false;
  if (data.size() != n) {
    // The caller's record keeps its length; the copy sent gets the new one.
    std::vector<uint8_t> again(host);
    Put32At(&again, at, static_cast<uint32_t>(data.size()));
    out->clear();
    if (PutRecord(again.data(), dtype, op, out) < 0) return false;
  }
  out->insert(out->end(), data.begin(), data.end());
  out->insert(out->end(), rest.begin() + n, rest.begin() + n + tlen);
  return true;
}

// A journal user query: its header, the recovery query behind it and that
// query's bad key ranges; the header converted again with its own length
// and the query's.
bool PutJournalQuery(const std::vector<uint8_t>& host, const std::vector<uint8_t>& rest,
                     const ddc_marshal_operation_t& op, std::vector<uint8_t>* out) {
  const long h_len = ddc_field_offset(kDtJamUsrQry, "h_len");
  const long q_len = ddc_field_offset(kDtJamUsrQry, "usr_qry_len");
  const long bad = ddc_field_offset(kDtCrmRecQry, "nr_bad_rvy_krids");
  const uint32_t qsize = ddc_dtype_to_size(kDtCrmRecQry);
  if (h_len < 0 || q_len < 0 || bad < 0 || rest.size() < qsize || static_cast<size_t>(bad) + 2 > qsize) return false;
  const size_t hdr_len = out->size();
  std::vector<uint8_t> query;
  if (PutRecord(rest.data(), kDtCrmRecQry, op, &query) < 0) return false;
  uint16_t nr_bad;
  std::memcpy(&nr_bad, rest.data() + bad, 2);
  const uint32_t ksize = ddc_dtype_to_size(kDtCrmKrid);
  if (rest.size() - qsize < static_cast<size_t>(nr_bad) * ksize) return false;
  if (!PutArray(rest.data() + qsize, nr_bad, kDtCrmKrid, op, &query)) return false;
  std::vector<uint8_t> again(host);
  again[h_len] = static_cast<uint8_t>(hdr_len);
  Put32At(&again, q_len, static_cast<uint32_t>(query.size()));
  out->clear();
  if (PutRecord(again.data(), kDtJamUsrQry, op, out) < 0) return false;
  out->insert(out->end(), query.begin(), query.end());
  const size_t used = qsize + static_cast<size_t>(nr_bad) * ksize;
  out->insert(out->end(), rest.begin() + used, rest.end());
  return true;
}

// A quorum query: its header, then node infos converted one by one.
bool PutQuorumRest(uint32_t len, const std::vector<uint8_t>& rest, const ddc_marshal_operation_t& op,
                   std::vector<uint8_t>* out) {
  const uint32_t isize = ddc_dtype_to_size(kDtQuoNodeInfo);
  const uint32_t count = isize ? (len - ddc_dtype_to_size(kDtQuoQryHdr)) / isize : 0;
  if (!PutArray(rest.data(), count, kDtQuoNodeInfo, op, out)) return false;
  out->insert(out->end(), rest.begin() + static_cast<size_t>(count) * isize, rest.end());
  return true;
}

// The message in the form of a node of another architecture, by its type.
bool MarshalTyped(const uint8_t* msg, uint32_t len, int dtype, const ddc_marshal_operation_t& op,
                  std::vector<uint8_t>* out) {
  const uint32_t size = ddc_dtype_to_size(dtype);
  if (!ddc_dtype_to_dsdef(dtype) || size > len) return false;
  std::vector<uint8_t> host(size);
  if (size) std::memcpy(host.data(), msg, size);
  out->clear();
  const long fixed = PutRecord(host.data(), dtype, op, out);
  if (fixed < 0) return false;
  if (dtype == kDtBrmMessage && static_cast<uint32_t>(fixed) != size)
    ERR_TRACE(kSbs, "brm msg hdr size different:%d,%d", static_cast<int>(fixed), static_cast<int>(size));
  if (len == size) return true;
  std::vector<uint8_t> rest(len - size);
  std::memcpy(rest.data(), msg + size, len - size);
  switch (dtype) {
    case kDtBrmMessage: return PutBroadcastRest(rest, op, out);
    case kDtCrmEnq: return PutDescribedData(host, dtype, "buflen", rest, op, out);
    case kDtCrmRecRsp: return PutDescribedData(host, dtype, "enqlen", rest, op, out);
    case kDtJamUsrQry: return PutJournalQuery(host, rest, op, out);
    case kDtQuoQryHdr: return PutQuorumRest(len, rest, op, out);
    default: out->insert(out->end(), rest.begin(), rest.end()); return true;
  }
}

}  // namespace

extern "C" {

void qrm_init_ddc_data(void) {
  static const ddc_type_def_t types[] = {
      {1201, "qrm_query_id_t", 8, "%ULid1%ULid2"},
      {1202, "qrm_query_quals_t", 4, "%5FL(is_qry,status,repeat,explicit,implicit)bits"},
      {1203, "qrm_msg_hdr_t", 24,
       "%UCtype%UClen%UWdsp_code%O(qrm_query_id_t)query_id%ULtimeout%ULfacid%O(qrm_query_quals_t)qual"},
      {1204, "qrm_qcr_t", 16, "%FN*call_addr%ULretry_tmo%UWe_class%UWdsp_code%FN*v2cnvrt_rtn"},
      {1205, "qrm_rde_t", 12, "%FN*qryhdlr%UWdsp_code%FN*v2cnvrt_rtn"},
      {1206, "qrm_rsp_id_t", 8, "%ULusecnt%UWdsp_code"},
      {1207, "qrm_qar_t", 24,
       "%O(ncf_ndb_t)*src_ndbe%O(qrm_query_id_t)query_id%ULrsptid%O(ncf_fdb_t)*facid%ULrspid"},
      {1208, "qrm_qir_t", 20, "%O(qrm_qcr_t)*qcrptr%O(ncf_fdb_t)*fdbptr%ULrsp_cnt%ULto_id%UL*usr_ctxt"},
      {1209, "qrm_rae_t", 16, "%O(qrm_qir_t)*qirptr%O(ncf_ndb_t)*ndbptr%O(qrm_query_id_t)query_id"},
  };
  ddc_define_types(types, sizeof types / sizeof types[0]);
}

void qrm_first_call(void) {
  qrm_init_ddc_data();
  qrm_register_messages();
}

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

qbx_status_t qrm_declare_query_handler(uint16_t disp_code, qrm_qryhdlr_t handler, qrm_v2cnvrt_rtn_t v2cnvrt_rtn) {
  if (disp_code > 254 || g_dispatch[disp_code]) KNL_DIE("qrm_declare_query_handler(): bad or declared code");
  g_dispatch[disp_code] = new qrm_rde_t{handler, disp_code, v2cnvrt_rtn};
  ++env_node_counters.qrm_rdes;
  env_node_counters.qrm_bytes_alloc += 12;
  return QBX_STS_OK;
}

qbx_status_t qrm_dcl_query_context(qrm_qcr_t** ctx, uint16_t e_class, uint16_t dsp_code, qrm_rsp_rtn_t call_addr,
                                   uint32_t retry_tmo, uint32_t, uint32_t, qrm_v2cnvrt_rtn_t v2cnvrt_rtn) {
  *ctx = new qrm_qcr_t{call_addr, retry_tmo, e_class, dsp_code, v2cnvrt_rtn};
  ++env_node_counters.qrm_qcxts;
  return QRM_STS_NORMAL;
}

qbx_status_t qrm_mdfy_query_context(qrm_qcr_t* ctx, uint32_t retry_tmo) {
  ctx->retry_tmo = retry_tmo;
  return QRM_STS_NORMAL;
}

qbx_status_t qrm_query(qrm_qcr_t* ctx, ncf_ndb_t* const* party_lst, const void* q_msg, uint32_t q_msg_len,
                       void* q_parm, ncf_fdb_t* fdb, const int* pdtype, qrm_user_rtn_t user_rtn) {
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
  // The nodes by their form: the message is marshalled once for each
  // architecture (older peers apart: they read another form).
  struct Party {
    uint32_t seq;
    uint64_t form;
    bool sent;
  };
  std::vector<Party> parties;
  for (ncf_ndb_t* const* p = party_lst; *p; ++p)
    parties.push_back({(*p)->ndb_sequence, (static_cast<uint64_t>((*p)->ndb_arch) << 1) | (Older(*p) ? 1u : 0u), false});
  for (size_t i = 0; i < parties.size(); ++i) {
    if (parties[i].sent) continue;
    std::vector<uint8_t> cnv;
    int marshalled = 0;
    if (ncf_ndb_t* first = ncf_handle_to_ndb(parties[i].seq)) {
      marshalled = qrm_marshal_output_msg(first, q_msg, q_msg_len, pdtype, user_rtn, q_parm, &cnv);
      if (marshalled < 0)
        ERR_TRACE(kSbs, "qrm_query: message of type %d not converted for %s, not sent", pdtype ? *pdtype : 0,
                  first->ndb_name.c_str());
    }
    const void* msg = marshalled > 0 ? static_cast<const void*>(cnv.data()) : q_msg;
    const uint32_t len = marshalled > 0 ? static_cast<uint32_t>(cnv.size()) : q_msg_len;
    for (size_t j = i; j < parties.size(); ++j) {
      if (parties[j].sent || parties[j].form != parties[i].form) continue;
      parties[j].sent = true;
      const uint32_t seq = parties[j].seq;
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
      qbx_status_t sts = static_cast<qbx_status_t>(NIO_E_NOLINK);
      if (n && marshalled < 0) sts = QBX_STS_INVMSGFMT;
      else if (n) sts = qrm_send_pckt(n, fdb, ctx->dsp_code, ctx->retry_tmo, qual, id, msg, len);
      if (!QBX_STATUS_FAILED(sts)) {
        ++env_node_counters.qrm_queries_sent;
      }
      if (r && QBX_STATUS_FAILED(sts)) DeliverFailure(sts, r);
    }
  }
  auto qi = g_qirs.find(qid);
  if (q && qi != g_qirs.end() && qi->second->rsp_cnt == 0) FreeQir(qi->second);
  return QRM_STS_NORMAL;
}

int qrm_arrival_held(const qrm_rsp_id_t* rsp_id) {
  auto it = g_qars.find(rsp_id->usecnt);
  return rsp_id->dsp_code <= 254 && g_dispatch[rsp_id->dsp_code] && it != g_qars.end() &&
         it->second->dsp_code == rsp_id->dsp_code;
}

qbx_status_t qrm_respond(const qrm_rsp_id_t* rsp_id, const void* r_msg, uint32_t r_msg_len, const int* pdtype,
                         qrm_user_rtn_t user_rtn, void* r_parm) {
  // The arrival is one of those of the answer's dispatch code.
  if (!qrm_arrival_held(rsp_id)) return QRM_STS_NOSUCHQRY;
  auto it = g_qars.find(rsp_id->usecnt);
  qrm_qar_t* a = it->second;
  ncf_ndb_t* n = ncf_handle_to_ndb(a->src_seq);
  ncf_fdb_t* f = a->fdb_id ? ncf_handle_to_fdb(a->fdb_id) : nullptr;
  if (n && r_msg_len <= QRM_MAX_MSG) {
    std::vector<uint8_t> cnv;
    const int marshalled = qrm_marshal_output_msg(n, r_msg, r_msg_len, pdtype, user_rtn, r_parm, &cnv);
    if (marshalled < 0) {
      ERR_TRACE(kSbs, "qrm_respond: answer of type %d not converted for %s, not sent", pdtype ? *pdtype : 0,
                n->ndb_name.c_str());
    } else {
      qrm_send_pckt(n, f, rsp_id->dsp_code, 0, QRM_Q_EXPLICIT, a->query_id, marshalled ? cnv.data() : r_msg,
                    marshalled ? static_cast<uint32_t>(cnv.size()) : r_msg_len);
      ++env_node_counters.qrm_respons_sent;
    }
  }
  FreeQar(a);
  return QRM_STS_NORMAL;
}

void qrm_dispatch_nio_read_pkt(ncf_ndb_t* n, const uint8_t* pkt, uint32_t pkt_len, int* bad) {
  qrm_msg_hdr_t h;
  const uint8_t* msg;
  uint32_t len;
  std::vector<uint8_t> copy;
  ddc_marshal_operation_t op;
  if (ncf_marshal_action(n, 1, &op)) {
    // The header in the sender's form, read as its registered type.
    if (qrm_unmarshal_header(pkt, pkt_len, Older(n), op, &copy) != QBX_STS_OK) {
      ERR_TRACE(env_sbs_qrm, "qrm: bad packet from %s", n->ndb_name.c_str());
      *bad = 1;
      return;
    }
    pkt = copy.data();
  }
  // An older peer's length is in its own byte order.
  if (qrm_get_packet(pkt, pkt_len, Older(n), BigEndian(n), &h, &msg, &len) != QBX_STS_OK) {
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

int qrm_marshal_output_msg(ncf_ndb_t* n, const void* q_msg, uint32_t q_msg_len, const int* p_dtype,
                           qrm_user_rtn_t user_rtn, void* user_par, std::vector<uint8_t>* p_cnv) {
  const uint32_t room = q_msg_len + q_msg_len / 5 + 100;
  p_cnv->clear();
  if (user_rtn && Older(n)) {
    p_cnv->assign(room, 0);
    uint32_t out = room;
    const qbx_status_t sts = user_rtn(n, user_par, p_dtype ? *p_dtype : 0, q_msg, q_msg_len, p_cnv->data(), &out);
    if (QBX_STATUS_FAILED(sts) || out > room) return -1;
    p_cnv->resize(out);
    return 1;
  }
  ddc_marshal_operation_t op;
  if (!p_dtype || !q_msg || !ncf_marshal_action(n, 0, &op)) return 0;
  if (!MarshalTyped(static_cast<const uint8_t*>(q_msg), q_msg_len, *p_dtype, op, p_cnv) || p_cnv->size() > room)
    return -1;
  return 1;
}
