#include "setup/qbx_setup.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace setup::qbx {

int DialogEventCode(const char* event) {
  int sum = 0;
  if (event[0]) sum = static_cast<signed char>(event[0]) + static_cast<signed char>(event[1]);
  return static_cast<std::int16_t>(sum);
}

namespace {

constexpr int kContinue = 146, kExit = 157, kCancel = 132, kBack = 131;

const char kEndCaption[] = "that's the end of the installation";

// Ends the program with an exit code, from anywhere in the script.
struct Exit {
  int code;
};

class Installer {
 public:
  Installer(SetupHost& host) : h_(host) {}

  int Run(const std::string& command_line) {
    try {
      Main(command_line);
    } catch (const Exit& e) {
      return e.code;
    }
    return 0;
  }

 private:
  SetupHost& h_;
  bool nt_ = false, win95_ = false;
  bool router_ = false, odbc_ = false;
  bool fatal_ = false;
  bool registry_loaded_ = false;
  bool frame_up_ = false;
  std::string setup_dir_, source_dir_, dest_dir_ = "C:\\QBX\\", windows_dir_, system_dir_;

  void Main(const std::string& command_line) {
    int id = h_.PlatformId();
    if (id == 1) win95_ = true;
    else if (id == 2) nt_ = true;
    else Refuse("You have to be in Windows32 environment to do QBX-SETUP");
    if (nt_ && !h_.IsAdministrator()) Refuse("You have to be in the ADMINISTRATOR-Group to do QBX-SETUP");

    // A command line or answers file the frame cannot take is a failure:
    // nothing was installed, and a calling script must not take it for done.
    if (h_.InitializeFrame(command_line) <= 0) throw Exit{1};
    frame_up_ = true;
    setup_dir_ = h_.CurrentDirectory();

    if (h_.LoadRegistryLibrary()) {
      registry_loaded_ = true;
      Install();
    }
    Closing();
  }

  [[noreturn]] void Refuse(const char* text) {
    h_.MessageBox(text, kEndCaption);
    throw Exit{1};
  }

  void Install() {
    if (!h_.FSetBitmap(kDialogLibrary, 1)) FatalError();
    char title[128];
    std::snprintf(title, sizeof title, nt_ ? "QBX (%s) for Windows NT" : "QBX (%s) for Windows 95", kVersion);
    h_.SetFrameTitle(title);
    if (!h_.FOpenInf(setup_dir_ + kInfFile)) FatalError();
    windows_dir_ = h_.WindowsDirectory();
    system_dir_ = h_.SystemDirectory();
    source_dir_ = Symbol("STF_SRCDIR", 256);

    Welcome();
    Components();
    Destination();
    PlanCopies();

    if (int rc = h_.GrcCopyFilesInCopyList(); rc > 0) FatalError();
    int cursor = h_.HShowWaitCursor();
    // A run time without its installation directory recorded cannot find
    // its files: a failed write is a failed installation.
    if (!h_.RegSetDefaultValue(kRootKey, dest_dir_) || !h_.RegSetDefaultValue(kVersionKey, kVersion)) FatalError();
    // The router's journal root and its one journal disk, a folder of the
    // installation, so that CREATE JOURNAL works from the first command. What
    // an operator set before (a journal of an earlier installation) stays.
    if (router_) {
      const std::string journal = WithSeparator(dest_dir_ + kJournalFolder);
      for (const char* key : {kJournalKey, kJournalDisksKey}) {
        if (!h_.RegGetDefaultValue(key).empty()) continue;
        if (!h_.FCreateDir(journal) || !h_.RegSetDefaultValue(key, journal)) FatalError();
      }
    }
    if (!h_.FCreateProgManGroup(kProgramGroup, "", 1)) FatalError();
    if (!h_.FShowProgManGroup(kProgramGroup, "1", 1)) FatalError();
    // The router's program is "qbx" on this platform.
    if (!h_.FCreateProgManItem(kProgramGroup, "QBX", dest_dir_ + "qbx", 1024)) FatalError();
    if (!h_.FCreateProgManItem(kProgramGroup, "Readme", dest_dir_ + (nt_ ? "readment.txt" : "readme95.txt"), 1024))
      FatalError();
    if (!h_.FRestoreCursor(cursor)) FatalError();
    UnloadRegistry();
  }

  // ---- dialogs ---------------------------------------------------------

  // Shows a dialog and answers the code of the event it ended with.
  int Dialog(int id, const char* procedure, int help = 0) {
    if (!h_.FDoDialogExt(kDialogLibrary, id, procedure, help, help ? "FHelpDlgProc" : "")) FatalError();
    if (!h_.ProcessMessages()) FatalError();
    return DialogEventCode(Symbol("DLGEVENT", 15).c_str());
  }

  void Kill(int count) {
    if (!h_.FKillNDialogs(count)) FatalError();
  }

  std::string Symbol(const char* name, std::size_t size) {
    std::string buf(size, '\0');
    std::size_t n = h_.CbGetSymbolValue(name, buf.data(), size);
    if (n >= size) FatalError();
    buf.resize(n);
    return buf;
  }

