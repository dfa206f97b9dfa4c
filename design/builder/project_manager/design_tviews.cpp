#include "design/builder/project_manager/design_tviews.h"

#include <memory>

#include "design/builder/appservices/app_state.h"

namespace project_manager {

namespace forms = platform::forms;

namespace {
std::unique_ptr<DesignTviews> g_window;
}

DesignTviews::DesignTviews(forms::MdiForm* frame) : Form("design_tviews", frame) {
  tab_design_tviews.Add("AvProjects", "Available Projects");
  tab_design_tviews.Add("ProjMan", "Project Manager");
  tab_design_tviews.Add("CodeGen", "Code Generation");
  LoadEvent += [this] {
    Caption = "Project and Design Manager";
    com_generate.Caption = "S&tart Generation";
    com_gen_status.Caption = "Sh&ow Status...";
    loaded_once_ = true;
    RefreshNavigator();
  };
}

void DesignTviews::RefreshNavigator() {
  const std::string& project = appservices::gVsProject;
  if (!tree_generate.Exists("Code Generation Request")) tree_generate.Add("Code Generation Request", "Code Generation");
  tree_generate.Item("Code Generation Request").Text =
      project.empty() ? "Code Generation" : "Code Generation (" + project + ")";
}

void DesignTviews::PopupAction(const std::string& word) { actions_.push_back(word); }

void DesignTviews::RefreshDMDetail(const std::string& mode) {
  refreshed_.push_back(mode);
  static const std::pair<const char*, const char*> kBranches[] = {
      {"BUTTONS", "#Buttons"}, {"SELECTIONS", "#Selections"}, {"MESSAGES", "#Messages"}, {"CONNECTIONS", "#Connections"}};
  for (const auto& [word, suffix] : kBranches) {
    if (mode != word) continue;
    for (int i = 1; i <= tree2_project.Count(); ++i) {
      platform::forms::Node* node = &tree2_project.Item(i);
      const std::string& key = node->Key();
      if (key.size() < std::string(suffix).size() || key.compare(key.size() - std::string(suffix).size(),
                                                                   std::string::npos, suffix) != 0)
        continue;
      if (!node->Expanded()) continue;
      node->SetExpanded(false);
      node->SetExpanded(true);
    }
  }
}

DesignTviews& design_tviews() {
  if (!g_window) g_window = std::make_unique<DesignTviews>(appservices::gVoMdiFrame);
  return *g_window;
}

void ResetDesignTviews() { g_window.reset(); }

}  // namespace project_manager

#include "design/dbaccess/session_state.h"

namespace project_manager {

namespace {
bool ModuleKey(const std::string& key, std::string& block, std::string& module) {
  const auto hash = key.find('#');
  if (hash == std::string::npos || hash == 0 || hash + 1 >= key.size() || key.find('#', hash + 1) != std::string::npos)
    return false;
  block = key.substr(0, hash);
  module = key.substr(hash + 1);
  return true;
}
}  // namespace

DesignIdentity TreeDesignIdentity(const platform::forms::Node& node) {
  DesignIdentity id;
  if (ModuleKey(node.Key(), id.building_block, id.module)) id.type = "MODULE";
  return id;
}

ProjectIdentity TreeProjectIdentity(const platform::forms::Node& node) {
  ProjectIdentity id;
  if (design::gVsProjectType == "ServerOnly" || appservices::gVsProjectClient == "VBS20") {
    std::string block, module;
    if (ModuleKey(node.Key(), block, module)) id = {"MODULE", module};
    return id;
  }
  if (!node.Parent()) return id;
  id.menu_module = node.Tag;
  id.type = node.Parent()->Parent() ? "CONN_MODULE" : "MENU_MODULE";
  return id;
}

}  // namespace project_manager

namespace project_manager {

DetailsIdentity DMDetailsIdentity(const platform::forms::Node& node) {
  DetailsIdentity id;
  std::vector<std::string> parts;
  std::string part;
  for (char c : node.Key() + "#") {
    if (c == '#') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (parts.size() < 2 || (parts[0] != "MTAB" && parts[0] != "STAB") || parts[1].empty()) return id;
  id.building_block = parts[0];
  id.module = parts[1];
  if (parts.size() < 3) return id;
  static const std::pair<const char*, const char*> kTypes[] = {
      {"Properties", "PROP"},  {"Form", "FORM"},          {"ClientRef", "CLIENT_REF"}, {"FormFields", "FORMFIELDS"},
      {"Connections", "CONN"}, {"Selections", "SELECT"},  {"Buttons", "BUTTON"},       {"Messages", "MESS"},
      {"Localwksp", "TLOC"},   {"Delivered", "DEL_DATA"}, {"Returned", "RET_DATA"}};
  for (auto [p, type] : kTypes)
    if (parts[2] == p) id.type = type;
  if (id.type.empty()) return id;
  if (parts.size() < 4)
    id.type += "_ROOT";
  else if (parts[3] == "New")
    id.type += "_NEW";
  else
    id.identity = parts[3];
  return id;
}

}  // namespace project_manager
