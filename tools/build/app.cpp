#include "tools/build/app.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <cstdio>

#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/help.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"
#include "tools/build/dialogs.h"
#include "tools/build/server_files.h"
#include "tools/build/mainframe.h"
#include "tools/codelib/protocol/netio.h"

namespace voltane {

namespace fs = std::filesystem;
namespace forms = platform::forms;
using namespace appframe;  // NOLINT: the window layer's box styles
using buildnet::CClientStatus;

namespace {

std::string CurrentDirectory() {
  std::error_code ec;
  auto p = fs::current_path(ec);
  return ec ? std::string() : p.string();
}

void Wipe(std::string& s) {
  codelib::WipeMemory(s.data(), s.size());
  s.clear();
}

int Ask(const std::string& text) { return MessageBox(text, "BVT Client", MB_YESNO | MB_ICONQUESTION); }

}  // namespace

CBuildClientApp::CBuildClientApp(buildnet::ServerOptions options) : server_(options) {}

CBuildClientApp::~CBuildClientApp() {
  ForgetPasswords();
  frame_.reset();
}

void CBuildClientApp::ForgetPasswords() {
  for (auto& [key, password] : passwords_) Wipe(password);
  passwords_.clear();
}

bool CBuildClientApp::InitInstance(const CommandLineInfo& cmd) {
  BuildActive = 0;
  DeleteKeyTree(kOldSettingsRoot);
  Verbose = BrowseOnEnter = NoVersions = LowercaseNames = 1;
  EnableMenus = 0;
  if (std::string failed = LoadRegistrySettings(&settings); !failed.empty()) {
    MessageBox(failed, "BVT Client", MB_ICONSTOP);
    exit_code_ = 3;
    return false;
  }
  recentFiles = LoadRecentFileList();
  // The help file sits beside the program, named after it.
  forms::App().HelpFile = forms::HelpFileBesideProgram("VOLTANE.HLP");
  frame_ = std::make_unique<MDIFrameWnd>(this);
  MDIFrameWnd& f = *frame_;
  f.Load();
  f.notices.SetInterval(50);
  f.notices.SetEnabled(false);  // until a build starts
  if (!ProcessShellCommand(cmd)) return false;
  f.Show();
  // A stored placement gives the frame its normal rectangle back.
  if (const auto& r = settings.placement.rect; settings.placement.showState > 0 && r[2] > r[0] && r[3] > r[1]) {
    const int px = forms::Screen().TwipsPerPixelX, py = forms::Screen().TwipsPerPixelY;
    f.Move(r[0] * px, r[1] * py, (r[2] - r[0]) * px, (r[3] - r[1]) * py);
  }
  switch (settings.placement.showState) {
    case 2: f.SetWindowState(forms::vbMaximized); break;
    case 3: f.SetWindowState(forms::vbMinimized); break;
    case 4: f.MinimiseRestoringMaximised(); break;
    default: break;
  }
  // With a stored placement the bars come back as they were saved with it;
  // the preferences only record their visibility.
  if (BarState bars; settings.placement.showState > 0 && LoadBarState(&bars)) {
    const int px = forms::Screen().TwipsPerPixelX, py = forms::Screen().TwipsPerPixelY;
    // Docked at its edge first, so that a floating bar docks back there.
    f.DockToolbar(bars.toolbar_edge);
    if (bars.toolbar_floating) {
      f.SetFloatingToolbarWidth(bars.float_width * px);
      f.FloatToolbar(bars.float_x * px, bars.float_y * py);
    }
    f.ShowToolbar(bars.toolbar);
    f.ShowStatusBar(bars.status_bar);
  }
  if (settings.protection) {
    CStartupPasswordDlg dlg(this);
    const int r = dlg.DoModal();
    if (r != IDOK || !dlg.accepted) {
      settings.Preferences &= ~kPrefSaveOnExit;
      settings.Confirmations = 0;
      exit_code_ = 0;
      return false;
    }
  }
  startupDirectory = CurrentDirectory();
  firstRun = false;
  if (settings.AliasPath.empty()) {
    firstRun = true;
    GetHomeDirectory(&settings.AliasPath, startupDirectory);
    if (!ChooseAliasDirectory(settings.AliasPath)) {
      exit_code_ = 1;
      return false;
    }
    WriteStringValue("Settings", "AliasPath", settings.AliasPath);
    settings.WorkingDirectory = settings.AliasPath;
    WriteStringValue("Settings", "WorkingDirectory", settings.WorkingDirectory);
  }
  if (settings.WorkingDirectory.empty()) {
    settings.WorkingDirectory = startupDirectory;
  } else {
    std::error_code ec;
    fs::current_path(settings.WorkingDirectory, ec);
  }
  f.SetWorkingDirectoryPane(settings.WorkingDirectory);
  aliases.SetPath("bvt_aliases.cfg", settings.AliasPath);
  LoadAliasFile();
  if (exited_) return false;
  f.CreateMessages(settings.MessageWndSize);
  const std::string title = f.Caption;
  // The notice is the program's legal line, the one its About box shows.
  f.Caption = title + "      " + VersionValue("LegalCopyright");
  const std::time_t started = std::time(nullptr);
  ConnectStartupAlias();
  if (std::time(nullptr) - started >= 4) f.Caption = title;
  f.UpdateCommands();
  return true;
}

bool CBuildClientApp::ProcessShellCommand(const CommandLineInfo& cmd) {
  // An empty new document is no request.
  if (cmd.shell_command == ShellCommand::FileNew || cmd.shell_command == ShellCommand::FileNothing) return true;
  const bool print = cmd.shell_command != ShellCommand::FileOpen;
  exit_code_ = 2;
  if (cmd.file_name.empty()) {
    MessageBox("No file was named to print.", "BVT Client", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  pendingReadOnly = 0;
  CDocWnd* doc = frame_->OpenFileDocument(cmd.file_name, !print);
  if (doc == nullptr) return false;
  exit_code_ = 0;
  if (!print) return true;
  // A print request prints on the printer named, when one is, and ends the
  // program.
  if (cmd.shell_command == ShellCommand::FilePrintTo &&
      platform::ToLowerAscii(cmd.printer_name) != platform::ToLowerAscii(forms::Printer().DeviceName)) {
    MessageBox("Unable to print: the printer \"" + cmd.printer_name + "\" is not available.", "BVT Client",
               MB_OK | MB_ICONSTOP);
    exit_code_ = 2;
    return false;
  }
  if (!frame_->PrintText(doc->text.Text(), MDIFrameWnd::DocumentPrintMargin(doc))) exit_code_ = 2;
  return false;
}

bool CBuildClientApp::ChooseAliasDirectory(std::string& directory) {
  const std::string original = directory;
  int answer = MessageBox(
      "Welcome to BVT Client for Windows.\n\nBVT Client needs to create several files on your\nbehalf.  Is this "
      "directory acceptable?\n\n     " +
          directory + "\n\nClick Yes to accept this directory.\nClick No to change directory.\nClick Cancel to exit.",
      "BVT Client", MB_YESNOCANCEL | MB_ICONQUESTION);
  for (int rounds = 0; rounds < 100; ++rounds) {
    if (answer == IDCANCEL) return false;
    // A cancelled folder browser leaves the directory as it was.
    if (answer == IDNO) BrowseForFolder("Select folder", directory);
    const std::string file = directory + "/bvt_aliases.cfg";
    if (std::FILE* existing = platform::OpenRegularForReading(file.c_str(), static_cast<std::size_t>(-1))) {
      std::fclose(existing);
      answer = MessageBox(
          "File bvt_aliases.cfg already exists in this\ndirectory.  Do you want to use it?\n\nClick Yes to use "
          "existing file.\nClick No is select another directory.\nClick Cancel to exit.",
          "BVT Client", MB_YESNOCANCEL | MB_ICONQUESTION);
      if (answer == IDYES) return true;
      continue;
    }
    // A file made anew: a file or link planted under the probe's name is
    // removed, never written through.
    platform::StagedFile probe;
    if (probe.Create(directory + "/bvt_aliases.tmp", 0600)) {
      probe.Discard();
      return true;
    }
    SystemErrorBox("Files can not be created in this folder,\nplease select another folder.", errno,
                   MB_ICONEXCLAMATION);
    directory = original;
    answer = IDNO;
  }
  return false;
}

void CBuildClientApp::LoadAliasFile() {
  AliasLoad r = aliases.Load();
  for (int attempt = 0; attempt < 3 && r != AliasLoad::kOk; ++attempt) {
    if (r == AliasLoad::kMissing) {
      if (!firstRun)
        MessageBox("Can't find file " + aliases.path() + ", will create a new one.", "BVT Client",
                   MB_ICONINFORMATION);
    } else if (r == AliasLoad::kBadFormat) {
      if (MessageBox(aliases.path() + " is corrupt.\nA new one will be created.", "BVT Client",
                     MB_OKCANCEL | MB_ICONSTOP) == IDCANCEL) {
        exited_ = true;
        exit_code_ = 0;
        return;
      }
    } else {
      MessageBox("BVT_ALIASES.CFG file is corrupt. A new one will be created.", "BVT Client", MB_ICONINFORMATION);
    }
    r = aliases.Recreate();
  }
}

void CBuildClientApp::ReloadAliasFile() {
  aliases.RemoveAll();
  LoadAliasFile();
}

void CBuildClientApp::EndWithoutSaving() {
  exited_ = true;
  ExitInstance();
  if (frame_) frame_->Unload(forms::vbFormCode);
}

void CBuildClientApp::ExitInstance() {
  if (server_.IsConnected()) server_.EndSession(1);
  aliases.RemoveAll();
  ForgetPasswords();
  // Unchanged, the stored list stays as it is (also after a start-up that
  // ended before the list was read).
  if (recent_changed_) SaveRecentFileList(recentFiles);
  // Copies of remote files whose windows are still open go too.
  RemoveTemporaryFiles();
}

void CBuildClientApp::OnClose() {
  int answer = IDYES;
  if (BuildActive == 1) {
    answer = MessageBox(
        "Do you really want to stop build & exit? \n \n Press YES to Stop build & exit         OR\n Press NO  to "
        "Continue build and exit   OR\n Press CANCEL to not exit \n",
        "BVT Client", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDNO) {
      server_.EndSession(0);
    } else if (answer != IDYES) {
      return;
    }
  } else if ((settings.Confirmations & kConfirmEndSession) && server_.IsConnected()) {
    answer = Ask("Do you really want to end session & exit?");
    if (answer != IDYES) return;
  } else if (settings.Confirmations & kConfirmExit) {
    answer = Ask("Do you really want to exit?");
    if (answer != IDYES) return;
  }
  if (answer == IDYES) server_.EndSession(1);
  DrainNotices();
  if (settings.Preferences & kPrefSaveOnExit) SaveAllSettings();
  if (!SaveAllModified()) return;
  CloseAllDocuments();
  ExitInstance();
  exited_ = true;
  frame_->Unload(forms::vbFormCode);
}

// ---- sessions -----------------------------------------------------------------

std::string CBuildClientApp::RememberedPassword(const std::string& node, const std::string& user) const {
  auto it = passwords_.find({node, user});
  return it == passwords_.end() ? std::string() : it->second;
}

int CBuildClientApp::ConnectSession(const std::string& node, int kind, const std::string& user,
                                    std::string& password, const std::string& description,
                                    const std::string& library) {
  if (password.empty()) {
    CEnterAliasPasswordDlg dlg(this, node, user);
    if (dlg.DoModal() != IDOK) return 0;
    password = dlg.answer;
    Wipe(dlg.answer);
  }
  if (settings.Preferences & kPrefReusePasswords) {
    std::string& kept = passwords_[{node, user}];
    Wipe(kept);
    kept = password;
  }
  forms::Screen().SetMousePointer(forms::vbHourglass);
  struct Pointer {
    ~Pointer() { forms::Screen().SetMousePointer(forms::vbDefault); }
  } pointer;
  if (server_.IsConnected() && DisconnectSession() == 0) return 0;
  buildnet::Credentials credentials{user, codelib::SecretText(password)};
  CClientStatus st = server_.OpenSession(&credentials, kind, node.c_str());
  if (st.IsError()) {
    StatusErrorBox("Unable to start session.", st, MB_OK, 1);
    return 0;
  }
  AppendMessage("%BVTClient-S-CONNECT, Connected to " + node + ";  Username " + user);
  frame_->Caption = "BVT Client - BVT Messages";
  frame_->SetConnectedImage(true);
  if (!library.empty()) {
    st = server_.SetLibrary(0, library.c_str());
    if (st.IsError()) {
      StatusErrorBox("Connected, but unable to set KRL Library.", st, MB_OK);
      ShowMessagesWindow();
      AppendMessage("%BVTClient-E-NOKRL, Unable to set KRL Library");
    } else if (Verbose) {
      AppendMessage("KRL Library set to " + library);
    }
  }
  if (!description.empty()) {
    const std::string temporary = MakeTemporaryFileName();
    st = server_.FetchFile(description.c_str(), temporary.c_str());
    if (st.IsError()) {
      RemoveTemporaryFile(temporary);
      StatusErrorBox("Connected, but unable to get description file.", st, MB_OK);
      ShowMessagesWindow();
      AppendMessage("%BVTClient-E-NODESC, Unable to get description file");
    } else {
      OpenDescriptionDocument(temporary, description, true);
    }
  }
  frame_->UpdateCommands();
  return 1;
}

int CBuildClientApp::DisconnectSession() {
  if ((settings.Confirmations & kConfirmEndSession) &&
      Ask("Do you really want to end current session?") != IDYES)
    return 0;
  if (!SaveAllModified()) return 0;
  CloseAllDocuments();
  CClientStatus st = server_.EndSession(1);
  DrainNotices();
  BuildActive = 0;
  if (st.IsError()) StatusErrorBox("Session terminated with warnings", st, MB_OK, 0x30002);
  if (Verbose) AppendMessage("%BVTClient-S-DISCONNECT, Disconnected");
  frame_->SetConnectedImage(false);
  frame_->UpdateCommands();
  return 1;
}

int CBuildClientApp::ConnectStartupAlias() {
  if (settings.StartupAlias.empty()) return 0;
  AppendMessage("Looking up alias \"" + settings.StartupAlias + "\"");
  if (CAliasEntry* a = aliases.FindByName(settings.StartupAlias)) {
    const CAliasEntry alias = *a;
    std::string password;
    ConnectSession(alias.node, alias.access, alias.user, password, alias.description, alias.library);
    Wipe(password);
  } else {
    WriteStringValue("Settings", "StartupAlias", "");
    ShowMessagesWindow();
    AppendMessage("%BVTClient-E-NOALIAS, Startup Alias \"" + settings.StartupAlias + "\" not found");
  }
  return 0;
}

// ---- messages -----------------------------------------------------------------

void CBuildClientApp::AppendMessage(const std::string& text) {
  ShowOutput();  // output lines that came before
  // A server's text is one journal line whatever it holds.
  forms::GetJournal().Add(forms::JournalKind::Note, "bvt message: " + platform::EscapeControlCharacters(text, false));
  if (frame_ && frame_->messages()) frame_->messages()->Append(text);
}

std::size_t CBuildClientApp::QueueOutput(std::string_view line) {
  std::lock_guard<std::mutex> lock(output_mutex_);
  output_.append(line);
  output_.append("\r\n");
  if (output_.size() > 2 * CMessageFrame::kTail) {
    // The oldest whole lines go; what is left is still more than the tail.
    const std::size_t at = output_.find("\r\n", output_.size() - CMessageFrame::kTail);
    output_.erase(0, at == std::string::npos ? output_.size() : at + 2);
  }
  return output_.size();
}

void CBuildClientApp::ShowOutput() {
  std::string lines;
  {
    std::lock_guard<std::mutex> lock(output_mutex_);
    lines.swap(output_);
  }
  if (lines.empty()) return;
  forms::Journal& journal = forms::GetJournal();
  if (journal.enabled() && journal_budget_ > 0) {
    for (std::size_t at = 0; at < lines.size() && journal_budget_ > 0;) {
      const std::size_t end = lines.find("\r\n", at);
      const std::size_t length = end - at;
      journal.Add(forms::JournalKind::Note,
                  "bvt message: " + platform::EscapeControlCharacters(lines.substr(at, length), false));
      journal_budget_ = length < journal_budget_ ? journal_budget_ - length : 0;
      if (journal_budget_ == 0) journal.Add(forms::JournalKind::Note, "bvt output: further lines are not journalled");
      at = end + 2;
    }
  }
  if (frame_ && frame_->messages()) frame_->messages()->AppendLines(lines);
}

void CBuildClientApp::ShowMessagesWindow() {
  if (!frame_ || !frame_->messages()) return;
  CMessageFrame* m = frame_->messages();
  AfterModal([m] {
    if (m->WindowState() == forms::vbMinimized) m->SetWindowState(forms::vbNormal);
    m->Show();
    m->ZOrder(forms::vbBringToFront);
  });
}

void CBuildClientApp::EraseMessages() {
  if (frame_ && frame_->messages()) frame_->messages()->text.SetText("");
}

// ---- settings -----------------------------------------------------------------

void CBuildClientApp::SaveAllSettings() {
  SaveBuildSettings(settings.build);
  SaveGeneratorSettings(settings.generator);
  if (frame_) {
    WindowPlacement p;
    const int px = forms::Screen().TwipsPerPixelX, py = forms::Screen().TwipsPerPixelY;
    // The normal rectangle, also of a maximised or minimised frame.
    const auto r = frame_->NormalRectangle();
    p.rect[0] = r[0] / px;
    p.rect[1] = r[1] / py;
    p.rect[2] = (r[0] + r[2]) / px;
    p.rect[3] = (r[1] + r[3]) / py;
    const int state = frame_->WindowState();
    p.showState = state == forms::vbNormal      ? 1
                  : state == forms::vbMaximized ? 2
                  : frame_->RestoresMaximised() ? 4
                                                : 3;
    SaveWindowPlacement(p);
    BarState bars;
    bars.toolbar = frame_->ToolbarVisible();
    bars.status_bar = frame_->StatusBarVisible();
    bars.toolbar_edge = frame_->ToolbarDockEdge();
    bars.toolbar_floating = frame_->ToolbarFloating();
    bars.float_x = frame_->toolbar.Left / px;
    bars.float_y = frame_->toolbar.Top / py;
    bars.float_width = frame_->FloatingToolbarWidth() / px;
    SaveBarState(bars);
  }
}

void CBuildClientApp::AddToRecentFileList(const std::string& path) {
  std::error_code ec;
  const std::string full = fs::absolute(path, ec).lexically_normal().string();
  if (ec || full.empty()) return;
  std::erase(recentFiles, full);
  recentFiles.insert(recentFiles.begin(), full);
  if (recentFiles.size() > kRecentFiles) recentFiles.resize(kRecentFiles);
  recent_changed_ = true;
}

void CBuildClientApp::StoreWorkingDirectory(const std::string& dir) {
  settings.WorkingDirectory = dir;
  WriteStringValue("Settings", "WorkingDirectory", dir);
}

}  // namespace voltane
