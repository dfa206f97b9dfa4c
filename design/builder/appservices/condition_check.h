// The syntax check of the condition expressions that dictionary columns and
// local workspace fields carry: a validation (kind "1"), an enabled
// condition (kind "2") or a delete condition (kind "3"). The check judges
// the text alone; it reads no database and no buffer.
#pragma once

#include <string>

namespace appservices {

// ok 1 and message " " when the condition is accepted (an empty condition
// always is); ok 0 and the reason otherwise.
void bldrCheckCondition(const std::string& condition, const std::string& kind, int& ok, std::string& message);

}  // namespace appservices
