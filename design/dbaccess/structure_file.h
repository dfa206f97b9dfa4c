// The TableStructure File: table definitions and rows that move between ODBC
// databases, written by the catalog export and read by the loader.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "design/dbaccess/odbc_lib.h"

namespace design {

// --- the file format -------------------------------------------------------

enum class StructLineKind { kNone, kTable, kColumn, kForeignKey, kData };
StructLineKind ClassifyStructLine(const std::string& line);

struct StructTableLine {
  std::string name, short_name, description;
};
struct StructColumnLine {
  std::string name, short_name, description, data_type, scale, key_position;
};
struct StructForeignKeyLine {
  std::string target;
  std::array<std::string, 10> columns;  // 1..9
};

StructTableLine ParseTableLine(const std::string& line);
StructColumnLine ParseColumnLine(const std::string& line);
StructForeignKeyLine ParseForeignKeyLine(const std::string& line);
// Values of a data line; the number of values is the number of separators.
std::vector<std::string> SplitDataLine(const std::string& line);

std::string TableLineText(const StructTableLine& t);
std::string ColumnLineText(const StructColumnLine& c);
// With all nine source-column markers (empty ones included) when `all_nine`.
std::string ForeignKeyLineText(const StructForeignKeyLine& f, bool all_nine);

// The definition of a column line as statements and the dictionary take it.
struct StructColumnType {
  std::string word;      // CHAR, VARYING, WORD, INTEGER, QUAD, REAL, DOUBLE or DATE
  long long length = 0;  // CHAR and VARYING
  long long scale = 0;
};
// Checks the name, data type and scale of a column line (letters of the
// type in any case): a name that is not blank, one of the eight type words,
// a length of digits for CHAR and VARYING and none for the others, a scale
// of digits (blank counts as 0). False, with the reason in `why`, for a line
// that may not reach a statement.
bool CheckStructColumn(const StructColumnLine& c, StructColumnType& type, std::string& why);

// A date and time as data lines carry it: "yyyy-mm-dd", optionally followed
// by " hh:nn", ":ss" and a fraction of the second of any number of digits.
// Gives "yyyy-mm-dd hh:nn:ss" with ".tt" (hundredths, cut or filled with 0)
// when the text had a fraction or `with_fraction` asks for one; nothing for
// a text that is not such a date.
std::optional<std::string> NormaliseStructDate(std::string_view text, bool with_fraction);

// Whether a value can stand in a data line and be read back as it is: it
// holds no separator, does not end in the start of one, and holds no line
// break.
bool IsWritableDataValue(std::string_view value);

// Reads the lines of a file (CR LF, LF or a lone CR); false when the file
// cannot be read.
bool ReadStructFileLines(const std::string& path, std::vector<std::string>& lines);

// The StructDataType word for an ODBC type code, precision and length. With
// the radix "10" the precision of a float counts decimal digits (PostgreSQL
// reports its double precision as SQL_FLOAT of 17 digits), else bits.
std::string pODBC_structDataType(const std::string& type_code, const std::string& precision,
                                 const std::string& length, const std::string& radix = "");

// --- shared state -----------------------------------------------------------

// The file's path without extension; the file is this path with ".IMP".
extern std::string gVsStructFilePath;
// The same path under the name the utility's table import uses.
inline std::string& gVsImpWorkFile = gVsStructFilePath;
// The owner whose tables ODBC_listTables listed, or "HELV_UNDEFINED_OWNER".
extern std::string gVsTableOwner;

// Import catalogs of a table import, rows from 1 (row 0 unused).
// Table rows: name, new name, new short name, conflict code, first-row number.
// Column rows: table, column, new column name, new short name, conflict code.
using CatalogRow = std::array<std::string, 6>;  // attributes 1..5
using ImportTableList = std::vector<CatalogRow>;
using ImportColumnList = std::vector<CatalogRow>;
extern ImportTableList gVtImportTableCatalog;
extern ImportColumnList gVtImportColumnCatalog;
// The same two lists under the names the utility's import uses.
inline ImportTableList& gVtImpTables = gVtImportTableCatalog;
inline ImportColumnList& gVtImpColumns = gVtImportColumnCatalog;

// Column definitions remembered by "QVD_ORIG_INFO", rows from 1: table,
// column (both upper case), short name, description, type, scale, key position.
using OrigColumnRow = std::array<std::string, 8>;  // attributes 1..7
extern std::vector<OrigColumnRow> gVtOrigColumnInfo;

// The descriptors of the row inserts of "DATA_TO_DBASE", one per table filled.
extern std::vector<StatementDescriptor> gVtInsertStmts;

// --- catalog export -----------------------------------------------------------

int ODBC_listTables(TextArray& tables);
int ODBC_createTableStructureFile(const TextArray& tables, const std::string& import_flag);

// --- the loader -----------------------------------------------------------------

int ODBC_loadTableStructureFile(const std::string& mode);
void pODBC_catalogLookup(const std::string& kind, const std::string& table, const std::string& column,
                         std::string& first, std::string& second, std::string& third, std::string& fourth,
                         int& found);

// --- design import -------------------------------------------------------------

void pODBC_insertTableDesign(const std::string& table, const std::string& short_name, const std::string& description,
                             int column_count, const TextArray& names, const TextArray& short_names,
                             const TextArray& descriptions, const TextArray& types, const TextArray& scales,
                             const TextArray& key_positions);
void pODBC_insertForeignKeys(int count, const TextArray& sources, const TextArray& targets,
                             const std::array<TextArray, 10>& columns);

}  // namespace design
