// Where a broadcast event goes: on a router, the frontend or backend nodes
// whose update masks asked for it; on the node of the channels, the local
// server and requester channels whose declarations asked for it.
#include <cstring>
#include <string>
#include <vector>

#include "router/lib/api/api_msg.h"
#include "router/lib/api/brm.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl_ipc.h"
#include "router/lib/kernel/utl.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/rsc_engine.h"

namespace {

constexpr int kSbs = env_sbs_rsc;
constexpr uint32_t kDclSent = 1;  // dpb_flags: the declaration status went out
constexpr uint32_t kRouterEvent = 5, kUserEvent = 6;
constexpr uint32_t kEmsFrontend = 1, kEmsBackend = 2;  // rsc_ems_t::kind

bool Selected(const uint8_t* mask, uint8_t evtnum) { return (mask[evtnum / 8] & (1u << (evtnum % 8))) != 0; }

const char* FacName(const ncf_fdb_t* f) { return f ? rsc_facnam(f) : "-"; }

// Whether one of the node's names matches the pattern; a node that sent no
// names takes every event it selected.
bool NamesMatch(const rsc_ems_t& e, const char* channam) {
  if (e.ems_nr_evtnams == 0) return true;
  size_t at = 0;
  for (uint32_t i = 0; i < e.ems_nr_evtnams && at < e.ems_evtnamtab.size(); ++i) {
    const size_t n = e.ems_evtnamtab[at];
    if (at + 1 + n > e.ems_evtnamtab.size()) break;  // a name past the end of the table
    const std::string cand(e.ems_evtnamtab.begin() + at + 1, e.ems_evtnamtab.begin() + at + 1 + n);
    if (utl_str_match_wild(cand.c_str(), channam)) return true;
    ERR_TRACE(kSbs, "RSC_GETEVTDST - Channel name match failed.  cand_str=%s, wild_str=%s", cand.c_str(), channam);
    at += 1 + n;
  }
  return false;
}

}  // namespace

qbx_status_t rsc_getevtdst(ncf_fdb_t* facid, uint8_t evtnum, uint32_t evttype, const char* channam, uint32_t ndtype,
                           uint32_t maxdst, ncf_ndb_t** dstarr) {
  if (!channam) channam = "";
  ERR_TRACE(kSbs, "RSC_GETEVTDST called, facility %s, node type %d", FacName(facid), static_cast<int>(ndtype));
  ERR_TRACE(kSbs, "RSC_GETEVTDST - EVTNAM RCPNAM %s", channam);
  if (!dstarr || maxdst == 0) return QBX_STS_INVARGPTR;
  dstarr[0] = nullptr;
  if (!facid) return QBX_STS_INVARGPTR;
  ++facid->fdb_cn_rsc_getevtdst_calls;
  if (evttype != kRouterEvent && evttype != kUserEvent) return QBX_STS_INVMESSAGE;
  uint32_t kind = 0;
  if (ndtype == RSC_EVTDST_FRONTENDS) kind = kEmsFrontend;
  if (ndtype == RSC_EVTDST_BACKENDS) kind = kEmsBackend;
  if (!kind) {
    ERR_TRACE(kSbs, "RSC_GETEVTDST - No backend or frontend ems for fac=%s", FacName(facid));
    return QBX_STS_OK;
  }
  // Room for the null entry and one spare, as the callers' arrays expect.
  const uint32_t room = maxdst >= 2 ? maxdst - 2 : 0;
  uint32_t found = 0;
  if (rsc_fad_t* d = rsc_get_fad_or_null(facid)) {
    for (const auto& e : d->ems) {
      if (e->kind != kind) continue;
      const uint8_t* mask = evttype == kRouterEvent ? e->ems_qbx_evtnum : e->ems_user_evtnum;
      if (!Selected(mask, evtnum) || !NamesMatch(*e, channam)) continue;
      if (found >= room) {
        ERR_TRACE(kSbs, "rsc_getevtdst?more than %u destination nodes, the others left out", room);
        break;
      }
      dstarr[found++] = e->ems_ndbe;
      ERR_TRACE(kSbs, "RSC_GETEVTDST - Adding node=%s to destination array",
                e->ems_ndbe ? e->ems_ndbe->ndb_name.c_str() : "-");
    }
  }
  dstarr[found] = nullptr;
  facid->fdb_cn_rsc_getevtdst_success += found;
  return QBX_STS_OK;
}

