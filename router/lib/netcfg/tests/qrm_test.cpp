// Queries to nodes of other architectures and older versions, in one
// process: what the query/response manager puts on each node's link for a
// message of a registered type, how it converts once per form, what it
// refuses to send, and how it reads a header written in another form.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/command/cif.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/ncf_fac.h"
#include "router/lib/netcfg/ncf_msgs.h"
#include "router/lib/netcfg/nio_msg.h"
#include "router/lib/netcfg/qrm_packet.h"
#include "router/lib/netcfg/quo.h"
#include "router/lib/netcfg/rsc.h"
#include "router/lib/netcfg/rsc_engine.h"
#include "router/lib/netcfg/tests/engine_process.h"
#include "router/lib/netcfg/tests/link_packets.h"
#include "router/lib/netcfg/tests/trace_capture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using netcfg_testing::Own;

constexpr uint16_t kOneWay = 40;   // no answer
constexpr uint16_t kAnswered = 41;  // explicit answers
constexpr int kSparc = DDC_ARCH_SPARC;
constexpr int kOlderArch = ncf_arch_qbxv2;
constexpr uint32_t kOlderVersion = 19940400;

uint32_t Swapped(uint32_t v) { return __builtin_bswap32(v); }

// What the handler of the one-way code got.
struct Arrival {
  std::string from;
  Bytes msg;
};
std::vector<Arrival> g_arrived;
qbx_status_t Arrived(qrm_rsp_id_t*, void* msg, uint32_t len, ncf_ndb_t* n, ncf_fdb_t*, uintptr_t) {
  const auto* p = static_cast<const uint8_t*>(msg);
  g_arrived.push_back({n->ndb_name, Bytes(p, p + len)});
  return QBX_STS_OK;
}

// Statuses of the answers and failures delivered.
std::vector<std::pair<std::string, qbx_status_t>> g_answers;
int Answer(qbx_status_t sts, void*, void*, uint32_t, uint32_t, ncf_ndb_t* n) {
  g_answers.emplace_back(n ? n->ndb_name : "-", sts);
  return 0;
}

// The older form a user routine makes: "OLD" and the message.
int g_conversions = 0;
int g_dtype_seen = -1;
qbx_status_t ToOlder(ncf_ndb_t*, void*, int dtype, const void* msg, uint32_t len, void* out, uint32_t* outlen) {
  ++g_conversions;
  g_dtype_seen = dtype;
  if (*outlen < len + 3) return QBX_STS_INVMSGFMT;
  std::memcpy(out, "OLD", 3);
  std::memcpy(static_cast<uint8_t*>(out) + 3, msg, len);
  *outlen = len + 3;
  return QBX_STS_OK;
}

// The conversions of what arrives from older peers: "NEW" before the
// message; one that begins with 'X' does not convert. A query's user
// context is 7, an answer's conversion sees the querier's parameter.
constexpr uint16_t kConverted = 42;
void* g_par_seen = nullptr;
qbx_status_t FromOlder(ncf_ndb_t*, const void* msg, uint32_t len, void* out, uint32_t* outlen, void* par) {
  ++g_conversions;
  g_par_seen = par;
  if (len && static_cast<const uint8_t*>(msg)[0] == 'X') return QBX_STS_INVMSGFMT;
  if (*outlen < len + 3) return QBX_STS_INVMSGFMT;
  std::memcpy(out, "NEW", 3);
  std::memcpy(static_cast<uint8_t*>(out) + 3, msg, len);
  *outlen = len + 3;
  return QBX_STS_OK;
}
qbx_status_t QueryFromOlder(ncf_ndb_t* n, const void* msg, uint32_t len, void* out, uint32_t* outlen, void* par) {
  const qbx_status_t sts = FromOlder(n, msg, len, out, outlen, par);
  *static_cast<uintptr_t*>(par) = 7;
  return sts;
}
uintptr_t g_user_seen = 0;
qbx_status_t ArrivedConverted(qrm_rsp_id_t* rsp, void* msg, uint32_t len, ncf_ndb_t* n, ncf_fdb_t* f, uintptr_t user) {
  g_user_seen = user;
  return Arrived(rsp, msg, len, n, f, user);
}
// The answers delivered with their messages.
std::vector<std::pair<qbx_status_t, Bytes>> g_delivered;
int Delivered(qbx_status_t sts, void*, void* msg, uint32_t len, uint32_t, ncf_ndb_t*) {
  const auto* p = static_cast<const uint8_t*>(msg);
  g_delivered.emplace_back(sts, p ? Bytes(p, p + len) : Bytes());
  return 0;
}

// The response id that the handler of the held code got last.
constexpr uint16_t kHeld = 43;
qrm_rsp_id_t g_held_rsp = {};
qbx_status_t Held(qrm_rsp_id_t* rsp, void*, uint32_t, ncf_ndb_t*, ncf_fdb_t*, uintptr_t) {
  g_held_rsp = *rsp;
  return QBX_STS_OK;
}

