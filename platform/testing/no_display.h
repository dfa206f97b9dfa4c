// A windowed program started where no display can be reached says so and
// ends, instead of being ended by the window system's library.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "platform/testing/processes.h"
#include "platform/testing/testing.h"

namespace platform::testing {

// Runs `program --gui` (named `name` in its messages) with no display and
// with a display that nobody serves.
inline void ExpectNoDisplayTold(const std::string& program, const std::string& name) {
  TempDir dir;
  for (const std::string display : {"", ":4711"}) {
    RunOptions options;
    options.directory = dir.path();
    options.environment = {{"DISPLAY", display}, {"QT_QPA_PLATFORM", ""}, {"WINDIR", dir.path().string()}};
    options.limit = std::chrono::seconds(60);
    const ProgramResult r = RunProgram({program, "--gui"}, dir.path(), options);
    if (r.rc == 2 && r.err.find("this build has no windows") != std::string::npos) GTEST_SKIP() << r.err;
    EXPECT_EQ(r.rc, 1) << "DISPLAY=" << display << "\n" << r.err;
    EXPECT_EQ(r.err.rfind(name + ": no display is reachable for its windows (DISPLAY=" + display + ": ", 0), 0u)
        << r.err;
    EXPECT_NE(r.err.find("run it headless with --script FILE"), std::string::npos) << r.err;
  }
}

}  // namespace platform::testing
