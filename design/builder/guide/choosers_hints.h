// The Guide Me topic choosers of the two managers (`guide_projman`,
// `guide_dictman`) and their hints windows (`prjexpl_hint`, `dictman_hint`).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace guide {

// A modal list of Guide Me topics. Choosing one sets guide_form's id, raises
// TopicChosen and closes the window; the manager then shows guide_form.
class GuideChooser : public platform::forms::Form {
 public:
  platform::forms::Frame frame_question{this, "frame_question"};
  platform::forms::CommandButton com_beginner{this, "com_beginner"}, com_availproj{this, "com_availproj"},
      com_openvb{this, "com_openvb"}, com_projman{this, "com_projman"}, com_codegen{this, "com_codegen"},
      com_projexpl{this, "com_projexpl"}, com_details{this, "com_details"};
  platform::forms::Label t_beginner{this, "t_beginner"}, t_availproj{this, "t_availproj"},
      t_openvb{this, "t_openvb"}, t_projman{this, "t_projman"}, t_codegen{this, "t_codegen"},
      t_projexpl{this, "t_projexpl"}, t_details{this, "t_details"};
  platform::forms::CommandButton com_close{this, "com_close"}, com_workflow{this, "com_workflow"},
      com_avhelp{this, "com_avhelp"};
  // The design manager's chooser (true) or the dictionary manager's.
  explicit GuideChooser(bool design);
  short TopicChosen() const { return topic_chosen_; }

 private:
  void Choose(const std::string& topic);
  bool design_;
  short topic_chosen_ = 0;
};

// The chooser of a manager shown modally; true when a topic was chosen (the
// manager then shows guide_form).
bool ChooseGuideTopic(bool design);
// The Guide panel of a manager: the chooser, then guide_form for a chosen
// topic, else `activate` (the manager's own activation).
void GuidePanel(bool design, const std::function<void()>& activate);

// A modal window of hints per area of a manager.
class HintWindow : public platform::forms::Form {
 public:
  platform::forms::Label hint_text1{this, "hint_text1"};
  platform::forms::CommandButton com_close{this, "com_close"}, com_availproj{this, "com_availproj"},
      com_prjman{this, "com_prjman"}, com_codegen{this, "com_codegen"}, com_prjexpl{this, "com_prjexpl"},
      com_dmdet{this, "com_dmdet"};
  // The project window starts on the area of the manager's selected tab
  // (1 available projects, 2 project manager, 3 code generation).
  HintWindow(bool design, int selected_tab);

 private:
  void Area(const std::string& button);
  bool design_;
  int tab_;
  std::string start_button_;
};
// Shows the hints window of a manager modally.
void ShowHints(bool design, int selected_tab = 1);

}  // namespace guide
