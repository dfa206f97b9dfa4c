// Design texts and designs that could make generated Basic invalid: double
// quotes in texts that end up in string literals, and designs without the
// entries a block is made from. Each emitter's text, put into a procedure,
// must be whole Basic.
#include <functional>

#include "design/generator/emitters/emitters.h"
#include "design/generator/emitters/tests/emit_fixture.h"
#include "design/generator/engine/tests/basic_blocks.h"

namespace generator::emitters {
namespace {

using namespace reader;

struct Case {
  std::string what;
  // Changes the design, then returns the emitted text.
  std::function<std::string(testing::EmitTest&)> emit;
  // A text that the result must hold (the design text as a Basic literal),
  // or empty when the result must be empty.
  std::string holds;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class ValidBasicTest : public testing::EmitTest, public ::testing::WithParamInterface<Case> {
 public:
  void TestBody() override {}
};

class ValidBasicCases : public ::testing::TestWithParam<Case> {};

TEST_P(ValidBasicCases, TextIsWholeBasic) {
  ValidBasicTest t;
  t.SetUp();
  const std::string text = GetParam().emit(t);
  if (GetParam().holds.empty())
    EXPECT_EQ(text, "");
  else
    EXPECT_NE(text.find(GetParam().holds), std::string::npos) << text;
  const std::string procedure = "Sub t()\r\nSelect Case x\r\n" + text + "\r\nEnd Select\r\nEnd Sub";
  EXPECT_EQ(generator::testing::BlockFault(procedure), "") << text;
  EXPECT_EQ(generator::testing::IncompleteStatement(procedure), "") << text;
}

const std::string kQuoted = "\"He said \"\"no\"\"\"";
const std::string kText = "He said \"no\"";

INSTANTIATE_TEST_SUITE_P(
    Cases, ValidBasicCases,
    ::testing::Values(
        // Design texts in string literals.
        Case{"message", [](testing::EmitTest& t) {
               t.d.ModMessIndex.Append({"10", kText, "E"});
               return EditDeclareMess(t.e, "CBAS");
             }, kQuoted},
        Case{"message text at start-up", [](testing::EmitTest& t) {
               t.d.ModMessIndex.Append({"10", kText, "E"});
               return EditInitTextBasic2(t.e, "CBAS");
             }, kQuoted},
        Case{"extended-form caption", [](testing::EmitTest& t) {
               t.d.ExtFormFlags(1) = "Y";
               t.d.ExtFormCaptions[0] = {kText, kText};
               return EditInitTextBasic2(t.e, "BFRM");
             }, kQuoted},
        Case{"window id", [](testing::EmitTest& t) {
               t.Module("m", "ord", "M_TAB", "x", {{moddef::PROGRAM_NAME, kText}});
               return EditDeclareWindId(t.e);
             }, kQuoted},
        Case{"insert code", [](testing::EmitTest& t) {
               t.Module("m", "ord", "M_TAB", "x", {{moddef::STORAGE_CODE, "\""}});
               return EditDeclareMTABMode(t.e, "INS");
             }, "\"\"\"\""},
        Case{"button caption", [](testing::EmitTest& t) {
               CmdFuncRow r;
               r.v[cmdfunc::PROG_FUNC_NR] = "1";
               r.v[cmdfunc::FUNCTION_TEXT] = kText;
               t.d.CmdFuncIndex.Append(r);
               return EditDispPopupMenu(t.e, "FUNC_1", 0);
             }, kQuoted},
        Case{"popup caption of an extended form", [](testing::EmitTest& t) {
               t.d.ExtFormCaptions[2].description = kText;
               return EditDispPopupMenu(t.e, "EXT3", 0);
             }, kQuoted},
        Case{"list code", [](testing::EmitTest& t) {
               t.Column("orders", "kind", {{coldef::LOV_TABLE_NAME, "k"}});
               t.Field("orders", "kind", "I", "bas__kind").control_type = "COMB";
               LovRow r{};
               r[lov::LOV_TABLE_NAME] = "k";
               r[lov::LOV_CODE] = kText;
               t.d.LovIndex.Append(r);
               return EditPrepareLOV(t.e, 0);
             }, kQuoted},
        Case{"returned constant", [](testing::EmitTest& t) {
               t.d.CallingModuleIndex.Append({"c", t.Module("c", "c", "M_TAB", "C")});
               CallerRetuRow r{};
               r[caller_retu::CALLING_MODULE] = "c";
               r[caller_retu::SENDING_TABLE] = "wolk_constant";
               r[caller_retu::CONST_VALUE] = kText;
               t.d.CallerRetuDataIndex.Append(r);
               return EditDataExit(t.e);
             }, kQuoted},
        Case{"delivered constant", [](testing::EmitTest& t) {
               DeliDataRow r{};
               r.v[deli::CALLED_MODULE] = "c";
               r.v[deli::SENDING_TABLE] = "WOLK_CONSTANT";
               r.v[deli::CONST_VALUE] = kText;
               t.d.DeliDataIndex.Append(r);
               return EditSendData(t.e, "SEND");
             }, kQuoted},
        Case{"text default", [](testing::EmitTest& t) {
               const int link = t.Column("orders", "c", {{coldef::DATA_TYPE, "A"}, {coldef::DEF_VALUE, kText}});
               t.d.DefvalIndex.Append({"orders", "c", link});
               return EditSetDefval(t.e, t.out, t.error);
             }, kQuoted},
        Case{"deletion test literal", [](testing::EmitTest& t) {
               const int link = t.Column("orders", "c", {{coldef::DATA_TYPE, "A"}, {coldef::DELETION_TEST, "=" + kText}});
               t.d.DelTestIndex.Append({"orders", "c", link});
               return EditChkDelOk(t.e, "CHECK");
             }, "Trim$(" + kQuoted + ")"},
        // A comparison without a value, and a field without a definition.
        Case{"deletion test without a value", [](testing::EmitTest& t) {
               const int link = t.Column("orders", "c", {{coldef::DATA_TYPE, "N"}, {coldef::DELETION_TEST, "="}});
               t.d.DelTestIndex.Append({"orders", "c", link});
               return EditChkDelOk(t.e, "CHECK");
             }, " <> Val(\"\")) Then"},
        Case{"cleared field without definition", [](testing::EmitTest& t) {
               t.Field("other", "c", "V", "SR01_c");
               return EditClearField(t.e, t.out, t.error);
             }, "p_curr_indx, \"\")"},
        Case{"button of a module not read", [](testing::EmitTest& t) {
               CmdFuncRow r;
               r.v[cmdfunc::PROG_FUNC_NR] = "1";
               t.d.CmdFuncIndex.Append(r);
               return EditFnkeyCall(t.e, "FUNC_1");
             }, ""},
        // Designs without the entries of a block give empty texts.
        Case{"no key field", [](testing::EmitTest& t) { return EditSaveKey(t.e) + EditRestoreKey(t.e); }, ""},
        Case{"no key field to focus", [](testing::EmitTest& t) { return EditKeyPos(t.e, "SETFOCUS"); }, ""},
        Case{"no related table", [](testing::EmitTest& t) {
               return EditInsReadReltab(t.e) + EditCollStmtHandle(t.e, "GET_RECORD_INIT") +
                      EditCollStmtHandle(t.e, "SAVE_RECORD_TERM");
             }, ""},
        Case{"no child table", [](testing::EmitTest& t) {
               return EditOBASChkChilds(t.e) + EditChkDelOk(t.e, "CHK_CHILD") +
                      EditCollStmtHandle(t.e, "CHK_CHILD_INIT");
             }, ""},
        Case{"no deletion test", [](testing::EmitTest& t) { return EditChkDelOk(t.e, "CHECK"); }, ""},
        Case{"no protected-when rule", [](testing::EmitTest& t) {
               t.Field("orders", "c", "I", "orders_c");
               return EditEnabledWhen(t.e, [](int) { return std::string("If () Then"); });
             }, ""},
        Case{"no property", [](testing::EmitTest& t) {
               std::string all;
               for (const char* m : {"OLD_INFO", "DEFINE", "SET_PROP", "GET_PROP", "INIT_COLL", "GET_LATEST",
                                     "SET_DEFVAL", "SCAN_OUTPROP"})
                 all += EditMTABDBProp(t.e, m);
               return all + EditMTABDeclBuf(t.e, t.out, t.error);
             }, ""},
        Case{"no caller and no called module", [](testing::EmitTest& t) {
               return EditDataExit(t.e) + EditSendData(t.e, "SEND") + EditShowCallingForm(t.e);
             }, ""},
        Case{"no input field on a panel", [](testing::EmitTest& t) {
               return EditTabClick(t.e, "MAIN") + EditLoadNewForm(t.e, 1);
             }, ""}),
    [](const ::testing::TestParamInfo<Case>& i) {
      std::string n;
      for (char c : i.param.what) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return n;
    });

}  // namespace
}  // namespace generator::emitters
