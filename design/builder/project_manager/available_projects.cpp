// The available-projects tree: the projects of the dataset's project
// directory grouped by type, and opening or creating a project from it.
#include <filesystem>
#include <system_error>

#include "design/builder/appservices/app_state.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/project_manager/explorer_files.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/nocase.h"
#include "platform/base/text.h"
#include "platform/base/winpath.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace project_manager {

namespace fs = std::filesystem;
namespace forms = platform::forms;
using platform::ToUpperAscii;
using platform::Trim;

AvailProjectIdentity AvailProjIdentity(const forms::Node& node) {
  AvailProjectIdentity id;
  const std::string& key = node.Key();
  static const std::pair<const char*, const char*> kFixed[] = {{"Available Projects", "AVPROJ_ROOT"},
                                                               {"Av Projects#NewProject", "NEW_PROJ"},
                                                               {"Av Projects#ServerOnly", "SRVONLY_ROOT"},
                                                               {"Av Projects#ClientOnly", "CLIONLY_ROOT"},
                                                               {"Av Projects#ClientAndServer", "CLISRV_ROOT"}};
  for (auto [k, type] : kFixed)
    if (key == k) {
      id.type = type;
      return id;
    }
  const std::string upper = ToUpperAscii(key);
  static const std::pair<const char*, const char*> kGroups[] = {{"AV PROJECTS#SERVERONLY#", "SRVONLY_PROJECT"},
                                                                {"AV PROJECTS#CLIENTONLY#", "CLIONLY_PROJECT"},
                                                                {"AV PROJECTS#CLIENTANDSERVER#", "CLISRV_PROJECT"}};
  for (auto [k, type] : kGroups)
    if (upper.find(k) != std::string::npos) {
      id.type = type;
      id.project = node.Tag;
      return id;
    }
  return id;
}

void DesignTviews::InitAvailableProjects() {
  tree_avail_proj.ImageList = &imgl_design_tviews;
  tree_avail_proj.Indentation = 1;
  tree_avail_proj.Add({}, forms::tvwLast, "Available Projects", "Available Projects", "PROJECT");
  auto group = [this](const char* key, const char* text, const char* image) -> forms::Node& {
    return tree_avail_proj.Add("Available Projects", forms::tvwChild, key, text, image);
  };
  group("Av Projects#NewProject", "New Project", "NEW_ITEM");
  group("Av Projects#ServerOnly", "Server Only Projects", "SERVER_PROJECT");
  group("Av Projects#ClientOnly", "Client Only Projects", "CLIENT_PROJECT");
  group("Av Projects#ClientAndServer", "Client And Server Projects", "PROJECT").EnsureVisible();
  const std::string dir = project_files::Directories().project;
  forms::Node* open = nullptr;
  for (const std::string& file : DirectoryFiles(dir)) {
    const std::string lower = platform::ToLowerAscii(file);
    if (lower.size() < 5 || lower.compare(lower.size() - 4, 4, ".vbp") != 0) continue;
    const auto at = lower.find("m.vbp");
    if (at == std::string::npos || at == 0) continue;
    const std::string name = ToUpperAscii(file.substr(0, at));
    const std::string frm = dir + "\\" + name + "M.FRM";
    const std::string descr = FormConstant(frm, "ProjDescr = ", "");
    const std::string type = FormConstant(frm, "ProjectType = ", "ClientAndServer");
    std::string version = FormConstant(frm, "CurrVBversion = ", "VB432");
    const bool web = version == "VBS20";
    if (web) version = "VB5";
    const bool current = name == appservices::gVsProject;
    std::string image, group_key;
    if (type == "ServerOnly") {
      group_key = "Av Projects#ServerOnly";
      image = current ? "CURR_PROJECT" : version == "VB5" ? "SERVER_PROJECT5" : "SERVER_PROJECT";
    } else if (type == "ClientOnly") {
      group_key = "Av Projects#ClientOnly";
      image = web ? (current ? "HTML_CURRPROJ" : "HTML_PROJ")
                  : current ? "CURR_PROJECT" : version == "VB5" ? "CLIENT_PROJECT5" : "CLIENT_PROJECT";
    } else if (type == "ClientAndServer") {
      group_key = "Av Projects#ClientAndServer";
      image = current ? "CURR_PROJECT" : "PROJECT";
    } else {
      continue;
    }
    try {
      forms::Node& n = tree_avail_proj.Add(group_key, forms::tvwChild, group_key + "#" + name, name + ", " + descr, image);
      n.Tag = name;
      tree_avail_proj.Item(group_key).SetSorted(true);
      if (current) open = &n;
    } catch (const forms::RuntimeError&) {
    }
  }
  for (const char* key : {"Av Projects#ServerOnly", "Av Projects#ClientOnly", "Av Projects#ClientAndServer"})
    tree_avail_proj.Item(key).SetExpanded(true);
  if (!m_first_activate) forms::DoEvents();
  if (open) tree_avail_proj.SetSelectedItem(open);
}

