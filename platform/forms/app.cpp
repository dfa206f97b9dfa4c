#include "platform/forms/app.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

#include "platform/base/clock.h"
#include "platform/base/utf8.h"
#include "platform/forms/form.h"
#include "platform/forms/help.h"
#include "platform/forms/internal.h"
#include "platform/forms/runtime.h"

namespace platform::forms {

namespace {
std::set<int>& KeysDown() {
  static std::set<int> keys;
  return keys;
}
int g_next_task = 0;
}  // namespace

AppObject& App() {
  static AppObject app;
  return app;
}

ScreenObject& Screen() {
  static ScreenObject screen;
  return screen;
}

void ScreenObject::SetMousePointer(int pointer) {
  if (pointer == mouse_pointer_) return;
  mouse_pointer_ = pointer;
  GetJournal().Add(JournalKind::Note, "Screen.MousePointer " + std::to_string(pointer));
  if (UserAgent* agent = CurrentUserAgent()) agent->ShowMousePointer(pointer);
}

Form* ScreenObject::ActiveForm() const { return forms::ActiveForm(); }
Control* ScreenObject::ActiveControl() const { return forms::ActiveControl(); }

ClipboardObject& Clipboard() {
  static ClipboardObject clipboard;
  return clipboard;
}

void ClipboardObject::Clear() {
  text_.clear();
  has_text_ = false;
  picture_.reset();
  GetJournal().Add(JournalKind::Clipboard, "Clear");
  if (UserAgent* agent = CurrentUserAgent(); agent && agent->ReachesClipboard()) agent->PutClipboardText("");
}

void ClipboardObject::SetText(std::string text) {
  GetJournal().Add(JournalKind::Clipboard, "SetText " + text);
  text_ = std::move(text);
  has_text_ = true;
  picture_.reset();
  if (UserAgent* agent = CurrentUserAgent(); agent && agent->ReachesClipboard()) agent->PutClipboardText(text_);
}

void ClipboardObject::Refresh() const {
  UserAgent* agent = CurrentUserAgent();
  if (agent == nullptr || !agent->ReachesClipboard()) return;
  std::optional<std::string> text = agent->ClipboardText();
  has_text_ = text.has_value() && !text->empty();
  text_ = has_text_ ? std::move(*text) : std::string();
}

const std::string& ClipboardObject::GetText() const {
  Refresh();
  return text_;
}

void ClipboardObject::SetData(Picture picture) {
  GetJournal().Add(JournalKind::Clipboard, "SetData " + (picture ? picture->name : std::string()));
  text_.clear();
  has_text_ = false;
  picture_ = std::move(picture);
  if (UserAgent* agent = CurrentUserAgent(); agent && agent->ReachesClipboard()) agent->PutClipboardText("");
}

bool ClipboardObject::GetFormat(int format) const {
  if (format == vbCFText) Refresh();
  return format == vbCFText ? has_text_ : format == vbCFBitmap ? picture_ != nullptr : false;
}

void DoEvents() { internal::FireDueTimers(); }

void Sleep(std::uint64_t ms) {
  if (auto* clock = dynamic_cast<const ManualClock*>(&CurrentClock())) {
    internal::WaitClock(const_cast<ManualClock*>(clock), ms);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  internal::FireDueTimers();
}

short GetKeyState(int code) { return KeysDown().count(code) ? static_cast<short>(-127) : 0; }

void Beep() {
  GetJournal().Add(JournalKind::Beep, "Beep");
  if (UserAgent* agent = CurrentUserAgent()) agent->SoundBeep();
}

void ShowHelp(std::string_view file, int context) {
  GetJournal().Add(JournalKind::Help, std::string(file) + " " + std::to_string(context));
  if (UserAgent* agent = CurrentUserAgent()) agent->ShowHelpPage(HelpPageOf(file, context));
}

void ShowHelpKeyword(std::string_view file, std::string_view keyword) {
  GetJournal().Add(JournalKind::Help, std::string(file) + " keyword " + std::string(keyword));
  if (UserAgent* agent = CurrentUserAgent()) agent->ShowHelpPage(HelpPageOfKeyword(file, keyword));
}

int Shell(std::string_view command, int window_style) {
  GetJournal().Add(JournalKind::Shell, std::string(command));
  return ++g_next_task;
}

void AppActivate(std::string_view title) { GetJournal().Add(JournalKind::Shell, "AppActivate " + std::string(title)); }

namespace {

struct KeyName {
  const char* name;
  int code;
  int ascii;
};
constexpr KeyName kKeyNames[] = {
    {"ENTER", vbKeyReturn, 13}, {"ESC", vbKeyEscape, 27}, {"ESCAPE", vbKeyEscape, 27}, {"TAB", vbKeyTab, 0},
    {"BS", vbKeyBack, 8},       {"BACKSPACE", vbKeyBack, 8}, {"DEL", vbKeyDelete, 0},  {"DELETE", vbKeyDelete, 0},
    {"HOME", vbKeyHome, 0},     {"END", vbKeyEnd, 0},     {"LEFT", vbKeyLeft, 0},     {"RIGHT", vbKeyRight, 0},
    {"UP", vbKeyUp, 0},         {"DOWN", vbKeyDown, 0},   {"PGUP", vbKeyPageUp, 0},  {"PGDN", vbKeyPageDown, 0},
    {"INSERT", vbKeyInsert, 0},
};

}  // namespace

namespace internal {
void KeyOfChar(char32_t ch, int& code, int& shift, int& ascii) {
  ascii = static_cast<int>(ch);
  shift = 0;
  if (ch >= 0x80) {
    // A character of no key of its own: it comes as its code point.
    code = static_cast<int>(ch);
    return;
  }
  const auto u = static_cast<unsigned char>(ch);
  if (std::isalpha(u)) {
    code = std::toupper(u);
    if (std::isupper(u)) shift = vbShiftMask;
  } else if (std::isdigit(u) || u == ' ') {
    code = u;
  } else if (u == '\r' || u == '\n') {
    code = vbKeyReturn;
    ascii = 13;
  } else if (u == '\t') {
    code = vbKeyTab;
    ascii = 0;
  } else {
    code = u;  // punctuation: the character stands for its key
  }
}

void KeyOfChar(char ch, int& code, int& shift, int& ascii) {
  KeyOfChar(static_cast<char32_t>(static_cast<unsigned char>(ch)), code, shift, ascii);
}

void TypeText(std::string_view text) {
  // Character by character: a character beyond ASCII is one key.
  for (std::size_t at = 0; at < text.size(); at += platform::Utf8CharLength(text, at)) {
    int code = 0, shift = 0, ascii = 0;
    KeyOfChar(platform::Utf8CodePoint(text, at), code, shift, ascii);
    DeliverKey(code, shift, ascii);
  }
}
}  // namespace internal

void SendKeys(std::string_view keys) {
  GetJournal().Add(JournalKind::SendKeys, std::string(keys));
  int shift = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    char ch = keys[i];
    if (ch == '+' || ch == '^' || ch == '%') {
      shift |= ch == '+' ? vbShiftMask : ch == '^' ? vbCtrlMask : vbAltMask;
      continue;
    }
    int code = 0, ascii = 0, char_shift = 0;
    if (ch == '~') {
      code = vbKeyReturn;
      ascii = 13;
    } else if (ch == '{') {
      std::size_t close = keys.find('}', i + 2);
      if (close == std::string_view::npos) RaiseError(kErrInvalidCall, "SendKeys");
      std::string name(keys.substr(i + 1, close - i - 1));
      i = close;
      if (name.size() == 1) {
        internal::KeyOfChar(name[0], code, char_shift, ascii);
      } else if (name[0] == 'F' && name.size() <= 3 && std::isdigit(static_cast<unsigned char>(name[1]))) {
        code = vbKeyF1 + std::stoi(name.substr(1)) - 1;
      } else {
        bool found = false;
        for (const KeyName& k : kKeyNames)
          if (name == k.name) {
            code = k.code;
            ascii = k.ascii;
            found = true;
          }
        if (!found) RaiseError(kErrInvalidCall, "SendKeys {" + name + "}");
      }
    } else {
      internal::KeyOfChar(platform::Utf8CodePoint(keys, i), code, char_shift, ascii);
      i += platform::Utf8CharLength(keys, i) - 1;
    }
    internal::DeliverKey(code, shift | char_shift, ascii);
    shift = 0;
  }
  // A lone modifier ("^") is that key pressed alone: the Ctrl key (Shift, Alt).
  if (shift) {
    const int code = shift & vbCtrlMask ? vbKeyControl : shift & vbAltMask ? vbKeyMenu : vbKeyShift;
    internal::DeliverKey(code, shift, 0);
  }
}

namespace internal {

void SetKeyDown(int code, bool down) {
  if (down) KeysDown().insert(code);
  else KeysDown().erase(code);
}

void WaitIdle(std::string_view what) {
  if (UserAgent* agent = CurrentUserAgent()) {
    agent->Idle(what);
    return;
  }
  // No user: only timers can end the wait.
  auto next = NextTimerDue();
  if (!next) throw ScriptFailure("deadlock: waiting for " + std::string(what) + " with no timer enabled");
  std::uint64_t now = TickMs();
  Sleep(*next > now ? *next - now : 0);
}

void ResetPrinter();
void ResetForms();

void ResetParts() {
  KeysDown().clear();
  Clipboard() = ClipboardObject();
  Screen() = ScreenObject();
  App() = AppObject();
  ResetPrinter();
  ResetForms();
}

}  // namespace internal

}  // namespace platform::forms
