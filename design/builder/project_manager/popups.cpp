// The right-button popup menus of the available-projects tree, the design
// tree, the Project Explorer, the design-module details tree and the
// generation request tree: the node under the mouse is selected, the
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

  tree2_project.MouseDown += [this](int button, int, forms::Twips x, forms::Twips y) {
    if (button != forms::vbRightButton || !Item("projdmdet_popup_menu")) return;
    if (tree2_project.Count() == 0) return;
    forms::Node* s = SelectAt(tree2_project, x, y);
    if (!s) return;
    const DetailsIdentity id = DMDetailsIdentity(*s);
    guide::guide_form().Hide();
    const bool server_only = design::gVsProjectType == "ServerOnly";
    const bool web = !server_only && WebProject();
    Set("projdmdet_popup_form", server_only ? "Included Columns..." : "Define Form...", true);
    ShowItem("projdmdet_popup_cliref", server_only);
    if (server_only) Enable("projdmdet_popup_cliref", true);
    for (const char* name : {"projdmdet_popup_del_data", "projdmdet_popup_ret_data", "projdmdet_popup_sep2"})
      ShowItem(name, !server_only && !web);
    ShowItem("projdmdet_popup_selcrit", design::gVsProjectType == "ClientOnly" && id.building_block == "STAB");
    Enable("projdmdet_popup_prop", true);
    Set("projdmdet_popup_del_data", "Delivered Data...", false);
    Set("projdmdet_popup_ret_data", "Returned Data ...", false);
    Set("projdmdet_popup_new_item", "New Item...", false);
    Set("projdmdet_popup_edit_item", "Edit Item...", false);
    Set("projdmdet_popup_del_item", "Delete Item", false);
    const std::string& t = id.type;
    const std::string& item = id.identity;
    auto kind_word = [&t](const char* button, const char* message, const char* local, const char* criterion) {
      return t.rfind("BUTTON", 0) == 0 ? button : t.rfind("MESS", 0) == 0 ? message : t.rfind("TLOC", 0) == 0 ? local
                                                                                                             : criterion;
    };
    if (t == "FORMFIELDS" || t == "CONN") {
      Enable("projdmdet_popup_expand", false);
      std::string edit = "Edit Item...";
      bool enabled = true;
      if (t == "CONN") {
        edit = "Edit Connection from " + id.module + " to " + item + "...";
      } else if (!server_only) {
        edit = "Edit Field " + item + "...";
      } else if (id.building_block == "MTAB") {
        edit = "Edit Column " + item + "...";
      } else {
        enabled = false;
      }
      Set("projdmdet_popup_edit_item", edit, enabled);
    } else if (t == "BUTTON_ROOT" || t == "MESS_ROOT" || t == "TLOC_ROOT" || t == "SELECT_ROOT" || t == "BUTTON_NEW" ||
               t == "MESS_NEW" || t == "TLOC_NEW" || t == "SELECT_NEW") {
      Set("projdmdet_popup_new_item",
          kind_word("New Button...", "New Message...", "New Local Field...", "New Sel.Criteria..."), true);
      Enable("projdmdet_popup_expand", t.size() > 5 && t.substr(t.size() - 5) == "_ROOT");
    } else if (t == "BUTTON" || t == "MESS" || t == "TLOC" || t == "SELECT") {
      Enable("projdmdet_popup_expand", false);
      Set("projdmdet_popup_new_item",
          kind_word("New Button...", "New Message...", "New Local Field...", "New Sel.Criteria..."), true);
      Set("projdmdet_popup_edit_item",
          std::string(kind_word("Edit Button ", "Edit Message ", "Edit Local Field ", "Edit Sel.Criteria ")) + item +
              "...",
          true);
      Set("projdmdet_popup_del_item",
          std::string(kind_word("Delete Button ", "Delete Message ", "Delete Local Field ", "Delete Sel.Criteria ")) +
              item,
          true);
    } else if (t == "DEL_DATA_ROOT" || t == "RET_DATA_ROOT") {
      Enable("projdmdet_popup_expand", false);
      Set("projdmdet_popup_del_data", "Delivered Data from " + item + " to " + id.module + "...", true);
      Set("projdmdet_popup_ret_data", "Returned Data to " + item + " from " + id.module + "...", true);
    } else {
      const bool root = s->Parent() == nullptr;
      Enable("projdmdet_popup_expand", s->ChildrenCount() > 0 && !root);
      if (root) {
        Enable("projdmdet_popup_prop", false);
        Enable("projdmdet_popup_form", false);
        Enable("projdmdet_popup_cliref", false);
      }
    }
    PopupMenu(*Item("projdmdet_popup_menu"), forms::vbPopupMenuRightButton);
  };

  tree_generate.MouseDown += [this](int button, int, forms::Twips x, forms::Twips y) {
    if (button != forms::vbRightButton || !Item("codegen_popup_menu")) return;
    forms::Node* s = SelectAt(tree_generate, x, y);
    guide::guide_form().Hide();
    Enable("codegen_popup_remmod", s && s->Key() != "Code Generation Request" && s->Image != "MOD_GENERATING");
    Enable("codegen_popup_startgen", com_generate.Enabled());
    Enable("codegen_popup_showstat", com_gen_status.Enabled());
    PopupMenu(*Item("codegen_popup_menu"), forms::vbPopupMenuRightButton);
  };
}

}  // namespace project_manager
