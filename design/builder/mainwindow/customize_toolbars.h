// The Customize Toolbars dialog "tbar_button_drag": a child window of the
// main window. While it is loaded gVsToolbarCustomizing is "Y"; its Close
// stores the toolbar layout in the settings file, its Default Toolbar
// Settings first gives both rows the built-in layout.
#pragma once

#include <memory>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace mainwindow {

class MainMenu;

class TbarButtonDrag : public platform::forms::Form {
 public:
  platform::forms::Frame frame_shcut_buttons{this, "frame_shcut_buttons"};
  platform::forms::Frame frame_action_buttons{this, "frame_action_buttons"};
  platform::forms::Label t_guide_1{this, "t_guide_1"};
  platform::forms::Frame frame_descr{this, "frame_descr"};
  platform::forms::Label t_descr{this, "t_descr"};
  platform::forms::CommandButton com_close{this, "com_close"};
  platform::forms::CommandButton com_def_tbar{this, "com_def_tbar"};
  platform::forms::CommandButton com_helpF1{this, "com_helpF1"};

  explicit TbarButtonDrag(MainMenu& frame);
  // The palette image of a button word ("tbar_drag_" + word).
  platform::forms::Image& Palette(const std::string& word);

 private:
  // A row button dropped on the dialog leaves its row.
  void DropOnDialog(platform::forms::Control& source);
  MainMenu& frame_;
  std::vector<std::unique_ptr<platform::forms::Label>> row_labels_;
  std::vector<std::unique_ptr<platform::forms::Image>> palette_;
};

// Shows the dialog of the main window (made on first use), not modal.
TbarButtonDrag& ShowCustomizeToolbars(MainMenu& frame);

}  // namespace mainwindow
