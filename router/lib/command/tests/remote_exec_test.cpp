// The command program's side of a command run in the command server: what
// it makes of the server's responses. A stand-in command server in a child
// process answers each request by its command text.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/testing.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_req.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/evt.h"
#include "router/lib/kernel/knl_ipc.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/knl_proc.h"
#include "router/lib/kernel/tests/kernel_env.h"
#include "router/lib/kernel/tests/net_fixture.h"

namespace {

std::vector<cif_cmd_req_t> g_requests;

qbx_status_t OnRequest(int32_t, int32_t, void* msg, int32_t len) {
  cif_cmd_req_t r{};
  std::memcpy(&r, msg, std::min<size_t>(static_cast<size_t>(len > 0 ? len : 0), sizeof r));
  g_requests.push_back(r);
  return QBX_STS_OK;
}

void Respond(const cif_cmd_req_t& req, int reply_code, int32_t sts, const std::string& text, uint32_t version,
             uint32_t data_len = 0) {
  cif_cmd_rsp_t rsp{};
  rsp.header = req.header;
  rsp.header.version = version;
  rsp.rsp_sts = sts;
  rsp.reply_code = reply_code;
  rsp.data_len = data_len ? data_len : static_cast<uint32_t>(text.size() + 1);
  std::vector<char> m(CIF_RSP_SIZE + text.size() + 1, '\0');
  std::memcpy(m.data(), &rsp, CIF_RSP_SIZE);
  std::memcpy(m.data() + CIF_RSP_SIZE, text.c_str(), text.size());
  ipc_send(env_sbs_cif, CIF_EVT_SRV_RSP, m.data(), static_cast<uint32_t>(m.size()), 0, req.header.rq_ipchdl, 0);
}

// The answers, by the command's text.
void Answer(const cif_cmd_req_t& r) {
  const std::string cmd = r.command;
  if (cmd == "OTHER VERSION") {
    Respond(r, cif_rsp_final, QBX_STS_OK, "", CIF_VERSION + 1);
  } else if (cmd == "LENGTH UNSAID") {
    Respond(r, cif_rsp_text, QBX_STS_OK, "a line whose length is not said\n", CIF_VERSION, 9999);
    Respond(r, cif_rsp_final, QBX_STS_OK, "", CIF_VERSION);
  } else if (cmd == "FAILED SAMPLE") {
    Respond(r, cif_rsp_sample, QBX_STS_NOACP, "", CIF_VERSION);
    Respond(r, cif_rsp_text, QBX_STS_OK, "after the sample\n", CIF_VERSION);
    Respond(r, cif_rsp_final, QBX_STS_OK, "", CIF_VERSION);
  } else {
    Respond(r, cif_rsp_text, QBX_STS_OK, "ran " + cmd + "\n", CIF_VERSION);
    Respond(r, cif_rsp_final, QBX_STS_OK, "", CIF_VERSION);
  }
}

int Server() {
  knl_ipc_last_call();  // not the command program's endpoint
  evt_dispatch();
  ipc_first_call();
  evt_listen(env_sbs_cif, CIF_EVT_COMMAND, OnRequest);
  ipc_allow_event(env_sbs_cif, CIF_EVT_COMMAND);
  cifutil_set_csv_ipclock(ipc_get_lock());
  cifutil_set_csv_pid(knl_get_my_pid());
  cifutil_set_csv_ipchdl(ipc_get_handle());
  size_t answered = 0;
  router_test::Pump(
      [&] {
        for (; answered < g_requests.size(); ++answered) Answer(g_requests[answered]);
        return getppid() == 1;
      },
      120);
  return 0;
}

class RemoteExec : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    router_test::StartKernel();
    cifutil_set_csv_ipchdl(0);
    server_ = fork();
    if (server_ == 0) _exit(Server());
    ASSERT_TRUE(router_test::Pump([] { return cifutil_get_csv_ipchdl() != 0; }));
    // The node's name known by an id of its own, whatever the host's
    // addresses are.
    knl_net_full_id_t id;
    knl_net_vnet4_to_id(0x0401, &id);
    knl_net_idcac_add_id(&id, g_our_node_name);
  }
  static void TearDownTestSuite() {
    kill(server_, SIGKILL);
    waitpid(server_, nullptr, 0);
    knl_net_idcac_clear();
  }
  void SetUp() override {
    saved_state_ = cif_state;
    cif_state = CIF_CLIENT;
    out_ = dir_.path() / "terminal";
    ASSERT_TRUE(cif_set_output_file(out_.c_str()));
  }
  void TearDown() override {
    cif_set_output_file(nullptr);
    cif_state = saved_state_;
  }
  std::string Terminal() { return router_test::ReadFile(out_); }
  static pid_t server_;
  int saved_state_ = 0;
  platform::testing::TempDir dir_;
  std::filesystem::path out_;
};
pid_t RemoteExec::server_ = 0;

TEST_F(RemoteExec, AResponseOfTheServerIsShownAndEndsTheCommand) {
  EXPECT_EQ(cifremexe_contact_servers(cif_req_srv_cmd, "SHOW X"), QBX_STS_OK) << Terminal();
  EXPECT_NE(Terminal().find("ran SHOW X\n"), std::string::npos) << Terminal();
}

// A response of another version is no response: the command ends with the
// mismatch instead of taking its status.
TEST_F(RemoteExec, AResponseOfAnotherVersionEndsTheCommandWithTheMismatch) {
  EXPECT_EQ(cifremexe_contact_servers(cif_req_srv_cmd, "OTHER VERSION"), QBX_STS_VERMISMAT) << Terminal();
  EXPECT_NE(Terminal().find("%QBX-F-VERMISMAT, QBX version mismatch\n"), std::string::npos) << Terminal();
  // The next command goes on as usual.
  EXPECT_EQ(cifremexe_contact_servers(cif_req_srv_cmd, "NEXT"), QBX_STS_OK) << Terminal();
}

// A response's data are what follows its record, whatever its length
// field says.
TEST_F(RemoteExec, AResponsesDataAreWhatFollowsItsRecord) {
  EXPECT_EQ(cifremexe_contact_servers(cif_req_srv_cmd, "LENGTH UNSAID"), QBX_STS_OK) << Terminal();
  EXPECT_NE(Terminal().find("a line whose length is not said\n"), std::string::npos) << Terminal();
}

// A sample the node could not take says why, with the node's status, and
// ends the collecting there: what the node sent after it is not shown.
TEST_F(RemoteExec, AFailedSampleSaysTheNodesStatusAndEndsTheCollecting) {
  EXPECT_EQ(cifremexe_contact_servers(cif_req_sample, "FAILED SAMPLE"), QBX_STS_ERRACCNOD) << Terminal();
  const std::string out = Terminal();
  const std::string said = std::string("%QBX-F-ERRACCNOD, error accessing node ") + g_our_node_name + "\n";
  EXPECT_NE(out.find(said + "%QBX-F-NOACP, no QBXACP process available\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("after the sample"), std::string::npos) << out;
}

}  // namespace
