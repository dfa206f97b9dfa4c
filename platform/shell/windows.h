// "Is a window titled X open" and single-instance checks between processes.
//
// A program that shows a window other programs look for (the generator's
// "PRAVIK Generator", the builder's projects in Visual Basic) holds a
// WindowLock for the title: an exclusive file lock (flock) on a file named
// after the title in WindowLockDirectory(), the per-user runtime folder. Any
// process of the user then finds the window open; when the holder releases
// the lock or dies, the kernel frees the lock and the window counts as
// closed. A second WindowLock for a title that is held fails, which is the
// single-instance check.
//
// Titles are found as the original platform finds windows: an exact title,
// or a title that begins with the given text; letters compared without
// regard to case; an exact match is preferred.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {

// The title of the generator's windows. The builder looks for it to refuse a
// second generation request; the generator holds it for the whole run, and
// a second generator that cannot take it ends at once.
inline constexpr std::string_view kGeneratorWindowTitle = "PRAVIK Generator";

// The folder of the window lock files: RuntimeDirectory() + "/windows",
// private to the user. Empty, with the reason in `error`, when the runtime
// folder is refused (see RuntimeDirectory).
std::filesystem::path WindowLockDirectory(std::string* error = nullptr);

// The lock file of an exact title; empty as for WindowLockDirectory.
std::filesystem::path WindowLockFile(std::string_view title, std::string* error = nullptr);

class WindowLock {
 public:
  // Takes the lock of `title`; nullopt when another holder has it (or the
  // lock file cannot be made; `error` then says why).
  static std::optional<WindowLock> Acquire(std::string_view title, std::string* error = nullptr);

  WindowLock(WindowLock&& other) noexcept;
  WindowLock& operator=(WindowLock&& other) noexcept;
  WindowLock(const WindowLock&) = delete;
  WindowLock& operator=(const WindowLock&) = delete;
  ~WindowLock();

  const std::string& title() const { return title_; }
  // Gives the lock up now (the window closes).
  void Release();

 private:
  WindowLock(std::string title, std::filesystem::path file, int fd)
      : title_(std::move(title)), file_(std::move(file)), fd_(fd) {}
  std::string title_;
  std::filesystem::path file_;
  int fd_ = -1;
};

struct WindowSearch {
  enum class Status { kFound, kNotFound, kError };
  Status status = Status::kNotFound;
  std::string title;  // the full title of the window found
  std::string error;  // for kError
  bool found() const { return status == Status::kFound; }
};

// The open window whose title is, or begins with, `title`.
WindowSearch FindOpenWindow(std::string_view title);

// True when FindOpenWindow finds a window.
bool IsWindowOpen(std::string_view title);

// Brings the window whose title is, or begins with, `title` to the front:
// true when such a window is open. On the display (DISPLAY) the window
// manager is asked to activate the top-level window of that title, waiting
// a few seconds at most for the display. Each call that finds a window is
// recorded (ActivationRecord) with the full title found.
bool ActivateWindow(std::string_view title);

std::vector<std::string> ActivationRecord();
void ClearActivationRecord();

}  // namespace platform::shell
