// The TP client templates of the select-table families in every template
// folder, edited by the engine with the lists of this directory: every pair
// of markers the list names is found and filled once, the test blocks and
// placeholder words are gone, and the blocks of the result close in order.
// (The other select-table files are generated whole by the generator's own
// tests of the demo module CUSTLST.)
#include <gtest/gtest.h>

#include "design/common/text_services.h"
#include "design/generator/engine/tests/basic_blocks.h"
#include "design/generator/engine/tests/engine_fixture.h"
#include "design/generator/stab/event_lists.h"

namespace generator::stab {
namespace {

struct Case {
  std::string folder;   // BBLOCK\<folder>
  std::string version;  // as the generator holds it
  bool find_form;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.folder << (c.find_form ? " find form" : " select list"); }

class SelectTpTemplates : public generator::testing::EngineTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    UseRepositoryTemplates(GetParam().folder);
    ctx.settings.TemplateVersion = GetParam().version;
    ctx.job.JobKind = "S_TAB";
    design.modal_flag = GetParam().find_form ? "Y" : "N";
    SelectModuleValues m;
    m.TemplateVersion = GetParam().version;
    m.find_form = GetParam().find_form;
    m.prefix = "cust";
    m.identifier = "CUST";
    m.name = "customer_list";
    InitEventsSTBAS(ctx.lists, m);
  }
  std::size_t Calls(const std::string& command, const std::string& second) const {
    std::size_t n = 0;
    for (const std::string& c : calls)
      if (c.rfind("InsertSTBAS 0 " + command + "|", 0) == 0 && c.substr(c.rfind('|') + 1) == second) ++n;
    return n;
  }
};

TEST_P(SelectTpTemplates, EachServerEnvironmentsTemplateHoldsTheBlocksOfItsList) {
  const std::string kind = GetParam().find_form ? "FTBAS" : "STBAS";
  for (const char* env : {"QYP01", "QYX01", "NTX12", "TXX02"}) {
    SCOPED_TRACE(env);
    ctx.settings.ServerEnv = env;
    calls.clear();
    ASSERT_EQ(Edit("NEW", kind), "");
    const std::string text = Read(Client("custT.BAS"));
    std::size_t replaced = 0;
    for (const EditEvent& e : Lists(kind).ProcEventList) {
      if (e.command == "INSERT_BEFORE") EXPECT_EQ(Calls("INSERT_BEFORE", e.second), 1u) << e.second;
      if (e.command == "DELETE_INCLUDE") EXPECT_EQ(design::FindNoCase(text, e.first), std::string::npos) << e.first;
      if (e.command == "REPLACE_LINE") ++replaced;
    }
    std::size_t headings = 0;
    for (const std::string& c : calls)
      if (c.rfind("InsertSTBAS 0 REPLACE_LINE|TBASd_GetPage|", 0) == 0) ++headings;
    // The VB4 template's one heading is found by the first of its two rows.
    EXPECT_EQ(headings, replaced > 0 ? 1u : 0u);
    for (const char* word : {"Z_STAB", "ZxSTAB", "STABVB_", "STABFI_"})
      EXPECT_EQ(text.find(word), std::string::npos) << word;
    EXPECT_NE(text.find("Attribute VB_Name = \"CUSTT\""), std::string::npos);
    EXPECT_NE(text.find("\"customer_list\""), std::string::npos);
    std::string blocks = text;
    // The stub writes a marker line where the replaced heading goes.
    const std::string heading = "<REPLACE_LINE>";
    if (std::size_t at = blocks.find(heading); at != std::string::npos)
      blocks.replace(at, heading.size(), "Function custd_GetPage () As Integer");
    EXPECT_EQ(generator::testing::BlockFault(blocks), "") << blocks;
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, SelectTpTemplates,
                         ::testing::Values(Case{"VB4", "VB4", false}, Case{"VB4", "VB4", true},
                                           Case{"VB432", "VB432", false}, Case{"VB432", "VB432", true},
                                           Case{"VB5", "VB432", false}, Case{"VB5", "VB432", true}),
                         [](const auto& info) {
                           return info.param.folder + (info.param.find_form ? "_find" : "_list");
                         });

}  // namespace
}  // namespace generator::stab
