// A folder of a fuzz target's own, under the temporary directory (TMPDIR),
// removed when the run ends.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace platform::fuzz {

// The folder, made on first use under the temporary directory with `stem`
// and six random characters; its name outlives every static object, so the
// exit handler can still read it.
inline const std::string& Folder(const char* stem) {
  static const std::string* folder = [stem] {
    std::string name = (std::filesystem::temp_directory_path() / (std::string(stem) + "XXXXXX")).string();
    if (::mkdtemp(name.data()) == nullptr) std::abort();
    auto* kept = new std::string(name);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(*folder, ec);
    });
    return kept;
  }();
  return *folder;
}

}  // namespace platform::fuzz
