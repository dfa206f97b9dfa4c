#include "platform/shell/cmdline.h"

#include <cstdlib>

namespace platform::shell {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> SplitArguments(std::string_view text) {
  std::vector<std::string> out;
  size_t i = 0;
  const size_t n = text.size();
  while (true) {
    while (i < n && IsBlank(text[i])) ++i;
    if (i >= n) break;
    std::string arg;
    bool in_quotes = false;
    while (i < n) {
      size_t slashes = 0;
      while (i < n && text[i] == '\\') {
        ++slashes;
        ++i;
      }
      if (i < n && text[i] == '"') {
        arg.append(slashes / 2, '\\');
        if (slashes % 2 == 1) {
          arg += '"';
          ++i;
        } else if (in_quotes && i + 1 < n && text[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          in_quotes = !in_quotes;
          ++i;
        }
        continue;
      }
      arg.append(slashes, '\\');
      if (i >= n) break;
      if (IsBlank(text[i]) && !in_quotes) break;
      arg += text[i++];
    }
    out.push_back(std::move(arg));
  }
  return out;
}

ProgramAndArguments SplitProgram(std::string_view command_line) {
  ProgramAndArguments r;
  size_t i = 0;
  const size_t n = command_line.size();
  while (i < n && IsBlank(command_line[i])) ++i;
  bool in_quotes = false;
  for (; i < n; ++i) {
    char c = command_line[i];
    if (c == '"') {
      in_quotes = !in_quotes;
      r.quoted = true;
      continue;
    }
    if (IsBlank(c) && !in_quotes) break;
    r.program += c;
  }
  while (i < n && IsBlank(command_line[i])) ++i;
  r.arguments = std::string(command_line.substr(i));
  return r;
}

std::string QuoteArgument(std::string_view arg) {
  bool plain = !arg.empty();
  for (char c : arg)
    if (IsBlank(c) || c == '"' || c == '\n' || c == '\v') plain = false;
  if (plain) return std::string(arg);
  std::string out = "\"";
  size_t slashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    if (c == '"') {
      out.append(slashes * 2 + 1, '\\');
      out += '"';
    } else {
      out.append(slashes, '\\');
      out += c;
    }
    slashes = 0;
  }
  out.append(slashes * 2, '\\');
  out += '"';
  return out;
}

std::string JoinArguments(const std::vector<std::string>& args) {
  std::string out;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) out += ' ';
    out += QuoteArgument(args[i]);
  }
  return out;
}

std::string ProcessArguments(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  if (const char* raw = std::getenv(kCommandLineVariable); raw != nullptr) {
    if (SplitArguments(raw) == args) return raw;
  }
  return JoinArguments(args);
}

}  // namespace platform::shell
