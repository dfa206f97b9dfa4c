// Structural checks of generated Basic for the generator's tests: the blocks
// of a file close in order, and no statement is left without its condition
// or operand.
#pragma once

#include <cctype>
#include <map>
#include <optional>
#include <set>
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
// Checks the lines of a generated Basic file as Visual Basic reads them: none
// is longer than 1,023 characters, no statement goes on over more than 24
// continued lines, and no comment ends in " _", which would make the next
// line part of the comment. Returns an empty text or the first fault.
inline std::string BasicLineFault(const std::string& text) {
  const std::vector<std::string> lines = platform::SplitLines(text);
  std::size_t continued = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& raw = lines[i];
    const std::string where = " at line " + std::to_string(i + 1);
    if (raw.size() > 1023) return std::to_string(raw.size()) + " characters" + where;
    bool quoted = false, comment = false;
    for (char c : raw) {
      if (c == '"') quoted = !quoted;
      if (c == '\'' && !quoted) {
        comment = true;
        break;
      }
    }
    const std::string t = platform::Trim(raw);
    if (comment && (t == "_" || EndsWith(t, " _") || EndsWith(t, "\t_"))) return "a comment goes on" + where;
    continued = !comment && EndsWith(t, " _") ? continued + 1 : 0;
    if (continued > 24) return "more than 24 continued lines" + where;
  }
  return "";
}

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

// --- procedure calls of a module ---------------------------------------------

inline bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

inline std::string LowerAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The statement with the text of its string literals blanked out (the quotes
// stay), so that a name inside a literal is not taken for code.
inline std::string WithoutLiterals(const std::string& t) {
  std::string out = t;
  bool quoted = false;
  for (char& c : out) {
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (quoted) c = ' ';
  }
  return out;
}

// The arguments between the parenthesis at `open` and its partner, counted
// at the outer level; nullopt when it does not close.
inline std::optional<std::vector<std::string>> ArgumentsAt(const std::string& t, std::size_t open) {
  std::vector<std::string> args;
  std::string current;
  int depth = 0;
  for (std::size_t i = open; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '(' && depth++ == 0) continue;
    if (c == ')' && --depth == 0) {
      args.push_back(platform::Trim(current));
      if (args.size() == 1 && args[0].empty()) args.clear();
      return args;
    }
    if (c == ',' && depth == 1) {
      args.push_back(platform::Trim(current));
      current.clear();
      continue;
    }
    current += c;
  }
  return std::nullopt;
}

// The arguments of a call written without parentheses ("name a, b"), up to
// the end of the statement.
inline std::vector<std::string> BareArguments(const std::string& rest) {
  std::vector<std::string> args;
  std::string current;
  int depth = 0;
  for (char c : rest) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) {
      args.push_back(platform::Trim(current));
      current.clear();
      continue;
    }
    current += c;
  }
  if (!platform::Trim(current).empty() || !args.empty()) args.push_back(platform::Trim(current));
  return args;
}

struct ProcedureShape {
  std::size_t required = 0, most = 0;  // ParamArray makes `most` unbounded
  bool any_number = false;
  std::string file;
};

// Takes the first word off `t` when it is one of `words` (with a blank after
// it); true when it did.
inline bool TakeWord(std::string& t, std::initializer_list<const char*> words) {
  for (const char* w : words) {
    const std::string word = std::string(w) + " ";
    if (t.size() > word.size() && LowerAscii(t.substr(0, word.size())) == LowerAscii(word)) {
      t = platform::Trim(t.substr(word.size()));
      return true;
    }
  }
  return false;
}

