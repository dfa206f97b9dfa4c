// The code library client's main window: menu, toolbar and status bar, the
// command table and its enabling by the connected state, the messages
// window and its lines, the open view windows and the selection of the last
// clicked view line, which pre-fills the command dialogs.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/appframe/frame.h"
#include "tools/codelib/messages.h"
#include "tools/codelib/protocol/items.h"

namespace codelib {

class CLibraryClientApp;
class CViewWnd;

// Command numbers of the menu and toolbar.
enum CommandId {
  ID_SET_LIBRARY = 10001,
  ID_CHANGE_DIRECTORY = 10002,
  ID_APP_EXIT = 10003,
  ID_FETCH = 10011,
  ID_RESERVE = 10012,
  ID_UNRESERVE = 10013,
  ID_REPLACE = 10014,
  ID_CREATE_ELEMENT = 10021,
  ID_CREATE_GROUP = 10022,
  ID_CREATE_CLASS = 10023,
  ID_INSERT_ELEMENT = 10031,
  ID_INSERT_GROUP = 10032,
  ID_INSERT_GENERATION = 10033,
  ID_REMOVE_ELEMENT = 10041,
  ID_REMOVE_GROUP = 10042,
  ID_REMOVE_GENERATION = 10043,
  ID_DELETE_ELEMENT = 10051,
  ID_DELETE_GENERATION = 10052,
  ID_DELETE_GROUP = 10053,
  ID_DELETE_CLASS = 10054,
  ID_VIEW_ELEMENT = 10061,
  ID_VIEW_GENERATION = 10062,
  ID_VIEW_GROUP = 10063,
  ID_VIEW_CLASS = 10064,
  ID_VIEW_RESERVATIONS = 10065,
  ID_VIEW_HISTORY = 10066,
  ID_VIEW_MESSAGES = 10067,
  ID_CONFIRMATIONS = 10101,
  ID_KNOWN_LIBRARIES = 10111,
  ID_STARTUP_LIBRARY = 10112,
  ID_SET_PASSWORD = 10121,
  ID_ENABLE_PASSWORD = 10122,
  ID_ERASE_MESSAGES = 10140,
  ID_SAVE_SETTINGS = 10143,
  ID_SAVE_ON_EXIT = 10144,
  ID_HELP_CONTENTS = 10151,
  ID_HELP_USING = 10152,
  ID_HELP_ABOUT = 10153,
  ID_HELP_SEARCH = 10154,
  ID_HELP_INTRODUCTION = 10155,
  ID_CREATE_CHOOSER = 10200,
  ID_INSERT_CHOOSER = 10201,
  ID_REMOVE_CHOOSER = 10202,
  ID_DELETE_CHOOSER = 10203,
  ID_VIEW_CHOOSER = 10204,
  ID_SET_LIBRARY_UNCONNECTED = 10205,
  ID_CLOSE_ALL = 10304,
  ID_REFRESH = 10305,
  ID_BVT_CLIENT = 40001,
};

// The prompt of a command or menu (the text shown in the status bar while
// it is selected); empty when it has none.
std::string CommandPrompt(int id);

class PCKRLMDIFrame : public appframe::FrameWnd {
 public:
  explicit PCKRLMDIFrame(CLibraryClientApp* app);
  ~PCKRLMDIFrame() override;
  // The picture on the frame's title bar.
  static constexpr const char* kFrameIcon = "krl_client";

  void UpdateConnectionState();
  void SetConnectButton(bool connected);
  void SetPromptPane(const std::string& text) {
    flyby_shown_ = false;
    SetPaneText(0, text);
  }
  // The idle prompt ("Ready") in pane 0: at the start, and once the pointer
  // has left the toolbar button whose prompt it shows (EndFlyBy).
  static constexpr int kIdlePrompt = 57345;
  // The prompt of every open window's entry in the Window popup.
  static constexpr int kChildWindowPrompt = 61215;
  void ShowIdlePrompt();
  // The prompt of the toolbar button under the pointer, enabled or not.
  void ShowFlyBy(int command);
  void EndFlyBy();
  // The drag of a view line ends where it was let go, starting nothing
  // there: the prompt pane is empty.
  void EndLineDrag();
  // A drag the screen ended where nothing takes a drop (outside every
  // window): over once the pointer or a press comes back.
  void EndLostDrag();
  void SetDirectoryPane(const std::string& text) { SetPaneText(1, text); }
  void UpdateOptionChecks();
  void ShowMessagesWindow();
  void AddMessage(const std::string& text);
  void EraseMessages();
  void CloseMessagesWindow();
  void MessagesWindowClosed(CMessagesWnd& wnd);
  CMessagesWnd* messages_window() const { return m_pMessagesWnd; }
  // The lines of the messages window, in order (they outlive the window).
  std::vector<std::string> MessageLines() const;

  void OpenViewWindow(const std::string& title, CItemList* records, CItemList* params);
  void RegisterViewWindow(CViewWnd* view);
  void UnregisterViewWindow(CViewWnd* view);
  CViewWnd* FindViewWindow(long handle) const;
  void CloseAllViewWindows();
  void RefreshAllViewWindows();
  int ViewWindowCount() const { return static_cast<int>(views_.size()); }
  // Name, generation and reservation number of the selected view line, by
  // the asking dialog's request code; null buffers are not filled.
  void PrefillFromSelection(int code, std::string* name, std::string* generation, int* reservation);
  // Checks that a library is connected; shows "Not connected" when not.
  bool CheckConnection();
  // Enables or greys the Commands and View popups.
  void EnableLibraryMenus(bool enable);
  // The drop target (a DropButton) at a point of a toolbar button.
  int ToolbarDropButton(const platform::forms::CommandButton& b, platform::forms::Twips x,
                        platform::forms::Twips y) const;

  CLibraryClientApp* m_pApp;
  // The last menu selection ended the menus (the prompt pane was cleared).
  bool m_bMenuClosing = false;
  bool m_bConnected = false;
  bool m_bConnectedShown = false;
  LineNode* m_pSelLine = nullptr;
  LineNode* m_pPrevSelLine = nullptr;
  CViewWnd* m_pSelView = nullptr;
  CViewWnd* m_pPrevSelView = nullptr;
  MessagesPlace m_rcMessages;
  appframe::FontMetrics m_boldFont{15, 700};

 private:
  void OnMenuSelect(platform::forms::MenuItem& item) override;
  void OnMenuClosed() override;
  void OnWindowListSelect(platform::forms::Form& child) override;
  void OnWindowListSeparatorSelect() override;
  // A separator highlighted or the menus closed: the menu's prompt ends and
  // pane 0 is cleared.
  void EndMenuPrompt();
  std::string ButtonCaption(int command) const override;
  std::string ButtonToolTip(int command) const override;
  std::string ButtonPicture(int image) const override;
  bool TakeButtonPress() override;
  void BuildMenu();
  void BuildToolbar();
  void StartBuildClient();

  // Pane 0 shows the prompt of the toolbar button under the pointer.
  bool flyby_shown_ = false;
  CMessagesWnd* m_pMessagesWnd = nullptr;
  std::unique_ptr<CMessagesWnd> messages_;
  std::unique_ptr<CMessagesWnd> closed_messages_;  // destroyed at the next show
  CHashTable m_pMessageLines;
  std::vector<std::unique_ptr<CViewWnd>> views_;
  std::vector<std::unique_ptr<CViewWnd>> closed_views_;
};

}  // namespace codelib
