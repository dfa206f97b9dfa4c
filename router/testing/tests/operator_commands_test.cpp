// Operator commands of the qbx program in a test node: HELP from the help
// library, SET LOG, the trace commands and unsupported mode, DO with its
// output in pieces.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/kernel/knl_proc.h"
#include "router/testing/tests/qbx_session.h"

namespace {

using namespace router_testing;

class OperatorCommandTest : public QbxCommandTest {
 protected:
  std::string Run(const std::string& lines, std::vector<std::string> env = {}) {
    env.push_back("CSV_TIMEOUT=10");
    std::string script = "cd " + home_.string() + " && printf '" + lines + "' | " + Qbx();
    return RunToEnd(nodes_, {"sh", "-c", script}, env);
  }
};

TEST_F(OperatorCommandTest, HelpShowsTopicsFromTheLibraryAndNamesALibraryItCannotUse) {
  std::string hlb = std::string(QBX_BIN_DIR) + "/qbx.hlb";
  std::string out = Run("HELP SET LOG\\n\\n\\nHELP \"EXIT\"\\n\\n", {"QBXHELP=" + hlb});
  // Prompts are not shown for input from a pipe.
  const char* expected[] = {"\nSET\n\n  LOG\n\n  SET LOG /FILES=file,... /OPERATOR /TERMINAL\n",
                            "\nEXIT\n\n  Ends the command program.\n"};
  ExpectInOrder(out, expected);

  // Without QBXHELP the library is found in the router's directory.
  fs::copy_file(hlb, home_ / "root" / "qbx.hlb");
  out = Run("HELP EXIT\\n");
  EXPECT_NE(out.find("\nEXIT\n\n  Ends the command program.\n"), std::string::npos) << out;
  fs::remove(home_ / "root" / "qbx.hlb");

  std::string missing = "nothere.hlb";
  out = Run("HELP SET\\n", {"QBXHELP=" + missing});
  EXPECT_NE(out.find("%QBX-I-HLPNOTFND, no help available (help file " + missing + " not found)"), std::string::npos)
      << out;
  std::ofstream(home_ / "other.hlb") << "CNV_HELP V0.99 something else\n";
  std::string other = "other.hlb";
  out = Run("HELP SET\\n", {"QBXHELP=" + other});
  EXPECT_NE(out.find("%QBX-F-HLBNCPTBL, format of help library " + other + " is unknown"), std::string::npos) << out;
  EXPECT_EQ(out.find("Additional information"), std::string::npos) << out;
}

TEST_F(OperatorCommandTest, SetLogSendsTheOperatorLogToTheFilesNamed) {
  std::string a = "ops1", b = "ops2.txt";
  const std::string here = fs::canonical(home_).string() + "/";
  std::string out = Run("SET LOG /FILES=(" + a + "," + b + ")\\nSTART QBX\\nSTOP QBX\\n"
                        "SET LOG /FILES=(f1,f2,f3,f4,f5)\\nSET LOG\\n");
  const std::string expected[] = {
      "%QBX-S-LOGFILSET, logging to \"" + here + "ops1.log\"",
      "%QBX-S-LOGFILSET, logging to \"" + here + "ops2.txt\"",
      "%QBX-F-TOOMANLOG, too many log files specified",
      "%QBX-S-LOGFILSUP, logging suppressed",
      "     ...  closing log-file : \"" + here + "ops1.log\"",
  };
  size_t at = 0;
  for (const std::string& e : expected) {
    size_t found = out.find(e, at);
    EXPECT_NE(found, std::string::npos) << "missing, in order: " << e << "\n--- output:\n" << out;
    if (found != std::string::npos) at = found + 1;
  }
  EXPECT_TRUE(fs::exists(home_ / "ops1.log")) << out;
  EXPECT_TRUE(fs::exists(home_ / "ops2.txt")) << out;
  EXPECT_FALSE(fs::exists(home_ / "f1.log")) << "a refused SET LOG opened files";
}

// Each name is completed with the current folder when it names none and
// with the type ".log" when it has none; the complete name must be shorter
// than 256 characters. (A name that passes is then opened by the log, which
// keeps names shorter than its parameters' 80 characters.)
TEST_F(OperatorCommandTest, SetLogCompletesEachNameAndChecksTheCompleteName) {
  const std::string here = fs::canonical(home_).string() + "/";
  fs::create_directories(home_ / "sub");
  const size_t fits = 255 - here.size() - 4;  // with ".log": 255 characters
  struct Row {
    std::string given, reply;
  } rows[] = {
      {"plain", "%QBX-S-LOGFILSET, logging to \"" + here + "plain.log\""},
      {"typed.txt", "%QBX-S-LOGFILSET, logging to \"" + here + "typed.txt\""},
      {"sub/inner", "%QBX-S-LOGFILSET, logging to \"sub/inner.log\""},
      {here + "sub/whole", "%QBX-S-LOGFILSET, logging to \"" + here + "sub/whole.log\""},
      {std::string(fits, 'k'), "%ERR-F-BADFILE, Could not open file: \"" + here + std::string(fits, 'k') + ".log\""},
      {std::string(fits + 1, 'm'), "%ERR-F-BADFILE, Could not open file: " + here + std::string(fits + 1, 'm') + ".log"},
  };
  for (const Row& row : rows) {
    std::string out = Run("SET LOG /FILES=\"" + row.given + "\"\\n");
    // The reply, however it is wrapped for the width of the program's
    // output.
    std::string joined = out;
    std::erase(joined, '\n');
    EXPECT_NE(joined.find(row.reply), std::string::npos) << row.given << "\n" << out;
  }
  EXPECT_FALSE(fs::exists(home_ / (std::string(fits + 1, 'm') + ".log")));
}

TEST_F(OperatorCommandTest, TraceCommandsNeedUnsupportedModeAndStartAndStopTheTrace) {
  std::string out = Run(
      "SET TRACE /SUBSYSTEM=CIF\\n"
      "SET MODE /UNSUPPORTED\\n"
      "SET MODE /UNSUPPORTED\\n"
      "SET TRACE /SUBSYSTEM=(cif,knl<x>) /EXCLUDE=IPC\\n"
      "SHOW TRACE\\n"
      "SUSPEND TRACE\\nSUSPEND TRACE\\nRESUME TRACE\\nRESUME TRACE\\n"
      "SET TRACE /SUBSYSTEM=ABCDEFGHIJKLMNOPQRSTUVWXYZABCD\\n"
      "SET TRACE /EXCLUDE=IPC\\n"
      "SHOW TRACE\\n"
      "SET MODE /NOUNSUPPORTED\\n"
      "SHOW TRACE\\n");
  const char* expected[] = {
      "%QBX-F-CMDRESDEV, command reserved to QBX development",
      "*** WARNING ***",
      "UNSUPPORTED mode is now enabled in GROUP \"\"",
      "%QBX-S-TRACESTAR, trace started",
      "Include: CIF<*> KNL<X> \nExclude: IPC<*> \n",
      "Node length:      6\nPrcnam length:   15  (+2)\nTime length:     12  (+2)\nDate length:      8  (+2)\n"
      "Subsys. length:   3  (+2)\nMessage length: 132  (+2)\n                ---\nTotal length:   188\n",
      "%QBX-F-TRAALRSUS, trace already suspended",
      "%QBX-F-TRANOTSUS, trace not suspended",
      "%QBX-F-SUBTOOLON, subsystem name is too long, ABCDEFGHIJKLMNOPQRSTUVWXYZABCD<*>",
      "%QBX-S-TRACESTOP, trace stopped",
      "%QBX-F-TRANOTACT, trace not active",
      "UNSUPPORTED mode is no longer enabled in GROUP \"\"",
      "%QBX-F-CMDRESDEV, command reserved to QBX development",
  };
  ExpectInOrder(out, expected);
  // The second SET MODE /UNSUPPORTED, with the mode on, says nothing.
  size_t first = out.find("*** WARNING ***");
  EXPECT_EQ(out.find("*** WARNING ***", first + 1), std::string::npos) << out;
}

// A group change leaves the program's build stamp in the new group, the text
// its command server and engine compare with their own as they start.
TEST_F(OperatorCommandTest, AGroupChangeLeavesTheBuildStampInTheNewGroup) {
  std::string out = Run("SET MODE /GROUP=stamped\\n");
  ASSERT_NE(out.find("%QBX-I-GRPMODCHG, group changed from \"\" to \"stamped\""), std::string::npos) << out;
  std::string param = RunToEnd(nodes_, {std::string(QBX_BIN_DIR) + "/qbx_probe", "param", "qbx_image_date_time"});
  EXPECT_TRUE(std::regex_search(param, std::regex("PARAM qbx_image_date_time=[A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4} "
                                                  "[0-9]{2}:[0-9]{2}:[0-9]{2}\n")))
      << param;
}

// Each group a process runs in keeps its parameters in the node's one
// parameter area, and a new parameter that finds it full ends its process.
// A change to a new group that would leave less room than its processes
// need is refused; the processes of the group in use go on answering.
TEST_F(OperatorCommandTest, AGroupChangeIsRefusedWhenTheParameterAreaHasNoRoomForIt) {
  std::string out = Run("START QBX\\n");
  ASSERT_NE(out.find("%QBX-S-QBXSTART"), std::string::npos) << out;
  std::string fill = RunToEnd(nodes_, {std::string(QBX_BIN_DIR) + "/qbx_probe", "fill", "3"});
  ASSERT_NE(fill.find("FREE 3"), std::string::npos) << fill;
  out = Run("SET MODE /GROUP=room1\\nSET MODE /GROUP=room2\\nSET MODE /GROUP=room3\\nSET MODE /GROUP=room4\\n"
            "SHOW NODE\\nSHOW MARK\\n");
  for (const char* group : {"room1", "room2", "room3", "room4"}) {
    std::string refused = std::string("%KNL-F-SYSTEM, no room for group \"") + group +
                          "\" in the shared parameters: the group stays \"\"";
    EXPECT_NE(out.find(refused), std::string::npos) << out;
  }
  EXPECT_EQ(out.find("GRPMODCHG"), std::string::npos) << out;
  // The engine and the command server of the group in use still answer.
  EXPECT_NE(out.find("Node isolation on congestion disabled"), std::string::npos) << out;
  EXPECT_NE(out.find("\\MARK\\"), std::string::npos) << out;
  EXPECT_FALSE(RoleProcesses(nodes_, "acp").empty());
  EXPECT_FALSE(RoleProcesses(nodes_, "comserv").empty());
}

// The child's output reaches the command server in pieces of at most 81
// bytes as it is read; the command program shows it as the child wrote it.
TEST_F(OperatorCommandTest, DoReturnsTheOutputInPiecesThenItsFinalReply) {
  std::string out = Run("DO_COMMAND printf %%0200d 7\\nDO_COMMAND echo one\\n"
                        "DO_COMMAND false\\nSHOW MARK\\n");
  // No line end of its own comes between the pieces or after the output
  // (printf wrote none: the next command's output goes on on its line).
  EXPECT_NE(out.find("\n" + std::string(199, '0') + "7one\n%QBX-F-IVKEYW"), std::string::npos) << out;
  // The exit code is not reported; the next command runs after the final reply.
  EXPECT_NE(out.find("\\MARK\\"), std::string::npos) << out;
  EXPECT_EQ(out.find("%QBX-F", out.find("7one")), out.find("%QBX-F-IVKEYW")) << out;
}

// DO runs the operator's command line through the command interpreter, as
// the operator would type it; a line longer than the interpreter's line
// holds is refused, not cut.
TEST_F(OperatorCommandTest, DoRunsTheLineThroughTheCommandInterpreter) {
  struct Row {
    const char* what;
    std::string line, output;
  } rows[] = {
      {"a pipe", "echo piped | tr a-z A-Z", "\nPIPED\n"},
      {"two commands", "echo one ; touch made", "\none\n"},
      {"a variable", "echo \"[$DO_SEEN]\"", "\n[by the interpreter]\n"},
      {"a redirection", "echo kept > kept.txt", "\n"},
      {"the longest line", "echo " + std::string(KNL_EXEC_SHELL_LINE_MAX - 5, 'y'),
       "\n" + std::string(KNL_EXEC_SHELL_LINE_MAX - 5, 'y') + "\n"},
      {"too long a line", "echo " + std::string(KNL_EXEC_SHELL_LINE_MAX - 4, 'x'),
       "%QBX-F-CMDTOOLON, command too long\n"},
  };
  for (const Row& row : rows) {
    std::string out = Run("DO_COMMAND " + row.line + "\\nSHOW MARK\\n", {"DO_SEEN=by the interpreter"});
    EXPECT_NE(out.find(row.output + "%QBX-F-IVKEYW"), std::string::npos) << row.what << "\n" << out;
  }
  EXPECT_TRUE(fs::exists(home_ / "made"));
  EXPECT_EQ(ReadFile(home_ / "kept.txt"), "kept\n");
}

TEST_F(OperatorCommandTest, DeveloperAndInspectionCommands) {
  std::string out = Run(
      "_FORMAT TIME 0 /UTC\\n"
      "_TEST CONNECTION NODEB T 3\\n"
      "DEBUG ALIGN /NAMES=err_trace_fmt_t /TRAVERSE\\n"
      "SHOW MARK1\\n"
      "SET MODE /UNSUPPORTED\\n"
      "_TEST CONNECTION NODEB T 3\\n"
      "_TEST CONNECTION NODEB X 3\\n"
      "DEBUG ALIGN /NAMES=err_trace_fmt_t /TRAVERSE\\n"
      "DEBUG ALIGN /NAMES=no_such_type_t /TRAVERSE\\n"
      "LIST /CLIENT bogus_t:*\\n"
      "LIST /CLIENT /NAMES /OFFSET err_log_data_t:*\\n"
      "LIST /CLIENT err_trace_fmt_t:node*\\n"
      "SET MODE /NOUNSUPPORTED\\n");
  const char* expected[] = {
      "Thu Jan  1 00:00:00 1970\n",
      "\\MARK1\\",
      "Connection soak test \n\nTo node      : NODEB\nGroup        : \nStarted at   : ",
      "Try count    : 3\n",
      "Ended at     : ",
      "Unrecognised transport\nUsage: _test connect <node> <transport> <try count>\n",
      "(   0) (nil): qbx_uns_32_t trace_id\n",
      "(   4)  0x4: qbx_uns_16_t node_length\n",
      "pointer cranked by 16\nSize same\n",
      "No such dtype no_such_type_t\n",
      "expected dtype, encountered bogus_t\n",
      "Level err_log_data_t\n",
      "     0x8: [   8] num_files:                         qbx_uns_16_t\n",
      "     0xa: [  10] file_list:                         qbx_sgn_8_t [ 1024 ]\n",
      "Level err_trace_fmt_t\n",
      "no objects found of type err_trace_fmt_t:node*\n",
  };
  ExpectInOrder(out, expected);
  // Outside unsupported mode the developer commands write nothing.
  size_t mark = out.find("\\MARK1\\");
  EXPECT_EQ(out.find("Connection soak test"), out.find("Connection soak test", mark)) << out;
  EXPECT_EQ(out.find("pointer cranked"), out.find("pointer cranked", mark)) << out;
  // Every try is a connect that worked or failed, and a close.
  int ok = 0, fail = 0, cok = 0, cfail = 0;
  size_t at = out.find("Connect OK   : ");
  ASSERT_NE(at, std::string::npos) << out;
  ASSERT_EQ(std::sscanf(out.c_str() + at, "Connect OK   : %d\nConnect fail : %d\nClose OK     : %d\nClose fail   : %d",
                        &ok, &fail, &cok, &cfail),
            4)
      << out;
  EXPECT_EQ(ok + fail, 3) << out;
  EXPECT_EQ(cok + cfail, 3) << out;
}

// A node id in a listed record shows as one line: the field's name, whether
// the id is full or partial, and the node's names.
TEST_F(OperatorCommandTest, ListShowsANodeIdAsOneLine) {
  // The node's own id, looked up at the start, is in the name cache.
  std::string out = Run("START QBX\\nLIST /CLIENT knl_node_id_name_t:*\\nSTOP QBX\\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex("[ \n](node_id (Full|Partial)NetId )([^\n]*)\n"))) << out;
  EXPECT_NE(m[3].str().find("NODEA"), std::string::npos) << out;
  EXPECT_EQ(out.find("node_id.cpl_flg"), std::string::npos) << out;
}

// The command server's operator log (here the entry that the trace started)
// is buffered in a block that LIST shows, with its file's name and its
// counters; its type is one that has records.
TEST_F(OperatorCommandTest, ListShowsTheLogBufferBlockOfTheOperatorLog) {
  std::string out = Run(
      "SET MODE /UNSUPPORTED\\n"
      "SET LOG /FILES=ops1\\n"
      "SET TRACE /SUBSYSTEM=NONE\\n"
      "LIST /SERVER knl_log_buffer_block_t:log_filename\\n"
      "LIST /SERVER knl_log_buffer_block_t:log_buffer_size\\n"
      "LIST /SERVER /RECORD_TYPES knl_log_buffer*\\n"
      "SET MODE /NOUNSUPPORTED\\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex("Level knl_log_buffer_block_t\n+[^\n]* log_filename: +([^\n]*)\n")))
      << out;
  EXPECT_NE(m[1].str().find("/ops1.log"), std::string::npos) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("Level knl_log_buffer_block_t\n+[^\n]* log_buffer_size: +8192\n"))) << out;
  EXPECT_NE(out.find("Records of type knl_log_buffer* linked at this instance:\n\nknl_log_buffer_block_t\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("no objects found of type knl_log_buffer_block_t"), std::string::npos) << out;
}

// The rows a terminal of 24 rows and 80 columns shows after the bytes: text,
// line ends, cursor positioning and erasing; renditions change nothing here.
std::vector<std::string> Shown(const std::string& bytes) {
  std::vector<std::string> rows(24, std::string(80, ' '));
  int r = 0, c = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char ch = bytes[i];
    if (ch == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      size_t j = i + 2;
      while (j < bytes.size() && !(bytes[j] >= '@' && bytes[j] <= '~')) ++j;
      if (j == bytes.size()) break;
      std::string p = bytes.substr(i + 2, j - i - 2);
      if (bytes[j] == 'H') {
        int row = 1, col = 1;
        if (!p.empty()) std::sscanf(p.c_str(), "%d;%d", &row, &col);
        r = std::clamp(row - 1, 0, 23);
        c = std::clamp(col - 1, 0, 79);
      } else if (bytes[j] == 'J') {
        for (auto& row : rows) row.assign(80, ' ');
      } else if (bytes[j] == 'K') {
        for (int k = c; k < 80; ++k) rows[r][k] = ' ';
      }
      i = j;
    } else if (ch == '\x1b') {
      ++i;
    } else if (ch == '\r') {
      c = 0;
    } else if (ch == '\n') {
      if (r < 23) ++r;
      else rows.erase(rows.begin()), rows.push_back(std::string(80, ' '));
    } else if (c < 80) {
      rows[r][c++] = ch;
    }
  }
  return rows;
}

// The monitor's fields reach the terminal one by one, each at its place and
// in its rendition (the values in bold).
TEST_F(OperatorCommandTest, MonitorDrawsAPictureWhoseValuesFollowTheCounters) {
  fs::copy_file(fs::path(PRAVIK_SOURCE_DIR) / "router/lib/command/monitor/ipc.mon", home_ / "ipc.mon");
  std::string fifo = (home_ / "keys").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The program on a pseudo-terminal, its keys from the fifo.
  pid_t qbx = nodes_.Start('a', {"sh", "-c", "cd " + home_.string() + " && script -qfec " + Qbx() + " /dev/null < keys"},
                           {"TERM=vt100", "CSV_TIMEOUT=30"});
  int keys = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(keys, 0);
  auto send = [&](const std::string& k) { ASSERT_EQ(write(keys, k.data(), k.size()), static_cast<ssize_t>(k.size())); };
  // Whether a row of the terminal begins with the text.
  auto shows = [&](const std::string& text) {
    return WaitUntil(
        [&] {
          for (const std::string& row : Shown(nodes_.Output(qbx)))
            if (row.compare(0, text.size(), text) == 0) return true;
          return false;
        },
        30);
  };
  ASSERT_TRUE(nodes_.WaitFor(qbx, "QBX> ")) << nodes_.Output(qbx);
  // The values are the router engine's: its command server is connected.
  send("START QBX\r");
  ASSERT_TRUE(nodes_.WaitFor(qbx, "QBX started on node")) << nodes_.Output(qbx);
  send("MONITOR ipc /INTERVAL=1\r");
  ASSERT_TRUE(shows(" connects:      1")) << nodes_.Output(qbx);
  EXPECT_NE(nodes_.Output(qbx).find("\x1b[3;2Hconnects: \x1b[m\x1b[1m\x1b[3;12H     1\x1b[m"), std::string::npos)
      << nodes_.Output(qbx);
  EXPECT_TRUE(shows(" Node NODEA |")) << nodes_.Output(qbx);
  EXPECT_TRUE(shows(" bar: #         ")) << nodes_.Output(qbx);
  // Two applications connect to the engine (for a facility it does not have).
  for (int i = 0; i < 2; ++i) {
    std::string other = RunToEnd(nodes_, {EXAMPLE_CLIENT, "NOSUCH"});
    EXPECT_NE(other.find("NOSUCH"), std::string::npos) << other;
  }
  ASSERT_TRUE(shows(" connects:      3")) << nodes_.Output(qbx);
  EXPECT_TRUE(shows(" bar: ###       ")) << nodes_.Output(qbx);
  send("\x10");  // Ctrl-P
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(home_ / "scrdump.txt").find("connects:      3") != std::string::npos; }, 20))
      << ReadFile(home_ / "scrdump.txt");
  EXPECT_NE(ReadFile(home_ / "scrdump.txt").find(" Node NODEA |\n\n connects:      3\n bar: ###\n"), std::string::npos)
      << ReadFile(home_ / "scrdump.txt");
  // A printable key ends monitor mode and starts the next command line;
  // the picture list stays for SHOW DISPLAY.
  size_t before = nodes_.Output(qbx).size();
  send("S");
  ASSERT_TRUE(nodes_.WaitFor(qbx, "QBX> S")) << nodes_.Output(qbx).substr(before);
  send("HOW DISPLAY /ALL\rEXIT\r");
  EXPECT_TRUE(nodes_.WaitFor(qbx, "/LABEL=\"bar: \"")) << nodes_.Output(qbx).substr(before);
  close(keys);
}

