// The generator in its windows: the clipboard emptied at the start, the
// progress window shown for the run with the progress in its panel, the
// main window's panel set, message boxes and the password dialog titled
// "PRAVIK Generator", and the progress window closed at the end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "design/generator/driver/startup.h"
#include "design/generator/driver/windows_ui.h"
#include "platform/base/text.h"
#include "platform/forms/app.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/runtime.h"
#include "platform/forms/user.h"
#include "platform/testing/testing.h"

namespace {

namespace forms = platform::forms;
using generator::GenerationSettings;
using generator::JobContext;
using ::testing::ElementsAre;

class RefusingDatabase : public generator::DesignDatabase {
 public:
  int Connect(const GenerationSettings&, std::string&, std::string& password) override {
    this->password = password;
    forms::GetJournal().Add(forms::JournalKind::Note, "connect");
    return refuse ? 1 : 0;
  }
  int Disconnect() override {
    forms::GetJournal().Add(forms::JournalKind::Note, "disconnect");
    return 0;
  }
  std::string ConnectionErrorText() override { return "login refused"; }
  bool refuse = false;
  std::string password;
};

class GeneratorWindowsTest : public ::testing::Test {
 protected:
  GeneratorWindowsTest() {
    forms::ResetRuntime();
    steps_.ResetDesignIndexes = [] {};
    steps_.ReadDesignModule = [this](const GenerationSettings&, JobContext& job) -> std::string {
      // What a person sees while a job runs.
      seen_.push_back(status_.Visible() ? "progress: " + status_.status_bar_info.Caption : "no progress window");
      seen_.push_back("main: " + main_.status_bar_info.Caption);
      job.ModulePrefix = platform::ToLowerAscii(job.CurrentModule);
      job.JobKind = "M_CHA";
      return "";
    };
    steps_.ReadDictTables = [](const GenerationSettings&, JobContext&) -> std::string { return ""; };
    steps_.RunSequence = [](std::string_view, const GenerationSettings&, JobContext&) -> std::string { return ""; };
    forms::Clipboard().SetText("left over");
  }
  ~GeneratorWindowsTest() override { forms::ResetRuntime(); }

  void Request(const std::string& more = "") {
    std::ofstream(dir_ / "PROJC.GEN", std::ios::binary)
        << "#|#MODULE=CUST\r\n#|#MODULE=ORDERS\r\n#|#DATASOURCE=demo-dsn\r\n#|#USERNAME=scott\r\n" << more;
  }
  // A run in the windows, started with `command_line` and `password` on
  // standard input, the user's answers given beforehand.
  int Run(const std::string& command_line, const std::string& password) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    EXPECT_EQ(::write(fds[1], password.data(), password.size()), static_cast<ssize_t>(password.size()));
    ::close(fds[1]);
    generator::StartInput input;
    input.CommandLine = command_line;
    input.PasswordFd = fds[0];
    int status = -1;
    generator::WindowsUi ui(main_, status_, {[this] { ++pumped_; }, [this] { ++system_clears_; }});
    user_.Run([&] {
      main_.Load();
      status = generator::RunGenerator(input, ui, db_, steps_);
    });
    ::close(fds[0]);
    return status;
  }

  platform::testing::TempDir dir_;
  forms::ScriptedUser user_{forms::kManualClock};
  generator::GeneratorMainWindow main_;
  generator::GenStatusWindow status_;
  RefusingDatabase db_;
  generator::GenerationSteps steps_;
  std::vector<std::string> seen_;
  int pumped_ = 0, system_clears_ = 0;
};

TEST_F(GeneratorWindowsTest, ARunShowsItsProgressInTheProgressWindowAndClosesIt) {
  Request();
  EXPECT_EQ(Run("PROJ,," + dir_.path().string(), "pw\n"), generator::kExitDone);
  EXPECT_THAT(seen_, ElementsAre("progress:  Generating Module 'CUST' ( 1 of  2)", "main: Generating module CUST...",
                                 "progress:  Generating Module 'ORDERS' ( 2 of  2)",
                                 "main: Generating module ORDERS..."));
  EXPECT_EQ(main_.status_bar_info.Caption, "Ready");
  // The clipboard is empty from the start, the system's too.
  EXPECT_FALSE(forms::Clipboard().GetFormat(forms::vbCFText));
  EXPECT_EQ(system_clears_, 1);
  EXPECT_GT(pumped_, 0);
  // The progress window came and went; the main window is never shown.
  EXPECT_FALSE(status_.Loaded());
  EXPECT_FALSE(main_.Visible());
  // Both windows carry the generator's icon.
  for (const forms::Form* form : {static_cast<const forms::Form*>(&main_), static_cast<const forms::Form*>(&status_)}) {
    ASSERT_TRUE(form->Icon) << form->name();
    EXPECT_EQ(form->Icon->name, "img_generate") << form->name();
  }
  const auto events = forms::GetJournal().Events("gen_status");
  EXPECT_EQ(events.front(), "gen_status.Load");
  EXPECT_EQ(events.back(), "gen_status.Unload");
  EXPECT_TRUE(forms::GetJournal().Texts(forms::JournalKind::Box).empty());
}

