// A vertical split bar between two groups of panes in one window: the panes
// left of the bar grow or shrink by the distance the bar moved, the panes
// right of it shrink or grow and move with it; ChangeWidth and ChangeHeight
// follow a change of the window's inner size. Positions are whole twips
// (held in int, so windows wider than 32767 twips are served too).
#pragma once

#include <string>
#include <vector>

namespace platform::forms {
class Control;
}

namespace appservices {

struct CSplittee {
  bool IsLeft = false;
  bool IsRightChangeLeft = false;
  platform::forms::Control* Ctrl = nullptr;
};

class CSplitter {
 public:
  void Register(platform::forms::Control& SplitControl, int SplitTop, int SplitHeight);
  // Error 35602 when a pane of that name (case ignored) is there already.
  void Add(platform::forms::Control& Ctrl, bool IsLeft, bool IsStretch, bool IsRightChangeLeft);
  void Split();
  void ChangeWidth(int NewWidth);
  // Error 35601, after the bar's height has changed, when a side has no main
  // (stretch) pane.
  void ChangeHeight(int NewHeight);

 private:
  CSplittee& Pane(const std::string& name);
  int centre_ = 0;
  platform::forms::Control* bar_ = nullptr;
  std::vector<std::pair<std::string, CSplittee>> panes_;
  std::string main_left_, main_right_;
  int width_ = 0, height_ = 0;
};

}  // namespace appservices
