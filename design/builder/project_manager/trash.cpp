// Dragging in the explorer: nodes dragged from the trees onto the trash
// (a module leaves the project, a module part, menu item or connection is
// deleted, modules leave the generation request, a project is deleted) and
// design modules dropped on the Project Explorer (a new menu item or a new
// connection). The Delete key and the dispatcher's words replay the drops.
#include <algorithm>
#include <initializer_list>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/session.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/project_manager/explorer_files.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace project_manager {

namespace forms = platform::forms;
using platform::ToUpperAscii;
using platform::Trim;

namespace {

bool ContainsNoCase(const std::string& text, const std::string& part) {
  return ToUpperAscii(text).find(ToUpperAscii(part)) != std::string::npos;
}

bool Ask(const std::string& question) {
  return forms::MsgBox(question, forms::vbYesNo, design::gVsAppTitle) == forms::vbYes;
}
void Say(const std::string& text) { forms::MsgBox(text, forms::vbOKOnly, design::gVsAppTitle); }

void Focus(forms::TreeView& tree) { FocusQuietly(tree); }

void RemoveQuietly(forms::TreeView& tree, const std::string& key) {
  if (tree.Exists(key)) tree.Remove(key);
}

// The keys of every node of `tree` whose key holds `part` (any case).
std::vector<std::string> KeysHolding(const forms::TreeView& tree, const std::string& part) {
  std::vector<std::string> keys;
  for (int i = 1; i <= tree.Count(); ++i)
    if (ContainsNoCase(tree.Item(i).Key(), part)) keys.push_back(tree.Item(i).Key());
  return keys;
}

bool IsModuleKey(const std::string& key, bool with_xtab) {
  return key.rfind("MTAB#", 0) == 0 || key.rfind("STAB#", 0) == 0 || (with_xtab && key.rfind("XTAB#", 0) == 0);
}

}  // namespace

void DesignTviews::ClearDragFlags() {
  m_drag_from_avail_proj = m_drag_from_design = m_drag_from_project = m_drag_from_generate = m_drag_from_details =
      false;
}

void DesignTviews::DragStart(forms::TreeView& tree, const std::string& icon) {
  tree.DragIcon = imgl_design_tviews.Get(icon);
  com_trash.SetEnabled(true);
  tree.Drag(forms::vbBeginDrag);
  m_status_before_drag = nav_status.SimpleText;
}

// ---- the trash -------------------------------------------------------------

void DesignTviews::TrashDragOver(forms::Control& source) {
  std::string icon, status;
  bool no_drop = false;
  auto set = [&](const std::string& i, const std::string& s) {
    icon = i;
    status = s;
  };
  if (m_drag_from_design) {
    if (forms::Node* n = tree_design.SelectedItem(); n && IsModuleKey(n->Key(), true)) {
      const DesignIdentity id = TreeDesignIdentity(*n);
      if (id.type == "MODULE")
        set("MODULE_DRAG", "Drop to remove Design Module '" + id.module + "' from the project");
      else
        no_drop = true;
    }
  } else if (m_drag_from_details) {
    if (forms::Node* n = tree2_project.SelectedItem(); n && IsModuleKey(n->Key(), false)) {
      const DetailsIdentity id = DMDetailsIdentity(*n);
      const std::string tail = " '" + id.identity + "' for Design Module '" + id.module + "'";
      if (id.type == "BUTTON")
        set("LEAF_DRAG", "Drop to delete Command Button" + tail);
      else if (id.type == "MESS")
        set("LEAF_DRAG", "Drop to delete Message" + tail);
      else if (id.type == "TLOC")
        set("LEAF_DRAG", "Drop to delete Local Workspace Field" + tail);
      else if (id.type == "SELECT")
        set("LEAF_DRAG", "Drop to delete Select Criteria" + tail);
      else
        no_drop = true;
    }
  } else if (m_drag_from_project) {
    if (forms::Node* n = tree_project.SelectedItem()) {
      const std::string type = TreeProjectIdentity(*n).type;
      if (type == "MENU_MODULE")
        set("MENU_DRAG", "Drop to remove Design Module '" + n->Tag + "' as menu item");
      else if (type == "CONN_MODULE")
        set("CONN_DRAG", "Drop to delete Connection from Design Module '" + (n->Parent() ? n->Parent()->Tag : "") +
                             "' to Design Module '" + n->Tag + "'");
      else if (type == "MODULE")
        set("MODULE_DRAG", "Drop to remove Design Module '" + n->Tag + "' from the project");
      else
        no_drop = true;
    }
  } else if (m_drag_from_generate) {
    if (forms::Node* n = tree_generate.SelectedItem()) {
      if (n->Key() != "Code Generation Request")
        set("MODULE_DRAG", "Drop to remove selected Design Module(s) from Code Generation");
      else
        no_drop = true;
    }
  } else if (m_drag_from_avail_proj) {
    if (forms::Node* n = tree_avail_proj.SelectedItem()) {
      const std::string type = AvailProjIdentity(*n).type;
      if (type == "SRVONLY_PROJECT" || type == "CLIONLY_PROJECT" || type == "CLISRV_PROJECT")
        set("PROJ_DRAG", "Drop to delete Project " + n->Tag);
      else
        no_drop = true;
    }
  }
  if (no_drop) {
    source.DragIcon = img_no_drop.Picture;
    nav_status.SimpleText = m_status_before_drag;
  } else if (!icon.empty()) {
    source.DragIcon = imgl_design_tviews.Get(icon);
    nav_status.SimpleText = status;
  }
}

