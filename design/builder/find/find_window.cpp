// The find window of every finder and its page reading.
#include <algorithm>
#include <cmath>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/grid_print.h"
#include "design/builder/appservices/grid_utils.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/session.h"
#include "design/builder/find/finder_traits.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/base/utf8.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace find {

namespace forms = platform::forms;
using appservices::gVsFindOk;

int gViCharWidth = 0;

namespace {

void IgnoringErrors(const std::function<void()>& step) {
  try {
    step();
  } catch (const forms::RuntimeError&) {
  }
}

}  // namespace

FindWindow::FindWindow(FinderModule& m)
    : Form(m.traits.FormName()),
      module(m),
      t_tsel(this, "t_" + m.traits.BoxName()),
      Pan_tsel(this, "Pan_" + m.traits.BoxName()),
      tsel(this, m.traits.BoxName()) {
  const FinderTraits& traits = module.traits;
  Caption = traits.caption;
  KeyPreview = true;
  BorderStyle = 3;
  MinButton = false;
  MaxButton = false;
  SetClientSize(traits.width, traits.height);
  sel_frame.Caption = "Selection";
  sel_frame.Move(45, 0, traits.width - traits.frame_inset, 1095);
  t_tsel.Caption = traits.label;
  t_tsel.SetContainer(&sel_frame);
  Pan_tsel.SetContainer(&sel_frame);
  if (traits.label_in_front) {
    t_tsel.Move(traits.box_left, traits.box_top + 45, 1320, 240);
    Pan_tsel.Move(traits.box_left + 1380, traits.box_top, traits.box_width + 90, 300);
  } else {
    t_tsel.Move(traits.box_left - 15, traits.box_top - 210, 1110, 240);
    Pan_tsel.Move(traits.box_left, traits.box_top, traits.box_width + 90, 300);
  }
  // The selection boxes' panels hold their boxes (3: the child sized to the
  // panel), which is how the grid's print finds where each value goes.
  Pan_tsel.AutoSize = 3;
  tsel.SetContainer(&Pan_tsel);
  tsel.Move(45, 45, traits.box_width, 210);
  tsel.MaxLength = traits.box_length;
  // The panel's inset edge frames a borderless box.
  if (traits.borderless_boxes) tsel.BorderStyle = 0, Pan_tsel.BevelOuter = 1;
  com_first_page.SetContainer(&sel_frame);
  com_first_page.Caption = "ST";
  com_first_page.Move(traits.search_left - 570, 480, 375, 375);
  frame_search_where.Caption = "Search Where";
  frame_search_where.SetContainer(&sel_frame);
  frame_search_where.Move(traits.search_left, traits.search_top, 1995, 855);
  Option_starting.Caption = "Start Of Field";
  Option_starting.SetContainer(&frame_search_where);
  Option_starting.Move(120, 270, 1425, 225);
  Option_starting.SetValue(true);
  option_anywhere.Caption = "Anywhere In Field";
  option_anywhere.SetContainer(&frame_search_where);
  option_anywhere.Move(120, 540, 1815, 225);
  Panel_grd_stab.Move(traits.grid_left, 1125, traits.grid_width, traits.grid_height);
  grd_stab.SetContainer(&Panel_grd_stab);
  grd_stab.Move(45, 45, traits.grid_width - 90, traits.grid_height - 90);
  grd_stab.SetCols(static_cast<int>(traits.headings.size()));
  grd_stab.SetRows(2);
  const int bottom = traits.height - 390;  // the row of buttons
  const int button = traits.button_height;
  com_return_value.Caption = "&OK";
  com_return_value.Move(45, bottom, 1140, button);
  com_skip_value.Caption = "&Cancel";
  com_skip_value.Cancel = true;
  com_skip_value.Move(1260, bottom, 1140, button);
  com_next_page.Caption = "Ne&xt Page";
  com_next_page.Move(2475, bottom, 1140, button);
  com_print.Caption = "Pr&int";
  com_print.Move(3690, bottom, 1140, button);
  com_help.Caption = "He&lp";
  com_help.Move(4905, bottom, 1140, button);
  if (!traits.print_button) {
    com_print.SetVisible(false);
    com_help.Move(3690, bottom, 1140, button);
  }
  // The default button, which the Enter key presses, lies on the window
  // hidden under the picture box.
  picture_hide_buttons.Move(traits.width - 1500, bottom - 120, 555, 510);
  // It hides the button and shows nothing of its own.
  picture_hide_buttons.BorderStyle = 0;
  com_default.Caption = "DEF";
  com_default.Default = true;
  com_default.Move(picture_hide_buttons.Left + 120, picture_hide_buttons.Top + 75, 375, 375);
  if (traits.lookup_only) {
    // With the hidden "ok" button beside it, under a wider picture box that
    // ends at the window's bottom edge.
    com_return_value.Caption = "ok";
    picture_hide_buttons.Move(traits.width - 1470, bottom - 90, 1065, 480);
    com_default.Move(picture_hide_buttons.Left + 120, picture_hide_buttons.Top + 45, 375, 375);
    com_return_value.Move(picture_hide_buttons.Left + 570, picture_hide_buttons.Top + 60, 375, 330);
    com_skip_value.Move(45, bottom, 1140, 330);
    com_next_page.Move(1260, bottom, 1140, 330);
    com_print.Move(2475, bottom, 1140, 330);
    com_help.Move(3690, bottom, 1140, 330);
  }
  picture_hide_buttons.ZOrder(forms::vbBringToFront);
  if (traits.prefix == "tabfi") {
    t_com_surrounding.SetVisible(false);
  } else {
    t_com_surrounding.Move(30, traits.height - 540, traits.width - 60, 555);
    t_com_surrounding.ZOrder(forms::vbSendToBack);
  }
  int tab = 0;
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &tsel, &com_first_page, &Option_starting, &option_anywhere, &grd_stab, &com_return_value,
           &com_skip_value, &com_next_page, &com_print, &com_help})
    c->TabIndex = tab++;

  LoadEvent += [this] { OnLoad(); };
  Activate += [this] { OnActivate(); };
  UnloadEvent += [this](bool&) { OnUnload(); };
  KeyDown += [this](int& key, int shift) { OnKeyDown(key, shift); };
  tsel.Change += [this] { UpperCase(tsel); };
  tsel.GotFocus += [this] { SelectionGotFocus(); };
  for (std::size_t i = 0; i < traits.more_boxes.size(); ++i) {
    const SelectionBox& b = traits.more_boxes[i];
    auto label = std::make_unique<forms::Label>(this, "t_tsel_" + b.column);
    auto panel = std::make_unique<forms::Panel3D>(this, "Pan_tsel_" + b.column);
    auto box = std::make_unique<forms::TextBox>(this, "tsel_" + b.column);
    label->Caption = b.label;
    label->SetContainer(&sel_frame);
    // As wide as the first box's label, or as its box where that is wider.
    label->Move(b.left, traits.box_top - 210, std::max(b.width + 90, 1110), 240);
    panel->SetContainer(&sel_frame);
    panel->Move(b.left, traits.box_top, b.width + 90, 300);
    panel->AutoSize = 3;
    box->SetContainer(panel.get());
    box->Move(45, 45, b.width, 210);
    box->MaxLength = b.length;
    if (traits.borderless_boxes) box->BorderStyle = 0, panel->BevelOuter = 1;
    box->TabIndex = static_cast<int>(i) + 1;
    forms::TextBox* raw = box.get();
    raw->Change += [this, raw] { UpperCase(*raw); };
    raw->GotFocus += [this, i] { SelectionGotFocus(static_cast<int>(i) + 1); };
    more_labels.push_back(std::move(label));
    more_panels.push_back(std::move(panel));
    more_tsel.push_back(std::move(box));
  }
  if (!more_tsel.empty()) {
    // The boxes come first in the tab order.
    const int shift = static_cast<int>(more_tsel.size());
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &com_first_page, &Option_starting, &option_anywhere, &grd_stab, &com_return_value, &com_skip_value,
             &com_next_page, &com_print, &com_help})
      c->TabIndex = c->TabIndex + shift;
  }
  grd_stab.GotFocus += [this] { GridGotFocus(); };
  grd_stab.Click += [this] { appservices::glo_selGridRow(grd_stab); };
  grd_stab.KeyUp += [this](int&, int) { appservices::glo_selGridRow(grd_stab); };
  grd_stab.DblClick += [this] {
    if (module.traits.lookup_only) return;
    gVsFindOk = "Y";
    Unload();
  };
  com_return_value.Click += [this] {
    if (module.traits.lookup_only) return;
    gVsFindOk = "Y";
    Unload();
  };
  com_skip_value.Click += [this] {
    gVsFindOk = "N";
    Unload();
  };
  com_default.Click += [this] {
    const std::string& focus = module.state.FindFocus;
    if (focus == "SEL") {
      ReadPage("FPAGE");
    } else if (focus == "LST" && !module.traits.lookup_only) {
      gVsFindOk = "Y";
      Unload();
    }
  };
  com_first_page.Click += [this] { ReadPage("FPAGE"); };
  com_next_page.Click += [this] { ReadPage("NPAGE"); };
  com_print.Click += [this] { appservices::bldrPrintGrid(*this); };
  com_help.Click += [this] {
    if (module.traits.field_help) {
      appservices::WOLK_ShowFieldHelp();
      if (appservices::gVoFocusField) IgnoringErrors([] { appservices::gVoFocusField->SetFocus(); });
      return;
    }
    appservices::SendHelpKey(appservices::gVoFocusField);
  };
}

