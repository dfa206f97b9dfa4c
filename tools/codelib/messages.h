// The messages window: the running log of server and client messages, an
// MDI child over the frame's line table, scrolled by whole lines
// vertically and by character widths horizontally.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/appframe/frame.h"
#include "platform/appframe/scroll.h"
#include "platform/forms/controls.h"
#include "tools/codelib/protocol/items.h"

namespace codelib {

class PCKRLMDIFrame;

// Where the messages window goes and the content size it had.
struct MessagesPlace {
  int left = 0, top = 0, width = 0, height = 0, contentWidth = 0, contentHeight = 0;
};

// The scroll arithmetic of the messages window over its line table.
class MessagesView : public appframe::ScrollArea {
 public:
  MessagesView(CHashTable* lines, appframe::FontMetrics font, const MessagesPlace& place);

  void AddLine(const std::string& text);
  void Erase();
  // The texts that painting draws, top to bottom.
  std::vector<std::string> VisibleTexts() const;
  // Measures the lines (and the average character) in the font they are
  // drawn in: width in pixels of a text.
  void MeasureWith(std::function<int(std::string_view)> width);

 private:
  CHashTable* lines_;
  appframe::FontMetrics font_;
  // The width of a text in pixels; the font model's until measured.
  std::function<int(std::string_view)> width_;
};

class CMessagesWnd : public platform::forms::Form {
 public:
  CMessagesWnd(PCKRLMDIFrame* frame, CHashTable* lines, appframe::FontMetrics font, const MessagesPlace& place);
  // The picture on the window's title bar.
  static constexpr const char* kIcon = "krl_messages";
  void AddLine(const std::string& text);
  void Erase();
  MessagesView view;
  // The lines as a person sees them: a list over the whole window.
  platform::forms::ListBox lines{this, "lines"};
  // Draws the lines that came too soon after the last drawing.
  platform::forms::Timer draw_timer{this, "draw_timer"};

 private:
  // The client size the scrolling counts with: as many of the font's lines
  // as the list shows rows.
  void Sized();
  std::pair<int, int> ClientSize() const;
  // The view's offsets from where the list shows the lines now (a wheel may
  // have moved it), and its client size.
  void FromList();
  // The list shows the lines from the one at vScroll down, their texts from
  // the column at hScroll on.
  void ShowScroll();
  // Draws the window at once, as often as the lines' number allows.
  void DrawAtOnce();
  PCKRLMDIFrame* frame_;
  MessagesPlace place_;
  int column_ = 0;  // the first column the list shows
  // When the window was last drawn at once (ms), and the pause after it.
  bool drawn_ = false;
  std::uint64_t drawn_at_ = 0, draw_pause_ = 0;
};

}  // namespace codelib
