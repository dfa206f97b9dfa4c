#include "platform/forms/qt/layout_check.h"

#include <fnmatch.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QTabBar>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QVariant>
#include <algorithm>
#include <map>
#include <set>

#include "platform/base/text.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/qt/renderer.h"

namespace platform::forms::qt {

namespace {

std::string Str(const QRect& r) {
  return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height()) + ")";
}

// `pattern` with "*" standing for any run of characters.
bool NameMatches(const std::string& pattern, const std::string& name) {
  return ::fnmatch(pattern.c_str(), name.c_str(), FNM_NOESCAPE) == 0;
}

bool Stacked(const LayoutRules& rules, const std::string& form, const std::string& a, const std::string& b) {
  for (const StackedOnPurpose& s : rules.stacked)
    if (NameMatches(s.form, form) && ((NameMatches(s.first, a) && NameMatches(s.second, b)) ||
                           (NameMatches(s.first, b) && NameMatches(s.second, a))))
      return true;
  return false;
}

Form* ShownForm(const std::string& name) {
  for (Form* f : Forms())
    if (f->name() == name && f->Loaded() && f->Visible()) return f;
  return nullptr;
}

// The control of `form` that the widget named "<FORM>.<control>" shows.
Control* ControlNamed(Form* form, const std::string& name) {
  if (!form) return nullptr;
  for (Control* c : form->Controls())
    if (c->DisplayName() == name) return c;
  return nullptr;
}

// The form hides the control itself, or the page of its tabbed dialog.
bool HiddenInModel(const Control& c) {
  if (!c.Visible()) return true;
  if (auto* dialog = dynamic_cast<const TabDialog*>(c.container()))
    return c.tab_page() >= 0 && c.tab_page() != dialog->Tab();
  return false;
}

struct Shown {
  QWidget* widget;
  std::string name;  // the control's
  QRect global;      // its place on the screen
};

// Whether a widget shown holds another shown widget.
bool HoldsShown(QWidget* w) {
  for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child->isVisible()) return true;
  return false;
}

// Where the top edge of a captioned frame runs: as the Qt view draws it,
// else as the style draws a group box's.
int FrameEdgeTop(const QGroupBox& g) {
  const QVariant drawn = g.property(kFrameEdgeTop);
  if (drawn.isValid()) return drawn.toInt();
  QStyleOptionGroupBox o;
  o.initFrom(&g);
  o.text = g.title();
  o.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  o.lineWidth = 1;
  return g.style()->subControlRect(QStyle::CC_GroupBox, &o,
                                   QStyle::SC_GroupBoxFrame, &g)
      .top();
}

// Where a label draws its text, on the screen.
QRect TextRect(const QLabel& l) {
  const QRect box = l.contentsRect();
  const int flags = static_cast<int>(l.alignment()) | (l.wordWrap() ? Qt::TextWordWrap : 0);
  QString text = l.text();
  text.remove('&');
  const QRect drawn = l.fontMetrics().boundingRect(box, flags, text);
  return QRect(l.mapToGlobal(drawn.topLeft()), drawn.size());
}

}  // namespace

QWidget* ShownWindow(const std::string& form) {
  const QString name = QString::fromStdString(form);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    if (qobject_cast<QMainWindow*>(top) && top->objectName() == name) return top;
    for (auto* sub : top->findChildren<QMdiSubWindow*>())
      if (sub->objectName() == name && sub->isVisible()) return sub;
  }
  return nullptr;
}

bool SaveWindowPicture(QWidget* window, const std::filesystem::path& dir, const std::string& name) {
  if (!window) return false;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::string file = name;
  for (char& ch : file)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '-') ch = '_';
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!window->grab().save(&buffer, "PNG")) return false;
  return WriteFileAtomically(dir / (file + ".png"), std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
}

