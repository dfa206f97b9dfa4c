// The link transport: packets handed over for a link during one pass of the
// event loop go out together as one link message; one message is in flight
// per link; received messages are checked whole before their packets go to
// the query/response manager. A message that does not add up ends only its
// own link.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/tim.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/ncf_msgs.h"

namespace {

constexpr int kSbs = env_sbs_nio;
enum { kBlocked = 0, kDispatch = 2, kReadComp = 4, kWriteComp = 5 };
constexpr uint32_t kBlockedSeconds = 120;

int g_chksum_tcp = 0, g_chksum_vnp = 1;
bool g_started = false;
// Buffers whose write was in flight when their link broke: their write
// completion frees them.
std::set<nio_buf_t*> g_orphans;
// Freed buffers kept for the next messages (a few, for the busiest links).
// Write buffers kept for reuse; freed at the end of the process.
struct SpareBuffers : std::vector<nio_buf_t*> {
  ~SpareBuffers() {
    for (nio_buf_t* b : *this) delete b;
  }
};
SpareBuffers g_spare;

bool Older(const ncf_ndb_t* n) { return n->ndb_vers < NCF_PROTOCOL_VERSION; }
bool Self(const ncf_ndb_t* n) { return n->ndb_adjacency == ncf_adj_self; }
// An older peer's packet lengths travel in its own byte order, whatever this
// host's is.
int PeerBig(const ncf_ndb_t* n) { return (n->ndb_attr & NDB_AT_BENDIAN) != 0; }
void* Hdl(const ncf_ndb_t* n) { return reinterpret_cast<void*>(static_cast<uintptr_t>(n->ndb_sequence)); }
uint32_t SeqOf(const void* msgptr, int32_t len) {
  uint32_t s = 0xFFFFFFFFu;
  if (len == 4) std::memcpy(&s, msgptr, 4);
  return s;
}

void Timer(ncf_ndb_t* n, uint32_t evt, uint32_t secs, uint32_t* id) {
  uint32_t seq = n->ndb_sequence;
  tim_set_timer(kSbs, evt, &seq, sizeof seq, secs, id);
}

int EvalVar(const char* name, int dflt) {
  const char* v = std::getenv(name);
  return v ? (std::atoi(v) != 0) : dflt;
}

nio_buf_t* GetNwb(ncf_ndb_t* n) {
  nio_buf_t* b;
  if (!g_spare.empty()) {
    b = g_spare.back();
    g_spare.pop_back();
  } else {
    b = new nio_buf_t;
  }
  b->owner = n->ndb_sequence;
  nio_msg_init(&b->nwb, Older(n));
  env_node_counters.nio_bytes_alloc += NIO_NWB_SIZE;
  if (++n->ndb_cn_nio_xbufs > n->ndb_cn_nio_max_wait_xbufs) n->ndb_cn_nio_max_wait_xbufs = n->ndb_cn_nio_xbufs;
  n->ndb_status |= NDB_WBUFALC;
  n->ndb_xbuf = b;
  n->xbufs.push_back(b);
  return b;
}

void FreeNwb(ncf_ndb_t* n, nio_buf_t* b) {
  if (n) --n->ndb_cn_nio_xbufs;
  env_node_counters.nio_bytes_alloc -= NIO_NWB_SIZE;
  if (g_spare.size() < 8) {
    g_spare.push_back(b);
  } else {
    delete b;
  }
}

void XmitMsg(ncf_ndb_t* n) {
  if (n->xbufs.empty()) return;
  nio_buf_t* b = n->xbufs.front();
  bool older = Older(n);
  n->ndb_status |= NDB_WRITING;
  uint8_t xsq = static_cast<uint8_t>(n->ndb_xcnt);
  uint8_t rsq = static_cast<uint8_t>(n->ndb_rcnt);
  ++n->ndb_xcnt;
  ++n->ndb_txct;
  ++n->ndb_cn_nio_msgs_sent;
  time_t now = std::time(nullptr);
  if (now == static_cast<time_t>(-1)) KNL_DIE("nio__xmit_msg(): error returned by time()");
  n->ndb_write_time = static_cast<uint32_t>(now);
  if (n->ndb_xbuf == b) {
    n->ndb_xbuf = nullptr;
    n->ndb_status &= ~NDB_WBUFALC;
  }
  if (Self(n)) {
    uint32_t len = nio_msg_seal(&b->nwb, older, xsq, rsq, 0);
    knl_net_event_t e = {{nullptr, 0}, Hdl(n), QBX_STS_OK, b->nwb.bytes, len};
    evt_gen(kSbs, kReadComp, &e, sizeof e);
    n->ndb_status &= ~NDB_WRITING;
    return;
  }
  uint32_t len = nio_msg_seal(&b->nwb, older, xsq, rsq, (n->ndb_status & NDB_CHKSUM) != 0);
  ++n->ndb_cn_nio_writes_active;
  Timer(n, kBlocked, kBlockedSeconds, &n->ndb_btid);
  knl_net_write(n->ndb_knlhdl, b->nwb.bytes, len, kWriteComp, kSbs, b);
}

void PostRead(ncf_ndb_t* n) {
  if (!(n->ndb_status & NDB_CONNECTED)) return;
  n->ndb_status |= NDB_READING;
  ++n->ndb_cn_nio_reads_active;
  if (!Self(n) && (n->ndb_status & NDB_KHNDL)) knl_net_read(n->ndb_knlhdl, kReadComp, kSbs, Hdl(n));
}

qbx_status_t OnBlocked(int32_t, int32_t, void* msgptr, int32_t len) {
  ncf_ndb_t* n = ncf_handle_to_ndb(SeqOf(msgptr, len));
  if (!n) return QBX_STS_OK;
  n->ndb_btid = 0;
  ncf_isolate_link(n);
  return QBX_STS_OK;
}

qbx_status_t OnDispatch(int32_t, int32_t, void* msgptr, int32_t len) {
  ncf_ndb_t* n = ncf_handle_to_ndb(SeqOf(msgptr, len));
  if (!n) return QBX_STS_OK;
  n->ndb_xtid = 0;
  if ((n->ndb_status & NDB_CONNECTED) && !(n->ndb_status & NDB_WRITING)) {
    ++n->ndb_cn_nio_tmo_sends;
    XmitMsg(n);
  }
  return QBX_STS_OK;
}

qbx_status_t OnWriteComp(int32_t, int32_t, void* msgptr, int32_t) {
  auto* e = static_cast<knl_net_event_t*>(msgptr);
  auto* b = static_cast<nio_buf_t*>(e->usrhdl);
  if (g_orphans.erase(b)) {
    FreeNwb(nullptr, b);
    return QBX_STS_OK;
  }
  ncf_ndb_t* n = ncf_handle_to_ndb(b->owner);
  if (!n || n->xbufs.empty() || n->xbufs.front() != b) return QBX_STS_OK;  // not ours: nothing to free
  n->xbufs.pop_front();
  --n->ndb_cn_nio_writes_active;
  n->ndb_status &= ~NDB_WRITING;
  time_t now = std::time(nullptr);
  if (now == static_cast<time_t>(-1)) KNL_DIE("nio__write_comp(): error returned by time()");
  uint32_t d = static_cast<uint32_t>(now) - n->ndb_write_time;
  if (d != 0) {
    ++n->ndb_cn_nio_tot_stall;
    n->ndb_cn_nio_tot_stall_sec += d;
    ++(d < 3 ? n->ndb_cn_nio_stall_1_sec : d < 10 ? n->ndb_cn_nio_stall_3_sec : d < 30 ? n->ndb_cn_nio_stall_10_sec
                                                                                        : n->ndb_cn_nio_stall_30_sec);
  }
  FreeNwb(n, b);
  if (n->ndb_btid) tim_cancel_timer(n->ndb_btid);
  n->ndb_btid = 0;
  if (e->status != QBX_STS_OK) {
    ERR_TRACE(env_sbs_nio, "nio__write_comp(): knl_sts %d, node %s, state 0x%x", e->status, n->ndb_name.c_str(),
              n->ndb_status);
    ++n->ndb_cn_nio_wrerror;
    n->ndb_status |= NDB_WRERROR;
    if (!(n->ndb_status & NDB_READING)) ncf_remove_link(n, e->status);
    return QBX_STS_OK;
  }
  // A read that failed while this message was in flight left the link to
  // this completion.
  if ((n->ndb_status & NDB_RDERROR) && (n->ndb_status & NDB_CONNECTED)) {
    ncf_remove_link(n, NIO_E_IOERROR);
    return QBX_STS_OK;
  }
  if (!n->ndb_xtid && (n->ndb_status & NDB_CONNECTED)) XmitMsg(n);
  return QBX_STS_OK;
}

struct Walk {
  uint32_t seq;
  int bad;
};

void Packet(void* param, const uint8_t* pkt, uint32_t len) {
  auto* w = static_cast<Walk*>(param);
  if (w->bad) return;
  ncf_ndb_t* n = ncf_handle_to_ndb(w->seq);
  if (!n || !(n->ndb_status & NDB_CONNECTED)) {
    w->bad = 2;  // the link went while its message was walked
    return;
  }
  qrm_dispatch_nio_read_pkt(n, pkt, len, &w->bad);
}

qbx_status_t OnReadComp(int32_t, int32_t, void* msgptr, int32_t) {
  auto* e = static_cast<knl_net_event_t*>(msgptr);
  uint32_t seq = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(e->usrhdl));
  ncf_ndb_t* n = ncf_handle_to_ndb(seq);
  if (!n) return QBX_STS_OK;
  --n->ndb_cn_nio_reads_active;
  bool older = Older(n);
  if (older && e->status == QBX_STS_OK && e->datlen == 4) {
    ERR_TRACE(env_sbs_nio, "nio__read_comp:  Ignoring V2 interrupt msg from node %s", n->ndb_name.c_str());
    PostRead(n);
    return QBX_STS_OK;
  }
  if (!(n->ndb_status & NDB_READING)) {
    ERR_TRACE(env_sbs_nio, "nio_read_comp: ignoring completed read for disconnected link %s", n->ndb_name.c_str());
    return QBX_STS_OK;
  }
  n->ndb_status &= ~NDB_READING;
  if (e->status != QBX_STS_OK) {
    ERR_TRACE(env_sbs_nio, "nio__read_comp: knl_sts %d, node %s, state 0x%x", e->status, n->ndb_name.c_str(),
              n->ndb_status);
    ++n->ndb_cn_nio_rderror;
    n->ndb_status |= NDB_RDERROR;
    if (!(n->ndb_status & NDB_WRITING)) ncf_remove_link(n, e->status);
    return QBX_STS_OK;
  }
  ++n->ndb_cn_nio_msgs_rcvd;
  bool self = Self(n);
  nio_in_msg_t in;
  nio_rx_note_t note;
  auto* data = static_cast<uint8_t*>(e->datptr);
  qbx_status_t sts = nio_msg_check(data, e->datlen, older, PeerBig(n), self, &in, &note);
  if (note.too_long) {
    ++n->ndb_cn_nio_recv2long;
    n->ndb_cn_nio_recv2longbytes += note.too_long;
  }
  n->ndb_cn_nio_lrcheader += note.lrc_header;
  n->ndb_cn_nio_lrcundone += note.lrc_undone;
  if (note.lrc_trailer) {
    ++n->ndb_cn_nio_lrctrailer;
    n->ndb_status |= NDB_CHKSUM;
  }
  if (sts == NIO_E_LEN) {
    ++n->ndb_cn_nio_recv2short;
    n->ndb_cn_nio_recv2shortbytes += note.too_short;
    uint32_t expected = e->datlen + note.too_short;
    ERR_TRACE(env_sbs_nio, "_read_comp: msg length discrepancy, node %s %d != %d", n->ndb_name.c_str(),
              static_cast<int>(e->datlen), static_cast<int>(expected));
    err_write_operator_log(NIO_E_LEN, 3, n->ndb_name.c_str(), static_cast<intptr_t>(e->datlen),
                           static_cast<intptr_t>(expected), -1);
    ncf_remove_link(n, NIO_E_LEN);
    return QBX_STS_OK;
  }
  if (sts == QBX_STS_LRCERROR) {
    ++n->ndb_cn_nio_lrcerror;
    ERR_TRACE(env_sbs_nio, "nio_read: msg from node %s has a LRC error", n->ndb_name.c_str());
    err_write_operator_log(NIO_E_LRCERROR, 1, n->ndb_name.c_str(), -1);
    ncf_remove_link(n, QBX_STS_LRCERROR);
    return QBX_STS_OK;
  }
  if (in.xsq_nr != static_cast<uint8_t>(n->ndb_rcnt)) {
    // A peer out of step is taken off its link, never the engine.
    ++n->ndb_cn_nio_seqerr;
    ERR_TRACE(env_sbs_nio, "nio__read_comp: packet sequence error, node %s", n->ndb_name.c_str());
    ncf_remove_link(n, NIO_E_IOERROR);
    return QBX_STS_OK;
  }
  ++n->ndb_rcnt;
  Walk w = {seq, 0};
  if (in.pckt_cnt) {
    n->ndb_cn_nio_pckts_rcvd += in.pckt_cnt;
    n->ndb_cn_nio_bytes_rcvd += in.msg_len;
    nio_walk_message(&in, Packet, &w);
  }
  n = ncf_handle_to_ndb(seq);
  if (!n) return QBX_STS_OK;
  if (self && !n->xbufs.empty() && n->xbufs.front()->nwb.bytes == data) {
    nio_buf_t* b = n->xbufs.front();
    n->xbufs.pop_front();
    FreeNwb(n, b);
    if (!n->ndb_xtid && !n->xbufs.empty() && n->xbufs.front() != n->ndb_xbuf) XmitMsg(n);
  }
  if (w.bad == 1 && (n->ndb_status & NDB_CONNECTED)) {
    ncf_remove_link(n, QBX_STS_PROTOCOL);
    return QBX_STS_OK;
  }
  PostRead(n);
  return QBX_STS_OK;
}

}  // namespace

