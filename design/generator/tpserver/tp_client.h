// The emitters of the TP client module {prefix}T.BAS of a master-table
// module: the fields of the workspace record and the moves between the
// workspace and the module's record, the same for every server environment.
#pragma once

#include <string>

#include "design/generator/tpserver/server_scope.h"

namespace generator::tpserver {

// One "{table}_{column} As String * {width}" line per used column, grouped
// by table.
std::string MTQYP01TBASDeclNOIOWksp(const ServerScope& s);
// The defaults taken over from a related table after its read ("Case" arms).
std::string MTQYP01TBASDefvalRel(const ServerScope& s);
// The moves from the workspace into the record after a read; mode "MOVE1"
// (the current record) or "MOVE2" (the edited record) for the older targets.
std::string MTQYP01TBASMoveFrom(const ServerScope& s, const std::string& mode);
// The moves from the record into the workspace before a request.
std::string MTQYP01TBASMoveTo(const ServerScope& s);

}  // namespace generator::tpserver