std::vector<std::string> CheckLayout(QWidget* window, const LayoutRules& rules) {
  std::vector<std::string> bad;
  if (!window || !window->isVisible()) return bad;
  const std::string form_name = window->objectName().toStdString();
  Form* form = ShownForm(form_name);
  const std::string prefix = form_name + ".";
  auto* sub = qobject_cast<QMdiSubWindow*>(window);
  QWidget* client = sub ? sub->widget() : qobject_cast<QMainWindow*>(window) ? static_cast<QMainWindow*>(window)->centralWidget()
                                                                                : window;
  if (!client) return bad;

  // The window on the screen; one that centres itself in its middle.
  QScreen* screen = window->window()->screen();
  const QRect area = screen ? screen->availableGeometry() : QRect();
  const QRect frame = KnownFrame(window);
  if (!sub && !area.isNull() && !area.contains(frame))
    bad.push_back(form_name + ": the window " + Str(frame) + " lies off the screen " + Str(area));
  // An MDI child window lies whole inside its frame's client area: what
  // sticks out past its edge is cut off there.
  if (QWidget* view = sub ? sub->parentWidget() : nullptr; view && !sub->isMaximized() && !sub->isMinimized() &&
                                                          !view->rect().adjusted(-1, -1, 1, 1).contains(sub->geometry()))
    bad.push_back(form_name + ": the window " + Str(sub->geometry()) + " is cut off by its frame's client area " +
                  Str(view->rect()));
  if (rules.centred.count(form_name) && !area.isNull() && !sub) {
    const QPoint off = frame.center() - (screen ? screen->geometry() : area).center();
    // A window manager's frame and the taskbar move the middle a little.
    if (std::abs(off.x()) > 16 || std::abs(off.y()) > 24)
      bad.push_back(form_name + ": not centred (" + Str(frame) + " on a screen " + Str(screen->geometry()) + ")");
  }

  // The controls shown, by the widget they sit in.
  std::map<QWidget*, std::vector<Shown>> by_parent;
  std::vector<Shown> labels, fields, switches, buttons;
  // Option buttons chosen though disabled; the groups with one enabled.
  std::vector<Shown> chosen_disabled;
  // The shapes, and the captions that may lie on them.
  std::vector<Shown> shapes, captions;
  std::set<QWidget*> enabled_options;
  for (QWidget* w : client->findChildren<QWidget*>()) {
    const std::string object = w->objectName().toStdString();
    if (object.compare(0, prefix.size(), prefix) != 0 || !w->isVisible()) continue;
    const std::string name = object.substr(prefix.size());
    Control* c = ControlNamed(form, name);
    if (!c) continue;  // a part of the window, not a control (the client, the MDI area)
    const std::string who = form_name + "." + name;
    const Shown s{w, name, QRect(w->mapToGlobal(QPoint()), w->size())};
    // Whole inside each container up to the window, and on the screen. A
    // control wholly outside one is not seen at all: the design keeps it
    // there on purpose (buttons for the keyboard and the menus).
    std::string cut;
    bool unseen = false;
    for (QWidget* up = w->parentWidget(); up; up = up->parentWidget()) {
      const QRect r(w->mapTo(up, QPoint()), w->size());
      if (!up->rect().intersects(r)) {
        unseen = true;
        break;
      }
      // A pixel's rounding of the design's own edges is no cut.
      if (cut.empty() && !up->rect().adjusted(-1, -1, 1, 1).contains(r)) {
        std::string where = up->objectName().toStdString();
        if (up == window || up == client) where = "the window";
        else if (where.compare(0, prefix.size(), prefix) == 0) where = where.substr(prefix.size());
        cut = who + ": cut off by " + where + " " + Str(r) + " in " + Str(up->rect());
      }
      if (up == window) break;
    }
    if (unseen) continue;
    const bool cut_on_purpose = std::any_of(rules.cut.begin(), rules.cut.end(), [&](const CutOnPurpose& p) {
      return NameMatches(p.form, form_name) && NameMatches(p.control, name);
    });
    if (!cut.empty() && !cut_on_purpose) bad.push_back(cut);
    // A control in a captioned frame lies below the frame's top edge (or a
    // pixel or two into it), not across it.
    if (auto* g = qobject_cast<QGroupBox*>(w->parentWidget());
        g && !g->title().trimmed().isEmpty() && !cut_on_purpose && w->geometry().top() < FrameEdgeTop(*g) - 2)
      bad.push_back(who + ": lies over the top edge of its frame " + g->objectName().toStdString().substr(prefix.size()) +
                    " (top " + std::to_string(w->geometry().top()) + ", the edge at " +
                    std::to_string(FrameEdgeTop(*g)) + ")");
    if (HiddenInModel(*c)) bad.push_back(who + ": shown though the form hides it");
    if (!area.isNull() && !sub && screen && !screen->geometry().contains(s.global))
      bad.push_back(who + ": off the screen " + Str(s.global));
    if (auto* b = qobject_cast<QPushButton*>(w); b && b->text().trimmed().isEmpty() && b->icon().isNull())
      bad.push_back(who + ": a button with neither caption nor picture");
    if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().trimmed().isEmpty()) labels.push_back(s);
    // A caption painted in the colour of the box it fills cannot be read.
    if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().trimmed().isEmpty() && l->autoFillBackground() &&
                                           l->palette().color(QPalette::WindowText) == l->palette().color(QPalette::Window))
      bad.push_back(who + ": its text \"" + l->text().toStdString() + "\" is drawn in the colour of its background");
    if (auto* g = qobject_cast<QGroupBox*>(w); g && !g->title().trimmed().isEmpty()) labels.push_back(s);
    // A frame's caption stands on its top edge, from a little in from the
    // left: it ends before the frame's right edge, not across it.
    if (auto* g = qobject_cast<QGroupBox*>(w); g && !g->title().trimmed().isEmpty()) {
      const int caption_end = kFrameCaptionLeft + g->fontMetrics().horizontalAdvance(QString(g->title()).remove('&'));
      if (caption_end > g->width() - 2)
        bad.push_back(who + ": its caption \"" + g->title().toStdString() + "\" runs past the frame's right edge (" +
                      std::to_string(caption_end) + " of " + std::to_string(g->width()) + ")");
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w);
        b && (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) && !b->text().trimmed().isEmpty())
      switches.push_back(s);
    if (auto* b = qobject_cast<QPushButton*>(w); b && !b->text().trimmed().isEmpty()) buttons.push_back(s);
    if (auto* o = qobject_cast<QRadioButton*>(w); o && o->isChecked() && !o->isEnabled()) chosen_disabled.push_back(s);
    // A line is drawn from end to end: one of no length is a stray dot.
    if (auto* line = dynamic_cast<LineControl*>(c); line && line->X1 == line->X2 && line->Y1 == line->Y2)
      bad.push_back(who + ": a line of no length, drawn as a dot");
    // A framed picture box that shows nothing: an empty square.
    if (auto* p = dynamic_cast<PictureBox*>(c);
        p && p->Align == 0 && p->BorderStyle != 0 && !p->Picture && !p->AutoRedraw && !HoldsShown(w))
      bad.push_back(who + ": an empty framed box, with neither picture nor controls");
    if (dynamic_cast<Shape*>(c)) shapes.push_back(s);
    if (auto* l = qobject_cast<QLabel*>(w); l && dynamic_cast<Label*>(c) && !l->text().trimmed().isEmpty())
      captions.push_back(s);
    if (auto* o = qobject_cast<QRadioButton*>(w); o && o->isEnabled()) enabled_options.insert(w->parentWidget());
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) fields.push_back(s);
    by_parent[w->parentWidget()].push_back(s);
  }

  // A caption drawn on a shape lies whole on the topmost shape beneath it:
  // its text neither crosses that shape's edge nor runs past it.
  for (const Shown& l : captions) {
    auto* label = static_cast<QLabel*>(l.widget);
    const QRect text = TextRect(*label);
    const Shown* top = nullptr;
    int top_index = -1;
    for (const Shown& s : shapes) {
      if (s.widget->parentWidget() != label->parentWidget() || !s.global.intersects(text)) continue;
      const int index = static_cast<int>(label->parentWidget()->children().indexOf(s.widget));
      if (index > top_index) top = &s, top_index = index;
    }
    if (top && !top->global.adjusted(-1, -1, 1, 1).contains(text))
      bad.push_back(form_name + "." + l.name + ": its text " + Str(text) + " runs past the shape " + top->name + " " +
                    Str(top->global) + " it is drawn on");
  }

  // A choice a person cannot make stays unchosen while the group offers
  // others: OK would do what the window does not show.
  for (const Shown& o : chosen_disabled)
    if (enabled_options.count(o.widget->parentWidget()) &&
        std::none_of(rules.chosen_disabled.begin(), rules.chosen_disabled.end(), [&](const ChosenOnPurpose& p) {
          return NameMatches(p.form, form_name) && NameMatches(p.control, o.name);
        }))
      bad.push_back(form_name + "." + o.name + ": chosen though disabled, beside options that can be chosen");

  // An MDI frame's client area is a sibling of its controls: a control that
  // lies over it hides the bottom or the side of its child windows.
  if (auto* area = client->findChild<QMdiArea*>(QString::fromStdString(prefix + "mdi"), Qt::FindDirectChildrenOnly);
      area && area->isVisible())
    by_parent[client].push_back(Shown{area, "the MDI area", QRect(area->mapToGlobal(QPoint()), area->size())});

  // A control that lies whole on a tab strip's page (below its row of
  // tabs) is shown by the strip's tabs: it lies there by design. One that
  // reaches into the row of tabs or past the page covers a part of it.
  auto on_page = [](QWidget* strip, QWidget* other) {
    auto* tabs = strip->findChild<QTabBar*>("tabs", Qt::FindDirectChildrenOnly);
    if (!tabs || qobject_cast<QTabBar*>(strip)) return false;
    const QRect page = strip->geometry().adjusted(0, tabs->geometry().bottom(), 0, 0).adjusted(-1, -1, 1, 1);
    return page.contains(other->geometry());
  };
  // Siblings that overlap.
  for (auto& [parent, shown] : by_parent)
    for (std::size_t i = 0; i < shown.size(); ++i)
      for (std::size_t j = i + 1; j < shown.size(); ++j) {
        const QRect both = shown[i].widget->geometry().intersected(shown[j].widget->geometry());
        // Edges that meet within a pixel do not cover anything.
        if (both.width() <= 1 || both.height() <= 1 || Stacked(rules, form_name, shown[i].name, shown[j].name)) continue;
        if (on_page(shown[i].widget, shown[j].widget) || on_page(shown[j].widget, shown[i].widget)) continue;
        bad.push_back(form_name + "." + shown[i].name + ": overlaps " + shown[j].name + " " + Str(both));
      }

  // A label beside each text field: on its row to its left (or just right),
  // or just above it; or a captioned frame around it; or the check box or
  // option button that switches it on, to its left on its row.
  auto on_its_left = [](const QRect& a, const QRect& b) {
    return a.top() < b.bottom() && b.top() < a.bottom() && a.right() <= b.left() + 2 && b.left() - a.right() <= 160;
  };
  std::vector<bool> labelled_fields;
  std::vector<bool> column_heads;  // labelled by a label over them
  for (const Shown& f : fields) {
    bool headed = false;
    bool labelled = std::any_of(switches.begin(), switches.end(), [&](const Shown& b) { return on_its_left(b.global, f.global); });
    // A field that only shows a value is named by the captioned button on
    // its left that changes it.
    if (!f.widget->isEnabled() || (qobject_cast<QLineEdit*>(f.widget) && qobject_cast<QLineEdit*>(f.widget)->isReadOnly()))
      labelled = labelled || std::any_of(buttons.begin(), buttons.end(),
                                         [&](const Shown& b) { return on_its_left(b.global, f.global); });
    for (const Shown& l : labels) {
      if (auto* g = qobject_cast<QGroupBox*>(l.widget)) {
        if (g->isAncestorOf(f.widget)) labelled = true;
        continue;
      }
      const QRect& a = l.global;
      const QRect& b = f.global;
      const bool same_row = a.top() < b.bottom() && b.top() < a.bottom();
      const bool left = on_its_left(a, b);
      const bool right = same_row && a.left() >= b.right() - 2 && a.left() - b.right() <= 24;
      const bool above = a.bottom() <= b.top() + 2 && b.top() - a.bottom() <= 24 && a.left() < b.right() &&
                         b.left() < a.right();
      if (left || right || above) labelled = true;
      headed = headed || above;
    }
    labelled_fields.push_back(labelled);
    column_heads.push_back(headed);
  }
  // The lines of one text, fields of one width one just under the other,
  // share the label of the first; so do the rows of a column of fields,
  // each less than its own height under the one before, below the label
  // over the column's first.
  for (bool more = true; more;) {
    more = false;
    for (std::size_t i = 0; i < fields.size(); ++i)
      for (std::size_t j = 0; j < fields.size() && !labelled_fields[i]; ++j) {
        const QRect& a = fields[j].global;
        const QRect& b = fields[i].global;
        if (!labelled_fields[j] || a.left() != b.left() || a.width() != b.width() || a.bottom() >= b.top()) continue;
        const int gap = b.top() - a.bottom();
        if (gap <= 4) {
          labelled_fields[i] = more = true;
        } else if (column_heads[j] && gap < a.height()) {
          labelled_fields[i] = column_heads[i] = more = true;
        }
      }
  }
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (!labelled_fields[i]) bad.push_back(form_name + "." + fields[i].name + ": a text field with no label beside it");

  // A label that names something ("Name:") has it beside it: a control
  // other than another such label, on its row to its right or just below.
  auto names_something = [](const Shown& s) {
    auto* l = qobject_cast<QLabel*>(s.widget);
    return l && l->text().trimmed().endsWith(':');
  };
  for (const Shown& l : labels) {
    if (!names_something(l)) continue;
    bool named = false;
    for (const auto& [parent, shown] : by_parent)
      for (const Shown& o : shown) {
        if (o.widget == l.widget || names_something(o)) continue;
        const QRect& a = l.global;
        const QRect& b = o.global;
        const bool below = a.bottom() <= b.top() + 2 && b.top() - a.bottom() <= 24 && a.left() < b.right() &&
                           b.left() < a.right();
        if (on_its_left(a, b) || below) named = true;
      }
    if (!named) bad.push_back(form_name + "." + l.name + ": a label with nothing beside it that it names");
  }

  if (!rules.screenshot_dir.empty() && !SaveWindowPicture(window, rules.screenshot_dir, rules.screenshot_prefix + form_name))
    bad.push_back(form_name + ": cannot write its picture to " + rules.screenshot_dir.string());
  return bad;
}

