#include "design/builder/appservices/two_list.h"

#include <cmath>

#include <algorithm>
#include <utility>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/help_topics.h"
#include "design/builder/appservices/main_window_parts.h"
#include "design/builder/appservices/maintenance_template.h"
#include "design/builder/appservices/menu_state.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"

namespace appservices {

namespace forms = platform::forms;

void WholeRows(forms::Grid& grid) {
  if (grid.SelStartRow() < 1) return;
  grid.SetCol(0);
  grid.SetSelStartCol(0);
  grid.SetSelEndCol(grid.Cols() - 1);
}

void SetUpGrid(forms::Grid& grid, const std::vector<std::pair<const char*, int>>& columns) {
  SetUpGrid(grid, columns, 120);
}

void SetUpGrid(forms::Grid& grid, const std::vector<std::pair<const char*, int>>& columns, int letter) {
  grid.SetCols(static_cast<int>(columns.size()));
  grid.SetRows(2);
  grid.SetFixedRows(1);
  grid.SetFixedCols(0);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    grid.SetTextMatrix(0, static_cast<int>(c), columns[c].first);
    grid.SetColWidth(static_cast<int>(c), columns[c].second * letter);
  }
}

int LetterWidth(const forms::Form& form) {
  return static_cast<int>(std::lround(static_cast<double>(form.TextWidth("A"))));
}

void ClearToFirstCell(forms::Grid& grid) {
  glo_clearControl(grid);
  grid.SetRow(1);
  grid.SetCol(0);
  grid.SetSelStartRow(1);
  grid.SetSelEndRow(1);
  grid.SetSelStartCol(0);
  grid.SetSelEndCol(0);
}

std::vector<std::string> RowCells(forms::Grid& grid, int row) {
  std::vector<std::string> cells;
  for (int c = 0; c < grid.Cols(); ++c) cells.push_back(grid.TextMatrix(row, c));
  return cells;
}

void PutBack(forms::Grid& grid, const GridRows& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i == 0) {
      if (grid.Rows() < 2) grid.SetRows(2);
      for (int c = 0; c < grid.Cols() && c < static_cast<int>(rows[i].size()); ++c)
        grid.SetTextMatrix(1, c, rows[i][static_cast<std::size_t>(c)]);
    } else {
      std::string line;
      for (std::size_t c = 0; c < rows[i].size(); ++c) line += (c ? "\t" : "") + rows[i][c];
      grid.AddItem(line);
    }
  }
}

void EnableMainItem(const char* name, bool on) {
  if (!gVoMdiFrame) return;
  if (forms::Control* c = gVoMdiFrame->Find(name)) c->SetEnabled(on);
}

namespace {

// Both toolbars' image `button` takes the picture `stored` of the toolbar
// bitmaps.
void ToolbarPicture(const std::string& button, const std::string& stored) {
  if (!gVoMdiFrame || !gVoToolbarBitmaps) return;
  auto* store = dynamic_cast<forms::Image*>(gVoToolbarBitmaps->Find(stored));
  if (!store) return;
  for (int i = 0; i <= 1; ++i)
    if (auto* image = dynamic_cast<forms::Image*>(gVoMdiFrame->Find(button, i))) image->Picture = store->Picture;
}

}  // namespace

void EnableSaveImages(bool on) {
  EnableMainItem("file_com_save", on);
  ToolbarPicture("toolbar_img_save", on ? "toolbar_img_save_up" : "toolbar_img_save_disabled");
}

void EnableCloseAndHelpImages() {
  ToolbarPicture("toolbar_img_close", "toolbar_img_close_up");
  ToolbarPicture("toolbar_img_help", "toolbar_img_help_up");
}

void ShowStatusHint(const std::string& text) {
  if (design::StatusBarInfo() == text) return;
  WOLK_ResetStatusBar("ALL");
  design::SetStatusBarInfo(text);
}

void WireGridHelp(forms::Grid& grid, const GridHelp& help, std::function<void()> focused) {
  forms::Grid* g = &grid;
  grid.GotFocus += [g, help, focused] {
    gVsCurrField = help.field;
    gVsFieldCheck = "N";
    gVsHelpText1 = help.line1;
    gVsHelpText2.clear();
    gVsHelpText3 = help.line3;
    gVsHelpText4.clear();
    gVsHelpText5 = help.line5;
    gVsHelpText6.clear();
    gVsHelpText7.clear();
    gVsHelpLabel = help.label;
    gVoFocusField = g;
    if (focused) focused();
  };
  if (help.status.empty()) return;
  const std::string status = help.status;
  grid.MouseMove += [status](int, int, forms::Twips, forms::Twips) { ShowStatusHint(status); };
}

