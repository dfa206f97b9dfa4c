// The explorer's edits of the open project: menu items of the application
// menu in the main form file, a module taken out of the project files, a
// new module shown in the trees without a refresh, and the design tree's
// double click.
#include "design/builder/project_manager/project_edits.h"

#include <filesystem>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_files/edit_text_file.h"
#include "design/builder/project_files/project_dialogs.h"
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

namespace forms = platform::forms;
using platform::ToLowerAscii;
using platform::ToUpperAscii;
using platform::Trim;

namespace {

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  return text;
}

std::string Edit(const std::string& command, const std::string& search, const std::string& end, std::string value) {
  std::string result;
  project_files::WOLK_EditTextFile("Y", MainFormFile(), MainFormWorkFile(), MainFormFile(), "ONE", command, search, end,
                                   value, result);
  return result;
}

std::string Search(const std::string& text) {
  std::string value, result;
  project_files::WOLK_EditTextFile("N", MainFormFile(), MainFormFile(), MainFormFile(), "ONE", "SEARCH_INFO", text, "",
                                   value, result);
  return result;
}

std::filesystem::path NativePath(const std::string& path) {
  return platform::ResolvePathNoCase(platform::IsWindowsStylePath(path) ? platform::FromWindowsPath(path)
                                                                         : std::filesystem::path(path));
}

// Deletes the menu block whose begin line is `begin` (blanks around it
// ignored), through its own closing line: a caption holding "End" does not
// end it early. The file is replaced in one step; "Y", or "N" when there is
// no such block or the file cannot be rewritten (it then stays as it was).
std::string DeleteMenuBlock(const std::string& begin) {
  const std::string file = MainFormFile();
  auto lines = ReadProjectTextFile(file);
  if (!lines) return "N";
  std::size_t first = lines->size();
  for (std::size_t i = 0; i < lines->size(); ++i)
    if (Trim((*lines)[i]) == begin) {
      first = i;
      break;
    }
  if (first == lines->size()) return "N";
  int depth = 0;
  std::size_t last = lines->size();
  for (std::size_t i = first; i < lines->size(); ++i) {
    const std::string t = Trim((*lines)[i]);
    if (t.rfind("Begin ", 0) == 0) ++depth;
    if (t == "End" && --depth == 0) {
      last = i;
      break;
    }
  }
  if (last == lines->size()) return "N";
  lines->erase(lines->begin() + static_cast<std::ptrdiff_t>(first), lines->begin() + static_cast<std::ptrdiff_t>(last) + 1);
  std::string text;
  for (const std::string& l : *lines) text += l + "\r\n";
  return platform::WriteFileAtomically(NativePath(file), text) ? "Y" : "N";
}

void Hourglass() { forms::Screen().SetMousePointer(forms::vbHourglass); }
void Pointer() { forms::Screen().SetMousePointer(forms::vbDefault); }

// Adds a node; a key in use or a missing parent is passed over.
forms::Node* TryAddNode(forms::TreeView& tree, const std::string& parent, const std::string& key,
                        const std::string& text, const std::string& image) {
  try {
    return &tree.Add(parent, forms::tvwChild, key, text, image);
  } catch (const forms::RuntimeError&) {
    return nullptr;
  }
}

}  // namespace

std::string AddMenuItemToMainForm(const std::string& file, const std::string& module, const std::string& project,
                                  const std::string& version, std::string& missing, const std::string& block_prefix,
                                  bool block_alone) {
  missing.clear();
  const std::string m = ToLowerAscii(module);
  auto lines = ReadProjectTextFile(file);
  if (!lines) return "N";
  auto first = [&](const std::string& text) {
    for (std::size_t i = 0; i < lines->size(); ++i)
      if ((*lines)[i].find(text) != std::string::npos) return i;
    return lines->size();
  };
  // A block of the item already there is not written twice: the form
  // would hold two menu controls of one name.
  const bool has_block = first(block_prefix + m + "_item") != lines->size();
  const std::string exit_anchor = block_prefix + "WOLK_End_Application";
  const std::string about_anchor = "Sub about_item_Click";
  const std::size_t exit_line = has_block ? lines->size() : first(exit_anchor);
  if (!has_block && exit_line == lines->size()) {
    missing = exit_anchor;
    return "N";
  }
  const bool has_procedure = first("Sub " + m + "_item_Click ()") != lines->size();
  if (has_block && has_procedure) return "Y";
  const std::size_t about_line = has_procedure ? lines->size() : first(about_anchor);
  const bool about_missing = !has_procedure && about_line == lines->size();
  if (about_missing && (has_block || !block_alone)) {
    missing = about_anchor;
    return "N";
  }
  std::string procedure = MenuItemProcedure(module, project, version);
  // Form files of the oldest version know no private procedures.
  if (block_prefix == MenuBlockPrefix("VB3") && procedure.rfind("Private ", 0) == 0) procedure.erase(0, 8);
  std::string text;
  for (std::size_t i = 0; i < lines->size(); ++i) {
    if (i == exit_line) text += MenuItemBlock(module, block_prefix) + "\r\n";
    if (i == about_line) text += procedure + "\r\n";
    text += (*lines)[i] + "\r\n";
  }
  if (!platform::WriteFileAtomically(NativePath(file), text)) return "N";
  if (about_missing) {
    missing = about_anchor;
    return "N";
  }
  return "Y";
}

