// Send/reply round trips per second between the example server and a
// client on one test node that holds the frontend, router and backend roles
// of the facility, against a bare TCP ping-pong of the same message size on
// the same node through a relay process (application, relay, application).
// The two kinds run in rounds, one after the other in an order that turns
// from round to round, so that a change in the machine's load meets both
// alike; each figure is the median of its rounds' rates, and the ratio is
// that of the medians. Prints every round, both medians, their ratio and
// the goal's line ending in "met" or "missed". Needs root.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "router/lib/txn/bench/bench_node.h"
#include "router/testing/nodes.h"
#include "router/testing/rounds.h"

namespace {

using router_testing::Median;
using router_testing::RateOf;

using txn_bench::Bin;

constexpr int kRounds = 7;
constexpr int kTrips = 2000;
constexpr const char* kSize = "100";
constexpr double kGoal = 0.5;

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
  std::vector<double> qbx, tcp;
  std::string failure;
  const std::vector<std::function<void()>> kinds = {
      [&] {
        const std::string out =
            nodes.RunToEnd('a', {Bin("txn_bench_probe"), "client", "BENCH", std::to_string(kTrips), kSize}, {}, 300);
        const double r = RateOf(out);
        if (r > 0) qbx.push_back(r);
        else if (failure.empty()) failure = "client: " + out;
        std::printf("  transaction send/reply %.0f/s\n", r);
      },
      [&] {
        const pid_t relay = nodes.Start('a', {Bin("txn_bench_probe"), "relay", "47002"});
        nodes.WaitFor(relay, "LISTENING");
        const pid_t echo = nodes.Start('a', {Bin("txn_bench_probe"), "echo", nodes.address('a'), "47002"});
        const double r = RateOf(nodes.RunToEnd(
            'a', {Bin("txn_bench_probe"), "ping", nodes.address('a'), "47002", std::to_string(kTrips), kSize}, {},
            120));
        nodes.Kill(echo);
        nodes.Kill(relay);
        if (r > 0) tcp.push_back(r);
        std::printf("  bare TCP through a relay %.0f/s\n", r);
      },
  };
  for (auto _ : state) router_testing::RunInterleaved(kRounds, kinds);
  nodes.Kill(server);
  if (!failure.empty()) std::printf("%s\n", failure.c_str());
  const double q = Median(qbx), t = Median(tcp);
  std::printf("%d rounds, interleaved, medians: transaction send/reply %.0f/s (%zu rounds), bare TCP through a relay "
              "%.0f/s (%zu rounds)\n",
              kRounds, q, qbx.size(), t, tcp.size());
  const double ratio = router_testing::RatioGoal("send/reply / bare TCP through a relay", qbx, tcp, kGoal);
  state.counters["qbx_round_trips_per_s"] = q;
  state.counters["relay_round_trips_per_s"] = t;
  state.counters["ratio"] = ratio;
}
BENCHMARK(BM_TransactionRoundTripsAgainstARelay)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