void WireStatusHints(const std::vector<std::pair<forms::Control*, std::string>>& hints) {
  for (const auto& [control, text] : hints) {
    const std::string t = text;
    control->MouseMove += [t](int, int, forms::Twips, forms::Twips) { ShowStatusHint(t); };
  }
}

void ActivateChooser() {
  gVsFindOk = "Y";
  gVsFieldCheck = "N";
  gVsSkipFieldCheck = "N";
  gVsPendingCommand.clear();
  WOLK_DisablePopupMenus();
  WOLK_DisableRecordMenu();
  WOLK_DisableNavImages();
}

void UnloadChooser() {
  gVsFieldCheck = "N";
  gVsSkipFieldCheck = "N";
  gVsPendingCommand.clear();
  WOLK_DisablePopupMenus();
  WOLK_DisableRecordMenu();
  WOLK_DisableNavImages();
}

void AskBeforeClosing(forms::Form& form, bool changed, bool& cancel, int mode, RefusedCloseFocus after_close_button) {
  if (changed) {
    const int answer = forms::MsgBox("Form: " + form.Caption + ".\n\nDo You want to close without saving Your changes?",
                                     forms::vbYesNo | forms::vbQuestion, design::gVsAppTitle);
    if (answer != forms::vbYes) {
      cancel = true;
      try {
        if (after_close_button == RefusedCloseFocus::kBackToField && mode == forms::vbFormCode &&
            gVsCloseClicked == "Y" && gVoFocusField)
          gVoFocusField->SetFocus();
        if (mode == forms::vbFormMDIForm && form.Enabled()) form.SetFocus();
      } catch (const forms::RuntimeError&) {
      }
    }
  }
  gVsCloseClicked = "N";
}

// ---- the Related Tables window ---------------------------------------------------

int ReadRelatedTables(DataModule& module, const std::string& base, int max_rows, design::ResultArray& related) {
  design::gVsIoStatus = kIoSuccess;
  design::ResultArray r;
  const int rc = module.Exec("GET_RELATED",
                             "SELECT a.target_table, b.comment_text FROM qvd_libdef_unity a, qvd_libdef_relations b "
                             "WHERE a.table_name = ? AND a.target_table <> ? AND a.target_table = b.table_name "
                             "ORDER BY a.target_table",
                             {base, base}, r, max_rows);
  if (rc != 0 && rc != 100) return module.Fail("GET_RELATED");
  if (rc == 100) design::gVsIoStatus = kIoNotFound;
  if (rc == 0) {
    related.Reset(2, r.UpperRow());
    related.Set(1, 0, "TABLE_NAME");
    related.Set(2, 0, "COMMENT_TEXT");
    for (int i = 1; i <= r.UpperRow(); ++i)
      for (int c = 1; c <= 2; ++c) {
        std::string v(r.Get(c, i));
        while (!v.empty() && v.back() == ' ') v.pop_back();
        related.Set(c, i, v);
      }
  }
  return module.Commit("GET_RELATED");
}

int ReadTableComments(DataModule& module, const TextList& tables, design::ResultArray& rows) {
  rows.Reset(2, 0);
  for (std::size_t i = 0; i < tables.size(); ++i) {
    rows.SetUpperRow(static_cast<int>(i) + 1);
    rows.Set(1, static_cast<int>(i) + 1, tables[i]);
    design::gVsIoStatus = kIoSuccess;
    design::ResultArray r;
    const int rc = module.Exec("SET_INCL_TAB",
                               "SELECT comment_text FROM qvd_libdef_relations WHERE table_name = ? ORDER BY "
                               "table_name ASC",
                               {tables[i]}, r, 1);
    if (rc != 0 && rc != 100) return module.Fail("SET_INCL_TAB");
    if (rc == 100) design::gVsIoStatus = kIoNotFound;
    rows.Set(2, static_cast<int>(i) + 1, rc == 0 ? design::ResultColStr(r, "COMMENT_TEXT") : "");
  }
  return module.Commit("SET_INCL_TAB");
}