void FindWindow::UpperCase(forms::TextBox& box) {
  if (!module.traits.upper_case) return;
  const int caret = box.SelStart();
  const std::string upper = platform::ToUpperText(box.Text());
  if (upper == box.Text()) return;
  box.SetText(upper);
  box.SetSelStart(caret);
}

int FindWindow::N() const {
  try {
    return std::stoi(Tag);
  } catch (...) {
    return 0;
  }
}

void FindWindow::OnLoad() {
  const FinderTraits& traits = module.traits;
  if (traits.centred) appservices::CentreOnScreen(*this);
  if (traits.skip_check_at_load) appservices::gVsSkipFieldCheck = "Y";
  appservices::WOLK_ResetStatusBar("ALL");
  Tag = std::to_string(appservices::gViNewIndx);
  gViCharWidth = static_cast<int>(std::lround(static_cast<double>(TextWidth("A"))));
  grd_stab.SetRow(0);
  for (std::size_t c = 0; c < traits.headings.size(); ++c) {
    grd_stab.SetColWidth(static_cast<int>(c), traits.headings[c].second * gViCharWidth);
    grd_stab.SetCol(static_cast<int>(c));
    grd_stab.SetText(traits.headings[c].first);
  }
  if (com_first_page.Caption == "ST") {
    com_first_page.Caption.clear();
    com_first_page.Picture = forms::LoadPicture("first_page");
  }
  if (traits.prefix != "cmdfi") tsel.SetText("");
  for (auto& box : more_tsel) box->SetText("");
  const std::string& opener = appservices::gVsOpenerName;
  if (std::find(traits.disable_callers.begin(), traits.disable_callers.end(), opener) != traits.disable_callers.end())
    if (const auto* caller = appservices::FindCallerOf(opener); caller && caller->disable_form)
      caller->disable_form(traits.FormName(), appservices::gViNewIndx, opener, appservices::gViOpenerIndx);
  module.DataToScreen(appservices::gViNewIndx);
  gVsFindOk = "N";
  if (!traits.every_activation) appservices::gVsFirstActivate = "Y";
  Refresh();
}

