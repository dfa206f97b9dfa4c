#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "design/generator/driver/job_loop.h"
#include "design/generator/driver/tests/recording_ui.h"
#include "platform/base/clock.h"
#include "platform/base/text.h"
#include "platform/testing/testing.h"

namespace {

namespace fs = std::filesystem;
using generator::GenerationSettings;
using generator::GenerationSteps;
using generator::JobContext;
using generator::testing::RecordingUi;
using platform::testing::TempDir;

// A design reader and step sequences that play a script: modules named in
// `unknown` are not found before their definition is read, "THROW" faults,
// a module "FAILSTEP" fails in its sequence; the building block is the
// module name's text after "_" (M_TAB when there is none).
class JobLoopTest : public ::testing::Test {
 protected:
  JobLoopTest() {
    settings_.ProjectName = "PROJ";
    settings_.ClientSourceDir = dir_.path().string() + "\\";
    settings_.GenMode = "NEW";
    settings_.TemplateVersion = "VB4";
    settings_.PlainServerEnv = "Y";
    steps_.ResetDesignIndexes = [this] {
      ++resets_;
      state_.clear();
    };
    steps_.ReadDesignModule = [this](const GenerationSettings&, JobContext& job) -> std::string {
      // What the previous job left must be gone.
      EXPECT_TRUE(state_.empty()) << "design state left from " << state_;
      state_ = job.CurrentModule;
      if (job.CurrentModule == "THROW") throw std::runtime_error("fault");
      if (job.CurrentModule.rfind("UNKNOWN", 0) == 0)
        return "Error in procedure qvd_screen_general_GetRec.\r\nno row";
      job.ModulePrefix = platform::ToLowerAscii(job.CurrentModule.substr(0, 4));
      size_t u = job.CurrentModule.find('_');
      job.JobKind = u == std::string::npos ? "M_TAB" : job.CurrentModule.substr(u + 1);
      return "";
    };
    steps_.ReadDictTables = [this](const GenerationSettings&, JobContext& job) -> std::string {
      dict_tables_ = job.DictTables;
      return "";
    };
    steps_.RunSequence = [this](std::string_view kind, const GenerationSettings&, JobContext& job) -> std::string {
      sequences_.emplace_back(kind);
      job.AddStatusLine("Log status: step one.");
      if (job.CurrentModule == "FAILSTEP") return "Can not open /t/MTABVB_B.FRM";
      job.AddStatusLine("Log status: step two.");
      return "";
    };
  }

  void Request(const std::string& module_lines) {
    std::ofstream(dir_ / "PROJC.GEN", std::ios::binary) << "#|#DATASET=D\r\n" << module_lines;
  }
  std::string Log(const std::string& prefix) { return platform::ReadFileBytes(dir_ / (prefix + "C.LOG")).value_or("<none>"); }
  int LogCount() {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir_.path()))
      if (e.path().extension() == ".LOG") ++n;
    return n;
  }
  // The jobs that failed.
  std::vector<std::string> Run() { return generator::GenerateModules(settings_, steps_, ui_); }

  TempDir dir_;
  GenerationSettings settings_;
  GenerationSteps steps_;
  RecordingUi ui_;
  int resets_ = 0;
  std::string state_;
  std::vector<std::string> sequences_, dict_tables_;
};

