// The running builder on the demo dataset KIVROD for the dictionary
// windows: the shared builder fixture with the dictionary forms reset around
// each test, and changes of another user.
#pragma once

#include <string>

#include "design/builder/module_parts/tests/kivrod_builder.h"

namespace dict_domains::testing {

class DictFormTest : public module_parts::testing::KivrodBuilderTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A statement of another user of the design database.
  void OtherUser(const std::string& sql);
};

}  // namespace dict_domains::testing
