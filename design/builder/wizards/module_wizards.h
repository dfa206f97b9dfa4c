// The design-module wizards that the main window shows: "newmod_wizard"
// (a new design module) and "addmod_wizard" (an existing module added to
// the open project). Their pages come with the wizards themselves; here
// they are the windows' frames, closed by Cancel without a change.
#pragma once

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace wizards {

class NewModWizard : public platform::forms::Form {
 public:
  platform::forms::CommandButton com_cancel{this, "com_cancel"};
  NewModWizard();
};

class AddModWizard : public platform::forms::Form {
 public:
  platform::forms::CommandButton com_cancel{this, "com_cancel"};
  AddModWizard();
};

}  // namespace wizards
