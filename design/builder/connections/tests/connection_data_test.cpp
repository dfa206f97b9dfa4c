// The connection data modules on the demo dataset: the connection reads of
// the current module with the called module, the comment update, the
// dependency check before a delete, and the delivered and returned data of
// a connection, read back pair by pair and replaced in one transaction.
#include <gtest/gtest.h>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/connections/connection.h"
#include "design/builder/connections/data_forms.h"
#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/dbaccess/session_state.h"
#include "platform/forms/grid.h"

namespace connections {
namespace {

using design::testing::Dbms;
using Rows = std::vector<std::string>;

constexpr const char* kE = "qvd_screen_extsub";

class ConnectionData : public module_parts::testing::KivrodDb {
 protected:
  void SetUp() override {
    KivrodDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    conma_ms().Reset();
    conma_ms().PrepareSlot(1, 0, "", 0);
    conma_ms_SetBufferValue("DATA", "tmp", "module_name", 0, "CUSTMAS");
  }
  void TearDown() override {
    conma_ms().Reset();
    KivrodDb::TearDown();
  }
  static std::string D(const std::string& column, const std::string& table = kE) {
    return conma_ms_GetBufferValue("DATA", table, column, 0);
  }
  static std::string Read(const std::string& mode, const std::string& from) {
    conma_ms_SetBufferValue("DATA", kE, "module_to_call", 0, from);
    EXPECT_EQ(conma_mc_GetRecord(mode, 0, ""), 0) << design::gVsOdbcErrorText;
    return design::gVsIoStatus;
  }
};

TEST_P(ConnectionData, ReadsTheConnectionsOfTheCurrentModuleWithTheCalledModule) {
  ExecOk("INSERT INTO qvd_screen_extsub (module_name, module_to_call, after_update, comment_text, act_type, "
         "latest_update) VALUES ('CUSTLST', 'CUSTMAS', '0', 'Back to the customer', ' ', '2001-01-01 00:00:00')");
  EXPECT_EQ(Read("READ_FIRST", ""), "SUCCESSFUL_I/O ");
  EXPECT_EQ(D("module_to_call"), "CUSTLST");
  EXPECT_EQ(D("comment_text"), "Find a customer");
  EXPECT_EQ(D("after_update"), "0");
  EXPECT_EQ(D("latest_update"), "1997-06-02");
  EXPECT_EQ(D("build_block", "qvd_screen_general"), "S_TAB");
  EXPECT_EQ(D("description", "qvd_screen_general"), "Customer list");
  // CUSTMAS has one connection: the other module's is not browsed.
  EXPECT_EQ(Read("READ_NEXT", "CUSTLST"), "END_OF_FILE    ");
  EXPECT_EQ(Read("READ_PREV", "CUSTLST"), "END_OF_FILE    ");
  EXPECT_EQ(Read("READ_LAST", ""), "SUCCESSFUL_I/O ");
  EXPECT_EQ(D("module_to_call"), "CUSTLST");
  // A called module without a connection: not found, and nothing of the
  // module read before stays on show.
  EXPECT_EQ(Read("READ_MATCH", "NOSUCH"), "NOT_FOUND      ");
  EXPECT_EQ(D("build_block", "qvd_screen_general"), "");
  // The save check's re-read fills CURR only.
  conma_ms_SetBufferValue("DATA", kE, "comment_text", 0, "Typed");
  appservices::gVsReadIntoCurr = "Y";
  EXPECT_EQ(Read("READ_MATCH", "CUSTLST"), "SUCCESSFUL_I/O ");
  appservices::gVsReadIntoCurr = "N";
  EXPECT_EQ(conma_ms_GetBufferValue("CURR", kE, "comment_text", 0), "Find a customer");
  EXPECT_EQ(D("comment_text"), "Typed");

  // The modal flag of the current module.
  ASSERT_EQ(conma_mo_ReadGeneral(0), 0);
  EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
  EXPECT_EQ(D("pc_modal", "qvd_screen_general"), "N");
}

// The first and last reads compare with fixed bounds written into their
// texts: only the module and, for the other reads, the key are parameters.
TEST_P(ConnectionData, TheBoundsOfTheFirstAndLastReadAreConstants) {
  struct Case {
    const char* mode;
    const char* from;
    SQLSMALLINT parameters;
    const char* found;
  } cases[] = {
      {"READ_FIRST", "", 1, "CUSTLST"}, {"READ_LAST", "", 1, "CUSTLST"},  {"READ_NEXT", "", 2, "CUSTLST"},
      {"READ_PREV", "ZZ", 2, "CUSTLST"}, {"READ_MATCH", "CUSTLST", 2, "CUSTLST"},
  };
  for (bool bind : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.mode) + (bind ? ", bound" : ", literals"));
      design::testing::BindParamsScope binding(bind);
      appservices::DataModule m;
      design::ResultArray r;
      ASSERT_EQ(m.ReadPart(c.mode, "module_to_call", kE, "module_to_call", "CUSTMAS", c.from, "zzzzzzzzzzzzzzz", r), 0)
          << design::gVsOdbcErrorText;
      EXPECT_EQ(design::ResultColStr(r, "module_to_call"), c.found);
      if (!bind) continue;
      SQLHSTMT h = SQL_NULL_HSTMT;
      ASSERT_EQ(design::pODBC_stmtGetHstmt(m.Stmt(c.mode), h), 0);
      SQLSMALLINT n = -1;
      ASSERT_TRUE(SQL_SUCCEEDED(SQLNumParams(h, &n)));
      EXPECT_EQ(n, c.parameters);
    }
  }
  ASSERT_EQ(design::ODBC_commit(), 0);
}

