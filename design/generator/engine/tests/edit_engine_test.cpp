#include "design/generator/engine/edit_engine.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <optional>

#include "design/generator/engine/file_kinds.h"
#include "design/generator/engine/output_file.h"
#include "design/generator/engine/tests/engine_fixture.h"

namespace generator {
namespace {

using testing::EngineTest;

EditEvent Row(const std::string& state, const std::string& scope, const std::string& cmd, const std::string& first,
              const std::string& second, const std::string& p1 = "", const std::string& p2 = "") {
  return EditEvent{state, scope, cmd, first, second, p1, p2};
}
EditEvent Open(const std::string& cmd, const std::string& first, const std::string& second, const std::string& p1 = "",
               const std::string& p2 = "") {
  return Row("OPEN", "ONE", cmd, first, second, p1, p2);
}

// While it lives, files may grow to `bytes` only: a write past that fails
// with EFBIG (SIGXFSZ is ignored), as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_limit_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &saved_action_);
    struct rlimit limit = saved_limit_;
    limit.rlim_cur = std::min(bytes, saved_limit_.rlim_max);
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_limit_);
    ::sigaction(SIGXFSZ, &saved_action_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit saved_limit_ {};
  struct sigaction saved_action_ {};
};

class CodeEditTest : public EngineTest {
 protected:
  EditFilePaths PathsOf(const std::string& mode, const std::string& kind) {
    EditFilePaths p;
    GetEditFilePaths(ctx.settings, ctx.job, mode, kind, p);
    return p;
  }
};

struct CodeCase {
  const char* name;
  std::string kind;
  std::string mode;
  EventRows events;
  std::string input;
  std::string want;
  std::vector<std::string> want_calls;  // checked when not empty
  PlaceholderRows placeholders = {{"Z_MTAB_A80_Z", "cust"}};
};

TEST_F(CodeEditTest, CodeCommandsRewriteTheFileAsTheirRowsSay) {
  const std::string kBegin = "(* _ZDECL.._ *)", kEnd = "(* _..ZDECL_ *)";
  const CodeCase cases[] = {
      {"refresh pair: region replaced, marker lines kept; the begin line is written as read",
       "CBAS",
       "NEW",
       {Open("DELETE_BETWEEN", kBegin, kEnd), Open("INSERT_BEFORE", kEnd, kEnd)},
       Crlf({"Attribute VB_Name = \"Z_MTAB_A80_Zc\"", "'" + kBegin + " Z_MTAB_A80_Z", "old 1", "old 2",
             "'" + kEnd + " z_mtab_a80_z", "tail"}),
       Crlf({"Attribute VB_Name = \"custc\"", "'" + kBegin + " Z_MTAB_A80_Z", "<INSERT_BEFORE _..ZDECL_>",
             "'" + kEnd + " cust", "tail"}),
       {"InsertCBAS 0 INSERT_BEFORE|||" + kEnd}},
      {"INSERT_AFTER writes the marker line as read, INSERT_BEFORE through the placeholders",
       "CBAS",
       "NEW",
       {Open("INSERT_AFTER", "(* _ZA_ *)", "a"), Open("INSERT_BEFORE", "(* _ZB_ *)", "b", "p1", "7")},
       Crlf({"'(* _ZA_ *) Z_MTAB_A80_Z", "'(* _ZB_ *) Z_MTAB_A80_Z"}),
       Crlf({"'(* _ZA_ *) Z_MTAB_A80_Z", "<INSERT_AFTER a>", "<INSERT_BEFORE b>", "'(* _ZB_ *) cust"}),
       {"InsertCBAS 0 INSERT_AFTER|||a", "InsertCBAS 0 INSERT_BEFORE|p1|7|b"}},
      {"REPLACE_LINE: the select-table database module gets the handler's head",
       "SOBAS",
       "NEW",
       {Open("REPLACE_LINE", "(* _ZGETPAGE_ *)", "", "OBASd_GetPage")},
       Crlf({"a", "'(* _ZGETPAGE_ *)", "b"}),
       Crlf({"a", "<REPLACE_LINE>", "b"}),
       {"InsertSOBAS 0 REPLACE_LINE|OBASd_GetPage||"}},
      {"the extended-form handler gets the form number first",
       "3FRM",
       "NEW",
       {Open("INSERT_BEFORE", "(* _ZA_ *)", "a")},
       Crlf({"Begin VB.Form f", "End", "'(* _ZA_ *)"}),
       Crlf({"Begin VB.Form f", "End", "<INSERT_BEFORE a>", "'(* _ZA_ *)"}),
       {"InsertExtFRM 3 INSERT_BEFORE|||a"}},
      {"REPLACE_LINE: other kinds just lose the line",
       "CBAS",
       "NEW",
       {Open("REPLACE_LINE", "(* _ZGETPAGE_ *)", "", "x")},
       Crlf({"a", "'(* _ZGETPAGE_ *)", "b"}),
       Crlf({"a", "b"}),
       {}},
      {"DELETE_INCLUDE drops a procedure; INSERT_PROC comes once, before the first head",
       "CBAS",
       "NEW",
       {Open("DELETE_INCLUDE", "Sub fld_Change", "End Sub")},
       Crlf({"Option Explicit", "Private Sub fld_Change()", "  x = 1", "End Sub", "Private Sub other()", "End Sub"}),
       Crlf({"Option Explicit", "<INSERT_PROC>", "Private Sub other()", "End Sub"}),
       {}},
      {"new-block rows: three write after the marker, level 2 before it",
       "OBAS",
       "NEW",
       {Open("NEW_CHK_CHILD", "(* _Zchk_childs_CT_ *)", "(* _Zchk_childs_CT_ *)"),
        Open("NEW_GETREL_LEVEL2", "(* _..Zget_record_SR_%_ *)", "(* _..Zget_record_SR_%_ *)"),
        Open("NEW_SAVEREL", "(* _Zsave_record_SR_ *)", "(* _Zsave_record_SR_ *)")},
       Crlf({"'(* _Zchk_childs_CT_ *)", "'(* _..Zget_record_SR_%_ *)", "'(* _Zsave_record_SR_ *)"}),
       Crlf({"'(* _Zchk_childs_CT_ *)", "<NEW_CHK_CHILD>", "<NEW_GETREL_LEVEL2>", "'(* _..Zget_record_SR_%_ *)",
             "'(* _Zsave_record_SR_ *)", "<NEW_SAVEREL>"}),
       {"InsertOBAS 0 NEW_CHK_CHILD|||", "InsertOBAS 0 NEW_GETREL_LEVEL2|||", "InsertOBAS 0 NEW_SAVEREL|||"}},
      {"a DONE row never acts; scope ONE acts once, another scope at every match",
       "CBAS",
       "NEW",
       {Row("DONE", "ONE", "INSERT_BEFORE", "(* _ZM", "done"), Open("INSERT_BEFORE", "(* _ZM", "once"),
        Row("OPEN", "EVERY", "INSERT_BEFORE", "(* _ZM", "every")},
       Crlf({"'(* _ZM_ *)", "'(* _ZM_ *)", "'(* _ZM_ *)"}),
       Crlf({"<INSERT_BEFORE once>", "'(* _ZM_ *)", "<INSERT_BEFORE every>", "'(* _ZM_ *)", "<INSERT_BEFORE every>",
             "'(* _ZM_ *)"}),
       {}},
      {"markers match in any letter case; unknown commands are passed over",
       "CBAS",
       "NEW",
       {Open("NO_SUCH_COMMAND", "(* _ZM_ *)", "x"), Open("INSERT_BEFORE", "(* _ZM_ *)", "m")},
       Crlf({"'(* _zm_ *)"}),
       Crlf({"<INSERT_BEFORE m>", "'(* _zm_ *)"}),
       {}},
      {"a head after other text: the line is written untested",
       "CBAS",
       "NEW",
       {Open("INSERT_BEFORE", "(* _ZM_ *)", "m")},
       Crlf({"' calls Sub x (* _ZM_ *)"}),
       Crlf({"' calls Sub x (* _ZM_ *)"}),
       {}},
      {"a kind without handler: rows drop lines and insert nothing",
       "HHTM",
       "NEW",
       {Open("DELETE_BETWEEN", kBegin, kEnd), Open("INSERT_BEFORE", kEnd, kEnd)},
       Crlf({"<!-- " + kBegin + " -->", "x", "<!-- " + kEnd + " -->", "Sub Window_OnLoad()"}),
       Crlf({"<!-- " + kBegin + " -->", "<!-- " + kEnd + " -->", "Sub Window_OnLoad()"}),
       {}},
      {"placeholders apply in list order: a shorter word listed first spoils the longer one",
       "TBAS",
       "NEW",
       {},
       Crlf({"Z_MTAB_A80_Z1 Z_MTAB_A80_Zc"}),
       Crlf({"cust1 custc"}),
       {},
       {{"Z_MTAB_A80_Z", "cust"}, {"Z_MTAB_A80_Z1", "one"}}},
      {"placeholders apply in list order: the longer word listed first",
       "TBAS",
       "NEW",
       {},
       Crlf({"Z_MTAB_A80_Z1 Z_MTAB_A80_Zc"}),
       Crlf({"one custc"}),
       {},
       {{"Z_MTAB_A80_Z1", "one"}, {"Z_MTAB_A80_Z", "cust"}}},
      {"mode OLD applies the old placeholder list only",
       "OBAS",
       "OLD",
       {},
       Crlf({"x _A04_ _a04m_ Z_MTAB_A80_Z"}),
       Crlf({"x ORDER_HEADERS ordhead Z_MTAB_A80_Z"}),
       {}},
      {"lines end at CR or CR LF", "CBAS", "NEW", {}, "a\rb\r\nc", "a\r\nb\r\nc\r\n", {}},
      {"an empty input gives an empty file", "CBAS", "NEW", {}, "", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    KindEditLists& l = Lists(c.kind);
    l = KindEditLists{};
    l.ProcEventList = c.events;
    l.PlaceholderList = c.placeholders;
    l.OldPlaceholderList = {{"_A04_", "ORDER_HEADERS"}, {"_A04M_", "ordhead"}};
    EditFilePaths p = PathsOf(c.mode, c.kind);
    Write(NativePath(p.input), c.input);
    ASSERT_EQ(Edit(c.mode, c.kind), "");
    EXPECT_EQ(Read(NativePath(p.final_file)), c.want);
    EXPECT_FALSE(std::filesystem::exists(NativePath(p.temporary)));
    if (!c.want_calls.empty()) {
      EXPECT_EQ(calls, c.want_calls);
    }
    // The prepared rows stay as built: "DONE" lives in the engine's copies.
    for (std::size_t i = 0; i < c.events.size(); ++i)
      EXPECT_EQ(Lists(c.kind).ProcEventList[i].state, c.events[i].state);
    std::filesystem::remove(NativePath(p.final_file));
  }
}

TEST_F(CodeEditTest, KindsWithoutInsertProcGetNoCallAtTheFirstHead) {
  Lists("ASRV").ProcEventList = {};
  ctx.settings.ServerEnv = "QYP01";
  ctx.settings.PlainServerEnv = "Y";
  ctx.settings.ServerSourceDir = "C:\\PRJ\\";
  Write(Client("custW.QZV"), Crlf({"Sub A()", "End Sub"}));
  ASSERT_EQ(Edit("OLD", "ASRV"), "");
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Read(Client("custW.QZV")), Crlf({"Sub A()", "End Sub"}));
}

TEST_F(CodeEditTest, FailuresStopTheRunWithTheirMessageAndKeepTheFinalFile) {
  struct Case {
    const char* name;
    EventRows events;
    std::string input;
    std::function<void()> arrange;
    std::string want;
    const char* temporary;  // what custC.TMP then holds (nullptr: not looked at)
    rlim_t file_size = 0;  // how far files may grow during the edit (0: no limit)
  } cases[] = {
      {"input missing", {}, "<none>", nullptr, "Can not open C:\\PRJ\\MTABCBAS.BAS", "of an earlier run\r\n"},
      {"region end missing",
       {Open("DELETE_BETWEEN", "(* _ZA.._ *)", "(* _..ZA_ *)")},
       Crlf({"first", "'(* _ZA.._ *)", "x"}),
       nullptr,
       "Can not find end marker '(* _..ZA_ *)' in file C:\\PRJ\\MTABCBAS.BAS",
       "first\r\n'(* _ZA.._ *)\r\n"},
      {"procedure end missing",
       {Open("DELETE_INCLUDE", "Sub a_Change", "End Sub")},
       Crlf({"first", "Sub a_Change()"}),
       nullptr,
       "Can not find end marker 'End Sub' in file C:\\PRJ\\MTABCBAS.BAS",
       "first\r\n<INSERT_PROC>\r\n"},
      {"handler error",
       {Open("INSERT_BEFORE", "(* _ZA_ *)", "a")},
       Crlf({"first", "'(* _ZA_ *)"}),
       [this] { fail_with["INSERT_BEFORE"] = "Error during write to file "; },
       "Error during write to file C:\\PRJ\\custC.TMP",
       "first\r\n"},
      {"run-time error in a handler",
       {Open("INSERT_BEFORE", "(* _ZA_ *)", "a")},
       Crlf({"'(* _ZA_ *)"}),
       [this] { throw_on["INSERT_BEFORE"] = 13; },
       "Error  13, Type mismatch\r\n\r\nEditStub, Mode 'INSERT_BEFORE'",
       ""},
      {"a write of the engine fails",
       {Open("INSERT_AFTER", "(* _ZA_ *)", "a")},
       Crlf({"'(* _ZA_ *)", "x"}),
       [this] { break_output.insert("INSERT_AFTER"); },
       "Error during write to file C:\\PRJ\\custC.TMP",
       "'(* _ZA_ *)\r\n"},
      // A full disk: the lines still buffered at the end of the input fail
      // at their last write, as far as they go.
      {"the last write of the lines fails",
       {},
       Crlf({"first", "second"}),
       nullptr,
       "Error during write to file C:\\PRJ\\custC.TMP",
       "first\r\n",
       7},
      {"temporary file cannot be created",
       {},
       Crlf({"x"}),
       [this] { std::filesystem::create_directories(Client("custC.TMP")); },
       "Can not open C:\\PRJ\\custC.TMP for output",
       nullptr},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    fail_with.clear();
    throw_on.clear();
    break_output.clear();
    std::filesystem::remove_all(Client("custC.TMP"));
    std::filesystem::remove(Client("MTABCBAS.BAS"));
    Write(Client("custC.BAS"), "earlier\r\n");
    Lists("CBAS").ProcEventList = c.events;
    if (c.input != "<none>") Write(Client("MTABCBAS.BAS"), c.input);
    if (c.arrange) c.arrange();
    // A temporary file of an earlier run gives way to this run's.
    if (!std::filesystem::exists(Client("custC.TMP"))) Write(Client("custC.TMP"), "of an earlier run\r\n");
    std::optional<FileSizeLimit> limit;
    if (c.file_size > 0) limit.emplace(c.file_size);
    EXPECT_EQ(Edit("NEW", "CBAS"), c.want);
    limit.reset();
    EXPECT_EQ(Read(Client("custC.BAS")), "earlier\r\n");
    // The temporary file holds the lines written before the stop.
    if (c.temporary != nullptr) {
      EXPECT_EQ(Read(Client("custC.TMP")), c.temporary);
    }
  }
}

TEST_F(CodeEditTest, AHandlerThatIsNotRegisteredStopsTheEdit) {
  Lists("CBAS").ProcEventList = {Open("INSERT_BEFORE", "(* _ZA_ *)", "a")};
  Write(Client("MTABCBAS.BAS"), Crlf({"x", "'(* _ZA_ *)"}));
  Write(Client("custC.BAS"), "earlier\r\n");
  ctx.handlers.erase("InsertCBAS");
  EXPECT_EQ(Edit("NEW", "CBAS"), "The insert handler InsertCBAS is not part of this generator.");
  EXPECT_EQ(Read(Client("custC.BAS")), "earlier\r\n");
  // A kind that has no handler at all (the TP task file) needs none.
  Lists("TSRV").ProcEventList = {Open("INSERT_BEFORE", "(* _ZA_ *)", "a")};
  ctx.settings.ServerEnv = "QYP01";
  ctx.settings.ServerSourceDir = "C:\\PRJ\\";
  ctx.settings.PlainServerEnv = "Y";
  EditFilePaths p = PathsOf("NEW", "TSRV");
  Write(NativePath(p.input), Crlf({"x", "(* _ZA_ *)"}));
  EXPECT_EQ(Edit("NEW", "TSRV"), "");
  EXPECT_EQ(Read(NativePath(p.final_file)), Crlf({"x", "(* _ZA_ *)"}));
}

TEST_F(CodeEditTest, InputsWithLineFeedsAloneAreRefusedAndNothingIsReplaced) {
  // An earlier generated file that an editor saved with LF line ends, and a
  // template working copy likewise: read as one line, the stale region
  // would stay and the file would count as regenerated.
  Lists("CBAS").ProcEventList = {Open("DELETE_BETWEEN", "(* _ZA.._ *)", "(* _..ZA_ *)"),
                                 Open("INSERT_BEFORE", "(* _..ZA_ *)", "(* _..ZA_ *)")};
  const std::string lf_file = "hand line\n'(* _ZA.._ *)\nstale\n'(* _..ZA_ *)\n";
  Write(Client("custC.BAS"), lf_file);
  EXPECT_EQ(Edit("OLD", "CBAS"),
            "Can not read C:\\PRJ\\custC.BAS: its lines end with a line feed only, not with a carriage return and a "
            "line feed");
  EXPECT_EQ(Read(Client("custC.BAS")), lf_file);
  EXPECT_TRUE(calls.empty());

  Write(Client("MTABCBAS.BAS"), "x\r\n'(* _ZA.._ *)\r\n\r\n'(* _..ZA_ *)\ny\r\n");
  EXPECT_EQ(Edit("NEW", "CBAS"),
            "Can not read C:\\PRJ\\MTABCBAS.BAS: its lines end with a line feed only, not with a carriage return and a "
            "line feed");
  EXPECT_EQ(Read(Client("custC.BAS")), lf_file);
}

// The window events run once for every pass of the main loop, the last one
// finding the end of the input; the lines that a block command reads and
// drops make no pass of their own.
TEST_F(CodeEditTest, WindowEventsRunOncePerPassOfTheLoop) {
  Lists("CBAS").ProcEventList = {Open("DELETE_BETWEEN", "(* _ZA.._ *)", "(* _..ZA_ *)")};
  Write(Client("MTABCBAS.BAS"), Crlf({"a", "'(* _ZA.._ *)", "x", "y", "'(* _..ZA_ *)", "b"}));
  int pumped = 0;
  ctx.pump_events = [&] { ++pumped; };
  ASSERT_EQ(Edit("NEW", "CBAS"), "");
  ctx.pump_events = nullptr;
  // Passes: "a", the begin line (with x, y and the end line read inside it),
  // "b", and the one that finds the end of the input.
  EXPECT_EQ(pumped, 4);
  EXPECT_EQ(Read(Client("custC.BAS")), Crlf({"a", "'(* _ZA.._ *)", "'(* _..ZA_ *)", "b"}));
}

TEST_F(CodeEditTest, OldModeReplacesTheEarlierFileInOneStep) {
  Lists("CBAS").ProcEventList = {Open("INSERT_BEFORE", "(* _ZA_ *)", "a")};
  // The earlier file is found under other letter case and replaced, not doubled.
  Write(Client("CUSTC.BAS"), Crlf({"hand line", "'(* _ZA_ *)"}));
  ASSERT_EQ(Edit("OLD", "CBAS"), "");
  EXPECT_EQ(Read(Client("CUSTC.BAS")), Crlf({"hand line", "<INSERT_BEFORE a>", "'(* _ZA_ *)"}));
  EXPECT_FALSE(std::filesystem::exists(Client("custC.BAS")));

  // A failed rename keeps the earlier file whole; the new text stays in the
  // temporary file.
  Write(Client("CUSTC.BAS"), Crlf({"earlier", "'(* _ZA_ *)"}));
  ctx.replace_file = [](const std::filesystem::path&, const std::filesystem::path&) { return false; };
  std::string msg = Edit("OLD", "CBAS");
  ctx.replace_file = ReplaceFileByRename;
  EXPECT_EQ(msg, "Can not rename 'C:\\PRJ\\custC.TMP' to 'C:\\PRJ\\custC.BAS'");
  EXPECT_EQ(Read(Client("CUSTC.BAS")), Crlf({"earlier", "'(* _ZA_ *)"}));
  EXPECT_EQ(Read(Client("custC.TMP")), Crlf({"earlier", "<INSERT_BEFORE a>", "'(* _ZA_ *)"}));
}

TEST_F(CodeEditTest, NewFormsOfTheLaterTemplateVersionGetTheirBinaryCompanion) {
  ctx.settings.TemplateVersion = "VB432";
  Write(Client("MTABMAIN.FRM"), Crlf({"VERSION 5.00", "Begin VB.Form f", "End"}));
  EXPECT_EQ(Edit("NEW", "BFRM"), "Can not copy 'C:\\TPL\\VB4\\MTABVB_B.FRX' to 'C:\\PRJ\\custB.FRX'");
  Write(Templates("MTABVB_B.FRX"), std::string("\x01\x00\x02", 3));
  EXPECT_EQ(Edit("NEW", "BFRM"), "");
  EXPECT_EQ(Read(Client("custB.FRX")), std::string("\x01\x00\x02", 3));
  // In mode OLD the existing companion stays.
  Write(Client("custB.FRX"), "mine");
  EXPECT_EQ(Edit("OLD", "BFRM"), "");
  EXPECT_EQ(Read(Client("custB.FRX")), "mine");
}

class FormEditTest : public EngineTest {};

TEST_F(FormEditTest, FramesCaptionsFieldBlocksAndDeletions) {
  KindEditLists& l = Lists("BFRM");
  l.PlaceholderList = {{"Z_MTAB_A80_Z", "cust"}};
  l.FormEventList = {Open("INSERT_KFIELD", "Begin", "End", "key_frame"),
                     Open("INSERT_AFIELD", "Begin", "End", "attr_frame"),
                     Open("FORM_CAPTION", "Caption", ""),
                     Open("EDIT_FIELD", "Begin", "End", "txt_name", "1"),
                     Open("EDIT_FIELD", "Begin", "End", "txt_city", "2"),
                     Open("DELETE_FIELD", "Begin", "End", "txt_gone"),
                     Open("CMD_CAPTION", "Begin", "End", "com_func_1")};
  Write(Client("MTABMAIN.FRM"), Crlf({"VERSION 4.00",
                                      "Begin VB.Form Z_MTAB_A80_Zb_form",
                                      "   Caption         =   \"Template\"",
                                      "   Begin VB.Label key_frame_label",
                                      "      Caption         =   \"not a frame\"",
                                      "   End",
                                      "   Begin Threed.SSFrame key_frame",
                                      "      Caption         =   \"Key\"",
                                      "      Begin VB.TextBox old_key",
                                      "         Text            =   \"k\"",
                                      "      End",
                                      "   End",
                                      "   Begin Threed.SSFrame attr_frame",
                                      "      Begin VB.TextBox txt_name",
                                      "         MaxLength       =   10",
                                      "         Enabled         =   -1  'True",
                                      "         BeginProperty Font",
                                      "            Name            =   \"Arial\"",
                                      "         EndProperty",
                                      "      End",
                                      "      Begin VB.TextBox txt_city",
                                      "         MaxLength       =   20",
                                      "      End",
                                      "      Begin VB.TextBox txt_gone",
                                      "         Text            =   \"x\"",
                                      "      End",
                                      "   End",
                                      "   Begin Threed.SSCommand com_func_1",
                                      "      Caption         =   \"F1\"",
                                      "   End",
                                      "End",
                                      "Attribute VB_Name = \"Z_MTAB_A80_Zb_form\"",
                                      "Private Sub Form_Load()",
                                      "End Sub"}));
  ASSERT_EQ(Edit("NEW", "BFRM"), "");
  EXPECT_EQ(Read(Client("custB.FRM")), Crlf({"VERSION 4.00",
                                             "Begin VB.Form custb_form",
                                             "   Caption         =   \"Template\" 'FORM_CAPTION",
                                             "   Begin VB.Label key_frame_label",
                                             "      Caption         =   \"not a frame\"",
                                             "   End",
                                             "   Begin Threed.SSFrame key_frame",
                                             "      Caption         =   \"Key\"",
                                             "      Begin VB.TextBox old_key",
                                             "         Text            =   \"k\"",
                                             "      End",
                                             "<INSERT_KFIELD>",
                                             "   End",
                                             "   Begin Threed.SSFrame attr_frame",
                                             "      Begin VB.TextBox txt_name",
                                             "         MaxLength       =   10 'EDIT_FIELD_MaxLength txt_name",
                                             "         Enabled         =   -1  'True 'EDIT_FIELD_Enabled txt_name",
                                             "         BeginProperty Font",
                                             "            Name            =   \"Arial\"",
                                             "         EndProperty",
                                             "      End",
                                             "      Begin VB.TextBox txt_city",
                                             "         MaxLength       =   20 'EDIT_FIELD_MaxLength txt_city",
                                             "         Enabled = 0 'new",
                                             "      End",
                                             "<INSERT_AFIELD>",
                                             "   End",
                                             "   Begin Threed.SSCommand com_func_1",
                                             "      Caption         =   \"F1\" 'CMD_CAPTION com_func_1",
                                             "   End",
                                             "End",
                                             "Attribute VB_Name = \"custb_form\"",
                                             "<INSERT_PROC>",
                                             "Private Sub Form_Load()",
                                             "End Sub"}));
}

TEST_F(FormEditTest, TheFirstFrameEndsTheFormCaptionAndEachFrameEndsByItsOwnRow) {
  // A form whose first Caption line stands inside a frame: the frame's own
  // caption is not the form's.
  KindEditLists& b = Lists("BFRM");
  b.FormEventList = {Open("INSERT_KFIELD", "Begin", "End", "key_frame"),
                     Open("INSERT_AFIELD", "Begin", "End", "attr_frame"), Open("FORM_CAPTION", "Caption", "")};
  const std::vector<std::string> form = {"Begin VB.Form f",
                                         "   Begin Threed.SSFrame attr_frame",
                                         "      Caption         =   \"Attributes\"",
                                         "      Begin VB.TextBox a",
                                         "      End",
                                         "   End",
                                         "   Begin Threed.SSFrame key_frame",
                                         "      Caption         =   \"Key\"",
                                         "   End",
                                         "End"};
  Write(Client("MTABMAIN.FRM"), Crlf(form));
  ASSERT_EQ(Edit("NEW", "BFRM"), "");
  EXPECT_EQ(Read(Client("custB.FRM")),
            Crlf({form[0], form[1], form[2], form[3], form[4], "<INSERT_AFIELD>", form[5], form[6], form[7],
                  "<INSERT_KFIELD>", form[8], form[9]}));

  // The attribute frame ends by row 2 in a master-table job, by row 1 in a
  // select-table job; in the latter row 2 is what is marked at its end.
  b.FormEventList[0].second = "EndOfKeys";
  calls.clear();
  ASSERT_EQ(Edit("NEW", "BFRM"), "");
  EXPECT_EQ(calls, (std::vector<std::string>{"InsertBFRM 0 INSERT_AFIELD|||"}));

  ctx.job.JobKind = "S_TAB";
  KindEditLists& sel = Lists("SBFRM");
  sel.FormEventList = {Open("INSERT_SFIELD", "Begin", "End", "sel_frame"), Open("FORM_CAPTION", "Caption", ""),
                       Open("GRID_COLS", "Begin", "End", "grd_stab"),
                       Open("INSERT_AFIELD", "Begin", "End", "attr_frame")};
  Write(Client("STABMAIN.FRM"), Crlf({"Begin VB.Form f", "   Begin Threed.SSFrame attr_frame", "   End",
                                      "   Caption         =   \"late\"", "End"}));
  calls.clear();
  ASSERT_EQ(Edit("NEW", "SBFRM"), "");
  EXPECT_TRUE(calls.empty());  // the frame closed by row 1 and marked row 2
  sel.FormEventList[0].second = "EndOfSelection";
  calls.clear();
  ASSERT_EQ(Edit("NEW", "SBFRM"), "");
  EXPECT_EQ(calls, std::vector<std::string>{"InsertSBFRM 0 FORM_CAPTION|||"});  // the frame never closed
}

TEST_F(FormEditTest, OptionButtonGroupsFollowTheListOfValues) {
  ctx.pieces.BFRMOptionButtonBlock = {"      Begin Threed.SSOption Z_FNAME_OPT_FORM_Z",
                                      "         Caption         =   \"x\"",
                                      "         Index           =   0",
                                      "         TabIndex        =   99",
                                      "         Tag             =   \"t\"",
                                      "      End"};
  design.control_names[4] = "opt_pay";
  design.lov_rows[4] = {11, 12, 13};
  design.lov_rows[5] = {21, 22};
  Lists("BFRM").FormEventList = {Open("EDIT_OPTBUTTON", "Begin", "End", "frame_opt_pay", "4"),
                                 Open("EDIT_OPTBUTTON", "Begin", "End", "frame_opt_two", "5"),
                                 Open("EDIT_OPTBUTTON", "Begin", "End", "frame_opt_none", "6")};
  Write(Client("MTABMAIN.FRM"), Crlf({"Begin VB.Form f",
                                      "   Begin Threed.SSFrame frame_opt_pay",
                                      "      Caption         =   \"Pay\"",
                                      "      Begin Threed.SSOption opt_pay",
                                      "         Caption         =   \"Cash\"",
                                      "         Index           =   0",
                                      "         TabIndex        =   7",
                                      "         Tag             =   \"C\"",
                                      "      End",
                                      "   End",
                                      "   Begin Threed.SSFrame frame_opt_two",
                                      "      Enabled         =   -1",
                                      "      Begin Threed.SSOption opt_two",
                                      "         Caption         =   \"a\"",
                                      "      End",
                                      "      Begin Threed.SSOption opt_two",
                                      "         Caption         =   \"b\"",
                                      "      End",
                                      "      Begin Threed.SSOption opt_two",
                                      "         Caption         =   \"c\"",
                                      "      End",
                                      "   End",
                                      "   Begin Threed.SSFrame frame_opt_none",
                                      "      Caption         =   \"None\"",
                                      "      Begin Threed.SSOption opt_none",
                                      "         Caption         =   \"n\"",
                                      "      End",
                                      "   End",
                                      "End"}));
  ASSERT_EQ(Edit("NEW", "BFRM"), "");
  EXPECT_EQ(Read(Client("custB.FRM")), Crlf({"Begin VB.Form f",
                                             "   Begin Threed.SSFrame frame_opt_pay",
                                             "      Caption         =   \"Pay\"",
                                             "      Enabled = 0 'new",
                                             "      Begin Threed.SSOption opt_pay",
                                             "         Caption         = \"value 11\"",
                                             "         Index           = 0",
                                             "         TabIndex        =   7",
                                             "         Tag             = \"code 11\"",
                                             "      End",
                                             "      Begin Threed.SSOption opt_pay",
                                             "         Caption         = \"value 12\"",
                                             "         Index           = 1",
                                             "         TabIndex        = 7",
                                             "         Tag             = \"code 12\"",
                                             "      End",
                                             "      Begin Threed.SSOption opt_pay",
                                             "         Caption         = \"value 13\"",
                                             "         Index           = 2",
                                             "         TabIndex        = 7",
                                             "         Tag             = \"code 13\"",
                                             "      End",
                                             "   End",
                                             "   Begin Threed.SSFrame frame_opt_two",
                                             "      Enabled         =   -1 'EDIT_FIELD_Enabled frame_opt_two",
                                             "      Begin Threed.SSOption opt_two",
                                             "         Caption         = \"value 21\"",
                                             "      End",
                                             "      Begin Threed.SSOption opt_two",
                                             "         Caption         = \"value 22\"",
                                             "      End",
                                             "   End",
                                             "   Begin Threed.SSFrame frame_opt_none",
                                             "      Caption         =   \"None\"",
                                             "   End",
                                             "End"}));
}

TEST_F(FormEditTest, BlockWithoutEndAndAddedButtonsWithoutTemplateStopTheRun) {
  Lists("BFRM").FormEventList = {Open("EDIT_FIELD", "Begin", "End", "txt_name", "1")};
  Write(Client("MTABMAIN.FRM"), Crlf({"Begin VB.Form f", "   Begin VB.TextBox txt_name", "      Text = \"\""}));
  EXPECT_EQ(Edit("NEW", "BFRM"), "Can not find end marker for 'txt_name' in file C:\\PRJ\\MTABMAIN.FRM");
  EXPECT_FALSE(std::filesystem::exists(Client("custB.FRM")));

  // The form's End line closes the description even with a frame open.
  Lists("BFRM").FormEventList = {Open("INSERT_AFIELD", "Begin", "End", "attr_frame")};
  Write(Client("MTABMAIN.FRM"), Crlf({"Begin VB.Form f", "   Begin Threed.SSFrame attr_frame", "End", "x"}));
  EXPECT_EQ(Edit("NEW", "BFRM"), "");
  EXPECT_EQ(Read(Client("custB.FRM")), Crlf({"Begin VB.Form f", "   Begin Threed.SSFrame attr_frame", "End", "x"}));
  EXPECT_TRUE(calls.empty());

  design.lov_rows[4] = {11};
  Lists("BFRM").FormEventList = {Open("EDIT_OPTBUTTON", "Begin", "End", "frame_opt_pay", "4")};
  Write(Client("MTABMAIN.FRM"), Crlf({"Begin VB.Form f", "   Begin Threed.SSFrame frame_opt_pay", "   End", "End"}));
  EXPECT_EQ(Edit("NEW", "BFRM"), "Error  9, Subscript out of range\r\n");
}

TEST_F(FormEditTest, AddedButtonsKeepTheTemplatesTabIndexWhenNoneWasRead) {
  ctx.pieces.BFRMOptionButtonBlock = {"      Begin Threed.SSOption Z_FNAME_OPT_FORM_Z",
                                      "         TabIndex        =   99", "      End"};
  design.control_names[7] = "opt_new";
  design.lov_rows[7] = {31};
  Lists("BFRM").FormEventList = {Open("EDIT_OPTBUTTON", "Begin", "End", "frame_opt_new", "7")};
  Write(Client("MTABMAIN.FRM"), Crlf({"Begin VB.Form f", "   Begin Threed.SSFrame frame_opt_new",
                                      "      Enabled         =   -1", "   End", "End"}));
  ASSERT_EQ(Edit("NEW", "BFRM"), "");
  EXPECT_EQ(Read(Client("custB.FRM")), Crlf({"Begin VB.Form f", "   Begin Threed.SSFrame frame_opt_new",
                                             "      Enabled         =   -1 'EDIT_FIELD_Enabled frame_opt_new",
                                             "      Begin Threed.SSOption opt_new", "         TabIndex        =   99",
                                             "      End", "   End", "End"}));
}

}  // namespace
}  // namespace generator