RelatedTablesForm::RelatedTablesForm(RelatedTablesSetup setup) : Form(setup.form_name), setup_(std::move(setup)) {
  Caption = "Related Tables";
  KeyPreview = true;
  LabelAvail.Caption = "Available Tables:";
  LabelIncl.Caption = "Included Tables:";
  for (forms::Grid* g : {&grd_avail, &grd_incl}) SetUpGrid(*g, {{"Table Name", 18}, {"Comment", 25}}, LetterWidth(*this));
  const std::pair<forms::Panel3D*, forms::Grid*> lists[] = {{&PanelGrdAvail, &grd_avail}, {&PanelGrdIncl, &grd_incl}};
  for (const auto& [panel, grid] : lists) {
    const forms::Twips left = grid == &grd_avail ? 90 : 6300;
    panel->SetVisible(setup_.grid_panels);
    if (!setup_.grid_panels) {
      grid->Move(left, 330, 5400, 2400);
      continue;
    }
    panel->Move(left, 330, 5400, 2400);
    grid->SetContainer(panel);
    grid->Move(45, 45, 5310, 2310);
  }
  ComMove1.Caption = ">";
  ComMoveAll1.Caption = ">>";
  ComMove2.Caption = "<";
  ComMoveAll2.Caption = "<<";
  com_return_value.Caption = "&OK";
  com_skip_value.Caption = "&Cancel";
  com_helpF1.Caption = "He&lp";
  com_default.Caption = "DEF";
  com_default.Default = true;
  com_escape.Caption = "ESC";
  com_escape.Cancel = true;
  com_show_calling_form.Caption = "CF";
  SetClientSize(11790, 3400);
  LabelAvail.Move(90, 60, 2000, 225);
  LabelIncl.Move(6300, 60, 2000, 225);
  PanelTextAvail.Move(5055, 30, 435, 285);
  PanelTextIncl.Move(11265, 30, 435, 285);
  int top = 600;
  for (forms::CommandButton* b : {&ComMove1, &ComMoveAll1, &ComMove2, &ComMoveAll2}) {
    b->Move(5655, top, 480, 330);
    top += 420;
  }
  if (setup_.picture_buttons) {
    com_return_value.Caption.clear();
    com_skip_value.Caption.clear();
    com_return_value.Picture = forms::LoadPicture("ok");
    com_skip_value.Picture = forms::LoadPicture("cancel");
    com_return_value.Move(9900, 2900, 375, 375);
    com_skip_value.Move(10350, 2900, 375, 375);
    com_helpF1.SetVisible(false);
    com_helpF1.TabStop = false;
  } else {
    int left = 90;
    for (forms::CommandButton* b : {&com_return_value, &com_skip_value, &com_helpF1}) {
      b->Move(left, 2900, 1140, 375);
      left += 1215;
    }
  }
  com_close.Move(10800, 2900, 375, 375);
  com_help.Move(11250, 2900, 375, 375);
  com_close.Picture = forms::LoadPicture("close");
  com_help.Picture = forms::LoadPicture("help");
  LayRoundButtons(*this, t_com_surrounding, {&com_return_value, &com_skip_value, &com_helpF1, &com_close, &com_help}, 45);
  // The hidden buttons lie outside the client area, in their picture box.
  picture_hide_buttons.Move(12000, 0, 600, 1260);
  int hidden_top = 0;
  for (forms::CommandButton* b : {&com_default, &com_escape, &com_show_calling_form}) {
    b->SetContainer(&picture_hide_buttons);
    b->Move(0, hidden_top, 495, 375);
    hidden_top += 420;
  }
  WireMoves(*this);
  auto ok = [this] {
    gVsFindOk = "Y";
    Unload();
  };
  auto cancel = [this] {
    gVsFindOk = "N";
    Unload();
  };
  const std::string window = "'" + setup_.chooser_title + "' window";
  MouseMove += [window](int, int, forms::Twips, forms::Twips) {
    ShowStatusHint(" Select related tables to be available in the " + window);
  };
  const std::pair<forms::Control*, std::string> statuses[] = {
      {&grd_avail, " Available tables. Move table to included list to make it available"},
      {&grd_incl, " Tables which will be available in the " + window},
      {&ComMove1, " Move selected available tables to included list"},
      {&ComMoveAll1, " Move all available tables to included list"},
      {&ComMove2, " Move selected included tables to available list"},
      {&ComMoveAll2, " Move all included tables to available list"},
      {&com_return_value, " Close the window and return values to the calling form"},
      {&com_skip_value, " Close the window without returning values to the calling form"}};
  for (const auto& [part, text] : statuses) {
    const std::string t = text;
    part->MouseMove += [t](int, int, forms::Twips, forms::Twips) { ShowStatusHint(t); };
  }
  // The area around the buttons shows this window's status text, which is
  // empty.
  t_com_surrounding.MouseMove += [](int, int, forms::Twips, forms::Twips) {
    if (!design::StatusBarInfo().empty()) design::SetStatusBarInfo("");
  };
  com_show_calling_form.Click += [this] {
    try {
      ZOrder();
    } catch (const forms::RuntimeError&) {
    }
  };
  com_return_value.Click += ok;
  com_default.Click += ok;
  com_skip_value.Click += cancel;
  com_escape.Click += cancel;
  com_close.Click += cancel;
  // Close closes as soon as a mouse button goes down on it.
  com_close.MouseDown += [cancel](int, int, forms::Twips, forms::Twips) { cancel(); };
  for (forms::CommandButton* b : {&com_return_value, &com_skip_value, &com_help, &com_helpF1})
    b->MouseDown += [](int, int, forms::Twips, forms::Twips) { gVsSkipFieldCheck = "Y"; };
  // Where the window says so, the field help shows as soon as a mouse
  // button goes down on its button; the Click of that press shows it no
  // second time (a key's Click does) but gives the field the focus back
  // that the press took. Elsewhere the Click alone shows it.
  com_help.MouseDown += [this](int, int, forms::Twips, forms::Twips) {
    if (!setup_.help_on_press) return;
    help_pressed_ = true;
    WOLK_ShowFieldHelp();
  };
  com_help.KeyDown += [this](int&, int) { help_pressed_ = false; };
  com_help.Click += [this] {
    if (!std::exchange(help_pressed_, false)) {
      WOLK_ShowFieldHelp();
      return;
    }
    try {
      if (gVoFocusField) gVoFocusField->SetFocus();
    } catch (const forms::RuntimeError&) {
    }
  };
  if (setup_.picture_buttons) {
    KeyDown += [topic = setup_.help_topic](int& key, int) {
      if (key == forms::vbKeyF1) glo_showHelpTopic(topic);
    };
  } else {
    // Help skips the check of the field it came from and gives that field
    // the focus back after the help key.
    com_helpF1.Click += [] { gVsSkipFieldCheck = "Y"; };
    WireHelpKeys(*this, com_helpF1, setup_.help_topic);
  }
  for (forms::Grid* g : {&grd_avail, &grd_incl}) {
    const std::string key = setup_.field_prefix + (g == &grd_avail ? "grd_avail" : "grd_incl");
    g->GotFocus += [g, key] {
      gVsCurrField = key;
      gVsFieldCheck = "N";
      for (std::string* s : {&gVsHelpText1, &gVsHelpText2, &gVsHelpText3, &gVsHelpText4, &gVsHelpText5,
                             &gVsHelpText6, &gVsHelpText7, &gVsHelpLabel})
        s->clear();
      gVoFocusField = g;
    };
  }
  Activate += [] {
    gVsFindOk = "Y";
    gVsFieldCheck = "N";
    gVsSkipFieldCheck = "N";
    gVsPendingCommand.clear();
    WOLK_DisablePopupMenus();
  };
  UnloadEvent += [this](bool& cancelled) {
    if (cancelled) return;
    TextList& chosen = *setup_.chosen_tables;
    chosen.assign(1, " ");
    if (gVsFindOk == "Y" && !bldrGridIsEmpty(grd_incl)) bldrGridCol2Arr(grd_incl, chosen, 0);
    gVsFieldCheck = "N";
    gVsSkipFieldCheck = "N";
    gVsPendingCommand.clear();
    WOLK_DisablePopupMenus();
  };
}