TEST_F(JobLoopTest, EveryJobLogsUnderItsOwnNameAndAFailedReadDoesNotStopTheRun) {
  // The first job writes a success log; the second is not found before its
  // short name is known and must not overwrite the first job's log.
  Request("#|#MODULE=CUSTOMER\r\n#|#MODULE=UNKNOWNMOD\r\n#|#MODULE=ORDERS\r\n");
  EXPECT_EQ(Run(), std::vector<std::string>{"UNKNOWNMOD"});
  EXPECT_EQ(resets_, 3);
  EXPECT_EQ(Log("cust").rfind("Code Generation ok.\r\n", 0), 0u) << Log("cust");
  EXPECT_EQ(Log("unknownmod"),
            "Errors during Code Generation.\r\nError in procedure qvd_screen_general_GetRec.\r\nno row\r\n");
  EXPECT_EQ(Log("orde").rfind("Code Generation ok.\r\n", 0), 0u);
  EXPECT_NE(Log("orde").find("\r\nLog status: Design DB read and analyzed.\r\nLog status: step one.\r\n"
                             "Log status: step two.\r\n"),
            std::string::npos)
      << Log("orde");
  EXPECT_EQ(LogCount(), 3);
  EXPECT_EQ(sequences_, (std::vector<std::string>{"M_TAB", "M_TAB"}));
  EXPECT_EQ(ui_.progress, (std::vector<std::string>{" Generating Module 'CUSTOMER' ( 1 of  3)",
                                                     " Generating Module 'UNKNOWNMOD' ( 2 of  3)",
                                                     " Generating Module 'ORDERS' ( 3 of  3)"}));
  EXPECT_EQ(ui_.main.front(), "Generating module CUSTOMER...");
  EXPECT_TRUE(ui_.boxes.empty());
}

// Short names as the script's reader gives them: the first four letters.
TEST_F(JobLoopTest, ARequestWhoseModulesShareAShortNameRunsNoJob) {
  steps_.ReadShortName = [](const GenerationSettings&, const std::string& module) {
    return module.rfind("UNKNOWN", 0) == 0 ? std::string() : module.substr(0, 4);
  };
  Request("#|#MODULE=CUSTOMER\r\n#|#MODULE=ORDERS\r\n#|#MODULE=cusTARD\r\n");
  EXPECT_EQ(Run(), std::vector<std::string>{"PROJ"});
  EXPECT_EQ(resets_, 0);
  EXPECT_EQ(Log("PROJ"), "Errors during Code Generation.\r\nDesign modules CUSTOMER and cusTARD have one short name, "
                         "'cust' (letter case aside): each would write the files of the other. No module of the "
                         "request is generated.\r\n");
  EXPECT_EQ(LogCount(), 1);
  // Modules without a definition, and one module named twice, are no clash.
  Request("#|#MODULE=CUSTOMER\r\n#|#MODULE=UNKNOWNA\r\n#|#MODULE=UNKNOWNB\r\n#|#MODULE=customer\r\n");
  EXPECT_EQ(Run(), (std::vector<std::string>{"UNKNOWNA", "UNKNOWNB"}));
  EXPECT_EQ(resets_, 4);
}

TEST_F(JobLoopTest, AFailedStepLogsItsMessageAndOnlyItsOwnStatusLines) {
  Request("#|#MODULE=CUSTOMER\r\n#|#MODULE=FAILSTEP\r\n");
  EXPECT_EQ(Run(), std::vector<std::string>{"FAILSTEP"});
  EXPECT_EQ(Log("fail"),
            "Errors during Code Generation.\r\nCan not open /t/MTABVB_B.FRM\r\n"
            "Log status: Design DB read and analyzed.\r\nLog status: step one.\r\n");
}

TEST_F(JobLoopTest, AnUnexpectedFaultLogsAndEndsTheRun) {
  Request("#|#MODULE=CUSTOMER\r\n#|#MODULE=THROW\r\n#|#MODULE=ORDERS\r\n");
  EXPECT_EQ(Run(), std::vector<std::string>{"THROW"});
  EXPECT_EQ(Log("throw"), "Errors during Code Generation.\r\n\r\n");
  EXPECT_EQ(Log("orde"), "<none>");
  EXPECT_EQ(resets_, 2);
}