void DesignTviews::TrashDragDrop(forms::Control& source) {
  (void)source;
  if (m_drag_from_design) {
    if (forms::Node* n = tree_design.SelectedItem();
        n && IsModuleKey(n->Key(), true) && TreeDesignIdentity(*n).type == "MODULE")
      RemoveDesignModule(*n);
    Focus(tree_design);
  } else if (m_drag_from_details) {
    TrashDetailsDrop();
    Focus(tree2_project);
  } else if (m_drag_from_project) {
    TrashProjectDrop();
    Focus(tree_project);
  } else if (m_drag_from_generate) {
    TrashGenerateDrop();
    Focus(tree_generate);
  } else if (m_drag_from_avail_proj) {
    TrashAvailProjDrop();
  }
  ClearDragFlags();
  com_trash.SetEnabled(false);
  nav_status.SimpleText.clear();
}

void DesignTviews::TrashDetailsDrop() {
  forms::Node* n = tree2_project.SelectedItem();
  if (!n || !IsModuleKey(n->Key(), false)) return;
  const DetailsIdentity id = DMDetailsIdentity(*n);
  struct Kind {
    const char* type;
    const char* what;
    const char* action;
    std::string refused;
  };
  const Kind kinds[] = {
      {"BUTTON", "Command Button", "REMOVE_BUTTON", ""},
      {"MESS", "Message", "REMOVE_MESS",
       "Message '" + id.identity + "' is not unique for this Design Module, can not be deleted."},
      {"TLOC", "Local Workspace Field", "REMOVE_TLOC",
       "Local Field '" + id.identity + "' is used as form field in this Design Module, can not be deleted."},
      {"SELECT", "Selection Criteria", "REMOVE_SELECT", ""}};
  for (const Kind& k : kinds) {
    if (id.type != k.type) continue;
    if (!Ask(std::string("Delete the ") + k.what + " '" + id.identity + "' from Design Module '" + id.module + "' ?"))
      return;
    Refresh();
    std::string result;
    DMDetailsAction(k.action, id.module, id.identity, result);
    if (result == "Y") {
      RemoveQuietly(tree2_project, n->Key());
      AddToCodeGen(ToUpperAscii(id.module));
    } else if (result == "X" && !k.refused.empty()) {
      Say(k.refused);
    }
    return;
  }
}

