// The translation of a column's validation rule and enabled condition into
// the head line of an If statement that holds where the rule does not.
#include <functional>

#include "design/generator/forms/field_blocks.h"

namespace generator::forms {

using namespace reader;

namespace {

// The written form of a comparison or connector: every comparison by its
// complement (or, after "!", by itself) and every connector by the other.
std::string Operator(char c, bool negated) {
  if (c == '=') return negated ? " = " : " <> ";
  if (c == '>') return negated ? " > " : " <= ";
  return negated ? " < " : " >= ";
}

// A column reference "@table.column" or "@column": the text from `i` up to
// the first of `stops`; the last "." divides table and column.
std::pair<std::string, std::string> ReadReference(const std::string& rule, std::size_t& i, const char* stops,
                                                  const std::string& own_table) {
  const std::size_t end = rule.find_first_of(stops, i);
  const std::string ref = rule.substr(i, end == std::string::npos ? std::string::npos : end - i);
  i = end == std::string::npos ? rule.size() : end;
  const std::size_t dot = ref.rfind('.');
  if (dot == std::string::npos) return {Lower(own_table), Lower(ref)};
  return {Lower(ref.substr(0, dot)), Lower(ref.substr(dot + 1))};
}

// The scan that both translators share. `value_operand` writes a collected
// value, `reference` reads a column reference and gives its operand;
// `left_operand` is written before each comparison (the field itself) or
// empty, in which case the pending operand is written there instead.
struct RuleScan {
  bool drop_apostrophe;
  const char* reference_stops;
  std::string left_operand;
  std::function<std::string(const std::string& value)> value_operand;
  std::function<std::string(const std::string& table, const std::string& column)> reference;

  std::string Translate(const std::string& head, const std::string& rule, const std::string& own_table) const {
    std::string out = head, value, ref;
    bool negated = false;
    auto flush = [&] {
      if (!ref.empty())
        out += ref;
      else if (!value.empty())
        out += value_operand(value);
      value.clear();
      ref.clear();
    };
    std::size_t i = 0;
    while (i < rule.size()) {
      const char c = rule[i];
      if (c == '@') {
        value.clear();
        ++i;
        auto [table, column] = ReadReference(rule, i, reference_stops, own_table);
        ref = reference(table, column);
        continue;
      }
      if (c == '=' || c == '>' || c == '<') {
        if (left_operand.empty())
          flush();
        else
          out += left_operand;
        out += Operator(c, negated);
        negated = false;
      } else if (c == '!') {
        negated = true;
      } else if (c == '/' || c == '&') {
        flush();
        out += c == '/' ? " And " : " Or ";
      } else {
        ref.clear();
        if (c == '$')
          value += ' ';
        else if (c != '\'' || !drop_apostrophe)
          value += c;
      }
      ++i;
    }
    flush();
    return out + ") Then";
  }
};

// The names come from the rule's text: written as literals, so that a quote
// in them can not end the literal early.
std::string GetVal(const FormScope& s, const std::string& table, const std::string& column) {
  return s.Short() + "c_GetVal(\"DATA\", " + Quote(table) + ", " + Quote(column) + ", t_curr_indx)";
}

}  // namespace

std::string EditMTABPostFldValid(const FormScope& s, int field) {
  s.Trace("EditMTABPostFldValid, Index '" + Str(field) + "'");
  const ScreenField& f = s.Field(field);
  const std::string& rule = s.Col(f.coldef_link, coldef::VALIDATION);
  const std::string& type = s.Col(f.coldef_link, coldef::DATA_TYPE);
  const std::string control = "t_curr_form!" + f.control_name;
  RuleScan scan{false, "&/",
                type == "A"   ? "Trim$(" + control + ")"
                : type == "N" ? "Val(" + control + ")"
                              : control,
                [&](const std::string& v) {
                  if (type == "A") return "Trim$(" + Quote(v) + ")";
                  if (type == "D" && v == "TODAY") return "Format$(Now, " + Quote(f.format) + ")";
                  return v;
                },
                [&](const std::string& table, const std::string& column) {
                  const std::string get = GetVal(s, table, column);
                  if (type == "A") return "Trim$(" + get + ")";
                  if (type == "N") return "Val(" + get + ")";
                  return get;
                }};
  return scan.Translate("             If (", rule, f.table);
}

std::string EditMTABPostFldProtWhen(const FormScope& s, int field) {
  s.Trace("EditMTABPostFldProtWhen, Index '" + Str(field) + "'");
  const ScreenField& f = s.Field(field);
  const std::string& rule = s.Col(f.coldef_link, coldef::ACCESS_TEST);
  const bool vb432 = s.Vb432();
  std::string type;  // of the latest reference
  RuleScan scan{true, "=><!&/", "",
                [&](const std::string& v) -> std::string {
                  if (type == "A") return vb432 ? "CStr(Trim(" + Quote(v) + "))" : "Trim$(" + Quote(v) + ")";
                  if (type == "N") return vb432 ? "CDbl(Val(" + Quote(v) + "))" : v;
                  if (type == "D") {
                    if (v == "TODAY")
                      return vb432 ? "CDate(Format$(Now, gCsInternalDateFormat))" : "Format$(Now, " + Quote(f.format) + ")";
                    return vb432 ? "CDate(" + Quote(v) + ")" : v;
                  }
                  return v;
                },
                [&](const std::string& table, const std::string& column) -> std::string {
                  const int link = s.d.GetColDefIndx(table, column);
                  type = link > 0 ? s.d.ColDefIndex[link][coldef::DATA_TYPE] : "A";
                  if (type != "N" && type != "D") type = "A";
                  const std::string item = ".Item(" + Quote(table + "_" + column) + ").FormData";
                  if (type == "N") return vb432 ? "CDbl(" + item + ")" : "Val(" + GetVal(s, table, column) + ")";
                  if (type == "D") return vb432 ? "CDate(" + item + ")" : GetVal(s, table, column);
                  return vb432 ? "CStr(Trim(" + item + "))" : "Trim$(" + GetVal(s, table, column) + ")";
                }};
  return scan.Translate(vb432 ? "If (" : "             If (", rule, f.table);
}

}  // namespace generator::forms
