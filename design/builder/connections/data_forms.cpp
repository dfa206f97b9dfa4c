#include "design/builder/connections/data_forms.h"

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/grid_utils.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/two_list.h"
#include "design/builder/connections/connection.h"
#include "design/builder/find/finders.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/base/utf8.h"
#include "platform/forms/app.h"
#include "platform/forms/menu.h"
#include "platform/forms/msgbox.h"

namespace connections {

namespace forms = platform::forms;
using appservices::kIoSuccess;

namespace {

constexpr const char* kConstant = "WOLK_CONSTANT";
constexpr int kRowsPerPage = 5000;
constexpr int kVisibleRows = 9;

std::vector<appservices::BufferKey> DataKeys() {
  std::vector<appservices::BufferKey> keys;
  for (const char* c : {"BblockCalling", "BblockCalled", "TableName", "ColumnName", "DataType", "CharStored",
                        "CommentText", "ConstValue"})
    keys.emplace_back("tmp", c);
  keys.emplace_back("tsel", "calling_module");
  keys.emplace_back("tsel", "called_module");
  return keys;
}

void SetUpGrid(forms::Grid& grid, bool sending, int letter) {
  const std::vector<std::string> headers =
      sending ? std::vector<std::string>{"Sending Table", "Sending Column", "Type", "Char", "Comment", "Constant Value"}
              : std::vector<std::string>{"Receiving Table", "Receiving Column", "Type", "Char", "Comment"};
  const int widths[] = {17, 15, 4, 4, 25, 15};
  grid.SetCols(static_cast<int>(headers.size()));
  grid.SetRows(2);
  grid.SetFixedRows(1);
  grid.SetFixedCols(0);
  for (int c = 0; c < grid.Cols(); ++c) {
    grid.SetTextMatrix(0, c, headers[static_cast<std::size_t>(c)]);
    grid.SetColWidth(c, widths[c] * letter);
    grid.SetColAlignment(c, c == 2 || c == 3 ? 2 : 0);
  }
}

// Writes a row into the grid's empty first row or adds it at the end.
void AddRow(forms::Grid& grid, const std::vector<std::string>& cells) {
  int row = grid.Rows();
  if (appservices::bldrGridIsEmpty(grid)) {
    row = 1;
  } else {
    grid.SetRows(row + 1);
  }
  for (std::size_t c = 0; c < cells.size() && static_cast<int>(c) < grid.Cols(); ++c)
    grid.SetTextMatrix(row, static_cast<int>(c), cells[c]);
}

std::string NullToEmpty(const std::string& v) { return v == "NULL" ? "" : v; }

// Gives the focus where it can be given; a control that cannot take it
// keeps the focus where it is.
void TryFocus(forms::Control& c) {
  try {
    c.SetFocus();
  } catch (const forms::RuntimeError&) {
  }
}

}  // namespace

const DataSide& DeliveringSide() {
  static const DataSide side{false,       "dtdma_bB",  "Delivering Data", "qvd_screen_deli_data",
                             "conn_send", "DELI_DATA", "Update Delivering Data"};
  return side;
}

const DataSide& ReturningSide() {
  static const DataSide side{true,       "dtrma_bB",  "Returning Data", "qvd_screen_retu_data",
                             "conn_rtn", "RETU_DATA", "Update Returning Data"};
  return side;
}

// ---- the support modules ------------------------------------------------------

DataFormSupport& dtdma_bs() {
  static DataFormSupport* s = [] {
    auto* support = new DataFormSupport(DeliveringSide());
    appservices::RegisterFindCaller("dtdma_bB", {dtdma_bs_DisableForm, dtdma_bs_ReturnFromFind});
    return support;
  }();
  return *s;
}

DataFormSupport& dtrma_bs() {
  static DataFormSupport* s = [] {
    auto* support = new DataFormSupport(ReturningSide());
    appservices::RegisterFindCaller("dtrma_bB", {dtrma_bs_DisableForm, dtrma_bs_ReturnFromFind});
    return support;
  }();
  return *s;
}

void DataFormSupport::OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                               forms::Form* caller_form) {
  appservices::gVsOpeningForm = "Y";
  int slot = -1;
  for (std::size_t i = 0; i < mVtFormState.size(); ++i)
    if (!mVtFormState[i].in_use) {
      slot = static_cast<int>(i);
      break;
    }
  bool any_in_use = false;
  for (const auto& s : mVtFormState) any_in_use = any_in_use || s.in_use;
  if (!any_in_use)
    ShowForm(1, 0, caller_name, caller_index, caller_caption, caller_form);
  else if (slot >= 0)
    ShowForm(0, slot, caller_name, caller_index, caller_caption, caller_form);
  else
    ShowForm(1, static_cast<int>(mVtFormState.size()), caller_name, caller_index, caller_caption, caller_form);
  appservices::gVsOpeningForm = "N";
}

void DataFormSupport::PrepareSlot(int grow, int slot, const std::string& caller_name, int caller_index) {
  const auto size = static_cast<std::size_t>(slot) + 1;
  if (grow == 1 && slot == 0) {
    mVoForms.clear();
    mVtFormState.clear();
    buffers.clear();
  }
  if (grow == 1) {
    mVoForms.resize(size);
    mVtFormState.resize(size);
    buffers.resize(size);
  }
  DataFormState& state = mVtFormState[static_cast<std::size_t>(slot)];
  state = DataFormState{};
  state.in_use = true;
  state.caller_name = caller_name;
  state.caller_index = caller_index;
  appservices::RecordBuffers& b = buffers[static_cast<std::size_t>(slot)];
  b = appservices::RecordBuffers{};
  b.data = appservices::BuildRecordBuffer(DataKeys());
  b.curr = appservices::BuildRecordBuffer({{"tmp", "TableName"}, {"tmp", "ColumnName"}});
  b.valid = appservices::BuildRecordBuffer({{"tsel", "calling_module"}, {"tsel", "called_module"}});
}

