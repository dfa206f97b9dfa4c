// The message data module on the demo dataset: the module's own messages
// merged with the standard messages of its building block in the base
// language, and the writes that turn a standard message into an own one.
#include <gtest/gtest.h>

#include "design/builder/appservices/app_state.h"
#include "design/builder/module_parts/message.h"
#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/dbaccess/session_state.h"

namespace module_parts::testing {
namespace {

using design::testing::Dbms;

constexpr const char* kM = "qvd_screen_messages";

class MessageData : public KivrodDb {
 protected:
  void SetUp() override {
    KivrodDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    msgms_ms().Reset();
    msgms_ms().PrepareSlot(1, 0, "", 0);
    msgms_ms_SetBufferValue("DATA", "tmp", "module_name", 0, "CUSTMAS");
    // CUSTMAS has its own message 05; M_TAB standard messages 01, 05, 07 in
    // English and 02 in German, and an own message 07 of another module.
    ExecOk("DELETE FROM qvd_lang_message WHERE build_block = 'M_TAB'");
    for (const char* row : {"'M_TAB', '01', 'ENG', 'Standard one', 'W'", "'M_TAB', '05', 'ENG', 'Standard five', 'A'",
                            "'M_TAB', '07', 'ENG', 'Standard seven', 'Q'", "'M_TAB', '02', 'GER', 'Standard zwei', 'W'",
                            "'S_TAB', '03', 'ENG', 'Other block', 'W'"})
      ExecOk(std::string("INSERT INTO qvd_lang_message (build_block, mess_nr, user_language, message_text, mess_type, "
                         "latest_update) VALUES (") +
             row + ", '2000-01-01 00:00:00')");
    ExecOk("INSERT INTO qvd_screen_messages (module_name, mess_nr, message_text, mess_type, latest_update) VALUES "
           "('CUSTLST', '07', 'Not ours', 'W', '2000-01-01 00:00:00')");
  }
  void TearDown() override {
    msgms_ms().Reset();
    KivrodDb::TearDown();
  }
  static std::string D(const std::string& column, const std::string& table = kM) {
    return msgms_ms_GetBufferValue("DATA", table, column, 0);
  }
  static void SetD(const std::string& column, const std::string& value, const std::string& table = kM) {
    msgms_ms_SetBufferValue("DATA", table, column, 0, value);
  }
  // Reads with `mode` from `from`: "number text mode" or the status.
  static std::string Read(const std::string& mode, const std::string& from) {
    SetD("mess_nr", from);
    EXPECT_EQ(msgms_mc_GetRecord(mode, 0, ""), 0) << design::gVsOdbcErrorText;
    if (design::gVsIoStatus != "SUCCESSFUL_I/O ") return design::gVsIoStatus + D("edit_mode", "tmp");
    return D("mess_nr") + " " + D("message_text") + " " + D("edit_mode", "tmp");
  }
};

TEST_P(MessageData, BrowsesOwnAndStandardMessagesInNumberOrder) {
  struct Step {
    std::string mode, from, shown;
  };
  const Step steps[] = {
      {"READ_FIRST", "", "01 Standard one INSERT"},
      {"READ_NEXT", "01", "05 No customer with this identity. UPDATE"},
      {"READ_NEXT", "05", "07 Standard seven INSERT"},
      {"READ_NEXT", "07", "END_OF_FILE    INSERT"},
      {"READ_LAST", "", "07 Standard seven INSERT"},
      {"READ_PREV", "07", "05 No customer with this identity. UPDATE"},
      {"READ_PREV", "05", "01 Standard one INSERT"},
      {"READ_PREV", "01", "END_OF_FILE    INSERT"},
      {"READ_MATCH", "05", "05 No customer with this identity. UPDATE"},
      {"READ_MATCH", "07", "07 Standard seven INSERT"},
      {"READ_MATCH", "03", "NOT_FOUND      INSERT"},
  };
  for (const Step& s : steps) EXPECT_EQ(Read(s.mode, s.from), s.shown) << s.mode << " from " << s.from;
  // After the end the buffer keeps the record shown before.
  EXPECT_EQ(D("message_text"), "Standard seven");

  // The base language chooses the standard messages.
  ExecOk("UPDATE qvd_system_lang SET base_language = 'GER'");
  EXPECT_EQ(Read("READ_FIRST", ""), "02 Standard zwei INSERT");
  // A blank base language is a language of its own, with no standard
  // messages here; English stands in only when the system row is missing.
  ExecOk("UPDATE qvd_system_lang SET base_language = '   '");
  EXPECT_EQ(Read("READ_FIRST", ""), "05 No customer with this identity. UPDATE");
  ExecOk("DELETE FROM qvd_system_lang");
  EXPECT_EQ(Read("READ_FIRST", ""), "01 Standard one INSERT");
}

TEST_P(MessageData, SavingAStandardMessageMakesItTheModulesOwn) {
  ASSERT_EQ(Read("READ_MATCH", "07"), "07 Standard seven INSERT");
  appservices::GenerationCandidates().clear();  // earlier cases of this program mark modules too
  SetD("message_text", "Customer's own seven");
  ASSERT_EQ(msgms_mc_SaveRecord("UPDATE", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(appservices::GenerationCandidates().back(), "CUSTMAS");
  EXPECT_EQ(Read("READ_MATCH", "07"), "07 Customer's own seven UPDATE");
  const std::string inserted = D("latest_update");
  EXPECT_EQ(inserted.size(), 10u);

  // An update changes text and type and keeps the date of the insert.
  ExecOk("UPDATE qvd_screen_messages SET latest_update = '2001-02-03 04:05:06' WHERE mess_nr = '07' AND "
         "module_name = 'CUSTMAS'");
  SetD("message_text", "Seven again");
  SetD("mess_type", "F");
  ASSERT_EQ(msgms_mc_SaveRecord("INSERT", 0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(Column("SELECT message_text || '|' || mess_type || '|' || latest_update FROM qvd_screen_messages WHERE "
                   "module_name = 'CUSTMAS' AND mess_nr = '07'"),
            std::vector<std::string>{"Seven again|F|2001-02-03 04:05:06"});

  // Deleting the own message brings the standard message back.
  SetD("module_name", "CUSTMAS");
  ASSERT_EQ(msgms_mc_DeleteRecord(0), 0) << design::gVsOdbcErrorText;
  EXPECT_EQ(Read("READ_MATCH", "07"), "07 Standard seven INSERT");
  EXPECT_EQ(Column("SELECT message_text FROM qvd_screen_messages WHERE mess_nr = '07'"),
            std::vector<std::string>{"Not ours"});
}

// A text that holds the separator of a bound value ("*|*"), or an
// apostrophe beside it, is stored and read back whole by the insert of a
// new message and by the update of an own one.
TEST_P(MessageData, ATextHoldingTheValueSeparatorIsStoredWhole) {
  const std::string texts[] = {"Stop *|* go?", "It's *|* 'quoted'", "*|*SQL_CHAR%|%2", "Plain"};
  int number = 10;
  for (const std::string& text : texts) {
    const std::string nr = std::to_string(number++);
    ASSERT_EQ(Read("READ_MATCH", nr), "NOT_FOUND      INSERT");
    // The insert of a new message, then the update of the own message.
    for (const std::string& typed : {text, text + " *|*"}) {
      SetD("module_name", "CUSTMAS");
      SetD("mess_nr", nr);
      SetD("message_text", typed);
      SetD("mess_type", "Q");
      ASSERT_EQ(msgms_mc_SaveRecord("", 0), 0) << design::gVsOdbcErrorText;
      EXPECT_EQ(Read("READ_MATCH", nr), nr + " " + typed + " UPDATE");
      EXPECT_EQ(D("mess_type"), "Q") << typed;
      EXPECT_EQ(D("latest_update").substr(0, 2), "20") << typed;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Dbms, MessageData, ::testing::Values(Dbms::kSqlite, Dbms::kPostgres),
                         design::testing::DbmsName);

}  // namespace
}  // namespace module_parts::testing
