// The Add Existing Design Module wizard.
#include <algorithm>
#include <string>
#include <vector>

#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/session.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/wizards/module_wizards.h"
#include "design/builder/wizards/wizard_data.h"
#include "design/builder/wizards/wizard_layout.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace wizards {

namespace forms = platform::forms;
using platform::ToLowerAscii;
using platform::ToUpperAscii;
using platform::Trim;

namespace {

void Failed(const std::string& kind, const std::string& text) {
  design::ODBC_describeError(WizardStmt(kind));
  design::ODBC_rollback();
  ShowDbFailure(text);
}

// A module is part of the project when the explorer holds it among the
// project's modules (also one made a moment ago whose lines the project
// file does not hold yet) or when the project file names it.
bool PartOfProject(const std::string& module) {
  return project_manager::design_tviews().ModuleInfo(module) != nullptr || ModuleInProject(module);
}

}  // namespace

AddModWizard::AddModWizard() : Form("addmod_wizard") {
  Caption = "Add Existing Design Module to Project";
  t_des_module.Caption = "Design Module:";
  chk_menu_item.Caption = "Include as menu item in the Application Menu Structure";
  chk_menu_item.SetValue(forms::vbChecked);
  com_ok.Caption = "&OK";
  com_hint.Caption = "&Hint";
  com_cancel.Caption = "&Cancel";
  com_cancel.Cancel = true;
  KeyPreview = true;
  {
    // The module to add and the menu choice in the frame, the buttons
    // under it.
    using namespace layout;
    const Twips width = 7800, frame_width = width - 2 * kGap, frame_height = 1320;
    frame_addmod.Move(kGap, kGap, frame_width, frame_height);
    for (forms::Control* c : std::initializer_list<forms::Control*>{&t_des_module, &des_module, &chk_menu_item})
      c->SetContainer(&frame_addmod);
    PlaceField(t_des_module, des_module, kMargin, 360, 1500, frame_width - 2 * kMargin - 1500 - kGap);
    chk_menu_item.Move(kMargin, 360 + kRow + 60, frame_width - 2 * kMargin, 285);
    const Twips buttons_top = kGap + frame_height + kMargin;
    PlaceButtonRow({&com_ok, &com_cancel, &com_hint}, kGap + frame_width, buttons_top);
    SetClientSize(width, buttons_top + kButtonHeight + kMargin);
  }

  LoadEvent += [this] {
    appservices::CentreOnScreen(*this);
    FillModuleList();
    if (!Trim(des_module.Text()).empty()) {
      if (ServerOnlyProject() || WebClientProject()) {
        chk_menu_item.SetVisible(false);
        chk_menu_item.SetValue(forms::vbUnchecked);
      }
      return;
    }
    forms::MsgBox(std::string("No ") + (ClientOnlyProject() ? "Client " : ServerOnlyProject() ? "Server " : "") +
                      "module is found in the Design Database that not already is included in your project.",
                  forms::vbOKOnly | forms::vbInformation, design::gVsAppTitle);
    com_ok.SetEnabled(false);
  };
  Activate += [this] {
    if (!com_ok.Enabled()) Unload();
  };
  KeyDown += [](int& key, int) {
    if (key == 112) appservices::glo_showHelpTopic("add_ex_module");
  };
  com_cancel.Click += [this] { Unload(); };
  com_hint.Click += [] {
    std::string text = std::string("Only ") + (WebClientProject() ? " MTAB " : "") +
                       (ClientOnlyProject() ? "Client " : ServerOnlyProject() ? "Server " : "") +
                       "Design Modules not already included in the current project are shown.";
    if (!ServerOnlyProject() && !WebClientProject())
      text += "\nIf the chosen module has connections to (or references) other Design Modules, these modules will "
              "also be added to the project.";
    forms::MsgBox(text, forms::vbOKOnly | forms::vbInformation, design::gVsAppTitle);
  };
  com_ok.Click += [this] { Ok(); };
}

