// The emitters of the TP client module {prefix}T.BAS of a select-table
// module: the declarations of one page row, of the selection values and of
// the page buffer, the moves of the selection values into the request, and
// the reading of each received row; the same for every server environment,
// in the array form of the older targets or the entity form of VB432.
#pragma once

#include <string>

#include "design/generator/tpserver/server_scope.h"

namespace generator::tpserver {

// The length of one page row as the latest "COMBUF" text declared it; the
// "PSIZE" text sizes the page buffer from it.
struct TpPageRow {
  int length = 0;
};

// Modes "COMBUF" (the row, grouped by table as the server's workspace lays
// it out), "SEL_VALUES", "PSIZE".
std::string STQYP01TBASDeclare(const ServerScope& s, TpPageRow& row, const std::string& mode);
// Modes "SEL_VALUES", "DIM_ARR", "CONV". CONV reads a row field by field in
// the order and with the lengths that "COMBUF" declares, stepping over the
// fields of local work tables too.
std::string STQYP01TBASGetPage(const ServerScope& s, const std::string& mode);
// The heading line of the page function.
std::string STQYP01TBASd_GetPage(const ServerScope& s);

}  // namespace generator::tpserver
