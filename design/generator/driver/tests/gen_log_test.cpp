#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

#include "design/generator/driver/gen_log.h"
#include "platform/base/text.h"
#include "platform/testing/testing.h"

namespace {

namespace fs = std::filesystem;
using generator::GenerationSettings;
using generator::JobContext;
using platform::testing::ScopedEnv;
using platform::testing::TempDir;
using std::chrono::system_clock;

// Times of day in UTC, so the texts do not depend on the machine's zone.
class GenLogTest : public ::testing::Test {
 protected:
  GenLogTest() : tz_("TZ", "UTC") { tzset(); }
  ~GenLogTest() override { tzset(); }

  static system_clock::time_point At(int day, int h, int m, int s) {
    return system_clock::time_point{} + std::chrono::hours(24 * day + h) + std::chrono::minutes(m) +
           std::chrono::seconds(s);
  }

  GenerationSettings Settings() const {
    GenerationSettings s;
    s.ProjectName = "DEMOPROJ";
    s.Dataset = "DEMO";
    s.ClientSourceDir = dir_.path().string() + "\\";
    s.ServerSourceDir = (dir_.path() / "srv").string() + "\\";
    s.GenMode = "NEW";
    s.TemplateVersion = "VB4";
    s.PlainServerEnv = "Y";
    return s;
  }

  JobContext Job(const char* prefix = "cust") const {
    JobContext job;
    job.CurrentModule = "CUSTOMER";
    job.ModulePrefix = prefix;
    job.JobKind = "M_TAB";
    job.JobMode = "NEW";
    job.StartTime = At(3, 10, 0, 0);
    return job;
  }

  void Touch(const std::string& name) const { std::ofstream(dir_ / name) << "x"; }