void FindWindow::OnActivate() {
  const FinderTraits& traits = module.traits;
  if (!traits.every_activation && appservices::gVsFirstActivate != "Y") return;
  if (!traits.no_focus_preset) appservices::gVoFocusField = &tsel;
  ReadPage("FPAGE");
  if (!traits.every_activation) appservices::gVsFirstActivate = "N";
}

void FindWindow::OnUnload() {
  appservices::gVsFieldCheck = "N";
  appservices::gVsSkipFieldCheck = "N";
  const int n = N();
  const std::string caller = module.state.CallerName;
  const int caller_index = module.state.CallerIndx;
  module.ScreenToData(n);
  DeliverSelection(n, caller, caller_index);
  appservices::gVsFindClosed = "Y";
}

void FindWindow::DeliverSelection(int n, const std::string& caller_name, int caller_index) {
  const auto& callers = module.traits.return_callers;
  if (std::find(callers.begin(), callers.end(), caller_name) == callers.end()) return;
  if (const auto* caller = appservices::FindCallerOf(caller_name); caller && caller->return_from_find)
    caller->return_from_find(module.traits.FormName(), n, caller_name, caller_index);
}

void FindWindow::OnKeyDown(int& key, int) {
  const FinderTraits& traits = module.traits;
  if (key == forms::vbKeyF1) {
    std::string keyword = traits.help_keyword;
    if (!traits.field_help && forms::ActiveControl() != &com_help) keyword += "xxx";
    // The key goes on: the run time's F1 help opens the topic chosen.
    appservices::glo_showHelpTopic(keyword);
    return;
  }
  if (!traits.field_help) forms::App().HelpFile.clear();
}

