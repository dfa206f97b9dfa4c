// When a thread that waits for work polls for it without sleeping first.
//
// A wake-up from sleep costs more than a short wait itself. A thread whose
// recent waits were short (the next message of a commit comes a moment
// after the last) polls without blocking, for the busy-poll time at most,
// before it sleeps. A thread whose recent waits were long (an idle engine,
// a client waiting its turn among many) sleeps at once, so that its polls
// neither burn the processor nor take it from the threads that do the work.
// Recent is a running average of the waits, each counted as twice the
// busy-poll time at most; a wait busy-polls while that average is below
// half the busy-poll time. A busy poll whose thread had to give its
// processor to another ends at once and sleeps: polling pays only on a
// processor that has nothing else to run.
#pragma once

#include <stdint.h>

#include <chrono>

namespace knl_busy {

class BusyPoll {
 public:
  using Clock = std::chrono::steady_clock;
  // A wait starts now: the end of its busy poll, or none (a time not
  // after now) when it is to sleep at once.
  Clock::time_point Start();
  // The wait that started last ended (found work, or timed out).
  void End();

 private:
  Clock::time_point started_{};
  // The running average of the waits (microseconds); a thread starts as
  // one whose waits are long.
  double average_us_ = -1;
};

// Lets another thread that can run on this processor go first; true when
// one did for longer than a moment: the processor is wanted, and a busy
// poll that goes on takes it from the threads that do the work.
bool YieldGaveProcessorAway();

}  // namespace knl_busy