  ScopedEnv tz_;
  TempDir dir_;
};

TEST_F(GenLogTest, SuccessLogIsByteExact) {
  JobContext job = Job();
  job.AddStatusLine("Log status: Design DB read and analyzed.");
  job.AddStatusLine("Log status: MTAB old info retrieved.");
  GenerationSettings s = Settings();
  std::string text = generator::SuccessLogText(s, job, At(3, 10, 0, 7));
  ASSERT_EQ(generator::WriteGenLog(s, "cust", text, job.LogStatusLines), "");
  EXPECT_EQ(platform::ReadFileBytes(dir_ / "custC.LOG"),
            "Code Generation ok.\r\n"
            "Started: 10:00:00. Ended: 10:00:07.\r\n"
            "Seconds:  7\r\n"
            "Code generated for environment: VB4 (16 bits) and ODBC.\r\n"
            "\r\n"
            "Input requested to be taken from code templates.\r\n"
            "Log status: Design DB read and analyzed.\r\n"
            "Log status: MTAB old info retrieved.\r\n");
}

TEST_F(GenLogTest, FailureLogsAreByteExact) {
  GenerationSettings s = Settings();
  JobContext job = Job();
  job.AddStatusLine("Log status: Design DB read and analyzed.");
  ASSERT_EQ(generator::WriteGenLog(s, "cust",
                                   generator::FailureLogText("Can not open /x/custC.BAS\r\nsecond line"),
                                   job.LogStatusLines),
            "");
  EXPECT_EQ(platform::ReadFileBytes(dir_ / "custC.LOG"),
            "Errors during Code Generation.\r\n"
            "Can not open /x/custC.BAS\r\nsecond line\r\n"
            "Log status: Design DB read and analyzed.\r\n");
  // The unexpected fault: an empty line where the message would stand.
  ASSERT_EQ(generator::WriteGenLog(s, "cust", generator::FailureLogText(""), ""), "");
  EXPECT_EQ(platform::ReadFileBytes(dir_ / "custC.LOG"), "Errors during Code Generation.\r\n\r\n");
}

TEST_F(GenLogTest, SecondsStayRightAcrossMidnight) {
  EXPECT_EQ(generator::SecondsText(At(3, 23, 59, 58), At(4, 0, 0, 3)), " 5");
  EXPECT_EQ(generator::SecondsText(At(3, 10, 0, 0), At(3, 10, 0, 0)), " 0");
  // Whole seconds of the times that the log shows.
  EXPECT_EQ(generator::SecondsText(At(3, 10, 0, 0) + std::chrono::milliseconds(900),
                                   At(3, 10, 0, 1) + std::chrono::milliseconds(100)),
            " 1");
  JobContext job = Job();
  job.StartTime = At(3, 23, 59, 58);
  std::string text = generator::SuccessLogText(Settings(), job, At(4, 0, 0, 3));
  EXPECT_NE(text.find("Started: 23:59:58. Ended: 00:00:03.\r\nSeconds:  5\r\n"), std::string::npos) << text;
}

struct EnvCase {
  const char* version;
  const char* requested;
  const char* server_env;
  const char* plain;
  const char* line;
};

TEST_F(GenLogTest, EnvironmentLineByVersionAndServer) {
  const EnvCase cases[] = {
      {"VB4", "VB4", "", "Y", "VB4 (16 bits) and ODBC."},
      {"VB432", "VB5", "QYX01", "N", "VB5 and OpenYLZ/PELXxp(NC)/VNX Cobol/Rdb."},
      {"VB432", "VB432", "QYX01", "Y", "VB4 (32 bits) and OpenYLZ/PELXxp/VNX Cobol/Rdb."},
      {"VB432", "VB432", "QYP01", "N", "VB4 (32 bits) and OpenYLZ/PELX/VNX Cobol/Rdb."},
      {"VBS20", "VBS20", "  ", "Y", "HTML and VBScript 2.0."},
      {"VBS20", "VBS20", "NTX12", "Y", "HTML and VBScript 2.0.WindowsNT/PELXxp/C/SQLServer."},
      {"VB3", "VB3", "NTX12", "N", "VB3 and WindowsNT/PELXxp(NC)/C/SQLServer."},
      {"", "", "TXX02", "Y", "VB3 and TarventUnix/PELXxp/VNX Cobol/Oracle."},
      {"VB4", "VB4", "TXX02", "N", "VB4 (16 bits) and TarventUnix/PELXxp(NC)/VNX Cobol/Oracle."},
      {"VB4", "VB4", "QYP01B", "Y", "VB4 (16 bits) and UNKNOWN."},
  };
  for (const auto& c : cases) {
    GenerationSettings s;
    s.TemplateVersion = c.version;
    s.RequestedTemplateVersion = c.requested;
    s.ServerEnv = c.server_env;
    s.PlainServerEnv = c.plain;
    EXPECT_EQ(generator::EnvironmentLine(s), std::string("Code generated for environment: ") + c.line);
  }
}

TEST_F(GenLogTest, OldModeNamesEveryFileThatStartsFromItsTemplate) {
  GenerationSettings s = Settings();
  s.GenMode = "OLD";
  s.TemplateVersion = "VB432";
  s.ServerEnv = "NTX12";
  JobContext job = Job();
  job.JobMode = "OLD";
  Touch("custC.BAS");
  Touch("custB.FRM");
  fs::create_directories(dir_ / "srv");
  std::ofstream(dir_ / "srv" / "custT.STD") << "x";  // found without regard to case
  generator::DecideFileModes(s, job);
  ASSERT_EQ(job.JobMode, "OLD");
  std::string text = generator::SuccessLogText(s, job, At(3, 10, 0, 1));
  // Files are named as the request's folders name them.
  const std::string d = s.ClientSourceDir, v = s.ServerSourceDir;
  EXPECT_EQ(text.substr(text.find("\r\n\r\n")),
            "\r\n\r\nInput requested to be taken from existing source code."
            "\r\nInput file '" + d + "custO.BAS' was not found. Code Templates are used as input for this file."
            "\r\nInput file '" + d + "custD.CLS' was not found. Code Templates are used as input for this file."
            "\r\nInput file '" + d + "custT.BAS' was not found. Code Templates are used as input for this file."
            "\r\nInput file '" + v + "custW.std' was not found. Code Templates are used as input for this file."
            "\r\nInput file '" + v + "custR.c' was not found. Code Templates are used as input for this file."
            "\r\nInput file '" + v + "custW.c' was not found. Code Templates are used as input for this file.");

  // Every file present: the body ends with the source text.
  Touch("custO.BAS");
  Touch("custD.CLS");
  Touch("custT.BAS");
  for (const char* f : {"custW.STD", "custR.C", "custW.C"}) std::ofstream(dir_ / "srv" / f) << "x";
  generator::DecideFileModes(s, job);
  text = generator::SuccessLogText(s, job, At(3, 10, 0, 1));
  EXPECT_EQ(text.substr(text.find("\r\n\r\n")), "\r\n\r\nInput requested to be taken from existing source code.");

  // A web job writes its layout and its page alone: only the page is named,
  // whatever the project type and server environment.
  s.TemplateVersion = "VBS20";
  for (const char* type : {"ClientServer", "ServerOnly"}) {
    s.ProjectType = type;
    fs::remove(dir_ / "custO.BAS");
    fs::remove(dir_ / "srv" / "custR.C");
    Touch("custL.ALX");
    generator::DecideFileModes(s, job);
    ASSERT_EQ(job.JobMode, "OLD");
    text = generator::SuccessLogText(s, job, At(3, 10, 0, 1));
    EXPECT_EQ(text.substr(text.find("\r\n\r\nInput")),
              "\r\n\r\nInput requested to be taken from existing source code."
              "\r\nInput file '" + d + "custH.HTM' was not found. Code Templates are used as input for this file.")
        << type;
  }
}

TEST_F(GenLogTest, MissingMainFileAndOtherModesName) {
  GenerationSettings s = Settings();
  s.GenMode = "OLD";
  JobContext job = Job();
  generator::DecideFileModes(s, job);  // no custC.BAS
  EXPECT_EQ(job.JobMode, "NEW");
  std::string text = generator::SuccessLogText(s, job, At(3, 10, 0, 1));
  EXPECT_EQ(text.substr(text.find("\r\n\r\n")),
            "\r\n\r\nInput requested to be taken from existing source code.\r\nInput file '" + s.ClientSourceDir +
                "custC.BAS' containing old design information, was not found. Code Templates are therefore used as "
                "input for all generated files.");

  // A mode that is neither OLD nor NEW: every file of the job is named.
  s.GenMode = "old";
  generator::DecideFileModes(s, job);
  text = generator::SuccessLogText(s, job, At(3, 10, 0, 1));
  EXPECT_NE(text.find("existing source code.\r\nInput file '"), std::string::npos);
  EXPECT_NE(text.find("custB.FRM' was not found."), std::string::npos);
  EXPECT_NE(text.find("custO.BAS' was not found."), std::string::npos);
}

TEST_F(GenLogTest, DictionaryJobHasNoEnvironmentLine) {
  GenerationSettings s = Settings();
  JobContext job = Job("DEMOPROJ");
  job.JobKind = "DICTIONARY_OBJECT";
  std::string text = generator::SuccessLogText(s, job, At(3, 10, 0, 2));
  EXPECT_EQ(text,
            "Code Generation ok.\r\nStarted: 10:00:00. Ended: 10:00:02.\r\nSeconds:  2\r\n\r\n"
            "Input requested to be taken from code template.");
  s.GenMode = "OLD";
  generator::DecideFileModes(s, job);
  text = generator::SuccessLogText(s, job, At(3, 10, 0, 2));
  EXPECT_NE(text.find("existing source code.\r\nInput file '" + s.ClientSourceDir +
                      "DEMOY.CLS' containing old design information, was not found. Code Template is therefore used "
                      "as input for the generated file."),
            std::string::npos)
      << text;
}

TEST_F(GenLogTest, WriterReplacesTheLogWhateverItsCase) {
  GenerationSettings s = Settings();
  std::ofstream(dir_ / "CUSTC.LOG") << "old";
  ASSERT_EQ(generator::WriteGenLog(s, "cust", "Code Generation ok.", ""), "");
  EXPECT_EQ(platform::ReadFileBytes(dir_ / "CUSTC.LOG"), "Code Generation ok.\r\n");
  EXPECT_FALSE(fs::exists(dir_ / "custC.LOG"));
  // Nothing but the log is left in the folder.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_.path())) ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(GenLogTest, WriterReportsWhatFailed) {
  GenerationSettings s = Settings();
  s.ClientSourceDir = (dir_.path() / "missing").string() + "\\";
  EXPECT_EQ(generator::WriteGenLog(s, "cust", "x", ""), "Can not open " + s.ClientSourceDir + "custC.LOG for output");
  // A name too long for the file system: the open fails, nothing was written.
  s = Settings();
  const std::string long_prefix(300, 'n');
  EXPECT_EQ(generator::WriteGenLog(s, long_prefix, "x", ""),
            "Can not open " + s.ClientSourceDir + long_prefix + "C.LOG for output");
  EXPECT_TRUE(fs::is_empty(dir_.path()));
  // A prefix never leads out of the client source folder.
  s = Settings();
  fs::create_directories(dir_ / "sub");
  std::string message = generator::WriteGenLog(s, "sub/x", "x", "");
  EXPECT_EQ(message.rfind("Can not open ", 0), 0u) << message;
  EXPECT_FALSE(fs::exists(dir_ / "sub" / "xC.LOG"));
  EXPECT_FALSE(generator::WriteGenLog(s, "..\\x", "x", "").empty());
  // Nor does it make a file whose name a control character cuts short or
  // garbles.
  EXPECT_EQ(generator::WriteGenLog(s, std::string("x\0#", 3), "x", ""),
            "Can not open " + s.ClientSourceDir + "x\\x00#C.LOG for output");
  EXPECT_FALSE(generator::WriteGenLog(s, "x\x01\xffy", "x", "").empty());
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_.path())) ++entries;
  EXPECT_EQ(entries, 1);  // the folder "sub"
}

}  // namespace
