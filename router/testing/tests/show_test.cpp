// SHOW commands of the qbx program in a test node: the engine's facilities
// and links laid out by the display tables, and SHOW QBX, NODE, MODE and LOG.
// Lines come back from the servers one by one with their line ends: empty
// lines show as they do when the command program runs a command itself.
#include <string>

#include <gtest/gtest.h>

#include "router/testing/tests/qbx_session.h"

namespace {

using namespace router_testing;

std::string Sp(size_t n) { return std::string(n, ' '); }

class ShowTest : public QbxCommandTest {
 protected:
  void TearDown() override {
    if (nodes_.unavailable().empty()) Run("STOP QBX\\n");
  }
  std::string Run(const std::string& lines) {
    std::string script = "cd " + home_.string() + " && printf '" + lines + "' | " + Qbx();
    return RunToEnd(nodes_, {"sh", "-c", script}, {"CSV_TIMEOUT=60", "QBX_LOG_BUFFER_DISABLE=1"});
  }
};

TEST_F(ShowTest, StateOfTheRouterBeforeAndAfterItStarts) {
  std::string out = Run("SHOW QBX\\nSHOW QBX /VERSION\\nSHOW MODE\\nSHOW LOG\\nSTART QBX\\nSHOW QBX\\n"
                        "SHOW QBX /COUNTERS=ACP_WAKE*\\nSHOW NODE\\nSET MODE /UNSUPPORTED\\nSHOW MODE\\n"
                        "SET LOG /FILES=ops\\nSHOW LOG\\nSHOW FACILITY /NOQUICHE\\nSET MODE /NOUNSUPPORTED\\n"
                        "SHOW FACILITY /NOQUICHE\\nSHOW QBX /CLIENT /COUNTERS=ACP_WAKEUP*\\n"
                        "SHOW QBX /ACP /COUNTERS=ACP_WAKEUP*\\n");
  const char* expected[] = {
      // SHOW QBX, then /VERSION with an empty line before and after.
      "%QBX-F-QBXNOTSTA, QBX not running\n\nQBX version:    QBX V3.1D (167)\n\n%QBX-F-QBXNOTSTA, QBX not running\n",
      "\nGROUP name is \"\"\n\n",
      "%QBX-F-LOGNOTACT, logging not active\n",
      "%QBX-S-QBXSTART, QBX started on node NODEA",
      "\nQBX running on node NODEA\n\n",
      // The node's counters whose names match, ending in column 50.
      "QBX running on node NODEA\n\n\nCounters:-\n\n"
      "acp_wakeups:                                     0\n"
      "acp_wake_reqs:                                   0\n"
      "acp_wakeup_flags:                                0\n\n",
      "Node isolation on congestion disabled\n",
      "Their use may have a detrimental effect on performance and reliability.\n\n"
      "UNSUPPORTED mode is now enabled in GROUP \"\"\n\n",
      "\nUNSUPPORTED mode is enabled\n\nGROUP name is \"\"\n\n",
      "\nMessages not being sent to operator console\nLog file[0]:    /",
      "/ops.log\n",
      // In unsupported mode QUICHE may be negated; else it is refused. No
      // facility: the title and the brief layout's closing empty lines.
      "Facilities:\n\n\n",
      "\nUNSUPPORTED mode is no longer enabled in GROUP \"\"\n\n",
      "%QBX-F-CMDRESDEV, command reserved to QBX development\n",
      // The command program asks itself, then the engine: the same lines.
      "\nCounters:-\n\nacp_wakeups:                                     0\n"
      "acp_wakeup_flags:                                0\n\n",
      "\nCounters:-\n\nacp_wakeups:                                     0\n"
      "acp_wakeup_flags:                                0\n\n",
  };
  ExpectInOrder(out, expected);
}

TEST_F(ShowTest, FacilitiesAndLinksOfTheEngine) {
  // NODEA is a backend of F1 and keeps a journal, on a folder of its own.
  nodes_.JournalDisk('a');
  std::string out = Run(
      "START QBX\\nCREATE JOURNAL\\nSHOW FACILITY\\n"
      "CREATE FACILITY F1 /ALL_ROLES=NODEA\\n"
      "CREATE FACILITY F2 /ROUTER=NODEA /FRONTEND=NODEA /BACKEND=NODEB\\n"
      "SHOW FACILITY\\nSHOW MARK1\\n"
      "SHOW FACILITY f1 /CONFIGURATION /LINKS\\nSHOW MARK2\\n"
      "SHOW FACILITY F2 /LINKS\\nSHOW MARK3\\n"
      "SHOW LINK NODEA\\nSHOW LINK NODEA /FACILITIES\\nSHOW MARK4\\n"
      "SHOW LINK NODEA /STATUS\\nSHOW MARK5\\n"
      "SHOW FACILITY F* /COUNTERS=FDB_CN_NCF_FE_B*\\nSHOW FACILITY NOSUCH\\nSHOW LINK NOWHERE\\nSHOW MARK6\\n");
  const std::string three = Sp(3);
  const std::string brief_heading = "Facility" + Sp(28) + "Frontend" + Sp(4) + "Router" + Sp(6) + "Backend" + Sp(5) + "\n";
  const std::string f1_links =
      "Facility:" + Sp(25) + "F1\n\n" +
      "Configuration:-\n\n" +
      "Frontend:" + Sp(12) + "yes" + three + "Router:" + Sp(14) + "yes" + three + "Backend:" + Sp(13) + "yes\n" +
      Sp(24) + three + "Router call-out:" + Sp(6) + "no" + three + "Backend call-out:" + Sp(5) + "no\n" +
      Sp(24) + three + "Load balance:" + Sp(9) + "no" + three + "Quorum-check off:" + Sp(5) + "no\n" +
      "\nLinks:-\n\n" +
      "Link to:" + Sp(23) + "NODEA\n" +
      "Frontend:" + Sp(12) + "yes" + three + "Router:" + Sp(14) + "yes" + three + "Backend:" + Sp(13) + "yes\n" +
      "Router -> Frontend:  ";
  // The node in every role links to itself meanwhile: the states of its link
  // may already have changed; their labels stand where they belong.
  const std::string f1_states[] = {"Frontend -> Router:  ", "\n" + Sp(24) + three + "Backend -> Router:  ",
                                   "Router -> Backend:  ", "\n" + Sp(24) + three + "Router quorate:" + Sp(6),
                                   "Backend quorate:" + Sp(5), "\n" + Sp(24) + three + "Router current:" + Sp(6),
                                   "Backend coordinator: "};
  const std::string link_brief = "Links:\n\n" + std::string("To Node") + Sp(25) + "Address" + Sp(25) + "\n" +
                                 "NODEA" + Sp(27) + "NODEA" + Sp(27) + "\n\n";
  const std::string expected[] = {
      // No facility yet: the title and the closing empty lines.
      "Facilities:\n\n\n%QBX-S-FACCREATED, facility F1 created",
      // The brief layout: one line per facility under the column headings,
      // an empty line before them and after the last.
      "Facilities:\n\n" + brief_heading + "F1" + Sp(34) + "yes" + Sp(9) + "yes" + Sp(9) + "yes" + Sp(9) + "\n" +
          "F2" + Sp(34) + "yes" + Sp(9) + "yes" + Sp(9) + "no" + Sp(10) + "\n\n",
      "\\MARK1\\",
      // The facility's name is matched without regard to case.
      // Full layout: an empty line before the record and around each title.
      "Facilities:\n\n" + f1_links,
      f1_states[0], f1_states[1], f1_states[2], f1_states[3], f1_states[4], f1_states[5], f1_states[6],
      "\\MARK2\\",
      // One group per link, in the order the facility's nodes were added,
      // an empty line between them and two after the last.
      "Facilities:\n\nFacility:" + Sp(25) + "F2\n\nLinks:-\n\nLink to:" + Sp(23) + "NODEA\n" + "Frontend:" +
          Sp(12) + "yes" + three + "Router:" + Sp(14) + "yes" + three + "Backend:" + Sp(14) + "no\n",
      "no\n\nLink to:" + Sp(23) + "NODEB\n" + "Frontend:" + Sp(13) + "no" + three + "Router:" + Sp(15) + "no" +
          three + "Backend:" + Sp(13) + "yes\n",
      "Backend coordinator:  no\n\n\n",
      "\\MARK3\\",
      link_brief,
      "Links:\n\nTo Node:" + Sp(23) + "NODEA" + Sp(5) + "Address:" + Sp(23) + "NODEA\n" + "\nFacilities:-\n\n" +
          "In facility:" + Sp(22) + "F1\n" + "Frontend:" + Sp(12) + "yes",
      "\n\nIn facility:" + Sp(22) + "F2\n" + "Frontend:" + Sp(12) + "yes" + three + "Router:" + Sp(14) + "yes" +
          three + "Backend:" + Sp(14) + "no\n",
      "\\MARK4\\",
      // The own node's link carries its facility traffic: the numbers vary.
      "Links:\n\nTo Node:" + Sp(23) + "NODEA" + Sp(5) + "Address:" + Sp(23) + "NODEA\n" + "\nStatus:-\n\n" +
          "Outgoing message sequence nr:",
      "Incoming message sequence nr:",
      "Connection established:          yes\n",
      "Link is in disabled state:        no" + Sp(5) + "Link may be suspect:              no\n\n\n",
      "\\MARK5\\",
      // Counters of each facility after its line, then the headings again.
      "Facilities:\n\n" + brief_heading + "F1" + Sp(34) + "yes",
      "\n\nCounters:-\n\nfdb_cn_ncf_fe_balance:                           0\n\n\n" + brief_heading + "F2" +
          Sp(34) + "yes",
      "\n\nCounters:-\n\nfdb_cn_ncf_fe_balance:                           0\n\n\n\n",
      // A name that matches nothing is said so, with no empty title.
      "\n\n\n\n%QBX-F-NOSUCHFAC, no facility matched NOSUCH\n%QBX-F-NOSUCHNOD, no such node, NOWHERE\n"
      "%QBX-F-IVKEYW",
      "\\MARK6\\",
  };
  size_t at = 0;
  for (const std::string& e : expected) {
    size_t found = out.find(e, at);
    EXPECT_NE(found, std::string::npos) << "missing, in order:\n" << e << "\n--- output:\n" << out;
    if (found != std::string::npos) at = found + 1;
  }
}

// SET LINK as the operator types it: the switches of the link named, and
// the inactivity time with its log line.
TEST_F(ShowTest, SetLinkSwitchesTheLinkNamedAndSetsItsInactivityTime) {
  nodes_.JournalDisk('a');
  std::string out = Run(
      "START QBX\\nCREATE JOURNAL\\nCREATE FACILITY F1 /ALL_ROLES=NODEA\\n"
      "SET LINK NODEA /DISABLE /SUSPECT /INACTIVITY_TIMER=90\\nSHOW LINK NODEA /STATUS\\nSHOW MARK1\\n"
      "SET LINK N* /ENABLE /NOSUSPECT /NOLOG\\nSHOW LINK NODEA /STATUS\\nSHOW MARK2\\n");
  const std::string expected[] = {
      "NODEA: inactivity timeout set for : NODEA to 90 seconds.\n",
      "Link is in disabled state:       yes" + Sp(5) + "Link may be suspect:             yes\n\n\n",
      "\\MARK1\\",
      "Link is in disabled state:        no" + Sp(5) + "Link may be suspect:              no\n\n\n",
      "\\MARK2\\",
  };
  size_t at = 0;
  for (const std::string& e : expected) {
    const size_t found = out.find(e, at);
    ASSERT_NE(found, std::string::npos) << e << "\n" << out;
    at = found + e.size();
  }
  // /NOLOG: no second log line.
  EXPECT_EQ(out.find("inactivity timeout set for", out.find("\\MARK1\\")), std::string::npos) << out;
}

}  // namespace
