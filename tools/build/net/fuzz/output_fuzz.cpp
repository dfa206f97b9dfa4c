// Plays arbitrary bytes as the build server's side of a build and of a
// description-file generation: the acceptance or refusal, output lines of
// any length, the ends of each kind, junk. The build reader's output and
// its end are taken as the application takes them (copied); the end is
// awaited with a time limit.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "tools/build/net/fuzz/memory_session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  auto server = buildnet::fuzz::ConnectedServer(data, size);
  if (!server) return 0;
  std::mutex m;
  std::condition_variable cv;
  bool ended = false;
  std::size_t bytes = 0;
  buildnet::CClientStatus st = server->StartBuild(
      "BVT ALL", "", "", "", "",
      [&](const char* text, std::uint32_t length) {
        std::string copy(text, length);
        std::lock_guard<std::mutex> lock(m);
        bytes += copy.size();
      },
      [&](int) {
        std::lock_guard<std::mutex> lock(m);
        ended = true;
        cv.notify_all();
      });
  if (!st.IsError()) {
    std::unique_lock<std::mutex> lock(m);
    cv.wait_for(lock, std::chrono::seconds(10), [&] { return ended; });
  }
  if (server->IsConnected() && !server->IsBuildActive())
    server->GenerateDescriptionFile("BVT/GENERATE", "", [&](const char* text, std::uint32_t length) {
      bytes += std::string(text, length).size();
    });
  if (server->IsConnected()) server->EndSession(1);
  return 0;
}
