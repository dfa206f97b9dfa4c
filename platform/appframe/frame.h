// The document/view frame of the tool clients, built on the form run time:
// an MDI main window whose menu items and toolbar buttons are commands by
// number, with enabled, greyed and checked state kept in one command table;
// a toolbar whose buttons can change command and image; status-bar panes;
// message boxes with the window layer's style bits; the metrics that scroll
// windows compute with; and posting work to the user-interface thread.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/menu.h"

namespace appframe {

namespace forms = platform::forms;

// Message box styles and answers of the window layer (the form run time
// numbers buttons, icons and answers the same way).
inline constexpr unsigned MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4;
inline constexpr unsigned MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30,
                          MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_SYSTEMMODAL = 0x1000;
inline constexpr int IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7;

// Shows a box; the modality bits have no meaning here and are dropped. A
// help context other than 0 adds a Help button for that topic of the
// application's help file.
int MessageBox(std::string_view text, std::string_view title, unsigned style, unsigned helpContext = 0);

// Standard command numbers.
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;
inline constexpr int ID_WINDOW_ARRANGE = 57649;
inline constexpr int ID_WINDOW_CASCADE = 57650;
inline constexpr int ID_WINDOW_TILE_HORZ = 57651;

// The shell's request on the command line: a new empty document (nothing
// named), open a file, print a file ("/p FILE"), or print it on a named
// printer ("/pt FILE PRINTER DRIVER PORT").
enum class ShellCommand { FileNew, FileOpen, FilePrint, FilePrintTo, FileNothing };

// The command line as the application sees it. A flag begins with "-", or
// with "/" when the word after it is one of the known flags (p, pt, dde,
// Embedding, Automation, Unregister, Unregserver), so that an absolute path
// is a file name. The first other argument is the file; after "/pt" the
// next three are the printer, its driver and its port; further ones are
// left unused.
struct CommandLineInfo {
  std::string raw;            // the arguments joined by blanks
  bool show_splash = true;    // off for "/Embedding" or "/Automation"
  std::vector<std::string> arguments;
  ShellCommand shell_command = ShellCommand::FileNew;
  std::string file_name, printer_name, driver_name, port_name;
};
CommandLineInfo ParseCommandLine(int argc, const char* const* argv);

// Metrics of a screen font: the model draws nothing, so the sizes are
// arithmetic over the font's pixel height (a character is 0.6 of the
// height wide, bold ones one pixel more; no external leading).
struct FontMetrics {
  int height = 0;
  int weight = 400;
  int aveCharWidth() const { return height * 3 / 5 + (weight >= 700 ? 1 : 0); }
  int lineHeight() const { return height; }
  int TextWidth(std::string_view text) const { return static_cast<int>(text.size()) * aveCharWidth(); }
};

// One scroll bar of a window: its range and thumb, and whether it shows (a
// range of 0..0 hides it).
struct ScrollBar {
  int min = 0, max = 0, pos = 0;
  bool visible() const { return max > min; }
  void SetRange(int lo, int hi) {
    min = lo;
    max = hi;
  }
};

// Work handed to the user-interface thread from other threads: Post may be
// called from any thread; Drain runs what was posted, in order, on the
// thread that calls it.
class PostQueue {
 public:
  void Post(std::function<void()> work);
  // Runs every posted item; returns how many ran.
  int Drain();
  std::size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
};

// The main frame: an MDI form with a command table.
class FrameWnd : public forms::MdiForm {
 public:
  explicit FrameWnd(std::string name);
  ~FrameWnd() override;

  // ---- menus ---------------------------------------------------------------
  // A popup of the menu bar (parent null) or a submenu.
  forms::MenuItem& AddPopup(std::string name, std::string caption, forms::MenuItem* parent = nullptr);
  // A menu item for command `id`; choosing it executes the command.
  forms::MenuItem& AddCommand(int id, std::string name, std::string caption, forms::MenuItem* parent);
  forms::MenuItem& AddSeparator(forms::MenuItem* parent);
  // The popups of the menu bar in order (position 0 first).
  forms::MenuItem* PopupAt(int position) const;
  // Greys or enables a popup of the menu bar by position.
  void EnablePopup(int position, bool enable);

