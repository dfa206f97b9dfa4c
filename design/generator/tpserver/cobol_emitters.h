// The COBOL servers with embedded SQL (QYP01 and QYX01 against Rdb, TXX02
// against Oracle): the read statements, child checks and related reads of
// the read server, the statements of the write server and the conversion
// part between the ASCII and the converted workspace.
#pragma once

#include <string>

#include "design/generator/tpserver/server_scope.h"

namespace generator::tpserver {

// Read server: a section "FIRST_SELECT" ... "MATCH_ORDER" of the reads.
std::string MTQYP01RSRVGetRecord(const ServerScope& s, const std::string& mode);
// Sub-block "1" or "2" of the child check of ChildTabIndex row `child`.
std::string MTQYP01RSRVChkChild(const ServerScope& s, int child, const std::string& sub_block);
// Sub-block "0" to "3" of the read of RelTabIndex row `rel`.
std::string MTQYP01RSRVReadRel(const ServerScope& s, int rel, const std::string& sub_block);
// The comparison operator and sort keyword of key column `link` (a
// ColDefIndex row) in the read clause `clause` ("FIRST_WHERE" ...
// "NEXT_ORDER"); other clause names leave both as passed.
void MTQYP01RSRVCompareOrder(const ServerScope& s, const std::string& clause, int link, std::string& op,
                             std::string& dir);

// Write server.
std::string MTQYP01WSRVSetTrans(const ServerScope& s, const std::string& mode);
std::string MTQYP01WSRVDeleteRecord(const ServerScope& s, const std::string& mode);
std::string MTQYP01WSRVSaveRecord(const ServerScope& s, const std::string& mode);
std::string MTQYP01WSRVSaveRel(const ServerScope& s, int rel, const std::string& code);

// Conversion part (QYP01, QYX01).
std::string MTQYP01CSRVFromReq(const ServerScope& s);
std::string MTQYP01CSRVToReq(const ServerScope& s);

}  // namespace generator::tpserver
