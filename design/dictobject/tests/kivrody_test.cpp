// The library KIVRODY as a client uses it: registered in the registry,
// loaded by its class name, and asked what the demo dictionary says.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>

#include "design/dictobject/library.h"
#include "design/dictobject/loader.h"
#include "design/dictobject/serv_lib.h"
#include "design/templates/tests/kivrod_dictionary.h"
#include "platform/registry/registry.h"
#include "platform/testing/testing.h"

namespace dictobject {
namespace {

namespace reg = platform::registry;

// A client's field collection of text fields.
class Fields : public FieldCollection {
 public:
  struct Value : Field {
    std::string data, type;
    std::string FormData() const override { return data; }
    std::string DataType() const override { return type; }
  };
  Fields& Set(const std::string& key, const std::string& data, const std::string& type = "String") {
    Value& v = values_[Lower(key)];
    v.data = data;
    v.type = type;
    return *this;
  }
  const Field* Item(const std::string& key) const override {
    auto it = values_.find(Lower(key));
    return it == values_.end() ? nullptr : &it->second;
  }

 private:
  static std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
  std::map<std::string, Value> values_;
};

// A new collection as the client passes it to GetListOfValues.
class Collection : public ListTarget {
 public:
  Status Add(const std::string& item, const std::string&) override {
    for (const std::string& i : items)
      if (i == item) return {kDuplicateKey, "This key is already associated with an element of this collection"};
    items.push_back(item);
    return {};
  }
  std::vector<std::string> items;
};

class Kivrody : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(RegisterLibrary(KIVRODY_PATH, why)) << why;
    object_ = CreateDictionaryField("KIVRODY.DictionaryField", why);
    ASSERT_NE(object_, nullptr) << why;
    ASSERT_TRUE(object_->InitPropertyArray(array_).ok());
  }
  std::string Text(std::size_t i) const {
    const std::string* s = std::get_if<std::string>(&array_.cells[2][i]);
    return s != nullptr ? *s : "<not a text>";
  }
  bool Flag(std::size_t i) const {
    const bool* b = std::get_if<bool>(&array_.cells[2][i]);
    EXPECT_NE(b, nullptr) << i;
    return b != nullptr && *b;
  }
  templates_test::ColumnProps Props(const std::string& table, const std::string& column) {
    Status s = object_->GetDictionaryProp(table, column, array_);
    EXPECT_TRUE(s.ok()) << s.description;
    templates_test::ColumnProps p;
    EXPECT_TRUE(Flag(1));
    p.pkey = Text(2);
    p.data_type = Text(3);
    p.format = Text(4);
    p.named_format = Text(5);
    p.uppercased = Flag(6);
    p.negative = Flag(7);
    p.justification = Text(8);
    p.default_value = Text(9);
    p.changeable = Flag(10);
    p.validation = Flag(11);
    p.lov_table = Text(12);
    p.related_table = Text(13);
    p.error = Text(14);
    for (std::size_t n = 15; n <= 21; ++n) p.help.push_back(Text(n));
    while (!p.help.empty() && p.help.back().empty()) p.help.pop_back();
    p.title = Text(22);
    return p;
  }
  bool Validate(const std::string& table, const std::string& column, const std::string& value) {
    Fields f;
    f.Set(table + "_" + column, value);
    bool ok = false;
    Status s = object_->ValidateField(table, column, f, ok);
    EXPECT_TRUE(s.ok()) << s.description;
    return ok;
  }

  platform::testing::ScopedWindowsDir windows_;
  DictionaryFieldPtr object_;
  PropertyArray array_;
};

