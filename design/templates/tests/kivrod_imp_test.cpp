// Checks of the shipped demo dataset file KIVROD.IMP as a file: its format,
// that every row fits its table, and that its dictionary, system rows and
// design modules say what the demo dataset must say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <set>

#include "design/templates/tests/imp_file.h"
#include "design/templates/tests/kivrod_dictionary.h"

namespace templates_test {
namespace {

const std::string& KivrodText() {
  static const std::string text = ReadFile(DsetInfoDir() + "/KIVROD.IMP").value_or("");
  return text;
}

const ImpFile& Kivrod() {
  static const ImpFile file = ParseImp(KivrodText());
  return file;
}

std::vector<Row> RowsOf(const std::string& table) {
  const ImpTable* t = Kivrod().Find(table);
  return t ? t->Rows() : std::vector<Row>{};
}

std::string V(const Row& r, const std::string& column) {
  auto it = r.find(column);
  return it == r.end() ? std::string("#missing#") : it->second;
}

std::vector<Row> Where(const std::vector<Row>& rows, const std::string& column,
                       const std::string& value) {
  std::vector<Row> out;
  for (const auto& r : rows)
    if (V(r, column) == value) out.push_back(r);
  return out;
}

DictionaryRows Dictionary() {
  DictionaryRows d;
  d.relations = RowsOf("qvd_libdef_relations");
  d.fields = RowsOf("qvd_libdef_fields");
  d.domains = RowsOf("qvd_libdef_gl_fields");
  d.formats = RowsOf("qvd_libdef_gl_format");
  d.lov_values = RowsOf("qvd_libdef_lov_value");
  d.unity = RowsOf("qvd_libdef_unity");
  d.unitykeys = RowsOf("qvd_libdef_unitykeys");
  return d;
}

const Row* Field(const DictionaryRows& d, const std::string& table, const std::string& column) {
  for (const auto& r : d.fields)
    if (V(r, "table_name") == Upper(table) && V(r, "column_name") == Upper(column)) return &r;
  return nullptr;
}

TEST(KivrodFile, LinesEndInCrLfAndFollowTheFileFormat) {
  const std::string& text = KivrodText();
  ASSERT_FALSE(text.empty()) << "KIVROD.IMP not found in " << DsetInfoDir();
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  size_t line_start = 0, longest = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare line feed at byte " << i;
    } else if (text[i] == '\r') {
      ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "lone CR at byte " << i;
      ASSERT_GT(i, line_start) << "blank line at byte " << i;
      longest = std::max(longest, i - line_start);
      line_start = i + 2;
    }
  }
  EXPECT_LE(longest, 32767u);
  EXPECT_EQ(Kivrod().header.rfind("#|#PRAVIK V3.1#|#DATASET=KIVROD#|#FROM DB=", 0), 0u);
  EXPECT_TRUE(Kivrod().problems.empty()) << Kivrod().problems.front();
}

TEST(KivrodFile, TablesHaveValidColumnsKeysAndForeignKeys) {
  static const std::set<std::string> kWords = {"CHAR", "VARYING", "WORD", "INTEGER",
                                               "QUAD", "REAL",    "DOUBLE", "DATE"};
  std::set<std::string> names;
  for (const auto& t : Kivrod().tables) {
    SCOPED_TRACE(t.name);
    EXPECT_TRUE(names.insert(Lower(t.name)).second) << "table twice";
    ASSERT_FALSE(t.columns.empty());
    std::set<std::string> cols;
    std::vector<int> keys;
    for (const auto& c : t.columns) {
      EXPECT_TRUE(cols.insert(Lower(c.name)).second) << c.name;
      StructType st = ParseStructType(c.type);
      EXPECT_TRUE(kWords.count(st.word)) << c.name << " " << c.type;
      EXPECT_EQ(c.type, Upper(c.type)) << c.name;
      if (st.word == "CHAR" || st.word == "VARYING") {
        EXPECT_GT(st.length, 0) << c.name;
      }
      EXPECT_TRUE(std::regex_match(c.scale, std::regex("[0-9]+"))) << c.name;
      EXPECT_TRUE(std::regex_match(c.key, std::regex("[0-9]"))) << c.name;
      if (c.key != "0") keys.push_back(std::atoi(c.key.c_str()));
    }
    std::sort(keys.begin(), keys.end());
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], static_cast<int>(i + 1));
    if (t.IsDesignTable()) {
      EXPECT_TRUE(t.foreign_keys.empty());
    } else {
      EXPECT_EQ(keys.size(), 1u) << "a prototype table has a one-column key";
    }
    for (const auto& fk : t.foreign_keys) {
      const ImpTable* target = Kivrod().Find(fk.target);
      ASSERT_NE(target, nullptr) << fk.target;
      size_t target_keys = std::count_if(target->columns.begin(), target->columns.end(),
                                         [](const ImpColumn& c) { return c.key != "0"; });
      EXPECT_EQ(fk.source_columns.size(), target_keys) << fk.target;
      for (const auto& s : fk.source_columns) EXPECT_GE(t.ColumnIndex(s), 0) << s;
    }
  }
}