void RelatedTablesForm::SelectionsChanged() {
  WholeRows(grd_avail);
  WholeRows(grd_incl);
}

void RelatedTablesForm::ShowCounts() {
  bldrShowGridRowCount(grd_avail, PanelTextAvail);
  bldrShowGridRowCount(grd_incl, PanelTextIncl);
}

void RelatedTablesForm::LoadTables() {
  forms::Screen().SetMousePointer(forms::vbHourglass);
  design::ResultArray related;
  related.Reset(2, 0);
  // A call that comes back without failing but with an unexpected status
  // says so.
  auto unexpected = [this] {
    forms::Beep();
    forms::MsgBox(setup_.unexpected_error + ": " + design::gVsIoStatus, forms::vbExclamation, design::gVsAppTitle);
  };
  DataCallRule rule;
  rule.other_succeeds = setup_.other_succeeds;
  if (CallDataProcedure(setup_.related_call, [&] { return setup_.get_related(related); }, "", rule) == 0) {
    const std::string& status = design::gVsIoStatus;
    if (status != kIoNotFound && status != kIoSuccess && status != kIoEndOfFile) unexpected();
  }
  // A read that failed counts as one that found tables: the window still
  // shows the included tables, so OK does not drop them.
  const bool found = design::gVsIoStatus != kIoNotFound;
  design::ResultArray incl;
  incl.Reset(2, 0);
  const TextList& start = *setup_.start_tables;
  const bool listed = start.size() > 1 || (start.size() == 1 && !platform::Trim(start[0]).empty());
  if (listed) {
    if (CallDataProcedure(setup_.incl_call, [&] { return setup_.set_incl(start, incl); }, "", rule) == 0 &&
        design::gVsIoStatus == "UNEXP_ERROR")
      unexpected();
  } else {
    ClearToFirstCell(grd_incl);
  }
  if (found) {
    design::ResultArray avail;
    avail.Reset(2, 0);
    avail.Set(1, 0, "TABLE_NAME");
    avail.Set(2, 0, "COMMENT_TEXT");
    bldrArrRowsDiff(related, incl, avail, 1);
    incl.Set(1, 0, "TABLE_NAME");
    incl.Set(2, 0, "COMMENT_TEXT");
    if (avail.UpperRow() >= 1) {
      glo_arr2gridCol(design::ResultColArr(avail, "TABLE_NAME"), grd_avail, 0);
      glo_arr2gridCol(design::ResultColArr(avail, "COMMENT_TEXT"), grd_avail, 1);
    }
    if (incl.UpperRow() >= 1) {
      glo_clearControl(grd_incl);
      glo_arr2gridCol(design::ResultColArr(incl, "TABLE_NAME"), grd_incl, 0);
      glo_arr2gridCol(design::ResultColArr(incl, "COMMENT_TEXT"), grd_incl, 1);
      glo_selGridRow(grd_incl);
    }
  } else {
    ClearToFirstCell(grd_avail);
  }
  SelectionsChanged();
  forms::Screen().SetMousePointer(forms::vbDefault);
}