class QueryForms : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool started = false;
    if (started) return;
    started = true;
    netcfg_testing::StartEngineProcess();
    // The types of the network configuration, the link transport's, the
    // manager's and the quorum's among them.
    knl_net_define_types();
    qrm_first_call();
    ncf_first_call();
    nio_first_call();
    quo_first_call();
    qrm_declare_query_handler(kOneWay, Arrived);
    qrm_dcl_query_context(&oneway_, 2, kOneWay, nullptr, 0, 0, 0);
    qrm_dcl_query_context(&answered_, 0, kAnswered, Answer, 0, 0, 0);
    qrm_declare_query_handler(kConverted, ArrivedConverted, QueryFromOlder);
    qrm_dcl_query_context(&converted_oneway_, 2, kConverted, nullptr, 0, 0, 0);
    qrm_dcl_query_context(&converted_answered_, 0, kAnswered, Delivered, 0, 0, 0, FromOlder);
    qrm_declare_query_handler(kHeld, Held);
    qrm_dcl_query_context(&held_, 0, kHeld, Answer, 0, 0, 0);
  }
  void SetUp() override {
    g_arrived.clear();
    g_answers.clear();
    g_conversions = 0;
    g_dtype_seen = -1;
    g_par_seen = nullptr;
    g_user_seen = 0;
    g_delivered.clear();
    fac_ = ncf_add_facility("QF", Own(), 2, 0, 0);
    ncf_add_node_to_facility(fac_, Own(), nullptr, 2);
  }
  void TearDown() override {
    evt_dispatch();
    for (ncf_ndb_t* n : nodes_) nio_break_link(n);
    nodes_.clear();
    ncf_reset_databases();
  }
  // A node of the facility with its architecture and version, its link
  // coming up, so that what is sent to it waits in its write buffer.
  ncf_ndb_t* Node(const char* name, int arch, uint32_t version) {
    knl_net_full_id_t id;
    EXPECT_EQ(ncf_AliasedNameToId(name, &id), QBX_STS_OK);
    ncf_add_node_to_facility(fac_, name, &id, 4);
    ncf_ndb_t* n = ncf__get_node_ptr_in_ndb(name);
    n->ndb_arch = static_cast<uint32_t>(arch);
    n->ndb_vers = version;
    n->ndb_status |= NDB_CONNECTING;
    nodes_.push_back(n);
    return n;
  }
  // The packets waiting on a node's link.
  static std::vector<Bytes> Sent(ncf_ndb_t* n) { return netcfg_testing::LinkPackets(n); }
  // A quorum query with two node infos, as this node writes it.
  static Bytes QuorumQuery() {
    quo_qry_hdr_t h;
    h.qry_code = 1;
    h.colleagues = {1, 2, 3};
    h.partners = {2, 2, 2};
    h.sender_quorum_state = 4;
    quo_node_info_t infos[2];
    for (int i = 0; i < 2; ++i) {
      knl_net_name_to_id(i ? "10.1.2.8" : "10.1.2.9", &infos[i].node_id);
      infos[i].nr_fes_configured = static_cast<uint16_t>(0x0102 + i);
      infos[i].node_status = 0x01020304u + static_cast<uint32_t>(i);
    }
    Bytes out(QUO_QRY_HDR_LEN + 2 * QUO_NODE_INFO_LEN);
    EXPECT_EQ(quo_put_query(h, infos, out.data(), out.size()), out.size());
    return out;
  }
  // A one-byte query of the answered code to `from`, read back as the
  // peer's query to this node: the status response that refuses it (the
  // code is declared nowhere here), empty when there is none; the query in
  // `query`.
  Bytes Refusal(ncf_ndb_t* from, Bytes* query) {
    ncf_ndb_t* one[] = {from, nullptr};
    const Bytes msg = {'s'};
    g_answers.clear();
    if (qrm_query(answered_, one, msg.data(), 1, nullptr, nullptr) != QRM_STS_NORMAL) return {};
    std::vector<Bytes> sent = Sent(from);
    if (sent.size() != 1) return {};
    *query = sent[0];
    int bad = 0;
    qrm_dispatch_nio_read_pkt(from, sent[0].data(), static_cast<uint32_t>(sent[0].size()), &bad);
    sent = Sent(from);
    if (bad || sent.size() != 2) return {};
    return sent[1];
  }
  static uint32_t Word(const Bytes& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  }
  // A check of a child process: a failed one is written to the standard
  // error and counted in `failed`.
  static auto Checker(int& failed) {
    return [&failed](bool ok, const std::string& what) {
      if (!ok) {
        std::fprintf(stderr, "failed: %s\n", what.c_str());
        ++failed;
      }
    };
  }
  // The start-up of a router engine, in a child process, with the traces
  // that `pattern` selects captured; false when they cannot be.
  static void StartRouterEngine() {
    cif_state = 3;  // the router engine
    qrm_startup();
    ncf_startup();
    nio_startup();
    quo_startup();
    rsc_startup();
  }
  static bool StartEngine(netcfg_testing::TraceCapture& trace, const char* pattern) {
    StartRouterEngine();
    return trace.Start(pattern);
  }
  // The body of the start-up case, in the child process: the number of
  // checks that failed.
  int StartUpContexts() {
    int failed = 0;
    auto check = Checker(failed);
    StartRouterEngine();
    check(NCF_CDTMSG && NCF_CDTMSG->opdsz == 12, "the credit message's first word is 12");
    const struct {
      const char* name;
      qrm_qcr_t* ctx;
      uint16_t e_class;
      qrm_rsp_rtn_t answer;
      uint32_t retry_tmo;
      qrm_v2cnvrt_rtn_t convert;
    } contexts[] = {
        {"NCF_FACUPDQXT", NCF_FACUPDQXT, 0, ncf_hdl_fpd_response, 0, ncf__convert_v2_fpd_response},
        {"NCF_INACTIVQXT", NCF_INACTIVQXT, 0, ncf__hdl_inactv_response, 30, nullptr},
        {"NCF_FACDELQXT", NCF_FACDELQXT, 2, nullptr, 0, nullptr},
        {"NCF_FACTRMQXT", NCF_FACTRMQXT, 2, nullptr, 0, nullptr},
        {"NCF_FESHEDQXT", NCF_FESHEDQXT, 2, nullptr, 0, nullptr},
        {"NCF_FELOAD", NCF_FELOAD, 2, nullptr, 0, nullptr},
        {"NCF_LOADBALUPD", NCF_LOADBALUPD, 0, ncf_hdl_load_update_response, 0, nullptr},
        {"NCF_NEWTRINTR", NCF_NEWTRINTR, 1, ncfrtr_NewTRResponse, 0, nullptr},
        {"NCF_NEWTRINBE", NCF_NEWTRINBE, 2, nullptr, 0, nullptr},
        {"NCF_FETRLST", NCF_FETRLST, 2, nullptr, 0, nullptr},
    };
    for (const auto& c : contexts) {
      check(c.ctx != nullptr, std::string(c.name) + " declared");
      if (!c.ctx) continue;
      check(c.ctx->e_class == c.e_class && c.ctx->call_addr == c.answer && c.ctx->retry_tmo == c.retry_tmo &&
                c.ctx->dsp_code == 9 && c.ctx->v2cnvrt_rtn == c.convert,
            std::string(c.name) + " as declared");
    }
    return failed;
  }
  // The body of the layers case, in the child process: the network
  // configuration's start-up declares only its own dialogue to the query
  // manager; the quorum and the routing layer declare theirs when the
  // engine starts each of them.
  int StartUpLayers() {
    int failed = 0;
    auto check = Checker(failed);
    cif_state = 3;  // the router engine
    qrm_startup();
    const uint32_t before = env_node_counters.qrm_rdes;
    ncf_startup();
    nio_startup();
    check(env_node_counters.qrm_rdes == before + 1, "the configuration declares only the dialogue");
    quo_startup();
    check(env_node_counters.qrm_rdes == before + 2, "the quorum declares its own handler");
    rsc_startup();
    check(env_node_counters.qrm_rdes > before + 2, "the routing layer declares its own handlers");
    return failed;
  }
  // The body of the handler order case, in the child process: a frontend
  // in balance mode hears that a router it prefers to its current one was
  // removed. The removal's own step (event 53) is raised before the router
  // configuration reaction gives up the current router (event 13).
  int RouterRemovedHandlers() {
    int failed = 0;
    auto check = Checker(failed);
    StartRouterEngine();
    ncf_fdb_t* f = ncf_add_facility("QO", Own(), 1, 0, 0);
    ncf_add_node_to_facility(f, Own(), nullptr, 1);
    ncf_ndb_t* r[2];
    for (int i = 0; i < 2; ++i) {
      const char* name = i ? "10.1.2.8" : "10.1.2.9";
      knl_net_full_id_t id;
      ncf_AliasedNameToId(name, &id);
      ncf_add_node_to_facility(f, name, &id, 2);
      r[i] = ncf__get_node_ptr_in_ndb(name);
    }
    f->fdb_status |= FDB_ST_STARTED;
    f->fdb_attr |= FDB_AT_FESHARE;
    f->fdb_trsrch = ncf_current;
    ncf_fac_t* current = ncf_find_facb(r[0], f);
    ncf_fac_t* removed = ncf_find_facb(r[1], f);
    current->fac_sort_id = 2;
    removed->fac_sort_id = 1;
    current->fac_tr |= ROL_CUR;
    current->fac_event_bits |= EV_FE_RTR_GAIN;
    ncf_incr_reasons(ncf_ev_fe_rtr_gain, r[0], current);
    removed->fac_tr |= ROL_MRKDEL;
    static std::vector<int> seen;
    auto note = [](int32_t, int32_t evtcod, void*, int32_t) -> qbx_status_t {
      seen.push_back(evtcod);
      return QBX_STS_OK;
    };
    evt_listen(env_sbs_ncf, ncf_ev_del_tr_role, note);
    evt_listen(env_sbs_ncf, ncf_ev_fe_rtr_loss, note);
    ncf_cbd_t cbd = {r[1], f};
    evt_gen(env_sbs_ncf, ncf_ev_tr_removed, &cbd, sizeof cbd);
    evt_dispatch();
    std::string got;
    for (int e : seen) got += std::to_string(e) + " ";
    check(seen == std::vector<int>{ncf_ev_del_tr_role, ncf_ev_fe_rtr_loss}, "events 53 then 13, got " + got);
    return failed;
  }
  // The body of the dialogue case, in the child process: the number of
  // checks that failed, each written to the standard error.
  int OlderDialogue() {
    int failed = 0;
    auto check = Checker(failed);
    netcfg_testing::TraceCapture trace;
    if (!StartEngine(trace, "QRM<*")) return 100;
    qrm_qcr_t* ctx = nullptr;
    qrm_dcl_query_context(&ctx, 0, 9, Answer, 0, 0, 0);
    // The link watch's facility update, which names a facility that no
    // node has, in this version's packed form and in the older form.
    ncf_fpd_t probe = {};
    probe.fpd_n_siz = 31;
    std::memcpy(probe.fpd_f_name, "$$NCF_INACTIVE_LINK_CHECK_QUERY", 31);
    uint8_t packed[NCF_FPD_LEN];
    const uint32_t packed_len = static_cast<uint32_t>(ncf_put_fpd(&probe, 1, packed));
    uint8_t host[52] = {NCF_HDR_TYP, 1};
    host[6] = probe.fpd_n_siz;
    std::memcpy(host + 7, probe.fpd_f_name, 31);
    auto to_older = [](ncf_ndb_t* n, const uint8_t* h) {
      ddc_marshal_operation_t op = {};
      ncf_marshal_action(n, 0, &op);
      Bytes net(ddc_dtype_to_size(432) + 8, 0);
      uint32_t len = ddc_dtype_to_size(432);
      ddc_marshal_msg(const_cast<uint8_t*>(h), 432, net.data(), &op, &len, nullptr);
      net.resize(len);
      return net;
    };
    const Bytes unknown_kind = {NCF_HDR_TYP, 4, 0, 0, 0, 0, 0, 0};
    const struct {
      const char* what;
      bool older;
      int form;  // 0 packed, 1 older, 2 older cut short, 3 unknown kind
      qbx_status_t answer;
      uint32_t counted;
      bool refused;
    } cases[] = {
        {"current peer", false, 0, QBX_STS_FACNOTDEC, 1, false},
        {"older peer", true, 1, QBX_STS_FACNOTDEC, 1, false},
        {"older peer, cut short", true, 2, QBX_STS_INVMSGFMT, 0, true},
        {"older peer, unknown kind", true, 3, NCF_W_BADPARAM, 0, true},
    };
    int next = 40;
    for (const auto& c : cases) {
      const std::string name = "10.1.2." + std::to_string(next++);
      ncf_ndb_t* n = Node(name.c_str(), c.older ? kOlderArch : ncf_arch_i386,
                          c.older ? kOlderVersion : NCF_PROTOCOL_VERSION);
      Bytes msg = c.form == 0 ? Bytes(packed, packed + packed_len) : c.form == 3 ? unknown_kind : to_older(n, host);
      if (c.form == 2) msg.resize(msg.size() / 2);
      // The packet as the peer would send it: this node's query to it.
      ncf_ndb_t* one[] = {n, nullptr};
      check(qrm_query(ctx, one, msg.data(), static_cast<uint32_t>(msg.size()), nullptr, nullptr) == QRM_STS_NORMAL,
            std::string(c.what) + ": sent");
      std::vector<Bytes> sent = Sent(n);
      if (sent.size() != 1) {
        check(false, std::string(c.what) + ": one packet on the link, not " + std::to_string(sent.size()) + "\n" +
                         netcfg_testing::TraceCapture::Joined(trace.Since()));
        continue;
      }
      trace.Since();
      int bad = 0;
      qrm_dispatch_nio_read_pkt(n, sent[0].data(), static_cast<uint32_t>(sent[0].size()), &bad);
      check(bad == 0, std::string(c.what) + ": taken");
      check(n->ndb_cn_ncf_queries_rcvd == c.counted,
            std::string(c.what) + ": counted " + std::to_string(n->ndb_cn_ncf_queries_rcvd));
      const std::string lines = netcfg_testing::TraceCapture::Joined(trace.Since());
      const std::string refusal = "query of " + std::to_string(msg.size()) + " bytes from " + name +
                                  " not converted, refused";
      check((lines.find(refusal) != std::string::npos) == c.refused, std::string(c.what) + ": trace\n" + lines);
      // The answer: a status response, the status in the peer's form.
      sent = Sent(n);
      const size_t prefix = c.older ? QRM_HDRV2_LEN + 2 : QRM_HDR_LEN + 4;
      if (sent.empty() || sent.back().size() != prefix + 4) {
        check(false, std::string(c.what) + ": a status response");
        continue;
      }
      const uint32_t word = Word(sent.back(), prefix);
      const qbx_status_t status = c.older ? err_v2cc_to_v3status(word) : static_cast<qbx_status_t>(word);
      check(status == c.answer, std::string(c.what) + ": answered " + err_qbx_message_text(status));
    }
    trace.Stop();
    return failed;
  }
  // The routing layer of an engine started as such, in the child process:
  // an older router's key information reaches the frontend's facility data
  // through the dispatch of code 15, converted there; what does not convert
  // reaches no handler.
  int OlderRouting() {
    int failed = 0;
    auto check = Checker(failed);
    netcfg_testing::TraceCapture trace;
    if (!StartEngine(trace, "*")) return 100;
    // The older router's messages as it would send them: a one-way query of
    // the routing code, its bytes as they are.
    qrm_qcr_t* ctx = nullptr;
    qrm_dcl_query_context(&ctx, 2, RSC_DSP_CODE, nullptr, 0, 0, 0);
    const char* kR = "10.1.2.60";
    ncf_ndb_t* tr = Node(kR, kOlderArch, kOlderVersion);
    ncf_fdb_t* fe = ncf_add_facility("FE9", Own(), 1, 0, 0);
    ncf_add_node_to_facility(fe, Own(), nullptr, 1);
    knl_net_full_id_t id;
    ncf_AliasedNameToId(kR, &id);
    ncf_add_node_to_facility(fe, kR, &id, 2);
    ncf_find_facb(tr, fe)->fac_rfn = fe->fdb_id;  // the router's facility linked
    fe->fdb_status |= FDB_ST_STARTED;
    rsc_fad_t* d = rsc_facility_up(fe);
    d->fad_flags |= RSC_FAD_FE;
    // Older key information, in this host's byte order: two segments, of
    // older types 4 (a 32-bit unsigned) and 1 (no current code: type 0).
    Bytes v2(RSC_V2_KEYINF_FIXED + 32, 0);
    const uint32_t words[] = {RSC_K_KEYINF, 0, 42, 2, RSC_KSD_TAG, 4, 4, 0, RSC_KSD_TAG, 1, 4, 4};
    std::memcpy(v2.data(), words, sizeof words);
    Bytes cut(v2.begin(), v2.end() - 16);
    const struct {
      const char* what;
      Bytes msg;
      size_t segments;
      uint32_t unmapped;
      bool refused;
    } cases[] = {
        {"older key information", v2, 2, 1, false},
        {"older key information cut short", cut, 0, 0, true},
    };
    for (const auto& c : cases) {
      d->fe_ksd.clear();
      tr->ndb_cn_link_cnv_v2_to_v3 = 0;
      ncf_ndb_t* one[] = {tr, nullptr};
      const size_t before = Sent(tr).size();
      check(qrm_query(ctx, one, c.msg.data(), static_cast<uint32_t>(c.msg.size()), nullptr, fe) == QRM_STS_NORMAL,
            std::string(c.what) + ": sent");
      const std::vector<Bytes> sent = Sent(tr);
      if (sent.size() != before + 1) {
        check(false, std::string(c.what) + ": one more packet on the link");
        continue;
      }
      trace.Since();
      int bad = 0;
      qrm_dispatch_nio_read_pkt(tr, sent.back().data(), static_cast<uint32_t>(sent.back().size()), &bad);
      check(bad == 0, std::string(c.what) + ": taken");
      const std::string lines = netcfg_testing::TraceCapture::Joined(trace.Since());
      check(d->fe_ksd.size() == c.segments, std::string(c.what) + ": " + std::to_string(d->fe_ksd.size()) +
                                                " segments\n" + lines);
      if (c.segments == 2)
        check(d->fe_ksd[0].ksd_dtyp == rsc_dt_ul && d->fe_ksd[1].ksd_dtyp == rsc_dt_ul,
              std::string(c.what) + ": types");
      check(tr->ndb_cn_link_cnv_v2_to_v3 == c.unmapped, std::string(c.what) + ": unknown types counted");
      check(lines.find("rsc__cnv_from_v2: msg typ 4 from node " + std::string(kR)) != std::string::npos,
            std::string(c.what) + ": converted by the routing code's routine\n" + lines);
      const std::string refusal = "query of " + std::to_string(c.msg.size()) + " bytes from " + kR +
                                  " not converted, refused";
      check((lines.find(refusal) != std::string::npos) == c.refused, std::string(c.what) + ": refusal\n" + lines);
    }
    trace.Stop();
    rsc_delete_facility(fe);
    return failed;
  }
  static inline qrm_qcr_t* oneway_ = nullptr;
  static inline qrm_qcr_t* answered_ = nullptr;
  static inline qrm_qcr_t* converted_oneway_ = nullptr;
  static inline qrm_qcr_t* converted_answered_ = nullptr;
  static inline qrm_qcr_t* held_ = nullptr;
  ncf_fdb_t* fac_ = nullptr;
  std::vector<ncf_ndb_t*> nodes_;
};