qbx_status_t rsc_getevtrcv(ncf_fdb_t* facid, uint8_t evtnum, uint32_t evttype, const char* channam, uint32_t maxrcv,
                           uint32_t* numrcv, rsc_r_rcvinf_t* rcvarr) {
  if (!channam) channam = "";
  ERR_TRACE(kSbs, "RSC_GETEVTRCV called, facility %s, event nr %d", FacName(facid), static_cast<int>(evtnum));
  ERR_TRACE(kSbs, "RSC_GETEVTRCV - EVTNAM RCPNAM %s", channam);
  if (!numrcv || !facid || (!rcvarr && maxrcv)) return QBX_STS_INVARGPTR;
  ++facid->fdb_cn_rsc_getevtrcv_calls;
  *numrcv = 0;
  if (evttype != kRouterEvent && evttype != kUserEvent) return QBX_STS_INVMESSAGE;
  const uint32_t room = maxrcv >= 1 ? maxrcv - 1 : 0;
  rsc_fad_t* d = rsc_get_fad_or_null(facid);
  // Servers first, then requesters, each in declaration order.
  bool full = false;
  for (int requesters = 0; d && requesters < 2 && !full; ++requesters) {
    for (const auto& dp : d->dpbs) {
      if (((dp->dpb_dclflg & RSC_DCL_CLIENT) != 0) != (requesters != 0) || !(dp->dpb_flags & kDclSent)) continue;
      const uint8_t* mask = evttype == kRouterEvent ? dp->dpb_qbx_evtnum : dp->dpb_user_evtnum;
      if (!Selected(mask, evtnum) || !utl_str_match_wild(dp->dpb_evtnam.c_str(), channam)) continue;
      if (*numrcv >= room) {
        ERR_TRACE(kSbs, "rsc_getevtrcv?more than %u receivers, the others left out", room);
        full = true;
        break;
      }
      rcvarr[(*numrcv)++] = {dp->dpb_pid, dp->dpb_mhqid, dp->dpb_chan, dp->dpb_dclflg};
    }
  }
  facid->fdb_cn_rsc_getevtrcv_success += *numrcv;
  return QBX_STS_OK;
}

// One event to one channel of an application: the engine-to-application
// header (the facility, the message type, the data's length, the event
// number, a zero transaction id) and the data, in a queue of the channel's
// kind (1 a client channel, 0 a server channel).
void brm_create_channel_event(ncf_fdb_t* facility, uint32_t channel_id, uint32_t ipchdl, uint32_t event_number,
                              uint32_t routing_flag, const void* data_buffer, uint32_t data_length,
                              uint16_t message_type) {
  std::vector<uint8_t> out(API_ACP2APP_HDR_LEN, 0);
  const uint32_t fac_id = facility ? facility->fdb_id : 0;
  const uint32_t words[] = {channel_id, fac_id, message_type, 0, data_buffer ? data_length : 0};
  memcpy(out.data(), words, sizeof words);
  out[48] = static_cast<uint8_t>(event_number);
  const ipc_msg_array_t pieces[] = {{out.data(), static_cast<uint32_t>(out.size())},
                                    {data_buffer && data_length ? data_buffer : nullptr, data_length},
                                    {nullptr, 0}};
  api_send_acp_msg_to_app(fac_id, routing_flag, ipchdl, channel_id, pieces);
}
