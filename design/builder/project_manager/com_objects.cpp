// The server COM objects of a ClientOnly project: one row per object that
// a module of the project uses, with the server package that provides it
// and the package's connection data (the password in memory only), kept in
// step with the design tree and the server reference section of the main
// form file.
#include "design/builder/appservices/start_aid.h"
#include "design/builder/guide/tour_state.h"
#include "design/builder/appservices/app_state.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/project_manager/explorer_files.h"
#include "design/builder/project_manager/project_edits.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"

namespace project_manager {

namespace forms = platform::forms;
using platform::ToUpperAscii;
using platform::Trim;

namespace {

void DeleteMainFormLine(const std::string& search) {
  std::string value, result;
  project_files::WOLK_EditTextFile("Y", MainFormFile(), MainFormWorkFile(), MainFormFile(), "ONE", "DELETE_LINE",
                                   search, "", value, result);
}

void RemoveNode(forms::TreeView& tree, const std::string& key) {
  if (tree.Exists(key)) tree.Remove(key);
}

}  // namespace

std::string ServerObjectLine(const std::string& package, const std::string& object) {
  return "gVcOLEServerObjects.Add Item:=\"" + package + "\", Key:=\"" + ComClassName(object) + "\"";
}

void DesignTviews::ComObjectArray(const std::string& p_action, const std::string& p_object, int& p_index) {
  if (p_action == "RESET") {
    m_com_object_array.clear();
  } else if (p_action == "ADD") {
    if (Trim(p_object).empty()) return;
    for (const ComObjectRow& row : m_com_object_array)
      if (row.object == p_object) return;
    // The guided tour's MTS server runs under the demo package login.
    const guide::TourState* tour = guide::RunningTour();
    if (tour && tour->UseMTS)
      m_com_object_array.push_back(
          {p_object, "<undef>", appservices::DemoMtsDataSource(), appservices::DemoMtsUserName(), ""});
    else
      m_com_object_array.push_back(
          {p_object, "<undef>", design::gVsDataSource, design::gVsDbUser, design::gVsDbPassword});
  } else if (p_action == "GET_OBJECT") {
    p_index = 0;
    if (Trim(p_object).empty()) return;
    for (std::size_t i = 0; i < m_com_object_array.size(); ++i)
      if (m_com_object_array[i].object == p_object) {
        p_index = static_cast<int>(i) + 1;
        return;
      }
  } else if (p_action == "REMOVE") {
    if (Trim(p_object).empty() || m_com_object_array.empty()) return;
    const ModuleRow* removed = ModuleInfo(p_object);
    if (!removed) return;
    auto value = [](const std::string& s) { return Trim(s).empty() ? std::string("&NO_VALUE_SET&") : s; };
    const std::string base = value(removed->base_server), mtab = value(removed->mtab_server);
    for (ComObjectRow& row : m_com_object_array) {
      if (row.object.empty() || (row.object != base && row.object != mtab)) continue;
      bool used = false;
      for (const ModuleRow& m : m_module_array)
        if (&m != removed && !m.module.empty() && (m.base_server == row.object || m.mtab_server == row.object))
          used = true;
      if (used) continue;
      RemoveNode(tree_design, "ServerCOMObjects#" + row.object);
      DeleteMainFormLine(ServerObjectLine(row.package, row.object));
      bool package_used = false;
      for (const ComObjectRow& other : m_com_object_array)
        if (&other != &row && other.package == row.package) package_used = true;
      if (!package_used) {
        RemoveNode(tree_design, "ServerProjects#" + row.package);
        DeleteMainFormLine("Call AddServerProject(\"" + row.package + "\"");
      }
      row = ComObjectRow{};
    }
  }
}

void DesignTviews::CheckUndefServerProject(bool& p_undef) {
  p_undef = false;
  for (const ComObjectRow& row : m_com_object_array)
    if (!row.object.empty() && row.package == "<undef>") p_undef = true;
  if (!p_undef) return;
  if (forms::Node* n = tree_design.Find("ServerCOMObjects"); n && !n->Expanded()) {
    n->SetExpanded(true);
    tree_design.SetSelectedItem(n);
  }
}

void DesignTviews::FillComObjectArray() {
  int unused = 0;
  ComObjectArray("RESET", "", unused);
  for (const ModuleRow& row : m_module_array) {
    ComObjectArray("ADD", row.base_server, unused);
    ComObjectArray("ADD", row.mtab_server, unused);
  }
  // The server reference section of the main form file: a registration of
  // an object that no module uses any longer goes, the others give their
  // object its package.
  for (const auto& [object, package, line] : m_srv_object_lines) {
    int i = 0;
    ComObjectArray("GET_OBJECT", ToUpperAscii(object), i);
    if (i == 0)
      DeleteMainFormLine(line);
    else
      m_com_object_array[static_cast<std::size_t>(i - 1)].package = package;
  }
  // A package line gives its objects their data source (and, in a web
  // project, the user name of the first module's layout file); a package
  // that no object uses goes.
  const std::string modules_dir = project_files::Directories().modules;
  for (const auto& [package, source, line] : m_srv_package_lines) {
    bool used = false;
    for (ComObjectRow& row : m_com_object_array) {
      if (row.object.empty() || row.package != package) continue;
      used = true;
      row.datasource = source;
      if (!WebProject()) continue;
      for (const ModuleRow& m : m_module_array) {
        if (m.module.empty() || m.base_server != row.object) continue;
        const std::string alx = modules_dir + "\\" + m.module + "L.ALX";
        if (!ProjectFileExists(alx)) continue;
        std::string value, result;
        project_files::WOLK_EditTextFile("N", alx, "", "", "ONE", "GET_INFO_EOL", "Const gCsUsername = \"", "", value,
                                         result);
        if (result == "Y") row.username = value.substr(0, value.find('"'));
        break;
      }
    }
    if (!used) DeleteMainFormLine(line);
  }
}

void DesignTviews::AddComObjectNodes() {
  for (const ComObjectRow& row : m_com_object_array) {
    if (row.object.empty()) continue;
    if (!tree_design.Exists("ServerCOMObjects#" + row.object)) {
      forms::Node& n = tree_design.Add("ServerCOMObjects", forms::tvwChild, "ServerCOMObjects#" + row.object,
                                       row.package + "." + ComClassName(row.object), "COM_OBJECT");
      n.Tag = row.object;
    }
    if (row.package.empty() || row.package == "<undef>" || tree_design.Exists("ServerProjects#" + row.package))
      continue;
    forms::Node& p = tree_design.Add("ServerProjects", forms::tvwChild, "ServerProjects#" + row.package,
                                     row.package + ", " + row.datasource, "PACKAGE");
    p.Tag = row.package;
  }
  for (const char* key : {"ServerCOMObjects", "ServerProjects"})
    if (forms::Node* n = tree_design.Find(key)) n->SetSorted(true);
}

}  // namespace project_manager
