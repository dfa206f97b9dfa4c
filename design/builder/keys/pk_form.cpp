#include "design/builder/keys/pk_form.h"

#include <cmath>
#include <tuple>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/grid_utils.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/appservices/session.h"
#include "design/builder/appservices/two_list.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/keys/fk_form.h"
#include "design/builder/keys/keys.h"
#include "design/dbaccess/session_state.h"
#include "platform/forms/app.h"
#include "platform/forms/menu.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace keys {

namespace forms = platform::forms;

namespace {

std::vector<std::unique_ptr<PkChooser>>& Windows() {
  static std::vector<std::unique_ptr<PkChooser>> windows;
  return windows;
}

constexpr int kKeyListRows = 10;  // nine key columns and the header
constexpr const char* kListStatus = "  Click EditAttributes to edit the selected record";

void EnableMenu(const char* name, bool on) {
  if (!appservices::gVoMdiFrame) return;
  if (forms::Control* c = appservices::gVoMdiFrame->Find(name)) c->SetEnabled(on);
}

forms::MenuItem* MenuItem(const std::string& name) {
  return appservices::gVoMdiFrame ? dynamic_cast<forms::MenuItem*>(appservices::gVoMdiFrame->Find(name)) : nullptr;
}

// Gives `control` the focus; a control that cannot take it keeps none.
void FocusIgnoringErrors(forms::Control* control) {
  if (control == nullptr) return;
  try {
    control->SetFocus();
  } catch (const forms::RuntimeError&) {
  }
}

}  // namespace

void SetUpColumnList(forms::Grid& grid, int char_width) {
  grid.SetCols(4);
  grid.SetRows(2);
  grid.SetFixedRows(1);
  grid.SetFixedCols(0);
  const char* headers[] = {"Column Name", "Type", "Char", "Comment"};
  const int widths[] = {15, 4, 4, 25};
  for (int c = 0; c < 4; ++c) {
    grid.SetTextMatrix(0, c, headers[c]);
    grid.SetColWidth(c, widths[c] * char_width);
    grid.SetColAlignment(c, c == 1 || c == 2 ? 2 : 0);
  }
}

