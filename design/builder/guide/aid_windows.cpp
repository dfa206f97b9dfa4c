#include "design/builder/guide/aid_windows.h"

#include <map>
#include <memory>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/main_window_parts.h"
#include "platform/forms/controls.h"
#include "platform/forms/menu.h"

namespace guide {

namespace forms = platform::forms;

namespace {

std::map<std::string, std::unique_ptr<AidWindow>>& Windows() {
  static std::map<std::string, std::unique_ptr<AidWindow>> windows;
  return windows;
}

struct AidDef {
  const char* name;
  const char* caption;
  const char* item;
  const char* button;
  const char* picture;
};

const AidDef kAids[] = {
    {"wflow_aid", "Workflow Start Aid (Step 1 of 8)", "workaid_item", "toolbar_img_undo", "undo"},
    {"dict_aid", "Start Aid for Dictionary Manager (Step 1 of 6)", "dictaid_item", "toolbar_img_new_record", "insrec"},
    {"design_aid", "Start Aid for Project/Design Manager, ClientAndServer Project (Step 1 of 8)", "desaid_item",
     "toolbar_img_attributes", "attr"},
    {"cli_des_aid", "Start Aid for Project/Design Manager, ClientOnly  Project (Step 1 of 8)", "desaid_item",
     "toolbar_img_attributes", "attr"},
    {"srv_des_aid", "Start Aid for Project/Design Manager, ServerOnly Project (Step 1 of 6)", "desaid_item",
     "toolbar_img_attributes", "attr"},
    {"web_des_aid", "Start Aid for Project/Design Manager, ClientOnly Web Project (Step 1 of 8)", "desaid_item",
     "toolbar_img_attributes", "attr"},
    {"dict_legend", "Dictionary Manager Legend", "dictlegend_item", "", ""},
    {"legend", "Project and Design Manager Legend (ClientAndServer Project)", "deslegend_item", "", ""},
    {"cli_legend", "Project and Design Manager Legend (ClientOnly Project)", "deslegend_item", "", ""},
    {"srv_legend", "Project and Design Manager Legend (ServerOnly Project)", "deslegend_item", "", ""},
    {"web_legend", "Project and Design Manager Legend (ClientOnly Web Project)", "deslegend_item", "", ""},
};

}  // namespace

AidWindow::AidWindow(const std::string& name, const std::string& caption, const std::string& menu_item,
                     const std::string& button, const std::string& picture)
    : Form(name), caption_(caption), menu_item_(menu_item), button_(button), picture_(picture) {
  LoadEvent += [this] {
    Caption = caption_;
    com_close.Caption = "&Close";
  };
  com_close.Click += [this] { HideAid(); };
  // The user never unloads an aid: closing it hides it.
  QueryUnload += [this](bool& cancel, int mode) {
    if (mode != forms::vbFormControlMenu) return;
    cancel = true;
    HideAid();
  };
}

void AidWindow::HideAid() {
  Hide();
  forms::Form* frame = appservices::gVoMdiFrame;
  if (!frame) return;
  if (auto* item = dynamic_cast<forms::MenuItem*>(frame->Find(menu_item_))) item->Checked = false;
  if (button_.empty() || !appservices::gVoToolbarBitmaps) return;
  auto* up = dynamic_cast<forms::Image*>(appservices::gVoToolbarBitmaps->Find("toolbar_img_" + picture_ + "_up"));
  for (int row = 0; row < 2 && up; ++row)
    if (auto* image = dynamic_cast<forms::Image*>(frame->Find(button_, row))) image->Picture = up->Picture;
}

AidWindow& AidWindowNamed(const std::string& name) {
  auto& slot = Windows()[name];
  if (!slot) {
    for (const AidDef& d : kAids)
      if (name == d.name) slot = std::make_unique<AidWindow>(d.name, d.caption, d.item, d.button, d.picture);
    if (!slot) slot = std::make_unique<AidWindow>(name, name, "", "", "");
  }
  return *slot;
}

Wflow2Aid::Wflow2Aid() : Form("wflow2_aid") {
  Width = 8910;
  Height = 4470;
  LoadEvent += [this] {
    Caption = "Workflow Start Aid (Step 1 of 3)";
    com_close.Caption = "&Close";
    appservices::CentreOnScreen(*this);
  };
  com_close.Click += [this] { Unload(); };
}

void ShowWorkflowStartAid() {
  Wflow2Aid aid;
  aid.Show(forms::vbModal);
}

GuideFormModal::GuideFormModal() : Form("guide_form_modal") {
  LoadEvent += [this] {
    Caption = "Guide Me";
    com_close.Caption = "&Close";
    appservices::CentreOnScreen(*this);
  };
  com_close.Click += [this] { Unload(); };
}

void ShowGuideModal(const std::string& guide_id) {
  GuideFormModal guide;
  guide.guide_id = guide_id;
  guide.Show(forms::vbModal);
}

DictmanHint::DictmanHint() : Form("dictman_hint") {
  LoadEvent += [this] {
    Caption = "Dictionary Manager Hints";
    com_close.Caption = "&Close";
    appservices::CentreOnScreen(*this);
  };
  com_close.Click += [this] { Unload(); };
}

void ShowDictManagerHints() {
  DictmanHint hints;
  hints.Show(forms::vbModal);
}

GuideDictman::GuideDictman() : Form("guide_dictman") {
  LoadEvent += [this] {
    Caption = "Guide Me (Data Dictionary Manager)";
    com_close.Caption = "&Close";
    appservices::CentreOnScreen(*this);
  };
  com_close.Click += [this] { Unload(); };
}

bool ShowDictManagerGuideMe() {
  GuideDictman chooser;
  chooser.Show(forms::vbModal);
  return chooser.TopicChosen();
}

GuideForm::GuideForm() : Form("guide_form") {
  Caption = "Guide Me";
  com_close.Caption = "&Close";
  com_close.Click += [this] { Hide(); };
}

namespace {
std::unique_ptr<GuideForm>& GuideSlot() {
  static std::unique_ptr<GuideForm> form;
  return form;
}
}  // namespace

GuideForm& guide_form() {
  auto& slot = GuideSlot();
  if (!slot) slot = std::make_unique<GuideForm>();
  return *slot;
}

void ResetAidWindows() {
  Windows().clear();
  GuideSlot().reset();
}

}  // namespace guide
