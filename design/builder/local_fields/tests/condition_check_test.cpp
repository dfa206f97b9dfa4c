// The condition syntax check: a table of conditions of each kind with the
// message each gets (" " when accepted).
#include <gtest/gtest.h>

#include "design/builder/appservices/condition_check.h"

namespace local_fields {
namespace {

TEST(ConditionCheck, JudgesEachKindOfCondition) {
  struct Case {
    const char* condition;
    const char* kind;
    const char* message;
  };
  const Case cases[] = {
      {"", "1", " "},
      {"", "9", " "},
      {"=A", "9", "Wrong type of call."},
      // Validations.
      {"=A/=B", "1", " "},
      {"=5.5", "1", " "},
      {"=@QTY", "1", " "},
      {"=$", "1", " "},
      {"!=0&!>9", "1", " "},
      {"!", "1", " "},
      {"='A'", "1", "Apostrophe not allowed."},
      {"@A=1", "1", "'@' not allowed in first pos."},
      {"=A/@B", "1", "'@' not allowed after '/' or '&'."},
      {"A=1", "1", "First character is wrong."},
      {"=A=B", "1", "After right operand only '/' or '&' are allowed."},
      {">=1", "1", "After right operand only '/' or '&' are allowed."},
      {"!!=1", "1", "'!' found in wrong place."},
      {"=A/=B&=C", "1", "'&' found in wrong place."},
      {"=A&=B/=C", "1", "'/' found in wrong place."},
      {"=A//=B", "1", "'/' found in wrong place."},
      {"=/=B", "1", "No right operand found."},
      {"=A/", "1", "No operand found after '=', '>', '< ', '/' or '&'."},
      {"=", "1", "No operand found after '=', '>', '< ', '/' or '&'."},
      {"=@.X", "1", "'.' found after '@'."},
      // Enabled conditions.
      {"@ITEM.CODE='S'", "2", " "},
      {"@QTY=10/@QTY=@MAX", "2", " "},
      {"@A='A'B'", "2", " "},
      {"@A='X'Y", "2", "Alpha constant must end with apostrophe."},
      {"@A", "2", "No '=', '<' or '>' found."},
      {"CODE='S'", "2", "Must begin with '@'."},
      {"@.CODE='S'", "2", "'.' not allowed after '@'."},
      {"@=1", "2", "No left operand found."},
      {"@A=X", "2", "Alpha constant requires apostrophe characters."},
      {"@A=", "2", "Alpha constant requires apostrophe characters."},
      {"@A=1X", "2", "Only 0-9 in a numeric constant."},
      {"@A=''", "2", "Too many apostrophes."},
      {"@A='X/@B=1", "2", "Alpha constant must end with apostrophe."},
      {"@A=1/B=2", "2", "'@' must be entered after '/'."},
      {"@A=1&B=2", "2", "'@' must be entered after '&'."},
      {"@ITEM.=1", "2", "No column name found after '.'."},
      // Delete conditions.
      {"!=0", "3", " "},
      {"='SPECIAL'", "3", " "},
      {"!X=5", "3", " "},
      {"=5.5", "3", "'@', '.', '/' or '&' not allowed."},
      {"5", "3", "First character is wrong."},
  };
  for (const Case& c : cases) {
    int ok = -1;
    std::string message;
    appservices::bldrCheckCondition(c.condition, c.kind, ok, message);
    EXPECT_EQ(message, c.message) << c.condition << " kind " << c.kind;
    EXPECT_EQ(ok, std::string(c.message) == " " ? 1 : 0) << c.condition << " kind " << c.kind;
  }
}

}  // namespace
}  // namespace local_fields
