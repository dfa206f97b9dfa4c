#include "design/builder/project/project_windows.h"

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/main_window_parts.h"
#include "platform/forms/form.h"
#include "platform/forms/menu.h"

namespace project {

namespace forms = platform::forms;

std::function<void(const std::string&)> gSelProjOption;

SelProject::SelProject() : Form("sel_project") {
  LoadEvent += [this] {
    Caption = "PRAVIK, Select Project";
    opt_new.Caption = "New Project";
    opt_recent.Caption = "Open Recent Project";
    opt_other.Caption = "Open Other Project";
    com_ok.Caption = "&OK";
    com_ok.Default = true;
    com_cancel.Caption = "&Cancel";
    com_cancel.Cancel = true;
    appservices::CentreOnScreen(*this);
    lst_recent.Clear();
    for (int i = 1; i <= 5; ++i) {
      auto* item =
          appservices::gVoMdiFrame
              ? dynamic_cast<forms::MenuItem*>(appservices::gVoMdiFrame->Find("project" + std::to_string(i) + "_item"))
              : nullptr;
      if (item && item->Caption.size() > 3) lst_recent.AddItem(item->Caption.substr(3));
    }
    if (lst_recent.ListCount() > 0) {
      lst_recent.SetListIndex(0);
      opt_recent.SetValue(true);
    } else {
      opt_recent.SetEnabled(false);
      lst_recent.SetEnabled(false);
      opt_new.SetValue(true);
    }
  };
  com_ok.Click += [this] {
    std::string choice;
    if (opt_new.Value())
      choice = "NEW";
    else if (opt_other.Value())
      choice = "OTHER";
    else if (opt_recent.Value() && lst_recent.ListIndex() >= 0 && lst_recent.ListIndex() <= 4)
      choice = "RECENT" + std::to_string(lst_recent.ListIndex() + 1);
    if (!choice.empty() && gSelProjOption) gSelProjOption(choice);
    Unload();
  };
  com_cancel.Click += [this] { Unload(); };
}

NewProject::NewProject() : Form("new_project") {
  LoadEvent += [this] {
    Caption = "New Project";
    com_cancel.Caption = "&Cancel";
    com_cancel.Cancel = true;
  };
  com_cancel.Click += [this] { Unload(); };
}

DelProj::DelProj() : Form("del_proj") {
  LoadEvent += [this] {
    Caption = "Delete Project";
    com_cancel.Caption = "&Cancel";
    com_cancel.Cancel = true;
  };
  com_cancel.Click += [this] { Unload(); };
}

OpenProj::OpenProj() : Form("open_proj") {
  LoadEvent += [this] {
    Caption = "Open Project";
    com_cancel.Caption = "&Cancel";
    com_cancel.Cancel = true;
  };
  com_cancel.Click += [this] { Unload(); };
}

}  // namespace project
