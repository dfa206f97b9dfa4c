// The Windows directory: the folder that holds the settings files the design
// tools and the router read (PRAVIK_31F.INI, WIN.INI, the registry hives).
#pragma once

#include <filesystem>

namespace platform {

// The folder named by the environment variable WINDIR, or else a per-user
// configuration folder ($XDG_CONFIG_HOME/pravik/windows, falling back to
// $HOME/.config/pravik/windows). The folder is created when it is missing.
std::filesystem::path WindowsDirectory();

// The per-user runtime folder used for lock files and other state that must
// not outlive the machine's session ($XDG_RUNTIME_DIR/pravik, else a folder
// under the temporary directory named for the user). Created when missing.
std::filesystem::path RuntimeDirectory();

}  // namespace platform
