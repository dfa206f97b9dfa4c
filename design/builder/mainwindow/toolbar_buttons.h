// The hidden picture holder "toolbar_bitmaps" of the toolbar buttons: an
// up, a down and a disabled picture for each of the 26 buttons, named
// "toolbar_img_" + picture word + "_up" / "_down" / "_disabled".
#pragma once

#include <memory>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace mainwindow {

class ToolbarBitmaps : public platform::forms::Form {
 public:
  ToolbarBitmaps();
  // The picture of a button in a state ("up", "down", "disabled").
  platform::forms::Picture PictureOf(const std::string& picture_word, const std::string& state) const;

 private:
  std::vector<std::unique_ptr<platform::forms::Image>> images_;
};

// The tip label "status_label": a borderless window placed in the main
// window's client area, loaded to show the next tip.
class StatusLabel : public platform::forms::Form {
 public:
  platform::forms::Label t_com_label{this, "t_com_label"};
  StatusLabel();
};

// The description of a button in the Customize Toolbars palette.
std::string ToolbarDescription(const struct ToolbarButton& button);

}  // namespace mainwindow
