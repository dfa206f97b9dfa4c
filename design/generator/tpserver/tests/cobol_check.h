// Structural checks of generated COBOL in the terminal format of the
// servers (comment lines begin with "*"): program files have their
// divisions in order, paragraphs, balanced IF/EVALUATE scopes and every
// EXEC SQL closed by END-EXEC; copy books are record descriptions.
#pragma once

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace generator::tpserver::testing {

inline std::vector<std::string> CobolLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The words of a line outside string literals, in upper case.
inline std::vector<std::string> CobolWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  for (char c : line) {
    if (c == '"' || c == '\'') quoted = !quoted;
    if (quoted || c == '"' || c == '\'' || c == ' ' || c == '\t' || c == '.' || c == ',' || c == '(' || c == ')') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      continue;
    }
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// An empty text, or the first fault of a program file.
inline std::string CobolProgramFault(const std::string& text) {
  const std::vector<std::string> lines = CobolLines(text);
  int programs = 0, if_depth = 0, evaluate_depth = 0, paragraphs = 0;
  bool in_sql = false, in_procedure = false;
  std::string stage;  // the last division seen
  std::map<std::string, int> paragraph_names;
  const std::regex paragraph(R"(^[A-Za-z0-9][A-Za-z0-9_-]*\.$)");
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    const std::string at = " (line " + std::to_string(n + 1) + ")";
    if (line.empty() || line[0] == '*') continue;
    const std::vector<std::string> w = CobolWords(line);
    if (w.empty()) continue;
    if (w.size() >= 2 && w[1] == "DIVISION") {
      static const std::vector<std::string> order = {"IDENTIFICATION", "ENVIRONMENT", "DATA", "PROCEDURE"};
      if (w[0] == "IDENTIFICATION") {
        if (!stage.empty() && stage != "END") return "a program without END PROGRAM before" + at;
        ++programs;
        in_procedure = false;
      } else {
        auto was = std::find(order.begin(), order.end(), stage), now = std::find(order.begin(), order.end(), w[0]);
        if (now == order.end() || was == order.end() || now <= was) return "division out of order" + at;
      }
      stage = w[0];
      in_procedure = stage == "PROCEDURE";
      continue;
    }
    if (w[0] == "END" && w.size() >= 2 && w[1] == "PROGRAM") {
      if (stage != "PROCEDURE") return "END PROGRAM outside a program" + at;
      stage = "END";
      continue;
    }
    if (line[0] != ' ' && line[0] != '\t') {
      // Area A: a header, an entry of level 01/77, or a paragraph.
      if (in_procedure) {
        if (!std::regex_match(line, paragraph)) return "not a paragraph header: " + line + at;
        if (++paragraph_names[w[0]] > 1) return "paragraph twice: " + w[0] + at;
        ++paragraphs;
      }
      continue;
    }
    for (std::size_t i = 0; i < w.size(); ++i) {
      const std::string& x = w[i];
      if (x == "EXEC" && i + 1 < w.size() && w[i + 1] == "SQL") {
        if (in_sql) return "EXEC SQL inside EXEC SQL" + at;
        in_sql = true;
      } else if (x == "END-EXEC") {
        if (!in_sql) return "END-EXEC without EXEC SQL" + at;
        in_sql = false;
      } else if (in_sql) {
        continue;
      } else if (x == "IF") {
        ++if_depth;
      } else if (x == "END-IF") {
        if (--if_depth < 0) return "END-IF without IF" + at;
      } else if (x == "EVALUATE") {
        ++evaluate_depth;
      } else if (x == "END-EVALUATE") {
        if (--evaluate_depth < 0) return "END-EVALUATE without EVALUATE" + at;
      }
    }
    if (!in_procedure && !in_sql && line.find_last_not_of(' ') != std::string::npos &&
        line[line.find_last_not_of(' ')] != '.' && !std::regex_search(line, std::regex("^\\s+(EXEC|END-EXEC)")))
      return "data entry without its period" + at;
  }
  if (in_sql) return "EXEC SQL without END-EXEC";
  if (if_depth != 0) return "IF without END-IF";
  if (evaluate_depth != 0) return "EVALUATE without END-EVALUATE";
  if (programs == 0) return "no IDENTIFICATION DIVISION";
  if (stage != "PROCEDURE" && stage != "END") return "no PROCEDURE DIVISION";
  if (paragraphs == 0) return "no paragraph";
  return {};
}

// An empty text, or the first fault of a copy book: every entry a level
// number, a name, an optional OCCURS clause (a table of groups), an optional
// PIC/USAGE clause (digits after the point may follow scaling positions) and
// a period; a group item followed by a higher level.
inline std::string CobolCopyBookFault(const std::string& text) {
  const std::vector<std::string> lines = CobolLines(text);
  const std::regex entry(
      R"(^\s*(0[1-9]|[1-4][0-9]|77)\s+[A-Za-z][A-Za-z0-9_-]*(\s+OCCURS\s+\d+\s+TIMES(\s+INDEXED BY\s+[A-Za-z][A-Za-z0-9_-]*)?)?(\s+PIC\s+S?([X9]+(\(\d+\))?)?(V(P(\(\d+\))?)?9(\(\d+\))?)?)?(\s+USAGE IS)?(\s+COMP(-1|-2)?)?\s*\.$)");
  int pending_group = -1;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    if (line.empty() || line[0] == '*') continue;
    const std::string at = " (line " + std::to_string(n + 1) + ")";
    std::smatch m;
    if (!std::regex_match(line, m, entry)) return "not a record entry: " + line + at;
    const int level = std::stoi(m[1]);
    if (pending_group >= 0 && level <= pending_group) return "group item without items" + at;
    const bool group = line.find("PIC") == std::string::npos && line.find("COMP") == std::string::npos;
    pending_group = group ? level : -1;
  }
  if (pending_group >= 0) return "group item without items at the end";
  return {};
}

}  // namespace generator::tpserver::testing
