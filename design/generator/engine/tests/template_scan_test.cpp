#include "design/generator/engine/template_scan.h"

#include <gtest/gtest.h>

#include "design/generator/engine/tests/engine_fixture.h"
#include "platform/testing/testing.h"

namespace generator {
namespace {

using testing::EngineTest;

// Every piece of the main form, control module and database module, each
// under its name, for a byte-exact comparison.
std::string DumpPieces(const TemplateSections& p) {
  std::string out;
  auto text = [&](const char* name, const std::string& t) {
    out += "== " + std::string(name) + " ==\r\n" + t + "\r\n";
  };
  auto lines = [&](const char* name, const LineList& l) { text(name, platform::JoinCrlf(l)); };
  lines("BFRMOptionFrameHead", p.BFRMOptionFrameHead);
  lines("BFRMOptionButtonBlock", p.BFRMOptionButtonBlock);
  text("BFRMOptionFrameEnd", p.BFRMOptionFrameEnd);
  lines("BFRMKeyLabelBlock", p.BFRMKeyLabelBlock);
  lines("BFRMFieldLabelBlock", p.BFRMFieldLabelBlock);
  lines("BFRMKeyTextBlock", p.BFRMKeyTextBlock);
  lines("BFRMFieldTextBlock", p.BFRMFieldTextBlock);
  lines("BFRMLovBlock", p.BFRMLovBlock);
  lines("BFRMDateBlock", p.BFRMDateBlock);
  lines("BFRMCheckBlock", p.BFRMCheckBlock);
  text("BFRMKeyMouseDownProc", p.BFRMKeyMouseDownProc);
  text("BFRMFieldMouseDownProc", p.BFRMFieldMouseDownProc);
  text("BFRMFuncClickProc", p.BFRMFuncClickProc);
  text("BFRMFuncMouseDownProc", p.BFRMFuncMouseDownProc);
  text("BFRMExtClickProc", p.BFRMExtClickProc);
  text("BFRMKeyChangeProc", p.BFRMKeyChangeProc);
  text("BFRMFieldChangeProc", p.BFRMFieldChangeProc);
  text("BFRMKeyGotFocusProc", p.BFRMKeyGotFocusProc);
  text("BFRMFieldGotFocusProc", p.BFRMFieldGotFocusProc);
  text("BFRMKeyLostFocusProc", p.BFRMKeyLostFocusProc);
  text("BFRMFieldLostFocusProc", p.BFRMFieldLostFocusProc);
  text("BFRMDateCheckText", p.BFRMDateCheckText);
  text("BFRMNumCheckText", p.BFRMNumCheckText);
  text("BFRMIoCheckText", p.BFRMIoCheckText);
  text("BFRMLovCheckText", p.BFRMLovCheckText);
  text("BFRMValidCheckText", p.BFRMValidCheckText);
  text("BFRMProtectedWhenText", p.BFRMProtectedWhenText);
  text("CBASActProc", p.CBASActProc);
  text("CBASCalculateProc", p.CBASCalculateProc);
  text("CBASFromFormProc", p.CBASFromFormProc);
  text("CBASGetValFunc", p.CBASGetValFunc);
  text("CBASLoadNewProc", p.CBASLoadNewProc);
  text("CBASPutValFunc", p.CBASPutValFunc);
  text("CBASToFormProc", p.CBASToFormProc);
  text("OBASChkChildBlock", p.OBASChkChildBlock);
  text("OBASGetRecordBlock", p.OBASGetRecordBlock);
  text("OBASSaveRecordBlock", p.OBASSaveRecordBlock);
  return out;
}

using ServerScan = std::string (*)(GeneratorContext&, const std::string&);

class ScanTest : public EngineTest {
 protected:
  void SetTemplate(const std::string& name, const std::vector<std::string>& lines) {
    Write(Templates(name), Crlf(lines));
  }