void DesignTviews::AvailProjNodeClick(forms::Node& node) {
  const AvailProjectIdentity id = AvailProjIdentity(node);
  if (id.type == "AVPROJ_ROOT")
    nav_status.SimpleText = "Select a Project and open it with a doubleclick";
  else if (id.type == "NEW_PROJ")
    nav_status.SimpleText = "Doubleclick to define a new Project";
  else if (id.type == "SRVONLY_PROJECT")
    nav_status.SimpleText = "Doubleclick to open the ServerOnly project " + id.project;
  else if (id.type == "CLIONLY_PROJECT")
    nav_status.SimpleText = "Doubleclick to open the ClientOnly project " + id.project;
  else if (id.type == "CLISRV_PROJECT")
    nav_status.SimpleText = "Doubleclick to open the ClientAndServer project " + id.project;
  else
    nav_status.SimpleText = "Doubleclick to expand/collapse";
}

void DesignTviews::AvailProjDblClick() {
  forms::Node* node = tree_avail_proj.SelectedItem();
  if (!node) return;
  const AvailProjectIdentity id = AvailProjIdentity(*node);
  const bool is_new = id.type == "NEW_PROJ";
  const bool is_project = id.type == "SRVONLY_PROJECT" || id.type == "CLIONLY_PROJECT" || id.type == "CLISRV_PROJECT";
  if (!is_new && !is_project) {
    if (node->Key() == "Available Projects" || node->ChildrenCount() == 0)
      forms::MsgBox("Nothing to expand.", forms::vbOKOnly, design::gVsAppTitle);
    return;
  }
  if (is_project && id.project == appservices::gVsProject) {
    forms::MsgBox("Project already open.", forms::vbExclamation, design::gVsAppTitle);
    return;
  }
  const std::string tail = is_new ? " Do you still want to create a new project?"
                                   : " Do you still want to open another project?";
  auto ask = [&tail](const std::string& text) {
    if (forms::MsgBox(text + tail, forms::vbYesNo | forms::vbQuestion, design::gVsAppTitle) != forms::vbYes)
      return false;
    forms::DoEvents();
    return true;
  };
  if (tree_generate.Count() >= 2 &&
      !ask("You have new/changed Design Modules set up for code generation."))
    return;
  std::string ole_image;
  try {
    ole_image = dictionary_manager::dict_tviews().tree_dictdll.Item("OLETables#").Image;
  } catch (const forms::RuntimeError&) {
    ole_image = "TABLE_ALTERED";  // a marker that cannot be read counts as set
  }
  if (ole_image == "TABLE_ALTERED" &&
      !ask("It is indicated that the Dictionary OLE Server needs to be code generated."))
    return;
  if (design::gVsProjectType == "ServerOnly") {
    forms::Node* dll = tree_design.Find("DM Modules#MakeDLL");
    if ((!dll || dll->Image == "MAKE_DLL_ALERT") &&
        !ask("You have not made a new Server DLL File since last code generation."))
      return;
  }
  const std::string previous = appservices::gVsProject;
  if (is_new) {
    if (gExplorerProcedures.new_project) gExplorerProcedures.new_project();
  } else {
    std::string p = id.project;
    OpenProject(p);
  }
  if (!Trim(appservices::gVsProject).empty() && appservices::gVsProject != previous) RefreshNavigator();
}

void DesignTviews::OpenProject(std::string& p) {
  if (gExplorerProcedures.open_project) gExplorerProcedures.open_project(p);
}

}  // namespace project_manager
