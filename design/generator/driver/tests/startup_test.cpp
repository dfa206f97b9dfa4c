#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "design/generator/driver/command_line.h"
#include "design/generator/driver/generation_constants.h"
#include "design/generator/driver/startup.h"
#include "design/generator/driver/tests/recording_ui.h"
#include "platform/base/text.h"
#include "platform/testing/testing.h"

namespace {

namespace fs = std::filesystem;
using generator::GenerationSettings;
using generator::JobContext;
using generator::testing::RecordingUi;
using platform::testing::TempDir;

class FakeDatabase : public generator::DesignDatabase {
 public:
  int Connect(const GenerationSettings& s, std::string& user, std::string& password) override {
    ++connects;
    data_source = s.DataSource;
    this->user = user;
    this->password = password;
    return connect_result;
  }
  int Disconnect() override {
    ++disconnects;
    return disconnect_result;
  }
  std::string ConnectionErrorText() override { return "\n henv: 28000, 1, login refused"; }

  int connect_result = 0, disconnect_result = 0, connects = 0, disconnects = 0;
  std::string data_source, user, password;
};

// The read end of a pipe that holds `text` and is closed for writing.
class InputPipe {
 public:
  explicit InputPipe(const std::string& text) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    EXPECT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fds[1]);
    fd_ = fds[0];
  }
  ~InputPipe() { ::close(fd_); }
  int fd() const { return fd_; }

 private:
  int fd_;
};

class StartupTest : public ::testing::Test {
 protected:
  StartupTest() {
    steps_.ResetDesignIndexes = [] {};
    steps_.ReadDesignModule = [](const GenerationSettings&, JobContext& job) -> std::string {
      job.ModulePrefix = platform::ToLowerAscii(job.CurrentModule);
      job.JobKind = "M_CHA";
      return "";
    };
    steps_.ReadDictTables = [](const GenerationSettings&, JobContext&) -> std::string { return ""; };
    steps_.RunSequence = [](std::string_view, const GenerationSettings&, JobContext&) -> std::string { return ""; };
  }

  void Request(const std::string& extra = "#|#DATASET=DEMO\r\n") {
    std::ofstream(dir_ / "PROJC.GEN", std::ios::binary)
        << "#|#MODULE=CUST\r\n#|#DATASOURCE=demo-dsn\r\n#|#USERNAME=scott\r\n" << extra;
  }

  int Run(const std::string& command_line, const std::string& stdin_text) {
    InputPipe in(stdin_text);
    generator::StartInput input;
    input.CommandLine = command_line;
    input.PasswordFd = in.fd();
    input.AcquireSingleInstance = [this] { return !other_instance_; };
    return generator::RunGenerator(input, ui_, db_, steps_);
  }
  std::string CommandLine() const { return "PROJ,," + dir_.path().string(); }

  TempDir dir_;
  FakeDatabase db_;
  generator::GenerationSteps steps_;
  RecordingUi ui_;
  bool other_instance_ = false;
};

TEST_F(StartupTest, RunsTheJobsWithThePasswordFromStandardInputAndNeverWritesIt) {
  Request();
  EXPECT_EQ(Run(CommandLine(), "S3cr#t-pw\r\nmore input\r\n"), generator::kExitDone);
  EXPECT_EQ(db_.connects, 1);
  EXPECT_EQ(db_.data_source, "demo-dsn");
  EXPECT_EQ(db_.user, "scott");
  EXPECT_EQ(db_.password, "S3cr#t-pw");
  EXPECT_EQ(db_.disconnects, 1);
  EXPECT_EQ(platform::ReadFileBytes(dir_ / "custC.LOG").value_or("").rfind("Code Generation ok.", 0), 0u);
  EXPECT_TRUE(ui_.boxes.empty());
  EXPECT_TRUE(ui_.prompts.empty());
  for (const auto& e : fs::directory_iterator(dir_.path()))
    EXPECT_EQ(platform::ReadFileBytes(e.path()).value_or("").find("S3cr#t-pw"), std::string::npos) << e.path();
  for (const auto& t : ui_.progress) EXPECT_EQ(t.find("S3cr#t-pw"), std::string::npos);
}

TEST_F(StartupTest, WithoutADatasetTheShutDownSkipsTheDisconnect) {
  Request("");
  EXPECT_EQ(Run(CommandLine(), "pw\n"), generator::kExitDone);
  EXPECT_EQ(db_.connects, 1);
  EXPECT_EQ(db_.disconnects, 0);
  EXPECT_TRUE(fs::exists(dir_ / "custC.LOG"));
}

