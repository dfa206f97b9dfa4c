// The main job's demo dataset: creates (or resets) the demo dataset KIVROD
// under a demo folder, with its settings file in the demo's Windows
// directory, and says what the design database holds.
//
//   design_utility_shell_demo <templates folder> <demo folder>
//
// The Windows directory is the one WINDIR names; without WINDIR it is the
// demo folder's WINDOWS folder, so that no settings of the user are touched.
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "design/dbaccess/odbc_lib.h"
#include "design/utility/shell/demo_dataset.h"
#include "design/utility/shell/design_db_load.h"
#include "platform/base/windir.h"

namespace fs = std::filesystem;

namespace {

// One value per row of a query on the design database.
std::vector<std::string> Column(const std::string& sql_text, const std::string& column) {
  design::StatementDescriptor d;
  std::string sql = sql_text;
  design::ResultArray r;
  std::vector<std::string> out;
  if (design::ODBC_execSQL(d, sql, r) == 0) {
    design::TextArray values = design::ResultColArr(r, column);
    out.assign(values.begin() + (values.empty() ? 0 : 1), values.end());
  }
  design::ODBC_rollback();
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: design_utility_shell_demo <templates folder> <demo folder>\n";
    return 2;
  }
  const fs::path templates = argv[1], root = fs::absolute(argv[2]);
  if (const char* w = std::getenv("WINDIR"); w == nullptr || *w == '\0')
    setenv("WINDIR", (root / "WINDOWS").c_str(), 1);
  fs::create_directories(platform::WindowsDirectory());

  utility::DemoDatasetResult r = utility::CreateDemoDataset(
      templates, root,
      [](const fs::path& structure, const fs::path& database, const std::string& user,
         const std::string& password) {
        return utility::LoadDesignDatabase(structure, database.string(), user, password);
      });
  if (!r.ok) {
    std::cerr << "demo: " << r.message << "\n";
    return 1;
  }

  design::ConnectionRecord record;
  std::string user, password;
  if (design::ODBC_connect(record, r.design_database.string(), user, password) != 0) {
    std::cerr << "demo: cannot open " << r.design_database << "\n";
    return 1;
  }
  auto tables = Column("SELECT table_name FROM qvd_libdef_relations ORDER BY table_name", "TABLE_NAME");
  auto columns = Column("SELECT column_name FROM qvd_libdef_fields", "COLUMN_NAME");
  auto modules = Column("SELECT module_name, build_block FROM qvd_screen_general ORDER BY module_name",
                        "MODULE_NAME");
  auto blocks = Column("SELECT module_name, build_block FROM qvd_screen_general ORDER BY module_name",
                       "BUILD_BLOCK");
  design::ODBC_disconnect(record);

  std::cout << "Created the demo dataset " << utility::kDemoDataset << " in " << root.string() << "\n"
            << "  settings:        " << r.settings_file.string() << "\n"
            << "  design database: " << r.design_database.string() << " (pristine copy NEWORIG.MDB beside it)\n"
            << "  dictionary:      " << tables.size() << " tables, " << columns.size() << " columns:";
  for (const auto& t : tables) std::cout << " " << t;
  std::cout << "\n  design modules: ";
  for (size_t i = 0; i < modules.size(); ++i)
    std::cout << " " << modules[i] << " (" << (i < blocks.size() ? blocks[i] : "") << ")";
  std::cout << "\n  directories:\n";
  for (const auto& d : r.directories) std::cout << "    " << d.string() << "\n";
  return 0;
}
