#include "design/builder/app/tests/person.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTabBar>
#include <QTableWidget>
#include <QWindow>
#include <QMenuBar>
#include <QKeyEvent>
#include <QGuiApplication>
#include <unistd.h>
#include <QAction>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>

#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/form.h"
#include "platform/forms/qt/pictures.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/types.h"
#include "platform/forms/runtime.h"
#include "platform/testing/processes.h"
#include "platform/testing/testing.h"

namespace builder_app::testing {

namespace forms = platform::forms;

namespace {
constexpr auto kLimit = std::chrono::seconds(60);
constexpr int kPollMs = 20;
bool InputOnItsWay();
// While a menu item is being chosen, the person's next step waits until the
// click on the item has reached its menu: a click that the busy machine
// delivered late, or that the menu did not take, is made again, and a step
// taken meanwhile (keys typed while no window is in front yet) would act
// before the item's window opened. Once the item acts, the steps go on
// (inside it, where it opens a window that the next steps answer).
int menu_choices_under_way = 0;
// (Only compared with the item under a release, never followed.)
const QAction* item_clicked = nullptr;
bool item_reached = false;
bool MenuChoiceUnderWay() { return menu_choices_under_way > 0 && !item_reached; }
// While a step waits before it acts (the person looks at the window it
// acts on: a screenshot taken, a help page read and closed; or waits for
// the keyboard to come to the window in front), the next step waits too: a
// wait lets the polls run, and a step taken then would act before the one
// waiting (F1 pressed into the window before the dialog that the step
// looked at opens). Not while a step acts: a step that opens a modal
// window returns only when it closes, and the steps go on inside.
int waits_before_acting = 0;
struct WaitingBeforeActing {
  WaitingBeforeActing() { ++waits_before_acting; }
  ~WaitingBeforeActing() { --waits_before_acting; }
  WaitingBeforeActing(const WaitingBeforeActing&) = delete;
  WaitingBeforeActing& operator=(const WaitingBeforeActing&) = delete;
};
// The label of the step acting now, for what an act through the X server
// says when its events go astray.
std::string acting_step;
}  // namespace

Person::Person() : clock_(std::chrono::system_clock::now()), scoped_clock_(&clock_) {}

Person::~Person() = default;

Person& Person::When(std::string label, std::function<bool()> ready, std::function<void()> act,
                     std::chrono::milliseconds limit) {
  steps_.push_back({std::move(label), std::move(ready), std::move(act), limit});
  return *this;
}

Person& Person::Then(std::string label, std::function<void()> act) {
  return When(std::move(label), [] { return true; }, std::move(act));
}

void Person::Begin() {
  deadline_ = std::chrono::steady_clock::now() + (steps_.empty() ? kLimit : steps_.front().limit);
  QTimer::singleShot(0, this, [this] { Poll(); });
}

void Person::Fail(const std::string& what) {
  if (failure_.empty()) failure_ = what;
}

void Person::Poll() {
  // Time passes for the program's timers as the person waits.
  if (!clock_held_) clock_.Advance(std::chrono::milliseconds(200));
  if (!failure_.empty()) return GiveUp();
  if (steps_.empty()) return;
  if (waits_before_acting > 0) {
    // The next step's time starts once the step before has acted.
    deadline_ = std::chrono::steady_clock::now() + steps_.front().limit;
    QTimer::singleShot(kPollMs, this, [this] { Poll(); });
    return;
  }
  if (std::chrono::steady_clock::now() > deadline_) {
    std::string shown;
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
      shown = " (a box shows \"" + box->text().toStdString() + "\")";
    else if (QWidget* front = TopModalOrPopup())
      shown = std::string(" (in front: a ") + front->metaObject()->className() + ")";
    std::string open;
    for (forms::Form* f : forms::WindowsFrontToBack()) open += (open.empty() ? "" : ", ") + f->name();
    std::string keyboard = QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none";
    if (forms::Form* active = forms::ActiveForm())
      keyboard += ", the program's " + active->name() + "." +
                  (active->ActiveControl() ? active->ActiveControl()->DisplayName() : std::string("-"));
    // The front window's size as Qt has it, for a step that waited for a
    // window to be whole.
    std::string size;
    if (!forms::WindowsFrontToBack().empty())
      if (QWidget* front = WindowOf(forms::WindowsFrontToBack().front()->name())) {
        QWidget* top = front->window();
        const QWidget* client =
            top->findChild<QWidget*>(QString::fromStdString(forms::WindowsFrontToBack().front()->name() + ".client"));
        auto wh = [](QSize z) { return std::to_string(z.width()) + "x" + std::to_string(z.height()); };
        size = "; the front window " + wh(top->size()) + " (frame " + wh(top->frameGeometry().size()) + ", " +
               (top->windowHandle() && top->windowHandle()->isExposed() ? "exposed" : "not exposed") +
               (client ? ", client " + wh(client->size()) : std::string()) + ")";
      }
    Fail("timed out before: " + steps_.front().label + shown + "; shown: " + open + "; keyboard: " + keyboard + size);
    return GiveUp();
  }
  // The next poll is due before the step acts: a step that opens a modal
  // window returns only when it closes, and the steps go on inside.
  QTimer::singleShot(kPollMs, this, [this] { Poll(); });
  if (InputOnItsWay() || MenuChoiceUnderWay()) return;
  // A step's check may wait, letting the event loop and this poll run (a
  // window looked at while it opens), or open a box that the next steps
  // answer inside it: a few checks may lie inside one another, but not one
  // more for every poll while a window takes its time, which would grow the
  // stack without end.
  if (checks_under_way_ >= kMostChecksUnderWay) return;
  ++checks_under_way_;
  const long taken = steps_taken_;
  // (A copy: a poll inside may take the step and drop it while it runs.)
  const std::function<bool()> check = steps_.front().ready;
  const bool ready = check();
  --checks_under_way_;
  // (A step taken by a poll inside the check: the next one is checked anew.)
  if (!ready || taken != steps_taken_ || steps_.empty()) return;
  Step step = std::move(steps_.front());
  steps_.pop_front();
  ++steps_taken_;
  deadline_ = std::chrono::steady_clock::now() + (steps_.empty() ? kLimit : steps_.front().limit);
  acting_step = step.label;
  step.act();
}

void Person::GiveUp() {
  // Whatever is open closes, and the program's loops end.
  steps_.clear();
  if (QWidget* top = TopModalOrPopup()) top->close();
  if (!forms::Ended()) forms::End();
  QTimer::singleShot(kPollMs, this, [this] {
    if (QWidget* top = TopModalOrPopup()) {
      top->close();
      GiveUp();
    }
  });
}

forms::Form* FormNamed(const std::string& name) {
  for (forms::Form* f : forms::Forms())
    if (f->name() == name) return f;
  return nullptr;
}

QWidget* WindowOf(const std::string& form) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    if (qobject_cast<QMainWindow*>(top) && top->objectName().toStdString() == form) return top;
    for (auto* sub : top->findChildren<QMdiSubWindow*>())
      if (sub->objectName().toStdString() == form && sub->isVisible()) return sub;
    // A window drawn on another's surface (a tip).
    for (auto* on : top->findChildren<QMainWindow*>())
      if (on->objectName().toStdString() == form && on->isVisible()) return on;
  }
  return nullptr;
}

QWidget* WidgetOf(const std::string& form, const std::string& control) {
  QWidget* window = WindowOf(form);
  if (!window) return nullptr;
  auto* w = window->findChild<QWidget*>(QString::fromStdString(form + "." + control));
  return w && w->isVisible() ? w : nullptr;
}

QWidget* TopModalOrPopup() {
  if (QWidget* popup = QApplication::activePopupWidget()) return popup;
  if (QWidget* modal = QApplication::activeModalWidget(); modal && !qobject_cast<QMainWindow*>(modal)) return modal;
  return nullptr;
}

// ---- the mouse and the keys through the X server ----------------------------

