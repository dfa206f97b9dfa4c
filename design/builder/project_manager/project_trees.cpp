// The design tree and the Project Explorer: their node decoders, the hints
// of a click and what a click shows in the details tree.
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/msgbox.h"

namespace project_manager {

namespace forms = platform::forms;
using platform::ToUpperAscii;

namespace {
bool ContainsNoCase(const std::string& text, const std::string& part) {
  return ToUpperAscii(text).find(ToUpperAscii(part)) != std::string::npos;
}
}  // namespace

DesignIdentity TreeDesignIdentity(const forms::Node& node) {
  DesignIdentity id;
  const std::string& key = node.Key();
  static const std::pair<const char*, const char*> kFixed[] = {
      {"Design Modules", "DM_ROOT"},         {"DM Modules#New", "NEW"},           {"DM Modules#Add", "ADD"},
      {"DM Modules#ProjectOptions", "PROJOPT"}, {"DM Modules#OpenVB", "OPENVB"}, {"DM Modules#OpenInterDev", "OPENInterDev"},
      {"ServerCOMObjects", "ServerCOMObjects"}, {"ServerProjects", "ServerProjects"}, {"DM Modules#MakeDLL", "MAKEDLL"}};
  for (auto [k, type] : kFixed)
    if (key == k) {
      id.type = type;
      return id;
    }
  for (const char* block : {"MTAB", "STAB", "XTAB"})
    if (key == std::string(block) + "#") {
      id.type = "ROOT";
      id.building_block = block;
      return id;
    }
  const auto hash = key.find('#');
  if (hash == std::string::npos) return id;
  const std::string after = key.substr(hash + 1);
  if (design::gVsProjectType == "ClientOnly" && ContainsNoCase(key, "ServerCOMObjects")) {
    id.type = "COM_OBJECT";
    id.building_block = node.Text.find('<') != std::string::npos || node.Text.rfind('.', 0) == 0
                            ? std::string("undef")
                            : node.Text.substr(0, node.Text.find('.'));
    id.module = after;
    return id;
  }
  if (design::gVsProjectType == "ClientOnly" && ContainsNoCase(key, "ServerProjects")) {
    id.type = "SRV_PROJECT";
    const auto comma = node.Text.find(", ");
    id.building_block = comma == std::string::npos ? std::string() : node.Text.substr(comma + 2);
    id.module = after;
    return id;
  }
  id.type = "MODULE";
  id.building_block = key.substr(0, hash);
  id.module = after;
  return id;
}

ProjectIdentity TreeProjectIdentity(const forms::Node& node) {
  ProjectIdentity id;
  if (node.Tag == "VBMENUS") {
    id.type = "PROJ_ROOT";
    return id;
  }
  if (node.Tag == "#") {
    id.type = node.Image == "MENU_APPL" ? "PROJ_ROOT" : "MENU_ROOT";
    return id;
  }
  if (node.Tag == "Design Modules") {
    id.type = "PROJ_ROOT";
    return id;
  }
  const std::string& key = node.Key();
  if (!VbClientProject()) {
    if (key == "MTAB#" || key == "STAB#" || key == "XTAB#") return id;
    const auto hash = key.find('#');
    if (hash == std::string::npos) return id;
    id.type = "MODULE";
    id.menu_module = key.substr(hash + 1);
    return id;
  }
  const auto hash = key.size() > 1 ? key.find('#', 1) : std::string::npos;
  if (hash == std::string::npos) return id;
  id.menu_module = key.substr(0, hash);
  id.type = key.find('#', hash + 1) != std::string::npos ? "CONN_MODULE" : "MENU_MODULE";
  return id;
}

void DesignTviews::ProjManModule(const std::string& p_module, std::string& p_bblock) const {
  const std::string m = ToUpperAscii(p_module);
  p_bblock = tree_design.Exists("MTAB#" + m) ? "MTAB" : tree_design.Exists("STAB#" + m) ? "STAB" : "";
}

void DesignTviews::RefreshProjManStatus(const std::string& p_mode) {
  if (p_mode != "ADD" && p_mode != "REMOVE") return;
  for (int i = 1; i <= tree_design.Count(); ++i) {
    forms::Node& n = tree_design.Item(i);
    if (!(p_mode == "REMOVE" && n.Image == "MODULE") && !(p_mode == "ADD" && n.Image == "MOD_STANDALONE")) continue;
    bool occurs = false;
    for (int j = 1; j <= tree_project.Count() && !occurs; ++j)
      occurs = ContainsNoCase(tree_project.Item(j).Key(), "#" + n.Text + "#");
    if (p_mode == "REMOVE" && !occurs) {
      n.Image = "MOD_STANDALONE";
      SetArrayModuleInfo(n.Text, "STATUS", "MOD_STANDALONE");
    } else if (p_mode == "ADD" && occurs) {
      n.Image = "MODULE";
      SetArrayModuleInfo(n.Text, "STATUS", "MODULE");
    }
  }
}

void DesignTviews::DesignNodeClick(forms::Node& node) {
  const DesignIdentity id = TreeDesignIdentity(node);
  std::string hint;
  if (id.type == "DM_ROOT")
    hint = DefaultHint();
  else if (id.type == "NEW")
    hint = "Doubleclick to define a new Design Module";
  else if (id.type == "ADD")
    hint = "Doubleclick to add an existing Design Module to the project";
  else if (id.type == "PROJOPT")
    hint = "Doubleclick to edit project options";
  else if (id.type == "OPENVB")
    hint = WebProject() ? "Doubleclick to enter ActiveX Control Pad" : "Doubleclick to enter Visual Basic with current project";
  else if (id.type == "OPENInterDev")
    hint = "Doubleclick to enter Visual InterDev";
  else if (id.type == "MAKEDLL")
    hint = "Doubleclick to make the Server DLL file";
  else if (id.type == "COM_OBJECT")
    hint = "Doubleclick to set up the Server Package for the Server COM object";
  else if (id.type == "SRV_PROJECT")
    hint = "Doubleclick to define the Datasource for the Server Package";
  else if (id.type == "MODULE") {
    if (id.building_block == "MTAB" || id.building_block == "STAB")
      InitDMDetails(ToUpperAscii(id.module), ToUpperAscii(id.building_block), false, "", node.Image);
    else
      InitDMDetails("", "", false, "", "");
    if (node.Image == "MOD_INCONSISTENT")
      hint = "Inconsistent module. Doubleclick to get information or drag to the trashcan for removal from the "
             "project.";
    else if (node.Image == "MOD_UNIDENTIFIED")
      hint = "Unknown module not found in the Design Database. Drag to the trashcan for removal from the project.";
    else if (node.Image == "MOD_STANDALONE")
      hint = "Module not included in the menu structure. Drag to the Project Explorer or to the trashcan (removal "
             "from the project).";
    else
      hint = "Drag the module to the Project Explorer or to the trashcan (removal from the project).";
  } else {
    hint = "Doubleclick to expand/collapse";
  }
  nav_status.SimpleText = hint;
}

void DesignTviews::ProjectNodeClick(forms::Node& node) {
  const std::string& key = node.Key();
  if (key == "Design Modules" || key == "MTAB#" || key == "STAB#" || key == "XTAB#" || key == "VBMENUS" ||
      node.Tag == "#") {
    nav_status.SimpleText =
        key == "VBMENUS"
            ? "Drag a module from the Project Manager to the Project Explorer to include it in the application menu "
              "structure."
        : key == "Design Modules" ? "Drag a module to Code Generation or to the trashcan for removal."
                                  : "Doubleclick to expand/collapse.";
    return;
  }
  if (!VbClientProject()) {
    const std::string head = key.substr(0, 5);
    if (head != "MTAB#" && head != "STAB#" && head != "XTAB#") return;
    if (head == "XTAB#")
      InitDMDetails("", "", false, "", "");
    else
      InitDMDetails(ToUpperAscii(node.Tag), key.substr(0, 4), false, "", node.Image);
    nav_status.SimpleText =
        node.Image == "MOD_UNIDENTIFIED"
            ? "Unknown module not found in the Design Database. Drag to the trashcan for removal from the project."
            : "Drag the module to Code Generation or to the trashcan for removal from the project.";
    return;
  }
  std::string block;
  ProjManModule(node.Tag, block);
  const bool menu_item = node.Parent() && node.Parent()->Tag == "#";
  const std::string caller = menu_item || !node.Parent() ? std::string() : node.Parent()->Tag;
  if (block.empty())
    InitDMDetails("", "", false, "", "");
  else
    InitDMDetails(ToUpperAscii(node.Tag), ToUpperAscii(block), !menu_item, caller, "");
  nav_status.SimpleText = menu_item ? "Application Menu Item '" + node.Tag +
                                          "'. Drag the module to Code Generation or to the trashcan for removal."
                                    : "Connection from module '" + caller + "' to module '" + node.Tag +
                                          "'. Drag the module to Code Generation or to the trashcan for removal.";
}

void DesignTviews::ProjectDblClick() {
  forms::Node* s = tree_project.SelectedItem();
  if (!s) return;
  const std::string kind = TreeProjectIdentity(*s).type;
  const bool children = s->ChildrenCount() > 0;
  std::string text;
  if (kind == "PROJ_ROOT")
    text = s->Image == "MENU_APPL" ? (children ? "" : "If you intend to edit this VB menu, please use the Menu Editor in Visual Basic.")
                                   : "Nothing to expand.";
  else if (kind == "MENU_ROOT")
    text = children ? "" : "If you intend to edit this VB menu, please use the Menu Editor in Visual Basic.";
  else if (kind == "CONN_MODULE" || kind == "MENU_MODULE")
    text = children ? "" : "If you intend to edit this module, please use the Design Module Details (rightmost) window.";
  else if (kind == "MODULE")
    text = s->Image == "MOD_UNIDENTIFIED"
               ? "This module is found in your project VBP file but not in the Design Database. Drag to the trashcan "
                 "for removal from the project."
               : "If you intend to edit this module, please use the Design Module Details (rightmost) window.";
  else
    text = children && s->Key() != "Design Modules" ? "" : "Nothing to expand.";
  if (!text.empty()) forms::MsgBox(text, forms::vbOKOnly, design::gVsAppTitle);
  tree_project.SetFocus();
}

}  // namespace project_manager
