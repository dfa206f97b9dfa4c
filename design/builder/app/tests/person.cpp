#include "design/builder/app/tests/person.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QMenuBar>
#include <QAction>
#include <filesystem>

#include "platform/base/text.h"
#include "platform/forms/form.h"
#include "platform/forms/runtime.h"

namespace builder_app::testing {

namespace forms = platform::forms;

namespace {
constexpr auto kLimit = std::chrono::seconds(30);
constexpr int kPollMs = 20;
}  // namespace

Person::Person() : clock_(std::chrono::system_clock::now()), scoped_clock_(&clock_) {}

Person::~Person() = default;

Person& Person::When(std::string label, std::function<bool()> ready, std::function<void()> act) {
  steps_.push_back({std::move(label), std::move(ready), std::move(act)});
  return *this;
}

Person& Person::Then(std::string label, std::function<void()> act) {
  return When(std::move(label), [] { return true; }, std::move(act));
}

void Person::Begin() {
  deadline_ = std::chrono::steady_clock::now() + kLimit;
  QTimer::singleShot(0, this, [this] { Poll(); });
}

void Person::Fail(const std::string& what) {
  if (failure_.empty()) failure_ = what;
}

void Person::Poll() {
  // Time passes for the program's timers as the person waits.
  clock_.Advance(std::chrono::milliseconds(200));
  if (!failure_.empty()) return GiveUp();
  if (steps_.empty()) return;
  if (std::chrono::steady_clock::now() > deadline_) {
    std::string shown;
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
      shown = " (a box shows \"" + box->text().toStdString() + "\")";
    std::string open;
    for (forms::Form* f : forms::WindowsFrontToBack()) open += (open.empty() ? "" : ", ") + f->name();
    Fail("timed out before: " + steps_.front().label + shown + "; shown: " + open);
    return GiveUp();
  }
  // The next poll is due before the step acts: a step that opens a modal
  // window returns only when it closes, and the steps go on inside.
  QTimer::singleShot(kPollMs, this, [this] { Poll(); });
  if (!steps_.front().ready()) return;
  Step step = std::move(steps_.front());
  steps_.pop_front();
  deadline_ = std::chrono::steady_clock::now() + kLimit;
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

void ClickAt(QWidget* w, QPoint at, Qt::MouseButton button) { QTest::mouseClick(w, button, Qt::NoModifier, at); }

void DoubleClickAt(QWidget* w, QPoint at) {
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
}

void DragAndDrop(QWidget* source, QPoint from, QWidget* target, QPoint to) {
  QTest::mousePress(source, Qt::LeftButton, Qt::NoModifier, from);
  const int steps = 4;
  const QPoint to_in_source = source->mapFromGlobal(target->mapToGlobal(to));
  for (int i = 1; i <= steps; ++i) {
    QTest::mouseMove(source, from + (QPoint(20, 20) * i) / steps);
  }
  for (int i = 1; i <= steps; ++i) QTest::mouseMove(source, from + ((to_in_source - from) * i) / steps);
  QTest::mouseMove(target, to);
  QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, to);
}

bool ClickBoxButton(const std::string& text) {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box) return false;
  for (QAbstractButton* b : box->buttons())
    if (b->text().toStdString() == text) {
      QTest::mouseClick(b, Qt::LeftButton);
      return true;
    }
  return false;
}

namespace {
bool Holds(QMenu* m, QAction* a) {
  for (QAction* x : m->actions())
    if (x == a || (x->menu() && Holds(x->menu(), a))) return true;
  return false;
}
// Clicks `chosen` in `m`, opening the submenus on the way to it.
bool ClickInMenu(QMenu* m, QAction* chosen) {
  for (QAction* a : m->actions()) {
    if (a == chosen) {
      if (!a->isEnabled() || !a->isVisible()) return false;
      QTest::mouseClick(m, Qt::LeftButton, Qt::NoModifier, m->actionGeometry(a).center());
      return true;
    }
    if (a->menu() && Holds(a->menu(), chosen)) {
      QTest::mouseClick(m, Qt::LeftButton, Qt::NoModifier, m->actionGeometry(a).center());
      // The submenu opens a moment later.
      QMenu* sub = a->menu();
      if (!a->isEnabled() || !QTest::qWaitFor([sub] { return sub->isVisible(); }, 2000)) return false;
      return ClickInMenu(sub, chosen);
    }
  }
  return false;
}
}  // namespace

bool ChooseFromMenuBar(const std::string& form, const std::string& menu, const std::string& item) {
  auto* window = qobject_cast<QMainWindow*>(WindowOf(form));
  if (!window) return false;
  auto* top = window->findChild<QAction*>(QString::fromStdString(form + "." + menu));
  auto* chosen = window->findChild<QAction*>(QString::fromStdString(form + "." + item));
  if (!top || !chosen || !top->menu()) return false;
  QMenuBar* bar = window->menuBar();
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(top).center());
  return top->menu()->isVisible() && ClickInMenu(top->menu(), chosen);
}

bool ChooseFromPopup(const std::string& item) {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!menu) return false;
  for (QAction* a : menu->actions())
    if (a->text().remove('&').toStdString() == item && a->isEnabled()) {
      QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center());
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
