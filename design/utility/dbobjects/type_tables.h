// Target type tables: the type table of the design-database connection
// (gVsTypeInfo with its type-kind index) saved, replaced by a target's and
// put back around one script run, and the built-in tables of the three
// products the scripts are written for.
#pragma once

#include <array>
#include <string>

#include "design/dbaccess/odbc_lib.h"

namespace dbobjects {

// 25 rows (1..25) of the 13 SQLGetTypeInfo columns and the 13-entry index
// (1..13). Column kTiSqlName of a row is never copied.
struct TypeTable {
  std::array<design::TypeSlot, 26> rows;
  std::array<int, 14> index{};
};

// A table whose rows are all empty: PRECISION "0", the other columns empty.
TypeTable EmptyTypeTable();

void sqlgen_saveTypeTable(TypeTable& table);
void sqlgen_installTypeTable(const TypeTable& table);

void cre_sql_script_FillSqlServerTypes(TypeTable& table);
void cre_sql_script_FillOracleTypes(TypeTable& table);
void cre_sql_script_FillRdbTypes(TypeTable& table);

// A target's type table and identifier quote installed for the life of the
// object; the connection's own are put back when it ends, whatever the run
// in between did.
class TargetTypesInstalled {
 public:
  TargetTypesInstalled(const TypeTable& target, const std::string& quote);
  ~TargetTypesInstalled();
  TargetTypesInstalled(const TargetTypesInstalled&) = delete;
  TargetTypesInstalled& operator=(const TargetTypesInstalled&) = delete;

 private:
  TypeTable saved_;
  std::string saved_quote_;
};

}  // namespace dbobjects
