// The options dialog "Options": the View page (status bar and toolbar
// positions, tool tips, buttons of the maintenance windows, colours), the
// Environment page (data source, Visual Basic directories, the dataset's
// directories, queues) and the read-only Code Creation page (the 26 layout
// values). OK on View or Environment saves both pages to the settings file
// and the globals; Cancel and Close put the bars and colours back.
//
// The main window's bars are picture boxes found by name on gVoMdiFrame:
// "status_bar" and "tool_bar" elements 0 and 1 (Align 1 top, 2 bottom);
// its menu items "dict_new_submenu" and "dictionary_sep_0".
#pragma once

#include <functional>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/form.h"

namespace appservices {

// Shows the colour options dialog "color_options" modally (the main
// window's; it changes the eight colours in memory).
extern std::function<void()> gShowColorOptions;
// Places the main window's shown bars along their edges again after one of
// them moved or was shown or hidden (the main window's).
extern std::function<void()> gLayoutMainWindowBars;

class WolkOptions : public platform::forms::Form {
 public:
  // Tabs.
  platform::forms::Panel3D pan_view_title{this, "pan_view_title"}, pan_env_title{this, "pan_env_title"},
      pan_code_title{this, "pan_code_title"};
  platform::forms::Panel3D pan_view_title2{this, "pan_view_title2"}, pan_env_title2{this, "pan_env_title2"},
      pan_code_title2{this, "pan_code_title2"};
  platform::forms::Panel3D pan_view{this, "pan_view"}, pan_env{this, "pan_env"}, pan_code{this, "pan_code"};
  // View page.
  platform::forms::Frame frame_general{this, "frame_general"};
  platform::forms::CheckBox chk_tooltips{this, "chk_tooltips"}, chk_browse_mtab{this, "chk_browse_mtab"},
      chk_buttons_mtab{this, "chk_buttons_mtab"}, chk_newmenu_dict{this, "chk_newmenu_dict"},
      chk_buttons_stab{this, "chk_buttons_stab"}, chk_newmenu_des{this, "chk_newmenu_des"};
  platform::forms::Frame frame_sbar{this, "frame_sbar"}, frame_tbar1{this, "frame_tbar1"},
      frame_tbar2{this, "frame_tbar2"};
  platform::forms::OptionButton opt_sbar_top{this, "opt_sbar_top"}, opt_sbar_bottom{this, "opt_sbar_bottom"},
      opt_sbar_off{this, "opt_sbar_off"};
  platform::forms::OptionButton opt_tbar1_top{this, "opt_tbar1_top"}, opt_tbar1_bottom{this, "opt_tbar1_bottom"},
      opt_tbar1_off{this, "opt_tbar1_off"};
  platform::forms::OptionButton opt_tbar2_top{this, "opt_tbar2_top"}, opt_tbar2_bottom{this, "opt_tbar2_bottom"},
      opt_tbar2_off{this, "opt_tbar2_off"};
  platform::forms::CommandButton com_color{this, "com_color"}, com_view_ok{this, "com_view_ok"},
      com_view_cancel{this, "com_view_cancel"}, com_helpF1a{this, "com_helpF1a"};
  // Environment page.
  platform::forms::Panel3D datasource_name{this, "datasource_name"};
  platform::forms::Frame frame_files{this, "frame_files"};
  platform::forms::TextBox loc_vb32_exe_txt{this, "loc_vb32_exe_txt"};
  platform::forms::CommandButton com_browse_vb432{this, "com_browse_vb432"};
  platform::forms::TextBox loc_vb_exe_txt{this, "loc_vb_exe_txt"};
  platform::forms::CommandButton com_browse_vb5{this, "com_browse_vb5"};
  platform::forms::TextBox loc_vb16_exe_txt{this, "loc_vb16_exe_txt"};
  platform::forms::OptionButton opt_vb432{this, "opt_vb432"}, opt_vb416{this, "opt_vb416"};
  platform::forms::Panel3D loc_proj_templ{this, "loc_proj_templ"}, loc_proj_mak{this, "loc_proj_mak"},
      loc_proj_exe{this, "loc_proj_exe"}, loc_form_src{this, "loc_form_src"};
  platform::forms::Frame frame_server{this, "frame_server"};
  platform::forms::Panel3D loc_server_env{this, "loc_server_env"};
  platform::forms::TextBox batch_queue{this, "batch_queue"}, print_queue{this, "print_queue"};
  platform::forms::CommonDialog get_exe_file{this, "get_exe_file"};
  platform::forms::CommandButton com_env_ok{this, "com_env_ok"}, com_env_cancel{this, "com_env_cancel"},
      com_helpF1b{this, "com_helpF1b"};
  // The labels beside the Environment page's fields.
  platform::forms::Label t_datasource_name{this, "t_datasource_name"}, t_loc_vb32_exe{this, "t_loc_vb32_exe"},
      t_loc_vb_exe{this, "t_loc_vb_exe"}, t_loc_vb16_exe{this, "t_loc_vb16_exe"},
      t_vb4_default{this, "t_vb4_default"}, t_loc_proj_templ{this, "t_loc_proj_templ"},
      t_loc_proj_mak{this, "t_loc_proj_mak"}, t_loc_proj_exe{this, "t_loc_proj_exe"},
      t_loc_form_src{this, "t_loc_form_src"}, t_loc_server_env{this, "t_loc_server_env"},
      t_batch_queue{this, "t_batch_queue"}, t_print_queue{this, "t_print_queue"};
  // Code Creation page.
  platform::forms::ControlArray<platform::forms::Panel3D> PanelMain{this, "PanelMain"}, PanelExt{this, "PanelExt"},
      PanelSel{this, "PanelSel"};
  platform::forms::CommandButton com_code_close{this, "com_code_close"}, com_helpF1c{this, "com_helpF1c"};
  // The three framed columns and the ten row labels.
  platform::forms::Frame frame_main{this, "frame_main"}, frame_ext{this, "frame_ext"}, frame_sel{this, "frame_sel"};
  platform::forms::ControlArray<platform::forms::Label> t_code_row{this, "t_code_row"};

  WolkOptions();

  // The tab shown: "VIEW", "ENV" or "CODE".
  void ShowTab(const std::string& tab);

 private:
  // Places every control of the three pages.
  void LayOut();
  void OnLoad();
  void ViewOk();
  void EnvOk();
  void Cancel();
  // The end of a page's OK: the other page is saved too, then the dialog
  // closes.
  void FinishSave(void (WolkOptions::*other_page)());
  void Browse(platform::forms::TextBox& field);

  bool loading_ = false;
  bool chained_ = false;
  std::string pos_tbar1_, pos_tbar2_, pos_sbar_;
  long colours_[8] = {};
};

}  // namespace appservices
