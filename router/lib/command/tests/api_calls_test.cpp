// The operator's channel calls as the command server runs them, without an
// engine: the arguments of each call and the errors that end it before or
// after the interface, the channel names a window sees, CALL's choice of
// routine, the fields of a typed message, and the printing of what a
// receive gets.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/command/cdu.h"
#include "router/lib/command/cif_api.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_table.h"
#include "router/lib/command/tests/command_line.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/tests/kernel_env.h"

namespace {

std::string g_out;
void Collect(const char* line) { g_out += line; }
void ParseError(const char* text) { g_out += std::string(text) + "\n"; }

constexpr uint32_t kWindow = 4242;

class ApiCallsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { router_test::StartKernel(); }
  void SetUp() override {
    saved_state_ = cif_state;
    cif_state = CIF_SERVER;
    std::memset(&req_, 0, sizeof req_);
    req_.header.term_id = kWindow;
    cur_req_ptr = &req_;
    cif_set_line_sink(Collect);
    configure_output(1024, 8);
    g_out.clear();
    set_error_code(QBX_STS_OK);
    cifapi_last_call();  // no descriptors left from another test
  }
  void TearDown() override {
    cifapi_last_call();
    cur_req_ptr = nullptr;
    cif_set_line_sink(cif_terminal_write);
    cif_state = saved_state_;
  }
  // Runs one command line as the command server would; its output.
  std::string Run(const std::string& line) {
    g_out.clear();
    cif_test::RunCommandLine(line, ParseError);
    return g_out;
  }
  cif_cmd_req_t req_{};
  int saved_state_ = 0;
};

