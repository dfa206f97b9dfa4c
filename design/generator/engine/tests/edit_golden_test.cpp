// The VB4 templates run through scan and edit with the event lists that the
// master-table list builders make, and stub insert handlers: the generated
// files are compared byte for byte with golden files, and a second run in
// mode OLD keeps what stands outside the markers.
#include <gtest/gtest.h>

#include "design/generator/engine/edit_engine.h"
#include "design/generator/engine/step_sequences.h"
#include "design/generator/engine/template_scan.h"
#include "design/generator/engine/tests/engine_fixture.h"

namespace generator {
namespace {

using testing::EngineTest;

std::string Begin(const std::string& name) { return "(* _Z" + name + ".._ *)"; }
std::string End(const std::string& name) { return "(* _..Z" + name + "_ *)"; }

void Pairs(EventRows& rows, const std::vector<std::string>& names) {
  for (const auto& n : names) AddRefreshPair(rows, Begin(n), End(n));
}

// The lists of the main form, control module and database module of a
// module "cust" on table "custtab" (long name "CUSTOMERS"), template VB4.
void BuildVb4Lists(EditListStore& store) {
  KindEditLists& b = store.For("BFRM");
  b.PlaceholderList = {{"Z_MTAB_A80_Z", "cust"}, {"MTABVB_", "CUST"}};
  AddEvent(b.FormEventList, "INSERT_KFIELD", "Begin", "End", "key_frame");
  AddEvent(b.FormEventList, "INSERT_AFIELD", "Begin", "End", "attr_frame");
  AddEvent(b.FormEventList, "FORM_CAPTION", "Caption", "");
  AddEvent(b.FormEventList, "CMD_CAPTION", "Begin", "End", "com_func_1");
  AddEvent(b.FormEventList, "EXT_CAPTION", "Begin", "End", "com_ext_1");
  Pairs(b.ProcEventList,
        {"DECLARATIONS_MESSAGES",   "DECLARATIONS_INS_OK", "DECLARATIONS_UPD_OK",     "DECLARATIONS_DEL_OK",
         "DECLARATIONS_WIND_ID",    "clear_field_CLEAR",   "chk_del_ok_CHECK",        "chk_del_ok_CHK_CHILD",
         "chk_save_ok_CHECK_1",     "chk_save_ok_CHECK_2", "chk_curr_record_COMPARE", "show_calling_form_ZORDER",
         "compare_record_COMPARE",  "fld_pos_VALID",       "save_old_record_SAVE",    "data_entry_CHK_PKEY",
         "data_entry_RESTORE_PKEY", "data_entry_CLR_PKEY", "data_entry_DELIVERED",    "restore_key_MOVE",
         "data_exit_RETURN",        "save_key_MOVE",       "set_defval_MOVE",         "undo_record_MOVE",
         "update_toggle_CONV",      "fld_pos_ENABLE",      "fld_pos_SETFOCUS",        "data_entry_FUNC",
         "prepare_lov_LOV",         "key_pos_ENABLE",      "key_pos_SETFOCUS"});

  KindEditLists& c = store.For("CBAS");
  c.PlaceholderList = {{"Z_MTAB_A80_Z", "cust"}, {"MTABVB_", "CUST"}, {"ZxMTABxA90xZ", "CUST"}};
  Pairs(c.ProcEventList,
        {"DECLARATIONS_RELTAB", "DECLARATIONS_FIELDS", "DECLARATIONS_EXTFORMS", "DECLARATIONS_CMDBUTTNS",
         "DECLARATIONS_MESSAGES", "DECLARATIONS_SUBRELTAB", "calculate_CALC", "move_from_form_MOVE", "read_toggle_CONV",
         "DECLARATIONS_COMBUF", "move_to_form_MOVE", "receive_data_RECEIVE", "send_data_SEND"});

  KindEditLists& o = store.For("OBAS");
  o.PlaceholderList = {{"Z_MTAB_A80_Z", "cust"},
                       {"_A04_", "CUSTOMERS"},
                       {"_A04M_", "custtab"},
                       {"MTABVB_", "CUST"},
                       {"ZxMTABxA90xZ", "CUST"}};
  o.OldPlaceholderList = {{"_A04_", "CUSTOMERS"}, {"_A04M_", "custtab"}};
  Pairs(o.ProcEventList, {"chk_childs_STMTHANDLE"});
  for (auto [cmd, marker] : {std::pair{"NEW_CHK_CHILD", "(* _Zchk_childs_CT_ *)"},
                             std::pair{"NEW_GETREL_LEVEL1", "(* _Zget_record_SR_*_ *)"},
                             std::pair{"NEW_GETREL_LEVEL2", "(* _..Zget_record_SR_%_ *)"},
                             std::pair{"NEW_SAVEREL", "(* _Zsave_record_SR_ *)"}})
    AddEvent(o.ProcEventList, cmd, marker, marker);
  Pairs(o.ProcEventList,
        {"delete_record_DECL", "delete_record_MOVE", "delete_record_1", "get_record_STMTHANDLE", "get_record_MATCH",
         "get_record_FIRST", "get_record_PREV", "get_record_NEXT", "get_record_LAST", "get_record_CONV1",
         "get_record_CONV2", "save_record_STMTHANDLE", "save_record_DECL", "save_record_MOVE", "save_record_INSERT1",
         "save_record_INSERT2", "save_record_UPDATE1", "save_record_UPDATE2"});
}

class GoldenEditTest : public EngineTest {
 protected:
  void SetUp() override {
    UseRepositoryTemplates("VB4");
    ASSERT_EQ(ScanTemplateBFRM(ctx, "NEW"), "");
    ASSERT_EQ(ScanTemplateCBAS(ctx, "NEW"), "");
    ASSERT_EQ(ScanTemplateOBAS(ctx, "NEW"), "");
    BuildVb4Lists(ctx.lists);
  }
  std::size_t CallsOf(const std::string& handler, const std::string& command) const {
    std::size_t n = 0;
    for (const auto& c : calls)
      if (c.rfind(handler + " 0 " + command + "|", 0) == 0) ++n;
    return n;
  }
};

TEST_F(GoldenEditTest, NewFilesFromTheWorkingCopiesMatchTheGoldenFiles) {
  EXPECT_EQ(Lists("BFRM").ProcEventList.size(), 62u);
  EXPECT_EQ(Lists("CBAS").ProcEventList.size(), 26u);
  EXPECT_EQ(Lists("OBAS").ProcEventList.size(), 42u);
  ASSERT_EQ(Edit("NEW", "BFRM"), "");
  ASSERT_EQ(Edit("NEW", "CBAS"), "");
  ASSERT_EQ(Edit("NEW", "OBAS"), "");
  ExpectGolden("VB4_custB.FRM", Read(Client("custB.FRM")));
  ExpectGolden("VB4_custC.BAS", Read(Client("custC.BAS")));
  ExpectGolden("VB4_custO.BAS", Read(Client("custO.BAS")));
  // Every region of the lists was found in the templates.
  EXPECT_EQ(CallsOf("InsertBFRM", "INSERT_BEFORE"), 31u);
  EXPECT_EQ(CallsOf("InsertCBAS", "INSERT_BEFORE"), 13u);
  EXPECT_EQ(CallsOf("InsertOBAS", "INSERT_BEFORE"), 19u);
  for (const char* cmd :
       {"INSERT_KFIELD", "INSERT_AFIELD", "FORM_CAPTION", "CMD_CAPTION", "EXT_CAPTION", "INSERT_PROC"})
    EXPECT_EQ(CallsOf("InsertBFRM", cmd), 1u) << cmd;
  for (const char* cmd : {"NEW_CHK_CHILD", "NEW_GETREL_LEVEL1", "NEW_GETREL_LEVEL2", "NEW_SAVEREL"})
    EXPECT_EQ(CallsOf("InsertOBAS", cmd), 1u) << cmd;
  // The working copies stay for the next job.
  EXPECT_TRUE(std::filesystem::exists(Client("MTABMAIN.FRM")));
}

TEST_F(GoldenEditTest, OldModeRefreshesTheRegionsAndKeepsEveryOtherLine) {
  ASSERT_EQ(Edit("NEW", "CBAS"), "");
  ASSERT_EQ(Edit("NEW", "OBAS"), "");
  const std::string fresh_c = Read(Client("custC.BAS"));
  const std::string fresh_o = Read(Client("custO.BAS"));

  // The developer adds lines outside the markers; a region holds a stale text.
  auto lines = platform::SplitLines(fresh_c);
  std::vector<std::string> edited;
  for (const auto& l : lines) {
    edited.push_back(l);
    if (l == "Option Explicit") edited.push_back("' hand-written note _A04_");
    if (l == "'(* _ZDECLARATIONS_FIELDS.._ *)") edited.push_back("'stale|old|");
  }
  edited.push_back("Sub MyOwnHelper()");
  edited.push_back("    ' kept");
  edited.push_back("End Sub");
  Write(Client("custC.BAS"), Crlf(edited));
  // The database module was written by a run with other table names.
  std::string old_o = fresh_o;
  Write(Client("custO.BAS"), old_o + "' _A04_ _A04M_\r\n");

  // Nothing is new in the design, so the procedure and new-block
  // insertions write nothing this time.
  silent = {"INSERT_PROC", "NEW_CHK_CHILD", "NEW_GETREL_LEVEL1", "NEW_GETREL_LEVEL2", "NEW_SAVEREL"};
  ASSERT_EQ(Edit("OLD", "CBAS"), "");
  ASSERT_EQ(Edit("OLD", "OBAS"), "");
  std::vector<std::string> want;
  for (const auto& l : lines) {
    want.push_back(l);
    if (l == "Option Explicit") want.push_back("' hand-written note _A04_");
  }
  std::vector<std::string> with_proc = want;
  with_proc.push_back("Sub MyOwnHelper()");
  with_proc.push_back("    ' kept");
  with_proc.push_back("End Sub");
  EXPECT_EQ(Read(Client("custC.BAS")), Crlf(with_proc));
  EXPECT_EQ(Read(Client("custO.BAS")), fresh_o + "' CUSTOMERS custtab\r\n");

  // A further run in mode OLD changes nothing.
  const std::string once = Read(Client("custC.BAS"));
  ASSERT_EQ(Edit("OLD", "CBAS"), "");
  EXPECT_EQ(Read(Client("custC.BAS")), once);
}

class SequenceGoldenTest : public EngineTest {};

TEST_F(SequenceGoldenTest, AMasterTableJobFromEndToEndWithTheEngineSteps) {
  UseRepositoryTemplates("VB4");
  ctx.job.JobMode = "NEW";
  SequenceSteps steps = EngineSteps(ctx);
  steps.InitEventsBFRM = [this] { BuildVb4Lists(ctx.lists); };
  testing::AddQuietSteps(steps);
  ASSERT_EQ(RunStepSequence(ctx, steps, "M_TAB"), "");
  ExpectGolden("VB4_custB.FRM", Read(Client("custB.FRM")));
  ExpectGolden("VB4_custC.BAS", Read(Client("custC.BAS")));
  ExpectGolden("VB4_custO.BAS", Read(Client("custO.BAS")));
  EXPECT_EQ(ctx.scan_marks, (std::map<std::string, std::string>{{"BFRM", "NEW"}, {"CBAS", "NEW"}, {"OBAS", "NEW"}}));
}

}  // namespace
}  // namespace generator
