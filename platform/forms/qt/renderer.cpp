#include "platform/forms/qt/renderer.h"

#include <functional>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QDropEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPainterPath>
#include <qdrawutil.h>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QBoxLayout>
#include <QScrollBar>
#include <QStyle>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QFrame>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/text.h"
#include "platform/forms/qt/own_bars.h"
#include "platform/forms/qt/pictures.h"
#include "platform/forms/qt/x_client.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/internal.h"
#include "platform/forms/menu.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/tree.h"

namespace platform::forms::qt {

void EnsureApplication(bool offscreen) {
  if (QApplication::instance()) return;
  if (offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "pravik";
  static char* argv[] = {name, nullptr};
  // Kept to the end of the process: Qt's own teardown at exit is not safe.
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

std::string DisplayUnreachable() {
  const std::string platform = qEnvironmentVariable("QT_QPA_PLATFORM").toStdString();
  // Only X is checked: another platform (offscreen, wayland, ...) is Qt's to
  // report.
  if (!platform.empty() && platform.rfind("xcb", 0) != 0) return "";
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return "DISPLAY is not set";
  XClient x(display);
  return x.loaded() && !x.connected() ? "its X server does not answer" : "";
}

std::string ShownCaption(const std::string& caption) {
  std::string out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += caption[i];
  }
  return out;
}

int Px(Twips t) { return static_cast<int>(std::lround(t / 15.0)); }

QRect PxRect(Twips left, Twips top, Twips width, Twips height) {
  return QRect(QPoint(Px(left), Px(top)), QSize(Px(left + width) - Px(left), Px(top + height) - Px(top)));
}

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The look of a child window's title bar: with no icon of its own it shows
// none (the toolkit's style would draw its own logo there).
class ChildTitleStyle : public QProxyStyle {
 public:
  QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
    if (which != SP_TitleBarMenuButton) return QProxyStyle::standardIcon(which, option, widget);
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return QIcon(blank);
  }
};

// One for all child windows, for as long as the program runs (a window's
// style is not its own).
QStyle* ChildTitleLook() {
  static QStyle* const look = new ChildTitleStyle;
  return look;
}

int ShiftBits(Qt::KeyboardModifiers m) {
  int s = 0;
  if (m & Qt::ShiftModifier) s |= vbShiftMask;
  if (m & Qt::ControlModifier) s |= vbCtrlMask;
  if (m & Qt::AltModifier) s |= vbAltMask;
  return s;
}

// The model's TopRow of the tree: the row of its nodes shown at the top of
// the Qt tree, as it is scrolled.
void KeepTopRow(TreeView& tree, QTreeWidget* t) {
  int row = 0;
  if (QTreeWidgetItem* top = t->itemAt(QPoint(1, 1))) {
    const QString key = top->data(0, Qt::UserRole).toString();
    const std::vector<Node*> shown = tree.VisibleNodes();
    for (std::size_t i = 0; i < shown.size(); ++i)
      if (Q(shown[i]->Key()) == key) row = static_cast<int>(i);
  }
  tree.TopRow = row;
}

int Button(Qt::MouseButton b) {
  if (b == Qt::RightButton) return vbRightButton;
  if (b == Qt::MiddleButton) return vbMiddleButton;
  return vbLeftButton;
}

// A Qt key press as the run time's key code, shift bits and character;
// false for keys it does not know (a lone Shift, say).
bool KeyOf(const QKeyEvent& e, int& code, int& shift, int& ascii) {
  shift = ShiftBits(e.modifiers());
  ascii = 0;
  const int k = e.key();
  struct Named {
    int qt, code, ascii;
  };
  static const Named named[] = {
      {Qt::Key_Tab, vbKeyTab, 0},         {Qt::Key_Backtab, vbKeyTab, 0},     {Qt::Key_Return, vbKeyReturn, 13},
      {Qt::Key_Enter, vbKeyReturn, 13},   {Qt::Key_Escape, vbKeyEscape, 27},  {Qt::Key_Backspace, vbKeyBack, 8},
      {Qt::Key_Left, vbKeyLeft, 0},       {Qt::Key_Right, vbKeyRight, 0},     {Qt::Key_Up, vbKeyUp, 0},
      {Qt::Key_Down, vbKeyDown, 0},       {Qt::Key_Home, vbKeyHome, 0},       {Qt::Key_End, vbKeyEnd, 0},
      {Qt::Key_PageUp, vbKeyPageUp, 0},   {Qt::Key_PageDown, vbKeyPageDown, 0}, {Qt::Key_Insert, vbKeyInsert, 0},
      {Qt::Key_Delete, vbKeyDelete, 0},   {Qt::Key_Menu, vbKeyApps, 0},
  };
  for (const auto& n : named)
    if (n.qt == k) {
      code = n.code;
      ascii = n.ascii;
      if (k == Qt::Key_Backtab) shift |= vbShiftMask;
      return true;
    }
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) {
    code = vbKeyF1 + (k - Qt::Key_F1);
    return true;
  }
  // A key's code is the key's own whatever Shift does to its character:
  // the X server names a digit key with Shift by what it types (Ctrl+Shift+6
  // comes as "^"). Its key codes tell the digit row (10 for 1 to 19 for 0).
  if ((shift & (vbCtrlMask | vbAltMask)) && (shift & vbShiftMask) && QGuiApplication::platformName() == "xcb" &&
      e.nativeScanCode() >= 10 && e.nativeScanCode() <= 19) {
    code = e.nativeScanCode() == 19 ? '0' : static_cast<int>('1' + (e.nativeScanCode() - 10));
    return true;
  }
  if ((shift & (vbCtrlMask | vbAltMask)) && ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9))) {
    code = k;
    if ((shift & vbCtrlMask) && !(shift & vbAltMask) && k >= Qt::Key_A) ascii = k - 64;
    return true;
  }
  const QString text = e.text();
  if (text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() < 127) {
    internal::KeyOfChar(static_cast<char>(text[0].unicode()), code, shift, ascii);
    return true;
  }
  return false;
}

bool Shown(const Form* f) { return f && f->Loaded() && f->Visible(); }

// A key press that types characters beyond ASCII (with no Ctrl or Alt).
bool TypedText(const QKeyEvent& e) {
  if (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  const QString text = e.text();
  if (text.isEmpty()) return false;
  for (QChar ch : text)
    if (!ch.isPrint() && !ch.isSurrogate()) return false;
  return true;
}

bool SystemColor(Color c) { return (c & 0x80000000u) != 0; }
QColor ToQColor(Color c) { return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255); }

// The colour runs of a rich-text box, drawn over its text in the box's own
// colour: when the text was set anew or the runs changed. The runs count
// bytes of the model's text, line ends "\r\n" included; the widget holds
// the text without "\r", counted in UTF-16 units.
void ApplyColours(QPlainTextEdit* e, const TextBox& box, bool fresh) {
  QByteArray key;
  for (const TextBox::ColourRun& r : box.Colours)
    key += QByteArray::number(static_cast<qulonglong>(r.start)) + ' ' +
           QByteArray::number(static_cast<qulonglong>(r.length)) + ' ' + QByteArray::number(r.color) + ';';
  const QByteArray before = e->property("pravik_colours").toByteArray();
  if (key.isEmpty() && before.isEmpty()) return;  // a box never coloured
  if (!fresh && before == key) return;
  e->setProperty("pravik_colours", key);
  const std::string& model = box.Text();
  auto position = [&model](std::size_t bytes) {
    std::string prefix = model.substr(0, std::min(bytes, model.size()));
    prefix.erase(std::remove(prefix.begin(), prefix.end(), '\r'), prefix.end());
    return static_cast<int>(QString::fromUtf8(prefix.data(), static_cast<qsizetype>(prefix.size())).size());
  };
  QTextCursor c(e->document());
  c.select(QTextCursor::Document);
  QTextCharFormat plain;
  plain.setForeground(e->palette().text());
  c.setCharFormat(plain);
  for (const TextBox::ColourRun& r : box.Colours) {
    const int from = position(r.start), to = position(r.start + r.length);
    if (to <= from) continue;
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setForeground(ToQColor(r.color));
    c.setCharFormat(f);
  }
}
// A colour as drawn: a system colour is the palette's colour of its role.
QColor Drawn(Color c) {
  if (!SystemColor(c)) return ToQColor(c);
  const QPalette p = QApplication::palette();
  switch (c & 0xff) {
    case 0x05: return p.color(QPalette::Base);        // window background
    case 0x08: return p.color(QPalette::Text);        // window text
    case 0x0D: return p.color(QPalette::Highlight);   // highlight
    case 0x0E: return p.color(QPalette::HighlightedText);
    case 0x12: return p.color(QPalette::ButtonText);  // button text
    case 0x10: return p.color(QPalette::Dark);        // button shadow
    case 0x14: return p.color(QPalette::Light);       // button highlight
    case 0x11: return p.color(QPalette::PlaceholderText);  // grey text
    default: return p.color(QPalette::Button);        // button face and the rest
  }
}

// A control that the form never placed nor sized (a window whose layout is
// still to come): the renderer lines such controls up itself.
// A line is placed by its ends.
bool Unplaced(const Control& c) {
  if (auto* line = dynamic_cast<const LineControl*>(&c))
    return line->X1 == 0 && line->Y1 == 0 && line->X2 == 0 && line->Y2 == 0;
  return c.Left == 0 && c.Top == 0 && c.Width <= 0 && c.Height <= 0;
}

// The kinds that hold other controls.
bool IsContainer(const Control& c) {
  return dynamic_cast<const Frame*>(&c) || dynamic_cast<const Panel3D*>(&c) || dynamic_cast<const PictureBox*>(&c) ||
         dynamic_cast<const TabDialog*>(&c) || dynamic_cast<const TabStrip*>(&c);
}

// A shape as its properties draw it: its kind (rectangle, square, oval,
// circle, rounded rectangle, rounded square), its back colour where it is
// not a system colour, its fill in its colour and style (solid, transparent,
// lines, crosses), its border in its colour and width.
class ShapeWidget : public QWidget {
 public:
  using QWidget::QWidget;
  struct Look {
    int kind = 0, fill_style = 1, border_width = 1;
    Color fill = vbBlack, border = vbBlack, back = vbButtonFace;
    bool operator==(const Look&) const = default;
  };
  void SetLook(const Look& look) {
    if (look == look_) return;
    look_ = look;
    update();
  }
  const Look& look() const { return look_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal pen = std::max(1, look_.border_width);
    QRectF r = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    if (look_.kind == 1 || look_.kind == 3 || look_.kind == 5) {
      const qreal side = std::min(r.width(), r.height());
      r = QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    }
    QPainterPath path;
    if (look_.kind == 2 || look_.kind == 3) path.addEllipse(r);
    else if (look_.kind == 4 || look_.kind == 5) path.addRoundedRect(r, r.width() / 10, r.height() / 10);
    else path.addRect(r);
    if (!SystemColor(look_.back)) p.fillPath(path, ToQColor(look_.back));
    static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,        Qt::HorPattern,     Qt::VerPattern,
                                            Qt::BDiagPattern,  Qt::FDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    const Qt::BrushStyle style = look_.fill_style >= 0 && look_.fill_style < 8 ? styles[look_.fill_style] : Qt::NoBrush;
    if (style != Qt::NoBrush) p.fillPath(path, QBrush(Drawn(look_.fill), style));
    p.setPen(QPen(Drawn(look_.border), pen));
    p.drawPath(path);
  }

 private:
  Look look_;
};

// A line from one point to another of its box, in its colour and width.
// A frame as the run time draws it: its edge runs through the middle of its
// caption, so that the controls placed just below its top (a frame in a
// frame) lie inside it, not over its caption's line.
class FrameWidget : public QGroupBox {
 public:
  // The pointer over it is reported with no button held too.
  explicit FrameWidget(QWidget* parent) : QGroupBox(parent) {
    setProperty(kFrameEdgeTop, EdgeTop());
    setMouseTracking(true);
  }
  // Where its top edge runs.
  int EdgeTop() const { return fontMetrics().height() / 2; }

 protected:
  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::FontChange) setProperty(kFrameEdgeTop, EdgeTop());
    QGroupBox::changeEvent(e);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // An etched edge drawn here, not the style's group box: a style puts
    // its edge a caption's height lower and more, down into the first row
    // of controls that the design places below the caption.
    qDrawShadeRect(&p, rect().adjusted(0, EdgeTop(), 0, 0), palette(), true, 1, 0);
    if (title().isEmpty()) return;
    const QRect text(kFrameCaptionLeft - 2, 0, fontMetrics().horizontalAdvance(QString(title()).remove('&')) + 4,
                     fontMetrics().height());
    p.fillRect(text, palette().brush(backgroundRole()));
    style()->drawItemText(&p, text, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), title(),
                          QPalette::WindowText);
  }
};

// A label that shows its access key underlined, as buttons do: its text is
// the caption without the marks, and it draws the caption with them. The
// key itself is the run time's (the focus goes to the next tab stop).
class LabelWidget : public QLabel {
 public:
  using QLabel::QLabel;
  // The caption with its marks ("&Node:"), or empty for none to draw.
  void SetMarked(const QString& marked) {
    if (marked == marked_) return;
    marked_ = marked;
    update();
  }
  const QString& marked() const { return marked_; }

 protected:
  void paintEvent(QPaintEvent* e) override {
    const bool rich = textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text()));
    if (marked_.isEmpty() || rich || !pixmap().isNull() || (textInteractionFlags() & Qt::TextSelectableByMouse)) {
      QLabel::paintEvent(e);
      return;
    }
    // The text where, and as, the label itself draws it.
    QPainter p(this);
    drawFrame(&p);
    QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    int inset = indent();
    if (inset < 0 && frameWidth()) inset = fontMetrics().horizontalAdvance(QChar('x')) / 2 - margin();
    if (inset > 0) {
      if (align & Qt::AlignLeft) r.setLeft(r.left() + inset);
      if (align & Qt::AlignRight) r.setRight(r.right() - inset);
      if (align & Qt::AlignTop) r.setTop(r.top() + inset);
      if (align & Qt::AlignBottom) r.setBottom(r.bottom() - inset);
    }
    int flags = static_cast<int>(align) | Qt::TextShowMnemonic;
    if (wordWrap()) flags |= Qt::TextWordWrap;
    QStyleOption o;
    o.initFrom(this);
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &o, this)) flags |= Qt::TextHideMnemonic;
    style()->drawItemText(&p, r, flags, o.palette, isEnabled(), marked_, foregroundRole());
  }

 private:
  QString marked_;
};

// A combo box that tells its control before its list drops down, so that
// the list it shows is the one the DropDown event has just filled.
class ComboWidget : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void()> on_drop_down;
  void showPopup() override {
    if (on_drop_down) on_drop_down();
    QComboBox::showPopup();
  }
  // An entry is chosen in the list only (its drop-down, or the keys that
  // move in it): the edit field's end of editing, as when another window
  // takes the focus from it, chooses no entry that matches the text typed,
  // and the text stays as typed.
  void ChooseInTheListOnly() {
    if (QLineEdit* edit = lineEdit()) {
      QObject::disconnect(edit, &QLineEdit::editingFinished, this, nullptr);
      QObject::disconnect(edit, &QLineEdit::returnPressed, this, nullptr);
    }
  }
};

class LineWidget : public QWidget {
 public:
  using QWidget::QWidget;
  void SetLine(QLine line, QColor color, int width) {
    if (line == line_ && color == color_ && width == width_) return;
    line_ = line, color_ = color, width_ = width;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QPen(color_, std::max(1, width_)));
    p.drawLine(line_);
  }

 private:
  QLine line_;
  QColor color_;
  int width_ = 1;
};

// Whether a form's title bar has a minimise button.
bool OffersMinimise(const Form& f) { return f.ControlBox && f.MinButton && (f.BorderStyle == 1 || f.BorderStyle == 2); }

// The buttons of a window's title bar are its form's: none without a control
// box, minimise and maximise only where the form has them (and never on a
// fixed dialog or a tool window). A sizable form with all of them and no help
// button has what Qt gives a window of its own: no hints. Any other form
// states its buttons, a fixed single one with all of them too (Qt's flags
// for a dialog, or for a window with a help button, have no minimise or
// maximise button).
Qt::WindowFlags TitleBarHints(const Form& f) {
  if (f.BorderStyle == 2 && f.ControlBox && f.MinButton && f.MaxButton && !f.ContextHelpButton) return {};
  const bool sized = f.BorderStyle == 1 || f.BorderStyle == 2;
  Qt::WindowFlags hints = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (f.ControlBox) hints |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (OffersMinimise(f)) hints |= Qt::WindowMinimizeButtonHint;
  if (f.ControlBox && f.MaxButton && sized) hints |= Qt::WindowMaximizeButtonHint;
  return hints;
}

// The state a window is shown in, as a form's WindowState.
int StateShown(const QWidget& w) { return w.isMinimized() ? vbMinimized : w.isMaximized() ? vbMaximized : vbNormal; }

// Where a list's item stands in from the left edge, picture and text alike
// (pixels); an item at the edge is drawn as any list's.
constexpr int kItemIndentRole = Qt::UserRole + 2;
int IndentOf(const QModelIndex& index) { return std::max(index.data(kItemIndentRole).toInt(), 0); }

// Where a list's items place their pictures and texts, from their indents
// (the list's PictureLeft and TextLeft; a TextLeft of 0: the style's own).
int PictureLeftOf(const QWidget* list) { return list ? list->property("picture_left").toInt() : 0; }
int TextLeftOf(const QWidget* list) { return list ? list->property("text_left").toInt() : 0; }

class IndentingDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem moved = option;
    moved.rect.setLeft(option.rect.left() + IndentOf(index));
    const int text_left = TextLeftOf(option.widget);
    if (text_left <= 0) {
      QStyledItemDelegate::paint(painter, moved, index);
      return;
    }
    // The picture as it is, in its square; the text, and the highlight of
    // the selected item, from the text's place to the row's end.
    const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    const QSize side = option.decorationSize;
    if (!icon.isNull())
      icon.paint(painter, QRect(QPoint(moved.rect.left() + PictureLeftOf(option.widget),
                                       moved.rect.top() + (moved.rect.height() - side.height()) / 2),
                                side));
    moved.rect.setLeft(moved.rect.left() + text_left);
    text_only_ = true;
    QStyledItemDelegate::paint(painter, moved, index);
    text_only_ = false;
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int text_left = TextLeftOf(option.widget);
    if (text_left <= 0) return QStyledItemDelegate::sizeHint(option, index) + QSize(IndentOf(index), 0);
    text_only_ = true;
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    text_only_ = false;
    hint.rwidth() += IndentOf(index) + text_left;
    hint.setHeight(std::max(hint.height(), option.decorationSize.height()));
    return hint;
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!text_only_) return;
    option->features &= ~QStyleOptionViewItem::HasDecoration;
    option->icon = QIcon();
  }

 private:
  mutable bool text_only_ = false;
};

// A list box's widget. With the program running the list's scroll bars
// (OwnBars) it shows two bars of its own along the right and the bottom of
// its items, in place of the view's, placed as the view's would be; the
// view's stay off.
class BarList : public QListWidget {
 public:
  explicit BarList(QWidget* parent) : QListWidget(parent), bars(this) {}
  OwnBars bars;
  // The bars as the program gives them: range, thumb, shown or not.
  void ShowBars(const ListBox::Bar& vertical, const ListBox::Bar& horizontal) {
    owned_ = true;
    if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A line wider than the items' area runs on past its right edge, as the
    // program scrolls it, rather than ending in an ellipsis.
    if (textElideMode() != Qt::ElideNone) setTextElideMode(Qt::ElideNone);
    bars.Show(vertical, horizontal);
    PlaceBars();
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QListWidget::resizeEvent(e);
    PlaceBars();
  }
  // The program's bars scroll the list: the wheel does not.
  void wheelEvent(QWheelEvent* e) override {
    if (owned_) e->accept();
    else QListWidget::wheelEvent(e);
  }

 private:
  bool owned_ = false;
  void PlaceBars() {
    const QMargins margins = bars.Taken();
    if (margins.isNull() && viewportMargins().isNull()) return;
    if (viewportMargins() != margins) setViewportMargins(margins);
    bars.Place(contentsRect());
  }
};

// The left edge of a list item's picture (its row's, less its indent).
int ItemLeft(QListWidget* l, QListWidgetItem* item) {
  return l->visualItemRect(item).left() + std::max(item->data(kItemIndentRole).toInt(), 0);
}

// Tells when the pointer moves onto a separator of a menu (a menu raises no
// hover for separators), once each time it comes onto one.
class SeparatorWatch : public QObject {
 public:
  SeparatorWatch(QMenu* menu, std::function<void(QAction*)> told) : QObject(menu), told_(std::move(told)) {
    menu->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseMove) {
      auto* menu = static_cast<QMenu*>(watched);
      QAction* a = menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
      QAction* separator = a != nullptr && a->isSeparator() ? a : nullptr;
      if (separator != nullptr && separator != last_) told_(separator);
      last_ = separator;
    } else if (event->type() == QEvent::Hide) {
      last_ = nullptr;
    }
    return false;
  }

 private:
  std::function<void(QAction*)> told_;
  QAction* last_ = nullptr;
};