void DesignTviews::TrashProjectDrop() {
  forms::Node* n = tree_project.SelectedItem();
  if (!n) return;
  const std::string type = TreeProjectIdentity(*n).type;
  if (type == "MENU_MODULE") {
    const std::string module = n->Tag;
    if (!Ask("Remove the Design Module '" + module + "' as menu item ?")) return;
    Refresh();
    std::string ok, message;
    UpdateProjectMenu("REMOVE_MENU", module, ok, message);
    if (ok != "Y") return Say("Error while editing the project MDIForm file.");
    SetArrayModuleInfo(module, "MENU", "False");
    RemoveQuietly(tree_project, n->Key());
    InitDMDetails("", "", false, "", "");
    RefreshProjManStatus("REMOVE");
  } else if (type == "CONN_MODULE") {
    const std::string calling = n->Parent() ? n->Parent()->Tag : std::string(), called = n->Tag;
    if (!Ask("Delete the connection from Design Module '" + calling + "' to Design Module '" + called + "' ?")) return;
    Refresh();
    std::string result;
    DMDetailsAction("REMOVE_CONN", calling, called, result);
    if (result == "X1") return Say("Delivered Data is defined for the connection, can not be deleted.");
    if (result == "X2") return Say("Returned Data is defined for the connection, can not be deleted.");
    if (result == "X3") return Say("A Command Button is defined for the connection, can not be deleted.");
    if (result != "Y") return;
    RemoveQuietly(tree_project, n->Key());
    InitDMDetails("", "", false, "", "");
    for (const std::string& key : KeysHolding(tree_project, "#" + calling + "#" + called + "#"))
      RemoveQuietly(tree_project, key);
    AddToCodeGen(ToUpperAscii(calling));
    AddToCodeGen(ToUpperAscii(called));
    RefreshProjManStatus("REMOVE");
    RebuildConnArray();
  } else if (type == "MODULE") {
    RemoveMenuTreeModule(*n);
  }
}

void DesignTviews::TrashGenerateDrop() {
  forms::Node* n = tree_generate.SelectedItem();
  if (!n || n->Key() == "Code Generation Request") return;
  if (!Ask("Remove the selected Design Module(s) from Code Generation ?")) return;
  Refresh();
  std::vector<std::string> keys;
  for (int i = 1; i <= tree_generate.Count(); ++i) {
    forms::Node& g = tree_generate.Item(i);
    if (g.Key() == "Code Generation Request") continue;
    if (&g == tree_generate.SelectedItem() || g.Image == "MOD_SELECTED") keys.push_back(g.Key());
  }
  for (const std::string& key : keys) RemoveQuietly(tree_generate, key);
}

void DesignTviews::TrashAvailProjDrop() {
  forms::Node* n = tree_avail_proj.SelectedItem();
  const AvailProjectIdentity id = n ? AvailProjIdentity(*n) : AvailProjectIdentity{};
  const std::string kind = id.type == "SRVONLY_PROJECT"   ? "ServerOnly"
                           : id.type == "CLIONLY_PROJECT" ? "ClientOnly"
                           : id.type == "CLISRV_PROJECT"  ? "ClientAndServer"
                                                          : "";
  if (kind.empty()) return Focus(tree_avail_proj);
  const std::string project = n->Tag;
  const bool current = project == appservices::gVsProject;
  if (!Ask("Delete the " + kind + " Project " + project + (current ? " (note that it is the Current Project)" : "") +
           " ?"))
    return Focus(tree_avail_proj);
  Refresh();
  std::string ok = "N";
  if (gExplorerProcedures.delete_project) gExplorerProcedures.delete_project(project, ok);
  if (ok != "Y") return Focus(tree_avail_proj);
  RemoveQuietly(tree_avail_proj, n->Key());
  if (!current) return Focus(tree_avail_proj);
  appservices::gVsProject.clear();
  design::gVsProjectType.clear();
  appservices::WOLK_SetToolbarImages();
  if (forms::MdiForm* frame = appservices::gVoMdiFrame) {
    const auto bracket = frame->Caption.find(']');
    if (bracket != std::string::npos) frame->Caption = frame->Caption.substr(0, bracket + 1);
  }
  RefreshNavigator();
  tab_design_tviews.Select(1);
  TabClick();
}

// ---- removing a design module ------------------------------------------------

void DesignTviews::CheckModuleRemoval(const std::string& p_module, std::string& p_message) {
  forms::Screen().SetMousePointer(forms::vbHourglass);
  p_message.clear();
  design::StatementDescriptor& d = m_stmt.removal;
  for (int page = 0;; ++page) {
    design::ResultArray r;
    std::string sql = "SELECT pc_shortname FROM qvd_screen_general WHERE select_column = '" +
                      SqlText(ToUpperAscii(p_module)) + "'";
    int rc = design::ODBC_stmtSetMaxRows(d, 50);
    if (rc == 0) rc = design::ODBC_stmtSetSkipRows(d, page * 50);
    if (rc == 0) rc = design::ODBC_execSQL(d, sql, r);
    if (rc > 1 && rc != 100) {
      design::ODBC_describeError(d);
      design::ODBC_rollback();
      design::ODBC_stmtSetMaxRows(d, 0);
      design::ODBC_stmtSetSkipRows(d, 0);
      forms::Screen().SetMousePointer(forms::vbDefault);
      p_message = "Error while reading module information in the Design Database.\r\n" +
                  appservices::WOLK_SrvErrorText();
      return;
    }
    bool more = rc != 100 && r.UpperRow() > 0;
    if (more) {
      design::TextArray names;
      std::string column = "PC_SHORTNAME";
      design::ODBC_resultCol2arr(r, column, names);
      for (std::size_t i = 1; i < names.size(); ++i) {
        const std::string name = ToUpperAscii(Trim(names[i]));
        if (ModuleInfo(name)) {
          p_message = "Design Module '" + name + "' is referencing this module as Server object. Can not be removed.";
          more = false;
          break;
        }
      }
    }
    if (!more) break;
  }
  design::ODBC_stmtSetMaxRows(d, 0);
  design::ODBC_stmtSetSkipRows(d, 0);
  design::ODBC_rollback();
  forms::Screen().SetMousePointer(forms::vbDefault);
}

