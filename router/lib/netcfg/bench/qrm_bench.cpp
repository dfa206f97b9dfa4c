// Query/response round trips per second between the engines of two test
// nodes, against a bare TCP ping-pong of the same message size between the
// same two network namespaces. The two kinds run in rounds, one after the
// other in an order that turns from round to round, so that a change in the
// machine's load meets both alike; each figure is the median of its rounds'
// rates, and the ratio is that of the medians. Prints every round, both
// medians, their ratio and the goal's line ending in "met" or "missed".
// Needs root.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "router/testing/nodes.h"
#include "router/testing/rounds.h"

namespace {

using router_testing::Median;
using router_testing::RateOf;

constexpr int kRounds = 7;
constexpr int kTrips = 5000;
constexpr const char* kSize = "100";
constexpr double kGoal = 0.7;

std::string Bin(const char* name) { return std::string(QBX_BIN_DIR) + "/" + name; }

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
  std::vector<double> qrm, tcp;
  const std::vector<std::function<void()>> kinds = {
      [&] {
        const pid_t server = nodes.Start('a', {Bin("qrm_probe"), "NODEA", "NODEB", "serve", "0"});
        nodes.WaitFor(server, "STARTED");
        const double r = RateOf(nodes.RunToEnd(
            'b', {Bin("qrm_probe"), "NODEB", "NODEA", "query", std::to_string(kTrips), kSize, "30"}, {}, 120));
        nodes.Kill(server);
        if (r > 0) qrm.push_back(r);
        std::printf("  query/response %.0f/s\n", r);
      },
      [&] {
        const pid_t bare = nodes.Start('a', {Bin("qrm_probe"), "tcpserve", "47001"});
        nodes.WaitFor(bare, "LISTENING");
        const double r = RateOf(nodes.RunToEnd(
            'b', {Bin("qrm_probe"), "tcpping", nodes.address('a'), "47001", std::to_string(kTrips), kSize}, {},
            120));
        nodes.Kill(bare);
        if (r > 0) tcp.push_back(r);
        std::printf("  bare TCP %.0f/s\n", r);
      },
  };
  for (auto _ : state) router_testing::RunInterleaved(kRounds, kinds);
  const double q = Median(qrm), t = Median(tcp);
  std::printf("%d rounds, interleaved, medians: query/response %.0f/s (%zu rounds), bare TCP %.0f/s (%zu rounds)\n",
              kRounds, q, qrm.size(), t, tcp.size());
  const double ratio = router_testing::RatioGoal("query/response / bare TCP", qrm, tcp, kGoal);
  state.counters["qrm_round_trips_per_s"] = q;
  state.counters["tcp_round_trips_per_s"] = t;
  state.counters["ratio"] = ratio;
}
BENCHMARK(BM_QueryResponseAgainstTcp)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
