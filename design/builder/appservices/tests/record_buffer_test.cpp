// The record buffer text: fixed keys, exact matching, the absent marker, and
// values that hold the buffer's own separators or line breaks.
#include <gtest/gtest.h>

#include "design/builder/appservices/data_module.h"
#include "design/builder/appservices/record_buffer.h"

namespace appservices {
namespace {

std::string Buffer() {
  return BuildRecordBuffer({{"tmp", "module_name"}, {"qvd_screen_functions", "prog_func_nr"},
                            {"qvd_screen_functions", "function_text"}});
}

TEST(RecordBuffer, IsTheLiteralTextOfItsKeys) {
  std::string b = Buffer();
  EXPECT_EQ(b,
            "%|%tmpmodule_name*|*\r\n%|%qvd_screen_functionsprog_func_nr*|*\r\n"
            "%|%qvd_screen_functionsfunction_text*|*\r\n");
  EXPECT_EQ(SetBufferText(b, "qvd_screen_functions", "prog_func_nr", "3"), "Y");
  EXPECT_NE(b.find("%|%qvd_screen_functionsprog_func_nr*|*3\r\n"), std::string::npos);
  EXPECT_EQ(GetBufferText(b, "qvd_screen_functions", "prog_func_nr"), "3");
  EXPECT_EQ(GetBufferText(b, "tmp", "module_name"), "");  // present and empty, not absent
}

TEST(RecordBuffer, AbsentKeysAndTheAbsentMarker) {
  std::string b = Buffer();
  const std::string before = b;
  struct Case {
    const char* table;
    const char* column;
    const char* value;
  };
  for (const Case& c : {Case{"tmp", "OptionAlways", "x"}, Case{"TMP", "module_name", "x"},
                        Case{"tmp", "MODULE_NAME", "x"}, Case{"tmp", "module_name", "#|#"}}) {
    EXPECT_EQ(SetBufferText(b, c.table, c.column, c.value), "N") << c.table << c.column << c.value;
    EXPECT_EQ(b, before);
  }
  EXPECT_EQ(GetBufferText(b, "tmp", "OptionAlways"), "#|#");
  EXPECT_EQ(GetBufferText(b, "Tmp", "module_name"), "#|#");
  EXPECT_EQ(GetBufferText("%|%tmpmodule_name*|*no line end", "tmp", "module_name"), "#|#");

  RecordBuffers four;
  four.data = Buffer();
  EXPECT_EQ(four.Get("data", "tmp", "module_name"), "#|#");
  EXPECT_EQ(four.Get("", "tmp", "module_name"), "#|#");
  EXPECT_EQ(four.Set("OTHER", "tmp", "module_name", "x"), "N");
  EXPECT_EQ(four.Set("DATA", "tmp", "module_name", "x"), "Y");
  EXPECT_EQ(four.Get("DATA", "tmp", "module_name"), "x");
}

TEST(RecordBuffer, ASecondWriteReplacesTheValueAndKeepsTheOrder) {
  std::string b = Buffer();
  SetBufferText(b, "tmp", "module_name", "CUSTMAS");
  SetBufferText(b, "qvd_screen_functions", "function_text", "first");
  SetBufferText(b, "qvd_screen_functions", "function_text", "second");
  EXPECT_EQ(b,
            "%|%tmpmodule_name*|*CUSTMAS\r\n%|%qvd_screen_functionsprog_func_nr*|*\r\n"
            "%|%qvd_screen_functionsfunction_text*|*second\r\n");
}

// Values that hold the separators or line breaks (typed, or read from the
// database) are read back whole and leave every other key as it was.
TEST(RecordBuffer, ValuesWithSeparatorsOrLineBreaksStayInTheirLine) {
  const std::string values[] = {
      "a*|*b",
      "%|%qvd_screen_functionsprog_func_nr*|*9",
      "line one\r\nline two",
      "\r\n%|%qvd_screen_functionsprog_func_nr*|*9",
      "lone\rcarriage\nand feed",
      std::string("escape \x1a r kept"),
      "#|# inside is fine",
  };
  for (const std::string& v : values) {
    std::string b = Buffer();
    SetBufferText(b, "qvd_screen_functions", "prog_func_nr", "3");
    ASSERT_EQ(SetBufferText(b, "tmp", "module_name", v), "Y") << v;
    EXPECT_EQ(GetBufferText(b, "tmp", "module_name"), v);
    EXPECT_EQ(GetBufferText(b, "qvd_screen_functions", "prog_func_nr"), "3") << v;
    EXPECT_EQ(SetBufferText(b, "qvd_screen_functions", "prog_func_nr", "4"), "Y");
    EXPECT_EQ(GetBufferText(b, "qvd_screen_functions", "prog_func_nr"), "4") << v;
    EXPECT_EQ(GetBufferText(b, "tmp", "module_name"), v);
    EXPECT_EQ(GetBufferText(b, "qvd_screen_functions", "function_text"), "") << v;
  }
}

TEST(ReadModes, ConditionAndOrderOfEachNavigationRead) {
  struct Case {
    const char* mode;
    const char* op;
    bool descending;
    const char* fixed;
  };
  for (const Case& c : {Case{"READ_MATCH", "=", false, nullptr}, Case{"READ_FIRST", ">=", false, " "},
                        Case{"READ_NEXT", ">", false, nullptr}, Case{"READ_PREV", "<", true, nullptr},
                        Case{"READ_LAST", "<=", true, "z"}}) {
    ReadModeRule rule;
    ASSERT_TRUE(ReadModeCondition(c.mode, rule)) << c.mode;
    EXPECT_EQ(rule.op, c.op) << c.mode;
    EXPECT_EQ(rule.descending, c.descending) << c.mode;
    EXPECT_EQ(rule.fixed_value, c.fixed != nullptr) << c.mode;
    if (c.fixed) EXPECT_EQ(rule.value, c.fixed) << c.mode;
  }
  ReadModeRule rule;
  EXPECT_FALSE(ReadModeCondition("READ_RELATED", rule));
  EXPECT_FALSE(ReadModeCondition("read_next", rule));
}

TEST(CodeGeneration, AModuleIsMarkedOnceInCapitals) {
  GenerationCandidates().clear();
  bldrMarkForCodeGen("custmas");
  bldrMarkForCodeGen("CUSTMAS ");
  bldrMarkForCodeGen("CUSTLST");
  EXPECT_EQ(GenerationCandidates(), (std::vector<std::string>{"CUSTMAS", "CUSTLST"}));
}

}  // namespace
}  // namespace appservices
