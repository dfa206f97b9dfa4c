// Three test nodes with engines running the facility EXAMPLE: a is its
// frontend FE1, b its router TR1, c its backend BE1. Returns once the
// backend is quorate and the frontend has its router (fatal failures and a
// skip, when the nodes cannot be made, are left to the caller to see). The
// backend's journal has `backend_journal_blocks` blocks (the smallest journal,
// 1,000 blocks, when 0).
#pragma once

#include <sys/prctl.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/netcfg/tests/engines.h"
#include "router/testing/nodes.h"

inline void StartExampleFacility(std::unique_ptr<router_testing::TestNodes>* nodes,
                                 std::unique_ptr<netcfg_testing::Engines>* engines,
                                 unsigned backend_journal_blocks = 0) {
  *nodes = std::make_unique<router_testing::TestNodes>(std::vector<std::string>{"FE1", "TR1", "BE1"});
  if (!(*nodes)->unavailable().empty()) GTEST_SKIP() << (*nodes)->unavailable();
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  *engines = std::make_unique<netcfg_testing::Engines>(**nodes, "tcp", "");
  for (char n = 'a'; n <= 'c'; ++n) {
    const std::string blocks =
        n == 'c' && backend_journal_blocks ? " /BLOCKS=" + std::to_string(backend_journal_blocks) : "";
    const std::string out = (*engines)->Start(
        n, "SET NODE /INACTIVITY_TIMER=9\\nCREATE FACILITY EXAMPLE /ROUTER=TR1 /BACKEND=BE1 /FRONTEND=FE1", true,
        blocks);
    ASSERT_NE(out.find("FACCREATED"), std::string::npos) << out;
  }
  ASSERT_TRUE((*engines)->LogHas('c', "Backend is quorate in facility EXAMPLE", 1, 90)) << (*engines)->LogText('c');
  ASSERT_TRUE((*engines)->LogHas('a', "now a router for facility EXAMPLE", 1, 90)) << (*engines)->LogText('a');
}
