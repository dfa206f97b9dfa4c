#include "platform/appframe/frame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "platform/forms/app.h"

#include "platform/base/text.h"
#include "platform/forms/msgbox.h"

namespace appframe {

int MessageBox(std::string_view text, std::string_view title, unsigned style, unsigned helpContext) {
  return forms::MsgBox(text, static_cast<int>(style & 0xFFF), title, forms::App().HelpFile, helpContext);
}

namespace {

bool IsKnownFlag(std::string_view word) {
  for (std::string_view f : {"p", "pt", "dde"})
    if (word == f) return true;
  for (std::string_view f : {"Embedding", "Automation", "Unregister", "Unregserver"})
    if (platform::ToLowerAscii(word) == platform::ToLowerAscii(f)) return true;
  return false;
}

}  // namespace

CommandLineInfo ParseCommandLine(int argc, const char* const* argv) {
  CommandLineInfo info;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i] != nullptr ? argv[i] : "";
    info.arguments.push_back(arg);
    if (!info.raw.empty()) info.raw += ' ';
    info.raw += arg;
    if (arg == "/Embedding" || arg == "-Embedding" || arg == "/Automation" || arg == "-Automation")
      info.show_splash = false;
    if (arg.empty()) continue;
    const bool flag = arg[0] == '-' || (arg[0] == '/' && IsKnownFlag(std::string_view(arg).substr(1)));
    if (flag) {
      const std::string_view word = std::string_view(arg).substr(1);
      if (word == "p") info.shell_command = ShellCommand::FilePrint;
      else if (word == "pt") info.shell_command = ShellCommand::FilePrintTo;
      continue;
    }
    if (info.file_name.empty()) info.file_name = arg;
    else if (info.shell_command != ShellCommand::FilePrintTo) continue;
    else if (info.printer_name.empty()) info.printer_name = arg;
    else if (info.driver_name.empty()) info.driver_name = arg;
    else if (info.port_name.empty()) info.port_name = arg;
  }
  if (info.shell_command == ShellCommand::FileNew && !info.file_name.empty()) info.shell_command = ShellCommand::FileOpen;
  return info;
}

void PostQueue::Post(std::function<void()> work) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(std::move(work));
}

int PostQueue::Drain() {
  int ran = 0;
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (queue_.empty()) return ran;
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    work();
    ++ran;
  }
}

std::size_t PostQueue::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

