// The maintenance forms of the dictionary (tables, domains, formats, combo
// boxes, views) as far as the main window opens and drives them: an MDI child
// with the record buttons.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace appservices {

// Who opens a maintenance form. The context word "WOLK_TOP_MENU" presets no
// key: the form stands on its own.
struct CallingContext {
  std::string caller_name;
  int caller_instance = 0;
  std::string context_word;
  platform::forms::Form* caller_form = nullptr;
};

class MaintenanceForm : public platform::forms::Form {
 public:
  // `name` is the form's name ("tabma_mB"), `caption` its own caption,
  // `instance` its instance slot (1 based). A child of the main window
  // unless `mdi_child` is false (a modal window over it).
  MaintenanceForm(std::string name, std::string caption, int instance, bool mdi_child = true);
  ~MaintenanceForm() override = default;

  const std::string& OwnCaption() const { return own_caption_; }
  int Instance() const { return instance_; }
  // True once the first activation has cleared the form to its key area.
  bool Cleared() const { return cleared_; }

  platform::forms::CommandButton com_first{this, "com_first"}, com_prev{this, "com_prev"},
      com_next{this, "com_next"}, com_last{this, "com_last"}, com_save{this, "com_save"},
      com_delete{this, "com_delete"}, com_attributes{this, "com_attributes"}, com_undo{this, "com_undo"},
      com_close{this, "com_close"}, com_help{this, "com_help"}, com_extattr{this, "com_extattr"};

 protected:
  // The Click of com_close: the window is unloaded.
  virtual void CloseClicked() { Unload(); }
  // The context word of the regular window that a window loaded other than
  // through its opener opens in its place.
  virtual std::string LoadedAloneContext() const { return "WOLK_TOP_MENU"; }
  // Opens that regular window through the window's opener (caller name "",
  // instance 0, the context word, this window as the caller). A window whose
  // Load asks OpenedInPlaceOfLoadedAlone has one.
  virtual void OpenInPlaceOfLoadedAlone() {}
  // At the head of the Load, after the button rows: a window loaded while
  // no opener runs (gVsOpeningForm not "Y") opens the regular window in its
  // place and unloads itself. True when it did: its Load stops there, and
  // having no instance (its Tag empty) its Unload leaves the slots alone.
  bool OpenedInPlaceOfLoadedAlone();
  // com_ext_n (first eight) and com_func_n (last eight).
  platform::forms::CommandButton& Numbered(const std::string& prefix, int n) {
    return *numbered_.at(static_cast<std::size_t>((prefix == "com_ext_" ? 0 : 8) + n - 1));
  }

 private:
  std::vector<std::unique_ptr<platform::forms::CommandButton>> numbered_;  // com_ext_1.., com_func_1..
  std::string own_caption_;
  int instance_;
  bool cleared_ = false;
};

// Every change of a text box turns its whole text into upper case, the
// caret kept where it was.
void KeepUpperCase(platform::forms::TextBox& box);
void KeepUpperCase(platform::forms::ComboBox& box);

// Lays the area round a window's buttons (its label t_com_surrounding)
// beneath them, across the strip of the window's client area that holds
// those of `buttons` that are shown in it: from `rim` twips above the
// highest to `rim` below the lowest, and from `rim` within the area's left
// edge to `rim` within its right one. The pointer finds it beside and
// between the buttons, and the buttons and all else in front where they are.
// A window lays it once its client size and its shown buttons are set.
void LayRoundButtons(platform::forms::Form& form, platform::forms::Label& area,
                     const std::vector<const platform::forms::Control*>& buttons, platform::forms::Twips rim);

}  // namespace appservices
