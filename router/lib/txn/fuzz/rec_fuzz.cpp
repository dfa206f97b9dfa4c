// Recovery queries and answers as partner engines send them: a run of
// inputs, each with a 2-byte length and a byte saying what it is (a query
// to the journal-holding side, an answer or a failed query to a recovering
// backend, or a server's vote or acknowledgement), read with every length
// checked and, when they read, handled. Nothing may read past an input or
// end the process; a query or answer that reads must build back to the
// same bytes, and every answer the journal side sends must read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "router/lib/netcfg/ncf.h"
#include "router/lib/txn/crm.h"
#include "router/lib/txn/crm_rcvy.h"

namespace {

struct Node {};
Node g_nodes[3];
ncf_ndb_t* N(int i) { return reinterpret_cast<ncf_ndb_t*>(&g_nodes[i]); }
// The facility is a real entry: its counters count in it.
ncf_fdb_t g_facility;
ncf_fdb_t* const kFac = &g_facility;
constexpr uint32_t kKr = 0x01000001;

class Port : public crm_fe_port_t {
 public:
  ncf_ndb_t* self() override { return N(0); }
  void send(ncf_fdb_t*, const std::vector<uint8_t>& msg, const std::vector<ncf_ndb_t*>&) override {
    crm_msg_view_t v;
    if (!crm_read_msg(msg.data(), msg.size(), &v, nullptr)) abort();
  }
  qbx_status_t gettxdst(ncf_fdb_t*, const uint8_t*, uint32_t, const char*, ncf_ndb_t**, uint32_t*, ncf_ndb_t**,
                        uint32_t*) override {
    return QBX_STS_NODSTFND;
  }
  std::vector<ncf_ndb_t*> backends(ncf_fdb_t*) override { return {N(0)}; }
  ncf_fdb_t* facility(uint32_t) override { return kFac; }
  bool current_router(ncf_fdb_t*, ncf_ndb_t** tr) override {
    *tr = N(1);
    return true;
  }
  void to_app(ncf_fdb_t*, uint32_t, uint32_t, const std::vector<uint8_t>& m) override {
    uint32_t len;
    memcpy(&len, m.data() + 16, 4);
    if (m.size() != 60u + len) abort();
  }
  uint32_t set_timer(uint32_t, const crm_qbx_tid_t&) override { return 1; }
  void cancel_timer(uint32_t) override {}
  tim_timblk_t now() override { return tim_timblk_t{0, 0}; }
  int32_t secs_since(const tim_timblk_t&) override { return 0; }
  void report_tx_error(qbx_status_t, const crm_tx_dx_t&) override {}
  std::vector<ncf_ndb_t*> routers(ncf_fdb_t*) override { return {N(1)}; }
  void voting(int) override {}
};

class RecPort : public crm_rec_port_t {
 public:
  void query(ncf_fdb_t*, const knl_net_full_id_t&, const std::vector<uint8_t>& msg) override {
    crm_rec_qry_msg_t q;
    if (!crm_read_rec_qry(msg.data(), msg.size(), &q, nullptr)) abort();  // what it sends reads
  }
  bool in_key_range(ncf_fdb_t*, uint32_t, const uint8_t* data, uint32_t len) override { return !len || data[0] & 1; }
  void rcvry_cmpl(ncf_fdb_t*, uint32_t) override {}
  void rcvry_incmpl(ncf_fdb_t*, uint32_t, const knl_net_full_id_t&, uint32_t) override {}
  void rcvry_fail(ncf_fdb_t*, uint32_t) override {}
  void report_rec_error(uint32_t, const knl_net_full_id_t&, qbx_status_t) override {}
};

class NullJournal : public crm_be_jnl_port_t {
 public:
  bool is_open() override { return true; }
  qbx_status_t write(jnl_je_id_t* entry, const crm_tx_dx_t&, ncf_fdb_t*, uint32_t, const std::vector<uint8_t>&) override {
    if (jnl_je_id_is_zero(entry)) entry->entry_nr = ++entries;
    return QBX_STS_OK;
  }
  void remove(jnl_je_id_t* entry) override { jnl_set_je_id_to_zero(entry); }
  void start_flush(const crm_qbx_tid_t&, uint32_t, uint32_t) override {}
  // The message records of the journal's transactions, by number.
  bool read_record(const jnl_je_id_t& entry, uint16_t nr, std::vector<uint8_t>* rec, qbx_status_t*) override {
    for (const crm_jnl_tx& tx : txs) {
      if (!jnl_same_je_id(&tx.entry, &entry) || nr == 0 || nr > tx.msgs.size()) continue;
      const crm_jnl_msg& m = tx.msgs[nr - 1];
      std::vector<uint8_t> data(sizeof m.enq);
      memcpy(data.data(), &m.enq, sizeof m.enq);
      data.insert(data.end(), m.data.begin(), m.data.end());
      data.insert(data.end(), m.fmt.begin(), m.fmt.end());
      data.push_back(0);
      *rec = crm_jnl_record(crm_jnl_enq, tx.txdx, "FAC", data.data(), data.size());
      return true;
    }
    return false;
  }
  uint32_t entries = 100;
  std::vector<crm_jnl_tx> txs;
};

knl_net_full_id_t OldBe() {
  knl_net_full_id_t id{};
  id.size = 78;
  id.cpl_flg = 1;
  memset(id.ids + 2, 9, 20);
  return id;
}

// A journal with a voted, a committed and an aborted transaction.
std::vector<crm_jnl_tx> Journal() {
  std::vector<crm_jnl_tx> out;
  for (uint8_t i = 1; i <= 3; ++i) {
    crm_jnl_tx tx;
    tx.entry.entry_nr = i;
    tx.entry.record_1_location = i;
    tx.txdx.tx_id.bytes[27] = i;
    for (uint32_t n = 1; n <= i; ++n) {
      crm_jnl_msg m;
      m.enq = crm_enq_msg_data_t{kKr, 1, n, 3};
      m.data = {'k', static_cast<uint8_t>('0' + n), 'x'};
      m.fmt = "%C";
      tx.msgs.push_back(m);
    }
    tx.voted = i != 3;
    tx.vote.kr_id = kKr;
    tx.vote.first_kr_enq = 1;
    tx.vote.nr_kr_enqs = i;
    tx.vote.nr_tx_enqs = i;
    tx.vote.kr_state = i == 2 ? crm_krs_pri_lone : crm_krs_active;
    tx.state = i == 1 ? crm_tkj_voted : i == 2 ? crm_tkj_commit : crm_tkj_abort;
    out.push_back(tx);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Port port;
  RecPort rec;
  NullJournal jnl;
  crm_backend be(&port);
  be.set_rec_port(&rec);
  be.add_server(kFac, kKr, 7, 1, 1, 0);
  std::vector<std::vector<uint8_t>> answers;
  crm_rec_answerer answerer([&](const qrm_rsp_id_t&, const std::vector<uint8_t>& a) { answers.push_back(a); },
                            nullptr);
  const knl_net_full_id_t old = OldBe();
  jnl.txs = Journal();
  // The journal's blocks join their transactions on this backend.
  be.set_answerer(&answerer);
  answerer.be = &be;
  answerer.open_jnl(old, kFac, &jnl, Journal());
  be.set_kr_state(kKr, kFac, crm_krs_lcl_rec, &old);
  size_t at = 0;
  uint32_t id = 0;
  while (at + 3 <= size) {
    const size_t len = std::min<size_t>(data[at] | (data[at + 1] << 8), size - at - 3);
    const uint8_t what = data[at + 2];
    // An exact-size copy, so that any over-read is caught.
    std::vector<uint8_t> msg(data + at + 3, data + at + 3 + len);
    at += 3 + len;
    const uint8_t* p = msg.empty() ? nullptr : msg.data();
    switch (what & 3) {
      case 0: {
        crm_rec_qry_msg_t q;
        std::vector<uint32_t> bad;
        if (!crm_read_rec_qry(p, msg.size(), &q, &bad)) break;
        if (crm_build_rec_qry(q, bad) != msg) abort();
        if (what & 4) q.rsp_be = old;  // towards the journal open here
        answerer.query(qrm_rsp_id_t{++id, 15}, kFac, q, bad);
        if (what & 8) answerer.tick();
        break;
      }
      case 1: {
        crm_rec_rsp_view_t v;
        if (!crm_read_rec_rsp(p, msg.size(), &v)) break;
        if (crm_build_rec_rsp(v.rsp, v.data, v.rsp.enqlen, v.fmt) != msg && v.rsp.qry.nr_bad_rvy_krids == 0) abort();
        be.rec_answer(kFac, (what & 4) ? QBX_STS_JOUNOTAVA : QBX_STS_OK, v);
        break;
      }
      case 2: {
        crm_rec_rsp_view_t v;
        if (!crm_read_rec_qry(p, msg.size(), &v.rsp.qry, nullptr)) break;
        be.rec_answer(kFac, QBX_STS_JOUNOTAVA, v);  // a failed query comes back as itself
        break;
      }
      default: {
        crm_sr_request rq;
        rq.ipchdl = 7;
        rq.channel = 1;
        rq.tid.bytes[27] = static_cast<uint8_t>(what >> 4);
        if (what & 4) be.accept_from_server(rq);
        else be.ack_from_server(rq);
        break;
      }
    }
    // The journal side's answers go to the backend, as they would come back.
    for (size_t i = 0; i < answers.size() && i < 64; ++i) {
      crm_rec_rsp_view_t v;
      if (!crm_read_rec_rsp(answers[i].data(), answers[i].size(), &v)) abort();
      be.rec_answer(kFac, QBX_STS_OK, v);
    }
    answers.clear();
  }
  return 0;
}
