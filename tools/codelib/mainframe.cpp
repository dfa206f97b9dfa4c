#include "tools/codelib/mainframe.h"

#include <algorithm>
#include <map>

#include "platform/appframe/dialog.h"
#include "platform/appframe/script.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"
#include "platform/shell/launcher.h"
#include "tools/codelib/app.h"
#include "tools/codelib/dialogs.h"
#include "tools/codelib/splash.h"
#include "tools/codelib/view.h"

namespace codelib {

namespace forms = platform::forms;
using appframe::MB_ICONEXCLAMATION;

namespace {
constexpr int kCommandsPopup = 1;
constexpr int kViewPopup = 2;
}  // namespace

std::string CommandPrompt(int id) {
  static const std::map<int, const char*> kPrompts = {
      {10000, "Connect to KRL Library/Change Directory/Exit"},
      {10001, "Set another KRL library for use"},
      {10002, "Change your local directory"},
      {10003, "Exit KRL Client"},
      {10010, "KRL Client Commands"},
      {10011, "Fetch a KRL element"},
      {10012, "Reserve a KRL element"},
      {10013, "Unreserve a KRL element"},
      {10014, "Replace a KRL element"},
      {10020, "Create a KRL element, group, or class"},
      {10021, "Create a KRL element"},
      {10022, "Create a KRL group"},
      {10023, "Create a KRL class"},
      {10030, "Insert a KRL element, group, or generation"},
      {10031, "Insert an element into a group"},
      {10032, "Insert a group into another group"},
      {10033, "Insert a generation into a class"},
      {10040, "Remove a KRL element, group or class"},
      {10041, "Remove an element from a class"},
      {10042, "Remove a group from another group"},
      {10043, "Remove a generation from a class"},
      {10050, "Delete a KRL element, group, generation or class"},
      {10051, "Delete an element from the KRL library"},
      {10052, "Delete a generation from the KRL library"},
      {10053, "Delete a group from the KRL library"},
      {10054, "Delete a class from the KRL library"},
      {10060, "View KRL elements, groups, generations, etc."},
      {10061, "View selected elements"},
      {10062, "View selected generations"},
      {10063, "View selected groups"},
      {10064, "View selected classes"},
      {10065, "View selected reservations"},
      {10066, "View the history of selected elements"},
      {10067, "View KRL messages"},
      {10100, "Set options for the KRL Client"},
      {10101, "Set the level of confirmations for KRL Client commands"},
      {10110, "Define known KRL libraries and default start-up libraries"},
      {10111, "Define known KRL libraries"},
      {10112, "Define a default KRL library to set when the KRL Client starts"},
      {10120, "Security features for the KRL Client"},
      {10121, "Set the KRL Client password"},
      {10122, "Enable password protection of KRL Client"},
      {10140, "Erase the messages from the KRL Messages window"},
      {10143, "Save current settings now"},
      {10144, "Save current settings on exit"},
      {10150, "Access online Help"},
      {10151, "Help table of contents"},
      {10152, "Help on using online Help"},
      {10153, "About the KRL Client application"},
      {10154, "Search for help on a particular topic"},
      {10155, "Learn about the KRL Client"},
      {10156, "Help on obtaining technical support"},
      {10200, "Create a KRL element, group, or class."},
      {10201, "Insert a KRL element, group, or generation."},
      {10202, "Remove a KRL element, group, or generation."},
      {10203, "Delete a KRL element, group, generation, or class"},
      {10204, "View KRL elements, groups, generations etc."},
      {10205, "Set a KRL library for use"},
      {10300, "Window arrangement and selection"},
      {10301, "Cascades open windows"},
      {10302, "Tiles open windows"},
      {10303, "Arranges iconic windows along bottom"},
      {10304, "Closes all open windows"},
      {10305, "Refresh the data in view windows"},
      {40001, "Invoke the BVT Client"},
      {57345, "Ready"},
      {57649, "Arranges iconic windows along bottom"},
      {57650, "Cascades open windows"},
      {57651, "Tiles open windows"},
      {59392, "Turn the toolbar on and off"},
      {59393, "Turn the status bar on and off"},
  };
  auto it = kPrompts.find(id);
  return it == kPrompts.end() ? std::string() : it->second;
}

void PCKRLMDIFrame::OnMenuSelect(forms::MenuItem& item) {
  CSplashWnd::PreTranslateAppMessage({WM_NCLBUTTONDOWN});  // the press on the menu bar
  if (!status_bar.Visible()) return;
  if (const int id = CommandOf(&item)) {
    SetPromptPane(CommandPrompt(id));
    return;
  }
  // A separator highlighted ends the menu's prompt: the pane is cleared.
  if (item.Caption == "-") return EndMenuPrompt();
  // A popup: the prompt of its first item's number less one; the Window
  // popup's arrangement commands have their own.
  m_bMenuClosing = false;
  const auto items = item.Items();
  if (items.empty()) return;
  const int first = CommandOf(items.front());
  SetPromptPane(CommandPrompt(first == appframe::ID_WINDOW_CASCADE ? 10300 : first - 1));
}

// An open window's entry in the Window popup is a plain item: all of them
// share the standard prompt of a child window, which has no string here, so
// the pane shows an empty prompt.
void PCKRLMDIFrame::OnWindowListSelect(forms::Form&) {
  if (!status_bar.Visible()) return;
  SetPromptPane(CommandPrompt(kChildWindowPrompt));
}

// The drop target at a point of a toolbar button: the band of the toolbar's
// client point it is.
int PCKRLMDIFrame::ToolbarDropButton(const forms::CommandButton& b, forms::Twips x, forms::Twips y) const {
  const int px = forms::Screen().TwipsPerPixelX, py = forms::Screen().TwipsPerPixelY;
  return DropButtonAt((b.Left + x) / px, (b.Top + y) / py);
}

void PCKRLMDIFrame::ShowIdlePrompt() {
  // A command chosen from a menu keeps its prompt while it runs.
  if (status_bar.Visible() && !RunningMenuCommand()) SetPromptPane(CommandPrompt(kIdlePrompt));
}

void PCKRLMDIFrame::EndLineDrag() {
  m_pApp->EndDrag(true);
  SetPromptPane("");
}

void PCKRLMDIFrame::EndLostDrag() {
  if (m_pApp->m_bDragging && forms::DragSource() == nullptr) EndLineDrag();
}

void PCKRLMDIFrame::ShowFlyBy(int command) {
  EndLostDrag();
  if (!status_bar.Visible() || m_pApp->m_bDragButtonDown) return;
  SetPromptPane(CommandPrompt(command));
  flyby_shown_ = true;
}

void PCKRLMDIFrame::EndFlyBy() {
  EndLostDrag();
  // Only a button's own prompt gives way: a menu's, a drop's or a cleared
  // pane stay as they are.
  if (flyby_shown_ && !m_pApp->m_bDragButtonDown) ShowIdlePrompt();
}

void PCKRLMDIFrame::EndMenuPrompt() {
  if (!status_bar.Visible()) return;
  m_bMenuClosing = true;
  SetPromptPane("");
}

// The menus closed: the prompt pane is cleared.
void PCKRLMDIFrame::OnMenuClosed() { EndMenuPrompt(); }

// The separator above the Window popup's list of open windows is one of its
// separators: it clears the pane as they do.
void PCKRLMDIFrame::OnWindowListSeparatorSelect() { EndMenuPrompt(); }

// A press while the splash shows only hides it.
bool PCKRLMDIFrame::TakeButtonPress() { return CSplashWnd::PreTranslateAppMessage({WM_LBUTTONDOWN}); }

PCKRLMDIFrame::PCKRLMDIFrame(CLibraryClientApp* app)
    : appframe::FrameWnd("PCKRLMDIFrame"), m_pApp(app), m_pMessageLines(1, 15) {
  Icon = forms::LoadPicture(kFrameIcon);
  BuildMenu();
  BuildToolbar();
  SetPaneCount(2);
  LoadEvent += [this] {
    // Where the messages window goes, from the saved window size.
    const int w = m_pApp->m_rcWindow[2], h = m_pApp->m_rcWindow[3];
    m_rcMessages.width = w * 9 / 10;
    m_rcMessages.height = h / 5;
    m_rcMessages.left = (w - m_rcMessages.width) / 2;
    m_rcMessages.top = h - 2 * m_rcMessages.height;
    m_rcMessages.contentWidth = m_rcMessages.contentHeight = 0;
    SetDirectoryPane(m_pApp->m_szDirectory);
    ShowIdlePrompt();
    CSplashWnd::ShowSplashScreen(this);
  };
  // The pointer off the toolbar's buttons (over the toolbar between them,
  // off the toolbar, over the workspace) ends a button's prompt.
  // Over a disabled button the move is the toolbar's own: that button's
  // prompt shows as over any other.
  toolbar.MouseMove += [this](int button, int, forms::Twips x, forms::Twips y) {
    if (button != 0) return;
    if (const int command = DisabledToolbarCommandAt(x, y)) return ShowFlyBy(command);
    EndFlyBy();
  };
  toolbar.MouseLeave += [this] { EndFlyBy(); };
  MouseMove += [this](int button, int, forms::Twips, forms::Twips) {
    if (button == 0) EndFlyBy();
  };
  // A view line dropped on a toolbar button runs that command on it.
  toolbar_button.Wire([this](forms::CommandButton& b) {
    // The pointer over a button shows its command's prompt.
    b.MouseMove += [this, &b](int button, int, forms::Twips, forms::Twips) {
      if (button == 0) ShowFlyBy(ToolbarCommand(b.index()));
    };
    b.DragOver += [this, &b](forms::Control& source, forms::Twips x, forms::Twips y, int state) {
      if (!m_pApp->m_pDragLine) return;
      if (state == forms::vbLeave) {
        // Off the button: no drop, until another target says otherwise.
        m_pApp->m_nDropState = 2;
        source.DragIcon = m_pApp->DropCursor();
        SetPromptPane("Invalid drop");
        return;
      }
      const auto button = static_cast<DropButton>(ToolbarDropButton(b, x, y));
      m_pApp->m_nDropState = ToolbarDropState(m_pApp->m_pDragLine->kind, button);
      source.DragIcon = m_pApp->DropCursor();
      SetPromptPane(m_pApp->m_nDropState == 2
                        ? "Invalid drop"
                        : ToolbarDropText(button, m_pApp->m_pDragLine->name, m_pApp->m_pDragLine->kind));
    };
    b.DragDrop += [this, &b](forms::Control&, forms::Twips x, forms::Twips y) {
      if (!m_pApp->m_pDragLine || m_pApp->IsBusy()) return;
      const int code = ToolbarDropCode(m_pApp->m_pDragLine->kind, static_cast<DropButton>(ToolbarDropButton(b, x, y)));
      const CViewLine drag = *m_pApp->m_pDragLine;
      EndLineDrag();
      if (code != 0) PerformDropAction(m_pApp, code, drag, "", "");
    };
  });
  // Let go on the workspace, the toolbar beside its buttons or the status
  // bar: the drag is over.
  auto let_go = [this](forms::Control&, forms::Twips, forms::Twips) {
    if (m_pApp->m_pDragLine) EndLineDrag();
  };
  DragDrop += let_go;
  toolbar.DragDrop += let_go;
  status_bar.DragDrop += let_go;
  QueryUnload += [this](bool& cancel, int mode) {
    if (mode == forms::vbFormCode) return;
    // The close box runs the exit sequence, which unloads the frame itself.
    cancel = true;
    m_pApp->OnAppExit();
  };
}

PCKRLMDIFrame::~PCKRLMDIFrame() = default;

void PCKRLMDIFrame::BuildMenu() {
  auto& file = AddPopup("file_menu", "&File");
  auto& commands = AddPopup("commands_menu", "&Commands");
  auto& view = AddPopup("view_menu", "&View");
  auto& options = AddPopup("options_menu", "&Options");
  auto& window = AddPopup("window_menu", "&Window");
  auto& help = AddPopup("help_menu", "&Help");

  AddCommand(ID_SET_LIBRARY, "file_set_library", "&Set Library...", &file);
  AddCommand(ID_CHANGE_DIRECTORY, "file_change_directory", "Change &Directory...", &file);
  AddSeparator(&file);
  AddCommand(ID_APP_EXIT, "file_exit", "E&xit\tAlt+F4", &file);

  AddCommand(ID_FETCH, "commands_fetch", "&Fetch...", &commands);
  AddCommand(ID_RESERVE, "commands_reserve", "Reser&ve...", &commands);
  AddCommand(ID_UNRESERVE, "commands_unreserve", "&Unreserve...", &commands);
  AddCommand(ID_REPLACE, "commands_replace", "&Replace...", &commands);
  AddSeparator(&commands);
  auto& create = AddPopup("commands_create", "&Create", &commands);
  AddCommand(ID_CREATE_ELEMENT, "create_element", "&Element...", &create);
  AddCommand(ID_CREATE_GROUP, "create_group", "G&roup...", &create);
  AddCommand(ID_CREATE_CLASS, "create_class", "&Class...", &create);
  auto& insert = AddPopup("commands_insert", "&Insert", &commands);
  AddCommand(ID_INSERT_ELEMENT, "insert_element", "&Element...", &insert);
  AddCommand(ID_INSERT_GROUP, "insert_group", "G&roup...", &insert);
  AddCommand(ID_INSERT_GENERATION, "insert_generation", "&Generation...", &insert);
  auto& remove = AddPopup("commands_remove", "Re&move", &commands);
  AddCommand(ID_REMOVE_ELEMENT, "remove_element", "&Element...", &remove);
  AddCommand(ID_REMOVE_GROUP, "remove_group", "G&roup...", &remove);
  AddCommand(ID_REMOVE_GENERATION, "remove_generation", "&Generation...", &remove);
  auto& del = AddPopup("commands_delete", "&Delete", &commands);
  AddCommand(ID_DELETE_ELEMENT, "delete_element", "&Element...", &del);
  AddCommand(ID_DELETE_GENERATION, "delete_generation", "&Generation...", &del);
  AddCommand(ID_DELETE_GROUP, "delete_group", "G&roup...", &del);
  AddCommand(ID_DELETE_CLASS, "delete_class", "&Class...", &del);

  AddCommand(ID_VIEW_ELEMENT, "view_element", "&Element...", &view);
  AddCommand(ID_VIEW_GENERATION, "view_generation", "&Generation...", &view);
  AddCommand(ID_VIEW_GROUP, "view_group", "G&roup...", &view);
  AddCommand(ID_VIEW_CLASS, "view_class", "&Class...", &view);
  AddCommand(ID_VIEW_RESERVATIONS, "view_reservations", "Reser&vations...", &view);
  AddCommand(ID_VIEW_HISTORY, "view_history", "&History...", &view);
  AddSeparator(&view);
  AddCommand(ID_VIEW_MESSAGES, "view_messages", "KRL &Messages", &view);

  AddCommand(ID_CONFIRMATIONS, "options_confirmations", "&Confirmations...", &options);
  auto& libraries = AddPopup("options_libraries", "KRL &Libraries", &options);
  AddCommand(ID_KNOWN_LIBRARIES, "options_known_libraries", "&Known KRL Libraries...", &libraries);
  AddCommand(ID_STARTUP_LIBRARY, "options_startup_library", "&Startup KRL Library...", &libraries);
  auto& security = AddPopup("options_security", "&Security", &options);
  AddCommand(ID_SET_PASSWORD, "options_set_password", "Set &Password...", &security);
  AddCommand(ID_ENABLE_PASSWORD, "options_enable_password", "&Enable Password", &security);
  AddCommand(ID_ERASE_MESSAGES, "options_erase_messages", "&Erase KRL Messages", &options);
  AddSeparator(&options);
  AddCommand(appframe::ID_VIEW_TOOLBAR, "options_toolbar", "&Toolbar", &options);
  AddCommand(appframe::ID_VIEW_STATUS_BAR, "options_status_bar", "Status &Bar", &options);
  AddSeparator(&options);
  AddCommand(ID_SAVE_SETTINGS, "options_save_settings", "&Save Current Settings", &options);
  AddCommand(ID_SAVE_ON_EXIT, "options_save_on_exit", "Save Settings on E&xit", &options);

  AddCommand(ID_BVT_CLIENT, "window_bvt_client", "&BVT Client", &window);
  AddSeparator(&window);
  AddCommand(appframe::ID_WINDOW_CASCADE, "window_cascade", "&Cascade", &window);
  AddCommand(appframe::ID_WINDOW_TILE_HORZ, "window_tile", "&Tile", &window);
  AddCommand(appframe::ID_WINDOW_ARRANGE, "window_arrange", "Arrange &icons", &window);
  AddCommand(ID_CLOSE_ALL, "window_close_all", "C&lose All", &window);
  AddCommand(ID_REFRESH, "window_refresh", "&Refresh", &window);
  window.WindowList = true;

  AddCommand(ID_HELP_CONTENTS, "help_contents", "&Contents", &help);
  AddCommand(ID_HELP_SEARCH, "help_search", "&Search for help on...", &help);
  AddCommand(ID_HELP_USING, "help_using", "&Using help", &help);
  AddSeparator(&help);
  AddCommand(ID_HELP_INTRODUCTION, "help_introduction", "&Introduction to the KRL Client", &help);
  AddCommand(ID_HELP_ABOUT, "help_about", "&About...", &help);

  CLibraryClientApp* app = m_pApp;
  auto dialog = [this, app](int id) { OnCommand(id, [app, id] { RunCommandDialog(app, id); }); };
  for (int id : {ID_SET_LIBRARY, ID_SET_LIBRARY_UNCONNECTED, ID_CHANGE_DIRECTORY, ID_CREATE_ELEMENT, ID_CREATE_GROUP,
                 ID_CREATE_CLASS, ID_INSERT_ELEMENT, ID_INSERT_GROUP, ID_INSERT_GENERATION, ID_REMOVE_ELEMENT,
                 ID_REMOVE_GROUP, ID_REMOVE_GENERATION, ID_DELETE_ELEMENT, ID_DELETE_GENERATION, ID_DELETE_GROUP,
                 ID_DELETE_CLASS, ID_VIEW_ELEMENT, ID_VIEW_GENERATION, ID_VIEW_GROUP, ID_VIEW_CLASS,
                 ID_VIEW_RESERVATIONS, ID_VIEW_HISTORY, ID_CONFIRMATIONS, ID_KNOWN_LIBRARIES, ID_STARTUP_LIBRARY,
                 ID_SET_PASSWORD, ID_HELP_ABOUT})
    dialog(id);
  // The element commands and the choosers check the connection first.
  for (int id : {ID_FETCH, ID_RESERVE, ID_UNRESERVE, ID_REPLACE}) {
    OnCommand(id, [this, app, id] {
      if (CheckConnection()) RunCommandDialog(app, id);
    });
    OnUpdate(id, [this] { return m_bConnectedShown; });
  }
  for (int id : {ID_CREATE_CHOOSER, ID_INSERT_CHOOSER, ID_REMOVE_CHOOSER, ID_DELETE_CHOOSER, ID_VIEW_CHOOSER}) {
    OnCommand(id, [this, app, id] {
      if (CheckConnection()) RunChooser(app, id);
    });
    OnUpdate(id, [this] { return m_bConnectedShown; });
  }
  OnCommand(ID_APP_EXIT, [app] { app->OnAppExit(); });
  OnCommand(ID_VIEW_MESSAGES, [this] { ShowMessagesWindow(); });
  OnCommand(ID_ENABLE_PASSWORD, [app] { app->OnEnablePassword(); });
  OnCommand(ID_ERASE_MESSAGES, [this] { EraseMessages(); });
  OnCommand(ID_SAVE_SETTINGS, [app] { app->SaveSettings(); });
  OnCommand(ID_SAVE_ON_EXIT, [app] { app->OnSaveOnExit(); });
  OnCommand(ID_BVT_CLIENT, [this] { StartBuildClient(); });
  OnCommand(ID_CLOSE_ALL, [this] {
    CloseMessagesWindow();
    CloseAllViewWindows();
  });
  OnUpdate(ID_CLOSE_ALL, [this] { return !views_.empty() || m_pMessagesWnd != nullptr; });
  // The arrangement commands want a child window, as in the standard frame.
  for (int id : {appframe::ID_WINDOW_CASCADE, appframe::ID_WINDOW_TILE_HORZ, appframe::ID_WINDOW_ARRANGE})
    OnUpdate(id, [this] { return ActiveForm() != nullptr; });
  OnCommand(ID_REFRESH, [this] { RefreshAllViewWindows(); });
  OnUpdate(ID_REFRESH, [this] { return !views_.empty(); });
  OnCommand(ID_HELP_CONTENTS, [] { forms::ShowHelp(forms::App().HelpFile, 0); });
  OnCommand(ID_HELP_SEARCH, [] { forms::ShowHelpKeyword(forms::App().HelpFile, ""); });
  OnCommand(ID_HELP_USING, [] { forms::ShowHelp("winhlp32.hlp", 0); });
  OnCommand(ID_HELP_INTRODUCTION, [] { forms::ShowHelp(forms::App().HelpFile, 87); });
}

void PCKRLMDIFrame::BuildToolbar() {
  const int layout[][2] = {{ID_SET_LIBRARY_UNCONNECTED, 12},
                           {0, 0},
                           {ID_CHANGE_DIRECTORY, 1},
                           {0, 0},
                           {ID_FETCH, 2},
                           {ID_RESERVE, 3},
                           {ID_UNRESERVE, 4},
                           {ID_REPLACE, 5},
                           {0, 0},
                           {ID_CREATE_CHOOSER, 6},
                           {ID_DELETE_CHOOSER, 7},
                           {0, 0},
                           {ID_INSERT_CHOOSER, 8},
                           {ID_REMOVE_CHOOSER, 9},
                           {0, 0},
                           {ID_VIEW_CHOOSER, 10},
                           {0, 0},
                           {ID_BVT_CLIENT, 13},
                           {0, 0},
                           {ID_HELP_CONTENTS, 11}};
  for (const auto& b : layout) AddToolbarButton(b[0], b[1]);
  // 27 x 26 buttons with 20 x 20 pictures, separators 6 pixels wide; each
  // button shares its 2-pixel edges with its neighbours, so that the seven
  // drop targets stand in their bands (Fetch at 68, Delete at 198).
  UsePictureButtons(27, 26, 6, 8, 2);
}

// The toolbar's pictures, by image number.
std::string PCKRLMDIFrame::ButtonPicture(int image) const {
  static const char* const kPictures[] = {"krl_library", "krl_directory", "krl_fetch",  "krl_reserve",
                                          "krl_unreserve", "krl_replace", "krl_create", "trash",
                                          "krl_insert",  "krl_remove",    "view",       "help",
                                          "krl_library_unset", "bvt_client"};
  return image >= 0 && image < static_cast<int>(std::size(kPictures)) ? kPictures[image] : std::string();
}

void PCKRLMDIFrame::EnableLibraryMenus(bool enable) {
  EnablePopup(kCommandsPopup, enable);
  EnablePopup(kViewPopup, enable);
}

void PCKRLMDIFrame::UpdateConnectionState() {
  if (m_pApp->m_pszStartupAlias) {
    CStartupLibraryDlg dlg(m_pApp);
    dlg.Run();
  }
  m_bConnectedShown = m_bConnected;
  EnableLibraryMenus(m_bConnected);
  SetConnectButton(m_bConnected);
}

void PCKRLMDIFrame::SetConnectButton(bool connected) {
  if (connected) SetToolbarButton(0, ID_SET_LIBRARY, 0);
  else SetToolbarButton(0, ID_SET_LIBRARY_UNCONNECTED, 12);
  m_bConnectedShown = connected;
  if (Loaded()) UpdateCommands();
}

void PCKRLMDIFrame::UpdateOptionChecks() {
  SetChecked(ID_SAVE_ON_EXIT, m_pApp->m_bSaveOnExit);
  SetChecked(ID_ENABLE_PASSWORD, m_pApp->m_bPasswordEnabled);
}

bool PCKRLMDIFrame::CheckConnection() {
  if (m_pApp->session().IsConnected()) return true;
  appframe::MessageBox("You first need be connected to\na KRL library!", "Not connected", MB_ICONEXCLAMATION);
  return false;
}

void PCKRLMDIFrame::ShowMessagesWindow() {
  if (m_pMessagesWnd == nullptr) {
    closed_messages_.reset();
    messages_ = std::make_unique<CMessagesWnd>(this, &m_pMessageLines, m_boldFont, m_rcMessages);
    m_pMessagesWnd = messages_.get();
  }
  // Shown at once, also while the command dialog whose request reports is
  // open, and shown normally: a minimized or maximized window comes back at
  // its normal size.
  m_pMessagesWnd->Load();
  if (m_pMessagesWnd->WindowState() != forms::vbNormal) m_pMessagesWnd->SetWindowState(forms::vbNormal);
  m_pMessagesWnd->Show();
  m_pMessagesWnd->ZOrder(forms::vbBringToFront);
}

void PCKRLMDIFrame::AddMessage(const std::string& text) {
  // A line of the server stays one line on the terminal and in the journal.
  forms::GetJournal().Add(forms::JournalKind::Note, "krl message: " + appframe::EscapeLine(text));
  if (m_pMessagesWnd != nullptr) m_pMessagesWnd->AddLine(text);
}

std::vector<std::string> PCKRLMDIFrame::MessageLines() const {
  std::vector<std::pair<std::intptr_t, std::string>> all;
  for (int b = 0; b < CHashTable::kBuckets; ++b)
    if (CItemList* bucket = m_pMessageLines.GetBucket(b))
      for (ListNode* n = bucket->head(); n != nullptr; n = n->next) {
        auto* e = static_cast<BucketEntry*>(n);
        all.emplace_back(e->value3, e->text);
      }
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (auto& [k, t] : all) out.push_back(t);
  return out;
}

void PCKRLMDIFrame::EraseMessages() {
  if (m_pMessagesWnd != nullptr) m_pMessagesWnd->Erase();
}

void PCKRLMDIFrame::CloseMessagesWindow() {
  if (m_pMessagesWnd != nullptr) m_pMessagesWnd->Close();
}

void PCKRLMDIFrame::MessagesWindowClosed(CMessagesWnd& wnd) {
  const int px = forms::Screen().TwipsPerPixelX;
  m_rcMessages.left = wnd.Left / px;
  m_rcMessages.top = wnd.Top / px;
  m_rcMessages.width = wnd.Width / px;
  m_rcMessages.height = wnd.Height / px;
  m_rcMessages.contentWidth = wnd.view.contentWidth;
  m_rcMessages.contentHeight = wnd.view.contentHeight;
  m_pMessagesWnd = nullptr;
  closed_messages_ = std::move(messages_);
}

void PCKRLMDIFrame::OpenViewWindow(const std::string& title, CItemList* records, CItemList* params) {
  forms::Form* active = ActiveForm();
  const bool maximized = active != nullptr && active->WindowState() == forms::vbMaximized;
  closed_views_.clear();
  views_.push_back(std::make_unique<CViewWnd>(m_pApp, this, records, params, title));
  CViewWnd* v = views_.back().get();
  v->Load();
  UpdateCommands();
  appframe::AfterModal([this, v, maximized] {
    if (FindViewWindow(v->hWnd()) == nullptr) return;
    v->Show();
    if (maximized) v->SetWindowState(forms::vbMaximized);
  });
}

void PCKRLMDIFrame::RegisterViewWindow(CViewWnd*) {}

void PCKRLMDIFrame::UnregisterViewWindow(CViewWnd* view) {
  auto it = std::find_if(views_.begin(), views_.end(), [view](const auto& p) { return p.get() == view; });
  if (it == views_.end()) return;
  closed_views_.push_back(std::move(*it));
  views_.erase(it);
  if (Loaded()) UpdateCommands();
}

CViewWnd* PCKRLMDIFrame::FindViewWindow(long handle) const {
  for (const auto& v : views_)
    if (v->hWnd() == handle) return v.get();
  return nullptr;
}

void PCKRLMDIFrame::CloseAllViewWindows() {
  std::vector<CViewWnd*> open;
  for (const auto& v : views_) open.push_back(v.get());
  for (CViewWnd* v : open) v->Close();
  m_pSelLine = m_pPrevSelLine = nullptr;
  m_pSelView = m_pPrevSelView = nullptr;
}

void PCKRLMDIFrame::RefreshAllViewWindows() {
  std::vector<CViewWnd*> open;
  for (const auto& v : views_) open.push_back(v.get());
  for (CViewWnd* v : open) v->RefreshViewWindow();
}

void PCKRLMDIFrame::PrefillFromSelection(int code, std::string* name, std::string* generation, int* reservation) {
  if (m_pSelView == nullptr || m_pSelLine == nullptr) return;
  const int kind = m_pSelLine->kind;
  bool refused = false;
  switch (code) {
    case 12: case 22: case 23: case 24: case 25: case 44: case 45: case 48:
      refused = kind == kViewGroup || kind == kViewClass || kind == kViewHistory;
      break;
    case 13: case 14: case 15: case 16: case 18: case 30:
      refused = kind == kViewClass || kind == kViewHistory;
      break;
    case 19: case 28:
      refused = kind != kViewClass;
      break;
    case 20: case 29: case 46: case 47:
      refused = kind != kViewGroup;
      break;
    default:
      refused = true;
  }
  if (refused || m_pSelLine->record == nullptr) return;
  const ResultRecord& r = *m_pSelLine->record;
  if (name != nullptr) *name = r.name;
  if (generation != nullptr && !r.generation.empty()) *generation = r.generation;
  if (reservation != nullptr) *reservation = r.reservationId;
}

void PCKRLMDIFrame::StartBuildClient() {
  auto result = platform::shell::StartProgram("VOLTANE.exe", {});
  forms::GetJournal().Add(forms::JournalKind::Shell, "VOLTANE.exe");
  if (!result.started) appframe::MessageBox("Unable to start BVT Client.", "KRL Client", MB_ICONEXCLAMATION);
}

std::string PCKRLMDIFrame::ButtonCaption(int command) const {
  // Set Library while no library is set; the choosers open the menu of
  // their kind of command.
  switch (command) {
    case ID_SET_LIBRARY_UNCONNECTED: return "Set Library";
    case ID_CREATE_CHOOSER: return "Create";
    case ID_INSERT_CHOOSER: return "Insert";
    case ID_REMOVE_CHOOSER: return "Remove";
    case ID_DELETE_CHOOSER: return "Delete";
    case ID_VIEW_CHOOSER: return "View";
    default: return {};
  }
}

std::string PCKRLMDIFrame::ButtonToolTip(int command) const {
  switch (command) {
    case ID_SET_LIBRARY:
    case ID_SET_LIBRARY_UNCONNECTED: return "Set Library";
    case ID_CHANGE_DIRECTORY: return "Change Directory";
    case ID_FETCH: return "Fetch Element";
    case ID_RESERVE: return "Reserve Element";
    case ID_UNRESERVE: return "Unreserve Element";
    case ID_REPLACE: return "Replace Element";
    case ID_HELP_CONTENTS: return "Help Contents";
    case ID_CREATE_CHOOSER: return "Create Commands";
    case ID_INSERT_CHOOSER: return "Insert Commands";
    case ID_REMOVE_CHOOSER: return "Remove Commands";
    case ID_DELETE_CHOOSER: return "Delete Commands";
    case ID_VIEW_CHOOSER: return "View Commands";
    case ID_BVT_CLIENT: return "BVT Client";
    default: return {};
  }
}

}  // namespace codelib