void FindWindow::SelectionGotFocus(int box) {
  const FinderTraits& traits = module.traits;
  forms::TextBox& focused = box == 0 ? tsel : *more_tsel.at(static_cast<std::size_t>(box - 1));
  const std::vector<std::string>& help =
      box == 0 ? traits.help_lines : traits.more_boxes.at(static_cast<std::size_t>(box - 1)).help_lines;
  if (traits.skip_check_at_load) appservices::gVsSkipFieldCheck = "N";
  appservices::gVsCurrField = traits.prefix + "_sf_" + focused.name();
  std::string* lines[] = {&appservices::gVsHelpText1, &appservices::gVsHelpText2, &appservices::gVsHelpText3,
                          &appservices::gVsHelpText4, &appservices::gVsHelpText5, &appservices::gVsHelpText6,
                          &appservices::gVsHelpText7};
  for (std::size_t i = 0; i < 7; ++i) *lines[i] = i < help.size() ? help[i] : "";
  appservices::gVsHelpLabel =
      box == 0 ? traits.help_label : traits.more_boxes.at(static_cast<std::size_t>(box - 1)).help_label;
  appservices::gVsFieldValueAtFocus = focused.Text();
  appservices::gVoFocusField = &focused;
  module.state.FindFocus = "SEL";
}

void FindWindow::GridGotFocus() {
  appservices::gVsCurrField = module.traits.prefix + "_sf_grd_stab";
  appservices::gVsFieldCheck = "N";
  appservices::gVsHelpText1 = "Found records based on requested selection.";
  appservices::gVsHelpText2.clear();
  appservices::gVsHelpText3 = "Click a row to select a record.";
  appservices::gVsHelpText4.clear();
  appservices::gVsHelpText5 = "Doubleclick or press 'OK' to return values from the selected record.";
  appservices::gVsHelpText6.clear();
  appservices::gVsHelpText7.clear();
  appservices::gVsHelpLabel = "List of found records";
  appservices::gVoFocusField = &grd_stab;
  module.state.FindFocus = "LST";
}

void FindWindow::MessageBox(const std::string& text, bool beep) {
  if (beep) forms::Beep();
  forms::MsgBox(text, forms::vbExclamation,
                module.traits.form_title ? "Form: " + Caption : std::string(design::gVsAppTitle));
}

