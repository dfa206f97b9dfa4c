#include "design/generator/engine/step_sequences.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "design/generator/engine/tests/engine_fixture.h"

namespace generator {
namespace {

using testing::StubDesign;

class StepSequenceTest : public ::testing::Test {
 protected:
  GeneratorContext ctx;
  StubDesign design;
  SequenceSteps steps;
  std::vector<std::string> trace;
  std::map<std::string, std::string> fail;  // step or "Edit <kind>" -> message
  std::function<void(const std::string& kind)> on_edit;

  StepSequenceTest() {
    ctx.design = &design;
    ctx.settings.TemplateVersion = "VB4";
    ctx.job.JobMode = "NEW";
    ctx.job.CurrentModule = "CUSTOMER";
    ctx.job.FileModes.fill("NEW");
#define LIST_STEP(name) steps.name = [this] { trace.push_back(#name); }
#define MESSAGE_STEP(name)                            \
  steps.name = [this](const std::string& mode) {      \
    trace.push_back(std::string(#name) + " " + mode); \
    return fail[#name];                               \
  }
    MESSAGE_STEP(GetOldInfoMTAB);
    MESSAGE_STEP(GetOldInfoProps);
    MESSAGE_STEP(GetOldInfoSTAB);
    MESSAGE_STEP(GetOldInfoWEB);
    MESSAGE_STEP(GetOldInfoDictObj);
    LIST_STEP(InitEventsBFRM);
    LIST_STEP(InitEventsCBAS);
    LIST_STEP(InitEventsOBAS);
    LIST_STEP(InitEventsDCLS);
    LIST_STEP(InitEventsTBAS);
    LIST_STEP(InitEventsTSRV);
    LIST_STEP(InitEventsASRV);
    LIST_STEP(InitEventsDSRV);
    LIST_STEP(InitEventsCSRV);
    LIST_STEP(InitEventsRSRV);
    LIST_STEP(InitEventsWSRV);
    LIST_STEP(InitEventsSBFRM);
    LIST_STEP(InitEventsSCBAS);
    LIST_STEP(InitEventsSOBAS);
    LIST_STEP(InitEventsSDCLS);
    LIST_STEP(InitEventsSTBAS);
    LIST_STEP(InitEventsSTSRV);
    LIST_STEP(InitEventsSASRV);
    LIST_STEP(InitEventsSDSRV);
    LIST_STEP(InitEventsSCSRV);
    LIST_STEP(InitEventsSRSRV);
    LIST_STEP(InitEventsLALX);
    LIST_STEP(InitEventsHHTM);
    LIST_STEP(InitEventsDictObj);
    LIST_STEP(SetDesignIndexes);
    LIST_STEP(LinkDelTestIndex);
    LIST_STEP(AnalyzeOldRelTabs);
    LIST_STEP(AnalyzeOldChildTabs);
    LIST_STEP(AnalyzeOldFieldsMTAB);
    LIST_STEP(AnalyzeOldExtForms);
    LIST_STEP(AnalyzeOldCmdButtons);
    LIST_STEP(AnalyzeOldProps);
    LIST_STEP(AnalyzeOldFieldsSTAB);
    LIST_STEP(AnalyzeOldPropsSTAB);
    LIST_STEP(AnalyzeOldFieldsWEB);
    LIST_STEP(AnalyzeOldTables);
    MESSAGE_STEP(ScanTemplateBFRM);
    MESSAGE_STEP(ScanTemplateExtFRM);
    MESSAGE_STEP(ScanTemplateCBAS);
    MESSAGE_STEP(ScanTemplateOBAS);
    MESSAGE_STEP(ScanTemplateDCLS);
    MESSAGE_STEP(ScanTemplateSBFRM);
    MESSAGE_STEP(ScanTemplateSDCLS);
    MESSAGE_STEP(ScanTemplateRSRV);
    MESSAGE_STEP(ScanTemplateWSRV);
    MESSAGE_STEP(ScanTemplateLALX);
    MESSAGE_STEP(ScanTemplateDictObj);
#undef LIST_STEP
#undef MESSAGE_STEP
    steps.InitEventsExtFRM = [this](int n) { trace.push_back("InitEventsExtFRM " + std::to_string(n)); };
    steps.qvd_screen_panels_GetRec = [this](const std::string& module, const std::string& panel) {
      trace.push_back("qvd_screen_panels_GetRec " + module + " " + panel);
    };
    steps.Edit = [this](const std::string& mode, const std::string& kind) {
      trace.push_back("Edit " + kind + " " + mode);
      if (on_edit) on_edit(kind);
      return fail["Edit " + kind];
    };
  }

  void SetMode(JobFile f, const std::string& mode) { ctx.job.FileModes[static_cast<size_t>(f)] = mode; }
  std::string Run(const std::string& kind) {
    trace.clear();
    ctx.job.LogStatusLines.clear();
    return RunStepSequence(ctx, steps, kind);
  }
  bool Called(const std::string& entry) const { return std::find(trace.begin(), trace.end(), entry) != trace.end(); }
  // A job of `kind` under each case's version, project type and server
  // environment calls the steps the case names present and none it names
  // absent.
  struct Conditions {
    const char* name;
    std::string version, type, env;
    std::vector<std::string> present, absent;
  };
  void ExpectStepsUnder(const std::string& kind, const std::vector<Conditions>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      ctx.settings.TemplateVersion = c.version;
      ctx.settings.ProjectType = c.type;
      ctx.settings.ServerEnv = c.env;
      ctx.scan_marks.clear();
      ASSERT_EQ(Run(kind), "");
      for (const auto& e : c.present) EXPECT_TRUE(Called(e)) << e;
      for (const auto& e : c.absent) EXPECT_FALSE(Called(e)) << e;
    }
  }
  std::vector<std::string> Status() const {
    auto lines = platform::SplitLines(ctx.job.LogStatusLines);
    if (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
    return lines;
  }
};

TEST_F(StepSequenceTest, MasterTableJobRunsItsStepsInOrder) {
  ASSERT_EQ(Run("M_TAB"), "");
  EXPECT_EQ(trace, (std::vector<std::string>{
                       "GetOldInfoMTAB NEW", "InitEventsBFRM", "InitEventsCBAS", "InitEventsOBAS", "InitEventsTBAS",
                       "SetDesignIndexes", "AnalyzeOldRelTabs", "AnalyzeOldChildTabs", "AnalyzeOldFieldsMTAB",
                       "AnalyzeOldExtForms", "AnalyzeOldCmdButtons", "ScanTemplateBFRM NEW", "ScanTemplateCBAS NEW",
                       "ScanTemplateOBAS NEW", "Edit BFRM NEW", "Edit CBAS NEW", "Edit OBAS NEW"}));
  EXPECT_EQ(Status(),
            (std::vector<std::string>{
                "Log status: MTAB old info retrieved.", "Log status: MTAB main form events initialized.",
                "Log status: MTAB C.BAS events initialized.", "Log status: MTAB O.BAS events initialized.",
                "Log status: MTAB TP part client events initialized.", "Log status: MTAB internal DB indexes set.",
                "Log status: MTAB old info regarding related tables analyzed.",
                "Log status: MTAB old info regarding child tables analyzed.",
                "Log status: MTAB old info regarding fields analyzed.",
                "Log status: MTAB old info regarding extended forms analyzed.",
                "Log status: MTAB old info regarding command buttons analyzed.",
                "Log status: MTAB main form template scanned.", "Log status: MTAB C.BAS template scanned.",
                "Log status: MTAB O.BAS template scanned.", "Log status: MTAB main form source code edited.",
                "Log status: MTAB C.BAS source code edited.", "Log status: MTAB O.BAS source code edited."}));
}

TEST_F(StepSequenceTest, ConditionsOfVersionProjectTypeAndServerEnvironment) {
  ExpectStepsUnder("M_TAB", {
      {"later version, client only, NT server",
       "VB432",
       "ClientOnly",
       "NTX12",
       {"InitEventsDCLS", "InitEventsRSRV", "ScanTemplateRSRV NEW", "Edit TBAS NEW", "Edit TSRV NEW", "Edit ASRV NEW",
        "Edit RSRV NEW", "Edit WSRV NEW"},
       {"GetOldInfoProps NEW", "InitEventsDSRV", "InitEventsCSRV", "AnalyzeOldExtForms", "AnalyzeOldProps",
        "ScanTemplateOBAS NEW", "ScanTemplateDCLS NEW", "Edit OBAS NEW", "Edit DCLS NEW", "Edit DSRV NEW",
        "Edit CSRV NEW"}},
      {"later version with both parts",
       "VB432",
       "",
       "TXX02",
       {"GetOldInfoProps NEW", "AnalyzeOldProps", "ScanTemplateDCLS NEW", "Edit DCLS NEW", "Edit DSRV NEW"},
       {"Edit CSRV NEW", "AnalyzeOldExtForms"}},
      {"server only",
       "VB4",
       "ServerOnly",
       "QYP01",
       {"Edit OBAS NEW", "Edit CSRV NEW", "ScanTemplateCBAS NEW", "Edit CBAS NEW"},
       {"ScanTemplateBFRM NEW", "Edit BFRM NEW", "AnalyzeOldCmdButtons", "AnalyzeOldExtForms"}},
      {"blank server environment", "VB4", "", "  ", {"Edit OBAS NEW"}, {"InitEventsTSRV", "Edit TBAS NEW"}},
  });
}

TEST_F(StepSequenceTest, ExtendedFormsKeptAndInserted) {
  design.ext_flags = "NYNNINNN";
  ctx.job.JobMode = "OLD";
  SetMode(JobFile::Form, "OLD");
  ASSERT_EQ(Run("M_TAB"), "");
  for (const char* e : {"qvd_screen_panels_GetRec CUSTOMER WOLK_PC_DBOX_E2", "InitEventsExtFRM 2",
                        "qvd_screen_panels_GetRec CUSTOMER WOLK_PC_DBOX_E5", "InitEventsExtFRM 5",
                        "ScanTemplateExtFRM NEW", "Edit 2FRM OLD", "Edit 5FRM NEW"})
    EXPECT_TRUE(Called(e)) << e;
  EXPECT_FALSE(Called("InitEventsExtFRM 1"));
  auto s = Status();
  EXPECT_NE(std::find(s.begin(), s.end(), "Log status: MTAB extended form 2 events initialized."), s.end());
  EXPECT_NE(std::find(s.begin(), s.end(), "Log status: MTAB extended form 2 source code edited (old)."), s.end());
  EXPECT_NE(std::find(s.begin(), s.end(), "Log status: MTAB extended form 5 source code edited (new)."), s.end());

  // With kept forms only the scan runs in mode OLD; the later version has
  // its extended forms on the main form.
  design.ext_flags = "NYNNNNNN";
  ctx.scan_marks.clear();
  ASSERT_EQ(Run("M_TAB"), "");
  EXPECT_TRUE(Called("ScanTemplateExtFRM OLD"));
  ctx.settings.TemplateVersion = "VB432";
  ctx.scan_marks.clear();
  ASSERT_EQ(Run("M_TAB"), "");
  EXPECT_TRUE(Called("qvd_screen_panels_GetRec CUSTOMER WOLK_PC_DBOX_E2"));
  EXPECT_FALSE(Called("InitEventsExtFRM 2"));
  EXPECT_FALSE(Called("Edit 2FRM OLD"));
}

TEST_F(StepSequenceTest, AFailedStepEndsTheJobThere) {
  fail["Edit BFRM"] = "Can not open C:\\PRJ\\MTABMAIN.FRM";
  EXPECT_EQ(Run("M_TAB"), "Can not open C:\\PRJ\\MTABMAIN.FRM");
  EXPECT_EQ(trace.back(), "Edit BFRM NEW");
  EXPECT_EQ(Status().back(), "Log status: MTAB O.BAS template scanned.");

  fail.clear();
  fail["GetOldInfoMTAB"] = "Can not find marker _ZDECLARATIONS_FIELDS.._ in file x";
  EXPECT_EQ(Run("M_TAB"), "Can not find marker _ZDECLARATIONS_FIELDS.._ in file x");
  EXPECT_EQ(trace, std::vector<std::string>{"GetOldInfoMTAB NEW"});
  EXPECT_TRUE(Status().empty());
}

TEST_F(StepSequenceTest, AStepThatIsNotRegisteredFailsTheJobAndIsNamed) {
  // A step of every shape: a list builder, a step with a message, a scan,
  // the per-form builder, the panel read and the edit itself.
  design.ext_flags = "YNNNNNNN";
  struct Case {
    const char* step;
    std::function<void()> remove;
    std::string kind;
    std::string last_status;  // the status line before the failure
  } cases[] = {
      {"InitEventsCBAS", [this] { steps.InitEventsCBAS = nullptr; }, "M_TAB",
       "Log status: MTAB extended form 1 events initialized."},
      {"GetOldInfoSTAB", [this] { steps.GetOldInfoSTAB = nullptr; }, "S_TAB", ""},
      {"ScanTemplateOBAS", [this] { steps.ScanTemplateOBAS = nullptr; }, "M_TAB",
       "Log status: MTAB C.BAS template scanned."},
      {"InitEventsExtFRM", [this] { steps.InitEventsExtFRM = nullptr; }, "M_TAB",
       "Log status: MTAB main form events initialized."},
      {"qvd_screen_panels_GetRec", [this] { steps.qvd_screen_panels_GetRec = nullptr; }, "M_TABWEB",
       "Log status: MTAB form events initialized."},
      {"Edit", [this] { steps.Edit = nullptr; }, "DICTIONARY_OBJECT",
       "Log status: DictionaryField Object DICT_FLD.CLS template scanned."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    SequenceSteps kept = steps;
    ctx.scan_marks.clear();
    c.remove();
    EXPECT_EQ(Run(c.kind), MissingStepMessage(c.step));
    EXPECT_EQ(MissingStepMessage(c.step), "The generation step " + std::string(c.step) + " is not part of this generator.");
    EXPECT_EQ(Status().empty() ? std::string() : Status().back(), c.last_status);
    steps = kept;
  }
}

TEST_F(StepSequenceTest, ExtendedFormFailuresAreReportedAfterAllEightEdits) {
  design.ext_flags = "YYNNNNNN";
  ctx.job.JobMode = "OLD";
  fail["Edit 1FRM"] = "Can not open C:\\PRJ\\cust1.FRM";
  EXPECT_EQ(Run("M_TAB"), "Can not open C:\\PRJ\\cust1.FRM");
  EXPECT_TRUE(Called("Edit 2FRM OLD"));  // a later success does not hide the failure
  EXPECT_FALSE(Called("Edit CBAS NEW"));
  EXPECT_EQ(Status().back(), "Log status: MTAB extended form 2 source code edited (old).");
}

TEST_F(StepSequenceTest, NewDatabaseModuleInAnOldJobGetsEveryTableAndTheMarksComeBack) {
  design.rel_tabs = {{"Y", "", ""}, {"N", "S", ""}};
  design.child_flags = {"", "Y"};
  ctx.job.JobMode = "OLD";
  SetMode(JobFile::ControlModule, "OLD");
  SetMode(JobFile::DatabaseModule, "NEW");
  std::string seen;
  on_edit = [&](const std::string& kind) {
    if (kind == "OBAS")
      seen = design.rel_tabs[0].mode + design.rel_tabs[1].mode + design.child_flags[0] + design.child_flags[1];
  };
  ASSERT_EQ(Run("M_TAB"), "");
  EXPECT_EQ(seen, "ARYY");
  EXPECT_EQ(design.rel_tabs[0].mode, "");
  EXPECT_EQ(design.rel_tabs[1].mode, "S");
  EXPECT_EQ(design.child_flags, (std::vector<std::string>{"", "Y"}));

  // Not framed when the earlier file exists; not restored after a failure.
  SetMode(JobFile::DatabaseModule, "OLD");
  ASSERT_EQ(Run("M_TAB"), "");
  EXPECT_EQ(seen, "SY");
  SetMode(JobFile::DatabaseModule, "NEW");
  fail["Edit OBAS"] = "Error during write to file C:\\PRJ\\custO.TMP";
  EXPECT_EQ(Run("M_TAB"), "Error during write to file C:\\PRJ\\custO.TMP");
  EXPECT_EQ(design.rel_tabs[1].mode, "R");
}

TEST_F(StepSequenceTest, TemplatesAreScannedOncePerRunInTheModeEachJobNeeds) {
  // First job: the earlier form exists, the template is scanned without a
  // working copy.
  SetMode(JobFile::Form, "OLD");
  ASSERT_EQ(Run("M_TAB"), "");
  EXPECT_TRUE(Called("ScanTemplateBFRM OLD"));
  // Second job needs the working copy: the template is scanned again.
  SetMode(JobFile::Form, "NEW");
  ASSERT_EQ(Run("M_TAB"), "");
  EXPECT_TRUE(Called("ScanTemplateBFRM NEW"));
  EXPECT_FALSE(Called("ScanTemplateCBAS NEW"));
  auto s = Status();
  EXPECT_NE(std::find(s.begin(), s.end(), "Log status: MTAB main form template scanned."), s.end());
  EXPECT_EQ(std::find(s.begin(), s.end(), "Log status: MTAB C.BAS template scanned."), s.end());
  // Third job: nothing is scanned and no scan is logged.
  SetMode(JobFile::Form, "OLD");
  ASSERT_EQ(Run("M_TAB"), "");
  EXPECT_FALSE(Called("ScanTemplateBFRM OLD"));
  EXPECT_FALSE(Called("ScanTemplateBFRM NEW"));
}

TEST_F(StepSequenceTest, TheLayoutTemplateIsScannedByTheFirstWebJobInAnyMode) {
  // The first web job edits its earlier layout: the scan writes no working
  // copy, and a later job in mode NEW edits from the one that is there.
  SetMode(JobFile::WebLayout, "OLD");
  ASSERT_EQ(Run("M_TABWEB"), "");
  EXPECT_TRUE(Called("ScanTemplateLALX OLD"));
  SetMode(JobFile::WebLayout, "NEW");
  ASSERT_EQ(Run("M_TABWEB"), "");
  EXPECT_FALSE(Called("ScanTemplateLALX NEW"));
  EXPECT_TRUE(Called("Edit LALX NEW"));
  auto s = Status();
  EXPECT_EQ(std::find(s.begin(), s.end(), "Log status: MTAB form template scanned."), s.end());
  // A failed scan is tried again by the next web job.
  ctx.scan_marks.clear();
  fail["ScanTemplateLALX"] = "Can not open x";
  EXPECT_EQ(Run("M_TABWEB"), "Can not open x");
  fail.clear();
  ASSERT_EQ(Run("M_TABWEB"), "");
  EXPECT_TRUE(Called("ScanTemplateLALX NEW"));
}

TEST_F(StepSequenceTest, AFailedScanFailsItsJobAndIsTriedAgainByTheNext) {
  fail["ScanTemplateCBAS"] = "Can not find end marker for Z_MTAB_A80_Zc_GetValE1 in file x";
  EXPECT_EQ(Run("M_TAB"), "Can not find end marker for Z_MTAB_A80_Zc_GetValE1 in file x");
  EXPECT_FALSE(Called("Edit BFRM NEW"));
  fail.clear();
  ASSERT_EQ(Run("M_TAB"), "");
  EXPECT_TRUE(Called("ScanTemplateCBAS NEW"));
  EXPECT_FALSE(Called("ScanTemplateBFRM NEW"));  // the first job's good scan still serves
}

TEST_F(StepSequenceTest, SelectTableJobsUseTheModalKindsAndScanEveryTime) {
  ctx.settings.TemplateVersion = "VB432";
  ctx.settings.ServerEnv = "QYX01";
  design.modal_flag = "Y";
  ASSERT_EQ(Run("S_TAB"), "");
  EXPECT_EQ(trace, (std::vector<std::string>{
                       "GetOldInfoSTAB NEW",    "GetOldInfoProps NEW",  "InitEventsSBFRM",     "InitEventsSCBAS",
                       "InitEventsSOBAS",       "InitEventsSDCLS",      "InitEventsSTBAS",     "InitEventsSTSRV",
                       "InitEventsSASRV",       "InitEventsSDSRV",      "InitEventsSCSRV",     "InitEventsSRSRV",
                       "SetDesignIndexes",      "AnalyzeOldFieldsSTAB", "AnalyzeOldPropsSTAB", "ScanTemplateSBFRM NEW",
                       "ScanTemplateSDCLS NEW", "Edit FBFRM NEW",       "Edit FCBAS NEW",      "Edit FOBAS NEW",
                       "Edit FDCLS NEW",        "Edit FTBAS NEW",       "Edit STSRV NEW",      "Edit SASRV NEW",
                       "Edit SDSRV NEW",        "Edit SCSRV NEW",       "Edit SRSRV NEW"}));
  EXPECT_EQ(Status()[17], "Log status: STAB form source code edited (modal).");

  design.modal_flag = "N";
  fail["Edit SCBAS"] = "Can not open x";
  EXPECT_EQ(Run("S_TAB"), "Can not open x");
  EXPECT_TRUE(Called("ScanTemplateSBFRM NEW"));  // scanned again in this job
  EXPECT_EQ(Status().back(), "Log status: STAB C.BAS source code edited (non modal).");
}

// The steps of a select-table job that depend on the version, the project
// type and the server environment.
TEST_F(StepSequenceTest, SelectTableStepsOfVersionProjectTypeAndServerEnvironment) {
  design.modal_flag = "N";
  ExpectStepsUnder("S_TAB", {
      {"server only: the form lists, no form scan or edit; the control module is edited",
       "VB4",
       "ServerOnly",
       "QYP01",
       {"InitEventsSBFRM", "Edit SCBAS NEW", "Edit SOBAS NEW", "Edit STBAS NEW", "Edit SDSRV NEW", "Edit SCSRV NEW"},
       {"ScanTemplateSBFRM NEW", "Edit SBFRM NEW", "InitEventsSDCLS", "GetOldInfoProps NEW"}},
      {"later version, client only",
       "VB432",
       "ClientOnly",
       "NTX12",
       {"InitEventsSDCLS", "ScanTemplateSBFRM NEW", "Edit SBFRM NEW", "Edit STBAS NEW", "Edit SASRV NEW",
        "Edit SRSRV NEW"},
       {"GetOldInfoProps NEW", "AnalyzeOldPropsSTAB", "ScanTemplateSDCLS NEW", "Edit SOBAS NEW", "Edit SDCLS NEW",
        "InitEventsSDSRV", "InitEventsSCSRV", "Edit SDSRV NEW", "Edit SCSRV NEW"}},
      {"TXX02: no conversion part",
       "VB4",
       "",
       "TXX02",
       {"InitEventsSDSRV", "Edit SDSRV NEW"},
       {"InitEventsSCSRV", "Edit SCSRV NEW"}},
      {"blank server environment: the client module's lists only",
       "VB4",
       "",
       " ",
       {"InitEventsSTBAS", "Edit SOBAS NEW"},
       {"Edit STBAS NEW", "InitEventsSTSRV", "InitEventsSRSRV", "Edit STSRV NEW", "Edit SRSRV NEW"}},
  });
}

TEST_F(StepSequenceTest, WebDictionaryAndOtherJobKinds) {
  design.ext_flags = "YNNNNNNN";
  ASSERT_EQ(Run("M_TABWEB"), "");
  EXPECT_EQ(trace, (std::vector<std::string>{"GetOldInfoWEB NEW", "InitEventsLALX",
                                             "qvd_screen_panels_GetRec CUSTOMER WOLK_PC_DBOX_E1", "InitEventsHHTM",
                                             "SetDesignIndexes", "AnalyzeOldFieldsWEB", "ScanTemplateLALX NEW",
                                             "Edit LALX NEW", "Edit HHTM NEW"}));
  EXPECT_EQ(Status().size(), 8u);

  ctx.job.JobMode = "OLD";
  ASSERT_EQ(Run("DICTIONARY_OBJECT"), "");
  EXPECT_EQ(trace, (std::vector<std::string>{"GetOldInfoDictObj OLD", "InitEventsDictObj", "LinkDelTestIndex",
                                             "AnalyzeOldTables", "ScanTemplateDictObj OLD", "Edit DictObj OLD"}));
  EXPECT_EQ(Status().back(), "Log status: DictionaryField Object .CLS source code edited.");

  ASSERT_EQ(Run("M_CHA"), "");
  EXPECT_TRUE(trace.empty());
  ASSERT_EQ(Run("S_TABWEB"), "");
  EXPECT_TRUE(trace.empty());
}

TEST_F(StepSequenceTest, TheDriversJobGetsTheStatusLinesBack) {
  GenerationSettings settings;
  settings.TemplateVersion = "VB4";
  settings.ProjectType = "ServerOnly";
  JobContext job;
  job.JobMode = "NEW";
  job.FileModes.fill("NEW");
  job.LogStatusLines = "\r\nLog status: Design DB read and analyzed.";
  trace.clear();
  ASSERT_EQ(RunSequenceForJob(ctx, steps, "M_TAB", settings, job), "");
  EXPECT_FALSE(Called("Edit BFRM NEW"));  // the driver's settings were used
  EXPECT_EQ(job.LogStatusLines.rfind("\r\nLog status: Design DB read and analyzed.\r\nLog status: MTAB old info", 0),
            0u);
  EXPECT_EQ(job.LogStatusLines, ctx.job.LogStatusLines);
}

// The job's user interface runs after each step of the sequence, and the
// context holds on to it no longer than the job.
TEST_F(StepSequenceTest, TheJobsUserInterfaceRunsBetweenTheSteps) {
  GenerationSettings settings;
  settings.TemplateVersion = "VB4";
  JobContext job;
  job.JobMode = "OLD";
  job.FileModes.fill("NEW");
  std::vector<std::size_t> pumped_after;  // steps done at each run of the interface
  job.pump_events = [&] { pumped_after.push_back(trace.size()); };
  trace.clear();
  ASSERT_EQ(RunSequenceForJob(ctx, steps, "DICTIONARY_OBJECT", settings, job), "");
  // Six steps, and the internal indexes, each followed by the interface.
  ASSERT_EQ(trace.size(), 6u);
  EXPECT_EQ(pumped_after.size(), 6u);
  for (std::size_t i = 0; i < pumped_after.size(); ++i) EXPECT_EQ(pumped_after[i], i + 1) << i;
  EXPECT_FALSE(ctx.pump_events);
}

}  // namespace
}  // namespace generator
