#include "design/builder/wizards/module_wizards.h"

namespace wizards {

namespace {
void Frame(platform::forms::Form& form, platform::forms::CommandButton& cancel, const char* caption) {
  form.Caption = caption;
  cancel.Caption = "&Cancel";
  cancel.Cancel = true;
  cancel.Click += [&form] { form.Unload(); };
}
}  // namespace

NewModWizard::NewModWizard() : Form("newmod_wizard") {
  Frame(*this, com_cancel, "Create a New Design Module (Basic Properties)");
}

AddModWizard::AddModWizard() : Form("addmod_wizard") {
  Frame(*this, com_cancel, "Add Existing Design Module to Project");
}

}  // namespace wizards