// Passes F1 pressed in an open menu on (the menu keeps the keyboard while it
// is open, so the window under it would never see the key); its other keys
// stay the menu's.
class MenuHelpKeyWatch : public QObject {
 public:
  MenuHelpKeyWatch(QMenu* menu, std::function<void()> told) : QObject(menu), told_(std::move(told)) {
    menu->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() != Qt::Key_F1 || (k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
      return false;
    told_();
    return true;
  }

 private:
  std::function<void()> told_;
};

// Tells, once the menu bar has handled each event, which of its entries it
// highlights now (nullptr for none). A greyed menu of the bar opens no popup
// and so raises nothing of its own as the pointer comes onto it while the
// menus are open. While one is held highlighted, Esc or a press elsewhere
// closes the menus, and the left and right arrow keys go on along the bar,
// as they do from an open menu (the bar itself has not the keyboard then);
// no other key, nor the press that closes the menus, reaches the window
// under the menus meanwhile: a letter opens the menu of the bar it
// underlines, as in the bar of an open menu.
class MenuBarWatch : public QObject {
 public:
  // `owner` is who is told: nothing is told once it is gone.
  MenuBarWatch(QMenuBar* bar, QObject* owner) : QObject(bar), bar_(bar), owner_(owner) {
    bar->installEventFilter(this);
  }
  ~MenuBarWatch() override { Hold(false); }
  void SetTold(std::function<void(QAction*)> told) { told_ = std::move(told); }
  // Tells now which entry the bar highlights.
  void Look() {
    if (owner_ && told_) told_(bar_->activeAction());
  }
  void Hold(bool on) {
    if (on == held_) return;
    held_ = on;
    if (on) qApp->installEventFilter(this);
    else qApp->removeEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != bar_) {
      if (!held_) return false;
      const QEvent::Type type = event->type();
      if (type == QEvent::WindowActivate || type == QEvent::WindowDeactivate ||
          type == QEvent::ApplicationStateChange) {
        // Another window made the active one, of this program or another,
        // ends the menus. (A menu of the bar that closed may be left the
        // active window: that is none.)
        QTimer::singleShot(0, this, [this] {
          QWidget* active = QApplication::activeWindow();
          if (held_ && active != bar_->window() && qobject_cast<QMenu*>(active) == nullptr &&
              QApplication::activePopupWidget() == nullptr)
            Close();
        });
        return false;
      }
      if (!watched->isWidgetType()) return false;
      auto* w = static_cast<QWidget*>(watched);
      if (w->window() != bar_->window()) return false;
      const int key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event)->key() : 0;
      if (key == Qt::Key_Left || key == Qt::Key_Right) {
        QKeyEvent along(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(bar_, &along);
        return true;
      }
      // Esc ends the menus, and so do Alt and F10, which enter and leave
      // the menu bar.
      const bool escape = key == Qt::Key_Escape || key == Qt::Key_Alt || key == Qt::Key_F10;
      if (event->type() == QEvent::KeyPress && !escape) {
        // A letter is the bar's: the menu it underlines opens with its first
        // item highlighted, as the keyboard opens a menu.
        if (QAction* a = MnemonicOf(key); a != nullptr && a->isEnabled() && a->menu() != nullptr) {
          bar_->setActiveAction(a);
          for (QAction* first : a->menu()->actions())
            if (first->isVisible() && !first->isSeparator()) {
              a->menu()->setActiveAction(first);
              break;
            }
        }
        return true;
      }
      if (!escape && event->type() != QEvent::MouseButtonPress) return false;
      // The press that closes the menus goes no further, as with a menu open.
      Close();
      return true;
    }
    switch (event->type()) {
      case QEvent::MouseMove: case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease:
      case QEvent::KeyPress: case QEvent::FocusOut: case QEvent::Leave: case QEvent::Hide: {
        QPointer<QMenuBar> bar = bar_;
        QTimer::singleShot(0, this, [this, bar] {
          if (bar && owner_ && told_) told_(bar->activeAction());
        });
        break;
      }
      default: break;
    }
    return false;
  }

 private:
  // Ends the menus, as Esc does on the bar.
  void Close() {
    QKeyEvent close(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(bar_, &close);
  }
  // The entry of the bar whose underlined letter is `key`, if any.
  QAction* MnemonicOf(int key) const {
    if (key < Qt::Key_0 || key > Qt::Key_Z) return nullptr;
    for (QAction* a : bar_->actions())
      if (a->isVisible() && QKeySequence::mnemonic(a->text()) == QKeySequence(Qt::ALT | key)) return a;
    return nullptr;
  }
  QMenuBar* bar_;
  QPointer<QObject> owner_;
  std::function<void(QAction*)> told_;
  bool held_ = false;
};

// An open menu highlights its greyed items too, as the pointer or the arrow
// keys come onto them (they still cannot be chosen): each raises its Select.
class MenuStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_Menu_AllowActiveAndDisabled) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

}  // namespace

// ---- the views --------------------------------------------------------------

struct ControlView {
  QPointer<QWidget> widget;
  std::string kind;
  QRect geometry;
  std::string signature;  // of list, grid or tree contents last shown
};

struct MenuView {
  QPointer<QMenu> menu;      // items with items below them
  QPointer<QAction> action;  // the entry in the menu above
};

struct WindowView {
  Form* form = nullptr;
  QPointer<QMainWindow> main;       // top-level forms
  QPointer<QMdiSubWindow> sub;      // MDI children
  QPointer<QWidget> client;         // where the controls sit
  QPointer<QMdiArea> mdi;           // MDI frames
  std::map<Control*, ControlView> controls;
  std::map<MenuItem*, MenuView> menus;
  std::size_t menu_count = 0;
  QRect geometry;
  bool maximised = false;  // shown maximised before
  int state = vbNormal;    // a child window's state as last drawn
  std::string icon;        // the name of the form's icon as last drawn
  std::vector<QWidget*> z;
  QWidget* top() const { return main ? static_cast<QWidget*>(main.data()) : static_cast<QWidget*>(sub.data()); }
};

struct Renderer::Impl : QObject {
  Renderer* self = nullptr;
  // What the window manager puts around a window, as last seen (none
  // without one).
  QMargins frame_margins;
  std::map<const Form*, std::unique_ptr<WindowView>> windows;
  std::map<QObject*, Control*> control_of;
  std::map<QObject*, Form*> form_of;
  // The workspace of each frame of child windows (the pointer over it is
  // the frame's MouseMove).
  std::map<QObject*, Form*> workspace_of;
  QTimer wake;
  bool syncing = false;
  // The help window shown last, and the program's active window it was
  // shown over: while that stays the active one, the help window keeps
  // the activation it was given (the person reads it until they close it
  // or go back to a window themselves).
  QPointer<QWidget> help_window;
  const Form* help_over = nullptr;
  // The pointer shown over the program's windows in place of theirs (a
  // word: "shape N" or "picture NAME"); empty when none is.
  std::string pointer;
  // The mouse button held down since a press on a control or a form's
  // surface; what it does is decided when it moves or is released.
  struct Press {
    Control* control = nullptr;
    Form* form = nullptr;
    QPoint global;
    Qt::MouseButton button = Qt::NoButton;
    int shift = 0;
    bool moved = false;  // beyond the drag distance: a drag was tried
    const Form* owner = nullptr;  // the window pressed in
    // A picture is pressed as the button goes down (its MouseDown then, so
    // that it can show itself held); `reached`: the press reached it.
    bool down = false;
    bool reached = false;
  };
  std::optional<Press> press;
  // The button of the press that a context-help request took: its release
  // is no one's.
  Qt::MouseButton context_help_release = Qt::NoButton;
  // The window manager's caption help button (Qt's entry to its own
  // What's-This mode) starts the run time's context-help mode instead.
  std::unique_ptr<QObject> context_help_entry;
  // What the last press was on (a control, or a window's surface): Qt makes
  // a second press at the same place soon after a double click, also when
  // it lands on another control that came up there meanwhile (the next
  // page's button of a wizard), which is a press of its own.
  Control* last_press_control = nullptr;
  Form* last_press_form = nullptr;
  const Form* last_press_owner = nullptr;
  // The child window a press went to while its frame was not the active
  // window: Qt activates the child only once the frame's activation comes
  // from the window system, when the button may be up already.
  QPointer<QMdiSubWindow> pressed_sub;
  // What a drag is over: a control or a form's surface, and its window.
  Control* drag_over = nullptr;
  Form* drag_over_form = nullptr;
  const Form* drag_over_owner = nullptr;
  // A window gone: nothing held refers to it any more.
  void Forget(const Form* form) {
    if (press && press->owner == form) press.reset();
    if (last_press_owner == form) last_press_control = nullptr, last_press_form = nullptr, last_press_owner = nullptr;
    if (drag_over_owner == form) drag_over = nullptr, drag_over_form = nullptr, drag_over_owner = nullptr;
  }

  bool eventFilter(QObject* watched, QEvent* event) override;

  void Drop(WindowView& v);
  void DropControl(WindowView& v, ControlView& cv);
  void Make(WindowView& v);
  void MakeInactive(WindowView& v);
  void SyncWindow(WindowView& v);
  void PlaceInactive(WindowView& v);
  void KeepInFrontOfOwner(WindowView& v);
  // The window made active or no longer active: the focused field of each
  // form in it shows its selection, or the caret alone.
  void ShowFocusedSelection(QWidget* window);
  // The window of a modal form: modal, in front of the window that opened it.
  void MakeModal(WindowView& v);
  void SyncMenus(WindowView& v);
  QWidget* MakeControl(WindowView& v, Control& c);
  void SyncControl(WindowView& v, Control& c, ControlView& cv);
  // A floating picture box: a small tool window of its own above its form's
  // window, which never takes the keyboard and has no frame of the window
  // manager's (what it holds is its caption). True when `c` floats.
  bool PlaceFloating(WindowView& v, Control& c, QWidget* w);
  // Where it stands on the screen: at its Left and Top from the form's
  // client area as they were when last changed, so that it stays where it
  // was put when the form's window moves.
  QRect FloatingGeometry(WindowView& v, Control& c, QWidget* w);
  // Where a floating box's window stands on the screen. Its window is moved
  // through the window manager, which answers each move asked for later,
  // and Qt takes each answer as the window's place as it comes in: after a
  // quick run of moves (its left edge dragged) the answers to the earlier
  // ones are still coming in once the last is asked for. Such an answer is
  // not where the window goes, and is not taken as its place (asked again
  // from there, the window would go back and stay there); a place that the
  // window manager gave it of its own accord is.
  QPoint StandsAt(const QWidget* w) const;
  // What StandsAt goes by: `w` was asked to move to `at` on the screen;
  // the window manager answered that `w` stands at `at`.
  void AskedToStand(QWidget* w, QPoint at);
  void AnsweredStanding(QWidget* w, QPoint at);
  // The form's window has moved and its floating boxes stayed where they
  // stand: their Left and Top become their new place from its client area.
  void FollowFloating(WindowView& v);
  void FlowUnplaced(WindowView& v);
  // Takes up the frame the window manager put around `window`.
  void LearnFrame(QWidget& window);
  // The client size that holds every control shown on the form's surface.
  QSize Needed(WindowView& v) const;
  // The window was sized or moved from outside (the user, the window
  // manager, Qt's tiling): the form follows.
  void Follow(Form* form);
  void Watch(QWidget* w, Control* c);
  void ChooseMenu(MenuItem* item);
  // Alt with a menu's access key (unless a control of the window has it)
  // and F10 open the menu bar's menus of `form`'s window; false when the
  // key is not one of those.
  bool OpenMenuByKey(const QKeyEvent& k, Form* form);
  void ListWindows(QMenu& menu, MenuItem& item, Form& frame);
  // A separator of `menu` under the pointer raises its item's Select.
  void WatchSeparators(QMenu& menu);
  // F1 in the open menu: the menus close and the key goes to the window
  // they belong to (whose help then knows the item highlighted last).
  void PassHelpKeyOn(QMenu& menu);
  // A greyed menu of the bar highlighted raises its Select, and its
  // CloseUp when the menus close from there.
  void WatchMenuBar(WindowView& v);
  bool Mouse(QObject* watched, QMouseEvent* m, Control* c, Form* f);
  void Click(Control& c, const QPoint& global, Qt::MouseButton button, int shift);
  void SecondClick(Control& c, const QPoint& global);
  void DragMotion(Control& source, const QPoint& global, QObject* hint);
  void Drop(Control& source, const QPoint& global, QObject* hint);
  // The model's point (twips within the control) of a screen point.
  std::pair<Twips, Twips> ModelPoint(Control& c, const QPoint& global) const;
  // The list's TopIndex made the item the list widget shows at its top.
  void KeepTopIndex(ListBox& list, QListWidget* l) const;
  // The grid's TopRow: the row its table shows first below the fixed rows.
  static void KeepShownTopRow(Grid& grid, QTableWidget* t);
  // The control or form surface under a screen point (`hint`: the widget
  // that got the event, when it is not part of `except`).
  std::pair<Control*, Form*> Under(const QPoint& global, QObject* hint, Control* except) const;
  // Where a drag of `source` is over: what lies under the point; the modal
  // form of the source itself where that is a window the form disables, or
  // no window at all (the modal form holds the mouse while it drags).
  std::pair<Control*, Form*> DragTargetUnder(const QPoint& global, QObject* hint, Control& source) const;
};

namespace {
// Renderers alive: while there is one, the forms measure text as it is shown.
int renderers_alive = 0;
}  // namespace

namespace {
// Qt's entry to its What's-This mode (the caption's help button pressed,
// as the window manager tells it), taken for the run time's own mode.
class ContextHelpEntry : public QObject {
 public:
  explicit ContextHelpEntry(Renderer* renderer) : renderer_(renderer) { qApp->installEventFilter(this); }
  ~ContextHelpEntry() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::EnterWhatsThisMode || watched != qApp) return false;
    renderer_->Act([] {
      if (!Ended()) EnterContextHelp();
    });
    return true;
  }

 private:
  Renderer* renderer_;
};
}  // namespace

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {
  impl_->self = this;
  impl_->context_help_entry = std::make_unique<ContextHelpEntry>(this);
  if (renderers_alive++ == 0) {
    SetTextMeasure(ShownTextWidth);
    SetLineMeasure(ShownLineHeight);
  }
  impl_->wake.setSingleShot(true);
  QApplication::setQuitOnLastWindowClosed(false);
  // The model's screen is the one the windows are shown on: a window that
  // centres itself does so there.
  if (QScreen* screen = QApplication::primaryScreen()) {
    Screen().Width = screen->geometry().width() * Screen().TwipsPerPixelX;
    Screen().Height = screen->geometry().height() * Screen().TwipsPerPixelY;
  }
}

Renderer::~Renderer() {
  if (--renderers_alive == 0) {
    SetTextMeasure({});
    SetLineMeasure({});
  }
  if (!impl_->pointer.empty()) QGuiApplication::restoreOverrideCursor();
  // The forms may be gone already: no event reaches them from here on.
  impl_->control_of.clear();
  impl_->form_of.clear();
  for (auto& [f, v] : impl_->windows)
    if (QWidget* t = v->top()) delete t;
}

void Renderer::Act(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    std::cerr << "refused: " << e.what() << "\n";
    QApplication::beep();
  }
  Sync();
}

void Renderer::Impl::Watch(QWidget* w, Control* c) {
  w->installEventFilter(this);
  control_of[w] = c;
  for (QWidget* child : w->findChildren<QWidget*>()) {
    child->installEventFilter(this);
    control_of[child] = c;
  }
}

void Renderer::Impl::DropControl(WindowView& v, ControlView& cv) {
  // A control gone from its window: a press or drag over it is forgotten.
  Forget(v.form);
  if (!cv.widget) return;
  for (QWidget* child : cv.widget->findChildren<QWidget*>()) control_of.erase(child);
  control_of.erase(cv.widget.data());
  // Controls sitting in it are moved back to the surface first.
  for (auto& [other, ov] : v.controls)
    if (ov.widget && ov.widget->parentWidget() == cv.widget) ov.widget->setParent(v.client), ov.widget->hide();
  cv.widget->hide();
  cv.widget->deleteLater();
}

void Renderer::Impl::Drop(WindowView& v) {
  Forget(v.form);
  QWidget* top = v.top();
  if (!top) return;
  for (QWidget* w : top->findChildren<QWidget*>()) {
    control_of.erase(w);
    form_of.erase(w);
    workspace_of.erase(w);
  }
  control_of.erase(top);
  form_of.erase(top);
  top->hide();
  top->deleteLater();
}

void Renderer::Sync() {
  Impl& d = *impl_;
  if (d.syncing) return;
  d.syncing = true;
  std::vector<Form*> shown;
  if (!Ended())
    for (Form* f : Forms())
      if (f->Loaded() && f->Visible() && (!f->IsMdiChild() || (f->mdi_parent()->Loaded() && f->mdi_parent()->Visible())))
        shown.push_back(f);
  // Windows of forms gone or hidden: children before frames.
  for (int pass = 0; pass < 2; ++pass)
    for (auto it = d.windows.begin(); it != d.windows.end();) {
      const bool child = it->second->sub != nullptr;
      if ((pass == 0) == child && std::find(shown.begin(), shown.end(), it->first) == shown.end()) {
        d.Drop(*it->second);
        it = d.windows.erase(it);
      } else {
        ++it;
      }
    }
  // Frames first, so that their children have an MDI area to open in.
  std::stable_sort(shown.begin(), shown.end(), [](Form* a, Form* b) { return a->IsMdiFrame() > b->IsMdiFrame(); });
  std::stable_sort(shown.begin(), shown.end(), [](Form* a, Form* b) { return a->IsMdiChild() < b->IsMdiChild(); });
  for (Form* f : shown) {
    auto& v = d.windows[f];
    if (!v) {
      v = std::make_unique<WindowView>();
      v->form = f;
    }
    if (!v->top()) d.Make(*v);
    else if (v->main && f->Modal() && v->main->windowModality() != Qt::ApplicationModal) d.MakeModal(*v);
    if (v->top()) d.SyncWindow(*v);
  }
  // Once every window is made: an owner's window may be made after the
  // window it owns.
  for (Form* f : shown)
    if (auto it = d.windows.find(f); it != d.windows.end() && it->second->top()) d.KeepInFrontOfOwner(*it->second);
  d.syncing = false;
  ShowPointer();
}

namespace {
// The pointer of a MousePointer value.
Qt::CursorShape PointerShape(int pointer) {
  switch (pointer) {
    case 2: return Qt::CrossCursor;
    case 3: return Qt::IBeamCursor;
    case 5: case 15: return Qt::SizeAllCursor;
    case 6: return Qt::SizeBDiagCursor;
    case 7: return Qt::SizeVerCursor;
    case 8: return Qt::SizeFDiagCursor;
    case 9: return Qt::SizeHorCursor;
    case 10: return Qt::UpArrowCursor;
    case vbHourglass: return Qt::WaitCursor;
    case 12: return Qt::ForbiddenCursor;
    case 13: return Qt::BusyCursor;
    case 14: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;  // 1 arrow, 4 icon, 99 custom
  }
}
// A control's pointer: the same, but for the custom pointer, which the
// windows use only for the pointing hand over what can be clicked for help.
Qt::CursorShape ControlPointerShape(int pointer) {
  return pointer == 99 ? Qt::PointingHandCursor : PointerShape(pointer);
}
}  // namespace

namespace {
// The editor of an item's text in a list or a tree: over the item's text
// (`at`, in the view's viewport) while the model has it open, hidden
// otherwise. It takes no focus: the keys reach the view, whose model keeps
// the text and its selection.
void ShowLabelEditor(QWidget* viewport, std::optional<QRect> at, const std::string& text, bool selected) {
  auto* editor = viewport->findChild<QLineEdit*>("label_edit");
  if (!at) {
    if (editor && editor->isVisible()) editor->hide();
    return;
  }
  if (!editor) {
    editor = new QLineEdit(viewport);
    editor->setObjectName("label_edit");
    editor->setFocusPolicy(Qt::NoFocus);
    editor->setFrame(true);
  }
  QRect r = *at;
  r.setWidth(std::max(r.width(), 60));
  if (editor->geometry() != r) editor->setGeometry(r);
  if (editor->text() != Q(text)) editor->setText(Q(text));
  if (selected != editor->hasSelectedText()) {
    if (selected) editor->selectAll();
    else editor->deselect();
  }
  if (!editor->isVisible()) editor->show();
  editor->raise();
}
}  // namespace

namespace {
// The look of the program's style with a tree's branches drawn as dotted
// lines with plus and minus boxes.
// A grid's cells, its heading row too, keep a pixel of room either side of
// their text, as a grid's cells do: the item views' wider margin would cut a
// heading as wide as its column was given ("R..." for "Row").
class GridCellStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_FocusFrameHMargin) return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// The room above a grid's rows for its fixed (title) rows, which stay there
// as the rows scroll up and down: the table's heading, where a view of the
// same cells shows the fixed rows, drawn as the table draws its cells and
// scrolled sideways with it. The table itself hides its fixed rows.
class FixedRowsHeading : public QHeaderView {
 public:
  explicit FixedRowsHeading(QTableWidget* table) : QHeaderView(Qt::Horizontal, table), rows_(new QTableView(this)) {
    rows_->setObjectName(QStringLiteral("fixed_rows"));
    rows_->setModel(table->model());
    rows_->setFrameShape(QFrame::NoFrame);
    rows_->horizontalHeader()->hide();
    rows_->verticalHeader()->hide();
    rows_->verticalHeader()->setMinimumSectionSize(1);
    rows_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    rows_->setFocusPolicy(Qt::NoFocus);
    rows_->setSelectionMode(QAbstractItemView::NoSelection);
    rows_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rows_->setAutoScroll(false);
    // Never scrolled up or down; sideways where the table's rows are.
    QObject::connect(rows_->verticalScrollBar(), &QScrollBar::valueChanged, rows_, [this](int v) {
      if (v != 0) rows_->verticalScrollBar()->setValue(0);
    });
    QObject::connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, rows_, [this] { FollowSideways(); });
  }
  QTableView* FixedRows() const { return rows_; }
  // The fixed rows' heights and the grid's column widths, as the table has
  // them, and the table's own look.
  void Follow(QTableWidget* t, const std::vector<int>& heights) {
    if (rows_->style() != t->style()) rows_->setStyle(t->style());
    if (rows_->showGrid() != t->showGrid()) rows_->setShowGrid(t->showGrid());
    int height = 0;
    for (std::size_t r = 0; r < heights.size(); ++r) {
      if (rows_->rowHeight(static_cast<int>(r)) != heights[r]) rows_->setRowHeight(static_cast<int>(r), heights[r]);
      height += rows_->rowHeight(static_cast<int>(r));
    }
    for (int col = 0; col < t->columnCount(); ++col)
      if (rows_->columnWidth(col) != t->columnWidth(col)) rows_->setColumnWidth(col, t->columnWidth(col));
    if (height != minimumHeight() || height != maximumHeight()) setFixedHeight(height);
    if (isHidden() != heights.empty()) setVisible(!heights.empty());
    FollowSideways();
  }

 protected:
  void paintEvent(QPaintEvent*) override {}  // the fixed rows' view draws here
  void resizeEvent(QResizeEvent* e) override {
    QHeaderView::resizeEvent(e);
    rows_->setGeometry(rect());
    FollowSideways();
  }

 private:
  // The table's rows are scrolled sideways by whole columns: the fixed rows
  // by the same pixels.
  void FollowSideways() {
    const int shift = offset();
    if (rows_->horizontalScrollBar()->maximum() < shift) rows_->doItemsLayout();
    if (rows_->horizontalScrollBar()->value() != shift) rows_->horizontalScrollBar()->setValue(shift);
  }
  QTableView* rows_;
};

