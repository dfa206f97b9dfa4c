// The trace lines that an engine in the test process writes to its
// operator log, for tests that compare what an operator reads.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/testing/testing.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl_file.h"

namespace netcfg_testing {

class TraceCapture {
 public:
  // Writes the traces that `pattern` selects (such as "QUO<*") to a log of
  // its own; false when the log cannot be opened.
  bool Start(const char* pattern) {
    if (err_global_trace_id && !env_prm_get_paramval_addr(1, "ERR_TRACE_ID")[0])
      env_prm_set_parameter(ENV_PRM_CLASS_GROUP, "ERR_TRACE_ID", "0001");
    log_ = dir_.path() / "trace.log";
    const char* failed = nullptr;
    if (err_set_operator_log(0, 0, "SYS$OUTPUT", log_.c_str(), "", "", &failed) != QBX_STS_OK) return false;
    Select(pattern);
    err_enable_trace();
    return true;
  }
  // From now on the traces that `pattern` selects are written.
  static void Select(const char* pattern) {
    std::vector<std::array<char, ERR_PATTERN_LEN>> m(2), x(2);
    std::strncpy(m[0].data(), pattern, ERR_PATTERN_LEN - 1);
    err_set_trace_conditions(reinterpret_cast<const char(*)[ERR_PATTERN_LEN]>(m.data()),
                             reinterpret_cast<const char(*)[ERR_PATTERN_LEN]>(x.data()));
  }
  void Stop() {
    err_disable_trace();
    const char* failed = nullptr;
    err_set_operator_log(0, 0, "", "", "", "", &failed);
  }
  // The trace texts written since the last call, one a line.
  std::vector<std::string> Since() {
    if (knl_log_buffer_block_t* b = knl_current_log_buffer_block()) knl_cb_flush_log_buffers(16, 40, &b, sizeof b);
    std::string all;
    platform::ReadRegularFile(log_, 1 << 24, &all);
    std::string added = all.substr(std::min(seen_, all.size()));
    seen_ = all.size();
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < added.size()) {
      size_t end = added.find('\n', at);
      if (end == std::string::npos) end = added.size();
      lines.push_back(added.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }
  // Whether `want` occurs in `lines` in this order, each as the end of a line.
  static bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& want) {
    size_t w = 0;
    for (const std::string& l : lines)
      if (w < want.size() && l.size() >= want[w].size() &&
          l.compare(l.size() - want[w].size(), want[w].size(), want[w]) == 0)
        ++w;
    return w == want.size();
  }
  static std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
  }

 private:
  platform::testing::TempDir dir_;
  std::filesystem::path log_;
  size_t seen_ = 0;
};

}  // namespace netcfg_testing
