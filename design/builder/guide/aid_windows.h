// The start aids and legends of the guided workflow, as the main window
// shows and hides them. Each is a modeless window that hides itself when its
// close button is pressed or the user closes it; it then clears the check
// mark of its View menu item on the main window and, for the start aids
// with a toolbar button, puts that button's up picture back on both rows.
// The aids' steps and texts come with the guided workflow itself.
#pragma once

#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace guide {

class AidWindow : public platform::forms::Form {
 public:
  platform::forms::CommandButton com_close{this, "com_close"};
  // `menu_item`: the View menu item; `button`, `picture`: the toolbar image
  // and its picture word, empty for a legend.
  AidWindow(const std::string& name, const std::string& caption, const std::string& menu_item,
            const std::string& button, const std::string& picture);
  // Hides the window as its close button does.
  void HideAid();

 private:
  std::string caption_, menu_item_, button_, picture_;
};

// The Guide Me window "guide_form": shown modeless for a guide id. The
// topics of GUIDE_ME.TXT come with the guided workflow itself.
class GuideForm : public platform::forms::Form {
 public:
  platform::forms::Label guide_text{this, "guide_text"};
  platform::forms::CommandButton com_close{this, "com_close"};
  GuideForm();
  void set_guide_id(const std::string& id) { guide_id_ = id; }
  const std::string& guide_id() const { return guide_id_; }

 private:
  std::string guide_id_;
};
GuideForm& guide_form();

// The workflow start aid of the start-up windows "wflow2_aid": a modal
// top-level window, made for each showing, that opens at its first step and
// is destroyed by Close. Its pages come with the guided workflow itself.
class Wflow2Aid : public platform::forms::Form {
 public:
  platform::forms::CommandButton com_close{this, "com_close"};
  Wflow2Aid();
};
// Shows "wflow2_aid" modally (the Start Aid buttons of the start-up windows).
void ShowWorkflowStartAid();

// The modal Guide Me window "guide_form_modal": the caller sets guide_id
// and shows it. The questions and answers read from GUIDE_ME.TXT come with
// the guided workflow itself.
class GuideFormModal : public platform::forms::Form {
 public:
  platform::forms::Label t_title{this, "t_title"};
  platform::forms::CommandButton com_close{this, "com_close"};
  std::string guide_id;
  GuideFormModal();
};
// Shows "guide_form_modal" modally for `guide_id`.
void ShowGuideModal(const std::string& guide_id);

// The Dictionary Manager's hints window "dictman_hint" ("Dictionary
// Manager Hints"), modal; its texts come with the guided workflow itself.
class DictmanHint : public platform::forms::Form {
 public:
  platform::forms::CommandButton com_close{this, "com_close"};
  DictmanHint();
};
void ShowDictManagerHints();

// The Dictionary Manager's Guide Me topic chooser "guide_dictman" ("Guide
// Me (Data Dictionary Manager)"), modal; TopicChosen is true once the user
// picked a topic for guide_form. Its topics come with the guided workflow
// itself.
class GuideDictman : public platform::forms::Form {
 public:
  platform::forms::CommandButton com_close{this, "com_close"};
  GuideDictman();
  bool TopicChosen() const { return topic_chosen_; }

 private:
  bool topic_chosen_ = false;
};
// Shows the chooser modally; its TopicChosen when it closed.
bool ShowDictManagerGuideMe();

// The window by name: "wflow_aid", "dict_aid", "design_aid", "cli_des_aid",
// "srv_des_aid", "web_des_aid", "dict_legend", "legend", "cli_legend",
// "srv_legend", "web_legend"; made on first use.
AidWindow& AidWindowNamed(const std::string& name);
void ResetAidWindows();

}  // namespace guide
