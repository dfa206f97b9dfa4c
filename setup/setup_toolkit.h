// The setup toolkit of this platform, under QBX-SETUP: dialogs are answered
// from a response file or standard input, the INF file lists the files of
// each section, the copy engine copies them, the registry stand-in records
// the keys and the program group is a section of PROGMAN.INI in the Windows
// directory.
//
// Command line: qbx-setup [--response FILE] [--source DIR]
//   --response  the answers (default: standard input)
//   --source    the package folder: where qbx.inf is read and the files are
//               copied from (STF_SRCDIR; default: the current directory)
//
// Answers, one line per dialog shown, blank lines and lines starting with
// "#" skipped:  [DIALOG] EVENT [TEXT]
//   DIALOG  the dialog's number; when given it must be the dialog shown
//   EVENT   CONTINUE, EXIT, CANCEL or BACK (any text: DLGEVENT)
//   TEXT    dialog 2500: the check boxes, ON or OFF each; dialog 300: the
//           directory (the rest of the line). Without it the dialog's
//           initial values stand.
//
// INF file: "[SECTION]" lines, then one file name a line (";" starts a
// comment). A name is a plain file name of the source directory.
#pragma once

#include <cstdio>
#include <filesystem>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/qbx_setup.h"

namespace setup::qbx {

using InfSections = std::map<std::string, std::vector<std::string>>;

// The sections of an INF file (names compared without regard to case are
// kept as upper case); nullopt, with `error` set, for a file that is not
// one.
std::optional<InfSections> ParseInf(std::string_view text, std::string* error = nullptr);

struct Answer {
  int dialog = -1;  // -1: not given
  std::string event;
  std::optional<std::string> text;
};
// One answer line; nullopt for a line that is blank or a comment, or that
// is no answer (`error` set then).
std::optional<Answer> ParseAnswer(std::string_view line, std::string* error = nullptr);

// A Windows-style path ("C:\QBX\") or a native one, as a native path.
std::filesystem::path NativePath(const std::string& path);

class ConsoleSetupHost : public SetupHost {
 public:
  // Prompts and the frame go to `out`, messages to `err`.
  ConsoleSetupHost(std::FILE* out = stdout, std::FILE* err = stderr);
  ~ConsoleSetupHost() override;

  int PlatformId() override { return 2; }  // this platform counts as Windows NT
  bool IsAdministrator() override;
  void MessageBox(const std::string& text, const std::string& caption) override;
  std::string CurrentDirectory() override;
  std::string WindowsDirectory() override;
  std::string SystemDirectory() override;
  bool LoadRegistryLibrary() override { return true; }
  void FreeRegistryLibrary() override {}
  bool RegSetDefaultValue(const std::string& key, const std::string& value) override;
  std::string RegGetDefaultValue(const std::string& key) override;

  int InitializeFrame(const std::string& command_line) override;
  void SetFrameTitle(const std::string& title) override;
  bool FSetBitmap(const std::string&, int) override { return true; }
  bool FOpenInf(const std::string& path) override;
  bool FDoDialogExt(const std::string& library, int dialog, const std::string& procedure, int help_dialog,
                    const std::string& help_procedure) override;
  bool FKillNDialogs(int count) override;
  std::size_t CbGetSymbolValue(const std::string& name, char* out, std::size_t size) override;
  bool FSetSymbolValue(const std::string& name, const std::string& value) override;
  bool FAddListItem(const std::string& name, const std::string& item) override;
  unsigned UsGetListLength(const std::string& name) override;
  std::string CbGetListItem(const std::string& name, unsigned item) override;
  bool FValidDir(const std::string& path) override;
  bool FCreateDir(const std::string& path) override;
  int HShowWaitCursor() override { return ++cursor_; }
  bool FRestoreCursor(int previous) override;
  void ResetCopyList() override { copies_.clear(); }
  bool FAddSectionFilesToCopyList(const std::string& section, const std::string& source,
                                  const std::string& destination) override;
  int GrcCopyFilesInCopyList() override;
  bool FCreateProgManGroup(const std::string& group, const std::string& path, int flag) override;
  bool FShowProgManGroup(const std::string&, const std::string&, int) override { return true; }
  bool FCreateProgManItem(const std::string& group, const std::string& item, const std::string& command_line,
                          int flag) override;
  void TerminateFrame() override {}
  void TerminateInstall() override {}
  bool ProcessMessages() override;

 private:
  struct Copy {
    std::filesystem::path from, to_dir;
  };
  std::FILE* out_;
  std::FILE* err_;
  std::unique_ptr<std::istream> own_input_;
  std::istream* input_ = nullptr;
  std::string source_;
  InfSections inf_;
  std::map<std::string, std::string> symbols_;
  std::map<std::string, std::vector<std::string>> lists_;
  std::vector<Copy> copies_;
  int dialogs_open_ = 0;
  int cursor_ = 0;
  std::string group_;
  // The next answer; nullopt at the end of the answers or on a bad line.
  std::optional<Answer> NextAnswer();
};

}  // namespace setup::qbx
