// A connection of its own to the X display the windows are on, through the
// X client library that Qt's X platform loads (opened at run time: a program
// off X needs none).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::forms::qt {

class XClient {
 public:
  // Connects to `display` (DISPLAY when null).
  explicit XClient(const char* display = nullptr);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;
  // Whether the X client library is there (with its connection calls).
  bool loaded() const { return library_ != nullptr; }
  // Whether the display answered.
  bool connected() const { return connection_ != nullptr; }
  // The atom named `name`; 0 when not connected.
  std::uint32_t Atom(const std::string& name);
  // The root window of the first screen; 0 when not connected.
  std::uint32_t Root();
  // Whether the property `name` of `window` is set.
  bool HasProperty(std::uint32_t window, const std::string& name);
  // The 32-bit values of the property `name` of `window` (its first `most`);
  // empty when it is not set, not of 32-bit values or not connected.
  std::vector<std::uint32_t> Words(std::uint32_t window, const std::string& name, std::uint32_t most = 64);
  // Asks the window manager, as a pager or a task bar does, to do the client
  // message `type` with `data` to `window`; false when it was not sent.
  bool AskWindowManager(std::uint32_t window, const std::string& type, const std::array<std::uint32_t, 5>& data);

 private:
  template <class F>
  F Function(const char* name) const;
  void* library_ = nullptr;
  void* connection_ = nullptr;
};

// Whether the windows are on an X display that a window manager manages (it
// names its check window on the root window); false off X.
bool WindowManaged();

// What a title bar of a window holds and what the window manager may do with
// the window, in the words window managers read (_MOTIF_WM_HINTS): set on the
// window `window` through the windows' own connection, so that it comes after
// what Qt set there; false off X.
struct TitleBarOffer {
  bool resize = false, menu = false, minimise = false, maximise = false, close = false;
};
bool OfferToWindowManager(std::uint32_t window, const TitleBarOffer& offer);

}  // namespace platform::forms::qt