// The cell of a grid's table under a point of the screen, in its fixed rows
// above the table's rows or in those; -1 for a row or column on none.
std::pair<int, int> GridCellAt(QTableWidget* t, const QPoint& global) {
  if (auto* heading = dynamic_cast<FixedRowsHeading*>(t->horizontalHeader()); heading && !heading->isHidden()) {
    QTableView* rows = heading->FixedRows();
    const QPoint in = rows->viewport()->mapFromGlobal(global);
    if (rows->viewport()->rect().contains(in)) return {rows->rowAt(in.y()), rows->columnAt(in.x())};
  }
  const QPoint in = t->viewport()->mapFromGlobal(global);
  if (!t->viewport()->rect().contains(in)) return {-1, -1};
  return {t->rowAt(in.y()), t->columnAt(in.x())};
}

class BranchLinesStyle : public QProxyStyle {
 public:
  BranchLinesStyle() : lines_(QStyleFactory::create("Windows")) {}
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_IndicatorBranch && lines_) return lines_->drawPrimitive(element, option, painter, widget);
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }

 private:
  std::unique_ptr<QStyle> lines_;
};
}  // namespace

void Renderer::DrawNow(const Form& form) {
  Sync();
  if (QWidget* w = Window(form)) w->window()->repaint();
}

namespace {
// The height of a window's caption.
int CaptionHeight() { return QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight); }

// A pointer that holds the picture with its hot spot at (x, y) of it.
QCursor PictureHeldAt(const QPixmap& picture, int x, int y) {
  if (x >= 0 && y >= 0 && x < picture.width() && y < picture.height()) return QCursor(picture, x, y);
  // The pointer's own point lies outside the picture: a clear pointer
  // picture large enough for both holds the picture where it stands.
  const int left = std::max(0, -x), top = std::max(0, -y);
  QPixmap held(std::max(left + picture.width(), x + 1), std::max(top + picture.height(), y + 1));
  held.fill(Qt::transparent);
  QPainter painter(&held);
  painter.drawPixmap(left, top, picture);
  painter.end();
  return QCursor(held, left + x, top + y);
}
}  // namespace

void Renderer::ShowPointer() {
  Impl& d = *impl_;
  std::string want;
  QCursor cursor;
  // The screen's pointer goes before every other (the hourglass of a busy
  // program also during a drag).
  const Control* dragged = Ended() ? nullptr : DragSource();
  if (const int pointer = Screen().MousePointer(); pointer != vbDefault) {
    want = "shape " + std::to_string(pointer);
    cursor = QCursor(PointerShape(pointer));
  } else if (!Ended() && InContextHelp()) {
    want = "context help";
    cursor = QCursor(Qt::WhatsThisCursor);
  } else if (dragged && dragged->DragIcon && !dragged->DragIcon->name.empty()) {
    want = "picture " + dragged->DragIcon->name;
    const QPixmap picture = DrawSymbol(dragged->DragIcon->name, QSize(32, 32));
    if (const std::optional<Control::DragHotSpot>& spot = dragged->DragIconHotSpot) {
      const int x = spot->x;
      const int y = spot->y - (spot->less_caption_height ? CaptionHeight() : 0);
      want += " at " + std::to_string(x) + "," + std::to_string(y);
      cursor = PictureHeldAt(picture, x, y);
    } else {
      cursor = QCursor(picture, picture.width() / 2, picture.height() / 2);
    }
  }
  if (want == d.pointer) return;
  if (want.empty()) QGuiApplication::restoreOverrideCursor();
  else if (d.pointer.empty()) QGuiApplication::setOverrideCursor(cursor);
  else QGuiApplication::changeOverrideCursor(cursor);
  d.pointer = want;
}

void Renderer::Impl::Make(WindowView& v) {
  Form& f = *v.form;
  if (f.IsMdiChild()) {
    auto parent = windows.find(f.mdi_parent());
    if (parent == windows.end() || !parent->second->mdi) return;
    v.client = new QWidget;
    v.client->setMouseTracking(true);
    v.sub = parent->second->mdi->addSubWindow(v.client);
    if (const Qt::WindowFlags hints = TitleBarHints(f)) v.sub->setWindowFlags(Qt::SubWindow | hints);
    v.sub->setObjectName(Q(f.name()));
    v.sub->setStyle(ChildTitleLook());
    // The title bar takes its picture anew from the style now its own.
    v.sub->setWindowIcon(QIcon());
    v.sub->installEventFilter(this);
    form_of[v.sub] = &f;
    form_of[v.client] = &f;
    v.client->installEventFilter(this);
    v.sub->show();
    return;
  }
  if (f.ShowsWithoutActivation) return MakeInactive(v);
  v.main = new QMainWindow;
  v.main->setObjectName(Q(f.name()));
  Qt::WindowFlags flags = Qt::Window;
  if (f.BorderStyle == 1 || f.BorderStyle == 3) flags = Qt::Dialog;
  if (f.BorderStyle == 0) flags |= Qt::FramelessWindowHint;
  else flags |= TitleBarHints(f);
  if (f.ContextHelpButton && f.BorderStyle != 0) flags |= Qt::WindowContextHelpButtonHint;
  v.main->setWindowFlags(flags);
  // Qt asks a title bar without buttons for nothing but its moves and sizes,
  // which leaves the window manager its own choice of buttons: the window
  // states what its frame holds in full.
  if (const Qt::WindowFlags hints = TitleBarHints(f); hints && f.BorderStyle != 0 &&
                                                      QGuiApplication::platformName() == "xcb") {
    TitleBarOffer offer;
    offer.maximise = hints.testFlag(Qt::WindowMaximizeButtonHint);
    offer.minimise = hints.testFlag(Qt::WindowMinimizeButtonHint);
    offer.close = hints.testFlag(Qt::WindowCloseButtonHint);
    offer.menu = hints.testFlag(Qt::WindowSystemMenuHint);
    offer.resize = f.BorderStyle == 2 || f.BorderStyle == 5 || offer.maximise;
    OfferToWindowManager(static_cast<std::uint32_t>(v.main->winId()), offer);
  }
  if (f.Modal()) MakeModal(v);
  // The menu bar is the window's own, as the form's menus are.
  v.main->menuBar()->setNativeMenuBar(false);
  v.client = new QWidget;
  v.client->setObjectName(Q(f.name() + ".client"));
  // The pointer over the window's surface with no button held is its
  // MouseMove.
  v.client->setMouseTracking(true);
  v.main->setCentralWidget(v.client);
  if (f.IsMdiFrame()) {
    v.mdi = new QMdiArea(v.client);
    v.mdi->setObjectName(Q(f.name() + ".mdi"));
    QObject::connect(v.mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
      // Only a person's click on a child window activates it in the model.
      const bool pressed = QApplication::mouseButtons() != Qt::NoButton || (sub && sub == pressed_sub);
      if (sub && sub == pressed_sub) pressed_sub = nullptr;
      if (syncing || !sub || !pressed) return;
      auto it = form_of.find(sub);
      if (it == form_of.end()) return;
      Form* child = it->second;
      if (ActiveForm() != child) self->Act([child] { ActivateForm(*child); });
    });
  }
  if (v.mdi) {
    // The pointer over the workspace with no button held is the frame's
    // MouseMove, as over its own surface.
    v.mdi->viewport()->setMouseTracking(true);
    v.mdi->viewport()->installEventFilter(this);
    workspace_of[v.mdi->viewport()] = &f;
  }
  v.main->installEventFilter(this);
  v.client->installEventFilter(this);
  form_of[v.main] = &f;
  form_of[v.client] = &f;
  // Shown once it has its place and size (SyncWindow): the window manager
  // then puts it where the form says, not where it would put a new window.
}

// A window that shows without taking the activation (a tip): a frameless
// surface on its owner's window, over the owner's work area where the owner
// is an MDI frame, and else a tip window of its own; neither takes the focus,
// and the pointer reaches what lies beneath it.
void Renderer::Impl::MakeInactive(WindowView& v) {
  Form& f = *v.form;
  QWidget* over = nullptr;
  if (Form* owner = f.OwnerForm())
    if (auto it = windows.find(owner); it != windows.end() && !it->second->sub) over = it->second->client;
  v.main = new QMainWindow;
  // (A main window is made a window of its own: then put on the surface.)
  if (over) v.main->setParent(over, Qt::Widget);
  else v.main->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  v.main->setObjectName(Q(f.name()));
  v.main->setAttribute(Qt::WA_ShowWithoutActivating);
  v.main->setAttribute(Qt::WA_TransparentForMouseEvents);
  v.main->setFocusPolicy(Qt::NoFocus);
  v.client = new QWidget;
  v.client->setObjectName(Q(f.name() + ".client"));
  v.client->setFocusPolicy(Qt::NoFocus);
  v.main->setCentralWidget(v.client);
  form_of[v.main] = &f;
  form_of[v.client] = &f;
}

// Such a window at its form's place: on its owner's work area (the MDI
// area of a frame, else its surface), or on the screen; in front of the
// owner's bars and child windows.
void Renderer::Impl::PlaceInactive(WindowView& v) {
  Form& f = *v.form;
  QRect g(QPoint(Px(f.Left), Px(f.Top)), QSize(Px(f.ScaleWidth()), Px(f.ScaleHeight())));
  QWidget* parent = v.main->parentWidget();
  if (parent)
    if (auto it = windows.find(f.OwnerForm()); it != windows.end() && it->second->mdi)
      g.translate(it->second->mdi->pos());
  if (v.main->geometry() != g) v.main->setGeometry(g);
  if (v.main->isHidden()) v.main->show();
  if (parent && parent->children().last() != v.main.data()) v.main->raise();
  if (!parent) v.main->raise();
}

void Renderer::Impl::MakeModal(WindowView& v) {
  Form& f = *v.form;
  // Qt takes a window's modality only while the window is hidden: a window
  // made before its form became modal (drawn while the form was being
  // activated) is hidden and shown again once.
  const bool shown = v.main->isVisible();
  if (shown) v.main->hide();
  v.main->setWindowModality(Qt::ApplicationModal);
  // A modal window stays in front of its owner, or else of the window
  // that opened it (the one in front before it), whatever the window
  // manager raises.
  std::vector<Form*> openers = WindowsFrontToBack();
  if (Form* owner = f.OwnerForm()) openers.insert(openers.begin(), owner);
  for (Form* o : openers) {
    Form* top = o->IsMdiChild() ? o->mdi_parent() : o;
    if (top == &f) continue;
    auto opener = windows.find(top);
    if (opener == windows.end() || !opener->second->main || !opener->second->main->isVisible()) continue;
    v.main->winId();
    if (QWindow* handle = v.main->windowHandle()) handle->setTransientParent(opener->second->main->windowHandle());
    break;
  }
  if (shown) v.main->show();
}

// A modeless window owned by another stays in front of it.
void Renderer::Impl::KeepInFrontOfOwner(WindowView& v) {
  Form& f = *v.form;
  Form* owner = f.OwnerForm();
  if (!owner || !v.main || f.Modal() || f.ShowsWithoutActivation) return;
  Form* first = owner->IsMdiChild() ? owner->mdi_parent() : owner;
  auto it = windows.find(first);
  if (first == &f || it == windows.end() || !it->second->main) return;
  v.main->winId();
  it->second->main->winId();
  QWindow* handle = v.main->windowHandle();
  QWindow* parent = it->second->main->windowHandle();
  if (handle && parent && handle->transientParent() != parent) handle->setTransientParent(parent);
}

namespace {
void FitFontGroups(const std::vector<QWidget*>& widgets);
}  // namespace

void Renderer::Impl::SyncWindow(WindowView& v) {
  Form& f = *v.form;
  QWidget* top = v.top();
  const bool inactive = f.ShowsWithoutActivation && v.main;
  if (v.main && v.main->isVisible() && !inactive) LearnFrame(*v.main);
  if (top->windowTitle() != Q(f.Caption)) top->setWindowTitle(Q(f.Caption));
  // The form's icon on its title bar (and the task bar's).
  if (const std::string icon = f.Icon ? f.Icon->name : std::string(); icon != v.icon) {
    v.icon = icon;
    top->setWindowIcon(icon.empty() ? QIcon() : QIcon(DrawSymbol(icon, QSize(32, 32))));
  }
  top->setEnabled(f.Enabled());
  if (top->acceptDrops() != f.AcceptsDroppedFiles) top->setAcceptDrops(f.AcceptsDroppedFiles);
  if (v.main && !inactive) SyncMenus(v);
  // A window of a colour of its own (not a system colour) shows it behind
  // its controls.
  if (v.client && !v.mdi && !SystemColor(f.BackColor)) {
    const QColor colour = Drawn(f.BackColor);
    if (!v.client->autoFillBackground() || v.client->palette().color(QPalette::Window) != colour) {
      QPalette p = v.client->palette();
      p.setColor(QPalette::Window, colour);
      v.client->setPalette(p);
      v.client->setAutoFillBackground(true);
    }
  }

  // Controls: drop the widgets of controls gone, make the new ones.
  const auto& controls = f.Controls();
  for (auto it = v.controls.begin(); it != v.controls.end();) {
    const bool gone = std::find(controls.begin(), controls.end(), it->first) == controls.end() ||
                      it->second.kind != it->first->Kind();
    if (gone) {
      DropControl(v, it->second);
      it = v.controls.erase(it);
    } else {
      ++it;
    }
  }
  for (Control* c : controls) {
    if (v.controls.count(c)) continue;
    ControlView cv;
    cv.kind = std::string(c->Kind());
    cv.widget = MakeControl(v, *c);
    if (cv.widget) {
      cv.widget->setObjectName(Q(f.name() + "." + c->DisplayName()));
      Watch(cv.widget, c);
    }
    v.controls.emplace(c, std::move(cv));
  }
  std::vector<QWidget*> synced;
  for (Control* c : controls) {
    ControlView& cv = v.controls[c];
    if (cv.widget) {
      SyncControl(v, *c, cv);
      synced.push_back(cv.widget);
    }
  }
  FitFontGroups(synced);
  FlowUnplaced(v);
  // The graphical controls lie beneath the windowed ones, as the run time
  // draws them: shapes and lines lowest, then labels and images (the
  // captions on the shapes); within each layer the form's order.
  auto layer = [](const Control& c) {
    if (dynamic_cast<const Shape*>(&c) || dynamic_cast<const LineControl*>(&c)) return 0;
    if (dynamic_cast<const Label*>(&c) || dynamic_cast<const Image*>(&c)) return 1;
    return 2;
  };
  std::vector<QWidget*> z;
  for (int l = 0; l < 3; ++l)
    for (Control* c : f.ZOrderList())
      if (auto it = v.controls.find(c); layer(*c) == l && it != v.controls.end() && it->second.widget)
        z.push_back(it->second.widget);
  if (z != v.z) {
    for (QWidget* w : z) w->raise();
    v.z = z;
  }

  if (inactive) return PlaceInactive(v);
  // The window's place and size: the client area is ScaleWidth x
  // ScaleHeight, the menu bar above it; a window is made large enough for
  // every control shown on it.
  // A state the person gave the window since the last drawing (with the
  // buttons of its title bar, or the window manager's) stays: the form
  // takes it up (Follow) rather than the drawing undoing it.
  if (StateShown(*top) != v.state && f.WindowState() == v.state) {
    QTimer::singleShot(0, this, [this, form = &f] { Follow(form); });
  } else if (v.main) {
    QRect g(QPoint(Px(f.Left), Px(f.Top)), QSize(Px(f.ScaleWidth()), Px(f.ScaleHeight())));
    // Grown for what the renderer lined up, about the form's middle: a
    // window that centres itself stays in the middle of the screen.
    if (!f.IsMdiFrame()) {
      const QPoint middle = g.center();
      g.setSize(g.size().expandedTo(Needed(v)));
      g.moveCenter(middle);
    }
    // On the screen: a window placed beyond its edge is moved back onto it.
    if (QScreen* screen = v.main->screen()) {
      const QRect area = screen->availableGeometry();
      g.moveLeft(std::max(area.left(), std::min(g.left(), area.right() + 1 - g.width())));
      g.moveTop(std::max(area.top(), std::min(g.top(), area.bottom() + 1 - g.height())));
    }
    // A new window is shown once it has its size, then put in its place:
    // the window manager frames it there as the window asked (moved before
    // it is shown, its frame's title bar would lie above the place).
    // A fixed border with no maximise box: the window keeps the size it is
    // given, its least and greatest alike, which is how a window manager
    // learns that the person can neither drag it to another size nor
    // maximise it (some read no other hint for that).
    const bool fixed = (f.BorderStyle == 1 || f.BorderStyle == 3) &&
                       !(f.ControlBox && f.MaxButton && f.BorderStyle == 1);
    auto unfix = [&v] {
      v.main->setMinimumSize(0, 0);
      v.main->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    };
    auto place = [&] {
      const bool first = v.main->isHidden();
      if (!first) v.main->move(g.topLeft());
      if (fixed) unfix();
      // The menu bar takes what it needs above the client area.
      v.main->resize(g.size());
      v.main->layout()->activate();
      const QSize extra = v.main->size() - v.client->size();
      if (!extra.isNull()) {
        v.main->resize(g.size() + extra);
        v.main->layout()->activate();
      }
      if (fixed) v.main->setFixedSize(v.main->size());
      // Asked for before it is shown, so that the window manager puts it
      // there rather than where it would put a new window. That place is the
      // window's inside: the frame the window manager gave the windows
      // before goes around it (a frame that still sticks out over the
      // screen's edge is moved back once it is seen, Follow).
      if (first) v.main->move(g.topLeft() + QPoint(frame_margins.left(), frame_margins.top()));
      v.geometry = g;
    };
    if (f.WindowState() == vbMaximized) {
      if (!v.main->isMaximized()) {
        // Restored, a window that opened maximised has its form's place and
        // size.
        if (v.main->isHidden()) place();
        if (fixed) unfix();
        v.main->showMaximized();
        // A display without a window manager maximises nothing: a window
        // that opens maximised is given the screen's work area itself (where
        // one does, a size asked for now would undo its maximising).
        QScreen* screen = v.main->screen();
        if (!v.maximised && screen && v.main->size() != screen->availableGeometry().size() && !WindowManaged())
          v.main->setGeometry(screen->availableGeometry());
        v.maximised = true;
      }
    } else if (f.WindowState() == vbMinimized) {
      if (!v.main->isMinimized()) v.main->showMinimized();
    } else {
      // Restored since the last drawing showed it maximised, by the person or
      // the window manager: it keeps the size it is given back, which the
      // form takes up as it comes (Follow), rather than the maximised size
      // the form still has now.
      const bool restored = v.state == vbMaximized && !v.main->isMaximized() && !v.main->isMinimized();
      if (v.main->isMaximized() || v.main->isMinimized()) v.main->showNormal();
      if (restored) {
        v.geometry = g;
      } else if (g != v.geometry) {
        const bool first = v.main->isHidden();
        place();
        if (first) v.main->show();
      }
    }
  } else {
    // A child grows downwards only: its width is the frame's to give (tiling),
    // and what sticks out to the right is cut as in its frame.
    const QSize frame = v.sub->size() - v.client->size();
    QRect g(Px(f.Left), Px(f.Top), Px(f.Width), Px(f.Height));
    g.setHeight(std::max(g.height(), Needed(v).height() + frame.height()));
    // A fixed border: the person cannot drag the window to another size.
    const bool fixed = f.BorderStyle == 1 || f.BorderStyle == 3;
    auto unfix = [&v] {
      v.sub->setMinimumSize(0, 0);
      v.sub->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    };
    if (f.WindowState() == vbMaximized) {
      unfix();
      if (!v.sub->isMaximized()) v.sub->showMaximized();
    } else if (f.WindowState() == vbMinimized) {
      unfix();
      if (!v.sub->isMinimized()) v.sub->showMinimized();
    } else {
      if (v.sub->isMaximized() || v.sub->isMinimized()) v.sub->showNormal();
      if (g != v.geometry) {
        if (fixed) unfix();
        v.sub->setGeometry(g);
      }
      if (fixed && v.sub->minimumSize() != g.size()) v.sub->setFixedSize(g.size());
      v.geometry = g;
    }
  }
  v.state = f.WindowState();
  if (v.main && v.main->isHidden()) v.main->show();
  if (v.mdi) {
    auto* frame = static_cast<MdiForm*>(&f);
    Twips left = 0, top_edge = 0;
    for (Control* c : controls)
      if (auto* p = dynamic_cast<PictureBox*>(c); p && p->Visible()) {
        if (p->Align == 1) top_edge += p->Height;
        if (p->Align == 3) left += p->Width;
      }
    QRect g(Px(left), Px(top_edge), Px(frame->ClientWidth()), Px(frame->ClientHeight()));
    if (v.mdi->geometry() != g) v.mdi->setGeometry(g);
    v.mdi->lower();
  }

  // Focus and activation follow the model; a help page shown over the
  // active window is not pushed behind it again.
  Form* active = ActiveForm();
  const bool help_in_front = help_window && help_window->isVisible() && help_over == active;
  if (!help_in_front && (active == &f || (active && active->mdi_parent() == &f))) {
    if (v.main && !v.main->isActiveWindow()) v.main->activateWindow();
  }
  if (!help_in_front && v.sub && active == &f) {
    QMdiArea* area = v.sub->mdiArea();
    if (area && area->activeSubWindow() != v.sub) area->setActiveSubWindow(v.sub);
  }
  if (active == &f)
    if (Control* c = f.ActiveControl())
      if (auto it = v.controls.find(c); it != v.controls.end() && it->second.widget && !it->second.widget->hasFocus())
        it->second.widget->setFocus(Qt::OtherFocusReason);
}

// ---- menus ------------------------------------------------------------------

void Renderer::Impl::ChooseMenu(MenuItem* item) {
  self->Act([item] {
    if (!item->Available()) return;
    if (InContextHelp()) return internal::ContextHelpPress(item->form(), item);
    item->Raise(item->Click, "Click");
  });
}

bool Renderer::Impl::OpenMenuByKey(const QKeyEvent& k, Form* form) {
  if (!form || !Shown(form)) return false;
  const Qt::KeyboardModifiers mods = k.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool f10 = k.key() == Qt::Key_F10 && mods == Qt::NoModifier;
  const bool alt = mods == Qt::AltModifier && ((k.key() >= Qt::Key_A && k.key() <= Qt::Key_Z) ||
                                               (k.key() >= Qt::Key_0 && k.key() <= Qt::Key_9));
  if (!f10 && !alt) return false;
  // An MDI child's menus are its frame's.
  Form* owner = form->IsMdiChild() ? form->mdi_parent() : form;
  auto view = windows.find(owner);
  if (view == windows.end() || !view->second->main || !view->second->main->isEnabled()) return false;
  if (alt && internal::AccessKeyTaken(*form, k.key())) return false;
  for (auto& [m, mv] : view->second->menus) {
    if (m->parent() || !mv.action || !mv.menu || !m->Available()) continue;
    if (f10 || internal::AccessKeyOf(m->Caption) == k.key()) {
      // The first menu for F10: the menu bar's order.
      QMenuBar* bar = view->second->main->menuBar();
      QAction* chosen = mv.action;
      if (f10)
        for (QAction* a : bar->actions())
          if (a->isVisible() && a->isEnabled() && a->menu()) {
            chosen = a;
            break;
          }
      bar->setActiveAction(chosen);
      return true;
    }
  }
  return false;
}