// A quorum query to two nodes of another byte order and one of this
// node's: the two get the header and every node info converted, field by
// field, and the packet header in their form too; the third gets the
// message as it is.
TEST_F(QueryForms, AMessageOfARegisteredTypeReachesANodeOfAnotherArchitectureInItsForm) {
  ncf_ndb_t* s1 = Node("10.1.2.4", kSparc, NCF_PROTOCOL_VERSION);
  ncf_ndb_t* s2 = Node("10.1.2.5", kSparc, NCF_PROTOCOL_VERSION);
  ncf_ndb_t* same = Node("10.1.2.6", ncf_arch_i386, NCF_PROTOCOL_VERSION);
  const Bytes msg = QuorumQuery();
  const int type = 1805;
  ncf_ndb_t* list[] = {s1, same, s2, nullptr};
  const uint32_t before = env_node_counters.qrm_queries_sent;
  ASSERT_EQ(qrm_query(oneway_, list, msg.data(), static_cast<uint32_t>(msg.size()), nullptr, nullptr, &type),
            QRM_STS_NORMAL);
  // The manager counts its own queries; the count of queries to a node is
  // kept by the network configuration where it sends its own messages.
  EXPECT_EQ(env_node_counters.qrm_queries_sent, before + 3);
  for (ncf_ndb_t* n : {s1, same, s2}) EXPECT_EQ(n->ndb_cn_ncf_queries_sent, 0u) << n->ndb_name;
  const std::vector<Bytes> at_same = Sent(same);
  ASSERT_EQ(at_same.size(), 1u);
  EXPECT_EQ(Bytes(at_same[0].begin() + QRM_HDR_LEN + 4, at_same[0].end()), msg);
  for (ncf_ndb_t* n : {s1, s2}) {
    const std::vector<Bytes> sent = Sent(n);
    ASSERT_EQ(sent.size(), 1u) << n->ndb_name;
    const Bytes& p = sent[0];
    ASSERT_EQ(p.size(), QRM_HDR_LEN + 4 + msg.size()) << n->ndb_name;
    // The header: dispatch code and qualifier words in the node's order.
    EXPECT_EQ(p[0], QRM_PKT_TYPE);
    EXPECT_EQ(p[1], QRM_HDR_LEN);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], kOneWay);
    const Bytes body(p.begin() + QRM_HDR_LEN + 4, p.end());
    // Every word of the header, and the numbers of each node info; the node
    // ids are byte strings but for their two 16-bit words.
    for (size_t at = 0; at < QUO_QRY_HDR_LEN; at += 4)
      EXPECT_EQ(Word(body, at), Swapped(Word(msg, at))) << n->ndb_name << " header word at " << at;
    for (size_t i = 0; i < 2; ++i) {
      const size_t info = QUO_QRY_HDR_LEN + i * QUO_NODE_INFO_LEN;
      EXPECT_EQ(Word(body, info + 84), Swapped(Word(msg, info + 84))) << n->ndb_name << " info " << i;
      EXPECT_EQ(body[info + 80], msg[info + 81]) << n->ndb_name << " info " << i;
      EXPECT_EQ(body[info + 81], msg[info + 80]) << n->ndb_name << " info " << i;
      EXPECT_EQ(Bytes(body.begin() + info + 4, body.begin() + info + 80),
                Bytes(msg.begin() + info + 4, msg.begin() + info + 80))
          << n->ndb_name << " info " << i;
    }
  }
}

