// The state of one generation job: its module, prefix and kind, its mode, the
// mode of each output file and the status lines of its log.
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "design/generator/driver/settings.h"

namespace generator {

inline constexpr std::string_view kDictionaryJob = "DICTIONARY_OBJECT";

// The output files whose earlier version decides their file mode.
enum class JobFile {
  ControlModule,       // C.BAS
  Form,                // B.FRM
  DatabaseModule,      // O.BAS
  EntityClass,         // D.CLS
  TpClientModule,      // T.BAS
  TaskFile,            // server T.<ext 1>
  AsciiWorkspace,      // server W.<ext 2>
  ConvertedWorkspace,  // server W.<ext 3>
  ConversionFile,      // server C.<ext 4>
  ReadServer,          // server R.<ext 4>
  WriteServer,         // server W.<ext 4>
  WebLayout,           // L.ALX
  WebPage,             // H.HTM
};
inline constexpr size_t kJobFileCount = 13;

struct JobContext {
  std::string CurrentModule;
  std::string ModulePrefix;
  std::string JobKind;
  std::string JobMode;
  // Table names of the dictionary job (the request's values after
  // DICTIONARY_OBJECT).
  std::vector<std::string> DictTables;
  // "OLD" or "NEW" per JobFile; the dictionary class takes the job mode.
  std::array<std::string, kJobFileCount> FileModes;
  std::array<std::string, 4> ServerExtensions;
  // Each entry is CR LF followed by a text beginning "Log status: ".
  std::string LogStatusLines;
  std::chrono::system_clock::time_point StartTime{};
  // Lets the user interface run (repaints, input) between the job's reads,
  // lines and steps; empty where nothing is shown.
  std::function<void()> pump_events;

  bool IsDictionaryJob() const { return JobKind == kDictionaryJob; }
  const std::string& FileMode(JobFile f) const { return FileModes[static_cast<size_t>(f)]; }
  void AddStatusLine(std::string_view text);
};

// The server extension set of `server_env` (empty texts for an unknown code).
std::array<std::string, 4> ServerExtensionSet(std::string_view server_env);

// The file that the job's file mode test looks for, as the request's folder
// text names it (messages and logs), and as a file of this machine.
std::string JobFileText(const GenerationSettings& settings, const JobContext& job, JobFile file);
std::filesystem::path JobFilePath(const GenerationSettings& settings, const JobContext& job, JobFile file);

// The main file of the job whose absence turns job mode OLD into NEW:
// C.BAS, L.ALX for web clients, <Dataset>Y.CLS for the dictionary job.
std::string JobMainFileText(const GenerationSettings& settings, const JobContext& job);
std::filesystem::path JobMainFile(const GenerationSettings& settings, const JobContext& job);

// Whether a design module's name or a log prefix may name files: printable
// characters only, and none that a file name cannot hold (\ / : * ? " < > |).
// A module name comes from the request, a prefix from the design database;
// anything else could make a file of another name or another folder.
bool IsFileNameText(std::string_view text);

// The text with every byte outside the printable characters written as
// \xNN, so that a message can show a refused name.
std::string ShownText(std::string_view text);

// Decides the job mode and every file mode of a job (design read done).
void DecideFileModes(const GenerationSettings& settings, JobContext& job);

// The message for the first earlier file that a job in mode OLD would read
// (file modes decided) and that is no regular file but a link, a folder, a
// device or a pipe; empty when there is none. Such a job reads and writes
// nothing.
std::string EarlierFileFault(const GenerationSettings& settings, const JobContext& job);

}  // namespace generator
