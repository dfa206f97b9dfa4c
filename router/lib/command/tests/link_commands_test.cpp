// SET LINK over the links of the node database: which entries a pattern
// reaches, and the order in which the switches apply.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/command/cif_internal.h"
#include "router/lib/netcfg/ncf.h"

namespace {

ncf_ndb_t* Link(const char* name) {
  int existed = 0;
  return ncf_create_ndb(name, &existed);
}

TEST(SetLink, APatternReachesItsLinksAndTheSwitchesApplyInOrder) {
  ncf_ndb_t* a1 = Link("SETLNKA1");
  ncf_ndb_t* a2 = Link("SETLNKA2");
  ncf_ndb_t* b = Link("SETLNKB");
  struct Case {
    const char* pattern;
    int enable, disable, suspect_on, suspect_off;
    uint32_t before;
    uint32_t a1, a2, b;  // attributes after
  } cases[] = {
      // Without "*" the walk stops at the first entry that matches.
      {"SETLNKA%", 0, 1, 0, 0, 0, NDB_AT_CLOSED, 0, 0},
      {"setlnka*", 0, 1, 0, 0, 0, NDB_AT_CLOSED, NDB_AT_CLOSED, 0},
      // ENABLE first, then DISABLE: the link ends disabled.
      {"SETLNKB", 1, 1, 0, 0, 0, 0, 0, NDB_AT_CLOSED},
      {"SETLNKB", 1, 0, 0, 0, NDB_AT_CLOSED, NDB_AT_CLOSED, NDB_AT_CLOSED, 0},
      {"*", 0, 0, 1, 0, 0, NDB_AT_ISOLATED, NDB_AT_ISOLATED, NDB_AT_ISOLATED},
      {"SETLNKA2", 0, 0, 0, 1, NDB_AT_ISOLATED, NDB_AT_ISOLATED, 0, NDB_AT_ISOLATED},
      {"NOSUCHLINK", 1, 0, 0, 0, NDB_AT_CLOSED, NDB_AT_CLOSED, NDB_AT_CLOSED, NDB_AT_CLOSED},
  };
  for (const Case& c : cases) {
    for (ncf_ndb_t* n : {a1, a2, b}) n->ndb_attr = c.before;
    ciflink__set_ndb_entry(c.pattern, 0, 0, c.enable, c.disable, c.suspect_on, c.suspect_off, 0);
    EXPECT_EQ(a1->ndb_attr, c.a1) << c.pattern;
    EXPECT_EQ(a2->ndb_attr, c.a2) << c.pattern;
    EXPECT_EQ(b->ndb_attr, c.b) << c.pattern;
  }
  // A timer goes to the matching links only.
  ciflink__set_ndb_entry("SETLNKB", 0, 1, 0, 0, 0, 0, 90);
  EXPECT_EQ(b->ndb_lw_inact, 90u);
  EXPECT_NE(a1->ndb_lw_inact, 90u);
  for (ncf_ndb_t* n : {a1, a2, b}) ncf_delete_ndb(n);
}

}  // namespace
