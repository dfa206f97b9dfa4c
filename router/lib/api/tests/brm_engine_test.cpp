// The broadcast manager inside an engine that knows no partner node: what
// it drops is traced, and a pair of roles no hop joins stops the process.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/api/brm.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/tests/kernel_env.h"
#include "router/lib/netcfg/ncf.h"

namespace {

using router_test::Traced;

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
  for (const auto& c : cases) {
    brm_create_event(&fac, c.source, c.target, 96, "*", nullptr, nullptr, 0, 5);
    EXPECT_TRUE(Traced(c.line)) << c.line;
    EXPECT_EQ(fac.fdb_cn_bm_ncf_events_rcvd, ++created) << c.line;
  }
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

}  // namespace
