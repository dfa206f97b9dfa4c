#include "design/builder/dict_domains/tests/form_fixture.h"

#include <gtest/gtest.h>

#include "design/builder/dict_domains/domain_forms.h"
#include "design/builder/dict_lists/combo_box_form.h"
#include "design/builder/find/finders.h"
#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/dbaccess/session_state.h"
#include "design/utility/shell/design_db_load.h"
#include "platform/base/text.h"

namespace dict_domains::testing {

namespace fs = std::filesystem;

namespace {
void ResetForms() {
  fmtma_ms().Reset();
  domma_ms().Reset();
  dict_lists::locma_ms().Reset();
  dict_lists::lotma_ms().Reset();
  find::ResetFinders();
}
}  // namespace

void DictFormTest::SetUp() {
  MainWindowTest::SetUp();
  if (HasFatalFailure()) return;
  database = root / "KIVROD" / "DBASE" / "KIVROD.MDB";
  fs::remove(database);
  ASSERT_EQ(design::CreateDesignDatabaseFile(database), "");
  const char* source = std::getenv("PRAVIK_SOURCE_DIR");
  const fs::path dsetinfo =
      fs::path(source && *source ? source : PRAVIK_SOURCE_DIR) / "design" / "templates" / "DSETINFO";
  ASSERT_EQ(utility::LoadDesignDatabase(dsetinfo / "KIVROD", database.string(), "admin", ""), "");
  ResetForms();
}

void DictFormTest::TearDown() {
  ResetForms();
  MainWindowTest::TearDown();
}

std::vector<std::string> DictFormTest::Query(const std::string& sql) {
  design::StatementDescriptor d;
  design::ResultArray r;
  std::string text = sql;
  const int rc = design::ODBC_execSQL(d, text, r);
  design::ODBC_commit();
  std::vector<std::string> out;
  if (rc == 0)
    for (int row = 1; row <= r.UpperRow(); ++row) out.push_back(platform::Trim(r.Str(1, row)));
  return out;
}

void DictFormTest::OtherUser(const std::string& sql) {
  module_parts::testing::OtherUser other(database.string(), "", "");
  ASSERT_TRUE(other.Exec(sql)) << sql;
}

}  // namespace dict_domains::testing
