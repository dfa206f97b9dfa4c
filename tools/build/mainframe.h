// The build client's main window (menu, tool bar, two status panes, the
// command table and its enabling rules), the messages window, and the file
// and description-file windows with their documents.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/appframe/frame.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/printer.h"
#include "tools/build/command.h"

namespace voltane {

class CBuildClientApp;

enum CommandId {
  ID_SET_SESSION = 32800,
  ID_OPEN_DESCRIPTION = 32803,
  ID_FETCH_DESCRIPTION = 32804,
  ID_APP_CLOSE = 32805,
  ID_KNOWN_SESSIONS = 32831,
  ID_REUSE_PASSWORDS = 32833,
  ID_LOCAL_FILE = 32834,
  ID_REMOTE_FILE = 32835,
  ID_BUILD_OPTIONS = 32836,
  ID_CHANGE_LOCAL_DIR = 32837,
  ID_CHANGE_REMOTE_DIR = 32838,
  ID_UNDOCUMENTED = 32845,
  ID_DISCONNECT = 32846,
  ID_SAVE_ALL = 32847,
  ID_START_BUILD = 32850,
  ID_STOP_BUILD = 32851,
  ID_REVIEW_BUILD = 32852,
  ID_GENERATE = 32853,
  ID_KRL_LIBRARY = 32900,
  ID_QDX_LIBRARY = 32901,
  ID_LOGICAL_NAMES = 32902,
  ID_SYMBOLS = 32903,
  ID_MESSAGES = 32907,
  ID_CONFIRMATIONS = 32950,
  ID_ENABLE_PASSWORD = 32953,
  ID_SET_PASSWORD = 32954,
  ID_ERASE_MESSAGES = 32955,
  ID_SAVE_SETTINGS = 32956,
  ID_SAVE_ON_EXIT = 32957,
  ID_KRL_CLIENT = 33000,
  ID_CLOSE_ALL = 33004,
  ID_HELP_CONTENTS = 33050,
  ID_HELP_INTRODUCTION = 33053,
  ID_FILE_NEW = 57600,
  ID_FILE_OPEN = 57601,
  ID_EDIT_COPY = 57634,
  ID_EDIT_CUT = 57635,
  ID_EDIT_PASTE = 57637,
  ID_EDIT_FIND = 57636,
  ID_EDIT_FIND_NEXT = 57640,
  ID_EDIT_SELECT_ALL = 57642,
  ID_EDIT_UNDO = 57643,
  ID_CONTEXT_HELP = 57669,
  ID_HELP = 57670,
  ID_HELP_SEARCH = 57667,
  ID_HELP_USING = 57668,
  ID_FILE_SAVE = 57603,
  ID_FILE_PRINT_SETUP = 57606,
  ID_FILE_PRINT = 57607,
  ID_FILE_PRINT_PREVIEW = 57609,
  ID_APP_ABOUT = 57664,
  ID_APP_EXIT = 57665,
};

// The status-bar prompt of a command ("" when it has none).
std::string CommandPrompt(int id);

// A text view's text laid out for the printer's page: tabs expanded to
// every 8th column, lines wrapped (at the last blank that fits, else
// mid-word) to the width inside `margin` twips on each side, and cut into
// pages of the lines that fit inside the margins. Empty text is one
// empty page.
std::vector<std::vector<std::string>> LayOutPages(const std::string& text, const platform::forms::PrinterObject& printer,
                                                  platform::forms::Twips margin);

// The messages window: the program's log, one for the program's life (New
// makes further, empty ones); its close box hides it. It keeps the last kTail bytes of its lines (whole lines): the oldest
// lines go as new ones come.
class CMessageFrame : public platform::forms::Form {
 public:
  static constexpr std::size_t kTail = 2u << 20;
  CMessageFrame(platform::forms::MdiForm* frame, int sizePercent);
  void Append(const std::string& text);
  // Appends lines that each end with CR LF, in one change of the text.
  void AppendLines(std::string_view lines);
  // Save: always asks for a file name, proposing the path name, then
  // writes the text as it stands.
  void Save();
  platform::forms::TextBox text{this, "text"};
  platform::forms::CommonDialog file_dialog{this, "file_dialog"};
  std::string path_name;  // "BVT Messages.txt" in the directory current at creation
};

// A file window (kind 1 local, 2 remote) or a description-file editor.
// The most text a file window holds.
inline constexpr std::size_t kMaxWindowText = std::size_t{64} << 20;

class CDocWnd : public platform::forms::Form {
 public:
  CDocWnd(CBuildClientApp* app, platform::forms::MdiForm* frame, bool description);
  ~CDocWnd() override;
  // Reads the file into the window; false when it cannot be read.
  // Loads the file into the window; false when it cannot be read. A file
  // larger than the window holds says so ("File too large for window").
  bool OpenDocument(const std::string& path);
  bool TooLarge() const { return too_large_; }
  bool SaveModified();
  bool SaveDocument();
  // Closes without questions.
  void CloseDocument();
  void Recolour();

  const bool description;
  int kind = 0;
  std::string local, remote;
  int readOnly = 1;
  bool modified = false;
  std::vector<ColourRun> colours;
  platform::forms::TextBox text{this, "text"};

