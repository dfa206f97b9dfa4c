// A command line comes from whoever starts the program: any words must be
// read into one request without trusting them, and every name the request
// holds must be one of the words given.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/appframe/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The words are separated by zero bytes, as in an argument vector.
  std::vector<std::string> words{"prog"};
  std::string word;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  words.push_back(word);
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  const appframe::CommandLineInfo info = appframe::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  if (info.arguments.size() + 1 != words.size()) __builtin_trap();
  auto given = [&](const std::string& name) {
    return name.empty() || std::find(words.begin() + 1, words.end(), name) != words.end();
  };
  if (!given(info.file_name) || !given(info.printer_name) || !given(info.driver_name) || !given(info.port_name))
    __builtin_trap();
  if (!info.file_name.empty() && info.file_name[0] == '-') __builtin_trap();
  if (info.shell_command == appframe::ShellCommand::FileOpen && info.file_name.empty()) __builtin_trap();
  if (info.shell_command == appframe::ShellCommand::FileNew && !info.file_name.empty()) __builtin_trap();
  return 0;
}
