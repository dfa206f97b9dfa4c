// Creation of a design database from a table-structure file with the
// system's own loader, for batch runs (the demo job and its tests).
#pragma once

#include <filesystem>
#include <string>

namespace utility {

// Creates the design database `database` (a database file, replaced when it
// exists) and loads every table of `structure_without_ext`.IMP into it
// ("DATA_TO_DBASE"), signed in as `user`. No one answers the loader's
// questions in a batch run: a failed CREATE TABLE interrupts the load and a
// failed row is a failure of the run. Returns an empty text on success, else
// what failed. The ODBC driver manager must know the SQLite driver.
std::string LoadDesignDatabase(const std::filesystem::path& structure_without_ext,
                               const std::filesystem::path& database, const std::string& user,
                               const std::string& password);

}  // namespace utility
