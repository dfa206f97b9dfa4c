// Files of the open project named as the settings name them (Windows form,
// "C:\PRAVIK\KIVROD\PROJ\DEMOM.VBP") or natively: found without regard to
// case, removed with errors ignored, copied, and the main window's progress
// indicator that a long file operation advances.
#pragma once

#include <filesystem>
#include <string>

namespace project_files {

// The native path of a file, an existing one found without regard to case.
std::filesystem::path NativeFile(const std::string& path);
// True when a file (not a folder) of that name exists.
bool FileExists(const std::string& path);
// Removes the file; errors and a missing file are ignored.
void RemoveFileQuietly(const std::string& path);
// Copies `from` over `to` (an existing file is replaced); false on failure.
bool CopyFileOver(const std::string& from, const std::string& to);

// A name that may stand as one file name inside a project folder: not
// empty, no path separator, drive colon, wildcard, quote, control
// character or "..".
bool SafeFileNamePart(const std::string& name);

// One unit of a long file operation: the indicator's text turns white once
// it shows more than 44 percent, gVvProgressPercent grows by
// gVvProgressStep and is shown while it stays below 100.
void AdvanceProgress();

}  // namespace project_files
