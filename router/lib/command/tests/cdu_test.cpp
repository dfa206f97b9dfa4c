// The command definition parser against the operator command table: which
// syntax a line selects, what its action sees, and the messages of refused
// lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "router/lib/command/cdu.h"
#include "router/lib/command/cif_table.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/tests/kernel_env.h"

namespace {

// The operator table with every action replaced by a probe.
struct Probe {
  std::string verb;
  int syntax = -1;
  std::vector<std::string> asked;  // entities the test wants read
  std::vector<std::string> seen;   // "NAME=presence:value|value"
};

Probe* g_probe = nullptr;
std::vector<std::string> g_errors;
const cdu_vs_dsc_t* g_base = nullptr;
std::vector<cdu_vs_dsc_t> g_vs;
cdu_table_t g_table;

std::string PresenceWord(qbx_status_t s) {
  if (s == QBX_STS_CLIPRESENT) return "present";
  if (s == QBX_STS_CLIDEFAULTED) return "defaulted";
  if (s == QBX_STS_CLINEGATED) return "negated";
  return "absent";
}

template <int N>
qbx_status_t Action() {
  if (!g_probe) return QBX_STS_OK;
  char value[CDU_VALBUF_SIZE];
  cdu_get_value("$VERB", value);
  g_probe->verb = value;
  g_probe->syntax = N;
  for (const std::string& name : g_probe->asked) {
    std::string entry = name + "=" + PresenceWord(cdu_present(name.c_str())) + ":";
    bool first = true;
    for (;;) {
      qbx_status_t v = cdu_get_value(name.c_str(), value);
      if (v != QBX_STS_CLIPRESENT && v != QBX_STS_CLIDEFAULTED) break;
      entry += (first ? "" : "|") + std::string(value);
      first = false;
    }
    g_probe->seen.push_back(entry);
  }
  return QBX_STS_OK;
}

template <int... I>
std::vector<cdu_action_t> MakeActions(std::integer_sequence<int, I...>) {
  return {Action<I>...};
}

void Collect(const char* text) { g_errors.push_back(text); }

class CduTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    router_test::StartKernel();
    g_table = *cif_init_cdu_table();
    g_base = g_table.vs;
    g_vs.assign(g_table.vs, g_table.vs + g_table.nr_vs_entries);
    static std::vector<cdu_action_t> actions = MakeActions(std::make_integer_sequence<int, 126>());
    for (size_t i = 0; i < g_vs.size(); ++i)
      if (g_vs[i].action_routine_p) g_vs[i].action_routine_p = actions[i];
    g_table.vs = g_vs.data();
  }

  qbx_status_t Parse(const std::string& line, std::vector<std::string> asked = {}) {
    probe_ = Probe();
    probe_.asked = std::move(asked);
    g_probe = &probe_;
    g_errors.clear();
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    qbx_status_t sts = cdu_parse_and_dispatch(buf.data(), nullptr, "QBX> ", nullptr, Collect, g_table);
    g_probe = nullptr;
    return sts;
  }

  int SyntaxOfVerb(const char* verb) {
    for (int i = 0; g_vs[i].verb_name; ++i)
      if (std::strcmp(g_vs[i].verb_name, verb) == 0) return i;
    return -1;
  }

  std::string OnlyError() { return g_errors.size() == 1 ? g_errors[0] : "(" + std::to_string(g_errors.size()) + ")"; }

  Probe probe_;
};

