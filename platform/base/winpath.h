// Windows-style paths as they stand in settings files, request files and
// registry values ("C:\PRAVIK\KIVROD\DATA", "..\TEMPLATE\BBLOCK") are turned
// into native paths here, and native paths back into the Windows form, so
// that the rest of the code never looks at a backslash or a drive letter.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// A drive letter maps to the folder named by the environment variable
// PRAVIK_DRIVE_<LETTER> (for example PRAVIK_DRIVE_C=/srv/pravik); a drive
// with no mapping stands for the root folder. UNC prefixes (\\host\share)
// map to the folder named by PRAVIK_UNC_ROOT, or /mnt when unset.
std::filesystem::path FromWindowsPath(std::string_view windows_path);

// The Windows form of a native path: separators become backslashes; an
// absolute path under a mapped drive folder gets that drive letter back.
// Relative paths stay relative.
std::string ToWindowsPath(const std::filesystem::path& native);

// True when the text looks like a Windows path (drive letter or backslash).
bool IsWindowsStylePath(std::string_view text);

}  // namespace platform
