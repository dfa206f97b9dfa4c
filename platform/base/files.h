// Files written and read at the edge of the system.
//
// Every working or temporary file that a program writes is created anew with
// O_CREAT | O_EXCL | O_NOFOLLOW, so a file or link planted under its name is
// never written through, and takes its final name by a rename, which replaces
// whatever the name held (a link included) without following it. Every file
// read from outside is checked to be a regular file and read with a bound.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

namespace platform {

class StagedFile {
 public:
  StagedFile() = default;
  ~StagedFile() { Discard(); }
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Creates the temporary file `temp` for writing: a regular file or link
  // already there under that name is removed first (never followed); a
  // device, folder or pipe there is left alone and the create fails. False
  // (errno set) when it cannot be made.
  bool Create(const std::string& temp, mode_t mode = 0666);
  // Creates a temporary file of a fresh name in the folder of `target`
  // ("<target>.<random>.part", or with another `ending` for a file that a
  // reader knows by its extension), which is this writer's alone.
  bool CreateBeside(const std::string& target, mode_t mode = 0666, const std::string& ending = ".part");
  // Removes the temporary files that CreateBeside made for `target` and a
  // killed writer left behind (files and links of that pattern; a link is
  // removed itself, never followed). For a writer that is the only one of
  // its target, before it stages the target anew.
  static void RemoveLeftovers(const std::string& target);
  // Writes all bytes; false (errno set) when not all were written.
  bool Write(const void* data, std::size_t length);
  bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }
  // Flushes the file's data to disk; false (errno set) on failure.
  bool Sync();
  // What a commit may replace at the target's name besides a regular file.
  enum class Links { kReplaced, kRefused };
  // Closes the file and gives it the target's name. Only a regular file
  // there is replaced, and a link (itself, never what it names) unless
  // `links` refuses one; a folder, device, pipe or socket under the name is
  // left as it is (see ReplaceableByFile). The temporary file is removed
  // when that fails. False (errno set) on failure.
  bool Commit(const std::string& target, Links links = Links::kReplaced);
  // Closes and removes the temporary file, if one is open.
  void Discard();
  // Closes the temporary file and leaves it under its temporary name, as
  // far as it was written (a failed run's work file, kept for a person to
  // look at). False (errno set) when the close failed.
  bool Keep();

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& temp_path() const { return temp_; }

 private:
  bool Open(const std::string& temp, mode_t mode);

  int fd_ = -1;
  std::string temp_;
};

// Whether a finished file may take the name `path`: nothing is there, a
// regular file, or a link when `link_replaced`. False with errno EISDIR (a
// folder), ELOOP (a link that may not be replaced) or EINVAL (a device, a
// pipe, a socket); a name that cannot be looked at gives its own errno.
bool ReplaceableByFile(const std::string& path, bool link_replaced);

// Whether the names `a` and `b` (links followed) are one file: the same
// device and inode, so a hard link counts too. False when either is missing.
bool SameFile(const std::string& a, const std::string& b);

// Writes `bytes` to a file created exclusively at `temp` (a file or link at
// that name is removed first, never followed) and renames it to `target`.
// Nothing is left at `temp` when it fails. False (errno set) on failure.
bool WriteViaTemporary(const std::string& temp, const std::string& target, const std::string& bytes,
                       mode_t mode = 0666);

// Opens `path` to write it in place: a journal, a log that is appended to, a
// listing that grows while a command runs. A link at the name is never
// followed (ELOOP), and a name that is not a regular file (a folder, a
// device, a pipe) is refused (EISDIR for a folder, EINVAL otherwise) before
// anything is written to it. `flags` holds the access (O_WRONLY or O_RDWR)
// and any of O_APPEND, O_DSYNC, O_TRUNC (applied only once the file is known
// to be regular), O_CREAT (a missing file is made, always exclusively, with
// `mode`) and O_EXCL (only a new file will do). The descriptor is opened
// close-on-exec and blocking; -1 (errno set) on failure. It allocates
// nothing, so a crash handler may call it.
int OpenRegularForWriting(const char* path, int flags, mode_t mode = 0666);

// Why a bounded read failed.
enum class ReadFileStatus { kOk, kNotFound, kNotRegular, kTooLarge, kError };

// Whether a link under the name that is read is followed to the file it
// names, or refused like a file that is not regular (a file that a program
// wrote itself and reads again is never read through a link planted in its
// place). Links among the folders of the path are followed either way.
enum class FinalLink { kFollow, kRefuse };

// Reads the whole of `path` into `out`, when it is a regular file (a link to
// one is followed unless `link` refuses it) of at most `max_bytes`; a
// directory, a device or a pipe is refused before anything is read, and a
// file that grows past the bound while it is read is refused too.
ReadFileStatus ReadRegularFile(const std::filesystem::path& path, std::size_t max_bytes, std::string* out,
                               FinalLink link = FinalLink::kFollow);

// Opens `path` to be read from its start, line by line or in parts, when it
// is a regular file (a link to one is followed unless `link` refuses it, with
// ELOOP) of at most `max_bytes`. A folder (EISDIR), a device or a pipe
// (EINVAL) is refused without waiting for a writer, a larger file with EFBIG.
// Reading more than `max_bytes` (a file that grows while it is read) fails
// with EFBIG and sets the stream's error indicator, so a reader stops at the
// bound. The stream can seek (rewind) but has no descriptor (fileno gives
// -1). Null (errno set) on failure.
std::FILE* OpenRegularForReading(const char* path, std::size_t max_bytes, FinalLink link = FinalLink::kFollow);

// ReadFileBytes (text.h) reads through this with a bound of 1 GiB, so a
// folder, device or pipe named where a file belongs reads as "cannot be read".

// A short English reason for a failed read ("not a regular file", ...).
const char* ReadFileStatusText(ReadFileStatus status);

}  // namespace platform
