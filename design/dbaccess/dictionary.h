// The dictionary common library: physical DDL of the prototype tables, SQL
// type texts, date literals, start positions, the foreign-key paths and the
// view service.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "design/dbaccess/odbc_lib.h"

namespace design {

// Statement sites of the dictionary library.
struct DictStmts {
  StatementDescriptor pos_list, pos_read, pos_update;       // dict_calcStartPositions
  StatementDescriptor fk_type, fk_keys, fk_lookup, fk_delete, fk_insert;  // foreign-key paths
  StatementDescriptor fk_colrefs, fk_declared, fk_reaching;
};
extern DictStmts gVtDictStmts;

// The last date literal built by dict_sqlNowLiteral.
extern std::string gVsDateLiteral;

int dict_execTableDDL(const std::string& mode, const std::string& dict_table, const std::string& phys_table,
                      std::string& create_text, const std::string& phys_column, const std::string& column_type,
                      StatementDescriptor& d);
std::string dict_sqlTypeName(const std::string& storage_type, const std::string& length,
                             const std::string& decimals);
void dict_sqlNowLiteral(std::string& text, int mode);
// Renumbers the start positions of a dictionary table's fields in the open
// transaction. False when a statement failed: the error text is described
// and the whole transaction, with the caller's own writes, rolled back, so
// the caller's write has failed too.
bool dict_calcStartPositions(const std::string& dict_table);
// The key columns of the foreign key whose direct path was computed last.
extern std::array<std::string, 10> gVsFkKeyColumn;  // 1..9

// Adds the paths of a table (its path to itself) or of a new foreign key.
void dict_insertFkPaths(const std::string& table, const std::string& target_table, const std::string& key_column,
                        const std::string& mode, std::string& message, std::string& status);

// The readers of the path steps. Each fills its 1-based lists and the count
// of rows; a read that fails describes the error, rolls back and sets the
// message "Error during insert in QVD_LIBDEF_UNITY" and the status "E".
// The column-level references of a table (foreign_key_ref "Y"), by column
// name.
void dict_readColumnRefs(const std::string& table, TextArray& columns, TextArray& targets, std::string& message,
                         std::string& status, int& count);
// The foreign keys declared with the table as their source, by target table:
// key_columns[1..9] and the targets.
void dict_readDeclaredFks(const std::string& table, std::array<TextArray, 10>& key_columns, TextArray& targets,
                          std::string& message, std::string& status, int& count);
// The paths through the table and the direct paths from another table to it,
// by source table: their source key columns [1..9] and sources.
void dict_readPathsReachingTable(const std::string& table, std::array<TextArray, 10>& source_keys,
                                 TextArray& sources, std::string& message, std::string& status, int& count);

// The latest_update value of a new row as a BindParameterText: the 19-character
// literal of dict_sqlNowLiteral, or the timestamp escape on Rdb.
std::string LatestUpdateParameter();
// A text value as a BindParameterText of type SQL_CHAR; an empty text goes as
// one blank.
std::string CharParameter(const std::string& value, int length);
// A whole number as a BindParameterText of type SQL_INTEGER.
std::string IntegerParameter(long value);

// Path maintenance and the where-used check of a foreign key.
void bldrDeleteFkPaths(const std::string& table, const std::string& target_table, std::string& message,
                       std::string& status);
void bldrUpdateFkPaths(const std::string& table, const std::string& target_table, const std::string& key_column,
                       const std::string& mode, std::string& message, std::string& status);
void bldrChkFkWhereUsed(const std::string& table, const std::string& target_table, std::string& where_used,
                        std::string& module_name, std::string& third, std::string& view_name, std::string& status);
void bldrReadFkPaths(const std::string& table, const std::string& target_table, TextArray& sources,
                     TextArray& reached, std::string& status, int& count);
void bldrChkPathWhereUsed(int& result, const std::string& source, const std::string& reached,
                          std::string& where_used, std::string& module_name, std::string& third,
                          std::string& view_name, std::string& status);

// The 52 columns of qvd_libdef_fields in their stored order, with the
// connection's view word in the view column's name.
std::vector<std::string> FieldColumns();
// "col1, col2, ..." and "?,?,..." for a column list.
std::string JoinColumns(const std::vector<std::string>& columns);
std::string Markers(std::size_t count);

void dict_chkIdentifier(const std::string& text, std::string& flag);
void dict_keyDigitsOnly(int& key_code);

}  // namespace design
