// The state that the whole run time shares: the journal of everything shown
// and raised, the errors of the run time, and the hook through which a
// scripted user (or nobody, in a headless program) answers the user's part.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/help.h"

namespace platform::forms {

// An error of the run time with its original number (5 invalid call, 380
// invalid property value, 35601 element not found, 35602 key not unique ...).
class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(int number, const std::string& text);
  int number() const { return number_; }

 private:
  int number_;
};

// Well-known error numbers.
constexpr int kErrInvalidCall = 5;
constexpr int kErrSubscript = 9;
constexpr int kErrObjectRequired = 424;
constexpr int kErrNotSupported = 438;
constexpr int kErrInvalidPropertyValue = 380;
constexpr int kErrInvalidPropertyArrayIndex = 381;
constexpr int kErrCantFocus = 5;  // "Invalid procedure call or argument": hidden or disabled target
constexpr int kErrObjectAlreadyLoaded = 360;
constexpr int kErrCantUnloadHere = 365;  // a control unloaded from one of its own events
constexpr int kErrControlNotFound = 730;
constexpr int kErrAlreadyShown = 400;
constexpr int kErrCantShowNonModalWhileModal = 401;
constexpr int kErrCancel = 32755;  // common dialog: Cancel was selected
constexpr int kErrElementNotFound = 35601;
constexpr int kErrKeyNotUnique = 35602;
constexpr int kErrInvalidKey = 35603;
constexpr int kErrControlArrayElement = 340;
constexpr int kErrNoDefaultPrinter = 482;

// Throws RuntimeError with the run time's text for `number`.
[[noreturn]] void RaiseError(int number, std::string_view detail = {});
std::string ErrorText(int number);

// A script that went wrong: an unexpected box, a wrong text, unconsumed
// steps, a modal wait with nothing left to do.
class ScriptFailure : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

enum class JournalKind { Event, Box, Input, Dialog, Beep, Help, Shell, SendKeys, Clipboard, Print, Timer, Note };

struct JournalEntry {
  JournalKind kind;
  std::string text;
};

// A message box as it was shown and answered.
struct BoxRecord {
  std::string prompt;
  std::string title;
  int buttons = 0;
  int result = 0;
  int mouse_pointer = 0;  // the screen's pointer while the box was shown
  // A box with a help context other than 0 has a Help button, which shows
  // that topic of `help_file` and leaves the box open.
  std::string help_file;
  long help_context = 0;
};

// The record of everything shown and raised, for tests. It is on from the
// start; a long-running program without a scripted user may switch it off.
class Journal {
 public:
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool enabled() const { return enabled_; }
  void Add(JournalKind kind, std::string text);
  void AddBox(BoxRecord box);
  void Clear();
  const std::vector<JournalEntry>& entries() const { return entries_; }
  const std::vector<BoxRecord>& boxes() const { return boxes_; }
  // The texts of the entries of one kind, in order.
  std::vector<std::string> Texts(JournalKind kind) const;
  // The events, optionally only those whose text starts with `prefix`.
  std::vector<std::string> Events(std::string_view prefix = {}) const;
  // Every entry as "kind: text", one per line.
  std::string Dump() const;

 private:
  std::vector<JournalEntry> entries_;
  std::vector<BoxRecord> boxes_;
  bool enabled_ = true;
};

Journal& GetJournal();

struct FileDialogRequest;
struct ColorDialogRequest;
class MenuItem;
class Form;

// The user's side of the run time. A scripted user installs one; with none
// installed boxes take their defaults and waits run on the clock alone.
class UserAgent {
 public:
  virtual ~UserAgent() = default;
  // Answers a message box with one of its buttons.
  virtual int AnswerBox(const BoxRecord& box) = 0;
  // Answers an input box; nullopt is Cancel.
  virtual std::optional<std::string> AnswerInput(std::string_view prompt, std::string_view title,
                                                 std::string_view default_text) = 0;
  // Answers a file dialog (false: Cancel).
  virtual bool AnswerFileDialog(FileDialogRequest& request) = 0;
  // Answers a colour dialog (false: Cancel).
  virtual bool AnswerColorDialog(ColorDialogRequest& request) = 0;
  // Answers a popup menu: the item chosen, or nullptr for none.
  virtual MenuItem* AnswerPopup(MenuItem& menu) = 0;
  // Called while the program waits (for a modal form to close). It must make
  // progress: act a scripted step or move the clock to the next timer, and
  // throw ScriptFailure when it cannot.
  virtual void Idle(std::string_view what) = 0;
  // Shows the help page that F1 or a Help command asked for. A person's
  // agent shows it in a window of its own; a script has the journal line.
  virtual void ShowHelpPage(const HelpPage& page) { (void)page; }
  // Shows the screen's mouse pointer (Screen.MousePointer) at once, as it
  // changes: a program that works without waiting shows the hourglass
  // meanwhile.
  virtual void ShowMousePointer(int pointer) { (void)pointer; }
  // Sounds the beep that Beep asks for (a person's agent rings the
  // display's bell; a script has the journal line).
  virtual void SoundBeep() {}
  // The system clipboard that Clipboard reaches: a person's agent hands a
  // text put there to the desktop and reads one back from it (nullopt when
  // the desktop holds none); a script has only the run time's own.
  virtual void PutClipboardText(const std::string& text) { (void)text; }
  virtual std::optional<std::string> ClipboardText() const { return std::nullopt; }
  virtual bool ReachesClipboard() const { return false; }
  // Draws `form` as it is now, at once (Form::Refresh): a program about to
  // work without waiting shows what it set before it starts.
  virtual void DrawFormNow(const Form& form) { (void)form; }
  // Whether a person sees the program in real windows (a program it starts
  // may then show its own windows too).
  virtual bool InWindows() const { return false; }
};

UserAgent* CurrentUserAgent();
void SetUserAgent(UserAgent* agent);

// Clears the journal and every run-time table (forms, timers, clipboard,
// printer); for tests.
void ResetRuntime();

}  // namespace platform::forms
