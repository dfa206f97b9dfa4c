#include "platform/forms/qt/own_bars.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QWheelEvent>
#include <utility>

namespace platform::forms::qt {

namespace {

QString RunText(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The scroll code of the window layer for what a person did with a bar.
int BarScrollCode(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return 0;
    case QAbstractSlider::SliderSingleStepAdd: return 1;
    case QAbstractSlider::SliderPageStepSub: return 2;
    case QAbstractSlider::SliderPageStepAdd: return 3;
    case QAbstractSlider::SliderMove: return 5;
    case QAbstractSlider::SliderToMinimum: return 6;
    case QAbstractSlider::SliderToMaximum: return 7;
    default: return -1;
  }
}

}  // namespace

OwnBars::OwnBars(QWidget* host) : host_(host) {
  for (int i = 0; i < 2; ++i) {
    QScrollBar*& b = own[i];
    b = new QScrollBar(i == 0 ? Qt::Vertical : Qt::Horizontal, host);
    b->setObjectName(i == 0 ? "own_vertical_bar" : "own_horizontal_bar");
    // The program moves the thumb: a press or a drag only tells it.
    b->setSingleStep(0);
    b->setPageStep(0);
    b->hide();
  }
}

void OwnBars::Show(const ProgramBars::Bar& vertical, const ProgramBars::Bar& horizontal) {
  const ProgramBars::Bar* given[2] = {&vertical, &horizontal};
  for (int i = 0; i < 2; ++i) {
    QScrollBar* b = own[i];
    if (b->minimum() != given[i]->min || b->maximum() != given[i]->max) b->setRange(given[i]->min, given[i]->max);
    if (b->value() != given[i]->pos && !b->isSliderDown()) b->setValue(given[i]->pos);
    if (b->isVisibleTo(host_) != given[i]->Shown()) b->setVisible(given[i]->Shown());
  }
}

bool OwnBars::Shown(int i) const { return own[i]->isVisibleTo(host_); }

namespace {
int OwnBarExtent(QWidget* host) { return host->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, host); }
}  // namespace

QMargins OwnBars::Taken() const {
  const int extent = OwnBarExtent(host_);
  return {0, 0, Shown(0) ? extent : 0, Shown(1) ? extent : 0};
}

void OwnBars::Place(const QRect& inside) const {
  const int extent = OwnBarExtent(host_);
  const QMargins margins = Taken();
  if (Shown(0))
    own[0]->setGeometry(inside.right() - extent + 1, inside.top(), extent, inside.height() - margins.bottom());
  if (Shown(1))
    own[1]->setGeometry(inside.left(), inside.bottom() - extent + 1, inside.width() - margins.right(), extent);
}

void OwnBars::Tell(QObject* context, std::function<bool()> quiet, std::function<void(bool, int, int)> use) {
  for (int i = 0; i < 2; ++i) {
    QScrollBar* bar = own[i];
    const bool vertical = i == 0;
    QObject::connect(bar, &QAbstractSlider::actionTriggered, context, [quiet, use, bar, vertical](int action) {
      const int code = BarScrollCode(action);
      if (code >= 0 && !quiet()) use(vertical, code, bar->sliderPosition());
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, context, [quiet, use, bar, vertical] {
      if (quiet()) return;
      use(vertical, 4, bar->sliderPosition());
      use(vertical, 8, bar->sliderPosition());
    });
  }
}

TextSurfaceWidget::TextSurfaceWidget(QWidget* parent) : QWidget(parent), bars(this) {
  // The colours of a window's client area.
  setBackgroundRole(QPalette::Base);
  setForegroundRole(QPalette::Text);
  setAutoFillBackground(true);
  setMouseTracking(true);
}

void TextSurfaceWidget::Show(const std::vector<TextSurface::Run>& runs, const ProgramBars::Bar& vertical,
                             const ProgramBars::Bar& horizontal) {
  bars.Show(vertical, horizontal);
  bars.Place(rect());
  if (runs == runs_) return;
  runs_ = runs;
  update();
}

QSize TextSurfaceWidget::ViewSize() const {
  const QMargins taken = bars.Taken();
  return {std::max(0, width() - taken.right()), std::max(0, height() - taken.bottom())};
}

void TextSurfaceWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setClipRect(QRect(QPoint(0, 0), ViewSize()));
  p.setFont(font());
  p.setPen(palette().color(foregroundRole()));
  // Each run's position is the top of its line: the text stands on the
  // font's baseline below it.
  const int ascent = QFontMetrics(font()).ascent();
  for (const TextSurface::Run& run : runs_) p.drawText(QPoint(run.x, run.y + ascent), RunText(run.text));
}

void TextSurfaceWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  bars.Place(rect());
}

// The program's bars scroll the surface: the wheel does not.
void TextSurfaceWidget::wheelEvent(QWheelEvent* e) { e->accept(); }

}  // namespace platform::forms::qt
