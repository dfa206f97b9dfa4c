// The edit lists of the client files of a master-table module, built for the
// demo module CUSTMAS through the step sequence, compared row by row with the
// tables of blocks that each file kind refreshes.
#include "design/generator/mtab/event_lists.h"

#include <gtest/gtest.h>

#include "design/generator/engine/step_sequences.h"
#include "design/generator/mtab/steps.h"
#include "design/generator/mtab/tests/list_rows.h"
#include "design/generator/mtab/tests/sequence_testing.h"
#include "design/generator/reader/index_linking.h"
#include "design/generator/reader/job_steps.h"
#include "design/generator/reader/readers.h"
#include "design/generator/reader/tests/reader_fixture.h"
#include "platform/testing/testing.h"

namespace generator {
namespace mtab {
namespace {

using testing::ExpectRows;
using testing::Row;

enum Rows { kPair, kRowA, kNewBlock, kRemoved };
enum When { kAlways, kNotVb432, kVb432 };

struct Block {
  std::string begin, end;
  Rows rows;
  When when;
  std::string command;  // of a new-block row
};

// The blocks of the main form in list order, with the version that has them.
const std::vector<Block> kMainFormBlocks = {
    {"(* _ZDECLARATIONS_MESSAGES.._ *)", "(* _..ZDECLARATIONS_MESSAGES_ *)", kPair, kAlways},
    {"(* _ZDECLARATIONS_INS_OK.._ *)", "(* _..ZDECLARATIONS_INS_OK_ *)", kPair, kAlways},
    {"(* _ZDECLARATIONS_UPD_OK.._ *)", "(* _..ZDECLARATIONS_UPD_OK_ *)", kPair, kAlways},
    {"(* _ZDECLARATIONS_DEL_OK.._ *)", "(* _..ZDECLARATIONS_DEL_OK_ *)", kPair, kAlways},
    {"(* _ZDECLARATIONS_WIND_ID.._ *)", "(* _..ZDECLARATIONS_WIND_ID_ *)", kPair, kNotVb432},
    {"(* _Zclear_field_CLEAR.._ *)", "(* _..Zclear_field_CLEAR_ *)", kPair, kNotVb432},
    {"(* _Zchk_del_ok_CHECK.._ *)", "(* _..Zchk_del_ok_CHECK_ *)", kPair, kNotVb432},
    {"(* _Zchk_del_ok_CHK_CHILD.._ *)", "(* _..Zchk_del_ok_CHK_CHILD_ *)", kPair, kNotVb432},
    {"(* _Zchk_save_ok_CHECK_1.._ *)", "(* _..Zchk_save_ok_CHECK_1_ *)", kPair, kNotVb432},
    {"(* _Zchk_save_ok_CHECK_2.._ *)", "(* _..Zchk_save_ok_CHECK_2_ *)", kPair, kNotVb432},
    {"(* _Zchk_curr_record_COMPARE.._ *)", "(* _..Zchk_curr_record_COMPARE_ *)", kPair, kNotVb432},
    {"(* _Zshow_calling_form_ZORDER.._ *)", "(* _..Zshow_calling_form_ZORDER_ *)", kPair, kNotVb432},
    {"(* _Zcompare_record_COMPARE.._ *)", "(* _..Zcompare_record_COMPARE_ *)", kPair, kNotVb432},
    {"(* _Zfld_pos_VALID.._ *)", "(* _..Zfld_pos_VALID_ *)", kPair, kNotVb432},
    {"(* _Zsave_old_record_SAVE.._ *)", "(* _..Zsave_old_record_SAVE_ *)", kPair, kNotVb432},
    {"(* _Zdata_entry_CHK_PKEY.._ *)", "(* _..Zdata_entry_CHK_PKEY_ *)", kPair, kNotVb432},
    {"(* _Zdata_entry_RESTORE_PKEY.._ *)", "(* _..Zdata_entry_RESTORE_PKEY_ *)", kPair, kNotVb432},
    {"(* _Zdata_entry_CLR_PKEY.._ *)", "(* _..Zdata_entry_CLR_PKEY_ *)", kPair, kNotVb432},
    {"(* _Zdata_entry_DELIVERED.._ *)", "(* _..Zdata_entry_DELIVERED_ *)", kPair, kNotVb432},
    {"(* _Zrestore_key_MOVE.._ *)", "(* _..Zrestore_key_MOVE_ *)", kPair, kNotVb432},
    {"(* _Zdata_exit_RETURN.._ *)", "(* _..Zdata_exit_RETURN_ *)", kPair, kNotVb432},
    {"(* _Zsave_key_MOVE.._ *)", "(* _..Zsave_key_MOVE_ *)", kPair, kNotVb432},
    {"(* _Zset_defval_MOVE.._ *)", "(* _..Zset_defval_MOVE_ *)", kPair, kNotVb432},
    {"(* _Zundo_record_MOVE.._ *)", "(* _..Zundo_record_MOVE_ *)", kPair, kNotVb432},
    {"(* _Zupdate_toggle_CONV.._ *)", "(* _..Zupdate_toggle_CONV_ *)", kPair, kNotVb432},
    {"(* _Zfld_pos_ENABLE.._ *)", "(* _..Zfld_pos_ENABLE_ *)", kPair, kAlways},
    {"(* _Zfld_pos_SETFOCUS.._ *)", "(* _..Zfld_pos_SETFOCUS_ *)", kPair, kAlways},
    {"(* _Zdata_entry_FUNC.._ *)", "(* _..Zdata_entry_FUNC_ *)", kPair, kAlways},
    {"(* _Zprepare_lov_LOV.._ *)", "(* _..Zprepare_lov_LOV_ *)", kPair, kAlways},
    {"(* _Zkey_pos_ENABLE.._ *)", "(* _..Zkey_pos_ENABLE_ *)", kPair, kAlways},
    {"(* _Zkey_pos_SETFOCUS.._ *)", "(* _..Zkey_pos_SETFOCUS_ *)", kPair, kAlways},
    {"(* _Zprepare_TABS.._ *)", "(* _..Zprepare_TABS_ *)", kPair, kVb432},
    {"(* _Ztab0_SETFOCUS.._ *)", "(* _..Ztab0_SETFOCUS_ *)", kPair, kVb432},
    {"(* _Ztab1_SETFOCUS.._ *)", "(* _..Ztab1_SETFOCUS_ *)", kPair, kVb432},
    {"(* _Ztab2_SETFOCUS.._ *)", "(* _..Ztab2_SETFOCUS_ *)", kPair, kVb432},
    {"(* _Ztab3_SETFOCUS.._ *)", "(* _..Ztab3_SETFOCUS_ *)", kPair, kVb432},
    {"(* _Ztab4_SETFOCUS.._ *)", "(* _..Ztab4_SETFOCUS_ *)", kPair, kVb432},
    {"(* _Ztab5_SETFOCUS.._ *)", "(* _..Ztab5_SETFOCUS_ *)", kPair, kVb432},
    {"(* _Ztab6_SETFOCUS.._ *)", "(* _..Ztab6_SETFOCUS_ *)", kPair, kVb432},
    {"(* _Ztab7_SETFOCUS.._ *)", "(* _..Ztab7_SETFOCUS_ *)", kPair, kVb432},
    {"(* _Ztab8_SETFOCUS.._ *)", "(* _..Ztab8_SETFOCUS_ *)", kPair, kVb432},
    {"(* _Zinsertmode_reltab.._ *)", "(* _..Zinsertmode_reltab_ *)", kPair, kVb432},
    {"(* _ZInitText_UserLanguage.._ *)", "(* _..ZInitText_UserLanguage_ *)", kRowA, kVb432},
    {"(* _ZInitText_BasicLanguage2.._ *)", "(* _..ZInitText_BasicLanguage2_ *)", kPair, kVb432},
    {"(* _Zmove_from_form_MOVE.._ *)", "(* _..Zmove_from_form_MOVE_ *)", kPair, kVb432},
    {"(* _Zmove_to_form_MOVE.._ *)", "(* _..Zmove_to_form_MOVE_ *)", kPair, kVb432},
    {"(* _Zenabled_when.._ *)", "(* _..Zenabled_when_ *)", kPair, kVb432},
};
// The blocks of the control module in list order, with the version that has them.
const std::vector<Block> kControlModuleBlocks = {
    {"(* _ZDECLARATIONS_RELTAB.._ *)", "(* _..ZDECLARATIONS_RELTAB_ *)", kPair, kAlways},
    {"(* _ZDECLARATIONS_FIELDS.._ *)", "(* _..ZDECLARATIONS_FIELDS_ *)", kPair, kAlways},
    {"(* _ZDECLARATIONS_EXTFORMS.._ *)", "(* _..ZDECLARATIONS_EXTFORMS_ *)", kPair, kAlways},
    {"(* _ZDECLARATIONS_CMDBUTTNS.._ *)", "(* _..ZDECLARATIONS_CMDBUTTNS_ *)", kPair, kAlways},
    {"(* _ZDECLARATIONS_MESSAGES.._ *)", "(* _..ZDECLARATIONS_MESSAGES_ *)", kPair, kAlways},
    {"(* _ZDECLARATIONS_SUBRELTAB.._ *)", "(* _..ZDECLARATIONS_SUBRELTAB_ *)", kPair, kAlways},
    {"(* _Zcalculate_CALC.._ *)", "(* _..Zcalculate_CALC_ *)", kPair, kAlways},
    {"(* _Zmove_from_form_MOVE.._ *)", "(* _..Zmove_from_form_MOVE_ *)", kPair, kNotVb432},
    {"(* _Zread_toggle_CONV.._ *)", "(* _..Zread_toggle_CONV_ *)", kPair, kNotVb432},
    {"(* _ZDECLARATIONS_COMBUF.._ *)", "(* _..ZDECLARATIONS_COMBUF_ *)", kPair, kNotVb432},
    {"(* _Zmove_to_form_MOVE.._ *)", "(* _..Zmove_to_form_MOVE_ *)", kPair, kNotVb432},
    {"(* _Zreceive_data_RECEIVE.._ *)", "(* _..Zreceive_data_RECEIVE_ *)", kPair, kAlways},
    {"(* _Zsend_data_SEND.._ *)", "(* _..Zsend_data_SEND_ *)", kPair, kAlways},
    {"(* _ZInitText_UserLanguage.._ *)", "(* _..ZInitText_UserLanguage_ *)", kRowA, kVb432},
    {"(* _ZInitText_BasicLanguage2.._ *)", "(* _..ZInitText_BasicLanguage2_ *)", kPair, kVb432},
    {"(* _Zfield_col_ADD.._ *)", "(* _..Zfield_col_ADD_ *)", kPair, kVb432},
    {"(* _Zchk_del_ok_CHECK.._ *)", "(* _..Zchk_del_ok_CHECK_ *)", kPair, kVb432},
    {"(* _Zchk_del_ok_CHK_CHILD.._ *)", "(* _..Zchk_del_ok_CHK_CHILD_ *)", kPair, kVb432},
    {"(* _Zdata_entry_DELIVERED.._ *)", "(* _..Zdata_entry_DELIVERED_ *)", kPair, kVb432},
    {"(* _Zdata_exit_RETURN.._ *)", "(* _..Zdata_exit_RETURN_ *)", kPair, kVb432},
};
// The blocks of the database module in list order, with the version that has them.
const std::vector<Block> kDatabaseModuleBlocks = {
    {"(* _Zchk_childs_STMTHANDLE.._ *)", "(* _..Zchk_childs_STMTHANDLE_ *)", kPair, kNotVb432},
    {"(* _Zchk_childs_CT_ *)", "(* _Zchk_childs_CT_ *)", kNewBlock, kAlways, "NEW_CHK_CHILD"},
    {"(* _Zget_record_SR_*_ *)", "(* _Zget_record_SR_*_ *)", kNewBlock, kAlways, "NEW_GETREL_LEVEL1"},
    {"(* _..Zget_record_SR_%_ *)", "(* _..Zget_record_SR_%_ *)", kNewBlock, kAlways, "NEW_GETREL_LEVEL2"},
    {"(* _Zsave_record_SR_ *)", "(* _Zsave_record_SR_ *)", kNewBlock, kAlways, "NEW_SAVEREL"},
    {"(* _Zdelete_record_DECL.._ *)", "(* _..Zdelete_record_DECL_ *)", kPair, kAlways},
    {"(* _Zdelete_record_MOVE.._ *)", "(* _..Zdelete_record_MOVE_ *)", kPair, kAlways},
    {"(* _Zdelete_record_1.._ *)", "(* _..Zdelete_record_1_ *)", kPair, kAlways},
    {"(* _Zget_record_STMTHANDLE.._ *)", "(* _..Zget_record_STMTHANDLE_ *)", kPair, kNotVb432},
    {"(* _Zget_record_MATCH.._ *)", "(* _..Zget_record_MATCH_ *)", kPair, kAlways},
    {"(* _Zget_record_FIRST.._ *)", "(* _..Zget_record_FIRST_ *)", kPair, kAlways},
    {"(* _Zget_record_PREV.._ *)", "(* _..Zget_record_PREV_ *)", kPair, kAlways},
    {"(* _Zget_record_NEXT.._ *)", "(* _..Zget_record_NEXT_ *)", kPair, kAlways},
    {"(* _Zget_record_LAST.._ *)", "(* _..Zget_record_LAST_ *)", kPair, kAlways},
    {"(* _Zget_record_CONV1.._ *)", "(* _..Zget_record_CONV1_ *)", kPair, kNotVb432},
    {"(* _Zget_record_CONV2.._ *)", "(* _..Zget_record_CONV2_ *)", kPair, kAlways},
    {"(* _Zsave_record_STMTHANDLE.._ *)", "(* _..Zsave_record_STMTHANDLE_ *)", kPair, kNotVb432},
    {"(* _Zsave_record_DECL.._ *)", "(* _..Zsave_record_DECL_ *)", kPair, kAlways},
    {"(* _Zsave_record_MOVE.._ *)", "(* _..Zsave_record_MOVE_ *)", kPair, kAlways},
    {"(* _Zsave_record_INSERT1.._ *)", "(* _..Zsave_record_INSERT1_ *)", kPair, kAlways},
    {"(* _Zsave_record_INSERT2.._ *)", "(* _..Zsave_record_INSERT2_ *)", kPair, kAlways},
    {"(* _Zsave_record_UPDATE1.._ *)", "(* _..Zsave_record_UPDATE1_ *)", kPair, kAlways},
    {"(* _Zsave_record_UPDATE2.._ *)", "(* _..Zsave_record_UPDATE2_ *)", kPair, kAlways},
    {"(* _Zchk_childs_INIT_STMTHANDLE.._ *)", "(* _..Zchk_childs_INIT_STMTHANDLE_ *)", kPair, kVb432},
    {"(* _Zget_record_INIT_STMTHANDLE.._ *)", "(* _..Zget_record_INIT_STMTHANDLE_ *)", kPair, kVb432},
    {"(* _Zget_record_SELECT.._ *)", "(* _..Zget_record_SELECT_ *)", kPair, kVb432},
    {"(* _Zsave_record_INIT_STMTHANDLE.._ *)", "(* _..Zsave_record_INIT_STMTHANDLE_ *)", kPair, kVb432},
    {"(* _Zchk_childs_TERM_STMTHANDLE.._ *)", "(* _..Zchk_childs_TERM_STMTHANDLE_ *)", kPair, kVb432},
    {"(* _Zget_record_TERM_STMTHANDLE.._ *)", "(* _..Zget_record_TERM_STMTHANDLE_ *)", kPair, kVb432},
    {"(* _Zsave_record_TERM_STMTHANDLE.._ *)", "(* _..Zsave_record_TERM_STMTHANDLE_ *)", kPair, kVb432},
};
const std::vector<Block> kExtFormBlocks = {
    {"(* _Zundo_record_e1_MOVE.._ *)", "(* _..Zundo_record_e1_MOVE_ *)", kPair, kAlways},
    {"(* _Zload_new_form_e1_FIRST_FLD.._ *)", "(* _..Zload_new_form_e1_FIRST_FLD_ *)", kPair, kAlways},
    {"(* _Zprepare_lov_e1_LOV.._ *)", "(* _..Zprepare_lov_e1_LOV_ *)", kPair, kAlways},
    {"(* _Zsave_old_record_e1_SAVE.._ *)", "(* _..Zsave_old_record_e1_SAVE_ *)", kPair, kAlways},
};

const std::vector<Block> kEntityClassBlocks = {
    {"(* _ZDECLARATIONS_PROPS.._ *)", "(* _..ZDECLARATIONS_PROPS_ *)", kPair, kAlways},
    {"(* _Zdb_properties.._ *)", "(* _..Zdb_properties_ *)", kPair, kAlways},
    {"(* _Zset_properties.._ *)", "(* _..Zset_properties_ *)", kPair, kAlways},
    {"(* _Zget_properties.._ *)", "(* _..Zget_properties_ *)", kPair, kAlways},
    {"(* _Zinit_FIELDCOL.._ *)", "(* _..Zinit_FIELDCOL_ *)", kPair, kAlways},
    {"(* _Zgetlatest_properties.._ *)", "(* _..Zgetlatest_properties_ *)", kPair, kAlways},
    {"(* _Zsetdefval_properties.._ *)", "(* _..Zsetdefval_properties_ *)", kPair, kAlways},
    {"(* _Zscan_outproperties.._ *)", "(* _..Zscan_outproperties_ *)", kPair, kAlways},
};

// The TP client module: the two workspace declarations stand at the same
// place, one for each version.
const std::vector<Block> kTpClientBlocks = {
    {"(* _ZDECLARATIONS_NOIOWKSP.._ *)", "(* _..ZDECLARATIONS_NOIOWKSP_ *)", kPair, kNotVb432},
    {"(* _ZDECLARATIONS_ASCIIWKSP.._ *)", "(* _..ZDECLARATIONS_ASCIIWKSP_ *)", kPair, kVb432},
    {"(* _Zget_record_DEFVAL_REL.._ *)", "(* _..Zget_record_DEFVAL_REL_ *)", kPair, kAlways},
    {"(* _Zmovefrom_MOVE1.._ *)", "(* _..Zmovefrom_MOVE1_ *)", kPair, kNotVb432},
    {"(* _Zmovefrom_MOVE2.._ *)", "(* _..Zmovefrom_MOVE2_ *)", kPair, kAlways},
    {"(* _Zmoveto_MOVE.._ *)", "(* _..Zmoveto_MOVE_ *)", kPair, kAlways},
    {"(* _Zchk_childs_TEST_TEMPLATE.._ *)", "(* _..Zchk_childs_TEST_TEMPLATE_ *)", kRemoved, kVb432},
    {"(* _Zdelete_record_TEST_TEMPLATE.._ *)", "(* _..Zdelete_record_TEST_TEMPLATE_ *)", kRemoved, kVb432},
    {"(* _Zget_record_TEST_TEMPLATE.._ *)", "(* _..Zget_record_TEST_TEMPLATE_ *)", kRemoved, kVb432},
    {"(* _Zsave_record_TEST_TEMPLATE.._ *)", "(* _..Zsave_record_TEST_TEMPLATE_ *)", kRemoved, kVb432},
};

// The rows of the blocks that apply to `version`, in table order.
EventRows Expected(const std::vector<Block>& blocks, const std::string& version) {
  EventRows rows;
  for (const Block& b : blocks) {
    if (b.when == kNotVb432 && version == "VB432") continue;
    if (b.when == kVb432 && version != "VB432") continue;
    switch (b.rows) {
      case kPair:
        rows.push_back(Row("DELETE_BETWEEN", b.begin, b.end));
        rows.push_back(Row("INSERT_BEFORE", b.end, b.end));
        break;
      case kRowA:
        rows.push_back(Row("DELETE_BETWEEN", b.begin, b.end));
        break;
      case kRemoved:
        rows.push_back(Row("DELETE_INCLUDE", b.begin, b.end));
        break;
      case kNewBlock:
        rows.push_back(Row(b.command, b.begin, b.end));
        break;
    }
  }
  return rows;
}

EventRows FormRows(const std::string& version) {
  EventRows rows = {Row("INSERT_KFIELD", "Begin", "End", "key_frame"),
                    Row("INSERT_AFIELD", "Begin", "End", "attr_frame"), Row("FORM_CAPTION", "Caption", "")};
  if (version == "VB432")
    for (int n = 1; n <= 8; ++n)
      rows.push_back(
          Row("INSERT_E" + std::to_string(n) + "FIELD", "Begin", "End", "ext" + std::to_string(n) + "_frame"));
  return rows;
}

// CUSTMAS of the demo dataset, read and taken through the master-table
// sequence with this directory's event-list steps; the scans, edits and
// comparisons do nothing here.
class CustmasListsTest : public reader::testing::ReaderDbTest {
 protected:
  std::string StructureFile() const override { return "KIVROD"; }

