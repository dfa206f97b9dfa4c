// The screen side of the terminal layer: the virtual screen that follows
// every write, positioned writes in the scrolled monitor window, field
// writes that skip what is shown already, batches, the repaint, the dumps
// to a file, a print file and a remote shell client, and the selection of
// screen text with the mouse.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/testing.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_monlist.h"
#include "platform/base/clock.h"
#include "router/lib/command/tests/command_line.h"
#include "router/lib/command/tio.h"
#include "router/lib/command/tio_edit.h"
#include "router/lib/command/tio_mouse.h"
#include "router/lib/command/tio_screen.h"
#include "router/lib/kernel/knl_netid.h"
#include "router/lib/kernel/knl_tio.h"
#include "router/lib/kernel/tests/kernel_env.h"

namespace fs = std::filesystem;

namespace {

// The program's standard output is a terminal of the test's own for the
// duration of a case; what reaches it is gathered as it comes.
class ScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { router_test::StartKernel(); }
  void SetUp() override {
    tio_screen_reset();
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    mark_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(mark_, 0);
    struct termios raw {};
    ASSERT_EQ(tcgetattr(mark_, &raw), 0);
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(mark_, TCSANOW, &raw), 0);
    reader_ = std::thread([this] {
      char buf[512];
      for (ssize_t n; (n = read(master_, buf, sizeof buf)) > 0;) {
        std::lock_guard<std::mutex> lock(mutex_);
        got_.append(buf, static_cast<size_t>(n));
      }
    });
    std::fflush(stdout);
    saved_stdout_ = dup(STDOUT_FILENO);
    ASSERT_GE(saved_stdout_, 0);
    ASSERT_GE(dup2(mark_, STDOUT_FILENO), 0);
  }
  void TearDown() override {
    cif_set_output_file(nullptr);
    tio_screen_reset();
    std::fflush(stdout);
    if (saved_stdout_ >= 0) {
      // What else reached the terminal (a failure's message) is shown.
      const std::string rest = Terminal();
      dup2(saved_stdout_, STDOUT_FILENO);
      close(saved_stdout_);
      if (HasFailure() && !rest.empty()) std::fprintf(stderr, "also on the terminal: %s\n", rest.c_str());
    }
    if (mark_ >= 0) close(mark_);
    if (reader_.joinable()) reader_.join();  // the terminal's end ends the reader
    if (master_ >= 0) close(master_);
  }
  // What reached the terminal since the last call: all that came before a
  // mark written now.
  std::string Terminal() {
    static const std::string kMark = "\x01seen\x01";
    std::fflush(stdout);
    if (write(mark_, kMark.data(), kMark.size()) != static_cast<ssize_t>(kMark.size())) return "(no mark)";
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < limit) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        const size_t at = got_.find(kMark);
        if (at != std::string::npos) {
          std::string fresh = got_.substr(0, at);
          got_.erase(0, at + kMark.size());
          return fresh;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return "(the mark did not come)";
  }
  // The monitor's entries made afresh from a definition file of `text`,
  // as MONITOR reads one; the sample list emptied.
  void ReadDisplayFile(const std::string& name, const std::string& text) {
    const fs::path file = dir_.path() / name;
    std::ofstream(file) << text;
    cifmonlist_dispose_monitor_list();
    cifsample_clear_sample_list();
    cifcommand_process_filtered_file(file.c_str(), "DISPLAY> ", 0, cifmoni__process_display_command);
  }

  platform::testing::TempDir dir_;

 private:
  int master_ = -1, mark_ = -1, saved_stdout_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::string got_;
};

TEST_F(ScreenTest, TheVirtualScreenFollowsEveryWrite) {
  // A row takes 131 characters; a line end starts the next row.
  cif_terminal_write((std::string(140, 'x') + "\nnext").c_str());
  EXPECT_EQ(tio_vscreen_row(0), std::string(131, 'x'));
  EXPECT_STREQ(tio_vscreen_row(1), "next");
  // A character of several bytes that does not fit is dropped whole.
  tio_screen_reset();
  cif_terminal_write((std::string(130, 'y') + "\xc3\xa9" + "\n").c_str());
  EXPECT_EQ(tio_vscreen_row(0), std::string(130, 'y'));
  cif_terminal_write("caf\xc3\xa9\n");
  EXPECT_STREQ(tio_vscreen_row(1), "caf\xc3\xa9");
  // 101 line ends from the top scroll the first row out.
  tio_screen_reset();
  cif_terminal_write("first\nsecond");
  for (int i = 0; i < 99; ++i) cif_terminal_write("\n");
  EXPECT_STREQ(tio_vscreen_row(0), "second");
  // Carriage returns, erasing, positioning and renditions of the usual
  // sequences.
  tio_screen_reset();
  cif_terminal_write("QBX> SHOW\rQBX> S\x1b[K\n\x1b[3;5H\x1b[7mbar\x1b[m");
  EXPECT_STREQ(tio_vscreen_row(0), "QBX> S");
  EXPECT_STREQ(tio_vscreen_row(2), "    bar");
  EXPECT_EQ(tio_vscreen_attr(2, 4), TIO_ATTR_REVERSE);
  EXPECT_EQ(tio_vscreen_attr(2, 3), 0);
  cif_terminal_write("\x1b[H\x1b[2J");
  EXPECT_STREQ(tio_vscreen_row(2), "");
}