void Renderer::Impl::PassHelpKeyOn(QMenu& menu) {
  new MenuHelpKeyWatch(&menu, [this] {
    if (syncing) return;
    while (QWidget* open = QApplication::activePopupWidget())
      if (!open->close()) break;
    self->Act([] {
      if (ActiveForm() != nullptr) internal::DeliverKey(vbKeyF1, 0, 0);
    });
  });
}

void Renderer::Impl::WatchSeparators(QMenu& menu) {
  if (menu.property("separators_watched").toBool()) return;
  menu.setProperty("separators_watched", true);
  new SeparatorWatch(&menu, [this](QAction* a) {
    auto* m = static_cast<MenuItem*>(a->property("separator_item").value<void*>());
    // The separator above a window list: its menu's WindowListSeparatorSelect.
    auto* list = static_cast<MenuItem*>(a->property("window_list_of").value<void*>());
    if ((m == nullptr && list == nullptr) || syncing) return;
    self->Act([this, m, list] {
      // The item may have gone with its window since.
      for (auto& [form, view] : windows) {
        if (m != nullptr && view->menus.count(m) != 0) {
          if (m->Visible() && m->form().Loaded()) m->Raise(m->Select, "Select");
          return;
        }
        if (list != nullptr && view->menus.count(list) != 0) {
          if (list->Available() && list->form().Loaded())
            list->Raise(list->WindowListSeparatorSelect, "WindowListSeparatorSelect");
          return;
        }
      }
    });
  });
}

void Renderer::Impl::WatchMenuBar(WindowView& v) {
  QMenuBar* bar = v.main->menuBar();
  if (bar->property("bar_watched").toBool()) return;
  bar->setProperty("bar_watched", true);
  // The arrow keys go onto a greyed menu of the bar too, as the pointer does.
  auto* style = new MenuStyle;
  style->setParent(bar);
  bar->setStyle(style);
  // The greyed menu of the bar highlighted last, while the menus are open.
  auto greyed = std::make_shared<QPointer<QAction>>();
  auto* watch = new MenuBarWatch(bar, this);
  bar->setProperty("bar_watch", QVariant::fromValue(static_cast<void*>(watch)));
  watch->SetTold([this, greyed, bar, watch, form = v.form](QAction* active) {
    if (syncing || active == *greyed) return;
    watch->Hold(false);
    auto view = windows.find(form);
    if (view == windows.end()) return;
    auto item_of = [&view](QAction* a) -> MenuItem* {
      for (auto& [m, mv] : view->second->menus)
        if (!m->parent() && mv.action == a) return m;
      return nullptr;
    };
    MenuItem* left = *greyed ? item_of(*greyed) : nullptr;
    *greyed = nullptr;
    // A greyed menu highlighted while the menus are open (the pointer merely
    // passing over the bar highlights nothing): its Select, as an open
    // menu's greyed items.
    const bool open = bar->property("menus_open").toBool();
    MenuItem* onto =
        open && active != nullptr && !active->isEnabled() && active->menu() ? item_of(active) : nullptr;
    if (onto != nullptr) {
      *greyed = active;
      watch->Hold(true);
      self->Act([onto] {
        if (onto->Visible() && onto->form().Loaded()) onto->Raise(onto->Select, "Select");
      });
      return;
    }
    // Left with no menu open after it: the menus were closed.
    if (left == nullptr || active != nullptr || QApplication::activePopupWidget() != nullptr) return;
    bar->setProperty("menus_open", false);
    self->Act([left] {
      if (left->form().Loaded()) left->Raise(left->CloseUp, "CloseUp");
    });
  });
}

void Renderer::Impl::ListWindows(QMenu& menu, MenuItem& item, Form& frame) {
  for (QAction* a : menu.actions())
    if (a->property("window_list").toBool()) {
      menu.removeAction(a);
      a->deleteLater();
    }
  if (!frame.IsMdiFrame()) return;
  std::vector<Form*> children;
  for (Form* child : static_cast<MdiForm&>(frame).Children())
    if (Shown(child)) children.push_back(child);
  if (children.empty()) return;
  // The windows in the order they were opened, numbered, the active one
  // checked.
  std::stable_sort(children.begin(), children.end(), [](Form* a, Form* b) { return a->hWnd() < b->hWnd(); });
  QAction* separator = menu.addSeparator();
  separator->setProperty("window_list", true);
  separator->setProperty("window_list_of", QVariant::fromValue(static_cast<void*>(&item)));
  WatchSeparators(menu);
  Form* active = static_cast<MdiForm&>(frame).ActiveForm();
  int n = 0;
  for (Form* child : children) {
    QAction* a = menu.addAction(QString("&%1 %2").arg(++n).arg(Q(child->Caption)));
    a->setProperty("window_list", true);
    a->setCheckable(true);
    a->setChecked(child == active);
    QObject::connect(a, &QAction::triggered, this, [this, child] {
      self->Act([child] {
        if (Shown(child)) ActivateForm(*child);
      });
    });
    // The entry highlighted: the menu's WindowSelect with its window.
    QObject::connect(a, &QAction::hovered, this, [this, m = &item, child, form = &frame] {
      if (syncing) return;
      self->Act([m, child, form] {
        if (form->Loaded() && m->Visible() && Shown(child)) m->RaiseWith(m->WindowSelect, "WindowSelect", child->name(), *child);
      });
    });
  }
}

void Renderer::Impl::SyncMenus(WindowView& v) {
  std::vector<MenuItem*> items;
  for (Control* c : v.form->Controls())
    if (auto* m = dynamic_cast<MenuItem*>(c)) items.push_back(m);
  if (items.empty() && v.menus.empty()) return;
  if (items.size() != v.menu_count) {
    // The structure changed (items loaded or unloaded): build it anew.
    v.main->menuBar()->clear();
    for (auto& [m, mv] : v.menus)
      if (mv.menu && !mv.menu->parent()) delete mv.menu;
    v.menus.clear();
    v.menu_count = items.size();
    WatchMenuBar(v);
    std::function<void(MenuItem*, QMenu*)> add = [&](MenuItem* m, QMenu* into) {
      MenuView mv;
      const auto below = m->Items();
      if (!below.empty() || !m->parent()) {
        mv.menu = into ? into->addMenu(Q(m->Caption)) : v.main->menuBar()->addMenu(Q(m->Caption));
        mv.action = mv.menu->menuAction();
        auto* style = new MenuStyle;
        style->setParent(mv.menu);
        mv.menu->setStyle(style);
        // A menu opening raises its Click, as the run time's menus do.
        QObject::connect(mv.menu, &QMenu::aboutToShow, this, [this, m, bar = QPointer<QMenuBar>(v.main->menuBar())] {
          // The menus are open (told to the bar's watch).
          if (bar && !m->parent()) bar->setProperty("menus_open", true);
          if (syncing) return;
          self->Act([m] {
            if (m->Available()) m->Raise(m->Click, "Click");
          });
        });
        PassHelpKeyOn(*mv.menu);
        for (MenuItem* b : below) add(b, mv.menu);
        // A window list menu ends with the frame's open windows.
        QObject::connect(mv.menu, &QMenu::aboutToShow, this, [this, m, menu = mv.menu, form = v.form] {
          if (m->WindowList && menu) ListWindows(*menu, *m, *form);
        });
      } else if (m->Caption == "-") {
        mv.action = into->addSeparator();
        mv.action->setProperty("separator_item", QVariant::fromValue(static_cast<void*>(m)));
        WatchSeparators(*into);
      } else {
        mv.action = into->addAction(Q(m->Caption));
        QObject::connect(mv.action, &QAction::triggered, this, [this, m] { ChooseMenu(m); });
      }
      if (mv.action) mv.action->setObjectName(Q(v.form->name() + "." + m->DisplayName()));
      // An item or a submenu highlighted in an open menu raises its Select.
      if (mv.action && m->parent() && m->Caption != "-")
        QObject::connect(mv.action, &QAction::hovered, this, [this, m] {
          if (syncing) return;
          self->Act([m] {
            if (m->Visible() && m->form().Loaded()) m->Raise(m->Select, "Select");
          });
        });
      // A menu of the bar that closes with no other menu open after it: the
      // menus were closed.
      if (mv.menu && !m->parent())
        QObject::connect(mv.menu, &QMenu::aboutToHide, this, [this, m, form = v.form, bar = QPointer<QMenuBar>(v.main->menuBar())] {
          QTimer::singleShot(0, this, [this, m, form, bar] {
            if (syncing || QApplication::activePopupWidget() != nullptr) return;
            // The pointer went on to a greyed menu of the bar: the menus stay
            // open (that menu tells when they close).
            if (bar && bar->activeAction() != nullptr && !bar->activeAction()->isEnabled()) {
              // (Gone there by the arrow keys, which the bar is not told of.)
              if (auto* watch = static_cast<MenuBarWatch*>(bar->property("bar_watch").value<void*>())) watch->Look();
              return;
            }
            if (bar) bar->setProperty("menus_open", false);
            auto view = windows.find(form);
            if (view == windows.end() || view->second->menus.count(m) == 0) return;
            self->Act([m] {
              if (m->form().Loaded()) m->Raise(m->CloseUp, "CloseUp");
            });
          });
        });
      v.menus[m] = mv;
    };
    for (MenuItem* m : items)
      if (!m->parent()) add(m, nullptr);
  }
  for (auto& [m, mv] : v.menus) {
    if (!mv.action) continue;
    if (m->Caption != "-") {
      QString text = Q(m->Caption);
      if (m->ShortcutKey) {
        QString key = m->ShortcutKey >= vbKeyF1 && m->ShortcutKey <= vbKeyF12
                          ? QString("F%1").arg(m->ShortcutKey - vbKeyF1 + 1)
                          : QString(QChar(m->ShortcutKey));
        if (m->ShortcutShift & vbShiftMask) key = "Shift+" + key;
        if (m->ShortcutShift & vbAltMask) key = "Alt+" + key;
        if (m->ShortcutShift & vbCtrlMask) key = "Ctrl+" + key;
        text += "\t" + key;
      }
      if (mv.action->text() != text) mv.action->setText(text);
      mv.action->setCheckable(m->Checked);
      mv.action->setChecked(m->Checked);
    }
    mv.action->setVisible(m->Visible());
    mv.action->setEnabled(m->Enabled());
  }
}

// ---- controls ---------------------------------------------------------------

QWidget* Renderer::Impl::MakeControl(WindowView& v, Control& c) {
  QWidget* parent = v.client;
  if (dynamic_cast<Label*>(&c)) return new LabelWidget(parent);
  if (auto* t = dynamic_cast<TextBox*>(&c)) {
    if (!t->MultiLine) return new QLineEdit(parent);
    // A text of many lines: an explanation wrapped at the box's width, or
    // (with a horizontal scroll bar: an output window, a file's text) its
    // lines as they are, scrolled in both directions.
    return new QPlainTextEdit(parent);
  }
  if (dynamic_cast<CommandButton*>(&c)) {
    // The pointer over a button is its MouseMove with no button held too
    // (a toolbar's fly-by prompts).
    auto* w = new QPushButton(parent);
    w->setMouseTracking(true);
    return w;
  }
  if (dynamic_cast<CheckBox*>(&c)) {
    auto* w = new QCheckBox(parent);
    w->setTristate(true);
    return w;
  }
  if (dynamic_cast<OptionButton*>(&c)) {
    auto* w = new QRadioButton(parent);
    w->setAutoExclusive(false);
    return w;
  }
  if (dynamic_cast<Frame*>(&c)) return new FrameWidget(parent);
  if (dynamic_cast<StatusBar*>(&c)) {
    // A row of sunken panes: the first stretches, the others fit their
    // texts (see the status bar's sync).
    auto* w = new QFrame(parent);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    return w;
  }
  if (dynamic_cast<Panel3D*>(&c)) {
    auto* w = new QLabel(parent);
    w->setFrameShape(QFrame::Panel);
    return w;
  }
  if (dynamic_cast<Shape*>(&c)) return new ShapeWidget(parent);
  if (dynamic_cast<PictureBox*>(&c)) {
    // The pointer over a picture box is its MouseMove with no button held
    // too (the gaps of a toolbar of buttons).
    auto* w = new QFrame(parent);
    w->setFrameShape(QFrame::StyledPanel);
    w->setMouseTracking(true);
    return w;
  }
  if (dynamic_cast<Image*>(&c)) {
    auto* w = new QLabel(parent);
    w->setMouseTracking(true);
    w->setFrameShape(QFrame::StyledPanel);
    w->setFrameShadow(QFrame::Raised);
    w->setAlignment(Qt::AlignCenter);
    return w;
  }
  if (dynamic_cast<LineControl*>(&c)) return new LineWidget(parent);
  if (auto* combo = dynamic_cast<ComboBox*>(&c)) {
    auto* w = new ComboWidget(parent);
    w->setEditable(combo->Style == 0);
    w->setInsertPolicy(QComboBox::NoInsert);
    w->ChooseInTheListOnly();
    QObject::connect(w, qOverload<int>(&QComboBox::activated), this, [this, combo](int i) {
      if (!syncing) self->Act([combo, i] { combo->UserChoose(i); });
    });
    w->on_drop_down = [this, combo] {
      if (!syncing) self->Act([combo] { combo->UserDropDown(); });
    };
    return w;
  }
  if (auto* surface = dynamic_cast<TextSurface*>(&c)) {
    auto* w = new TextSurfaceWidget(parent);
    w->bars.Tell(
        this, [this] { return syncing; },
        [this, surface](bool vertical, int code, int at) {
          self->Act([surface, vertical, code, at] { surface->UserScrollBar(vertical, code, at); });
        });
    return w;
  }
  if (auto* list = dynamic_cast<ListBox*>(&c)) {
    auto* w = new BarList(parent);
    w->setItemDelegate(new IndentingDelegate(w));
    w->bars.Tell(
        this, [this] { return syncing; },
        [this, list](bool vertical, int code, int at) {
          self->Act([list, vertical, code, at] { list->UserScrollBar(vertical, code, at); });
        });
    QObject::connect(w, &QListWidget::itemClicked, this, [this, list, w](QListWidgetItem* item) {
      const int i = w->row(item);
      if (!syncing) self->Act([list, i] { list->UserClickItem(i); });
    });
    QObject::connect(w->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, list, w] {
      if (!syncing) KeepTopIndex(*list, w);
    });
    return w;
  }
  if (auto* grid = dynamic_cast<Grid*>(&c)) {
    auto* w = new QTableWidget(parent);
    auto* style = new GridCellStyle;
    style->setParent(w);
    w->setStyle(style);
    // The fixed rows stand above the rows that scroll.
    auto* heading = new FixedRowsHeading(w);
    w->setHorizontalHeader(heading);
    heading->hide();
    w->verticalHeader()->hide();
    // Rows as high as the grid makes them, however small its font.
    w->verticalHeader()->setMinimumSectionSize(1);
    QObject::connect(w->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, grid, w] {
      if (!syncing) KeepShownTopRow(*grid, w);
    });
    w->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid's own selection is the only one shown: the view selects
    // nothing by itself (a click goes to the grid, which decides).
    w->setSelectionMode(QAbstractItemView::NoSelection);
    QObject::connect(w, &QTableWidget::cellClicked, this, [this, grid](int r, int col) {
      if (!syncing) self->Act([grid, r, col] { grid->UserClickCell(r, col); });
    });
    return w;
  }
  if (auto* tree = dynamic_cast<TreeView*>(&c)) {
    auto* w = new QTreeWidget(parent);
    w->setHeaderHidden(true);
    auto key = [](QTreeWidgetItem* i) { return i->data(0, Qt::UserRole).toString().toStdString(); };
    QObject::connect(w, &QTreeWidget::itemClicked, this, [this, tree, key](QTreeWidgetItem* i) {
      if (!syncing) self->Act([tree, k = key(i)] { tree->UserClickNode(k); });
    });
    auto toggle = [this, tree, key](QTreeWidgetItem* i) {
      if (syncing) return;
      std::string k = key(i);
      Node* n = tree->Find(k);
      if (n && n->Expanded() != i->isExpanded()) self->Act([tree, k] { tree->UserToggleNode(k); });
    };
    QObject::connect(w, &QTreeWidget::itemExpanded, this, toggle);
    QObject::connect(w, &QTreeWidget::itemCollapsed, this, toggle);
    return w;
  }
  if (auto* tabs = dynamic_cast<TabStrip*>(&c)) {
    // The row of tabs along the top (with its scroll buttons, when the tabs
    // are wider than the strip) over the page framed below it, where the
    // controls that the strip holds lie.
    auto* w = new QWidget(parent);
    auto* page = new QFrame(w);
    page->setObjectName("page");
    page->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    auto* bar = new QTabBar(w);
    bar->setObjectName("tabs");
    bar->setDrawBase(false);
    QObject::connect(bar, &QTabBar::tabBarClicked, this, [this, tabs, bar](int i) {
      if (syncing || i < 0) return;
      const QPoint at = bar->mapTo(bar->parentWidget(), bar->tabRect(i).center());
      self->Act([tabs, i, at] { tabs->UserSelect(i + 1, at.x() * 15, at.y() * 15); });
    });
    return w;
  }
  if (auto* dialog = dynamic_cast<TabDialog*>(&c)) {
    auto* w = new QWidget(parent);
    auto* bar = new QTabBar(w);
    bar->setObjectName("tabs");
    QObject::connect(bar, &QTabBar::tabBarClicked, this, [this, dialog](int i) {
      if (!syncing && i >= 0) self->Act([dialog, i] { dialog->UserSelect(i); });
    });
    return w;
  }
  return nullptr;  // timers, menus, image lists, common dialogs
}

namespace {

template <class W>
void SetText(W* w, const QString& text) {
  if (w->text() != text) w->setText(text);
}

// An edit field shows the model's selection, or, with none, the caret
// at start. The model keeps it: nothing is written back from here. Only
// the field with the focus draws its selection; another shows none, its
// caret at the selection's end, until the focus comes back to it. Behind a
// message box or another window in front, the field with the focus shows
// its caret alone too, until its window is the active one again.
void ShowSelection(QLineEdit* e, int start, int length, bool focused) {
  if (!focused || !e->isActiveWindow()) {
    start += std::max(length, 0);
    length = 0;
  }
  if (length > 0) {
    if (e->selectionStart() != start || e->selectedText().size() != length) e->setSelection(start, length);
  } else if (e->hasSelectedText() || e->cursorPosition() != start) {
    e->deselect();
    e->setCursorPosition(start);
  }
}

// A label's setters draw it again even when nothing changes: each is set
// only when it differs, so that a drawing with nothing new posts nothing
// (which would end the next wait at once).
void SetAlignment(QLabel* l, Qt::Alignment a) {
  if (l->alignment() != a) l->setAlignment(a);
}
void SetWordWrap(QLabel* l, bool wrap) {
  if (l->wordWrap() != wrap) l->setWordWrap(wrap);
}

// A status bar's panes: a sunken box for each, side by side in the bar's
// row (see MakeControl); the first takes the width the others leave, the
// others are as wide as their texts.
void ShowPanes(QWidget* bar, const std::vector<std::string>& panes) {
  auto* row = static_cast<QHBoxLayout*>(bar->layout());
  while (row->count() > static_cast<int>(panes.size())) {
    QLayoutItem* item = row->takeAt(row->count() - 1);
    delete item->widget();
    delete item;
  }
  while (row->count() < static_cast<int>(panes.size())) {
    auto* pane = new QLabel(bar);
    pane->setObjectName(QString("status_pane_%1").arg(row->count()));
    pane->setFrameShape(QFrame::Panel);
    pane->setFrameShadow(QFrame::Sunken);
    pane->setTextFormat(Qt::PlainText);
    pane->setIndent(2);
    row->addWidget(pane, row->count() == 0 ? 1 : 0);
    pane->show();
  }
  for (int i = 0; i < row->count(); ++i) {
    auto* pane = static_cast<QLabel*>(row->itemAt(i)->widget());
    SetText(pane, QString::fromStdString(panes[static_cast<std::size_t>(i)]));
    // A pane after the first is as wide as its text.
    if (i > 0) {
      const int width = pane->fontMetrics().horizontalAdvance(pane->text()) + 4 * pane->frameWidth() + 8;
      if (pane->minimumWidth() != width) pane->setMinimumWidth(width);
    }
  }
}

// A label whose line breaks are the design's own (see the label's sync).
bool DesignLines(const QWidget* w) { return w->property("pravik_design_lines").toBool(); }

// The caption a control shows in one line, for fitting its font (a label's
// own lines, each to fit); empty for kinds that wrap or scroll their text.

QString OneLineCaption(QWidget* w) {
  if (auto* l = qobject_cast<QLabel*>(w))
    return (l->wordWrap() && !DesignLines(l)) || !l->pixmap().isNull() ? QString() : l->text();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return QString(b->text()).remove('&');
  // A tab strip's row of tabs: its captions side by side.
  if (auto* bar = w->findChild<QTabBar*>("tabs", Qt::FindDirectChildrenOnly)) {
    QString row;
    for (int i = 0; i < bar->count(); ++i) row += QString(bar->tabText(i)).remove('&');
    return row;
  }
  return {};
}

// What a control draws beside its one-line caption (frame, margins, box,
// icon; a row of tabs the margins of every tab).
int CaptionChrome(QWidget* w, const QString& text) {
  if (auto* bar = w->findChild<QTabBar*>("tabs", Qt::FindDirectChildrenOnly)) {
    int tabs = 0;
    for (int i = 0; i < bar->count(); ++i) tabs += bar->tabRect(i).width();
    return std::max(0, tabs - bar->fontMetrics().horizontalAdvance(text));
  }
  // A push button's size hint is never below the style's smallest button
  // width: its margins are measured on a wide text instead, or a short
  // caption would count as not fitting and be drawn smaller than its
  // neighbours'.
  if (auto* push = qobject_cast<QPushButton*>(w); push && push->icon().isNull()) {
    QStyleOptionButton option;
    option.initFrom(push);
    option.text = text;
    const int wide = 1000;
    const QSize contents(wide, push->fontMetrics().height());
    return std::max(0, push->style()->sizeFromContents(QStyle::CT_PushButton, &option, contents, push).width() - wide);
  }
  return std::max(0, w->sizeHint().width() - w->fontMetrics().horizontalAdvance(text));
}

// The font a control of the design's `font` is drawn in: `q` (the widget's
// own) at the model's size, in the face `own` of its kind of control.
QFont ShownFont(const Font& font, QFont q, const QFont& own) {
  // The model's metrics: a point is 20 twips, a pixel 15.
  const int pixels = std::max(1, static_cast<int>(std::lround(font.size * 20.0 / 15.0)));
  q.setPixelSize(pixels);
  q.setBold(font.bold);
  q.setItalic(font.italic);
  q.setUnderline(font.underline);
  q.setStretch(QFont::AnyStretch);
  // The design's fixed-pitch font is drawn in this machine's; every other
  // face in the toolkit's own for the kind of control.
  if (QString::fromStdString(font.name).startsWith("Courier", Qt::CaseInsensitive)) {
    q.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
    q.setStyleHint(QFont::TypeWriter);
    q.setFixedPitch(true);
  } else {
    q.setFamilies(own.families());
    q.setStyleHint(own.styleHint());
    q.setFixedPitch(own.fixedPitch());
  }
  return q;
}

// The height of a line of `c`'s caption in the design's font. Whether a
// caption wraps is judged in it, not in the font the caption was last
// fitted in (ApplyFont): a caption drawn smaller would otherwise wrap on the
// next drawing, be fitted again in the design's size and stop wrapping on
// the one after.
int DesignLineHeight(const Control& c, const QWidget* w) {
  return QFontMetrics(ShownFont(c.Font, w->font(), QApplication::font(w))).height();
}

}  // namespace

