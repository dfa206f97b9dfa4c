// The running builder on the demo dataset KIVROD for the dictionary
// windows: the shared builder fixture with the dictionary forms reset around
// each test, and changes of another user.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/builder/module_parts/tests/kivrod_builder.h"

namespace dict_domains::testing {

class DictFormTest : public module_parts::testing::KivrodBuilderTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A statement of another user of the design database.
  void OtherUser(const std::string& sql);
  // The dictionary explorer: how often a branch was read again since the
  // test began, and the mark of a changed dictionary object.
  static int BranchRefreshes(const std::string& branch);
  static void UnmarkDictionaryObject();
  static bool DictionaryObjectMarked();
};

// A window test of `Fixture` on the database of its parameter: SQLite, or
// the dataset moved to the PostgreSQL server of the environment (skipped
// without one). The same scenario runs on both.
template <typename Fixture>
class OnEachDbms : public Fixture, public ::testing::WithParamInterface<design::testing::Dbms> {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    if (this->HasFatalFailure() || this->IsSkipped()) return;
    if (GetParam() == design::testing::Dbms::kPostgres) this->UsePostgres();
  }
};

}  // namespace dict_domains::testing
