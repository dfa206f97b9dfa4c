// The pieces of the database module's read statement that depend on one key
// column and one read mode: the quoted column, its comparison and sort
// direction, and the lines that fill one statement parameter.
#pragma once

#include <string>

#include "design/generator/emitters/emit_scope.h"

namespace generator::emit {

// Sets `longname` to the column quoted for the generated string literal, and
// `operand` and `ascdesc` for the read modes MATCH, FIRST, NEXT, PREV and
// LAST (any other mode leaves them as they came).
void EditOBASGetRecordNP(const EmitScope& s, const std::string& name, int index, const std::string& mode,
                         std::string& longname, std::string& operand, std::string& ascdesc);

// The lines that set parameter `number` from the record (or, for FIRST and
// LAST on a key column that is no visible key field, from a limit value),
// convert it and append its bind suffix.
std::string EditOBASGetRecordPar(const EmitScope& s, int number, const std::string& name, int index,
                                 const std::string& mode);

}  // namespace generator::emit
