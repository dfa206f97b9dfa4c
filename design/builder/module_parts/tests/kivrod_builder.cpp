#include "design/builder/module_parts/tests/kivrod_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "design/builder/appservices/app_state.h"
#include "design/builder/appservices/data_module.h"
#include "design/builder/find/finders.h"
#include "design/builder/project_manager/design_tviews.h"
#include "design/builder/stab/stab_form.h"
#include "design/builder/module_parts/tests/kivrod_db.h"
#include "design/dbaccess/odbc_lib.h"
#include "design/utility/shell/design_db_load.h"
#include "platform/base/text.h"

namespace module_parts::testing {

namespace fs = std::filesystem;

void KivrodBuilderTest::SetUp() {
  MainWindowTest::SetUp();
  if (HasFatalFailure()) return;
  database = root / "KIVROD" / "DBASE" / "KIVROD.MDB";
  fs::remove(database);
  ASSERT_EQ(design::CreateDesignDatabaseFile(database), "");
  const char* source = std::getenv("PRAVIK_SOURCE_DIR");
  const fs::path dsetinfo =
      fs::path(source && *source ? source : PRAVIK_SOURCE_DIR) / "design" / "templates" / "DSETINFO";
  ASSERT_EQ(utility::LoadDesignDatabase(dsetinfo / "KIVROD", database.string(), "admin", ""), "");
}

void KivrodBuilderTest::UsePostgres() {
  auto schema = std::make_unique<design::testing::PostgresSchema>();
  std::string error;
  if (!schema->Create(error)) {
    if (!design::testing::PostgresConnectionString()) GTEST_SKIP() << error;
    FAIL() << error;
  }
  schema->AddDataSource(*odbc, "PRAVIK_PG");
  const char* source = std::getenv("PRAVIK_SOURCE_DIR");
  const fs::path dsetinfo =
      fs::path(source && *source ? source : PRAVIK_SOURCE_DIR) / "design" / "templates" / "DSETINFO";
  ASSERT_EQ(utility::LoadDesignDatabase(dsetinfo / "KIVROD", "PRAVIK_PG", schema->role, ""), "");
  {
    // The role signs in: it is an operator of the dataset.
    OtherUser role("PRAVIK_PG", schema->role, "");
    ASSERT_TRUE(role.Exec("INSERT INTO qvd_system_operator (op_username) VALUES ('" +
                          platform::ToUpperAscii(schema->role) + "')"));
  }
  EditSettings([&](std::vector<std::string>& lines) {
    for (std::string& line : lines) {
      if (line.rfind("KIVRODDataSourceName=", 0) == 0) line = "KIVRODDataSourceName=PRAVIK_PG";
      if (line.rfind("DemoUserName=", 0) == 0) line = "DemoUserName=" + schema->role;
    }
  });
  postgres_ = std::move(schema);
}

OtherUser KivrodBuilderTest::AnotherUser() const {
  if (OnPostgres()) return OtherUser("PRAVIK_PG", postgres_->role, "");
  return OtherUser(database.string(), "", "");
}

std::vector<std::string> KivrodBuilderTest::Query(const std::string& sql) {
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

std::function<void()> KivrodBuilderTest::SelectAll(platform::forms::TextBox& box) {
  return [&box] {
    box.SetSelStart(0);
    box.SetSelLength(static_cast<int>(box.Text().size()));
  };
}

std::function<void()> KivrodBuilderTest::Replace(platform::forms::TextBox& box) {
  return [&box] {
    box.SetFocus();
    SelectAll(box)();
  };
}

platform::forms::ScriptedUser& KivrodBuilderTest::OpenDesignModule(platform::forms::ScriptedUser& user,
                                                                   const std::string& module,
                                                                   const std::string& block) {
  user.Check([module, block] {
    appservices::gVsProject = "ORDERS";
    appservices::gVsCurrModule = module;
    appservices::gVsCurrBuildBlock = block;
  });
  if (block != "S_TAB") return user.Menu(frame->M("dmmtab_m_item"));
  return user.Do("open Maintain S TAB", [] {
    stab::stbma_ms_OpenForm("NAVIGATOR", 0, "WOLK_TOP_MENU", appservices::gVoMdiFrame);
  });
}

std::string KivrodBuilderTest::TodayShort() {
  std::string d;
  appservices::TodayShortDate(d);
  return d;
}

void KivrodBuilderTest::ResetFormsOf(appservices::MaintenanceSupport& support) {
  support.Reset();
  find::ResetFinders();
  project_manager::ResetDesignTviews();
}

}  // namespace module_parts::testing
