#include "design/builder/mainwindow/customize_toolbars.h"

#include "design/builder/appservices/help_topics.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/mainwindow/main_window.h"
#include "platform/forms/app.h"

namespace mainwindow {

namespace forms = platform::forms;

TbarButtonDrag::TbarButtonDrag(MainMenu& frame) : Form("tbar_button_drag", &frame), frame_(frame) {
  Caption = "Customize Toolbars";
  BorderStyle = 3;
  MaxButton = false;
  Width = 8790 + BorderWidth;
  Height = 4350 + BorderHeight;
  KeyPreview = true;
  frame_shcut_buttons.Caption = "Shortcut Buttons";
  frame_shcut_buttons.Move(45, 135, 5055, 1950);
  frame_action_buttons.Caption = "Action Buttons";
  frame_action_buttons.Move(5175, 180, 3570, 1905);
  t_guide_1.Caption = "Move the cursor over a button to see its description. Drag the button to any toolbar.";
  t_guide_1.Move(90, 2385, 8610, 240);
  frame_descr.Caption = "Description";
  frame_descr.Move(90, 2835, 8655, 1005);
  t_descr.SetContainer(&frame_descr);
  com_close.Caption = "&Close";
  com_close.Default = true;
  com_close.Move(90, 3960, 1140, 330);
  com_def_tbar.Caption = "&Default Toolbar Settings";
  com_def_tbar.Move(1350, 3960, 2040, 330);
  com_helpF1.Caption = "He&lp";
  com_helpF1.Move(3510, 3960, 1140, 330);

  LoadEvent += [this] {
    gVsToolbarCustomizing = "Y";
    Left = (frame_.ClientWidth() - Width) / 2;
    Top = (frame_.ClientHeight() - Height) / 2;
  };
  Resize += [this] {
    if (WindowState() == forms::vbMaximized) SetWindowState(forms::vbNormal);
  };
  UnloadEvent += [](bool&) { gVsToolbarCustomizing = "N"; };
  KeyDown += [this](int& key, int) {
    if (key == forms::vbKeyF1) {
      appservices::glo_showHelpTopic(forms::ActiveControl() == &com_helpF1 ? "cust_tbars" : "cust_tbarsxxx");
      return;
    }
    forms::App().HelpFile.clear();
  };
  com_helpF1.Click += [this] {
    forms::SendKeys("{F1}");
    try {
      com_close.SetFocus();
    } catch (const forms::RuntimeError&) {
    }
    forms::SendKeys("^");
  };
  com_close.Click += [this] {
    frame_.SaveToolbarLayout();
    Unload();
  };
  com_def_tbar.Click += [this] {
    frame_.ApplyDefaultToolbarLayout();
    frame_.SaveToolbarLayout();
    Unload();
  };
}

TbarButtonDrag& ShowCustomizeToolbars(MainMenu& frame) {
  TbarButtonDrag& dialog = frame.CustomizeToolbars();
  dialog.Show();
  return dialog;
}

}  // namespace mainwindow
