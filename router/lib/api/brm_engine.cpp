// The broadcast manager inside the engine: user events from the node's
// applications, forwarding at routers to the nodes with subscribers, and
// delivery to the matching channels of the destination node.
#include <chrono>
#include <new>
#include <cstring>
#include <vector>

#include "router/lib/api/api_msg.h"
#include "router/lib/api/brm.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_ipc.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/rsc_engine.h"

// Whether a server channel is a secondary shadow server, where the engine
// is linked with the transaction manager.
extern "C" int crm_sr_is_shd_sec(uint32_t ipchdl, uint32_t channel) __attribute__((weak));
// Flow control, where the engine is linked with it.
extern "C" void fct_decr_link_credits(ncf_fdb_t* fdbptr, ncf_ndb_t* const* prt_lst, uint32_t msg_dir,
                                      uint32_t msg_len) __attribute__((weak));

namespace {

constexpr int kSbs = env_sbs_brm;
constexpr uint32_t kListSize = 1000;
constexpr uint32_t kMaxBacklog = 150;
constexpr uint32_t kCurrentForm = 19940401;

qrm_qcr_t* g_ctx = nullptr;
uint32_t g_rotation = 0;
std::chrono::steady_clock::time_point g_last_block_report{};
bool g_reported = false;

std::vector<ncf_ndb_t*> Nodes(ncf_fdb_t* f, uint32_t selector) {
  std::vector<ncf_ndb_t*> list(kListSize + 1, nullptr);
  std::vector<ncf_ndb_t*> out;
  if (QBX_STATUS_FAILED(ncf_get_address_list(f, NCF_SUBSET_REACHABLE, selector, list.data(), kListSize))) return out;
  for (ncf_ndb_t* n : list) {
    if (!n) break;
    out.push_back(n);
  }
  return out;
}

// A blockage report is written at most once in 10 seconds.
bool brm_too_many_error_reports() {
  const auto now = std::chrono::steady_clock::now();
  if (g_reported && now - g_last_block_report < std::chrono::seconds(10)) return true;
  g_reported = true;
  g_last_block_report = now;
  return false;
}

// A node whose software predates the current broadcast form.
bool IsOlder(ncf_ndb_t* n) { return n && n != NCF_NDB_SELF && n->ndb_vers < kCurrentForm; }

}  // namespace

// The older form of a current message for one older node, its header and
// data marshalled when the node is of another architecture.
qbx_status_t brm__cnvrt_to_v2(ncf_ndb_t* ndb, void*, int, const void* msg, uint32_t len, void* out,
                              uint32_t* outlen) {
  brm_msg_t m;
  if (!ndb || !out || !outlen || !brm_decode_message(msg, len, &m)) return QBX_STS_INVMSGFMT;
  ddc_marshal_operation_t op;
  const bool marshal = ncf_marshal_action(ndb, 0, &op) != 0;
  std::vector<uint8_t> v2;
  if (!brm__cnvrt_to_v2(m, &v2, marshal ? &op : nullptr) || v2.size() > *outlen) {
    ERR_TRACE(kSbs, "brm__cnvrt_to_v2?event %u (format \"%s\") has no older form for %s", m.event_number,
              m.msgfmt.c_str(), ndb->ndb_name.c_str());
    return QBX_STS_INVMSGFMT;
  }
  memcpy(out, v2.data(), v2.size());
  *outlen = static_cast<uint32_t>(v2.size());
  return QBX_STS_OK;
}

void brm_report_blockage(void) {
  if (!brm_too_many_error_reports()) err_write_operator_log(QBX_STS_BRODISBLO, -1);
}


// Sends one built message to a node list: nodes whose link is backed up are
// left out, the order shifts from one broadcast to the next, and every node
// of the hop (this one too, for a hop within the node) is charged to flow
// control with the length of the message's data.
void brm_query(ncf_ndb_t* const* router_list, const void* broadcast_info, uint32_t broadcast_data_len,
               ncf_fdb_t* facility) {
  if (!router_list || !broadcast_info) return;
  ncf_fdb_t* f = facility;
  const auto* msg = static_cast<const uint8_t*>(broadcast_info);
  std::vector<ncf_ndb_t*> kept;
  for (ncf_ndb_t* const* p = router_list; *p && kept.size() < kListSize; ++p) {
    ncf_ndb_t* n = *p;
    if (n != NCF_NDB_SELF && n->ndb_cn_nio_xbufs > kMaxBacklog) {
      brm_report_blockage();
      continue;
    }
    kept.push_back(n);
  }
  if (kept.empty() || !g_ctx) return;
  const uint32_t turn = g_rotation++;
  std::vector<ncf_ndb_t*> list(kept.size() + 1, nullptr);
  for (size_t i = 0; i < kept.size(); ++i) list[(i + turn) % kept.size()] = kept[i];
  uint32_t dir = 0, charge = 0;
  if (brm_credit_charge(msg, broadcast_data_len, &dir, &charge) && fct_decr_link_credits)
    fct_decr_link_credits(f, list.data(), dir, charge);
  // One query to every node of the hop: the query/response manager converts
  // the message by its type for the nodes of another architecture, and
  // through brm__cnvrt_to_v2 into the older form for older nodes.
  static const int kType = BRM_DT_V3_MESSAGE;
  const qbx_status_t sts =
      qrm_query(g_ctx, list.data(), msg, broadcast_data_len, nullptr, f, &kType, brm__cnvrt_to_v2);
  if (QBX_STATUS_FAILED(sts)) ERR_TRACE(kSbs, "brm_query?not sent, sts=%s", err_qbx_message_text(sts));
}