Twips ShownTextWidth(const Font& font, std::string_view text) {
  // In the face a grid shows (the columns measured in it are a grid's), in
  // whole pixels as the screen draws them.
  const QFont own = QApplication::font("QTableWidget");
  const QFontMetrics metrics(ShownFont(font, own, own));
  int widest = 0;
  QString lines = Q(std::string(text));
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(QChar('\r'), QChar('\n'));
  for (const QString& line : lines.split(QChar('\n')))
    widest = std::max(widest, metrics.horizontalAdvance(line));
  return static_cast<Twips>(widest) * 15;
}

Twips ShownLineHeight(const Font& font) {
  // In the face of ShownTextWidth: its cell and external leading.
  const QFont own = QApplication::font("QTableWidget");
  const QFontMetrics metrics(ShownFont(font, own, own));
  return static_cast<Twips>(metrics.height() + std::max(0, metrics.leading())) * 15;
}

namespace {

// A heading of a grid that does not fit its column is drawn condensed, then
// smaller, down to three quarters of its size, as a caption is (ApplyFont);
// the cells below keep the grid's font and are cut. Measured again only when
// the text, the room or the font changes.
void FitHeading(QTableWidgetItem& item, const QFont& font, int room) {
  const QString fitted = item.text() + QChar(0x1f) + QString::number(room) + QChar(0x1f) + font.toString();
  if (item.data(Qt::UserRole).toString() == fitted) return;
  item.setData(Qt::UserRole, fitted);
  const QString text = item.text();
  auto fits = [&](const QFont& f) { return QFontMetrics(f).horizontalAdvance(text) <= room; };
  QFont q = font;
  for (int stretch : {int(QFont::SemiCondensed), int(QFont::Condensed)}) {
    if (fits(q)) break;
    q.setStretch(stretch);
  }
  const int pixels = font.pixelSize();
  for (int px = pixels - 1; !fits(q) && px * 4 >= pixels * 3; --px) q.setPixelSize(px);
  if (q == font) {
    item.setData(Qt::FontRole, QVariant());  // the grid's own
  } else {
    item.setFont(q);
  }
}

// A control of a font group keeps the font it would be drawn in alone here;
// the window's group pass (FitFontGroups) draws the group in one size.
const char* const kOwnFont = "pravik_own_font";
const char* const kFontGroup = "pravik_font_group";

void ApplyFont(QWidget* w, const Font& font, int width, int height, const QString& group = {}) {
  QFont q = ShownFont(font, w->font(), QApplication::font(w));
  const int pixels = q.pixelSize();
  // The design's fonts are narrower than this machine's: a caption that
  // does not fit the width its control was given is drawn condensed, then
  // smaller, down to three quarters of its size. Measured again only when
  // the caption, the width or the font changes.
  const QString text = OneLineCaption(w);
  // A label that wraps its words shows what its height holds: its text is
  // fitted to that height as a caption of one line is to its width.
  // So are a label's own lines where they are too wide for it even so.
  auto* wrapped = qobject_cast<QLabel*>(w);
  if (wrapped && (!wrapped->wordWrap() || !wrapped->pixmap().isNull())) wrapped = nullptr;
  const QString fitted = text + QChar(0x1f) + QString::number(width) + QChar(0x1f) + q.toString() + QChar(0x1f) +
                         (wrapped ? wrapped->text() + QChar(0x1f) + QString::number(height) : QString()) +
                         QChar(0x1f) + group;
  if (w->property("pravik_fitted").toString() == fitted) return;
  if (w->property(kFontGroup).toString() != group) w->setProperty(kFontGroup, group);
  w->setProperty("pravik_fitted", fitted);
  bool lines_fit = false;
  if (width > 0 && !text.isEmpty()) {
    // A caption of several lines fits when its widest line does.
    const QStringList lines = text.split('\n');
    auto widest = [&lines](const QFontMetrics& m) {
      int most = 0;
      for (const QString& line : lines) most = std::max(most, m.horizontalAdvance(line));
      return most;
    };
    const int chrome = lines.size() > 1 ? 0 : CaptionChrome(w, text);
    auto fits = [&](const QFont& f) { return widest(QFontMetrics(f)) + chrome <= width; };
    const QFont design = q;
    for (int stretch : {int(QFont::SemiCondensed), int(QFont::Condensed)}) {
      if (fits(q)) break;
      q.setStretch(stretch);
    }
    for (int px = pixels - 1; !fits(q) && px * 4 >= pixels * 3; --px) q.setPixelSize(px);
    lines_fit = fits(q);
    // Lines that would not fit even so keep the design's font and wrap.
    if (lines.size() > 1 && !lines_fit) q = design;
  }
  if (!lines_fit && wrapped && width > 0 && height > 0 && !wrapped->text().isEmpty()) {
    const QString words = wrapped->text();
    auto fits = [&](const QFont& f) {
      return QFontMetrics(f).boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, words).height() <= height;
    };
    const QFont design = q;
    for (int stretch : {int(QFont::SemiCondensed), int(QFont::Condensed)}) {
      if (fits(q)) break;
      q.setStretch(stretch);
    }
    for (int px = pixels - 1; !fits(q) && px * 4 >= pixels * 3; --px) q.setPixelSize(px);
    // A text that would not fit even so keeps the design's font.
    if (!fits(q)) q = design;
  }
  if (!group.isEmpty()) {
    w->setProperty(kOwnFont, q);
    return;
  }
  if (w->font() != q) w->setFont(q);
}

// The controls of each font group of a window are drawn in the smallest size
// and the narrowest stretch that any of them needs alone, each keeping its
// own weight and face.
void FitFontGroups(const std::vector<QWidget*>& widgets) {
  struct Least {
    int pixels = 0, stretch = 0;
  };
  auto stretch_of = [](const QFont& f) { return f.stretch() == QFont::AnyStretch ? 100 : f.stretch(); };
  std::map<QString, Least> least;
  for (QWidget* w : widgets) {
    const QString group = w->property(kFontGroup).toString();
    if (group.isEmpty()) continue;
    const QFont own = w->property(kOwnFont).value<QFont>();
    Least& l = least[group];
    if (l.pixels == 0 || own.pixelSize() < l.pixels) l.pixels = own.pixelSize();
    if (l.stretch == 0 || stretch_of(own) < l.stretch) l.stretch = stretch_of(own);
  }
  for (QWidget* w : widgets) {
    const QString group = w->property(kFontGroup).toString();
    if (group.isEmpty()) continue;
    QFont q = w->property(kOwnFont).value<QFont>();
    const Least& l = least[group];
    q.setPixelSize(l.pixels);
    q.setStretch(l.stretch == 100 ? int(QFont::AnyStretch) : l.stretch);
    if (w->font() != q) w->setFont(q);
  }
}

void ApplyForeColor(QWidget* w, Color c) {
  QPalette p = w->palette();
  const QColor q = SystemColor(c) ? QApplication::palette().color(QPalette::WindowText) : ToQColor(c);
  if (p.color(QPalette::WindowText) == q && p.color(QPalette::Text) == q) return;
  if (SystemColor(c) && !w->palette().isBrushSet(QPalette::Active, QPalette::WindowText)) return;
  p.setColor(QPalette::WindowText, q);
  p.setColor(QPalette::Text, q);
  p.setColor(QPalette::ButtonText, q);
  w->setPalette(p);
}

// `opaque`: a container, which covers what lies behind it in its back
// colour (a system colour too), as one of two panels stacked in one place.
// A multi-line box without a border, in the colour of what lies behind it
// when its own is the button face's.
void BorderOf(QPlainTextEdit* e, const TextBox& x) {
  const QFrame::Shape shape = x.BorderStyle == 0 ? QFrame::NoFrame : QFrame::StyledPanel;
  if (e->frameShape() != shape) e->setFrameShape(shape);
}

// (after its back colour is applied)
void SurfaceOf(QPlainTextEdit* e, const TextBox& x) {
  if (x.BorderStyle != 0 || x.BackColor != vbButtonFace || !e->parentWidget()) return;
  const QColor behind = e->parentWidget()->palette().color(QPalette::Window);
  if (e->palette().color(QPalette::Base) == behind) return;
  QPalette p = e->palette();
  p.setColor(QPalette::Base, behind);
  e->setPalette(p);
}