TEST_F(JobLoopTest, NamesThatCannotNameAFileAreRefusedAndNothingIsWritten) {
  // A NUL would cut the log's name short at "x" ... or, read on, turn it into
  // an existing file of the folder; a control byte would become part of a
  // file name; a slash would lead into another folder.
  std::ofstream(dir_ / "mtabmain.frm", std::ios::binary) << "VERSION 4.00\r\n";
  static const char kNul[] = "#|#MODULE=x\0#|#MODULE=mtabmain.frm\0x\r\n";
  Request(std::string(kNul, sizeof kNul - 1) +
          "#|#MODULE=x\x01\xffy\r\n#|#MODULE=sub/cust\r\n#|#MODULE=CUSTOMER\r\n");
  EXPECT_EQ(Run(), (std::vector<std::string>{"x\\x00#|#MODULE=mtabmain.frm\\x00x", "x\\x01\\xffy", "sub/cust"}));
  EXPECT_EQ(ui_.boxes,
            (std::vector<std::string>{
                "Design module x\\x00#|#MODULE=mtabmain.frm\\x00x is not generated: its name holds characters that a "
                "design module name cannot hold.",
                "Design module x\\x01\\xffy is not generated: its name holds characters that a design module name "
                "cannot hold.",
                "Design module sub/cust is not generated: its name holds characters that a design module name cannot "
                "hold."}));
  EXPECT_EQ(resets_, 1);  // only CUSTOMER was read
  EXPECT_EQ(platform::ReadFileBytes(dir_ / "mtabmain.frm"), "VERSION 4.00\r\n");
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(dir_.path())) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"PROJC.GEN", "custC.LOG", "mtabmain.frm"}));

  // A short name from the design database is held to the same rule: the
  // job fails and logs under its module's name.
  ui_.boxes.clear();
  auto read = steps_.ReadDesignModule;
  steps_.ReadDesignModule = [read](const GenerationSettings& s, JobContext& job) {
    std::string message = read(s, job);
    job.ModulePrefix = "c:\x02";
    return message;
  };
  Request("#|#MODULE=ORDERS\r\n");
  EXPECT_EQ(Run(), std::vector<std::string>{"ORDERS"});
  EXPECT_EQ(Log("orders"),
            "Errors during Code Generation.\r\nThe short name c:\\x02 of design module ORDERS holds characters that a "
            "file name cannot hold.\r\n");
  EXPECT_TRUE(sequences_.size() == 1u);  // CUSTOMER's only
}

// A blank short name and a dataset name that cannot name a file are refused
// with a message, before any step runs or any file is written.
TEST_F(JobLoopTest, ABlankShortNameAndADatasetThatCannotNameAFileAreRefused) {
  auto read = steps_.ReadDesignModule;
  steps_.ReadDesignModule = [read](const GenerationSettings& s, JobContext& job) {
    std::string message = read(s, job);
    if (job.CurrentModule == "BLANK") job.ModulePrefix = "   ";
    if (job.CurrentModule == "EMPTY") job.ModulePrefix.clear();
    return message;
  };
  Request("#|#MODULE=BLANK\r\n#|#MODULE=EMPTY\r\n#|#MODULE=CUSTOMER\r\n");
  EXPECT_EQ(Run(), (std::vector<std::string>{"BLANK", "EMPTY"}));
  EXPECT_EQ(Log("blank"), "Errors during Code Generation.\r\nDesign module BLANK has no short name (PC_SHORTNAME): its "
                          "files are named by it.\r\n");
  EXPECT_EQ(Log("empty").rfind("Errors during Code Generation.\r\nDesign module EMPTY has no short name", 0), 0u);
  EXPECT_EQ(sequences_, std::vector<std::string>{"M_TAB"});  // CUSTOMER's only

  for (const char* dataset : {"../X", "a\\b", "x\x01"}) {
    SCOPED_TRACE(dataset);
    sequences_.clear();
    settings_.Dataset = dataset;
    Request("#|#MODULE=DICTIONARY_OBJECT\r\n#|#MODULE=car\r\n");
    EXPECT_EQ(Run(), std::vector<std::string>{"DICTIONARY_OBJECT"});
    EXPECT_EQ(Log("PROJ"), "Errors during Code Generation.\r\nThe dataset name " + generator::ShownText(dataset) +
                               " holds characters that a file name cannot hold: the dictionary class is not "
                               "generated.\r\n");
    EXPECT_TRUE(sequences_.empty());
  }
  EXPECT_FALSE(fs::exists(dir_.path().parent_path() / "XY.CLS"));
}

