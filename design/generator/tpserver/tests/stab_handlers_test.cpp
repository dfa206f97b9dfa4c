// The edit lists of the select-table server files and the insert handlers
// that fill their regions, per environment.
#include <gtest/gtest.h>

#include "design/common/text_services.h"
#include "design/generator/tpserver/server_handlers.h"
#include "design/generator/tpserver/server_lists.h"
#include "design/generator/tpserver/tests/server_fixture.h"
#include "platform/base/text.h"
#include "platform/testing/testing.h"

namespace generator::tpserver {
namespace {

TEST(StabServerLists, RegionsAndPlaceholdersFollowTheEnvironment) {
  for (const char* env : {"QYP01", "QYX01", "TXX02", "NTX12"}) {
    SCOPED_TRACE(env);
    EditListStore store;
    const ServerListValues v{env, "ol", "Proj", "Tg", "Pg", "orders", "ORDERS_T"};
    InitEventsSTSRV(store, v);
    InitEventsSASRV(store, v);
    InitEventsSDSRV(store, v);
    InitEventsSCSRV(store, v);
    InitEventsSRSRV(store, v);
    const bool ntx12 = std::string(env) == "NTX12", txx02 = std::string(env) == "TXX02";
    const EventRows& read = store.For("SRSRV").ProcEventList;
    ASSERT_EQ(read.size(), ntx12 ? 18u : 14u);
    EXPECT_EQ(read.back().first, ntx12 ? "(* _..Zget_page_BINDCOL_ *)" : "(* _..Zget_page_MOVE_ *)");
    EXPECT_EQ(read.at(8).command, "DELETE_BETWEEN");
    EXPECT_EQ(read.at(8).first, "(* _Zget_page_SKIPINTO.._ *)");
    EXPECT_EQ(read.at(9).command, "INSERT_BEFORE");
    EXPECT_EQ(read.at(9).second, "(* _..Zget_page_SKIPINTO_ *)");
    EXPECT_EQ(store.For("SRSRV").OldPlaceholderList.size(), 2u);
    EXPECT_EQ(store.For("SRSRV").PlaceholderList.at(1).value, "ORDERS_T");
    EXPECT_EQ(store.For("SASRV").ProcEventList.size(), 18u);
    EXPECT_EQ(store.For("SASRV").ProcEventList.at(16).first, "(* _ZDECLARATIONS_COMBUF_P.._ *)");
    EXPECT_EQ(store.For("SDSRV").ProcEventList.size(), 14u);
    EXPECT_EQ(store.For("SCSRV").ProcEventList.size(), 4u);
    EXPECT_EQ(store.For("SCSRV").PlaceholderList.at(0).word, "Z_STAB_A80_Z");
    // The task file: rows that never act, the project and suffixes lower
    // case for TXX02.
    const KindEditLists& task = store.For("STSRV");
    EXPECT_EQ(task.ProcEventList.at(0).state, "DONE");
    EXPECT_EQ(task.ProcEventList.at(1).state, "DONE");
    EXPECT_EQ(task.PlaceholderList.at(1).word, "Z_STAB_A70_Z");
    EXPECT_EQ(task.PlaceholderList.at(1).value, txx02 ? "proj" : "Proj");
    EXPECT_EQ(task.PlaceholderList.at(3).value, txx02 ? "pg" : "Pg");
    EXPECT_TRUE(task.OldPlaceholderList.empty());
  }
}

class StabHandlers : public testing::ServerTest {
 protected:
  GeneratorContext ctx;
  platform::testing::TempDir dir;
  OutputFile out;
  std::string line, new_line, error;