// Every call checks its arguments; an error ends it with its message, before
// the interface is called where the argument is the command's own.
TEST_F(ApiCallsTest, EachCallReportsItsArgumentErrors) {
  cifapi__create_channel("MINE", 7, "MINE", kWindow, client_chnl);
  cifapi__create_channel("THEIRS", 8, nullptr, kWindow + 1, server_chnl);
  const std::string noacp = "%QBX-F-NOACP, no QBXACP process available\n";
  // A call longer than the parser takes is refused whole, never run cut.
  const std::string long_call = "CALL QBX_OPEN_CHANNEL" + std::string(1008, ' ') + " /CHANNEL_NAME=bad-name";
  struct Case {
    const char* line;
    const char* expected;
  } cases[] = {
      // CALL takes the one routine whose name holds the word.
      {"CALL TX", "%QBX-F-AMBROUNAM, ambiguous API routine name for CALL - supply more characters\n"},
      {"CALL INFO /INFCLA=x", "%QBX-F-AMBROUNAM, ambiguous API routine name for CALL - supply more characters\n"},
      {"CALL FROBNICATE", "%QBX-F-UNRROUNAM, unrecognised api routine name for CALL\n"},
      // The routines without a command of their own are no other's.
      {"CALL QBX_SET_INFO /CHANNEL_NAME=MINE", "%QBX-F-FUNCNOTSUP, function not supported\n"},
      {"CALL SET_WAKEUP", "%QBX-F-FUNCNOTSUP, function not supported\n"},
      {"CALL OPEN /CHANNEL_NAME=bad-name", "%QBX-F-INVCHANAM, invalid chanam argument\n"},
      {long_call.c_str(), "%QBX-F-CMDTOOLON, command too long\n"},
      // Names: 1 to 31 letters, digits, "_" and "$"; one open in the window
      // is refused in upper case, also when a pattern matches it.
      {"QBX_OPEN_CHANNEL /CHANNEL_NAME=ABCDEFGHIJKLMNOPQRSTUVWXYZ123456", "%QBX-F-INVCHANAM, invalid chanam argument\n"},
      {"QBX_OPEN_CHANNEL /CHANNEL_NAME=A-B", "%QBX-F-INVCHANAM, invalid chanam argument\n"},
      {"QBX_OPEN_CHANNEL /CHANNEL_NAME=mine", "%QBX-F-CHAALROPE, channel MINE is already open in this window\n"},
      {"QBX_OPEN_CHANNEL /CHANNEL_NAME=M*", "%QBX-F-CHAALROPE, channel M* is already open in this window\n"},
      {"QBX_OPEN_CHANNEL /CHANNEL_NAME=Z*", "%QBX-F-INVCHANAM, invalid chanam argument\n"},
      {"QBX_OPEN_CHANNEL /CLIENT /CHANNEL_NAME=THEIRS", noacp.c_str()},
      {"QBX_OPEN_CHANNEL /CHANNEL_NAME=THEIRS", "%QBX-F-INVFLAGS"},
      {"QBX_OPEN_CHANNEL /CLIENT /NORECIPIENT_NAME /CHANNEL_NAME=A_B$123456789012345678901234567", noacp.c_str()},
      // Key segments and event lists.
      {"QBX_OPEN_CHANNEL /SERVER /CHANNEL_NAME=S /TYPE_OF_KEY=SIGNED /LENGTH_OF_KEY=3",
       "%QBX-F-INVKEYFMT, Invalid key format\n"},
      {"QBX_OPEN_CHANNEL /SERVER /CHANNEL_NAME=S /LENGTH_OF_KEY=1 /HIGH_BOUND=256",
       "%QBX-F-TOOBIG, HIGH_BOUND may not be greater than 255\n"},
      {"QBX_OPEN_CHANNEL /SERVER /CHANNEL_NAME=S /TYPE_OF_KEY=SIGNED /LENGTH_OF_KEY=2 /LOW_BOUND=-40000",
       "%QBX-F-TOOSMALL, LOW_BOUND may not be less than -32768\n"},
      // Bounds of 4 and 8 bytes are named in full by the key's type.
      {"QBX_OPEN_CHANNEL /SERVER /CHANNEL_NAME=S /HIGH_BOUND=4294967296",
       "%QBX-F-TOOBIG, HIGH_BOUND may not be greater than 4294967295\n"},
      {"QBX_OPEN_CHANNEL /SERVER /CHANNEL_NAME=S /LENGTH_OF_KEY=8 /HIGH_BOUND=18446744073709551616",
       "%QBX-F-TOOBIG, HIGH_BOUND may not be greater than 18446744073709551615\n"},
      {"QBX_OPEN_CHANNEL /SERVER /CHANNEL_NAME=S /TYPE_OF_KEY=SIGNED /LENGTH_OF_KEY=8 /LOW_BOUND=-9223372036854775809",
       "%QBX-F-TOOSMALL, LOW_BOUND may not be less than -9223372036854775808\n"},
      {"QBX_OPEN_CHANNEL /SERVER /CHANNEL_NAME=S /TYPE_OF_KEY=SIGNED /LENGTH_OF_KEY=8 /HIGH_BOUND=9223372036854775808",
       "%QBX-F-TOOBIG, HIGH_BOUND may not be greater than 9223372036854775807\n"},
      {"QBX_SEND_TO_SERVER 4294967296/TYPE_OF_FIELD=UNSIGNED /CHANNEL_NAME=MINE",
       "%QBX-F-TOOBIG, 4294967296 may not be greater than 4294967295\n"},
      {"QBX_OPEN_CHANNEL /SERVER /CHANNEL_NAME=S /TYPE_OF_KEY=STRING /LENGTH_OF_KEY=100000",
       "%QBX-F-INVKSLENGTH"},
      {"QBX_OPEN_CHANNEL /SERVER /CHANNEL_NAME=S /EVENTS=(USER,XYZ)", "%QBX-F-NUMCONILL"},
      {"QBX_OPEN_CHANNEL /SERVER /CHANNEL_NAME=S /EVENTS=(1,TO,256)", "%QBX-F-TOOBIG"},
      {"QBX_OPEN_CHANNEL /CLIENT /CHANNEL_NAME=S /TYPE_OF_KEY=SIGNED /LENGTH_OF_KEY=8 /EVENTS", noacp.c_str()},
      {"QBX_OPEN_CHANNEL /SERVER /CHANNEL_NAME=S /TYPE_OF_KEY=STRING /LENGTH_OF_KEY=3 /LOW_BOUND=abcdef", noacp.c_str()},
      {"QBX_REQUEST_INFO /CHANNEL_NAME=MINE", "%QBX-F-CHAALROPE, channel MINE is already open in this window\n"},
      // A channel of another window is not seen.
      {"QBX_START_TX /CHANNEL_NAME=THEIRS", "%QBX-F-INVCHANNEL, invalid channel argument\n"},
      {"QBX_GET_TID /CHANNEL_NAME=NONE", "%QBX-F-INVCHANNEL, invalid channel argument\n"},
      {"QBX_ACCEPT_TX /CHANNEL_NAME=NONE", "%QBX-F-INVCHANNEL, invalid channel argument\n"},
      {"QBX_START_TX /CHANNEL_NAME=MINE /JOIN_CHANNEL=THEIRS", "%QBX-F-INVJOINCHAN, invalid joinchan argument\n"},
      {"QBX_START_TX /CHANNEL_NAME=MINE /TIME_OUT_MS=ten", "%QBX-F-NUMCONILL"},
      // Typed messages.
      {"QBX_SEND_TO_SERVER 1/TYPE_OF_FIELD=SIGNED/LENGTH_OF_FIELD=3 /CHANNEL_NAME=MINE",
       "%QBX-F-INVMSGSIZE, signed and unsigned data must be 1, 2, or 4 bytes\n"},
      {"QBX_SEND_TO_SERVER x/LENGTH_OF_FIELD=64000,y/LENGTH_OF_FIELD=1 /CHANNEL_NAME=MINE",
       "%QBX-F-MSGTOOBIG, the number of bytes in message exceeds the maximum of 64000\n"},
      {"QBX_SEND_TO_SERVER x/LENGTH_OF_FIELD=0 /CHANNEL_NAME=MINE", "%QBX-F-TOOSMALL"},
      {"QBX_SEND_TO_SERVER 300/TYPE_OF_FIELD=UNSIGNED/LENGTH_OF_FIELD=1 /CHANNEL_NAME=MINE", "%QBX-F-TOOBIG"},
      {"QBX_REPLY_TO_CLIENT 0x1FF/TYPE_OF_FIELD=UNSIGNED/LENGTH_OF_FIELD=1 /CHANNEL_NAME=MINE",
       "%QBX-F-VALTOOBIG, 0x1FF is too big for 1 byte number\n"},
      {"QBX_BROADCAST_EVENT x /EVENT_NUMBER=251 /CHANNEL_NAME=MINE", "%QBX-F-EVTNAMILL, unknown event name, 251\n"},
      {"QBX_BROADCAST_EVENT x /EVENT_NUMBER=two /CHANNEL_NAME=MINE", "%QBX-F-NUMCONILL"},
      // Receive.
      {"QBX_RECEIVE_MESSAGE /CHANNEL_NAME=NONE", "%QBX-F-NOSUCHCHN, no channel matched NONE\n"},
      {"QBX_RECEIVE_MESSAGE /CHANNEL_NAME=(MINE,THEIRS)", "%QBX-F-NOSUCHCHN, no channel matched THEIRS\n"},
      {"QBX_RECEIVE_MESSAGE /CHANNEL_NAME=MINE /TIME_OUT_MS=x", "%QBX-F-NUMCONILL"},
      {"QBX_ERROR_TEXT /STATUS=abc", "%QBX-F-NUMCONILL"},
  };
  for (const Case& c : cases) {
    const std::string out = Run(c.line);
    EXPECT_EQ(out.rfind(c.expected, 0), 0u) << c.line << "\n" << out;
  }
  EXPECT_EQ(Run("CALL ERR%R_TEXT /STATUS=" + std::to_string(QBX_STS_INVCHANNEL)),
            " error text     invalid channel argument\n");
  // Nothing failed made a descriptor, nothing parked a call.
  const std::string shown = Run("SHOW CHANNEL /ALL_WINDOWS");
  EXPECT_EQ(shown,
            "Channels:\n\n Channel type   Channel name                    (Owner pid)\n"
            " client         MINE                                    (4242)\n"
            " server         THEIRS                                  (4243)\n\n\n");
  EXPECT_EQ(cifapi_pending_calls(), 0);
}