TEST_P(ConnectionData, SavesTheCommentAndRefusesToDeleteWhatOthersDependOn) {
  ASSERT_EQ(Read("READ_MATCH", "CUSTLST"), "SUCCESSFUL_I/O ");
  conma_ms_SetBufferValue("DATA", kE, "comment_text", 0, "Customer's list");
  appservices::GenerationCandidates().clear();
  ASSERT_EQ(conma_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(Column("SELECT comment_text FROM qvd_screen_extsub"), Rows{"Customer's list"});
  EXPECT_EQ(appservices::GenerationCandidates(), (Rows{"CUSTMAS", "CUSTLST"}));

  // The returned data, then the command button, keep the connection; so
  // does delivered data.
  struct Step {
    const char* change;  // what changes before the check
    const char* reason;  // nullptr: the delete is allowed
  };
  const Step steps[] = {
      {nullptr, "Delete not allowed.\n\nReturning Data is defined for the current Connection."},
      {"DELETE FROM qvd_screen_retu_data", "Delete not allowed.\n\nCommand Button is defined for the current Connection."},
      {"DELETE FROM qvd_screen_functions", nullptr},
      {"INSERT INTO qvd_screen_deli_data (calling_module, called_module, sending_table, sending_column, "
       "receiving_table, receiving_col, const_value, latest_update) VALUES ('CUSTMAS', 'CUSTLST', 'CUSTOMER', "
       "'CUSTOMER_ID', 'CUSTOMER', 'CUSTOMER_ID', ' ', '2001-01-01 00:00:00')",
       "Delete not allowed.\n\nDelivering Data is defined for the current Connection."},
      {"DELETE FROM qvd_screen_deli_data", nullptr},
  };
  for (const Step& s : steps) {
    if (s.change) ExecOk(s.change);
    boxes.clear();
    ASSERT_EQ(conma_mc_ChkChilds(0), 0) << design::gVsOdbcErrorText;
    if (s.reason) {
      EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].prompt, s.reason);
    } else {
      EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
      EXPECT_TRUE(boxes.empty());
    }
  }
  ASSERT_EQ(conma_mc_DeleteRecord(0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(Column("SELECT module_to_call FROM qvd_screen_extsub"), Rows{});
}

// Each kind of dependent row alone keeps a connection, with values written
// into the statements and with values bound to prepared ones.
TEST_P(ConnectionData, EachDependentRowAloneRefusesTheDelete) {
  appservices::gVsCurrModule = "CUSTMAS";
  conma_ms_SetBufferValue("DATA", kE, "module_to_call", 0, "ORDLST");
  struct Case {
    const char* table;
    const char* insert;
    const char* reason;
  };
  const Case cases[] = {
      {"qvd_screen_deli_data",
       "INSERT INTO qvd_screen_deli_data (calling_module, called_module, sending_table, sending_column, "
       "receiving_table, receiving_col, const_value, latest_update) VALUES ('CUSTMAS', 'ORDLST', 'CUSTOMER', "
       "'CUSTOMER_ID', 'ORDERS', 'CUSTOMER_ID', ' ', '2001-01-01 00:00:00')",
       "Delivering Data is defined for the current Connection."},
      {"qvd_screen_retu_data",
       "INSERT INTO qvd_screen_retu_data (calling_module, called_module, receiving_table, receiving_col, "
       "sending_table, sending_column, const_value, latest_update) VALUES ('CUSTMAS', 'ORDLST', 'CUSTOMER', "
       "'CUSTOMER_ID', 'ORDERS', 'CUSTOMER_ID', ' ', '2001-01-01 00:00:00')",
       "Returning Data is defined for the current Connection."},
      {"qvd_screen_functions",
       "INSERT INTO qvd_screen_functions (module_name, prog_func_nr, function_text, activate_code, "
       "validation_code, module_or_panel, description, function_type, latest_update) VALUES ('CUSTMAS', '7', "
       "'Orders', ' ', 'N', 'ORDLST', ' ', ' ', '2001-01-01 00:00:00')",
       "Command Button is defined for the current Connection."},
      {nullptr, nullptr, nullptr},
  };
  for (bool bind : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.table ? c.table : "nothing") + (bind ? ", bound" : ", literals"));
      if (c.insert) ExecOk(c.insert);
      boxes.clear();
      {
        design::testing::BindParamsScope binding(bind);
        ASSERT_EQ(conma_mc_ChkChilds(0), 0) << design::gVsOdbcErrorText;
      }
      if (c.reason) {
        EXPECT_EQ(design::gVsIoStatus, "SUCCESSFUL_I/O ");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].prompt, std::string("Delete not allowed.\n\n") + c.reason);
        ExecOk(std::string("DELETE FROM ") + c.table + " WHERE " +
               (std::string(c.table) == "qvd_screen_functions" ? "module_or_panel" : "called_module") +
               " = 'ORDLST'");
      } else {
        EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
        EXPECT_TRUE(boxes.empty());
      }
    }
  }
}

