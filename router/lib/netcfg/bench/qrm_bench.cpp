// Query/response round trips per second between the engines of two test
// nodes, against a bare TCP ping-pong of the same message size between the
// same two network namespaces, measured in the same run. Prints both rates
// and their ratio (goal: at least half of the bare rate). Needs root.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "router/testing/nodes.h"

namespace {

constexpr int kTrips = 20000;
constexpr const char* kSize = "100";

std::string Bin(const char* name) { return std::string(QBX_BIN_DIR) + "/" + name; }

double RateOf(const std::string& out) {
  size_t at = out.rfind("RATE ");
  return at == std::string::npos ? 0 : std::atof(out.c_str() + at + 5);
}

void BM_QueryResponseAgainstTcp(benchmark::State& state) {
  router_testing::TestNodes nodes;
  if (!nodes.unavailable().empty()) {
    state.SkipWithError(nodes.unavailable().c_str());
    return;
  }
  for (char n : {'a', 'b'}) {
    nodes.Start(n, {Bin("qbx"), "qbxd"});
    nodes.RunToEnd(n, {Bin("qbx_probe"), "qbxd"});
  }
  double qrm = 0, tcp = 0;
  for (auto _ : state) {
    pid_t server = nodes.Start('a', {Bin("qrm_probe"), "NODEA", "NODEB", "serve", "0"});
    nodes.WaitFor(server, "STARTED");
    qrm = RateOf(nodes.RunToEnd('b', {Bin("qrm_probe"), "NODEB", "NODEA", "query", std::to_string(kTrips), kSize,
                                      "30"}, {}, 120));
    nodes.Kill(server);
    pid_t bare = nodes.Start('a', {Bin("qrm_probe"), "tcpserve", "47001"});
    nodes.WaitFor(bare, "LISTENING");
    tcp = RateOf(nodes.RunToEnd('b', {Bin("qrm_probe"), "tcpping", nodes.address('a'), "47001",
                                      std::to_string(kTrips), kSize}, {}, 120));
    nodes.Kill(bare);
  }
  state.counters["qrm_round_trips_per_s"] = qrm;
  state.counters["tcp_round_trips_per_s"] = tcp;
  state.counters["ratio"] = tcp > 0 ? qrm / tcp : 0;
  std::printf("query/response %.0f/s, bare TCP %.0f/s, ratio %.2f (goal >= 0.5)\n", qrm, tcp,
              tcp > 0 ? qrm / tcp : 0);
}
BENCHMARK(BM_QueryResponseAgainstTcp)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