  // A server template of the template root that ends inside a block.
  struct ServerFailure {
    const char* env;
    const char* file;
    std::vector<std::string> lines;
    std::string message;
  };
  void ExpectServerScanFailures(ServerScan scan, const std::vector<ServerFailure>& cases) {
    ctx.settings.ServerSourceDir = "C:\\PRJ\\";
    for (const ServerFailure& c : cases) {
      SCOPED_TRACE(c.message);
      ctx.settings.ServerEnv = c.env;
      Write(dir.path() / "TPL" / c.file, Crlf(c.lines));
      EXPECT_EQ(scan(ctx, "NEW"), c.message);
    }
  }
  // A missing template cannot be opened; one without the block is copied
  // whole and the block keeps its earlier text.
  void ExpectServerTemplateWithoutBlock(ServerScan scan, const char* env, const char* file, std::string& piece,
                                        const char* copy) {
    ctx.settings.ServerSourceDir = "C:\\PRJ\\";
    ctx.settings.ServerEnv = env;
    std::filesystem::remove(dir.path() / "TPL" / file);
    EXPECT_EQ(scan(ctx, "OLD"), std::string("Can not open C:\\TPL\\") + file);
    piece = "earlier";
    Write(dir.path() / "TPL" / file, Crlf({"a", "b"}));
    EXPECT_EQ(scan(ctx, "NEW"), "");
    EXPECT_EQ(piece, "earlier");
    EXPECT_EQ(Read(Client(copy)), Crlf({"a", "b"}));
  }
};

TEST_F(ScanTest, TheVb4TemplatesAreCutIntoTheirPiecesAndWorkingCopies) {
  UseRepositoryTemplates("VB4");
  EXPECT_EQ(ScanTemplateBFRM(ctx, "NEW"), "");
  EXPECT_EQ(ScanTemplateCBAS(ctx, "NEW"), "");
  EXPECT_EQ(ScanTemplateOBAS(ctx, "NEW"), "");
  ExpectGolden("VB4_sections.txt", DumpPieces(ctx.pieces));
  ExpectGolden("VB4_MTABMAIN.FRM", Read(Client("MTABMAIN.FRM")));
  ExpectGolden("VB4_MTABCBAS.BAS", Read(Client("MTABCBAS.BAS")));
  ExpectGolden("VB4_MTABOBAS.BAS", Read(Client("MTABOBAS.BAS")));

  // Mode OLD builds the same pieces and writes nothing; the test regions
  // then stay ordinary lines.
  GeneratorContext fresh_ctx;
  fresh_ctx.settings = ctx.settings;
  std::filesystem::remove_all(dir.path() / "PRJ");
  std::filesystem::create_directories(dir.path() / "PRJ");
  EXPECT_EQ(ScanTemplateBFRM(fresh_ctx, "OLD"), "");
  EXPECT_EQ(ScanTemplateCBAS(fresh_ctx, "OLD"), "");
  EXPECT_EQ(ScanTemplateOBAS(fresh_ctx, "OLD"), "");
  EXPECT_EQ(DumpPieces(fresh_ctx.pieces), DumpPieces(ctx.pieces));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "PRJ"));
}

TEST_F(ScanTest, ATemplateWithLineFeedsAloneIsRefusedWithAMessageThatSaysSo) {
  // Without the refusal the whole template reads as one line and the scan
  // reports a missing end marker that is plainly there.
  Write(Templates("MTABVB_B.FRM"),
        "VERSION 4.00\nBegin VB.Form f\n   Begin VB.TextBox Z_KNAME_FORM_Z\n   End\nEnd\n");
  EXPECT_EQ(ScanTemplateBFRM(ctx, "NEW"),
            "Can not read C:\\TPL\\VB4\\MTABVB_B.FRM: its lines end with a line feed only, not with a carriage return "
            "and a line feed");
  Write(Templates("MTABVB_C.BAS"), "Attribute VB_Name = \"x\"\r\nSub Z_MTAB_A80_Zc_ActE1()\nEnd Sub\r\n");
  EXPECT_EQ(ScanTemplateCBAS(ctx, "OLD"),
            "Can not read C:\\TPL\\VB4\\MTABVB_C.BAS: its lines end with a line feed only, not with a carriage return "
            "and a line feed");
}

TEST_F(ScanTest, ATemplateThatIsNoRegularFileOrTooLargeCannotBeOpened) {
  const std::filesystem::path tpl = Templates("MTABVB_B.FRM");
  const auto names = platform::testing::MakeNotReadableInputs(tpl.parent_path(), "X", ".TMP", (256u << 20) + 1);
  for (const std::filesystem::path& stand_in : {names.fifo, names.folder, names.large}) {
    std::filesystem::remove_all(tpl);
    std::filesystem::rename(stand_in, tpl);
    std::string message = "unset";
    auto scan = [&] { message = ScanTemplateBFRM(ctx, "NEW"); };
    if (stand_in == names.fifo) EXPECT_TRUE(platform::testing::ReturnsWhileFifoHeld(tpl, std::chrono::seconds(20), scan));
    else scan();
    EXPECT_EQ(message, "Can not open C:\\TPL\\VB4\\MTABVB_B.FRM") << stand_in;
  }
}

