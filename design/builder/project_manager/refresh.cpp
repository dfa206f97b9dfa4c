// The refresh of the Project and Design Manager: the module array from the
// project file and the design database, the module connections and states,
// and the Project Explorer and design trees built from them.
#include <algorithm>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/session.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/project_manager/explorer_files.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace project_manager {

namespace forms = platform::forms;
using platform::ToLowerAscii;
using platform::ToUpperAscii;
using platform::Trim;

namespace {

std::string Col(const design::ResultArray& r, const char* name) {
  std::string column = name, value;
  design::ODBC_resultCol2str(r, column, value);
  return Trim(value);
}

void RemoveRoot(forms::TreeView& tree) {
  if (!tree.Roots().empty()) tree.Remove(tree.Roots().front()->Key());
}

// Adds a node; a key in use or a missing parent is passed over.
forms::Node* TryAdd(forms::TreeView& tree, const std::string& parent, const std::string& key,
                    const std::string& text, const std::string& image = {}) {
  try {
    return parent.empty() ? &tree.Add({}, forms::tvwLast, key, text, image)
                          : &tree.Add(parent, forms::tvwChild, key, text, image);
  } catch (const forms::RuntimeError&) {
    return nullptr;
  }
}

}  // namespace

void DesignTviews::RefreshNavigator() {
  forms::Screen().SetMousePointer(forms::vbHourglass);
  nav_status.SimpleText = "Refreshing the Project and Design Manager...";
  Refresh();  // the reading below lets no event run: show the line first
  m_conn_array.clear();
  ReadProjectModules();
  if (VbClientProject()) CompleteConnArray(0);
  RemoveRoot(tree_project);
  BuildProjectExplorer("part1");
  if (design::gVsProjectType != "ServerOnly") {
    ReadMainFormFile();
    if (VbClientProject()) {
      for (ModuleRow& row : m_module_array) {
        if (row.module.empty()) continue;
        std::string status;
        CheckModuleConnections(row.module, status, row.menu);
        if (status == "MOD_INCONSISTENT" && row.status != "MOD_UNIDENTIFIED") row.status = "MOD_INCONSISTENT";
      }
    }
  }
  m_make_dll_alert = false;
  if (m_own_refresh && !m_first_activate && design::gVsProjectType == "ServerOnly") {
    forms::Node* n = tree_design.Find("DM Modules#MakeDLL");
    m_make_dll_alert = !n || n->Image == "MAKE_DLL_ALERT";
  }
  if (design::gVsProjectType == "ClientOnly") FillComObjectArray();
  RemoveRoot(tree_design);
  if (!m_own_refresh) RemoveRoot(tree_generate);
  BuildDesignTree();
  BuildProjectExplorer("part2");
  if (!m_own_refresh) InitGenerationTree();
  InitDMDetails("", "", false, "", "");
  nav_status.SimpleText.clear();
  if (!m_own_refresh || m_first_activate) {
    RemoveRoot(tree_avail_proj);
    InitAvailableProjects();
    tab_design_tviews.Select(2);
    TabClick();
    if (!m_first_activate) CloseAidWindows();
  }
  forms::Screen().SetMousePointer(forms::vbDefault);
}

void DesignTviews::InitGenerationTree() {
  const std::string& project = appservices::gVsProject;
  if (!tree_generate.Exists("Code Generation Request"))
    tree_generate.Add({}, forms::tvwLast, "Code Generation Request", "Code Generation", "GENERATE");
  forms::Node& root = tree_generate.Item("Code Generation Request");
  root.Text = project.empty() ? "Code Generation" : "Code Generation (" + project + ")";
  root.SetSorted(true);
  root.SetExpanded(true);
  if (!Trim(project).empty()) RestorePendingGeneration();
}

