// The generator's user interface on a terminal: the progress line and the
// messages go to standard error; the input dialogs of a manual start ask on
// the terminal when standard input is one.
#pragma once

#include <cstdio>

#include "design/generator/driver/ui.h"

namespace generator {

class ConsoleUi : public GeneratorUi {
 public:
  // `err` receives progress and messages; `input_fd` is read for answers.
  explicit ConsoleUi(std::FILE* err = stderr, int input_fd = 0) : err_(err), input_fd_(input_fd) {}
  void MainStatus(std::string_view) override {}
  void ProgressStatus(std::string_view text) override;
  void MessageBox(std::string_view text) override;
  std::optional<std::string> InputBox(std::string_view prompt, bool masked) override;
  void RunSummary(std::string_view text) override;

 private:
  std::FILE* err_;
  int input_fd_;
};

}  // namespace generator
