#include "design/generator/emitters/emit_support.h"

namespace generator::emitters {

void Emit::Trace(std::string_view text) const {
  trace += "\r\n";
  trace += text;
}

void Emit::Trace(std::string_view name, std::string_view label, std::string_view value) const {
  trace += "\r\n";
  trace += name;
  trace += ", ";
  trace += label;
  trace += " '";
  trace += value;
  trace += "'";
}

const std::string& Emit::ColDef(int link, int column) const {
  static const std::string kEmpty;
  if (link < 1 || link > d.ColDefIndex.Count()) return kEmpty;
  return d.ColDefIndex[link][column];
}

std::string TraceNumber(long long n) { return reader::NumberText(n); }

void Lines::Add(std::string_view line) {
  if (started_) text_ += "\r\n";
  started_ = true;
  text_ += line;
}

void Lines::AddAfterBreak(std::string_view line) {
  text_ += "\r\n";
  text_ += line;
  started_ = true;
}

std::string Lines::Take() {
  std::string text = std::move(text_);
  text_.clear();
  started_ = false;
  return text;
}

bool ChunkedLines::NextEntry() {
  ++entries_;
  if (entries_ > 50 * (chunks_ + 1)) {
    if (!out_.WriteLine(lines_.text())) {
      error_ = "Error during write to file ";
      return false;
    }
    lines_.Take();
    ++chunks_;
  }
  return true;
}

std::string GetVal(const Emit& e, const std::string& buffer, const std::string& table, const std::string& column,
                   const std::string& index) {
  return e.prefix() + "c_GetVal(\"" + buffer + "\", \"" + table + "\", \"" + column + "\", " + index + ")";
}

}  // namespace generator::emitters

namespace generator::emitters {

int FormDigit(const std::string& mode, std::string_view word) {
  if (mode.size() != word.size() + 1 || mode.compare(0, word.size(), word) != 0) return 0;
  const char c = mode.back();
  return c >= '1' && c <= '8' ? c - '0' : 0;
}

const std::string& ModDef(const reader::DesignIndexes& d, int n, int column) {
  static const std::string kEmpty;
  if (n < 1 || n > d.ModuleDefIndex.Count()) return kEmpty;
  return d.ModuleDefIndex[n][column];
}

}  // namespace generator::emitters
