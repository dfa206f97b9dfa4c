// Status values, message tables and message lines, older completion codes.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/tests/kernel_env.h"

namespace {

using router_test::StartKernel;

struct Expected {
  qbx_status_t status;
  std::string line;
  uint16_t params;
};

std::string Line(const char* sub, int sev, const char* code, const char* text) {
  const char letters[] = "WSEIF???";
  return std::string("%%") + sub + "-" + letters[sev] + "-" + code + ", " + text;
}

std::vector<Expected> AllStatuses() {
  std::vector<Expected> all;
#define ADD(sub, sbs)                                                           \
  [&](int num, const char* code, int sev, const char* text, uint16_t args) {   \
    all.push_back({QBX_MAKE_STATUS(num, sev, sbs), Line(sub, sev, code, text), args}); \
  }
  auto err = ADD("ERR", 9);
  auto knl = ADD("KNL", 16);
  auto ipc = ADD("IPC", 25);
  auto qbx = ADD("QBX", 26);
#undef ADD
#define E(num, code, sev, text, args) err(num, #code, sev, text, args);
  ERR_MSGS(E)
#undef E
#define K(num, code, sev, text, args) knl(num, #code, sev, text, args);
  KNL_MSGS(K)
#undef K
#define I(num, code, sev, text, args) ipc(num, #code, sev, text, args);
  IPC_MSGS(I)
#undef I
#define QBX_MSG(num, code, sev, text, args) qbx(num, #code, sev, text, args);
#include "router/lib/kernel/qbx_msgs.inc"
#undef QBX_MSG
  return all;
}

TEST(StatusLayout, FieldsAndConstants) {
  EXPECT_EQ(QBX_STS_OK, 4849722);
  EXPECT_EQ(QBX_STATUS_NUMBER(QBX_STS_INVFLAGS), -229);
  EXPECT_EQ(QBX_STATUS_SEVERITY(QBX_STS_INVFLAGS), 4);
  EXPECT_EQ(QBX_STATUS_SUBSYSTEM(QBX_STS_INVFLAGS), 26);
  EXPECT_LT(QBX_STS_INVFLAGS, 0);
  EXPECT_GT(QBX_STS_COMMIT, 0);
  EXPECT_EQ(ERR_STS_BADFILE, QBX_MAKE_STATUS(-9, 4, 9));
}

// Every status of the four kernel tables gives its message line and count.
TEST(MessageLines, EveryStatusOfEveryTable) {
  StartKernel();
  ipc_first_call();  // the IPC layer registers its table at its own start-up
  auto all = AllStatuses();
  ASSERT_EQ(all.size(), 15u + 26u + 9u + 449u);
  for (const Expected& e : all) {
    uint16_t params = 999;
    EXPECT_EQ(err_get_message_text(e.status, &params), e.line) << e.status;
    EXPECT_EQ(params, e.params) << e.line;
  }
}

TEST(MessageLines, QuotedLines) {
  StartKernel();
  EXPECT_STREQ(err_get_message_text(QBX_STS_OK, nullptr), "%%QBX-S-OK, normal successful completion");
  EXPECT_EQ(std::string(err_get_message_text(QBX_MAKE_STATUS(-229, 4, 26), nullptr)).rfind("%%QBX-F-INVFLAGS, ", 0), 0u);
  EXPECT_STREQ(err_get_message_text(ERR_STS_BADFILE, nullptr), "%%ERR-F-BADFILE, Could not open file: %s");
  // The journal's messages in full.
  EXPECT_STREQ(err_get_message_text(QBX_STS_JOUFILFUL, nullptr),
               "%%QBX-F-JOUFILFUL, QBX journal file full - use MODIFY JOURNAL to increase size");
  EXPECT_STREQ(err_get_message_text(QBX_STS_TOOMANREC, nullptr),
               "%%QBX-F-TOOMANREC, too many records for one entry in the journal");
  EXPECT_STREQ(err_get_message_text(QBX_STS_NOFLUSH, nullptr),
               "%%QBX-F-NOFLUSH, Flush not performed - nothing to flush");
  // What an operator reads of a journal that cannot be created or opened,
  // or that lost recovery information.
  const struct {
    qbx_status_t status;
    const char* line;
  } journal[] = {
      {QBX_STS_INVJOUCHN, "%%QBX-F-INVJOUCHN, Invalid journal channel"},
      {QBX_STS_JOUALREXI, "%%QBX-F-JOUALREXI, journal already created"},
      {QBX_STS_JOUNOTFOU, "%%QBX-F-JOUNOTFOU, journal not found"},
      {QBX_STS_JOUOVERFL,
       "%%QBX-F-JOUOVERFL, QBX journal file overflow - transaction recovery information lost"},
      {QBX_STS_JOUFORCHA, "%%QBX-F-JOUFORCHA, journal format has been changed - CREATE JOURNAL /SUPERSEDE"},
      {QBX_STS_SPUJOUFIL,
       "%%QBX-F-SPUJOUFIL, spurious QBX journal file found - CREATE JOURNAL /SUPERSEDE and submit SPR"},
      {QBX_STS_JOUFILMIS,
       "%%QBX-F-JOUFILMIS, QBX journal file missing - Find missing file or CREATE JOURNAL /SUPERSEDE"},
  };
  for (const auto& j : journal) EXPECT_STREQ(err_get_message_text(j.status, nullptr), j.line);
  EXPECT_STREQ(err_get_message_text(QBX_STS_NOTNEG, nullptr),
               "%%QBX-F-NOTNEG, qualifier or keyword not negatable - remove \"NO\" or omit\n \\%s\\");
  uint16_t n = 0;
  err_get_message_text(QBX_STS_LOGFILENT, &n);
  EXPECT_EQ(n, 3);
  err_get_message_text(QBX_STS_EVENTAST, &n);
  EXPECT_EQ(n, 4);
}

// The texts the older interface's completion codes stand for, the closed
// message of a channel closed by force and the other outcomes whose texts
// the system gives: each is the text of its status.
TEST(MessageLines, TextsOfTheOlderCodesAndOfAForcedClose) {
  StartKernel();
  const struct {
    qbx_status_t status;
    const char* text;
  } cases[] = {
      {QBX_STS_CHNOTACTIVE, "channel does not have active transaction running"},
      {QBX_STS_TXACTIVE, "transaction is active"},
      {QBX_STS_NOCHANOPEN, "no channel is currently open"},
      {QBX_STS_ABORTINPROG, "abort transaction operation in progress"},
      {QBX_STS_COMMITINPROG, "commit transaction operation in progress"},
      {QBX_STS_TRUNCATED, "buffer too short for msg"},
      {QBX_STS_INVCHANNEL, "invalid channel argument"},
      {QBX_STS_INVFACNAM, "invalid FACNAM argument"},
      {QBX_STS_INVBUFLEN, "invalid BUFLEN argument"},
      {QBX_STS_INVFLAGS, "invalid flags argument"},
      {QBX_STS_ABORT, "transaction aborted"},
      {QBX_STS_DCLNOTTERM, "declare has not terminated"},
      {QBX_STS_SHUTDOWN, "operation terminated at channel shutdown"},
      {QBX_STS_ABORTPEND, "transaction had abort pending, aborted"},
      {QBX_STS_COMMIT, "transaction commit"},
      {QBX_STS_STARTTX, "a new transaction has started"},
      {QBX_STS_VOTETX, "please vote on this transaction"},
      {QBX_STS_STATXREC, "transaction start during recovery, check transaction not already processed"},
      {QBX_STS_CHANOTOPE, "channel not opened"},
      {QBX_STS_CACHEXHAU, "cache Exhaust, Operation Failed"},
      // and the outcomes the engine, the routing and the information
      // requests end calls with
      {QBX_STS_BRODISBLO, "broadcast message(s) discarded because of network blockage"},
      {QBX_STS_CLASSREQ, "at least one data-class definition required"},
      {QBX_STS_CLOSEPEND, "Send failed due to close pending on channel - call qbx_receive_message"},
      {QBX_STS_COMSTAUNO, "commit status unobtainable due to unrecoverable error"},
      {QBX_STS_CONTIMOUT, "connect timeout"},
      {QBX_STS_FACNOTDEC, "facility name not matched"},
      {QBX_STS_FELINLOS, "link to frontend lost"},
      {QBX_STS_NODENOTCNFG, "node is not configured for the facility"},
      {QBX_STS_NOFECREDIT, "no credit for FE connect acceptance"},
      {QBX_STS_NOTRECOGNISED, "node not recognized"},
      {QBX_STS_REQCALLUN, "required call-out server(s) unavailable"},
      {QBX_STS_TOOMUCDAT, "too much data to be monitored"},
      {QBX_STS_UPPLESLOW, "server key range upper bound less than lower bound"},
      {QBX_STS_TRAALRSTA, "transaction already started, cannot be nested"},
  };
  for (const auto& c : cases) EXPECT_STREQ(err_qbx_message_text(c.status), c.text);
}

TEST(MessageLines, StatusesWithoutEntry) {
  StartKernel();
  // Bits 8-15 do not select; the letter comes from bits 5-7.
  qbx_status_t noisy = QBX_STS_OK | 0x7F00;
  EXPECT_STREQ(err_get_message_text(noisy, nullptr), "%%QBX-S-OK, normal successful completion");
  EXPECT_STREQ(err_get_message_text(QBX_MAKE_STATUS(-229, 2, 26), nullptr),
               "%%QBX-E-INVFLAGS, invalid flags argument");
  struct Case {
    qbx_status_t status;
  } cases[] = {{QBX_MAKE_STATUS(1, 1, 29)}, {QBX_MAKE_STATUS(1, 1, 30)}, {QBX_MAKE_STATUS(1, 1, 31)},
               {QBX_MAKE_STATUS(1, 1, env_sbs_zyq)}, {QBX_MAKE_STATUS(100, 1, 26)}, {QBX_MAKE_STATUS(-350, 4, 26)}};
  for (const Case& c : cases) {
    uint16_t params = 7;
    char expected[80];
    std::snprintf(expected, sizeof expected, "Bad status code %d for err_get_message_text", c.status);
    EXPECT_STREQ(err_get_message_text(c.status, &params), expected);
    EXPECT_EQ(params, 0);
    EXPECT_STREQ(err_get_code_text(c.status), "");
    EXPECT_STREQ(err_qbx_message_text(c.status), "Invalid QBX error code");
  }
}

TEST(MessageLines, TextAndCode) {
  StartKernel();
  EXPECT_STREQ(err_qbx_message_text(QBX_STS_OK), "normal successful completion");
  EXPECT_STREQ(err_qbx_message_text(QBX_STS_NULL_CODE), "Invalid QBX error code");
  EXPECT_STREQ(err_get_code_text(QBX_STS_INVFLAGS), "INVFLAGS");
  // A code name of 16 characters is cut to 15, but shown whole in the line.
  EXPECT_STREQ(err_get_code_text(QBX_STS_BEREPLAYQDELETED), "BEREPLAYQDELETE");
  EXPECT_NE(std::string(err_get_message_text(QBX_STS_BEREPLAYQDELETED, nullptr)).find("-BEREPLAYQDELETED, "),
            std::string::npos);
}

TEST(MessageLines, RegistrationReplacesAndRejects) {
  StartKernel();
  static const err_msg_struct_t first[] = {{"ONE", "first table", 0}};
  static const err_msg_struct_t second[] = {{"ONE", "second table", 0}, {"TWO", "two %s", 1}};
  EXPECT_EQ(err_register_messages(env_sbs_zyq, 1, 1, first), QBX_STS_OK);
  EXPECT_STREQ(err_get_message_text(QBX_MAKE_STATUS(1, 1, env_sbs_zyq), nullptr), "%%ZYQ-S-ONE, first table");
  EXPECT_EQ(err_register_messages(env_sbs_zyq, 1, 2, second), QBX_STS_OK);
  EXPECT_STREQ(err_get_message_text(QBX_MAKE_STATUS(1, 1, env_sbs_zyq), nullptr), "%%ZYQ-S-ONE, second table");
  EXPECT_EQ(err_register_messages(29, 1, 1, first), ERR_STS_BADMSGID);
  EXPECT_EQ(err_register_messages(env_sbs_zyq, 1, 1, nullptr), ERR_STS_BADMSGLIST);
  err_register_messages(env_sbs_zyq, 0, -1, second);  // nothing in range any more
}

// Before the public table is registered, the operator-log header still has
// its line: checked in a fresh process whose chain stops before that step.
TEST(MessageLines, LogHeaderLineBeforePublicTable) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(
      {
        static bool seen = false;
        env_set_step_observer([](const char* step) {
          if (std::string(step) == "qbx_first_call" && !seen) {
            seen = true;
            bool ok = std::string(err_get_message_text(QBX_STS_LOGFILENT, nullptr)) == "%%QBX-I-LOGFILENT, %s %s %s" &&
                      std::string(err_qbx_message_text(QBX_STS_OK)) == "Invalid QBX error code";
            router_test::ExitChild(ok ? 0 : 1);
          }
        });
        router_test::StartKernel();
        router_test::ExitChild(2);
      },
      ::testing::ExitedWithCode(0), "");
}