void ApplyBackColor(QWidget* w, Color c, bool opaque = false) {
  if (SystemColor(c) && !opaque) {
    if (w->autoFillBackground()) {
      w->setAutoFillBackground(false);
      w->setPalette(QPalette());
    }
    return;
  }
  QPalette p = w->palette();
  const QColor q = Drawn(c);
  if (w->autoFillBackground() && p.color(QPalette::Window) == q) return;
  p.setColor(QPalette::Window, q);
  // A container's colour is its own surface's, not its fields' and buttons'.
  if (!opaque) {
    p.setColor(QPalette::Base, q);
    p.setColor(QPalette::Button, q);
  }
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

Qt::Alignment LabelAlignment(int a) {
  if (a == 1) return Qt::AlignRight | Qt::AlignVCenter;
  if (a == 2) return Qt::AlignCenter;
  return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

namespace {
// A text surface shows its runs and its bars; the model learns the part
// that shows the runs.
void SyncTextSurface(TextSurface& surface, TextSurfaceWidget* w) {
  w->Show(surface.Runs, surface.VBar, surface.HBar);
  if (!w->isVisible()) return;
  const QSize view = w->ViewSize();
  surface.DrawnViewWidth = view.width() * 15;
  surface.DrawnViewHeight = view.height() * 15;
}
}  // namespace

bool Renderer::Impl::PlaceFloating(WindowView& v, Control& c, QWidget* w) {
  auto* box = dynamic_cast<PictureBox*>(&c);
  if (box == nullptr || !box->Floating || !v.top() || !v.client) return false;
  if (!w->isWindow() || w->parentWidget() != v.top()) {
    w->setParent(v.top(), Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setProperty("floated_at", QVariant());
  }
  return true;
}

namespace {
// The places a floating box's window was asked to move to, oldest first,
// whose answers may still come in; the last is where it goes.
constexpr char kAskedPlaces[] = "floated_asked";
constexpr int kMostAskedPlaces = 64;
}  // namespace

QPoint Renderer::Impl::StandsAt(const QWidget* w) const {
  const QVariantList asked = w->property(kAskedPlaces).toList();
  if (asked.isEmpty()) return w->pos();
  for (const QVariant& place : asked)
    if (place.toPoint() == w->pos()) return asked.back().toPoint();
  return w->pos();
}

void Renderer::Impl::AskedToStand(QWidget* w, QPoint at) {
  QVariantList asked = w->property(kAskedPlaces).toList();
  if (!asked.isEmpty() && asked.back().toPoint() == at) return;
  asked.push_back(at);
  while (asked.size() > kMostAskedPlaces) asked.pop_front();
  w->setProperty(kAskedPlaces, asked);
}

void Renderer::Impl::AnsweredStanding(QWidget* w, QPoint at) {
  // Answers come in the order the moves were asked for: those before this
  // one will not come any more.
  QVariantList asked = w->property(kAskedPlaces).toList();
  if (asked.isEmpty()) return;
  for (qsizetype i = 0; i < asked.size(); ++i)
    if (asked[i].toPoint() == at) {
      asked.erase(asked.begin(), asked.begin() + i);
      w->setProperty(kAskedPlaces, asked);
      return;
    }
  // Put there by the window manager of its own accord: where it stands.
  w->setProperty(kAskedPlaces, QVariant());
}

QRect Renderer::Impl::FloatingGeometry(WindowView& v, Control& c, QWidget* w) {
  const QPoint model(Px(c.Left), Px(c.Top));
  const QSize size(Px(c.Width), Px(c.Height));
  const QVariant at = w->property("floated_at");
  if (at.isValid() && at.toPoint() == model) return QRect(StandsAt(w), size);
  // Until the window manager has shown the form's window, its client area
  // is not yet where it will stand: the place is taken from it again when
  // it is, and the box's window raised above it then.
  const QWindow* shown = v.top()->windowHandle();
  if (shown == nullptr || !shown->isExposed()) return QRect(v.client->mapToGlobal(model), size);
  if (!at.isValid() && w->isVisible()) w->raise();
  w->setProperty("floated_at", model);
  return QRect(v.client->mapToGlobal(model), size);
}

void Renderer::Impl::FollowFloating(WindowView& v) {
  std::vector<std::tuple<Control*, QPoint, QPoint>> moved;
  const QPoint client = v.client->mapToGlobal(QPoint(0, 0));
  for (auto& [c, cv] : v.controls) {
    QWidget* w = cv.widget;
    // Only a box whose place has been fixed on the screen (FloatingGeometry).
    const QVariant at = w ? w->property("floated_at") : QVariant();
    if (!at.isValid() || !w->isWindow()) continue;
    const QPoint place = StandsAt(w) - client;
    if (place == at.toPoint()) continue;
    w->setProperty("floated_at", place);
    moved.emplace_back(c, at.toPoint(), place);
  }
  if (moved.empty()) return;
  self->Act([this, form = v.form, moved] {
    auto it = windows.find(form);
    if (it == windows.end() || !Shown(form)) return;
    for (auto [c, was, place] : moved)
      // Unless the program has put it elsewhere meanwhile.
      if (it->second->controls.count(c) && Px(c->Left) == was.x() && Px(c->Top) == was.y()) {
        c->Left = place.x() * 15.0;
        c->Top = place.y() * 15.0;
      }
  });
}

void Renderer::Impl::SyncControl(WindowView& v, Control& c, ControlView& cv) {
  QWidget* w = cv.widget;
  // The container: a frame, panel, picture box or tabbed dialog; else the
  // form's surface.
  QWidget* parent = v.client;
  bool page_shown = true;
  if (Control* box = c.container(); box && IsContainer(*box))
    if (auto it = v.controls.find(box); it != v.controls.end() && it->second.widget) {
      parent = it->second.widget;
      if (auto* dialog = dynamic_cast<TabDialog*>(box)) page_shown = c.tab_page() < 0 || c.tab_page() == dialog->Tab();
    }
  if (!PlaceFloating(v, c, w) && (w->parentWidget() != parent || w->isWindow())) {
    if (w->isWindow()) w->setParent(parent, Qt::Widget);
    else w->setParent(parent);
  }

  if (auto* x = dynamic_cast<Shape*>(&c)) {
    static_cast<ShapeWidget*>(w)->SetLook(
        {x->ShapeKind, x->FillStyle, x->BorderWidth, x->FillColor, x->BorderColor, x->BackColor});
  } else if (auto* x = dynamic_cast<Label*>(&c)) {
    auto* l = static_cast<QLabel*>(w);
    SetText(l, Q(ShownCaption(x->Caption)));
    if (auto* marked = dynamic_cast<LabelWidget*>(l))
      marked->SetMarked(internal::AccessKeyOf(x->Caption) ? Q(x->Caption) : QString());
    // A label wraps its words at its width and shows what its height holds,
    // from the top; a label one line high holds its line in the middle.
    const bool lines = Px(c.Height) >= 2 * DesignLineHeight(c, l) || l->text().contains('\n');
    SetAlignment(l, (LabelAlignment(x->Alignment) & Qt::AlignHorizontal_Mask) | (lines ? Qt::AlignTop : Qt::AlignVCenter));
    SetWordWrap(l, lines || x->WordWrap);
    // Lines that the design breaks itself, in a label that does not wrap
    // its words, are each meant to fit its width.
    const bool design_lines = !x->WordWrap && l->text().contains('\n');
    if (DesignLines(l) != design_lines) l->setProperty("pravik_design_lines", design_lines);
  } else if (auto* x = dynamic_cast<TextBox*>(&c); x && qobject_cast<QPlainTextEdit*>(w)) {
    auto* e = static_cast<QPlainTextEdit*>(w);
    if (e->isReadOnly() != x->Locked) e->setReadOnly(x->Locked);
    BorderOf(e, *x);
    const auto wrap = (x->ScrollBars & 1) != 0 ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth;
    if (e->lineWrapMode() != wrap) e->setLineWrapMode(wrap);
    if (x->TabWidth > 0 && e->tabStopDistance() != x->TabWidth / 15.0) e->setTabStopDistance(x->TabWidth / 15.0);
    QString text = Q(x->Text());
    text.remove('\r');
    bool fresh = false;
    if (e->toPlainText() != text) {
      // New text keeps the view at its end, where an output window grows.
      e->setPlainText(text);
      e->moveCursor(QTextCursor::End);
      e->ensureCursorVisible();
      fresh = true;
    }
    ApplyColours(e, *x, fresh);
  } else if (auto* x = dynamic_cast<TextBox*>(&c)) {
    auto* e = static_cast<QLineEdit*>(w);
    if (e->hasFrame() != (x->BorderStyle != 0)) e->setFrame(x->BorderStyle != 0);
    e->setEchoMode(x->PasswordChar.empty() ? QLineEdit::Normal : QLineEdit::Password);
    e->setReadOnly(x->Locked);
    SetText(e, Q(x->Text()));
    ShowSelection(e, x->SelStart(), x->SelLength(), x->form().ActiveControl() == x);
  } else if (auto* x = dynamic_cast<CommandButton*>(&c)) {
    auto* b = static_cast<QPushButton*>(w);
    if (!x->Caption.empty() || !x->Picture) SetText(b, Q(x->Caption));
    b->setDefault(x->Default);
    // A picture shows beside the caption; a button with neither shows the
    // picture's word.
    const std::string name = x->Picture ? x->Picture->name : std::string();
    // A picture alone on a frame's toolbar button (27 pixels wide, 26 or
    // 27 high) is drawn 20 pixels square, else 16.
    const int side =
        x->Caption.empty() && Px(c.Width) == 27 && (Px(c.Height) == 26 || Px(c.Height) == 27) ? 20 : 16;
    if (const std::string sig = name + "@" + std::to_string(side); cv.signature != sig) {
      cv.signature = sig;
      QPixmap picture = name.empty() ? QPixmap() : DrawPicture(name, QSize(side, side));
      // An "img_" name is an image list's symbol (a legend's buttons).
      if (picture.isNull() && name.rfind("img_", 0) == 0) picture = DrawSymbol(name, QSize(side, side));
      b->setIcon(picture.isNull() ? QIcon() : QIcon(picture));
      if (b->iconSize() != QSize(side, side)) b->setIconSize(QSize(side, side));
    }
    if (x->Caption.empty() && b->icon().isNull() && !name.empty()) SetText(b, Q(PictureWord(name)));
  } else if (auto* x = dynamic_cast<CheckBox*>(&c)) {
    auto* b = static_cast<QCheckBox*>(w);
    SetText(b, Q(x->Caption));
    const Qt::CheckState s =
        x->Value() == vbChecked ? Qt::Checked : x->Value() == vbGrayed ? Qt::PartiallyChecked : Qt::Unchecked;
    if (b->checkState() != s) b->setCheckState(s);
  } else if (auto* x = dynamic_cast<OptionButton*>(&c)) {
    auto* b = static_cast<QRadioButton*>(w);
    SetText(b, Q(x->Caption));
    if (b->isChecked() != x->Value()) b->setChecked(x->Value());
  } else if (auto* x = dynamic_cast<Frame*>(&c)) {
    auto* g = static_cast<QGroupBox*>(w);
    if (g->title() != Q(ShownCaption(x->Caption))) g->setTitle(Q(ShownCaption(x->Caption)));
  } else if (auto* x = dynamic_cast<Panel3D*>(&c)) {
    auto* l = static_cast<QLabel*>(w);
    QString text = Q(ShownCaption(x->Caption));
    if (x->FloodType != 0 && x->FloodShowPct) text = QString("%1%").arg(x->FloodPercent);
    SetText(l, text);
    // A panel two lines high or more wraps its caption at its blanks.
    SetWordWrap(l, x->FloodType == 0 && Px(c.Height) >= 2 * DesignLineHeight(c, l));
    SetAlignment(l, x->Alignment == 0 || x->Alignment == 3 || x->Alignment == 6 ? Qt::AlignLeft | Qt::AlignVCenter
                    : x->Alignment == 2 || x->Alignment == 5 || x->Alignment == 8 ? Qt::AlignRight | Qt::AlignVCenter
                                                                                  : Qt::AlignCenter);
    const QFrame::Shadow shadow = x->BevelOuter == 1 ? QFrame::Sunken : x->BevelOuter == 2 ? QFrame::Raised : QFrame::Plain;
    if (l->frameShadow() != shadow) l->setFrameShadow(shadow);
    const QFrame::Shape shape = x->BevelOuter == 0 ? QFrame::NoFrame : QFrame::Panel;
    if (l->frameShape() != shape) l->setFrameShape(shape);
  } else if (auto* x = dynamic_cast<StatusBar*>(&c)) {
    // A pane for each panel, or the simple text in one pane.
    std::vector<std::string> texts;
    if (x->Style == 1) texts.push_back(x->SimpleText);
    else texts = x->Panels;
    if (texts.empty()) texts.emplace_back();
    ShowPanes(w, texts);
  } else if (auto* x = dynamic_cast<PictureBox*>(&c)) {
    auto* p = static_cast<QFrame*>(w);
    const QFrame::Shape shape = x->BorderStyle == 0 ? QFrame::NoFrame : QFrame::StyledPanel;
    if (p->frameShape() != shape) p->setFrameShape(shape);
  } else if (auto* x = dynamic_cast<Image*>(&c)) {
    // A picture is a name in the model: the view draws the pictures it
    // knows, and shows the word of any other.
    auto* l = static_cast<QLabel*>(w);
    const std::string name = x->Picture ? x->Picture->name : std::string();
    const QSize size(Px(c.Width), Px(c.Height));
    const std::string sig = name + "@" + std::to_string(size.width()) + "x" + std::to_string(size.height());
    if (cv.signature != sig) {
      cv.signature = sig;
      const QPixmap picture = name.empty() ? QPixmap() : DrawPicture(name, size);
      l->setPixmap(picture);
      l->setFrameShape(picture.isNull() && !name.empty() ? QFrame::StyledPanel : QFrame::NoFrame);
      if (picture.isNull()) l->setText(Q(PictureWord(name)));
    }
  } else if (auto* x = dynamic_cast<ComboBox*>(&c)) {
    auto* b = static_cast<QComboBox*>(w);
    QStringList items;
    for (int i = 0; i < x->ListCount(); ++i) items << Q(x->List(i));
    QStringList now;
    for (int i = 0; i < b->count(); ++i) now << b->itemText(i);
    if (items != now) {
      b->clear();
      b->addItems(items);
    }
    if (b->currentIndex() != x->ListIndex()) b->setCurrentIndex(x->ListIndex());
    // The selection is set last: a new index or text moves the caret.
    if (b->isEditable()) {
      SetText(b->lineEdit(), Q(x->Text()));
      ShowSelection(b->lineEdit(), x->SelStart(), x->SelLength(), x->form().ActiveControl() == x);
    }
  } else if (auto* x = dynamic_cast<ListBox*>(&c)) {
    auto* l = static_cast<QListWidget*>(w);
    QStringList items;
    for (int i = 0; i < x->ListCount(); ++i) items << Q(x->List(i));
    QStringList now;
    for (int i = 0; i < l->count(); ++i) now << l->item(i)->text();
    if (items != now) {
      l->clear();
      l->addItems(items);
    }
    if (l->currentRow() != x->ListIndex()) l->setCurrentRow(x->ListIndex());
    // A single-selection list shows its ListIndex selected, and only it (a
    // press that became a drag may have left the current item unselected).
    if (!x->MultiSelect)
      for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->isSelected() != (i == x->ListIndex())) l->item(i)->setSelected(i == x->ListIndex());
    // The selected item's own colours, with the focus or without.
    if (!SystemColor(x->SelBackColor) || !SystemColor(x->SelForeColor)) {
      QPalette p = l->palette();
      const QColor back = Drawn(x->SelBackColor), fore = Drawn(x->SelForeColor);
      bool changed = false;
      const std::pair<QPalette::ColorRole, QColor> roles[] = {{QPalette::Highlight, back},
                                                              {QPalette::HighlightedText, fore}};
      for (const auto group : {QPalette::Active, QPalette::Inactive})
        for (const auto& [role, colour] : roles)
          if (p.color(group, role) != colour) p.setColor(group, role, colour), changed = true;
      if (changed) l->setPalette(p);
    }
    if (x->OwnBars)
      if (auto* bars = dynamic_cast<BarList*>(l)) bars->ShowBars(x->VBar, x->HBar);
    // TopIndex set by code scrolls the list to put that item at its top (as
    // far as the list scrolls); the user's scrolling tells the model.
    const QVariant applied = l->property("pravikTopIndex");
    if ((applied.isValid() ? applied.toInt() : 0) != x->TopIndex) {
      if (x->TopIndex >= 0 && x->TopIndex < l->count())
        l->scrollToItem(l->item(x->TopIndex), QAbstractItemView::PositionAtTop);
      l->setProperty("pravikTopIndex", x->TopIndex);
    }
    if (x->MultiSelect)
      for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->isSelected() != x->Selected(i)) l->item(i)->setSelected(x->Selected(i));
    // A list view's small pictures, each item's own.
    if (x->SmallIcons) {
      const QSize side(std::max(x->PictureSize, 1), std::max(x->PictureSize, 1));
      if (l->iconSize() != side) l->setIconSize(side);
      for (int i = 0; i < l->count() && i < x->ListCount(); ++i) {
        const int image = x->ItemImage(i);
        const Picture p = image >= 0 && image < x->SmallIcons->Count() ? x->SmallIcons->Get(image + 1) : nullptr;
        const std::string name = p ? p->name : std::string();
        // Never empty: a new item has none yet.
        const QString shown = Q("picture " + name + "@" + std::to_string(side.width()));
        QListWidgetItem* item = l->item(i);
        if (item->data(Qt::UserRole + 1).toString() != shown) {
          item->setData(Qt::UserRole + 1, shown);
          item->setIcon(name.empty() ? QIcon() : QIcon(DrawSymbol(name, side)));
        }
      }
    }
    // Where the items' pictures and texts stand from their indents.
    if (l->property("picture_left").toInt() != x->PictureLeft || l->property("text_left").toInt() != x->TextLeft) {
      l->setProperty("picture_left", x->PictureLeft);
      l->setProperty("text_left", std::max(x->TextLeft, 0));
      l->viewport()->update();
    }
    // Each item's indent, its picture and text moved in by it.
    for (int i = 0; i < l->count() && i < x->ListCount(); ++i)
      if (QListWidgetItem* item = l->item(i); item->data(kItemIndentRole).toInt() != x->ItemIndent(i))
        item->setData(kItemIndentRole, x->ItemIndent(i));
    // The editor of an item's text, over the item's text while it is open;
    // the keys reach the list, whose model keeps the text.
    const int edited = x->EditedItem();
    std::optional<QRect> at;
    if (edited >= 0 && edited < l->count()) {
      at = l->visualItemRect(l->item(edited));
      at->setLeft(ItemLeft(l, l->item(edited)) + (x->TextLeft > 0 ? x->TextLeft : x->SmallIcons ? x->PictureColumn() : 0));
    }
    ShowLabelEditor(l->viewport(), at, x->EditText(), x->EditTextSelected());
  } else if (auto* x = dynamic_cast<Grid*>(&c)) {
    auto* t = static_cast<QTableWidget*>(w);
    if (t->rowCount() != x->Rows()) t->setRowCount(x->Rows());
    if (t->columnCount() != x->Cols()) t->setColumnCount(x->Cols());
    for (int col = 0; col < x->Cols(); ++col)
      if (t->columnWidth(col) != Px(x->ColWidth(col))) t->setColumnWidth(col, Px(x->ColWidth(col)));
    // The font the grid is drawn in, and the room its cells leave their
    // text: a pixel either side (GridCellStyle) and the grid line.
    const QFont cells = ShownFont(x->Font, t->font(), QApplication::font(t));
    const int chrome = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1) + (t->showGrid() ? 1 : 0);
    // The grid's selected range, from either end, less its fixed cells.
    const int sel_r0 = std::max(std::min(x->SelStartRow(), x->SelEndRow()), x->FixedRows());
    const int sel_r1 = std::max(x->SelStartRow(), x->SelEndRow());
    const int sel_c0 = std::max(std::min(x->SelStartCol(), x->SelEndCol()), x->FixedCols());
    const int sel_c1 = std::max(x->SelStartCol(), x->SelEndCol());
    bool selection_differs = false;
    // The fixed rows are drawn above the table's rows (which hide them) and
    // stay there as those scroll.
    const int fixed = std::min(x->FixedRows(), x->Rows());
    std::vector<int> fixed_heights;
    for (int r = 0; r < x->Rows(); ++r) {
      if (t->isRowHidden(r) != (r < fixed)) t->setRowHidden(r, r < fixed);
      if (r < fixed) fixed_heights.push_back(Px(x->RowHeight(r)));
      else if (t->rowHeight(r) != Px(x->RowHeight(r))) t->setRowHeight(r, Px(x->RowHeight(r)));
      for (int col = 0; col < x->Cols(); ++col) {
        QTableWidgetItem* item = t->item(r, col);
        if (!item) {
          item = new QTableWidgetItem;
          if (r < x->FixedRows() || col < x->FixedCols()) item->setBackground(QApplication::palette().button());
          t->setItem(r, col, item);
        }
        const QString text = Q(x->TextMatrix(r, col));
        if (item->text() != text) item->setText(text);
        // A column's alignment: its own for the scrollable cells, the fixed
        // one for the fixed rows and columns.
        const int align = r < x->FixedRows() || col < x->FixedCols() ? x->FixedAlignment(col) : x->ColAlignment(col);
        const Qt::Alignment shown =
            (align == 1 ? Qt::AlignRight : align == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
        if (item->textAlignment() != static_cast<int>(shown)) item->setTextAlignment(shown);
        if (r < x->FixedRows()) FitHeading(*item, cells, Px(x->ColWidth(col)) - chrome);
        const bool selected = r >= sel_r0 && r <= sel_r1 && col >= sel_c0 && col <= sel_c1;
        if (item->isSelected() != selected) selection_differs = true;
      }
    }
    if (t->currentRow() != x->Row() || t->currentColumn() != x->Col()) {
      // The current cell moved by code (a walk over a row's cells) leaves
      // the grid scrolled sideways where it was, as its LeftCol stays: only
      // a person scrolls it sideways.
      t->setAutoScroll(false);
      t->setCurrentCell(x->Row(), x->Col());
      t->setAutoScroll(true);
      // Rows further down are scrolled to once the grid is shown (before, it
      // opens at its first row).
      if (t->isVisible() && x->Row() >= fixed && x->Row() < t->rowCount())
        t->scrollTo(t->model()->index(x->Row(), std::max(0, t->columnAt(0))));
    }
    if (auto* heading = dynamic_cast<FixedRowsHeading*>(t->horizontalHeader())) heading->Follow(t, fixed_heights);
    // TopRow set by code scrolls the rows so that that row comes first below
    // the fixed ones (as far as they scroll), once the grid is shown; the
    // grid's model then keeps the row shown first, however the rows were
    // scrolled.
    if (t->isVisible()) {
      const QVariant applied = t->property("pravikTopRowsSet");
      if ((applied.isValid() ? applied.toUInt() : 0u) != x->TopRowsSet()) {
        t->setProperty("pravikTopRowsSet", x->TopRowsSet());
        if (x->TopRow() >= fixed && x->TopRow() < t->rowCount()) {
          t->doItemsLayout();
          t->verticalScrollBar()->setValue(x->TopRow() - fixed);
        }

      }
      KeepShownTopRow(*x, t);
    } else if (t->window()->isHidden() && (t->property("pravikTopRowsSet").isValid()
                                               ? t->property("pravikTopRowsSet").toUInt()
                                               : 0u) != x->TopRowsSet()) {
      // Set before its window is first shown, which this drawing does after
      // its controls: once it is.
      QTimer::singleShot(0, this, [this] { self->Sync(); });
    }
    if (selection_differs) {
      QItemSelection range;
      if (sel_r0 <= sel_r1 && sel_c0 <= sel_c1)
        range.select(t->model()->index(sel_r0, sel_c0), t->model()->index(sel_r1, sel_c1));
      t->selectionModel()->select(range, QItemSelectionModel::ClearAndSelect);
    }
  } else if (auto* x = dynamic_cast<TreeView*>(&c)) {
    auto* t = static_cast<QTreeWidget*>(w);
    if (x->Lines != t->property("branch_lines").toBool()) {
      t->setProperty("branch_lines", x->Lines);
      if (x->Lines) {
        auto* style = new BranchLinesStyle;
        style->setParent(t);
        t->setStyle(style);
      } else {
        t->setStyle(nullptr);
      }
    }
    std::string sig;
    // A node's picture: its image list's picture of its image key (of its
    // selected image while it is the selected node, of its expanded image
    // while it is open).
    auto picture = [x](Node* n) -> std::string {
      const std::string& key = n == x->SelectedItem() && !n->SelectedImage.empty() ? n->SelectedImage
                               : n->Expanded() && !n->ExpandedImage.empty()       ? n->ExpandedImage
                                                                                  : n->Image;
      if (!x->ImageList || key.empty()) return {};
      const Picture p = x->ImageList->Find(key);  // a key the list does not have: no picture
      return p ? p->name : std::string();
    };
    std::function<void(Node*)> walk = [&](Node* n) {
      sig += n->Key() + "\x1f" + n->Text + (n->Expanded() ? "+" : "-") + "\x1e";
      for (Node* ch : n->Children()) walk(ch);
      sig += "\x1d";
    };
    for (Node* n : x->Roots()) walk(n);
    if (sig != cv.signature) {
      // Built anew where it was scrolled to.
      const int scrolled = t->verticalScrollBar()->value();
      t->clear();
      std::function<void(Node*, QTreeWidgetItem*)> add = [&](Node* n, QTreeWidgetItem* above) {
        auto* item = above ? new QTreeWidgetItem(above) : new QTreeWidgetItem(t);
        item->setText(0, Q(n->Text));
        item->setData(0, Qt::UserRole, Q(n->Key()));
        for (Node* ch : n->Children()) add(ch, item);
        item->setExpanded(n->Expanded());
      };
      for (Node* n : x->Roots()) add(n, nullptr);
      t->verticalScrollBar()->setValue(scrolled);
      cv.signature = sig;
    }
    // The pictures follow the nodes' images and the selection without
    // building the items anew (the items stand as the nodes do, the
    // signature being the same).
    std::function<void(Node*, QTreeWidgetItem*)> show = [&](Node* n, QTreeWidgetItem* item) {
      const std::string name = picture(n);
      const QString shown = Q("picture " + name);  // never empty: a new item has none yet
      if (item->data(0, Qt::UserRole + 1).toString() != shown) {
        item->setData(0, Qt::UserRole + 1, shown);
        item->setIcon(0, name.empty() ? QIcon() : QIcon(DrawSymbol(name, QSize(16, 16))));
      }
      const auto& children = n->Children();
      for (int i = 0; i < item->childCount() && i < static_cast<int>(children.size()); ++i)
        show(children[static_cast<std::size_t>(i)], item->child(i));
    };
    const auto& roots = x->Roots();
    for (int i = 0; i < t->topLevelItemCount() && i < static_cast<int>(roots.size()); ++i)
      show(roots[static_cast<std::size_t>(i)], t->topLevelItem(i));
    auto itemOf = [t](const Node* n) -> QTreeWidgetItem* {
      for (QTreeWidgetItemIterator it(t); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == Q(n->Key())) return *it;
      return nullptr;
    };
    // The target of a drag over the tree is drawn as the selection is, the
    // selection plain meanwhile.
    QTreeWidgetItem* target = x->DropHighlight() ? itemOf(x->DropHighlight()) : nullptr;
    if (Node* sel = x->SelectedItem())
      if (QTreeWidgetItem* item = itemOf(sel); item && (t->currentItem() != item || item->isSelected() == (target != nullptr)))
        t->setCurrentItem(item, 0, target ? QItemSelectionModel::Clear : QItemSelectionModel::ClearAndSelect);
    if (!x->SelectedItem() && target && !t->selectedItems().isEmpty()) t->clearSelection();
    const QPalette& colours = QApplication::palette();
    for (QTreeWidgetItemIterator it(t); *it; ++it) {
      const bool lit = *it == target;
      if ((*it)->data(0, Qt::UserRole + 2).toBool() == lit) continue;
      (*it)->setData(0, Qt::UserRole + 2, lit);
      (*it)->setBackground(0, lit ? colours.brush(QPalette::Active, QPalette::Highlight) : QBrush());
      (*it)->setForeground(0, lit ? colours.brush(QPalette::Active, QPalette::HighlightedText) : QBrush());
    }
    // Scrolled to the node that asked to be in view, once for each asking.
    if (x->ScrollRequests() != t->property("pravikScrollRequests").toInt()) {
      t->setProperty("pravikScrollRequests", x->ScrollRequests());
      if (QTreeWidgetItem* item = x->ScrolledTo() ? itemOf(x->ScrolledTo()) : nullptr) t->scrollToItem(item);
    }
    KeepTopRow(*x, t);
    // The editor of a node's text, over the node's text while it is open;
    // the keys reach the tree, whose model keeps the text.
    std::optional<QRect> at;
    if (QTreeWidgetItem* edited = x->EditedNode() ? itemOf(x->EditedNode()) : nullptr) {
      at = t->visualItemRect(edited);
      // Right of the node's picture, drawn in the style's small size where
      // the tree was given no size of its own.
      const int side = t->iconSize().isValid() ? t->iconSize().width()
                                                : t->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, t);
      if (!edited->icon(0).isNull()) at->setLeft(at->left() + side + 4);
    }
    ShowLabelEditor(t->viewport(), at, x->EditText(), x->EditTextSelected());
  } else if (auto* x = dynamic_cast<TabStrip*>(&c)) {
    auto* b = w->findChild<QTabBar*>("tabs");
    while (b->count() > x->Count()) b->removeTab(b->count() - 1);
    for (int i = 1; i <= x->Count(); ++i) {
      if (b->count() < i) b->addTab(QString());
      if (b->tabText(i - 1) != Q(x->Tab(i).caption)) b->setTabText(i - 1, Q(x->Tab(i).caption));
      if (b->tabToolTip(i - 1) != Q(x->Tab(i).tool_tip)) b->setTabToolTip(i - 1, Q(x->Tab(i).tool_tip));
    }
    if (b->currentIndex() != x->SelectedIndex() - 1) b->setCurrentIndex(x->SelectedIndex() - 1);
    const int row = b->sizeHint().height();
    const QRect bar(0, 0, Px(c.Width), row);
    if (b->geometry() != bar) b->setGeometry(bar);
    auto* page = w->findChild<QFrame*>("page");
    const QRect below(0, row - 1, Px(c.Width), std::max(0, Px(c.Height) - row + 1));
    if (page->geometry() != below) page->setGeometry(below);
    if (w->children().indexOf(page) != 0) page->lower();
  } else if (auto* x = dynamic_cast<TabDialog*>(&c)) {
    auto* b = w->findChild<QTabBar*>("tabs");
    while (b->count() > x->Tabs()) b->removeTab(b->count() - 1);
    for (int i = 0; i < x->Tabs(); ++i) {
      if (b->count() <= i) b->addTab(QString());
      if (b->tabText(i) != Q(x->TabCaption(i))) b->setTabText(i, Q(x->TabCaption(i)));
      if (b->isTabEnabled(i) != x->TabEnabled(i)) b->setTabEnabled(i, x->TabEnabled(i));
    }
    if (b->currentIndex() != x->Tab()) b->setCurrentIndex(x->Tab());
    const QRect bar(0, 0, Px(c.Width), b->sizeHint().height());
    if (b->geometry() != bar) b->setGeometry(bar);
  }

  if (IsContainer(c))
    ApplyBackColor(w, c.BackColor, true);
  else if (dynamic_cast<Label*>(&c) || dynamic_cast<TextBox*>(&c))
    ApplyBackColor(w, c.BackColor);
  if (auto* x = dynamic_cast<TextBox*>(&c))
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) SurfaceOf(e, *x);
  ApplyForeColor(w, c.ForeColor);
  ApplyFont(w, c.Font, c.Width > 0 ? Px(c.Width) : 0, c.Height > 0 ? Px(c.Height) : 0, Q(c.FontGroup));
  // The height of the rows a list draws in its font and pictures, for a
  // model that counts in them.
  if (auto* x = dynamic_cast<ListBox*>(&c))
    if (auto* l = qobject_cast<QListWidget*>(w); l && l->count() > 0 && l->sizeHintForRow(0) > 0)
      x->DrawnItemHeight = (l->sizeHintForRow(0) + l->spacing()) * 15;
  if (auto* x = dynamic_cast<TextSurface*>(&c)) SyncTextSurface(*x, static_cast<TextSurfaceWidget*>(w));
  if (auto* x = dynamic_cast<ListBox*>(&c))
    if (auto* l = qobject_cast<QListWidget*>(w); l && l->isVisible()) {
      x->DrawnViewHeight = l->viewport()->height() * 15;
      x->DrawnViewWidth = l->viewport()->width() * 15;
    }
  if (w->toolTip() != Q(c.ToolTipText)) w->setToolTip(Q(c.ToolTipText));
  // The control's own pointer while the mouse is over it (the screen's
  // goes before it, ShowPointer).
  if (c.MousePointer == vbDefault) {
    if (w->testAttribute(Qt::WA_SetCursor)) w->unsetCursor();
  } else if (const Qt::CursorShape shape = ControlPointerShape(c.MousePointer);
             !w->testAttribute(Qt::WA_SetCursor) || w->cursor().shape() != shape) {
    w->setCursor(shape);
  }

  QRect g;
  if (auto* line = dynamic_cast<LineControl*>(&c)) {
    // Its box holds the line and its width.
    const int width = std::max(1, line->BorderWidth);
    const QPoint a(Px(line->X1), Px(line->Y1)), b(Px(line->X2), Px(line->Y2));
    g = QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())), QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())))
            .adjusted(-(width - 1) / 2, -(width - 1) / 2, width / 2, width / 2);
    static_cast<LineWidget*>(w)->SetLine(QLine(a - g.topLeft(), b - g.topLeft()), Drawn(line->BorderColor), width);
  } else if (Unplaced(c)) {
    g = w->geometry();  // FlowUnplaced places it
  } else if (c.Width <= 0 && c.Height <= 0) {
    // Placed but not sized: its natural size where the model puts it.
    g = QRect(QPoint(Px(c.Left), Px(c.Top)), w->sizeHint());
  } else if (w->isWindow()) {
    g = FloatingGeometry(v, c, w);
    if (w->pos() != g.topLeft()) AskedToStand(w, g.topLeft());
  } else {
    g = PxRect(c.Left, c.Top, c.Width, c.Height);
  }
  if (w->geometry() != g) w->setGeometry(g);
  cv.geometry = g;
  w->setEnabled(c.Enabled());
  bool visible = c.Visible() && page_shown;
  // A floating box's window is first shown once its form's window is: the
  // window manager keeps it above that window only when it knows that
  // window already.
  if (const QWindow* form_window = v.top()->windowHandle();
      visible && w->isWindow() && w->isHidden() && (form_window == nullptr || !form_window->isExposed()))
    visible = false;
  if (w->isHidden() == visible) w->setVisible(visible);
}