  // ---- the command table ---------------------------------------------------
  // The handler of command `id` (menu item, toolbar button or both).
  void OnCommand(int id, std::function<void()> handler);
  // The update handler that decides whether `id` is enabled; commands
  // without one are enabled when they have a handler.
  void OnUpdate(int id, std::function<bool()> enabled);
  // Runs the command when it is enabled; false when it is not (or unknown).
  bool Execute(int id);
  // Applies every update handler to the menu items and toolbar buttons.
  void UpdateCommands();
  bool IsEnabled(int id) const;
  bool IsChecked(int id) const;
  void SetChecked(int id, bool checked);
  forms::MenuItem* MenuFor(int id) const;
  // The command of a menu item; 0 for a popup or a separator.
  int CommandOf(const forms::MenuItem* item) const;

  // ---- toolbar and status bar ----------------------------------------------
  // Adds a button (command 0: a separator); the buttons are the control
  // array "toolbar_button" in position order.
  void AddToolbarButton(int command, int image);
  // Gives the button at `position` another command and image.
  void SetToolbarButton(int position, int command, int image);
  int ToolbarCommand(int position) const;
  // The command of the shown, disabled button under a point of the
  // toolbar; 0 elsewhere. The toolbar's own moves come over its gaps and
  // its disabled buttons, which have no moves of their own (an enabled
  // button's moves are its own).
  int DisabledToolbarCommandAt(forms::Twips x, forms::Twips y);
  int ToolbarImage(int position) const;
  int ToolbarButtonCount() const { return static_cast<int>(buttons_.size()); }
  bool ToolbarVisible() const { return toolbar.Visible(); }
  bool StatusBarVisible() const { return status_bar.Visible(); }
  // Shows or hides a bar and keeps the check mark of its command.
  void ShowToolbar(bool show);
  void ShowStatusBar(bool show);
  void SetPaneText(int pane, std::string text);
  std::string PaneText(int pane) const;
  // A command chosen from a menu is running (its dialogs open).
  bool RunningMenuCommand() const { return menu_commands_running_ > 0; }
  void SetPaneCount(int panes);
  // Toolbar buttons of `width` x `height` pixels showing their image's
  // picture (ButtonPicture) without a caption, separators `separator`
  // pixels wide; the first at `left`, neighbours sharing `overlap` pixels
  // of their borders.
  void UsePictureButtons(int width, int height, int separator, int left = 2, int overlap = 0);
  // A toolbar the person may drag by its gaps to another edge of the
  // frame: let go near an edge, it docks there (along the left and right
  // edges its buttons stand in a column, more columns when the frame is too
  // low for one); let go away from every edge, it floats in a small window
  // of its own, with a caption and a close box, sized by each of its edges
  // and corners: the left or right edge sets its width and its buttons wrap
  // into rows of that width; the top or bottom edge sets how many rows they
  // take. A double-click on the floating window's caption docks it again
  // at the edge it last had; one on a gap of the docked bar floats it. Off
  // by default: the bar stays at the top.
  void AllowToolbarDocking(bool allow = true) { docking_ = allow; }
  // Docks the toolbar at an edge: 1 top, 2 bottom, 3 left, 4 right.
  void DockToolbar(int edge);
  // Floats the toolbar with its window's upper-left corner at (x, y) of the
  // frame's client area.
  void FloatToolbar(forms::Twips x, forms::Twips y);
  // 0 while the toolbar floats.
  int ToolbarEdge() const { return toolbar.Align; }
  bool ToolbarFloating() const { return toolbar.Floating; }
  // The edge the toolbar is docked at, or last was before it floated.
  int ToolbarDockEdge() const { return toolbar.Floating ? last_edge_ : toolbar.Align; }
  // The floating window's width (0 until it first floats), and setting it:
  // its buttons are laid out in rows of that width the next time it floats,
  // or at once while it does.
  forms::Twips FloatingToolbarWidth() const { return floating_width_; }
  void SetFloatingToolbarWidth(forms::Twips width);

  forms::PictureBox toolbar{this, "toolbar"};
  // The floating toolbar's caption and its close box.
  forms::Label toolbar_caption{this, "toolbar_caption"};
  forms::CommandButton toolbar_close{this, "toolbar_close"};
  // While the toolbar is dragged: the outline of where it would go if let
  // go there (the sides of a rectangle), loaded only during the drag.
  forms::ControlArray<forms::PictureBox> toolbar_outline{this, "toolbar_outline"};

