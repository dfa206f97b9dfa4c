#include "tools/codelib/messages.h"

#include "platform/forms/app.h"
#include "platform/forms/types.h"
#include "tools/codelib/mainframe.h"

namespace codelib {

namespace forms = platform::forms;

MessagesView::MessagesView(CHashTable* lines, appframe::FontMetrics font, const MessagesPlace& place)
    : charWidth(font.aveCharWidth()),
      lineHeight(font.lineHeight()),
      contentWidth(place.contentWidth),
      contentHeight(place.contentHeight),
      lines_(lines),
      font_(font) {}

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

void MessagesView::SetVThumb(bool tracking, int position) {
  if (tracking) {
    vThumb = position;
  } else {
    const int remaining = contentHeight - clientHeight - vScroll;
    if (vScroll == 0 && remaining == 0) vThumb = 1;
    else vThumb = static_cast<int>(static_cast<float>(vScroll) / static_cast<float>(remaining + vScroll) *
                                   static_cast<float>(contentHeight));
  }
  vBar.pos = vThumb;
}

void MessagesView::SetHThumb(bool tracking, int position) {
  if (tracking) {
    hThumb = position;
  } else {
    const int span = contentWidth - clientWidth;
    hThumb = span > 0 ? static_cast<int>(static_cast<float>(hScroll) / static_cast<float>(span) *
                                         static_cast<float>(contentWidth))
                      : 0;
    if (hScroll != 0 && hScroll + clientWidth != contentWidth) hThumb += 1;
  }
  hBar.pos = hThumb;
}

void MessagesView::Size(int cx, int cy) {
  if (contentHeight == 0) {
    vBar = {};
    hBar = {};
    return;
  }
  clientWidth = cx;
  clientHeight = cy;
  const int visible = (cy / lineHeight) * lineHeight;
  if (cy >= contentHeight) {
    vScroll = 0;
    vThumb = -1;
    vBar = {};
  } else {
    vBar.SetRange(0, contentHeight);
    if (vScroll + visible >= contentHeight) vScroll = contentHeight - visible;
    SetVThumb(false, 0);
  }
  if (cx >= contentWidth) {
    hScroll = 0;
    hThumb = -1;
    hBar = {};
  } else {
    hBar.SetRange(0, contentWidth);
    if (hScroll + cx > contentWidth) hScroll = contentWidth - cx;
    SetHThumb(false, 0);
  }
}

void MessagesView::VScroll(int code, int position) {
  const int visible = (clientHeight / lineHeight) * lineHeight;
  const bool pastEnd = clientHeight + vScroll > contentHeight;
  int next = vScroll;
  switch (code) {
    case SB_LINEUP:
      if (vScroll == 0) return;
      next = vScroll - lineHeight;
      break;
    case SB_LINEDOWN:
      if (pastEnd) return;
      next = vScroll + lineHeight;
      break;
    case SB_PAGEUP:
      if (vScroll == 0) return;
      next = clientHeight - lineHeight <= vScroll ? vScroll - (visible - lineHeight) : 0;
      break;
    case SB_PAGEDOWN:
      if (pastEnd) return;
      if (2 * clientHeight - (clientHeight % lineHeight) - lineHeight + vScroll > contentHeight)
        next = contentHeight - visible;
      else
        next = vScroll + visible - lineHeight;
      break;
    case SB_THUMBTRACK:
      if (contentHeight == 0) return;
      next = static_cast<int>(static_cast<double>(position) / contentHeight * (contentHeight - clientHeight + lineHeight));
      next -= next % lineHeight;
      break;
    case SB_TOP:
      if (vScroll == 0) return;
      next = 0;
      break;
    case SB_BOTTOM:
      if (pastEnd) return;
      next = contentHeight - visible;
      break;
    default:
      return;
  }
  vScroll = next;
  SetVThumb(code == SB_THUMBTRACK, position);
}

void MessagesView::HScroll(int code, int position) {
  const int page = clientWidth / 5;
  const bool atRight = hScroll + clientWidth == contentWidth;
  const int most = contentWidth - clientWidth;
  int next = hScroll;
  switch (code) {
    case SB_LINELEFT:
      if (hScroll == 0) return;
      next = std::max(0, hScroll - charWidth);
      break;
    case SB_LINERIGHT:
      if (atRight) return;
      next = std::min(hScroll + charWidth, most);
      break;
    case SB_PAGELEFT:
      if (hScroll == 0) return;
      next = hScroll >= page ? hScroll - page : 0;
      break;
    case SB_PAGERIGHT:
      if (atRight) return;
      next = hScroll + page + clientWidth <= contentWidth ? hScroll + page : most;
      break;
    case SB_THUMBTRACK:
      if (contentWidth == 0) return;
      next = static_cast<int>(static_cast<double>(position) / contentWidth * most);
      break;
    default:
      return;
  }
  hScroll = next;
  SetHThumb(code == SB_THUMBTRACK, position);
}

void MessagesView::KeyDown(int key) {
  switch (key) {
    case forms::vbKeyPageUp: VScroll(SB_PAGEUP); break;
    case forms::vbKeyPageDown: VScroll(SB_PAGEDOWN); break;
    case forms::vbKeyHome: VScroll(SB_TOP); break;
    case forms::vbKeyEnd: VScroll(SB_BOTTOM); break;
    case forms::vbKeyUp: VScroll(SB_LINEUP); break;
    case forms::vbKeyDown: VScroll(SB_LINEDOWN); break;
    case forms::vbKeyLeft: HScroll(SB_LINELEFT); break;
    case forms::vbKeyRight: HScroll(SB_LINERIGHT); break;
    default: break;
  }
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
  LoadEvent += [this] {
    Caption = "KRL Messages";
    const int px = forms::Screen().TwipsPerPixelX;
    Move(place_.left * px, place_.top * px, place_.width * px, place_.height * px);
  };
  Resize += [this] {
    const int px = forms::Screen().TwipsPerPixelX;
    view.Size(ScaleWidth() / px, ScaleHeight() / px);
  };
  KeyDown += [this](int& key, int) { view.KeyDown(key); };
  UnloadEvent += [this](bool&) { frame_->MessagesWindowClosed(*this); };
}

}  // namespace codelib
