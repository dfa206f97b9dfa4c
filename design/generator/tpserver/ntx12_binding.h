// The per-column pieces of the C servers (NTX12): the binding of one
// statement parameter to a record field and the move of one fetched column
// into the communication record.
#pragma once

#include <string>

#include "design/generator/tpserver/server_scope.h"

namespace generator::tpserver {

// The SQL type and precision constants of a column; both empty for a
// storage type and length that have none.
void NTX12GetSqlType(const std::string& storage_type, const std::string& stored_length, const std::string& decimals,
                     std::string& sql_type, std::string& precision);

// The SQLBindParameter code of parameter `number` bound to the field of
// `table`.`column` (kind "STAB": records without sub-records), typed by
// column definition `link`.
std::string NTX12GetRecordPar(const ServerScope& s, const std::string& kind, int number, const std::string& table,
                              const std::string& column, int link);

// The move of the fetched column `table`.`column` from the work record into
// the communication record, by the data type of column definition `link`.
std::string NTX12GetRecordInto(const ServerScope& s, const std::string& table, const std::string& column, int link);

}  // namespace generator::tpserver