  platform::testing::ScopedEnv templates{"PRAVIK_DRIVE_T", std::string(PRAVIK_SOURCE_DIR) + "/design/templates/BBLOCK"};
  GeneratorContext ctx;
  MasterTableState state;
  std::unique_ptr<reader::DesignIndexAccess> access;
  std::vector<std::string> edits;

  std::string Run(const std::string& version, const std::string& project_type = "") {
    reader::ResetDesignIndexes(d);
    d.settings.TemplateVersion = version;
    d.settings.ProjectType = project_type;
    d.job.CurrentModule = "CUSTMAS";
    if (std::string m = reader::ReadDesignModule(d); !m.empty()) return m;
    ctx.settings.TemplateVersion = version;
    ctx.settings.TemplateFolder = "T:\\" + version + "\\";
    ctx.settings.ProjectType = project_type;
    SequenceSteps s = testing::ListSequenceSteps(ctx, d, state, access, "NEW",
                                                 [this](const std::string& mode, const std::string& kind) {
                                                   edits.push_back(kind + " " + mode);
                                                   return std::string();
                                                 });
    // The lists as the event-list steps build them: the comparisons, which
    // append to them, are left out.
    auto nothing = [] {};
    for (auto* step : {&s.AnalyzeOldRelTabs, &s.AnalyzeOldChildTabs, &s.AnalyzeOldFieldsMTAB, &s.AnalyzeOldExtForms,
                       &s.AnalyzeOldCmdButtons, &s.AnalyzeOldProps})
      *step = nothing;
    return RunStepSequence(ctx, s, "M_TAB");
  }

