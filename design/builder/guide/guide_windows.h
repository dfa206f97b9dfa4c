// The Guide Me windows: `guide_form`, a modeless child of the main window
// opened from the explorers and the topic choosers, and `guide_form_modal`,
// opened by the Guide Me buttons of the maintenance forms, wizards and
// dialogs and by the start aids' "&Workflow Topics..." buttons. Both read
// the record of their guide id from GUIDE_ME.TXT (questions and answers) and
// draw the related workflow diagram, whose objects open the workflow topic
// window.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace guide {

// The pointing-hand mouse pointer of the clickable parts.
inline constexpr int kHandPointer = 99;
inline constexpr platform::forms::Color kLightYellow = 0xC0FFFF;  // RGB(255, 255, 192)
inline constexpr platform::forms::Color kMarkRed = 0x0000FF;      // RGB(255, 0, 0)
inline constexpr platform::forms::Color kGrey = 0xC0C0C0;         // RGB(192, 192, 192)

// Whether the open project is a ClientOnly project's web client (template
// version "VBS20"): the project code keeps it in project_files::gVsClientKind
// when a project is opened or created.
bool WebClientProject();

// The ids that have a record in GUIDE_ME.TXT: every id that a window of the
// builder or the utility passes to a Guide Me window, apart from the general
// diagram and the start aids' workflow ids.
const std::vector<std::string>& GuideRecordIds();

// The diagram topic of a start aid's workflow id ("WFLOW_AID_BEGINNERS" ->
// "BEGINNERS"); empty for any other id.
std::string WorkflowAidTopic(const std::string& id);

// What the two windows share: the question, answer and diagram pages.
class GuidePages : public platform::forms::Form {
 public:
  // Question page.
  platform::forms::Frame frame_question{this, "frame_question"};
  std::array<std::unique_ptr<platform::forms::CommandButton>, 10> com_q;
  std::array<std::unique_ptr<platform::forms::Label>, 10> question;
  platform::forms::CommandButton com_close{this, "com_close"};
  platform::forms::CommandButton com_workflow{this, "com_workflow"};
  // Answer page.
  platform::forms::Frame frame_explain{this, "frame_explain"};
  platform::forms::Label t_title{this, "t_title"};
  platform::forms::Label t_expl{this, "t_expl"};
  platform::forms::CommandButton com_back{this, "com_back"};
  // Diagram page.
  platform::forms::Frame frame_workflow1{this, "frame_workflow1"};
  platform::forms::Label workflow_label{this, "workflow_label"};
  platform::forms::Shape frame_border{this, "frame_border"};
  platform::forms::Label t_dictionary{this, "t_dictionary"};
  platform::forms::CommandButton com_back_workflow1{this, "com_back_workflow1"};

  // The record of the shown id, "Y"/"N"/"X" (see the windows).
  std::string guide_status = "N";
  std::string guide_title;
  std::array<std::string, 10> question_text, answer_text;

  // Reads the record of guide_id from GUIDE_ME.TXT and shows it; sets
  // guide_status. Failures are told in a message box.
  void ReadGuideRecord();
  // Shows the diagram page for guide_id.
  void DrawWorkflowDiagram();
  // The fill of a diagram object by its topic id ("BUILDER", "REPOSITORY"...).
  platform::forms::Color ObjectColor(const std::string& topic) const;
  // The clickable area of a diagram object ("hand_builder" ...).
  platform::forms::Label& Hand(const std::string& name) const;

 protected:
  GuidePages(const std::string& name, platform::forms::MdiForm* parent, bool modal);
  virtual std::string CurrentId() const = 0;
  void ShowPage(platform::forms::Frame& page);
  void OpenAnswer(int row);

 private:
  struct DiagramPart;
  bool modal_;
  std::vector<std::unique_ptr<platform::forms::Control>> diagram_;
  std::vector<DiagramPart> parts_;
};

class GuideForm : public GuidePages {
 public:
  GuideForm();
  ~GuideForm() override;
  void set_guide_id(const std::string& id) { guide_id_ = id; }
  const std::string& guide_id() const { return guide_id_; }
  const std::string& loaded_guide_id() const { return loaded_guide_id_; }

 protected:
  std::string CurrentId() const override { return guide_id_; }

 private:
  void Closed();
  std::string guide_id_, loaded_guide_id_;
};
// The one `guide_form` of the program, made on first use.
GuideForm& guide_form();

class GuideFormModal : public GuidePages {
 public:
  platform::forms::CommandButton com_deploy{this, "com_deploy"};
  platform::forms::Frame frame_deploy{this, "frame_deploy"};
  platform::forms::CommandButton com_back_deploy{this, "com_back_deploy"};
  std::string guide_id;
  GuideFormModal();
  ~GuideFormModal() override;

 protected:
  std::string CurrentId() const override { return guide_id; }

 private:
  std::vector<std::unique_ptr<platform::forms::Control>> deploy_;
};
// Shows `guide_form_modal` modally for `guide_id`.
void ShowGuideModal(const std::string& guide_id);

// The workflow topic window `wflow_topic_info`: a modal window that explains
// one object of the workflow by its topic id.
class WflowTopicInfo : public platform::forms::Form {
 public:
  platform::forms::Frame frame_explain{this, "frame_explain"};
  platform::forms::Label t_info{this, "t_info"};
  platform::forms::CommandButton com_close{this, "com_close"};
  std::string TopicId;
  WflowTopicInfo();
};
WflowTopicInfo& wflow_topic_info();
// Sets the topic and shows the window modally.
void ShowWorkflowTopic(const std::string& topic_id);
// The caption and text of a topic (what the window shows for it).
struct TopicText {
  std::string caption, text;
};
TopicText WorkflowTopicText(const std::string& topic_id);
// The names of the projects that the guided tour made, and the signed-in
// dataset's project and modules directories as the builder read them at its
// start-up, read by the topics on where the tour's generated code lies (the
// tour sets them before it opens such a topic).
extern std::string gVsTourServerProject, gVsTourClientProject;
extern std::string gVsTourProjectDirectory, gVsTourModulesDirectory;

// Drops the windows of this file (the main window's end).
void ResetGuideWindows();

}  // namespace guide