namespace {

// Counts the button and key presses that come from the window system, so
// that an act through the X server returns once Qt has its events. (Not the
// releases: a press that opens a modal window sends its release to a window
// that the modal one blocks, and Qt drops it.)
class Arrivals : public QObject {
 public:
  // The button presses and the key presses apart: an act of the mouse
  // waits for a button press, an act of the keys for a key press. Under a
  // window manager that takes a button press first (to give its window the
  // keyboard) and passes it on when it gets to it, keys sent after the
  // press may come before it, and they must not count for it.
  int buttons = 0, keys = 0;
  // The counter the act under way waits on.
  int* counted = &buttons;
  // While the presses of an act are on their way (fewer than this), the
  // person's next step waits: it would act amid the one before.
  int awaited = 0;
  // The widget that the first button press since `first_pressed` was
  // emptied reached.
  QPointer<QWidget> first_pressed;
  bool pressed_since = false;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (!e->spontaneous()) return false;
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
      ++buttons;
      // (The press comes to the window first, then to its widget.)
      if (auto* w = qobject_cast<QWidget*>(o); w && !pressed_since) {
        first_pressed = w;
        pressed_since = true;
      }
    }
    if (e->type() == QEvent::MouseButtonRelease && item_clicked)
      if (auto* menu = qobject_cast<QMenu*>(o))
        if (menu->actionAt(static_cast<QMouseEvent*>(e)->position().toPoint()) == item_clicked) {
          item_reached = true;
          item_clicked = nullptr;
        }
    if (e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_AltGr &&
          key != Qt::Key_Meta)
        ++keys;
    }
    return false;
  }
};

struct RealInput {
  std::string xdotool;
  platform::testing::TempDir scratch;
  Arrivals arrivals;
};
std::unique_ptr<RealInput> real;

// What lies where an act through the X server aimed, for its failure: the
// step, the widget aimed at, the widget of the program under that point (or
// none: the window manager's frame or the bare screen) and what is in front.
std::string WhereItAimed(QWidget* target, QPoint at) {
  auto name = [](QWidget* w) {
    if (!w) return std::string("none");
    return std::string(w->metaObject()->className()) + " \"" + w->objectName().toStdString() + "\"";
  };
  std::string text = "step \"" + acting_step + "\"";
  if (target) {
    const QPoint g = target->mapToGlobal(at);
    text += ", aimed at " + name(target) + " at " + std::to_string(g.x()) + "," + std::to_string(g.y()) +
            ", the program's widget there: " + name(QApplication::widgetAt(g));
  }
  const QPoint pointer = QCursor::pos();
  text += ", the pointer at " + std::to_string(pointer.x()) + "," + std::to_string(pointer.y());
  if (QWidget* front = QApplication::activePopupWidget()) text += ", a popup in front: " + name(front);
  if (QWidget* modal = QApplication::activeModalWidget()) {
    text += ", a modal window in front: " + name(modal);
    QWindow* parent = modal->windowHandle() ? modal->windowHandle()->transientParent() : nullptr;
    text += " (kept in front of " + (parent ? "\"" + parent->objectName().toStdString() + "\"" : std::string("none")) + ")";
  }
  text += ", the keyboard in: " + name(QApplication::focusWidget());
  return text;
}

// Runs xdotool with the arguments `make` gives and waits (bounded) until
// `presses` more presses have reached Qt. Presses that reach no window of
// the program in time (they went to the window manager's frame or to a
// window that had moved on, as an X server under load may have them) are
// sent once more, with the arguments made afresh; a press can arrive late
// but not after that long, so none is sent twice.
// Whether the X server shows the window of `target` at `at` (no other
// window, nor the window manager's, lies over that point).
bool ShownThere(QWidget* target, QPoint at) {
  if (!target || !target->isVisible()) return true;
  QWidget* there = QApplication::widgetAt(target->mapToGlobal(at));
  return there && there->window() == target->window();
}

// Whether a press aimed at `aimed` reached instead `reached`, a part of
// the same window that does nothing with a press: the window itself or a
// plain widget, frame, label or group box that holds other controls and is
// no part of `aimed`.
bool MissedOnItsBackground(QWidget* aimed, QWidget* reached) {
  if (!aimed || !reached || !aimed->isVisible() || reached == aimed || aimed->isAncestorOf(reached) ||
      reached->isAncestorOf(aimed) == false || reached->window() != aimed->window())
    return false;
  const char* kind = reached->metaObject()->className();
  return reached->isWindow() || std::strcmp(kind, "QWidget") == 0 || std::strcmp(kind, "QFrame") == 0 ||
         std::strcmp(kind, "QLabel") == 0 || std::strcmp(kind, "QGroupBox") == 0;
}

void XdoAimed(const std::function<std::vector<std::string>()>& make, int presses, QWidget* target, QPoint at) {
  QPointer<QWidget> aimed(target);
  // A window just shown or moved may not be in front yet where the window
  // manager is slow to stack it. A window left behind another (a modal
  // window behind the main window it blocks) is brought to the front, as a
  // person would, and said.
  if (aimed && !QTest::qWaitFor([&] { return ShownThere(aimed, at); }, 10000) && aimed) {
    std::cout << "xdotool: " << WhereItAimed(aimed, at) << ": its window is not in front there; brought to the front\n";
    aimed->window()->raise();
    aimed->window()->activateWindow();
    QTest::qWaitFor([&] { return ShownThere(aimed, at); }, 10000);
  }
  // An act aimed at a control is the mouse's; else the keyboard's.
  int& counter = target ? real->arrivals.buttons : real->arrivals.keys;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int before = counter;
    real->arrivals.pressed_since = false;
    real->arrivals.first_pressed = nullptr;
    std::vector<std::string> args = make();
    if (args.empty()) return;
    args.insert(args.begin(), real->xdotool);
    platform::testing::RunOptions options;
    options.limit = std::chrono::seconds(30);
    const platform::testing::ProgramResult r = platform::testing::RunProgram(args, real->scratch.path(), options);
    if (r.rc != 0) ADD_FAILURE() << "xdotool " << args[1] << " failed: " << r.err;
    if (presses == 0) return;
    real->arrivals.counted = &counter;
    real->arrivals.awaited = before + presses;
    // On a busy machine the X server and the program may each wait seconds
    // for a processor.
    const bool arrived =
        QTest::qWaitFor([&counter] { return counter >= real->arrivals.awaited; }, 20000);
    real->arrivals.awaited = 0;
    if (arrived && attempt == 0 && MissedOnItsBackground(aimed, real->arrivals.first_pressed)) {
      // The control moved in its window after it was aimed at (the window
      // laid out or sized anew as it opened): the press fell on the
      // window's background, where it does nothing, and a person aims
      // again.
      std::cout << "xdotool " << args[1] << ": the press reached the background "
                << real->arrivals.first_pressed->metaObject()->className() << " \""
                << real->arrivals.first_pressed->objectName().toStdString() << "\" instead ("
                << WhereItAimed(aimed, at) << "); aimed again\n";
      continue;
    }
    if (arrived && aimed && aimed->isVisible() && real->arrivals.first_pressed &&
        real->arrivals.first_pressed != aimed && !aimed->isAncestorOf(real->arrivals.first_pressed))
      std::cout << "xdotool " << args[1] << ": the press reached "
                << real->arrivals.first_pressed->metaObject()->className() << " \""
                << real->arrivals.first_pressed->objectName().toStdString() << "\" (" << WhereItAimed(aimed, at)
                << ")\n";
    if (arrived) return;
    const std::string where = WhereItAimed(aimed, at);
    if (attempt == 0 && counter == before) {
      std::cout << "xdotool " << args[1] << ": no event reached the windows in 20 s (" << where
                << "); sent once more\n";
      continue;
    }
    ADD_FAILURE() << "xdotool " << args[1] << ": its events did not reach the windows (" << where << ")";
    return;
  }
}

void Xdo(std::vector<std::string> args, int presses) {
  XdoAimed([args] { return args; }, presses, nullptr, {});
}