 protected:
  // A menu item or popup is selected (opened or chosen), before its command
  // runs: the frame shows its prompt.
  // A menu item or popup is highlighted too.
  virtual void OnMenuSelect(forms::MenuItem& item) {}
  // The entry of an open child window is highlighted in the Window menu's
  // list of them.
  virtual void OnWindowListSelect(forms::Form& child) {}
  // The separator above that list is highlighted (the pointer crosses it).
  virtual void OnWindowListSeparatorSelect() {}
  // The command of a menu item has run (its dialogs closed): the frame may
  // show its idle prompt again.
  virtual void OnMenuCommandEnded(forms::MenuItem& item) {}
  // The menus were closed, whether something was chosen or not.
  virtual void OnMenuClosed() {}
  // The caption of a toolbar button whose command has no menu item.
  virtual std::string ButtonCaption(int command) const { return {}; }
  // The tool tip of a toolbar button; empty: the button's caption.
  virtual std::string ButtonToolTip(int command) const { return {}; }
  // The picture of a toolbar image number; empty: the button carries its
  // caption (see UsePictureButtons).
  virtual std::string ButtonPicture(int image) const { return {}; }
  // A press on a toolbar button that the frame's owner takes for itself:
  // true, and the button's command does not run.
  virtual bool TakeButtonPress() { return false; }

 public:
  forms::ControlArray<forms::CommandButton> toolbar_button{this, "toolbar_button"};
  forms::StatusBar status_bar{this, "status_bar"};

 private:
  struct Command {
    std::function<void()> handler;
    std::function<bool()> enabled;
    bool checked = false;
    forms::MenuItem* item = nullptr;
  };
  struct Button {
    int command = 0;
    int image = 0;
  };
  Command& Entry(int id) { return commands_[id]; }
  // Places the toolbar's buttons in a row along the top (each captioned by
  // its command's menu item) and the status bar along the bottom.
  void LayOutBars();
  // Each button's caption, picture and tool tip from its command and image.
  void ButtonFaces();
  std::string ToolbarCaption(int command) const;
  bool Enabled(const Command& c) const;

  std::map<int, Command> commands_;
  std::vector<std::unique_ptr<forms::MenuItem>> menus_;
  std::vector<forms::MenuItem*> bar_;
  std::vector<Button> buttons_;
  int separators_ = 0;
  int menu_commands_running_ = 0;
  bool docking_ = false;
  bool dragging_bar_ = false;
  // The edge of the frame nearest a point of its client area; 0 while the
  // point is on the toolbar itself.
  int EdgeNear(forms::Twips x, forms::Twips y) const;
  // A drag of the toolbar let go at (x, y) of the frame's client area:
  // docked near an edge, floated away from every edge; nothing on the bar.
  void LetGoToolbar(forms::Twips x, forms::Twips y);
  // Where a drag let go at (x, y) would put the toolbar: the edge it docks
  // at (0: floating) and the rectangle it takes there, in the client area;
  // false on the bar itself.
  bool ToolbarDropAt(forms::Twips x, forms::Twips y, int* edge, std::array<forms::Twips, 4>* place) const;
  // The outline of ToolbarDropAt's rectangle shown for a drag at (x, y);
  // taken away when the drag ends.
  void ShowDragOutline(forms::Twips x, forms::Twips y);
  void EndDragOutline();
  // The floating toolbar's window edges under a point of it: the kSize
  // bits of those it is on (two at a corner), 0 none.
  static constexpr int kSizeLeft = 1, kSizeRight = 2, kSizeTop = 4, kSizeBottom = 8;
  int FloatingEdgeAt(forms::Twips x, forms::Twips y) const;
  // The edges being dragged (sizing_edge_) followed to a point of the
  // window: its size and, for the left or top edge, its place.
  void SizeFloatingBar(forms::Twips x, forms::Twips y);
  // The rows the buttons take in a floating window `width` wide, and the
  // narrowest width whose rows fit in a window `height` high.
  int FloatingRows(forms::Twips width) const;
  forms::Twips FloatingWidthForHeight(forms::Twips height) const;
  // The floating window's layout at `width` (made no narrower than its
  // widest button; 0: one row): its depth, its rows and each button's x, y
  // and width (a separator's left 0).
  forms::Twips FloatingLayout(forms::Twips* width, int* rows, std::vector<std::array<forms::Twips, 3>>* at) const;
  // Lays the floating toolbar's buttons out in rows of its window's width.
  void LayOutFloatingBar();
  int last_edge_ = 1;
  // The floating window's width (0: one row of every button).
  forms::Twips floating_width_ = 0;
  // The floating window's edges being dragged (kSize bits, 0 none).
  int sizing_edge_ = 0;
  bool dragging_caption_ = false;
  // Picture buttons: their size and the separators' width (pixels); 0: the
  // buttons carry their captions.
  int picture_width_ = 0, picture_height_ = 0, picture_separator_ = 0, picture_left_ = 2, picture_overlap_ = 0;
};

}  // namespace appframe
