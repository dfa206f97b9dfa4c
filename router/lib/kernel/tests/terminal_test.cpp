// The kernel's terminal service: its start (the piping test, the
// interrupt), and the virtual screen: what each update does to its cells
// and its cursor, scrolling at the last row, suspension, and nothing at all
// before its blocks exist.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/files.h"
#include "platform/base/text.h"
#include "platform/testing/testing.h"
#include "router/lib/kernel/knl.h"
#include "router/lib/kernel/knl_tio.h"

namespace {

constexpr int kCols = KNLTIO_VSCREEN_COLS;

// Blocks of the test's own in place of whatever the program allocated,
// put back afterwards.
class VirtualScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_text_ = VSCREEN, saved_attr_ = VSCREEN_ATTR;
    saved_x_ = g_VSCR_X, saved_y_ = g_VSCR_Y;
    VSCREEN = text_.data(), VSCREEN_ATTR = attr_.data();
    knltio_update_VSCREEN(KNLTIO_VSCR_CLEAR, 0, 0);
  }
  void TearDown() override {
    VSCREEN = saved_text_, VSCREEN_ATTR = saved_attr_;
    g_VSCR_X = saved_x_, g_VSCR_Y = saved_y_;
  }
  static void Write(const std::string& text, int attr = 0) {
    for (char c : text) knltio_update_VSCREEN(static_cast<unsigned char>(c), attr, 0);
  }
  std::string Row(int row) const {
    std::string r(text_.data() + row * kCols, kCols);
    return r.substr(0, r.find_last_not_of(' ') + 1);
  }
  int Attr(int row, int col) const { return attr_[static_cast<size_t>(row * kCols + col)]; }

  std::vector<char> text_ = std::vector<char>(KNLTIO_VSCREEN_SIZE);
  std::vector<char> attr_ = std::vector<char>(KNLTIO_VSCREEN_SIZE);

 private:
  char* saved_text_ = nullptr;
  char* saved_attr_ = nullptr;
  int saved_x_ = 0, saved_y_ = 0;
};

TEST_F(VirtualScreen, ARowTakes131CharactersAndALineFeedStartsTheNext) {
  Write(std::string(140, 'x'), 2);
  EXPECT_EQ(Row(0), std::string(131, 'x'));
  EXPECT_EQ(Attr(0, 130), 2);
  EXPECT_EQ(Attr(0, 131), 0);
  EXPECT_EQ(g_VSCR_X, 131);
  knltio_update_VSCREEN(KNLTIO_VSCR_LINE_FEED, 0, 0);
  Write("next");
  EXPECT_EQ(Row(1), "next");
  EXPECT_EQ(g_VSCR_X, 4);
  EXPECT_EQ(g_VSCR_Y, 1);
}

TEST_F(VirtualScreen, LineFeedsPastTheLastRowScrollTheScreen) {
  Write("first");
  knltio_update_VSCREEN(KNLTIO_VSCR_LINE_FEED, 0, 0);
  Write("second");
  for (int i = 0; i < 100; ++i) knltio_update_VSCREEN(KNLTIO_VSCR_LINE_FEED, 0, 0);
  EXPECT_EQ(g_VSCR_Y, 99);
  EXPECT_EQ(g_VSCR_X, 0);
  for (int r = 0; r < KNLTIO_VSCREEN_ROWS; ++r) EXPECT_EQ(Row(r).find("first"), std::string::npos) << r;
  EXPECT_EQ(Row(0), "");  // "second" went out with the 101st line feed
}

