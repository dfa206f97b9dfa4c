#include "platform/forms/qt/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cctype>
#include <string>
#include <utility>

namespace platform::forms::qt {

std::string PictureWord(std::string_view name) {
  std::string s(name);
  for (const char* prefix : {"toolbar_img_", "nav_"})
    if (s.rfind(prefix, 0) == 0) s = s.substr(std::string_view(prefix).size());
  for (const char* state : {"_up", "_down", "_disabled"}) {
    const std::string_view st(state);
    if (s.size() > st.size() && s.compare(s.size() - st.size(), st.size(), st) == 0) s.resize(s.size() - st.size());
  }
  return s;
}

namespace {

// Drawing on a 16 x 16 grid, scaled to the picture's size.
struct Pen {
  QPainter& p;
  QColor ink;
  void Arrow(bool right, double x) {
    QPolygonF t;
    if (right) t << QPointF(x, 3) << QPointF(x + 6, 8) << QPointF(x, 13);
    else t << QPointF(x + 6, 3) << QPointF(x, 8) << QPointF(x + 6, 13);
    p.setBrush(ink);
    p.drawPolygon(t);
  }
  void Bar(double x) { p.fillRect(QRectF(x, 3, 1.5, 10), ink); }
  void Page() {
    p.setBrush(Qt::white);
    QPolygonF page;
    page << QPointF(3, 1.5) << QPointF(10, 1.5) << QPointF(13, 4.5) << QPointF(13, 14.5) << QPointF(3, 14.5);
    p.drawPolygon(page);
  }
  void Grid(int rows, int cols) {
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.fillRect(QRectF(1.5, 2.5, 13, 3), ink);
    for (int r = 1; r < rows; ++r) p.drawLine(QPointF(1.5, 5.5 + r * 8.0 / rows), QPointF(14.5, 5.5 + r * 8.0 / rows));
    for (int c = 1; c < cols; ++c) p.drawLine(QPointF(1.5 + c * 13.0 / cols, 5.5), QPointF(1.5 + c * 13.0 / cols, 13.5));
  }
  void Window() {
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.fillRect(QRectF(1.5, 2.5, 13, 2.5), ink);
  }
  void Text(const QString& t, double size, QColor colour) {
    QFont f = p.font();
    f.setPixelSize(static_cast<int>(size));
    f.setBold(true);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, t);
    p.setPen(QPen(ink, 1));
  }
};

// Draws `word`; false when the view has no picture for it.
bool Draw(const std::string& word, Pen& d) {
  QPainter& p = d.p;
  const QColor blue(30, 80, 170), green(20, 130, 60), red(190, 40, 40), gold(200, 150, 20);
  if (word == "first") d.Bar(3), d.Arrow(false, 5);
  else if (word == "prev") d.Arrow(false, 5);
  else if (word == "next") d.Arrow(true, 5);
  else if (word == "last") d.Arrow(true, 5), d.Bar(11.5);
  else if (word == "save") {
    p.setBrush(blue);
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
    p.fillRect(QRectF(5, 3, 6, 4), Qt::white);
    p.fillRect(QRectF(5, 10, 6, 3.5), QColor(200, 200, 200));
  } else if (word == "first_page") {
    d.Page();
    d.Text("\u00ab", 11, blue);
  } else if (word == "insrec" || word == "page") {
    d.Page();
    d.Text(word == "insrec" ? "+" : "\u00bb", 11, word == "insrec" ? green : blue);
  } else if (word == "close") {
    p.setPen(QPen(red, 2.2));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
  } else if (word == "help") {
    p.setBrush(QColor(255, 240, 150));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    d.Text("?", 11, blue);
  } else if (word == "undo") {
    p.setPen(QPen(blue, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(3, 4, 10, 9), 90 * 16, -250 * 16);
    p.setBrush(blue);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF() << QPointF(2, 4) << QPointF(8, 1.5) << QPointF(8, 7));
  } else if (word == "attr") {
    d.Page();
    for (int i = 0; i < 3; ++i) p.fillRect(QRectF(5, 5.5 + i * 2.8, 6, 1.2), d.ink);
  } else if (word == "table") {
    d.Grid(3, 3);
  } else if (word == "view") {
    d.Grid(2, 2);
    p.setBrush(QColor(120, 200, 255));
    p.drawEllipse(QRectF(7, 7, 7, 7));
  } else if (word == "domain") {
    p.setBrush(gold);
    p.drawEllipse(QRectF(1.5, 4.5, 7, 7));
    p.fillRect(QRectF(8, 7, 7, 2), gold);
    p.fillRect(QRectF(12, 9, 1.5, 3), gold);
  } else if (word == "format") {
    d.Text("Aa", 9, blue);
  } else if (word == "form") {
    d.Window();
    p.drawRect(QRectF(4, 7.5, 8, 2));
    p.drawRect(QRectF(4, 10.5, 5, 2));
  } else if (word == "menu") {
    d.Window();
    for (int i = 0; i < 3; ++i) p.fillRect(QRectF(4, 6.5 + i * 2.4, 5 + i, 1.2), d.ink);
  } else if (word == "prop") {
    d.Page();
    d.Text("i", 10, blue);
  } else if (word == "conn") {
    p.setBrush(QColor(210, 230, 255));
    p.drawRect(QRectF(1.5, 2.5, 5, 5));
    p.drawRect(QRectF(9.5, 8.5, 5, 5));
    p.setPen(QPen(green, 1.6));
    p.drawLine(QPointF(6.5, 5), QPointF(12, 5));
    p.drawLine(QPointF(12, 5), QPointF(12, 8.5));
  } else if (word == "exesrv") {
    p.setBrush(QColor(200, 200, 210));
    for (int i = 0; i < 3; ++i) p.drawRect(QRectF(3.5, 1.5 + i * 4.5, 9, 3.5));
    p.fillRect(QRectF(10, 2.5 + 9, 1.5, 1.5), green);
  } else if (word == "vbent") {
    d.Window();
    d.Text("VB", 6, green);
  } else if (word == "vbproj") {
    p.setBrush(gold);
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    p.drawRect(QRectF(1.5, 3, 5, 1.5));
    d.Text("+", 9, Qt::white);
  } else if (word == "vbrun") {
    p.setBrush(green);
    p.drawPolygon(QPolygonF() << QPointF(4, 2.5) << QPointF(13, 8) << QPointF(4, 13.5));
  } else if (word == "tloc") {
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 4.5, 13, 6));
    p.setBrush(d.ink);
    p.drawPolygon(QPolygonF() << QPointF(10, 6.5) << QPointF(13, 6.5) << QPointF(11.5, 8.5));
  } else if (word == "lov") {
    for (int i = 0; i < 4; ++i) {
      p.fillRect(QRectF(2, 2.5 + i * 3.2, 2, 2), green);
      p.fillRect(QRectF(5.5, 3 + i * 3.2, 8.5, 1.2), d.ink);
    }
  } else if (word == "mess") {
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 3.5, 13, 9));
    p.drawLine(QPointF(1.5, 3.5), QPointF(8, 9));
    p.drawLine(QPointF(14.5, 3.5), QPointF(8, 9));
  } else if (word == "ok") {
    p.setPen(QPen(green, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF() << QPointF(3, 8.5) << QPointF(6.5, 12) << QPointF(13, 4));
  } else if (word == "cancel") {
    p.setPen(QPen(red, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    p.drawLine(QPointF(5, 11), QPointF(11, 5));
  } else if (word == "trash") {
    // A waste bin with its lid.
    p.setBrush(QColor(190, 195, 205));
    p.drawPolygon(QPolygonF() << QPointF(3.5, 4.5) << QPointF(12.5, 4.5) << QPointF(11.5, 14.5) << QPointF(4.5, 14.5));
    for (double x : {6.5, 8.0, 9.5}) p.drawLine(QPointF(x, 6.5), QPointF(x, 12.5));
    p.drawRect(QRectF(2.5, 2.5, 11, 2));
    p.drawRect(QRectF(6.5, 1, 3, 1.5));
  } else if (word == "krl_client") {
    // The code library client: three books on a shelf, the middle one
    // marked K.
    p.fillRect(QRectF(0.5, 14, 15, 1.5), d.ink);
    p.setBrush(red);
    p.drawRect(QRectF(1.5, 4.5, 3.5, 9.5));
    p.setBrush(blue);
    p.drawRect(QRectF(5, 2.5, 6, 11.5));
    p.setBrush(green);
    p.drawRect(QRectF(11, 5.5, 3.5, 8.5));
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(6);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(5, 4, 6, 8), Qt::AlignCenter, "K");
    p.setPen(QPen(d.ink, 1));
  } else {
    return false;
  }
  return true;
}

// The kinds of symbol that DrawSymbol draws itself.
bool DrawKind(const std::string& kind, Pen& d) {
  QPainter& p = d.p;
  const QColor blue(30, 80, 170), green(20, 130, 60), red(190, 40, 40), gold(200, 150, 20);
  if (kind == "folder") {
    p.setBrush(QColor(240, 200, 90));
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    p.drawRect(QRectF(1.5, 3, 5, 1.5));
  } else if (kind == "module") {
    p.setBrush(QColor(210, 230, 255));
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
    p.fillRect(QRectF(2.5, 2.5, 11, 2.5), blue);
    p.drawRect(QRectF(5, 7.5, 6, 3));
  } else if (kind == "book") {
    p.setBrush(QColor(120, 40, 40));
    p.drawRect(QRectF(3.5, 1.5, 10, 13));
    p.fillRect(QRectF(5.5, 4, 6, 1.5), gold);
    p.fillRect(QRectF(5.5, 7, 6, 1), Qt::white);
  } else if (kind == "key") {
    p.setBrush(gold);
    p.drawEllipse(QRectF(1.5, 5, 6, 6));
    p.fillRect(QRectF(7, 7.2, 7.5, 1.6), gold);
    p.fillRect(QRectF(11, 8.5, 1.5, 2.5), gold);
    p.fillRect(QRectF(13, 8.5, 1.5, 2), gold);
  } else if (kind == "gear") {
    p.setBrush(QColor(150, 150, 165));
    for (int i = 0; i < 8; ++i) {
      p.save();
      p.translate(8, 8);
      p.rotate(i * 45);
      p.fillRect(QRectF(-1.2, -7, 2.4, 3), QColor(150, 150, 165));
      p.restore();
    }
    p.drawEllipse(QRectF(3, 3, 10, 10));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(6, 6, 4, 4));
  } else if (kind == "button") {
    p.setBrush(QColor(225, 225, 225));
    p.drawRoundedRect(QRectF(1.5, 4.5, 13, 7), 1.5, 1.5);
    p.fillRect(QRectF(4, 7.5, 8, 1.2), d.ink);
  } else if (kind == "funnel") {
    p.setBrush(QColor(120, 200, 255));
    p.drawPolygon(QPolygonF() << QPointF(1.5, 2.5) << QPointF(14.5, 2.5) << QPointF(9.5, 8.5) << QPointF(9.5, 14)
                              << QPointF(6.5, 12.5) << QPointF(6.5, 8.5));
  } else if (kind == "box") {
    p.setBrush(QColor(205, 160, 100));
    p.drawRect(QRectF(2.5, 5.5, 11, 8.5));
    p.drawPolygon(QPolygonF() << QPointF(2.5, 5.5) << QPointF(5, 2.5) << QPointF(16, 2.5) << QPointF(13.5, 5.5));
  } else if (kind == "nodrop") {
    p.setPen(QPen(red, 2));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(2, 2, 12, 12));
    p.drawLine(QPointF(4.2, 4.2), QPointF(11.8, 11.8));
  } else {
    return false;
  }
  return true;
}

