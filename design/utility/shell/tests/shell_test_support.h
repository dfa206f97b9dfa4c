// What the shell's tests share: the shipped templates folder and the
// system's own loader as the structure loader of a dataset.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "design/utility/shell/design_db_load.h"

namespace utility::testing {

inline std::filesystem::path Templates() {
  const char* root = std::getenv("PRAVIK_SOURCE_DIR");
  return std::filesystem::path(root && *root ? root : PRAVIK_SOURCE_DIR) / "design" / "templates";
}

inline std::string Load(const std::filesystem::path& structure, const std::filesystem::path& database,
                        const std::string& user, const std::string& password) {
  return LoadDesignDatabase(structure, database.string(), user, password);
}

}  // namespace utility::testing