namespace {

// The nodes of one kind (frontends or backends) whose channels asked for
// the event under a matching name.
std::vector<ncf_ndb_t*> EventDestinations(ncf_fdb_t* f, uint32_t ndtype, const brm_msg_t& m) {
  std::vector<ncf_ndb_t*> found(kListSize, nullptr), out;
  const qbx_status_t sts = rsc_getevtdst(f, static_cast<uint8_t>(m.event_number), m.message_type,
                                         m.recip_spec.c_str(), ndtype, kListSize, found.data());
  if (QBX_STATUS_FAILED(sts)) return out;
  for (ncf_ndb_t* n : found) {
    if (!n) break;
    out.push_back(n);
  }
  return out;
}

// Hands the event to every local channel of the kind the routing names
// that asked for it under a matching name.
void brm_deliver_broadcast(const brm_msg_t& m, ncf_fdb_t* f) {
  std::vector<rsc_r_rcvinf_t> rcv(kListSize);
  uint32_t numrcv = 0;
  const qbx_status_t sts = rsc_getevtrcv(f, static_cast<uint8_t>(m.event_number), m.message_type,
                                         m.recip_spec.c_str(), kListSize, &numrcv, rcv.data());
  if (QBX_STATUS_FAILED(sts)) return;
  const bool to_servers = m.routing == brm_router_to_all_backends || m.routing == brm_backend_to_backend;
  for (uint32_t i = 0; i < numrcv; ++i) {
    const bool client = (rcv[i].rsc_rcvinf_dclflg & RSC_DCL_CLIENT) != 0;
    if (client != to_servers)
      brm_create_channel_event(f, rcv[i].rsc_rcvinf_chan, rcv[i].rsc_rcvinf_mhqid, m.event_number, client ? 1u : 0u,
                               m.user_data, m.user_len, m.message_type);
  }
}

}  // namespace

// Forwards a broadcast that came to this router to the nodes of the other
// side whose channels asked for it.
void brm_route_broadcast(const void* broadcast_info, uint32_t data_len, ncf_fdb_t* facility) {
  brm_msg_t m;
  if (!facility || !brm_decode_message(broadcast_info, data_len, &m)) return;
  ncf_fdb_t* f = facility;
  const bool from_frontend = m.routing == brm_frontend_to_router;
  std::vector<ncf_ndb_t*> to = EventDestinations(f, from_frontend ? RSC_EVTDST_BACKENDS : RSC_EVTDST_FRONTENDS, m);
  if (to.empty()) {
    ERR_TRACE(kSbs, "BRM_ROUTE_BROADCAST - No router participants for broadcast, Dst=%s , Fac=%s",
              from_frontend ? "backends" : "frontends", f->fdb_f_name);
    return;
  }
  const auto* p = static_cast<const uint8_t*>(broadcast_info);
  std::vector<uint8_t> out(p, p + data_len);
  const uint32_t routing = from_frontend ? brm_router_to_all_backends : brm_router_to_all_frontends;
  memcpy(out.data(), &routing, 4);
  to.push_back(nullptr);
  brm_query(to.data(), out.data(), static_cast<uint32_t>(out.size()), f);
}

