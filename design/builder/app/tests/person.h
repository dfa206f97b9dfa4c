// A person at the builder's real windows: steps run one by one from Qt's
// event loop while the program waits in its own loops (its modal waits, Qt's
// message boxes and popup menus), each once its condition holds, and act
// with real mouse and key events (QTest) on the widgets shown. A step whose
// condition does not hold within the time limit fails the run, which then
// closes what is open so that the program returns.
#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/appframe/script.h"
#include "platform/base/clock.h"

class QWidget;
class QMdiSubWindow;
class QMainWindow;

namespace platform::forms {
class Form;
class Control;
}  // namespace platform::forms

namespace builder_app::testing {

class Person : public QObject {
 public:
  // The clock in force while the person lives: it moves on as the person
  // waits, so the splash window's timer is not waited for in real time.
  Person();
  ~Person() override;

  // Acts `act` once `ready` holds, waiting at most `limit` for it (60 s
  // unless given).
  Person& When(std::string label, std::function<bool()> ready, std::function<void()> act,
               std::chrono::milliseconds limit = std::chrono::seconds(60));
  // Acts at once (after the previous step).
  Person& Then(std::string label, std::function<void()> act);
  // Starts the steps from the event loop of the program about to run.
  void Begin();
  // Empty when every step ran; else what failed.
  const std::string& failure() const { return failure_; }
  bool done() const { return steps_.empty() && failure_.empty(); }
  // Records a failure (an assertion of a step).
  void Fail(const std::string& what);
  // While held, the program's clock stands still as the person waits: a
  // window that shows for a moment only (a splash) is looked at in time.
  void HoldClock(bool held) { clock_held_ = held; }

 private:
  struct Step {
    std::string label;
    std::function<bool()> ready;
    std::function<void()> act;
    std::chrono::milliseconds limit;
  };
  void Poll();
  void GiveUp();
  std::deque<Step> steps_;
  std::string failure_;
  std::chrono::steady_clock::time_point deadline_;
  bool clock_held_ = false;
  // The steps' checks now running, one inside another.
  int checks_under_way_ = 0;
  static constexpr int kMostChecksUnderWay = 4;
  // How many steps were taken so far.
  long steps_taken_ = 0;
  platform::ManualClock clock_;
  platform::ScopedClock scoped_clock_;
};

// ---- what the person finds on the screen -----------------------------------
// The loaded form `name` (nullptr: none).
platform::forms::Form* FormNamed(const std::string& name);
// The window of the shown form `name`: its top-level window or its MDI
// child window; nullptr when not shown.
QWidget* WindowOf(const std::string& form);
// The widget of control `control` of the shown form `form`.
QWidget* WidgetOf(const std::string& form, const std::string& control);
// The modal Qt dialog or popup menu on top (a message box, a QMenu), if any.
QWidget* TopModalOrPopup();

// ---- what the person does ---------------------------------------------------
// Whether the person's mouse and keys go through the X server as a
// person's do (xdotool's XTest events on the display the windows are on),
// rather than straight to Qt's widgets (QTest). Turning it on answers false,
// and leaves it off, where the windows are not on an X display or xdotool
// is not installed.
bool UseRealInput(bool on);
bool RealInputInUse();
void ClickAt(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton);
// The pointer moved onto `at` of `w`, no button pressed (on a real display,
// as the person's own pointer moves, once it is there).
void MoveTo(QWidget* w, QPoint at);
void DoubleClickAt(QWidget* w, QPoint at);
// Presses the left button at `from` on `source`, moves in steps to `to` on
// `target` and releases it there.
void DragAndDrop(QWidget* source, QPoint from, QWidget* target, QPoint to);
// The pictures the pointer showed over the program's windows (a drag's
// picture), from its making to its end.
class PointerPictures : public QObject {
 public:
  PointerPictures();
  ~PointerPictures() override;
  // Whether the pointer showed the view's picture of `name` (DrawSymbol).
  bool Saw(const std::string& name) const { return HeldAt(name).has_value(); }
  // Where the pointer showed that picture: its upper-left corner from the
  // pointer's point (from its hot spot); none when it did not show it.
  std::optional<QPoint> HeldAt(const std::string& name) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Seen {
    QImage picture;
    QPoint hot;
    bool operator==(const Seen& o) const { return picture == o.picture && hot == o.hot; }
  };
  std::vector<Seen> seen_;
  qint64 last_ = 0;
};
// Clicks the button of the message box on top whose text is `text`
// ("&Yes", "OK"); false when there is none.
bool ClickBoxButton(const std::string& text);
// Opens the menu bar's menu `menu` of the shown form `form` with a click and
// clicks its item `item` (control names); false when either is not there.
bool ChooseFromMenuBar(const std::string& form, const std::string& menu, const std::string& item);
// Clicks the item `item` (its caption without "&") of the popup menu shown.
bool ChooseFromPopup(const std::string& item);
// The viewport of the tree `control` of `form` and the centre of the node
// `key` in it (scrolled into view); nullptr when either is not shown.
QWidget* TreeNode(const std::string& form, const std::string& control, const std::string& key, QPoint& at);
// Opens the menu bar's menus of `form` down to its item `item` with clicks
// and clicks the item; false when it is not there or disabled, with the
// reason in `why` where given.
bool ChooseMenuItem(const std::string& form, const std::string& item, std::string* why = nullptr);
// The point in `w` where a click reaches it: inside its window, on the
// screen and not covered by another widget; nothing when there is none.
std::optional<QPoint> ClickablePoint(QWidget* w);
// The widget that has the keyboard (nullptr: none).
QWidget* Keyboard();
// Types `text` (UTF-8) at the keyboard, a key a character.
void TypeAtKeyboard(const std::string& text);
// Presses the run time's key `code` with the shift bits `shift` at the
// keyboard; false for a key that has no Qt key here.
bool PressAtKeyboard(int code, int shift);

// The steps of a script of user steps (appframe/script.h) done by the person
// with the mouse and the keyboard only: each waits for what it acts on to be
// shown, reachable and unhidden, finds the widget the Qt view made for the
// control it names and clicks it there, types at the keyboard, opens menus
// from the menu bar, answers boxes with their buttons. `look` runs before
// each step acts (screenshots). `menu` steps choose from the menu bar of
// the form `frame_name` (the program's main window).
void DoScript(Person& person, const std::vector<appframe::ScriptStep>& steps,
              const std::function<void(const appframe::ScriptStep&)>& look = {},
              const std::string& frame_name = "MAINMENU");

// What a person cannot read or reach in the window `w` as it is shown: each
// visible text field, combo box, check box or captioned label that lies
// outside the window's client area, whose middle another widget covers, or
// whose caption does not fit it, as "<name>: <what is wrong>".
std::vector<std::string> BadlyLaidOut(QWidget* w);

// Writes a PNG of `w` to SCREENSHOT_DIR/<name>.png.
void SaveScreenshot(QWidget* w, const std::string& name);

}  // namespace builder_app::testing
