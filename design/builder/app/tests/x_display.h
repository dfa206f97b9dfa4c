// A display of its own for a test's windows: an Xvfb server on a free
// display number, which only holders of its cookie may use. The windows are
// those of a child process given DISPLAY and XAUTHORITY; the server ends
// with the object (or with the test program, whatever ends it).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace builder_app::testing {

class XDisplay {
 public:
  // Starts Xvfb when it is on the PATH; nullptr with `why` when it is not or
  // does not come up within a few seconds. `dir`: a private folder for the
  // cookie and the server's log.
  static std::unique_ptr<XDisplay> Start(const std::filesystem::path& dir, std::string& why);
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;
  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }
  // The cookie's file, for XAUTHORITY.
  const std::filesystem::path& authority() const { return authority_; }

 private:
  XDisplay() = default;
  pid_t pid_ = -1;
  std::string name_;
  std::filesystem::path authority_;
};

// Runs the test that calls it again, alone, in a child process of this
// program whose windows are on an Xvfb display of its own (Qt's xcb
// platform), prints its output and expects it to pass within `limit`; true
// when it did so, and the caller returns. False in that child, or where
// Xvfb is not installed (the caller then goes on offscreen).
bool RanOnOwnDisplay(std::chrono::seconds limit);

}  // namespace builder_app::testing