void DesignTviews::ReadProjectModules() {
  m_module_array.clear();
  m_srv_object_lines.clear();
  m_srv_package_lines.clear();
  const std::string& type = design::gVsProjectType;
  const bool server_only = type == "ServerOnly", client_only = type == "ClientOnly";
  if (Trim(appservices::gVsProject).empty()) return;
  const auto lines = ReadProjectTextFile(project_files::Directories().project + "\\" + appservices::gVsProject + "M." +
                                         (project_files::gVsProjectFileKind.empty() ? std::string("VBP")
                                                                                    : project_files::gVsProjectFileKind));
  if (!lines) return;
  for (const std::string& line : *lines) {
    std::size_t marker = std::string::npos;
    if (!server_only) {
      marker = line.find("B.FRM");
    } else if (line.find("DMFIELD.CLS") == std::string::npos) {
      marker = line.find("D.CLS");
    }
    if (marker == std::string::npos) continue;
    const std::size_t slash = line.rfind('\\', marker);
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::string name = ToLowerAscii(line.substr(start, marker - start));
    if (!client_only && !server_only && name.size() >= 8) continue;
    std::string sql = "SELECT module_name,build_block,description,pc_modal,table_name";
    if (client_only) sql += ",print_form,select_column";
    sql += " FROM qvd_screen_general WHERE pc_shortname = '" + SqlText(name) + "'";
    design::ResultArray r;
    std::string lmname, bblock, descr, modal = "N", table, print_form, select_column;
    const int rc = design::ODBC_execSQL(m_stmt.module, sql, r);
    if (rc != 0 && rc != 100) {
      design::ODBC_describeError(m_stmt.module);
      design::ODBC_rollback();
      ShowDbError("Error while trying to find module '" + name + " ' in the Design Database.");
    } else {
      lmname = Col(r, "MODULE_NAME");
      bblock = ToUpperAscii(Col(r, "BUILD_BLOCK"));
      descr = Col(r, "DESCRIPTION");
      modal = Col(r, "PC_MODAL");
      table = Col(r, "TABLE_NAME");
      if (client_only) {
        print_form = Col(r, "PRINT_FORM");
        select_column = Col(r, "SELECT_COLUMN");
      }
    }
    if (design::ODBC_commit() != 0) {
      design::ODBC_describeError(m_stmt.module);
      design::ODBC_rollback();
    }
    ModuleRow row;
    row.module = ToUpperAscii(name);
    row.menu = "False";
    row.modal = "False";
    if (!lmname.empty() && (bblock == "M_TAB" || bblock == "S_TAB")) {
      row.bblock = bblock == "M_TAB" ? "MTAB" : "STAB";
      if (bblock == "S_TAB" && modal == "Y") row.modal = "True";
      row.status = VbClientProject() ? "MOD_STANDALONE" : "MODULE";
      row.descr = descr;
      row.lmname = lmname;
      row.table = ToUpperAscii(table);
      m_module_array.push_back(row);
      ReadModuleConnections(row.module);
    } else {
      row.bblock = "XTAB";
      row.status = "MOD_UNIDENTIFIED";
      row.descr = "Unidentified module";
      m_module_array.push_back(row);
    }
    if (client_only) {
      m_module_array.back().base_server = ToUpperAscii(print_form);
      m_module_array.back().mtab_server = ToUpperAscii(select_column);
    }
  }
}

void DesignTviews::CompleteConnArray(std::size_t first) {
  for (;;) {
    const std::size_t end = m_conn_array.size();
    if (first >= end) return;
    for (std::size_t i = first; i < end; ++i) {
      const std::string called = m_conn_array[i][1];
      const bool calls = std::any_of(m_conn_array.begin(), m_conn_array.begin() + static_cast<long>(end),
                                     [&](const auto& row) { return row[0] == called; });
      if (!calls) ReadModuleConnections(called);
    }
    first = end;
    if (m_conn_array.size() == end) return;
  }
}

void DesignTviews::RebuildConnArray() {
  forms::Screen().SetMousePointer(forms::vbHourglass);
  m_conn_array.clear();
  for (const ModuleRow& row : m_module_array)
    if (!Trim(row.module).empty()) ReadModuleConnections(row.module);
  CompleteConnArray(0);
  forms::Screen().SetMousePointer(forms::vbDefault);
}

void DesignTviews::CheckModuleConnections(const std::string& p_module, std::string& p_status,
                                          const std::string& p_menu) {
  p_status = "MODULE";
  if (m_conn_array.empty()) return;
  std::vector<std::string> reach{ToUpperAscii(p_module)};
  for (std::size_t i = 0; i < reach.size(); ++i)
    for (const auto& row : m_conn_array)
      if (row[0] == reach[i] && std::find(reach.begin(), reach.end(), row[1]) == reach.end())
        reach.push_back(row[1]);
  for (const std::string& entry : reach) {
    ModuleRow* row = nullptr;
    for (ModuleRow& r : m_module_array)
      if (!r.module.empty() && r.module == entry) {
        row = &r;
        break;
      }
    if (!row) {
      p_status = "MOD_INCONSISTENT";
      return;
    }
    if (p_menu == "True" && entry != reach.front() && row->status != "MOD_UNIDENTIFIED" &&
        row->status != "MOD_INCONSISTENT")
      row->status = "MODULE";
  }
}

