// The record and message types of the command interface, as the type
// registry knows them (numbers 2201 to 2219, in this order).
#include "router/lib/command/cif_req.h"
#include "router/lib/kernel/ddc.h"

namespace {

const ddc_type_def_t kTypes[] = {
    {2201, "cif_cmd_hdr_t", sizeof(cif_cmd_hdr_t),
     "%ULversion%2ULrequest_id%80Crq_node_name%ULrq_ipchdl%80Csr_node_name%ULterm_id%ULrq_pid"},
    {2202, "cif_request_code_t", 4, "E(cif_req_aurevoir,cif_req_sample,cif_req_srv_cmd,cif_req_acp_cmd)"},
    {2203, "cif_reply_code_t", 4, "E(cif_rsp_aurevoir,cif_rsp_sample,cif_rsp_text,cif_rsp_final)"},
    {2204, "cif_cmd_req_t", sizeof(cif_cmd_req_t),
     "%O(cif_cmd_hdr_t)header%80Ccmd_dev%ULoutput_width%80Cdefault_dir%O(cif_request_code_t)request_code"
     "%SLlatest_error_code%16000Ccommand"},
    {2205, "cif_cmd_req_5000_t", CIF_CMD_FIXED_PART + 5000,
     "%O(cif_cmd_hdr_t)header%80Ccmd_dev%ULoutput_width%80Cdefault_dir%O(cif_request_code_t)request_code"
     "%SLlatest_error_code%5000Ccommand"},
    // A response is 200 bytes in every message, whatever a pointer's width.
    {2206, "cif_cmd_rsp_t", CIF_RSP_SIZE,
     "%O(cif_cmd_hdr_t)header%SLrsp_sts%O(cif_reply_code_t)reply_code%ULdata_len%C*data_ptr"},
    {2207, "cif_net_cmd_req_t", 4 + sizeof(cif_cmd_req_t), "%ULversion%O(cif_cmd_req_t)request"},
    {2208, "cif_net_cmd_rsp_t", CIF_RSP_SIZE,
     "%ULversion%O(cif_cmd_hdr_t)header%SLrsp_sts%O(cif_reply_code_t)reply_code%ULrsp_len"},
    {2209, "cif_saved_sample_rsp_t", 0, "%ULdata_len%C*data_ptr"},
    {2210, "cif_cmd_node_t", 0, "%80Cnode_name%O(knl_net_full_id_t)node_id%ULlist_kind"},
    {2211, "cif_routine_t", 4,
     "E(cifapiarn_accept_tx,cifapiarn_broadcast_event,cifapiarn_close_channel,cifapiarn_error_text,"
     "cifapiarn_get_tid,cifapiarn_open_channel,cifapiarn_receive_message,cifapiarn_reject_tx,"
     "cifapiarn_reply_to_client,cifapiarn_request_info,cifapiarn_send_to_server,cifapiarn_set_info,"
     "cifapiarn_set_user_handle,cifapiarn_set_wakeup,cifapiarn_start_tx,cifapiarn_enq_tx)"},
    {2212, "cif_qbx_receiver_t", 0,
     "%UL*channel_list_ptr%ULterm_id%ULtimer_id%O(cif_routine_t)routine%ULmsglen%O(void)*pmsg%C*msgfmt"
     "%ULaflags%ULchannel_id%ULtimoutms%ULjoin_channel_id%C*recipients%ULevent_nr%O(void)*v2_chan_info_ptr"
     "%O(void)*v2_call_cntx_ptr%O(void)*v2_argtbl_ptr"},
    {2213, "cif_channel_type_t", 4, "E(server_chnl,client_chnl)"},
    {2214, "cif_channel_dsc_t", 0,
     "%ULchannel_id%ULterm_id%ULipchdl%33Cqbx_chanam%33Cchannel_name%O(cif_channel_type_t)channel_type"},
    {2215, "cifhacfacdel_t", 0, "%O(ncf_fdb_t)*p_fdb%32Cfname"},
    {2216, "cif_parent_t", 4, "%ULunused"},
    {2217, "cif_node_state_t", 4,
     "E(cif_no_connection,cif_pre_connecting,cif_connecting,cif_connected,cif_closing)"},
    {2218, "cif_remote_connection_t", 0,
     "%O(knl_net_handle_t)node_knlhdl%O(cif_node_state_t)node_state%ULnode_sequence%ULreference_count"
     "%80Cnode_name%O(knl_net_full_id_t)node_id%ULchild_pid%ULconnect_tid"},
    {2219, "cif_remote_buffer_t", 0, "%O(void)*data%ULlen"},
};

}  // namespace

extern "C" void cif_init_ddc_data(void) { ddc_define_types(kTypes, sizeof kTypes / sizeof kTypes[0]); }