// True while the events of an act have not all reached Qt.
bool InputOnItsWay() { return real && *real->arrivals.counted < real->arrivals.awaited; }

std::string XButton(Qt::MouseButton b) { return b == Qt::RightButton ? "3" : b == Qt::MiddleButton ? "2" : "1"; }

// The pointer's move to `at` on `w`; none when it is there already (a move
// that waits until the pointer has moved would wait for nothing). The place
// is given in `w`'s window, which the X server turns into a place on the
// screen as the move is made: a window that the window manager has just
// placed or moved is hit where it is, also before Qt has heard of the move.
std::vector<std::string> XMove(QWidget* w, QPoint at) {
  const QPoint g = w->mapToGlobal(at);
  if (QCursor::pos(w->screen()) == g) return {};
  QWidget* window = w->window();
  const QPoint in_window = w->mapTo(window, at);
  return {"mousemove",
          "--window",
          std::to_string(window->effectiveWinId()),
          "--sync",
          std::to_string(in_window.x()),
          std::to_string(in_window.y())};
}

// The X key name of a Qt key, with its modifiers ("ctrl+shift+Home").
std::string XKey(Qt::Key key, Qt::KeyboardModifiers mods) {
  static const std::pair<Qt::Key, const char*> kNames[] = {
      {Qt::Key_Tab, "Tab"},         {Qt::Key_Return, "Return"},  {Qt::Key_Enter, "KP_Enter"},
      {Qt::Key_Escape, "Escape"},   {Qt::Key_Space, "space"},    {Qt::Key_Backspace, "BackSpace"},
      {Qt::Key_Delete, "Delete"},   {Qt::Key_Insert, "Insert"},  {Qt::Key_Home, "Home"},
      {Qt::Key_End, "End"},         {Qt::Key_PageUp, "Prior"},   {Qt::Key_PageDown, "Next"},
      {Qt::Key_Up, "Up"},           {Qt::Key_Down, "Down"},      {Qt::Key_Left, "Left"},
      {Qt::Key_Right, "Right"}};
  std::string name;
  for (auto [k, n] : kNames)
    if (k == key) name = n;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) name = "F" + std::to_string(key - Qt::Key_F1 + 1);
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
    name = std::string(1, static_cast<char>(QChar(key).toLower().unicode()));
  std::string with;
  if (mods & Qt::ControlModifier) with += "ctrl+";
  if (mods & Qt::AltModifier) with += "alt+";
  if (mods & Qt::ShiftModifier) with += "shift+";
  return with + name;
}

// A key pressed and let go at the keyboard (`w` has it).
void KeyClick(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  if (real) return Xdo({"key", "--clearmodifiers", XKey(key, mods)}, 1);
  QTest::keyClick(w, key, mods);
}

}  // namespace

bool UseRealInput(bool on) {
  if (!on) {
    if (real) qApp->removeEventFilter(&real->arrivals);
    real.reset();
    return true;
  }
  if (QGuiApplication::platformName() != "xcb") return false;
  std::string found;
  const char* path = std::getenv("PATH");
  for (const QString& dir : QString(path ? path : "").split(':', Qt::SkipEmptyParts)) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::path(dir.toStdString()) / "xdotool";
    if (found.empty() && std::filesystem::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0) found = p;
  }
  if (found.empty()) return false;
  real = std::make_unique<RealInput>();
  real->xdotool = found;
  qApp->installEventFilter(&real->arrivals);
  return true;
}

bool RealInputInUse() { return real != nullptr; }

void ClickAt(QWidget* w, QPoint at, Qt::MouseButton button) {
  if (!real) return QTest::mouseClick(w, button, Qt::NoModifier, at);
  QPointer<QWidget> target(w);
  XdoAimed(
      [target, at, button] {
        if (!target) return std::vector<std::string>{};
        std::vector<std::string> args = XMove(target, at);
        args.insert(args.end(), {"click", XButton(button)});
        return args;
      },
      1, w, at);
}

// The pointer moved onto `at` of `w`, no button pressed.
void MoveTo(QWidget* w, QPoint at) {
  if (!real) return QTest::mouseMove(w, at);
  if (std::vector<std::string> args = XMove(w, at); !args.empty()) Xdo(args, 0);
}

void DoubleClickAt(QWidget* w, QPoint at) {
  if (real) {
    QPointer<QWidget> target(w);
    return XdoAimed(
        [target, at] {
          if (!target) return std::vector<std::string>{};
          std::vector<std::string> args = XMove(target, at);
          args.insert(args.end(), {"click", "--repeat", "2", "--delay", "60", "1"});
          return args;
        },
        2, w, at);
  }
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
}

void DragAndDrop(QWidget* source, QPoint from, QWidget* target, QPoint to) {
  const int steps = 4;
  const QPoint to_in_source = source->mapFromGlobal(target->mapToGlobal(to));
  // Away from the press beyond the drag distance, then on to the target.
  std::vector<QPoint> path;
  for (int i = 1; i <= steps; ++i) path.push_back(from + (QPoint(20, 20) * i) / steps);
  for (int i = 1; i <= steps; ++i) path.push_back(from + ((to_in_source - from) * i) / steps);
  if (real) {
    // Each move waits until the pointer is there; a move to where it is
    // already would wait for nothing, so none is repeated.
    std::vector<std::string> args = XMove(source, from);
    args.insert(args.end(), {"mousedown", "1"});
    QPoint last = source->mapToGlobal(from);
    for (const QPoint& at : path) {
      if (source->mapToGlobal(at) == last) continue;
      last = source->mapToGlobal(at);
      const std::vector<std::string> move = XMove(source, at);
      args.insert(args.end(), move.begin(), move.end());
    }
    args.insert(args.end(), {"mouseup", "1"});
    return XdoAimed([args] { return args; }, 1, source, from);
  }
  QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, from);
  for (const QPoint& at : path) QTest::mouseMove(source, at);
  QTest::mouseMove(target, to);
  QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, to);
}

PointerPictures::PointerPictures() { qApp->installEventFilter(this); }

PointerPictures::~PointerPictures() {
  if (qApp) qApp->removeEventFilter(this);
}

std::optional<QPoint> PointerPictures::HeldAt(const std::string& name) const {
  const QImage picture = platform::forms::qt::DrawSymbol(name, QSize(32, 32)).toImage();
  for (const Seen& s : seen_) {
    const QImage shown = s.picture.convertToFormat(picture.format());
    // The picture itself, or a pointer picture that holds it beside the
    // pointer's point.
    for (int y = 0; y + picture.height() <= shown.height(); ++y)
      for (int x = 0; x + picture.width() <= shown.width(); ++x)
        if (shown.copy(x, y, picture.width(), picture.height()) == picture) return QPoint(x, y) - s.hot;
  }
  return std::nullopt;
}

bool PointerPictures::eventFilter(QObject*, QEvent*) {
  // Looked at as any event comes (the drawing after a drag's move), each
  // picture once.
  const QCursor* c = QGuiApplication::overrideCursor();
  if (!c) return false;
  const QPixmap pixmap = c->pixmap();
  if (pixmap.isNull() || pixmap.cacheKey() == last_) return false;
  last_ = pixmap.cacheKey();
  const Seen seen{pixmap.toImage(), c->hotSpot()};
  if (std::find(seen_.begin(), seen_.end(), seen) == seen_.end()) seen_.push_back(seen);
  return false;
}

bool ClickBoxButton(const std::string& text) {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box) return false;
  for (QAbstractButton* b : box->buttons())
    if (b->text().toStdString() == text) {
      ClickAt(b, b->rect().center());
      return true;
    }
  return false;
}

