// What an operator gives the qbx program as shipped, from a pipe or a
// command file: a line longer than a command may be, HELP lines followed by
// further commands, HELP without QBXHELP, and an installation whose folder
// is gone. Each is
// answered with a message; a line too long also ends its command level.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/testing.h"
#include "router/lib/command/tests/run_qbx.h"

namespace {

namespace fs = std::filesystem;
using cif_test::RunQbxIn;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Each text occurs in `out` after the one before it.
void ExpectInOrder(const std::string& out, const std::vector<std::string>& texts, const std::string& what) {
  size_t at = 0;
  for (const std::string& t : texts) {
    const size_t found = out.find(t, at);
    ASSERT_NE(found, std::string::npos) << what << ": missing, in order: " << t << "\n--- output:\n" << out;
    at = found + t.size();
  }
}

const std::string kTooLong = "SHOW FACILITY /" + std::string(1100, 'A');
const char kRefused[] = "%QBX-F-CMDTOOLON, command too long";

// A refused line ends its command level there, with CMDTOOLON as the
// status, from a pipe as in a command file: none of the level's further
// lines runs, and a command file that ended so ends the input around it
// too, and so does a line that its symbols make too long. Only the
// initialisation file's refusal leaves the input to be read.
TEST(OperatorInput, ALineTooLongEndsItsCommandLevel) {
  const struct {
    const char* what;
    std::string file;   // lines of long.com, when not empty
    std::string words;  // the program's words
    std::string input;  // the program's standard input
    std::vector<std::string> expected;
    std::vector<std::string> absent;
    std::string env = "";  // what the program runs under
  } kCases[] = {
      {"piped", "", "", kTooLong + "\nSHOW FACILITY /NEXT\n", {kRefused}, {"\\NEXT\\"}},
      {"piped, the last line", "", "", "SHOW FACILITY /FIRST\n" + kTooLong + "\n", {"\\FIRST\\", kRefused}, {}},
      {"continued past the limit", "", "",
       "SHOW FACILITY -\n/" + std::string(600, 'B') + " -\n/" + std::string(600, 'C') + "\nSHOW FACILITY /NEXT\n",
       {kRefused}, {"\\NEXT\\"}},
      {"in a command file", kTooLong + "\nSHOW FACILITY /INFILE\n", "", "@long\nSHOW FACILITY /AFTERFILE\n",
       {kRefused}, {"\\INFILE\\", "\\AFTERFILE\\"}},
      {"the last line of a command file", "SHOW FACILITY /INFILE\n" + kTooLong + "\n", "",
       "@long\nSHOW FACILITY /AFTERFILE\n", {"\\INFILE\\", kRefused}, {"\\AFTERFILE\\"}},
      {"a command file named in the words", "SHOW FACILITY /INFILE\n" + kTooLong + "\nSHOW FACILITY /LATER\n",
       "@long", "", {"\\INFILE\\", kRefused}, {"\\LATER\\"}},
      // A short line that its symbols make longer than a line may be.
      {"grown past the limit by symbols", "", "", "SHOW FACILITY /'X'/'X'/'X'/'X'\nSHOW FACILITY /NEXT\n",
       {kRefused}, {"\\NEXT\\", "\\AAAA"}, "env 'X=" + std::string(255, 'A') + "'"},
  };
  for (const auto& c : kCases) {
    platform::testing::TempDir dir;
    if (!c.file.empty()) std::ofstream(dir / "long.com") << c.file;
    const cif_test::QbxRun run = RunQbxIn(dir.path(), c.words, c.env, c.input);
    ExpectInOrder(run.out, c.expected, c.what);
    for (const std::string& a : c.absent) EXPECT_EQ(run.out.find(a), std::string::npos) << c.what << ": " << a << "\n" << run.out;
    EXPECT_EQ(Count(run.out, kRefused), 1u) << c.what << "\n" << run.out;
    // The program's status is the refusal's.
    EXPECT_EQ(run.exit_code, 1) << c.what;
  }
  // The initialisation file ends on its refused line; the input is read.
  platform::testing::TempDir dir;
  std::ofstream(dir / "init.com") << kTooLong + "\nSHOW FACILITY /ININIT\n";
  const cif_test::QbxRun run =
      RunQbxIn(dir.path(), "", "env 'QBX$INIT=" + (dir / "init").string() + "'", "SHOW FACILITY /AFTERINIT\n");
  ExpectInOrder(run.out, {kRefused, "\\AFTERINIT\\"}, "initialisation file");
  EXPECT_EQ(run.out.find("\\ININIT\\"), std::string::npos) << run.out;
}

// From a pipe or a command file HELP writes the whole text asked for, with
// no prompt and no paging, and takes none of the following lines as a
// topic: they are the next commands.
TEST(OperatorInput, HelpFromAPipeOrACommandFileLeavesTheFollowingLinesToBeCommands) {
  const std::string help = std::string("QBXHELP='") + QBX_HELP_LIBRARY + "'";
  const struct {
    const char* what;
    std::string file;  // lines of boot.com, when not empty
    std::string input;
    std::vector<std::string> expected;
  } kCases[] = {
      {"a topic on the line", "", "HELP SET LOG\nSHOW FACILITY /AFTERHELP\nSHOW FACILITY /LAST\n",
       {"\n  SET LOG /FILES=file", "SET LOG alone\n  suppresses logging.", "\\AFTERHELP\\", "\\LAST\\"}},
      // The main text and every top-level topic, more than a screen holds.
      {"no topic", "", "HELP\nSHOW FACILITY /AFTERHELP\n",
       {"  QBX commands", "Additional information available:", "ADD", "WAIT", "_FORMAT", "\\AFTERHELP\\"}},
      {"a topic with subtopics", "", "HELP SHOW\nSHOW FACILITY /AFTERHELP\n",
       {"\nSHOW\n", "Shows the state of the router", "Additional information available:", "TRANSACTION",
        "\\AFTERHELP\\"}},
      {"in a command file", "HELP SET LOG\nSHOW FACILITY /INFILE\n", "@boot\nSHOW FACILITY /AFTERFILE\n",
       {"SET LOG alone\n  suppresses logging.", "\\INFILE\\", "\\AFTERFILE\\"}},
  };
  for (const auto& c : kCases) {
    platform::testing::TempDir dir;
    if (!c.file.empty()) std::ofstream(dir / "boot.com") << c.file;
    const cif_test::QbxRun run = RunQbxIn(dir.path(), "", help, c.input);
    ExpectInOrder(run.out, c.expected, c.what);
    for (const char* prompt : {"Topic? ", "Subtopic? ", "Press RETURN", "Sorry, no documentation"})
      EXPECT_EQ(run.out.find(prompt), std::string::npos) << c.what << ": " << prompt << "\n" << run.out;
  }
}

// Without QBXHELP, HELP looks for the library in the current folder and
// then in the router's folder, both only while the current folder can be
// read; one beside the program is not looked for. (The program runs from a
// folder of its own; the cases where nothing is found need no /qbx/qbx.hlb
// on the machine, which would be read last.)
TEST(OperatorInput, HelpFindsTheLibraryInTheCurrentOrTheRoutersFolder) {
  const std::string kFound = "\nEXIT\n\n  Ends the command program.\n";
  const std::string kNotFound = "%QBX-I-HLPNOTFND, no help available (help file qbx.hlb not found)\n";
  const struct {
    const char* what;
    const char* library_in;  // the folder holding qbx.hlb: here, root or bin
    bool cwd_gone;
    bool found;
  } kCases[] = {
      {"in the current folder", "here", false, true},
      {"in the router's folder", "root", false, true},
      {"only beside the program", "bin", false, false},
      {"in the router's folder, the current folder gone", "root", true, false},
  };
  for (const auto& c : kCases) {
    if (!c.found && fs::exists("/qbx/qbx.hlb")) continue;
    platform::testing::TempDir dir;
    for (const char* sub : {"here", "root", "bin"}) fs::create_directory(dir / sub);
    fs::copy_file(QBX_PROGRAM, dir / "bin" / "qbx");
    fs::copy_file(QBX_HELP_LIBRARY, dir / c.library_in / "qbx.hlb");
    ASSERT_EQ(RunQbxIn(dir.path(), "registry set ROOT '" + (dir / "root").string() + "/'").exit_code, 0);
    std::ofstream(dir / "in") << "HELP EXIT\n";
    const std::string d = dir.path().string();
    const std::string cmd = "cd '" + d + "/here' && " + (c.cwd_gone ? "rmdir \"$PWD\" && " : "") + "WINDIR='" + d +
                            "' env -u QBXHELP timeout 120 '" + d + "/bin/qbx' < '" + d + "/in' > '" + d +
                            "/out' 2>&1";
    ASSERT_NE(std::system(cmd.c_str()), -1);
    std::ifstream in(dir / "out");
    const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(out.find(kFound) != std::string::npos, c.found) << c.what << "\n" << out;
    EXPECT_EQ(out.find(kNotFound) != std::string::npos, !c.found) << c.what << "\n" << out;
    EXPECT_EQ(out.find("QBXHELP is not set"), std::string::npos) << c.what << "\n" << out;
  }
}

// An installation folder named in the registry that does not exist (as
// C:\QBX\ does once the drive variable of the installation is unset): the
// shared parameter area cannot be mapped there, and the program ends at its
// start-up on the mapping's fatal error, with its dump in the current
// folder, before any command.
TEST(OperatorInput, AMissingInstallationFolderEndsTheProgramAtItsStart) {
  platform::testing::TempDir dir;
  const std::string gone = (dir / "gone").string() + "/";
  const std::string kFatal = "get_shmem_ptr:CreateFile: ERROR_PATH_NOT_FOUND";
  const struct {
    const char* root;  // the registry's ROOT
    std::string env;
  } kCases[] = {
      {"", ""},
      {"C:\\GONE\\", "PRAVIK_DRIVE_C='" + dir.path().string() + "'"},
  };
  for (const auto& c : kCases) {
    const std::string root = *c.root ? std::string(c.root) : gone;
    ASSERT_EQ(RunQbxIn(dir.path(), "registry set ROOT '" + root + "'").exit_code, 0);
    for (const std::string& words : {std::string(""), std::string("SHOW QBX /VERSION")}) {
      fs::remove(dir / "qbx_0.dmp");
      fs::remove(dir / "qbxindx.dat");
      const cif_test::QbxRun run = RunQbxIn(dir.path(), words, c.env, "SHOW QBX /VERSION\n");
      EXPECT_EQ(run.exit_code, 128 + SIGABRT) << root << "\n" << run.out;
      EXPECT_NE(run.out.find("\t\"" + kFatal + "\"\n"), std::string::npos) << root << "\n" << run.out;
      EXPECT_NE(run.out.find("QBX exception: " + kFatal + "\n"), std::string::npos) << root << "\n" << run.out;
      EXPECT_EQ(run.out.find("QBX> "), std::string::npos) << root << "\n" << run.out;
      EXPECT_EQ(run.out.find("%QBX-"), std::string::npos) << root << "\n" << run.out;
      std::ifstream dump(dir / "qbx_0.dmp");
      const std::string text((std::istreambuf_iterator<char>(dump)), std::istreambuf_iterator<char>());
      EXPECT_NE(text.find(kFatal), std::string::npos) << root;
    }
  }
}

}  // namespace

