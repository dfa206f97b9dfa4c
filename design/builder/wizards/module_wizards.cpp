#include "design/builder/wizards/module_wizards.h"

#include "design/builder/guide/tour_state.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/session.h"
#include "design/builder/project_files/current_project.h"
#include "design/builder/project_manager/com_object_windows.h"
#include "design/builder/wizards/wizard_data.h"
#include "design/builder/wizards/wizard_layout.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/msgbox.h"

namespace wizards {

namespace forms = platform::forms;
using platform::ToLowerAscii;
using platform::ToUpperAscii;
using platform::Trim;

namespace {

bool ServerOnly() { return ServerOnlyProject(); }
bool ClientOnly() { return ClientOnlyProject(); }
bool WebClient() { return WebClientProject(); }

void Inform(const std::string& text) {
  forms::MsgBox(text, forms::vbOKOnly | forms::vbInformation, design::gVsAppTitle);
}

// The top of the STAB options on the basic properties page, under the
// base server's row.
constexpr forms::Twips kStabOptionsTop = 2820;

}  // namespace

NewModWizard::NewModWizard() : Form("newmod_wizard") {
  Caption = "Create a New Design Module (Basic Properties)";
  KeyPreview = true;
  frame_prop.Caption = " Basic Design Module Properties ";
  frame_define_form.Caption = " Form Columns ";
  // The label beside the caption box of the chosen tab.
  lists.txt_caption.Caption = "Caption:";
  frame_sel_crit.Caption = " Selection Criteria ";
  t_available.Caption = "Available Selection Columns:";
  t_included.Caption = "Included Selection Columns:";
  text_sel_crit.SetText(
      " Which selection criteria do you want on your form? Select an available column and click the \">\" button.");
  frame_conn.Caption = " Module Connections ";
  frame_button_fields.Caption = " Button Enabled In ";
  frame_finish.Caption = " Definition Completed ";
  frame_stab_options.Caption = " STAB Options ";
  frame_gen_options.Caption = " Generation Options ";
  // Each page holds its controls: a hidden page's controls cannot be reached.
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &opt_mtab, &opt_stab, &opt_stab_modal, &chk_conn,
           &t_base_table, &base_table, &base_server, &t_base_server, &com_showbaseCOM,
           &frame_stab_options, &text_prop, &com_back_prop, &com_next_prop, &com_cancel_prop, &com_hint_prop,
           &com_guide_prop})
    c->SetContainer(&frame_prop);
  for (forms::Control* c : std::initializer_list<forms::Control*>{&chk_upd_stab, &t_mtab_server, &mtab_server,
                                                                  &com_showbaseUpd})
    c->SetContainer(&frame_stab_options);
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &lists.available_col, &lists.included_col, &lists.tab_define_form, &lists.com_right_one,
           &lists.com_right_all, &lists.com_left_one, &lists.com_left_all, &lists.com_up, &lists.com_down,
           &text_define_form, &lists.txt_caption, &lists.main_caption, &colinfo_frame, &com_colinfo,
           &com_back_define_form, &com_next_define_form, &com_cancel_define_form, &com_hint_define_form, &com_guide_define_form})
    c->SetContainer(&frame_define_form);
  for (int k = 1; k <= 8; ++k) {
    lists.Included(k).SetContainer(&frame_define_form);
    TabCaption(k).SetContainer(&frame_define_form);
  }
  for (forms::Control* c : std::initializer_list<forms::Control*>{&t_descr, &t_domain, &t_dtype, &t_cntrl_type,
                                                                  &s_cntrl_type, &col_descr, &col_domain, &col_dtype,
                                                                  &col_cntrl})
    c->SetContainer(&colinfo_frame);
  for (forms::Control* c : std::initializer_list<forms::Control*>{&t_conn_module, &conn_module, &t_com_button,
                                                                  &com_button, &frame_button_fields, &com_back_conn,
                                                                  &com_next_conn, &com_cancel_conn})
    c->SetContainer(&frame_conn);
  for (forms::Control* c : std::initializer_list<forms::Control*>{&opt_allfld, &opt_keyfld, &opt_attrfld})
    c->SetContainer(&frame_button_fields);
  chk_conn.Caption = "Define Module Connection";
  t_conn_module.Caption = "Design Module to connect to:";
  t_com_button.Caption = "Use Command Button:";
  conn_module.Style = 2;
  com_button.Style = 2;
  for (int k = 1; k <= 8; ++k) com_button.AddItem(std::to_string(k));
  opt_allfld.Caption = "All Fields";
  opt_keyfld.Caption = "Key Fields";
  opt_attrfld.Caption = "Attribute Fields";
  opt_keyfld.SetValue(true);
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &text_sel_crit, &t_available, &t_included, &available_selcrit, &included_selcrit, &com_right_one_sel,
           &com_right_all_sel, &com_left_one_sel, &com_left_all_sel, &com_up_sel, &com_down_sel, &com_back_selcrit,
           &com_next_selcrit, &com_cancel_selcrit, &com_hint_selcrit, &com_guide_selcrit, &colinfo_frame_sel,
           &com_colinfo_sel})
    c->SetContainer(&frame_sel_crit);
  for (forms::Control* c : std::initializer_list<forms::Control*>{&t_descr_sel, &t_domain_sel, &t_dtype_sel,
                                                                  &t_cntrl_sel, &s_cntrl_sel, &col_descr_sel,
                                                                  &col_domain_sel, &col_dtype_sel, &col_cntrl_sel})
    c->SetContainer(&colinfo_frame_sel);
  t_descr_sel.Caption = "Descr.:";
  t_domain_sel.Caption = "Domain:";
  t_dtype_sel.Caption = "D.Type:";
  t_cntrl_sel.Caption = "Control Type:";
  selection_.EntryClicked = [this](const std::string& table, const std::string& column, const std::string& kind) {
    selection_column_.Show(table, column, kind);
    selection_column_.Remember(table, column, kind);
  };
  // In a client-only project the operator that the base server gives the
  // column; without a server object nothing. Elsewhere the column's domain.
  selection_column_.Third = [this](const std::string& table, const std::string& column, const ColumnInfoRow& row) {
    if (!ClientOnly()) return row[3];
    if (base_server.Text().find("DBEntity") == std::string::npos) return std::string();
    ServerCriterion s;
    GetServerSelection(ServerModuleOf(base_server.Text()), table, column, s);
    return SelectTypeWord(s.select_type, s.range_selection);
  };
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &module_name, &window_title, &mod_descr, &text_finish, &t_module_name, &t_window_title, &t_description,
           &chk_menu_item, &frame_gen_options, &com_finish, &com_next_finish, &com_back_finish, &com_cancel_finish,
           &com_hint_finish, &com_guide_finish})
    c->SetContainer(&frame_finish);
  for (forms::Control* c : std::initializer_list<forms::Control*>{&opt_gen_not, &opt_gen_novb})
    c->SetContainer(&frame_gen_options);
  opt_mtab.Caption = "Record Maintenance (MTAB)";
  opt_stab.Caption = "Record Selection (STAB)";
  opt_stab_modal.Caption = "Record Selection (STAB), Modal Window";
  opt_mtab.SetValue(true);
  base_table.Style = 2;
  base_server.Style = 2;
  mtab_server.Style = 2;
  t_base_table.Caption = "Base Table:";
  t_base_server.Caption = "Base Server COM Object:";
  t_mtab_server.Caption = "Updating Server COM Object:";
  com_showbaseCOM.Caption = "Show Object Properties...";
  com_showbaseUpd.Caption = "Show Object Properties...";
  com_showbaseUpd.SetEnabled(false);
  chk_upd_stab.Caption = "Enable Record Updates in Grid";
  chk_upd_stab.SetEnabled(false);
  text_prop.Locked = true;
  text_prop.SetText(" Select Building Block and Base Table.");
  com_back_prop.Caption = "< &Back";
  com_back_prop.SetEnabled(false);
  for (auto* b : {&com_next_prop, &com_next_define_form, &com_next_conn, &com_next_selcrit, &com_next_finish})
    b->Caption = "&Next >";
  for (auto* b : {&com_back_define_form, &com_back_conn, &com_back_selcrit, &com_back_finish}) b->Caption = "< &Back";
  for (auto* b : {&com_cancel_prop, &com_cancel_define_form, &com_cancel_conn, &com_cancel_selcrit,
                  &com_cancel_finish}) {
    b->Caption = "&Cancel";
    b->Cancel = true;
    b->Click += [this] { Unload(); };
  }
  for (auto* b : {&com_hint_prop, &com_hint_define_form, &com_hint_selcrit, &com_hint_finish}) b->Caption = "&Hint";
  com_next_finish.SetEnabled(false);
  com_finish.Caption = "&Finish";
  com_colinfo.Caption = "Show Column &Info";
  colinfo_frame.SetVisible(false);
  t_descr.Caption = "Descr.:";
  t_domain.Caption = "Domain:";
  t_dtype.Caption = "D.Type:";
  t_cntrl_type.Caption = "Control Type:";
  module_name.MaxLength = 7;
  window_title.MaxLength = 60;
  mod_descr.MaxLength = 60;
  t_module_name.Caption = "Module Name:";
  t_window_title.Caption = "Window Title:";
  t_description.Caption = "Description:";
  chk_menu_item.Caption = "Include as menu item in the Application Menu Structure";
  chk_menu_item.SetValue(forms::vbChecked);
  opt_gen_not.Caption = "Do not start Code Generation now";
  opt_gen_novb.Caption = "Generate Design Module immediately";
  opt_gen_not.SetValue(true);
  text_finish.Locked = true;
  text_finish.SetText(" Give your new Design Module a unique name.");
  for (auto* guide : {&com_guide_prop, &com_guide_define_form, &com_guide_selcrit, &com_guide_finish})
    guide->Caption = "Guide Me";
  Arrange();

  lists.IsMtab = [this] { return IsMtab(); };
  lists.EntrySelected = [this](int list) {
    forms::ListBox& box = list < 0 ? lists.available_col : lists.Included(list);
    if (box.ListIndex() < 0) return;
    std::string table, column;
    SplitColumnEntry(box.List(box.ListIndex()), table, column);
    const std::string kind = list < 0 ? "AVAIL" : "INCL";
    ShowColumnInfo(table, column, kind);
    if (!Trim(table).empty()) current_table_ = table;
    if (!Trim(column).empty()) current_column_ = column;
    current_kind_ = kind;
  };
  lists.EmptyListShown = [this] {
    current_table_.clear();
    current_column_.clear();
    current_kind_.clear();
    ShowColumnInfo("", "", "");
  };

  LoadEvent += [this] {
    first_activation_ = true;
    appservices::CentreOnScreen(*this);
    appservices::HideProgress();
    column_info_.clear();
    ListBaseTables();
    ShowPage(frame_prop, Caption);
    lists.ShowMainList();
    Present();
  };
  Activate += [this] {
    if (!first_activation_) return;
    first_activation_ = false;
    remembered_table_ = base_table.Text();
    RefreshPages("ALL");
  };
  KeyDown += [this](int& key, int shift) {
    if (key == 112) {
      appservices::glo_showHelpTopic("newmod_wiz");
    } else if (key == 71 && (shift & 4)) {
      if (frame_prop.Visible()) Guide("NEWDM_BASICS");
      else if (frame_define_form.Visible()) Guide(IsMtab() ? "MTAB_FORM" : "STAB_FORM");
      else if (frame_sel_crit.Visible()) Guide("NEWSTAB_SELCRIT");
      else if (frame_finish.Visible()) Guide("NEWDM_FINAL");
    }
  };

  for (auto* o : {&opt_mtab, &opt_stab, &opt_stab_modal}) o->Click += [this] { BlockChosen(); };
  base_table.Click += [this] {
    if (base_table.Text() == remembered_table_) return;
    RefreshPages("ALL");
    remembered_table_ = base_table.Text();
  };
  base_server.Click += [this] {
    if (base_server.Text() == remembered_server_) return;
    if (!adjusting_) RefreshPages("BaseServer");
    remembered_server_ = base_server.Text();
  };
  chk_upd_stab.Click += [this] {
    if (adjusting_) return;
    RefreshPages("STAB_UpdServer");
    const bool on = chk_upd_stab.Value() == forms::vbChecked;
    mtab_server.SetEnabled(on);
    com_showbaseUpd.SetEnabled(on);
  };
  com_showbaseCOM.Click += [this] { ShowObjectProperties(false); };
  com_showbaseUpd.Click += [this] { ShowObjectProperties(true); };
  com_next_prop.Click += [this] { NextFromProperties(); };
  com_hint_prop.Click += [this] { HintProperties(); };
  com_guide_prop.MouseDown += [this](int, int, forms::Twips, forms::Twips) { Guide("NEWDM_BASICS"); };

  com_next_define_form.Click += [this] { NextFromDefineForm(); };
  com_back_define_form.Click += [this] {
    ShowPage(frame_prop, "Create a New Design Module (Basic Properties)");
  };
  com_hint_define_form.Click += [this] { HintDefineForm(); };
  com_guide_define_form.MouseDown += [this](int, int, forms::Twips, forms::Twips) {
    Guide(IsMtab() ? "MTAB_FORM" : "STAB_FORM");
  };
  com_colinfo.Click += [this] {
    if (colinfo_frame.Visible()) {
      colinfo_frame.SetVisible(false);
      com_colinfo.Caption = "Show Column &Info";
    } else {
      com_colinfo.Caption = "Hide Column &Info";
      colinfo_frame.SetVisible(true);
      ShowColumnInfo(current_table_, current_column_, current_kind_);
    }
  };

  com_next_conn.Click += [this] {
    if (IsMtab()) ShowPage(frame_finish, "Create a New Design Module (Final Screen)");
    else ShowPage(frame_sel_crit, "Create a New Design Module (Selection Criteria)");
  };
  com_back_conn.Click += [this] { ShowPage(frame_define_form, DefineFormCaption()); };
  com_next_selcrit.Click += [this] { NextFromSelection(); };
  com_back_selcrit.Click += [this] { BackBeforeLastPages(); };
  com_hint_selcrit.Click += [] {
    // What the included list defines follows the kind of project.
    std::string text = "At least one selection column in the included list is mandatory. Max 9 can be included.\n\n";
    if (ServerOnly()) {
      text += "The included list defines the selection criteria used in your new Server Object.\nThe order in the "
              "included list determines the Order By clause in the SQL statement.\n\n";
    } else {
      text += "The included list defines the selection input fields in your new form.\nThe order in the included "
              "list determines the tab order.\n\n";
      if (ClientOnly())
        text += "The content in the available list is determined by the selection columns defined in the Base "
                "Server COM Object.\n\n";
    }
    Inform(text + "Show/Hide Column Info shows or hides detailed column information, retrieved from the Dictionary.");
  };
  com_guide_selcrit.MouseDown += [this](int, int, forms::Twips, forms::Twips) { Guide("NEWSTAB_SELCRIT"); };

  com_back_finish.Click += [this] {
    if (IsMtab()) BackBeforeLastPages();
    else ShowPage(frame_sel_crit, "Create a New Design Module (Selection Criteria)");
  };
  com_hint_finish.Click += [] {
    std::string text = "Module Name is mandatory.\nIt is used for naming the generated source files.";
    if (!ServerOnly() && !WebClient())
      text +=
          "\n\nIf you check 'Include as menu item', the module will automatically be added as menu item in the "
          "default menu of the Application Menu Structure.";
    Inform(text);
  };
  com_guide_finish.MouseDown += [this](int, int, forms::Twips, forms::Twips) { Guide("NEWDM_FINAL"); };
  com_finish.Click += [this] { Finish(); };
  for (auto* box : {&module_name, &window_title, &mod_descr})
    box->GotFocus += [box] {
      box->SetSelStart(0);
      box->SetSelLength(static_cast<int>(box->Text().size()));
    };
}