// A mark in a corner of a symbol: its state.
void Mark(Pen& d, const QString& text, QColor colour) {
  QPainter& p = d.p;
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(QRectF(8.5, 8.5, 7, 7));
  QFont f = p.font();
  f.setPixelSize(6);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRectF(8.5, 8.5, 7, 7), Qt::AlignCenter, text);
  p.setPen(QPen(d.ink, 1));
}

}  // namespace

QPixmap DrawPicture(std::string_view name, QSize size) {
  const std::string word = PictureWord(name);
  if (size.width() < 4 || size.height() < 4) size = QSize(16, 16);
  QPixmap out(size);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  const int side = std::min(size.width(), size.height());
  const bool down = name.size() > 5 && name.substr(name.size() - 5) == "_down";
  p.translate((size.width() - side) / 2.0 + (down ? 1 : 0), (size.height() - side) / 2.0 + (down ? 1 : 0));
  p.scale(side / 16.0, side / 16.0);
  const QColor ink(40, 40, 60);
  p.setPen(QPen(ink, 1));
  Pen pen{p, ink};
  if (!Draw(word, pen)) return {};
  p.end();
  const bool disabled = name.size() > 9 && name.substr(name.size() - 9) == "_disabled";
  if (disabled) {
    // The disabled state: the same picture, greyed.
    QImage grey = out.toImage();
    for (int y = 0; y < grey.height(); ++y)
      for (int x = 0; x < grey.width(); ++x) {
        const QColor c = grey.pixelColor(x, y);
        const int g = 150 + qGray(c.rgb()) / 3;
        grey.setPixelColor(x, y, QColor(g, g, g, c.alpha() / 2));
      }
    return QPixmap::fromImage(grey);
  }
  return out;
}

