// Monitor calculations: precedence and associativity, the logical and
// comparison operators, text values, the limit on operations, and the
// messages of expressions that do not compile.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "router/lib/command/cif_internal.h"
#include "router/lib/command/tests/command_line.h"
#include "router/lib/command/cif_monitor.h"
#include "router/lib/command/cif_monlist.h"
#include "router/lib/kernel/env.h"
#include "router/lib/kernel/tests/kernel_env.h"

namespace {

std::string g_out;
void Collect(const char* line) { g_out += line; }

class CalcTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { router_test::StartKernel(); }
  void SetUp() override {
    cif_set_line_sink(Collect);
    configure_output(1024, 8);
    g_out.clear();
    set_error_code(QBX_STS_OK);
  }
  void TearDown() override { cif_set_line_sink(cif_terminal_write); }
};

TEST_F(CalcTest, NumbersFollowPrecedenceAndGoLeftToRight) {
  struct Case {
    const char* formula;
    double value;
  } cases[] = {
      {"1+2*3", 7},     {"(1+2)*3", 9},   {"1-2-3", -4},    {"2<3=1", 1},    {"!0", 1},       {"3!0", 1},
      {"1.5<1.2", 1},   {"-1.5<-1", 0},   {"1.5=1.5", 1},   {"8/0", 0},      {"6/4", 1.5},    {"0&1", 0},
      {"0|2", 1},       {"2<>2", 0},      {"2!=3", 1},      {"3>=3", 1},     {"2.9<=2", 1},   {"-(2*3)", -6},
      {"+4", 4},        {"  1 +  1 ", 2}, {"", 0},
      // Only the ordering comparisons truncate their left side.
      {"1.5>1", 0},     {"1.9>=1.5", 0},  {"1.5>0.9", 1},   {"1.5<>1", 1},   {"1.5!=1", 1},   {"1.5=1", 0},
      {"1<>1", 0},      {"1!=1", 0},
  };
  for (const Case& c : cases) {
    set_error_code(QBX_STS_OK);
    _calculation_type calc = cifcalc_compiled_calculation(c.formula);
    if (c.formula[0] == '\0') {
      EXPECT_TRUE(was_there_an_error()) << "an empty expression is refused";
      continue;
    }
    EXPECT_FALSE(was_there_an_error()) << c.formula << ": " << g_out;
    EXPECT_DOUBLE_EQ(cifcalc_num_calc_result(&calc), c.value) << c.formula;
  }
}

TEST_F(CalcTest, TheFormulaIsRebuiltWithoutBlanksOrPrefixPlus) {
  _calculation_type calc = cifcalc_compiled_calculation(" ( 1 + +2 ) * - 3 <= {a b}");
  EXPECT_STREQ(calc.formula, "(1+2)*-3<={a b}");
}

TEST_F(CalcTest, TextsJoinRemoveAndCompare) {
  struct Case {
    const char* formula;
    const char* text;
  } cases[] = {
      {"{abc}+{def}", "abcdef"}, {"{abcabc}-{b}", "acabc"}, {"{a}<{b}", "yes"},   {"{b}<{a}", "no"},
      {"-{mixed}", "MIXED"},     {"{x}={x}", "yes"},         {"{ab}*{cd}", "abcd"}, {"{abc}/{zz}", "abc"},
      // Comparisons go byte by byte.
      {"{a}<={a}", "yes"},       {"{b}<={a}", "no"},          {"{b}>={a}", "yes"},   {"{a}>={b}", "no"},
      {"{b}>{a}", "yes"},        {"{a}>{a}", "no"},           {"{B}<{a}", "yes"},    {"{ab}<{b}", "yes"},
      {"{a}<>{b}", "yes"},       {"{a}<>{a}", "no"},          {"{a}!={b}", "yes"},   {"{a}!={a}", "no"},
      {"{x}={y}", "no"},         {"{a}>={a}", "yes"},         {"{b}<>{a}", "yes"},   {"{b}!={a}", "yes"},
      // And, or and a binary "!" join the left text first; a prefix "!" upper-cases.
      {"{ab}&{cd}", "abcd"},     {"{ab}|{cd}", "abcd"},       {"{ab}!{cd}", "abcd"}, {"!{mixed}", "MIXED"},
  };
  for (const Case& c : cases) {
    _calculation_type calc = cifcalc_compiled_calculation(c.formula);
    EXPECT_STREQ(cifcalc_str_calc_result(&calc), c.text) << c.formula;
  }
}

