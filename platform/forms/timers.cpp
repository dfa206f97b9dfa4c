#include <algorithm>
#include <chrono>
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

bool AdvanceToNextTimer(ManualClock& clock) {
  auto next = NextTimerDue();
  if (!next) return false;
  if (*next > clock.TickMs()) clock.Advance(std::chrono::milliseconds(*next - clock.TickMs()));
  FireDueTimers();
  return true;
}

void WaitClock(ManualClock& clock, std::uint64_t ms) {
  const std::uint64_t target = clock.TickMs() + ms;
  for (;;) {
    auto next = NextTimerDue();
    if (!next || *next > target) break;
    if (*next > clock.TickMs()) clock.Advance(std::chrono::milliseconds(*next - clock.TickMs()));
    FireDueTimers();
    // A timer that stays due after firing must not hold the clock still.
    if (auto again = NextTimerDue(); again && *again <= clock.TickMs() && clock.TickMs() < target)
      clock.Advance(std::chrono::milliseconds(1));
    else if (again && *again <= clock.TickMs())
      break;
  }
  if (target > clock.TickMs()) clock.Advance(std::chrono::milliseconds(target - clock.TickMs()));
}

}  // namespace platform::forms::internal
