// The transaction manager's shared pieces: its statuses, transaction id
// blocks, the replay queue and the backend state rule.
#include <cstring>
#include <map>

#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/txn/crm.h"

void crm_register_messages(void) {
  static const err_msg_struct_t kList[] = {
#define CRM_STS_ENTRY(num, code, sev, text, args) {#code, text, args},
      CRM_MSGS(CRM_STS_ENTRY)
#undef CRM_STS_ENTRY
  };
  static bool done = false;
  if (done) return;
  done = true;
  err_register_messages(env_sbs_crm, -7, 0, kList);
}

void crm_tb_init(crm_tid_base_t* tb, const uint8_t uniq[20], uint16_t vnet4, const tim_timblk_t& now) {
  const uint32_t v = (now.l1 & ~0x3FFFu) + (now.l2 & 0x3FFFu);
  uint8_t* b = tb->base.bytes;
  memcpy(b, uniq, 20);
  const uint16_t inc = static_cast<uint16_t>(v);
  memcpy(b + 20, &inc, 2);
  memcpy(b + 22, &vnet4, 2);
  const uint32_t seq = v & ~CRM_TID_BLOCK_MASK;
  memcpy(b + 24, &seq, 4);
}

crm_qbx_tid_t crm_tb_next_block(crm_tid_base_t* tb) {
  const crm_qbx_tid_t out = tb->base;
  uint8_t* b = tb->base.bytes;
  const uint32_t seq = tb->base.seq_nr() + CRM_TID_BLOCK_MASK + 1;
  memcpy(b + 24, &seq, 4);
  if (seq == 0) {
    const uint16_t inc = static_cast<uint16_t>(tb->base.incarnation() + 1);
    memcpy(b + 20, &inc, 2);
  }
  return out;
}

size_t crm_tid_hash::operator()(const crm_qbx_tid_t& t) const {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t c : t.bytes) h = (h ^ c) * 1099511628211ull;
  return static_cast<size_t>(h);
}

void crm_delete_replay_q_messages(crm_replay_q* q) {
  for (crm_replay_q_entry& e : *q) std::vector<uint8_t>().swap(e.msg);
}

void crmbe_set_betb_state(crm_be_tx_block* betb, uint32_t new_state) {
  switch (betb->state) {
    case crm_bts_vote:
      if (new_state != crm_bts_deq) betb->state = new_state;
      break;
    case crm_bts_commit:
      if (new_state == crm_bts_abort) KNL_DIE("new_state != crm_bts_abort");
      break;
    case crm_bts_abort:
      if (new_state != crm_bts_abort) KNL_DIE("new_state == crm_bts_abort");
      break;
    default:
      betb->state = new_state;
      break;
  }
}

const char* crm_bts_name(uint32_t state) {
  static const char* const kNames[] = {"DEQ   ", "VOTE  ", "COMMIT", "ABORT "};
  return state < 4 ? kNames[state] : "??????";
}

const char* crm_rts_name(uint32_t state) {
  static const char* const kNames[] = {"ENQUEING", "VOTING  ", "COMMIT  ", "ABORT   "};
  return state < 4 ? kNames[state] : "????????";
}

const char* crm_srs_name(uint32_t state) {
  static const char* const kNames[] = {"WAIT", "DEQ", "VREQ", "VOTED", "COMMIT", "ABORT", "DONE"};
  return state < 7 ? kNames[state] : "?";
}

const char* crm_tkj_name(int32_t state) {
  static const char* const kNames[] = {"ENQ       ", "VOTED     ", "COMMIT    ", "ABORT     ",
                                       "DONE      ", "PRI_DONE  ", "SEC_DONE  ", "PRI_FORGET"};
  return state >= 0 && state < 8 ? kNames[state] : "??????????";
}

const char* crm_krs_name(uint32_t state) {
  static const char* const kNames[] = {"LCL_REC    ", "SHD_REC    ", "ACTIVE     ", "SEC_ACT    ",
                                       "PRI_ACT    ", "PRI_LONE   ", "CATCHUP_SEC"};
  return state < 7 ? kNames[state] : "???????????";
}

