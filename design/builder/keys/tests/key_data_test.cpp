// The key data modules on the demo dataset, on SQLite and PostgreSQL: the
// foreign keys of a source table browsed, deleted with their paths and
// existence checks, stored again with new paths, updated without losing
// another user's change; the column pages; the primary key written in one
// transaction.
#include <gtest/gtest.h>

#include <string_view>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/tests/buffer_lines.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/keys/keys.h"
#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/dbaccess/msgbox.h"
#include "design/dbaccess/session_state.h"

namespace keys::testing {
namespace {

using design::testing::Dbms;
using Rows = std::vector<std::string>;

class KeyData : public module_parts::testing::KivrodDb {
 protected:
  void SetUp() override {
    KivrodDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    tfkma_ms().Reset();
    tfkma_ms().PrepareSlot(1, 0, "", 0);
    appservices::gVsReadIntoCurr = "N";
  }
  void TearDown() override {
    design::SetMsgBoxAnswerer(nullptr);
    appservices::gVsReadIntoCurr = "N";
    tfkma_ms().Reset();
    dictionary_manager::ResetDictTviews();
    KivrodDb::TearDown();
  }
  static void SetD(const std::string& column, const std::string& value, const char* table = kUnityKeys) {
    ASSERT_EQ(tfkma_ms_SetBufferValue("DATA", table, column, 0, value), "Y") << column;
  }
  static std::string D(const std::string& column, const char* table = kUnityKeys) {
    return tfkma_ms_GetBufferValue("DATA", table, column, 0);
  }
  static void Pair(const std::string& src, const std::string& tgt) {
    SetD("source_table", src);
    SetD("target_table", tgt);
  }
  // Reads the pair and keeps it in SAVE as the form does when the
  // attributes are entered.
  void ReadForEdit(const std::string& src, const std::string& tgt) {
    Pair(src, tgt);
    ASSERT_EQ(tfkma_mc_GetRecord("READ_MATCH", 0, ""), 0) << design::gVsOdbcErrorText;
    ASSERT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
    for (const char* c : {"source_table", "target_table", "latest_update"})
      tfkma_ms_SetBufferValue("SAVE", kUnityKeys, c, 0, D(c));
    for (int k = 1; k <= 9; ++k) {
      const std::string c = "key_column_" + std::to_string(k);
      tfkma_ms_SetBufferValue("SAVE", kUnityKeys, c, 0, D(c));
    }
  }
  Rows Paths(const std::string& table) {
    return Column("SELECT target_table || '/' || COALESCE(interm_table, '') FROM qvd_libdef_unity WHERE table_name = '" +
                  table + "' ORDER BY target_table");
  }
  Rows Check(const std::string& table, const std::string& column) {
    return Column("SELECT COALESCE(target_table, '') || '/' || existing_record FROM qvd_libdef_fields "
                  "WHERE table_name = '" + table + "' AND column_name = '" + column + "'");
  }
  Rows KeyParts(const std::string& table) {
    return Column("SELECT column_name || '=' || key_part_1 FROM qvd_libdef_fields WHERE table_name = '" + table +
                  "' AND key_part_1 <> '0' ORDER BY key_part_1");
  }
};

// The slot of a caller without a window holds the source and target table
// and nothing else; it comes after the windows' slots and stays the same
// until a window is opened.
TEST(KeyBuffers, TheSlotWithoutAWindowHoldsTheTwoTablesOnly) {
  tfkma_ms().Reset();
  for (int call = 0; call < 2; ++call) {
    const int slot = tfkma_ms_AddBufferSlot();
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(appservices::testing::BufferLines(tfkma_ms().mVtBuffers[1].data),
              (Rows{"%|%" + std::string(kUnityKeys) + "source_table*|*", "%|%" + std::string(kUnityKeys) +
                                                                          "target_table*|*"}));
    EXPECT_EQ(tfkma_ms_SetBufferValue("DATA", kUnityKeys, "source_table", slot, "RESERVATION"), "Y");
    EXPECT_EQ(tfkma_ms_GetBufferValue("DATA", kUnityKeys, "source_table", slot), "RESERVATION");
    EXPECT_EQ(tfkma_ms_GetBufferValue("DATA", "tmp", "CurrTable", slot), "#|#");
    EXPECT_EQ(tfkma_ms_SetBufferValue("DATA", kUnityKeys, "key_column_1", slot, "X"), "N");
  }
  tfkma_ms().Reset();
}

TEST_P(KeyData, BrowsingStaysWithinTheSourceTableAndReadsTheKeyColumnDetails) {
  Pair("RESERVATION", "");
  struct Step {
    const char* mode;
    const char* status;
    const char* target;
  };
  const Step steps[] = {
      {"READ_FIRST", "SUCCESSFUL_I/O ", "CUSTOMER"}, {"READ_NEXT", "SUCCESSFUL_I/O ", "SITE"},
      {"READ_LAST", "SUCCESSFUL_I/O ", "VEH_TYPE"},  {"READ_NEXT", "END_OF_FILE    ", "VEH_TYPE"},
      {"READ_PREV", "SUCCESSFUL_I/O ", "VEHICLE"},
  };
  for (const Step& s : steps) {
    ASSERT_EQ(tfkma_mc_GetRecord(s.mode, 0, ""), 0) << s.mode << design::gVsOdbcErrorText;
    EXPECT_EQ(design::gVsIoStatus, s.status) << s.mode;
    EXPECT_EQ(D("target_table"), s.target) << s.mode;
    EXPECT_EQ(D("source_table"), "RESERVATION") << s.mode;
    EXPECT_EQ(D("table_name", kRelations), s.target) << s.mode;
  }
  EXPECT_EQ(D("key_column_1"), "VEHICLE_ID");
  EXPECT_EQ(D("key_column_2"), "");
  EXPECT_EQ(D("storage_type_1", kFields), Column("SELECT storage_type FROM qvd_libdef_fields WHERE "
                                                  "table_name = 'RESERVATION' AND column_name = 'VEHICLE_ID'")[0]);
  EXPECT_EQ(D("latest_update").size(), 10u) << D("latest_update");

  // A pair that is not stored is not found; the buffers keep the key read last.
  Pair("RESERVATION", "COMPANY");
  ASSERT_EQ(tfkma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
  EXPECT_EQ(D("key_column_1"), "VEHICLE_ID");
  EXPECT_EQ(D("table_name", kRelations), "COMPANY");

  // The re-read before an update fills CURR only.
  Pair("RESERVATION", "CUSTOMER");
  appservices::gVsReadIntoCurr = "Y";
  ASSERT_EQ(tfkma_mc_GetRecord("READ_MATCH", 0, ""), 0);
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(tfkma_ms_GetBufferValue("CURR", kUnityKeys, "key_column_1", 0), "CUSTOMER_ID");
  EXPECT_EQ(tfkma_ms_GetBufferValue("CURR", kUnityKeys, "latest_update", 0).size(), 10u);
  EXPECT_EQ(D("key_column_1"), "VEHICLE_ID");
  appservices::gVsReadIntoCurr = "N";

  // The related read of a target table that is no dictionary table.
  Pair("RESERVATION", "NO_SUCH");
  ASSERT_EQ(tfkma_mc_GetRecord("READ_RELATED", 0, kRelations), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
  EXPECT_EQ(D("table_name", kRelations), "COMPANY");
}

TEST_P(KeyData, ADeletedForeignKeyTakesItsPathsAndChecksAndASaveBringsThemBack) {
  Pair("RESERVATION", "CUSTOMER");
  std::string used, module, third, view, allowed;
  ASSERT_EQ(tfkma_mc_ChkDel(0, used, module, third, view, allowed), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(allowed, "Y") << used << " " << module << " " << view;
  EXPECT_NE(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  const Rows before = Paths("RESERVATION");
  ASSERT_EQ(before, (Rows{"COMPANY/CUSTOMER", "CUSTOMER/", "RESERVATION/", "SITE/", "VEHICLE/", "VEH_TYPE/"}));

  ASSERT_EQ(tfkma_mc_DeleteRecord(0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(Column("SELECT target_table FROM qvd_libdef_unitykeys WHERE source_table = 'RESERVATION' "
                   "AND target_table = 'CUSTOMER'"),
            Rows{});
  EXPECT_EQ(Paths("RESERVATION"), (Rows{"RESERVATION/", "SITE/", "VEHICLE/", "VEH_TYPE/"}));
  EXPECT_EQ(Check("RESERVATION", "CUSTOMER_ID"), Rows{"/N"});
  EXPECT_EQ(Check("RESERVATION", "TYPE_ID"), Rows{"VEH_TYPE/Y"});

  // Created again: the key, its direct path and the path on through CUSTOMER.
  Pair("RESERVATION", "CUSTOMER");
  SetD("key_column_1", "CUSTOMER_ID");
  for (int k = 2; k <= 9; ++k) SetD("key_column_" + std::to_string(k), "");
  ASSERT_EQ(tfkma_mc_SaveRecord("INSERT", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(Paths("RESERVATION"), before);
  ASSERT_EQ(tfkma_mo_ChkUnityKeys(0, "CUSTOMER_ID"), 0);
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  ASSERT_EQ(tfkma_mo_ChkUnityKeys(0, "RE_NOTE"), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");

  // A direct key to COMPANY, which is reached through CUSTOMER already: the
  // user keeps that connection, and nothing of the save is stored.
  int asked = 0;
  design::SetMsgBoxAnswerer([&](std::string_view prompt, int, std::string_view) {
    asked += prompt.find("replace this connection") != std::string_view::npos;
    return design::vbNo;
  });
  Pair("RESERVATION", "COMPANY");
  SetD("key_column_1", "CUSTOMER_ID");
  ASSERT_EQ(tfkma_mc_SaveRecord("INSERT", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Column("SELECT target_table FROM qvd_libdef_unitykeys WHERE source_table = 'RESERVATION' "
                   "AND target_table = 'COMPANY'"),
            Rows{});
  EXPECT_EQ(Paths("RESERVATION"), before);
}

TEST_P(KeyData, AKeyToItselfDeletesEveryPathThroughTheTableAndNoCheck) {
  // The form refuses such a key; a loaded dictionary may hold one.
  ASSERT_TRUE(Other().Exec("INSERT INTO qvd_libdef_unitykeys (source_table, target_table, key_column_1) "
                           "VALUES ('SITE', 'SITE', 'SITE_ID')"));
  Pair("SITE", "SITE");
  ASSERT_EQ(tfkma_mc_DeleteRecord(0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(Column("SELECT table_name FROM qvd_libdef_unity WHERE table_name = 'SITE' OR interm_table = 'SITE'"),
            Rows{});
  EXPECT_EQ(Check("VEHICLE", "SITE_ID"), Rows{"SITE/Y"});
}

// A foreign key without any path (written by a load, not by the form) is
// allowed to go and goes.
TEST_P(KeyData, AForeignKeyWithoutPathsIsDeleted) {
  ASSERT_TRUE(Other().Exec("INSERT INTO qvd_libdef_unitykeys (source_table, target_table, key_column_1) "
                           "VALUES ('ZZ_SRC', 'ZZ_TGT', 'ZZ_ID')"));
  ASSERT_TRUE(Column("SELECT table_name FROM qvd_libdef_unity WHERE table_name = 'ZZ_SRC' OR "
                     "interm_table = 'ZZ_SRC'")
                  .empty());
  Pair("ZZ_SRC", "ZZ_TGT");
  std::string used, module, third, view, allowed;
  ASSERT_EQ(tfkma_mc_ChkDel(0, used, module, third, view, allowed), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(allowed, "Y");
  ASSERT_EQ(tfkma_mc_DeleteRecord(0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(Column("SELECT target_table FROM qvd_libdef_unitykeys WHERE source_table = 'ZZ_SRC'"), Rows{});
}

TEST_P(KeyData, AStoredKeyToItselfCanBeChanged) {
  ASSERT_TRUE(Other().Exec("INSERT INTO qvd_libdef_unitykeys (source_table, target_table, key_column_1, "
                           "latest_update) VALUES ('SITE', 'SITE', 'SITE_ID', '1997-06-02 10:00:00')"));
  ReadForEdit("SITE", "SITE");
  SetD("key_column_1", "SI_NAME");
  ASSERT_EQ(tfkma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(Column("SELECT key_column_1 FROM qvd_libdef_unitykeys WHERE source_table = 'SITE' AND "
                   "target_table = 'SITE'"),
            Rows{"SI_NAME"});
}

TEST_P(KeyData, AnUpdateNeverOverwritesAnotherUsersChange) {
  ReadForEdit("RESERVATION", "VEHICLE");
  ASSERT_TRUE(Other().Exec("UPDATE qvd_libdef_unitykeys SET key_column_2 = 'RE_SITE_ID' "
                           "WHERE source_table = 'RESERVATION' AND target_table = 'VEHICLE'"));
  SetD("key_column_2", "RE_NOTE");
  ASSERT_EQ(tfkma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "CHANGED_RECORD ");
  EXPECT_EQ(Column("SELECT key_column_2 FROM qvd_libdef_unitykeys WHERE source_table = 'RESERVATION' "
                   "AND target_table = 'VEHICLE'"),
            Rows{"RE_SITE_ID"});

  // Read again, the update goes through and keeps the date of the insert.
  const Rows stamp = Column("SELECT latest_update FROM qvd_libdef_unitykeys WHERE source_table = 'RESERVATION' "
                            "AND target_table = 'VEHICLE'");
  ReadForEdit("RESERVATION", "VEHICLE");
  SetD("key_column_2", "RE_NOTE");
  ASSERT_EQ(tfkma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(Column("SELECT key_column_2 FROM qvd_libdef_unitykeys WHERE source_table = 'RESERVATION' "
                   "AND target_table = 'VEHICLE'"),
            Rows{"RE_NOTE"});
  EXPECT_EQ(Column("SELECT latest_update FROM qvd_libdef_unitykeys WHERE source_table = 'RESERVATION' "
                   "AND target_table = 'VEHICLE'"),
            stamp);
}

TEST_P(KeyData, ColumnPagesRunToTheirEndAndKeepTheLastPage) {
  Pair("RESERVATION", "CUSTOMER");
  design::TextArray names, types, lengths, comments;
  ASSERT_EQ(tfkma_mc_GetPageAvail(0, "FPAGE", 6, names, types, lengths, comments), 0);
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  ASSERT_EQ(names.size(), 7u);
  EXPECT_EQ(names[1], "CUSTOMER_ID");
  EXPECT_EQ(types.size(), 7u);
  ASSERT_EQ(tfkma_mc_GetPageAvail(0, "NPAGE", 6, names, types, lengths, comments), 0);
  EXPECT_EQ(names.size(), 7u);
  // 15 columns: the third page holds three, the fourth none.
  ASSERT_EQ(tfkma_mc_GetPageAvail(0, "NPAGE", 6, names, types, lengths, comments), 0);
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[3], "VEHICLE_ID");
  ASSERT_EQ(tfkma_mc_GetPageAvail(0, "NPAGE", 6, names, types, lengths, comments), 0);
  EXPECT_EQ(design::gVsIoStatus, "END_OF_FILE    ");
  EXPECT_EQ(names.size(), 4u);
  EXPECT_EQ(tfkma_PageNr(0), 3);

  ASSERT_EQ(tfkma_mc_GetPageTgtPKey(0, "FPAGE", 5000, names, types, lengths, comments), 0);
  EXPECT_EQ(names, (design::TextArray{"", "CUSTOMER_ID"}));
  Pair("RESERVATION", "NO_SUCH");
  ASSERT_EQ(tfkma_mc_GetPageTgtPKey(0, "FPAGE", 5000, names, types, lengths, comments), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
  EXPECT_EQ(names, (design::TextArray{"", "CUSTOMER_ID"}));
  design::gVsIoStatus = "unchanged";
  EXPECT_EQ(tfkma_mc_GetPageTgtPKey(0, "LPAGE", 5000, names, types, lengths, comments), -1);
  EXPECT_EQ(design::gVsIoStatus, "unchanged");
}

TEST_P(KeyData, ThePrimaryKeyIsWrittenWholeOrNotAtAll) {
  appservices::gVsCurrTable = "CUSTOMER";
  ASSERT_EQ(tpkma_bd_UpdatePrimaryKey(0, {"CU_LAST_NAME", "CU_FIRST_NAME", "CUSTOMER_ID"}), 0)
      << design::gVsOdbcErrorText;
  EXPECT_EQ(KeyParts("CUSTOMER"), (Rows{"CU_LAST_NAME=1", "CU_FIRST_NAME=2", "CUSTOMER_ID=3"}));
  design::TextArray names, types, lengths, comments;
  ASSERT_EQ(tpkma_bd_GetPagePKey(0, "FPAGE", 5000, names, types, lengths, comments), 0);
  EXPECT_EQ(names, (design::TextArray{"", "CU_LAST_NAME", "CU_FIRST_NAME", "CUSTOMER_ID"}));
  ASSERT_EQ(tpkma_bd_GetPageAvail(0, "FPAGE", 3, names, types, lengths, comments), 0);
  EXPECT_EQ(names, (design::TextArray{"", "COMP_NAME_ID", "CU_STREET", "CU_ADDRESS"}));

  // The second key column's update fails: the key stays.
  ASSERT_TRUE(Other().Exec(
      IsPostgres()
          ? "CREATE FUNCTION refuse_key() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ "
            "LANGUAGE plpgsql"
          : "CREATE TRIGGER refuse_key BEFORE UPDATE ON qvd_libdef_fields WHEN NEW.column_name = 'CU_NOTE' "
            "AND NEW.key_part_1 <> '0' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  if (IsPostgres())
    ASSERT_TRUE(Other().Exec("CREATE TRIGGER refuse_key BEFORE UPDATE ON qvd_libdef_fields FOR EACH ROW WHEN "
                             "(NEW.column_name = 'CU_NOTE' AND NEW.key_part_1 <> '0') EXECUTE FUNCTION refuse_key()"));
  ASSERT_EQ(tpkma_bd_UpdatePrimaryKey(0, {"CUSTOMER_ID", "CU_NOTE"}), -1);
  EXPECT_EQ(design::gVsIoStatus, "ODBC_UNEXPERROR");
  EXPECT_EQ(KeyParts("CUSTOMER"), (Rows{"CU_LAST_NAME=1", "CU_FIRST_NAME=2", "CUSTOMER_ID=3"}));

  ASSERT_EQ(tpkma_bd_UpdatePrimaryKey(0, {}), 0);
  EXPECT_EQ(KeyParts("CUSTOMER"), Rows{});
  names = {"", "kept"};
  ASSERT_EQ(tpkma_bd_GetPagePKey(0, "FPAGE", 5000, names, types, lengths, comments), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
  EXPECT_EQ(names, (design::TextArray{"", "kept"}));

  // A name with an apostrophe goes to the database as it is.
  appservices::gVsCurrTable = "O'NEIL";
  EXPECT_EQ(tpkma_bd_UpdatePrimaryKey(0, {}), 0) << design::gVsOdbcErrorText;
  appservices::gVsCurrTable = "CUSTOMER";
  ASSERT_EQ(tpkma_bd_UpdatePrimaryKey(0, {"CUSTOMER_ID"}), 0);
  EXPECT_EQ(KeyParts("CUSTOMER"), Rows{"CUSTOMER_ID=1"});
}

INSTANTIATE_TEST_SUITE_P(Dbms, KeyData, ::testing::Values(Dbms::kSqlite, Dbms::kPostgres), design::testing::DbmsName);

}  // namespace
}  // namespace keys::testing