TEST_F(VirtualScreen, CursorCodesEraseAndClear) {
  const struct {
    const char* what;
    int code, arg1, arg2;
    int x, y;
  } kMoves[] = {
      {"to row 3, column 5", KNLTIO_VSCR_CURSOR_TO, 3, 5, 4, 2},
      {"the column set", KNLTIO_VSCR_COLUMN, 10, 0, 10, 2},
      {"the column moved on", KNLTIO_VSCR_COLUMN_BY, 3, 0, 13, 2},
      {"the column moved back past the start", KNLTIO_VSCR_COLUMN_BY, -50, 0, 0, 2},
      {"a position past the screen", KNLTIO_VSCR_CURSOR_TO, 200, 300, 131, 99},
      {"a position before it", KNLTIO_VSCR_CURSOR_TO, 0, -4, 0, 0},
      {"carriage return", KNLTIO_VSCR_RETURN, 0, 0, 0, 0},
      {"bell and backspace do nothing", 7, 0, 0, 0, 0},
  };
  for (const auto& m : kMoves) {
    knltio_update_VSCREEN(m.code, m.arg1, m.arg2);
    EXPECT_EQ(g_VSCR_X, m.x) << m.what;
    EXPECT_EQ(g_VSCR_Y, m.y) << m.what;
  }
  Write("abcdefghij", 1);
  knltio_update_VSCREEN(KNLTIO_VSCR_COLUMN, 4, 0);
  knltio_update_VSCREEN(KNLTIO_VSCR_ERASE_TO_END, 0, 0);
  EXPECT_EQ(Row(0), "abcd");
  EXPECT_EQ(Attr(0, 3), 1);
  EXPECT_EQ(Attr(0, 4), 0);
  EXPECT_EQ(g_VSCR_X, 4);
  knltio_update_VSCREEN(KNLTIO_VSCR_CLEAR, 0, 0);
  EXPECT_EQ(Row(0), "");
  EXPECT_EQ(Attr(0, 0), 0);
  EXPECT_EQ(g_VSCR_X, 0);
}

TEST_F(VirtualScreen, WhileSuspendedOnlyTheMatchingResumeIsTaken) {
  const struct {
    int suspend, other_resume, resume;
  } kPairs[] = {{KNLTIO_VSCR_SUSPEND, KNLTIO_VSCR_RESUME_TEMP, KNLTIO_VSCR_RESUME},
                {KNLTIO_VSCR_SUSPEND_TEMP, KNLTIO_VSCR_RESUME, KNLTIO_VSCR_RESUME_TEMP}};
  for (const auto& p : kPairs) {
    knltio_update_VSCREEN(KNLTIO_VSCR_CLEAR, 0, 0);
    knltio_update_VSCREEN(p.suspend, 0, 0);
    Write("hidden");
    knltio_update_VSCREEN(p.other_resume, 0, 0);
    Write("still");
    knltio_update_VSCREEN(KNLTIO_VSCR_CURSOR_TO, 5, 5);
    EXPECT_EQ(Row(0), "");
    EXPECT_EQ(g_VSCR_X, 0);
    knltio_update_VSCREEN(p.resume, 0, 0);
    Write("shown");
    EXPECT_EQ(Row(0), "shown");
  }
}

TEST_F(VirtualScreen, NothingHappensBeforeItsBlocksExist) {
  VSCREEN = nullptr;
  g_VSCR_X = 7;
  Write("text");
  knltio_update_VSCREEN(KNLTIO_VSCR_CLEAR, 0, 0);
  EXPECT_EQ(g_VSCR_X, 7);
  VSCREEN = text_.data();
  EXPECT_EQ(Row(0), "");
}

// Started with its input on a pipe, the program counts as piped, and the
// operator's interrupt then ends it with exit code 0.
TEST(TerminalService, AStartOnAPipeIsPipedAndTheInterruptEndsWithExitCode0) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(fds[0], STDIN_FILENO);
    g_TIO_inited = 0;
    g_piped_to_rshd = 2;
    if (knltio_init_term(1) != QBX_STS_OK || g_piped_to_rshd != 1 || test_for_rshd_piping() != 1) _exit(2);
    raise(SIGINT);
    _exit(3);  // the interrupt did not end the program
  }
  close(fds[0]);
  close(fds[1]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The window's size, asked of the terminal the output goes to: a change is
// told once, and output that is no terminal counts as 32 rows of 132
// columns.
TEST(TerminalService, TheWindowSizeIsTheTerminalsAndAChangeIsToldOnce) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave_name = ptsname(master);
  auto set_size = [&](int rows, int cols) {
    struct winsize ws {};
    ws.ws_row = static_cast<unsigned short>(rows), ws.ws_col = static_cast<unsigned short>(cols);
    return ioctl(master, TIOCSWINSZ, &ws) == 0;
  };
  ASSERT_TRUE(set_size(40, 100));
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child's standard output: first a pipe, then the terminal.
    int fds[2];
    if (pipe(fds) != 0 || dup2(fds[1], STDOUT_FILENO) < 0) _exit(10);
    g_TIO_ROWS = g_TIO_COLS = 0;
    int rows = 0, cols = 0;
    if (knltio_get_rows_and_cols(&rows, &cols) != 1 || rows != 32 || cols != 132) _exit(11);
    if (knltio_get_rows_and_cols(&rows, &cols) != 0) _exit(12);
    const int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY);
    if (slave < 0 || dup2(slave, STDOUT_FILENO) < 0) _exit(13);
    if (knltio_get_rows_and_cols(&rows, &cols) != 1 || rows != 40 || cols != 100) _exit(14);
    if (g_TIO_ROWS != 40 || g_TIO_COLS != 100) _exit(15);
    if (knltio_get_rows_and_cols(&rows, &cols) != 0 || rows != 40 || cols != 100) _exit(16);
    struct winsize ws {};
    ws.ws_row = 41, ws.ws_col = 100;
    if (ioctl(slave, TIOCSWINSZ, &ws) != 0) _exit(17);
    if (knltio_get_rows_and_cols(&rows, &cols) != 1 || rows != 41 || g_TIO_ROWS != 41) _exit(18);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  close(master);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// What reached the program's standard output, a terminal or a pipe, while
