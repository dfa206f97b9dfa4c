// The lists of one table import and their conflict rules: every table and
// column of the import gets a conflict marker, and the names the user
// settles reach the loader through the lists (structure_file.h:
// gVtImpTables is the table list, gVtImpColumns the
// column list, both with rows from 1).
#pragma once

#include <string>

#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/structure_file.h"

namespace dbobjects {

// The table being edited in the conflict editor: the five fields of a table
// row, field 1 the table name.
extern design::CatalogRow gVtImpEditTable;
// Whether the rows of the chosen tables are imported too.
extern bool gVbImportData;

// The table name test against the design dictionary: kind "SHORT" (spaces,
// then the short name in upper case) or "LONG" (spaces without a quote
// character, then the long name as given). 0 when the test ran, -1 when the
// database failed or the kind is neither word.
int CheckTable(const std::string& name, const std::string& kind, std::string& marker);
// The column name test: spaces only, no database access.
void CheckColumn(const std::string& name, const std::string& kind, std::string& marker);
// The first conflict check over both lists; 0, or -1 after a failed
// CheckTable (its message shown).
int CheckImportConflicts();
// The two-line text of a marker for a "TABLE" or a "COLUMN".
std::string ConflictInfo(const std::string& marker, const std::string& kind);

}  // namespace dbobjects
