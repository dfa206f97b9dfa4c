// The network configuration's record and message types, registered with
// the data descriptions under their fixed numbers: the link set-up records,
// the configuration messages with their payloads, and the bit sets and
// enumerations they carry. The numbers travel with query packets and drive
// the conversion for partners of another architecture; a subsystem's types
// are looked up from its first number on, so none may be left out. The
// database records (heads, node, facility and membership entries, role
// control blocks) are described in their documented layout, for the
// inspection commands; the engine's own objects never travel. The node
// entry's transport handle is the kernel's registered handle type, as this
// host holds it (an address and a check word). A role control block holds
// its facility by number and its node by handle.
#include <string>

#include "router/lib/kernel/ddc.h"
#include "router/lib/netcfg/rsc_engine.h"
#include "router/lib/netcfg/netcfg.h"

namespace {

const ddc_type_def_t kTypes[] = {
      {401, "ncf_hdr_t", 4, "%ULhdr_unused"},
      {402, "ncf_ndb_hdr_t", 4, "%ULhdr_unused"},
      {403, "ncf_fdb_hdr_t", 4, "%ULhdr_unused"},
      {404, "ncf_fac_hdr_t", 4, "%ULhdr_unused"},
      {405, "ncf_ndb_att_bits_t", 4, "%3FL(closed,isolated,bendian)ndb_attr"},
      {406, "ncf_ndb_reservation_bits_t", 4, "%4FL(rptloss,rptgain,rptrjct,lwact)ndb_reservation"},
      {407, "ncf_ndb_link_protocol_t", 4, "%E(ncf_none,ncf_vnp,ncf_tcp,ncf_local)ndb_link_protocol"},
      {408, "ncf_ndb_adjacency_t", 4, "%E(ncf_adj_noinit,ncf_adj_self,ncf_adj_neighbour,ncf_adj_remote)ndb_adjacency"},
      {409, "ncf_ndb_arch_t", 4, "%E(ncf_arch_qbxv2,ncf_arch_kqv,ncf_arch_sorbel,ncf_arch_i386,ncf_arch_pa_risc,ncf_arch_rs6000,"
       "ncf_arch_mips,ncf_arch_sparc,ncf_arch_power_pc,ncf_arch_68000,ncf_arch_error,ncf_arch_unknown)ndb_arch"},
      {410, "ncf_name_t", 4, "%E(ncf_type_unknown,ncf_realname,ncf_tunnelname,ncf_vnppref,ncf_tcppref)ndb_name_type"},
      {411, "ncf_ndb_t", 0,
       "%UWndb_size%UBndb_type%O(ncf_ndb_reservation_bits_t)ndb_reservation%C*ndb_name%C*ndb_realname"
       "%22FL(configured,connecting,connected,initiator,reading,writing,aborted,blocked,rdincmp,rderror,wrerror,wbufalc,wbufrdy,wbuftmo,clear,plost,khndl,chksum,template,fromtemplate,tunneler,fromtunnel)ndb_status"
       "%O(ncf_ndb_att_bits_t)ndb_attr%O(ncf_ndb_link_protocol_t)ndb_link_protocol%ULndb_link_protocol_mon"
       "%O(ncf_ndb_adjacency_t)ndb_adjacency%ULndb_reasons%ULndb_credit%ULndb_cdt_out%UWndb_faccnt"
       "%ULndb_write_time%ULndb_latency%UL*ndb_rbuf%ULndb_rtid%UL*ndb_xbuf%ULndb_xtid%ULndb_btid%ULndb_rbsz"
       "%ULndb_xbsz%UWndb_rcnt%UWndb_xcnt%UWndb_pxct%UWndb_txct%ULndb_vers%UWndb_rmem%ULndb_htid"
       "%SLndb_reason%ULndb_id%UC*ndb_cimsg%ULndb_cimsg_len%UC*ndb_ccmsg%ULndb_ccmsg_len%ULndb_lw_inact"
       "%ULndb_lwtimr%ULndb_lwqtmo%ULndb_lw_ts%ULndb_lw_trips%ULndb_lw_trips_ms%ULndb_lw_check_ts"
       "%E(ncf_c_none,ncf_noaction,ncf_set_timer,ncf_sent_query,ncf_advance_timer)ndb_lw_check_actn"
       "%ULndb_lw_check_qsts%ULndb_lw_check_qsts_err%ULndb_lw_rsp_ts"
       "%E(ncf_r_none,ncf__r_noaction,ncf_r_set_timer,ncf_r_isolate)ndb_lw_rsp_actn%ULndb_lw_rsp_insts"
       "%ULndb_connect_tid%O(ncf_name_t)ndb_name_type%ULndb_cn_nio_msgs_sent%ULndb_cn_nio_tmo_sends"
       "%ULndb_cn_nio_msgs_rcvd%ULndb_cn_nio_pckts_sent%ULndb_cn_nio_pckts_rcvd%ULndb_cn_nio_bytes_sent"
       "%ULndb_cn_nio_bytes_rcvd%ULndb_cn_nio_writes_active%ULndb_cn_nio_reads_active%ULndb_cn_nio_bufovf"
       "%ULndb_cn_nio_seqerr%ULndb_cn_nio_rdincmp%ULndb_cn_nio_rderror%ULndb_cn_nio_wrerror"
       "%ULndb_cn_nio_lrcerror%ULndb_cn_nio_reading%ULndb_cn_nio_writing%ULndb_cn_nio_waiting"
       "%ULndb_cn_nio_xbufs%ULndb_cn_nio_max_wait_xbufs%ULndb_cn_nio_recv2short%ULndb_cn_nio_recv2shortbytes"
       "%ULndb_cn_nio_recv2long%ULndb_cn_nio_recv2longbytes%ULndb_cn_nio_lrcheader%ULndb_cn_nio_lrctrailer"
       "%ULndb_cn_nio_lrcundone%ULndb_cn_ncf_initiated%ULndb_cn_ncf_confirmed%ULndb_cn_ncf_accepted"
       "%ULndb_cn_ncf_aborted%ULndb_cn_ncf_rejectee%ULndb_cn_ncf_link_loss%ULndb_cn_ncf_link_gain"
       "%ULndb_cn_ncf_ipt_msgs_sent%ULndb_cn_ncf_ipt_msgs_rcvd%ULndb_cn_ncf_queries_sent"
       "%ULndb_cn_ncf_responses_rcvd%ULndb_cn_ncf_queries_rcvd%ULndb_cn_ncf_responses_sent"
       "%ULndb_cn_ncf_pathlost%ULndb_cn_ncf_thirdparty%ULndb_cn_ncf_disconnect%ULndb_cn_ncf_linkexit"
       "%ULndb_cn_ncf_timeout%ULndb_cn_ncf_protocol%ULndb_cn_ncf_isolates%ULndb_cn_ncf_not_isolates"
       "%ULndb_cn_ncf_connect_timeouts%ULndb_cn_ncf_connect_restarts%ULndb_cn_ncf_connect_late_fail"
       "%ULndb_cn_ncf_connect_late_success%SLndb_cn_ncf_failcode%C*ndb_cn_ncf_failtext%SLndb_cn_ncf_removes"
       "%SLndb_cn_ncf_connect_state%ULndb_cn_ncf_connect_state_mon%ULndb_cn_ncf_transport_fover"
       "%ULndb_cn_qrm_req_link_queue%ULndb_cn_qrm_rsp_link_queue%ULndb_cn_lck_req_in_link"
       "%ULndb_cn_lck_req_out_link%ULndb_cn_lck_grants_link%ULndb_cn_fct_credit_used"
       "%ULndb_cn_fct_credit_rcvd%ULndb_cn_fct_credit_wait_secs%ULndb_cn_fct_credit_reqs_rcvd"
       "%ULndb_cn_fct_credit_grants_rcvd%ULndb_cn_fct_credit_reqs_sent%ULndb_cn_fct_credit_grants_sent"
       "%ULndb_cn_nio_stall_1_sec%ULndb_cn_nio_stall_3_sec%ULndb_cn_nio_stall_10_sec"
       "%ULndb_cn_nio_stall_30_sec%ULndb_cn_nio_tot_stall%ULndb_cn_nio_tot_stall_sec"
       "%ULndb_cn_link_cnv_v3_to_v2%ULndb_cn_link_cnv_v2_to_v3%ULndb_cn_count_links%ULndb_cn_link_spare_3"
       "%ULndb_cn_link_spare_4%ULndb_cn_link_spare_5%O(ncf_ndb_arch_t)ndb_arch%SLndb_arch_mon"
       "%O(knl_net_full_id_t)ndb_store_only%UL*ndb_idp%ULndb_sequence%O(knl_net_full_id_t)ndb_id_remote"
       "%O(knl_net_handle_t)ndb_knlhdl"},
      {412, "ncf_fdb_attr_t", 4, "%32FL(is_fe,is_rtr,is_be,fe_call_out,tr_call_out,be_call_out,jou_enable,no_currou,feshare,qrt_chk,"
       "fac_sorted,unused_bit_12,unused_bit_13,unused_bit_14,unused_bit_15,unused_bit_16,unused_bit_17,unused_bit_18,unused_bit_19,unused_bit_20,unused_bit_21,unused_bit_22,unused_bit_23,unused_bit_24,unused_bit_25,unused_bit_26,unused_bit_27,unused_bit_28,unused_bit_29,unused_bit_30,unused_bit_31,unused_bit_32)fdb_attr"},
      {413, "ncf_fdb_status_t", 4, "%7FL(initial,spare,currtr,qm_tr,qm_be,started,markdel)fdb_status"},
      {414, "ncf_fdb_state_t", 4, "%3FL(delpend,tr_qrt,be_qrt)fdb_state"},
      {415, "ncf_fdb_trsrch_t", 4, "%E(ncf_unused,ncf_waiting,ncf_cncting,ncf_asking,ncf_abort,ncf_current)fdb_trsrch"},
      {416, "ncf_fdb_t", 0,
       "%UL*fdb_nlink%UWfdb_size%UBfdb_type%O(ncf_fdb_status_t)fdb_status%O(ncf_fdb_attr_t)fdb_attr"
       "%O(ncf_fdb_state_t)fdb_state%32Cfdb_f_name%ULfdb_tidld%ULfdb_tid%UWfdb_ng_cnt%UWfdb_fecnt"
       "%UWfdb_fecdt%UWfdb_fetot%UWfdb_curcdt%UWfdb_trtot%UWfdb_trupd%O(ncf_fdb_trsrch_t)fdb_trsrch"
       "%UL*fdb_qmtr%UL*fdb_qmbe%ULfdb_iqt_cnt%ULfdb_id%ULdtx_ope_flags%16UBdtx_log_id"
       "%ULfdb_cn_asm_msgs_to_apps%ULfdb_cn_asm_msgs_from_apps%ULfdb_cn_bm_ncf_events_delivered"
       "%ULfdb_cn_bm_ncf_events_rcvd%ULfdb_cn_crm_ncf_events_rcvd%ULfdb_cn_crmfe_tx_rq_starts"
       "%ULfdb_cn_crmfe_tx_rq_enqs%ULfdb_cn_crmfe_tx_rq_commits%ULfdb_cn_crmfe_tx_rq_aborts"
       "%ULfdb_cn_crmfe_tx_accepts%ULfdb_cn_crmfe_tx_rejects%ULfdb_cn_crmfe_tx_replays"
       "%ULfdb_cn_crmrt_tx_rq_starts%ULfdb_cn_crmrt_tx_rq_enqs%ULfdb_cn_crmrt_tx_rq_commits"
       "%ULfdb_cn_crmrt_tx_rq_aborts%ULfdb_cn_crmrt_tx_accepts%ULfdb_cn_crmrt_tx_rejects"
       "%ULfdb_cn_crmbe_tx_rq_starts%ULfdb_cn_crmbe_tx_rq_enqs%ULfdb_cn_crmbe_tx_rq_commits"
       "%ULfdb_cn_crmbe_tx_rq_aborts%ULfdb_cn_crmbe_tx_accepts%ULfdb_cn_crmbe_tx_rejects"
       "%ULfdb_cn_crmbe_tx_rtr_forgets%ULfdb_cn_crmbe_crps_requested%ULfdb_cn_rsc_gettxdst_calls"
       "%ULfdb_cn_rsc_gettxdst_success%ULfdb_cn_rsc_gettxdst_key_failure%ULfdb_cn_rsc_gettxdst_unknown_arch"
       "%ULfdb_cn_rsc_getevtdst_calls%ULfdb_cn_rsc_getevtdst_success%ULfdb_cn_rsc_gettxsrv_calls"
       "%ULfdb_cn_rsc_gettxsrv_success%ULfdb_cn_rsc_getevtrcv_calls%ULfdb_cn_rsc_getevtrcv_success"
       "%ULfdb_cn_rsc_fe_nodes%ULfdb_cn_rsc_be_nodes%ULfdb_cn_rsc_tr_server_classes"
       "%ULfdb_cn_rsc_be_server_classes%ULfdb_cn_rsc_server_chans%ULfdb_cn_rsc_requester_chans"
       "%ULfdb_cn_ncf_tr_fe_loss%ULfdb_cn_ncf_tr_be_loss%ULfdb_cn_ncf_tr_fe_gain%ULfdb_cn_ncf_tr_be_gain"
       "%ULfdb_cn_ncf_tr_fqm_loss%ULfdb_cn_ncf_fe_tr_loss%ULfdb_cn_ncf_fe_tr_nocur%ULfdb_cn_ncf_fe_tr_gain"
       "%ULfdb_cn_ncf_be_tr_loss%ULfdb_cn_ncf_be_tr_gain%ULfdb_cn_ncf_fqm_tr_loss%ULfdb_cn_qrm_req_fac_queue"
       "%ULfdb_cn_qrm_rsp_fac_queue%ULfdb_cn_quo_tr_negos%ULfdb_cn_quo_be_negos%ULfdb_cn_quo_roles"
       "%ULfdb_cn_quo_cfg_rejects%ULfdb_cn_quo_atr_rejects%ULfdb_cn_quo_viw_rejects%ULfdb_cn_quo_rjct_from"
       "%ULfdb_cn_quo_tr_bes_cnf%ULfdb_cn_quo_tr_bes_rch%ULfdb_cn_quo_tr_bes_qrt%ULfdb_cn_quo_tr_trs_cnf"
       "%ULfdb_cn_quo_tr_trs_rch%ULfdb_cn_quo_tr_trs_qrt%ULfdb_cn_quo_be_bes_cnf%ULfdb_cn_quo_be_bes_rch"
       "%ULfdb_cn_quo_be_bes_qrt%ULfdb_cn_quo_be_trs_cnf%ULfdb_cn_quo_be_trs_rch%ULfdb_cn_quo_be_trs_qrt"
       "%ULfdb_cn_quo_tr_mdps%ULfdb_cn_quo_be_mdps%ULfdb_cn_quo_tr_dmrs%ULfdb_cn_quo_be_dmrs"
       "%ULfdb_cn_quo_tr_state%ULfdb_cn_quo_be_state%ULfdb_cn_lck_holder%ULfdb_cn_lck_quelen"
       "%ULfdb_cn_fct_fe_to_tr_credit_used%ULfdb_cn_fct_fe_to_tr_credit_rcvd"
       "%SLfdb_cn_fct_fe_to_tr_credit_avl%ULfdb_cn_fct_fe_to_tr_wait_secs%ULfdb_cn_fct_fe_to_tr_reqs_sent"
       "%ULfdb_cn_fct_fe_to_tr_grants_sent%ULfdb_cn_fct_fe_to_tr_reqs_rcvd%ULfdb_cn_fct_fe_to_tr_grants_rcvd"
       "%ULfdb_cn_fct_tr_to_fe_credit_used%ULfdb_cn_fct_tr_to_fe_credit_rcvd"
       "%SLfdb_cn_fct_tr_to_fe_credit_avl%ULfdb_cn_fct_tr_to_fe_wait_secs%ULfdb_cn_fct_tr_to_fe_reqs_sent"
       "%ULfdb_cn_fct_tr_to_fe_grants_sent%ULfdb_cn_fct_tr_to_fe_reqs_rcvd%ULfdb_cn_fct_tr_to_fe_grants_rcvd"
       "%ULfdb_cn_fct_be_to_tr_credit_used%ULfdb_cn_fct_be_to_tr_credit_rcvd"
       "%SLfdb_cn_fct_be_to_tr_credit_avl%ULfdb_cn_fct_be_to_tr_wait_secs%ULfdb_cn_fct_be_to_tr_reqs_sent"
       "%ULfdb_cn_fct_be_to_tr_grants_sent%ULfdb_cn_fct_be_to_tr_reqs_rcvd%ULfdb_cn_fct_be_to_tr_grants_rcvd"
       "%ULfdb_cn_fct_tr_to_be_credit_used%ULfdb_cn_fct_tr_to_be_credit_rcvd"
       "%SLfdb_cn_fct_tr_to_be_credit_avl%ULfdb_cn_fct_tr_to_be_wait_secs%ULfdb_cn_fct_tr_to_be_reqs_sent"
       "%ULfdb_cn_fct_tr_to_be_grants_sent%ULfdb_cn_fct_tr_to_be_reqs_rcvd%ULfdb_cn_fct_tr_to_be_grants_rcvd"
       "%ULfdb_cn_fct_brd_to_tr_credit_used%ULfdb_cn_fct_brd_to_tr_credit_rcvd"
       "%SLfdb_cn_fct_brd_to_tr_credit_avl%ULfdb_cn_fct_brd_to_tr_wait_secs%ULfdb_cn_fct_brd_to_tr_reqs_sent"
       "%ULfdb_cn_fct_brd_to_tr_grants_sent%ULfdb_cn_fct_brd_to_tr_reqs_rcvd"
       "%ULfdb_cn_fct_brd_to_tr_grants_rcvd%ULfdb_cn_fct_brd_to_be_credit_used"
       "%ULfdb_cn_fct_brd_to_be_credit_rcvd%SLfdb_cn_fct_brd_to_be_credit_avl"
       "%ULfdb_cn_fct_brd_to_be_wait_secs%ULfdb_cn_fct_brd_to_be_reqs_sent"
       "%ULfdb_cn_fct_brd_to_be_grants_sent%ULfdb_cn_fct_brd_to_be_reqs_rcvd"
       "%ULfdb_cn_fct_brd_to_be_grants_rcvd%ULfdb_cn_fct_nr_fac_link_blocks"
       "%ULfdb_cn_fct_nr_crd_req_q_entries%ULfdb_cn_fct_min_brd_out_rate%ULfdb_cn_ncf_fe_state"
       "%ULfdb_cn_ncf_fe_in_prog%ULfdb_cn_ncf_fe_rjct_sts%ULfdb_cn_ncf_fe_searches%ULfdb_cn_ncf_fe_quo_loss"
       "%ULfdb_cn_ncf_fe_balance%ULfdb_cn_fct_rq_fac_blkd%ULfdb_cn_fct_sr_fac_blkd%ULfdb_cn_fct_brd_fac_blkd"
       "%ULfdb_cn_dtx_inquire_calls%ULfdb_cn_dtx_inquire_success%ULfdb_cn_dtx_inquire_failure"
       "%ULfdb_cn_dtx_inquire_failcode%ULfdb_cn_dtx_inquire_elapse%ULfdb_cn_dtx_inquire_busy"
       "%ULfdb_cn_dtx_set_calls%ULfdb_cn_dtx_set_success%ULfdb_cn_dtx_set_failure%ULfdb_cn_dtx_set_failcode"
       "%ULfdb_cn_dtx_set_elapse%ULfdb_cn_dtx_set_busy%ULfdb_cn_dtx_inquire_tkj_enq"
       "%ULfdb_cn_dtx_inquire_tkj_voted%ULfdb_cn_dtx_inquire_tkj_commit%ULfdb_cn_dtx_inquire_tkj_abort"
       "%ULfdb_cn_dtx_inquire_tkj_done%ULfdb_cn_dtx_inquire_tkj_other%ULfdb_cn_dtx_inquire_prepared"
       "%ULfdb_cn_dtx_inquire_committed%ULfdb_cn_dtx_inquire_aborted%ULfdb_cn_dtx_inquire_unknown"
       "%ULfdb_cn_dtx_inquire_other%ULfdb_cn_dtx_inquire_error%ULfdb_cn_dtx_set_tkj_enq"
       "%ULfdb_cn_dtx_set_tkj_voted%ULfdb_cn_dtx_set_tkj_commit%ULfdb_cn_dtx_set_tkj_abort"
       "%ULfdb_cn_dtx_set_tkj_done%ULfdb_cn_dtx_set_tkj_other%ULfdb_cn_dtx_set_prepared"
       "%ULfdb_cn_dtx_set_committed%ULfdb_cn_dtx_set_aborted%ULfdb_cn_dtx_set_unknown%ULfdb_cn_dtx_set_other"
       "%ULfdb_cn_dtx_set_error%ULfdb_cn_rfb_tr_nobe%ULfdb_cn_rfb_tr_be_qry%ULfdb_cn_rfb_tr_be_qryfail"
       "%ULfdb_cn_rfb_tr_timerset%ULfdb_cn_rfb_tr_qevents%ULfdb_cn_rfb_be_notr%ULfdb_cn_rfb_be_qryin"
       "%ULfdb_cn_rfb_be_qevents%ULfdb_cn_rfb_be_tr_qry%ULfdb_cn_rfb_be_tr_qryfail%ULfdb_cn_rfb_trs_qryin"
       "%ULfdb_cn_rfb_trs_msgopt%ULfdb_cn_rfb_trs_fe_msgs%ULfdb_cn_rfb_trs_fe_qry%ULfdb_cn_rfb_trs_maxdepth"
       "%ULfdb_newtr_count%ULfdb_newtr_srchcntxt%ULfdb_cn_facility_spare_1%ULfdb_cn_facility_spare_2"
       "%ULfdb_cn_facility_spare_3%ULfdb_cn_facility_spare_4%ULfdb_cn_facility_spare_5"},
      {417, "ncf_fac_reason_t", 4, "%4FL(fetrlnk,trfelnk,trbelnk,betrlnk)fac_reasons"},
      {418, "ncf_role_t", 4, "%6FL(rol_cfg,rol_cur,rol_quorum,rol_qmaster,rol_maydel,rol_mrkdel)role"},
      {419, "ncf_fac_t", 0,
       "%UL*fac_nlink%UWfac_size%UBfac_type%1FL(init_compl)fac_status_bits%O(ncf_role_t)fac_fe"
       "%O(ncf_role_t)fac_tr%O(ncf_role_t)fac_be%O(ncf_fdb_attr_t)fac_attr"
       "%32FL(rtr_fe_loss,rtr_be_loss,rtr_fe_gain,rtr_be_gain,rtr_fqm_loss,rtr_fqm_gain,fe_rtr_loss,fe_rtr_nocur,fe_rtr_gain,be_rtr_loss,be_rtr_gain,be_fqm_gain,fqm_rtr_loss,delete_loss,spare_event_14,spare_event_15,spare_event_16,spare_event_17,spare_event_18,spare_event_19,spare_event_20,spare_event_21,spare_event_22,spare_event_23,spare_event_24,spare_event_25,spare_event_26,spare_event_27,spare_event_28,spare_event_29,spare_event_30,spare_event_31)fac_event_bits"
       "%UL*fac_ndb%UL*fac_ifn%ULfac_rfn%UWfac_fecnt%UWfac_fecdt%UWfac_cputyp%UBfac_fepref"
       "%O(ncf_fac_reason_t)fac_reasons%ULfac_newtr_tmrid%ULfac_newtr_run_timer_id%ULfac_sort_id"},
      {420, "ncf_trfac_t", sizeof(void*), "%UL*trfac"},
      {421, "ncf_rlp_t", 8, "%UWrlp_addr%UWrlp_power%UWrlp_facs%UWrlp_fes"},
      {422, "ncf_rlt_t", 20, "%UWrlt_size%UBrlt_type%1FL(none)rlt_status_bits%ULrlt_tr_cnt%O(ncf_rlp_t)rlt_rlpe"},
      {423, "ncf_rcb_t", 0,
       "%UWrcb_size%UBrcb_type%7FL(link,currtr,be_rtr,norep,facupd,mrkdel,init)rcb_reason_bits%ULrcb_fdb_id"
       "%ULrcb_ndb_seq%UL*rcb_facb%ULrcb_event%FNrcb_ok_call%FNrcb_fail_call"},
      {424, "ncf_cimsg_t", 12, "%UWci_bufsiz2%UWci_cputyp%ULci_version%UBci_fill"},
      {425, "ncf_cimsg2_t", 8, "%ULci_bufsiz%UBci_attr%UBci_arch"},
      {426, "ncf_ccmsgv2_t", 12, "%UWcc_bufsiz2%UWcc_cputyp%ULcc_version%UBcc_fill"},
      {427, "ncf_ccmsg_t", 16, "%UWcc_bufsiz2%UWcc_cputyp%ULcc_version%ULcc_bufsiz%UBcc_attr%UBcc_arch"},
      {428, "ncf_crmsg_t", 8, "%SLcr_reason%UBcr_fill"},
      {429, "ncf_int_t", 12, "%ULopdsz%E(ncf_cdtreq,ncf_cdtgnt,ncf_cdtrel,ncf_cdtlast)int_subtyp%UWint_size"},
      {430, "ncf_msg_hdr_t", 2, "%UChdr_typ%UChdr_subtyp"},
      {431, "ncf_fpd_t", 48, "%UBfpd_role%UBfpd_status%UBfpd_n_siz%31Cfpd_f_name%ULfpd_f_id%UWfpd_cputyp%O(ncf_fdb_attr_t)fpd_attr"},
      {432, "ncf_fpd_msg_t", 52, "%O(ncf_msg_hdr_t)fpd_hdr%O(ncf_fpd_t)fpd_msg"},
      {433, "ncf_fad_t", 4, "%ULfad_f_id"},
      {434, "ncf_fad_msg_t", 8, "%O(ncf_msg_hdr_t)fra_hdr%O(ncf_fad_t)fra_msg"},
      {435, "ncf_fdl_t", 4, "%ULfdl_f_id"},
      {436, "ncf_fdl_msg_t", 8, "%O(ncf_msg_hdr_t)fra_hdr%ULfdl_f_id"},
      {437, "ncf_fra_t", 4, "%ULfra_count"},
      {438, "ncf_fra_msg_t", 8, "%O(ncf_msg_hdr_t)fra_hdr%ULfra_count"},
      {439, "ncf_fre_t", 4, "%ULfre_credit"},
      {440, "ncf_fre_msg_t", 8, "%O(ncf_msg_hdr_t)fre_hdr%ULfre_credit"},
      {441, "ncf_frd_t", 4, "%ULfrd_count"},
      {442, "ncf_frd_msg_t", 8, "%O(ncf_msg_hdr_t)fra_hdr%ULfrd_count"},
      {443, "ncf_fru_t", 4, "%ULfru_count"},
      {444, "ncf_fru_msg_t", 8, "%O(ncf_msg_hdr_t)fra_hdr%ULfru_count"},
      {445, "ncf_noq_t", 4, "%ULnoq_f_id"},
      {446, "ncf_noq_msg_t", 8, "%O(ncf_msg_hdr_t)fra_hdr%ULnoq_f_id"},
      {447, "ncf_noc_t", 4, "%ULfacid"},
      {448, "ncf_noc_msg_t", 8, "%O(ncf_msg_hdr_t)fra_hdr%ULfacid"},
      {449, "ncf_qls_t", 2, "%UWtraddr"},
      {450, "ncf_qls_msg_t", 4, "%O(ncf_msg_hdr_t)fra_hdr%UWtraddr"},
      {451, "ncf_qtrv2_t", 2, "%UWqtr_traddr"},
      {452, "ncf_qtr_t", 80, "%O(knl_net_full_id_t)qtr_traddr"},
      {453, "ncf_qtr_msg_t", 82, "%O(ncf_msg_hdr_t)qtr_hdr%O(ncf_qtr_t)qtr_msg"},
      {454, "ncf_qtrv2_msg_t", 4, "%O(ncf_msg_hdr_t)qtr_hdr%UWqtr_traddr"},
      {455, "ncf_fer_t", 2, "%UWfer_feaddr"},
      {456, "ncf_fer_msg_t", 4, "%O(ncf_msg_hdr_t)fra_hdr%UWfer_feaddr"},
      {457, "ncf_mnd_t", 8, "%ULmnd_f_id%ULmnd_n_id"},
      {458, "ncf_stm_t", 8, "%ULstm_sspect%ULstm_rndtrp"},
      {459, "ncf_stm_msg_t", 12, "%O(ncf_msg_hdr_t)fra_hdr%O(ncf_stm_t)stm_msg"},
      {460, "ncf_nqr_t", 80, "%O(knl_net_full_id_t)nqr_adr"},
      {461, "ncf_nqr_msg_t", 82, "%O(ncf_msg_hdr_t)nqr_hdr%O(ncf_nqr_t)nqr_msg"},
      {462, "ncf_trlst_t", 84, "%ULtrlst_count%O(knl_net_full_id_t)trlst_ids"},
      {463, "ncf_trlst_msg_t", 88, "%O(ncf_msg_hdr_t)trlst_hdr%O(ncf_trlst_t)trlst_msg"},
      {464, "ncf_fecfg_t", 80, "%O(knl_net_full_id_t)fecfg_id"},
      {465, "ncf_newtr_t", 80, "%O(knl_net_full_id_t)newtr_id"},
};

}  // namespace