void DataFormSupport::ShowForm(int grow, int slot, const std::string& caller_name, int caller_index,
                               const std::string& caller_caption, forms::Form* caller_form) {
  PrepareSlot(grow, slot, caller_name, caller_index);
  opener_caption = caller_caption;
  opener_form = caller_form;
  appservices::gVsOpenerName = caller_name;
  appservices::gViOpenerIndx = caller_index;
  auto& form = mVoForms[static_cast<std::size_t>(slot)];
  if (!form) form = std::make_unique<DataForm>(side, slot);
  form->Show(forms::vbModeless);
}

std::string DataFormSupport::GetBufferValue(const std::string& buffer, const std::string& table,
                                            const std::string& column, int n) {
  if (n < 0 || n >= static_cast<int>(buffers.size())) return appservices::kBufferAbsent;
  return buffers[static_cast<std::size_t>(n)].Get(buffer, table, column);
}

std::string DataFormSupport::SetBufferValue(const std::string& buffer, const std::string& table,
                                            const std::string& column, int n, const std::string& value) {
  if (n < 0 || n >= static_cast<int>(buffers.size()) || value == appservices::kBufferAbsent) return "N";
  return buffers[static_cast<std::size_t>(n)].Set(buffer, table, column, value);
}

DataForm* DataFormSupport::Window(int n) {
  if (n < 0 || n >= static_cast<int>(mVoForms.size())) return nullptr;
  return mVoForms[static_cast<std::size_t>(n)].get();
}

void DataFormSupport::Reset() {
  mVoForms.clear();
  mVtFormState.clear();
  buffers.clear();
}

void dtdma_bs_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       forms::Form* caller_form) {
  dtdma_bs().OpenForm(caller_name, caller_index, caller_caption, caller_form);
}
void dtrma_bs_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       forms::Form* caller_form) {
  dtrma_bs().OpenForm(caller_name, caller_index, caller_caption, caller_form);
}
std::string dtdma_bs_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n) {
  return dtdma_bs().GetBufferValue(buffer, table, column, n);
}
std::string dtrma_bs_GetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n) {
  return dtrma_bs().GetBufferValue(buffer, table, column, n);
}
std::string dtdma_bs_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value) {
  return dtdma_bs().SetBufferValue(buffer, table, column, n, value);
}
std::string dtrma_bs_SetBufferValue(const std::string& buffer, const std::string& table, const std::string& column,
                                    int n, const std::string& value) {
  return dtrma_bs().SetBufferValue(buffer, table, column, n, value);
}

namespace {

// A finder loads: it gets the module whose columns it lists (and, for the
// receiving columns, the module's building block); the data form waits.
void DisableFor(DataFormSupport& s, const std::string& child, int child_n, int caller_n) {
  try {
    const bool returning = s.side.returning;
    const std::string calling = s.GetBufferValue("DATA", "tsel", "calling_module", caller_n);
    const std::string called = s.GetBufferValue("DATA", "tsel", "called_module", caller_n);
    if (child == "dtsfi_sB") {
      find::dtsfi_ss_SetBufferValue("DATA", "tsel", "module_name", child_n, returning ? called : calling);
    } else if (child == "dtrfi_sB") {
      find::dtrfi_ss_SetBufferValue("DATA", "tsel", "module_name", child_n, returning ? calling : called);
      find::dtrfi_ss_SetBufferValue("DATA", "tmp", "BuildBlock", child_n,
                                    s.GetBufferValue("DATA", "tmp", returning ? "BblockCalling" : "BblockCalled",
                                                     caller_n));
    }
    if (DataForm* f = s.Window(caller_n)) f->SetEnabled(false);
  } catch (...) {
  }
}

void ReturnFor(DataFormSupport& s, const std::string& child, int child_n, int caller_n) {
  try {
    if ((child == "dtsfi_sB" || child == "dtrfi_sB") && appservices::gVsFindOk != "N") {
      auto get = child == "dtsfi_sB" ? find::dtsfi_ss_GetBufferValue : find::dtrfi_ss_GetBufferValue;
      s.SetBufferValue("DATA", "tmp", "ColumnName", caller_n, get("CURR", "qvd_screen_fldpan", "column_name", child_n));
      s.SetBufferValue("DATA", "tmp", "TableName", caller_n, get("CURR", "qvd_screen_fldpan", "table_name", child_n));
    }
    if (DataForm* f = s.Window(caller_n)) {
      f->SetEnabled(true);
      try {
        f->SetFocus();
      } catch (const forms::RuntimeError&) {
      }
      f->DataToScreen();
    }
  } catch (...) {
  }
}

}  // namespace

