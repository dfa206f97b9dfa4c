// A stand-in engine in a child process for tests of the application side:
// it takes the requests of the codes given, answers each with `answer`, and
// publishes itself as the node's engine. The child ends with the test
// process.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "router/lib/api/api_chan.h"
#include "router/lib/api/api_msg.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_ipc.h"
#include "router/lib/kernel/knl_proc.h"
#include "router/lib/kernel/tests/kernel_env.h"
#include "router/lib/kernel/tests/net_fixture.h"

namespace stand_in {

using Answer = void (*)(int32_t code, const std::vector<uint8_t>& body);

inline std::vector<std::pair<int32_t, std::vector<uint8_t>>>& Requests() {
  static std::vector<std::pair<int32_t, std::vector<uint8_t>>> requests;
  return requests;
}

inline qbx_status_t OnRequest(int32_t, int32_t evtcod, void* msg, int32_t len) {
  const auto* p = static_cast<const uint8_t*>(msg);
  Requests().push_back({evtcod, std::vector<uint8_t>(p, p + (len > 0 ? len : 0))});
  return QBX_STS_OK;
}

// A message to an application's channel: header, the last word of the
// transaction id, the data.
inline void ToApp(uint32_t ipchdl, uint32_t channel, int32_t msgtype, uint32_t tid_last, const std::string& data) {
  std::vector<uint8_t> m(60 + data.size(), 0);
  const uint32_t len = static_cast<uint32_t>(data.size());
  memcpy(m.data(), &channel, 4);
  memcpy(m.data() + 8, &msgtype, 4);
  memcpy(m.data() + 16, &len, 4);
  memcpy(m.data() + 20 + 24, &tid_last, 4);
  memcpy(m.data() + 60, data.data(), data.size());
  ipc_send(env_sbs_api, API_EVT_ACP2APP_MSG, m.data(), static_cast<uint32_t>(m.size()), 0, ipchdl, 0);
}

// A block of 256 transaction ids from `base` (message type qbx_mt_tid).
inline void ToAppTidBlock(uint32_t ipchdl, uint32_t base) {
  const uint32_t mask = 0xFF;
  std::string data(4, '\0');
  memcpy(data.data(), &mask, 4);
  ToApp(ipchdl, 0, 14, base, data);
}

// How long the engine holds each credit request before it grants it (0:
// at once); set before Start.
inline double& CreditDelaySeconds() {
  static double seconds = 0;
  return seconds;
}

// How many of the first grants carry 8 bytes instead of the 4 of a
// direction; set before Start.
inline int& UnreadableGrants() {
  static int count = 0;
  return count;
}

struct HeldCredit {
  std::chrono::steady_clock::time_point due;
  std::vector<uint8_t> request;
};

inline std::vector<HeldCredit>& HeldCredits() {
  static std::vector<HeldCredit> held;
  return held;
}

// The grant goes as the engine's own grants go: its facility is put into
// the header on the way out (a grant for another facility is not taken).
inline void GrantCredit(const uint8_t* msg) {
  uint32_t hdr[6];
  memcpy(hdr, msg, sizeof hdr);
  const uint32_t len = UnreadableGrants() > 0 ? 8 : 4;
  if (UnreadableGrants() > 0) --UnreadableGrants();
  std::vector<uint8_t> m(60 + len, 0);
  const uint32_t words[] = {hdr[2], 0xEEEEEEEEu, 15, 0, len};
  memcpy(m.data(), words, sizeof words);
  memcpy(m.data() + 60, &hdr[5], 4);
  api_send_acp_msg_of_fac_to_app(hdr[1], hdr[2], hdr[4], m.data(), m.size());
}

// Every credit request is granted, at once or after the delay.
inline qbx_status_t OnCredit(int32_t, int32_t, void* msg, int32_t len) {
  if (len != 24) return QBX_STS_OK;
  const auto* p = static_cast<const uint8_t*>(msg);
  if (CreditDelaySeconds() <= 0) {
    GrantCredit(p);
    return QBX_STS_OK;
  }
  const auto delay = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(CreditDelaySeconds()));
  HeldCredits().push_back({std::chrono::steady_clock::now() + delay, std::vector<uint8_t>(p, p + len)});
  return QBX_STS_OK;
}

// Grants the held credit requests whose time has come.
inline void GrantDueCredits() {
  auto& held = HeldCredits();
  for (auto it = held.begin(); it != held.end();) {
    if (it->due > std::chrono::steady_clock::now()) {
      ++it;
      continue;
    }
    GrantCredit(it->request.data());
    it = held.erase(it);
  }
}

inline int Engine(Answer answer, const std::vector<uint32_t>& codes) {
  knl_ipc_last_call();  // not the application's endpoint
  evt_dispatch();
  ipc_first_call();
  for (uint32_t code : codes) {
    evt_listen(env_sbs_api, static_cast<int32_t>(code), OnRequest);
    ipc_allow_event(env_sbs_api, code);
  }
  evt_listen(env_sbs_api, API_EVT_APP2ACP_GET_CREDIT, OnCredit);
  ipc_allow_event(env_sbs_api, API_EVT_APP2ACP_GET_CREDIT);
  knl_store_pid_in_shmem("acp_pid", ENV_PRM_CLASS_GROUP, knl_get_my_pid());
  char v[32];
  std::snprintf(v, sizeof v, "%u", ipc_get_handle());
  env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "acp_ipchdl", v);
  std::snprintf(v, sizeof v, "%u", ipc_get_lock());
  env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "acp_ipclock", v);
  size_t answered = 0;
  router_test::Pump([&] {
    for (; answered < Requests().size(); ++answered) answer(Requests()[answered].first, Requests()[answered].second);
    GrantDueCredits();
    return getppid() == 1;
  }, 120);
  return 0;
}

// Starts the engine and waits until it has published itself. The start
// works on this process's router state (the shared parameters, the IPC
// endpoint, the event queues and a poll of the handles) from the test's
// thread, beside the interface's polling thread of an earlier call: as an
// interface call does, under the global interface lock, which the poll
// lets go only while it waits.
inline pid_t Start(Answer answer, const std::vector<uint32_t>& codes) {
  ApiCallLock lock;
  router_test::StartKernel();
  env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "acp_ipchdl", "");
  const pid_t engine = fork();
  if (engine == 0) _exit(Engine(answer, codes));
  ipc_first_call();
  char hdl[32] = "";
  router_test::Pump([&] {
    env_prm_get_parameter(ENV_PRM_CLASS_GROUP, "acp_ipchdl", hdl, sizeof hdl);
    return hdl[0] != '\0';
  });
  return engine;
}

inline void Stop(pid_t engine) {
  kill(engine, SIGKILL);
  waitpid(engine, nullptr, 0);
}

}  // namespace stand_in