bool DesignTviews::AskModuleRemoval(const std::string& module) {
  const bool yes = !AskRemoveModule || Ask("Remove Design Module '" + module + "' from the project?");
  AskRemoveModule = true;
  return yes;
}

void DesignTviews::RemoveDesignModule(forms::Node& node) {
  const std::string module = node.Text, key = node.Key();
  for (const auto& row : m_conn_array)
    if (row[1] == ToUpperAscii(module))
      return Say("The module is connected (called upon) from Design Module " + row[0] + ". Can not be removed.");
  std::string message;
  CheckModuleRemoval(module, message);
  if (!message.empty()) return Say(message);
  if (!AskModuleRemoval(module)) return;
  Refresh();
  const ModuleRow* row = ModuleInfo(module);
  std::string ok, returned;
  if (row && row->menu == "True") {
    UpdateProjectMenu("REMOVE_MENU", module, ok, returned);
    if (ok != "Y") return Say("Error while removing module as menu item in the project MDIForm.");
  }
  UpdateProjectMenu("REMOVE_MODULE", module, ok, returned);
  if (ok != "Y") {
    SetArrayModuleInfo(ToUpperAscii(module), "MENU", "False");
    return Say(returned);
  }
  int unused = 0;
  if (design::gVsProjectType == "ClientOnly") ComObjectArray("REMOVE", module, unused);
  SetArrayModuleInfo(ToUpperAscii(module), "REMOVE", "");
  RebuildConnArray();
  RemoveQuietly(tree_design, key);
  InitDMDetails("", "", false, "", "");
  for (const std::string& k : KeysHolding(tree_project, "#" + module + "#")) RemoveQuietly(tree_project, k);
  RemoveQuietly(tree_generate, ToUpperAscii(module));
  RefreshProjManStatus("REMOVE");
}

void DesignTviews::RemoveMenuTreeModule(forms::Node& node) {
  const std::string module = node.Text, key = node.Key();
  if (!AskModuleRemoval(module)) return;
  Refresh();
  std::string ok, returned;
  UpdateProjectMenu("REMOVE_MODULE", module, ok, returned);
  if (ok != "Y") return Say(returned);
  int unused = 0;
  if (design::gVsProjectType == "ClientOnly") ComObjectArray("REMOVE", module, unused);
  SetArrayModuleInfo(ToUpperAscii(module), "REMOVE", "");
  RemoveQuietly(tree_project, key);
  InitDMDetails("", "", false, "", "");
  RemoveQuietly(tree_generate, ToUpperAscii(module));
  if (design::gVsProjectType == "ServerOnly")
    if (forms::Node* dll = tree_design.Find("DM Modules#MakeDLL")) dll->Image = "MAKE_DLL_ALERT";
}

// ---- the Project Explorer as a drop target -----------------------------------

void DesignTviews::ProjectMouseMove(int button, forms::Twips x, forms::Twips y) {
  appservices::WOLK_ResetStatusBar("ALL");
  if (button != forms::vbLeftButton) return ClearDragFlags();
  if (AnyDragFlag()) return;
  forms::Node* n = tree_project.HitTest(x, y);
  if (!n) return;
  tree_project.SetSelectedItem(n);
  const std::string type = TreeProjectIdentity(*n).type;
  const std::string icon = type == "MENU_MODULE"   ? "MENU_DRAG"
                           : type == "CONN_MODULE" ? "CONN_DRAG"
                           : type == "MODULE"      ? "MODULE_DRAG"
                                                   : "";
  if (icon.empty()) return;
  m_drag_from_project = true;
  DragStart(tree_project, icon);
}

