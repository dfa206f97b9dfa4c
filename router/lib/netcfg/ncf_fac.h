// The facility dialogue between engines beyond the facility update: frontend
// load sharing, router selection by frontends, resignations, the new
// quorate router announcement and facility deletion.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "router/lib/netcfg/ncf.h"

// Kinds (hdr_subtyp) of configuration messages between engines.
enum : uint8_t {
  NCF_K_FAC_UPD = 1,
  NCF_K_FAC_DEL = 3,
  NCF_K_FE_ADD = 5,
  NCF_K_FE_DEL = 6,
  NCF_K_FE_ENB = 7,
  NCF_K_FE_CDT_UPD = 8,
  NCF_K_TR_NOQUO = 9,
  NCF_K_FE_SHED = 10,
  NCF_K_TR_QTR = 12,
  NCF_K_FE_FER = 13,
  NCF_K_LOAD_UPD = 15,
  NCF_K_NEW_QTR = 26,
  NCF_K_NEW_TR_REQ = 28,
  NCF_K_TR_RSN = 23,
  NCF_K_BE_RSN = 24,
  NCF_K_TR_LIST = 27
};
// A header and a 32-bit count or credit.
#define NCF_COUNT_MSG_LEN 8u
// The generic message length of resignations and announcements.
#define NCF_GENERIC_MSG_LEN 88u
// The router list: header, count at offset 4, then 80-byte node ids.
#define NCF_TRLST_HDR_LEN 8u
#define NCF_TRLST_ID_LEN 80u
// The new quorate router announcement: header and the router's node id.
#define NCF_QTR_MSG_LEN 82u

// Context of the new-router timer: handles only, the facility may go.
struct ncf_cbd2_t {
  uint32_t cbd_ulFdbHandle;
  uint32_t cbd_ulNdbHandle;
  uint32_t cbd_ulTimerId;
};

// Context of the walk over the frontends that tells them of a new quorate
// router (event 59): the own node and the facility, by handle.
struct ncf_newtr_cntx_t {
  uint32_t ulNewtrNdbId;
  uint32_t ulNewtrFdbId;
};

// The node and facility of a configuration event (false without a
// facility or when the message is short).
inline bool ncf_event_cbd(const void* msgptr, int32_t msglen, ncf_cbd_t* out) {
  if (!msgptr || msglen < static_cast<int32_t>(sizeof(ncf_cbd_t))) return false;
  memcpy(out, msgptr, sizeof *out);
  return out->p_fdb != nullptr;
}
// The facility a timer was set for by its number, or null when the timer's
// message is not a facility number or the facility has gone.
inline ncf_fdb_t* ncf_timer_fdb(const void* msgptr, int32_t msglen) {
  if (!msgptr || msglen != static_cast<int32_t>(sizeof(uint32_t))) return nullptr;
  uint32_t id;
  memcpy(&id, msgptr, sizeof id);
  return ncf_handle_to_fdb(id);
}