namespace {

qbx_status_t brm_query_handler(qrm_rsp_id_t*, void* msg, uint32_t len, ncf_ndb_t* from, ncf_fdb_t* f, uintptr_t) {
  brm_msg_t m;
  std::vector<uint8_t> current;
  if (f && IsOlder(from)) {
    // An older node's form is read into the current one first, its header
    // unmarshalled when the node is of another architecture.
    ddc_marshal_operation_t op;
    const bool convert = ncf_marshal_action(from, 1, &op) != 0;
    if (!brm__cnvrt_from_v2(msg, len, &current, convert ? &op : nullptr)) {
      ERR_TRACE(kSbs, "brm_query_handler?malformed older broadcast of %u bytes from %s dropped", len,
                from->ndb_name.c_str());
      return QBX_STS_OK;
    }
    msg = current.data();
    len = static_cast<uint32_t>(current.size());
  }
  ddc_marshal_operation_t op;
  if (f && current.empty() && from && from != NCF_NDB_SELF && ncf_marshal_action(from, 1, &op)) {
    // The header of a node of another architecture is read in this node's
    // form first.
    if (!brm_marshal_header(msg, len, op, &current)) current.clear();
    msg = current.data();
    len = static_cast<uint32_t>(current.size());
  }
  if (!f || !brm_decode_message(msg, len, &m)) {
    ERR_TRACE(kSbs, "brm_query_handler?malformed broadcast of %u bytes from %s dropped", len,
              from && from != NCF_NDB_SELF ? from->ndb_name.c_str() : "-");
    return QBX_STS_OK;
  }
  if (m.routing == brm_frontend_to_router || m.routing == brm_backend_to_all_routers) {
    brm_route_broadcast(msg, len, f);
  } else {
    ++f->fdb_cn_bm_ncf_events_delivered;
    brm_deliver_broadcast(m, f);
  }
  return QBX_STS_OK;
}

const char* RoleName(int role) {
  return role == BRM_FRONTEND_NODE ? "frontend" : role == BRM_ROUTER_NODE ? "router" : "backend";
}

}  // namespace

// Builds and sends one event from a source role to a target role; a pair of
// roles no hop joins is an internal error. An event for no recipient in
// particular goes to every channel that asked for it.
void brm_create_event(ncf_fdb_t* f, int source, int target, uint32_t event_number, const char* recip_spec,
                      const char* msgfmt, const void* data, uint32_t len, uint16_t message_type) {
  if (!recip_spec) recip_spec = "*";
  uint32_t routing = 0, selector = 0;
  if (source == BRM_FRONTEND_NODE && target == BRM_BACKEND_NODE) {
    routing = brm_frontend_to_router, selector = NCF_LD_CRTR;
  } else if (source == BRM_FRONTEND_NODE && target == BRM_FRONTEND_NODE) {
    routing = brm_frontend_to_frontend, selector = NCF_LD_SELF;
  } else if (source == BRM_ROUTER_NODE && target == BRM_BACKEND_NODE) {
    routing = brm_router_to_all_backends, selector = NCF_LD_ABR;
  } else if (source == BRM_ROUTER_NODE && target == BRM_FRONTEND_NODE) {
    routing = brm_router_to_all_frontends, selector = NCF_LD_AFR;
  } else if (source == BRM_BACKEND_NODE && target == BRM_BACKEND_NODE) {
    routing = brm_backend_to_backend, selector = NCF_LD_SELF;
  } else if (source == BRM_BACKEND_NODE && target == BRM_FRONTEND_NODE) {
    routing = brm_backend_to_all_routers, selector = NCF_LD_ARB;
  } else if (source == BRM_FRONTEND_NODE || source == BRM_ROUTER_NODE) {
    // No hop joins the pair: an internal error.
    knl_assert(target == BRM_BACKEND_NODE, "Target == BRM_BACKEND_NODE", __FILE__, __LINE__);
    return;
  } else {
    knl_assert(source == BRM_BACKEND_NODE, "Source == BRM_BACKEND_NODE", __FILE__, __LINE__);
    knl_assert(target == BRM_BACKEND_NODE, "Target == BRM_BACKEND_NODE", __FILE__, __LINE__);
    return;
  }
  ++f->fdb_cn_bm_ncf_events_rcvd;
  std::vector<uint8_t> msg;
  try {
    msg = brm_build_message(routing, event_number, recip_spec, message_type, msgfmt, data, len);
  } catch (const std::bad_alloc&) {
    KNL_DIE("Memory allocation failure in brm_create_event");
  }
  const std::vector<ncf_ndb_t*> nodes = Nodes(f, selector);
  if (nodes.empty()) {
    ERR_TRACE(kSbs, "BRM_CREATE_EVENT - GAL failed src=%s, targ=%s, fac=%s", RoleName(source), RoleName(target),
              f->fdb_f_name);
    return;
  }
  std::vector<ncf_ndb_t*> list(nodes);
  list.push_back(nullptr);
  brm_query(list.data(), msg.data(), static_cast<uint32_t>(msg.size()), f);
}