namespace {

// The words after the program name become its first command, at most 1023
// characters with one blank between words; more is refused with a line of
// its own, before anything starts, and the program ends with 1.
TEST(OperatorInput, WordsLongerThanAFirstCommandMayBeAreRefusedBeforeAnythingStarts) {
  const std::string kArgsRefused = "QBX-F-CMDTOOLON, command too long\n";
  const struct {
    const char* what;
    std::string words;
    bool refused;
  } kCases[] = {
      {"one word of 1022 characters", "X" + std::string(1021, 'A'), false},
      {"one word of 1023 characters", "X" + std::string(1022, 'A'), true},
      {"two words of 1022 characters with their blank", "SHOW " + std::string(1017, 'B'), false},
      {"two words of 1023 characters with their blank", "SHOW " + std::string(1018, 'B'), true},
  };
  for (const auto& c : kCases) {
    platform::testing::TempDir dir;
    const cif_test::QbxRun run = RunQbxIn(dir.path(), c.words);
    if (c.refused) {
      EXPECT_EQ(run.out, kArgsRefused) << c.what;
      EXPECT_EQ(run.exit_code, 1) << c.what;
    } else {
      // The line goes on to the parser, which answers it as it would a typed one.
      EXPECT_NE(run.out.substr(0, kArgsRefused.size()), kArgsRefused) << c.what;
      EXPECT_NE(run.exit_code, -1) << c.what;
    }
  }
}

// A bar's MAXIMUM is 10 unless the operator gives one; the table's own
// "0" for the qualifier is no value given. SHOW DISPLAY lists MAXIMUM only
// where it is not 10.
TEST(OperatorInput, ABarWithoutAMaximumTakesTen) {
  const struct {
    const char* line;
    const char* maximum;  // the MAXIMUM that SHOW DISPLAY lists, empty for none
    const char* refused;  // the message when the bar is refused, or null
  } kCases[] = {
      {"DISPLAY BAR \"1\"", "", nullptr},
      {"DISPLAY BAR \"1\" /MAXIMUM=7", "/MAXIMUM=7", nullptr},
      {"DISPLAY BAR \"1\" /MAXIMUM=0", "", "%QBX-F-TOOSMALL, MAXIMUM may not be less than 1"},
  };
  for (const auto& c : kCases) {
    platform::testing::TempDir dir;
    const cif_test::QbxRun run = RunQbxIn(dir.path(), "", "", std::string(c.line) + "\nSHOW DISPLAY/ALL\n");
    if (c.refused) {
      EXPECT_NE(run.out.find(c.refused), std::string::npos) << c.line << "\n" << run.out;
      EXPECT_NE(run.out.find("%QBX-F-NOTHTODIS"), std::string::npos) << c.line << "\n" << run.out;
      continue;
    }
    EXPECT_EQ(run.out.find("TOOSMALL"), std::string::npos) << c.line << "\n" << run.out;
    EXPECT_NE(run.out.find("DISPLAY BAR"), std::string::npos) << c.line << "\n" << run.out;
    const size_t listed = run.out.find("/MAXIMUM");
    if (*c.maximum)
      EXPECT_NE(run.out.find(c.maximum), std::string::npos) << c.line << "\n" << run.out;
    else
      EXPECT_EQ(listed, std::string::npos) << c.line << "\n" << run.out;
  }
}

// WAIT has no work here: it answers so, typed, in a command file or as the
// program's words, and the input goes on.
TEST(OperatorInput, WaitAnswersThatItIsNotImplemented) {
  const char kAnswer[] = "command not implemented\n";
  const struct {
    const char* what;
    const char* words;
    const char* input;
    std::vector<std::string> expected;
  } kCases[] = {
      {"piped", "", "WAIT\nSHOW FACILITY /AFTER\n", {kAnswer, "\\AFTER\\"}},
      {"in a command file", "", "@w\nSHOW FACILITY /AFTERFILE\n", {kAnswer, "\\INFILE\\", "\\AFTERFILE\\"}},
      {"the program's words", "WAIT", "", {kAnswer}},
  };
  for (const auto& c : kCases) {
    platform::testing::TempDir dir;
    std::ofstream(dir / "w.com") << "WAIT\nSHOW FACILITY /INFILE\n";
    const cif_test::QbxRun run = RunQbxIn(dir.path(), c.words, "", c.input);
    ExpectInOrder(run.out, c.expected, c.what);
    EXPECT_EQ(Count(run.out, kAnswer), 1u) << c.what << "\n" << run.out;
  }
}

// SPAWN runs a command that fills the interpreter's line whole; one
// character more is refused with CMDTOOLON and nothing of it runs, and the
// program goes on with the next line.
TEST(OperatorInput, ASpawnedCommandTooLongForTheInterpretersLineIsRefused) {
  platform::testing::TempDir dir;
  const size_t room = 255 - std::strlen("/bin/sh -c ");
  for (size_t length : {room, room + 1}) {
    SCOPED_TRACE(length);
    const std::string marker = (dir / ("ran" + std::to_string(length))).string();
    std::string command = "touch " + marker + " #";
    ASSERT_LT(command.size(), length);
    command.append(length - command.size(), 'x');
    const cif_test::QbxRun run = RunQbxIn(dir.path(), "", "", "SPAWN " + command + "\nSHOW FACILITY /NEXT\n");
    ExpectInOrder(run.out, {"\\NEXT\\"}, "the next line");
    if (length == room) {
      EXPECT_TRUE(fs::exists(marker)) << run.out;
      EXPECT_EQ(run.out.find(kRefused), std::string::npos) << run.out;
    } else {
      EXPECT_FALSE(fs::exists(marker)) << run.out;
      EXPECT_EQ(Count(run.out, kRefused), 1u) << run.out;
    }
  }
}

// What a command writes to its /OUTPUT file is laid out for the terminal's
// width: 132 columns when the program's output is no terminal. A line
// longer than that goes on on the next line, in a command that runs under
// the command lock as in one that does not.
TEST(OperatorInput, OutputToAFileIsLaidOutForTheTerminalsWidth) {
  const std::string nodes(300, 'N'), type(300, 'T');
  const struct {
    const char* what;
    std::string command;
    std::string line;  // as the command writes it, before it is laid out
  } kCases[] = {
      {"a message", "SET ENVIRONMENT /NODE=" + nodes, "%QBX-F-NODNOTKNO, Node not known, " + nodes},
      {"under the command lock", "LIST /CLIENT " + type + ":*", "expected dtype, encountered " + type},
  };
  for (const auto& c : kCases) {
    platform::testing::TempDir dir;
    const cif_test::QbxRun run = RunQbxIn(dir.path(), "", "", c.command + " /OUTPUT=wide.lis\nSHOW FACILITY /AFTER\n");
    ASSERT_NE(run.out.find("\\AFTER\\"), std::string::npos) << c.what << "\n" << run.out;
    EXPECT_EQ(run.out.find(c.line.substr(0, 20)), std::string::npos) << c.what << ": not in the file\n" << run.out;
    std::ifstream in(dir / "wide.lis");
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string laid_out;
    for (size_t at = 0; at < c.line.size(); at += 132) laid_out += c.line.substr(at, 132) + "\n";
    EXPECT_EQ(written, laid_out) << c.what;
  }
}

// An /OUTPUT file that cannot be written whole (here it would grow past the
// largest file the process may write) stops the program with the file's
// message instead of leaving part of the output behind as if all was well.
TEST(OperatorInput, OutputThatCannotBeWrittenWholeStopsTheProgram) {
  platform::testing::TempDir dir;
  // The installation's shared files are made by a first run, as they are
  // larger than the limit below.
  ASSERT_EQ(RunQbxIn(dir.path(), "", "", "SHOW FACILITY /FIRST\n").exit_code, 1);
  // Files of 512 bytes at most; writing more fails instead of ending the
  // process.
  const std::string limited = "sh -c 'trap \"\" XFSZ; ulimit -f 1; exec \"$0\" \"$@\"'";
  const std::string command = "SET ENVIRONMENT /NODE=" + std::string(900, 'N') + " /OUTPUT=big.lis\n";
  const cif_test::QbxRun run = RunQbxIn(dir.path(), "", limited, command + "SHOW FACILITY /AFTER\n");
  EXPECT_EQ(run.exit_code, 128 + SIGABRT) << run.out;
  EXPECT_NE(run.out.find("module cif_actn.c, line "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\t\"%QBX-F-ERRACCFIL, error accessing file big.lis\"\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("\\AFTER\\"), std::string::npos) << run.out;
}

}  // namespace

namespace {

// Until a command runs, the program's output keeps its first width of 80
// columns, wherever it goes: the answer to a first line that does not
// parse wraps there.
TEST(OperatorInput, OutputBeforeTheFirstCommandWrapsAtEightyColumns) {
  platform::testing::TempDir dir;
  const std::string word(100, 'Z');
  const cif_test::QbxRun run = RunQbxIn(dir.path(), "", "", "SHOW " + word + "\n");
  const std::string kMessage = "%QBX-F-IVKEYW, unrecognized keyword - check validity and spelling\n";
  EXPECT_NE(run.out.find(kMessage + " \\" + word.substr(0, 78) + "\n" + word.substr(78) + "\\\n"), std::string::npos)
      << run.out;
}

}  // namespace
