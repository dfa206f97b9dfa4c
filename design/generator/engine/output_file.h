// Line files of the generator: reading lines that end at CR or CR LF, and
// writing lines that end with CR LF.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "design/generator/driver/settings.h"
#include "platform/base/files.h"

namespace generator {

// The native path of a Windows-style file name of the generator.
inline std::filesystem::path NativePath(const std::string& windows_name) { return NativeFile(windows_name, {}); }
// The native path of an existing regular file, found without regard to
// case; empty when there is none. A link under the name counts as the file it
// names unless `link` refuses it.
std::filesystem::path ExistingFile(const std::string& windows_name,
                                   platform::FinalLink link = platform::FinalLink::kFollow);

// Reads a file line by line. A line ends at a carriage return or at a
// carriage return followed by a line feed. A line feed without a carriage
// return before it means that the file was written with other line ends
// (an editor or a copy that converted them): such a file would be read as
// one long line, so the reader stops there and says so.
class LineReader {
 public:
  LineReader() = default;
  ~LineReader() { Close(); }
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens the file named by the Windows-style text; false when it cannot.
  // A link under the name is refused: the files that the generator reads
  // again are its own output and working copies. Only a template, which the
  // generator never writes, may be a link (`link` kFollow).
  bool Open(const std::string& windows_name, platform::FinalLink link = platform::FinalLink::kRefuse);
  // The next line without its end; false at the end of the input, and at a
  // line feed without a carriage return or when the file cannot be read on
  // (then BadLineEnd() is true).
  bool Next(std::string& line);
  void Close();
  const std::filesystem::path& path() const { return path_; }
  bool BadLineEnd() const { return bad_line_end_; }
  // The message for a file with bare line feeds or one that could not be
  // read on, naming it as it was opened.
  std::string BadLineEndMessage() const;

 private:
  std::FILE* f_ = nullptr;
  std::filesystem::path path_;
  std::string name_;
  bool bad_line_end_ = false;
  bool read_failed_ = false;
};

// The open output of an edit or scan: a file made anew beside its name (a
// file or link already under that name is never written through), which
// takes the name only when the whole of it was written. Write failures are
// remembered and reported by ok() and Close().
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile() { Discard(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Starts the file that Close() puts in place at `native`; false when it
  // cannot be made.
  bool Create(const std::filesystem::path& native);
  // Writes the text followed by CR LF.
  bool WriteLine(std::string_view text);
  // Writes the text as it is.
  bool Write(std::string_view text);
  bool ok() const { return ok_; }
  bool is_open() const { return staged_.is_open(); }
  // Writes what is left and gives the file its name, replacing what the name
  // held; false (and nothing put in place) when a write, the close or the
  // rename failed.
  bool Close();
  // Gives the file its name as far as it was written, also after a failed
  // write (the work file of a stopped run, kept for a person to look at);
  // false when nothing could be put in place. A failed write, also of what
  // was left, shows in ok().
  bool CloseAsWritten();
  // Drops the file: what the name held stays as it was.
  void Discard();
  // Makes every later write fail (tests use it to provoke write errors).
  void FailWritesForTest() { fail_ = true; }

 private:
  bool Flush();

  platform::StagedFile staged_;
  std::filesystem::path target_;
  std::string buffer_;
  bool ok_ = true;
  bool fail_ = false;
};

}  // namespace generator