FrameWnd::FrameWnd(std::string name) : forms::MdiForm(std::move(name)) {
  toolbar.Align = 1;
  OnCommand(ID_VIEW_TOOLBAR, [this] { ShowToolbar(!toolbar.Visible()); });
  OnCommand(ID_VIEW_STATUS_BAR, [this] { ShowStatusBar(!status_bar.Visible()); });
  OnCommand(ID_WINDOW_CASCADE, [this] { Arrange(forms::vbCascade); });
  OnCommand(ID_WINDOW_TILE_HORZ, [this] { Arrange(forms::vbTileHorizontal); });
  OnCommand(ID_WINDOW_ARRANGE, [this] { Arrange(forms::vbArrangeIcons); });
  Entry(ID_VIEW_TOOLBAR).checked = true;
  Entry(ID_VIEW_STATUS_BAR).checked = true;
  LoadEvent += [this] {
    UpdateCommands();
    LayOutBars();
  };
  Resize += [this] { LayOutBars(); };
  // Dragged by its gaps, a docking toolbar goes to the edge it is let go
  // near, or floats away from them; the pointer shows the move while the
  // button is held. A floating one is dragged by its caption, and its
  // window sized by its edges and corners while they are dragged.
  toolbar_caption.SetContainer(&toolbar);
  toolbar_caption.SetVisible(false);
  toolbar_caption.BackColor = 0x800000;  // a caption's dark blue
  toolbar_caption.ForeColor = forms::vbWhite;
  toolbar_close.SetContainer(&toolbar);
  toolbar_close.SetVisible(false);
  toolbar_close.Caption = "x";
  toolbar_close.ToolTipText = "Close";
  toolbar.MouseDown += [this](int button, int, forms::Twips x, forms::Twips y) {
    if (!docking_ || button != forms::vbLeftButton) return;
    if (toolbar.Floating && (sizing_edge_ = FloatingEdgeAt(x, y)) != 0) return;
    dragging_bar_ = true;
    toolbar.MousePointer = 15;
  };
  toolbar.MouseMove += [this](int button, int, forms::Twips x, forms::Twips y) {
    if (dragging_bar_ && (button & forms::vbLeftButton) != 0) {
      ShowDragOutline(toolbar.Left + x, toolbar.Top + y);
      return;
    }
    if (!toolbar.Floating) return;
    if (sizing_edge_ != 0 && (button & forms::vbLeftButton) != 0) {
      SizeFloatingBar(x, y);
      return;
    }
    if (sizing_edge_ == 0 && !dragging_bar_) {
      // The arrows of the edge or corner under the pointer.
      const int edge = FloatingEdgeAt(x, y);
      const bool across = (edge & (kSizeLeft | kSizeRight)) != 0, down = (edge & (kSizeTop | kSizeBottom)) != 0;
      const bool falling = edge == (kSizeLeft | kSizeTop) || edge == (kSizeRight | kSizeBottom);
      toolbar.MousePointer = across && down ? (falling ? 8 : 6) : across ? 9 : down ? 7 : forms::vbDefault;
    }
  };
  toolbar.MouseUp += [this](int button, int, forms::Twips x, forms::Twips y) {
    if (button != forms::vbLeftButton) return;
    if (sizing_edge_ != 0) {
      SizeFloatingBar(x, y);
      sizing_edge_ = 0;
      toolbar.MousePointer = forms::vbDefault;
      return;
    }
    if (!dragging_bar_) return;
    dragging_bar_ = false;
    toolbar.MousePointer = forms::vbDefault;
    EndDragOutline();
    LetGoToolbar(toolbar.Left + x, toolbar.Top + y);
  };
  toolbar.DblClick += [this] {
    dragging_bar_ = false;
    EndDragOutline();
    toolbar.MousePointer = forms::vbDefault;
    if (docking_ && !toolbar.Floating) FloatToolbar(toolbar.Left, toolbar.Top);
  };
  toolbar_caption.MouseDown += [this](int button, int, forms::Twips, forms::Twips) {
    if (button != forms::vbLeftButton) return;
    dragging_caption_ = true;
    toolbar_caption.MousePointer = 15;
  };
  toolbar_caption.MouseMove += [this](int button, int, forms::Twips x, forms::Twips y) {
    if (dragging_caption_ && (button & forms::vbLeftButton) != 0)
      ShowDragOutline(toolbar.Left + toolbar_caption.Left + x, toolbar.Top + toolbar_caption.Top + y);
  };
  toolbar_caption.MouseUp += [this](int button, int, forms::Twips x, forms::Twips y) {
    if (!dragging_caption_ || button != forms::vbLeftButton) return;
    dragging_caption_ = false;
    toolbar_caption.MousePointer = forms::vbDefault;
    EndDragOutline();
    LetGoToolbar(toolbar.Left + toolbar_caption.Left + x, toolbar.Top + toolbar_caption.Top + y);
  };
  toolbar_caption.DblClick += [this] {
    dragging_caption_ = false;
    EndDragOutline();
    toolbar_caption.MousePointer = forms::vbDefault;
    DockToolbar(last_edge_);
  };
  toolbar_close.Click += [this] { ShowToolbar(false); };
  toolbar_button.Wire([this](forms::CommandButton& b) {
    b.Click += [this, &b] {
      if (!TakeButtonPress()) Execute(ToolbarCommand(b.index()));
    };
  });
}

FrameWnd::~FrameWnd() = default;

