// What the installer's tests read back and write.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/registry/registry.h"

namespace setup::qbx::fixture {

// The default value of a key of the machine hive.
inline std::optional<std::string> MachineDefault(const std::string& key) {
  return platform::registry::ReadString(platform::registry::HKEY_LOCAL_MACHINE, key, "");
}

inline void Write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace setup::qbx::fixture
