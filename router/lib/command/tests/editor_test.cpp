// The line editor of the qbx program, driven through a pseudo-terminal:
// editing keys, insert and overstrike, GOLD, key definitions, history
// recall and the history file, overlong lines; the terminal's settings are
// given back at the end and after a signal; the same keys from a pipe give
// the same commands.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/command/cif_internal.h"
#include "router/lib/command/tio.h"
#include "router/lib/command/tio_edit.h"
#include "router/lib/command/tio_keys.h"
#include "router/lib/kernel/tests/kernel_env.h"

namespace {

namespace fs = std::filesystem;

class Dir {
 public:
  Dir() {
    char tmpl[] = "/tmp/qbx_editor_XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~Dir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// qbx under a pseudo-terminal, followed by "stty -a" on the same terminal.
class PtyQbx {
 public:
  // `erase`: the terminal's erase character, where not its default.
  explicit PtyQbx(const fs::path& dir, const std::vector<std::string>& env = {}, int erase = -1) {
    struct termios t {};
    if (erase >= 0) {
      int m = -1, s = -1;
      if (openpty(&m, &s, nullptr, nullptr, nullptr) == 0) {
        tcgetattr(s, &t);
        close(m);
        close(s);
      }
      t.c_cc[VERASE] = static_cast<cc_t>(erase);
    }
    pid_ = forkpty(&master_, nullptr, erase >= 0 ? &t : nullptr, nullptr);
    if (pid_ == 0) {
      for (const std::string& e : env) putenv(strdup(e.c_str()));
      setenv("WINDIR", dir.c_str(), 1);
      setenv("QBXHISTORY", (dir / "history").c_str(), 1);
      setenv("TERM", "vt100", 0);
      chdir(dir.c_str());
      execl("/bin/sh", "sh", "-c", "\"$0\"; echo; echo STTY; stty -a", QBX_PROGRAM, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~PtyQbx() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  void Send(const std::string& keys) { (void)!write(master_, keys.data(), keys.size()); }
  void Resize(int rows, int cols) {
    struct winsize ws {};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  // Reads until the output holds `text` after `from`, or 20 seconds pass.
  bool WaitFor(const std::string& text, size_t from = 0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (out_.find(text, from) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      struct pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, 100) > 0) {
        char buf[4096];
        ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) return out_.find(text, from) != std::string::npos;
        out_.append(buf, static_cast<size_t>(n));
      }
    }
    return true;
  }
  const std::string& out() const { return out_; }
  pid_t pid() const { return pid_; }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  std::string out_;
};

// Sends keys and waits for the answer after them; where the answer was
// looked for from.
size_t Step(PtyQbx& q, const std::string& keys, const std::string& answer) {
  size_t mark = q.out().size();
  q.Send(keys);
  EXPECT_TRUE(q.WaitFor(answer, mark)) << keys << "\n--- output:\n" << q.out().substr(mark);
  return mark;
}

// The qbx process under the shell of `sh_pid`.
pid_t ChildOf(pid_t sh_pid) {
  for (const auto& e : fs::directory_iterator("/proc")) {
    std::string name = e.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(e.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state;
    int ppid;
    rest >> state >> ppid;
    if (ppid == sh_pid) return static_cast<pid_t>(std::stoi(name));
  }
  return -1;
}

const char kLeft[] = "\x1b[D";
const char kUp[] = "\x1b[A";
const char kInsertKey[] = "\x1b[2~";
const char kPF1[] = "\x1bOP";
const char kPF2[] = "\x1bOQ";
const char kRight[] = "\x1b[C";
const char kDown[] = "\x1b[B";
const char kHome[] = "\x1b[1~";
const char kEnd[] = "\x1b[4~";

// The keys of one session, and what the commands they make answer. The
// control keys Ctrl-D, Ctrl-E, Ctrl-F and Ctrl-U are keys at the terminal
// only: from a pipe they are characters of the line.
std::string Keys(bool terminal = true) {
  std::string k;
  k += std::string("FACILITY /HOMEX") + kHome + "SHOW \r";                 // start of line
  k += std::string("SHOW FACILITY /EN") + kHome + kEnd + "D\r";            // end of line
  if (terminal) k += std::string("SHOW FACILITY /CE") + kHome + "\x05" "E\r";  // Ctrl-E
  k += "SHOW FACILITY /BSXX\x08\x7fY\r";                                   // BS and DEL
  if (terminal) {
    k += "NOT A COMMAND\x15SHOW FACILITY /CTRLU\r";  // Ctrl-U
    k += "SHOW FACILITY /CDX\x04\x04\x06" "F\r";      // Ctrl-D, Ctrl-F
  }
  k += std::string("SHOW FACILITY /RTX") + kLeft + kLeft + kRight + "R\r";  // cursor right
  k += std::string("SHOW FACILITY /AAAA") + kLeft + kLeft + "\x01" "BB\x01\r";  // Ctrl-A: overstrike and back
  // From a pipe Ctrl-A after GOLD gives nothing and ends GOLD; at the
  // terminal it toggles insert and leaves GOLD armed.
  if (!terminal) k += std::string("SHOW FACILITY /PA") + kPF1 + "\x01" "B\r";
  k += "SHOW FACILITY /ESC\x1bQ\r";                                        // ESC and a character: the character
  k += "SHOW FACILITY /UNK\x1b[99~N\r";                                    // an unknown sequence: nothing
  k += "SHOW FACILITY /ABCD";
  k += std::string(kLeft) + kLeft + kLeft + kLeft + "Z";  // insert before A
  k += std::string(kInsertKey) + "Q\r";                   // overstrike A
  k += "DEFINE/KEY PF2 \"SHOW FACILITY /DEFINED\" /TERMINATE\r";
  k += kPF2;
  k += "DEFINE/KEY GOLD_G \"SHOW FACILITY /GOLDEN\" /TERMINATE\r";
  k += std::string(kPF1) + "g";
  k += "DEFINE/KEY GOLD_LEFT \"SHOW FACILITY /GOLDLEFT\" /TERMINATE\r";
  k += std::string(kPF1) + kLeft;                                           // GOLD and a key: its GOLD variant
  k += std::string("SHOW FACILITY /GR") + kLeft + kPF1 + kRight + "X\r";      // no GOLD variant: the plain key
  k += "SHOW FACILITY /TAB\tX\r";
  k += "\x1b\x1bSHOW FACILITY /AFTERESC\r";
  return k;
}

const char* const kAnswers[] = {
    "\\HOMEX\\", "\\END\\", "\\CEE\\", "\\BSY\\", "\\CTRLU\\", "\\CDFX\\", "\\RTRX\\", "\\AABB\\", "\\PAB\\",
    "\\ESCQ\\", "\\UNKN\\", "\\ZQBCD\\", "DEFAULT PF2 defined as \"SHOW FACILITY /DEFINED\"", "\\DEFINED\\",
    "DEFAULT GOLD_G defined as \"SHOW FACILITY /GOLDEN\"", "\\GOLDEN\\",
    "DEFAULT GOLD_LEFT defined as \"SHOW FACILITY /GOLDLEFT\"", "\\GOLDLEFT\\", "\\GRX\\", "\\TAB\\", "\\AFTERESC\\"};

void ExpectInOrder(const std::string& out, size_t from, bool terminal = true) {
  size_t at = from;
  for (const char* a : kAnswers) {
    if (!terminal && (!std::strcmp(a, "\\CEE\\") || !std::strcmp(a, "\\CTRLU\\") || !std::strcmp(a, "\\CDFX\\")))
      continue;
    if (terminal && !std::strcmp(a, "\\PAB\\")) continue;
    size_t found = out.find(a, at);
    EXPECT_NE(found, std::string::npos) << "missing, in order: " << a << "\n--- output:\n" << out.substr(from);
    if (found != std::string::npos) at = found;
  }
}

// After GOLD, TAB, BS and DEL give nothing and end GOLD; Ctrl-A, a control
// key of the terminal, toggles insert and leaves GOLD armed; a key
// that comes as a sequence gives only its GOLD variant's definition, else it
// acts as itself without its plain definition; PF1 after PF1 arms GOLD again;
// a sequence that is no key, or a control key without a routine, gives
// nothing and ends GOLD, and so does the developer-mode switch after acting
// as itself.
TEST(LineEditor, WhatGoldDoesToTheNextKey) {
  Dir dir;
  PtyQbx q(dir.path(), {}, 8);  // BS is the terminal's erase character
  ASSERT_TRUE(q.WaitFor("QBX> ")) << q.out();
  q.Send("DEFINE/KEY GOLD_G \"SHOW FACILITY /GOLDEN\" /TERMINATE\r"
         "DEFINE/KEY PF2 \"SHOW FACILITY /PLAINPF2\" /TERMINATE\r");
  ASSERT_TRUE(q.WaitFor("DEFAULT PF2 defined as")) << q.out();
  // Keys typed while a command runs meet the terminal in line mode, which
  // takes BS as its erase character; the cases start at the next prompt.
  ASSERT_TRUE(q.WaitFor("QBX> ", q.out().find("DEFAULT PF2 defined as"))) << q.out();
  const struct {
    const char* what;
    std::string keys;
    const char* answer;
  } kCases[] = {
      {"BS", std::string("SHOW FACILITY /GBSX") + kPF1 + "\x08\r", "\\GBSX\\"},
      {"DEL", std::string("SHOW FACILITY /GDELX") + kPF1 + "\x7f\r", "\\GDELX\\"},
      {"TAB", std::string("SHOW FACILITY /GT") + kPF1 + "\tY\r", "\\GTY\\"},
      // Ctrl-A to overstrike with GOLD still armed: B is GOLD B, which has
      // no definition; Ctrl-A back to insert, and C is inserted.
      {"Ctrl-A", std::string("SHOW FACILITY /GAAAA") + kLeft + kLeft + kPF1 + "\x01" "B\x01" "C\r", "\\GAACAA\\"},
      {"a key with only a plain definition", std::string("SHOW FACILITY /NOFALL") + kPF1 + kPF2 + "\r",
       "\\NOFALL\\"},
      {"PF1 twice", std::string(kPF1) + kPF1 + "g", "\\GOLDEN\\"},
      {"an unknown sequence", std::string("SHOW FACILITY /GU") + kPF1 + "\x1b[99~g\r", "\\GUG\\"},
      {"the developer-mode switch", std::string("SHOW FACILITY /GW") + kPF1 + "\x1b[42Zg\r", "\\GWG\\"},
      {"an unbound control key", std::string("SHOW FACILITY /GC") + kPF1 + "\x02g\r", "\\GCG\\"},
  };
  for (const auto& c : kCases) {
    const size_t mark = q.out().size();
    q.Send(c.keys);
    EXPECT_TRUE(q.WaitFor(c.answer, mark)) << c.what << "\n" << q.out().substr(mark);
    EXPECT_EQ(q.out().find("PLAINPF2", mark), std::string::npos) << c.what << "\n" << q.out().substr(mark);
    // The next keys go to the editor's next line, not to the command still running.
    EXPECT_TRUE(q.WaitFor("QBX> ", q.out().find(c.answer, mark))) << c.what;
  }
  q.Send("EXIT\r");
}

// A sequence after ESC O runs to its final character as one after ESC [
// does, and an ESC in the middle of a sequence is a single escape, which
// empties the line.
TEST(LineEditor, TheEscapeScannerCollectsUpToTheFinalCharacter) {
  Dir dir;
  PtyQbx q(dir.path());
  ASSERT_TRUE(q.WaitFor("QBX> ")) << q.out();
  const struct {
    const char* what;
    std::string keys;
    const char* answer;
  } kCases[] = {
      {"ESC O with a parameter", "SHOW FACILITY /OSEQ\x1bO2P\r", "\\OSEQ\\"},
      {"ESC O with an intermediate", "SHOW FACILITY /OINT\x1bO2 Q\r", "\\OINT\\"},
      {"ESC inside ESC [", "NOT A COMMAND\x1b[\x1bSHOW FACILITY /MIDCSI\r", "\\MIDCSI\\"},
      {"ESC inside ESC O", "NOT A COMMAND\x1bO5\x1bSHOW FACILITY /MIDSS3\r", "\\MIDSS3\\"},
  };
  for (const auto& c : kCases) {
    const size_t mark = q.out().size();
    q.Send(c.keys);
    EXPECT_TRUE(q.WaitFor(c.answer, mark)) << c.what << "\n" << q.out().substr(mark);
    EXPECT_TRUE(q.WaitFor("QBX> ", q.out().find(c.answer, mark))) << c.what;
  }
  q.Send("EXIT\r");
}

TEST(LineEditor, EditingKeysGoldDefinitionsAndHistory) {
  Dir dir;
  PtyQbx q(dir.path(), {}, 8);  // BS is the terminal's erase character
  ASSERT_TRUE(q.WaitFor("QBX> ")) << q.out();
  q.Send(Keys());
  ASSERT_TRUE(q.WaitFor("\\AFTERESC\\")) << q.out();
  ExpectInOrder(q.out(), 0);
  // SHOW KEY lists the definition; the up arrow recalls the last line.
  size_t mark = q.out().size();
  q.Send("SHOW KEY PF2\r");
  ASSERT_TRUE(q.WaitFor("\"SHOW FACILITY /DEFINED<cr>\"", mark)) << q.out().substr(mark);
  mark = q.out().size();
  q.Send("SHOW FACILITY /RECALLED\r");
  ASSERT_TRUE(q.WaitFor("\\RECALLED\\", mark));
  mark = q.out().size();
  q.Send(std::string(kUp) + kUp + kUp + "\r");  // three lines back
  ASSERT_TRUE(q.WaitFor("\\AFTERESC\\", mark)) << q.out().substr(mark);
  mark = q.out().size();
  q.Send("RECALL SHOW FACILITY /REC\r\r");
  ASSERT_TRUE(q.WaitFor("\\RECALLED\\", mark)) << q.out().substr(mark);
  mark = q.out().size();
  q.Send("EXIT\r");
  ASSERT_TRUE(q.WaitFor("STTY", mark));
  ASSERT_TRUE(q.WaitFor("\n", q.out().find("STTY") + 5));
  ASSERT_TRUE(q.WaitFor("isig", q.out().find("STTY")));
  std::string stty = q.out().substr(q.out().find("STTY"));
  EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
  EXPECT_EQ(stty.find("-echo "), std::string::npos) << stty;
  // The history file: the operator's own, with the lines of the session.
  struct stat st {};
  ASSERT_EQ(stat((dir.path() / "history").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream in(dir.path() / "history");
  std::string hist((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(hist.find("SHOW FACILITY /ZQBCD\n"), std::string::npos) << hist;
  EXPECT_NE(hist.find("SHOW FACILITY /RECALLED\n"), std::string::npos) << hist;
  EXPECT_EQ(hist.find("RECALL\n"), std::string::npos) << hist;
}

// The history's lines by their number from the oldest or by how they begin.
TEST(LineEditorHistory, ALineIsReturnedByItsNumberOrItsBeginning) {
  // The 50 lines the history holds: 47 others, then the three looked up.
  FILE* in = std::tmpfile();
  ASSERT_NE(in, nullptr);
  for (int i = 1; i <= 47; ++i) std::fprintf(in, "SHOW LINK L%d\n", i);
  std::fputs("SHOW FACILITY /ONE\nSHOW QBX\nSHOW FACILITY /THREE\n", in);
  std::rewind(in);
  char line[256];
  for (int i = 0; i < 50; ++i) ASSERT_EQ(tio_edit_read_line(line, sizeof line, "QBX> ", in, 1), 1);
  std::fclose(in);
  const struct {
    int cmnd_num;
    const char* match;
    const char* line;  // null: none
  } cases[] = {
      {1, "", "SHOW LINK L1"},          {48, "", "SHOW FACILITY /ONE"},      {49, "", "SHOW QBX"},
      {50, "", "SHOW FACILITY /THREE"}, {51, "", nullptr},                   {0, "", "SHOW FACILITY /THREE"},
      {0, "SHOW Q", "SHOW QBX"},        {0, "SHOW FAC", "SHOW FACILITY /THREE"}, {0, "show", nullptr},
  };
  for (const auto& c : cases) {
    const char* got = tio_return_input_line(c.cmnd_num, c.match);
    if (!c.line)
      EXPECT_EQ(got, nullptr) << c.cmnd_num << " " << c.match;
    else
      EXPECT_STREQ(got, c.line) << c.cmnd_num << " " << c.match;
  }
}

// A line read with text already typed: the text stands left of what comes,
// the finished line goes back into the caller's buffer within its room, and
// the end of the input gives no line.
TEST(LineEditorInput, ALineStartsWithTheTextAlreadyTypedAndFitsItsBuffer) {
  Dir dir;
  const fs::path file = dir.path() / "keys.com";
  std::ofstream(file) << "FACILITY /FULL\nrest\n";
  ASSERT_EQ(tio_push_input_file(file.c_str(), 0, "QBX> "), 1);
  char line[64] = "SHOW ";
  const char* got = tio_get_input_line(line, sizeof line, "QBX> ");
  ASSERT_NE(got, nullptr);
  EXPECT_STREQ(got, "SHOW FACILITY /FULL");
  EXPECT_STREQ(line, "SHOW FACILITY /FULL");
  char small[5] = "X";
  got = tio_get_input_line(small, sizeof small, "QBX> ");
  ASSERT_NE(got, nullptr);
  EXPECT_STREQ(got, "Xrest");
  EXPECT_STREQ(small, "Xres");
  char empty[8] = "";
  EXPECT_EQ(tio_get_input_line(empty, sizeof empty, "QBX> "), nullptr);
  tio_pop_input_file();
}

// A command file named without a type in its last component gets ".com";
// one that cannot be read is refused with its full name; an empty name
// opens nothing.
TEST(LineEditorInput, ACommandFileGetsItsTypeWhereItsLastComponentHasNone) {
  router_test::StartKernel();
  Dir dir;
  std::ofstream(dir.path() / "plain.com") << "from plain\n";
  std::ofstream(dir.path() / "typed.txt") << "from typed\n";
  // A dot before the last backslash is no type.
  std::ofstream(dir.path() / "a.b\\c.com") << "from backslashed\n";
  const struct {
    const char* name;
    qbx_status_t status;
    const char* line;  // null: nothing to read from it
  } kCases[] = {
      {"plain", QBX_STS_OK, "from plain"},
      {"typed.txt", QBX_STS_OK, "from typed"},
      {"a.b\\c", QBX_STS_OK, "from backslashed"},
      {"missing", QBX_STS_ERRACCFIL, nullptr},
  };
  for (const auto& c : kCases) {
    const std::string name = (dir.path() / c.name).string();
    ASSERT_EQ(tio_open_command_file(name.c_str(), 0, "QBX> "), c.status) << c.name;
    if (!c.line) continue;
    char line[64] = "";
    const char* got = tio_get_input_line(line, sizeof line, "QBX> ");
    ASSERT_NE(got, nullptr) << c.name;
    EXPECT_STREQ(got, c.line) << c.name;
    tio_pop_input_file();
  }
  EXPECT_EQ(tio_open_command_file("", 0, "QBX> "), QBX_STS_OK);
  set_error_code(QBX_STS_OK);
}

// The terminal's start reports its size (a program whose output is no
// terminal counts 32 rows of 132 columns) and gives OK.
TEST(LineEditorInput, TheTerminalsStartReportsItsSize) {
  int width = 0, height = 0;
  EXPECT_EQ(tio_init_tio(&width, &height, nullptr, nullptr, 1), 1);
  EXPECT_EQ(width, 132);
  EXPECT_EQ(height, 32);
  EXPECT_EQ(tio_init_term(1), QBX_STS_OK);
  EXPECT_EQ(tio_end_tio(1), 1);
  EXPECT_EQ(tio_write_err(""), 1);
}

TEST(LineEditor, RecallCommandsAndTheEndsOfTheHistory) {
  Dir dir;
  PtyQbx q(dir.path());
  ASSERT_TRUE(q.WaitFor("QBX> "));
  auto step = [&](const std::string& keys, const std::string& answer) { return Step(q, keys, answer); };
  step("SHOW FACILITY /ONE\r", "\\ONE\\");
  // Up past the oldest line rings the bell and empties the line; down shows
  // the oldest line again. The same line twice is stored once.
  size_t mark = step(std::string(kUp) + kUp, "\a");
  step(std::string(kDown) + "\r", "\\ONE\\");
  EXPECT_EQ(q.out().find("\\ONE\\", mark), q.out().rfind("\\ONE\\")) << q.out().substr(mark);
  step("SHOW FACILITY /TWO\r", "\\TWO\\");
  step("SHOW FACILITY /THREE\r", "\\THREE\\");
  step("RECALL 1\r\r", "\\ONE\\");                    // by number, from the oldest
  step("recall SHOW FACILITY /T\r\r", "\\THREE\\");   // the newest that begins so
  step("Recorded\r\r", "\\THREE\\");                  // REC... recalls the newest
  // ONE, TWO, THREE, ONE, THREE are stored.
  mark = step("RECALL /ALL\r", " 5 SHOW FACILITY /THREE");
  auto lines = [&](size_t from) {
    std::string text;
    for (char c : q.out().substr(from))
      if (c != '\r') text += c;
    return text;
  };
  std::string list = lines(mark);
  EXPECT_NE(list.find("\n 1 SHOW FACILITY /ONE\n 2 SHOW FACILITY /TWO\n 3 SHOW FACILITY /THREE\n"
                      " 4 SHOW FACILITY /ONE\n 5 SHOW FACILITY /THREE"),
            std::string::npos)
      << list;
  // A pattern lists the lines that match it and recalls nothing.
  mark = step("RECALL */T%O\r", " 2 SHOW FACILITY /TWO");
  step("SHOW FACILITY /AFTERLIST\r", "\\AFTERLIST\\");
  list = lines(mark);
  EXPECT_EQ(list.find(" 1 "), std::string::npos) << list;
  EXPECT_EQ(list.find("\\TWO\\"), std::string::npos) << list;
  // The recall's text is all that follows the first blank: "/1" begins no
  // stored line, so nothing is recalled and the next line starts empty.
  // Right after the command word, the '/' is what ends it: a number then.
  mark = step("RECALL /1\r\rSHOW FACILITY /AFTERSLASH\r", "\\AFTERSLASH\\");
  EXPECT_EQ(q.out().find("\\ONE\\", mark), std::string::npos) << q.out().substr(mark);
  step("RECALL/1\r\r", "\\ONE\\");
}

// Ctrl-C drops the line and ends the input; Ctrl-Z ends the line as Return
// does, the command runs, and the program then ends at the kernel's exit
// request. Either way the terminal is given back and the history kept.
TEST(LineEditor, CtrlCAndCtrlZEndTheInputAndGiveTheTerminalBack) {
  const struct {
    const char* key;
    bool runs;  // the line typed before the key runs and is stored
  } cases[] = {{"\x03", false}, {"\x1a", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key[0]));
    Dir dir;
    PtyQbx q(dir.path());
    ASSERT_TRUE(q.WaitFor("QBX> "));
    q.Send("SHOW FACILITY /DONE\r");
    ASSERT_TRUE(q.WaitFor("\\DONE\\"));
    // The next prompt: the terminal is raw again, and the key reaches the
    // editor rather than the terminal's own signal keys.
    ASSERT_TRUE(q.WaitFor("QBX> ", q.out().find("\\DONE\\")));
    q.Send(std::string("SHOW FACILITY /ENDED") + c.key);
    ASSERT_TRUE(q.WaitFor("STTY")) << q.out();
    ASSERT_TRUE(q.WaitFor("isig", q.out().find("STTY")));
    std::string stty = q.out().substr(q.out().find("STTY"));
    EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
    EXPECT_EQ(stty.find("-echo "), std::string::npos) << stty;
    const std::string before = q.out().substr(0, q.out().find("STTY"));
    EXPECT_EQ(before.find("\\ENDED\\") != std::string::npos, c.runs) << before;
    // Only Ctrl-Z goes through the kernel's exit request, with code 1.
    EXPECT_EQ(before.find("knltio_Ctrl_Z: exitcode=1") != std::string::npos, c.runs) << before;
    EXPECT_EQ(before.find("exitcode=0"), std::string::npos) << before;
    std::ifstream in(dir.path() / "history");
    std::string hist((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(hist, c.runs ? "SHOW FACILITY /DONE\nSHOW FACILITY /ENDED\n" : "SHOW FACILITY /DONE\n");
  }
}

// Ctrl-C asks the input level that the line is read for to end. At a
// prompt of HELP that is the terminal's own level: HELP ends, and with it
// the program, instead of reading the next command.
TEST(LineEditor, CtrlCAtHelpsPromptEndsTheTerminalsInputLevel) {
  Dir dir;
  PtyQbx q(dir.path(), {std::string("QBXHELP=") + QBX_HELP_LIBRARY});
  ASSERT_TRUE(q.WaitFor("QBX> ")) << q.out();
  const size_t asked = q.out().find("Topic? ", Step(q, "HELP EXIT\r", "Topic? "));
  q.Send("\x03");
  ASSERT_TRUE(q.WaitFor("STTY", asked)) << q.out().substr(asked);
  const std::string after = q.out().substr(asked, q.out().find("STTY", asked) - asked);
  EXPECT_EQ(after.find("QBX> "), std::string::npos) << after;
  EXPECT_EQ(after.find("exitcode"), std::string::npos) << after;
}

// An answer at HELP's prompt is a topic, whatever the editor would make of
// it elsewhere: a line longer than a line may be is taken as far as the
// editor kept it, and RECALL (at a prompt that asks a question) is no
// recall command. HELP looks the answer up and asks again.
TEST(LineEditor, AnAnswerAtHelpsPromptIsATopic) {
  const struct {
    const char* what;
    const char* before;  // a line typed before HELP
    std::string answer;
    const char* shown;   // HELP's answer to it
    const char* absent;  // what must not show after HELP asked
  } kCases[] = {
      {"a line too long", "", std::string(1100, 'Q'), "Sorry, no documentation on  QQQQ", "QBX> "},
      {"RECALL", "SHOW FACILITY /ONE\r", "RECALL", "Recalls an earlier command.", "Topic? HELP"},
  };
  for (const auto& c : kCases) {
    Dir dir;
    PtyQbx q(dir.path(), {std::string("QBXHELP=") + QBX_HELP_LIBRARY});
    ASSERT_TRUE(q.WaitFor("QBX> ")) << c.what << "\n" << q.out();
    if (*c.before) Step(q, c.before, "QBX> ");
    const size_t asked = q.out().find("Topic? ", Step(q, "HELP\r", "Topic? "));
    q.Send(c.answer + "\r");
    ASSERT_TRUE(q.WaitFor(c.shown, asked)) << c.what << "\n" << q.out().substr(asked);
    ASSERT_TRUE(q.WaitFor("Topic? ", q.out().find(c.shown, asked))) << c.what << "\n" << q.out().substr(asked);
    EXPECT_EQ(q.out().find(c.absent, asked), std::string::npos) << c.what << "\n" << q.out().substr(asked);
    q.Send("\r");
    ASSERT_TRUE(q.WaitFor("QBX> ", asked)) << c.what << "\n" << q.out().substr(asked);
    q.Send("EXIT\r");
  }
}

// Ctrl-C at any prompt of HELP ends the whole dialogue there: neither a
// level above nor the rest of a paged text asks again, and the program
// ends as at the top level's prompt.
TEST(LineEditor, CtrlCAtAnyOfHelpsPromptsEndsTheWholeDialogue) {
  const struct {
    const char* keys;
    const char* prompt;
    int rows;  // the window's height; 0 leaves it as it is
    int returns;  // Returns given at the paging prompts before Ctrl-C
  } cases[] = {
      {"HELP ADD\r", "ADD Subtopic? ", 0, 0},
      {"HELP\r", "Press RETURN to continue ... ", 12, 0},
      {"HELP CREATE\r", "Press RETURN to continue ... ", 12, 0},
      {"HELP\r", "Press RETURN to continue ... ", 12, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    SCOPED_TRACE(c.rows);
    Dir dir;
    PtyQbx q(dir.path(), {std::string("QBXHELP=") + QBX_HELP_LIBRARY});
    if (c.rows) q.Resize(c.rows, 80);
    ASSERT_TRUE(q.WaitFor("QBX> ")) << q.out();
    size_t asked = q.out().find(c.prompt, Step(q, c.keys, c.prompt));
    ASSERT_NE(asked, std::string::npos);
    for (int i = 0; i < c.returns; ++i) {
      const size_t before = asked + std::strlen(c.prompt);
      q.Send("\r");
      ASSERT_TRUE(q.WaitFor(c.prompt, before)) << q.out();
      asked = q.out().find(c.prompt, before);
      if (i + 1 == c.returns) {
        const size_t list = q.out().find("Additional information available", before);
        EXPECT_LT(list, asked) << q.out().substr(before);
      }
    }
    const size_t from = asked + std::strlen(c.prompt);
    q.Send("\x03");
    if (!q.WaitFor("STTY", from)) {
      ADD_FAILURE() << "the program did not end:\n" << q.out().substr(asked);
      continue;
    }
    const std::string after = q.out().substr(from, q.out().find("STTY", from) - from);
    for (const char* prompt : {"Topic? ", "Subtopic? ", "Press RETURN", "QBX> ", "exitcode"})
      EXPECT_EQ(after.find(prompt), std::string::npos) << prompt << " in:\n" << after;
  }
}

// Byte 8 at the terminal is Ctrl-H, to the start of the line, unless the
// terminal's erase character is BS: then it deletes left, as Backspace.
TEST(LineEditor, ByteEightIsCtrlHUnlessItIsTheTerminalsEraseCharacter) {
  const struct {
    int erase;
    const char* answer;
  } cases[] = {{0x7f, "\\XSHOW\\"}, {8, "\\ABX\\"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.erase);
    Dir dir;
    PtyQbx q(dir.path(), {}, c.erase);
    ASSERT_TRUE(q.WaitFor("QBX> ")) << q.out();
    Step(q, "SHOW FACILITY /ABC\bX\r", c.answer);
  }
}

// What a control character typed at the terminal does, as the tables bind
// it: a character of the special-character table (ESC, TAB, CR, LF, BS,
// Ctrl-W, Ctrl-A) acts as that key, whether Ctrl was held or not (byte 8
// is Ctrl-H, as the terminal's erase character is DEL); any other acts by its row of the
// control-key table, and a row without a routine does nothing. Each key is
// typed in "SHOW FACILITY /ABC" with the cursor before B, then X, and at
// the line's end letters of the case's own (where the answers show ~), and
// Return; the answer names what the line became.
struct ControlKeyEffect {
  std::vector<std::pair<std::string, std::string>> answers;  // message, then the name it shows
  bool ends = false;   // the program ends
  bool twice = false;  // the key again after X (a toggle put back)
};

ControlKeyEffect EffectOfControlKey(int c) {
  const std::string qual = "IVQUAL", verb = "IVVERB";
  const char one[2] = {static_cast<char>(c), '\0'};
  const input_seq_t* special = c && c != 8 ? knltio_find_entry(TIO_FIND_STD_SEQ, one) : nullptr;
  if (special) {
    switch (special->ret_code) {
      case 52: return {{{qual, "\\AXBC~\\"}}};                          // ESC: X after it is typed
      case 53: return {{{qual, "\\A\\"}}};                             // TAB: a blank
      case 54: case 55: return {{{qual, "\\ABC\\"}, {verb, "\\X~\\"}}};  // the line ends there
      case 58: return {{{qual, "\\AXBC~\\"}}};                          // Ctrl-W: the screen again
      default: break;
    }
  }
  const tio_key_action_t action = special ? special->action : ctrl_key_table[c].action;
  if (!action || action == tio__redisplay_line) return {{{qual, "\\AXBC~\\"}}};
  if (action == tio__toggle_insert) return {{{qual, "\\AXC~\\"}}, false, true};
  if (action == tio__crs_left) return {{{qual, "\\XABC~\\"}}};
  if (action == tio__crs_right) return {{{qual, "\\ABXC~\\"}}};
  if (action == tio__end_of_line) return {{{qual, "\\ABCX~\\"}}};
  if (action == tio__start_of_line) return {{{verb, "\\XSHOW\\"}}};
  if (action == tio__delete_left) return {{{qual, "\\XBC~\\"}}};
  if (action == tio__delete_to_CRS) return {{{verb, "\\XBC~\\"}}};
  if (action == tio__Ctrl_C || action == tio__Ctrl_Z) return {{}, true};
  ADD_FAILURE() << "control character " << c << " bound to a routine this test does not know";
  return {};
}

TEST(LineEditor, EachControlKeyDoesWhatItsTableRowBinds) {
  Dir dir;
  PtyQbx q(dir.path());
  ASSERT_TRUE(q.WaitFor("QBX> ")) << q.out();
  std::vector<int> ending;
  for (int c = 0; c < 32; ++c) {
    SCOPED_TRACE("control character " + std::to_string(c));
    const ControlKeyEffect e = EffectOfControlKey(c);
    if (e.ends) {
      ending.push_back(c);
      continue;
    }
    const std::string key(1, static_cast<char>(c));
    const size_t mark = q.out().size();
    const std::string own = std::string("Q") + static_cast<char>('A' + c / 16) + static_cast<char>('A' + c % 16);
    q.Send("SHOW FACILITY /ABC" + std::string(kLeft) + kLeft + key + "X" + (e.twice ? key : "") + kEnd + own + "\r");
    size_t at = mark;
    for (auto [message, name] : e.answers) {
      if (size_t tilde = name.find('~'); tilde != std::string::npos) name.replace(tilde, 1, own);
      ASSERT_TRUE(q.WaitFor(name, at)) << q.out().substr(mark);
      const size_t found = q.out().find(name, at);
      EXPECT_NE(q.out().substr(at, found - at).find(message), std::string::npos) << q.out().substr(mark);
      at = found + name.size();
    }
    ASSERT_TRUE(q.WaitFor("QBX> ", at)) << q.out().substr(mark);
  }
  q.Send("EXIT\r");
  // The keys that end the program: each in a session of its own.
  EXPECT_EQ(ending, (std::vector<int>{3, 26}));
  for (int c : ending) {
    SCOPED_TRACE("control character " + std::to_string(c));
    Dir own;
    PtyQbx p(own.path());
    ASSERT_TRUE(p.WaitFor("QBX> ")) << p.out();
    p.Send("SHOW FACILITY /ABC" + std::string(kLeft) + kLeft + std::string(1, static_cast<char>(c)) + "X\r");
    ASSERT_TRUE(p.WaitFor("STTY")) << p.out();
    // Ctrl-C drops the line; Ctrl-Z ends it as it stands, and it runs.
    const std::string before = p.out().substr(0, p.out().find("STTY"));
    EXPECT_EQ(before.find("IVQUAL") != std::string::npos, c == 26) << before;
    EXPECT_EQ(before.find("\\ABC\\") != std::string::npos, c == 26) << before;
    EXPECT_EQ(before.find("X\\"), std::string::npos) << before;
  }
}

TEST(LineEditor, KeyDefinitionsInStateGroups) {
  Dir dir;
  PtyQbx q(dir.path());
  ASSERT_TRUE(q.WaitFor("QBX> "));
  auto step = [&](const std::string& keys, const std::string& answer) { return Step(q, keys, answer); };
  const std::string kPF3 = "\x1bOR", kPF4 = "\x1bOS";
  // A second definition for the same state replaces the first.
  step("DEFINE/KEY PF3 \"SHOW FACILITY /FIRST\" /TERMINATE\r", "DEFAULT PF3 defined as \"SHOW FACILITY /FIRST\"");
  step("DEFINE/KEY PF3 \"SHOW FACILITY /SECOND\" /TERMINATE\r", "DEFAULT PF3 defined as");
  size_t mark = step(kPF3, "\\SECOND\\");
  EXPECT_EQ(q.out().find("\\FIRST\\", mark), std::string::npos);
  // One for another state is added; a key that only sets a state answers
  // in every state and switches to it; Return goes back to DEFAULT.
  step("DEFINE/KEY PF3 \"BLUEPF3\" /IF_STATE=blue /TERMINATE\r", "BLUE PF3 defined as \"BLUEPF3\"");
  step("DEFINE/KEY PF4 \"SHOW FACILITY /\" /SET_STATE=blue\r", "PF4 defined as \"SHOW FACILITY /\"");
  step(kPF4 + kPF3, "\\BLUEPF3\\");
  step(kPF3, "\\SECOND\\");
  step(kPF4 + "X" + kPF4 + "\r", "\\XSHOW\\");
  // SHOW KEY lists the DEFAULT group, /ALL every group, /IF_STATE the ones named.
  mark = step("SHOW KEY *\r", "F10");
  mark = step("SHOW FACILITY /MARK\r", "\\MARK\\");
  std::string listed = q.out().substr(0, mark);
  listed = listed.substr(listed.rfind("SHOW KEY *"));
  EXPECT_NE(listed.find("state group : \x1b[1mDEFAULT"), std::string::npos) << listed;
  EXPECT_NE(listed.find("PF3         \x1b[m\"SHOW FACILITY /SECOND<cr>\""), std::string::npos) << listed;
  EXPECT_EQ(listed.find("BLUE"), std::string::npos) << listed;
  mark = step("SHOW KEY * /IF_STATE=B*\r", "/SET_STATE=BLUE");
  listed = q.out().substr(mark);
  EXPECT_EQ(listed.find("DEFAULT"), std::string::npos) << listed;
  EXPECT_NE(listed.find("state group : \x1b[1mBLUE\x1b[m"), std::string::npos) << listed;
  EXPECT_NE(listed.find("PF3         \x1b[m\"BLUEPF3<cr>\""), std::string::npos) << listed;
  EXPECT_NE(listed.find("PF4         \x1b[m\"SHOW FACILITY /\" /SET_STATE=BLUE"), std::string::npos) << listed;
  // The group pattern is a wildcard pattern: "?" stands for one character too.
  mark = step("SHOW KEY * /IF_STATE=BL?E\r", "/SET_STATE=BLUE");
  listed = q.out().substr(mark);
  EXPECT_EQ(listed.find("DEFAULT"), std::string::npos) << listed;
  mark = step("SHOW KEY /ALL\r", "/SET_STATE=BLUE");
  listed = q.out().substr(mark);
  EXPECT_LT(listed.find("state group : \x1b[1mDEFAULT"), listed.find("state group : \x1b[1mBLUE")) << listed;
}

// The groups of a listing are collected by whole names, in key order, into a
// text of at most 255 characters that is cut only between names.
TEST(LineEditor, TheListedGroupsAreWholeNamesUpToTheirTextsLength) {
  Dir dir;
  PtyQbx q(dir.path());
  ASSERT_TRUE(q.WaitFor("QBX> "));
  auto define = [&](const std::string& key, const std::string& group) {
    Step(q, "DEFINE/KEY " + key + " \"T" + key + "\" /IF_STATE=" + group + "\r", group + " " + key + " defined as");
  };
  const std::string a(60, 'A'), b(60, 'B'), c(60, 'C'), d(60, 'D');
  // DEFAULT (the keypad's) comes first: "DEFAULT ABC AB" is 14 characters,
  // each long group adds 61; the fourth would reach 258.
  const struct {
    const char* key;
    std::string group;
    bool listed;
  } rows[] = {
      {"PF2", "ABC", true},
      {"PF3", "AB", true},  // part of another group's name: a group of its own
      {"F1", a, true},
      {"F2", b, true},
      {"F3", c, true},
      {"F4", d, false},    // past the 255 characters
      {"F5", "Z", false},  // the text is full: nothing after it
      {"F6", "ABC", true}, // already collected: listed once
  };
  for (const auto& r : rows) define(r.key, r.group);
  Step(q, "SHOW KEY /ALL\r", "TPF2");
  Step(q, "SHOW FACILITY /MARK\r", "\\MARK\\");
  std::string listed = q.out().substr(q.out().rfind("SHOW KEY /ALL"));
  listed = listed.substr(0, listed.find("\\MARK\\"));
  for (const auto& r : rows) {
    const std::string head = "state group : \x1b[1m" + r.group + "\x1b[m";
    const size_t at = listed.find(head);
    EXPECT_EQ(at != std::string::npos, r.listed) << r.key << "\n" << listed;
    if (at != std::string::npos) {
      EXPECT_EQ(listed.find(head, at + 1), std::string::npos) << r.key << "\n" << listed;
    }
  }
  // The groups come in the order of their first keys, each with its keys.
  EXPECT_LT(listed.find("\x1b[1mDEFAULT"), listed.find("\x1b[1mABC\x1b[m")) << listed;
  EXPECT_LT(listed.find("\x1b[1mABC\x1b[m"), listed.find("\x1b[1mAB\x1b[m")) << listed;
  EXPECT_NE(listed.find("F6          \x1b[m\"TF6\""), std::string::npos) << listed;
  EXPECT_EQ(listed.find("TF4"), std::string::npos) << listed;
}

// A key's definitions are a list on its row of the key table, in the order
// they were made: one for the same group and the same setting of the state
// takes the place of the old one, any other is added at the end.
TEST(LineEditor, AKeysDefinitionsAreAListOnItsRow) {
  const input_seq_t* row = knltio_find_entry(TIO_FIND_LABEL, "F18");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->key_definition, nullptr);
  ASSERT_EQ(tio_add_key_def("F18", "ONE", "", "", 0), QBX_STS_OK);
  ASSERT_EQ(tio_add_key_def("F18", "TWO", "", "RED", 4), QBX_STS_OK);
  ASSERT_EQ(tio_add_key_def("F18", "THREE", "RED", "", 1), QBX_STS_OK);
  ASSERT_EQ(tio_add_key_def("F18", "ONE AGAIN", "", "DEFAULT", 1), QBX_STS_OK);  // replaces ONE
  ASSERT_EQ(tio_add_key_def("F18", "FOUR", "", "GREEN", 0), QBX_STS_OK);
  EXPECT_EQ(tio_add_key_def("NO_SUCH_KEY", "FIVE", "", "", 0), -2);
  const struct {
    const char* text;
    const char* group;
    int set_mode, terminate, lock;
  } expected[] = {
      {"ONE AGAIN", "DEFAULT", 0, 1, 0},
      {"TWO", "RED", 0, 0, 1},
      {"THREE", "RED", 1, 1, 0},
      {"FOUR", "GREEN", 0, 0, 0},
  };
  const _key_def_t* d = row->key_definition;
  for (const auto& e : expected) {
    ASSERT_NE(d, nullptr) << e.text;
    EXPECT_STREQ(d->prgm_seq, e.text);
    EXPECT_STREQ(d->state_group, e.group) << e.text;
    EXPECT_EQ(d->set_mode, e.set_mode) << e.text;
    EXPECT_EQ(d->terminate, e.terminate) << e.text;
    EXPECT_EQ(d->lock, e.lock) << e.text;
    EXPECT_EQ(d->echo, 0) << e.text;
    d = d->nxt;
  }
  EXPECT_EQ(d, nullptr);
}

// A key's definition looked up by its code, as the line editor reads a
// key: the text of the group in force, GOLD's variant while GOLD is armed,
// the code of ordinary characters; deleting a definition is not offered.
TEST(LineEditor, AKeysDefinitionIsLookedUpByItsCode) {
  EXPECT_EQ(tio_delete_key_def("PF3", ""), -2);
  ASSERT_EQ(tio_add_key_def("PF3", "SHOW QBX", "", "", 1), QBX_STS_OK);
  ASSERT_EQ(tio_add_key_def("GOLD_PF3", "SHOW FACILITY", "", "", 0), QBX_STS_OK);
  const struct {
    int code;
    size_t room;
    int code_after;
    const char* text_after;
  } cases[] = {
      {23, 64, 51, "SHOW QBX\n"},      // PF3
      {84, 64, 51, "SHOW FACILITY"},   // GOLD_PF3
      {25, 64, 25, "unchanged"},       // F1: no definition
      {23, 5, 23, "unchanged"},        // no room for the text
      {300, 64, 300, "unchanged"},     // no such key
  };
  for (const auto& c : cases) {
    int code = c.code;
    char text[64] = "unchanged";
    tiokey_return_programmed_seq(&code, text, c.room);
    EXPECT_EQ(code, c.code_after) << c.code;
    EXPECT_STREQ(text, c.text_after) << c.code;
  }
}

TEST(LineEditor, DeveloperModeAndTheTerminalDiagnostics) {
  Dir dir;
  PtyQbx q(dir.path());
  ASSERT_TRUE(q.WaitFor("QBX> "));
  const std::string kDevOn = "\x1b[42Z", kDevOff = "\x1b[41Z", kAlign = "DEBUG ALIGN /NAMES=err_trace_fmt_t /TRAVERSE\r";
  // Outside developer mode MeNu is an empty line, and the unsupported mode is off.
  size_t mark = Step(q, "MeNu\r" + kAlign + "SHOW FACILITY /A1\r", "\\A1\\");
  EXPECT_EQ(q.out().find("select : ", mark), std::string::npos);
  EXPECT_EQ(q.out().find("Size same", mark), std::string::npos);
  EXPECT_EQ(q.out().find("IVVERB", mark), std::string::npos) << q.out().substr(mark);
  // The menu, its listings, each ended by a key.
  mark = Step(q, kDevOn + "MeNu\r", "  x    end_menu_mode\r\nselect : ");
  EXPECT_NE(q.out().find("  1    set keypad application mode\r\n  2    reset keypad to normal mode", mark),
            std::string::npos);
  mark = Step(q, "8", "press any key to continue ...");
  EXPECT_NE(q.out().find("(standard) ku: CRS_UP      <esc>[A", mark), std::string::npos) << q.out().substr(mark);
  EXPECT_NE(q.out().find("(standard)   : PF1         <esc>OP", mark), std::string::npos) << q.out().substr(mark);
  mark = Step(q, " 9", "press any key to continue ...");
  EXPECT_NE(q.out().find("(alternate) kl: CRS_LEFT    <esc>OD", mark), std::string::npos) << q.out().substr(mark);
  mark = Step(q, " 7", "press any key to continue ...");
  EXPECT_NE(q.out().find("(standard) Clear to end of line           ce: <esc>[K"), std::string::npos)
      << q.out().substr(mark);
  // Keys and sequences shown; U turns the unsupported mode on; x leaves,
  // and the screen is painted again as it was before the menu, which the
  // virtual screen did not take in: a later Ctrl-W shows no menu either.
  mark = Step(q, " 35Ux", "QBX> MeNu");
  EXPECT_TRUE(q.WaitFor("\x1b[?1006h\rQBX> ", mark)) << q.out().substr(mark);
  mark = Step(q, "\x17", "QBX> MeNu");
  EXPECT_TRUE(q.WaitFor("\rQBX> ", q.out().find("QBX> MeNu", mark))) << q.out().substr(mark);
  EXPECT_EQ(q.out().find("end_menu_mode", mark), std::string::npos) << q.out().substr(mark);
  EXPECT_EQ(q.out().find("press any key", mark), std::string::npos) << q.out().substr(mark);
  // A control key shows the code it acts as: Ctrl-B, which does nothing,
  // none; byte 8, Ctrl-H here (the erase character is DEL), a control key.
  Step(q, "\x02", "  0 \x1b" "8");
  Step(q, "\x08", "137 \x1b" "8");
  // A key without a function of its own types its name; its code and its
  // sequence are shown at their places.
  mark = Step(q, "\x1bOQ\r", "\\<PF2>\\");
  EXPECT_NE(q.out().find("\x1b[3;60H<esc>OQ", mark), std::string::npos) << q.out().substr(mark);
  EXPECT_NE(q.out().find(" 22 \x1b" "8", mark), std::string::npos) << q.out().substr(mark);
  mark = Step(q, kAlign, "Size same");
  // D leaves developer mode, and so does its sequence.
  Step(q, "MeNu\r", "select : ");
  mark = Step(q, "D4 6X", "QBX> ");
  mark = Step(q, "MeNu\rSHOW FACILITY /A2\r", "\\A2\\");
  EXPECT_EQ(q.out().find("select : ", mark), std::string::npos);
  mark = Step(q, kDevOn + kDevOff + "MeNu\rSHOW FACILITY /A3\r", "\\A3\\");
  EXPECT_EQ(q.out().find("select : ", mark), std::string::npos);
  // After GOLD the switch acts as itself.
  Step(q, std::string(kPF1) + kDevOn + "MeNu\r", "select : ");
  Step(q, "x", "QBX> ");
  mark = Step(q, kDevOff + "MeNu\rSHOW FACILITY /A4\r", "\\A4\\");
  EXPECT_EQ(q.out().find("select : ", mark), std::string::npos);
}

// The history file's first 50 lines are the history at start, the last of
// them the newest; a file larger than 50 lines of the longest length gives
// its first 50 lines too.
TEST(LineEditor, HistoryFileIsReadBackAtStart) {
  std::string long_lines;
  for (int n = 1; n <= 60; ++n) long_lines += "SHOW FACILITY /L" + std::to_string(n) + std::string(1000, ' ') + "\n";
  ASSERT_GT(long_lines.size(), 50u * 1024u);
  struct Case {
    std::string file, newest;
  } const cases[] = {{"SHOW FACILITY /FROMFILE\n", "\\FROMFILE\\"}, {long_lines, "\\L50\\"}};
  for (const Case& c : cases) {
    Dir dir;
    std::ofstream(dir.path() / "history") << c.file;
    PtyQbx q(dir.path());
    ASSERT_TRUE(q.WaitFor("QBX> "));
    q.Send(std::string(kUp) + "\r");
    EXPECT_TRUE(q.WaitFor(c.newest)) << c.newest << "\n" << q.out();
  }
}

// Ctrl-D and Ctrl-F move the cursor as the arrow keys do, with a bell at
// either end of the line.
TEST(LineEditor, CtrlDAndCtrlFRingTheBellAtTheEndsOfTheLine) {
  Dir dir;
  PtyQbx q(dir.path());
  ASSERT_TRUE(q.WaitFor("QBX> "));
  // Right at the end of the line.
  size_t mark = Step(q, "SHOW FACILITY /ENDX\x06", "\a");
  // Left to the start and once more; then the line is still whole.
  std::string left(19, '\x04');
  mark = Step(q, left, "SHOW");
  EXPECT_EQ(q.out().find('\a', mark), std::string::npos) << q.out().substr(mark);
  Step(q, "\x04", "\a");
  Step(q, "\r", "\\ENDX\\");
}

// With the history full, the fiftieth up-arrow reaches its oldest line.
TEST(LineEditor, TheOldestOfFiftyLinesIsRecalledByTheFiftiethUpArrow) {
  Dir dir;
  {
    std::ofstream history(dir.path() / "history");
    for (int i = 1; i <= 50; ++i) history << "SHOW FACILITY /L" << i << "\n";
  }
  PtyQbx q(dir.path());
  ASSERT_TRUE(q.WaitFor("QBX> "));
  std::string keys;
  for (int i = 0; i < 50; ++i) keys += kUp;
  const size_t mark = q.out().size();
  q.Send(keys + "\r");
  EXPECT_TRUE(q.WaitFor("\\L1\\", mark)) << q.out().substr(mark);
  EXPECT_EQ(q.out().find("\a", mark), std::string::npos) << q.out().substr(mark);
}

// With all fifty slots full, a down arrow from a fresh line shows the slot
// after the newest line, which is the second oldest. That line is stored
// over the oldest: two down arrows then go two slots on.
TEST(LineEditor, TheDownArrowFromAFreshLineWrapsRoundAFullHistory) {
  Dir dir;
  {
    std::ofstream history(dir.path() / "history");
    for (int i = 1; i <= 50; ++i) history << "SHOW FACILITY /L" << i << "\n";
  }
  PtyQbx q(dir.path());
  ASSERT_TRUE(q.WaitFor("QBX> "));
  size_t mark = Step(q, std::string(kDown) + "\r", "\\L2\\");
  EXPECT_EQ(q.out().find("\a", mark), std::string::npos) << q.out().substr(mark);
  mark = Step(q, std::string(kDown) + kDown + "\r", "\\L4\\");
  EXPECT_EQ(q.out().find("\a", mark), std::string::npos) << q.out().substr(mark);
}

TEST(LineEditor, KeySequencesFromTheTerminalDescription) {
  Dir dir;
  // An entry given as the text of TERMCAP, and the shipped file with its
  // chained entry: the up arrow of each recalls the last line.
  std::ofstream(dir.path() / "tc") << "# test\nbase|base terminal:\\\n\t:ku=\\E[98~:\nqbxt|test:k1=x:tc=base:\n";
  // A line that continues another terminal's entry starts no entry, even
  // unindented; names may run over a continuation.
  std::ofstream(dir.path() / "tc2") << "other|o:\\\nqbxc:ku=\\E[97~:\nqbxc|c:ku=\\E[96~:\n";
  std::ofstream(dir.path() / "tc3") << "qbxa|\\\n\tqbxn|split names:ku=\\E[95~:\n";
  // A blank next to a bar belongs to the name: " qbxb" and "qbxb " are not
  // the terminal qbxb, so its own entry further down is taken.
  std::ofstream(dir.path() / "tc4") << "one| qbxb|x:ku=\\E[94~:\nqbxb |two:ku=\\E[93~:\nqbxb|b:ku=\\E[92~:\n";
  struct {
    std::vector<std::string> env;
    std::string up;
  } cases[] = {{{"TERM=qbxtest", "TERMCAP=qbxtest|x:ku=\\E[99~:"}, "\x1b[99~"},
               {{"TERM=qbxt", "TERMCAP=" + (dir.path() / "tc").string()}, "\x1b[98~"},
               {{"TERM=qbxc", "TERMCAP=" + (dir.path() / "tc2").string()}, "\x1b[96~"},
               {{"TERM=qbxn", "TERMCAP=" + (dir.path() / "tc3").string()}, "\x1b[95~"},
               {{"TERM=qbxb", "TERMCAP=" + (dir.path() / "tc4").string()}, "\x1b[92~"},
               {{"TERM=xterm", std::string("TERMCAP=") + QBX_TERMCAP}, "\x1bOA"}};
  for (const auto& c : cases) {
    PtyQbx q(dir.path(), c.env);
    ASSERT_TRUE(q.WaitFor("QBX> "));
    q.Send("SHOW FACILITY /ONE\r");
    ASSERT_TRUE(q.WaitFor("\\ONE\\"));
    size_t mark = q.out().find("\\ONE\\") + 5;
    q.Send(c.up + "\r");
    EXPECT_TRUE(q.WaitFor("\\ONE\\", mark)) << c.env[1] << "\n" << q.out();
  }
}

// The keys of a PC keyboard as the terminal reports them: Shift with F1 to
// F10 gives F11 to F20 and with F11, F12 the keys themselves; keypad /, *
// and + are PF2, PF3 and COMMA; GOLD with keypad 5 goes to the end of the
// line even where keypad 5 itself is defined (GOLD_KP4 has a definition
// from the start).
TEST(LineEditor, PcKeysAndGoldKeypadFive) {
  Dir dir;
  PtyQbx q(dir.path());
  ASSERT_TRUE(q.WaitFor("QBX> "));
  struct {
    const char* label;  // defined as "SHOW FACILITY /<tag>"
    const char* tag;
    std::vector<std::string> keys;
  } cases[] = {
      {"F11", "SHF11", {"\x1b[1;2P", "\x1b[23;2~", "\x1b[23~"}},  // Shift+F1, Shift+F11, F11
      {"F12", "SHF12", {"\x1b[1;2Q", "\x1b[24;2~"}},               // Shift+F2, Shift+F12
      {"F14", "SHF14", {"\x1b[1;2S"}},                              // Shift+F4
      {"F15", "SHF15", {"\x1b[15;2~", "\x1b[15;6~"}},               // Shift+F5, Shift+Ctrl+F5
      {"F20", "SHF20", {"\x1b[21;2~"}},                             // Shift+F10
      {"F5", "PLAINF5", {"\x1b[15~", "\x1b[15;5~"}},                // F5, Ctrl+F5
      {"PF2", "KPSLASH", {"\x1bOo"}},
      {"PF3", "KPSTAR", {"\x1bOj"}},
      {"COMMA", "KPPLUS", {"\x1bOk"}},
      {"KP5", "KP5DEF", {"\x1bOu"}},
  };
  for (const auto& c : cases) {
    Step(q, std::string("DEFINE/KEY ") + c.label + " \"SHOW FACILITY /" + c.tag + "\" /TERMINATE\r",
         std::string("DEFAULT ") + c.label + " defined as");
    for (const std::string& k : c.keys) Step(q, k, std::string("\\") + c.tag + "\\");
  }
  Step(q, std::string("SHOW FACILITY /GK") + kLeft + kPF1 + "\x1bOu" + "5\r", "\\GK5\\");
  // A new size of the terminal is told in the window's title.
  q.Resize(30, 100);
  Step(q, "X", "\x1b]2;QBX command window 30/100\a");
  q.Send("\x15" "EXIT\r");
  ASSERT_TRUE(q.WaitFor("STTY"));
}

// The editor draws with the terminal's own sequences: the keypad mode at
// the start and the end, the shift markers of a line wider than the screen
// and the bold of the key listing.
TEST(LineEditor, MarkersBoldAndKeypadModeComeFromTheTerminalDescription) {
  Dir dir;
  PtyQbx q(dir.path(), {"TERM=qbxmk", "TERMCAP=qbxmk|x:mr=\\E[77m:md=\\E[88m:me=\\E[99m:ks=\\E[?55h:ke=\\E[?56l:"});
  ASSERT_TRUE(q.WaitFor("QBX> ")) << q.out();
  EXPECT_NE(q.out().find("\x1b[?55h"), std::string::npos) << q.out();
  size_t mark = q.out().size();
  // The pseudo-terminal tells no size: the screen counts as 132 columns.
  q.Send(std::string(140, 'A'));
  EXPECT_TRUE(q.WaitFor("\x1b[77m\x1b[88m<\x1b[99m", mark)) << q.out().substr(mark);
  q.Send(std::string("\x15") + "DEFINE/KEY PF2 \"SHOW FACILITY /P2\"\r");
  ASSERT_TRUE(q.WaitFor("DEFAULT PF2 defined as", mark)) << q.out().substr(mark);
  mark = q.out().size();
  q.Send("SHOW KEY PF2\r");
  EXPECT_TRUE(q.WaitFor("\x1b[88mPF2         \x1b[99m\"SHOW FACILITY /P2\"", mark)) << q.out().substr(mark);
  EXPECT_TRUE(q.WaitFor("state group : \x1b[88mDEFAULT\x1b[99m", mark)) << q.out().substr(mark);
  mark = q.out().size();
  q.Send("EXIT\r");
  EXPECT_TRUE(q.WaitFor("\x1b[?56l", mark)) << q.out().substr(mark);
}

// The line is drawn again with the terminal's own clear to the end of the
// line and cursor left, and the diagnostics place their texts with its
// cursor motion.
TEST(LineEditor, TheLineIsRepaintedWithTheTerminalDescriptionsSequences) {
  Dir dir;
  PtyQbx q(dir.path(), {"TERM=qbxce", "TERMCAP=qbxce|x:ce=\\E[77K:le=\\E[%dQ:cm=\\E[%d;%dX:"});
  ASSERT_TRUE(q.WaitFor("QBX> ")) << q.out();
  size_t mark = Step(q, "ABCDE", "QBX> ABCDE\x1b[77K");
  EXPECT_EQ(q.out().find("\x1b[K", mark), std::string::npos) << q.out().substr(mark);
  mark = Step(q, std::string(kLeft) + kLeft, "QBX> ABCDE\x1b[77K\x1b[2Q");
  EXPECT_EQ(q.out().find("\x1b[2D", mark), std::string::npos) << q.out().substr(mark);
  // Developer mode, the sequences shown: a key's sequence at row 3, column 60.
  Step(q, "\r", "\\ABCDE\\");
  Step(q, "\x1b[42ZMeNu\r", "select : ");
  Step(q, "5x", "QBX> ");
  mark = Step(q, "\x1bOQ", "\x1b[3;60X<esc>OQ");
  EXPECT_EQ(q.out().find("\x1b[3;60H", mark), std::string::npos) << q.out().substr(mark);
  q.Send("\x15" "EXIT\r");
  EXPECT_TRUE(q.WaitFor("STTY"));
}

TEST(LineEditor, ListtcWritesTheEntryInForceAndTheKeyCodes) {
  Dir dir;
  std::ofstream(dir.path() / "tc") << "qbxt|test:ku=\\E[98~:ce=3\\E[K:is=\\E[?1h\\E[?3l\\E=:\n";
  std::vector<std::string> env = {"TERM=qbxt", "TERMCAP=" + (dir.path() / "tc").string(), "LISTTC=1"};
  {
    PtyQbx q(dir.path(), env);
    ASSERT_TRUE(q.WaitFor("QBX> "));
    EXPECT_NE(q.out().find("termcap.tok not found in current directory, can't list currently used termcap-entry."),
              std::string::npos)
        << q.out();
    q.Send("EXIT\r");
    ASSERT_TRUE(q.WaitFor("STTY"));
  }
  EXPECT_FALSE(fs::exists(dir.path() / "tc_str.txt"));
  std::ofstream(dir.path() / "termcap.tok")
      << "ku  up-arrow key\nce  clear to end of line\nkd  down-arrow key\nis  initialization string\n";
  PtyQbx q(dir.path(), env);
  ASSERT_TRUE(q.WaitFor("QBX> "));
  q.Send("EXIT\r");
  ASSERT_TRUE(q.WaitFor("STTY"));
  std::ifstream in(dir.path() / "tc_str.txt");
  std::string tc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Name and value, blanks up to column 20, then the token line from its
  // fourth character; a value of 17 to 19 characters passes column 20 whole.
  auto row = [](const std::string& capability, const std::string& rest) {
    return capability + std::string(capability.size() < 20 ? 20 - capability.size() : 0, ' ') + rest + "\n";
  };
  EXPECT_EQ(tc, "qbxt|test:ku=\\E[98~:ce=3\\E[K:is=\\E[?1h\\E[?3l\\E=:\n\n" + row("ku: \\33[98~", " up-arrow key") +
                    row("ce: 3\\33[K", " clear to end of line") +
                    row("is: \\33[?1h\\33[?3l\\33=", " initialization string"));
  std::ifstream codes_in(dir.path() / "ret_code.txt");
  std::string codes((std::istreambuf_iterator<char>(codes_in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(codes.rfind(" 0 : \n 1 : KP0\n", 0), 0u) << codes;
  EXPECT_NE(codes.find("\n30 : CRS_UP\n"), std::string::npos) << codes;
  EXPECT_NE(codes.find("\n6d : GOLD_UP\n6e : GOLD_A\n"), std::string::npos) << codes;
  EXPECT_NE(codes.find("\n89 : \n"), std::string::npos) << codes;
}

// A chained description is collected as written, each entry after the one
// that names it, following the "tc" of the entry last added; the text ends
// where the next entry would no longer fit in 16,000 characters, which also
// ends a chain that comes back to an entry already taken.
TEST(LineEditor, ListtcShowsTheChainedEntriesAsCollected) {
  const struct {
    const char* what;
    const char* file;
    std::string expected;  // the entry text in force, or empty
  } cases[] = {
      {"two steps", "qbxt|test:ku=\\E[98~:tc=mid:\nmid|m:ce=3\\E[K:tc=base:\nbase|b:kd=\\E[97~:\n",
       "qbxt|test:ku=\\E[98~:tc=mid::mid|m:ce=3\\E[K:tc=base::base|b:kd=\\E[97~:"},
      {"a cycle", "qbxt|test:ku=\\E[98~:tc=back:\nback|b:kd=\\E[97~:tc=qbxt:\n", ""},
  };
  for (const auto& c : cases) {
    Dir dir;
    std::ofstream(dir.path() / "tc") << c.file;
    std::ofstream(dir.path() / "termcap.tok") << "tc  entry continued\nkd  down-arrow key\n";
    PtyQbx q(dir.path(), {"TERM=qbxt", "TERMCAP=" + (dir.path() / "tc").string(), "LISTTC=1"});
    ASSERT_TRUE(q.WaitFor("QBX> ")) << c.what << "\n" << q.out();
    q.Send("EXIT\r");
    ASSERT_TRUE(q.WaitFor("STTY")) << c.what;
    std::ifstream in(dir.path() / "tc_str.txt");
    std::string tc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string entry = tc.substr(0, tc.find("\n\n"));
    const std::string listed = tc.substr(std::min(tc.size(), entry.size() + 2));
    EXPECT_EQ(listed.rfind("tc: ", 0), 0u) << c.what << "\n" << listed;
    EXPECT_NE(listed.find("\nkd: \\33[97~"), std::string::npos) << c.what << "\n" << listed;
    if (!c.expected.empty()) {
      EXPECT_EQ(entry, c.expected) << c.what;
      continue;
    }
    // The two entries again and again, each whole, as long as the next fits.
    const std::string first = "qbxt|test:ku=\\E[98~:tc=back:", second = "back|b:kd=\\E[97~:tc=qbxt:";
    std::string expected = first;
    for (size_t n = 1;; ++n) {
      const std::string& next = n % 2 ? second : first;
      if (expected.size() + 1 + next.size() > 16000) break;
      expected += ":" + next;
    }
    EXPECT_LE(entry.size(), 16000u) << c.what;
    EXPECT_EQ(entry, expected) << c.what;
  }
}

// While a line is edited the terminal reports the mouse: dragging over
// the screen's text selects it (highlighted), and a right double click
// types it into the line. Ctrl-W repaints the screen.
TEST(LineEditor, TheMouseSelectsScreenTextAndPastesItIntoTheLine) {
  Dir dir;
  PtyQbx q(dir.path());
  ASSERT_TRUE(q.WaitFor("QBX> "));
  EXPECT_NE(q.out().find("\x1b[?1000h\x1b[?1002h\x1b[?1006h"), std::string::npos) << q.out();
  q.Send("SHOW FACILITY /ZZMOUSE\r");
  ASSERT_TRUE(q.WaitFor("\\ZZMOUSE\\")) << q.out();
  ASSERT_TRUE(q.WaitFor("QBX> ", q.out().find("\\ZZMOUSE\\")));
  size_t mark = q.out().size();
  // Row 2 reads "QBX> SHOW FACILITY /ZZMOUSE": from its column 6 to the end.
  q.Send("\x1b[<0;6;2M\x1b[<32;17;2M\x1b[<32;28;2M\x1b[<0;28;2m");
  ASSERT_TRUE(q.WaitFor("\x1b[93;43mSHOW FACILITY /ZZMOUSE\x1b[m", mark)) << q.out().substr(mark);
  q.Send("\x1b[<2;40;10M\x1b[<2;40;10m\x1b[<2;40;10M\x1b[<2;40;10m");
  ASSERT_TRUE(q.WaitFor("QBX> SHOW FACILITY /ZZMOUSE", mark)) << q.out().substr(mark);
  q.Send("\r");
  ASSERT_TRUE(q.WaitFor("\\ZZMOUSE\\", mark)) << q.out().substr(mark);
  // Keys typed before the next prompt meet the terminal's own line
  // discipline, which takes Ctrl-W as its word erase: wait for the prompt.
  ASSERT_TRUE(q.WaitFor("QBX> ", q.out().find("\\ZZMOUSE\\", mark))) << q.out().substr(mark);
  // Ctrl-W paints the screen again from its virtual copy, then the line.
  mark = q.out().size();
  q.Send("\x17");
  ASSERT_TRUE(q.WaitFor("\x1b[mQBX transaction router", mark)) << q.out().substr(mark);
  EXPECT_NE(q.out().find("\r\n\x1b[mQBX> SHOW FACILITY /ZZMOUSE\r\n", mark), std::string::npos) << q.out().substr(mark);
  mark = q.out().size();
  q.Send("EXIT\r");
  ASSERT_TRUE(q.WaitFor("STTY", mark));
  // The reports are switched off again when the program ends.
  EXPECT_NE(q.out().find("\x1b[?1006l\x1b[?1002l\x1b[?1000l", mark), std::string::npos);
}

// A line too long ends the terminal's command level, and so the session:
// the terminal is given back and no prompt follows.
TEST(LineEditor, AnOverlongLineIsRefusedAndEndsTheSession) {
  Dir dir;
  PtyQbx q(dir.path());
  ASSERT_TRUE(q.WaitFor("QBX> "));
  q.Send("SHOW FACILITY /" + std::string(1100, 'A') + "\r");
  ASSERT_TRUE(q.WaitFor("%QBX-F-CMDTOOLON, command too long")) << q.out().substr(0, 300);
  const size_t mark = q.out().find("%QBX-F-CMDTOOLON");
  ASSERT_TRUE(q.WaitFor("STTY", mark)) << q.out().substr(mark);
  EXPECT_EQ(q.out().find("QBX> ", mark), std::string::npos) << q.out().substr(mark);
}

TEST(LineEditor, TheLongestLineIsAcceptedAndOneMoreCharacterIsNot) {
  Dir dir;
  PtyQbx q(dir.path());
  ASSERT_TRUE(q.WaitFor("QBX> "));
  // 1021 characters: parsed (the answer is wrapped at the screen's width).
  std::string longest = "SHOW FACILITY /" + std::string(1021 - 15, 'A');
  q.Send(longest + "\r");
  ASSERT_TRUE(q.WaitFor("%QBX-F-IVQUAL")) << q.out().substr(0, 300);
  size_t mark = q.out().size();
  q.Send("SHOW FACILITY /NEXT\r");
  ASSERT_TRUE(q.WaitFor("\\NEXT\\", mark)) << q.out().substr(mark);
  EXPECT_EQ(q.out().find("CMDTOOLON"), std::string::npos);
  // One more: refused, and the session ends there.
  mark = q.out().size();
  q.Send(longest + "B\r");
  ASSERT_TRUE(q.WaitFor("%QBX-F-CMDTOOLON, command too long", mark));
  mark = q.out().find("%QBX-F-CMDTOOLON", mark);
  ASSERT_TRUE(q.WaitFor("STTY", mark)) << q.out().substr(mark);
  EXPECT_EQ(q.out().find("QBX> ", mark), std::string::npos) << q.out().substr(mark);
}

TEST(LineEditor, ACommandFileThatIncludesItselfEndsTheProgramNamingTheNesting) {
  Dir dir;
  std::ofstream(dir.path() / "self.com") << "@self\n";
  PtyQbx q(dir.path());
  ASSERT_TRUE(q.WaitFor("QBX> "));
  const size_t mark = q.out().size();
  q.Send("@self\r");
  const std::string refused = "%QBX-F-CMDTOOLON, command too long\r\n \\commands nested more than 10 deep\\";
  ASSERT_TRUE(q.WaitFor(refused, mark)) << q.out().substr(mark, 400);
  // The refused nesting ends every level, the terminal's too: no prompt
  // that would only end the program at the next command.
  ASSERT_TRUE(q.WaitFor("STTY", mark)) << q.out().substr(mark, 400);
  EXPECT_EQ(q.out().find("QBX> ", q.out().find(refused, mark)), std::string::npos) << q.out().substr(mark, 400);
}

TEST(LineEditor, TheTerminalIsRestoredAfterASignal) {
  Dir dir;
  PtyQbx q(dir.path());
  ASSERT_TRUE(q.WaitFor("QBX> "));
  q.Send("SHOW PART");  // raw mode while the line is being edited
  ASSERT_TRUE(q.WaitFor("SHOW PART"));
  pid_t qbx = ChildOf(q.pid());
  ASSERT_GT(qbx, 0);
  kill(qbx, SIGTERM);
  ASSERT_TRUE(q.WaitFor("STTY"));
  ASSERT_TRUE(q.WaitFor("isig", q.out().find("STTY")));
  std::string stty = q.out().substr(q.out().find("STTY"));
  EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
  EXPECT_EQ(stty.find("-isig"), std::string::npos) << stty;
}

// The keys a pipe has too (escape sequences, BS, DEL, Ctrl-A, TAB, ESC)
// give the commands they give at the terminal; its other control
// characters are characters of the line (command_files_test.cpp).
// The window's title is set as the program starts at a terminal, before
// the first prompt; from a pipe no title is sent.
TEST(LineEditor, TheWindowIsTitledAtStartOnlyAtATerminal) {
  const std::string kTitle = "\x1b]2;QBX command window\a";
  Dir dir;
  {
    PtyQbx q(dir.path());
    ASSERT_TRUE(q.WaitFor("QBX> ")) << q.out();
    EXPECT_NE(q.out().substr(0, q.out().find("QBX> ")).find(kTitle), std::string::npos) << q.out();
  }
  std::string cmd = std::string("cd ") + dir.path().string() + " && echo EXIT | WINDIR=" + dir.path().string() + " " +
                    QBX_PROGRAM + " > out 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(dir.path() / "out");
  std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(out.find("QBX transaction router"), std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b]2;"), std::string::npos) << out;
}

TEST(LineEditor, TheSameKeysFromAPipeGiveTheSameCommands) {
  Dir dir;
  std::ofstream(dir.path() / "keys") << Keys(false) << "EXIT\r";
  std::string cmd = std::string("cd ") + dir.path().string() + " && WINDIR=" + dir.path().string() + " " +
                    QBX_PROGRAM + " < keys > out 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(dir.path() / "out");
  std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ExpectInOrder(out, 0, false);
}

// At a terminal, what a command writes to its /OUTPUT file is laid out for
// the terminal's width as it is when the command runs.
TEST(TerminalWidth, OutputToAFileIsLaidOutForTheTerminalsWidth) {
  Dir dir;
  PtyQbx q(dir.path());
  q.Resize(24, 80);
  ASSERT_TRUE(q.WaitFor("QBX> ")) << q.out();
  const std::string nodes(200, 'N');
  const std::string line = "%QBX-F-NODNOTKNO, Node not known, " + nodes;
  for (int width : {80, 100}) {
    q.Resize(24, width);
    const std::string file = "w" + std::to_string(width) + ".lis";
    Step(q, "SET ENVIRONMENT /NODE=" + nodes + " /OUTPUT=" + file + "\rSHOW FACILITY /AFTER" + std::to_string(width) + "\r",
         "\\AFTER" + std::to_string(width) + "\\");
    std::ifstream in(dir.path() / file);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string laid_out;
    for (size_t at = 0; at < line.size(); at += static_cast<size_t>(width))
      laid_out += line.substr(at, static_cast<size_t>(width)) + "\n";
    EXPECT_EQ(written, laid_out) << width;
  }
}

}  // namespace
