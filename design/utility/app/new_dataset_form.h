// New Dataset (new_dataset): the small modal window of the utility's File menu
// that creates and registers a dataset (design/utility/shell/new_dataset.h)
// in the settings file PRAVIK_31F.INI.
#pragma once

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace utility {

class NewDatasetForm : public platform::forms::Form {
 public:
  NewDatasetForm();

  platform::forms::Label t_dataset{this, "t_dataset"};
  platform::forms::TextBox txtDataset{this, "txtDataset"};
  platform::forms::CommandButton cmdOK{this, "cmdOK"}, cmdQuit{this, "cmdQuit"};
  // Guide Me (also Alt+G): the guide of "NEW_DATASET".
  platform::forms::Panel3D com_guide{this, "com_guide"};

 private:
  void Create();
};

}  // namespace utility
