// The reader in the driver's job loop: one job after another on the demo
// dataset, each starting from nothing and logging under its own name.
#include "design/generator/reader/job_steps.h"

#include <gtest/gtest.h>

#include <fstream>

#include "design/generator/driver/tests/recording_ui.h"
#include "design/generator/reader/readers.h"
#include "design/generator/reader/tests/reader_fixture.h"
#include "platform/base/text.h"
#include "platform/testing/testing.h"

namespace generator::reader {
namespace {

class ReaderJobTest : public testing::ReaderDbTest {
 protected:
  std::string StructureFile() const override { return "KIVROD"; }

  void SetUp() override {
    testing::ReaderDbTest::SetUp();
    settings_.ProjectName = "PROJ";
    settings_.ClientSourceDir = out_.path().string() + "\\";
    settings_.GenMode = "NEW";
    settings_.TemplateVersion = "VB432";
    settings_.UserLanguage = "ENG";
    settings_.PlainServerEnv = "Y";
    AddDesignReaderSteps(steps_, d);
    steps_.ReadDictTables = [](const GenerationSettings&, JobContext&) { return std::string(); };
    steps_.RunSequence = [this](std::string_view, const GenerationSettings&, JobContext& job) {
      seen_.push_back(job.CurrentModule + ":" + job.ModulePrefix + ":" + job.JobKind + ":" +
                      std::to_string(d.ModuleDefIndex.Count()) + ":" + std::to_string(d.ScreenFieldIndex.Count()));
      return std::string();
    };
  }

  void Run(const std::string& module_lines) {
    std::ofstream(out_ / "PROJC.GEN", std::ios::binary) << "#|#DATASET=KIVROD\r\n" << module_lines;
    generator::GenerateModules(settings_, steps_, ui_);
  }
  std::string FirstLogLine(const std::string& prefix) {
    std::string log = platform::ReadFileBytes(out_ / (prefix + "C.LOG")).value_or("<none>");
    return log.substr(0, log.find('\r'));
  }

