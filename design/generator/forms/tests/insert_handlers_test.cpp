// The frame of the insert handlers of the master-table files: what a
// command writes, where a marker's text goes, and how failures come back.
#include "design/generator/forms/insert_handlers.h"

#include "design/generator/forms/tests/forms_fixture.h"
#include "platform/base/text.h"
#include "platform/testing/testing.h"

namespace generator::forms {
namespace {

class InsertHandlers : public testing::FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    AddMasterTableHandlers(ctx, d, state);
    ASSERT_TRUE(out.Create(path()));
    d.ModuleDefIndex.Append({});
    d.ModuleDefIndex[1][reader::moddef::PROGRAM_NAME] = "ORDERS";
    d.ModuleDefIndex[1][reader::moddef::SCREEN_HEADING] = "Orders";
  }
  std::filesystem::path path() const { return dir.path() / "ordB.FRM.tmp"; }
  // Calls the handler of `kind` and returns what it wrote.
  std::string Call(const std::string& kind, int form, const std::string& command, const std::string& marker,
                   const std::string& number = "1", const std::string& param = "") {
    new_line = "unchanged";
    error = "stale";
    ctx.handlers.at(kind)(form, command, param, number, marker, out, line, new_line, path().string(), error);
    out.Close();
    std::string written = platform::ReadFileBytes(path()).value_or("<none>");
    EXPECT_TRUE(out.Create(path()));
    return written;
  }

  platform::testing::TempDir dir;
  GeneratorContext ctx;
  MasterTableHandlerState state;
  OutputFile out;
  std::string line = "   Caption = \"x\"", new_line, error;
};

TEST_F(InsertHandlers, AMarkerRowWritesItsTextAndOneLineEnd) {
  ctx.EmitTrace = "earlier";
  EXPECT_EQ(Call("InsertBFRM", 0, "INSERT_BEFORE", "(* _..ZDECLARATIONS_WIND_ID_ *)"),
            "    Const window_id = \"ORDERS\"\r\n");
  EXPECT_EQ(error, "");
  EXPECT_EQ(ctx.EmitTrace, "\r\nEditDeclareWindId");
  EXPECT_EQ(new_line, "unchanged");
  // The same key after the matched line gives the same text.
  EXPECT_EQ(Call("InsertBFRM", 0, "INSERT_AFTER", "(* _..ZDECLARATIONS_WIND_ID_ *)"),
            "    Const window_id = \"ORDERS\"\r\n");
  // A key that no row knows writes one empty line.
  EXPECT_EQ(Call("InsertCBAS", 0, "INSERT_BEFORE", "(* _..Zno_such_block_ *)"), "\r\n");
  EXPECT_EQ(error, "");
}

TEST_F(InsertHandlers, CommandsThatWriteNothing) {
  // Unknown commands, the procedures of the database module, and the
  // control module's procedures under VB432.
  EXPECT_EQ(Call("InsertBFRM", 0, "NO_SUCH_COMMAND", ""), "");
  EXPECT_EQ(new_line, "unchanged");
  EXPECT_EQ(Call("InsertOBAS", 0, "INSERT_PROC", ""), "");
  d.settings.TemplateVersion = "VB432";
  EXPECT_EQ(Call("InsertCBAS", 0, "INSERT_PROC", ""), "");
  EXPECT_EQ(error, "");
  // A property command changes only the line.
  EXPECT_EQ(Call("InsertBFRM", 0, "FORM_CAPTION", ""), "");
  EXPECT_EQ(new_line, "   Caption = \"Orders\"");
}

TEST_F(InsertHandlers, ExtendedFormsAnswerTheirOwnNumber) {
  EXPECT_EQ(Call("InsertExtFRM", 5, "INSERT_BEFORE", "(* _..Zprepare_lov_e1_LOV_ *)"), "\r\n");
  EXPECT_NE(ctx.EmitTrace.find("EditPrepareLOV, Form ' 5'"), std::string::npos) << ctx.EmitTrace;
  d.ExtFormCaptions[4].border_label = "Delivery";
  Call("InsertExtFRM", 5, "FORM_CAPTION", "");
  EXPECT_EQ(new_line, "   Caption = \"Delivery\"");
}

