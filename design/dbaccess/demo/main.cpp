// Creates a demo design database from NEW_DSET.IMP with the system's own
// loader, lists its catalog back into a TableStructure File, and says what
// it did.
//
//   design_dbaccess_demo <demo folder> <TableStructure File without .IMP> [data source]
//
// The design database is the file DEMO.DB in the demo folder, or the data
// source given (an ODBC data source name whose database is that file).
#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <set>

#include "design/dbaccess/msgbox.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/structure_file.h"
#include "platform/base/text.h"
#include "platform/forms/runtime.h"

namespace fs = std::filesystem;
using namespace design;

namespace {

int Fail(const std::string& what) {
  std::cerr << "demo: " << what << gVsOdbcErrorText << "\n";
  return 1;
}

// Unique indexes of a table, through the catalog.
int UniqueIndexes(const std::string& table) {
  SQLHSTMT h = SQL_NULL_HSTMT;
  if (SQLAllocStmt(gVlHdbc, &h) != SQL_SUCCESS) return 0;
  std::string name = table;
  std::set<std::string> names;
  if (SQL_SUCCEEDED(SQLStatistics(h, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(name.data()),
                                  static_cast<SQLSMALLINT>(name.size()), SQL_INDEX_UNIQUE, SQL_QUICK))) {
    ResultArray r;
    SQLSMALLINT cols = 0;
    SQLNumResultCols(h, &cols);
    pODBC_getResultFromCursorRowByRow(h, cols, 0, 0, r);
    TextArray index = ResultColArr(r, "INDEX_NAME");
    for (std::size_t i = 1; i < index.size(); ++i)
      if (!index[i].empty()) names.insert(index[i]);
  }
  SQLFreeStmt(h, SQL_DROP);
  return static_cast<int>(names.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: design_dbaccess_demo <demo folder> <TableStructure File without .IMP> [data source]\n";
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const fs::path folder = argv[1];
  const std::string source = argv[2];
  fs::create_directories(folder);
  const fs::path db = fs::absolute(folder / "DEMO.DB");
  fs::remove(db);
  if (std::string why = CreateDesignDatabaseFile(db); !why.empty()) return Fail(why);
  gVsAppTitle = "PRAVIK, Demo";
  gVsDataset = "DEMO";
  // Nobody answers boxes in a batch run: the run time writes a box to
  // standard error and takes its default; any box makes the run fail.
  auto boxes_shown = [] { return !platform::forms::GetJournal().boxes().empty(); };

  ConnectionRecord record;
  std::string user, password;
  const std::string data_source = argc == 4 ? argv[3] : db.string();
  if (ODBC_connect(record, data_source, user, password) != 0) {
    ODBC_describeError(StatementDescriptor{});
    return Fail("cannot connect to " + data_source);
  }
  gVsStructFilePath = source;
  if (ODBC_loadTableStructureFile("DATA_TO_DBASE") != 0 || boxes_shown()) return Fail("loading " + source + ".IMP failed");

  TextArray tables;
  if (ODBC_listTables(tables) != 0) return Fail("listing the tables failed");
  long rows = 0;
  int indexes = 0;
  StatementDescriptor count;
  for (std::size_t i = 1; i < tables.size(); ++i) {
    std::string sql = "SELECT COUNT(*) FROM " + QuoteIdent(tables[i]);
    ResultArray r;
    if (ODBC_execSQL(count, sql, r) == 0) rows += std::stol(std::string(r.Get(1, 1)));
    indexes += UniqueIndexes(tables[i]);
  }
  ODBC_rollback();

  const fs::path listed = fs::absolute(folder / "DEMO_LISTED");
  gVsStructFilePath = listed.string();
  if (ODBC_createTableStructureFile(tables, "IMPORT") != 0 || boxes_shown()) return Fail("writing the TableStructure File failed");
  const std::size_t columns = gVtImportColumnCatalog.size() - 1;
  ODBC_disconnect(record);

  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  std::cout << "Created the demo design database " << db.string() << " (" << gVsDbmsName << (argc == 4 ? ", data source " + data_source : std::string()) << ")\n"
            << "  from " << source << ".IMP with the loader: " << tables.size() - 1 << " tables, " << indexes
            << " unique indexes, " << rows << " rows\n"
            << "Listed its catalog back into " << listed.string() << ".IMP: " << tables.size() - 1 << " tables, "
            << columns << " columns\n"
            << "Done in " << ms << " ms.\n";
  return 0;
}
