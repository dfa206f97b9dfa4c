// A local file that a transfer writes under a temporary name beside its
// target and that takes the target's name only once it is complete: the
// shared staged file of platform/base. Both tool clients land fetched files
// this way.
#pragma once

#include <cstddef>

#include "platform/base/files.h"

namespace codelib {

using StagedFile = platform::StagedFile;

// A local file sent to a server is a regular file of at most this size; it
// is opened with platform::OpenRegularForReading, so a pipe or device named
// instead is refused and a file that grows past the bound fails as a read
// error.
constexpr std::size_t kMaxSentFileBytes = std::size_t{1} << 30;

}  // namespace codelib
