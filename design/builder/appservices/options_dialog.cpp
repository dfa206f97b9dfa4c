#include "design/builder/appservices/options_dialog.h"

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/dataset_check.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/settings.h"
#include "design/builder/project_files/layout_options.h"
#include "design/dbaccess/odbc_lib.h"
#include "platform/base/text.h"
#include "platform/base/windir.h"
#include "platform/base/winpath.h"
#include "platform/forms/app.h"
#include "platform/forms/menu.h"
#include "platform/forms/msgbox.h"

namespace appservices {

namespace forms = platform::forms;

std::function<void()> gShowColorOptions;
std::function<void()> gLayoutMainWindowBars;

namespace {

long* const kColours[8] = {&CurrTableBackColor1, &CurrTableForeColor1, &CurrTableBackColor2, &CurrTableForeColor2,
                           &CurrModBackColor1,   &CurrModForeColor1,   &CurrModBackColor2,   &CurrModForeColor2};
const char* const kColourKeys[8] = {"CurrTableBackColor1=", "CurrTableForeColor1=", "CurrTableBackColor2=",
                                    "CurrTableForeColor2=", "CurrModBackColor1=",   "CurrModForeColor1=",
                                    "CurrModBackColor2=",   "CurrModForeColor2="};

forms::PictureBox* Bar(const char* name, int index = -1) {
  return gVoMdiFrame ? dynamic_cast<forms::PictureBox*>(gVoMdiFrame->Find(name, index)) : nullptr;
}

// "OFF", "TOP" or "BOTTOM" as the bar stands.
std::string PositionOf(forms::PictureBox* bar) {
  if (!bar || !bar->Visible()) return "OFF";
  return bar->Align == 1 ? "TOP" : "BOTTOM";
}

void Place(forms::PictureBox* bar, const std::string& position) {
  if (!bar || position.empty()) return;
  if (position == "OFF") {
    bar->SetVisible(false);
  } else {
    bar->Align = position == "TOP" ? 1 : 2;
    bar->SetVisible(true);
  }
  // The other bars make room for it, or take the room it left.
  if (gLayoutMainWindowBars) gLayoutMainWindowBars();
}

std::string Digit(const std::string& position) { return position == "OFF" ? "0" : position == "TOP" ? "1" : "2"; }

std::string Upper(const std::string& s) { return platform::ToUpperAscii(platform::Trim(s)); }

std::string Flag(const forms::CheckBox& c) { return c.Value() == forms::vbChecked ? "1" : "0"; }
std::string YesNo(const forms::CheckBox& c) { return c.Value() == forms::vbChecked ? "Y" : "N"; }

}  // namespace

WolkOptions::WolkOptions() : Form("wolk_options") {
  Caption = "Options";
  KeyPreview = true;
  pan_view_title.Caption = "View";
  pan_env_title.Caption = "Environment";
  pan_code_title.Caption = "Code Creation";
  frame_general.Caption = "General";
  chk_tooltips.Caption = "Show Tooltips";
  chk_browse_mtab.Caption = "Record Browsing Buttons in Maintenance Screens";
  chk_buttons_mtab.Caption = "'Close', 'Save', 'Delete' Command Buttons in Maintenance Screens";
  chk_newmenu_dict.Caption = "'New' Submenu from the Dictionary Menu";
  chk_buttons_stab.Caption = "Command Buttons in Selection Screens";
  chk_newmenu_des.Caption = "'New' Submenu from the Design Menu";
  for (forms::CheckBox* c : {&chk_tooltips, &chk_browse_mtab, &chk_buttons_mtab, &chk_newmenu_dict, &chk_buttons_stab,
                             &chk_newmenu_des})
    c->SetContainer(&frame_general);
  for (forms::CheckBox* c : {&chk_newmenu_dict, &chk_buttons_stab, &chk_newmenu_des}) c->SetVisible(false);
  frame_sbar.Caption = "Status Bar";
  frame_tbar1.Caption = "Toolbar 1";
  frame_tbar2.Caption = "Toolbar 2";
  struct Group {
    forms::Frame* frame;
    forms::OptionButton *top, *bottom, *off;
  };
  const Group groups[] = {{&frame_sbar, &opt_sbar_top, &opt_sbar_bottom, &opt_sbar_off},
                          {&frame_tbar1, &opt_tbar1_top, &opt_tbar1_bottom, &opt_tbar1_off},
                          {&frame_tbar2, &opt_tbar2_top, &opt_tbar2_bottom, &opt_tbar2_off}};
  for (const Group& g : groups) {
    g.top->Caption = "Align Top";
    g.bottom->Caption = "Align Bottom";
    g.off->Caption = "Off";
    for (forms::OptionButton* o : {g.top, g.bottom, g.off}) o->SetContainer(g.frame);
  }
  // The position options act on the main window at once.
  auto wire = [](forms::OptionButton& option, const char* bar, int index, const char* position) {
    option.Click += [bar, index, position] { Place(Bar(bar, index), position); };
  };
  wire(opt_sbar_top, "status_bar", -1, "TOP");
  wire(opt_sbar_bottom, "status_bar", -1, "BOTTOM");
  wire(opt_sbar_off, "status_bar", -1, "OFF");
  wire(opt_tbar1_top, "tool_bar", 0, "TOP");
  wire(opt_tbar1_bottom, "tool_bar", 0, "BOTTOM");
  wire(opt_tbar1_off, "tool_bar", 0, "OFF");
  wire(opt_tbar2_top, "tool_bar", 1, "TOP");
  wire(opt_tbar2_bottom, "tool_bar", 1, "BOTTOM");
  wire(opt_tbar2_off, "tool_bar", 1, "OFF");
  com_color.Caption = "Colo&r Options...";
  for (forms::CommandButton* b : {&com_view_ok, &com_env_ok}) b->Caption = "&OK";
  for (forms::CommandButton* b : {&com_view_cancel, &com_env_cancel}) b->Caption = "&Cancel";
  for (forms::CommandButton* b : {&com_helpF1a, &com_helpF1b, &com_helpF1c}) b->Caption = "He&lp";
  com_code_close.Caption = "&Close";
  frame_files.Caption = "File Locations";
  for (forms::Control* c : std::initializer_list<forms::Control*>{&loc_vb32_exe_txt, &com_browse_vb432,
                                                                   &loc_vb_exe_txt, &com_browse_vb5, &loc_vb16_exe_txt})
    c->SetContainer(&frame_files);
  com_browse_vb432.Caption = com_browse_vb5.Caption = "&Browse...";
  loc_vb16_exe_txt.SetEnabled(false);
  loc_vb16_exe_txt.SetVisible(false);
  opt_vb432.Caption = "32 bits";
  opt_vb416.Caption = "16 bits";
  opt_vb432.SetVisible(false);
  opt_vb416.SetVisible(false);
  frame_server.Caption = "Server";
  for (forms::Control* c : std::initializer_list<forms::Control*>{&loc_server_env, &batch_queue, &print_queue})
    c->SetContainer(&frame_server);
  frame_server.SetVisible(false);
  // The pages hold their controls.
  for (forms::Control* c : std::initializer_list<forms::Control*>{&frame_general, &frame_sbar, &frame_tbar1,
                                                                   &frame_tbar2, &com_color, &com_view_ok,
                                                                   &com_view_cancel, &com_helpF1a})
    c->SetContainer(&pan_view);
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &datasource_name, &frame_files, &opt_vb432, &opt_vb416, &loc_proj_templ, &loc_proj_mak, &loc_proj_exe,
           &loc_form_src, &frame_server, &com_env_ok, &com_env_cancel, &com_helpF1b})
    c->SetContainer(&pan_env);
  // The labels of the Environment page, each beside its field (the hidden
  // fields' labels hidden with them).
  const std::pair<forms::Label*, const char*> env_labels[] = {
      {&t_datasource_name, "Datasource Name:"}, {&t_loc_vb32_exe, "VB4, 32 bits EXE:"},
      {&t_loc_vb_exe, "VB5 EXE:"},              {&t_loc_vb16_exe, "VB4, 16 bits EXE:"},
      {&t_vb4_default, "VB4, default EXE:"},    {&t_loc_proj_templ, "Project Templates:"},
      {&t_loc_proj_mak, "Project VBP/FRM:"},    {&t_loc_proj_exe, "Project EXE files:"},
      {&t_loc_form_src, "Form and Code:"},      {&t_loc_server_env, "Environment:"},
      {&t_batch_queue, "Batchqueue:"},          {&t_print_queue, "Printqueue:"}};
  for (auto [label, caption] : env_labels) {
    label->Caption = caption;
    label->SetContainer(&pan_env);
  }
  for (forms::Label* l : {&t_loc_vb32_exe, &t_loc_vb_exe, &t_loc_vb16_exe}) l->SetContainer(&frame_files);
  for (forms::Label* l : {&t_loc_server_env, &t_batch_queue, &t_print_queue}) l->SetContainer(&frame_server);
  t_loc_vb16_exe.SetVisible(false);
  t_vb4_default.SetVisible(false);
  // Code Creation: one framed column each, one label per row.
  frame_main.Caption = "Maintenance";
  frame_ext.Caption = "Extended";
  frame_sel.Caption = "Selection";
  static const char* const kRows[10] = {"Total Frame Height:",          "Total Frame Width:",
                                        "Distance Between Rows:",       "Initial Row (Non Key Field):",
                                        "Initial Row (Key Field):",     "Field Height:",
                                        "Distance Between Fields:",     "Initial Field Pos. (New Row):",
                                        "Field Length Factor:",         "Label Length Factor:"};
  for (int i = 0; i < 10; ++i) {
    auto& row = t_code_row.Load(i);
    row.Caption = kRows[i];
    row.SetContainer(&pan_code);
  }
  for (forms::Frame* f : {&frame_main, &frame_ext, &frame_sel}) f->SetContainer(&pan_code);
  for (int i = 0; i < 10; ++i) PanelMain.Load(i).SetContainer(&frame_main);
  for (int i = 0; i < 9; ++i) PanelExt.Load(i).SetContainer(&frame_ext);
  for (int i = 0; i < 7; ++i) PanelSel.Load(i).SetContainer(&frame_sel);
  com_code_close.SetContainer(&pan_code);
  com_helpF1c.SetContainer(&pan_code);
  LayOut();

  LoadEvent += [this] { OnLoad(); };
  pan_view_title.Click += [this] { ShowTab("VIEW"); };
  pan_env_title.Click += [this] { ShowTab("ENV"); };
  pan_code_title.Click += [this] { ShowTab("CODE"); };
  com_view_ok.Click += [this] { ViewOk(); };
  com_env_ok.Click += [this] { EnvOk(); };
  for (forms::CommandButton* b : {&com_view_cancel, &com_env_cancel, &com_code_close})
    b->Click += [this] { Cancel(); };
  com_browse_vb432.Click += [this] { Browse(loc_vb32_exe_txt); };
  com_browse_vb5.Click += [this] { Browse(loc_vb_exe_txt); };
  com_color.Click += [] {
    if (gShowColorOptions) gShowColorOptions();
  };
  KeyDown += [this](int& key, int) {
    if (key == forms::vbKeyF1) {
      forms::Control* active = ActiveControl();
      const bool help = active == &com_helpF1a || active == &com_helpF1b || active == &com_helpF1c;
      glo_showHelpTopic(help ? "view_opts" : "view_optsxxx");
      return;
    }
    forms::App().HelpFile.clear();
  };
  auto help = [this](forms::CommandButton& cancel) {
    forms::SendKeys("{F1}");
    try {
      cancel.SetFocus();
    } catch (const forms::RuntimeError&) {
    }
    forms::SendKeys("^");
  };
  com_helpF1a.Click += [this, help] { help(com_view_cancel); };
  com_helpF1b.Click += [this, help] { help(com_env_cancel); };
  com_helpF1c.Click += [this, help] { help(com_code_close); };
}

