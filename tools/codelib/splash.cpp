#include "tools/codelib/splash.h"

#include "platform/forms/app.h"
#include "platform/forms/runtime.h"
#include "platform/forms/types.h"

namespace codelib {

namespace forms = platform::forms;

namespace {
bool enabled = false;
CSplashWnd* current = nullptr;
CSplashWnd* gone = nullptr;  // hidden, destroyed at the next chance
}  // namespace

CSplashWnd::CSplashWnd() : forms::Form("CSplashWnd") {
  BorderStyle = 0;
  ControlBox = false;
  MinButton = false;
  MaxButton = false;
  // The window is the picture's size, the picture at 0,0.
  const int w = kPictureWidth * forms::Screen().TwipsPerPixelX, h = kPictureHeight * forms::Screen().TwipsPerPixelY;
  bitmap.Picture = forms::LoadPicture(kPicture);
  bitmap.Stretch = true;
  bitmap.Move(0, 0, w, h);
  BorderWidth = BorderHeight = 0;  // no frame: the client area is the window
  SetClientSize(w, h);
  LoadEvent += [this] {
    // Centred on the screen.
    Move((forms::Screen().Width - Width) / 2, (forms::Screen().Height - Height) / 2);
    timer.SetInterval(2000);
    timer.SetEnabled(true);
  };
  timer.TimerEvent += [] { HideSplashScreen(); };
}

void CSplashWnd::EnableSplashScreen(bool enable) { enabled = enable; }

CSplashWnd* CSplashWnd::Current() { return current; }

void CSplashWnd::ShowSplashScreen(forms::Form* parent) {
  if (!enabled || current != nullptr) return;
  delete gone;
  gone = nullptr;
  current = new CSplashWnd;
  current->SetOwnerForm(parent);
  current->Show();
}

void CSplashWnd::HideSplashScreen() {
  if (current == nullptr) return;
  current->timer.SetEnabled(false);
  forms::Form* owner = current->OwnerForm();
  if (!forms::Ended()) current->Unload();
  // Destroyed later: this may run inside the splash's own timer event.
  delete gone;
  gone = current;
  current = nullptr;
  // The main window is drawn again at once where the splash covered it.
  if (owner != nullptr && !forms::Ended()) owner->Refresh();
}

bool CSplashWnd::PreTranslateAppMessage(const AppMessage& message) {
  if (current == nullptr) return false;
  switch (message.message) {
    case WM_KEYDOWN:
      HideSplashScreen();
      return message.key == forms::vbKeyReturn;
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
      HideSplashScreen();
      return true;
    default:
      return false;
  }
}

void CSplashWnd::Release() {
  delete current;
  delete gone;
  current = gone = nullptr;
}

}  // namespace codelib
