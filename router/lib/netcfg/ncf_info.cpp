// The information classes of the network configuration: facilities ("fac",
// one object per facility declaration record of the routing core, with its
// facility entry, the entry's memberships and waiting requests, and the
// record's key segments), and links to nodes ("lnk") with their memberships
// and waiting requests, read field by field by the engine's information
// requests (SHOW FACILITY, SHOW LINK).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "router/lib/api/api_info.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/ncf_info.h"
#include "router/lib/netcfg/rsc_engine.h"

namespace {

using api_info::Field;
using api_info::Visit;

std::string YesNo(bool b) { return b ? "yes" : "no"; }

std::string Hex(const uint8_t* bytes, size_t n) {
  std::string out;
  char two[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02X", bytes[i]);
    out += two;
  }
  return out;
}

const char* SearchState(uint32_t s) {
  switch (s) {
    case ncf_unused: return "ncf_unused";
    case ncf_waiting: return "ncf_waiting";
    case ncf_cncting: return "ncf_cncting";
    case ncf_asking: return "ncf_asking";
    case ncf_abort: return "ncf_abort";
    case ncf_current: return "ncf_current";
    default: return "?";
  }
}

template <typename T, typename F>
Field Make(const char* name, F f) {
  return Field{name, [f](const void* rec) -> std::string { return f(static_cast<const T*>(rec)); }};
}

#define NUM(T, field) Make<T>(#field, [](const T* r) { return std::to_string(r->field); })
#define BIT(T, name, word, mask) Make<T>(name, [](const T* r) { return YesNo((r->word & (mask)) != 0); })

std::vector<Field> FacilityFields() {
  using T = ncf_fdb_t;
  return {
      Make<T>("fdb_f_name", [](const T* r) { return std::string(r->fdb_f_name, strnlen(r->fdb_f_name, sizeof r->fdb_f_name)); }),
      NUM(T, fdb_id), NUM(T, fdb_status), NUM(T, fdb_attr), NUM(T, fdb_state),
      BIT(T, "fdb_attr.fdb_attr_bits.is_fe", fdb_attr, FDB_AT_IS_FE),
      BIT(T, "fdb_attr.fdb_attr_bits.is_qbx", fdb_attr, FDB_AT_IS_RTR),
      BIT(T, "fdb_attr.fdb_attr_bits.is_rtr", fdb_attr, FDB_AT_IS_RTR),
      BIT(T, "fdb_attr.fdb_attr_bits.is_be", fdb_attr, FDB_AT_IS_BE),
      BIT(T, "fdb_attr.fdb_attr_bits.fe_call_out", fdb_attr, FDB_AT_FE_CALL_OUT),
      BIT(T, "fdb_attr.fdb_attr_bits.tr_call_out", fdb_attr, FDB_AT_TR_CALL_OUT),
      BIT(T, "fdb_attr.fdb_attr_bits.be_call_out", fdb_attr, FDB_AT_BE_CALL_OUT),
      BIT(T, "fdb_attr.fdb_attr_bits.feshare", fdb_attr, FDB_AT_FESHARE),
      BIT(T, "fdb_attr.fdb_attr_bits.qrt_chk", fdb_attr, FDB_AT_QRT_CHK),
      BIT(T, "fdb_state.fdb_state_bits.delpend", fdb_state, FDB_SA_DELPEND),
      BIT(T, "fdb_state.fdb_state_bits.tr_qrt", fdb_state, FDB_SA_TR_QRT),
      BIT(T, "fdb_state.fdb_state_bits.be_qrt", fdb_state, FDB_SA_BE_QRT),
      BIT(T, "fdb_status.fdb_status_bits.qm_tr", fdb_status, FDB_ST_QM_TR),
      BIT(T, "fdb_status.fdb_status_bits.qm_be", fdb_status, FDB_ST_QM_BE),
      BIT(T, "fdb_status.fdb_status_bits.started", fdb_status, FDB_ST_STARTED),
      BIT(T, "fdb_status.fdb_status_bits.markdel", fdb_status, FDB_ST_MARKDEL),
      Make<T>("fdb_trsrch", [](const T* r) { return std::string(SearchState(r->fdb_trsrch)); }),
      NUM(T, fdb_iqt_cnt),
      NUM(T, fdb_fecnt), NUM(T, fdb_fecdt), NUM(T, fdb_trtot), NUM(T, fdb_fetot), NUM(T, fdb_curcdt),
      NUM(T, fdb_ng_cnt), NUM(T, fdb_trupd), NUM(T, fdb_tid), NUM(T, fdb_tidld), NUM(T, dtx_ope_flags),
      Make<T>("dtx_log_id", [](const T* r) { return Hex(r->dtx_log_id, sizeof r->dtx_log_id); }),
      // The counters in the order of the entry's description.
      NUM(T, fdb_cn_asm_msgs_to_apps), NUM(T, fdb_cn_asm_msgs_from_apps), NUM(T, fdb_cn_bm_ncf_events_delivered),
      NUM(T, fdb_cn_bm_ncf_events_rcvd), NUM(T, fdb_cn_crm_ncf_events_rcvd), NUM(T, fdb_cn_crmfe_tx_rq_starts),
      NUM(T, fdb_cn_crmfe_tx_rq_enqs), NUM(T, fdb_cn_crmfe_tx_rq_commits), NUM(T, fdb_cn_crmfe_tx_rq_aborts),
      NUM(T, fdb_cn_crmfe_tx_accepts), NUM(T, fdb_cn_crmfe_tx_rejects), NUM(T, fdb_cn_crmfe_tx_replays),
      NUM(T, fdb_cn_crmrt_tx_rq_starts), NUM(T, fdb_cn_crmrt_tx_rq_enqs), NUM(T, fdb_cn_crmrt_tx_rq_commits),
      NUM(T, fdb_cn_crmrt_tx_rq_aborts), NUM(T, fdb_cn_crmrt_tx_accepts), NUM(T, fdb_cn_crmrt_tx_rejects),
      NUM(T, fdb_cn_crmbe_tx_rq_starts), NUM(T, fdb_cn_crmbe_tx_rq_enqs), NUM(T, fdb_cn_crmbe_tx_rq_commits),
      NUM(T, fdb_cn_crmbe_tx_rq_aborts), NUM(T, fdb_cn_crmbe_tx_accepts), NUM(T, fdb_cn_crmbe_tx_rejects),
      NUM(T, fdb_cn_crmbe_tx_rtr_forgets), NUM(T, fdb_cn_crmbe_crps_requested), NUM(T, fdb_cn_rsc_gettxdst_calls),
      NUM(T, fdb_cn_rsc_gettxdst_success), NUM(T, fdb_cn_rsc_gettxdst_key_failure),
      NUM(T, fdb_cn_rsc_gettxdst_unknown_arch), NUM(T, fdb_cn_rsc_getevtdst_calls),
      NUM(T, fdb_cn_rsc_getevtdst_success), NUM(T, fdb_cn_rsc_gettxsrv_calls), NUM(T, fdb_cn_rsc_gettxsrv_success),
      NUM(T, fdb_cn_rsc_getevtrcv_calls), NUM(T, fdb_cn_rsc_getevtrcv_success), NUM(T, fdb_cn_rsc_fe_nodes),
      NUM(T, fdb_cn_rsc_be_nodes), NUM(T, fdb_cn_rsc_tr_server_classes), NUM(T, fdb_cn_rsc_be_server_classes),
      NUM(T, fdb_cn_rsc_server_chans), NUM(T, fdb_cn_rsc_requester_chans), NUM(T, fdb_cn_ncf_tr_fe_loss),
      NUM(T, fdb_cn_ncf_tr_be_loss), NUM(T, fdb_cn_ncf_tr_fe_gain), NUM(T, fdb_cn_ncf_tr_be_gain),
      NUM(T, fdb_cn_ncf_tr_fqm_loss), NUM(T, fdb_cn_ncf_fe_tr_loss), NUM(T, fdb_cn_ncf_fe_tr_nocur),
      NUM(T, fdb_cn_ncf_fe_tr_gain), NUM(T, fdb_cn_ncf_be_tr_loss), NUM(T, fdb_cn_ncf_be_tr_gain),
      NUM(T, fdb_cn_ncf_fqm_tr_loss), NUM(T, fdb_cn_qrm_req_fac_queue), NUM(T, fdb_cn_qrm_rsp_fac_queue),
      NUM(T, fdb_cn_quo_tr_negos), NUM(T, fdb_cn_quo_be_negos), NUM(T, fdb_cn_quo_roles),
      NUM(T, fdb_cn_quo_cfg_rejects), NUM(T, fdb_cn_quo_atr_rejects), NUM(T, fdb_cn_quo_viw_rejects),
      NUM(T, fdb_cn_quo_rjct_from), NUM(T, fdb_cn_quo_tr_bes_cnf), NUM(T, fdb_cn_quo_tr_bes_rch),
      NUM(T, fdb_cn_quo_tr_bes_qrt), NUM(T, fdb_cn_quo_tr_trs_cnf), NUM(T, fdb_cn_quo_tr_trs_rch),
      NUM(T, fdb_cn_quo_tr_trs_qrt), NUM(T, fdb_cn_quo_be_bes_cnf), NUM(T, fdb_cn_quo_be_bes_rch),
      NUM(T, fdb_cn_quo_be_bes_qrt), NUM(T, fdb_cn_quo_be_trs_cnf), NUM(T, fdb_cn_quo_be_trs_rch),
      NUM(T, fdb_cn_quo_be_trs_qrt), NUM(T, fdb_cn_quo_tr_mdps), NUM(T, fdb_cn_quo_be_mdps),
      NUM(T, fdb_cn_quo_tr_dmrs), NUM(T, fdb_cn_quo_be_dmrs), NUM(T, fdb_cn_quo_tr_state),
      NUM(T, fdb_cn_quo_be_state), NUM(T, fdb_cn_lck_holder), NUM(T, fdb_cn_lck_quelen),
      NUM(T, fdb_cn_fct_fe_to_tr_credit_used), NUM(T, fdb_cn_fct_fe_to_tr_credit_rcvd),
      NUM(T, fdb_cn_fct_fe_to_tr_credit_avl), NUM(T, fdb_cn_fct_fe_to_tr_wait_secs),
      NUM(T, fdb_cn_fct_fe_to_tr_reqs_sent), NUM(T, fdb_cn_fct_fe_to_tr_grants_sent),
      NUM(T, fdb_cn_fct_fe_to_tr_reqs_rcvd), NUM(T, fdb_cn_fct_fe_to_tr_grants_rcvd),
      NUM(T, fdb_cn_fct_tr_to_fe_credit_used), NUM(T, fdb_cn_fct_tr_to_fe_credit_rcvd),
      NUM(T, fdb_cn_fct_tr_to_fe_credit_avl), NUM(T, fdb_cn_fct_tr_to_fe_wait_secs),
      NUM(T, fdb_cn_fct_tr_to_fe_reqs_sent), NUM(T, fdb_cn_fct_tr_to_fe_grants_sent),
      NUM(T, fdb_cn_fct_tr_to_fe_reqs_rcvd), NUM(T, fdb_cn_fct_tr_to_fe_grants_rcvd),
      NUM(T, fdb_cn_fct_be_to_tr_credit_used), NUM(T, fdb_cn_fct_be_to_tr_credit_rcvd),
      NUM(T, fdb_cn_fct_be_to_tr_credit_avl), NUM(T, fdb_cn_fct_be_to_tr_wait_secs),
      NUM(T, fdb_cn_fct_be_to_tr_reqs_sent), NUM(T, fdb_cn_fct_be_to_tr_grants_sent),
      NUM(T, fdb_cn_fct_be_to_tr_reqs_rcvd), NUM(T, fdb_cn_fct_be_to_tr_grants_rcvd),
      NUM(T, fdb_cn_fct_tr_to_be_credit_used), NUM(T, fdb_cn_fct_tr_to_be_credit_rcvd),
      NUM(T, fdb_cn_fct_tr_to_be_credit_avl), NUM(T, fdb_cn_fct_tr_to_be_wait_secs),
      NUM(T, fdb_cn_fct_tr_to_be_reqs_sent), NUM(T, fdb_cn_fct_tr_to_be_grants_sent),
      NUM(T, fdb_cn_fct_tr_to_be_reqs_rcvd), NUM(T, fdb_cn_fct_tr_to_be_grants_rcvd),
      NUM(T, fdb_cn_fct_brd_to_tr_credit_used), NUM(T, fdb_cn_fct_brd_to_tr_credit_rcvd),
      NUM(T, fdb_cn_fct_brd_to_tr_credit_avl), NUM(T, fdb_cn_fct_brd_to_tr_wait_secs),
      NUM(T, fdb_cn_fct_brd_to_tr_reqs_sent), NUM(T, fdb_cn_fct_brd_to_tr_grants_sent),
      NUM(T, fdb_cn_fct_brd_to_tr_reqs_rcvd), NUM(T, fdb_cn_fct_brd_to_tr_grants_rcvd),
      NUM(T, fdb_cn_fct_brd_to_be_credit_used), NUM(T, fdb_cn_fct_brd_to_be_credit_rcvd),
      NUM(T, fdb_cn_fct_brd_to_be_credit_avl), NUM(T, fdb_cn_fct_brd_to_be_wait_secs),
      NUM(T, fdb_cn_fct_brd_to_be_reqs_sent), NUM(T, fdb_cn_fct_brd_to_be_grants_sent),
      NUM(T, fdb_cn_fct_brd_to_be_reqs_rcvd), NUM(T, fdb_cn_fct_brd_to_be_grants_rcvd),
      NUM(T, fdb_cn_fct_nr_fac_link_blocks), NUM(T, fdb_cn_fct_nr_crd_req_q_entries),
      NUM(T, fdb_cn_fct_min_brd_out_rate), NUM(T, fdb_cn_ncf_fe_state), NUM(T, fdb_cn_ncf_fe_in_prog),
      NUM(T, fdb_cn_ncf_fe_rjct_sts), NUM(T, fdb_cn_ncf_fe_searches), NUM(T, fdb_cn_ncf_fe_quo_loss),
      NUM(T, fdb_cn_ncf_fe_balance), NUM(T, fdb_cn_fct_rq_fac_blkd), NUM(T, fdb_cn_fct_sr_fac_blkd),
      NUM(T, fdb_cn_fct_brd_fac_blkd), NUM(T, fdb_cn_dtx_inquire_calls), NUM(T, fdb_cn_dtx_inquire_success),
      NUM(T, fdb_cn_dtx_inquire_failure), NUM(T, fdb_cn_dtx_inquire_failcode), NUM(T, fdb_cn_dtx_inquire_elapse),
      NUM(T, fdb_cn_dtx_inquire_busy), NUM(T, fdb_cn_dtx_set_calls), NUM(T, fdb_cn_dtx_set_success),
      NUM(T, fdb_cn_dtx_set_failure), NUM(T, fdb_cn_dtx_set_failcode), NUM(T, fdb_cn_dtx_set_elapse),
      NUM(T, fdb_cn_dtx_set_busy), NUM(T, fdb_cn_dtx_inquire_tkj_enq), NUM(T, fdb_cn_dtx_inquire_tkj_voted),
      NUM(T, fdb_cn_dtx_inquire_tkj_commit), NUM(T, fdb_cn_dtx_inquire_tkj_abort),
      NUM(T, fdb_cn_dtx_inquire_tkj_done), NUM(T, fdb_cn_dtx_inquire_tkj_other), NUM(T, fdb_cn_dtx_inquire_prepared),
      NUM(T, fdb_cn_dtx_inquire_committed), NUM(T, fdb_cn_dtx_inquire_aborted), NUM(T, fdb_cn_dtx_inquire_unknown),
      NUM(T, fdb_cn_dtx_inquire_other), NUM(T, fdb_cn_dtx_inquire_error), NUM(T, fdb_cn_dtx_set_tkj_enq),
      NUM(T, fdb_cn_dtx_set_tkj_voted), NUM(T, fdb_cn_dtx_set_tkj_commit), NUM(T, fdb_cn_dtx_set_tkj_abort),
      NUM(T, fdb_cn_dtx_set_tkj_done), NUM(T, fdb_cn_dtx_set_tkj_other), NUM(T, fdb_cn_dtx_set_prepared),
      NUM(T, fdb_cn_dtx_set_committed), NUM(T, fdb_cn_dtx_set_aborted), NUM(T, fdb_cn_dtx_set_unknown),
      NUM(T, fdb_cn_dtx_set_other), NUM(T, fdb_cn_dtx_set_error), NUM(T, fdb_cn_rfb_tr_nobe),
      NUM(T, fdb_cn_rfb_tr_be_qry), NUM(T, fdb_cn_rfb_tr_be_qryfail), NUM(T, fdb_cn_rfb_tr_timerset),
      NUM(T, fdb_cn_rfb_tr_qevents), NUM(T, fdb_cn_rfb_be_notr), NUM(T, fdb_cn_rfb_be_qryin),
      NUM(T, fdb_cn_rfb_be_qevents), NUM(T, fdb_cn_rfb_be_tr_qry), NUM(T, fdb_cn_rfb_be_tr_qryfail),
      NUM(T, fdb_cn_rfb_trs_qryin), NUM(T, fdb_cn_rfb_trs_msgopt), NUM(T, fdb_cn_rfb_trs_fe_msgs),
      NUM(T, fdb_cn_rfb_trs_fe_qry), NUM(T, fdb_cn_rfb_trs_maxdepth), NUM(T, fdb_cn_facility_spare_1),
      NUM(T, fdb_cn_facility_spare_2), NUM(T, fdb_cn_facility_spare_3), NUM(T, fdb_cn_facility_spare_4),
      NUM(T, fdb_cn_facility_spare_5),
  };
}

std::vector<Field> MembershipFields() {
  using T = ncf_fac_t;
  std::vector<Field> f = {
      Make<T>("fac_ndb", [](const T* r) { return r->fac_ndb ? r->fac_ndb->ndb_name : std::string(); }),
      Make<T>("fac_ifn", [](const T* r) {
        return r->fac_ifn ? std::string(r->fac_ifn->fdb_f_name, strnlen(r->fac_ifn->fdb_f_name, 32)) : std::string();
      }),
      BIT(T, "fac_reasons.fac_reason_bits.fetrlnk", fac_reasons, FAC_FETRLNK),
      BIT(T, "fac_reasons.fac_reason_bits.trfelnk", fac_reasons, FAC_TRFELNK),
      BIT(T, "fac_reasons.fac_reason_bits.trbelnk", fac_reasons, FAC_TRBELNK),
      BIT(T, "fac_reasons.fac_reason_bits.betrlnk", fac_reasons, FAC_BETRLNK),
  };
  struct Role {
    const char* name;
    uint32_t T::*word;
  };
  struct Bit {
    const char* name;
    uint32_t mask;
  };
  for (const Role& role : {Role{"fac_fe", &T::fac_fe}, Role{"fac_tr", &T::fac_tr}, Role{"fac_be", &T::fac_be}}) {
    for (const Bit& bit : {Bit{"rol_cfg", ROL_CFG}, Bit{"rol_cur", ROL_CUR}, Bit{"rol_quorum", ROL_QUORUM},
                           Bit{"rol_qmaster", ROL_QMASTER}, Bit{"rol_maydel", ROL_MAYDEL},
                           Bit{"rol_mrkdel", ROL_MRKDEL}}) {
      const auto word = role.word;
      const uint32_t mask = bit.mask;
      f.push_back(Field{std::string(role.name) + ".rol_bits." + bit.name,
                        [word, mask](const void* rec) { return YesNo((static_cast<const T*>(rec)->*word & mask) != 0); }});
    }
  }
  return f;
}

std::vector<Field> RequestFields() {
  using T = ncf_rcb_t;
  return {NUM(T, rcb_reason_bits), NUM(T, rcb_fdb_id), NUM(T, rcb_event), NUM(T, rcb_ndb_seq)};
}

std::vector<Field> NodeFields() {
  using T = ncf_ndb_t;
  std::vector<Field> f = {
      Make<T>("ndb_name", [](const T* r) { return r->ndb_name; }),
      Make<T>("ndb_realname", [](const T* r) { return r->ndb_realname; }),
      Make<T>("ndb_idp", [](const T* r) {
        char names[256] = "";
        if (r->ndb_idp) knl_net_id_to_name(r->ndb_idp, names, sizeof names);
        return std::string(names);
      }),
      NUM(T, ndb_xcnt), NUM(T, ndb_rcnt), NUM(T, ndb_credit), NUM(T, ndb_cdt_out), NUM(T, ndb_reasons),
      NUM(T, ndb_status), NUM(T, ndb_attr), NUM(T, ndb_faccnt), NUM(T, ndb_vers), NUM(T, ndb_lw_inact),
      NUM(T, ndb_sequence), NUM(T, ndb_id), NUM(T, ndb_link_protocol),
      BIT(T, "ndb_attr.attr_bits.closed", ndb_attr, NDB_AT_CLOSED),
      BIT(T, "ndb_attr.attr_bits.isolated", ndb_attr, NDB_AT_ISOLATED),
      BIT(T, "ndb_attr.attr_bits.bendian", ndb_attr, NDB_AT_BENDIAN),
      NUM(T, ndb_cn_nio_msgs_sent), NUM(T, ndb_cn_nio_tmo_sends), NUM(T, ndb_cn_nio_msgs_rcvd),
      NUM(T, ndb_cn_nio_pckts_sent), NUM(T, ndb_cn_nio_pckts_rcvd), NUM(T, ndb_cn_nio_bytes_sent),
      NUM(T, ndb_cn_nio_bytes_rcvd), NUM(T, ndb_cn_nio_writes_active), NUM(T, ndb_cn_nio_reads_active),
      NUM(T, ndb_cn_nio_seqerr), NUM(T, ndb_cn_nio_rderror), NUM(T, ndb_cn_nio_wrerror), NUM(T, ndb_cn_nio_lrcerror),
      NUM(T, ndb_cn_nio_waiting), NUM(T, ndb_cn_nio_xbufs), NUM(T, ndb_cn_nio_max_wait_xbufs),
      NUM(T, ndb_cn_nio_recv2short), NUM(T, ndb_cn_nio_recv2shortbytes), NUM(T, ndb_cn_nio_recv2long),
      NUM(T, ndb_cn_nio_recv2longbytes), NUM(T, ndb_cn_nio_lrcheader), NUM(T, ndb_cn_nio_lrctrailer),
      NUM(T, ndb_cn_nio_lrcundone), NUM(T, ndb_cn_nio_stall_1_sec), NUM(T, ndb_cn_nio_stall_3_sec),
      NUM(T, ndb_cn_nio_stall_10_sec), NUM(T, ndb_cn_nio_stall_30_sec), NUM(T, ndb_cn_nio_tot_stall),
      NUM(T, ndb_cn_nio_tot_stall_sec), NUM(T, ndb_cn_ncf_initiated), NUM(T, ndb_cn_ncf_confirmed),
      NUM(T, ndb_cn_ncf_accepted), NUM(T, ndb_cn_ncf_aborted), NUM(T, ndb_cn_ncf_rejectee),
      NUM(T, ndb_cn_ncf_link_loss), NUM(T, ndb_cn_ncf_link_gain), NUM(T, ndb_cn_ncf_queries_sent),
      NUM(T, ndb_cn_ncf_responses_rcvd), NUM(T, ndb_cn_ncf_queries_rcvd), NUM(T, ndb_cn_ncf_isolates),
      NUM(T, ndb_cn_ncf_not_isolates), NUM(T, ndb_cn_ncf_connect_timeouts), NUM(T, ndb_cn_ncf_connect_restarts),
      NUM(T, ndb_cn_ncf_connect_late_fail), NUM(T, ndb_cn_ncf_connect_late_success),
      NUM(T, ndb_cn_ncf_transport_fover), NUM(T, ndb_cn_ncf_failcode), NUM(T, ndb_cn_ncf_removes),
      NUM(T, ndb_cn_ncf_connect_state), NUM(T, ndb_cn_count_links),
      NUM(T, ndb_cn_fct_credit_used), NUM(T, ndb_cn_fct_credit_rcvd), NUM(T, ndb_cn_fct_credit_wait_secs),
      NUM(T, ndb_cn_fct_credit_reqs_rcvd), NUM(T, ndb_cn_fct_credit_grants_rcvd), NUM(T, ndb_cn_fct_credit_reqs_sent),
      NUM(T, ndb_cn_fct_credit_grants_sent),
      NUM(T, ndb_cn_link_cnv_v3_to_v2), NUM(T, ndb_cn_link_cnv_v2_to_v3),
      NUM(T, ndb_latency), NUM(T, ndb_cn_nio_bufovf), NUM(T, ndb_cn_nio_rdincmp), NUM(T, ndb_cn_nio_reading),
      NUM(T, ndb_cn_nio_writing), NUM(T, ndb_cn_ncf_ipt_msgs_sent), NUM(T, ndb_cn_ncf_ipt_msgs_rcvd),
      NUM(T, ndb_cn_ncf_pathlost), NUM(T, ndb_cn_ncf_thirdparty), NUM(T, ndb_cn_ncf_disconnect),
      NUM(T, ndb_cn_ncf_linkexit), NUM(T, ndb_cn_ncf_timeout), NUM(T, ndb_cn_ncf_protocol),
      NUM(T, ndb_cn_qrm_req_link_queue), NUM(T, ndb_cn_qrm_rsp_link_queue), NUM(T, ndb_cn_lck_req_in_link),
      NUM(T, ndb_cn_lck_req_out_link), NUM(T, ndb_cn_lck_grants_link), NUM(T, ndb_cn_link_spare_3),
      NUM(T, ndb_cn_link_spare_4), NUM(T, ndb_cn_link_spare_5),
  };
  struct Bit {
    const char* name;
    uint32_t mask;
  };
  for (const Bit& b : {Bit{"configured", NDB_CONFIGURED}, Bit{"connecting", NDB_CONNECTING},
                       Bit{"connected", NDB_CONNECTED}, Bit{"initiator", NDB_INITIATOR}, Bit{"reading", NDB_READING},
                       Bit{"writing", NDB_WRITING}, Bit{"aborted", NDB_ABORTED}, Bit{"blocked", NDB_BLOCKED},
                       Bit{"rdincmp", NDB_RDINCMP}, Bit{"rderror", NDB_RDERROR}, Bit{"wrerror", NDB_WRERROR},
                       Bit{"wbufalc", NDB_WBUFALC}, Bit{"wbufrdy", NDB_WBUFRDY}, Bit{"wbuftmo", NDB_WBUFTMO},
                       Bit{"clear", NDB_CLEAR}, Bit{"plost", NDB_PLOST}, Bit{"khndl", NDB_KHNDL},
                       Bit{"chksum", NDB_CHKSUM}, Bit{"template", NDB_TEMPLATE}, Bit{"fromtemplate", NDB_FROMTEMPLATE},
                       Bit{"tunneler", NDB_TUNNELER}, Bit{"fromtunnel", NDB_FROMTUNNEL}}) {
    const uint32_t mask = b.mask;
    f.push_back(Field{std::string("ndb_status.") + b.name,
                      [mask](const void* rec) { return YesNo((static_cast<const T*>(rec)->ndb_status & mask) != 0); }});
  }
  return f;
}

#undef NUM
#undef BIT

// The requests of any node that wait for something of this facility.
void FacilityRequests(const void* obj, const Visit& visit) {
  const auto* fdb = static_cast<const ncf_fdb_t*>(obj);
  for (ncf_ndb_t* n : g_ncf_ndbs)
    for (ncf_rcb_t* r : n->rcbs)
      if (r->rcb_fdb_id == fdb->fdb_id && !visit(r)) return;
}

}  // namespace

