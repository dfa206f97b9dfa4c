// Application interface: first and last call, and the public error text.
#include "router/lib/api/api.h"

#include <unistd.h>

#include <mutex>

#include "router/lib/api/api_chan.h"
#include "router/lib/api/brm.h"
#include "router/lib/api/fct.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"

namespace {

constexpr int kChannelSlots = 256;

struct ApiState {
  bool started = false;
  bool ending = false;
  pid_t pid = 0;
  void* channels[kChannelSlots] = {};
};

ApiState g_api;
rsc_prc_cntr_t g_private_counters;

// Serialises the exported calls until the global interface lock exists.
std::recursive_mutex& InterfaceLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace

extern "C" {

rsc_prc_cntr_t* own_process_counters_ptr = nullptr;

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
  g_api.started = true;
  for (auto& slot : g_api.channels) slot = nullptr;
  g_api.pid = getpid();
  g_private_counters = rsc_prc_cntr_t{};
  g_private_counters.process_id = static_cast<uint32_t>(g_api.pid);
  g_private_counters.block_in_use = 1;
  own_process_counters_ptr = &g_private_counters;
}

void api_last_call(void) {
  g_api.ending = true;
  api_stop_polling();
  fct_app_shutdown();
}

void fct_first_call(void) { fct_init_ddc_data(); }
void brm_first_call(void) {
  static const api_record_type_t types[] = {
      {"brm_routing_info_t", 2101, sizeof(brm_routing_info_t), "%ULrouting"},
      {"brm_v3_message_t", 2102, sizeof(brm_v3_message_t),
       "%ULrouting%ULevent_number%32Crecip_spec%UWmessage_type%UWpadding"},
      {"brm_v2_message_t", 2103, sizeof(brm_v2_message_t),
       "%UBv2_type%16UBv2_evt_mask%3UBreserved%ULv2_evt_sts%ULv2_evtnam_len%32Cv2_evtnam%ULv2_data_len"},
  };
  api_define_record_types(types, sizeof types / sizeof types[0]);
}
void brm_last_call(void) {}

int api_started(void) { return g_api.started ? 1 : 0; }
// The process role of the command interface (0 in an application); absent
// from programs linked without it.
extern int cif_state __attribute__((weak));

int api_in_command_process(void) { return &cif_state != nullptr && cif_state != 0 ? 1 : 0; }

int api_ending(void) { return g_api.ending ? 1 : 0; }

const char* qbx_error_text_v3(qbx_status_t status) {
  {
    std::lock_guard<std::recursive_mutex> guard(InterfaceLock());
    if (!g_api.started) env_all_first_calls();
    if (own_process_counters_ptr) ++own_process_counters_ptr->qbx_error_text_succ;
  }
  return err_qbx_message_text(status);
}

}  // extern "C"
