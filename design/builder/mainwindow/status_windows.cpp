#include "design/builder/mainwindow/status_windows.h"

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"

namespace mainwindow {

namespace forms = platform::forms;
using platform::ToLowerAscii;

using appservices::WireHelpKeys;

CurrTables::CurrTables() : Form("curr_tables") {
  Caption = "Current Settings";
  t_dset.Caption = "Dataset:";
  t_proj.Caption = "Project:";
  t_mod.Caption = "Design Module:";
  t_bbl.Caption = "Building Block:";
  t_view.Caption = "DB View:";
  t_table.Caption = "DB Table:";
  com_ok.Caption = "&OK";
  com_helpF1.Caption = "He&lp";
  // One row for each setting, its label on the left and its panel on the
  // right; the buttons along the bottom.
  forms::Label* const labels[] = {&t_dset, &t_proj, &t_mod, &t_bbl, &t_view, &t_table};
  forms::Panel3D* const panels[] = {&curr_dset, &curr_proj, &curr_mod, &curr_bbl, &curr_view, &curr_table};
  for (int r = 0; r < 6; ++r) {
    const forms::Twips top = 120 + r * 420;
    labels[r]->Move(120, top + 45, 1440, 255);
    panels[r]->Move(1680, top, 2760, 315);
  }
  com_ok.Move(1080, 2760, 1200, 375);
  com_helpF1.Move(2520, 2760, 1200, 375);
  SetClientSize(4560, 3255);
  LoadEvent += [this] {
    appservices::CentreOnScreen(*this);
    curr_dset.Caption = ToLowerAscii(design::gVsDataset);
    curr_proj.Caption = ToLowerAscii(appservices::gVsProject);
    curr_mod.Caption = ToLowerAscii(appservices::gVsCurrModule);
    curr_bbl.Caption = ToLowerAscii(appservices::gVsCurrBuildBlock);
    curr_view.Caption = ToLowerAscii(appservices::gVsCurrView);
    curr_table.Caption = ToLowerAscii(appservices::gVsCurrTable);
  };
  com_ok.Click += [this] { Unload(); };
  WireHelpKeys(*this, com_helpF1, com_ok, "cur_tab");
}

CurrDbView::CurrDbView() : Form("curr_db_view") {
  Caption = "Current DB View";
  curr_view.MouseDown += [](int, int, forms::Twips, forms::Twips) { appservices::gVsSkipFieldCheck = "Y"; };
  Resize += [this] {
    if (WindowState() == forms::vbMaximized) SetWindowState(forms::vbNormal);
  };
}

ColorOptions::ColorOptions() : Form("color_options") {
  Caption = "Color Options";
  com_close.Caption = "C&lose";
  com_cancel.Caption = "&Cancel";
  com_helpF1.Caption = "He&lp";
  for (forms::CommandButton* b : {&com_tab_bcol_1, &com_tab_bcol_2, &com_mod_bcol_1, &com_mod_bcol_2})
    b->Caption = "BackColor...";
  for (forms::CommandButton* b : {&com_tab_fcol_1, &com_tab_fcol_2, &com_mod_fcol_1, &com_mod_fcol_2})
    b->Caption = "ForeColor...";
  for (forms::Control* c : std::initializer_list<forms::Control*>{&curtab_col_1, &curtab_col_2, &com_tab_bcol_1,
                                                                   &com_tab_fcol_1, &com_tab_bcol_2, &com_tab_fcol_2})
    c->SetContainer(&frame_table);
  for (forms::Control* c : std::initializer_list<forms::Control*>{&curmod_col_1, &curmod_col_2, &com_mod_bcol_1,
                                                                   &com_mod_fcol_1, &com_mod_bcol_2, &com_mod_fcol_2})
    c->SetContainer(&frame_module);
  // Each frame holds its two sample panels one under the other, each with
  // its two buttons on its right; the window's buttons along the bottom.
  frame_table.Caption = "Current Table";
  frame_module.Caption = "Current Module";
  frame_table.Move(120, 120, 4200, 1140);
  frame_module.Move(120, 1380, 4200, 1140);
  forms::Panel3D* const rows[][2] = {{&curtab_col_1, &curtab_col_2}, {&curmod_col_1, &curmod_col_2}};
  forms::CommandButton* const buttons[][2][2] = {{{&com_tab_bcol_1, &com_tab_fcol_1}, {&com_tab_bcol_2, &com_tab_fcol_2}},
                                                 {{&com_mod_bcol_1, &com_mod_fcol_1}, {&com_mod_bcol_2, &com_mod_fcol_2}}};
  for (int f = 0; f < 2; ++f)
    for (int r = 0; r < 2; ++r) {
      const forms::Twips top = 300 + r * 420;
      rows[f][r]->Move(120, top + 30, 1200, 315);
      buttons[f][r][0]->Move(1440, top, 1260, 375);
      buttons[f][r][1]->Move(2820, top, 1260, 375);
    }
  com_close.Move(480, 2640, 1200, 375);
  com_cancel.Move(1800, 2640, 1200, 375);
  com_helpF1.Move(3120, 2640, 1200, 375);
  SetClientSize(4440, 3135);
  struct Sample {
    forms::Panel3D* panel;
    long* back;
    long* fore;
  };
  const Sample samples[] = {{&curtab_col_1, &appservices::CurrTableBackColor1, &appservices::CurrTableForeColor1},
                            {&curtab_col_2, &appservices::CurrTableBackColor2, &appservices::CurrTableForeColor2},
                            {&curmod_col_1, &appservices::CurrModBackColor1, &appservices::CurrModForeColor1},
                            {&curmod_col_2, &appservices::CurrModBackColor2, &appservices::CurrModForeColor2}};
  LoadEvent += [this, samples] {
    appservices::CentreOnScreen(*this);
    for (const Sample& s : samples) {
      s.panel->BackColor = static_cast<forms::Color>(*s.back);
      s.panel->ForeColor = static_cast<forms::Color>(*s.fore);
    }
  };
  auto chooser = [this](forms::CommandButton& button, forms::Panel3D& panel, bool back) {
    button.Click += [this, &panel, back] {
      color_opt_dial.CancelError = true;
      color_opt_dial.Flags = 1;  // the initial colour is the last one chosen
      try {
        color_opt_dial.ShowColor();
      } catch (const forms::RuntimeError&) {
        return;
      }
      (back ? panel.BackColor : panel.ForeColor) = color_opt_dial.Color;
    };
  };
  chooser(com_tab_bcol_1, curtab_col_1, true);
  chooser(com_tab_fcol_1, curtab_col_1, false);
  chooser(com_tab_bcol_2, curtab_col_2, true);
  chooser(com_tab_fcol_2, curtab_col_2, false);
  chooser(com_mod_bcol_1, curmod_col_1, true);
  chooser(com_mod_fcol_1, curmod_col_1, false);
  chooser(com_mod_bcol_2, curmod_col_2, true);
  chooser(com_mod_fcol_2, curmod_col_2, false);
  com_close.Click += [this, samples] {
    for (const Sample& s : samples) {
      *s.back = static_cast<long>(s.panel->BackColor);
      *s.fore = static_cast<long>(s.panel->ForeColor);
    }
    Unload();
  };
  com_cancel.Click += [this] { Unload(); };
  WireHelpKeys(*this, com_helpF1, com_close, "colr_opts");
}

void ShowCurrentSettings() {
  appservices::gVsSkipFieldCheck = "Y";
  CurrTables window;
  window.Show(forms::vbModal);
}

}  // namespace mainwindow
