#include "design/generator/driver/code_text.h"

namespace generator {

namespace {

// Whether a marker of the generator or a tag could begin across text[i - 1]
// and text[i]: the markers all hold "(* _" or the dots of "_Z<name>.._" and
// "_..Z<name>_"; with `tags`, a "<" could begin a tag ("</SCRIPT>",
// "<!-- SubBegin", "<OBJECT ID=") of the layout and page files, whose
// scripts are Basic.
bool MarkerSplit(std::string_view text, std::size_t i, bool tags = true) {
  if (i == 0 || i >= text.size()) return false;
  const char a = text[i - 1], b = text[i];
  if (a == '(' && b == '*') return true;
  if (a == '.' && b == '.')
    return (i >= 2 && text[i - 2] == '_') || (i + 1 < text.size() && text[i + 1] == '_');
  return tags && a == '<';
}

// A byte that continues a UTF-8 sequence: no literal is split before it.
bool Continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The text as `write` puts each character (it may take a second one, the LF
// of a CR LF), with a "\" between the characters of a marker.
template <class Write>
std::string Commented(std::string_view text, bool tags, Write write) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (MarkerSplit(text, i, tags)) out += '\\';
    write(out, text, i);
  }
  return out;
}

}  // namespace

std::string BasicLiteral(std::string_view text) {
  std::string body;
  std::size_t on_line = 1;  // the characters of the current piece
  bool split = false;
  auto add = [&](const std::string& piece, bool may_break) {
    if (may_break && on_line + piece.size() + 1 > kLongestLineText) {
      body += "\" & _\r\n    \"";
      on_line = 1;
      split = true;
    }
    body += piece;
    on_line += piece.size();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      // A literal cannot hold a line break: the literal is closed, the
      // break joined in by its constant and a new literal opened.
      const bool crlf = c == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
      add(crlf ? "\" & vbCrLf & \"" : c == '\r' ? "\" & vbCr & \"" : "\" & vbLf & \"", true);
      if (crlf) ++i;
      continue;
    }
    if (MarkerSplit(text, i)) add("\" & \"", true);
    add(c == '"' ? "\"\"" : std::string(1, c), !Continues(c));
  }
  // A literal over several lines begins on a line of its own, so that the
  // statement's first line and the line of its last piece keep room for
  // the statement's other words.
  if (split) return "\"\" & _\r\n    \"" + body + "\"";
  return "\"" + body + "\"";
}

std::string BasicPropertyValue(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string BasicComment(std::string_view text) {
  std::string out = Commented(text, true, [](std::string& o, std::string_view t, std::size_t& i) {
    if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') {
      o += "\\r\\n";
      ++i;
    } else if (t[i] == '\r') {
      o += "\\r";
    } else if (t[i] == '\n') {
      o += "\\n";
    } else {
      o += t[i];
    }
  });
  std::size_t end = out.find_last_not_of(" \t");
  if (end != std::string::npos && out[end] == '_') out.insert(end, "\\");
  return out;
}

std::string HtmlText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '"')
      out += "&quot;";
    else if (c == '\'')
      out += "&#39;";
    else if (c == '\r' || c == '\n' || MarkerSplit(text, i, false))
      out += "&#" + std::to_string(static_cast<int>(c)) + ";";
    else
      out += c;
  }
  return out;
}

std::string CLiteral(std::string_view text) {
  static const char kOctal[] = "01234567";
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7f || MarkerSplit(text, i, false)) {
      // Three octal digits: a digit after it is not taken into the escape.
      out += '\\';
      out += kOctal[u >> 6];
      out += kOctal[(u >> 3) & 7];
      out += kOctal[u & 7];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string BlockCommentText(std::string_view text) {
  return Commented(text, false, [](std::string& o, std::string_view t, std::size_t& i) {
    const char c = t[i];
    const bool next_closes = i + 1 < t.size() && ((c == '*' && t[i + 1] == '/') || (c == '/' && t[i + 1] == '*'));
    if (c == '\r')
      o += "\\r";
    else if (c == '\n')
      o += "\\n";
    else if (next_closes)
      o += std::string(1, c) + "\\";
    else
      o += c;
  });
}

bool ReadsAsMarker(std::string_view text) {
  for (std::size_t i = 1; i < text.size(); ++i)
    if (MarkerSplit(text, i, false)) return true;
  return false;
}

std::string CodeTextLengthFault(std::string_view what, std::string_view text) {
  const std::string literal = BasicLiteral(text);
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = literal.find("& _\r\n", at)) != std::string::npos; ++at) ++lines;
  if (lines <= kMostLiteralLines) return "";
  return std::string(what) + " is " + std::to_string(text.size()) +
         " characters long, longer than a statement of generated code can hold.";
}

std::string LineTextLengthFault(std::string_view what, std::string_view text) {
  const std::size_t length = BasicPropertyValue(text).size() - 2;
  if (length <= kLongestLineText) return "";
  return std::string(what) + " is " + std::to_string(text.size()) +
         " characters long, longer than the " + std::to_string(kLongestLineText) +
         " characters that its line of generated code can hold.";
}

}  // namespace generator
