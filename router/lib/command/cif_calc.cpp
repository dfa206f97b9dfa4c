// Monitor calculations: an expression over counters, numbers and text
// constants compiled once into a postfix list, evaluated at every sample
// as a number or as a text.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "router/lib/command/cdu.h"
#include "router/lib/command/cif_internal.h"
#include "router/lib/command/cif_monitor.h"

namespace {

class Compiler {
 public:
  explicit Compiler(const char* text) : s_(text ? text : "") { calc_ = {}; }

  _calculation_type Run() {
    Expression();
    if (!failed_) {
      SkipBlanks();
      if (pos_ < s_.size()) Fail(QBX_STS_SUPCHAEND, s_.substr(pos_));
    }
    std::snprintf(calc_.formula, sizeof calc_.formula, "%s", formula_.c_str());
    if (failed_) calc_.nr_operations = 0;
    return calc_;
  }

 private:
  void SkipBlanks() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
  }
  void Fail(qbx_status_t code, const std::string& arg) {
    if (failed_) return;
    failed_ = true;
    cif_error_message(code, arg.c_str(), -1);
  }
  void Expected(const char* what) {
    if (failed_) return;
    SkipBlanks();
    if (pos_ >= s_.size()) {
      failed_ = true;
      cif_error_message(QBX_STS_UNEXPEND, what, -1);
    } else {
      failed_ = true;
      cif_error_message(QBX_STS_EXPSYNILL, what, s_.substr(pos_).c_str(), -1);
    }
  }
  void Emit(const _operation_type& op) {
    if (failed_) return;
    if (calc_.nr_operations >= CIFCALC_MAX_OPERATIONS || formula_.size() > sizeof calc_.formula - 1) {
      Fail(QBX_STS_EXPTOOCOM, formula_);
      return;
    }
    calc_.operation[calc_.nr_operations++] = op;
  }
  void EmitCode(int code) {
    _operation_type op{};
    op.operation_class = code;
    Emit(op);
  }

  void Expression() {
    Term();
    while (!failed_) {
      SkipBlanks();
      if (pos_ >= s_.size() || !std::strchr("-+!&|<>=", s_[pos_])) return;
      char c = s_[pos_++];
      char n = pos_ < s_.size() ? s_[pos_] : '\0';
      int code;
      std::string text(1, c);
      switch (c) {
        case '+': code = CALC_ADD; break;
        case '-': code = CALC_SUBTRACT; break;
        case '&': code = CALC_AND; break;
        case '|': code = CALC_OR; break;
        case '=': code = CALC_EQUAL; break;
        case '!':
          code = n == '=' ? CALC_NOT_EQUAL : CALC_OR;
          break;
        case '<':
          code = n == '=' ? CALC_LESS_EQUAL : n == '>' ? CALC_NOT_EQUAL : CALC_LESS;
          break;
        default:  // '>'
          code = n == '=' ? CALC_GREATER_EQUAL : CALC_GREATER;
          break;
      }
      if ((c == '!' || c == '<' || c == '>') && n == '=') text += s_[pos_++];
      else if (c == '<' && n == '>') text += s_[pos_++];
      formula_ += text;
      Term();
      EmitCode(code);
    }
  }

  void Term() {
    Factor();
    while (!failed_) {
      SkipBlanks();
      if (pos_ >= s_.size() || (s_[pos_] != '*' && s_[pos_] != '/')) return;
      char c = s_[pos_++];
      formula_ += c;
      Factor();
      EmitCode(c == '*' ? CALC_MULTIPLY : CALC_DIVIDE);
    }
  }