// Older nodes get the message through the caller's conversion routine,
// called once for each architecture among them, with the message's type;
// a current node of this architecture gets the message as it is. What
// an older node of the packed form sends back is read as its type.
TEST_F(QueryForms, OlderNodesGetTheCallersConversionOncePerArchitecture) {
  ncf_ndb_t* a1 = Node("10.1.2.4", kOlderArch, kOlderVersion);
  ncf_ndb_t* cur = Node("10.1.2.5", ncf_arch_i386, NCF_PROTOCOL_VERSION);
  ncf_ndb_t* a2 = Node("10.1.2.6", kOlderArch, kOlderVersion);
  ncf_ndb_t* b1 = Node("10.1.2.7", ncf_arch_i386, kOlderVersion);
  const Bytes msg = {1, 2, 3, 4, 5, 6, 7, 8};
  const int type = 1805;
  ncf_ndb_t* list[] = {a1, cur, a2, b1, nullptr};
  ASSERT_EQ(qrm_query(oneway_, list, msg.data(), static_cast<uint32_t>(msg.size()), nullptr, nullptr, &type, ToOlder),
            QRM_STS_NORMAL);
  EXPECT_EQ(g_conversions, 2);
  EXPECT_EQ(g_dtype_seen, type);
  Bytes older = {'O', 'L', 'D'};
  older.insert(older.end(), msg.begin(), msg.end());
  const struct {
    ncf_ndb_t* node;
    size_t prefix;
    Bytes body;
  } cases[] = {
      {a1, QRM_HDRV2_LEN + 2, older},
      {a2, QRM_HDRV2_LEN + 2, older},
      {b1, QRM_HDRV2_LEN + 2, older},
      {cur, QRM_HDR_LEN + 4, msg},
  };
  Bytes from_a1;
  for (const auto& c : cases) {
    const std::vector<Bytes> sent = Sent(c.node);
    ASSERT_EQ(sent.size(), 1u) << c.node->ndb_name;
    ASSERT_EQ(sent[0].size(), c.prefix + c.body.size()) << c.node->ndb_name;
    EXPECT_EQ(Bytes(sent[0].begin() + static_cast<long>(c.prefix), sent[0].end()), c.body) << c.node->ndb_name;
    if (c.node == a1) from_a1 = sent[0];
  }
  // The packed header goes both ways alike: the packet read back as if the
  // older node had sent it reaches the handler with its message.
  int bad = 0;
  qrm_dispatch_nio_read_pkt(a1, from_a1.data(), static_cast<uint32_t>(from_a1.size()), &bad);
  EXPECT_EQ(bad, 0);
  ASSERT_EQ(g_arrived.size(), 1u);
  EXPECT_EQ(g_arrived[0].from, a1->ndb_name);
  EXPECT_EQ(g_arrived[0].msg, older);
  // Cut short anywhere, it is refused and reaches nobody.
  g_arrived.clear();
  for (size_t cut = 0; cut < from_a1.size(); ++cut) {
    bad = 0;
    qrm_dispatch_nio_read_pkt(a1, from_a1.data(), static_cast<uint32_t>(cut), &bad);
    EXPECT_EQ(bad, 1) << cut;
  }
  EXPECT_TRUE(g_arrived.empty());
}