void AddModWizard::FillModuleList() {
  BusyPointer();
  // The compared values go as bound parameters.
  std::string sql =
      "SELECT pc_shortname, build_block, description, pc_modal, table_name FROM qvd_screen_general WHERE ";
  std::vector<std::string> values;
  if (WebClientProject()) {
    sql += "build_block = ?";
    values = {"M_TAB"};
  } else {
    sql += "build_block IN (?, ?)";
    values = {"M_TAB", "S_TAB"};
  }
  // The kind of project a module was made in.
  if (design::gVsProjectType == "ClientAndServer") {
    sql += " AND (first_panel IS NULL OR first_panel NOT IN (?, ?))";
    values.insert(values.end(), {"CO", "SO"});
  } else if (ClientOnlyProject()) {
    sql += " AND first_panel = ?";
    values.push_back("CO");
  } else if (ServerOnlyProject()) {
    sql += " AND first_panel = ?";
    values.push_back("SO");
  }
  sql += " ORDER BY pc_shortname ASC";
  const int rc = ReadPages("ADDMOD_LIST", sql, values, [&](const design::ResultArray& r) {
    for (int i = 1; i <= r.UpperRow(); ++i) {
      const std::string name = ToUpperAscii(Trim(r.Str(1, i)));
      if (name.empty() || PartOfProject(name)) continue;
      const std::string descr = Trim(r.Str(3, i));
      des_module.AddItem(name + ", " + (descr.empty() ? std::string() : descr + ", ") +
                         (Trim(r.Str(4, i)) == "Y" ? "modal " : "") + (Trim(r.Str(2, i)) == "M_TAB" ? "MTAB" : "STAB") +
                         ", Basetable " + ToUpperAscii(Trim(r.Str(5, i))));
      des_module.SetListIndex(0);
    }
  });
  if (rc < 0) return ShowDbFailure("Error while retrieving list of modules");
  NormalPointer();
}

void AddModWizard::CollectConnectedModules(const std::string& shortname) {
  design::ResultArray r;
  int rc = ReadOneRow("ADDMOD_CONN", "SELECT module_name, select_column FROM qvd_screen_general WHERE pc_shortname = ?",
                      {ToLowerAscii(Trim(shortname))}, r);
  if (rc != 0) return Failed("ADDMOD_CONN", "Error while reading module connection information.");
  const std::string module = Trim(r.Str(1, 1));
  const std::string updating = ClientOnlyProject() ? std::string() : Trim(r.Str(2, 1));
  design::StatementDescriptor& d = WizardStmt("ADDMOD_CALLS");
  design::ODBC_stmtSetMaxRows(d, 0);
  design::ODBC_stmtSetSkipRows(d, 0);
  rc = RunStatement("ADDMOD_CALLS",
                    "SELECT module_to_call FROM qvd_screen_extsub WHERE module_name = ? ORDER BY module_name ASC, "
                    "module_to_call ASC",
                    {module}, r);
  if (rc != 0 && rc != 1 && rc != 100) return Failed("ADDMOD_CALLS", "Error while reading module connection information.");
  std::vector<std::string> candidates;
  if (rc != 100)
    for (int i = 1; i <= r.UpperRow(); ++i) candidates.push_back(Trim(r.Str(1, i)));
  if (!updating.empty()) candidates.push_back(updating);
  for (const std::string& candidate : candidates) {
    design::ResultArray c;
    if (ReadOneRow("ADDMOD_CONN",
                   "SELECT pc_shortname, build_block, description, pc_modal, table_name FROM qvd_screen_general WHERE "
                   "module_name = ?",
                   {ToUpperAscii(candidate)}, c) != 0)
      return Failed("ADDMOD_CONN", "Error while reading module connection information.");
    const std::string name = ToUpperAscii(Trim(c.Str(1, 1)));
    if (name == ToUpperAscii(chosen_) || PartOfProject(name)) continue;
    if (std::any_of(additional_.begin(), additional_.end(), [&](const ModuleEntry& e) { return e[0] == name; }))
      continue;
    const std::string block = Trim(c.Str(2, 1));
    additional_.push_back({name, block == "M_TAB" ? "MTAB" : "STAB", "Y", "N", ToUpperAscii(Trim(c.Str(5, 1))),
                           block == "S_TAB" ? Trim(c.Str(4, 1)) : "N", Trim(c.Str(3, 1))});
  }
  // The reads end with a rollback; one that fails is told like a read.
  if (design::ODBC_rollback() != 0) Failed("ADDMOD_CONN", "Error while reading module connection information.");
}

