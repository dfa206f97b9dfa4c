// The retrieval of the earlier design of a select-table module from its
// control module on disk, through the step that the job runs.
#include "design/generator/stab/steps.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/text.h"
#include "platform/testing/testing.h"

namespace generator::stab {
namespace {

class SelectOldInfoTest : public ::testing::Test {
 protected:
  platform::testing::TempDir dir;
  platform::testing::ScopedEnv drive{"PRAVIK_DRIVE_C", dir.path().string()};
  GeneratorContext ctx;
  reader::DesignIndexes d;
  mtab::OldInfoTables old;
  SequenceSteps steps;

  SelectOldInfoTest() {
    d.job.ModulePrefix = "custlst";
    ctx.settings.ClientSourceDir = "C:\\";
    AddSelectTableSteps(steps, ctx, d, old);
  }
  void Write(const std::vector<std::string>& lines) {
    std::ofstream(dir.path() / "custlstC.BAS", std::ios::binary) << platform::JoinCrlf(lines);
  }
  std::string Get(const std::string& mode = "OLD") { return steps.GetOldInfoSTAB(mode); }
  static std::string Path() { return "C:\\custlstC.BAS"; }
  void ExpectReset() {
    for (int n = 1; n <= 8; ++n) {
      EXPECT_EQ(d.OldExtFormFlags(n), "N");
      EXPECT_EQ(d.OldCmdButtonFlags(n), "N");
    }
    for (const auto& slot : d.OldRelTabSlots) EXPECT_EQ(slot.slot_name, "FREESLOT");
    EXPECT_EQ(old.OldFieldTable.Count(), 0);
  }
};

const char kField1[] = "'tsel|cust_name|tsel_cust_name|0|I|Y|TBOX|A|NONE|N|Y|30|NONE|NONE|";
const char kField2[] = "'tse2|cust_no|tse2_cust_no|0|I|Y|TBOX|N|NONE|N|Y|6|NONE|NONE|";
const char kRelTab[] = "'RT01|address|1|N|";

TEST_F(SelectOldInfoTest, ReadsFieldsAndRelatedTablesInEitherOrderWithoutRegardToCase) {
  Write({"Attribute VB_Name = \"custlstC\"", "'(* _zdeclarations_reltab.._ *)", kRelTab,
         "'(* _..ZDECLARATIONS_RELTAB_ *)", "'(* _ZDeclarations_Fields.._ *)", kField1, kField2,
         "'(* _..ZDECLARATIONS_FIELDS_ *)",
         // Only the first block of each kind is read; the other master-table
         // blocks are not looked at.
         "'(* _ZDECLARATIONS_FIELDS.._ *)", "'tsel|cust_fax|x|0|I|Y|TBOX|A|NONE|N|Y|30|NONE|NONE|",
         "'(* _..ZDECLARATIONS_FIELDS_ *)", "'(* _ZDECLARATIONS_EXTFORMS.._ *)", "'Y|Y|Y|Y|Y|Y|Y|Y|",
         "'(* _..ZDECLARATIONS_EXTFORMS_ *)"});
  d.OldExtFormFlags(1) = "Y";
  ASSERT_EQ(Get(), "");
  ASSERT_EQ(old.OldFieldTable.Count(), 2);
  EXPECT_EQ(old.OldFieldTable[1].ControlName, "tsel_cust_name");
  EXPECT_EQ(old.OldFieldTable[2].TABLE_NAME, "tse2");
  EXPECT_EQ(old.OldFieldTable[2].FieldDataType, "N");
  EXPECT_EQ(d.OldRelTabSlots[0].table, "address");
  EXPECT_EQ(d.OldRelTabSlots[0].slot_name, "RT01");
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(d.OldExtFormFlags(n), "N");
}

TEST_F(SelectOldInfoTest, EmptyBlocksAndAMissingRelatedTableBlockAreNoFault) {
  Write({"'(* _ZDECLARATIONS_FIELDS.._ *)", "'(* _..ZDECLARATIONS_FIELDS_ *)"});
  EXPECT_EQ(Get(), "");
  ExpectReset();
}

TEST_F(SelectOldInfoTest, ModeNewReadsNothingAndResets) {
  Write({"'(* _ZDECLARATIONS_FIELDS.._ *)", kField1, "'(* _..ZDECLARATIONS_FIELDS_ *)"});
  ASSERT_EQ(Get(), "");
  ASSERT_EQ(old.OldFieldTable.Count(), 1);
  d.OldRelTabSlots[3].slot_name = "RT04";
  EXPECT_EQ(Get("NEW"), "");
  ExpectReset();
}

TEST_F(SelectOldInfoTest, Faults) {
  EXPECT_EQ(Get(), "Can not open " + Path());
  Write({"Attribute VB_Name = \"custlstC\"", "Option Explicit"});
  EXPECT_EQ(Get(), "Can not find marker _ZDECLARATIONS_FIELDS.._ in file " + Path() +
                       ". Check the Design Module version (must be version 3.0 or later).");
  Write({"'(* _ZDECLARATIONS_FIELDS.._ *)", kField1});
  EXPECT_EQ(Get(), "Can not find end marker _..ZDECLARATIONS_FIELDS_ in file " + Path());
  EXPECT_EQ(old.OldFieldTable.Count(), 1);
  Write({"'(* _ZDECLARATIONS_FIELDS.._ *)", "'(* _..ZDECLARATIONS_FIELDS_ *)", "'(* _ZDECLARATIONS_RELTAB.._ *)",
         kRelTab});
  EXPECT_EQ(Get(), "Can not find end marker _..ZDECLARATIONS_RELTAB_ in file " + Path());
}

}  // namespace
}  // namespace generator::stab