namespace {
// A menu opened is drawn a moment later.
// Through the X server on a busy machine a menu may take seconds to show.
// The program may rebuild its menus meanwhile (a window opening or closing
// changes the menu bar): a menu gone is not open.
bool Opened(QMenu* m, int ms = 15000) {
  QPointer<QMenu> menu(m);
  return QTest::qWaitFor([menu] { return menu && menu->isVisible() && menu->windowHandle() && menu->windowHandle()->isExposed(); },
                         ms) &&
         menu;
}
bool Holds(QMenu* m, QAction* a) {
  for (QAction* x : m->actions())
    if (x == a || (x->menu() && Holds(x->menu(), a))) return true;
  return false;
}
const char kRebuilt[] = "did not open: the program rebuilt its menus";
// Clicks `chosen` in `m`, opening the submenus on the way to it.
bool ClickInMenu(QMenu* m, QAction* chosen, std::string& why) {
  QPointer<QMenu> menu(m);
  for (QAction* found : m->actions()) {
    if (found == chosen) {
      QAction* const a = found;
      if (!a->isEnabled() || !a->isVisible()) {
        why = a->isEnabled() ? "hidden" : "disabled";
        return false;
      }
      // The item acts on the release, which may come a moment after the
      // press the click waits for. A click that the menu did not take (it
      // closed under a release the busy machine delivered elsewhere) is
      // made again from the menu bar, as a person chooses again when
      // nothing happened. An item the program deleted as it acted counts as
      // chosen. (The item is followed by its signals, not by a guarded
      // pointer: the menu's own code may drop the item's guard while it
      // acts.)
      bool triggered = false, gone = false;
      const QMetaObject::Connection c = QObject::connect(a, &QAction::triggered, [&triggered] { triggered = true; });
      const QMetaObject::Connection d = QObject::connect(a, &QObject::destroyed, [&gone] { gone = true; });
      // Through the X server the steps wait until the release reaches the
      // item; a click sent from here acts as it is sent.
      item_clicked = a;
      item_reached = !real;
      ClickAt(m, m->actionGeometry(a).center());
      // The release may come long after the press on a busy machine: the
      // click is made again only when its release did not come, or came
      // and the item did not act (a second click would choose it twice).
      const bool came = QTest::qWaitFor([&] { return triggered || gone || item_reached; }, 30000);
      const bool acted = triggered || gone || (came && QTest::qWaitFor([&] { return triggered || gone; }, 2000));
      QObject::disconnect(c);
      QObject::disconnect(d);
      item_clicked = nullptr;
      if (acted) return true;
      why = "did not open its window: the click on " + a->objectName().toStdString() + " was not taken";
      return false;
    }
    QPointer<QAction> a(found);
    if (a->menu() && Holds(a->menu(), chosen)) {
      // The submenu opens a moment later. On a busy machine it may not come
      // up for the click: while its menu still shows and it does not, the
      // person opens it from the keyboard, with the item under the pointer
      // (and so chosen) and the Right key, as a person does.
      QPointer<QMenu> sub(a->menu());
      const std::string name = a->objectName().toStdString();
      bool open = false;
      for (int attempt = 0; attempt < 3 && !open && menu && a && sub && a->isEnabled() && menu->isVisible();
           ++attempt) {
        if (!sub->isVisible()) {
          if (attempt == 0) {
            ClickAt(menu, menu->actionGeometry(a).center());
          } else {
            if (menu->activeAction() != a) MoveTo(menu, menu->actionGeometry(a).center());
            if (menu) KeyClick(menu, Qt::Key_Right);
          }
        }
        open = sub && Opened(sub, 5000);
      }
      if (!menu || !a || !sub) {
        why = "its submenu " + name + " " + kRebuilt;
        return false;
      }
      if (!a->isEnabled() || !open) {
        why = "its submenu " + name + (a->isEnabled() ? " did not open" : " is disabled");
        return false;
      }
      return ClickInMenu(sub, chosen, why);
    }
  }
  why = "not in its menu";
  return false;
}
bool ChooseMenuItemOnce(const std::string& form, const std::string& item, std::string* why);
}  // namespace

bool ChooseMenuItem(const std::string& form, const std::string& item, std::string* why) {
  ++menu_choices_under_way;
  const bool reached_before = item_reached;
  item_reached = false;
  struct Done {
    bool before;
    ~Done() {
      --menu_choices_under_way;
      item_reached = before;
    }
  } done{reached_before};
  // A submenu that did not come up (its menu closed under a click the busy
  // machine delivered late) is reached again from the menu bar, as a person
  // opens the menu again.
  std::string reason;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (ChooseMenuItemOnce(form, item, &reason)) return true;
    if (reason.find("did not open") == std::string::npos) break;
    item_reached = false;
    for (int i = 0; i < 5 && QApplication::activePopupWidget(); ++i) QApplication::activePopupWidget()->close();
    QTest::qWait(200);
  }
  if (why) *why = reason;
  return false;
}

namespace {
bool ChooseMenuItemOnce(const std::string& form, const std::string& item, std::string* why) {
  std::string reason;
  auto fail = [&](const std::string& r) {
    if (why) *why = r;
    return false;
  };
  auto* window = qobject_cast<QMainWindow*>(WindowOf(form));
  if (!window) return fail("no window " + form);
  auto* chosen = window->findChild<QAction*>(QString::fromStdString(form + "." + item));
  if (!chosen) return fail("no such item");
  QPointer<QMenuBar> bar(window->menuBar());
  for (QAction* found : bar->actions()) {
    QPointer<QAction> top(found);
    if (!top->menu() || (found != chosen && !Holds(top->menu(), chosen))) continue;
    // A menu the bar has no room to show is out of reach.
    if (!top->isEnabled() || !top->isVisible() || !bar->rect().contains(bar->actionGeometry(top)))
      return fail("its menu " + top->objectName().toStdString() + " is out of reach");
    // A click that a window closing under the pointer took (its hiding not
    // yet through to the X server) is made again, as a person would.
    const std::string name = top->objectName().toStdString();
    bool open = false;
    for (int click = 0; click < 3 && !open && bar && top && top->menu(); ++click) {
      if (!top->menu()->isVisible()) ClickAt(bar, bar->actionGeometry(top).center());
      open = bar && top && top->menu() && Opened(top->menu(), 5000);
    }
    if (!bar || !top || !top->menu()) return fail("its menu " + name + " " + kRebuilt);
    if (!open) return fail("its menu " + name + " did not open");
    if (found == chosen) return true;
    if (!ClickInMenu(top->menu(), chosen, reason)) return fail(reason);
    return true;
  }
  return fail("in no menu of the bar");
}
}  // namespace

bool ChooseFromMenuBar(const std::string& form, const std::string& menu, const std::string& item) {
  auto* window = qobject_cast<QMainWindow*>(WindowOf(form));
  auto* top = window ? window->findChild<QAction*>(QString::fromStdString(form + "." + menu)) : nullptr;
  auto* chosen = window ? window->findChild<QAction*>(QString::fromStdString(form + "." + item)) : nullptr;
  return top && chosen && top->menu() && Holds(top->menu(), chosen) && ChooseMenuItem(form, item);
}

bool ChooseFromPopup(const std::string& item) {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!menu) return false;
  for (QAction* a : menu->actions())
    if (a->text().remove('&').toStdString() == item && a->isEnabled()) {
      ClickAt(menu, menu->actionGeometry(a).center());
      return true;
    }
  return false;
}

QWidget* TreeNode(const std::string& form, const std::string& control, const std::string& key, QPoint& at) {
  auto* tree = qobject_cast<QTreeWidget*>(WidgetOf(form, control));
  if (!tree) return nullptr;
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->data(0, Qt::UserRole).toString().toStdString() == key) {
      tree->scrollToItem(*it);
      at = tree->visualItemRect(*it).center();
      return tree->viewport();
    }
  return nullptr;
}

