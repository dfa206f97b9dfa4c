#include "tools/build/mainframe.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <sstream>
#include <utility>

#include "platform/appframe/dialog.h"
#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/printer.h"
#include "platform/forms/runtime.h"
#include "platform/shell/launcher.h"
#include "tools/build/app.h"
#include "tools/build/dialogs.h"
#include "tools/build/server_files.h"

namespace voltane {

namespace fs = std::filesystem;
namespace forms = platform::forms;
using namespace appframe;  // NOLINT: the window layer's box styles
using buildnet::CClientStatus;

namespace {
// Flags of the file-open dialog.
constexpr int kOpenReadOnly = 0x1, kOpenNoChangeDir = 0x8, kOpenFileMustExist = 0x1000;

// The save dialog proposing `name`; false when cancelled, else the name
// chosen is in `name`.
bool AskSaveName(forms::CommonDialog& dialog, std::string& name) {
  dialog.DialogTitle = "Save As";
  dialog.Filter = "All Files (*.*)|*.*|";
  dialog.DefaultExt.clear();
  dialog.Flags = 0;
  dialog.CancelError = true;
  dialog.FileName = name;
  try {
    dialog.ShowSave();
  } catch (const forms::RuntimeError&) {
    return false;
  }
  name = dialog.FileName;
  return true;
}

// The frame's fixed-pitch font, in the messages window and the file
// windows, with tab stops every 32 dialog units (a quarter of the system
// font's 6-pixel average character each: 48 pixels).
void UseFixedPitchText(forms::TextBox& text) {
  text.Font = forms::Font{"Courier New", 10};
  text.TabWidth = 720;
}
}  // namespace

std::string CommandPrompt(int id) {
  static const std::map<int, const char*> kPrompts = {
      {ID_SET_SESSION, "Set another BVT Session\nSet Session"},
      {ID_CHANGE_LOCAL_DIR, "Change your local directory\nChange Local Directory"},
      {ID_CHANGE_REMOTE_DIR, "Change your remote directory\nChange Remote Directory"},
      {ID_FETCH_DESCRIPTION, "Fetch a description file from a KRL Library\nFetch Description File"},
      {ID_OPEN_DESCRIPTION, "Open a description file\nOpen Description File"},
      {ID_START_BUILD, "Start an BVT Build\nStart Build"},
      {ID_STOP_BUILD, "Stop the current BVT Build\nStop Build"},
      {ID_GENERATE, "Generate BVT Description File\nGenerate Description File"},
      {ID_REVIEW_BUILD, "Review the result of an BVT Build Session\nReview Build"},
      {ID_KRL_LIBRARY, "Set the current KRL Library"},
      {ID_QDX_LIBRARY, "Set the current QDX Library"},
      {ID_LOGICAL_NAMES, "Display the Session's logical names"},
      {ID_SYMBOLS, "Display the Session's KWS symbols"},
      {ID_LOCAL_FILE, "Display a file from local file system"},
      {ID_REMOTE_FILE, "Display a file from remote file system"},
      {ID_MESSAGES, "View the BVT Client messages"},
      {ID_BUILD_OPTIONS, "Set BVT build options"},
      {ID_CONFIRMATIONS, "Set the level of confirmations for BVT Client commands"},
      {ID_KNOWN_SESSIONS, "Define known BVT Sessions & Startup Session"},
      {ID_ENABLE_PASSWORD, "Enable password protection for the BVT Client"},
      {ID_SET_PASSWORD, "Set the BVT Client password"},
      {ID_REUSE_PASSWORDS, "Re-use alias passwords within the BVT Client"},
      {ID_ERASE_MESSAGES, "Erase the messages from the BVT message window"},
      {ID_SAVE_SETTINGS, "Save the current settings"},
      {ID_SAVE_ON_EXIT, "Save the current settings on exit"},
      {ID_KRL_CLIENT, "Invoke the KRL Client\nKRL Client"},
      {ID_CLOSE_ALL, "Closes all the open windows"},
      {ID_HELP_CONTENTS, "Help table of contents\nHelp Contents"},
      {ID_HELP_INTRODUCTION, "Display introductory information about the BVT Client"},
      {ID_DISCONNECT, "Disconnect an BVT Session\nDisconnect Session"},
      {ID_APP_CLOSE, "Exit the BVT Client"},
      // The platform's own commands carry the platform's prompts.
      {ID_FILE_SAVE, "Save the active document\nSave"},
      {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
      {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
      {ID_EDIT_SELECT_ALL, "Select the entire document\nSelect All"},
      {ID_EDIT_FIND, "Find the specified text\nFind"},
      {ID_EDIT_FIND_NEXT, "Repeat the last action\nRepeat"},
      {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
      {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},
      {ID_WINDOW_CASCADE, "Arrange windows so they overlap\nCascade Windows"},
      {ID_WINDOW_TILE_HORZ, "Arrange windows as non-overlapping tiles\nTile Windows"},
      {ID_WINDOW_ARRANGE, "Arrange icons at the bottom of the window\nArrange Icons"},
      {ID_HELP_SEARCH, "List Help topics\nHelp Topics"},
      {ID_HELP_USING, "Display instructions about how to use help\nHelp"},
      {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
  };
  auto it = kPrompts.find(id);
  return it == kPrompts.end() ? std::string() : it->second;
}

// ---- the messages window ----------------------------------------------------------

CMessageFrame::CMessageFrame(forms::MdiForm* frame, int sizePercent) : forms::Form("CMessageFrame", frame) {
  Caption = "BVT Messages";
  text.MultiLine = true;
  text.ScrollBars = 3;
  text.Locked = true;
  UseFixedPitchText(text);
  const int w = frame->ClientWidth(), h = frame->ClientHeight();
  const int width = w * 9 / 10;
  int height = sizePercent * h / 100;
  if (height < 44) height = 44;
  int top = h - height - 10;
  if (top < 0) top = 0;
  Move((w - width) / 2, top, width, height);
  // The text fills the window.
  Resize += [this] { text.Move(0, 0, ScaleWidth(), ScaleHeight()); };
  QueryUnload += [this](bool& cancel, int mode) {
    if (mode != forms::vbFormControlMenu) return;
    cancel = true;
    Hide();
  };
  std::error_code ec;
  path_name = (fs::current_path(ec) / "BVT Messages.txt").string();
}

void CMessageFrame::Save() {
  std::string name = path_name;
  if (!AskSaveName(file_dialog, name)) return;
  if (!platform::WriteFileAtomically(name, text.Text())) {
    MessageBox("Unable to write " + name + ".", "BVT Client", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  path_name = name;
}

void CMessageFrame::Append(const std::string& line) { AppendLines(line + "\r\n"); }

void CMessageFrame::AppendLines(std::string_view lines) {
  if (lines.empty()) return;
  // Lines keep coming at the end; a caret placed elsewhere stays on its text
  // while that is kept.
  const int start = text.SelStart(), length = text.SelLength();
  const bool atEnd = start == static_cast<int>(text.Text().size());
  std::string all;
  std::size_t cut = 0;
  const std::size_t total = text.Text().size() + lines.size();
  if (total > kTail) {
    // Whole lines go from the front: the first line end past the excess.
    const std::size_t excess = total - kTail;
    if (excess >= text.Text().size()) {
      std::size_t at = lines.find("\r\n", excess - text.Text().size());
      lines.remove_prefix(at == std::string_view::npos ? lines.size() : at + 2);
      cut = text.Text().size();
    } else {
      std::size_t at = text.Text().find("\r\n", excess);
      cut = at == std::string::npos ? text.Text().size() : at + 2;
    }
  }
  all.reserve(text.Text().size() - cut + lines.size());
  all.append(text.Text(), cut, std::string::npos);
  all.append(lines);
  text.SetText(std::move(all));
  if (atEnd) {
    text.SetSelStart(static_cast<int>(text.Text().size()));
  } else if (static_cast<std::size_t>(start) >= cut) {
    text.SetSelStart(start - static_cast<int>(cut));
    text.SetSelLength(length);
  }
}

// ---- file and description windows ---------------------------------------------------

CDocWnd::CDocWnd(CBuildClientApp* app, forms::MdiForm* frame, bool isDescription)
    : forms::Form(isDescription ? "CRTFView" : "CFileView", frame), description(isDescription), app_(app) {
  text.MultiLine = true;
  text.ScrollBars = 3;
  if (description) {
    // A description file in a fixed-pitch font, with tab stops every 955
    // twips.
    text.Font.name = "Courier New";
    text.Font.bold = false;
    text.TabWidth = 955;
  } else {
    UseFixedPitchText(text);
  }
  text.Change += [this] {
    if (!loading_) modified = true;
  };
  Resize += [this] { text.Move(0, 0, ScaleWidth(), ScaleHeight()); };
  QueryUnload += [this](bool& cancel, int) {
    if (!closing_quietly_ && !SaveModified()) cancel = true;
  };
  UnloadEvent += [this](bool& cancel) {
    if (cancel) return;
    if (kind == 2 && !local.empty()) RemoveTemporaryFile(local);
    auto* f = static_cast<MDIFrameWnd*>(mdi_parent());
    forms::GetJournal().Add(forms::JournalKind::Note, "bvt closed: " + Caption);
    AfterModal([f, this] { f->DocumentClosed(this); });
  };
}

CDocWnd::~CDocWnd() = default;

bool CDocWnd::OpenDocument(const std::string& path) {
  // A text shown for editing, of at most what the window holds.
  std::string all;
  const platform::ReadFileStatus read = platform::ReadRegularFile(path, kMaxWindowText, &all);
  too_large_ = read == platform::ReadFileStatus::kTooLarge;
  if (too_large_) MessageBox("File too large for window", "BVT Client", MB_OK);
  if (read != platform::ReadFileStatus::kOk) return false;
  Load();
  loading_ = true;
  text.SetText(all);
  loading_ = false;
  kind = 1;
  local = path;
  readOnly = app_->pendingReadOnly;
  text.Locked = readOnly != 0;
  Caption = fs::path(path).filename().string();
  modified = false;
  if (description) Recolour();
  return true;
}

void CDocWnd::Recolour() {
  colours = ColourKeywords(text.Text());
  text.Colours.clear();
  for (const ColourRun& r : colours)
    text.Colours.push_back({r.start, r.length, forms::RGB((r.rgb >> 16) & 255, (r.rgb >> 8) & 255, r.rgb & 255)});
}

// The help topic of the platform's save-changes question.
constexpr unsigned kSaveChangesHelp = 61699;

bool CDocWnd::SaveModified() {
  if (!modified) return true;
  // The server's name of the file, else the window's title, else the
  // platform's name of an untitled document.
  std::string name = kind == 2 ? remote : Caption;
  if (name.empty()) name = "Untitled";
  const int answer = MessageBox("Save changes to " + name + "?", "BVT Client", MB_YESNOCANCEL | MB_ICONQUESTION,
                                kSaveChangesHelp);
  if (answer == IDCANCEL) return false;
  if (answer == IDYES) return SaveDocument();
  return true;
}

bool CDocWnd::SaveDocument() {
  // A read-only file window writes nothing; a read-only description file
  // still uploads its unchanged text.
  if (!description && readOnly) return false;
  if (local.empty()) {
    // A new document: saved under a name the user gives.
    std::string name = Caption;
    if (!AskSaveName(static_cast<MDIFrameWnd*>(mdi_parent())->file_dialog, name)) return false;
    local = name;
    kind = 1;
    Caption = fs::path(local).filename().string();
    app_->AddToRecentFileList(local);
  }
  if (!platform::WriteFileAtomically(local, text.Text())) return false;
  if (kind != 2) {
    modified = false;
    return true;
  }
  CClientStatus st = app_->server().StoreFile(local.c_str(), remote.c_str());
  if (st.IsError()) {
    if (description)
      StatusErrorBox("Error writing remote file " + remote + ".\nIt has been saved as " + local + ".", st, MB_OK);
    else
      StatusErrorBox("Error writing remote file.", st, MB_OK);
    modified = true;
    return false;
  }
  if (description) Recolour();
  modified = false;
  forms::GetJournal().Add(forms::JournalKind::Note, "bvt stored: " + remote);
  return true;
}

void CDocWnd::CloseDocument() {
  closing_quietly_ = true;
  if (Loaded()) {
    Unload(forms::vbFormCode);
  } else {
    auto* f = static_cast<MDIFrameWnd*>(mdi_parent());
    f->DocumentClosed(this);
  }
}

// ---- the frame ----------------------------------------------------------------------

void MDIFrameWnd::FollowWindowState() {
  const int state = WindowState(), before = last_state_;
  if (state == before) return;
  last_state_ = state;
  // Leaving the normal state the frame still has its normal place and size.
  if (before == forms::vbNormal) normal_rect_ = {Left, Top, Width, Height};
  if (state == forms::vbMinimized) {
    restore_maximised_ = before == forms::vbMaximized;
  } else if (state == forms::vbNormal && before == forms::vbMinimized && restore_maximised_) {
    restore_maximised_ = false;
    SetWindowState(forms::vbMaximized);
  } else {
    restore_maximised_ = false;
  }
}

std::array<forms::Twips, 4> MDIFrameWnd::NormalRectangle() const {
  if (WindowState() == forms::vbNormal) return {Left, Top, Width, Height};
  return normal_rect_;
}

void MDIFrameWnd::MinimiseRestoringMaximised() {
  SetWindowState(forms::vbMinimized);
  FollowWindowState();  // also when the frame is not shown yet
  restore_maximised_ = true;
}

MDIFrameWnd::MDIFrameWnd(CBuildClientApp* app) : appframe::FrameWnd("MDIFrameWnd"), app_(app) {
  Caption = "BVT Client";
  Icon = forms::LoadPicture(kFrameIcon);
  BuildMenus();
  BindCommands();
  const int kButtons[][2] = {{ID_SET_SESSION, 11},      {0, 0},           {ID_CHANGE_LOCAL_DIR, 1},
                             {ID_CHANGE_REMOTE_DIR, 2}, {0, 0},           {ID_OPEN_DESCRIPTION, 3},
                             {ID_FETCH_DESCRIPTION, 4}, {0, 0},           {ID_START_BUILD, 5},
                             {ID_STOP_BUILD, 6},        {ID_REVIEW_BUILD, 7}, {ID_GENERATE, 8},
                             {0, 0},                    {ID_KRL_CLIENT, 9},   {0, 0},
                             {ID_HELP_CONTENTS, 10}};
  for (const auto& b : kButtons) AddToolbarButton(b[0], b[1]);
  // Buttons of 27 x 27 pixels with 20 x 20 pictures, separators 6 pixels
  // wide.
  UsePictureButtons(27, 27, 6);
  // The bar may be dragged to any edge of the frame; it starts at the top.
  AllowToolbarDocking();
  SetPaneCount(2);
  SetPaneText(0, "Ready");
  Resize += [this] { FollowWindowState(); };
  // Fly-by prompts: the pointer over a toolbar button, enabled or not,
  // shows its command's prompt; over the toolbar's gaps, once it has left
  // the toolbar (for a child window, the menu, the status bar or another
  // program) and over the frame's workspace the pane is idle again. A
  // command that runs keeps its own prompt.
  toolbar_button.Wire([this](forms::CommandButton& b) {
    b.MouseMove += [this, &b](int button, int, forms::Twips, forms::Twips) {
      if (button == 0 && !RunningMenuCommand()) ShowPrompt(ToolbarCommand(b.index()));
    };
  });
  // Over a gap or a disabled button the move is the toolbar's own.
  toolbar.MouseMove += [this](int button, int, forms::Twips x, forms::Twips y) {
    if (button != 0 || RunningMenuCommand()) return;
    if (const int command = DisabledToolbarCommandAt(x, y)) ShowPrompt(command);
    else SetPaneText(0, "Ready");
  };
  toolbar.MouseLeave += [this] {
    if (!RunningMenuCommand()) SetPaneText(0, "Ready");
  };
  MouseMove += [this](int button, int, forms::Twips, forms::Twips) {
    if (button == 0 && !RunningMenuCommand()) SetPaneText(0, "Ready");
  };
  // The build reader's notices are fetched while a build runs; with no
  // build the timer rests, so that a window waiting for the user waits on
  // the user alone.
  notices.TimerEvent += [this] {
    app_->DrainNotices();
    if (app_->BuildActive == 0) notices.SetEnabled(false);
  };
  InstallAccelerators(*this);
  QueryUnload += [this](bool& cancel, int mode) {
    if (app_->exited() || mode == forms::vbFormCode) return;
    cancel = true;
    app_->OnClose();
  };
}

MDIFrameWnd::~MDIFrameWnd() {
  closed_.clear();
  docs_.clear();
  new_messages_.clear();
  messages_.reset();
}

void MDIFrameWnd::ShowPrompt(int command) {
  const std::string prompt = CommandPrompt(command);
  SetPaneText(0, prompt.substr(0, prompt.find('\n')));
}

void MDIFrameWnd::OnMenuSelect(forms::MenuItem& item) {
  menu_command_ = CommandOf(&item);
  ShowPrompt(menu_command_);
}

std::string MDIFrameWnd::ButtonPicture(int image) const {
  // The pictures of the toolbar's bitmap, by their place in it.
  static const char* const kPictures[] = {"bvt_session_on",  "bvt_local_dir",  "bvt_remote_dir", "bvt_open_desc",
                                          "bvt_fetch_desc",  "bvt_start_build", "bvt_stop_build", "bvt_review",
                                          "bvt_generate",    "krl_client",      "help",           "bvt_session"};
  return image >= 0 && image < static_cast<int>(std::size(kPictures)) ? kPictures[image] : "";
}

void MDIFrameWnd::OnMenuCommandEnded(forms::MenuItem&) {
  menu_command_ = 0;
  // The prompt stays while the command's dialogs are open; then the pane is
  // idle again. Exit may have ended the frame's window by now.
  if (Loaded()) SetPaneText(0, "Ready");
}

void MDIFrameWnd::OnMenuClosed() {
  menu_command_ = 0;
  // Menus closed with nothing chosen leave the pane idle; a chosen command
  // keeps its prompt until it has ended.
  if (Loaded() && !RunningMenuCommand()) SetPaneText(0, "Ready");
}

void MDIFrameWnd::BuildMenus() {
  forms::MenuItem& file = AddPopup("file", "&File");
  AddCommand(ID_SET_SESSION, "file_set_session", "&Set Session...", &file);
  AddCommand(ID_CHANGE_LOCAL_DIR, "file_change_local", "Change &Local Directory...", &file);
  AddCommand(ID_CHANGE_REMOTE_DIR, "file_change_remote", "Change &Remote Directory...", &file);
  AddSeparator(&file);
  AddCommand(ID_FETCH_DESCRIPTION, "file_fetch_description", "&Fetch Description File...", &file);
  AddCommand(ID_OPEN_DESCRIPTION, "file_open_description", "&Open Description File...", &file);
  AddSeparator(&file);
  AddCommand(ID_FILE_SAVE, "file_save", "Sa&ve", &file);
  AddCommand(ID_SAVE_ALL, "file_save_all", "Save &All", &file);
  AddSeparator(&file);
  AddCommand(ID_APP_EXIT, "file_exit", "E&xit", &file);
  forms::MenuItem& edit = AddPopup("edit", "&Edit");
  AddCommand(ID_EDIT_COPY, "edit_copy", "Copy\tCtrl+C", &edit);
  AddCommand(ID_EDIT_SELECT_ALL, "edit_select_all", "Select A&ll\tCtrl+A", &edit);
  AddSeparator(&edit);
  AddCommand(ID_EDIT_FIND, "edit_find", "&Find...\tCtrl+F", &edit);
  AddCommand(ID_EDIT_FIND_NEXT, "edit_find_next", "Find &Next\tCtrl+G", &edit);
  forms::MenuItem& commands = AddPopup("commands", "&Commands");
  AddCommand(ID_START_BUILD, "commands_start_build", "Start Buil&d...", &commands);
  AddCommand(ID_STOP_BUILD, "commands_stop_build", "&Stop Build", &commands);
  AddCommand(ID_GENERATE, "commands_generate", "&Generate...", &commands);
  forms::MenuItem& view = AddPopup("view", "&View");
  AddCommand(ID_LOGICAL_NAMES, "view_logical_names", "Logical &Names...", &view);
  AddCommand(ID_SYMBOLS, "view_symbols", "S&ymbols...", &view);
  AddCommand(ID_LOCAL_FILE, "view_local_file", "&Local File...", &view);
  AddCommand(ID_REMOTE_FILE, "view_remote_file", "&Remote File...", &view);
  AddSeparator(&view);
  AddCommand(ID_VIEW_TOOLBAR, "view_toolbar", "&Tool Bar", &view);
  AddCommand(ID_VIEW_STATUS_BAR, "view_status_bar", "Status &Bar", &view);
  AddCommand(ID_MESSAGES, "view_messages", "&Messages", &view);
  forms::MenuItem& options = AddPopup("options", "&Options");
  AddCommand(ID_KRL_LIBRARY, "options_krl_library", "&KRL Library...", &options);
  AddCommand(ID_QDX_LIBRARY, "options_qdx_library", "&QDX Library...", &options);
  AddCommand(ID_BUILD_OPTIONS, "options_build_options", "&Build Options...", &options);
  AddCommand(ID_CONFIRMATIONS, "options_confirmations", "&Confirmations...", &options);
  AddCommand(ID_KNOWN_SESSIONS, "options_known_sessions", "&Known Sessions...", &options);
  forms::MenuItem& security = AddPopup("options_security", "Securit&y", &options);
  AddCommand(ID_ENABLE_PASSWORD, "options_enable_password", "&Enable Password", &security);
  AddCommand(ID_SET_PASSWORD, "options_set_password", "&Set Password...", &security);
  AddCommand(ID_REUSE_PASSWORDS, "options_reuse_passwords", "&ReUse Remote Passwords", &security);
  AddSeparator(&options);
  AddCommand(ID_ERASE_MESSAGES, "options_erase_messages", "&Erase Messages", &options);
  AddCommand(ID_SAVE_SETTINGS, "options_save_settings", "&Save Settings", &options);
  AddCommand(ID_SAVE_ON_EXIT, "options_save_on_exit", "Save Settings on E&xit", &options);
  forms::MenuItem& window = AddPopup("window", "&Window");
  AddCommand(ID_KRL_CLIENT, "window_krl_client", "&KRL Client", &window);
  AddCommand(ID_WINDOW_CASCADE, "window_cascade", "Ca&scade", &window);
  AddCommand(ID_WINDOW_TILE_HORZ, "window_tile", "&Tile", &window);
  AddCommand(ID_WINDOW_ARRANGE, "window_arrange", "&Arrange Icons", &window);
  AddCommand(ID_CLOSE_ALL, "window_close_all", "Close Al&l", &window);
  forms::MenuItem& help = AddPopup("help", "&Help");
  AddCommand(ID_HELP_CONTENTS, "help_contents", "&Contents", &help);
  AddCommand(ID_HELP_SEARCH, "help_search", "&Search for Help on...", &help);
  AddCommand(ID_HELP_USING, "help_using", "&Using Help", &help);
  AddCommand(ID_HELP_INTRODUCTION, "help_introduction", "&Introduction to the BVT Client", &help);
  AddCommand(ID_APP_ABOUT, "help_about", "&About...", &help);
}

void MDIFrameWnd::BindCommands() {
  CBuildClientApp* a = app_;
  auto serverRule = [a] { return a->EnableMenus || (a->server().IsConnected() && a->BuildActive == 0); };
  for (int id : {ID_CHANGE_REMOTE_DIR, ID_FETCH_DESCRIPTION, ID_OPEN_DESCRIPTION, ID_GENERATE, ID_REVIEW_BUILD,
                 ID_LOGICAL_NAMES, ID_SYMBOLS, ID_KRL_LIBRARY, ID_QDX_LIBRARY, ID_REMOTE_FILE, ID_START_BUILD})
    OnUpdate(id, serverRule);
  OnUpdate(ID_STOP_BUILD, [a] { return a->EnableMenus || (a->server().IsConnected() && a->BuildActive == 1); });
  OnUpdate(ID_ENABLE_PASSWORD, [a] { return !a->settings.passwordCheck.empty(); });

  OnCommand(ID_SET_SESSION, [this] { OnSetSession(); });
  OnCommand(ID_CHANGE_LOCAL_DIR, [this] { OnChangeLocalDirectory(); });
  OnCommand(ID_CHANGE_REMOTE_DIR, [a] {
    CSelectDirectoryDlg dlg(a, "Select Remote (Default) Directory", 0);
    if (dlg.DoModal() != IDOK) return;
    CClientStatus st = a->server().SetDefaultDirectory(dlg.result.c_str());
    if (st.IsError()) StatusErrorBox("Unable to change remote directory.", st, MB_OK);
    else if (a->Verbose) a->AppendMessage("Remote directory changed to " + dlg.result);
  });
  OnCommand(ID_FETCH_DESCRIPTION, [a] {
    CFetchDescriptionFileDlg dlg(a);
    if (dlg.DoModal() != IDOK) return;
    WaitCursor wait;
    std::string library, element;
    SplitFileSpec(dlg.result, &library, &element);
    if ((a->settings.Confirmations & kConfirmFetch) &&
        MessageBox("Do you really want to fetch element " + element + "?", "BVT Client",
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
    a->CloseDescriptionFiles();
    const std::string temporary = MakeTemporaryFileName();
    CClientStatus st = a->server().FetchElement(element.c_str(), temporary.c_str(), library.c_str());
    if (st.IsError()) {
      RemoveTemporaryFile(temporary);
      StatusErrorBox("Unable to fetch description file.", st, MB_OK);
      return;
    }
    a->OpenDescriptionDocument(temporary, dlg.result, true);
  });
  OnCommand(ID_OPEN_DESCRIPTION, [a] { a->OnOpenDescriptionFile(); });
  OnCommand(ID_FILE_SAVE, [this] { OnSave(); });
  OnCommand(ID_FILE_OPEN, [this] { OpenLocalFile(false); });
  OnCommand(ID_FILE_NEW, [this] { OnNew(); });
  OnCommand(ID_SAVE_ALL, [a] { a->SaveAllModified(); });
  OnCommand(ID_APP_EXIT, [a] { a->OnClose(); });
  OnCommand(ID_APP_CLOSE, [a] { a->OnClose(); });
  OnCommand(ID_START_BUILD, [a] { a->OnStartBuild(); });
  OnCommand(ID_STOP_BUILD, [a] { a->OnStopBuild(); });
  OnCommand(ID_GENERATE, [a] { a->OnGenerate(); });
  OnCommand(ID_REVIEW_BUILD, [a] { a->ViewRemoteFile("*.log", false); });
  OnCommand(ID_DISCONNECT, [a] { a->DisconnectSession(); });
  OnCommand(ID_KRL_LIBRARY, [this] { OnSetLibrary(0); });
  OnCommand(ID_QDX_LIBRARY, [this] { OnSetLibrary(1); });
  OnCommand(ID_LOGICAL_NAMES, [this] { OnSessionList(0); });
  OnCommand(ID_SYMBOLS, [this] { OnSessionList(1); });
  OnCommand(ID_REMOTE_FILE, [a] { a->ViewRemoteFile("*.*", true); });
  OnCommand(ID_LOCAL_FILE, [this] { OpenLocalFile(true); });
  OnCommand(ID_MESSAGES, [a] { a->ShowMessagesWindow(); });
  OnCommand(ID_BUILD_OPTIONS, [a] { RunBuildOptions(a); });
  OnCommand(ID_CONFIRMATIONS, [a] { RunConfirmations(a); });
  OnCommand(ID_KNOWN_SESSIONS, [a] {
    RunKnownSessions(a, nullptr);
    if (a->exited()) a->EndWithoutSaving();
  });
  OnCommand(ID_ENABLE_PASSWORD, [this, a] {
    if (a->settings.passwordCheck.empty()) {
      MessageBox("Please set password before using it.", "BVT Client", MB_OK);
      return;
    }
    a->settings.protection = !a->settings.protection;
    SetChecked(ID_ENABLE_PASSWORD, a->settings.protection);
    SaveSecurity(a->settings);
  });
  OnCommand(ID_SET_PASSWORD, [this, a] {
    CBuildSetPasswordDlg dlg(a);
    if (dlg.DoModal() != IDOK) return;
    SetChecked(ID_ENABLE_PASSWORD, a->settings.protection);
    SaveSecurity(a->settings);
  });
  OnCommand(ID_REUSE_PASSWORDS, [this, a] {
    // Turning re-use off stops remembering; what was remembered stays until exit.
    a->settings.Preferences ^= kPrefReusePasswords;
    SetChecked(ID_REUSE_PASSWORDS, a->settings.Preferences & kPrefReusePasswords);
    SavePreferences(a->settings);
  });
  // The bars' visibility is recorded in the preferences as it changes.
  OnCommand(ID_VIEW_TOOLBAR, [this, a] {
    ShowToolbar(!ToolbarVisible());
    a->settings.Preferences = ToolbarVisible() ? a->settings.Preferences | kPrefToolbar
                                               : a->settings.Preferences & ~kPrefToolbar;
    SavePreferences(a->settings);
  });
  OnCommand(ID_VIEW_STATUS_BAR, [this, a] {
    ShowStatusBar(!StatusBarVisible());
    a->settings.Preferences = StatusBarVisible() ? a->settings.Preferences | kPrefStatusBar
                                                 : a->settings.Preferences & ~kPrefStatusBar;
    SavePreferences(a->settings);
  });
  OnCommand(ID_ERASE_MESSAGES, [a] { a->EraseMessages(); });
  OnCommand(ID_SAVE_SETTINGS, [a] {
    if ((a->settings.Confirmations & kConfirmSaveSettings) &&
        MessageBox("Do you really want to save current settings?", "BVT Client", MB_YESNO | MB_ICONQUESTION) !=
            IDYES)
      return;
    a->SaveAllSettings();
  });
  OnCommand(ID_SAVE_ON_EXIT, [this, a] {
    a->settings.Preferences ^= kPrefSaveOnExit;
    SetChecked(ID_SAVE_ON_EXIT, a->settings.Preferences & kPrefSaveOnExit);
    SavePreferences(a->settings);
  });
  OnCommand(ID_UNDOCUMENTED, [a] { RunUndocumentedOptions(a); });
  OnCommand(ID_KRL_CLIENT, [this] { OnKrlClient(); });
  OnCommand(ID_CLOSE_ALL, [a] {
    if (a->SaveAllModified()) a->CloseAllDocuments();
  });
  OnCommand(ID_HELP_CONTENTS, [] { ShowHelpTopic(0, "contents"); });
  OnCommand(ID_HELP_SEARCH, [] { forms::ShowHelpKeyword(forms::App().HelpFile, ""); });
  OnCommand(ID_HELP_USING, [] { ShowHelpTopic(0, "helponhelp"); });
  // The text views' commands act on the active window's text.
  OnCommand(ID_EDIT_COPY, [this] {
    if (forms::TextBox* t = ActiveText()) t->Copy();
  });
  OnCommand(ID_EDIT_CUT, [this] {
    if (CDocWnd* d = ActiveDocument()) d->text.Cut();
  });
  OnCommand(ID_EDIT_PASTE, [this] {
    if (CDocWnd* d = ActiveDocument()) d->text.Paste();
  });
  OnCommand(ID_EDIT_SELECT_ALL, [this] {
    if (forms::TextBox* t = ActiveText()) {
      t->SetSelStart(0);
      t->SetSelLength(static_cast<int>(t->Text().size()));
    }
  });
  OnCommand(ID_EDIT_FIND, [this] {
    if (ActiveText() == nullptr) return;
    const std::string what = forms::InputBox("Find what:", "Find", find_text_);
    if (what.empty()) return;
    find_text_ = what;
    FindNext();
  });
  OnCommand(ID_EDIT_FIND_NEXT, [this] {
    if (find_text_.empty()) Execute(ID_EDIT_FIND);
    else FindNext();
  });
  // Print acts on the active text view; without one there is nothing to print.
  OnCommand(ID_FILE_PRINT, [this] { PrintActiveView(); });
  OnUpdate(ID_FILE_PRINT, [this] { return ActiveText() != nullptr; });
  OnCommand(ID_FILE_PRINT_PREVIEW, [this] { OnPrintPreview(); });
  OnUpdate(ID_FILE_PRINT_PREVIEW, [this] { return ActiveText() != nullptr; });
  OnCommand(ID_FILE_PRINT_SETUP, [this] { OnPrintSetup(); });
  OnCommand(ID_EDIT_UNDO, [this] {
    if (CDocWnd* d = ActiveDocument()) d->text.Undo();
  });
  OnCommand(ID_CONTEXT_HELP, [] { forms::EnterContextHelp(); });
  // Help on the item highlighted in the open menus (F1 pressed there), else on
  // the active window: the document or messages window in front, else the
  // frame.
  OnCommand(ID_HELP, [this] {
    const int item = std::exchange(menu_command_, 0);
    ShowHelpTopic(item != 0 ? 0x10000u + static_cast<unsigned>(item) : WindowTopic(ActiveForm()));
  });
  OnCommand(ID_HELP_INTRODUCTION, [] { ShowHelpTopic(98589); });
  OnCommand(ID_APP_ABOUT, [] { CBuildAboutDlg().DoModal(); });
  SetChecked(ID_REUSE_PASSWORDS, app_->settings.Preferences & kPrefReusePasswords);
  SetChecked(ID_SAVE_ON_EXIT, app_->settings.Preferences & kPrefSaveOnExit);
  SetChecked(ID_ENABLE_PASSWORD, app_->settings.protection);
}

void MDIFrameWnd::InstallAccelerators(forms::Form& window) {
  // The frame's accelerators act whichever of its windows has the focus.
  // Ctrl+Shift+Alt+6 is the only way to the undocumented options.
  window.KeyPreview = true;
  window.KeyDown += [this](int& key, int shift) {
    int command = 0;
    if (key == '6' && shift == (forms::vbShiftMask | forms::vbCtrlMask | forms::vbAltMask)) command = ID_UNDOCUMENTED;
    else if (key == 'S' && shift == forms::vbCtrlMask) command = ID_FILE_SAVE;
    else if (key == 'O' && shift == forms::vbCtrlMask) command = ID_FILE_OPEN;
    else if (key == 'N' && shift == forms::vbCtrlMask) command = ID_FILE_NEW;
    else if (key == 'A' && shift == forms::vbCtrlMask) command = ID_EDIT_SELECT_ALL;
    else if ((key == 'C' && shift == forms::vbCtrlMask) || (key == forms::vbKeyInsert && shift == forms::vbCtrlMask))
      command = ID_EDIT_COPY;
    else if ((key == 'V' && shift == forms::vbCtrlMask) || (key == forms::vbKeyInsert && shift == forms::vbShiftMask))
      command = ID_EDIT_PASTE;
    else if ((key == 'X' && shift == forms::vbCtrlMask) || (key == forms::vbKeyDelete && shift == forms::vbShiftMask))
      command = ID_EDIT_CUT;
    else if ((key == 'Z' && shift == forms::vbCtrlMask) || (key == forms::vbKeyBack && shift == forms::vbAltMask))
      command = ID_EDIT_UNDO;
    else if (key == forms::vbKeyF1 && shift == forms::vbShiftMask) command = ID_CONTEXT_HELP;
    else if (key == forms::vbKeyF1 && shift == 0) command = ID_HELP;
    else if (key == 'F' && shift == forms::vbCtrlMask) command = ID_EDIT_FIND;
    else if (key == 'G' && shift == forms::vbCtrlMask) command = ID_EDIT_FIND_NEXT;
    else if (key == 'P' && shift == forms::vbCtrlMask) command = ID_FILE_PRINT;
    else if (key == 'P' && shift == (forms::vbShiftMask | forms::vbCtrlMask)) command = ID_FILE_PRINT_PREVIEW;
    else if (key == 'P' && shift == (forms::vbShiftMask | forms::vbCtrlMask | forms::vbAltMask))
      command = ID_FILE_PRINT_SETUP;
    if (command == 0) return;
    key = 0;
    Execute(command);
  };
  // Help on what is pressed in the context-help mode: a toolbar button's or
  // menu item's command, else the window.
  window.ContextHelp += [this, &window](forms::Control* pressed) { ShowContextHelpOf(window, pressed); };
}

unsigned MDIFrameWnd::WindowTopic(const forms::Form* window) {
  // The window layer numbers a window's topic from 0x20000 by the resource
  // of its template: file 132, description 131, messages 130, frame 128.
  unsigned resource = 128;
  if (const auto* doc = dynamic_cast<const CDocWnd*>(window)) resource = doc->description ? 131 : 132;
  else if (dynamic_cast<const CMessageFrame*>(window) != nullptr) resource = 130;
  return 0x20000u + resource;
}

void MDIFrameWnd::ShowContextHelpOf(const forms::Form& window, const forms::Control* pressed) {
  int command = 0;
  if (const auto* item = dynamic_cast<const forms::MenuItem*>(pressed)) command = CommandOf(item);
  for (int i = 0; command == 0 && pressed != nullptr && i < ToolbarButtonCount(); ++i)
    if (pressed == &toolbar_button[i]) command = ToolbarCommand(i);
  // A command's topic is numbered from 0x10000; else the window pressed in.
  ShowHelpTopic(command != 0 ? 0x10000u + static_cast<unsigned>(command) : WindowTopic(&window));
}

std::vector<std::vector<std::string>> LayOutPages(const std::string& text, const forms::PrinterObject& printer,
                                                  forms::Twips margin) {
  const forms::Twips charWidth = std::max<forms::Twips>(1, printer.TextWidth("M"));
  const forms::Twips lineHeight = std::max<forms::Twips>(1, printer.TextHeight("M"));
  const std::size_t columns =
      static_cast<std::size_t>(std::max<forms::Twips>(1, (printer.ScaleWidth() - 2 * margin) / charWidth));
  const std::size_t rows =
      static_cast<std::size_t>(std::max<forms::Twips>(1, (printer.ScaleHeight() - 2 * margin) / lineHeight));
  std::vector<std::string> lines;
  for (const std::string& raw : platform::SplitLines(text)) {
    std::string line;
    for (char c : raw) {
      if (c == '\t') line.append(8 - line.size() % 8, ' ');
      else line += c;
    }
    while (line.size() > columns) {
      std::size_t cut = line.rfind(' ', columns);
      cut = (cut == std::string::npos || cut == 0) ? columns : cut + 1;
      lines.push_back(line.substr(0, cut));
      line.erase(0, cut);
    }
    lines.push_back(line);
  }
  std::vector<std::vector<std::string>> pages;
  for (std::size_t i = 0; i < lines.size(); i += rows)
    pages.emplace_back(lines.begin() + static_cast<std::ptrdiff_t>(i),
                       lines.begin() + static_cast<std::ptrdiff_t>(std::min(lines.size(), i + rows)));
  if (pages.empty()) pages.emplace_back();
  return pages;
}

void MDIFrameWnd::PrintActiveView() {
  if (forms::TextBox* text = ActiveText()) PrintText(text->Text(), PrintMargin());
}

bool MDIFrameWnd::PrintText(const std::string& text, forms::Twips margin) {
  forms::PrinterObject& printer = forms::Printer();
  const forms::Twips left = printer.ScaleLeft, top = printer.ScaleTop;
  bool printed = true;
  try {
    const auto pages = LayOutPages(text, printer, margin);
    printer.ScaleLeft = printer.ScaleTop = -margin;
    for (std::size_t p = 0; p < pages.size(); ++p) {
      if (p > 0) printer.NewPage();
      printer.CurrentY = 0;
      for (const std::string& line : pages[p]) {
        printer.CurrentX = 0;
        printer.Print(line);
      }
    }
    printer.EndDoc();
  } catch (const forms::RuntimeError& e) {
    MessageBox(std::string("Unable to print: ") + e.what(), "BVT Client", MB_OK | MB_ICONSTOP);
    printed = false;
  }
  printer.ScaleLeft = left;
  printer.ScaleTop = top;
  return printed;
}

void MDIFrameWnd::OnPrintPreview() {
  forms::TextBox* text = ActiveText();
  if (text == nullptr) return;
  const auto pages = LayOutPages(text->Text(), forms::Printer(), PrintMargin());
  appframe::Dialog dlg("CPrintPreviewDlg", "Print Preview");
  forms::TextBox page(&dlg, "page");
  page.MultiLine = true;
  page.ScrollBars = 3;
  page.Locked = true;
  forms::Label number(&dlg, "number");
  forms::CommandButton next(&dlg, "next_page"), previous(&dlg, "prev_page");
  dlg.ok_button.Caption = "&Print...";
  dlg.cancel_button.Caption = "&Close";
  next.Caption = "&Next Page";
  previous.Caption = "Pr&ev Page";
  std::size_t shown = 0;
  auto show = [&] {
    page.SetText(platform::JoinCrlf(pages[shown]));
    number.Caption = "Page " + std::to_string(shown + 1) + " of " + std::to_string(pages.size());
    forms::GetJournal().Add(forms::JournalKind::Note, "bvt preview: " + number.Caption);
    next.SetEnabled(shown + 1 < pages.size());
    previous.SetEnabled(shown > 0);
  };
  next.Click += [&] {
    if (shown + 1 < pages.size()) ++shown;
    show();
  };
  previous.Click += [&] {
    if (shown > 0) --shown;
    show();
  };
  dlg.Load();
  show();
  if (dlg.DoModal() == IDOK) PrintActiveView();
}

void MDIFrameWnd::OnPrintSetup() {
  forms::PrinterObject& printer = forms::Printer();
  appframe::Dialog dlg("CPrintSetupDlg", "Print Setup");
  forms::Label name(&dlg, "printer_name");
  forms::OptionButton portrait(&dlg, "portrait"), landscape(&dlg, "landscape");
  name.Caption = printer.DeviceName;
  portrait.Caption = "P&ortrait";
  landscape.Caption = "L&andscape";
  dlg.Load();
  (printer.Width > printer.Height ? landscape : portrait).SetValue(true);
  if (dlg.DoModal() != IDOK) return;
  // Landscape turns the page: the long side runs across.
  if (landscape.Value() != (printer.Width > printer.Height)) std::swap(printer.Width, printer.Height);
}

CMessageFrame* MDIFrameWnd::ActiveMessages() const {
  forms::Form* active = ActiveForm();
  if (messages_ && active == messages_.get()) return messages_.get();
  for (const auto& m : new_messages_)
    if (m.get() == active) return m.get();
  return nullptr;
}

forms::TextBox* MDIFrameWnd::ActiveText() const {
  if (CMessageFrame* m = ActiveMessages()) return &m->text;
  if (CDocWnd* d = ActiveDocument()) return &d->text;
  return nullptr;
}

void MDIFrameWnd::FindNext() {
  forms::TextBox* t = ActiveText();
  if (t == nullptr) return;
  const std::string text = platform::ToLowerAscii(t->Text()), what = platform::ToLowerAscii(find_text_);
  const std::size_t from = static_cast<std::size_t>(t->SelStart() + t->SelLength());
  // From the selection on, then round from the start.
  std::size_t at = from <= text.size() ? text.find(what, from) : std::string::npos;
  if (at == std::string::npos) at = text.find(what);
  if (at == std::string::npos) {
    forms::Beep();
    return;
  }
  t->SetSelStart(static_cast<int>(at));
  t->SetSelLength(static_cast<int>(what.size()));
}

void MDIFrameWnd::OnNew() {
  // The three kinds of document by their names; an empty one of the kind
  // chosen (a messages window too: the program's own keeps the log).
  appframe::Dialog dlg("CNewTypeDlg", "New");
  forms::ListBox types(&dlg, "types");
  for (const char* name : {"Review-File", "BVT-Description-File", "BVT-Messages"}) types.AddItem(name);
  types.SetListIndex(0);
  types.DblClick += [&dlg] { dlg.EndDialog(IDOK); };
  if (dlg.DoModal() != IDOK) return;
  const int kind = types.ListIndex();
  if (kind == 2) {
    CMessageFrame* m = NewMessages();
    forms::GetJournal().Add(forms::JournalKind::Note, "bvt window: " + m->Caption);
    m->Show();
    return;
  }
  static int numbers[2] = {0, 0};
  CDocWnd* d = NewDocument(kind == 1);
  d->Load();
  d->readOnly = 0;
  d->Caption = (kind == 1 ? "DescriptionFile" : "ReviewFIle") + std::to_string(++numbers[kind]);
  forms::GetJournal().Add(forms::JournalKind::Note, "bvt window: " + d->Caption);
  d->Show();
}

void MDIFrameWnd::OnSave() {
  if (CMessageFrame* m = ActiveMessages()) {
    m->Save();
    return;
  }
  if (CDocWnd* d = ActiveDocument()) d->SaveDocument();
}

void MDIFrameWnd::OpenLocalFile(bool localFileCommand) {
  file_dialog.DialogTitle = "Open";
  file_dialog.CancelError = true;
  file_dialog.FileName.clear();
  if (localFileCommand) {
    // The read-only box is shown and checked; the file must exist; the
    // current directory stays.
    file_dialog.Filter = "Text Files (*.txt)|*.txt|All Files|*.*|";
    file_dialog.DefaultExt = "txt";
    file_dialog.Flags = kOpenReadOnly | kOpenNoChangeDir | kOpenFileMustExist;
  } else {
    file_dialog.Filter = "All Files (*.*)|*.*|";
    file_dialog.DefaultExt.clear();
    file_dialog.Flags = kOpenFileMustExist;
  }
  try {
    file_dialog.ShowOpen();
  } catch (const forms::RuntimeError&) {
    return;  // cancelled
  }
  const std::string path = file_dialog.FileName;
  if (localFileCommand) app_->pendingReadOnly = (file_dialog.Flags & kOpenReadOnly) ? 1 : 0;
  OpenFileDocument(path);
}

CDocWnd* MDIFrameWnd::OpenFileDocument(const std::string& path, bool show) {
  std::error_code ec;
  for (CDocWnd* d : Documents(false))
    if (d->kind == 1 && fs::equivalent(d->local, path, ec)) {
      d->Show();
      return d;
    }
  // Only a regular file opens: a directory, device or pipe would give an
  // empty window, or no end of reading.
  const fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) {
    MessageBox(path + "\nFile not found.", "BVT Client", MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
  }
  CDocWnd* d = fs::is_regular_file(status) ? NewDocument(false) : nullptr;
  if (d == nullptr || !d->OpenDocument(path)) {
    const bool told = d != nullptr && d->TooLarge();
    if (d != nullptr) d->CloseDocument();
    if (!told) MessageBox(path + "\nThis file cannot be read.", "BVT Client", MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
  }
  forms::GetJournal().Add(forms::JournalKind::Note, "bvt window: " + d->Caption);
  app_->AddToRecentFileList(path);
  if (show) d->Show();
  return d;
}

void MDIFrameWnd::SetConnectedImage(bool connected) { SetToolbarButton(0, ID_SET_SESSION, connected ? 0 : 11); }

void MDIFrameWnd::CreateMessages(int sizePercent) {
  messages_ = std::make_unique<CMessageFrame>(this, sizePercent);
  InstallAccelerators(*messages_);
  messages_->Load();
  CMessageFrame* m = messages_.get();
  AfterModal([m] { m->Show(); });
}

CMessageFrame* MDIFrameWnd::NewMessages() {
  new_messages_.push_back(std::make_unique<CMessageFrame>(this, app_->settings.MessageWndSize));
  CMessageFrame* m = new_messages_.back().get();
  InstallAccelerators(*m);
  m->Load();
  return m;
}

CDocWnd* MDIFrameWnd::NewDocument(bool description) {
  closed_.clear();
  docs_.push_back(std::make_unique<CDocWnd>(app_, this, description));
  InstallAccelerators(*docs_.back());
  return docs_.back().get();
}

void MDIFrameWnd::DocumentClosed(CDocWnd* doc) {
  for (auto it = docs_.begin(); it != docs_.end(); ++it)
    if (it->get() == doc) {
      closed_.push_back(std::move(*it));
      docs_.erase(it);
      break;
    }
  UpdateCommands();
}

std::vector<CDocWnd*> MDIFrameWnd::Documents(bool description) const {
  std::vector<CDocWnd*> out;
  for (const auto& d : docs_)
    if (d->description == description && d->Loaded()) out.push_back(d.get());
  return out;
}

CDocWnd* MDIFrameWnd::ActiveDocument() const {
  forms::Form* active = ActiveForm();
  for (const auto& d : docs_)
    if (d.get() == active) return d.get();
  return nullptr;
}

void MDIFrameWnd::OnSetSession() {
  CSetSessionDlg dlg(app_);
  for (;;) {
    if (dlg.DoModal() != IDOK) {
      if (app_->exited()) app_->EndWithoutSaving();
      return;
    }
    std::string password = dlg.a_password;
    const int ok = app_->ConnectSession(dlg.a_node, 1 - dlg.access, dlg.a_user, password, dlg.a_description,
                                        dlg.a_library);
    codelib::WipeMemory(password.data(), password.size());
    if (ok) return;
  }
}

void MDIFrameWnd::OnChangeLocalDirectory() {
  if (ChangeWorkingDirectory() != IDOK) return;
  std::error_code ec;
  const std::string now = fs::current_path(ec).string();
  SetWorkingDirectoryPane(now);
  app_->StoreWorkingDirectory(now);
  if (app_->Verbose) app_->AppendMessage("Local directory changed to " + now);
}

void MDIFrameWnd::OnSetLibrary(int kind) {
  CSetSessionLibraryDlg dlg(app_, kind == 0 ? "Set KRL Library" : "Set QDX Library", kind);
  if (dlg.DoModal() != IDOK) return;
  CClientStatus st = app_->server().SetLibrary(kind, dlg.result.c_str());
  if (st.IsError())
    StatusErrorBox(kind == 0 ? "Unable to set KRL library." : "Unable to set QDX library.", st, MB_OK);
  else if (app_->Verbose)
    app_->AppendMessage((kind == 0 ? "KRL Library set to " : "QDX Library set to ") + dlg.result);
}

void MDIFrameWnd::OnSessionList(int kind) {
  std::vector<std::string> list;
  {
    // The wait cursor while the server is asked and its failure told; the
    // list's dialog shows the normal pointer.
    WaitCursor wait;
    CClientStatus st =
        kind == 0 ? app_->server().ListLogicalNames("*", &list) : app_->server().ListSymbols("*", &list);
    if (st.IsError()) {
      StatusErrorBox(kind == 0 ? "Unable to get logical names." : "Unable to get symbols.", st, MB_OK);
      return;
    }
  }
  CSessionInformationDlg dlg(app_, kind == 0 ? "Session Logical Names" : "Session Symbols", kind, list);
  dlg.DoModal();
}

void MDIFrameWnd::OnKrlClient() {
  int first = 0;
  for (const char* program : {"DRESKO.exe", "C:\\Program Files\\KRL Client\\DRESKO.exe", "C:\\DRESKO\\DRESKO.exe"}) {
    forms::GetJournal().Add(forms::JournalKind::Shell, program);
    const platform::shell::LaunchResult started = platform::shell::StartProgram(program, {});
    if (started.started) return;
    // The box tells why the first start failed.
    if (first == 0) first = started.error_number != 0 ? started.error_number : ENOENT;
  }
  SystemErrorBox(
      "Unable to start KRL Client.\n\nThe KRL Client may not be installed, or it may\nbe an old version that did not "
      "set up the registry.",
      first, MB_OK, 10);
}

std::string MDIFrameWnd::ButtonCaption(int command) const {
  // A command of the toolbar only: its tip.
  return ButtonToolTip(command);
}

std::string MDIFrameWnd::ButtonToolTip(int command) const {
  // The tip follows the prompt's line break.
  const std::string prompt = CommandPrompt(command);
  const auto br = prompt.find('\n');
  return br == std::string::npos ? std::string() : prompt.substr(br + 1);
}

}  // namespace voltane
