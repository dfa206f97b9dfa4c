#include "tools/codelib/messages.h"

#include <algorithm>
#include <utility>

#include "platform/base/clock.h"
#include "platform/base/utf8.h"
#include "platform/forms/app.h"
#include "platform/forms/types.h"
#include "tools/codelib/mainframe.h"

namespace codelib {

namespace forms = platform::forms;
using namespace appframe;  // NOLINT: the scroll codes

MessagesView::MessagesView(CHashTable* lines, appframe::FontMetrics font, const MessagesPlace& place)
    : appframe::ScrollArea(font),
      lines_(lines),
      font_(font),
      width_([font](std::string_view text) { return font.TextWidth(text); }) {
  contentWidth = place.contentWidth;
  contentHeight = place.contentHeight;
}

void MessagesView::AddLine(const std::string& text) {
  lines_->AddTextEntry(lines_->BucketOf(contentHeight), text.c_str(), contentHeight);
  vScroll = contentHeight + lineHeight - (clientHeight / lineHeight) * lineHeight;
  if (vScroll < 0) vScroll = 0;
  const int width = width_(text);
  contentHeight += lineHeight;
  if (contentWidth < width) contentWidth = width + charWidth;
  vThumb = contentHeight;
  hScroll = 0;
  hThumb = 0;
  if (clientHeight < contentHeight) {
    vBar.SetRange(0, contentHeight);
    vBar.pos = vThumb;
  }
  if (clientWidth < contentWidth) {
    hBar.SetRange(0, contentWidth);
    hBar.pos = 0;
  }
}

void MessagesView::Erase() {
  lines_->Clear();
  contentWidth = contentHeight = hScroll = vScroll = hThumb = vThumb = 0;
  vBar = {};
  hBar = {};
}

void MessagesView::MeasureWith(std::function<int(std::string_view)> width) {
  width_ = std::move(width);
  // The font's average character: the width of an "x".
  charWidth = std::max(width_("x"), 1);
}

std::vector<std::string> MessagesView::VisibleTexts() const {
  std::vector<std::string> out;
  for (int y = vScroll; y <= vScroll + clientHeight && lineHeight > 0; y += lineHeight) {
    CItemList* bucket = lines_->GetBucket(lines_->BucketOf(y));
    if (bucket == nullptr) continue;
    for (ListNode* n = bucket->head(); n != nullptr; n = n->next) {
      const auto* e = static_cast<const BucketEntry*>(n);
      if (e->value3 >= y) {
        if (e->value3 < y + lineHeight) out.push_back(e->text);
        break;
      }
    }
  }
  return out;
}

CMessagesWnd::CMessagesWnd(PCKRLMDIFrame* frame, CHashTable* lines, appframe::FontMetrics font,
                           const MessagesPlace& place)
    : forms::Form("CMessagesWnd", frame), view(lines, font, place), frame_(frame), place_(place) {
  Icon = forms::LoadPicture(kIcon);
  // The lines a command dialog's request reports show while it is open.
  ShowsBesideModal = true;
  // The frame's bold font: Arial, weight 700, a cell of 15 pixels, which is
  // an em of 10 points.
  this->lines.Font = forms::Font{"Arial", 10, true};
  // The lines and the character width are measured in the font the lines
  // are drawn in (a line of that font is its 15-pixel cell, with no
  // external leading).
  view.MeasureWith([this](std::string_view text) {
    return static_cast<int>(forms::MeasureText(this->lines.Font, text) / forms::Screen().TwipsPerPixelX);
  });
  LoadEvent += [this] {
    Caption = "KRL Messages";
    const int px = forms::Screen().TwipsPerPixelX;
    Move(place_.left * px, place_.top * px, place_.width * px, place_.height * px);
  };
  Resize += [this] {
    this->lines.Move(0, 0, ScaleWidth(), ScaleHeight());
    Sized();
    ShowScroll();
  };
  // The lines written before the window was opened again.
  LoadEvent += [this] {
    this->lines.Clear();
    for (const std::string& text : frame_->MessageLines()) this->lines.AddItem(text);
  };
  // A log to read: a line clicked is not kept selected.
  this->lines.Click += [this] {
    if (this->lines.ListIndex() != -1) this->lines.SetListIndex(-1);
  };
  // Page Up, Page Down, Home, End, Up and Down scroll the lines, Left and
  // Right their columns, from where the list shows them now (its own bar
  // may have moved it); they select nothing.
  KeyPreview = true;
  KeyDown += [this](int& key, int) {
    if (!appframe::ScrollArea::ScrollsWith(key)) return;
    FromList();
    view.KeyDown(key);
    // Lines narrower than the window are not scrolled off to the right.
    view.hScroll = std::max(view.hScroll, 0);
    ShowScroll();
    key = 0;
  };
  // The list's bars are the window's: their ranges and thumbs are the
  // view's, and a press or a drag on them scrolls by the window's rules.
  this->lines.OwnBars = true;
  this->lines.VBarScroll += [this](int code, int position) {
    FromList();
    view.VScroll(code, position);
    ShowScroll();
  };
  this->lines.HBarScroll += [this](int code, int position) {
    FromList();
    view.HScroll(code, position);
    view.hScroll = std::max(view.hScroll, 0);
    ShowScroll();
  };
  // A view line let go here starts nothing: the drag is over.
  this->lines.DragDrop += [this](forms::Control&, forms::Twips, forms::Twips) {
    if (frame_->m_pApp->m_pDragLine) frame_->EndLineDrag();
  };
  draw_timer.TimerEvent += [this] { DrawAtOnce(); };
  UnloadEvent += [this](bool&) { frame_->MessagesWindowClosed(*this); };
}

void CMessagesWnd::AddLine(const std::string& text) {
  view.AddLine(text);
  lines.AddItem(text);
  // The bar the new line brings sizes the client anew; the line is the
  // bottom whole line in view, at the left edge.
  Sized();
  ShowScroll();
  DrawAtOnce();
}

void CMessagesWnd::DrawAtOnce() {
  // A drawing passes every line of the window to the screen: while lines
  // come faster, the next one waits at least as long as the last took (and
  // 50 ms), so that drawing never costs more than reading them; the lines
  // that came meanwhile are drawn as that pause ends (the wait for the
  // server runs the timer). Until the screen has drawn the list's rows, each
  // line is drawn, so that the rows are counted as the screen shows them.
  const std::uint64_t now = platform::TickMs();
  const bool rows_known = lines.DrawnItemHeight > 0 && lines.DrawnViewHeight > 0;
  if (rows_known && drawn_ && now < drawn_at_ + draw_pause_) {
    const std::uint64_t rest = std::min<std::uint64_t>(drawn_at_ + draw_pause_ - now, 65535);
    if (draw_timer.Interval() == 0) draw_timer.SetInterval(static_cast<int>(rest));
    return;
  }
  if (draw_timer.Interval() != 0) draw_timer.SetInterval(0);
  Refresh();
  // Rows drawn for the first time, or in another size (a bar came or
  // went): counted as the screen shows them.
  if (lines.DrawnItemHeight > 0 && lines.DrawnViewHeight > 0 &&
      (!rows_known || ClientSize() != std::pair<int, int>{view.clientWidth, view.clientHeight})) {
    Sized();
    ShowScroll();
    Refresh();
  }
  drawn_ = true;
  drawn_at_ = platform::TickMs();
  draw_pause_ = std::max<std::uint64_t>(50, drawn_at_ - now);
}

void CMessagesWnd::Erase() {
  view.Erase();
  lines.Clear();
  column_ = 0;
  ShowScroll();
}

std::pair<int, int> CMessagesWnd::ClientSize() const {
  const int px = forms::Screen().TwipsPerPixelX, py = forms::Screen().TwipsPerPixelY;
  int cy = static_cast<int>(ScaleHeight() / py);
  // The list draws its rows in a height of its own (its font's): the client
  // holds as many of the font's lines as it shows rows.
  const int row = static_cast<int>(lines.DrawnItemHeight / py), shown = static_cast<int>(lines.DrawnViewHeight / py);
  if (row > 0 && shown > 0) cy = shown * view.lineHeight / row;
  // The width the lines show in: less the vertical bar while it shows.
  const int cx = static_cast<int>((lines.DrawnViewWidth > 0 ? lines.DrawnViewWidth : ScaleWidth()) / px);
  return {cx, cy};
}

void CMessagesWnd::Sized() {
  const auto [cx, cy] = ClientSize();
  view.Size(cx, cy);
}

void CMessagesWnd::FromList() {
  if (view.lineHeight > 0 && lines.TopIndex != view.vScroll / view.lineHeight)
    view.vScroll = lines.TopIndex * view.lineHeight;
  // The thumbs stay as the last scrolling left them while the size does.
  if (ClientSize() != std::pair<int, int>{view.clientWidth, view.clientHeight}) Sized();
}

void CMessagesWnd::ShowScroll() {
  const int top = view.lineHeight > 0 ? view.vScroll / view.lineHeight : 0;
  if (top >= 0 && top < std::max(lines.ListCount(), 1)) lines.TopIndex = top;
  auto bar = [](const appframe::ScrollBar& b) { return forms::ListBox::Bar{b.min, b.max, b.pos}; };
  lines.VBar = bar(view.vBar);
  lines.HBar = bar(view.hBar);
  const int column = view.charWidth > 0 ? view.hScroll / view.charWidth : 0;
  if (column == column_) return;
  column_ = column;
  const std::vector<std::string> texts = frame_->MessageLines();
  for (std::size_t i = 0; i < texts.size() && static_cast<int>(i) < lines.ListCount(); ++i)
    // Whole characters are taken off the left, never part of one.
    lines.SetList(static_cast<int>(i),
                  texts[i].substr(platform::Utf8Prefix(texts[i], static_cast<std::size_t>(column)).size()));
}

}  // namespace codelib
