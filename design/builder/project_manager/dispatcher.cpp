// The command dispatcher of the Project and Design Manager and the actions
// on the parts of a design module: a command word replays on the selected
// node what the user could do in the explorer, and a part action opens the
// maintenance window of that part.
#include "design/builder/appservices/app_state.h"
#include "design/builder/project_manager/com_object_windows.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace project_manager {

namespace forms = platform::forms;
using platform::ToUpperAscii;
using platform::Trim;

namespace {

struct Hourglass {
  Hourglass() { forms::Screen().SetMousePointer(forms::vbHourglass); }
  ~Hourglass() { forms::Screen().SetMousePointer(forms::vbDefault); }
};

// A window of the explorer's actions that this builder does not have.
void Missing(const std::string& window) {
  forms::MsgBox("The window '" + window + "' is not available in this builder.", forms::vbInformation,
                design::gVsAppTitle);
}

std::string LongBlock(const std::string& bblock) {
  return bblock == "MTAB" ? "M_TAB" : bblock == "STAB" ? "S_TAB" : bblock;
}

}  // namespace

void DesignTviews::PopupAction(const std::string& p_action) {
  actions_.push_back(p_action);
  const std::string& a = p_action;
  if (a == "EXPL_DELIVERED_DATA" || a == "EXPL_RETURNED_DATA") {
    forms::Node* n = tree_project.SelectedItem();
    if (!n) return;
    Hourglass wait;
    std::string result;
    DMDetailsAction(a == "EXPL_DELIVERED_DATA" ? "EDIT_DEL_DATA" : "EDIT_RET_DATA", n->Tag,
                    n->Parent() ? n->Parent()->Tag : std::string(), result);
    return;
  }
  if (a.rfind("DMDET_", 0) == 0) {
    forms::Node* n = tree2_project.SelectedItem();
    if (!n) return;
    const DetailsIdentity id = DMDetailsIdentity(*n);
    std::string action, item, result;
    if (a == "DMDET_DELIVERED_DATA" || a == "DMDET_RETURNED_DATA") {
      action = a == "DMDET_DELIVERED_DATA" ? "EDIT_DEL_DATA" : "EDIT_RET_DATA";
      item = id.identity;
    } else if (a == "DMDET_CLIENT_REF") {
      return ShowReferencedFrom(id.module);
    } else if (a == "DMDET_PROPERTIES") {
      action = "EDIT_PROP";
    } else if (a == "DMDET_DEFINE_FORM") {
      action = "EDIT_FORM";
    } else if (a == "DMDET_SELECT_CLIENT") {
      action = "EDIT_SELECT_CLIENT";
    } else if (a == "DMDET_NEW_ITEM") {
      static const std::pair<const char*, const char*> kNew[] = {
          {"BUTTON", "NEW_BUTTON"}, {"MESS", "NEW_MESS"}, {"TLOC", "NEW_TLOC"}, {"SELECT", "NEW_SELECT"}};
      for (auto [word, act] : kNew)
        for (const std::string& suffix : {std::string("_ROOT"), std::string("_NEW"), std::string()})
          if (id.type == word + suffix) action = act;
    } else if (a == "DMDET_EDIT_ITEM") {
      static const std::pair<const char*, const char*> kEdit[] = {
          {"BUTTON", "EDIT_BUTTON"}, {"MESS", "EDIT_MESS"},           {"TLOC", "EDIT_TLOC"},
          {"SELECT", "EDIT_SELECT"}, {"FORMFIELDS", "EDIT_FORMFIELD"}, {"CONN", "EDIT_CONN"}};
      for (auto [word, act] : kEdit)
        if (id.type == word) action = act;
      item = id.identity;
    } else if (a == "DMDET_DELETE_ITEM") {
      if (id.type != "BUTTON" && id.type != "MESS" && id.type != "TLOC" && id.type != "SELECT") return;
      m_drag_from_details = true;
      return TrashDragDrop(tree2_project);
    }
    if (action.empty()) return;
    Hourglass wait;
    DMDetailsAction(action, id.module, item, result);
    return;
  }
  if (a == "NEW_PROJECT") {
    if (forms::Node* n = tree_avail_proj.Find("Av Projects#NewProject")) tree_avail_proj.SetSelectedItem(n);
    AvailProjDblClick();
    return;
  }
  if (a == "OPEN_PROJECT") {
    AvailProjDblClick();
    return;
  }
  if (a == "COM_OBJECT" || a == "SRV_PROJECT") return DesignDblClick();
  if (a == "ADD_MENU_ITEM" || a == "NEW_CONN") {
    forms::Node* target = a == "ADD_MENU_ITEM"
                              ? (tree_project.Roots().empty() ? nullptr : tree_project.Roots().front())
                              : tree_project.SelectedItem();
    if (!target || !tree_design.SelectedItem()) return;
    m_drag_from_design = true;
    tree_project.SetDropHighlight(target);
    return ProjectDragDrop(tree_design);
  }
  if (a == "REM_MODULE") {
    const bool design = VbClientProject();
    forms::TreeView& source = design ? tree_design : tree_project;
    if (!source.SelectedItem()) return;
    (design ? m_drag_from_design : m_drag_from_project) = true;
    return TrashDragDrop(source);
  }
  if (a == "REM_MENU_ITEM" || a == "DEL_CONN") {
    if (!tree_project.SelectedItem()) return;
    m_drag_from_project = true;
    return TrashDragDrop(tree_project);
  }
  if (a == "DEL_PROJECT") {
    if (!tree_avail_proj.SelectedItem()) return;
    m_drag_from_avail_proj = true;
    return TrashDragDrop(tree_avail_proj);
  }
  if (a == "EXPL_GEN_REQUEST" || a == "REM_GEN" || a == "START_GEN") {
    tab_design_tviews.Select(3);
    TabClick();
  }
  if (a == "EXPL_GEN_REQUEST") {
    if (!tree_project.SelectedItem()) return;
    m_drag_from_project = true;
    tree_generate.SetDropHighlight(tree_generate.Find("Code Generation Request"));
    return GenerateDragDrop();
  }
  if (a == "REM_GEN") {
    if (!tree_generate.SelectedItem()) return;
    m_drag_from_generate = true;
    return TrashDragDrop(tree_generate);
  }
  if (a == "START_GEN") return GenerateClick();
  if (a == "STATUS_GEN") return GenStatusClick();
  if (a == "MAKE_DLL") return MakeServerFile("DLL");
  if (a == "MAKE_SRVEXE") return MakeServerFile("EXE");
}