void dtdma_bs_DisableForm(const std::string& child, int child_n, const std::string& caller, int caller_n) {
  if (caller == "dtdma_bB") DisableFor(dtdma_bs(), child, child_n, caller_n);
}
void dtrma_bs_DisableForm(const std::string& child, int child_n, const std::string& caller, int caller_n) {
  if (caller == "dtrma_bB") DisableFor(dtrma_bs(), child, child_n, caller_n);
}
void dtdma_bs_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n) {
  if (caller == "dtdma_bB") ReturnFor(dtdma_bs(), child, child_n, caller_n);
}
void dtrma_bs_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n) {
  if (caller == "dtrma_bB") ReturnFor(dtrma_bs(), child, child_n, caller_n);
}

// ---- the window -------------------------------------------------------------

namespace {
DataFormSupport& SupportOf(const DataSide& side) { return side.returning ? dtrma_bs() : dtdma_bs(); }
}  // namespace

std::string DataForm::Get(const std::string& buffer, const std::string& table, const std::string& column) {
  return SupportOf(side_).GetBufferValue(buffer, table, column, slot_);
}

void DataForm::Set(const std::string& buffer, const std::string& table, const std::string& column,
                   const std::string& value) {
  SupportOf(side_).SetBufferValue(buffer, table, column, slot_, value);
}