forms::MenuItem& FrameWnd::AddPopup(std::string name, std::string caption, forms::MenuItem* parent) {
  menus_.push_back(std::make_unique<forms::MenuItem>(this, std::move(name), parent, std::move(caption)));
  forms::MenuItem& m = *menus_.back();
  if (parent == nullptr) {
    bar_.push_back(&m);
    // Opening a popup brings the state of its commands up to date.
    m.Click += [this] { UpdateCommands(); };
    m.CloseUp += [this] { OnMenuClosed(); };
  }
  m.Click += [this, &m] { OnMenuSelect(m); };
  m.Select += [this, &m] { OnMenuSelect(m); };
  m.WindowSelect += [this](forms::Form& child) { OnWindowListSelect(child); };
  m.WindowListSeparatorSelect += [this] { OnWindowListSeparatorSelect(); };
  return m;
}

forms::MenuItem& FrameWnd::AddCommand(int id, std::string name, std::string caption, forms::MenuItem* parent) {
  menus_.push_back(std::make_unique<forms::MenuItem>(this, std::move(name), parent, std::move(caption)));
  forms::MenuItem& m = *menus_.back();
  Entry(id).item = &m;
  m.Checked = Entry(id).checked;
  m.Click += [this, id, &m] {
    OnMenuSelect(m);
    {
      struct Running {
        int& depth;
        explicit Running(int& d) : depth(d) { ++depth; }
        ~Running() { --depth; }
      } running(menu_commands_running_);
      Execute(id);
    }
    OnMenuCommandEnded(m);
  };
  m.Select += [this, &m] { OnMenuSelect(m); };
  return m;
}

forms::MenuItem& FrameWnd::AddSeparator(forms::MenuItem* parent) {
  menus_.push_back(
      std::make_unique<forms::MenuItem>(this, "separator_" + std::to_string(++separators_), parent, "-"));
  forms::MenuItem& m = *menus_.back();
  m.Select += [this, &m] { OnMenuSelect(m); };
  return m;
}

forms::MenuItem* FrameWnd::PopupAt(int position) const {
  if (position < 0 || position >= static_cast<int>(bar_.size())) return nullptr;
  return bar_[static_cast<std::size_t>(position)];
}

void FrameWnd::EnablePopup(int position, bool enable) {
  if (forms::MenuItem* m = PopupAt(position)) m->SetEnabled(enable);
}

void FrameWnd::OnCommand(int id, std::function<void()> handler) { Entry(id).handler = std::move(handler); }

void FrameWnd::OnUpdate(int id, std::function<bool()> enabled) { Entry(id).enabled = std::move(enabled); }

bool FrameWnd::Enabled(const Command& c) const {
  if (!c.handler) return false;
  return !c.enabled || c.enabled();
}

bool FrameWnd::Execute(int id) {
  auto it = commands_.find(id);
  if (it == commands_.end() || !Enabled(it->second)) return false;
  // The handler may replace the table's entries; run a copy.
  std::function<void()> handler = it->second.handler;
  handler();
  if (Loaded()) UpdateCommands();
  return true;
}

void FrameWnd::UpdateCommands() {
  for (auto& [id, c] : commands_)
    if (c.item != nullptr) {
      c.item->SetEnabled(Enabled(c));
      c.item->Checked = c.checked;
    }
  for (std::size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i].command != 0) toolbar_button[static_cast<int>(i)].SetEnabled(IsEnabled(buttons_[i].command));
}

bool FrameWnd::IsEnabled(int id) const {
  auto it = commands_.find(id);
  return it != commands_.end() && Enabled(it->second);
}

bool FrameWnd::IsChecked(int id) const {
  auto it = commands_.find(id);
  return it != commands_.end() && it->second.checked;
}

void FrameWnd::SetChecked(int id, bool checked) {
  Command& c = Entry(id);
  c.checked = checked;
  if (c.item != nullptr) c.item->Checked = checked;
}

int FrameWnd::CommandOf(const forms::MenuItem* item) const {
  for (const auto& [id, c] : commands_)
    if (c.item == item) return id;
  return 0;
}

forms::MenuItem* FrameWnd::MenuFor(int id) const {
  auto it = commands_.find(id);
  return it == commands_.end() ? nullptr : it->second.item;
}