// A message that does not add up for its type is sent to no node of
// another architecture: the failure comes back as that node's answer, and
// its link stays empty; the node of this architecture gets it as it is.
TEST_F(QueryForms, AMessageThatCannotBeConvertedIsNotSentAndItsFailureIsAnswered) {
  ncf_ndb_t* other = Node("10.1.2.4", kSparc, NCF_PROTOCOL_VERSION);
  ncf_ndb_t* same = Node("10.1.2.5", ncf_arch_i386, NCF_PROTOCOL_VERSION);
  const Bytes whole = QuorumQuery();
  const int type = 1805;
  // Shorter than its type's record.
  const Bytes cut(whole.begin(), whole.begin() + 20);
  ncf_ndb_t* list[] = {other, same, nullptr};
  ASSERT_EQ(qrm_query(answered_, list, cut.data(), static_cast<uint32_t>(cut.size()), nullptr, nullptr, &type),
            QRM_STS_NORMAL);
  ASSERT_EQ(g_answers.size(), 1u);
  EXPECT_EQ(g_answers[0].first, other->ndb_name);
  EXPECT_EQ(g_answers[0].second, QBX_STS_INVMSGFMT);
  EXPECT_TRUE(Sent(other).empty());
  EXPECT_EQ(Sent(same).size(), 1u);
  // An unregistered type is refused too, never a stop of the process.
  Bytes out;
  const int unknown = 2899;
  EXPECT_EQ(qrm_marshal_output_msg(other, whole.data(), static_cast<uint32_t>(whole.size()), &unknown, nullptr,
                                   nullptr, &out),
            -1);
  // Without a type, or for a node of this architecture: sent as it is.
  EXPECT_EQ(qrm_marshal_output_msg(other, whole.data(), static_cast<uint32_t>(whole.size()), nullptr, nullptr,
                                   nullptr, &out),
            0);
  EXPECT_EQ(qrm_marshal_output_msg(same, whole.data(), static_cast<uint32_t>(whole.size()), &type, nullptr, nullptr,
                                   &out),
            0);
  // The answer still awaited from the other node fails with its link.
  g_answers.clear();
  qrm_hdl_nodeunconfig(same);
  ASSERT_EQ(g_answers.size(), 1u);
  EXPECT_EQ(g_answers[0].second, QRM_STS_LINKFAIL);
}

