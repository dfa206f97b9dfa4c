#include "design/builder/appservices/condition_check.h"

#include <cstddef>

namespace appservices {

namespace {

bool Comparison(char c) { return c == '=' || c == '<' || c == '>'; }
bool Joining(char c) { return c == '/' || c == '&'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

// One check: positions are 0-based here; at(i) is '\0' past the end.
class Checker {
 public:
  Checker(const std::string& text, char kind) : t_(text), kind_(kind) {}

  // The refusal message, or empty when the condition passes.
  std::string Run() {
    if (std::string m = PreCheck(); !m.empty()) return m;
    std::size_t i = 0;
    if (kind_ == '1' || kind_ == '3') {
      const char c = at(0);
      if (c != '!' && !Comparison(c)) return "First character is wrong.";
    } else {
      if (at(0) != '@') return "Must begin with '@'.";
      if (at(1) == '.') return "'.' not allowed after '@'.";
      if (std::string m = Operand(0, false, i); !m.empty()) return m;
    }
    while (i < t_.size()) {
      const char c = t_[i];
      if (c == '!') {
        if (negated_) return "'!' found in wrong place.";
        if (kind_ == '1' && i > 0 && !Joining(t_[i - 1])) return "No left operand allowed.";
        negated_ = true;
        awaiting_ = false;
        ++i;
      } else if (Comparison(c)) {
        if (kind_ == '1' && i > 0 && !Joining(t_[i - 1]) && t_[i - 1] != '!') return "No left operand allowed.";
        awaiting_ = false;
        std::size_t next = i;
        if (std::string m = Operand(i, true, next); !m.empty()) return m;
        negated_ = false;
        i = next;
      } else if (Joining(c)) {
        const bool slash = c == '/';
        if (negated_ || awaiting_ || (slash ? ampersand_ : slash_))
          return slash ? "'/' found in wrong place." : "'&' found in wrong place.";
        (slash ? slash_ : ampersand_) = true;
        if (kind_ == '2') {
          if (at(i + 1) != '@') return slash ? "'@' must be entered after '/'." : "'@' must be entered after '&'.";
          std::size_t next = i;
          if (std::string m = Operand(i, false, next); !m.empty()) return m;
          i = next;
        } else {
          ++i;
        }
        negated_ = false;
        awaiting_ = true;
      } else {
        ++i;
      }
    }
    if (awaiting_ || empty_right_) return "No operand found after '=', '>', '< ', '/' or '&'.";
    if (type_ == 'a' && (t_.back() != '\'' || t_.size() - 1 == apostrophe_))
      return "Alpha constant must end with apostrophe.";
    return "";
  }

 private:
  char at(std::size_t i) const { return i < t_.size() ? t_[i] : '\0'; }

  std::string PreCheck() const {
    switch (kind_) {
      case '1':
        for (std::size_t i = 0; i < t_.size(); ++i) {
          if (t_[i] == '\'') return "Apostrophe not allowed.";
          if (t_[i] == '@' && i == 0) return "'@' not allowed in first pos.";
          if (t_[i] == '@' && Joining(t_[i - 1])) return "'@' not allowed after '/' or '&'.";
        }
        return "";
      case '2':
        for (char c : t_)
          if (Comparison(c)) return "";
        return "No '=', '<' or '>' found.";
      case '3':
        for (char c : t_)
          if (c == '@' || c == '.' || Joining(c)) return "'@', '.', '/' or '&' not allowed.";
        return "";
      default:
        return "Wrong type of call.";
    }
  }

  // Scans the operand that follows position p; `next` becomes the position
  // of the character that ended it (or the end).
  std::string Operand(std::size_t p, bool right, std::size_t& next) {
    type_ = 0;
    empty_right_ = right;
    std::size_t first = p + 1;
    if (at(p + 1) == '@') {
      if (at(p + 2) == '.') return "'.' found after '@'.";
      first = p + 2;
    } else if (right && kind_ == '2') {
      const char c = at(first);
      if (c == '\'') {
        type_ = 'a';
        apostrophe_ = first;
      } else if (Digit(c)) {
        type_ = 'n';
      } else if (!(c == '!' || Comparison(c) || Joining(c))) {
        return "Alpha constant requires apostrophe characters.";
      }
    }
    std::size_t i = first;
    for (; i < t_.size(); ++i) {
      const char c = t_[i];
      if (!right) {
        if (c == '!' || Comparison(c)) {
          if (i == first) return "No left operand found.";
          break;
        }
        // A joining sign or a second "@" inside a column name.
        if (Joining(c) || c == '@') return "Invalid column name.";
      } else {
        if (Joining(c)) {
          if (type_ == 'a' && t_[i - 1] != '\'') return "Alpha constant must end with apostrophe.";
          type_ = 0;
          if (i == first) return "No right operand found.";
          break;
        }
        if (c == '!' || Comparison(c) || c == '@') return "After right operand only '/' or '&' are allowed.";
        if (type_ == 'n' && !Digit(c)) return "Only 0-9 in a numeric constant.";
        if (type_ == 'a' && c == '\'' && i > apostrophe_ && t_[i - 1] == '\'') return "Too many apostrophes.";
      }
      empty_right_ = false;
    }
    const std::size_t before = i - 1;
    if (before < t_.size() && t_[before] == '.') return "No column name found after '.'.";
    next = i;
    return "";
  }

  const std::string& t_;
  char kind_;
  bool negated_ = false, awaiting_ = false, slash_ = false, ampersand_ = false, empty_right_ = false;
  char type_ = 0;  // 0 none, 'n' numeric, 'a' alpha constant
  std::size_t apostrophe_ = 0;
};

}  // namespace

void bldrCheckCondition(const std::string& condition, const std::string& kind, int& ok, std::string& message) {
  message = " ";
  ok = 1;
  if (condition.empty()) return;
  const char k = kind.size() == 1 ? kind[0] : '?';
  const std::string refusal = Checker(condition, k).Run();
  if (!refusal.empty()) {
    ok = 0;
    message = refusal;
  }
}

}  // namespace appservices