PkChooser::PkChooser(int slot) : MaintenanceForm("tpkma_bB", "Primary Key", slot + 1), slot_(slot) {
  KeyPreview = true;
  for (forms::CommandButton* b : {&com_first, &com_prev, &com_next, &com_last, &com_delete, &com_attributes,
                                  &com_undo, &com_extattr})
    b->SetVisible(false);
  lblAvail.Caption = "Available Columns:";
  lblAvail.Move(90, 525, 1665, 225);
  lblPKey.Caption = "Primary Key Columns:";
  lblPKey.Move(4890, 525, 1875, 225);
  panel_grd_avail.Move(90, 765, 4095, 2775);
  panel_grd_pkey.Move(4890, 765, 4095, 2775);
  grd_avail.SetContainer(&panel_grd_avail);
  grd_pkey.SetContainer(&panel_grd_pkey);
  grd_avail.Move(45, 45, 4005, 2685);
  grd_pkey.Move(45, 45, 4005, 2685);
  panNoAvail.Move(3750, 465, 435, 285);
  panNoPKey.Move(8550, 465, 435, 285);
  ComMove1.Caption = ">";
  ComMove1.Move(4290, 1515, 495, 375);
  ComMove2.Caption = "<";
  ComMove2.Move(4290, 2145, 495, 375);
  // The two button rows, one in front of the other, as wide as the window.
  pan_comm_2.Move(0, 3585, 9045, 465);
  pan_comm_1.Move(0, 3585, 9045, 465);
  com_close.Caption = "&Close";
  com_save.Caption = "Save";
  com_helpF1.Caption = "He&lp";
  int left = 135;
  for (forms::CommandButton* b : {&com_close, &com_save, &com_helpF1}) {
    b->SetContainer(&pan_comm_2);
    b->Move(left, 45, 1140, 375);
    left += 1215;
  }
  ComUp_alt.Caption = ComUp.Caption = "Up";
  ComDown_alt.Caption = ComDown.Caption = "Dn";
  ComUp_alt.SetContainer(&pan_comm_2);
  ComDown_alt.SetContainer(&pan_comm_2);
  ComUp.SetContainer(&pan_comm_1);
  ComDown.SetContainer(&pan_comm_1);
  for (forms::CommandButton* b : {&ComUp, &ComUp_alt}) b->Move(6390, 45, 495, 375);
  for (forms::CommandButton* b : {&ComDown, &ComDown_alt}) b->Move(6975, 45, 495, 375);
  com_guide.Caption = "Guide Me";
  com_guide.Move(8190, 45, 825, 375);
  com_escape.Caption = "ESC";
  com_escape.Cancel = true;
  com_default.Caption = "DEF";
  com_default.Default = true;
  com_show_calling_form.Caption = "CF";
  for (forms::CommandButton* b : {&com_escape, &com_default, &com_show_calling_form}) b->Move(9100, 2250, 495, 375);
  // Field help, pressed by the main window's menu, beside them; the
  // numbered buttons, which this window does not use, in a column right of
  // the visible area.
  com_help.Move(9100, 2700, 495, 375);
  for (int i = 1; i <= 8; ++i) {
    Numbered("com_ext_", i).Move(9600, (i - 1) * 420, 375, 375);
    Numbered("com_func_", i).Move(10020, (i - 1) * 420, 375, 375);
  }

  LoadEvent += [this] {
    const bool full = appservices::gVsCommandButtonsMtab == "Y";
    pan_comm_2.SetVisible(full);
    pan_comm_1.SetVisible(!full);
    ComUp_alt.SetEnabled(full);
    ComDown_alt.SetEnabled(full);
    ComUp.SetEnabled(!full);
    ComDown.SetEnabled(!full);
    if (OpenedInPlaceOfLoadedAlone()) return;
    Tag = std::to_string(slot_);
    tpkma_bs_SetBufferValue("DATA", "tmp", "CurrTable", slot_, appservices::gVsCurrTable);
    const int char_width = static_cast<int>(std::lround(static_cast<double>(TextWidth("A"))));
    SetUpColumnList(grd_avail, char_width);
    SetUpColumnList(grd_pkey, char_width);
    SetClientSize(9045, 4080);
    if (opener_caption_ == "WOLK_TOP_MENU") {
      Caption = "Primary Key[ " + std::to_string(slot_ + 1) + "] [" + Table() + "]";
      // Each further window one title bar lower and to the right.
      const forms::Twips d = (Height - ScaleHeight()) - (Width - ScaleWidth()) / 2;
      Move(180 + slot_ * d, 300 + slot_ * d);
    } else {
      Caption = opener_caption_ + ", (Primary Key)";
      if (opener_form_ != nullptr) Move(opener_form_->Left + 180, opener_form_->Top + 300);
    }
    Icon = forms::LoadPicture("img_min_dict");
    // The caller's window is not kept: it may be gone before this one.
    opener_form_ = nullptr;
    com_save.SetEnabled(false);
    EnableMenu("file_com_save", false);
    mVbPkChanged = false;
    appservices::gVsFirstActivate = "Y";
  };
  Activate += [this] {
    appservices::gVsCurrTable = Table();
    appservices::WOLK_ShowCurrTable();
    if (appservices::gVsFirstActivate == "Y") {
      appservices::gVsFirstActivate = "N";
      appservices::gVoFocusField = &grd_avail;
      CallGetPage(false, "FPAGE");
      CallGetPage(true, "FPAGE");
      appservices::bldrShowGridRowCount(grd_avail, panNoAvail);
      appservices::bldrShowGridRowCount(grd_pkey, panNoPKey);
    }
    appservices::gVsFieldCheck = "N";
    appservices::gVsSkipFieldCheck = "N";
    appservices::gVsPendingCommand.clear();
    appservices::WOLK_DisablePopupMenus();
    appservices::WOLK_DisableRecordMenu();
    appservices::WOLK_DisableNavImages();
    appservices::WOLK_EnableBrowseMenu();
    DisableUnusedMenus();
    if (WindowState() != forms::vbMinimized) RestoreStatusText();
  };
  // The two lists: their help lines, the field that takes the focus back
  // and the status text.
  const std::tuple<forms::Grid*, const char*, const char*, const char*, const char*> lists[] = {
      {&grd_avail, "tpkma_bf_grd_avail", "List of Available Columns", "Available columns in the table.",
       "Doubleclick to move the column to the primary key list."},
      {&grd_pkey, "tpkma_bf_grd_pkey", "List of Primary Key Columns", "Columns defined as primary key columns.",
       "Doubleclick to move the column to the available columns list."}};
  for (const auto& [grid, field, label, line1, line5] : lists) {
    forms::Grid* g = grid;
    const std::string f = field, l = label, h1 = line1, h5 = line5;
    g->GotFocus += [this, g, f, l, h1, h5] {
      appservices::gVsCurrField = f;
      appservices::gVsHelpLabel = l;
      appservices::gVsHelpText1 = h1;
      appservices::gVsHelpText3 = "Click a row to select a column.";
      appservices::gVsHelpText5 = h5;
      for (std::string* t : {&appservices::gVsHelpText2, &appservices::gVsHelpText4, &appservices::gVsHelpText6,
                             &appservices::gVsHelpText7})
        t->clear();
      appservices::gVsFieldCheck = "N";
      appservices::gVoFocusField = g;
      DisableUnusedMenus();
      tpkma_bs().State(slot_).StatusText = kListStatus;
      if (appservices::gVsToolTipShown == "Y" || design::StatusBarInfo() != kListStatus)
        design::SetStatusBarInfo(kListStatus);
    };
    g->MouseDown += [this](int button, int, forms::Twips, forms::Twips) {
      if (button != forms::vbRightButton) return;
      appservices::gVsSkipFieldCheck = "Y";
      ShowPopupMenu();
    };
    g->MouseMove += [this](int, int, forms::Twips, forms::Twips) { RestoreStatusText(); };
  }
  MouseDown += [this](int button, int, forms::Twips, forms::Twips) {
    if (button != forms::vbRightButton) return;
    appservices::gVsSkipFieldCheck = "Y";
    ShowPopupMenu();
  };
  MouseMove += [this](int, int, forms::Twips, forms::Twips) { RestoreStatusText(); };
  com_helpF1.MouseDown += [](int, int, forms::Twips, forms::Twips) { appservices::gVsSkipFieldCheck = "Y"; };
  com_helpF1.Click += [] {
    appservices::gVsSkipFieldCheck = "Y";
    appservices::SendHelpKey(appservices::gVoFocusField);
  };
  com_help.Click += [] { appservices::WOLK_ShowFieldHelp(); };
  com_guide.MouseDown += [this](int, int, forms::Twips, forms::Twips) { Guide(); };
  ComMove1.Click += [this] { MoveToKey(); };
  ComMove2.Click += [this] { MoveBack(); };
  grd_avail.DblClick += [this] { MoveToKey(); };
  grd_pkey.DblClick += [this] { MoveBack(); };
  // A click or a released key selects the whole current row.
  for (forms::Grid* g : {&grd_avail, &grd_pkey}) {
    g->Click += [g] { appservices::glo_selGridRow(*g); };
    g->KeyUp += [g](int&, int) { appservices::glo_selGridRow(*g); };
  }
  for (forms::CommandButton* b : {&ComUp, &ComUp_alt}) b->Click += [this] { UpDown(true); };
  for (forms::CommandButton* b : {&ComDown, &ComDown_alt}) b->Click += [this] { UpDown(false); };
  com_save.Click += [this] { SaveKey(); };
  com_default.Click += [this] { SaveKey(); };
  com_escape.Click += [this] { Unload(); };
  com_show_calling_form.Click += [this] {
    try {
      ZOrder();
    } catch (const forms::RuntimeError&) {
    }
  };
  Resize += [this] {
    if (Tag.empty() || !Loaded()) return;
    appservices::FormInstanceState& state = tpkma_bs().State(slot_);
    const int ws = WindowState();
    if (ws == forms::vbMinimized) {
      if (state.Minimised == 1) return;
      appservices::gVsSkipFieldCheck = "Y";
      state.Minimised = 1;
    } else if (ws == forms::vbMaximized) {
      SetWindowState(forms::vbNormal);
    } else {
      state.Minimised = 0;
    }
  };
  // F1 opens the window's help topic from its Help button and the help
  // search elsewhere; Alt+G the guide. Enter is the platform's: it presses
  // a focused button, and anywhere else the default button, which saves.
  KeyDown += [this](int& code, int shift) {
    if (code == forms::vbKeyF1) {
      appservices::glo_showHelpTopic(forms::ActiveControl() == &com_helpF1 ? "pkey_hlp" : "pkey_hlpxxx");
      return;
    }
    forms::App().HelpFile.clear();
    if (code == 71 && (shift & forms::vbAltMask)) {
      Guide();
      return;
    }
  };
  QueryUnload += [this](bool& cancel, int mode) {
    appservices::AskBeforeClosing(*this, mVbPkChanged, cancel, mode, appservices::RefusedCloseFocus::kStays);
  };
  UnloadEvent += [this](bool& cancel) {
    // A window discarded at its load holds no slot: the check words and the
    // menus belong to the window opened in its place.
    if (cancel || Tag.empty()) return;
    tpkma_bs().State(slot_).InUse = false;
    appservices::UnloadChooser();
  };
}