// The calls an interface refuses report its status; the command's own
// conversion errors of REASON and HANDLE are reported and the call is made.
TEST_F(ApiCallsTest, TheInterfacesStatusIsReportedAndCloseAlwaysForgetsTheName) {
  cifapi__create_channel("MINE", 7, "MINE", kWindow, client_chnl);
  std::string out = Run("QBX_SET_USER_HANDLE /HANDLE=abc /CHANNEL_NAME=MINE");
  EXPECT_EQ(out.rfind("%QBX-F-NUMCONILL", 0), 0u) << out;
  EXPECT_NE(out.find("\n%QBX-"), std::string::npos) << out;  // then the interface's status
  out = Run("QBX_REJECT_TX /REASON=x /CHANNEL_NAME=MINE");
  EXPECT_EQ(out.rfind("%QBX-F-NUMCONILL", 0), 0u) << out;
  EXPECT_NE(out.find("\n%QBX-"), std::string::npos) << out;
  out = Run("QBX_CLOSE_CHANNEL /CHANNEL_NAME=MINE");
  EXPECT_EQ(out.rfind("%QBX-F-", 0), 0u) << out;
  EXPECT_EQ(Run("SHOW CHANNEL /ALL_WINDOWS").find("MINE"), std::string::npos);
  EXPECT_FALSE(cifapi_has_open_channels());
  EXPECT_EQ(Run("QBX_CLOSE_CHANNEL /CHANNEL_NAME=MINE"), "%QBX-F-INVCHANNEL, invalid channel argument\n");
}

