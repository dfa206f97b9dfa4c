// The demo dataset KIVROD as the installation delivers it: its settings in
// PRAVIK_31F.INI of the Windows directory (global keys and the dataset's
// block), its directory tree, the dataset-information files and its design
// database loaded from DSETINFO\KIVROD.IMP, with a pristine copy beside it.
// Creating it again resets everything to the delivered state.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace utility {

inline constexpr const char* kDemoDataset = "KIVROD";

// Loads a table-structure file (its path without ".IMP") into a new design
// database at `database` (a file path), signed in as `user` with `password`;
// returns an empty text on success, else what failed.
using StructureLoader = std::function<std::string(
    const std::filesystem::path& structure_without_ext, const std::filesystem::path& database,
    const std::string& user, const std::string& password)>;

struct DemoDatasetResult {
  bool ok = false;
  std::string message;                       // what failed
  std::filesystem::path settings_file;       // PRAVIK_31F.INI written
  std::filesystem::path design_database;     // the loaded design database
  std::vector<std::filesystem::path> directories;  // the dataset's directories
};

// Creates the demo dataset under `root` from the shipped `templates` folder
// (design/templates: WINDOWS\PRAVIK_31F.INI with "{ROOT}" standing for the
// root in Windows form, DSETINFO, BBLOCK, PROJT, PELXXP). The settings file goes to the
// Windows directory (WINDIR). Whatever a previous run left under the paths
// the settings name is removed first. The database is loaded with the demo
// login that the settings hold ("DemoUserName=", "DemoPassword=").
DemoDatasetResult CreateDemoDataset(const std::filesystem::path& templates,
                                    const std::filesystem::path& root,
                                    const StructureLoader& load);

// The value of a settings key: the rest of the first line that contains the
// label (key with "="); nothing when no line has it.
std::optional<std::string> SettingValue(const std::vector<std::string>& lines,
                                        const std::string& label);

// The database directory of a dataset: its project directory up to and
// including the backslash of the first "\PROJ", followed by "DBASE".
std::string DatabaseDirectory(const std::string& project_directory);

}  // namespace utility
