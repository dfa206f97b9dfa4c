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
  // A small bold white letter in the middle of `r`.
  void Letter(const QRectF& r, const char* letter) {
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(6);
    f.setBold(true);
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, letter);
    p.setPen(QPen(ink, 1));
  }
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
  // A database cylinder with its top at (x, y).
  void Cylinder(double x, double y, double w, double h) {
    const QColor body(100, 160, 210);
    p.setBrush(body);
    p.drawRect(QRectF(x, y + 1, w, h - 2));
    p.drawEllipse(QRectF(x, y + h - 3, w, 3));
    p.fillRect(QRectF(x + 0.5, y + 1.5, w - 1, h - 3), body);
    p.setBrush(QColor(170, 210, 240));
    p.drawEllipse(QRectF(x, y, w, 3));
  }
  // The cube of the builder's objects.
  void Cube(QColor side) {
    const QColor front(120, 140, 190);
    p.setBrush(front);
    p.drawRect(QRectF(2.5, 5.5, 8, 8));
    p.fillRect(QRectF(3, 6, 7, 7), front);
    p.setBrush(side);
    p.drawPolygon(QPolygonF() << QPointF(10.5, 5.5) << QPointF(13.5, 2.5) << QPointF(13.5, 10.5) << QPointF(10.5, 13.5));
    p.setBrush(side.lighter(120));
    p.drawPolygon(QPolygonF() << QPointF(2.5, 5.5) << QPointF(5.5, 2.5) << QPointF(13.5, 2.5) << QPointF(10.5, 5.5));
  }
  void Cross(double x, double y, double size) {
    p.setPen(QPen(QColor(200, 30, 30), 1.8));
    p.drawLine(QPointF(x, y), QPointF(x + size, y + size));
    p.drawLine(QPointF(x + size, y), QPointF(x, y + size));
    p.setPen(QPen(ink, 1));
  }
  void SmallGear(double cx, double cy, double r, QColor colour) {
    p.setBrush(colour);
    for (int i = 0; i < 8; ++i) {
      p.save();
      p.translate(cx, cy);
      p.rotate(i * 45);
      p.fillRect(QRectF(-0.8, -r - 1.2, 1.6, 1.6), colour);
      p.restore();
    }
    p.drawEllipse(QRectF(cx - r, cy - r, 2 * r, 2 * r));
    p.fillRect(QRectF(cx - r / 2, cy - r / 2, r, r), colour);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(cx - r / 3, cy - r / 3, 2 * r / 3, 2 * r / 3));
  }
  // A pair of binoculars, its lenses at the bottom.
  void Binoculars(double y) {
    const QColor body(70, 70, 80);
    p.setBrush(body);
    p.drawRect(QRectF(2, y, 4.5, 6));
    p.drawRect(QRectF(9.5, y, 4.5, 6));
    p.fillRect(QRectF(6.5, y + 1.5, 3, 2.5), body);
    p.fillRect(QRectF(2.5, y + 0.5, 3.5, 5), body);
    p.fillRect(QRectF(10, y + 0.5, 3.5, 5), body);
    p.setBrush(QColor(150, 200, 240));
    p.drawEllipse(QRectF(2, y + 4.5, 4.5, 3));
    p.drawEllipse(QRectF(9.5, y + 4.5, 4.5, 3));
  }
  // A pencil and a ruler crossed.
  void DrawingTools() {
    const QColor pencil(240, 200, 40);
    p.save();
    p.translate(8, 8);
    p.rotate(-45);
    p.setBrush(pencil);
    p.drawRect(QRectF(-6, -1.5, 9, 3));
    p.fillRect(QRectF(-5.5, -1, 8, 2), pencil);
    p.setBrush(QColor(230, 190, 150));
    p.drawPolygon(QPolygonF() << QPointF(3, -1.5) << QPointF(6, 0) << QPointF(3, 1.5));
    p.rotate(90);
    p.setBrush(QColor(200, 220, 200));
    p.drawRect(QRectF(-6.5, -1.2, 13, 2.4));
    p.restore();
  }
  void SmallText(const QString& t, QRectF where, QColor colour) {
    QFont f = p.font();
    f.setPixelSize(5);
    f.setBold(true);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(where, Qt::AlignCenter, t);
    p.setPen(QPen(ink, 1));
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
    // The cube with a blue gear.
    d.Cube(QColor(150, 165, 200));
    d.SmallGear(8, 10, 2.2, blue);
  } else if (word == "first_page") {
    d.Page();
    d.Text("\u00ab", 11, blue);
  } else if (word == "insrec" || word == "page") {
    // Database cylinders, with a red cross to insert a record.
    d.Cylinder(1.5, 5, 6, 9);
    d.Cylinder(8, 2, 6, 9);
    if (word == "insrec") d.Cross(9, 9, 5);
  } else if (word == "close") {
    // An open door with an arrow out of it.
    const QColor wood(150, 100, 50);
    p.setBrush(QColor(90, 60, 30));
    p.drawRect(QRectF(2.5, 1.5, 7, 13));
    p.setBrush(wood);
    p.drawPolygon(QPolygonF() << QPointF(2.5, 1.5) << QPointF(6.5, 3) << QPointF(6.5, 13) << QPointF(2.5, 14.5));
    p.fillRect(QRectF(3.2, 3.5, 2.6, 9), wood);
    p.setPen(QPen(green, 1.6));
    p.drawLine(QPointF(8, 8), QPointF(14, 8));
    p.setBrush(green);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF() << QPointF(12, 5.5) << QPointF(15, 8) << QPointF(12, 10.5));
  } else if (word == "help") {
    // A magnifying glass over a field.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 8.5, 13, 5));
    p.fillRect(QRectF(3, 10.5, 7, 1.2), d.ink);
    p.setPen(QPen(QColor(120, 80, 40), 2));
    p.drawLine(QPointF(9.5, 7.5), QPointF(13.5, 11.5));
    p.setPen(QPen(d.ink, 1));
    p.setBrush(QColor(170, 220, 255));
    p.drawEllipse(QRectF(2.5, 1.5, 8, 8));
    p.fillRect(QRectF(4.5, 3.5, 4, 4), QColor(170, 220, 255));
  } else if (word == "undo") {
    // A numbered list with a red cross.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 1.5, 11, 13));
    for (int i = 0; i < 3; ++i) {
      d.SmallText(QString::number(i + 1), QRectF(2, 2 + i * 4, 3, 4), d.ink);
      p.fillRect(QRectF(5.5, 3.5 + i * 4, 6, 1.2), d.ink);
    }
    d.Cross(9, 9, 5.5);
  } else if (word == "attr") {
    // The cube with a red cross.
    d.Cube(QColor(150, 165, 200));
    d.Cross(8.5, 8.5, 6);
  } else if (word == "table") {
    d.Grid(3, 3);
  } else if (word == "view") {
    d.Binoculars(4);
  } else if (word == "domain") {
    p.setBrush(gold);
    p.drawEllipse(QRectF(1.5, 4.5, 7, 7));
    p.fillRect(QRectF(8, 7, 7, 2), gold);
    p.fillRect(QRectF(12, 9, 1.5, 3), gold);
  } else if (word == "format") {
    // A diskette marked "DLL".
    const QColor disk(40, 70, 160);
    p.setBrush(disk);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.fillRect(QRectF(2, 2, 12, 12), disk);
    p.fillRect(QRectF(4.5, 2, 7, 4), QColor(200, 200, 210));
    p.fillRect(QRectF(3.5, 8.5, 9, 5), Qt::white);
    d.SmallText("DLL", QRectF(3.5, 8.5, 9, 5), red);
  } else if (word == "form") {
    d.Window();
    p.drawRect(QRectF(4, 7.5, 8, 2));
    p.drawRect(QRectF(4, 10.5, 5, 2));
  } else if (word == "menu") {
    // A form hanging from a cord, with a blue tag.
    p.drawLine(QPointF(8, 0.5), QPointF(8, 4.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 4.5, 11, 10));
    p.fillRect(QRectF(2.5, 4.5, 11, 2), d.ink);
    p.fillRect(QRectF(9, 9, 4, 4), blue);
  } else if (word == "prop") {
    // Pages numbered 1 and 2 with a question mark.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5.5, 1.5, 9, 11));
    d.SmallText("2", QRectF(10, 2, 4, 4), d.ink);
    p.drawRect(QRectF(1.5, 4.5, 9, 11));
    d.SmallText("1", QRectF(6, 5, 4, 4), d.ink);
    d.SmallText("?", QRectF(2, 8, 8, 7), blue);
    p.fillRect(QRectF(2.5, 13, 2, 2), blue);
  } else if (word == "conn") {
    // A block with a spark.
    const QColor block(160, 160, 175);
    p.setBrush(block);
    p.drawRect(QRectF(1.5, 6.5, 9, 8));
    p.fillRect(QRectF(2, 7, 8, 7), block);
    p.setBrush(QColor(250, 220, 0));
    p.drawPolygon(QPolygonF() << QPointF(12, 0.5) << QPointF(9, 5) << QPointF(11.5, 5) << QPointF(10, 9.5)
                              << QPointF(14.5, 3.5) << QPointF(12, 3.5) << QPointF(14, 0.5));
  } else if (word == "exesrv") {
    // A cube with cyan panes.
    d.Cube(QColor(0, 200, 220));
    p.fillRect(QRectF(4, 7, 2.5, 2.5), QColor(0, 200, 220));
    p.fillRect(QRectF(7, 7, 2.5, 2.5), QColor(0, 200, 220));
    p.fillRect(QRectF(4, 10, 2.5, 2.5), QColor(0, 200, 220));
    p.fillRect(QRectF(7, 10, 2.5, 2.5), QColor(0, 200, 220));
  } else if (word == "vbent") {
    // Drawing tools over a form.
    d.Window();
    d.DrawingTools();
  } else if (word == "vbproj") {
    // A yellow plus sign beside a cyan block.
    const QColor cyan(0, 200, 220), yellow(240, 210, 30);
    p.setBrush(cyan);
    p.drawRect(QRectF(7.5, 3.5, 7, 10));
    p.fillRect(QRectF(8, 4, 6, 9), cyan);
    p.fillRect(QRectF(1, 6.8, 6, 2.4), yellow);
    p.fillRect(QRectF(2.8, 5, 2.4, 6), yellow);
  } else if (word == "vbrun") {
    // A database cylinder marked "DLL".
    d.Cylinder(2, 1.5, 12, 13);
    d.SmallText("DLL", QRectF(2, 5, 12, 6), Qt::white);
  } else if (word == "tloc") {
    // Drawing tools marked "DLL".
    d.DrawingTools();
    p.fillRect(QRectF(0.5, 10.5, 9, 5), Qt::white);
    d.SmallText("DLL", QRectF(0.5, 10.5, 9, 5), red);
  } else if (word == "lov") {
    // A grey gear with a blue question mark.
    d.SmallGear(7, 8, 5, QColor(150, 150, 165));
    d.SmallText("?", QRectF(9, 6, 7, 10), blue);
    p.fillRect(QRectF(11.5, 13, 2, 2), blue);
  } else if (word == "mess") {
    // Binoculars with a window.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6.5, 0.5, 9, 7));
    p.fillRect(QRectF(6.5, 0.5, 9, 2), d.ink);
    d.Binoculars(7);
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
  } else if (word == "krl_library" || word == "krl_library_unset") {
    // The code library client's Set Library: a book marked L, crossed out
    // while no library is set.
    p.setBrush(blue);
    p.drawRect(QRectF(3.5, 1.5, 9, 13));
    p.fillRect(QRectF(4.5, 12, 7, 1.5), Qt::white);
    d.Letter(QRectF(3.5, 2, 9, 9), "L");
    if (word == "krl_library_unset") d.Cross(9, 9, 5);
  } else if (word == "krl_directory") {
    // Change Directory: an open folder.
    p.setBrush(gold);
    p.drawPolygon(QPolygonF() << QPointF(1.5, 3.5) << QPointF(6, 3.5) << QPointF(7.5, 5) << QPointF(14.5, 5)
                              << QPointF(14.5, 13.5) << QPointF(1.5, 13.5));
    p.setBrush(QColor(240, 210, 110));
    p.drawPolygon(QPolygonF() << QPointF(3.5, 7.5) << QPointF(15.5, 7.5) << QPointF(14.5, 13.5)
                              << QPointF(1.5, 13.5));
  } else if (word == "krl_fetch" || word == "krl_replace" || word == "krl_reserve" || word == "krl_unreserve" ||
             word == "krl_create" || word == "krl_insert" || word == "krl_remove") {
    // The library commands: an element's page with the command's mark.
    d.Page();
    if (word == "krl_fetch") d.Text("\u2193", 13, green);
    else if (word == "krl_replace") d.Text("\u2191", 13, blue);
    else if (word == "krl_reserve") d.Text("R", 10, red);
    else if (word == "krl_unreserve") d.Text("U", 10, green);
    else if (word == "krl_create") d.Text("*", 14, gold);
    else if (word == "krl_insert") d.Text("+", 14, green);
    else d.Text("\u2212", 14, red);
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
    d.Letter(QRectF(5, 4, 6, 8), "K");
  } else if (word == "bvt_session" || word == "bvt_session_on") {
    // Two screens joined by a line: green while connected, broken and red
    // while not.
    const bool on = word == "bvt_session_on";
    p.setBrush(Qt::white);
    p.drawRect(QRectF(0.5, 2.5, 6, 5));
    p.drawRect(QRectF(9.5, 8.5, 6, 5));
    p.setPen(QPen(on ? green : red, 1.6));
    if (on) {
      p.drawLine(QPointF(3.5, 8), QPointF(3.5, 11)), p.drawLine(QPointF(3.5, 11), QPointF(9.5, 11));
    } else {
      p.drawLine(QPointF(3.5, 8), QPointF(3.5, 11)), p.drawLine(QPointF(3.5, 11), QPointF(5.5, 11));
      p.drawLine(QPointF(7.5, 11), QPointF(9.5, 11));
    }
    p.setPen(QPen(d.ink, 1));
  } else if (word == "bvt_local_dir" || word == "bvt_remote_dir") {
    // An open folder; the remote one has the server's cabinet beside it.
    p.setBrush(gold);
    p.drawPolygon(QPolygonF() << QPointF(0.5, 5.5) << QPointF(4.5, 5.5) << QPointF(5.5, 6.5) << QPointF(10.5, 6.5)
                              << QPointF(10.5, 13.5) << QPointF(0.5, 13.5));
    p.setBrush(gold.lighter(130));
    p.drawPolygon(QPolygonF() << QPointF(2.5, 8.5) << QPointF(12.5, 8.5) << QPointF(10.5, 13.5) << QPointF(0.5, 13.5));
    if (word == "bvt_remote_dir") {
      p.setBrush(blue);
      p.drawRect(QRectF(11.5, 1.5, 4, 8));
      p.drawLine(QPointF(12.5, 3.5), QPointF(14.5, 3.5));
    } else {
      d.Arrow(false, 12);
    }
  } else if (word == "bvt_open_desc" || word == "bvt_fetch_desc") {
    // A page of rules; fetched from the library: a book under it.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 0.5, 9, 11));
    p.setPen(QPen(blue, 1));
    for (double y : {3.0, 5.5, 8.0}) p.drawLine(QPointF(5, y), QPointF(11, y));
    p.setPen(QPen(d.ink, 1));
    if (word == "bvt_fetch_desc") {
      p.setBrush(red);
      p.drawRect(QRectF(1.5, 11.5, 13, 3.5));
    } else {
      p.setBrush(gold);
      p.drawRect(QRectF(1.5, 11.5, 13, 3.5));
    }
  } else if (word == "bvt_start_build") {
    // A green arrow going right over a gear.
    d.SmallGear(5, 10, 3.5, QColor(120, 120, 130));
    p.setBrush(green);
    p.drawPolygon(QPolygonF() << QPointF(7.5, 1.5) << QPointF(15, 6) << QPointF(7.5, 10.5));
  } else if (word == "bvt_stop_build") {
    // A red square over a gear.
    d.SmallGear(5, 10, 3.5, QColor(120, 120, 130));
    p.setBrush(red);
    p.drawRect(QRectF(8.5, 1.5, 6.5, 6.5));
  } else if (word == "bvt_review") {
    // A log page looked at through a magnifying glass.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 0.5, 9, 13));
    for (double y : {3.0, 5.0, 7.0}) p.drawLine(QPointF(3, y), QPointF(9, y));
    p.setPen(QPen(QColor(120, 80, 40), 2));
    p.drawLine(QPointF(11, 11), QPointF(14.5, 14.5));
    p.setPen(QPen(d.ink, 1));
    p.setBrush(QColor(170, 220, 255));
    p.drawEllipse(QRectF(6.5, 6.5, 6, 6));
  } else if (word == "bvt_generate") {
    // A page written by a gear.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6.5, 0.5, 8.5, 11));
    p.setPen(QPen(blue, 1));
    for (double y : {3.0, 5.5, 8.0}) p.drawLine(QPointF(8, y), QPointF(13.5, y));
    p.setPen(QPen(d.ink, 1));
    d.SmallGear(4.5, 11, 3.5, gold);
  } else if (word == "bvt_client") {
    // The build client: a server cabinet marked B, a line to its screen.
    p.setBrush(blue);
    p.drawRect(QRectF(1.5, 1.5, 7, 13));
    for (double y : {3.5, 5.5}) p.drawLine(QPointF(3, y), QPointF(7, y));
    d.Letter(QRectF(1.5, 7, 7, 7), "B");
    p.drawLine(QPointF(8.5, 11.5), QPointF(11, 11.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(10.5, 6.5, 4.5, 4.5));
    p.setBrush(green);
    p.drawRect(QRectF(10, 12.5, 5.5, 2));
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
  } else if (kind == "expanded" || kind == "collapsed") {
    // A line's mark of 10 x 10 pixels: a box with a minus (its lines shown)
    // or a plus (hidden).
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(96, 96, 96), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRect(3, 3, 9, 9));
    p.fillRect(QRect(5, 7, 6, 2), Qt::black);
    if (kind == "collapsed") p.fillRect(QRect(7, 5, 2, 6), Qt::black);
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
  // The toggles of the builder's aids look the same whether they can be
  // pressed or not.
  const bool toggle = word == "attr" || word == "insrec" || word == "undo";
  if (disabled && !toggle) {
    // The disabled state: the same picture, greyed.
    QImage grey = out.toImage();
    for (int y = 0; y < grey.height(); ++y)
      for (int x = 0; x < grey.width(); ++x) {
        const QColor c = grey.pixelColor(x, y);
        const int g = 150 + qGray(c.rgb()) / 3;
        grey.setPixelColor(x, y, QColor(g, g, g, c.alpha() / 2));
      }
    out = QPixmap::fromImage(grey);
  }
  if (std::string_view(name).rfind("toolbar_img_", 0) == 0) {
    // A toolbar picture carries its own button frame: raised when up or
    // disabled, sunken when down.
    QPainter f(&out);
    const QColor light(255, 255, 255), dark(128, 128, 128);
    const int r = size.width() - 1, b = size.height() - 1;
    f.setPen(down ? dark : light);
    f.drawLine(0, 0, r, 0);
    f.drawLine(0, 0, 0, b);
    f.setPen(down ? light : dark);
    f.drawLine(0, b, r, b);
    f.drawLine(r, 0, r, b);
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
      {"LINE_EXPANDED", "expanded"}, {"LINE_COLLAPSED", "collapsed"}, {"NO_DROP", "nodrop"}, {"COMBOBOX", "lov"},   {"LOCALWKSP", "tloc"}, {"TLOC", "tloc"},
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
