// The select-table data module on the demo dataset, on SQLite and
// PostgreSQL: buffers, reads, the save with its dependent rows, the
// where-used check and delete, each one transaction; and the generator's
// reader on a module saved here.
#include <gtest/gtest.h>

#include <fstream>

#include "design/builder/appservices/app_state.h"
#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/builder/stab/select_module_data.h"
#include "design/dbaccess/session_state.h"
#include "design/generator/reader/reader_db.h"
#include "design/generator/reader/readers.h"
#include "platform/base/windir.h"
#include "platform/testing/testing.h"

namespace stab::testing {
namespace {

using design::testing::Dbms;
using module_parts::testing::KivrodDb;
using mtab::kGeneral;
using Rows = std::vector<std::string>;

class StabData : public KivrodDb {
 protected:
  void SetUp() override {
    KivrodDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    stbma_data().Reset();
    appservices::GenerationCandidates().clear();
    appservices::gVsReadIntoCurr = "N";
    design::gVsProjectType = "ClientAndServer";
  }
  void TearDown() override {
    stbma_data().Reset();
    appservices::GenerationCandidates().clear();
    appservices::gVsReadIntoCurr = "N";
    KivrodDb::TearDown();
  }
  // A form instance 0 without its window: what the form's opening builds.
  static void FormSlot() { stbma_data().Support().PrepareSlot(1, 0, "", 0); }
  static void SetD(const std::string& column, const std::string& value, int n = 0) {
    stbma_ms_SetBufferValue("DATA", kGeneral, column, n, value);
  }
  static std::string D(const std::string& column, int n = 0, const std::string& buffer = "DATA") {
    return stbma_ms_GetBufferValue(buffer, kGeneral, column, n);
  }
  void DateOrder(const std::string& order) {
    std::ofstream(platform::WindowsDirectory() / "WIN.INI") << "[intl]\r\niDate=" << order << "\r\n";
  }
  // What entering the attributes of a window leaves in SAVE: the row as
  // read, the modal flag as its check box holds it.
  static void TakeSave(int n = 0) {
    for (const std::string& c : SelectModuleColumns()) {
      std::string v = D(c, n);
      if (c == "pc_modal") v = v == "Y" ? "-1" : v == "N" ? "0" : v;
      stbma_ms_SetBufferValue("SAVE", kGeneral, c, n, v);
    }
  }
  // A new module the way the new-module wizard stores it: a slot of its
  // own, the values it has, "INSERT".
  int NewModule(const std::string& name, const std::string& shortname) {
    const int slot = stbma_ms_AddBufferSlot();
    SetD("module_name", name, slot);
    SetD("table_name", "CUSTOMER", slot);
    SetD("build_block", "M_TAB", slot);
    SetD("description", "Owner's customer list", slot);
    SetD("pc_shortname", shortname, slot);
    SetD("programmer_date", "311297", slot);
    SetD("design_version", "3.1", slot);
    SetD("pc_modal", "Y", slot);
    SetD("pc_buff_size", "50", slot);
    SetD("page_rows", "20", slot);
    return slot;
  }
  Rows Where(const std::string& column, const std::string& table, const std::string& module) {
    return Column("SELECT " + column + " FROM " + table + " WHERE module_name = '" + module + "'");
  }

