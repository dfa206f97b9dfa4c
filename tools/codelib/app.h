// The code library client's application object: the one library session,
// the main frame, the settings of both settings files, the password lock,
// the busy flag and the trace switches; the start-up and exit sequences.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/appframe/frame.h"
#include "tools/codelib/protocol/session.h"
#include "tools/codelib/settings.h"

namespace codelib {

class PCKRLMDIFrame;

// The record of a view line being dragged.
struct CViewLine {
  virtual ~CViewLine() = default;
  std::string name;           // the line's record name, at most 259 characters
  LineNode* line = nullptr;
  int kind = 0;               // an element without "." counts as a group
  int x = 0, y = 0;           // the press point (twips, in the view)
  long window = 0;            // the source view window
  int started = 0;
};

class CLibraryClientApp : public ClientHost {
 public:
  explicit CLibraryClientApp(ConnectionOptions options = {});
  ~CLibraryClientApp() override;
  CLibraryClientApp(const CLibraryClientApp&) = delete;
  CLibraryClientApp& operator=(const CLibraryClientApp&) = delete;

  // The start-up sequence; false when the program must end at once (the
  // password prompt failed), with nothing saved.
  bool InitInstance(const appframe::CommandLineInfo& cmd);
  virtual bool StartUp();

  // Settings files.
  void LoadSettings();
  void SaveSettings();
  void WriteSettingsFile();
  void WriteAliasFile();
  void ResetSettings();
  void ResetAliases();
  std::string SettingsPath() const;
  std::string AliasesPath() const;
  std::string TracePath() const;  // "KRL$CLNT.TRA", written with -sde
  std::string FirstRunPath() const;

  // Commands the application handles.
  void OnAppExit();
  void OnSetPassword();
  void OnEnablePassword();
  void OnSaveOnExit();

  void SetConnected(bool connected) override;
  static std::string TimeText();
  static std::string DateText();

  // ClientHost.
  bool IsBusy() const override { return m_bBusy != 0; }
  void SetBusy(bool busy) override;
  unsigned Confirmations() const override { return m_nConfirmations; }
  void ShowMessagesWindow() override;
  void AddMessage(const std::string& line) override;
  void CloseAllViewWindows() override;
  int MessageBox(const std::string& text, const std::string& title, unsigned style) override;
  void PumpOneEvent() override;
  std::optional<std::string> AskLocalFileName(const std::string& old_name, const std::string& suggested) override;
  bool IsClientFile(const std::string& name) const override;

  CLibrarySession& session() { return *m_pSession; }
  PCKRLMDIFrame* frame() const { return m_pFrame.get(); }
  bool exited() const { return exited_; }

  int m_bBusy = 0;
  unsigned m_nConfirmations = kDefaultConfirmations;
  bool m_bShowToolbar = true, m_bShowStatusBar = true, m_bSaveOnExit = true;
  bool m_bPasswordEnabled = false;
  bool m_bPasswordAccepted = false;
  int m_nDrive = 3;
  std::string m_szDirectory;
  int m_nStartDrive = 3;
  std::string m_szSettingsDir;
  int m_rcWindow[4] = {0, 0, 0, 0};
  int m_nWindowState = 0;
  CItemList m_pAliases{kListAliases};
  std::optional<std::string> m_pszPassword;  // the check value
  std::optional<std::string> m_pszStartupAlias;

  // Ends a drag: the error beep when nothing was dropped.
  void EndDrag(bool dropped);
  int m_bDragButtonDown = 0;
  int m_bDragging = 0;
  int m_nDropState = 2;
  std::unique_ptr<CViewLine> m_pDragLine;
  // The drop cursors of the drop states 0, 1 and 2 (no drop).
  platform::forms::Picture m_hDropCursor[3] = {platform::forms::LoadPicture("DROP_ELEMENT_DRAG"),
                                               platform::forms::LoadPicture("DROP_GROUP_DRAG"),
                                               platform::forms::LoadPicture("NO_DROP")};
  // The cursor a drag shows: that of the drop state.
  platform::forms::Picture DropCursor() const {
    return m_hDropCursor[m_nDropState >= 0 && m_nDropState < 3 ? m_nDropState : 2];
  }

  // The alias of that name (exact, first match), or null.
  AliasEntry* FindAlias(const std::string& name) const;

 private:
  void DefaultWindow();
  void ChangeDirectory(const std::string& dir);
  ClientSettings Current() const;

  std::unique_ptr<CLibrarySession> m_pSession;
  std::unique_ptr<PCKRLMDIFrame> m_pFrame;
  bool first_run_ = false;
  int reloads_ = 0;
  bool exited_ = false;
};

}  // namespace codelib
