// The insert handlers of the master-table workspace and conversion files:
// the emitter each group's end marker gets per environment, and what every
// handler does with other commands, unknown markers and a failed write.
#include <gtest/gtest.h>

#include "design/generator/tpserver/server_handlers.h"
#include "design/generator/tpserver/tests/server_fixture.h"
#include "platform/base/text.h"
#include "platform/testing/testing.h"

namespace generator::tpserver {
namespace {

class MasterTableHandlers : public testing::ServerTest {
 protected:
  GeneratorContext ctx;
  platform::testing::TempDir dir;
  std::string line, new_line, error;

  void SetUp() override {
    ServerTest::SetUp();
    ctx.settings.TemplateVersion = "VB4";
    AddServerHandlers(ctx, d);
  }
  // What the handler writes for the end marker `key`; `fail` makes every
  // write of the output file fail.
  std::string Call(const std::string& env, const std::string& handler, const std::string& key,
                   const std::string& command = "INSERT_BEFORE", bool fail = false) {
    ctx.settings.ServerEnv = env;
    ctx.EmitTrace = "\r\nan earlier insertion";
    error = "stale";
    OutputFile out;
    EXPECT_TRUE(out.Create(dir.path() / "ordW.TMP"));
    if (fail) out.FailWritesForTest();
    ctx.handlers.at(handler)(0, command, "p1", "2", key, out, line, new_line, "C:\\SRV\\ordW.TMP", error);
    out.Close();
    return platform::ReadFileBytes(dir.path() / "ordW.TMP").value_or("<none>");
  }
  // A related table reached from the main table through its column
  // `column`, with its state, database name and level.
  void Relate(const std::string& table, const std::string& state, const std::string& long_name,
              const std::string& column, const std::string& level = "") {
    reader::TabDefRow t;
    t.v[reader::tabdef::TABLE_NAME_LONG] = long_name;
    reader::RelTabRow& r = Related(table, "orders", {column});
    r.state = state;
    r.level = level;
    r.tabdef_link = d.TabDefIndex.Append(t);
  }
};

// Every cell of the three tables: the emitter and its mode word, or none
// (one empty line written).
TEST_F(MasterTableHandlers, EachGroupGetsTheEmitterOfItsEnvironmentOrAnEmptyLine) {
  Column("orders", "id", "A", "A", "8", "8");
  Prop("orders", "id");
  const std::string p = "MTQYP01ASRVDeclareCombuf", x = "MTQYX01ASRVDeclareCombuf", n = "MTNTX12ASRVDeclareCombuf",
                    c = "MTQYP01DSRVDeclareCombuf";
  auto mode = [](const std::string& emitter, const std::string& word) { return emitter + ", Mode '" + word + "'"; };
  struct Row {
    const char *handler, *marker;
    std::vector<std::string> per_env;  // QYP01, QYX01, TXX02, NTX12; empty: no emitter
  };
  const Row rows[] = {
      {"InsertASRV", "(* _..ZDECLARATIONS_COMBUF_A1_ *)",
       {mode(p, "COMBUF_A1"), mode(x, "COMBUF_A1"), mode(x, "COMBUF_A1"), mode(n, "COMBUF_A1")}},
      {"InsertASRV", "(* _..ZDECLARATIONS_COMBUF_A2_ *)", {mode(p, "COMBUF_A2"), "", "", ""}},
      {"InsertASRV", "(* _..ZDECLARATIONS_COMBUF_D1_ *)", {mode(p, "COMBUF_D1"), "", "", mode(n, "COMBUF_D1")}},
      {"InsertASRV", "(* _..ZDECLARATIONS_COMBUF_D2_ *)", {mode(p, "COMBUF_D2"), "", "", ""}},
      {"InsertDSRV", "(* _..ZDECLARATIONS_COMBUF_A_ *)",
       {mode(c, "COMBUF_A"), mode(c, "COMBUF_A"), mode(c, "COMBUF_A"), ""}},
      {"InsertDSRV", "(* _..ZDECLARATIONS_COMBUF_D_ *)", {mode(c, "COMBUF_D"), mode(c, "COMBUF_D"), "", ""}},
      {"InsertCSRV", "(* _..ZFROM_REQ_ *)", {"MTQYP01CSRVFromReq", "MTQYP01CSRVFromReq", "", ""}},
      {"InsertCSRV", "(* _..ZTO_REQ_ *)", {"MTQYP01CSRVToReq", "MTQYP01CSRVToReq", "", ""}},
      // A marker of no group, and one that differs in case only.
      {"InsertASRV", "(* _..ZDECLARATIONS_COMBUF_A_ *)", {"", "", "", ""}},
      {"InsertDSRV", "(* _..Zdeclarations_combuf_a_ *)", {"", "", "", ""}},
  };
  const char* const envs[] = {"QYP01", "QYX01", "TXX02", "NTX12"};
  for (const Row& r : rows)
    for (std::size_t e = 0; e < 4; ++e) {
      SCOPED_TRACE(std::string(r.handler) + " " + r.marker + " " + envs[e]);
      const std::string text = Call(envs[e], r.handler, r.marker);
      const std::string& emitter = r.per_env[e];
      // The trace holds the emitter of this insertion alone.
      EXPECT_EQ(ctx.EmitTrace, emitter.empty() ? "" : "\r\n" + emitter);
      EXPECT_EQ(error, "");
      ASSERT_GE(text.size(), 2u);
      EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
      if (emitter.empty()) {
        EXPECT_EQ(text, "\r\n");
      }
      // INSERT_AFTER writes the same text.
      EXPECT_EQ(Call(envs[e], r.handler, r.marker, "INSERT_AFTER"), text);
    }
  // A filled cell writes what its emitter makes, then one line end.
  EXPECT_EQ(Call("QYX01", "InsertDSRV", "(* _..ZDECLARATIONS_COMBUF_A_ *)"),
            "     03 orders.\r\n        05 id      PIC X(8).\r\n");
}

TEST_F(MasterTableHandlers, OtherCommandsWriteNothingAndAFailedWriteNamesTheOutputFile) {
  for (const char* handler : {"InsertASRV", "InsertDSRV", "InsertCSRV"})
    for (const char* command : {"INSERT_PROC", "DELETE_BETWEEN", "REPLACE_LINE", "insert_before"}) {
      SCOPED_TRACE(std::string(handler) + " " + command);
      EXPECT_EQ(Call("QYP01", handler, "(* _..ZFROM_REQ_ *)", command), "");
      EXPECT_EQ(error, "");
      EXPECT_EQ(ctx.EmitTrace, "");
    }
  for (const char* handler : {"InsertASRV", "InsertDSRV", "InsertCSRV"}) {
    SCOPED_TRACE(handler);
    Call("QYP01", handler, "(* _..ZTO_REQ_ *)", "INSERT_BEFORE", true);
    EXPECT_EQ(error, "Error during write to file C:\\SRV\\ordW.TMP");
  }
}

// The write server: every marker of its table gets the emitter of its
// environment and mode, or none (one empty line).
TEST_F(MasterTableHandlers, EachWriteServerMarkerGetsTheEmitterOfItsEnvironment) {
  const std::string cobol = "MTQYP01WSRV", c = "MTNTX12WSRV";
  auto mode = [](const std::string& emitter, const std::string& word) { return emitter + ", Mode '" + word + "'"; };
  auto rel = [](const std::string& emitter, const std::string& code) {
    return emitter + "SaveRel, Index ' 2', Marker '" + code + "'";
  };
  struct Row {
    std::string marker;
    std::vector<std::string> per_env;  // QYP01, QYX01, TXX02, NTX12; empty: no emitter
  };
  std::vector<Row> rows = {
      {"update_record_SET_TRANS", {mode(cobol + "SetTrans", "UPDATE"), "", "", ""}},
      {"insert_record_SET_TRANS", {mode(cobol + "SetTrans", "INSERT"), "", "", ""}},
      {"delete_record_0", {"", "", "", mode(c + "DeleteRecord", "0")}},
  };
  for (const char* m : {"UPDATE0", "INSERT0"}) rows.push_back({std::string("save_record_") + m, {"", "", "", mode(c + "SaveRecord", m)}});
  for (const char* m : {"UPDATE1", "UPDATE2", "INSERT1", "INSERT2"}) {
    const std::string q = mode(cobol + "SaveRecord", m);
    rows.push_back({std::string("save_record_") + m, {q, q, q, mode(c + "SaveRecord", m)}});
  }
  {
    const std::string q = mode(cobol + "DeleteRecord", "1");
    rows.push_back({"delete_record_1", {q, q, q, mode(c + "DeleteRecord", "1")}});
  }
  for (const char* code : {"B1", "B2"}) rows.push_back({std::string("save_record_RELTAB_") + code, {"", "", "", rel(c, code)}});
  for (const char* code : {"1", "2", "3", "4"}) {
    const std::string q = rel(cobol, code);
    rows.push_back({std::string("save_record_RELTAB_") + code, {q, q, q, rel(c, code)}});
  }
  // Markers that the table does not list, one of them differing in case only.
  rows.push_back({"save_record_UPDATE3", {"", "", "", ""}});
  rows.push_back({"save_record_update1", {"", "", "", ""}});
  rows.push_back({"delete_record_2", {"", "", "", ""}});
  const char* const envs[] = {"QYP01", "QYX01", "TXX02", "NTX12"};
  for (const Row& r : rows)
    for (std::size_t e = 0; e < 4; ++e) {
      const std::string key = "(* _..Z" + r.marker + "_ *)";
      SCOPED_TRACE(key + " " + envs[e]);
      // Nothing of the design is there to emit: each insertion is one empty line.
      EXPECT_EQ(Call(envs[e], "InsertWSRV", key), "\r\n");
      EXPECT_EQ(ctx.EmitTrace, r.per_env[e].empty() ? "" : "\r\n" + r.per_env[e]);
      EXPECT_EQ(error, "");
      EXPECT_EQ(Call(envs[e], "InsertWSRV", key, "INSERT_AFTER"), "\r\n");
      EXPECT_EQ(Call(envs[e], "InsertWSRV", key, "DELETE_BETWEEN"), "");
      EXPECT_EQ(ctx.EmitTrace, "");
      EXPECT_EQ(error, "");
    }
}

// The save blocks of the related tables saved from now on ("A" and "S"), in
// their order: the block template with the table's names put in, each
// sub-block's text and a line end before its end line; a missing end line
// puts its sub-block's text straight after the one before; an empty template
// leaves the emitted texts alone; a failed write stops at the first block.
TEST_F(MasterTableHandlers, TheSaveBlocksOfTheRelatedTablesToSave) {
  Column("cust", "id", "A", "A", "4", "4");
  Key("cust", {"id"});
  Relate("cust", "A", "CUSTOMERS", "cust_id");
  Relate("land", "R", "LANDS", "cust_id");
  Relate("addr", "S", "  ", "cust_id");
  Relate("city", "", "", "cust_id");
  ctx.pieces.WSRVSaveRelBlock =
      "* (* _Zsave_record__ZSIDM_*_ *)\r\n* z_mtab_a80_z _ZSID_ _zsidm_\r\n* (* _..Zsave_record__ZSIDM__1_ *)\r\n"
      "* (* _..Zsave_record__ZSIDM__2_ *)\r\n* (* _..Zsave_record__ZSIDM__4_ *)\r\n"
      "* (* _..Zsave_record__ZSIDM_%_ *)";
  const std::string ind(14, ' ');
  auto block = [&](const std::string& t, const std::string& long_name, const std::string& e1, const std::string& e2) {
    return "* (* _Zsave_record_" + t + "*_ *)\r\n* ord " + long_name + " " + t + "\r\n" + e1 + "\r\n* (* _..Zsave_record_" +
           t + "_1_ *)\r\n" + e2 + "\r\n\r\n* (* _..Zsave_record_" + t + "_2_ *)\r\n" + e2 + "\r\n* (* _..Zsave_record_" +
           t + "_4_ *)\r\n* (* _..Zsave_record_" + t + "%_ *)\r\n";
  };
  EXPECT_EQ(Call("QYP01", "InsertWSRV", "(* _Zsave_record_SR_ *)", "NEW_SAVEREL"),
            block("cust", "CUSTOMERS", ind + "id", ind + "(id = :ordd.orders.cust_id)") + block("addr", "addr", "", ""));
  EXPECT_EQ(error, "");
  std::string trace = "\r\nEditMTABWSRVInsertSaveRel, File 'C:\\SRV\\ordW.TMP'";
  for (const char* n : {" 1", " 3"})
    for (const char* code : {"1", "2", "3", "4"})
      trace += std::string("\r\nMTQYP01WSRVSaveRel, Index '") + n + "', Marker '" + code + "'";
  EXPECT_EQ(ctx.EmitTrace, trace);

  // NTX12 fills six sub-blocks; without a block template only their texts
  // stand, each with its line end.
  ctx.pieces.WSRVSaveRelBlock.clear();
  const std::string c_text = Call("NTX12", "InsertWSRV", "(* _Zsave_record_SR_ *)", "NEW_SAVEREL");
  const std::string key_text = "           \"(id = ?)\"";
  EXPECT_EQ(c_text.substr(c_text.size() - 14), "\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
  // The key comes from the main record's foreign key, typed by the related
  // key column.
  EXPECT_EQ(c_text.rfind("    p_ordd.orders.l_cust_id = sizeof(p_orda->orders.cust_id);\r\n", 0), 0u) << c_text;
  EXPECT_NE(c_text.find("\r\n\r\n           \"id\"\r\n" + key_text +
                        "\r\n\r\n    p_ordd.orders.l_cust_id = sizeof(p_orda->orders.cust_id);\r\n"),
            std::string::npos)
      << c_text;
  EXPECT_NE(c_text.find("goto sub_sql_error;\r\n\r\n\r\n" + key_text + "\r\n\r\n"), std::string::npos) << c_text;
  std::string markers;
  for (std::size_t at = 0; (at = ctx.EmitTrace.find("Marker '", at)) != std::string::npos; at += 8)
    markers += ctx.EmitTrace.substr(at + 8, ctx.EmitTrace.find('\'', at + 8) - at - 8) + " ";
  EXPECT_EQ(markers, "B1 1 2 B2 3 4 B1 1 2 B2 3 4 ");

  // A failed write names the file; the later related tables get no block.
  Call("QYP01", "InsertWSRV", "(* _Zsave_record_SR_ *)", "NEW_SAVEREL", true);
  EXPECT_EQ(error, "Error during write to file C:\\SRV\\ordW.TMP");
  EXPECT_EQ(ctx.EmitTrace.find("Index ' 3'"), std::string::npos) << ctx.EmitTrace;
  EXPECT_NE(ctx.EmitTrace.find("Index ' 1', Marker '4'"), std::string::npos);
}

// The read server's blocks: one child check per child table flagged new, in
// their order, and one read block per related table new to the module ("R"
// or "A") of the level asked for, its level compared without blanks; the
// database name stands for "_ZCHILD_"/"_ZSID_" (the design name when there
// is none), the design name for the marker words; each inserter traces its
// call, the level with one leading blank.
TEST_F(MasterTableHandlers, TheReadBlocksOfTheNewChildAndRelatedTables) {
  Column("orders", "id", "A", "A", "4", "4");
  Key("orders", {"id"});
  auto tabdef = [&](const std::string& long_name) {
    reader::TabDefRow t;
    t.v[reader::tabdef::TABLE_NAME_LONG] = long_name;
    return d.TabDefIndex.Append(t);
  };
  for (const char* child : {"lines", "notes", "items"}) {
    Column(child, "order_id", "A", "A", "4", "4");
    Key(child, {"order_id"});
  }
  d.ChildTabIndex.Append(reader::ChildTabRow{"lines", 0, "Y", tabdef("ORDER_LINES"), ""});
  d.ChildTabIndex.Append(reader::ChildTabRow{"notes", 0, "N", tabdef(""), ""});
  d.ChildTabIndex.Append(reader::ChildTabRow{"items", 0, "Y", tabdef("  "), ""});
  Column("cust", "id", "A", "A", "4", "4");
  Key("cust", {"id"});
  Relate("cust", "R", "CUSTOMERS", "id", " 1");
  Relate("land", "A", "", "id", "2");
  Relate("city", "S", "", "id", "1");
  Relate("addr", "A", "", "id", "1 ");
  ctx.pieces.RSRVChkChildBlock =
      "* z_mtab_a80_z _ZCHILD_ _zchildm_\r\n* (* _..Zchk_childs_CT__ZCHILDM__1_ *)\r\n"
      "* (* _..Zchk_childs_CT__ZCHILDM__2_ *)\r\n* end";
  ctx.pieces.RSRVReadRelBlock =
      "* Z_MTAB_A80_Z _ZSID_ _ZSIDM_\r\n* (* _..Zget_record__ZSIDM__0_ *)\r\n* (* _..Zget_record__ZSIDM__3_ *)";
  const std::string ind(14, ' ');
  auto check = [&](const std::string& t, const std::string& sql) {
    return "* ord " + sql + " " + t + "\r\n" + ind + "order_id\r\n* (* _..Zchk_childs_CT_" + t + "_1_ *)\r\n" + ind +
           "(order_id = :ordd.orders.id)\r\n* (* _..Zchk_childs_CT_" + t + "_2_ *)\r\n* end\r\n";
  };
  EXPECT_EQ(Call("QYP01", "InsertRSRV", "(* _Zchk_childs_CT_ *)", "NEW_CHK_CHILD"),
            check("lines", "ORDER_LINES") + check("items", "items"));
  EXPECT_EQ(error, "");
  std::string trace = "\r\nEditMTABRSRVInsertChkChild, File 'C:\\SRV\\ordW.TMP'";
  for (const char* n : {" 1", " 3"})
    for (const char* code : {"1", "2"})
      trace += std::string("\r\nMTQYP01RSRVChkChild, Index '") + n + "', Marker '" + code + "'";
  EXPECT_EQ(ctx.EmitTrace, trace);

  // The related reads: level 1 takes cust and addr, level 2 land; city, whose
  // block is there already, neither. The template lacks the end lines of
  // sub-blocks 1 and 2 (no columns to read here): their texts, each with
  // its line end, stand where the cut before them ended.
  auto read = [&](const std::string& t, const std::string& sql) {
    return "* ord " + sql + " " + t + "\r\n" + std::string(12, ' ') + "MOVE id OF orders OF ordd TO id OF " + t +
           " OF ordd\r\n\r\n\r\n* (* _..Zget_record_" + t + "_0_ *)\r\n" + ind + "(id = :ordd." + t +
           ".id)\r\n* (* _..Zget_record_" + t + "_3_ *)\r\n";
  };
  for (const char* t : {"land", "addr"}) {
    Column(t, "id", "A", "A", "4", "4");
    Key(t, {"id"});
  }
  struct Case {
    const char* command;
    std::string text, trace;
  };
  const Case cases[] = {
      {"NEW_GETREL_LEVEL1", read("cust", "CUSTOMERS") + read("addr", "addr"),
       "\r\nEditMTABRSRVInsertReadRel, Level ' 1', File 'C:\\SRV\\ordW.TMP'"},
      {"NEW_GETREL_LEVEL2", read("land", "land"), "\r\nEditMTABRSRVInsertReadRel, Level ' 2', File 'C:\\SRV\\ordW.TMP'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const std::string text = Call("QYP01", "InsertRSRV", "(* _Zget_record_SR_*_ *)", c.command);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(ctx.EmitTrace.substr(0, c.trace.size()), c.trace);
  }

  // A failed write names the file; the later child tables get no block.
  Call("QYP01", "InsertRSRV", "(* _Zchk_childs_CT_ *)", "NEW_CHK_CHILD", true);
  EXPECT_EQ(error, "Error during write to file C:\\SRV\\ordW.TMP");
  EXPECT_EQ(ctx.EmitTrace.find("Index ' 3'"), std::string::npos) << ctx.EmitTrace;
}

}  // namespace
}  // namespace generator::tpserver