void DesignTviews::DMDetailsAction(const std::string& p_action, const std::string& p_module,
                                   const std::string& p_item, std::string& p_result) {
  const ModuleRow* found = Trim(p_module).empty() ? nullptr : ModuleInfo(Trim(p_module));
  const ModuleRow* other = Trim(p_item).empty() ? nullptr : ModuleInfo(Trim(p_item));
  const ModuleRow module = found ? *found : ModuleRow{}, item = other ? *other : ModuleRow{};
  const ExplorerProcedures& procs = gExplorerProcedures;
  auto open = [this](const OpenFormProcedure& proc, const std::string& caller, const std::string& window) {
    if (!proc) return Missing(window);
    proc(caller, 0, "WOLK_TOP_MENU", this);
  };
  const std::string& a = p_action;
  if (a == "NEW_BUTTON") return open(procs.open_button, "DM_DETAILS/ /", "cmdma_mB");
  if (a == "NEW_MESS") return open(procs.open_message, "DM_DETAILS/ /", "msgms_mB");
  if (a == "NEW_TLOC") return open(procs.open_local_field, "DM_DETAILS/ /", "tlcma_mB");
  if (a == "NEW_SELECT") return open(procs.open_selection, "DM_DETAILS/ /", "selma_mB");
  if (a == "EDIT_BUTTON") return open(procs.open_button, "DM_DETAILS/" + p_item + "/", "cmdma_mB");
  if (a == "EDIT_MESS") return open(procs.open_message, "DM_DETAILS/" + p_item + "/", "msgms_mB");
  if (a == "EDIT_TLOC") return open(procs.open_local_field, "DM_DETAILS/" + p_item + "/", "tlcma_mB");
  if (a == "EDIT_SELECT") return open(procs.open_selection, "DM_DETAILS/" + p_item + "/", "selma_mB");
  if (a == "EDIT_CONN") {
    if (item.lmname.empty()) return;
    return open(procs.open_connection, "DM_DETAILS/" + item.lmname + "/", "conma_mB");
  }
  if (a == "EDIT_DEL_DATA" || a == "EDIT_RET_DATA") {
    if (module.lmname.empty() || module.bblock.empty() || item.lmname.empty() || item.bblock.empty()) return;
    const std::string caller = "DM_DETAILS/" + item.lmname + "/" + LongBlock(item.bblock) + "/" + module.lmname +
                               "/" + LongBlock(module.bblock) + "/";
    return a == "EDIT_DEL_DATA" ? open(procs.open_delivered, caller, "dtdma_bB")
                                : open(procs.open_returned, caller, "dtrma_bB");
  }
  if (a == "EDIT_FORM") {
    if (!procs.define_form) return Missing("def_form");
    if (module.lmname.empty()) return;
    return procs.define_form(module.lmname, module.bblock, module.table);
  }
  if (a == "EDIT_PROP") {
    if (!procs.properties) return Missing("dm_prop");
    if (module.lmname.empty()) return;
    return procs.properties(module.lmname, module.bblock);
  }
  if (a == "EDIT_FORMFIELD") {
    if (!procs.form_field) return Missing("form_fldmt");
    if (module.lmname.empty()) return;
    // The item is the field's "table.column".
    const std::string field = Trim(p_item);
    const auto dot = field.find('.');
    const std::string table = dot == std::string::npos ? std::string() : field.substr(0, dot);
    const std::string column = dot == std::string::npos ? std::string() : field.substr(dot + 1);
    if (procs.form_field(module.lmname, module.bblock, table, column)) RefreshDMDetail("FORMFIELDS");
    return;
  }
  if (a == "EDIT_SELECT_CLIENT") {
    if (!procs.select_client) return Missing("select_crit");
    if (module.lmname.empty()) return;
    return procs.select_client(module.lmname, module.table);
  }
  if (a == "NEW_CONN") {
    p_result = "Y";
    m_new_conn_from = p_module;
    m_new_conn_to = p_item;
    if (procs.new_connection) {
      // The wizard empties the kept calling module when it made no
      // connection.
      procs.new_connection(p_module, p_item);
    } else {
      Missing("newcon_wizard");
      m_new_conn_from.clear();
    }
    if (Trim(m_new_conn_from).empty()) p_result = "N";
    return;
  }
  if (a == "REMOVE_BUTTON" || a == "REMOVE_MESS" || a == "REMOVE_TLOC" || a == "REMOVE_SELECT") {
    Hourglass wait;
    if (a == "REMOVE_BUTTON") DeleteDMButton(p_item, p_result);
    if (a == "REMOVE_MESS") DeleteDMMessage(p_item, p_result);
    if (a == "REMOVE_TLOC") DeleteDMLocalField(p_item, p_result);
    if (a == "REMOVE_SELECT") DeleteDMSelection(p_item, p_result);
    return;
  }
  if (a == "REMOVE_CONN") {
    // A module outside the project is known by its short name only.
    const std::string calling = module.lmname.empty() ? ToUpperAscii(Trim(p_module)) : module.lmname;
    const std::string called = item.lmname.empty() ? ToUpperAscii(Trim(p_item)) : item.lmname;
    std::string button;
    {
      Hourglass wait;
      DeleteDMConnection(calling, called, p_result, button);
    }
    if (p_result != "X3") return;
    if (forms::MsgBox("Command Button " + button + " in module " + calling +
                          " is defined for the connection. Delete this Command Button as well ?",
                      forms::vbYesNo, design::gVsAppTitle) != forms::vbYes)
      return;
    Hourglass wait;
    const std::string kept = appservices::gVsCurrModule;
    appservices::gVsCurrModule = calling;
    DeleteDMButton(button, p_result);
    appservices::gVsCurrModule = kept;
    if (p_result == "Y") DeleteDMConnection(calling, called, p_result, button);
    return;
  }
}

}  // namespace project_manager
