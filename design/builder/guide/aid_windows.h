// The start aids and legends of the guided workflow, as the main window and
// the managers show and hide them. Each is a child window of the main window
// that hides itself when its Close button is pressed or the user closes it;
// it then clears the check mark of its View menu item on the main window
// and, for the start aids, puts the up picture of its toolbar button back on
// both rows. F1 opens the help at the window's keyword; a maximised window
// goes back to normal; the mouse over it clears the main window's status.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "design/builder/guide/guide_windows.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace guide {

class AidWindow : public platform::forms::Form {
 public:
  // `menu_item`: the View menu item; `button`, `picture`: the toolbar image
  // and its picture word, empty for a legend; `modal`: a top-level window
  // that is unloaded when closed and touches nothing of the main window.
  AidWindow(const std::string& name, const std::string& caption, const std::string& menu_item,
            const std::string& button, const std::string& picture, const std::string& help, bool modal = false);
  // Hides the window as its Close button does.
  void HideAid();
  const std::string& help_keyword() const { return help_; }

 protected:
  // Clears the main window's status when the mouse moves over `c`.
  void ResetStatusOnMove(platform::forms::Control& c);

 private:
  std::string caption_, menu_item_, button_, picture_, help_;
  bool modal_;
};

// A legend: the symbols of an explorer's trees with their names.
class Legend : public AidWindow {
 public:
  platform::forms::Frame Frame1{this, "Frame1"};
  explicit Legend(const std::string& name);
  ~Legend() override;
  // The label of an entry or heading by its caption; nullptr when none.
  platform::forms::Label* LabelOf(const std::string& caption) const;

 private:
  std::vector<std::unique_ptr<platform::forms::Control>> controls_;
};

// The window by name: "wflow_aid", "dict_aid", "design_aid", "cli_des_aid",
// "srv_des_aid", "web_des_aid", "dict_legend", "legend", "cli_legend",
// "srv_legend", "web_legend"; made on first use.
AidWindow& AidWindowNamed(const std::string& name);
void ResetAidWindows();

}  // namespace guide