  platform::testing::TempDir out_;
  GenerationSettings settings_;
  GenerationSteps steps_;
  generator::testing::RecordingUi ui_;
  std::vector<std::string> seen_;
};

TEST_F(ReaderJobTest, EachJobReadsItsOwnModuleAndAFailedJobLogsUnderItsOwnName) {
  Run("#|#MODULE=CUSTMAS\r\n#|#MODULE=NOSUCH\r\n#|#MODULE=CUSTLST\r\n");

  // The list job sees only its own module and the one that calls it.
  EXPECT_EQ(seen_, (std::vector<std::string>{"CUSTMAS:custmas:M_TAB:2:12", "CUSTLST:custlst:S_TAB:2:1"}));
  EXPECT_EQ(FirstLogLine("custmas"), "Code Generation ok.");
  EXPECT_EQ(FirstLogLine("custlst"), "Code Generation ok.");
  // Not under the prefix of the job before it.
  EXPECT_EQ(FirstLogLine("nosuch"), "Errors during Code Generation.");
  const std::string log = platform::ReadFileBytes(out_ / "nosuchC.LOG").value_or("");
  EXPECT_NE(log.find("Error in procedure qvd_screen_general_GetRec."), std::string::npos) << log;
}

TEST_F(ReaderJobTest, AJobWithoutTheSystemOptionsFailsAndTheNextStartsClean) {
  Exec("DELETE FROM qvd_system_def_opt");
  Run("#|#MODULE=CUSTMAS\r\n");
  EXPECT_TRUE(seen_.empty());
  const std::string log = platform::ReadFileBytes(out_ / "custmasC.LOG").value_or("");
  EXPECT_NE(log.find("Error while trying to read qvd_system_def_opt in procedure GetDateDirection."),
            std::string::npos)
      << log;
  EXPECT_EQ(d.job.ModulePrefix, "");

  Exec("INSERT INTO qvd_system_def_opt (system_key, char_set_info) VALUES ('SYSTEM', 'DATEFORW')");
  Run("#|#MODULE=CUSTLST\r\n");
  EXPECT_EQ(seen_, (std::vector<std::string>{"CUSTLST:custlst:S_TAB:2:1"}));
  EXPECT_EQ(d.job.gVsDateDirection, "FORWARD");
}

TEST_F(ReaderJobTest, TheEngineSeesTheIndexesThroughItsDesignView) {
  d.settings.TemplateVersion = "VB432";
  d.settings.UserLanguage = "ENG";
  d.job.CurrentModule = "CUSTMAS";
  ASSERT_EQ(ReadDesignModule(d), "");
  SequenceSteps sequence;
  AddDesignReaderSequenceSteps(sequence, d);
  sequence.SetDesignIndexes();
  sequence.qvd_screen_panels_GetRec("CUSTMAS", "WOLK_PC_DBOX_E1");
  EXPECT_EQ(d.ExtFormCaptions[0].border_label, "Customer Address");

  DesignIndexAccess view(d);
  const int country = d.GetScreenFieldIndx("customer", "cu_country");
  ASSERT_GT(country, 0);
  const std::vector<int> values = view.FieldLovRows(country);
  ASSERT_EQ(values.size(), 15u);
  EXPECT_EQ(values.front(), 1);
  EXPECT_EQ(d.LovIndex[values.back()][lov::LOV_TABLE_NAME], "country");
  EXPECT_TRUE(view.FieldLovRows(1).empty());
  EXPECT_TRUE(view.FieldLovRows(99).empty());
  EXPECT_EQ(view.FieldControlName(country), "customer_cu_country");
  EXPECT_EQ(view.ExtFormFlag(1), "Y");
  EXPECT_EQ(view.ExtFormFlag(9), "N");
  EXPECT_EQ(view.ModalFlag(), "N");
  ASSERT_EQ(view.RelTabCount(), 1);
  EXPECT_EQ(view.RelTabSavedFlag(1), "N");
  view.SetRelTabSaveModeBackup(1, view.RelTabSaveMode(1));
  view.SetRelTabSaveMode(1, "R");
  EXPECT_EQ(d.RelTabIndex[1].state, "R");
  EXPECT_EQ(view.RelTabSaveModeBackup(1), "");
  ASSERT_EQ(view.ChildTabCount(), 1);
  view.SetChildTabNewFlag(1, "Y");
  EXPECT_EQ(d.ChildTabIndex[1].new_flag, "Y");
}

// A select list on orders with a from field on orders.placed (a plain
// default) and one on shipment.placed: the second writes the default of its
// own column, which must fit on its line of generated code as well.
TEST(ReaderFormTexts, ASelectionFieldsOwnDateDefaultMayHoldNoLineBreak) {
  DesignIndexes d;
  d.job.JobKind = "S_TAB";
  d.job.gVsMainTable = "orders";
  const std::pair<int, std::string> date[] = {{coldef::DATA_TYPE, "D"}, {coldef::STORAGE_TYPE, "T"}};
  d.ColDefIndex.Append(testing::ColDef("orders", "placed", {date[0], date[1], {coldef::DEF_VALUE, "TODAY"}}));
  const int other = d.ColDefIndex.Append(testing::ColDef("shipment", "placed", {date[0], date[1]}));
  d.ScreenFieldIndex.Append(testing::Field("orders", "placed"));
  d.ScreenFieldIndex.Append(testing::Field("shipment", "placed"));
  d.DefvalIndex.Append(DefvalRow{"orders", "placed", 1, "", ""});
  struct Case {
    std::string value;
    std::string fault;
  };
  const std::string broken =
      "The default value of column 'shipment.placed' holds a line break, which the line of generated code it is "
      "written into cannot hold.";
  const Case cases[] = {{"Date - 1", ""}, {"Date\n- 1", broken}, {"Date\r- 1", broken}, {"Date\r\n", broken}};
  for (const Case& c : cases) {
    d.ColDefIndex[other][coldef::DEF_VALUE] = c.value;
    EXPECT_EQ(FormTextFault(d), c.fault) << c.value;
    // The same column in a master-table module writes no such default.
    d.job.JobKind = "M_TAB";
    EXPECT_EQ(FormTextFault(d), "") << c.value;
    d.job.JobKind = "S_TAB";
  }
  // A default that refers to another column is not written by the field.
  d.DefvalIndex[1].source_table = "customer";
  EXPECT_EQ(FormTextFault(d), "");
}

}  // namespace
}  // namespace generator::reader
