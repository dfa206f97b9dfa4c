#include <gtest/gtest.h>

#include "design/generator/app/steps.h"
#include "design/generator/reader/design_indexes.h"

namespace generator::app {
namespace {

// What one job leaves behind in the state of the run, and what of it the
// reset of the design indexes before the next job empties.
TEST(JobStateReset, TheNextJobFindsNoListOrEarlierTableOfTheJobBefore) {
  GeneratorContext ctx;
  mtab::MasterTableState master_table;
  web::WebJobState web;
  web::DictObjectState dictionary;
  reader::ClearJobResets();
  RegisterJobStateReset(ctx, master_table, web, dictionary);

  const char* kinds[] = {"BFRM", "5FRM", "CBAS", "OBAS", "SBFRM", "RSRV", "SRSRV", "DictObj", "LALX", "HHTM"};
  for (const char* kind : kinds) {
    AddEvent(ctx.lists.For(kind).ProcEventList, "INSERT_BEFORE", "(* _..ZA_ *)", "(* _..ZA_ *)");
    ctx.lists.For(kind).PlaceholderList = {{"Z_MTAB_A80_Z", "cust"}};
  }
  master_table.old.OldFieldTable.Append(mtab::OldField{});
  master_table.old.OldChildTabList.Append("orders");
  master_table.old.OldPropTable.Append(mtab::OldProp{"customer", "name", ""});
  web.old.OldFieldTable.Append(mtab::OldField{});
  web.TopAlternation = false;
  dictionary.OldTableList = {"customer", ""};
  dictionary.LangTextsTemplate = "Private Sub LangTexts_Z_TNAME_Z()";

  reader::DesignIndexes d;
  reader::ResetDesignIndexes(d);
  reader::ClearJobResets();

  for (const char* kind : kinds) {
    const bool web_kind = std::string(kind) == "LALX" || std::string(kind) == "HHTM";
    const KindEditLists* lists = ctx.lists.Find(kind);
    if (web_kind) {
      ASSERT_NE(lists, nullptr) << kind;
      EXPECT_EQ(lists->ProcEventList.size(), 1u) << kind;
      EXPECT_EQ(lists->PlaceholderList.size(), 1u) << kind;
    } else {
      EXPECT_EQ(lists, nullptr) << kind;
    }
  }
  EXPECT_EQ(master_table.old.OldFieldTable.Count(), 0);
  EXPECT_EQ(master_table.old.OldChildTabList.Count(), 0);
  EXPECT_EQ(master_table.old.OldPropTable.Count(), 0);
  EXPECT_EQ(web.old.OldFieldTable.Count(), 0);
  EXPECT_TRUE(dictionary.OldTableList.empty());
  // What the run keeps for all its jobs stays.
  EXPECT_FALSE(web.TopAlternation);
  EXPECT_EQ(dictionary.LangTextsTemplate, "Private Sub LangTexts_Z_TNAME_Z()");
}

}  // namespace
}  // namespace generator::app
