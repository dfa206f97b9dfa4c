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
  // Shows the splash unless it is disabled or one exists already.
  static void ShowSplashScreen();
  static void HideSplashScreen();
  static CSplashWnd* Current();
  // Destroys the splash window object (at the application's end).
  static void Release();

  platform::forms::Image bitmap{this, "bitmap"};
  platform::forms::Timer timer{this, "timer"};
};

}  // namespace codelib
