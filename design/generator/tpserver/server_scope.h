// What the TP server emitters of a master-table module read: the design
// indexes of the running job, the server environment (the base code, a "B"
// form already reduced), the client's template version and the trace of the
// running insert handler; and the column values they all share.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "design/generator/emitters/emit_scope.h"
#include "design/generator/reader/design_indexes.h"

namespace generator::tpserver {

struct ServerScope {
  const reader::DesignIndexes& d;
  std::string& trace;
  std::string env;      // "QYP01", "QYX01", "TXX02" or "NTX12"
  std::string version;  // the client's TemplateVersion, "VB5" held as "VB432"

  const std::string& Prefix() const { return d.job.ModulePrefix; }
  const std::string& MainTable() const { return d.job.gVsMainTable; }
  bool Vb432() const { return version == "VB432"; }
  bool Forward() const { return d.job.gVsDateDirection == "FORWARD"; }
  // Appends CR LF and `line` to the trace.
  void Trace(std::string_view line) const;
  // Column definition `link`; row 0 or a row beyond the index reads empty.
  const std::string& Col(int link, int column) const;
  emit::EmitScope Emit() const { return emit::EmitScope{d, version, trace}; }
};

// The text width of a column in a TP workspace, by storage type and stored
// length. A pair the dictionary does not admit gets its stored length.
std::string ColumnTextWidth(std::string_view storage_type, std::string_view stored_length);
// The size of a column's text buffer in the work record of the C servers.
std::string CWidth(std::string_view storage_type, std::string_view stored_length);
// The text width of column definition `link`.
std::string ColumnTextWidthOf(const ServerScope& s, int link);

// The converted (native) form of column definition `link`: the data type
// text of a QZV field definition ("SIGNED LONGWORD SCALE -2.", "DATE.").
std::string QzvNativeType(const ServerScope& s, int link);
// The COBOL item of column definition `link` in native form: `head` (level,
// name and blanks) with its picture; a varying text ends its line with the
// period and gets its length and characters at level 49, named after
// `column`, indented by `sub_indent`. An integer with as many decimal places
// as digits or more has every digit after the point ("PIC SVP(1)9(4) COMP."
// for two bytes and five places).
std::vector<std::string> CobolNativeItem(const ServerScope& s, int link, const std::string& head,
                                         const std::string& column, int sub_indent);
// The conversion of one value between its text item `a` and its native item
// `d` (from the request: text to native), typed by column definition
// `link`: a MOVE for text (for a varying text, of its characters and its
// length, the items that CobolNativeItem names after `column`), else a call
// of the run-time library's routine with the native item, the decimal
// places and the text item. Statements begin with `indent` blanks, their BY
// lines with five more. No lines for a type without a routine.
std::vector<std::string> ConversionLines(const ServerScope& s, int link, const std::string& d, const std::string& a,
                                         const std::string& column, bool from_request, int indent);

// The PropColIndex rows grouped by table: the tables in the order of their
// first row, under each its rows in list order.
std::vector<int> PropColsByTable(const reader::DesignIndexes& d);
// The PropColIndex rows of `table`, in list order.
std::vector<int> PropColsOf(const reader::DesignIndexes& d, std::string_view table);

// The key columns of `table` that are not blank: (column name, column
// definition row), in key order; none for a table without key entry.
struct KeyPart {
  int position = 0;  // 1..9
  std::string column;
  int link = 0;
};
std::vector<KeyPart> KeyPartsOf(const reader::DesignIndexes& d, std::string_view table);

// The SQL name of a column: its long name when that is not blank, else
// `column`, quoted where SQL needs it (reader::SqlIdentifier).
std::string SqlName(const ServerScope& s, int link, std::string_view column);
// The SQL name of table definition row `tabdef_link`: its long name when that
// is not blank, else `table`, quoted where SQL needs it.
std::string SqlTableName(const ServerScope& s, int tabdef_link, std::string_view table);

// A database name as the server files of `env` write it where a template
// holds it inside the SQL text: quoted as SQL needs it and, for the C of
// NTX12, escaped for the string literal around it.
std::string SqlNameInEnv(const std::string& env, std::string_view name);

// The input fields (field type "I") of `table`, in ScreenFieldIndex order.
std::vector<int> InputFieldsOf(const reader::DesignIndexes& d, std::string_view table);

// The foreign key that leads to related table row `rel` (source table and
// its columns matching the related key parts 1..9); blank names when the
// design has none.
struct ForeignKey {
  std::string source;
  std::array<std::string, 9> columns;
};
ForeignKey ForeignKeyOf(const reader::DesignIndexes& d, int rel);

// Lines joined by CR LF, without a line end after the last.
std::string Join(const std::vector<std::string>& lines);
// `n` blanks and `text`.
std::string Ind(int n, const std::string& text);

// `text` as a C string literal, quotes included (generator::CLiteral): a
// long SQL name such as "Order Date" of the design is held as it is.
std::string CLiteral(std::string_view text);

// A design text inside a /* */ comment, C and the record descriptions
// (generator::BlockCommentText).
std::string BlockCommentText(std::string_view text);
// A number as the trace lines write it: one leading blank.
std::string TraceNumber(long n);
// A whole number of the design (a length, decimals); a text that is none
// stops the edit with the generator's run-time error.
int DesignNumber(const std::string& text);
// The DECIMALS of column `link` as a number, read whatever the column's
// storage type: a text that is none stops the edit as DesignNumber does.
int ColumnDecimals(const ServerScope& s, int link);
// A key column of the main table that the form shows as a visible key
// field: the reads navigate on it, every other key column is held equal.
bool ScreenKey(const ServerScope& s, const KeyPart& k);
// A whole number of 16 bits from a handler parameter; other text raises the
// generator's run-time error.
int Int16Param(const std::string& text);

}  // namespace generator::tpserver

namespace generator::tpserver {

// The comparison operator and sort keyword of one key column in clause
// `clause` ("FIRST_WHERE", "NEXT_ORDER", ...); a date-time column runs the
// other way when the date direction is not "FORWARD". Other clause names
// leave both as passed.
void CompareOrder(const ServerScope& s, const std::string& clause, int link, std::string& op, std::string& dir);

}  // namespace generator::tpserver
