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

}  // namespace
}  // namespace generator::testing
