// The shared library: the qbx_ calls are exported as C, the rest is hidden.
#include <dlfcn.h>

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "platform/testing/testing.h"

namespace {

class Zentrix : public ::testing::Test {
 protected:
  void SetUp() override {
    handle_ = dlopen(ZENTRIX_PATH, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);  // its pools live as long as the process
    ASSERT_NE(handle_, nullptr) << dlerror();
  }
  void TearDown() override {
    if (handle_) dlclose(handle_);
  }
  platform::testing::ScopedWindowsDir windir_;
  void* handle_ = nullptr;
};

TEST_F(Zentrix, ExportsTheQbxCallsAndHidesTheRest) {
  using ErrorText = const char* (*)(int32_t);
  auto error_text = reinterpret_cast<ErrorText>(dlsym(handle_, "qbx_error_text"));
  ASSERT_NE(error_text, nullptr);
  EXPECT_STREQ(error_text(4849722), "normal successful completion");
  EXPECT_STREQ(error_text(0), "Invalid QBX error code");
  EXPECT_NE(dlsym(handle_, "qbx_last_call"), nullptr);
  for (const char* hidden : {"env_prm_get_parameter", "err_get_message_text", "rdm_malloc", "knl_die", "qbx_first_call"}) {
    EXPECT_EQ(dlsym(handle_, hidden), nullptr) << hidden;
  }
}

}  // namespace
