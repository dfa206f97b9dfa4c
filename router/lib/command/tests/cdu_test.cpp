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
      // Only four typed characters count, so a longer word still finds DEFINE.
      {"DEFINEXYZ/KEY PF1 x", "DEFINE", QBX_STS_OK},
      // An empty verb matches the first verb in too few characters.
      {"\"\"", nullptr, QBX_STS_ABVERB},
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
      // An empty element of a value list stands only between two commas.
      {"CREATE FACILITY F1 /FRONTEND=()", QBX_STS_VALREQ,
       "%QBX-F-VALREQ, missing qualifier or keyword value - supply all required values"},
      {"CREATE FACILITY F1 /FRONTEND=(a,)", QBX_STS_VALREQ,
       "%QBX-F-VALREQ, missing qualifier or keyword value - supply all required values"},
      {"CREATE FACILITY F1 /FRONTEND=(,a)", QBX_STS_VALREQ,
       "%QBX-F-VALREQ, missing qualifier or keyword value - supply all required values"},
      {"CREATE FACILITY F1 /FRONTEND=(a,,)", QBX_STS_VALREQ,
       "%QBX-F-VALREQ, missing qualifier or keyword value - supply all required values"},
      // ALL with X or Y is forbidden; the last present entity is named.
      {"CLEAR/ALL/Y", QBX_STS_CONFLICT,
       "%QBX-F-CONFLICT, illegal combination of command elements - check documentation\n \\Y\\"},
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
      {"CREATE FACILITY F1 /FRONTEND=(a,,b)", {"FRONTEND"}, {"FRONTEND=present:a||b"}},
      // A qualifier typed without a value takes its default string.
      {"QBX_CLOSE_CHANNEL/CHANNEL_NAME", {"CHANNEL_NAME"}, {"CHANNEL_NAME=present:QBX$DEFAULT_CHANNEL"}},
      {"CLEAR/X", {"X", "ALL"}, {"X=present:", "ALL=absent:"}},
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
  std::string nodes = "SHOW FACILITY /NODE=(";
  for (int i = 0; i < 300; ++i) nodes += std::string(i ? "," : "") + "nodename";
  nodes += ")";
  // The value buffer holds 1024 bytes: "SHOW", "FACILITY" and the name, each
  // with its terminating byte, fill it exactly with a name of 1009. The rest
  // of a SPAWN line takes the place of its first word: after "SPAWN" it fits
  // with 1017 characters.
  struct Case {
    std::string line;
    qbx_status_t sts;
    const char* name;  // asked for when the line parses
    size_t value_at;   // where its value starts in the line
  } cases[] = {
      {nodes, QBX_STS_CMDTOOLON, "FACILITY_NAME", 0},
      {"SHOW FACILITY " + std::string(1009, 'n'), QBX_STS_OK, "FACILITY_NAME", 14},
      {"SHOW FACILITY " + std::string(1010, 'n'), QBX_STS_CMDTOOLON, "FACILITY_NAME", 0},
      {"SPAWN a " + std::string(1015, 'y'), QBX_STS_OK, "KWS_COMMAND", 6},
      {"SPAWN a " + std::string(1016, 'y'), QBX_STS_CMDTOOLON, "KWS_COMMAND", 0},
      {"SPAWN a " + std::string(1030, 'y'), QBX_STS_CMDTOOLON, "KWS_COMMAND", 0},
      {"SPAWN \"a\" " + std::string(1030, 'y') + " /OUTPUT=x", QBX_STS_CMDTOOLON, "KWS_COMMAND", 0},
  };
  for (const Case& c : cases) {
    qbx_status_t sts = Parse(c.line, {c.name});
    EXPECT_EQ(sts, c.sts) << c.line.size();
    if (c.sts == QBX_STS_OK) {
      EXPECT_EQ(probe_.seen, std::vector<std::string>{std::string(c.name) + "=present:" + c.line.substr(c.value_at)});
    } else {
      EXPECT_EQ(OnlyError(), "%QBX-F-CMDTOOLON, command too long") << c.line.size();
    }
  }
}