TEST_F(ScanTest, FailuresNameTheMissingEndAndTheTemplate) {
  const std::string path = " in file C:\\TPL\\VB4\\";
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> lines;
    std::function<std::string()> scan;
    std::string want;
  } cases[] = {
      {"control without End",
       "MTABVB_B.FRM",
       {"Begin VB.Form f", "   Begin VB.TextBox Z_KNAME_FORM_Z", "      Text = \"\""},
       [this] { return ScanTemplateBFRM(ctx, "NEW"); },
       "Can not find end marker for Z_KNAME_FORM_Z" + path + "MTABVB_B.FRM"},
      {"procedure ends inside its region",
       "MTABVB_B.FRM",
       {"Sub Z_KNAME_FORM_Z_Change()", "'(* _Zupcase_Z_KNAME_FORM_Z_.._ *)", "End Sub"},
       [this] { return ScanTemplateBFRM(ctx, "NEW"); },
       "Can not find end marker _..Zupcase_Z_KNAME_FORM_Z_" + path + "MTABVB_B.FRM"},
      {"procedure without End Sub after a closed region",
       "MTABVB_B.FRM",
       {"Sub Z_KNAME_FORM_Z_Change()", "'(* _Zupcase_Z_KNAME_FORM_Z_.._ *)", "'(* _..Zupcase_Z_KNAME_FORM_Z_ *)"},
       [this] { return ScanTemplateBFRM(ctx, "NEW"); },
       "Can not find end marker for Z_KNAME_FORM_Z_Change" + path + "MTABVB_B.FRM"},
      {"date check still open at the region's end",
       "MTABVB_B.FRM",
       {"Sub Z_FNAME_FORM_Z_LostFocus()", "'(* _Zpost_Z_FNAME_FORM_Z_CHECK_DATATYPE*_ *)",
        "'(* _ZTEMPLATE_POST_DATATYPE_DATE.._ *)", "x", "'(* _..Zpost_Z_FNAME_FORM_Z_CHECK_DATATYPE%_ *)", "End Sub"},
       [this] { return ScanTemplateBFRM(ctx, "NEW"); },
       "Can not find end marker _..ZTEMPLATE_POST_DATATYPE_DATE_" + path + "MTABVB_B.FRM"},
      {"collecting region open at the end of the template",
       "MTABVB_B.FRM",
       {"Sub Z_FNAME_FORM_Z_LostFocus()", "'(* _Zpost_Z_FNAME_FORM_Z_VALIDATION*_ *)", "'(* _ZTEMPLATE_POST_LOV.._ *)",
        "x"},
       [this] { return ScanTemplateBFRM(ctx, "NEW"); },
       "Can not find end marker _..Zpost_Z_FNAME_FORM_Z_VALIDATION%_" + path + "MTABVB_B.FRM"},
      {"the main form does not take the short protected-when end marker",
       "MTABVB_B.FRM",
       {"Sub Z_FNAME_FORM_Z_LostFocus()", "'(* _Zpost_Z_FNAME_FORM_Z_PROTECTED_WHEN*_ *)",
        "'(* _..Zpost_Z_FNAME_FORM_Z_PROTECTED_WHEN% *)", "End Sub"},
       [this] { return ScanTemplateBFRM(ctx, "NEW"); },
       "Can not find end marker _..Zpost_Z_FNAME_FORM_Z_PROTECTED_WHEN%_" + path + "MTABVB_B.FRM"},
      {"option button open",
       "MTABVB_B.FRM",
       {"   Begin Threed.SSFrame frame_Z_FNAME_OPT_FORM_Z", "      Begin Threed.SSOption Z_FNAME_OPT_FORM_Z"},
       [this] {
         ctx.settings.TemplateVersion = "VB432";
         return ScanTemplateBFRM(ctx, "NEW");
       },
       "Can not find end marker Z_FNAME_OPT_FORM_Z" + path + "MTABVB_B.FRM"},
      {"option frame open",
       "MTABVB_B.FRM",
       {"   Begin Threed.SSFrame frame_Z_FNAME_OPT_FORM_Z", "      Caption = \"\""},
       [this] {
         ctx.settings.TemplateVersion = "VB432";
         return ScanTemplateBFRM(ctx, "NEW");
       },
       "Can not find end marker for frame_Z_FNAME_OPT_FORM_Z" + path + "MTABVB_B.FRM"},
      {"calculate procedure ends inside its region",
       "MTABVB_C.BAS",
       {"Sub Z_MTAB_A80_Zc_CalculateE1()", "'(* _Zcalculate_e1_CALC.._ *)", "End Sub"},
       [this] { return ScanTemplateCBAS(ctx, "NEW"); },
       "Can not find end marker _..Zcalculate_e1_CALC_" + path + "MTABVB_C.BAS"},
      {"calculate procedure without End Sub",
       "MTABVB_C.BAS",
       {"Sub Z_MTAB_A80_Zc_CalculateE1()", "x"},
       [this] { return ScanTemplateCBAS(ctx, "NEW"); },
       "Can not find end marker for Sub Z_MTAB_A80_Zc_CalculateE1" + path + "MTABVB_C.BAS"},
      {"function without End Function",
       "MTABVB_C.BAS",
       {"Function Z_MTAB_A80_Zc_GetValE1()", "End Sub"},
       [this] { return ScanTemplateCBAS(ctx, "NEW"); },
       "Can not find end marker for Z_MTAB_A80_Zc_GetValE1" + path + "MTABVB_C.BAS"},
      {"test region without end, dropped in mode NEW",
       "MTABVB_C.BAS",
       {"'(* _Zget_record_TEST_TEMPLATE.._ *)"},
       [this] { return ScanTemplateCBAS(ctx, "NEW"); },
       "Can not find end marker (* _..Zget_record_TEST_TEMPLATE_ *)" + path + "MTABVB_C.BAS"},
      {"database module sub-region open",
       "MTABVB_O.BAS",
       {"'(* _Zsave_record__ZSIDM_*_ *)", "'(* _Zsave_record__ZSIDM__5.._ *)", "x"},
       [this] { return ScanTemplateOBAS(ctx, "OLD"); },
       "Can not find end marker _..Zsave_record__ZSIDM__5_" + path + "MTABVB_O.BAS"},
      {"database module region open",
       "MTABVB_O.BAS",
       {"'(* _Zget_record__ZSIDM_*_ *)", "x"},
       [this] { return ScanTemplateOBAS(ctx, "OLD"); },
       "Can not find end marker _..Zget_record__ZSIDM_%_" + path + "MTABVB_O.BAS"},
      {"entity class example property without end",
       "MTABVB_D.CLS",
       {"Public Property Let Z_TNAME_Z_Z_CNAME_OPT_Z(v)"},
       [this] { return ScanTemplateDCLS(ctx, "NEW"); },
       "Can not find end marker for Public Property Let Z_TNAME_Z_Z_CNAME_OPT_Z" + path + "MTABVB_D.CLS"},
      {"template missing",
       "",
       {},
       [this] { return ScanTemplateOBAS(ctx, "NEW"); },
       "Can not open C:\\TPL\\VB4\\MTABVB_O.BAS"},
      {"working copy cannot be created",
       "MTABVB_C.BAS",
       {"x"},
       [this] {
         std::filesystem::remove(Client("MTABCBAS.BAS"));
         std::filesystem::create_directories(Client("MTABCBAS.BAS"));
         return ScanTemplateCBAS(ctx, "NEW");
       },
       "Can not open C:\\PRJ\\MTABCBAS.BAS for output"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir.path() / "TPL" / "VB4");
    std::filesystem::create_directories(dir.path() / "TPL" / "VB4");
    ctx.settings.TemplateVersion = "VB4";
    if (!c.file.empty()) SetTemplate(c.file, c.lines);
    EXPECT_EQ(c.scan(), c.want);
  }
}