void crm_jnl_put_hdr(uint8_t out[CRM_JNL_HDR_LEN], uint32_t cls, const crm_tx_dx_t& txdx, const char* fac_name) {
  crm_jnl_record_hdr_t h;
  memset(&h, 0, sizeof h);
  h.cls = cls;
  h.tx_id = txdx.tx_id;
  h.tx_start_time = txdx.tx_start_time;
  memcpy(h.fe_user, txdx.fe_user, sizeof h.fe_user);
  // A name of 31 characters fills its field but for its NUL.
  if (fac_name) memcpy(h.fac_name, fac_name, strnlen(fac_name, sizeof h.fac_name - 1));
  memcpy(out, &h, sizeof h);
}

crm_jnl_record_hdr_t crm_jnl_get_hdr(const uint8_t* rec, size_t len) {
  crm_jnl_record_hdr_t h;
  memset(&h, 0, sizeof h);
  if (rec) memcpy(&h, rec, std::min(len, sizeof h));
  return h;
}

std::vector<uint8_t> crm_jnl_record(uint32_t cls, const crm_tx_dx_t& txdx, const char* fac_name, const void* data,
                                    size_t len) {
  std::vector<uint8_t> rec(CRM_JNL_HDR_LEN + len);
  crm_jnl_put_hdr(rec.data(), cls, txdx, fac_name);
  if (len) memcpy(rec.data() + CRM_JNL_HDR_LEN, data, len);
  return rec;
}

qbx_status_t crm_jnl_write_channel(jnl_channel_t channel, jnl_je_id_t* entry, uint32_t cls, const crm_tx_dx_t& txdx,
                                   const char* fac_name, const crm_bytes_t* pieces, size_t n) {
  // Only messages, votes and distributed-transaction records carry data;
  // the other classes are the header alone.
  if (cls != crm_jnl_enq && cls != crm_jnl_vote && cls != crm_jnl_dtx)
    for (size_t i = 0; i < n; ++i) knl_assert(pieces[i].len == 0, "crm_jnl_write? invalid class", __FILE__, __LINE__);
  uint8_t hdr[CRM_JNL_HDR_LEN];
  crm_jnl_put_hdr(hdr, cls, txdx, fac_name);
  // The list ends at its first empty descriptor: empty pieces are left out.
  jnl_buffer_descriptor_t bl[CRM_JNL_MAX_PIECES + 2];
  if (n > CRM_JNL_MAX_PIECES) return QBX_STS_INVBUFLEN;
  size_t at = 0;
  bl[at++] = {static_cast<int32_t>(sizeof hdr), hdr};
  for (size_t i = 0; i < n; ++i) {
    // No record is this long (its length is 16 bits): the journal refuses it.
    if (pieces[i].len > INT32_MAX) return QBX_STS_INVBUFLEN;
    if (pieces[i].len) bl[at++] = {static_cast<int32_t>(pieces[i].len), const_cast<void*>(pieces[i].data)};
  }
  bl[at] = {0, nullptr};
  return jnl_write_record(channel, entry, cls, bl);
}

bool crm_jnl_read_hdr(const uint8_t* rec, size_t len, uint32_t* cls, crm_tx_dx_t* txdx, std::string* fac_name) {
  if (len < CRM_JNL_HDR_LEN) return false;
  const crm_jnl_record_hdr_t h = crm_jnl_get_hdr(rec, len);
  if (!memchr(h.fac_name, 0, sizeof h.fac_name)) return false;
  *cls = h.cls;
  txdx->tx_id = h.tx_id;
  txdx->tx_start_time = h.tx_start_time;
  memcpy(txdx->fe_user, h.fe_user, sizeof txdx->fe_user);
  fac_name->assign(h.fac_name);
  return true;
}

bool crm_jnl_parse_enq(const uint8_t* data, size_t len, crm_jnl_msg* m) {
  if (len < sizeof m->enq) return false;
  memcpy(&m->enq, data, sizeof m->enq);
  // The message's own length must lie within the record, and its format
  // must end there with its NUL.
  if (m->enq.buflen > len - sizeof m->enq) return false;
  const uint8_t* fmt = data + sizeof m->enq + m->enq.buflen;
  const size_t fmt_room = len - sizeof m->enq - m->enq.buflen;
  if (fmt_room == 0 || fmt[fmt_room - 1] != 0 || memchr(fmt, 0, fmt_room) != fmt + fmt_room - 1) return false;
  m->data.assign(data + sizeof m->enq, fmt);
  m->fmt.assign(reinterpret_cast<const char*>(fmt));
  return true;
}

