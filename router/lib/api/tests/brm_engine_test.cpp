// The broadcast manager inside an engine that knows no partner node: what
// it drops is traced, a pair of roles no hop joins stops the process, and a
// broadcast goes to a node of another architecture in that node's form.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/api/api.h"
#include "router/lib/api/brm.h"
#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/tests/kernel_env.h"
#include "router/lib/netcfg/ncf.h"

namespace {

TEST(BroadcastEngine, AnEventWithoutNodesToGoToIsTracedWithItsRolesAndDropped) {
  router_test::StartKernel();
  ASSERT_NE(err_global_trace_id, nullptr);
  const struct {
    int source, target;
    const char* line;
  } cases[] = {
      {BRM_ROUTER_NODE, BRM_FRONTEND_NODE, "BRM_CREATE_EVENT - GAL failed src=router, targ=frontend, fac=FAC"},
      {BRM_FRONTEND_NODE, BRM_BACKEND_NODE, "BRM_CREATE_EVENT - GAL failed src=frontend, targ=backend, fac=FAC"},
      {BRM_BACKEND_NODE, BRM_BACKEND_NODE, "BRM_CREATE_EVENT - GAL failed src=backend, targ=backend, fac=FAC"},
  };
  uint32_t created = 0;
  ncf_fdb_t fac{};
  strcpy(fac.fdb_f_name, "FAC");
  router_test::TraceLog trace;
  for (const auto& c : cases) {
    brm_create_event(&fac, c.source, c.target, 96, "*", nullptr, nullptr, 0, 5);
    EXPECT_TRUE(trace.Has(c.line)) << c.line;
    EXPECT_EQ(fac.fdb_cn_bm_ncf_events_rcvd, ++created) << c.line;
  }
}

// Two blocked nodes within 10 seconds give one entry, and the entry is the
// blockage message alone.
TEST(BroadcastEngine, ABlockageIsReportedOnceInTenSeconds) {
  router_test::StartKernel();
  router_test::OperatorLog log;
  ASSERT_TRUE(log.ok);
  brm_report_blockage();
  brm_report_blockage();
  const std::string text = log.Text();
  const std::string line = "%QBX-F-BRODISBLO, broadcast message(s) discarded because of network blockage\n";
  ASSERT_NE(text.find(line), std::string::npos) << text;
  EXPECT_EQ(text.find(line), text.rfind(line)) << text;
  // The entry's header line, then the message, and nothing else.
  EXPECT_EQ(text.substr(text.find(line) + line.size()), "") << text;
}

TEST(BroadcastEngine, APairOfRolesNoHopJoinsIsAnInternalError) {
  router_test::StartKernel();
  const struct {
    int source, target;
    const char* text;
  } cases[] = {{BRM_FRONTEND_NODE, BRM_ROUTER_NODE, "Target == BRM_BACKEND_NODE"},
               {BRM_ROUTER_NODE, BRM_ROUTER_NODE, "Target == BRM_BACKEND_NODE"},
               {BRM_BACKEND_NODE, BRM_ROUTER_NODE, "Target == BRM_BACKEND_NODE"},
               {3, BRM_BACKEND_NODE, "Source == BRM_BACKEND_NODE"}};
  for (const auto& c : cases) {
    ncf_fdb_t fac{};
    std::string what;
    try {
      brm_create_event(&fac, c.source, c.target, 1, "", "", nullptr, 0, 6);
    } catch (const router_test::KnlFatal& e) {
      what = e.what();
    }
    EXPECT_NE(what.find(c.text), std::string::npos) << c.source << " " << c.target << ": " << what;
    EXPECT_EQ(fac.fdb_cn_bm_ncf_events_rcvd, 0u);
  }
}

// A broadcast for a node of another byte order, as the query/response
// manager converts it by its type: the header field by field, the format
// text as it is, the data by that text; a message without a format text
// keeps its data. A format text that is not ended, is no description or
// describes more data than there is stops the message, not the process.
TEST(BroadcastEngine, AMessageForANodeOfAnotherArchitectureIsConvertedByItsFormatOrRefused) {
  router_test::StartKernel();
  brm_first_call();
  ncf_ndb_t sparc;
  sparc.ndb_arch = DDC_ARCH_SPARC;
  sparc.ndb_vers = NCF_PROTOCOL_VERSION;
  const int type = BRM_DT_V3_MESSAGE;
  const uint32_t words[2] = {0x01020304u, 0x0A0B0C0Du};
  auto word = [](const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    memcpy(&v, b.data() + at, 4);
    return v;
  };
  const std::vector<uint8_t> m = brm_build_message(brm_router_to_all_backends, 9, "SRV", 6, "%2UL", words, 8);
  std::vector<uint8_t> out;
  ASSERT_EQ(qrm_marshal_output_msg(&sparc, m.data(), static_cast<uint32_t>(m.size()), &type, nullptr, nullptr, &out),
            1);
  ASSERT_EQ(out.size(), m.size());
  // The routing as its type gives it, a bit set, for such a node.
  ddc_marshal_operation_t op;
  ASSERT_EQ(ncf_marshal_action(&sparc, 0, &op), 1);
  brm_routing_info_t routing{brm_router_to_all_backends};
  uint32_t routing_net = 0, rlen = 4;
  ASSERT_EQ(ddc_marshal_msg(&routing, BRM_DT_ROUTING_INFO, &routing_net, &op, &rlen, nullptr), QBX_STS_OK);
  EXPECT_EQ(word(out, 0), routing_net);
  EXPECT_EQ(word(out, 4), __builtin_bswap32(9u));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()) + BRM_HDR_LEN), "%2UL");
  EXPECT_EQ(word(out, BRM_HDR_LEN + 8), __builtin_bswap32(words[0]));
  EXPECT_EQ(word(out, BRM_HDR_LEN + 12), __builtin_bswap32(words[1]));
  // A router event: no text, no data; an empty text: the data as it is.
  const std::vector<uint8_t> plain = brm_build_message(brm_router_to_all_backends, 9, "SRV", 6, "", "abcd", 4);
  ASSERT_EQ(qrm_marshal_output_msg(&sparc, plain.data(), static_cast<uint32_t>(plain.size()), &type, nullptr,
                                   nullptr, &out),
            1);
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + BRM_HDR_LEN, out.end()),
            std::vector<uint8_t>(plain.begin() + BRM_HDR_LEN, plain.end()));
  const struct {
    const char* what;
    std::vector<uint8_t> msg;
  } refused[] = {
      {"no end to the text", [&] {
         std::vector<uint8_t> b(m.begin(), m.begin() + BRM_HDR_LEN);
         b.insert(b.end(), {'%', 'U', 'L', 'x'});
         return b;
       }()},
      {"no description", brm_build_message(brm_router_to_all_backends, 9, "SRV", 6, "%zz", words, 8)},
      {"more than the data", brm_build_message(brm_router_to_all_backends, 9, "SRV", 6, "%4UL", words, 8)},
      {"shorter than its header", std::vector<uint8_t>(m.begin(), m.begin() + BRM_HDR_LEN - 1)},
  };
  for (const auto& c : refused)
    EXPECT_EQ(qrm_marshal_output_msg(&sparc, c.msg.data(), static_cast<uint32_t>(c.msg.size()), &type, nullptr,
                                     nullptr, &out),
              -1)
        << c.what;
}

}  // namespace
