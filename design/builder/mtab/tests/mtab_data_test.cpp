// The master-table data module on the demo dataset, on SQLite and
// PostgreSQL: reads, the save with its dependent rows, the delete with its
// where-used check, each one transaction; and the generator's reader on a
// module saved here.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/builder/mtab/design_module_data.h"
#include "design/builder/mtab/mtab_form.h"
#include "design/dbaccess/session_state.h"
#include "design/generator/reader/reader_db.h"
#include "design/generator/reader/readers.h"
#include "platform/base/windir.h"
#include "platform/testing/testing.h"

namespace mtab::testing {
namespace {

using design::testing::Dbms;
using module_parts::testing::KivrodDb;

class MtabData : public KivrodDb {
 protected:
  void SetUp() override {
    KivrodDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    mtbma_data().Reset();
    appservices::GenerationCandidates().clear();
    design::gVsProjectType = "ClientAndServer";
  }
  void TearDown() override {
    mtbma_data().Reset();
    appservices::GenerationCandidates().clear();
    KivrodDb::TearDown();
  }
  // A form instance 0 without its window: what the form's opening builds.
  static void FormSlot() { mtbma_ms().PrepareSlot(1, 0, "", 0); }
  static void SetD(const std::string& column, const std::string& value, int n = 0) {
    mtbma_ms_SetBufferValue("DATA", kGeneral, column, n, value);
  }
  static std::string D(const std::string& column, int n = 0) {
    return mtbma_ms_GetBufferValue("DATA", kGeneral, column, n);
  }
  void DateOrder(const std::string& order) {
    std::ofstream(platform::WindowsDirectory() / "WIN.INI") << "[intl]\r\niDate=" << order << "\r\n";
  }
  // A new module the way the new-module wizard stores it: a slot of its
  // own, the values it has, "INSERT".
  int NewModule(const std::string& name, const std::string& shortname) {
    const int slot = mtbma_ms_AddBufferSlot();
    for (const char* c : {"storage_code", "modify_code", "delete_code"}) SetD(c, "Y", slot);
    SetD("module_name", name, slot);
    SetD("table_name", "CUSTOMER", slot);
    SetD("build_block", "S_TAB", slot);
    SetD("description", "Owner's customers", slot);
    SetD("pc_shortname", shortname, slot);
    SetD("programmer_date", "311299", slot);
    SetD("design_version", "3.1", slot);
    SetD("pc_modal", "Y", slot);
    SetD("pc_buff_size", "50", slot);
    SetD("nr_rows", "21", slot);
    return slot;
  }

