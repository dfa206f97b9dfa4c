// Flow-control credit inside the engine: link blocks per facility, partner
// and direction, requests from partners and applications, grants, and the
// one-second check. What it does outside itself goes through its ports.
#include <cstddef>
#include <cstring>
#include <vector>

#include "router/lib/api/fct.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/rdm.h"
#include "router/lib/netcfg/ncf.h"

namespace {

constexpr int kSbs = env_sbs_fct;
constexpr int kDtLink = 1703, kDtLinkReq = 1704, kDtAppReq = 1706;

// Every record of the engine starts with its facility and direction: the
// key it is found by.
static_assert(offsetof(fct_link_credit_t, msg_dir) == sizeof(void*) &&
                  offsetof(fct_link_credit_req_t, msg_dir) == sizeof(void*) &&
                  offsetof(fct_app_credit_req_t, msg_dir) == sizeof(void*),
              "a record's facility and direction are one key");
struct Key {
  unsigned char bytes[sizeof(void*) + sizeof(uint32_t)];
  Key(ncf_fdb_t* f, uint32_t msg_dir) {
    memcpy(bytes, &f, sizeof f);
    memcpy(bytes + sizeof f, &msg_dir, sizeof msg_dir);
  }
};

// The next record of a type with the facility and direction under or
// linked to `holder`.
template <typename T>
T* FindKeyed(void* holder, int dtype, uint32_t* ctx, ncf_fdb_t* f, uint32_t msg_dir) {
  const Key key(f, msg_dir);
  return static_cast<T*>(rdm_find_match(holder, dtype, ctx, 0, sizeof key.bytes, key.bytes));
}

// Every record of a type under or linked to `holder`, in the order they
// were made.
template <typename T>
std::vector<T*> All(void* holder, int dtype) {
  std::vector<T*> out;
  uint32_t ctx = 0;
  while (void* r = rdm_find(holder, dtype, &ctx)) out.push_back(static_cast<T*>(r));
  return out;
}

template <typename T>
T* NewRecord(void* owner, int dtype, const T& value) {
  static const bool types_defined = [] {
    fct_init_ddc_data();
    knl_assert(ddc_dtype_to_size(kDtLink) >= sizeof(fct_link_credit_t) &&
                   ddc_dtype_to_size(kDtLinkReq) >= sizeof(fct_link_credit_req_t) &&
                   ddc_dtype_to_size(kDtAppReq) >= sizeof(fct_app_credit_req_t),
               "flow-control records registered short", __FILE__, __LINE__);
    return true;
  }();
  (void)types_defined;
  auto* r = static_cast<T*>(rdm_create_record(kSbs, owner, dtype));
  *r = value;
  return r;
}

// The facility counters of a direction group.
struct Group {
  uint32_t ncf_fdb_t::*credit_used;
  uint32_t ncf_fdb_t::*credit_rcvd;
  int32_t ncf_fdb_t::*credit_avl;
  uint32_t ncf_fdb_t::*wait_secs;
  uint32_t ncf_fdb_t::*reqs_sent;
  uint32_t ncf_fdb_t::*grants_sent;
  uint32_t ncf_fdb_t::*reqs_rcvd;
  uint32_t ncf_fdb_t::*grants_rcvd;
};

#define FCT_GROUP(g)                                                                                        \
  Group {                                                                                                   \
    &ncf_fdb_t::fdb_cn_fct_##g##_credit_used, &ncf_fdb_t::fdb_cn_fct_##g##_credit_rcvd,                     \
        &ncf_fdb_t::fdb_cn_fct_##g##_credit_avl, &ncf_fdb_t::fdb_cn_fct_##g##_wait_secs,                    \
        &ncf_fdb_t::fdb_cn_fct_##g##_reqs_sent, &ncf_fdb_t::fdb_cn_fct_##g##_grants_sent,                   \
        &ncf_fdb_t::fdb_cn_fct_##g##_reqs_rcvd, &ncf_fdb_t::fdb_cn_fct_##g##_grants_rcvd                    \
  }

const Group& GroupOf(uint32_t msg_dir) {
  static const Group fe_to_tr = FCT_GROUP(fe_to_tr), tr_to_fe = FCT_GROUP(tr_to_fe), tr_to_be = FCT_GROUP(tr_to_be),
                     be_to_tr = FCT_GROUP(be_to_tr), brd_to_tr = FCT_GROUP(brd_to_tr),
                     brd_to_be = FCT_GROUP(brd_to_be);
  switch (msg_dir) {
    case fct_fctl_fe_to_tr: return fe_to_tr;
    case fct_fctl_tr_to_fe: return tr_to_fe;
    case fct_fctl_tr_to_be: return tr_to_be;
    case fct_fctl_be_to_tr: return be_to_tr;
    case fct_fctl_brd_fe_to_tr: return brd_to_tr;
    case fct_fctl_brd_tr_to_be: return brd_to_be;
    case fct_fctl_brd_be_to_tr: return be_to_tr;
    case fct_fctl_brd_tr_to_fe: return tr_to_fe;
    default: {
      char text[64];
      snprintf(text, sizeof text, "FCT:1:case selector:  %u", msg_dir);
      knl_die(text, __FILE__, __LINE__);
    }
  }
}
#undef FCT_GROUP

int32_t Clamp(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

const char* NodeName(ncf_ndb_t* n) { return n && n != NCF_NDB_SELF ? n->ndb_name.c_str() : "(self)"; }

}  // namespace

void fct_engine_t::CountEvent(int event, uint32_t msg_dir, ncf_fdb_t* f, ncf_ndb_t* n, int32_t num) {
  const auto add = [](uint32_t& c, int32_t v) { c += static_cast<uint32_t>(v); };
  if (event == 7) {
    add(f->fdb_cn_fct_nr_fac_link_blocks, num);
    return;
  }
  if (event == 8) {
    add(f->fdb_cn_fct_nr_crd_req_q_entries, num);
    return;
  }
  const Group& g = GroupOf(msg_dir);
  switch (event) {
    case 0:
      add(f->*g.credit_used, num);
      if (n) add(n->ndb_cn_fct_credit_used, num);
      break;
    case 1:
      f->*g.credit_avl = num;
      break;
    case 2:
      add(f->*g.wait_secs, num);
      if (n) add(n->ndb_cn_fct_credit_wait_secs, num);
      break;
    case 3:
      add(f->*g.reqs_sent, 1);
      if (n) add(n->ndb_cn_fct_credit_reqs_sent, 1);
      break;
    case 4:
      add(f->*g.grants_sent, 1);
      if (n) add(n->ndb_cn_fct_credit_grants_sent, 1);
      break;
    case 5:
      add(f->*g.reqs_rcvd, 1);
      if (n) add(n->ndb_cn_fct_credit_reqs_rcvd, 1);
      break;
    case 6:
      add(f->*g.credit_rcvd, num);
      add(f->*g.grants_rcvd, 1);
      if (n) {
        add(n->ndb_cn_fct_credit_rcvd, num);
        add(n->ndb_cn_fct_credit_grants_rcvd, 1);
      }
      break;
    default: {
      char text[64];
      snprintf(text, sizeof text, "FCT:1:case selector:  %d", event);
      knl_die(text, __FILE__, __LINE__);
    }
  }
}

fct_link_credit_t* fct_engine_t::FindLink(ncf_fdb_t* f, ncf_ndb_t* n, uint32_t msg_dir) {
  uint32_t ctx = 0;
  return FindKeyed<fct_link_credit_t>(n, kDtLink, &ctx, f, msg_dir);
}

fct_link_credit_t* fct_engine_t::Link(ncf_fdb_t* f, ncf_ndb_t* n, uint32_t msg_dir) {
  if (fct_link_credit_t* l = FindLink(f, n, msg_dir)) return l;
  fct_link_credit_t* l = NewRecord(n, kDtLink, fct_link_credit_t{f, msg_dir, n, 0, FCT_INITIAL_CREDIT});
  rdm_link(l, f);
  CountEvent(7, msg_dir, f, n, 1);
  return l;
}

size_t fct_engine_t::QueuedLinkRequests() {
  size_t n = 0;
  for (ncf_fdb_t* f : ports_.facilities()) n += All<fct_link_credit_req_t>(f, kDtLinkReq).size();
  return n;
}

size_t fct_engine_t::QueuedAppRequests() {
  size_t n = 0;
  for (ncf_fdb_t* f : ports_.facilities()) n += All<fct_app_credit_req_t>(f, kDtAppReq).size();
  return n;
}

int32_t fct_engine_t::GetDirCreditAvailable(ncf_fdb_t* f, uint32_t msg_dir) {
  int64_t sum = 0;
  for (ncf_ndb_t* n : ports_.partners(f, msg_dir)) sum += Link(f, n, msg_dir)->avail_credit;
  const int32_t avl = Clamp(sum);
  CountEvent(1, msg_dir, f, nullptr, avl);
  return avl;
}

void fct_engine_t::DecrLinkCredits(ncf_fdb_t* f, ncf_ndb_t* const* prt_lst, uint32_t msg_dir, uint32_t msg_len) {
  if (!f || !prt_lst) return;
  GroupOf(msg_dir);  // an unknown direction stops here
  std::vector<ncf_ndb_t*> nodes;
  for (ncf_ndb_t* const* p = prt_lst; *p && nodes.size() < FCT_MAX_PARTNERS; ++p) nodes.push_back(*p);
  const int32_t len = Clamp(msg_len);
  for (ncf_ndb_t* n : nodes) {
    fct_link_credit_t* l = Link(f, n, msg_dir);
    CountEvent(0, msg_dir, f, n, len);
    AdjustAvailableCredit(l, -len);
  }
}

void fct_engine_t::AdjustAvailableCredit(fct_link_credit_t* l, int32_t change) {
  l->avail_credit = Clamp(static_cast<int64_t>(l->avail_credit) + change);
  if (l->avail_credit < FCT_LOW_CREDIT && l->grant_wait_secs == 0) RequestCredit(l);
  if (change >= 0) CheckLinksAndGrant(l->fdbptr, l->msg_dir);
}

void fct_engine_t::RequestCredit(fct_link_credit_t* l) {
  ncf_ndb_t* n = l->dst_ndbptr;
  if (l->msg_dir == fct_fctl_brd_tr_to_fe && n && n != NCF_NDB_SELF && n->ndb_vers < FCT_OLDER_PROTOCOL) {
    // An older frontend takes broadcasts without granting: its credit is
    // added at once, as often as it takes to bring the link back above the
    // mark, and what that lets go onward goes. Nothing else ever adds to
    // such a link, so one broadcast of more than 30,000 bytes would
    // otherwise leave it below 0 for good, and the backends' broadcast
    // requests held on it would wait for ever.
    AdjustAvailableCredit(l, FCT_INITIAL_CREDIT);
    return;
  }
  l->grant_wait_secs = 1;
  CountEvent(3, l->msg_dir, l->fdbptr, n, 1);
  const qbx_status_t sts = ports_.request(l->fdbptr, n, l->msg_dir);
  if (QBX_STATUS_FAILED(sts)) knl_die(err_qbx_message_text(sts), __FILE__, __LINE__);
}

void fct_engine_t::Release(fct_link_credit_t* l) {
  if (l->grant_wait_secs == 0) return;
  l->grant_wait_secs = 0;
  AdjustAvailableCredit(l, FCT_INITIAL_CREDIT);
}

void fct_engine_t::CheckLinksAndGrant(ncf_fdb_t* f, uint32_t msg_dir) {
  if (GetDirCreditAvailable(f, msg_dir) < 0) return;
  switch (msg_dir) {
    case fct_fctl_tr_to_fe: GrantLinkCreditReqs(f, fct_fctl_be_to_tr); break;
    case fct_fctl_tr_to_be: GrantLinkCreditReqs(f, fct_fctl_fe_to_tr); break;
    case fct_fctl_brd_tr_to_be: GrantLinkCreditReqs(f, fct_fctl_brd_fe_to_tr); break;
    case fct_fctl_brd_tr_to_fe: GrantLinkCreditReqs(f, fct_fctl_brd_be_to_tr); break;
    default: GrantAppCreditReqs(f, msg_dir); break;
  }
}

void fct_engine_t::CheckLocalAndGrant(ncf_fdb_t* f) {
  if (!ports_.journal_kept() || ports_.journal_free() >= FCT_JNL_RESERVE) GrantLinkCreditReqs(f, fct_fctl_tr_to_be);
  if (!ports_.waitq_full(f, 0)) {
    GrantLinkCreditReqs(f, fct_fctl_brd_tr_to_be);
  } else {
    ERR_TRACE(kSbs, "?no free cache for fac %s, dir %d", f->fdb_f_name, static_cast<int>(fct_fctl_brd_tr_to_be));
  }
  if (!ports_.waitq_full(f, 1)) {
    GrantLinkCreditReqs(f, fct_fctl_brd_tr_to_fe);
    GrantLinkCreditReqs(f, fct_fctl_tr_to_fe);
  }
}

void fct_engine_t::GrantLinkCreditReqs(ncf_fdb_t* f, uint32_t msg_dir) {
  std::vector<fct_link_credit_req_t*> due;
  uint32_t ctx = 0;
  while (auto* r = FindKeyed<fct_link_credit_req_t>(f, kDtLinkReq, &ctx, f, msg_dir)) due.push_back(r);
  for (fct_link_credit_req_t* r : due) {
    CountEvent(4, msg_dir, f, r->src_ndbptr, 1);
    CountEvent(8, msg_dir, f, nullptr, -1);
    const qrm_rsp_id_t rsp = r->rsp_id;
    ncf_ndb_t* from = r->src_ndbptr;
    rdm_delete_record(kSbs, r);
    const qbx_status_t sts = ports_.grant(rsp, from, msg_dir);
    if (QBX_STATUS_FAILED(sts))
      ERR_TRACE(kSbs, "?qrm_rspnd failed, link probably died, sts=%s", err_qbx_message_text(sts));
  }
}

void fct_engine_t::GrantAppCreditReqs(ncf_fdb_t* f, uint32_t msg_dir) {
  std::vector<fct_app_credit_req_t*> due;
  uint32_t ctx = 0;
  while (auto* r = FindKeyed<fct_app_credit_req_t>(f, kDtAppReq, &ctx, f, msg_dir)) due.push_back(r);
  for (fct_app_credit_req_t* r : due) {
    const uint32_t ipchdl = r->ipchdl, channel = r->channel;
    rdm_delete_record(kSbs, r);
    ports_.grant_app(ipchdl, channel, f, msg_dir);
  }
}

void fct_engine_t::AppRequest(uint32_t ipchdl, uint32_t channel, uint32_t fac_id, uint32_t msg_dir) {
  ncf_fdb_t* f = ports_.facility(fac_id);
  if (!f) {
    ports_.close_app(ipchdl, channel, fac_id, QBX_STS_UNKNOFAC);
    return;
  }
  // One request per channel and direction is kept: an application asks
  // again only after its grant, so a repeat replaces nothing and waits.
  uint32_t ctx = 0;
  fct_app_credit_req_t* r = nullptr;
  while ((r = FindKeyed<fct_app_credit_req_t>(f, kDtAppReq, &ctx, f, msg_dir)) &&
         (r->ipchdl != ipchdl || r->channel != channel)) {
  }
  if (!r) NewRecord(f, kDtAppReq, fct_app_credit_req_t{f, msg_dir, ipchdl, channel});
  CheckLinksAndGrant(f, msg_dir);
}

void fct_engine_t::ProcessCreditRequestMsg(ncf_fdb_t* f, ncf_ndb_t* from, uint32_t msg_dir,
                                           const qrm_rsp_id_t& rsp_id) {
  CountEvent(5, msg_dir, f, from, 1);
  rdm_link(NewRecord(from, kDtLinkReq, fct_link_credit_req_t{f, msg_dir, from, rsp_id}), f);
  CountEvent(8, msg_dir, f, nullptr, 1);
  switch (msg_dir) {
    case fct_fctl_be_to_tr: CheckLinksAndGrant(f, fct_fctl_tr_to_fe); break;
    case fct_fctl_fe_to_tr: CheckLinksAndGrant(f, fct_fctl_tr_to_be); break;
    case fct_fctl_brd_be_to_tr: CheckLinksAndGrant(f, fct_fctl_brd_tr_to_fe); break;
    case fct_fctl_brd_fe_to_tr: CheckLinksAndGrant(f, fct_fctl_brd_tr_to_be); break;
    default: CheckLocalAndGrant(f); break;
  }
}

void fct_engine_t::ProcessCreditGrantMsg(ncf_fdb_t* f, ncf_ndb_t* from, qbx_status_t sts, const void* msg,
                                         uint32_t len, bool older, bool swap) {
  if (!f) return;
  if (sts == QBX_STS_FACSTOPPED) {
    ERR_TRACE(kSbs, "?facility %s deleted, response aborted", f->fdb_f_name);
    return;
  }
  if (QBX_STATUS_FAILED(sts)) {
    // The link or the partner went: what waited on it goes on.
    ERR_TRACE(kSbs, "?query response error %s, cleaning up", err_qbx_message_text(sts));
    if (!from) return;
    for (uint32_t dir = fct_fctl_null; dir <= fct_fctl_brd_tr_to_fe; ++dir) Release(Link(f, from, dir));
    return;
  }
  uint32_t dir = 0;
  if (!fct_get_credit_msg(msg, len, older, swap, &dir)) {
    ERR_TRACE(kSbs, "?malformed credit grant of %u bytes from %s dropped", len, NodeName(from));
    return;
  }
  if (!from) return;
  // A grant is taken whether or not its request still waits: one that comes
  // after the request was released (a failed query, say) only adds credit.
  fct_link_credit_t* l = Link(f, from, dir);
  const int32_t overdraft = l->avail_credit < 0 ? Clamp(-static_cast<int64_t>(l->avail_credit)) : 0;
  const int32_t grant = Clamp(static_cast<int64_t>(FCT_INITIAL_CREDIT) + overdraft / 3);
  l->grant_wait_secs = 0;
  CountEvent(6, dir, f, from, grant);
  AdjustAvailableCredit(l, grant);
}

void fct_engine_t::FlowCheck() {
  std::vector<ncf_fdb_t*> facilities = ports_.facilities();
  for (ncf_fdb_t* f : facilities) {
    for (fct_link_credit_t* l : All<fct_link_credit_t>(f, kDtLink)) {
      if (l->msg_dir >= fct_fctl_brd_fe_to_tr && f->fdb_cn_fct_min_brd_out_rate != 0 &&
          static_cast<int64_t>(l->avail_credit) < f->fdb_cn_fct_min_brd_out_rate)
        AdjustAvailableCredit(l, Clamp(static_cast<int64_t>(f->fdb_cn_fct_min_brd_out_rate) - l->avail_credit));
      if (l->grant_wait_secs == 0) continue;
      CountEvent(2, l->msg_dir, f, l->dst_ndbptr, 1);
      const uint32_t waited = l->grant_wait_secs++;
      // A partner that does not answer has no room onward: the request
      // stays until it grants or the query fails.
      if (waited % FCT_CONGESTION_PERIOD == 0 && ports_.congestion) ports_.congestion(l->dst_ndbptr, f);
    }
    CheckLocalAndGrant(f);
  }
}

void fct_engine_t::FacilityDown(ncf_fdb_t* f) {
  // A request that waits on a link of the facility ends as if its partner
  // had granted, so that what that grant lets go onward (the partners'
  // requests that now have room) is answered; then the blocks go.
  std::vector<std::pair<ncf_ndb_t*, uint32_t>> waiting;
  for (fct_link_credit_t* l : All<fct_link_credit_t>(f, kDtLink))
    if (l->grant_wait_secs != 0) waiting.emplace_back(l->dst_ndbptr, l->msg_dir);
  for (const auto& [n, dir] : waiting)
    if (fct_link_credit_t* l = FindLink(f, n, dir)) Release(l);
  for (fct_link_credit_req_t* r : All<fct_link_credit_req_t>(f, kDtLinkReq))
    CountEvent(4, r->msg_dir, f, r->src_ndbptr, 1);
  FacilityGone(f);
  // Applications that wait are let go: their channels end with the facility.
  for (uint32_t dir : {fct_fctl_fe_to_tr, fct_fctl_be_to_tr, fct_fctl_brd_fe_to_tr, fct_fctl_brd_be_to_tr})
    GrantAppCreditReqs(f, dir);
}

// The link blocks and partners' requests under or linked to an entry go,
// their facilities no longer counting them.
void fct_engine_t::DropHeld(void* entry) {
  for (fct_link_credit_t* l : All<fct_link_credit_t>(entry, kDtLink)) {
    CountEvent(7, 0, l->fdbptr, nullptr, -1);
    rdm_delete_record(kSbs, l);
  }
  for (fct_link_credit_req_t* r : All<fct_link_credit_req_t>(entry, kDtLinkReq)) {
    CountEvent(8, 0, r->fdbptr, nullptr, -1);
    rdm_delete_record(kSbs, r);
  }
}

void fct_engine_t::NodeGone(ncf_ndb_t* n) { DropHeld(n); }

void fct_engine_t::FacilityGone(ncf_fdb_t* f) { DropHeld(f); }
