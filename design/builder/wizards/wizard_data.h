// What the wizards' windows share of the design database: the reads in
// pages of 50 rows on a statement descriptor per statement kind, the facts
// of a dictionary column as the column information shows them, and the
// probe of the open project's project file for a module.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "design/builder/wizards/module_wizards.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/result_array.h"

namespace wizards {

// The descriptor of a statement kind, kept for the program's lifetime.
design::StatementDescriptor& WizardStmt(const std::string& kind);

// Runs `sql` with `values` (texts, each a bound parameter) on the kind's
// descriptor with its row limit and skip count as they are. The ODBC
// result: 0 rows, 100 none, else a failure. A value that cannot travel as
// a bound parameter matches nothing (100).
int RunStatement(const std::string& kind, const std::string& sql, const std::vector<std::string>& values,
                 design::ResultArray& result);

// At most one row; 0, 100 or a failure (nothing committed or described).
int ReadOneRow(const std::string& kind, const std::string& sql, const std::vector<std::string>& values,
               design::ResultArray& result);

// Reads in pages of 50 rows until a page comes back empty; `page` runs for
// every page that holds rows. 0 done (committed when rows were read, rolled
// back when none were); -1 on a failure of the statement or the commit
// (error described, rolled back).
int ReadPages(const std::string& kind, const std::string& sql, const std::vector<std::string>& values,
              const std::function<void(const design::ResultArray&)>& page);

// A key position of a dictionary column: neither blank nor "0".
bool IsKeyPart(const std::string& key_part);

// ReadPages with the hourglass; a failure shows `failure` with the database
// error text. False after a failure.
bool ReadList(const std::string& kind, const std::string& sql, const std::vector<std::string>& values,
              const std::function<void(const design::ResultArray&)>& page, const std::string& failure);

// A column of qvd_libdef_fields as the column lists read it.
struct DictColumn {
  std::string table, column, key_part, comment, domain, data_type, char_input, decimals, storage_type, char_stored,
      lov_code;
};
// Row `i` of a read of column_name, key_part_1, comment_text, domain_name,
// data_type, char_input, decimals, storage_type, char_stored and lov_code.
DictColumn DictColumnAt(const design::ResultArray& r, int i, const std::string& table);
// Its row of the column information: the data-type text and the control
// type (a one-character text column of a domain whose format code is "###"
// shows as a check box; the format code is read for it).
ColumnInfoRow ColumnInfoOf(const DictColumn& c);

// The dictionary columns of `table` in pages ("Error while retrieving list of
// columns"): with `base` ordered by key position, else the key position is
// "0". `column` runs for each, `page_done` after each page.
void ReadDictColumns(const std::string& kind, const std::string& table, bool base,
                     const std::function<void(const DictColumn&)>& column, const std::function<void()>& page_done);

// The tables that `base_table` reaches through qvd_libdef_unity, in name
// order ("Error while retrieving related tables").
std::vector<std::string> RelatedTables(const std::string& base_table);

// The field type that server module `module` stores for table.column,
// empty when it holds no such field. The read is committed, except during a
// save (`in_save`), whose transaction it leaves open; a failure of the read
// or of the commit is described, rolled back and shown, and `ok` turns false.
std::string ServerFieldTypeOf(const std::string& module, const std::string& table, const std::string& column,
                              bool& ok, bool in_save);

// The field type of a column new on a form: "V" for a column of another
// table ("C" without a table part); for a base-table column "K" (a key) or
// "I" in a master-table module or one that updates through a server module
// (`updating`, empty when none), else "V". In a client-only project the
// servers decide: the base server's type for a master-table module (when it
// has the column), the updating server's ("V" when it lacks the column),
// else "V". False after a failed look-up. Called by the saves: the
// look-ups leave their transaction open.
bool NewFieldType(const std::string& table, const std::string& column, const std::string& base_table,
                  const std::string& key_part, bool mtab, const std::string& base_server,
                  const std::string& updating, std::string& type);

// What the column information shows as a column's access in a client-only
// project: the base server's field type for a master-table module, else
// the updating server's (`updating` its server object, empty when the
// module has none); "Local Field" for a column of a local work table.
// `type_of(true)` asks the updating server, `type_of(false)` the base one.
std::string ColumnAccessText(const std::string& table, bool mtab, const std::string& updating,
                             const std::function<std::string(bool updating)>& type_of);

// Fills gVtFldPan for a new row of module `module` on the panel set in it:
// the columns that every form field row of a new layout takes, with the
// dictionary values of gVtDictValues and the field type given.
void SetFormFieldValues(const std::string& module, const std::string& table, const std::string& column,
                        const std::string& type, bool stab);

// The hint of the form-columns page and of the Define Form window by the
// module's kind; `info` is its last paragraph, on Show/Hide Column Info.
std::string FormColumnsHint(bool mtab, bool updating, const std::string& info);

// Appends a placement pass of the module on its base table to the Define
// Form instances ("M_TAB" or "S_TAB") and resets the placement: its slot.
int NewLayoutSlot(const std::string& module, const std::string& base_table, bool mtab);
// Writes the entries of the main list and, for a master-table module, of
// tabs 1 to 8, each list from the top: `field` (entry, panel) for each, and
// `caption` (caption text, panel) right after a tab's first entry. Stops at
// the first "N"; "Y" when everything was written.
std::string WriteLayout(ColumnLists& lists, bool mtab,
                        const std::function<std::string(const std::string&, const std::string&)>& field,
                        const std::function<std::string(const std::string&, const std::string&)>& caption);

// False after the refusal of a caption of a tab that holds fields (tabs 1
// to 8 of a master-table module) holding a line break was shown.
bool TabCaptionsAccepted(ColumnLists& lists, bool mtab);

// Sets description and border_label of the module's panel row to the
// caption; commits after it when `commit`. "Y", or "N" after "Error while
// updating Tab caption" (rolled back) or a failed commit.
std::string UpdateTabCaption(const std::string& module, const std::string& caption, const std::string& panel,
                             bool commit);

// The row of table and column (any case) among `rows`, or nullptr; with a
// row `caption` is the Column Information caption for the list word
// ("AVAIL" the available list, else the included one).
const ColumnInfoRow* FindColumnInfo(const std::vector<ColumnInfoRow>& rows, const std::string& table,
                                    const std::string& column, const std::string& kind, std::string& caption);

// The base server ("print_form") and the updating server ("select_column")
// of `module`, the read committed; both empty when it has no row or after a
// failure (rolled back, no message). Define Form and Selection Criteria
// read them so.
void ReadModuleServers(const std::string& module, std::string& base_server, std::string& updating_server);

// The open project's kind.
bool ServerOnlyProject();
bool ClientOnlyProject();
bool WebClientProject();
// The Guide Me id of a page by the kind of the open project. The
// select-table pages have no web form: a web project takes the ClientOnly one.
std::string GuideId(const std::string& stem);
void BusyPointer();
void NormalPointer();
// A failed database step: the normal pointer and an exclamation box of
// `text`, CR LF and the database error text.
void ShowDbFailure(const std::string& text);

// Whether the open project's project file names the module's form file
// (its class file in a server-only project), in upper or lower case.
bool ModuleInProject(const std::string& module);

}  // namespace wizards