  void Factor() {
    if (failed_) return;
    SkipBlanks();
    if (pos_ >= s_.size()) {
      Expected("counter-name, constant or left parenthesis");
      return;
    }
    // Each level of nesting takes at least one character, so no command
    // value nests deeper than this; longer input stops here rather than
    // recursing without bound.
    if (++depth_ > CDU_VALBUF_SIZE) {
      Fail(QBX_STS_EXPTOOCOM, formula_);
      return;
    }
    char c = s_[pos_];
    if (c == '!' || c == '-') {
      ++pos_;
      formula_ += c;
      Factor();
      EmitCode(c == '!' ? CALC_NOT : CALC_NEGATE);
    } else if (c == '+') {
      ++pos_;
      Factor();
    } else if (c == '(') {
      ++pos_;
      formula_ += '(';
      Expression();
      SkipBlanks();
      if (!failed_ && pos_ < s_.size() && s_[pos_] == ')') {
        ++pos_;
        formula_ += ')';
      } else {
        Expected("right parenthesis");
      }
    } else if (c == '{') {
      size_t close = s_.find('}', pos_);
      if (close == std::string::npos) {
        pos_ = s_.size();
        Expected("missing right parenthesis");
      } else {
        std::string text = s_.substr(pos_ + 1, close - pos_ - 1);
        pos_ = close + 1;
        formula_ += '{';
        _operation_type op{};
        op.operation_class = CALC_CONSTANT;
        op.is_text = 1;
        op.u.v_strconst_op.offset = static_cast<uint16_t>(formula_.size() < 1024 ? formula_.size() : 1023);
        op.u.v_strconst_op.len = static_cast<uint16_t>(text.size() < 1024 ? text.size() : 1023);
        formula_ += text + '}';
        Emit(op);
      }
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      size_t start = pos_;
      while (pos_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.')) ++pos_;
      std::string number = s_.substr(start, pos_ - start);
      char* end = nullptr;
      double v = std::strtod(number.c_str(), &end);
      if (!end || *end != '\0') {
        Fail(QBX_STS_NUMCONILL, number);
      } else {
        formula_ += number;
        _operation_type op{};
        op.operation_class = CALC_CONSTANT;
        op.u.v_constant_op.val = v;
        Emit(op);
      }
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      size_t start = pos_;
      while (pos_ < s_.size() &&
             (std::isalnum(static_cast<unsigned char>(s_[pos_])) || std::strchr("[]:_.", s_[pos_])))
        ++pos_;
      Counter(s_.substr(start, pos_ - start));
    } else {
      Expected("counter-name, constant or left parenthesis");
    }
    --depth_;
  }

  void Counter(const std::string& name) {
    char field[512];
    if (cifutil_expand_variable(name.c_str(), field, sizeof field) != QBX_STS_OK) {
      failed_ = true;
      return;
    }
    std::string f = field;
    size_t colon = f.find(':');
    std::string cls = f.substr(0, colon), item = f.substr(colon + 1);
    int infcla = -1;
    for (int i = 0; i < CIFMON_NR_CLASSES; ++i)
      if (cls == cifmon_class_request[i]) infcla = i;
    formula_ += f;
    _operation_type op{};
    op.operation_class = CALC_COUNTER;
    op.u.v_counter_op.infcla = infcla;
    op.u.v_counter_op.val_nr = cifsample_add_to_sample_list(cls.c_str(), item.c_str());
    Emit(op);
  }

  std::string s_;
  size_t pos_ = 0;
  int depth_ = 0;
  bool failed_ = false;
  std::string formula_;
  _calculation_type calc_;
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

int32_t Truncated(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

std::string ConstantText(const _calculation_type* c, const _operation_type& op) {
  if (!op.is_text) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", op.u.v_constant_op.val);
    return buf;
  }
  size_t off = op.u.v_strconst_op.offset, len = op.u.v_strconst_op.len;
  size_t flen = strnlen(c->formula, sizeof c->formula);
  if (off > flen) return "";
  if (len > flen - off) len = flen - off;
  return std::string(c->formula + off, len);
}

std::string g_str_result;

}  // namespace

extern "C" {

_calculation_type cifcalc_compiled_calculation(const char* formula) { return Compiler(formula).Run(); }

double cifcalc_num_calc_result(const _calculation_type* calc) {
  double stack[CIFCALC_MAX_OPERATIONS + 1];
  int sp = 0;
  unsigned n = calc->nr_operations > CIFCALC_MAX_OPERATIONS ? CIFCALC_MAX_OPERATIONS : calc->nr_operations;
  for (unsigned i = 0; i < n; ++i) {
    const _operation_type& op = calc->operation[i];
    switch (op.operation_class) {
      case CALC_CONSTANT:
        stack[sp++] = op.is_text ? std::atof(ConstantText(calc, op).c_str()) : op.u.v_constant_op.val;
        break;
      case CALC_COUNTER:
        stack[sp++] = cifgetmonval_get_numeric_value(op.u.v_counter_op.infcla, op.u.v_counter_op.val_nr);
        break;
      case CALC_NEGATE:
        if (sp > 0) stack[sp - 1] = -stack[sp - 1];
        break;
      case CALC_NOT:
        if (sp > 0) stack[sp - 1] = stack[sp - 1] == 0 ? 1 : 0;
        break;
      default: {
        if (sp < 2) return 0;
        double r = stack[--sp], l = stack[--sp], v = 0;
        switch (op.operation_class) {
          case CALC_ADD: v = l + r; break;
          case CALC_SUBTRACT: v = l - r; break;
          case CALC_MULTIPLY: v = l * r; break;
          case CALC_DIVIDE: v = r == 0 ? 0 : l / r; break;
          case CALC_AND: v = (l != 0 && r != 0) ? 1 : 0; break;
          case CALC_OR: v = (l != 0 || r != 0) ? 1 : 0; break;
          case CALC_LESS: v = Truncated(l) < r ? 1 : 0; break;
          case CALC_LESS_EQUAL: v = Truncated(l) <= r ? 1 : 0; break;
          case CALC_EQUAL: v = l == r ? 1 : 0; break;
          case CALC_GREATER_EQUAL: v = Truncated(l) >= r ? 1 : 0; break;
          case CALC_GREATER: v = Truncated(l) > r ? 1 : 0; break;
          case CALC_NOT_EQUAL: v = l != r ? 1 : 0; break;
          default: v = 0; break;
        }
        stack[sp++] = v;
      }
    }
  }
  return sp > 0 ? stack[sp - 1] : 0;
}

const char* cifcalc_str_calc_result(const _calculation_type* calc) {
  std::string stack[CIFCALC_MAX_OPERATIONS + 1];
  int sp = 0;
  unsigned n = calc->nr_operations > CIFCALC_MAX_OPERATIONS ? CIFCALC_MAX_OPERATIONS : calc->nr_operations;
  for (unsigned i = 0; i < n; ++i) {
    const _operation_type& op = calc->operation[i];
    switch (op.operation_class) {
      case CALC_CONSTANT:
        stack[sp++] = ConstantText(calc, op);
        break;
      case CALC_COUNTER:
        stack[sp++] = cifgetmonval_get_string_value(op.u.v_counter_op.infcla, op.u.v_counter_op.val_nr);
        break;
      case CALC_NEGATE:
      case CALC_NOT:
        if (sp > 0) stack[sp - 1] = Upper(stack[sp - 1]);
        break;
      default: {
        if (sp < 2) {
          g_str_result.clear();
          return g_str_result.c_str();
        }
        std::string r = stack[--sp], l = stack[--sp], v;
        switch (op.operation_class) {
          case CALC_SUBTRACT:
          case CALC_DIVIDE: {
            size_t at = r.empty() ? std::string::npos : l.find(r);
            v = at == std::string::npos ? l : l.erase(at, r.size());
            break;
          }
          case CALC_LESS: v = l < r ? "yes" : "no"; break;
          case CALC_LESS_EQUAL: v = l <= r ? "yes" : "no"; break;
          case CALC_EQUAL: v = l == r ? "yes" : "no"; break;
          case CALC_GREATER_EQUAL: v = l >= r ? "yes" : "no"; break;
          case CALC_GREATER: v = l > r ? "yes" : "no"; break;
          case CALC_NOT_EQUAL: v = l != r ? "yes" : "no"; break;
          default: v = l + r; break;
        }
        if (v.size() > 255) v.resize(255);
        stack[sp++] = v;
      }
    }
  }
  g_str_result = sp > 0 ? stack[sp - 1] : "";
  return g_str_result.c_str();
}

}  // extern "C"
