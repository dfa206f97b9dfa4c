#include <gtest/gtest.h>

#include "tools/codelib/settings.h"

namespace codelib {
namespace {

TEST(ClientSettingsFile, Placeholder) { SUCCEED(); }

}  // namespace
}  // namespace codelib
