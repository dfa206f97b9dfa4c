#include <gtest/gtest.h>

#include "design/generator/engine/edit_lists.h"
#include "design/generator/engine/file_kinds.h"
#include "design/generator/engine/insert_dispatch.h"

namespace generator {
namespace {

TEST(EditLists, SelectionCopiesThePreparedListsOfTheKind) {
  EditListStore store;
  KindEditLists& s = store.For("SBFRM");
  AddEvent(s.FormEventList, "INSERT_SFIELD", "Begin", "End", "sel_frame");
  AddEvent(s.FormEventList, "FORM_CAPTION", "Caption", "");
  AddRefreshPair(s.ProcEventList, "(* _ZA.._ *)", "(* _..ZA_ *)");
  s.PlaceholderList = {{"Z_MTAB_A80_Z", "cust"}};

  // The modal kind gets the same set; only the first rows asked for.
  EngineLists out;
  GetEditEventLists(store, "FBFRM", out, 1, 2, 1, 0);
  EXPECT_EQ(out.section, "START");
  EXPECT_EQ(out.ext_form_number, 0);
  ASSERT_EQ(out.form_events.size(), 1u);
  EXPECT_EQ(out.form_events[0].command, "INSERT_SFIELD");
  ASSERT_EQ(out.proc_events.size(), 2u);
  EXPECT_EQ(out.proc_events[1].command, "INSERT_BEFORE");
  EXPECT_EQ(out.proc_events[1].first, "(* _..ZA_ *)");
  EXPECT_TRUE(out.old_placeholders.empty());

  // The copies are independent of the prepared lists.
  out.proc_events[0].state = "DONE";
  EXPECT_EQ(store.For("SBFRM").ProcEventList[0].state, "OPEN");
}

TEST(EditLists, ANewJobStartsWithEmptySetsButThoseOfTheWebKinds) {
  EditListStore store;
  for (const char* kind : {"BFRM", "3FRM", "SBFRM", "RSRV", "DictObj", "LALX", "HHTM"}) {
    AddEvent(store.For(kind).ProcEventList, "INSERT_BEFORE", "a", "a");
    store.For(kind).PlaceholderList = {{"Z_MTAB_A80_Z", "cust"}};
  }
  store.ClearForNextJob();
  for (const char* kind : {"BFRM", "3FRM", "SBFRM", "FBFRM", "RSRV", "DictObj"})
    EXPECT_TRUE(store.Find(kind) == nullptr) << kind;
  for (const char* kind : {"LALX", "HHTM"}) {
    ASSERT_TRUE(store.Find(kind) != nullptr) << kind;
    EXPECT_EQ(store.Find(kind)->ProcEventList.size(), 1u) << kind;
    EXPECT_EQ(store.Find(kind)->PlaceholderList.size(), 1u) << kind;
  }
}

TEST(EditLists, SectionsExtendedFormNumbersAndUnknownKinds) {
  EditListStore store;
  AddEvent(store.For("5FRM").FormEventList, "INSERT_KFIELD", "Begin", "End", "key_frame");
  AddEvent(store.For("CBAS").FormEventList, "X", "a", "b");
  AddEvent(store.For("CBAS").ProcEventList, "INSERT_BEFORE", "a", "a");

  EngineLists ext;
  GetEditEventLists(store, "5FRM", ext, 1, 0, 0, 0);
  EXPECT_EQ(ext.section, "START");
  EXPECT_EQ(ext.ext_form_number, 5);
  EXPECT_EQ(ext.form_events.size(), 1u);
  EXPECT_TRUE(store.Find("1FRM") == nullptr);  // one set per form number

  EngineLists code;
  GetEditEventLists(store, "CBAS", code, 1, 1, 0, 0);
  EXPECT_EQ(code.section, "PROC");
  EXPECT_TRUE(code.form_events.empty());  // a code kind has no form events
  EXPECT_EQ(code.proc_events.size(), 1u);

  EngineLists unknown;
  GetEditEventLists(store, "XFRM", unknown, 1, 1, 1, 1);
  EXPECT_EQ(unknown.section, "");
  EXPECT_EQ(unknown.ext_form_number, 0);
  EXPECT_TRUE(unknown.proc_events.empty());
  EXPECT_THROW(store.For("XFRM"), std::invalid_argument);
}

struct PathCase {
  const char* env;
  const char* plain;
  const char* mode;
  const char* kind;
  const char* input;
  const char* final_file;
  const char* temporary;
};

TEST(EditFilePaths, NamesPerKindModeAndEnvironment) {
  const PathCase cases[] = {
      {"", "Y", "OLD", "BFRM", "C:\\PRJ\\custB.FRM", "C:\\PRJ\\custB.FRM", "C:\\PRJ\\custB.TMP"},
      {"", "Y", "NEW", "BFRM", "C:\\PRJ\\MTABMAIN.FRM", "C:\\PRJ\\custB.FRM", "C:\\PRJ\\custB.TMP"},
      {"", "Y", "old", "CBAS", "C:\\PRJ\\custC.BAS", "C:\\PRJ\\custC.BAS", "C:\\PRJ\\custC.TMP"},
      {"", "Y", "", "OBAS", "C:\\PRJ\\custO.BAS", "C:\\PRJ\\custO.BAS", "C:\\PRJ\\custO.TMP"},
      {"", "Y", "NEW", "CBAS", "C:\\PRJ\\MTABCBAS.BAS", "C:\\PRJ\\custC.BAS", "C:\\PRJ\\custC.TMP"},
      {"", "Y", "NEW", "OBAS", "C:\\PRJ\\MTABOBAS.BAS", "C:\\PRJ\\custO.BAS", "C:\\PRJ\\custO.TMP"},
      {"", "Y", "NEW", "3FRM", "C:\\PRJ\\MTABEXT1.FRM", "C:\\PRJ\\cust3.FRM", "C:\\PRJ\\cust3.TMP"},
      {"", "Y", "NEW", "8FRM", "C:\\PRJ\\MTABEXT1.FRM", "C:\\PRJ\\cust8.FRM", "C:\\PRJ\\cust8.TMP"},
      {"", "Y", "NEW", "FBFRM", "C:\\PRJ\\STABFIND.FRM", "C:\\PRJ\\custB.FRM", "C:\\PRJ\\custB.TMP"},
      {"", "Y", "OLD", "FBFRM", "C:\\PRJ\\custB.FRM", "C:\\PRJ\\custB.FRM", "C:\\PRJ\\custB.TMP"},
      {"", "Y", "NEW", "SCBAS", "T:\\VB4\\STABVB_C.BAS", "C:\\PRJ\\custC.BAS", "C:\\PRJ\\custC.TMP"},
      {"", "Y", "NEW", "HHTM", "T:\\VB4\\MTABWEB.HTM", "C:\\PRJ\\custH.HTM", "C:\\PRJ\\custH.TMP"},
      {"", "Y", "NEW", "DictObj", "C:\\PRJ\\DICTTEMP.CLS", "C:\\PRJ\\KIVRODY.CLS", "C:\\PRJ\\KIVRODY.TMP"},
      {"QYX01", "N", "NEW", "TSRV", "T:\\MTQYX01N.STD", "D:\\SRV\\custT.STD", "D:\\SRV\\custT.TMP"},
      {"QYP01", "Y", "NEW", "TSRV", "T:\\MTQYP01T.TDF", "D:\\SRV\\custT.TDF", "D:\\SRV\\custT.TMP"},
      {"TXX02", "Y", "OLD", "RSRV", "d:\\srv\\custr.sco", "d:\\srv\\custr.sco", "D:\\SRV\\custR.TMP"},
      {"TXX02", "Y", "NEW", "RSRV", "D:\\SRV\\MTABRSRV.SRV", "d:\\srv\\custr.sco", "D:\\SRV\\custR.TMP"},
      {"NTX12", "Y", "NEW", "TSRV", "T:\\MTNTX12T.STD", "D:\\SRV\\custT.STD", "D:\\SRV\\custT.TMP"},
      {"NTX12", "Y", "OLD", "ASRV", "D:\\SRV\\custW.STD", "D:\\SRV\\custW.STD", "D:\\SRV\\custW.TMP"},
      {"NTX12", "Y", "OLD", "WSRV", "D:\\SRV\\custW.C", "D:\\SRV\\custW.C", "D:\\SRV\\custW.TMP"},
      {"NTX12", "Y", "NEW", "DSRV", "T:\\MTNTX12W.H", "D:\\SRV\\custW.H", "D:\\SRV\\custW.TMP"},
      {"NTX12", "Y", "NEW", "TBAS", "T:\\VB4\\MTABVB_S.BAS", "C:\\PRJ\\custT.BAS", "C:\\PRJ\\custT.TMP"},
      {"QYP01", "Y", "NEW", "TBAS", "T:\\VB4\\MTABVB_T.BAS", "C:\\PRJ\\custT.BAS", "C:\\PRJ\\custT.TMP"},
      {"QYP01", "Y", "NEW", "SRSRV", "T:\\STQYP01R.COB", "D:\\SRV\\custR.SCO", "D:\\SRV\\custR.TMP"},
      {"", "Y", "NEW", "DCLS", "C:\\PRJ\\MTABDCLS.CLS", "C:\\PRJ\\custD.CLS", "C:\\PRJ\\custD.TMP"},
      {"", "Y", "NEW", "SDCLS", "C:\\PRJ\\STABDCLS.CLS", "C:\\PRJ\\custD.CLS", "C:\\PRJ\\custD.TMP"},
      {"", "Y", "NEW", "FDCLS", "C:\\PRJ\\STFIDCLS.CLS", "C:\\PRJ\\custD.CLS", "C:\\PRJ\\custD.TMP"},
      {"", "Y", "NEW", "FCBAS", "T:\\VB4\\STABFI_C.BAS", "C:\\PRJ\\custC.BAS", "C:\\PRJ\\custC.TMP"},
      {"", "Y", "NEW", "SOBAS", "T:\\VB4\\STABVB_O.BAS", "C:\\PRJ\\custO.BAS", "C:\\PRJ\\custO.TMP"},
      {"", "Y", "NEW", "FOBAS", "T:\\VB4\\STABFI_O.BAS", "C:\\PRJ\\custO.BAS", "C:\\PRJ\\custO.TMP"},
      {"", "Y", "NEW", "LALX", "C:\\PRJ\\MTABMAIN.ALX", "C:\\PRJ\\custL.ALX", "C:\\PRJ\\custL.TMP"},
      {"QYX01", "Y", "NEW", "STBAS", "T:\\VB4\\STABVB_S.BAS", "C:\\PRJ\\custT.BAS", "C:\\PRJ\\custT.TMP"},
      {"QYP01", "Y", "NEW", "FTBAS", "T:\\VB4\\STABFI_T.BAS", "C:\\PRJ\\custT.BAS", "C:\\PRJ\\custT.TMP"},
      {"QYP01", "Y", "NEW", "CSRV", "T:\\MTQYP01C.COB", "D:\\SRV\\custC.SCO", "D:\\SRV\\custC.TMP"},
      {"QYP01", "Y", "NEW", "SDSRV", "T:\\STQYP01W.COP", "D:\\SRV\\custW.COP", "D:\\SRV\\custW.TMP"},
      {"QYX01", "N", "NEW", "STSRV", "T:\\STQYX01N.STD", "D:\\SRV\\custT.STD", "D:\\SRV\\custT.TMP"},
      {"QYX01", "Y", "NEW", "SCSRV", "T:\\STQYX01C.COB", "D:\\SRV\\custC.SCO", "D:\\SRV\\custC.TMP"},
      {"TXX02", "Y", "OLD", "SASRV", "d:\\srv\\custw.std", "d:\\srv\\custw.std", "D:\\SRV\\custW.TMP"},
      {"TXX02", "Y", "NEW", "TSRV", "T:\\MTTXX02T.STD", "d:\\srv\\custt.std", "D:\\SRV\\custT.TMP"},
      {"TXX02", "N", "NEW", "WSRV", "D:\\SRV\\MTABWSRV.SRV", "d:\\srv\\custw.sco", "D:\\SRV\\custW.TMP"},
      // A variant code that was never normalised matches no environment.
      {"QYP01B", "Y", "NEW", "TSRV", "T:\\MTQYP01BT.", "D:\\SRV\\custT.", "D:\\SRV\\custT.TMP"},
      {"QYP01B", "Y", "NEW", "TBAS", "T:\\VB4\\MTABVB_.BAS", "C:\\PRJ\\custT.BAS", "C:\\PRJ\\custT.TMP"},
  };
  for (const auto& c : cases) {
    GenerationSettings s;
    s.ClientSourceDir = "C:\\PRJ\\";
    s.TemplateRoot = "T:\\";
    s.TemplateFolder = "T:\\VB4\\";
    s.ServerSourceDir = "D:\\SRV\\";
    s.Dataset = "KIVROD";
    s.ServerEnv = c.env;
    s.PlainServerEnv = c.plain;
    JobContext job;
    job.ModulePrefix = "cust";
    EditFilePaths p;
    GetEditFilePaths(s, job, c.mode, c.kind, p);
    SCOPED_TRACE(std::string(c.kind) + " " + c.env + " " + c.mode);
    EXPECT_EQ(p.input, c.input);
    EXPECT_EQ(p.final_file, c.final_file);
    EXPECT_EQ(p.temporary, c.temporary);
  }
}

TEST(EditFilePaths, UnknownKindKeepsTheCallersValues) {
  GenerationSettings s;
  JobContext job;
  EditFilePaths p{"a", "b", "c"};
  GetEditFilePaths(s, job, "NEW", "XFRM", p);
  EXPECT_EQ(p.input, "a");
  EXPECT_EQ(p.final_file, "b");
  EXPECT_EQ(p.temporary, "c");
}

TEST(InsertDispatch, EachKindGoesToItsHandlerWithItsCommands) {
  struct Case {
    const char* kind;
    const char* handler;
    std::vector<const char*> answered, not_answered;
  } cases[] = {
      {"BFRM", "InsertBFRM", {"INSERT_KFIELD", "INSERT_E8FIELD", "EXT_CAPTION", "EDIT_FIELD_EnabledNew"},
       {"INSERT_SFIELD", "GRID_COLS", "REPLACE_LINE"}},
      {"7FRM", "InsertExtFRM", {"INSERT_AFIELD", "CMD_CAPTION", "EDIT_FIELD_Mask"}, {"INSERT_KFIELD", "EXT_CAPTION"}},
      {"FBFRM", "InsertSBFRM", {"INSERT_SFIELD", "GRID_COLS", "FORM_CAPTION"}, {"CMD_CAPTION", "INSERT_AFIELD"}},
      {"TBAS", "InsertTBAS", {"INSERT_PROC", "INSERT_AFTER"}, {"NEW_CHK_CHILD"}},
      {"OBAS", "InsertOBAS", {"NEW_CHK_CHILD", "NEW_GETREL_LEVEL2", "NEW_SAVEREL"}, {"REPLACE_LINE"}},
      {"RSRV", "InsertRSRV", {"NEW_CHK_CHILD", "NEW_GETREL_LEVEL1"}, {"NEW_SAVEREL", "INSERT_PROC"}},
      {"WSRV", "InsertWSRV", {"NEW_SAVEREL", "INSERT_BEFORE"}, {"NEW_CHK_CHILD"}},
      {"FOBAS", "InsertSOBAS", {"REPLACE_LINE"}, {"NEW_SAVEREL"}},
      {"FTBAS", "InsertSTBAS", {"REPLACE_LINE"}, {}},
      {"ASRV", "InsertASRV", {"INSERT_BEFORE"}, {"INSERT_PROC"}},
      {"LALX", "InsertLALX", {"INSERT_OBJECTS", "INSERT_PROC"}, {"REPLACE_LINE"}},
      {"DictObj", "InsertDictObj", {"INSERT_PROC"}, {"INSERT_OBJECTS"}},
      {"TSRV", "", {}, {"INSERT_BEFORE"}},
      {"STSRV", "", {}, {"INSERT_BEFORE"}},
      {"HHTM", "", {}, {"INSERT_PROC"}},
      {"XFRM", "", {}, {"INSERT_BEFORE"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HandlerNameFor(c.kind), c.handler) << c.kind;
    for (const char* cmd : c.answered) EXPECT_TRUE(KindAnswers(c.kind, cmd)) << c.kind << " " << cmd;
    for (const char* cmd : c.not_answered) EXPECT_FALSE(KindAnswers(c.kind, cmd)) << c.kind << " " << cmd;
  }
}

}  // namespace
}  // namespace generator