TEST_F(JobLoopTest, BlankModulesAreNotJobsAndNoModuleMeansNoLog) {
  Request("#|#MODULE=  \r\n#|#DATASET=X\r\n");
  Run();
  EXPECT_EQ(LogCount(), 0);
  EXPECT_EQ(resets_, 0);
  Request("#|#MODULE=\r\n#|#MODULE=CUSTOMER\r\n");
  Run();
  EXPECT_EQ(ui_.progress, (std::vector<std::string>{" Generating Module 'CUSTOMER' ( 1 of  1)"}));
}

TEST_F(JobLoopTest, DispatchByKindAndTemplateVersion) {
  struct Case {
    const char* module;
    const char* version;
    std::vector<std::string> sequences;
  } cases[] = {
      {"MODA_M_TAB", "VB4", {"M_TAB"}},
      {"MODB_S_TAB", "VB432", {"S_TAB"}},
      {"MODC_M_TAB", "VBS20", {"M_TABWEB"}},
      {"MODD_S_TAB", "VBS20", {}},  // a select module of a web run: no step, success
      {"MODE_M_CHA", "VB4", {}},    // other building blocks: no step, success
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module);
    sequences_.clear();
    settings_.TemplateVersion = c.version;
    Request(std::string("#|#MODULE=") + c.module + "\r\n");
    Run();
    EXPECT_EQ(sequences_, c.sequences);
    std::string prefix = platform::ToLowerAscii(std::string(c.module).substr(0, 4));
    EXPECT_EQ(Log(prefix).rfind("Code Generation ok.\r\n", 0), 0u) << Log(prefix);
  }
}

// The reads and the step sequence of every job get a way to let the
// windows run; it runs the user interface's event pump.
TEST_F(JobLoopTest, AJobsReadAndStepsLetTheUserInterfaceRun) {
  settings_.Dataset = "DEMO";
  int read_pumps = 0, sequence_pumps = 0;
  auto pump = [this](JobContext& job, int& count) {
    ASSERT_TRUE(job.pump_events);
    const int before = ui_.pumps;
    job.pump_events();
    EXPECT_EQ(ui_.pumps, before + 1);
    ++count;
  };
  const auto read_dict = steps_.ReadDictTables;
  steps_.ReadDictTables = [&](const GenerationSettings& s, JobContext& job) {
    pump(job, read_pumps);
    return read_dict(s, job);
  };
  const auto read_module = steps_.ReadDesignModule;
  steps_.ReadDesignModule = [&](const GenerationSettings& s, JobContext& job) {
    pump(job, read_pumps);
    return read_module(s, job);
  };
  const auto sequence = steps_.RunSequence;
  steps_.RunSequence = [&](std::string_view kind, const GenerationSettings& s, JobContext& job) {
    pump(job, sequence_pumps);
    return sequence(kind, s, job);
  };
  for (const char* request : {"#|#MODULE=DICTIONARY_OBJECT\r\n#|#MODULE=car\r\n", "#|#MODULE=ORDMOD\r\n"}) {
    SCOPED_TRACE(request);
    read_pumps = sequence_pumps = 0;
    Request(request);
    EXPECT_TRUE(Run().empty());
    EXPECT_EQ(read_pumps, 1);
    EXPECT_EQ(sequence_pumps, 1);
  }
}

