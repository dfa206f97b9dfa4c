// The clock the system reads for dates, times and timers. Tests replace it
// with a manual clock so that timers and time stamps are repeatable.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Wall-clock time.
  virtual std::chrono::system_clock::time_point Now() const = 0;
  // Milliseconds since an arbitrary start, never going back (GetTickCount).
  virtual std::uint64_t TickMs() const = 0;
};

// The clock in force: the system clock unless a test installed another.
const Clock& CurrentClock();

// Installs `clock` (not owned) as the clock in force; nullptr restores the
// system clock.
void SetClock(const Clock* clock);

// Shorthands on the clock in force.
std::chrono::system_clock::time_point Now();
std::uint64_t TickMs();
// Local broken-down time of Now().
std::tm LocalNow();

// A clock that moves only when told to.
class ManualClock : public Clock {
 public:
  explicit ManualClock(std::chrono::system_clock::time_point start = std::chrono::system_clock::time_point{});
  std::chrono::system_clock::time_point Now() const override { return now_; }
  std::uint64_t TickMs() const override { return tick_ms_; }
  void Advance(std::chrono::milliseconds d);
  void Set(std::chrono::system_clock::time_point t) { now_ = t; }

 private:
  std::chrono::system_clock::time_point now_;
  std::uint64_t tick_ms_ = 0;
};

// Installs a clock for the lifetime of the object.
class ScopedClock {
 public:
  explicit ScopedClock(const Clock* clock);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  const Clock* previous_;
};

}  // namespace platform
