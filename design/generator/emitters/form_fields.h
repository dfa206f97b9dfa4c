// The form-side emitters of a master-table (and select-table) client: the
// check-box value conversions, the moves between record and form, the field
// positioning for an edit, and the field collection of the control module.
#pragma once

#include <string>

#include "design/generator/emitters/emit_scope.h"

namespace generator::emit {

// Database value to check-box value after a read, and back before a save.
std::string EditReadToggle(const EmitScope& s);
std::string EditUpdateToggle(const EmitScope& s);

// The record's values onto the form, and the form's values into the record.
std::string EditMoveToForm(const EmitScope& s);
std::string EditMoveFromForm(const EmitScope& s);

// Modes "VALID", "ENABLE", "SETFOCUS", "ENABLE_EXT1" to "ENABLE_EXT8".
std::string EditFldPos(const EmitScope& s, const std::string& mode);

// Modes "FIELD", "SEL_FIELD", "GRID_FIELD".
std::string EditFieldColAdd(const EmitScope& s, const std::string& mode);

}  // namespace generator::emit
