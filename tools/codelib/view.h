// A view window: the lines of one listing (elements, generations, groups,
// classes, reservations or history), laid out by the fixed-pitch view font;
// element, group and class lines expand in place into their sub-listing, a
// clicked line becomes the selection that pre-fills the dialogs, and the
// frame's Refresh sends the listing again.
#pragma once

#include <string>
#include <vector>

#include "platform/appframe/frame.h"
#include "platform/appframe/scroll.h"
#include "platform/forms/controls.h"
#include "tools/codelib/protocol/items.h"

namespace codelib {

class CLibraryClientApp;
class PCKRLMDIFrame;

enum ViewKind { kViewElement = 0, kViewGeneration = 1, kViewGroup = 2, kViewClass = 3, kViewReservation = 4,
                kViewHistory = 5 };

// The display text of a record for a listing kind (tabs not yet expanded);
// nullopt when the record lacks a field the kind requires.
std::optional<std::string> LineText(const ResultRecord& r, int kind, bool childOfElement);

// Dropping a dragged view line. The toolbar buttons that take a drop, found
// by the bands where they stand on the toolbar (toolbar client pixels) or by
// their command.
enum DropButton { kDropNone, kDropFetch, kDropReserve, kDropUnreserve, kDropReplace, kDropInsert, kDropRemove,
                  kDropDelete };
DropButton DropButtonAt(int x, int y);
DropButton DropButtonOf(int command);
// The kind a dragged line counts as: an element whose name has no "." is a
// group.
int DragKind(int lineKind, const std::string& name);
// The drop state (0, 1, or 2: no drop) and the command code (0: none) of a
// line of `dragKind` over a toolbar button or a view line of `targetKind`.
int ToolbarDropState(int dragKind, DropButton button);
int ToolbarDropCode(int dragKind, DropButton button);
int LineDropState(int dragKind, int targetKind);
int LineDropCode(int dragKind, int targetKind);
// The status text while over a toolbar button.
std::string ToolbarDropText(DropButton button, const std::string& name, int dragKind);

class CViewWnd : public platform::forms::Form {
 public:
  CViewWnd(CLibraryClientApp* app, PCKRLMDIFrame* frame, CItemList* records, CItemList* params, std::string title);
  ~CViewWnd() override;

  int RefreshViewWindow();
  // Lines of a records list appended to `list`.
  void BuildLines(CItemList* records, CItemList* list, bool childOfElement);
  void RealignView();
  // The user clicks a line's icon (expand or collapse) or its text (select).
  void ClickIcon(LineNode* line);
  void ClickText(LineNode* line);
  // The lines shown, top to bottom, and their texts.
  const std::vector<LineNode*>& shown() const { return shown_; }
  std::vector<std::string> ShownTexts() const;
  int kind() const { return records_->kind(); }
  CItemList* records() const { return records_; }

  // The window's own icon (1010).
  static constexpr const char* kIcon = "krl_view_listing";
  // The marks before the lines, 10 x 10: bitmap 950 (expanded, image 0) and
  // 951 (collapsed, image 1).
  platform::forms::ImageList icons{this, "icons"};
  static constexpr const char* kExpandedIcon = "LINE_EXPANDED";
  static constexpr const char* kCollapsedIcon = "LINE_COLLAPSED";
  platform::forms::ListBox lines_box{this, "lines"};
  CItemList lines{kListLines};
  // The scrolling over the laid-out lines (pixels).
  appframe::ScrollArea scroll{appframe::FontMetrics{14, 400}};
  int maxColumns = 0, lineCount = 0;
  int charWidth = 0, lineHeight = 0;
  int contentWidth = 0, contentHeight = 0;
  bool truncationShown = false;

 private:
  int RealignList(CItemList* list, int indent);
  // The line shown at y twips of the line list; null when none.
  LineNode* LineAtTwips(platform::forms::Twips y) const;
  // The line under a point of the list, on its mark or its text; null
  // elsewhere.
  LineNode* HitTest(platform::forms::Twips x, platform::forms::Twips y) const;
  void ExpandLine(CItemList* list, LineNode* line);
  void MoveSelection(LineNode* line);
  // The list's highlight set to the frame's selection.
  void ShowSelection();
  void Mirror();
  // The list scrolled to the lines and columns of `scroll`.
  void ShowScroll();
  // `scroll` counting the lines in the rows the list draws them in.
  void ScrollInRows();
  // A line's text as the list shows it, from the column shown first on, and
  // how far in it stands (pixels): a child line three character widths a
  // level, less the columns scrolled off.
  std::string ShownText(const LineNode* l) const;
  int ShownIndent(const LineNode* l) const;
  int IndentColumns(const LineNode* l) const;
  int column_ = 0;

  CLibraryClientApp* app_;
  PCKRLMDIFrame* frame_;
  CItemList* records_;  // owned
  CItemList* params_;   // owned
  CHashTable lineHash_;
  appframe::FontMetrics font_{14, 400};
  std::int64_t y_ = 0;
  std::vector<LineNode*> shown_;
  bool unregistered_ = false;
  bool mirroring_ = false;  // the list's selection set to the frame's, no click
  // The press on the list: the list's item then, and whether the press told
  // a click (on a new item or a picture).
  int pressed_index_ = -1;
  bool clicked_ = true;
  // The line pressed, and whether on its mark; once the press is taken as a
  // press on that line (the list told no click for it), the list's click at
  // its release is no second one.
  LineNode* pressed_line_ = nullptr;
  bool pressed_mark_ = false;
  bool pressed_text_ = false;
  bool press_taken_ = false;
  void TakePress();
};

}  // namespace codelib