TEST_F(ScanTest, OptionFrameOfTheLaterVersionAndPiecesKeptWithoutTheirStart) {
  ctx.settings.TemplateVersion = "VB432";
  ctx.pieces.BFRMKeyTextBlock = {"kept from an earlier scan"};
  SetTemplate("MTABVB_B.FRM",
              {"Begin VB.Form f", "   Begin Threed.SSFrame frame_Z_FNAME_OPT_FORM_Z ",
               "      Caption         =   \"Options\"", "      Begin Threed.SSOption Z_FNAME_OPT_FORM_Z ",
               "         Caption         =   \"Option\"", "         BeginProperty Font ", "         EndProperty",
               "      End", "      Begin Threed.SSOption Z_FNAME_OPT_FORM_Z ", "      End", "   End", "End",
               "Private Sub Z_FNAME_OPT_FORM_Z_GotFocus()", "    x = 1", "End Sub"});
  ASSERT_EQ(ScanTemplateBFRM(ctx, "NEW"), "");
  EXPECT_EQ(ctx.pieces.BFRMOptionFrameHead,
            (LineList{"   Begin Threed.SSFrame frame_Z_FNAME_OPT_FORM_Z ", "      Caption         =   \"Options\""}));
  EXPECT_EQ(ctx.pieces.BFRMOptionButtonBlock,
            (LineList{"      Begin Threed.SSOption Z_FNAME_OPT_FORM_Z ", "         Caption         =   \"Option\"",
                      "         BeginProperty Font ", "         EndProperty", "      End"}));
  EXPECT_EQ(ctx.pieces.BFRMOptionFrameEnd, "   End");
  EXPECT_EQ(ctx.pieces.BFRMOptionGotFocusProc, "Private Sub Z_FNAME_OPT_FORM_Z_GotFocus()\r\n    x = 1\r\nEnd Sub");
  EXPECT_EQ(ctx.pieces.BFRMKeyTextBlock, LineList{"kept from an earlier scan"});
  EXPECT_EQ(Read(Client("MTABMAIN.FRM")), Crlf({"Begin VB.Form f", "End"}));

  // The earlier version leaves the frame and its procedures in the copy.
  ctx.settings.TemplateVersion = "VB4";
  ctx.pieces = TemplateSections{};
  ASSERT_EQ(ScanTemplateBFRM(ctx, "NEW"), "");
  EXPECT_TRUE(ctx.pieces.BFRMOptionButtonBlock.empty());
  EXPECT_EQ(Read(Client("MTABMAIN.FRM")), Read(Templates("MTABVB_B.FRM")));
}