std::optional<QPoint> ClickablePoint(QWidget* w) {
  if (!w || !w->isVisible() || !w->isEnabled()) return std::nullopt;
  QWidget* top = w->window();
  if (!top->windowHandle() || !top->windowHandle()->isExposed()) return std::nullopt;
  const QRect screen = top->screen() ? top->screen()->geometry() : QRect();
  const int x[] = {w->width() / 2, 6, w->width() - 6, w->width() / 4};
  const int y[] = {w->height() / 2, 4, w->height() - 4};
  for (int py : y)
    for (int px : x) {
      const QPoint at(px, py);
      if (!w->rect().contains(at)) continue;
      const QPoint global = w->mapToGlobal(at);
      if (!screen.isNull() && !screen.contains(global)) continue;
      QWidget* hit = top->childAt(top->mapFromGlobal(global));
      if (hit == w || w->isAncestorOf(hit)) return at;
    }
  return std::nullopt;
}

// A person clicks a tab only where it shows whole: inside its bar (not
// scrolled out of it, not cut by the bar's edge) and not under another
// control or the bar's own scroll buttons.
namespace {
bool TabInSight(QTabBar* bar, int i) {
  const QRect r = bar->tabRect(i);
  if (r.isEmpty() || r.left() < 0 || r.right() >= bar->width()) return false;
  QWidget* top = bar->window();
  for (const QPoint at : {r.center(), QPoint(r.left() + 2, r.center().y()), QPoint(r.right() - 2, r.center().y())})
    if (top->childAt(top->mapFromGlobal(bar->mapToGlobal(at))) != bar) return false;
  return true;
}
}  // namespace

std::vector<std::string> BadlyLaidOut(QWidget* w) {
  std::vector<std::string> bad;
  if (!w) return bad;
  auto* sub = qobject_cast<QMdiSubWindow*>(w);
  QWidget* client = sub && sub->widget() ? sub->widget() : w;
  // The part of the client that the window shows.
  const QRect shown = sub ? QRect(client->mapFrom(sub, sub->contentsRect().topLeft()),
                                  client->mapFrom(sub, sub->contentsRect().bottomRight()))
                                .intersected(client->rect())
                          : client->rect();
  for (QWidget* c : client->findChildren<QWidget*>()) {
    auto* label = qobject_cast<QLabel*>(c);
    auto* check = qobject_cast<QCheckBox*>(c);
    const bool field = qobject_cast<QLineEdit*>(c) || qobject_cast<QComboBox*>(c) || check ||
                       (label && !label->text().isEmpty());
    // Only the controls of the form: a combo box's own line edit is part
    // of its combo box.
    if (!field || !c->isVisible() || c->objectName().isEmpty() || qobject_cast<QComboBox*>(c->parentWidget()))
      continue;
    const std::string name = c->objectName().toStdString();
    const QRect r(c->mapTo(client, QPoint()), c->size());
    // The window's frame may be a pixel wider than the form's border, as a
    // pixel's rounding of the design's edges: no cut, as in the layout check.
    if (!shown.adjusted(-1, -1, 1, 1).contains(r)) {
      bad.push_back(name + ": outside the window (" + std::to_string(r.right()) + "," + std::to_string(r.bottom()) +
                    " beyond " + std::to_string(shown.right()) + "," + std::to_string(shown.bottom()) + ")");
      continue;
    }
    QWidget* front = client->childAt(r.center());
    if (front && front != c && !c->isAncestorOf(front)) {
      bad.push_back(name + ": covered by " + front->objectName().toStdString());
      continue;
    }
    // The caption of a label or check box is not cut off.
    if ((label || check) && c->sizeHint().width() > c->width() + 1)
      bad.push_back(name + ": its caption does not fit (" + std::to_string(c->sizeHint().width()) + " pixels in " +
                    std::to_string(c->width()) + ")");
  }
  return bad;
}

QWidget* Keyboard() { return QApplication::focusWidget(); }

namespace {

// The window of the form the program has active is the one the window
// system shows active, on the display, with the keyboard in it (an MDI
// child's: its frame's). A key pressed as a window opens, before the window
// system has made it the active one, goes to the window before it: a
// person sees the new window in front first.
bool ActiveFormHasKeyboard() {
  forms::Form* active = forms::ActiveForm();
  QWidget* window = active ? WindowOf(active->name()) : nullptr;
  if (!window) return false;
  QWidget* top = window->window();
  QWidget* focus = Keyboard();
  return focus && focus->window() == top && top->isActiveWindow() && top->windowHandle() &&
         top->windowHandle()->isExposed();
}

// The keyboard in the window in front that the person sees: a box or
// dialog of Qt's in front (a file dialog's field), else the program's
// active window.
bool KeyboardInFront() {
  QWidget* focus = Keyboard();
  if (!focus) return false;
  if (QWidget* front = TopModalOrPopup()) return focus->window() == front->window();
  return ActiveFormHasKeyboard();
}

// Waits, bounded, until the keyboard is in the window in front: a key
// pressed before the window system has given the keyboard to a window just
// opened (or back to one after another closed) goes to another window.
// Where it does not come, the key goes where the keyboard is, as before.
void AwaitKeyboardInFront() {
  if (KeyboardInFront()) return;
  WaitingBeforeActing waiting;
  (void)QTest::qWaitFor(KeyboardInFront, 10000);
}

}  // namespace

void TypeAtKeyboard(const std::string& text) {
  AwaitKeyboardInFront();
  const QString all = QString::fromStdString(text);
  for (qsizetype i = 0; i < all.size(); ++i) {
    QString one(all[i]);
    if (all[i].isHighSurrogate() && i + 1 < all.size()) one += all[++i];
    QWidget* w = Keyboard();
    if (!w) return;
    if (real) {
      Xdo({"type", "--clearmodifiers", "--delay", "10", "--", one.toStdString()}, 1);
      continue;
    }
    const ushort ch = one[0].unicode();
    const auto key = ch < 128 ? static_cast<Qt::Key>(QChar(ch).toUpper().unicode()) : Qt::Key_unknown;
    const Qt::KeyboardModifiers mods = ch < 128 && QChar(ch).isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
    QTest::sendKeyEvent(QTest::Press, w, key, one, mods);
    if (QWidget* now = Keyboard()) QTest::sendKeyEvent(QTest::Release, now, key, one, mods);
  }
}

bool PressAtKeyboard(int code, int shift) {
  static const std::pair<int, Qt::Key> kKeys[] = {
      {forms::vbKeyTab, Qt::Key_Tab},       {forms::vbKeyReturn, Qt::Key_Return},   {forms::vbKeyEscape, Qt::Key_Escape},
      {forms::vbKeySpace, Qt::Key_Space},   {forms::vbKeyBack, Qt::Key_Backspace},  {forms::vbKeyDelete, Qt::Key_Delete},
      {forms::vbKeyInsert, Qt::Key_Insert}, {forms::vbKeyHome, Qt::Key_Home},       {forms::vbKeyEnd, Qt::Key_End},
      {forms::vbKeyPageUp, Qt::Key_PageUp}, {forms::vbKeyPageDown, Qt::Key_PageDown}, {forms::vbKeyUp, Qt::Key_Up},
      {forms::vbKeyDown, Qt::Key_Down},     {forms::vbKeyLeft, Qt::Key_Left},       {forms::vbKeyRight, Qt::Key_Right}};
  std::optional<Qt::Key> key;
  for (auto [vb, qt] : kKeys)
    if (vb == code) key = qt;
  if (code >= forms::vbKeyF1 && code < forms::vbKeyF1 + 12) key = static_cast<Qt::Key>(Qt::Key_F1 + (code - forms::vbKeyF1));
  if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) key = static_cast<Qt::Key>(code);
  if (!key) return false;
  AwaitKeyboardInFront();
  QWidget* w = Keyboard();
  if (!w) {
    // Under a window manager the program's window can lose the keyboard for
    // a moment (a window shown or closed elsewhere): it is waited for, and
    // the window in front is brought to the front, as a person would, if
    // the keyboard does not come back.
    WaitingBeforeActing waiting;
    if (!QTest::qWaitFor([] { return Keyboard() != nullptr; }, 10000)) {
      forms::Form* active = forms::ActiveForm();
      QWidget* front = TopModalOrPopup();
      if (!front && active) front = WindowOf(active->name());
      if (front) {
        std::cout << "key " << code << ": no window of the program has the keyboard; "
                  << front->window()->objectName().toStdString() << " brought to the front\n";
        front->window()->raise();
        front->window()->activateWindow();
        QTest::qWaitFor([] { return Keyboard() != nullptr; }, 10000);
      }
    }
    w = Keyboard();
  }
  if (!w) return false;
  Qt::KeyboardModifiers mods;
  if (shift & forms::vbShiftMask) mods |= Qt::ShiftModifier;
  if (shift & forms::vbCtrlMask) mods |= Qt::ControlModifier;
  if (shift & forms::vbAltMask) mods |= Qt::AltModifier;
  KeyClick(w, *key, mods);
  return true;
}

