// Operators' files that the command program reads: command files that call
// themselves, node list files that name themselves, and help libraries that
// are no regular files. Each costs work linear in its lines and ends with a
// message, never with the program.
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/testing.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_outp.h"
#include "router/lib/command/tests/run_qbx.h"
#include "router/lib/kernel/tests/kernel_env.h"
#include "router/lib/netcfg/tests/trace_capture.h"

namespace {

namespace fs = std::filesystem;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Runs the qbx program in `dir` with the given command line words and the
// lines of `input` (none by default); what it wrote.
std::string RunQbx(const fs::path& dir, const std::string& words, const std::string& env = "",
                   const std::string& input = "") {
  return cif_test::RunQbxIn(dir, words, env, input).out;
}

TEST(CommandFiles, AFileThatCallsItselfEndsEveryLevelOnTheRefusedNesting) {
  platform::testing::TempDir dir;
  // Each level would call the file twice more; the nesting that is refused
  // ends its level and, on the same status, every level around it.
  std::ofstream(dir / "self.com") << "@self\n@self\n";
  const std::string out = RunQbx(dir.path(), "@self");
  EXPECT_EQ(Count(out, "command too long"), 1u) << out.substr(0, 2000);
}

// A command file's lines go to no history: a RECALL line in it is a command
// like any other (it recalls nothing), and the file's next line runs by
// itself.
// So do the lines that a remote shell client feeds the program through its
// pipes.
TEST(CommandFiles, ARecallLineOfACommandFileRecallsNothing) {
  platform::testing::TempDir dir;
  const std::string lines = "SHOW FACILITY /FIRST\nRECALL\nSHOW FACILITY /SECOND\n";
  std::ofstream(dir / "t.com") << lines;
  for (const auto& [what, words, input] : {std::tuple<const char*, std::string, std::string>{"command file", "@t", ""},
                                           {"piped input", "", lines}}) {
    SCOPED_TRACE(what);
    const std::string out = RunQbx(dir.path(), words, "", input);
    EXPECT_EQ(Count(out, "\\FIRST\\"), 1u) << out.substr(0, 2000);
    EXPECT_EQ(Count(out, "\\SECOND\\"), 1u) << out.substr(0, 2000);
    EXPECT_EQ(out.find("MAXPARM"), std::string::npos) << out.substr(0, 2000);
  }
}

// The line "SHOW FACILITY /A" + `inner` + "SHOW FACILITY /B", between two
// lines, in a command file and in the program's own input (a pipe): it is
// refused once as not printable, nothing of it nor the line after it runs,
// and after a command file the program's input reads on.
void ExpectTheLineRefusedAsNotPrintable(const fs::path& dir, const std::string& inner, const std::string& what_it_is) {
  const std::string lines =
      "SHOW FACILITY /FIRST\nSHOW FACILITY /A" + inner + "SHOW FACILITY /B\nSHOW FACILITY /SECOND\n";
  std::ofstream(dir / "t.com") << lines;
  for (const auto& [what, input, read_on] : {std::tuple<const char*, std::string, bool>{
                                                  "command file", "@t\nSHOW FACILITY /AFTER\n", true},
                                              {"piped input", lines, false}}) {
    SCOPED_TRACE(std::string(what) + ", " + what_it_is);
    const std::string out = RunQbx(dir, "", "", input);
    EXPECT_EQ(Count(out, "\\FIRST\\"), 1u) << out.substr(0, 2000);
    EXPECT_EQ(Count(out, "%QBX-F-NONPRINTBLE, Command line contains a non-printable character"), 1u)
        << out.substr(0, 2000);
    EXPECT_EQ(out.find("\\B\\"), std::string::npos) << out.substr(0, 2000);
    EXPECT_EQ(out.find("\\SECOND\\"), std::string::npos) << out.substr(0, 2000);
    // The file's level ended there; the program's own input reads on.
    if (read_on) {
      EXPECT_NE(out.find("\\AFTER\\"), std::string::npos) << out.substr(0, 2000);
    }
  }
}

// A command file or a pipe holds characters, not keys: a control character
// in a line is part of it, whatever it does when typed at the console. The
// line "SHOW FACILITY /A^USHOW FACILITY /B" is that line (refused as not
// printable, which ends the file's level, or the program's own input), not
// "SHOW FACILITY /B".
TEST(CommandFiles, AControlCharacterOfACommandFileOrPipeIsNoEditingKey) {
  platform::testing::TempDir dir;
  const struct {
    char c;
    const char* typed;  // what the key does at the console
  } kCases[] = {{'\x15', "delete to the cursor"}, {'\x03', "cancel"},     {'\x04', "cursor left"},
                {'\x05', "end of line"},          {'\x06', "cursor right"}, {'\x12', "redisplay"},
                {'\x1a', "exit"},                 {'\x07', "no function"}};
  for (const auto& k : kCases) ExpectTheLineRefusedAsNotPrintable(dir.path(), std::string(1, k.c), k.typed);
}

// An ESC that begins no sequence is dropped and the character after it is
// a character of the line as it stands, the control characters that edit
// a line without an ESC before them too: after it BS and DEL delete
// nothing and Ctrl-A and Ctrl-W are kept, so the line is refused as not
// printable. A line end after a stray ESC still ends its line.
TEST(CommandFiles, AControlCharacterAfterAnEscThatBeginsNoSequenceIsACharacterOfTheLine) {
  platform::testing::TempDir dir;
  const struct {
    char c;
    const char* without_esc;  // what the character does without the ESC
  } kCases[] = {{'\x08', "delete left"}, {'\x7f', "delete left"}, {'\x01', "toggle insert"}, {'\x17', "refresh"}};
  for (const auto& k : kCases)
    ExpectTheLineRefusedAsNotPrintable(dir.path(), std::string("\x1b") + k.c, std::string("ESC, ") + k.without_esc);
  // A stray ESC at a line's end: the line runs by itself, and so does the
  // next one.
  std::ofstream(dir / "t.com") << "SHOW FACILITY /STRAY\x1b\nSHOW FACILITY /NEXT\n";
  const std::string out = RunQbx(dir.path(), "", "", "@t\n");
  EXPECT_EQ(Count(out, "\\STRAY\\"), 1u) << out.substr(0, 2000);
  EXPECT_EQ(Count(out, "\\NEXT\\"), 1u) << out.substr(0, 2000);
}

TEST(CommandFiles, TheInputReadsOnAfterAnInitialisationFileNestedTooDeep) {
  platform::testing::TempDir dir;
  std::ofstream(dir / "self.com") << "@self\n@self\n";
  const std::string out =
      RunQbx(dir.path(), "", "env 'QBX$INIT=" + (dir / "self").string() + "'", "SHOW FACILITY /AFTERINIT\n");
  EXPECT_EQ(Count(out, "command too long"), 1u) << out.substr(0, 2000);
  EXPECT_NE(out.find("\\AFTERINIT\\"), std::string::npos) << out.substr(0, 2000);
}

// A monitor definition file (read through a filter) that holds a line with
// a character that cannot be printed ends there, and its reader hears
// NONPRINTBLE; the lines after it are not read.
std::vector<std::string> g_filtered;
qbx_status_t RefuseFirst(const char* line) {
  g_filtered.push_back(line);
  cif_error_message(QBX_STS_NONPRINTBLE, -1);
  return QBX_STS_NONPRINTBLE;
}

TEST(CommandFiles, ADefinitionFileEndsOnANonPrintableLineWithThatStatus) {
  router_test::StartKernel();
  platform::testing::TempDir dir;
  const std::string file = (dir / "bad.mon").string();
  std::ofstream(file) << "DISPLAY \x01\nDISPLAY AFTER\n";
  g_filtered.clear();
  set_error_code(QBX_STS_OK);
  EXPECT_EQ(cifcommand_process_filtered_file(file.c_str(), "DISPLAY> ", 0, RefuseFirst), QBX_STS_NONPRINTBLE);
  ASSERT_EQ(g_filtered.size(), 1u);
  EXPECT_EQ(g_filtered[0].rfind("DISPLAY ", 0), 0u) << g_filtered[0];
  set_error_code(QBX_STS_OK);
}

// The symbol substitution traces the line before and after it as the
// module cif_str, which trace conditions select by that name; the parse of
// a command is traced as cif_comm.
TEST(CommandFiles, SubstitutionAndParsingAreTracedUnderTheirModulesNames) {
  router_test::StartKernel();
  if (!err_global_trace_id) GTEST_SKIP() << "no trace id";
  const struct {
    const char* pattern;
    std::vector<std::string> want;
  } kCases[] = {
      {"CIF_STR<*", {"cif_str.", "before SHOW 'NO_SUCH_SYMBOL_HERE'", "after SHOW 'NO_SUCH_SYMBOL_HERE'"}},
      {"CIF_COMM<PARSING*", {"cif_comm", "parsing:SHOW FACILITY /NONE"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pattern);
    netcfg_testing::TraceCapture trace;
    ASSERT_TRUE(trace.Start(c.pattern));
    char out[1024];
    substitute_symbols(out, "SHOW 'NO_SUCH_SYMBOL_HERE'");
    cifcommand_process_one_command("SHOW FACILITY /NONE");
    const std::string lines = netcfg_testing::TraceCapture::Joined(trace.Since());
    trace.Stop();
    for (size_t i = 1; i < c.want.size(); ++i) {
      const size_t at = lines.find(c.want[i]);
      ASSERT_NE(at, std::string::npos) << c.want[i] << " in\n" << lines;
      const size_t from = lines.rfind('\n', at);
      const std::string line = lines.substr(from == std::string::npos ? 0 : from + 1, at);
      EXPECT_NE(line.find(" " + c.want[0] + " "), std::string::npos) << line;
    }
  }
  set_error_code(QBX_STS_OK);
}

// A symbol's name holds at most 255 characters: such a name is replaced by
// its value, and a longer one names no symbol (even where its first 255
// characters would) and stays in the line as typed, whole.
TEST(CommandFiles, ANameLongerThanASymbolsStaysAsTyped) {
  const std::string name(255, 'S');
  ASSERT_EQ(setenv(name.c_str(), "VALUE", 1), 0);
  const std::string longer(256, 'L');
  ASSERT_EQ(setenv(longer.c_str(), "LONGER", 1), 0);
  const struct {
    std::string line;
    std::string want;
  } kCases[] = {
      {"SHOW '" + name + "'", "SHOW VALUE"},
      {"SHOW '" + name + "S'", "SHOW '" + name + "S'"},
      {"SHOW '" + longer + "'", "SHOW '" + longer + "'"},
      {"SHOW '" + std::string(300, 'B') + "' /X", "SHOW '" + std::string(300, 'B') + "' /X"},
      {"SHOW '" + std::string(300, 'B'), "SHOW '" + std::string(300, 'B')},
  };
  for (const auto& c : kCases) {
    char out[1024];
    substitute_symbols(out, c.line.c_str());
    EXPECT_EQ(std::string(out), c.want) << c.line.size();
  }
  unsetenv(name.c_str());
  unsetenv(longer.c_str());
}

TEST(CommandFiles, HelpFromALibraryThatIsNoRegularFileSaysThereIsNoHelp) {
  platform::testing::TempDir dir;
  fs::create_directory(dir / "library");
  for (const std::string& library : {"library", "/dev/zero"}) {
    const std::string out = RunQbx(dir.path(), "HELP", "QBXHELP='" + library + "'");
    EXPECT_NE(out.find("no help available (help file " + library + " not found)"), std::string::npos)
        << library << ": " << out;
  }
}

// Input files that are no regular file, or larger than a command file may
// be, are refused with the program's message, both as the program's input
// (QBX_INP=) and as a command file (@name), rather than waited on or read
// without end.
TEST(CommandFiles, AnInputThatIsNoRegularFileOrTooLargeIsRefused) {
  platform::testing::TempDir dir;
  // Past the bound of a command file; it starts with a line that would run.
  platform::testing::MakeNotReadableInputs(dir.path(), "in", ".com", (64u << 20) + 1);
  fs::create_symlink("/dev/zero", dir / "zero.com");
  std::ofstream(dir / "fine.com") << "SHOW FACILITY /FINE\n";
  for (const std::string name : {"in_fifo.com", "in_folder.com", "zero.com", "in_large.com", "fine.com"}) {
    for (const std::string& words : {"QBX_INP=" + name, "@" + name}) {
      const std::string out = RunQbx(dir.path(), words);
      const bool refused = name != "fine.com";
      EXPECT_EQ(Count(out, "error accessing file " + name), refused ? 1u : 0u) << words << ": " << out.substr(0, 2000);
      EXPECT_EQ(out.find("%QBX-F-IVVERB"), std::string::npos) << words << ": " << out.substr(0, 2000);
      if (!refused) EXPECT_NE(out.find("\\FINE\\"), std::string::npos) << words << ": " << out.substr(0, 2000);
    }
  }
}

std::string g_messages;
void Collect(const char* text) { g_messages += text; }

class NodeLists : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { router_test::StartKernel(); }
  void SetUp() override {
    cif_set_line_sink(Collect);
    g_messages.clear();
    set_error_code(QBX_STS_OK);
  }
  void TearDown() override { cif_set_line_sink(cif_terminal_write); }
  // The names a value gives, in order; false when the value was refused.
  bool Names(const std::string& value, std::vector<std::string>* names) {
    return cifutil_each_listed_node(value, [&](const std::string& n) {
      names->push_back(n);
      return true;
    });
  }
  platform::testing::TempDir dir_;
};

TEST_F(NodeLists, AFileThatNamesItselfIsReadOnce) {
  const std::string self = (dir_ / "self.lst").string();
  std::ofstream(self) << "@" << self << "\n@" << self << ", NODEA\n@" << self << "\n\"NODEB\"\n";
  std::vector<std::string> names;
  ASSERT_TRUE(Names("@" + self + ",NODEC", &names)) << g_messages;
  EXPECT_EQ(names, (std::vector<std::string>{"NODEA", "NODEB", "NODEC"}));
}

// A node list file is read whole, up to 1 MiB; a larger one is refused by
// its name and gives none of its names.
TEST_F(NodeLists, AFileOfUpTo1MiBIsRead) {
  constexpr size_t kBound = 1u << 20;
  for (size_t size : {kBound, kBound + 1}) {
    const std::string file = (dir_ / "big.lst").string();
    {
      std::string text = "NODEA\n";
      text.resize(size, ' ');
      std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }
    ASSERT_EQ(fs::file_size(file), size);
    std::vector<std::string> names;
    g_messages.clear();
    const bool read = size <= kBound;
    EXPECT_EQ(Names("@" + file, &names), read) << size << ": " << g_messages;
    EXPECT_EQ(names, read ? std::vector<std::string>{"NODEA"} : std::vector<std::string>{}) << size;
    EXPECT_EQ(g_messages.find("error opening file " + file) != std::string::npos, !read) << size << ": " << g_messages;
  }
}

// A name with an "@" further in is a file's name as it stands; a file whose
// reading has ended gives, named again, only the names it gave itself.
TEST_F(NodeLists, AFilesLinesNameOtherFiles) {
  using Reader = bool (*)(const std::string&, const std::function<bool(const std::string&)>&);
  const struct {
    Reader each;
    std::vector<std::pair<std::string, std::string>> files;  // name, text; "<dir>" is the folder
    std::string value;
    std::vector<std::string> names;
  } kCases[] = {
      {&cifutil_each_listed_node, {{"a@b.lst", "NODEC\n"}, {"outer.lst", "<dir>/a@b\n"}}, "@<dir>/outer", {"NODEC"}},
      {&cifutil_each_named_node, {{"e.lst", ""}, {"w.lst", "@<dir>/e\nNODEB\n@<dir>/e\n"}}, "@<dir>/w", {"NODEB"}},
      // A file named again gives again its own names and those of the files
      // it names, not the names given before it; a file that names itself
      // gives again what it has given so far.
      {&cifutil_each_named_node,
       {{"more.lst", "NODEA\n"}, {"w2.lst", "NODEB,@<dir>/more,@<dir>/more\n"}},
       "@<dir>/w2",
       {"NODEB", "NODEA", "NODEA"}},
      {&cifutil_each_named_node,
       {{"more.lst", "NODEA\n"}, {"w3.lst", "NODEB\n@<dir>/w4\n@<dir>/w4\n"}, {"w4.lst", "NODEC,@<dir>/more\n"}},
       "@<dir>/w3",
       {"NODEB", "NODEC", "NODEA", "NODEC", "NODEA"}},
      {&cifutil_each_named_node, {{"s.lst", "NODEB\nNODEC,@<dir>/s\nNODED\n"}}, "@<dir>/s",
       {"NODEB", "NODEC", "NODEB", "NODEC", "NODED"}},
      // A file is known by its canonical name, however it is spelled.
      {&cifutil_each_named_node, {{"sp.lst", "@<dir>/./sp\nNODEB\n"}}, "@<dir>/sp", {"NODEB"}},
  };
  const std::string folder = dir_.path().string();
  auto in_dir = [&](std::string s) {
    for (size_t at; (at = s.find("<dir>")) != std::string::npos;) s.replace(at, 5, folder);
    return s;
  };
  for (const auto& c : kCases) {
    for (const auto& [name, text] : c.files) std::ofstream(dir_ / name, std::ios::trunc) << in_dir(text);
    std::vector<std::string> names;
    g_messages.clear();
    EXPECT_TRUE(c.each(in_dir(c.value), [&](const std::string& n) {
      names.push_back(n);
      return true;
    })) << c.value << g_messages;
    EXPECT_EQ(names, c.names) << c.value;
  }
}

TEST_F(NodeLists, AListThatIsNoRegularFileIsAnErrorOpeningIt) {
  fs::create_directory(dir_ / "folder.lst");
  const std::string fifo = (dir_ / "pipe.lst").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& file : {(dir_ / "folder.lst").string(), fifo}) {
    std::vector<std::string> names;
    g_messages.clear();
    EXPECT_FALSE(Names("NODEA,@" + file, &names)) << file;
    EXPECT_EQ(names, std::vector<std::string>{"NODEA"}) << file;
    EXPECT_NE(g_messages.find("error opening file " + file), std::string::npos) << g_messages;
  }
}

