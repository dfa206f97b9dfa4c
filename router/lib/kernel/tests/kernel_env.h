// Test support for the kernel: a Windows directory of the test process (the
// shared sections live there), fatal errors turned into exceptions, and the
// first-call chain run once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/testing.h"
#include "router/lib/kernel/err.h"
#include "router/lib/kernel/knl_file.h"

namespace router_test {

struct KnlFatal : std::runtime_error {
  KnlFatal(uint32_t c, const std::string& text) : std::runtime_error(text), code(c) {}
  uint32_t code;
};

// Sets up the process once: WINDIR at a temporary folder, fatal errors throw
// KnlFatal, and the first-call chain has run (as an application).
void StartKernel();

// Ends the process of a death test (run in a process of its own) with
// `code`: the folders StartKernel made in this process are removed first,
// since no destructor runs after _exit.
[[noreturn]] void ExitChild(int code);

// The folder that holds the backing files of the shared sections.
const std::filesystem::path& SectionDir();

// Runs `child` in a forked process and returns its exit code (-1 when it did
// not exit normally). The child exits with what `child` returns.
int RunInChild(int (*child)(void* arg), void* arg);

// From now on this process cannot make processes: every fork (any clone)
// fails with EAGAIN. For a child of RunInChild; false when it cannot be set.
bool ForbidNewProcesses();

// From now on this process gets no process descriptors (as on a system
// that has none): pidfd_open fails with ENOSYS. For a child of RunInChild.
bool ForbidProcessDescriptors();

// Runs this test program once more, as a fresh process, with only the
// cases of `filter` and the environment variables `set` (name, value) set
// and those of `unset` removed; its standard output is put in *output.
// Returns its exit code (-1 when it did not exit normally).
int RunThisProgram(const std::string& filter, const std::vector<std::pair<std::string, std::string>>& set,
                   const std::vector<std::string>& unset, std::string* output);

// Runs `child` in a forked process that has a small file system of its own
// (a tmpfs of 256 KiB in a private mount namespace) at `mount_point`, filled
// to its last block by the file "filler" in it; the mount goes with the
// process. Returns the child's exit code, or 77 when no such file system can
// be made (it takes root).
int RunOnFullFileSystem(const std::filesystem::path& mount_point, int (*child)(void* arg), void* arg);

// Reads a whole file.
std::string ReadFile(const std::filesystem::path& path);

// Sets the default value of the QBX registry key `key` (under
// SOFTWARE\Tarventcorp\QBX of the local machine) to `value`; false when it
// cannot be written.
bool SetQbxEntry(const std::string& key, const std::string& value);

// The trace lines this process (and the children it forks meanwhile)
// writes while it lasts: tracing on, every trace point selected and its
// whole message shown. The settings before come back at its end. They go to
// a file of its own, which takes the place of the log files set before, or
// to `log_file`, one of the log files set already (an OperatorLog's, say).
class TraceLog {
 public:
  TraceLog() : TraceLog(std::string()) {}
  explicit TraceLog(const std::string& log_file);
  ~TraceLog();
  TraceLog(const TraceLog&) = delete;
  TraceLog& operator=(const TraceLog&) = delete;
  bool ok() const { return ok_; }
  const std::string& file() const { return file_; }
  // The messages of the trace lines written since it began, oldest first
  // (what a trace point's text made of its arguments), entries still in
  // their buffer written out first.
  std::vector<std::string> Messages() const;
  // Whether one of them holds `text`.
  bool Has(const std::string& text) const;

 private:
  const platform::testing::TempDir folder_;
  const bool own_file_;
  const std::string file_;
  size_t from_ = 0;  // the file's size when it began
  bool ok_ = false;
  err_log_data_t log_ = {};
  err_trace_conditions_t conditions_ = {};
  err_trace_fmt_t format_ = {};
};

// Whether a line of a log file is a trace line; its message (what the trace
// point's text made of its arguments) in *message.
bool TraceMessage(const std::string& line, std::string* message);

// The operator log of a check, in a file of its own while it lasts.
struct OperatorLog {
  const platform::testing::TempDir folder;
  const std::string file = (folder.path() / "op.log").string();
  bool ok = false;
  OperatorLog() {
    const char* failed = nullptr;
    ok = err_set_operator_log(0, 0, file.c_str(), "", "", "", &failed) == QBX_STS_OK;
  }
  ~OperatorLog() {
    const char* failed = nullptr;
    err_set_operator_log(0, 0, "", "", "", "", &failed);
  }
  // What it holds, the entries still in their buffer written out first.
  std::string Text() const {
    if (knl_log_buffer_block_t* b = knl_current_log_buffer_block()) knl_cb_flush_log_buffers(16, 40, &b, sizeof b);
    return ReadFile(file);
  }
  // Its entries without the trace lines written to it too (while a
  // TraceLog lasts).
  std::string Entries() const {
    std::string out, line;
    for (std::istringstream in(Text()); std::getline(in, line);)
      if (!TraceMessage(line, nullptr)) out += line + "\n";
    return out;
  }
};

}  // namespace router_test