void NewModWizard::Arrange() {
  using namespace layout;
  SetClientSize(kWindowWidth, kWindowHeight);
  for (forms::Frame* page : {&frame_prop, &frame_define_form, &frame_conn, &frame_sel_crit, &frame_finish})
    page->Move(kPageLeft, kPageTop, kPageWidth, kPageHeight);
  const Twips right = kPageWidth - kMargin, inner = kPageWidth - 2 * kMargin;
  const Twips caption = 2460, field = 3300, beside = 240 + caption + kGap + field + kMargin;

  // Basic properties: the building blocks, then the base table and server,
  // the STAB options and the connection choice.
  PlaceText(text_prop);
  Place({{&opt_mtab, 240, 780, 4800, 285}, {&opt_stab, 240, 1080, 4800, 285}, {&opt_stab_modal, 240, 1380, 4800, 285}});
  PlaceField(t_base_table, base_table, 240, 1860, caption, field);
  PlaceField(t_base_server, base_server, 240, 1860 + kRow, caption, field);
  com_showbaseCOM.Move(beside, 1860 + kRow - 15, 2400, 345);
  frame_stab_options.Move(kMargin, kStabOptionsTop, inner, 1260);
  chk_upd_stab.Move(kMargin, 300, 4200, 285);
  PlaceField(t_mtab_server, mtab_server, kMargin, 720, caption, field);
  com_showbaseUpd.Move(beside - kMargin, 705, 2400, 345);
  chk_conn.Move(240, kStabOptionsTop + 1260 + 180, 4200, 285);
  PlaceButtonRow({&com_guide_prop, &com_back_prop, &com_next_prop, &com_cancel_prop, &com_hint_prop}, right,
                 kButtonTop);

  // Form columns: the lists, the column information under them.
  const Twips lists_top = 720, lists_height = 2940, info_button_top = lists_top + lists_height + kMargin;
  PlaceText(text_define_form);
  PlaceColumnLists(lists, kMargin, lists_top, inner, lists_height);
  com_colinfo.Move(kMargin, info_button_top, 1800, kButtonHeight);
  PlaceColumnInfo(colinfo_frame,
                  {&t_descr, &t_domain, &t_dtype, &t_cntrl_type, &col_descr, &col_domain, &col_dtype, &col_cntrl,
                   &s_cntrl_type},
                  kMargin, info_button_top + kRow, inner);
  PlaceButtonRow({&com_guide_define_form, &com_back_define_form, &com_next_define_form, &com_cancel_define_form,
                  &com_hint_define_form},
                 right, kButtonTop);

  // Module connection.
  PlaceField(t_conn_module, conn_module, 240, 420, caption, field);
  PlaceField(t_com_button, com_button, 240, 420 + kRow, caption, 900);
  frame_button_fields.Move(240, 1320, 3600, 1260);
  Place({{&opt_allfld, kMargin, 300, 3000, 285}, {&opt_keyfld, kMargin, 600, 3000, 285},
         {&opt_attrfld, kMargin, 900, 3000, 285}});
  PlaceButtonRow({&com_back_conn, &com_next_conn, &com_cancel_conn}, right, kButtonTop);

  // Selection criteria: the same arrangement as the form columns, each
  // list under its caption.
  PlaceText(text_sel_crit);
  const Twips sel_top = lists_top + 150;
  const ChooserColumns sel = PlaceChooser({&available_selcrit, {&included_selcrit}, &com_right_one_sel,
                                           &com_right_all_sel, &com_left_one_sel, &com_left_all_sel, &com_up_sel,
                                           &com_down_sel},
                                          kMargin, sel_top, inner, lists_height - 150);
  t_available.Move(kMargin, sel_top - 255, sel.list_width, 240);
  t_included.Move(sel.included_left, sel_top - 255, sel.list_width, 240);
  com_colinfo_sel.Move(kMargin, info_button_top, 1800, kButtonHeight);
  PlaceColumnInfo(colinfo_frame_sel,
                  {&t_descr_sel, &t_domain_sel, &t_dtype_sel, &t_cntrl_sel, &col_descr_sel, &col_domain_sel,
                   &col_dtype_sel, &col_cntrl_sel, &s_cntrl_sel},
                  kMargin, info_button_top + kRow, inner);
  PlaceButtonRow({&com_guide_selcrit, &com_back_selcrit, &com_next_selcrit, &com_cancel_selcrit, &com_hint_selcrit},
                 right, kButtonTop);

  // Final page: the names, the menu item, the generation options.
  PlaceText(text_finish);
  PlaceField(t_module_name, module_name, 240, 780, 1800, 2400);
  PlaceField(t_window_title, window_title, 240, 780 + kRow, 1800, 6000);
  PlaceField(t_description, mod_descr, 240, 780 + 2 * kRow, 1800, 6000);
  chk_menu_item.Move(240, 2160, 7200, 285);
  frame_gen_options.Move(240, 2580, 5400, 960);
  Place({{&opt_gen_not, kMargin, 300, 4800, 285}, {&opt_gen_novb, kMargin, 600, 4800, 285}});
  PlaceButtonRow({&com_guide_finish, &com_back_finish, &com_next_finish, &com_finish, &com_cancel_finish,
                  &com_hint_finish},
                 right, kButtonTop);
}