// Connect and disconnect run under the hourglass; the progress window goes
// before the shut-down disconnects.
TEST_F(GeneratorWindowsTest, TheHourglassShowsWhileConnectingAndDisconnectingAfterTheProgressWindowCloses) {
  Request("#|#DATASET=designdb\r\n");
  EXPECT_EQ(Run("PROJ,," + dir_.path().string(), "pw\n"), generator::kExitDone);
  std::vector<std::string> seen;
  for (const forms::JournalEntry& e : forms::GetJournal().entries())
    if (e.text.rfind("Screen.MousePointer ", 0) == 0 || e.text == "connect" || e.text == "disconnect" ||
        e.text == "gen_status.Unload")
      seen.push_back(e.text);
  EXPECT_THAT(seen, ElementsAre("Screen.MousePointer 11", "connect", "Screen.MousePointer 0", "gen_status.Unload",
                                "Screen.MousePointer 11", "disconnect", "Screen.MousePointer 0"));
  EXPECT_EQ(forms::Screen().MousePointer(), forms::vbDefault);
}

TEST_F(GeneratorWindowsTest, MessagesAndTheAskedPasswordAreWindowsTitledWithTheGenerator) {
  // A request that is not there: one message box, and the run ends.
  user_.Answer(forms::vbOK, "Can not open " + dir_.path().string() + "\\PROJC.GEN");
  EXPECT_EQ(Run("PROJ,," + dir_.path().string(), "pw\n"), generator::kExitWithMessage);
  EXPECT_FALSE(status_.Loaded());
  ASSERT_EQ(forms::GetJournal().Texts(forms::JournalKind::Box).size(), 1u);
  EXPECT_NE(forms::GetJournal().Texts(forms::JournalKind::Box)[0].find("PRAVIK Generator"), std::string::npos)
      << forms::GetJournal().Texts(forms::JournalKind::Box)[0];

}

TEST_F(GeneratorWindowsTest, StartedWithoutAnythingItAsksThePasswordInADialogThatHidesIt) {
  // The project and folder are asked in input boxes, the password in a
  // dialog that shows no character of it.
  Request();
  db_.refuse = true;
  user_.Input("PROJ", "No Project Name has been received. Please enter Project Name:")
      .Input(dir_.path().string(), "No VB source code directory has been received. Please enter path:")
      .Check([] {
        forms::Form* dialog = forms::ActiveForm();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->name(), "gen_input");
        EXPECT_EQ(dialog->Caption, "PRAVIK Generator");
        EXPECT_EQ(static_cast<forms::TextBox&>(dialog->Ctl("text")).PasswordChar, "*");
        EXPECT_EQ(static_cast<forms::Label&>(dialog->Ctl("prompt")).Caption,
                  "No password has been received. Please enter password:");
      })
      .Type("S3cr#t")
      .Enter()
      .Answer(forms::vbOK, "login refused");
  EXPECT_EQ(Run("", ""), generator::kExitWithMessage);
  EXPECT_EQ(db_.password, "S3cr#t");
  EXPECT_FALSE(status_.Loaded());
  // The typed password is in no record of the run.
  for (const auto& e : forms::GetJournal().Events()) EXPECT_EQ(e.find("S3cr#t"), std::string::npos) << e;
  // The generator's window comes to the front once, before the first
  // question, and again for the message box.
  std::vector<std::string> seen;
  for (const forms::JournalEntry& e : forms::GetJournal().entries()) {
    if (e.kind == forms::JournalKind::Shell) seen.push_back(e.text);
    if (e.kind == forms::JournalKind::Input || e.kind == forms::JournalKind::Box) seen.push_back("asked");
  }
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0], "AppActivate PRAVIK Generator");
  EXPECT_EQ(seen[1], "asked");
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "AppActivate PRAVIK Generator"), 2);
}

}  // namespace
