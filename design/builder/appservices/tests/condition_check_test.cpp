// The condition syntax check, with tables of good and bad conditions of the
// three kinds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/builder/appservices/condition_check.h"

namespace appservices {
namespace {

struct Case {
  std::string kind, condition, message;  // message " ": accepted
};

void Expect(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    int ok = -1;
    std::string message = "unset";
    bldrCheckCondition(c.condition, c.kind, ok, message);
    EXPECT_EQ(message, c.message) << "kind " << c.kind << ": " << c.condition;
    EXPECT_EQ(ok, c.message == " " ? 1 : 0) << "kind " << c.kind << ": " << c.condition;
  }
}

const std::string kNoOperand = "No operand found after '=', '>', '< ', '/' or '&'.";
const std::string kAfterRight = "After right operand only '/' or '&' are allowed.";

TEST(ConditionCheck, AcceptedConditions) {
  Expect({{"1", "", " "},
          {"4", "", " "},
          {"1", "=5", " "},
          {"1", ">0&<100", " "},
          {"1", "=A/=B/=C", " "},
          {"1", "!=0", " "},
          {"1", "!<5/!>9", " "},
          {"1", "=@QTY", " "},
          {"1", "=5.5", " "},
          {"1", "=$", " "},
          {"1", "!", " "},
          {"2", "@ITEM.CODE='S'", " "},
          {"2", "@A=5", " "},
          {"2", "@A!=5", " "},
          {"2", "@A=@B", " "},
          {"2", "@A=5&@B=2", " "},
          {"2", "@A='A'B'", " "},
          {"3", "!=0", " "},
          {"3", "='SPECIAL'", " "},
          {"3", ">5", " "},
          {"3", "=$", " "},
          {"3", "!X=5", " "}});
}

TEST(ConditionCheck, RefusedValidations) {
  Expect({{"4", "=5", "Wrong type of call."},
          {"1", "x=5", "First character is wrong."},
          {"1", "='a'", "Apostrophe not allowed."},
          {"1", "@a=5", "'@' not allowed in first pos."},
          {"1", "=5/@a=6", "'@' not allowed after '/' or '&'."},
          {"1", "=5/x=6", "No left operand allowed."},
          {"1", "=5/&6", "'&' found in wrong place."},
          {"1", "=5//=6", "'/' found in wrong place."},
          {"1", "=5&/=6", "'/' found in wrong place."},
          {"1", "=5=6", kAfterRight},
          {"1", ">=5", kAfterRight},
          {"1", "!!=5", "'!' found in wrong place."},
          {"1", "=@ITEM.", "No column name found after '.'."},
          {"1", "=@.A", "'.' found after '@'."},
          {"1", "=/=5", "No right operand found."},
          {"1", "=", kNoOperand},
          {"1", "=5/", kNoOperand}});
}

TEST(ConditionCheck, RefusedEnabledConditions) {
  Expect({{"2", "A=5", "Must begin with '@'."},
          {"2", "@.A=5", "'.' not allowed after '@'."},
          {"2", "@A.=5", "No column name found after '.'."},
          {"2", "@=5", "No left operand found."},
          {"2", "@A", "No '=', '<' or '>' found."},
          {"2", "@A=", "Alpha constant requires apostrophe characters."},
          {"2", "@A=X", "Alpha constant requires apostrophe characters."},
          {"2", "@A= 5", "Alpha constant requires apostrophe characters."},
          {"2", "@A=5X", "Only 0-9 in a numeric constant."},
          {"2", "@A=5.5", "Only 0-9 in a numeric constant."},
          {"2", "@A='X", "Alpha constant must end with apostrophe."},
          {"2", "@A='", "Alpha constant must end with apostrophe."},
          {"2", "@A='X/@B=1", "Alpha constant must end with apostrophe."},
          {"2", "@A='X'Y", "Alpha constant must end with apostrophe."},
          {"2", "@A=''", "Too many apostrophes."},
          {"2", "@A='IT''S'", "Too many apostrophes."},
          {"2", "@A>=5", kAfterRight},
          {"2", "@A=5/B=2", "'@' must be entered after '/'."},
          {"2", "@A=5&B=2", "'@' must be entered after '&'."},
          {"2", "@A=5/@B=2&@C=3", "'&' found in wrong place."},
          {"2", "@A=@.B", "'.' found after '@'."},
          {"2", "@A=@", kNoOperand},
          {"2", "@A=5/@B", kNoOperand},
          {"2", "@A/B=5", "'/', '&' or '@' not allowed in a column name."}});
}

TEST(ConditionCheck, RefusedDeleteConditions) {
  Expect({{"3", "=A.B", "'@', '.', '/' or '&' not allowed."},
          {"3", "=5.5", "'@', '.', '/' or '&' not allowed."},
          {"3", "X", "First character is wrong."},
          {"3", "=5<", kAfterRight},
          {"3", "<", kNoOperand}});
}

}  // namespace
}  // namespace appservices
