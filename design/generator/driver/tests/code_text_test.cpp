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
  const std::vector<std::string> lines = platform::SplitLines(literal);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    EXPECT_LE(lines[n].size(), generator::kLongestLineText + 10) << n;
    // A continued line ends in " _"; a line break of the text never shows.
    if (n + 1 < lines.size()) EXPECT_TRUE(lines[n].size() >= 2 && lines[n].substr(lines[n].size() - 2) == " _");
  }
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
        LiteralCase{"tags", "</SCRIPT><!-- x", "\"<\" & \"/SCRIPT><\" & \"!-- x\""},
        LiteralCase{"long", std::string(10000, 'x'), ""},
        LiteralCase{"long_quotes", std::string(5000, '"'), ""},
        LiteralCase{"long_breaks", std::string(600, '\n') + "end", ""},
        LiteralCase{"long_letters", [] {
                      std::string t;
                      for (int n = 0; n < 1000; ++n) t += "Grüße ";
                      return t;
                    }(),
                    ""}),
    [](const ::testing::TestParamInfo<LiteralCase>& info) { return std::string(info.param.name); });

TEST(BasicLiterals, ALongLiteralIsNotSplitInsideALetter) {
  std::string text;
  for (int n = 0; n < 2000; ++n) text += "ü";
  const std::string literal = BasicLiteral(text);
  for (std::size_t at = 0; (at = literal.find("\" & _\r\n    \"", at)) != std::string::npos; ++at) {
    if (at == 1) continue;  // the empty literal the expression begins with
    EXPECT_EQ(static_cast<unsigned char>(literal[at - 1]), 0xBCu) << at;
  }
}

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

TEST(TextFaults, TextsTooLongForTheirLinesAreNamed) {
  EXPECT_EQ(generator::LineTextLengthFault("The label", std::string(900, 'x')), "");
  EXPECT_EQ(generator::LineTextLengthFault("The label", std::string(450, '"')), "");
  EXPECT_EQ(generator::LineTextLengthFault("The label", std::string(451, '"')),
            "The label is 451 characters long, longer than the 900 characters that its line of generated code can "
            "hold.");
  EXPECT_EQ(generator::CodeTextLengthFault("The text", std::string(10000, 'x')), "");
  EXPECT_EQ(generator::CodeTextLengthFault("The text", std::string(10000, '\n')),
            "The text is 10000 characters long, longer than a statement of generated code can hold.");
}

}  // namespace
