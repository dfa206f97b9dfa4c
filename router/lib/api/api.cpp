// Application interface: first and last call, and the public error text.
#include "router/lib/api/api.h"

#include <unistd.h>

#include <cstring>
#include <map>
#include <string>

#include "router/lib/api/api_chan.h"
#include "router/lib/api/api_msg.h"
#include "router/lib/api/brm.h"
#include "router/lib/api/fct.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_ipc.h"
#include "router/lib/kernel/knl_proc.h"
#include "router/lib/kernel/rdm.h"

namespace {

// A message format with its conversions left out, together with quotes or
// brackets around one and the blank before it; "%%" stays a percent sign.
std::string api_text_without_arguments(const char* format) {
  std::string out;
  const std::string f = format ? format : "";
  for (size_t i = 0; i < f.size();) {
    if (f[i] != '%') {
      out += f[i++];
      continue;
    }
    if (i + 1 < f.size() && f[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    size_t j = i + 1;
    while (j < f.size() && std::strchr("-+ #0123456789.*hlLqjzt", f[j])) ++j;
    if (j < f.size()) ++j;  // the conversion letter
    // A conversion alone between quotes or brackets goes with them.
    if (!out.empty() && j < f.size() && std::strchr("\"'(<[", out.back()) &&
        f[j] == (out.back() == '(' ? ')' : out.back() == '<' ? '>' : out.back() == '[' ? ']' : out.back())) {
      out.pop_back();
      ++j;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (j < f.size() && f[j] != ' ' && f[j] != ',' && f[j] != '.' && f[j] != ')' && f[j] != ':' && !out.empty())
      out += ' ';
    i = j;
  }
  // No separator left dangling at the end or before the next word's blank.
  while (!out.empty() && std::strchr(" ,:;", out.back())) out.pop_back();
  std::string tidy;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == ' ' && !tidy.empty() && tidy.back() == ' ') continue;
    if ((out[i] == ',' || out[i] == '.') && !tidy.empty() && tidy.back() == ' ') tidy.pop_back();
    tidy += out[i];
  }
  return tidy;
}

}  // namespace

extern "C" {

bool g_api_all_first_calls_called = false;
bool g_api_all_last_calls_called = false;
uint32_t g_api_our_pid = 0;
rsc_prc_cntr_t* own_process_counters_ptr = nullptr;
// The process's private counter block, a piece of the interface's memory.
rsc_prc_cntr_t* api_private_parts = nullptr;

void api_info_first_call(void);

void api_define_record_types(const api_record_type_t* types, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const api_record_type_t& t = types[i];
    if (ddc_dtype_to_dsdef(t.dtype)) continue;
    const char* const list[] = {t.dsdef, ""};
    ddc_define_ds(t.name, t.dtype, t.size, list);
  }
}

void api_init_ddc_data(void) {
  static const api_record_type_t types[] = {
      {"api_deleted_tx_t", 1401, sizeof(api_deleted_tx_t), "%ULchannel%7ULtid"},
      {"api_app_rcvq_entry_t", 1402, sizeof(api_app_rcvq_entry_t), "%O(api_acp2app_msg_t)*msgptr%ULmsglen"},
      {"api_channelq_hdr_t", 1403, sizeof(api_channelq_hdr_t), "%ULunused"},
      {"api_channelq_t", 1404, sizeof(api_channelq_t),
       "%O(ncf_fdb_t)*fac_id%ULipchdl%ULchannel%SLwaitq_length%ULwaitq_bytes%ULkind%ULfull_count"},
      {"api_save_msg_t", 1405, sizeof(api_save_msg_t), "%O(void)*msg%ULmsglen"},
  };
  api_define_record_types(types, sizeof types / sizeof types[0]);
}

void api_first_call(void) {
  api_init_ddc_data();
  api_info_first_call();
  g_api_all_first_calls_called = true;
  g_api_our_pid = knl_get_my_pid();
  api_private_parts = static_cast<rsc_prc_cntr_t*>(rdm_calloc(env_sbs_api, sizeof(rsc_prc_cntr_t)));
  if (api_private_parts) {
    api_private_parts->process_id = g_api_our_pid;
    api_private_parts->block_in_use = 1;
  }
  own_process_counters_ptr = api_private_parts;
  // The engine's handlers of information requests, the messages of the
  // engine to this process and the loss of an IPC link, in every process.
  evt_listen(env_sbs_api, API_EVT_APP2ACP_GET, api_cb_app2acp_request_info);
  evt_listen(env_sbs_api, API_EVT_APP2ACP_SET, api_cb_app2acp_set_info);
  evt_listen(env_sbs_api, API_EVT_ACP2APP_MSG, api_cb_acp2app_app_message);
  evt_listen(env_sbs_ipc, IPC_EVT_LOST, api__cb_ipc_lost);
  // The engine's delivery queues of messages to applications.
  api_init_send_msg_waitq();
}

rsc_prc_cntr_t* api_private_counters(void) { return api_private_parts; }

void api_last_call(void) {
  g_api_all_last_calls_called = true;
  api_stop_polling();
  g_api_bInitialised = false;
  fct_app_shutdown();
}

void fct_first_call(void) { fct_init_ddc_data(); }
void brm_first_call(void) {
  static const api_record_type_t types[] = {
      // The routing of a hop: one bit of 29 (bits 6 to 28 have no meaning).
      {"brm_routing_info_t", 2101, sizeof(brm_routing_info_t),
       "%29FL(brm_backend_to_backend,brm_backend_to_all_routers,brm_router_to_all_backends,"
       "brm_router_to_all_frontends,brm_frontend_to_router,brm_frontend_to_frontend,brm_06,"
       "brm_07,brm_08,brm_09,brm_10,brm_11,brm_12,brm_13,brm_14,brm_15,brm_16,brm_17,brm_18,"
       "brm_19,brm_20,brm_21,brm_22,brm_23,brm_24,brm_25,brm_26,brm_27,brm_28)flag"},
      {"brm_v3_message_t", 2102, sizeof(brm_v3_message_t),
       "%O(brm_routing_info_t)routing%ULevent_number%32Crecip_spec%UWmessage_type%UWpadding"},
      {"brm_v2_message_t", 2103, sizeof(brm_v2_message_t),
       "%UBv2_type%16UBv2_evt_mask%3UBreserved%ULv2_evt_sts%ULv2_evtnam_len%32Cv2_evtnam%ULv2_data_len"},
  };
  api_define_record_types(types, sizeof types / sizeof types[0]);
  static const err_msg_struct_t messages[] = {
#define BRM_ENTRY(num, code, sev, text, args) {#code, text, args},
      BRM_MSGS(BRM_ENTRY)
#undef BRM_ENTRY
  };
  err_register_messages(env_sbs_brm, -1, 3, messages);
}
void brm_last_call(void) {}

int api_started(void) { return g_api_all_first_calls_called ? 1 : 0; }
// The process role of the command interface (0 in an application); absent
// from programs linked without it.
extern int cif_state __attribute__((weak));

int api_in_command_process(void) { return &cif_state != nullptr && cif_state != 0 ? 1 : 0; }

int api_ending(void) { return g_api_all_last_calls_called ? 1 : 0; }


const char* qbx_error_text_v3(qbx_status_t status) {
  ApiCallLock guard;
  if (!g_api_all_first_calls_called) env_all_first_calls();
  if (own_process_counters_ptr) ++own_process_counters_ptr->qbx_error_text_succ;
  const char* text = err_qbx_message_text(status);
  if (!std::strchr(text, '%')) return text;
  // The call has no arguments for the message: its text without the
  // places they would fill, kept for the life of the process.
  static std::map<qbx_status_t, std::string> without_arguments;
  auto it = without_arguments.find(status);
  if (it == without_arguments.end()) it = without_arguments.emplace(status, api_text_without_arguments(text)).first;
  return it->second.c_str();
}

}  // extern "C"
