#include "platform/forms/user.h"

#include "platform/forms/internal.h"
#include "platform/forms/msgbox.h"

namespace platform::forms {

ScriptedUser::ScriptedUser(ManualClock* clock) : previous_agent_(CurrentUserAgent()) {
  if (!clock) {
    own_clock_ = std::make_unique<ManualClock>();
    clock = own_clock_.get();
  }
  clock_ = clock;
  scoped_clock_.emplace(clock_);
  SetUserAgent(this);
}

ScriptedUser::~ScriptedUser() {
  SetUserAgent(previous_agent_);
  scoped_clock_.reset();
}

ScriptedUser& ScriptedUser::Push(Step step) {
  steps_.push_back(std::move(step));
  return *this;
}

ScriptedUser& ScriptedUser::Do(std::string label, std::function<void()> action) {
  Step s;
  s.label = std::move(label);
  s.action = std::move(action);
  return Push(std::move(s));
}

ScriptedUser& ScriptedUser::Answer(int result, std::string expected_prompt) {
  Step s;
  s.kind = Kind::Box;
  s.label = "answer " + std::string(ButtonName(result)) + " to \"" + expected_prompt + "\"";
  s.result = result;
  s.expected = std::move(expected_prompt);
  return Push(std::move(s));
}

ScriptedUser& ScriptedUser::AnswerStartingWith(int result, std::string prefix) {
  Answer(result, std::move(prefix));
  steps_.back().prefix = true;
  return *this;
}

ScriptedUser& ScriptedUser::Input(std::string text, std::string expected_prompt) {
  Step s;
  s.kind = Kind::Input;
  s.label = "input \"" + text + "\" to \"" + expected_prompt + "\"";
  s.text = std::move(text);
  s.expected = std::move(expected_prompt);
  return Push(std::move(s));
}

ScriptedUser& ScriptedUser::CancelInput(std::string expected_prompt) {
  Step s;
  s.kind = Kind::Input;
  s.label = "cancel input \"" + expected_prompt + "\"";
  s.expected = std::move(expected_prompt);
  return Push(std::move(s));
}

ScriptedUser& ScriptedUser::Wait(int ms) {
  return Do("wait " + std::to_string(ms) + " ms", [this, ms] { internal::WaitClock(*clock_, ms); });
}

void ScriptedUser::ActNext() {
  Step step = std::move(steps_.front());
  steps_.pop_front();
  if (step.kind != Kind::Action)
    throw ScriptFailure("step \"" + step.label + "\" is scripted, but nothing of that kind was shown");
  step.action();
}

void ScriptedUser::Run(const std::function<void()>& start) {
  if (start) start();
  while (!steps_.empty()) ActNext();
}

ScriptedUser::Step ScriptedUser::Take(Kind kind, std::string_view what) {
  if (steps_.empty()) throw ScriptFailure("unexpected " + std::string(what) + ": no step left");
  if (steps_.front().kind != kind)
    throw ScriptFailure("unexpected " + std::string(what) + ": the next step is \"" + steps_.front().label + "\"");
  Step step = std::move(steps_.front());
  steps_.pop_front();
  return step;
}

namespace {
void CheckText(const std::string& expected, bool prefix, std::string_view actual, std::string_view what) {
  bool ok = prefix ? actual.substr(0, expected.size()) == expected : actual == expected;
  if (!ok)
    throw ScriptFailure(std::string(what) + " shows \"" + std::string(actual) + "\", the script expected \"" +
                        expected + "\"" + (prefix ? " at its start" : ""));
}
}  // namespace

int ScriptedUser::AnswerBox(const BoxRecord& box) {
  Step step = Take(Kind::Box, "message box \"" + box.prompt + "\"");
  CheckText(step.expected, step.prefix, box.prompt, "the message box");
  return step.result;
}

std::optional<std::string> ScriptedUser::AnswerInput(std::string_view prompt, std::string_view, std::string_view) {
  Step step = Take(Kind::Input, "input box \"" + std::string(prompt) + "\"");
  CheckText(step.expected, step.prefix, prompt, "the input box");
  return step.text;
}

bool ScriptedUser::AnswerFileDialog(FileDialogRequest& request) {
  Step step = Take(Kind::FileDialog, "file dialog");
  return step.file(request);
}

bool ScriptedUser::AnswerColorDialog(ColorDialogRequest& request) {
  Step step = Take(Kind::ColorDialog, "colour dialog");
  return step.color(request);
}

MenuItem* ScriptedUser::AnswerPopup(MenuItem& menu) {
  Step step = Take(Kind::Popup, "popup menu");
  return step.popup(menu);
}

void ScriptedUser::Idle(std::string_view what) {
  if (!steps_.empty()) {
    ActNext();
    return;
  }
  if (!internal::AdvanceToNextTimer(*clock_))
    throw ScriptFailure("deadlock: the program waits for " + std::string(what) +
                        ", no scripted step is left and no timer is enabled");
}

}  // namespace platform::forms
