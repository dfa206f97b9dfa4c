#include "design/builder/appservices/maintenance_form.h"

#include "design/builder/appservices/app_state.h"
#include "platform/base/text.h"

namespace appservices {

namespace forms = platform::forms;

MaintenanceForm::MaintenanceForm(std::string name, std::string caption, int instance, bool mdi_child)
    : Form(std::move(name), mdi_child ? gVoMdiFrame : nullptr), own_caption_(std::move(caption)), instance_(instance) {
  Caption = own_caption_;
  for (const char* prefix : {"com_ext_", "com_func_"})
    for (int i = 1; i <= 8; ++i)
      numbered_.push_back(std::make_unique<forms::CommandButton>(this, prefix + std::to_string(i)));
  com_close.Click += [this] { CloseClicked(); };
  Activate += [this] {
    gVsFieldCheck = "N";
    cleared_ = true;
  };
}

namespace {

std::vector<MaintenanceFamily*>& Families() {
  static std::vector<MaintenanceFamily*> families;
  return families;
}

}  // namespace

MaintenanceFamily::MaintenanceFamily(std::string name, std::string caption)
    : name_(std::move(name)), caption_(std::move(caption)) {
  Families().push_back(this);
}

void ResetMaintenanceForms() {
  for (MaintenanceFamily* f : Families()) f->Reset();
}

void KeepUpperCase(platform::forms::TextBox& box) {
  box.Change += [&box] {
    const int caret = box.SelStart();
    const std::string upper = platform::ToUpperAscii(box.Text());
    if (upper != box.Text()) {
      box.SetText(upper);
      box.SetSelStart(caret);
    }
  };
}

MaintenanceForm& MaintenanceFamily::OpenForm(const CallingContext& context) {
  size_t slot = 0;
  while (slot < slots_.size() && slots_[slot] && slots_[slot]->Loaded()) ++slot;
  if (slot == slots_.size()) slots_.emplace_back();
  slots_[slot] = std::make_unique<MaintenanceForm>(name_, caption_, static_cast<int>(slot) + 1);
  MaintenanceForm& form = *slots_[slot];
  if (context.context_word == "WOLK_TOP_MENU") {
    form.Caption = caption_ + " (" + std::to_string(slot + 1) + ")";
    const std::string table = platform::Trim(gVsCurrTable);
    if (!table.empty()) form.Caption += " " + table;
  }
  gVsSkipFieldCheck = "Y";
  form.Show();
  return form;
}

std::vector<MaintenanceForm*> MaintenanceFamily::Instances() const {
  std::vector<MaintenanceForm*> out;
  for (const auto& f : slots_)
    if (f && f->Loaded()) out.push_back(f.get());
  return out;
}

}  // namespace appservices
