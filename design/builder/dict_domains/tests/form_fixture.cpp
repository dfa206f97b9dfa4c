#include "design/builder/dict_domains/tests/form_fixture.h"

#include <gtest/gtest.h>

#include "design/builder/dict_domains/domain_forms.h"
#include "design/builder/dict_lists/combo_box_form.h"
#include "design/builder/dictionary_manager/dict_tviews.h"
#include "design/builder/find/finders.h"
#include "design/builder/module_parts/tests/kivrod_db.h"

namespace dict_domains::testing {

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
  KivrodBuilderTest::SetUp();
  if (HasFatalFailure()) return;
  ResetForms();
}

void DictFormTest::TearDown() {
  ResetForms();
  KivrodBuilderTest::TearDown();
}

void DictFormTest::OtherUser(const std::string& sql) {
  ASSERT_TRUE(AnotherUser().Exec(sql)) << sql;
}

int DictFormTest::BranchRefreshes(const std::string& branch) {
  int count = 0;
  for (const std::string& b : dictionary_manager::dict_tviews().DetailRefreshes()) count += b == branch;
  return count;
}

void DictFormTest::UnmarkDictionaryObject() {
  // The state of the dictionary object is the picture of its tables' node.
  platform::forms::Node* root = dictionary_manager::dict_tviews().tree_dictdll.Find("OLETables#");
  ASSERT_NE(root, nullptr);
  root->Image = "TABLE";
}

bool DictFormTest::DictionaryObjectMarked() {
  return dictionary_manager::dict_tviews().OleServerState() == "TABLE_ALTERED";
}

}  // namespace dict_domains::testing
