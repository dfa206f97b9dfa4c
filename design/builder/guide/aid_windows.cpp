#include "design/builder/guide/aid_windows.h"

#include <map>
#include <memory>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/guide/step_aid.h"
#include "platform/forms/controls.h"
#include "platform/forms/menu.h"

namespace guide {

namespace forms = platform::forms;

namespace {

std::map<std::string, std::unique_ptr<AidWindow>>& Windows() {
  static std::map<std::string, std::unique_ptr<AidWindow>> windows;
  return windows;
}

}  // namespace

AidWindow::AidWindow(const std::string& name, const std::string& caption, const std::string& menu_item,
                     const std::string& button, const std::string& picture, const std::string& help, bool modal)
    : Form(name, modal ? nullptr : appservices::gVoMdiFrame),
      caption_(caption),
      menu_item_(menu_item),
      button_(button),
      picture_(picture),
      help_(help),
      modal_(modal) {
  Caption = caption_;
  BorderStyle = 1;
  MaxButton = MinButton = false;
  KeyPreview = true;
  LoadEvent += [this] {
    if (modal_) {
      appservices::CentreOnScreen(*this);
    } else if (forms::MdiForm* frame = appservices::gVoMdiFrame) {
      Left = (frame->ClientWidth() - Width) / 2;
      Top = (frame->ClientHeight() - Height) / 2;
    }
  };
  KeyDown += [this](int& key, int) {
    if (key == forms::vbKeyF1) appservices::glo_showHelpTopic(help_);
  };
  if (modal_) return;
  Resize += [this] {
    if (WindowState() == forms::vbMaximized) SetWindowState(forms::vbNormal);
  };
  // The user never unloads an aid: closing it hides it.
  QueryUnload += [this](bool& cancel, int mode) {
    if (mode != forms::vbFormControlMenu) return;
    cancel = true;
    HideAid();
  };
}

void AidWindow::ResetStatusOnMove(forms::Control& c) {
  if (modal_) return;
  c.MouseMove += [](int, int, forms::Twips, forms::Twips) { appservices::WOLK_ResetStatusBar("ALL"); };
}

void AidWindow::HideAid() {
  if (modal_) {
    Unload();
    return;
  }
  Hide();
  forms::Form* frame = appservices::gVoMdiFrame;
  if (!frame) return;
  if (auto* item = dynamic_cast<forms::MenuItem*>(frame->Find(menu_item_))) item->Checked = false;
  if (button_.empty() || !appservices::gVoToolbarBitmaps) return;
  auto* up = dynamic_cast<forms::Image*>(appservices::gVoToolbarBitmaps->Find("toolbar_img_" + picture_ + "_up"));
  for (int row = 0; row < 2 && up; ++row)
    if (auto* image = dynamic_cast<forms::Image*>(frame->Find(button_, row))) image->Picture = up->Picture;
}

AidWindow& AidWindowNamed(const std::string& name) {
  auto& slot = Windows()[name];
  if (!slot) {
    if (const AidContent* content = StartAidContent(name))
      slot = std::make_unique<StepAid>(*content);
    else
      slot = std::make_unique<Legend>(name);
  }
  return *slot;
}

void ResetAidWindows() {
  Windows().clear();
  ResetGuideWindows();
}

}  // namespace guide
