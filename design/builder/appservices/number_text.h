// Whether a typed answer is a number: an optional sign, digits with at most
// one decimal point, and an optional exponent; blanks around it. No hex, no
// "inf" or "nan".
#pragma once

#include <string>

namespace appservices {

bool IsNumberText(const std::string& s);

}  // namespace appservices
