#include "design/builder/appservices/maintenance_form.h"

#include <algorithm>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/maintenance_template.h"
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

bool MaintenanceForm::OpenedInPlaceOfLoadedAlone() {
  if (gVsOpeningForm == "Y") return false;
  OpenInPlaceOfLoadedAlone();
  Unload();
  return true;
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

void LayRoundButtons(forms::Form& form, forms::Label& area, const std::vector<const forms::Control*>& buttons,
                     forms::Twips rim) {
  const forms::Twips width = form.ScaleWidth(), height = form.ScaleHeight();
  auto shown = [](const forms::Control* c) {
    for (; c; c = c->container())
      if (!c->Visible()) return false;
    return true;
  };
  forms::Twips top = height, bottom = 0;
  for (const forms::Control* b : buttons) {
    const forms::Twips l = b->FormLeft(), t = b->FormTop();
    if (!shown(b) || l >= width || t >= height || l + b->Width <= 0 || t + b->Height <= 0) continue;
    top = std::min(top, t);
    bottom = std::max(bottom, t + b->Height);
  }
  if (bottom <= top || width <= 2 * rim) return;
  top = std::max<forms::Twips>(0, top - rim);
  bottom = std::min(height, bottom + rim);
  area.Move(rim, top, width - 2 * rim, bottom - top);
  area.ZOrder(forms::vbSendToBack);
}

}  // namespace appservices