TEST(KivrodFile, EveryRowFitsItsTable) {
  const std::regex number("-?[0-9]+(\\.[0-9]+)?");
  const std::regex date("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]{2})?");
  for (const auto& t : Kivrod().tables) {
    std::set<std::string> keys;
    for (size_t n = 0; n < t.data.size(); ++n) {
      const auto& values = t.data[n];
      SCOPED_TRACE(t.name + " line " + std::to_string(t.data_line_numbers[n]));
      ASSERT_EQ(values.size(), t.columns.size());
      std::string key;
      for (size_t i = 0; i < values.size(); ++i) {
        const auto& c = t.columns[i];
        const std::string& v = values[i];
        StructType st = ParseStructType(c.type);
        if (st.word == "CHAR" || st.word == "VARYING") {
          EXPECT_LE(static_cast<int>(v.size()), st.length) << c.name << ": " << v;
        } else if (st.word == "DATE") {
          if (!v.empty()) {
            EXPECT_TRUE(std::regex_match(v, date)) << c.name << ": " << v;
          }
        } else if (!v.empty()) {
          EXPECT_TRUE(std::regex_match(v, number)) << c.name << ": " << v;
          size_t dot = v.find('.');
          int decimals = dot == std::string::npos ? 0 : static_cast<int>(v.size() - dot - 1);
          if (st.word == "WORD" || st.word == "INTEGER" || st.word == "QUAD") {
            EXPECT_LE(decimals, std::atoi(c.scale.c_str())) << c.name << ": " << v;
          }
        }
        if (c.key != "0") key += "|" + RTrim(v.empty() ? " " : v);
      }
      if (!key.empty()) {
        EXPECT_TRUE(keys.insert(key).second) << "duplicate key " << key;
      }
    }
  }
}

TEST(KivrodFile, DesignTablesAreThoseOfTheNewDataset) {
  auto text = ReadFile(DsetInfoDir() + "/NEW_DSET.IMP");
  if (!text) GTEST_SKIP() << "NEW_DSET.IMP is not there";
  ImpFile fresh = ParseImp(*text);
  std::set<std::string> fresh_tables;
  for (const auto& t : fresh.tables) {
    if (!t.IsDesignTable()) continue;
    fresh_tables.insert(Lower(t.name));
    SCOPED_TRACE(t.name);
    const ImpTable* k = Kivrod().Find(t.name);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->name, t.name);
    EXPECT_EQ(k->short_name, t.short_name);
    ASSERT_EQ(k->columns.size(), t.columns.size());
    for (size_t i = 0; i < t.columns.size(); ++i) {
      EXPECT_EQ(k->columns[i].name, t.columns[i].name);
      EXPECT_EQ(k->columns[i].type, t.columns[i].type) << t.columns[i].name;
      EXPECT_EQ(k->columns[i].scale, t.columns[i].scale) << t.columns[i].name;
      EXPECT_EQ(k->columns[i].key, t.columns[i].key) << t.columns[i].name;
    }
  }
  for (const auto& t : Kivrod().tables)
    if (t.IsDesignTable()) {
      EXPECT_TRUE(fresh_tables.count(Lower(t.name))) << t.name;
    }
}

