// QBX-SETUP, the installer of the router run time and of the ODBC driver
// over the router: a script over a setup toolkit (dialogs answered through
// the toolkit's symbols, an INF file, a copy list) and a few platform calls.
#pragma once

#include <cstddef>
#include <string>

namespace setup::qbx {

inline constexpr char kVersion[] = "QBX V3.1D (167)";
inline constexpr char kInfFile[] = "qbx.inf";
inline constexpr char kDialogLibrary[] = "mscuistf.dll";
inline constexpr char kProgramGroup[] = "QBX";
inline constexpr char kRootKey[] = "SOFTWARE\\Tarventcorp\\QBX\\ROOT";
inline constexpr char kVersionKey[] = "SOFTWARE\\Tarventcorp\\QBX\\Version";
// The journal root and disks: the folder "journal" of the installation.
inline constexpr char kJournalKey[] = "SOFTWARE\\Tarventcorp\\QBX\\JOURNAL";
inline constexpr char kJournalDisksKey[] = "SOFTWARE\\Tarventcorp\\QBX\\JOURNAL_DISKS";
inline constexpr char kJournalFolder[] = "journal";

// The toolkit and the platform, as the script uses them.
class SetupHost {
 public:
  virtual ~SetupHost() = default;

  // ---- platform ----
  virtual int PlatformId() = 0;  // 1 Windows 95, 2 Windows NT
  virtual bool IsAdministrator() = 0;
  virtual void MessageBox(const std::string& text, const std::string& caption) = 0;
  virtual std::string CurrentDirectory() = 0;  // with its trailing separator
  virtual std::string WindowsDirectory() = 0;  // the same
  virtual std::string SystemDirectory() = 0;   // the same
  virtual bool LoadRegistryLibrary() = 0;
  virtual void FreeRegistryLibrary() = 0;
  // Sets the default string value of the machine key `key`.
  virtual bool RegSetDefaultValue(const std::string& key, const std::string& value) = 0;
  // The default string value of the machine key `key`; empty when none.
  virtual std::string RegGetDefaultValue(const std::string& key) = 0;

  // ---- toolkit ----
  virtual int InitializeFrame(const std::string& command_line) = 0;  // > 0: the frame is up
  virtual void SetFrameTitle(const std::string& title) = 0;
  virtual bool FSetBitmap(const std::string& library, int id) = 0;
  virtual bool FOpenInf(const std::string& path) = 0;
  virtual bool FDoDialogExt(const std::string& library, int dialog, const std::string& procedure, int help_dialog,
                            const std::string& help_procedure) = 0;
  virtual bool FKillNDialogs(int count) = 0;  // 1: the top dialog, -1: all
  // Copies the value with its NUL into `out` when it fits; answers its
  // length either way.
  virtual std::size_t CbGetSymbolValue(const std::string& name, char* out, std::size_t size) = 0;
  virtual bool FSetSymbolValue(const std::string& name, const std::string& value) = 0;
  virtual bool FAddListItem(const std::string& name, const std::string& item) = 0;
  virtual unsigned UsGetListLength(const std::string& name) = 0;
  virtual std::string CbGetListItem(const std::string& name, unsigned item) = 0;  // from 1
  virtual bool FValidDir(const std::string& path) = 0;
  virtual bool FCreateDir(const std::string& path) = 0;  // with its parents; true when it is there
  virtual int HShowWaitCursor() = 0;
  virtual bool FRestoreCursor(int previous) = 0;
  virtual void ResetCopyList() = 0;
  virtual bool FAddSectionFilesToCopyList(const std::string& section, const std::string& source,
                                          const std::string& destination) = 0;
  virtual int GrcCopyFilesInCopyList() = 0;  // <= 0: done
  virtual bool FCreateProgManGroup(const std::string& group, const std::string& path, int flag) = 0;
  virtual bool FShowProgManGroup(const std::string& group, const std::string& command, int flag) = 0;
  virtual bool FCreateProgManItem(const std::string& group, const std::string& item, const std::string& command_line,
                                  int flag) = 0;
  virtual void TerminateFrame() = 0;
  virtual void TerminateInstall() = 0;
  // Processes pending window messages; false when a quit message came.
  virtual bool ProcessMessages() = 0;
};

// The event code of a dialog's event text: the sum of its first two
// characters as signed bytes, kept to 16 bits.
int DialogEventCode(const char* event);

// Runs the installer; answers the exit code.
int RunQbxSetup(SetupHost& host, const std::string& command_line);

}  // namespace setup::qbx
