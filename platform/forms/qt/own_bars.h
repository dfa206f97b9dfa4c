// The scroll bars a program runs itself (ProgramBars), and the text surface
// that shows a program's runs of text with such bars.
#pragma once

#include <QScrollBar>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/forms/controls.h"

namespace platform::forms::qt {

// Two bars, vertical and horizontal, children of a widget, placed along the
// right and the bottom of an area of it. The program moves the thumbs: a
// press or a drag on them only tells it.
class OwnBars {
 public:
  explicit OwnBars(QWidget* host);
  QScrollBar* own[2] = {};  // vertical, horizontal
  // The bars as the program gives them: range, thumb, shown or not.
  void Show(const ProgramBars::Bar& vertical, const ProgramBars::Bar& horizontal);
  bool Shown(int i) const;
  // The room the shown bars take along the right and the bottom.
  QMargins Taken() const;
  // Places the shown bars along the right and bottom edges of `inside`.
  void Place(const QRect& inside) const;
  // Tells `use` (vertical, the window layer's scroll code, the thumb's
  // position) what a person does with a bar, unless `quiet` holds; the
  // thumb let go is its position, then the end of the scrolling.
  void Tell(QObject* context, std::function<bool()> quiet, std::function<void(bool, int, int)> use);

 private:
  QWidget* host_;
};

// A surface that draws a program's runs of text at their pixel positions in
// its font, with the program's bars along its right and bottom edges; it
// selects nothing and scrolls nothing by itself (nor by the wheel).
class TextSurfaceWidget : public QWidget {
 public:
  explicit TextSurfaceWidget(QWidget* parent);
  OwnBars bars;
  void Show(const std::vector<TextSurface::Run>& runs, const ProgramBars::Bar& vertical,
            const ProgramBars::Bar& horizontal);
  // The part that shows the runs: the surface less the bars shown.
  QSize ViewSize() const;
  const std::vector<TextSurface::Run>& runs() const { return runs_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  std::vector<TextSurface::Run> runs_;
};

}  // namespace platform::forms::qt