void NewModWizard::Present() {
  if (ServerOnly()) {
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &t_cntrl_type, &col_cntrl, &s_cntrl_type, &t_cntrl_sel, &col_cntrl_sel, &s_cntrl_sel, &opt_stab_modal,
             &frame_stab_options, &window_title, &t_window_title})
      c->SetVisible(false);
    frame_define_form.Caption = "Included Columns";
    text_define_form.SetText(
        " Which columns do you want in your module? Select an available column and then click the ' > ' button.");
    text_sel_crit.SetText(
        " Which selection criteria do you want in the module? Select an available column and click the ' > ' "
        "button.");
    chk_menu_item.SetVisible(false);
    chk_menu_item.SetValue(forms::vbUnchecked);
    // The description takes the place of the window title.
    t_description.Move(t_window_title.Left, t_window_title.Top, t_window_title.Width, t_window_title.Height);
    mod_descr.Move(window_title.Left, window_title.Top, window_title.Width, window_title.Height);
  }
  if (!ClientOnly()) {
    t_domain.Caption = "Domain:";
    t_domain_sel.Caption = "Domain:";
    for (forms::Control* c :
         std::initializer_list<forms::Control*>{&base_server, &t_base_server, &com_showbaseCOM, &com_showbaseUpd})
      c->SetVisible(false);
  } else {
    t_domain.Caption = "Type:";
    t_domain_sel.Caption = "Select:";
    text_prop.SetText(" Select Building Block, Base Table and Server COM Object.");
  }
  if (WebClient()) {
    frame_gen_options.SetVisible(false);
    opt_stab.SetEnabled(false);
    opt_stab_modal.SetEnabled(false);
    chk_menu_item.SetVisible(false);
    chk_menu_item.SetValue(forms::vbUnchecked);
  }
  if (ClientOnly() || ServerOnly()) module_name.MaxLength = 15;
  // What follows the base table moves up into the rows of what is hidden:
  // the base server outside client-only projects, the STAB options in
  // server-only ones.
  const forms::Twips options_top = ClientOnly() ? kStabOptionsTop : kStabOptionsTop - layout::kRow;
  frame_stab_options.Move(frame_stab_options.Left, options_top);
  chk_conn.Move(chk_conn.Left,
                ServerOnly() ? options_top : options_top + frame_stab_options.Height + layout::kMargin + 60);
  // While the guided tour runs: a web client has no select-table modules,
  // and the module name is proposed with the tour's next number.
  if (guide::TourState* tour = guide::RunningTour()) {
    if (tour->ClientType == "WEB") {
      opt_stab.SetEnabled(false);
      opt_stab_modal.SetEnabled(false);
    }
    module_name.SetText(ServerOnly() ? "SRVMODULE" + std::to_string(tour->NrSrvModules + 1)
                                     : "CLIMODULE" + std::to_string(tour->NrCliModules + 1));
  }
}

