// The record buffers of the maintenance and find forms. A buffer is one text
// of lines, one per key: "%|%", the table name and the column name run
// together, "*|*", the value, CR LF. The keys are fixed when the buffer is
// built; a write replaces the value of an existing line and never adds one.
// Keys are compared exactly, letter case included. "#|#" is the answer for a
// missing key and is never stored.
//
// A key is looked for only where a line starts, so a value that holds "%|%"
// or "*|*" cannot be taken for a key. A value that holds a carriage return
// or a line feed (a database text with a line break) is kept with those two
// characters escaped, and read back as it was written: a line of the buffer
// never breaks inside a value.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace appservices {

inline constexpr const char* kBufferAbsent = "#|#";

// A (table, column) key of a buffer.
using BufferKey = std::pair<std::string, std::string>;

// The buffer text with every key and an empty value, in the given order.
std::string BuildRecordBuffer(const std::vector<BufferKey>& keys);
// The value under the key, or "#|#".
std::string GetBufferText(const std::string& buffer, const std::string& table, const std::string& column);
// Replaces the value under the key: "Y", or "N" for an absent key or the
// value "#|#" (the text is then unchanged).
std::string SetBufferText(std::string& buffer, const std::string& table, const std::string& column,
                          const std::string& value);

// The four named buffers of one form instance. A find form has no SAVE.
struct RecordBuffers {
  std::string data, save, curr, valid;
  // The buffer of a name ("DATA", "SAVE", "CURR", "VALID", compared
  // exactly); nullptr for any other name.
  std::string* Named(const std::string& name);
  std::string Get(const std::string& buffer, const std::string& table, const std::string& column);
  std::string Set(const std::string& buffer, const std::string& table, const std::string& column,
                  const std::string& value);
};

}  // namespace appservices
