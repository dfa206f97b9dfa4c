#include "design/builder/appservices/record_buffer.h"

namespace appservices {

namespace {

constexpr char kEscape = '\x1a';

// CR, LF and the escape character itself stand in a value as two characters.
std::string Encode(const std::string& value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    if (c == '\r') {
      out += kEscape, out += 'r';
    } else if (c == '\n') {
      out += kEscape, out += 'n';
    } else if (c == kEscape) {
      out += kEscape, out += 'e';
    } else {
      out += c;
    }
  }
  return out;
}

std::string Decode(const std::string& stored) {
  if (stored.find(kEscape) == std::string::npos) return stored;
  std::string out;
  out.reserve(stored.size());
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] != kEscape || i + 1 == stored.size()) {
      out += stored[i];
      continue;
    }
    const char n = stored[++i];
    out += n == 'r' ? '\r' : n == 'n' ? '\n' : kEscape;
  }
  return out;
}

std::string Marker(const std::string& table, const std::string& column) {
  return "%|%" + table + column + "*|*";
}

// The position of the key at the start of a line, or npos.
std::size_t FindKey(const std::string& buffer, const std::string& marker) {
  std::size_t at = 0;
  while ((at = buffer.find(marker, at)) != std::string::npos) {
    if (at == 0 || (at >= 2 && buffer.compare(at - 2, 2, "\r\n") == 0)) return at;
    ++at;
  }
  return std::string::npos;
}

}  // namespace

std::string BuildRecordBuffer(const std::vector<BufferKey>& keys) {
  std::string text;
  for (const auto& [table, column] : keys) text += Marker(table, column) + "\r\n";
  return text;
}

std::string GetBufferText(const std::string& buffer, const std::string& table, const std::string& column) {
  const std::string marker = Marker(table, column);
  const std::size_t at = FindKey(buffer, marker);
  if (at == std::string::npos) return kBufferAbsent;
  const std::size_t end = buffer.find("\r\n", at + marker.size());
  if (end == std::string::npos) return kBufferAbsent;
  const std::size_t value = at + marker.size();
  return Decode(buffer.substr(value, end - value));
}

std::string SetBufferText(std::string& buffer, const std::string& table, const std::string& column,
                          const std::string& value) {
  if (value == kBufferAbsent) return "N";
  const std::string marker = Marker(table, column);
  const std::size_t at = FindKey(buffer, marker);
  if (at == std::string::npos) return "N";
  const std::size_t end = buffer.find("\r\n", at + marker.size());
  if (end == std::string::npos) return "N";
  const std::size_t from = at + marker.size();
  buffer.replace(from, end - from, Encode(value));
  return "Y";
}

std::string* RecordBuffers::Named(const std::string& name) {
  if (name == "DATA") return &data;
  if (name == "SAVE") return &save;
  if (name == "CURR") return &curr;
  if (name == "VALID") return &valid;
  return nullptr;
}

std::string RecordBuffers::Get(const std::string& buffer, const std::string& table, const std::string& column) {
  std::string* text = Named(buffer);
  return text ? GetBufferText(*text, table, column) : kBufferAbsent;
}

std::string RecordBuffers::Set(const std::string& buffer, const std::string& table, const std::string& column,
                               const std::string& value) {
  std::string* text = Named(buffer);
  return text ? SetBufferText(*text, table, column, value) : "N";
}

}  // namespace appservices
