// The demo dataset loaded: KIVROD.IMP goes through the system's own loader
// into a fresh SQLite design database, and the database is read back through
// the access library as the design tools read it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

#include "design/dbaccess/odbc_lib.h"
#include "design/dbaccess/tests/db_fixture.h"
#include "design/generator/reader/field_format.h"
#include "design/templates/tests/imp_file.h"
#include "design/templates/tests/kivrod_dictionary.h"
#include "design/utility/shell/design_db_load.h"
#include "platform/testing/testing.h"

namespace templates_test {
namespace {

namespace fs = std::filesystem;

const ImpFile& Kivrod() {
  static const ImpFile file = ParseImp(ReadFile(DsetInfoDir() + "/KIVROD.IMP").value_or(""));
  return file;
}

// A fresh design database (SQLite, and PostgreSQL when a server is given)
// with KIVROD.IMP loaded through the system's loader.
class KivrodLoaded : public design::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::string login = IsPostgres() ? user : "admin";
    ASSERT_EQ(utility::LoadDesignDatabase(fs::path(DsetInfoDir()) / "KIVROD", data_source, login,
                                          password),
              "");
    Connect();
  }

  // Rows of a query (values right-trimmed), by lower-case column name; the
  // values are bound parameters of the query.
  std::vector<Row> Query(const std::string& sql, const std::vector<std::string>& params = {}) {
    design::ResultArray r;
    int rc;
    if (params.empty()) {
      std::string text = sql;
      rc = design::ODBC_execSQL(stmt, text, r);
    } else {
      design::TextArray values(1);
      for (const auto& p : params) values.push_back(p);
      rc = design::ODBC_execSQLParams(stmt, sql, values, r);
    }
    if (rc != 0 && rc != 100) design::ODBC_describeError(stmt);
    design::ODBC_rollback();
    std::vector<Row> rows;
    if (rc == 100) return rows;
    EXPECT_EQ(rc, 0) << sql << ": " << design::ODBC_getErrorText();
    if (rc != 0 || r.IsSingleEmptyCell()) return rows;
    for (int row = 1; row <= r.UpperRow(); ++row) {
      Row out;
      for (int col = 1; col <= r.Cols(); ++col) out[Lower(r.Str(col, 0))] = RTrim(r.Str(col, row));
      rows.push_back(std::move(out));
    }
    return rows;
  }
};

// One row as text that compares equal when the database holds what the file
// gave: texts right-trimmed (an empty text is stored as one blank), numbers
// by value, dates to the second (an empty date is the null date).
std::string Normal(const ImpTable& t, const Row& row) {
  std::string out;
  for (const auto& c : t.columns) {
    // The loader names the row column of the form fields "vt_row" here.
    auto it = row.find(Lower(c.name));
    if (it == row.end() && Lower(c.name) == "row") it = row.find("vt_row");
    std::string v = it == row.end() ? "#missing#" : RTrim(it->second);
    StructType st = ParseStructType(c.type);
    bool design_stamp = t.IsDesignTable() && Lower(c.name) == "latest_update";
    if (st.word == "DATE" && !design_stamp) {
      if (v.empty()) v = "1858-11-17 00:00:00";
      v = v.substr(0, 19);
    } else if (st.word != "CHAR" && st.word != "VARYING" && !design_stamp) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.4f", std::strtod(v.c_str(), nullptr));
      v = buf;
    }
    out += v + "|";
  }
  return out;
}

std::vector<std::string> NormalRows(const ImpTable& t, const std::vector<Row>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(Normal(t, r));
  std::sort(out.begin(), out.end());
  return out;
}

TEST_P(KivrodLoaded, EveryTableReadsBackAsTheFileHasIt) {
  for (const auto& t : Kivrod().tables) {
    SCOPED_TRACE(t.name);
    auto db = Query("SELECT * FROM " + design::QuoteIdent(Lower(t.name)));
    EXPECT_EQ(NormalRows(t, db), NormalRows(t, t.Rows()));
  }
}

TEST_P(KivrodLoaded, DesignTablesWithAKeyHaveTheirUniqueIndex) {
  std::set<std::string> indexes;
  for (const auto& r : Query(IsPostgres() ? "SELECT indexname AS name FROM pg_indexes WHERE "
                                            "schemaname = current_schema()"
                                          : "SELECT name FROM sqlite_master WHERE type = 'index'"))
    indexes.insert(r.at("name"));
  for (const auto& t : Kivrod().tables) {
    bool keyed = std::any_of(t.columns.begin(), t.columns.end(),
                             [](const ImpColumn& c) { return c.key != "0"; });
    if (t.IsDesignTable() && keyed) {
      std::string name = Lower(t.short_name.empty() ? t.name : t.short_name) + "_ind_1";
      EXPECT_TRUE(indexes.count(name)) << name;
    }
  }
  // The operator the demo signs in as is there once.
  auto ops = Query("SELECT op_username FROM qvd_system_operator WHERE op_username = ?",
                   {"ADMIN*|*SQL_CHAR%|%15"});
  EXPECT_EQ(ops.size(), 1u);
}