void FindWindow::ReadPage(const std::string& page_mode) {
  const FinderTraits& traits = module.traits;
  forms::Screen().SetMousePointer(forms::vbHourglass);
  std::vector<TextArray> out;
  int status = 0;
  if (appservices::gVsMiddleware == "ODBC") {
    status = traits.read(*this, page_mode, tsel.Text(), out);
    if (status == 1) {
      // Refused before any read, the message shown.
      forms::Screen().SetMousePointer(forms::vbDefault);
      return;
    }
  } else if (appservices::gVsMiddleware != "OTHER") {
    status = -1;
  }
  const std::string& io = design::gVsIoStatus;
  if (status != 0) {
    // The call failed: told as the other failed data calls are, without a
    // beep.
    MessageBox("Call to GetPage failed\r\n" + appservices::WOLK_SrvErrorText(), false);
    design::gVsIoStatus = "UNEXP_ERROR";
  } else if (io == appservices::kIoNotFound && page_mode == "FPAGE") {
    if (appservices::gVsFirstActivate == "N" || traits.every_activation) MessageBox("No records found.");
    if (traits.keeps_rows_when_none) appservices::glo_clearControl(grd_stab);
    else appservices::bldrDelGridRows(grd_stab, grd_stab.Rows() - 1, 1);
    grd_stab.SetRow(1);
    grd_stab.SetCol(0);
    grd_stab.SetSelStartRow(1);
    grd_stab.SetSelEndRow(1);
    grd_stab.SetSelStartCol(0);
    grd_stab.SetSelEndCol(0);
    com_next_page.SetEnabled(false);
    if (appservices::gVoFocusField) IgnoringErrors([] { appservices::gVoFocusField->SetFocus(); });
  } else {
    if (io != appservices::kIoSuccess && io != appservices::kIoEndOfFile) MessageBox("Unexpected error: " + io);
    const std::size_t count_index = static_cast<std::size_t>(traits.count_array);
    const int n = count_index < out.size() && !out[count_index].empty()
                      ? static_cast<int>(out[count_index].size()) - 1
                      : 0;
    com_next_page.SetEnabled(n >= traits.rows_per_page && io != appservices::kIoEndOfFile);
    auto writes = [&](std::size_t i) { return !traits.writes_array || traits.writes_array(*this, static_cast<int>(i)); };
    if (page_mode == "FPAGE") {
      appservices::glo_clearControl(grd_stab);
      appservices::glo_rowNr2gridCol(n, grd_stab);
      for (std::size_t i = 0; i < out.size() && i < traits.grid_columns.size(); ++i)
        if (writes(i)) appservices::glo_arr2gridCol(out[i], grd_stab, traits.grid_columns[i]);
      if (n > 0) grd_stab.SetRow(1);
    } else if (n > 0) {
      const int s = grd_stab.Rows();
      grd_stab.SetRows(s + n);
      appservices::glo_addRowNr2gridCol(n, grd_stab, s);
      for (std::size_t i = 0; i < out.size() && i < traits.grid_columns.size(); ++i)
        if (writes(i)) appservices::glo_addArr2gridCol(out[i], grd_stab, traits.grid_columns[i], s, traits.rows_per_page);
    }
    if (traits.rewrite_panels) {
      appservices::glo_selGridRow(grd_stab);
      const int keep = grd_stab.Row();
      const bool select =
          traits.prefix == "dtrfi" && module.GetBufferValue("DATA", "tmp", "BuildBlock", N()) == "S_TAB";
      for (int row = 1; row < grd_stab.Rows(); ++row) {
        std::string cell = grd_stab.TextMatrix(row, 3);
        if (select) {
          cell = "Select";
        } else if (cell == "WOLK_PC_DBOX_BP") {
          cell = "Main";
        } else if (cell.size() == 15 && cell.rfind("WOLK_PC_DBOX_E", 0) == 0 && cell[14] >= '1' && cell[14] <= '8') {
          cell = std::string("Extended ") + cell[14];
        }
        grd_stab.SetTextMatrix(row, 3, cell);
      }
      grd_stab.SetRow(keep);
    }
    appservices::glo_selGridRow(grd_stab);
    IgnoringErrors([this] { grd_stab.SetFocus(); });
  }
  forms::Screen().SetMousePointer(forms::vbDefault);
}

}  // namespace find