 private:
  CBuildClientApp* app_;
  bool closing_quietly_ = false;
  bool loading_ = false;
  bool too_large_ = false;  // the last OpenDocument found the file too large
};

class MDIFrameWnd : public appframe::FrameWnd {
 public:
  explicit MDIFrameWnd(CBuildClientApp* app);
  ~MDIFrameWnd() override;
  // The picture on the frame's title bar.
  static constexpr const char* kFrameIcon = "bvt_client";

  void SetConnectedImage(bool connected);
  void SetWorkingDirectoryPane(const std::string& text) { SetPaneText(1, text); }
  // A frame minimised from maximised is restored to maximised again; the
  // stored show state 4 starts the frame that way.
  void MinimiseRestoringMaximised();
  bool RestoresMaximised() const { return restore_maximised_; }
  // The frame's place and size when it is shown normal (left, top, width,
  // height): while maximised or minimised, those it had when it left the
  // normal state.
  std::array<platform::forms::Twips, 4> NormalRectangle() const;

  CMessageFrame* messages() const { return messages_.get(); }
  void CreateMessages(int sizePercent);
  // A further messages window, empty, placed as the program's one; New
  // makes it. It lives, hidden once closed, until the frame goes.
  CMessageFrame* NewMessages();
  CDocWnd* NewDocument(bool description);
  void DocumentClosed(CDocWnd* doc);
  std::vector<CDocWnd*> Documents(bool description) const;
  CDocWnd* ActiveDocument() const;
  // Opens a local file as a file document (its window shown when `show`),
  // or shows its window when it is open already; a missing file, or one
  // that is no regular file or cannot be read, is told in a box and answers
  // nullptr.
  CDocWnd* OpenFileDocument(const std::string& path, bool show = true);
  // Prints a window's text on the printer, paged by LayOutPages, with the
  // margin on every side; a printer error is told in a box and answers false.
  bool PrintText(const std::string& text, platform::forms::Twips margin);
  // The description editor prints with half an inch of margin on every
  // side; other windows (none: the messages window) with none.
  static platform::forms::Twips DocumentPrintMargin(const CDocWnd* doc) {
    return doc != nullptr && doc->description ? 720 : 0;
  }

  platform::forms::Timer notices{this, "notices"};
  platform::forms::CommonDialog file_dialog{this, "file_dialog"};

 protected:
  void OnMenuSelect(platform::forms::MenuItem& item) override;
  // Back to "Ready" once a command has run.
  void OnMenuCommandEnded(platform::forms::MenuItem& item) override;
  void OnMenuClosed() override;
  // An open window's entry in the Window menu: no command's topic for F1.
  void OnWindowListSelect(platform::forms::Form&) override { menu_command_ = 0; }
  void OnWindowListSeparatorSelect() override { menu_command_ = 0; }
  std::string ButtonCaption(int command) const override;
  std::string ButtonToolTip(int command) const override;
  std::string ButtonPicture(int image) const override;

 private:
  // Follows the frame's show state: a restore of a minimised frame that is
  // to come back maximised maximises it.
  void FollowWindowState();
  // Pane 0 shows the status-bar part of a command's prompt (before its
  // "\n"); none for a command without one.
  void ShowPrompt(int command);
  int last_state_ = platform::forms::vbNormal;
  bool restore_maximised_ = false;
  std::array<platform::forms::Twips, 4> normal_rect_{};
  void BuildMenus();
  void InstallAccelerators(platform::forms::Form& window);
  // The help of what a press in the context-help mode landed on.
  void ShowContextHelpOf(const platform::forms::Form& window, const platform::forms::Control* pressed);
  // The help topic of one of the frame's windows: 0x20000 plus the resource
  // of its template (the frame's own is 128).
  static unsigned WindowTopic(const platform::forms::Form* window);
  void BindCommands();
  void OnSetSession();
  void OnChangeLocalDirectory();
  void OnSetLibrary(int kind);
  void OnSessionList(int kind);
  void OnKrlClient();
  // The file-open dialog of Local File and Open; the file opens as a file
  // document (a file already open only shows its window).
  void OpenLocalFile(bool localFileCommand);
  void OnSave();
  void OnNew();
  // The active window when it is a messages window (the program's or one
  // made by New), else nullptr.
  CMessageFrame* ActiveMessages() const;
  // The text of the active messages, file or description window.
  platform::forms::TextBox* ActiveText() const;
  // Selects the next occurrence of the last search text after the
  // selection, going round from the start (case ignored); a beep when
  // there is none.
  void FindNext();
  // Prints the active text view on the printer; the description editor
  // keeps half an inch of margin on every side.
  void PrintActiveView();
  // The pages of the active view as they would print, page by page; its
  // Print button prints them.
  void OnPrintPreview();
  // The printer in use and the page's orientation.
  void OnPrintSetup();
  // The margin of the active view's print.
  platform::forms::Twips PrintMargin() const { return DocumentPrintMargin(ActiveDocument()); }

  CBuildClientApp* app_;
  std::unique_ptr<CMessageFrame> messages_;
  std::vector<std::unique_ptr<CMessageFrame>> new_messages_;
  std::vector<std::unique_ptr<CDocWnd>> docs_;
  std::vector<std::unique_ptr<CDocWnd>> closed_;
  std::string find_text_;
  // The command of the item highlighted in the open menus; 0: none.
  int menu_command_ = 0;
};

}  // namespace voltane