QRect KnownFrame(const QWidget* window) {
  const QWidget* top = window->window();
  const QRect inner = top->geometry(), frame = top->frameGeometry();
  return frame.contains(inner) ? frame : inner;
}

std::vector<QWidget*> OpenWindows() {
  std::vector<QWidget*> windows;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible() || !qobject_cast<QMainWindow*>(top)) continue;
    windows.push_back(top);
    for (auto* sub : top->findChildren<QMdiSubWindow*>())
      if (sub->isVisible()) windows.push_back(sub);
  }
  std::stable_sort(windows.begin(), windows.end(),
                   [](QWidget* a, QWidget* b) { return a->objectName() < b->objectName(); });
  return windows;
}

int FirstDrawnColumn(QWidget* widget, const QRect& area, int span) {
  const QImage shown = widget->grab().toImage();
  for (int x = std::max(area.left(), 0); x < std::min(area.left() + span, shown.width()); ++x)
    for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), shown.height() - 1); ++y)
      if (shown.pixelColor(x, y).lightness() < 200) return x - area.left();
  return -1;
}

std::vector<std::string> CheckOpenWindows(const LayoutRules& rules) {
  std::vector<std::string> bad;
  for (QWidget* w : OpenWindows())
    for (std::string& v : CheckLayout(w, rules)) bad.push_back(std::move(v));
  return bad;
}

}  // namespace platform::forms::qt
