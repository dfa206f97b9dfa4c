// The transaction manager's record and message types, registered with the
// data descriptions under their fixed numbers 1501 to 1535: the transaction
// id and descriptor, the messages between frontend, router and backend in
// their current and older forms, the recovery query and response, and the
// blocks of the three roles. The numbers travel with query packets and
// drive the conversion for partners of another architecture; a subsystem's
// types are looked up from its first number on, so none may be left out.
// The blocks are described in their documented layout, for the inspection
// commands; the engine's own objects never travel.
#include "router/lib/kernel/ddc.h"
#include "router/lib/netcfg/netcfg.h"
#include "router/lib/txn/crm_msg.h"
#include "router/lib/txn/txn.h"

namespace {

// The messages' parts as they travel.
static_assert(sizeof(crm_qbx_tid_t) == 28);
static_assert(sizeof(crm_tx_dx_t) == 52);
static_assert(sizeof(crm_msg_hdr_t) == 68);
static_assert(sizeof(crm_enq_msg_data_t) == 16);
static_assert(sizeof(crm_vote_msg_data_t) == 44);

const ddc_type_def_t kTypes[] = {
    {1501, "crm_qbx_tid_t", sizeof(crm_qbx_tid_t), "%7ULtid32"},
    {1502, "crm_tx_dx_t", sizeof(crm_tx_dx_t), "%O(crm_qbx_tid_t)tx_id%O(tim_timblk_t)tx_start_time%16Cfe_user"},
    {1503, "crm_v2_tx_id_t", 8, "%2UBfe_seq_nr%UWfe_node_id%ULtx_seq_nr"},
    {1504, "crm_v2_tx_dx_t", 40,
     "%O(crm_v2_tx_id_t)tx_id%ULfac_id%UWfe_user_len%16UBfe_user%2UBfill%O(tim_timblk_t)tx_start_time"},
    {1505, "crm_qhead", 0, "%UL*shd_sec_q%UL*dead_srb_q"},
    {1506, "crm_jnl_access_block", 0,
     "%O(crm_qhead)*tkb_flushing_q%O(crm_qhead)*trb_flushing_q%O(crm_qhead)*tkb_to_flush_q"
     "%O(crm_qhead)*trb_to_flush_q%O(knl_net_full_id_t)node_id%O(jnl_channel_t)channel%ULuse_count"
     "%O(jnl_ticket_t)last_flush_done%Bflush_requested%Bflush_in_progress"},
    {1507, "crm_fe_tx_block", 0,
     "%O(ncf_ndb_t)*tr_ndbptr%O(ncf_fdb_t)*fac_id%O(crm_tx_dx_t)tb_txdx%E(crm_fts_sending_enqs,crm_fts_voting)state"
     "%O(qbx_channel_t)ch_id%ULrq_tx_seq_nr%ULipchdl%ULtx_to_id%ULenqs_from_rq%ULenqs_to_tr%Buncertain%Breplayed"
     "%ULrsnsts%ULreplys_rcvd%ULtimoutms%O(qbx_usrhdl_t)usrhdl"},
    {1508, "crm_be_list_entry", 0,
     "%O(ncf_ndb_t)*be_ndbptr%SLbe_state%ULkr_id%ULfirst_enq_nr%ULnr_enqs%ULkr_state%ULcommit_seq_nr"},
    {1509, "crm_tr_tx_block", 0,
     "%O(ncf_ndb_t)*fe_ndbptr%O(ncf_fdb_t)*fac_id%O(crm_tx_dx_t)tb_txdx"
     "%E(crm_rts_enqing,crm_rts_voting,crm_rts_commit,crm_rts_abort)state%ULrsnsts%SLstatus%Buncertain"
     "%ULnr_tx_enqs%ULforget_wait_secs%Bcrp_in_prg%Breplay_reqd%Bdeferred_replay_reqd%ULnodstfnds_ignored"
     "%ULnr_votes_rcvd%ULfe_notified"},
    {1510, "crm_replay_q_entry", 0,
     "%UC*msg_ptr%ULmsglen%ULlast_reply_nr%Bnodstfnd_evented%ULrcvd_reply_crc%ULprocessed_reply_crc"},
    {1511, "crm_be_tx_block", 0,
     "%O(ncf_ndb_t)*tr_ndbptr%O(ncf_fdb_t)*fac_id%O(crm_tx_dx_t)tb_txdx"
     "%E(crm_bts_deq,crm_bts_vote,crm_bts_commit,crm_bts_abort)state%ULrsnsts%SLstatus%ULnr_tx_enqs"
     "%ULreplay_to_id%Bcrp_in_prg%Bforget_in_prg"},
    {1512, "crm_fr_block", 0,
     "%O(knl_net_full_id_t)node_id%O(ncf_fdb_t)*fac_id%ULread_ctxt%ULread_to_id%ULdtx_ope_flags"
     "%ULdtx_log_pos1%UWdtx_log_pos2%UWdtx_log_pos3%8UBdtx_log_pos4"},
    {1513, "crm_server_block", 0,
     "%O(crm_kr_block)*krb_ptr%O(crm_tx_kr_block)*tkb_ptr%ULmh_q_id%O(qbx_channel_t)ch_id%ULpid%ULsflags"
     "%UC*deferred_cmt_msg%ULcmt_msg_len"},
    {1514, "crm_kr_block", 0,
     "%O(crm_qhead)*srb_free_q%O(crm_qhead)*srb_active_q%O(crm_qhead)*tkb_q%O(crm_qhead)*get_sr_wait_q"
     "%O(crm_tx_kr_block)*next_sec_guess_tkb_ptr%ULkr_id%O(ncf_fdb_t)*fac_id%ULcommit_seq_nr"
     "%ULlast_sr_msg_time%ULfree_sr_wait_time%ULkr_state%ULrec_next_tx_state%ULrec_be_txs"
     "%O(knl_net_full_id_t)rec_be%O(crm_tx_dx_t)rec_txdx%ULrec_next_ctxt%Bcsn_changed%SLrec_last_tx_state"
     "%O(knl_net_full_id_t)prv_rec_be%O(tim_timblk_t)first_prv_be_time%ULshd_rec_txs_done"
     "%O(knl_net_full_id_t)last_lcl_rec_be%ULcrm_krid%ULrvy_krid%O(tim_timblk_t)kr_start_time"
     "%ULdeferred_next_rvy_req_time_out%ULnr_bad_rvy_krids%40ULbad_rvy_krids%Bactive_txs_rescheduled"
     "%ULcur_sr_unvoted_csn%ULcur_deferred_commits"},
    {1515, "crm_tx_kr_block", 0,
     "%O(crm_be_tx_block)*betb_ptr%O(crm_server_block)*srb_ptr%O(crm_kr_block)*krb_ptr"
     "%O(crm_qhead)*in_flushing_q%O(crm_qhead)*in_to_flush_q%UC*p_rec_enq%ULrec_enq_len%ULsr_state%SLjnl_state"
     "%O(knl_net_full_id_t)jnl_node_id%O(jnl_je_id_t)jnl_entry%O(jnl_ticket_t)jnl_flush_nr%ULfirst_enq_nr"
     "%ULlast_enq_nr%ULenqs_from_tr%ULenqs_to_sr%ULnr_replys%ULrsnsts%ULinvocation%Ball_enqs_rcvd%ULcommit_seq_nr"
     "%ULkr_state%Btr_link_lost%Bread_only%Bsrv_died_cmt%ULin_wait_q%Bdtx_prepared%Brec_done_write_in_prg"
     "%ULnr_servers_killed"},
    {1516, "crm_tr_block", 0,
     "%O(crm_fr_block)*frb_ptr%O(crm_be_tx_block)*betb_ptr%O(crm_qhead)*in_flushing_q%O(crm_qhead)*in_to_flush_q"
     "%SLstate%O(jnl_je_id_t)jnl_entry%O(jnl_ticket_t)jnl_flush_nr%ULfirst_enq_nr%ULnr_enqs%ULrsnsts"
     "%ULkr_id%ULkr_state%ULcommit_seq_nr%Bdtx_prepared"},
    {1517, "crm_enq_msg_data_t", sizeof(crm_enq_msg_data_t), "%ULkr_id%ULfirst_kr_enq%ULenq_nr%ULbuflen"},
    {1518, "crm_v2_enq_msg_data_t", 16, "%ULkr_id%ULfirst_kr_enq%ULenq_nr%UWbuflen%2UBfill"},
    {1519, "crm_vreq_msg_data_t", 4, "%ULnr_tx_enqs"},
    {1520, "crm_vote_msg_data_t", sizeof(crm_vote_msg_data_t),
     "%ULkr_id%ULfirst_kr_enq%ULnr_kr_enqs%SBstate%3UBpad1%ULcommit_seq_nr%ULnr_tx_enqs%UBkr_state"
     "%3UBpad2%ULdtx_ope_flag%3ULdtx_spare"},
    {1521, "crm_dtx_info_data_t", 20,
     "%ULdtx_ope_flag%ULdtx_log_pos1%UWdtx_log_pos2%UWdtx_log_pos3%8UBdtx_log_pos4"},
    {1522, "crm_dlk_chk_msg_data_t", 28, "%O(crm_qbx_tid_t)originating_txid"},
    {1523, "crm_rep_req_msg_data_t", 4, "%ULkr_id"},
    {1524, "crm_msg_hdr_t", sizeof(crm_msg_hdr_t),
     "%UBcode%UBinvocation%2UBpad1%O(crm_tx_dx_t)txdx%ULrsnsts%SLstatus%UBuncertain%3UBpad2"},
    {1525, "crm_enq_msg_t", 84, "%O(crm_msg_hdr_t)hdr%O(crm_enq_msg_data_t)data"},
    {1526, "crm_vreq_msg_t", 72, "%O(crm_msg_hdr_t)hdr%O(crm_vreq_msg_data_t)data"},
    {1527, "crm_vote_msg_t", 112, "%O(crm_msg_hdr_t)hdr%O(crm_vote_msg_data_t)data"},
    {1528, "crm_dlk_chk_msg_t", 96, "%O(crm_msg_hdr_t)hdr%O(crm_dlk_chk_msg_data_t)data"},
    {1529, "crm_rep_req_msg_t", 72, "%O(crm_msg_hdr_t)hdr%O(crm_rep_req_msg_data_t)data"},
    {1530, "crm_v2_node_id_t", 2, "%UWnode_id"},
    {1531, "crm_v2_msg_hdr_t", 52,
     "%UBcode%UBinvocation%2UBpad1%O(crm_v2_tx_dx_t)txdx%ULrsnsts%UBuncertain%3UBpad2"},
    {1532, "crm_rsc_krid_t", 4, "%ULkrid"},
    {1533, "crm_rec_qry_msg_t", 176,
     "%ULcode%O(crm_tx_dx_t)txdx%ULrsnsts%SLstatus%ULrvy_krid%O(knl_net_full_id_t)rsp_be"
     "%ULkr_id%O(jnl_je_id_t)jnl_entry%SLstate%ULkr_state%ULnext_ctxt%UWrecord_nr%UWnr_bad_rvy_krids"},
    {1534, "crm_rec_rsp_msg_t", 280,
     "%O(crm_rec_qry_msg_t)qry%ULfirst_kr_enq%ULnr_kr_enqs%ULnr_tx_enqs%ULcommit_seq_nr%Bforget"
     "%O(knl_net_full_id_t)prv_rec_be%ULenqlen"},
    {1535, "crm_dfd_rec_rsp_t", 0, "%O(qrm_rsp_id_t)rsp_id%ULenqlen%O(crm_rec_rsp_msg_t)*p_rsp"},
};

}  // namespace

extern "C" void crm_init_ddc_data(void) {
  // The deferred recovery answer holds the query manager's response id: its
  // description must be known before this layout is measured.
  qrm_init_ddc_data();
  ddc_define_types(kTypes, sizeof kTypes / sizeof kTypes[0]);
}
