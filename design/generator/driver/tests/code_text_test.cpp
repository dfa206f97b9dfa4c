#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/generator/driver/code_text.h"
#include "platform/base/text.h"

namespace {

using generator::BasicComment;
using generator::BasicLiteral;
using generator::BasicPropertyValue;
using generator::BlockCommentText;
using generator::CLiteral;
using generator::HtmlText;

// The value of a Basic string expression as BasicLiteral writes it: string
// literals, vbCrLf, vbLf and vbCr joined by "&", over continued lines.
std::string Evaluate(const std::string& expression) {
  std::string value;
  std::size_t i = 0;
  while (i < expression.size()) {
    const char c = expression[i];
    if (c == '"') {
      for (++i; i < expression.size(); ++i) {
        if (expression[i] == '"' && i + 1 < expression.size() && expression[i + 1] == '"') {
          value += '"';
          ++i;
        } else if (expression[i] == '"') {
          break;
        } else {
          value += expression[i];
        }
      }
      ++i;
    } else if (expression.compare(i, 6, "vbCrLf") == 0) {
      value += "\r\n";
      i += 6;
    } else if (expression.compare(i, 4, "vbLf") == 0) {
      value += "\n";
      i += 4;
    } else if (expression.compare(i, 4, "vbCr") == 0) {
      value += "\r";
      i += 4;
    } else if (c == ' ' || c == '&' || c == '\r' || c == '\n' || (c == '_' && expression.compare(i, 3, "_\r\n") == 0)) {
      ++i;
    } else {
      ADD_FAILURE() << "no part of a string expression at " << i << ": " << expression;
      return value;
    }
  }
  return value;
}

// What a later run or a browser could take for a marker or a tag.
const std::vector<std::string> kMarkerTexts = {"(*", "_..", ".._", "</", "<!", "<s"};

struct LiteralCase {
  const char* name;
  std::string text;
  std::string literal;  // empty: only the checks below
};

class BasicLiterals : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(BasicLiterals, HoldTheValueOnLinesThatBasicReads) {
  const LiteralCase& c = GetParam();
  const std::string literal = BasicLiteral(c.text);
  if (!c.literal.empty()) EXPECT_EQ(literal, c.literal);
  EXPECT_EQ(Evaluate(literal), c.text);
  EXPECT_EQ(literal.find_first_of("\r\n"), std::string::npos);
  for (const std::string& marker : kMarkerTexts) EXPECT_EQ(literal.find(marker), std::string::npos) << marker;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BasicLiterals,
    ::testing::Values(
        LiteralCase{"plain", "Customers", "\"Customers\""},
        LiteralCase{"quotes", "Say \"hi\"", "\"Say \"\"hi\"\"\""},
        LiteralCase{"breaks", "a\r\nb\nc\rd", "\"a\" & vbCrLf & \"b\" & vbLf & \"c\" & vbCr & \"d\""},
        LiteralCase{"marker", "'(* _..ZDECLARATIONS_FIELDS_ *)", "\"'(\" & \"* _.\" & \".ZDECLARATIONS_FIELDS_ *)\""},
        LiteralCase{"block_marker", "_ZDECLARATIONS_FIELDS.._", "\"_ZDECLARATIONS_FIELDS.\" & \"._\""},
        LiteralCase{"ellipsis", "Wait...", "\"Wait...\""},
        LiteralCase{"tags", "</SCRIPT><!-- x", "\"<\" & \"/SCRIPT><\" & \"!-- x\""}),
    [](const ::testing::TestParamInfo<LiteralCase>& info) { return std::string(info.param.name); });

TEST(BasicLiterals, APropertyValueOnlyDoublesItsQuotes) {
  EXPECT_EQ(BasicPropertyValue("Say \"hi\" (* _..Z"), "\"Say \"\"hi\"\" (* _..Z\"");
}

struct EscapeCase {
  const char* name;
  std::string (*escape)(std::string_view);
  std::string text;
  std::string written;
};

class TextEscapes : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(TextEscapes, KeepTheTextWithinItsPlace) { EXPECT_EQ(GetParam().escape(GetParam().text), GetParam().written); }

INSTANTIATE_TEST_SUITE_P(
    Targets, TextEscapes,
    ::testing::Values(
        EscapeCase{"comment_breaks", &BasicComment, "a\r\nb\nc\rd", "a\\r\\nb\\nc\\rd"},
        EscapeCase{"comment_continuation", &BasicComment, "Customer list _", "Customer list \\_"},
        EscapeCase{"comment_continuation_blanks", &BasicComment, "list _  ", "list \\_  "},
        EscapeCase{"comment_lone_underscore", &BasicComment, "_", "\\_"},
        EscapeCase{"comment_name", &BasicComment, "cust_list", "cust_list"},
        EscapeCase{"comment_marker", &BasicComment, "'(* _..ZDECLARATIONS_FIELDS_ *)",
                   "'(\\* _.\\.ZDECLARATIONS_FIELDS_ *)"},
        EscapeCase{"comment_tag", &BasicComment, "</SCRIPT>", "<\\/SCRIPT>"},
        EscapeCase{"html", &HtmlText, "Tom & Jerry <script>alert('1')</script> \"x\"",
                   "Tom &amp; Jerry &lt;script&gt;alert(&#39;1&#39;)&lt;/script&gt; &quot;x&quot;"},
        EscapeCase{"html_marker", &HtmlText, "(* _..Z\r\n", "(&#42; _.&#46;Z&#13;&#10;"},
        EscapeCase{"c_literal", &CLiteral, "a\"b\\c\n(* _..Z", "\"a\\\"b\\\\c\\012(\\052 _.\\056Z\""},
        EscapeCase{"block_comment", &BlockCommentText, "a */ b /* c\r\n(* _..Z", "a *\\/ b /\\* c\\r\\n(\\* _.\\.Z"}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

}  // namespace