// What arrives from an older peer goes through the conversion routine
// that its user declared, and only from an older peer: a query through the
// dispatch entry's, which gives the handler its user context; an answer
// through the query context's, with the querier's parameter. One that does
// not convert reaches no handler; an answer that does not convert is
// delivered as the conversion's failure, without its message.
TEST_F(QueryForms, WhatArrivesFromAnOlderPeerGoesThroughItsUsersConversion) {
  // Each case from a node of its own, its link fresh.
  int next = 20;
  auto node = [&](bool older) {
    const std::string name = "10.1.2." + std::to_string(next++);
    return Node(name.c_str(), ncf_arch_i386, older ? kOlderVersion : NCF_PROTOCOL_VERSION);
  };
  const struct {
    const char* what;
    Bytes msg;
    bool older;
    bool arrives;
    Bytes seen;
    uintptr_t user;
  } queries[] = {
      {"older peer", {'q', '1'}, true, true, {'N', 'E', 'W', 'q', '1'}, 7},
      {"current peer", {'q', '2'}, false, true, {'q', '2'}, 0},
      {"not converted", {'X', '3'}, true, false, {}, 0},
      {"current peer, no conversion", {'X', '4'}, false, true, {'X', '4'}, 0},
  };
  for (const auto& c : queries) {
    g_arrived.clear();
    g_user_seen = 99;
    // The packet as the peer would send it: this node's query to it.
    ncf_ndb_t* from = node(c.older);
    ncf_ndb_t* one[] = {from, nullptr};
    ASSERT_EQ(qrm_query(converted_oneway_, one, c.msg.data(), static_cast<uint32_t>(c.msg.size()), nullptr, nullptr),
              QRM_STS_NORMAL);
    const std::vector<Bytes> sent = Sent(from);
    ASSERT_EQ(sent.size(), 1u) << c.what;
    int bad = 0;
    qrm_dispatch_nio_read_pkt(from, sent[0].data(), static_cast<uint32_t>(sent[0].size()), &bad);
    EXPECT_EQ(bad, 0) << c.what;
    ASSERT_EQ(g_arrived.size(), c.arrives ? 1u : 0u) << c.what;
    if (!c.arrives) continue;
    EXPECT_EQ(g_arrived[0].msg, c.seen) << c.what;
    EXPECT_EQ(g_user_seen, c.user) << c.what;
  }
  // Answers: the older peer's query sent back as its answer.
  const struct {
    const char* what;
    Bytes msg;
    qbx_status_t status;
    Bytes seen;
  } answers[] = {
      {"converted", {'a', '1'}, QRM_STS_NORMAL, {'N', 'E', 'W', 'a', '1'}},
      {"not converted", {'X', '2'}, QBX_STS_INVMSGFMT, {}},
  };
  int parm = 0;
  for (const auto& c : answers) {
    g_delivered.clear();
    ncf_ndb_t* old = node(true);
    ncf_ndb_t* one[] = {old, nullptr};
    ASSERT_EQ(qrm_query(converted_answered_, one, c.msg.data(), static_cast<uint32_t>(c.msg.size()), &parm, nullptr),
              QRM_STS_NORMAL);
    std::vector<Bytes> sent = Sent(old);
    ASSERT_EQ(sent.size(), 1u) << c.what;
    ASSERT_GE(sent[0].size(), QRM_HDRV2_LEN);
    sent[0][QRM_HDRV2_LEN - 1] = QRM_Q_EXPLICIT;  // an older peer's qualifier is one byte
    int bad = 0;
    qrm_dispatch_nio_read_pkt(old, sent[0].data(), static_cast<uint32_t>(sent[0].size()), &bad);
    EXPECT_EQ(bad, 0) << c.what;
    ASSERT_EQ(g_delivered.size(), 1u) << c.what;
    EXPECT_EQ(g_delivered[0].first, c.status) << c.what;
    EXPECT_EQ(g_delivered[0].second, c.seen) << c.what;
    EXPECT_EQ(g_par_seen, &parm) << c.what;
  }
}

}  // namespace

