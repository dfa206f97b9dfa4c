// The wizard "addtloc_wizard" ("Add Local Workspace to Dictionary OLE
// Server"): offers the local workspaces (tables "TLOC_" + design module, of
// table type "L") of the open project's design modules that the Dictionary
// OLE Server does not include yet, and adds the chosen one to its tree.
#pragma once

#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace dictionary_manager {

class AddtlocWizard : public platform::forms::Form {
 public:
  platform::forms::Frame frame_addmod{this, "frame_addmod"};
  platform::forms::Label Label1{this, "Label1"};
  platform::forms::ComboBox tloc_table{this, "tloc_table"};
  platform::forms::CommandButton com_ok{this, "com_ok"};
  platform::forms::CommandButton com_hint{this, "com_hint"};
  platform::forms::CommandButton com_cancel{this, "com_cancel"};

  AddtlocWizard();
  // Fills tloc_table with the design modules (capitals) whose workspace
  // may be added, in the order of the workspace tables' names.
  void FillLocalWorkspaceList();
};

// Shows the wizard modally.
void ShowAddtlocWizard();

}  // namespace dictionary_manager