void AddModWizard::Ok() {
  BusyPointer();
  const bool search = !ServerOnlyProject() && !WebClientProject();
  if (search) design::SetStatusBarInfo("Checking for module connections from the chosen Design Module...");
  additional_.clear();
  const std::string entry = Trim(des_module.Text());
  if (entry.empty()) {
    // No module to add: nothing is searched for, and the status bar says so.
    design::SetStatusBarInfo("");
    return NormalPointer();
  }
  chosen_ = ToUpperAscii(Trim(entry.substr(0, entry.find(','))));
  design::ResultArray r;
  if (ReadOneRow("ADDMOD_CHOSEN",
                 "SELECT build_block, description, pc_modal, table_name FROM qvd_screen_general WHERE pc_shortname = ?",
                 {ToLowerAscii(chosen_)}, r) != 0 ||
      design::ODBC_rollback() != 0) {
    design::SetStatusBarInfo("");
    return Failed("ADDMOD_CHOSEN", "Error while reading chosen module in the Design Database.");
  }
  if (search) {
    CollectConnectedModules(chosen_);
    for (std::size_t from = 0; from < additional_.size();) {
      const std::size_t to = additional_.size();
      for (std::size_t i = from; i < to; ++i) CollectConnectedModules(additional_[i][0]);
      from = to;
    }
  }
  const std::string block = Trim(r.Str(1, 1)), description = Trim(r.Str(2, 1)), modal = Trim(r.Str(3, 1)),
                    table = ToUpperAscii(Trim(r.Str(4, 1)));
  const std::string menu = chk_menu_item.Value() == forms::vbChecked ? "Y" : "N";
  auto& explorer = project_manager::design_tviews();
  design::SetStatusBarInfo("");
  NormalPointer();
  if (!additional_.empty()) {
    const std::string found = ClientOnlyProject()
                                  ? "At least one additional module is found as connected to the chosen Design Module."
                                  : "At least one additional module is found as connected to (or referenced from) "
                                    "the chosen Design Module.";
    if (forms::MsgBox(found + "\r\nOk to add the chosen and additional modules to the current project ?",
                      forms::vbYesNo | forms::vbQuestion, design::gVsAppTitle) != forms::vbYes)
      return;
    Refresh();
    for (const ModuleEntry& m : additional_) {
      AddModuleToProjectFile(m[0], true);
      if (explorer.FormLoaded()) explorer.IncludeNewModule(m[0], m[1], m[2], m[3], m[4], m[5], m[6], "");
      added_.push_back(m[0]);
    }
  }
  AddModuleToProjectFile(chosen_, true);
  if (menu == "Y") {
    design::SetStatusBarInfo("Adding Design Module as menu item...");
    AddModuleMenuItem(chosen_);
    design::SetStatusBarInfo("");
  }
  // The manager shows the chosen module with the designer's menu choice.
  if (explorer.FormLoaded())
    explorer.IncludeNewModule(chosen_, block == "M_TAB" ? "MTAB" : "STAB", "Y", menu, table,
                              block == "M_TAB" ? "N" : modal, description, "ADD");
  added_.push_back(chosen_);
  Unload();
}

}  // namespace wizards
