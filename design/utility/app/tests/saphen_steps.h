// What the process tests of the design tools share: the source tree, the
// demo folder with its design database loaded from the shipped structure,
// today's date, and the steps that sign saphen in to the demo dataset.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "design/utility/shell/demo_dataset.h"
#include "design/utility/shell/design_db_load.h"

namespace saphen_testing {

inline std::filesystem::path SourceDir() {
  const char* source = std::getenv("PRAVIK_SOURCE_DIR");
  return std::filesystem::path(source && *source ? source : PRAVIK_SOURCE_DIR);
}

// The demo folder `root` made as `make demo` makes it, its design database
// loaded from the dataset's table-structure file. Returns the database.
inline std::filesystem::path MakeLoadedDemo(const std::filesystem::path& root) {
  utility::DemoDatasetResult r = utility::CreateDemoDataset(
      SourceDir() / "design" / "templates", root,
      [](const std::filesystem::path& structure, const std::filesystem::path& database, const std::string& user,
         const std::string& password) {
        return utility::LoadDesignDatabase(structure, database.string(), user, password);
      });
  EXPECT_TRUE(r.ok) << r.message;
  return r.design_database;
}

// Today's date by strftime's `format`, on the real clock.
inline std::string Today(const char* format) {
  char text[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(text, sizeof text, format, &local);
  return text;
}

// The statements that add a view over CUSTOMER and COMPANY to the demo
// dictionary (the scripts in dbobjects/tests/golden hold it).
inline constexpr const char* kCustomerListView[] = {
    "INSERT INTO qvd_libdef_relations (table_name, table_type, table_name_long) VALUES ('CUST_LIST', 'V', ' ')",
    "INSERT INTO qvd_libdef_views (view_name, table_name, comment_text, description, single_table) "
    "VALUES ('CUST_LIST', 'CUSTOMER', 'Customers', 'Customers with companies', 'N')",
    "INSERT INTO qvd_libdef_view_cols (view_name, table_name, column_name, view_col_name) "
    "VALUES ('CUST_LIST', 'CUSTOMER', 'CUSTOMER_ID', 'CUSTOMER_ID')",
    "INSERT INTO qvd_libdef_view_cols (view_name, table_name, column_name, view_col_name) "
    "VALUES ('CUST_LIST', 'COMPANY', 'CO_PHONE_NO', 'CO_PHONE_NO')"};

// Opens KIVROD through the sign-in window and answers its warnings.
inline constexpr const char* kSignIn =
    "menu open_item\n"
    "click Signin datasource\n"
    "type KIVROD\n"
    "click Signin Username\n"
    "type admin\n"
    "click Signin icon_ok\n"
    "answer ok\n"  // no help file in the demo folder
    "answer yes Do you want to proceed\n";

// Import DB Tables from the data source `source` (a file or a name) as
// `user`: every table it offers is chosen, with its rows.
inline std::string ImportEveryTable(const std::string& source, const std::string& user) {
  return "menu impall_item\n"
         "click import_tables com_from_db\n"
         "fill odbc_login txt_dsn " + source + "\n"
         "fill odbc_login txt_uid " + user + "\n"
         "click odbc_login com_ok\n"
         "click impse_bB ComMoveAll1\n"
         "click impse_bB chkImpData\n"
         "click impse_bB com_ok\n";
}

}  // namespace saphen_testing
