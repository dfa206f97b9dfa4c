// The sign-in window "PRAVIK, Open Dataset": the user picks a dataset of the
// registry, gives a user name and password (or lets the driver manager
// prompt for the data source and login), and OK logs in, checks the
// dataset's configuration, remembers user, node and dataset in the settings
// file and hands the login to the rest of the builder. Cancel ends the
// builder.
#pragma once

#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace appservices {

inline constexpr const char* kNoDatasets = "<No Datasets defined>";
// The message shown when the registry holds no dataset.
std::string NoDatasetsMessage();

class Signin : public platform::forms::Form {
 public:
  platform::forms::Label t_datasource{this, "t_datasource"};
  platform::forms::ComboBox datasource{this, "datasource"};
  platform::forms::CommandButton com_browse_dset{this, "com_browse_dset"};
  platform::forms::Label t_datasource_name{this, "t_datasource_name"};
  platform::forms::Panel3D datasource_name{this, "datasource_name"};
  platform::forms::Label t_Username{this, "t_Username"};
  platform::forms::Panel3D panUsername{this, "panUsername"};
  platform::forms::TextBox Username{this, "Username"};
  platform::forms::Label t_password{this, "t_password"};
  platform::forms::Panel3D panpassword{this, "panpassword"};
  platform::forms::TextBox password{this, "password"};
  platform::forms::Label t_Nodename{this, "t_Nodename"};
  platform::forms::Panel3D panNodename{this, "panNodename"};
  platform::forms::TextBox Nodename{this, "Nodename"};
  platform::forms::Label t_Database{this, "t_Database"};
  platform::forms::Panel3D panDatabase{this, "panDatabase"};
  platform::forms::TextBox Database{this, "Database"};
  platform::forms::CheckBox chk_sel_dbase{this, "chk_sel_dbase"};
  platform::forms::CommandButton icon_ok{this, "icon_ok"};
  platform::forms::CommandButton icon_quit{this, "icon_quit"};
  platform::forms::CommandButton com_aid{this, "com_aid"};
  platform::forms::CommandButton com_helpF1{this, "com_helpF1"};
  platform::forms::Panel3D com_guide{this, "com_guide"};

  Signin();

  // The data source found for the dataset.
  const std::string& DataSourceFound() const { return data_source_; }

 private:
  void OnLoad();
  void DatasetLostFocus();
  void Ok();
  void FailedAttempt();
  // Status "Y", "1" (no such dataset) or "2" (no data source key).
  std::string LookUp(const std::string& name, std::string& data_source);
  std::string Name() const;
  void NoDatasets();

  std::string data_source_;
  std::string last_focus_;
  int last_call_ = 0;
  // Cancel acted on the mouse press: the Click that follows does nothing.
  bool quit_on_press_ = false;
};

}  // namespace appservices
