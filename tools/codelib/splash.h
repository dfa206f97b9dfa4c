// The splash window shown over the main window while it opens; it goes
// after two seconds.
#pragma once

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace codelib {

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
  // The first look at a key press of the application: any key hides the
  // splash; true (the key is taken) only for Enter. A system key (with Alt)
  // hides it and is taken. False when no splash shows.
  static bool PreTranslateKey(int key, int shift);
  // A mouse button press anywhere in the application hides the splash;
  // true when there was one.
  static bool PreTranslateButton();
  // Destroys the splash window object (at the application's end).
  static void Release();

  // The splash picture and its size in pixels; the window is as large.
  static constexpr const char* kPicture = "krl_client";
  static constexpr int kPictureWidth = 320, kPictureHeight = 200;
  platform::forms::Image bitmap{this, "bitmap"};
  platform::forms::Timer timer{this, "timer"};
};

}  // namespace codelib