// --- older completion codes ----------------------------------------------

uint32_t Older(int message, int severity) { return 753664u + 8u * message + severity; }

TEST(OlderCodes, ToStatus) {
  StartKernel();
  struct Case {
    int message, severity;
    qbx_status_t status;
  } cases[] = {
      {3, 2, QBX_STS_CHANOTOPE},     {8, 2, QBX_STS_ABORTINPROG},  {9, 2, QBX_STS_COMMITINPROG},
      {10, 2, QBX_STS_COMMITINPROG}, {15, 2, QBX_STS_PARREQ},      {16, 2, QBX_STS_INVCHANNEL},
      {37, 0, QBX_STS_ABORT},        {46, 1, QBX_STS_COMMIT},      {202, 3, QBX_STS_RQEQUALS},
      {204, 3, QBX_STS_TIMEEQUALS},  {208, 2, QBX_STS_SRVDIED},    {221, 2, QBX_STS_ENQDEAREQ},
      {400, 1, QBX_STS_QBXSTART},    {414, 1, QBX_STS_JOURNALINI}, {431, 2, QBX_STS_ERROPEFIL},
      {484, 2, QBX_STS_EVTNAMILL},   {600, 3, QBX_STS_LOGFILENT},  {602, 4, QBX_STS_BUGCHECK},
      {1413, 0, QBX_STS_RSPFAC},     {1421, 0, QBX_STS_NOFECREDIT}, {1626, 4, QBX_STS_DISKMNTVER},
      {1700, 4, QBX_STS_BRODISCAC},  {1702, 4, QBX_STS_BRODISLIN}, {4, 2, QBX_STS_CHNOTACTIVE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(err_v2cc_to_v3status(Older(c.message, c.severity)), c.status) << c.message << "/" << c.severity;
  // No row: the value comes back unchanged.
  for (uint32_t code : {1u, Older(3, 1), Older(1, 2), Older(1800, 4), 12345u})
    EXPECT_EQ(err_v2cc_to_v3status(code), static_cast<qbx_status_t>(code)) << code;
}

TEST(OlderCodes, FromStatus) {
  StartKernel();
  struct Case {
    qbx_status_t status;
    int message, severity;
  } cases[] = {
      {QBX_STS_DISKMNTVER, 1626, 4}, {QBX_STS_DISKSSM, 1621, 4},   {QBX_STS_COMMITINPROG, 9, 2},
      {QBX_STS_ABORTINPROG, 8, 2},   {QBX_STS_TXNOTACT, 4, 2},     {QBX_STS_INVFLAGS, 24, 2},
      {QBX_STS_TIMOUT, 222, 2},      {QBX_STS_SRVDIED, 208, 2},    {QBX_STS_NOTSAMOBJ, 1801, 4},
      {QBX_STS_NOMORETXI, 1800, 4},  {QBX_STS_QBXSTART, 400, 1},   {QBX_STS_JOURNALINI, 414, 1},
      {QBX_STS_EVTNAMILL, 484, 2},   {QBX_STS_ERROPEFIL, 431, 2},  {QBX_STS_INSVIRMEM, 3004, 2},
      {QBX_STS_PRTSCANJNL, 1247, 3}, {QBX_STS_BRODISLIN, 1702, 4}, {QBX_STS_HIGBNDHEX, 421, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(err_v3status_to_v2cc(c.status), Older(c.message, c.severity)) << c.status;
  EXPECT_EQ(err_v3status_to_v2cc(QBX_STS_OK), 1u);
  // No row, another subsystem, or another severity: unchanged.
  for (qbx_status_t s : {qbx_status_t{QBX_STS_CLOSEPEND}, qbx_status_t{ERR_STS_BADFILE}, QBX_MAKE_STATUS(-229, 2, 26)})
    EXPECT_EQ(err_v3status_to_v2cc(s), static_cast<uint32_t>(s)) << s;
}

TEST(OlderCodes, NotInverse) {
  StartKernel();
  uint32_t older = err_v3status_to_v2cc(QBX_STS_TXNOTACT);
  EXPECT_EQ(err_v2cc_to_v3status(older), QBX_STS_CHNOTACTIVE);
}

}  // namespace