  platform::testing::ScopedWindowsDir windows_;
};

// The slot of a caller without a window: numbered after the form's
// windows, every key present and empty, reused by the next call.
TEST_P(MtabData, ASlotWithoutAWindowHoldsTheModuleKeys) {
  EXPECT_EQ(mtbma_ms_AddBufferSlot(), 1);
  EXPECT_EQ(mtbma_ms_SetBufferValue("DATA", kGeneral, "pc_modal", 1, "Y"), "Y");
  EXPECT_EQ(mtbma_ms_GetBufferValue("DATA", kGeneral, "pc_modal", 1), "Y");
  EXPECT_EQ(mtbma_ms_GetBufferValue("DATA", kGeneral, "description", 1), "");
  EXPECT_EQ(mtbma_ms_GetBufferValue("data", kGeneral, "description", 1), "#|#");
  EXPECT_EQ(mtbma_ms_SetBufferValue("DATA", kGeneral, "description", 1, "#|#"), "N");
  EXPECT_EQ(mtbma_ms_GetBufferValue("SAVE", kGeneral, "module_name", 1), "#|#");
  EXPECT_EQ(mtbma_ms_GetBufferValue("DATA", "tmp", "CurrModule", 1), "#|#");
  EXPECT_EQ(mtbma_ms_AddBufferSlot(), 1);
  EXPECT_EQ(mtbma_ms_GetBufferValue("DATA", kGeneral, "pc_modal", 1), "");
  // With form instances 0 to 2 the slot is 3; a form instance has no
  // pc_modal.
  mtbma_ms().PrepareSlot(1, 0, "", 0);
  mtbma_ms().PrepareSlot(1, 2, "", 0);
  mtbma_ms().mVoForms.resize(3);
  EXPECT_EQ(mtbma_ms_AddBufferSlot(), 3);
  EXPECT_EQ(mtbma_ms_AddBufferSlot(), 3);
  EXPECT_EQ(mtbma_ms_SetBufferValue("DATA", kGeneral, "pc_modal", 0, "N"), "N");
  EXPECT_EQ(mtbma_ms_GetBufferValue("CURR", "qvd_libdef_relations", "comment_text", 0), "#|#");
}

// A new module from a slot: its row with the building block, modality and
// buffer size of a master-table module whatever the slot holds, its nine
// default panels in order, its second row; marked for generation; and the
// generator reads it as it reads the demo's module.
TEST_P(MtabData, ANewModuleGetsItsRowsAndTheGeneratorReadsIt) {
  DateOrder("1");
  const int slot = NewModule("NEWMAS", "newmas");
  ASSERT_EQ(mtbma_mc_SaveRecord("INSERT", slot), 0) << design::gVsOdbcErrorText;
  ASSERT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ") << design::gVsOdbcErrorText;
  const std::string where = " FROM qvd_screen_general WHERE module_name = 'NEWMAS'";
  EXPECT_EQ(Column("SELECT build_block" + where), std::vector<std::string>{"M_TAB"});
  EXPECT_EQ(Column("SELECT pc_modal" + where), std::vector<std::string>{"N"});
  EXPECT_EQ(Column("SELECT pc_buff_size" + where), std::vector<std::string>{"0"});
  EXPECT_EQ(Column("SELECT description" + where), std::vector<std::string>{"Owner's customers"});
  // Day, month, year in the workstation's order; stored year first.
  EXPECT_EQ(Column("SELECT programmer_date" + where), std::vector<std::string>{"991231"});
  EXPECT_EQ(Column("SELECT nr_rows" + where), std::vector<std::string>{"21"});
  EXPECT_EQ(Column("SELECT panel_nr_ext FROM qvd_screen_panels WHERE module_name = 'NEWMAS' ORDER BY panel_name"),
            (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8"}));
  EXPECT_EQ(Column("SELECT description FROM qvd_screen_panels WHERE module_name = 'NEWMAS' AND panel_name = "
                   "'WOLK_PC_DBOX_BP'"),
            std::vector<std::string>{"Main PC Form"});
  EXPECT_EQ(Column("SELECT module_name FROM qvd_screen_general_2 WHERE module_name = 'NEWMAS'"),
            std::vector<std::string>{"NEWMAS"});
  EXPECT_EQ(appservices::GenerationCandidates(), std::vector<std::string>{"NEWMAS"});

  // The generator's reader, once the module has the demo module's fields
  // (the form definition gives them).
  ExecOk("UPDATE qvd_screen_fldpan SET module_name = 'NEWMAS' WHERE module_name = 'CUSTMAS'");
  generator::reader::ResetReaderStmts();
  generator::reader::DesignIndexes d;
  generator::reader::ResetDesignIndexes(d);
  d.settings.TemplateVersion = "VB432";
  d.job.CurrentModule = "NEWMAS";
  ASSERT_EQ(generator::reader::ReadDesignModule(d), "");
  EXPECT_EQ(d.job.JobKind, "M_TAB");
  EXPECT_EQ(d.job.ModulePrefix, "newmas");
  EXPECT_EQ(d.job.gVsMainTable, "customer");
  EXPECT_EQ(d.job.gVsModalFlag, "N");
}

// A client-only project keeps no short names of its own.
// The generation request names a marked module by its short name, read by
// the module's name in capitals, whatever case the caller gave.
TEST_P(MtabData, AMarkedModuleIsRequestedByItsShortName) {
  ExecOk("UPDATE qvd_screen_general SET pc_shortname = 'cmas' WHERE module_name = 'CUSTMAS'");
  std::vector<std::string> requested;
  appservices::gAddCodeGenRequest = [&](const std::string& name) { requested.push_back(name); };
  appservices::bldrMarkForCodeGen("custmas");
  appservices::gAddCodeGenRequest = nullptr;
  EXPECT_EQ(requested, std::vector<std::string>{"CMAS"});
  EXPECT_EQ(appservices::GenerationCandidates(), std::vector<std::string>{"CUSTMAS"});
}

TEST_P(MtabData, AClientOnlyProjectStoresNoShortName) {
  design::gVsProjectType = "ClientOnly";
  const int slot = NewModule("CLIMAS", "climas");
  ASSERT_EQ(mtbma_mc_SaveRecord("INSERT", slot), 0);
  ASSERT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ") << design::gVsOdbcErrorText;
  // (The access layer reads module_name for pc_shortname in such projects.)
  design::gVsProjectType = "ClientAndServer";
  EXPECT_EQ(Column("SELECT pc_shortname FROM qvd_screen_general WHERE module_name = 'CLIMAS'"),
            std::vector<std::string>{"notused"});
}

// A failure part-way (the second row's table is away) leaves nothing of
// the new module; the same save goes through once the table is back.
TEST_P(MtabData, AFailedSaveLeavesNothingBehind) {
  const int slot = NewModule("HALF'WAY", "half'wa");
  ExecOk("ALTER TABLE qvd_screen_general_2 RENAME TO qvd_screen_general_2x");
  EXPECT_EQ(mtbma_mc_SaveRecord("INSERT", slot), 0);
  EXPECT_EQ(design::gVsIoStatus, "ODBC_UNEXPERROR");
  ExecOk("ALTER TABLE qvd_screen_general_2x RENAME TO qvd_screen_general_2");
  EXPECT_TRUE(Column("SELECT module_name FROM qvd_screen_general WHERE module_name = 'HALF''WAY'").empty());
  EXPECT_TRUE(Column("SELECT panel_name FROM qvd_screen_panels WHERE module_name = 'HALF''WAY'").empty());
  EXPECT_TRUE(appservices::GenerationCandidates().empty());
  ASSERT_EQ(mtbma_mc_SaveRecord("INSERT", slot), 0);
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ") << design::gVsOdbcErrorText;
  EXPECT_EQ(Column("SELECT COUNT(*) FROM qvd_screen_panels WHERE module_name = 'HALF''WAY'"),
            std::vector<std::string>{"9"});
  // And a name with an apostrophe is deleted as well.
  ASSERT_EQ(mtbma_mc_DeleteRecord(slot), 0) << design::gVsOdbcErrorText;
  EXPECT_TRUE(Column("SELECT panel_name FROM qvd_screen_panels WHERE module_name = 'HALF''WAY'").empty());
}

// Reads: browsing sees master-table modules only, a match any module;
// dates in the workstation's order; check boxes as stored; the base
// table's comment beside the module.
TEST_P(MtabData, ReadsBrowseMasterTableModulesOnly) {
  DateOrder("0");
  FormSlot();
  ASSERT_EQ(mtbma_mc_GetRecord("READ_FIRST", 0, ""), 0);
  EXPECT_EQ(D("module_name"), "CUSTMAS");
  EXPECT_EQ(D("programmer_date"), "060297");
  EXPECT_EQ(D("latest_update"), "1997-06-02");
  EXPECT_EQ(D("storage_code"), "Y");
  EXPECT_EQ(mtbma_ms_GetBufferValue("DATA", "qvd_libdef_relations", "comment_text", 0), "Customers");
  ASSERT_EQ(mtbma_mc_GetRecord("READ_NEXT", 0, ""), 0);
  EXPECT_EQ(design::gVsIoStatus, "END_OF_FILE    ");
  EXPECT_EQ(D("module_name"), "CUSTMAS");
  ASSERT_EQ(mtbma_mc_GetRecord("READ_LAST", 0, ""), 0);
  EXPECT_EQ(D("module_name"), "CUSTMAS");
  SetD("module_name", "CUSTLST");
  ASSERT_EQ(mtbma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(D("build_block"), "S_TAB");
  SetD("module_name", "X' OR '1'='1");
  ASSERT_EQ(mtbma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
  std::string owner = "unchanged";
  ASSERT_EQ(mtbma_mc_GetModuleByShortName("custmas", owner), 0);
  EXPECT_EQ(owner, "CUSTMAS");
  ASSERT_EQ(mtbma_mc_GetModuleByShortName("nobody", owner), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
  EXPECT_EQ(owner, "CUSTMAS");
  // In a client-only project the module's name stands for its short name.
  design::gVsProjectType = "ClientOnly";
  Other().Exec("UPDATE qvd_screen_general SET pc_shortname = 'other' WHERE module_name = 'CUSTMAS'");
  SetD("module_name", "CUSTMAS");
  ASSERT_EQ(mtbma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  EXPECT_EQ(D("pc_shortname"), "CUSTMAS");
  owner.clear();
  ASSERT_EQ(mtbma_mc_GetModuleByShortName("custlst", owner), 0);
  EXPECT_EQ(owner, "CUSTLST");
}

// The where-used check names the first module that refers to the one to
// delete; a module nobody refers to goes from every design table at once,
// and off the generation candidates.
TEST_P(MtabData, DeleteChecksWhereUsedAndRemovesEveryRow) {
  int slot = mtbma_ms_AddBufferSlot();
  SetD("module_name", "CUSTLST", slot);
  std::string referencing, allowed;
  ASSERT_EQ(mtbma_mc_ChkDel(slot, referencing, allowed), 0);
  EXPECT_EQ(allowed, "N");
  EXPECT_EQ(referencing, "CUSTMAS");
  Other().Exec("UPDATE qvd_screen_general SET print_form = 'CUSTMAS' WHERE module_name = 'CUSTLST'");
  SetD("module_name", "CUSTMAS", slot);
  ASSERT_EQ(mtbma_mc_ChkDel(slot, referencing, allowed), 0);
  EXPECT_EQ(allowed, "N");
  EXPECT_EQ(referencing, "CUSTLST");
  Other().Exec("UPDATE qvd_screen_general SET print_form = ' ' WHERE module_name = 'CUSTLST'");
  ASSERT_EQ(mtbma_mc_ChkDel(slot, referencing, allowed), 0);
  EXPECT_EQ(allowed, "Y");
  EXPECT_EQ(referencing, " ");

  appservices::GenerationCandidates() = {"CUSTMAS", "CUSTLST"};
  ASSERT_EQ(mtbma_mc_DeleteRecord(slot), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  for (const char* table : {"qvd_screen_general", "qvd_screen_panels", "qvd_screen_fldpan", "qvd_screen_extsub",
                            "qvd_screen_general_2"})
    EXPECT_TRUE(Column(std::string("SELECT module_name FROM ") + table + " WHERE module_name = 'CUSTMAS'").empty())
        << table;
  EXPECT_TRUE(Column("SELECT calling_module FROM qvd_screen_deli_data WHERE calling_module = 'CUSTMAS'").empty());
  EXPECT_EQ(appservices::GenerationCandidates(), std::vector<std::string>{"CUSTLST"});
}

// Each reference alone keeps a module, and a module nobody refers to goes
// from all fourteen tables, with values written into the statements and with
// values bound to prepared ones.
TEST_P(MtabData, EachReferenceAloneKeepsTheModuleAndADeleteEmptiesEveryTable) {
  const int slot = mtbma_ms_AddBufferSlot();
  SetD("module_name", "CUSTMAS", slot);
  struct Case {
    const char* what;
    const char* refer;    // makes CUSTLST refer to CUSTMAS
    const char* unrefer;  // and takes it back
  };
  const Case cases[] = {
      {"a connection",
       "INSERT INTO qvd_screen_extsub (module_name, module_to_call, after_update, comment_text, act_type, "
       "latest_update) VALUES ('CUSTLST', 'CUSTMAS', '0', ' ', ' ', '2001-01-01 00:00:00')",
       "DELETE FROM qvd_screen_extsub WHERE module_name = 'CUSTLST' AND module_to_call = 'CUSTMAS'"},
      {"a selection module", "UPDATE qvd_screen_general SET select_column = 'CUSTMAS' WHERE module_name = 'CUSTLST'",
       "UPDATE qvd_screen_general SET select_column = ' ' WHERE module_name = 'CUSTLST'"},
      {"a print form", "UPDATE qvd_screen_general SET print_form = 'CUSTMAS' WHERE module_name = 'CUSTLST'",
       "UPDATE qvd_screen_general SET print_form = ' ' WHERE module_name = 'CUSTLST'"},
  };
  std::string referencing, allowed;
  for (bool bind : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (bind ? ", bound" : ", literals"));
      ExecOk(c.refer);
      {
        design::testing::BindParamsScope binding(bind);
        EXPECT_EQ(mtbma_mc_ChkDel(slot, referencing, allowed), 0) << design::gVsOdbcErrorText;
      }
      EXPECT_EQ(allowed, "N");
      EXPECT_EQ(referencing, "CUSTLST");
      ExecOk(c.unrefer);
      {
        design::testing::BindParamsScope binding(bind);
        EXPECT_EQ(mtbma_mc_ChkDel(slot, referencing, allowed), 0) << design::gVsOdbcErrorText;
      }
      EXPECT_EQ(allowed, "Y");
      EXPECT_EQ(referencing, " ");
    }
  }

  // CUSTMAS with literals, then CUSTLST bound: a row of each in every table.
  const auto& tables = ModuleTables();
  ASSERT_EQ(tables.size(), 14u);
  auto rows = [&](const std::string& module) {
    std::vector<std::string> counts;
    for (const auto& [table, column] : tables)
      counts.push_back(Column(std::string("SELECT COUNT(*) FROM ") + table + " WHERE " + column + " = '" + module +
                              "'")[0]);
    return counts;
  };
  const std::vector<std::string> none(tables.size(), "0");
  for (const auto& [module, bind] : {std::pair{"CUSTMAS", false}, std::pair{"CUSTLST", true}}) {
    SCOPED_TRACE(std::string(module) + (bind ? ", bound" : ", literals"));
    for (const auto& [table, column] : tables)
      ExecOk(std::string("INSERT INTO ") + table + " (" + column + ") SELECT '" + module +
             "' WHERE NOT EXISTS (SELECT 1 FROM " + table + " WHERE " + column + " = '" + module + "')");
    const std::vector<std::string> before = rows(module);
    ASSERT_EQ(std::count(before.begin(), before.end(), "0"), 0);
    SetD("module_name", module, slot);
    {
      design::testing::BindParamsScope binding(bind);
      ASSERT_EQ(mtbma_mc_DeleteRecord(slot), 0) << design::gVsOdbcErrorText;
    }
    EXPECT_EQ(rows(module), none);
  }
}

// A delete that fails at the tenth table leaves all fourteen as they were.
TEST_P(MtabData, AFailedDeleteLeavesTheModule) {
  const int slot = mtbma_ms_AddBufferSlot();
  SetD("module_name", "CUSTMAS", slot);
  ExecOk("ALTER TABLE qvd_screen_fldtxtpan RENAME TO qvd_screen_fldtxtpanx");
  EXPECT_EQ(mtbma_mc_DeleteRecord(slot), -1);
  EXPECT_EQ(design::gVsIoStatus, "ODBC_UNEXPERROR");
  ExecOk("ALTER TABLE qvd_screen_fldtxtpanx RENAME TO qvd_screen_fldtxtpan");
  EXPECT_EQ(Column("SELECT module_name FROM qvd_screen_general WHERE module_name = 'CUSTMAS'"),
            std::vector<std::string>{"CUSTMAS"});
  EXPECT_EQ(Column("SELECT COUNT(*) FROM qvd_screen_panels WHERE module_name = 'CUSTMAS'"),
            std::vector<std::string>{"9"});
  EXPECT_EQ(Column("SELECT COUNT(*) FROM qvd_screen_extsub WHERE module_name = 'CUSTMAS'"),
            std::vector<std::string>{"1"});
  EXPECT_EQ(design::StatusBarInfo(), "");
}

// An update of a form instance whose stored row another user changed
// after it was read is not written, and the other user's change stays.
TEST_P(MtabData, AnUpdateNeverOverwritesAnotherUsersChange) {
  FormSlot();
  SetD("module_name", "CUSTMAS");
  ASSERT_EQ(mtbma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  for (const char* c : {"storage_code", "modify_code", "delete_code"}) SetD(c, D(c) == "Y" ? "-1" : "0");
  for (const std::string& c : ModuleColumns()) mtbma_ms_SetBufferValue("SAVE", kGeneral, c, 0, D(c));
  for (const char* c : {"storage_code", "modify_code", "delete_code"}) SetD(c, D(c) == "-1" ? "Y" : "N");
  SetD("description", "Mine");
  Other().Exec("UPDATE qvd_screen_general SET handbook_text_7 = 'Theirs' WHERE module_name = 'CUSTMAS'");
  EXPECT_EQ(mtbma_mc_SaveRecord("UPDATE", 0), 0);
  EXPECT_EQ(design::gVsIoStatus, appservices::kIoChanged);
  EXPECT_EQ(Column("SELECT description FROM qvd_screen_general WHERE module_name = 'CUSTMAS'"),
            std::vector<std::string>{"Customer maintenance"});
  EXPECT_EQ(Column("SELECT handbook_text_7 FROM qvd_screen_general WHERE module_name = 'CUSTMAS'"),
            std::vector<std::string>{"Theirs"});
  // Read again, the update goes through and keeps the other user's line.
  mtbma_ms_SetBufferValue("SAVE", kGeneral, "handbook_text_7", 0, "Theirs");
  SetD("handbook_text_7", "Theirs");
  ASSERT_EQ(mtbma_mc_SaveRecord("UPDATE", 0), 0);
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ") << design::gVsOdbcErrorText;
  EXPECT_EQ(Column("SELECT description FROM qvd_screen_general WHERE module_name = 'CUSTMAS'"),
            std::vector<std::string>{"Mine"});
  EXPECT_EQ(Column("SELECT handbook_text_7 FROM qvd_screen_general WHERE module_name = 'CUSTMAS'"),
            std::vector<std::string>{"Theirs"});
}

INSTANTIATE_TEST_SUITE_P(Dbms, MtabData, ::testing::Values(Dbms::kSqlite, Dbms::kPostgres), design::testing::DbmsName);

}  // namespace
}  // namespace mtab::testing
