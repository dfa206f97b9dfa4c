// A scripted user who notes the field that would get the focus back
// (gVoFocusField) while each message box is shown.
#pragma once

#include <vector>

#include "design/builder/appservices/app_state.h"
#include "platform/forms/user.h"

namespace appservices::testing {

class FocusNotingUser : public platform::forms::ScriptedUser {
 public:
  FocusNotingUser() : ScriptedUser(platform::forms::kManualClock) {}
  int AnswerBox(const platform::forms::BoxRecord& box) override {
    at_box.push_back(gVoFocusField);
    return ScriptedUser::AnswerBox(box);
  }
  std::vector<platform::forms::Control*> at_box;
};

}  // namespace appservices::testing
