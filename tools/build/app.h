// The build client's application object: the settings, the alias list,
// the remembered remote passwords, the server operations object and its
// session, the build state, and the operations every window calls: start-up
// and exit, connecting and ending sessions, the build run and its output
// notices, the generator, and the documents opened from the server.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/appframe/frame.h"
#include "tools/build/aliases.h"
#include "tools/build/net/server.h"
#include "tools/build/settings.h"

namespace voltane {

class MDIFrameWnd;
class CDocWnd;

class CBuildClientApp {
 public:
  explicit CBuildClientApp(buildnet::ServerOptions options = {});
  ~CBuildClientApp();
  CBuildClientApp(const CBuildClientApp&) = delete;
  CBuildClientApp& operator=(const CBuildClientApp&) = delete;

  // The start-up sequence; false when the program ends at once (failed
  // password: exit code 0; first-run dialogue cancelled: 1; a print request
  // on the command line: 0 when it printed; a command-line request that
  // failed: 2).
  bool InitInstance(const appframe::CommandLineInfo& cmd);
  // The shell's request on the command line: a file opens as a file
  // document (true); a print request opens and prints it (false: the
  // program ends); a request that fails is told in a box (false).
  bool ProcessShellCommand(const appframe::CommandLineInfo& cmd);
  void ExitInstance();
  int exit_code() const { return exit_code_; }
  bool exited() const { return exited_; }

  // The close request of the main frame (Exit, close box).
  void OnClose();
  // Reads the alias file again into the emptied list, telling a missing or
  // broken file as at start-up; Cancel on a wrong format ends the program
  // (exited() is then true, see EndWithoutSaving).
  void ReloadAliasFile();
  // Ends the program at once, saving no setting and no document.
  void EndWithoutSaving();

  // Sessions.
  int ConnectSession(const std::string& node, int kind, const std::string& user, std::string& password,
                     const std::string& description, const std::string& library);
  int DisconnectSession();
  int ConnectStartupAlias();
  std::string RememberedPassword(const std::string& node, const std::string& user) const;
  // Wipes and drops every remembered remote password (at exit).
  void ForgetPasswords();

  // The messages window.
  void AppendMessage(const std::string& text);
  void ShowMessagesWindow();
  void EraseMessages();

  // Build runs.
  void OnStartBuild();
  void OnStopBuild();
  void ExecuteCommand(const std::string& text);
  void OnGenerate();
  bool FindDescriptionFile(std::string* name, const std::string& directory);
  bool FindLibraryDescriptionFile(std::string* name);
  // An output line of a build or a generation, from any thread: it waits
  // for ShowOutput. At most CMessageFrame::kTail bytes wait (twice that
  // before the oldest go): older lines would leave the window's tail anyway.
  // Answers how many bytes wait.
  std::size_t QueueOutput(std::string_view line);
  // Shows the waiting output lines in the messages window, in one change.
  void ShowOutput();
  // The notices of the build reader, handled on the user-interface thread.
  void OnBuildOutput(const std::string& line);
  void OnBuildComplete(int value);
  // The callbacks handed to the server's build (both on the build reader's
  // thread) and generation (on this thread): an output line waits for
  // ShowOutput, the completion value is posted to OnBuildComplete.
  void BuildOutputCallback(const char* text, std::uint32_t length);
  void BuildCompleteCallback(int value);
  void GenerateOutputCallback(const char* text, std::uint32_t length);
  // Stops the running build on the server; a stop that failed is told.
  void StopBuildRun();
  // A build or command started on the server: its notices are fetched
  // until it ends.
  void BuildStarted();
  // Shows the waiting output and runs what the build reader posted;
  // answers how many notices ran.
  int DrainNotices() {
    ShowOutput();
    return notices_.Drain();
  }

  // Documents.
  int OpenDescriptionFile(const std::string& name, bool fromLibrary, bool readOnly);
  CDocWnd* OpenDescriptionDocument(const std::string& temporary, const std::string& remote, bool readOnly);
  void CloseDescriptionFiles();
  void ViewRemoteFile(const std::string& filter, bool offerReadOnly);
  void OnOpenDescriptionFile();
  // The save-all-modified pass; false when the user cancelled.
  bool SaveAllModified();
  void CloseAllDocuments();

  void SaveAllSettings();
  // A local file opened or saved under a name: the first of the recent
  // files (at most five, each once), stored when the program ends.
  void AddToRecentFileList(const std::string& path);
  std::vector<std::string> recentFiles;
  void StoreWorkingDirectory(const std::string& dir);

  MDIFrameWnd* frame() const { return frame_.get(); }
  buildnet::CBuildServer& server() { return server_; }

  AppSettings settings;
  CAliasList aliases;
  std::string startupDirectory;
  bool firstRun = false;
  // The five switches of the Undocumented Options dialog.
  int Verbose = 1, BrowseOnEnter = 1, NoVersions = 1, LowercaseNames = 1, EnableMenus = 0;
  int BuildActive = 0;
  std::string CurrentDescriptionFile;
  int pendingReadOnly = 0;
  std::string lastAlias;  // the alias of the last Set Session OK

 private:
  void LoadAliasFile();
  bool ChooseAliasDirectory(std::string& directory);

  buildnet::CBuildServer server_;
  std::unique_ptr<MDIFrameWnd> frame_;
  std::map<std::pair<std::string, std::string>, std::string> passwords_;
  appframe::PostQueue notices_;
  std::mutex output_mutex_;
  std::string output_;  // waiting output lines, each ending with CR LF
  // Bytes of a build's or a generation's output that the journal records:
  // a long build's lines are shown, not all journalled.
  static constexpr std::size_t kJournalledOutput = 1u << 20;
  std::size_t journal_budget_ = 0;
  int exit_code_ = 0;
  bool exited_ = false;
  bool recent_changed_ = false;
};

}  // namespace voltane
