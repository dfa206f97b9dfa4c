// The data-entry pieces of the generated forms and control modules: the test
// that the key is filled in, the restore and clearing of the key fields, the
// command buttons' modes and visibility, the extended-form tabs, and the
// values that calling modules deliver.
#pragma once

#include <string>

#include "design/generator/emitters/emit_scope.h"

namespace generator::emit {

// Modes "CHK_PKEY", "RESTORE_PKEY", "CLR_PKEY", "FUNC", "TABS", "DELIVERED".
std::string EditDataEntry(const EmitScope& s, const std::string& mode);

}  // namespace generator::emit