TEST(KivrodDictionary, ColumnsHaveTheDemoProperties) {
  DictionaryRows d = Dictionary();
  std::map<std::string, std::set<std::string>> expected_columns;
  for (const auto& e : ExpectedDictionary()) {
    SCOPED_TRACE(e.table + "." + e.column);
    expected_columns[Upper(e.table)].insert(Upper(e.column));
    const Row* f = Field(d, e.table, e.column);
    ASSERT_NE(f, nullptr);
    ExpectSameProps(PropsOf(*f, d), e.props);
    // A rule of its own only where the demo has one; related-table and list
    // checks come from the target table and the list.
    bool own_rule = !e.rule.empty() && e.rule != "list country";
    EXPECT_EQ(RTrim(V(*f, "validation")).empty(), !own_rule);
  }
  std::map<std::string, std::set<std::string>> actual_columns;
  for (const auto& r : d.fields) actual_columns[V(r, "table_name")].insert(V(r, "column_name"));
  EXPECT_EQ(actual_columns, expected_columns);
  std::set<std::string> tables;
  for (const auto& r : d.relations) {
    tables.insert(V(r, "table_name"));
    EXPECT_EQ(V(r, "table_type"), "T");
    EXPECT_LE(V(r, "comment_text").size(), 25u);
    EXPECT_EQ(V(r, "description"), V(r, "comment_text"));
  }
  EXPECT_EQ(tables, (std::set<std::string>{"COMPANY", "CUSTOMER", "RESERVATION", "SITE",
                                            "VEH_TYPE", "VEHICLE"}));
}

TEST(KivrodDictionary, RulesAcceptAndRefuseAsTheDemoDoes) {
  DictionaryRows d = Dictionary();
  struct Probe {
    std::string table, column, value;
    bool passes;
  };
  const Probe probes[] = {
      {"company", "co_discount", "46", false},       {"company", "co_discount", "100", false},
      {"company", "co_discount", "45", true},        {"company", "co_discount", "abc", true},
      {"reservation", "re_total_amt", "49.99", false},
      {"reservation", "re_total_amt", "50", true},   {"reservation", "reservation_id", "0", false},
      {"reservation", "reservation_id", "7", true},  {"veh_type", "type_id", "0", false},
      {"customer", "cu_country", "SWE", true},       {"customer", "cu_country", "swe", false},
      {"customer", "cu_country", "SWE ", false},     {"vehicle", "ve_free_flag", " Y ", true},
      {"vehicle", "ve_free_flag", "N", true},        {"vehicle", "ve_free_flag", "y", false},
      {"reservation", "re_status_flag", "O", true},  {"reservation", "re_status_flag", "X", false},
      {"site", "si_address", "", true},              {"site", "si_name", "", false},
      {"site", "si_name", "   ", false},             {"site", "si_name", "Oslo", true},
      {"customer", "customer_id", "C1", true},       {"customer", "customer_id", " ", false},
  };
  for (const auto& p : probes) {
    const Row* f = Field(d, p.table, p.column);
    ASSERT_NE(f, nullptr) << p.column;
    EXPECT_EQ(RulePasses(*f, d, p.value), p.passes)
        << p.table << "." << p.column << " with '" << p.value << "'";
  }
}

TEST(KivrodDictionary, OneListOfValuesAndOneDeletionTest) {
  DictionaryRows d = Dictionary();
  auto lists = RowsOf("qvd_libdef_lov_table");
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(V(lists[0], "lov_table_name"), "COUNTRY");
  std::vector<std::string> codes;
  for (const auto& r : Where(d.lov_values, "lov_table_name", "COUNTRY"))
    codes.push_back(V(r, "lov_code"));
  EXPECT_EQ(codes, ExpectedCountries());
  EXPECT_EQ(d.lov_values.size(), codes.size());

  std::vector<std::string> tests;
  for (const auto& r : d.fields)
    if (!RTrim(V(r, "deletion_test")).empty())
      tests.push_back(V(r, "table_name") + "." + V(r, "column_name") + V(r, "deletion_test"));
  EXPECT_EQ(tests, (std::vector<std::string>{"RESERVATION.RE_STATUS_FLAG=I"}));
}