std::string PkChooser::Table() const { return tpkma_bs_GetBufferValue("DATA", "tmp", "CurrTable", slot_); }

void PkChooser::CallGetPage(bool key_list, const std::string& page_mode) {
  forms::Grid& grid = key_list ? grd_pkey : grd_avail;
  const appservices::Hourglass wait;
  design::TextArray names, types, lengths, comments;
  int rc = 0;
  if (appservices::gVsMiddleware == "ODBC") {
    rc = key_list ? tpkma_bd_GetPagePKey(slot_, page_mode, 5000, names, types, lengths, comments)
                  : tpkma_bd_GetPageAvail(slot_, page_mode, 5000, names, types, lengths, comments);
  } else if (appservices::gVsMiddleware != "OTHER") {
    rc = -1;
  }
  if (rc != 0) {
    forms::MsgBox(std::string(key_list ? "Call to GetPagePKey failed" : "Call to GetPageAvail failed") + "\r\n" +
                      appservices::WOLK_SrvErrorText(),
                  forms::vbExclamation, design::gVsAppTitle);
    design::gVsIoStatus = "UNEXP_ERROR";
    return;
  }
  if (design::gVsIoStatus == appservices::kIoNotFound && page_mode == "FPAGE") {
    appservices::ClearToFirstCell(grid);
    FocusIgnoringErrors(appservices::gVoFocusField);
    return;
  }
  if (design::gVsIoStatus != appservices::kIoSuccess && design::gVsIoStatus != appservices::kIoEndOfFile) {
    forms::Beep();
    forms::MsgBox("Unexpected error: " + design::gVsIoStatus, forms::vbExclamation, design::gVsAppTitle);
  }
  if (page_mode == "FPAGE" && names.size() > 1) {
    appservices::glo_clearControl(grid);
    appservices::glo_arr2gridCol(names, grid, 0);
    appservices::glo_arr2gridCol(types, grid, 1);
    appservices::glo_arr2gridCol(lengths, grid, 2);
    appservices::glo_arr2gridCol(comments, grid, 3);
    grid.SetRow(1);
    appservices::glo_selGridRow(grid);
  }
  FocusIgnoringErrors(&grid);
}

