// The qbx command program in a test node: command files, symbols, messages
// of refused lines, feeding, SPAWN, START QBX and STOP QBX with the command
// server and the engine, the server's idle time-out and its check of the
// requesting user's privilege.
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "platform/testing/testing.h"
#include "router/testing/nodes.h"
#include "router/testing/tests/qbx_session.h"

namespace {

using namespace router_testing;

TEST_F(QbxCommandTest, CommandFilesSymbolsAndMessagesFromAPipe) {
  std::ofstream(home_ / "inner.com") << "! the inner file\n"
                                        "SHOW 'X' /INNER\n"
                                        "EXIT\n"
                                        "SHOW NEVER\n";
  std::ofstream(home_ / "outer.com") << "@inner\n"
                                        "SHOW -\n"
                                        "  'X'/CONTINUED\n"
                                        "SHOW \"'X'\"\n"
                                        "SHOW 'UNDEFINED_SYMBOL'\n";
  std::string script = "cd " + home_.string() +
                       " && printf '@outer\\n@SYS$INPUT\\nSHOW FACILITY/FROMSTDIN\\nEXIT\\nFROB\\nS FAC\\nSHOW FACILITY/BOGUS\\nSTOP QBX /NOCONFIRM/ABORT\\n"
                       "DELETE FACILITY\\nSHOW FACILITY /NODE=\\nSPAWN echo spawned-$((6*7))\\nWAIT\\nEXIT\\nSHOW AFTER\\n' | " +
                       Qbx();
  std::string out = RunToEnd(nodes_, {"sh", "-c", script}, {"X=FACILITY"});
  const char* expected[] = {
      "\\INNER\\",
      "\\CONTINUED\\",
      "%QBX-F-IVKEYW, unrecognized keyword - check validity and spelling\n \\'X'\\",
      "\\'UNDEFINED_SYMBOL'\\",
      "\\FROMSTDIN\\",
      "%QBX-F-IVVERB, unrecognized command verb - check validity and spelling\n \\FROB\\",
      "%QBX-F-ABVERB, ambiguous command verb - supply more characters",
      "%QBX-F-IVQUAL, unrecognized qualifier - check validity, spelling, and placement\n \\BOGUS\\",
      "%QBX-F-CONFLICT, illegal combination of command elements - check documentation\n \\ABORT\\",
      "%QBX-F-PARREQ, missing parameter - supply required parameter\n \\P2\\",
      "%QBX-F-VALREQ, missing qualifier or keyword value - supply all required values",
      "spawned-42\n",
      "command not implemented\n",
  };
  ExpectInOrder(out, expected);
  EXPECT_EQ(out.find("NEVER"), std::string::npos) << out;
  EXPECT_EQ(out.find("AFTER"), std::string::npos) << out;
}

TEST_F(QbxCommandTest, FeedingFilesRedirectInputAndOutput) {
  std::ofstream(home_ / "in.txt") << "SHOW BOGUS\nEXIT\n";
  std::string out = RunToEnd(nodes_, {Qbx(), "QBX_INP=" + (home_ / "in.txt").string(),
                                      "QBX_OUT=" + (home_ / "out.txt").string()});
  EXPECT_EQ(out.find("BOGUS"), std::string::npos) << out;
  std::string written = ReadFile(home_ / "out.txt");
  EXPECT_NE(written.find("%QBX-F-IVKEYW, unrecognized keyword - check validity and spelling\n \\BOGUS\\"),
            std::string::npos)
      << written;
  EXPECT_EQ(fs::status(home_ / "out.txt").permissions() & fs::perms::others_read, fs::perms::none);
}

TEST_F(QbxCommandTest, StartAndStopTheRouterAndTheServersIdleTimeOut) {
  std::string script = "printf 'START QBX\\nSTART QBX\\nSTART QBX /PRIORITY=40\\nSTART QBX /PRIORITY=0x123456789\\nSTOP QBX\\nSHOW NODE\\n' | " + Qbx();
  std::string out = RunToEnd(nodes_, {"sh", "-c", script}, {"CSV_TIMEOUT=10"});
  const char* expected[] = {
      "%QBX-I-STACOMSRV, starting command server on node NODEA",
      "%QBX-S-QBXSTART, QBX started on node NODEA",
      "%QBX-F-QBXALRSTA, QBX already started",
      "%QBX-F-TOOBIG, PRIORITY may not be greater than 32",
      "%QBX-F-VALTOOBIG, 0x123456789 is too big for 4 byte number",
      "%QBX-S-QBXSTOP, QBX stopped on node NODEA",
      "%QBX-F-QBXNOTSTA, QBX not running",
  };
  ExpectInOrder(out, expected);
  EXPECT_EQ(out.find("QBXSTART", out.find("QBXSTART") + 1), std::string::npos) << "a second engine:\n" << out;
  EXPECT_TRUE(WaitUntil([&] { return RoleProcesses(nodes_, "acp").empty(); }, 10)) << "the engine did not stop";
  // The command server ends after its idle time-out (10 s at the least).
  ASSERT_EQ(RoleProcesses(nodes_, "comserv").size(), 1u);
  EXPECT_TRUE(WaitUntil([&] { return RoleProcesses(nodes_, "comserv").empty(); }, 30));
}

// With QBX_IPC_PROTOCOL "VNXNET" the processes of a node talk over the
// VNXnet stand-in's stream objects ("QBX_" and the process id in hex): the
// command program starts the command server and the engine and stops them
// again. Without the stand-in that transport cannot be had, and the program
// ends at its start-up with the socket error 10047.
TEST_F(QbxCommandTest, TheRouterRunsOverVnxnetIpcAndEndsAtStartUpWithoutIt) {
  const fs::path vnx = nodes_.dir() / "vnxnet";
  fs::create_directories(vnx);
  std::ofstream(vnx / "nodes") << nodes_.host('a') << " 1.1\n";
  const std::string script = "printf 'START QBX\\nSHOW NODE\\nSTOP QBX\\n' | " + Qbx();
  std::string out =
      RunToEnd(nodes_, {"sh", "-c", script}, {"QBX_IPC_PROTOCOL=VNXNET", "QBX_VNXNET_DIR=" + vnx.string(), "CSV_TIMEOUT=10"});
  const char* expected[] = {"%QBX-S-QBXSTART, QBX started on node NODEA", "%QBX-S-QBXSTOP, QBX stopped on node NODEA"};
  ExpectInOrder(out, expected);
  EXPECT_TRUE(WaitUntil([&] { return RoleProcesses(nodes_, "acp").empty(); }, 10)) << "the engine did not stop";
  bool objects = false;
  for (const auto& node : fs::directory_iterator(vnx))
    if (node.is_directory())
      for (const auto& object : fs::directory_iterator(node.path()))
        objects = objects || object.path().filename().string().rfind("QBX_", 0) == 0;
  // The command server is still there (its idle time-out): its object is.
  EXPECT_TRUE(objects) << "no VNXnet object of the node's processes";
  for (pid_t p : RoleProcesses(nodes_, "comserv")) kill(p, SIGKILL);
  out = RunToEnd(nodes_, {"sh", "-c", script}, {"QBX_IPC_PROTOCOL=VNXNET", "CSV_TIMEOUT=10"});
  EXPECT_NE(out.find("Unable to allocate a socket."), std::string::npos) << out;
  EXPECT_NE(out.find("socket()/WinSock error 10047"), std::string::npos) << out;
  EXPECT_EQ(out.find("QBXSTART"), std::string::npos) << out;
}

// The TCP ports that process `pid` listens on, from its network's socket
// table and its own descriptors.
std::vector<unsigned> ListeningPorts(pid_t pid) {
  const fs::path proc = fs::path("/proc") / std::to_string(pid);
  std::vector<std::string> own;
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator(proc / "fd", ec)) {
    std::string target = fs::read_symlink(fd.path(), ec).string();
    if (target.rfind("socket:[", 0) == 0) own.push_back(target.substr(8, target.size() - 9));
  }
  std::vector<unsigned> ports;
  std::istringstream table(ReadFile(proc / "net" / "tcp"));
  std::string line;
  std::getline(table, line);
  while (std::getline(table, line)) {
    std::istringstream f(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    f >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
    if (state == "0A" && std::find(own.begin(), own.end(), inode) != own.end())
      ports.push_back(static_cast<unsigned>(std::stoul(local.substr(local.find(':') + 1), nullptr, 16)));
  }
  return ports;
}

// Port 40000 held by another process of the node: the processes that start
// after it get the next free ports from 40001 up as their IPC handles, and
// the engine publishes the port it listens on as its handle.
TEST_F(QbxCommandTest, WithPort40000TakenTheEnginesHandleIsTheNextFreePort) {
  pid_t holder = nodes_.Start('a', {std::string(QBX_BIN_DIR) + "/qbx_probe", "ipc"});
  ASSERT_TRUE(nodes_.WaitFor(holder, "HANDLE ", 10)) << nodes_.Output(holder);
  const std::string said = nodes_.Output(holder);
  ASSERT_NE(said.find("HANDLE 40000\n"), std::string::npos) << said;
  std::string out = RunToEnd(nodes_, {"sh", "-c", "printf 'START QBX\\n' | " + Qbx()}, {"CSV_TIMEOUT=10"});
  EXPECT_NE(out.find("%QBX-S-QBXSTART, QBX started on node NODEA"), std::string::npos) << out;
  std::vector<pid_t> engine = RoleProcesses(nodes_, "acp");
  ASSERT_EQ(engine.size(), 1u) << out;
  std::vector<unsigned> ipc;
  for (unsigned port : ListeningPorts(engine[0]))
    if (port >= 40000 && port < 41000) ipc.push_back(port);
  ASSERT_EQ(ipc.size(), 1u);
  // The command program and the command server took the ports between.
  EXPECT_GE(ipc[0], 40001u);
  EXPECT_LE(ipc[0], 40003u);
  std::string published = RunToEnd(nodes_, {std::string(QBX_BIN_DIR) + "/qbx_probe", "param", "acp_ipchdl"});
  EXPECT_NE(published.find("PARAM acp_ipchdl=" + std::to_string(ipc[0]) + "\n"), std::string::npos) << published;
  out = RunToEnd(nodes_, {"sh", "-c", "printf 'STOP QBX\\n' | " + Qbx()}, {"CSV_TIMEOUT=10"});
  EXPECT_NE(out.find("%QBX-S-QBXSTOP, QBX stopped on node NODEA"), std::string::npos) << out;
  EXPECT_TRUE(WaitUntil([&] { return RoleProcesses(nodes_, "acp").empty(); }, 10)) << "the engine did not stop";
  for (pid_t p : RoleProcesses(nodes_, "comserv")) kill(p, SIGKILL);
  kill(holder, SIGKILL);
}

// The program's own command line: the initial command alone, or continued
// from the input; feeding words in any case; what it refuses; its exit
// status; QBX$INIT; command files that are verified, nested too deep or
// hold a character that cannot be shown; /OUTPUT.
TEST_F(QbxCommandTest, InitialCommandFeedingExitStatusAndCommandFiles) {
  std::ofstream(home_ / "init.com") << "SHOW FACILITY /FROMINIT\n";
  std::ofstream(home_ / "self.com") << "@self\nSHOW FACILITY /DEPTH\n";
  std::ofstream(home_ / "v.com") << "SHOW FACILITY /VERIFIED\n";
  std::ofstream(home_ / "odd.com") << "SHOW FACILITY /BEFORE\nFROB\377\nSHOW FACILITY /NEVER\n";
  std::string too_long_name(80, 'n');
  std::string many(1030, 'W');
  struct Case {
    std::string name;
    std::string args;   // after the program's name
    std::string input;  // printf text for its standard input
    std::vector<std::string> expected;  // in order
    std::vector<std::string> absent;
    int status;
  } cases[] = {
      {"one command, its output fed to a file", "show facility /REST qbx_out=fed.txt", "SHOW FACILITY /STDIN\\n",
       {"rc=1"}, {"REST", "STDIN"}, 1},
      {"a first command continued from the input", "SHOW -", "FACILITY /JOINED\\nSHOW FACILITY /STDIN\\n",
       {"\\JOINED\\"}, {"STDIN"}, 1},
      {"a command line too long", many, "", {"QBX-F-CMDTOOLON, command too long\n"}, {}, 1},
      {"a feeding name too long", "QBX_OUT=" + too_long_name, "", {"%QBX-F-ERRACCFIL, error accessing file QBX_OUT"}, {}, 1},
      {"an input that cannot be read", "QBX_INP=nothere.txt", "", {"%QBX-F-ERRACCFIL, error accessing file nothere.txt"}, {}, 1},
      {"the last command failed", "", "SHOW FACILITY /X\\n", {"\\X\\"}, {}, 1},
      {"the last command ended well", "", "SHOW FACILITY /X\\nEXIT\\n", {"\\X\\"}, {}, 0},
      {"QBX$INIT runs first", "", "SHOW FACILITY /STDIN\\n", {"\\FROMINIT\\", "\\STDIN\\"}, {}, 1},
      {"verify echoes each line", "", "EXECUTE/VERIFY v\\n@v\\n",
       {"SHOW FACILITY /VERIFIED\n%QBX-F-IVQUAL", "\\VERIFIED\\"}, {}, 1},
      // The refused nesting ends its level, and on the same status every
      // level around it, the input's own too.
      {"command files nested too deep", "", "@self\\nSHOW FACILITY /AFTER\\n",
       {"%QBX-F-CMDTOOLON, command too long"}, {"\\DEPTH\\", "\\AFTER\\"}, 1},
      {"obsolete verbs and ATTACH end well", "", "SYS$ENQ_TX a b c\\n$COMMIT_TX /WAIT\\nATTACH some one\\n",
       {"\n Obsolete function. Please use the CALL verb.\n", "\n Obsolete function. Please use the CALL verb.\n"},
       {"%QBX-"}, 0},
      {"a character that cannot be shown ends the file", "", "@odd\\nSHOW FACILITY /AFTER\\n",
       {"\\BEFORE\\", "%QBX-F-NONPRINTBLE, Command line contains a non-printable character", "\\AFTER\\"},
       {"NEVER"}, 1},
  };
  for (const Case& c : cases) {
    // A shell passes on no variable whose name holds a "$": env does.
    std::string init = c.name.rfind("QBX$INIT", 0) == 0 ? "env 'QBX$INIT=" + (home_ / "init.com").string() + "' " : "";
    std::string script =
        "cd " + home_.string() + " && printf '" + c.input + "' | " + init + Qbx() + " " + c.args + "; echo rc=$?";
    std::string out = RunToEnd(nodes_, {"sh", "-c", script});
    size_t at = 0;
    for (const std::string& e : c.expected) {
      size_t found = out.find(e, at);
      EXPECT_NE(found, std::string::npos) << c.name << ": missing " << e << "\n--- output:\n" << out;
      if (found != std::string::npos) at = found + 1;
    }
    for (const std::string& a : c.absent) EXPECT_EQ(out.find(a), std::string::npos) << c.name << ": " << a << "\n" << out;
    EXPECT_NE(out.find("rc=" + std::to_string(c.status) + "\n"), std::string::npos) << c.name << "\n" << out;
  }
  EXPECT_NE(ReadFile(home_ / "fed.txt").find("\\REST\\"), std::string::npos) << ReadFile(home_ / "fed.txt");
  // Eleven levels at most, refused once: no enclosing file reads on.
  std::string out = RunToEnd(nodes_, {"sh", "-c", "cd " + home_.string() + " && printf '@self\\n' | " + Qbx()});
  size_t refused = 0;
  for (size_t at = out.find("command too long"); at != std::string::npos; at = out.find("command too long", at + 1))
    ++refused;
  EXPECT_EQ(refused, 1u) << out;
  EXPECT_EQ(out.find("\\DEPTH\\"), std::string::npos) << out;
}

TEST_F(QbxCommandTest, OutputQualifierSpawnOutputAndServerRefusals) {
  std::string script = "cd " + home_.string() +
                       " && printf 'SHOW NODE /OUTPUT=node.lis\\nSHOW NODE /OUTPUT=\"nodir/x.lis\"\\n"
                       "SPAWN/OUTPUT=spawned.txt echo spawned-$((6*7))\\nDEBUG SERVER\\n"
                       "START REMOTE_CLIENT_HANDLER\\n' | " +
                       Qbx();
  std::string out = RunToEnd(nodes_, {"sh", "-c", script}, {"CSV_TIMEOUT=10"});
  EXPECT_EQ(out.find("QBXNOTSTA"), std::string::npos) << "not in the file:\n" << out;
  EXPECT_NE(ReadFile(home_ / "node.lis").find("%QBX-F-QBXNOTSTA, QBX not running"), std::string::npos)
      << ReadFile(home_ / "node.lis");
  EXPECT_NE(out.find("%QBX-F-BADOUTFIL, cannot open file specified with /OUTPUT"), std::string::npos) << out;
  EXPECT_EQ(ReadFile(home_ / "spawned.txt"), "spawned-42\n");
  EXPECT_EQ(out.find("spawned-42"), std::string::npos) << out;
  // In the command server: refused outside unsupported mode; not built.
  const char* expected[] = {"%QBX-F-CMDRESDEV, command reserved to QBX development", "command not implemented\n"};
  ExpectInOrder(out, expected);
}

// Every file the command program writes for the user, named where a link
// was planted: the link's target stays as it was and the program says which
// file it could not use.
TEST_F(QbxCommandTest, OutputFilesAreNeverWrittenThroughALink) {
  fs::path victim = home_ / "victim.txt";
  struct Case {
    std::string name;
    std::string args;   // after the program's name; "@" stands for the link
    std::string input;  // printf text for its standard input
    std::string expected;
  } cases[] = {
      {"QBX_OUT=", "QBX_OUT=@", "SHOW FACILITY /FED\\n", "%QBX-F-ERRACCFIL, error accessing file @"},
      {"/OUTPUT=", "", "SHOW NODE /OUTPUT=@\\n", "%QBX-F-BADOUTFIL, cannot open file specified with /OUTPUT"},
      {"SPAWN/OUTPUT=", "", "SPAWN/OUTPUT=@ echo spawned\\n", "%QBX-F-BADOUTFIL, cannot open file specified with /OUTPUT"},
  };
  int n = 0;
  for (Case& c : cases) {
    std::ofstream(victim, std::ios::trunc) << "keep me\n";
    const std::string name = "link" + std::to_string(++n) + ".lis";  // in the program's folder
    fs::path link = home_ / name;
    fs::create_symlink(victim, link);
    auto at = [&](std::string text) {
      for (size_t i = text.find('@'); i != std::string::npos; i = text.find('@', i)) text.replace(i, 1, name);
      return text;
    };
    std::string script =
        "cd " + home_.string() + " && printf '" + at(c.input) + "' | " + Qbx() + " " + at(c.args) + "; echo rc=$?";
    std::string out = RunToEnd(nodes_, {"sh", "-c", script}, {"CSV_TIMEOUT=10"});
    EXPECT_EQ(ReadFile(victim), "keep me\n") << c.name << "\n" << out;
    EXPECT_TRUE(fs::is_symlink(link)) << c.name;
    EXPECT_NE(out.find(at(c.expected)), std::string::npos) << c.name << "\n" << out;
    EXPECT_EQ(out.find("spawned\n"), std::string::npos) << c.name << "\n" << out;
  }
}

// The words of a process's command line.
std::vector<std::string> CommandLine(pid_t pid) {
  std::string raw = ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
  std::vector<std::string> words;
  std::string word;
  for (char c : raw) {
    if (c) {
      word += c;
    } else {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

TEST_F(QbxCommandTest, TheServerAndTheEngineAreThisProgramStartedWithoutAShell) {
  std::string qbx = fs::canonical(Qbx()).string();
  std::string out = RunToEnd(nodes_, {"sh", "-c", "printf 'START QBX\\n' | " + Qbx()}, {"CSV_TIMEOUT=30"});
  ASSERT_NE(out.find("%QBX-S-QBXSTART, QBX started on node NODEA"), std::string::npos) << out;
  std::vector<pid_t> csv = RoleProcesses(nodes_, "comserv"), acp = RoleProcesses(nodes_, "acp");
  ASSERT_EQ(csv.size(), 1u);
  ASSERT_EQ(acp.size(), 1u);
  // The engine is started by the command server, which runs START QBX.
  struct {
    pid_t pid;
    const char* role;
  } started[] = {{csv[0], "comserv"}, {acp[0], "acp"}};
  for (const auto& p : started) {
    std::vector<std::string> words = CommandLine(p.pid);
    ASSERT_EQ(words.size(), 4u) << p.role;
    EXPECT_EQ(words[0], qbx) << p.role;
    // The same file, by identity: inside a tree whose root is a mount of its
    // own the kernel names it by the path outside that tree.
    const fs::path exe = "/proc/" + std::to_string(p.pid) + "/exe";
    EXPECT_TRUE(fs::equivalent(exe, qbx)) << p.role << ": " << fs::read_symlink(exe).string();
    EXPECT_EQ(words[1], "become");
    EXPECT_EQ(words[2], p.role);
    EXPECT_EQ(words[3].rfind("/pid=", 0), 0u) << words[3];
  }
  EXPECT_EQ(CommandLine(acp[0])[3], "/pid=" + std::to_string(csv[0]));
  // A second START QBX, from another program, says so and starts nothing.
  out = RunToEnd(nodes_, {"sh", "-c", "printf 'START QBX\\n' | " + Qbx()});
  EXPECT_NE(out.find("%QBX-F-QBXALRSTA, QBX already started"), std::string::npos) << out;
  EXPECT_EQ(out.find("QBXSTART"), std::string::npos) << out;
  EXPECT_EQ(RoleProcesses(nodes_, "acp"), acp);
  EXPECT_EQ(RoleProcesses(nodes_, "comserv"), csv);
  out = RunToEnd(nodes_, {"sh", "-c", "printf 'STOP QBX\\n' | " + Qbx()});
  EXPECT_NE(out.find("%QBX-S-QBXSTOP, QBX stopped on node NODEA"), std::string::npos) << out;
}

TEST_F(QbxCommandTest, TheDebugImageVariableNamesTheServersProgram) {
  // A stand-in that writes its arguments, one a line, and ends: the starter
  // sees it gone before it served.
  fs::path args = home_ / "args";
  fs::path image = home_ / "stand in";
  std::ofstream(image) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" << args.string() << "'\n";
  fs::permissions(image, fs::perms::owner_all);
  std::string out = RunToEnd(nodes_, {"sh", "-c", "printf 'SHOW NODE\\n' | " + Qbx()},
                             {"QBX_DBG_CSV_IMAGE=" + image.string()});
  const char* expected[] = {"%QBX-I-STACOMSRV, starting command server on node NODEA",
                            "%QBX-F-ERRACCNOD, error accessing node NODEA"};
  ExpectInOrder(out, expected);
  std::string written = ReadFile(args);
  EXPECT_EQ(written.rfind("become\ncomserv\n/pid=", 0), 0u) << written;
  EXPECT_EQ(written.find_first_not_of("0123456789\n", std::string("become\ncomserv\n/pid=").size()),
            std::string::npos)
      << written;
}

// A request of a code that no server runs, from any process of the node, is
// refused with the request; the server goes on serving.
TEST_F(QbxCommandTest, ARequestOfAnUnknownCodeIsRefusedAndTheServerGoesOn) {
  std::string out = RunToEnd(nodes_, {"sh", "-c", "printf 'SHOW MODE\\n' | " + Qbx()});
  const std::vector<pid_t> csv = RoleProcesses(nodes_, "comserv");
  ASSERT_EQ(csv.size(), 1u) << out;
  const std::string probe = std::string(QBX_BIN_DIR) + "/qbx_probe";
  out = RunToEnd(nodes_, {probe, "csvreq", "NODEA", "4", "SHOW MODE"});
  const char* refused[] = {"REPLY normal successful completion: %QBX-F-INVMESSAGE, invalid message",
                           "FINAL invalid message: "};
  ExpectInOrder(out, refused);
  out = RunToEnd(nodes_, {probe, "csvreq", "NODEA", "2", "SHOW MODE"});
  const char* served[] = {"GROUP name is", "FINAL normal successful completion: "};
  ExpectInOrder(out, served);
  EXPECT_EQ(RoleProcesses(nodes_, "comserv"), csv);
}

TEST_F(QbxCommandTest, TheServerChecksTheRequestingUsersPrivilege) {
  // Operators are the members of the group "root" here; the user nobody is
  // not one, but may use the node's shared sections through that group.
  // The command server's trace is on, to show how it handles the refused
  // request.
  std::string script = "cd " + home_.string() +
                       " && printf 'SET LOG /FILES=cif\\nSET MODE /UNSUPPORTED\\nSET TRACE /SUBSYSTEM=CIF\\nSHOW NODE\\n' | " +
                       Qbx();
  std::string root_out = RunToEnd(nodes_, {"sh", "-c", script},
                                  {"CSV_TIMEOUT=60", "QBX_LOG_BUFFER_DISABLE=1", "QBX_DUMP_DIRECTORY=" + home_.string()});
  ASSERT_NE(root_out.find("%QBX-F-QBXNOTSTA, QBX not running"), std::string::npos) << root_out;
  ASSERT_EQ(RoleProcesses(nodes_, "comserv").size(), 1u);
  const std::vector<pid_t> root_csv = RoleProcesses(nodes_, "comserv");
  {
    const char* old = std::getenv("WINDIR");
    std::string saved = old ? old : "";
    setenv("WINDIR", home_.c_str(), 1);
    platform::registry::WriteString(platform::registry::HKEY_LOCAL_MACHINE,
                                    "SOFTWARE\\Tarventcorp\\QBX\\OPERATOR_GROUP", "", "root");
    if (old) setenv("WINDIR", saved.c_str(), 1);
    else unsetenv("WINDIR");
  }
  fs::permissions(home_, fs::perms::all, fs::perm_options::add);
  for (const auto& e : fs::recursive_directory_iterator(home_))
    fs::permissions(e.path(), fs::perms::all, fs::perm_options::add);
  platform::testing::ProgramsForOtherUsers programs({Qbx(), std::string(QBX_BIN_DIR) + "/qbx_probe"}, {ZENTRIX_LIBRARY});
  std::string nobody = "cd " + home_.string() + " && printf 'START QBX\\n' | setpriv --reuid=65534 --regid=65534 --groups=0 " +
                       programs["qbx"].string();
  // Its command server keeps its dumps and its trace in the node's folder.
  std::string out = RunToEnd(nodes_, {"sh", "-c", nobody},
                             {programs.LibraryPath(), "QBX_DUMP_DIRECTORY=" + home_.string(), "QBX_LOG_BUFFER_DISABLE=1"});
  EXPECT_NE(out.find("%QBX-F-INSUFPRIV, insufficient privileges to run QBX"), std::string::npos) << out;
  EXPECT_TRUE(RoleProcesses(nodes_, "acp").empty()) << out;
  // Nor may that user end the operator's command server, at its handle.
  const std::string probe = std::string(QBX_BIN_DIR) + "/qbx_probe";
  const std::string served = RunToEnd(nodes_, {probe, "csvreq", "NODEA", "2", "SHOW MODE"});
  const size_t at = served.find("SERVER ");
  ASSERT_NE(at, std::string::npos) << served;
  std::istringstream words(served.substr(at + 7));
  std::string handle, lock;
  words >> handle >> lock;
  const std::vector<pid_t> csv = RoleProcesses(nodes_, "comserv");
  out = RunToEnd(nodes_, {"setpriv", "--reuid=65534", "--regid=65534", "--groups=0", programs["qbx_probe"].string(),
                          "csvreq", "NODEA", "0", "-", handle, lock},
                 {programs.LibraryPath()});
  const char* refused[] = {"REPLY normal successful completion: %QBX-F-INSUFPRIV, insufficient privileges to run QBX",
                           "FINAL insufficient privileges to run QBX: "};
  ExpectInOrder(out, refused);
  EXPECT_EQ(out.find("disconnected"), std::string::npos) << out;
  EXPECT_EQ(RoleProcesses(nodes_, "comserv"), csv) << out;
  // The refused request is still traced as it is left.
  const fs::path log = home_ / "cif.log";
  const char* traced[] = {"HandleCommandRequest processing: START QBX\n", "HandleCommandRequest leaving\n"};
  EXPECT_TRUE(WaitUntil(
      [&] {
        const std::string text = ReadFile(log);
        const size_t at = text.find(traced[0]);
        return at != std::string::npos && text.find(traced[1], at) != std::string::npos;
      },
      10))
      << ReadFile(log);
  // The operator is served by the same command server.
  std::string again =
      RunToEnd(nodes_, {"sh", "-c", "cd " + home_.string() + " && printf 'START QBX\\nSTOP QBX\\n' | " + Qbx()});
  EXPECT_NE(again.find("%QBX-S-QBXSTART, QBX started on node NODEA"), std::string::npos) << again;
  EXPECT_NE(again.find("%QBX-S-QBXSTOP, QBX stopped on node NODEA"), std::string::npos) << again;

  // DISCONNECT SERVER: the server's own user ends it, operator or not, and
  // an operator ends another user's; another user was refused above.
  const std::string nobody_qbx = "cd " + home_.string() + " && printf 'SHOW MODE\\n' | setpriv --reuid=65534 --regid=65534 --groups=0 " +
                                 programs["qbx"].string();
  const std::vector<std::string> as_nobody = {"setpriv", "--reuid=65534", "--regid=65534", "--groups=0",
                                              programs["qbx_probe"].string()};
  struct Case {
    const char* name;
    bool from_root;  // else from the user nobody
  } cases[] = {{"the server's own user, no operator", false}, {"an operator of another user", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The user nobody's command server, started by its command program.
    RunToEnd(nodes_, {"sh", "-c", nobody_qbx}, {programs.LibraryPath(), "QBX_DUMP_DIRECTORY=" + home_.string()});
    std::vector<std::string> mode = as_nobody;
    for (const char* w : {"csvreq", "NODEA", "2", "SHOW MODE"}) mode.push_back(w);
    const std::string own = RunToEnd(nodes_, mode, {programs.LibraryPath()});
    const size_t seen = own.find("SERVER ");
    ASSERT_NE(seen, std::string::npos) << own;
    std::istringstream nobody_words(own.substr(seen + 7));
    std::string nobody_handle, nobody_lock;
    nobody_words >> nobody_handle >> nobody_lock;
    ASSERT_NE(nobody_handle, handle) << own;
    const std::vector<pid_t> servers = RoleProcesses(nodes_, "comserv");
    ASSERT_EQ(servers.size(), root_csv.size() + 1) << own;
    std::vector<std::string> words = c.from_root ? std::vector<std::string>{probe} : as_nobody;
    for (const std::string& w : {std::string("csvreq"), std::string("NODEA"), std::string("0"), std::string("-"), nobody_handle,
                                 nobody_lock})
      words.push_back(w);
    out = RunToEnd(nodes_, words, {programs.LibraryPath()});
    EXPECT_NE(out.find("%QBX-I-SRVDISCON, server disconnected on node NODEA"), std::string::npos) << out;
    EXPECT_EQ(out.find("INSUFPRIV"), std::string::npos) << out;
    // The user nobody's server ends; the operator's goes on.
    EXPECT_TRUE(WaitUntil([&] { return RoleProcesses(nodes_, "comserv") == root_csv; }, 30)) << out;
  }
}

}  // namespace