// A window sees its own channels and those opened for every window; a
// pattern selects among them; ALL_WINDOWS shows every window's.
TEST_F(ApiCallsTest, ShowChannelListsWhatTheWindowSees) {
  cifapi__create_channel("MINE", 7, nullptr, kWindow, client_chnl);
  cifapi__create_channel("OTHER", 8, nullptr, kWindow + 1, client_chnl);
  cifapi__create_channel("GLOB", 9, nullptr, 0, server_chnl);
  const std::string head = "Channels:\n\n Channel type   Channel name                    (Owner pid)\n";
  EXPECT_EQ(Run("SHOW CHANNEL"), head +
                                      " client         MINE                                    (4242)\n"
                                      " server         GLOB                                    (0)\n\n\n");
  EXPECT_EQ(Run("SHOW CHANNEL g*"), head + " server         GLOB                                    (0)\n\n\n");
  EXPECT_NE(Run("SHOW CHANNEL /ALL_WINDOWS").find(" OTHER "), std::string::npos);
  // The id of a name is the first visible match; by id any window's.
  EXPECT_EQ(cifapi__id_from_channel_name("OTHER"), 0u);
  EXPECT_EQ(cifapi__id_from_channel_name("*"), 7u);
  ASSERT_NE(cifapi__chndscptr_from_chan_id(8), nullptr);
  EXPECT_STREQ(cifapi__chndscptr_from_chan_id(8)->channel_name, "OTHER");
  // A lost window keeps its channels (the window check closes them); a
  // lost engine takes every name.
  cifapi_cleanup_after_prc_death(kWindow);
  EXPECT_NE(Run("SHOW CHANNEL").find(" MINE "), std::string::npos);
  cifapi_cleanup_after_acp_death();
  EXPECT_EQ(Run("SHOW CHANNEL /ALL_WINDOWS"), head + "\n\n");
}

// PAUSE runs in the command program: a number of seconds, nothing slept
// after a conversion error or for none.
// The command program has no requester to give a final reply to: either
// form of the call is an internal error there.
TEST(CommandServerDeathTest, AFinalReplyInTheCommandProgramStopsIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int saved = cif_state;
  cif_state = CIF_CLIENT;
  cif_cmd_req_t req{};
  EXPECT_DEATH(cifcomserv_send_final_reply(""), "cif_state != client");
  EXPECT_DEATH(cifcomserv_send_final_reply_r(&req, ""), "cif_state != client");
  cif_state = saved;
}

TEST_F(ApiCallsTest, PauseTakesItsSecondsInTheCommandProgram) {
  cif_state = CIF_CLIENT;
  cur_req_ptr = nullptr;
  EXPECT_EQ(Run("PAUSE abc").rfind("%QBX-F-NUMCONILL", 0), 0u) << g_out;
  EXPECT_EQ(Run("PAUSE"), "");
  EXPECT_EQ(Run("PAUSE -3"), "");
  cif_state = CIF_SERVER;
}