// A new command button marks the fields of the panels its scope names, one
// call after the other, with values written into the statements and with
// values bound to prepared ones.
TEST_P(ConnectionData, ANewButtonMarksTheFieldsOfItsScope) {
  struct Case {
    const char* scope;
    std::vector<std::string> flags;
    const char* fields;  // the condition on qvd_screen_fldpan the marked fields meet
  };
  const Case cases[] = {
      {"ALL", {}, "panel_name LIKE 'WOLK_PC_DBOX_%'"},
      {"KEY", {}, "field_type = 'K' AND panel_name = 'WOLK_PC_DBOX_BP'"},
      {"PANELS", {"N", "Y"}, "field_type <> 'K' AND panel_name = 'WOLK_PC_DBOX_E1'"},
      {"PANELS", {"Y"}, "field_type <> 'K' AND panel_name = 'WOLK_PC_DBOX_BP'"},
  };
  const std::string fields = "SELECT column_name FROM qvd_screen_fldpan WHERE module_name = 'CUSTMAS' AND ";
  for (bool bind : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.fields) + (bind ? ", bound" : ", literals"));
      ExecOk("DELETE FROM qvd_screen_functions WHERE module_name = 'CUSTMAS' AND prog_func_nr = '5'");
      ExecOk("UPDATE qvd_screen_fldpan SET prog_func_5 = 'N' WHERE module_name = 'CUSTMAS'");
      const Rows want = Column(fields + c.fields + " ORDER BY column_name");
      ASSERT_FALSE(want.empty());
      {
        design::testing::BindParamsScope binding(bind);
        ASSERT_EQ(conma_mc_InsertButton("CUSTMAS", "5", "Orders", "ORDLST", c.scope, c.flags), 0)
            << design::gVsOdbcErrorText;
      }
      EXPECT_EQ(Column(fields + "prog_func_5 = 'Y' ORDER BY column_name"), want);
      EXPECT_EQ(Column("SELECT module_or_panel FROM qvd_screen_functions WHERE module_name = 'CUSTMAS' AND "
                       "prog_func_nr = '5'"),
                Rows{"ORDLST"});
    }
  }
}

