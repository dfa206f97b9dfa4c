// The scripted user of tests. Steps are queued, then Run() acts them in
// order; a modal wait (a modal form, a box, a dialog) takes its answer from
// the next step. Run fails (ScriptFailure) on a box nobody expected, a box
// whose text differs, steps left over, or a modal wait with no step left and
// no timer to wait for. While it lives it is the user agent of the run time
// and its manual clock is the clock in force.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/clock.h"
#include "platform/forms/runtime.h"

namespace platform::forms {

class ScriptedUser : public UserAgent {
 public:
  // With no clock given the user owns a manual clock starting at tick 0.
  explicit ScriptedUser(ManualClock* clock = nullptr);
  ~ScriptedUser() override;
  ScriptedUser(const ScriptedUser&) = delete;
  ScriptedUser& operator=(const ScriptedUser&) = delete;

  ManualClock& clock() { return *clock_; }

  // ---- steps -------------------------------------------------------------
  // Any action, described by `label` in failures.
  ScriptedUser& Do(std::string label, std::function<void()> action);
  // An assertion run at this point of the script.
  ScriptedUser& Check(std::function<void()> check) { return Do("check", std::move(check)); }
  // Answers the next message box with `result`; its prompt must equal
  // `expected_prompt`.
  ScriptedUser& Answer(int result, std::string expected_prompt);
  // Same, when the prompt need only start with `prefix`.
  ScriptedUser& AnswerStartingWith(int result, std::string prefix);
  // Types `text` into the next input box and presses OK; its prompt must
  // equal `expected_prompt`.
  ScriptedUser& Input(std::string text, std::string expected_prompt);
  // Presses Cancel in the next input box.
  ScriptedUser& CancelInput(std::string expected_prompt);
  // Lets `ms` milliseconds of clock pass; due timers fire on the way.
  ScriptedUser& Wait(int ms);

  // Runs `start` (if any) and then every step left; fails when steps remain
  // that nothing consumed.
  void Run(const std::function<void()>& start = {});
  // Steps not yet acted.
  std::size_t pending() const { return steps_.size(); }

  // ---- UserAgent ---------------------------------------------------------
  int AnswerBox(const BoxRecord& box) override;
  std::optional<std::string> AnswerInput(std::string_view prompt, std::string_view title,
                                         std::string_view default_text) override;
  bool AnswerFileDialog(FileDialogRequest& request) override;
  bool AnswerColorDialog(ColorDialogRequest& request) override;
  MenuItem* AnswerPopup(MenuItem& menu) override;
  void Idle(std::string_view what) override;

 protected:
  enum class Kind { Action, Box, Input, FileDialog, ColorDialog, Popup };
  struct Step {
    Kind kind = Kind::Action;
    std::string label;
    std::function<void()> action;
    int result = 0;
    std::string expected;
    bool prefix = false;
    std::optional<std::string> text;
    std::function<bool(FileDialogRequest&)> file;
    std::function<bool(ColorDialogRequest&)> color;
    std::function<MenuItem*(MenuItem&)> popup;
  };
  ScriptedUser& Push(Step step);
  // Takes the next step, which must be of `kind`, for a box or dialog.
  Step Take(Kind kind, std::string_view what);
  void ActNext();

 private:
  std::unique_ptr<ManualClock> own_clock_;
  ManualClock* clock_;
  std::optional<ScopedClock> scoped_clock_;
  UserAgent* previous_agent_;
  std::deque<Step> steps_;
};

}  // namespace platform::forms
