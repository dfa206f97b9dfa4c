// Any bytes as GUIDE_ME.TXT: the reader takes a record or none and never
// trusts the file for a length.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "design/builder/guide/guide_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The first line names the id asked for; the rest is the file.
  const size_t eol = text.find('\n');
  const std::string id = eol == std::string::npos ? "" : text.substr(0, eol);
  std::istringstream file(eol == std::string::npos ? text : text.substr(eol + 1));
  const guide::GuideRecord record = guide::ReadGuideRecordFrom(file, id);
  size_t total = record.title.size();
  for (const std::string& s : record.questions) total += s.size();
  for (const std::string& s : record.answers) total += s.size();
  // Every character taken comes from the file (a "VBCRLF" line gives two).
  if (total > size) __builtin_trap();
  return 0;
}