// A chain of node list files, each naming the next: 255 are read, and the
// 256th is refused by its completed name, which ends the value. Both
// readers, /NODE's and the facility commands', keep this bound.
TEST_F(NodeLists, AChainOfFilesIsRead255FilesDeep) {
  using Reader = bool (*)(const std::string&, const std::function<bool(const std::string&)>&);
  constexpr int kDeepest = 255;
  std::vector<std::string> all;
  for (int i = 1; i <= kDeepest; ++i) all.push_back("N" + std::to_string(i));
  for (Reader each : {&cifutil_each_listed_node, &cifutil_each_named_node}) {
    for (int files : {kDeepest, kDeepest + 1}) {
      const std::string trace = (each == &cifutil_each_listed_node ? "listed, " : "named, ") + std::to_string(files);
      const fs::path chain = dir_ / ("chain" + std::to_string(files));
      fs::create_directories(chain);
      for (int i = 1; i <= files; ++i) {
        std::ofstream out(chain / ("d" + std::to_string(i) + ".lst"));
        out << "N" << i << "\n";
        if (i < files) out << "@" << (chain / ("d" + std::to_string(i + 1))).string() << "\n";
      }
      std::vector<std::string> names;
      g_messages.clear();
      const bool ok = each("@" + (chain / "d1").string(), [&](const std::string& n) {
        names.push_back(n);
        return true;
      });
      EXPECT_EQ(names, all) << trace;
      EXPECT_EQ(ok, files == kDeepest) << trace << g_messages;
      // The message is folded at the terminal's width.
      std::string said = g_messages;
      said.erase(std::remove(said.begin(), said.end(), '\n'), said.end());
      const fs::path past = chain / ("d" + std::to_string(kDeepest + 1) + ".lst");
      const std::string refused = "error opening file " + past.string();
      EXPECT_EQ(said.find(refused) != std::string::npos, files == kDeepest + 1) << trace << g_messages;
    }
  }
}

}  // namespace