DataForm::DataForm(const DataSide& side, int slot)
    : MaintenanceForm(side.form_name, side.caption, slot + 1), side_(side), slot_(slot) {
  KeyPreview = true;
  for (forms::CommandButton* b :
       {&com_first, &com_prev, &com_next, &com_last, &com_delete, &com_attributes, &com_undo, &com_extattr})
    b->SetVisible(false);
  t_send_module.Caption = "Sending Module:";
  t_rec_module.Caption = "Receiving Module:";
  // The modules' row ends left of the Guide Me panel; each grid's panel
  // ends left of its column of buttons.
  t_send_module.Move(90, 120, 1500, 240);
  PanelSendModule.Move(1620, 90, 1700, 300);
  PanelSendBblock.Move(3380, 90, 700, 300);
  t_rec_module.Move(4200, 120, 1500, 240);
  PanelRecModule.Move(5730, 90, 1700, 300);
  PanelRecBblock.Move(7490, 90, 700, 300);
  // Between the two lists a row for "Define Cons&tant..." at its full
  // width: the receiving list, below it, still shows three rows as the
  // sending list does.
  panel_grd_send.Move(90, 480, 8290, 1500);
  panel_grd_rec.Move(90, 2430, 8290, 1110);
  grd_send.SetContainer(&panel_grd_send);
  grd_rec.SetContainer(&panel_grd_rec);
  grd_send.Move(45, 45, 8200, 1410);
  grd_rec.Move(45, 45, 8200, 1020);
  SetUpGrid(grd_send, true, appservices::LetterWidth(*this));
  SetUpGrid(grd_rec, false, appservices::LetterWidth(*this));
  ComFindSendCols.Caption = ComFindSendCols_alt.Caption = "Find Se&nding Columns...";
  ComFindRecCols.Caption = ComFindRecCols_alt.Caption = "Find Rece&iving Columns...";
  ComDefConst.Caption = "Define Cons&tant...";
  ComRemSend.Caption = side.returning ? "Rem&ove" : "Re&move";
  ComRemRec.Caption = side.returning ? "Re&move" : "Rem&ove";
  ComUpSend.Caption = ComUpRec.Caption = "Up";
  ComDownSend.Caption = ComDownRec.Caption = "Dn";
  // Beside each grid its buttons, Define Constant between the two lists.
  int top = 480;
  for (forms::CommandButton* b : {&ComUpSend, &ComDownSend, &ComRemSend}) {
    b->Move(8460, top, 900, 345);
    top += 390;
  }
  top = 2430;
  for (forms::CommandButton* b : {&ComUpRec, &ComDownRec, &ComRemRec}) {
    b->Move(8460, top, 900, 345);
    top += 390;
  }
  ComDefConst.Move(7560, 2025, 1800, 345);
  pan_comm_1.Move(0, 3600, 7850, 465);
  pan_comm_2.Move(0, 3600, 7850, 465);
  ComFindSendCols.SetContainer(&pan_comm_1);
  ComFindRecCols.SetContainer(&pan_comm_1);
  ComFindSendCols.Move(135, 45, 2200, 375);
  ComFindRecCols.Move(2400, 45, 2200, 375);
  com_save.Caption = "Save";
  com_helpF1.Caption = "He&lp";
  int left = 135;
  for (forms::CommandButton* b : {&com_skip_value, &com_save, &com_helpF1}) {
    b->SetContainer(&pan_comm_2);
    b->Move(left, 45, 1000, 375);
    left += 1050;
  }
  ComFindSendCols_alt.SetContainer(&pan_comm_2);
  ComFindRecCols_alt.SetContainer(&pan_comm_2);
  ComFindSendCols_alt.Move(3300, 45, 2200, 375);
  ComFindRecCols_alt.Move(5550, 45, 2200, 375);
  com_guide.Caption = "Guide Me";
  com_guide.Move(8500, 45, 825, 375);
  com_skip_value.Caption = "&Close";
  com_escape.Caption = "ESC";
  com_escape.Cancel = true;
  com_default.Caption = "DEF";
  com_default.Default = true;
  com_show_calling_form.Caption = "CF";
  for (forms::CommandButton* b : {&com_escape, &com_default, &com_show_calling_form})
    b->Move(9500, 2250, 495, 375);
  // The image buttons of returning the values, of closing with the lists
  // taken and of field help right of the row of buttons; the numbered
  // buttons, which this window does not use, in columns right of the
  // visible area.
  com_return_value.Caption.clear();
  com_return_value.Picture = forms::LoadPicture("save");
  com_close.Caption.clear();
  com_close.Picture = forms::LoadPicture("close");
  com_help.Picture = forms::LoadPicture("help");
  com_return_value.Move(7900, 3645, 495, 375);
  com_close.Move(8415, 3645, 495, 375);
  com_help.Move(8930, 3645, 495, 375);
  for (int i = 1; i <= 8; ++i) {
    Numbered("com_ext_", i).Move(10000, (i - 1) * 420, 375, 375);
    Numbered("com_func_", i).Move(10420, (i - 1) * 420, 375, 375);
  }

  LoadEvent += [this] {
    // The icon of the builder's maintenance windows.
    Icon = forms::LoadPicture("img_min_des");
    const bool full = appservices::gVsCommandButtonsMtab == "Y";
    pan_comm_2.SetVisible(full);
    pan_comm_1.SetVisible(!full);
    ComFindSendCols_alt.SetEnabled(full);
    ComFindRecCols_alt.SetEnabled(full);
    ComFindSendCols_alt.TabStop = ComFindRecCols_alt.TabStop = full;
    ComFindSendCols.SetEnabled(!full);
    ComFindRecCols.SetEnabled(!full);
    ComFindSendCols.TabStop = ComFindRecCols.TabStop = !full;
    Tag = std::to_string(slot_);
    SetUpGrid(grd_send, true, appservices::LetterWidth(*this));
    SetUpGrid(grd_rec, false, appservices::LetterWidth(*this));
    for (int r = 1; r < 2; ++r)
      for (int c = 0; c < grd_send.Cols(); ++c) grd_send.SetTextMatrix(r, c, "");
    for (int c = 0; c < grd_rec.Cols(); ++c) grd_rec.SetTextMatrix(1, c, "");
    SetClientSize(9450, 4080);
    appservices::LayRoundButtons(*this, t_com_surrounding,
                                 {&pan_comm_1, &pan_comm_2, &com_return_value, &com_close, &com_help}, 45);
    DataFormSupport& s = SupportOf(side_);
    const std::string caller_caption = s.opener_caption;
    if (caller_caption != "WOLK_TOP_MENU" && !caller_caption.empty()) {
      const auto comma = caller_caption.find(',');
      Caption = comma == std::string::npos ? caller_caption + ", (" + side_.caption + ")"
                                           : caller_caption.substr(0, comma + 1) + " (" + side_.caption + ")";
      if (s.opener_form) Move(s.opener_form->Left + 240, s.opener_form->Top + 240);
    } else {
      Caption = side_.caption + "[ " + std::to_string(slot_ + 1) + "]";
      const forms::Twips d = (Height - ScaleHeight()) - (Width - ScaleWidth()) / 2;
      Move(slot_ * d, slot_ * d);
    }
    const std::string caller = s.mVtFormState[static_cast<std::size_t>(slot_)].caller_name;
    if (caller == "conma_mB") {
      conma_ms_DisableForm(side_.form_name, slot_, caller, s.mVtFormState[static_cast<std::size_t>(slot_)].caller_index);
    } else if (caller.rfind("DM_DETAILS/", 0) == 0) {
      // "DM_DETAILS/" calling module "/" its block "/" called module "/" its block "/"
      std::vector<std::string> parts;
      std::string part;
      for (char ch : caller.substr(11)) {
        if (ch == '/') {
          parts.push_back(part);
          part.clear();
        } else {
          part += ch;
        }
      }
      const char* keys[][2] = {{"tsel", "calling_module"}, {"tmp", "BblockCalling"}, {"tsel", "called_module"},
                               {"tmp", "BblockCalled"}};
      for (std::size_t i = 0; i < parts.size() && i < 4; ++i)
        if (!platform::Trim(parts[i]).empty()) Set("DATA", keys[i][0], keys[i][1], platform::ToUpperAscii(parts[i]));
    }
    DataToScreen();
    com_save.SetEnabled(false);
    if (appservices::gVoMdiFrame)
      if (auto* m = appservices::gVoMdiFrame->Find("file_com_save")) m->SetEnabled(false);
    changed_ = false;
    appservices::gVsFirstActivate = "Y";
  };
  Activate += [this] {
    if (appservices::gVsFirstActivate == "Y") {
      appservices::gVsFirstActivate = "N";
      appservices::gVoFocusField = side_.returning ? &grd_rec : &grd_send;
      FillSendGrid("FPAGE");
      FillRecGrid("FPAGE");
    }
    appservices::gVsFindOk = "Y";
    appservices::gVsFieldCheck = "N";
    appservices::gVsSkipFieldCheck = "N";
    appservices::gVsPendingCommand.clear();
    appservices::WOLK_DisablePopupMenus();
    appservices::WOLK_DisableRecordMenu();
    appservices::WOLK_DisableNavImages();
    appservices::WOLK_EnableBrowseMenu();
    SetMenus();
    DataFormState& state = SupportOf(side_).mVtFormState[static_cast<std::size_t>(slot_)];
    if (WindowState() != forms::vbMinimized && design::StatusBarInfo() != state.status_text) {
      appservices::WOLK_ResetStatusBar("ALL");
      design::SetStatusBarInfo(state.status_text);
    }
  };
  Resize += [this] {
    if (Tag.empty()) return;
    DataFormState& state = SupportOf(side_).mVtFormState[static_cast<std::size_t>(slot_)];
    if (WindowState() == forms::vbMinimized) state.minimised = 1;
    else if (WindowState() == forms::vbMaximized) SetWindowState(forms::vbNormal);
    else state.minimised = 0;
  };
  QueryUnload += [this](bool& cancel, int mode) {
    appservices::AskBeforeClosing(*this, changed_, cancel, mode, appservices::RefusedCloseFocus::kStays);
  };
  UnloadEvent += [this](bool&) {
    appservices::gVsFieldCheck = "N";
    appservices::gVsSkipFieldCheck = "N";
    appservices::gVsPendingCommand.clear();
    DataFormSupport& s = SupportOf(side_);
    DataFormState& state = s.mVtFormState[static_cast<std::size_t>(slot_)];
    // Back to the connection form that opened this one.
    if (state.caller_name == "conma_mB")
      conma_ms_ReturnFromFind(side_.form_name, slot_, state.caller_name, state.caller_index);
    state.in_use = false;
    appservices::WOLK_DisablePopupMenus();
    appservices::WOLK_DisableRecordMenu();
    appservices::WOLK_DisableNavImages();
  };
  KeyDown += [this](int& key, int shift) {
    if (key == forms::vbKeyF1) {
      appservices::glo_showHelpTopic(forms::ActiveControl() == &com_helpF1 ? side_.help : side_.help + "xxx");
      return;
    }
    forms::App().HelpFile.clear();
    if (key == 71 && (shift & forms::vbAltMask)) Guide();
  };

  for (forms::CommandButton* b : {&ComFindSendCols, &ComFindSendCols_alt}) b->Click += [this] { FindColumns(true); };
  for (forms::CommandButton* b : {&ComFindRecCols, &ComFindRecCols_alt}) b->Click += [this] { FindColumns(false); };
  ComDefConst.Click += [this] { DefineConstant(); };
  ComRemSend.Click += [this] { RemoveRows(true); };
  ComRemRec.Click += [this] { RemoveRows(false); };
  ComUpSend.Click += [this] { MoveRows(true, true); };
  ComDownSend.Click += [this] { MoveRows(true, false); };
  ComUpRec.Click += [this] { MoveRows(false, true); };
  ComDownRec.Click += [this] { MoveRows(false, false); };
  com_save.Click += [this] { SaveGrids(); };
  com_default.Click += [this] { SaveGrids(); };
  com_escape.Click += [this] {
    appservices::gVsFindOk = "Y";
    Unload();
  };
  com_return_value.MouseDown += [this](int, int, forms::Twips, forms::Twips) {
    appservices::gVsFindOk = "Y";
    Unload();
  };
  com_skip_value.Click += [this] {
    appservices::gVsFindOk = "N";
    Unload();
  };
  com_help.Click += [] { appservices::WOLK_ShowFieldHelp(); };
  for (forms::CommandButton* b : {&com_helpF1}) {
    b->MouseDown += [](int, int, forms::Twips, forms::Twips) { appservices::gVsSkipFieldCheck = "Y"; };
    b->Click += [this] {
      appservices::gVsSkipFieldCheck = "Y";
      appservices::SendHelpKey(appservices::gVoFocusField);
    };
  }
  com_show_calling_form.Click += [this] {
    try {
      const DataFormState& state = SupportOf(side_).mVtFormState[static_cast<std::size_t>(slot_)];
      if (state.caller_name == "conma_mB") conma_ms().mVoForms.at(static_cast<std::size_t>(state.caller_index))->ZOrder();
      ZOrder();
    } catch (...) {
    }
  };
  com_guide.MouseDown += [this](int, int, forms::Twips, forms::Twips) { Guide(); };
  com_return_value.MouseMove += [](int, int, forms::Twips, forms::Twips) {
    appservices::ShowStatusHint(" Close the window and return values to the calling form");
  };
  com_skip_value.MouseMove += [](int, int, forms::Twips, forms::Twips) {
    appservices::ShowStatusHint(" Close the window without returning values to the calling form");
  };
  // Away from the buttons the bar shows the instance's own text again: on
  // the grids and the window the bar is cleared first.
  auto own_text = [this](bool reset) {
    const DataFormState& state = SupportOf(side_).mVtFormState[static_cast<std::size_t>(slot_)];
    if (design::StatusBarInfo() == state.status_text) return;
    if (reset) appservices::WOLK_ResetStatusBar("ALL");
    design::SetStatusBarInfo(state.status_text);
  };
  for (forms::Grid* g : {&grd_send, &grd_rec})
    g->MouseMove += [own_text](int, int, forms::Twips, forms::Twips) { own_text(true); };
  MouseMove += [own_text](int, int, forms::Twips, forms::Twips) { own_text(true); };
  t_com_surrounding.MouseMove += [own_text](int, int, forms::Twips, forms::Twips) { own_text(false); };
  for (forms::Grid* g : {&grd_send, &grd_rec}) {
    const bool sending = g == &grd_send;
    // A cell made current by a click or by the keys selects its whole row.
    g->Click += [g] { appservices::glo_selGridRow(*g); };
    g->KeyUp += [g](int&, int) { appservices::glo_selGridRow(*g); };
    g->GotFocus += [this, sending] { GridFocus(sending); };
    g->MouseDown += [this](int button, int, forms::Twips, forms::Twips) {
      if (button == forms::vbRightButton) {
        appservices::gVsSkipFieldCheck = "Y";
        ShowPopupMenu();
      }
    };
  }
  MouseDown += [this](int button, int, forms::Twips, forms::Twips) {
    if (button == forms::vbRightButton) {
      appservices::gVsSkipFieldCheck = "Y";
      ShowPopupMenu();
    }
  };
}