void NewModWizard::BlockChosen() {
  const bool mtab = opt_mtab.Value();
  // A modal STAB module cannot be connected to other modules.
  if (opt_stab_modal.Value()) chk_conn.SetValue(forms::vbUnchecked);
  chk_conn.SetEnabled(!opt_stab_modal.Value());
  for (forms::Control* c : std::initializer_list<forms::Control*>{&t_cntrl_type, &col_cntrl, &s_cntrl_type})
    c->SetVisible(mtab && !ServerOnly());
  if (!ServerOnly() && !WebClient()) {
    chk_menu_item.SetEnabled(true);
    chk_menu_item.SetValue(opt_stab_modal.Value() ? forms::vbUnchecked : forms::vbChecked);
  }
  if (mtab) {
    adjusting_ = true;
    chk_upd_stab.SetValue(forms::vbUnchecked);
    adjusting_ = false;
    chk_upd_stab.SetEnabled(false);
    mtab_server.SetEnabled(false);
    com_showbaseUpd.SetEnabled(false);
  } else {
    chk_upd_stab.SetEnabled(true);
    const bool on = chk_upd_stab.Value() == forms::vbChecked;
    mtab_server.SetEnabled(on);
    com_showbaseUpd.SetEnabled(on);
  }
  RefreshPages("ALL");
}