void FrameWnd::AddToolbarButton(int command, int image) {
  const int position = static_cast<int>(buttons_.size());
  buttons_.push_back({command, image});
  forms::CommandButton& b = toolbar_button.Load(position);
  b.SetContainer(&toolbar);
  if (command == 0) {
    b.SetVisible(false);  // a separator is a gap, not a button
    b.Caption = "-";
  }
}

void FrameWnd::SetToolbarButton(int position, int command, int image) {
  if (position < 0 || position >= ToolbarButtonCount()) return;
  buttons_[static_cast<std::size_t>(position)] = {command, image};
  toolbar_button[position].SetEnabled(IsEnabled(command));
  if (Loaded()) LayOutBars();
}

std::string FrameWnd::ToolbarCaption(int command) const {
  const forms::MenuItem* item = MenuFor(command);
  if (item == nullptr) return ButtonCaption(command);
  std::string caption;
  for (char c : item->Caption) {
    if (c == '\t') break;
    if (c != '&') caption += c;
  }
  while (!caption.empty() && caption.back() == '.') caption.pop_back();
  return caption;
}

void FrameWnd::DockToolbar(int edge) {
  if (edge < 1 || edge > 4) return;
  toolbar.Floating = false;
  toolbar.Align = edge;
  last_edge_ = edge;
  toolbar_caption.SetVisible(false);
  toolbar_close.SetVisible(false);
  if (Loaded()) LayOutBars();
}

void FrameWnd::FloatToolbar(forms::Twips x, forms::Twips y) {
  if (!toolbar.Floating && toolbar.Align >= 1 && toolbar.Align <= 4) last_edge_ = toolbar.Align;
  toolbar.Floating = true;
  toolbar.Align = 0;
  toolbar.Left = x;
  toolbar.Top = y;
  toolbar_caption.SetVisible(true);
  toolbar_close.SetVisible(true);
  if (Loaded()) LayOutBars();
}

void FrameWnd::SetFloatingToolbarWidth(forms::Twips width) {
  floating_width_ = std::max<forms::Twips>(width, 0);
  if (toolbar.Floating && Loaded()) LayOutBars();
}

bool FrameWnd::ToolbarDropAt(forms::Twips x, forms::Twips y, int* edge, std::array<forms::Twips, 4>* place) const {
  // Let go on the bar itself: nothing moves.
  if (x >= toolbar.Left && x < toolbar.Left + toolbar.Width && y >= toolbar.Top && y < toolbar.Top + toolbar.Height)
    return false;
  // Near an edge of the client area (within a docked bar's depth): docked
  // there; anywhere else floating, its caption under the pointer.
  const int px = forms::Screen().TwipsPerPixelX;
  const forms::Twips near = (std::max(picture_height_, 24) + 12) * px;
  const forms::Twips width = ScaleWidth();
  const forms::Twips height = ScaleHeight() - (status_bar.Visible() ? status_bar.Height : 0);
  const bool inside = x >= 0 && x < width && y >= 0 && y < height;
  const int nearest = EdgeNear(x, y);
  const forms::Twips distance[] = {y, height - y, x, width - x};
  int rows = 1;
  if (inside && nearest != 0 && distance[nearest - 1] < near) {
    *edge = nearest;
    // The strip the bar takes along that edge: its depth as it is now when
    // it lies along that side already, else one row (or column) of buttons.
    const bool upright = nearest == 3 || nearest == 4;
    const bool same_side = !toolbar.Floating && (toolbar.Align == 3 || toolbar.Align == 4) == upright;
    const forms::Twips gap = 2 * px;
    forms::Twips depth = same_side ? (upright ? toolbar.Width : toolbar.Height) : 0;
    if (depth <= 0 && upright) {
      forms::Twips narrowest = 1;
      FloatingLayout(&narrowest, &rows, nullptr);
      depth = narrowest - 2 * 3 * px + 3 * gap;
    } else if (depth <= 0) {
      depth = (picture_width_ > 0 ? picture_height_ : 24) * px + 3 * gap;
    }
    switch (nearest) {
      case 1: *place = {0, 0, width, depth}; break;
      case 2: *place = {0, std::max<forms::Twips>(0, height - depth), width, depth}; break;
      case 3: *place = {0, 0, depth, height}; break;
      default: *place = {std::max<forms::Twips>(0, width - depth), 0, depth, height}; break;
    }
    return true;
  }
  *edge = 0;
  forms::Twips across = floating_width_;
  const forms::Twips deep = FloatingLayout(&across, &rows, nullptr);
  *place = {x - 8 * px, y - 6 * px, across, deep};
  return true;
}

