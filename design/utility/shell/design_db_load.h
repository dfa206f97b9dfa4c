// Creation of a design database from a table-structure file with the
// system's own loader, for batch runs (the demo job and its tests).
#pragma once

#include <filesystem>
#include <string>

namespace utility {

// Loads every table of `structure_without_ext`.IMP ("DATA_TO_DBASE") into the
// design database of `data_source` (a database file, created when it does
// not exist, or an ODBC data source name), signed in as `user`. No one answers the loader's
// questions in a batch run: a failed CREATE TABLE interrupts the load and a
// failed row is a failure of the run. Returns an empty text on success, else
// what failed. The ODBC driver manager must know the driver.
std::string LoadDesignDatabase(const std::filesystem::path& structure_without_ext,
                               const std::string& data_source, const std::string& user,
                               const std::string& password);

// The same load for the person creating a new dataset: the loader's
// messages and questions go to the person. When the person interrupts the
// load, the text is "Error during insert of data into the chosen
// database."; any other failure gives what LoadDesignDatabase gives.
std::string LoadNewDatasetDatabase(const std::filesystem::path& structure_without_ext,
                                   const std::string& data_source, const std::string& user,
                                   const std::string& password);

}  // namespace utility
