// An exclusive lock on a small lock file beside a data file, held across
// processes (and across threads of one process, since each lock opens the
// file anew). The lock goes with the object, or with the process when it
// dies.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace platform {

class ExclusiveFileLock {
 public:
  // The longest a lock is waited for: a holder that keeps it longer (a
  // process that hangs) makes the lock fail with a reason that says so.
  static constexpr std::chrono::milliseconds kDefaultWait{30000};
  // Creates `lock_file` when missing and waits, at most `wait`, until the
  // lock is granted.
  explicit ExclusiveFileLock(const std::filesystem::path& lock_file, std::chrono::milliseconds wait = kDefaultWait);
  ~ExclusiveFileLock();
  ExclusiveFileLock(const ExclusiveFileLock&) = delete;
  ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

  bool locked() const { return fd_ >= 0; }
  // Why the lock could not be taken (empty when it is held).
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};

// The lock file that guards `data_file`: the same name with ".lock" added.
std::filesystem::path LockFileFor(const std::filesystem::path& data_file);

}  // namespace platform
