// The record and message types of the command interface, as the type
// registry knows them (numbers 2201 to 2219, in this order), and the
// command server's records as its trace shows them: a request's or a
// response's header, a whole request, a response with its data, and the
// strings of a response's data.
#include <cstdio>
#include <cstring>
#include <string>

#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_req.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"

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

namespace {

// The words by which requests and replies are traced; a value outside the
// enumeration is an empty word.
const char* RequestWord(int32_t code) {
  static const char* const kWords[] = {"aurevoir", "sample", "srv_cmd", "acp_cmd"};
  return code >= 0 && code < 4 ? kWords[code] : "";
}

const char* ReplyWord(int32_t code) {
  static const char* const kWords[] = {"aurevoir", "sample", "text", "final"};
  return code >= 0 && code < 4 ? kWords[code] : "";
}

// At most `max` characters of a text that need not end within `len`, on
// one line: its line end left out, other control characters as dots.
std::string Head(const char* text, size_t len, size_t max) {
  if (!text) return "";
  std::string head(text, strnlen(text, len < max ? len : max));
  if (!head.empty() && head.back() == '\n') head.pop_back();
  for (char& c : head)
    if (static_cast<unsigned char>(c) < 0x20) c = '.';
  return head;
}

}  // namespace

extern "C" {

void ERR_TRACE_cif_cmd_hdr_t(const cif_cmd_hdr_t* h) {
  if (!h) return;
  ERR_TRACE(env_sbs_cif, "header: version %lu request_id %lx:%lx rq_node %.80s rq_ipchdl %lu sr_node %.80s term_id %lu "
                         "rq_pid %lu",
            static_cast<unsigned long>(h->version), static_cast<unsigned long>(h->request_id[0]),
            static_cast<unsigned long>(h->request_id[1]), h->rq_node_name, static_cast<unsigned long>(h->rq_ipchdl),
            h->sr_node_name, static_cast<unsigned long>(h->term_id), static_cast<unsigned long>(h->rq_pid));
}

void ERR_TRACE_cif_cmd_req_t(const cif_cmd_req_t* r) {
  if (!r) return;
  ERR_TRACE_cif_cmd_hdr_t(&r->header);
  ERR_TRACE(env_sbs_cif, "request: device %.80s width %lu directory %.80s code %s command %s", r->cmd_dev,
            static_cast<unsigned long>(r->output_width), r->default_dir, RequestWord(r->request_code),
            Head(r->command, sizeof r->command, 480).c_str());
}

void ERR_TRACE_cif_cmd_rsp_t(const cif_cmd_rsp_t* rsp, const char* data) {
  if (!rsp) return;
  ERR_TRACE_cif_cmd_hdr_t(&rsp->header);
  ERR_TRACE(env_sbs_cif, "response: code %s status %s data_len %lu data %s", ReplyWord(rsp->reply_code),
            err_qbx_message_text(rsp->rsp_sts), static_cast<unsigned long>(rsp->data_len),
            Head(data, rsp->data_len, 480).c_str());
}

void ERR_TRACE_strings(const char* data, uint32_t len) {
  unsigned strings = 0;
  for (uint32_t at = 0; data && at < len;) {
    const size_t n = strnlen(data + at, len - at);
    ++strings;
    at += static_cast<uint32_t>(n) + 1;
  }
  ERR_TRACE(env_sbs_cif, "%u strings in %lu bytes of data", strings, static_cast<unsigned long>(len));
}

}  // extern "C"
