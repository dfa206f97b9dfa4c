#include "design/utility/dbobjects/import_lists.h"

#include "design/builder/appservices/session.h"
#include "design/dbaccess/dictionary.h"
#include "design/dbaccess/session_state.h"
#include "platform/base/text.h"
#include "platform/forms/msgbox.h"

namespace dbobjects {

design::CatalogRow gVtImpEditTable;
bool gVbImportData = false;

namespace {

design::StatementDescriptor g_check_table;

bool HasSpace(const std::string& s) { return s.find(' ') != std::string::npos; }

}  // namespace

int CheckTable(const std::string& name, const std::string& kind, std::string& marker) {
  design::gVsIoStatus = "SUCCESSFUL_I/O ";
  marker = "0";
  std::string sql;
  std::string value;
  if (kind == "SHORT") {
    if (HasSpace(name)) {
      marker = "5";
      return 0;
    }
    sql = "SELECT table_name FROM qvd_libdef_relations WHERE table_name = ?";
    value = design::CharParameter(platform::ToUpperAscii(platform::Trim(name)), 20);
  } else if (kind == "LONG") {
    if (HasSpace(name) && platform::Trim(design::gVsIdentQuote).empty()) {
      marker = "6";
      return 0;
    }
    sql = "SELECT table_name FROM qvd_libdef_relations WHERE table_name_long = ?";
    value = design::CharParameter(platform::Trim(name), 31);
  } else {
    return -1;
  }
  design::ODBC_stmtSetMaxRows(g_check_table, 1);
  design::ResultArray r;
  const int rc = design::ODBC_execSQLParams(g_check_table, sql, {"", value}, r);
  if ((rc == 0 || rc == 100) && design::ODBC_commit() == 0) {
    if (rc == 0) marker = kind == "SHORT" ? "4" : "3";
    return 0;
  }
  design::gVsIoStatus = "ODBC_UNEXPERROR";
  design::ODBC_describeError(g_check_table);
  design::ODBC_rollback();
  return -1;
}

void CheckColumn(const std::string& name, const std::string& kind, std::string& marker) {
  marker = "0";
  if (!HasSpace(platform::Trim(name))) return;
  if (kind == "SHORT") marker = "5";
  else if (platform::Trim(design::gVsIdentQuote).empty()) marker = "6";
}

int CheckImportConflicts() {
  auto& tables = design::gVtImpTables;
  auto& columns = design::gVtImpColumns;
  std::string previous;
  std::size_t n = 0;
  for (std::size_t i = 1; i < columns.size(); ++i) {
    const std::string table = platform::Trim(columns[i][1]);
    if (table != previous) {
      ++n;
      std::string marker;
      int rc = 0;
      if (table.size() <= 20) {
        rc = CheckTable(table, "SHORT", marker);
      } else if (table.size() <= 31) {
        rc = CheckTable(table, "LONG", marker);
        if (marker == "0") marker = "2";
      } else {
        marker = "1";
      }
      if (rc == -1) {
        platform::forms::MsgBox("Call to CheckTable failed.\r\n" + appservices::WOLK_SrvErrorText(),
                                platform::forms::vbExclamation, design::gVsAppTitle);
        return -1;
      }
      // The k-th group of column rows belongs to the k-th table; a table
      // whose group is missing is found by its name instead.
      std::size_t row = 0;
      if (n < tables.size() && platform::Trim(tables[n][1]) == table) row = n;
      for (std::size_t t = 1; row == 0 && t < tables.size(); ++t)
        if (platform::Trim(tables[t][1]) == table) row = t;
      if (row != 0) tables[row][4] = marker;
      previous = table;
    }
    const std::string column = platform::Trim(columns[i][2]);
    std::string marker;
    if (column.size() >= 32) marker = "1";
    else if (column.size() >= 16) marker = "2";
    else CheckColumn(column, "SHORT", marker);
    columns[i][5] = marker;
  }
  return 0;
}

std::string ConflictInfo(const std::string& marker, const std::string& kind) {
  const bool table = kind == "TABLE";
  if (marker == "0")
    return table ? "There are no known import conflicts for the Table."
                 : "There are no known import conflicts for the Column.";
  if (marker == "1")
    return std::string(table ? "Table" : "Column") + " Name more than 31 characters.\nYou must enter a Short and a Long Name.";
  if (marker == "2")
    return table ? "Table Name more than 20 characters.\nYou must enter a Short Name."
                 : "Column Name more than 15 characters.\nYou must enter a Short Name.";
  if (marker == "3" && table)
    return "The Table Long Name does already exist in the target database.\nYou must enter a different Long Name.";
  if (marker == "4" && table)
    return "The Table Short Name does already exist in the target database.\nYou must enter a different Short Name.";
  if (marker == "5")
    return std::string(table ? "The Table Short Name includes spaces." : "Column Short Name includes spaces.") +
           "\nYou must remove or replace spaces in Short Name.";
  if (marker == "6")
    return std::string(table ? "The Table Long Name includes spaces." : "Column Long Name includes spaces.") +
           "\nYou must remove or replace spaces in Long Name.";
  return "";
}

}  // namespace dbobjects
