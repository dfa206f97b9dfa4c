// What the project procedures share: one call of the text-file edit engine
// answering its result letter, file look-ups and removals on the dataset's
// Windows-style paths, the message boxes of the builder and the main
// window's progress indicator.
#pragma once

#include <string>

namespace project {

inline constexpr const char* kCrLf = "\r\n";

// WOLK_EditTextFile with a value that is only read; returns the result letter.
std::string Edit(const std::string& replace, const std::string& infile, const std::string& workfile,
                 const std::string& newname, const std::string& scope, const std::string& command,
                 const std::string& search, const std::string& endsearch = "", const std::string& value = "");
// "TRY_OPEN": the file exists and can be read.
bool CanOpen(const std::string& file);
// The rest of the first line of `file` holding `label`; false when none.
bool RestOfLine(const std::string& file, const std::string& label, std::string& value);
// Removes a file (a Windows-style path, found without regard to case);
// false when it does not exist or cannot be removed.
bool RemoveFile(const std::string& file);
// Copies `from` over `to`; false when it fails.
bool CopyFile(const std::string& from, const std::string& to);

// A name that can stand as a file name in the dataset's directories: not
// empty, no path separator, drive colon, wildcard or other character that a
// file name cannot hold, and no "..".
bool SafeFileName(const std::string& name);

// Message boxes titled gVsAppTitle.
void Exclaim(const std::string& text);
void Inform(const std::string& text);
void Plain(const std::string& text);

// The progress indicator of the main window.
void Progress(int percent);
void ProgressWhite();
void ProgressBlack();

}  // namespace project
