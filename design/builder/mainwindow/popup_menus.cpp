#include "design/builder/mainwindow/popup_menus.h"

#include <functional>

#include "design/builder/appservices/app_state.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/guide/aid_windows.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/mainwindow/main_window.h"
#include "design/builder/mainwindow/project_commands.h"
#include "design/builder/project_files/project_windows.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/session_state.h"
#include "platform/forms/tree.h"

namespace mainwindow {

namespace forms = platform::forms;

namespace {

enum class Owner { Design, Dict };

// An item: its action is a dispatcher word, "guide:<id>", "guide-project:<base>",
// "expand:<tree>", or a word of its own handled below ("REMOVE_MODULE").
struct Item {
  const char* name;
  const char* caption;
  const char* action;
};

struct Menu {
  const char* name;
  const char* caption;
  Owner owner;
  std::vector<Item> items;
};

const std::vector<Menu>& Menus() {
  static const std::vector<Menu> kMenus = {
      {"projexpl_popup_menu",
       "Project Explorer Popup Menu",
       Owner::Design,
       {{"projexpl_popup_guide", "Guide Me", "guide-project:PROJ_EXPL"},
        {"-", "", ""},
        {"projexpl_popup_expand", "Expand/Collapse", "expand:tree_project"},
        {"-", "", ""},
        {"projexpl_popup_gen", "Add to Code Generation", "EXPL_GEN_REQUEST"},
        {"-", "", ""},
        {"projexpl_popup_rem_menu", "Remove as Menu Item", "REM_MENU_ITEM"},
        {"-", "", ""},
        {"projexpl_popup_del_data", "Delivered Data...", "EXPL_DELIVERED_DATA"},
        {"projexpl_popup_ret_data", "Returned Data...", "EXPL_RETURNED_DATA"},
        {"projexpl_popup_del_conn", "Delete Module Connection", "DEL_CONN"}}},
      {"projavail_popup_menu",
       "Available Projects Popup Menu",
       Owner::Design,
       {{"projavail_popup_guide", "Guide Me", "guide:PROJ_AVAIL"},
        {"-", "", ""},
        {"projavail_popup_expand", "Expand/Collapse", "expand:tree_avail_proj"},
        {"-", "", ""},
        {"projavail_popup_newproj", "New Project...", "NEW_PROJECT"},
        {"projavail_popup_openproj", "Open Project...", "OPEN_PROJECT"},
        {"projavail_popup_delproj", "Delete Project", "DEL_PROJECT"}}},
      {"projman_popup_menu",
       "Project Manager Popup Menu",
       Owner::Design,
       {{"projman_popup_guide", "Guide Me", "guide-project:PROJ_MAN"},
        {"projman_popup_guidevb", "Guide Me (Open VB)", "guide:OPEN_VB"},
        {"-", "", ""},
        {"projman_popup_expand", "Expand/Collapse", "expand:tree_design"},
        {"-", "", ""},
        {"projman_popup_prjopt", "Project Options...", "PROJECT_OPTIONS"},
        {"projman_popup_openvb", "Open Visual Basic...", "tool:VB"},
        {"projman_popup_openalx", "Open ActiveX Control Pad...", "tool:OpenActivexControlPad"},
        {"projman_popup_openinterdev", "Open Visual InterDev...", "tool:OpenVisualInterDev"},
        {"projman_popup_newmod", "New Design Module...", "NEW_MODULE"},
        {"projman_popup_addmod", "Add Design Module...", "ADD_MODULE"},
        {"projman_popup_srvdll", "Make Server DLL File...", "MAKE_DLL"},
        {"-", "", ""},
        {"projman_popup_addmenu", "Add as Menu Item", "ADD_MENU_ITEM"},
        {"projman_popup_remmod", "Remove from Project", "REMOVE_MODULE"},
        {"-", "", ""},
        {"projman_popup_comobj", "Server Object Properties...", "COM_OBJECT"},
        {"projman_popup_srvproj", "Server Package Datasource...", "SRV_PROJECT"}}},
      {"projdmdet_popup_menu",
       "Project DMDet Popup Menu",
       Owner::Design,
       {{"projdmdet_popup_guide", "Guide Me", "guide-project:DM_DETAILS"},
        {"-", "", ""},
        {"projdmdet_popup_expand", "Expand/Collapse", "expand:tree2_project"},
        {"-", "", ""},
        {"projdmdet_popup_del_data", "Delivered Data...", "DMDET_DELIVERED_DATA"},
        {"projdmdet_popup_ret_data", "Returned Data...", "DMDET_RETURNED_DATA"},
        {"-", "", ""},
        {"projdmdet_popup_prop", "Properties...", "DMDET_PROPERTIES"},
        {"projdmdet_popup_cliref", "Referenced From...", "DMDET_CLIENT_REF"},
        {"projdmdet_popup_form", "Define Form...", "DMDET_DEFINE_FORM"},
        {"projdmdet_popup_selcrit", "Selection Criteria...", "DMDET_SELECT_CLIENT"},
        {"-", "", ""},
        {"projdmdet_popup_new_item", "New Item...", "DMDET_NEW_ITEM"},
        {"projdmdet_popup_edit_item", "Edit Item...", "DMDET_EDIT_ITEM"},
        {"projdmdet_popup_del_item", "Delete Item", "DMDET_DELETE_ITEM"}}},
      {"codegen_popup_menu",
       "Code Generation Popup Menu",
       Owner::Design,
       {{"codegen_popup_guide", "Guide Me", "guide:CODE_GEN"},
        {"-", "", ""},
        {"codegen_popup_remmod", "Remove from Generation List", "REM_GEN"},
        {"codegen_popup_startgen", "Start Code Generation", "START_GEN"},
        {"codegen_popup_showstat", "Show Status...", "STATUS_GEN"}}},
      {"dictman_popup_menu",
       "Dictionary Manager Popup Menu",
       Owner::Dict,
       {{"dictman_popup_guide", "Guide Me", "guide:DICT_MAN"},
        {"-", "", ""},
        {"dictman_popup_expand", "Expand/Collapse", "expand:tree_dictman"},
        {"-", "", ""},
        {"dictman_popup_new_item", "New Item...", "NEW_OBJECT"},
        {"dictman_popup_edit_item", "Edit Item...", "EDIT_OBJECT"},
        {"dictman_popup_del_item", "Delete Item", "DEL_OBJECT"}}},
      {"rshipexpl_popup_menu",
       "Relationship Explorer Popup Menu",
       Owner::Dict,
       {{"rshipexpl_popup_guide", "Guide Me", "guide:RELSHIP_EXPL"},
        {"-", "", ""},
        {"rshipexpl_popup_expand", "Expand/Collapse", "expand:tree_relships"},
        {"-", "", ""},
        {"rshipexpl_popup_dictgen", "Add to Dictionary OLE Server", "EXPL_GEN_REQUEST"},
        {"-", "", ""},
        {"rshipexpl_popup_edit_fkey", "Edit Foreign Key...", "EXPL_FOR_KEY"},
        {"rshipexpl_popup_del_fkey", "Delete Relationship", "DEL_CONN"}}},
      {"dicttwdet_popup_menu",
       "Dictionary TWDet Popup Menu",
       Owner::Dict,
       {{"dicttwdet_popup_guide", "Guide Me", "guide:TW_DETAILS"},
        {"-", "", ""},
        {"dicttwdet_popup_expand", "Expand/Collapse", "expand:tree_twdetails"},
        {"-", "", ""},
        {"dicttwdet_popup_edit_fkey", "Edit Foreign Key...", "TWDET_FOR_KEY"},
        {"-", "", ""},
        {"dicttwdet_popup_prop", "Properties...", "TWDET_PROPERTIES"},
        {"dicttwdet_popup_pkey", "Primary Key...", "TWDET_PKEY"},
        {"dicttwdet_popup_vcols", "View Columns...", "TWDET_VCOLS"},
        {"-", "", ""},
        {"dicttwdet_popup_new_item", "New Item...", "TWDET_NEW_ITEM"},
        {"dicttwdet_popup_edit_item", "Edit Item...", "TWDET_EDIT_ITEM"},
        {"dicttwdet_popup_del_item", "Delete Item", "TWDET_DELETE_ITEM"}}},
      {"dictgen_popup_menu",
       "Dictionary OLE Server Popup Menu",
       Owner::Dict,
       {{"dictgen_popup_guide", "Guide Me", "guide:OLE_SERVER"},
        {"-", "", ""},
        {"dictgen_popup_expand", "Expand/Collapse", "expand:tree_dictdll"},
        {"-", "", ""},
        {"dictgen_popup_add", "Add Local Workspace...", "ADD_TAB"},
        {"dictgen_popup_openvb", "Open Visual Basic...", "OPEN_VB"},
        {"dictgen_popup_makedll", "Make OLE DLL File...", "MAKE_DLL"},
        {"-", "", ""},
        {"dictgen_popup_remtab", "Remove from OLE Server", "REM_GEN"},
        {"dictgen_popup_startgen", "Start Code Generation", "START_GEN"},
        {"dictgen_popup_showstat", "Show Status...", "STATUS_GEN"}}},
  };
  return kMenus;
}

std::unique_ptr<PopupMenuForm>& Slot() {
  static std::unique_ptr<PopupMenuForm> form;
  return form;
}

void ShowGuide(const std::string& id) {
  guide::GuideForm& form = guide::guide_form();
  form.set_guide_id(id);
  form.Show();
}

void ToggleNode(forms::Form& owner, const std::string& tree_name) {
  if (!owner.Visible()) return;
  try {
    auto& tree = dynamic_cast<forms::TreeView&>(owner.Ctl(tree_name));
    if (forms::Node* n = tree.SelectedItem()) n->SetExpanded(!n->Expanded());
  } catch (const std::exception&) {
  }
}

}  // namespace

std::string ProjectGuideId(const std::string& base) {
  const std::string& type = design::gVsProjectType;
  if (type == "ServerOnly") return base + "_SERVERONLY";
  if (type == "ClientOnly") return base + (guide::WebClientProject() ? "_CLIENTWEB" : "_CLIENTONLY");
  return base;
}

PopupMenuForm::PopupMenuForm() : Form("popup_menu_form") {
  Caption = "Popup Menus";
  for (const Menu& m : Menus()) {
    auto top = std::make_unique<forms::MenuItem>(this, m.name, nullptr, m.caption);
    top->SetVisible(false);
    forms::MenuItem* parent = top.get();
    menus_.push_back(std::move(top));
    const std::string prefix = std::string(m.name).substr(0, std::string(m.name).find("_popup_menu"));
    int separators = 0;
    for (const Item& item : m.items) {
      const bool sep = std::string(item.name) == "-";
      const std::string name = sep ? prefix + "_popup_sep" + std::to_string(separators++) : item.name;
      auto menu_item = std::make_unique<forms::MenuItem>(this, name, parent, sep ? "-" : item.caption);
      const std::string action = item.action;
      const Owner owner = m.owner;
      if (!sep && !action.empty()) {
        menu_item->Click += [action, owner] {
          forms::Form& form = owner == Owner::Design ? static_cast<forms::Form&>(project_manager::design_tviews())
                                                     : static_cast<forms::Form&>(dictionary_manager::dict_tviews());
          if (action.rfind("guide-project:", 0) == 0) return ShowGuide(ProjectGuideId(action.substr(14)));
          if (action.rfind("guide:", 0) == 0) return ShowGuide(action.substr(6));
          if (action.rfind("expand:", 0) == 0) return ToggleNode(form, action.substr(7));
          if (action.rfind("tool:", 0) == 0) {
            // The Visual Basic and web tools of the main window.
            auto* main = dynamic_cast<MainMenu*>(appservices::gVoMdiFrame);
            if (!main) return;
            if (action == "tool:VB") return main->OpenVisualBasicOnProject();
            return main->OpenRunHtmFile(action.substr(5));
          }
          if (action == "PROJECT_OPTIONS") {
            project_files::ProjSetup window;
            return window.Show(forms::vbModal);
          }
          if (action == "NEW_MODULE") return ShowNewModuleWizard();
          if (action == "ADD_MODULE") return ShowAddModuleWizard();
          if (action == "REMOVE_MODULE") {
            project_manager::design_tviews().AskRemoveModule = true;
            return project_manager::design_tviews().PopupAction("REM_MODULE");
          }
          if (owner == Owner::Design)
            project_manager::design_tviews().PopupAction(action);
          else
            dictionary_manager::dict_tviews().DictPopupAction(action);
        };
      }
      menus_.push_back(std::move(menu_item));
    }
  }
}

forms::MenuItem& PopupMenuForm::M(const std::string& name) { return dynamic_cast<forms::MenuItem&>(Ctl(name)); }

PopupMenuForm& popup_menu_form() {
  if (!Slot()) Slot() = std::make_unique<PopupMenuForm>();
  return *Slot();
}

void ResetPopupMenuForm() { Slot().reset(); }

}  // namespace mainwindow
