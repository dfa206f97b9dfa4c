#include "router/lib/txn/crm_prt.h"

#include <algorithm>

#include "router/lib/txn/crm.h"

namespace {

constexpr int32_t kMtMsg1 = 0, kMtMsgn = 1, kMtMsg1Uncertain = 2, kMtPrepare = 4, kMtAccepted = 7, kMtRejected = 8;

uint32_t* Outstanding(rsc_prt_counter_t& c, uint32_t state) {
  switch (state) {
    case crm_srs_vreq: return &c.crm_prt_vreqs_outstanding;
    case crm_srs_voted: return &c.crm_prt_votes_outstanding;
    case crm_srs_commit: return &c.crm_prt_acks_outstanding;
    default: return nullptr;
  }
}

}  // namespace

rsc_prt_counter_t& crm_prt(uint32_t kr_id) { return rsc_ga_counters[std::min(rsc_krid_slot(kr_id), RSC_MAX_KRIDS)]; }

void crm_prt_move(uint32_t kr_id, uint32_t from, uint32_t to) {
  if (from == to) return;
  rsc_prt_counter_t& c = crm_prt(kr_id);
  if (uint32_t* n = Outstanding(c, from); n && *n) --*n;
  if (uint32_t* n = Outstanding(c, to)) ++*n;
}

void crm_prt_to_server(uint32_t kr_id, int32_t msgtype, uint32_t len) {
  rsc_prt_counter_t& c = crm_prt(kr_id);
  switch (msgtype) {
    case kMtMsg1:
      ++c.crm_prt_starts_dispatched;
      [[fallthrough]];
    case kMtMsgn:
      ++c.crm_prt_enqs_dispatched;
      c.crm_prt_bytes_dispatched += len;
      break;
    case kMtMsg1Uncertain:
      ++c.crm_prt_replay_enqs_dispatched;
      c.crm_prt_bytes_dispatched += len;
      break;
    case kMtPrepare: ++c.crm_prt_vote_req_dispatched; break;
    case kMtAccepted: ++c.crm_prt_commits_dispatched; break;
    case kMtRejected: ++c.crm_prt_aborts_dispatched; break;
    default: break;
  }
}
