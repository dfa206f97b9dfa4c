// The server side of a project in a dataset with a TP environment: the
// dataset's setup script (made with the first server project, its
// "TPEnvironment=" line naming the environment for good), the server
// command, build and TP definition files of a new project for each
// environment family, and the list of those files that deleting the
// project removes.
#pragma once

#include <string>
#include <vector>

namespace platform::forms {
class Form;
}

namespace project {

// The position of a TP environment text among the seven; -1 for none.
int TpEnvironmentIndex(const std::string& text);

// The four information lines of an environment (index 0 to 6), joined by
// CR LF; empty for any other index.
std::string TpEnvironmentInfo(int index);

// The file-name suffixes of the server files.
enum class Role {
  Setup,
  Create,
  Delete,
  Start,
  Stop,
  Build,
  Task0Group,
  TaskGroup,
  ProcGroup,
  ClientDll,
  Task0Tasks,
  BuildDebug,
  BuildNoDebug,
  Application
};
std::string ServerFileSuffix(Role role, bool long_names);

// The signed-in dataset's TP environment as its setup file names it: the
// text after "TPEnvironment=" of the first setup file found, "" when the
// dataset has none. `found` tells whether a file exists; `file` is its path
// (or the last name tried).
std::string DatasetTpEnvironment(bool& found, std::string& file);

// Makes the project's server files for the environment text `tp_env` (and
// the dataset's setup file when the dataset has none of this environment):
// "Y" when every file was made, "N" after a message. Sets gVsProject.
// `window`, the New Project window, is drawn again once the summary box has
// gone, before the files are written.
std::string MakeServerFiles(const std::string& project, const std::string& tp_env, const std::string& version,
                            platform::forms::Form& window);

// The server files of project `project` in the environment `tp_env`, in
// the order of removal (Windows-style paths); empty for no environment.
std::vector<std::string> ServerFilesOf(const std::string& project, const std::string& tp_env);

}  // namespace project
