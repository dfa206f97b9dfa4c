// The Dictionary and Design menus: their state computed when they open from
// the explorers' selections, and the items that hand a command word to the
// explorers' dispatchers.
#include <algorithm>
#include <string>
#include <vector>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/session.h"
#include "design/builder/dict_domains/domain_forms.h"
#include "design/builder/dict_lists/combo_box_form.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/mainwindow/main_window.h"
#include "design/builder/mtab/design_module_data.h"
#include "design/builder/mtab/mtab_form.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/stab/select_module_data.h"
#include "design/builder/stab/stab_form.h"
#include "design/builder/tables/table_form.h"
#include "design/builder/views/view_form.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"
#include "platform/forms/tree.h"

namespace mainwindow {

namespace forms = platform::forms;

namespace {

// The selected node of a details tree; its root stands for the tree's
// second node, which becomes the selection.
forms::Node* DetailsSelection(forms::TreeView& tree, std::initializer_list<const char*> roots) {
  forms::Node* n = tree.SelectedItem();
  if (!n) return nullptr;
  for (const char* root : roots)
    if (n->Key() == root && tree.Count() >= 2) {
      tree.SetSelectedItem(&tree.Item(2));
      return tree.SelectedItem();
    }
  return n;
}

// A building block of the modules that Maintain M TAB maintains.
bool IsMasterTableBlock(const std::string& block) {
  const std::vector<std::string>& blocks = mtab::MtabFamily().blocks;
  return std::find(blocks.begin(), blocks.end(), block) != blocks.end();
}

}  // namespace

void MainMenu::DictionaryMenuOpened() {
  CommonMenuSteps();
  auto set = [this](const char* item, const std::string& caption, bool enabled) {
    M(item).Caption = caption;
    M(item).SetEnabled(enabled);
  };
  M("dict_edit_submenu").Caption = "&Edit Table/View";
  M("dict_editobj_m").Caption = "Ed&it Item...";
  M("dict_delobj_m").Caption = "&Delete Item";
  const bool version_ok = gVsVbVersion == "VB432" || gVsVbVersion == "VB5";
  auto finish = [&] {
    if (!version_ok) {
      M("dicmk_m_item").SetEnabled(false);
      M("dicvb432_m_item").SetEnabled(false);
    }
  };
  if (appservices::gVsProject.empty()) {
    for (const char* item : {"dict_new_submenu", "dict_edit_submenu", "dict_editobj_m", "dict_rship_submenu",
                             "dict_ole_submenu", "dict_delobj_m"})
      M(item).SetEnabled(false);
    return finish();
  }
  for (const char* item : {"dict_new_submenu", "dict_edit_submenu", "dict_rship_submenu", "dict_ole_submenu"})
    M(item).SetEnabled(true);
  for (const char* item : {"dict_editobj_m", "dict_delobj_m", "dictprop_m", "dictpkey_m", "dictvcols_m",
                           "dict_addtloc_m", "dicvb432_m_item", "dicmk_m_item", "dictsgen_m", "dictstat_gen_m"})
    M(item).SetEnabled(false);
  const std::pair<const char*, const char*> defaults[] = {
      {"dictnew_item_m", "&New Item..."},          {"dictedit_item_m", "&Edit Item..."},
      {"dictdel_item_m", "&Delete Item"},          {"dictedit_fkey_m", "&Edit Foreign Key..."},
      {"dictnew_rship_m", "&New Relationship..."}, {"dictdel_rship_m", "&Delete Relationship"},
      {"dictadd_ole_m", "&Add to OLE Server"},     {"dictrem_ole_m", "&Remove from OLE Server"}};
  for (auto [item, caption] : defaults) set(item, caption, false);

  auto& dict = dictionary_manager::dict_tviews();
  forms::Node* root = dict.tree_dictdll.Find("OLETables#");
  const bool generating = root && root->Image == "TABLE_GENERATING";
  auto ole_state = [&] {
    if (!generating)
      for (const char* item : {"dict_addtloc_m", "dicvb432_m_item", "dicmk_m_item"}) M(item).SetEnabled(true);
    M("dictsgen_m").SetEnabled(dict.com_generate.Enabled());
    M("dictstat_gen_m").SetEnabled(dict.com_gen_status.Enabled());
  };
  ole_state();
  if (appservices::gVsCurrTable.empty() && appservices::gVsCurrView.empty()) return finish();

  if (forms::Node* n = DetailsSelection(dict.tree_twdetails, {"Table#", "View#"})) {
    auto id = dictionary_manager::TWDetailsIdentity(*n);
    if (!id.object_type.empty()) {
      M("dict_edit_submenu").Caption = "&Edit " + id.object_type + " " + id.table;
      for (const char* item : {"dictprop_m", "dictpkey_m", "dictvcols_m"}) M(item).SetEnabled(true);
      M("dictpkey_m").SetVisible(id.object_type == "Table");
      M("dictvcols_m").SetVisible(id.object_type != "Table");
      if (id.type == "COLUMN" && id.object_type == "Table") {
        set("dictnew_item_m", "&New Column...", true);
        set("dictedit_item_m", "&Edit Column " + id.identity + "...", true);
        set("dictdel_item_m", "&Delete Column " + id.identity, true);
      } else if ((id.type == "COLUMN_ROOT" || id.type == "COLUMN_NEW") && id.object_type == "Table") {
        set("dictnew_item_m", "&New Column...", true);
      } else if (id.type == "CONN") {
        set("dictedit_item_m", "&Edit Foreign Key from " + id.table + " to " + id.identity + "...", true);
      }
    }
  }
  std::string object, object_type;
  if (forms::Node* n = dict.tree_dictman.SelectedItem()) {
    auto id = dictionary_manager::TreeDictManIdentity(*n);
    if (id.type == "OBJECT") {
      object = id.object;
      object_type = id.object_type;
      if (id.object_type != "Table" && id.object_type != "View")
        set("dict_editobj_m", "&Edit " + id.object_type + " " + id.object + "...", true);
      set("dict_delobj_m", "&Delete " + id.object_type + " " + id.object, true);
    }
  }
  std::string rship_type, rship_tag;
  if (forms::Node* n = dict.tree_relships.SelectedItem()) {
    auto id = dictionary_manager::TreeRelShipsIdentity(*n);
    rship_type = id.type;
    rship_tag = n->Tag;
    const std::string p = n->Parent() ? n->Parent()->Tag : std::string();
    if (id.type == "CONN_TABLE") {
      set("dictedit_fkey_m", "&Edit Foreign Key from " + p + " to " + rship_tag + "...", true);
      set("dictdel_rship_m", "&Delete Relationship from " + p + " to " + rship_tag, true);
    }
    if (id.type == "TABLE_ROOT" || id.type == "CONN_TABLE")
      set("dictadd_ole_m", "&Add " + rship_tag + " to OLE Server", true);
  }
  if (forms::Node* n = dict.tree_dictdll.SelectedItem()) {
    ole_state();
    static const char* kFixed[] = {"OLE Server", "OLETables#", "OLE Server#MakeDLL", "OLE Server#OpenVB",
                                   "OLE Server#Add"};
    bool fixed = false;
    for (const char* k : kFixed) fixed = fixed || n->Key() == k;
    if (!fixed && !generating) set("dictrem_ole_m", "&Remove " + n->Tag + " from OLE Server", true);
  }
  if ((object_type == "Table" || object_type == "View") && (rship_type == "TABLE_ROOT" || rship_type == "CONN_TABLE") &&
      rship_tag != object)
    set("dictnew_rship_m", "&New Relationship from " + rship_tag + " to " + object + "...", true);
  finish();
}

void MainMenu::DesignMenuOpened() {
  CommonMenuSteps();
  auto set = [this](const char* item, const std::string& caption, bool enabled) {
    M(item).Caption = caption;
    M(item).SetEnabled(enabled);
  };
  M("edtdm_m_item").Caption = "&Edit Design Details";
  const bool project = !appservices::gVsProject.empty();
  M("newdm_m_item").SetEnabled(project);
  const std::string& module = appservices::gVsCurrModule;
  if (!project || module.empty()) {
    set("edtdm_m_item", "&Edit Design Details", false);
    set("deldm_m_item", "&Delete Design Module", false);
    return;
  }
  set("edtdm_m_item", "&Edit " + module + " Design Details", true);
  set("deldm_m_item", "&Delete Design Module", false);
  M("dmprop_m_item").SetEnabled(true);
  M("dmmtab_m_item").SetEnabled(IsMasterTableBlock(appservices::gVsCurrBuildBlock));
  M("dmform_m_item").SetEnabled(true);
  const bool server = design::gVsProjectType == "ServerOnly";
  M("dmcliref_m_item").SetVisible(server);
  if (server) M("dmcliref_m_item").SetEnabled(true);
  M("dmform_m_item").Caption = server ? "Included &Columns..." : "Define &Form...";
  set("newitm_m_item", "&New Item...", false);
  set("edtitm_m_item", "&Edit Item...", false);
  set("delitm_m_item", "&Delete Item", false);

  auto& win = project_manager::design_tviews();
  if (forms::Node* n = DetailsSelection(win.tree2_project, {"MTAB#", "STAB#"})) {
    auto id = project_manager::DMDetailsIdentity(*n);
    if (!id.building_block.empty()) {
      M("dmselcrit_m_item").SetVisible(design::gVsProjectType == "ClientOnly" && id.building_block == "STAB");
      struct Kind {
        const char* type;
        const char* new_caption;
        const char* edit;
        const char* del;
      };
      static const Kind kKinds[] = {{"BUTTON", "&New Button...", "&Edit Button ", "&Delete Button "},
                                    {"MESS", "&New Message...", "&Edit Message ", "&Delete Message "},
                                    {"TLOC", "&New Local Field...", "&Edit Local Field ", "&Delete Local Field "},
                                    {"SELECT", "&New Sel.Criteria...", "&Edit Sel.Criteria ", "&Delete Sel.Criteria "}};
      if (id.type == "FORMFIELDS") set("edtitm_m_item", "&Edit Field " + id.identity + "...", true);
      if (id.type == "CONN")
        set("edtitm_m_item", "&Edit Connection from " + id.module + " to " + id.identity + "...", true);
      for (const Kind& k : kKinds) {
        const std::string t = k.type;
        if (id.type == t + "_ROOT" || id.type == t + "_NEW") set("newitm_m_item", k.new_caption, true);
        if (id.type == t) {
          set("newitm_m_item", k.new_caption, true);
          set("edtitm_m_item", k.edit + id.identity + "...", true);
          set("delitm_m_item", k.del + id.identity, true);
        }
      }
    }
  }
  if (forms::Node* n = win.tree_design.SelectedItem())
    if (project_manager::TreeDesignIdentity(*n).type == "MODULE")
      set("deldm_m_item", "&Delete Design Module " + module, true);
  if (server || appservices::gVsProjectClient == "VBS20")
    if (forms::Node* n = win.tree_project.SelectedItem())
      if (project_manager::TreeProjectIdentity(*n).type == "MODULE")
        set("deldm_m_item", "&Delete Design Module " + module, true);
}

void MainMenu::DeleteDesignModule() {
  const std::string module = platform::ToUpperAscii(appservices::gVsCurrModule);
  forms::Beep();
  if (forms::MsgBox("Important!\nBe aware of that Design Module " + module +
                        " will be removed from the current project and deleted from the Design Database.\n"
                        "Make sure that the module is removed from all other projects where it is used.\n"
                        "Proceed with the delete operation ?",
                    forms::vbYesNo | forms::vbQuestion, design::gVsAppTitle) != forms::vbYes)
    return;
  auto pointer = [](int p) { forms::Screen().SetMousePointer(p); };
  pointer(forms::vbHourglass);
  mtab::DesignModuleData& data =
      appservices::gVsCurrBuildBlock == "M_TAB" ? mtab::mtbma_data() : stab::stbma_data();
  const int slot = data.AddBufferSlot();
  data.SetBufferValue("DATA", "qvd_screen_general", "module_name", slot, module);
  auto failed = [&] {
    appservices::SetStatusText("");
    pointer(forms::vbDefault);
    forms::MsgBox("Delete of Design Module failed\r\n" + appservices::WOLK_SrvErrorText(), forms::vbExclamation,
                  design::gVsAppTitle);
  };
  std::string referencing, allowed = "Y";
  // A where-used check that could not read the design database deletes
  // nothing: the module might be in use.
  if (data.ChkDel(slot, referencing, allowed) != 0) return failed();
  if (allowed == "N") {
    pointer(forms::vbDefault);
    forms::MsgBox("Deletion of module " + module + " is not allowed.\n\nIs called/referenced from module " +
                      referencing + ".",
                  forms::vbExclamation, design::gVsAppTitle);
    return;
  }
  if (data.DeleteRecord(slot) != 0 || design::gVsIoStatus == "UNEXP_ERROR") return failed();
  auto& design_win = project_manager::design_tviews();
  design_win.AskRemoveModule = false;
  design_win.PopupAction("REM_MODULE");
  pointer(forms::vbDefault);
}

void MainMenu::WireDictionaryAndDesignMenus() {
  M("deldm_m_item").Click += [this] { DeleteDesignModule(); };
  M("dictionary_menu").Click += [this] { DictionaryMenuOpened(); };
  M("design_menu").Click += [this] { DesignMenuOpened(); };
  for (const char* menu : {"dictionary_menu", "design_menu"}) M(menu).SetsStateOnShortcut = true;
  // The New items open an empty form of their kind, on its own.
  using OpenRoutine = void (*)(const appservices::CallingContext&);
  const std::pair<const char*, OpenRoutine> new_items[] = {
      {"tabma_m_item", tables::tabma_ms_OpenForm},       {"vwtma_m_item", views::vwtma_ms_OpenForm},
      {"domma_m_item", dict_domains::domma_ms_OpenForm}, {"fmtma_m_item", dict_domains::fmtma_ms_OpenForm},
      {"locma_m_item", dict_lists::lotma_ms_OpenForm}};
  for (auto [item, open] : new_items)
    M(item).Click += [open] { open({"MAINMENUM", 0, "WOLK_TOP_MENU", appservices::gVoMdiFrame}); };
  const std::pair<const char*, const char*> dict_words[] = {
      {"dictprop_m", "TWDET_PROPERTIES"},     {"dictpkey_m", "TWDET_PKEY"},
      {"dictvcols_m", "TWDET_VCOLS"},         {"dictnew_item_m", "TWDET_NEW_ITEM"},
      {"dictedit_item_m", "TWDET_EDIT_ITEM"}, {"dictdel_item_m", "TWDET_DELETE_ITEM"},
      {"dict_editobj_m", "EDIT_OBJECT"},      {"dictedit_fkey_m", "EXPL_FOR_KEY"},
      {"dictnew_rship_m", "NEW_CONN"},        {"dictdel_rship_m", "DEL_CONN"},
      {"dict_addtloc_m", "ADD_TAB"},          {"dictadd_ole_m", "EXPL_GEN_REQUEST"},
      {"dictrem_ole_m", "REM_GEN"},           {"dictsgen_m", "START_GEN"},
      {"dictstat_gen_m", "STATUS_GEN"},       {"dict_delobj_m", "DEL_OBJECT"}};
  for (auto [item, word] : dict_words) {
    const std::string w = word;
    M(item).Click += [w] { dictionary_manager::dict_tviews().DictPopupAction(w); };
  }
  const std::pair<const char*, const char*> design_words[] = {
      {"dmprop_m_item", "DMDET_PROPERTIES"},  {"dmcliref_m_item", "DMDET_CLIENT_REF"},
      {"dmform_m_item", "DMDET_DEFINE_FORM"}, {"dmselcrit_m_item", "DMDET_SELECT_CLIENT"},
      {"newitm_m_item", "DMDET_NEW_ITEM"},    {"edtitm_m_item", "DMDET_EDIT_ITEM"},
      {"delitm_m_item", "DMDET_DELETE_ITEM"}};
  for (auto [item, word] : design_words) {
    const std::string w = word;
    M(item).Click += [w] { project_manager::design_tviews().PopupAction(w); };
  }
  // The master-table module's own window, with the current module as its
  // key, as the explorer opens it.
  M("dmmtab_m_item").Click += [] {
    if (!IsMasterTableBlock(appservices::gVsCurrBuildBlock)) return;
    mtab::mtbma_ms_OpenForm("NAVIGATOR", 0, "WOLK_TOP_MENU", appservices::gVoMdiFrame);
  };
}

}  // namespace mainwindow
