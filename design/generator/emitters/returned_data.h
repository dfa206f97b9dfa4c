// The control module's take-over of the values that a called module returns,
// and the hand-back of the extended forms of a master-table module.
#pragma once

#include <string>

#include "design/generator/emitters/emit_scope.h"

namespace generator::emit {

// Modes "RECEIVE", "INDX_EXT1".."INDX_EXT8", "REC_EXT1".."REC_EXT8",
// "ENABLE_EXT1".."ENABLE_EXT8".
std::string EditReceiveData(const EmitScope& s, const std::string& mode);

}  // namespace generator::emit