bool MenuItemInMainForm(const std::string& file, const std::string& module, const std::string& block_prefix) {
  const std::string item = block_prefix + ToLowerAscii(module) + "_item";
  if (auto lines = ReadProjectTextFile(file))
    for (const std::string& line : *lines)
      if (line.find(item) != std::string::npos) return true;
  return false;
}

std::string MenuBlockPrefix(const std::string& version) {
  return version == "VB3" ? "Begin Menu " : kAddedMenuBlockPrefix;
}

std::string MenuItemBlock(const std::string& module, const std::string& block_prefix) {
  const std::string m = ToLowerAscii(module);
  return Join({"      " + block_prefix + m + "_item", "         Caption = \"" + m + "\"", "      End"});
}

std::string MenuItemProcedure(const std::string& module, const std::string& project, const std::string& version) {
  const std::string m = ToLowerAscii(module);
  const std::string P = project + "M";
  const std::string q = "\"";
  if (version == "VB432" || version == "VB5") {
    const std::string hyphens = "'" + std::string(67, '-');
    return Join({"Private Sub " + m + "_item_Click ()", "", hyphens, "' Activate Design Module " + m, hyphens, "",
                 "    On Error GoTo " + m + "_item_click_EH", "",
                 "    Call " + m + "B.Activate(" + q + P + q + ", 0, " + q + "WOLK_TOP_MENU" + q +
                     ", CInt(Me.Left), CInt(Me.Top))",
                 "", "    Exit Sub", "", m + "_item_click_EH:", "", "' Error occurred, show error message", "",
                 "    Call WOLK_ShowErrorMessage(gVsEventText & " + q + " " + P + ", " + m + "_item_Click" + q + ")",
                 "    Exit Sub", "End Sub"});
  }
  return Join({"Private Sub " + m + "_item_Click ()", "", "' Activate Design Module " + m,
               "", "    Call " + m + "c_Act(" + q + P + q + ", 0, " + q + "WOLK_TOP_MENU" + q + ", Me)", "End Sub"});
}

int RemovalProgressStep(const std::string& env) {
  if (env == "OpenYLZ/PELX/VNX Cobol/Rdb") return 7;
  for (const char* e : {"OpenYLZ/PELXxp/VNX Cobol/Rdb", "OpenYLZ/PELXxp(NC)/VNX Cobol/Rdb",
                        "WindowsNT/PELXxp/C/SQLServer", "WindowsNT/PELXxp(NC)/C/SQLServer",
                        "TarventUnix/PELXxp/VNX Cobol/Oracle", "TarventUnix/PELXxp(NC)/VNX Cobol/Oracle"})
    if (env == e) return 5;
  return 8;
}

std::string MainFormFile() { return project_files::Directories().project + "\\" + appservices::gVsProject + "M.FRM"; }
std::string MainFormWorkFile() {
  return project_files::Directories().project + "\\" + appservices::gVsProject + "M.TMP";
}