void DesignTviews::ReadModuleConnections(const std::string& module) {
  design::StatementDescriptor& d = m_stmt.connections;
  design::ResultArray r;
  auto fail = [&] {
    design::ODBC_describeError(d);
    design::ODBC_rollback();
    ShowDbError("Error while reading module connection information.");
  };
  std::string sql = "SELECT module_name FROM qvd_screen_general WHERE pc_shortname = '" +
                    SqlText(ToLowerAscii(module)) + "'";
  if (design::ODBC_execSQL(d, sql, r) != 0) return fail();
  const std::string lmname = Col(r, "MODULE_NAME");
  sql = "SELECT module_to_call FROM qvd_screen_extsub WHERE module_name = '" + SqlText(lmname) +
        "' ORDER BY module_name ASC, module_to_call ASC";
  const int rc = design::ODBC_execSQL(d, sql, r);
  if (rc != 0 && rc != 100) return fail();
  if (rc == 100 || r.UpperRow() < 1) {
    if (design::ODBC_rollback() != 0) fail();
    return;
  }
  design::TextArray called;
  std::string column = "MODULE_TO_CALL";
  design::ODBC_resultCol2arr(r, column, called);
  for (std::size_t i = 1; i < called.size(); ++i) {
    sql = "SELECT pc_shortname FROM qvd_screen_general WHERE module_name = '" + SqlText(Trim(called[i])) + "'";
    design::ResultArray s;
    if (design::ODBC_execSQL(d, sql, s) != 0) return fail();
    const std::array<std::string, 2> pair{ToUpperAscii(module), ToUpperAscii(Col(s, "PC_SHORTNAME"))};
    if (std::find(m_conn_array.begin(), m_conn_array.end(), pair) == m_conn_array.end()) m_conn_array.push_back(pair);
  }
  if (design::ODBC_rollback() != 0) fail();
}

void DesignTviews::AddConnectionNodes(const std::string& key, const std::string& module) {
  std::vector<std::pair<std::string, std::string>> level{{module, key}};
  while (!level.empty()) {
    std::vector<std::pair<std::string, std::string>> next;
    for (const auto& [m, k] : level) {
      for (const auto& row : m_conn_array) {
        if (ToUpperAscii(row[0]) != ToUpperAscii(m)) continue;
        const std::string c = ToUpperAscii(row[1]);
        // A module already on this call chain ends the chain: connections
        // that go round in a circle are shown once.
        if (k.find("#" + c + "#") != std::string::npos) continue;
        const ModuleRow* info = ModuleInfo(c);
        const std::string descr = info ? info->descr : std::string();
        const bool modal = info && info->modal == "True";
        if (forms::Node* n = TryAdd(tree_project, k, k + c + "#", c + ", " + descr, modal ? "CONN_MODAL" : "CONN")) {
          n->Tag = c;
          if (n->Parent()) n->Parent()->SetSorted(true);
        }
        next.emplace_back(c, k + c + "#");
      }
    }
    level = std::move(next);
  }
}