// The character output routines: what reaches the terminal and what the
// virtual screen keeps, with the attribute each character was written in.
TEST_F(ScreenTest, CharacterOutputRoutinesReachTheTerminalAndTheVirtualScreen) {
  const struct {
    const char* what;
    void (*write)();
    const char* terminal;
    const char* row;
    std::vector<int> attrs;  // of the row's first characters
  } cases[] = {
      {"a character", [] { tio_put_char('a'); }, "a", "a", {0}},
      {"characters with their attributes",
       [] { tio_put_string_incl_attr("abc", "\x02\x02\x01"); }, "\x1b[1mab\x1b[7mc", "abc",
       {TIO_ATTR_BOLD, TIO_ATTR_BOLD, TIO_ATTR_REVERSE}},
      {"back to no attribute", [] { tio_put_char_incl_attr('x', 1); tio_put_char_incl_attr('y', 0); },
       "\x1b[7mx\x1b[my", "xy", {TIO_ATTR_REVERSE, 0}},
      {"the visible part and the whole", [] { tio_put_string_scrolled("cd", "abcd"); }, "cd", "abcd", {0, 0, 0, 0}},
      {"the attributes by the operations in force",
       [] {
         tio__bold_on();
         tio__underline_on();
         tio_put_char('u');
         tio__attr_off();
         tio__blink_on();
         tio_put_char('b');
       },
       "\x1b[1m\x1b[4mu\x1b[m\x1b[5mb", "ub", {TIO_ATTR_BOLD | TIO_ATTR_UNDERLINE, TIO_ATTR_BLINK}},
      {"a shift marker", [] { tio__write_shift_marker('<'); tio_put_char('z'); }, "\x1b[7m\x1b[1m<\x1b[mz", "<z",
       {TIO_ATTR_REVERSE | TIO_ATTR_BOLD, 0}},
      {"cursor moves", [] { tio_write_str("abcdef"); tio__cursor_left(4); tio_put_char('X'); tio__put_cursor(4);
                            tio_put_char('Y'); tio__cursor_right(0); tio__bell(); },
       "abcdef\x1b[4DX\r\x1b[4CY\a", "abXdYf", {0}},
  };
  for (const auto& c : cases) {
    tio_screen_reset();
    Terminal();
    c.write();
    EXPECT_EQ(Terminal(), c.terminal) << c.what;
    EXPECT_STREQ(tio_vscreen_row(0), c.row) << c.what;
    for (size_t i = 0; i < c.attrs.size(); ++i)
      EXPECT_EQ(tio_vscreen_attr(0, static_cast<int>(i)), c.attrs[i]) << c.what << i;
  }
  EXPECT_EQ(tio_change_rendition(1, 1, 2, 2, TIO_ATTR_BOLD), 1);
  int rows = 0, cols = 0;
  tio_get_size(&rows, &cols);
  EXPECT_EQ(tio_get_num_of_lines(), rows);
  EXPECT_EQ(tio_get_num_of_cols(), cols);
}

// Output that is no terminal counts as a window of 32 rows of 132
// columns.
TEST(TerminalSize, OutputThatCannotBeAskedCounts32RowsOf132Columns) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int saved = dup(STDOUT_FILENO);
  ASSERT_GE(saved, 0);
  std::fflush(stdout);
  ASSERT_GE(dup2(fds[1], STDOUT_FILENO), 0);
  int rows = 0, cols = 0;
  tio_get_size(&rows, &cols);
  const int lines = tio_get_num_of_lines(), columns = tio_get_num_of_cols();
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(fds[0]);
  close(fds[1]);
  EXPECT_EQ(rows, 32);
  EXPECT_EQ(cols, 132);
  EXPECT_EQ(lines, 32);
  EXPECT_EQ(columns, 132);
}