void DesignTviews::ProjectDragOver(forms::Control& source, forms::Twips x, forms::Twips y) {
  auto refuse = [&] {
    source.DragIcon = img_no_drop.Picture;
    nav_status.SimpleText = m_status_before_drag;
  };
  if (m_drag_from_project) {
    forms::Node* over = tree_project.HitTest(x, y);
    if (!over || over != tree_project.SelectedItem()) {
      tree_project.DragIcon = img_no_drop.Picture;
      nav_status.SimpleText = m_status_before_drag;
      if (!over) tree_project.SetDropHighlight(nullptr);
    } else {
      const std::string type = TreeProjectIdentity(*over).type;
      if (type == "MENU_MODULE" || type == "CONN_MODULE" || type == "MODULE")
        tree_project.DragIcon = imgl_design_tviews.Get(
            type == "MENU_MODULE" ? "MENU_DRAG" : type == "CONN_MODULE" ? "CONN_DRAG" : "MODULE_DRAG");
      else
        refuse();
    }
  } else if (m_drag_from_design) {
    forms::Node* dragged = tree_design.SelectedItem();
    if (!dragged || dragged->Image == "MOD_INCONSISTENT" || dragged->Image == "MOD_UNIDENTIFIED" ||
        TreeDesignIdentity(*dragged).type != "MODULE") {
      refuse();
      tree_project.SetDropHighlight(nullptr);
    } else {
      forms::Node* target = tree_project.HitTest(x, y);
      if (!target && !tree_project.Roots().empty()) target = tree_project.Roots().front();
      tree_project.SetDropHighlight(target);
      const std::string kind = target ? TreeProjectIdentity(*target).type : std::string();
      if (kind == "PROJ_ROOT") {
        source.DragIcon = imgl_design_tviews.Get("MENU_DRAG");
        nav_status.SimpleText = "Drop to add the Design Module '" + dragged->Text + "' as menu item";
      } else if (kind == "MENU_MODULE" || kind == "CONN_MODULE") {
        source.DragIcon = imgl_design_tviews.Get("CONN_DRAG");
        nav_status.SimpleText = "Drop to define a new Connection from Design Module '" + target->Tag +
                                "' to Design Module '" + dragged->Text + "'";
      } else {
        refuse();
      }
    }
  }
  if (!m_drag_from_design) tree_project.SetDropHighlight(nullptr);
  if (!m_drag_from_avail_proj && !m_drag_from_design && !m_drag_from_project && !m_drag_from_generate &&
      !m_drag_from_details)
    nav_status.SimpleText.clear();
}