bool RelatedTablesForm::ChkRemoveTables(int first, int last, bool move_all, GridRows& refused) {
  std::vector<int> noted;
  for (int row = first; row <= last; ++row) {
    const std::string table = grd_incl.TextMatrix(row, 0);
    if (!bldrInArray(*setup_.locked_tables, table)) continue;
    const std::string text =
        "Can not remove table " + table + ".\nColumns of this table are defined as included columns.";
    if (first == last || !move_all) {
      forms::MsgBox(text, forms::vbOKOnly | setup_.refusal_icon, design::gVsAppTitle);
      return false;
    }
    if (forms::MsgBox(text + "\n\nDo You want to move the rest of the tables?", forms::vbYesNo | setup_.refusal_icon,
                      design::gVsAppTitle) != forms::vbYes)
      return false;
    refused.push_back(RowCells(grd_incl, row));
    noted.push_back(row);
  }
  for (auto it = noted.rbegin(); it != noted.rend(); ++it) bldrDelGridRows(grd_incl, *it, *it);
  return true;
}

void RelatedTablesForm::MoveRows(bool included_out, bool all) {
  forms::Grid& source = included_out ? grd_incl : grd_avail;
  forms::Grid& target = included_out ? grd_avail : grd_incl;
  if (bldrGridIsEmpty(source)) return;
  int first = all ? 1 : source.SelStartRow(), last = all ? source.Rows() - 1 : source.SelEndRow();
  if (first > last) std::swap(first, last);
  GridRows refused;
  if (included_out && !ChkRemoveTables(first, last, all, refused)) return;
  if (all) last = source.Rows() - 1;
  if (!(all && !refused.empty() && bldrGridIsEmpty(source))) {
    bldrAppendGridRows(source, target, first, last);
    bldrDelGridRows(source, last, first);
  }
  if (!all) bldrSetGridTopRow(source, first);
  if (all && included_out) PutBack(grd_incl, refused);
  SelectionsChanged();
  ShowCounts();
}

}  // namespace appservices
