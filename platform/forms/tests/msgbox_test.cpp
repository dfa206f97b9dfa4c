#include "platform/forms/msgbox.h"

#include <gtest/gtest.h>

#include "platform/forms/runtime.h"
#include "platform/forms/user.h"

namespace platform::forms {
namespace {

class FormsMsgBox : public ::testing::Test {
 protected:
  void SetUp() override { ResetRuntime(); }
};

TEST_F(FormsMsgBox, ScriptedUserAnswersYesNoBoxAndJournalRecordsIt) {
  ScriptedUser user{kManualClock};
  int answer = 0;
  user.Answer(vbNo, "Delete table 'ORDERS'?").Run([&] {
    answer = MsgBox("Delete table 'ORDERS'?", vbYesNo + vbQuestion + vbDefaultButton2, "PRAVIK, Builder");
  });
  EXPECT_EQ(answer, vbNo);
  ASSERT_EQ(GetJournal().boxes().size(), 1u);
  const BoxRecord& box = GetJournal().boxes()[0];
  EXPECT_EQ(box.title, "PRAVIK, Builder");
  EXPECT_EQ(box.buttons, vbYesNo + vbQuestion + vbDefaultButton2);
  EXPECT_EQ(box.result, vbNo);
}

TEST_F(FormsMsgBox, WrongTextUnexpectedBoxAndWrongButtonFail) {
  {
    ScriptedUser user{kManualClock};
    user.Answer(vbOK, "Saved.");
    EXPECT_THROW(user.Run([] { MsgBox("Not saved."); }), ScriptFailure);
  }
  {
    ScriptedUser user{kManualClock};
    EXPECT_THROW(MsgBox("Nobody expects this"), ScriptFailure);
  }
  {
    ScriptedUser user{kManualClock};
    user.Answer(vbYes, "Continue?");
    EXPECT_THROW(MsgBox("Continue?", vbOKCancel), ScriptFailure);
  }
  {
    // An answer scripted for a box that never comes is left over.
    ScriptedUser user{kManualClock};
    user.Answer(vbOK, "Done");
    EXPECT_THROW(user.Run(), ScriptFailure);
  }
}

// A program quicker than its script: the box that a wait step waits for is
// shown before that step begins. The wait is over then and the box goes to
// the answer after it; any other box is still unexpected.
TEST_F(FormsMsgBox, ABoxThatComesBeforeItsWaitBeganEndsTheWait) {
  {
    ScriptedUser user{kManualClock};
    bool waited = false;
    int answer = 0;
    user.DoAwaiting("await Code Generation finished", "Code Generation finished", [&] { waited = true; })
        .Answer(vbOK, "Code Generation finished successfully.")
        .Run([&] { answer = MsgBox("Code Generation finished successfully."); });
    EXPECT_EQ(answer, vbOK);
    EXPECT_FALSE(waited);
  }
  {
    // Shown while the wait runs, the box is answered by the step after it.
    ScriptedUser user{kManualClock};
    int answer = 0;
    user.DoAwaiting("await Code Generation finished", "Code Generation finished",
                    [&] { answer = MsgBox("Code Generation finished successfully."); })
        .Answer(vbOK, "Code Generation finished successfully.")
        .Run();
    EXPECT_EQ(answer, vbOK);
  }
  {
    ScriptedUser user{kManualClock};
    user.DoAwaiting("await Code Generation finished", "Code Generation finished", [] {})
        .Answer(vbOK, "Code Generation finished successfully.");
    EXPECT_THROW(user.Run([] { MsgBox("Code Generation failed."); }), ScriptFailure);
  }
}

TEST_F(FormsMsgBox, PrefixAnswerAndLineBreaksInPrompt) {
  ScriptedUser user{kManualClock};
  int answer = 0;
  user.AnswerStartingWith(vbYes, "CREATE TABLE failed for table 't'.\r\n").Run([&] {
    answer = MsgBox("CREATE TABLE failed for table 't'.\r\n\r\nError:\r\nno such thing", vbYesNo + vbExclamation);
  });
  EXPECT_EQ(answer, vbYes);
}

TEST_F(FormsMsgBox, HeadlessBoxTakesItsDefaultButton) {
  struct Case {
    int buttons;
    int expected;
  } cases[] = {
      {vbOKOnly, vbOK},
      {vbYesNo, vbYes},
      {vbYesNo + vbDefaultButton2, vbNo},
      {vbYesNoCancel + vbDefaultButton3, vbCancel},
      {vbOKCancel + vbDefaultButton3, vbOK},  // no third button: the first
      {vbAbortRetryIgnore + vbDefaultButton2 + vbCritical, vbRetry},
      {vbRetryCancel + vbInformation, vbRetry},
  };
  ASSERT_EQ(CurrentUserAgent(), nullptr);
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MsgBox("Headless", c.buttons, "T"), c.expected) << c.buttons;
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Headless"), std::string::npos);
  }
  EXPECT_EQ(GetJournal().boxes().size(), std::size(cases));
}

TEST_F(FormsMsgBox, InputBoxAnswersCancelAndHeadlessDefault) {
  {
    ScriptedUser user{kManualClock};
    std::string first, second;
    user.Input("JONES", "Owner: ").CancelInput("Columns to print?").Run([&] {
      first = InputBox("Owner: ", "PRAVIK, Builder", "SYSTEM");
      second = InputBox("Columns to print?", "", "80");
    });
    EXPECT_EQ(first, "JONES");
    EXPECT_EQ(second, "");
    EXPECT_EQ(GetJournal().Texts(JournalKind::Input).size(), 2u);
  }
  {
    ScriptedUser user{kManualClock};
    user.Answer(vbOK, "x");
    EXPECT_THROW(InputBox("Owner: "), ScriptFailure);  // a box answer is no input
  }
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(InputBox("Owner: ", "", "SYSTEM"), "SYSTEM");
  ::testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace platform::forms