void DataForm::CloseClicked() {
  appservices::gVsFindOk = "Y";
  Unload();
}

void DataForm::Guide() {
  appservices::gVsSkipFieldCheck = "Y";
  if (appservices::gShowGuideModal) appservices::gShowGuideModal(side_.guide);
}

void DataForm::DataToScreen() {
  auto each = [](const std::function<void()>& step) {
    try {
      step();
    } catch (...) {
    }
  };
  forms::Panel3D& calling_panel = side_.returning ? PanelRecModule : PanelSendModule;
  forms::Panel3D& called_panel = side_.returning ? PanelSendModule : PanelRecModule;
  forms::Panel3D& calling_block = side_.returning ? PanelRecBblock : PanelSendBblock;
  forms::Panel3D& called_block = side_.returning ? PanelSendBblock : PanelRecBblock;
  each([&] { calling_panel.Caption = Get("DATA", "tsel", "calling_module"); });
  each([&] { called_panel.Caption = Get("DATA", "tsel", "called_module"); });
  each([&] { calling_block.Caption = Get("DATA", "tmp", "BblockCalling"); });
  each([&] { called_block.Caption = Get("DATA", "tmp", "BblockCalled"); });
}

void DataForm::SetMenus() {
  if (appservices::gVsMdiMenus != "Y" || !appservices::gVoMdiFrame) return;
  for (const char* name : {"file_com_next_page", "edit_com_attributes", "file_com_first_page", "edit_com_new_record"})
    if (auto* m = appservices::gVoMdiFrame->Find(name)) m->SetEnabled(false);
}

