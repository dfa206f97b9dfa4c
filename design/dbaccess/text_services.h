// The text and date services (design/common) and the message box for an
// unexpected run-time fault.
#pragma once

#include <string_view>

#include "design/common/text_services.h"

namespace design {

// The message box for an unexpected run-time fault in `procedure`.
void glo_internalError(std::string_view procedure, long error_number = 0, std::string_view error_text = "");

}  // namespace design