void PkChooser::UpDownEnabled(bool enabled) {
  for (forms::CommandButton* b : {&ComUp, &ComDown, &ComUp_alt, &ComDown_alt}) b->SetEnabled(enabled);
}

void PkChooser::Changes() {
  com_save.SetEnabled(true);
  EnableMenu("file_com_save", true);
  mVbPkChanged = true;
}

void PkChooser::DisableUnusedMenus() {
  if (appservices::gVsMdiMenus != "Y") return;
  for (const char* name : {"file_com_next_page", "edit_com_attributes", "file_com_first_page", "edit_com_new_record"})
    EnableMenu(name, false);
}

void PkChooser::RestoreStatusText() {
  if (Tag.empty()) return;
  const std::string& text = tpkma_bs().State(slot_).StatusText;
  if (design::StatusBarInfo() == text) return;
  appservices::WOLK_ResetStatusBar("ALL");
  design::SetStatusBarInfo(text);
}

void PkChooser::ShowPopupMenu() {
  for (const char* name : {"btab_popup_sep_1", "btab_popup_ComAttr", "btab_popup_ComRelTables", "btab_popup_ComGen",
                           "btab_popup_ComFindSendCols", "btab_popup_ComFindRecCols"})
    if (forms::MenuItem* m = MenuItem(name)) m->SetVisible(false);
  for (const char* name : {"btab_popup_ComFindSendCols", "btab_popup_ComFindRecCols"})
    if (forms::MenuItem* m = MenuItem(name)) m->SetEnabled(false);
  for (const char* name : {"btab_popup_com_close", "btab_popup_com_help"})
    if (forms::MenuItem* m = MenuItem(name)) m->SetEnabled(true);
  if (forms::MenuItem* m = MenuItem("btab_popup_com_save")) m->SetEnabled(com_save.Enabled());
  appservices::gVoPopupForm = this;
  if (forms::MenuItem* menu = MenuItem("btab_popup_menu")) appservices::gVoMdiFrame->PopupMenu(*menu, 2);
}

