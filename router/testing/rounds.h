// Side-by-side measurements of the router benchmarks: kinds of runs in
// rounds, one after the other in an order that turns from round to round,
// so that a change in the machine's load meets every kind alike; figures
// are the medians of the rounds.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace router_testing {

// The rate a probe printed last ("RATE <n>"), or 0.
inline double RateOf(const std::string& out) {
  const size_t at = out.rfind("RATE ");
  return at == std::string::npos ? 0 : std::atof(out.c_str() + at + 5);
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs every kind once a round, `rounds` rounds, each round starting one
// kind further on; prints the round's number before it.
inline void RunInterleaved(int rounds, const std::vector<std::function<void()>>& kinds) {
  for (int round = 0; round < rounds; ++round) {
    std::printf("round %d\n", round + 1);
    for (size_t k = 0; k < kinds.size(); ++k) kinds[(k + static_cast<size_t>(round)) % kinds.size()]();
  }
}

// The ratio of the medians of `rates` to those of `floor` (0 when either
// was never measured), with the goal's line: "goal: <what> <ratio> (at
// least <goal>): met" or "missed".
inline double RatioGoal(const char* what, const std::vector<double>& rates, const std::vector<double>& floor,
                        double goal) {
  const double r = Median(rates), f = Median(floor);
  if (rates.empty() || floor.empty() || f <= 0) {
    std::printf("goal: %s not measured: missed\n", what);
    return 0;
  }
  std::printf("goal: %s %.2f (at least %.2f): %s\n", what, r / f, goal, r / f >= goal ? "met" : "missed");
  return r / f;
}

}  // namespace router_testing