QSize Renderer::Impl::Needed(WindowView& v) const {
  // Only what the renderer lined up itself: a control that the form placed
  // beyond its edge is cut off there, as the form's design has it (buttons
  // kept outside the visible area for the keyboard and the menus).
  QRect r;
  for (QWidget* w : v.client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (auto it = control_of.find(w); !w->isHidden() && w != v.mdi.data() && it != control_of.end() && Unplaced(*it->second))
      r |= w->geometry();
  if (r.isNull()) return {};
  const int margin = 8;
  QSize need(r.right() + 1 + margin, r.bottom() + 1 + margin);
  // Never beyond the screen.
  if (QScreen* screen = QApplication::primaryScreen()) need = need.boundedTo(screen->availableSize());
  return need;
}

void Renderer::Impl::Follow(Form* form) {
  auto it = windows.find(form);
  if (it == windows.end() || !Shown(form) || syncing) return;
  WindowView& v = *it->second;
  // The state a person gave the window with the buttons of its title bar
  // (or the window manager's) becomes the form's: else the next drawing
  // puts it back. One the program gave its form since the window was last
  // drawn is the drawing's to show.
  if (QWidget* top = v.top()) {
    const int state = StateShown(*top);
    const bool restored = v.main && v.state == vbMaximized && state == vbNormal;
    // A window whose form has no minimise button is not minimised from
    // outside (a window manager may draw the button regardless): it is shown
    // again at once as it was, and its form keeps its state. A modal window
    // hidden so would leave the program blocked with nothing on the screen to
    // bring it back. The form decides, not the window's flags.
    if (v.main && state == vbMinimized && v.state != vbMinimized && form->WindowState() == v.state &&
        !OffersMinimise(*form)) {
      v.main->setWindowState(v.main->windowState() & ~Qt::WindowMinimized);
      return;
    }
    if (state != v.state && form->WindowState() == v.state) {
      self->Act([form, state] {
        if (Shown(form)) form->SetWindowState(state);
      });
      // Its Resize may have closed it.
      if (auto again = windows.find(form); again == windows.end() || again->second.get() != &v) return;
    }
    // Maximised, it has the size of the frame's area or of the screen, which
    // its form takes up and lays out; minimised, it keeps the size to come
    // back to.
    if (state == vbMinimized) return;
    // Just restored, a window may still have its maximised size and place: a
    // window manager may tell the state before the size it gives back, which
    // comes with a Resize (and so a Follow) of its own. Taken up or moved back
    // onto the screen now, the window would ask for the maximised size
    // again, and be given it.
    if (restored) return;
  }
  if (v.main) {
    if (!v.main->isMaximized()) {
      LearnFrame(*v.main);
      const QRect frame = v.main->frameGeometry();
      // A frame over the screen's edge is moved back onto the screen.
      if (QScreen* screen = v.main->screen()) {
        const QRect area = screen->availableGeometry();
        if (frame.width() <= area.width() && frame.height() <= area.height() && !area.contains(frame)) {
          QPoint to = frame.topLeft();
          to.setX(std::max(area.left(), std::min(to.x(), area.right() + 1 - frame.width())));
          to.setY(std::max(area.top(), std::min(to.y(), area.bottom() + 1 - frame.height())));
          v.main->move(to);
          return;
        }
      }
    }
    FollowFloating(v);
    const QRect now(v.main->pos(), v.client->size());
    if (now == v.geometry) return;
    v.geometry = now;
    self->Act([form, now] {
      if (Shown(form))
        form->Move(now.x() * 15.0, now.y() * 15.0, now.width() * 15.0 + form->BorderWidth,
                   now.height() * 15.0 + form->BorderHeight);
    });
  } else if (v.sub) {
    const QRect now = v.sub->geometry();
    if (now == v.geometry) return;
    v.geometry = now;
    self->Act([form, now] {
      if (Shown(form)) form->Move(now.x() * 15.0, now.y() * 15.0, now.width() * 15.0, now.height() * 15.0);
    });
  }
}

// Unplaced controls go in columns down their container, in the order the
// form declares them, at their natural size, a new column when one is full.
void Renderer::Impl::FlowUnplaced(WindowView& v) {
  std::map<QWidget*, std::vector<QWidget*>> by_parent;
  std::vector<QWidget*> parents;
  for (Control* c : v.form->Controls()) {
    auto it = v.controls.find(c);
    if (it == v.controls.end() || !it->second.widget || !Unplaced(*c) || it->second.widget->isHidden()) continue;
    QWidget* w = it->second.widget;
    if (!by_parent.count(w->parentWidget())) parents.push_back(w->parentWidget());
    by_parent[w->parentWidget()].push_back(w);
  }
  // Inner containers first, the deepest before those that hold them: an
  // unplaced frame or panel is then made as large as what was lined up in
  // it, however the form declares them.
  std::set<QWidget*> unplaced_widgets;
  for (auto& [p, ws] : by_parent) unplaced_widgets.insert(ws.begin(), ws.end());
  std::map<QWidget*, int> depth;
  for (QWidget* p : parents)
    for (QWidget* up = p; up && up != v.client.data(); up = up->parentWidget()) ++depth[p];
  std::stable_sort(parents.begin(), parents.end(), [&](QWidget* a, QWidget* b) { return depth[a] > depth[b]; });
  std::map<QWidget*, QSize> fitted;
  const int gap = 4;
  for (QWidget* parent : parents) {
    int x = gap, y = gap, column = 0;
    if (qobject_cast<QGroupBox*>(parent)) y += parent->fontMetrics().height();
    // Below what the form placed in the container, so as to cover none of it.
    int top = y;
    for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (!w->isHidden() && !unplaced_widgets.count(w) && control_of.count(w) && w != v.mdi.data())
        top = std::max(top, w->geometry().bottom() + 1 + gap);
    y = top;
    // Columns are as high as their container; on the form's surface, which
    // grows to hold them, as high as most screens.
    int bottom = !unplaced_widgets.count(parent) && parent->height() > 0 ? parent->height() : 1 << 20;
    if (parent == v.client.data()) bottom = std::max(bottom, 640);
    for (QWidget* w : by_parent[parent]) {
      QSize size = w->sizeHint().expandedTo(QSize(16, 16));
      if (auto f = fitted.find(w); f != fitted.end()) size = size.expandedTo(f->second);
      if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) size.setWidth(std::max(size.width(), 160));
      if (y > top && y + size.height() > bottom) {
        x += column + gap;
        y = top;
        column = 0;
      }
      const QRect g(QPoint(x, y), size);
      if (w->geometry() != g) w->setGeometry(g);
      y += size.height() + gap;
      column = std::max(column, size.width());
    }
    if (unplaced_widgets.count(parent)) fitted[parent] = QSize(x + column + gap, y);
  }
}

void Renderer::Impl::LearnFrame(QWidget& window) {
  if (window.isMaximized() || window.isMinimized()) return;
  const QRect inside = window.geometry(), frame = window.frameGeometry();
  // A frame that does not hold its window is not known yet: a window
  // manager may give a window its frame 1 by 1 first and size it later.
  if (frame != inside && frame.contains(inside))
    frame_margins = QMargins(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                             frame.bottom() - inside.bottom());
}

// ---- what a person does -------------------------------------------------------

void Renderer::Impl::ShowFocusedSelection(QWidget* window) {
  for (auto& [form, view] : windows) {
    QWidget* top = view->top();
    if (!top || top->window() != window) continue;
    Control* c = form->ActiveControl();
    auto cv = c ? view->controls.find(c) : view->controls.end();
    if (cv == view->controls.end() || !cv->second.widget) continue;
    if (auto* x = dynamic_cast<TextBox*>(c)) {
      if (auto* e = qobject_cast<QLineEdit*>(cv->second.widget)) ShowSelection(e, x->SelStart(), x->SelLength(), true);
    } else if (auto* x = dynamic_cast<ComboBox*>(c)) {
      if (auto* b = qobject_cast<QComboBox*>(cv->second.widget); b && b->lineEdit())
        ShowSelection(b->lineEdit(), x->SelStart(), x->SelLength(), true);
    }
  }
}

bool Renderer::Impl::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
    // Files dragged from outside onto a window that accepts them: the drop
    // is taken, the files left alone.
    auto it = form_of.find(watched);
    auto* drag = static_cast<QDropEvent*>(event);
    if (it == form_of.end() || !it->second->AcceptsDroppedFiles || !drag->mimeData() || !drag->mimeData()->hasUrls())
      return false;
    drag->acceptProposedAction();
    return true;
  }
  if (type == QEvent::WindowActivate || type == QEvent::WindowDeactivate)
    if (auto it = form_of.find(watched); it != form_of.end() && watched->isWidgetType() &&
                                         static_cast<QWidget*>(watched)->isWindow())
      ShowFocusedSelection(static_cast<QWidget*>(watched));
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
    // A press in a child window of a frame that is not the active window
    // activates the child when the frame's activation arrives.
    QMdiSubWindow* sub = nullptr;
    for (auto* w = qobject_cast<QWidget*>(watched); w && !sub; w = w->parentWidget()) sub = qobject_cast<QMdiSubWindow*>(w);
    pressed_sub = sub && form_of.count(sub) && !sub->isActiveWindow() ? sub : nullptr;
  } else if (type == QEvent::WindowActivate && form_of.count(watched)) {
    // Once the activation is through, a press before it is taken up or
    // has been passed over.
    QTimer::singleShot(0, this, [this] { pressed_sub = nullptr; });
  }
  if (type == QEvent::Move && event->spontaneous() && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->isWindow() && control_of.count(watched))
    AnsweredStanding(static_cast<QWidget*>(watched), static_cast<QMoveEvent*>(event)->pos());
  if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::WindowStateChange) {
    auto it = form_of.find(watched);
    if (it != form_of.end()) {
      auto view = windows.find(it->second);
      if (view != windows.end() && watched == view->second->top()) {
        Form* f = it->second;
        QTimer::singleShot(0, this, [this, f] { Follow(f); });
      }
    }
    return false;
  }
  if (type == QEvent::MouseMove) {
    if (auto it = workspace_of.find(watched); it != workspace_of.end()) {
      auto* m = static_cast<QMouseEvent*>(event);
      Form* f = it->second;
      if (m->buttons() == Qt::NoButton) {
        QWidget* client = self->Client(*f);
        const QPoint at = client ? client->mapFromGlobal(m->globalPosition().toPoint()) : QPoint();
        const int shift = ShiftBits(m->modifiers());
        self->Act([f, shift, at] {
          if (Shown(f)) f->RaiseWith(f->MouseMove, "MouseMove", "0", 0, shift, at.x() * 15, at.y() * 15);
        });
      }
      return false;
    }
  }
  if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && !syncing && InContextHelp() &&
      !Ended()) {
    // The press of the context-help mode: help on what it lands on, not
    // the press itself. On a menu bar or an open menu it opens or chooses
    // (the chosen item's help).
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && (qobject_cast<QMenuBar*>(w) || qobject_cast<QMenu*>(w))) return false;
    auto* m = static_cast<QMouseEvent*>(event);
    const QPoint global = m->globalPosition().toPoint();
    auto [on, surface] = Under(global, watched, nullptr);
    Form* form = on ? &on->form() : surface;
    context_help_release = m->button();
    press.reset();
    self->Act([form, on] {
      if (!form || !Shown(form)) return LeaveContextHelp();
      if (Form* modal = internal::TopModal(); modal && modal != form) return;
      internal::ContextHelpPress(*form, on);
    });
    return true;
  }
  if (type == QEvent::MouseButtonRelease && context_help_release != Qt::NoButton &&
      static_cast<QMouseEvent*>(event)->button() == context_help_release) {
    context_help_release = Qt::NoButton;
    return true;
  }
  auto control = control_of.find(watched);
  Control* c = control == control_of.end() ? nullptr : control->second;
  if (type == QEvent::Close) {
    // A floating control's window goes by its own close box only.
    if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow() && control_of.count(watched)) {
      event->ignore();
      return true;
    }
    auto it = form_of.find(watched);
    if (it == form_of.end()) return false;
    auto view = windows.find(it->second);
    if (view == windows.end() || watched != view->second->top()) return false;
    // Windows go by hiding and deletion, never by close(): a close is the
    // user's close box (or the window manager's), which the model decides.
    event->ignore();
    Form* f = it->second;
    self->Act([f] {
      if (f->ControlBox && f->BorderStyle != 0) f->Close();
    });
    return true;
  }
  if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride || type == QEvent::KeyRelease) {
    // The keys of an open list (a combo box's) or menu are its own: Escape
    // closes it, Enter and the arrows choose in it, and none reaches the
    // window below, not even once the list has closed on the key.
    if (auto* w = qobject_cast<QWidget*>(watched); w && w->window()->windowType() == Qt::Popup) return false;
  }
  if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) {
    if (!c && !form_of.count(watched)) return false;
    if (type == QEvent::ShortcutOverride) {
      event->accept();  // every key goes to the run time, none to Qt's shortcuts
      return true;
    }
    auto* k = static_cast<QKeyEvent*>(event);
    int code = 0, shift = 0, ascii = 0;
    Form* keyed = c ? &c->form() : form_of[watched];
    if (OpenMenuByKey(*k, keyed)) return true;
    if (KeyOf(*k, code, shift, ascii)) {
      self->Act([=] { internal::DeliverKey(code, shift, ascii); });
    } else if (TypedText(*k)) {
      // Other characters are typed as the scripted user types text: whole,
      // in UTF-8.
      const std::string text = k->text().toStdString();
      self->Act([text] { internal::TypeText(text); });
    }
    return true;
  }
  if (type == QEvent::KeyRelease) return c || form_of.count(watched);
  if (type == QEvent::Leave) {
    // The pointer gone from a control's widget (not from one of the parts
    // inside it) is the control's MouseLeave; a disabled control has none,
    // as it has no moves.
    if (!c || watched != self->Widget(*c)) return false;
    auto leave = [c] {
      if (c->Reachable()) c->Raise(c->MouseLeave, "MouseLeave");
    };
    if (!syncing) {
      self->Act(leave);
      return false;
    }
    // A window shown or hidden while the view follows the model (a modal
    // dialog opening over the pointer): once that is done, for the control
    // still there and still left.
    QTimer::singleShot(0, this, [this, w = QPointer<QWidget>(static_cast<QWidget*>(watched)), c, leave] {
      auto it = w ? control_of.find(w.data()) : control_of.end();
      if (it != control_of.end() && it->second == c && !w->underMouse()) self->Act(leave);
    });
    return false;
  }
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonDblClick)
    return false;
  Form* f = nullptr;
  if (!c) {
    auto it = form_of.find(watched);
    // Only the surface of a form, not its frame or menu bar.
    if (it == form_of.end()) return false;
    auto view = windows.find(it->second);
    if (view == windows.end() || watched != view->second->client.data()) return false;
    // A press that a control's widget let through (an editable combo box
    // pressed beside its edit field) is the control's, not the surface's.
    auto* client = static_cast<QWidget*>(watched);
    for (QWidget* w = client->childAt(static_cast<QMouseEvent*>(event)->position().toPoint()); w && w != client;
         w = w->parentWidget())
      if (control_of.count(w)) return false;
    f = it->second;
  } else if (dynamic_cast<ComboBox*>(c) || dynamic_cast<TabStrip*>(c) || dynamic_cast<TabDialog*>(c)) {
    // Combo boxes and tab strips take the mouse themselves and report
    // through their signals; a press in a combo box (its edit field or its
    // arrow) gives it the program's focus first, as a click in any field.
    if (type == QEvent::MouseButtonPress && dynamic_cast<ComboBox*>(c) && !syncing)
      self->Act([c] {
        if (c->Reachable() && !c->HasFocus()) internal::FocusTo(c);
      });
    return false;
  } else if (qobject_cast<QScrollBar*>(watched) || qobject_cast<QScrollBar*>(watched->parent())) {
    // The scroll bars of lists, grids and trees scroll them.
    return false;
  }
  return Mouse(watched, static_cast<QMouseEvent*>(event), c, f);
}

namespace {
// The tree's item at a point of the tree widget; nullptr when none.
QTreeWidgetItem* TreeItemAt(QTreeWidget* t, const QPoint& at) {
  return t->itemAt(t->viewport()->mapFrom(t, at));
}
}  // namespace

void Renderer::Impl::KeepShownTopRow(Grid& grid, QTableWidget* t) {
  const int row = t->rowAt(0);
  if (row >= 0) grid.KeepShownTopRow(row);
}

void Renderer::Impl::KeepTopIndex(ListBox& list, QListWidget* l) const {
  QListWidgetItem* top = l->itemAt(QPoint(1, 1));
  const int row = top ? l->row(top) : 0;
  list.TopIndex = row;
  l->setProperty("pravikTopIndex", row);
}

std::pair<Twips, Twips> Renderer::Impl::ModelPoint(Control& c, const QPoint& global) const {
  QWidget* w = self->Widget(c);
  if (!w) return {0, 0};
  const QPoint at = w->mapFromGlobal(global);
  if (auto* list = dynamic_cast<ListBox*>(&c)) {
    auto* l = qobject_cast<QListWidget*>(w);
    if (!l || list->ItemHeight <= 0) return {at.x() * 15.0, at.y() * 15.0};
    KeepTopIndex(*list, l);
    // The model counts rows of ItemHeight from TopIndex: the point becomes
    // the one at the same share of the height of the row of the item shown
    // under it; below the last item, past the model's last row.
    const QPoint in = l->viewport()->mapFrom(l, at);
    Twips row = list->ListCount(), inside = 0;
    if (QListWidgetItem* item = l->itemAt(in)) {
      const QRect r = l->visualItemRect(item);
      row = l->row(item);
      inside = r.height() > 0 ? list->ItemHeight * std::clamp(in.y() - r.top(), 0, r.height() - 1) / r.height() : 0;
    }
    // Rows of the model taller than those drawn: the point stays inside the
    // list.
    const Twips y = (row - list->TopIndex) * list->ItemHeight + inside;
    return {at.x() * 15.0, list->Height > 0 ? std::min(y, list->Height - 1) : y};
  }
  auto* tree = dynamic_cast<TreeView*>(&c);
  auto* t = qobject_cast<QTreeWidget*>(w);
  if (!tree || !t) return {at.x() * 15.0, at.y() * 15.0};
  // The model finds a node by rows of RowHeight from TopRow and indents of
  // Indentation: the point becomes the one the model gives the node shown
  // under it.
  KeepTopRow(*tree, t);
  const std::vector<Node*> shown = tree->VisibleNodes();
  Twips row = static_cast<Twips>(shown.size());
  int depth = 0;
  Twips inside = 0;
  if (QTreeWidgetItem* item = TreeItemAt(t, at)) {
    const std::string key = item->data(0, Qt::UserRole).toString().toStdString();
    for (std::size_t i = 0; i < shown.size(); ++i)
      if (shown[i]->Key() == key) {
        row = static_cast<Twips>(i);
        for (Node* p = shown[i]->Parent(); p; p = p->Parent()) ++depth;
        const QRect r = t->visualItemRect(item);
        inside = std::max(0, t->viewport()->mapFrom(t, at).x() - r.left()) * 15.0;
        break;
      }
  }
  return {depth * tree->Indentation + inside, (row - tree->TopRow) * tree->RowHeight + tree->RowHeight / 2};
}

std::pair<Control*, Form*> Renderer::Impl::Under(const QPoint& global, QObject* hint, Control* except) const {
  auto find = [&](QObject* o) -> std::pair<Control*, Form*> {
    for (; o; o = o->parent()) {
      if (auto it = control_of.find(o); it != control_of.end()) {
        if (dynamic_cast<MenuItem*>(it->second)) continue;
        return {it->second, nullptr};
      }
      if (auto it = form_of.find(o); it != form_of.end()) {
        auto view = windows.find(it->second);
        if (view != windows.end() && o == view->second->client.data()) return {nullptr, it->second};
      }
    }
    return {nullptr, nullptr};
  };
  if (hint) {
    auto found = find(hint);
    if ((found.first && found.first != except) || found.second) {
      // The widget under the mouse may lie in front of the one that got
      // the event.
      if (QWidget* w = QApplication::widgetAt(global)) {
        auto at = find(w);
        if (at.first || at.second) return at;
      }
      return found;
    }
  }
  if (QWidget* w = QApplication::widgetAt(global)) return find(w);
  return {nullptr, nullptr};
}

