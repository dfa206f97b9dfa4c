// What the generator shows: a run reports its progress line, its messages
// and its questions through this interface (in windows, windows_ui.h; the
// console form writes to standard error; tests record).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace generator {

class GeneratorUi {
 public:
  virtual ~GeneratorUi() = default;
  // Empties the system clipboard (at the start of a run); nothing where
  // there is no desktop.
  virtual void ClearClipboard() {}
  // Shows the progress window, modeless, and repaints it; closes it at the
  // end of the run.
  virtual void ShowProgressWindow() {}
  virtual void CloseProgressWindow() {}
  // The status strip of the main window (never shown during a run).
  virtual void MainStatus(std::string_view text) = 0;
  // The status strip of the progress window, the line the user follows.
  virtual void ProgressStatus(std::string_view text) = 0;
  // A message box titled with the generator's window title.
  virtual void MessageBox(std::string_view text) = 0;
  // Brings the generator's window to the front before it asks for what it
  // was not given; nothing where there is no desktop.
  virtual void ActivateWindow() {}
  // A one-line input dialog titled with the generator's window title; nullopt
  // when it is cancelled. `masked`: the typed characters are not shown.
  virtual std::optional<std::string> InputBox(std::string_view prompt, bool masked) = 0;
  // The hourglass pointer while the design database is being connected or
  // disconnected (busy), the normal pointer after.
  virtual void BusyPointer(bool /*busy*/) {}
  // Lets pending events run between steps.
  virtual void PumpEvents() {}
  // The closing line of a run in which jobs failed, for whoever started the
  // generator from a shell: the console form writes it to standard error.
  virtual void RunSummary(std::string_view text) = 0;
};

}  // namespace generator
