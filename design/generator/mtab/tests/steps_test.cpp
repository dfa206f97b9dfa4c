// A master-table job through the step sequence with this directory's steps
// and the engine's scans and edits: the checks that keep the earlier design
// readable fail the job before a file that the next run could not read is
// made.
#include "design/generator/mtab/steps.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "design/generator/engine/step_sequences.h"
#include "design/generator/engine/tests/engine_fixture.h"

namespace generator::mtab {
namespace {

class MasterTableJobTest : public testing::EngineTest {
 protected:
  reader::DesignIndexes d;
  MasterTableState state;

  MasterTableJobTest() {
    d.job.CurrentModule = "CUSTMAS";
    d.job.ModulePrefix = "cust";
    d.job.gVsMainTable = "customer";
    d.job.gVsMainTableLong = "customer";
    reader::ScreenField key;
    key.table = "customer";
    key.column = "customer_id";
    key.ext_form = "0";
    key.field_type = "K";
    key.format = "!!!!";
    d.ScreenFieldIndex.Append(key);
    ctx.job.JobMode = "NEW";
  }

  // Copies the repository's templates of `version` into the test's template
  // folder, where a test may change them.
  void CopyTemplates(const std::string& version) {
    const std::filesystem::path from = std::filesystem::path(PRAVIK_SOURCE_DIR) / "design/templates/BBLOCK" / version;
    for (const auto& entry : std::filesystem::directory_iterator(from))
      std::filesystem::copy_file(entry.path(), Templates(entry.path().filename().string()),
                                 std::filesystem::copy_options::overwrite_existing);
  }
  void DropLines(const std::string& file, const std::string& holding) {
    std::vector<std::string> kept;
    for (const std::string& l : platform::SplitLines(Read(Templates(file))))
      if (l.find(holding) == std::string::npos) kept.push_back(l);
    Write(Templates(file), Crlf(kept));
  }

  std::size_t Calls(const std::string& handler, const std::string& second) const {
    return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), handler + " 0 INSERT_BEFORE|||" + second));
  }

  std::string RunJob() {
    SequenceSteps s = EngineSteps(ctx);
    auto nothing = [] {};
    for (auto* step : {&s.SetDesignIndexes, &s.AnalyzeOldRelTabs, &s.AnalyzeOldChildTabs, &s.AnalyzeOldFieldsMTAB,
                       &s.AnalyzeOldExtForms, &s.AnalyzeOldCmdButtons, &s.AnalyzeOldProps})
      *step = nothing;
    s.qvd_screen_panels_GetRec = [](const std::string&, const std::string&) {};
    AddMasterTableSteps(s, ctx, d, state);
    ctx.job.LogStatusLines.clear();
    return RunStepSequence(ctx, s, "M_TAB");
  }
};

TEST_F(MasterTableJobTest, AControlModuleTemplateWithoutTheFieldsBlockFailsTheNewRun) {
  CopyTemplates("VB4");
  ASSERT_EQ(RunJob(), "");
  EXPECT_TRUE(std::filesystem::exists(Client("custC.BAS")));
  EXPECT_EQ(Calls("InsertCBAS", "(* _..ZDECLARATIONS_FIELDS_ *)"), 1u);

  // Without the begin marker the module would be written and every later run
  // in mode OLD would refuse it.
  for (const char* dropped : {"(* _ZDECLARATIONS_FIELDS.._ *)", "ZDECLARATIONS_FIELDS"}) {
    SCOPED_TRACE(dropped);
    CopyTemplates("VB4");
    DropLines("MTABVB_C.BAS", dropped);
    std::filesystem::remove(Client("custC.BAS"));
    ctx.scan_marks.clear();
    EXPECT_EQ(RunJob(),
              "Can not find marker (* _ZDECLARATIONS_FIELDS.._ *) in template C:\\TPL\\VB4\\MTABVB_C.BAS: the control "
              "module made from it could not be generated again.");
    EXPECT_FALSE(std::filesystem::exists(Client("custC.BAS")));
    EXPECT_EQ(ctx.scan_marks.count("CBAS"), 0u);  // a later job scans again
  }
  // An end marker that stands before the begin marker does not count.
  CopyTemplates("VB4");
  std::string c = Read(Templates("MTABVB_C.BAS"));
  const std::string end_line = "'(* _..ZDECLARATIONS_FIELDS_ *)\r\n";
  c.erase(c.find(end_line), end_line.size());
  c.insert(c.find("Option Explicit"), end_line);
  Write(Templates("MTABVB_C.BAS"), c);
  ctx.scan_marks.clear();
  EXPECT_EQ(RunJob(),
            "Can not find marker (* _..ZDECLARATIONS_FIELDS_ *) in template C:\\TPL\\VB4\\MTABVB_C.BAS: the control "
            "module made from it could not be generated again.");
}

