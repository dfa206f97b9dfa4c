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

}  // namespace
}  // namespace generator::tpserver
