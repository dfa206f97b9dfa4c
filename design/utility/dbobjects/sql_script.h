// The SQL script generator: every table and view of the design dictionary
// as SQL statements in one text file, each object after the objects it
// refers to. The file is a script for one product ("SRV_SCRIPT",
// "ORA_SCRIPT", "RDB_SCRIPT") or the ODBC execution file ("ODBCEXEC") that
// Create Database Objects runs on its target. Column types and the
// identifier quote are those of the type table installed for the run
// (type_tables.h).
#pragma once

#include <string>

#include "design/dbaccess/odbc_lib.h"
#include "platform/base/files.h"

namespace dbobjects {

// The generator's own statement sites.
struct ScriptStmts {
  design::StatementDescriptor objects, references, one_value, key_columns, foreign_keys, names;
};
extern ScriptStmts gVtScriptStmts;

// The open script file: a new file beside the script's name that takes the
// name when the script is whole (a link there is replaced, never written
// through), and the path for messages.
struct ScriptFile {
  platform::StagedFile out;
  std::string path;
};

// Why a name cannot stand in a statement for the target whose quote is
// `quote` (trimmed), or "" when it can: no name may hold a control
// character (a line break would split the statement), and without a quote
// a name is written bare and may hold only letters, digits, "_", "$" and
// "#". A quote inside a quoted name is doubled.
std::string IdentifierRefusal(const std::string& name, const std::string& quote);
// Why the name of a table cannot stand bare in the names of its constraints
// and indexes (which are never quoted), or "" when it can; the same rules
// as a name without a quote.
std::string BareTableNameRefusal(const std::string& name);

void sqlgen_writeLine(const std::string& line, ScriptFile& file);
void sqlgen_writeObject(const std::string& terminator, const std::string& target_dbms, const std::string& kind,
                        const std::string& object, const std::string& ddl, ScriptFile& file);
void sqlgen_writeKeyColumns(const std::string& target_dbms, const std::string& kind, const std::string& table,
                            ScriptFile& file, int& count);
void sqlgen_writeForeignKeys(const std::string& target_dbms, const std::string& table, ScriptFile& file);
void sqlgen_writeUniqueIndex(const std::string& terminator, const std::string& target_dbms,
                             const std::string& table, ScriptFile& file);

// One run; result "Y" or "N".
void sqlgen_generate(const std::string& mode, const std::string& user, const std::string& target_source,
                     const std::string& target_dbms, const std::string& target_database,
                     const std::string& target_owner, const std::string& path, std::string& result);

// The description of the open connection: data source, DBMS name, the
// database when there is one and the owner when the driver has an owner
// term.
std::string ConnectionDescription();

// A file named in Windows or native form, as a native path.
std::string NativeFilePath(const std::string& path);

}  // namespace dbobjects
