#include "platform/forms/internal.h"

namespace platform::forms::internal {

void ResetParts() {}

}  // namespace platform::forms::internal
