// What the client code emitters of a master-table module read: the design
// indexes of the running job, the run's client target and the trace of the
// running insert handler, plus the small helpers they share.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "design/generator/driver/code_text.h"
#include "design/generator/reader/design_indexes.h"

namespace generator::emit {

struct EmitScope {
  const reader::DesignIndexes& d;
  std::string TemplateVersion;  // "VB5" held as "VB432"
  std::string& EmitTrace;

  bool Vb432() const { return TemplateVersion == "VB432"; }
  const std::string& Prefix() const { return d.job.ModulePrefix; }
  const std::string& MainTable() const { return d.job.gVsMainTable; }
  const std::string& BuildingBlock() const { return d.job.JobKind; }
  // Appends CR LF and `line` to the trace.
  void Trace(std::string_view line) const;
  // Column definition `link`; row 0 (no definition) reads empty texts.
  const std::string& Col(int link, int column) const;
};

// Writes a piece of a long text to the output file as one print statement
// (the text and a line end); false when the write failed.
using ChunkWriter = std::function<bool(const std::string& text)>;

// Lines joined by CR LF, without a line end after the last.
std::string JoinLines(const std::vector<std::string>& lines);
// `n` blanks followed by `text`.
std::string Indent(int n, std::string_view text);
// A number as Str$ writes it: one blank before a number that is not negative.
std::string StrNumber(long long n);

// An input order of the design as the 16-bit whole number it must be; any
// other text raises the generator's run-time error (13 "Type mismatch", 6
// "Overflow").
int InputOrder(std::string_view text);
// The input order of screen field `field` (its screen-field row's).
int FieldInputOrder(const EmitScope& s, int field);

// The Case arms that put a value into the field collection, one per key
// "{table}_{column}", separated by an empty line: "pVoDMFields" for a
// master-table module, the lower and (select-table module) upper selection
// field of "pVoDMSelFields" otherwise.
std::string FieldValueCases(const EmitScope& s, const std::vector<std::string>& keys);

// The SQL type name of a column for generated parameter texts, from its
// storage type and stored length; empty for a pair without a name. The
// length of an "I" or "F" column that is no whole number raises the
// generator's run-time error.
std::string GetSQLType(std::string_view storage_type, std::string_view stored_length);

// Column definition `link` holds a one-character check-box column: (data type
// "A" or storage type "I"), stored length "1" and display format "#".
bool IsCheckBoxColumn(const EmitScope& s, int link, std::string_view format);
// The type argument of a check-box conversion: "Numeric" or "String" in
// double quotes for data type "N" or "A", nothing otherwise.
std::string CheckBoxKind(const EmitScope& s, int link);
// The SQL name of a column: its long name when that is not blank, else
// `column`.
std::string SqlName(const EmitScope& s, int link, std::string_view column);

}  // namespace generator::emit

namespace generator::emitters {

// A design text as a Basic (and VBScript) string expression of its value
// (BasicLiteral of driver/code_text.h): no text can end the literal early,
// split or overlong the line, or read as a marker. Not for a form
// description's property line (BasicPropertyValue).
std::string Quoted(std::string_view text);

// A database name of the dictionary (a long table or column name) as the
// Basic string that a generated statement puts between the quote characters
// of the run time. A name held already delimited ("Phone No") gives the
// identifier inside, which those quotes delimit again; every other name is
// taken as stored. Either way through Quoted.
std::string QuotedName(std::string_view name);

}  // namespace generator::emitters