void NewModWizard::ShowPage(forms::Frame& page, const std::string& caption) {
  for (forms::Frame* f : {&frame_prop, &frame_define_form, &frame_conn, &frame_sel_crit, &frame_finish})
    f->SetVisible(f == &page);
  page.ZOrder();
  Caption = caption;
}

std::string NewModWizard::DefineFormCaption() const {
  return ServerOnly() ? "Create a New Design Module (Define Included Columns)"
                      : "Create a New Design Module (Define Form)";
}

bool NewModWizard::KeyColumnsHeldByServer() {
  for (const ColumnInfoRow& row : column_info_) {
    const std::string key = Trim(row[6]);
    if (row[0] != ToLowerAscii(Trim(base_table.Text())) || key.empty() || key == "0") continue;
    const std::string entry = "*_" + row[0] + "." + row[1];
    bool found = false;
    for (int i = 0; i < lists.included_col.ListCount() && !found; ++i) found = lists.included_col.List(i) == entry;
    if (!found) {
      Inform("An updatable STAB requires all basetable primary key columns to be included in the Base Server COM "
             "object.\r\n\r\nThe primary key column '" +
             row[0] + "." + row[1] + "' is not found in the " + base_server.Text() +
             " Server object.\r\nPlease select another Base Server COM object.");
      return false;
    }
  }
  return true;
}

