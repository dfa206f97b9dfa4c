// The TP client templates of the select-table families in every template
// folder, edited by the engine with the lists of this directory: every pair
// of markers the list names is found and filled once, the test blocks and
// placeholder words are gone, and the blocks of the result close in order.
// The form templates likewise hold what the rows of the form's lists look
// for. (The other select-table files are generated whole by the generator's
// own tests of the demo module CUSTLST.)
#include <gtest/gtest.h>

#include "design/common/text_services.h"
#include "design/generator/engine/tests/basic_blocks.h"
#include "design/generator/engine/template_scan.h"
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

// The six template folders and families.
const auto kCases = ::testing::Values(Case{"VB4", "VB4", false}, Case{"VB4", "VB4", true},
                                      Case{"VB432", "VB432", false}, Case{"VB432", "VB432", true},
                                      Case{"VB5", "VB432", false}, Case{"VB5", "VB432", true});
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.folder + (info.param.find_form ? "_find" : "_list");
}

// The engine on the repository's templates of the case, for the module
// "cust" of a select-table job.
class SelectTemplates : public generator::testing::EngineTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    UseRepositoryTemplates(GetParam().folder);
    ctx.settings.TemplateVersion = GetParam().version;
    ctx.job.JobKind = "S_TAB";
    design.modal_flag = GetParam().find_form ? "Y" : "N";
  }
  SelectModuleValues Module() const {
    SelectModuleValues m;
    m.TemplateVersion = GetParam().version;
    m.find_form = GetParam().find_form;
    m.prefix = "cust";
    m.identifier = "CUST";
    m.name = "customer_list";
    return m;
  }
};

class SelectTpTemplates : public SelectTemplates {
 protected:
  void SetUp() override {
    SelectTemplates::SetUp();
    InitEventsSTBAS(ctx.lists, Module());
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

INSTANTIATE_TEST_SUITE_P(Folders, SelectTpTemplates, kCases, CaseName);

class SelectFormTemplates : public SelectTemplates {
 protected:
  SelectModuleValues Module(const std::string& select_column) const {
    SelectModuleValues m = SelectTemplates::Module();
    m.select_column = select_column;
    return m;
  }
  std::string TemplateText() const {
    const std::string name = GetParam().find_form ? "STABFI_B.FRM" : "STABVB_B.FRM";
    return Read(std::filesystem::path(PRAVIK_SOURCE_DIR) / "design/templates/BBLOCK" / GetParam().folder / name);
  }
};

// Every placeholder word, control block and marker line that a row of the
// form's lists looks for is in the template of each folder and family, and
// the procedures that a module without update module drops.
TEST_P(SelectFormTemplates, TheTemplateHoldsWhatTheRowsLookFor) {
  InitEventsSBFRM(ctx.lists, Module("ordmod"));
  const KindEditLists& l = Lists("SBFRM");
  const std::string text = TemplateText();
  for (const Placeholder& p : l.PlaceholderList) EXPECT_NE(text.find(p.word), std::string::npos) << p.word;
  EXPECT_NE(text.find("\r\n   Caption         =   \""), std::string::npos);
  EXPECT_NE(text.find(" sel_frame \r\n"), std::string::npos);
  // The grid of the older forms; a VB432 form's grid is the data grid
  // dbgrd_stab, whose columns its code adds.
  EXPECT_NE(text.find(GetParam().version == "VB432" ? " dbgrd_stab \r\n" : " grd_stab \r\n"), std::string::npos);
  for (const EditEvent& e : l.ProcEventList) {
    EXPECT_NE(text.find(e.first), std::string::npos) << e.first;
    EXPECT_NE(text.find(e.second), std::string::npos) << e.second;
  }
  InitEventsSBFRM(ctx.lists, Module("  "));
  for (const EditEvent& e : Lists("SBFRM").ProcEventList) {
    if (e.command != "DELETE_INCLUDE") continue;
    EXPECT_NE(text.find(e.first), std::string::npos) << e.first;
  }
}

// A form made from its template names the master-table module that a row
// opens, trimmed and in lower case, and keeps no placeholder word.
TEST_P(SelectFormTemplates, TheMadeFormNamesTheUpdateModule) {
  const std::string kind = GetParam().find_form ? "FBFRM" : "SBFRM";
  ASSERT_EQ(ScanTemplateSBFRM(ctx, "NEW"), "");
  InitEventsSBFRM(ctx.lists, Module(" OrdMod  "));
  ASSERT_EQ(Edit("NEW", kind), "");
  const std::string text = Read(Client("custB.FRM"));
  EXPECT_NE(text.find("' Master-table module that a row opens (none when empty): ordmod\r\n"), std::string::npos)
      << text;
  for (const char* word : {"Z_MTAB_A80_Z", "Z_STAB", "STABVB_", "STABFI_B"})
    EXPECT_EQ(text.find(word), std::string::npos) << word;
}

INSTANTIATE_TEST_SUITE_P(Folders, SelectFormTemplates, kCases, CaseName);

}  // namespace
}  // namespace generator::stab