std::vector<crm_jnl_tx> crm_jnl_gather(const std::function<bool(jnl_je_id_t*, std::vector<uint8_t>*)>& next,
                                       uint32_t* bad) {
  std::vector<crm_jnl_tx> out;
  std::map<uint64_t, size_t> where;  // entry id -> its place in `out`
  const auto begin = [&](uint64_t key, const jnl_je_id_t& id, const crm_tx_dx_t& dx, const std::string& fac) {
    where[key] = out.size();
    crm_jnl_tx& tx = out.emplace_back();
    tx.entry = id;
    tx.txdx = dx;
    tx.fac_name = fac;
    return &tx;
  };
  *bad = 0;
  jnl_je_id_t id{};
  std::vector<uint8_t> rec;
  while (next(&id, &rec)) {
    uint32_t cls = 0;
    crm_tx_dx_t dx{};
    std::string fac;
    if (!crm_jnl_read_hdr(rec.data(), rec.size(), &cls, &dx, &fac)) {
      ++*bad;
      continue;
    }
    const uint8_t* data = rec.data() + CRM_JNL_HDR_LEN;
    const size_t len = rec.size() - CRM_JNL_HDR_LEN;
    const uint64_t key = (uint64_t{id.entry_nr} << 32) | id.record_1_location;
    auto found = where.find(key);
    crm_jnl_tx* tx = found == where.end() ? nullptr : &out[found->second];
    // An entry begins with its first message, or, once its messages were
    // deleted at the end of the transaction, with its vote, or with the
    // abort of a transaction that never voted.
    if (!tx && cls != crm_jnl_enq && cls != crm_jnl_vote && cls != crm_jnl_abort) {
      ++*bad;
      continue;
    }
    if (tx && !(tx->txdx.tx_id == dx.tx_id)) {
      ++*bad;
      continue;
    }
    switch (cls) {
      case crm_jnl_enq: {
        crm_jnl_msg m;
        if (!crm_jnl_parse_enq(data, len, &m)) {
          ++*bad;
          continue;
        }
        if (!tx) tx = begin(key, id, dx, fac);
        tx->msgs.push_back(std::move(m));
        break;
      }
      case crm_jnl_vote:
        if (len != sizeof tx->vote) {
          ++*bad;
          continue;
        }
        if (!tx) {
          // The messages went when it was done; the vote stays until the
          // router forgets the transaction.
          tx = begin(key, id, dx, fac);
          tx->state = crm_tkj_done;
        }
        memcpy(&tx->vote, data, sizeof tx->vote);
        tx->voted = true;
        if (tx->state == crm_tkj_enq) tx->state = crm_tkj_voted;
        break;
      case crm_jnl_commit:
        // An outcome without a vote before it cannot be.
        if (len != 0 || !tx->voted || tx->state == crm_tkj_abort) {
          ++*bad;
          continue;
        }
        if (tx->state != crm_tkj_done) tx->state = crm_tkj_commit;
        break;
      case crm_jnl_abort:
        if (len != 0 || (tx && tx->state == crm_tkj_commit)) {
          ++*bad;
          continue;
        }
        if (!tx) tx = begin(key, id, dx, fac);
        tx->state = crm_tkj_abort;
        break;
      // (A done transaction is done whatever came after its vote.)
      case crm_jnl_pri_done:
        if (tx->state != crm_tkj_done) tx->pri_done = true;
        break;
      case crm_jnl_sec_done:
        if (tx->state != crm_tkj_done) tx->sec_done = true;
        break;
      case crm_jnl_pri_forget:
        if (tx->state != crm_tkj_done) tx->forget = true;
        break;
      default:
        // Classes this backend does not write (done markers, distributed
        // transaction data) carry nothing gathered here.
        break;
    }
  }
  for (crm_jnl_tx& tx : out)
    if (tx.state == crm_tkj_voted && crm_vote_implies_commit(tx.vote) && tx.msgs.size() == tx.vote.nr_tx_enqs)
      tx.state = crm_tkj_commit;
  return out;
}

bool crm_vote_implies_commit(const crm_vote_msg_data_t& v) {
  return v.nr_tx_enqs != 0 && v.nr_kr_enqs == v.nr_tx_enqs && v.kr_state == crm_krs_active &&
         (crm_kr_kind(v.kr_id) == crm_kind_partition || crm_kr_kind(v.kr_id) == crm_kind_be_partition);
}
