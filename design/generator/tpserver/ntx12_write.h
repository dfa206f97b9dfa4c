// The write server of a master-table module in C with ODBC (NTX12): the
// UPDATE, INSERT and DELETE of the main record and the save of the related
// tables, each statement with its parameter bindings.
#pragma once

#include <string>

#include "design/generator/tpserver/server_scope.h"

namespace generator::tpserver {

// Mode "0" (bindings) or "1" (WHERE condition) of the DELETE.
std::string MTNTX12WSRVDeleteRecord(const ServerScope& s, const std::string& mode);
// Mode "UPDATE0", "UPDATE1", "UPDATE2", "INSERT0", "INSERT1" or "INSERT2".
std::string MTNTX12WSRVSaveRecord(const ServerScope& s, const std::string& mode);
// Sub-block "B1", "1", "2", "B2", "3" or "4" of the save of RelTabIndex row
// `rel`.
std::string MTNTX12WSRVSaveRel(const ServerScope& s, int rel, const std::string& sub_block);

}  // namespace generator::tpserver
