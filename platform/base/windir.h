// The Windows directory: the folder that holds the settings files the design
// tools and the router read (PRAVIK_31F.INI, WIN.INI, the registry hives).
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The folder named by the environment variable WINDIR, or else a per-user
// configuration folder ($XDG_CONFIG_HOME/pravik/windows, falling back to
// $HOME/.config/pravik/windows). The folder is created when it is missing.
std::filesystem::path WindowsDirectory();

// The per-user runtime folder used for lock files and other state that must
// not outlive the machine's session (PRAVIK_RUNTIME_DIR, else
// $XDG_RUNTIME_DIR/pravik, else "pravik-run-<uid>" in the temporary
// directory). Created with mode 0700 when missing, and made private when it
// is ours; a folder that another user owns, or a link, is refused: the
// answer is then empty and `error` says why.
std::filesystem::path RuntimeDirectory(std::string* error = nullptr);

}  // namespace platform