void WolkOptions::LayOut() {
  // The three titles side by side along the top, each with its companion
  // strip beneath it; the pages in one place below them (only the chosen
  // one is shown), each with its buttons along its bottom on the right.
  constexpr forms::Twips kMargin = 120, kPageTop = 525, kPageWidth = 7560, kPageHeight = 4440;
  constexpr forms::Twips kButtonTop = kPageHeight - kMargin - 375;
  forms::Panel3D* const titles[] = {&pan_view_title, &pan_env_title, &pan_code_title};
  forms::Panel3D* const strips[] = {&pan_view_title2, &pan_env_title2, &pan_code_title2};
  forms::Panel3D* const pages[] = {&pan_view, &pan_env, &pan_code};
  for (int t = 0; t < 3; ++t) {
    const forms::Twips left = kMargin + t * 1440;
    titles[t]->Move(left, kMargin, 1440, 375);
    titles[t]->Alignment = 1;
    strips[t]->Move(left, kMargin + 375, 1440, kPageTop - kMargin - 375);
    pages[t]->Move(kMargin, kPageTop, kPageWidth, kPageHeight);
  }
  auto buttons_along_bottom = [&](std::initializer_list<forms::CommandButton*> row) {
    forms::Twips left = kPageWidth - kMargin - static_cast<forms::Twips>(row.size()) * 1260 + 120;
    for (forms::CommandButton* b : row) {
      b->Move(left, kButtonTop, 1140, 375);
      left += 1260;
    }
  };
  // A field's label on its left; the hidden ones lie below what their
  // container shows, as they are never shown.
  auto row = [](forms::Label& label, forms::Control& field, forms::Twips top, forms::Twips field_left,
                forms::Twips field_width, forms::Twips field_height = 315) {
    label.Move(kMargin, top + 45, field_left - 2 * kMargin, 255);
    field.Move(field_left, top, field_width, field_height);
  };

  // View: the six check boxes in "General" (the three hidden ones below
  // its bottom), the three bars' positions in their frames side by side,
  // Colour Options under them.
  forms::CheckBox* const checks[] = {&chk_tooltips,     &chk_browse_mtab,  &chk_buttons_mtab,
                                     &chk_newmenu_dict, &chk_buttons_stab, &chk_newmenu_des};
  for (int r = 0; r < 6; ++r) checks[r]->Move(kMargin, 300 + r * 330, 7080, 255);
  frame_general.Move(kMargin, kMargin, 7320, 1350);
  forms::Frame* const bars[] = {&frame_sbar, &frame_tbar1, &frame_tbar2};
  forms::OptionButton* const positions[][3] = {{&opt_sbar_top, &opt_sbar_bottom, &opt_sbar_off},
                                               {&opt_tbar1_top, &opt_tbar1_bottom, &opt_tbar1_off},
                                               {&opt_tbar2_top, &opt_tbar2_bottom, &opt_tbar2_off}};
  for (int f = 0; f < 3; ++f) {
    bars[f]->Move(kMargin + f * 2490, 1590, 2340, 1320);
    for (int r = 0; r < 3; ++r) positions[f][r]->Move(kMargin, 300 + r * 315, 2100, 255);
  }
  com_color.Move(kMargin, 3090, 1800, 375);
  buttons_along_bottom({&com_view_ok, &com_view_cancel, &com_helpF1a});

  // Environment: the data source (two lines, as its path wraps), the
  // Visual Basic programs in "File Locations" with their Browse buttons,
  // the dataset's directories; the hidden VB4 16 bits row, the default
  // VB4 choice and the "Server" frame below what the page shows.
  row(t_datasource_name, datasource_name, kMargin, 2040, 5400, 570);
  frame_files.Move(kMargin, 810, 7320, 1215);
  row(t_loc_vb32_exe, loc_vb32_exe_txt, 330, 1980, 3960);
  row(t_loc_vb_exe, loc_vb_exe_txt, 750, 1980, 3960);
  row(t_loc_vb16_exe, loc_vb16_exe_txt, 1500, 1980, 3960);
  com_browse_vb432.Move(6060, 300, 1140, 375);
  com_browse_vb5.Move(6060, 720, 1140, 375);
  forms::Label* const dir_labels[] = {&t_loc_proj_templ, &t_loc_proj_mak, &t_loc_proj_exe, &t_loc_form_src};
  forms::Panel3D* const dirs[] = {&loc_proj_templ, &loc_proj_mak, &loc_proj_exe, &loc_form_src};
  for (int r = 0; r < 4; ++r) row(*dir_labels[r], *dirs[r], 2160 + r * 420, 2040, 5400);
  const forms::Twips unseen = kPageHeight + kMargin;
  t_vb4_default.Move(kMargin, unseen + 45, 1800, 255);
  opt_vb432.Move(2040, unseen, 1200, 255);
  opt_vb416.Move(3360, unseen, 1200, 255);
  frame_server.Move(kMargin, unseen + 420, 7320, 1320);
  row(t_loc_server_env, loc_server_env, 300, 1920, 5160);
  row(t_batch_queue, batch_queue, 720, 1920, 2400);
  row(t_print_queue, print_queue, 1140, 1920, 2400);
  buttons_along_bottom({&com_env_ok, &com_env_cancel, &com_helpF1b});

  // Code Creation: the row labels on the left, one framed column of
  // values each for Maintenance, Extended and Selection; a column without
  // a value on a row leaves that row empty.
  constexpr forms::Twips kRowTop = 300, kRowStep = 330, kFrameTop = kMargin;
  for (int r = 0; r < 10; ++r) t_code_row[r].Move(kMargin, kFrameTop + kRowTop + r * kRowStep + 15, 2640, 255);
  struct Column {
    forms::Frame* frame;
    forms::ControlArray<forms::Panel3D>* cells;
    std::vector<int> rows;  // the row of each cell, top down
  };
  const Column columns[] = {{&frame_main, &PanelMain, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
                            {&frame_ext, &PanelExt, {0, 1, 2, 3, 5, 6, 7, 8, 9}},
                            {&frame_sel, &PanelSel, {1, 3, 5, 6, 7, 8, 9}}};
  for (int c = 0; c < 3; ++c) {
    columns[c].frame->Move(2880 + c * 1560, kFrameTop, 1440, kRowTop + 10 * kRowStep + 90);
    for (std::size_t i = 0; i < columns[c].rows.size(); ++i)
      (*columns[c].cells)[static_cast<int>(i)].Move(180, kRowTop + columns[c].rows[i] * kRowStep, 1080, 285);
  }
  buttons_along_bottom({&com_code_close, &com_helpF1c});

  SetClientSize(2 * kMargin + kPageWidth, kPageTop + kPageHeight + kMargin);
}

void WolkOptions::OnLoad() {
  CentreOnScreen(*this);
  forms::Screen().SetMousePointer(forms::vbHourglass);
  loading_ = true;
  chained_ = false;

  pos_tbar1_ = PositionOf(Bar("tool_bar", 0));
  pos_tbar2_ = PositionOf(Bar("tool_bar", 1));
  auto choose = [](const std::string& pos, forms::OptionButton& top, forms::OptionButton& bottom,
                   forms::OptionButton& off) { (pos == "OFF" ? off : pos == "TOP" ? top : bottom).SetValue(true); };
  choose(pos_tbar1_, opt_tbar1_top, opt_tbar1_bottom, opt_tbar1_off);
  choose(pos_tbar2_, opt_tbar2_top, opt_tbar2_bottom, opt_tbar2_off);
  pos_sbar_.clear();
  if (auto v = GetSetting("Statusbar=")) {
    if (*v == "0") pos_sbar_ = "OFF";
    else if (*v == "1") pos_sbar_ = "TOP";
    else if (*v == "2") pos_sbar_ = "BOTTOM";
    if (!pos_sbar_.empty()) choose(pos_sbar_, opt_sbar_top, opt_sbar_bottom, opt_sbar_off);
  }

  const std::pair<forms::CheckBox*, const std::string*> checks[] = {
      {&chk_tooltips, &gVsShowTooltips},         {&chk_newmenu_dict, &gVsNewInDictMenu},
      {&chk_newmenu_des, &gVsNewInDesMenu},      {&chk_browse_mtab, &gVsRecordBrowseMtab},
      {&chk_buttons_mtab, &gVsCommandButtonsMtab}, {&chk_buttons_stab, &gVsCommandButtonsStab}};
  for (const auto& [box, global] : checks)
    if (*global == "Y") box->SetValue(forms::vbChecked);

  loc_vb_exe_txt.SetText(gVsVb5ExeDir);
  loc_vb16_exe_txt.SetText(gVsVb416ExeDir);
  loc_vb32_exe_txt.SetText(gVsVb432ExeDir);
  (gVsVb4DefaultExe == "16" ? opt_vb416 : opt_vb432).SetValue(true);

  std::string ds = WOLK_WrapPath(gVsDatasetDataSource) + ", " + design::ODBC_getInfo("SQL_DBMS_NAME");
  const std::string database = platform::Trim(design::ODBC_getInfo("SQL_DATABASE_NAME"));
  if (ShowsDatabaseName(database)) ds += ", " + database;
  if (!platform::Trim(design::ODBC_getInfo("SQL_OWNER_TERM")).empty())
    ds += ", owner " + design::ODBC_getInfo("SQL_USER_NAME");
  datasource_name.Caption = ds;

  const std::string dataset = Upper(design::gVsDataset);
  const std::pair<const char*, forms::Panel3D*> keys[] = {{"Environment=", &loc_server_env},
                                                          {"ProjectTemplate=", &loc_proj_templ},
                                                          {"ProjectDirectory=", &loc_proj_mak},
                                                          {"ModulesDirectory=", &loc_form_src},
                                                          {"ProjectExeDirectory=", &loc_proj_exe}};
  for (const auto& [key, panel] : keys)
    if (auto v = GetDatasetKey(dataset, key)) panel->Caption = *v;

  batch_queue.SetText(gVsBatchQueue);
  print_queue.SetText(gVsPrintQueue);

  const auto& options = project_files::CodeCreationOptions();
  for (int i = 0; i < 26; ++i) {
    forms::Panel3D& panel = i < 10 ? PanelMain[i] : i < 19 ? PanelExt[i - 10] : PanelSel[i - 19];
    panel.Caption = std::to_string(*options[i].value);
  }
  for (int i = 0; i < 8; ++i) colours_[i] = *kColours[i];

  ShowTab(gVsOptionsTab == "ENV" || gVsOptionsTab == "CODE" ? gVsOptionsTab : "VIEW");
  loading_ = false;
  forms::Screen().SetMousePointer(forms::vbDefault);
}

void WolkOptions::ShowTab(const std::string& tab) {
  gVsOptionsTab = tab;
  struct Page {
    const char* word;
    forms::Panel3D *title, *title2, *page;
    forms::CommandButton *ok, *cancel;
  };
  const Page pages[] = {{"VIEW", &pan_view_title, &pan_view_title2, &pan_view, &com_view_ok, &com_view_cancel},
                        {"ENV", &pan_env_title, &pan_env_title2, &pan_env, &com_env_ok, &com_env_cancel},
                        {"CODE", &pan_code_title, &pan_code_title2, &pan_code, &com_code_close, &com_code_close}};
  const Page* chosen = &pages[0];
  for (const Page& p : pages) {
    const bool on = tab == p.word;
    if (on) chosen = &p;
    p.page->SetVisible(on);
    p.title->BevelOuter = on ? 2 : 0;
    p.page->BevelOuter = on ? 2 : 0;
    p.title->Font.bold = on;
    p.title2->SetVisible(on);
    if (on) {
      p.page->ZOrder();
      p.title2->ZOrder();
    }
    p.ok->Default = false;
    p.cancel->Cancel = false;
  }
  // Tab order of the chosen page.
  std::vector<forms::Control*> order;
  if (tab == "VIEW")
    order = {&com_view_ok,     &com_view_cancel,  &com_color,        &opt_tbar1_off,    &opt_tbar1_top,
             &opt_tbar1_bottom, &opt_tbar2_off,    &opt_tbar2_top,    &opt_tbar2_bottom, &opt_sbar_off,
             &opt_sbar_top,     &opt_sbar_bottom,  &chk_tooltips,     &chk_newmenu_dict, &chk_browse_mtab,
             &chk_buttons_mtab, &chk_buttons_stab};
  else if (tab == "ENV")
    order = {&com_env_ok, &com_env_cancel, &batch_queue, &print_queue};
  else
    order = {&com_code_close};
  for (std::size_t i = 0; i < order.size(); ++i) order[i]->TabIndex = static_cast<int>(i);
  if (!loading_) {
    try {
      chosen->ok->SetFocus();
    } catch (const forms::RuntimeError&) {
    }
  }
  chosen->ok->Default = true;
  chosen->cancel->Cancel = true;
}

void WolkOptions::ViewOk() {
  forms::Screen().SetMousePointer(forms::vbHourglass);
  SetProgressTextColor(forms::vbBlack);
  ShowProgress(0);
  SetStatusText("Saving current options...");
  std::string sbar;
  if (opt_sbar_off.Value()) sbar = "OFF";
  if (opt_sbar_top.Value()) sbar = "TOP";
  if (opt_sbar_bottom.Value()) sbar = "BOTTOM";
  if (!sbar.empty()) {
    Place(Bar("status_bar"), sbar);
    ReplaceSetting("Statusbar=", Digit(sbar));
  }
  ShowProgress(8);
  ReplaceSetting("Toolbar1=", Digit(PositionOf(Bar("tool_bar", 0))));
  ShowProgress(16);
  ReplaceSetting("Toolbar2=", Digit(PositionOf(Bar("tool_bar", 1))));
  ShowProgress(24);
  ShowProgress(32);
  ReplaceSetting("ShowTooltips=", Flag(chk_tooltips));
  gVsShowTooltips = YesNo(chk_tooltips);
  ShowProgress(40);
  ReplaceSetting("NewInDictMenu=", Flag(chk_newmenu_dict));
  gVsNewInDictMenu = YesNo(chk_newmenu_dict);
  SetProgressTextColor(forms::vbWhite);
  ShowProgress(48);
  for (const char* item : {"dict_new_submenu", "dictionary_sep_0"})
    if (auto* m = gVoMdiFrame ? dynamic_cast<forms::MenuItem*>(gVoMdiFrame->Find(item)) : nullptr)
      m->SetVisible(gVsNewInDictMenu == "Y");
  ShowProgress(56);
  ReplaceSetting("NewInDesMenu=", Flag(chk_newmenu_des));
  gVsNewInDesMenu = YesNo(chk_newmenu_des);
  ShowProgress(64);
  ReplaceSetting("RecordBrowseMtab=", Flag(chk_browse_mtab));
  gVsRecordBrowseMtab = YesNo(chk_browse_mtab);
  ShowProgress(80);
  ReplaceSetting("CommandButtonsMtab=", Flag(chk_buttons_mtab));
  gVsCommandButtonsMtab = YesNo(chk_buttons_mtab);
  ShowProgress(88);
  ReplaceSetting("CommandButtonsStab=", Flag(chk_buttons_stab));
  gVsCommandButtonsStab = YesNo(chk_buttons_stab);
  ShowProgress(90);
  for (int i = 0; i < 8; ++i) {
    if (i > 0) ShowProgress(90 + i);
    ReplaceSetting(kColourKeys[i], std::to_string(*kColours[i]));
  }
  ShowProgress(100);
  HideProgress();
  SetStatusText("Completed");
  FinishSave(&WolkOptions::EnvOk);
}

void WolkOptions::EnvOk() {
  struct Check {
    forms::TextBox* field;
    const char* program;
  };
  const Check checks[] = {{&loc_vb_exe_txt, "\\VB5.EXE"}, {&loc_vb16_exe_txt, "\\VB.EXE"},
                          {&loc_vb32_exe_txt, "\\VB32.EXE"}};
  for (const Check& c : checks) {
    const std::string dir = Upper(c.field->Text());
    if (dir.empty() || !c.field->Enabled()) continue;
    if (!FileFoundNoCase(dir + c.program)) {
      forms::MsgBox("File '" + dir + c.program + "' not found.", forms::vbExclamation, design::gVsAppTitle);
      try {
        c.field->SetFocus();
      } catch (const forms::RuntimeError&) {
      }
      return;
    }
  }
  forms::Screen().SetMousePointer(forms::vbHourglass);
  const std::string batch = Upper(batch_queue.Text()), print = Upper(print_queue.Text());
  if (ReplaceSetting("BATCHQUEUE=", batch) == "Y") gVsBatchQueue = batch;
  if (ReplaceSetting("PRINTQUEUE=", print) == "Y") gVsPrintQueue = print;
  gVsVbExeDir = gVsVb5ExeDir = Upper(loc_vb_exe_txt.Text());
  gVsVb416ExeDir = Upper(loc_vb16_exe_txt.Text());
  gVsVb432ExeDir = Upper(loc_vb32_exe_txt.Text());
  gVsVb4DefaultExe = opt_vb416.Value() ? "16" : "32";
  ReplaceSetting("VBexeDirectory=", gVsVbExeDir);
  ReplaceSetting("VB416exeDirectory=", gVsVb416ExeDir);
  ReplaceSetting("VB432exeDirectory=", gVsVb432ExeDir);
  ReplaceSetting("VB4DefaultExe=", gVsVb4DefaultExe);
  ReplaceSetting("VB5exeDirectory=", gVsVb5ExeDir);
  FinishSave(&WolkOptions::ViewOk);
}

void WolkOptions::FinishSave(void (WolkOptions::*other_page)()) {
  // Inside the other page's OK: back to it.
  if (chained_) {
    forms::Screen().SetMousePointer(forms::vbHourglass);
    return;
  }
  chained_ = true;
  forms::Screen().SetMousePointer(forms::vbDefault);
  (this->*other_page)();
  chained_ = false;
  forms::Screen().SetMousePointer(forms::vbDefault);
  Unload();
}

void WolkOptions::Cancel() {
  for (int i = 0; i < 8; ++i) *kColours[i] = colours_[i];
  Place(Bar("tool_bar", 0), pos_tbar1_);
  Place(Bar("tool_bar", 1), pos_tbar2_);
  Place(Bar("status_bar"), pos_sbar_);
  Unload();
}

void WolkOptions::Browse(forms::TextBox& field) {
  try {
    get_exe_file.CancelError = true;
    get_exe_file.DefaultExt = "exe";
    get_exe_file.Filter = "*.exe";
    get_exe_file.FileName = "*.exe";
    get_exe_file.InitDir = platform::Trim(field.Text()).empty()
                               ? platform::ToWindowsPath(platform::WindowsDirectory())
                               : field.Text();
    get_exe_file.ShowOpen();
    const std::string path = get_exe_file.FileName, title = get_exe_file.FileTitle;
    if (path.empty() || title.empty()) return;
    const std::size_t at = path.find("\\" + title);
    if (at != std::string::npos) field.SetText(path.substr(0, at));
  } catch (const forms::RuntimeError&) {
    // Cancelled, or the chooser failed: the field stays.
  }
}

}  // namespace appservices
