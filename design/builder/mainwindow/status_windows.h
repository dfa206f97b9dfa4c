// The windows of the status bar and the View menu: Current Settings
// "curr_tables", the floating Current DB View "curr_db_view" and the Colour
// Options "color_options" of the Options window.
#pragma once

#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/form.h"

namespace mainwindow {

class CurrTables : public platform::forms::Form {
 public:
  platform::forms::Label t_dset{this, "t_dset"}, t_proj{this, "t_proj"}, t_mod{this, "t_mod"}, t_bbl{this, "t_bbl"},
      t_view{this, "t_view"}, t_table{this, "t_table"};
  platform::forms::Panel3D curr_dset{this, "curr_dset"}, curr_proj{this, "curr_proj"}, curr_mod{this, "curr_mod"},
      curr_bbl{this, "curr_bbl"}, curr_view{this, "curr_view"}, curr_table{this, "curr_table"};
  platform::forms::CommandButton com_ok{this, "com_ok"}, com_helpF1{this, "com_helpF1"};
  CurrTables();
};

class CurrDbView : public platform::forms::Form {
 public:
  platform::forms::Panel3D curr_view{this, "curr_view"};
  CurrDbView();
};

class ColorOptions : public platform::forms::Form {
 public:
  platform::forms::Frame frame_table{this, "frame_table"}, frame_module{this, "frame_module"};
  platform::forms::Panel3D curtab_col_1{this, "curtab_col_1"}, curtab_col_2{this, "curtab_col_2"},
      curmod_col_1{this, "curmod_col_1"}, curmod_col_2{this, "curmod_col_2"};
  platform::forms::CommandButton com_tab_bcol_1{this, "com_tab_bcol_1"}, com_tab_fcol_1{this, "com_tab_fcol_1"},
      com_tab_bcol_2{this, "com_tab_bcol_2"}, com_tab_fcol_2{this, "com_tab_fcol_2"},
      com_mod_bcol_1{this, "com_mod_bcol_1"}, com_mod_fcol_1{this, "com_mod_fcol_1"},
      com_mod_bcol_2{this, "com_mod_bcol_2"}, com_mod_fcol_2{this, "com_mod_fcol_2"};
  platform::forms::CommandButton com_close{this, "com_close"}, com_cancel{this, "com_cancel"},
      com_helpF1{this, "com_helpF1"};
  platform::forms::CommonDialog color_opt_dial{this, "color_opt_dial"};
  ColorOptions();
};

// Opens Current Settings as the status bar's button does.
void ShowCurrentSettings();

}  // namespace mainwindow