void FrameWnd::LetGoToolbar(forms::Twips x, forms::Twips y) {
  int edge = 0;
  std::array<forms::Twips, 4> place{};
  if (!ToolbarDropAt(x, y, &edge, &place)) return;
  if (edge != 0) DockToolbar(edge);
  else FloatToolbar(place[0], place[1]);
}

void FrameWnd::ShowDragOutline(forms::Twips x, forms::Twips y) {
  int edge = 0;
  std::array<forms::Twips, 4> place{};
  if (!ToolbarDropAt(x, y, &edge, &place)) {
    EndDragOutline();
    return;
  }
  // Four thin boxes of their own above the frame, the sides of the
  // rectangle; made for the drag only.
  if (!toolbar_outline.Exists(0))
    for (int i = 0; i < 4; ++i) {
      forms::PictureBox& side = toolbar_outline.Load(i);
      side.Floating = true;
      side.BorderStyle = 0;
      side.BackColor = 0x404040;  // dark grey lines
      side.SetVisible(true);
    }
  const forms::Twips line = 2 * forms::Screen().TwipsPerPixelX;
  const auto [left, top, width, height] = place;
  toolbar_outline[0].Move(left, top, width, line);
  toolbar_outline[1].Move(left, top + height - line, width, line);
  toolbar_outline[2].Move(left, top, line, height);
  toolbar_outline[3].Move(left + width - line, top, line, height);
}

void FrameWnd::EndDragOutline() {
  for (int i = 0; i < 4; ++i)
    if (toolbar_outline.Exists(i)) toolbar_outline.Unload(i);
}

int FrameWnd::FloatingEdgeAt(forms::Twips x, forms::Twips y) const {
  const forms::Twips edge = 4 * forms::Screen().TwipsPerPixelX;
  int at = 0;
  if (x < edge) at |= kSizeLeft;
  if (x >= toolbar.Width - edge) at |= kSizeRight;
  if (y < edge) at |= kSizeTop;
  if (y >= toolbar.Height - edge) at |= kSizeBottom;
  // A corner takes a little more room along each side, as the pointer
  // finds it more easily.
  const forms::Twips corner = 12 * forms::Screen().TwipsPerPixelX;
  if ((at & (kSizeLeft | kSizeRight)) != 0 && (y < corner || y >= toolbar.Height - corner))
    at |= y < corner ? kSizeTop : kSizeBottom;
  if ((at & (kSizeTop | kSizeBottom)) != 0 && (x < corner || x >= toolbar.Width - corner))
    at |= x < corner ? kSizeLeft : kSizeRight;
  return at;
}

void FrameWnd::SizeFloatingBar(forms::Twips x, forms::Twips y) {
  // The side opposite the edge dragged stays where it is. Along the left or
  // right the window is as wide as the pointer makes it; along the top or
  // bottom it takes as many rows as the pointer's height holds, at the
  // narrowest width that gives that many. At a corner, whichever of the two
  // changes the window more.
  const forms::Twips right = toolbar.Left + toolbar.Width, bottom = toolbar.Top + toolbar.Height;
  forms::Twips by_width = -1, by_height = -1;
  if ((sizing_edge_ & kSizeRight) != 0) by_width = x;
  if ((sizing_edge_ & kSizeLeft) != 0) by_width = toolbar.Width - x;
  if ((sizing_edge_ & (kSizeTop | kSizeBottom)) != 0) {
    const forms::Twips height = (sizing_edge_ & kSizeBottom) != 0 ? y : toolbar.Height - y;
    by_height = FloatingWidthForHeight(height);
  }
  forms::Twips width = by_width >= 0 ? by_width : by_height;
  if (by_width >= 0 && by_height >= 0 && FloatingRows(by_height) != FloatingRows(toolbar.Width) &&
      std::abs(by_height - toolbar.Width) > std::abs(by_width - toolbar.Width))
    width = by_height;
  if (width < 0) return;
  floating_width_ = width;
  LayOutFloatingBar();
  if ((sizing_edge_ & kSizeLeft) != 0) toolbar.Left = right - toolbar.Width;
  if ((sizing_edge_ & kSizeTop) != 0) toolbar.Top = bottom - toolbar.Height;
}