void DesignTviews::BuildProjectExplorer(const std::string& p_part) {
  const std::string& type = design::gVsProjectType;
  const std::string& vb = project_files::CurrVBversion;
  if (p_part == "part1") {
    const std::string project = Trim(appservices::gVsProject);
    if (project.empty())
      frame_proj_title.Caption = "Project Explorer";
    else if (type == "ServerOnly")
      frame_proj_title.Caption = "Project Explorer (ServerOnly " + project + ")";
    else if (WebProject())
      frame_proj_title.Caption = "Project Explorer (WebClient " + project + ")";
    else if (type == "ClientOnly")
      frame_proj_title.Caption = "Project Explorer (ClientOnly " + project + ")";
    else
      frame_proj_title.Caption = "Project Explorer (ClientAndServer " + project + ")";
    if (VbClientProject()) {
      tree_project.SetSorted(true);
      const std::string image =
          type == "ClientOnly" ? (vb == "VB5" ? "CLIENT_PROJECT5" : "CLIENT_PROJECT") : std::string("PROJECT");
      forms::Node& root = tree_project.Add({}, forms::tvwLast, "VBMENUS", "Application Menu Structure", image);
      root.Tag = "VBMENUS";
      root.SetExpanded(true);
    } else {
      const std::string image = vb != "VB5" ? "SERVER_PROJECT" : (WebProject() ? "HTML_PROJ" : "SERVER_PROJECT5");
      forms::Node& root = tree_project.Add({}, forms::tvwLast, "Design Modules",
                                           WebProject() ? "Web Design Modules" : "Server Design Modules", image);
      root.Tag = "Design Modules";
      const std::pair<const char*, const char*> blocks[] = {{"MTAB#", "MTAB (Maintenance) Modules"},
                                                            {"STAB#", "STAB (Selection) Modules"},
                                                            {"XTAB#", "Unidentified Modules"}};
      for (auto [key, text] : blocks) {
        forms::Node& n = tree_project.Add("Design Modules", forms::tvwChild, key, text, "DESIGN");
        n.Tag = key;
        n.EnsureVisible();
      }
    }
  } else if (p_part == "part2") {
    if (VbClientProject()) {
      for (const ModuleRow& row : m_module_array) {
        if (row.menu != "True") continue;
        forms::Node* n = tree_project.Find("#" + row.module + "#");
        if (!n) continue;
        n->Image = row.modal == "True" ? "MENU_MODAL" : "MENU";
        AddConnectionNodes(n->Key(), row.module);
      }
    } else {
      for (const ModuleRow& row : m_module_array) {
        if (row.module.empty()) continue;
        if (forms::Node* n =
                TryAdd(tree_project, row.bblock + "#", row.bblock + "#" + row.module, row.module, row.status)) {
          n->Tag = row.module;
          if (n->Parent()) n->Parent()->SetSorted(true);
        }
      }
    }
  }
}

void DesignTviews::BuildDesignTree() {
  const std::string& type = design::gVsProjectType;
  const std::string& vb = project_files::CurrVBversion;
  std::string image = type == "ServerOnly" ? "SERVER_PROJECT" : type == "ClientOnly" ? "CLIENT_PROJECT" : "PROJECT";
  if (vb == "VB5" && image != "PROJECT") image += "5";
  if (WebProject()) image = "HTML_PROJ";
  const std::string project = Trim(appservices::gVsProject);
  if (project.empty()) {
    tree_design.Add({}, forms::tvwLast, "Design Modules", "<No Project Opened>", image);
    return;
  }
  tree_design.Add({}, forms::tvwLast, "Design Modules", "Project " + appservices::gVsProject, image);
  auto child = [&](const std::string& key, const std::string& text, const std::string& img) -> forms::Node& {
    return tree_design.Add("Design Modules", forms::tvwChild, key, text, img);
  };
  child("DM Modules#ProjectOptions", "Project Options", "PROJOPTIONS");
  if (WebProject()) {
    child("DM Modules#OpenVB", "Open ActiveX Control Pad", "OPEN_ALX");
    child("DM Modules#OpenInterDev", "Open Visual InterDev", "OPEN_IDEV");
  } else {
    child("DM Modules#OpenVB", "Open Visual Basic", vb == "VB5" ? "OPEN_VB5" : "OPEN_VB");
  }
  child("DM Modules#New", "New Design Module", "NEW_MODULE");
  child("DM Modules#Add", "Add existing Design Module", "ADD_MODULE");
  if (type == "ServerOnly") {
    child("DM Modules#MakeDLL", "Make Server DLL File", m_make_dll_alert ? "MAKE_DLL_ALERT" : "MAKE_DLL")
        .EnsureVisible();
    return;
  }
  if (VbClientProject()) {
    const std::pair<const char*, const char*> blocks[] = {
        {"MTAB#", "MTAB, maintenance Modules"}, {"STAB#", "STAB, selection Modules"}, {"XTAB#", "Unidentified Modules"}};
    for (auto [key, text] : blocks) child(key, text, "DESIGN").EnsureVisible();
    for (const ModuleRow& row : m_module_array) {
      if (row.module.empty()) continue;
      // A module listed twice in the project file shows once.
      if (TryAdd(tree_design, row.bblock + "#", row.bblock + "#" + row.module, row.module, row.status))
        tree_design.Item(row.bblock + "#").SetSorted(true);
    }
  }
  if (type == "ClientOnly") {
    child("ServerCOMObjects", "Server COM Objects", "COM_OBJECT").EnsureVisible();
    child("ServerProjects", "Server Packages", "PACKAGE").EnsureVisible();
    AddComObjectNodes();
  }
}

}  // namespace project_manager
