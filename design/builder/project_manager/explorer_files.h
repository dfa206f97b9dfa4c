// What the explorer's readers share: the text of a project file, a value
// written into SQL text, and the box of a failed design-database read.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::forms {
class Control;
}

namespace project_manager {

// The lines of a file named by a Windows-style or native path (found
// without regard to case); nothing when it cannot be read.
std::optional<std::vector<std::string>> ReadProjectTextFile(const std::string& path);
// The value behind `label` in a main form file less its quotes; `fallback`
// when the line is missing or the file cannot be read.
std::string FormConstant(const std::string& frm, const std::string& label, const std::string& fallback);
// Whether a file named by a Windows-style or native path exists (found
// without regard to case).
bool ProjectFileExists(const std::string& path);
// The file names of a directory, in the order of its listing.
std::vector<std::string> DirectoryFiles(const std::string& dir);
// `value` as the inside of an SQL text literal: every single quote doubled.
std::string SqlText(const std::string& value);
// The exclamation box titled gVsAppTitle: `heading`, a line break and the
// design database's error text.
void ShowDbError(const std::string& heading);
// Gives `control` the focus when it can take it (a window not shown yet
// cannot): the explorer's trees take the focus back after their actions.
void FocusQuietly(platform::forms::Control& control);

}  // namespace project_manager
