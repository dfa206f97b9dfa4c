#include "design/builder/appservices/condition_check.h"

#include <cstddef>
#include <string_view>

namespace appservices {

namespace {

constexpr std::string_view kNoOperand = "No operand found after '=', '>', '< ', '/' or '&'.";

bool In(char c, std::string_view set) { return c != '\0' && set.find(c) != std::string_view::npos; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

// One check: positions are 0-based here; At gives '\0' past the end.
class Checker {
 public:
  Checker(const std::string& text, char kind) : s_(text), kind_(kind) {}

  // The refusal text, or empty when the condition passes.
  std::string Run() {
    if (!PreCheck()) return why_;
    std::size_t i = 0;
    if (kind_ == '2') {
      if (At(0) != '@') return "Must begin with '@'.";
      if (At(1) == '.') return "'.' not allowed after '@'.";
      if (!Operand(0, false, i)) return why_;
    } else if (!In(At(0), "!=<>")) {
      return "First character is wrong.";
    }
    while (i < s_.size()) {
      const char c = s_[i];
      if (c == '!') {
        if (negated_) return "'!' found in wrong place.";
        if (kind_ == '1' && i > 0 && !In(s_[i - 1], "/&")) return "No left operand allowed.";
        negated_ = true;
        awaiting_ = false;
        ++i;
      } else if (In(c, "=<>")) {
        if (kind_ == '1' && i > 0 && !In(s_[i - 1], "/&!")) return "No left operand allowed.";
        awaiting_ = false;
        if (!Operand(i, true, i)) return why_;
        negated_ = false;
      } else if (c == '/' || c == '&') {
        const bool slash = c == '/';
        if (negated_ || awaiting_ || (slash ? ampersand_ : slash_))
          return slash ? "'/' found in wrong place." : "'&' found in wrong place.";
        (slash ? slash_ : ampersand_) = true;
        if (kind_ == '2') {
          if (At(i + 1) != '@') return slash ? "'@' must be entered after '/'." : "'@' must be entered after '&'.";
          if (!Operand(i, false, i)) return why_;
        } else {
          ++i;
        }
        negated_ = false;
        awaiting_ = true;
      } else {
        ++i;
      }
    }
    if (awaiting_ || empty_right_) return std::string(kNoOperand);
    if (type_ == kAlpha && (s_.back() != '\'' || s_.size() - 1 == apostrophe_))
      return "Alpha constant must end with apostrophe.";
    return "";
  }

 private:
  enum Type { kNone, kNumeric, kAlpha };

  char At(std::size_t i) const { return i < s_.size() ? s_[i] : '\0'; }

  bool Refuse(std::string why) {
    why_ = std::move(why);
    return false;
  }

  bool PreCheck() {
    switch (kind_) {
      case '1':
        for (std::size_t i = 0; i < s_.size(); ++i) {
          if (s_[i] == '\'') return Refuse("Apostrophe not allowed.");
          if (s_[i] == '@' && i == 0) return Refuse("'@' not allowed in first pos.");
          if (s_[i] == '@' && In(s_[i - 1], "/&")) return Refuse("'@' not allowed after '/' or '&'.");
        }
        return true;
      case '2':
        for (char c : s_)
          if (In(c, "=<>")) return true;
        return Refuse("No '=', '<' or '>' found.");
      case '3':
        for (char c : s_)
          if (In(c, "@./&")) return Refuse("'@', '.', '/' or '&' not allowed.");
        return true;
      default:
        return Refuse("Wrong type of call.");
    }
  }

  // Scans the operand that follows position p (a comparison sign for a
  // right operand; a joining sign or the leading "@" for a left operand);
  // `end` becomes the position of the character that ended it.
  bool Operand(std::size_t p, bool right, std::size_t& end) {
    type_ = kNone;
    empty_right_ = right;
    std::size_t first = p + 1;
    if (At(p + 1) == '@') {
      if (At(p + 2) == '.') return Refuse("'.' found after '@'.");
      first = p + 2;
    } else if (right && kind_ == '2') {
      const char c = At(first);
      if (c == '\'') {
        type_ = kAlpha;
        apostrophe_ = first;
      } else if (Digit(c)) {
        type_ = kNumeric;
      } else if (!In(c, "!=><&/")) {
        return Refuse("Alpha constant requires apostrophe characters.");
      }
    }
    std::size_t i = first;
    for (; i < s_.size(); ++i) {
      const char c = s_[i];
      if (!right) {
        if (In(c, "!=<>")) {
          if (i == first) return Refuse("No left operand found.");
          break;
        }
        // A column name holds no joining sign and no further "@".
        if (In(c, "/&@")) return Refuse("'/', '&' or '@' not allowed in a column name.");
      } else {
        if (c == '/' || c == '&') {
          if (type_ == kAlpha && s_[i - 1] != '\'') return Refuse("Alpha constant must end with apostrophe.");
          type_ = kNone;
          if (i == first) return Refuse("No right operand found.");
          break;
        }
        if (In(c, "!=<>@")) return Refuse("After right operand only '/' or '&' are allowed.");
        if (type_ == kNumeric && !Digit(c)) return Refuse("Only 0-9 in a numeric constant.");
        if (type_ == kAlpha && c == '\'' && i > apostrophe_ && s_[i - 1] == '\'') return Refuse("Too many apostrophes.");
      }
      empty_right_ = false;
    }
    if (i > 0 && s_[i - 1] == '.') return Refuse("No column name found after '.'.");
    end = i;
    return true;
  }

  const std::string& s_;
  const char kind_;
  std::string why_ = " ";
  bool negated_ = false, awaiting_ = false, slash_ = false, ampersand_ = false, empty_right_ = false;
  Type type_ = kNone;
  std::size_t apostrophe_ = 0;
};

}  // namespace

void bldrCheckCondition(const std::string& condition, const std::string& kind, int& ok, std::string& message) {
  message = " ";
  ok = 1;
  if (condition.empty()) return;
  const std::string why = Checker(condition, kind.size() == 1 ? kind[0] : '\0').Run();
  if (why.empty()) return;
  ok = 0;
  message = why;
}

}  // namespace appservices