TEST_F(CalcTest, SixtyFourOperationsCompileAndTheSixtyFifthFails) {
  std::string f = "-1";  // a constant and a negation
  for (int i = 0; i < 31; ++i) f += "+1";  // 62 more
  set_error_code(QBX_STS_OK);
  _calculation_type ok = cifcalc_compiled_calculation(f.c_str());
  EXPECT_FALSE(was_there_an_error()) << g_out;
  EXPECT_EQ(ok.nr_operations, 64);
  EXPECT_DOUBLE_EQ(cifcalc_num_calc_result(&ok), 30);
  g_out.clear();
  _calculation_type too = cifcalc_compiled_calculation((f + "+1").c_str());
  EXPECT_TRUE(was_there_an_error());
  EXPECT_EQ(too.nr_operations, 0);
  EXPECT_NE(g_out.find("%QBX-F-EXPTOOCOM, expression too complex\n-1+1+1"), std::string::npos) << g_out;
}

// Any expression a command's value can hold compiles however deeply it
// nests; a longer input is refused before it can exhaust the stack.
TEST_F(CalcTest, DeepNestingCompilesUpToTheLongestValue) {
  const size_t longest = CDU_VALBUF_SIZE - 1;
  struct Case {
    const char* what;
    std::string formula;
    const char* rebuilt;
  } cases[] = {
      {"500 parentheses", std::string(500, '(') + "7" + std::string(500, ')'), nullptr},
      {"prefix plus filling the longest value", std::string(longest - 1, '+') + "7", "7"},
      {"parentheses filling the longest value",
       std::string(longest / 2, '(') + "7" + std::string(longest / 2, ')'), nullptr},
  };
  for (const Case& c : cases) {
    g_out.clear();
    set_error_code(QBX_STS_OK);
    ASSERT_LE(c.formula.size(), longest) << c.what;
    _calculation_type calc = cifcalc_compiled_calculation(c.formula.c_str());
    EXPECT_FALSE(was_there_an_error()) << c.what << "\n" << g_out;
    EXPECT_EQ(calc.nr_operations, 1) << c.what;
    EXPECT_DOUBLE_EQ(cifcalc_num_calc_result(&calc), 7) << c.what;
    EXPECT_EQ(std::string(calc.formula) == (c.rebuilt ? c.rebuilt : c.formula), true) << c.what;
  }
  for (const std::string& deep : {std::string(200000, '+') + "7", std::string(100000, '(') + "7"}) {
    g_out.clear();
    set_error_code(QBX_STS_OK);
    _calculation_type calc = cifcalc_compiled_calculation(deep.c_str());
    EXPECT_TRUE(was_there_an_error());
    EXPECT_EQ(calc.nr_operations, 0);
    EXPECT_NE(g_out.find("%QBX-F-EXPTOOCOM, expression too complex"), std::string::npos) << g_out.substr(0, 200);
  }
}