TEST_F(JobLoopTest, DictionaryJobRunsOnceOverTheTablesThatFollow) {
  settings_.Dataset = "DEMO";  // the class is DEMOY.CLS
  Request("#|#MODULE=DICTIONARY_OBJECT\r\n#|#MODULE=car\r\n#|#MODULE=customer\r\n");
  Run();
  EXPECT_EQ(dict_tables_, (std::vector<std::string>{"car", "customer"}));
  EXPECT_EQ(sequences_, (std::vector<std::string>{"DICTIONARY_OBJECT"}));
  EXPECT_EQ(ui_.progress, (std::vector<std::string>{" Generating DictionaryField Object..."}));
  EXPECT_EQ(ui_.main.front(), "Generating DictionaryField Object...");
  std::string log = Log("PROJ");
  EXPECT_EQ(log.rfind("Code Generation ok.\r\n", 0), 0u);
  EXPECT_EQ(log.find("environment"), std::string::npos);
  EXPECT_EQ(LogCount(), 1);

  // Anywhere else, or in other case, it is a module name like any other.
  dict_tables_.clear();
  ui_.progress.clear();
  Request("#|#MODULE=dictionary_object\r\n#|#MODULE=DICTIONARY_OBJECT\r\n");
  Run();
  EXPECT_TRUE(dict_tables_.empty());
  EXPECT_EQ(ui_.progress, (std::vector<std::string>{" Generating Module 'dictionary_object' ( 1 of  2)",
                                                     " Generating Module 'DICTIONARY_OBJECT' ( 2 of  2)"}));
}

TEST_F(JobLoopTest, MissingRequestGivesOneFailureLogUnderTheProjectName) {
  Run();
  EXPECT_EQ(Log("PROJ"), "Errors during Code Generation.\r\nCan not open " + settings_.ClientSourceDir + "PROJC.GEN\r\n");
  EXPECT_EQ(resets_, 0);
}

TEST_F(JobLoopTest, AnUnwritableLogIsShownAndTheNextJobRuns) {
  Request("#|#MODULE=CUSTOMER\r\n#|#MODULE=ORDERS\r\n");
  fs::create_directory(dir_ / "custC.LOG");  // a folder where the log goes
  Run();
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_NE(ui_.boxes[0].find("custC.LOG"), std::string::npos);
  EXPECT_EQ(Log("orde").rfind("Code Generation ok.", 0), 0u);
}

TEST_F(JobLoopTest, FileModesFollowTheEarlierFiles) {
  settings_.GenMode = "OLD";
  settings_.TemplateVersion = "VB432";
  settings_.ServerEnv = "QYP01";
  settings_.ServerSourceDir = dir_.path().string() + "\\";
  JobContext job;
  job.ModulePrefix = "cust";
  job.JobKind = "S_TAB";
  generator::DecideFileModes(settings_, job);
  EXPECT_EQ(job.JobMode, "NEW");  // no earlier C.BAS
  for (int i = 0; i < generator::kJobFileCount; ++i) EXPECT_EQ(job.FileMode(static_cast<generator::JobFile>(i)), "NEW");

  for (const char* f : {"CUSTC.BAS", "custb.frm", "custT.TDF", "custR.sco", "custW.SCO"})
    std::ofstream(dir_ / f) << "x";
  generator::DecideFileModes(settings_, job);
  EXPECT_EQ(job.JobMode, "OLD");
  using generator::JobFile;
  EXPECT_EQ(job.FileMode(JobFile::ControlModule), "OLD");
  EXPECT_EQ(job.FileMode(JobFile::Form), "OLD");
  EXPECT_EQ(job.FileMode(JobFile::DatabaseModule), "NEW");
  EXPECT_EQ(job.FileMode(JobFile::TaskFile), "OLD");
  EXPECT_EQ(job.FileMode(JobFile::ReadServer), "OLD");
  EXPECT_EQ(job.FileMode(JobFile::WriteServer), "NEW");  // tested for M_TAB only
  EXPECT_EQ(job.ServerExtensions, (std::array<std::string, 4>{"TDF", "QZV", "COP", "SCO"}));

  // A ServerOnly project never looks at the form.
  settings_.ProjectType = "ServerOnly";
  generator::DecideFileModes(settings_, job);
  EXPECT_EQ(job.FileMode(JobFile::Form), "NEW");
}

}  // namespace