TEST(KivrodDictionary, ForeignKeysPathsAndChildTablesAgree) {
  DictionaryRows d = Dictionary();
  // Every declared foreign key is one of the prototype tables' foreign keys,
  // with the same columns, and has its direct path.
  std::set<std::string> declared, prototype;
  for (const auto& r : d.unitykeys) {
    std::string key = V(r, "source_table") + ">" + V(r, "target_table") + ":";
    for (int i = 1; i <= 9; ++i) key += V(r, "key_column_" + std::to_string(i)) + ",";
    declared.insert(key);
    auto direct = Where(Where(Where(d.unity, "table_name", V(r, "source_table")), "target_table",
                              V(r, "target_table")),
                        "interm_table", "");
    ASSERT_EQ(direct.size(), 1u) << key;
    EXPECT_EQ(V(direct[0], "key1_src_table"), V(r, "key_column_1"));
  }
  for (const auto& t : Kivrod().tables) {
    if (t.IsDesignTable()) continue;
    for (const auto& fk : t.foreign_keys) {
      std::string key = Upper(t.name) + ">" + Upper(fk.target) + ":";
      for (int i = 0; i < 9; ++i)
        key += (i < static_cast<int>(fk.source_columns.size()) ? Upper(fk.source_columns[i])
                                                                : "") + ",";
      prototype.insert(key);
    }
  }
  EXPECT_EQ(declared, prototype);
  // Every table has its path to itself; two-step paths run through a table
  // that the source reaches directly.
  for (const auto& r : d.relations)
    EXPECT_EQ(Where(Where(d.unity, "table_name", V(r, "table_name")), "target_table",
                    V(r, "table_name"))
                  .size(),
              1u);
  for (const auto& p : d.unity) {
    if (V(p, "interm_table").empty()) continue;
    EXPECT_EQ(Where(Where(d.unitykeys, "source_table", V(p, "table_name")), "target_table",
                    V(p, "interm_table"))
                  .size(),
              1u);
    EXPECT_EQ(Where(Where(d.unitykeys, "source_table", V(p, "interm_table")), "target_table",
                    V(p, "target_table"))
                  .size(),
              1u);
  }
  // A child table with the delete code C refers to its parent.
  for (const auto& r : d.relations) {
    for (int i = 1; i <= 10; ++i) {
      char n[3];
      std::snprintf(n, sizeof n, "%02d", i);
      std::string child = V(r, std::string("child_table_") + n);
      std::string code = V(r, std::string("delete_code_") + n);
      if (child.empty()) {
        EXPECT_EQ(code, "");
        continue;
      }
      EXPECT_EQ(code, "C");
      EXPECT_EQ(Where(Where(d.unitykeys, "source_table", child), "target_table",
                      V(r, "table_name"))
                    .size(),
                1u)
          << child << " of " << V(r, "table_name");
    }
  }
}

TEST(KivrodSystem, SystemRowsAreThere) {
  auto opt = RowsOf("qvd_system_def_opt");
  ASSERT_EQ(opt.size(), 1u);
  EXPECT_EQ(V(opt[0], "system_key"), "SYSTEM");
  auto lang = RowsOf("qvd_system_lang");
  ASSERT_EQ(lang.size(), 1u);
  EXPECT_EQ(V(lang[0], "system_key"), "SYSTEM         ");
  EXPECT_EQ(V(lang[0], "base_language"), "ENG");
  auto ops = RowsOf("qvd_system_operator");
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(V(ops[0], "op_username"), "ADMIN");
  EXPECT_FALSE(RowsOf("qvd_system_res_words").empty());
}