// Each marker row of the database module and the entity class calls its
// emitter with the row's own mode; the trace names both.
TEST_F(InsertHandlers, MarkerRowsCallTheirEmitterWithTheirMode) {
  struct Row {
    const char* kind;
    int form;
    const char* key;
    const char* trace;
  };
  const Row rows[] = {
      {"InsertDCLS", 0, "(* _..ZDECLARATIONS_PROPS_ *)", "EditMTABDBProp, Mode 'OLD_INFO'"},
      {"InsertDCLS", 0, "(* _..Zdb_properties_ *)", "EditMTABDBProp, Mode 'DEFINE'"},
      {"InsertDCLS", 0, "(* _..Zset_properties_ *)", "EditMTABDBProp, Mode 'SET_PROP'"},
      {"InsertDCLS", 0, "(* _..Zget_properties_ *)", "EditMTABDBProp, Mode 'GET_PROP'"},
      {"InsertDCLS", 0, "(* _..Zinit_FIELDCOL_ *)", "EditMTABDBProp, Mode 'INIT_COLL'"},
      {"InsertDCLS", 0, "(* _..Zgetlatest_properties_ *)", "EditMTABDBProp, Mode 'GET_LATEST'"},
      {"InsertDCLS", 0, "(* _..Zsetdefval_properties_ *)", "EditMTABDBProp, Mode 'SET_DEFVAL'"},
      {"InsertDCLS", 0, "(* _..Zscan_outproperties_ *)", "EditMTABDBProp, Mode 'SCAN_OUTPROP'"},
      {"InsertOBAS", 0, "(* _..Zchk_childs_INIT_STMTHANDLE_ *)", "EditCollStmtHandle, Mode 'CHK_CHILD_INIT'"},
      {"InsertOBAS", 0, "(* _..Zget_record_INIT_STMTHANDLE_ *)", "EditCollStmtHandle, Mode 'GET_RECORD_INIT'"},
      {"InsertOBAS", 0, "(* _..Zsave_record_INIT_STMTHANDLE_ *)", "EditCollStmtHandle, Mode 'SAVE_RECORD_INIT'"},
      {"InsertOBAS", 0, "(* _..Zchk_childs_TERM_STMTHANDLE_ *)", "EditCollStmtHandle, Mode 'CHK_CHILD_TERM'"},
      {"InsertOBAS", 0, "(* _..Zget_record_TERM_STMTHANDLE_ *)", "EditCollStmtHandle, Mode 'GET_RECORD_TERM'"},
      {"InsertOBAS", 0, "(* _..Zsave_record_TERM_STMTHANDLE_ *)", "EditCollStmtHandle, Mode 'SAVE_RECORD_TERM'"},
      {"InsertOBAS", 0, "(* _..Zdelete_record_1_ *)", "EditOBASDeleteRecord, Mode '1'"},
      {"InsertExtFRM", 3, "(* _..Zdisplay_popup_menu_e1_FUNC_7_ *)", "EditDispPopupMenu, Mode 'FUNC_7'"},
      {"InsertBFRM", 0, "(* _..Zdisplay_popup_menu_ENABLE_EXT8_ *)", "EditDispPopupMenu, Mode 'EXT8'"},
      {"InsertCBAS", 0, "(* _..Zfnkey_mode_EXT2_ *)", "EditFnkeyMode, Mode 'EXT2'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    Call(row.kind, row.form, "INSERT_AFTER", row.key);
    EXPECT_EQ(error, "");
    EXPECT_NE(ctx.EmitTrace.find(row.trace), std::string::npos) << ctx.EmitTrace;
  }
}

// The procedures of the database module and the entity class, and the
// field areas of the main form.
TEST_F(InsertHandlers, ProcedureCommandsOfEachFile) {
  EXPECT_EQ(Call("InsertOBAS", 0, "INSERT_PROC", ""), "");
  EXPECT_EQ(ctx.EmitTrace, "");
  Call("InsertDCLS", 0, "INSERT_PROC", "");
  EXPECT_NE(ctx.EmitTrace.find("EditMTABDCLSInsertProc"), std::string::npos) << ctx.EmitTrace;
  for (const auto& [command, area] : {std::pair{"INSERT_AFIELD", "' 0'"}, std::pair{"INSERT_E3FIELD", "' 3'"}}) {
    SCOPED_TRACE(command);
    Call("InsertBFRM", 0, command, "");
    EXPECT_NE(ctx.EmitTrace.find("EditMTABFRMInsertAfld"), std::string::npos) << ctx.EmitTrace;
    EXPECT_NE(ctx.EmitTrace.find(area), std::string::npos) << ctx.EmitTrace;
  }
}

// The engine rewrites the option buttons of an existing group in mode OLD
// through the editors registered with the handlers.
TEST_F(InsertHandlers, TheOptionButtonEditorsAreRegistered) {
  reader::LovRow value{};
  value[reader::lov::LOV_CODE] = "O";
  value[reader::lov::LOV_DESCR] = "Open";
  const int row = d.LovIndex.Append(value);
  ASSERT_TRUE(ctx.option_editors.EditOptCaption && ctx.option_editors.EditOptTag && ctx.option_editors.EditOptIndex);
  EXPECT_EQ(ctx.option_editors.EditOptCaption("   Caption = \"x\"", row), "   Caption = \"Open\"");
  EXPECT_EQ(ctx.option_editors.EditOptTag("   Tag = \"x\"", row), "   Tag = \"O\"");
  EXPECT_EQ(ctx.option_editors.EditOptIndex("   Index = 9", 2), "   Index =  2");
}

TEST_F(InsertHandlers, FailuresComeBackAsTheErrorText) {
  // A field row with a number that is no whole number is the generator's
  // run-time error, for the engine to report with the trace.
  EXPECT_THROW(Call("InsertBFRM", 0, "INSERT_BEFORE", "(* _..Zupcase_FIELD_ *)", "x1"), GenRuntimeError);
  // The handler's own write.
  out.FailWritesForTest();
  Call("InsertBFRM", 0, "INSERT_BEFORE", "(* _..ZDECLARATIONS_WIND_ID_ *)");
  EXPECT_EQ(error, "Error during write to file " + path().string());
  // A flushing emitter that fails on its first piece: the path once, and
  // nothing more written.
  for (int i = 1; i <= 51; ++i) {
    reader::MainColRow m;
    m.table = "orders";
    m.column = "c" + std::to_string(i);
    d.MainColIndex.Append(m);
  }
  out.FailWritesForTest();
  // Nothing more written: a file whose writes failed is not put in place.
  EXPECT_EQ(Call("InsertBFRM", 0, "INSERT_BEFORE", "(* _..Zclear_field_CLEAR_ *)"), "<none>");
  EXPECT_EQ(error, "Error during write to file " + path().string());
}

}  // namespace
}  // namespace generator::forms