  void SetSymbol(const char* name, const std::string& value) {
    if (!h_.FSetSymbolValue(name, value)) FatalError();
  }

  void Welcome() {
    for (;;) {
      int code = Dialog(100, "FInfoDlgProc", 900);
      if (code == kContinue) {
        Kill(1);
        return;
      }
      if (code == kCancel || code == kExit) AskQuit();
    }
  }

  void Components() {
    SetSymbol("CheckItemsIn", "");
    if (!h_.FAddListItem("CheckItemsIn", "OFF") || !h_.FAddListItem("CheckItemsIn", "OFF")) FatalError();
    for (;;) {
      int code = Dialog(2500, "FCheckDlgProc");
      // The latest choice is the one that counts.
      router_ = odbc_ = false;
      unsigned count = h_.UsGetListLength("CheckItemsOut");
      for (unsigned i = 1; i <= count; ++i) {
        if (h_.CbGetListItem("CheckItemsOut", i) != "ON") continue;
        if (i == 1) router_ = true;
        else odbc_ = true;
      }
      if (!router_ && !odbc_) code = DialogEventCode("EXIT");
      if (code == kCancel || code == kContinue) {
        Kill(1);
        return;
      }
      if (code == kExit) AskQuit();
    }
  }

  static std::string WithSeparator(const std::string& path) {
    if (path.empty() || path.back() == '\\' || path.back() == '/') return path;
    bool windows = path.find('\\') != std::string::npos || (path.size() >= 2 && path[1] == ':');
    return path + (windows ? '\\' : '/');
  }

  void Destination() {
    for (;;) {
      SetSymbol("EditTextIn", dest_dir_.substr(0, dest_dir_.size() - 1));
      SetSymbol("EditFocus", "END");
      for (;;) {
        int code = Dialog(300, "FEditDlgProc", 900);
        if (code == kExit) {
          AskQuit();
          continue;
        }
        if (code == kBack || code == kCancel) {
          Kill(1);
          break;  // the step starts over
        }
        std::string text = Symbol("EditTextOut", 256);
        if (text.empty() || !h_.FValidDir(text)) {
          ShowBadPath();
          continue;
        }
        dest_dir_ = WithSeparator(text);
        if (dest_dir_ == source_dir_) {
          ShowBadPath();
          continue;
        }
        Kill(1);
        return;
      }
    }
  }

  void ShowBadPath() {
    for (;;) {
      int code = Dialog(6400, "FInfo0DlgProc");
      if (code == kCancel || code == kContinue) {
        Kill(1);
        return;
      }
      if (code == kExit) AskQuit();
    }
  }

  void AskQuit() {
    for (;;) {
      int code = Dialog(200, "FQuitDlgProc", 900);
      if (code == kCancel || code == kContinue) {
        Kill(1);
        return;
      }
      if (code == kExit) {
        Kill(-1);
        End();
      }
    }
  }

  void PlanCopies() {
    int cursor = h_.HShowWaitCursor();
    h_.ResetCopyList();
    auto add = [&](const char* section, const std::string& to) {
      if (!h_.FAddSectionFilesToCopyList(section, source_dir_, to)) FatalError();
    };
    if (odbc_) {
      add("QBX_ZYQ", dest_dir_);
      add("QBX_ZYQSYS", dest_dir_);
      add("QBX_ZYQSYS", system_dir_);
    }
    if (router_) {
      add("QBX_BASE300", dest_dir_);
      if (nt_ || win95_) add("WIN32_SYSTEM", windows_dir_);
      add("QBX_EXAMPLES", WithSeparator(dest_dir_ + "examples"));
    }
    if (!h_.FRestoreCursor(cursor)) FatalError();
  }

  void Closing() {
    while (Dialog(700, "FQuitDlgProc", 900) != kContinue) {
    }
    Kill(-1);
    End();
  }

  [[noreturn]] void FatalError() {
    if (!fatal_) {
      fatal_ = true;
      if (h_.FKillNDialogs(-1)) {
        for (;;) {
          if (!h_.FDoDialogExt(kDialogLibrary, 400, "FInfo0DlgProc", 0, "")) break;
          h_.ProcessMessages();
          std::string event(15, '\0');
          std::size_t n = h_.CbGetSymbolValue("DLGEVENT", event.data(), event.size());
          if (n >= event.size()) break;
          int code = DialogEventCode(event.c_str());
          if (code == kCancel || code == kContinue) {
            h_.FKillNDialogs(1);
            break;
          }
        }
      }
    }
    // An installation that failed says so in its exit code.
    End(1);
  }

  [[noreturn]] void End(int code = 0) {
    if (frame_up_) {
      h_.TerminateFrame();
      h_.TerminateInstall();
    }
    UnloadRegistry();
    throw Exit{code};
  }

  void UnloadRegistry() {
    if (registry_loaded_) {
      h_.FreeRegistryLibrary();
      registry_loaded_ = false;
    }
  }
};

}  // namespace

int RunQbxSetup(SetupHost& host, const std::string& command_line) { return Installer(host).Run(command_line); }

}  // namespace setup::qbx
