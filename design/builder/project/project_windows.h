// The project windows that the main window shows at start-up and from its
// File menu: Select Project (new, other or a recent project), New Project
// and Open Project. Select Project hands the user's choice to the main
// window through gSelProjOption; the recent projects are the captions of
// the main window's File menu items project1_item .. project5_item.
//
// New Project, Open Project and Delete Project are the windows' frames only: they close on
// Cancel and leave no project open. Creating and opening projects comes
// with the project subsystem itself.
#pragma once

#include <functional>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace project {

// Set by the main window: stores a project choice ("NEW", "OTHER",
// "RECENT1" .. "RECENT5").
extern std::function<void(const std::string&)> gSelProjOption;

class SelProject : public platform::forms::Form {
 public:
  platform::forms::OptionButton opt_new{this, "opt_new"};
  platform::forms::OptionButton opt_recent{this, "opt_recent"};
  platform::forms::OptionButton opt_other{this, "opt_other"};
  platform::forms::ListBox lst_recent{this, "lst_recent"};
  platform::forms::CommandButton com_ok{this, "com_ok"};
  platform::forms::CommandButton com_cancel{this, "com_cancel"};
  SelProject();
};

class NewProject : public platform::forms::Form {
 public:
  platform::forms::CommandButton com_cancel{this, "com_cancel"};
  NewProject();
};

class DelProj : public platform::forms::Form {
 public:
  platform::forms::ListBox lst_projects{this, "lst_projects"};
  platform::forms::CommandButton com_cancel{this, "com_cancel"};
  DelProj();
};

class OpenProj : public platform::forms::Form {
 public:
  platform::forms::ListBox lst_projects{this, "lst_projects"};
  platform::forms::CommandButton com_cancel{this, "com_cancel"};
  OpenProj();
};

}  // namespace project
