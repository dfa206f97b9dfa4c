// The project windows of the builder: Select Project (the start-up choice
// of a new, recent or other project), New Project (defines a project and
// makes its files from the dataset's templates), Open Project (lists the
// projects of the dataset's project directory and opens one) and Delete
// Project (removes a project's files and its place in the recent-project
// list).
//
// The windows change the builder's open-project state (gVsProject and the
// settings of current_project.h) and the main window's caption, project
// menu and recent-project items; the main window hands its choices and its
// generation list writer in through the hooks below.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "design/builder/project/project_file.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace project {

// Set by the main window: stores a project choice ("NEW", "OTHER",
// "RECENT1" .. "RECENT5").
extern std::function<void(const std::string&)> gSelProjOption;

// The projects of the dataset's project directory: the names P of the files
// P + "M.VBP" (any case, P at least one character), upper case, sorted.
std::vector<std::string> AvailableProjects();

// Opens project `p` of the project directory: its project file must open
// and its settings load; then it is the open project (caption, recent
// projects, toolbar). A refusal is shown and its status word answered
// ("OPEN", "CURR", "V21", "TPENV"; on "TPENV" `p` holds the message); ""
// when the project was opened.
std::string OpenProject(std::string& p);

// The main window's caption up to and including its first "]" followed by
// `rest`.
void SetMainCaption(const std::string& rest);

class SelProject : public platform::forms::Form {
 public:
  platform::forms::Frame frame_choice{this, "frame_choice"};
  platform::forms::OptionButton opt_recent{this, "opt_recent"};
  platform::forms::OptionButton opt_other{this, "opt_other"};
  platform::forms::OptionButton opt_new{this, "opt_new"};
  platform::forms::ListBox avail_proj{this, "avail_proj"};
  platform::forms::CommandButton com_ok{this, "com_ok"};
  platform::forms::CommandButton com_cancel{this, "com_cancel"};
  platform::forms::CommandButton com_hint{this, "com_hint"};
  platform::forms::CommandButton com_aid{this, "com_aid"};
  SelProject();
};

class NewProject : public platform::forms::Form {
 public:
  platform::forms::Label t_project_name{this, "t_project_name"};
  platform::forms::TextBox project_name{this, "project_name"};
  platform::forms::Label t_proj_description{this, "t_proj_description"};
  platform::forms::TextBox proj_description{this, "proj_description"};
  platform::forms::Label t_proj_title{this, "t_proj_title"};
  platform::forms::TextBox proj_title{this, "proj_title"};
  platform::forms::Frame frame_vbversion{this, "frame_vbversion"};
  platform::forms::OptionButton opt_vb3{this, "opt_vb3"};
  platform::forms::OptionButton opt_vb4{this, "opt_vb4"};
  platform::forms::OptionButton opt_vb432{this, "opt_vb432"};
  platform::forms::OptionButton opt_vb5{this, "opt_vb5"};
  platform::forms::OptionButton opt_vbs{this, "opt_vbs"};
  platform::forms::Frame frame_projtype{this, "frame_projtype"};
  platform::forms::OptionButton opt_clientonly{this, "opt_clientonly"};
  platform::forms::OptionButton opt_clientserver{this, "opt_clientserver"};
  platform::forms::OptionButton opt_serveronly{this, "opt_serveronly"};
  platform::forms::CheckBox chk_useMTS{this, "chk_useMTS"};
  platform::forms::CommandButton com_mts{this, "com_mts"};
  platform::forms::Frame frame_mware{this, "frame_mware"};
  platform::forms::OptionButton opt_mware_odbc{this, "opt_mware_odbc"};
  platform::forms::OptionButton opt_mware_pelx{this, "opt_mware_pelx"};
  platform::forms::ComboBox tp_env{this, "tp_env"};
  platform::forms::Label t_tpinfo{this, "t_tpinfo"};
  platform::forms::CommandButton com_odbcopt{this, "com_odbcopt"};
  platform::forms::CommandButton com_mdiopt{this, "com_mdiopt"};
  platform::forms::CommandButton com_ok{this, "com_ok"};
  platform::forms::CommandButton com_cancel{this, "com_cancel"};
  platform::forms::CommandButton com_helpF1{this, "com_helpF1"};
  platform::forms::Panel3D com_guide{this, "com_guide"};
  NewProject();

  std::string PreviousProject;
  std::string FirstTpProject = "N";

 private:
  ProjectSpec Spec() const;
  std::string Version() const;
  std::string Type() const;
  void NameLeft();
  void Save();
  void CloseWindow();
  void ShowMtsInformation();
  void PresetForTour();
  void ReportToTour();
};

// What the Open and Delete Project windows share: the project directory,
// the list of its projects and the chosen project's details.
class ProjectListWindow : public platform::forms::Form {
 public:
  platform::forms::Label t_curr_path{this, "t_curr_path"};
  platform::forms::Panel3D curr_path{this, "curr_path"};
  platform::forms::Label t_avail_proj{this, "t_avail_proj"};
  platform::forms::ListBox avail_proj{this, "avail_proj"};
  platform::forms::Panel3D choosen_proj{this, "choosen_proj"};
  platform::forms::CommandButton com_close{this, "com_close"};
  platform::forms::CommandButton com_helpF1{this, "com_helpF1"};
  platform::forms::Panel3D com_guide{this, "com_guide"};

 protected:
  // `action` is the window's Open or Delete button; `with_type` adds the
  // project type to the details.
  ProjectListWindow(std::string name, platform::forms::CommandButton& action, bool with_type);
  std::string Selected() const;
  void ShowDetails();

 private:
  platform::forms::CommandButton& action_;
  bool with_type_;
};

class OpenProj : public ProjectListWindow {
 public:
  platform::forms::CommandButton com_open{this, "com_open"};
  OpenProj();

 private:
  void OpenSelected();
};

class DelProj : public ProjectListWindow {
 public:
  platform::forms::CommandButton com_delete{this, "com_delete"};
  DelProj();

  // Asks and removes the files of `p_project`; `p_ok` "Y" when the user
  // confirmed and every file could be removed, else "N".
  void DeleteProject(const std::string& p_project, std::string& p_ok);

 private:
  void DeleteSelected();
};

}  // namespace project
