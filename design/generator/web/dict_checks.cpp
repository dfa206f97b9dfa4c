// The checking code of the dictionary class: validation rules and deletion
// tests of the dictionary turned into Visual Basic conditions that are true
// when the rule is broken, the Case blocks of each table's validation
// procedure and the delete check.
#include "design/generator/web/dict_emit_support.h"

namespace generator::web {

namespace {

// A value wrapped by its data type.
std::string Wrap(const std::string& value, const std::string& type) {
  if (type == "N") return "Val(" + value + ")";
  if (type == "D") return "CDate(" + value + ")";
  return "CStr(Trim(" + value + "))";
}

std::string FieldItem(const char* collection, const std::string& table, const std::string& column) {
  return std::string(collection) + ".Item(" + Quoted(Lower(table) + "_" + Lower(column)) + ").FormData";
}

// The translation of one rule text, read from left to right.
class RuleTranslator {
 public:
  RuleTranslator(bool deletion, const reader::DesignIndexes* d, std::string table, std::string type)
      : deletion_(deletion), d_(d), table_(std::move(table)), type_(std::move(type)) {}

  std::string Translate(const std::string& rule) {
    for (std::size_t i = 0; i < rule.size(); ++i) {
      const char c = rule[i];
      switch (c) {
        case '!':
          negated_ = true;
          break;
        case '=':
          Compare(negated_ ? " = " : " <> ");
          break;
        case '>':
          Compare(negated_ ? " > " : " <= ");
          break;
        case '<':
          Compare(negated_ ? " < " : " >= ");
          break;
        case '&':
          Connect(" Or ");
          break;
        case '/':
          Connect(" And ");
          break;
        case '@':
          i = Reference(rule, i + 1) - 1;
          break;
        case '$':
          AddToLiteral(' ');
          break;
        case '\'':
          if (!deletion_) AddToLiteral(c);
          break;
        default:
          AddToLiteral(c);
      }
    }
    WritePending();
    return out_;
  }

 private:
  void Compare(const char* op) {
    if (deletion_)
      WritePending();
    else
      out_ += Wrap("pVsTmpValue", type_);
    out_ += op;
    negated_ = false;
  }
  void Connect(const char* word) {
    WritePending();
    out_ += word;
  }
  void AddToLiteral(char c) {
    reference_.clear();
    literal_ += c;
  }
  void WritePending() {
    if (!reference_.empty()) {
      out_ += reference_;
    } else if (!literal_.empty()) {
      out_ += Wrap(type_ == "D" && literal_ == "TODAY" ? "Format$(Now, gCsInternalDateFormat)" : Quoted(literal_), type_);
    }
    reference_.clear();
    literal_.clear();
  }
  // Reads the reference that starts at `from` and makes it the pending
  // operand; returns the position after it.
  std::size_t Reference(const std::string& rule, std::size_t from) {
    const char* stops = deletion_ ? "=><!&/" : "&/";
    std::size_t end = rule.find_first_of(stops, from);
    if (end == std::string::npos) end = rule.size();
    const std::string text = rule.substr(from, end - from);
    const std::size_t dot = text.rfind('.');
    std::string table = dot == std::string::npos ? (deletion_ ? std::string() : table_) : text.substr(0, dot);
    const std::string column = dot == std::string::npos ? text : text.substr(dot + 1);
    if (deletion_) {
      const int c = d_ != nullptr ? d_->GetColDefIndx(table, column) : 0;
      type_ = c > 0 ? Flag(d_->ColDefIndex[c][coldef::DATA_TYPE]) : "A";
    }
    literal_.clear();
    reference_ = Wrap(FieldItem(deletion_ ? "FieldCol" : "aVoDMFields", table, column), type_);
    return end;
  }

  bool deletion_;
  const reader::DesignIndexes* d_;
  std::string table_, type_;
  bool negated_ = false;
  std::string out_, literal_, reference_;
};

bool HasRule(const reader::ColDefRow& col) { return !TrimText(col[coldef::VALIDATION]).empty(); }
bool HasListCheck(const reader::ColDefRow& col) {
  return !TrimText(col[coldef::LOV_TABLE_NAME]).empty() && Flag(col[coldef::LOV_CODE]) != "N";
}

std::vector<std::string> ValidBlock(const DictEmitScope& s, int c) {
  const reader::ColDefRow& col = s.d.ColDefIndex[c];
  const std::string& table = col[coldef::TABLE_NAME];
  const std::string& column = col[coldef::COLUMN_NAME];
  const std::string field = FieldItem("aVoDMFields", table, column);
  std::vector<std::string> l{"    Case " + Quoted(column)};
  if (HasRule(col)) {
    l.push_back("      pVsTmpValue = " + field);
    l.push_back("      If (" + TranslateValidation(col[coldef::VALIDATION], table, Flag(col[coldef::DATA_TYPE])) +
                ") Then");
    l.push_back("         aVbCheckOk = False");
    l.push_back("      End If");
  }
  if (HasListCheck(col)) {
    l.push_back("      pVbValueFound = False");
    l.push_back("      For Each pVvListValue In mVcListOfValueTables.Item(" + Quoted(Lower(col[coldef::LOV_TABLE_NAME])) +
                ")");
    l.push_back("          If pVvListValue = " + field + " Then");
    l.push_back("             pVbValueFound = True");
    l.push_back("             Exit For");
    l.push_back("          End If");
    l.push_back("      Next pVvListValue");
    l.push_back("      If pVbValueFound = False Then aVbCheckOk = False");
  }
  return l;
}

}  // namespace

std::string TranslateValidation(const std::string& rule, const std::string& table, const std::string& data_type) {
  return RuleTranslator(false, nullptr, table, data_type).Translate(rule);
}

std::string TranslateDeletionTest(const reader::DesignIndexes& d, const std::string& rule) {
  return RuleTranslator(true, &d, "", "A").Translate(rule);
}

std::string EditDictObjValidTab(const DictEmitScope& s, int t, OutputFile& out, std::string& message) {
  Trace(s, "EditDictObjValidTab, Index '" + Position(t) + "'");
  message.clear();
  return GatherBlocks(
      s, t, out, message, true, [&](int c) { return ValidBlock(s, c); },
      [](const std::vector<std::string>& l) { return l.size() > 1; });
}

std::string EditDictObjChkDel(const DictEmitScope& s) {
  Trace(s, "EditDictObjChkDel");
  if (s.d.DelTestIndex.Empty()) return {};
  Lines l;
  for (int t = 1; t <= s.d.TabDefIndex.Count(); ++t) {
    const std::string& table = TableName(s, t);
    std::string test;
    for (const reader::DelTestRow& r : s.d.DelTestIndex) {
      if (Upper(r.table) != Upper(table)) continue;
      const int c = r.coldef_link > 0 ? r.coldef_link : s.d.GetColDefIndx(r.table, r.column);
      if (c == 0) continue;
      if (!test.empty()) test += "/";
      test += "@" + r.table + "." + r.column + s.d.ColDefIndex[c][coldef::DELETION_TEST];
    }
    if (test.empty()) continue;
    l.Add("    Case " + Quoted(table));
    l.Add("      If (" + TranslateDeletionTest(s.d, test) + ") Then");
    l.Add("         CheckOk = False");
    l.Add("      End If");
  }
  return l.Take();
}

}  // namespace generator::web