class PairData : public module_parts::testing::KivrodDb {
 protected:
  void SetUp() override {
    KivrodDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (DataFormSupport* s : {&dtdma_bs(), &dtrma_bs()}) {
      s->Reset();
      s->PrepareSlot(1, 0, "", 0);
      s->SetBufferValue("DATA", "tsel", "calling_module", 0, "CUSTLST");
      s->SetBufferValue("DATA", "tsel", "called_module", 0, "CUSTMAS");
    }
    ExecOk("INSERT INTO qvd_screen_extsub (module_name, module_to_call, after_update, comment_text, act_type, "
           "latest_update) VALUES ('CUSTLST', 'CUSTMAS', '0', 'Show the customer', ' ', '2001-01-01 00:00:00')");
    for (platform::forms::Grid* g : {&send, &rec}) {
      g->SetCols(6);
      g->SetRows(2);
      g->SetFixedRows(1);
    }
  }
  void TearDown() override {
    dtdma_bs().Reset();
    dtrma_bs().Reset();
    KivrodDb::TearDown();
  }
  // Fills the grids with rows of (table, column[, constant value]).
  void Grids(const std::vector<Rows>& sending, const std::vector<Rows>& receiving) {
    send.SetRows(static_cast<int>(std::max<std::size_t>(sending.size(), 1)) + 1);
    rec.SetRows(static_cast<int>(std::max<std::size_t>(receiving.size(), 1)) + 1);
    for (int c = 0; c < 6; ++c) send.SetTextMatrix(1, c, ""), rec.SetTextMatrix(1, c, "");
    for (std::size_t i = 0; i < sending.size(); ++i)
      for (std::size_t c = 0; c < sending[i].size(); ++c)
        send.SetTextMatrix(static_cast<int>(i) + 1, c == 2 ? 5 : static_cast<int>(c), sending[i][c]);
    for (std::size_t i = 0; i < receiving.size(); ++i)
      for (std::size_t c = 0; c < receiving[i].size(); ++c)
        rec.SetTextMatrix(static_cast<int>(i) + 1, static_cast<int>(c), receiving[i][c]);
  }
  // Both lists as "send table.column[=value] -> rec table.column (type char comment)".
  Rows Pairs(bool returning) {
    PairList s, r;
    auto send_read = returning ? dtrma_bd_GetPageSend : dtdma_bd_GetPageSend;
    auto rec_read = returning ? dtrma_bd_GetPageRec : dtdma_bd_GetPageRec;
    EXPECT_EQ(send_read(0, "FPAGE", 5000, "CUSTLST", "CUSTMAS", s), 0) << design::gVsOdbcErrorText;
    const std::string send_status = design::gVsIoStatus;
    EXPECT_EQ(rec_read(0, "FPAGE", 5000, "CUSTLST", "CUSTMAS", r), 0) << design::gVsOdbcErrorText;
    EXPECT_EQ(design::gVsIoStatus, send_status);
    if (send_status != "SUCCESSFUL_I/O ") return {send_status};
    EXPECT_EQ(s.table.size(), r.table.size());
    Rows out;
    for (std::size_t i = 1; i < s.table.size() && i < r.table.size(); ++i)
      out.push_back(s.table[i] + "." + s.column[i] + (s.const_value[i].empty() ? "" : "=" + s.const_value[i]) + " (" +
                    s.data_type[i] + " " + s.char_stored[i] + " " + s.comment[i] + ") -> " + r.table[i] + "." +
                    r.column[i] + " (" + r.data_type[i] + " " + r.char_stored[i] + " " + r.comment[i] + ")");
    return out;
  }
  platform::forms::Form holder{"pair_grids"};
  platform::forms::Grid send{&holder, "grd_send"}, rec{&holder, "grd_rec"};
};

