// The splash window shown over the main window while it opens; it goes
// after two seconds.
#pragma once

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace codelib {

// The messages of the application that the splash looks at first.
inline constexpr unsigned WM_NCLBUTTONDOWN = 0x00A1, WM_NCRBUTTONDOWN = 0x00A4, WM_NCMBUTTONDOWN = 0x00A7,
                          WM_KEYDOWN = 0x0100, WM_SYSKEYDOWN = 0x0104, WM_MOUSEMOVE = 0x0200,
                          WM_LBUTTONDOWN = 0x0201, WM_RBUTTONDOWN = 0x0204, WM_MBUTTONDOWN = 0x0207;

struct AppMessage {
  unsigned message = 0;
  int key = 0;  // the key code of a key press
};

class CSplashWnd : public platform::forms::Form {
 public:
  CSplashWnd();
  // Whether the splash may be shown (the command line's show-splash setting).
  static void EnableSplashScreen(bool enable);
  // Shows the splash, owned by `parent` (so in front of it), unless it is
  // disabled or one exists already.
  static void ShowSplashScreen(platform::forms::Form* parent = nullptr);
  // Takes the splash away and draws its owner again at once.
  static void HideSplashScreen();
  static CSplashWnd* Current();
  // The splash's first look at a message of the application, before it is
  // dispatched: false when no splash shows. A key press hides the splash
  // and is taken (true) only for Enter; a system key press or a button
  // press in a window or on its frame or menu bar hides it and is taken.
  // Every other message goes on (false).
  static bool PreTranslateAppMessage(const AppMessage& message);
  // Destroys the splash window object (at the application's end).
  static void Release();

  // The splash picture and its size in pixels; the window is as large.
  static constexpr const char* kPicture = "krl_client";
  static constexpr int kPictureWidth = 320, kPictureHeight = 200;
  platform::forms::Image bitmap{this, "bitmap"};
  platform::forms::Timer timer{this, "timer"};
};

}  // namespace codelib