TEST(KivrodSystem, CommonAndStandardMessagesLineUp) {
  auto messages = RowsOf("qvd_lang_message");
  // The three parts of each common message, numbered 1 to 92 in each block.
  std::vector<std::string> numbers[3];
  const char* blocks[] = {"CMES1", "CMES2", "CMES3"};
  for (int b = 0; b < 3; ++b)
    for (const auto& r : Where(messages, "build_block", blocks[b])) {
      EXPECT_EQ(V(r, "user_language"), "ENG");
      const std::string text = V(r, "message_text");
      EXPECT_TRUE(text.empty() || text.back() != ' ') << text;
      numbers[b].push_back(V(r, "mess_nr"));
    }
  ASSERT_EQ(numbers[0].size(), 92u);
  EXPECT_EQ(numbers[0], numbers[1]);
  EXPECT_EQ(numbers[0], numbers[2]);
  std::map<std::string, std::string> joined;
  for (const auto& r : messages)
    if (V(r, "build_block").rfind("CMES", 0) == 0) joined[V(r, "mess_nr")] += V(r, "message_text");
  EXPECT_EQ(joined["01"], "Do you really want to exit the application?");
  EXPECT_EQ(joined["06"],
            "The '1000 Separator' in the Windows Control Panel (International) is required to "
            "contain a character (space is ok).");
  EXPECT_EQ(joined["26"], "");
  EXPECT_EQ(joined["74"], "Invalid internal date format, must be '");
  EXPECT_EQ(joined["83"], "Method GetRecordLatest failed.");

  // Standard messages for every number a generated module keeps.
  auto has = [&](const std::string& block, int nr) {
    char n[3];
    std::snprintf(n, sizeof n, "%02d", nr);
    return !Where(Where(messages, "build_block", block), "mess_nr", n).empty();
  };
  for (int n : {5, 6, 9, 10, 12, 15, 16, 19, 20, 21, 99}) EXPECT_TRUE(has("M_TAB", n)) << n;
  for (int n = 50; n <= 92; ++n) EXPECT_TRUE(has("M_TAB", n)) << n;
  for (int n : {1, 5, 15, 19, 20, 92, 99}) EXPECT_TRUE(has("S_TAB", n)) << n;
  for (int n = 50; n <= 86; ++n) EXPECT_TRUE(has("S_TAB", n)) << n;
}

TEST(KivrodModules, MasterTableModuleOnCustomer) {
  DictionaryRows d = Dictionary();
  auto general = Where(RowsOf("qvd_screen_general"), "module_name", "CUSTMAS");
  ASSERT_EQ(general.size(), 1u);
  EXPECT_EQ(V(general[0], "build_block"), "M_TAB");
  EXPECT_EQ(V(general[0], "table_name"), "CUSTOMER");
  EXPECT_EQ(V(general[0], "pc_shortname"), "custmas");
  EXPECT_EQ(Where(RowsOf("qvd_screen_general_2"), "module_name", "CUSTMAS").size(), 1u);
  auto panels = Where(RowsOf("qvd_screen_panels"), "module_name", "CUSTMAS");
  ASSERT_EQ(panels.size(), 9u);
  for (size_t i = 0; i < panels.size(); ++i)
    EXPECT_EQ(V(panels[i], "panel_nr_ext"), std::to_string(i));

  auto fields = Where(RowsOf("qvd_screen_fldpan"), "module_name", "CUSTMAS");
  int keys = 0, lists = 0, shown = 0;
  for (const auto& f : fields) {
    const Row* col = Field(d, V(f, "table_name"), V(f, "column_name"));
    ASSERT_NE(col, nullptr) << V(f, "column_name");
    EXPECT_EQ(V(f, "char_input"), V(*col, "char_input"));
    EXPECT_EQ(V(f, "prog_func_1"), "Y");  // button 1 acts on every field
    if (V(f, "field_type") == "K") {
      ++keys;
      EXPECT_EQ(V(f, "table_name"), "CUSTOMER");
      EXPECT_EQ(V(*col, "key_part_1"), "1");
      EXPECT_EQ(V(f, "screen_group"), "1");
    }
    if (V(*col, "lov_code") != "N") ++lists;
    if (V(f, "field_type") == "V") {
      ++shown;
      // A display field of another table reached through a foreign-key path.
      EXPECT_EQ(Where(Where(d.unity, "table_name", "CUSTOMER"), "target_table",
                      V(f, "table_name"))
                    .size(),
                1u);
      EXPECT_EQ(Where(Where(d.unitykeys, "source_table", "CUSTOMER"), "target_table",
                      V(f, "table_name"))
                    .size(),
                1u);
    }
    EXPECT_LT(std::atoi(V(f, "pc_row_pos").c_str()), 100000) << "field placed off its form";
  }
  EXPECT_EQ(keys, 1);
  EXPECT_GE(lists, 1);
  EXPECT_EQ(shown, 1);

  auto customer = Where(d.relations, "table_name", "CUSTOMER");
  ASSERT_EQ(customer.size(), 1u);
  EXPECT_EQ(V(customer[0], "child_table_01"), "RESERVATION");
  EXPECT_EQ(V(customer[0], "delete_code_01"), "C");

  auto buttons = Where(RowsOf("qvd_screen_functions"), "module_name", "CUSTMAS");
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(V(buttons[0], "prog_func_nr"), "1");
  auto connection = Where(Where(RowsOf("qvd_screen_extsub"), "module_name", "CUSTMAS"),
                          "module_to_call", V(buttons[0], "module_or_panel"));
  ASSERT_EQ(connection.size(), 1u);
  EXPECT_EQ(V(buttons[0], "description"), V(connection[0], "comment_text"));
  EXPECT_EQ(Where(RowsOf("qvd_screen_retu_data"), "calling_module", "CUSTMAS").size(), 1u);

  auto messages = Where(RowsOf("qvd_screen_messages"), "module_name", "CUSTMAS");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(V(messages[0], "mess_nr"), "05");  // kept by every template version
}

