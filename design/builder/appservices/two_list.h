// What the builder's two-list choosers share (View Columns, Define Form and
// their Related Tables windows): the grids of available and included rows
// with the four move buttons, whole-row selection, rows put back after a
// refused move, the status-bar hints and the save images of the main
// window; and the Related Tables window itself, which offers the tables
// that the dictionary's foreign-key paths reach from a base table.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "design/builder/appservices/grid_utils.h"
#include "design/dbaccess/result_array.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"

namespace appservices {

class DataModule;

using GridRows = std::vector<std::vector<std::string>>;

// A selection that starts at a data row is widened to every column.
void WholeRows(platform::forms::Grid& grid);
// Headings and widths (in widths of the letter "A", `letter` twips each,
// 120 unless given) of a grid of one header row and one empty data row.
void SetUpGrid(platform::forms::Grid& grid, const std::vector<std::pair<const char*, int>>& columns);
void SetUpGrid(platform::forms::Grid& grid, const std::vector<std::pair<const char*, int>>& columns, int letter);
// The width of the letter "A" in a window's font, in whole twips.
int LetterWidth(const platform::forms::Form& form);
// Empties a list grid and selects its first cell, row 1 column 0.
void ClearToFirstCell(platform::forms::Grid& grid);
std::vector<std::string> RowCells(platform::forms::Grid& grid, int row);
// Puts kept rows back into a grid: the first into row 1, the others appended.
void PutBack(platform::forms::Grid& grid, const GridRows& rows);
// The main window's save command and both toolbar save images.
void EnableSaveImages(bool on);
// Both toolbars' Close and Help images show their available pictures.
void EnableCloseAndHelpImages();
// Shows `text` in the status bar unless it shows it already.
void ShowStatusHint(const std::string& text);
// A menu item or control of the main window, enabled or disabled.
void EnableMainItem(const char* name, bool on);

// The field help of a grid, set when it gets the focus (then `focused`
// runs), and its status-bar hint (none when `status` is empty).
struct GridHelp {
  std::string field, line1, line3, line5, label, status;
};
void WireGridHelp(platform::forms::Grid& grid, const GridHelp& help, std::function<void()> focused);
// Status-bar hints shown while the mouse moves over the controls.
void WireStatusHints(const std::vector<std::pair<platform::forms::Control*, std::string>>& hints);
// The activation of a chooser window: the check words reset, the popup
// menus, the record menu and the navigation images disabled.
void ActivateChooser();
// The unload of a chooser window: the check words reset, the same menus
// disabled.
void UnloadChooser();
// Where the focus goes when No refuses a close that the window's Close
// button asked for (gVsCloseClicked "Y"): it stays where it is, or goes
// back to the field that had it (gVoFocusField).
enum class RefusedCloseFocus { kStays, kBackToField };
// The close question of a chooser with unsaved changes; No cancels the
// close. A refused close of the main window gives this window the focus, a
// refused close of the Close button as `after_close_button` says.
void AskBeforeClosing(platform::forms::Form& form, bool changed, bool& cancel, int mode,
                      RefusedCloseFocus after_close_button);

// The common layout of a two-list window: the frame's record buttons that
// such a window does not use are hidden, and the two lists with their
// captions and row-count panels stand one above the other.
template <class Window>
void LayOutTwoLists(Window& w) {
  w.KeyPreview = true;
  for (platform::forms::CommandButton* b : {&w.com_first, &w.com_prev, &w.com_next, &w.com_last, &w.com_delete,
                                            &w.com_attributes, &w.com_undo, &w.com_extattr})
    b->SetVisible(false);
  w.LabelAvail.Caption = "Available Columns:";
  w.LabelIncl.Caption = "Included Columns:";
  w.LabelAvail.Move(90, 60, 2000, 225);
  w.LabelIncl.Move(90, 2400, 2000, 225);
  w.PanelTextAvail.Move(9000, 60, 435, 285);
  w.PanelTextIncl.Move(9000, 2400, 435, 285);
  w.PanelGrdAvail.Move(90, 330, 9300, 1950);
  w.PanelGrdIncl.Move(90, 2670, 9300, 1950);
  w.grd_avail.SetContainer(&w.PanelGrdAvail);
  w.grd_incl.SetContainer(&w.PanelGrdIncl);
  w.grd_avail.Move(45, 45, 9210, 1860);
  w.grd_incl.Move(45, 45, 9210, 1860);
}

// The four move buttons and the two lists of a two-list window: a double
// click moves the row as ">" or "<" does, a selection takes whole rows
// whether a click or the keys moved it.
template <typename Window>
void WireMoves(Window& w) {
  w.ComMove1.Click += [&w] { w.MoveRows(false, false); };
  w.ComMoveAll1.Click += [&w] { w.MoveRows(false, true); };
  w.ComMove2.Click += [&w] { w.MoveRows(true, false); };
  w.ComMoveAll2.Click += [&w] { w.MoveRows(true, true); };
  w.grd_avail.DblClick += [&w] { w.ComMove1.Press(); };
  w.grd_incl.DblClick += [&w] { w.ComMove2.Press(); };
  // The arrow keys move the selection with the current cell.
  for (platform::forms::Grid* g : {&w.grd_avail, &w.grd_incl}) {
    g->SelChange += [g] { WholeRows(*g); };
    g->RowColChange += [g] { WholeRows(*g); };
  }
}

// The slot of a new instance of a chooser window: when no instance is in
// use the arrays start anew with slot 0 (open windows closed), else the
// first free slot, or a new one after the last. The slot's record is reset
// and marked in use, and its window vector holds a place for it.
template <typename Inst, typename Window>
int ChooserSlot(std::vector<Inst>& insts, std::vector<std::unique_ptr<Window>>& windows) {
  int slot = -1;
  bool any = false;
  for (const auto& i : insts) any = any || i.in_use != 0;
  if (!any) {
    insts.assign(1, {});
    for (auto& w : windows)
      if (w && w->Loaded()) w->Unload();
    windows.clear();
    slot = 0;
  } else {
    for (std::size_t i = 0; i < insts.size() && slot < 0; ++i)
      if (insts[i].in_use == 0) slot = static_cast<int>(i);
    if (slot < 0) {
      slot = static_cast<int>(insts.size());
      insts.resize(static_cast<std::size_t>(slot) + 1);
    }
  }
  insts[static_cast<std::size_t>(slot)] = Inst{};
  insts[static_cast<std::size_t>(slot)].in_use = -1;
  if (windows.size() <= static_cast<std::size_t>(slot)) windows.resize(static_cast<std::size_t>(slot) + 1);
  return slot;
}

// ---- the Related Tables window ------------------------------------------------

// The data of the Related Tables windows, on the caller's data module (0
// done with the outcome in gVsIoStatus, -1 failure). The tables that the
// foreign-key paths reach from `base` (not `base` itself) with their
// comments, ordered by name: rows TABLE_NAME, COMMENT_TEXT; committed.
int ReadRelatedTables(DataModule& module, const std::string& base, int max_rows, design::ResultArray& related);
// The rows (table name, comment) of the listed tables, a table that the
// dictionary lacks with an empty comment; committed.
int ReadTableComments(DataModule& module, const TextList& tables, design::ResultArray& rows);

// What differs between the Related Tables windows of the choosers.
struct RelatedTablesSetup {
  std::string form_name;       // "vwcrt_bB"
  std::string chooser_title;   // "View Columns": the window whose columns grow
  std::string help_topic;      // F1
  std::string field_prefix;    // "vwcrt_bf_": help keywords of the grids
  int refusal_icon = 0;        // icon of the refusal to move a table back
  // OK and Cancel are picture buttons without captions beside Close and
  // field help, with no window-help button: F1 opens the topic anywhere.
  bool picture_buttons = false;
  // The field help shows as soon as a mouse button goes down on its
  // button; else that press only skips the next field check and the help
  // waits for the button's Click.
  bool help_on_press = true;
  // Each grid stands in a 3-D panel of its own, PanelGrdAvail and
  // PanelGrdIncl.
  bool grid_panels = false;
  std::string related_call;    // "vwcrt_bd_GetRelated"
  std::string incl_call;       // "vwcrt_bd_SetInclTab"
  // Whether the middleware word "OTHER" makes both reads calls that did
  // nothing (else failed calls).
  bool other_succeeds = true;
  // Told, with ": " and the status, after a read that came back without
  // failing but with an unexpected status.
  std::string unexpected_error = "Unexpected error";
  // Related tables of the base table: rows TABLE_NAME, COMMENT_TEXT.
  std::function<int(design::ResultArray&)> get_related;
  // The rows (table name, comment) of the listed tables.
  std::function<int(const TextList&, design::ResultArray&)> set_incl;
  // The tables that start the included list, those that may not leave it,
  // and the result: the included tables after OK, else one blank.
  TextList* start_tables = nullptr;
  TextList* locked_tables = nullptr;
  TextList* chosen_tables = nullptr;
};

class RelatedTablesForm : public platform::forms::Form {
 public:
  explicit RelatedTablesForm(RelatedTablesSetup setup);
  platform::forms::Grid grd_avail{this, "grd_avail"}, grd_incl{this, "grd_incl"};
  platform::forms::Panel3D PanelTextAvail{this, "PanelTextAvail"}, PanelTextIncl{this, "PanelTextIncl"},
      PanelGrdAvail{this, "PanelGrdAvail"}, PanelGrdIncl{this, "PanelGrdIncl"};
  platform::forms::Label LabelAvail{this, "LabelAvail"}, LabelIncl{this, "LabelIncl"},
      t_com_surrounding{this, "t_com_surrounding"};
  platform::forms::CommandButton ComMove1{this, "ComMove1"}, ComMoveAll1{this, "ComMoveAll1"},
      ComMove2{this, "ComMove2"}, ComMoveAll2{this, "ComMoveAll2"}, com_return_value{this, "com_return_value"},
      com_skip_value{this, "com_skip_value"}, com_helpF1{this, "com_helpF1"}, com_close{this, "com_close"},
      com_help{this, "com_help"}, com_default{this, "com_default"}, com_escape{this, "com_escape"},
      com_show_calling_form{this, "com_show_calling_form"};
  // Holds the buttons that serve the keyboard alone, beyond the visible area.
  platform::forms::PictureBox picture_hide_buttons{this, "picture_hide_buttons"};

  void LoadTables();
  void MoveRows(bool included_out, bool all);
  // Refuses to remove tables with included columns; false cancels the move.
  bool ChkRemoveTables(int first, int last, bool move_all, GridRows& refused);
  void ShowCounts();

 private:
  // The load and the moves change the grids' selections themselves; as a
  // click's, those that start at a data row take whole rows.
  void SelectionsChanged();
  RelatedTablesSetup setup_;
  // Set while the field help that a mouse press on com_help showed waits
  // for the Click of the same press, which shows nothing more.
  bool help_pressed_ = false;
};

}  // namespace appservices
