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

// The row of table and column (any case) among `rows`, or nullptr; with a
// row `caption` is the Column Information caption for the list word
// ("AVAIL" the available list, else the included one).
const ColumnInfoRow* FindColumnInfo(const std::vector<ColumnInfoRow>& rows, const std::string& table,
                                    const std::string& column, const std::string& kind, std::string& caption);

// The open project's kind.
bool ServerOnlyProject();
bool ClientOnlyProject();
bool WebClientProject();
void BusyPointer();
void NormalPointer();
// A failed database step: the normal pointer and an exclamation box of
// `text`, CR LF and the database error text.
void ShowDbFailure(const std::string& text);

// Whether the open project's project file names the module's form file
// (its class file in a server-only project), in upper or lower case.
bool ModuleInProject(const std::string& module);

}  // namespace wizards