extern "C" {
// Load sharing (router and facility master): the master's load update
// request (answered with the router's frontend count), its credit, and a
// router's reports of a frontend added, deleted or counted in a round.
qbx_status_t ncf_hdl_load_update_request(qrm_rsp_id_t* rsp_id, const uint8_t* msg, uint32_t len, ncf_ndb_t* ndb,
                                         ncf_fdb_t* fdb);
qbx_status_t ncf_hdl_fe_credit_enable(const uint8_t* msg, uint32_t len, ncf_ndb_t* ndb, ncf_fdb_t* fdb);
qbx_status_t ncf_hdl_fe_addition(const uint8_t* msg, uint32_t len, ncf_ndb_t* ndb, ncf_fdb_t* fdb);
qbx_status_t ncf_hdl_fe_deletion(const uint8_t* msg, uint32_t len, ncf_ndb_t* ndb, ncf_fdb_t* fdb);
qbx_status_t ncf_hdl_fe_credit_update(const uint8_t* msg, uint32_t len, ncf_ndb_t* ndb, ncf_fdb_t* fdb);
// The master takes a router's answer to its load update request: a success
// must be 4 bytes, from a node with a block in the facility; anything else
// leaves the figures unchanged.
void ncf_load_update_response(ncf_fdb_t* fdb, ncf_ndb_t* ndb, qbx_status_t status, const uint8_t* msg, uint32_t len,
                              uint32_t left);
void ncf_fe_credit_loss(ncf_fdb_t* fdb);
void ncf_tr_quorum_loss(ncf_fdb_t* fdb);
qbx_status_t ncf_hdl_tr_quorum_loss_msg(ncf_ndb_t* ndb, ncf_fdb_t* fdb);
void ncf_fac_startup(void);

// Router selection by frontends.
qbx_status_t ncf_first_rtrsearch(ncf_fdb_t* fdb);
// The frontend's search for a router starts over from the first router in
// its order: the searches waiting for the retry are withdrawn.
void ncf_restart_rtrsearch(ncf_fdb_t* fdb);
// Seconds before a router-backend negotiation that failed with `status`
// (on the link's set-up when `connecting`, else in the partner's answer) is
// tried again, a random spread of up to 4 seconds not counted; 0 when it is
// given up.
uint32_t ncf_negotiation_retry_secs(qbx_status_t status, int connecting);
// A block's initial negotiation is over: whether it held one (the
// facility's count of open negotiations then goes down).
bool ncf_close_init(ncf_fdb_t* fdb, ncf_rcb_t* rcb);
// Raises event 4 (for `ndb`, the own node when null) the first time the
// started facility has no initial negotiation open.
void ncf_chk_facinit(ncf_ndb_t* ndb, ncf_fdb_t* fdb);
// A router lost a backend, or a backend a router (events 8 and 16): the
// partner is connected again through the facility's retry timer.
qbx_status_t ncf_hdl_be_rtr_loss(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
// The requests of a role (its gain event) withdrawn: parked on the
// facility (those of block `fac` only, unless null or a frontend's router
// search), out to a block, waiting for a node's link.
void ncf_rmv_role_rcbs_from_fdb_list(uint32_t event, ncf_fac_t* fac, ncf_fdb_t* fdb);
// QBX_STS_OK when a request was found, else NCF_E_NORCB.
qbx_status_t ncf_rmv_role_rcbs_from_fac_list(uint32_t event, ncf_fac_t* fac, ncf_fdb_t* fdb);
qbx_status_t ncf_rmv_role_rcbs_from_ndb_list(uint32_t event, ncf_ndb_t* ndb, ncf_fdb_t* fdb);
// The facility's retry timer (event 35): resumes the requests parked on it;
// while the node's network name is not declared only those aimed at the
// own node (`ncf_try_own_node`).
qbx_status_t ncf_hdl_reconnect_timeout(int32_t sbs, int32_t evtcod, void* msgptr, int32_t msglen);
// Resumes, each once, the requests parked on the facility whose partner is
// the own node; the others stay parked.
void ncf_try_own_node(ncf_fdb_t* fdb);
// Parks a request on the facility's retry timer, shared with the router
// search: the first one starts the timer, its period spread by 0 to 4
// seconds; the others join it.
void ncfrcn__ScheduleRetry(ncf_fdb_t* fdb, ncf_rcb_t* rcb, uint32_t period);
// Sends the facility update of request `rcb` for its purpose (its event:
// 15 a frontend asks a router to be its current router, 17 a backend asks a
// router, 10 a router a backend) to the node of its block `rcb_facb`,
// taking the link reason of the purpose first. A router search's answer
// goes back to the search (ncf_rtr_fpd_response); a negotiation's request
// is freed when its answer comes.
void ncf_snd_facility_update(ncf_rcb_t* rcb);
// The frontend's answer routine for a facility update it sent to a router.
int ncf_rtr_fpd_response(qbx_status_t status, void* rcb, void* msg, uint32_t len, uint32_t rsp_left, ncf_ndb_t* ndb);
// The query contexts of the configuration dialogue (dispatch code 9), in the
// order the engine's start-up declares them: facility updates, the link
// watch, facility deletions, role resignations, frontends sent away, load
// reports, the master's load update requests, new routers asked of a
// backend and announced by it, and the frontends' router lists.
extern qrm_qcr_t *NCF_FACUPDQXT, *NCF_INACTIVQXT, *NCF_FACDELQXT, *NCF_FACTRMQXT, *NCF_FESHEDQXT, *NCF_FELOAD,
    *NCF_LOADBALUPD, *NCF_NEWTRINTR, *NCF_NEWTRINBE, *NCF_FETRLST;
// Declares one of them (unless it is declared) with its event class, answer
// routine and retry time, and returns it.
qrm_qcr_t* ncf_query_context(qrm_qcr_t** ctx);
// Declares those not declared yet, in their order.
void ncf_declare_query_contexts(void);
// The answer routines of the link watch, of the load update request and of
// the request to announce a new router.
int ncf__hdl_inactv_response(qbx_status_t status, void* q_parm, void* msg, uint32_t len, uint32_t rsp_left,
                             ncf_ndb_t* ndb);
int ncf_hdl_load_update_response(qbx_status_t status, void* q_parm, void* msg, uint32_t len, uint32_t rsp_left,
                                 ncf_ndb_t* ndb);
int ncfrtr_NewTRResponse(qbx_status_t status, void* q_parm, void* msg, uint32_t len, uint32_t rsp_left,
                         ncf_ndb_t* ndb);
// The answer routine of the facility update: an acceptance goes on to its
// gain, a failure gives the link reason back and is retried or given up.
int ncf_hdl_fpd_response(qbx_status_t status, void* q_parm, void* msg, uint32_t len, uint32_t rsp_left,
                         ncf_ndb_t* ndb);
// An older peer's answer to a facility update in this node's packed form;
// the output must have room for a facility update.
qbx_status_t ncf__convert_v2_fpd_response(ncf_ndb_t* ndb, const void* msg, uint32_t in_len, void* out,
                                          uint32_t* out_len, void* user);
// Role losses without a link loss, each raised once while its gain stands:
// a frontend lost its router (13), a router a frontend (7, its rol_cur
// cleared too), a router a backend (8), a backend a router (16).
void ncf_report_fac_trloss(ncf_ndb_t* ndb, ncf_fdb_t* fdb, ncf_fac_t* fac);
void ncf_report_fac_feloss(ncf_ndb_t* ndb, ncf_fdb_t* fdb, ncf_fac_t* fac);
void ncf_report_fac_beloss(ncf_ndb_t* ndb, ncf_fdb_t* fdb, ncf_fac_t* fac);
void ncf_report_fac_trloss_on_be(ncf_ndb_t* ndb, ncf_fdb_t* fdb, ncf_fac_t* fac);
// The losses of the link reasons in `reasons` that the membership holds, in
// the order frontend-to-router, router-to-frontend, router-to-backend,
// backend-to-router.
void ncf_gen_role_loss_evt(ncf_ndb_t* ndb, ncf_fdb_t* fdb, ncf_fac_t* fac, uint32_t reasons);
qbx_status_t ncf_send_fe_resignation(ncf_ndb_t* ndb_tr, ncf_fdb_t* fdb);
qbx_status_t ncf_scan_prefer_tr_list_resign(ncf_ndb_t* ndb, ncf_fdb_t* fdb, const knl_net_full_id_t* adr);
ncf_fac_t* ncfrtr_GetNextTrFac(ncf_fdb_t* fdb, uint32_t* context);
void ncfrtr_SortFacs(ncf_fdb_t* fdb);
void ncfrtr_SendTRListToTR(ncf_ndb_t* ndb, ncf_fdb_t* fdb);
// A frontend's router list (subtype 27) of `ids`, 8 + 80 x count bytes:
// the first id as every id of a configuration message, the words of the
// others in network order.
std::vector<uint8_t> ncf_put_trlist(const std::vector<knl_net_full_id_t>& ids);
// Reads a router list from a frontend: exactly 8 + 80 x count bytes.
qbx_status_t ncf_get_trlist(const uint8_t* msg, uint32_t len, std::vector<knl_net_full_id_t>* ids);
// A frontend's router order as a router keeps it.
qbx_status_t ncfrtr_FEUpdateTRList(ncf_ndb_t* ndb, ncf_fdb_t* fdb, const uint8_t* msg, uint32_t len);
void ncf_SetFeBalanceMode(ncf_fdb_t* fdb, uint32_t mode);
// A frontend's reaction to a router added (event 30) or removed (33): in
// balance mode it may leave its current router for the one named; its
// current router gets its router order again.
qbx_status_t ncffac_TRConfigEvent(int32_t psbs, int32_t pevtcod, void* p_cbd, int32_t p_len);
// Tries the search's candidate router (`rcb_facb`, else the first in the
// facility's order): asks it when its link is up, else makes the link.
void ncf_get_current_rtr(ncf_fdb_t* fdb, ncf_rcb_t* rcb);
// The router search parked on the facility, or null.
ncf_rcb_t* ncf__find_currtr_rcb(ncf_fdb_t* fdb);
// On a router: a frontend left it (subtype 13).
qbx_status_t ncf_hdl_fe_resignation(ncf_ndb_t* ndb, ncf_fdb_t* fdb);
// On a frontend: a router announced another quorate router (subtype 12).
qbx_status_t ncf_hdl_new_quorate_tr_msg(ncf_ndb_t* ndb, ncf_fdb_t* fdb, const uint8_t* msg, uint32_t len);
// A partner's messages about the facility's deletion and its resignations
// (subtypes 3, 23, 24).
qbx_status_t ncf_respond_facility_delete(ncf_ndb_t* ndb, ncf_fdb_t* fdb);
qbx_status_t ncf_hdl_tr_resignation(ncf_ndb_t* ndb, ncf_fdb_t* fdb);
qbx_status_t ncf_hdl_be_resignation(ncf_ndb_t* ndb, ncf_fdb_t* fdb);
qbx_status_t ncf_hdl_rtr_message(qrm_rsp_id_t* rsp_id, const uint8_t* msg, uint32_t len, ncf_ndb_t* ndb,
                                 ncf_fdb_t* fdb);
void ncf_rtr_startup(void);
// Whether this router may take a frontend's facility update (its router
// quorum, and in balance mode its credit): the status to answer.
qbx_status_t ncf_accept_frontend(ncf_fdb_t* fdb, ncf_ndb_t* ndb, const ncf_fpd_t* request);

// The new quorate router announcement: on the new router the event 15
// seconds after its quorum gain (event 58), which asks a backend; on that
// backend the request (subtype 28), which tells the other routers; on those
// the announcement (subtype 26) and the pacing timer (event 59), which tells
// their frontends one at a time.
qbx_status_t ncfrtr_NewTREvent(int32_t psbs, int32_t pevtcod, void* p_cbd, int32_t p_len);
qbx_status_t ncffac_NewTRMsg(ncf_ndb_t* p_ndb, ncf_fdb_t* p_fdb);
qbx_status_t ncrrtr_NotifyNextFETEvent(int32_t psbs, int32_t pevtcod, void* p_in, int32_t plen);
// Subtypes 28 and 26 as the dialogue hands them over.
qbx_status_t ncf_hdl_newtr_message(const uint8_t* msg, uint32_t len, ncf_ndb_t* ndb, ncf_fdb_t* fdb);
qbx_status_t ncf_add_quorate_router(ncf_fdb_t* fdb, const knl_net_full_id_t* adr);
// The router a frontend attached here prefers among the new ones, or null.
const knl_net_full_id_t* ncfrtr__FEPreferredTR(ncf_fdb_t* fdb, ncf_fac_t* fe, ncf_fac_t* self);
void ncf_newtr_startup(void);

// Facility and role deletion.
void ncf_fac_del(ncf_fdb_t* fdb);
void ncf_report_fac_linkloss(ncf_ndb_t* ndb, ncf_fdb_t* fdb, ncf_fac_t* fac);
void ncf_delete_fe(ncf_ndb_t* ndb, ncf_fdb_t* fdb);
void ncf_delete_tr(ncf_ndb_t* ndb, ncf_fdb_t* fdb);
void ncf_delete_be(ncf_ndb_t* ndb, ncf_fdb_t* fdb);
qbx_status_t ncf_hdl_del_message(const uint8_t* msg, uint32_t len, ncf_ndb_t* ndb, ncf_fdb_t* fdb);
void ncf_del_startup(void);
}
