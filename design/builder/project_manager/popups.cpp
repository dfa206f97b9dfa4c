// The right-button popup menus of the available-projects tree, the design
// tree and the Project Explorer: the node under the mouse is selected, the
// menu's items are captioned, shown and enabled for it, and the menu of the
// builder's popup-menu window is shown. Its items send their command words
// back to PopupAction.
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/guide/aid_windows.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/session_state.h"
#include "platform/forms/menu.h"

namespace project_manager {

namespace forms = platform::forms;

namespace {

forms::MenuItem* Item(const std::string& name) {
  return dictionary_manager::gPopupMenuItem ? &dictionary_manager::gPopupMenuItem(name) : nullptr;
}

void Set(const std::string& name, const std::string& caption, bool enabled) {
  if (forms::MenuItem* m = Item(name)) {
    m->Caption = caption;
    m->SetEnabled(enabled);
  }
}
void Enable(const std::string& name, bool enabled) {
  if (forms::MenuItem* m = Item(name)) m->SetEnabled(enabled);
}
void ShowItem(const std::string& name, bool visible) {
  if (forms::MenuItem* m = Item(name)) m->SetVisible(visible);
}

// The node under (x, y) becomes the selected one; none keeps the selection.
forms::Node* SelectAt(forms::TreeView& tree, forms::Twips x, forms::Twips y) {
  if (forms::Node* n = tree.HitTest(x, y)) tree.SetSelectedItem(n);
  return tree.SelectedItem();
}

}  // namespace

void DesignTviews::WirePopupMenus() {
  tree_avail_proj.MouseDown += [this](int button, int, forms::Twips x, forms::Twips y) {
    if (button != forms::vbRightButton || !Item("projavail_popup_menu")) return;
    forms::Node* node = SelectAt(tree_avail_proj, x, y);
    guide::guide_form().Hide();
    const AvailProjectIdentity id = node ? AvailProjIdentity(*node) : AvailProjectIdentity{};
    const std::string kind = id.type == "SRVONLY_PROJECT"   ? "ServerOnly"
                             : id.type == "CLIONLY_PROJECT" ? "ClientOnly"
                             : id.type == "CLISRV_PROJECT"  ? "ClientAndServer"
                                                            : "";
    if (!kind.empty()) {
      Enable("projavail_popup_expand", false);
      Set("projavail_popup_openproj", "Open " + kind + " Project " + id.project + "...", true);
      Set("projavail_popup_delproj", "Delete " + kind + " Project " + id.project + "...", true);
      AvailProjNodeClick(*node);
    } else {
      Enable("projavail_popup_expand",
             node && node->ChildrenCount() > 0 && node->Key() != "Available Projects");
      Set("projavail_popup_openproj", "Open Project...", false);
      Set("projavail_popup_delproj", "Delete Project...", false);
    }
    PopupMenu(*Item("projavail_popup_menu"), forms::vbPopupMenuRightButton);
  };

  tree_design.MouseDown += [this](int button, int, forms::Twips x, forms::Twips y) {
    if (button != forms::vbRightButton || !Item("projman_popup_menu")) return;
    forms::Node* node = SelectAt(tree_design, x, y);
    guide::guide_form().Hide();
    const DesignIdentity id = node ? TreeDesignIdentity(*node) : DesignIdentity{};
    const bool server_only = design::gVsProjectType == "ServerOnly";
    const bool web = !server_only && WebProject();
    ShowItem("projman_popup_guidevb", !web);
    ShowItem("projman_popup_openvb", !web);
    ShowItem("projman_popup_openalx", web);
    ShowItem("projman_popup_openinterdev", web);
    ShowItem("projman_popup_srvdll", server_only);
    for (const char* name : {"projman_popup_sep2", "projman_popup_addmenu", "projman_popup_remmod"})
      ShowItem(name, VbClientProject());
    const bool client_only = design::gVsProjectType == "ClientOnly";
    for (const char* name : {"projman_popup_sep3", "projman_popup_comobj", "projman_popup_srvproj"})
      ShowItem(name, client_only);
    if (client_only) {
      Set("projman_popup_comobj", "Server Object Properties...", false);
      Set("projman_popup_srvproj", "Server Package Datasource...", false);
    }
    if (id.type == "MODULE") {
      Enable("projman_popup_expand", false);
      Set("projman_popup_addmenu", "Add " + id.module + " as Menu Item", true);
      Set("projman_popup_remmod", "Remove " + id.module + " from Project", true);
      DesignNodeClick(*node);
    } else {
      Set("projman_popup_addmenu", "Add as Menu Item", false);
      Set("projman_popup_remmod", "Remove from Project", false);
      if (id.type == "COM_OBJECT") {
        Enable("projman_popup_expand", false);
        Set("projman_popup_comobj", "Object " + id.module + " Properties...", true);
        Enable("projman_popup_srvproj", false);
      } else if (id.type == "SRV_PROJECT") {
        Enable("projman_popup_expand", false);
        Enable("projman_popup_comobj", false);
        Set("projman_popup_srvproj", "Package " + id.module + " Datasource...", true);
      } else {
        Enable("projman_popup_expand", node && node->ChildrenCount() > 0 && node->Key() != "Design Modules");
      }
    }
    PopupMenu(*Item("projman_popup_menu"), forms::vbPopupMenuRightButton);
  };

  tree_project.MouseDown += [this](int button, int, forms::Twips x, forms::Twips y) {
    if (button != forms::vbRightButton || !Item("projexpl_popup_menu")) return;
    forms::Node* s = SelectAt(tree_project, x, y);
    guide::guide_form().Hide();
    const bool vb = VbClientProject();
    for (const char* name :
         {"projexpl_popup_del_data", "projexpl_popup_ret_data", "projexpl_popup_del_conn", "projexpl_popup_sep3"})
      ShowItem(name, vb);
    if (vb) {
      Set("projexpl_popup_del_data", "Delivered Data...", false);
      Set("projexpl_popup_ret_data", "Returned Data ...", false);
      Set("projexpl_popup_del_conn", "Delete Connection", false);
    }
    Set("projexpl_popup_rem_menu", vb ? "Remove as Menu Item" : "Remove from Project", false);
    Set("projexpl_popup_gen", "Add to Code Generation", false);
    const std::string kind = s ? TreeProjectIdentity(*s).type : std::string();
    const bool children = s && s->ChildrenCount() > 0;
    const std::string tag = s ? s->Tag : std::string();
    const std::string parent = s && s->Parent() ? s->Parent()->Tag : std::string();
    if (kind == "PROJ_ROOT") {
      Enable("projexpl_popup_expand", s->Image == "MENU_APPL" && children);
    } else if (kind == "MENU_ROOT") {
      Enable("projexpl_popup_expand", children);
    } else if (kind == "MENU_MODULE") {
      Enable("projexpl_popup_expand", children);
      Set("projexpl_popup_gen", "Add " + tag + " to Code Generation", true);
      Set("projexpl_popup_rem_menu", "Remove " + tag + " as Menu Item", true);
    } else if (kind == "CONN_MODULE") {
      Enable("projexpl_popup_expand", children);
      Set("projexpl_popup_gen", "Add " + tag + " to Code Generation", true);
      Set("projexpl_popup_del_data", "Delivered Data from " + parent + " to " + tag + "...", true);
      Set("projexpl_popup_ret_data", "Returned Data to " + parent + " from " + tag + "...", true);
      Set("projexpl_popup_del_conn", "Delete Connection from " + parent + " to " + tag, true);
    } else if (kind == "MODULE") {
      Enable("projexpl_popup_expand", false);
      Enable("projexpl_popup_gen", true);
      Set("projexpl_popup_rem_menu", "Remove " + tag + " from Project", true);
    } else {
      Enable("projexpl_popup_expand", children && s->Key() != "Design Modules");
    }
    if (s && !kind.empty()) ProjectNodeClick(*s);
    PopupMenu(*Item("projexpl_popup_menu"), forms::vbPopupMenuRightButton);
  };
}

}  // namespace project_manager