extern "C" {

void nio_init_ddc_data(void) {
  static const ddc_type_def_t types[] = {
      {501, "nio_msg_hdrv2_t", 8, "%UChdr_type%UChdr_len%UWhdr_msg_len%UChdr_xsq_nr%UChdr_rsq_nr%UChdr_pckt_cnt"},
      {502, "nio_msg_hdrv3_t", 12, "%UChdr_type%UChdr_len%UChdr_xsq_nr%UChdr_rsq_nr%ULhdr_msg_len%ULhdr_pckt_cnt"},
      {503, "nio_msgpfxv2_t", 2, "%UWp_size"},
      {504, "nio_msgpfxv3_t", 4, "%ULp_size"},
      {505, "nio_msgv2_t", 10, "%O(nio_msg_hdrv2_t)msg_hdr%O(nio_msgpfxv2_t)msg_packet"},
      {506, "nio_msgv3_t", 16, "%O(nio_msg_hdrv3_t)msg_hdr%O(nio_msgpfxv3_t)msg_packet"},
      {507, "nio_nwb_t", 65464, "%O(nio_msg_hdrv3_t)nwb_hdr%65450UCnwb_pkts"},
  };
  ddc_define_types(types, sizeof types / sizeof types[0]);
}

void nio_first_call(void) {
  nio_init_ddc_data();
  nio_register_messages();
}

void nio_last_call(void) {}

void nio_startup(void) {
  if (g_started) return;
  g_started = true;
  evt_listen(kSbs, kBlocked, OnBlocked);
  evt_listen(kSbs, kDispatch, OnDispatch);
  evt_listen(kSbs, kReadComp, OnReadComp);
  evt_listen(kSbs, kWriteComp, OnWriteComp);
  g_chksum_tcp = EvalVar("QBX_NODE_CHECKSUM_TCP_STATE", 0);
  g_chksum_vnp = EvalVar("QBX_NODE_CHECKSUM_VNP_STATE", 1);
  env_node_counters.nio_checksum_tcp_state = static_cast<uint32_t>(g_chksum_tcp);
  env_node_counters.nio_checksum_vnp_state = static_cast<uint32_t>(g_chksum_vnp);
  ERR_TRACE(env_sbs_nio, "TCP checksum state %s", g_chksum_tcp ? "ON" : "OFF");
  ERR_TRACE(env_sbs_nio, "VNP checksum state %s", g_chksum_vnp ? "ON" : "OFF");
}

int nio__lrc_enabled(ncf_ndb_t* n) {
  if (n->ndb_link_protocol == ncf_tcp && g_chksum_tcp) return 1;
  if (n->ndb_link_protocol == ncf_vnp && g_chksum_vnp) return 1;
  return (n->ndb_status & NDB_CHKSUM) != 0;
}

void nio_init_link(ncf_ndb_t* n) {
  n->ndb_rcnt = n->ndb_xcnt = n->ndb_pxct = n->ndb_txct = 0;
  n->ndb_rtid = n->ndb_xtid = n->ndb_btid = n->ndb_htid = 0;
  if (nio__lrc_enabled(n)) n->ndb_status |= NDB_CHKSUM;
}

void nio_start_link(ncf_ndb_t* n) {
  PostRead(n);
  if (!n->ndb_xtid && !(n->ndb_status & NDB_WRITING)) XmitMsg(n);
}

qbx_status_t nio_send_split_pckt(const nio_split_pkt_dx_t* pkt_dx, ncf_ndb_t* n) {
  if (!(n->ndb_status & (NDB_CONNECTED | NDB_CONNECTING))) return NIO_E_NOLINK;
  uint64_t len = 0;
  for (const nio_split_pkt_dx_t* d = pkt_dx; d->ptr; ++d) len += d->len;
  if (len + 16 > NIO_PACKET_LIMIT) return NIO_W_EXCLNKLIM;
  bool older = Older(n);
  if (!(n->ndb_status & NDB_WBUFALC) || !n->ndb_xbuf) GetNwb(n);
  if (!nio_msg_fits(&n->ndb_xbuf->nwb, older, static_cast<uint32_t>(len))) {
    ++n->ndb_pxct;
    GetNwb(n);
  }
  n->ndb_cn_nio_bytes_sent +=
      nio_msg_add_packet(&n->ndb_xbuf->nwb, older, PeerBig(n), pkt_dx, static_cast<uint32_t>(len));
  if (nio_msg_packets(&n->ndb_xbuf->nwb, older) >= NIO_MAX_PACKETS) {
    ++n->ndb_pxct;
    GetNwb(n);
  }
  ++n->ndb_cn_nio_pckts_sent;
  if (n->ndb_status & NDB_WRITING) ++n->ndb_cn_nio_waiting;
  if (!n->ndb_xtid && !(n->ndb_status & NDB_WRITING) && (n->ndb_status & NDB_CONNECTED))
    Timer(n, kDispatch, 0, &n->ndb_xtid);
  return QBX_STS_OK;
}

qbx_status_t nio_break_link(ncf_ndb_t* n) {
  ERR_TRACE(env_sbs_nio, "nio_break_link(): node %s, state 0x%x", n->ndb_name.c_str(), n->ndb_status);
  if (Self(n) && (n->ndb_status & NDB_CONNECTED)) return QBX_STS_OK;
  if (n->ndb_xtid) tim_cancel_timer(n->ndb_xtid);
  if (n->ndb_rtid) tim_cancel_timer(n->ndb_rtid);
  if (n->ndb_btid) tim_cancel_timer(n->ndb_btid);
  n->ndb_xtid = n->ndb_rtid = n->ndb_btid = 0;
  bool in_flight = (n->ndb_status & NDB_WRITING) && !Self(n);
  while (!n->xbufs.empty()) {
    nio_buf_t* b = n->xbufs.front();
    n->xbufs.pop_front();
    if (in_flight) {
      in_flight = false;
      --n->ndb_cn_nio_xbufs;
      g_orphans.insert(b);
      continue;
    }
    FreeNwb(n, b);
  }
  n->ndb_status &= ~(NDB_WBUFALC | NDB_WRITING | NDB_READING);
  n->ndb_xbuf = nullptr;
  return QBX_STS_OK;
}

}  // extern "C"
