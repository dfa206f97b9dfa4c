#include "design/builder/mainwindow/main_window.h"

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/maintenance_form.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/options_dialog.h"
#include "design/builder/columns/column_form.h"
#include "design/builder/keys/pk_form.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/guide/aid_windows.h"
#include "design/builder/guide/step_aid.h"
#include "design/builder/mainwindow/customize_toolbars.h"
#include "design/builder/mainwindow/popup_menus.h"
#include "design/builder/mainwindow/project_commands.h"
#include "design/builder/mainwindow/status_windows.h"
#include "design/builder/mainwindow/toolbar_buttons.h"
#include "design/builder/mainwindow/toolbar_layout.h"
#include "design/builder/wizards/def_form.h"
#include "design/builder/wizards/dm_prop.h"
#include "design/builder/wizards/form_fldmt.h"
#include "design/builder/wizards/newcon_wizard.h"
#include "design/builder/wizards/select_crit.h"
#include "design/builder/appservices/session.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/views/view_form.h"
#include "design/builder/connections/connection.h"
#include "design/builder/connections/data_forms.h"
#include "design/builder/connections/define_form.h"
#include "design/builder/local_fields/local_field_form.h"
#include "design/builder/module_parts/command_button.h"
#include "design/builder/module_parts/message.h"
#include "design/builder/module_parts/selection_criteria.h"
#include "design/builder/project/project_windows.h"
#include "design/builder/project/server_package.h"
#include "design/builder/project_files/client_project.h"
#include "design/builder/project_files/generation_status.h"
#include "platform/forms/types.h"

