// Send/reply round trips per second between the example server and a
// client on one test node that holds the frontend, router and backend roles
// of the facility, against a bare TCP ping-pong of the same message size on
// the same node through a relay process (application, relay, application),
// measured in the same run. Prints both rates and their ratio (goal: at
// least half of the bare rate). Needs root.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "router/lib/txn/bench/bench_node.h"
#include "router/testing/nodes.h"

namespace {

using txn_bench::Bin;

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
  std::string error;
  const pid_t server = txn_bench::StartBenchNode(nodes, &error);
  if (server == 0) {
    state.SkipWithError(error.c_str());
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