TEST_F(ScanTest, ExtendedFormDropsEveryFieldControlAndKeepsItsProcedures) {
  SetTemplate("MTABVB_1.FRM",
              {"Begin VB.Form Z_MTAB_A80_Z1_form", "   Begin VB.TextBox Z_FNAME_FORM_Z ", "   End",
               "   Begin VB.Label t_Z_FNAME_FORM_Z ", "   End", "   Begin VB.TextBox Z_FNAME_FORM_Z ", "   End",
               "   Begin VB.Label t_Z_FNAME_FORM_Z ", "   End", "End", "Private Sub com_func_1_Click()", "End Sub",
               "Private Sub Z_FNAME_FORM_Z_LostFocus()", "'(* _Zpost_Z_FNAME_FORM_Z_PROTECTED_WHEN*_ *)", "x",
               "'(* _..Zpost_Z_FNAME_FORM_Z_PROTECTED_WHEN% *)", "End Sub", "Private Sub Form_Load()", "End Sub"});
  ASSERT_EQ(ScanTemplateExtFRM(ctx, "NEW"), "");
  EXPECT_EQ(Read(Client("MTABEXT1.FRM")),
            Crlf({"Begin VB.Form Z_MTAB_A80_Z1_form", "End", "Private Sub Form_Load()", "End Sub"}));
  EXPECT_EQ(ctx.pieces.ExtFRMFieldLostFocusProc,
            "Private Sub Z_FNAME_FORM_Z_LostFocus()\r\n'(* _Zpost_Z_FNAME_FORM_Z_PROTECTED_WHEN*_ *)\r\n"
            "'(* _..Zpost_Z_FNAME_FORM_Z_PROTECTED_WHEN% *)\r\nEnd Sub");

  // The label test is switched off by the first field block: a label
  // without its End that stands before any field block is named as a label,
  // one after a field block as a field.
  const std::string in_file = " in file C:\\TPL\\VB4\\MTABVB_1.FRM";
  SetTemplate("MTABVB_1.FRM", {"Begin VB.Form f", "   Begin VB.Label t_Z_FNAME_FORM_Z ", "      Caption = \"x\""});
  EXPECT_EQ(ScanTemplateExtFRM(ctx, "NEW"), "Can not find end marker for t_Z_FNAME_FORM_Z" + in_file);
  SetTemplate("MTABVB_1.FRM", {"Begin VB.Form f", "   Begin VB.TextBox Z_FNAME_FORM_Z ", "   End",
                               "   Begin VB.Label t_Z_FNAME_FORM_Z ", "      Caption = \"x\""});
  EXPECT_EQ(ScanTemplateExtFRM(ctx, "NEW"), "Can not find end marker for Z_FNAME_FORM_Z" + in_file);
}

TEST_F(ScanTest, SelectTableTemplatesFollowTheModalFlag) {
  SetTemplate("STABVB_B.FRM", {"list", "Sub Z_FNAME_FORM_Z_Change()", "End Sub"});
  SetTemplate("STABFI_B.FRM", {"find", "Sub Z_FNAME_FORM_Z_Change()", "' find", "End Sub"});
  SetTemplate("STABVB_D.CLS", {"Public Property Get F_Z_TNAME_Z_Z_CNAME_Z()", "End Property", "rest"});
  SetTemplate("STABFI_D.CLS", {"Public Property Let F_Z_TNAME_Z_Z_CNAME_Z(v)", "End Property", "find rest"});
  design.modal_flag = "Y";
  ASSERT_EQ(ScanTemplateSBFRM(ctx, "NEW"), "");
  ASSERT_EQ(ScanTemplateSDCLS(ctx, "NEW"), "");
  EXPECT_EQ(Read(Client("STABFIND.FRM")), Crlf({"find"}));
  EXPECT_EQ(Read(Client("STFIDCLS.CLS")), Crlf({"find rest"}));
  EXPECT_EQ(ctx.pieces.SBFRMFieldChangeProc, "Sub Z_FNAME_FORM_Z_Change()\r\n' find\r\nEnd Sub");
  EXPECT_EQ(ctx.pieces.SDCLSLetProperty, "Public Property Let F_Z_TNAME_Z_Z_CNAME_Z(v)\r\nEnd Property");
  design.modal_flag = "y";
  ASSERT_EQ(ScanTemplateSBFRM(ctx, "NEW"), "");
  ASSERT_EQ(ScanTemplateSDCLS(ctx, "NEW"), "");
  EXPECT_EQ(Read(Client("STABMAIN.FRM")), Crlf({"list"}));
  EXPECT_EQ(Read(Client("STABDCLS.CLS")), Crlf({"rest"}));
  EXPECT_EQ(ctx.pieces.SBFRMFieldChangeProc, "Sub Z_FNAME_FORM_Z_Change()\r\nEnd Sub");
  EXPECT_EQ(ctx.pieces.SDCLSGetProperty, "Public Property Get F_Z_TNAME_Z_Z_CNAME_Z()\r\nEnd Property");
}

TEST_F(ScanTest, EntityClassExamplesAreDroppedOnlyInModeNew) {
  SetTemplate("MTABVB_D.CLS", {"Public Property Let Z_TNAME_Z_Z_CNAME_OPT_Z(v)", "End Property",
                               "Public Property Get Z_TNAME_Z_Z_PNAME_Z()", "End Property",
                               "Public Property Get Z_TNAME_Z_Z_CNAME_Z()", "  x = ZxMTABxA90xZ", "End Property",
                               "Public Property Let Z_TNAME_Z_Z_CNAME_Z(v)", "End Property", "tail"});
  ASSERT_EQ(ScanTemplateDCLS(ctx, "NEW"), "");
  EXPECT_EQ(Read(Client("MTABDCLS.CLS")), Crlf({"tail"}));
  EXPECT_EQ(ctx.pieces.DCLSGetProperty,
            "Public Property Get Z_TNAME_Z_Z_CNAME_Z()\r\n  x = ZxMTABxA90xZ\r\nEnd Property");
  ctx.pieces = TemplateSections{};
  ASSERT_EQ(ScanTemplateDCLS(ctx, "OLD"), "");
  EXPECT_EQ(ctx.pieces.DCLSLetProperty, "Public Property Let Z_TNAME_Z_Z_CNAME_Z(v)\r\nEnd Property");
}

