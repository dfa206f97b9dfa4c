// What every data module of the maintenance and find forms shares: one
// statement descriptor per statement kind, kept from call to call; one
// transaction per call (a read ends with a commit, a failure with the error
// text of the failing statement and a rollback); every value a bound
// parameter; the condition and order of the navigation reads.
#pragma once

#include <map>
#include <functional>
#include <string>
#include <vector>

#include "design/dbaccess/odbc_lib.h"

namespace appservices {

// A value of a write: its BindParameterText and, for a character value,
// the text itself.
struct WriteValue {
  std::string param;
  std::string text;
  bool character = false;
};
// A character value of a column `length` characters long.
WriteValue CharValue(const std::string& text, int length);
// A value typed already (a whole number, the latest-update stamp).
WriteValue TypedValue(const std::string& param);
// DataModule::ExecWrite on a descriptor of the caller's own.
int ExecWriteOn(design::StatementDescriptor& d, const std::string& sql, const std::vector<WriteValue>& values,
                design::ResultArray& result);

class DataModule {
 public:
  // The descriptor of a statement kind ("READ_MATCH", "INSERT" ...). A
  // kind may run several texts (a check's queries one after the other): a
  // descriptor keeps its prepared statement while the text stays the same
  // and prepares each other text anew.
  design::StatementDescriptor& Stmt(const std::string& kind) { return mVtStmts[kind]; }
  // Runs `sql` with `values` (plain texts, bound as characters) on the
  // kind's descriptor, at most `max_rows` rows (0: all) after the rows the
  // descriptor is set to skip. The ODBC result:
  // 0, 100 no row, else a failure.
  int Exec(const std::string& kind, const std::string& sql, const std::vector<std::string>& values,
           design::ResultArray& result, int max_rows = 0);
  // Runs `sql` with values already typed as BindParameterTexts (whole
  // numbers, character values of a column's length, the latest-update
  // stamp) on the kind's descriptor. The ODBC result.
  int ExecTyped(const std::string& kind, const std::string& sql, const design::TextArray& values,
                design::ResultArray& result);
  // Runs a write of `sql` with `values` bound on the kind's descriptor,
  // every text as a parameter of its column's length, whatever it holds.
  // The ODBC result.
  int ExecWrite(const std::string& kind, const std::string& sql, const std::vector<WriteValue>& values,
                design::ResultArray& result);
  // A failed statement of `kind`: gVsIoStatus "ODBC_UNEXPERROR", the error
  // text, rollback. Returns -1.
  int Fail(const std::string& kind);
  // Commits; a failing commit fails as `kind`. Returns 0 or -1.
  int Commit(const std::string& kind);
  // The navigation read of one part of a design module (on the read mode's
  // own descriptor): `columns` of `table` whose module_name is `module` and
  // whose `key_column` stands to `key` as the read mode says, READ_FIRST
  // and READ_LAST comparing with the constants " " and `highest`, written
  // into the text; ordered by module_name and the key, at most one row. The ODBC result (0, 100, else a failure),
  // or -2 for a ReadMode that is no navigation read.
  int ReadPart(const std::string& read_mode, const std::string& columns, const std::string& table,
               const std::string& key_column, const std::string& module, const std::string& key,
               const std::string& highest, design::ResultArray& result);

 private:
  std::map<std::string, design::StatementDescriptor> mVtStmts;
};

// The condition and order of a navigation read on the record key: the
// comparison operator and whether the order is descending. "READ_FIRST"
// and "READ_LAST" compare with the lowest and highest key text (" " and
// "z"). False for a ReadMode that is no navigation read.
struct ReadModeRule {
  std::string op;
  bool descending = false;
  bool fixed_value = false;  // compared with `value`, not the key in DATA
  std::string value;
};
bool ReadModeCondition(const std::string& read_mode, ReadModeRule& rule);

// Today's date as "YYMMDD", the date of a new record's latest_update on
// the forms that keep it so.
std::string TodayYymmdd();

// A short date of six digits as the workstation orders it (WIN.INI [intl]
// iDate: "0" MMDDYY, "1" DDMMYY, "2" YYMMDD) and as it is stored (YYMMDD).
// Without one of the three orders the digits stay as they are.
std::string ShownShortDate(const std::string& stored);
std::string StoredShortDate(const std::string& shown);
// A stored value of a dictionary row as the record buffers hold it: the
// latest update cut to its date ("yyyy-mm-dd"), the short dates cre_date
// and mod_date in the workstation's order, any other column as stored.
std::string BufferValue(const std::string& column, const std::string& stored);
// Today in the workstation's order; false (and `out` untouched) without
// one of the three orders.
bool TodayShortDate(std::string& out);
// Whether six digits in the workstation's order (YYMMDD without one) name
// a day.
bool IsShortDate(const std::string& shown);

// A value as a bound character parameter (an empty text as one blank).
std::string TextParam(const std::string& value);

// `sql` with each "?" marker replaced by the next of `literals`, in order;
// markers beyond the list stay.
std::string WithMarkersReplaced(const std::string& sql, const std::vector<std::string>& literals);

// The design modules marked for code generation since the builder started
// (upper case, each once).
std::vector<std::string>& GenerationCandidates();
// Marks a design module for code generation: a generation candidate, and a
// request under "Code Generation Request" of the generation tree named by
// its short name (the module name when it has none).
void bldrMarkForCodeGen(const std::string& module);
// Takes a deleted design module off the generation candidates (the first
// entry equal to its name in upper case).
void bldrUnmarkForCodeGen(const std::string& module);
// The candidate list of the generation status window: adds a name that is
// not yet there, takes off the first entry equal to a name; set by the main
// window at start-up.
extern std::function<void(const std::string& module)> gAddGenerationCandidate;
extern std::function<void(const std::string& module)> gRemoveGenerationCandidate;
// Adds a request (a short name in capitals) to the generation tree of the
// Project and Design Manager; set by the main window at start-up.
extern std::function<void(const std::string& short_name)> gAddCodeGenRequest;

}  // namespace appservices
