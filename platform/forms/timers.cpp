#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/forms/internal.h"

namespace platform::forms::internal {

namespace {
std::vector<TimerSlot*>& Slots() {
  static std::vector<TimerSlot*> slots;
  return slots;
}
}  // namespace

void RegisterTimer(TimerSlot* slot) { Slots().push_back(slot); }

void UnregisterTimer(TimerSlot* slot) {
  auto& s = Slots();
  s.erase(std::remove(s.begin(), s.end(), slot), s.end());
}

std::optional<std::uint64_t> NextTimerDue() {
  std::optional<std::uint64_t> best;
  for (TimerSlot* s : Slots())
    if (auto due = s->Due(); due && (!best || *due < *best)) best = due;
  return best;
}

void FireDueTimers() {
  const std::uint64_t now = TickMs();
  std::vector<std::pair<std::uint64_t, TimerSlot*>> due;
  for (TimerSlot* s : Slots())
    if (auto d = s->Due(); d && *d <= now) due.emplace_back(*d, s);
  std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [when, slot] : due) {
    // A handler may have stopped or removed another timer meanwhile.
    const auto& s = Slots();
    if (std::find(s.begin(), s.end(), slot) == s.end()) continue;
    if (auto d = slot->Due(); d && *d <= now) slot->Fire();
  }
}

namespace {
// Moves the clock in force to tick `when`: a manual clock is advanced, the
// real one is waited for.
void MoveTo(ManualClock* clock, std::uint64_t when) {
  if (clock) {
    if (when > clock->TickMs()) clock->Advance(std::chrono::milliseconds(when - clock->TickMs()));
    return;
  }
  const std::uint64_t now = TickMs();
  if (when > now) std::this_thread::sleep_for(std::chrono::milliseconds(when - now));
}
}  // namespace

bool AdvanceToNextTimer(ManualClock* clock) {
  auto next = NextTimerDue();
  if (!next) return false;
  MoveTo(clock, *next);
  FireDueTimers();
  return true;
}

void WaitClock(ManualClock* clock, std::uint64_t ms) {
  const std::uint64_t target = TickMs() + ms;
  for (;;) {
    auto next = NextTimerDue();
    if (!next || *next > target) break;
    MoveTo(clock, *next);
    FireDueTimers();
    // A timer that stays due after firing must not hold the clock still.
    if (auto again = NextTimerDue(); again && *again <= TickMs() && TickMs() < target)
      MoveTo(clock, TickMs() + 1);
    else if (again && *again <= TickMs())
      break;
  }
  MoveTo(clock, target);
}

}  // namespace platform::forms::internal