TEST(KivrodModules, SelectTableModuleListingCustomers) {
  DictionaryRows d = Dictionary();
  auto general = Where(RowsOf("qvd_screen_general"), "module_name", "CUSTLST");
  ASSERT_EQ(general.size(), 1u);
  EXPECT_EQ(V(general[0], "build_block"), "S_TAB");
  EXPECT_EQ(V(general[0], "table_name"), "CUSTOMER");
  auto panels = Where(RowsOf("qvd_screen_panels"), "module_name", "CUSTLST");
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(V(panels[0], "panel_name"), "WOLK_PC_DBOX_BP");
  EXPECT_EQ(std::atoi(V(panels[0], "nr_rows").c_str()),
            std::atoi(V(general[0], "pc_buff_size").c_str()) + 1);
  auto params = Where(RowsOf("qvd_screen_subparam"), "module_name", "CUSTLST");
  ASSERT_EQ(params.size(), 10u);
  auto criteria = Where(RowsOf("qvd_common_select"), "module_name", "CUSTLST");
  ASSERT_EQ(criteria.size(), 1u);
  EXPECT_EQ(V(criteria[0], "select_nr"), "01");
  const Row* col = Field(d, V(criteria[0], "table_name"), V(criteria[0], "column_name"));
  ASSERT_NE(col, nullptr);
  EXPECT_EQ(V(params[5], "param_nr"), "06");
  EXPECT_EQ(V(params[5], "param_type"), V(*col, "data_type"));
  EXPECT_EQ(V(params[5], "param_length"), V(*col, "char_stored"));
  EXPECT_EQ(V(params[5], "description"), "S_PAR, " + V(criteria[0], "heading_text"));
  auto grid = Where(RowsOf("qvd_screen_fldpan"), "module_name", "CUSTLST");
  ASSERT_FALSE(grid.empty());
  for (size_t i = 0; i < grid.size(); ++i) {
    EXPECT_EQ(V(grid[i], "table_name"), "CUSTOMER");
    EXPECT_EQ(V(grid[i], "pc_col_pos"), std::to_string(i + 1));
  }
}

TEST(KivrodSamples, PrototypeRowsObeyTheDictionary) {
  DictionaryRows d = Dictionary();
  for (const auto& t : Kivrod().tables) {
    if (t.IsDesignTable()) continue;
    SCOPED_TRACE(t.name);
    ASSERT_FALSE(t.data.empty());
    for (const auto& row : t.Rows()) {
      for (const auto& [column, value] : row) {
        const Row* f = Field(d, t.name, column);
        ASSERT_NE(f, nullptr) << column;
        if (V(*f, "data_type") == "D") continue;
        EXPECT_TRUE(RulePasses(*f, d, value)) << column << " = '" << value << "'";
        if (V(*f, "upcase") == "Y") {
          EXPECT_EQ(value, Upper(value)) << column;
        }
      }
      for (const auto& fk : t.foreign_keys) {
        const ImpTable* target = Kivrod().Find(fk.target);
        ASSERT_NE(target, nullptr);
        std::string value = row.at(Lower(fk.source_columns[0]));
        std::string key_column;
        for (const auto& c : target->columns)
          if (c.key == "1") key_column = Lower(c.name);
        bool found = value.empty();
        for (const auto& r : target->Rows()) found = found || r.at(key_column) == value;
        EXPECT_TRUE(found) << fk.target << " has no " << value;
      }
    }
  }
}

}  // namespace
}  // namespace templates_test