void PkChooser::Guide() {
  appservices::gVsSkipFieldCheck = "Y";
  if (appservices::gShowGuideModal) appservices::gShowGuideModal("PRIM_KEY");
}

void PkChooser::MoveToKey() {
  if (appservices::bldrGridIsEmpty(grd_avail)) return;
  if (grd_pkey.Rows() >= kKeyListRows) {
    forms::MsgBox(kMaxKeyMessage, forms::vbExclamation, design::gVsAppTitle);
    return;
  }
  const int from = grd_avail.SelStartRow(), to = grd_avail.SelEndRow();
  appservices::bldrAppendGridRows(grd_avail, grd_pkey, from, to);
  appservices::bldrDelGridRows(grd_avail, to, from);
  appservices::bldrSetGridTopRow(grd_avail, from);
  appservices::bldrShowGridRowCount(grd_avail, panNoAvail);
  appservices::bldrShowGridRowCount(grd_pkey, panNoPKey);
  if (!appservices::bldrGridIsEmpty(grd_pkey)) UpDownEnabled(true);
  Changes();
}

void PkChooser::MoveBack() {
  if (appservices::bldrGridIsEmpty(grd_pkey)) return;
  const int from = grd_pkey.SelStartRow(), to = grd_pkey.SelEndRow();
  appservices::bldrAppendGridRows(grd_pkey, grd_avail, from, to);
  appservices::bldrDelGridRows(grd_pkey, to, from);
  appservices::bldrSetGridTopRow(grd_pkey, from);
  appservices::bldrShowGridRowCount(grd_avail, panNoAvail);
  appservices::bldrShowGridRowCount(grd_pkey, panNoPKey);
  if (appservices::bldrGridIsEmpty(grd_pkey)) UpDownEnabled(false);
  Changes();
}

void PkChooser::UpDown(bool up) {
  if (appservices::bldrGridIsEmpty(grd_pkey) || grd_pkey.Rows() < 3) return;
  if (up)
    appservices::bldrMoveGridRowsUp(grd_pkey, 9);
  else
    appservices::bldrMoveGridRowsDown(grd_pkey, 9);
  Changes();
}

