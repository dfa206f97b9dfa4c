// A user interface that records what a run shows and answers its dialogs
// from a list.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "design/generator/driver/ui.h"

namespace generator::testing {

class RecordingUi : public GeneratorUi {
 public:
  void MainStatus(std::string_view text) override { main.emplace_back(text); }
  void ProgressStatus(std::string_view text) override { progress.emplace_back(text); }
  void MessageBox(std::string_view text) override { boxes.emplace_back(text); }
  void RunSummary(std::string_view text) override { summaries.emplace_back(text); }
  void PumpEvents() override { ++pumps; }
  std::optional<std::string> InputBox(std::string_view prompt, bool masked) override {
    prompts.emplace_back(prompt);
    masks.push_back(masked);
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> a = answers.front();
    answers.pop_front();
    return a;
  }

  std::vector<std::string> main, progress, boxes, prompts, summaries;
  std::vector<bool> masks;
  int pumps = 0;
  std::deque<std::optional<std::string>> answers;
};

}  // namespace generator::testing