namespace mainwindow {

namespace forms = platform::forms;

namespace {

struct MenuDef {
  const char* name;
  const char* parent;
  const char* caption;
  int key = 0;
  int shift = 0;
};

constexpr int kCtrl = forms::vbCtrlMask;

// The menus of the window in menu order.
const MenuDef kMenus[] = {
    {"file_menu", "", "&File"},
    {"prjnw_m_item", "file_menu", "Ne&w Project..."},
    {"prjop_m_item", "file_menu", "&Open Project...", 'O', kCtrl},
    {"prjde_m_item", "file_menu", "D&elete Project..."},
    {"file_sep_1", "file_menu", "-"},
    {"file_com_first", "file_menu", "&First Record", 'F', kCtrl},
    {"file_com_prev", "file_menu", "&Previous Record", 'P', kCtrl},
    {"file_com_next", "file_menu", "&Next Record", 'N', kCtrl},
    {"file_com_last", "file_menu", "&Last Record", 'L', kCtrl},
    {"file_com_save", "file_menu", "&Save Record", 'S', kCtrl},
    {"file_com_delete", "file_menu", "&Delete Record"},
    {"file_com_first_page", "file_menu", "S&tart Search"},
    {"file_com_next_page", "file_menu", "Next Page of &Records"},
    {"file_com_close", "file_menu", "&Close Window"},
    {"file_sep_2", "file_menu", "-"},
    {"project1_item", "file_menu", "&1"},
    {"project2_item", "file_menu", "&2"},
    {"project3_item", "file_menu", "&3"},
    {"project4_item", "file_menu", "&4"},
    {"project5_item", "file_menu", "&5"},
    {"file_sep_3", "file_menu", "-"},
    {"exit_item", "file_menu", "E&xit"},

    {"edit_menu", "", "&Edit"},
    {"cut_item", "edit_menu", "Cu&t", 'X', kCtrl},
    {"copy_item", "edit_menu", "&Copy", 'C', kCtrl},
    {"paste_item", "edit_menu", "&Paste", 'V', kCtrl},
    {"edit_sep_1", "edit_menu", "-"},
    {"edit_com_attributes", "edit_menu", "Edit &Attributes"},
    {"edit_com_new_record", "edit_menu", "&Insert Record Mode"},
    {"edit_com_undo", "edit_menu", "&Undo Record"},

    {"view_menu", "", "&View"},
    {"workaid_item", "view_menu", "&Workflow Start Aid"},
    {"genstat_item", "view_menu", "S&how Generation Status...", 'G', kCtrl},
    {"view_sep_1", "view_menu", "-"},
    {"dictaid_item", "view_menu", "Dictionary &Start Aid"},
    {"dictlegend_item", "view_menu", "Dictionary &Legend"},
    {"view_sep_2", "view_menu", "-"},
    {"desaid_item", "view_menu", "Project/Design Start &Aid"},
    {"deslegend_item", "view_menu", "Project/Design Le&gend"},
    {"view_sep_3", "view_menu", "-"},
    {"tbar1_item", "view_menu", "Toolbar&1"},
    {"tbar2_item", "view_menu", "Toolbar&2"},
    {"view_sep_4", "view_menu", "-"},
    {"curr_db_view_item", "view_menu", "Current DB &View"},
    {"currtab_item", "view_menu", "&Current Settings..."},
    {"modtbar_item", "view_menu", "Customize &Toolbars..."},
    {"options_item", "view_menu", "&Options..."},

    {"project_menu", "", "&Project"},
    {"prjup_m_item", "project_menu", "&Project Options...", 'H', kCtrl},
    {"openvb_m_item", "project_menu", "&Open Visual Basic...", 118 /* F7 */},
    {"openalx_m_item", "project_menu", "&Open ActiveX Control Pad..."},
    {"srvcom_m_item", "project_menu", "S&how Server COM Objects..."},
    {"project_sep_1", "project_menu", "-"},
    {"prjad_m_item", "project_menu", "&Add Design Module to Project...", 'M', kCtrl},
    {"prjre_m_item", "project_menu", "&Remove from Project"},
    {"project_sep_2", "project_menu", "-"},
    {"prjms_m_item", "project_menu", "Application &Menu Structure"},
    {"prjadd_m_item", "prjms_m_item", "&Add as Menu Item"},
    {"prjrem_m_item", "prjms_m_item", "&Remove as Menu Item"},
    {"prjms_sep_1", "prjms_m_item", "-"},
    {"prjdd_m_item", "prjms_m_item", "De&livered Data..."},
    {"prjrd_m_item", "prjms_m_item", "Re&turned Data..."},
    {"prjnc_m_item", "prjms_m_item", "&New Module Connection..."},
    {"prjdc_m_item", "prjms_m_item", "&Delete Module Connection"},
    {"project_sep_3", "project_menu", "-"},
    {"prjcg_m_item", "project_menu", "&Code Generation"},
    {"prjadg_m_item", "prjcg_m_item", "&Add to Generation List"},
    {"prjreg_m_item", "prjcg_m_item", "&Remove from Generation List"},
    {"prjscg_m_item", "prjcg_m_item", "Start &Code Generation"},
    {"prjsgs_m_item", "prjcg_m_item", "&Show Generation Status..."},
    {"project_sep_4", "project_menu", "-"},
    {"prjmk_m_item", "project_menu", "Ma&ke VB EXE File..."},
    {"prjrn_m_item", "project_menu", "R&un VB EXE File...", 'K', kCtrl},
    {"prjrnweb_m_item", "project_menu", "R&un Web Client..."},
    {"srvdll_m_item", "project_menu", "Ma&ke Server DLL File..."},
    {"srvexe_m_item", "project_menu", "Make Server &EXE File..."},
    {"project_sep_6", "project_menu", "-"},
    {"prjsplit_item", "project_menu", "Copy and &Split Project into Client/Server/MTS..."},

    {"dictionary_menu", "", "&Dictionary"},
    {"dict_new_submenu", "dictionary_menu", "&New"},
    {"tabma_m_item", "dict_new_submenu", "&Table...", 'T', kCtrl},
    {"vwtma_m_item", "dict_new_submenu", "&View...", 'W', kCtrl},
    {"domma_m_item", "dict_new_submenu", "&Domain...", 'D', kCtrl},
    {"fmtma_m_item", "dict_new_submenu", "&Format...", 'Y', kCtrl},
    {"locma_m_item", "dict_new_submenu", "&Combo Box...", 'Q', kCtrl},
    {"dictionary_sep_0", "dictionary_menu", "-"},
    {"dict_edit_submenu", "dictionary_menu", "&Edit Table/View"},
    {"dictprop_m", "dict_edit_submenu", "&Properties..."},
    {"dictpkey_m", "dict_edit_submenu", "Primary &Key..."},
    {"dictvcols_m", "dict_edit_submenu", "&View Columns..."},
    {"dict_edit_sep_1", "dict_edit_submenu", "-"},
    {"dictnew_item_m", "dict_edit_submenu", "&New Column..."},
    {"dictedit_item_m", "dict_edit_submenu", "&Edit Item..."},
    {"dictdel_item_m", "dict_edit_submenu", "&Delete Column"},
    {"dict_editobj_m", "dictionary_menu", "Ed&it Item"},
    {"dictionary_sep_1", "dictionary_menu", "-"},
    {"dict_rship_submenu", "dictionary_menu", "&Relationships"},
    {"dictedit_fkey_m", "dict_rship_submenu", "&Edit Foreign Key..."},
    {"dictnew_rship_m", "dict_rship_submenu", "&New Relationship..."},
    {"dictdel_rship_m", "dict_rship_submenu", "&Delete Relationship"},
    {"dictionary_sep_2", "dictionary_menu", "-"},
    {"dict_ole_submenu", "dictionary_menu", "OLE &Server"},
    {"dict_addtloc_m", "dict_ole_submenu", "Add &Local Workspace..."},
    {"dicvb432_m_item", "dict_ole_submenu", "&Open VB, Dictionary Project..."},
    {"dicmk_m_item", "dict_ole_submenu", "&Make Dictionary OLE DLL File..."},
    {"dict_ole_sep_1", "dict_ole_submenu", "-"},
    {"dictadd_ole_m", "dict_ole_submenu", "&Add to OLE Server"},
    {"dictrem_ole_m", "dict_ole_submenu", "&Remove from OLE Server"},
    {"dictsgen_m", "dict_ole_submenu", "Start &Code Generation"},
    {"dictstat_gen_m", "dict_ole_submenu", "&Show Generation Status..."},
    {"dictionary_sep_3", "dictionary_menu", "-"},
    {"dict_delobj_m", "dictionary_menu", "&Delete Item"},

    {"design_menu", "", "De&sign"},
    {"newdm_m_item", "design_menu", "&New Design Module...", 'B', kCtrl},
    {"edtdm_m_item", "design_menu", "&Edit Design Details"},
    {"dmprop_m_item", "edtdm_m_item", "&Properties...", 'J', kCtrl},
    {"dmmtab_m_item", "edtdm_m_item", "&Maintain M TAB..."},
    {"dmcliref_m_item", "edtdm_m_item", "&Referenced From..."},
    {"dmform_m_item", "edtdm_m_item", "Define &Form...", 'R', kCtrl},
    {"dmselcrit_m_item", "edtdm_m_item", "&Selection Criteria..."},
    {"edtdm_sep_1", "edtdm_m_item", "-"},
    {"newitm_m_item", "edtdm_m_item", "&New Item..."},
    {"edtitm_m_item", "edtdm_m_item", "&Edit Item..."},
    {"delitm_m_item", "edtdm_m_item", "&Delete Item"},
    {"deldm_m_item", "design_menu", "&Delete Design Module"},

    {"window_item", "", "&Window"},

    {"help_menu", "", "&Help"},
    {"contents_item", "help_menu", "&Contents"},
    {"wflow_info", "help_menu", "PRAVIK &Workflow Information..."},
    {"mts_item", "help_menu", "&MTS and Remote OLE Support..."},
    {"avhelp_item", "help_menu", "Available &Online Help..."},
    {"search_item", "help_menu", "&Search for Help on..."},
    {"index_item", "help_menu", "&Index"},
    {"getstart_item", "help_menu", "&Getting started"},
    {"tutor_item", "help_menu", "&Tutorial"},
    {"jobaids_item", "help_menu", "&Job Aids"},
    {"about_item", "help_menu", "&About PRAVIK..."},
    {"help_sep_1", "help_menu", "-"},
    {"help_com_help", "help_menu", "&Field Level Help"},

    // The popup menus that the child windows open.
    {"mtab_popup_menu", "", "M_TAB Popup Menu"},
    {"mtab_popup_com_first", "mtab_popup_menu", "First Record"},
    {"mtab_popup_com_prev", "mtab_popup_menu", "Previous Record"},
    {"mtab_popup_com_next", "mtab_popup_menu", "Next Record"},
    {"mtab_popup_com_last", "mtab_popup_menu", "Last Record"},
    {"mtab_popup_sep_1", "mtab_popup_menu", "-"},
    {"mtab_popup_com_save", "mtab_popup_menu", "Save Record"},
    {"mtab_popup_com_delete", "mtab_popup_menu", "Delete Record"},
    {"mtab_popup_sep_2", "mtab_popup_menu", "-"},
    {"mtab_popup_com_attributes", "mtab_popup_menu", "Attributes"},
    {"mtab_popup_com_ext_1", "mtab_popup_menu", "Extended Form 1"},
    {"mtab_popup_com_ext_2", "mtab_popup_menu", "Extended Form 2"},
    {"mtab_popup_com_ext_3", "mtab_popup_menu", "Extended Form 3"},
    {"mtab_popup_com_ext_4", "mtab_popup_menu", "Extended Form 4"},
    {"mtab_popup_com_ext_5", "mtab_popup_menu", "Extended Form 5"},
    {"mtab_popup_com_ext_6", "mtab_popup_menu", "Extended Form 6"},
    {"mtab_popup_com_ext_7", "mtab_popup_menu", "Extended Form 7"},
    {"mtab_popup_com_ext_8", "mtab_popup_menu", "Extended Form 8"},
    {"mtab_popup_sep_3", "mtab_popup_menu", "-"},
    {"mtab_popup_com_close", "mtab_popup_menu", "Close Window"},
    {"mtab_popup_com_undo", "mtab_popup_menu", "Undo Record"},
    {"mtab_popup_sep_4", "mtab_popup_menu", "-"},
    {"mtab_popup_com_help", "mtab_popup_menu", "Field Level Help"},
    {"mtab_popup_sep_5", "mtab_popup_menu", "-"},
    {"mtab_popup_com_func_1", "mtab_popup_menu", "Custom Command 1"},
    {"mtab_popup_com_func_2", "mtab_popup_menu", "Custom Command 2"},
    {"mtab_popup_com_func_3", "mtab_popup_menu", "Custom Command 3"},
    {"mtab_popup_com_func_4", "mtab_popup_menu", "Custom Command 4"},
    {"mtab_popup_com_func_5", "mtab_popup_menu", "Custom Command 5"},
    {"mtab_popup_com_func_6", "mtab_popup_menu", "Custom Command 6"},
    {"mtab_popup_com_func_7", "mtab_popup_menu", "Custom Command 7"},
    {"mtab_popup_com_func_8", "mtab_popup_menu", "Custom Command 8"},
    {"mtab_ext_popup_menu", "", "M_TAB Popup Menu (EXT 1-8)"},
    {"mtab_ext_popup_com_ok", "mtab_ext_popup_menu", "Return to Main Form"},
    {"mtab_ext_popup_com_undo", "mtab_ext_popup_menu", "Undo Record"},
    {"mtab_ext_popup_com_help", "mtab_ext_popup_menu", "Field Level Help"},
    {"mtab_ext_popup_sep_1", "mtab_ext_popup_menu", "-"},
    {"mtab_ext_popup_com_func_1", "mtab_ext_popup_menu", "Custom Command 1"},
    {"mtab_ext_popup_com_func_2", "mtab_ext_popup_menu", "Custom Command 2"},
    {"mtab_ext_popup_com_func_3", "mtab_ext_popup_menu", "Custom Command 3"},
    {"mtab_ext_popup_com_func_4", "mtab_ext_popup_menu", "Custom Command 4"},
    {"mtab_ext_popup_com_func_5", "mtab_ext_popup_menu", "Custom Command 5"},
    {"mtab_ext_popup_com_func_6", "mtab_ext_popup_menu", "Custom Command 6"},
    {"mtab_ext_popup_com_func_7", "mtab_ext_popup_menu", "Custom Command 7"},
    {"mtab_ext_popup_com_func_8", "mtab_ext_popup_menu", "Custom Command 8"},
    {"stab_popup_menu", "", "S_TAB Popup Menu"},
    {"stab_popup_com_first_page", "stab_popup_menu", "Start Search"},
    {"stab_popup_com_next_page", "stab_popup_menu", "Next Page"},
    {"stab_popup_com_attributes", "stab_popup_menu", "Edit Attributes"},
    {"stab_popup_com_new_record", "stab_popup_menu", "Insert Record"},
    {"stab_popup_com_close", "stab_popup_menu", "Close Window"},
    {"stab_popup_com_help", "stab_popup_menu", "Field Level Help"},
    {"btab_popup_menu", "", "B_TAB Popup Menu"},
    {"btab_popup_ComRelTables", "btab_popup_menu", "Related Tables..."},
    {"btab_popup_ComAttr", "btab_popup_menu", "Attributes..."},
    {"btab_popup_ComFindSendCols", "btab_popup_menu", "Find Sending Columns..."},
    {"btab_popup_ComFindRecCols", "btab_popup_menu", "Find Receiving Columns..."},
    {"btab_popup_sep_1", "btab_popup_menu", "-"},
    {"btab_popup_com_save", "btab_popup_menu", "Save"},
    {"btab_popup_ComGen", "btab_popup_menu", "Create Form And Code"},
    {"btab_popup_sep_2", "btab_popup_menu", "-"},
    {"btab_popup_com_close", "btab_popup_menu", "Close Window"},
    {"btab_popup_sep_3", "btab_popup_menu", "-"},
    {"btab_popup_com_help", "btab_popup_menu", "Field Level Help"},
};

constexpr const char* kPopupMenus[] = {"mtab_popup_menu", "mtab_ext_popup_menu", "stab_popup_menu", "btab_popup_menu"};

constexpr const char* kArrangeCaptions[] = {"&Cascade", "Tile &Horizontal", "Tile &Vertical", "Arrange &Icons"};

}  // namespace

MainMenu::MainMenu() : MdiForm("MAINMENU") {
  Caption = "PRAVIK, Builder";
  dictionary_manager::gPopupMenuItem = [](const std::string& name) -> forms::MenuItem& {
    return popup_menu_form().M(name);
  };
  for (const MenuDef& m : kMenus) AddMenu(m.name, m.parent, m.caption, m.key, m.shift);
  for (const char* p : kPopupMenus) menu_by_name_[p]->SetVisible(false);
  for (int i = 0; i < 4; ++i) {
    auto item =
        std::make_unique<forms::MenuItem>(this, "window_arrange", menu_by_name_["window_item"], kArrangeCaptions[i], i);
    item->Click += [this, i] { Arrange(i); };
    menus_.push_back(std::move(item));
  }
  menu_by_name_["window_item"]->WindowList = true;

  for (int row = 0; row < 2; ++row) {
    auto& bar = tool_bar.Load(row);
    // Borderless strips across the client area, row 1 above row 2.
    bar.Align = 1;
    bar.BorderStyle = 0;
    bar.Height = 420;
    bar.SetVisible(true);
  }
  for (const ToolbarButton& b : ToolbarCatalogue()) {
    auto array = std::make_unique<forms::ControlArray<forms::Image>>(this, b.control);
    for (int row = 0; row < 2; ++row) {
      auto& image = array->Load(row);
      image.SetContainer(&tool_bar[row]);
      image.Left = b.initial_left;
      image.Top = 25;
      image.Width = 360;
      image.Height = 330;
    }
    image_by_name_[b.control] = array.get();
    images_.push_back(std::move(array));
  }
  status_bar.Align = 2;
  status_bar.Height = 300;
  for (forms::Control* p : std::initializer_list<forms::Control*>{&status_bar_info, &percent_ind, &curr_table,
                                                                  &curr_module, &curr_bblock, &com_show_curr_tables})
    p->SetContainer(&status_bar);
  percent_ind.SetVisible(false);
  for (int i = 0; i < 2; ++i) toolbar_timer.Load(i);

  LoadEvent += [this] { StartUp(); };
  Activate += [this] { StartGuidedTour(); };
  Resize += [this] { LayoutBars(); };
  QueryUnload += [this](bool& cancel, int) { ExitQuery(cancel); };
  UnloadEvent += [this](bool&) { OnUnload(); };
  bitmaps_ = std::make_unique<ToolbarBitmaps>();
  WireRecordCommands();
  WireMenus();
  WireToolbarButtons();
  WireHelpMenu();
  WireStatusBar();
  WireDictionaryAndDesignMenus();
}

CurrDbView& MainMenu::CurrDbViewWindow() {
  if (!curr_db_view_) {
    curr_db_view_ = std::make_unique<CurrDbView>();
    curr_db_view_->LoadEvent += [this] {
      // Where it was last, else in the middle of the screen: never over the
      // main window's menu bar at the screen's corner.
      if (db_view_left_ != 0) curr_db_view_->Move(db_view_left_, db_view_top_);
      else appservices::CentreOnScreen(*curr_db_view_);
    };
    curr_db_view_->UnloadEvent += [this](bool&) {
      db_view_left_ = curr_db_view_->Left;
      db_view_top_ = curr_db_view_->Top;
      M("curr_db_view_item").Checked = false;
    };
  }
  return *curr_db_view_;
}

void MainMenu::ToggleCurrDbView() {
  if (M("curr_db_view_item").Checked) {
    CurrDbViewWindow().Unload();
    M("curr_db_view_item").Checked = false;
    return;
  }
  CurrDbView& window = CurrDbViewWindow();
  window.Show();
  window.curr_view.Caption = appservices::gVsCurrView;
  M("curr_db_view_item").Checked = true;
}

void MainMenu::WireStatusBar() {
  com_show_curr_tables.Caption = "...";
  for (forms::Panel3D* p : {&curr_module, &curr_bblock, &status_bar_info}) {
    p->MouseMove += [](int, int, forms::Twips, forms::Twips) { appservices::WOLK_ResetStatusBar("ALL"); };
    p->MouseDown += [](int, int, forms::Twips, forms::Twips) { appservices::WOLK_ResetStatusBar("ALL"); };
  }
  com_show_curr_tables.MouseMove += [this](int, int, forms::Twips, forms::Twips) {
    if (status_bar_info.Caption == " Show current settings") return;
    appservices::WOLK_ResetStatusBar("ALL");
    status_bar_info.Caption = " Show current settings";
  };
  com_show_curr_tables.Click += [] { ShowCurrentSettings(); };
  M("currtab_item").Click += [] { ShowCurrentSettings(); };
  M("curr_db_view_item").Click += [this] { ToggleCurrDbView(); };
  appservices::gShowColorOptions = [] {
    ColorOptions window;
    window.Show(forms::vbModal);
  };
  appservices::gLayoutMainWindowBars = [] {
    if (auto* frame = dynamic_cast<MainMenu*>(appservices::gVoMdiFrame)) frame->LayoutBars();
  };
  // The windows of the guided workflow that the start-up windows open.
  appservices::gShowWorkflowStartAid = [] { guide::ShowWorkflowStartAid(); };
  appservices::gShowGuideModal = [](const std::string& id) { guide::ShowGuideModal(id); };
  appservices::gAddCodeGenRequest = [](const std::string& name) { project_manager::design_tviews().AddToCodeGen(name); };
  // The generation status window keeps the marked modules, loaded hidden.
  appservices::gAddGenerationCandidate = [](const std::string& name) {
    forms::ListBox& list = project_files::prj_progress().dm_cand;
    for (int i = 0; i < list.ListCount(); ++i)
      if (list.List(i) == name) return;
    list.AddItem(name);
  };
  appservices::gRemoveGenerationCandidate = [](const std::string& name) {
    project_files::prj_progress().RemoveCandidate(name);
  };
  columns::InstallColumnProcedures();
  // The windows the Project and Design Manager opens on a design module.
  project_manager::gExplorerProcedures = {
      module_parts::cmdma_ms_OpenForm,
      module_parts::msgms_ms_OpenForm,
      local_fields::tlcma_ms_OpenForm,
      module_parts::selma_ms_OpenForm,
      connections::conma_ms_OpenForm,
      connections::dtdma_bs_OpenForm,
      connections::dtrma_bs_OpenForm,
      [] {
        project::NewProject window;
        window.Show(forms::vbModal);
      },
      [](std::string& p) { return project::OpenProject(p); },
      [] { ShowNewModuleWizard(); },
      [] { ShowAddModuleWizard(); },
      [](const std::string& key, const std::string& mode, int& status, std::string& message) {
        project_files::bldrRemoveModuleFromProject(key, mode, status, message);
      },
      [](const std::string& p, std::string& ok) {
        project::DelProj window;
        window.DeleteProject(p, ok);
      },
      [] {
        auto* frame = dynamic_cast<MainMenu*>(appservices::gVoMdiFrame);
        return frame ? frame->DictDLLChanged() : std::string("Undefined");
      }};
  project_manager::gExplorerProcedures.select_client = wizards::ShowSelectCrit;
  project_manager::gExplorerProcedures.new_connection = wizards::ShowNewConnWizard;
  project_manager::gExplorerProcedures.properties = wizards::ShowDmProp;
  project_manager::gExplorerProcedures.define_form = [](const std::string& module, const std::string& block,
                                                        const std::string& table) {
    wizards::ShowDefForm(module, block, table);
  };
  project_manager::gExplorerProcedures.form_field = wizards::ShowFormFldmt;
  project_manager::gExplorerProcedures.open_tool = [](const std::string& tool) {
    auto* frame = dynamic_cast<MainMenu*>(appservices::gVoMdiFrame);
    if (!frame) return;
    if (tool == "VB") return frame->OpenVisualBasicOnProject();
    frame->OpenRunHtmFile(tool);
  };
  project_manager::gExplorerProcedures.package_data_source = [](const std::string& package, std::string& datasource,
                                                                std::string& username, std::string& password) {
    project::SprojDsource window;
    window.ServerProject = package;
    window.DataSource = datasource;
    window.DSUserName = username;
    window.DSPassword = password;
    window.Show(forms::vbModal);
    datasource = window.DataSource;
    username = window.DSUserName;
    password = window.DSPassword;
  };
  keys::InstallKeyProcedures();
  views::InstallViewProcedures();
  InstallDictManagerProcedures();
}

MainMenu::~MainMenu() {
  customize_.reset();
  dictionary_manager::gPopupMenuItem = nullptr;
  dictionary_manager::gColumnProcedures = {};
  project_manager::gExplorerProcedures = {};
  RemoveDictManagerProcedures();
  ResetPopupMenuForm();
  if (appservices::gVoStatusLabel == status_label_.get()) appservices::gVoStatusLabel = nullptr;
  if (appservices::gVoCurrDbView == curr_db_view_.get()) appservices::gVoCurrDbView = nullptr;
  curr_db_view_.reset();
  guide::ResetAidWindows();
  if (appservices::gVoToolbarBitmaps == bitmaps_.get()) appservices::gVoToolbarBitmaps = nullptr;
  // The explorers are children of this window.
  dictionary_manager::ResetDictTviews();
  project_manager::ResetDesignTviews();
  if (appservices::gVoMdiFrame == this) appservices::gVoMdiFrame = nullptr;
}

TbarButtonDrag& MainMenu::CustomizeToolbars() {
  if (!customize_) customize_ = std::make_unique<TbarButtonDrag>(*this);
  return *customize_;
}

void MainMenu::AddMenu(const std::string& name, const std::string& parent, const std::string& caption, int key,
                       int shift) {
  forms::MenuItem* up = parent.empty() ? nullptr : menu_by_name_.at(parent);
  auto item = std::make_unique<forms::MenuItem>(this, name, up, caption);
  item->ShortcutKey = key;
  item->ShortcutShift = shift;
  menu_by_name_[name] = item.get();
  menus_.push_back(std::move(item));
}

void MainMenu::LayoutBars() {
  forms::Twips top = 0, bottom = ScaleHeight();
  for (forms::PictureBox* bar : {&tool_bar[0], &tool_bar[1]}) {
    bar->Width = ScaleWidth();
    if (bar->Visible() && bar->Align == 1) {
      bar->Top = top;
      top += bar->Height;
    }
  }
  status_bar.Width = ScaleWidth();
  if (status_bar.Visible() && status_bar.Align == 2) {
    bottom -= status_bar.Height;
    status_bar.Top = bottom;
  } else if (status_bar.Visible()) {
    status_bar.Top = top;
    top += status_bar.Height;
  }
  for (forms::PictureBox* bar : {&tool_bar[1], &tool_bar[0]})
    if (bar->Visible() && bar->Align == 2) {
      bottom -= bar->Height;
      bar->Top = bottom;
    }
  // The status bar's panels in one row, the status text taking what the
  // others leave; the progress gauge over the right end of the status text.
  const forms::Twips y = 15, h = status_bar.Height - 30;
  forms::Twips right = status_bar.Width - 30;
  for (auto [c, w] : {std::pair<forms::Control*, forms::Twips>{&com_show_curr_tables, 420},
                      {&curr_bblock, 1200}, {&curr_module, 2400}, {&curr_table, 2400}}) {
    right -= w;
    c->Move(right, y, w, h);
    right -= 30;
  }
  status_bar_info.Move(30, y, std::max<forms::Twips>(600, right - 30), h);
  percent_ind.Move(std::max<forms::Twips>(30, right - 2400), y, std::min<forms::Twips>(2400, right - 30), h);
}

forms::MenuItem& MainMenu::M(const std::string& name) { return dynamic_cast<forms::MenuItem&>(Ctl(name)); }

forms::Image& MainMenu::ToolbarImage(const std::string& control, int row) { return (*image_by_name_.at(control))[row]; }

}  // namespace mainwindow