void DataForm::GridFocus(bool sending) {
  const std::string prefix = side_.form_name.substr(0, 5) + "_bf_";
  appservices::gVsCurrField = prefix + (sending ? "grd_send" : "grd_rec");
  appservices::gVsFieldCheck = "N";
  appservices::gVsHelpText1 = sending ? "Columns defined as sending columns." : "Columns defined as receiving columns.";
  appservices::gVsHelpText2 = sending ? "Must have matching receiving columns." : "Must have matching sending columns.";
  for (std::string* line : {&appservices::gVsHelpText3, &appservices::gVsHelpText4, &appservices::gVsHelpText5,
                            &appservices::gVsHelpText6, &appservices::gVsHelpText7})
    line->clear();
  appservices::gVsHelpLabel = sending ? "List of Sending Columns" : "List of Receiving Columns";
  forms::Grid& grid = sending ? grd_send : grd_rec;
  appservices::gVoFocusField = &grid;
  grid.SetCol(0);
  DataFormState& state = SupportOf(side_).mVtFormState[static_cast<std::size_t>(slot_)];
  state.focus_area = "LST";
  SetMenus();
  state.status_text = "  Click EditAttributes to edit the selected record";
  if (appservices::gVsToolTipShown == "Y" || design::StatusBarInfo() != state.status_text) {
    appservices::WOLK_ResetStatusBar("ALL");
    design::SetStatusBarInfo(state.status_text);
  }
}

void DataForm::FillSendGrid(const std::string& page_mode) { FillGrid(true, page_mode); }

void DataForm::FillRecGrid(const std::string& page_mode) { FillGrid(false, page_mode); }

void DataForm::FillGrid(bool sending, const std::string& page_mode) {
  forms::Screen().SetMousePointer(forms::vbHourglass);
  PairList list;
  const int rc = appservices::CallDataProcedure(sending ? "GetPageSend" : "GetPageRec", [&] {
    auto read = sending ? (side_.returning ? dtrma_bd_GetPageSend : dtdma_bd_GetPageSend)
                        : (side_.returning ? dtrma_bd_GetPageRec : dtdma_bd_GetPageRec);
    return read(slot_, page_mode, kRowsPerPage, Get("DATA", "tsel", "calling_module"),
                Get("DATA", "tsel", "called_module"), list);
  });
  forms::Screen().SetMousePointer(forms::vbDefault);
  if (rc != 0) return;
  const std::string& status = design::gVsIoStatus;
  if (status != kIoSuccess && status != appservices::kIoEndOfFile && status != appservices::kIoNotFound) {
    forms::Beep();
    forms::MsgBox("Unexpected error: " + status, forms::vbExclamation, design::gVsAppTitle);
    return;
  }
  if (page_mode != "FPAGE") return;
  forms::Grid& grid = sending ? grd_send : grd_rec;
  SetUpGrid(grid, sending, appservices::LetterWidth(*this));
  for (int c = 0; c < grid.Cols(); ++c) grid.SetTextMatrix(1, c, "");
  if (status == appservices::kIoNotFound) {
    // The empty first row is the one selected.
    grid.SetRow(1);
    appservices::glo_selGridRow(grid);
    if (appservices::gVoFocusField) TryFocus(*appservices::gVoFocusField);
    return;
  }
  for (auto* v : {&list.data_type, &list.char_stored, &list.comment})
    for (std::string& text : *v) text = NullToEmpty(text);
  int col = 0;
  for (const auto* v : {&list.table, &list.column, &list.data_type, &list.char_stored, &list.comment})
    appservices::glo_arr2gridCol(*v, grid, col++);
  if (sending) appservices::glo_arr2gridCol(list.const_value, grid, 5);
  appservices::glo_selGridRow(grid);
  TryFocus(grid);
}