namespace {

namespace app = appframe;

// The item of the tree widget that shows the node named by its key, else
// by the path of its texts from a root ("Tables/CUSTOMER"); nullptr when
// there is none or a node above it is closed, so that it is not shown.
QTreeWidgetItem* ShownItem(QTreeWidget* tree, const std::string& node) {
  QTreeWidgetItem* found = nullptr;
  for (QTreeWidgetItemIterator it(tree); *it && !found; ++it)
    if ((*it)->data(0, Qt::UserRole).toString().toStdString() == node) found = *it;
  if (!found) {
    QStringList path = QString::fromStdString(node).split('/');
    std::vector<QTreeWidgetItem*> level;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) level.push_back(tree->topLevelItem(i));
    for (int p = 0; p < path.size(); ++p) {
      QTreeWidgetItem* next = nullptr;
      for (QTreeWidgetItem* item : level)
        if (item->text(0) == path[p].trimmed()) next = item;
      if (!next) return nullptr;
      found = next;
      level.clear();
      for (int i = 0; i < next->childCount(); ++i) level.push_back(next->child(i));
    }
  }
  for (QTreeWidgetItem* up = found ? found->parent() : nullptr; up; up = up->parent())
    if (!up->isExpanded()) return nullptr;
  return found;
}

QTreeWidget* TreeOf(const app::ScriptStep::Place& p) {
  return qobject_cast<QTreeWidget*>(WidgetOf(p.form, p.control + (p.index >= 0 ? "(" + std::to_string(p.index) + ")" : "")));
}

std::string ControlOf(const app::ScriptStep::Place& p) {
  return p.control + (p.index >= 0 ? "(" + std::to_string(p.index) + ")" : "");
}

// Nothing modal in front: no message box, dialog or popup menu.
bool Free() { return TopModalOrPopup() == nullptr; }

// The point of a node's row in the tree's viewport (on its text, or on the
// box that opens it); nothing when it is not shown or covered.
std::optional<QPoint> NodePoint(QTreeWidget* tree, const std::string& node, bool box = false) {
  QTreeWidgetItem* item = tree ? ShownItem(tree, node) : nullptr;
  if (!item) return std::nullopt;
  tree->scrollToItem(item);
  const QRect r = tree->visualItemRect(item);
  QPoint at = box ? QPoint(r.left() - tree->indentation() / 2, r.center().y())
                  : QPoint(r.left() + std::min(20, r.width() / 2), r.center().y());
  if (!tree->viewport()->rect().contains(at)) return std::nullopt;
  QWidget* top = tree->window();
  QWidget* hit = top->childAt(top->mapFromGlobal(tree->viewport()->mapToGlobal(at)));
  if (hit != tree->viewport() && !tree->viewport()->isAncestorOf(hit)) return std::nullopt;
  return at;
}

// The message box on top whose text begins with `prefix`.
QMessageBox* BoxWith(const std::string& prefix) {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box || !box->windowHandle() || !box->windowHandle()->isExposed()) return nullptr;
  return box->text().startsWith(QString::fromStdString(prefix)) ? box : nullptr;
}

// Where the keyboard is where the program put the caret: the program's
// active window has the keyboard, and the focused control's widget has
// Qt's focus.
bool KeyboardReady() {
  if (!Free()) return false;
  QWidget* focus = Keyboard();
  if (!focus || !ActiveFormHasKeyboard()) return false;
  forms::Form* active = forms::ActiveForm();
  forms::Control* c = active ? active->ActiveControl() : nullptr;
  if (!c) return true;
  QWidget* w = WidgetOf(active->name(), c->DisplayName());
  return !w || w == focus || w->isAncestorOf(focus) || focus->isAncestorOf(w);
}

// The help window in front with the keyboard, as a help page shown comes:
// a person who goes on at the program's window goes back to it first. The
// same while the help window is shown and the keyboard is nowhere yet (the
// window system has not activated it).
bool HelpHasKeyboard() {
  if (!Free()) return false;
  QWidget* focus = Keyboard();
  if (focus) return focus->window()->objectName() == "help_viewer" && focus->window()->isActiveWindow();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "help_viewer" && w->isVisible()) return true;
  return false;
}

// The keyboard in the window in front, bounded: what is looked at before a
// step (the help window read and closed) may have left no window active,
// or another one, and a key typed before the window system activates the
// program's goes elsewhere; a list the look dropped down keeps it. A
// window that does not get the keyboard back, or whose keyboard the help
// window in front holds, is brought to the front, as a person clicks it.
bool AwaitKeyboard(Person& person) {
  if (KeyboardInFront()) return true;
  WaitingBeforeActing waiting;
  if (!HelpHasKeyboard() && QTest::qWaitFor(KeyboardInFront, 10000)) return true;
  forms::Form* active = forms::ActiveForm();
  if (QWidget* window = active && !TopModalOrPopup() ? WindowOf(active->name()) : nullptr) {
    window->window()->raise();
    window->window()->activateWindow();
    if (QTest::qWaitFor(KeyboardInFront, 10000)) return true;
  }
  QWidget* focus = Keyboard();
  person.Fail("the keyboard did not come to the program's active window " + (active ? active->name() : "(none)") +
              " (it is at " + (focus ? focus->objectName().toStdString() : std::string("none")) + ")");
  return false;
}

// The keyboard where the program put the caret, or in the help window in
// front, which the look before the step may read and close.
bool KeyboardOrHelpReady() { return KeyboardReady() || HelpHasKeyboard(); }

// A point on the title bar of an MDI child window that a click reaches.
std::optional<QPoint> TitleBarPoint(QMdiSubWindow* sub) {
  QWidget* top = sub->window();
  for (int x = 12; x < sub->width() - 60; x += 16) {
    const QPoint at(x, 8);
    QWidget* hit = top->childAt(top->mapFromGlobal(sub->mapToGlobal(at)));
    if (hit == sub) return at;
  }
  return std::nullopt;
}

// Where one end of a drag lies: the widget the mouse presses or lets go on
// and the point in it. A tree's node on its row; a point given in twips
// within the control (or the window's surface, for "-"), kept a few pixels
// inside its edges, where the mouse reaches the control and not its
// frame; else a point where a click reaches the control. nullptr while it
// is not shown or covered there.
QWidget* DragEnd(const app::ScriptStep::Place& p, QPoint& at) {
  if (!p.node.empty()) {
    QTreeWidget* tree = TreeOf(p);
    std::optional<QPoint> node = NodePoint(tree, p.node);
    if (!node) return nullptr;
    at = *node;
    return tree->viewport();
  }
  QWidget* w = nullptr;
  if (p.control == "-") {
    QWidget* window = WindowOf(p.form);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window)) w = sub->widget();
    else if (auto* main = qobject_cast<QMainWindow*>(window)) w = main->centralWidget();
    else w = window;
  } else {
    w = WidgetOf(p.form, ControlOf(p));
  }
  if (!w || !p.point) {
    std::optional<QPoint> clickable = ClickablePoint(w);
    if (!clickable) return nullptr;
    at = *clickable;
    return w;
  }
  if (!w->isVisible() || !w->isEnabled() || !w->window()->windowHandle() || !w->window()->windowHandle()->isExposed())
    return nullptr;
  const int tx = forms::Screen().TwipsPerPixelX, ty = forms::Screen().TwipsPerPixelY;
  const QRect inside = w->rect().adjusted(3, 3, -3, -3);
  if (inside.isEmpty() || tx <= 0 || ty <= 0) return nullptr;
  at = QPoint(std::clamp(p.x / tx, inside.left(), inside.right()), std::clamp(p.y / ty, inside.top(), inside.bottom()));
  QWidget* top = w->window();
  QWidget* hit = top->childAt(top->mapFromGlobal(w->mapToGlobal(at)));
  return hit == w || w->isAncestorOf(hit) ? w : nullptr;
}

