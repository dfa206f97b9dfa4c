// Test helper of the builder's generation tests: waits for the generator that
// a test started to end.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/shell/launcher.h"
#include "platform/shell/windows.h"

namespace project_files::testing {

// Waits, at most a minute, until the generator's window has closed and every
// program the test started has ended.
inline void WaitForGenerator() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (platform::shell::IsWindowOpen(platform::shell::kGeneratorWindowTitle)) {
    if (std::chrono::steady_clock::now() > deadline) return ADD_FAILURE() << "the generator did not end";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (const auto& e : platform::shell::LaunchRecord())
    if (e.started) platform::shell::WaitForExit(e.pid, std::chrono::seconds(60));
}

}  // namespace project_files::testing