  KindEditLists& Lists(const std::string& kind) { return ctx.lists.For(kind); }
};

TEST_F(CustmasListsTest, Vb4) {
  ASSERT_EQ(Run("VB4"), "");
  // Extended form 1 is in use ("Y"); with the comparisons doing nothing here
  // it is not marked new, so its edit starts from the earlier file.
  EXPECT_EQ(edits, (std::vector<std::string>{"BFRM NEW", "1FRM OLD", "CBAS NEW", "OBAS NEW"}));

  const PlaceholderRows bfrm = {{"Z_MTAB_A80_Z", "custmas"}, {"MTABVB_", "CUSTMAS"}};
  EXPECT_EQ(Lists("BFRM").PlaceholderList, bfrm);
  EXPECT_TRUE(Lists("BFRM").OldPlaceholderList.empty());
  ExpectRows(Lists("BFRM").FormEventList, FormRows("VB4"), "BFRM form");
  ExpectRows(Lists("BFRM").ProcEventList, Expected(kMainFormBlocks, "VB4"), "BFRM code");
  EXPECT_EQ(Lists("BFRM").ProcEventList.size(), 62u);

  // CUSTMAS has its address on extended form 1 only.
  const PlaceholderRows ext1 = {{"Z_MTAB_A80_Z1", "custmas1"},
                                {"Z_MTAB_A80_Zc_FromFormE1", "custmasc_FromFormE1"},
                                {"Z_MTAB_A80_Z", "custmas"},
                                {"b_comm(t_calling_indx).iochk_table, 1", "b_comm(t_calling_indx).iochk_table, 1"}};
  EXPECT_EQ(Lists("1FRM").PlaceholderList, ext1);
  EXPECT_TRUE(Lists("1FRM").OldPlaceholderList.empty());
  ExpectRows(Lists("1FRM").FormEventList, FormRows("VB4"), "1FRM form");
  ExpectRows(Lists("1FRM").ProcEventList, Expected(kExtFormBlocks, "VB4"), "1FRM code");
  for (const char* kind : {"2FRM", "3FRM", "4FRM", "5FRM", "6FRM", "7FRM", "8FRM"})
    EXPECT_EQ(ctx.lists.Find(kind), nullptr) << kind;

  const PlaceholderRows cbas = {{"Z_MTAB_A80_Z", "custmas"}, {"MTABVB_", "CUSTMAS"}, {"ZxMTABxA90xZ", "CUSTMAS"}};
  EXPECT_EQ(Lists("CBAS").PlaceholderList, cbas);
  EXPECT_TRUE(Lists("CBAS").OldPlaceholderList.empty());
  EXPECT_TRUE(Lists("CBAS").FormEventList.empty());
  ExpectRows(Lists("CBAS").ProcEventList, Expected(kControlModuleBlocks, "VB4"), "CBAS");
  EXPECT_EQ(Lists("CBAS").ProcEventList.size(), 26u);

  const PlaceholderRows obas = {{"Z_MTAB_A80_Z", "custmas"},
                                {"_A04_", "customer"},
                                {"_A04M_", "customer"},
                                {"MTABVB_", "CUSTMAS"},
                                {"ZxMTABxA90xZ", "CUSTMAS"}};
  EXPECT_EQ(Lists("OBAS").PlaceholderList, obas);
  EXPECT_EQ(Lists("OBAS").OldPlaceholderList, (PlaceholderRows{{"_A04_", "customer"}, {"_A04M_", "customer"}}));
  ExpectRows(Lists("OBAS").ProcEventList, Expected(kDatabaseModuleBlocks, "VB4"), "OBAS");
  EXPECT_EQ(Lists("OBAS").ProcEventList.size(), 42u);

  // No entity class for VB4; the TP client module's lists are built all the
  // same (without a server environment no file is written).
  EXPECT_EQ(ctx.lists.Find("DCLS"), nullptr);
  const PlaceholderRows tbas = {{"Z_MTAB_A80_Z", "custmas"},
                                {"Z_MTAB_A80_LONG_Z", "custmas"},
                                {"MTABVB_", "CUSTMAS"},
                                {"ZxMTABxA90xZ", "CUSTMAS"}};
  EXPECT_EQ(Lists("TBAS").PlaceholderList, tbas);
  EXPECT_TRUE(Lists("TBAS").OldPlaceholderList.empty());
  ExpectRows(Lists("TBAS").ProcEventList, Expected(kTpClientBlocks, "VB4"), "TBAS");
  EXPECT_EQ(Lists("TBAS").ProcEventList.size(), 10u);
}

TEST_F(CustmasListsTest, Vb432) {
  ASSERT_EQ(Run("VB432"), "");
  // The extended form lies on the main form: no lists and no file of its own.
  EXPECT_EQ(edits, (std::vector<std::string>{"BFRM NEW", "CBAS NEW", "OBAS NEW", "DCLS NEW"}));
  EXPECT_EQ(ctx.lists.Find("1FRM"), nullptr);
  EXPECT_EQ(Lists("BFRM").PlaceholderList, (PlaceholderRows{{"Z_MTAB_A80_Z", "custmas"}, {"MTABVB_", "CUSTMAS"}}));
  ExpectRows(Lists("BFRM").FormEventList, FormRows("VB432"), "BFRM form");
  ExpectRows(Lists("BFRM").ProcEventList, Expected(kMainFormBlocks, "VB432"), "BFRM code");
  EXPECT_EQ(Lists("BFRM").ProcEventList.size(), 51u);
  ExpectRows(Lists("CBAS").ProcEventList, Expected(kControlModuleBlocks, "VB432"), "CBAS");
  EXPECT_EQ(Lists("CBAS").ProcEventList.size(), 31u);
  ExpectRows(Lists("OBAS").ProcEventList, Expected(kDatabaseModuleBlocks, "VB432"), "OBAS");
  EXPECT_EQ(Lists("OBAS").ProcEventList.size(), 48u);
  EXPECT_EQ(Lists("DCLS").PlaceholderList, (PlaceholderRows{{"Z_MTAB_A80_Z", "custmas"}, {"ZxMTABxA90xZ", "CUSTMAS"}}));
  EXPECT_TRUE(Lists("DCLS").OldPlaceholderList.empty());
  ExpectRows(Lists("DCLS").ProcEventList, Expected(kEntityClassBlocks, "VB432"), "DCLS");
  ExpectRows(Lists("TBAS").ProcEventList, Expected(kTpClientBlocks, "VB432"), "TBAS");
  EXPECT_EQ(Lists("TBAS").ProcEventList.size(), 12u);
  EXPECT_EQ(ctx.job.LogStatusLines.find("Log status: MTAB D.CLS events initialized.") != std::string::npos, true);
}

TEST_F(CustmasListsTest, ClientOnlyUsesThePrintFormForTheProgramName) {
  ASSERT_EQ(Run("VB432", "ClientOnly"), "");
  // CUSTMAS has no print form: the identifier is empty.
  EXPECT_EQ(Lists("CBAS").PlaceholderList[2], (Placeholder{"ZxMTABxA90xZ", ""}));
  EXPECT_EQ(Lists("OBAS").PlaceholderList[4], (Placeholder{"ZxMTABxA90xZ", "CUSTMAS"}));
  // The entity class's lists are built, its file is not written.
  EXPECT_NE(ctx.lists.Find("DCLS"), nullptr);
  EXPECT_EQ(edits, (std::vector<std::string>{"BFRM NEW", "CBAS NEW"}));
}

ModuleValues Values(const std::string& version, const std::string& project_type = "") {
  ModuleValues m;
  m.TemplateVersion = version;
  m.ProjectType = project_type;
  m.prefix = "ordh";
  m.name = "ord_head";
  m.identifier = "ORDH";
  m.print_form_identifier = "ORDxPRINT";
  m.main_table = "ordhead";
  m.main_table_db = "ORDER_HEADERS";
  return m;
}

TEST(MasterTableLists, OtherTemplateVersions) {
  for (const char* version : {"VB3", ""}) {
    EditListStore store;
    const ModuleValues m = Values(version);
    InitEventsBFRM(store, m);
    InitEventsCBAS(store, m);
    InitEventsOBAS(store, m);
    InitEventsTBAS(store, m);
    EXPECT_EQ(store.For("BFRM").PlaceholderList, (PlaceholderRows{{"Z_MTAB_A80_Z", "ordh"}}));
    ExpectRows(store.For("BFRM").FormEventList, FormRows(version), "BFRM form");
    ExpectRows(store.For("BFRM").ProcEventList, Expected(kMainFormBlocks, version), "BFRM code");
    EXPECT_EQ(store.For("CBAS").PlaceholderList, (PlaceholderRows{{"Z_MTAB_A80_Z", "ordh"}}));
    EXPECT_EQ(store.For("CBAS").ProcEventList.size(), 26u);
    EXPECT_EQ(store.For("OBAS").PlaceholderList,
              (PlaceholderRows{{"Z_MTAB_A80_Z", "ordh"}, {"_A04_", "ORDER_HEADERS"}, {"_A04M_", "ordhead"}}));
    EXPECT_EQ(store.For("OBAS").OldPlaceholderList,
              (PlaceholderRows{{"_A04_", "ORDER_HEADERS"}, {"_A04M_", "ordhead"}}));
    EXPECT_EQ(store.For("OBAS").ProcEventList.size(), 42u);
    EXPECT_EQ(store.For("TBAS").PlaceholderList,
              (PlaceholderRows{{"Z_MTAB_A80_Z", "ordh"}, {"Z_MTAB_A80_LONG_Z", "ord_head"}}));
    ExpectRows(store.For("TBAS").ProcEventList, Expected(kTpClientBlocks, version), "TBAS");
  }
}

TEST(MasterTableLists, ProgramNameByProjectType) {
  EditListStore store;
  InitEventsCBAS(store, Values("VB4", "ClientAndServer"));
  EXPECT_EQ(store.For("CBAS").PlaceholderList,
            (PlaceholderRows{{"Z_MTAB_A80_Z", "ordh"}, {"MTABVB_", "ORDH"}, {"ZxMTABxA90xZ", "ORDH"}}));
  InitEventsCBAS(store, Values("VB4", "ClientOnly"));
  EXPECT_EQ(store.For("CBAS").PlaceholderList[2], (Placeholder{"ZxMTABxA90xZ", "ORDxPRINT"}));
}

TEST(MasterTableLists, ExtendedFormsDifferOnlyInTheirNumber) {
  EditListStore store;
  const ModuleValues m = Values("VB4");
  InitEventsExtFRM(store, m, 1);
  InitEventsExtFRM(store, m, 5);
  EXPECT_EQ(store.For("5FRM").FormEventList, store.For("1FRM").FormEventList);
  EXPECT_EQ(store.For("5FRM").ProcEventList, store.For("1FRM").ProcEventList);
  EXPECT_EQ(store.For("5FRM").PlaceholderList,
            (PlaceholderRows{{"Z_MTAB_A80_Z1", "ordh5"},
                             {"Z_MTAB_A80_Zc_FromFormE1", "ordhc_FromFormE5"},
                             {"Z_MTAB_A80_Z", "ordh"},
                             {"b_comm(t_calling_indx).iochk_table, 1", "b_comm(t_calling_indx).iochk_table, 5"}}));
  // A later call replaces the lists whole.
  AddEvent(store.For("1FRM").ProcEventList, "DELETE_FIELD", "x", "y");
  InitEventsExtFRM(store, m, 1);
  EXPECT_EQ(store.For("1FRM").ProcEventList.size(), 8u);
  // Form numbers outside 1 to 8 change nothing.
  EditListStore other;
  InitEventsExtFRM(other, m, 0);
  InitEventsExtFRM(other, m, 9);
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(other.Find(std::to_string(n) + "FRM"), nullptr);
}

TEST(MasterTableLists, EveryCallStartsAfresh) {
  EditListStore store;
  InitEventsBFRM(store, Values("VB432"));
  InitEventsBFRM(store, Values("VB4"));
  EXPECT_EQ(store.For("BFRM").FormEventList.size(), 3u);
  EXPECT_EQ(store.For("BFRM").ProcEventList.size(), 62u);
  InitEventsOBAS(store, Values("VB432"));
  InitEventsOBAS(store, Values("VB4"));
  EXPECT_EQ(store.For("OBAS").ProcEventList.size(), 42u);
}

}  // namespace
}  // namespace mtab
}  // namespace generator
