// The service routines that the dictionary library carries: the module
// texts that every error trace uses, the reading and writing of numbers as
// the generated code does, and the date conversions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "design/dictobject/dictionary_field.h"

namespace dictobject {

// The internal date format of the generated applications.
inline constexpr const char* kInternalDateFormat = "mm-dd-yyyy hh.nn.ss";
// The ODBC timestamp format.
inline constexpr const char* kOdbcTimestampFormat = "{ts 'yyyy-mm-dd hh:nn:ss.tt'}";

// The module text of `key` ("ProcedureText", "InvalidColName", ...); the
// library's start-up sets the defaults, and texts without one are empty.
std::string ModuleText(std::string_view key);
void SetModuleText(std::string_view key, std::string_view text);
// The defaults of the start-up routine.
void InitModuleTexts();

// The leading number of a text: blanks, tabs and line feeds are skipped
// wherever they stand; a sign, digits, one decimal point and an exponent
// make up the number; a text that does not begin with one reads as 0.
double Val(std::string_view text);
// A number as the platform writes a double: shortest form with at most 15
// significant digits.
std::string DoubleText(double value);

// Converts `date` from the positional format `from` to `to` (part codes
// yyyy/yy, mmm/mm, dd, hh, nn, ss, tt); `flag` becomes "N" when either
// format lacks a year, month or day code, else "Y".
std::string ConvertDatePositional(std::string_view date, std::string_view from, std::string_view to,
                                  std::string& flag);

// Converts `date` from the format `from` to `to` into `converted`:
// - from the internal format to a named format ("Short Date", ... exact
//   case): the month number of characters 1 and 2 becomes its regional
//   abbreviation, and that text ("May-17-1998 14.03.09") is written in the
//   named format (a text that does not read as a date comes back as that
//   text); characters 1 and 2 that are not a month from 1 to 12 fail with
//   "Type mismatch" (not a number) or "Subscript out of range";
// - from a named format: to the internal format when the target is the
//   internal format and the text reads as a date under the regional
//   settings, else the text upper-cased;
// - otherwise the positional conversion, which also sets `flag`.
// The named cases leave `flag` as it was. A failure leaves `converted` as
// it was and comes back with this routine's trace line.
Status WOLK_ConvertDate(std::string_view date, std::string_view from, std::string& converted, std::string_view to,
                   std::string& flag);

// Replaces every module text, "ProcedureText" first, by the object's common
// text for its key (empty where the object has none in its user language).
// A failure of the object comes back with this routine's trace line.
Status WOLK_InitTextStringsDB(DictionaryField& object);

// A check box's value between form and database: direction "DB_IN" reads
// "Y"/"N" (data type "String") or "1"/"0" ("Numeric") as "True"/"False",
// any other direction writes them; any other combination leaves
// `converted` as it was.
void WOLK_ConvCheckBox(const std::string& direction, const std::string& value, std::string& converted,
                  const std::string& data_type);

// Replaces, without regard to case, every `search` in `in` by
// `replacement` into `out` (which may be `in`); the inserted text is never
// searched again. Positions in the text are 16-bit: a text longer than
// 32767 characters fails with "Overflow" and this routine's trace line,
// `out` left as it was.
Status WOLK_ReplaceSymbol(const std::string& in, std::string& out, std::string_view search,
                          std::string_view replacement);

// A query result: cells[column][row], columns from 1, row 0 the column
// names, rows 1 and up the values; no cells is an array without bounds.
struct ResultArray {
  std::vector<std::vector<std::string>> cells;
};

// The value of `column` (compared upper-cased) in row 1 of `result`, right
// trimmed; empty when the column is not there or the result has no row.
// A result of more than two rows gives as many "*" as `value` held. The
// column and row counters are 16-bit: a result with more than 32767 columns
// or rows fails with "Overflow" and this routine's trace line, `value` left
// as it was.
Status WOLK_GetDBResultValue(const ResultArray& result, const std::string& column, std::string& value);

}  // namespace dictobject
