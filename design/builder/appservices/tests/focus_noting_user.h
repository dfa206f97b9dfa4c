// A scripted user who notes the field that would get the focus back
// (gVoFocusField) while each message box is shown.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "design/builder/appservices/app_state.h"
#include "platform/forms/msgbox.h"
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

// The steps of a first activation whose read fails: the focus noted on
// `elsewhere`, the middleware unknown, the window opened by `open` and the
// message that begins with `failed` answered, then those that begin with
// each of `following`; the field that gets the focus back while the first is
// shown is `key`; `close` closes the window.
inline void ExpectFocusBackFromFailedFirstRead(FocusNotingUser& user, platform::forms::Control* elsewhere,
                                               const std::string& failed, std::function<void()> open,
                                               std::function<platform::forms::Control*()> key,
                                               std::function<void()> close,
                                               const std::vector<std::string>& following = {}) {
  user.Do("focus elsewhere", [elsewhere] { gVoFocusField = elsewhere; })
      .Do("unknown middleware", [] { gVsMiddleware = "BOGUS"; })
      .DoAwaiting("open", failed, std::move(open))
      .AnswerStartingWith(platform::forms::vbOK, failed);
  for (const std::string& message : following) user.AnswerStartingWith(platform::forms::vbOK, message);
  user.Check([&user, key] {
        ASSERT_FALSE(user.at_box.empty());
        EXPECT_EQ(user.at_box.front(), key());
      })
      .Do("close", [close] {
        gVsMiddleware = "ODBC";
        close();
      });
}

}  // namespace appservices::testing