TEST_F(OperatorCommandTest, DisplayEntriesStackAndAreListedAndClearedAndDefinitionFilesAreChecked) {
  std::ofstream(home_ / "bad.mon") << "DISPLAY TEXT \"fine\"\nDISPLAY TEXT x -\n  /BOGUS\nSHOW NODE\n";
  std::ofstream(home_ / "twin1.mon") << "DISPLAY TEXT one\n";
  std::ofstream(home_ / "twin2.mon") << "DISPLAY TEXT two\n";
  std::ofstream(home_ / "pic.mon") << "! three values, one picture each second\n"
                                       "DISPLAY NUMERIC \"1+2*3\" /LABEL=\"seven \"\n"
                                       "@more.mon\n";
  std::ofstream(home_ / "more.mon") << "DISPLAY STRING \"{abc}+{def}\" /LABEL=\"text \" /WIDTH=8 /JUSTIFY=RIGHT\n";
  std::string out = Run(
      "SHOW DISPLAY\\n"
      "SCROLL UP 1\\n"
      "DISPLAY NUMERIC 1 /ROWS=5 /SEPARATE=PARTITION /NODE=AVER\\n"
      "DISPLAY NUMERIC 2\\n"
      "DISPLAY NUMERIC 3 /Y=1\\n"
      "DISPLAY NUMERIC \"(1\"\\n"
      "SHOW DISPLAY /ALL\\n"
      "SCROLL UP 1\\n"
      "CLEAR /X=1 /Y=6\\n"
      "CLEAR /X=1 /Y=6\\n"
      "CLEAR /ALL\\n"
      "MONITOR bad\\n"
      "MONITOR twin\\n"
      "MONITOR nothere\\n"
      "MONITOR pic.mon /COUNT=3 /INTERVAL=1\\n"
      "SHOW DISPLAY /ALL\\n");
  const char* expected[] = {
      "%QBX-F-NOTHTODIS, there is nothing to display",
      "%QBX-F-NOTHTODIS, there is nothing to display",
      "%QBX-F-ITMALREXI, there is already something displayed at x = 1, y = 1",
      "%QBX-F-UNEXPEND, expression ended before right parenthesis encountered",
      // Tabs reach the terminal as blanks to the next multiple of 8.
      "DISPLAY NUMERIC         \"1\" -\n        /X=1    /Y=1 -\n        /ROWS=5-\n"
      "        SEPARATE=(PARTITION,KEYRANGE)-\n        AVERAGE=NODE -\n        /BOLD\n\n",
      "DISPLAY NUMERIC         \"2\" -\n        /BOLD\n\n",
      "%QBX-F-MONNOTACT, monitor not active, use the MONITOR command first",
      "%QBX-S-DISITMCLR, 1 display item(s) cleared",
      "%QBX-F-NOSUCHITM, nothing displayed at x = 1, y = 6",
      "%QBX-S-DISITMCLR, 1 display item(s) cleared",
      " ... compiling monitor file bad.mon ...",
      "%QBX-F-IVQUAL, unrecognized qualifier - check validity, spelling, and placement\n \\BOGUS\\\n"
      "see command ending in line 3 in file bad.mon\n",
      "%QBX-F-ONLYDISP, only \"DISPLAY\" command allowed in this context \n\\SHOW NODE\\",
      "%QBX-F-AMBIGDISP, ambiguous monitor file name, twin.mon",
      "%QBX-F-NOSUCHDIS, no such monitor file, nothere.mon",
      " ... compiling monitor file pic.mon ...",
      "seven 7\ntext   abcdef\n",
      "\f\n",
      "seven 7\ntext   abcdef\n",
      "\f\n",
      "seven 7\ntext   abcdef\n",
      "\f\n",
      "DISPLAY STRING          \"{abc}+{def}\" -\n        /LABEL=\"text \" -\n        /WIDTH=8 -\n"
      "        /JUSTIFY=RIGHT",
  };
  ExpectInOrder(out, expected);
  // A DISPLAY whose expression failed added nothing.
  EXPECT_EQ(out.find("NUMERIC         \"\""), std::string::npos) << out;
  // Three pictures and no more.
  size_t pictures = 0;
  for (size_t at = out.find("seven 7"); at != std::string::npos; at = out.find("seven 7", at + 1)) ++pictures;
  EXPECT_EQ(pictures, 3u) << out;
}

}  // namespace
