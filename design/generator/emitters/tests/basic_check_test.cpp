// The structural checks of generated Basic that the generator's tests share.
#include <gtest/gtest.h>

#include "design/generator/engine/tests/basic_blocks.h"

namespace generator::testing {
namespace {

TEST(BlockCheck, FindsUnclosedAndCrossedBlocks) {
  EXPECT_EQ(BlockFault("Sub a()\r\n    If x Then\r\n    End If\r\nEnd Sub\r\n"), "");
  EXPECT_EQ(BlockFault("Sub a()\r\n    If x Then y\r\nEnd Sub\r\n"), "");
  EXPECT_EQ(BlockFault("Sub a()\r\n    If x Then\r\nEnd Sub\r\n"), "unmatched End Sub");
  EXPECT_EQ(BlockFault("Function a() _\r\n  As Integer\r\n  Select Case b ' x\r\n  End Select\r\nEnd Function"), "");
  EXPECT_EQ(BlockFault("Sub a()\r\n  For i = 1 To 2\r\nEnd Sub"), "unmatched End Sub");
  EXPECT_EQ(BlockFault("VERSION 5.00\r\nBegin VB.Form f\r\n   Begin X y\r\nEnd\r\n"), "form description does not end");
  EXPECT_EQ(BlockFault("Private Type t\r\nEnd Type\r\nSub b()\r\n"), "not closed: Sub");
  EXPECT_EQ(BlockFault("Sub a()\r\n  Do Until Err <> 0\r\n    If x Then\r\n  Loop\r\nEnd Sub"), "unmatched Loop");
  EXPECT_EQ(BlockFault("Sub a()\r\n  Do Until Err <> 0\r\n  Loop\r\nEnd Sub"), "");
  // Case arms stand directly inside a Select Case block.
  EXPECT_EQ(BlockFault("Sub a()\r\n  Select Case b\r\n  Case \"x\"  ' M_TAB\r\n    If c Then\r\n    End If\r\n"
                       "  Case Else\r\n  End Select\r\nEnd Sub"),
            "");
  EXPECT_EQ(BlockFault("Sub a()\r\n    Case \"custB\", \"cust1\"  ' M_TAB, Customers\r\n          x = 1\r\nEnd Sub"),
            "Case outside Select: Case \"custB\", \"cust1\"");
  EXPECT_EQ(BlockFault("Sub a()\r\n  Select Case b\r\n  Case 1\r\n    If c Then\r\n  Case 2\r\n    End If\r\n"
                       "  End Select\r\nEnd Sub"),
            "Case outside Select: Case 2");
  EXPECT_EQ(BlockFault("Case Else\r\n"), "Case outside Select: Case Else");
  EXPECT_EQ(BlockFault("Sub a()\r\n  Select Case b\r\n  End Select\r\n  Case 1\r\nEnd Sub"), "Case outside Select: Case 1");
}

TEST(StatementCheck, FindsStatementsWithAPartLeftOut) {
  EXPECT_EQ(IncompleteStatement("    If (x <> 0) Then\r\n    t = f(\"a\"\"b\", 1)"), "");
  EXPECT_EQ(IncompleteStatement("    If () Then"), "If () Then");
  EXPECT_EQ(IncompleteStatement("    If  Then"), "If  Then");
  EXPECT_EQ(IncompleteStatement("    t = f(\"a\", )"), "t = f(\"a\", )");
  EXPECT_EQ(IncompleteStatement("    Const m = \"say \"hi\"\""), "Const m = \"say \"hi\"\"");
  EXPECT_EQ(IncompleteStatement("    If (a <> ) Then"), "If (a <> ) Then");
  // A comment may hold anything.
  EXPECT_EQ(IncompleteStatement("    Case \"aB\"  ' M_TAB, it's \"x"), "");
}

TEST(CallCheck, EveryPrefixedProcedureIsDefinedWithItsArgumentsAndEveryArrayDeclared) {
  const std::string module =
      "Attribute VB_Name = \"ordc\"\r\n"
      "Global ordb_data(1 To 9) As String\r\n"
      "Global ordb_form(1 To 9) As New ordb\r\n"
      "Type ord_comm\r\n"
      "    edit_mode As String\r\n"
      "End Type\r\n"
      "Global ordb_comm(1 To 9) As ord_comm\r\n"
      "Function ordc_GetVal(ByVal b As String, ByVal t As String, _\r\n"
      "                     ByVal c As String, ByVal i As Integer) As String\r\n"
      "    ordc_GetVal = glo_GetBufVal(ordb_data(i), t, c)\r\n"
      "End Function\r\n"
      "Public Sub ordc_Show(ByVal i As Integer, Optional ByVal s As String)\r\n"
      "End Sub\r\n";
  struct Case {
    const char* name;
    std::string form;  // the statements of a second file
    std::vector<std::string> faults;
  } cases[] = {
      {"calls that fit", "x = ordc_GetVal(\"DATA\", \"t\", \"c\", f(1, 2))\r\nCall ordc_Show(1)\r\nordc_Show 1, \"a\"\r\n"
                         "y = ordb_data(1) & ordb_form(2)!c & \"ordc_Nowhere(1)\" ' ordc_Nowhere(2)\r\n",
       {}},
      {"a procedure defined nowhere", "t_ok = ordc_PutVal(\"DATA\", \"t\", \"c\", 1, \"v\")\r\n",
       {"ordB.FRM: ordc_PutVal is called but defined in none of the files"}},
      {"too few arguments", "x = ordc_GetVal(\"c\")\r\n",
       {"ordB.FRM: ordc_GetVal is called with 1 arguments, ordC.BAS defines it with 4"}},
      {"too many arguments", "Call ordc_Show(1, \"a\", 3)\r\n",
       {"ordB.FRM: ordc_Show is called with 3 arguments, ordC.BAS defines it with 2"}},
      {"a call without parentheses", "ordc_Show\r\n",
       {"ordB.FRM: ordc_Show is called with 0 arguments, ordC.BAS defines it with 2"}},
      {"an array declared nowhere", "x = ord1_save(1) & ordb_comm(1).edit_mode\r\nSet ord1_curr_cntrl(2) = c\r\n",
       {"ordB.FRM: ord1_save is used but declared in none of the files",
        "ordB.FRM: ord1_curr_cntrl is used but declared in none of the files"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PrefixedCallFaults({{"ordC.BAS", module}, {"ordB.FRM", c.form}}, "ord"), c.faults);
  }
}

}  // namespace
}  // namespace generator::testing
