// Trace dumps of the routing layer: what each dump writes when its trace is
// selected, and that it writes no records when it is not.
#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl_file.h"
#include "router/lib/kernel/tests/kernel_env.h"
#include "router/lib/netcfg/rsc_dump.h"

namespace {

void Select(const char* match, const char* exclude = nullptr) {
  std::vector<std::array<char, ERR_PATTERN_LEN>> m(2), x(2);
  if (match) std::strncpy(m[0].data(), match, ERR_PATTERN_LEN - 1);
  if (exclude) std::strncpy(x[0].data(), exclude, ERR_PATTERN_LEN - 1);
  err_set_trace_conditions(reinterpret_cast<const char(*)[ERR_PATTERN_LEN]>(m.data()),
                           reinterpret_cast<const char(*)[ERR_PATTERN_LEN]>(x.data()));
}

class RscDump : public ::testing::Test {
 protected:
  void SetUp() override {
    router_test::StartKernel();
    if (err_global_trace_id && !env_prm_get_paramval_addr(1, "ERR_TRACE_ID")[0])
      env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "ERR_TRACE_ID", "0001");
    log_ = router_test::SectionDir() / "dump.log";
    const char* failed = nullptr;
    ASSERT_EQ(err_set_operator_log(0, 0, "SYS$OUTPUT", log_.c_str(), "", "", &failed), QBX_STS_OK);
    err_enable_trace();
    auto req = std::make_unique<rsc_dpb_t>();
    req->dpb_dclflg = RSC_DCL_CLIENT;
    req->dpb_pid = 11;
    req->dpb_chan = 3;
    req->dpb_evtnam = "ABC";
    auto srv = std::make_unique<rsc_dpb_t>();
    srv->dpb_pid = 12;
    srv->dpb_chan = 4;
    srv->dpb_krid = 0x2A;
    srv->dpb_evtnam = "SRV";
    dpbs_.push_back(std::move(req));
    dpbs_.push_back(std::move(srv));
  }
  void TearDown() override {
    Select(nullptr);
    err_disable_trace();
    const char* failed = nullptr;
    err_set_operator_log(0, 0, "", "", "", "", &failed);
  }
  // The trace lines written since the last call.
  std::string Added() {
    if (knl_log_buffer_block_t* b = knl_current_log_buffer_block()) knl_cb_flush_log_buffers(16, 40, &b, sizeof b);
    const std::string all = router_test::ReadFile(log_);
    const std::string added = all.substr(seen_ < all.size() ? seen_ : all.size());
    seen_ = all.size();
    return added;
  }
  std::filesystem::path log_;
  size_t seen_ = 0;
  std::vector<std::unique_ptr<rsc_dpb_t>> dpbs_;
};

TEST_F(RscDump, DeclarationsOfOneKindWhenSelected) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  Select("RSC<*");
  Added();
  rsc_dump_dpb("for requesters", dpbs_, true);
  std::string added = Added();
  EXPECT_NE(added.find("DPB dump for requesters\n"), std::string::npos) << added;
  EXPECT_NE(added.find(", pid 11, chan 3\n"), std::string::npos) << added;
  EXPECT_NE(added.find("DPB - EVTNAM ABC\n"), std::string::npos) << added;
  EXPECT_EQ(added.find("SRV"), std::string::npos) << added;
  rsc_dump_dpb("for servers", dpbs_, false);
  added = Added();
  EXPECT_NE(added.find(", krid 2A\n"), std::string::npos) << added;
  EXPECT_NE(added.find("DPB(1)"), std::string::npos) << added;  // numbered within the kind

  // The records' own lines selected, the opening line not: no records.
  Select("RSC<*", "*DPB DUMP %S>");
  dpbs_[0]->dpb_evtnam = "UNSEEN";
  rsc_dump_dpb("unselected", dpbs_, true);
  added = Added();
  EXPECT_EQ(added.find("DPB(1)"), std::string::npos) << added;
  EXPECT_EQ(added.find("UNSEEN"), std::string::npos) << added;
}

TEST_F(RscDump, EventMasksShowTheirNodesMasksAndNames) {
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  Select("RSC<*");
  std::vector<std::unique_ptr<rsc_ems_t>> ems;
  ems.push_back(std::make_unique<rsc_ems_t>());
  ems.back()->kind = 1;
  ems.back()->ems_user_evtnum[254] = 0x81;
  ems.back()->ems_nr_evtnams = 3;  // the third runs past the table
  ems.back()->ems_evtnamtab = {2, 'A', 'B', 0, 9, 'X'};
  Added();
  rsc_dump_ems("for frontends", ems, 1);
  const std::string added = Added();
  EXPECT_NE(added.find("EMS dump for frontends\n"), std::string::npos) << added;
  EXPECT_NE(added.find(" user-mask 81" + std::string(78, '0') + "\n"), std::string::npos) << added;
  EXPECT_NE(added.find(" evtnam AB\n"), std::string::npos) << added;
  EXPECT_NE(added.find(" evtnam \n"), std::string::npos) << added;
  EXPECT_EQ(added.find(" evtnam X"), std::string::npos) << added;
}

TEST(RscDumpHex, ShowsAtMostTheLastFortyBytesLastFirst) {
  const uint8_t three[] = {0x01, 0x02, 0xAB};
  EXPECT_STREQ(rsc_dump_hex(3, three), "ab0201");
  std::vector<uint8_t> fifty(50);
  for (size_t i = 0; i < fifty.size(); ++i) fifty[i] = static_cast<uint8_t>(i);
  const std::string text = rsc_dump_hex(50, fifty.data());
  ASSERT_EQ(text.size(), 80u);
  EXPECT_EQ(text.substr(0, 4), "3130");  // bytes 49, 48
  EXPECT_EQ(text.substr(76), "0b0a");    // bytes 11, 10
  EXPECT_STREQ(rsc_dump_hex(0, three), "");
}

}  // namespace