TEST_F(Kivrody, RegisteredUnderItsClassNameWithItsTypeLibrary) {
  EXPECT_EQ(TypeLibIdOf("KIVRODY.DictionaryField"), "{B9D4D413-BD53-11D0-BB1C-0020AF88F95B}");
  EXPECT_EQ(reg::ReadString(reg::HKEY_CLASSES_ROOT, "TypeLib\\{B9D4D413-BD53-11D0-BB1C-0020AF88F95B}\\1.0", ""),
            "KIVRODY DictionaryField Project");
  // The library file is registered under its locale 0x0409.
  EXPECT_TRUE(
      reg::ReadString(reg::HKEY_CLASSES_ROOT, "TypeLib\\{B9D4D413-BD53-11D0-BB1C-0020AF88F95B}\\1.0\\409\\win32", "")
          .has_value());
  EXPECT_FALSE(reg::KeyExists(reg::HKEY_CLASSES_ROOT, "TypeLib\\{B9D4D413-BD53-11D0-BB1C-0020AF88F95B}\\1.0\\0"));
  std::string why;
  EXPECT_EQ(CreateDictionaryField("OTHER.DictionaryField", why), nullptr);
  EXPECT_EQ(why, "Class OTHER.DictionaryField is not registered");
  std::int32_t error = -1;
  std::string description = "x";
  EXPECT_TRUE(object_->ClassInitError(error).ok());
  EXPECT_TRUE(object_->ClassInitErrDescr(description).ok());
  EXPECT_EQ(error, 0);
  EXPECT_EQ(description, "");
  // The unregistered class can no longer be made.
  using Unregister = long (*)();
  void* handle = ::dlopen(KIVRODY_PATH, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr);
  auto unregister = reinterpret_cast<Unregister>(::dlsym(handle, "DllUnregisterServer"));
  auto can_unload = reinterpret_cast<Unregister>(::dlsym(handle, "DllCanUnloadNow"));
  EXPECT_EQ(can_unload(), 1);  // our object is alive
  EXPECT_EQ(unregister(), 0);
  EXPECT_EQ(TypeLibIdOf("KIVRODY.DictionaryField"), "");
  EXPECT_EQ(CreateDictionaryField("KIVRODY.DictionaryField", why), nullptr);
  object_.reset();
  EXPECT_EQ(can_unload(), 0);
  ::dlclose(handle);
}

TEST_F(Kivrody, EveryColumnAnswersWhatTheDemoDictionarySays) {
  for (const templates_test::ExpectedColumn& e : templates_test::ExpectedDictionary()) {
    SCOPED_TRACE(e.table + "." + e.column);
    templates_test::ExpectSameProps(Props(e.table, e.column), e.props);
  }
}

// Each column's branch of its table's validation routine applies the rule
// the demo dictionary gives it, and only that one: a value that meets it
// passes, one that breaks it fails; a column without a rule takes anything.
TEST_F(Kivrody, EveryColumnChecksTheRuleTheDemoDictionaryGivesIt) {
  struct Probe {
    std::vector<std::string> pass, fail;
  };
  auto probe = [](const std::string& rule) -> Probe {
    if (rule.empty()) return {{"", "   ", "x", "-1", "swe"}, {}};
    if (rule == "not blank") return {{"x", " x "}, {"", "   "}};
    if (rule == "<46") return {{"45", "-3", "abc"}, {"46", "100"}};
    if (rule == ">0") return {{"1", "0.5"}, {"0", "-1", "abc"}};
    if (rule == ">49.99") return {{"50", "49.991"}, {"49.99", "0"}};
    if (rule == "one of R,O,I") return {{"R", "O", " I "}, {"r", "X", ""}};
    if (rule == "one of Y,N") return {{"Y", "N", " Y "}, {"y", "YN", ""}};
    if (rule == "list country") return {{"AND", "SWE", "USA"}, {"swe", "SWE ", "XXX", ""}};
    ADD_FAILURE() << "no probe for the rule " << rule;
    return {};
  };
  for (const templates_test::ExpectedColumn& e : templates_test::ExpectedDictionary()) {
    SCOPED_TRACE(e.table + "." + e.column + " rule '" + e.rule + "'");
    const Probe p = probe(e.rule);
    for (const std::string& v : p.pass) EXPECT_TRUE(Validate(e.table, e.column, v)) << "'" << v << "'";
    for (const std::string& v : p.fail) EXPECT_FALSE(Validate(e.table, e.column, v)) << "'" << v << "'";
  }
  for (const char* table : {"company", "customer", "reservation", "site", "veh_type", "vehicle"})
    EXPECT_TRUE(Validate(table, "bookmark", "")) << table;
}