forms::Twips FrameWnd::FloatingLayout(forms::Twips* width, int* rows,
                                      std::vector<std::array<forms::Twips, 3>>* at) const {
  // A caption along the top with the close box at its right; below it the
  // buttons in rows as wide as the window, as many rows as they need. The
  // window is never narrower than its widest button; 0 wide: one row.
  const int px = forms::Screen().TwipsPerPixelX;
  const bool pictures = picture_width_ > 0;
  const int border = 3 * px, caption = 16 * px, gap = 2 * px;
  const int height = pictures ? picture_height_ * px : 24 * px;
  const int overlap = pictures ? picture_overlap_ * px : 0;
  const int separator = pictures ? (picture_separator_ - picture_overlap_ / 2) * px : 6 * px;
  std::vector<int> widths(static_cast<std::size_t>(ToolbarButtonCount()), 0);
  forms::Twips one_row = 0, widest = 0;
  for (int i = 0; i < ToolbarButtonCount(); ++i) {
    const Button& entry = buttons_[static_cast<std::size_t>(i)];
    int w = separator;
    if (entry.command != 0)
      w = pictures ? picture_width_ * px : (static_cast<int>(ToolbarCaption(entry.command).size()) * 7 + 14) * px;
    widths[static_cast<std::size_t>(i)] = w;
    one_row += w - (entry.command != 0 ? overlap : 0);
    if (entry.command != 0) widest = std::max<forms::Twips>(widest, w);
  }
  if (*width <= 0) *width = one_row + overlap + 2 * border;
  *width = std::max<forms::Twips>(*width, widest + 2 * border);
  const forms::Twips right = *width - border;
  forms::Twips x = border, y = border + caption + gap;
  bool row_has_button = false;
  *rows = 1;
  if (at) at->assign(static_cast<std::size_t>(ToolbarButtonCount()), {0, 0, 0});
  for (int i = 0; i < ToolbarButtonCount(); ++i) {
    const int w = widths[static_cast<std::size_t>(i)];
    if (buttons_[static_cast<std::size_t>(i)].command == 0) {
      // A separator ends no row; it is no gap at the start of one.
      if (row_has_button) x += w;
      continue;
    }
    if (row_has_button && x + w > right) {
      x = border;
      y += height + gap;
      ++*rows;
    }
    if (at) (*at)[static_cast<std::size_t>(i)] = {x, y, static_cast<forms::Twips>(w)};
    x += w - overlap;
    row_has_button = true;
  }
  return y + height + border;
}

int FrameWnd::FloatingRows(forms::Twips width) const {
  int rows = 1;
  FloatingLayout(&width, &rows, nullptr);
  return rows;
}

forms::Twips FrameWnd::FloatingWidthForHeight(forms::Twips height) const {
  // From one row (the widest) down to the narrowest window: the narrowest
  // width whose window is no deeper than `height`; one row when even that
  // is deeper.
  forms::Twips widest = 0, narrowest = 1;
  int rows = 1;
  FloatingLayout(&widest, &rows, nullptr);
  FloatingLayout(&narrowest, &rows, nullptr);
  forms::Twips best = widest;
  for (forms::Twips w = widest; w >= narrowest; w -= forms::Screen().TwipsPerPixelX) {
    forms::Twips tried = w;
    if (FloatingLayout(&tried, &rows, nullptr) > height) break;
    best = tried;
  }
  return best;
}