void Click(Person& person, QWidget* w, QPoint at, Qt::MouseButton button, bool twice) {
  if (!w) return person.Fail("nothing to click (step \"" + acting_step + "\")");
  if (twice) DoubleClickAt(w, at);
  else ClickAt(w, at, button);
}

}  // namespace

void DoScript(Person& person, const std::vector<app::ScriptStep>& steps,
              const std::function<void(const app::ScriptStep&)>& look, const std::string& frame_name) {
  for (std::size_t n = 0; n < steps.size(); ++n) {
    const app::ScriptStep& s = steps[n];
    const std::string& verb = s.verb;
    const std::string label = "line " + std::to_string(s.line) + ": " + s.text;
    auto act = [&person, look, s](std::function<void()> what) {
      return [&person, look, s, what] {
        if (look) {
          WaitingBeforeActing looking;
          look(s);
        }
        what();
      };
    };
    const std::string control = ControlOf(s.at);
    // A window behind others is brought to the front first, by its title
    // bar, as a person does.
    if (!s.at.form.empty() && verb != "close")
      person.When(label + " (its window in front)", [s] { return Free() && WindowOf(s.at.form); }, [&person, s] {
        auto* sub = qobject_cast<QMdiSubWindow*>(WindowOf(s.at.form));
        if (!sub || !sub->mdiArea() || sub->mdiArea()->activeSubWindow() == sub) return;
        std::optional<QPoint> at = TitleBarPoint(sub);
        if (!at) return person.Fail("the title bar of " + s.at.form + " is hidden");
        ClickAt(sub, *at);
        // The click may land on the window's icon, which opens its menu:
        // Escape closes that again.
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
          if (menu->parentWidget() == sub) KeyClick(menu, Qt::Key_Escape);
      });
    if (verb == "wait") {
      // The person's clock moves on while the next window is waited for.
      continue;
    } else if (verb == "click" || verb == "rightclick" || verb == "dblclick") {
      const Qt::MouseButton button = verb == "rightclick" ? Qt::RightButton : Qt::LeftButton;
      const bool twice = verb == "dblclick";
      if (s.at.node.empty()) {
        person.When(label, [s, control] { return Free() && ClickablePoint(WidgetOf(s.at.form, control)).has_value(); },
                    act([&person, s, control, button, twice] {
                      QWidget* w = WidgetOf(s.at.form, control);
                      Click(person, w, *ClickablePoint(w), button, twice);
                    }));
      } else {
        person.When(label, [s] { return Free() && NodePoint(TreeOf(s.at), s.at.node).has_value(); },
                    act([&person, s, button, twice] {
                      QTreeWidget* tree = TreeOf(s.at);
                      Click(person, tree->viewport(), *NodePoint(tree, s.at.node), button, twice);
                    }));
      }
    } else if (verb == "select") {
      person.When(label, [s] { return Free() && NodePoint(TreeOf(s.at), s.at.node).has_value(); },
                  act([&person, s] {
                    QTreeWidget* tree = TreeOf(s.at);
                    Click(person, tree->viewport(), *NodePoint(tree, s.at.node), Qt::LeftButton, false);
                  }));
    } else if (verb == "expand" || verb == "collapse") {
      const bool open = verb == "expand";
      person.When(label, [s] { return Free() && NodePoint(TreeOf(s.at), s.at.node, true).has_value(); },
                  act([&person, s, open] {
                    QTreeWidget* tree = TreeOf(s.at);
                    if (ShownItem(tree, s.at.node)->isExpanded() == open) return;
                    Click(person, tree->viewport(), *NodePoint(tree, s.at.node, true), Qt::LeftButton, false);
                  }));
    } else if (verb == "choose" || verb == "dblchoose" || verb == "cell" || verb == "dblcell") {
      const bool twice = verb == "dblchoose" || verb == "dblcell";
      // The place of the entry: a list's item, a grid's cell, or a combo
      // box to open first.
      auto find = [s, control](QWidget*& w, QPoint& at) {
        w = WidgetOf(s.at.form, control);
        if (!Free() || !ClickablePoint(w)) return false;
        if (auto* list = qobject_cast<QListWidget*>(w)) {
          const auto items = list->findItems(QString::fromStdString(s.text_arg), Qt::MatchExactly);
          if (items.isEmpty()) return false;
          list->scrollToItem(items.front());
          w = list->viewport();
          at = list->visualItemRect(items.front()).center();
        } else if (auto* grid = qobject_cast<QTableWidget*>(w)) {
          QTableWidgetItem* item = nullptr;
          if (s.verb == "cell" || s.verb == "dblcell") item = grid->item(s.row, s.col);
          else
            for (QTableWidgetItem* i : grid->findItems(QString::fromStdString(s.text_arg), Qt::MatchExactly))
              if (!item && i->row() >= 1) item = i;
          if (!item) return false;
          grid->scrollToItem(item);
          w = grid->viewport();
          at = grid->visualItemRect(item).center();
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
          if (combo->findText(QString::fromStdString(s.text_arg)) < 0) return false;
          at = QPoint(combo->width() - 8, combo->height() / 2);
        } else {
          return false;
        }
        return w->rect().contains(at);
      };
      person.When(label, [find] {
        QWidget* w = nullptr;
        QPoint at;
        return find(w, at);
      }, act([&person, s, find, twice] {
        QWidget* w = nullptr;
        QPoint at;
        find(w, at);
        auto* combo = qobject_cast<QComboBox*>(w);
        if (!combo) return Click(person, w, at, Qt::LeftButton, twice);
        // The combo box's arrow opens its list. The program may close the
        // box's window while the list is awaited: the wait watches both.
        ClickAt(combo, at);
        QPointer<QComboBox> box(combo);
        QPointer<QAbstractItemView> view(combo->view());
        if (!QTest::qWaitFor([&box, &view] {
              return !box || !view ||
                     (view->isVisible() && view->window()->windowHandle() && view->window()->windowHandle()->isExposed());
            }, 2000) ||
            !box || !view)
          return person.Fail("the list did not open");
        // The list takes no click for a moment after it opened (Qt counts
        // it as the opening click's): the entry is chosen with the keys.
        const int row = box->findText(QString::fromStdString(s.text_arg));
        KeyClick(view, Qt::Key_Home);
        for (int i = 0; i < row && view; ++i) KeyClick(view, Qt::Key_Down);
        if (view) KeyClick(view, Qt::Key_Return);
      }));
    } else if (verb == "tab") {
      auto find = [s, control](QTabBar*& bar, int& i) {
        QWidget* w = WidgetOf(s.at.form, control);
        bar = qobject_cast<QTabBar*>(w);
        if (!bar && w) bar = w->findChild<QTabBar*>("tabs");
        if (!Free() || !bar || !ClickablePoint(bar)) return false;
        for (i = 0; i < bar->count(); ++i)
          if (bar->tabText(i).remove('&') == QString::fromStdString(s.text_arg))
            return bar->isTabEnabled(i) && TabInSight(bar, i);
        return false;
      };
      person.When(label, [find] {
        QTabBar* bar = nullptr;
        int i = 0;
        return find(bar, i);
      }, act([find] {
        QTabBar* bar = nullptr;
        int i = 0;
        find(bar, i);
        ClickAt(bar, bar->tabRect(i).center());
      }));
    } else if (verb == "fill" || verb == "clear") {
      // Clicked into (a combo box in its edit field), its whole text
      // selected from the end, typed over.
      auto field = [s, control]() -> QWidget* {
        QWidget* w = WidgetOf(s.at.form, control);
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) return combo->lineEdit();
        return w;
      };
      // A click that the field did not take (on a busy machine the window
      // may still have been settling under the pointer) is made again after
      // a while, as a person clicks again when no caret shows.
      auto clicked_at = std::make_shared<std::chrono::steady_clock::time_point>();
      person.When(label, [field] { return Free() && ClickablePoint(field()).has_value(); },
                  act([&person, field, clicked_at] {
                    QWidget* w = field();
                    Click(person, w, *ClickablePoint(w), Qt::LeftButton, false);
                    *clicked_at = std::chrono::steady_clock::now();
                  }));
      person.When(label + " (the caret there)", [s, control, field, clicked_at] {
        QWidget* w = WidgetOf(s.at.form, control);
        QWidget* focus = Keyboard();
        if (KeyboardReady() && w && focus && (w == focus || w->isAncestorOf(focus))) return true;
        if (std::chrono::steady_clock::now() - *clicked_at > std::chrono::seconds(10) && Free() && !InputOnItsWay()) {
          if (QWidget* again = field(); again && ClickablePoint(again)) ClickAt(again, *ClickablePoint(again));
          *clicked_at = std::chrono::steady_clock::now();
        }
        return false;
      }, [&person, s] {
        PressAtKeyboard(forms::vbKeyEnd, 0);
        PressAtKeyboard(forms::vbKeyHome, forms::vbShiftMask);
        if (s.text_arg.empty()) PressAtKeyboard(forms::vbKeyDelete, 0);
        else TypeAtKeyboard(s.text_arg);
      });
    } else if (verb == "type") {
      person.When(label, KeyboardOrHelpReady, act([&person, s] {
        if (AwaitKeyboard(person)) TypeAtKeyboard(s.text_arg);
      }));
    } else if (verb == "key") {
      person.When(label, KeyboardOrHelpReady, act([&person, s] {
        if (!AwaitKeyboard(person)) return;
        if (!PressAtKeyboard(s.number, s.shift)) person.Fail("no key for " + s.text);
      }));
    } else if (verb == "menu") {
      // A menu whose item the next step chooses opens on the way there; a
      // menu alone is opened and closed again.
      const std::string next = n + 1 < steps.size() && steps[n + 1].verb == "menu" ? steps[n + 1].text_arg : "";
      person.When(label, [frame_name] { return Free() && WindowOf(frame_name) && WindowOf(frame_name)->isEnabled(); },
                  act([&person, s, next, frame_name] {
                    QWidget* frame = WindowOf(frame_name);
                    auto* item = frame->findChild<QAction*>(QString::fromStdString(frame_name + "." + s.text_arg));
                    auto* then = frame->findChild<QAction*>(QString::fromStdString(frame_name + "." + next));
                    if (item && item->menu() && then && Holds(item->menu(), then)) return;
                    std::string why;
                    if (!ChooseMenuItem(frame_name, s.text_arg, &why))
                      return person.Fail("cannot choose the menu item " + s.text_arg + ": " + why);
                    for (int i = 0; i < 5 && QApplication::activePopupWidget(); ++i)
                      KeyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
                  }));
    } else if (verb == "popup") {
      person.When(label, [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
                  act([&person, s] {
                    if (s.text_arg == "-") return KeyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
                    if (!ChooseFromPopup(s.text_arg)) person.Fail("no " + s.text_arg + " in the popup menu");
                  }));
    } else if (verb == "answer") {
      static const std::pair<int, QMessageBox::StandardButton> kButtons[] = {
          {forms::vbOK, QMessageBox::Ok},         {forms::vbCancel, QMessageBox::Cancel}, {forms::vbAbort, QMessageBox::Abort},
          {forms::vbRetry, QMessageBox::Retry},   {forms::vbIgnore, QMessageBox::Ignore}, {forms::vbYes, QMessageBox::Yes},
          {forms::vbNo, QMessageBox::No}};
      QMessageBox::StandardButton which = QMessageBox::NoButton;
      for (auto [vb, qt] : kButtons)
        if (vb == s.number) which = qt;
      person.When(label, [s] { return BoxWith(s.text_arg) != nullptr; }, act([&person, s, which] {
        QAbstractButton* b = BoxWith(s.text_arg)->button(which);
        std::optional<QPoint> at = ClickablePoint(b);
        if (!at) return person.Fail("the box has no button to click for " + s.text);
        ClickAt(b, *at);
      }));
    } else if (verb == "drag") {
      // Pressed on the one, moved with the button held, let go on the
      // other (the source's window brought to the front first, above).
      person.When(label, [s] {
        QPoint from, to;
        return Free() && DragEnd(s.at, from) && DragEnd(s.to, to);
      }, act([&person, s] {
        QPoint from, to;
        QWidget* source = DragEnd(s.at, from);
        QWidget* target = DragEnd(s.to, to);
        if (!source || !target) return person.Fail("nothing to drag or nowhere to drop");
        DragAndDrop(source, from, target, to);
      }));
    } else if (verb == "file" || verb == "input") {
      // Qt's file dialog, which the program's open and save dialogs are,
      // and its input dialog, which the input boxes are: the answer typed
      // over the text of its field and Enter; "-" is Escape.
      const bool file = verb == "file";
      auto dialog = [file]() -> QDialog* {
        QWidget* modal = QApplication::activeModalWidget();
        QDialog* d = file ? static_cast<QDialog*>(qobject_cast<QFileDialog*>(modal))
                          : static_cast<QDialog*>(qobject_cast<QInputDialog*>(modal));
        return d && d->isVisible() && d->windowHandle() && d->windowHandle()->isExposed() ? d : nullptr;
      };
      auto field = [dialog, file]() -> QLineEdit* {
        QDialog* d = dialog();
        if (!d) return nullptr;
        return file ? d->findChild<QLineEdit*>("fileNameEdit") : d->findChild<QLineEdit*>();
      };
      if (s.text_arg == "-") {
        person.When(label, [dialog] { return dialog() != nullptr; }, act([dialog] { KeyClick(dialog(), Qt::Key_Escape); }));
      } else {
        person.When(label, [field] { return ClickablePoint(field()).has_value(); }, act([field] {
          QLineEdit* text = field();
          ClickAt(text, *ClickablePoint(text));
        }));
        person.When(label + " (the caret in its field)", [field] {
          QLineEdit* text = field();
          return text && Keyboard() == text && !InputOnItsWay();
        }, [s] {
          PressAtKeyboard(forms::vbKeyEnd, 0);
          PressAtKeyboard(forms::vbKeyHome, forms::vbShiftMask);
          TypeAtKeyboard(s.text_arg);
          PressAtKeyboard(forms::vbKeyReturn, 0);
        });
      }
      person.When(label + " (the dialog closed)", [dialog] { return dialog() == nullptr; }, [] {});
    } else if (verb == "await") {
      person.When(label, [s] { return BoxWith(s.text_arg) != nullptr; }, [] {}, std::chrono::milliseconds(s.number));
    } else {
      person.Then(label, [&person, s] { person.Fail("a person does not walk the step " + s.text); });
    }
  }
}

void SaveScreenshot(QWidget* w, const std::string& name) {
  std::error_code ec;
  std::filesystem::create_directories(SCREENSHOT_DIR, ec);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  w->grab().save(&buffer, "PNG");
  const std::filesystem::path file = std::filesystem::path(SCREENSHOT_DIR) / (name + ".png");
  if (!platform::WriteFileAtomically(file, std::string_view(png.constData(), static_cast<std::size_t>(png.size()))))
    ADD_FAILURE() << "cannot write " << file;
}

}  // namespace builder_app::testing
