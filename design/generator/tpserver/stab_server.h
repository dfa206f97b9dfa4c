// The TP server files of a select-table module: the workspace of one page
// (text form, converted form and the row record) for every environment, the
// conversion of the request and the reply (QYP01, QYX01), and the paged read
// of the read server (embedded SQL for QYP01, QYX01 and TXX02, C with ODBC
// for NTX12). Each emitter appends its trace line and returns its lines
// joined by CR LF, without a line end after the last; a mode it does not
// know gives the empty text.
#pragma once

#include <string>

#include "design/generator/tpserver/server_scope.h"

namespace generator::tpserver {

// QZV definitions (QYP01): "COMBUF_A1", "COMBUF_D1" (field definitions),
// "SEL_VALUES_A", "SEL_VALUES_D", "PSIZE_A", "PSIZE_D", "COMBUF_A2",
// "COMBUF_D2", "COMBUF_P" (records).
std::string STQYP01ASRVDeclareCombuf(const ServerScope& s, const std::string& mode);
// STDL records of the text form (QYX01, TXX02): "SEL_VALUES_A", "PSIZE_A",
// "COMBUF_A1".
std::string STQYX01ASRVDeclareCombuf(const ServerScope& s, const std::string& mode);
// COBOL copy book (QYP01, QYX01, TXX02): "SEL_VALUES_A", "PSIZE_A",
// "COMBUF_A", "SEL_VALUES_D", "PSIZE_D", "COMBUF_D", "COMBUF_P".
std::string STQYP01DSRVDeclareCombuf(const ServerScope& s, const std::string& mode);
// STDL records of NTX12: "COMBUF_A1", "COMBUF_P", "SEL_VALUES_A",
// "SEL_VALUES_D", "PSIZE_A".
std::string STNTX12ASRVDeclareCombuf(const ServerScope& s, const std::string& mode);

// The selection values of the request into the converted record.
std::string STQYP01CSRVFromReq(const ServerScope& s);
// One converted page row (t_counter) into the text form of the reply.
std::string STQYP01CSRVToReq(const ServerScope& s);

// The page read, QYP01 form (shared by QYX01) or TXX02 form: "SELECT",
// "FROM_REL", "WHERE", "ORDERBY", "SKIPINTO", "INTO", "MOVE".
std::string STQYP01RSRVGetPage(const ServerScope& s, const std::string& mode);
// The page read of NTX12: "SELECT", "FROM_REL", "WHERE", "ORDERBY",
// "BINDPARAM", "BINDCOL", "MOVE".
std::string STNTX12RSRVGetPage(const ServerScope& s, const std::string& mode);
// The move of one fetched column of the row record into page row t_counter.
std::string STX12GetPageMove(const ServerScope& s, const std::string& table, const std::string& column, int link);

}  // namespace generator::tpserver