QPixmap DrawSymbol(std::string_view name, QSize size) {
  if (size.width() < 4 || size.height() < 4) size = QSize(16, 16);
  if (QPixmap known = DrawPicture(name, size); !known.isNull()) return known;
  std::string upper(name);
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (upper.rfind("IMG_", 0) == 0) upper = upper.substr(4);
  const auto has = [&upper](const char* word) { return upper.find(word) != std::string::npos; };
  const bool dragged = upper.size() > 5 && upper.compare(upper.size() - 5, 5, "_DRAG") == 0;
  // The first word of the name that names a kind: those of DrawPicture's
  // words, and DrawKind's.
  static const std::pair<const char*, const char*> kKinds[] = {
      {"NO_DROP", "nodrop"}, {"COMBOBOX", "lov"},   {"LOCALWKSP", "tloc"}, {"TLOC", "tloc"},
      {"FORM_FIELDS", "attr"}, {"FORMAT", "format"}, {"FORM", "form"},     {"MENU", "menu"},
      {"CONN", "conn"},      {"TABLE", "table"},   {"VIEW", "view"},      {"DOMAIN", "domain"},
      {"MESSAGES", "mess"},  {"PROPERTIES", "prop"}, {"PROJOPTIONS", "prop"}, {"LEGEND", "help"},
      {"NEW_", "insrec"},    {"ADD_", "insrec"},   {"OPEN_VB", "vbproj"}, {"COM_OBJECT", "exesrv"},
      {"OPEN_", "vbent"},    {"PKEY", "key"},      {"LEAF", "attr"},      {"COLUMN", "attr"},
      {"GENERATE", "gear"},  {"MAKE_DLL", "gear"}, {"MOD", "module"},     {"PROJ", "folder"},
      {"DESIGN", "folder"},  {"MIN_DES", "folder"}, {"DICT", "book"},     {"BUTTONS", "button"},
      {"SEL_CRIT", "funnel"}, {"PACKAGE", "box"},   {"ELEMENT", "attr"},  {"GROUP", "folder"}};
  std::string kind;
  for (const auto& [word, k] : kKinds)
    if (kind.empty() && has(word)) kind = k;
  QPixmap out(size);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  const int side = std::min(size.width(), size.height());
  p.translate((size.width() - side) / 2.0, (size.height() - side) / 2.0);
  p.scale(side / 16.0, side / 16.0);
  const QColor ink(40, 40, 60);
  p.setPen(QPen(ink, 1));
  Pen pen{p, ink};
  if (kind.empty() || (!DrawKind(kind, pen) && !Draw(kind, pen))) {
    // A tile with the name's first letter.
    p.setBrush(QColor(225, 225, 235));
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
    const QString letter = upper.empty() ? QString("?") : QString(QChar(upper[0]));
    pen.Text(letter, 10, QColor(30, 80, 170));
  }
  const QColor red(190, 40, 40), green(20, 130, 60), gold(200, 150, 20), grey(130, 130, 130);
  if (has("INCONSISTENT") || has("ALERT") || has("ALTERED") || has("_RED")) Mark(pen, "!", red);
  else if (has("UNIDENTIFIED")) Mark(pen, "?", grey);
  else if (has("SELECTED")) Mark(pen, QString(QChar(0x2713)), green);
  else if (has("GENERATING")) Mark(pen, "G", gold);
  else if (has("STANDALONE")) Mark(pen, "1", grey);
  else if (has("READONLY")) Mark(pen, "R", grey);
  else if (has("UPDATE")) Mark(pen, "U", green);
  else if (has("CURR")) Mark(pen, "*", gold);
  else if (has("CLIENT")) Mark(pen, "C", QColor(30, 80, 170));
  else if (has("SERVER")) Mark(pen, "S", QColor(30, 80, 170));
  else if (has("HTML")) Mark(pen, "W", QColor(30, 80, 170));
  if (dragged) {
    // Being dragged: the pointer's arrow over the picture's corner.
    p.setPen(QPen(Qt::white, 0.8));
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygonF() << QPointF(0.5, 0.5) << QPointF(0.5, 8) << QPointF(2.5, 6) << QPointF(4, 9)
                              << QPointF(5.2, 8.4) << QPointF(3.8, 5.6) << QPointF(6.5, 5.6));
  }
  p.end();
  return out;
}

}  // namespace platform::forms::qt