void DesignTviews::UpdateProjectMenu(const std::string& action, const std::string& module, std::string& ok,
                                     std::string& message) {
  const std::string m = ToLowerAscii(module);
  const std::string& vb = project_files::CurrVBversion;
  auto start = [](const std::string& status) {
    Hourglass();
    design::SetStatusBarInfo(status);
    appservices::SetProgressTextColor(forms::vbBlack);
    appservices::ShowProgress(0);
  };
  auto close = [&] {
    Pointer();
    appservices::ShowProgress(100);
    appservices::HideProgress();
    design::SetStatusBarInfo("");
    if (ok == "Y") project_files::gVsEditedFileWord = "MDIform";
  };
  if (action == "ADD_MENU") {
    ok = "Y";
    start("Updating Project MDIform file...");
    // A failure is told by "N" alone; the message is left as it was.
    std::string missing;
    // The block goes in first: without the About procedure's line it stays
    // and only the Click procedure is missing.
    const std::string added = AddMenuItemToMainForm(MainFormFile(), module, appservices::gVsProject, vb, missing,
                                                    MenuBlockPrefix(vb), true);
    if (added != "Y") ok = "N";
    appservices::ShowProgress(33);
    // The procedure's part of the edit follows only a block in place: a
    // file without the End Application item, or one that could not be
    // rewritten, ends the edit here.
    if (added == "Y" || missing == "Sub about_item_Click") {
      appservices::SetProgressTextColor(forms::vbWhite);
      appservices::ShowProgress(66);
      appservices::ShowProgress(100);
    }
    close();
  } else if (action == "REMOVE_MENU") {
    ok = "Y";
    start("Updating Project MDIform file...");
    if (DeleteMenuBlock(MenuBlockPrefix(vb) + m + "_item") != "Y") ok = "N";
    appservices::ShowProgress(33);
    if (ok == "Y") {
      const std::string found = Search("Sub " + m + "_item_Click");
      appservices::SetProgressTextColor(forms::vbWhite);
      appservices::ShowProgress(66);
      if (found == "Y" && Edit("DELETE_INCLUDE", "Sub " + m + "_item_Click", "End Sub", "") != "Y") ok = "N";
      appservices::ShowProgress(100);
    }
    close();
  } else if (action == "REMOVE_MODULE") {
    ok = "Y";
    start("Updating Project " + project_files::gVsProjectFileKind + " file...");
    project_files::gVvProgressStep = RemovalProgressStep(project_files::gVsTpEnvironment);
    project_files::gVvProgressPercent = 0;
    int status = -1;
    std::string returned = "The project files cannot be edited in this builder.";
    if (gExplorerProcedures.remove_module_from_project)
      gExplorerProcedures.remove_module_from_project(ToUpperAscii(module), "REM", status, returned);
    if (project_files::gVvProgressPercent > 44) appservices::SetProgressTextColor(forms::vbWhite);
    Pointer();
    appservices::ShowProgress(100);
    appservices::HideProgress();
    design::SetStatusBarInfo("");
    if (status != 0) {
      ok = "N";
      message = returned;
      return;
    }
    appservices::gVsCurrModule.clear();
    appservices::gVsCurrBuildBlock.clear();
    m_curr_module.clear();
    m_curr_bblock.clear();
    appservices::WOLK_SetToolbarImages();
  } else if (action == "CORRECT_MODULE") {
    forms::MsgBox(Join({"The module connects to other Design Modules not included in the project.",
                        "These other modules must be included to avoid errors in Visual Basic.",
                        "The easiest way to accomplish this, is to remove the inconsistent module from your project "
                        "and then add it again by doubleclicking Add existing Design Module from the Project Manager.",
                        "Missing modules will automatically be added."}),
                  forms::vbOKOnly, design::gVsAppTitle);
  }
}

void DesignTviews::AddToCodeGen(const std::string& p_module) {
  forms::Node* root = tree_generate.Find("Code Generation Request");
  if (!root || tree_generate.Exists(p_module)) return;
  forms::Node* n = TryAddNode(tree_generate, root->Key(), p_module, p_module, "MODULE");
  if (!n) return;
  n->SelectedImage = "MOD_SELECTED";
  root->SetSorted(true);
  n->EnsureVisible();
}