TEST_F(ApiCallsTest, CallFindsTheOneRoutineWhoseNameHoldsTheWord) {
  struct Case {
    const char* word;
    int index;
  } cases[] = {{"OPEN", 5}, {"open", 5}, {"TX", -2}, {"INFO", -2}, {"RECEIVE", 6}, {"R%CEIVE", 6},
               {"SET_INFO", 11}, {"WAKE", 13}, {"NOPE", -1}, {"START", 14}, {"ACCEPT", 0}, {"?", -2}};
  for (const Case& c : cases) EXPECT_EQ(cifapi__match_routine(c.word), c.index) << c.word;
}

TEST_F(ApiCallsTest, MessageFieldsAreConvertedWithTheirFormatItems) {
  struct Case {
    int type;
    uint32_t length;
    const char* value;
    std::vector<uint8_t> bytes;
    const char* item;
  } cases[] = {
      {0, 1, "-1", {0xFF}, "%SB"},
      {0, 2, "-2", {0xFE, 0xFF}, "%SW"},
      {0, 4, "7", {7, 0, 0, 0}, "%SL"},
      {0, 8, "-9223372036854775808", {0, 0, 0, 0, 0, 0, 0, 0x80}, "%SQ"},
      {1, 1, "255", {0xFF}, "%UB"},
      {1, 2, "0x1234", {0x34, 0x12}, "%UW"},
      {1, 4, "4294967295", {0xFF, 0xFF, 0xFF, 0xFF}, "%UL"},
      {1, 8, "18446744073709551615", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "%UQ"},
      {2, 4, "abc", {'a', 'b', 'c', 0}, "%4C"},
      {2, 6, "ab", {'a', 'b', 0, 0, 0, 0}, "%6C"},
      {2, 2, "abcdef", {'a', 'b'}, "%2C"},
      {2, 12, "", std::vector<uint8_t>(12, 0), "%12C"},
  };
  for (const Case& c : cases) {
    set_error_code(QBX_STS_OK);
    std::vector<uint8_t> dest(c.length + 1, 0xAA);
    char item[32] = "";
    ASSERT_EQ(cifapi__add_next_msg_part(dest.data(), c.type, c.length, c.value, item, sizeof item), 1) << c.value;
    EXPECT_EQ(std::vector<uint8_t>(dest.begin(), dest.begin() + c.length), c.bytes) << c.value;
    EXPECT_EQ(dest[c.length], 0xAA) << "wrote past the field: " << c.value;
    EXPECT_STREQ(item, c.item) << c.value;
  }
  struct Bad {
    int type;
    uint32_t length;
    const char* value;
    const char* message;
  } bad[] = {
      {0, 3, "1", "%QBX-F-INVMSGSIZE"}, {1, 16, "1", "%QBX-F-INVMSGSIZE"}, {0, 1, "128", "%QBX-F-TOOBIG"},
      {0, 2, "-32769", "%QBX-F-TOOSMALL"}, {1, 4, "4294967296", "%QBX-F-TOOBIG"}, {0, 4, "seven", "%QBX-F-NUMCONILL"},
      {1, 8, "0x10000000000000000", "%QBX-F-VALTOOBIG"},
  };
  for (const Bad& b : bad) {
    g_out.clear();
    set_error_code(QBX_STS_OK);
    uint8_t dest[16] = {};
    EXPECT_EQ(cifapi__add_next_msg_part(dest, b.type, b.length, b.value, nullptr, 0), 0) << b.value;
    EXPECT_EQ(g_out.rfind(b.message, 0), 0u) << b.value << ": " << g_out;
  }
}