namespace {

// An answer is given to a query of its own dispatch code: a response id
// whose code is another declared one finds no query, and the arrival waits
// for its own answer.
TEST_F(QueryForms, AnAnswerFindsOnlyAQueryOfItsOwnDispatchCode) {
  ncf_ndb_t* from = Node("10.1.2.40", ncf_arch_i386, NCF_PROTOCOL_VERSION);
  ncf_ndb_t* one[] = {from, nullptr};
  const Bytes msg = {'h', '1'};
  // The packet as the peer would send it: this node's query to it.
  ASSERT_EQ(qrm_query(held_, one, msg.data(), static_cast<uint32_t>(msg.size()), nullptr, nullptr), QRM_STS_NORMAL);
  const std::vector<Bytes> sent = Sent(from);
  ASSERT_EQ(sent.size(), 1u);
  g_held_rsp = {};
  int bad = 0;
  qrm_dispatch_nio_read_pkt(from, sent[0].data(), static_cast<uint32_t>(sent[0].size()), &bad);
  ASSERT_EQ(bad, 0);
  ASSERT_NE(g_held_rsp.usecnt, 0u);
  ASSERT_EQ(g_held_rsp.dsp_code, kHeld);
  const Bytes answer = {'a'};
  const struct {
    uint16_t dsp_code;
    qbx_status_t want;
  } cases[] = {{kOneWay, QRM_STS_NOSUCHQRY}, {kHeld, QRM_STS_NORMAL}, {kHeld, QRM_STS_NOSUCHQRY}};
  for (const auto& c : cases) {
    const qrm_rsp_id_t rsp = {g_held_rsp.usecnt, c.dsp_code};
    EXPECT_EQ(qrm_respond(&rsp, answer.data(), 1, nullptr, nullptr, nullptr), c.want) << c.dsp_code;
  }
  // The one answer sent comes back to the querier, whose query ends.
  const std::vector<Bytes> both = Sent(from);
  ASSERT_EQ(both.size(), 2u);
  g_answers.clear();
  qrm_dispatch_nio_read_pkt(from, both[1].data(), static_cast<uint32_t>(both[1].size()), &bad);
  EXPECT_EQ(bad, 0);
  ASSERT_EQ(g_answers.size(), 1u);
  EXPECT_EQ(g_answers[0].second, QRM_STS_NORMAL);
}

// A status response of a current peer: written in the receiver's byte
// order (swapped when the `bendian` attributes of the two nodes differ),
// and so taken as it is by the receiver. This node's query to the peer,
// read back as the peer's query to it, names a code declared nowhere: the
// refusal goes out in the peer's order; the peer's refusal of this node's
// query, in this node's order, is delivered as the status it holds.
TEST_F(QueryForms, ACurrentPeersStatusResponseIsWrittenInTheReceiversOrderAndTakenAsItIs) {
  const struct {
    const char* name;
    bool big;
  } peers[] = {{"10.1.2.41", true}, {"10.1.2.42", false}};
  for (const auto& c : peers) {
    ncf_ndb_t* from = Node(c.name, ncf_arch_i386, NCF_PROTOCOL_VERSION);
    if (c.big) from->ndb_attr |= NDB_AT_BENDIAN;
    Bytes query;
    Bytes refusal = Refusal(from, &query);
    ASSERT_EQ(refusal.size(), QRM_HDR_LEN + 8u) << c.name;
    const uint32_t norde = static_cast<uint32_t>(QRM_STS_NORDE);
    EXPECT_EQ(Word(refusal, QRM_HDR_LEN + 4), c.big ? Swapped(norde) : norde) << c.name;
    EXPECT_TRUE(g_answers.empty()) << c.name;
    // The peer's refusal: the status in this node's order.
    qrm_put_status(QRM_STS_NORDE, 0, refusal.data() + QRM_HDR_LEN + 4);
    int bad = 0;
    qrm_dispatch_nio_read_pkt(from, refusal.data(), static_cast<uint32_t>(refusal.size()), &bad);
    EXPECT_EQ(bad, 0) << c.name;
    ASSERT_EQ(g_answers.size(), 1u) << c.name;
    EXPECT_EQ(g_answers[0].second, QRM_STS_NORDE) << c.name;
  }
}

// The same on a node whose own byte order is most significant byte first:
// a status response goes in the byte order of the node that reads it, and
// so does an older peer's length; a current peer's status response to this
// node comes in this node's order, an older peer's in its own.
TEST_F(QueryForms, OnABigEndianNodeStatusesAndOlderLengthsGoInTheReadersOrder) {
  const struct {
    const char* name;
    bool older;
    bool big;
  } peers[] = {{"10.1.2.43", false, false}, {"10.1.2.44", false, true}, {"10.1.2.45", true, true}};
  auto word = [](const Bytes& b, size_t at, bool big) {
    return big ? (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3]
               : Word(b, at);
  };
  auto put = [](uint32_t v, bool big, uint8_t* at) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (big ? 24 - 8 * i : 8 * i));
  };
  NCF_NDB_SELF->ndb_attr |= NDB_AT_BENDIAN;
  for (const auto& c : peers) {
    ncf_ndb_t* from =
        Node(c.name, c.older ? kOlderArch : ncf_arch_i386, c.older ? kOlderVersion : NCF_PROTOCOL_VERSION);
    if (c.big) from->ndb_attr |= NDB_AT_BENDIAN;
    // This node's query, read back as the peer's query to this node: the
    // code is declared nowhere, and the refusal goes out in the peer's order.
    Bytes query;
    Bytes refusal = Refusal(from, &query);
    if (c.older) {
      // The 16-bit length of the one-byte message, in the peer's order.
      ASSERT_EQ(query.size(), QRM_HDRV2_LEN + 3u) << c.name;
      EXPECT_EQ(query[QRM_HDRV2_LEN], 0) << c.name;
      EXPECT_EQ(query[QRM_HDRV2_LEN + 1], 1) << c.name;
    }
    int bad = 0;
    const size_t prefix = c.older ? QRM_HDRV2_LEN + 2 : QRM_HDR_LEN + 4;
    ASSERT_EQ(refusal.size(), prefix + 4) << c.name;
    const uint32_t norde = c.older ? err_v3status_to_v2cc(QRM_STS_NORDE) : static_cast<uint32_t>(QRM_STS_NORDE);
    EXPECT_EQ(word(refusal, prefix, c.big), norde) << c.name;
    EXPECT_TRUE(g_answers.empty()) << c.name;
    // The peer's refusal of this node's query: a current peer writes it in
    // this node's order, an older one in its own.
    put(norde, c.older ? c.big : true, refusal.data() + prefix);
    qrm_dispatch_nio_read_pkt(from, refusal.data(), static_cast<uint32_t>(refusal.size()), &bad);
    EXPECT_EQ(bad, 0) << c.name;
    ASSERT_EQ(g_answers.size(), 1u) << c.name;
    EXPECT_EQ(g_answers[0].second, QRM_STS_NORDE) << c.name;
  }
  NCF_NDB_SELF->ndb_attr &= ~NDB_AT_BENDIAN;
}