TEST_F(Kivrody, PropertyArrayEdges) {
  // ve_free_flag in full, as the demo gives it.
  templates_test::ColumnProps p = Props("vehicle", "ve_free_flag");
  EXPECT_EQ(p.data_type, "String");
  EXPECT_EQ(p.justification, "Right");
  EXPECT_EQ(p.default_value, "Y");
  EXPECT_EQ(p.help, (std::vector<std::string>{"Flag for Vehicle.", "  - Y = free", "  - N = occupied"}));
  // The second call holds nothing of the first.
  p = Props("reservation", "re_note");
  EXPECT_EQ(p.default_value, "");
  EXPECT_EQ(p.justification, "Left");
  EXPECT_EQ(p.error, "");
  EXPECT_TRUE(p.help.empty());
  EXPECT_EQ(p.title, "Note field");
  // "bookmark" as table or column: defaults and no texts.
  p = Props("bookmark", "anything");
  EXPECT_EQ(p.title, "");
  p = Props("site", "bookmark");
  EXPECT_EQ(p.pkey, "0");

  // A subset of names in any order.
  PropertyArray two;
  two.cells.assign(3, std::vector<Variant>(3));
  two.cells[1][1] = std::string("Format");
  two.cells[1][2] = std::string("DataType");
  ASSERT_TRUE(object_->GetDictionaryProp("company", "co_agree_rev", two).ok());
  EXPECT_EQ(std::get<std::string>(two.cells[2][1]), "##0");
  EXPECT_EQ(std::get<std::string>(two.cells[2][2]), "Numeric");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(two.cells[2][0]));

  PropertyArray none;
  EXPECT_EQ(object_->GetDictionaryProp("site", "si_name", none).number, kSubscript);
}

TEST_F(Kivrody, UnknownTablesAndColumnsRaiseTheirErrorsWithTheirTrace) {
  Status s = object_->GetDictionaryProp("Company", "co_address", array_);
  EXPECT_EQ(s.number, kUnknownTable);
  EXPECT_EQ(s.description, " ('Company')\r\nProcedure: DictionaryField, GetDictionaryProp");
  s = object_->GetDictionaryProp("site", "abc", array_);
  EXPECT_EQ(s.number, static_cast<std::int32_t>(0x800403EF));
  EXPECT_EQ(s.description,
            " ('site_abc')\r\nProcedure: DictionaryField, Prop_site\r\nProcedure: DictionaryField, GetDictionaryProp");
  Fields f;
  bool ok = false;
  s = object_->ValidateField("site", "abc", f, ok);
  EXPECT_EQ(s.number, kUnknownColumn);
  EXPECT_EQ(s.description,
            " ('site_abc')\r\nProcedure: DictionaryField, Valid_site\r\nProcedure: DictionaryField, ValidateField");
  EXPECT_EQ(object_->ValidateField("nosuch", "x", f, ok).number, kUnknownTable);
  // A rule that reads a field the collection does not hold.
  s = object_->ValidateField("site", "si_name", f, ok);
  EXPECT_EQ(s.number, kInvalidCall);
  EXPECT_NE(s.description.find("\r\nProcedure: DictionaryField, Valid_site\r\n"), std::string::npos) << s.description;
  // bookmark reads nothing.
  ok = false;
  EXPECT_TRUE(object_->ValidateField("bookmark", "x", f, ok).ok());
  EXPECT_TRUE(ok);
}

