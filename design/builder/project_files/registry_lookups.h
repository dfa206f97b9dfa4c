// Registry look-ups of the builder: the installation directory of a
// program below HKEY_LOCAL_MACHINE.
#pragma once

#include <string>

namespace project_files {

// Reads the value "InstallDir" of `key` below HKEY_LOCAL_MACHINE: found -1
// and the value, or found 0 and the value left as it was.
void bldrGetInstallDir(const std::string& key, int& found, std::string& value);

}  // namespace project_files