TEST_F(ScanTest, DatabaseModuleRegionsAndTheFourthSubRegionMarker) {
  ctx.settings.TemplateVersion = "VB432";
  SetTemplate("MTABVB_O.BAS",
              {"'(* _Zget_record_TEST_TEMPLATE1.._ *)", "sample", "'(* _..Zget_record_TEST_TEMPLATE1_ *)",
               "'(* _Zget_record__ZSIDM_*_ *)", "'(* _Zget_record__ZSIDM__1.._ *)", "gone",
               "'(* _..Zget_record__ZSIDM__1_ *)", "'(* _Zget_record__ZSIDM__4.. *)", "stays",
               "'(* _..Zget_record__ZSIDM__4_ *)", "'(* _..Zget_record__ZSIDM_%_ *)", "tail"});
  ASSERT_EQ(ScanTemplateOBAS(ctx, "NEW"), "");
  EXPECT_EQ(Read(Client("MTABOBAS.BAS")), Crlf({"tail"}));
  EXPECT_EQ(ctx.pieces.OBASGetRecordBlock,
            "'(* _Zget_record__ZSIDM_*_ *)\r\n'(* _Zget_record__ZSIDM__1.._ *)\r\n'(* _..Zget_record__ZSIDM__1_ *)\r\n"
            "'(* _Zget_record__ZSIDM__4.. *)\r\nstays\r\n'(* _..Zget_record__ZSIDM__4_ *)\r\n"
            "'(* _..Zget_record__ZSIDM_%_ *)");
  // With the earlier version the test regions stay in the copy.
  ctx.settings.TemplateVersion = "VB4";
  ASSERT_EQ(ScanTemplateOBAS(ctx, "NEW"), "");
  EXPECT_EQ(Read(Client("MTABOBAS.BAS")),
            Crlf({"'(* _Zget_record_TEST_TEMPLATE1.._ *)", "sample", "'(* _..Zget_record_TEST_TEMPLATE1_ *)", "tail"}));
}

TEST_F(ScanTest, EmptyTemplatesSecondStartsAndForeignOptionControls) {
  // An empty template gives an empty working copy and changes no piece.
  ctx.pieces.CBASActProc = "earlier";
  SetTemplate("MTABVB_C.BAS", {});
  Write(Templates("MTABVB_C.BAS"), "");
  ASSERT_EQ(ScanTemplateCBAS(ctx, "NEW"), "");
  EXPECT_EQ(Read(Client("MTABCBAS.BAS")), "");
  EXPECT_EQ(ctx.pieces.CBASActProc, "earlier");

  // A second start of a once-test is an ordinary line; a frame without an
  // option button keeps every inner line in its head.
  ctx.settings.TemplateVersion = "VB432";
  ctx.pieces.BFRMOptionButtonBlock = {"earlier"};
  SetTemplate("MTABVB_B.FRM",
              {"Begin VB.Form f", "   Begin Threed.SSFrame frame_Z_FNAME_OPT_FORM_Z", "      Begin VB.Label other",
               "      End", "   End", "   Begin VB.TextBox Z_KNAME_FORM_Z", "   End",
               "   Begin VB.TextBox Z_KNAME_FORM_Z", "   End", "End"});
  ASSERT_EQ(ScanTemplateBFRM(ctx, "NEW"), "");
  EXPECT_EQ(ctx.pieces.BFRMOptionFrameHead,
            (LineList{"   Begin Threed.SSFrame frame_Z_FNAME_OPT_FORM_Z", "      Begin VB.Label other", "      End"}));
  EXPECT_EQ(ctx.pieces.BFRMOptionButtonBlock, LineList{"earlier"});
  EXPECT_EQ(ctx.pieces.BFRMKeyTextBlock, (LineList{"   Begin VB.TextBox Z_KNAME_FORM_Z", "   End"}));
  EXPECT_EQ(Read(Client("MTABMAIN.FRM")),
            Crlf({"Begin VB.Form f", "   Begin VB.TextBox Z_KNAME_FORM_Z", "   End", "End"}));
}

