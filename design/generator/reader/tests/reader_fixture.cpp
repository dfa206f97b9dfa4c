#include "design/generator/reader/tests/reader_fixture.h"

#include <filesystem>

#include "design/dbaccess/msgbox.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/session_state.h"
#include "design/dbaccess/structure_file.h"
#include "design/generator/reader/reader_db.h"
#include "platform/forms/msgbox.h"
#include "platform/testing/testing.h"

namespace generator::reader::testing {

namespace {

// `base` with the values of `more`: a column named in both takes the value of
// `more`.
Values Merge(Values base, const Values& more) {
  for (const auto& [column, value] : more) {
    bool replaced = false;
    for (auto& [c, old] : base)
      if (c == column) old = value, replaced = true;
    if (!replaced) base.emplace_back(column, value);
  }
  return base;
}

// The ODBC files of the test process. The driver manager keeps what it read
// of them, so they are set up once per process, with one data source whose
// database file every test makes anew; a test database need not survive a
// crash of the machine, so it is written without syncs.
struct ProcessOdbc {
  ProcessOdbc() {
    env.AddDataSource("READER_TEST", "SQLite3", {{"Database", database().string()}, {"SyncPragma", "OFF"}});
  }
  std::filesystem::path database() const { return dir.path() / "design.db"; }
  platform::testing::OdbcTestEnv env;
  platform::testing::TempDir dir;
};

ProcessOdbc& Odbc() {
  static ProcessOdbc odbc;
  return odbc;
}

}  // namespace

void ReaderDbTest::SetUp() {
  // The reader shows no box: any box fails the test.
  design::SetMsgBoxAnswerer([](std::string_view prompt, int buttons, std::string_view) {
    ADD_FAILURE() << "message box: " << prompt;
    return platform::forms::DefaultButton(buttons);
  });
  std::string user, password;
  std::filesystem::remove(Odbc().database());
  if (int rc = design::ODBC_connect(connection_, "READER_TEST", user, password); rc != 0) {
    design::ODBC_describeError(design::StatementDescriptor{});
    FAIL() << "connect " << rc << design::ODBC_getErrorText();
  }
  design::gVsStructFilePath = std::string(PRAVIK_SOURCE_DIR) + "/design/templates/DSETINFO/" + StructureFile();
  ASSERT_EQ(design::ODBC_loadTableStructureFile("DATA_TO_DBASE"), 0) << design::ODBC_getErrorText();
  d.settings.TemplateVersion = "VB432";
  d.settings.UserLanguage = "ENG";
}

void ReaderDbTest::TearDown() {
  int rc = design::ODBC_disconnect(connection_);
  if (rc != 0) {
    design::ODBC_describeError(design::StatementDescriptor{});
    ADD_FAILURE() << "disconnect " << rc << design::ODBC_getErrorText();
  }
  ResetReaderStmts();
  design::gVsProjectType.clear();
  design::SetMsgBoxAnswerer(nullptr);
}

void ReaderDbTest::Exec(const std::string& sql) {
  design::StatementDescriptor s;
  design::ResultArray r;
  std::string text = sql;
  ASSERT_EQ(design::ODBC_execSQL(s, text, r), 0) << sql << design::ODBC_getErrorText();
  ASSERT_EQ(design::ODBC_commit(), 0);
}

void ReaderDbTest::Insert(const std::string& table, const Values& values) {
  std::string columns, literals;
  for (const auto& [column, value] : values) {
    if (!columns.empty()) {
      columns += ", ";
      literals += ", ";
    }
    columns += column;
    literals += design::SqlLiteral(value);
  }
  Exec("INSERT INTO " + table + " (" + columns + ") VALUES (" + literals + ")");
}

void ReaderDbTest::AddTable(const std::string& table, const Values& more) {
  Insert("qvd_libdef_relations", Merge({{"table_name", table}, {"table_type", "T"}}, more));
}

void ReaderDbTest::AddColumn(const std::string& table, const std::string& column, const Values& more) {
  Values v{{"table_name", table}, {"column_name", column}, {"data_type", "A"},     {"storage_type", "A"},
           {"char_input", "10"},  {"char_stored", "10"},   {"decimals", "0"},      {"key_part_1", "0"},
           {"lov_code", "N"},     {"foreign_key_ref", "N"}, {"existing_record", "N"}};
  Insert("qvd_libdef_fields", Merge(v, more));
}

void ReaderDbTest::AddModule(const std::string& module, const std::string& table, const std::string& kind,
                             const Values& more) {
  Insert("qvd_screen_general",
         Merge({{"module_name", module}, {"table_name", table}, {"build_block", kind}, {"pc_modal", "N"}}, more));
}

void ReaderDbTest::AddField(const std::string& module, const std::string& panel, const std::string& table,
                            const std::string& column, const std::string& field_type, const Values& more) {
  Insert("qvd_screen_fldpan", Merge({{"module_name", module},
                                     {"panel_name", panel},
                                     {"table_name", table},
                                     {"column_name", column},
                                     {"field_type", field_type},
                                     {"pc_visible", "1"}},
                                    more));
}

}  // namespace generator::reader::testing