// (Output lines have their tabs expanded to stops of 8.)
TEST_F(ApiCallsTest, LabelledLinesAndDumpLines) {
  cifapi_write_label_str_str("label:", "value", "note");
  cifapi_write_label("msgsb");
  cifapi_write_label_int_str("  evtnum:", 96, "");
  EXPECT_EQ(g_out, " label:         value   (note)\n msgsb          \n   evtnum:      96\n");

  // 20 bytes: a full line, then four bytes and blank columns.
  std::vector<uint8_t> data(20);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(0x41 + i);
  data[3] = 0x7F;
  uint32_t offset = 0, left = 20;
  const uint8_t* p = data.data();
  char line[160];
  cif_make_dump_line(&offset, &p, &left, 16, line, sizeof line);
  EXPECT_STREQ(line, " 000000  41 42 43 7F 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50  ABC.EFGHIJKLMNOP\n");
  EXPECT_EQ(offset, 16u);
  EXPECT_EQ(left, 4u);
  cif_make_dump_line(&offset, &p, &left, 16, line, sizeof line);
  EXPECT_STREQ(line, " 000010  51 52 53 54                                      QRST            \n");
  EXPECT_EQ(left, 0u);

  char hex[32];
  cif__hex64(hex, 0x0123456789ABCDEFull);
  EXPECT_STREQ(hex, "0x0123456789abcdef");
}

TEST_F(ApiCallsTest, ReceivedMessagesArePrintedByTheirType) {
  api_msgsb_t sb{};
  // A key range gained, 8-byte bounds.
  sb.msgtype = 5;
  sb.evtnum = 102;
  sb.msglen = 16;
  const uint64_t bounds[2] = {0x0000000100000002ull, 0xFFFFFFFFFFFFFFFFull};
  cifapi__print_received_msg("CH", &sb, bounds);
  EXPECT_EQ(g_out,
            " channel name:  CH\n msgsb          \n   msgtype:     qbx_mt_qbx_event\n   msglen:      16\n"
            "   evtnum:      102     (QBX_EVTNUM_KEYRANGEGAIN)\n message        \n"
            "   ks_lo_bound: 0x0000000100000002\n   ks_hi_bound: 0xffffffffffffffff\n");
  // Three-byte bounds: six hexadecimal digits each, the bytes in order.
  g_out.clear();
  sb.evtnum = 103;
  sb.msglen = 6;
  const uint8_t three[6] = {1, 2, 3, 0xA, 0xB, 0xC};
  cifapi__print_received_msg("CH", &sb, three);
  EXPECT_NE(g_out.find("   ks_lo_bound: 010203\n   ks_hi_bound: 0a0b0c\n"), std::string::npos) << g_out;
  // An unknown router event.
  g_out.clear();
  sb.evtnum = 95;
  sb.msglen = 0;
  cifapi__print_received_msg("CH", &sb, nullptr);
  EXPECT_NE(g_out.find("   evtnum:      95      (Unrecognised qbx event number)\n"), std::string::npos) << g_out;
  EXPECT_EQ(g_out.find("message"), std::string::npos) << g_out;
  // A closed channel: status text and reason.
  g_out.clear();
  sb = {};
  sb.msgtype = 10;
  sb.msglen = 8;
  const int32_t closed[2] = {QBX_STS_NOACP, 0x2A};
  cifapi__print_received_msg("CH", &sb, closed);
  EXPECT_EQ(g_out,
            " channel name:  CH\n msgsb          \n   msgtype:     qbx_mt_closed\n   msglen:      8\n"
            " message        \n   status:      no QBXACP process available\n   reason:      0x0000002a\n");
  // A type outside the table: numbers, and the contents dumped.
  g_out.clear();
  sb = {};
  sb.msgtype = 40;
  sb.msglen = 2;
  const uint8_t two[2] = {'h', 'i'};
  cifapi__print_received_msg("CH", &sb, two);
  EXPECT_EQ(g_out,
            " channel name:  CH\n msgsb          \n   msgtype:     40\n   msglen:      2\n message        \n"
            "   offset  bytes                                            text\n"
            "   000000  68 69                                            hi              \n");
  // A user message with a handle.
  g_out.clear();
  sb = {};
  sb.msgtype = 3;
  sb.usrhdl = reinterpret_cast<void*>(0x1f);
  sb.evtnum = 0;
  cifapi__print_received_msg("CH", &sb, nullptr);
  EXPECT_NE(g_out.find("   usrhdl:      0x1f\n   tid:         "), std::string::npos) << g_out;
}

}  // namespace
