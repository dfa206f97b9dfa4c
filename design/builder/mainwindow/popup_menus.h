// The explorers' context menus: the never-shown form "popup_menu_form" that
// holds the nine menus of the Project and Design Manager's and the
// Dictionary Manager's trees and the Click handlers of their items. The
// explorers set the items' captions, Enabled and Visible by name and pop
// the menus up.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "platform/forms/menu.h"

namespace mainwindow {

class PopupMenuForm : public platform::forms::Form {
 public:
  PopupMenuForm();
  platform::forms::MenuItem& M(const std::string& name);

 private:
  std::vector<std::unique_ptr<platform::forms::MenuItem>> menus_;
};

// The form of the running builder (made on first use).
PopupMenuForm& popup_menu_form();
void ResetPopupMenuForm();

// The guide id for a base ("PROJ_EXPL", "PROJ_MAN", "DM_DETAILS") by the
// open project.
std::string ProjectGuideId(const std::string& base);

}  // namespace mainwindow
