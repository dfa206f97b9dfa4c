#include "tools/codelib/messages.h"

#include <algorithm>

#include "platform/forms/app.h"
#include "platform/forms/types.h"
#include "tools/codelib/mainframe.h"

namespace codelib {

namespace forms = platform::forms;
using namespace appframe;  // NOLINT: the scroll codes

MessagesView::MessagesView(CHashTable* lines, appframe::FontMetrics font, const MessagesPlace& place)
    : appframe::ScrollArea(font), lines_(lines), font_(font) {
  contentWidth = place.contentWidth;
  contentHeight = place.contentHeight;
}

void MessagesView::AddLine(const std::string& text) {
  lines_->AddTextEntry(lines_->BucketOf(contentHeight), text.c_str(), contentHeight);
  vScroll = contentHeight + lineHeight - (clientHeight / lineHeight) * lineHeight;
  if (vScroll < 0) vScroll = 0;
  const int width = font_.TextWidth(text);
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
  LoadEvent += [this] {
    Caption = "KRL Messages";
    const int px = forms::Screen().TwipsPerPixelX;
    Move(place_.left * px, place_.top * px, place_.width * px, place_.height * px);
  };
  Resize += [this] {
    const int px = forms::Screen().TwipsPerPixelX;
    view.Size(ScaleWidth() / px, ScaleHeight() / px);
    this->lines.Move(0, 0, ScaleWidth(), ScaleHeight());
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
  // Page Up, Page Down, Home, End, Up and Down scroll the lines by the
  // window's rules, from where the list shows them now (its own bar may
  // have moved it); the list does not move its selection for them.
  KeyPreview = true;
  KeyDown += [this](int& key, int) {
    switch (key) {
      case forms::vbKeyPageUp: case forms::vbKeyPageDown: case forms::vbKeyHome: case forms::vbKeyEnd:
      case forms::vbKeyUp: case forms::vbKeyDown: break;
      case forms::vbKeyLeft: case forms::vbKeyRight: view.KeyDown(key); return;
      default: return;
    }
    CountRows();
    if (view.lineHeight > 0 && this->lines.TopIndex != view.vScroll / view.lineHeight)
      view.vScroll = this->lines.TopIndex * view.lineHeight;
    view.KeyDown(key);
    ShowScroll();
    key = 0;
  };
  // A view line let go here starts nothing: the drag is over.
  this->lines.DragDrop += [this](forms::Control&, forms::Twips, forms::Twips) {
    if (frame_->m_pApp->m_pDragLine) frame_->EndLineDrag();
  };
  UnloadEvent += [this](bool&) { frame_->MessagesWindowClosed(*this); };
}

int CMessagesWnd::CountedClientHeight() const {
  const int px = forms::Screen().TwipsPerPixelY;
  const int row = static_cast<int>(lines.DrawnItemHeight / px);
  const int shown = static_cast<int>((lines.DrawnViewHeight > 0 ? lines.DrawnViewHeight : ScaleHeight()) / px);
  if (row <= 0 || view.lineHeight <= 0 || row == view.lineHeight) return shown;
  return shown / row * view.lineHeight;
}

void CMessagesWnd::CountRows() {
  const int counted = CountedClientHeight();
  if (view.contentHeight > 0 && counted != view.clientHeight)
    view.Size(static_cast<int>(ScaleWidth() / forms::Screen().TwipsPerPixelX), counted);
}

void CMessagesWnd::ShowScroll() {
  if (view.lineHeight <= 0) return;
  lines.TopIndex = std::clamp(view.vScroll / view.lineHeight, 0, std::max(lines.ListCount() - 1, 0));
}

void CMessagesWnd::AddLine(const std::string& text) {
  CountRows();
  view.AddLine(text);
  lines.AddItem(text);
  // The new line is the last whole line in view.
  ShowScroll();
}

void CMessagesWnd::Erase() {
  view.Erase();
  lines.Clear();
}

}  // namespace codelib
