// The project dialogs of the Project menu: the MDI form options of the
// generated main window (projmdi_opt) and the Project Options (proj_setup).
#pragma once

#include <string>

#include "design/dbaccess/odbc_lib.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace project_files {

// "Project MDI Form Options": the TbarMode, SbarMode and ToolTips lines of
// the project's main form file, read at loading and written by OK.
class ProjMdiOpt : public platform::forms::Form {
 public:
  platform::forms::Frame frame_tbar{this, "frame_tbar"};
  platform::forms::OptionButton opt_tbar_off{this, "opt_tbar_off"}, opt_tbar_top{this, "opt_tbar_top"},
      opt_tbar_bottom{this, "opt_tbar_bottom"};
  platform::forms::Frame frame_sbar{this, "frame_sbar"};
  platform::forms::OptionButton opt_sbar_off{this, "opt_sbar_off"}, opt_sbar_top{this, "opt_sbar_top"},
      opt_sbar_bottom{this, "opt_sbar_bottom"};
  platform::forms::CheckBox chk_tips{this, "chk_tips"};
  platform::forms::CommandButton com_ok{this, "com_ok"}, com_cancel{this, "com_cancel"},
      com_helpF1{this, "com_helpF1"};
  ProjMdiOpt();

 private:
  void Ok();
};

// "Project Options": the project's description, its run-time middleware and
// the MTS setting, shown from the project's files and written back by OK.
class ProjSetup : public platform::forms::Form {
 public:
  platform::forms::Label t_project_name{this, "t_project_name"}, t_description{this, "t_description"};
  platform::forms::TextBox project_name{this, "project_name"}, proj_description{this, "proj_description"};
  platform::forms::Frame frame_vbversion{this, "frame_vbversion"};
  platform::forms::OptionButton opt_vbs{this, "opt_vbs"}, opt_vb5{this, "opt_vb5"}, opt_vb432{this, "opt_vb432"},
      opt_vb3{this, "opt_vb3"}, opt_vb4{this, "opt_vb4"};
  platform::forms::Frame frame_projtype{this, "frame_projtype"};
  platform::forms::OptionButton opt_clientonly{this, "opt_clientonly"}, opt_clientserver{this, "opt_clientserver"},
      opt_serveronly{this, "opt_serveronly"};
  platform::forms::Frame frame_run_mware{this, "frame_run_mware"};
  platform::forms::OptionButton opt_mware_odbc{this, "opt_mware_odbc"}, opt_mware_pelx{this, "opt_mware_pelx"};
  platform::forms::Panel3D pan_tp_env{this, "pan_tp_env"};
  platform::forms::ComboBox tp_env{this, "tp_env"};
  platform::forms::Label t_tpinfo{this, "t_tpinfo"};
  platform::forms::CheckBox chk_useMTS{this, "chk_useMTS"};
  platform::forms::CommandButton com_mts{this, "com_mts"}, com_mdi_options{this, "com_mdi_options"},
      com_ok{this, "com_ok"}, com_cancel{this, "com_cancel"}, com_helpF1{this, "com_helpF1"};
  platform::forms::Panel3D com_guide{this, "com_guide"};
  ProjSetup();

  // The state kept from loading until the dialog closes.
  std::string mVsLoadedMware;
  std::string mVsLoadedVBversion;
  bool mVbLoadedUseMTS = false;
  design::StatementDescriptor mVtSetupStmt;

 private:
  void LoadSettings();
  void Ok();
  void ShowMtsInformation();
};

// Renames the middleware code module of every design module that the
// project file names from the old middleware's letter ("O" for ODBC, "T"
// for a TP environment) to the new one's; `result` the last edit's letter.
void bldrRenameModuleMwareFiles(const std::string& project_file, const std::string& work_file,
                                const std::string& old_mware, const std::string& new_mware, std::string& result,
                                design::StatementDescriptor& stmt, bool plain_form, int& progress);

}  // namespace project_files
