#include "design/generator/driver/console_ui.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "design/generator/driver/settings.h"

namespace generator {

namespace {

void TitledLine(std::FILE* err, std::string_view text) {
  std::fprintf(err, "%.*s: %.*s\n", static_cast<int>(kGeneratorWindowTitle.size()), kGeneratorWindowTitle.data(),
               static_cast<int>(text.size()), text.data());
  std::fflush(err);
}

}  // namespace

void ConsoleUi::ProgressStatus(std::string_view text) { TitledLine(err_, text); }

void ConsoleUi::MessageBox(std::string_view text) { TitledLine(err_, text); }

void ConsoleUi::RunSummary(std::string_view text) { TitledLine(err_, text); }

std::optional<std::string> ConsoleUi::InputBox(std::string_view prompt, bool masked) {
  // Without a terminal there is nobody to answer: the dialog counts as
  // cancelled.
  if (!::isatty(input_fd_)) return std::nullopt;
  std::fprintf(err_, "%.*s ", static_cast<int>(prompt.size()), prompt.data());
  std::fflush(err_);
  termios saved{};
  bool echo_off = false;
  if (masked && ::tcgetattr(input_fd_, &saved) == 0) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    echo_off = ::tcsetattr(input_fd_, TCSAFLUSH, &quiet) == 0;
  }
  std::string line;
  bool got_any = false;
  for (;;) {
    char c;
    ssize_t n = ::read(input_fd_, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got_any = true;
    if (c == '\n') break;
    line += c;
  }
  if (echo_off) {
    ::tcsetattr(input_fd_, TCSAFLUSH, &saved);
    std::fputc('\n', err_);
  }
  if (!got_any) return std::nullopt;  // end of input: cancelled
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace generator
