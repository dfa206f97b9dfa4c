#include "design/builder/appservices/main_window_parts.h"

#include "design/builder/appservices/app_state.h"
#include "design/dbaccess/session_state.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace appservices {

std::function<void()> gShowWorkflowStartAid;
std::function<void(const std::string& guide_id)> gShowGuideModal;

namespace {

platform::forms::Panel3D* Panel(const char* name) {
  if (!gVoMdiFrame) return nullptr;
  return dynamic_cast<platform::forms::Panel3D*>(gVoMdiFrame->Find(name));
}

// Every window's status text is the caption of the main window's status
// panel, once there is a main window.
[[maybe_unused]] const bool kStatusTextOnThePanel = (design::SetStatusBarInfoPanel([]() -> std::string* {
                                                       auto* p = Panel("status_bar_info");
                                                       return p ? &p->Caption : nullptr;
                                                     }),
                                                     true);

}  // namespace

void SetStatusText(const std::string& text) { design::SetStatusBarInfo(text); }

void ShowProgress(int percent) {
  if (auto* p = Panel("percent_ind")) {
    p->FloodPercent = percent;
    p->FloodShowPct = true;
    p->SetVisible(true);
  }
}

void HideProgress() {
  if (auto* p = Panel("percent_ind")) p->SetVisible(false);
}

void SetProgressTextColor(platform::forms::Color color) {
  if (auto* p = Panel("percent_ind")) p->ForeColor = color;
}

void CentreOnScreen(platform::forms::Form& form) {
  form.Left = (platform::forms::Screen().Width - form.Width) / 2;
  form.Top = (platform::forms::Screen().Height - form.Height) / 2;
}

void WirePressButton(platform::forms::CommandButton& button, bool& pressed, std::function<void()> action) {
  namespace forms = platform::forms;
  button.MouseDown += [&pressed, action](int b, int, forms::Twips, forms::Twips) {
    if (b != forms::vbLeftButton) return;
    pressed = true;
    action();
  };
  button.Click += [&pressed, action] {
    if (pressed) {
      pressed = false;
      return;
    }
    action();
  };
}

}  // namespace appservices
