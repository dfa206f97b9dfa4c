// A new dataset: its directory tree under the dataset-information directory
// (DefaultDatasetInfo=), its design database loaded from
// DSETINFO\NEW_DSET.IMP, and its block in the settings file, with the recent
// project entries PROJ1= to PROJ5= empty.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "design/utility/shell/demo_dataset.h"

namespace utility {

struct NewDatasetResult {
  bool ok = false;
  std::string message;                    // what was refused or failed
  std::string name;                       // the dataset name, in upper case
  std::filesystem::path design_database;  // the loaded design database
  std::vector<std::string> block;         // the lines added to the settings file
};

// Whether `name` (trimmed, upper-cased) can name a dataset: 1 to 8
// letters, digits or "_", the first a letter. The name becomes a folder,
// a file name and the prefix of the block's labels, so nothing else is
// taken.
bool ValidDatasetName(const std::string& name);

// The block of a dataset whose folder is `root` (Windows form, no
// trailing backslash): begin label, the keys of the dataset's design
// database (DBASE\NAME.MDB) and directories, EnableTp "N", PROJ1= to PROJ5=
// empty, end label.
std::vector<std::string> DatasetBlock(const std::string& name, const std::string& root);

// Creates the dataset `name` registered in `settings_file`: refused when the
// name is not valid, the settings have no DefaultDatasetInfo= or no
// "[...Datasets" line, the dataset is registered already, or its folder
// (DefaultDatasetInfo\NAME) exists. The design database is loaded by `load`
// with the login given; when that fails the new folder is removed again and
// the settings stay as they were. The settings file is rewritten in one
// step, the block inserted before the "[...Datasets" line.
NewDatasetResult CreateDataset(const std::filesystem::path& settings_file, const std::string& name,
                               const std::string& user, const std::string& password, const StructureLoader& load);

}  // namespace utility