TEST_F(CduTest, TableHasTheLanguagesShape) {
  EXPECT_EQ(g_table.nr_vs_entries, 126u);
  EXPECT_EQ(g_table.nr_pqt_entries, 916u);
  EXPECT_EQ(g_table.nr_disall_entries, 169u);
  const char* verbs[] = {"ADD", "ATTACH", "BECOME", "CALL", "CLEAR", "CONNECT", "CREATE", "DEBUG", "DEFINE",
                         "DELETE", "DISCONNECT", "DISPLAY", "DO_COMMAND", "DUMP", "EXECUTE", "EXIT", "EXTEND",
                         "HELP", "INITIALIZE", "LIST", "LOG", "MODIFY", "MONITOR", "PAUSE", "PRINT", "QUIT",
                         "RECALL", "RESUME", "QBX_ACCEPT_TX", "QBX_BROADCAST_EVENT", "QBX_CLOSE_CHANNEL",
                         "QBX_ERROR_TEXT", "QBX_GET_TID", "QBX_OPEN_CHANNEL", "QBX_RECEIVE_MESSAGE",
                         "QBX_REJECT_TX", "QBX_REPLY_TO_CLIENT", "QBX_REQUEST_INFO", "QBX_SEND_TO_SERVER",
                         "QBX_SET_USER_HANDLE", "QBX_START_TX", "SCROLL", "SET", "SHOW", "SPAWN", "START",
                         "STOP", "SUSPEND", "TRIM", "WAIT", "$ABORT_TX", "$COMMIT_TX", "$DCL_TX_PRC", "$DEQ_TX",
                         "$ENQ_TX", "$START_TX", "$SYNCH", "$VOTE_TX", "_RAISE", "_TEST", "_FORMAT"};
  for (int i = 0; i < 61; ++i) EXPECT_STREQ(g_vs[i].verb_name, verbs[i]) << i;
  for (int i = 61; i < 125; ++i) EXPECT_STREQ(g_vs[i].verb_name, "") << i;
  EXPECT_EQ(g_vs[125].verb_name, nullptr);
  // Every action of the real table is bound.
  for (int i = 0; i < 125; ++i) {
    bool selects = g_base[i].action_routine_p == nullptr;
    if (selects) {
      EXPECT_LT(i, 61) << "sub-syntax " << i << " without action";
    }
  }
}

TEST_F(CduTest, VerbAbbreviations) {
  struct Case {
    const char* line;
    const char* verb;  // null: refused
    qbx_status_t sts;
  } cases[] = {
      {"SH FAC", "SHOW", QBX_STS_OK},         {"S FAC", nullptr, QBX_STS_ABVERB},
      {"Q", "QUIT", QBX_STS_OK},              {"QB", nullptr, QBX_STS_ABVERB},
      {"E", nullptr, QBX_STS_ABVERB},         {"SHOWX FAC", "SHOW", QBX_STS_OK},
      {"SETX ENV", nullptr, QBX_STS_IVVERB},  {"DEL FAC F", "DELETE", QBX_STS_OK},
      {"DE", nullptr, QBX_STS_ABVERB},        {"DEBUGGER ACP", "DEBUG", QBX_STS_OK},
      {"exit", "EXIT", QBX_STS_OK},           {"FROB", nullptr, QBX_STS_IVVERB},
  };
  for (const Case& c : cases) {
    qbx_status_t sts = Parse(c.line);
    EXPECT_EQ(sts, c.sts) << c.line;
    if (c.verb) {
      EXPECT_EQ(probe_.verb, c.verb) << c.line;
    }
  }
}

