// The messages window: the running log of server and client messages, an
// MDI child that draws the frame's line table itself, scrolled by whole
// lines vertically and by pixels (a character width a step) horizontally.
#pragma once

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
  // The lines that painting draws, top to bottom: each one's top in the
  // content (its key in the table) and its text.
  std::vector<std::pair<int, std::string>> VisibleLines() const;
  std::vector<std::string> VisibleTexts() const;
  // Measures the lines (and the average character) in the font they are
  // drawn in: width in pixels of a text, and the height of a line (0 keeps
  // the font model's).
  void MeasureWith(std::function<int(std::string_view)> width, int line_height = 0);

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
  // The surface over the whole window that the visible lines are drawn on,
  // with the window's scroll bars.
  platform::forms::TextSurface lines{this, "lines"};

 private:
  // The client size the scrolling counts with: the part of the surface the
  // lines show in (less the bars the screen shows).
  std::pair<int, int> ClientSize() const;
  void Sized();
  // Sizes the view anew when the client size is no longer the one it
  // counts with (a bar came or went, the window was resized).
  void Resized();
  // The visible lines at x = -hScroll, y = key - vScroll, and the bars.
  void Paint();
  // Draws the window at once; a bar that the drawing brings or takes away
  // changes the client, which is counted and drawn again.
  void DrawAtOnce();
  PCKRLMDIFrame* frame_;
  MessagesPlace place_;
};

}  // namespace codelib
