// The dictionary view service: a view's dictionary rows, its path, and the
// view itself in the design database.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace design {

// The view's working set, rebuilt by every call that builds a view.
struct ViewTable {
  std::string name;     // upper case
  std::string db_name;  // table_name_long, or the name in lower case
};
struct ViewColumn {
  std::string view_column;    // upper case
  std::string source_db_name;
  std::string table_number;   // three digits
};
struct JoinCondition {
  std::string source_number, source_column, target_number, target_column;
};
struct ExistenceCheck {
  std::string column, target_table;
};
extern std::vector<ViewTable> ViewTableList;               // entries from 0 (table number 1)
extern std::vector<ViewColumn> ViewColumnMap;
extern std::vector<std::vector<JoinCondition>> ViewJoinConditions;  // index: table number
extern int ViewJoinPathCount;
extern std::vector<ExistenceCheck> SavedExistenceChecks;

// The line-break marker of the CREATE VIEW text for SQL scripts.
inline constexpr const char* kScriptLineBreak = "#|#CRLF#|#";

void ViewService(const std::string& view, const std::string& action, std::string& message, std::string& status);

void UpdateView(const std::string& view, std::string& message, std::string& status);
void SaveExistRecInfo(const std::string& view, std::string& message, std::string& status);
void UpdateViewCols(const std::string& view, const std::string& action, std::string& message, std::string& status);
void InsertViewCols(const std::string& view, const std::string& action, std::string& message, std::string& status);
void GetCorrTableName(const std::string& table, std::string& message, std::string& status, int& number);
void FindViewTable(const std::string& table, int& number);
void AddViewColumn(const std::string& from_base, int& number, const std::string& source_long,
                   const std::string& source_column, const std::string& view_column, int table_number);
void CreateView(const std::string& view, std::string& flag, std::string& message, std::string& status);
void GetForeignKey(std::string& flag, std::string& message, std::string& status);
void GetSrcTrgColumn(const std::string& source_table, const std::string& key_column, const std::string& target_table,
                     const std::string& key_position, int table_number, int condition_number, std::string& flag,
                     std::string& message, std::string& status);
void DropView(const std::string& view, std::string& message, std::string& status);
void DeleteView(const std::string& view, std::string& message, std::string& status);
void CheckRefView(const std::string& name, std::string& message, std::string& status);
void UpdateViewTables(const std::string& table, std::string& message, std::string& status);
void UpdateViewTabCol(const std::string& table, const std::string& column, const std::string& flag,
                      std::string& message, std::string& status);

// The builder marks its dictionary OLE server changed when a view's field
// rows change; the utility installs nothing.
void SetViewChangeMarker(std::function<void(const std::string& view_upper)> marker);

}  // namespace design
