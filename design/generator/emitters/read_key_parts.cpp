#include "design/generator/emitters/read_key_parts.h"

#include <vector>

#include "design/generator/emitters/emit_scope.h"
#include "design/generator/reader/field_format.h"

namespace generator::emit {

using namespace reader::coldef;

void EditOBASGetRecordNP(const EmitScope& s, const std::string& name, int index, const std::string& mode,
                         std::string& longname, std::string& operand, std::string& ascdesc) {
  s.Trace("EditOBASGetRecordNP, Name '" + name + "', Mode '" + mode + "', Index '" + StrNumber(index) +
          "', Longname '" + longname + "', Operand '" + operand + "', AscDesc '" + ascdesc + "'");
  const std::string q = s.Vb432() ? " & Trim$(pVsQuote) & " : " & Trim$(dbase_quotechar) & ";
  const std::string& long_name = s.Col(index, COL_NAME_LONG);
  const std::string col =
      reader::TrimText(long_name).empty() ? reader::Lower(s.Col(index, COLUMN_NAME)) : long_name;
  longname = "\"" + q + emitters::QuotedName(col) + q + "\"";

  // Timestamps are read newest first under the date direction BACKWARD.
  const bool reversed = s.Col(index, STORAGE_TYPE) == "T" && s.d.job.gVsDateDirection == "BACKWARD";
  struct Way {
    const char *mode, *op, *dir, *rop, *rdir;
  };
  static const Way kWays[] = {{"MATCH", "=", "ASC", "=", "DESC"},
                              {"FIRST", ">=", "ASC", "<=", "DESC"},
                              {"NEXT", ">", "ASC", "<", "DESC"},
                              {"PREV", "<", "DESC", ">", "ASC"},
                              {"LAST", "<=", "DESC", ">=", "ASC"}};
  for (const Way& w : kWays)
    if (mode == w.mode) {
      operand = reversed ? w.rop : w.op;
      ascdesc = reversed ? w.rdir : w.dir;
    }
}

namespace {

// The lowest or highest value of a key column, and for a number its mask.
void Limit(const EmitScope& s, int index, bool first, std::string& value, std::string& mask) {
  value.clear();
  mask.clear();
  const std::string& type = s.Col(index, DATA_TYPE);
  const int input = reader::TextToInt(s.Col(index, CHAR_INPUT));
  if (type == "A") {
    value = first ? " " : std::string(static_cast<size_t>(std::max(input, 0)), 'z');
  } else if (type == "N") {
    const int decimals = std::max(reader::TextToInt(s.Col(index, DECIMALS)), 0);
    const int whole = std::max(input - decimals, 0);
    const char digit = first ? '0' : '9';
    value = std::string(static_cast<size_t>(whole), digit);
    mask = std::string(static_cast<size_t>(whole), '#');
    if (decimals > 0) {
      value += "." + std::string(static_cast<size_t>(decimals), digit);
      mask += "." + std::string(static_cast<size_t>(decimals), '#');
    }
    if (!mask.empty()) mask[0] = '0';
  }
  if (s.Col(index, STORAGE_TYPE) == "T") {
    // The limits pair with the operators: reversed with them.
    const bool oldest = first != (s.d.job.gVsDateDirection == "BACKWARD");
    if (s.Vb432())
      value = oldest ? "01-01-1900 00.00.00" : "01-01-2999 00.00.00";
    else
      value = oldest ? "01-01-01" : "99-01-01";
  }
}

}  // namespace

std::string EditOBASGetRecordPar(const EmitScope& s, int number, const std::string& name, int index,
                                 const std::string& mode) {
  s.Trace("EditOBASGetRecordPar, Mode '" + mode + "', Index '" + StrNumber(index) + "', Parameter '" +
          StrNumber(number) + "', Name '" + name + "'");
  const std::string arr = (s.Vb432() ? "pVsParam(" : "par(") + std::to_string(number) + ")";
  const int field = s.d.GetScreenFieldIndx(s.MainTable(), name);
  const bool visible_key =
      field > 0 && s.d.ScreenFieldIndex[field].field_type == "K" && s.d.ScreenFieldIndex[field].visible == "Y";
  const bool from_record = (mode != "FIRST" && mode != "LAST") || visible_key;
  const std::string display = reader::GetFieldFormat(s.d, index);

  std::vector<std::string> lines;
  std::string limit, mask;
  if (from_record) {
    lines.push_back(Indent(9, arr + " = " +
                                  (s.Vb432() ? "aVoDBEntity." + s.MainTable() + "_" + name
                                             : s.Prefix() + "c_GetVal(\"DATA\", \"" + s.MainTable() + "\", \"" +
                                                   name + "\", p_curr_indx)")));
    if (s.Col(index, DATA_TYPE) == "A" && mode == "NEXT")
      lines.push_back(Indent(9, "If " + arr + " = \"\" Then " + arr + " = \" \""));
  } else {
    Limit(s, index, mode == "FIRST", limit, mask);
    lines.push_back(Indent(9, arr + " = " + emitters::Quoted(limit)));
  }
  if (s.Col(index, STORAGE_TYPE) == "T") {
    if (s.Vb432())
      lines.push_back(
          Indent(9, "Call WOLK_ConvertDate(" + arr + ", gCsInternalDateFormat, " + arr + ", gCsODBCOutDateFormat, pVsDateOk)"));
    else
      lines.push_back(Indent(9, "Call WOLK_ConvertDate(" + arr + ", " + emitters::Quoted(from_record ? display : "YY-MM-DD") +
                                    ", " + arr + ", YLZ_date_format, t_date_ok)"));
  }
  if (!s.Vb432()) {
    if (s.Col(index, DATA_TYPE) == "N")
      lines.push_back(Indent(9, "Call WOLK_ConvertNum(\"DB_OUT\", " + arr + ", " + arr + ", " +
                                    emitters::Quoted(from_record ? display : mask) + ")"));
  } else if (IsCheckBoxColumn(s, index, display)) {
    lines.push_back(
        Indent(9, "Call WOLK_ConvCheckBox(\"DB_OUT\", " + arr + ", " + arr + ", " + CheckBoxKind(s, index) + ")"));
  }
  lines.push_back(Indent(9, arr + " = " + arr + " & \"*|*" + GetSQLType(s.Col(index, STORAGE_TYPE), s.Col(index, CHAR_STORED)) +
                                "%|%" + reader::TrimText(s.Col(index, CHAR_STORED)) + "\""));
  return JoinLines(lines);
}

}  // namespace generator::emit