TEST_F(CduTest, MessagesOfRefusedLines) {
  struct Case {
    const char* line;
    qbx_status_t sts;
    const char* message;
  } cases[] = {
      {"FROB X", QBX_STS_IVVERB, "%QBX-F-IVVERB, unrecognized command verb - check validity and spelling\n \\FROB\\"},
      {"S FAC", QBX_STS_ABVERB, "%QBX-F-ABVERB, ambiguous command verb - supply more characters"},
      {"SHOW FACILITY /BOGUS", QBX_STS_IVQUAL,
       "%QBX-F-IVQUAL, unrecognized qualifier - check validity, spelling, and placement\n \\BOGUS\\"},
      {"SHOW/OUTPUT=x.lis FACILITY", QBX_STS_IVQUAL,
       "%QBX-F-IVQUAL, unrecognized qualifier - check validity, spelling, and placement\n \\OUTPUT\\"},
      {"SHOW C", QBX_STS_ABKEYW, "%QBX-F-ABKEYW, ambiguous qualifier or keyword - supply more characters"},
      {"SHOW NOTHING", QBX_STS_IVKEYW, "%QBX-F-IVKEYW, unrecognized keyword - check validity and spelling\n \\NOTHING\\"},
      {"STOP QBX /NOCONFIRM/ABORT", QBX_STS_CONFLICT,
       "%QBX-F-CONFLICT, illegal combination of command elements - check documentation\n \\ABORT\\"},
      {"DEFINE", QBX_STS_CONFLICT,
       "%QBX-F-CONFLICT, illegal combination of command elements - check documentation\n \\KEY\\"},
      {"CREATE FACILITY F1", QBX_STS_CONFLICT,
       "%QBX-F-CONFLICT, illegal combination of command elements - check documentation\n \\FRONTEND\\"},
      {"SHOW FACILITY /DELTA", QBX_STS_CONFLICT,
       "%QBX-F-CONFLICT, illegal combination of command elements - check documentation\n \\DELTA\\"},
      {"RECALL/ALL 3", QBX_STS_CONFLICT,
       "%QBX-F-CONFLICT, illegal combination of command elements - check documentation\n \\COMMAND_SPECIFICATION\\"},
      {"DELETE FACILITY", QBX_STS_PARREQ, "%QBX-F-PARREQ, missing parameter - supply required parameter\n \\P2\\"},
      {"SHOW FACILITY /NODE=", QBX_STS_VALREQ,
       "%QBX-F-VALREQ, missing qualifier or keyword value - supply all required values"},
      {"SHOW FACILITY /CALL_OUT", QBX_STS_IVQUAL,
       "%QBX-F-IVQUAL, unrecognized qualifier - check validity, spelling, and placement\n \\CALL_OUT\\"},
      {"CREATE FACILITY F1 /FRONTEND=A /CALL_OUT=", QBX_STS_VALREQ,
       "%QBX-F-VALREQ, missing qualifier or keyword value - supply all required values"},
      {"SHOW FACILITY /FULL=3", QBX_STS_NOVALU, "%QBX-F-NOVALU, value not allowed - remove value specification"},
      {"SHOW FACILITY A,B", QBX_STS_NOLIST,
       "%QBX-F-NOLIST, list of parameter values not allowed - check use of comma (,)"},
      {"EXIT NOW", QBX_STS_MAXPARM, "%QBX-F-MAXPARM, too many parameters - reenter command with fewer parameters"},
      {"SHOW FACILITY /", QBX_STS_NOKEYW, "%QBX-F-NOKEYW, qualifier name is missing - append the name to the slash"},
      {"SHOW FACILITY /NOFULL", QBX_STS_NOTNEG,
       "%QBX-F-NOTNEG, qualifier or keyword not negatable - remove \"NO\" or omit\n \\NOFULL\\"},
      // A delimiter where an entity should be is named alone.
      {"SHOW FACILITY = X", QBX_STS_PARMDEL,
       "%QBX-F-PARMDEL, invalid parameter delimiter - check use of special characters\n \\=\\"},
      {"SHOW FACILITY ) X", QBX_STS_PARMDEL,
       "%QBX-F-PARMDEL, invalid parameter delimiter - check use of special characters\n \\)\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.line), c.sts) << c.line;
    EXPECT_EQ(OnlyError(), c.message) << c.line;
    EXPECT_EQ(probe_.syntax, -1) << c.line << " ran an action";
  }
}

TEST_F(CduTest, WhatTheActionSees) {
  struct Case {
    const char* line;
    std::vector<std::string> asked;
    std::vector<std::string> seen;
  } cases[] = {
      {"QBX_OPEN_CHANNEL", {"FACILITY", "CHANNEL_NAME"},
       {"FACILITY=defaulted:QBX$DEFAULT_FACILITY", "CHANNEL_NAME=defaulted:QBX$DEFAULT_CHANNEL"}},
      {"SPAWN dir /OUTPUT=x", {"KWS_COMMAND", "OUTPUT"}, {"KWS_COMMAND=present:dir /OUTPUT=x", "OUTPUT=absent:"}},
      {"SPAWN/OUTPUT=x dir", {"OUTPUT", "KWS_COMMAND"}, {"OUTPUT=present:x", "KWS_COMMAND=present:dir"}},
      {"QBX_SEND_TO_SERVER A,,B", {"MESSAGE"}, {"MESSAGE=present:A||B"}},
      {"SHOW FACILITY \"Ab\"\"c /x\"", {"FACILITY_NAME"}, {"FACILITY_NAME=present:Ab\"c /x"}},
      {"SHOW FACILITY \"open", {"FACILITY_NAME"}, {"FACILITY_NAME=present:open"}},
      {"SHOW FACILITY/NOSTATE", {"STATE"}, {"STATE=negated:"}},
      {"CREATE FACILITY F1 /FRONTEND=(a,b) /CALL_OUT=(F,R)", {"FACILITY_NAME", "FRONTEND", "CALL_OUT"},
       {"FACILITY_NAME=present:F1", "FRONTEND=present:a|b", "CALL_OUT=present:F|R"}},
      {"ADD FACILITY /ROUTER=x", {"FACILITY_NAME"}, {"FACILITY_NAME=defaulted:QBX$DEFAULT_FACILITY"}},
      {"DEFINE/KEY PF1 \"show qbx\" /TERMINATE", {"KEY_NAME", "EQUIVALENCE_STRING", "TERMINATE", "LOG", "IF_STATE"},
       {"KEY_NAME=present:PF1", "EQUIVALENCE_STRING=present:show qbx", "TERMINATE=present:", "LOG=defaulted:",
        "IF_STATE=absent:"}},
      {"START QBX", {"PRIORITY", "LINK_TABLE_SIZE", "VIRTUAL_SIZE"},
       {"PRIORITY=defaulted:6", "LINK_TABLE_SIZE=defaulted:1200", "VIRTUAL_SIZE=absent:"}},
      {"SHOW KEY/ALL", {"ALL", "KEY_NAME"}, {"ALL=present:", "KEY_NAME=absent:"}},
      {"EXIT ! leave", {}, {}},
      // A global qualifier given again after a parameter is a second entry
      // of the global list: the first one's values are found.
      {"SHOW FACILITY/OUTPUT=a F1 /OUTPUT=b", {"OUTPUT", "FACILITY_NAME"},
       {"OUTPUT=present:a", "FACILITY_NAME=present:F1"}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Parse(c.line, c.asked), QBX_STS_OK) << c.line << " " << OnlyError();
    EXPECT_EQ(probe_.seen, c.seen) << c.line;
  }
  ASSERT_EQ(Parse("SH FAC"), QBX_STS_OK);
  EXPECT_EQ(probe_.verb, "SHOW");
}

TEST_F(CduTest, MinusStartsAQualifierUnlessANumberFollows) {
  // SET has no parameter of its own after its keyword: -5 is a value, -X a qualifier.
  EXPECT_EQ(Parse("SET -5"), QBX_STS_IVKEYW);
  EXPECT_EQ(OnlyError(), "%QBX-F-IVKEYW, unrecognized keyword - check validity and spelling\n \\-5\\");
  EXPECT_EQ(Parse("SET -X"), QBX_STS_IVQUAL);
}

TEST_F(CduTest, OverlongLinesAndNestingAreRefused) {
  std::string line = "SHOW FACILITY /NODE=(";
  for (int i = 0; i < 300; ++i) line += std::string(i ? "," : "") + "nodename";
  line += ")";
  EXPECT_EQ(Parse(line), QBX_STS_CMDTOOLON);
  EXPECT_EQ(OnlyError(), "%QBX-F-CMDTOOLON, command too long");
}

}  // namespace
