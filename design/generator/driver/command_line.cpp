#include "design/generator/driver/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace generator {

GenCommandLineFields ReadGenCommandLine(std::string_view command_line) {
  GenCommandLineFields out;
  size_t first = command_line.find(',');
  if (first == std::string_view::npos) {
    out.ProjectName = std::string(command_line);
    return out;
  }
  out.ProjectName = std::string(command_line.substr(0, first));
  std::string_view rest = command_line.substr(first + 1);
  size_t second = rest.find(',');
  if (second == std::string_view::npos) {
    out.SecondField = std::string(rest);
    return out;
  }
  out.SecondField = std::string(rest.substr(0, second));
  out.Directory = std::string(rest.substr(second + 1));
  return out;
}

std::string ReadPasswordLine(int fd) {
  std::string line;
  if (fd < 0 || ::isatty(fd)) return line;
  // One byte at a time, so nothing after the first line is taken from the
  // input.
  for (;;) {
    char c;
    ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') break;
    line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void WipeSecret(std::string& secret) {
  volatile char* p = secret.data();
  for (size_t i = 0; i < secret.size(); ++i) p[i] = '\0';
  secret.clear();
}

}  // namespace generator
