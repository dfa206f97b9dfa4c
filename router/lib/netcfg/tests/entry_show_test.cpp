// What the inspection commands show of the network configuration's
// entries, read through their registered descriptions in a started node.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/kernel/ddc.h"
#include "router/lib/kernel/knl_net.h"
#include "router/lib/kernel/tests/kernel_env.h"
#include "router/lib/netcfg/ncf.h"
#include "router/lib/netcfg/netcfg.h"

namespace {

// The lines the inspection commands' walk gives of the fields of a record
// whose names match: "name: value", a described nested record field by
// field ("outer.inner: value").
struct ShownField {
  std::string name;
  uintptr_t address;
  std::string value;
};

struct ShowWalk {
  std::vector<ShownField> lines;
  std::string enclosing;
};

void ShowField(const char* field, int kind, const char* type_text, uint32_t count, uintptr_t* adr, void* context) {
  auto* walk = static_cast<ShowWalk*>(context);
  const std::string name = walk->enclosing + field;
  if (kind == DDC_O) {
    const int dt = ddc_find_dtype(type_text);
    if (dt >= 0 && std::strncmp(ddc_dtype_to_dsdef(dt), "%", 1) == 0) {
      const std::string saved = walk->enclosing;
      walk->enclosing = name + ".";
      for (uint32_t i = 0; i < (count ? count : 1); ++i)
        ddc_find_fields(ddc_dtype_to_dsdef(dt), adr, "*", ShowField, walk);
      walk->enclosing = saved;
      return;
    }
  }
  char value[1024] = "";
  ddc_convert_2_text(type_text, kind, count, reinterpret_cast<void*>(*adr), value, sizeof value);
  walk->lines.push_back({name, *adr, value});
  // A nested record without a description of its own is stepped over here.
  if (kind == DDC_O) *adr += static_cast<uintptr_t>(count ? count : 1) * ddc__get_unknown_type(type_text)->type_size;
}

std::string TextOf(int kind, const void* value) {
  char text[1024] = "";
  ddc_convert_2_text("", kind, 1, value, text, sizeof text);
  return text;
}

}  // namespace

// A node entry's transport handle: its two fields, each read from the
// handle's own member.
TEST(EntryShow, TheNodeEntrysLinkHandleIsShownFieldByField) {
  // The kernel's types first, as the engine process registers them.
  router_test::StartKernel();
  ncf_first_call();
  ncf_ndb_t n;
  uint32_t target = 0;
  n.ndb_knlhdl = knl_net_handle_t{reinterpret_cast<knl_handle_t*>(&target), 0xA5C3E1F7u};
  ShowWalk walk;
  uintptr_t at = reinterpret_cast<uintptr_t>(&n);
  ddc_find_fields(ddc_dtype_to_dsdef(ddc_find_dtype("ncf_ndb_t")), &at, "ndb_knlhdl", ShowField, &walk);
  ASSERT_EQ(walk.lines.size(), 2u);
  EXPECT_EQ(walk.lines[0].name, "ndb_knlhdl.io_han");
  EXPECT_EQ(walk.lines[0].address, reinterpret_cast<uintptr_t>(&n.ndb_knlhdl.io_han));
  EXPECT_EQ(walk.lines[0].value, TextOf(DDC_PTR, &n.ndb_knlhdl.io_han));
  EXPECT_EQ(walk.lines[1].name, "ndb_knlhdl.magic");
  EXPECT_EQ(walk.lines[1].address, reinterpret_cast<uintptr_t>(&n.ndb_knlhdl.magic));
  EXPECT_EQ(walk.lines[1].value, "2781078007");
}
