#include "design/builder/project_files/edit_text_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/base/text.h"
#include "platform/testing/testing.h"

namespace project_files {
namespace {

namespace fs = std::filesystem;
using platform::testing::TempDir;

void WriteBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
std::string Bytes(const fs::path& p) { return platform::ReadFileBytes(p).value_or("<missing>"); }

struct Case {
  const char* name;
  std::string input;  // bytes of the input file
  std::string scope;
  std::string command;
  std::string search;
  std::string end;
  std::string value;
  std::string result;                 // letter expected
  std::optional<std::string> output;  // bytes of the input afterwards (edit in place); nullopt: unchanged
  std::optional<std::string> value_out = std::nullopt;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// One table of the commands and their edge cases; every edit is made in
// place (replace "Y", new name = input).
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"EmptyInputInsert", "", "ONE", "INSERT_BEFORE", "x", "", "v", "N", std::nullopt},
      {"EmptyInputSearch", "", "ONE", "SEARCH_INFO", "x", "", "", "N", std::nullopt},
      {"TryOpen", "a\r\n", "ONE", "TRY_OPEN", "", "", "", "Y", std::nullopt},
      {"SearchFound", "a\r\nkey=1\r\n", "ALL", "SEARCH_INFO", "key=", "", "", "Y", std::nullopt},
      {"SearchCaseMatters", "a\r\nKEY=1\r\n", "ONE", "SEARCH_INFO", "key=", "", "", "N", std::nullopt},
      {"GetInfoFirstLineWhateverScope", "P=C:\\A \r\nP=C:\\B\r\n", "ALL", "GET_INFO_EOL", "P=", "", "keep", "Y",
       std::nullopt, "C:\\A "},
      {"GetInfoNotFoundKeepsValue", "a\r\n", "ONE", "GET_INFO_EOL", "P=", "", "keep", "N", std::nullopt, "keep"},
      {"GetInfoEmptySearchSkipsEmptyLines", "\r\nfirst\r\n", "ONE", "GET_INFO_EOL", "", "", "", "Y", std::nullopt,
       "first"},
      {"ReplStringFirstOccurrenceOnly", "a a\r\nb\r\na\r\n", "ONE", "REPL_STRING", "a", "", "X", "Y",
       "X a\r\nb\r\na\r\n"},
      {"ReplStringAll", "a a\r\nb\r\na\r\n", "ALL", "REPL_STRING", "a", "", "X", "Y", "X a\r\nb\r\nX\r\n"},
      {"ReplEndOfLineKeepsPrefix", "XPROJ1=old\r\n", "ONE", "REPL_ENDOF_LINE", "PROJ1=", "", "new", "Y",
       "XPROJ1=new\r\n"},
      {"ReplEndOfLineMissingKeyNotAdded", "A=1\r\n", "ONE", "REPL_ENDOF_LINE", "B=", "", "2", "N", std::nullopt},
      {"ReplLine", "a\r\nkey\r\nb\r\n", "ONE", "REPL_LINE", "key", "", "new", "Y", "a\r\nnew\r\nb\r\n"},
      {"InsertBeforeOne", "k1\r\nk2\r\n", "ONE", "INSERT_BEFORE", "k", "", "v", "Y", "v\r\nk1\r\nk2\r\n"},
      {"InsertBeforeAll", "k1\r\nk2\r\n", "ALL", "INSERT_BEFORE", "k", "", "v", "Y", "v\r\nk1\r\nv\r\nk2\r\n"},
      {"InsertAfter", "a\r\nk\r\nb\r\n", "ONE", "INSERT_AFTER", "k", "", "v", "Y", "a\r\nk\r\nv\r\nb\r\n"},
      {"InsertValueWithLineBreakAddsTwoLines", "k\r\n", "ONE", "INSERT_BEFORE", "k", "", "v1\r\nv2", "Y",
       "v1\r\nv2\r\nk\r\n"},
      {"DeleteLineAll", "a\r\nx1\r\nb\r\nx2\r\n", "ALL", "DELETE_LINE", "x", "", "", "Y", "a\r\nb\r\n"},
      {"DeleteLineOne", "a\r\nx1\r\nb\r\nx2\r\n", "ONE", "DELETE_LINE", "x", "", "", "Y", "a\r\nb\r\nx2\r\n"},
      {"DeleteBetween", "a\r\nstart\r\nx\r\ny\r\nend\r\nb\r\n", "ONE", "DELETE_BETWEEN", "start", "end", "", "Y",
       "a\r\nstart\r\nend\r\nb\r\n"},
      {"DeleteInclude", "a\r\nstart\r\nx\r\ny\r\nend\r\nb\r\n", "ONE", "DELETE_INCLUDE", "start", "end", "", "Y",
       "a\r\nb\r\n"},
      {"DeleteBetweenOneLeavesSecondRegion", "s\r\n1\r\ne\r\ns\r\n2\r\ne\r\n", "ONE", "DELETE_BETWEEN", "s", "e", "",
       "Y", "s\r\ne\r\ns\r\n2\r\ne\r\n"},
      {"DeleteBetweenAllRegions", "s\r\n1\r\ne\r\ns\r\n2\r\ne\r\n", "ALL", "DELETE_INCLUDE", "s", "e", "", "Y", ""},
      {"OpeningLineHoldingEndDoesNotClose", "a\r\nstart end\r\nx\r\nend\r\nb\r\n", "ONE", "DELETE_INCLUDE", "start",
       "end", "", "Y", "a\r\nb\r\n"},
      {"RegionNeverClosedKeepsInput", "a\r\nstart\r\nx\r\n", "ONE", "DELETE_BETWEEN", "start", "end", "", "N",
       std::nullopt},
      {"RegionLeftOpenAfterAClosedOneKeepsInput", "s\r\n1\r\ne\r\nb\r\ns\r\n2\r\n", "ALL", "DELETE_INCLUDE", "s",
       "e", "", "N", std::nullopt},
      {"UnknownCommand", "a\r\n", "ONE", "REPLACE_ALL", "a", "", "", "N", std::nullopt},
      {"CommandWordCaseMatters", "a\r\n", "ONE", "delete_line", "a", "", "", "N", std::nullopt},
      {"LastLineWithoutLineEndGetsOne", "a\r\nk", "ONE", "REPL_ENDOF_LINE", "k", "", "=1", "Y", "a\r\nk=1\r\n"},
      {"EmptyLinesNeverMatchButStay", "a\r\n\r\nb\r\n", "ALL", "INSERT_BEFORE", "", "", "v", "Y",
       "v\r\na\r\n\r\nv\r\nb\r\n"},
      {"LongLine", std::string(40000, 'x') + "K=1\r\n", "ONE", "REPL_ENDOF_LINE", "K=", "", "2", "Y",
       std::string(40000, 'x') + "K=2\r\n"},
  };
  return cases;
}

