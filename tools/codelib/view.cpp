#include "tools/codelib/view.h"

#include <algorithm>

#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/appframe/script.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"
#include "platform/forms/app.h"
#include "tools/codelib/app.h"
#include "tools/codelib/dialogs.h"
#include "tools/codelib/mainframe.h"

namespace codelib {

namespace forms = platform::forms;

namespace {
// A drag of a line starts past this many pixels from the press.
constexpr int kDragPixels = 7;

const char* const kWindowKinds[] = {"View Element", "View Generation", "View Group", "View Class",
                                    "View Reservation", "View History"};

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

std::optional<std::string> LineText(const ResultRecord& r, int kind, bool childOfElement) {
  const std::string remark = Quoted(r.remark);
  switch (kind) {
    case kViewElement:
    case kViewGroup:
    case kViewClass:
      if (r.name.empty()) return std::nullopt;
      return r.name + "\t" + remark;
    case kViewGeneration:
      if (r.name.empty() || r.generation.empty() || r.dateText.empty() || r.user.empty()) return std::nullopt;
      if (childOfElement) return r.generation + "\t" + r.dateText + " " + r.user + " " + remark;
      return r.name + "\t" + r.generation + "\t" + r.dateText + " " + r.user + " " + remark;
    case kViewReservation:
      if (r.name.empty() || r.generation.empty() || r.dateText.empty() || r.user.empty()) return std::nullopt;
      return r.name + " (" + std::to_string(r.reservationId) + ")\t" + r.user + "\t" + r.generation + "\t" +
             r.dateText + " " + remark;
    case kViewHistory:
      if (r.name.empty() || r.command.empty() || r.dateText.empty() || r.user.empty()) return std::nullopt;
      return r.dateText + "\t" + r.user + "\t" + r.command + "\t" + r.name + "\t" + remark;
    default:
      return std::nullopt;
  }
}

DropButton DropButtonAt(int x, int y) {
  if (y < 2 || y > 27) return kDropNone;
  const struct {
    int from, to;
    DropButton button;
  } bands[] = {{68, 93, kDropFetch},    {93, 118, kDropReserve}, {118, 143, kDropUnreserve}, {143, 168, kDropReplace},
               {228, 253, kDropInsert}, {253, 278, kDropRemove}, {198, 223, kDropDelete}};
  for (const auto& b : bands)
    if (x >= b.from && x <= b.to) return b.button;
  return kDropNone;
}

DropButton DropButtonOf(int command) {
  switch (command) {
    case ID_FETCH: return kDropFetch;
    case ID_RESERVE: return kDropReserve;
    case ID_UNRESERVE: return kDropUnreserve;
    case ID_REPLACE: return kDropReplace;
    case ID_INSERT_CHOOSER: return kDropInsert;
    case ID_REMOVE_CHOOSER: return kDropRemove;
    case ID_DELETE_CHOOSER: return kDropDelete;
    default: return kDropNone;
  }
}

int DragKind(int lineKind, const std::string& name) {
  return lineKind == kViewElement && HasNoDot(name) ? kViewGroup : lineKind;
}

int ToolbarDropState(int dragKind, DropButton button) {
  if (button == kDropNone) return 2;
  switch (dragKind) {
    case kViewElement:
    case kViewGeneration: return 0;
    case kViewGroup: return 1;
    case kViewClass: return button == kDropFetch || button == kDropDelete ? 1 : 2;
    case kViewReservation: return button == kDropReplace || button == kDropUnreserve ? 0 : 2;
    default: return 2;
  }
}

int ToolbarDropCode(int dragKind, DropButton button) {
  // Rows: the dragged kind; columns: Fetch, Reserve, Replace, Unreserve,
  // Insert, Remove, Delete.
  static const int kCodes[6][7] = {{13, 14, 15, 18, 23, 25, 45}, {13, 14, 15, 18, 22, 24, 48},
                                   {13, 14, 15, 18, 46, 47, 29}, {13, 0, 0, 0, 0, 0, 28},
                                   {0, 0, 15, 18, 0, 0, 0},      {0, 0, 0, 0, 0, 0, 0}};
  int column = -1;
  switch (button) {
    case kDropFetch: column = 0; break;
    case kDropReserve: column = 1; break;
    case kDropReplace: column = 2; break;
    case kDropUnreserve: column = 3; break;
    case kDropInsert: column = 4; break;
    case kDropRemove: column = 5; break;
    case kDropDelete: column = 6; break;
    default: return 0;
  }
  if (dragKind < 0 || dragKind > 5) return 0;
  return kCodes[dragKind][column];
}

int LineDropState(int dragKind, int targetKind) {
  if ((dragKind == kViewElement && targetKind == kViewGroup) ||
      (dragKind == kViewGeneration && targetKind == kViewClass))
    return 0;
  if (dragKind == kViewGroup && targetKind == kViewGroup) return 1;
  return 2;
}

int LineDropCode(int dragKind, int targetKind) {
  if (dragKind == kViewElement && targetKind == kViewGroup) return 23;
  if (dragKind == kViewGeneration && targetKind == kViewClass) return 22;
  if (dragKind == kViewGroup && targetKind == kViewGroup) return 46;
  return 0;
}

std::string ToolbarDropText(DropButton button, const std::string& name, int dragKind) {
  const std::string into = dragKind == kViewGeneration ? "class" : "group";
  switch (button) {
    case kDropFetch: return "Fetch " + name;
    case kDropReserve: return "Reserve " + name;
    case kDropReplace: return "Replace " + name;
    case kDropUnreserve: return "Unreserve " + name;
    case kDropInsert: return "Insert " + name + " into a " + into;
    case kDropRemove: return "Remove " + name + " from a " + into;
    case kDropDelete: return "Delete " + name;
    default: return "Invalid drop";
  }
}

CViewWnd::CViewWnd(CLibraryClientApp* app, PCKRLMDIFrame* frame, CItemList* records, CItemList* params,
                   std::string title)
    : forms::Form("CViewWnd", frame),
      app_(app),
      frame_(frame),
      records_(records),
      params_(params),
      lineHash_(0, 14) {
  Caption = std::move(title);
  Icon = forms::LoadPicture(kIcon);
  // The fixed-pitch view font: Courier, weight 400, a cell of 14 pixels (an
  // em of 9 points), so that the 8-column tab stops line the fields of the
  // lines up as columns.
  lines_box.Font = forms::Font{"Courier", 9, false};
  // The selected line: light text on dark blue.
  lines_box.SelBackColor = forms::RGB(0, 0, 100);
  lines_box.SelForeColor = forms::RGB(250, 250, 250);
  charWidth = font_.aveCharWidth();
  lineHeight = font_.lineHeight();
  LoadEvent += [this] {
    BuildLines(records_, &lines, false);
    RealignView();
    frame_->RegisterViewWindow(this);
  };
  KeyPreview = true;
  // The list fills the window's client area, and grows and shrinks with it.
  Resize += [this] {
    const int px = forms::Screen().TwipsPerPixelX;
    lines_box.Move(0, 0, std::max<forms::Twips>(ScaleWidth(), 0), std::max<forms::Twips>(ScaleHeight(), 0));
    ScrollInRows();
    scroll.Size(ScaleWidth() / px, ScaleHeight() / px);
    ShowScroll();
  };
  // Page Up, Page Down, Home, End, Up and Down scroll the lines, Left and
  // Right their columns; from where the list shows them now (its own bar
  // may have moved it).
  KeyDown += [this](int& key, int) {
    if (!appframe::ScrollArea::ScrollsWith(key)) return;
    ScrollInRows();
    if (scroll.lineHeight > 0 && lines_box.TopIndex != scroll.vScroll / scroll.lineHeight)
      scroll.vScroll = lines_box.TopIndex * scroll.lineHeight;
    scroll.KeyDown(key);
    // Lines narrower than the window are not scrolled off to the right.
    scroll.hScroll = std::max(scroll.hScroll, 0);
    ShowScroll();
    key = 0;
  };
  // Each line shows its mark; a press on the mark expands or collapses the
  // line, a press on its text selects it.
  icons.Add("expanded", forms::LoadPicture(kExpandedIcon));
  icons.Add("collapsed", forms::LoadPicture(kCollapsedIcon));
  lines_box.SmallIcons = &icons;
  lines_box.PictureSize = 10;
  // The mark 5 pixels into the line's indent, the text (and the highlight
  // of the selected line) three character widths in.
  lines_box.PictureLeft = 5;
  lines_box.TextLeft = 3 * charWidth;
  lines_box.PictureClicks = true;
  lines_box.Click += [this] {
    const int i = lines_box.ListIndex();
    if (mirroring_ || press_taken_) return;
    clicked_ = true;
    if (i >= 0 && i < static_cast<int>(shown_.size())) ClickText(shown_[static_cast<std::size_t>(i)]);
  };
  lines_box.ItemPictureClick += [this](int i) {
    if (press_taken_) return;
    clicked_ = true;
    if (i >= 0 && i < static_cast<int>(shown_.size())) ClickIcon(shown_[static_cast<std::size_t>(i)]);
  };
  // Dragging a line: the press makes the drag record, a move with the
  // button held more than 7 pixels from the press in x or in y starts the
  // drag.
  lines_box.DragDistance = kDragPixels;
  lines_box.ItemHeight = lineHeight * forms::Screen().TwipsPerPixelY;
  lines_box.MouseDown += [this](int button, int, forms::Twips x, forms::Twips y) {
    if (button != forms::vbLeftButton) return;
    // The last drag was let go where nothing takes a drop (outside every
    // window): it is over.
    frame_->EndLostDrag();
    pressed_index_ = lines_box.ListIndex();
    clicked_ = false;
    press_taken_ = false;
    app_->m_bDragButtonDown = 1;
    LineNode* line = LineAtTwips(y);
    pressed_mark_ = line != nullptr && lines_box.ItemPictureAt(x, y) >= 0;
    // A press beside the line's mark and before its text is on no line.
    if (!pressed_mark_ && lines_box.ItemTextAt(x, y) < 0) line = nullptr;
    pressed_line_ = line;
    pressed_text_ = line != nullptr && !pressed_mark_;
    // Only a press on a line's text makes a drag record: one on its mark
    // drags nothing.
    if (line == nullptr || pressed_mark_ || line->record == nullptr || line->kind == kViewHistory ||
        app_->m_bDragging)
      return;
    auto drag = std::make_unique<CViewLine>();
    drag->name = line->record->name.substr(0, 259);
    drag->line = line;
    drag->kind = DragKind(line->kind, line->record->name);
    drag->x = x;
    drag->y = y;
    drag->window = hWnd();
    app_->m_pDragLine = std::move(drag);
  };
  lines_box.MouseMove += [this](int button, int, forms::Twips x, forms::Twips y) {
    // The pointer off the toolbar: its button's prompt is over.
    if (button == 0) frame_->EndFlyBy();
    if (app_->IsBusy() || !app_->m_bDragButtonDown || !(button & forms::vbLeftButton)) return;
    // A press the list tells no click for (the pointer moved on with the
    // button held): the press itself is taken here, as a press on the
    // line's mark or on its text.
    if (!clicked_ && !press_taken_) TakePress();
    if (!app_->m_pDragLine) return;
    if (app_->m_bDragging) return;
    const forms::Twips px = forms::Screen().TwipsPerPixelX, py = forms::Screen().TwipsPerPixelY;
    if (std::abs(x - app_->m_pDragLine->x) <= kDragPixels * px && std::abs(y - app_->m_pDragLine->y) <= kDragPixels * py)
      return;
    app_->m_bDragging = 1;
    app_->m_pDragLine->started = 1;
    lines_box.DragIcon = app_->DropCursor();
    lines_box.Drag(forms::vbBeginDrag);
  };
  lines_box.MouseUp += [this](int button, int, forms::Twips, forms::Twips) {
    if (app_->IsBusy()) return;
    if (app_->m_bDragging) return;
    // A click on the line that was already selected clears the selection:
    // on its text (the list tells no click for it), or on its mark (the
    // press moved the selection onto the line it was on).
    const int i = lines_box.ListIndex();
    if (button == forms::vbLeftButton && !clicked_ && pressed_text_ && i >= 0 && i == pressed_index_ &&
        i < static_cast<int>(shown_.size()) && frame_->m_pSelView == this &&
        frame_->m_pSelLine == shown_[static_cast<std::size_t>(i)]) {
      ClickText(shown_[static_cast<std::size_t>(i)]);
    } else if (button == forms::vbLeftButton && pressed_mark_ && frame_->m_pSelView == this && frame_->m_pSelLine != nullptr &&
               frame_->m_pPrevSelView == this && frame_->m_pPrevSelLine == frame_->m_pSelLine) {
      frame_->m_pSelLine = nullptr;
      frame_->m_pSelView = nullptr;
      ShowSelection();
    }
    clicked_ = true;
    // The press is over: the drag state ends and the prompt pane is empty.
    const bool pressed = app_->m_bDragButtonDown != 0;
    app_->EndDrag(true);
    if (pressed) frame_->SetPromptPane("");
  };
  lines_box.DragOver += [this](forms::Control& source, forms::Twips x, forms::Twips y, int state) {
    if (!app_->m_pDragLine) return;
    // Off the lines: no drop, until another target says otherwise.
    LineNode* target = state == forms::vbLeave ? nullptr : HitTest(x, y);
    const int kind = target != nullptr && target->record != nullptr ? DragKind(target->kind, target->record->name) : -1;
    app_->m_nDropState = LineDropState(app_->m_pDragLine->kind, kind);
    source.DragIcon = app_->DropCursor();
    frame_->SetPromptPane(app_->m_nDropState == 2 ? "Invalid drop"
                                                  : "Insert " + app_->m_pDragLine->name + " into " + target->record->name);
  };
  lines_box.DragDrop += [this](forms::Control&, forms::Twips x, forms::Twips y) {
    if (!app_->m_pDragLine || app_->IsBusy()) return;
    LineNode* target = HitTest(x, y);
    const int kind = target != nullptr && target->record != nullptr ? DragKind(target->kind, target->record->name) : -1;
    const int code = LineDropCode(app_->m_pDragLine->kind, kind);
    const CViewLine drag = *app_->m_pDragLine;
    const std::string into = code != 0 ? target->record->name : std::string();
    // A drop ends the drag without the error beep, whether or not it starts
    // a command.
    frame_->EndLineDrag();
    if (code != 0) PerformDropAction(app_, code, drag, code == 22 ? "" : into, code == 22 ? into : "");
  };
  UnloadEvent += [this](bool&) {
    if (frame_->m_pSelView == this) {
      frame_->m_pSelLine = nullptr;
      frame_->m_pSelView = nullptr;
    }
    if (frame_->m_pPrevSelView == this) {
      frame_->m_pPrevSelLine = nullptr;
      frame_->m_pPrevSelView = nullptr;
    }
    if (!unregistered_) {
      unregistered_ = true;
      frame_->UnregisterViewWindow(this);
    }
  };
}

CViewWnd::~CViewWnd() {
  lines.Clear();
  lineHash_.Clear();
  delete records_;
  delete params_;
}

void CViewWnd::BuildLines(CItemList* records, CItemList* list, bool childOfElement) {
  for (ListNode* n = records->head(); n != nullptr; n = n->next) {
    auto* r = static_cast<ResultRecord*>(n);
    auto text = LineText(*r, records->kind(), childOfElement);
    if (!text) break;
    const int kind = records->kind();
    list->AddLine(0, 0, 0, 10, 10, 0, 0, lineHeight, ExpandTabs(*text).c_str(), r, kind);
    auto* line = static_cast<LineNode*>(list->tail());
    line->collapsed = (kind == kViewElement || kind == kViewGroup || kind == kViewClass) ? 1 : 0;
  }
}

void CViewWnd::RealignView() {
  lineHash_.Clear();
  y_ = 0;
  maxColumns = 0;
  lineCount = 0;
  shown_.clear();
  RealignList(&lines, 0);
  contentWidth = charWidth * (maxColumns + 1);
  contentHeight = lineHeight * lineCount;
  scroll.contentWidth = contentWidth;
  scroll.contentHeight = scroll.lineHeight * lineCount;
  ScrollInRows();
  scroll.Size(scroll.clientWidth, scroll.clientHeight);
  Mirror();
  ShowScroll();
}

int CViewWnd::RealignList(CItemList* list, int indent) {
  for (ListNode* n = list->head(); n != nullptr; n = n->next) {
    auto* line = static_cast<LineNode*>(n);
    if (y_ + 2 * lineHeight > INT_MAX) {
      line->textY = -1;
      if (!truncationShown) {
        const int k = line->kind >= 0 && line->kind <= 5 ? line->kind : 0;
        forms::MsgBox(std::string("Too many lines in the \"") + kWindowKinds[k] + "\" window. Data will be truncated.",
                      forms::vbInformation, "View Truncated");
        truncationShown = true;
      }
      return 0;
    }
    const auto y = static_cast<std::int32_t>(y_);
    if (!lineHash_.AddLineEntry(lineHash_.BucketOf(y), list, line)) {
      forms::MsgBox("Error adding into the hash table!", forms::vbCritical, "RealignList() Fatal Error");
      return 0;
    }
    line->iconX = indent + 5;
    line->iconY = y + 2;
    line->textX = indent + 3 * charWidth;
    line->textY = y;
    y_ += lineHeight;
    ++lineCount;
    shown_.push_back(line);
    const int columns = (line->textX + font_.TextWidth(line->text)) / charWidth;
    if (columns > maxColumns) maxColumns = columns;
    if (line->children != nullptr && !line->collapsed && !RealignList(line->children, line->textX)) return 0;
  }
  return 1;
}

LineNode* CViewWnd::LineAtTwips(forms::Twips y) const {
  const int index = lines_box.ItemAt(y);
  return index >= 0 && index < static_cast<int>(shown_.size()) ? shown_[static_cast<std::size_t>(index)] : nullptr;
}

LineNode* CViewWnd::HitTest(forms::Twips x, forms::Twips y) const {
  // On the line's mark, or on its text (which has no right bound); a point
  // left of the mark or between it and the text is on no line.
  if (lines_box.ItemPictureAt(x, y) < 0 && lines_box.ItemTextAt(x, y) < 0) return nullptr;
  return LineAtTwips(y);
}

int CViewWnd::IndentColumns(const LineNode* l) const { return std::max(l->textX / charWidth - 3, 0); }

std::string CViewWnd::ShownText(const LineNode* l) const {
  const int from = std::max(column_ - IndentColumns(l), 0);
  return l->text.substr(std::min(l->text.size(), static_cast<std::size_t>(from)));
}

int CViewWnd::ShownIndent(const LineNode* l) const { return std::max(IndentColumns(l) - column_, 0) * charWidth; }

void CViewWnd::ScrollInRows() {
  // The list draws each line in a row of its own height (the font's line,
  // or its mark's picture when that is taller): the lines scroll by whole
  // rows of that height, so that a page and the end are the rows the window
  // shows.
  // The window's client height is what the list shows of its lines: less
  // the bar that lines wider than the window bring along its bottom.
  const int drawn = static_cast<int>(lines_box.DrawnItemHeight / forms::Screen().TwipsPerPixelY);
  const int row = drawn > 0 ? drawn : lineHeight;
  const int view = static_cast<int>(lines_box.DrawnViewHeight / forms::Screen().TwipsPerPixelY);
  const int client = view > 0 ? view : scroll.clientHeight;
  if (row <= 0 || (row == scroll.lineHeight && scroll.contentHeight == row * lineCount && client == scroll.clientHeight))
    return;
  const int top = scroll.lineHeight > 0 ? scroll.vScroll / scroll.lineHeight : 0;
  scroll.lineHeight = row;
  scroll.contentHeight = row * lineCount;
  scroll.vScroll = top * row;
  scroll.Size(scroll.clientWidth, client);
}

void CViewWnd::ShowScroll() {
  // The list shows the lines from the one at vScroll down, their texts from
  // the column at hScroll on.
  const int top = scroll.lineHeight > 0 ? scroll.vScroll / scroll.lineHeight : 0;
  if (top >= 0 && top < std::max(lines_box.ListCount(), 1)) lines_box.TopIndex = top;
  const int column = charWidth > 0 ? scroll.hScroll / charWidth : 0;
  if (column == column_) return;
  column_ = column;
  for (std::size_t i = 0; i < shown_.size() && static_cast<int>(i) < lines_box.ListCount(); ++i) {
    lines_box.SetList(static_cast<int>(i), ShownText(shown_[i]));
    lines_box.SetItemIndent(static_cast<int>(i), ShownIndent(shown_[i]));
  }
}

void CViewWnd::Mirror() {
  lines_box.Clear();
  for (LineNode* l : shown_) {
    std::string text = ShownText(l);
    // The journal spells a child line's indent in blanks.
    const std::string indent(static_cast<std::size_t>(ShownIndent(l) / std::max(charWidth, 1)), ' ');
    forms::GetJournal().Add(forms::JournalKind::Note, "krl view line: " + appframe::EscapeLine(indent + text));
    lines_box.AddItem(std::move(text));
    lines_box.SetItemImage(lines_box.NewIndex(), l->collapsed ? 1 : 0);
    // Its mark and text stand in by the line's level: three character
    // widths a level.
    lines_box.SetItemIndent(lines_box.NewIndex(), ShownIndent(l));
  }
  ShowSelection();
}

void CViewWnd::ShowSelection() {
  // The one selection of all view windows: highlighted in this window when
  // it is here, else nowhere in it.
  int index = -1;
  if (frame_->m_pSelView == this) {
    const auto at = std::find(shown_.begin(), shown_.end(), frame_->m_pSelLine);
    if (at != shown_.end()) index = static_cast<int>(at - shown_.begin());
  }
  if (lines_box.ListIndex() == index) return;
  mirroring_ = true;
  lines_box.SetListIndex(index);
  mirroring_ = false;
}

std::vector<std::string> CViewWnd::ShownTexts() const {
  std::vector<std::string> out;
  for (LineNode* l : shown_) out.push_back(l->text);
  return out;
}

void CViewWnd::MoveSelection(LineNode* line) {
  frame_->m_pPrevSelLine = frame_->m_pSelLine;
  frame_->m_pPrevSelView = frame_->m_pSelView;
  frame_->m_pSelLine = line;
  frame_->m_pSelView = this;
  // The previous selection is drawn plain again, in its own window.
  if (frame_->m_pPrevSelView != nullptr && frame_->m_pPrevSelView != this) frame_->m_pPrevSelView->ShowSelection();
  ShowSelection();
}

void CViewWnd::TakePress() {
  press_taken_ = true;
  clicked_ = true;
  LineNode* line = pressed_line_;
  pressed_line_ = nullptr;
  if (line == nullptr || std::find(shown_.begin(), shown_.end(), line) == shown_.end()) return;
  if (pressed_mark_) ClickIcon(line);
  else MoveSelection(line);
}

void CViewWnd::ClickText(LineNode* line) {
  if (frame_->m_pSelLine == line && frame_->m_pSelView == this) {
    // A second click on the selected line clears the selection.
    frame_->m_pPrevSelLine = line;
    frame_->m_pPrevSelView = this;
    frame_->m_pSelLine = nullptr;
    frame_->m_pSelView = nullptr;
    ShowSelection();
    return;
  }
  MoveSelection(line);
}

void CViewWnd::ClickIcon(LineNode* line) {
  MoveSelection(line);
  if (line->kind == kViewElement || line->kind == kViewGroup || line->kind == kViewClass) {
    if (line->collapsed) {
      line->collapsed = 0;
      if (line->children == nullptr) {
        // The list that holds the line: found through the hash.
        CItemList* owner = &lines;
        CItemList* bucket = lineHash_.GetBucket(lineHash_.BucketOf(line->textY));
        for (ListNode* n = bucket != nullptr ? bucket->head() : nullptr; n != nullptr; n = n->next) {
          auto* e = static_cast<BucketEntry*>(n);
          if (e->value1 == reinterpret_cast<std::intptr_t>(line)) owner = reinterpret_cast<CItemList*>(e->value2);
        }
        ExpandLine(owner, line);
      }
    } else {
      line->collapsed = 1;
    }
    RealignView();
  } else {
    line->collapsed = 0;
  }
}

void CViewWnd::ExpandLine(CItemList* list, LineNode* line) {
  CItemList request(kListItems);
  const std::string name = line->record->name;
  const bool group = line->kind == kViewGroup || (line->kind == kViewElement && HasNoDot(name));
  auto owned = std::make_unique<CItemList>(
      line->kind == kViewClass || (line->kind == kViewElement && !group) ? kViewGeneration : kViewElement);
  CItemList* records = owned.get();
  CLibrarySession& s = app_->session();
  if (group) s.ViewGroup(name, 1, records, &request);
  else if (line->kind == kViewClass) s.ViewGeneration("*.*", name, records, &request);
  else s.ListGenerations(name, records, &request);
  delete line->record->subRecords;
  line->record->subRecords = owned.release();
  line->children = new CItemList(kListLines);
  line->children->owner1 = reinterpret_cast<std::intptr_t>(list);
  line->children->owner2 = reinterpret_cast<std::intptr_t>(line);
  BuildLines(records, line->children, line->kind == kViewElement && !group);
}

int CViewWnd::RefreshViewWindow() {
  records_->Clear();
  lines.Clear();
  lineHash_.Clear();
  frame_->m_pSelLine = frame_->m_pPrevSelLine = nullptr;
  frame_->m_pSelView = frame_->m_pPrevSelView = nullptr;
  static const int kCodes[] = {12, 44, 20, 19, 30, 16};
  const int k = kind() >= 0 && kind() <= 5 ? kind() : 0;
  const int ok = app_->session().RequestListing(kCodes[k], params_, records_);
  if (!ok) {
    forms::MsgBox("Failure in RefreshViewWindow!", forms::vbExclamation, "Refresh");
    shown_.clear();
    Mirror();
  } else {
    BuildLines(records_, &lines, false);
    RealignView();
  }
  scroll.VScroll(appframe::SB_TOP);
  ShowScroll();
  return ok;
}

}  // namespace codelib