// A small table of one verb, for what the operator table does not show.
namespace fixture {

std::vector<std::string> g_asked;
std::vector<std::string> g_seen;
std::string g_inner_line;  // parsed from inside the action when set
qbx_status_t g_inner_sts = QBX_STS_OK;
env_node_counters_t g_at_start;
uint32_t g_malloc_at_action = 0;
uint32_t g_free_at_action = 0;
std::vector<std::string> g_fixture_errors;
cdu_table_t Table();

void CollectFixtureError(const char* text) { g_fixture_errors.push_back(text); }

qbx_status_t TstAction() {
  if (cdu_nested_parses() > 1) return QBX_STS_OK;
  g_malloc_at_action = env_node_counters.rdm_malloc_cdu - g_at_start.rdm_malloc_cdu;
  g_free_at_action = env_node_counters.rdm_free_cdu - g_at_start.rdm_free_cdu;
  if (!g_inner_line.empty()) {
    std::vector<char> buf(g_inner_line.begin(), g_inner_line.end());
    buf.push_back('\0');
    g_inner_sts = cdu_parse_and_dispatch(buf.data(), nullptr, "QBX> ", nullptr, CollectFixtureError, Table());
  }
  // Every value in brackets, so that one empty value shows.
  char value[CDU_VALBUF_SIZE];
  for (const std::string& name : g_asked) {
    std::string entry = name + "=" + PresenceWord(cdu_present(name.c_str())) + ":";
    for (;;) {
      qbx_status_t v = cdu_get_value(name.c_str(), value);
      if (v != QBX_STS_CLIPRESENT && v != QBX_STS_CLIDEFAULTED) break;
      entry += "[" + std::string(value) + "]";
    }
    g_seen.push_back(entry);
  }
  return QBX_STS_OK;
}

const cdu_vs_dsc_t kVs[] = {
    {"TST", 3, TstAction, 0, 1, 0, 6, 1},
    {nullptr, 0, nullptr, -1, 0, 0, 0, 0},
};

// name, limit, default, negatable, label, syntax, value, default string,
// list, required, keywords, count, prompt, placement
const cdu_pqt_dsc_t kPqt[] = {
    {"P1", 0, 0, 0, "ITEM", -1, 1, nullptr, 1, 0, CDU_KWD_FREE, 0, "Item: ", 2},
    {"Q", 1, 0, 0, "Q", -1, 1, nullptr, 1, 0, CDU_KWD_FREE, 0, nullptr, 1},
    {"E", 1, 0, 0, "E", -1, 1, "", 0, 1, CDU_KWD_FREE, 0, nullptr, 1},
    {"N", 1, 0, 0, "N", -1, 1, nullptr, 0, 1, CDU_KWD_FREE, 0, nullptr, 1},
    {"A", 1, 0, 0, "A", -1, 0, nullptr, 0, 0, CDU_KWD_FREE, 0, nullptr, 1},
    {"B", 1, 0, 0, "B", -1, 0, nullptr, 0, 0, CDU_KWD_FREE, 0, nullptr, 1},
    {"C", 1, 0, 0, "C", -1, 0, nullptr, 0, 0, CDU_KWD_FREE, 0, nullptr, 1},
};

// More than one of A, B and C is forbidden; the cell 4 in between does nothing.
const std::vector<cdu_disallow_t>& Disallows() {
  static const std::vector<cdu_disallow_t> cells = [] {
    std::vector<cdu_disallow_t> v;
    auto ins = [&](int i) { cdu_disallow_t c; c.instruction = i; v.push_back(c); };
    auto str = [&](const char* s) { cdu_disallow_t c; c.string_parameter = s; v.push_back(c); };
    auto num = [&](int n) { cdu_disallow_t c; c.int_parameter = n; v.push_back(c); };
    ins(CDU_PUSH), str("A"), ins(CDU_PUSH), str("B"), ins(CDU_NOP), ins(CDU_PUSH), str("C");
    ins(CDU_ANY2), num(3), ins(CDU_END);
    return v;
  }();
  return cells;
}

cdu_table_t Table() {
  return cdu_table_t{2, kVs, sizeof kPqt / sizeof kPqt[0], kPqt, static_cast<uint32_t>(Disallows().size()),
                     Disallows().data()};
}

}  // namespace fixture

