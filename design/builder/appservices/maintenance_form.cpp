#include "design/builder/appservices/maintenance_form.h"

#include "design/builder/appservices/app_state.h"
#include "platform/base/text.h"
#include "platform/base/utf8.h"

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
template <typename Box>
void KeepBoxUpperCase(Box& box) {
  box.Change += [&box] {
    const int caret = box.SelStart();
    const std::string upper = platform::ToUpperText(box.Text());
    if (upper != box.Text()) {
      box.SetText(upper);
      box.SetSelStart(caret);
    }
  };
}
}  // namespace

void KeepUpperCase(platform::forms::TextBox& box) { KeepBoxUpperCase(box); }
void KeepUpperCase(platform::forms::ComboBox& box) { KeepBoxUpperCase(box); }

}  // namespace appservices
