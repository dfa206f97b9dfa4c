#include "design/builder/mainwindow/customize_toolbars.h"

#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/mainwindow/globals.h"
#include "design/builder/mainwindow/main_window.h"
#include "design/builder/mainwindow/toolbar_buttons.h"
#include "design/builder/mainwindow/toolbar_layout.h"
#include "platform/forms/app.h"

namespace mainwindow {

namespace forms = platform::forms;

namespace {

struct PaletteRow {
  bool action;  // the "Action Buttons" frame, else "Shortcut Buttons"
  const char* label;
  int top;
  std::vector<const char*> words;
};

const PaletteRow kPalette[] = {
    {true, "File", 450, {"first", "prev", "next", "last", "close"}},
    {true, "Help", 900, {"help"}},
    {false, "Project", 450, {"undo", "menu", "vbproj", "vbent", "lov"}},
    {false, "Design", 900, {"attributes", "exesrv", "save", "connections", "prop", "form"}},
    {false,
     "Dictionary",
     1350,
     {"new_record", "next_page", "vbrun", "table", "view", "domain", "mess", "tloc", "format"}},
};

}  // namespace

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
  // One line below the frame's caption.
  t_descr.Move(105, 360, 8430, 240);
  com_close.Caption = "&Close";
  com_close.Default = true;
  com_close.Move(90, 3960, 1140, 330);
  com_def_tbar.Caption = "&Default Toolbar Settings";
  com_def_tbar.Move(1350, 3960, 2040, 330);
  com_helpF1.Caption = "He&lp";
  com_helpF1.Move(3510, 3960, 1140, 330);

  // The palette: one image a button, dragged onto the rows.
  for (const PaletteRow& row : kPalette) {
    forms::Frame& frame_box = row.action ? frame_action_buttons : frame_shcut_buttons;
    auto label = std::make_unique<forms::Label>(this, std::string("t_") + row.label);
    label->Caption = row.label;
    label->SetContainer(&frame_box);
    label->Move(135, row.top + 60, 1000, 240);
    row_labels_.push_back(std::move(label));
    for (std::size_t col = 0; col < row.words.size(); ++col) {
      const std::string word = row.words[col];
      auto image = std::make_unique<forms::Image>(this, "tbar_drag_" + word);
      image->Tag = "tbar_drag_" + word;
      image->SetContainer(&frame_box);
      image->Move(1260 + 405 * static_cast<forms::Twips>(col), row.top, 360, 330);
      forms::Image* raw = image.get();
      image->MouseDown += [this, raw](int, int, forms::Twips x, forms::Twips) {
        gVfDragOffsetX = x;
        raw->Drag(1);
        for (int i = 0; i < 2; ++i)
          if (frame_.toolbar_timer.Exists(i)) frame_.toolbar_timer[i].SetEnabled(false);
      };
      image->DragDrop += [this](forms::Control& source, forms::Twips, forms::Twips) { DropOnDialog(source); };
      image->MouseMove += [this, raw, &frame_box, word](int, int, forms::Twips x, forms::Twips y) {
        const ToolbarButton* b = ToolbarButtonNamed("toolbar_img_" + word);
        if (!b) return;
        gViToolTipLeft = static_cast<int>(x + Left + frame_box.Left + raw->Left);
        gViToolTipTop = static_cast<int>(y + BorderHeight - BorderWidth + Top + frame_box.Top + raw->Top + raw->Height);
        const std::string description = ToolbarDescription(*b);
        if (t_descr.Caption == description) return;
        appservices::WOLK_ResetStatusBar("ALL");
        t_descr.Caption = description;
        gVsToolTipText = b->tip;
        frame_.toolbar_timer[0].SetEnabled(true);
        frame_.toolbar_timer[1].SetEnabled(true);
      };
      palette_.push_back(std::move(image));
    }
  }
  DragDrop += [this](forms::Control& source, forms::Twips, forms::Twips) { DropOnDialog(source); };
  auto leave = [this](int, int, forms::Twips, forms::Twips) {
    appservices::WOLK_ResetStatusBar("ALL");
    t_descr.Caption.clear();
  };
  MouseMove += leave;
  frame_shcut_buttons.MouseMove += leave;
  frame_action_buttons.MouseMove += leave;
  for (forms::Frame* f : {&frame_descr, &frame_action_buttons, &frame_shcut_buttons})
    f->DragDrop += [this](forms::Control& source, forms::Twips, forms::Twips) { DropOnDialog(source); };

  LoadEvent += [this] {
    gVsToolbarCustomizing = "Y";
    for (auto& image : palette_)
      if (const ToolbarButton* b = ToolbarButtonNamed("toolbar_img_" + image->name().substr(10)))
        image->Picture = frame_.Bitmaps().PictureOf(b->picture, "up");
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
  com_helpF1.Click += [this] { appservices::SendHelpKey(&com_close); };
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

void TbarButtonDrag::DropOnDialog(forms::Control& source) {
  if (source.Tag.substr(0, 9) != "tbar_drag") source.SetVisible(false);
}

forms::Image& TbarButtonDrag::Palette(const std::string& word) {
  return dynamic_cast<forms::Image&>(Ctl("tbar_drag_" + word));
}

TbarButtonDrag& ShowCustomizeToolbars(MainMenu& frame) {
  TbarButtonDrag& dialog = frame.CustomizeToolbars();
  dialog.Show();
  return dialog;
}

}  // namespace mainwindow