void NewModWizard::NextFromProperties() {
  if (ClientOnly()) {
    if (base_server.Text() == kNoServers) return Inform("You must select an existing Base Server COM Object.");
    if (UpdatesThroughServer() && !KeyColumnsHeldByServer()) return;
  }
  if (IsMtab()) {
    // The view table and its name column, as the design database names
    // them (qvd_libdef_vies and vie_name with the view word "vie").
    const std::string word = design::gVsViewWord == "vie" ? "vie" : "view";
    design::ResultArray r;
    const int rc = ReadOneRow("VIEW", "SELECT single_table FROM qvd_libdef_" + word + "s WHERE " + word + "_name = ?",
                              {ToUpperAscii(Trim(base_table.Text()))}, r);
    if ((rc != 0 && rc != 100) || design::ODBC_commit() != 0) {
      design::ODBC_describeError(WizardStmt("VIEW"));
      design::ODBC_rollback();
      forms::MsgBox("Error while retrieving View\r\n" + appservices::WOLK_SrvErrorText(),
                    forms::vbOKOnly | forms::vbExclamation, design::gVsAppTitle);
      return;
    }
    if (rc == 0 && Trim(r.Str(1, 1)) != "Y")
      return Inform("Multitable view is not allowed as basetable in a MTAB Design Module.");
  }
  // The page shows its lists and move buttons as the last rebuild or move
  // left them.
  ShowPage(frame_define_form, DefineFormCaption());
}

