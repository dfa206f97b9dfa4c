// When a thread that waits for work polls for it without sleeping first.
//
// A thread that found work a moment ago is likely to get more soon (the
// next message of a commit), and a wake-up from sleep costs more than the
// wait itself: it polls without blocking until the busy-poll time after
// its last find is over, and only then sleeps. Busy polls that run out
// without finding anything tell that this thread's waits are longer than
// that (a client among many, waiting its turn): it then sleeps at once for
// a number of waits that doubles with each such miss (up to 64), so that
// its polls do not take the processor from the threads that do the work.
#pragma once

#include <stdint.h>

#include <chrono>

namespace knl_busy {

class BusyPoll {
 public:
  using Clock = std::chrono::steady_clock;
  // The end of the busy poll of a wait that starts now; none (a time not
  // after now) when the wait is to sleep at once. Counts the wait.
  Clock::time_point Start();
  // The wait found work (its busy poll did, or its sleep).
  void Found();
  // The busy poll of the wait ran out without finding anything.
  void Missed();

 private:
  Clock::time_point last_found_{};
  uint32_t skip_ = 0, backoff_ = 0;
};

}  // namespace knl_busy
