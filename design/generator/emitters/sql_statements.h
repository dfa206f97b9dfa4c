// The statements of the generated database module that read, store and
// delete the record of a master-table module's main table: statement
// descriptors, select and column lists, key conditions and sort orders, and
// the parameters that every value is bound through ("?" in the statement,
// value and type in the parameter array).
#pragma once

#include <string>

#include "design/generator/emitters/emit_scope.h"

namespace generator::emit {

// The read statement; modes "STMTHANDLE", "MATCH", "FIRST", "PREV", "NEXT",
// "LAST", "SELECT", "CONV1", "CONV2". SELECT, CONV1 and CONV2 write all but
// the last 50 columns' lines through `write` and empty `error` on entry; a
// failed write sets it to "Error during write to file ".
std::string EditOBASGetRecord(const EmitScope& s, const std::string& mode, const ChunkWriter& write,
                              std::string& error);

// The number of SET parameters of the update statement, kept from UPDATE1 to
// UPDATE2 of the same module.
struct SaveRecordState {
  int UpdateParamCount = 0;
};

// The insert and update statements; modes "STMTHANDLE", "DECL", "MOVE",
// "INSERT1", "INSERT2", "UPDATE1", "UPDATE2". DECL, MOVE, INSERT1 and
// INSERT2 write long texts in pieces like EditOBASGetRecord.
std::string EditOBASSaveRecord(const EmitScope& s, SaveRecordState& state, const std::string& mode,
                               const ChunkWriter& write, std::string& error);

// The delete statement; modes "DECL", "MOVE", "1".
std::string EditOBASDeleteRecord(const EmitScope& s, const std::string& mode);

}  // namespace generator::emit
