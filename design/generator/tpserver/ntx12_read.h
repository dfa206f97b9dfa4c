// The read server of a master-table module in C with ODBC (NTX12): the five
// read statements of the main table, the child checks and the reads of the
// related tables.
#pragma once

#include <string>

#include "design/generator/tpserver/server_scope.h"

namespace generator::tpserver {

// One section of a read statement: mode "FIRST_SELECT" ... "MATCH_BINDCOL".
std::string MTNTX12RSRVGetRecord(const ServerScope& s, const std::string& mode);
// Sub-block "B1", "1" or "2" of the child check of ChildTabIndex row `child`.
std::string MTNTX12RSRVChkChild(const ServerScope& s, int child, const std::string& sub_block);
// Sub-block "0", "B1", "1", "3", "B2" or "2" of the read of RelTabIndex row
// `rel`.
std::string MTNTX12RSRVReadRel(const ServerScope& s, int rel, const std::string& sub_block);
// The comparison operator and sort keyword of key column `link` in the read
// clause `clause`, by the rule of the COBOL read servers.
void MTNTX12RSRVCompareOrder(const ServerScope& s, const std::string& clause, int link, std::string& op,
                             std::string& dir);

}  // namespace generator::tpserver