TEST_P(KivrodLoaded, DictionaryHasTheDemoProperties) {
  DictionaryRows d;
  d.relations = Query("SELECT * FROM qvd_libdef_relations");
  d.fields = Query("SELECT * FROM qvd_libdef_fields ORDER BY table_name, column_name");
  d.domains = Query("SELECT * FROM qvd_libdef_gl_fields");
  d.formats = Query("SELECT * FROM qvd_libdef_gl_format");
  d.lov_values = Query("SELECT * FROM qvd_libdef_lov_value ORDER BY lov_table_name, lov_code");

  // The generator's own display format of each column, from its design indexes.
  generator::reader::DesignIndexes idx;
  auto fill = [](const Row& r, auto names, auto& row) {
    for (size_t i = 0; i < names.size(); ++i) {
      auto it = r.find(Lower(std::string(names[i])));
      row[i] = it == r.end() ? "" : it->second;
    }
  };
  for (const auto& r : d.fields) {
    generator::reader::ColDefRow row;
    fill(r, generator::reader::coldef::kNames, row);
    row[generator::reader::coldef::TABLE_NAME] = Lower(row[generator::reader::coldef::TABLE_NAME]);
    row[generator::reader::coldef::COLUMN_NAME] = Lower(row[generator::reader::coldef::COLUMN_NAME]);
    idx.ColDefIndex.Append(row);
  }
  for (const auto& r : d.domains) {
    generator::reader::DomainRow row;
    fill(r, generator::reader::domain::kNames, row);
    idx.DomainIndex.Append(row);
  }
  for (const auto& r : d.formats) {
    generator::reader::FormatRow row;
    fill(r, generator::reader::format::kNames, row);
    idx.FormatIndex.Append(row);
  }

  ASSERT_EQ(d.fields.size(), ExpectedDictionary().size());
  for (const auto& e : ExpectedDictionary()) {
    SCOPED_TRACE(e.table + "." + e.column);
    const Row* f = nullptr;
    for (const auto& r : d.fields)
      if (r.at("table_name") == Upper(e.table) && r.at("column_name") == Upper(e.column)) f = &r;
    ASSERT_NE(f, nullptr);
    ExpectSameProps(PropsOf(*f, d), e.props);
    if (e.props.data_type == "Numeric") {
      int entry = idx.GetColDefIndx(e.table, e.column);
      ASSERT_GT(entry, 0);
      EXPECT_EQ(generator::reader::GetFieldFormat(idx, entry), e.props.format);
    }
  }
  std::vector<std::string> countries;
  for (const auto& r : d.lov_values) countries.push_back(r.at("lov_code"));
  EXPECT_EQ(countries, ExpectedCountries());
}

TEST_P(KivrodLoaded, ModulesAndSystemRowsReadBackByTheirKeys) {
  // Each design-module table of the two modules, read by the module name as
  // a bound parameter the way the design tools read it.
  const std::pair<const char*, const char*> tables[] = {
      {"qvd_screen_general", "module_name"},   {"qvd_screen_general_2", "module_name"},
      {"qvd_screen_panels", "module_name"},    {"qvd_screen_fldpan", "module_name"},
      {"qvd_screen_functions", "module_name"}, {"qvd_screen_messages", "module_name"},
      {"qvd_screen_extsub", "module_name"},    {"qvd_screen_retu_data", "calling_module"},
      {"qvd_screen_deli_data", "calling_module"}, {"qvd_screen_subparam", "module_name"},
      {"qvd_common_select", "module_name"},
  };
  for (const char* module : {"CUSTMAS", "CUSTLST"}) {
    size_t read = 0;
    for (const auto& [table, key] : tables) {
      SCOPED_TRACE(std::string(module) + " " + table);
      const ImpTable* t = Kivrod().Find(table);
      ASSERT_NE(t, nullptr);
      std::vector<Row> expected;
      for (const auto& r : t->Rows())
        if (r.at(key) == module) expected.push_back(r);
      auto db = Query(std::string("SELECT * FROM ") + table + " WHERE " + key + " = ?",
                      {std::string(module) + "*|*SQL_CHAR%|%15"});
      EXPECT_EQ(NormalRows(*t, db), NormalRows(*t, expected));
      read += db.size();
    }
    EXPECT_GT(read, 10u);
  }
  // The system rows as the generator and the builder look them up.
  EXPECT_EQ(Query("SELECT char_set_info FROM qvd_system_def_opt WHERE system_key = 'SYSTEM'").size(),
            1u);
  auto lang = Query("SELECT base_language FROM qvd_system_lang WHERE system_key = 'SYSTEM         '");
  ASSERT_EQ(lang.size(), 1u);
  EXPECT_EQ(lang[0].at("base_language"), "ENG");
  for (const char* block : {"CMES1", "CMES2", "CMES3"}) {
    auto rows = Query(
        "SELECT * FROM qvd_lang_message WHERE build_block = ? AND user_language = ? "
        "ORDER BY build_block ASC, mess_nr ASC, user_language ASC",
        {std::string(block) + "*|*SQL_CHAR%|%5", "ENG*|*SQL_CHAR%|%3"});
    EXPECT_EQ(rows.size(), 92u) << block;
  }
  EXPECT_FALSE(Query("SELECT * FROM qvd_lang_message WHERE build_block = ? AND user_language = ?",
                     {"M_TAB*|*SQL_CHAR%|%5", "ENG*|*SQL_CHAR%|%3"})
                   .empty());
}

INSTANTIATE_TEST_SUITE_P(Dbms, KivrodLoaded,
                         ::testing::Values(design::testing::Dbms::kSqlite,
                                           design::testing::Dbms::kPostgres),
                         design::testing::DbmsName);

}  // namespace
}  // namespace templates_test
