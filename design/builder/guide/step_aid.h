// The start aids: windows that lead through one piece of work page by page,
// with a step overview. Seven members share the mechanism: the project aids
// `design_aid`, `cli_des_aid`, `srv_des_aid`, `web_des_aid`, the dictionary
// aid `dict_aid`, the workflow aid `wflow_aid` (children of the main window,
// hidden when closed) and `wflow2_aid` (modal, destroyed when closed).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "design/builder/guide/aid_windows.h"

namespace guide {

// One row of a page: a bold heading with its text beside it in a box
// (style 'B'), or a line across the page: plain ('L'), bold ('H'), boxed
// ('X'); 'Z' a boxed row that is never shown. A list stands on one box:
// its lettered lines bold at the outer indent ('A'), its numbered lines
// plain, indented below them ('N'). A text "@name" is the label `name`,
// filled at load from AidContent::labels.
struct AidRow {
  std::string heading, text;
  char style = 'B';
  std::string name = {};  // the text label's name where the form gives it one
};

struct AidStep {
  int page;               // frame_step<page>
  std::string overview;   // caption of oview_step<page>
  std::string title;      // the page's title line
  std::string step_text;  // "1" .. "6", "7+8"
  std::string guide_id;   // of its "&Workflow Topics..." button
  int workflow_number;    // com_workflow<n>
  std::vector<AidRow> rows;
  bool rule = false;      // a line across the page above its buttons
};

struct AidContent {
  std::string name, caption, total, help, menu_item, button, picture;
  platform::forms::Twips client_width = 8895;
  bool modal = false;
  std::vector<AidStep> steps;
  std::vector<std::pair<std::string, std::vector<std::string>>> labels;  // in fill order
};

// The content of a member by window name; nullptr for another name.
const AidContent* StartAidContent(const std::string& name);

class StepAid : public AidWindow {
 public:
  explicit StepAid(const AidContent& content);
  ~StepAid() override;

  platform::forms::Frame frame_oview{this, "frame_oview"};
  platform::forms::CommandButton com_move_oview{this, "com_move_oview"};
  platform::forms::CommandButton com_oview{this, "com_oview"};

  // The current step, 1-based.
  int step() const { return step_; }
  platform::forms::Frame& Page(int page) const;
  platform::forms::Label& OverviewLabel(int page) const;
  platform::forms::CommandButton& Button(const std::string& kind, int number) const;
  platform::forms::Label& TextLabel(const std::string& name) const;

 private:
  void GoTo(int step);
  void CloseAid();
  const AidContent& content_;
  int step_ = 1;
  bool overview_shown_ = false, uncovered_ = false;
  std::vector<std::unique_ptr<platform::forms::Control>> controls_;
};

// Shows `wflow2_aid` modally (the Start Aid buttons of the start-up windows).
void ShowWorkflowStartAid();

}  // namespace guide