// A user event from an application channel (request codes 6 and 15). A
// server serving a key range as its secondary shadow broadcasts nothing:
// the primary's server broadcasts the same.
void brm_evt_dispatch(bool client, uint32_t fac_id, uint32_t ipchdl, uint32_t channel, uint8_t evtnum,
                      const std::string& rcpnam, const std::string& fmt, const std::vector<uint8_t>& data) {
  ncf_fdb_t* f = ncf_handle_to_fdb(fac_id);
  if (!f) {
    ERR_TRACE(kSbs, "brm_evt_dispatch?broadcast for unknown facility %u dropped", fac_id);
    return;
  }
  if (!client && crm_sr_is_shd_sec && crm_sr_is_shd_sec(ipchdl, channel)) return;
  brm_create_event(f, client ? BRM_FRONTEND_NODE : BRM_BACKEND_NODE, client ? BRM_BACKEND_NODE : BRM_FRONTEND_NODE,
                   evtnum, rcpnam.c_str(), fmt.c_str(), data.data(), static_cast<uint32_t>(data.size()), 6);
}

namespace {

// A router event raised by a change of the network configuration: the
// event number, the roles it goes from and to, and a second event some
// changes raise too.
struct NcfEventRow {
  int32_t ncf_event;
  uint32_t event_number;
  int source, target;
  uint32_t second;  // 0: none; the second goes between the same roles
  int second_source, second_target;
};

constexpr NcfEventRow kNcfEvents[] = {
    {3, QBX_EVTNUM_FACDEAD, BRM_FRONTEND_NODE, BRM_FRONTEND_NODE, QBX_EVTNUM_FACDEAD, BRM_BACKEND_NODE,
     BRM_BACKEND_NODE},
    {7, QBX_EVTNUM_RTRFELOSS, BRM_ROUTER_NODE, BRM_BACKEND_NODE, 0, 0, 0},
    {8, QBX_EVTNUM_RTRBELOSS, BRM_ROUTER_NODE, BRM_FRONTEND_NODE, 0, 0, 0},
    {9, QBX_EVTNUM_RTRFEGAIN, BRM_ROUTER_NODE, BRM_BACKEND_NODE, 0, 0, 0},
    {10, QBX_EVTNUM_RTRBEGAIN, BRM_ROUTER_NODE, BRM_FRONTEND_NODE, 0, 0, 0},
    {14, QBX_EVTNUM_FERTRLOSS, BRM_FRONTEND_NODE, BRM_FRONTEND_NODE, QBX_EVTNUM_FACDEAD, BRM_FRONTEND_NODE,
     BRM_FRONTEND_NODE},
    {15, QBX_EVTNUM_FACREADY, BRM_FRONTEND_NODE, BRM_FRONTEND_NODE, QBX_EVTNUM_FERTRGAIN, BRM_FRONTEND_NODE,
     BRM_FRONTEND_NODE},
    {16, QBX_EVTNUM_BERTRLOSS, BRM_BACKEND_NODE, BRM_BACKEND_NODE, 0, 0, 0},
    {17, QBX_EVTNUM_BERTRGAIN, BRM_BACKEND_NODE, BRM_BACKEND_NODE, 0, 0, 0},
    {27, QBX_EVTNUM_FACREADY, BRM_BACKEND_NODE, BRM_BACKEND_NODE, 0, 0, 0},
    {28, QBX_EVTNUM_FACDEAD, BRM_BACKEND_NODE, BRM_BACKEND_NODE, 0, 0, 0},
};

qbx_status_t brm_ncf_event_handler(int32_t, int32_t evtcod, void* data, int32_t len) {
  ncf_cbd_t cbd;
  if (len != static_cast<int32_t>(sizeof cbd) || !data) return QBX_STS_OK;
  memcpy(&cbd, data, sizeof cbd);
  if (!cbd.p_fdb || !cbd.p_ndb) return QBX_STS_OK;  // an event without its facility or node
  for (const NcfEventRow& r : kNcfEvents) {
    if (r.ncf_event != evtcod) continue;
    brm_create_event(cbd.p_fdb, r.source, r.target, r.event_number, "*", nullptr, nullptr, 0, 5);
    if (r.second)
      brm_create_event(cbd.p_fdb, r.second_source, r.second_target, r.second, "*", nullptr, nullptr, 0, 5);
  }
  return QBX_STS_OK;
}

}  // namespace

extern "C" void brm_startup(void) {
  for (const NcfEventRow& r : kNcfEvents) evt_listen(env_sbs_ncf, r.ncf_event, brm_ncf_event_handler);
  qrm_declare_query_handler(BRM_DSP_CODE, brm_query_handler);
  const qbx_status_t sts = qrm_dcl_query_context(&g_ctx, 2, BRM_DSP_CODE, nullptr, 0, 1, 0xFFFFFFFFu);
  if (QBX_STATUS_FAILED(sts)) KNL_DIE(err_qbx_message_text(sts));
}
