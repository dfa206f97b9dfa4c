#include "tools/codelib/messages.h"

#include <algorithm>
#include <utility>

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

void MessagesView::MeasureWith(std::function<int(std::string_view)> width, int line_height) {
  width_ = std::move(width);
  // The font's average character: the width of an "x".
  charWidth = std::max(width_("x"), 1);
  if (line_height > 0) lineHeight = line_height;
}

std::vector<std::pair<int, std::string>> MessagesView::VisibleLines() const {
  std::vector<std::pair<int, std::string>> out;
  for (int y = vScroll; y <= vScroll + clientHeight && lineHeight > 0; y += lineHeight) {
    CItemList* bucket = lines_->GetBucket(lines_->BucketOf(y));
    if (bucket == nullptr) continue;
    for (ListNode* n = bucket->head(); n != nullptr; n = n->next) {
      const auto* e = static_cast<const BucketEntry*>(n);
      if (e->value3 >= y) {
        if (e->value3 < y + lineHeight) out.emplace_back(e->value3, e->text);
        break;
      }
    }
  }
  return out;
}

std::vector<std::string> MessagesView::VisibleTexts() const {
  std::vector<std::string> out;
  for (auto& [key, text] : VisibleLines()) out.push_back(std::move(text));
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
  // The lines, the character width and the line height are measured in the
  // font the lines are drawn in.
  view.MeasureWith(
      [this](std::string_view text) {
        return static_cast<int>(forms::MeasureText(this->lines.Font, text) / forms::Screen().TwipsPerPixelX);
      },
      static_cast<int>(forms::MeasureLine(this->lines.Font) / forms::Screen().TwipsPerPixelY));
  LoadEvent += [this] {
    Caption = "KRL Messages";
    const int px = forms::Screen().TwipsPerPixelX;
    Move(place_.left * px, place_.top * px, place_.width * px, place_.height * px);
  };
  Resize += [this] {
    this->lines.Move(0, 0, ScaleWidth(), ScaleHeight());
    Sized();
    DrawAtOnce();
  };
  // Page Up, Page Down, Home, End, Up and Down scroll the lines, Left and
  // Right by a character width.
  KeyPreview = true;
  KeyDown += [this](int& key, int) {
    if (!appframe::ScrollArea::ScrollsWith(key)) return;
    Resized();
    view.KeyDown(key);
    // Lines narrower than the window are not scrolled off to the right.
    view.hScroll = std::max(view.hScroll, 0);
    DrawAtOnce();
    key = 0;
  };
  // The window's bars: their ranges and thumbs are the view's, and a press
  // or a drag on them scrolls by the window's rules.
  this->lines.VBarScroll += [this](int code, int position) {
    Resized();
    view.VScroll(code, position);
    DrawAtOnce();
  };
  this->lines.HBarScroll += [this](int code, int position) {
    Resized();
    view.HScroll(code, position);
    view.hScroll = std::max(view.hScroll, 0);
    DrawAtOnce();
  };
  // A view line let go here starts nothing: the drag is over.
  this->lines.DragDrop += [this](forms::Control&, forms::Twips, forms::Twips) {
    if (frame_->m_pApp->m_pDragLine) frame_->EndLineDrag();
  };
  UnloadEvent += [this](bool&) { frame_->MessagesWindowClosed(*this); };
}

void CMessagesWnd::AddLine(const std::string& text) {
  view.AddLine(text);
  // The bar the new line brings sizes the client anew; the line is the
  // bottom whole line in view, at the left edge.
  Sized();
  DrawAtOnce();
}

void CMessagesWnd::Erase() {
  view.Erase();
  DrawAtOnce();
}

std::pair<int, int> CMessagesWnd::ClientSize() const {
  const int px = forms::Screen().TwipsPerPixelX, py = forms::Screen().TwipsPerPixelY;
  const forms::Twips cx = lines.DrawnViewWidth > 0 ? lines.DrawnViewWidth : ScaleWidth();
  const forms::Twips cy = lines.DrawnViewHeight > 0 ? lines.DrawnViewHeight : ScaleHeight();
  return {static_cast<int>(cx / px), static_cast<int>(cy / py)};
}

void CMessagesWnd::Sized() {
  const auto [cx, cy] = ClientSize();
  view.Size(cx, cy);
}

void CMessagesWnd::Resized() {
  if (ClientSize() != std::pair<int, int>{view.clientWidth, view.clientHeight}) Sized();
}

void CMessagesWnd::Paint() {
  std::vector<forms::TextSurface::Run> runs;
  for (auto& [key, text] : view.VisibleLines())
    runs.push_back({-view.hScroll, key - view.vScroll, std::move(text)});
  lines.Runs = std::move(runs);
  auto bar = [](const appframe::ScrollBar& b) { return forms::ProgramBars::Bar{b.min, b.max, b.pos}; };
  lines.VBar = bar(view.vBar);
  lines.HBar = bar(view.hBar);
}

void CMessagesWnd::DrawAtOnce() {
  // Drawing shows only the lines in view, so each change is drawn at once
  // however many lines there are.
  for (int i = 0; i < 3; ++i) {
    Paint();
    Refresh();
    const std::pair<int, int> client{view.clientWidth, view.clientHeight};
    Resized();
    if (client == std::pair<int, int>{view.clientWidth, view.clientHeight}) break;
  }
}

}  // namespace codelib