// On a big-endian node an older peer's packet lengths still travel in the
// peer's own byte order: a little-endian older peer's least significant byte
// first, a big-endian one's most significant byte first, both as this node
// writes them and as it reads them.
int ReadAnOlderPeersMessage(ncf_ndb_t* n, bool big) {
  nio_startup();
  n->ndb_status = (n->ndb_status & ~NDB_CONNECTING) | NDB_CONNECTED | NDB_READING;
  // The peer's message: its header, one packet of three bytes.
  uint8_t msg[] = {'d', 7, 12, 0, static_cast<uint8_t>(n->ndb_rcnt), 0, 1, 0, 0, 'a', 'b', 'c'};
  msg[big ? 8 : 7] = 3;
  knl_net_event_t e = {{nullptr, 0}, reinterpret_cast<void*>(static_cast<uintptr_t>(n->ndb_sequence)), QBX_STS_OK,
                       msg, static_cast<uint32_t>(sizeof msg)};
  const uint32_t before = n->ndb_cn_nio_pckts_rcvd;
  evt_gen(env_sbs_nio, 4, &e, sizeof e);
  evt_dispatch();
  if (n->ndb_cn_nio_recv2short) return 1;
  return n->ndb_cn_nio_pckts_rcvd == before + 1 ? 0 : 2;
}

TEST_F(QueryForms, OnABigEndianNodeAnOlderPeersPacketLengthsAreInThePeersOwnOrder) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  NCF_NDB_SELF->ndb_attr |= NDB_AT_BENDIAN;
  const struct {
    const char* name;
    bool big;
  } peers[] = {{"10.1.2.46", false}, {"10.1.2.47", true}};
  for (const auto& c : peers) {
    ncf_ndb_t* n = Node(c.name, kOlderArch, kOlderVersion);
    if (c.big) n->ndb_attr |= NDB_AT_BENDIAN;
    nio_split_pkt_dx_t abc[] = {{"abc", 3}, {nullptr, 0}};
    ASSERT_EQ(nio_send_split_pckt(abc, n), QBX_STS_OK) << c.name;
    ASSERT_NE(n->ndb_xbuf, nullptr) << c.name;
    const uint8_t* prefix = n->ndb_xbuf->nwb.bytes + NIO_HDRV2_LEN;
    EXPECT_EQ(prefix[c.big ? 1 : 0], 3) << c.name;
    EXPECT_EQ(prefix[c.big ? 0 : 1], 0) << c.name;
    EXPECT_EXIT(_exit(ReadAnOlderPeersMessage(n, c.big)), ::testing::ExitedWithCode(0), "") << c.name;
  }
  NCF_NDB_SELF->ndb_attr &= ~NDB_AT_BENDIAN;
}

// The configuration dialogue of an engine started as such: a query of an
// older peer comes to it through the dispatch of code 9, converted by the
// conversion routine declared there, and is answered as a current peer's
// is; an older query that does not convert is refused by the query
// manager, answered with the failure, and reaches no handler. (The engine
// start-up runs in a process of its own: it declares code 9 and the others
// once for good.)
TEST_F(QueryForms, AnOlderPeersDialogueQueryIsConvertedByTheDispatchOfItsCode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(_exit(OlderDialogue()), ::testing::ExitedWithCode(0), "");
}

// The engine's start-up allocates the credit message and declares the ten
// query contexts of the dialogue, each with its class, answer routine and
// retry time.
TEST_F(QueryForms, TheEngineStartUpDeclaresTheDialoguesContexts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(_exit(StartUpContexts()), ::testing::ExitedWithCode(0), "");
}

// The quorum and the routing layer are started by the engine itself, each
// in its turn, not by the network configuration's start-up.
TEST_F(QueryForms, TheConfigurationsStartUpLeavesTheQuorumAndTheRoutingToTheirOwn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(_exit(StartUpLayers()), ::testing::ExitedWithCode(0), "");
}

// The handlers of a router's removal run in their order: the removal's own
// step before the frontend's reaction to the changed routers.
TEST_F(QueryForms, ARouterRemovalIsHandledBeforeTheFrontendsReaction) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(_exit(RouterRemovedHandlers()), ::testing::ExitedWithCode(0), "");
}

// The routing messages of an older router come to a frontend engine
// through the dispatch of code 15, converted by the routing layer's own
// conversion routine; one that does not convert is refused by the query
// manager and changes nothing.
TEST_F(QueryForms, AnOlderRoutersRoutingMessageIsConvertedByTheDispatchOfItsCode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(_exit(OlderRouting()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