void DataForm::GridsChanged() {
  com_save.SetEnabled(true);
  if (appservices::gVoMdiFrame)
    if (auto* m = appservices::gVoMdiFrame->Find("file_com_save")) m->SetEnabled(true);
  changed_ = true;
}

void DataForm::FindColumns(bool sending) {
  Set("DATA", "tmp", "TableName", "");
  Set("DATA", "tmp", "ColumnName", "");
  if (sending)
    find::dtsfi_ss_OpenForm(side_.form_name, slot_, " ", this);
  else
    find::dtrfi_ss_OpenForm(side_.form_name, slot_, " ", this);
  const std::string table = Get("DATA", "tmp", "TableName"), column = Get("DATA", "tmp", "ColumnName");
  if (table.empty() && column.empty()) return;
  forms::Grid& grid = sending ? grd_send : grd_rec;
  for (int r = 1; r < grid.Rows(); ++r) {
    if (platform::Trim(grid.TextMatrix(r, 0)) == platform::Trim(table) &&
        platform::Trim(grid.TextMatrix(r, 1)) == platform::Trim(column)) {
      forms::MsgBox("Column " + column + " in table " + table + ".\n\nThis column is already included as " +
                        (sending ? "sending" : "receiving") + " parameter.",
                    forms::vbInformation, design::gVsAppTitle);
      return;
    }
  }
  if (appservices::CallDataProcedure("GetColumnInfo", [&] {
        return (side_.returning ? dtrma_bd_ReadColumnInfo : dtdma_bd_ReadColumnInfo)(slot_, table, column);
      }) != 0)
    return;
  AddRow(grid, {table, column, Get("DATA", "tmp", "DataType"), Get("DATA", "tmp", "CharStored"),
                Get("DATA", "tmp", "CommentText")});
  GridsChanged();
}

void DataForm::DefineConstant() {
  Set("DATA", "tmp", "TableName", "");
  Set("DATA", "tmp", "ColumnName", "");
  Set("DATA", "tmp", "ConstValue", "");
  dtcon_us_OpenForm(side_.form_name, slot_, " ", this);
  const std::string table = Get("DATA", "tmp", "TableName"), name = Get("DATA", "tmp", "ColumnName"),
                    value = Get("DATA", "tmp", "ConstValue");
  if (table.empty() && value.empty()) return;
  bool replaced = false;
  for (int r = 1; r < grd_send.Rows() && !replaced; ++r) {
    if (grd_send.TextMatrix(r, 0) == table && grd_send.TextMatrix(r, 1) == name) {
      grd_send.SetTextMatrix(r, 5, value);
      replaced = true;
    }
  }
  if (!replaced) AddRow(grd_send, {kConstant, name, "", "", "", value});
  GridsChanged();
}

void DataForm::RemoveRows(bool sending) {
  forms::Grid& grid = sending ? grd_send : grd_rec;
  if (appservices::bldrGridIsEmpty(grid)) return;
  const int first = std::min(grid.SelStartRow(), grid.SelEndRow()), last = std::max(grid.SelStartRow(), grid.SelEndRow());
  appservices::bldrDelGridRows(grid, std::max(last, 1), std::max(first, 1));
  GridsChanged();
}

void DataForm::MoveRows(bool sending, bool up) {
  forms::Grid& grid = sending ? grd_send : grd_rec;
  if (appservices::bldrGridIsEmpty(grid) || grid.Rows() < 3) return;
  if (up)
    appservices::bldrMoveGridRowsUp(grid, kVisibleRows);
  else
    appservices::bldrMoveGridRowsDown(grid, kVisibleRows);
  grid.SetRow(1);
  grid.SetCol(0);
  GridsChanged();
}

void DataForm::SaveGrids() {
  const bool send_empty = appservices::bldrGridIsEmpty(grd_send) != 0, rec_empty = appservices::bldrGridIsEmpty(grd_rec) != 0;
  const bool single = grd_send.Rows() == 2 && grd_rec.Rows() == 2;
  if (grd_send.Rows() != grd_rec.Rows() || (single && send_empty != rec_empty)) {
    forms::MsgBox("Parameter mismatch.\n\nThe number of sending columns must be the same as the number of receiving "
                  "columns.",
                  forms::vbInformation, design::gVsAppTitle);
    return;
  }
  forms::Screen().SetMousePointer(forms::vbHourglass);
  const int rc = appservices::CallDataProcedure(side_.save_call, [&] {
    return (side_.returning ? dtrma_bd_SaveData : dtdma_bd_SaveData)(slot_, grd_send, grd_rec);
  });
  forms::Screen().SetMousePointer(forms::vbDefault);
  if (rc == 0 && design::gVsIoStatus == "UNEXP_ERROR") {
    forms::Beep();
    forms::MsgBox("Unexpected error: " + design::gVsIoStatus, forms::vbExclamation, design::gVsAppTitle);
  } else if (rc == 0) {
    com_save.SetEnabled(false);
    if (appservices::gVoMdiFrame)
      if (auto* m = appservices::gVoMdiFrame->Find("file_com_save")) m->SetEnabled(false);
  }
  changed_ = false;
}

