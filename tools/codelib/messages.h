// The messages window: the running log of server and client messages, an
// MDI child over the frame's line table, scrolled by whole lines
// vertically and by character widths horizontally.
#pragma once

#include <string>
#include <vector>

#include "platform/appframe/frame.h"
#include "tools/codelib/protocol/items.h"

namespace codelib {

class PCKRLMDIFrame;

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

// Where the messages window goes and the content size it had.
struct MessagesPlace {
  int left = 0, top = 0, width = 0, height = 0, contentWidth = 0, contentHeight = 0;
};

// The scroll arithmetic of the messages window over its line table.
class MessagesView {
 public:
  MessagesView(CHashTable* lines, appframe::FontMetrics font, const MessagesPlace& place);

  void AddLine(const std::string& text);
  void Erase();
  void Size(int cx, int cy);
  void VScroll(int code, int position = 0);
  void HScroll(int code, int position = 0);
  void KeyDown(int key);
  // The texts that painting draws, top to bottom.
  std::vector<std::string> VisibleTexts() const;

  int charWidth = 0, lineHeight = 0;
  int contentWidth = 0, contentHeight = 0;
  int clientWidth = 0, clientHeight = 0;
  int hScroll = 0, vScroll = 0;
  int hThumb = 0, vThumb = 0;
  appframe::ScrollBar vBar, hBar;

 private:
  void SetVThumb(bool tracking, int position);
  void SetHThumb(bool tracking, int position);
  CHashTable* lines_;
  appframe::FontMetrics font_;
};

class CMessagesWnd : public platform::forms::Form {
 public:
  CMessagesWnd(PCKRLMDIFrame* frame, CHashTable* lines, appframe::FontMetrics font, const MessagesPlace& place);
  void AddLine(const std::string& text) { view.AddLine(text); }
  void Erase() { view.Erase(); }
  MessagesView view;

 private:
  PCKRLMDIFrame* frame_;
  MessagesPlace place_;
};

}  // namespace codelib
