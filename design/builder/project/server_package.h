// The Server Package Datasource window (sproj_dsource): the data source a
// client project's server package works on at run time, and for a web
// client its database user and password. The caller sets the properties,
// shows the window modally and reads them back; the window writes no file
// and keeps the password in memory only.
#pragma once

#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/form.h"

namespace project {

class SprojDsource : public platform::forms::Form {
 public:
  platform::forms::Label t_server_package{this, "t_server_package"}, t_data_source{this, "t_data_source"};
  platform::forms::Label t_serv_proj{this, "t_serv_proj"};
  platform::forms::Label t_proj_descr{this, "t_proj_descr"};
  platform::forms::ComboBox data_source{this, "data_source"};
  platform::forms::Label t_username{this, "t_username"};
  platform::forms::TextBox username{this, "username"};
  platform::forms::Label t_password{this, "t_password"};
  platform::forms::TextBox password{this, "password"};
  platform::forms::CommandButton com_browse{this, "com_browse"};
  platform::forms::CommandButton com_ok{this, "com_ok"};
  platform::forms::CommandButton com_cancel{this, "com_cancel"};
  platform::forms::CommandButton com_hint{this, "com_hint"};
  platform::forms::CommonDialog get_mdb_file{this, "get_mdb_file"};
  SprojDsource();

  std::string ServerProject;
  std::string DataSource;
  std::string DSUserName;
  std::string DSPassword;

 private:
  void Ok();
};

}  // namespace project