void NewModWizard::NextFromDefineForm() {
  if (lists.included_col.ListCount() == 0)
    return Inform("No columns included. Please select one or more columns from the available list.");
  if (chk_conn.Value() == forms::vbChecked) ShowPage(frame_conn, "Create a New Design Module (Module Connection)");
  else if (IsMtab()) ShowPage(frame_finish, "Create a New Design Module (Final Screen)");
  else {
    ShowPage(frame_sel_crit, "Create a New Design Module (Selection Criteria)");
    selection_column_.ShowRemembered();
  }
}

void NewModWizard::BackBeforeLastPages() {
  if (chk_conn.Value() == forms::vbChecked) ShowPage(frame_conn, "Create a New Design Module (Module Connection)");
  else ShowPage(frame_define_form, DefineFormCaption());
}

void NewModWizard::NextFromSelection() {
  if (!SelectionLists::CountAccepted(included_selcrit)) return;
  ShowPage(frame_finish, "Create a New Design Module (Final Screen)");
}

void NewModWizard::ShowColumnInfo(const std::string& table, const std::string& column, const std::string& kind) {
  if (!colinfo_frame.Visible()) return;
  colinfo_frame.Caption = " Column Info ";
  for (auto* l : {&col_descr, &col_domain, &col_dtype, &col_cntrl}) l->Caption.clear();
  if (const ColumnInfoRow* found = FindColumnInfo(column_info_, table, column, kind, colinfo_frame.Caption)) {
    const ColumnInfoRow& row = *found;
    col_descr.Caption = row[2];
    col_domain.Caption = row[3];
    if (ClientOnly()) {
      const std::string updating = UpdatesThroughServer() ? mtab_server.Text() : std::string();
      col_domain.Caption = ColumnAccessText(table, IsMtab(), updating, [&](bool upd) {
        bool ok = true;
        return ServerFieldType(upd ? mtab_server.Text() : base_server.Text(), table, column, ok);
      });
    }
    col_dtype.Caption = row[4];
    col_cntrl.Caption = row[5];
    return;
  }
}

