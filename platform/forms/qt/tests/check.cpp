#include "platform/forms/qt/tests/check.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QScreen>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QWidget>

#include "platform/forms/controls.h"
#include "platform/forms/menu.h"

namespace platform::forms::qt::testing {

namespace {

std::string S(const QString& q) { return q.toStdString(); }

// The client size of a window: the form's, or more where the controls that
// the renderer lined up on its surface need it (their right and bottom edges
// and a margin of 8 pixels), never more than the screen.
QSize Fitted(const Renderer& renderer, QWidget* client, const Form& form, QSize size) {
  QRect r;
  for (Control* c : form.Controls()) {
    QWidget* w = renderer.Widget(*c);
    const bool unplaced = c->Left == 0 && c->Top == 0 && c->Width <= 0 && c->Height <= 0;
    if (w && unplaced && w->parentWidget() == client && !w->isHidden()) r |= w->geometry();
  }
  if (r.isNull()) return size;
  QSize need(r.right() + 9, r.bottom() + 9);
  if (QScreen* screen = QApplication::primaryScreen()) need = need.boundedTo(screen->availableSize());
  return size.expandedTo(need);
}

}  // namespace

std::vector<std::string> Differences(const Renderer& renderer, const Form& form) {
  std::vector<std::string> out;
  auto differ = [&](const std::string& what, const std::string& widget, const std::string& model) {
    if (widget != model) out.push_back(what + ": widget \"" + widget + "\", model \"" + model + "\"");
  };
  auto rect = [](const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
  };
  QWidget* window = renderer.Window(form);
  if (!window) {
    out.push_back(form.name() + ": no window");
    return out;
  }
  differ(form.name() + " caption", S(window->windowTitle()), form.Caption);
  if (auto* sub = qobject_cast<QMdiSubWindow*>(window)) {
    if (form.WindowState() == vbNormal) {
      QWidget* client = renderer.Client(form);
      const QSize frame = sub->size() - client->size();
      // A child grows downwards only.
      QSize size = Fitted(renderer, client, form, QSize(Px(form.Width), Px(form.Height)) - frame) + frame;
      size.setWidth(Px(form.Width));
      differ(form.name() + " place", rect(sub->geometry()), rect(QRect(QPoint(Px(form.Left), Px(form.Top)), size)));
    }
  } else if (form.WindowState() == vbNormal) {
    // A maximised or minimised window has the size the screen gives it.
    QWidget* client = renderer.Client(form);
    const QSize model(Px(form.ScaleWidth()), Px(form.ScaleHeight()));
    differ(form.name() + " client size", rect(QRect(QPoint(), client->size())),
           rect(QRect(QPoint(), form.IsMdiFrame() ? model : Fitted(renderer, client, form, model))));
  }
  for (Control* c : form.Controls()) {
    const std::string name = form.name() + "." + c->DisplayName();
    if (auto* m = dynamic_cast<MenuItem*>(c)) {
      auto* action = window->findChild<QAction*>(QString::fromStdString(name));
      if (!action) {
        if (!qobject_cast<QMdiSubWindow*>(window)) out.push_back(name + ": no menu entry");
        continue;
      }
      if (m->Caption != "-") differ(name + " caption", S(action->text().section('\t', 0, 0)), m->Caption);
      // A hidden action is disabled too.
      differ(name + " visible", std::to_string(action->isVisible()), std::to_string(m->Visible()));
      if (m->Visible()) differ(name + " enabled", std::to_string(action->isEnabled()), std::to_string(m->Enabled()));
      continue;
    }
    QWidget* w = renderer.Widget(*c);
    if (!w) continue;
    // A control the form never placed is lined up by the renderer.
    const bool unplaced = c->Left == 0 && c->Top == 0 && c->Width <= 0 && c->Height <= 0;
    if (c->Width > 0 || c->Height > 0) {
      if (c->Kind() != "Line")
        differ(name + " place", rect(w->geometry()), rect(PxRect(c->Left, c->Top, c->Width, c->Height)));
    } else if (!unplaced) {
      differ(name + " place", rect(QRect(w->pos(), QSize(0, 0))), rect(QRect(Px(c->Left), Px(c->Top), 0, 0)));
    }
    QWidget* container = c->container() ? renderer.Widget(*c->container()) : nullptr;
    if (container) differ(name + " container", S(w->parentWidget()->objectName()), S(container->objectName()));
    differ(name + " enabled", std::to_string(!w->testAttribute(Qt::WA_ForceDisabled)),
           std::to_string(c->Enabled()));
    const bool page_hidden = c->tab_page() >= 0 && c->container() &&
                             c->tab_page() != static_cast<const TabDialog*>(c->container())->Tab();
    differ(name + " visible", std::to_string(!w->isHidden()), std::to_string(c->Visible() && !page_hidden));
    if (auto* x = dynamic_cast<Label*>(c)) differ(name + " caption", S(static_cast<QLabel*>(w)->text()), ShownCaption(x->Caption));
    if (auto* x = dynamic_cast<Frame*>(c)) differ(name + " caption", S(static_cast<QGroupBox*>(w)->title()), ShownCaption(x->Caption));
    if (auto* x = dynamic_cast<Panel3D*>(c); x && !(x->FloodType && x->FloodShowPct))
      differ(name + " caption", S(static_cast<QLabel*>(w)->text()), ShownCaption(x->Caption));
    if (auto* x = dynamic_cast<CommandButton*>(c)) differ(name + " caption", S(static_cast<QAbstractButton*>(w)->text()), x->Caption);
    if (auto* x = dynamic_cast<CheckBox*>(c)) differ(name + " caption", S(static_cast<QAbstractButton*>(w)->text()), x->Caption);
    if (auto* x = dynamic_cast<OptionButton*>(c)) differ(name + " caption", S(static_cast<QAbstractButton*>(w)->text()), x->Caption);
    if (auto* x = dynamic_cast<TextBox*>(c)) differ(name + " text", S(static_cast<QLineEdit*>(w)->text()), x->Text());
    if (auto* x = dynamic_cast<ComboBox*>(c); x && x->Style == 0)
      differ(name + " text", S(static_cast<QComboBox*>(w)->currentText()), x->Text());
  }
  return out;
}

}  // namespace platform::forms::qt::testing
