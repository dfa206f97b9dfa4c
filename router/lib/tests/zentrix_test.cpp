// The shared library: the qbx_ calls are exported as C, the rest is hidden.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/testing.h"
#include "router/include/qbx.h"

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
  for (const char* hidden : {"env_prm_get_parameter", "err_get_message_text", "rdm_malloc", "knl_die", "qbx_first_call",
                             "qbxvb_dcl_tx_prc", "qbxvb_enq_txw", "qbxvb_start_tx", "qbxvb_error_text"}) {
    EXPECT_EQ(dlsym(handle_, hidden), nullptr) << hidden;
  }
}

// The program's entry ends the process itself with the status of the last
// command, so a launcher that only calls it and then returns 0 still hands
// a failure on as exit status 1.
TEST_F(Zentrix, TheProgramEntryEndsTheProcessWithItsOwnStatus) {
  using QbxMain = int (*)(int, char**);
  auto qbx_main = reinterpret_cast<QbxMain>(dlsym(handle_, "qbx_main"));
  ASSERT_NE(qbx_main, nullptr);
  const struct {
    const char* what;
    std::vector<std::string> words;
    int exit_code;
  } kCases[] = {
      {"an unknown command", {"qbx", "NOSUCHVERB"}, 1},
      {"a first command that is too long", {"qbx", std::string(1100, 'A')}, 1},
  };
  for (const auto& c : kCases) {
    const pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
      if (chdir(windir_.path().c_str()) != 0) _exit(90);
      const int null_in = open("/dev/null", O_RDONLY), null_out = open("/dev/null", O_WRONLY);
      dup2(null_in, 0);
      dup2(null_out, 1);
      dup2(null_out, 2);
      std::vector<std::string> words = c.words;
      std::vector<char*> argv;
      for (std::string& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      qbx_main(static_cast<int>(words.size()), argv.data());
      _exit(0);  // a launcher that ignores what the entry returns
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << c.what;
    EXPECT_EQ(WEXITSTATUS(status), c.exit_code) << c.what;
  }
}

// The bits of an older form-2 event mask stand for the event numbers of the
// public header's layout: bit b of mask byte i is event 8 i + b, so the user
// events come first and the router events start at 96 with FACREADY.
TEST(OlderEventMask, TheBitNamesStandForTheirEventNumbers) {
  const auto event = [](size_t word_offset, int bit) { return static_cast<int>(8 * word_offset) + bit; };
  const size_t type1 = offsetof(QBX__EVTMSK_TYPE2_MASK, QBX_L_EVTMSK_TYPE1_FLAGS),
               type2 = offsetof(QBX__EVTMSK_TYPE2_MASK, QBX_L_EVTMSK_TYPE2_FLAGS),
               first = offsetof(QBX__EVTMSK_TYPE2_MASK, QBX_R_FIRST_QBX_DEFINED_BITS),
               more = offsetof(QBX__EVTMSK_TYPE2_MASK, QBX_R_MORE_QBX_DEFINED_BITS);
  const struct {
    int number, expected;
    const char* name;
  } rows[] = {{event(type1, QBX_V_EVTMSK_BRDCST), 0, "BRDCST"},
              {event(type1, QBX_V_EVTMSK_USRDEF1), 1, "USRDEF1"},
              {event(type1, QBX_V_EVTMSK_USRDEF31), 31, "USRDEF31"},
              {event(type2, QBX_V_EVTMSK_USRDEF32), 32, "USRDEF32"},
              {event(type2, QBX_V_EVTMSK_USRDEF63), 63, "USRDEF63"},
              {event(first, 0), 64, "FIRST_QBX_DEFINED"},
              {event(more, QBX_V_EVTMSK_FACREADY), 96, "FACREADY"},
              {event(more, QBX_V_EVTMSK_FACDEAD), 97, "FACDEAD"},
              {event(more, QBX_V_EVTMSK_KEYRANGELOSS), 103, "KEYRANGELOSS"},
              {event(more, QBX_V_EVTMSK_RTRFELOSS), 107, "RTRFELOSS"},
              {event(more, QBX_V_SREVENTS), 108, "SREVENTS"},
              {event(more, QBX_V_EVTMSK_RCRCHLOSS), 116, "RCRCHLOSS"}};
  for (const auto& r : rows) EXPECT_EQ(r.number, r.expected) << r.name;
  EXPECT_EQ(sizeof(QBX__EVTMSK_TYPE2_MASK), 20u);
}

}  // namespace