  void SetUp() override {
    ServerTest::SetUp();
    d.job.ModulePrefix = "ol";
    d.job.JobKind = "S_TAB";
    reader::ModuleDefRow m;
    m[reader::moddef::PC_BUFF_SIZE] = "20";
    d.ModuleDefIndex.Append(m);
    Column("orders", "id", "A", "A", "8", "8");
    reader::GridColRow g;
    g.table = "orders";
    g.column = "id";
    g.coldef_link = 1;
    d.GridColIndex.Append(g);
    ctx.settings.TemplateVersion = "VB4";
    AddServerHandlers(ctx, d);
    ASSERT_TRUE(out.Create(dir.path() / "olR.TMP"));
  }
  std::string Call(const std::string& env, const std::string& handler, const std::string& region,
                   const std::string& command = "INSERT_BEFORE") {
    ctx.settings.ServerEnv = env;
    error = "stale";
    ctx.handlers.at(handler)(0, command, "", "", "(* _..Z" + region + "_ *)", out, line, new_line, "olR.TMP", error);
    out.Close();
    std::string written = platform::ReadFileBytes(dir.path() / "olR.TMP").value_or("<none>");
    EXPECT_TRUE(out.Create(dir.path() / "olR.TMP"));
    return written;
  }
};

TEST_F(StabHandlers, EachRegionGetsTheEmitterOfItsEnvironmentOrAnEmptyLine) {
  struct Case {
    const char *env, *handler, *region, *starts;
  } cases[] = {
      {"QYP01", "InsertSASRV", "DECLARATIONS_COMBUF_D2", "    orders STRUCTURE.\r\n"},
      {"QYX01", "InsertSASRV", "DECLARATIONS_COMBUF_D2", "\r\n"},
      {"TXX02", "InsertSASRV", "DECLARATIONS_COMBUF_A1", "      orders RECORD\r\n"},
      {"NTX12", "InsertSASRV", "DECLARATIONS_COMBUF_P", "      orders RECORD\r\n        id      TEXT SIZE 9;\r\n"},
      {"NTX12", "InsertSASRV", "DECLARATIONS_PSIZE_D", "\r\n"},
      {"QYX01", "InsertSDSRV", "DECLARATIONS_PSIZE_D", "     03 ol_page OCCURS 20 TIMES"},
      {"TXX02", "InsertSDSRV", "DECLARATIONS_PSIZE_D", "\r\n"},
      {"TXX02", "InsertSDSRV", "DECLARATIONS_COMBUF_P", "     03 orders.\r\n        05 id      PIC X(8).\r\n"},
      {"QYP01", "InsertSCSRV", "TO_REQ", "            MOVE id OF orders OF ol_page OF old(t_counter)"},
      {"TXX02", "InsertSCSRV", "TO_REQ", "\r\n"},
      {"QYX01", "InsertSRSRV", "get_page_SKIPINTO", "              :t_column_data:t_nulind\r\n"},
      {"NTX12", "InsertSRSRV", "get_page_SKIPINTO", "\r\n"},
      {"NTX12", "InsertSRSRV", "get_page_INTO", "\r\n"},
      {"NTX12", "InsertSRSRV", "get_page_SELECT", "      \"orders.id\"\r\n"},
      {"QYP01", "InsertSRSRV", "get_page_BINDCOL", "\r\n"},
      {"QYP01", "InsertSRSRV", "get_record_FIRST_SELECT", "\r\n"},
  };
  for (const Case& c : cases) {
    const std::string text = Call(c.env, c.handler, c.region);
    EXPECT_EQ(text.rfind(c.starts, 0), 0u) << c.env << " " << c.region << ": " << text;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(error, "");
  }
  // Other commands write nothing; the trace names the emitter of the call.
  EXPECT_EQ(Call("QYP01", "InsertSRSRV", "get_page_SELECT", "DELETE_BETWEEN"), "");
  Call("QYP01", "InsertSRSRV", "get_page_WHERE");
  EXPECT_EQ(ctx.EmitTrace, "\r\nSTQYP01RSRVGetPage, Mode 'WHERE'");
}

// A server environment without emitters gets the child-check and
// related-read blocks of the read server as the template has them, with the
// table's names put in: no emitted lines, no added line ends.
TEST_F(StabHandlers, AnEnvironmentWithoutEmittersGetsTheBlocksAsTheTemplateHasThem) {
  d.ChildTabIndex.Append(reader::ChildTabRow{"lines", 0, "Y", 0, ""});
  reader::RelTabRow rel;
  rel.table = "cust";
  rel.level = " 1";
  rel.state = "R";
  d.RelTabIndex.Append(rel);
  ctx.pieces.RSRVChkChildBlock =
      "* (* _Zchk_childs_CT__ZCHILDM_*_ *)\r\n* (* _Zchk_childs_CT__ZCHILDM__1.._ *)\r\n"
      "* (* _..Zchk_childs_CT__ZCHILDM__1_ *)\r\n* (* _Zchk_childs_CT__ZCHILDM__2.._ *)\r\n"
      "* (* _..Zchk_childs_CT__ZCHILDM__2_ *)\r\n* (* _..Zchk_childs_CT__ZCHILDM_%_ *)";
  ctx.pieces.RSRVReadRelBlock =
      "* (* _Zget_record__ZSIDM_*_ *)\r\n* (* _..Zget_record__ZSIDM__0_ *)\r\n"
      "* (* _..Zget_record__ZSIDM__1_ *)\r\n* (* _..Zget_record__ZSIDM__2_ *)\r\n"
      "* (* _..Zget_record__ZSIDM__3_ *)\r\n* (* _..Zget_record__ZSIDM_%_ *)";
  struct Case {
    const char* command;
    const std::string* block;
    const char *word, *table;
  };
  for (const Case& c : {Case{"NEW_CHK_CHILD", &ctx.pieces.RSRVChkChildBlock, "_ZCHILDM_", "lines"},
                        Case{"NEW_GETREL_LEVEL1", &ctx.pieces.RSRVReadRelBlock, "_ZSIDM_", "cust"}}) {
    EXPECT_EQ(Call("ABC01", "InsertRSRV", "", c.command), design::WOLK_ReplaceSymbol(*c.block, c.word, c.table) + "\r\n")
        << c.command;
    EXPECT_EQ(error, "") << c.command;
  }
}

}  // namespace
}  // namespace generator::tpserver
