// Test support: the qbx program as shipped, run in a folder of its own
// (its Windows directory too, so that its registry and shared sections lie
// there) with the given words and standard input, two minutes at most.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace cif_test {

struct QbxRun {
  int exit_code = -1;  // -1 when it did not end by itself
  std::string out;     // standard output and error
};

inline QbxRun RunQbxIn(const std::filesystem::path& dir, const std::string& words, const std::string& env = "",
                       const std::string& input = "") {
  std::ofstream(dir / "in") << input;
  const std::string cmd = "cd '" + dir.string() + "' && WINDIR='" + dir.string() + "' " + env + " timeout 120 " +
                          QBX_PROGRAM + " " + words + " < in > out 2>&1";
  const int status = std::system(cmd.c_str());
  EXPECT_NE(status, -1);
  QbxRun run;
  if (status != -1 && WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  std::ifstream in(dir / "out");
  run.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return run;
}

}  // namespace cif_test