extern "C" void ncf_init_ddc_data(void) {
  ddc_define_types(kTypes, sizeof kTypes / sizeof kTypes[0]);
}

namespace {

// The quorum module's records and query messages.
const ddc_type_def_t kQuorumTypes[] = {
    {1801, "quo_node_status_t", 4, "E(quo_nss_configured,quo_nss_reachable,quo_nss_quorate)"},
    {1802, "quo_node_info_t", 92,
     "%O(knl_net_full_id_t)node_id%UWnr_fes_configured%UWnr_fes_connected%O(quo_node_status_t)node_status"
     "%O(ncf_fdb_attr_t)node_attr"},
    {1803, "quo_role_counts_t", 12, "%ULnr_quorate%ULnr_reachable%ULnr_configured"},
    {1804, "quo_qry_code_t", 4,
     "E(qcd_tr_view_of_bes_to_be0trqm,qcd_be_view_of_trs_to_tr0beqm,qcd_publish_view_of_trs_to_be,"
     "qcd_publish_view_of_bes_to_tr)"},
    {1805, "quo_qry_hdr_t", 32,
     "%O(quo_qry_code_t)qry_code%O(quo_role_counts_t)colleagues%O(quo_role_counts_t)partners%ULsender_quorum_state"},
    {1806, "quo_qry_var_t", 53176, "%578O(quo_node_info_t)partner_nodeinfo"},
    {1807, "quo_qry_t", 53208, "%O(quo_qry_hdr_t)hdr%O(quo_qry_var_t)partner"},
    {1808, "quo_mop_t", 4, "%O(ncf_ndb_t)*p_ndb_my_partner_qm"},
    {1809, "quo_pvw_t", 20, "%O(ncf_ndb_t)*p_ndb_partner%O(quo_role_counts_t)his_partners%ULpartner_quorum_state"},
    {1810, "quo_qri_t", 84,
     "%ULrole%ULquorum_state%O(ncf_fdb_t)*p_fdb_owner%O(ncf_ndb_t)*p_ndb_my_partner_qm%O(quo_role_counts_t)partners"
     "%O(quo_role_counts_t)best_colleagues%O(ncf_ndb_t)*p_ndb_last_qm_informed%ULtr_seconds_since_quorate"
     "%Bquorum_master%O(ncf_ndb_t)*qm_p_ndb_best_partner%O(quo_role_counts_t)qm_prv_partners"
     "%O(quo_role_counts_t)qm_prv_best_colleagues%ULqm_prv_partner_is_qrts"},
};

// The routing layer's records, numbered from 1301 on: each lists its
// fields in their order. A name is looked up among its subsystem's numbers
// in order, so the numbers run without a gap up to the messages behind them.
const ddc_type_def_t kRoutingRecordTypes[] = {
    {1301, "rsc_node_header_t", 0, "%O(rsc_node_header_t)*left_link%O(rsc_node_header_t)*right_link%SWbalance"},
    {1302, "rsc_r_rcvinf_t", 0,
     "%ULrsc_rcvinf_pid%ULrsc_rcvinf_mhqid%ULrsc_rcvinf_chan%O(qbx_ope_flag_t)rsc_rcvinf_dclflg"},
    {1303, "rsc_ksd_t", 0, "%ULksd_blid%ULksd_dtyp%ULksd_length%ULksd_offset"},
    {1304, "rsc_krd_t", 0,
     "%ULkrd_nr_segs%ULkrd_keylen%O(rsc_ksd_t)*krd_ksdptr%O(void)*krd_low_bound%O(void)*krd_high_bound"},
    {1305, "rsc_prt_ps_t", 0,
     "%E(rsc_ps_wt_tr_ok,rsc_ps_wt_quorum,rsc_ps_lcl_rec,rsc_ps_lcl_rec_fail,rsc_ps_lcl_rec_icpl,rsc_ps_lcl_rec_cpl,"
     "rsc_ps_shd_rec,rsc_ps_shd_rec_fail,rsc_ps_shd_rec_icpl,rsc_ps_shd_rec_cpl,rsc_ps_catchup,rsc_ps_standby,"
     "rsc_ps_active,rsc_ps_pri_act,rsc_ps_sec_act,rsc_ps_remember)prt_ps"},
    {1306, "rsc_prt_state_t", 0, "%O(rsc_prt_ps_t)prt_ps"},
    {1307, "rsc_dcl_calls_t", 0,
     "%E(send_dclsrv_master,send_dclsrv_other,send_dclsts_ok,send_dclsts_error,handle_dclsrv_ok,handle_dclsrv_error,"
     "handle_dclsts_ok,handle_dclsts_error)dcl_call"},
    {1308, "rsc_krb_t", 0,
     "%O(rsc_node_header_t)krb_tree_hdr%UWkrb_sts%O(qbx_ope_flag_t)krb_dclflg%O(void)*krb_low_bound"
     "%O(void)*krb_high_bound%O(rsc_bpsb_t)*krb_pri_act_bpsbptr%O(ncf_ndb_t)*krb_prv_pri_ndbptr"
     "%O(rsc_bpsb_t)*krb_sec_act_bpsbptr%O(ncf_ndb_t)*krb_prv_sec_ndbptr%1FL(krgain_sent)krb_flags"
     "%O(ncf_fdb_t)*krb_fdbptr"},
    {1309, "rsc_bpsb_t", 0,
     "%80UBbpsb_cluid%O(ncf_ndb_t)*bpsb_ndbptr%ULbpsb_seq_nr%ULbpsb_krid%O(rsc_prt_state_t)bpsb_pst"
     "%O(knl_net_full_id_t)bpsb_rvy_be%O(rsc_krb_t)*bpsb_krbptr"},
    {1310, "rsc_hist_nodename_t", 0, nullptr},  // the rings and counters are written out below
    {1311, "rsc_hist_ulong_t", 0, nullptr},
    {1312, "rsc_prt_counter_t", 0, nullptr},
    {1313, "rsc_prc_cntr_hdr_t", 0, "%ULhdr_unused"},
    {1314, "rsc_prc_cntr_pageb_t", 0,
     "%ULblid%22Csection_name%ULpage_size%ULpage_number%O(void)*page_ptr%ULuse_count"},
    {1315, "rsc_prc_cntr_pidb_t", 0, "%ULblid%ULprocess_id%ULipchdl%ULpage_offset"},
    {1316, "rsc_prc_cntr_t", 0, nullptr},
    {1317, "rsc_ems_hdr_t", 0, "%ULhdr_unused"},
    {1318, "rsc_fe_ems_hdr_t", 0, "%ULhdr_unused"},
    {1319, "rsc_be_ems_hdr_t", 0, "%ULhdr_unused"},
    {1320, "rsc_ems_t", 0,
     "%ULems_blid%O(ncf_ndb_t)*ems_ndbe%255UBems_qbx_evtnum%255UBems_user_evtnum%ULems_nr_evtnams"
     "%O(void)*ems_evtnamtab"},
    {1321, "rsc_fad_hdr_t", 0, "%ULhdr_unused"},
    {1322, "rsc_fad_t", 0,
     "%7FL(in_table,fe,tr,be,keyinf_sent,fac_inited,quorate)fad_flags%O(ncf_fdb_t)*fad_facid"
     "%O(rsc_krb_t)*fad_krbroot%ULfad_minmsglen%ULfad_tr_access%ULfad_tr_nr_keysegs%O(rsc_ksd_t)*fad_tr_ksdarradr"
     "%ULfad_fe_access%ULfad_fe_nr_keysegs%O(rsc_ksd_t)*fad_fe_ksdarradr%SLfad_key_arch"},
    {1323, "rsc_ppb_hdr_t", 0, "%ULhdr_unused"},
    {1324, "rsc_ppb_t", 0,
     "%O(qbx_ope_flag_t)ppb_dclflg%O(rsc_prt_state_t)ppb_pst%SLppb_seq_nr%ULppb_krid%O(knl_net_full_id_t)ppb_rvy_be"
     "%O(rsc_tpsb_t)*ppb_master_tpsb%ULppb_access%O(rsc_krd_t)ppb_krd%O(ncf_fdb_t)*ppb_fdbptr"
     "%SLppb_remember_pending"},
    {1325, "rsc_tpsb_t", 0,
     "%O(ncf_ndb_t)*tpsb_ndbptr%O(rsc_prt_state_t)tpsb_pst%O(rsc_ppb_t)*tpsb_ppbptr%O(knl_net_full_id_t)tpsb_rvy_be"},
    {1326, "rsc_srv_dpb_hdr_t", 0, "%ULhdr_unused"},
    {1327, "rsc_req_dpb_hdr_t", 0, "%ULhdr_unused"},
    {1328, "rsc_dpb_hdr_t", 0, "%ULhdr_unused"},
    {1329, "rsc_dpb_t", 0,
     "%ULdpb_krid%ULdpb_mhqid%ULdpb_chan%ULdpb_pid%O(qbx_ope_flag_t)dpb_dclflg%1FL(dclsts_sent)dpb_flags"
     "%255UBdpb_qbx_evtnum%255UBdpb_user_evtnum%ULdpb_evtnamlen%31Cdpb_evtnam"
     "%E(rsc_rs_notreq,rsc_rs_wait_keyinf,rsc_rs_declared)dpb_req_sts%ULdpb_req_access"},
};

// The rings of 32 entries, the partition counters and the process counters,
// from the lists that the records are built from.
std::string Ring(const char* entry) {
  std::string out = "%ULnext";
  for (int i = 0; i < 32; ++i) out += std::string("%") + entry + "hist" + std::to_string(i);
  return out;
}

std::string PartitionCounters() {
  std::string out =
      "%O(ncf_fdb_t)*fac_indx%ULpartition_id%ULrsc_be_state%ULrsc_servers%32Crsc_rvy_be%ULrsc_lcl_rvy_scanned"
      "%ULrsc_shd_rvy_scanned%ULrsc_kr_lobound%ULrsc_kr_hibound%ULrsc_kr_segments";
#define RSC_PRT_COUNTER_DEF(name) out += "%UL" #name;
  RSC_CRM_PRT_COUNTERS(RSC_PRT_COUNTER_DEF)
#undef RSC_PRT_COUNTER_DEF
  out += "%32Cpartition_start%ULpartition_epoch%O(rsc_hist_ulong_t)bpt_state_hist%O(rsc_hist_ulong_t)bpt_call_hist"
         "%O(rsc_hist_ulong_t)bpt_call_timestamp%O(rsc_hist_ulong_t)bpt_call_state_hist"
         "%O(rsc_hist_ulong_t)bpt_call_seqnr_hist%O(rsc_hist_nodename_t)bpt_call_node_hist%64Cimage_name";
  return out;
}

std::string ProcessCounters() {
  std::string out = "%16Cintro%ULblock_in_use%ULprocess_id%16Cprocess_name%100Cimage_name";
#define PRC_COUNTER(name) out += "%UL" #name;
#include "router/lib/api/api_counters.inc"
#undef PRC_COUNTER
  return out + "%ULprocess_spare_1%8Clast_process_counter";
}

// The routing layer's messages between nodes, in their present and older
// forms.
const ddc_type_def_t kRoutingMessageTypes[] = {
    {1330, "rsc_qrmmsg_header_t", 8, "%ULtype%ULunused_facid"},
    {1331, "rsc_qrmmsg_updmsk_t", 536,
     "%O(rsc_qrmmsg_header_t)qrmmsg_header%ULnode%255UBqbx_evtnum%255UBuser_evtnum%UWfix_alignment%ULnr_evtnams"
     "%ULevtnamtablen%4Cevtnamtab"},
    {1332, "rsc_qrmmsg_dclsrv_t", 200,
     "%O(rsc_qrmmsg_header_t)qrmmsg_header%80UBdclsrv_cluid%ULdclsrv_msg_len%ULdclsrv_access"
     "%O(rsc_prt_state_t)dclsrv_pst%O(ncf_adr_t)dclsrv_rvy_be%ULdclsrv_krid%SLdclsrv_seq_nr"
     "%O(qbx_ope_flag_t)dclsrv_dclflg%ULdclsrv_nr_keysegs%ULdclsrv_key_info_len"},
    {1333, "rsc_qrmmsg_dclsts_t", 104,
     "%O(rsc_qrmmsg_header_t)qrmmsg_header%ULdclsts_krid%SLdclsts_seq_nr%O(qbx_status_t)dclsts_status"
     "%O(rsc_prt_state_t)dclsts_pst%O(ncf_adr_t)dclsts_rvy_be"},
    {1334, "rsc_qrmmsg_keyinf_t", 20, "%O(rsc_qrmmsg_header_t)qrmmsg_header%ULaccess%ULnr_keysegs%4UBksdarr"},
    {1335, "rsc_qrmmsg_delscl_t", 12, "%O(rsc_qrmmsg_header_t)qrmmsg_header%ULkrid"},
    {1336, "rsc_v2msg_updmsk_t", 32, "%ULnode%12UCuser_evtnum%4UCqbx_evtnum%ULnr_evtnams%ULevtnamtablen%UCevtnamtab"},
    {1337, "rsc_v2msg_keyinf_t", 12, "%ULaccess%ULnr_keysegs%UCksdarr"},
    {1338, "rsc_v2msg_header_t", 8, "%ULtype%ULfacid"},
    {1339, "rsc_v2_updmsk_msg_t", 40, "%O(rsc_v2msg_header_t)hdr%O(rsc_v2msg_updmsk_t)body"},
    {1340, "rsc_v2_keyinf_msg_t", 20, "%O(rsc_v2msg_header_t)hdr%O(rsc_v2msg_keyinf_t)body"},
};

}  // namespace

extern "C" void quo_init_ddc_data(void) {
  ddc_define_types(kQuorumTypes, sizeof kQuorumTypes / sizeof kQuorumTypes[0]);
}

extern "C" void rsc_init_ddc_data(void) {
  static const std::string kNodeRing = Ring("32C"), kUlongRing = Ring("UL"), kPartition = PartitionCounters(),
                           kProcess = ProcessCounters();
  for (ddc_type_def_t t : kRoutingRecordTypes) {
    switch (t.dtype) {
      case 1310: t.dsdef = kNodeRing.c_str(); break;
      case 1311: t.dsdef = kUlongRing.c_str(); break;
      case 1312: t.dsdef = kPartition.c_str(); break;
      case 1316: t.dsdef = kProcess.c_str(); break;
      default: break;
    }
    ddc_define_types(&t, 1);
  }
  ddc_define_types(kRoutingMessageTypes, sizeof kRoutingMessageTypes / sizeof kRoutingMessageTypes[0]);
}
