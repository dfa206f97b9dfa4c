// Real windows for the form run time: Qt widgets that mirror the model of
// platform/forms and turn a person's clicks and keys into the same calls the
// scripted user makes. The model stays the only state: after every action
// (and inside every wait) Sync() brings the widgets in line with it.
//
//   QApplication app(argc, argv);
//   platform::forms::qt::Renderer renderer;
//   platform::forms::qt::WindowUser user(renderer);   // boxes and waits in windows
//   frame.Show();
//   renderer.RunWhile([&] { return frame.Loaded(); });
//
// Only programs in window mode link this library.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QPointer>
#include <QRect>
#include <QWidget>

#include "platform/forms/runtime.h"
#include "platform/forms/types.h"

class QWidget;
class QTimer;

namespace platform::forms {
class Form;
class Control;
class MenuItem;
}  // namespace platform::forms

namespace platform::forms::qt {

// The program's QApplication, made on first use. `offscreen`: drawn without
// a display (Qt's offscreen platform) unless QT_QPA_PLATFORM says otherwise.
void EnsureApplication(bool offscreen);

// Why windows cannot be shown on the display this process was given (empty
// when they can, or when the platform Qt uses is not checked here): Qt ends
// the process when it cannot reach its display, so a program asks first.
std::string DisplayUnreachable();

// The property of a frame's widget that says where, from its top, its edge
// is drawn (through the middle of its caption).
inline constexpr char kFrameEdgeTop[] = "pravikFrameEdgeTop";
// Where a frame's caption begins, in pixels from the frame's left edge.
inline constexpr int kFrameCaptionLeft = 10;

// The property of the help window that counts the pages it has shown: a
// reader tells the page it asked for from one shown before.
inline constexpr char kHelpPageShown[] = "pravikHelpPageShown";

// A caption as a label or frame shows it: "&" marks the access key and is
// not shown, "&&" shows one "&".
std::string ShownCaption(const std::string& caption);

// Pixels of `t` twips on the model's screen (15 twips a pixel).
int Px(Twips t);
// The pixels of a place and size in twips: each edge rounded on its own, so
// that controls that meet in twips meet in pixels and never overlap.
QRect PxRect(Twips left, Twips top, Twips width, Twips height);
// The width in twips of `text` (its widest line) as a window shows it in the
// design's `font`, in whole pixels. While a Renderer exists the forms measure
// their text with it (Form::TextWidth): a window that sizes its grid's
// columns in widths of "A" sizes them in the letter it shows.
Twips ShownTextWidth(const Font& font, std::string_view text);
// The height of a line in a font as the view draws it.
Twips ShownLineHeight(const Font& font);

class Renderer {
 public:
  // A QApplication must exist.
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Makes a window for every shown form, drops those of forms no longer
  // shown, and brings every control's widget in line with the model.
  void Sync();
  // The window of `form` (its MDI child window for a child); nullptr when
  // it is not shown.
  QWidget* Window(const Form& form) const;
  // The surface the form's controls are placed on.
  QWidget* Client(const Form& form) const;
  // The widget of `control`; nullptr for kinds without one (timers, menus,
  // image lists, common dialogs) and for controls of forms not shown.
  QWidget* Widget(const Control& control) const;

  // Writes a PNG of every shown top-level window into `dir`, named
  // "<stem>-<form>.png"; returns the files written.
  std::vector<std::filesystem::path> Screenshot(const std::filesystem::path& dir, const std::string& stem);

  // Runs Qt's events and the run time's timers until `keep_going` is false.
  void RunWhile(const std::function<bool()>& keep_going);
  // One round of waiting: blocks until the next of Qt's events, or until the
  // next timer is due (at most `max_ms` when it is not negative), then runs
  // the events and the due timers, then Sync.
  void WaitOnce(int max_ms = -1);

  // Shows the pointer the model asks for now, over every window of the
  // program: the screen's MousePointer (the hourglass for vbHourglass) where
  // it is not the default, else a drag's picture (the dragged control's
  // DragIcon) while it is dragged, else the windows' own. Sync does it too.
  void ShowPointer();
  // Sync, then paints the window `form` is in at once (without waiting for
  // the events to run).
  void DrawNow(const Form& form);

  // Runs a user's action on the model (a click, a key, a menu choice), then
  // Sync. A refused action is written to standard error and beeps.
  void Act(const std::function<void()>& action);

 private:
  // The help window it shows is one the activation is left with.
  friend class WindowUser;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The user agent of a program in windows: message boxes, input boxes, file
// and colour dialogs and popup menus are Qt's dialogs, and a modal wait runs
// Qt's events and the timers on the system clock.
class WindowUser : public UserAgent {
 public:
  explicit WindowUser(Renderer& renderer);
  ~WindowUser() override;
  int AnswerBox(const BoxRecord& box) override;
  std::optional<std::string> AnswerInput(std::string_view prompt, std::string_view title,
                                         std::string_view default_text) override;
  bool AnswerFileDialog(FileDialogRequest& request) override;
  bool AnswerColorDialog(ColorDialogRequest& request) override;
  MenuItem* AnswerPopup(MenuItem& menu) override;
  void Idle(std::string_view what) override;
  void ShowMousePointer(int pointer) override;
  void SoundBeep() override;
  // The Clipboard's text is the desktop's (QClipboard).
  void PutClipboardText(const std::string& text) override;
  std::optional<std::string> ClipboardText() const override;
  bool ReachesClipboard() const override { return true; }
  void DrawFormNow(const Form& form) override;
  // The help window: one read-only window with the page's title and text,
  // reused for the next page; in front of a modal window and usable
  // beside it. Its object name is "help_viewer"; its property
  // kHelpPageShown counts the pages shown so far (1 for the first).
  void ShowHelpPage(const HelpPage& page) override;
  QWidget* HelpWindow() const { return help_window_; }
  bool InWindows() const override { return true; }

 private:
  Renderer& renderer_;
  UserAgent* previous_;
  QPointer<QWidget> help_window_;
  int help_pages_ = 0;
};

}  // namespace platform::forms::qt