void NewModWizard::ShowObjectProperties(bool updating) {
  const forms::ComboBox& combo = updating ? mtab_server : base_server;
  if (combo.Text() == kNoServers) {
    forms::MsgBox(updating ? "No MTAB Server COM Objects are found, matching chosen Base Table."
                           : "No Server COM Objects are found, matching chosen Building Block and Base Table.",
                  forms::vbOKOnly | forms::vbExclamation, design::gVsAppTitle);
    return;
  }
  const std::string sent = ServerModuleOf(combo.Text());
  project_manager::ShowComObject window;
  window.COMObject = sent;
  window.BBlock = updating || IsMtab() ? "MTAB" : "STAB";
  window.BTable = BaseTable();
  window.SingleObject = false;
  window.Show(forms::vbModal);
  const std::string chosen = window.COMObject;
  if (Trim(chosen).empty() || chosen == sent) return;
  forms::ComboBox& target = updating ? mtab_server : base_server;
  const std::string object = ServerComObjectName(chosen);
  for (int i = 0; i < target.ListCount(); ++i)
    if (target.List(i) == object) return target.SetListIndex(i);
}

void NewModWizard::Guide(const std::string& page) {
  if (appservices::gShowGuideModal) appservices::gShowGuideModal(GuideId(page));
}

void NewModWizard::HintProperties() {
  const std::string two =
      "Two different Building Blocks are available:\n\nMTAB, handling database maintenance operations "
      "(insert/update/delete) for one or several related tables.\nSTAB, handling retrieval of a list of records "
      "from one or several related tables based on entered selection criteria.";
  const std::string modal = "\nA modal STAB Design Module does not support connections to other Design Modules.";
  std::string text = two;
  if (ClientOnly()) {
    text += modal +
            "\n\nYou must select an existing Base Server COM Object to handle the database requests.\nThe available "
            "Base Server COM Objects are Server Design Modules where the basetable is identical to the one chosen "
            "for your new Client Design Module.\n\nIf you enable Record Updates for a STAB Design Module, you must "
            "also select the Server COM Object handling the database updates.\nThe available Updating Server COM "
            "Objects are MTAB Server Design Modules where the basetable is identical to the one chosen for your new "
            "STAB Client Design Module.";
    if (WebClient()) text += "\r\n\r\nCurrently, the STAB Building Block is unavailable for Web Clients.";
  } else if (!ServerOnly()) {
    text += modal +
            "\n\nIf you enable Record Updates for a STAB Design Module, you must also select the Server COM Object "
            "handling the database updates.\nThe available Updating Server COM Objects are MTAB Design Modules where "
            "the basetable is identical to the one chosen for your new STAB Design Module.";
  }
  Inform(text);
}

void NewModWizard::HintDefineForm() {
  Inform(FormColumnsHint(IsMtab(), UpdatesThroughServer(),
                         "Show/Hide Column Info shows or hides detailed column information, retrieved from the "
                         "Dictionary."));
}

}  // namespace wizards
