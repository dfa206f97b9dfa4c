// Glue between the parts of the run time; not for callers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
// timer is enabled. With no manual clock the real clock is waited for.
bool AdvanceToNextTimer(ManualClock* clock);
// Lets `ms` pass on `clock` (nullptr: the real clock), firing due timers in
// order on the way.
void WaitClock(ManualClock* clock, std::uint64_t ms);

}  // namespace platform::forms::internal

namespace platform::forms {
class Form;
class Control;
}  // namespace platform::forms

namespace platform::forms::internal {

// One round of a wait: the user agent acts or the clock moves on.
void WaitIdle(std::string_view what);
// Moves the focus to `target` (of any form) with the run time's events.
// `tab` is the Tab key's move (1; -1 for Shift+Tab) that chose the target: a
// target that the losing control's LostFocus takes out of reach gives the
// move to the next tab stop as the fields now stand. Any other move to a
// target gone out of reach gives the focus back to the control that lost it.
void FocusTo(Control* target, int tab = 0);
// Activates `form` with the activation and focus events.
void Activate(Form* form);
// A key as the user presses it on the active form: shortcuts, Tab, Enter
// and Esc, key preview, KeyDown, F1 help, KeyPress (when `ascii` is not 0),
// KeyUp.
void DeliverKey(int code, int shift, int ascii);
// The access key of a caption ("&Close": 'C'; "&&" is no mark); 0 for none.
int AccessKeyOf(const std::string& caption);
// A reachable control of `form` has the access key `key` (upper case), so
// that Alt with it is the control's, not the menu bar's.
bool AccessKeyTaken(const Form& form, int key);
// The modal form on top, if any.
Form* TopModal();
// The key code, shift bits and character of a typed character. A character
// beyond ASCII comes with its code point as key code and character.
void KeyOfChar(char32_t ch, int& code, int& shift, int& ascii);
// The same for one byte taken as the character of that number.
void KeyOfChar(char ch, int& code, int& shift, int& ascii);
// Types `text` (UTF-8) into the focused control as the user does, key by key.
void TypeText(std::string_view text);
// Forgets every window without raising events.
void ResetForms();
// Marks a key down or up for GetKeyState.
void SetKeyDown(int code, bool down);

}  // namespace platform::forms::internal