TEST_F(CduTest, ValueRecordsComeFromTheParsersPoolAndGoBack) {
  // records: the value records a parse takes, the nested one's included
  // (the global list's one empty value, each parameter value, each
  // qualifier and each qualifier value).
  struct Case {
    const char* line;
    const char* inner;
    qbx_status_t sts;
    uint32_t records;
    std::vector<std::string> asked;
    std::vector<std::string> seen;
    const char* error;
  } cases[] = {
      {"TST a,b /Q=(x,y,z)", "", QBX_STS_OK, 7, {"ITEM", "Q"}, {"ITEM=present:[a][b]", "Q=present:[x][y][z]"}, ""},
      {"TST a,b /Q=(x,y) /BOGUS", "", QBX_STS_IVQUAL, 6, {}, {},
       "%QBX-F-IVQUAL, unrecognized qualifier - check validity, spelling, and placement\n \\BOGUS\\"},
      // The outer line is read after a nested parse has come and gone.
      {"TST a,b /Q=(x,y,z)", "TST c /Q=w", QBX_STS_OK, 11, {"ITEM", "Q"},
       {"ITEM=present:[a][b]", "Q=present:[x][y][z]"}, ""},
      // The default string is applied before the required check.
      {"TST a /E", "", QBX_STS_OK, 4, {"E"}, {"E=present:[]"}, ""},
      {"TST a /N", "", QBX_STS_VALREQ, 2, {}, {},
       "%QBX-F-VALREQ, missing qualifier or keyword value - supply all required values"},
      {"TST/A/C", "", QBX_STS_CONFLICT, 3, {}, {},
       "%QBX-F-CONFLICT, illegal combination of command elements - check documentation\n \\C\\"},
      {"TST/B", "", QBX_STS_OK, 2, {"A", "B"}, {"A=absent:", "B=present:"}, ""},
  };
  for (const Case& c : cases) {
    fixture::g_asked = c.asked;
    fixture::g_seen.clear();
    fixture::g_inner_line = c.inner;
    fixture::g_inner_sts = QBX_STS_OK;
    fixture::g_fixture_errors.clear();
    fixture::g_malloc_at_action = fixture::g_free_at_action = 0;
    fixture::g_at_start = env_node_counters;
    std::vector<char> buf(c.line, c.line + std::strlen(c.line) + 1);
    qbx_status_t sts =
        cdu_parse_and_dispatch(buf.data(), nullptr, "QBX> ", nullptr, fixture::CollectFixtureError, fixture::Table());
    const env_node_counters_t& now = env_node_counters;
    const env_node_counters_t& was = fixture::g_at_start;
    EXPECT_EQ(sts, c.sts) << c.line;
    EXPECT_EQ(fixture::g_seen, c.seen) << c.line;
    EXPECT_EQ(fixture::g_fixture_errors, std::vector<std::string>(*c.error ? 1 : 0, c.error)) << c.line;
    EXPECT_EQ(fixture::g_inner_sts, QBX_STS_OK) << c.line;
    EXPECT_EQ(now.rdm_malloc_cdu - was.rdm_malloc_cdu, c.records) << c.line;
    EXPECT_GT(now.rdm_malloc_cdu_bytes - was.rdm_malloc_cdu_bytes, 0u) << c.line;
    EXPECT_EQ(now.rdm_free_cdu - was.rdm_free_cdu, now.rdm_malloc_cdu - was.rdm_malloc_cdu) << c.line;
    EXPECT_EQ(now.rdm_free_cdu_bytes - was.rdm_free_cdu_bytes, now.rdm_malloc_cdu_bytes - was.rdm_malloc_cdu_bytes)
        << c.line;
    if (c.sts == QBX_STS_OK) {
      // While the action runs, the outer line's records are all held.
      EXPECT_GT(fixture::g_malloc_at_action, 0u) << c.line;
      EXPECT_EQ(fixture::g_free_at_action, 0u) << c.line;
    }
  }
  // Nothing of a parse is found once it has returned.
  char value[CDU_VALBUF_SIZE] = "left";
  EXPECT_EQ(cdu_present("ITEM"), QBX_STS_CLIABSENT);
  EXPECT_EQ(cdu_present("$VERB"), QBX_STS_CLIABSENT);
  EXPECT_EQ(cdu_get_value("Q", value), QBX_STS_CLIABSENT);
  EXPECT_STREQ(value, "");
}

}  // namespace