// The write server's save block is taken out of the template of the
// server environment; its sub-blocks keep only their begin and end lines.
TEST_F(ScanTest, WriteServerSaveBlockOfEachEnvironment) {
  ctx.settings.ServerSourceDir = "C:\\PRJ\\";
  struct Case {
    const char* env;
    const char* file;
    std::vector<std::string> codes;
  };
  const Case cases[] = {{"QYP01", "MTQYP01W.COB", {"1", "2", "3", "4"}},
                        {"TXX02", "MTTXX02W.COB", {"1", "2", "3", "4"}},
                        {"NTX12", "MTNTX12W.C", {"B1", "1", "2", "B2", "3", "4"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    ctx.settings.ServerEnv = c.env;
    std::vector<std::string> lines{"head", "      *(* _Zsave_record__ZSIDM_*_ *)", "plain"};
    std::vector<std::string> block(lines.begin() + 1, lines.end());
    for (const std::string& code : c.codes) {
      const std::string begin = "      *(* _zsave_record__zsidm__" + code + ".._ *)";
      const std::string end = "      *(* _..Zsave_record__ZSIDM__" + code + "_ *)";
      // A line inside a sub-block is left out, even one holding a marker.
      for (const std::string& l : {begin, std::string("gone _..Zsave_record__ZSIDM_%_"), end}) lines.push_back(l);
      block.push_back(begin);
      block.push_back(end);
    }
    lines.push_back("      *(* _..ZSAVE_RECORD__ZSIDM_%_ *)");
    block.push_back(lines.back());
    lines.push_back("tail");
    Write(dir.path() / "TPL" / c.file, Crlf(lines));
    ctx.pieces.WSRVSaveRelBlock.clear();
    EXPECT_EQ(ScanTemplateWSRV(ctx, "NEW"), "");
    EXPECT_EQ(ctx.pieces.WSRVSaveRelBlock, Crlf(block).substr(0, Crlf(block).size() - 2));
    EXPECT_EQ(Read(Client("MTABWSRV.SRV")), Crlf({"head", "tail"}));
    // Mode OLD takes the block out again and writes no working copy.
    std::filesystem::remove(Client("MTABWSRV.SRV"));
    ctx.pieces.WSRVSaveRelBlock.clear();
    EXPECT_EQ(ScanTemplateWSRV(ctx, "OLD"), "");
    EXPECT_EQ(ctx.pieces.WSRVSaveRelBlock, Crlf(block).substr(0, Crlf(block).size() - 2));
    EXPECT_FALSE(std::filesystem::exists(Client("MTABWSRV.SRV")));
  }
}

TEST_F(ScanTest, WriteServerScanFailuresAndATemplateWithoutABlock) {
  const std::string path = "C:\\TPL\\";
  ExpectServerScanFailures(
      &ScanTemplateWSRV,
      {
          {"QYX01", "MTQYX01W.COB", {"(* _Zsave_record__ZSIDM_*_ *)", "(* _Zsave_record__ZSIDM__3.._ *)", "x"},
           "Can not find end marker _..Zsave_record__ZSIDM__3_ in file " + path + "MTQYX01W.COB"},
          {"NTX12", "MTNTX12W.C", {"(* _Zsave_record__ZSIDM_*_ *)", "(* _Zsave_record__ZSIDM__B2.._ *)"},
           "Can not find end marker _..Zsave_record__ZSIDM__B2_ in file " + path + "MTNTX12W.C"},
          {"QYP01", "MTQYP01W.COB", {"(* _Zsave_record__ZSIDM_*_ *)", "x"},
           "Can not find end marker _..Zsave_record__ZSIDM_%_ in file " + path + "MTQYP01W.COB"},
          // A fourth sub-block opens only with its whole begin marker.
          {"QYP01", "MTQYP01W.COB", {"(* _Zsave_record__ZSIDM_*_ *)", "_Zsave_record__ZSIDM__4..x", "y"},
           "Can not find end marker _..Zsave_record__ZSIDM_%_ in file " + path + "MTQYP01W.COB"},
      });
  ExpectServerTemplateWithoutBlock(&ScanTemplateWSRV, "TXX02", "MTTXX02W.COB", ctx.pieces.WSRVSaveRelBlock,
                                   "MTABWSRV.SRV");
}

// The read server's child-check and related-read blocks are taken out of
// the template of the server environment, in either order; NTX12 has the
// sub-blocks B1 and B2 too, in the order its begin markers are tested.
TEST_F(ScanTest, ReadServerBlocksOfEachEnvironment) {
  ctx.settings.ServerSourceDir = "C:\\PRJ\\";
  struct Case {
    const char* env;
    const char* file;
    ServerScan scan;
    std::vector<std::string> child, read;
  };
  const Case cases[] = {
      {"QYP01", "MTQYP01R.COB", &ScanTemplateRSRV, {"1", "2"}, {"0", "1", "2", "3"}},
      {"TXX02", "MTTXX02R.COB", &ScanTemplateRSRV, {"1", "2"}, {"0", "1", "2", "3"}},
      {"NTX12", "MTNTX12R.C", &ScanTemplateRSRV, {"B1", "1", "2"}, {"0", "B1", "1", "3", "B2", "2"}},
      {"NTX12", "MTNTX12R.C", &ScanTemplateNTX12RSRV, {"B1", "1", "2"}, {"0", "B1", "1", "3", "B2", "2"}},
  };
  // A block whose sub-blocks lose their inner lines, a marker of the block's
  // end among them; begin markers match in any letter case.
  auto block = [](const std::string& stem, const std::vector<std::string>& codes, std::vector<std::string>& lines,
                  std::vector<std::string>& kept) {
    for (const std::string& l : {"  (* _Z" + stem + "*_ *)", std::string("  plain ") + stem}) {
      lines.push_back(l);
      kept.push_back(l);
    }
    for (const std::string& code : codes) {
      const std::string begin = "  (* _z" + stem + "_" + code + ".. *)";
      const std::string end = "  (* _..Z" + stem + "_" + code + "_ *)";
      for (const std::string& l : {begin, "  gone _..Z" + stem + "%_", end}) lines.push_back(l);
      kept.push_back(begin);
      kept.push_back(end);
    }
    lines.push_back("  (* _..Z" + stem + "%_ *)");
    kept.push_back(lines.back());
  };
  // A block's lines with no line end after the last.
  auto Joined = [](const std::vector<std::string>& l) { return Crlf(l).substr(0, Crlf(l).size() - 2); };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.env) + (c.scan == &ScanTemplateRSRV ? "" : " by its own scan"));
    ctx.settings.ServerEnv = c.env;
    std::vector<std::string> lines{"head"}, child, read, second;
    block("get_record__ZSIDM_", c.read, lines, read);
    lines.push_back("middle");
    block("chk_childs_CT__ZCHILDM_", c.child, lines, child);
    // A second child-check block is ordinary text.
    block("chk_childs_CT__ZCHILDM_", {}, lines, second);
    lines.push_back("tail");
    Write(dir.path() / "TPL" / c.file, Crlf(lines));
    std::vector<std::string> copy{"head", "middle"};
    copy.insert(copy.end(), second.begin(), second.end());
    copy.push_back("tail");
    for (const char* mode : {"NEW", "OLD"}) {
      SCOPED_TRACE(mode);
      std::filesystem::remove(Client("MTABRSRV.SRV"));
      ctx.pieces.RSRVChkChildBlock.clear();
      ctx.pieces.RSRVReadRelBlock.clear();
      EXPECT_EQ(c.scan(ctx, mode), "");
      EXPECT_EQ(ctx.pieces.RSRVChkChildBlock, Joined(child));
      EXPECT_EQ(ctx.pieces.RSRVReadRelBlock, Joined(read));
      if (std::string(mode) == "NEW")
        EXPECT_EQ(Read(Client("MTABRSRV.SRV")), Crlf(copy));
      else
        EXPECT_FALSE(std::filesystem::exists(Client("MTABRSRV.SRV")));
    }
  }
}

