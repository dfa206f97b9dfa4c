// The syntax check of the condition texts of a dictionary column or a local
// workspace field: validations (kind "1"), enabled conditions (kind "2")
// and delete conditions (kind "3"). It judges the text alone.
#pragma once

#include <string>

namespace appservices {

// ok 1 and the message " " when the condition is accepted (an empty one
// always is); ok 0 and the reason otherwise.
void bldrCheckCondition(const std::string& condition, const std::string& kind, int& ok, std::string& message);

}  // namespace appservices
