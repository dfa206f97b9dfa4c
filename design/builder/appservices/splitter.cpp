#include "design/builder/appservices/splitter.h"

#include "platform/base/nocase.h"
#include "platform/forms/form.h"

namespace appservices {

namespace forms = platform::forms;

namespace {
int Whole(forms::Twips t) { return static_cast<int>(t); }
int Centre(const forms::Control& c) { return Whole(c.Left) + Whole(c.Width) / 2; }
}  // namespace

void CSplitter::Register(forms::Control& SplitControl, int SplitTop, int SplitHeight) {
  width_ = Whole(SplitControl.form().ScaleWidth());
  height_ = Whole(SplitControl.form().ScaleHeight());
  SplitControl.Top = SplitTop;
  SplitControl.Height = SplitHeight;
  centre_ = Centre(SplitControl);
  bar_ = &SplitControl;
}

void CSplitter::Add(forms::Control& Ctrl, bool IsLeft, bool IsStretch, bool IsRightChangeLeft) {
  for (const auto& [key, pane] : panes_)
    if (platform::EqualsNoCase(key, Ctrl.name())) forms::RaiseError(forms::kErrKeyNotUnique, Ctrl.name());
  panes_.emplace_back(Ctrl.name(), CSplittee{IsLeft, IsRightChangeLeft, &Ctrl});
  if (IsStretch) (IsLeft ? main_left_ : main_right_) = Ctrl.name();
}

CSplittee& CSplitter::Pane(const std::string& name) {
  for (auto& [key, pane] : panes_)
    if (platform::EqualsNoCase(key, name)) return pane;
  forms::RaiseError(forms::kErrElementNotFound, name);
}

void CSplitter::Split() {
  if (!bar_) return;
  const int d = Centre(*bar_) - centre_;
  for (auto& [key, pane] : panes_) {
    forms::Control& c = *pane.Ctrl;
    if (pane.IsLeft) {
      if (Whole(c.Width) + d > 0) c.Width = Whole(c.Width) + d;
    } else {
      if (pane.IsRightChangeLeft && Whole(c.Left) + d > 0) c.Left = Whole(c.Left) + d;
      if (Whole(c.Width) - d > 0) c.Width = Whole(c.Width) - d;
    }
  }
  centre_ += d;
}

void CSplitter::ChangeWidth(int NewWidth) {
  const int d = width_ - NewWidth;
  for (auto& [key, pane] : panes_)
    if (!pane.IsLeft && Whole(pane.Ctrl->Width) > d) pane.Ctrl->Width = Whole(pane.Ctrl->Width) - d;
  width_ = NewWidth;
}

void CSplitter::ChangeHeight(int NewHeight) {
  const int d = height_ - NewHeight;
  if (bar_) bar_->Height = Whole(bar_->Height) - d;
  forms::Control& left = *Pane(main_left_).Ctrl;
  forms::Control& right = *Pane(main_right_).Ctrl;
  if (Whole(left.Height) > d) left.Height = Whole(left.Height) - d;
  if (Whole(right.Height) > d) right.Height = Whole(right.Height) - d;
  for (auto& [key, pane] : panes_) {
    forms::Control& main = pane.IsLeft ? left : right;
    forms::Control& c = *pane.Ctrl;
    if (Whole(c.Top) > Whole(main.Top) && Whole(c.Top) - d > 0) c.Top = Whole(c.Top) - d;
  }
  height_ = NewHeight;
}

}  // namespace appservices
