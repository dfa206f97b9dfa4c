// The class DictionaryField of the demo dataset's library KIVRODY: the
// fixed members over the dataset's dictionary (kivrod_data.cpp).
#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <map>

#include "design/common/text_services.h"
#include "design/dictobject/dictionary_field.h"
#include "design/dictobject/kivrod_data.h"
#include "design/dictobject/library.h"

namespace dictobject {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Trim(std::string_view s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return "";
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

// A failure on its way out of the members: its number and its description
// with the trace lines gathered so far.
struct Failure {
  std::int32_t number;
  std::string description;
};

[[noreturn]] void Raise(std::int32_t number, const std::string& description) { throw Failure{number, description}; }

// Adds the trace line of `routine` to a failure that passes through it.
template <class Body>
void Traced(const char* module, const std::string& routine, Body body) {
  try {
    body();
  } catch (Failure& f) {
    f.description += "\r\n" + ModuleText("ProcedureText") + " " + module + ", " + routine;
    throw;
  }
}

template <class Body>
Status Member(const std::string& routine, Body body) {
  try {
    Traced("DictionaryField", routine, body);
    return {};
  } catch (const Failure& f) {
    return {f.number, f.description};
  }
}

// The platform's keyed collection: insertion order, keys without regard to
// case.
class TextCollection {
 public:
  void Add(const std::string& item, const std::string& key) {
    if (!index_.emplace(Lower(key), item).second)
      Raise(kDuplicateKey, "This key is already associated with an element of this collection");
  }
  const std::string& Item(const std::string& key) const {
    auto it = index_.find(Lower(key));
    if (it == index_.end()) Raise(kInvalidCall, "Invalid procedure call or argument");
    return it->second;
  }
  bool Has(const std::string& key) const { return index_.count(Lower(key)) > 0; }

 private:
  std::map<std::string, std::string> index_;
};

constexpr std::array<const char*, 22> kPropertyNames{
    "DBColumn",       "PkeyNumber",     "DataType",       "Format",         "NamedCPFormat",  "Uppercased",
    "NegativeValue",  "Justification",  "DefaultValue",   "Changeable",     "ValidationRule", "ListOfValTable",
    "ChkRelatedTable", "ErrorMessage",  "FieldHelpText1", "FieldHelpText2", "FieldHelpText3", "FieldHelpText4",
    "FieldHelpText5", "FieldHelpText6", "FieldHelpText7", "FieldHelpTitle"};

bool IsFlag(std::size_t i) { return i == 0 || i == 5 || i == 6 || i == 9 || i == 10; }

std::array<Variant, 22> Defaults() {
  std::array<Variant, 22> v;
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = std::string();
  v[0] = true;
  v[1] = std::string("0");
  v[2] = std::string("String");
  v[5] = false;
  v[6] = false;
  v[7] = std::string("Left");
  v[9] = true;
  v[10] = false;
  return v;
}

const std::string& FormData(const FieldCollection& fields, const std::string& key, std::string& holder) {
  const Field* f = fields.Item(key);
  if (f == nullptr) Raise(kInvalidCall, "Invalid procedure call or argument");
  holder = f->FormData();
  return holder;
}

const DemoTable* TableNamed(const std::string& name) {
  for (const DemoTable& t : DemoTables())
    if (t.name == name) return &t;  // compared exactly
  return nullptr;
}

const DemoColumn* ColumnNamed(const DemoTable& t, const std::string& name) {
  for (const DemoColumn& c : t.columns)
    if (c.name == name) return &c;
  return nullptr;
}

[[noreturn]] void UnknownTable(const std::string& table) {
  Raise(kUnknownTable, ModuleText("InvalidTblName") + " ('" + table + "')");
}
[[noreturn]] void UnknownColumn(const std::string& table, const std::string& column) {
  Raise(kUnknownColumn, ModuleText("InvalidColName") + " ('" + table + "_" + column + "')");
}

class KivrodyField final : public DictionaryField {
 public:
  KivrodyField() {
    LibraryObjectCreated();
    Create();
  }

  Status GetDictionaryProp(const std::string& table, const std::string& column, PropertyArray& array) override {
    return Member("GetDictionaryProp", [&] {
      props_ = Defaults();
      if (table != "bookmark") {
        const DemoTable* t = TableNamed(table);
        if (t == nullptr) UnknownTable(table);
        if (t->kind == "L") props_[0] = false;
        Traced("DictionaryField", "Prop_" + t->name, [&] { Prop(*t, column); });
      }
      GetUserLangText(table + "_" + column);
      if (array.cells.empty()) Raise(kSubscript, "Subscript out of range");
      const std::size_t upper = array.cells[0].empty() ? 0 : array.cells[0].size() - 1;
      for (std::size_t i = 1; i <= upper; ++i) {
        if (array.cells.size() < 3 || array.cells[1].size() <= i || array.cells[2].size() <= i)
          Raise(kSubscript, "Subscript out of range");
        const std::string* name = std::get_if<std::string>(&array.cells[1][i]);
        if (name == nullptr) continue;
        for (std::size_t p = 0; p < kPropertyNames.size(); ++p)
          if (*name == kPropertyNames[p]) array.cells[2][i] = props_[p];
      }
    });
  }

  Status InitPropertyArray(PropertyArray& array) override {
    return Member("InitPropertyArray", [&] {
      array.cells.assign(3, std::vector<Variant>(kPropertyNames.size() + 1));
      for (std::size_t p = 0; p < kPropertyNames.size(); ++p) array.cells[1][p + 1] = std::string(kPropertyNames[p]);
    });
  }

  Status ValidateField(const std::string& table, const std::string& column, const FieldCollection& fields,
                       bool& check_ok) override {
    return Member("ValidateField", [&] {
      check_ok = true;
      if (table == "bookmark") return;
      const DemoTable* t = TableNamed(table);
      if (t == nullptr) UnknownTable(table);
      Traced("DictionaryField", "Valid_" + t->name, [&] { Valid(*t, column, fields, check_ok); });
    });
  }

  Status GetListOfValues(const std::string& list, ListTarget& values) override {
    return Member("GetListOfValues", [&] {
      auto it = mVcListOfValueTables.find(Lower(list));
      if (it == mVcListOfValueTables.end()) Raise(kInvalidCall, "Invalid procedure call or argument");
      for (const std::string& v : it->second) {
        Status s = values.Add(v, v);
        if (!s.ok()) Raise(s.number, s.description);
      }
    });
  }

  Status ChkDeleteOk(const std::string& table, const FieldCollection& fields, bool& check_ok) override {
    return Member("ChkDeleteOk", [&] {
      check_ok = true;
      if (table == "reservation") {
        std::string value;
        if (Trim(FormData(fields, "reservation_re_status_flag", value)) != "I") check_ok = false;
      }
    });
  }

  Status CheckDatatype(const std::string& table, const std::string& column, const FieldCollection& fields,
                       bool& check_ok) override {
    return Member("CheckDatatype", [&] {
      check_ok = true;
      const Field* f = fields.Item(table + "_" + column);
      if (f == nullptr) Raise(kInvalidCall, "Invalid procedure call or argument");
      const std::string type = f->DataType();
      if (type == "Date") {
        const std::string value = f->FormData();
        std::string flag, odbc, back;
        Status s = WOLK_ConvertDate(value, kInternalDateFormat, odbc, kOdbcTimestampFormat, flag);
        if (s.ok()) s = WOLK_ConvertDate(odbc, kOdbcTimestampFormat, back, kInternalDateFormat, flag);
        if (!s.ok()) Raise(s.number, s.description);
        std::string a = value, b = back;
        std::transform(a.begin(), a.end(), a.begin(), [](unsigned char c) { return std::toupper(c); });
        std::transform(b.begin(), b.end(), b.begin(), [](unsigned char c) { return std::toupper(c); });
        if (a != b) check_ok = false;
      } else if (type == "Numeric") {
        std::string v = f->FormData();
        if (!Trim(v).empty()) {
          if (v[0] != '-')
            v = "1" + v;
          else if (const Status s = WOLK_ReplaceSymbol(v, v, "-", "-1"); !s.ok())
            Raise(s.number, s.description);
          v += "1";
        }
        if (DoubleText(Val(v)).size() != v.size()) check_ok = false;
      }
    });
  }

  Status ClassInitErrDescr(std::string& text) override {
    return Member("ClassInitErrDescr(Get)", [&] { text = init_description_; });
  }
  Status ClassInitError(std::int32_t& number) override {
    return Member("ClassInitError(Get)", [&] { number = init_number_; });
  }
  Status GetUserLanguage(std::string& code) override {
    return Member("UserLanguage(Get)", [&] { code = language_; });
  }
  Status SetUserLanguage(const std::string& code) override {
    return Member("UserLanguage(Let)", [&] { language_ = code; });
  }
  Status GetCommonText(const std::string& item, std::string& text) override {
    text.clear();
    const std::string key = language_ + "\\" + item;
    if (mVcUserLangTexts.Has(key)) text = mVcUserLangTexts.Item(key);
    return {};
  }

  void Release() override {
    if (--references_ == 0) delete this;
  }

 private:
  ~KivrodyField() override { LibraryObjectGone(); }

  // The creation: common texts, lists of values, then the texts of each
  // table; a failure is kept for ClassInitError, not raised.
  void Create() {
    try {
      Traced("DictionaryField", "InitCommonLangTexts", [&] {
        for (const CommonText& c : CommonTexts()) mVcUserLangTexts.Add(c.text, "\\" + c.item);
      });
      Traced("DictionaryField", "InitLOVTables", [&] {
        for (const ListOfValues& l : DemoLists()) {
          TextCollection check;
          for (const std::string& v : l.values) check.Add(v, v);
          if (!mVcListOfValueTables.emplace(Lower(l.name), l.values).second)
            Raise(kDuplicateKey, "This key is already associated with an element of this collection");
        }
      });
      for (const DemoTable& t : DemoTables()) {
        Traced("DictionaryField", "LangTexts_" + t.name, [&] {
          for (const DemoColumn& c : t.columns) {
            const std::string key = t.name + "_" + c.name;
            if (!c.error.empty()) mVcUserLangTexts.Add(c.error, "\\ERROR\\" + key);
            for (std::size_t n = 0; n < c.help.size() && n < 7; ++n)
              if (!c.help[n].empty()) mVcUserLangTexts.Add(c.help[n], "\\HELP" + std::to_string(n + 1) + "\\" + key);
            if (!c.title.empty()) mVcUserLangTexts.Add(c.title, "\\HELPT\\" + key);
          }
        });
      }
    } catch (const Failure& f) {
      init_number_ = f.number;
      init_description_ = f.description + "\r\n" + ModuleText("ProcedureText") + " DictionaryField, Class_Initialize";
    }
  }

  void Prop(const DemoTable& t, const std::string& column) {
    if (column == "bookmark") return;
    const DemoColumn* c = ColumnNamed(t, column);
    if (c == nullptr) UnknownColumn(t.name, column);
    for (const auto& [name, value] : c->props)
      for (std::size_t p = 0; p < 13; ++p)
        if (name == kPropertyNames[p]) {
          if (IsFlag(p))
            props_[p] = value == "True";
          else
            props_[p] = value;
        }
  }

  void Valid(const DemoTable& t, const std::string& column, const FieldCollection& fields, bool& check_ok) {
    if (column == "bookmark") return;
    const DemoColumn* c = ColumnNamed(t, column);
    if (c == nullptr) UnknownColumn(t.name, column);
    if (c->rule.kind == Rule::kNone) return;
    std::string holder;
    const std::string& value = FormData(fields, t.name + "_" + c->name, holder);
    const Rule& r = c->rule;
    bool passes = true;
    switch (r.kind) {
      case Rule::kNotBlank:
        passes = !Trim(value).empty();
        break;
      case Rule::kLess:
        passes = Val(value) < Val(r.values[0]);
        break;
      case Rule::kGreater:
        passes = Val(value) > Val(r.values[0]);
        break;
      case Rule::kOneOf:
        passes = std::find(r.values.begin(), r.values.end(), Trim(value)) != r.values.end();
        break;
      case Rule::kList: {
        auto it = mVcListOfValueTables.find(Lower(r.values[0]));
        if (it == mVcListOfValueTables.end()) Raise(kInvalidCall, "Invalid procedure call or argument");
        passes = std::find(it->second.begin(), it->second.end(), value) != it->second.end();
        break;
      }
      case Rule::kNone:
        break;
    }
    if (!passes) check_ok = false;
  }

  // The nine texts of a column in the user language; a text that is not
  // stored leaves its property as it is.
  void GetUserLangText(const std::string& table_column) {
    const std::string prefix = language_;
    auto read = [&](std::size_t p, const std::string& key) {
      if (mVcUserLangTexts.Has(prefix + key)) props_[p] = mVcUserLangTexts.Item(prefix + key);
    };
    read(13, "\\ERROR\\" + table_column);
    for (std::size_t n = 1; n <= 7; ++n) read(13 + n, "\\HELP" + std::to_string(n) + "\\" + table_column);
    read(21, "\\HELPT\\" + table_column);
  }

  // Declared in this order so that the destruction releases the lists of
  // values first, then the texts.
  TextCollection mVcUserLangTexts;
  std::map<std::string, std::vector<std::string>> mVcListOfValueTables;
  std::string language_;
  std::int32_t init_number_ = 0;
  std::string init_description_;
  std::array<Variant, 22> props_ = Defaults();
  std::atomic<int> references_{1};
};

}  // namespace

DictionaryField* NewKivrodyField() { return new KivrodyField(); }

}  // namespace dictobject
