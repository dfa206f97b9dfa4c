// The New Connection wizard ("newcon_wizard"): connects one design module
// (the calling module) to another (the called module) and can give the
// calling master-table module a new command button that activates the
// called module, enabled in chosen fields of its form. A calling
// select-table module is connected at once, without a window.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace wizards {

class NewConnWizard : public platform::forms::Form {
 public:
  NewConnWizard();

  // The two modules' short names, as the manager keeps them for the load.
  std::string CallingName, CalledName;
  // What the manager learns: empty when no connection was made.
  std::string Result = "Y";

  platform::forms::Label t_conn_info{this, "t_conn_info"}, t_button{this, "t_button"},
      t_caption{this, "t_caption"};
  platform::forms::ComboBox com_button{this, "com_button"};
  platform::forms::TextBox button_caption{this, "button_caption"};
  platform::forms::Frame frame_enabled{this, "frame_enabled"}, frame_attr{this, "frame_attr"};
  platform::forms::OptionButton opt_nofld{this, "opt_nofld"}, opt_keyfld{this, "opt_keyfld"},
      opt_attrfld{this, "opt_attrfld"}, opt_allfld{this, "opt_allfld"};
  platform::forms::CheckBox chk_main{this, "chk_main"};
  // Tab 1 to 8 ("chk_tab1" .. "chk_tab8").
  platform::forms::CheckBox& TabBox(int k) { return *tabs_.at(static_cast<std::size_t>(k - 1)); }
  platform::forms::CommandButton com_ok{this, "com_ok"}, com_cancel{this, "com_cancel"}, com_hint{this, "com_hint"};
  platform::forms::Panel3D com_guide{this, "com_guide"};

  // The calling module's name and building block, the called module's name.
  const std::string& CallingModule() const { return calling_; }
  const std::string& CalledModule() const { return called_; }

  void ReadConnectionModules();
  // "Y" when the calling module has a field on `panel`.
  std::string PanelHasFields(const std::string& panel);
  void FillButtonList();
  // "Y" when the connection was stored; "N" after its message.
  std::string InsertConnection();
  // Gives the calling module the command button `number` ("1" to "8")
  // with `caption`, activating the called module, and enables it in the
  // calling module's fields of `scope`: "ALL" every field of its form,
  // "KEY" the key fields of the main form, "ATTR" the other fields, on the
  // panels (main form, tabs 1 to 8) whose `flags` entry is "Y" when any
  // is. "Y" when committed; "N" after its message, with nothing of it kept.
  std::string InsertConnectionButton(const std::string& number, const std::string& caption,
                                     const std::string& scope, const std::vector<std::string>& flags);
  void Ok();

 private:
  platform::forms::CheckBox& Box(int k) { return k == 0 ? chk_main : TabBox(k); }
  bool ButtonChosen() const;
  void ButtonRule();
  void EnableTabs(bool on);
  void Guide();
  // Tells the manager that no connection was made.
  void NotCreated();

  std::array<std::unique_ptr<platform::forms::CheckBox>, 8> tabs_;
  std::array<std::string, 9> flags_;
  std::string calling_, block_, called_;
};

// Shows the wizard for the connection that the manager keeps (`from` to
// `to`, short names); answers empty when no connection was made, as the
// manager's kept calling module then is.
std::string ShowNewConnWizard(const std::string& from, const std::string& to);

}  // namespace wizards
