// A local file that a transfer writes under a temporary name beside its
// target and that takes the target's name only once it is complete: the
// shared staged file of platform/base. Both tool clients land fetched files
// this way.
#pragma once

#include "platform/base/files.h"

namespace codelib {

using StagedFile = platform::StagedFile;

}  // namespace codelib