TEST_F(MasterTableJobTest, TheTemplateIsNotNeededWhenTheControlModuleIsEditedFromTheEarlierFile) {
  CopyTemplates("VB4");
  ASSERT_EQ(RunJob(), "");
  DropLines("MTABVB_C.BAS", "ZDECLARATIONS_FIELDS");
  ctx.scan_marks.clear();
  ctx.job.JobMode = "OLD";
  ctx.job.FileModes.fill("OLD");
  EXPECT_EQ(RunJob(), "");
}

TEST_F(MasterTableJobTest, ADesignValueHoldingABarFailsTheJobBeforeAnyFileIsWritten) {
  CopyTemplates("VB4");
  d.ScreenFieldIndex[1].format = "!|!";
  const std::string message =
      "Module 'CUSTMAS', field customer.customer_id: the format holds \"|\" or a line break, which the design "
      "information kept in the generated files can not hold.";
  EXPECT_EQ(RunJob(), message);
  for (const char* file : {"custB.FRM", "custC.BAS", "custO.BAS"})
    EXPECT_FALSE(std::filesystem::exists(Client(file))) << file;
  EXPECT_EQ(ctx.job.LogStatusLines.find("source code edited"), std::string::npos);
  // A server-only project has no main form: the control module's edit is
  // refused the same way.
  ctx.settings.ProjectType = "ServerOnly";
  EXPECT_EQ(RunJob(), message);
  EXPECT_FALSE(std::filesystem::exists(Client("custC.BAS")));
}

TEST_F(MasterTableJobTest, OldInformationWrittenByOneRunIsReadByTheNext) {
  CopyTemplates("VB4");
  // The control module's handler writes the old-information blocks as the
  // emitter gives them.
  ctx.handlers["InsertCBAS"] = [this](int, const std::string& cmd, const std::string&, const std::string&,
                                      const std::string& second, OutputFile& out, const std::string&, std::string&,
                                      const std::string&, std::string& error) {
    error.clear();
    for (const char* mode : {"RELTAB", "FIELDS", "EXTFORMS", "CMDBUTTNS", "SUBRELTAB"})
      if (cmd == "INSERT_BEFORE" && second == "(* _..ZDECLARATIONS_" + std::string(mode) + "_ *)")
        out.WriteLine(EditDeclareOldInfo(d, ctx.settings.TemplateVersion, mode, ctx.EmitTrace));
  };
  d.ScreenFieldIndex[1].control_name = "bas__customer_id";
  d.CmdButtonFlags(1) = "Y";
  ASSERT_EQ(RunJob(), "");
  ctx.job.JobMode = "OLD";
  ctx.job.FileModes.fill("OLD");
  ASSERT_EQ(RunJob(), "");
  ASSERT_EQ(state.old.OldFieldTable.Count(), 1);
  EXPECT_EQ(state.old.OldFieldTable[1].ControlName, "bas__customer_id");
  EXPECT_EQ(state.old.OldFieldTable[1].FieldFormat, "!!!!");
  EXPECT_EQ(d.OldCmdButtonFlags(1), "Y");
  // The empty related-table line takes slot 99 with empty values.
  EXPECT_EQ(d.OldRelTabSlots[97].slot_name, "FREESLOT");
  EXPECT_EQ(d.OldRelTabSlots[98].slot_name, "");
  // The second run wrote the same blocks again.
  const std::string once = Read(Client("custC.BAS"));
  ASSERT_EQ(RunJob(), "");
  EXPECT_EQ(Read(Client("custC.BAS")), once);
}

}  // namespace
}  // namespace generator::mtab