TEST_F(ScanTest, ReadServerScanFailuresAndATemplateWithoutABlock) {
  const std::string path = "C:\\TPL\\";
  ExpectServerScanFailures(
      &ScanTemplateRSRV,
      {
          {"QYP01", "MTQYP01R.COB", {"(* _Zchk_childs_CT__ZCHILDM_*_ *)", "x"},
           "Can not find end marker _..Zchk_childs_CT__ZCHILDM_%_ in file " + path + "MTQYP01R.COB"},
          {"QYX01", "MTQYX01R.COB", {"(* _Zchk_childs_CT__ZCHILDM_*_ *)", "(* _Zchk_childs_CT__ZCHILDM__2.. *)"},
           "Can not find end marker _..Zchk_childs_CT__ZCHILDM__2_ in file " + path + "MTQYX01R.COB"},
          {"NTX12", "MTNTX12R.C", {"(* _Zchk_childs_CT__ZCHILDM_*_ *)", "(* _Zchk_childs_CT__ZCHILDM__B1.. *)"},
           "Can not find end marker _..Zchk_childs_CT__ZCHILDM__B1_ in file " + path + "MTNTX12R.C"},
          {"TXX02", "MTTXX02R.COB", {"(* _Zget_record__ZSIDM_*_ *)", "x"},
           "Can not find end marker _..Zget_record__ZSIDM_%_ in file " + path + "MTTXX02R.COB"},
          {"QYP01", "MTQYP01R.COB", {"(* _Zget_record__ZSIDM_*_ *)", "(* _Zget_record__ZSIDM__0.. *)"},
           "Can not find end marker _..Zget_record__ZSIDM__0_ in file " + path + "MTQYP01R.COB"},
          // The block's end is not looked for while a sub-block is open.
          {"NTX12", "MTNTX12R.C",
           {"(* _Zget_record__ZSIDM_*_ *)", "(* _Zget_record__ZSIDM__B2.. *)", "(* _..Zget_record__ZSIDM_%_ *)"},
           "Can not find end marker _..Zget_record__ZSIDM__B2_ in file " + path + "MTNTX12R.C"},
          // B1 is no sub-block of the COBOL templates.
          {"QYP01", "MTQYP01R.COB", {"(* _Zget_record__ZSIDM_*_ *)", "(* _Zget_record__ZSIDM__B1.. *)", "x"},
           "Can not find end marker _..Zget_record__ZSIDM_%_ in file " + path + "MTQYP01R.COB"},
      });
  ExpectServerTemplateWithoutBlock(&ScanTemplateRSRV, "QYP01", "MTQYP01R.COB", ctx.pieces.RSRVChkChildBlock,
                                   "MTABRSRV.SRV");
}

}  // namespace
}  // namespace generator
