// The program-wide objects and calls of the run time: App, Screen,
// Clipboard, DoEvents, Sleep, SendKeys, key state, Beep, help and shell.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/types.h"

namespace platform::forms {

class Form;
class Control;

struct AppObject {
  std::string Title;
  std::string HelpFile;
  std::string Path;
  std::string EXEName;
  int PrevInstance = 0;
  // The program's first look at each key pressed in any of its windows,
  // before the window and its menus see it: true takes the key. Empty: none.
  std::function<bool(int code, int shift)> KeyFilter;
  // Its first look at each mouse button press on a control or a form's
  // surface in any of its windows: true takes the press (no MouseDown, no
  // Click; the release still comes). Empty: none.
  std::function<bool(int button)> PressFilter;
};
AppObject& App();

struct ScreenObject {
  // 1024 x 768 pixels at 15 twips a pixel.
  Twips Width = 15360, Height = 11520;
  Twips TwipsPerPixelX = 15, TwipsPerPixelY = 15;
  // vbDefault or vbHourglass ...; journalled when it changes.
  int MousePointer() const { return mouse_pointer_; }
  void SetMousePointer(int pointer);
  Form* ActiveForm() const;
  Control* ActiveControl() const;

 private:
  int mouse_pointer_ = vbDefault;
};
ScreenObject& Screen();

constexpr int vbCFText = 1, vbCFBitmap = 2;

// Holds a text or a picture; in windows its text is the desktop's.
struct ClipboardObject {
  void Clear();
  void SetText(std::string text);
  // The text; "" when it holds none.
  const std::string& GetText() const;
  void SetData(Picture picture);
  Picture GetData() const { return picture_; }
  // Whether it holds data of `format` (vbCFText, vbCFBitmap).
  bool GetFormat(int format) const;

 private:
  // Read again from the desktop's clipboard when the agent reaches one.
  mutable std::string text_;
  mutable bool has_text_ = false;
  Picture picture_;
  void Refresh() const;
};
ClipboardObject& Clipboard();

// Fires the timers that are due now (the clock does not move).
void DoEvents();
// Lets `ms` pass on the clock in force, firing due timers on the way (the
// scripted user's clock moves at once; without a user the process sleeps).
void Sleep(std::uint64_t ms);
// Sends keys to the focused control as if typed: plain characters, "~"
// (Enter), "{ENTER}", "{ESC}", "{TAB}", "{F1}".."{F12}", "{BS}", "{DEL}",
// "{HOME}", "{END}", "{LEFT}".. and the prefixes "+" Shift, "^" Ctrl, "%"
// Alt. Journalled.
void SendKeys(std::string_view keys);
// Negative (high bit set) while the key is held down, as GetKeyState.
short GetKeyState(int code);
void Beep();
// Help: the file with a context number (F1), or a keyword search.
void ShowHelp(std::string_view file, int context);
void ShowHelpKeyword(std::string_view file, std::string_view keyword);
// Records starting a program; returns a task id (never 0).
int Shell(std::string_view command, int window_style = 1);
// Records activating the window whose title is or starts with `title`.
void AppActivate(std::string_view title);

}  // namespace platform::forms
