// The utility's main window UTILITY: the MDI frame from which every form of
// the utility opens modally. File opens and closes a dataset (the sign-in
// window shared with the builder), copies a design database while no
// dataset is open, and ends the utility; Dataset opens the system table
// forms and the database-object forms while a dataset is open. The toolbar's
// Guide Me shows the guide of the utility.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/menu.h"

namespace utility {

inline constexpr const char* kUtilityTitle = "PRAVIK, Utility";

class UtilityWindow : public platform::forms::MdiForm {
 public:
  // The toolbar along the top, with the utility's Guide Me.
  platform::forms::PictureBox tool_bar{this, "tool_bar"};
  platform::forms::CommandButton com_guide{this, "com_guide"};
  platform::forms::PictureBox status_bar{this, "status_bar"};
  platform::forms::Panel3D status_bar_info{this, "status_bar_info"};
  platform::forms::Panel3D percent_ind{this, "percent_ind"};

  UtilityWindow();
  ~UtilityWindow() override;

  // A menu item by its control name.
  platform::forms::MenuItem& M(const std::string& name);
  // The text of the Create Database Objects question for the open dataset.
  static std::string CreateDbQuestion();

 private:
  void OnLoad();
  void OpenDataset();
  void CloseDataset();
  void CopyDesignDb();
  void NewDataset();
  void CreateDbObjects();
  void Exit();
  void SetDatasetMenus();
  platform::forms::MenuItem& Add(const std::string& name, const std::string& parent, const std::string& caption);

  std::vector<std::unique_ptr<platform::forms::MenuItem>> items_;
  std::map<std::string, platform::forms::MenuItem*> by_name_;
};

}  // namespace utility