// An interrupt ends the program with exit code 0, also when its input and
// output are pipes (a remote shell, a script): not only at a terminal.
TEST(TerminalInterrupt, EndsTheProgramWithExitCode0WhenItsInputIsAPipe) {
  platform::testing::TempDir dir;
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    setenv("WINDIR", dir.path().c_str(), 1);
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    execl(QBX_PROGRAM, QBX_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  // Once the first line has been answered, the program waits for the next.
  const std::string line = "SHOW FACILITY /FIRST\n";
  ASSERT_EQ(write(in[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
  std::string output;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (output.find("\\FIRST\\") == std::string::npos && std::chrono::steady_clock::now() < end) {
    struct pollfd p = {out[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    output.append(buf, static_cast<size_t>(n));
  }
  EXPECT_NE(output.find("\\FIRST\\"), std::string::npos) << output;
  ASSERT_EQ(kill(pid, SIGINT), 0);
  // It ends by itself within 30 seconds, else it is stopped.
  int status = 0;
  pid_t ended = 0;
  for (const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       (ended = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < stop;)
    poll(nullptr, 0, 20);
  if (ended == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  close(in[1]);
  close(out[0]);
  ASSERT_EQ(ended, pid) << "still running after the interrupt";
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  if (WIFEXITED(status)) {
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

TEST_F(ScreenTest, PositionedWritesInTheScrolledMonitorWindow) {
  tio_set_mon_mode(0, 0);
  tio_move_win(3, 5);  // the window starts at row 3, column 5
  Terminal();
  // Left of the window: only the part right of its edge is shown.
  tio_write_str_XY("abcdefgh", 4, 2);
  EXPECT_EQ(Terminal(), "\x1b[2;1Hdefgh");
  EXPECT_STREQ(tio_vscreen_row(3), " abcdefgh");
  // Above the window: nothing on the terminal, the text still kept.
  tio_write_str_XY("above", 1, 10);
  EXPECT_EQ(Terminal(), "");
  EXPECT_STREQ(tio_vscreen_row(0), "         above");
  // A resumed monitor keeps its offsets; a new one starts at the top left.
  tio_set_cmd_mode();
  tio_set_mon_mode(1, 0);
  tio_write_str_XY("x", 4, 6);
  EXPECT_EQ(Terminal(), "\x1b[2;2Hx");
  tio_set_cmd_mode();
  tio_set_mon_mode(0, 0);
  tio_write_str_XY("x", 4, 6);
  EXPECT_EQ(Terminal(), "\x1b[4;6Hx");
  // Only the virtual screen, when the window is selected so.
  tio_set_cmd_mode();
  tio_set_mon_mode(0, 1);
  tio_write_str_XY("quiet", 6, 1);
  EXPECT_EQ(Terminal(), "");
  EXPECT_STREQ(tio_vscreen_row(5), "quiet");
}

TEST_F(ScreenTest, InDeveloperModeAPositionedWritePutsBothCursorsBack) {
  cif_terminal_write("QBX> ab");
  Terminal();
  tio_edit_set_developer_mode(1);
  tio_write_str_XY("diag", 3, 60);
  tio_edit_set_developer_mode(0);
  EXPECT_EQ(Terminal(), "\x1b[3;60Hdiag\x1b[1;8H");
  // The next text follows what stood on the row before.
  cif_terminal_write("c");
  EXPECT_STREQ(tio_vscreen_row(0), "QBX> abc");
  EXPECT_EQ(tio_vscreen_row(2), std::string(59, ' ') + "diag");
  // Otherwise the cursors stay after the text written.
  tio_write_str_XY("x", 5, 1);
  cif_terminal_write("y");
  EXPECT_STREQ(tio_vscreen_row(4), "xy");
}

TEST_F(ScreenTest, FieldWritesSkipWhatIsShownAndBatchesComeAtOnce) {
  tio_set_mon_mode(0, 0);
  tio_put_chars("42", 2, 3, TIO_ATTR_BOLD);
  EXPECT_EQ(Terminal(), "\x1b[m\x1b[1m\x1b[2;3H42\x1b[m");
  EXPECT_EQ(tio_vscreen_attr(1, 2), TIO_ATTR_BOLD);
  // The same text in the same rendition: nothing is written.
  tio_put_chars("42", 2, 3, TIO_ATTR_BOLD);
  EXPECT_EQ(Terminal(), "");
  // Another rendition is written; blank shows blanks of the same length.
  tio_put_chars("42", 2, 3, TIO_ATTR_BOLD | TIO_ATTR_BLANK);
  EXPECT_EQ(Terminal(), "\x1b[m\x1b[1m\x1b[2;3H  \x1b[m");
  // Outside the virtual screen a field is ignored.
  tio_put_chars("far", 100, 1, 0);
  tio_put_chars("far", 1, 132, 0);
  EXPECT_EQ(Terminal(), "");
  // A batch reaches the terminal at its end, in one piece.
  tio_begin_batch_update();
  tio_put_chars("a", 3, 1, 0);
  tio_put_chars("b", 4, 1, 0);
  EXPECT_EQ(Terminal(), "");
  tio_end_batch_update();
  EXPECT_EQ(Terminal(), "\x1b[3;1Ha\x1b[4;1Hb");
}

// While the output goes to a file, the file gets the text and the terminal
// the screen functions, also of a batch, whose pieces are parted.
TEST_F(ScreenTest, UnderAFileOutputTheFileGetsTheTextAndTheTerminalTheSequences) {
  const fs::path listing = dir_.path() / "listing";
  ASSERT_TRUE(cif_set_output_file(listing.c_str()));
  tio_set_mon_mode(0, 0);
  tio_clrscr();
  tio_put_chars("42", 2, 3, TIO_ATTR_BOLD);
  tio_begin_batch_update();
  tio_put_chars("a", 3, 1, 0);
  tio_put_chars("b", 4, 1, TIO_ATTR_REVERSE);
  tio_end_batch_update();
  tio_put_string("text\n");
  cif_set_output_file(nullptr);
  EXPECT_EQ(router_test::ReadFile(listing), "42abtext\n");
  EXPECT_EQ(Terminal(), "\x1b[1;1H\x1b[H\x1b[J\x1b[m\x1b[1m\x1b[2;3H\x1b[m\x1b[3;1H\x1b[m\x1b[7m\x1b[4;1H\x1b[m");
  EXPECT_STREQ(tio_vscreen_row(1), "  42");
  EXPECT_STREQ(tio_vscreen_row(3), "btext");
}

TEST_F(ScreenTest, RepaintRestoresAReverseBarOfBlanks) {
  cif_terminal_write("plain   \n");
  tio_put_chars("ab", 2, 1, TIO_ATTR_REVERSE);
  tio_put_chars("   ", 2, 3, TIO_ATTR_REVERSE);
  Terminal();
  tio_redraw_screen();
  // Trailing blanks of plain text are left out; those of the bar stay, in
  // its rendition.
  EXPECT_EQ(Terminal(), "\x1b[1;1H\x1b[H\x1b[J\x1b[mplain\n\x1b[m\x1b[m\x1b[7mab   \x1b[m");
}

TEST_F(ScreenTest, DumpsToAFileAPrintFileAndARemoteShell) {
  // An empty screen: the closing form feed and line feed alone.
  const fs::path dump = dir_.path() / "dump_%PID%.txt";
  const fs::path written = dir_.path() / ("dump_" + std::to_string(getpid()) + ".txt");
  ASSERT_EQ(tio_snapshot(dump.c_str()), 1);
  EXPECT_EQ(router_test::ReadFile(written), "\f\n");
  cif_terminal_write("one   \n\n three\n");
  ASSERT_EQ(tio_snapshot(dump.c_str()), 1);
  EXPECT_EQ(router_test::ReadFile(written), "\f\none\n\n three\n\f\n");
  // Without a name: the current output.
  Terminal();
  ASSERT_EQ(tio_snapshot(nullptr), 1);
  EXPECT_EQ(Terminal(), "one\n\n three\n\f\n");
  // A link where the dump goes is not written through.
  const fs::path target = dir_.path() / "target";
  const fs::path link = dir_.path() / "link";
  fs::create_symlink(target, link);
  EXPECT_EQ(tio_snapshot(link.c_str()), 0);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(tio_snapshot((dir_.path() / "no" / "such").c_str()), 0);
  // The print file: a new file of its own.
  platform::testing::ScopedEnv tmp("TMPDIR", dir_.path().string());
  ASSERT_EQ(tio_print_pasteboard("QUEUE"), 1);
  const std::string first = tio_print_file_name();
  EXPECT_EQ(fs::path(first).parent_path(), dir_.path());
  EXPECT_EQ(fs::path(first).extension(), ".tmp");
  EXPECT_EQ(router_test::ReadFile(first), "one\n\n three\n\f\n");
  ASSERT_EQ(tio_print_pasteboard(nullptr), 1);
  EXPECT_NE(first, tio_print_file_name());
  platform::testing::ScopedEnv nowhere("TMPDIR", (dir_.path() / "missing").string());
  EXPECT_EQ(tio_print_pasteboard(nullptr), 0);
}

TEST_F(ScreenTest, RemoteShellDump) {
  // The test's standard streams are not all terminals.
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && isatty(STDERR_FILENO)) GTEST_SKIP() << "run on a terminal";
  ASSERT_EQ(tio_piped_to_rshd(), 1);
  EXPECT_EQ(tio_limit_g_count_if_piped(-1), 1);
  EXPECT_EQ(tio_limit_g_count_if_piped(0), 1);
  EXPECT_EQ(tio_limit_g_count_if_piped(5), 5);
  // An empty screen: three line feeds in all.
  Terminal();
  tio_prepare_dump_screen_to_rshd();
  tio_dump_screen_to_rshd();
  EXPECT_EQ(Terminal(), "\n\n\n");
  // The picture is painted into the virtual screen only, then sent.
  tio_set_mon_mode(0, 0);
  tio_prepare_dump_screen_to_rshd();
  tio_put_chars("value 7", 2, 2, TIO_ATTR_BOLD);
  EXPECT_EQ(Terminal(), "");
  tio_dump_screen_to_rshd();
  EXPECT_EQ(Terminal(), "\n\n value 7\n\n");
  // Text that comes while the picture is painted (a message) is not sent by
  // itself: it comes with the picture.
  tio_prepare_dump_screen_to_rshd();
  cif_terminal_write("a message\n");
  EXPECT_EQ(Terminal(), "");
  tio_dump_screen_to_rshd();
  EXPECT_NE(Terminal().find("a message\n"), std::string::npos);
  // A monitor window on the virtual screen only (an output that is no
  // terminal) sends nothing but its pictures, each whole, and stays so.
  tio_set_mon_mode(0, 1);
  cif_terminal_write("not sent\n");
  EXPECT_EQ(Terminal(), "");
  ASSERT_EQ(tio_snapshot(nullptr), 1);
  const std::string picture = Terminal();
  EXPECT_EQ(picture, "\n value 7a message\nnot sent\n\f\n");
  EXPECT_EQ(knltio_to_virtual_scr_only(), 1);
  tio_set_cmd_mode();
  cif_terminal_write("sent\n");
  EXPECT_EQ(Terminal(), "sent\n");
}

// The monitor's node list: without a node selection or an environment the
// executing node alone.
TEST_F(ScreenTest, TheMonitorsNodeListIsTheExecutingNodeByDefault) {
  cif_state = CIF_CLIENT;
  // The node's name known by an id of its own, whatever the host's
  // addresses are.
  knl_net_full_id_t id;
  knl_net_vnet4_to_id(0x0401, &id);
  knl_net_idcac_add_id(&id, g_our_node_name);
  EXPECT_EQ(cifremexe_build_server_list(1), 1u) << Terminal();
  ASSERT_NE(cifremexe_find_cmd_node(0), nullptr);
  EXPECT_STREQ(cifremexe_find_cmd_node(0), g_our_node_name);
  EXPECT_EQ(cifremexe_find_cmd_node(1), nullptr);
  EXPECT_STREQ(cifsample_node_nr_to_name(0), g_our_node_name);
  knl_net_idcac_clear();
}

}  // namespace

namespace {

std::string g_painted;
void Painted(const char* bytes) { g_painted += bytes; }

tio_mouse_report_t Report(int button, int motion, int pressed, int x, int y) {
  return tio_mouse_report_t{button, motion, pressed, x, y};
}

TEST(MouseTest, ReportsOfTheTerminal) {
  struct Case {
    const char* text;
    int ok, button, motion, pressed, x, y;
  } cases[] = {
      {"0;6;2M", 1, 0, 0, 1, 6, 2},    {"0;6;2m", 1, 0, 0, 0, 6, 2},   {"32;7;3M", 1, 0, 1, 1, 7, 3},
      {"2;1;1M", 1, 2, 0, 1, 1, 1},    {"64;1;1M", 1, 3, 0, 1, 1, 1},  {"0;0;1M", 0, 0, 0, 0, 0, 0},
      {"0;6M", 0, 0, 0, 0, 0, 0},                     {"0;6;2;4M", 0, 0, 0, 0, 0, 0},                {";6;2M", 0, 0, 0, 0, 0, 0},
      {"0;6;2", 0, 0, 0, 0, 0, 0},                    {"0;6;2X", 0, 0, 0, 0, 0, 0},                  {"0;999999999;2M", 0, 0, 0, 0, 0, 0},
      {"0;6;2Mx", 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    tio_mouse_report_t r{};
    ASSERT_EQ(tio_mouse_parse(c.text, std::strlen(c.text), &r), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(r.button, c.button) << c.text;
    EXPECT_EQ(r.motion, c.motion) << c.text;
    EXPECT_EQ(r.pressed, c.pressed) << c.text;
    EXPECT_EQ(r.x, c.x) << c.text;
    EXPECT_EQ(r.y, c.y) << c.text;
  }
}

class MouseSelectionTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    tio_mouse_reset();
    g_painted.clear();
  }
  const char* Handle(int button, int motion, int pressed, int x, int y, int cols = 132) {
    tio_mouse_report_t r = Report(button, motion, pressed, x, y);
    return tio_mouse_handle(&r, 24, cols, Painted);
  }
  void Click(int button, int x, int y) {
    Handle(button, 0, 1, x, y);
    Handle(button, 0, 0, x, y);
  }
  platform::ManualClock clock_;
  platform::ScopedClock scoped_{&clock_};
};

TEST_F(MouseSelectionTest, DoubleClickSelectsTheWordOrTheDelimiter) {
  cif_terminal_write("QBX> show node,x\n");
  // On a letter of the word: the word.
  Click(0, 12, 1);
  clock_.Advance(std::chrono::milliseconds(200));
  Click(0, 12, 1);
  EXPECT_STREQ(tio_mouse_selection(), "node");
  EXPECT_NE(g_painted.find("\x1b[1;11H\x1b[93;43mnode\x1b[m"), std::string::npos) << g_painted;
  // On the comma: the comma alone.
  Click(0, 15, 1);
  clock_.Advance(std::chrono::milliseconds(100));
  Click(0, 15, 1);
  EXPECT_STREQ(tio_mouse_selection(), ",");
  // Two clicks too far apart in time are no double click.
  Click(0, 6, 1);
  clock_.Advance(std::chrono::milliseconds(600));
  Click(0, 6, 1);
  EXPECT_STREQ(tio_mouse_selection(), ",");
}

TEST_F(MouseSelectionTest, DraggingSelectsRowsAndARightDoubleClickPastesThem) {
  cif_terminal_write("first row   \n second\nthird row\n");
  // From column 7 of row 1 to column 4 of row 3.
  Handle(0, 0, 1, 7, 1);
  Handle(0, 1, 1, 9, 2);
  Handle(0, 1, 1, 4, 3);
  Handle(0, 0, 0, 4, 3);
  EXPECT_STREQ(tio_mouse_selection(), "row\n second\nthi");
  // The highlight follows the drag; a new press removes it.
  EXPECT_NE(g_painted.find("\x1b[3;1H\x1b[93;43mthi\x1b[m"), std::string::npos) << g_painted;
  g_painted.clear();
  EXPECT_EQ(Handle(2, 0, 1, 1, 1), nullptr);
  Handle(2, 0, 0, 1, 1);
  const char* paste = Handle(2, 0, 1, 1, 1);
  ASSERT_NE(paste, nullptr);
  EXPECT_STREQ(paste, "row\n second\nthi");
  // Removing the highlight paints the cells as the screen holds them.
  EXPECT_NE(g_painted.find("\x1b[3;1H\x1b[mt\x1b[mh\x1b[mi\x1b[m"), std::string::npos) << g_painted;
  // A selection of 1024 characters or more is not taken.
  tio_screen_reset();
  for (int i = 0; i < 10; ++i) cif_terminal_write((std::string(120, 'a' + i) + "\n").c_str());
  Handle(0, 0, 1, 1, 1);
  Handle(0, 1, 1, 120, 10);
  EXPECT_STREQ(tio_mouse_selection(), "row\n second\nthi");
  // Wheel reports and cells past the screen select nothing.
  EXPECT_EQ(Handle(3, 0, 1, 5, 5), nullptr);
  EXPECT_EQ(Handle(0, 0, 1, 500, 1), nullptr);
}

// On a terminal narrower than the virtual screen the highlight of a row
// ends at the terminal's last column, and a drag past the edge takes the
// first cell when the pointer was in the first half before, else the last.
TEST_F(MouseSelectionTest, TheHighlightEndsAtTheTerminalsEdgeAndADragPastItIsClamped) {
  cif_terminal_write("first row\nsecond row\nthird row\n");
  Handle(0, 0, 1, 7, 1, 40);
  Handle(0, 1, 1, 4, 3, 40);
  EXPECT_STREQ(tio_mouse_selection(), "row\nsecond row\nthi");
  EXPECT_NE(g_painted.find("\x1b[1;7H\x1b[93;43m" + std::string("row") + std::string(31, ' ') + "\x1b[m"),
            std::string::npos)
      << g_painted;
  EXPECT_NE(g_painted.find("\x1b[2;1H\x1b[93;43msecond row" + std::string(30, ' ') + "\x1b[m"), std::string::npos)
      << g_painted;
  // Dragged on past the edges.
  struct {
    int x, y;
    const char* selection;
    int row, cells;  // the highlight of the row that ends the region
  } drags[] = {
      {500, 2, "row\n", 0, 0},                // before at column 4, the first half: the first cell
      {30, 2, "row\nsecond row", 2, 29},      // inside: where it is
      {500, 2, "row\nsecond row", 2, 39},     // before at column 30, the second half: the last cell
      {5, 99, "t ", 1, 2},                    // before on row 2 of 24: the first row
  };
  for (const auto& d : drags) {
    g_painted.clear();
    Handle(0, 1, 1, d.x, d.y, 40);
    EXPECT_STREQ(tio_mouse_selection(), d.selection) << d.x << "," << d.y;
    if (d.row == 0) continue;
    const std::string row = d.row == 2 ? "second row" : "first row";
    const int from = d.row == 2 ? 1 : 5;
    std::string cells = (row + std::string(40, ' ')).substr(static_cast<size_t>(from - 1), static_cast<size_t>(d.cells));
    EXPECT_NE(g_painted.find("\x1b[" + std::to_string(d.row) + ";" + std::to_string(from) + "H\x1b[93;43m" + cells + "\x1b[m"),
              std::string::npos)
        << d.x << "," << d.y << "\n" << g_painted;
  }
}

}  // namespace

namespace {

// A process's label shows its process name and its image: the second and
// the third name text of its sample, the first (the process id) where
// they are empty.
TEST_F(ScreenTest, AProcessLabelShowsTheProcessAndImageNames) {
  cif_test::RegisterInformationClasses();
  cif_state = CIF_CLIENT;
  const struct {
    const char* what;
    std::vector<std::string> texts;  // the texts of one sample
    const char* shown;
  } kCases[] = {
      {"all three texts", {"prc", "1234", "qbxcsv_root", "/opt/bin/qbx.exe", "9"},
       "<qbxcsv_root |/opt/bin/qbx.exe|qbx.exe|1234>"},
      {"empty names", {"prc", "77", "", "", "9"}, "<77          |77              |77     |77  >"},
  };
  for (const auto& c : kCases) {
    ReadDisplayFile("pic.mon", "DISPLAY NUMERIC qbx_mt_prepare_rcvd /X=1 /Y=5 "
                               "/LABEL=\"<$PROCESS_NAME:12|$FULL_IMAGE_NAME:16|"
                               "$IMAGE_NAME:7|$PROCESS_ID:4>\" /WIDTH=2\n");
    cifremexe_clear_saved_samples();
    std::string sample;
    for (const std::string& t : c.texts) sample += t + '\0';
    cifsample_save(g_our_node_name, sample.data(), sample.size() - 1);
    for (cifmon_entry_t* e : cifmon_list()) cifgetmonval_build_values(e);
    cifupdate_update_screen("pic");
    std::string rows;
    for (int r = 0; r < 10; ++r) rows += std::string(tio_vscreen_row(r)) + "\n";
    EXPECT_NE(rows.find(c.shown), std::string::npos) << c.what << "\n" << rows;
    cifmonlist_dispose_monitor_list();
    tio_screen_reset();
  }
}

// A value per partition: with PARTITION=SEPARATE an entry over two saved
// partitions has exactly their two values, each named by its partition.
TEST_F(ScreenTest, ASeparatePartitionEntryHasOneValuePerPartition) {
  cif_test::RegisterInformationClasses();
  cif_state = CIF_CLIENT;
  ReadDisplayFile("parts.mon", "DISPLAY NUMERIC rpt:krb_sts /X=1 /Y=2 "
                               "/LABEL=\"<$PARTITION_NAME:4|\" /WIDTH=2 "
                               "/PARTITION=SEPARATE\n");
  ASSERT_EQ(cifmon_list().size(), 1u) << Terminal();
  cifremexe_clear_saved_samples();
  for (const std::string& s : {std::string("rpt\0" "AAA\0" "3", 9), std::string("rpt\0" "MMM\0" "5", 9)})
    cifsample_save(g_our_node_name, s.data(), s.size());
  // Twice: the second refresh takes its previous values from the first.
  for (int refresh = 0; refresh < 2; ++refresh) {
    cifmon_entry_t* e = cifmon_list().front();
    cifgetmonval_build_values(e);
    std::vector<std::string> names;
    std::vector<double> values;
    for (cifmon_value_t* v = e->value_list_ptr; v; v = v->nxt) {
      names.push_back(v->val_name[4]);
      values.push_back(v->raw_value);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"AAA", "MMM"})) << refresh;
    EXPECT_EQ(values, (std::vector<double>{3, 5})) << refresh;
  }
  cifmonlist_dispose_monitor_list();
}

// A picture is drawn entry by entry until an error is pending: an error
// reported by the refresh leaves the entries unchanged on the screen.
TEST_F(ScreenTest, APendingErrorStopsTheDrawingOfAPicture) {
  cif_test::RegisterInformationClasses();
  cif_state = CIF_CLIENT;
  ReadDisplayFile("err.mon", "DISPLAY NUMERIC qbx_mt_prepare_rcvd /X=1 /Y=2 "
                             "/LABEL=\"first:\" /WIDTH=2\n"
                             "DISPLAY NUMERIC qbx_mt_prepare_rcvd /X=1 /Y=3 "
                             "/LABEL=\"second:\" /WIDTH=2\n");
  ASSERT_EQ(cifmon_list().size(), 2u);
  cifremexe_clear_saved_samples();
  const std::string sample("prc\0" "1234\0" "qbxcsv_root\0" "/opt/bin/qbx.exe\0" "9", 39);
  cifsample_save(g_our_node_name, sample.data(), sample.size());
  for (cifmon_entry_t* e : cifmon_list()) cifgetmonval_build_values(e);
  auto rows = [] {
    std::string all;
    for (int r = 0; r < 6; ++r) all += std::string(tio_vscreen_row(r)) + "\n";
    return all;
  };
  set_error_code(QBX_STS_NOTHTODIS);
  cifupdate_update_screen("err");
  EXPECT_EQ(rows().find("first:"), std::string::npos) << rows();
  EXPECT_EQ(rows().find("second:"), std::string::npos) << rows();
  set_error_code(QBX_STS_OK);
  cifupdate_update_screen("err");
  EXPECT_NE(rows().find("first:"), std::string::npos) << rows();
  EXPECT_NE(rows().find("second:"), std::string::npos) << rows();
  cifmonlist_dispose_monitor_list();
}

}  // namespace

namespace {

// A saved sample's texts by node, class, sample and item: item 0 is the
// object's name (a process's id), the items follow all its name texts.
TEST_F(ScreenTest, ASampleValueIsFoundByItsNodeClassSampleAndItem) {
  cif_state = CIF_CLIENT;
  knl_net_full_id_t id;
  knl_net_vnet4_to_id(0x0401, &id);
  knl_net_idcac_add_id(&id, g_our_node_name);
  ASSERT_EQ(cifremexe_build_server_list(1), 1u) << Terminal();
  cifremexe_clear_saved_samples();
  const std::vector<std::vector<std::string>> samples = {{"prc", "1234", "qbxcsv_root", "/opt/bin/qbx.exe", "9"},
                                                         {"fac", "ORDERS", "17", "4"},
                                                         {"prc", "88", "qbxacp", "/opt/bin/qbx.exe", "3", "5"}};
  for (const auto& texts : samples) {
    std::string s;
    for (const std::string& t : texts) s += t + '\0';
    cifsample_save(g_our_node_name, s.data(), s.size() - 1);
  }
  const struct {
    int node_nr;
    const char* clanam;
    int samp_nr, val_nr;
    const char* expected;  // null: none
  } kCases[] = {
      {0, "prc", 0, 0, "1234"}, {0, "prc", 0, 1, "9"},   {0, "prc", 1, 0, "88"},   {0, "prc", 1, 2, "5"},
      {0, "fac", 0, 0, "ORDERS"}, {0, "fac", 0, 2, "4"}, {0, "prc", 0, 2, nullptr}, {0, "prc", 2, 0, nullptr},
      {1, "prc", 0, 0, nullptr}, {0, "lnk", 0, 0, nullptr}, {0, "xyz", 0, 0, nullptr}, {-1, "prc", 0, 0, nullptr},
  };
  for (const auto& c : kCases) {
    const char* found = cifsample_find_sample_value(c.node_nr, c.clanam, c.samp_nr, c.val_nr);
    const std::string where =
        std::to_string(c.node_nr) + " " + c.clanam + " " + std::to_string(c.samp_nr) + " " + std::to_string(c.val_nr);
    if (!c.expected) {
      EXPECT_EQ(found, nullptr) << where << ": " << found;
    } else {
      ASSERT_NE(found, nullptr) << where;
      EXPECT_STREQ(found, c.expected) << where;
    }
  }
  cifremexe_clear_saved_samples();
  knl_net_idcac_clear();
}

// A refresh without counters to ask for builds every entry's values in list
// order, and none while an error is pending; it gives the command's status.
TEST_F(ScreenTest, ARefreshBuildsTheEntriesUntilAnErrorIsPending) {
  cif_test::RegisterInformationClasses();
  cif_state = CIF_CLIENT;
  ReadDisplayFile("texts.mon", "DISPLAY TEXT \"first\" /X=1 /Y=2\n"
                               "DISPLAY TEXT \"second\" /X=1 /Y=3\n");
  ASSERT_EQ(cifmon_list().size(), 2u);
  set_error_code(QBX_STS_OK);
  EXPECT_EQ(cifgetmonval_get_monitor_values(), QBX_STS_OK) << Terminal();
  for (cifmon_entry_t* e : cifmon_list()) EXPECT_EQ(e->nr_samples, 1);
  set_error_code(QBX_STS_NOTHTODIS);
  EXPECT_EQ(cifgetmonval_get_monitor_values(), QBX_STS_NOTHTODIS);
  for (cifmon_entry_t* e : cifmon_list()) EXPECT_EQ(e->nr_samples, 1);
  set_error_code(QBX_STS_OK);
  cifmonlist_dispose_monitor_list();
}

}  // namespace