TEST_F(CalcTest, ExpressionsThatDoNotCompileSayWhatWasExpected) {
  struct Case {
    const char* formula;
    const char* message;
  } cases[] = {
      {"(1+2", "%QBX-F-UNEXPEND, expression ended before right parenthesis encountered"},
      {"1 2", "%QBX-F-SUPCHAEND, superfluous characters at end of expression, 2"},
      {"1+", "%QBX-F-UNEXPEND, expression ended before counter-name, constant or left parenthesis encountered"},
      {"1+*2", "%QBX-F-EXPSYNILL, expression has illegal syntax, counter-name, constant or left parenthesis expected\n/*2/"},
      {"1.2.3", "%QBX-F-NUMCONILL, numeric constant has illegal syntax, 1.2.3"},
      {"{open", "%QBX-F-UNEXPEND, expression ended before missing right parenthesis encountered"},
      {"1==1", "%QBX-F-EXPSYNILL, expression has illegal syntax, counter-name, constant or left parenthesis expected\n/=1/"},
      {"no_such_counter+1", "%QBX-F-FLDNFND, field \"no_such_counter\" not found"},
      // Only blanks are skipped between the parts of an expression: a tab ends
      // it (and is shown as a blank in the message).
      {"1\t+1", "%QBX-F-SUPCHAEND, superfluous characters at end of expression,  +1"},
      // Brackets belong to a counter's name.
      {"a[1]+1", "%QBX-F-FLDNFND, field \"a[1]\" not found"},
  };
  for (const Case& c : cases) {
    g_out.clear();
    set_error_code(QBX_STS_OK);
    _calculation_type calc = cifcalc_compiled_calculation(c.formula);
    EXPECT_TRUE(was_there_an_error()) << c.formula;
    EXPECT_EQ(calc.nr_operations, 0) << c.formula;
    EXPECT_NE(g_out.find(c.message), std::string::npos) << c.formula << "\n" << g_out;
  }
}

TEST_F(CalcTest, CountersAreNamedByClassAndShareTheirItemPosition) {
  ASSERT_EQ(cif_test::StartCounterLookupsWithTheNodeClass(), "qbx:acp_wakeups");
  cifsample_clear_sample_list();
  _calculation_type a = cifcalc_compiled_calculation("knlipc_connects+QBX:knlipc_received");
  _calculation_type b = cifcalc_compiled_calculation("qbx:knlipc_received*2");
  ASSERT_FALSE(was_there_an_error()) << g_out;
  EXPECT_STREQ(a.formula, "qbx:knlipc_connects+qbx:knlipc_received");
  EXPECT_EQ(a.operation[1].u.v_counter_op.val_nr, 2);
  EXPECT_EQ(b.operation[0].u.v_counter_op.val_nr, 2);
  EXPECT_STREQ(cifsample_item_list(0), "knlipc_connects,knlipc_received,");
  cifsample_clear_sample_list();
}

// Rates and value processing of a picture over a few samples: each case is
// the raw values read one picture after the other, 10 seconds apart.
TEST(MonitorValueTest, RatesAndProcessingFollowTheSamples) {
  struct Case {
    const char* what;
    int rate, damping, processing;
    std::vector<double> raw, shown;
  } cases[] = {
      {"rate 1", 1, 0, CIFMON_CURRENT, {100, 150, 200}, {0, 5, 5}},
      {"rate 60", 60, 0, CIFMON_CURRENT, {100, 150}, {0, 300}},
      {"a counter that goes back keeps its rate", 1, 0, CIFMON_CURRENT, {100, 150, 20}, {0, 5, 5}},
      {"damping 1 is the mean with the last", 0, 1, CIFMON_CURRENT, {10, 20, 20}, {10, 15, 17.5}},
      {"minimum never rises", 0, 0, CIFMON_MINIMUM, {7, 9, 3, 5}, {7, 7, 3, 3}},
      {"maximum never falls", 0, 0, CIFMON_MAXIMUM, {7, 9, 3}, {7, 9, 9}},
      {"average is the running mean", 0, 0, CIFMON_VAL_AVERAGE, {2, 4, 6}, {2, 3, 4}},
  };
  for (const Case& c : cases) {
    cifmon_entry_t e;
    e.rate = c.rate;
    e.damping = c.damping;
    e.value_processing = c.processing;
    cifmon_value_t v;
    for (size_t i = 0; i < c.raw.size(); ++i) {
      // As the value list does: a new value starts from itself, without a rate.
      v.previous_raw_value = i == 0 ? c.raw[0] : v.raw_value;
      v.previous_displayed_value = i == 0 ? c.raw[0] : v.displayed_value;
      if (i == 0 && c.rate) v.previous_displayed_value = 0;
      v.raw_value = c.raw[i];
      e.nr_samples = static_cast<int>(i) + 1;
      v.displayed_value = cifupdate_processed_value(e, v, 10);
      EXPECT_DOUBLE_EQ(v.displayed_value, c.shown[i]) << c.what << ", picture " << i + 1;
    }
  }
}

}  // namespace