// Checks the procedures that the files of one generated module call by a
// name beginning with the module's prefix: each must be defined in one of
// the files ("Sub", "Function", "Property", or "Declare"), and called with
// a number of arguments that its definition takes. Names that the files
// declare as variables, arrays, constants, forms or classes are no calls.
// A name that goes on in lower case after the prefix and its file letter
// is an array or variable (the generated code names its form instances and
// record buffers so: "ordb_form(i)", "ordb_data(i)", "ord1_save(i)") and
// must be declared in one of the files; procedures go on with a capital
// ("ordc_GetVal"). Returns every fault, one a line.
inline std::vector<std::string> PrefixedCallFaults(const std::map<std::string, std::string>& files,
                                                   const std::string& module_prefix) {
  const std::string prefix = LowerAscii(module_prefix);
  std::map<std::string, ProcedureShape> procedures;
  std::set<std::string> declared;
  std::map<std::string, std::vector<std::string>> code;
  for (const auto& [name, text] : files) {
    std::vector<std::string>& lines = code[name];
    for (const std::string& raw : CodeLines(platform::SplitLines(text))) lines.push_back(WithoutLiterals(raw));
    for (const std::string& raw : platform::SplitLines(text)) {
      const std::string t = platform::Trim(raw);
      if (StartsWith(t, "Begin VB.Form ") || StartsWith(t, "Begin VB.MDIForm "))
        declared.insert(LowerAscii(platform::Trim(t.substr(t.find("Form ") + 5))));
      if (StartsWith(t, "Attribute VB_Name = \"")) {
        const std::string n = t.substr(21);
        declared.insert(LowerAscii(n.substr(0, n.find('"'))));
      }
    }
    for (const std::string& line : lines) {
      std::string t = line;
      while (TakeWord(t, {"Public", "Private", "Friend", "Static", "Global"})) {
      }
      const bool declare = TakeWord(t, {"Declare"});
      const bool proc = TakeWord(t, {"Sub", "Function"}) ||
                        (TakeWord(t, {"Property"}) && TakeWord(t, {"Get", "Let", "Set"}));
      if (proc) {
        std::size_t end = 0;
        while (end < t.size() && IsNameChar(t[end])) ++end;
        ProcedureShape shape;
        shape.file = name;
        const std::size_t open = t.find('(', end);
        if (open != std::string::npos && platform::Trim(t.substr(end, open - end)).find(' ') == std::string::npos) {
          for (std::string param : ArgumentsAt(t, open).value_or(std::vector<std::string>{})) {
            if (TakeWord(param, {"ParamArray"})) {
              shape.any_number = true;
              continue;
            }
            ++shape.most;
            if (!TakeWord(param, {"Optional"})) shape.required = shape.most;
          }
        } else if (declare) {
          // "Declare Function f Lib "x" (a, b)": the list follows the library.
          const std::size_t list = t.find('(');
          if (list != std::string::npos)
            shape.required = shape.most = ArgumentsAt(t, list).value_or(std::vector<std::string>{}).size();
        }
        procedures[LowerAscii(t.substr(0, end))] = shape;
        continue;
      }
      std::string d = line;
      std::string type = t;
      if (TakeWord(type, {"Type", "Enum"})) declared.insert(LowerAscii(platform::Trim(type)));
      if (TakeWord(d, {"Dim", "ReDim", "Global", "Public", "Private", "Static", "Const"})) {
        TakeWord(d, {"Preserve", "WithEvents"});
        for (std::string part : BareArguments(d)) {
          std::size_t end = 0;
          while (end < part.size() && IsNameChar(part[end])) ++end;
          if (end > 0) declared.insert(LowerAscii(part.substr(0, end)));
        }
      }
    }
  }

  std::vector<std::string> faults;
  std::set<std::string> reported;
  auto report = [&](const std::string& fault) {
    if (reported.insert(fault).second) faults.push_back(fault);
  };
  for (const auto& [file, lines] : code) {
    for (const std::string& line : lines) {
      std::string head = line;
      while (TakeWord(head, {"Public", "Private", "Friend", "Static", "Global"})) {
      }
      if (TakeWord(head, {"Sub", "Function", "Declare"}) || TakeWord(head, {"Property"})) continue;
      const std::string lower = LowerAscii(line);
      for (std::size_t at = lower.find(prefix); at != std::string::npos; at = lower.find(prefix, at + 1)) {
        if (at > 0 && (IsNameChar(line[at - 1]) || line[at - 1] == '.' || line[at - 1] == '!')) continue;
        std::size_t end = at;
        while (end < line.size() && IsNameChar(line[end])) ++end;
        const std::string name = LowerAscii(line.substr(at, end - at));
        const std::size_t underscore = name.find('_', prefix.size());
        if (underscore == std::string::npos || underscore + 1 >= name.size() || declared.count(name) > 0) continue;
        const char first = line[at + underscore + 1];
        if (std::islower(static_cast<unsigned char>(first))) {
          report(file + ": " + line.substr(at, end - at) + " is used but declared in none of the files");
          continue;
        }
        std::size_t next = end;
        while (next < line.size() && line[next] == ' ') ++next;
        const bool called = at >= 5 && LowerAscii(line.substr(at - 5, 5)) == "call ";
        std::optional<std::vector<std::string>> args;
        if (next < line.size() && line[next] == '(') {
          args = ArgumentsAt(line, next);
        } else if (called || at == 0) {
          // "Call name", or a statement "name a, b"; "name = value" assigns
          // a function's result.
          if (next < line.size() && (line[next] == '=' || line[next] == '.' || line[next] == '!')) continue;
          args = BareArguments(line.substr(next));
        } else {
          continue;
        }
        const std::string shown = line.substr(at, end - at);
        const auto def = procedures.find(name);
        if (def == procedures.end()) {
          report(file + ": " + shown + " is called but defined in none of the files");
          continue;
        }
        if (!args) continue;
        const ProcedureShape& shape = def->second;
        const std::size_t n = args->size();
        if (n < shape.required || (!shape.any_number && n > shape.most))
          report(file + ": " + shown + " is called with " + std::to_string(n) + " arguments, " + def->second.file +
                 " defines it with " + std::to_string(shape.most));
      }
    }
  }
  return faults;
}

}  // namespace generator::testing