void FrameWnd::LayOutFloatingBar() {
  const int px = forms::Screen().TwipsPerPixelX;
  const int border = 3 * px, caption = 16 * px;
  const int height = (picture_width_ > 0 ? picture_height_ : 24) * px;
  int rows = 1;
  std::vector<std::array<forms::Twips, 3>> at;
  const forms::Twips deep = FloatingLayout(&floating_width_, &rows, &at);
  for (int i = 0; i < ToolbarButtonCount(); ++i)
    if (buttons_[static_cast<std::size_t>(i)].command != 0) {
      const auto& [x, y, w] = at[static_cast<std::size_t>(i)];
      toolbar_button[i].Move(x, y, w, height);
    }
  toolbar_caption.Move(border, border, floating_width_ - 2 * border, caption);
  toolbar_close.Move(floating_width_ - border - caption, border, caption, caption);
  toolbar.Move(toolbar.Left, toolbar.Top, floating_width_, deep);
}

int FrameWnd::EdgeNear(forms::Twips x, forms::Twips y) const {
  if (x >= toolbar.Left && x < toolbar.Left + toolbar.Width && y >= toolbar.Top && y < toolbar.Top + toolbar.Height)
    return 0;
  const forms::Twips width = ScaleWidth();
  const forms::Twips height = ScaleHeight() - (status_bar.Visible() ? status_bar.Height : 0);
  const forms::Twips distance[] = {y, height - y, x, width - x};
  int edge = 1;
  for (int e = 2; e <= 4; ++e)
    if (distance[e - 1] < distance[edge - 1]) edge = e;
  return edge;
}

void FrameWnd::ButtonFaces() {
  const bool pictures = picture_width_ > 0;
  for (int i = 0; i < ToolbarButtonCount(); ++i) {
    const Button& entry = buttons_[static_cast<std::size_t>(i)];
    if (entry.command == 0) continue;
    forms::CommandButton& b = toolbar_button[i];
    // A command with neither a menu item nor a caption of its own shows a
    // blank button (the frame's owner names it); a picture button shows its
    // image's picture without a caption, or its caption when the image has
    // no picture.
    const std::string caption = ToolbarCaption(entry.command);
    const std::string picture = pictures ? ButtonPicture(entry.image) : std::string();
    if (pictures) {
      b.Caption = picture.empty() ? caption : std::string();
      if (picture.empty()) b.Picture = forms::Picture();
      else if (!b.Picture || b.Picture->name != picture) b.Picture = forms::LoadPicture(picture);
    } else {
      b.Caption = caption;
    }
    const std::string tip = ButtonToolTip(entry.command);
    b.ToolTipText = tip.empty() ? caption : tip;
  }
}

