// What every generation request of the builder shares with the generator
// TELMIR: the request file's lines, the design database's base language,
// the test for a running generator and its start, with the design-database
// password handed over on its standard input (never on its command line, in
// the request or in a log).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/shell/launcher.h"

namespace project_files {

// The entry of the Dictionary OLE Server's job in the generation status window.
inline constexpr char kDictionaryJob[] = "Dictionary OLE Server";

// The values of a request file. `modules` gives the "MODULE" lines, written
// first in their order; the thirteen key lines follow ("DATABASE" always
// empty), each ending CR LF.
struct GenerationRequest {
  std::vector<std::string> modules;
  std::string dataset, data_source, user, user_language, generation_mode, template_directory, server_source,
      server_environment, template_version, task_group_suffix, proc_group_suffix, project_type;
};
std::string RequestFileText(const GenerationRequest& request);

// base_language of the design database's system row, as stored (right
// trimmed); none when it cannot be read ("ENG" is then written). The read
// is rolled back.
std::optional<std::string> ReadBaseLanguage();

// Whether the generator runs: its window is open (it is brought to the front).
bool GeneratorRunning();

// Starts TELMIR from the WOLKexeDirectory for the open project with the
// client source directory `client_directory`: the argument text is the
// project name, ",," and the directory, and the password gVsDbPassword,
// ended by CR LF, is written to its standard input, which is then closed.
// A started generator is waited for, at most 10 seconds, until its window
// is open or it has ended: a status window that checks its log at once
// must see it running or done, never one still coming up.
platform::shell::LaunchResult StartGenerator(const std::string& client_directory);
// The message of a start that failed.
std::string GeneratorStartFailure(const platform::shell::LaunchResult& result);

// The generator's server environment code of a project: empty for a
// client-only project and for a text that is none of the seven.
std::string ServerEnvironmentCode(const std::string& project_type, const std::string& tp_environment);

// Deletes every file of `directory` named `name` without regard to case.
void RemoveFileNoCase(const std::string& directory, const std::string& name);

}  // namespace project_files