void DataForm::ShowPopupMenu() {
  if (!appservices::gVoMdiFrame) return;
  auto item = [](const char* name) { return dynamic_cast<forms::MenuItem*>(appservices::gVoMdiFrame->Find(name)); };
  for (const char* hidden : {"btab_popup_ComAttr", "btab_popup_ComRelTables", "btab_popup_ComGen"})
    if (auto* m = item(hidden)) m->SetVisible(false);
  for (const char* shown : {"btab_popup_ComFindSendCols", "btab_popup_ComFindRecCols"})
    if (auto* m = item(shown)) {
      m->SetVisible(true);
      m->SetEnabled(true);
    }
  for (const char* on : {"btab_popup_com_close", "btab_popup_com_help"})
    if (auto* m = item(on)) m->SetEnabled(true);
  if (auto* m = item("btab_popup_com_save")) m->SetEnabled(com_save.Enabled());
  appservices::gVoPopupForm = this;
  if (auto* menu = item("btab_popup_menu")) PopupMenu(*menu, forms::vbPopupMenuRightButton);
}

// ---- the Define Constant form --------------------------------------------------

namespace {
std::unique_ptr<DefineConstantForm> g_constant_form;
struct ConstantOpener {
  std::string name;
  int index = 0;
} g_constant_opener;

DataForm* ConstantCaller() {
  DataFormSupport* s = g_constant_opener.name == "dtdma_bB"   ? &dtdma_bs()
                       : g_constant_opener.name == "dtrma_bB" ? &dtrma_bs()
                                                              : nullptr;
  return s ? s->Window(g_constant_opener.index) : nullptr;
}
}  // namespace

DefineConstantForm::DefineConstantForm() : Form("dtcon_ub") {
  Caption = "Define Constant";
  KeyPreview = true;
  t_name.Caption = "Constant Name:";
  t_value.Caption = "Constant Value:";
  // The name and the value in one frame above the buttons.
  frame_new_project.Caption.clear();
  frame_new_project.Move(60, 0, 5380, 960);
  for (forms::Control* c : std::initializer_list<forms::Control*>{&t_name, &txtConstName, &t_value, &txtConstValue})
    c->SetContainer(&frame_new_project);
  t_name.Move(60, 240, 1500, 240);
  txtConstName.Move(1640, 180, 2200, 300);
  t_value.Move(60, 600, 1500, 240);
  txtConstValue.Move(1640, 540, 3600, 300);
  txtConstName.MaxLength = 15;
  txtConstValue.MaxLength = 40;
  cmdOK.Caption = "OK";
  cmdQuit.Caption = "&Cancel";
  com_helpF1.Caption = "He&lp";
  cmdOK.Move(1700, 1020, 1000, 375);
  cmdQuit.Move(2800, 1020, 1000, 375);
  com_helpF1.Move(3900, 1020, 1000, 375);
  txtConstName.TabIndex = 0;
  txtConstValue.TabIndex = 1;
  cmdOK.TabIndex = 2;
  cmdQuit.TabIndex = 3;
  com_helpF1.TabIndex = 4;
  SetClientSize(5500, 1560);
  txtConstName.Change += [this] {
    const int caret = txtConstName.SelStart();
    const std::string upper = platform::ToUpperText(txtConstName.Text());
    if (upper != txtConstName.Text()) {
      txtConstName.SetText(upper);
      txtConstName.SetSelStart(caret);
    }
  };
  txtConstName.LostFocus += [this] {
    DataForm* caller = ConstantCaller();
    if (!caller) return;
    const std::string name = platform::Trim(txtConstName.Text());
    for (int r = 1; r < caller->grd_send.Rows(); ++r)
      if (platform::Trim(caller->grd_send.TextMatrix(r, 1)) == name) {
        txtConstValue.SetText(platform::Trim(caller->grd_send.TextMatrix(r, 5)));
        return;
      }
    txtConstValue.SetText("");
  };
  cmdOK.Click += [this] {
    const std::string name = platform::Trim(txtConstName.Text()), value = platform::Trim(txtConstValue.Text());
    if (name.empty() || value.empty()) {
      forms::MsgBox("Must enter both Name and Value.", forms::vbExclamation, design::gVsAppTitle);
      try {
        (name.empty() ? static_cast<forms::Control&>(txtConstName) : txtConstValue).SetFocus();
      } catch (const forms::RuntimeError&) {
      }
      return;
    }
    if (DataForm* caller = ConstantCaller()) {
      caller->Set("DATA", "tmp", "TableName", kConstant);
      caller->Set("DATA", "tmp", "ColumnName", name);
      caller->Set("DATA", "tmp", "ConstValue", value);
    }
    Unload();
  };
  cmdQuit.Click += [this] { Unload(); };
  com_helpF1.Click += [this] { appservices::SendHelpKey(&cmdQuit); };
  KeyDown += [this](int& key, int) {
    if (key == forms::vbKeyF1) {
      appservices::glo_showHelpTopic(forms::ActiveControl() == &com_helpF1 ? "con_const" : "con_constxxx");
      return;
    }
    forms::App().HelpFile.clear();
  };
}

void dtcon_us_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       forms::Form* caller_form) {
  appservices::gVsOpeningForm = "Y";
  appservices::gVsOpenerName = caller_name;
  appservices::gViOpenerIndx = caller_index;
  appservices::gVsOpenerCaption = caller_caption;
  appservices::gVoOpenerForm = caller_form;
  g_constant_opener = {caller_name, caller_index};
  try {
    g_constant_form = std::make_unique<DefineConstantForm>();
    g_constant_form->Show(forms::vbModal);
  } catch (const forms::RuntimeError&) {
  }
  appservices::gVsOpeningForm = "N";
}

DefineConstantForm* dtcon_ub() { return g_constant_form.get(); }

}  // namespace connections