TEST_F(StartupTest, AMissingRequestIsShownAndNothingConnects) {
  EXPECT_EQ(Run(CommandLine(), "pw\r\n"), generator::kExitWithMessage);
  EXPECT_EQ(ui_.boxes, (std::vector<std::string>{"Can not open " + dir_.path().string() + "\\PROJC.GEN"}));
  EXPECT_EQ(db_.connects, 0);
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_F(StartupTest, ARefusedConnectShowsTheErrorTextAndRunsNoJob) {
  Request();
  db_.connect_result = -1;
  EXPECT_EQ(Run(CommandLine(), "wrong\r\n"), generator::kExitWithMessage);
  EXPECT_EQ(ui_.boxes, (std::vector<std::string>{"\n henv: 28000, 1, login refused"}));
  EXPECT_EQ(db_.disconnects, 0);
  EXPECT_FALSE(fs::exists(dir_ / "custC.LOG"));
}

TEST_F(StartupTest, ARunWithAFailedJobEndsWithAFailureStatusAndNamesTheJob) {
  Request("#|#MODULE=ORDERS\r\n#|#MODULE=ITEMS\r\n#|#DATASET=DEMO\r\n");
  steps_.RunSequence = [](std::string_view, const GenerationSettings&, JobContext& job) -> std::string {
    return job.CurrentModule == "CUST" ? "" : "Can not open C:\\T\\MTABVB_B.FRM";
  };
  steps_.ReadDesignModule = [](const GenerationSettings&, JobContext& job) -> std::string {
    job.ModulePrefix = platform::ToLowerAscii(job.CurrentModule);
    job.JobKind = "M_TAB";
    return "";
  };
  EXPECT_EQ(Run(CommandLine(), "pw\r\n"), generator::kExitWithMessage);
  EXPECT_TRUE(ui_.boxes.empty());  // a failed job shows nothing: its log tells
  EXPECT_EQ(ui_.summaries, (std::vector<std::string>{"Code generation failed for ORDERS, ITEMS; the logs in " +
                                                     dir_.path().string() + "\\ say why."}));
  EXPECT_EQ(platform::ReadFileBytes(dir_ / "ordersC.LOG").value_or("").rfind("Errors during Code Generation.", 0), 0u);
  EXPECT_EQ(db_.disconnects, 1);
}

TEST_F(StartupTest, AFailedDisconnectIsShown) {
  Request();
  db_.disconnect_result = -1;
  EXPECT_EQ(Run(CommandLine(), "pw\r\n"), generator::kExitWithMessage);
  EXPECT_EQ(ui_.boxes.size(), 1u);
  EXPECT_TRUE(fs::exists(dir_ / "custC.LOG"));
}

TEST_F(StartupTest, ASecondInstanceEndsAtOnceWithoutAWord) {
  Request();
  other_instance_ = true;
  EXPECT_EQ(Run(CommandLine(), "pw\r\n"), generator::kExitAlreadyRunning);
  EXPECT_EQ(db_.connects, 0);
  EXPECT_TRUE(ui_.boxes.empty());
  EXPECT_TRUE(ui_.progress.empty());
  EXPECT_FALSE(fs::exists(dir_ / "custC.LOG"));
}

TEST_F(StartupTest, AManualStartAsksForWhatIsMissing) {
  Request();
  ui_.answers = {std::string("PROJ"), dir_.path().string(), std::string("typed")};
  EXPECT_EQ(Run("", ""), generator::kExitDone);
  EXPECT_EQ(ui_.prompts, (std::vector<std::string>{
                             "No Project Name has been received. Please enter Project Name:",
                             "No VB source code directory has been received. Please enter path:",
                             "No password has been received. Please enter password:"}));
  EXPECT_EQ(ui_.masks, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(db_.password, "typed");
  EXPECT_TRUE(fs::exists(dir_ / "custC.LOG"));
}

TEST_F(StartupTest, NothingIsAskedWhenAnyValueCameFromOutside) {
  Request();
  EXPECT_EQ(Run("", "pw\r\n"), generator::kExitWithMessage);  // no project, no folder: "\PROJC.GEN" is missing
  EXPECT_TRUE(ui_.prompts.empty());
  // Cancelled dialogs leave their values empty.
  ui_.boxes.clear();
  EXPECT_EQ(Run("   ", ""), generator::kExitWithMessage);
  EXPECT_EQ(ui_.prompts.size(), 3u);
  EXPECT_EQ(ui_.boxes, (std::vector<std::string>{"Can not open \\C.GEN"}));
}

TEST(PasswordLine, FirstLineOfTheInputOnly) {
  struct Case {
    const char* input;
    const char* password;
  } cases[] = {
      {"pw\r\nrest", "pw"}, {"pw\nrest", "pw"}, {"pw", "pw"}, {"", ""}, {"\r\nx", ""}, {"a b,c\r\n", "a b,c"},
  };
  for (const auto& c : cases) {
    InputPipe in(c.input);
    EXPECT_EQ(generator::ReadPasswordLine(in.fd()), c.password) << c.input;
  }
  EXPECT_EQ(generator::ReadPasswordLine(-1), "");
}

}  // namespace

namespace {

TEST(GenerationConstants, LargeTopsAlternateFromZeroForEachRun) {
  generator::ResetGenerationConstants();
  EXPECT_EQ(generator::TakeLargeFieldTop(), 0);
  EXPECT_EQ(generator::TakeLargeFieldTop(), 100);
  EXPECT_EQ(generator::TakeLargeFieldTop(), 0);
  generator::ResetGenerationConstants();
  EXPECT_EQ(generator::TakeLargeFieldTop(), 0);
}

}  // namespace