TEST_F(Kivrody, ValidationRulesOfTheDemo) {
  struct Case {
    const char* table;
    const char* column;
    const char* value;
    bool ok;
  } cases[] = {
      {"company", "co_discount", "46", false},       {"company", "co_discount", "100", false},
      {"company", "co_discount", "45", true},        {"company", "co_discount", "abc", true},
      {"reservation", "re_total_amt", "49.99", false}, {"reservation", "re_total_amt", "50", true},
      {"reservation", "reservation_id", "0", false}, {"reservation", "reservation_id", "7", true},
      {"customer", "cu_country", "SWE", true},       {"customer", "cu_country", "swe", false},
      {"customer", "cu_country", "SWE ", false},     {"vehicle", "ve_free_flag", " Y ", true},
      {"vehicle", "ve_free_flag", "y", false},       {"reservation", "re_status_flag", "O", true},
      {"reservation", "re_status_flag", "X", false}, {"site", "si_address", "", true},
      {"site", "si_name", "   ", false},             {"site", "si_name", "Main", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Validate(c.table, c.column, c.value), c.ok) << c.table << "." << c.column << " '" << c.value << "'";
}

TEST_F(Kivrody, DeleteCheckAndDataTypes) {
  Fields f;
  bool ok = false;
  for (auto [status, allowed] : {std::pair{"I", true}, {" I ", true}, {"R", false}, {"O", false}, {"i", false}}) {
    f.Set("reservation_re_status_flag", status);
    ASSERT_TRUE(object_->ChkDeleteOk("reservation", f, ok).ok());
    EXPECT_EQ(ok, allowed) << status;
  }
  Fields empty;
  ASSERT_TRUE(object_->ChkDeleteOk("vehicle", empty, ok).ok());
  EXPECT_TRUE(ok);

  auto check = [&](const std::string& value, const std::string& type) {
    Fields one;
    one.Set("t_c", value, type);
    bool result = false;
    EXPECT_TRUE(object_->CheckDatatype("t", "c", one, result).ok());
    return result;
  };
  for (const char* v : {"123", "007", "0.50", "-0.5", "5.", ".5", "1234567890123", " "})
    EXPECT_TRUE(check(v, "Numeric")) << "'" << v << "'";
  for (const char* v : {"1,000", "12a", "1-2", "--5", "+5", " 5", "5 ", "12345678901234", ""})
    EXPECT_FALSE(check(v, "Numeric")) << "'" << v << "'";
  for (const char* v : {"05-17-1998 14.03.09", "13-45-1998 99.99.99"}) EXPECT_TRUE(check(v, "Date")) << v;
  for (const char* v : {"05/17/1998 14:03:09", "05-17-1998", "05-17-1998 14.03.09 ", "  -17-1998 14.03.09"})
    EXPECT_FALSE(check(v, "Date")) << v;
  EXPECT_TRUE(check("anything", "String"));
  // A negative number too long for the replacement's positions fails.
  Fields huge;
  huge.Set("t_c", "-" + std::string(40000, '5'), "Numeric");
  bool result = true;
  const Status s = object_->CheckDatatype("t", "c", huge, result);
  EXPECT_EQ(s.number, kOverflow);
  EXPECT_NE(s.description.find("Procedure: SERV_LIB, WOLK_ReplaceSymbol"), std::string::npos) << s.description;
}

TEST_F(Kivrody, ListsAndTexts) {
  Collection c;
  ASSERT_TRUE(object_->GetListOfValues("country", c).ok());
  EXPECT_EQ(c.items, templates_test::ExpectedCountries());
  Collection upper;
  ASSERT_TRUE(object_->GetListOfValues("COUNTRY", upper).ok());
  EXPECT_EQ(upper.items.size(), 15u);
  Status again = object_->GetListOfValues("country", c);
  EXPECT_EQ(again.number, kDuplicateKey);
  EXPECT_NE(again.description.find("\r\nProcedure: DictionaryField, GetListOfValues"), std::string::npos);
  EXPECT_EQ(c.items.size(), 15u);
  EXPECT_EQ(object_->GetListOfValues("colour", c).number, kInvalidCall);

  std::string text;
  ASSERT_TRUE(object_->GetCommonText("MessExitAppl", text).ok());
  EXPECT_EQ(text, "Do you really want to exit the application?");
  ASSERT_TRUE(object_->GetCommonText("messexitappl", text).ok());
  EXPECT_EQ(text, "Do you really want to exit the application?");
  ASSERT_TRUE(object_->GetCommonText("DBGetLatestFailed", text).ok());
  EXPECT_EQ(text, "Method GetRecordLatest failed.");
  ASSERT_TRUE(object_->GetCommonText("InvalidInternalDate", text).ok());
  EXPECT_EQ(text, "Invalid internal date format, must be 'mm-dd-yyyy hh.nn.ss'.");
  ASSERT_TRUE(object_->GetCommonText("TextListHelp2", text).ok());
  EXPECT_EQ(text, "");
  ASSERT_TRUE(object_->GetCommonText("NoSuchText", text).ok());
  EXPECT_EQ(text, "");

  // Any other user language finds nothing.
  ASSERT_TRUE(object_->SetUserLanguage("ENG").ok());
  std::string code;
  ASSERT_TRUE(object_->GetUserLanguage(code).ok());
  EXPECT_EQ(code, "ENG");
  ASSERT_TRUE(object_->GetCommonText("MessExitAppl", text).ok());
  EXPECT_EQ(text, "");
  EXPECT_EQ(Props("vehicle", "ve_free_flag").title, "");
}

// The module texts loaded from the object, in its user language; a failing
// object stops the load with the routine's trace line.
TEST_F(Kivrody, ModuleTextsComeFromTheObject) {
  ASSERT_TRUE(WOLK_InitTextStringsDB(*object_).ok());
  EXPECT_EQ(ModuleText("DBGetFirstFailed"), "Method GetFirstRecord failed.");
  EXPECT_EQ(ModuleText("ProcedureText"), "Procedure:");
  ASSERT_TRUE(object_->SetUserLanguage("SE").ok());
  ASSERT_TRUE(WOLK_InitTextStringsDB(*object_).ok());
  EXPECT_EQ(ModuleText("SrvConnFailed"), "");
  EXPECT_EQ(ModuleText("ProcedureText"), "");
  InitModuleTexts();
  EXPECT_EQ(ModuleText("SrvConnFailed"), "Method ServerConnect failed.");

  class Failing : public DictionaryField {
   public:
    Status GetCommonText(const std::string& item, std::string& text) override {
      if (item == "SrvConnSet") return {kInvalidCall, "Invalid procedure call"};
      text = item == "ProcedureText" ? "Proc:" : "t";
      return {};
    }
    Status GetDictionaryProp(const std::string&, const std::string&, PropertyArray&) override { return {}; }
    Status InitPropertyArray(PropertyArray&) override { return {}; }
    Status ValidateField(const std::string&, const std::string&, const FieldCollection&, bool&) override { return {}; }
    Status GetListOfValues(const std::string&, ListTarget&) override { return {}; }
    Status ChkDeleteOk(const std::string&, const FieldCollection&, bool&) override { return {}; }
    Status CheckDatatype(const std::string&, const std::string&, const FieldCollection&, bool&) override { return {}; }
    Status ClassInitErrDescr(std::string&) override { return {}; }
    Status ClassInitError(std::int32_t&) override { return {}; }
    Status GetUserLanguage(std::string&) override { return {}; }
    Status SetUserLanguage(const std::string&) override { return {}; }
    void Release() override {}
  } failing;
  const Status s = WOLK_InitTextStringsDB(failing);
  EXPECT_EQ(s.number, kInvalidCall);
  EXPECT_EQ(s.description, "Invalid procedure call\r\nProc: SERV_LIB, WOLK_InitTextStringsDB");
  EXPECT_EQ(ModuleText("InvalidItem"), "t");
  EXPECT_EQ(ModuleText("SrvConnNotSet"), "");
  InitModuleTexts();
  SetModuleText("ProcedureText", "Procedure:");
}

TEST(ServLib, CheckBoxValues) {
  const struct {
    const char* direction;
    const char* type;
    const char* value;
    const char* converted;
  } cases[] = {
      {"DB_OUT", "String", "True", "Y"},  {"", "String", "False", "N"},     {"DB_OUT", "Numeric", "True", "1"},
      {"x", "Numeric", "False", "0"},     {"DB_IN", "String", "Y", "True"}, {"DB_IN", "String", "N", "False"},
      {"DB_IN", "Numeric", "1", "True"},  {"DB_IN", "Numeric", "0", "False"},
      // Anything else leaves the converted value as it was.
      {"DB_IN", "String", "y", "kept"},   {"DB_IN", "Numeric", "Y", "kept"}, {"DB_OUT", "String", "true", "kept"},
      {"DB_IN", "Date", "Y", "kept"},     {"db_in", "String", "Y", "kept"},
  };
  for (const auto& c : cases) {
    std::string converted = "kept";
    WOLK_ConvCheckBox(c.direction, c.value, converted, c.type);
    EXPECT_EQ(converted, c.converted) << c.direction << " " << c.type << " " << c.value;
  }
}

TEST(ServLib, ResultValues) {
  ResultArray result;
  result.cells = {{"", ""}, {"CU_NAME", "Smith   "}, {"cu_city", "Oslo"}};
  std::string value = "old";
  EXPECT_TRUE(WOLK_GetDBResultValue(result, "cu_name", value).ok());
  EXPECT_EQ(value, "Smith");
  EXPECT_TRUE(WOLK_GetDBResultValue(result, "CU_CITY", value).ok());
  EXPECT_EQ(value, "Oslo");
  EXPECT_TRUE(WOLK_GetDBResultValue(result, "cu_zip", value).ok());
  EXPECT_EQ(value, "");
  // Names only: no value.
  result.cells = {{""}, {"CU_NAME"}};
  value = "old";
  EXPECT_TRUE(WOLK_GetDBResultValue(result, "cu_name", value).ok());
  EXPECT_EQ(value, "");
  // Three rows: as many asterisks as the value had characters.
  result.cells = {{"", "", "", ""}, {"CU_NAME", "a", "b", "c"}};
  value = "12345";
  EXPECT_TRUE(WOLK_GetDBResultValue(result, "cu_name", value).ok());
  EXPECT_EQ(value, "*****");
  // An array without bounds gives an empty value.
  value = "old";
  EXPECT_TRUE(WOLK_GetDBResultValue(ResultArray{}, "cu_name", value).ok());
  EXPECT_EQ(value, "");
}

// The column and row counters are 16-bit: a result with more than 32767
// columns or rows fails with "Overflow", traced, the value left as it was;
// an array without bounds is no failure.
TEST(ServLib, ResultValueOverflowsPastItsSixteenBitCounters) {
  InitModuleTexts();
  // `columns` columns, the last one CU_NAME, each with `rows` rows.
  const auto result = [](std::size_t columns, std::size_t rows) {
    ResultArray r;
    r.cells.assign(columns + 1, std::vector<std::string>(rows + 1, "x"));
    r.cells[0].assign(rows + 1, "");
    r.cells[columns][0] = "CU_NAME";
    if (rows != 0) r.cells[columns][1] = "Smith  ";
    return r;
  };
  const struct {
    const char* what;
    ResultArray result;
    std::int32_t number;
    const char* value;
  } cases[] = {
      {"32767 rows", result(1, 32767), 0, "******"},
      {"32768 rows", result(1, 32768), kOverflow, "before"},
      {"32767 columns", result(32767, 1), 0, "Smith"},
      {"32768 columns", result(32768, 1), kOverflow, "before"},
      {"32768 columns, no row", result(32768, 0), kOverflow, "before"},
      {"no bounds", ResultArray{}, 0, ""},
  };
  for (const auto& c : cases) {
    std::string value = "before";
    const Status s = WOLK_GetDBResultValue(c.result, "cu_name", value);
    EXPECT_EQ(s.number, c.number) << c.what;
    EXPECT_EQ(value, c.value) << c.what;
    if (c.number != 0) {
      EXPECT_EQ(s.description, "Overflow\r\nProcedure: SERV_LIB, WOLK_GetDBResultValue") << c.what;
    }
  }
}

TEST(ServLib, NumbersAndDates) {
  EXPECT_EQ(Val(" 1 2.5e1x"), 125);
  EXPECT_EQ(Val("abc"), 0);
  EXPECT_EQ(Val("-.5"), -0.5);
  // Blanks, tabs and line feeds inside the exponent are passed over too.
  const std::pair<const char*, double> exponents[] = {
      {"1e 5", 100000}, {"1E- 2", 0.01}, {"2e\t1\n0", 2e10}, {"1 e+ 3", 1000}, {"3e", 3}, {"3e x", 3}};
  for (const auto& [text, value] : exponents) EXPECT_DOUBLE_EQ(Val(text), value) << text;
  EXPECT_EQ(DoubleText(11231), "11231");
  EXPECT_EQ(DoubleText(-10.51), "-10.51");
  EXPECT_EQ(DoubleText(1e-5), "1E-05");
  std::string flag;
  EXPECT_EQ(ConvertDatePositional("05-17-1998 14.03.09", kInternalDateFormat, kOdbcTimestampFormat, flag),
            "{ts '1998-05-17 14:03:09.00'}");
  EXPECT_EQ(flag, "Y");
  EXPECT_EQ(ConvertDatePositional("{ts '1998-05-17 14:03:09.00'}", kOdbcTimestampFormat, kInternalDateFormat, flag),
            "05-17-1998 14.03.09");
  EXPECT_EQ(ConvertDatePositional("05-17-1998", kInternalDateFormat, kOdbcTimestampFormat, flag),
            "{ts '1998-05-17 00:00:00.00'}");
  EXPECT_EQ(ConvertDatePositional("98-02-01", "yy-mm-dd", "dd-mmm-yyyy", flag), "01-Feb-1998");
  EXPECT_EQ(ConvertDatePositional("05-17-1998", kInternalDateFormat, "Long Date", flag), "Long Date");
  EXPECT_EQ(flag, "N");
}

// The three ways of converting a date: internal to named, positional, named
// to internal. The flag is "X" on entry, to show which ways set it.
TEST(ServLib, DateConversions) {
  InitModuleTexts();
  const char* internal = kInternalDateFormat;
  const char* odbc = kOdbcTimestampFormat;
  const struct {
    const char* date;
    const char* from;
    const char* to;
    const char* converted;
    const char* flag;
  } cases[] = {
      // Internal to each named format; the flag stays as it was.
      {"05-17-1998 14.03.09", internal, "General Date", "5/17/1998 2:03:09 PM", "X"},
      {"05-17-1998 14.03.09", internal, "Short Date", "5/17/1998", "X"},
      {"05-17-1998 14.03.09", internal, "Medium Date", "17-May-98", "X"},
      {"05-17-1998 14.03.09", internal, "Short Time", "14:03", "X"},
      {"05-17-1998 14.03.09", internal, "Medium Time", "02:03 PM", "X"},
      {"05-17-1998 14.03.09", internal, "Long Time", "2:03:09 PM", "X"},
      {"05-17-1998", internal, "Short Date", "5/17/1998", "X"},
      {"01-05-2001 00.00.00", internal, "General Date", "1/5/2001", "X"},
      // The month comes from characters 1 and 2 only, so 05-12 is May 12,
      // never December 5.
      {"05-12-1998 00.00.00", internal, "Medium Date", "12-May-98", "X"},
      // A text that does not read as a date comes back as built.
      {"02-30-1998 10.00.00", internal, "Short Date", "Feb-30-1998 10.00.00", "X"},
      {"05-xx-1998", internal, "Long Time", "May-xx-1998", "X"},
      // The named formats are compared with regard to case: "short date" and
      // "Long Date" are positional formats without part codes.
      {"05-17-1998 14.03.09", internal, "short date", "short date", "N"},
      {"05-17-1998 14.03.09", internal, "Long Date", "Long Date", "N"},
      // Positional.
      {"05-17-1998 14.03.09", internal, odbc, "{ts '1998-05-17 14:03:09.00'}", "Y"},
      {"{ts '1998-05-17 14:03:09.00'}", odbc, internal, "05-17-1998 14.03.09", "Y"},
      {"05-17-1998", internal, odbc, "{ts '1998-05-17 00:00:00.00'}", "Y"},
      {"98-02-01", "yy-mm-dd", "dd-mmm-yyyy", "01-Feb-1998", "Y"},
      {"01-feb-1998", "dd-mmm-yyyy", internal, "02-01-1998 00.00.00", "Y"},
      // Named to internal: read under the regional settings.
      {"5/17/1998", "Short Date", internal, "05-17-1998 00.00.00", "X"},
      {"5/17/1998 2:03:09 PM", "General Date", internal, "05-17-1998 14.03.09", "X"},
      {"17-May-98", "Medium Date", internal, "05-17-1998 00.00.00", "X"},
      {"14:03", "Short Time", internal, "12-30-1899 14.03.00", "X"},
      {" 1/2/2003 1:02:03 AM ", "General Date", internal, "01-02-2003 01.02.03", "X"},
      // Not a date, or another target: the text upper-cased.
      {"17-may-1998x", "Medium Date", internal, "17-MAY-1998X", "X"},
      {"2/30/1998", "Short Date", internal, "2/30/1998", "X"},
      {"17-may-98", "Medium Date", odbc, "17-MAY-98", "X"},
  };
  for (const auto& c : cases) {
    std::string converted = "before", flag = "X";
    Status s = WOLK_ConvertDate(c.date, c.from, converted, c.to, flag);
    EXPECT_TRUE(s.ok()) << c.date << " " << c.to << ": " << s.description;
    EXPECT_EQ(converted, c.converted) << c.date << " " << c.from << " -> " << c.to;
    EXPECT_EQ(flag, c.flag) << c.date << " " << c.from << " -> " << c.to;
  }
}

TEST(ServLib, DateConversionsRoundTripThroughTheNamedFormats) {
  for (const char* date : {"05-17-1998 14.03.09", "12-31-2029 23.59.59", "02-29-2000 12.00.00", "01-01-1930 00.00.01"}) {
    std::string named, back, flag = "X";
    ASSERT_TRUE(WOLK_ConvertDate(date, kInternalDateFormat, named, "General Date", flag).ok());
    ASSERT_TRUE(WOLK_ConvertDate(named, "General Date", back, kInternalDateFormat, flag).ok());
    EXPECT_EQ(back, date) << named;
    ASSERT_TRUE(WOLK_ConvertDate(date, kInternalDateFormat, named, "Short Date", flag).ok());
    ASSERT_TRUE(WOLK_ConvertDate(named, "Short Date", back, kInternalDateFormat, flag).ok());
    EXPECT_EQ(back, std::string(date, 10) + " 00.00.00") << named;
    EXPECT_EQ(flag, "X");
  }
}

// From the internal format to a named one, characters 1 and 2 must be a
// month from 1 to 12; the failure is traced and leaves the text as it was.
// The replacement goes on after the text it put in, without regard to
// case; its positions are 16-bit, so a longer text overflows, traced.
TEST(ServLib, ReplaceSymbolOverflowsPastItsSixteenBitPositions) {
  InitModuleTexts();
  const std::string longest(32767, '-'), longer(32768, 'x');
  const struct {
    std::string in, search, replacement, out;
    std::int32_t number;
  } cases[] = {
      {"-5-", "-", "-1", "-15-1", 0},
      {"abab", "ab", "AB", "ABAB", 0},
      {"xAbx", "aB", "-", "x-x", 0},
      {std::string(32767, 'x'), "y", "z", std::string(32767, 'x'), 0},
      {longer, "y", "z", "before", kOverflow},
      {longest, "-", "-1", "before", kOverflow},  // the result would not fit
  };
  for (const auto& c : cases) {
    std::string out = "before";
    const Status s = WOLK_ReplaceSymbol(c.in, out, c.search, c.replacement);
    EXPECT_EQ(s.number, c.number) << c.in.size();
    EXPECT_EQ(out, c.out) << c.in.size();
    if (c.number != 0) EXPECT_EQ(s.description, "Overflow\r\nProcedure: SERV_LIB, WOLK_ReplaceSymbol");
  }
}

TEST(ServLib, DateConversionFailsOnAMonthThatIsNone) {
  InitModuleTexts();
  const struct {
    const char* date;
    std::int32_t number;
    const char* text;
  } cases[] = {
      {"13-01-1998 00.00.00", kSubscript, "Subscript out of range"},
      {"00-01-1998 00.00.00", kSubscript, "Subscript out of range"},
      {"ab-01-1998 00.00.00", kTypeMismatch, "Type mismatch"},
      {"5-01-1998 00.00.00", kTypeMismatch, "Type mismatch"},
      {"", kTypeMismatch, "Type mismatch"},
      {"  -01-1998", kTypeMismatch, "Type mismatch"},
  };
  for (const auto& c : cases) {
    std::string converted = "before", flag = "X";
    Status s = WOLK_ConvertDate(c.date, kInternalDateFormat, converted, "Short Date", flag);
    EXPECT_EQ(s.number, c.number) << c.date;
    EXPECT_EQ(s.description, std::string(c.text) + "\r\nProcedure: SERV_LIB, WOLK_ConvertDate") << c.date;
    EXPECT_EQ(converted, "before");
    EXPECT_EQ(flag, "X");
  }
  // The trace uses the module text in force.
  SetModuleText("ProcedureText", "Routine:");
  std::string converted, flag;
  EXPECT_EQ(WOLK_ConvertDate("99-01-1998", kInternalDateFormat, converted, "Long Time", flag).description,
            "Subscript out of range\r\nRoutine: SERV_LIB, WOLK_ConvertDate");
  InitModuleTexts();
  // The same text on the positional path is no failure.
  EXPECT_TRUE(WOLK_ConvertDate("13-01-1998 00.00.00", kInternalDateFormat, converted, kOdbcTimestampFormat, flag).ok());
  EXPECT_EQ(converted, "{ts '1998-13-01 00:00:00.00'}");
}

}  // namespace
}  // namespace dictobject
