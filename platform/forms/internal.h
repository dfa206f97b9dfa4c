// Glue between the parts of the run time; not for callers.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/base/clock.h"

namespace platform::forms::internal {

// Resets the tables of every part (forms, timers, clipboard, printer).
void ResetParts();

// A timer as the scheduler sees it.
class TimerSlot {
 public:
  virtual ~TimerSlot() = default;
  // The tick at which it fires next, or nullopt while it cannot fire.
  virtual std::optional<std::uint64_t> Due() const = 0;
  // Raises its event and schedules the next firing.
  virtual void Fire() = 0;
};
void RegisterTimer(TimerSlot* slot);
void UnregisterTimer(TimerSlot* slot);
std::optional<std::uint64_t> NextTimerDue();
// Fires, earliest first and once each, every timer that is due now.
void FireDueTimers();
// Moves `clock` to the next due timer and fires what is due; false when no
// timer is enabled.
bool AdvanceToNextTimer(ManualClock& clock);
// Lets `ms` pass on `clock`, firing due timers in order on the way.
void WaitClock(ManualClock& clock, std::uint64_t ms);

}  // namespace platform::forms::internal
