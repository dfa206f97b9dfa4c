// The fixture of the run-time tests: a fresh run time and a scripted user.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/runtime.h"
#include "platform/forms/user.h"

namespace platform::forms {

class FormsFixture : public ::testing::Test {
 protected:
  void SetUp() override { ResetRuntime(); }
  void TearDown() override { ResetRuntime(); }
  // The events since the last call, optionally only those of `prefix`.
  std::vector<std::string> Events(std::string_view prefix = {}) {
    std::vector<std::string> out = GetJournal().Events(prefix);
    GetJournal().Clear();
    return out;
  }
  ScriptedUser user{kManualClock};
};

}  // namespace platform::forms
