// The four small windows of fixed information: the splash "start_form"
// (closed by its timer), the workflow information "enter_builder" with its
// start-up switch "ShowEnterBuilderForm=", the list of the online help
// facilities "avail_help" and the about window "hlp_about".
#pragma once

#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace appservices {

class StartForm : public platform::forms::Form {
 public:
  platform::forms::Panel3D title_panel{this, "title_panel"};
  platform::forms::Label version{this, "version"};
  platform::forms::Image title_image{this, "title_image"};
  platform::forms::Timer title_timer{this, "title_timer"};
  StartForm();
};

class EnterBuilder : public platform::forms::Form {
 public:
  platform::forms::Label builder_info{this, "builder_info"};
  platform::forms::Label notes{this, "notes"};
  platform::forms::CheckBox chk_show{this, "chk_show"};
  platform::forms::CommandButton comOK{this, "comOK"};
  EnterBuilder();
};

// The workflow text for a dataset.
std::string WorkflowInformation(const std::string& dataset);

class AvailHelp : public platform::forms::Form {
 public:
  platform::forms::Frame frame_explain{this, "frame_explain"};
  platform::forms::Label t_expl{this, "t_expl"};
  platform::forms::CommandButton com_close{this, "com_close"};
  AvailHelp();
};

class HlpAbout : public platform::forms::Form {
 public:
  platform::forms::Panel3D pan_product{this, "pan_product"};
  platform::forms::Image picture{this, "picture"};
  platform::forms::LineControl line{this, "line"};
  platform::forms::CommandButton com_ok{this, "com_ok"};
  HlpAbout();
};

// Writes a start-up switch ("ShowEnterBuilderForm=", "ShowKIVRODOptionForm=")
// when its window closes: a missing line is first inserted with "1" before
// the line holding "DefaultDatasetInfo=", then the value is written.
void SaveStartupSwitch(const std::string& label, bool show);

}  // namespace appservices
