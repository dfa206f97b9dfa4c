// The scrolling of a window whose content is drawn in lines of one font:
// the content and client sizes, the pixel offsets of the view into the
// content, the thumbs and the bars, moved by the scroll codes and keys of
// the window layer. The code and the rules are those of the tool clients'
// text windows (a whole line at a time vertically, a character width
// horizontally, a fifth of the client width a page).
#pragma once

#include "platform/appframe/frame.h"

namespace appframe {

// Scroll codes of the window layer.
enum ScrollCode {
  SB_LINEUP = 0,
  SB_LINEDOWN = 1,
  SB_PAGEUP = 2,
  SB_PAGEDOWN = 3,
  SB_THUMBPOSITION = 4,
  SB_THUMBTRACK = 5,
  SB_TOP = 6,
  SB_BOTTOM = 7,
  SB_ENDSCROLL = 8,
};
inline constexpr int SB_LINELEFT = SB_LINEUP, SB_LINERIGHT = SB_LINEDOWN, SB_PAGELEFT = SB_PAGEUP,
                     SB_PAGERIGHT = SB_PAGEDOWN;

class ScrollArea {
 public:
  ScrollArea() = default;
  explicit ScrollArea(FontMetrics font) : charWidth(font.aveCharWidth()), lineHeight(font.lineHeight()) {}

  // A new client size (pixels): the bars come and go, the offsets stay in
  // the content. Nothing but hidden bars while there is no content.
  void Size(int cx, int cy);
  void VScroll(int code, int position = 0);
  void HScroll(int code, int position = 0);
  // Page Up, Page Down, Home, End, Up and Down scroll vertically; Left and
  // Right by a character width.
  void KeyDown(int key);
  // Whether `key` is one of those.
  static bool ScrollsWith(int key);

  int charWidth = 0, lineHeight = 0;
  int contentWidth = 0, contentHeight = 0;
  int clientWidth = 0, clientHeight = 0;
  int hScroll = 0, vScroll = 0;
  int hThumb = 0, vThumb = 0;
  ScrollBar vBar, hBar;

 protected:
  void SetVThumb(bool tracking, int position);
  void SetHThumb(bool tracking, int position);
};

}  // namespace appframe
