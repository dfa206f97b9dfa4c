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

bool Traced(const std::string& text) {
  std::vector<std::string> ring;
  err_EnumTrace([](void* p, const char* t) { static_cast<std::vector<std::string>*>(p)->push_back(t); }, &ring);
  for (const std::string& line : ring)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

TEST(BroadcastEngine, AnEventWithoutNodesToGoToIsTracedWithItsRolesAndDropped) {
  router_test::StartKernel();
  ASSERT_NE(err_global_trace_id, nullptr);
  ncf_fdb_t fac{};
  strcpy(fac.fdb_f_name, "FAC");
  brm_create_event(&fac, BRM_ROUTER_NODE, BRM_FRONTEND_NODE, 96, "*", nullptr, nullptr, 0, 5);
  EXPECT_TRUE(Traced("BRM_CREATE_EVENT - GAL failed src=router, targ=frontend, fac=FAC"));
  EXPECT_EQ(fac.fdb_cn_bm_ncf_events_rcvd, 1u);
}

TEST(BroadcastEngine, APairOfRolesNoHopJoinsIsAnInternalError) {
  const struct {
    int source, target;
    const char* text;
  } cases[] = {{BRM_FRONTEND_NODE, BRM_ROUTER_NODE, "Target == BRM_BACKEND_NODE"},
               {BRM_ROUTER_NODE, BRM_ROUTER_NODE, "Target == BRM_BACKEND_NODE"},
               {BRM_BACKEND_NODE, BRM_ROUTER_NODE, "Target == BRM_BACKEND_NODE"},
               {3, BRM_BACKEND_NODE, "Source == BRM_BACKEND_NODE"}};
  for (const auto& c : cases) {
    EXPECT_DEATH(
        {
          knl_set_fatal_handler(nullptr);
          ncf_fdb_t fac{};
          brm_create_event(&fac, c.source, c.target, 1, "", "", nullptr, 0, 6);
        },
        c.text)
        << c.source << " " << c.target;
  }
}

}  // namespace