TEST_P(PairData, SavesPairsInGridOrderAndReadsThemBackPairedByTheirOrder) {
  // Two columns in the order B, A, and a constant.
  Grids({{"CUSTOMER", "CU_LAST_NAME"}, {"CUSTOMER", "CUSTOMER_ID"}, {"WOLK_CONSTANT", "MODE", "It's new"}},
        {{"CUSTOMER", "CU_LAST_NAME"}, {"CUSTOMER", "CUSTOMER_ID"}, {"CUSTOMER", "CU_NOTE"}});
  appservices::GenerationCandidates().clear();
  ASSERT_EQ(dtdma_bd_SaveData(0, send, rec), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(appservices::GenerationCandidates(), (Rows{"CUSTLST", "CUSTMAS"}));
  EXPECT_EQ(Pairs(false), (Rows{
                              "CUSTOMER.CUSTOMER_ID (A 10 Customer ID) -> CUSTOMER.CUSTOMER_ID (A 10 Customer ID)",
                              "CUSTOMER.CU_LAST_NAME (A 20 Last Name) -> CUSTOMER.CU_LAST_NAME (A 20 Last Name)",
                              "WOLK_CONSTANT.MODE=It's new (  ) -> CUSTOMER.CU_NOTE (A 20 Comment)",
                          }));
  // A receiving column that leaves the dictionary keeps its row.
  ExecOk("DELETE FROM qvd_libdef_fields WHERE table_name = 'CUSTOMER' AND column_name = 'CU_LAST_NAME'");
  EXPECT_EQ(Pairs(false)[1], "CUSTOMER.CU_LAST_NAME (  ) -> CUSTOMER.CU_LAST_NAME (  )");

  // The returned data: its own table, read by the receiving column.
  Grids({{"CUSTOMER", "CU_PHONE_NO"}, {"CUSTOMER", "CUSTOMER_ID"}},
        {{"CUSTOMER", "CU_PHONE_NO"}, {"CUSTOMER", "CU_ADDRESS"}});
  ASSERT_EQ(dtrma_bd_SaveData(0, send, rec), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(Pairs(true), (Rows{
                             "CUSTOMER.CUSTOMER_ID (A 10 Customer ID) -> CUSTOMER.CU_ADDRESS (A 25 Customer, City)",
                             "CUSTOMER.CU_PHONE_NO (A 16 Phone Number) -> CUSTOMER.CU_PHONE_NO (A 16 Phone Number)",
                         }));
  EXPECT_EQ(Column("SELECT sending_column FROM qvd_screen_retu_data WHERE receiving_col = 'CU_ADDRESS'"),
            Rows{"CUSTOMER_ID"});
  EXPECT_EQ(Column("SELECT COUNT(*) FROM qvd_screen_deli_data WHERE calling_module = 'CUSTLST'"), Rows{"3"});

  // Empty grids remove the connection's pairs, and only those.
  ExecOk("INSERT INTO qvd_screen_deli_data (calling_module, called_module, sending_table, sending_column, "
         "receiving_table, receiving_col, const_value, latest_update) VALUES ('CUSTMAS', 'CUSTLST', 'CUSTOMER', "
         "'CUSTOMER_ID', 'CUSTOMER', 'CUSTOMER_ID', ' ', '2001-01-01 00:00:00')");
  Grids({}, {});
  ASSERT_EQ(dtdma_bd_SaveData(0, send, rec), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(Pairs(false), Rows{"NOT_FOUND      "});
  EXPECT_EQ(Column("SELECT calling_module FROM qvd_screen_deli_data"), Rows{"CUSTMAS"});
}

// A constant that holds the separator of a bound value ("*|*"), or an
// apostrophe beside it, is stored whole, for the data sent and returned.
TEST_P(PairData, AConstantHoldingTheValueSeparatorIsStoredWhole) {
  for (const std::string value : {"Stop *|* go", "It's *|* 'x'", "*|*SQL_CHAR%|%2"}) {
    SCOPED_TRACE(value);
    Grids({{"WOLK_CONSTANT", "MODE", value}}, {{"CUSTOMER", "CU_NOTE"}});
    ASSERT_EQ(dtdma_bd_SaveData(0, send, rec), 0) << design::gVsOdbcErrorText;
    ASSERT_EQ(dtrma_bd_SaveData(0, send, rec), 0) << design::gVsOdbcErrorText;
    for (const char* table : {"qvd_screen_deli_data", "qvd_screen_retu_data"})
      EXPECT_EQ(Column(std::string("SELECT const_value FROM ") + table + " WHERE calling_module = 'CUSTLST'"),
                Rows{value})
          << table;
  }
}

TEST_P(PairData, AFailedSaveKeepsTheStoredPairs) {
  Grids({{"CUSTOMER", "CUSTOMER_ID"}}, {{"CUSTOMER", "CUSTOMER_ID"}});
  ASSERT_EQ(dtdma_bd_SaveData(0, send, rec), 0) << design::gVsOdbcErrorText;
  // The same sending column twice breaks the table's key on the second row.
  Grids({{"CUSTOMER", "CU_NOTE"}, {"CUSTOMER", "CU_NOTE"}}, {{"CUSTOMER", "CU_NOTE"}, {"CUSTOMER", "CU_ADDRESS"}});
  EXPECT_EQ(dtdma_bd_SaveData(0, send, rec), -1);
  EXPECT_EQ(design::gVsIoStatus, "ODBC_UNEXPERROR");
  EXPECT_EQ(Column("SELECT sending_column FROM qvd_screen_deli_data WHERE calling_module = 'CUSTLST'"),
            Rows{"CUSTOMER_ID"});
  // The column attributes for a found pick, and none for an unknown one.
  ASSERT_EQ(dtdma_bd_ReadColumnInfo(0, "CUSTOMER", "CU_PHONE_NO"), 0);
  EXPECT_EQ(dtdma_bs_GetBufferValue("DATA", "tmp", "CommentText", 0), "Phone Number");
  ASSERT_EQ(dtdma_bd_ReadColumnInfo(0, "CUSTOMER", "NOSUCH"), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
  EXPECT_EQ(dtdma_bs_GetBufferValue("DATA", "tmp", "CommentText", 0), "");
  PairList unused;
  EXPECT_EQ(dtdma_bd_GetPageSend(0, "XPAGE", 5000, "CUSTLST", "CUSTMAS", unused), -1);
}

// Pages of a list: the next page goes on from the instance's page, a page
// past the end leaves the lists as they were, an unknown page word runs
// nothing; a column's cell 5 is no constant value.
TEST_P(PairData, PagesFollowTheInstancesPageAndOnlyAConstantKeepsItsValue) {
  Grids({{"CUSTOMER", "CU_NOTE", "left over"}, {"CUSTOMER", "CUSTOMER_ID"}, {"WOLK_CONSTANT", "MODE", "7"}},
        {{"CUSTOMER", "CU_NOTE"}, {"CUSTOMER", "CUSTOMER_ID"}, {"CUSTOMER", "CU_ADDRESS"}});
  ASSERT_EQ(dtdma_bd_SaveData(0, send, rec), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(Column("SELECT sending_column || '=' || COALESCE(TRIM(const_value), '') FROM qvd_screen_deli_data "
                   "WHERE calling_module = 'CUSTLST' ORDER BY sending_table, sending_column"),
            (Rows{"CUSTOMER_ID=", "CU_NOTE=", "MODE=7"}));
  struct Step {
    const char* mode;
    int rc;
    const char* status;
    Rows columns;  // the sending list's columns after the call
    int page;      // gViPageNr after the call
  };
  const Step steps[] = {
      {"FPAGE", 0, "SUCCESSFUL_I/O ", {"CUSTOMER_ID", "CU_NOTE"}, 1},
      {"NPAGE", 0, "SUCCESSFUL_I/O ", {"MODE"}, 2},
      {"NPAGE", 0, "END_OF_FILE    ", {"MODE"}, 2},
      {"XPAGE", -1, "END_OF_FILE    ", {"MODE"}, 2},
  };
  PairList list;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.mode);
    EXPECT_EQ(dtdma_bd_GetPageSend(0, step.mode, 2, "CUSTLST", "CUSTMAS", list), step.rc)
        << design::gVsOdbcErrorText;
    EXPECT_EQ(design::gVsIoStatus, step.status);
    EXPECT_EQ(Rows(list.column.begin() + 1, list.column.end()), step.columns);
    EXPECT_EQ(design::gViPageNr, step.page);
  }
  // A connection without pairs leaves the lists untouched.
  PairList rec_list;
  rec_list.table = {"", "KEPT"};
  EXPECT_EQ(dtdma_bd_GetPageRec(0, "FPAGE", 2, "CUSTMAS", "NOSUCH", rec_list), 0);
  EXPECT_EQ(design::gVsIoStatus, "NOT_FOUND      ");
  EXPECT_EQ(rec_list.table, (Rows{"", "KEPT"}));
}

INSTANTIATE_TEST_SUITE_P(Dbms, ConnectionData, ::testing::Values(Dbms::kSqlite, Dbms::kPostgres),
                         design::testing::DbmsName);
INSTANTIATE_TEST_SUITE_P(Dbms, PairData, ::testing::Values(Dbms::kSqlite, Dbms::kPostgres), design::testing::DbmsName);

}  // namespace
}  // namespace connections
