#include "platform/forms/msgbox.h"

#include <cstdio>
#include <vector>

#include "platform/forms/app.h"
#include "platform/forms/runtime.h"

namespace platform::forms {

namespace {

std::vector<int> Buttons(int buttons) {
  switch (buttons & 7) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
  }
}

}  // namespace

std::string_view ButtonName(int result) {
  switch (result) {
    case vbOK: return "OK";
    case vbCancel: return "Cancel";
    case vbAbort: return "Abort";
    case vbRetry: return "Retry";
    case vbIgnore: return "Ignore";
    case vbYes: return "Yes";
    case vbNo: return "No";
    default: return "?";
  }
}

int DefaultButton(int buttons) {
  std::vector<int> set = Buttons(buttons);
  std::size_t index = (buttons & vbDefaultButton3) ? 2 : (buttons & vbDefaultButton2) ? 1 : 0;
  return index < set.size() ? set[index] : set[0];
}

bool ButtonAllowed(int buttons, int result) {
  for (int b : Buttons(buttons))
    if (b == result) return true;
  return false;
}

int MsgBox(std::string_view prompt, int buttons, std::string_view title) { return MsgBox(prompt, buttons, title, {}, 0); }

int MsgBox(std::string_view prompt, int buttons, std::string_view title, std::string_view help_file,
           long help_context) {
  BoxRecord box{std::string(prompt), std::string(title), buttons, 0, Screen().MousePointer(), {}, 0};
  if (help_context != 0) {
    box.help_file = std::string(help_file);
    box.help_context = help_context;
  }
  if (UserAgent* agent = CurrentUserAgent()) {
    box.result = agent->AnswerBox(box);
    if (!ButtonAllowed(buttons, box.result))
      throw ScriptFailure("answer " + std::string(ButtonName(box.result)) + " is not a button of the box \"" +
                          box.prompt + "\"");
  } else {
    box.result = DefaultButton(buttons);
    std::fprintf(stderr, "[%.*s] %.*s -> %.*s\n", static_cast<int>(title.size()), title.data(),
                 static_cast<int>(prompt.size()), prompt.data(), static_cast<int>(ButtonName(box.result).size()),
                 ButtonName(box.result).data());
  }
  GetJournal().AddBox(box);
  return box.result;
}

std::string InputBox(std::string_view prompt, std::string_view title, std::string_view default_text) {
  std::optional<std::string> answer;
  if (UserAgent* agent = CurrentUserAgent()) {
    answer = agent->AnswerInput(prompt, title, default_text);
  } else {
    answer = std::string(default_text);
    std::fprintf(stderr, "[%.*s] %.*s -> \"%.*s\"\n", static_cast<int>(title.size()), title.data(),
                 static_cast<int>(prompt.size()), prompt.data(), static_cast<int>(default_text.size()),
                 default_text.data());
  }
  std::string result = answer.value_or(std::string());
  GetJournal().Add(JournalKind::Input, std::string(title) + " | " + std::string(prompt) + " -> " +
                                           (answer ? "\"" + result + "\"" : std::string("Cancel")));
  return result;
}

}  // namespace platform::forms
