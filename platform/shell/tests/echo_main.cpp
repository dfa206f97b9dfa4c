// Test program: writes what it received to the file named by PRAVIK_ECHO_OUT
// and ends with the exit code in PRAVIK_ECHO_EXIT (0 when unset).
//   cwd=<working directory>
//   line=<ProcessArguments>
//   arg=<each argument, one line each>
//   stdin=<standard input, with \r and \n written as \r and \n>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/shell/cmdline.h"

int main(int argc, char** argv) {
  std::string in((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  std::string escaped;
  for (char c : in) {
    if (c == '\r') escaped += "\\r";
    else if (c == '\n') escaped += "\\n";
    else escaped += c;
  }
  if (const char* out = std::getenv("PRAVIK_ECHO_OUT")) {
    std::ofstream f(out, std::ios::binary);
    f << "cwd=" << std::filesystem::current_path().string() << "\n";
    f << "line=" << platform::shell::ProcessArguments(argc, argv) << "\n";
    for (int i = 1; i < argc; ++i) f << "arg=" << argv[i] << "\n";
    f << "stdin=" << escaped << "\n";
  }
  const char* code = std::getenv("PRAVIK_ECHO_EXIT");
  return code ? std::atoi(code) : 0;
}
