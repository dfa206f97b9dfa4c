// The system names files without regard to case ("NEW_DSET.IMP",
// "new_dset.imp"); on Linux an existing file or folder is found by comparing
// each path component without regard to ASCII case.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// ASCII case-insensitive comparison.
bool EqualsNoCase(std::string_view a, std::string_view b);

// The existing file or folder that matches every component of `p` without
// regard to case; an exact match is preferred. nullopt when none exists.
std::optional<std::filesystem::path> FindPathNoCase(const std::filesystem::path& p);

// Like FindPathNoCase, but when the last component does not exist, its parent
// is still resolved and the last component is kept as given, so that a new
// file is created beside its differently cased siblings' folder.
std::filesystem::path ResolvePathNoCase(const std::filesystem::path& p);

}  // namespace platform
