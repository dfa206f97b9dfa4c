// The base language of the design database: the small modal window
// melan_ub ("Local Language") that the Default Message form opens, its
// support module (melan_us_...) and its data module (melan_uc_...). The one
// row of qvd_system_lang whose system_key is "SYSTEM" padded to 15 is read
// and its base_language updated; the row is never inserted.
#pragma once

#include <memory>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace systables {

class BaseLanguageForm : public platform::forms::Form {
 public:
  BaseLanguageForm();

  platform::forms::Frame frame_new_project{this, "frame_new_project"};
  platform::forms::Label t_project_name{this, "t_project_name"};
  platform::forms::Panel3D pan_local_language{this, "pan_local_language"};
  platform::forms::TextBox txtLocLang{this, "txtLocLang"};
  platform::forms::CommandButton cmdOK{this, "cmdOK"}, cmdQuit{this, "cmdQuit"};

 private:
  // Reads the row and shows its base language (the text box keeps what it
  // holds when there is none).
  void ReadRow();
  void Save();
};

// The window while it is open, else nullptr.
BaseLanguageForm* melan_ub();

// The four buffers of the single instance (0): "#|#" for a key, buffer or
// instance that is not there; a write of one of those, or of "#|#", is
// refused with "N".
std::string melan_us_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n);
std::string melan_us_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value);

// Builds the buffers afresh and shows the window modally; returns when it
// has closed. Both arguments are the caller's and not used.
void melan_us_OpenForm(int caller_index, int caller_kind);
// The buffers of OpenForm, built with empty values, without the window.
void melan_us_PrepareBuffers();
// Reads through the data module and reports a failure; the outcome stands
// in gVsIoStatus. Form kind 0 is the window itself.
void melan_us_CallGetRecord(const std::string& read_mode, int n, const std::string& related, int form_kind);
void melan_us_DataToScreen(int n);
void melan_us_ScreenToData(int n);

// 0 done (outcome in gVsIoStatus), -1 database failure.
int melan_uc_GetRecord(const std::string& read_mode, int n, const std::string& related);
// Mode "UPDATE": stores the CURR base_language in the system row.
int melan_uc_SaveRecord(const std::string& form_mode, int n);

}  // namespace systables
