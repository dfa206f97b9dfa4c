// The menu commands of the main window: record commands forwarded to the
// active child window or to the form that opened a popup menu, the
// clipboard commands, and the state of the View, Project and Window menus
// computed when they open.
#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/options_dialog.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/mainwindow/customize_toolbars.h"
#include "design/builder/mainwindow/main_window.h"
#include "design/builder/mainwindow/project_commands.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/session_state.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/tree.h"

namespace mainwindow {

namespace forms = platform::forms;
using appservices::gVoPopupForm;
using appservices::gVsFieldCheck;
using appservices::gVsPendingCommand;
using appservices::gVsSkipFieldCheck;

namespace {

struct RecordItem {
  const char* item;
  const char* button;
  bool run_check;  // the field's check runs before the command
  const char* focus = nullptr;
};

// The record items of the File, Edit and Help menus.
const RecordItem kMenuItems[] = {
    {"file_com_first", "com_first", false},
    {"file_com_prev", "com_prev", false},
    {"file_com_next", "com_next", false},
    {"file_com_last", "com_last", false},
    {"file_com_save", "com_save", true},
    {"file_com_delete", "com_delete", false},
    {"file_com_first_page", "com_first_page", true},
    {"file_com_next_page", "com_next_page", false},
    {"file_com_close", "com_close", false},
    {"edit_com_attributes", "com_attributes", true},
    {"edit_com_new_record", "com_new_record", true},
    {"edit_com_undo", "com_undo", false},
    {"help_com_help", "com_help", false},
};

// The popup items; "ext" items take the focus to com_extattr.
const RecordItem kPopupItems[] = {
    {"mtab_popup_com_first", "com_first", false},
    {"mtab_popup_com_prev", "com_prev", false},
    {"mtab_popup_com_next", "com_next", false},
    {"mtab_popup_com_last", "com_last", false},
    {"mtab_popup_com_save", "com_save", true},
    {"mtab_popup_com_delete", "com_delete", false},
    {"mtab_popup_com_attributes", "com_attributes", true},
    {"mtab_popup_com_close", "com_close", false},
    {"mtab_popup_com_undo", "com_undo", false},
    {"mtab_popup_com_help", "com_help", false},
    {"mtab_ext_popup_com_ok", "com_ok", true},
    {"mtab_ext_popup_com_undo", "com_undo", false},
    {"mtab_ext_popup_com_help", "com_help", false},
    {"stab_popup_com_first_page", "com_first_page", true},
    {"stab_popup_com_next_page", "com_next_page", false},
    {"stab_popup_com_attributes", "com_attributes", true},
    {"stab_popup_com_new_record", "com_new_record", true},
    {"stab_popup_com_close", "com_close", false},
    {"stab_popup_com_help", "com_help", false},
    {"btab_popup_ComRelTables", "ComRelTables", true},
    {"btab_popup_ComAttr", "ComAttr", true},
    {"btab_popup_ComFindSendCols", "ComFindSendCols", true},
    {"btab_popup_ComFindRecCols", "ComFindRecCols", true},
    {"btab_popup_com_save", "com_save", true},
    {"btab_popup_ComGen", "ComGen", true},
    {"btab_popup_com_close", "com_close", false},
    {"btab_popup_com_help", "com_help", false},
};

// Moves the focus to a control of the form; false when it cannot.
bool FocusTo(forms::Form* form, const std::string& name) {
  if (!form) return false;
  try {
    form->Ctl(name).SetFocus();
    return true;
  } catch (const forms::RuntimeError&) {
    return false;
  }
}

bool Press(forms::Form* form, const std::string& name) {
  if (!form) return false;
  try {
    forms::PressButton(*form, name);
    return true;
  } catch (const forms::RuntimeError&) {
    return false;
  }
}

forms::Node* Selected(forms::TreeView& tree) { return tree.SelectedItem(); }

}  // namespace

void MainMenu::Forward(bool popup, const std::string& button, const std::string& word, const std::string& skip,
                       const std::string& focus) {
  forms::Form* target = popup ? gVoPopupForm : ActiveForm();
  const bool close_menu = word == "com_close_menu";
  if (gVsFieldCheck != "N") {
    gVsPendingCommand = word;
    gVsSkipFieldCheck = skip;
    if (!FocusTo(target, focus) && !(close_menu && FocusTo(target, "com_ok"))) gVsPendingCommand.clear();
    return;
  }
  gVsPendingCommand.clear();
  if (!Press(target, button) && close_menu) Press(target, "com_ok");
  if (popup) gVoPopupForm = nullptr;
}

void MainMenu::WireRecordCommands() {
  for (const RecordItem& r : kMenuItems) {
    const std::string button = r.button;
    const std::string skip = r.run_check ? "N" : "Y";
    M(r.item).Click += [this, button, skip] { Forward(false, button, button + "_menu", skip, button); };
  }
  auto popup = [this](const std::string& item, const std::string& button, bool run_check, const std::string& focus) {
    M(item).Click +=
        [this, button, run_check, focus] { Forward(true, button, button + "_popup", run_check ? "N" : "Y", focus); };
  };
  for (const RecordItem& r : kPopupItems) popup(r.item, r.button, r.run_check, r.button);
  for (int i = 1; i <= 8; ++i) {
    const std::string n = std::to_string(i);
    popup("mtab_popup_com_ext_" + n, "com_ext_" + n, true, "com_extattr");
    popup("mtab_popup_com_func_" + n, "com_func_" + n, false, "com_func_" + n);
    popup("mtab_ext_popup_com_func_" + n, "com_func_" + n, false, "com_func_" + n);
  }
}

void MainMenu::CommonMenuSteps() {
  gVsSkipFieldCheck = "Y";
  appservices::WOLK_ResetStatusBar("ALL");
}

void MainMenu::FileMenuOpened() { CommonMenuSteps(); }

void MainMenu::EditMenuOpened() {
  CommonMenuSteps();
  M("paste_item").SetEnabled(!forms::Clipboard().GetText().empty());
  forms::Control* focused = forms::ActiveControl();
  if (dynamic_cast<forms::TreeView*>(focused)) {
    M("paste_item").SetEnabled(false);
    M("cut_item").SetEnabled(false);
    M("copy_item").SetEnabled(true);
    return;
  }
  bool selection = false;
  try {
    selection = focused && !focused->SelText().empty();
  } catch (const forms::RuntimeError&) {
    selection = false;
  }
  M("cut_item").SetEnabled(selection);
  M("copy_item").SetEnabled(selection);
}

void MainMenu::ViewMenuOpened() {
  CommonMenuSteps();
  const bool project = !appservices::gVsProject.empty();
  M("genstat_item").SetEnabled(project);
  M("dictaid_item").SetEnabled(true);
  M("dictlegend_item").SetEnabled(project);
  M("desaid_item").SetEnabled(true);
  M("deslegend_item").SetEnabled(project);
  M("tbar1_item").Checked = tool_bar[0].Visible();
  M("tbar2_item").Checked = tool_bar[1].Visible();
}

void MainMenu::ProjectMenuOpened() {
  CommonMenuSteps();
  const bool project = !appservices::gVsProject.empty();
  for (const char* item :
       {"prjup_m_item", "openvb_m_item", "srvcom_m_item", "prjad_m_item", "prjms_m_item", "prjcg_m_item",
        "prjmk_m_item", "prjrn_m_item", "srvdll_m_item", "srvexe_m_item", "prjsplit_item"})
    M(item).SetEnabled(project);
  M("prjre_m_item").SetEnabled(false);
  M("prjre_m_item").Caption = "&Remove from Project";
  // The two web tools work on a project's pages: off without a project.
  M("openalx_m_item").SetEnabled(project);
  M("prjrnweb_m_item").SetEnabled(project);
  if (!project) return;
  const std::pair<const char*, const char*> defaults[] = {
      {"prjadd_m_item", "&Add as Menu Item"},        {"prjrem_m_item", "&Remove as Menu Item"},
      {"prjdd_m_item", "De&livered Data..."},        {"prjrd_m_item", "Re&turned Data ..."},
      {"prjnc_m_item", "&New Module Connection..."}, {"prjdc_m_item", "&Delete Module Connection"},
      {"prjadg_m_item", "&Add to Generation List"}};
  for (auto [item, caption] : defaults) {
    M(item).SetEnabled(false);
    M(item).Caption = caption;
  }
  for (const char* item : {"prjreg_m_item", "prjscg_m_item", "prjsgs_m_item"}) M(item).SetEnabled(false);

  auto& win = project_manager::design_tviews();
  std::string design_module;
  if (forms::Node* n = Selected(win.tree_design)) {
    auto id = project_manager::TreeDesignIdentity(*n);
    if (id.type == "MODULE") {
      design_module = id.module;
      M("prjre_m_item").Caption = "&Remove " + id.module + " from Project";
      M("prjadd_m_item").Caption = "&Add " + id.module + " as Menu Item";
      M("prjre_m_item").SetEnabled(true);
      M("prjadd_m_item").SetEnabled(true);
    }
  }
  std::string project_type, project_tag;
  if (forms::Node* n = Selected(win.tree_project)) {
    auto id = project_manager::TreeProjectIdentity(*n);
    const std::string t = n->Tag;
    const std::string p = n->Parent() ? n->Parent()->Tag : std::string();
    project_type = id.type;
    project_tag = t;
    if (id.type == "MENU_MODULE") {
      M("prjrem_m_item").Caption = "&Remove " + t + " as Menu Item";
      M("prjrem_m_item").SetEnabled(true);
    } else if (id.type == "CONN_MODULE") {
      M("prjdd_m_item").Caption = "De&livered Data from " + p + " to " + t + "...";
      M("prjrd_m_item").Caption = "Re&turned Data to " + p + " from " + t + "...";
      M("prjdc_m_item").Caption = "&Delete Connection from " + p + " to " + t;
      for (const char* item : {"prjdd_m_item", "prjrd_m_item", "prjdc_m_item"}) M(item).SetEnabled(true);
    } else if (id.type == "MODULE") {
      M("prjre_m_item").Caption = "&Remove " + t + " from Project";
      M("prjre_m_item").SetEnabled(true);
    }
    if (id.type == "MENU_MODULE" || id.type == "CONN_MODULE" || id.type == "MODULE") {
      M("prjadg_m_item").Caption = "&Add " + t + " to Generation List";
      M("prjadg_m_item").SetEnabled(true);
    }
  }
  if (forms::Node* n = Selected(win.tree_generate)) {
    M("prjreg_m_item").SetEnabled(n->Key() != "Code Generation Request" && n->Image != "MOD_GENERATING");
    M("prjscg_m_item").SetEnabled(win.com_generate.Enabled());
    M("prjsgs_m_item").SetEnabled(win.com_gen_status.Enabled());
  }
  if (!design_module.empty() && (project_type == "MENU_MODULE" || project_type == "CONN_MODULE") &&
      project_tag != design_module) {
    M("prjnc_m_item").Caption = "&New Connection from " + project_tag + " to " + design_module + "...";
    M("prjnc_m_item").SetEnabled(true);
  }
}

void MainMenu::WindowMenuOpened() {
  CommonMenuSteps();
  int normal = 0, minimised = 0;
  for (forms::Form* f : forms::Forms()) {
    if (f == this || !f->Enabled()) continue;
    if (f->WindowState() == forms::vbNormal)
      ++normal;
    else if (f->WindowState() == forms::vbMinimized)
      ++minimised;
  }
  for (int i = 0; i < 3; ++i) dynamic_cast<forms::MenuItem&>(Ctl("window_arrange", i)).SetEnabled(normal >= 2);
  dynamic_cast<forms::MenuItem&>(Ctl("window_arrange", 3)).SetEnabled(minimised >= 1);
}

void MainMenu::WireMenus() {
  M("file_menu").Click += [this] { FileMenuOpened(); };
  M("edit_menu").Click += [this] { EditMenuOpened(); };
  M("view_menu").Click += [this] { ViewMenuOpened(); };
  M("project_menu").Click += [this] { ProjectMenuOpened(); };
  M("window_item").Click += [this] { WindowMenuOpened(); };
  // These menus work out their items' state as they open; a shortcut of one
  // of their items finds the item as the opened menu would show it.
  for (const char* menu : {"view_menu", "project_menu"}) M(menu).SetsStateOnShortcut = true;
  M("help_menu").Click += [this] { CommonMenuSteps(); };
  M("exit_item").Click += [this] { Unload(); };

  M("cut_item").Click += [] {
    forms::Control* c = forms::ActiveControl();
    forms::Clipboard().Clear();
    try {
      if (!c) return;
      forms::Clipboard().SetText(c->SelText());
      c->SetSelText("");
    } catch (const forms::RuntimeError&) {
    }
  };
  M("copy_item").Click += [] {
    forms::Control* c = forms::ActiveControl();
    forms::Clipboard().Clear();
    try {
      if (auto* tree = dynamic_cast<forms::TreeView*>(c)) {
        if (tree->SelectedItem()) forms::Clipboard().SetText(tree->SelectedItem()->Text);
      } else if (c) {
        forms::Clipboard().SetText(c->SelText());
      }
    } catch (const forms::RuntimeError&) {
    }
  };
  M("paste_item").Click += [] {
    if (!forms::Clipboard().GetFormat(forms::vbCFText)) {
      forms::MsgBox("Clipboard does not contain text", forms::vbOKOnly, design::gVsAppTitle);
      return;
    }
    try {
      if (forms::Control* c = forms::ActiveControl()) c->SetSelText(forms::Clipboard().GetText());
    } catch (const forms::RuntimeError&) {
    }
  };

  // Toolbar rows shown or hidden until the builder ends; nothing stored.
  M("tbar1_item").Click += [this] {
    tool_bar[0].SetVisible(!tool_bar[0].Visible());
    LayoutBars();
  };
  M("tbar2_item").Click += [this] {
    tool_bar[1].SetVisible(!tool_bar[1].Visible());
    LayoutBars();
  };
  M("modtbar_item").Click += [this] { ShowCustomizeToolbars(*this); };
  M("options_item").Click += [] {
    appservices::WolkOptions options;
    options.Show(forms::vbModal);
  };

  WireProjectCommands(*this);
  WireServerAndDictionaryCommands(*this);
  WireVbTools(*this);
}

}  // namespace mainwindow