bool Renderer::Impl::Mouse(QObject* watched, QMouseEvent* m, Control* c, Form* f) {
  const QPoint global = m->globalPosition().toPoint();
  const int shift = ShiftBits(m->modifiers());
  QEvent::Type type = m->type();
  if (type == QEvent::MouseButtonDblClick && (c != last_press_control || f != last_press_form))
    type = QEvent::MouseButtonPress;
  if (type == QEvent::MouseButtonPress) {
    last_press_control = c;
    last_press_form = f;
    last_press_owner = c ? &c->form() : f;
  }
  switch (type) {
    case QEvent::MouseButtonPress:
      // A press whose release went elsewhere (to a list or a menu that
      // took the mouse) is over: this one does not continue it.
      if (press && (m->button() == press->button || !(m->buttons() & press->button))) press.reset();
      if (press) return true;  // another button while one is held
      press = Press{c, f, global, m->button(), shift, false, c ? &c->form() : f};
      if (c && dynamic_cast<Image*>(c) && c->DragMode != vbAutomatic && !InContextHelp() && c->Reachable()) {
        // A picture (a toolbar's button) has its MouseDown at the press:
        // while the button is held it shows what its press made of it.
        press->down = true;
        auto [x, y] = ModelPoint(*c, global);
        const int button = Button(m->button());
        self->Act([this, c, button, shift, x, y] {
          const bool reached = c->UserPress(button, shift, x, y);
          if (press && press->control == c) press->reached = reached;
        });
        return true;
      }
      if (f) {
        // A press on a window's own surface activates it.
        if (ActiveForm() != f) self->Act([f] {
            Form* modal = internal::TopModal();
            if (!modal || modal == f) ActivateForm(*f);
          });
      }
      return true;
    case QEvent::MouseMove: {
      if (!press) {
        // The pointer over a control with no button held (pictures track
        // it: the toolbar's hints).
        if (c && c->Reachable() && m->buttons() == Qt::NoButton) {
          auto [x, y] = ModelPoint(*c, global);
          self->Act([c, shift, x, y] { c->RaiseWith(c->MouseMove, "MouseMove", "0", 0, shift, x, y); });
        } else if (c && m->buttons() == Qt::NoButton) {
          // A disabled control lets the pointer through: the move is that
          // of the nearest container it can reach, else of the window's
          // surface.
          Control* up = c->container();
          while (up && !up->Reachable()) up = up->container();
          Form* owner = &c->form();
          if (up) {
            auto [x, y] = ModelPoint(*up, global);
            self->Act([up, shift, x, y] {
              if (up->Reachable()) up->RaiseWith(up->MouseMove, "MouseMove", "0", 0, shift, x, y);
            });
          } else if (QWidget* client = Shown(owner) && owner->Enabled() ? self->Client(*owner) : nullptr) {
            const QPoint at = client->mapFromGlobal(global);
            self->Act([owner, shift, at] {
              if (Shown(owner) && owner->Enabled())
                owner->RaiseWith(owner->MouseMove, "MouseMove", "0", 0, shift, at.x() * 15, at.y() * 15);
            });
          }
        } else if (!c && f && m->buttons() == Qt::NoButton) {
          // Over the window's own surface.
          QWidget* client = self->Client(*f);
          const QPoint at = client ? client->mapFromGlobal(global) : QPoint();
          self->Act([f, shift, at] {
            if (Shown(f)) f->RaiseWith(f->MouseMove, "MouseMove", "0", 0, shift, at.x() * 15, at.y() * 15);
          });
        }
        return true;
      }
      Control* source = press->control;
      // A tree's items are dragged with either button, as its own drags
      // begin; anything else with the left one.
      const bool drags = press->button == Qt::LeftButton ||
                         (press->button == Qt::RightButton && dynamic_cast<TreeView*>(source) != nullptr);
      if (!source || !drags) return true;
      const int held = Button(press->button);
      if (!press->moved) {
        const QPoint moved = global - press->global;
        if (source->DragDistance >= 0 ? std::max(std::abs(moved.x()), std::abs(moved.y())) <= source->DragDistance
                                      : moved.manhattanLength() < QApplication::startDragDistance())
          return true;
        press->moved = true;
        auto [x, y] = ModelPoint(*source, press->global);
        const int s = press->shift;
        if (press->down)
          // Pressed already: code may begin the drag on this first move.
          self->Act([source, x, y, s, held] {
            if (DragSource() != source && source->Reachable()) internal::FirstHeldMove(*source, x, y, s, held);
          });
        else
          self->Act([source, x, y, s, held] { internal::PressForDrag(*source, x, y, s, held); });
      }
      if (DragSource() == source) {
        DragMotion(*source, global, watched);
      } else if (source->Reachable()) {
        auto [x, y] = ModelPoint(*source, global);
        self->Act([source, shift, x, y, held] {
          source->RaiseWith(source->MouseMove, "MouseMove", std::to_string(held), held, shift, x, y);
        });
      }
      return true;
    }
    case QEvent::MouseButtonRelease: {
      if (!press || m->button() != press->button) return true;
      const Press p = *press;
      press.reset();
      if (p.form) {
        Form* form = p.form;
        const int button = Button(p.button);
        QWidget* client = self->Client(*form);
        const QPoint at = client ? client->mapFromGlobal(global) : QPoint();
        self->Act([form, button, shift = p.shift, at] {
          if (Shown(form)) internal::ClickForm(*form, button, shift, at.x() * 15.0, at.y() * 15.0);
        });
        return true;
      }
      Control* source = p.control;
      if (!p.moved && p.down && DragSource() != source) {
        // Its press went down already: the release, and its click.
        auto [x, y] = ModelPoint(*source, global);
        const int button = Button(p.button);
        self->Act([source, shift = p.shift, x, y, button, reached = p.reached] {
          source->UserRelease(button, shift, x, y);
          if (button == vbLeftButton && reached && source->Reachable()) source->Raise(source->Click, "Click");
        });
        return true;
      }
      if (!p.moved && !p.down) {
        Click(*source, global, p.button, p.shift);
        return true;
      }
      if (DragSource() == source) {
        Drop(*source, global, watched);
        return true;
      }
      // Moved with no drag begun: the release, and the click when it is
      // let go over the control.
      auto [x, y] = ModelPoint(*source, global);
      QWidget* w = self->Widget(*source);
      const bool inside = w && w->rect().contains(w->mapFromGlobal(global));
      const int button = Button(p.button);
      self->Act([source, shift = p.shift, x, y, inside, button] {
        source->UserRelease(button, shift, x, y);
        if (button == vbLeftButton && inside && source->Reachable()) source->Raise(source->Click, "Click");
      });
      return true;
    }
    case QEvent::MouseButtonDblClick:
      // Qt's second press of a double click: its first made a click.
      if (press || m->button() != Qt::LeftButton) return true;
      if (c) SecondClick(*c, global);
      else if (f)
        self->Act([f] {
          if (Shown(f)) f->Raise(f->DblClick, "DblClick");
        });
      return true;
    default:
      return false;
  }
}

void Renderer::Impl::Click(Control& c, const QPoint& global, Qt::MouseButton qt_button, int shift) {
  const int button = Button(qt_button);
  auto [x, y] = ModelPoint(c, global);
  QWidget* w = self->Widget(c);
  const QPoint at = w ? w->mapFromGlobal(global) : QPoint();
  Control* p = &c;
  if (qt_button == Qt::LeftButton && w) {
    if (auto* tree = dynamic_cast<TreeView*>(p)) {
      auto* t = static_cast<QTreeWidget*>(w);
      if (QTreeWidgetItem* item = TreeItemAt(t, at)) {
        const std::string key = item->data(0, Qt::UserRole).toString().toStdString();
        // Left of the item's text: its box that opens and closes it.
        const bool box = item->childCount() > 0 && t->viewport()->mapFrom(t, at).x() < t->visualItemRect(item).left();
        if (box) self->Act([tree, key] { tree->UserToggleNode(key); });
        else self->Act([tree, key] { tree->UserClickNode(key); });
        return;
      }
    } else if (auto* list = dynamic_cast<ListBox*>(p)) {
      auto* l = static_cast<QListWidget*>(w);
      if (QListWidgetItem* item = l->itemAt(l->viewport()->mapFrom(l, at))) {
        const int i = l->row(item);
        // Left of the item's text, where its picture stands: a press on the
        // picture.
        const int x = l->viewport()->mapFrom(l, at).x(), left = ItemLeft(l, item);
        const int text_left = TextLeftOf(l);
        const int picture_from = text_left > 0 ? left + PictureLeftOf(l) : left;
        const bool picture = list->PictureClicks && !item->icon().isNull() && x >= picture_from &&
                             x < picture_from + l->iconSize().width() + (text_left > 0 ? 0 : 4);
        // The press where it was, for the list's MouseDown and MouseUp.
        const std::pair<Twips, Twips> point = ModelPoint(c, global);
        if (picture) self->Act([list, i, point] {
            if (i < list->ListCount() && list->PictureClicks && list->SmallIcons && list->ItemImage(i) >= 0)
              list->UserClickItemPicture(i, point.first, point.second);
          });
        else if (text_left > 0 && x < left + text_left)
          // Before the item's text and off its picture: a press on neither.
          self->Act([list, button, shift, point] {
            if (!list->Reachable()) return;
            list->UserPress(button, shift, point.first, point.second);
            list->UserRelease(button, shift, point.first, point.second);
          });
        else self->Act([list, i, point] {
            if (i < list->ListCount()) list->UserClickItem(i, point.first, point.second);
          });
        return;
      }
    } else if (auto* grid = dynamic_cast<Grid*>(p)) {
      const std::pair<int, int> cell = GridCellAt(static_cast<QTableWidget*>(w), global);
      const int r = cell.first, col = cell.second;
      if (r >= 0 && col >= 0) {
        self->Act([grid, r, col] { grid->UserClickCell(r, col); });
        return;
      }
    }
  }
  self->Act([p, button, shift, x, y] { p->UserClick(button, shift, x, y); });
}

void Renderer::Impl::SecondClick(Control& c, const QPoint& global) {
  Control* p = &c;
  if (auto* tree = dynamic_cast<TreeView*>(p)) {
    auto* t = qobject_cast<QTreeWidget*>(self->Widget(c));
    if (QTreeWidgetItem* item = t ? TreeItemAt(t, t->mapFromGlobal(global)) : nullptr) {
      const std::string key = item->data(0, Qt::UserRole).toString().toStdString();
      self->Act([tree, key] {
        if (tree->Reachable() && tree->Exists(key)) tree->UserSecondClickNode(key);
      });
      return;
    }
  } else if (auto* list = dynamic_cast<ListBox*>(p)) {
    auto* l = qobject_cast<QListWidget*>(self->Widget(c));
    if (QListWidgetItem* item = l ? l->itemAt(l->viewport()->mapFromGlobal(global)) : nullptr) {
      const int i = l->row(item);
      self->Act([list, i] {
        if (list->Reachable() && i < list->ListCount()) list->UserSecondClickItem(i);
      });
      return;
    }
  }
  self->Act([p] {
    if (p->Reachable()) p->Raise(p->DblClick, "DblClick");
  });
}

std::pair<Control*, Form*> Renderer::Impl::DragTargetUnder(const QPoint& global, QObject* hint,
                                                            Control& source) const {
  auto under = Under(global, hint, &source);
  Form* modal = internal::TopModal();
  if (modal == nullptr || &source.form() != modal) return under;
  const Form* over = under.first ? &under.first->form() : under.second;
  if (over == modal || self->Client(*modal) == nullptr) return under;
  return {nullptr, modal};
}

void Renderer::Impl::DragMotion(Control& source, const QPoint& global, QObject* hint) {
  auto [c, f] = DragTargetUnder(global, hint, source);
  Control* s = &source;
  if (c != drag_over || f != drag_over_form) {
    Control* old_c = drag_over;
    Form* old_f = drag_over_form;
    drag_over = c;
    drag_over_form = f;
    drag_over_owner = c ? &c->form() : f;
    self->Act([s, old_c, old_f] {
      if (old_c && old_c->Reachable()) old_c->RaiseWith(old_c->DragOver, "DragOver", "1", *s, 0.0, 0.0, vbLeave);
      if (old_f && Shown(old_f)) old_f->RaiseWith(old_f->DragOver, "DragOver", "1", *s, 0.0, 0.0, vbLeave);
    });
    if (c) {
      auto [x, y] = ModelPoint(*c, global);
      self->Act([s, c, x, y] { c->RaiseWith(c->DragOver, "DragOver", "0", *s, x, y, vbEnter); });
    } else if (f) {
      const QPoint at = self->Client(*f)->mapFromGlobal(global);
      self->Act([s, f, at] { f->RaiseWith(f->DragOver, "DragOver", "0", *s, at.x() * 15.0, at.y() * 15.0, vbEnter); });
    }
    return;
  }
  if (c) {
    auto [x, y] = ModelPoint(*c, global);
    self->Act([s, c, x, y] { c->RaiseWith(c->DragOver, "DragOver", "2", *s, x, y, vbOver); });
  } else if (f) {
    const QPoint at = self->Client(*f)->mapFromGlobal(global);
    self->Act([s, f, at] { f->RaiseWith(f->DragOver, "DragOver", "2", *s, at.x() * 15.0, at.y() * 15.0, vbOver); });
  }
}

void Renderer::Impl::Drop(Control& source, const QPoint& global, QObject* hint) {
  auto [c, f] = DragTargetUnder(global, hint, source);
  const bool entered = c == drag_over && f == drag_over_form;
  drag_over = nullptr;
  drag_over_form = nullptr;
  drag_over_owner = nullptr;
  Control* s = &source;
  if (c) {
    auto [x, y] = ModelPoint(*c, global);
    self->Act([s, c, x, y, entered] { internal::DropOn(*s, *c, x, y, entered); });
  } else if (f) {
    const QPoint at = self->Client(*f)->mapFromGlobal(global);
    self->Act([s, f, at, entered] { internal::DropOn(*s, *f, at.x() * 15.0, at.y() * 15.0, entered); });
  } else {
    // Let go outside every window: the drag ends with no drop.
    self->Act([s] { s->Drag(vbEndDrag); });
  }
}

QWidget* Renderer::Window(const Form& form) const {
  auto it = impl_->windows.find(&form);
  return it == impl_->windows.end() ? nullptr : it->second->top();
}

QWidget* Renderer::Client(const Form& form) const {
  auto it = impl_->windows.find(&form);
  return it == impl_->windows.end() ? nullptr : it->second->client.data();
}

QWidget* Renderer::Widget(const Control& control) const {
  auto it = impl_->windows.find(&control.form());
  if (it == impl_->windows.end()) return nullptr;
  auto c = it->second->controls.find(const_cast<Control*>(&control));
  return c == it->second->controls.end() ? nullptr : c->second.widget.data();
}

std::vector<std::filesystem::path> Renderer::Screenshot(const std::filesystem::path& dir, const std::string& stem) {
  Sync();
  std::vector<std::filesystem::path> written;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (auto& [form, v] : impl_->windows) {
    if (!v->main || !v->main->isVisible()) continue;
    std::string name = form->name();
    for (char& ch : name)
      if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') ch = '_';
    const auto path = dir / (stem + "-" + name + ".png");
    // Written to a file of its own, then renamed into place.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (v->main->grab().save(&buffer, "PNG") &&
        platform::WriteFileAtomically(path, std::string_view(png.constData(), static_cast<std::size_t>(png.size()))))
      written.push_back(path);
  }
  return written;
}

void Renderer::WaitOnce(int max_ms) {
  Sync();
  // Until the next event, or the next timer due (or the limit, when given):
  // nothing else changes the model meanwhile.
  std::optional<std::uint64_t> wait;
  if (max_ms >= 0) wait = static_cast<std::uint64_t>(max_ms);
  if (auto due = internal::NextTimerDue()) {
    const std::uint64_t now = platform::CurrentClock().TickMs();
    const std::uint64_t until = *due > now ? *due - now : 0;
    wait = wait ? std::min(*wait, until) : until;
  }
  if (!wait || *wait > 0) {
    if (wait) impl_->wake.start(static_cast<int>(std::min<std::uint64_t>(*wait, 1u << 30)));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    impl_->wake.stop();
  } else {
    QCoreApplication::processEvents();
  }
  Act([] { internal::FireDueTimers(); });
}

void Renderer::RunWhile(const std::function<bool()>& keep_going) {
  while (!Ended() && keep_going()) WaitOnce();
}

// ---- boxes and dialogs --------------------------------------------------------

WindowUser::WindowUser(Renderer& renderer) : renderer_(renderer), previous_(CurrentUserAgent()) {
  SetUserAgent(this);
}

WindowUser::~WindowUser() { SetUserAgent(previous_); }

int WindowUser::AnswerBox(const BoxRecord& box) {
  renderer_.Sync();
  QMessageBox m;
  m.setWindowTitle(Q(box.title));
  m.setText(Q(box.prompt));
  switch (box.buttons & 0x70) {
    case vbCritical: m.setIcon(QMessageBox::Critical); break;
    case vbQuestion: m.setIcon(QMessageBox::Question); break;
    case vbExclamation: m.setIcon(QMessageBox::Warning); break;
    case vbInformation: m.setIcon(QMessageBox::Information); break;
    default: break;
  }
  struct Choice {
    int result;
    QMessageBox::StandardButton button;
  };
  static const Choice choices[] = {{vbOK, QMessageBox::Ok},       {vbCancel, QMessageBox::Cancel},
                                   {vbAbort, QMessageBox::Abort}, {vbRetry, QMessageBox::Retry},
                                   {vbIgnore, QMessageBox::Ignore}, {vbYes, QMessageBox::Yes},
                                   {vbNo, QMessageBox::No}};
  for (const auto& ch : choices)
    if (ButtonAllowed(box.buttons, ch.result)) m.addButton(ch.button);
  const int def = DefaultButton(box.buttons);
  for (const auto& ch : choices)
    if (ch.result == def) m.setDefaultButton(ch.button);
  // The Help button shows its topic beside the box, which stays open for
  // an answer.
  if (box.help_context != 0) {
    QPushButton* help = m.addButton(QMessageBox::Help);
    QObject::disconnect(help, &QPushButton::clicked, nullptr, nullptr);
    QObject::connect(help, &QPushButton::clicked, &m, [file = box.help_file, context = box.help_context] {
      ShowHelp(file, static_cast<int>(context));
    });
  }
  m.exec();
  QAbstractButton* clicked = m.clickedButton();
  for (const auto& ch : choices)
    if (clicked && m.standardButton(clicked) == ch.button) return ch.result;
  // Closed without a button: Cancel where there is one, else the default.
  if (ButtonAllowed(box.buttons, vbCancel)) return vbCancel;
  return def;
}

std::optional<std::string> WindowUser::AnswerInput(std::string_view prompt, std::string_view title,
                                                   std::string_view default_text) {
  renderer_.Sync();
  bool ok = false;
  QString text = QInputDialog::getText(nullptr, Q(std::string(title)), Q(std::string(prompt)), QLineEdit::Normal,
                                       Q(std::string(default_text)), &ok);
  if (!ok) return std::nullopt;
  return text.toStdString();
}

namespace {
// "Text (*.txt)|*.txt|All|*.*" as Qt's "Text (*.txt);;All (*.*)": Qt takes
// a filter's patterns from the parentheses that end its name, added where
// the name does not already end with them.
QString QtFilter(const std::string& filter) {
  QStringList parts = Q(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString name = parts[i].trimmed();
    const QString patterns = "(" + QString(parts[i + 1]).replace(';', ' ').simplified() + ")";
    out << (name.endsWith(patterns) ? name : parts[i] + " " + patterns);
  }
  return out.join(";;");
}
}  // namespace

bool WindowUser::AnswerFileDialog(FileDialogRequest& request) {
  renderer_.Sync();
  const QString start = Q(request.file_name.empty() ? request.init_dir : request.file_name);
  const bool read_only_box =
      !request.save && (request.flags & kFileReadOnly) != 0 && (request.flags & kFileHideReadOnly) == 0;
  if (!read_only_box) {
    const QString file = request.save ? QFileDialog::getSaveFileName(nullptr, Q(request.title), start, QtFilter(request.filter))
                                      : QFileDialog::getOpenFileName(nullptr, Q(request.title), start, QtFilter(request.filter));
    if (file.isEmpty()) return false;
    request.file_name = file.toStdString();
    return true;
  }
  // An open dialog with its read-only box, checked as the flags say; its
  // state goes back in the flags.
  QFileDialog dialog(nullptr, Q(request.title), start, QtFilter(request.filter));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  auto* box = new QCheckBox("Open as &read-only", &dialog);
  box->setObjectName("read_only");
  box->setChecked(true);
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) grid->addWidget(box, grid->rowCount(), 0, 1, -1);
  else if (dialog.layout()) dialog.layout()->addWidget(box);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  request.file_name = dialog.selectedFiles().front().toStdString();
  request.flags = box->isChecked() ? (request.flags | kFileReadOnly) : (request.flags & ~kFileReadOnly);
  return true;
}

bool WindowUser::AnswerColorDialog(ColorDialogRequest& request) {
  renderer_.Sync();
  const QColor c = QColorDialog::getColor(ToQColor(request.color));
  if (!c.isValid()) return false;
  request.color = RGB(c.red(), c.green(), c.blue());
  return true;
}

MenuItem* WindowUser::AnswerPopup(MenuItem& menu) {
  renderer_.Sync();
  QMenu popup;
  std::map<QAction*, MenuItem*> item_of;
  std::function<void(MenuItem&, QMenu*)> add = [&](MenuItem& m, QMenu* into) {
    for (MenuItem* i : m.Items()) {
      if (!i->Visible()) continue;
      if (i->Caption == "-") {
        into->addSeparator();
      } else if (!i->Items().empty()) {
        QMenu* sub = into->addMenu(Q(i->Caption));
        sub->setEnabled(i->Enabled());
        add(*i, sub);
      } else {
        QAction* a = into->addAction(Q(i->Caption));
        a->setEnabled(i->Enabled());
        a->setCheckable(i->Checked);
        a->setChecked(i->Checked);
        item_of[a] = i;
      }
    }
  };
  add(menu, &popup);
  QAction* chosen = popup.exec(QCursor::pos());
  auto it = item_of.find(chosen);
  return it == item_of.end() ? nullptr : it->second;
}

void WindowUser::Idle(std::string_view) { renderer_.WaitOnce(); }

void WindowUser::ShowMousePointer(int) { renderer_.ShowPointer(); }

void WindowUser::SoundBeep() { QApplication::beep(); }

void WindowUser::PutClipboardText(const std::string& text) {
  if (text.empty()) QApplication::clipboard()->clear();
  else QApplication::clipboard()->setText(QString::fromStdString(text));
}

std::optional<std::string> WindowUser::ClipboardText() const {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (data == nullptr || !data->hasText()) return std::nullopt;
  return data->text().toStdString();
}

void WindowUser::DrawFormNow(const Form& form) { renderer_.DrawNow(form); }

void WindowUser::ShowHelpPage(const HelpPage& page) {
  renderer_.Sync();
  // A window of a modal window's own is not blocked by it.
  QWidget* owner = QApplication::activeModalWidget();
  if (help_window_ && help_window_->parentWidget() != owner) delete help_window_.data();
  if (!help_window_) {
    auto* w = new QWidget(owner, Qt::Window);
    w->setObjectName("help_viewer");
    // Closed, it is hidden and shown again for the next page.
    auto* layout = new QVBoxLayout(w);
    auto* heading = new QLabel(w);
    heading->setObjectName("help_title");
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    heading->setFont(bold);
    heading->setWordWrap(true);
    auto* text = new QPlainTextEdit(w);
    text->setObjectName("help_text");
    text->setReadOnly(true);
    auto* close = new QPushButton("&Close", w);
    close->setObjectName("help_close");
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, w, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), w);
    QObject::connect(escape, &QShortcut::activated, w, &QWidget::close);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close);
    layout->addWidget(heading);
    layout->addWidget(text, 1);
    layout->addLayout(row);
    w->resize(520, 380);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    }
    help_window_ = w;
  }
  help_window_->setProperty(kHelpPageShown, ++help_pages_);
  help_window_->setWindowTitle(Q(page.title));
  help_window_->findChild<QLabel*>("help_title")->setText(Q(page.title));
  help_window_->findChild<QPlainTextEdit*>("help_text")->setPlainText(Q(page.text));
  help_window_->show();
  help_window_->raise();
  help_window_->activateWindow();
  renderer_.impl_->help_window = help_window_;
  renderer_.impl_->help_over = ActiveForm();
}

}  // namespace platform::forms::qt
