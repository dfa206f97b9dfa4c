// Send/reply round trips per second between the example server and a
// client on one test node that holds the frontend, router and backend roles
// of the facility, against a bare TCP ping-pong of the same message size on
// the same node through a relay process (application, relay, application),
// measured in the same run. Prints both rates and their ratio (goal: at
// least half of the bare rate). Needs root.
#include <benchmark/benchmark.h>
#include <sys/prctl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "router/testing/nodes.h"

namespace {

std::string Bin(const char* name) { return std::string(QBX_BIN_DIR) + "/" + name; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

constexpr int kTrips = 5000;
constexpr const char* kSize = "100";

double RateOf(const std::string& out) {
  size_t at = out.rfind("RATE ");
  return at == std::string::npos ? 0 : std::atof(out.c_str() + at + 5);
}

void BM_TransactionRoundTripsAgainstARelay(benchmark::State& state) {
  router_testing::TestNodes nodes({"BX1"});
  if (!nodes.unavailable().empty()) {
    state.SkipWithError(nodes.unavailable().c_str());
    return;
  }
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  // The node's engine with its operator log, and the facility.
  const std::vector<std::string> env = {"CSV_TIMEOUT=600", "QBX_LOG_BUFFER_DISABLE=1"};
  const std::string log = (nodes.dir() / "node_a" / "operator.log").string();
  nodes.Start('a', {Bin("qbx"), "qbxd"}, env);
  nodes.RunToEnd('a', {Bin("qbx_probe"), "qbxd"}, env);
  nodes.RunToEnd('a', {Bin("qbx_probe"), "oplog", log}, env);
  const std::string created = nodes.RunToEnd(
      'a', {"sh", "-c",
            "printf 'START QBX\\nSET NODE /INACTIVITY_TIMER=9\\nCREATE FACILITY BENCH /ROUTER=BX1 /BACKEND=BX1 "
            "/FRONTEND=BX1\\n' | " + Bin("qbx")},
      env);
  const bool quorate = router_testing::WaitUntil(
      [&] { return ReadFile(log).find("Backend is quorate in facility BENCH") != std::string::npos; }, 90);
  if (created.find("FACCREATED") == std::string::npos || !quorate) {
    state.SkipWithError(("the facility does not start: " + created + ReadFile(log)).c_str());
    return;
  }
  const pid_t server = nodes.Start('a', {EXAMPLE_SERVER, "BENCH"});
  if (!nodes.WaitFor(server, "serving", 60)) {
    state.SkipWithError(("no server: " + nodes.Output(server)).c_str());
    return;
  }
  double qbx = 0, tcp = 0;
  std::string client;
  for (auto _ : state) {
    client = nodes.RunToEnd('a', {Bin("txn_bench_probe"), "client", "BENCH", std::to_string(kTrips), kSize}, {}, 300);
    qbx = RateOf(client);
    const pid_t relay = nodes.Start('a', {Bin("txn_bench_probe"), "relay", "47002"});
    nodes.WaitFor(relay, "LISTENING");
    const pid_t echo = nodes.Start('a', {Bin("txn_bench_probe"), "echo", nodes.address('a'), "47002"});
    tcp = RateOf(nodes.RunToEnd(
        'a', {Bin("txn_bench_probe"), "ping", nodes.address('a'), "47002", std::to_string(kTrips), kSize}, {}, 120));
    nodes.Kill(echo);
    nodes.Kill(relay);
  }
  nodes.Kill(server);
  if (qbx == 0) std::printf("client: %s\n", client.c_str());
  state.counters["qbx_round_trips_per_s"] = qbx;
  state.counters["relay_round_trips_per_s"] = tcp;
  state.counters["ratio"] = tcp > 0 ? qbx / tcp : 0;
  std::printf("transaction send/reply %.0f/s, bare TCP through a relay %.0f/s, ratio %.2f (goal >= 0.5)\n", qbx, tcp,
              tcp > 0 ? qbx / tcp : 0);
}
BENCHMARK(BM_TransactionRoundTripsAgainstARelay)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