void DesignTviews::ProjectDragDrop(forms::Control& source) {
  (void)source;
  forms::Node* select = nullptr;
  forms::Node* target = tree_project.DropHighlight();
  if (VbClientProject() && target && m_drag_from_design && tree_design.SelectedItem()) {
    forms::Node& dragged = *tree_design.SelectedItem();
    const std::string D = dragged.Text;
    const ModuleRow* info = ModuleInfo(D);
    const std::string descr = info ? info->descr : std::string();
    const bool modal = info && info->modal == "True";
    const std::string kind = TreeProjectIdentity(*target).type;
    if (kind == "PROJ_ROOT") {
      if (tree_project.Exists("#" + D + "#")) {
        Say("The Design Module is already defined as menu item.");
      } else {
        std::string ok, message;
        UpdateProjectMenu("ADD_MENU", D, ok, message);
        if (ok != "Y") {
          Say("Error while editing the project MDIForm file.");
        } else {
          if (dragged.Image == "MOD_STANDALONE") dragged.Image = "MODULE";
          try {
            forms::Node& n = tree_project.Add(m_vbmenu_key, forms::tvwChild, "#" + D + "#", D + ", " + descr,
                                              modal ? "MENU_MODAL" : "MENU");
            n.Tag = D;
            n.EnsureVisible();
            select = &n;
            AddConnectionNodes(n.Key(), D);
            RefreshProjManStatus("ADD");
            SetArrayModuleInfo(ToUpperAscii(D), "MENU", "True");
          } catch (const forms::RuntimeError&) {
          }
        }
      }
    } else if (kind == "MENU_MODULE" || kind == "CONN_MODULE") {
      const std::string from = target->Tag;
      const ModuleRow* from_info = ModuleInfo(from);
      if (target->Image == "MENU_MODAL" || target->Image == "CONN_MODAL") {
        Say("A modal Design Module can not connect to other Design Modules.");
      } else if (D == from) {
        Say("A Design Module can not be connected to itself.");
      } else if (!target->Children().empty() && from_info && from_info->bblock == "STAB") {
        Say("Only one Design Module can be connected to a STAB module.");
      } else if (ContainsNoCase(target->Key(), "#" + D + "#")) {
        Say("The Design Module is already connected in this call chain.");
      } else if (Ask("Create a new Connection from Design Module '" + from + "' to Design Module '" + D + "'?")) {
        const std::string key = target->Key() + D + "#";
        forms::Node* n = nullptr;
        try {
          n = &tree_project.Add(target->Key(), forms::tvwChild, key, D + ", " + descr, modal ? "CONN_MODAL" : "CONN");
        } catch (const forms::RuntimeError&) {
          Say("Design Module '" + D + "' already connected to '" + from + "'.");
        }
        if (n) {
          std::string result;
          DMDetailsAction("NEW_CONN", from, D, result);
          if (Trim(m_new_conn_from).empty()) result = "N";
          if (result != "Y") {
            RemoveQuietly(tree_project, key);
          } else {
            if (dragged.Image == "MOD_STANDALONE") dragged.Image = "MODULE";
            n->Tag = D;
            target->SetSorted(true);
            n->EnsureVisible();
            select = n;
            AddConnectionNodes(key, D);
            const std::string tail = "#" + from + "#";
            std::vector<std::string> others;
            for (int i = 1; i <= tree_project.Count(); ++i) {
              const std::string& k = tree_project.Item(i).Key();
              const std::string up = ToUpperAscii(k);
              const auto at = up.find(ToUpperAscii(tail));
              if (k != target->Key() && at != std::string::npos && at + tail.size() == up.size()) others.push_back(k);
            }
            for (const std::string& k : others) {
              try {
                forms::Node& c =
                    tree_project.Add(k, forms::tvwChild, k + D + "#", D + ", " + descr, modal ? "CONN_MODAL" : "CONN");
                c.Tag = D;
                tree_project.Item(k).SetSorted(true);
                AddConnectionNodes(c.Key(), D);
              } catch (const forms::RuntimeError&) {
              }
            }
            RefreshProjManStatus("ADD");
            RebuildConnArray();
          }
        }
      }
    }
  }
  if (target) {
    tree_project.SetDropHighlight(nullptr);
    Focus(tree_project);
  }
  ClearDragFlags();
  com_trash.SetEnabled(false);
  nav_status.SimpleText.clear();
  if (select) {
    tree_project.SetSelectedItem(select);
    ProjectNodeClick(*select);
  }
}

// ---- wiring ------------------------------------------------------------------

void DesignTviews::TreeMouseMove(forms::TreeView& tree, int button, forms::Twips x, forms::Twips y, bool& flag,
                                 bool under_way, const std::function<std::string(forms::Node&)>& icon_of) {
  appservices::WOLK_ResetStatusBar("ALL");
  if (button != forms::vbLeftButton) return ClearDragFlags();
  if (under_way) return;
  forms::Node* n = tree.HitTest(x, y);
  if (!n) return;
  tree.SetSelectedItem(n);
  const std::string icon = icon_of(*n);
  if (icon.empty()) return;
  flag = true;
  DragStart(tree, icon);
}

void DesignTviews::NoDropTreeDragOver(forms::TreeView& tree, forms::Control& source, forms::Twips x, forms::Twips y,
                                      bool own, std::initializer_list<bool> foreign, bool any_flag,
                                      const std::function<std::string(forms::Node&)>& icon_of) {
  if (own) {
    forms::Node* over = tree.HitTest(x, y);
    if (!over || over != tree.SelectedItem()) {
      tree.DragIcon = img_no_drop.Picture;
      nav_status.SimpleText = m_status_before_drag;
    } else if (const std::string icon = icon_of(*over); !icon.empty()) {
      tree.DragIcon = imgl_design_tviews.Get(icon);
    }
  }
  for (bool flag : foreign)
    if (flag) {
      source.DragIcon = img_no_drop.Picture;
      nav_status.SimpleText = m_status_before_drag;
    }
  if (!any_flag) nav_status.SimpleText.clear();
}

