#include "platform/appframe/scroll.h"

#include <algorithm>

#include "platform/forms/types.h"

namespace appframe {

void ScrollArea::SetVThumb(bool tracking, int position) {
  if (tracking) {
    vThumb = position;
  } else {
    const int remaining = contentHeight - clientHeight - vScroll;
    if (vScroll == 0 && remaining == 0) vThumb = 1;
    else if (remaining + vScroll <= 0) vThumb = 0;  // the view is as tall as the content
    else vThumb = static_cast<int>(static_cast<float>(vScroll) / static_cast<float>(remaining + vScroll) *
                                   static_cast<float>(contentHeight));
  }
  vBar.pos = vThumb;
}

void ScrollArea::SetHThumb(bool tracking, int position) {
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

void ScrollArea::Size(int cx, int cy) {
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

void ScrollArea::VScroll(int code, int position) {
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

void ScrollArea::HScroll(int code, int position) {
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

void ScrollArea::KeyDown(int key) {
  switch (key) {
    case platform::forms::vbKeyPageUp: VScroll(SB_PAGEUP); break;
    case platform::forms::vbKeyPageDown: VScroll(SB_PAGEDOWN); break;
    case platform::forms::vbKeyHome: VScroll(SB_TOP); break;
    case platform::forms::vbKeyEnd: VScroll(SB_BOTTOM); break;
    case platform::forms::vbKeyUp: VScroll(SB_LINEUP); break;
    case platform::forms::vbKeyDown: VScroll(SB_LINEDOWN); break;
    case platform::forms::vbKeyLeft: HScroll(SB_LINELEFT); break;
    case platform::forms::vbKeyRight: HScroll(SB_LINERIGHT); break;
    default: break;
  }
}

bool ScrollArea::ScrollsWith(int key) {
  switch (key) {
    case platform::forms::vbKeyPageUp: case platform::forms::vbKeyPageDown: case platform::forms::vbKeyHome:
    case platform::forms::vbKeyEnd: case platform::forms::vbKeyUp: case platform::forms::vbKeyDown:
    case platform::forms::vbKeyLeft: case platform::forms::vbKeyRight: return true;
    default: return false;
  }
}

}  // namespace appframe
