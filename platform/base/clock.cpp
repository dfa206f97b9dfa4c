#include "platform/base/clock.h"

#include <atomic>

namespace platform {

namespace {

class SystemClock : public Clock {
 public:
  std::chrono::system_clock::time_point Now() const override { return std::chrono::system_clock::now(); }
  std::uint64_t TickMs() const override {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
  }
};

const SystemClock kSystemClock;
std::atomic<const Clock*> g_clock{nullptr};

}  // namespace

const Clock& CurrentClock() {
  const Clock* c = g_clock.load();
  return c ? *c : kSystemClock;
}

void SetClock(const Clock* clock) { g_clock.store(clock); }

std::chrono::system_clock::time_point Now() { return CurrentClock().Now(); }
std::uint64_t TickMs() { return CurrentClock().TickMs(); }

std::tm LocalNow() {
  std::time_t t = std::chrono::system_clock::to_time_t(Now());
  std::tm out{};
  localtime_r(&t, &out);
  return out;
}

ManualClock::ManualClock(std::chrono::system_clock::time_point start) : now_(start) {}

void ManualClock::Advance(std::chrono::milliseconds d) {
  now_ += d;
  tick_ms_ += static_cast<std::uint64_t>(d.count());
}

ScopedClock::ScopedClock(const Clock* clock) : previous_(g_clock.load()) { SetClock(clock); }
ScopedClock::~ScopedClock() { SetClock(previous_); }

}  // namespace platform
