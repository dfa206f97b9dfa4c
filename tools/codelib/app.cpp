#include "tools/codelib/app.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/forms/app.h"
#include "platform/forms/help.h"
#include "platform/forms/runtime.h"
#include "tools/codelib/dialogs.h"
#include "tools/codelib/mainframe.h"
#include "tools/codelib/splash.h"

namespace codelib {

namespace fs = std::filesystem;
namespace forms = platform::forms;
using namespace appframe;  // NOLINT: the window layer's box styles

namespace {

std::string CurrentDirectory() {
  std::error_code ec;
  auto p = fs::current_path(ec);
  return ec ? std::string() : p.string();
}

std::tm LocalNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace

CLibraryClientApp::CLibraryClientApp(ConnectionOptions options)
    : m_pSession(std::make_unique<CLibrarySession>(this, options)) {
  m_szDirectory = m_szSettingsDir = CurrentDirectory();
  DefaultWindow();
}

CLibraryClientApp::~CLibraryClientApp() {
  forms::App().KeyFilter = nullptr;
  forms::App().PressFilter = nullptr;
  CSplashWnd::Release();
  m_pSession.reset();
  m_pFrame.reset();
  if (m_pszPassword) WipeMemory(m_pszPassword->data(), m_pszPassword->size());
}

void CLibraryClientApp::DefaultWindow() {
  const int w = forms::Screen().Width / forms::Screen().TwipsPerPixelX;
  const int h = forms::Screen().Height / forms::Screen().TwipsPerPixelY;
  m_rcWindow[0] = w * 5 / 100;
  m_rcWindow[1] = h * 5 / 100;
  m_rcWindow[2] = w * 85 / 100;
  m_rcWindow[3] = h * 75 / 100;
}

std::string CLibraryClientApp::SettingsPath() const { return m_szSettingsDir + "/krlclint.cfg"; }
std::string CLibraryClientApp::AliasesPath() const { return m_szSettingsDir + "/aliases.cfg"; }
std::string CLibraryClientApp::FirstRunPath() const { return m_szSettingsDir + "/1st.run"; }
std::string CLibraryClientApp::TracePath() const { return m_szSettingsDir + "/KRL$CLNT.TRA"; }

bool CLibraryClientApp::InitInstance(const CommandLineInfo& cmd) {
  CSplashWnd::EnableSplashScreen(cmd.show_splash);
  // The splash has the first look at every key pressed in any window.
  forms::App().KeyFilter = [](int code, int shift) {
    return CSplashWnd::PreTranslateAppMessage({(shift & forms::vbAltMask) != 0 ? WM_SYSKEYDOWN : WM_KEYDOWN, code});
  };
  // And at every button press in any window.
  forms::App().PressFilter = [](int button) {
    return CSplashWnd::PreTranslateAppMessage({(button & forms::vbRightButton) != 0    ? WM_RBUTTONDOWN
                                               : (button & forms::vbMiddleButton) != 0 ? WM_MBUTTONDOWN
                                                                                       : WM_LBUTTONDOWN});
  };
  const std::tm tm = LocalNow();
  char id[64];
  std::snprintf(id, sizeof id, "%d/%d/%d-%d:%d:%d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year, tm.tm_hour, tm.tm_min,
                tm.tm_sec);
  Trace().id = id;
  // The help file sits beside the program, named after it.
  forms::App().HelpFile = forms::HelpFileBesideProgram("DRESKO.HLP");
  Trace().enabled = cmd.raw.find("-sde") != std::string::npos;
  Trace().no_data = cmd.raw.find("-nodata") != std::string::npos;
  if (Trace().enabled) {
    Trace().file = OpenTraceFile(TracePath());
    if (Trace().file != nullptr) {
      std::fprintf(Trace().file, "Trace ID: %s\n", Trace().id.c_str());
      std::fflush(Trace().file);
    } else {
      // A link, a pipe or a folder at the name, or a folder that cannot be
      // written: the run goes on untraced, and the user knows it.
      MessageBox("The trace file KRL$CLNT.TRA cannot be written (" + std::string(std::strerror(errno)) +
                     "): this session is not traced.",
                 "KRL Client", kMbOk | kMbIconExclamation);
    }
  }
  // Every dialog grey with black texts.
  appframe::Dialog::SetDialogBkColor(forms::RGB(192, 192, 192), forms::vbBlack);
  if (!StartUp()) return false;
  // Files dropped on the main window are taken, and left alone.
  m_pFrame->AcceptsDroppedFiles = true;
  return true;
}

bool CLibraryClientApp::StartUp() {
  LoadSettings();
  m_pFrame = std::make_unique<PCKRLMDIFrame>(this);
  PCKRLMDIFrame& f = *m_pFrame;
  const int px = forms::Screen().TwipsPerPixelX;
  f.Move(m_rcWindow[0] * px, m_rcWindow[1] * px, m_rcWindow[2] * px, m_rcWindow[3] * px);
  m_pSession->SetOwner(&f);
  if (!m_bShowToolbar) f.Execute(ID_VIEW_TOOLBAR);
  if (!m_bShowStatusBar) f.Execute(ID_VIEW_STATUS_BAR);
  f.UpdateOptionChecks();
  m_bPasswordAccepted = true;
  if (m_bPasswordEnabled) {
    CEnterPasswordDlg dlg(this);
    dlg.DoModal();
  }
  if (!m_bPasswordAccepted) {
    m_bSaveOnExit = false;
    m_nConfirmations = 0;
    return false;
  }
  f.Load();
  f.UpdateConnectionState();
  f.Caption = m_pSession->GetWindowTitle();
  f.Show();
  if (m_nWindowState == 1) f.SetWindowState(forms::vbMinimized);
  else if (m_nWindowState == 2) f.SetWindowState(forms::vbMaximized);
  f.UpdateCommands();
  return true;
}

void CLibraryClientApp::ChangeDirectory(const std::string& dir) {
  std::error_code ec;
  if (!dir.empty()) fs::current_path(dir, ec);
  m_szDirectory = CurrentDirectory();
  m_nDrive = m_nStartDrive;
}

void CLibraryClientApp::LoadSettings() {
  if (++reloads_ > 3) return;  // a settings folder that cannot keep its files
  std::error_code ec;
  if (fs::exists(FirstRunPath(), ec)) {
    first_run_ = true;
    fs::remove(FirstRunPath(), ec);
  }
  ClientSettings s;
  FileRead r = ReadSettingsFile(SettingsPath(), &s);
  if (r == FileRead::kMissing) {
    if (!first_run_)
      MessageBox("Can't find file KRLCLINT.CFG, will create new one.", "Can't find file", MB_ICONINFORMATION);
    DefaultWindow();
    m_nWindowState = 0;
    WriteSettingsFile();
    r = ReadSettingsFile(SettingsPath(), &s);
    if (r == FileRead::kMissing) return;
  }
  if (r == FileRead::kCorrupt) {
    MessageBox("KRLCLINT.CFG file is corrupt. A new one will be created.", "Corrupt File", MB_ICONINFORMATION);
    ResetSettings();
    return;
  }
  m_bShowToolbar = s.showToolbar;
  m_bShowStatusBar = s.showStatusBar;
  m_pszPassword = s.password;
  m_bPasswordEnabled = s.passwordEnabled;
  m_pszStartupAlias = s.startupAlias;
  m_bSaveOnExit = s.saveOnExit;
  m_nConfirmations = s.confirmations;
  for (int i = 0; i < 4; ++i) m_rcWindow[i] = s.window[i];
  m_nWindowState = s.windowState;
  ChangeDirectory(s.directory);

  r = ReadAliasFile(AliasesPath(), &m_pAliases);
  if (r == FileRead::kMissing) {
    if (!first_run_)
      MessageBox("Can't find file ALIASES.CFG, will create a new one.", "Can't find file", MB_ICONINFORMATION);
    WriteAliasFile();
    r = ReadAliasFile(AliasesPath(), &m_pAliases);
    if (r == FileRead::kMissing) return;
  }
  if (r == FileRead::kCorrupt) {
    MessageBox("ALIASES.CFG file is corrupt. A new one will be created.", "Corrupt File", MB_ICONINFORMATION);
    ResetAliases();
  }
}

void CLibraryClientApp::ResetSettings() {
  m_bShowToolbar = m_bShowStatusBar = m_bSaveOnExit = true;
  m_bPasswordEnabled = false;
  m_nConfirmations = kDefaultConfirmations;
  m_pszPassword.reset();
  m_pszStartupAlias.reset();
  DefaultWindow();
  m_nWindowState = 0;
  m_nDrive = m_nStartDrive;
  ChangeDirectory(m_szSettingsDir);
  WriteSettingsFile();
  LoadSettings();
}

void CLibraryClientApp::ResetAliases() {
  m_pAliases.Clear();
  WriteAliasFile();
  LoadSettings();
}

ClientSettings CLibraryClientApp::Current() const {
  ClientSettings s;
  s.showToolbar = m_pFrame ? m_pFrame->IsChecked(ID_VIEW_TOOLBAR) : true;
  s.showStatusBar = m_pFrame ? m_pFrame->IsChecked(ID_VIEW_STATUS_BAR) : true;
  s.saveOnExit = m_bSaveOnExit;
  s.passwordEnabled = m_bPasswordEnabled;
  s.confirmations = m_nConfirmations;
  s.password = m_pszPassword;
  s.startupAlias = m_pszStartupAlias;
  for (int i = 0; i < 4; ++i) s.window[i] = m_rcWindow[i];
  s.windowState = m_nWindowState;
  s.drive = m_nDrive;
  s.directory = m_szDirectory;
  return s;
}

void CLibraryClientApp::WriteSettingsFile() { codelib::WriteSettingsFile(SettingsPath(), Current()); }

void CLibraryClientApp::WriteAliasFile() { codelib::WriteAliasFile(AliasesPath(), m_pAliases); }

void CLibraryClientApp::SaveSettings() {
  if (m_pFrame) {
    const int px = forms::Screen().TwipsPerPixelX;
    m_rcWindow[0] = m_pFrame->Left / px;
    m_rcWindow[1] = m_pFrame->Top / px;
    m_rcWindow[2] = m_pFrame->Width / px;
    m_rcWindow[3] = m_pFrame->Height / px;
    const int state = m_pFrame->WindowState();
    m_nWindowState = state == forms::vbMinimized ? 1 : state == forms::vbMaximized ? 2 : 0;
  } else {
    DefaultWindow();
    m_nWindowState = 0;
  }
  WriteSettingsFile();
  WriteAliasFile();
}

void CLibraryClientApp::OnAppExit() {
  if ((m_nConfirmations & kConfirmExit) &&
      MessageBox("Do you really want to exit?", "Confirm Action", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  if (m_bSaveOnExit) SaveSettings();
  if (Trace().enabled && Trace().file != nullptr) {
    std::fclose(Trace().file);
    Trace().file = nullptr;
  }
  m_pSession->Disconnect();
  if (m_pFrame) {
    m_pFrame->CloseAllViewWindows();
    m_pFrame->Unload(forms::vbFormCode);
  }
  exited_ = true;
}

void CLibraryClientApp::OnEnablePassword() {
  if (m_pFrame->IsChecked(ID_ENABLE_PASSWORD)) {
    m_bPasswordEnabled = false;
    m_pFrame->SetChecked(ID_ENABLE_PASSWORD, false);
  } else if (!m_pszPassword) {
    MessageBox("Please set a password before using it.", "Enable Password", MB_ICONINFORMATION);
  } else {
    m_bPasswordEnabled = true;
    m_pFrame->SetChecked(ID_ENABLE_PASSWORD, true);
  }
}

void CLibraryClientApp::OnSaveOnExit() {
  m_bSaveOnExit = !m_pFrame->IsChecked(ID_SAVE_ON_EXIT);
  m_pFrame->SetChecked(ID_SAVE_ON_EXIT, m_bSaveOnExit);
}

void CLibraryClientApp::SetConnected(bool connected) {
  if (m_pFrame) m_pFrame->SetConnectButton(connected);
}

void CLibraryClientApp::EndDrag(bool dropped) {
  if (!dropped) forms::Beep();
  m_bDragging = 0;
  m_bDragButtonDown = 0;
  m_pDragLine.reset();
  m_nDropState = 2;
}

void CLibraryClientApp::SetBusy(bool busy) {
  m_bBusy = busy ? 1 : 0;
  forms::Screen().SetMousePointer(busy ? forms::vbHourglass : forms::vbDefault);
}

void CLibraryClientApp::ShowMessagesWindow() {
  if (m_pFrame) m_pFrame->ShowMessagesWindow();
}

void CLibraryClientApp::AddMessage(const std::string& line) {
  if (m_pFrame) m_pFrame->AddMessage(line);
}

void CLibraryClientApp::CloseAllViewWindows() {
  if (m_pFrame) m_pFrame->CloseAllViewWindows();
}

int CLibraryClientApp::MessageBox(const std::string& text, const std::string& title, unsigned style) {
  return appframe::MessageBox(text, title, style);
}

void CLibraryClientApp::PumpOneEvent() { forms::DoEvents(); }

std::optional<std::string> CLibraryClientApp::AskLocalFileName(const std::string& old_name,
                                                               const std::string& suggested) {
  CFileNameTooLongDlg dlg(this, old_name, suggested);
  dlg.DoModal();
  return dlg.chosen;
}

bool CLibraryClientApp::IsClientFile(const std::string& name) const {
  // The settings files, the first-run marker and the trace file of the start
  // folder, by folder and by name without regard to case.
  namespace fs = std::filesystem;
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  std::error_code ec;
  const fs::path target = fs::weakly_canonical(fs::absolute(name, ec), ec);
  for (const std::string& own : {SettingsPath(), AliasesPath(), FirstRunPath(), TracePath()}) {
    const fs::path file = fs::weakly_canonical(fs::absolute(own, ec), ec);
    if (target.parent_path() == file.parent_path() &&
        lower(target.filename().string()) == lower(file.filename().string()))
      return true;
  }
  return false;
}

AliasEntry* CLibraryClientApp::FindAlias(const std::string& name) const {
  for (ListNode* n = m_pAliases.head(); n != nullptr; n = n->next)
    if (static_cast<AliasEntry*>(n)->name == name) return static_cast<AliasEntry*>(n);
  return nullptr;
}

std::string CLibraryClientApp::TimeText() {
  const std::tm tm = LocalNow();
  char out[16];
  std::snprintf(out, sizeof out, "%02d:%02d", tm.tm_hour, tm.tm_min);
  return out;
}

std::string CLibraryClientApp::DateText() {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::tm tm = LocalNow();
  char out[32];
  std::snprintf(out, sizeof out, "%02d-%s-%d", tm.tm_mday, kMonths[tm.tm_mon % 12], tm.tm_year + 1900);
  std::string s = out;
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace codelib
