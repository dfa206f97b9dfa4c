#include "design/builder/keys/fk_form.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/grid_utils.h"
#include "design/builder/appservices/menu_state.h"
#include "design/builder/appservices/session.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/find/finders.h"
#include "design/builder/keys/keys.h"
#include "design/builder/keys/pk_form.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/base/utf8.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"

namespace keys {

namespace forms = platform::forms;
using appservices::BufferKey;
using appservices::kIoSuccess;

namespace {

std::string KeyColumn(int k) { return "key_column_" + std::to_string(k); }
const char* const kShown[] = {"comment_text_", "storage_type_", "char_stored_"};

void SafeFocus(forms::Control& c) {
  try {
    c.SetFocus();
  } catch (const forms::RuntimeError&) {
  }
}

void EmptyGrid(forms::Grid& grid) {
  try {
    appservices::bldrDelGridRows(grid, grid.Rows() - 1, 1);
  } catch (const forms::RuntimeError&) {
  }
}

// The columns of the list, 0 when it is empty.
int Count(forms::Grid& grid) { return appservices::bldrGridIsEmpty(grid) ? 0 : grid.Rows() - 1; }

}  // namespace

ForeignKeyForm::ForeignKeyForm() : TemplateForm("tfkma_mB", "Maintain Foreign Key", tfkma_ms()) {
  attr_frame.SetVisible(false);
  pan_comm.SetVisible(false);
  key_frame.Move(30, 0, 9195, 690);
  t_bas__target_table.SetContainer(&key_frame);
  t_bas__target_table.Caption = "Target Table Name:";
  t_bas__target_table.Move(90, 300, 1710, 240);
  Pan_bas__target_table.SetContainer(&key_frame);
  Pan_bas__target_table.Move(1830, 240, 3150, 300);
  bas__target_table.SetContainer(&Pan_bas__target_table);
  bas__target_table.Move(45, 45, 3060, 210);
  // The panel's inset edge frames the field: a border of the box's own would
  // leave its text too little height (an underscore is cut away).
  Pan_bas__target_table.BevelOuter = 1;
  bas__target_table.BorderStyle = 0;
  Func(1).SetContainer(&key_frame);
  Func(1).Caption = "...";
  Func(1).Move(5085, 225, 315, 315);
  com_guide.Move(8280, 195, 825, 375);
  guide_line.SetContainer(&com_guide);
  guide_line.X1 = 60;
  guide_line.Y1 = 300;
  guide_line.X2 = 765;
  guide_line.Y2 = 300;
  pan_browse.Move(6585, 150, 1545, 465);
  int left = 45;
  for (forms::CommandButton* b : {&com_first, &com_prev, &com_next, &com_last}) {
    b->Move(left, 45, 375, 375);
    left += 360;
  }
  lblAvail.Caption = "Columns:";
  lblAvail.Move(90, 780, 825, 225);
  lblPKey.Caption = "Foreign Key:";
  lblPKey.Move(3720, 780, 1125, 225);
  Label1.Caption = "Target Table Primary Key:";
  Label1.Move(6510, 780, 2265, 225);
  panSrcCols.Move(60, 990, 2475, 300);
  panSrcFKey.Move(3690, 990, 2475, 300);
  panTgtPKey.Move(6480, 990, 2475, 300);
  panNoAvail.Move(2550, 990, 435, 285);
  panel_grd_avail.Move(60, 1290, 2925, 2775);
  panel_grd_srcpkey.Move(3690, 1290, 2715, 2775);
  panel_grd_tgtpkey.Move(6480, 1290, 2715, 2775);
  // Beyond the visible area, with the buttons kept for the keyboard and the
  // menus.
  picture_hide_buttons.Move(9450, 330, 960, 4110);
  for (forms::Control* c : {static_cast<forms::Control*>(&com_attributes), static_cast<forms::Control*>(&com_extattr),
                            static_cast<forms::Control*>(&com_undo), static_cast<forms::Control*>(&com_help)})
    c->Move(30, 0, 375, 375);
  for (forms::Control* c : {&com_show_calling_form, &com_escape, &com_default}) c->Move(45, 0, 375, 375);
  // Below the visible area: the extra function buttons beside the box, the
  // hidden function buttons at the window's left.
  for (int i = 1; i <= 8; ++i) {
    Numbered("com_ext_", i).SetContainer(nullptr);
    Numbered("com_ext_", i).Move(9450, 5280, 375, 375);
    Numbered("com_ext_", i).Caption = "EF" + std::to_string(i);
    if (i > 1) Func(i).Move(0, 5280, 375, 375);
  }
  // The client area is 9285 x 4650; the window stands 300 twips down in the
  // main window and from a calling window's corner.
  shape_size_wh.Move(0, 4650, 9285, 240);
  shape_size_tl.Move(0, 4950);
  shape_size_tl_called.Move(0, 4950);
  for (forms::Shape* s : {&shape_size_wh, &shape_size_tl, &shape_size_tl_called}) s->SetVisible(false);
  grd_avail.SetContainer(&panel_grd_avail);
  grd_srcpkey.SetContainer(&panel_grd_srcpkey);
  grd_tgtpkey.SetContainer(&panel_grd_tgtpkey);
  grd_avail.Move(45, 45, 2835, 2685);
  grd_srcpkey.Move(45, 45, 2625, 2685);
  grd_tgtpkey.Move(45, 45, 2625, 2685);
  ComMove1.Caption = ">";
  ComMove1.Move(3090, 2010, 495, 375);
  ComMove2.Caption = "<";
  ComMove2.Move(3090, 2640, 495, 375);
  pan_comm_2.Move(30, 4170, 7980, 465);
  pan_comm_1.Move(45, 4170, 7980, 465);
  const std::pair<forms::CommandButton*, std::array<int, 3>> full[] = {
      {&com_close, {90, 1140}},  {&com_save, {1350, 1140}},   {&com_delete, {2610, 1140}}, {&ComUp_alt, {3900, 495}},
      {&ComDown_alt, {4500, 495}}, {&ComAttr_alt, {5175, 1245}}, {&com_helpF1, {6525, 1140}}};
  for (const auto& [b, place] : full) {
    b->SetContainer(&pan_comm_2);
    b->Move(place[0], 45, place[1], 375);
  }
  const std::pair<forms::CommandButton*, std::array<int, 3>> small[] = {
      {&ComUp, {3870, 495}}, {&ComDown, {4500, 495}}, {&ComAttr, {5160, 1245}}};
  for (const auto& [b, place] : small) {
    b->SetContainer(&pan_comm_1);
    b->Move(place[0], 60, place[1], 375);
  }
  ComUp.Caption = ComUp_alt.Caption = "Up";
  ComDown.Caption = ComDown_alt.Caption = "Dn";
  ComAttr.Caption = ComAttr_alt.Caption = "&Attributes...";
  grd_tgtpkey.TabStop = false;
  int tab = 0;
  std::vector<forms::Control*> order = {&bas__target_table, &Func(1),     &grd_avail,   &ComMove1,   &ComMove2,
                                        &grd_srcpkey,       &com_close,   &com_save,    &com_delete, &ComUp_alt,
                                        &ComDown_alt,       &ComAttr_alt, &com_helpF1,  &ComUp,      &ComDown,
                                        &ComAttr,           &com_first,   &com_prev,    &com_next,   &com_last};
  for (forms::Control* c : order) c->TabIndex = tab++;
  for (forms::Control* c : Controls())
    if (std::find(order.begin(), order.end(), c) == order.end()) c->TabIndex = tab++;

  // ---- the target table field and the two lists that take the focus ----
  appservices::FieldRules target;
  target.control = &bas__target_table;
  target.help_label = "Target Table Name";
  target.help = {"Table to be referred by the defined foreign key connection.",
                 "This table will be available during your design, when you have chosen the Source Table as "
                 "BaseTable in a Design Module."};
  target.key_field = true;
  target.func_flags = "YNNNNNNN";
  target.lookup_table = kRelations;
  target.check = [this] { return CheckTarget(); };
  target.valid = {kUnityKeys, "target_table"};
  target.refocus_on_fail = true;
  AddField(target);
  const std::tuple<forms::Grid*, const char*, const char*> lists[] = {
      {&grd_avail, "Available Source Table Columns.", "List of Available Columns."},
      {&grd_srcpkey, "Foreign Key Columns.", "List of Foreign Key Columns."}};
  for (const auto& [grid, line, label] : lists) {
    appservices::FieldRules f;
    f.control = grid;
    f.help_label = label;
    f.help = {line};
    AddField(f);
  }
  bas__target_table.Change += [this] {
    const int caret = bas__target_table.SelStart();
    const std::string upper = platform::ToUpperText(bas__target_table.Text());
    if (upper == bas__target_table.Text()) return;
    bas__target_table.SetText(upper);
    bas__target_table.SetSelStart(caret);
  };
  for (forms::Grid* g : {&grd_avail, &grd_srcpkey, &grd_tgtpkey}) {
    g->MouseDown += [this](int button, int, forms::Twips, forms::Twips) {
      if (button != forms::vbRightButton) return;
      appservices::gVsSkipFieldCheck = "Y";
      ShowPopupMenu();
    };
    g->MouseMove += [this](int, int, forms::Twips, forms::Twips) { RestoreStatusText("all"); };
  }
  auto select_avail = [this] { appservices::glo_selGridRow(grd_avail); };
  auto select_key = [this] {
    appservices::glo_selGridRow(grd_srcpkey);
    ComAttr.SetEnabled(true);
  };
  grd_avail.Click += select_avail;
  grd_avail.KeyUp += [select_avail](int&, int) { select_avail(); };
  grd_srcpkey.Click += select_key;
  grd_srcpkey.KeyUp += [select_key](int&, int) { select_key(); };
  grd_avail.DblClick += [this] { MoveIn(); };
  grd_srcpkey.DblClick += [this] { MoveBack(); };
  ComMove1.Click += [this] { MoveIn(); };
  ComMove2.Click += [this] { MoveBack(); };
  for (forms::CommandButton* b : {&ComUp, &ComUp_alt}) b->Click += [this] { UpDown(true); };
  for (forms::CommandButton* b : {&ComDown, &ComDown_alt}) b->Click += [this] { UpDown(false); };
  for (forms::CommandButton* b : {&ComAttr, &ComAttr_alt}) b->Click += [this] { OpenColumnAttributes(); };

  LoadEvent += [this] {
    if (Tag.empty()) return;  // a window that opened another instance and goes
    const bool full_panel = appservices::gVsCommandButtonsMtab == "Y";
    (full_panel ? pan_comm_2 : pan_comm_1).ZOrder(forms::vbBringToFront);
    pan_comm_2.SetVisible(full_panel);
    pan_comm_1.SetVisible(!full_panel);
    for (forms::CommandButton* b : {&com_close, &com_save, &com_delete, &ComUp_alt, &ComDown_alt, &ComAttr_alt})
      b->TabStop = full_panel;
    for (forms::CommandButton* b : {&ComUp_alt, &ComDown_alt, &ComAttr_alt}) b->SetEnabled(full_panel);
    for (forms::CommandButton* b : {&ComUp, &ComDown, &ComAttr}) {
      b->TabStop = !full_panel;
      b->SetEnabled(!full_panel);
    }
    // A dictionary window: the dictionary's icon instead of the design one.
    Icon = forms::LoadPicture("img_min_dict");
    const std::string& context = appservices::gVsOpenerCaption;
    const bool own = context == "WOLK_TOP_MENU_TAB" || context == "WOLK_TOP_MENU_VIEW";
    const int char_width = static_cast<int>(std::lround(static_cast<double>(TextWidth("A"))));
    for (forms::Grid* g : {&grd_avail, &grd_srcpkey, &grd_tgtpkey}) SetUpColumnList(*g, char_width);
    bas__target_table.SetText("");
    if (own) {
      const bool view = context == "WOLK_TOP_MENU_VIEW";
      const std::string source = view ? appservices::gVsCurrView : appservices::gVsCurrTable;
      Set("DATA", "tmp", "CurrTable", source);
      Set("DATA", kUnityKeys, "source_table", source);
      Set("DATA", "tmp", "CurrTabType", view ? "V" : "T");
    }
    const std::string& opener = appservices::gVsOpenerName;
    if ((opener.rfind("NAVIGATOR", 0) == 0 || opener.rfind("TW_DETAILS", 0) == 0) && opener.find('/') != std::string::npos) {
      const std::string name = appservices::OpenerKey(opener);
      if (opener.rfind("NAVIGATOR", 0) == 0 || !platform::Trim(name).empty())
        Set("DATA", kUnityKeys, "target_table", name);
    }
    const std::string type = Get("DATA", "tmp", "CurrTabType");
    std::string heading;
    if (context == "WOLK_TOP_MENU_TAB" || type == "T") {
      heading = platform::Trim(appservices::gVsCurrTable);
    } else if (context == "WOLK_TOP_MENU_VIEW" || type == "V") {
      heading = platform::Trim(appservices::gVsCurrView);
    }
    if (!heading.empty()) panSrcCols.Caption = panSrcFKey.Caption = heading;
    DataToScreen();
    appservices::gVsFirstActivate = "Y";
    Refresh();
  };
}

std::string ForeignKeyForm::CaptionSuffix() const {
  const std::string source =
      appservices::gVsOpenerCaption == "WOLK_TOP_MENU_VIEW" ? appservices::gVsCurrView : appservices::gVsCurrTable;
  return " [" + source + "]";
}

void ForeignKeyForm::RestoreCurrentObject() {
  const std::string type = Get("DATA", "tmp", "CurrTabType");
  if (type == "T") appservices::gVsCurrTable = Get("DATA", "tmp", "CurrTable");
  if (type == "V") appservices::gVsCurrView = Get("DATA", "tmp", "CurrTable");
  appservices::WOLK_ShowCurrTable();
}

// ---- screen and buffers --------------------------------------------------------

void ForeignKeyForm::ScreenToData() {
  try {
    Set("DATA", kUnityKeys, "target_table", bas__target_table.Text());
    for (int k = 1; k <= 9; ++k) Set("DATA", kUnityKeys, KeyColumn(k), "");
    for (int r = 1; r < grd_srcpkey.Rows() && r <= 9; ++r)
      Set("DATA", kUnityKeys, KeyColumn(r), grd_srcpkey.TextMatrix(r, 0));
  } catch (const forms::RuntimeError&) {
  }
}

void ForeignKeyForm::DataToScreen() {
  try {
    EmptyGrid(grd_srcpkey);
    bas__target_table.SetText(Data("target_table"));
    auto shown = [this](const char* key, int k) {
      return platform::Trim(Get("DATA", kFields, key + std::to_string(k)));
    };
    for (int k = 1; k <= 9; ++k) {
      const std::string column = platform::Trim(Data(KeyColumn(k)));
      if (k > 1 && column.empty()) continue;
      const std::string cells[] = {column, shown("storage_type_", k), shown("char_stored_", k),
                                   shown("comment_text_", k)};
      if (k > 1) grd_srcpkey.AddItem(cells[0] + "\t" + cells[1] + "\t" + cells[2] + "\t" + cells[3]);
      else
        for (int c = 0; c < 4; ++c) grd_srcpkey.SetTextMatrix(1, c, cells[c]);
    }
  } catch (const forms::RuntimeError&) {
  }
}

int ForeignKeyForm::GetRecordData(const std::string& read_mode, const std::string& related) {
  return tfkma_mc_GetRecord(read_mode, N(), related);
}

std::vector<BufferKey> ForeignKeyForm::MaintainedColumns() const {
  std::vector<BufferKey> c;
  for (int k = 1; k <= 9; ++k) c.emplace_back(kUnityKeys, KeyColumn(k));
  for (int k = 1; k <= 9; ++k)
    for (const char* s : kShown) c.emplace_back(kFields, s + std::to_string(k));
  return c;
}

std::vector<BufferKey> ForeignKeyForm::ChangedByOtherColumns() const {
  std::vector<BufferKey> c = {{kUnityKeys, "source_table"}, {kUnityKeys, "target_table"}};
  for (int k = 1; k <= 9; ++k) c.emplace_back(kUnityKeys, KeyColumn(k));
  c.emplace_back(kUnityKeys, "latest_update");
  return c;
}

std::vector<BufferKey> ForeignKeyForm::SaveCopyColumns() const {
  std::vector<BufferKey> c = ChangedByOtherColumns();
  for (int k = 1; k <= 9; ++k)
    for (const char* s : kShown) c.emplace_back(kFields, s + std::to_string(k));
  return c;
}

void ForeignKeyForm::ClearData() {
  for (int k = 1; k <= 9; ++k) {
    Set("DATA", kUnityKeys, KeyColumn(k), "");
    for (const char* s : kShown) Set("DATA", kFields, s + std::to_string(k), "");
  }
  Set("DATA", kUnityKeys, "latest_update", "1858-11-17");
  DataToScreen();
}

void ForeignKeyForm::SetDefaults() {
  // The date stamp of a new foreign key.
  Set("DATA", kUnityKeys, "latest_update", appservices::TodayYymmdd());
  Set("VALID", kUnityKeys, "latest_update", "Y");
  DataToScreen();
}

void ForeignKeyForm::KeepKey() { Set("SAVE", kUnityKeys, "target_table", bas__target_table.Text()); }

void ForeignKeyForm::RestoreKey() { bas__target_table.SetText(Get("SAVE", kUnityKeys, "target_table")); }

// ---- the target table field -------------------------------------------------------

std::string ForeignKeyForm::CheckTarget() {
  const std::string t = platform::Trim(bas__target_table.Text());
  if (t.empty()) return "Target Table is Mandatory.";
  if (t == platform::Trim(Data("source_table"))) return "Target Table may not be the same as Source Table.";
  if (bas__target_table.Text() != appservices::gVsFieldValueAtFocus) {
    CallGetRecord("READ_RELATED", kRelations);
    if (design::gVsIoStatus != kIoSuccess) return "Target Table does not exist as Table in the Dictionary.";
  }
  return "";
}

// ---- the areas ---------------------------------------------------------------------

bool ForeignKeyForm::AcceptNew() {
  if (platform::Trim(Data("target_table")) != platform::Trim(Data("source_table"))) return true;
  Refuse("Target Table may not be the same as Source Table.");
  RestoreKey();
  SafeFocus(bas__target_table);
  appservices::gVsSkipFieldCheck = "Y";
  return false;
}

bool ForeignKeyForm::ReadyForAttributes() {
  forms::Screen().SetMousePointer(forms::vbHourglass);
  LoadTgtPKeyPage("FPAGE");
  if (design::gVsIoStatus == appservices::kIoNotFound) {
    forms::Screen().SetMousePointer(forms::vbDefault);
    State().FormMode = "SHOW";
    SafeFocus(bas__target_table);
    appservices::gVsSkipFieldCheck = "Y";
    return false;
  }
  LoadAvailPage("FPAGE");
  DropKeyColumnsFromAvail();
  panTgtPKey.Caption = platform::Trim(Data("target_table"));
  forms::Screen().SetMousePointer(forms::vbDefault);
  return true;
}

void ForeignKeyForm::DropKeyColumnsFromAvail() {
  if (!appservices::bldrGridIsEmpty(grd_srcpkey)) {
    for (int r = 1; r < grd_srcpkey.Rows(); ++r) {
      const std::string name = platform::Trim(grd_srcpkey.TextMatrix(r, 0));
      for (int a = 1; a < grd_avail.Rows(); ++a) {
        if (platform::Trim(grd_avail.TextMatrix(a, 0)) != name) continue;
        appservices::bldrDelGridRows(grd_avail, a, a);
        break;
      }
    }
  }
  appservices::bldrShowGridRowCount(grd_avail, panNoAvail);
}

void ForeignKeyForm::ListButtons(bool attributes) {
  const bool full_panel = appservices::gVsCommandButtonsMtab == "Y";
  ComMove1.SetEnabled(attributes);
  ComMove2.SetEnabled(attributes);
  if (attributes) {
    for (forms::CommandButton* b : {&ComAttr_alt, &ComUp_alt, &ComDown_alt}) b->SetEnabled(full_panel);
    for (forms::CommandButton* b : {&ComAttr, &ComUp, &ComDown}) b->SetEnabled(!full_panel);
  } else {
    for (forms::CommandButton* b : {&ComUp, &ComDown, &ComAttr}) b->SetEnabled(false);
  }
}

void ForeignKeyForm::AttributesEntered() {
  in_attributes_ = true;
  ListButtons(true);
}

void ForeignKeyForm::KeyAreaEntered() {
  if (in_attributes_) {
    for (forms::Grid* g : {&grd_avail, &grd_srcpkey, &grd_tgtpkey}) EmptyGrid(*g);
    panNoAvail.Caption = "0";
    panTgtPKey.Caption.clear();
  }
  in_attributes_ = false;
  ListButtons(false);
}

void ForeignKeyForm::AfterBrowse() {
  forms::Screen().SetMousePointer(forms::vbHourglass);
  LoadTgtPKeyPage("FPAGE");
  panTgtPKey.Caption = platform::Trim(Data("target_table"));
  // The foreign key list shows the record read, also when the step came
  // from the attribute area, whose lists the way back emptied.
  DataToScreen();
  forms::Screen().SetMousePointer(forms::vbDefault);
}

void ForeignKeyForm::RecordRestored() {
  forms::Screen().SetMousePointer(forms::vbHourglass);
  EmptyGrid(grd_avail);
  LoadAvailPage("FPAGE");
  DataToScreen();
  DropKeyColumnsFromAvail();
  forms::Screen().SetMousePointer(forms::vbDefault);
}

// ---- the lists ---------------------------------------------------------------------

void ForeignKeyForm::LoadTgtPKeyPage(const std::string& page_mode) { LoadPage(true, page_mode); }
void ForeignKeyForm::LoadAvailPage(const std::string& page_mode) { LoadPage(false, page_mode); }

void ForeignKeyForm::LoadPage(bool target_key, const std::string& page_mode) {
  forms::Grid& grid = target_key ? grd_tgtpkey : grd_avail;
  design::TextArray names, types, lengths, comments;
  int rc = 0;
  if (appservices::gVsMiddleware == "ODBC") {
    rc = target_key ? tfkma_mc_GetPageTgtPKey(N(), page_mode, 5000, names, types, lengths, comments)
                    : tfkma_mc_GetPageAvail(N(), page_mode, 5000, names, types, lengths, comments);
  } else if (appservices::gVsMiddleware != "OTHER") {
    rc = -1;
  }
  if (rc != 0) {
    forms::MsgBox(std::string(target_key ? "Call to GetPageTgtPKey failed" : "Call to GetPageAvail failed") +
                      "\r\n" + appservices::WOLK_SrvErrorText(),
                  forms::vbExclamation, design::gVsAppTitle);
    design::gVsIoStatus = "UNEXP_ERROR";
    return;
  }
  const std::string status = design::gVsIoStatus;
  if (status == appservices::kIoNotFound && page_mode == "FPAGE") {
    if (target_key) Refuse("There is no Primary Key defined for the Target Table.");
    EmptyGrid(grid);
    if (!target_key) {
      grid.SetSelStartRow(1);
      grid.SetSelEndRow(1);
      grid.SetSelStartCol(0);
      grid.SetSelEndCol(0);
      if (appservices::gVoFocusField) SafeFocus(*appservices::gVoFocusField);
    }
    design::gVsIoStatus = status;
    return;
  }
  if (status != kIoSuccess && status != appservices::kIoEndOfFile) Refuse("Unexpected error: " + status);
  if (page_mode != "FPAGE") return;
  appservices::glo_clearControl(grid);
  appservices::glo_arr2gridCol(names, grid, 0);
  appservices::glo_arr2gridCol(types, grid, 1);
  appservices::glo_arr2gridCol(lengths, grid, 2);
  appservices::glo_arr2gridCol(comments, grid, 3);
  if (!target_key) appservices::glo_selGridRow(grid);
  design::gVsIoStatus = status;
}

void ForeignKeyForm::MoveIn() {
  if (appservices::bldrGridIsEmpty(grd_avail)) return;
  const int f = Count(grd_srcpkey), p = Count(grd_tgtpkey);
  if (f >= 9) {
    Refuse(kMaxKeyMessage);
    return;
  }
  if (f >= p) {
    Refuse("The Foreign Key can not have more columns than the Primary Key of the Target Table.");
    return;
  }
  const int from = grd_avail.SelStartRow(), to = grd_avail.SelEndRow();
  appservices::bldrAppendGridRows(grd_avail, grd_srcpkey, from, to);
  appservices::bldrDelGridRows(grd_avail, to, from);
  appservices::bldrSetGridTopRow(grd_avail, from);
  appservices::bldrShowGridRowCount(grd_avail, panNoAvail);
  grd_srcpkey.SetRow(1);
  grd_srcpkey.SetCol(0);
  ComUp.SetEnabled(true);
  ComDown.SetEnabled(true);
}

void ForeignKeyForm::MoveBack() {
  if (appservices::bldrGridIsEmpty(grd_srcpkey)) return;
  const int from = grd_srcpkey.SelStartRow(), to = grd_srcpkey.SelEndRow();
  appservices::bldrAppendGridRows(grd_srcpkey, grd_avail, from, to);
  appservices::bldrDelGridRows(grd_srcpkey, to, from);
  appservices::bldrSetGridTopRow(grd_srcpkey, from);
  appservices::bldrShowGridRowCount(grd_avail, panNoAvail);
  grd_srcpkey.SetRow(1);
  grd_srcpkey.SetCol(0);
  if (appservices::bldrGridIsEmpty(grd_srcpkey)) {
    ComUp.SetEnabled(false);
    ComDown.SetEnabled(false);
  }
}

void ForeignKeyForm::UpDown(bool up) {
  if (appservices::bldrGridIsEmpty(grd_srcpkey) || grd_srcpkey.Rows() < 3) return;
  if (up)
    appservices::bldrMoveGridRowsUp(grd_srcpkey, 9);
  else
    appservices::bldrMoveGridRowsDown(grd_srcpkey, 9);
}

void ForeignKeyForm::OpenColumnAttributes() {
  const std::string caption = Caption;
  const int n = N();
  appservices::gViOpenerIndx = n;
  if (appservices::bldrGridIsEmpty(grd_srcpkey)) {
    Refuse("There must be a selected Column in the 'Foreign Key' list.");
    return;
  }
  forms::Screen().SetMousePointer(forms::vbHourglass);
  const std::string column = platform::Trim(grd_srcpkey.TextMatrix(std::max(1, grd_srcpkey.SelStartRow()), 0));
  Set("DATA", "tmp", "SelColumn", column);
  const int rc = tfkma_mo_ChkUnityKeys(n, column);
  if (rc != 0) {
    forms::Screen().SetMousePointer(forms::vbDefault);
    forms::MsgBox("Call to tfkma_mo_ChkUnityKeys failed\r\n" + appservices::WOLK_SrvErrorText(),
                  forms::vbExclamation, design::gVsAppTitle);
    design::gVsIoStatus = "UNEXP_ERROR";
    return;
  }
  if (design::gVsIoStatus == appservices::kIoNotFound) {
    forms::Screen().SetMousePointer(forms::vbDefault);
    if (forms::MsgBox("The selected Foreign Key Column does not exist in the database.\n\nDo You want to save Your "
                      "changes in 'Foreign Key' list and proceed with Attributes?",
                      forms::vbYesNo | forms::vbExclamation, design::gVsAppTitle) != forms::vbYes)
      return;
    // The window is drawn again, without the box, before the save.
    Refresh();
    Save();
  }
  forms::Screen().SetMousePointer(forms::vbDefault);
  tfkat_us_OpenForm("tfkma_mB", n, caption, this);
  try {
    SetEnabled(true);
    SetFocus();
  } catch (const forms::RuntimeError&) {
  }
}

// ---- save and delete --------------------------------------------------------------

bool ForeignKeyForm::SaveChecks(const std::string& mode) {
  std::string verdict = "Y";
  if (mode == "INSERT" && platform::Trim(Data("target_table")).empty()) verdict = "C";
  if (platform::Trim(Data("key_column_1")).empty()) verdict = "C1";
  if (verdict == "Y") return true;
  Refuse(verdict == "C" ? "Check fields with database validations for valid input"
                        : "Can not Save without any Foreign Key Columns.");
  FocusBack();
  return false;
}

int ForeignKeyForm::SaveRecordData(const std::string& mode) {
  last_write_ = mode;
  return tfkma_mc_SaveRecord(mode, N());
}

int ForeignKeyForm::DeleteRecordData() {
  last_write_ = "DELETE";
  return tfkma_mc_DeleteRecord(N());
}

void ForeignKeyForm::RefreshManager() {
  // An update leaves the relationships as they were.
  if (last_write_ != "UPDATE") dictionary_manager::dict_tviews().RefreshTWDetail("CONNECTIONS");
}

bool ForeignKeyForm::DeleteAllowed() {
  // The delete confirmed: the window is drawn again, without the question,
  // before the where-used check.
  Refresh();
  std::string used, module, third, view, allowed = "Y";
  const int rc = appservices::CallDataProcedure(
      "ChkDel", [&] { return tfkma_mc_ChkDel(N(), used, module, third, view, allowed); });
  if (rc != 0) return false;
  if (design::gVsIoStatus == "UNEXP_ERROR") {
    Refuse("Unexpected error: " + design::gVsIoStatus);
    return false;
  }
  if (design::gVsIoStatus == kIoSuccess) allowed = "N";
  if (allowed != "N") return true;
  std::string line;
  if (used == "QVD_SCREEN_FIELDS" || used == "QVD_SCREEN_FLDPAN") line = "Used in module " + module + ".";
  if (used == "QVD_SCREEN_FORMNAMES") line = "Used in formula, module " + module + ".";
  if (used == "QVD_COMMON_SELECT") line = "Used as selection, module " + module + ".";
  if (used == "QVD_REPORT_SORT") line = "Used as sortparameter, module " + module + ".";
  if (used == "QVD_LIBDEF_VIEW_COLS") line = "Table used in view " + view + ".";
  Refuse("Deletion of foreign key for table " + Data("source_table") + " is not allowed.\n\n" + line);
  return false;
}

// ---- the Find Table window -----------------------------------------------------------

void ForeignKeyForm::OpenFinder(int n) {
  if (n != 1) return;
  find::tabfi_ss_OpenForm("tfkma_mB", N(), Caption, this);
  // A target chosen in the key area enters the attribute area at once.
  State().LookupTable.clear();
}

// Through the form's opener, which lets the focused field skip its check.
void ForeignKeyForm::OpenInPlaceOfLoadedAlone() { tfkma_ms_OpenForm("", 0, LoadedAloneContext(), this); }

// ---- support module -------------------------------------------------------------------

ForeignKeyForm& tfkma_mB(int n) {
  return static_cast<ForeignKeyForm&>(*tfkma_ms().mVoForms.at(static_cast<std::size_t>(n)));
}

void tfkma_ms_OpenForm(const std::string& caller_name, int caller_index, const std::string& caller_caption,
                       forms::Form* caller_form) {
  appservices::gVsSkipFieldCheck = "Y";
  tfkma_ms().OpenForm(caller_name, caller_index, caller_caption, caller_form);
}

void tfkma_ms_DisableForm(const std::string& /*child*/, int /*child_n*/, const std::string& caller, int caller_n) {
  if (caller != "tfkma_mB") return;
  try {
    tfkma_mB(caller_n).SetEnabled(false);
  } catch (...) {
  }
}

void tfkma_ms_ReturnFromFind(const std::string& child, int child_n, const std::string& caller, int caller_n) {
  const int slot = caller == "tfkma_mB" ? caller_n : 0;
  try {
    if (appservices::gVsFindOk != "N" && child == "tabfi_sB") {
      appservices::gVsFindReturned = "Y";
      tfkma_ms_SetBufferValue("DATA", kUnityKeys, "target_table", slot,
                              find::tabfi_ss_GetBufferValue("CURR", kRelations, "table_name", child_n));
      ForeignKeyForm& form = tfkma_mB(slot);
      EmptyGrid(form.grd_srcpkey);
      EmptyGrid(form.grd_tgtpkey);
    }
    if (caller != "tfkma_mB") return;
    ForeignKeyForm& form = tfkma_mB(slot);
    try {
      form.SetEnabled(true);
      form.SetFocus();
    } catch (...) {
    }
    form.bas__target_table.SetText(tfkma_ms_GetBufferValue("DATA", kUnityKeys, "target_table", slot));
  } catch (...) {
  }
}

}  // namespace keys