void DesignTviews::IncludeNewModule(const std::string& p_module, const std::string& p_bblock,
                                    const std::string& p_gen, const std::string& p_menu, const std::string& p_btable,
                                    const std::string& p_modal, const std::string& p_descr,
                                    const std::string& p_request) {
  const bool tree_based = VbClientProject();
  ModuleRow row;
  row.module = p_module;
  row.bblock = p_bblock;
  row.status = p_menu == "Y" || !tree_based ? "MODULE" : "MOD_STANDALONE";
  row.menu = p_menu == "Y" ? "True" : "False";
  row.descr = p_descr;
  row.lmname = p_module;
  row.modal = p_modal == "Y" ? "True" : "False";
  row.table = p_btable;
  row.menu_key = m_vbmenu_key;

  forms::TreeView& modules = tree_based ? tree_design : tree_project;
  if (forms::Node* n = TryAddNode(modules, p_bblock + "#", p_bblock + "#" + p_module, p_module, row.status)) {
    if (n->Parent()) n->Parent()->SetSorted(true);
    if (!tree_based) {
      n->Tag = p_module;
      n->EnsureVisible();
    }
  }
  if (p_gen != "N") {
    opt_sourcecode.SetValue(true);
    com_gen_status.SetEnabled(true);
    com_generate.SetEnabled(false);
    if (design::gVsProjectType == "ServerOnly")
      if (forms::Node* dll = tree_design.Find("DM Modules#MakeDLL")) dll->Image = "MAKE_DLL_ALERT";
  } else {
    AddToCodeGen(p_module);
  }
  if (p_menu == "Y" && tree_based) {
    if (forms::Node* n = TryAddNode(tree_project, m_vbmenu_key, "#" + p_module + "#", p_module + ", " + p_descr,
                                    p_modal == "Y" ? "MENU_MODAL" : "MENU")) {
      n->Tag = p_module;
      n->EnsureVisible();
    }
  }
  m_module_array.push_back(row);
  if (p_request == "ADD" && tree_based) {
    RebuildConnArray();
    if (p_menu == "Y") {
      AddConnectionNodes("#" + p_module + "#", p_module);
      RefreshProjManStatus("ADD");
    }
  }
  if (design::gVsProjectType == "ClientOnly") {
    std::string base, mtab;
    GetServerComRefs(p_module, base, mtab);
    m_module_array.back().base_server = ToUpperAscii(Trim(base));
    m_module_array.back().mtab_server = ToUpperAscii(Trim(mtab));
    for (const std::string& object : {m_module_array.back().base_server, m_module_array.back().mtab_server}) {
      if (object.empty()) continue;
      if (forms::Node* n = TryAddNode(tree_design, "ServerCOMObjects", "ServerCOMObjects#" + object,
                                      "<undef>." + ComClassName(object), "COM_OBJECT")) {
        n->Tag = object;
        if (n->Parent()) n->Parent()->SetSorted(true);
      }
      int unused = 0;
      ComObjectArray("ADD", object, unused);
    }
  }
  // A module node that could not be added (no project shown) is not selected.
  forms::Node* shown = modules.Find(p_bblock + "#" + p_module);
  if (Trim(p_request).empty() || !shown) return;
  forms::Node& node = *shown;
  if (node.Parent() && !node.Parent()->Expanded()) node.Parent()->SetExpanded(true);
  modules.SetSelectedItem(&node);
  if (tree_based)
    DesignNodeClick(node);
  else
    ProjectNodeClick(node);
}

void DesignTviews::DesignDblClick() {
  forms::Node* node = tree_design.SelectedItem();
  if (!node) return;
  const DesignIdentity id = TreeDesignIdentity(*node);
  const std::string& kind = id.type;
  if (kind == "NEW") {
    if (gExplorerProcedures.new_module) gExplorerProcedures.new_module();
  } else if (kind == "ADD") {
    if (gExplorerProcedures.add_module) gExplorerProcedures.add_module();
  } else if (kind == "MODULE" && node->Image == "MOD_INCONSISTENT") {
    std::string ok, message;
    UpdateProjectMenu("CORRECT_MODULE", id.module, ok, message);
  } else if (kind == "MODULE" && node->Image == "MOD_UNIDENTIFIED") {
    forms::MsgBox("This module is found in your project VBP file but not in the Design Database. Drag to the "
                  "trashcan for removal from the project.",
                  forms::vbOKOnly, design::gVsAppTitle);
  } else if (kind == "MODULE") {
    forms::MsgBox("If you intend to edit this module, please use the Design Module Details (rightmost) window.",
                  forms::vbOKOnly, design::gVsAppTitle);
  } else if (kind == "MAKEDLL") {
    MakeServerFile("DLL");
  } else if (kind == "PROJOPT") {
    project_files::ProjSetup window;
    window.Show(forms::vbModal);
  } else if (kind == "OPENVB" || kind == "OPENInterDev") {
    const std::string tool = kind == "OPENInterDev" ? "OpenVisualInterDev"
                             : WebProject()         ? "OpenActivexControlPad"
                                                    : "VB";
    if (gExplorerProcedures.open_tool) gExplorerProcedures.open_tool(tool);
  } else if (kind == "COM_OBJECT" && node->Key().rfind("ServerCOMObjects#", 0) == 0) {
    ChangeComObjectPackage(*node, id.building_block, id.module);
  } else if (kind == "SRV_PROJECT" && node->Key().rfind("ServerProjects#", 0) == 0) {
    ChangePackageDataSource(*node, id.building_block, id.module);
  } else if (kind == "COM_OBJECT" || kind == "SRV_PROJECT") {
    // The branch nodes themselves have no action.
  } else if (node->Key() == "Design Modules" || node->Children().empty()) {
    forms::MsgBox("Nothing to expand.", forms::vbOKOnly, design::gVsAppTitle);
  }
  if (kind != "OPENVB") FocusQuietly(tree_design);
}

}  // namespace project_manager
