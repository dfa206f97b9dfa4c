#include "design/generator/emitters/emit_scope.h"

#include "design/generator/engine/insert_dispatch.h"
#include "design/generator/reader/field_format.h"

namespace generator::emit {

namespace {
const std::string kEmpty;
}

void EmitScope::Trace(std::string_view line) const {
  EmitTrace += "\r\n";
  EmitTrace += line;
}

const std::string& EmitScope::Col(int link, int column) const {
  if (link < 1 || link > d.ColDefIndex.Count()) return kEmpty;
  return d.ColDefIndex[link][static_cast<size_t>(column)];
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += "\r\n";
    out += lines[i];
  }
  return out;
}

std::string Indent(int n, std::string_view text) {
  std::string out(static_cast<size_t>(n), ' ');
  out += text;
  return out;
}

std::string StrNumber(long long n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); }

int InputOrder(std::string_view text) {
  const std::string t = reader::TrimText(text);
  size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
  if (i == t.size()) throw GenRuntimeError(13, "Type mismatch");
  long long value = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') throw GenRuntimeError(13, "Type mismatch");
    value = value * 10 + (t[i] - '0');
    if (value > 32768) throw GenRuntimeError(6, "Overflow");
  }
  if (t[0] == '-') value = -value;
  if (value > 32767) throw GenRuntimeError(6, "Overflow");
  return static_cast<int>(value);
}

int FieldInputOrder(const EmitScope& s, int field) {
  const int row = s.d.ScreenFieldIndex[field].screen_row_link;
  if (row < 1 || row > s.d.FldPanIndex.Count()) return InputOrder("");
  return InputOrder(s.d.FldPanIndex[row][reader::fldpan::INPUT_ORDER]);
}

std::string FieldValueCases(const EmitScope& s, const std::vector<std::string>& keys) {
  std::string out;
  for (const std::string& key : keys) {
    if (!out.empty()) out += "\r\n\r\n";
    out += Indent(16, "Case \"" + key + "\"") + "\r\n";
    if (s.BuildingBlock() == "M_TAB") {
      out += Indent(18, "pVoDMFields.Item(\"" + key + "\").FormData = .FieldValue");
    } else {
      out += Indent(18, "pVoDMSelFields.Item(\"F_" + key + "\").FormData = .FieldValue");
      if (s.BuildingBlock() == "S_TAB")
        out += "\r\n" + Indent(18, "pVoDMSelFields.Item(\"T_" + key + "\").FormData = .FieldValue");
    }
  }
  return out;
}

std::string GetSQLType(std::string_view storage_type, std::string_view stored_length) {
  if (storage_type == "A") return "SQL_CHAR";
  if (storage_type == "V") return "SQL_VARCHAR";
  if (storage_type == "T") return "SQL_TIMESTAMP";
  if (storage_type != "I" && storage_type != "F") return "";
  // The length is read only for the numeric storage types; a length that is
  // no number is a design fault that the engine reports with the trace.
  const int length = InputOrder(stored_length);
  if (storage_type == "I") return length == 2 ? "SQL_SMALLINT" : length == 4 ? "SQL_INTEGER" : length == 8 ? "SQL_BIGINT" : "";
  return length == 4 ? "SQL_REAL" : length == 8 ? "SQL_DOUBLE" : "";
}

bool IsCheckBoxColumn(const EmitScope& s, int link, std::string_view format) {
  using namespace reader::coldef;
  return (s.Col(link, DATA_TYPE) == "A" || s.Col(link, STORAGE_TYPE) == "I") &&
         reader::TrimText(s.Col(link, CHAR_STORED)) == "1" && format == "#";
}

std::string CheckBoxKind(const EmitScope& s, int link) {
  const std::string& type = s.Col(link, reader::coldef::DATA_TYPE);
  if (type == "N") return "\"Numeric\"";
  if (type == "A") return "\"String\"";
  return "";
}

std::string SqlName(const EmitScope& s, int link, std::string_view column) {
  const std::string& long_name = s.Col(link, reader::coldef::COL_NAME_LONG);
  if (!reader::TrimText(long_name).empty()) return long_name;
  return std::string(column);
}

}  // namespace generator::emit

namespace generator::emitters {

std::string Quoted(std::string_view text) { return BasicLiteral(text); }

std::string QuotedName(std::string_view name) {
  const std::string trimmed = reader::TrimText(name);
  if (trimmed.size() >= 3 && trimmed.front() == '"' && trimmed.back() == '"')
    return Quoted(std::string_view(trimmed).substr(1, trimmed.size() - 2));
  return Quoted(name);
}

}  // namespace generator::emitters