void PkChooser::SaveKey() {
  if (grd_pkey.Rows() > kKeyListRows) {
    forms::MsgBox(kMaxKeyMessage, forms::vbExclamation, design::gVsAppTitle);
    return;
  }
  std::vector<std::string> names;
  if (!appservices::bldrGridIsEmpty(grd_pkey))
    for (int r = 1; r < grd_pkey.Rows(); ++r) names.push_back(grd_pkey.TextMatrix(r, 0));
  // The window's own table, whichever window was active before.
  appservices::gVsCurrTable = Table();
  const appservices::Hourglass wait;
  if (tpkma_bd_UpdatePrimaryKey(slot_, names) != 0) {
    forms::MsgBox("Call to Update Primary Key failed\r\n" + appservices::WOLK_SrvErrorText(), forms::vbExclamation,
                  design::gVsAppTitle);
    design::gVsIoStatus = "UNEXP_ERROR";
  } else {
    com_save.SetEnabled(false);
    EnableMenu("file_com_save", false);
    dictionary_manager::dict_tviews().RefreshTWDetail("COLUMNS");
  }
  mVbPkChanged = false;
}

void tpkma_bs_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       forms::Form* caller_form) {
  appservices::gVsOpeningForm = "Y";
  appservices::MaintenanceSupport& s = tpkma_bs();
  auto& windows = Windows();
  int slot = -1, grow = 1;
  bool any = false;
  for (std::size_t i = 0; i < s.mVtFormState.size(); ++i) any = any || s.mVtFormState[i].InUse;
  if (!any) {
    slot = 0;
    windows.clear();
  } else {
    for (std::size_t i = 0; i < s.mVtFormState.size() && slot < 0; ++i)
      if (!s.mVtFormState[i].InUse) slot = static_cast<int>(i), grow = 0;
    if (slot < 0) slot = static_cast<int>(s.mVtFormState.size());
  }
  s.PrepareSlot(grow, slot, caller_name, caller_index);
  if (windows.size() <= static_cast<std::size_t>(slot)) windows.resize(static_cast<std::size_t>(slot) + 1);
  if (!windows[static_cast<std::size_t>(slot)]) windows[static_cast<std::size_t>(slot)] = std::make_unique<PkChooser>(slot);
  appservices::gViNewIndx = slot;
  windows[static_cast<std::size_t>(slot)]->SetOpener(caller_caption.empty() ? "WOLK_TOP_MENU" : caller_caption,
                                                     caller_form);
  windows[static_cast<std::size_t>(slot)]->Show();
  appservices::gVsOpeningForm = "N";
}

void PkChooser::OpenInPlaceOfLoadedAlone() { tpkma_bs_OpenForm("", 0, LoadedAloneContext(), this); }

PkChooser& tpkma_bB(int n) { return *Windows().at(static_cast<std::size_t>(n)); }

void ResetPkChooser() {
  Windows().clear();
  tpkma_bs().Reset();
}

void InstallKeyProcedures() {
  dictionary_manager::gOpenPrimaryKeyForm = [](const std::string& caller, int index, const std::string& caption,
                                               forms::Form* form) { tpkma_bs_OpenForm(caller, index, caption, form); };
  dictionary_manager::gForeignKeyProcedures = {
      [](const std::string& caller, int index, const std::string& caption, forms::Form* form) {
        tfkma_ms_OpenForm(caller, index, caption, form);
      },
      [] { return tfkma_ms_AddBufferSlot(); },
      [](const std::string& buffer, const std::string& table, const std::string& column, int n,
         const std::string& value) { return tfkma_ms_SetBufferValue(buffer, table, column, n, value); },
      [](int n, std::string& used, std::string& module, std::string& third, std::string& view, std::string& allowed) {
        return tfkma_mc_ChkDel(n, used, module, third, view, allowed);
      },
      [](int n) { return tfkma_mc_DeleteRecord(n); }};
}

}  // namespace keys
