// Structural checks of generated Basic for the generator's tests: the blocks
// of a file close in order, and no statement is left without its condition
// or operand.
#pragma once

#include <cctype>
#include <string>
#include <vector>

#include "platform/base/text.h"

namespace generator::testing {

inline bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
inline bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The code of a Basic file without its comments, one statement line per
// element (continued lines joined).
inline std::vector<std::string> CodeLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  std::string pending;
  for (const std::string& raw : lines) {
    std::string line;
    bool quoted = false;
    for (char c : raw) {
      if (c == '"') quoted = !quoted;
      if (c == '\'' && !quoted) break;
      line += c;
    }
    line = platform::Trim(line);
    if (line.size() >= 2 && line.substr(line.size() - 2) == " _") {
      pending += line.substr(0, line.size() - 1);
      continue;
    }
    out.push_back(pending + line);
    pending.clear();
  }
  return out;
}

// Checks that the blocks of a generated Basic file close in order: the
// controls of the form description (Begin ... End), then procedures, types,
// If, Select, With, For and Do blocks, and every Case arm stands directly
// inside a Select Case block. Returns an empty text or the first fault.
inline std::string BlockFault(const std::string& text) {
  std::vector<std::string> lines = platform::SplitLines(text);
  std::size_t i = 0;
  std::vector<std::string> open;
  if (!lines.empty() && (StartsWith(lines[0], "VERSION 4") || StartsWith(lines[0], "VERSION 5"))) {
    int depth = 0;
    for (; i < lines.size(); ++i) {
      const std::string t = platform::Trim(lines[i]);
      if (StartsWith(t, "Begin ")) ++depth;
      if (t == "End" && --depth == 0) break;
      if (depth < 0) return "form: End without Begin at line " + std::to_string(i + 1);
    }
    if (i == lines.size()) return "form description does not end";
    ++i;
  }
  std::vector<std::string> rest(lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end());
  for (std::string t : CodeLines(rest)) {
    for (const char* scope : {"Public ", "Private ", "Friend "})
      if (StartsWith(t, scope)) t = t.substr(std::string(scope).size());
    if (StartsWith(t, "Static ")) t = t.substr(7);
    auto close = [&](const std::string& kind) {
      if (open.empty() || open.back() != kind) return false;
      open.pop_back();
      return true;
    };
    std::string fault;
    if (StartsWith(t, "Sub ") || StartsWith(t, "Function ") || StartsWith(t, "Property ") || StartsWith(t, "Type "))
      open.push_back(t.substr(0, t.find(' ')));
    else if (t == "End Sub" || t == "End Function" || t == "End Property" || t == "End Type" || t == "End If" ||
             t == "End Select" || t == "End With") {
      if (!close(t.substr(4))) fault = t;
    } else if (StartsWith(t, "Select Case "))
      open.push_back("Select");
    else if (t == "Case" || StartsWith(t, "Case ") || StartsWith(t, "Case:")) {
      // A Case arm belongs directly to the innermost open block, which must
      // be a Select Case.
      if (open.empty() || open.back() != "Select") return "Case outside Select: " + t;
    } else if (StartsWith(t, "With "))
      open.push_back("With");
    else if (StartsWith(t, "For "))
      open.push_back("For");
    else if (t == "Next" || StartsWith(t, "Next "))
      fault = close("For") ? "" : t;
    else if (t == "Do" || StartsWith(t, "Do While ") || StartsWith(t, "Do Until "))
      open.push_back("Do");
    else if (t == "Loop" || StartsWith(t, "Loop "))
      fault = close("Do") ? "" : t;
    else if (StartsWith(t, "If ") && t.size() >= 5 && t.substr(t.size() - 5) == " Then")
      open.push_back("If");
    if (!fault.empty()) return "unmatched " + fault;
  }
  if (!open.empty()) return "not closed: " + open.back();
  return {};
}

// True when every string literal of a statement line ends, with its inner
// double quotes doubled: a literal that runs to the end of the line or is
// followed directly by a letter or digit ("say "hi"") is not.
inline bool LiteralsClosed(const std::string& t) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '"') continue;
    for (++i;; ++i) {
      if (i >= t.size()) return false;
      if (t[i] != '"') continue;
      if (i + 1 < t.size() && t[i + 1] == '"') {
        ++i;
        continue;
      }
      break;
    }
    if (i + 1 < t.size() && std::isalnum(static_cast<unsigned char>(t[i + 1]))) return false;
  }
  return true;
}

// The first statement of generated Basic that lacks a part: an If without
// its condition, an argument or operand left out, a string literal that is
// not closed. Returns an empty text or the statement.
inline std::string IncompleteStatement(const std::string& text) {
  for (const std::string& t : CodeLines(platform::SplitLines(text))) {
    const bool fault = !LiteralsClosed(t) || t.find("If  Then") != std::string::npos ||
                       t.find("If () Then") != std::string::npos || t.find("( )") != std::string::npos ||
                       t.find(", )") != std::string::npos || t.find("(, ") != std::string::npos ||
                       t.find(", ,") != std::string::npos || t.find("  Then") != std::string::npos ||
                       EndsWith(t, " =") || EndsWith(t, " <>") || EndsWith(t, " And") || EndsWith(t, " Or") ||
                       t.find("= )") != std::string::npos || t.find("> )") != std::string::npos;
    if (fault) return t;
  }
  return {};
}

// The first line of a form description that is no Begin, End, BeginProperty
// or EndProperty line and no property line "Name = value" with a value; an
// empty text when every line is well formed or the text has no form
// description.
inline std::string FormPropertyFault(const std::string& text) {
  std::vector<std::string> lines = platform::SplitLines(text);
  if (lines.empty() || !(StartsWith(lines[0], "VERSION 4") || StartsWith(lines[0], "VERSION 5"))) return {};
  int depth = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string t = platform::Trim(lines[i]);
    if (StartsWith(t, "Begin ")) {
      ++depth;
      continue;
    }
    if (t == "End") {
      if (--depth == 0) return {};
      continue;
    }
    if (StartsWith(t, "BeginProperty ") || t == "EndProperty") continue;
    const std::size_t eq = t.find('=');
    if (depth == 0 && StartsWith(t, "Object")) continue;
    if (eq == std::string::npos || eq == 0 || platform::Trim(t.substr(0, eq)).find(' ') != std::string::npos ||
        platform::Trim(t.substr(eq + 1)).empty())
      return "line " + std::to_string(i + 1) + ": " + t;
  }
  return {};
}

}  // namespace generator::testing
