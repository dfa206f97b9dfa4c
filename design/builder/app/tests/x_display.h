// A display of its own for a test's windows: an Xvfb server on a free
// display number, which only holders of its cookie may use, managed by a
// window manager where one is installed. The windows are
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
  // `managed`: with a window manager where one is installed.
  static std::unique_ptr<XDisplay> Start(const std::filesystem::path& dir, std::string& why, bool managed = true);
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;
  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }
  // The cookie's file, for XAUTHORITY.
  const std::filesystem::path& authority() const { return authority_; }
  // Whether a window manager (openbox, where it is installed) manages the
  // display: it frames and places the windows as on a desktop; why not
  // where it does not.
  bool managed() const { return managed_; }
  const std::string& wm_why() const { return wm_why_; }

 private:
  XDisplay() = default;
  void StartWindowManager(const std::filesystem::path& dir);
  pid_t pid_ = -1;
  pid_t wm_pid_ = -1;
  bool managed_ = false;
  std::string wm_why_;
  std::string name_;
  std::filesystem::path authority_;
};

// Runs the test that calls it again, alone, in a child process of this
// program whose windows are on an Xvfb display of its own (Qt's xcb
// platform), prints its output and expects it to pass within `limit`; true
// when it did so, and the caller returns. False in that child, or where
// Xvfb is not installed (the caller then goes on offscreen).
// `managed`: the display has a window manager where one is installed.
bool RanOnOwnDisplay(std::chrono::seconds limit, bool managed = true);

}  // namespace builder_app::testing