api_info::Path ncf_info_facility_path() { return api_info::DescribedTablePath("ncf_fdb_t", FacilityFields()); }
api_info::Path ncf_info_node_path() { return api_info::DescribedTablePath("ncf_ndb_t", NodeFields()); }

extern "C" void ncf_info_first_call(void) {
  // Where the entries hold the fields of their descriptions, which list
  // them in their documented order: every field but the texts, the message
  // buffers, the calls and what the entries keep in lists of their own.
#define P(member) API_INFO_PLACE(ncf_ndb_t, member)
  api_info::LivePlaces("ncf_ndb_t", {
      P(ndb_size), P(ndb_type), P(ndb_reservation), P(ndb_status), P(ndb_attr), P(ndb_link_protocol),
      P(ndb_link_protocol_mon), P(ndb_adjacency), P(ndb_reasons), P(ndb_credit), P(ndb_cdt_out), P(ndb_faccnt),
      P(ndb_write_time), P(ndb_latency), P(ndb_rtid), P(ndb_xbuf), P(ndb_xtid), P(ndb_btid), P(ndb_rbsz),
      P(ndb_xbsz), P(ndb_rcnt), P(ndb_xcnt), P(ndb_pxct), P(ndb_txct), P(ndb_vers), P(ndb_rmem), P(ndb_htid),
      P(ndb_reason), P(ndb_id), P(ndb_cimsg_len), P(ndb_ccmsg_len), P(ndb_lw_inact), P(ndb_lwtimr),
      P(ndb_lwqtmo), P(ndb_lw_ts), P(ndb_lw_trips), P(ndb_lw_trips_ms), P(ndb_lw_check_ts),
      P(ndb_lw_check_actn), P(ndb_lw_check_qsts), P(ndb_lw_check_qsts_err), P(ndb_lw_rsp_ts),
      P(ndb_lw_rsp_actn), P(ndb_lw_rsp_insts), P(ndb_connect_tid), P(ndb_name_type), P(ndb_cn_nio_msgs_sent),
      P(ndb_cn_nio_tmo_sends), P(ndb_cn_nio_msgs_rcvd), P(ndb_cn_nio_pckts_sent), P(ndb_cn_nio_pckts_rcvd),
      P(ndb_cn_nio_bytes_sent), P(ndb_cn_nio_bytes_rcvd), P(ndb_cn_nio_writes_active),
      P(ndb_cn_nio_reads_active), P(ndb_cn_nio_bufovf), P(ndb_cn_nio_seqerr), P(ndb_cn_nio_rdincmp),
      P(ndb_cn_nio_rderror), P(ndb_cn_nio_wrerror), P(ndb_cn_nio_lrcerror), P(ndb_cn_nio_reading),
      P(ndb_cn_nio_writing), P(ndb_cn_nio_waiting), P(ndb_cn_nio_xbufs), P(ndb_cn_nio_max_wait_xbufs),
      P(ndb_cn_nio_recv2short), P(ndb_cn_nio_recv2shortbytes), P(ndb_cn_nio_recv2long),
      P(ndb_cn_nio_recv2longbytes), P(ndb_cn_nio_lrcheader), P(ndb_cn_nio_lrctrailer), P(ndb_cn_nio_lrcundone),
      P(ndb_cn_ncf_initiated), P(ndb_cn_ncf_confirmed), P(ndb_cn_ncf_accepted), P(ndb_cn_ncf_aborted),
      P(ndb_cn_ncf_rejectee), P(ndb_cn_ncf_link_loss), P(ndb_cn_ncf_link_gain), P(ndb_cn_ncf_ipt_msgs_sent),
      P(ndb_cn_ncf_ipt_msgs_rcvd), P(ndb_cn_ncf_queries_sent), P(ndb_cn_ncf_responses_rcvd),
      P(ndb_cn_ncf_queries_rcvd), P(ndb_cn_ncf_responses_sent), P(ndb_cn_ncf_pathlost),
      P(ndb_cn_ncf_thirdparty), P(ndb_cn_ncf_disconnect), P(ndb_cn_ncf_linkexit), P(ndb_cn_ncf_timeout),
      P(ndb_cn_ncf_protocol), P(ndb_cn_ncf_isolates), P(ndb_cn_ncf_not_isolates),
      P(ndb_cn_ncf_connect_timeouts), P(ndb_cn_ncf_connect_restarts), P(ndb_cn_ncf_connect_late_fail),
      P(ndb_cn_ncf_connect_late_success), P(ndb_cn_ncf_failcode), P(ndb_cn_ncf_removes),
      P(ndb_cn_ncf_connect_state), P(ndb_cn_ncf_connect_state_mon), P(ndb_cn_ncf_transport_fover),
      P(ndb_cn_qrm_req_link_queue), P(ndb_cn_qrm_rsp_link_queue), P(ndb_cn_lck_req_in_link),
      P(ndb_cn_lck_req_out_link), P(ndb_cn_lck_grants_link), P(ndb_cn_fct_credit_used),
      P(ndb_cn_fct_credit_rcvd), P(ndb_cn_fct_credit_wait_secs), P(ndb_cn_fct_credit_reqs_rcvd),
      P(ndb_cn_fct_credit_grants_rcvd), P(ndb_cn_fct_credit_reqs_sent), P(ndb_cn_fct_credit_grants_sent),
      P(ndb_cn_nio_stall_1_sec), P(ndb_cn_nio_stall_3_sec), P(ndb_cn_nio_stall_10_sec),
      P(ndb_cn_nio_stall_30_sec), P(ndb_cn_nio_tot_stall), P(ndb_cn_nio_tot_stall_sec),
      P(ndb_cn_link_cnv_v3_to_v2), P(ndb_cn_link_cnv_v2_to_v3), P(ndb_cn_count_links), P(ndb_cn_link_spare_3),
      P(ndb_cn_link_spare_4), P(ndb_cn_link_spare_5), P(ndb_arch), P(ndb_arch_mon), P(ndb_store_only),
      P(ndb_idp), P(ndb_sequence), P(ndb_id_remote)
  });
#undef P
#define P(member) API_INFO_PLACE(ncf_fdb_t, member)
  api_info::LivePlaces("ncf_fdb_t", {
      P(fdb_nlink), P(fdb_size), P(fdb_type), P(fdb_status), P(fdb_attr), P(fdb_state), P(fdb_f_name),
      P(fdb_tidld), P(fdb_tid), P(fdb_ng_cnt), P(fdb_fecnt), P(fdb_fecdt), P(fdb_fetot), P(fdb_curcdt),
      P(fdb_trtot), P(fdb_trupd), P(fdb_trsrch), P(fdb_qmtr), P(fdb_qmbe), P(fdb_iqt_cnt), P(fdb_id),
      P(dtx_ope_flags), P(dtx_log_id), P(fdb_cn_asm_msgs_to_apps), P(fdb_cn_asm_msgs_from_apps),
      P(fdb_cn_bm_ncf_events_delivered), P(fdb_cn_bm_ncf_events_rcvd), P(fdb_cn_crm_ncf_events_rcvd),
      P(fdb_cn_crmfe_tx_rq_starts), P(fdb_cn_crmfe_tx_rq_enqs), P(fdb_cn_crmfe_tx_rq_commits),
      P(fdb_cn_crmfe_tx_rq_aborts), P(fdb_cn_crmfe_tx_accepts), P(fdb_cn_crmfe_tx_rejects),
      P(fdb_cn_crmfe_tx_replays), P(fdb_cn_crmrt_tx_rq_starts), P(fdb_cn_crmrt_tx_rq_enqs),
      P(fdb_cn_crmrt_tx_rq_commits), P(fdb_cn_crmrt_tx_rq_aborts), P(fdb_cn_crmrt_tx_accepts),
      P(fdb_cn_crmrt_tx_rejects), P(fdb_cn_crmbe_tx_rq_starts), P(fdb_cn_crmbe_tx_rq_enqs),
      P(fdb_cn_crmbe_tx_rq_commits), P(fdb_cn_crmbe_tx_rq_aborts), P(fdb_cn_crmbe_tx_accepts),
      P(fdb_cn_crmbe_tx_rejects), P(fdb_cn_crmbe_tx_rtr_forgets), P(fdb_cn_crmbe_crps_requested),
      P(fdb_cn_rsc_gettxdst_calls), P(fdb_cn_rsc_gettxdst_success), P(fdb_cn_rsc_gettxdst_key_failure),
      P(fdb_cn_rsc_gettxdst_unknown_arch), P(fdb_cn_rsc_getevtdst_calls), P(fdb_cn_rsc_getevtdst_success),
      P(fdb_cn_rsc_gettxsrv_calls), P(fdb_cn_rsc_gettxsrv_success), P(fdb_cn_rsc_getevtrcv_calls),
      P(fdb_cn_rsc_getevtrcv_success), P(fdb_cn_rsc_fe_nodes), P(fdb_cn_rsc_be_nodes),
      P(fdb_cn_rsc_tr_server_classes), P(fdb_cn_rsc_be_server_classes), P(fdb_cn_rsc_server_chans),
      P(fdb_cn_rsc_requester_chans), P(fdb_cn_ncf_tr_fe_loss), P(fdb_cn_ncf_tr_be_loss),
      P(fdb_cn_ncf_tr_fe_gain), P(fdb_cn_ncf_tr_be_gain), P(fdb_cn_ncf_tr_fqm_loss), P(fdb_cn_ncf_fe_tr_loss),
      P(fdb_cn_ncf_fe_tr_nocur), P(fdb_cn_ncf_fe_tr_gain), P(fdb_cn_ncf_be_tr_loss), P(fdb_cn_ncf_be_tr_gain),
      P(fdb_cn_ncf_fqm_tr_loss), P(fdb_cn_qrm_req_fac_queue), P(fdb_cn_qrm_rsp_fac_queue),
      P(fdb_cn_quo_tr_negos), P(fdb_cn_quo_be_negos), P(fdb_cn_quo_roles), P(fdb_cn_quo_cfg_rejects),
      P(fdb_cn_quo_atr_rejects), P(fdb_cn_quo_viw_rejects), P(fdb_cn_quo_rjct_from), P(fdb_cn_quo_tr_bes_cnf),
      P(fdb_cn_quo_tr_bes_rch), P(fdb_cn_quo_tr_bes_qrt), P(fdb_cn_quo_tr_trs_cnf), P(fdb_cn_quo_tr_trs_rch),
      P(fdb_cn_quo_tr_trs_qrt), P(fdb_cn_quo_be_bes_cnf), P(fdb_cn_quo_be_bes_rch), P(fdb_cn_quo_be_bes_qrt),
      P(fdb_cn_quo_be_trs_cnf), P(fdb_cn_quo_be_trs_rch), P(fdb_cn_quo_be_trs_qrt), P(fdb_cn_quo_tr_mdps),
      P(fdb_cn_quo_be_mdps), P(fdb_cn_quo_tr_dmrs), P(fdb_cn_quo_be_dmrs), P(fdb_cn_quo_tr_state),
      P(fdb_cn_quo_be_state), P(fdb_cn_lck_holder), P(fdb_cn_lck_quelen), P(fdb_cn_fct_fe_to_tr_credit_used),
      P(fdb_cn_fct_fe_to_tr_credit_rcvd), P(fdb_cn_fct_fe_to_tr_credit_avl), P(fdb_cn_fct_fe_to_tr_wait_secs),
      P(fdb_cn_fct_fe_to_tr_reqs_sent), P(fdb_cn_fct_fe_to_tr_grants_sent), P(fdb_cn_fct_fe_to_tr_reqs_rcvd),
      P(fdb_cn_fct_fe_to_tr_grants_rcvd), P(fdb_cn_fct_tr_to_fe_credit_used),
      P(fdb_cn_fct_tr_to_fe_credit_rcvd), P(fdb_cn_fct_tr_to_fe_credit_avl), P(fdb_cn_fct_tr_to_fe_wait_secs),
      P(fdb_cn_fct_tr_to_fe_reqs_sent), P(fdb_cn_fct_tr_to_fe_grants_sent), P(fdb_cn_fct_tr_to_fe_reqs_rcvd),
      P(fdb_cn_fct_tr_to_fe_grants_rcvd), P(fdb_cn_fct_be_to_tr_credit_used),
      P(fdb_cn_fct_be_to_tr_credit_rcvd), P(fdb_cn_fct_be_to_tr_credit_avl), P(fdb_cn_fct_be_to_tr_wait_secs),
      P(fdb_cn_fct_be_to_tr_reqs_sent), P(fdb_cn_fct_be_to_tr_grants_sent), P(fdb_cn_fct_be_to_tr_reqs_rcvd),
      P(fdb_cn_fct_be_to_tr_grants_rcvd), P(fdb_cn_fct_tr_to_be_credit_used),
      P(fdb_cn_fct_tr_to_be_credit_rcvd), P(fdb_cn_fct_tr_to_be_credit_avl), P(fdb_cn_fct_tr_to_be_wait_secs),
      P(fdb_cn_fct_tr_to_be_reqs_sent), P(fdb_cn_fct_tr_to_be_grants_sent), P(fdb_cn_fct_tr_to_be_reqs_rcvd),
      P(fdb_cn_fct_tr_to_be_grants_rcvd), P(fdb_cn_fct_brd_to_tr_credit_used),
      P(fdb_cn_fct_brd_to_tr_credit_rcvd), P(fdb_cn_fct_brd_to_tr_credit_avl),
      P(fdb_cn_fct_brd_to_tr_wait_secs), P(fdb_cn_fct_brd_to_tr_reqs_sent), P(fdb_cn_fct_brd_to_tr_grants_sent),
      P(fdb_cn_fct_brd_to_tr_reqs_rcvd), P(fdb_cn_fct_brd_to_tr_grants_rcvd),
      P(fdb_cn_fct_brd_to_be_credit_used), P(fdb_cn_fct_brd_to_be_credit_rcvd),
      P(fdb_cn_fct_brd_to_be_credit_avl), P(fdb_cn_fct_brd_to_be_wait_secs), P(fdb_cn_fct_brd_to_be_reqs_sent),
      P(fdb_cn_fct_brd_to_be_grants_sent), P(fdb_cn_fct_brd_to_be_reqs_rcvd),
      P(fdb_cn_fct_brd_to_be_grants_rcvd), P(fdb_cn_fct_nr_fac_link_blocks), P(fdb_cn_fct_nr_crd_req_q_entries),
      P(fdb_cn_fct_min_brd_out_rate), P(fdb_cn_ncf_fe_state), P(fdb_cn_ncf_fe_in_prog),
      P(fdb_cn_ncf_fe_rjct_sts), P(fdb_cn_ncf_fe_searches), P(fdb_cn_ncf_fe_quo_loss), P(fdb_cn_ncf_fe_balance),
      P(fdb_cn_fct_rq_fac_blkd), P(fdb_cn_fct_sr_fac_blkd), P(fdb_cn_fct_brd_fac_blkd),
      P(fdb_cn_dtx_inquire_calls), P(fdb_cn_dtx_inquire_success), P(fdb_cn_dtx_inquire_failure),
      P(fdb_cn_dtx_inquire_failcode), P(fdb_cn_dtx_inquire_elapse), P(fdb_cn_dtx_inquire_busy),
      P(fdb_cn_dtx_set_calls), P(fdb_cn_dtx_set_success), P(fdb_cn_dtx_set_failure), P(fdb_cn_dtx_set_failcode),
      P(fdb_cn_dtx_set_elapse), P(fdb_cn_dtx_set_busy), P(fdb_cn_dtx_inquire_tkj_enq),
      P(fdb_cn_dtx_inquire_tkj_voted), P(fdb_cn_dtx_inquire_tkj_commit), P(fdb_cn_dtx_inquire_tkj_abort),
      P(fdb_cn_dtx_inquire_tkj_done), P(fdb_cn_dtx_inquire_tkj_other), P(fdb_cn_dtx_inquire_prepared),
      P(fdb_cn_dtx_inquire_committed), P(fdb_cn_dtx_inquire_aborted), P(fdb_cn_dtx_inquire_unknown),
      P(fdb_cn_dtx_inquire_other), P(fdb_cn_dtx_inquire_error), P(fdb_cn_dtx_set_tkj_enq),
      P(fdb_cn_dtx_set_tkj_voted), P(fdb_cn_dtx_set_tkj_commit), P(fdb_cn_dtx_set_tkj_abort),
      P(fdb_cn_dtx_set_tkj_done), P(fdb_cn_dtx_set_tkj_other), P(fdb_cn_dtx_set_prepared),
      P(fdb_cn_dtx_set_committed), P(fdb_cn_dtx_set_aborted), P(fdb_cn_dtx_set_unknown),
      P(fdb_cn_dtx_set_other), P(fdb_cn_dtx_set_error), P(fdb_cn_rfb_tr_nobe), P(fdb_cn_rfb_tr_be_qry),
      P(fdb_cn_rfb_tr_be_qryfail), P(fdb_cn_rfb_tr_timerset), P(fdb_cn_rfb_tr_qevents), P(fdb_cn_rfb_be_notr),
      P(fdb_cn_rfb_be_qryin), P(fdb_cn_rfb_be_qevents), P(fdb_cn_rfb_be_tr_qry), P(fdb_cn_rfb_be_tr_qryfail),
      P(fdb_cn_rfb_trs_qryin), P(fdb_cn_rfb_trs_msgopt), P(fdb_cn_rfb_trs_fe_msgs), P(fdb_cn_rfb_trs_fe_qry),
      P(fdb_cn_rfb_trs_maxdepth), P(fdb_newtr_count), P(fdb_newtr_srchcntxt), P(fdb_cn_facility_spare_1),
      P(fdb_cn_facility_spare_2), P(fdb_cn_facility_spare_3), P(fdb_cn_facility_spare_4),
      P(fdb_cn_facility_spare_5)
  });
#undef P
#define P(member) API_INFO_PLACE(ncf_fac_t, member)
  api_info::LivePlaces("ncf_fac_t", {
      P(fac_nlink), P(fac_size), P(fac_type), P(fac_status_bits), P(fac_fe), P(fac_tr), P(fac_be), P(fac_attr),
      P(fac_event_bits), P(fac_ndb), P(fac_ifn), P(fac_rfn), P(fac_fecnt), P(fac_fecdt), P(fac_cputyp),
      P(fac_fepref), P(fac_reasons), P(fac_newtr_tmrid), P(fac_newtr_run_timer_id), P(fac_sort_id)
  });
#undef P
#define P(member) API_INFO_PLACE(ncf_rcb_t, member)
  api_info::LivePlaces("ncf_rcb_t", {
      P(rcb_size), P(rcb_type), P(rcb_reason_bits), P(rcb_facb), P(rcb_event)
  });
#undef P
  // A facility is known to the routing core by its declaration record,
  // made when the facility is gained here: the records, in the order they
  // were made, are the objects; the facility entry of each, that entry's
  // memberships and waiting requests, and the record's key segments are
  // read with it.
  api_info::InfoClass fac;
  fac.name = "fac";
  fac.name_field = "fdb_f_name";
  fac.fold_case = true;
  fac.objects = [](const Visit& visit) {
    for (const auto& d : rsc_all_fads())
      if (!visit(d.get())) return;
  };
  auto facility_of = [](const void* obj) { return static_cast<const rsc_fad_t*>(obj)->fad_facid; };
  fac.paths.push_back(rsc_info_facility_declaration_path());
  api_info::Path facility = ncf_info_facility_path();
  facility.related = [facility_of](const void* obj, const Visit& visit) {
    if (const ncf_fdb_t* f = facility_of(obj)) visit(f);
  };
  fac.paths.push_back(facility);
  fac.counters_path = 1;  // the facility entry's
  api_info::Path members = api_info::DescribedTablePath("ncf_fac_t", MembershipFields());
  members.related = [facility_of](const void* obj, const Visit& visit) {
    if (const ncf_fdb_t* f = facility_of(obj))
      for (ncf_fac_t* m : f->members)
        if (!visit(m)) return;
  };
  fac.paths.push_back(members);
  api_info::Path requests = api_info::DescribedTablePath("ncf_rcb_t", RequestFields());
  requests.related = [facility_of](const void* obj, const Visit& visit) {
    if (const ncf_fdb_t* f = facility_of(obj)) FacilityRequests(f, visit);
  };
  fac.paths.push_back(requests);
  fac.paths.push_back(rsc_info_facility_segments_path());
  api_info::RegisterClass(std::move(fac));

  api_info::InfoClass lnk;
  lnk.name = "lnk";
  lnk.name_field = "ndb_name";
  lnk.fold_case = true;
  lnk.objects = [](const Visit& visit) {
    for (ncf_ndb_t* n : g_ncf_ndbs)
      if (!visit(n)) return;
  };
  lnk.paths.push_back(ncf_info_node_path());
  members.related = [](const void* obj, const Visit& visit) {
    for (ncf_fac_t* m : static_cast<const ncf_ndb_t*>(obj)->facs)
      if (!visit(m)) return;
  };
  lnk.paths.push_back(members);
  requests.related = [](const void* obj, const Visit& visit) {
    for (ncf_rcb_t* r : static_cast<const ncf_ndb_t*>(obj)->rcbs)
      if (!visit(r)) return;
  };
  lnk.paths.push_back(requests);
  api_info::RegisterClass(std::move(lnk));
}