void FrameWnd::LayOutBars() {
  ButtonFaces();
  if (toolbar.Floating) {
    LayOutFloatingBar();
    const int status = 22 * forms::Screen().TwipsPerPixelX;
    status_bar.Move(0, std::max<forms::Twips>(0, ScaleHeight() - status), ScaleWidth(), status);
    return;
  }
  // The toolbar: a row of buttons along its edge (a column along the left
  // or right one), each named by its command's menu item; a separator is a
  // gap. The status bar's panes lie along the bottom.
  const int px = forms::Screen().TwipsPerPixelX;
  const int button = 24 * px, gap = 2 * px;
  const int status = 22 * px;
  const bool upright = toolbar.Align == 3 || toolbar.Align == 4;
  const forms::Twips below = status_bar.Visible() ? status : 0;
  const forms::Twips room = std::max<forms::Twips>(0, ScaleHeight() - below);
  // Rows of buttons, as many as the frame's width needs.
  // Picture buttons (UsePictureButtons) have the frame's size, the first at
  // its left edge, neighbours sharing the overlap of their borders.
  const bool pictures = picture_width_ > 0;
  const int left = pictures ? picture_left_ * px : gap;
  const int height = pictures ? picture_height_ * px : button;
  int x = left, y = gap;
  // Upright: the buttons go down from `gap`, a column as wide as its
  // widest button.
  if (upright) {
    x = gap;
    y = left;
  }
  int column = 0;
  for (int i = 0; i < ToolbarButtonCount(); ++i) {
    forms::CommandButton& b = toolbar_button[i];
    const Button& entry = buttons_[static_cast<std::size_t>(i)];
    if (entry.command == 0) {
      (upright ? y : x) += pictures ? (picture_separator_ - picture_overlap_ / 2) * px : 3 * gap;
      continue;
    }
    const std::string caption = ToolbarCaption(entry.command);
    const int width = pictures ? picture_width_ * px : (static_cast<int>(caption.size()) * 7 + 14) * px;
    if (upright) {
      if (y > left && y + height > room - gap) {
        x += column + gap;
        y = left;
        column = 0;
      }
      b.Move(x, y, width, height);
      y += height - (pictures ? picture_overlap_ * px : 0);
      column = std::max(column, width);
      continue;
    }
    if (x > left && x + width > ScaleWidth() - gap) {
      x = left;
      y += height + gap;
    }
    b.Move(x, y, width, height);
    x += width - (pictures ? picture_overlap_ * px : 0);
  }
  if (upright) {
    const forms::Twips across = x + column + 2 * gap;
    toolbar.Move(toolbar.Align == 3 ? 0 : std::max<forms::Twips>(0, ScaleWidth() - across), 0, across, room);
  } else {
    const forms::Twips deep = y + height + 2 * gap;
    toolbar.Move(0, toolbar.Align == 2 ? std::max<forms::Twips>(0, room - deep) : 0, ScaleWidth(), deep);
  }
  status_bar.Move(0, std::max<forms::Twips>(0, ScaleHeight() - status), ScaleWidth(), status);
}

int FrameWnd::ToolbarCommand(int position) const {
  if (position < 0 || position >= ToolbarButtonCount()) return 0;
  return buttons_[static_cast<std::size_t>(position)].command;
}

int FrameWnd::DisabledToolbarCommandAt(forms::Twips x, forms::Twips y) {
  for (int i = 0; i < ToolbarButtonCount(); ++i) {
    const forms::CommandButton& b = toolbar_button[i];
    if (ToolbarCommand(i) != 0 && b.Visible() && !b.Enabled() && x >= b.Left && x < b.Left + b.Width &&
        y >= b.Top && y < b.Top + b.Height)
      return ToolbarCommand(i);
  }
  return 0;
}

int FrameWnd::ToolbarImage(int position) const {
  if (position < 0 || position >= ToolbarButtonCount()) return -1;
  return buttons_[static_cast<std::size_t>(position)].image;
}

void FrameWnd::ShowToolbar(bool show) {
  toolbar.SetVisible(show);
  SetChecked(ID_VIEW_TOOLBAR, show);
}

void FrameWnd::ShowStatusBar(bool show) {
  status_bar.SetVisible(show);
  SetChecked(ID_VIEW_STATUS_BAR, show);
  // A toolbar at the bottom or a side edge reaches down to it, or to the
  // frame's bottom without it.
  if (Loaded() && toolbar.Align != 1) LayOutBars();
}

void FrameWnd::UsePictureButtons(int width, int height, int separator, int left, int overlap) {
  picture_width_ = width;
  picture_height_ = height;
  picture_separator_ = separator;
  picture_left_ = left;
  picture_overlap_ = overlap;
  if (Loaded()) LayOutBars();
}

void FrameWnd::SetPaneCount(int panes) { status_bar.Panels.resize(static_cast<std::size_t>(panes < 0 ? 0 : panes)); }

void FrameWnd::SetPaneText(int pane, std::string text) {
  if (pane < 0) return;
  if (static_cast<std::size_t>(pane) >= status_bar.Panels.size()) status_bar.Panels.resize(static_cast<std::size_t>(pane) + 1);
  status_bar.Panels[static_cast<std::size_t>(pane)] = std::move(text);
}

std::string FrameWnd::PaneText(int pane) const {
  if (pane < 0 || static_cast<std::size_t>(pane) >= status_bar.Panels.size()) return {};
  return status_bar.Panels[static_cast<std::size_t>(pane)];
}

}  // namespace appframe
