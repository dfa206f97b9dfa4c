// The declarations of a master-table server's workspace: the ASCII form for
// the TP monitor (data dictionary definitions for QYP01, STDL records for the
// others) and the COBOL copy book of the server programs.
#pragma once

#include <string>

#include "design/generator/tpserver/server_scope.h"

namespace generator::tpserver {

// QYP01: "COMBUF_A1", "COMBUF_D1" (field definitions), "COMBUF_A2",
// "COMBUF_D2" (record structures).
std::string MTQYP01ASRVDeclareCombuf(const ServerScope& s, const std::string& mode);
// QYX01 and TXX02: "COMBUF_A1" (STDL records).
std::string MTQYX01ASRVDeclareCombuf(const ServerScope& s, const std::string& mode);
// NTX12: "COMBUF_A1" (the communication record) and "COMBUF_D1" (the work
// record with a length field per column).
std::string MTNTX12ASRVDeclareCombuf(const ServerScope& s, const std::string& mode);
// The COBOL copy book: "COMBUF_A" (ASCII fields), "COMBUF_D" (converted).
std::string MTQYP01DSRVDeclareCombuf(const ServerScope& s, const std::string& mode);

}  // namespace generator::tpserver