class EditTable : public ::testing::TestWithParam<Case> {};

TEST_P(EditTable, InPlace) {
  const Case& c = GetParam();
  TempDir dir;
  const fs::path in = dir / "PRAVIK_31F.INI", work = dir / "PRAVIK_31F.TMP";
  WriteBytes(in, c.input);
  std::string value = c.value, result = "?";
  WOLK_EditTextFile("Y", in.string(), work.string(), in.string(), c.scope, c.command, c.search, c.end, value, result);
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(Bytes(in), c.output.value_or(c.input));
  if (c.value_out) {
    EXPECT_EQ(value, *c.value_out);
  }
  const bool read_only = c.command == "SEARCH_INFO" || c.command == "GET_INFO_EOL" || c.command == "TRY_OPEN";
  // The read-only commands write nothing; a successful edit leaves no work
  // file behind; an edit that found nothing leaves its full work file.
  if (read_only || c.result == "Y") {
    EXPECT_FALSE(fs::exists(work));
  }
  if (c.command == "REPLACE_ALL") {
    EXPECT_EQ(Bytes(work), "a\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, EditTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(EditTextFile, MissingInputGivesIAndWritesNothing) {
  TempDir dir;
  for (const char* command : {"TRY_OPEN", "SEARCH_INFO", "GET_INFO_EOL", "REPL_LINE"}) {
    std::string value = "keep", result;
    WOLK_EditTextFile("Y", (dir / "NONE.INI").string(), (dir / "NONE.TMP").string(), (dir / "NONE.INI").string(),
                      "ONE", command, "a", "", value, result);
    EXPECT_EQ(result, "I") << command;
    EXPECT_EQ(value, "keep");
    EXPECT_FALSE(fs::exists(dir / "NONE.TMP"));
  }
}

// A pipe, a folder or a file past the bound at the input's name is an input
// that cannot be opened: the edit neither waits on it nor reads it.
TEST(EditTextFile, InputThatIsNoRegularFileOrTooLargeGivesI) {
  TempDir dir;
  const auto names = platform::testing::MakeNotReadableInputs(dir.path(), "S", ".INI", (64u << 20) + 1);
  for (const fs::path& in : {names.fifo, names.folder, names.large}) {
    for (const char* command : {"TRY_OPEN", "REPL_LINE"}) {
      std::string value = "k=2", result;
      const bool returned = platform::testing::ReturnsWhileFifoHeld(names.fifo, std::chrono::seconds(20), [&] {
        WOLK_EditTextFile("Y", in.string(), (dir / "S.TMP").string(), in.string(), "ONE", command, "x", "", value,
                          result);
      });
      EXPECT_TRUE(returned) << in << " " << command;
      EXPECT_EQ(result, "I") << in << " " << command;
      EXPECT_FALSE(fs::exists(dir / "S.TMP"));
    }
  }
  EXPECT_EQ(fs::file_size(names.large), (64u << 20) + 1);
}

TEST(EditTextFile, InputFoundWithoutRegardToCaseAndByWindowsPath) {
  TempDir dir;
  WriteBytes(dir / "pravik_31f.ini", "USER=x\r\n");
  std::string value, result;
  WOLK_EditTextFile("", (dir / "PRAVIK_31F.INI").string(), "", "", "ONE", "GET_INFO_EOL", "USER=", "", value,
                    result);
  EXPECT_EQ(result, "Y");
  EXPECT_EQ(value, "x");
}

TEST(EditTextFile, EditedCopyUnderNewNameKeepsInput) {
  TempDir dir;
  const fs::path in = dir / "T.VBP", work = dir / "T.TMP", out = dir / "NEW.VBP";
  WriteBytes(in, "Name=old\r\n");
  std::string value = "new", result;
  WOLK_EditTextFile("N", in.string(), work.string(), out.string(), "ONE", "REPL_ENDOF_LINE", "Name=", "", value,
                    result);
  EXPECT_EQ(result, "Y");
  EXPECT_EQ(Bytes(in), "Name=old\r\n");
  EXPECT_EQ(Bytes(out), "Name=new\r\n");

  // The target exists: the rename is refused ("O"), the target is kept and
  // the edited text stays in the work file.
  WOLK_EditTextFile("N", in.string(), work.string(), out.string(), "ONE", "REPL_ENDOF_LINE", "Name=", "", value,
                    result);
  EXPECT_EQ(result, "O");
  EXPECT_EQ(Bytes(out), "Name=new\r\n");
  EXPECT_EQ(Bytes(work), "Name=new\r\n");
}

TEST(EditTextFile, MoveWithEditDeletesInputAfterTheCopyStands) {
  TempDir dir;
  const fs::path in = dir / "A.ALX", work = dir / "A.TMP", out = dir / "B.ALX";
  WriteBytes(in, "x=1\r\n");
  std::string value = "2", result;
  WOLK_EditTextFile("Y", in.string(), work.string(), out.string(), "ONE", "REPL_ENDOF_LINE", "x=", "", value, result);
  EXPECT_EQ(result, "Y");
  EXPECT_FALSE(fs::exists(in));
  EXPECT_EQ(Bytes(out), "x=2\r\n");
}

TEST(EditTextFile, FailedRenameNeverLosesTheInput) {
  // The new name lies in a folder that does not exist: the edit is made but
  // cannot be put in place. The input must still stand, whole.
  TempDir dir;
  const fs::path in = dir / "S.INI", work = dir / "S.TMP";
  WriteBytes(in, "k=1\r\n");
  std::string value = "2", result;
  WOLK_EditTextFile("Y", in.string(), work.string(), (dir / "missing" / "S.INI").string(), "ONE", "REPL_ENDOF_LINE",
                    "k=", "", value, result);
  EXPECT_EQ(result, "O");
  EXPECT_EQ(Bytes(in), "k=1\r\n");
  EXPECT_EQ(Bytes(work), "k=2\r\n");
}

TEST(EditTextFile, FailedWriteGivesPAndKeepsInputAndTheWorkFileSoFar) {
  TempDir dir;
  const fs::path in = dir / "S.INI";
  WriteBytes(in, "k=1\r\n");
  std::string value = "2", result;
  {
    // Files may grow to two bytes only: the work file's write fails.
    struct rlimit old_limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct rlimit small = old_limit;
    small.rlim_cur = 2;
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    WOLK_EditTextFile("Y", in.string(), (dir / "S.TMP").string(), in.string(), "ONE", "REPL_ENDOF_LINE", "k=", "",
                      value, result);
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
  }
  EXPECT_EQ(result, "P");
  EXPECT_EQ(Bytes(in), "k=1\r\n");
  // The work file stays under its name with the bytes written before the
  // write failed.
  EXPECT_EQ(Bytes(dir / "S.TMP"), "k=");
}

// The work file is made anew: a link at its name is replaced, its target
// untouched; a pipe there is refused and stays as it was.
TEST(EditTextFile, TheWorkFileIsNeverWrittenThroughALinkNorIntoADevice) {
  TempDir dir;
  const fs::path in = dir / "S.INI", victim = dir / "victim";
  WriteBytes(in, "k=1\r\n");
  WriteBytes(victim, "keep me");
  fs::create_symlink(victim, dir / "S.TMP");
  std::string value = "2", result;
  WOLK_EditTextFile("Y", in.string(), (dir / "S.TMP").string(), in.string(), "ONE", "REPL_ENDOF_LINE", "k=", "",
                    value, result);
  EXPECT_EQ(result, "Y");
  EXPECT_EQ(Bytes(in), "k=2\r\n");
  EXPECT_EQ(Bytes(victim), "keep me");
  const fs::path pipe = dir / "P.TMP";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);  // an open never waits for one
  ASSERT_GE(reader, 0);
  value = "3";
  WOLK_EditTextFile("Y", in.string(), pipe.string(), in.string(), "ONE", "REPL_ENDOF_LINE", "k=", "", value, result);
  char got[8];
  EXPECT_LE(::read(reader, got, sizeof got), 0);  // nothing was written to it
  ::close(reader);
  EXPECT_EQ(result, "N");
  EXPECT_EQ(Bytes(in), "k=2\r\n");
  EXPECT_EQ(fs::symlink_status(pipe).type(), fs::file_type::fifo);
}

TEST(EditTextFile, WorkFileThatIsTheInputGivesNAndKeepsInput) {
  TempDir dir;
  const fs::path in = dir / "S.INI";
  WriteBytes(in, "k=1\r\n");
  std::string value = "2", result;
  WOLK_EditTextFile("Y", in.string(), in.string(), in.string(), "ONE", "REPL_ENDOF_LINE", "k=", "", value, result);
  EXPECT_EQ(result, "N");
  EXPECT_EQ(Bytes(in), "k=1\r\n");
}

TEST(EditTextFile, WorkFileNotCreatableGivesN) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TempDir dir;
  const fs::path in = dir / "S.INI", ro = dir / "ro";
  WriteBytes(in, "k=1\r\n");
  fs::create_directory(ro);
  fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
  std::string value = "2", result;
  WOLK_EditTextFile("Y", in.string(), (ro / "S.TMP").string(), in.string(), "ONE", "REPL_ENDOF_LINE", "k=", "",
                    value, result);
  fs::permissions(ro, fs::perms::owner_all);
  EXPECT_EQ(result, "N");
  EXPECT_EQ(Bytes(in), "k=1\r\n");
}

TEST(EditTextFile, UnsuccessfulEditLeavesWorkFileWhichNextCallEmpties) {
  TempDir dir;
  const fs::path in = dir / "S.INI", work = dir / "S.TMP";
  WriteBytes(in, "a\r\nb\r\n");
  std::string value, result;
  WOLK_EditTextFile("Y", in.string(), work.string(), in.string(), "ONE", "DELETE_LINE", "zz", "", value, result);
  EXPECT_EQ(result, "N");
  EXPECT_EQ(Bytes(work), "a\r\nb\r\n");
  WOLK_EditTextFile("Y", in.string(), work.string(), in.string(), "ONE", "DELETE_LINE", "a", "", value, result);
  EXPECT_EQ(result, "Y");
  EXPECT_EQ(Bytes(in), "b\r\n");
}

}  // namespace
}  // namespace project_files
