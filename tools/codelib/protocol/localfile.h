// A local file that a transfer writes under a temporary name beside its
// target and that takes the target's name only once it is complete. The
// temporary file is always created anew (never opened through a link or a
// file planted under its name), and the rename replaces whatever the target
// name held, a link included, without following it. Both tool clients land
// fetched files this way.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace codelib {

class StagedFile {
 public:
  StagedFile() = default;
  ~StagedFile() { Discard(); }
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Creates the temporary file `temp` for writing: a file already there
  // under that name is removed first. False (errno set) when it cannot be
  // made.
  bool Create(const std::string& temp, mode_t mode);
  // Creates a temporary file of a fresh name in the folder of `target`.
  bool CreateBeside(const std::string& target, mode_t mode);
  // Writes all bytes; false (errno set) when not all were written.
  bool Write(const void* data, std::size_t length);
  // Closes the file and gives it the target's name; the temporary file is
  // removed when that fails. False (errno set) on failure.
  bool Commit(const std::string& target);
  // Closes and removes the temporary file, if one is open.
  void Discard();

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& temp_path() const { return temp_; }

 private:
  bool Open(const std::string& temp, mode_t mode);

  int fd_ = -1;
  std::string temp_;
};

}  // namespace codelib