  platform::testing::ScopedWindowsDir windows_;
};

// The slot of a caller without a window holds the 87 columns and nothing
// else; a form instance's buffers hold the modal flag and the buffer size
// in DATA, SAVE, CURR and VALID, the base table's comment not in CURR.
TEST_P(StabData, BuffersHoldTheSelectModuleKeys) {
  EXPECT_EQ(SelectModuleColumns().size(), 87u);
  EXPECT_EQ(stbma_ms_AddBufferSlot(), 1);
  for (const char* c : {"pc_modal", "pc_buff_size", "module_name", "max_page_sel"}) {
    EXPECT_EQ(D(c, 1), "") << c;
    EXPECT_EQ(stbma_ms_SetBufferValue("DATA", kGeneral, c, 1, "v*|*w"), "Y") << c;
    EXPECT_EQ(D(c, 1), "v*|*w") << c;
  }
  EXPECT_EQ(stbma_ms_SetBufferValue("DATA", "tmp", "CurrModule", 1, "X"), "N");
  EXPECT_EQ(stbma_ms_GetBufferValue("data", kGeneral, "pc_modal", 1), "#|#");
  EXPECT_EQ(stbma_ms_GetBufferValue("DATA", kGeneral, "PC_MODAL", 1), "#|#");
  EXPECT_EQ(stbma_ms_SetBufferValue("DATA", kGeneral, "pc_modal", 1, "#|#"), "N");
  EXPECT_EQ(D("pc_modal", 1), "v*|*w");
  EXPECT_EQ(stbma_ms_AddBufferSlot(), 1);
  EXPECT_EQ(D("pc_modal", 1), "");

  FormSlot();
  // Its lines: the current module's two, the 87 columns, the base table's
  // comment and name; CURR the columns alone.
  const appservices::RecordBuffers& b = stbma_data().Support().mVtBuffers.at(0);
  auto lines = [](const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
    return n;
  };
  EXPECT_EQ(lines(b.data), 91u);
  EXPECT_EQ(lines(b.save), 89u);
  EXPECT_EQ(lines(b.valid), 89u);
  EXPECT_EQ(lines(b.curr), 87u);
  EXPECT_EQ(b.data.rfind("%|%tmpCurrModule*|*\r\n%|%tmpCurrBblock*|*\r\n%|%qvd_screen_generalmodule_name*|*\r\n", 0),
            0u);
  for (const char* buffer : {"DATA", "SAVE", "CURR", "VALID"})
    for (const char* c : {"pc_modal", "pc_buff_size"})
      EXPECT_EQ(stbma_ms_SetBufferValue(buffer, kGeneral, c, 0, "0"), "Y") << buffer << " " << c;
  EXPECT_EQ(stbma_ms_SetBufferValue("DATA", "tmp", "CurrBblock", 0, "S_TAB"), "Y");
  EXPECT_EQ(stbma_ms_GetBufferValue("SAVE", "qvd_libdef_relations", "comment_text", 0), "");
  EXPECT_EQ(stbma_ms_GetBufferValue("CURR", "qvd_libdef_relations", "comment_text", 0), "#|#");
}

// Browsing sees select modules only, a match any module; the design date
// in the workstation's order, the modal flag as stored; the base table's
// comment beside the module; the re-read goes to CURR alone.
TEST_P(StabData, ReadsBrowseSelectModulesOnly) {
  DateOrder("1");
  FormSlot();
  ASSERT_EQ(stbma_mc_GetRecord("READ_FIRST", 0, ""), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(D("module_name"), "CUSTLST");
  EXPECT_EQ(D("build_block"), "S_TAB");
  const std::string stored = Where("programmer_date", kGeneral, "CUSTLST").at(0);
  ASSERT_EQ(stored.size(), 6u);
  EXPECT_EQ(D("programmer_date"), stored.substr(4, 2) + stored.substr(2, 2) + stored.substr(0, 2));
  EXPECT_EQ(D("pc_modal"), Where("pc_modal", kGeneral, "CUSTLST").at(0));
  EXPECT_EQ(D("latest_update").size(), 10u);
  EXPECT_EQ(stbma_ms_GetBufferValue("DATA", "qvd_libdef_relations", "table_name", 0), "CUSTOMER");
  // The master-table module whose name sorts after it is stepped over.
  ASSERT_EQ(stbma_mc_GetRecord("READ_NEXT", 0, ""), 0);
  EXPECT_EQ(design::gVsIoStatus, "END_OF_FILE    ");
  EXPECT_EQ(D("module_name"), "CUSTLST");
  ASSERT_EQ(stbma_mc_GetRecord("READ_LAST", 0, ""), 0);
  EXPECT_EQ(D("module_name"), "CUSTLST");
  SetD("module_name", "CUSTMAS");
  ASSERT_EQ(stbma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(D("build_block"), "M_TAB");
  SetD("module_name", "X' OR '1'='1");
  ASSERT_EQ(stbma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
  // A table the dictionary lacks: not found, the comment stays.
  SetD("table_name", "NOSUCH");
  stbma_ms_SetBufferValue("DATA", "qvd_libdef_relations", "comment_text", 0, "before");
  ASSERT_EQ(stbma_mc_GetRecord("READ_RELATED", 0, "qvd_libdef_relations"), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
  EXPECT_EQ(stbma_ms_GetBufferValue("DATA", "qvd_libdef_relations", "comment_text", 0), "before");
  // The re-read before a save: CURR gets the stored row, DATA keeps its own.
  SetD("module_name", "CUSTLST");
  SetD("description", "typed");
  appservices::gVsReadIntoCurr = "Y";
  ASSERT_EQ(stbma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  appservices::gVsReadIntoCurr = "N";
  EXPECT_EQ(D("description"), "typed");
  EXPECT_EQ(D("description", 0, "CURR"), Where("description", kGeneral, "CUSTLST").at(0));
  EXPECT_EQ(D("build_block", 0, "CURR"), "S_TAB");

  std::string owner = "unchanged";
  ASSERT_EQ(stbma_mc_FindShortName("nobody", owner), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
  EXPECT_EQ(owner, "unchanged");
  // Any building block's short name counts.
  ASSERT_EQ(stbma_mc_FindShortName(Where("pc_shortname", kGeneral, "CUSTMAS").at(0), owner), 0);
  EXPECT_EQ(owner, "CUSTMAS");
  design::gVsProjectType = "ServerOnly";
  ASSERT_EQ(stbma_mc_FindShortName("custlst", owner), 0);
  EXPECT_EQ(owner, "CUSTLST");
}

// A new module from a slot: its row as a select module whatever the slot's
// building block, the page size in the row and one more in the main
// panel, its ten parameter rows and second row; marked for generation.
TEST_P(StabData, ANewModuleGetsItsRows) {
  DateOrder("1");
  const int slot = NewModule("NEWSEL", "newsel");
  ASSERT_EQ(stbma_mc_SaveRecord("INSERT", slot), 0) << design::gVsOdbcErrorText;
  ASSERT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ") << design::gVsOdbcErrorText;
  EXPECT_EQ(Where("build_block", kGeneral, "NEWSEL"), Rows{"S_TAB"});
  EXPECT_EQ(Where("pc_modal", kGeneral, "NEWSEL"), Rows{"Y"});
  EXPECT_EQ(Where("pc_buff_size", kGeneral, "NEWSEL"), Rows{"50"});
  EXPECT_EQ(Where("programmer_date", kGeneral, "NEWSEL"), Rows{"971231"});
  EXPECT_EQ(Where("description", kGeneral, "NEWSEL"), Rows{"Owner's customer list"});
  EXPECT_EQ(Where("panel_name", "qvd_screen_panels", "NEWSEL"), Rows{"WOLK_PC_DBOX_BP"});
  EXPECT_EQ(Where("nr_rows", "qvd_screen_panels", "NEWSEL"), Rows{"51"});
  EXPECT_EQ(Column("SELECT param_nr FROM qvd_screen_subparam WHERE module_name = 'NEWSEL' ORDER BY param_nr"),
            (Rows{"01", "02", "03", "04", "05", "06", "07", "08", "09", "10"}));
  EXPECT_EQ(Column("SELECT param_name FROM qvd_screen_subparam WHERE module_name = 'NEWSEL' AND param_nr = '05'"),
            Rows{"P_RETURN_DATA"});
  EXPECT_EQ(Column("SELECT param_length FROM qvd_screen_subparam WHERE module_name = 'NEWSEL' AND param_nr = '01'"),
            Rows{"15"});
  EXPECT_EQ(Where("module_name", "qvd_screen_general_2", "NEWSEL"), Rows{"NEWSEL"});
  EXPECT_EQ(appservices::GenerationCandidates(), Rows{"NEWSEL"});

  // Where-used: nobody calls it, so it goes, from every table at once.
  std::string referencing, allowed;
  ASSERT_EQ(stbma_mc_ChkDel(slot, referencing, allowed), 0);
  EXPECT_EQ(allowed, "Y");
  ASSERT_EQ(stbma_mc_DeleteRecord(slot), 0) << design::gVsOdbcErrorText;
  for (const char* table : {"qvd_screen_general", "qvd_screen_panels", "qvd_screen_subparam", "qvd_screen_general_2"})
    EXPECT_TRUE(Where("module_name", table, "NEWSEL").empty()) << table;
  EXPECT_TRUE(appservices::GenerationCandidates().empty());
}

// A number field that holds no number refuses the save before any SQL; a
// failing parameter row rolls the whole new module back with result 0 and
// the failure word; a client-only project stores no short name.
TEST_P(StabData, FailedSavesLeaveNothingBehind) {
  int slot = NewModule("BADSEL", "badsel");
  for (const char* column : {"pc_buff_size", "page_rows"}) {
    SetD(column, "5x", slot);
    EXPECT_EQ(stbma_mc_SaveRecord("INSERT", slot), -1) << column;
    EXPECT_EQ(design::gVsIoStatus, "ODBC_UNEXPERROR");
    EXPECT_TRUE(Where("module_name", kGeneral, "BADSEL").empty());
    SetD(column, "20", slot);
  }
  SetD("pc_buff_size", "40000", slot);
  EXPECT_EQ(stbma_mc_SaveRecord("INSERT", slot), -1);

  slot = NewModule("HALF'SEL", "halfsel");
  ASSERT_TRUE(Other().Exec("ALTER TABLE qvd_screen_subparam RENAME TO qvd_screen_subparamx"));
  EXPECT_EQ(stbma_mc_SaveRecord("INSERT", slot), 0);
  EXPECT_EQ(design::gVsIoStatus, "ODBC_UNEXPERROR");
  ASSERT_TRUE(Other().Exec("ALTER TABLE qvd_screen_subparamx RENAME TO qvd_screen_subparam"));
  EXPECT_TRUE(Where("module_name", kGeneral, "HALF''SEL").empty());
  EXPECT_TRUE(Where("panel_name", "qvd_screen_panels", "HALF''SEL").empty());
  EXPECT_TRUE(appservices::GenerationCandidates().empty());

  design::gVsProjectType = "ClientOnly";
  ASSERT_EQ(stbma_mc_SaveRecord("INSERT", slot), 0);
  ASSERT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ") << design::gVsOdbcErrorText;
  design::gVsProjectType = "ClientAndServer";
  EXPECT_EQ(Where("pc_shortname", kGeneral, "HALF''SEL"), Rows{"notused"});
}

// An update writes its sixteen columns and the panels' row count and
// nothing else; the generator's reader reads the module as changed.
TEST_P(StabData, AnUpdateWritesItsColumnsAndTheGeneratorReadsIt) {
  FormSlot();
  SetD("module_name", "CUSTLST");
  ASSERT_EQ(stbma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  TakeSave();
  const Rows latest = Where("latest_update", kGeneral, "CUSTLST");
  const Rows params = Column("SELECT COUNT(*) FROM qvd_screen_subparam WHERE module_name = 'CUSTLST'");
  const Rows window = Where("window_nr", kGeneral, "CUSTLST");
  SetD("description", "Customers, O'Neil's");
  SetD("pc_modal", "N");
  SetD("pc_buff_size", "30");
  SetD("window_nr", "77");
  SetD("build_block", "M_TAB");
  ASSERT_EQ(stbma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  ASSERT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ") << design::gVsOdbcErrorText;
  EXPECT_EQ(Where("description", kGeneral, "CUSTLST"), Rows{"Customers, O'Neil's"});
  EXPECT_EQ(Where("pc_buff_size", kGeneral, "CUSTLST"), Rows{"30"});
  EXPECT_EQ(Where("build_block", kGeneral, "CUSTLST"), Rows{"S_TAB"});
  EXPECT_EQ(Where("window_nr", kGeneral, "CUSTLST"), window);
  EXPECT_EQ(Where("latest_update", kGeneral, "CUSTLST"), latest);
  EXPECT_EQ(Column("SELECT COUNT(*) FROM qvd_screen_subparam WHERE module_name = 'CUSTLST'"), params);
  for (const std::string& rows : Where("nr_rows", "qvd_screen_panels", "CUSTLST")) EXPECT_EQ(rows, "31");
  EXPECT_EQ(appservices::GenerationCandidates(), Rows{"CUSTLST"});

  generator::reader::ResetReaderStmts();
  generator::reader::DesignIndexes d;
  generator::reader::ResetDesignIndexes(d);
  d.settings.TemplateVersion = "VB432";
  d.job.CurrentModule = "CUSTLST";
  ASSERT_EQ(generator::reader::ReadDesignModule(d), "");
  EXPECT_EQ(d.job.JobKind, "S_TAB");
  EXPECT_EQ(d.job.gVsModalFlag, "N");
}

// An update of a window's module whose stored row another user changed
// after it was read, or deleted, is not written, and the other user's
// change stays.
TEST_P(StabData, AnUpdateNeverOverwritesAnotherUsersChange) {
  FormSlot();
  SetD("module_name", "CUSTLST");
  ASSERT_EQ(stbma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  TakeSave();
  SetD("description", "Mine");
  ASSERT_TRUE(Other().Exec("UPDATE qvd_screen_general SET handbook_text_7 = 'Theirs' WHERE module_name = 'CUSTLST'"));
  EXPECT_EQ(stbma_mc_SaveRecord("UPDATE", 0), 0);
  EXPECT_EQ(design::gVsIoStatus, appservices::kIoChanged);
  EXPECT_EQ(Where("description", kGeneral, "CUSTLST"), Rows{"Customer list"});
  EXPECT_EQ(Where("handbook_text_7", kGeneral, "CUSTLST"), Rows{"Theirs"});
  EXPECT_TRUE(appservices::GenerationCandidates().empty());
  // A row that is gone is not written either.
  ASSERT_TRUE(Other().Exec("DELETE FROM qvd_screen_general WHERE module_name = 'CUSTLST'"));
  EXPECT_EQ(stbma_mc_SaveRecord("UPDATE", 0), 0);
  EXPECT_EQ(design::gVsIoStatus, appservices::kIoChanged);
  EXPECT_TRUE(Where("module_name", kGeneral, "CUSTLST").empty());
}

// The where-used check names the module that calls a select module.
TEST_P(StabData, AModuleThatIsCalledIsNotDeleted) {
  const int slot = stbma_ms_AddBufferSlot();
  SetD("module_name", "CUSTLST", slot);
  std::string referencing, allowed;
  ASSERT_EQ(stbma_mc_ChkDel(slot, referencing, allowed), 0);
  EXPECT_EQ(allowed, "N");
  EXPECT_EQ(referencing, "CUSTMAS");
}

INSTANTIATE_TEST_SUITE_P(Dbms, StabData, ::testing::Values(Dbms::kSqlite, Dbms::kPostgres), design::testing::DbmsName);

}  // namespace
}  // namespace stab::testing
