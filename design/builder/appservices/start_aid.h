// The start aid window "Select Dataset": the first dialog of the start-up.
// It signs in to the demo dataset KIVROD by itself, with the demo login
// settings "DemoUserName=" and "DemoPassword=" of the settings file (by
// default the user admin with an empty password), or hands over to the
// sign-in window for any other dataset by leaving the marker
// "CHECK_OTHER_DSET" in gVsDatasetDataSource.
#pragma once

#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace appservices {

inline constexpr const char* kCheckOtherDataset = "CHECK_OTHER_DSET";
inline constexpr const char* kDemoDataset = "KIVROD";

// The demo login from the settings file, with its defaults.
std::string DemoUserName();
std::string DemoPassword();
// The login of the demo application's server package under MTS: user
// "DemoMtsUserName=" (by default "sa", no password) on the data source
// "DemoMtsDataSource=" (by default "PRAVIK_DEMO").
std::string DemoMtsUserName();
std::string DemoMtsDataSource();

class StartMini : public platform::forms::Form {
 public:
  platform::forms::Frame frame{this, "frame"};
  platform::forms::CheckBox chk_show{this, "chk_show"};
  platform::forms::OptionButton opt_newapp{this, "opt_newapp"};
  platform::forms::OptionButton opt_other{this, "opt_other"};
  platform::forms::Panel3D com_guide{this, "com_guide"};
  platform::forms::Label dset_info{this, "dset_info"};
  platform::forms::CommandButton com_avhelp{this, "com_avhelp"};
  platform::forms::CommandButton com_aid{this, "com_aid"};
  platform::forms::CommandButton comQuit{this, "comQuit"};
  platform::forms::CommandButton comOK{this, "comOK"};
  StartMini();

 private:
  void Ok();
  // A failed attempt: the marker stands again and the session is closed.
  void Failed();
  bool quitting_ = false;
};

}  // namespace appservices