void DesignTviews::WireDragAndDrop() {
  const auto module_icon = [](forms::Node& n) {
    return TreeDesignIdentity(n).type == "MODULE" ? std::string("MODULE_DRAG") : std::string();
  };
  const auto project_icon = [](forms::Node& n) {
    const std::string t = AvailProjIdentity(n).type;
    return t == "SRVONLY_PROJECT" || t == "CLIONLY_PROJECT" || t == "CLISRV_PROJECT" ? std::string("PROJ_DRAG")
                                                                                      : std::string();
  };
  const auto leaf_icon = [](forms::Node& n) {
    const std::string t = DMDetailsIdentity(n).type;
    return t == "BUTTON" || t == "MESS" || t == "TLOC" || t == "SELECT" ? std::string("LEAF_DRAG") : std::string();
  };
  tree_design.DblClick += [this] { DesignDblClick(); };
  tree_design.MouseMove += [this, module_icon](int b, int, forms::Twips x, forms::Twips y) {
    TreeMouseMove(tree_design, b, x, y, m_drag_from_design,
                  m_drag_from_design || m_drag_from_details || m_drag_from_project || m_drag_from_avail_proj,
                  module_icon);
  };
  tree_avail_proj.MouseMove += [this, project_icon](int b, int, forms::Twips x, forms::Twips y) {
    TreeMouseMove(tree_avail_proj, b, x, y, m_drag_from_avail_proj,
                  m_drag_from_avail_proj || m_drag_from_details || m_drag_from_project, project_icon);
  };
  tree2_project.MouseMove += [this, leaf_icon](int b, int, forms::Twips x, forms::Twips y) {
    TreeMouseMove(tree2_project, b, x, y, m_drag_from_details, AnyDragFlag(), leaf_icon);
  };
  // Over the trees that take no drop.
  tree_avail_proj.DragOver += [this, project_icon](forms::Control& src, forms::Twips x, forms::Twips y, int) {
    NoDropTreeDragOver(tree_avail_proj, src, x, y, m_drag_from_avail_proj, {m_drag_from_project, m_drag_from_details},
                       m_drag_from_avail_proj || m_drag_from_project || m_drag_from_details, project_icon);
  };
  tree_design.DragOver += [this, module_icon](forms::Control& src, forms::Twips x, forms::Twips y, int) {
    NoDropTreeDragOver(tree_design, src, x, y, m_drag_from_design,
                       {m_drag_from_project || m_drag_from_details || m_drag_from_avail_proj},
                       m_drag_from_design || m_drag_from_project || m_drag_from_details || m_drag_from_avail_proj,
                       module_icon);
  };
  tree2_project.DragOver += [this, leaf_icon](forms::Control& src, forms::Twips x, forms::Twips y, int) {
    NoDropTreeDragOver(tree2_project, src, x, y, m_drag_from_details,
                       {m_drag_from_design || m_drag_from_project || m_drag_from_generate || m_drag_from_avail_proj},
                       AnyDragFlag(),
                       leaf_icon);
  };
  tree_generate.MouseMove += [this](int b, int, forms::Twips x, forms::Twips y) {
    TreeMouseMove(tree_generate, b, x, y, m_drag_from_generate,
                  m_drag_from_generate || m_drag_from_details || m_drag_from_project || m_drag_from_avail_proj,
                  [](forms::Node& n) {
      return n.Key() == "Code Generation Request" || n.Image == "MOD_GENERATING" ? std::string()
                                                                                 : std::string("MODULE_DRAG");
    });
  };
  tree_project.MouseMove += [this](int b, int, forms::Twips x, forms::Twips y) { ProjectMouseMove(b, x, y); };
  tree_project.DragOver += [this](forms::Control& src, forms::Twips x, forms::Twips y, int) {
    ProjectDragOver(src, x, y);
  };
  tree_project.DragDrop += [this](forms::Control& src, forms::Twips, forms::Twips) { ProjectDragDrop(src); };
  tree_generate.DragOver += [this](forms::Control& src, forms::Twips x, forms::Twips y, int) {
    GenerateDragOver(src, x, y);
  };
  tree_generate.DragDrop += [this](forms::Control&, forms::Twips, forms::Twips) { GenerateDragDrop(); };
  // Nothing can be dropped on the generation options, the trash's panel,
  // the split bar or the tab strip: a node dragged over them shows the "no
  // drop" icon and the status text of the drag's start.
  for (forms::Control* c : std::initializer_list<forms::Control*>{&frame_generate, &pan_trash, &com_split,
                                                                   &tab_design_tviews})
    c->DragOver += [this](forms::Control& src, forms::Twips, forms::Twips, int) {
      nav_status.SimpleText.clear();
      if (AnyDragFlag()) {
        src.DragIcon = img_no_drop.Picture;
        nav_status.SimpleText = m_status_before_drag;
      }
    };
  // A drop on a tree that takes nothing from the dragged node ends the drag.
  for (forms::TreeView* t : {&tree_design, &tree_avail_proj, &tree2_project})
    t->DragDrop += [this](forms::Control&, forms::Twips, forms::Twips) {
      ClearDragFlags();
      com_trash.SetEnabled(false);
      nav_status.SimpleText.clear();
    };
  com_trash.DragOver += [this](forms::Control& src, forms::Twips, forms::Twips, int) { TrashDragOver(src); };
  com_trash.DragDrop += [this](forms::Control& src, forms::Twips, forms::Twips) { TrashDragDrop(src); };
  pan_trash.MouseMove += [this](int b, int, forms::Twips, forms::Twips) {
    if (b != forms::vbLeftButton) com_trash.SetEnabled(false);
  };

  // The Delete key drops the selected node on the trash.
  auto delete_key = [this](forms::TreeView& tree, bool& flag, std::function<bool(forms::Node&)> takes) {
    tree.KeyDown += [this, &tree, &flag, takes](int& key, int) {
      if (key != 46) return;
      forms::Node* n = tree.SelectedItem();
      if (!n || !takes(*n)) return;
      flag = true;
      TrashDragDrop(tree);
    };
  };
  delete_key(tree_design, m_drag_from_design, [](forms::Node& n) { return TreeDesignIdentity(n).type == "MODULE"; });
  delete_key(tree_project, m_drag_from_project, [](forms::Node& n) {
    const std::string t = TreeProjectIdentity(n).type;
    return t == "MENU_MODULE" || t == "CONN_MODULE" || t == "MODULE";
  });
  delete_key(tree2_project, m_drag_from_details, [](forms::Node& n) {
    const std::string t = DMDetailsIdentity(n).type;
    return t == "BUTTON" || t == "MESS" || t == "TLOC" || t == "SELECT";
  });
  delete_key(tree_avail_proj, m_drag_from_avail_proj, [](forms::Node& n) {
    const std::string t = AvailProjIdentity(n).type;
    return t == "SRVONLY_PROJECT" || t == "CLIONLY_PROJECT" || t == "CLISRV_PROJECT";
  });

  // The generation tree: marks with Shift and Ctrl, Delete, the buttons.
  tree_generate.KeyDown += [this](int& key, int) {
    if (key == 17) m_gen_ctrl_down = true;
    if (key == 16) m_gen_shift_down = true;
    m_gen_anchor_node = tree_generate.SelectedItem();
    forms::Node* n = tree_generate.SelectedItem();
    if (key == 46 && n && n->Key() != "Code Generation Request" && n->Image != "MOD_GENERATING") {
      m_drag_from_generate = true;
      TrashDragDrop(tree_generate);
    }
  };
  tree_generate.KeyUp += [this](int& key, int) {
    if (key == 17) m_gen_ctrl_down = false;
    if (key == 16) m_gen_shift_down = false;
    m_gen_anchor_node = nullptr;
  };
  tree_generate.NodeClick += [this](forms::Node& n) { GenerateNodeClick(n); };
  tree_generate.Expand += [this](forms::Node& n) {
    tree_generate.SetSelectedItem(&n);
    GenerateNodeClick(n);
  };
  tree_generate.Collapse += [this](forms::Node& n) {
    forms::Node* sel = tree_generate.SelectedItem();
    if (sel && sel->Key() == "Code Generation Request")
      sel->SetExpanded(true);
    else
      tree_generate.SetSelectedItem(&n);
    GenerateNodeClick(n);
  };
  tree_generate.GotFocus += [this] {
    if (tree_generate.Count() < 2) {
      com_generate.SetEnabled(false);
      com_gen_status.SetEnabled(false);
    }
  };
  com_generate.Click += [this] { GenerateClick(); };
  com_gen_status.Click += [this] { GenStatusClick(); };
}

}  // namespace project_manager