// a child ran `body`, and the child's exit code.
struct StandardOutput {
  std::string got;
  int exit_code = -1;
};

StandardOutput RunWithStandardOutput(bool terminal, const std::function<int()>& body) {
  StandardOutput result;
  int reader = -1, writer = -1;
  if (terminal) {
    reader = posix_openpt(O_RDWR | O_NOCTTY);
    if (reader < 0 || grantpt(reader) != 0 || unlockpt(reader) != 0) return result;
    // Kept open here too, so that the terminal stays while the child ends.
    writer = open(ptsname(reader), O_RDWR | O_NOCTTY);
    struct termios raw {};
    if (writer < 0 || tcgetattr(writer, &raw) != 0) return result;
    cfmakeraw(&raw);
    if (tcsetattr(writer, TCSANOW, &raw) != 0) return result;
  } else {
    int fds[2];
    if (pipe(fds) != 0) return result;
    reader = fds[0], writer = fds[1];
  }
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    if (dup2(writer, STDOUT_FILENO) < 0) _exit(100);
    close(writer);
    close(reader);
    const int rc = body();
    std::fflush(stdout);
    _exit(rc);
  }
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  // A terminal: all the child wrote comes before a mark written after it
  // ended. A pipe: all up to its end.
  static const char kMark[] = "\x01end\x01";
  if (terminal && write(writer, kMark, sizeof kMark - 1) != static_cast<ssize_t>(sizeof kMark - 1)) return result;
  if (!terminal) close(writer);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string got;
  while (std::chrono::steady_clock::now() < limit) {
    if (terminal && got.size() >= sizeof kMark - 1 && got.compare(got.size() - (sizeof kMark - 1), std::string::npos, kMark) == 0) {
      got.resize(got.size() - (sizeof kMark - 1));
      break;
    }
    struct pollfd p {reader, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[256];
    const ssize_t n = read(reader, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  close(reader);
  if (terminal) close(writer);
  result.got = got;
  return result;
}

// The screen functions act on the terminal itself: the file the output goes
// to, or the program's fed output file, gets only the text, the terminal the
// sequences, and a pipe nothing of them. Without a file text and sequences
// reach the terminal in the order written.
TEST(TerminalService, TheScreenFunctionsReachTheTerminalAndNeverTheOutputFile) {
  platform::testing::TempDir dir;
  const std::string file = (dir / "out.txt").string();
  enum Output { kStandard, kOutputFile, kFedFile };
  const std::string kSequences = "\x1b[3;7H\x1b[4D\x1b[H\x1b[J\x1b[m\x1b[1m";
  const struct {
    const char* what;
    bool terminal;
    Output output;
    std::string file, standard;
  } kCases[] = {
      {"a file, at a terminal", true, kOutputFile, "text a more", kSequences},
      {"a file, on a pipe", false, kOutputFile, "text a more", ""},
      {"the fed output file, at a terminal", true, kFedFile, "text a more", kSequences},
      {"no file, at a terminal", true, kStandard, "", "text \x1b[3;7H\x1b[4D\x1b[H\x1b[J\x1b[m\x1b[1ma more"},
  };
  for (const auto& c : kCases) {
    std::remove(file.c_str());
    const StandardOutput out = RunWithStandardOutput(c.terminal, [&] {
      if (c.output == kOutputFile && knltio_set_output(file.c_str()) != QBX_STS_OK) return 20;
      if (c.output == kFedFile && !knltio_feed_output(file.c_str())) return 21;
      old_attribute = 0, g_curr_attribute = 0;
      knltio_put_str("text ");
      if (knltio_write_esc_seq(0, 3, 7) != 0 || knltio_write_esc_seq(2, 4, 0) != 0 ||
          knltio_write_esc_seq(7, 0, 0) != 0 || knltio_write_esc_seq(15, 0, 0) != 0)
        return 22;
      knltio_put_char_incl_attr('a', 2);
      knltio_put_str(" more");
      if (g_curr_attribute != 2 || old_attribute != 2) return 23;
      if (c.output == kOutputFile && knltio_set_output(nullptr) != QBX_STS_OK) return 24;
      std::fflush(knltio_output_stream());
      return 0;
    });
    EXPECT_EQ(out.exit_code, 0) << c.what;
    EXPECT_EQ(out.got, c.standard) << c.what;
    std::string text;
    if (c.output != kStandard) {
      ASSERT_EQ(platform::ReadRegularFile(file, 1 << 16, &text), platform::ReadFileStatus::kOk) << c.what;
    }
    EXPECT_EQ(text, c.file) << c.what;
  }
}

// The attributes written with a character: a change switches on the bits of
// the new attribute on top of those in force, 0 switches them off, and the
// attribute functions keep the bits in force. The switches reach the
// terminal; the file the output goes to gets the characters.
TEST(TerminalService, ACharactersAttributeSwitchesOnlyWhenItChanges) {
  platform::testing::TempDir dir;
  const std::string file = (dir / "out.txt").string();
  struct Step {
    int ch, attr;
    const char* switched;
    int in_force;
  } const steps[] = {{'a', 2, "\x1b[1m", 2}, {'b', 2, "", 2},      {'c', 1, "\x1b[7m", 3},
                     {'d', 0, "\x1b[m", 0},  {'e', 12, "\x1b[5m\x1b[4m", 12}, {'f', 0, "\x1b[m", 0}};
  std::string expected;
  for (const Step& s : steps) expected += s.switched;
  const StandardOutput out = RunWithStandardOutput(true, [&] {
    if (knltio_set_input(nullptr, 0, nullptr, 0, 1) != QBX_STS_TIOSYS_FAILURE) return 20;  // the outermost level
    if (knltio_set_output(file.c_str()) != QBX_STS_OK) return 21;
    old_attribute = 0, g_curr_attribute = 0;
    int step = 0;
    for (const Step& s : steps) {
      ++step;
      knltio_put_char_incl_attr(s.ch, s.attr);
      if (g_curr_attribute != s.in_force) return 30 + step;
      if (old_attribute != s.attr) return 40 + step;
    }
    return knltio_set_output(nullptr) == QBX_STS_OK ? 0 : 22;
  });
  EXPECT_EQ(out.exit_code, 0);
  EXPECT_EQ(out.got, expected);
  std::string text;
  ASSERT_EQ(platform::ReadRegularFile(file, 1 << 16, &text), platform::ReadFileStatus::kOk);
  EXPECT_EQ(text, "abcdef");
}

// The input levels and where output goes: a command file read byte by byte
// over the outermost level, its end, a file that cannot be opened, the end
// of the program's own input, and output to a file and back.
class InputLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    // The outermost level, on the test's own standard streams.
    ASSERT_EQ(knltio_set_input(nullptr, 0, nullptr, 0, 1), QBX_STS_TIOSYS_FAILURE);
    root_ = g_TIO_curr_redir;
    ASSERT_NE(root_, nullptr);
    ASSERT_EQ(root_, g_TIO_redir_list_root);
  }
  void TearDown() override {
    while (g_TIO_curr_redir != g_TIO_redir_list_root) knltio_set_input(nullptr, 0, nullptr, 0, 1);
    root_->exit_requested = 0;
    knltio_set_output(nullptr);
  }
  void WriteFile(const std::string& name, const std::string& text) {
    ASSERT_TRUE(platform::WriteFileAtomically(dir_ / name, text));
  }
  std::string Read() {
    std::string got;
    char buf[8];
    for (int n; (n = knltio_read_something(buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    return got;
  }

  platform::testing::TempDir dir_;
  _redir_info_* root_ = nullptr;
};

TEST_F(InputLevels, ACommandFileIsReadOverTheOutermostLevelUntilItEnds) {
  WriteFile("a.com", "SHOW QBX\n");
  char prompt[16] = "QBX> ";
  ASSERT_EQ(knltio_set_input((dir_ / "a.com").c_str(), 1, prompt, sizeof prompt, 0), QBX_STS_OK);
  _redir_info_* level = g_TIO_curr_redir;
  ASSERT_NE(level, root_);
  EXPECT_EQ(level->prv, root_);
  EXPECT_EQ(root_->nxt, level);
  EXPECT_EQ(level->not_to_history, 1);
  EXPECT_EQ(level->verify, 1);
  EXPECT_EQ(level->out.file_ptr, root_->out.file_ptr);
  EXPECT_STREQ(root_->prompt, "QBX> ");
  EXPECT_EQ(Read(), "SHOW QBX\n");
  std::snprintf(prompt, sizeof prompt, "_");
  // Its end: the level above is current again, with its prompt.
  EXPECT_EQ(knltio_set_input(nullptr, 0, prompt, sizeof prompt, 0), QBX_STS_OK);
  EXPECT_EQ(g_TIO_curr_redir, root_);
  EXPECT_EQ(root_->nxt, nullptr);
  EXPECT_STREQ(prompt, "QBX> ");
  EXPECT_EQ(root_->exit_requested, 0);
}

TEST_F(InputLevels, AFileThatCannotBeOpenedLeavesTheCurrentLevel) {
  EXPECT_EQ(knltio_set_input((dir_ / "none.com").c_str(), 0, nullptr, 0, 0), QBX_STS_ERRACCFIL);
  EXPECT_EQ(g_TIO_curr_redir, root_);
  // A folder is no command file either.
  EXPECT_EQ(knltio_set_input(dir_.path().c_str(), 0, nullptr, 0, 0), QBX_STS_ERRACCFIL);
  EXPECT_EQ(g_TIO_curr_redir, root_);
}

TEST_F(InputLevels, TheEndOfTheProgramsOwnInputOnlyAsksItToEnd) {
  EXPECT_EQ(knltio_set_input(nullptr, 0, nullptr, 0, 0), QBX_STS_OK);
  EXPECT_EQ(g_TIO_curr_redir, root_);
  EXPECT_EQ(root_->exit_requested, 1);
}

TEST_F(InputLevels, OutputGoesToAFileAndBackToTheStandardOutput) {
  FILE* standard = knltio_output_stream();
  ASSERT_EQ(knltio_set_output((dir_ / "out.txt").c_str()), QBX_STS_OK);
  EXPECT_NE(knltio_output_stream(), standard);
  EXPECT_EQ(knltio_output_isatty(), 0);
  knltio_put_str("text for the file\n");
  // The screen functions act on the terminal, not on the file.
  EXPECT_EQ(knltio_write_esc_seq(0, 3, 7), 0);
  EXPECT_EQ(knltio_write_esc_seq(2, 4, 0), 0);
  EXPECT_EQ(knltio_write_esc_seq(15, 0, 0), 0);
  // While the level writes to the virtual screen only, a screen function
  // does nothing.
  knltio_set_virtual_scr_only(1);
  EXPECT_EQ(knltio_write_esc_seq(7, 0, 0), 1);
  knltio_set_virtual_scr_only(0);
  EXPECT_EQ(knltio_set_output(nullptr), QBX_STS_OK);
  EXPECT_EQ(knltio_output_stream(), standard);
  std::string text;
  ASSERT_EQ(platform::ReadRegularFile((dir_ / "out.txt").string(), 1 << 16, &text), platform::ReadFileStatus::kOk);
  EXPECT_EQ(text, "text for the file\n");
  // A file that cannot be created: nothing changes.
  EXPECT_EQ(knltio_set_output(dir_.path().c_str()), QBX_STS_ERRACCFIL);
  EXPECT_EQ(knltio_output_stream(), standard);
}

// While the output goes to a file the level's commands are echoed (on the
// error output); once it is back, the level echoes as it did before.
TEST_F(InputLevels, AFileOutputEchoesTheLevelsCommandsUntilTheOutputIsBack) {
  for (const int before : {0, 1}) {
    SCOPED_TRACE(before);
    _redir_info_* level = g_TIO_curr_redir;
    ASSERT_NE(level, nullptr);
    level->verify = before;
    ASSERT_EQ(knltio_set_output((dir_ / "echoed.txt").c_str()), QBX_STS_OK);
    EXPECT_EQ(level->verify, 1);
    ASSERT_EQ(knltio_set_output(nullptr), QBX_STS_OK);
    EXPECT_EQ(level->verify, before);
    // Without a file to close nothing changes.
    ASSERT_EQ(knltio_set_output(nullptr), QBX_STS_OK);
    EXPECT_EQ(level->verify, before);
  }
  g_TIO_curr_redir->verify = 0;
}

std::string g_replied;
void Reply(const char* text) { g_replied += text; }

// WAIT answers that it is not implemented: the command program on its
// output, a server through its reply routine with nothing on the output.
TEST_F(InputLevels, WaitAnswersOnTheOutputOrThroughTheServersReply) {
  const struct {
    const char* what;
    void (*reply)(const char*);
    const char* written;
    const char* replied;
  } kCases[] = {
      {"the command program", nullptr, "command not implemented\n", ""},
      {"a server", Reply, "", "command not implemented\n"},
  };
  for (const auto& c : kCases) {
    g_replied.clear();
    ASSERT_EQ(knltio_set_output((dir_ / "wait.txt").c_str()), QBX_STS_OK);
    EXPECT_STREQ(knltio_wait(c.reply), "command not implemented\n") << c.what;
    ASSERT_EQ(knltio_set_output(nullptr), QBX_STS_OK);
    std::string text;
    ASSERT_EQ(platform::ReadRegularFile((dir_ / "wait.txt").string(), 1 << 16, &text), platform::ReadFileStatus::kOk);
    EXPECT_EQ(text, c.written) << c.what;
    EXPECT_EQ(g_replied, c.replied) << c.what;
  }
}

// Piped to a remote shell while the level writes to the virtual screen
// only, a string is held back; a character is still written.
TEST_F(InputLevels, WhilePipedOnTheVirtualScreenOnlyACharacterIsWrittenAndAStringIsNot) {
  const int piped = g_piped_to_rshd;
  const struct {
    int piped, virtual_only;
    const char* written;
  } kCases[] = {{0, 0, "cstring"}, {0, 1, "cstring"}, {1, 0, "cstring"}, {1, 1, "c"}};
  for (const auto& c : kCases) {
    ASSERT_EQ(knltio_set_output((dir_ / "piped.txt").c_str()), QBX_STS_OK);
    g_piped_to_rshd = c.piped;
    knltio_set_virtual_scr_only(c.virtual_only);
    knltio_put_char('c');
    knltio_put_str("string");
    knltio_set_virtual_scr_only(0);
    g_piped_to_rshd = piped;
    ASSERT_EQ(knltio_set_output(nullptr), QBX_STS_OK);
    std::string text;
    ASSERT_EQ(platform::ReadRegularFile((dir_ / "piped.txt").string(), 1 << 16, &text), platform::ReadFileStatus::kOk);
    EXPECT_EQ(text, c.written) << c.piped << c.virtual_only;
  }
}

TEST_F(InputLevels, OutputIsEnabledByTheEchoUnlessAPictureIsCompiled) {
  const int echo = g_knltio_echo_enabled, piped = g_piped_to_rshd;
  struct Case {
    int compile_mode, piped, echo, enabled;
  } const cases[] = {{0, 0, 1, 1}, {0, 0, 0, 0}, {0, 1, 0, 1}, {1, 1, 1, 0}, {1, 0, 1, 0}};
  for (const Case& c : cases) {
    g_cifmoni_compile_mode = c.compile_mode, g_piped_to_rshd = c.piped, g_knltio_echo_enabled = c.echo;
    EXPECT_EQ(knltio_output_enabled(), c.enabled) << c.compile_mode << c.piped << c.echo;
  }
  g_cifmoni_compile_mode = 0, g_piped_to_rshd = piped, g_knltio_echo_enabled = echo;
}

TEST(ScreenFunctions, TheTableNumbersItsRowsAndTheDescriptionsSequencesAreInForce) {
  for (int f = 0; f < KNLTIO_OUTPUT_SEQS; ++f) {
    ASSERT_NE(knltio__get_output_seq_ptr(f), nullptr);
    EXPECT_EQ(std::strlen(knltio__get_output_seq_ptr(f)->func_description), 31u) << f;
    EXPECT_EQ(std::strlen(knltio__get_output_seq_ptr(f)->termcap_name), 2u) << f;
  }
  EXPECT_EQ(knltio__get_output_seq_ptr(-1), nullptr);
  EXPECT_EQ(knltio__get_output_seq_ptr(18), nullptr);
  EXPECT_STREQ(knltio__esc_seq_text(0, 12, 40), "\x1b[12;40H");
  EXPECT_STREQ(knltio__esc_seq_text(7, 0, 0), "\x1b[H\x1b[J");
  output_seq[8].termcap_esc_seq = "\x1b[0K";
  EXPECT_STREQ(knltio__esc_seq_text(8, 0, 0), "\x1b[0K");
  output_seq[8].termcap_esc_seq = nullptr;
  EXPECT_STREQ(knltio__esc_seq_text(8, 0, 0), "\x1b[K");
  // A cursor move described without a count is repeated for one.
  EXPECT_STREQ(knltio__esc_seq_text(2, 3, 0), "\x1b[3D");
  output_seq[2].termcap_esc_seq = "\x1b[D";
  EXPECT_STREQ(knltio__esc_seq_text(2, 3, 0), "\x1b[D\x1b[D\x1b[D");
  EXPECT_STREQ(knltio__esc_seq_text(2, 1, 0), "\x1b[D");
  output_seq[2].termcap_esc_seq = "\b";
  EXPECT_STREQ(knltio__esc_seq_text(2, 2, 0), "\b\b");
  output_seq[2].termcap_esc_seq = nullptr;
}

// The services a line editor may ask of the terminal that this one does
// without: the line is always repainted, a visible screen and a monitor mode
// need nothing, and a recalled line is copied into both of the editor's
// buffers, cut to their room.
TEST(ScreenFunctions, TheEditorsServicesRepaintAlwaysAndCopyTheRecalledLineIntoBothBuffers) {
  EXPECT_EQ(knltio_repaint_line_enabled(), 1);
  knltio_update_visible_screen();
  knltio_set_monitor_mode();
  struct Case {
    const char* text;
    size_t size;
    const char* copied;
  } const cases[] = {
      {"SHOW TASKS", 16, "SHOW TASKS"}, {"SHOW TASKS", 11, "SHOW TASKS"}, {"SHOW TASKS", 5, "SHOW"},
      {"", 16, ""},                     {nullptr, 16, ""},
  };
  for (const Case& c : cases) {
    char line[17], copy[17];
    std::memset(line, '#', sizeof line), std::memset(copy, '#', sizeof copy);
    knltio_do_history(line, copy, c.text, c.size);
    EXPECT_STREQ(line, c.copied) << c.size;
    EXPECT_STREQ(copy, c.copied) << c.size;
    EXPECT_EQ(line[c.size], '#') << c.size;  // nothing past the room
    EXPECT_EQ(copy[c.size], '#') << c.size;
  }
  char untouched[2] = "x";
  knltio_do_history(untouched, untouched, "SHOW", 0);
  EXPECT_STREQ(untouched, "x");
}

// The editor repaints its own line: a request to the terminal to do it is
// the kernel's fatal error.
TEST(ScreenFunctions, ARepaintOfTheLineIsAFatalError) {
  EXPECT_DEATH(
      {
        knl_set_fatal_handler(nullptr);
        knltio_repaint_line();
      },
      "QBX exception: QBX\\\\knltio_repaint_line\\(\\) - shouldn't be executing this\n at ");
}

}  // namespace