namespace {

// A line of a node list file loses its double quotes (two in a row inside a
// quoted part stand for one) before it is taken apart at its commas.
TEST_F(NodeLists, TheQuotesOfAFilesLinesAreStrippedBeforeItsCommas) {
  const struct {
    std::string line;
    std::vector<std::string> names;
  } kCases[] = {
      {"\"NODEB\"", {"NODEB"}},
      {"\"NODEA\",\"NODEB\"", {"NODEA", "NODEB"}},
      {"\"NODEA,NODEB\"", {"NODEA", "NODEB"}},
      {"NODE\"C\"", {"NODEC"}},
      {"a\"b\"\"c\"d", {"ab\"cd"}},
      {"\"\"", {}},
      // Three names on one line; a line is read up to its 255th character.
      {"NODEA, NODEB, NODEC", {"NODEA", "NODEB", "NODEC"}},
      {"NODEB" + std::string(250, ' ') + "X", {"NODEB"}},
      // The 255th character is kept, and the leading blanks count: the
      // line is cut before it is trimmed.
      {"NODEB" + std::string(249, ' ') + "X", {"NODEB" + std::string(249, ' ') + "X"}},
      {std::string(251, ' ') + "NODEAB", {"NODE"}},
  };
  for (const auto& c : kCases) {
    const std::string file = (dir_ / "quoted.lst").string();
    std::ofstream(file) << c.line << "\n";
    std::vector<std::string> names;
    EXPECT_TRUE(Names("@" + file, &names)) << c.line << g_messages;
    EXPECT_EQ(names, c.names) << c.line;
  }
}

}  // namespace
