#include "design/generator/engine/output_file.h"

#include "platform/base/files.h"
#include "platform/base/nocase.h"
#include "platform/base/winpath.h"

namespace generator {

std::filesystem::path ExistingFile(const std::string& windows_name, platform::FinalLink link) {
  if (windows_name.empty()) return {};
  auto found = platform::FindPathNoCase(platform::FromWindowsPath(windows_name));
  if (!found) return {};
  std::error_code ec;
  const auto status =
      link == platform::FinalLink::kFollow ? std::filesystem::status(*found, ec) : std::filesystem::symlink_status(*found, ec);
  if (!std::filesystem::is_regular_file(status)) return {};
  return *found;
}

bool LineReader::Open(const std::string& windows_name, platform::FinalLink link) {
  Close();
  name_ = windows_name;
  bad_line_end_ = false;
  read_failed_ = false;
  path_ = ExistingFile(windows_name, link);
  if (path_.empty()) return false;
  // Templates and earlier output of the generator; none comes near the bound.
  f_ = platform::OpenRegularForReading(path_.c_str(), 256u << 20, link);
  return f_ != nullptr;
}

bool LineReader::Next(std::string& line) {
  line.clear();
  if (f_ == nullptr) return false;
  int c = std::getc(f_);
  if (c == EOF) {
    // A file that cannot be read on (one grown past the bound) is no end.
    read_failed_ = std::ferror(f_) != 0;
    bad_line_end_ = bad_line_end_ || read_failed_;
    return false;
  }
  while (c != EOF) {
    if (c == '\n') {
      bad_line_end_ = true;
      line.clear();
      return false;
    }
    if (c == '\r') {
      int d = std::getc(f_);
      if (d != '\n' && d != EOF) std::ungetc(d, f_);
      return true;
    }
    line.push_back(static_cast<char>(c));
    c = std::getc(f_);
  }
  return true;
}

std::string LineReader::BadLineEndMessage() const {
  if (read_failed_) return "Can not read " + name_;
  return "Can not read " + name_ + ": its lines end with a line feed only, not with a carriage return and a line feed";
}

void LineReader::Close() {
  if (f_ != nullptr) std::fclose(f_);
  f_ = nullptr;
}

namespace {
constexpr std::size_t kFlushSize = 1 << 16;
}  // namespace

bool OutputFile::Create(const std::filesystem::path& native) {
  Discard();
  ok_ = true;
  buffer_.clear();
  target_ = native;
  // A folder under the name could never be replaced by the file.
  std::error_code ec;
  if (std::filesystem::is_directory(std::filesystem::symlink_status(native, ec))) {
    ok_ = false;
    return false;
  }
  // A killed earlier run of the module may have left its staged copy; the
  // generator runs alone, so none is in use.
  platform::StagedFile::RemoveLeftovers(native.string());
  if (!staged_.CreateBeside(native.string())) {
    ok_ = false;
    return false;
  }
  return true;
}

bool OutputFile::Flush() {
  if (!buffer_.empty() && !staged_.Write(buffer_)) ok_ = false;
  buffer_.clear();
  return ok_;
}

bool OutputFile::Write(std::string_view text) {
  if (!staged_.is_open() || fail_) {
    ok_ = false;
    return false;
  }
  buffer_.append(text);
  if (buffer_.size() >= kFlushSize) Flush();
  return ok_;
}

bool OutputFile::WriteLine(std::string_view text) {
  if (!Write(text)) return false;
  return Write("\r\n");
}

bool OutputFile::Close() {
  if (!staged_.is_open()) return ok_;
  if (!Flush() || !staged_.Commit(target_.string())) {
    ok_ = false;
    staged_.Discard();
  }
  buffer_.clear();
  return ok_;
}

bool OutputFile::CloseAsWritten() {
  if (!staged_.is_open()) return false;
  if (!buffer_.empty() && !staged_.Write(buffer_)) ok_ = false;  // as much of it as goes
  buffer_.clear();
  if (!staged_.Commit(target_.string())) {
    staged_.Discard();
    return false;
  }
  return true;
}

void OutputFile::Discard() {
  staged_.Discard();
  buffer_.clear();
}

}  // namespace generator
